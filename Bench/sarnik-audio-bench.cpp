// The wave summary with sound features and key of a 60-second stereo 44.1 kHz
// WAV, beside a bare decode of the same file with JUCE's reader. The ratio
// benchmark runs three in turn: the bare decode; the floor, which is the bare
// decode with the spectral work both analyses must do on one thread and
// nothing else (the mono mix, every feature frame of 2048 values at a hop of
// 512 windowed, transformed with realSpectrum and the logarithm of each bin's
// power taken, every key frame of 16384 values at a hop of 8192 windowed,
// transformed and each bin's magnitude taken); and the summary. It reports
// their medians and the summary's processor time as a multiple of the
// floor's (target: at most 3), with the wall times of both. The transforms and logarithms are
// most of the analyses' time (the butterflies, the logarithms and the
// frames' passes over the bins are four fifths of a profile of the summary,
// the decode one fiftieth), which the decode alone does not hold. The
// summary spreads its frames over the worker pool and the floor runs on one
// thread, so the ratio compares processor time, not wall time.

#include "BenchFigures.h"

#include "Core/Media/ProjectMedia.h"
#include "Core/Media/SampleFormats.h"
#include "Core/Analysis/Sound/RealFourier.h"
#include "Core/Analysis/Sound/WaveSummary.h"

#include <benchmark/benchmark.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstdio>
#include <ctime>
#include <random>
#include <vector>

namespace
{
using sarnik::bench::median;
using sarnik::bench::millisecondsOf;
using sarnik::bench::processCpuMilliseconds;

constexpr double pi = 3.14159265358979323846;
constexpr double rate = 44100.0;
constexpr int seconds = 60;

/** The benchmark file: a chord with a little noise, made once per run. */
const juce::File& benchFile()
{
    static const juce::File file = []
    {
        auto f = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("sarnik-audio-bench-" + juce::String (juce::Time::currentTimeMillis()) + ".wav");
        const int frames = (int) rate * seconds;
        juce::AudioBuffer<float> buffer (2, frames);
        std::mt19937 generator (3);
        std::uniform_real_distribution<float> noise (-0.02f, 0.02f);
        for (int i = 0; i < frames; ++i)
        {
            const double t = (double) i / rate;
            const double chord = 0.2 * std::sin (2 * pi * 261.63 * t) + 0.2 * std::sin (2 * pi * 329.63 * t) +
                                 0.2 * std::sin (2 * pi * 392.0 * t);
            buffer.setSample (0, i, (float) chord + noise (generator));
            buffer.setSample (1, i, (float) chord + noise (generator));
        }
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (f.createOutputStream().release(), rate, 2, 16, {}, 0));
        writer->writeFromAudioSampleBuffer (buffer, 0, frames);
        return f;
    }();
    return file;
}

struct Cleanup
{
    ~Cleanup() { benchFile().deleteFile(); }
} cleanup;

/** Reads the whole file into float blocks and does nothing else. */
double bareDecode (juce::AudioFormatManager& formats)
{
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (benchFile()));
    const int channels = (int) reader->numChannels;
    juce::AudioBuffer<float> block (channels, 65536);
    double sum = 0.0;
    for (juce::int64 position = 0; position < reader->lengthInSamples; position += 65536)
    {
        const auto n = (int) std::min<juce::int64> (65536, reader->lengthInSamples - position);
        reader->read (block.getArrayOfWritePointers(), channels, position, n);
        sum += block.getSample (0, n - 1);
    }
    return sum;
}

std::vector<double> hann (std::size_t n)
{
    std::vector<double> w (n);
    for (std::size_t i = 0; i < n; ++i)
        w[i] = 0.5 - 0.5 * std::cos (2.0 * pi * (double) i / (double) (n - 1));
    return w;
}

/** The frames of one analysis over the mono samples, each windowed and
    transformed; perBin sees every frame's bins. */
template <typename PerBin>
double spectra (const std::vector<float>& mono, std::size_t n, std::size_t hop, PerBin&& perBin)
{
    const auto window = hann (n);
    std::vector<float> frame (n);
    std::vector<std::complex<float>> bins;
    double sum = 0.0;
    for (std::size_t start = 0; start + n <= mono.size(); start += hop)
    {
        for (std::size_t i = 0; i < n; ++i)
            frame[i] = (float) (window[i] * (double) mono[start + i]);
        sarnik::realSpectrum (frame.data(), n, bins);
        sum += perBin (bins);
    }
    return sum;
}

/** The bare decode, the mono mix, and the spectra both analyses take of it, bare. */
double bareDecodeAndSpectra (juce::AudioFormatManager& formats)
{
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (benchFile()));
    const int channels = (int) reader->numChannels;
    juce::AudioBuffer<float> block (channels, 65536);
    std::vector<float> mono ((std::size_t) reader->lengthInSamples);
    for (juce::int64 position = 0; position < reader->lengthInSamples; position += 65536)
    {
        const auto n = (int) std::min<juce::int64> (65536, reader->lengthInSamples - position);
        reader->read (block.getArrayOfWritePointers(), channels, position, n);
        for (int i = 0; i < n; ++i)
        {
            double sum = 0.0;
            for (int c = 0; c < channels; ++c)
                sum += block.getSample (c, i);
            mono[(std::size_t) (position + i)] = (float) (sum / channels);
        }
    }
    const double features = spectra (mono, 2048, 512, [] (const std::vector<std::complex<float>>& bins)
    {
        double logs = 0.0;
        for (const auto bin : bins)
            logs += std::log ((double) bin.real() * bin.real() + (double) bin.imag() * bin.imag() + 1e-12);
        return logs;
    });
    const double key = spectra (mono, 16384, 8192, [] (const std::vector<std::complex<float>>& bins)
    {
        double magnitudes = 0.0;
        for (const auto bin : bins)
            magnitudes += std::sqrt ((double) bin.real() * bin.real() + (double) bin.imag() * bin.imag());
        return magnitudes;
    });
    return features + key;
}

sarnik::WaveSummary summaryWithAnalyses (juce::AudioFormatManager& formats)
{
    sarnik::WaveSource source;
    source.projectFile = benchFile();
    source.entryPath = benchFile().getFullPathName().toStdString();
    source.plainFile = true;
    sarnik::SoundFeaturesOutcome features;
    sarnik::ListOutcome<sarnik::Key> key;
    auto media = sarnik::openProjectMedia (source.projectFile, source.entryPath, true);
    return sarnik::decodeWaveSummary (
        std::move (media), formats, [] { return false; }, {}, &features, &key, sarnik::keyNameOf (source));
}

void BM_BareDecode (benchmark::State& state)
{
    auto formats = sarnik::makeSampleFormatManager();
    benchFile();
    for (auto _ : state)
        benchmark::DoNotOptimize (bareDecode (*formats));
}
BENCHMARK (BM_BareDecode)->Unit (benchmark::kMillisecond);

void BM_WaveSummaryFeaturesKey (benchmark::State& state)
{
    auto formats = sarnik::makeSampleFormatManager();
    benchFile();
    for (auto _ : state)
    {
        auto summary = summaryWithAnalyses (*formats);
        benchmark::DoNotOptimize (summary.peaks.data());
    }
}
BENCHMARK (BM_WaveSummaryFeaturesKey)->Unit (benchmark::kMillisecond);

void BM_BareDecodeAndSpectra (benchmark::State& state)
{
    auto formats = sarnik::makeSampleFormatManager();
    benchFile();
    for (auto _ : state)
        benchmark::DoNotOptimize (bareDecodeAndSpectra (*formats));
}
BENCHMARK (BM_BareDecodeAndSpectra)->Unit (benchmark::kMillisecond);

struct Figures
{
    double bare = 0.0, floor = 0.0, floorCpu = 0.0, summary = 0.0, summaryCpu = 0.0, ratio = 0.0, decodeRatio = 0.0;
    bool measured = false;
};
Figures figures;

// The bare decode, the floor and the summary one after the other, many times,
// so that all meet the same state of the machine; the ratios are the medians
// of each iteration's ratios.
void BM_RatioToBareDecode (benchmark::State& state)
{
    auto formats = sarnik::makeSampleFormatManager();
    benchFile();
    std::vector<double> bare, floor, floorCpu, summary, summaryCpu, ratio, decodeRatio;
    for (auto _ : state)
    {
        bare.push_back (millisecondsOf ([&] { benchmark::DoNotOptimize (bareDecode (*formats)); }));
        double cpuBefore = processCpuMilliseconds();
        floor.push_back (millisecondsOf ([&] { benchmark::DoNotOptimize (bareDecodeAndSpectra (*formats)); }));
        floorCpu.push_back (processCpuMilliseconds() - cpuBefore);
        cpuBefore = processCpuMilliseconds();
        summary.push_back (millisecondsOf (
            [&]
            {
                auto result = summaryWithAnalyses (*formats);
                benchmark::DoNotOptimize (result.peaks.data());
            }));
        summaryCpu.push_back (processCpuMilliseconds() - cpuBefore);
        ratio.push_back (summaryCpu.back() / floorCpu.back());
        decodeRatio.push_back (summary.back() / bare.back());
    }
    figures = {median (bare),       median (floor), median (floorCpu),    median (summary),
               median (summaryCpu), median (ratio), median (decodeRatio), true};
    state.counters["bare_decode_ms"] = figures.bare;
    state.counters["floor_ms"] = figures.floor;
    state.counters["summary_ms"] = figures.summary;
    state.counters["ratio"] = figures.ratio;
}
BENCHMARK (BM_RatioToBareDecode)->Unit (benchmark::kMillisecond)->Iterations (21);
} // namespace

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (figures.measured)
    {
        std::printf ("\nmedians of the side-by-side runs, ms:\n");
        std::printf ("  bare decode                                %8.1f\n", figures.bare);
        std::printf ("  bare decode, mono mix and spectra (floor)  %8.1f\n", figures.floor);
        std::printf ("    its processor time, one thread           %8.1f\n", figures.floorCpu);
        std::printf ("  summary with sound features and key        %8.1f\n", figures.summary);
        std::printf ("    its processor time, all threads          %8.1f\n", figures.summaryCpu);
        std::printf ("summary's processor time as a multiple of the floor's (target: at most 3): %.2f\n",
                     figures.ratio);
        std::printf ("  wall time as a multiple of the floor's: %.2f\n", figures.summary / figures.floor);
        std::printf ("  as a multiple of the bare decode alone: %.2f\n", figures.decodeRatio);
    }
    return 0;
}
