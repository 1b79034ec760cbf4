#pragma once

// Test signals for the sound analyses: sines, chords, noise and silence as
// interleaved float samples.

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <random>
#include <vector>

namespace sarnik::test
{

constexpr double pi = 3.14159265358979323846;

/** Sum of sines of the frequencies, each of the amplitude, in every channel. */
inline std::vector<float> tones (std::initializer_list<double> frequencies, double seconds, double rate = 44100.0,
                                 int channels = 1, double amplitude = 0.3)
{
    const auto frames = (std::size_t) std::llround (seconds * rate);
    std::vector<float> samples (frames * (std::size_t) channels);
    for (std::size_t i = 0; i < frames; ++i)
    {
        double v = 0.0;
        for (const auto f : frequencies)
            v += amplitude * std::sin (2.0 * pi * f * (double) i / rate);
        for (int c = 0; c < channels; ++c)
            samples[i * (std::size_t) channels + (std::size_t) c] = (float) v;
    }
    return samples;
}

inline std::vector<float> whiteNoise (double seconds, double rate = 44100.0, int channels = 1, unsigned seed = 7)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> uniform (-0.5f, 0.5f);
    std::vector<float> samples ((std::size_t) std::llround (seconds * rate) * (std::size_t) channels);
    for (auto& s : samples)
        s = uniform (generator);
    return samples;
}

inline std::vector<float> silence (double seconds, double rate = 44100.0, int channels = 1)
{
    return std::vector<float> ((std::size_t) std::llround (seconds * rate) * (std::size_t) channels, 0.0f);
}

/** Feeds the samples to an accumulator in blocks of at most 65,536 frames, as the decoder does. */
template <typename Accumulator> void feed (Accumulator& accumulator, const std::vector<float>& samples, int channels)
{
    const std::size_t frames = samples.size() / (std::size_t) channels;
    for (std::size_t at = 0; at < frames; at += 65536)
    {
        const auto n = std::min<std::size_t> (65536, frames - at);
        accumulator.addFrames (samples.data() + at * (std::size_t) channels, n);
    }
}

} // namespace sarnik::test
