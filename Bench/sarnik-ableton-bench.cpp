// The Ableton Live set path under load: a generated Live 11 set of 200 MIDI
// tracks with 2,000 arrangement clips and 200,000 notes, gzip-compressed as Live
// writes it. Measured: zlib's bare inflate plus pugixml's bare parse of the
// same bytes, against the whole import (read, unpack, load, conversion, check,
// project read and import analysis) in the same run. The set is built once
// and must import without an error and with every clip and note.
//
// The ratio benchmark times both side by side in each iteration, so that a
// busy machine slows them alike; its counters and the summary printed at the
// end are medians.

#include "BenchFigures.h"
#include "BenchRatios.h"
#include "BenchLiveSet.h"

#include "Core/Readers/Ableton/AbletonConversion.h"
#include "Core/Readers/Ableton/AbletonImport.h"
#include "Core/Readers/Ableton/AbletonFile.h"
#include "Core/Platform/WorkerPool.h"
#include "Core/Readers/Common/ScanResult.h"

#include <benchmark/benchmark.h>
#include <juce_core/juce_core.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace
{
using sarnik::bench::median;
using sarnik::bench::millisecondsOf;
using sarnik::bench::fastest;
using sarnik::bench::fail;
using sarnik::bench::gunzip;
using sarnik::bench::gunzipAndBareParse;
using sarnik::bench::gzipBytes;
using sarnik::bench::Lcg;

constexpr int trackCount = 200;
constexpr int clipsPerTrack = 10;
constexpr int notesPerClip = 100;
constexpr int beatsPerClip = 16;

/** The set, written once to a temporary folder and imported once to verify it. */
struct Fixture
{
    Fixture()
    {
        const auto text = sarnik::bench::generateLiveSetXml (trackCount, clipsPerTrack, notesPerClip, beatsPerClip);
        textSize = text.size();
        bytes = gzipBytes (text);

        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("sarnik-ableton-bench-" + juce::String (juce::Time::currentTimeMillis()));
        file = folder.getChildFile ("Bench Project").getChildFile ("Bench.als");
        if (!file.getParentDirectory().createDirectory() || !file.replaceWithData (bytes.data(), bytes.size()))
            fail ("cannot write " + file.getFullPathName().toStdString());

        if (gunzip (bytes, textSize) != text)
            fail ("the bare inflate does not give the text back");

        sarnik::ScanResult result;
        sarnik::importAbletonSet (result, file, nullptr, nullptr, {});
        if (result.error.isNotEmpty())
            fail ("the generated set does not import: " + result.error.toStdString());

        std::size_t notes = 0;
        for (const auto& clip : result.project.clips)
            for (const auto& content : clip.contents)
                notes += content.notes.size();

        if (result.project.tracks.size() < (std::size_t)trackCount ||
            result.project.clips.size() != (std::size_t) (trackCount * clipsPerTrack) ||
            notes != (std::size_t) (trackCount * clipsPerTrack * notesPerClip))
            fail ("the imported project does not hold what was generated: " +
                  std::to_string (result.project.tracks.size()) + " tracks, " +
                  std::to_string (result.project.clips.size()) + " clips, " + std::to_string (notes) + " notes");

        std::printf ("set: %.1f MiB of XML, %.1f MiB gzip, %zu tracks, %zu clips, %zu notes\n",
                     (double)textSize / (1 << 20), (double)bytes.size() / (1 << 20), result.project.tracks.size(),
                     result.project.clips.size(), notes);
    }

    ~Fixture() { folder.deleteRecursively(); }

    std::size_t textSize = 0;
    std::string bytes;
    juce::File folder;
    juce::File file;
};

const Fixture& fixture()
{
    static const Fixture instance;
    return instance;
}

/** One import; the project goes to the worker pool to be freed, as the library update
    hands it over once it is stored. */
std::size_t importOnce (const juce::File& file)
{
    sarnik::ScanResult result;
    sarnik::importAbletonSet (result, file, nullptr, nullptr, {});
    const auto clips = result.project.clips.size();
    sarnik::WorkerPool::discard (std::move (result.project));
    return clips;
}

void bareBench (benchmark::State& state)
{
    const auto& f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize (gunzipAndBareParse (f.bytes, f.textSize));
    state.SetBytesProcessed ((std::int64_t)state.iterations() * (std::int64_t)f.textSize);
}

void importBench (benchmark::State& state)
{
    const auto& f = fixture();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize (importOnce (f.file));
        state.PauseTiming();
        sarnik::WorkerPool::waitForDiscarded();
        state.ResumeTiming();
    }
    state.SetBytesProcessed ((std::int64_t)state.iterations() * (std::int64_t)f.textSize);
}

sarnik::bench::RatioFigures ratioFigures;
/** The processor time of every thread over each import: the import spreads its work over
    the worker pool, the floor runs on one thread. */
std::vector<double> importCpuMs;

/** The bare inflate and parse, then the import, once per iteration, each timed on its own. */
void ratioBench (benchmark::State& state)
{
    const auto& f = fixture();
    ratioFigures = sarnik::bench::measureSideBySide (
        state, "bare", "import", [&] { benchmark::DoNotOptimize (gunzipAndBareParse (f.bytes, f.textSize)); },
        [&]
        {
            const auto cpuBefore = sarnik::bench::processCpuMilliseconds();
            benchmark::DoNotOptimize (importOnce (f.file));
            importCpuMs.push_back (sarnik::bench::processCpuMilliseconds() - cpuBefore);
        });
}

struct StageFigures
{
    double load = 0.0;
    double convert = 0.0;
    double import = 0.0;
    bool measured = false;
};

StageFigures stageFigures;

/** The Live-specific stages on their own (unpack and load, conversion), next to
    the whole import, so that the share of the shared stages shows as the rest. */
void stageBench (benchmark::State& state)
{
    const auto& f = fixture();
    std::vector<double> load, convert, import;

    for (auto _ : state)
    {
        juce::MemoryBlock block;
        if (!f.file.loadFileAsData (block))
            fail ("cannot read the set back");
        juce::String error;
        std::vector<sarnik::ImportFinding> findings;
        bool oldFormat = false;
        std::optional<sarnik::XmlNode> document;
        const double l = millisecondsOf (
            [&] {
                document =
                    sarnik::loadAbletonSetDocument (block.getData(), block.getSize(), error, findings, oldFormat);
            });
        if (!document)
            fail ("the set does not load: " + error.toStdString());
        const auto path = f.file.getFullPathName().toStdString();
        sarnik::AbletonConversion conversion;
        const double c = millisecondsOf ([&] { conversion = sarnik::convertAbletonSet (*document, path); });
        if (!conversion.message.empty())
            fail ("the set does not convert: " + conversion.message);
        const double i = millisecondsOf ([&] { benchmark::DoNotOptimize (importOnce (f.file)); });
        state.SetIterationTime ((l + c + i) / 1000.0);
        sarnik::WorkerPool::waitForDiscarded();
        load.push_back (l);
        convert.push_back (c);
        import.push_back (i);
    }

    stageFigures = {median (load), median (convert), median (import), true};
    state.counters["load_ms"] = stageFigures.load;
    state.counters["convert_ms"] = stageFigures.convert;
    state.counters["import_ms"] = stageFigures.import;
}

BENCHMARK (bareBench)
    ->Name ("GunzipAndBarePugixmlParse")
    ->Unit (benchmark::kMillisecond)
    ->MinTime (1.0)
    ->ComputeStatistics ("min", fastest);
BENCHMARK (importBench)
    ->Name ("ImportAbletonSet")
    ->Unit (benchmark::kMillisecond)
    ->MinTime (1.0)
    ->ComputeStatistics ("min", fastest);
BENCHMARK (stageBench)->Name ("LiveStages")->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (5);
BENCHMARK (ratioBench)->Name ("RatiosToBareParse")->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (7);
} // namespace

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    fixture(); // builds and verifies the set before any timing
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    if (ratioFigures.measured)
    {
        // What the floor leaves out, and why a busy machine moves the ratio: with fewer cores
        // free the import's shares wait for each other, the one-thread floor does not.
        char beyond[512];
        std::snprintf (beyond, sizeof beyond,
                       "the floor inflates and parses, the import also builds its own tree, converts the set, "
                       "checks the converted document, reads it into the project and analyses every clip, which the "
                       "floor does not, spread over the worker pool: %.0f ms of processor time in its %.0f ms",
                       median (importCpuMs), ratioFigures.work);
        sarnik::bench::printRatioFigures (ratioFigures, "medians of the side-by-side runs", "gunzip + bare pugixml parse",
                                          "importAbletonSet", "import as a multiple of the bare work", 3, 1, beyond);
    }
    if (stageFigures.measured)
    {
        const auto& s = stageFigures;
        std::printf ("\nmedians of the stage runs, ms:\n");
        std::printf ("  unpack + load (Live set loader)   %8.1f\n", s.load);
        std::printf ("  conversion (convertAbletonSet)    %8.1f\n", s.convert);
        std::printf ("  rest of the import                %8.1f\n", s.import - s.load - s.convert);
    }

    return 0;
}
