#pragma once

// The bench a project reader shares with the others: its generated project of
// familyTracks tracks with familyClipsPerTrack MIDI clips of familyNotesPerClip
// notes is written once and must import with every track, clip and note.
// Then, side by side in each iteration, both against the file read with its
// blocks walked undecoded: the file read and parsed (target: within 3 times),
// and the whole import, printed without a target: the import builds, checks
// and reads back the common document and hashes and analyses every note, work
// that grows with the notes, which a walk of the blocks leaves undecoded; no
// multiple of the walk bounds it.

#include "BenchFigures.h"
#include "BenchLiveSet.h"
#include "BenchRatios.h"

#include "Core/Readers/Common/ImportPipeline.h"
#include "Core/Readers/Common/ScanResult.h"

#include <benchmark/benchmark.h>
#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace sarnik
{
class SampleFolderIndex;
}

namespace sarnik::bench
{
constexpr int familyTracks = 100;
constexpr int familyClipsPerTrack = 10;
constexpr int familyNotesPerClip = 100;

/** A reader's own entry point, as the reader table calls it. */
using FamilyImport = void (*) (ScanResult& result, const juce::File& file, SampleFolderIndex* index,
                               const SampleChoiceTable* choices, std::string label, ScanContext* context);

struct ReaderFamilyBench
{
    /** Names the temporary folder and the import's figure ("acid", "sonar"). */
    std::string name;
    /** The project's file name, with its extension. */
    std::string fileName;
    std::vector<std::uint8_t> (*generate)();
    /** The floor: read the file and walk its blocks bare; gives the count of blocks. */
    std::size_t (*readAndWalk) (const juce::File& file);
    /** The reader's parse of the read file; gives a count that depends on the parse. */
    std::size_t (*readAndParse) (const juce::File& file);
    FamilyImport import;
    /** Printed after the figures' names: "chunk", "block". */
    const char* unit;
    const char* parseName;
    const char* importName;
};

inline std::size_t importClips (FamilyImport import, const juce::File& file)
{
    ScanResult result;
    import (result, file, nullptr, nullptr, {}, nullptr);
    return result.project.clips.size();
}

inline void checkFamilyImport (const ScanResult& result, const std::string& what)
{
    if (result.error.isNotEmpty())
        fail (what + " does not import: " + result.error.toStdString());
    std::size_t notes = 0;
    for (const auto& clip : result.project.clips)
        for (const auto& content : clip.contents)
            notes += content.notes.size();
    if (result.project.tracks.size() < (std::size_t) familyTracks
        || result.project.clips.size() != (std::size_t) (familyTracks * familyClipsPerTrack)
        || notes != (std::size_t) (familyTracks * familyClipsPerTrack * familyNotesPerClip))
        fail (what + " does not hold what was generated: " + std::to_string (result.project.tracks.size())
              + " tracks, " + std::to_string (result.project.clips.size()) + " clips, " + std::to_string (notes)
              + " notes");
}

/** The two files, written once and removed at the end. */
struct FamilyFiles
{
    explicit FamilyFiles (const ReaderFamilyBench& bench)
    {
        const auto bytes = bench.generate();
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile (juce::String ("sarnik-") + bench.name + "-bench-" + juce::String (juce::Time::currentTimeMillis()));
        file = folder.getChildFile ("Project").getChildFile (juce::String (bench.fileName));
        if (! file.getParentDirectory().createDirectory() || ! file.replaceWithData (bytes.data(), bytes.size()))
            fail ("cannot write the project");
        ScanResult project;
        bench.import (project, file, nullptr, nullptr, {}, nullptr);
        checkFamilyImport (project, "the generated project");
        std::printf ("project: %.1f MiB, %zu %ss, %zu tracks, %zu clips, %zu devices\n",
                     (double) bytes.size() / (1 << 20), bench.readAndWalk (file), bench.unit,
                     project.project.tracks.size(), project.project.clips.size(), project.project.devices.size());
    }

    ~FamilyFiles() { folder.deleteRecursively(); }

    juce::File folder;
    juce::File file;
};

/** The bench's main: both pairs, then their medians and ratios beside the targets. */
inline int runReaderFamilyBench (int argc, char** argv, const ReaderFamilyBench& bench)
{
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    const FamilyFiles files (bench);
    RatioFigures readFigures;
    RatioFigures importFigures;
    benchmark::RegisterBenchmark ("ParseToBareWalk",
                                  [&] (benchmark::State& state)
                                  {
                                      readFigures = measureSideBySide (
                                          state, "walk", "parse",
                                          [&] { benchmark::DoNotOptimize (bench.readAndWalk (files.file)); },
                                          [&] { benchmark::DoNotOptimize (bench.readAndParse (files.file)); });
                                  })
        ->Unit (benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations (15);
    benchmark::RegisterBenchmark ("ImportToBareWalk",
                                  [&] (benchmark::State& state)
                                  {
                                      importFigures = measureSideBySide (
                                          state, "walk", bench.name,
                                          [&] { benchmark::DoNotOptimize (bench.readAndWalk (files.file)); },
                                          [&] { benchmark::DoNotOptimize (importClips (bench.import, files.file)); });
                                  })
        ->Unit (benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations (5);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const auto walkLabel = std::string ("read + ") + bench.unit + " walk (bare)";
    const auto parseLabel = std::string ("read + ") + bench.parseName;
    if (readFigures.measured)
        printRatioFigures (readFigures, "medians of the side-by-side runs", walkLabel.c_str(), parseLabel.c_str(),
                           "parse as a multiple of the bare walk", 3);
    if (importFigures.measured)
    {
        std::printf ("\nmedians of the side-by-side runs, ms:\n  %-30s%8.1f\n  %-30s%8.1f\n", walkLabel.c_str(),
                     importFigures.floor, bench.importName, importFigures.work);
        std::printf ("import as a multiple of the bare walk (no target, see the bench): %.2f\n", importFigures.ratio);
    }
    return 0;
}
} // namespace sarnik::bench
