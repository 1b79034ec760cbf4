// Sixty seconds of an arrangement: 32 audio tracks (16 of them stretched, the
// other 16 converted from 44.1 to 48 kHz) and 16 MIDI tracks on the built-in
// generator, through the arrangement engine and its audio mix on the offline
// device.
//
// The render benchmark renders it offline beside a floor of the same work done
// bare, in the same run: the same audio decoded and stretched (the same spans
// of the same files read with JUCE's reader, the stretched ones through Rubber
// Band with the renderer's options, one stretcher per clip), and the same notes
// synthesised (the generator voices of the same channel plan, the same events
// sent to them at their sample, a plain loop of 512-frame blocks, no engine).
// The stretcher is most of the work and the synthesis most of the rest, so the
// floor holds both and its two parts are printed apart; the target is a render
// within 1.5 times the whole floor. The offline render stretches the clips of a
// chunk side by side on the worker pool, so beside its wall time it prints its
// CPU time (all threads), which is what compares with the single-threaded floor.
//
// The real-time benchmark plays the arrangement as a device would ask for it:
// the live mix on its own thread, a block of 512 frames at 48 kHz pumped every
// 10.7 ms for 60 s from a thread at real-time priority where the system grants
// it, as a device's callback thread runs. A block is missed when its callback
// returns after the block's time is up, or when it differs from the same block
// of an offline render (a track's ring was not filled in time). Target: no
// block missed. Beside the counts it prints the least audio the mix held ahead
// of a block, and for each missed block its start, its callback's time on the
// clock and on its thread's CPU, which tell a busy callback from a held-up one.

#include "BenchFigures.h"

#include "Audio/ArrangementEngine.h"
#include "Audio/ArrangementPreparation.h"
#include "Audio/OfflineDevice.h"
#include "Audio/SystemSynth.h"
#include "Core/Media/SampleFormats.h"

#include <rubberband/RubberBandStretcher.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <ctime>
#include <limits>
#include <pthread.h>
#include <random>
#include <sched.h>
#include <thread>

namespace
{
using sarnik::bench::median;
using sarnik::bench::millisecondsOf;
using sarnik::bench::processCpuMilliseconds;
using sarnik::bench::threadCpuMilliseconds;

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

std::vector<sarnik::MixClip> mixClips()
{
    std::vector<sarnik::MixClip> clips;
    for (int t = 0; t < audioTracks; ++t)
    {
        const bool stretched = t < stretchedTracks;
        const double source = stretched ? clipSeconds * stretchedSpeed : clipSeconds;
        for (double start = 0; start < renderSeconds; start += clipSeconds)
        {
            sarnik::MixClip clip;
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

std::shared_ptr<sarnik::ArrangementProgramme> programme()
{
    auto p = std::make_shared<sarnik::ArrangementProgramme>();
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

sarnik::SettingsAccess memorySettings (std::map<juce::String, juce::String>& values)
{
    return { [&values] (const juce::String& k) { return values.count (k) ? values[k] : juce::String(); },
             [&values] (const juce::String& k, const juce::String& v) { values[k] = v; } };
}

constexpr int renderBlocks = (int) (renderSeconds * deviceRate / blockSize);

/** The engine with the arrangement prepared on the offline device, started at 0. */
struct PlaybackRig
{
    explicit PlaybackRig (bool synchronousMix)
    {
        auto type = std::make_unique<sarnik::OfflineDeviceType>();
        offline = type.get();
        setup = std::make_unique<sarnik::AudioSetup> (memorySettings (settings), std::move (type));
        setup->openError();
        auto p = programme();
        auto plan = sarnik::allocateArrangementChannels (sarnik::trackChannelSummaries (*p), false, 32);
        engine = std::make_unique<sarnik::ArrangementEngine> (*setup, 2.0, false);
        if (! engine->prepare (p, plan))
        {
            std::fprintf (stderr, "sarnik-playback-bench: the arrangement does not prepare\n");
            std::abort();
        }
        auto mix = std::make_unique<sarnik::ArrangementAudioMix> (synchronousMix);
        mix->setClips (mixClips());
        engine->setAudioMix (std::move (mix));
        engine->start (0.0);
    }
    ~PlaybackRig() { engine->stop(); }

    std::map<juce::String, juce::String> settings { { "audio_sample_rate", "48000" }, { "audio_buffer_size", "512" },
                                                    { "synth_volume", "1.0" } };
    sarnik::OfflineDeviceType* offline = nullptr;
    std::unique_ptr<sarnik::AudioSetup> setup;
    std::unique_ptr<sarnik::ArrangementEngine> engine;
};

/** The whole render offline; answers the peak level so that nothing is optimised away.
    With a capture, every block's two channels are appended to it. */
float render (std::vector<float>* capture = nullptr)
{
    PlaybackRig rig (true);
    float peak = 0.0f;
    for (int b = 0; b < renderBlocks; ++b)
    {
        rig.engine->audioMix()->fillAhead();
        rig.offline->device()->pump (1,
                                     [&] (const juce::AudioBuffer<float>& out)
                                     {
                                         peak = std::max (peak, out.getMagnitude (0, 0, out.getNumSamples()));
                                         if (capture != nullptr)
                                             for (int c = 0; c < 2; ++c)
                                                 capture->insert (capture->end(), out.getReadPointer (c),
                                                                  out.getReadPointer (c) + out.getNumSamples());
                                     });
    }
    return peak;
}

std::unique_ptr<RubberBand::RubberBandStretcher> bareStretcher (double speed)
{
    using RB = RubberBand::RubberBandStretcher;
    auto stretcher = std::make_unique<RB> ((size_t) fileRate, 2,
                                           RB::OptionProcessRealTime | RB::OptionEngineFiner | RB::OptionWindowShort
                                               | RB::OptionChannelsTogether,
                                           1.0 / speed, 1.0);
    stretcher->setMaxProcessSize (1024);
    return stretcher;
}

/** The floor: the source spans every audio clip of the render takes from its file, read
    bare, and those of the stretched clips stretched bare, 1,024 frames at a time. */
double bareDecodeAndStretch()
{
    auto formats = sarnik::makeSampleFormatManager();
    juce::AudioBuffer<float> block (2, 65536);
    std::vector<float> out[2] = { std::vector<float> (16384), std::vector<float> (16384) };
    double sum = 0.0;
    for (const auto& clip : mixClips())
    {
        std::unique_ptr<juce::AudioFormatReader> reader (formats->createReaderFor (clip.open().stream));
        if (reader == nullptr)
        {
            std::fprintf (stderr, "sarnik-playback-bench: a file of the arrangement is gone or unreadable\n");
            std::abort();
        }
        const double speed = (clip.sourceEnd - clip.sourceStart) / (clip.end - clip.start);
        auto stretcher = std::abs (speed - 1.0) > 0.005 ? bareStretcher (speed) : nullptr;
        const auto frames = (juce::int64) ((clip.sourceEnd - clip.sourceStart) * fileRate);
        for (juce::int64 at = 0; at < frames; at += 65536)
        {
            const int n = (int) std::min<juce::int64> (65536, frames - at);
            reader->read (&block, 0, n, at, true, true);
            sum += block.getSample (0, n - 1);
            for (int done = 0; stretcher != nullptr && done < n; done += 1024)
            {
                const float* in[2] = { block.getReadPointer (0, done), block.getReadPointer (1, done) };
                stretcher->process (in, (size_t) std::min (1024, n - done), false);
                for (int got; (got = stretcher->available()) > 0;)
                {
                    float* o[2] = { out[0].data(), out[1].data() };
                    got = (int) stretcher->retrieve (o, (size_t) std::min (got, 16384));
                    sum += got > 0 ? out[0][(std::size_t) got - 1] : 0.0f;
                }
            }
        }
    }
    return sum;
}

/** The MIDI part of the floor: the notes of the programme sent to the generator voices of its
    channel plan, each at its sample of its block, and the voices rendered block by block. */
double bareSynthesis()
{
    const auto p = programme();
    const auto plan = sarnik::allocateArrangementChannels (sarnik::trackChannelSummaries (*p), false, 32);
    std::vector<std::unique_ptr<sarnik::SystemSynth>> voices;
    for (int v = 0; v < plan.voiceCount; ++v)
    {
        voices.push_back (std::make_unique<sarnik::SystemSynth>());
        voices.back()->prepare (deviceRate, blockSize);
    }
    std::vector<std::size_t> cursors (p->tracks.size(), 0);
    juce::AudioBuffer<float> block (2, blockSize);
    double sum = 0.0;
    for (int b = 0; b < renderBlocks; ++b)
    {
        const std::int64_t blockStart = (std::int64_t) b * blockSize, blockEnd = blockStart + blockSize;
        for (std::size_t t = 0; t < p->tracks.size(); ++t)
        {
            const auto& events = p->tracks[t].programme.events;
            for (; cursors[t] < events.size(); ++cursors[t])
            {
                const auto& e = events[cursors[t]];
                const auto at = sarnik::secondsToSamples (e.seconds, deviceRate);
                if (at >= blockEnd)
                    break;
                for (const auto& r : plan.routes)
                    if (r.track == (std::int32_t) t && r.sourceChannel == (e.status & 0x0F))
                        voices[(std::size_t) r.voice]->send (sarnik::setStatusChannel (e.status, (unsigned) r.targetChannel),
                                                             e.data1, e.data2, (int) (at - blockStart));
            }
        }
        for (auto& voice : voices)
        {
            block.clear();
            voice->render (block, 0, blockSize);
            sum += block.getSample (0, blockSize - 1);
        }
    }
    return sum;
}

void BM_RenderBesideBareStretch (benchmark::State& state)
{
    benchFiles();
    std::vector<double> bare, synthesis, floors, rendered, renderCpu, ratios, cpuRatios;
    for (auto _ : state)
    {
        const double b = millisecondsOf ([] { benchmark::DoNotOptimize (bareDecodeAndStretch()); });
        const double s = millisecondsOf ([] { benchmark::DoNotOptimize (bareSynthesis()); });
        const double cpuBefore = processCpuMilliseconds();
        const double r = millisecondsOf ([] { benchmark::DoNotOptimize (render()); });
        const double c = processCpuMilliseconds() - cpuBefore;
        bare.push_back (b);
        synthesis.push_back (s);
        floors.push_back (b + s);
        rendered.push_back (r);
        renderCpu.push_back (c);
        ratios.push_back (r / (b + s));
        cpuRatios.push_back (c / (b + s));
    }
    const double bareMs = median (bare), synthesisMs = median (synthesis), floorMs = median (floors);
    const double renderMs = median (rendered), cpuMs = median (renderCpu);
    state.counters["bare_stretch_ms"] = bareMs;
    state.counters["bare_synthesis_ms"] = synthesisMs;
    state.counters["floor_ms"] = floorMs;
    state.counters["render_ms"] = renderMs;
    state.counters["render_cpu_ms"] = cpuMs;
    state.counters["ratio"] = median (ratios);
    state.counters["cpu_ratio"] = median (cpuRatios);
    state.counters["realtime_factor"] = renderSeconds * 1000.0 / renderMs;
    std::printf ("\nmedians of the side-by-side runs, ms:\n");
    std::printf ("  %-44s%9.0f\n", "bare decode and stretch (one thread)", bareMs);
    std::printf ("  %-44s%9.0f\n", "bare synthesis of the notes (one thread)", synthesisMs);
    std::printf ("  %-44s%9.0f\n", "floor: the two together", floorMs);
    std::printf ("  %-44s%9.0f\n", "offline render, wall time", renderMs);
    std::printf ("  %-44s%9.0f\n", "offline render, CPU time of all threads", cpuMs);
    std::printf ("render CPU time as a multiple of the floor (target: at most 1.5): %.2f\n", median (cpuRatios));
    std::printf ("render wall time as a multiple of the floor: %.2f; real-time factor %.2f\n", median (ratios),
                 renderSeconds * 1000.0 / renderMs);
}
BENCHMARK (BM_RenderBesideBareStretch)->Unit (benchmark::kMillisecond)->Iterations (3);

/** A block pumped later than its time, or unlike the offline render's. */
struct PacedFigures
{
    int late = 0, differing = 0, waited = 0;
    /** The most a pump started after its time (the scheduler), and the longest callback. */
    double slowestStartMs = 0.0, slowestCallbackMs = 0.0, meanCallbackMs = 0.0;
    bool realTimePriority = false;
    /** The fewest frames the mix held ahead of a block once it had started, and the blocks missed. */
    std::int64_t leastAhead = std::numeric_limits<std::int64_t>::max();
    struct Missed
    {
        int block;
        /** The callback's time on the clock and on its thread's CPU: far apart, the thread was held up. */
        double startMs, callbackMs, callbackCpuMs;
        bool late, differing;
    };
    std::vector<Missed> missed;
};

/** A device's callback thread runs at real-time priority where the system grants it. */
bool raiseToRealTimePriority()
{
    sched_param parameter {};
    parameter.sched_priority = sched_get_priority_max (SCHED_FIFO) - 10;
    return pthread_setschedparam (pthread_self(), SCHED_FIFO, &parameter) == 0;
}

PacedFigures pumpAtDevicePace (const std::vector<float>& reference);

/** The live mix at the device's pace, pumped from a thread of its own as a device's callback
    thread; the blocks before the mix is primed (the engine does not move yet) are counted as
    the wait at the start, not compared. */
PacedFigures playAtDevicePace (const std::vector<float>& reference)
{
    PacedFigures figures;
    std::thread device ([&] { figures = pumpAtDevicePace (reference); });
    device.join();
    return figures;
}

PacedFigures pumpAtDevicePace (const std::vector<float>& reference)
{
    PlaybackRig rig (false);
    PacedFigures figures;
    figures.realTimePriority = raiseToRealTimePriority();
    const auto period = std::chrono::duration<double> (blockSize / deviceRate);
    const auto begin = std::chrono::steady_clock::now();
    int played = 0;
    std::int64_t before = 0;
    bool differs = false;
    // Made once: a device allocates nothing per block, and neither does its stand-in.
    const std::function<void (const juce::AudioBuffer<float>&)> compare = [&] (const juce::AudioBuffer<float>& out)
    {
        if (rig.engine->positionSamples() == before)
            return;
        const auto* expected = reference.data() + (std::size_t) played * 2 * blockSize;
        float worst = 0.0f;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                worst = std::max (worst, std::abs (out.getSample (c, i) - expected[c * blockSize + i]));
        differs = worst > 1.0e-4f;
    };
    figures.missed.reserve (256);
    for (int b = 0; played < renderBlocks; ++b)
    {
        const auto due = begin + std::chrono::duration_cast<std::chrono::steady_clock::duration> (period * b);
        std::this_thread::sleep_until (due);
        const auto started = std::chrono::steady_clock::now();
        const double cpuStarted = threadCpuMilliseconds();
        before = rig.engine->positionSamples();
        differs = false;
        rig.offline->device()->pump (1, compare);
        const auto finished = std::chrono::steady_clock::now();
        const double cpuUsed = threadCpuMilliseconds() - cpuStarted;
        const auto advanced = rig.engine->positionSamples() != before;
        played += advanced ? 1 : 0;
        figures.waited += advanced ? 0 : 1;
        const bool late = advanced && finished > due + period;
        figures.late += late ? 1 : 0;
        figures.differing += differs ? 1 : 0;
        const auto ms = [] (auto span) { return std::chrono::duration<double, std::milli> (span).count(); };
        if ((late || differs) && figures.missed.size() < figures.missed.capacity())
            figures.missed.push_back ({ played - 1, ms (started - due), ms (finished - started), cpuUsed, late, differs });
        if (advanced)
            figures.leastAhead = std::min (figures.leastAhead, rig.engine->audioMix()->framesAhead());
        figures.slowestStartMs = std::max (figures.slowestStartMs, ms (started - due));
        figures.slowestCallbackMs = std::max (figures.slowestCallbackMs, ms (finished - started));
        figures.meanCallbackMs += advanced ? ms (finished - started) / renderBlocks : 0.0;
    }
    return figures;
}

void BM_PlayAtDevicePace (benchmark::State& state)
{
    benchFiles();
    std::vector<float> reference;
    render (&reference);
    PacedFigures figures;
    for (auto _ : state)
        figures = playAtDevicePace (reference);
    state.counters["blocks_missed"] = figures.late + figures.differing;
    state.counters["blocks_late"] = figures.late;
    state.counters["blocks_unlike_offline"] = figures.differing;
    state.counters["start_wait_blocks"] = figures.waited;
    std::printf ("\n%d blocks of %d frames at %.0f Hz played at the device's pace (target: none missed):\n",
                 renderBlocks, blockSize, deviceRate);
    std::printf ("  late (callback done after the block's time)   %6d\n", figures.late);
    std::printf ("  unlike the offline render (a ring not filled) %6d\n", figures.differing);
    std::printf ("  blocks missed                                 %6d\n", figures.late + figures.differing);
    std::printf ("  wait at the start until the mix is primed     %6d blocks\n", figures.waited);
    std::printf ("  latest start of a pump after its time         %9.2f ms\n", figures.slowestStartMs);
    std::printf ("  longest callback, mean callback               %9.2f ms, %.2f ms (a block lasts %.2f ms)\n",
                 figures.slowestCallbackMs, figures.meanCallbackMs, 1000.0 * blockSize / deviceRate);
    std::printf ("  callback thread at real-time priority         %6s\n", figures.realTimePriority ? "yes" : "no");
    std::printf ("  least audio the mix held ahead of a block     %9.2f ms\n", 1000.0 * (double) figures.leastAhead / deviceRate);
    for (const auto& m : figures.missed)
        std::printf ("  missed block %5d: %s%s, started %.2f ms after its time, callback %.2f ms (%.2f ms of CPU)\n",
                     m.block, m.late ? "late" : "", m.differing ? (m.late ? " and unlike" : "unlike") : "", m.startMs,
                     m.callbackMs, m.callbackCpuMs);
}
BENCHMARK (BM_PlayAtDevicePace)->Unit (benchmark::kMillisecond)->Iterations (1);
} // namespace

BENCHMARK_MAIN();
