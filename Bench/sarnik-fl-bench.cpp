// The FL Studio path under load: a generated FL Studio 20 project of 100
// channels, 500 patterns with 200,000 notes, each pattern placed once on the
// playlist, markers and a mixer. Measured: the whole import as the library
// update runs it (scanProjectFile: read, checksum, event stream, project
// reader, conversion, check, project read and import analysis) against the
// same import of a Live set of the same shape in the same run: a MIDI track
// per channel and the notes in an arrangement clip per channel and placement.
// A pattern placed on the playlist is no scene of its own: its notes are in
// the model once, in the placed clips. Both are built once and must import
// without an error and with every note. The bare read and walk of the file's
// events is timed on its own.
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

/** Where each pattern is placed: pattern p at bar 4p, four bars long. */
constexpr std::uint32_t patternItemTicks = 4 * ppq * 4;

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

/** The Live set of the project's shape: a MIDI track per channel and an arrangement clip per
    channel and placement, with the same notes in beats. */
std::string generateLiveSet (const std::vector<std::vector<GeneratedNote>>& patterns)
{
    namespace bench = sarnik::bench;
    const int beatsPerItem = (int) (patternItemTicks / ppq);
    // The notes of every pattern by channel: a channel plays in the patterns where it has notes.
    std::vector<std::vector<std::vector<bench::LiveNote>>> notesOf (
        (std::size_t)channelCount, std::vector<std::vector<bench::LiveNote>> (patterns.size()));
    for (std::size_t p = 0; p < patterns.size(); ++p)
        for (const auto& note : patterns[p])
            notesOf[(std::size_t)note.channel][p].push_back (
                {note.tick / (double)ppq, note.length / (double)ppq, note.key, note.velocity});

    Lcg random;
    std::string xml;
    int nextId = 100;
    bench::beginLiveSet (xml);
    for (int c = 0; c < channelCount; ++c)
    {
        const auto& byPattern = notesOf[(std::size_t)c];
        bench::beginLiveMidiTrack (xml, c + 10, "Channel " + std::to_string (c + 1), random, nextId);
        for (std::size_t p = 0; p < patterns.size(); ++p)
            if (!byPattern[p].empty())
                bench::appendLiveMidiClip (xml, (int)p, (int)p * beatsPerItem, beatsPerItem,
                                           "Pattern " + std::to_string (p + 1), c % 70, byPattern[p]);
        bench::endLiveArrangementClips (xml);
        bench::endLiveMidiTrack (xml);
    }
    bench::endLiveSet (xml);
    return xml;
}

/** The floor: the file's bytes read, and its events walked by id and length, payloads skipped. */
std::size_t readAndWalk (const juce::File& file)
{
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
        at += size;
        ++events;
    }
    return events;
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
        const auto liveText = generateLiveSet (patterns);
        const auto liveBytes = sarnik::bench::gzipBytes (liveText);
        liveFile = folder.getChildFile ("Bench Live Project").getChildFile ("Bench.als");
        if (!liveFile.getParentDirectory().createDirectory() ||
            !liveFile.replaceWithData (liveBytes.data(), liveBytes.size()))
            fail ("cannot write " + liveFile.getFullPathName().toStdString());

        const auto shape = importAndCount (file);
        const auto expected = (std::size_t)patternCount * notesPerPattern;
        if (shape.tracks != (std::size_t)channelCount || shape.scenes != 0 || shape.notes != expected)
            fail ("the imported project does not hold what was generated: " + shapeText (shape));
        const auto liveShape = importAndCount (liveFile);
        // Live's main track is a track of the model as well.
        if (liveShape.tracks != shape.tracks + 1 || liveShape.scenes != shape.scenes || liveShape.clips != shape.clips ||
            liveShape.notes != shape.notes)
            fail ("the Live set is not of the project's shape: " + shapeText (liveShape) + " against " +
                  shapeText (shape));
        std::printf ("project: %.1f MiB, %zu events; Live set: %.1f MiB of XML, %.1f MiB gzip; each %s in the model\n",
                     (double)bytes.size() / (1 << 20), readAndWalk (file), (double)liveText.size() / (1 << 20),
                     (double)liveBytes.size() / (1 << 20), shapeText (shape).c_str());
    }

    ~Fixture() { folder.deleteRecursively(); }

    Bytes bytes;
    juce::File folder;
    juce::File file;
    juce::File liveFile;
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

/** The Live set's import, then the project's, once per iteration, each timed on its own. */
void ratioBench (benchmark::State& state)
{
    const auto& f = fixture();
    ratioFigures = sarnik::bench::measureSideBySide (
        state, "live", "import", [&] { benchmark::DoNotOptimize (importOnce (f.liveFile)); },
        [&] { benchmark::DoNotOptimize (importOnce (f.file)); });
}

struct StageFigures
{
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
    std::vector<double> stream, reader, convert, check, modelRead, import;
    for (auto _ : state)
    {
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
        stream.push_back (s);
        reader.push_back (r);
        convert.push_back (c);
        check.push_back (k);
        modelRead.push_back (m);
        import.push_back (i);
    }
    stageFigures = {median (stream), median (reader),  median (convert),
                    median (check),  median (modelRead),   median (import), true};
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
BENCHMARK (ratioBench)->Name ("RatiosToLiveSetImport")->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (7);
} // namespace

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    fixture(); // builds and verifies the project before any timing
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    if (ratioFigures.measured)
        sarnik::bench::printRatioFigures (ratioFigures, "medians of the side-by-side runs (scanProjectFile)",
                                          "Live set of the same shape", "FL Studio project",
                                          "FL import as a multiple of the Live import", 1.5, 2);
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
    }
    return 0;
}
