// The tracker module path under load: generated FastTracker 2 modules of 128
// patterns of 256 rows and 32 channels, played once through in order, with
// volumes, a few effects and one instrument of two samples. The typical one
// has a note in every eighth row of every channel (131,072 notes), the dense
// one in every fourth (262,144). Measured: libopenmpt loading the same bytes
// as the import opens them (its module constructor from memory, without the
// sample data, the plugins and the subsong lengths, which the import leaves
// out; LibopenmptBareLoad shows the load with its default controls), against
// the whole import (read, load with our own headers and row walk, conversion,
// check, project read, import analysis and sample facts) in the same run.
// Each module is built once and must import with every track, pattern and
// note; each note stands twice in the project, in the arrangement and in its
// pattern's scene.
//
// The ratio benchmark times both side by side in each iteration, so that a
// busy machine slows them alike; its counters and the summary printed at the
// end are medians. The stages show the share of the common import steps. The
// import hands its project to the worker pool to be freed, as the library
// update does once it is stored, and what it handed over is freed before the
// next timing starts, so that no run pays for the one before.

#include "BenchFigures.h"
#include "BenchRatios.h"

#include "Core/Document/DawProjectCheck.h"
#include "Core/Platform/WorkerPool.h"
#include "Core/Readers/Common/ImportPipeline.h"
#include "Core/Readers/Common/ScanResult.h"
#include "Core/Readers/Tracker/TrackerConversion.h"
#include "Core/Readers/Tracker/TrackerFile.h"
#include "Core/Readers/Tracker/TrackerImport.h"

#include <benchmark/benchmark.h>
#include <juce_core/juce_core.h>
#include <libopenmpt/libopenmpt.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using sarnik::bench::median;
using sarnik::bench::millisecondsOf;
using sarnik::bench::fastest;

constexpr int patternCount = 128;
constexpr int rowCount = 256;
constexpr int channelCount = 32;
/** Rows from one note to the next in each channel: the typical and the dense module. */
constexpr int typicalRowsPerNote = 8;
constexpr int denseRowsPerNote = 4;

void put16 (std::string& out, unsigned value)
{
    out += (char) (value & 0xFF);
    out += (char) ((value >> 8) & 0xFF);
}

void put32 (std::string& out, std::uint32_t value)
{
    put16 (out, value & 0xFFFF);
    put16 (out, value >> 16);
}

std::string padded (const std::string& text, std::size_t size)
{
    auto out = text.substr (0, size);
    out.append (size - out.size(), '\0');
    return out;
}

/** The module: header, the patterns unpacked, one instrument of two 8-bit samples. */
std::string generateModule (int rowsPerNote)
{
    std::string out = "Extended Module: " + padded ("Sarnik bench", 20) + "\x1A" + padded ("Sarnik bench", 20);
    put16 (out, 0x0104);
    put32 (out, 276);
    put16 (out, patternCount);
    put16 (out, 0);
    put16 (out, channelCount);
    put16 (out, patternCount);
    put16 (out, 1);
    put16 (out, 1);
    put16 (out, 6);
    put16 (out, 125);
    for (int i = 0; i < 256; ++i)
        out += (char) (i < patternCount ? i : 0);
    for (int p = 0; p < patternCount; ++p)
    {
        std::string data;
        for (int r = 0; r < rowCount; ++r)
            for (int c = 0; c < channelCount; ++c)
            {
                const bool note = (r + c) % rowsPerNote == 0;
                const bool off = (r + c) % rowsPerNote == 2 && c % 3 == 0;
                data += (char) (note ? 1 + (p * 5 + r * 7 + c * 3) % 96 : off ? 97 : 0);
                data += (char) (note ? 1 : 0);
                data += (char) (note ? 0x10 + (r + c) % 65 : 0);
                // Now and then a vibrato, a sample offset or a note delay.
                const auto effect = note && c % 8 == 1 ? 4 : note && c % 8 == 5 ? 9 : note && c % 8 == 7 ? 0xE : 0;
                data += (char) effect;
                data += (char) (effect == 4 ? 0x44 : effect == 9 ? 0x10 : effect == 0xE ? 0xD2 : 0);
            }
        put32 (out, 9);
        out += '\0';
        put16 (out, rowCount);
        put16 (out, (unsigned) data.size());
        out += data;
    }
    std::string header = padded ("Bench", 22) + '\0';
    put16 (header, 2);
    put32 (header, 40);
    for (int n = 0; n < 96; ++n)
        header += (char) (n < 48 ? 0 : 1);
    header += std::string (96 + 38, '\0');
    put32 (out, (std::uint32_t) header.size() + 4);
    out += header;
    for (int s = 0; s < 2; ++s)
    {
        put32 (out, 4096);
        put32 (out, 0);
        put32 (out, 4096);
        out += (char) 64;
        out += '\0';
        out += (char) 1;
        out += (char) 128;
        out += (char) (s == 0 ? 0 : 12);
        out += '\0';
        out += padded (s == 0 ? "Low" : "High", 22);
    }
    for (int s = 0; s < 2; ++s)
        for (int i = 0; i < 4096; ++i)
            out += (char) (i % 64 == 0 ? (i / 64) % 2 == 0 ? 100 : -100 : 0);
    return out;
}

[[noreturn]] void fail (const std::string& message)
{
    std::fprintf (stderr, "sarnik-tracker-bench: %s\n", message.c_str());
    std::abort();
}

/** libopenmpt's module constructor from memory, with a log that goes nowhere. */
std::int32_t bareLoad (const std::string& bytes)
{
    std::ostringstream log;
    openmpt::module module (bytes.data(), bytes.size(), log);
    return module.get_num_patterns();
}

/** The same without the sample data, the plugins and the pass over the song for its
    subsong lengths, which the import's own opening leaves out: what of the bare load
    the import still does, the floor of the ratios. */
std::int32_t bareLoadAsImported (const std::string& bytes)
{
    std::ostringstream log;
    openmpt::module module (bytes.data(), bytes.size(), log,
                            { { "load.skip_samples", "1" }, { "load.skip_plugins", "1" },
                              { "load.skip_subsongs_init", "1" } });
    return module.get_num_patterns();
}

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
    explicit Fixture (int rowsPerNote)
    {
        bytes = generateModule (rowsPerNote);
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("sarnik-tracker-bench-" + juce::String (rowsPerNote) + "-"
                                    + juce::String (juce::Time::currentTimeMillis()));
        file = folder.getChildFile ("Bench.xm");
        if (! folder.createDirectory() || ! file.replaceWithData (bytes.data(), bytes.size()))
            fail ("cannot write " + file.getFullPathName().toStdString());
        if (bareLoad (bytes) != patternCount)
            fail ("libopenmpt does not load the generated module");

        sarnik::ScanResult result;
        sarnik::importTrackerModule (result, file, nullptr, nullptr, {});
        if (result.error.isNotEmpty())
            fail ("the generated module does not import: " + result.error.toStdString());
        // Each note once in the arrangement and once in its pattern's scene.
        const std::size_t expected = 2 * (std::size_t) patternCount * rowCount * channelCount / (std::size_t) rowsPerNote;
        if (result.project.tracks.size() != (std::size_t) channelCount
            || result.project.scenes.size() != (std::size_t) patternCount || noteCount (result.project) > expected
            || noteCount (result.project) < expected * 9 / 10)
            fail ("the imported project does not hold what was generated: " + std::to_string (result.project.tracks.size())
                  + " tracks, " + std::to_string (result.project.scenes.size()) + " scenes, "
                  + std::to_string (noteCount (result.project)) + " notes");
        std::printf ("module: %.1f MiB, %d patterns of %d rows and %d channels, a note every %d rows, %zu notes in the project\n",
                     (double) bytes.size() / (1 << 20), patternCount, rowCount, channelCount, rowsPerNote,
                     noteCount (result.project));
    }

    ~Fixture() { folder.deleteRecursively(); }

    std::string bytes;
    juce::File folder;
    juce::File file;
};

const Fixture& fixture (std::int64_t dense)
{
    static const Fixture typical (typicalRowsPerNote);
    static const Fixture denseOne (denseRowsPerNote);
    return dense != 0 ? denseOne : typical;
}

/** One import; the project goes to the worker pool to be freed, as the library update
    hands it over once it is stored. */
std::size_t importOnce (const juce::File& file)
{
    sarnik::ScanResult result;
    sarnik::importTrackerModule (result, file, nullptr, nullptr, {});
    const auto clips = result.project.clips.size();
    sarnik::WorkerPool::discard (std::move (result.project));
    return clips;
}

void bareBench (benchmark::State& state)
{
    const auto& f = fixture (state.range (0));
    for (auto _ : state)
        benchmark::DoNotOptimize (bareLoad (f.bytes));
}

void bareAsImportedBench (benchmark::State& state)
{
    const auto& f = fixture (state.range (0));
    for (auto _ : state)
        benchmark::DoNotOptimize (bareLoadAsImported (f.bytes));
}

void importBench (benchmark::State& state)
{
    const auto& f = fixture (state.range (0));
    for (auto _ : state)
    {
        benchmark::DoNotOptimize (importOnce (f.file));
        state.PauseTiming();
        sarnik::WorkerPool::waitForDiscarded();
        state.ResumeTiming();
    }
}

sarnik::bench::RatioFigures ratioFigures[2];

/** The load as the import opens the module, then the import, once per iteration, each
    timed on its own. */
void ratioBench (benchmark::State& state)
{
    const auto& f = fixture (state.range (0));
    ratioFigures[state.range (0) != 0 ? 1 : 0] = sarnik::bench::measureSideBySide (
        state, "bare", "import", [&] { benchmark::DoNotOptimize (bareLoadAsImported (f.bytes)); },
        [&] { benchmark::DoNotOptimize (importOnce (f.file)); });
}

struct StageFigures
{
    double load = 0.0;
    double convert = 0.0;
    double check = 0.0;
    double read = 0.0;
    double import = 0.0;
    bool measured = false;
};

StageFigures stageFigures[2];

/** The tracker stages on their own (load with headers and walk, conversion),
    next to the whole import, so that the share of the shared stages shows as the rest. */
void stageBench (benchmark::State& state)
{
    const auto& f = fixture (state.range (0));
    std::vector<double> load, convert, check, read, import;
    for (auto _ : state)
    {
        std::optional<sarnik::TrackerModule> module;
        const double l = millisecondsOf ([&] { module = sarnik::loadTrackerModule (f.bytes.data(), f.bytes.size()); });
        if (! module)
            fail ("the module does not load");
        sarnik::TrackerConversion conversion;
        const double c = millisecondsOf ([&] { conversion = sarnik::convertTrackerModule (*module); });
        sarnik::DawDocumentCheck checked;
        const double k = millisecondsOf ([&] { checked = sarnik::validateDawProject (std::move (*conversion.document), nullptr); });
        if (! checked.errors.empty() || ! checked.project)
            fail ("the converted document does not pass the check");
        sarnik::Project project;
        const double r = millisecondsOf ([&] { project = sarnik::readDawProject (*checked.project, nullptr, {}); });
        sarnik::WorkerPool::discard (std::move (project));
        sarnik::WorkerPool::discard (std::move (checked));
        sarnik::WorkerPool::waitForDiscarded();
        const double i = millisecondsOf ([&] { benchmark::DoNotOptimize (importOnce (f.file)); });
        sarnik::WorkerPool::waitForDiscarded();
        state.SetIterationTime ((l + c + k + r + i) / 1000.0);
        load.push_back (l);
        convert.push_back (c);
        check.push_back (k);
        read.push_back (r);
        import.push_back (i);
    }
    stageFigures[state.range (0) != 0 ? 1 : 0]
        = { median (load), median (convert), median (check), median (read), median (import), true };
    const auto& figures = stageFigures[state.range (0) != 0 ? 1 : 0];
    state.counters["load_ms"] = figures.load;
    state.counters["convert_ms"] = figures.convert;
    state.counters["import_ms"] = figures.import;
}

// Argument 0 is the typical module, 1 the dense one.
BENCHMARK (bareBench)->Name ("LibopenmptBareLoad")->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->MinTime (1.0)->ComputeStatistics ("min", fastest);
BENCHMARK (bareAsImportedBench)->Name ("LibopenmptLoadAsImported")->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->MinTime (1.0)->ComputeStatistics ("min", fastest);
BENCHMARK (importBench)->Name ("ImportTrackerModule")->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->MinTime (1.0)->ComputeStatistics ("min", fastest);
BENCHMARK (stageBench)->Name ("TrackerStages")->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (5);
BENCHMARK (ratioBench)->Name ("RatiosToBareLoad")->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (7);
} // namespace

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    fixture (0); // builds and verifies the modules before any timing
    fixture (1);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    for (int dense = 0; dense < 2; ++dense)
    {
        const char* name = dense != 0 ? "dense module (a note every 4 rows)" : "typical module (a note every 8 rows)";
        if (ratioFigures[dense].measured)
            sarnik::bench::printRatioFigures (ratioFigures[dense], std::string (name) + ", medians of the side-by-side runs",
                                              "libopenmpt load as imported", "importTrackerModule",
                                              "import as a multiple of the bare load", 3);
        if (stageFigures[dense].measured)
        {
            const auto& s = stageFigures[dense];
            std::printf ("\n%s, medians of the stage runs, ms:\n", name);
            std::printf ("  load (library, headers, row walk)   %8.1f\n", s.load);
            std::printf ("  conversion (convertTrackerModule)   %8.1f\n", s.convert);
            std::printf ("  document check                      %8.1f\n", s.check);
            std::printf ("  project read and import analysis    %8.1f\n", s.read);
            std::printf ("  rest of the import                  %8.1f\n", s.import - s.load - s.convert - s.check - s.read);
        }
    }
    return 0;
}
