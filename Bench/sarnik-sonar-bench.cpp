// The SONAR reader under load: a generated project of 100 tracks with 10 MIDI
// clips of 100 notes each, in the indexed layout. Measured side by side in
// each iteration against the file read with its blocks walked undecoded: the
// file read and parsed into the project record (target: within 3 times), and
// the whole import (see BenchReaderFamily.h).
//
// The project is built once and must import with every track, clip and note.

#include "BenchReaderFamily.h"

#include "Core/Readers/Sonar/SonarFile.h"
#include "Core/Readers/Sonar/SonarImport.h"
#include "Support/SonarProjectBytes.h"

#include <benchmark/benchmark.h>
#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstdio>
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
    sarnik::test::SonarProjectPlan plan;
    for (int t = 0; t < trackCount; ++t)
    {
        sarnik::test::SonarTrackPlan track;
        track.name = "Synth " + std::to_string (t + 1);
        for (int c = 0; c < clipsPerTrack; ++c)
        {
            sarnik::test::SonarClipPlan clip;
            clip.start = c * 16 * 960;
            clip.duration = 16 * 960;
            clip.name = "Pattern " + std::to_string (c);
            for (int n = 0; n < notesPerClip; ++n)
                clip.notes.push_back ({n * (16 * 960 / notesPerClip), (std::uint8_t) (36 + random.below (48)),
                                       (std::uint8_t) (40 + random.below (88)), 120, 0});
            track.clips.push_back (std::move (clip));
        }
        plan.tracks.push_back (std::move (track));
    }
    return sarnik::test::writeSonarProject (plan).bytes;
}

std::uint64_t u64At (const std::uint8_t* bytes, std::uint64_t at)
{
    std::uint64_t value = 0;
    for (int i = 0; i < 8; ++i)
        value |= (std::uint64_t)bytes[at + i] << (8 * i);
    return value;
}

std::uint32_t u32At (const std::uint8_t* bytes, std::uint64_t at)
{
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= (std::uint32_t)bytes[at + i] << (8 * i);
    return value;
}

/** Block headers laid end to end, entering track and event list holder blocks. */
std::size_t walkBlocks (const std::uint8_t* bytes, std::uint64_t start, std::uint64_t end)
{
    std::size_t blocks = 0;
    for (auto p = start; p + 12 <= end;)
    {
        const auto size = u64At (bytes, p);
        if (size < 12 || size > end - p)
            break;
        ++blocks;
        const auto family = u32At (bytes, p + 8) >> 16;
        if (family == 0x1003 || family == 0x1010)
            blocks += walkBlocks (bytes, p + 12, p + size);
        p += size;
    }
    return blocks;
}

/** The frame, the header, the version text, then the body's blocks and the index. */
std::size_t walkFile (const std::uint8_t* bytes, std::uint64_t size)
{
    const auto rootSize = u64At (bytes, 0);
    const auto h = 39 + u64At (bytes, 39);
    const auto body = h + 12 + u32At (bytes, h + 8);
    auto blocks = walkBlocks (bytes, body + 12, rootSize);
    return blocks + walkBlocks (bytes, rootSize, size);
}

/** The bare work: the file read whole and its blocks walked undecoded. */
std::size_t readAndWalk (const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (!file.loadFileAsData (bytes))
        fail ("cannot read the project back");
    return walkFile (static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize());
}

/** The read: the file read whole and parsed into the project record. */
std::size_t readProject (const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (!file.loadFileAsData (bytes))
        fail ("cannot read the project back");
    const auto parsed = sarnik::parseSonarProject (bytes.getData(), bytes.getSize());
    if (!parsed.project)
        fail ("the project does not parse: " + parsed.error);
    return parsed.project->eventLists.size();
}
} // namespace

int main (int argc, char** argv)
{
    return sarnik::bench::runReaderFamilyBench (
        argc, argv,
        {"sonar", "Bench.cwp", generateProject, readAndWalk, readProject, sarnik::importSonarProject, "block",
         "parseSonarProject", "importSonarProject"});
}
