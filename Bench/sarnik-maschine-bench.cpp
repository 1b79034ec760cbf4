// The Maschine reader under load: a generated project of 100 sounds in seven
// groups, ten patterns per group and ten scenes, so that every sound plays
// ten clips of 100 notes (100 tracks, 1,000 clips, 100,000 notes). Measured
// side by side in each iteration: the bare walk (the file read, the
// container's blocks walked and the archive stepped through number by number)
// against the parse (parseMaschineProject), with a target of at most 3 times;
// and the whole import against the same bare walk, printed without a target:
// the import builds, checks and reads back the common document and hashes and
// analyses every note, work that the walk's bytes do not bound.

#include "BenchFigures.h"
#include "BenchLiveSet.h"
#include "BenchRatios.h"

#include "Core/Platform/WorkerPool.h"
#include "Core/Readers/Common/ImportPipeline.h"
#include "Core/Readers/Common/ReaderDispatch.h"
#include "Core/Readers/Common/ScanResult.h"
#include "Core/Readers/Maschine/MaschineProjectReader.h"
#include "Support/MaschineWriter.h"

#include <benchmark/benchmark.h>
#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
namespace writer = sarnik::test::maschine;
using sarnik::bench::fail;
using sarnik::bench::millisecondsOf;

constexpr int soundCount = 100;
constexpr int patternsPerGroup = 10;
constexpr int notesPerClip = 100;
// 15,360 ticks. A clip's last note starts at 99 * 150 = 14,850 and lasts 120 ticks, so it ends at
// 14,970, inside the pattern.
constexpr std::int64_t patternTicks = 16 * 960;

// Builds the project in memory. The constants above also decide what Fixture expects from the
// import, so a change in the shape made here must be matched there.
writer::Project generateProject()
{
    writer::Project project;
    project.version = 20;
    sarnik::bench::Lcg random;
    for (int first = 0; first < soundCount; first += 16)
    {
        writer::Group group;
        group.name = "Group " + std::to_string (first / 16 + 1);
        // Groups start at sounds 0, 16 and so on up to 96. Six of them are full, and the last
        // takes the remaining 100 - 96 = 4.
        const int sounds = std::min (16, soundCount - first);
        for (int s = 0; s < sounds; ++s)
        {
            writer::Sound sound;
            sound.name = "Sound " + std::to_string (first + s + 1);
            group.sounds.push_back (sound);
        }
        for (int p = 0; p < patternsPerGroup; ++p)
        {
            writer::Pattern pattern;
            pattern.name = "Pattern " + std::to_string (p + 1);
            pattern.length = patternTicks;
            for (int s = 0; s < sounds; ++s)
            {
                writer::Slot slot;
                // The index counts within the group, not over the project: sound 17 of the project
                // is slot 1 of the second group.
                slot.sound = s;
                for (int n = 0; n < notesPerClip; ++n)
                    slot.notes.push_back ({ n * 150, 120, 36 + random.below (60), 1 + random.below (126) });
                pattern.slots.push_back (slot);
            }
            group.patterns.push_back (pattern);
        }
        project.groups.push_back (group);
    }
    // Scene p plays pattern p of every group. Each pattern is thus used in exactly one scene, and
    // 100 sounds in 10 scenes come to 1,000 clips.
    for (int p = 0; p < patternsPerGroup; ++p)
    {
        writer::Scene scene;
        scene.name = "Scene " + std::to_string (p + 1);
        for (std::size_t g = 0; g < project.groups.size(); ++g)
            scene.patterns.push_back ({ (int)g, p });
        project.scenes.push_back (scene);
    }
    return project;
}

// Reads an unsigned number stored lowest byte first, so the bytes 34 12 (hex) give 0x1234. The
// caller must have `width` bytes there, and at most eight fit the result.
std::uint64_t little (const std::uint8_t* bytes, int width)
{
    std::uint64_t value = 0;
    for (int i = 0; i < width; ++i)
        value |= (std::uint64_t)bytes[i] << (8 * i);
    return value;
}

/** The floor: the file read, its nested blocks walked by their lengths down to the
    archive, and every number of the archive stepped over by its size byte. */
std::size_t readAndWalk (const juce::File& file)
{
    juce::MemoryBlock block;
    if (!file.loadFileAsData (block))
        fail ("cannot read the project back");
    const auto* bytes = static_cast<const std::uint8_t*> (block.getData());
    const auto size = block.getSize();
    // Past the blocks of types 118 and 101 and the version text, then the item blocks.
    std::size_t at = 258 + 20 + (std::size_t)little (bytes + 270, 8);
    // A four-byte count lies 5 bytes in, and each unit it counts takes two bytes. A count of 5
    // moves on by 9 + 10 + 12 = 31.
    at += 9 + 2 * (std::size_t)little (bytes + at + 5, 4) + 12;
    // The length of these two blocks is counted from its own field, 8 bytes in, and four more
    // bytes follow: a length of 100 moves on by 112. In the steps below the length counts only
    // what comes after its field, hence the 20 there.
    for (int i = 0; i < 2; ++i)
        at += 8 + (std::size_t)little (bytes + at + 8, 8) + 4;
    at += 56;
    at += 20 + (std::size_t)little (bytes + at + 12, 8) + 9;
    at += 56;
    at += 20 + (std::size_t)little (bytes + at + 12, 8);
    // Here the size has four bytes, not eight, so the numbers begin 16 bytes in.
    const auto archiveSize = (std::size_t)little (bytes + at + 12, 4);
    std::size_t position = at + 16;
    // Limited to the file's size, so an archive size larger than the rest of the file cannot take
    // the loop beyond the bytes read.
    const auto end = std::min (size, position + archiveSize);
    std::size_t numbers = 0;
    while (position < end)
    {
        // The size byte is signed, and its magnitude up to 8 says how many bytes follow: both 2
        // and -2 take three bytes in all. With a larger magnitude, such as 64, the byte stands
        // alone and the step is 1. The count is an int, so that -128 can become 128.
        const auto sizeByte = (std::int8_t)bytes[position];
        const int count = sizeByte < 0 ? -sizeByte : sizeByte;
        position += count <= 8 ? 1 + (std::size_t)count : 1;
        ++numbers;
    }
    return numbers;
}

// Reads the file again on every call, as readAndWalk does, so both sides of the ratio carry the
// same reading cost.
std::size_t parseOnce (const juce::File& file)
{
    juce::MemoryBlock block;
    if (!file.loadFileAsData (block))
        fail ("cannot read the project back");
    const auto read = sarnik::maschine::parseMaschineProject (static_cast<const std::uint8_t*> (block.getData()),
                                                              block.getSize());
    if (!read.project)
        fail ("the project does not parse: " + read.error);
    return read.project->noteLists.size();
}

struct ImportedShape
{
    std::size_t tracks = 0, scenes = 0, clips = 0, notes = 0;
};

// Runs the whole import once, untimed, and counts what came out, so that Fixture can compare it
// with what was generated.
ImportedShape importAndCount (const juce::File& file)
{
    sarnik::ScanContext context;
    const auto result = sarnik::scanProjectFile (file, nullptr, nullptr, {}, &context);
    if (result.error.isNotEmpty())
        fail ("the import failed: " + result.error.toStdString());
    ImportedShape shape;
    // Tracks whose content type is "tracks" are left out, so that the sum can be held against the
    // number of sounds. A track without a content type is counted, since an empty optional differs
    // from the text.
    for (const auto& track : result.project.tracks)
        shape.tracks += track.contentType != std::optional<std::string> ("tracks") ? 1 : 0;
    shape.scenes = result.project.scenes.size();
    shape.clips = result.project.clips.size();
    for (const auto& clip : result.project.clips)
        for (const auto& content : clip.contents)
            shape.notes += content.notes.size();
    return shape;
}

std::string shapeText (const ImportedShape& shape)
{
    return std::to_string (shape.tracks) + " tracks, " + std::to_string (shape.scenes) + " scenes, " +
           std::to_string (shape.clips) + " clips, " + std::to_string (shape.notes) + " notes";
}

// Generates the project, writes it to a temporary folder and checks its import, all before
// anything is timed. The benchmarks share this one file, and the folder goes when the object is
// destroyed.
struct Fixture
{
    Fixture()
    {
        const auto project = generateProject();
        const auto bytes = writer::maschineFile (project);
        // The time in milliseconds is part of the name, which keeps the folders of separate runs
        // apart.
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("sarnik-maschine-bench-" + juce::String (juce::Time::currentTimeMillis()));
        file = folder.getChildFile ("Bench Project").getChildFile ("Bench.mxprj");
        if (!file.getParentDirectory().createDirectory() || !file.replaceWithData (bytes.data(), bytes.size()))
            fail ("cannot write " + file.getFullPathName().toStdString());

        // A reader that dropped notes or clips would look fast, so the shape must match exactly:
        // 100 tracks, 10 scenes, 1,000 clips and 100,000 notes. Any difference ends in fail.
        const auto shape = importAndCount (file);
        const auto clips = (std::size_t)soundCount * patternsPerGroup;
        if (shape.tracks != (std::size_t)soundCount || shape.scenes != (std::size_t)patternsPerGroup ||
            shape.clips != clips || shape.notes != clips * notesPerClip)
            fail ("the imported project does not hold what was generated: " + shapeText (shape));
        std::printf ("project: %.1f MiB, %zu archive numbers, %s\n", (double)bytes.size() / (1 << 20),
                     readAndWalk (file), shapeText (shape).c_str());
    }

    ~Fixture() { folder.deleteRecursively(); }

    juce::File folder;
    juce::File file;
};

const Fixture& fixture()
{
    // Built on the first call. main makes that call before the benchmarks run, so generating and
    // checking stay out of the measured time.
    static const Fixture instance;
    return instance;
}

// The timed import. It does not count notes as importAndCount does, because that loop would be
// added to the import's time.
std::size_t importOnce (const juce::File& file)
{
    sarnik::ScanContext context;
    auto result = sarnik::scanProjectFile (file, nullptr, nullptr, {}, &context);
    // Taken before the project is moved away in the next line, after which its clips can no longer
    // be relied on.
    const auto clips = result.project.clips.size();
    sarnik::WorkerPool::discard (std::move (result.project));
    return clips;
}

// Filled by the two benchmarks and read by main once they have run, as a benchmark function has no
// return value to carry them.
sarnik::bench::RatioFigures parseFigures;
sarnik::bench::RatioFigures importFigures;

void parseBench (benchmark::State& state)
{
    const auto& f = fixture();
    parseFigures = sarnik::bench::measureSideBySide (
        state, "walk", "parse", [&] { benchmark::DoNotOptimize (readAndWalk (f.file)); },
        [&] { benchmark::DoNotOptimize (parseOnce (f.file)); });
}

// Times the walk again and does not reuse the figure from parseBench, so that the import is
// compared with a floor taken under the same conditions.
void importBench (benchmark::State& state)
{
    const auto& f = fixture();
    importFigures = sarnik::bench::measureSideBySide (
        state, "walk", "import", [&] { benchmark::DoNotOptimize (readAndWalk (f.file)); },
        [&] { benchmark::DoNotOptimize (importOnce (f.file)); });
}

// With manual time the library reports the time set for each iteration, not the length of the
// whole loop body, which runs both the walk and the parse.
BENCHMARK (parseBench)->Name ("ParseAgainstWalk")->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (7);
BENCHMARK (importBench)->Name ("ImportAgainstWalk")->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (5);
} // namespace

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    // Initialize removes the flags it knows from argv. Anything left over ends the program here,
    // before the project is generated.
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    fixture();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // A benchmark left out by a filter on the command line has no figures, so each table is
    // printed only if its own benchmark was measured.
    if (parseFigures.measured)
        sarnik::bench::printRatioFigures (parseFigures, "medians of the side-by-side runs (parse)",
                                          "bare walk of the archive", "parseMaschineProject",
                                          "parse as a multiple of the bare walk", 3.0, 2);
    if (importFigures.measured)
    {
        std::printf ("\nmedians of the side-by-side runs (scanProjectFile), ms:\n  %-30s%8.2f\n  %-30s%8.2f\n",
                     "bare walk of the archive", importFigures.floor, "Maschine project", importFigures.work);
        std::printf ("Maschine import as a multiple of the bare walk (no target): %.2f\n", importFigures.ratio);
    }
    return 0;
}
