// The FL Studio writer on a built timeline of 100 tracks with notes, 500
// distinct patterns, 200,000 notes and 64 audio sections, beside a floor
// measured in the same run: the finished file parsed into an event list and
// written back (FlpEventStreamParser and writeFlEventStream), the least any
// writer of the same bytes does. Target: the whole export (writeFlExport,
// file included) within 3 times the floor.

#include "BenchRatios.h"

#include "Core/Export/FlStudio/FlStudioExport.h"
#include "Core/Export/FlStudio/FlWriter.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace
{
using namespace sarnik;
using namespace sarnik::bench;

juce::File benchFolder()
{
    static const auto folder = []
    {
        auto f = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("sarnik-fl-export-bench");
        f.deleteRecursively();
        f.createDirectory();
        return f;
    }();
    return folder;
}

/** 100 tracks of 5 sections each (500 distinct patterns) holding 400 notes a
    section, and 64 audio sections over four of them. */
const ExportTimeline& timeline()
{
    static const auto built = []
    {
        ExportTimeline t;
        t.ok = true;
        t.tempo = 124.0;
        t.numerator = 4;
        t.denominator = 4;
        for (int i = 0; i < 100; ++i)
        {
            ExportTrack track;
            track.name = "Track " + std::to_string (i + 1);
            track.id = "t" + std::to_string (i);
            track.color = "#4080C0";
            for (int s = 0; s < 5; ++s)
            {
                const double start = s * 64.0;
                track.midiSections.push_back ({start, start + 64.0, "Part " + std::to_string (s + 1), "", false});
                for (int n = 0; n < 400; ++n)
                {
                    ExportNote note;
                    note.start = start + n * 0.16;
                    note.length = 0.12;
                    note.key = 36 + (n * 7 + i + s) % 60;
                    note.velocity = 60 + (n % 60);
                    note.section = s;
                    track.notes.push_back (note);
                }
            }
            if (i < 4)
                for (int a = 0; a < 16; ++a)
                    track.audioSections.push_back (
                        {a * 4.0, a * 4.0 + 3.5, 0.0, 1.7, "/samples/loop" + std::to_string (a % 3) + ".wav", "", false});
            t.tracks.push_back (std::move (track));
        }
        return t;
    }();
    return built;
}

void flExportBench (benchmark::State& state)
{
    const auto& built = timeline();
    const auto target = benchFolder().getChildFile ("large.flp");
    const auto floorTarget = benchFolder().getChildFile ("floor.flp");
    const auto reference = writeFlStudioProject (built, flTemplateSet(), 45000.0);
    if (! reference.error.empty())
        std::exit (1);
    std::uint32_t notes = 0, clips = 0;
    const auto figures = measureSideBySide (
        state, "parse_and_write", "fl_export",
        [&]
        {
            const auto parsed = FlpEventStreamParser (reference.bytes);
            const auto bytes = writeFlEventStream (reference.bytes, parsed.events, 101);
            if (! floorTarget.replaceWithData (bytes.data(), bytes.size()))
                std::exit (1);
        },
        [&]
        {
            const auto result = writeFlExport (built, target, benchFolder());
            if (! result.error.empty())
                std::exit (1);
            notes = result.notesWritten;
            clips = result.audioClipsWritten;
        });
    std::printf ("\nFL Studio: %u notes, %u audio clips, %lld bytes\n", notes, clips, (long long)target.getSize());
    printRatioFigures (figures, "FL Studio project beside parsing and writing its bytes",
                       "parse and write the bytes (floor)", "writeFlExport", "FL Studio writer as a multiple of the floor",
                       3.0);
}

BENCHMARK (flExportBench)->Name ("FlExportBesideParseAndWrite")->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (9);

} // namespace

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
