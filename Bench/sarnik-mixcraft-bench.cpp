// The Mixcraft reader under load: a generated project of 100 tracks with 10
// MIDI clips of 100 notes each. Measured side by side in each iteration against
// the file read with its blocks walked undecoded: the file read and parsed
// into the project record (target: within 3 times), and the whole import (see
// BenchReaderFamily.h).
//
// The project is built once and must import with every track, clip and note.

#include "BenchReaderFamily.h"

#include "Core/Readers/Mixcraft/MixcraftFile.h"
#include "Core/Readers/Mixcraft/MixcraftImport.h"
#include "Support/MixcraftProjectBytes.h"

#include <benchmark/benchmark.h>
#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using sarnik::bench::fail;

constexpr int trackCount = sarnik::bench::familyTracks;
constexpr int clipsPerTrack = sarnik::bench::familyClipsPerTrack;
constexpr int notesPerClip = sarnik::bench::familyNotesPerClip;

std::vector<std::uint8_t> generateProject()
{
    sarnik::bench::Lcg random;
    sarnik::test::MixcraftProjectPlan plan;
    for (int t = 0; t < trackCount; ++t)
    {
        sarnik::test::MixcraftTrackPlan track;
        track.name = "Synth " + std::to_string (t + 1);
        track.volume = 0.8;
        track.effects = {{"EQ", 1}, {"Delay", 1}};
        for (int c = 0; c < clipsPerTrack; ++c)
        {
            sarnik::test::MixcraftClipPlan clip;
            clip.start = c * 16;
            clip.length = 16;
            for (int n = 0; n < notesPerClip; ++n)
                clip.notes.push_back ({n * 16.0 / notesPerClip, 0.125, (std::uint8_t) (36 + random.below (48)),
                                       (std::uint8_t) (40 + random.below (88)), 0});
            track.clips.push_back (std::move (clip));
        }
        plan.tracks.push_back (std::move (track));
    }
    return sarnik::test::writeMixcraftProject (plan).bytes;
}

std::uint32_t u32At (const std::uint8_t* bytes, std::uint64_t at)
{
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= (std::uint32_t) bytes[at + i] << (8 * i);
    return value;
}

/** Block headers laid end to end, entering the lists. */
std::size_t walkBlocks (const std::uint8_t* bytes, std::uint64_t start, std::uint64_t end, bool enter)
{
    std::size_t blocks = 0;
    for (auto p = start; p + 8 <= end;)
    {
        const std::uint64_t length = u32At (bytes, p + 4);
        const auto span = 8 + length + (length & 1);
        if (span > end - p)
            break;
        ++blocks;
        if (enter && length >= 4 && std::memcmp (bytes + p, "LIST", 4) == 0)
            blocks += walkBlocks (bytes, p + 12, p + 8 + length, false);
        p += span;
    }
    return blocks;
}

/** The bare work: the file read whole and its blocks walked undecoded. */
std::size_t readAndWalk (const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
        fail ("cannot read the project back");
    return walkBlocks (static_cast<const std::uint8_t*> (bytes.getData()), 12, bytes.getSize(), true);
}

/** The read: the file read whole and parsed into the project record. */
std::size_t readProject (const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
        fail ("cannot read the project back");
    const auto parsed = sarnik::parseMixcraftProject (bytes.getData(), bytes.getSize());
    if (! parsed.ok)
        fail ("the project does not parse: " + parsed.error);
    return parsed.clips.size();
}
} // namespace

int main (int argc, char** argv)
{
    return sarnik::bench::runReaderFamilyBench (
        argc, argv,
        {"mixcraft", "Bench.mx9", generateProject, readAndWalk, readProject, sarnik::importMixcraftProject, "block",
         "parseMixcraftProject", "importMixcraftProject"});
}
