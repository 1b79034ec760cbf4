// The project writers on the large project's timeline (200 tracks, 200,000
// notes), each beside a floor measured in the same run:
// - Ableton: the finished set's own text gzipped by zlib at the
//   writer's level (1) and written to a hidden file that is synced and moved
//   into place, as the writer now does; target within 2 times.
// - DAWproject: the same two XML texts each deflated bare by zlib at the
//   writer's level (1) with its CRC-32, and written; target within 2 times.
//   About half of the writer's time is that same compression; the rest is
//   the document and its note texts, which the zip reads where they stand.
// - REAPER: one loop that formats the same event lines and writes them;
//   target within 3 times.
// - The whole export of the stored large project to REAPER (exportProjectToDaw)
//   beside the bare work of the same result: the project's rows stepped over by
//   plain SELECTs and the written file's bytes written, synced and moved into
//   place; target within 3 times, the REAPER writer's own against its event
//   lines, as the load, the timeline and the report come on top of the rows.

#include "BenchBareWork.h"
#include "BenchExportTimeline.h"
#include "BenchLiveSet.h"
#include "BenchRatios.h"
#include "BenchRunFolder.h"

#include "Core/Export/Writers/Ableton/AbletonExport.h"
#include "Core/Export/Writers/Ableton/AbletonTemplates.h"
#include "Core/Export/Writers/Dawproject/DawprojectExport.h"
#include "Core/Export/Runs/ProjectExport.h"
#include "Core/Export/Writers/Reaper/ReaperProjectWriter.h"
#include "Core/Formats/ZipArchive.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>

namespace
{
using namespace sarnik;
using namespace sarnik::bench;

juce::File benchFolder()
{
    static const auto folder = []
    {
        auto f = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (sarnik::bench::ofThisRun ("sarnik-export-bench"));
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

/** The text of the set the writer makes of the large timeline, unpacked once: what the floor packs. */
const std::string& finishedLiveSet()
{
    static const auto text = []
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
        juce::MemoryOutputStream unpacked;
        unpacked.writeFromInputStream (gzip, -1);
        return std::string (static_cast<const char*> (unpacked.getData()), unpacked.getDataSize());
    }();
    return text;
}

/** The Live writer's floor: the set's own text gzipped by zlib at the writer's level,
    written to a hidden file, synced and moved over the target. The text is made once:
    serialising a parsed tree again would time a serialiser, not bare work. */
void bareLiveSetWrite (const std::string& text, const juce::File& target)
{
    writeSyncedAndMove (deflateBytes (text.data(), text.size(), 1, 15 + 16), target);
}

void abletonWriter (benchmark::State& state)
{
    auto live = timeline();
    applyLiveTimeSignature (live);
    const auto& text = finishedLiveSet();
    const auto floorFile = benchFolder().getChildFile ("floor.als");
    const auto writtenFile = benchFolder().getChildFile ("written.als");
    const auto figures = measureSideBySide (
        state, "floor", "ableton",
        [&] { bareLiveSetWrite (text, floorFile); },
        [&] { benchmark::DoNotOptimize (writeAbletonExport (live, writtenFile, abletonExportTemplate())); });
    printRatioFigures (figures, "Ableton Live set", "its text, zlib gzip 1, sync", "writeAbletonExport",
                       "Ableton writer against its floor", 2.0);
}
BENCHMARK (abletonWriter)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (5);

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
        state, "deflate", "dawproject_writer",
        [&]
        {
            floorFile.deleteFile();
            juce::FileOutputStream out (floorFile, 16384);
            for (const auto* text : {&texts.first, &texts.second})
            {
                const auto packed = deflateBytes (text->getData(), text->getSize(), 1, -15);
                benchmark::DoNotOptimize (crc32 (0, static_cast<const Bytef*> (text->getData()), (uInt) text->getSize()));
                out.write (packed.data(), packed.size());
            }
        },
        [&]
        {
            target.deleteFile();
            benchmark::DoNotOptimize (writeDawprojectExport (timeline(), target, true));
        });
    printRatioFigures (figures, "DAWproject writer beside its floor (" + std::to_string (texts.first.getSize()) + " bytes of project.xml)",
                       "both texts deflated (level 1)", "writeDawprojectExport", "writer / floor", 2.0);
}
BENCHMARK (dawprojectBench)->Name ("DawprojectWriter")->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (5);

// ---- REAPER ----

/** The floor: the note event lines of every track, formatted in one loop and written. */
void writeReaperEventLines (const ExportTimeline& built, const juce::File& file)
{
    static constexpr char hex[] = "0123456789abcdef";
    std::string text;
    const auto event = [&] (std::int64_t delta, int status, int key, int velocity)
    {
        char digits[24];
        text += "        E ";
        text.append (digits, std::to_chars (digits, digits + sizeof (digits), delta).ptr);
        for (const int byte : {status, key, velocity})
        {
            text += ' ';
            text += hex[(byte >> 4) & 15];
            text += hex[byte & 15];
        }
        text += "\r\n";
    };
    for (const auto& track : built.tracks)
    {
        std::int64_t previous = 0;
        for (const auto& note : track.notes)
        {
            const auto on = (std::int64_t) std::llround (note.start * 960.0);
            const auto off = (std::int64_t) std::llround ((note.start + note.length) * 960.0);
            event (on - previous, 0x90 | note.channel, note.key, note.velocity);
            event (off - on, 0x80 | note.channel, note.key, 0);
            previous = off;
        }
    }
    if (! file.replaceWithData (text.data(), text.size()))
        std::exit (1);
}

void reaperBench (benchmark::State& state)
{
    const auto& built = timeline();
    const auto floorFile = benchFolder().getChildFile ("events.txt");
    const auto target = benchFolder().getChildFile ("large.rpp");
    std::int32_t notes = 0;
    const auto figures = measureSideBySide (
        state, "event_lines", "reaper", [&] { writeReaperEventLines (built, floorFile); },
        [&]
        {
            const auto result = writeReaperExport (built, target);
            if (! result.error.empty())
                std::exit (1);
            notes = result.notesWritten;
        });
    std::printf ("\nREAPER: %d notes written, %lld bytes\n", notes, (long long) target.getSize());
    printRatioFigures (figures, "REAPER project beside its event lines", "event lines, one loop (floor)",
                       "writeReaperExport", "REAPER writer as a multiple of the floor", 3.0);
}

BENCHMARK (reaperBench)->Name ("ReaperBesideEventLines")->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (9);

// ---- The whole export ----

/** The large project stored once in a library of its own; its id. */
std::int64_t storedLargeProject (SarnikDatabase& db)
{
    if (! db.open (benchFolder().getChildFile ("export-run.db"), SarnikDatabase::writerConnection))
        std::exit (1);
    ProjectWriter::Result stored;
    db.exec ("BEGIN IMMEDIATE");
    if (storeScannedProject (db, largeProject(), stored).isNotEmpty())
        std::exit (1);
    db.exec ("COMMIT");
    return stored.projectId;
}

void projectExportBench (benchmark::State& state)
{
    SarnikDatabase db;
    const auto id = storedLargeProject (db);
    const auto target = benchFolder().getChildFile ("export-run");
    const auto bareFile = benchFolder().getChildFile ("bare.rpp");
    DawExportRequest request;
    request.projectId = id;
    request.projectName = "Large";
    request.format = (int) ExportFormat::reaperProject;
    int runs = 0;
    DawExportResult last;
    const auto exportOnce = [&]
    {
        // A folder of its own each time: removing the last export is no part of the next.
        request.targetFolder = target.getChildFile (juce::String (++runs));
        last = exportProjectToDaw (db, request, [] { return false; }, {}, {}, {});
        if (last.error.isNotEmpty())
        {
            std::fprintf (stderr, "export: %s\n", last.error.toRawUTF8());
            std::exit (1);
        }
    };
    exportOnce();
    const auto written = juce::File (last.reportFile).getParentDirectory();
    juce::MemoryBlock block;
    if (! written.getChildFile (written.getFileName() + ".rpp").loadFileAsData (block))
        fail ("the export's project file cannot be read back");
    const std::string bytes (static_cast<const char*> (block.getData()), block.getSize());
    const auto figures = measureSideBySide (
        state, "rows_and_bytes", "export",
        [&]
        {
            benchmark::DoNotOptimize (stepProjectRows (db, id));
            writeSyncedAndMove (bytes, bareFile);
        },
        exportOnce);
    target.deleteRecursively();
    printRatioFigures (figures, "REAPER export of the stored large project beside the bare work",
                       "rows read, bytes written and synced (floor)", "exportProjectToDaw",
                       "export as a multiple of the floor", 3.0);
}

BENCHMARK (projectExportBench)->Name ("ProjectExportBesideLoadAndWriter")->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (5);

} // namespace

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    std::printf ("timeline: %zu tracks\n", timeline().tracks.size());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    benchFolder().deleteRecursively();
    return 0;
}
