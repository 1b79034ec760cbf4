// The Reason reader under load: a generated song of 100 note tracks with 10
// clips of 100 notes each, in the song writer of the tests. Measured side by
// side in each iteration: the song file read and parsed into its chunk list
// (parseReasonSong) against the bare work, the file read with its song stream
// gathered and its chunks walked undecoded (target: at most 3 times); and the
// whole import against the same bare work, printed without a target: the
// import builds, checks and reads back the common document and hashes and
// analyses every note, work that a walk of the chunks does not bound.

#include "BenchLiveSet.h"
#include "BenchRatios.h"

#include "Core/Formats/ReasonContainer.h"
#include "Core/Readers/Common/ScanResult.h"
#include "Core/Readers/Reason/ReasonFile.h"
#include "Core/Readers/Reason/ReasonImport.h"
#include "Support/ReasonSongWriter.h"

#include <benchmark/benchmark.h>
#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace
{
using sarnik::bench::fail;

// The product of the first three, 100 x 10 x 100 = 100,000 notes in 1,000 clips, is also what the
// Fixture expects back from the import, so a change here moves the song and its check together.
constexpr int trackCount = 100;
constexpr int clipsPerTrack = 10;
constexpr int notesPerClip = 100;
constexpr int beatsPerClip = 16;
// Divides evenly by 8 and by 32, so the note lengths below stay whole: 1920 ticks plus steps of
// 480.
constexpr std::uint32_t ticksPerBeat = 15360;

sarnik::test::reason::Song generateSong()
{
    using namespace sarnik::test::reason;
    sarnik::bench::Lcg random;
    Song song;
    for (int t = 0; t < trackCount; ++t)
    {
        Track track;
        // The same t + 1 is given to the device pushed for this track below; that shared number
        // ties the two together, so both must change alike.
        track.device = std::uint32_t (t + 1);
        for (int c = 0; c < clipsPerTrack; ++c)
        {
            NoteClip clip;
            // Clips lie back to back: clip 1 starts at 16 x 15360 = 245760, just where clip 0
            // ends.
            clip.start = std::uint32_t (c * beatsPerClip) * ticksPerBeat;
            clip.length = beatsPerClip * ticksPerBeat;
            clip.name = "Pattern " + std::to_string (t) + "-" + std::to_string (c);
            // Notes start 2457 ticks apart, 245760 / 100 rounded down, so the last one starts at
            // 243243. Lengths begin at 1920 and can exceed the spacing, so neighbouring notes may
            // overlap. The braces fix the order of the random draws from left to right.
            for (int n = 0; n < notesPerClip; ++n)
                clip.notes.push_back ({std::uint32_t (n) * (beatsPerClip * ticksPerBeat / notesPerClip),
                                       ticksPerBeat / 8 + std::uint32_t (random.below (8)) * ticksPerBeat / 32,
                                       std::uint8_t (36 + random.below (48)), std::uint8_t (40 + random.below (88)),
                                       0});
            track.noteClips.push_back (std::move (clip));
        }
        song.tracks.push_back (std::move (track));
        song.devices.push_back ({std::uint32_t (t + 1),
                                 "Synth " + std::to_string (t + 1),
                                 "Subtractor",
                                 {{6, 600}, {7, std::int32_t (random.below (201)) - 100}}});
    }
    return song;
}

juce::MemoryBlock readFile (const juce::File& file)
{
    // Read anew on each call and not kept, so the bare walk and the parse both pay for the file
    // read within their own time.
    juce::MemoryBlock bytes;
    if (!file.loadFileAsData (bytes))
        fail ("cannot read the song back");
    return bytes;
}

/** Counts the chunks between two offsets, walking into containers, reading only their heads. */
std::size_t walkChunks (const std::uint8_t* data, std::size_t start, std::size_t end)
{
    std::size_t count = 0;
    // Stops once less than a whole 8-byte head is left, so an empty range counts 0 and a short
    // tail is ignored.
    while (start + 8 <= end)
    {
        // The size is stored with its highest byte first and does not include the head: bytes 00
        // 00 01 02 give 258.
        const std::uint32_t size = (std::uint32_t (data[start + 4]) << 24) | (std::uint32_t (data[start + 5]) << 16) |
                                   (std::uint32_t (data[start + 6]) << 8) | data[start + 7];
        ++count;
        // A container has a 4-byte type after its head, so its children begin 12 bytes in. One
        // with a size under 4 has no room for the type and is counted without being entered.
        if (std::memcmp (data + start, "FORM", 4) == 0 && size >= 4)
            count += walkChunks (data, start + 12, start + 8 + size);
        // An odd size is followed by one pad byte that the size leaves out: size 5 advances 8 + 5
        // + 1 = 14. Without it each later head would be read one byte off.
        start += 8 + std::size_t (size) + (size % 2);
    }
    return count;
}

/** The bare work: the file read, the newer head's song stream gathered and its chunks walked. */
std::size_t bareWalk (const juce::File& file)
{
    const auto bytes = readFile (file);
    const auto* data = static_cast<const std::uint8_t*> (bytes.getData());
    const auto head = sarnik::chooseX15Head (data, bytes.getSize());
    const auto stream = sarnik::readX15SongStream (data, bytes.getSize(), head.value_or (16));
    if (!stream.ok)
        fail ("the song stream cannot be gathered");
    // Starts past the outermost head and type, so that container itself is not in the count.
    return walkChunks (stream.bytes.data(), 12, stream.bytes.size());
}

// Does its own read as bareWalk does, so the ratio sets like against like. The chunk count is
// returned to give the benchmark a result that depends on the parse.
std::size_t parseSong (const juce::File& file)
{
    const auto bytes = readFile (file);
    const auto parsed = sarnik::parseReasonSong (static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize());
    if (!parsed.song)
        fail ("the song does not parse: " + parsed.message);
    return parsed.song->chunks.size();
}

std::size_t importReason (const juce::File& file)
{
    // A fresh result for each call, so nothing carries over from one iteration to the next. Its
    // error is not looked at here; the Fixture has already imported the same file and checked it.
    sarnik::ScanResult result;
    sarnik::importReasonSong (result, file, nullptr, nullptr, {});
    return result.project.clips.size();
}

// Sums over every content of every clip, so a clip with several contents adds the notes of each.
std::size_t noteCount (const sarnik::Project& project)
{
    std::size_t notes = 0;
    for (const auto& clip : project.clips)
        for (const auto& content : clip.contents)
            notes += content.notes.size();
    return notes;
}

struct Fixture
{
    Fixture()
    {
        // The time in the name keeps a run apart from the folders of earlier runs.
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("sarnik-reason-bench-" + juce::String (juce::Time::currentTimeMillis()));
        song = folder.getChildFile ("Bench.reason");
        const auto bytes = sarnik::test::reason::songFile (generateSong());
        // The order matters: the folder must exist before the song can be written into it, and a
        // failed creation skips the write.
        if (!folder.createDirectory() || !song.replaceWithData (bytes.data(), bytes.size()))
            fail ("cannot write the generated song");

        const auto expected = std::size_t (trackCount) * clipsPerTrack * notesPerClip;
        sarnik::ScanResult result;
        sarnik::importReasonSong (result, song, nullptr, nullptr, {});
        // Checked before anything is timed, so that the figures cannot come from an import that
        // fails or drops clips or notes.
        if (result.error.isNotEmpty())
            fail ("the generated song does not import: " + result.error.toStdString());
        if (result.project.clips.size() != std::size_t (trackCount * clipsPerTrack) ||
            noteCount (result.project) != expected)
            fail ("the imported song does not hold what was generated: " +
                  std::to_string (result.project.clips.size()) + " clips, " +
                  std::to_string (noteCount (result.project)) + " notes");
        std::printf ("song: %.1f MiB, %zu chunks; %d tracks, %d clips, %zu notes\n", bytes.size() / double (1 << 20),
                     bareWalk (song), trackCount, trackCount * clipsPerTrack, expected);
    }

    // The instance is a function's static, so the folder goes when the program exits normally,
    // after main has printed its figures.
    ~Fixture() { folder.deleteRecursively(); }

    juce::File folder;
    juce::File song;
};

const Fixture& fixture()
{
    // Built on the first call only; both benchmarks then share one song file and just read it.
    static const Fixture instance;
    return instance;
}

// Filled by the benchmarks and read by main after they have run; a benchmark left out by a filter
// leaves its figures unmeasured.
sarnik::bench::RatioFigures parseFigures;
sarnik::bench::RatioFigures importFigures;

void parseBench (benchmark::State& state)
{
    const auto& f = fixture();
    parseFigures = sarnik::bench::measureSideBySide (
        state, "bare", "parse", [&] { benchmark::DoNotOptimize (bareWalk (f.song)); },
        [&] { benchmark::DoNotOptimize (parseSong (f.song)); });
}

void importBench (benchmark::State& state)
{
    const auto& f = fixture();
    importFigures = sarnik::bench::measureSideBySide (
        state, "bare", "reason", [&] { benchmark::DoNotOptimize (bareWalk (f.song)); },
        [&] { benchmark::DoNotOptimize (importReason (f.song)); });
}

// With manual time the library reports the times handed to it for each iteration, not its own
// clock around the loop. The iteration counts are fixed, so the library does not choose them.
BENCHMARK (parseBench)->Name ("ParseAgainstBareWalk")->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (15);
BENCHMARK (importBench)->Name ("ImportAgainstBareWalk")->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (5);
} // namespace

int main (int argc, char** argv)
{
    // Takes the library's own flags out of argv, so whatever remains is unknown and ends the run
    // before a song is generated.
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    // Called for its effect: the song is written, checked and described before the first benchmark
    // starts.
    fixture();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (parseFigures.measured)
        sarnik::bench::printRatioFigures (parseFigures, "medians of the side-by-side runs", "read + chunk walk (bare)",
                                          "read + parseReasonSong", "parse as a multiple of the bare walk", 3);
    // Printed by hand, as this ratio has no target, while the parse above passes its limit of 3.
    if (importFigures.measured)
    {
        std::printf ("\nmedians of the side-by-side imports, ms:\n  %-30s%8.1f\n  %-30s%8.1f\n",
                     "read + chunk walk (bare)", importFigures.floor, "importReasonSong", importFigures.work);
        std::printf ("Reason import as a multiple of the bare walk (no target): %.2f\n", importFigures.ratio);
    }
    return 0;
}
