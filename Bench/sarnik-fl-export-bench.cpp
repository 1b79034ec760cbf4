// The FL Studio writer on a built timeline of 100 tracks with notes, 500
// distinct patterns, 200,000 notes and 64 audio sections, beside a floor
// measured in the same run: the finished file's events walked bare by id and
// length and copied one by one into a new buffer, which is written to a hidden
// file, synced to the disk and moved over the floor's target, as the export
// places its file: the least any writer of the same durable file does (a file
// not yet on the disk could be lost cut off under the final name by a crash).
// Target: the whole export (writeFlExport, file included) within 3 times the
// floor. Printed beside it: the same floor without the sync, and the writer
// making the same bytes in memory alone, all timed side by side in each
// iteration, each on a file of its own.

#include "BenchFigures.h"
#include "BenchRunFolder.h"

#include "Core/Export/FlStudio/FlStudioExport.h"
#include "Core/Export/FlStudio/FlWriter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace
{
using namespace sarnik;
using namespace sarnik::bench;

juce::File benchFolder()
{
    static const auto folder = []
    {
        auto f = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (sarnik::bench::ofThisRun ("sarnik-fl-export-bench"));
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

/** The floor's bytes: the header, then every event copied by its id and length. */
std::vector<std::uint8_t> walkAndCopy (const std::vector<std::uint8_t>& bytes)
{
    std::vector<std::uint8_t> out;
    out.reserve (bytes.size());
    const std::size_t end = std::min (bytes.size(), 22 + (std::size_t) (bytes[18] | (bytes[19] << 8) | (bytes[20] << 16)
                                                                        | ((std::size_t) bytes[21] << 24)));
    out.insert (out.end(), bytes.begin(), bytes.begin() + 22);
    for (std::size_t at = 22; at < end;)
    {
        const auto start = at;
        const auto id = bytes[at++];
        std::size_t size = id < 0x40 ? 1 : id < 0x80 ? 2 : id < 0xC0 ? 4 : 0;
        if (id >= 0xC0)
            for (int shift = 0; at < end; shift += 7)
            {
                const auto byte = bytes[at++];
                size |= (std::size_t) (byte & 0x7F) << shift;
                if ((byte & 0x80) == 0)
                    break;
            }
        at = std::min (end, at + size);
        out.insert (out.end(), bytes.begin() + (std::ptrdiff_t) start, bytes.begin() + (std::ptrdiff_t) at);
    }
    return out;
}

/** The bytes into a hidden file beside the target, synced to the disk when asked, then moved over it. */
void writeAndMove (const std::vector<std::uint8_t>& bytes, const juce::File& target, bool sync = false)
{
    const auto hidden = target.getSiblingFile ("." + target.getFileName() + ".partial");
    {
        juce::FileOutputStream stream (hidden);
        if (! stream.openedOk() || ! stream.write (bytes.data(), bytes.size()))
            std::exit (1);
        // The framework's flush is an fsync, as in the export.
        if (sync)
            stream.flush();
    }
    if (! hidden.moveFileTo (target))
        std::exit (1);
}

void flExportBench (benchmark::State& state)
{
    const auto& built = timeline();
    const auto target = benchFolder().getChildFile ("large.flp");
    const auto floorTarget = benchFolder().getChildFile ("floor.flp");
    const auto unsyncedTarget = benchFolder().getChildFile ("unsynced.flp");
    const auto reference = writeFlStudioProject (built, flTemplateSet(), 45000.0);
    if (! reference.error.empty())
        std::exit (1);
    std::uint32_t notes = 0, clips = 0;
    std::vector<double> synced, unsynced, bytes, exports, ratios, unsyncedRatios;
    for (auto _ : state)
    {
        const double u = millisecondsOf ([&] { writeAndMove (walkAndCopy (reference.bytes), unsyncedTarget); });
        // Synced outside the timing: else the next sync on the disk waits for these bytes too.
        juce::FileOutputStream (unsyncedTarget).flush();
        const double s = millisecondsOf ([&] { writeAndMove (walkAndCopy (reference.bytes), floorTarget, true); });
        const double b = millisecondsOf (
            [&]
            {
                const auto made = writeFlStudioProject (built, flTemplateSet(), 45000.0);
                benchmark::DoNotOptimize (made.bytes.data());
            });
        const double e = millisecondsOf (
            [&]
            {
                const auto result = writeFlExport (built, target, benchFolder());
                if (! result.error.empty())
                    std::exit (1);
                notes = result.notesWritten;
                clips = result.audioClipsWritten;
            });
        state.SetIterationTime ((s + u + b + e) / 1000.0);
        synced.push_back (s);
        unsynced.push_back (u);
        bytes.push_back (b);
        exports.push_back (e);
        ratios.push_back (e / s);
        unsyncedRatios.push_back (e / u);
    }
    state.counters["walk_write_sync_ms"] = median (synced);
    state.counters["fl_export_ms"] = median (exports);
    state.counters["fl_export_x_walk_write_sync"] = median (ratios);
    std::printf ("\nFL Studio: %u notes, %u audio clips, %lld bytes\n", notes, clips, (long long)target.getSize());
    std::printf ("\nFL Studio project beside parsing, writing and syncing its bytes, ms:\n");
    std::printf ("  walk, copy, write, sync (floor)     %8.1f\n", median (synced));
    std::printf ("  walk, copy, write, without the sync %8.1f\n", median (unsynced));
    std::printf ("  writeFlExport                       %8.1f\n", median (exports));
    std::printf ("  the same bytes made in memory alone%8.1f\n", median (bytes));
    std::printf ("FL Studio writer as a multiple of the floor (target: at most 3): %.2f\n", median (ratios));
    std::printf ("  as a multiple of the floor without the sync: %.2f\n", median (unsyncedRatios));
}

BENCHMARK (flExportBench)
    ->Name ("FlExportBesideParseWriteAndSync")
    ->Unit (benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations (11);

} // namespace

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    benchFolder().deleteRecursively();
    return 0;
}
