// The DAWproject document path under load: a generated project of 200 tracks
// (each with its channel and a device), 5,000 clips in arrangement lanes
// (4,000 note clips with 200,000 notes, 1,000 warped audio clips), volume and
// controller curves, note expressions, markers and a tempo curve. Measured:
// pugixml's bare parse of the bytes, the program's XML load, the document check,
// the project read, and check + read (with and without the load) against the
// bare parse in the same run; the target holds for the whole path, the load
// included, as the import runs it. The document is built once and must pass the
// check without errors.
//
// As in the import, which owns the bytes it unpacked, the load parses them in
// place (parseOwnedXmlBytes), and so does the bare parse: each is given its own
// copy of the bytes, made outside the timing.
//
// The ratio benchmark times every step side by side in each iteration, so that
// a busy machine slows them alike; its counters and the summary printed at the
// end are medians. The check takes the document's attribute storage over, so
// every check gets a fresh document; as in the import and the library update,
// the spent document, the checked trees and the read project are handed to the
// worker pool to be freed. The read includes
// the import analysis that readDawProject calls; the figures without it show
// the document model's own share. The pages each step touches afresh are
// printed beside them: whether the allocator keeps the memory of the steps
// before or gives it back changes their times, run to run. So is each step's
// processor time over all threads: on a busy machine the helpers' share of it
// shows in the wall time as well.

#include "BenchFigures.h"

#include "Core/Readers/Common/ClipReader.h"
#include "Core/Document/DawProjectCheck.h"
#include "Core/Readers/Common/DeviceReader.h"
#include "Core/Readers/Common/ImportPipeline.h"
#include "Core/Readers/Common/TrackReader.h"
#include "Core/Formats/XmlLoader.h"
#include "Core/Platform/MemoryBudget.h"
#include "Core/Platform/WorkerPool.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <algorithm>
#include <chrono>
#include <optional>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace
{
using sarnik::bench::median;
using sarnik::bench::millisecondsOf;
using sarnik::bench::fastest;

constexpr int trackCount = 200;
constexpr int audioTrackCount = 40; // the last 40 tracks hold audio clips
constexpr int clipsPerTrack = 25;
constexpr int notesPerClip = 50;
constexpr int markerCount = 64;
constexpr int expressionEveryNthNote = 97;
constexpr int controllerCurveEveryNthClip = 10;
constexpr int volumeCurveEveryNthTrack = 8;

/** A small deterministic generator, so that every run parses the same bytes. */
struct Lcg
{
    std::uint32_t state = 0x5a17c0de;

    std::uint32_t next()
    {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }

    int below (int limit) { return (int)(next() % (std::uint32_t)limit); }
};

std::string number (double value)
{
    char buffer[32];
    std::snprintf (buffer, sizeof buffer, "%.6g", value);
    return buffer;
}

std::string colour (Lcg& random)
{
    char buffer[16];
    std::snprintf (buffer, sizeof buffer, "#%06x", (unsigned)(random.next() & 0xffffffu));
    return buffer;
}

void appendChannel (std::string& xml, int track, bool audio, Lcg& random)
{
    const auto t = std::to_string (track);
    xml += "      <Channel id=\"ch" + t +
           "\" role=\"regular\" audioChannels=\"2\" solo=\"false\" destination=\"master\""
           " name=\"Track " +
           t + "\">\n";
    xml += "        <Mute id=\"mute" + t + "\" value=\"false\" name=\"Mute\"/>\n";
    xml += "        <Volume id=\"vol" + t + "\" unit=\"linear\" value=\"" + number (0.5 + random.below (100) / 200.0) +
           "\" min=\"0\" max=\"2\" name=\"Volume\"/>\n";
    xml += "        <Pan id=\"pan" + t + "\" unit=\"normalized\" value=\"" + number (random.below (101) / 100.0) +
           "\" min=\"0\" max=\"1\" name=\"Pan\"/>\n";
    xml += "        <Devices>\n";

    if (!audio)
    {
        char classId[40];
        std::snprintf (classId, sizeof classId, "%08X%08X%08X%08X", random.next(), random.next(), random.next(),
                       (unsigned)track);
        xml += "          <Vst3Plugin deviceID=\"" + std::string (classId) + "\" deviceName=\"Synth " + t +
               "\" deviceRole=\"instrument\" deviceVendor=\"Bench Audio\" loaded=\"true\" name=\"Synth\">\n"
               "            <Enabled id=\"on" +
               t +
               "\" value=\"true\" name=\"On/Off\"/>\n"
               "          </Vst3Plugin>\n";
    }

    xml += "          <Equalizer deviceName=\"EQ\" deviceRole=\"audioFX\" deviceID=\"eq\" loaded=\"true\">\n"
           "            <Enabled id=\"eqon" +
           t +
           "\" value=\"true\" name=\"On/Off\"/>\n"
           "          </Equalizer>\n";
    xml += "        </Devices>\n";
    xml += "      </Channel>\n";
}

void appendNoteClip (std::string& xml, int track, int clip, double start, Lcg& random, int& noteNumber)
{
    const auto id = std::to_string (track) + "-" + std::to_string (clip);
    const bool withController = (track * clipsPerTrack + clip) % controllerCurveEveryNthClip == 0;

    xml += "          <Clip time=\"" + number (start) +
           "\" duration=\"16\" playStart=\"0\" loopStart=\"0\""
           " loopEnd=\"16\" enable=\"true\" name=\"Pattern " +
           id + "\" color=\"" + colour (random) + "\" fadeTimeUnit=\"beats\" fadeInTime=\"0\" fadeOutTime=\"0\">\n";

    const char* indent = "            ";

    if (withController)
    {
        xml += "            <Lanes>\n";
        indent = "              ";
    }

    xml += std::string (indent) + "<Notes id=\"notes" + id + "\">\n";

    for (int n = 0; n < notesPerClip; ++n)
    {
        const double time = n * 0.25 + random.below (8) / 64.0;
        const int key = 36 + random.below (60);
        const double velocity = 0.3 + random.below (700) / 1000.0;

        xml += std::string (indent) + "  <Note time=\"" + number (time) + "\" duration=\"" +
               number (0.125 + random.below (8) / 16.0) + "\" channel=\"0\" key=\"" + std::to_string (key) +
               "\" vel=\"" + number (velocity) + "\" rel=\"0.5\"";

        if (++noteNumber % expressionEveryNthNote == 0)
        {
            xml += ">\n";
            xml += std::string (indent) + "    <Points unit=\"normalized\">\n";
            xml += std::string (indent) + "      <Target expression=\"pressure\"/>\n";

            for (int p = 0; p < 3; ++p)
                xml += std::string (indent) + "      <RealPoint time=\"" + number (p * 0.04) + "\" value=\"" +
                       number (random.below (100) / 100.0) + "\" interpolation=\"linear\"/>\n";

            xml += std::string (indent) + "    </Points>\n";
            xml += std::string (indent) + "  </Note>\n";
        }
        else
        {
            xml += "/>\n";
        }
    }

    xml += std::string (indent) + "</Notes>\n";

    if (withController)
    {
        xml += "              <Points unit=\"normalized\">\n";
        xml += "                <Target expression=\"channelController\" channel=\"0\" controller=\"1\"/>\n";

        for (int p = 0; p < 16; ++p)
            xml += "                <RealPoint time=\"" + std::to_string (p) + "\" value=\"" +
                   number (random.below (128) / 127.0) + "\" interpolation=\"linear\"/>\n";

        xml += "              </Points>\n";
        xml += "            </Lanes>\n";
    }

    xml += "          </Clip>\n";
}

void appendAudioClip (std::string& xml, int track, int clip, double start, Lcg& random)
{
    const auto id = std::to_string (track) + "-" + std::to_string (clip);
    const auto seconds = number (4.0 + random.below (8));

    xml += "          <Clip time=\"" + number (start) +
           "\" duration=\"16\" playStart=\"0\" contentTimeUnit=\"beats\""
           " name=\"Take " +
           id + "\" color=\"" + colour (random) + "\">\n";
    xml += "            <Warps contentTimeUnit=\"seconds\" timeUnit=\"beats\">\n";
    xml += "              <Audio id=\"audio" + id + "\" duration=\"" + seconds +
           "\" channels=\"2\" sampleRate=\"44100\" algorithm=\"stretch\">\n";
    xml += "                <File path=\"audio/take-" + id + ".wav\" external=\"false\"/>\n";
    xml += "              </Audio>\n";
    xml += "              <Warp time=\"0\" contentTime=\"0\"/>\n";
    xml += "              <Warp time=\"16\" contentTime=\"" + seconds + "\"/>\n";
    xml += "            </Warps>\n";
    xml += "          </Clip>\n";
}

std::string generateProjectXml()
{
    Lcg random;
    std::string xml;
    xml.reserve (32u << 20);

    xml += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
    xml += "<Project version=\"1.0\">\n";
    xml += "  <Application name=\"Bench Workstation\" version=\"5.2.1\"/>\n";
    xml += "  <Transport>\n";
    xml += "    <Tempo id=\"tempo\" unit=\"bpm\" value=\"124\" min=\"20\" max=\"666\" name=\"Tempo\"/>\n";
    xml += "    <TimeSignature id=\"signature\" numerator=\"4\" denominator=\"4\"/>\n";
    xml += "  </Transport>\n";
    xml += "  <Structure>\n";

    for (int t = 0; t < trackCount; ++t)
    {
        const bool audio = t >= trackCount - audioTrackCount;
        xml += "    <Track id=\"track" + std::to_string (t) + "\" name=\"Track " + std::to_string (t) + "\" color=\"" +
               colour (random) + "\" contentType=\"" + (audio ? "audio" : "notes") + "\" loaded=\"true\">\n";
        appendChannel (xml, t, audio, random);
        xml += "    </Track>\n";
    }

    xml += "    <Channel id=\"master\" role=\"master\" audioChannels=\"2\" name=\"Master\">\n";
    xml += "      <Mute value=\"false\"/>\n      <Volume unit=\"linear\" value=\"1\"/>\n"
           "      <Pan unit=\"normalized\" value=\"0.5\"/>\n";
    xml += "    </Channel>\n";
    xml += "  </Structure>\n";

    xml += "  <Arrangement id=\"arrangement\">\n";
    xml += "    <TempoAutomation unit=\"bpm\" timeUnit=\"beats\">\n";
    xml += "      <Target parameter=\"tempo\"/>\n";

    for (int p = 0; p < 8; ++p)
        xml += "      <RealPoint time=\"" + std::to_string (p * 64) + "\" value=\"" + std::to_string (118 + 2 * p) +
               "\" interpolation=\"" + (p % 2 == 0 ? "hold" : "linear") + "\"/>\n";

    xml += "    </TempoAutomation>\n";
    xml += "    <Markers>\n";

    for (int m = 0; m < markerCount; ++m)
        xml += "      <Marker time=\"" + std::to_string (m * 16) + "\" name=\"Part " + std::to_string (m + 1) +
               "\" color=\"" + colour (random) + "\" comment=\"bar " + std::to_string (m * 4 + 1) + "\"/>\n";

    xml += "    </Markers>\n";
    xml += "    <Lanes timeUnit=\"beats\" id=\"lanes\">\n";

    int noteNumber = 0;

    for (int t = 0; t < trackCount; ++t)
    {
        const bool audio = t >= trackCount - audioTrackCount;
        xml += "      <Lanes track=\"track" + std::to_string (t) + "\" id=\"lanes" + std::to_string (t) + "\">\n";
        xml += "        <Clips id=\"clips" + std::to_string (t) + "\">\n";

        for (int c = 0; c < clipsPerTrack; ++c)
        {
            const double start = c * 16.0;

            if (audio)
                appendAudioClip (xml, t, c, start, random);
            else
                appendNoteClip (xml, t, c, start, random, noteNumber);
        }

        xml += "        </Clips>\n";

        if (t % volumeCurveEveryNthTrack == 0)
        {
            xml += "        <Points unit=\"linear\" id=\"volumeCurve" + std::to_string (t) + "\">\n";
            xml += "          <Target parameter=\"vol" + std::to_string (t) + "\"/>\n";

            for (int p = 0; p < 32; ++p)
                xml += "          <RealPoint time=\"" + std::to_string (p * 8) + "\" value=\"" +
                       number (random.below (100) / 100.0) + "\" interpolation=\"linear\"/>\n";

            xml += "        </Points>\n";
        }

        xml += "      </Lanes>\n";
    }

    xml += "    </Lanes>\n";
    xml += "  </Arrangement>\n";
    xml += "</Project>\n";
    return xml;
}

const std::string metadataXml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<MetaData>\n  <Title>Bench Song</Title>\n"
                                "  <Artist>Sarnik</Artist>\n  <Genre>House</Genre>\n"
                                "  <Comment>generated &amp; checked</Comment>\n</MetaData>\n";

sarnik::SourceFacts benchFacts (std::size_t size)
{
    sarnik::SourceFacts facts;
    facts.path = "/music/bench.dawproject";
    facts.format = "dawproject";
    facts.checksum = "0123456789abcdef";
    facts.modified = 1700000000000;
    facts.size = (std::int64_t)size;
    return facts;
}

using Bytes = std::vector<std::uint8_t>;

Bytes bytesOf (const std::string& text)
{
    return Bytes (text.begin(), text.end());
}

/** What the import does with the bytes it unpacked. */
sarnik::XmlLoadResult loadOwned (const Bytes& bytes)
{
    auto owned = bytes;
    return sarnik::parseOwnedXmlBytes (owned);
}

[[noreturn]] void fail (const std::string& message)
{
    std::fprintf (stderr, "sarnik-dawproject-bench: %s\n", message.c_str());
    std::abort();
}

/** The document, its loaded trees and its check, built once and verified. */
struct Fixture
{
    Fixture()
    {
        text = generateProjectXml();
        bytes = bytesOf (text);
        metadataBytes = bytesOf (metadataXml);

        auto loaded = loadOwned (bytes);
        if (!loaded.root.has_value())
            fail ("the generated document does not load: " + loaded.errors.front());
        root = std::move (*loaded.root);

        auto loadedMetadata = loadOwned (metadataBytes);
        if (!loadedMetadata.root.has_value())
            fail ("the metadata does not load: " + loadedMetadata.errors.front());
        metadata = std::move (*loadedMetadata.root);

        check = sarnik::validateDawProject (sarnik::XmlNode (root), &metadata);
        if (!check.errors.empty())
            fail ("the generated document does not pass the check: " + check.errors.front());
        if (check.partsLeftOut != 0)
            fail ("the check left parts out: " + std::to_string (check.partsLeftOut));

        const auto project = sarnik::readDawProject (*check.project, &*check.metadata, benchFacts (text.size()));
        std::size_t notes = 0;
        for (const auto& clip : project.clips)
            for (const auto& content : clip.contents)
                notes += content.notes.size();

        if (project.tracks.size() != (std::size_t)trackCount ||
            project.clips.size() != (std::size_t) (trackCount * clipsPerTrack) ||
            notes != (std::size_t) ((trackCount - audioTrackCount) * clipsPerTrack * notesPerClip))
            fail ("the read project does not hold what was generated");

        std::printf ("document: %.1f MiB, %d tracks, %zu clips, %zu notes\n", (double)text.size() / (1 << 20),
                     trackCount, project.clips.size(), notes);
    }

    std::string text;
    Bytes bytes;
    Bytes metadataBytes;
    sarnik::XmlNode root;
    sarnik::XmlNode metadata;
    sarnik::DawDocumentCheck check;
};

const Fixture& fixture()
{
    static const Fixture instance;
    return instance;
}

/** The floor: pugixml parses bytes it may overwrite, as the load does. */
bool bareParse (Bytes& bytes)
{
    pugi::xml_document document;
    return (bool)document.load_buffer_inplace (bytes.data(), bytes.size(), pugi::parse_full, pugi::encoding_utf8);
}

/** The copies of the bytes one step of an iteration parses in place. */
struct OwnedBytes
{
    Bytes project;
    Bytes metadata;
};

OwnedBytes freshBytes()
{
    return {fixture().bytes, fixture().metadataBytes};
}

/** The project's bytes, then the metadata's, in the import's order. */
sarnik::XmlLoadResult loadBoth (OwnedBytes& owned, sarnik::XmlLoadResult& metadata)
{
    auto project = sarnik::parseOwnedXmlBytes (owned.project);
    metadata = sarnik::parseOwnedXmlBytes (owned.metadata);
    return project;
}

/** What an import that owns its document does: load, check moving the tree, read. */
std::size_t loadCheckAndRead (OwnedBytes& owned)
{
    sarnik::XmlLoadResult loadedMetadata;
    auto loaded = loadBoth (owned, loadedMetadata);
    auto check = sarnik::validateDawProject (std::move (*loaded.root), &*loadedMetadata.root);
    sarnik::WorkerPool::discard (std::move (*loaded.root));
    auto project = sarnik::readDawProject (*check.project, &*check.metadata, benchFacts (owned.project.size()));
    sarnik::WorkerPool::discard (std::move (check));
    const auto clips = project.clips.size();
    sarnik::WorkerPool::discard (std::move (project));
    return clips;
}

void setBytes (benchmark::State& state)
{
    state.SetBytesProcessed ((std::int64_t)state.iterations() * (std::int64_t)fixture().text.size());
}

void bareParseBench (benchmark::State& state)
{
    const auto& f = fixture();
    for (auto _ : state)
    {
        state.PauseTiming();
        auto owned = f.bytes;
        state.ResumeTiming();
        benchmark::DoNotOptimize (bareParse (owned));
    }
    setBytes (state);
}

void xmlLoadBench (benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        auto owned = freshBytes();
        sarnik::XmlLoadResult metadata;
        state.ResumeTiming();
        auto loaded = loadBoth (owned, metadata);
        benchmark::DoNotOptimize (loaded.root.has_value());
    }
    setBytes (state);
}

/** The check of a fresh copy of the document, which is made and freed outside the timing;
    the checked trees are handed over to be freed, as the import does. */
void checkBench (benchmark::State& state)
{
    const auto& f = fixture();
    for (auto _ : state)
    {
        state.PauseTiming();
        auto document = f.root;
        state.ResumeTiming();
        auto check = sarnik::validateDawProject (std::move (document), &f.metadata);
        benchmark::DoNotOptimize (check.errors.size());
        sarnik::WorkerPool::discard (std::move (check));
        state.PauseTiming();
        document = {};
        sarnik::WorkerPool::waitForDiscarded();
        state.ResumeTiming();
    }
}

void readBench (benchmark::State& state)
{
    const auto& f = fixture();
    for (auto _ : state)
    {
        auto project = sarnik::readDawProject (*f.check.project, &*f.check.metadata, benchFacts (f.text.size()));
        benchmark::DoNotOptimize (project.clips.size());
        sarnik::WorkerPool::discard (std::move (project));
        state.PauseTiming();
        sarnik::WorkerPool::waitForDiscarded();
        state.ResumeTiming();
    }
}

/** readDawProject's own steps in its order, without the import analysis it calls
    between the clips and the devices: the document model's share of the read. */
std::size_t readWithoutAnalysis (const sarnik::DawNode& projectNode, const sarnik::DawNode* metadataNode,
                                 const sarnik::SourceFacts& facts)
{
    sarnik::Project project;
    project.path = facts.path;
    project.sourceFormat = facts.format;

    if (const auto* application = sarnik::findChild (projectNode, "Application"))
        project.applicationName = sarnik::attributeText (*application, "name");

    sarnik::readTempoPoints (projectNode, project, facts.format);

    if (metadataNode != nullptr)
        sarnik::readMetadata (*metadataNode, project);

    sarnik::ReaderFindings findings;
    sarnik::addLeftOutFindings (projectNode, findings);
    sarnik::readStructure (projectNode, project, findings);
    sarnik::readScenes (projectNode, project, findings);

    sarnik::ClipRegistry registry;
    sarnik::readClips (projectNode, project, findings, registry);
    sarnik::collectNotCaptured (projectNode, project, registry);
    sarnik::readDevices (projectNode, project);

    if (const auto* arrangement = sarnik::findChild (projectNode, "Arrangement"))
        sarnik::readMarkers (*arrangement, "beats", project, findings);

    project.importFindings = findings.close();
    const auto clips = project.clips.size();
    sarnik::WorkerPool::discard (std::move (project));
    return clips;
}

void readWithoutAnalysisBench (benchmark::State& state)
{
    const auto& f = fixture();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize (
            readWithoutAnalysis (*f.check.project, &*f.check.metadata, benchFacts (f.text.size())));
        state.PauseTiming();
        sarnik::WorkerPool::waitForDiscarded();
        state.ResumeTiming();
    }
}

void checkAndReadBench (benchmark::State& state)
{
    const auto& f = fixture();
    for (auto _ : state)
    {
        state.PauseTiming();
        auto document = f.root;
        state.ResumeTiming();
        auto check = sarnik::validateDawProject (std::move (document), &f.metadata);
        auto project = sarnik::readDawProject (*check.project, &*check.metadata, benchFacts (f.text.size()));
        benchmark::DoNotOptimize (project.clips.size());
        sarnik::WorkerPool::discard (std::move (check));
        sarnik::WorkerPool::discard (std::move (project));
        state.PauseTiming();
        document = {};
        sarnik::WorkerPool::waitForDiscarded();
        state.ResumeTiming();
    }
}

void loadCheckAndReadBench (benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        auto owned = freshBytes();
        state.ResumeTiming();
        benchmark::DoNotOptimize (loadCheckAndRead (owned));
        state.PauseTiming();
        sarnik::WorkerPool::waitForDiscarded();
        state.ResumeTiming();
    }
    setBytes (state);
}

/** Medians of the side-by-side runs, in milliseconds and as multiples of the bare parse. */
struct RatioFigures
{
    double parse = 0.0;
    double load = 0.0;
    double check = 0.0;
    /** Freeing the checked trees, the spent document and the read project on the calling
        thread, for comparison: the import and the library update hand them to the worker
        pool instead. */
    double freeHere = 0.0;
    double read = 0.0;
    double readWithoutAnalysis = 0.0;
    double checkRead = 0.0;
    double loadCheckRead = 0.0;
    double checkReadWithoutAnalysis = 0.0;
    double loadCheckReadWithoutAnalysis = 0.0;
    /** Pages each step touched afresh: many when the allocator gave the memory of the
        step before back to the system, which slows the step. */
    double parseFaults = 0.0;
    double loadFaults = 0.0;
    double checkFaults = 0.0;
    double readFaults = 0.0;
    /** Processor time of the read with and without the analysis, summed over every thread:
        what the helpers do as well, which the load of a busy machine hides from the wall clock. */
    double readCpu = 0.0;
    double readWithoutAnalysisCpu = 0.0;
    /** The same for the bare parse, the load and the check, each of the last two with half
        the freeing's, as their wall times. */
    double parseCpu = 0.0;
    double loadCpu = 0.0;
    double checkCpu = 0.0;
    /** Load, check and read (with and without the analysis) against the parse, in processor time. */
    double loadCheckReadCpu = 0.0;
    double loadCheckReadWithoutAnalysisCpu = 0.0;
    bool measured = false;
};

/** The minor page faults of the process so far. */
double pageFaults()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return (double) usage.ru_minflt;
}

/** The processor time of the process so far, in milliseconds, over all its threads. */
double processorMilliseconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    const auto ms = [] (const timeval& t) { return (double) t.tv_sec * 1000.0 + (double) t.tv_usec / 1000.0; };
    return ms (usage.ru_utime) + ms (usage.ru_stime);
}

RatioFigures ratioFigures;

/** Every step of an import once per iteration, each timed on its own: the load; the check of
    the tree just loaded, which takes its storage over; the read of that check with and without
    the import analysis; the hand-over of the spent trees and the read project to be freed and
    the end of the read of the budget they ran in, which the load and the check share; the bare
    parse before that end. Every other iteration frees them on the calling thread instead, to
    show what the hand-over saves. */
void ratioBench (benchmark::State& state)
{
    const auto& f = fixture();
    std::vector<double> parse, load, check, freeHere, read, readWithoutAnalysisTimes;
    std::vector<double> parseFaults, loadFaults, checkFaults, readFaults, readCpu, readWithoutAnalysisCpu;
    std::vector<double> parseCpu, loadCpu, checkCpu, loadCheckReadCpu, loadCheckReadWithoutCpu;
    std::vector<double> checkRead, loadCheckRead, checkReadWithout, loadCheckReadWithout;
    bool handOver = true;

    for (auto _ : state)
    {
        auto parseBytes = f.bytes;
        auto owned = freshBytes();

        const double beforeLoad = pageFaults();
        const double beforeLoadCpu = processorMilliseconds();

        // As in the import, the load, the check and the read run within a read of the
        // budget, which ends once what they left is freed.
        std::optional<sarnik::MemoryBudget::Read> budgetRead;
        budgetRead.emplace (sarnik::MemoryBudget::reads());
        sarnik::XmlLoadResult loaded, loadedMetadata;
        const double l = millisecondsOf ([&] { loaded = loadBoth (owned, loadedMetadata); });
        const double afterLoad = pageFaults();
        const double afterLoadCpu = processorMilliseconds();

        sarnik::DawDocumentCheck checked;
        const double c = millisecondsOf (
            [&] { checked = sarnik::validateDawProject (std::move (*loaded.root), &*loadedMetadata.root); });
        const double afterCheck = pageFaults();
        const double afterCheckCpu = processorMilliseconds();
        sarnik::Project project;
        const double beforeReadCpu = processorMilliseconds();
        const double r = millisecondsOf (
            [&]
            {
                project = sarnik::readDawProject (*checked.project, &*checked.metadata, benchFacts (f.text.size()));
                benchmark::DoNotOptimize (project.clips.size());
            });
        const double afterRead = pageFaults();
        const double afterReadCpu = processorMilliseconds();
        const double ra = millisecondsOf (
            [&] {
                benchmark::DoNotOptimize (
                    readWithoutAnalysis (*checked.project, &*checked.metadata, benchFacts (f.text.size())));
            });
        const double afterReadWithoutCpu = processorMilliseconds();

        const double beforeFreeingCpu = processorMilliseconds();
        const double handing = millisecondsOf (
            [&]
            {
                if (handOver)
                {
                    sarnik::WorkerPool::discard (std::move (checked));
                    sarnik::WorkerPool::discard (std::move (loaded));
                    sarnik::WorkerPool::discard (std::move (project));
                }
                else
                {
                    checked = {};
                    loaded = {};
                    project = sarnik::Project();
                }
                loadedMetadata = {};
            });
        sarnik::WorkerPool::waitForDiscarded();
        // The floor is parsed while what the steps freed is still at hand, as within a read;
        // the read's end then hands it back, and the next load finds it so.
        const double beforeParse = pageFaults();
        const double beforeParseCpu = processorMilliseconds();
        const double p = millisecondsOf ([&] { benchmark::DoNotOptimize (bareParse (parseBytes)); });
        const double afterParse = pageFaults();
        const double afterParseCpu = processorMilliseconds();
        // What the read's end hands back to the system is the freeing's too.
        const double freeing = handing + millisecondsOf ([&] { budgetRead.reset(); });
        state.SetIterationTime ((p + l + c + r + ra + freeing) / 1000.0);
        // What the helpers spent freeing them is the load's and the check's, as their wall time.
        const double freeingCpu = beforeParseCpu - beforeFreeingCpu + processorMilliseconds() - afterParseCpu;

        if (! handOver)
        {
            freeHere.push_back (freeing);
            handOver = true;
            continue;
        }
        handOver = false;

        const double loadTotal = l + freeing / 2;
        const double checkTotal = c + freeing / 2;
        parse.push_back (p);
        parseFaults.push_back (afterParse - beforeParse);
        loadFaults.push_back (afterLoad - beforeLoad);
        checkFaults.push_back (afterCheck - afterLoad);
        readFaults.push_back (afterRead - afterCheck);
        readCpu.push_back (afterReadCpu - beforeReadCpu);
        const double parseProcessor = afterParseCpu - beforeParseCpu;
        const double loadProcessor = afterLoadCpu - beforeLoadCpu + freeingCpu / 2;
        const double checkProcessor = afterCheckCpu - afterLoadCpu + freeingCpu / 2;
        parseCpu.push_back (parseProcessor);
        loadCpu.push_back (loadProcessor);
        checkCpu.push_back (checkProcessor);
        readWithoutAnalysisCpu.push_back (afterReadWithoutCpu - afterReadCpu);
        if (parseProcessor > 0.0)
        {
            loadCheckReadCpu.push_back ((loadProcessor + checkProcessor + afterReadCpu - beforeReadCpu) / parseProcessor);
            loadCheckReadWithoutCpu.push_back ((loadProcessor + checkProcessor + afterReadWithoutCpu - afterReadCpu)
                                               / parseProcessor);
        }
        load.push_back (loadTotal);
        check.push_back (checkTotal);
        read.push_back (r);
        readWithoutAnalysisTimes.push_back (ra);
        checkRead.push_back ((checkTotal + r) / p);
        loadCheckRead.push_back ((loadTotal + checkTotal + r) / p);
        checkReadWithout.push_back ((checkTotal + ra) / p);
        loadCheckReadWithout.push_back ((loadTotal + checkTotal + ra) / p);
    }

    auto& r = ratioFigures;
    r = {median (parse),
         median (load),
         median (check),
         median (freeHere),
         median (read),
         median (readWithoutAnalysisTimes),
         median (checkRead),
         median (loadCheckRead),
         median (checkReadWithout),
         median (loadCheckReadWithout),
         median (parseFaults),
         median (loadFaults),
         median (checkFaults),
         median (readFaults),
         median (readCpu),
         median (readWithoutAnalysisCpu),
         median (parseCpu),
         median (loadCpu),
         median (checkCpu),
         median (loadCheckReadCpu),
         median (loadCheckReadWithoutCpu),
         true};

    state.counters["parse_ms"] = r.parse;
    state.counters["check_read_x_parse"] = r.checkRead;
    state.counters["load_check_read_x_parse"] = r.loadCheckRead;
    state.counters["no_analysis_check_read_x_parse"] = r.checkReadWithoutAnalysis;
    state.counters["no_analysis_load_check_read_x_parse"] = r.loadCheckReadWithoutAnalysis;
    state.counters["cpu_load_check_read_x_parse"] = r.loadCheckReadCpu;
}

BENCHMARK (bareParseBench)
    ->Name ("BarePugixmlParse")
    ->Unit (benchmark::kMillisecond)
    ->MinTime (1.0)
    ->ComputeStatistics ("min", fastest);
BENCHMARK (xmlLoadBench)
    ->Name ("XmlLoad")
    ->Unit (benchmark::kMillisecond)
    ->MinTime (1.0)
    ->ComputeStatistics ("min", fastest);
BENCHMARK (checkBench)
    ->Name ("Check")
    ->Unit (benchmark::kMillisecond)
    ->MinTime (1.0)
    ->ComputeStatistics ("min", fastest);
BENCHMARK (readBench)->Name ("Read")->Unit (benchmark::kMillisecond)->MinTime (1.0)->ComputeStatistics ("min", fastest);
BENCHMARK (readWithoutAnalysisBench)
    ->Name ("ReadWithoutAnalysis")
    ->Unit (benchmark::kMillisecond)
    ->MinTime (1.0)
    ->ComputeStatistics ("min", fastest);
BENCHMARK (checkAndReadBench)
    ->Name ("CheckAndRead")
    ->Unit (benchmark::kMillisecond)
    ->MinTime (1.0)
    ->ComputeStatistics ("min", fastest);
BENCHMARK (loadCheckAndReadBench)
    ->Name ("LoadCheckAndRead")
    ->Unit (benchmark::kMillisecond)
    ->MinTime (1.0)
    ->ComputeStatistics ("min", fastest);
BENCHMARK (ratioBench)->Name ("RatiosToBareParse")->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (30);
} // namespace

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    fixture(); // builds and verifies the document before any timing
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    if (ratioFigures.measured)
    {
        const auto& r = ratioFigures;
        const auto times = [] (double value, double parse) { return parse > 0.0 ? value / parse : 0.0; };
        std::printf ("\nmedians of the side-by-side runs: wall-clock time and processor time over all threads,\n"
                     "each beside the bare parse's (the helpers' share shows only in the processor time)\n");
        std::printf ("  %-34s %9s %9s %12s %12s\n", "", "wall ms", "CPU ms", "wall x parse", "CPU x parse");
        const auto row = [&] (const char* name, double wall, double cpu)
        {
            std::printf ("  %-34s %9.1f %9.1f %12.2f %12.2f\n", name, wall, cpu, times (wall, r.parse), times (cpu, r.parseCpu));
        };
        row ("bare pugixml parse (the floor)", r.parse, r.parseCpu);
        row ("XML load", r.load, r.loadCpu);
        row ("check", r.check, r.checkCpu);
        row ("read", r.read, r.readCpu);
        row ("  of it without the import analysis", r.readWithoutAnalysis, r.readWithoutAnalysisCpu);
        std::printf ("  (freeing the spent trees and the read project here instead of handing them over: %.1f)\n",
                     r.freeHere);
        std::printf ("pages touched afresh: bare parse %.0f, XML load %.0f, check %.0f, read %.0f (thousands\n"
                     "when the memory of the steps before went back to the system, which slows the step)\n",
                     r.parseFaults, r.loadFaults, r.checkFaults, r.readFaults);
        std::printf ("multiples of the bare parse (target for load + check + read: at most 4 in processor time):\n");
        std::printf ("                                  with the analysis   without it\n");
        std::printf ("  check + read, wall              %8.2f          %8.2f\n", r.checkRead,
                     r.checkReadWithoutAnalysis);
        std::printf ("  load + check + read, wall       %8.2f          %8.2f\n", r.loadCheckRead,
                     r.loadCheckReadWithoutAnalysis);
        std::printf ("  load + check + read, processor  %8.2f          %8.2f\n", r.loadCheckReadCpu,
                     r.loadCheckReadWithoutAnalysisCpu);
    }

    return 0;
}
