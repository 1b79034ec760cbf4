// Cache-miss previews of eight bars through the test CLAP instrument in the job
// child, beside a floor measured in the same run: the plugin made and the same
// notes rendered in this process through the job's render loop, written bare.
// The floor holds no start and no end of a child (no watchdog either), so what
// a child costs beyond its render, its start and any wait before it ends,
// shows in the ratio. Target: a preview
// within 2 times the floor. The start of a child whose job ends at once is
// measured beside, outside the floor: of the test's job child (the bare one),
// of the job child the program starts, and of the whole program as a job child.

#include "BenchFigures.h"
#include "BenchRatios.h"

#include "App/Previews/PreviewRender.h"
#include "Core/Plugins/ChildRunner.h"
#include "PluginJobs/ClapModule.h"
#include "PluginJobs/RenderJob.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace
{
const juce::File jobChild (SARNIK_JOB_CHILD);
const juce::File programJobChild (SARNIK_PLUGIN_JOB_PROGRAM);
const juce::File wholeProgram (SARNIK_PROGRAM);
const juce::File sine = juce::File (SARNIK_TEST_PLUGINS_DIR).getChildFile ("SineSynth.clap");
constexpr int previews = 20;

/** Eight bars at 120: a chord on every beat and a line of eighths above it. */
sarnik::PreviewSequence eightBars()
{
    sarnik::PreviewSequence sequence;
    for (int beat = 0; beat < 32; ++beat)
    {
        for (const int key : { 48, 55, 64 })
            sequence.notes.push_back ({ beat * 0.5, 0.45, key + (beat / 4) % 3, 90 });
        sequence.notes.push_back ({ beat * 0.5 + 0.25, 0.2, 72 + beat % 7, 100 });
    }
    sequence.onceLength = 16.0;
    sequence.loopLength = 16.0;
    return sequence;
}

juce::File benchFolder()
{
    static const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                   .getChildFile ("sarnik-preview-bench-" + juce::String (juce::Time::currentTimeMillis()));
    return folder;
}

/** The renders' log lines would bury the figures: the last preview's lines (its child's
    outcome, exit code, signal and output) are kept to be printed with a failure. */
struct QuietLog final : juce::Logger
{
    void logMessage (const juce::String& message) override
    {
        const std::lock_guard<std::mutex> guard (lock);
        if (message.startsWith ("Preview | render | "))
            lastPreview.clear();
        if (message.startsWith ("Preview | "))
            lastPreview += (lastPreview.empty() ? "" : "\n  ") + message.toStdString();
    }

    std::string lastPreviewLines()
    {
        const std::lock_guard<std::mutex> guard (lock);
        return lastPreview;
    }

    std::mutex lock;
    std::string lastPreview;
};

QuietLog quiet;

sarnik::bench::RatioFigures figures;
std::vector<double> startTimes, jobStartTimes, wholeStartTimes, renderTimes;
int failures = 0;

/** Which side of the bench failed, and what it said: a failed run tells the floor's fault
    from the child's outcome. */
void failed (const char* side, int run, const juce::String& outcome)
{
    ++failures;
    std::fprintf (stderr, "%s run %d failed: %s\n", side, run, outcome.toRawUTF8());
    if (juce::String (side) != "floor")
        std::fprintf (stderr, "  %s\n", quiet.lastPreviewLines().c_str());
}

void previewBench (benchmark::State& state)
{
    const auto folder = benchFolder();
    folder.createDirectory();
    const auto notes = folder.getChildFile ("floor.notes");
    const auto bare = folder.getChildFile ("floor.wav");
    sarnik::PreviewRequest request;
    request.pluginFile = sine;
    request.plugin = { "clap", "clap:org.sarnik.test.sine", "Test Sine", "Sarnik Tests" };
    request.defaultState = true;
    request.loop = true;
    request.sequence = eightBars();
    sarnik::writeNotesFile (notes, request.sequence.notes);
    sarnik::setRenderProgram (jobChild);
    int run = 0;
    int floorRun = 0;

    figures = sarnik::bench::measureSideBySide (
        state, "floor", "preview",
        [&]
        {
            renderTimes.push_back (sarnik::bench::millisecondsOf ([&] {
                // The plugin made and the notes rendered as the job does, without its watchdog:
                // waiting for the watchdog is part of a child's end.
                sarnik::ClapPluginFormat format;
                juce::OwnedArray<juce::PluginDescription> types;
                format.findAllTypesForFile (types, sine.getFullPathName());
                juce::String error;
                auto instance = types.isEmpty() ? nullptr
                                                : format.createInstanceFromDescription (*types.getFirst(), 44100.0, 512, error);
                std::vector<sarnik::RenderNote> read;
                ++floorRun;
                if (instance == nullptr)
                    failed ("floor", floorRun, "the plugin was not made: " + error);
                else if (! sarnik::readNotesFile (notes, read))
                    failed ("floor", floorRun, "the notes file was not read");
                else if (const auto code = sarnik::renderPluginToWav (*instance, read, bare, 600.0, {}); code != 0)
                    failed ("floor", floorRun, "the render ended with " + juce::String (code));
            }));
        },
        [&]
        {
            // A cache of its own for every preview: each one misses.
            request.cacheFolder = folder.getChildFile ("cache" + juce::String (run++));
            std::atomic<bool> cancel { false };
            const auto result = sarnik::renderPreviewInChild (request, cancel, {});
            if (result.error.isNotEmpty())
                failed ("preview child", run, result.error);
            else if (result.cacheHit)
                failed ("preview child", run, "a cache hit where every preview misses");
            else if (! result.file.existsAsFile())
                failed ("preview child", run, "no file: " + result.file.getFullPathName());
        });
    // Beside the floor, not in it: a job child refuses a render option without its arguments at once.
    for (auto& [program, times] : { std::pair (jobChild, &startTimes), std::pair (programJobChild, &jobStartTimes),
                                    std::pair (wholeProgram, &wholeStartTimes) })
        for (int i = 0; i < previews; ++i)
            times->push_back (sarnik::bench::millisecondsOf ([&] {
                sarnik::runChildProcess ({ program.getFullPathName(), "--clap-render" }, folder.getChildFile ("none"),
                                         10000, nullptr, {}, {});
            }));
    if (failures > 0)
        state.SkipWithError ("a render failed (standard error names the side and its outcome)");
}
} // namespace

BENCHMARK (previewBench)->Name ("PreviewBesideFloor")->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (previews);

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    juce::MessageManager::getInstance();
    juce::Logger::setCurrentLogger (&quiet);
    benchmark::RunSpecifiedBenchmarks();
    juce::Logger::setCurrentLogger (nullptr);
    benchmark::Shutdown();
    if (figures.measured)
    {
        std::printf ("\n%d cache-miss previews of 8 bars (%d notes, 16 s looped) through SineSynth.clap\n", previews,
                     (int) eightBars().notes.size());
        std::printf ("  %-30s%8.1f  (not in the floor)\n", "child start, job ends at once",
                     sarnik::bench::median (startTimes));
        std::printf ("  %-30s%8.1f  (not in the floor)\n", "SarnikPluginJob start", sarnik::bench::median (jobStartTimes));
        std::printf ("  %-30s%8.1f  (not in the floor)\n", "Sarnik start as a job child",
                     sarnik::bench::median (wholeStartTimes));
        sarnik::bench::printRatioFigures (figures, "medians of the side-by-side runs", "floor (in-process render)",
                                          "renderPreviewInChild", "preview as a multiple of the floor", 2.0, 1);
    }
    benchFolder().deleteRecursively();
    juce::MessageManager::deleteInstance();
    return failures == 0 ? 0 : 1;
}
