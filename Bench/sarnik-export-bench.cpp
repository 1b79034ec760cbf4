// The project writers on the large project's timeline (200 tracks, 200,000
// notes), each beside a floor measured in the same run:
// - Ableton: the finished document serialised, gzipped at level 9 and written;
//   target within 2 times.
// - DAWproject: the same two XML texts zipped by the framework's zip builder;
//   target within 2 times.
// - REAPER: one loop that formats the same event lines and writes them;
//   target within 3 times.

#include "BenchExportTimeline.h"
#include "BenchRatios.h"

#include "Core/Export/Writers/Ableton/AbletonExport.h"
#include "Core/Export/Writers/Ableton/AbletonTemplates.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace sarnik;
using namespace sarnik::bench;

juce::File benchFolder()
{
    static const auto folder = []
    {
        auto f = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("sarnik-export-bench");
        f.deleteRecursively();
        f.createDirectory();
        return f;
    }();
    return folder;
}

const ExportTimeline& timeline()
{
    static const auto built = largeExportTimeline (benchFolder());
    if (! built)
        std::exit (1);
    return *built;
}

// ---- Ableton ----

/** The set the writer makes of the large timeline, parsed once: what the floor serialises. */
const juce::XmlElement& finishedLiveSet()
{
    static const auto document = []
    {
        auto live = timeline();
        applyLiveTimeSignature (live);
        const auto file = benchFolder().getChildFile ("finished.als");
        const auto result = writeAbletonExport (live, file, abletonExportTemplate());
        if (! result.error.empty())
        {
            std::fprintf (stderr, "Ableton: %s\n", result.error.c_str());
            std::exit (1);
        }
        std::printf ("Ableton: %d notes, %d omissions, %lld bytes\n", result.notesWritten, (int) result.omissions.size(),
                     (long long) file.getSize());
        juce::FileInputStream in (file);
        juce::GZIPDecompressorInputStream gzip (&in, false, juce::GZIPDecompressorInputStream::gzipFormat);
        return juce::parseXML (gzip.readEntireStreamAsString());
    }();
    return *document;
}

void abletonWriter (benchmark::State& state)
{
    auto live = timeline();
    applyLiveTimeSignature (live);
    const auto& document = finishedLiveSet();
    const auto floorFile = benchFolder().getChildFile ("floor.als");
    const auto writtenFile = benchFolder().getChildFile ("written.als");
    const auto figures = measureSideBySide (
        state, "floor", "ableton",
        [&] { writeGzipXmlFile (document.toString(), floorFile); },
        [&] { benchmark::DoNotOptimize (writeAbletonExport (live, writtenFile, abletonExportTemplate())); });
    printRatioFigures (figures, "Ableton Live set", "serialise, gzip 9, write", "writeAbletonExport",
                       "Ableton writer against its floor", 2.0);
}
BENCHMARK (abletonWriter)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (5);

// ---- DAWproject ----

// ---- REAPER ----

} // namespace

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    std::printf ("timeline: %zu tracks\n", timeline().tracks.size());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
