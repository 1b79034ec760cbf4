// The ACID reader under load: a generated project of 100 tracks with 10 MIDI
// clips of 100 notes each, every clip naming its own data in the MIDI pool.
// Measured side by side in each iteration: the file read with its chunks
// walked undecoded against the file read and parsed into the chunk tree
// (target: within 3 times), and the whole import against the Ableton import
// of a Live set of the same shape (target: within 1.5 times). Hashing and
// note analysis, the pipeline's, lie on both sides of the second pair.
//
// The project is built once and must import with every track, clip and note.

#include "BenchFigures.h"
#include "BenchLiveSet.h"
#include "BenchRatios.h"

#include "Core/Readers/Ableton/AbletonImport.h"
#include "Core/Readers/Acid/AcidFile.h"
#include "Core/Readers/Acid/AcidImport.h"
#include "Core/Readers/Common/ScanResult.h"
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

constexpr int trackCount = 100;
constexpr int clipsPerTrack = 10;
constexpr int notesPerClip = 100;

std::vector<std::uint8_t> generateProject()
{
    sarnik::bench::Lcg random;
    sarnik::test::AcidProjectSpec spec;
    constexpr std::uint32_t clipTicks = 16 * 24576;
    for (int t = 0; t < trackCount; ++t)
    {
        sarnik::test::AcidTrackSpec track;
        track.name = "Synth " + std::to_string (t + 1);
        track.volume = 0.8f;
        track.pan = 0.0f;
        for (int c = 0; c < clipsPerTrack; ++c)
        {
            const auto name = "Pattern " + std::to_string (t) + "-" + std::to_string (c);
            track.media.push_back ({ 4, name, {} });
            track.events.push_back ({ (std::uint64_t) c * clipTicks, clipTicks, 0, 0, false, (std::uint32_t) c, {} });
            sarnik::test::AcidMidiSpec midi;
            midi.name = name;
            for (int n = 0; n < notesPerClip; ++n)
                midi.notes.push_back ({ (std::uint32_t) (n * (clipTicks / notesPerClip)), (std::uint8_t) (36 + random.below (48)),
                                        (std::uint8_t) (40 + random.below (88)), 3072, 0x90 });
            spec.pool.push_back (std::move (midi));
        }
        spec.tracks.push_back (std::move (track));
    }
    return sarnik::test::writeAcidProject (spec).bytes;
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

std::size_t importAcid (const juce::File& file)
{
    sarnik::ScanResult result;
    sarnik::importAcidProject (result, file, nullptr, nullptr, {});
    return result.project.clips.size();
}

std::size_t importLive (const juce::File& file)
{
    sarnik::ScanResult result;
    sarnik::importAbletonSet (result, file, nullptr, nullptr, {});
    return result.project.clips.size();
}

void checkImport (sarnik::ScanResult& result, const char* what)
{
    if (result.error.isNotEmpty())
        fail (std::string (what) + " does not import: " + result.error.toStdString());
    std::size_t notes = 0;
    for (const auto& clip : result.project.clips)
        for (const auto& content : clip.contents)
            notes += content.notes.size();
    if (result.project.tracks.size() < (std::size_t) trackCount
        || result.project.clips.size() != (std::size_t) (trackCount * clipsPerTrack)
        || notes != (std::size_t) (trackCount * clipsPerTrack * notesPerClip))
        fail (std::string (what) + " does not hold what was generated: " + std::to_string (result.project.tracks.size())
              + " tracks, " + std::to_string (result.project.clips.size()) + " clips, " + std::to_string (notes) + " notes");
}

struct Fixture
{
    Fixture()
    {
        const auto bytes = generateProject();
        size = bytes.size();
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("sarnik-acid-bench-" + juce::String (juce::Time::currentTimeMillis()));
        file = folder.getChildFile ("Acid").getChildFile ("Bench.acd");
        live = folder.getChildFile ("Live Project").getChildFile ("Bench.als");
        const auto set = sarnik::bench::generateLiveSet (trackCount, clipsPerTrack, notesPerClip);
        if (! file.getParentDirectory().createDirectory() || ! file.replaceWithData (bytes.data(), bytes.size())
            || ! live.getParentDirectory().createDirectory() || ! live.replaceWithData (set.data(), set.size()))
            fail ("cannot write the projects");
        sarnik::ScanResult acid;
        sarnik::importAcidProject (acid, file, nullptr, nullptr, {});
        checkImport (acid, "the generated project");
        sarnik::ScanResult ableton;
        sarnik::importAbletonSet (ableton, live, nullptr, nullptr, {});
        checkImport (ableton, "the generated Live set");
        std::printf ("project: %.1f MiB, %zu chunks, %zu tracks, %zu clips\n", (double) size / (1 << 20),
                     readAndWalk (file), acid.project.tracks.size(), acid.project.clips.size());
    }

    ~Fixture() { folder.deleteRecursively(); }

    std::size_t size = 0;
    juce::File folder;
    juce::File file;
    juce::File live;
};

const Fixture& fixture()
{
    static const Fixture instance;
    return instance;
}

sarnik::bench::RatioFigures readFigures;
sarnik::bench::RatioFigures importFigures;

void readRatioBench (benchmark::State& state)
{
    const auto& f = fixture();
    readFigures = sarnik::bench::measureSideBySide (
        state, "walk", "parse", [&] { benchmark::DoNotOptimize (readAndWalk (f.file)); },
        [&] { benchmark::DoNotOptimize (readProject (f.file)); });
}

void importRatioBench (benchmark::State& state)
{
    const auto& f = fixture();
    importFigures = sarnik::bench::measureSideBySide (
        state, "live", "acid", [&] { benchmark::DoNotOptimize (importLive (f.live)); },
        [&] { benchmark::DoNotOptimize (importAcid (f.file)); });
}

BENCHMARK (readRatioBench)->Name ("ParseToBareWalk")->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (15);
BENCHMARK (importRatioBench)
    ->Name ("ImportToLiveImport")
    ->Unit (benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations (5);
} // namespace

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    fixture();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    if (readFigures.measured)
        sarnik::bench::printRatioFigures (readFigures, "medians of the side-by-side runs", "read + chunk walk (bare)",
                                          "read + parseAcidProject", "parse as a multiple of the bare walk", 3);
    if (importFigures.measured)
        sarnik::bench::printRatioFigures (importFigures, "medians of the side-by-side runs",
                                          "importAbletonSet (same shape)", "importAcidProject",
                                          "import as a multiple of the Live import", 1.5);
    return 0;
}
