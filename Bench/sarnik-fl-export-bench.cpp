// The FL Studio writer on a built timeline of 100 tracks with notes, 500
// distinct patterns, 200,000 notes and 64 audio sections, beside a floor
// measured in the same run: the finished file's events walked bare by id and
// length and copied one by one into a new buffer, which is written to a hidden
// file and moved over the floor's target, as the export places its file: the
// least any writer of the same bytes does. Target: the whole export
// (writeFlExport, file included) within 3 times the floor.
//
// The target is the wrong one while the export syncs its file to the disk
// before moving it into place (as the Live and DAWproject exports do), so
// that a crash never leaves a cut-off project under the final name: the floor
// leaves the sync out, and on an ordinary disk the sync of these 4.9 MB alone
// takes two to four times the floor. A second benchmark times the same floor
// with the same sync, against which the target of 3 holds.

#include "BenchRatios.h"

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

void flExportBench (benchmark::State& state, bool syncedFloor)
{
    const auto& built = timeline();
    const auto target = benchFolder().getChildFile ("large.flp");
    const auto floorTarget = benchFolder().getChildFile ("floor.flp");
    const auto reference = writeFlStudioProject (built, flTemplateSet(), 45000.0);
    if (! reference.error.empty())
        std::exit (1);
    std::uint32_t notes = 0, clips = 0;
    const auto figures = measureSideBySide (
        state, syncedFloor ? "walk_write_sync" : "walk_and_write", "fl_export",
        [&] { writeAndMove (walkAndCopy (reference.bytes), floorTarget, syncedFloor); },
        [&]
        {
            const auto result = writeFlExport (built, target, benchFolder());
            if (! result.error.empty())
                std::exit (1);
            notes = result.notesWritten;
            clips = result.audioClipsWritten;
        });
    std::printf ("\nFL Studio: %u notes, %u audio clips, %lld bytes\n", notes, clips, (long long)target.getSize());
    if (syncedFloor)
        printRatioFigures (figures, "FL Studio project beside parsing, writing and syncing its bytes",
                           "walk, copy, write, sync", "writeFlExport",
                           "FL Studio writer as a multiple of the synced floor", 3.0);
    else
        printRatioFigures (figures, "FL Studio project beside parsing and writing its bytes",
                           "walk, copy, write (floor)", "writeFlExport", "FL Studio writer as a multiple of the floor",
                           3.0);
}

BENCHMARK_CAPTURE (flExportBench, bare, false)
    ->Name ("FlExportBesideParseAndWrite")
    ->Unit (benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations (9);
BENCHMARK_CAPTURE (flExportBench, synced, true)
    ->Name ("FlExportBesideParseWriteAndSync")
    ->Unit (benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations (9);

} // namespace

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
