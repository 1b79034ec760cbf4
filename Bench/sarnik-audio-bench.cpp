// The wave summary with sound features and key of a 60-second stereo 44.1 kHz
// WAV, beside a bare decode of the same file with JUCE's reader. The ratio
// benchmark runs both in turn and reports their medians and the ratio
// (target: within 3 times the bare decode).

#include "BenchFigures.h"

#include "Core/Media/ProjectMedia.h"
#include "Core/Media/SampleFormats.h"
#include "Core/Analysis/Sound/WaveSummary.h"

#include <benchmark/benchmark.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <vector>

namespace
{
using sarnik::bench::median;
using sarnik::bench::millisecondsOf;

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

// The bare decode and the summary one after the other, many times, so that
// both meet the same state of the machine; the ratio is that of the medians.
void BM_RatioToBareDecode (benchmark::State& state)
{
    auto formats = sarnik::makeSampleFormatManager();
    benchFile();
    std::vector<double> bare, summary;
    for (auto _ : state)
    {
        bare.push_back (millisecondsOf ([&] { benchmark::DoNotOptimize (bareDecode (*formats)); }));
        summary.push_back (millisecondsOf (
            [&]
            {
                auto result = summaryWithAnalyses (*formats);
                benchmark::DoNotOptimize (result.peaks.data());
            }));
    }
    const double bareMs = median (bare);
    const double summaryMs = median (summary);
    state.counters["bare_decode_ms"] = bareMs;
    state.counters["summary_ms"] = summaryMs;
    state.counters["ratio"] = summaryMs / bareMs;
}
BENCHMARK (BM_RatioToBareDecode)->Unit (benchmark::kMillisecond)->Iterations (21);
} // namespace

BENCHMARK_MAIN();
