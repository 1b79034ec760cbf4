#pragma once

// Test signals for the sound analyses: sines, chords, noise and silence as
// interleaved float samples.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <random>
#include <string>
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

/** A sound that changes over time: chords that move every two seconds, a
    swell per second, noise, and channels that differ; for comparing whole
    analysis results. */
inline std::vector<float> evolvingSound (double seconds, double rate = 44100.0, int channels = 2, unsigned seed = 11)
{
    static const double chords[4][3] = {
        {261.63, 329.63, 392.0}, {392.0, 493.88, 587.33}, {220.0, 261.63, 329.63}, {349.23, 440.0, 523.25}};
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> noise (-0.03f, 0.03f);
    const auto frames = (std::size_t) std::llround (seconds * rate);
    std::vector<float> samples (frames * (std::size_t) channels);
    for (std::size_t i = 0; i < frames; ++i)
    {
        const double t = (double) i / rate;
        const auto& chord = chords[(std::size_t) (t / 2.0) % 4];
        const double swell = 0.6 + 0.4 * std::sin (2.0 * pi * t);
        for (int c = 0; c < channels; ++c)
        {
            double v = 0.0;
            for (std::size_t k = 0; k < 3; ++k)
                v += (0.25 - 0.05 * (double) ((std::size_t) c + k) / 3.0) * std::sin (2.0 * pi * chord[k] * t);
            samples[i * (std::size_t) channels + (std::size_t) c] = (float) (swell * v) + noise (generator);
        }
    }
    return samples;
}

/** A struck sound: a decaying tone with a noisy attack. */
inline std::vector<float> struckSound (double seconds, double rate = 44100.0, int channels = 2, unsigned seed = 5)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
    const auto frames = (std::size_t) std::llround (seconds * rate);
    std::vector<float> samples (frames * (std::size_t) channels);
    for (std::size_t i = 0; i < frames; ++i)
    {
        const double t = (double) i / rate;
        const double tone = 0.5 * std::exp (-3.0 * t) * std::sin (2.0 * pi * 660.0 * t);
        const double attack = std::exp (-40.0 * t);
        for (int c = 0; c < channels; ++c)
            samples[i * (std::size_t) channels + (std::size_t) c] = (float) (tone + attack * noise (generator));
    }
    return samples;
}

/** Feeds the samples to an accumulator in blocks whose sizes cycle through the list. */
template <typename Accumulator>
void feedUnevenly (Accumulator& accumulator, const std::vector<float>& samples, int channels,
                   std::initializer_list<std::size_t> sizes)
{
    const std::size_t frames = samples.size() / (std::size_t) channels;
    auto next = sizes.begin();
    for (std::size_t at = 0; at < frames;)
    {
        const auto n = std::min<std::size_t> (*next, frames - at);
        accumulator.addFrames (samples.data() + at * (std::size_t) channels, n);
        at += n;
        if (++next == sizes.end())
            next = sizes.begin();
    }
}

/** FNV-1a of a text, to pin long results. */
inline std::uint64_t fingerprint (const std::string& text)
{
    std::uint64_t h = 14695981039346656037ull;
    for (const auto c : text)
        h = (h ^ (std::uint8_t) c) * 1099511628211ull;
    return h;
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
