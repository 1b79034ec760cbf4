// The Mixcraft reader under load: a generated project of 100 tracks with 10
// MIDI clips of 100 notes each. Measured side by side in each iteration: the
// file read with its blocks walked undecoded against the file read and parsed
// into the project record (target: within 3 times), and the whole import
// against the Ableton import of a Live set of the same shape (target: within
// 1.5 times). Hashing and note analysis, the pipeline's, lie on both sides of
// the second pair.
//
// The project is built once and must import with every track, clip and note.

#include "BenchFigures.h"
#include "BenchLiveSet.h"
#include "BenchRatios.h"

#include "Core/Readers/Ableton/AbletonImport.h"
#include "Core/Readers/Common/ScanResult.h"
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

constexpr int trackCount = 100;
constexpr int clipsPerTrack = 10;
constexpr int notesPerClip = 100;

std::vector<std::uint8_t> generateProject()
{
    sarnik::bench::Lcg random;
    sarnik::test::MixcraftProjectSpec spec;
    for (int t = 0; t < trackCount; ++t)
    {
        sarnik::test::MixcraftTrackSpec track;
        track.name = "Synth " + std::to_string (t + 1);
        track.volume = 0.8;
        track.effects = {{"EQ", 1}, {"Delay", 1}};
        for (int c = 0; c < clipsPerTrack; ++c)
        {
            sarnik::test::MixcraftClipSpec clip;
            clip.start = c * 16;
            clip.length = 16;
            for (int n = 0; n < notesPerClip; ++n)
                clip.notes.push_back ({n * 16.0 / notesPerClip, 0.125, (std::uint8_t) (36 + random.below (48)),
                                       (std::uint8_t) (40 + random.below (88)), 0});
            track.clips.push_back (std::move (clip));
        }
        spec.tracks.push_back (std::move (track));
    }
    return sarnik::test::writeMixcraftProject (spec).bytes;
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

std::size_t importMixcraft (const juce::File& file)
{
    sarnik::ScanResult result;
    sarnik::importMixcraftProject (result, file, nullptr, nullptr, {});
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
        fail (std::string (what) + " does not hold what was generated: "
              + std::to_string (result.project.tracks.size()) + " tracks, "
              + std::to_string (result.project.clips.size()) + " clips, " + std::to_string (notes) + " notes");
}

struct Fixture
{
    Fixture()
    {
        const auto bytes = generateProject();
        size = bytes.size();
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("sarnik-mixcraft-bench-" + juce::String (juce::Time::currentTimeMillis()));
        file = folder.getChildFile ("Mixcraft").getChildFile ("Bench.mx9");
        live = folder.getChildFile ("Live Project").getChildFile ("Bench.als");
        const auto set = sarnik::bench::generateLiveSet (trackCount, clipsPerTrack, notesPerClip);
        if (! file.getParentDirectory().createDirectory() || ! file.replaceWithData (bytes.data(), bytes.size())
            || ! live.getParentDirectory().createDirectory() || ! live.replaceWithData (set.data(), set.size()))
            fail ("cannot write the projects");
        sarnik::ScanResult mixcraft;
        sarnik::importMixcraftProject (mixcraft, file, nullptr, nullptr, {});
        checkImport (mixcraft, "the generated project");
        sarnik::ScanResult ableton;
        sarnik::importAbletonSet (ableton, live, nullptr, nullptr, {});
        checkImport (ableton, "the generated Live set");
        std::printf ("project: %.1f MiB, %zu blocks, %zu tracks, %zu clips, %zu devices\n", (double) size / (1 << 20),
                     readAndWalk (file), mixcraft.project.tracks.size(), mixcraft.project.clips.size(),
                     mixcraft.project.devices.size());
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
        state, "live", "mixcraft", [&] { benchmark::DoNotOptimize (importLive (f.live)); },
        [&] { benchmark::DoNotOptimize (importMixcraft (f.file)); });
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
        sarnik::bench::printRatioFigures (readFigures, "medians of the side-by-side runs", "read + block walk (bare)",
                                          "read + parseMixcraftProject", "parse as a multiple of the bare walk", 3);
    if (importFigures.measured)
        sarnik::bench::printRatioFigures (importFigures, "medians of the side-by-side runs",
                                          "importAbletonSet (same shape)", "importMixcraftProject",
                                          "import as a multiple of the Live import", 1.5);
    return 0;
}
