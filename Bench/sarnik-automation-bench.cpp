// A Live set dense in automation, read and stored: a generated Live 11 set
// whose tempo envelope holds 100,000 float events and whose one MIDI track
// holds 100,000 automation events of its volume, beside a few MIDI clips with
// notes and a pitch-bend clip envelope, gzip-compressed as Live writes it.
//
// Measured side by side in each iteration, so that a busy machine slows them
// alike: zlib's bare inflate plus pugixml's bare parse of the same bytes, and
// the whole import of the set followed by its store in a fresh library as one
// writer job. The store of the point rows (tempo changes, clip points and
// curves) is the store of the whole model less the store of the same model
// without those rows, each in a fresh library. Beside it, what SQLite itself
// needs for the tempo rows: the model without point rows stored, then the
// same tempo course stored bare as the writer stores it (a dense course as one
// row of its packet's bytes, made before the timing), in one more fresh library
// and the same kind of writer job.
//
// The floor of the import and store is the bare parse and that bare store
// together. The figures printed at the end are medians, with the best run
// beside the two targets.

#include "BenchFigures.h"
#include "BenchLibrary.h"
#include "BenchLiveSet.h"

#include "Core/Database/RowWriter.h"
#include "Core/Platform/SarnikLog.h"
#include "Core/Readers/Ableton/AbletonImport.h"
#include "Core/Readers/Common/ScanResult.h"
#include "Core/Update/Store/ImportWriter.h"
#include "Core/Update/Store/StoreEncoding.h"

#include <benchmark/benchmark.h>
#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

using sarnik::SarnikDatabase;
using sarnik::RowWriter;
using sarnik::RowGroupWriter;

namespace
{
using namespace sarnik::bench;

constexpr int tempoEvents = 100000;
constexpr int volumeEvents = 100000;
constexpr int clipCount = 16;
constexpr int notesPerClip = 64;
constexpr int pitchBendEvents = 1000;
constexpr int beatsPerClip = 16;
/** Live's time of the event that holds an envelope's value before the song starts. */
constexpr const char* beforeStart = "-63072000";

std::string number (double value)
{
    char buffer[32];
    std::snprintf (buffer, sizeof buffer, "%.10g", value);
    return buffer;
}

std::string value (const char* element, const std::string& text)
{
    return std::string ("<") + element + " Value=\"" + text + "\" />";
}

/** One arrangement envelope of a parameter as Live writes it: its pointee, then its float events. */
void appendEnvelope (std::string& xml, int envelopeId, int pointeeId, int events, int& eventId,
                     const std::function<double (int)>& valueAt)
{
    xml += "\t\t\t\t\t<AutomationEnvelope Id=\"" + std::to_string (envelopeId) + "\">\n";
    xml += "\t\t\t\t\t\t<EnvelopeTarget>\n\t\t\t\t\t\t\t" + value ("PointeeId", std::to_string (pointeeId)) +
           "\n\t\t\t\t\t\t</EnvelopeTarget>\n";
    xml += "\t\t\t\t\t\t<Automation>\n\t\t\t\t\t\t\t<Events>\n";
    for (int i = 0; i < events; ++i)
        xml += "\t\t\t\t\t\t\t\t<FloatEvent Id=\"" + std::to_string (eventId++) + "\" Time=\"" +
               (i == 0 ? std::string (beforeStart) : number (i * 0.25)) + "\" Value=\"" + number (valueAt (i)) +
               "\" />\n";
    xml += "\t\t\t\t\t\t\t</Events>\n";
    xml += "\t\t\t\t\t\t\t<AutomationTransformViewState>\n\t\t\t\t\t\t\t\t" + value ("IsTransformPending", "false") +
           "\n\t\t\t\t\t\t\t\t<TimeAndValueTransforms />\n\t\t\t\t\t\t\t</AutomationTransformViewState>\n";
    xml += "\t\t\t\t\t\t</Automation>\n\t\t\t\t\t</AutomationEnvelope>\n";
}

/** One arrangement MIDI clip; the first also carries a pitch-bend envelope. */
void appendMidiClip (std::string& xml, int clip, int pitchBendTarget, int& eventId, Lcg& random)
{
    const int start = clip * beatsPerClip;
    xml += "\t\t\t\t\t\t\t\t<MidiClip Id=\"" + std::to_string (clip) + "\" Time=\"" + std::to_string (start) + "\">\n";
    xml += "\t\t\t\t\t\t\t\t\t" + value ("LomId", "0") + value ("CurrentStart", std::to_string (start)) +
           value ("CurrentEnd", std::to_string (start + beatsPerClip)) + "\n";
    xml += "\t\t\t\t\t\t\t\t\t<Loop>" + value ("LoopStart", "0") + value ("LoopEnd", std::to_string (beatsPerClip)) +
           value ("StartRelative", "0") + value ("LoopOn", "false") +
           value ("OutMarker", std::to_string (beatsPerClip)) + "</Loop>\n";
    xml += "\t\t\t\t\t\t\t\t\t" + value ("Name", "Riff " + std::to_string (clip + 1)) + value ("Annotation", "") +
           value ("Color", std::to_string (random.below (70))) + "\n";
    xml += "\t\t\t\t\t\t\t\t\t<Envelopes>\n\t\t\t\t\t\t\t\t\t\t<Envelopes>\n";
    if (clip == 0)
    {
        xml += "\t\t\t\t\t\t\t\t\t\t\t<ClipEnvelope Id=\"0\">\n\t\t\t\t\t\t\t\t\t\t\t\t<EnvelopeTarget>" +
               value ("PointeeId", std::to_string (pitchBendTarget)) + "</EnvelopeTarget>\n";
        xml += "\t\t\t\t\t\t\t\t\t\t\t\t<Automation>\n\t\t\t\t\t\t\t\t\t\t\t\t\t<Events>\n";
        for (int i = 0; i < pitchBendEvents; ++i)
            xml += "\t\t\t\t\t\t\t\t\t\t\t\t\t\t<FloatEvent Id=\"" + std::to_string (eventId++) + "\" Time=\"" +
                   (i == 0 ? std::string (beforeStart) : number (i * (beatsPerClip / (double)pitchBendEvents))) +
                   "\" Value=\"" + number (std::round (4000.0 * std::sin (i * 0.05))) + "\" />\n";
        xml += "\t\t\t\t\t\t\t\t\t\t\t\t\t</Events>\n\t\t\t\t\t\t\t\t\t\t\t\t</Automation>\n";
        xml += "\t\t\t\t\t\t\t\t\t\t\t</ClipEnvelope>\n";
    }
    xml += "\t\t\t\t\t\t\t\t\t\t</Envelopes>\n\t\t\t\t\t\t\t\t\t</Envelopes>\n";
    xml += "\t\t\t\t\t\t\t\t\t" + value ("Disabled", "false") + "\n";

    std::vector<LiveNote> notes;
    for (int n = 0; n < notesPerClip; ++n)
    {
        LiveNote note;
        note.time = n * (beatsPerClip / (double)notesPerClip);
        note.duration = 0.25;
        note.key = 48 + random.below (24);
        note.velocity = 40 + random.below (88);
        notes.push_back (note);
    }
    xml += "\t\t\t\t\t\t\t\t\t<Notes>\n";
    appendLiveKeyTracks (xml, notes);
    xml += "\t\t\t\t\t\t\t\t\t</Notes>\n\t\t\t\t\t\t\t\t</MidiClip>\n";
}

std::string generateLiveSetXml()
{
    Lcg random;
    std::string xml;
    xml.reserve (24u << 20);
    int eventId = 1000;
    constexpr int tempoTarget = 8;
    constexpr int volumeTarget = 21;
    constexpr int pitchBendTarget = 30;

    xml += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    xml += "<Ableton MajorVersion=\"5\" MinorVersion=\"11.0_433\" SchemaChangeCount=\"3\" Creator=\"Ableton Live 11.3\""
           " Revision=\"0000000000000000000000000000000000000000\">\n";
    xml += "\t<LiveSet>\n\t\t" + value ("NextPointeeId", "900000") + "\n\t\t<Tracks>\n";

    xml += "\t\t\t<MidiTrack Id=\"10\">\n";
    xml += "\t\t\t\t" + value ("LomId", "0") + value ("TrackGroupId", "-1") + "\n";
    xml += "\t\t\t\t<Name>" + value ("EffectiveName", "Lead") + value ("UserName", "Lead") + value ("Annotation", "") +
           "</Name>\n";
    xml += "\t\t\t\t" + value ("Color", "12") + "\n";
    xml += "\t\t\t\t<AutomationEnvelopes>\n\t\t\t\t\t<Envelopes>\n";
    appendEnvelope (xml, 0, volumeTarget, volumeEvents, eventId,
                    [] (int i) { return 0.5 + 0.35 * std::sin (i * 0.003); });
    xml += "\t\t\t\t\t</Envelopes>\n\t\t\t\t</AutomationEnvelopes>\n";
    xml += "\t\t\t\t<DeviceChain>\n\t\t\t\t\t<Mixer>\n";
    xml += "\t\t\t\t\t\t<Pan>" + value ("Manual", "0") + "<AutomationTarget Id=\"20\"><LockEnvelope Value=\"0\" />"
           "</AutomationTarget></Pan>\n";
    xml += "\t\t\t\t\t\t<Volume>" + value ("Manual", "0.85") + "<AutomationTarget Id=\"" +
           std::to_string (volumeTarget) + "\"><LockEnvelope Value=\"0\" /></AutomationTarget></Volume>\n";
    xml += "\t\t\t\t\t</Mixer>\n\t\t\t\t\t<MainSequencer>\n";
    xml += "\t\t\t\t\t\t<ClipTimeable>\n\t\t\t\t\t\t\t<ArrangerAutomation>\n\t\t\t\t\t\t\t\t<Events>\n";
    for (int c = 0; c < clipCount; ++c)
        appendMidiClip (xml, c, pitchBendTarget, eventId, random);
    xml += "\t\t\t\t\t\t\t\t</Events>\n\t\t\t\t\t\t\t</ArrangerAutomation>\n\t\t\t\t\t\t</ClipTimeable>\n";
    xml += "\t\t\t\t\t\t<MidiControllers>\n";
    for (int i = 0; i < 3; ++i)
        xml += "\t\t\t\t\t\t\t<ControllerTargets." + std::to_string (i) + " Id=\"" +
               std::to_string (pitchBendTarget + i) + "\"><LockEnvelope Value=\"0\" /></ControllerTargets." +
               std::to_string (i) + ">\n";
    xml += "\t\t\t\t\t\t</MidiControllers>\n";
    xml += "\t\t\t\t\t</MainSequencer>\n\t\t\t\t</DeviceChain>\n\t\t\t</MidiTrack>\n";
    xml += "\t\t</Tracks>\n";

    xml += "\t\t<MasterTrack>\n\t\t\t<AutomationEnvelopes>\n\t\t\t\t<Envelopes>\n";
    appendEnvelope (xml, 0, tempoTarget, tempoEvents, eventId,
                    [] (int i) { return 120.0 + 30.0 * std::sin (i * 0.001) + (i % 7) * 0.0123; });
    xml += "\t\t\t\t</Envelopes>\n\t\t\t</AutomationEnvelopes>\n";
    xml += "\t\t\t<DeviceChain>\n\t\t\t\t<Mixer>\n";
    xml += "\t\t\t\t\t<Tempo>" + value ("Manual", "120") + "<AutomationTarget Id=\"" + std::to_string (tempoTarget) +
           "\" /></Tempo>\n";
    xml += "\t\t\t\t\t<TimeSignature>" + value ("Manual", "201") + "<AutomationTarget Id=\"10\" /></TimeSignature>\n";
    xml += "\t\t\t\t</Mixer>\n\t\t\t</DeviceChain>\n\t\t</MasterTrack>\n";
    xml += "\t\t<Locators><Locators>\n";
    for (int m = 0; m < 8; ++m)
        xml += "\t\t\t<Locator Id=\"" + std::to_string (m) + "\">" + value ("Time", std::to_string (m * 64)) +
               value ("Name", "Part " + std::to_string (m + 1)) + "</Locator>\n";
    xml += "\t\t</Locators></Locators>\n";
    xml += "\t</LiveSet>\n</Ableton>\n";
    return xml;
}

/** Rows of the model that the store writes per point: tempo changes, clip points and clip curves. */
std::size_t pointRows (const sarnik::Project& project)
{
    std::size_t rows = project.tempoChanges.size();
    const std::function<void (const sarnik::Clip&)> count = [&] (const sarnik::Clip& clip)
    {
        rows += clip.points.size() + clip.curves.size();
        for (const auto& inner : clip.innerClips)
            count (inner);
    };
    for (const auto& clip : project.clips)
        count (clip);
    return rows;
}

sarnik::Project withoutPointRows (sarnik::Project project)
{
    project.tempoChanges.clear();
    const std::function<void (sarnik::Clip&)> strip = [&] (sarnik::Clip& clip)
    {
        clip.points.clear();
        clip.curves.clear();
        for (auto& inner : clip.innerClips)
            strip (inner);
    };
    for (auto& clip : project.clips)
        strip (clip);
    return project;
}

/** The tempo course stored as the writer stores it, with nothing else around it: a dense one
    as one row of its packet's bytes (made before), else its rows through the INSERT the writer uses. */
juce::String insertTempoRowsBare (SarnikDatabase& db, const std::vector<sarnik::TempoChangeRow>& changes,
                                  const std::vector<std::uint8_t>& pack, juce::int64 projectId)
{
    if (! pack.empty())
    {
        RowWriter row (db, "INSERT INTO project_tempo_packs (project_id, change_count, changes_pack) VALUES (?1,?2,?3)");
        row.bindInt (projectId).bindInt ((juce::int64) changes.size()).bindBlob (pack);
        return row.run() ? juce::String() : row.firstError;
    }
    RowGroupWriter rows (db,
                         "INSERT INTO project_tempo_changes (project_id, position, time, kind, tempo, form, numerator, "
                         "denominator, origin)",
                         9, sarnik::defaultPointRowsPerStatement);
    const bool written = rows.write (changes.size(),
                                     [&] (RowWriter& row, std::size_t index)
                                     {
                                         const auto& change = changes[index];
                                         row.bindInt (projectId)
                                             .bindInt ((juce::int64)index)
                                             .bindKeptOptionalString (change.time)
                                             .bindKeptOptionalString (change.kind)
                                             .bindKeptOptionalString (change.tempo)
                                             .bindKeptOptionalString (change.form)
                                             .bindInt (change.numerator)
                                             .bindInt (change.denominator)
                                             .bindKeptString (change.origin);
                                     });
    return written ? juce::String() : rows.firstError();
}

sarnik::Project importSet (const juce::File& file)
{
    sarnik::ScanResult result;
    sarnik::importAbletonSet (result, file, nullptr, nullptr, {});
    if (result.error.isNotEmpty())
        fail ("the generated set does not import: " + result.error.toStdString());
    return std::move (result.project);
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
                     .getChildFile ("sarnik-automation-bench-" + juce::String (juce::Time::currentTimeMillis()));
        file = folder.getChildFile ("Dense Project").getChildFile ("Dense.als");
        if (!file.getParentDirectory().createDirectory() || !file.replaceWithData (bytes.data(), bytes.size()))
            fail ("cannot write " + file.getFullPathName().toStdString());

        const auto project = importSet (file);
        std::size_t curvePoints = 0;
        for (const auto& clip : project.clips)
            for (const auto& curve : clip.curves)
                curvePoints += curve.points.size();
        if (project.tempoChanges.size() != (std::size_t)tempoEvents || project.clips.size() != (std::size_t)clipCount ||
            curvePoints != (std::size_t)pitchBendEvents)
            fail ("the imported project does not hold what was generated: " +
                  std::to_string (project.tempoChanges.size()) + " tempo changes, " +
                  std::to_string (project.clips.size()) + " clips, " + std::to_string (curvePoints) + " curve points");
        rows = pointRows (project);

        std::printf ("set: %.1f MiB of XML, %.2f MiB gzip; %zu tempo changes, %d volume events, %zu clips, "
                     "%zu curve points; %zu point rows\n",
                     (double)textSize / (1 << 20), (double)bytes.size() / (1 << 20), project.tempoChanges.size(),
                     volumeEvents, project.clips.size(), curvePoints, rows);
    }

    ~Fixture() { folder.deleteRecursively(); }

    std::size_t textSize = 0;
    std::string bytes;
    juce::File folder;
    juce::File file;
    std::size_t rows = 0;
};

const Fixture& fixture()
{
    static const Fixture instance;
    return instance;
}

/** Medians and bests of the side-by-side runs. */
struct Figures
{
    double bare = 0.0;
    double import = 0.0;
    double store = 0.0;
    double storeInside = 0.0;
    double storeWithoutPoints = 0.0;
    double bareStore = 0.0;
    double ratio = 0.0;
    double bestRatio = 0.0;
    double parseRatio = 0.0;
    double rowsPerSecond = 0.0;
    double bestRowsPerSecond = 0.0;
    double bareRowsPerSecond = 0.0;
    double bestBareRowsPerSecond = 0.0;
    bool measured = false;
};

Figures figures;

/** Per iteration: the floor, then import and store of the set, then the
    store of the same model without its point rows, then that store with the
    tempo rows inserted bare; each store in a fresh library. */
void ratioBench (benchmark::State& state)
{
    const auto& f = fixture();
    Completions completions;
    std::vector<double> bare, import, store, inside, stripped, bareStore, ratio, parseRatio, rows, bareRows;

    for (auto _ : state)
    {
        const double b = millisecondsOf ([&] { benchmark::DoNotOptimize (gunzipAndBareParse (f.bytes, f.textSize)); });

        double i = 0.0, s = 0.0, in = 0.0, w = 0.0, t = 0.0;
        sarnik::Project project;
        {
            const ScratchFolder folder ("automation-bench");
            BenchLibrary library (folder.folder);
            i = millisecondsOf ([&] { project = importSet (f.file); });
            s = library.storeProject (*completions.dispatcher, project, &in);
        }
        const auto tempoChanges = project.tempoChanges;
        const auto tempoPack = sarnik::encodeTempoPack (tempoChanges);
        const auto lessPoints = withoutPointRows (std::move (project));
        {
            const ScratchFolder folder ("automation-bench");
            BenchLibrary library (folder.folder);
            w = library.storeProject (*completions.dispatcher, lessPoints);
        }
        {
            const ScratchFolder folder ("automation-bench");
            BenchLibrary library (folder.folder);
            t = library.runJob (*completions.dispatcher,
                                [&] (SarnikDatabase& db)
                                {
                                    sarnik::ProjectWriter::Result result;
                                    const auto error = sarnik::storeScannedProject (db, lessPoints, result);
                                    return error.isNotEmpty() ? error
                                                              : insertTempoRowsBare (db, tempoChanges, tempoPack, result.projectId);
                                });
        }
        state.SetIterationTime ((b + i + s + w + t) / 1000.0);
        bare.push_back (b);
        import.push_back (i);
        store.push_back (s);
        inside.push_back (in);
        stripped.push_back (w);
        bareStore.push_back (t);
        ratio.push_back ((i + s) / (b + t));
        parseRatio.push_back ((i + s) / b);
        rows.push_back (s > w ? (double)f.rows / ((s - w) / 1000.0) : 0.0);
        bareRows.push_back (t > w ? (double)tempoChanges.size() / ((t - w) / 1000.0) : 0.0);
    }

    figures = {median (bare),      median (import),   median (store),      median (inside),
               median (stripped),  median (bareStore), median (ratio),     fastest (ratio),
               median (parseRatio), median (rows),    *std::max_element (rows.begin(), rows.end()),
               median (bareRows),  *std::max_element (bareRows.begin(), bareRows.end()), true};
    state.counters["bare_ms"] = figures.bare;
    state.counters["bare_store_ms"] = figures.bareStore;
    state.counters["import_ms"] = figures.import;
    state.counters["store_ms"] = figures.store;
    state.counters["whole_x_floor"] = figures.ratio;
}

BENCHMARK (ratioBench)->Name ("ImportAndStoreBesideBareParse")->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (7);
} // namespace

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    // The log of the libraries' opening stays in its file.
    const ScratchFolder logFolder ("automation-bench-log");
    SarnikLog log (logFolder.folder);
    juce::Logger::setCurrentLogger (&log);

    fixture(); // builds and verifies the set before any timing
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    juce::Logger::setCurrentLogger (nullptr);

    if (figures.measured)
    {
        const auto& r = figures;
        std::printf ("\nmedians of the side-by-side runs, ms:\n");
        std::printf ("  gunzip + bare pugixml parse            %8.1f\n", r.bare);
        std::printf ("  import (importAbletonSet)              %8.1f\n", r.import);
        std::printf ("  store (one writer job)                 %8.1f\n", r.store);
        std::printf ("    of it storeScannedProject            %8.1f\n", r.storeInside);
        std::printf ("    of it transaction and checkpoint     %8.1f\n", r.store - r.storeInside);
        std::printf ("  store without the point rows           %8.1f\n", r.storeWithoutPoints);
        std::printf ("  the same with the tempo course bare    %8.1f\n", r.bareStore);
        std::printf ("import and store as a multiple of the bare parse and bare store (target: at most 4): median "
                     "%.2f, best %.2f\n",
                     r.ratio, r.bestRatio);
        std::printf ("  as a multiple of the bare parse alone: median %.2f\n", r.parseRatio);
        std::printf ("point rows stored per second, the whole job's time for them (target: 500,000 or more): "
                     "median %.0f, best %.0f (%zu rows)\n",
                     r.rowsPerSecond, r.bestRowsPerSecond, fixture().rows);
        std::printf ("  SQLite alone, the tempo course stored bare as the writer stores it, the same job's time: "
                     "median %.0f, best %.0f\n",
                     r.bareRowsPerSecond, r.bestBareRowsPerSecond);
    }
    return 0;
}
