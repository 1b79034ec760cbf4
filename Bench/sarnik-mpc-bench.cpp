// The MPC 2 reader under load: a generated project of 10 sequences of 100
// tracks of 100 notes each (100 tracks, 1,000 clip-slot clips, 100,000 notes),
// as a project file beside its data folder. Measured side by side in each
// iteration: the bare work (the files read, the XML parsed bare by pugixml,
// the events of the MTrk chunks stepped over) against the parse (the files read, the project file
// and the list read, every sequence file read strictly and summarised), with
// a target of at most 3 times; and the whole import against the same bare
// work.
//
// The same for an MPC 3 project of the same shape (10 sequences whose clips
// hold the notes of 100 tracks, as gzip JSON): the parse against zlib's
// inflate and the bare JSON parse, at most 3 times; the whole import against
// the same bare work.
//
// Both imports are printed without a target: they build, check and read back
// the common document and hash and analyse every note, work that the bare
// walk of the bytes does not bound.
//
// All projects are built once and must import with every track, clip and note.

#include "BenchFigures.h"
#include "BenchLiveSet.h"
#include "BenchRatios.h"

#include "Core/Formats/JsonReader.h"
#include "Core/Platform/WorkerPool.h"
#include "Core/Readers/Common/ScanResult.h"
#include "Core/Readers/Mpc/Mpc3ProjectData.h"
#include "Core/Readers/Mpc/MpcImport.h"
#include "Core/Readers/Mpc/MpcProjectFile.h"
#include "Core/Readers/Mpc/MpcSequenceFile.h"
#include "Support/MpcFiles.h"

#include <benchmark/benchmark.h>
#include <juce_core/juce_core.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
using sarnik::bench::fail;
using sarnik::bench::Lcg;

constexpr int trackCount = 100;
constexpr int clipsPerTrack = 10;
constexpr int notesPerClip = 100;
constexpr int beatsPerClip = 16;

sarnik::test::MpcTestProject generateMpcProject()
{
    Lcg random;
    sarnik::test::MpcTestProject project;
    for (int s = 0; s < clipsPerTrack; ++s)
    {
        sarnik::test::MpcTestSequence sequence;
        sequence.number = s + 1;
        sequence.name = "Sequence " + std::to_string (s + 1);
        sequence.bars = beatsPerClip / 4;
        for (int t = 0; t < trackCount; ++t)
        {
            sarnik::test::MpcTestTrack track;
            track.midiNumber = t + 1;
            track.name = "Synth " + std::to_string (t + 1);
            for (int n = 0; n < notesPerClip; ++n)
                track.notes.push_back ({(std::uint32_t) (n * (beatsPerClip * 960 / notesPerClip) + random.below (16)),
                                        (std::uint32_t) (120 + random.below (240)), 36 + random.below (48),
                                        40 + random.below (88)});
            sequence.tracks.push_back (std::move (track));
        }
        project.sequences.push_back (std::move (sequence));
    }
    return project;
}

/** The MPC 3 project data of the same shape: one clip list per sequence, one clip per track. */
std::string generateMpc3Json()
{
    Lcg random;
    std::string json = R"({"data":{"version":28,"masterTempoEnabled":true,"masterTempo":120,"sequences":[)";
    for (int s = 0; s < clipsPerTrack; ++s)
    {
        json += (s == 0 ? "" : ",") + std::string (R"({"key":)") + std::to_string (s + 1) + R"(,"value":{"name":"Sequence )" +
                std::to_string (s + 1) + R"(","lengthBars":)" + std::to_string (beatsPerClip / 4) +
                R"(,"timeSignatureTrack":{"timeSignatures":[{"beatsPerBar":4,"beatLength":960,"barStart":0}]},"trackClipMaps":[[)";
        for (int t = 0; t < trackCount; ++t)
        {
            json += (t == 0 ? "" : ",") + std::string (R"({"key":"Synth )") + std::to_string (t + 1) +
                    R"(","value":{"eventList":{"events":[)";
            for (int n = 0; n < notesPerClip; ++n)
                json += (n == 0 ? "" : ",") + std::string (R"({"time":)") +
                        std::to_string (n * (beatsPerClip * 960 / notesPerClip) + random.below (16)) +
                        R"(,"muted":false,"note":{"note":)" + std::to_string (36 + random.below (48)) + R"(,"length":)" +
                        std::to_string (120 + random.below (240)) + R"(,"velocity":)" +
                        std::to_string ((40 + random.below (88)) / 127.0) + "}}";
            json += "]}}}";
        }
        json += "]]}}";
    }
    json += R"(],"tracks":[)";
    for (int t = 0; t < trackCount; ++t)
        json += (t == 0 ? "" : ",") + std::string (R"({"name":"Synth )") + std::to_string (t + 1) + "\"}";
    return json + R"(],"samples":[]}})";
}

std::size_t noteCount (const sarnik::Project& project)
{
    std::size_t notes = 0;
    for (const auto& clip : project.clips)
        for (const auto& content : clip.contents)
            notes += content.notes.size();
    return notes;
}

void verify (const sarnik::ScanResult& result, const char* what)
{
    if (result.error.isNotEmpty())
        fail (std::string (what) + " does not import: " + result.error.toStdString());
    const auto& p = result.project;
    if (p.tracks.size() < (std::size_t) trackCount || p.clips.size() != (std::size_t) (trackCount * clipsPerTrack) ||
        noteCount (p) != (std::size_t) (trackCount * clipsPerTrack * notesPerClip))
        fail (std::string (what) + " does not hold what was generated: " + std::to_string (p.tracks.size()) +
              " tracks, " + std::to_string (p.clips.size()) + " clips, " + std::to_string (noteCount (p)) + " notes");
}

struct Fixture
{
    Fixture()
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("sarnik-mpc-bench-" + juce::String (juce::Time::currentTimeMillis()));
        mpcFile = sarnik::test::writeMpcFolderProject (folder.getChildFile ("Mpc"), "Bench", generateMpcProject());
        dataFolder = folder.getChildFile ("Mpc/Bench_[ProjectData]");

        const auto mpc3Text = sarnik::test::mpc3ProjectText (generateMpc3Json());
        mpc3TextSize = mpc3Text.size();
        const auto mpc3Bytes = sarnik::test::gzipText (mpc3Text);
        mpc3File = folder.getChildFile ("Mpc3/Bench.xpj");
        if (mpc3Bytes.empty() || !mpc3File.getParentDirectory().createDirectory() ||
            !mpc3File.replaceWithData (mpc3Bytes.data(), mpc3Bytes.size()))
            fail ("cannot write the MPC 3 project");

        sarnik::ScanResult mpc;
        sarnik::importMpcProject (mpc, mpcFile, nullptr, nullptr, {});
        verify (mpc, "the MPC project");
        sarnik::ScanResult mpc3;
        sarnik::importMpcProject (mpc3, mpc3File, nullptr, nullptr, {});
        verify (mpc3, "the MPC 3 project");
        std::printf ("MPC 2 project: %d sequence files, %zu tracks, %zu clips, %zu notes\n", clipsPerTrack,
                     mpc.project.tracks.size(), mpc.project.clips.size(), noteCount (mpc.project));
        std::printf ("MPC 3 project: %zu bytes of gzip, %zu unpacked, %zu tracks, %zu clips, %zu notes\n",
                     mpc3Bytes.size(), mpc3TextSize, mpc3.project.tracks.size(), mpc3.project.clips.size(),
                     noteCount (mpc3.project));
    }

    ~Fixture() { folder.deleteRecursively(); }

    juce::File folder, mpcFile, dataFolder, mpc3File;
    std::size_t mpc3TextSize = 0;
};

const Fixture& fixture()
{
    static const Fixture instance;
    return instance;
}

juce::MemoryBlock readFile (const juce::File& file)
{
    juce::MemoryBlock block;
    if (!file.loadFileAsData (block))
        fail ("cannot read " + file.getFullPathName().toStdString());
    return block;
}

juce::File sequenceFile (int number)
{
    return fixture().dataFolder.getChildFile (juce::String (number) + ".sxq");
}

std::uint32_t quantity (const std::uint8_t*& at, const std::uint8_t* end)
{
    std::uint32_t value = 0;
    while (at != end)
    {
        const auto byte = *at++;
        value = (value << 7) | (byte & 0x7F);
        if ((byte & 0x80) == 0)
            break;
    }
    return value;
}

/** Steps over the events of one chunk without keeping any: delta, status, length, data. */
std::size_t walkEvents (const std::uint8_t* at, std::size_t size)
{
    const auto* end = at + size;
    std::size_t events = 0;
    std::uint8_t running = 0;
    while (at < end)
    {
        quantity (at, end);
        if (at == end)
            break;
        const auto status = *at;
        if (status == 0xFF && end - at >= 2)
        {
            at += 2;
            const auto length = quantity (at, end);
            at += std::min<std::size_t> (length, (std::size_t) (end - at));
        }
        else if (status == 0xF0 || status == 0xF7)
        {
            ++at;
            const auto length = quantity (at, end);
            at += std::min<std::size_t> (length, (std::size_t) (end - at));
        }
        else
        {
            if ((status & 0x80) != 0)
                running = *at++;
            at += std::min<std::size_t> ((running & 0xE0) == 0xC0 ? 1 : 2, (std::size_t) (end - at));
        }
        ++events;
    }
    return events;
}

/** The files read, the XML parsed bare, the events of every sequence file's chunks stepped over. */
std::size_t bareWalk()
{
    const auto& f = fixture();
    std::size_t seen = 0;
    for (const auto& file : {f.mpcFile, f.dataFolder.getChildFile ("All Sequences & Songs.xal")})
    {
        const auto block = readFile (file);
        pugi::xml_document document;
        seen += (bool) document.load_buffer (block.getData(), block.getSize(), pugi::parse_full, pugi::encoding_utf8);
    }
    for (int s = 1; s <= clipsPerTrack; ++s)
    {
        const auto block = readFile (sequenceFile (s));
        const auto* bytes = static_cast<const std::uint8_t*> (block.getData());
        for (std::size_t at = 14; at + 8 <= block.getSize();)
        {
            const std::size_t size = ((std::size_t) bytes[at + 4] << 24) | ((std::size_t) bytes[at + 5] << 16) |
                                     ((std::size_t) bytes[at + 6] << 8) | bytes[at + 7];
            seen += walkEvents (bytes + at + 8, std::min (size, block.getSize() - at - 8));
            at += 8 + size;
        }
    }
    return seen;
}

/** The files read, the project file and list read, every sequence read and summarised. */
std::size_t parse()
{
    const auto& f = fixture();
    const auto project = readFile (f.mpcFile);
    const auto list = readFile (f.dataFolder.getChildFile ("All Sequences & Songs.xal"));
    std::size_t notes = sarnik::readMpcProjectXml (project.getData(), project.getSize()).project.has_value() ? 1 : 0;
    notes += sarnik::readMpcSequenceList (list.getData(), list.getSize()).list->sequences.size();
    for (int s = 1; s <= clipsPerTrack; ++s)
    {
        const auto block = readFile (sequenceFile (s));
        const auto read = sarnik::readStandardMidiFile (block.getData(), block.getSize());
        if (!read.contents)
            fail ("a sequence file does not read: " + read.error);
        for (const auto& track : sarnik::summariseMpcSequence (*read.contents).tracks)
            notes += track.notes.size();
    }
    return notes;
}

/** The file read, zlib's inflate and the bare JSON parse of the text after the header. */
std::size_t bareMpc3Walk()
{
    const auto& f = fixture();
    const auto block = readFile (f.mpc3File);
    const auto text = sarnik::bench::gunzip (std::string (static_cast<const char*> (block.getData()), block.getSize()),
                                             f.mpc3TextSize);
    std::size_t at = 0;
    for (int line = 0; line < 5 && at != std::string::npos; ++line)
        at = text.find ('\n', at) + 1;
    const auto parsed = sarnik::parseJson (text.data() + at, text.size() - at);
    if (!parsed.value)
        fail ("the MPC 3 JSON does not parse: " + parsed.error);
    return parsed.value->members().size();
}

/** The file read and the project data read into its records. */
std::size_t parseMpc3()
{
    const auto block = readFile (fixture().mpc3File);
    const auto read = sarnik::parseMpc3Project (block.getData(), block.getSize());
    if (!read.data)
        fail ("the MPC 3 project does not read: " + read.error);
    std::size_t notes = 0;
    for (const auto& sequence : read.data->sequences)
        for (const auto& list : sequence.trackClipMaps)
            for (const auto& clip : list)
                notes += clip.noteEvents.size();
    return notes;
}

template <typename Import>
std::size_t importOnce (Import import, const juce::File& file)
{
    sarnik::ScanResult result;
    import (result, file, nullptr, nullptr, {}, nullptr);
    const auto clips = result.project.clips.size();
    sarnik::WorkerPool::discard (std::move (result.project));
    return clips;
}

sarnik::bench::RatioFigures parseFigures, importFigures;

void parseRatioBench (benchmark::State& state)
{
    parseFigures = sarnik::bench::measureSideBySide (
        state, "bare", "parse", [] { benchmark::DoNotOptimize (bareWalk()); }, [] { benchmark::DoNotOptimize (parse()); });
}

void importRatioBench (benchmark::State& state)
{
    const auto& f = fixture();
    importFigures = sarnik::bench::measureSideBySide (
        state, "bare", "mpc", [] { benchmark::DoNotOptimize (bareWalk()); },
        [&] { benchmark::DoNotOptimize (importOnce (&sarnik::importMpcProject, f.mpcFile)); });
}

sarnik::bench::RatioFigures mpc3ParseFigures, mpc3ImportFigures;

void mpc3ParseRatioBench (benchmark::State& state)
{
    mpc3ParseFigures = sarnik::bench::measureSideBySide (
        state, "bare", "parse", [] { benchmark::DoNotOptimize (bareMpc3Walk()); },
        [] { benchmark::DoNotOptimize (parseMpc3()); });
}

void mpc3ImportRatioBench (benchmark::State& state)
{
    const auto& f = fixture();
    mpc3ImportFigures = sarnik::bench::measureSideBySide (
        state, "bare", "mpc3", [] { benchmark::DoNotOptimize (bareMpc3Walk()); },
        [&] { benchmark::DoNotOptimize (importOnce (&sarnik::importMpcProject, f.mpc3File)); });
}

/** The import beside the bare work, without a target (see the top of the file). */
void printImportFigures (const sarnik::bench::RatioFigures& figures, const char* project, const char* floorLabel)
{
    std::printf ("\n%s, medians of the side-by-side runs, ms:\n  %-30s%8.1f\n  %-30s%8.1f\n", project, floorLabel,
                 figures.floor, "importMpcProject", figures.work);
    std::printf ("import as a multiple of the bare work (no target): %.2f\n", figures.ratio);
}

BENCHMARK (parseRatioBench)->Name ("Mpc2ParseToBareWalk")->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (7);
BENCHMARK (importRatioBench)->Name ("Mpc2ImportToBareWalk")->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (5);
BENCHMARK (mpc3ParseRatioBench)->Name ("Mpc3ParseToInflateAndJson")->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (7);
BENCHMARK (mpc3ImportRatioBench)->Name ("Mpc3ImportToInflateAndJson")->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (5);
} // namespace

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    fixture(); // builds and verifies both projects before any timing
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    if (parseFigures.measured)
        sarnik::bench::printRatioFigures (parseFigures, "MPC 2, medians of the side-by-side runs",
                                          "bare walk", "parse",
                                          "parse as a multiple of the bare work", 3);
    if (importFigures.measured)
        printImportFigures (importFigures, "MPC 2", "bare walk");
    if (mpc3ParseFigures.measured)
        sarnik::bench::printRatioFigures (mpc3ParseFigures, "MPC 3, medians of the side-by-side runs",
                                          "inflate and JSON parse", "parse",
                                          "parse as a multiple of the bare work", 3);
    if (mpc3ImportFigures.measured)
        printImportFigures (mpc3ImportFigures, "MPC 3", "inflate and JSON parse");
    return 0;
}
