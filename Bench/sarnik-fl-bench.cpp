// The FL Studio path under load: a generated FL Studio 20 project of 100
// channels, 500 patterns with 200,000 notes, every other pattern placed once
// on the playlist (the rest only in scenes), markers and a mixer. Measured:
// the whole import as the library update runs it (scanProjectFile: read,
// checksum, event stream, project reader, conversion, check, project read and
// import analysis) against the bare work in the same run: the file's bytes
// read, its events walked by id and length, and every note record of every
// pattern decoded into a plain struct. The project is built once and must
// import without an error and with every note once, in its scene or placed.
//
// The ratio benchmark times both side by side in each iteration, so that a
// busy machine slows them alike; its counters and the summary printed at the
// end are medians.

#include "BenchFigures.h"
#include "BenchLiveSet.h"
#include "BenchRatios.h"

#include "Core/Document/DawProjectCheck.h"
#include "Core/Platform/WorkerPool.h"
#include "Core/Readers/Common/ImportPipeline.h"
#include "Core/Readers/Common/ReaderDispatch.h"
#include "Core/Readers/Common/ProjectReader.h"
#include "Core/Readers/Common/ScanResult.h"
#include "Core/Readers/FlStudio/FlConversion.h"
#include "Core/Readers/FlStudio/FlpEventStream.h"
#include "Core/Readers/FlStudio/FlpProjectReader.h"

#include <benchmark/benchmark.h>
#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
using sarnik::bench::fail;
using sarnik::bench::fastest;
using sarnik::bench::Lcg;
using sarnik::bench::median;
using sarnik::bench::millisecondsOf;

constexpr int channelCount = 100;
constexpr int patternCount = 500;
constexpr int notesPerPattern = 400;
constexpr int channelsPerPattern = 8;
constexpr int insertCount = 20;
constexpr int ppq = 96;

using Bytes = std::vector<std::uint8_t>;

void putLe (Bytes& out, std::uint64_t value, int width)
{
    for (int i = 0; i < width; ++i)
        out.push_back ((std::uint8_t) ((value >> (8 * i)) & 0xFF));
}

void fixed (Bytes& out, std::uint8_t id, std::uint32_t value, int width)
{
    out.push_back (id);
    putLe (out, value, width);
}

void data (Bytes& out, std::uint8_t id, const Bytes& payload)
{
    out.push_back (id);
    auto length = payload.size();
    do
    {
        auto byte = (std::uint8_t) (length & 0x7F);
        length >>= 7;
        out.push_back (length != 0 ? (std::uint8_t) (byte | 0x80) : byte);
    } while (length != 0);
    out.insert (out.end(), payload.begin(), payload.end());
}

void text (Bytes& out, std::uint8_t id, const std::string& value)
{
    Bytes payload;
    for (const char c : value)
        putLe (payload, (std::uint8_t)c, 2);
    putLe (payload, 0, 2);
    data (out, id, payload);
}

struct GeneratedNote
{
    std::uint32_t tick = 0, length = 0;
    int channel = 0, key = 60, velocity = 100;
};

/** Each pattern's notes: eight neighbouring channels from a random first one, a note
    on each every sixteenth. */
std::vector<std::vector<GeneratedNote>> generatePatterns()
{
    Lcg random (0x9a77e2d5);
    std::vector<std::vector<GeneratedNote>> patterns ((std::size_t)patternCount);
    for (auto& notes : patterns)
    {
        const int firstChannel = random.below (channelCount - channelsPerPattern);
        for (int n = 0; n < notesPerPattern; ++n)
        {
            GeneratedNote note;
            note.tick = (std::uint32_t) (n / channelsPerPattern) * 24 + (std::uint32_t)random.below (4);
            note.channel = firstChannel + n % channelsPerPattern;
            note.length = 12 + (std::uint32_t)random.below (84);
            note.key = 36 + random.below (48);
            note.velocity = 40 + random.below (88);
            notes.push_back (note);
        }
    }
    return patterns;
}

/** Where a placed pattern is placed: pattern p at bar 4p, four bars long. */
constexpr std::uint32_t patternItemTicks = 4 * ppq * 4;

/** Every other pattern is placed; the import keeps the others as scenes. */
constexpr bool isPlaced (int pattern)
{
    return pattern % 2 == 0;
}

Bytes generateProject (const std::vector<std::vector<GeneratedNote>>& patterns)
{
    Lcg random (0xf1a5b00c);
    Bytes events;
    const std::string version = "20.8.4.2576";
    data (events, 0xC7, Bytes (version.begin(), version.end()));
    fixed (events, 0x9C, 128000, 4);
    fixed (events, 0x11, 4, 1);
    fixed (events, 0x12, 4, 1);
    for (int c = 0; c < channelCount; ++c)
    {
        fixed (events, 0x40, (std::uint32_t)c, 2);
        fixed (events, 0x15, c % 4 == 0 ? 2 : 0, 1);
        text (events, 0xC9, c % 4 == 0 ? "3x Osc" : "");
        text (events, 0xCB, "Channel " + std::to_string (c + 1));
        if (c % 4 != 0)
            text (events, 0xC4, "C:\\Samples\\Drums\\hit " + std::to_string (c) + ".wav");
        fixed (events, 0x16, (std::uint32_t) (1 + c % (insertCount - 1)), 1);
        Bytes levels;
        putLe (levels, 6400, 4);
        putLe (levels, 10000 + (std::uint32_t)random.below (2800), 4);
        levels.resize (24, 0);
        data (events, 0xDB, levels);
    }
    for (int p = 0; p < patternCount; ++p)
    {
        fixed (events, 0x41, (std::uint32_t) (p + 1), 2);
        text (events, 0xC1, "Pattern " + std::to_string (p + 1));
        Bytes notes;
        for (const auto& note : patterns[(std::size_t)p])
        {
            putLe (notes, note.tick, 4);
            putLe (notes, 0x4000, 2);
            putLe (notes, (std::uint32_t)note.channel, 2);
            putLe (notes, note.length, 4);
            notes.push_back ((std::uint8_t)note.key);
            notes.insert (notes.end(), {0, 0, 0, 0, 0});
            notes.push_back (64);
            notes.insert (notes.end(), {0, 0});
            notes.push_back ((std::uint8_t)note.velocity);
            notes.insert (notes.end(), {0, 0});
        }
        data (events, 0xE0, notes);
    }
    Bytes items;
    for (int p = 0; p < patternCount; ++p)
    {
        if (!isPlaced (p))
            continue;
        putLe (items, (std::uint32_t)p * patternItemTicks, 4);
        putLe (items, 0x5000, 2);
        putLe (items, (std::uint32_t) (0x5000 + p + 1), 2);
        putLe (items, patternItemTicks, 4);
        items.resize (items.size() + 12, 0);
        Bytes offsets (8, 0);
        items.insert (items.end(), offsets.begin(), offsets.end());
    }
    data (events, 0xE9, items);
    for (int m = 0; m < 16; ++m)
    {
        fixed (events, 0x94, (std::uint32_t) (m * 16 * ppq * 4), 4);
        text (events, 0xCD, "Part " + std::to_string (m + 1));
    }
    for (int i = 0; i < insertCount; ++i)
    {
        text (events, 0xCC, i == 0 ? "Master" : "Bus " + std::to_string (i));
        data (events, 0xEC, {});
        Bytes routes ((std::size_t)insertCount, 0);
        if (i != 0)
            routes[0] = 1;
        data (events, 0xEB, routes);
    }

    Bytes file{'F', 'L', 'h', 'd'};
    putLe (file, 6, 4);
    putLe (file, 0, 2);
    putLe (file, channelCount, 2);
    putLe (file, ppq, 2);
    file.insert (file.end(), {'F', 'L', 'd', 't'});
    putLe (file, events.size(), 4);
    file.insert (file.end(), events.begin(), events.end());
    return file;
}

/** A note record as the file holds it, decoded. */
struct BareNote
{
    std::uint32_t tick = 0, length = 0;
    std::uint16_t channel = 0;
    std::uint8_t key = 0, velocity = 0;
};

std::uint32_t readLe (const std::uint8_t* at, int width)
{
    std::uint32_t value = 0;
    for (int i = 0; i < width; ++i)
        value |= (std::uint32_t)at[i] << (8 * i);
    return value;
}

/** The floor: the file's bytes read, its events walked by id and length, and the note
    records of every pattern event decoded; gives the count of events. */
std::size_t readAndWalk (const juce::File& file, std::vector<BareNote>& notes)
{
    notes.clear();
    juce::MemoryBlock block;
    if (!file.loadFileAsData (block))
        fail ("cannot read the project back");
    const auto* bytes = static_cast<const std::uint8_t*> (block.getData());
    const std::size_t end =
        22 + (std::size_t) (bytes[18] | (bytes[19] << 8) | (bytes[20] << 16) | ((std::size_t)bytes[21] << 24));
    std::size_t at = 22;
    std::size_t events = 0;
    while (at < end)
    {
        const auto id = bytes[at++];
        std::size_t size = id < 0x40 ? 1 : id < 0x80 ? 2 : id < 0xC0 ? (id == 0xAC ? 3 : 4) : 0;
        if (id >= 0xC0)
            for (int shift = 0;; shift += 7)
            {
                const auto byte = bytes[at++];
                size |= (std::size_t) (byte & 0x7F) << shift;
                if ((byte & 0x80) == 0)
                    break;
            }
        if (id == 0xE0)
            for (std::size_t record = at; record + 24 <= at + size; record += 24)
                notes.push_back ({readLe (bytes + record, 4), readLe (bytes + record + 8, 4),
                                  (std::uint16_t)readLe (bytes + record + 6, 2), bytes[record + 12],
                                  bytes[record + 20]});
        at += size;
        ++events;
    }
    return events;
}

std::size_t readAndWalk (const juce::File& file)
{
    std::vector<BareNote> notes;
    notes.reserve ((std::size_t)patternCount * notesPerPattern);
    readAndWalk (file, notes);
    return notes.size();
}

/** What an import put into the model: tracks, scenes, clips, notes. */
struct ImportedShape
{
    std::size_t tracks = 0, scenes = 0, clips = 0, notes = 0;
};

ImportedShape importAndCount (const juce::File& file)
{
    sarnik::ScanContext context;
    auto result = sarnik::scanProjectFile (file, nullptr, nullptr, {}, &context);
    if (result.error.isNotEmpty())
        fail ("the generated " + file.getFileName().toStdString() + " does not import: " + result.error.toStdString());
    ImportedShape shape{result.project.tracks.size(), result.project.scenes.size(), result.project.clips.size(), 0};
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

struct Fixture
{
    Fixture()
    {
        const auto patterns = generatePatterns();
        bytes = generateProject (patterns);
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("sarnik-fl-bench-" + juce::String (juce::Time::currentTimeMillis()));
        file = folder.getChildFile ("Bench Project").getChildFile ("Bench.flp");
        if (!file.getParentDirectory().createDirectory() || !file.replaceWithData (bytes.data(), bytes.size()))
            fail ("cannot write " + file.getFullPathName().toStdString());
        const auto shape = importAndCount (file);
        const auto expected = (std::size_t)patternCount * notesPerPattern;
        // A clip per channel of a pattern, whether in its scene or placed.
        if (shape.tracks != (std::size_t)channelCount || shape.scenes != (std::size_t)patternCount / 2 ||
            shape.clips != (std::size_t)patternCount * channelsPerPattern || shape.notes != expected)
            fail ("the imported project does not hold what was generated: " + shapeText (shape));
        std::vector<BareNote> notes;
        const auto events = readAndWalk (file, notes);
        if (notes.size() != expected)
            fail ("the floor decoded " + std::to_string (notes.size()) + " notes");
        std::printf ("project: %.1f MiB, %zu events; %s in the model\n", (double)bytes.size() / (1 << 20), events,
                     shapeText (shape).c_str());
    }

    ~Fixture() { folder.deleteRecursively(); }

    Bytes bytes;
    juce::File folder;
    juce::File file;
};

const Fixture& fixture()
{
    static const Fixture instance;
    return instance;
}

/** One import the way the library update reads a file: through the reader table, with
    the read's shared context; the project goes to the worker pool to be freed, as the
    update hands it over once it is stored. */
std::size_t importOnce (const juce::File& file)
{
    sarnik::ScanContext context;
    auto result = sarnik::scanProjectFile (file, nullptr, nullptr, {}, &context);
    const auto clips = result.project.clips.size();
    sarnik::WorkerPool::discard (std::move (result.project));
    return clips;
}

void walkBench (benchmark::State& state)
{
    const auto& f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize (readAndWalk (f.file));
    state.SetBytesProcessed ((std::int64_t)state.iterations() * (std::int64_t)f.bytes.size());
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
    state.SetBytesProcessed ((std::int64_t)state.iterations() * (std::int64_t)f.bytes.size());
}

sarnik::bench::RatioFigures ratioFigures;

/** The bare read, walk and note decode, then the import, once per iteration, each timed on its own. */
void ratioBench (benchmark::State& state)
{
    const auto& f = fixture();
    ratioFigures = sarnik::bench::measureSideBySide (
        state, "bare", "import", [&] { benchmark::DoNotOptimize (readAndWalk (f.file)); },
        [&] { benchmark::DoNotOptimize (importOnce (f.file)); });
}

struct StageFigures
{
    double bare = 0.0;
    double readerRatio = 0.0;
    double stream = 0.0;
    double reader = 0.0;
    double convert = 0.0;
    double check = 0.0;
    double model = 0.0;
    double import = 0.0;
    bool measured = false;
};

StageFigures stageFigures;

/** The stages on their own (event stream, project reader, conversion, the document check and the
    project read with its analysis), next to the whole import. */
void stageBench (benchmark::State& state)
{
    const auto& f = fixture();
    std::vector<double> bare, readerRatios, stream, reader, convert, check, modelRead, import;
    for (auto _ : state)
    {
        const double b = millisecondsOf ([&] { benchmark::DoNotOptimize (readAndWalk (f.file)); });
        const auto* start = f.bytes.data();
        sarnik::FlpReadResult read;
        const double s = millisecondsOf ([&] { read = sarnik::readFlpEventStream (start, f.bytes.size()); });
        if (!read.events)
            fail ("the project's stream does not read: " + read.error);
        sarnik::FlpProject project;
        std::vector<sarnik::ImportFinding> findings;
        const double r = millisecondsOf (
            [&] {
                benchmark::DoNotOptimize (
                    sarnik::FlpProjectReader (*read.events, start, f.bytes.size(), project, findings));
            });
        sarnik::FlConversionResult conversion;
        const double c = millisecondsOf (
            [&] {
                conversion =
                    sarnik::convertFlStudioProject (*read.events, start, start + f.bytes.size(), "/bench", {}, {});
            });
        if (!conversion.error.empty())
            fail ("the project does not convert: " + conversion.error);
        sarnik::DawDocumentCheck checked;
        const double k =
            millisecondsOf ([&] { checked = sarnik::validateDawProject (std::move (*conversion.document), nullptr); });
        if (!checked.errors.empty())
            fail ("the converted project does not pass the check: " + checked.errors.front());
        sarnik::Project model;
        const double m = millisecondsOf ([&] { model = sarnik::readDawProject (*checked.project, nullptr, {}); });
        const double i = millisecondsOf ([&] { benchmark::DoNotOptimize (importOnce (f.file)); });
        state.SetIterationTime ((s + r + c + k + m + i) / 1000.0);
        sarnik::WorkerPool::waitForDiscarded();
        bare.push_back (b);
        readerRatios.push_back ((s + r) / b);
        stream.push_back (s);
        reader.push_back (r);
        convert.push_back (c);
        check.push_back (k);
        modelRead.push_back (m);
        import.push_back (i);
    }
    stageFigures = {median (bare),  median (readerRatios), median (stream),    median (reader),
                    median (convert), median (check),      median (modelRead), median (import), true};
    state.counters["stream_ms"] = stageFigures.stream;
    state.counters["reader_ms"] = stageFigures.reader;
    state.counters["convert_ms"] = stageFigures.convert;
    state.counters["check_ms"] = stageFigures.check;
    state.counters["model_ms"] = stageFigures.model;
    state.counters["import_ms"] = stageFigures.import;
}

BENCHMARK (walkBench)
    ->Name ("ReadAndWalkEvents")
    ->Unit (benchmark::kMillisecond)
    ->MinTime (1.0)
    ->ComputeStatistics ("min", fastest);
BENCHMARK (importBench)
    ->Name ("ImportFlStudioProject")
    ->Unit (benchmark::kMillisecond)
    ->MinTime (1.0)
    ->ComputeStatistics ("min", fastest);
BENCHMARK (stageBench)->Name ("FlStages")->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (5);
BENCHMARK (ratioBench)->Name ("ImportToBareWork")->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (7);
} // namespace

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    fixture(); // builds and verifies the project before any timing
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // The bytes bound the event stream and the project reader (their target is below). The
    // whole import builds, checks and reads back the common document and hashes and
    // analyses every note, by design; its multiple of the bare work is shown without one.
    if (ratioFigures.measured)
    {
        std::printf ("\nmedians of the side-by-side runs (scanProjectFile), ms:\n  %-32s%8.2f\n  %-32s%8.2f\n",
                     "read, walk, note decode (bare)", ratioFigures.floor, "FL Studio project", ratioFigures.work);
        std::printf ("FL import as a multiple of the bare work (no target): %.2f\n", ratioFigures.ratio);
    }
    if (stageFigures.measured)
    {
        const auto& s = stageFigures;
        std::printf ("\nmedians of the stage runs, ms:\n");
        std::printf ("  event stream (readFlpEventStream)      %8.2f\n", s.stream);
        std::printf ("  project reader (FlpProjectReader)      %8.2f\n", s.reader);
        std::printf ("  conversion (convertFlStudioProject)    %8.2f\n", s.convert);
        std::printf ("  document check (validateDawProject)    %8.2f\n", s.check);
        std::printf ("  project read and analysis              %8.2f\n", s.model);
        std::printf ("  rest of the import                     %8.2f\n",
                     s.import - s.stream - s.convert - s.check - s.model);
        std::printf ("  bare read, walk and note decode        %8.2f\n", s.bare);
        std::printf ("event stream and project reader as a multiple of the bare work (target: at most 3): %.2f\n",
                     s.readerRatio);
    }
    return 0;
}
