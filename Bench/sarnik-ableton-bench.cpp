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

#include "Core/Readers/Ableton/AbletonConverter.h"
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

std::string number (double value)
{
    char buffer[32];
    std::snprintf (buffer, sizeof buffer, "%.6g", value);
    return buffer;
}

std::string value (const char* element, const std::string& text)
{
    return std::string ("<") + element + " Value=\"" + text + "\" />";
}

/** One arrangement clip as Live 11 writes it: notes grouped by key, each key a KeyTrack. */
void appendMidiClip (std::string& xml, int track, int clip, Lcg& random)
{
    const int start = clip * beatsPerClip;
    const auto id = std::to_string (track) + "-" + std::to_string (clip);

    xml += "\t\t\t\t\t\t\t\t<MidiClip Id=\"" + std::to_string (clip) + "\" Time=\"" + std::to_string (start) + "\">\n";
    xml += "\t\t\t\t\t\t\t\t\t" + value ("LomId", "0") + value ("LomIdView", "0") +
           value ("CurrentStart", std::to_string (start)) +
           value ("CurrentEnd", std::to_string (start + beatsPerClip)) + "\n";
    xml += "\t\t\t\t\t\t\t\t\t<Loop>" + value ("LoopStart", "0") + value ("LoopEnd", std::to_string (beatsPerClip)) +
           value ("StartRelative", "0") + value ("LoopOn", "false") +
           value ("OutMarker", std::to_string (beatsPerClip)) + value ("HiddenLoopStart", "0") +
           value ("HiddenLoopEnd", std::to_string (beatsPerClip)) + "</Loop>\n";
    xml += "\t\t\t\t\t\t\t\t\t" + value ("Name", "Pattern " + id) + value ("Annotation", "") +
           value ("Color", std::to_string (random.below (70))) + value ("LaunchMode", "0") +
           value ("LaunchQuantisation", "0") + "\n";
    xml += "\t\t\t\t\t\t\t\t\t<TimeSignature><TimeSignatures><RemoteableTimeSignature Id=\"0\">" +
           value ("Numerator", "4") + value ("Denominator", "4") + value ("Time", "0") +
           "</RemoteableTimeSignature></TimeSignatures></TimeSignature>\n";
    xml += "\t\t\t\t\t\t\t\t\t<Envelopes><Envelopes /></Envelopes>\n";
    xml += "\t\t\t\t\t\t\t\t\t" + value ("Disabled", "false") + "\n";

    // The notes of a scale-like line, bucketed by key in the order Live keeps them.
    std::vector<std::vector<std::string>> byKey (128);
    for (int n = 0; n < notesPerClip; ++n)
    {
        const double time = n * (beatsPerClip / (double)notesPerClip) + random.below (4) / 64.0;
        const int key = 36 + random.below (48);
        const auto event = "<MidiNoteEvent Time=\"" + number (time) + "\" Duration=\"" +
                           number (0.125 + random.below (8) / 32.0) + "\" Velocity=\"" +
                           std::to_string (40 + random.below (88)) +
                           "\" VelocityDeviation=\"0\" OffVelocity=\"64\" Probability=\"1\" IsEnabled=\"true\""
                           " NoteId=\"" +
                           std::to_string (n + 1) + "\" />";
        byKey[(std::size_t)key].push_back (event);
    }

    xml += "\t\t\t\t\t\t\t\t\t<Notes>\n\t\t\t\t\t\t\t\t\t\t<KeyTracks>\n";
    int keyTrackId = 0;
    for (int key = 0; key < 128; ++key)
    {
        const auto& events = byKey[(std::size_t)key];
        if (events.empty())
            continue;

        xml += "\t\t\t\t\t\t\t\t\t\t\t<KeyTrack Id=\"" + std::to_string (keyTrackId++) + "\">\n";
        xml += "\t\t\t\t\t\t\t\t\t\t\t\t<Notes>\n";
        for (const auto& event : events)
            xml += "\t\t\t\t\t\t\t\t\t\t\t\t\t" + event + "\n";
        xml += "\t\t\t\t\t\t\t\t\t\t\t\t</Notes>\n";
        xml += "\t\t\t\t\t\t\t\t\t\t\t\t" + value ("MidiKey", std::to_string (key)) + "\n";
        xml += "\t\t\t\t\t\t\t\t\t\t\t</KeyTrack>\n";
    }
    xml += "\t\t\t\t\t\t\t\t\t\t</KeyTracks>\n";
    xml += "\t\t\t\t\t\t\t\t\t\t<PerNoteEventStore><EventLists /></PerNoteEventStore>\n";
    xml += "\t\t\t\t\t\t\t\t\t\t<NoteIdGenerator>" + value ("NextId", std::to_string (notesPerClip + 1)) +
           "</NoteIdGenerator>\n";
    xml += "\t\t\t\t\t\t\t\t\t</Notes>\n";
    xml += "\t\t\t\t\t\t\t\t</MidiClip>\n";
}

std::string automationTarget (int& nextId)
{
    return "<AutomationTarget Id=\"" + std::to_string (nextId++) + "\"><LockEnvelope Value=\"0\" /></AutomationTarget>";
}

std::string generateLiveSetXml()
{
    Lcg random;
    std::string xml;
    xml.reserve (96u << 20);
    int nextId = 100;

    xml += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    xml += "<Ableton MajorVersion=\"5\" MinorVersion=\"11.0_433\" SchemaChangeCount=\"3\" Creator=\"Ableton Live 11.3\""
           " Revision=\"0000000000000000000000000000000000000000\">\n";
    xml += "\t<LiveSet>\n";
    xml += "\t\t" + value ("NextPointeeId", "900000") + "\n";
    xml += "\t\t<Tracks>\n";

    for (int t = 0; t < trackCount; ++t)
    {
        const auto name = "Synth " + std::to_string (t + 1);
        xml += "\t\t\t<MidiTrack Id=\"" + std::to_string (t + 10) + "\">\n";
        xml += "\t\t\t\t" + value ("LomId", "0") + value ("TrackGroupId", "-1") + "\n";
        xml += "\t\t\t\t<Name>" + value ("EffectiveName", name) + value ("UserName", name) + value ("Annotation", "") +
               "</Name>\n";
        xml += "\t\t\t\t" + value ("Color", std::to_string (random.below (70))) + "\n";
        xml += "\t\t\t\t<DeviceChain>\n";
        xml += "\t\t\t\t\t<Mixer>\n";
        xml += "\t\t\t\t\t\t<On>" + value ("Manual", "true") + automationTarget (nextId) + "</On>\n";
        xml += "\t\t\t\t\t\t<Speaker>" + value ("Manual", "true") + automationTarget (nextId) + "</Speaker>\n";
        xml += "\t\t\t\t\t\t<Pan>" + value ("Manual", number ((random.below (201) - 100) / 100.0)) +
               automationTarget (nextId) + "</Pan>\n";
        xml += "\t\t\t\t\t\t<Volume>" + value ("Manual", number (0.3 + random.below (70) / 100.0)) +
               automationTarget (nextId) + "</Volume>\n";
        xml += "\t\t\t\t\t</Mixer>\n";
        xml += "\t\t\t\t\t<MainSequencer>\n";
        xml += "\t\t\t\t\t\t<ClipTimeable>\n\t\t\t\t\t\t\t<ArrangerAutomation>\n\t\t\t\t\t\t\t\t<Events>\n";

        for (int c = 0; c < clipsPerTrack; ++c)
            appendMidiClip (xml, t, c, random);

        xml += "\t\t\t\t\t\t\t\t</Events>\n\t\t\t\t\t\t\t</ArrangerAutomation>\n\t\t\t\t\t\t</ClipTimeable>\n";
        xml += "\t\t\t\t\t\t<MidiControllers />\n";
        xml += "\t\t\t\t\t</MainSequencer>\n";
        xml += "\t\t\t\t</DeviceChain>\n";
        xml += "\t\t\t</MidiTrack>\n";
    }

    xml += "\t\t</Tracks>\n";
    xml += "\t\t<MasterTrack>\n\t\t\t<DeviceChain>\n\t\t\t\t<Mixer>\n";
    xml += "\t\t\t\t\t<Tempo>" + value ("Manual", "124") + "<AutomationTarget Id=\"8\" /></Tempo>\n";
    xml += "\t\t\t\t\t<TimeSignature>" + value ("Manual", "201") + "<AutomationTarget Id=\"10\" /></TimeSignature>\n";
    xml += "\t\t\t\t</Mixer>\n\t\t\t</DeviceChain>\n\t\t</MasterTrack>\n";
    xml += "\t\t<Locators><Locators>\n";
    for (int m = 0; m < 16; ++m)
        xml += "\t\t\t<Locator Id=\"" + std::to_string (m) + "\">" + value ("Time", std::to_string (m * 16)) +
               value ("Name", "Part " + std::to_string (m + 1)) + "</Locator>\n";
    xml += "\t\t</Locators></Locators>\n";
    xml += "\t\t<ScaleInformation>" + value ("RootNote", "0") + value ("Name", "Major") + "</ScaleInformation>\n";
    xml += "\t</LiveSet>\n";
    xml += "</Ableton>\n";
    return xml;
}

/** The set, written once to a temporary folder and imported once to verify it. */
struct Fixture
{
    Fixture()
    {
        const auto text = generateLiveSetXml();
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

/** The bare inflate and parse, then the import, once per iteration, each timed on its own. */
void ratioBench (benchmark::State& state)
{
    const auto& f = fixture();
    ratioFigures = sarnik::bench::measureSideBySide (
        state, "bare", "import", [&] { benchmark::DoNotOptimize (gunzipAndBareParse (f.bytes, f.textSize)); },
        [&] { benchmark::DoNotOptimize (importOnce (f.file)); });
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
        sarnik::bench::printRatioFigures (ratioFigures, "medians of the side-by-side runs", "gunzip + bare pugixml parse",
                                          "importAbletonSet", "import as a multiple of the bare work", 3);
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
