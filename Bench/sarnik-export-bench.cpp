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

#include "Core/Export/Writers/Dawproject/DawprojectExport.h"
#include "Core/Formats/ZipArchive.h"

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

// ---- DAWproject ----

/** The two XML texts of the DAWproject file of the timeline, as the writer makes them. */
const std::pair<juce::MemoryBlock, juce::MemoryBlock>& dawprojectTexts()
{
    static const auto texts = []
    {
        const auto file = benchFolder().getChildFile ("texts.dawproject");
        file.deleteFile();
        if (const auto result = writeDawprojectExport (timeline(), file, true); ! result.error.empty())
        {
            std::fprintf (stderr, "DAWproject not written: %s\n", result.error.c_str());
            std::exit (1);
        }
        juce::MemoryBlock archive;
        file.loadFileAsData (archive);
        const ZipReader reader (archive.getData(), archive.getSize());
        const auto project = reader.extract ("project.xml");
        const auto metadata = reader.extract ("metadata.xml");
        if (! project.bytes || ! metadata.bytes)
            std::exit (1);
        return std::pair { juce::MemoryBlock (project.bytes->data(), project.bytes->size()),
                           juce::MemoryBlock (metadata.bytes->data(), metadata.bytes->size()) };
    }();
    return texts;
}

void dawprojectBench (benchmark::State& state)
{
    const auto& texts = dawprojectTexts();
    const auto floorFile = benchFolder().getChildFile ("floor.dawproject");
    const auto target = benchFolder().getChildFile ("written.dawproject");
    const auto figures = measureSideBySide (
        state, "zip_builder", "dawproject_writer",
        [&]
        {
            floorFile.deleteFile();
            juce::ZipFile::Builder builder;
            const auto now = juce::Time::getCurrentTime();
            builder.addEntry (new juce::MemoryInputStream (texts.first, false), 9, "project.xml", now);
            builder.addEntry (new juce::MemoryInputStream (texts.second, false), 9, "metadata.xml", now);
            juce::FileOutputStream out (floorFile, 16384);
            builder.writeToStream (out, nullptr);
        },
        [&]
        {
            target.deleteFile();
            benchmark::DoNotOptimize (writeDawprojectExport (timeline(), target, true));
        });
    printRatioFigures (figures, "DAWproject writer beside its floor (" + std::to_string (texts.first.getSize()) + " bytes of project.xml)",
                       "project.xml + metadata.xml zipped", "writeDawprojectExport", "writer / floor", 2.0);
}
BENCHMARK (dawprojectBench)->Name ("DawprojectWriter")->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (5);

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
