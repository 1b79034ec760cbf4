// The ACID reader under load: a generated project of 100 tracks with 10 MIDI
// clips of 100 notes each, every clip naming its own data in the MIDI pool.
// Measured side by side in each iteration against the file read with its
// chunks walked undecoded: the file read and parsed into the chunk tree
// (target: within 3 times), and the whole import (see BenchReaderFamily.h).
//
// The project is built once and must import with every track, clip and note.

#include "BenchReaderFamily.h"

#include "Core/Readers/Acid/AcidFile.h"
#include "Core/Readers/Acid/AcidImport.h"
#include "Support/AcidProjectBytes.h"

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
    sarnik::test::AcidProjectPlan plan;
    constexpr std::uint32_t clipTicks = 16 * 24576;
    for (int t = 0; t < trackCount; ++t)
    {
        sarnik::test::AcidTrackPlan track;
        track.name = "Synth " + std::to_string (t + 1);
        track.volume = 0.8f;
        track.pan = 0.0f;
        for (int c = 0; c < clipsPerTrack; ++c)
        {
            const auto name = "Pattern " + std::to_string (t) + "-" + std::to_string (c);
            track.media.push_back ({ 4, name, {} });
            track.events.push_back ({ (std::uint64_t) c * clipTicks, clipTicks, 0, 0, false, (std::uint32_t) c, {} });
            sarnik::test::AcidMidiPlan midi;
            midi.name = name;
            for (int n = 0; n < notesPerClip; ++n)
                midi.notes.push_back ({ (std::uint32_t) (n * (clipTicks / notesPerClip)), (std::uint8_t) (36 + random.below (48)),
                                        (std::uint8_t) (40 + random.below (88)), 3072, 0x90 });
            plan.pool.push_back (std::move (midi));
        }
        plan.tracks.push_back (std::move (track));
    }
    return sarnik::test::writeAcidProject (plan).bytes;
}

std::uint64_t u64At (const std::uint8_t* bytes, std::uint64_t at)
{
    std::uint64_t value = 0;
    for (int i = 0; i < 8; ++i)
        value |= (std::uint64_t) bytes[at + i] << (8 * i);
    return value;
}

/** Chunk headers laid end to end, entering every list. */
std::size_t walkChunks (const std::uint8_t* bytes, std::uint64_t start, std::uint64_t end)
{
    std::size_t chunks = 0;
    for (auto p = start; p + 24 <= end;)
    {
        const auto size = u64At (bytes, p + 16);
        if (size < 24 || size > end - p)
            break;
        ++chunks;
        if (size >= 40 && std::memcmp (bytes + p, "list", 4) == 0)
            chunks += walkChunks (bytes, p + 40, p + size);
        p += (size + 7) / 8 * 8;
    }
    return chunks;
}

/** The bare work: the file read whole and its chunks walked undecoded. */
std::size_t readAndWalk (const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
        fail ("cannot read the project back");
    return walkChunks (static_cast<const std::uint8_t*> (bytes.getData()), 40, bytes.getSize());
}

/** The read: the file read whole and parsed into the chunk tree. */
std::size_t readProject (const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
        fail ("cannot read the project back");
    const auto parsed = sarnik::parseAcidProject (bytes.getData(), bytes.getSize());
    if (! parsed.ok)
        fail ("the project does not parse: " + parsed.error);
    return parsed.chunks.size();
}
} // namespace

int main (int argc, char** argv)
{
    return sarnik::bench::runReaderFamilyBench (
        argc, argv,
        {"acid", "Bench.acd", generateProject, readAndWalk, readProject, sarnik::importAcidProject, "chunk",
         "parseAcidProject", "importAcidProject"});
}
