// Sixty seconds of an arrangement rendered offline: 32 audio tracks (16 of
// them stretched, the other 16 converted from 44.1 to 48 kHz) and 16 MIDI
// tracks on the built-in generator, through the arrangement engine and its
// audio mix on the offline device, beside a bare decode of the same audio
// (the same spans of the same files read with JUCE's reader) in the same
// run. Prints both, their ratio (target: within 3 times the bare decode) and
// the real-time factor of the render (target: well faster than real time).

#include "BenchFigures.h"

#include "Audio/ArrangementEngine.h"
#include "Audio/ArrangementPreparation.h"
#include "Audio/OfflineDevice.h"
#include "Core/Media/SampleFormats.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace
{
using sarnik::bench::median;
using sarnik::bench::millisecondsOf;

constexpr double pi = 3.14159265358979323846;
constexpr double fileRate = 44100.0;
constexpr double deviceRate = 48000.0;
constexpr int blockSize = 512;
constexpr double renderSeconds = 60.0;
constexpr int audioTracks = 32;
constexpr int stretchedTracks = 16;
constexpr int midiTracks = 16;
/** Each audio track plays its 15-second file four times; the stretched ones at 0.9 of its speed. */
constexpr double clipSeconds = 15.0;
constexpr double stretchedSpeed = 0.9;

struct BenchFiles
{
    BenchFiles()
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("sarnik-playback-bench-" + juce::String (juce::Time::currentTimeMillis()));
        folder.createDirectory();
        std::mt19937 generator (5);
        std::uniform_real_distribution<float> noise (-0.02f, 0.02f);
        for (int t = 0; t < audioTracks; ++t)
        {
            const int frames = (int) (fileRate * clipSeconds);
            juce::AudioBuffer<float> buffer (2, frames);
            const double hz = 110.0 * (1 + t % 7);
            for (int i = 0; i < frames; ++i)
            {
                const double time = i / fileRate;
                const float v = (float) (0.1 * std::sin (2 * pi * hz * time) * (0.5 + 0.5 * std::sin (2 * pi * 2 * time)))
                                + noise (generator);
                buffer.setSample (0, i, v);
                buffer.setSample (1, i, v);
            }
            auto file = folder.getChildFile ("track" + juce::String (t) + ".wav");
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatWriter> writer (
                wav.createWriterFor (file.createOutputStream().release(), fileRate, 2, 16, {}, 0));
            writer->writeFromAudioSampleBuffer (buffer, 0, frames);
            files.push_back (file);
        }
    }
    ~BenchFiles() { folder.deleteRecursively(); }

    juce::File folder;
    std::vector<juce::File> files;
};

const BenchFiles& benchFiles()
{
    static const BenchFiles made;
    return made;
}

std::vector<sarnikAudio::MixClip> mixClips()
{
    std::vector<sarnikAudio::MixClip> clips;
    for (int t = 0; t < audioTracks; ++t)
    {
        const bool stretched = t < stretchedTracks;
        const double source = stretched ? clipSeconds * stretchedSpeed : clipSeconds;
        for (double start = 0; start < renderSeconds; start += clipSeconds)
        {
            sarnikAudio::MixClip clip;
            clip.trackIndex = t;
            clip.start = start;
            clip.end = start + clipSeconds;
            clip.sourceStart = 0.0;
            clip.sourceEnd = source;
            const auto file = benchFiles().files[(std::size_t) t];
            clip.open = [file] { return sarnik::SampleStream { file.createInputStream(), {}, false }; };
            clips.push_back (std::move (clip));
        }
    }
    return clips;
}

std::shared_ptr<sarnikAudio::ArrangementProgramme> programme()
{
    auto p = std::make_shared<sarnikAudio::ArrangementProgramme>();
    p->tracks.resize (audioTracks + midiTracks);
    for (int m = 0; m < midiTracks; ++m)
    {
        auto& events = p->tracks[(std::size_t) (audioTracks + m)].programme.events;
        const auto channel = (std::uint8_t) (m == 9 ? 9 : m % 16);
        events.push_back ({ 0.0, (std::uint8_t) (0xC0 | channel), (std::uint8_t) (m * 7 % 100), 0 });
        // Eighth notes at 120 beats per minute, a chord tone each.
        for (double t = 0; t < renderSeconds; t += 0.25)
        {
            const auto key = (std::uint8_t) (48 + (int) (t * 4 + m * 3) % 24);
            events.push_back ({ t, (std::uint8_t) (0x90 | channel), key, 90 });
            events.push_back ({ t + 0.2, (std::uint8_t) (0x80 | channel), key, 0 });
        }
        std::sort (events.begin(), events.end(), [] (const auto& a, const auto& b) { return a.seconds < b.seconds; });
    }
    for (const auto& c : mixClips())
        p->audioSections.push_back ({ (std::uint32_t) c.trackIndex, c.start, c.end, c.sourceStart, c.sourceEnd, "0", false });
    return p;
}

sarnikAudio::SettingsAccess memorySettings (std::map<juce::String, juce::String>& values)
{
    return { [&values] (const juce::String& k) { return values.count (k) ? values[k] : juce::String(); },
             [&values] (const juce::String& k, const juce::String& v) { values[k] = v; } };
}

/** The whole render; answers the peak level so that nothing is optimised away. */
float render()
{
    std::map<juce::String, juce::String> settings { { "audio_sample_rate", "48000" }, { "audio_buffer_size", "512" },
                                                    { "synth_volume", "1.0" } };
    auto type = std::make_unique<sarnikAudio::OfflineDeviceType>();
    auto* offline = type.get();
    sarnikAudio::AudioSetup setup (memorySettings (settings), std::move (type));
    setup.openError();
    auto p = programme();
    auto plan = sarnikAudio::allocateArrangementChannels (sarnikAudio::trackChannelSummaries (*p), false, 32);
    sarnikAudio::ArrangementEngine engine (setup, 2.0, false);
    if (! engine.prepare (p, plan))
        return -1.0f;
    auto mix = std::make_unique<sarnikAudio::ArrangementAudioMix> (true);
    mix->setClips (mixClips());
    engine.setAudioMix (std::move (mix));
    engine.start (0.0);
    float peak = 0.0f;
    const int blocks = (int) (renderSeconds * deviceRate / blockSize);
    for (int b = 0; b < blocks; ++b)
    {
        engine.audioMix()->fillAhead();
        offline->device()->pump (1, [&] (const juce::AudioBuffer<float>& out) { peak = std::max (peak, out.getMagnitude (0, 0, out.getNumSamples())); });
    }
    engine.stop();
    return peak;
}

/** The same source spans read bare: what every audio clip of the render takes from its file. */
double bareDecode()
{
    auto formats = sarnik::makeSampleFormatManager();
    juce::AudioBuffer<float> block (2, 65536);
    double sum = 0.0;
    for (const auto& clip : mixClips())
    {
        std::unique_ptr<juce::AudioFormatReader> reader (formats->createReaderFor (clip.open().stream));
        const auto frames = (juce::int64) ((clip.sourceEnd - clip.sourceStart) * fileRate);
        for (juce::int64 at = 0; at < frames; at += 65536)
        {
            const int n = (int) std::min<juce::int64> (65536, frames - at);
            reader->read (&block, 0, n, at, true, true);
            sum += block.getSample (0, n - 1);
        }
    }
    return sum;
}

void BM_RenderBesideBareDecode (benchmark::State& state)
{
    benchFiles();
    std::vector<double> bare, rendered;
    for (auto _ : state)
    {
        bare.push_back (millisecondsOf ([] { benchmark::DoNotOptimize (bareDecode()); }));
        rendered.push_back (millisecondsOf ([] { benchmark::DoNotOptimize (render()); }));
    }
    const double bareMs = median (bare), renderMs = median (rendered);
    state.counters["bare_decode_ms"] = bareMs;
    state.counters["render_ms"] = renderMs;
    state.counters["ratio"] = renderMs / bareMs;
    state.counters["realtime_factor"] = renderSeconds * 1000.0 / renderMs;
}
BENCHMARK (BM_RenderBesideBareDecode)->Unit (benchmark::kMillisecond)->Iterations (3);
} // namespace

BENCHMARK_MAIN();
