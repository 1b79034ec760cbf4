// The tempo of one stored project on its way to a workstation format: tempo
// changes the library holds are written to every target, a change that
// changes nothing is none, what cannot be placed is refused with the way out,
// and a tempo the target cannot hold is moved into its range with a notice.
// The MIDI tracks of the file export and of a track drag carry the same
// changes in their tempo map. A Live set's ramp plays in REAPER where Live
// plays it, measured by each program's own reading of its ramps.

#include "Core/Export/Runs/ProjectExportTestSupport.h"
#include "Core/Export/Runs/ProjectFileExport.h"
#include "Core/Export/Runs/ReportTestSupport.h"
#include "Core/Analysis/Music/TempoMap.h"
#include "Core/Database/Queries/ProjectLoader.h"
#include "Core/Export/ExportTempoMap.h"
#include "Core/Export/TrackMidiExport.h"
#include "Core/Formats/NumberText.h"
#include "Core/Readers/FlStudio/FlpTestStreams.h"
#include "Core/Readers/Ableton/AbletonTestSets.h"
#include "Core/Readers/Renoise/RenoiseTestSongs.h"
#include "Support/FixtureFiles.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <tuple>

namespace sarnik
{
namespace
{
using test::ExportLibrary;

const juce::String unknownChanges =
    "Tempo changes are not known. Choose the starting tempo to export a partial arrangement.";
const juce::String startTempoNotice = "The starting tempo was used after tempo changes were left out";

juce::String reportOf (const DawExportResult& result)
{
    return fileBytes (juce::File (result.reportFile));
}

/** The project file of a published export. */
juce::File writtenFile (const DawExportResult& result, ExportFormat format)
{
    const auto folder = juce::File (result.reportFile).getParentDirectory();
    return folder.getChildFile (folder.getFileName() + exportFormatExtension (format));
}

/** The tempo rows that reading the written file back gives; -1 when it cannot be read. */
int tempoRowsReadBack (const DawExportResult& result, ExportFormat format)
{
    const auto scan = scanProjectFile (writtenFile (result, format), nullptr, nullptr, {});
    if (scan.error.isNotEmpty())
        return -1;
    int rows = 0;
    for (const auto& row : scan.project.tempoChanges)
        rows += row.kind == "tempo" ? 1 : 0;
    return rows;
}

/** A Renoise song at 120 BPM whose master track sets 140 and 120 again by tempo commands. */
std::int64_t storeRenoiseWithTempoCommands (ExportLibrary& library, const std::string& extraGlobal = "")
{
    using namespace test;
    const auto master = [] (const std::string& lines)
    { return renoisePatternTrack (lines, std::nullopt, "PatternMasterTrack"); };
    const auto xml = renoiseSongXml (
        54, renoiseGlobal ("4", extraGlobal)
                + renoiseTracks ({ renoiseTrack ("SequencerTrack", "A"), renoiseTrack ("SequencerMasterTrack", "Master") })
                + renoisePool ({ renoisePattern ("16", { renoisePatternTrack (renoiseLine (0, { { "C-4" } })),
                                                         master (renoiseLine (8, {}, { { "ZT", "8C" } })) }),
                                 renoisePattern ("16", { renoisePatternTrack (renoiseLine (0, { { "OFF" } })),
                                                         master (renoiseLine (0, {}, { { "ZT", "78" } })) }) })
                + renoiseSequence ({ { "0", "", {} }, { "1", "", {} }, { "0", "", {} } }));
    const auto file = library.sources().getChildFile ("Tempo.xrns");
    const auto archive = xrnsArchive (xml);
    if (! file.replaceWithData (archive.data(), archive.size()))
        return 0;
    return library.store (file);
}

/** An FL Studio song in 4/4 whose only marker is a 4/4 time-signature marker at beat 4. */
std::int64_t storeFlWithPlainSignatureMarker (ExportLibrary& library)
{
    using namespace fltest;
    FlpStream stream;
    stream.version ("20.0.5.91").dword (0x9C, 120000).byte (0x11, 4).byte (0x12, 4);
    stream.dword (0x94, 0x08000000 | 384).byte (0x21, 4).byte (0x22, 4).text16 (0xCD, u"4/4");
    const auto bytes = stream.file();
    const auto file = library.sources().getChildFile ("Marker.flp");
    if (! file.replaceWithData (bytes.data(), bytes.size()))
        return 0;
    return library.store (file);
}

/** Can the written file be read back here, and so its tempo rows counted? */
bool readsBack (ExportFormat format)
{
    return format == ExportFormat::abletonLiveSet || format == ExportFormat::reaperProject
           || format == ExportFormat::dawProject;
}

/** A REAPER project whose tempo ramps linearly in time from 100 to 160 BPM over 8 beats, with notes beyond. */
std::int64_t storeReaperRamp (ExportLibrary& library)
{
    const juce::String notes = "<TRACK\nNAME Keys\n<ITEM\nPOSITION 0\nLENGTH 16\n<SOURCE MIDI\nHASDATA 1 960 QN\n"
                               "E 0 90 3c 60\nE 3840 80 3c 00\nE 3840 90 3e 60\nE 3840 80 3e 00\n"
                               "E 3840 90 40 60\nE 960 80 40 00\n>\n>\n>\n";
    return library.storeReaper (
        "Ramp", test::reaperText ("TEMPO 100 4 4\n<TEMPOENVEX\nACT 1\nPT 0 100 0\nPT 4.8 160 1\n>", notes));
}

/** How far the note-ons of a MIDI file sound from the stored course: the file
    read back, its ticks turned into seconds through its own tempo events, each
    compared with the seconds of the stored tempo map at its tick. Negative
    when the file holds no note or no tempo change. */
double worstNoteDrift (const juce::File& file, const TempoMap& stored)
{
    juce::FileInputStream in (file);
    juce::MidiFile midi;
    if (! in.openedOk() || ! midi.readFrom (in))
        return -1.0;
    std::vector<double> ticks;
    int tempos = 0;
    for (int t = 0; t < midi.getNumTracks(); ++t)
        for (const auto* event : *midi.getTrack (t))
        {
            ticks.push_back (event->message.getTimeStamp());
            tempos += event->message.isTempoMetaEvent() ? 1 : 0;
        }
    midi.convertTimestampTicksToSeconds();
    double worst = -1.0;
    std::size_t i = 0;
    for (int t = 0; t < midi.getNumTracks(); ++t)
        for (const auto* event : *midi.getTrack (t))
        {
            const auto tick = ticks[i++];
            if (event->message.isNoteOn() && tempos > 1)
                worst = std::max (worst, std::abs (event->message.getTimeStamp() - stored.secondsAt (tick / 960.0)));
        }
    return worst;
}

/** Where Live plays a beat: between tempo points a ramp is linear in beats, so a
    stretch from b0 at t0 to b1 at t1 lasts 60 (b1 - b0) ln (t1 / t0) / (t1 - t0) s. */
double liveSecondsAt (const std::vector<TempoChangeRow>& rows, double baseTempo, double beat)
{
    std::vector<std::tuple<double, double, bool>> points; // beat, tempo, ramps on
    for (const auto& row : rows)
        if (row.kind == "tempo" && row.time && row.tempo)
            points.emplace_back (*parseNumberText (*row.time), *parseNumberText (*row.tempo), row.form == "ramp");
    std::stable_sort (points.begin(), points.end(),
                      [] (const auto& a, const auto& b) { return std::get<0> (a) < std::get<0> (b); });
    double seconds = 0.0, at = 0.0, tempo = baseTempo;
    bool ramp = false;
    const auto stretch = [&] (double to, double endTempo)
    {
        const auto beats = to - at;
        if (ramp && std::abs (endTempo - tempo) > 1e-12)
            seconds += 60.0 * beats * std::log (endTempo / tempo) / (endTempo - tempo);
        else
            seconds += 60.0 * beats / tempo;
    };
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        const auto [b, t, r] = points[i];
        if (b >= beat)
        {
            // Inside a ramp the tempo at the beat lies on the line to this point.
            stretch (beat, ramp && b > at ? tempo + (t - tempo) * (beat - at) / (b - at) : tempo);
            return seconds;
        }
        stretch (b, t);
        at = b;
        tempo = t;
        ramp = r;
    }
    stretch (beat, tempo);
    return seconds;
}

/** Where REAPER plays a beat of a written tempo envelope ("PT seconds bpm shape ..."):
    shape 0 ramps linearly in time to the next point, so a stretch from s0 at t0 to
    s1 at t1 holds (s1 - s0) (t0 + t1) / 120 beats; shape 1 holds its tempo. */
double reaperSecondsAt (const std::vector<std::tuple<double, double, int>>& points, double baseTempo, double beat)
{
    double seconds = 0.0, beats = 0.0, tempo = baseTempo;
    bool linear = false;
    for (const auto& [s, t, shape] : points)
    {
        const auto end = linear ? t : tempo;
        const auto held = (s - seconds) * (tempo + end) / 120.0;
        if (beats + held >= beat)
        {
            const auto need = beat - beats;
            if (! linear || std::abs (end - tempo) < 1e-12)
                return seconds + 60.0 * need / tempo;
            // Tempo linear in time: solve need = x tempo / 60 + x^2 (end - tempo) / (120 (s - seconds)).
            const auto k = (end - tempo) / (120.0 * (s - seconds));
            return seconds + (-tempo / 60.0 + std::sqrt (tempo * tempo / 3600.0 + 4.0 * k * need)) / (2.0 * k);
        }
        beats += held;
        seconds = s;
        tempo = t;
        linear = shape == 0;
    }
    return seconds + 60.0 * (beat - beats) / tempo;
}

/** The tempo envelope's points ("PT seconds bpm shape") of a written REAPER project, and the
    items' positions when asked: the mixer's envelopes have points of their own. */
std::vector<std::tuple<double, double, int>> reaperTempoEnvelopeOf (const juce::String& text,
                                                                   std::vector<double>* positions = nullptr)
{
    std::vector<std::tuple<double, double, int>> envelope;
    bool inTempo = false;
    for (const auto& line : juce::StringArray::fromLines (text))
    {
        const auto words = juce::StringArray::fromTokens (line.trim(), " ", "\"");
        if (words.size() >= 1 && words[0].startsWithChar ('<'))
            inTempo = words[0] == "<TEMPOENVEX";
        if (words.size() >= 1 && words[0] == ">")
            inTempo = false;
        if (inTempo && words.size() >= 4 && words[0] == "PT")
            envelope.emplace_back (words[1].getDoubleValue(), words[2].getDoubleValue(), words[3].getIntValue());
        if (positions != nullptr && words.size() == 2 && words[0] == "POSITION")
            positions->push_back (words[1].getDoubleValue());
    }
    return envelope;
}

/** A Live set at 120 BPM whose master tempo follows these events (beat, tempo; Live ramps
    between them), `before` before the arrangement, stored in the library and loaded into
    `project`; 0 when it cannot be stored or loaded. */
std::int64_t storeLiveTempoSet (ExportLibrary& library, const std::string& name, double before,
                                const std::vector<std::pair<double, double>>& events, Project& project)
{
    std::string text = "<FloatEvent Time=\"-63072000\" Value=\"" + formatSplitPointNumber (before) + "\"/>";
    for (const auto& [beat, tempo] : events)
        text += "<FloatEvent Time=\"" + formatSplitPointNumber (beat) + "\" Value=\"" + formatSplitPointNumber (tempo)
                + "\"/>";
    const auto set = test::liveSetText (
        "<Tracks/><MasterTrack><AutomationEnvelopes><Envelopes><AutomationEnvelope><EnvelopeTarget><PointeeId "
        "Value=\"8\"/></EnvelopeTarget><Automation><Events>"
        + text
        + "</Events></Automation></AutomationEnvelope></Envelopes></AutomationEnvelopes><DeviceChain><Mixer><Tempo>"
          "<Manual Value=\"120\"/><AutomationTarget Id=\"8\"/></Tempo></Mixer></DeviceChain></MasterTrack>");
    const auto file = library.sources().getChildFile (name + ".als");
    const auto packed = test::gzipBytes (set);
    if (! file.replaceWithData (packed.data(), packed.size()))
        return 0;
    const auto id = library.store (file);
    return id != 0 && loadProjectFromDatabase (library.db, id, project).isEmpty() ? id : 0;
}

/** Tempo automation as a producer draws it for an effect: a point every quarter beat for
    300 beats, swinging between 80 and 160 BPM. */
std::vector<std::pair<double, double>> swingingTempoEvents()
{
    std::vector<std::pair<double, double>> events;
    for (int k = 0; k <= 1200; ++k)
        events.emplace_back (k * 0.25, k % 2 == 0 ? 80.0 : 160.0);
    return events;
}

/** How far, at worst, a target's time (seconds at a beat) strays from the time of Live's
    rows, every `step` beats from 0 to `last`. */
double worstAgainstLive (const std::function<double (double)>& target, const std::vector<TempoChangeRow>& rows,
                         double baseTempo, double last, double step)
{
    double worst = 0.0;
    for (double beat = 0.0; beat <= last; beat += step)
        worst = std::max (worst, std::abs (target (beat) - liveSecondsAt (rows, baseTempo, beat)));
    return worst;
}

const ExportFormat allFormats[] = { ExportFormat::abletonLiveSet, ExportFormat::reaperProject,
                                    ExportFormat::dawProject, ExportFormat::logicProProject,
                                    ExportFormat::flStudioProject };
} // namespace

TEST (ProjectExportTempo, TempoChangesTheLibraryHoldsAreWrittenToEveryTarget)
{
    // Formats whose library entry never records the tempo course as complete:
    // the rows the reader gave are the whole course.
    ExportLibrary library;
    struct Case
    {
        const char* name;
        std::int64_t id;
    };
    std::vector<Case> cases { { "Renoise tempo commands", storeRenoiseWithTempoCommands (library) } };
    const auto fl = test::fixtureFile ("fl", "auto-basic.flp");
    if (! test::fixtureMissing (fl))
        cases.push_back ({ "FL Studio tempo automation", library.store (fl) });

    for (const auto& c : cases)
        for (const auto format : allFormats)
            for (const int mode : { 0, 2 })
            {
                SCOPED_TRACE (juce::String (c.name) + " to " + exportFormatName (format) + ", tempo mode "
                              + juce::String (mode));
                ASSERT_NE (c.id, 0);
                library.target().deleteRecursively();
                auto request = library.request (c.id, "Song", format);
                request.tempoMode = mode;
                const auto result = library.run (request);
                ASSERT_TRUE (result.error.isEmpty()) << result.error;
                const auto report = reportOf (result);
                EXPECT_FALSE (report.contains (startTempoNotice)) << report;
                EXPECT_FALSE (report.contains ("tempo assumed: yes")) << report;
                if (readsBack (format))
                {
                    EXPECT_GT (tempoRowsReadBack (result, format), 1);
                }
            }
}

TEST (ProjectExportTempo, ASignatureMarkerThatRepeatsTheSongsOwnSignatureIsNoChange)
{
    ExportLibrary library;
    const auto id = storeFlWithPlainSignatureMarker (library);
    ASSERT_NE (id, 0);
    for (const int mode : { 0, 1, 2 })
        for (const auto format : allFormats)
        {
            SCOPED_TRACE (juce::String (exportFormatName (format)) + ", tempo mode " + juce::String (mode));
            library.target().deleteRecursively();
            auto request = library.request (id, "Marker", format);
            request.tempoMode = mode;
            const auto result = library.run (request);
            ASSERT_TRUE (result.error.isEmpty()) << result.error;
            // Nothing was left out, so the report does not say so.
            const auto report = reportOf (result);
            EXPECT_FALSE (report.contains (startTempoNotice)) << report;
            EXPECT_FALSE (report.contains ("tempo assumed: yes")) << report;
        }
}

TEST (ProjectExportTempo, ChangesThatCannotBePlacedAreRefusedWithTheWayOut)
{
    // A REAPER project whose stored tempo course was lost: its rows are no
    // longer known to be the whole course.
    ExportLibrary library;
    const auto id = library.storeReaper (
        "ramp", test::reaperText ("TEMPO 120 4 4\n<TEMPOENVEX\nACT 1\nPT 0 120 1\nPT 4 140 1\n>",
                                  test::reaperMidiTrack ("Lead")));
    ASSERT_NE (id, 0);
    library.sql ("DELETE FROM project_calcs WHERE calc_name = 'tempo-verlauf' AND project_id = " + juce::String (id));
    library.sql ("UPDATE projects SET tempo_automated = 1 WHERE id = " + juce::String (id));

    for (const auto format : allFormats)
    {
        SCOPED_TRACE (exportFormatName (format));
        library.target().deleteRecursively();
        auto request = library.request (id, "Ramp", format);
        const auto refused = library.run (request);
        EXPECT_EQ (refused.error, unknownChanges);
        EXPECT_TRUE (library.targetNames().isEmpty());

        request.tempoMode = 2;
        const auto result = library.run (request);
        ASSERT_TRUE (result.error.isEmpty()) << result.error;
        EXPECT_TRUE (reportOf (result).contains (startTempoNotice));
    }
}

TEST (ProjectExportTempo, ATempoOutsideTheTargetsRangeIsWrittenAtItsLimitWithANotice)
{
    struct Case
    {
        ExportFormat format;
        const char* projectTempo;
        const char* written;
        const char* notice;
    };
    const Case cases[] = {
        { ExportFormat::abletonLiveSet, "0.7795", "(20 BPM)",
          "The tempo of 0.7795 BPM lies outside the range of Ableton Live Set (20 to 999 BPM); 20 BPM was written" },
        { ExportFormat::abletonLiveSet, "1200", "(999 BPM)",
          "The tempo of 1200 BPM lies outside the range of Ableton Live Set (20 to 999 BPM); 999 BPM was written" },
        { ExportFormat::reaperProject, "0.7795", "(1 BPM)",
          "The tempo of 0.7795 BPM lies outside the range of REAPER project (1 to 960 BPM); 1 BPM was written" },
        { ExportFormat::logicProProject, "0.7795", "(5 BPM)",
          "The tempo of 0.7795 BPM lies outside the range of Logic Pro project (5 to 990 BPM); 5 BPM was written" },
        { ExportFormat::flStudioProject, "0.7795", "(10 BPM)",
          "The tempo of 0.7795 BPM lies outside the range of FL Studio project (10 to 522 BPM); 10 BPM was written" },
        // DAWproject holds any tempo above 0.
        { ExportFormat::dawProject, "0.7795", "(0.78 BPM)", nullptr },
        { ExportFormat::reaperProject, "120", "(120 BPM)", nullptr },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (exportFormatName (c.format)) + " at " + c.projectTempo);
        ExportLibrary library;
        const auto id = library.storeReaper ("slow", test::reaperText ("TEMPO 120 4 4", test::reaperMidiTrack ("Lead")));
        ASSERT_NE (id, 0);
        library.sql ("UPDATE projects SET tempo = '" + juce::String (c.projectTempo) + "' WHERE id = " + juce::String (id));
        const auto result = library.run (library.request (id, "Slow", c.format));
        ASSERT_TRUE (result.error.isEmpty()) << result.error;
        const auto report = reportOf (result);
        EXPECT_TRUE (report.contains (c.written)) << report;
        EXPECT_EQ (report.contains ("lies outside the range of"), c.notice != nullptr) << report;
        if (c.notice != nullptr)
        {
            EXPECT_TRUE (report.contains (c.notice)) << report;
            EXPECT_TRUE (result.withGaps);
        }
    }
}

TEST (ProjectExportTempo, TempoChangesOutsideTheTargetsRangeAreCountedInOneNotice)
{
    ExportLibrary library;
    const auto id = library.storeReaper (
        "wild", test::reaperText ("TEMPO 120 4 4\n<TEMPOENVEX\nACT 1\nPT 0 120 1\nPT 2 990 1\nPT 4 995 1\nPT 6 120 1\n>",
                                  test::reaperMidiTrack ("Lead")));
    ASSERT_NE (id, 0);
    const auto result = library.run (library.request (id, "Wild", ExportFormat::reaperProject));
    ASSERT_TRUE (result.error.isEmpty()) << result.error;
    const auto report = reportOf (result);
    EXPECT_TRUE (report.contains ("Tempo changes outside the range of REAPER project (1 to 960 BPM) were written at "
                                  "the nearest limit: 2"))
        << report;
    const auto text = fileBytes (writtenFile (result, ExportFormat::reaperProject));
    EXPECT_FALSE (text.contains (" 990 ")) << text;
    EXPECT_TRUE (text.contains (" 960 ")) << text;
}

TEST (ProjectExportTempo, TheMidiTracksOfTheFileExportAndOfATrackDragCarryTheKnownTempoChanges)
{
    ExportLibrary library;
    struct Case
    {
        const char* name;
        std::int64_t id;
    };
    // The file export takes no time signature for granted, so the song names its own.
    const std::string metre = "<SignatureNumerator>4</SignatureNumerator><SignatureDenominator>4</SignatureDenominator>";
    std::vector<Case> cases { { "Renoise tempo commands", storeRenoiseWithTempoCommands (library, metre) },
                              { "REAPER ramp linear in time", storeReaperRamp (library) } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_NE (c.id, 0);
        Project project;
        ASSERT_EQ (loadProjectFromDatabase (library.db, c.id, project), juce::String());
        ASSERT_TRUE (project.tempoAutomated);
        const auto stored = buildTempoMap (parseNumberText (project.tempo.value_or ("")).value_or (0.0), project.tempoChanges);
        ASSERT_TRUE (stored.isValid());
        // Within a tick at the fastest tempo any of these songs reaches.
        const auto tick = 60.0 / (960.0 * 180.0);

        BulkExportOptions options;
        options.tracks = true;
        options.midi = true;
        options.combinedMidi = true;
        options.folderPerProject = true;
        BulkExportTally tally;
        library.target().deleteRecursively();
        library.target().createDirectory();
        exportProjectFiles (library.db, { library.uidOf (c.id), {}, c.id }, options, library.target(),
                            library.folder.folder, [] { return false; }, tally, {}, {}, {});
        for (const auto& problem : tally.problems)
            ADD_FAILURE() << problem.item << ": " << problem.message;
        const auto files = library.target().findChildFiles (juce::File::findFiles, true, "*.mid");
        ASSERT_GE (files.size(), 2);
        for (const auto& file : files)
        {
            const auto drift = worstNoteDrift (file, stored);
            EXPECT_GE (drift, 0.0) << file.getFileName() << " holds no tempo change";
            EXPECT_LE (drift, tick) << file.getFileName();
        }

        int dragged = 0;
        for (const auto& track : project.tracks)
        {
            juce::String error;
            const auto file = exportTrackMidiFile (library.db, c.id, "uid", track.id, library.folder.file ("drags"), error);
            if (file == juce::File())
                continue;
            ++dragged;
            const auto drift = worstNoteDrift (file, stored);
            EXPECT_GE (drift, 0.0) << track.id << " holds no tempo change";
            EXPECT_LE (drift, tick) << track.id;
        }
        EXPECT_GE (dragged, 1);
    }
}

TEST (ProjectExportTempo, ALiveSetsTempoRampPlaysInReaperWhereLivePlaysIt)
{
    // Live 9.7.1 ramps from 135 BPM at beat 0 to 175 BPM at beat 4, linearly in beats;
    // REAPER ramps linearly in time, so the written envelope follows Live's curve in linear pieces.
    const auto fixture = test::fixtureFile ("ableton", "live9-patch-2-0point.als");
    if (test::fixtureMissing (fixture))
        GTEST_SKIP() << "fixture not found";
    ExportLibrary library;
    const auto id = library.store (fixture);
    ASSERT_NE (id, 0);
    Project project;
    ASSERT_TRUE (loadProjectFromDatabase (library.db, id, project).isEmpty());
    const auto base = *parseNumberText (*project.tempo);
    ASSERT_TRUE (project.tempoAutomated);
    ASSERT_NEAR (liveSecondsAt (project.tempoChanges, base, 4.0), 60.0 * 4.0 * std::log (175.0 / 135.0) / 40.0, 1e-9);

    const auto result = library.run (library.request (id, "Live 9", ExportFormat::reaperProject));
    ASSERT_TRUE (result.error.isEmpty()) << result.error;
    const auto text = fileBytes (writtenFile (result, ExportFormat::reaperProject));
    std::vector<double> positions;
    const auto envelope = reaperTempoEnvelopeOf (text, &positions);
    ASSERT_FALSE (envelope.empty()) << text;
    // REAPER's own linear shape inside the ramp, its square shape only where the tempo jumps or holds.
    int linearInRamp = 0;
    for (const auto& [seconds, bpm, shape] : envelope)
        linearInRamp += seconds < liveSecondsAt (project.tempoChanges, base, 4.0) - 1e-6 && shape == 0 ? 1 : 0;
    EXPECT_GT (linearInRamp, 0) << text;

    // Every quarter beat of the song, and so every note and item, lands within a millisecond of Live's time.
    const auto reaper = [&] (double beat) { return reaperSecondsAt (envelope, base, beat); };
    EXPECT_LT (worstAgainstLive (reaper, project.tempoChanges, base, 200.0, 0.25), 0.001);
    std::vector<double> liveStarts;
    for (const auto& clip : project.clips)
        if (clip.placement == ClipPlacement::arrangement && clip.timeUnit == "beats" && clip.time)
            liveStarts.push_back (liveSecondsAt (project.tempoChanges, base, *parseNumberText (*clip.time)));
    ASSERT_FALSE (positions.empty());
    for (const auto position : positions)
        EXPECT_TRUE (std::any_of (liveStarts.begin(), liveStarts.end(),
                                  [position] (double live) { return std::abs (live - position) < 0.001; }))
            << position;

    // The report says it plays the same only because it does, and doubts no ramp of a known form.
    const auto report = reportOf (result);
    EXPECT_TRUE (report.contains ("A tempo ramp was cut into straight-line pieces so it plays the same in the target DAW.")) << report;
    EXPECT_FALSE (report.contains ("If the source meant its ramps the other way")) << report;
}

TEST (ProjectExportTempo, ADenseLiveTempoCoursePlaysInReaperWithinAMillisecondInAFileInProportionToIt)
{
    // REAPER's ramps between the same tempos are all shorter than Live's,
    // so pieces that only follow Live's curve run ahead a little more at every ramp.
    ExportLibrary library;
    Project project;
    const auto id = storeLiveTempoSet (library, "Dense tempo", 120.0, swingingTempoEvents(), project);
    ASSERT_NE (id, 0);
    ASSERT_TRUE (project.tempoAutomated);
    const auto base = *parseNumberText (*project.tempo);
    ASSERT_GE (project.tempoChanges.size(), 1200u);

    const auto result = library.run (library.request (id, "Dense", ExportFormat::reaperProject));
    ASSERT_TRUE (result.error.isEmpty()) << result.error;
    const auto envelope = reaperTempoEnvelopeOf (fileBytes (writtenFile (result, ExportFormat::reaperProject)));
    EXPECT_LE (envelope.size(), 3 * project.tempoChanges.size());
    const auto reaper = [&] (double beat) { return reaperSecondsAt (envelope, base, beat); };
    EXPECT_LT (worstAgainstLive (reaper, project.tempoChanges, base, 300.0, 0.125), 0.001);
}

TEST (ProjectExportTempo, ALiveCourseOfLongSteepRampsPlaysInReaperWithinATickInFewPointsARamp)
{
    // The shape of a real dense set: a ramp every one to four beats, each from a slow tempo to
    // a fast one or back. Cut in pieces of equal time, each ramp takes the few REAPER points
    // its timing needs, not a power of two of them.
    std::vector<std::pair<double, double>> events;
    const double gaps[] = { 1.0, 2.0, 4.0, 4.0 };
    double beat = 0.0;
    for (int k = 0; k <= 400; ++k)
    {
        events.emplace_back (beat, (k % 2 == 0 ? 120.0 : 60.0) + (k * 37 % 31));
        beat += gaps[(k * 7 + k / 3) % 4];
    }
    ExportLibrary library;
    Project project;
    const auto id = storeLiveTempoSet (library, "Long ramps", 120.0, events, project);
    ASSERT_NE (id, 0);
    const auto base = *parseNumberText (*project.tempo);
    ASSERT_GE (project.tempoChanges.size(), 400u);

    const auto result = library.run (library.request (id, "Long ramps", ExportFormat::reaperProject));
    ASSERT_TRUE (result.error.isEmpty()) << result.error;
    const auto envelope = reaperTempoEnvelopeOf (fileBytes (writtenFile (result, ExportFormat::reaperProject)));
    EXPECT_LE (envelope.size(), 5 * project.tempoChanges.size());
    const auto reaper = [&] (double at) { return reaperSecondsAt (envelope, base, at); };
    EXPECT_LT (worstAgainstLive (reaper, project.tempoChanges, base, beat, 0.125), 60.0 / (960.0 * 150.0));
}

TEST (ProjectExportTempo, ADenseLiveTempoCoursePlaysInLogicWithinATickInAFileInProportionToIt)
{
    // Logic holds only steps: each of these ramps, doubling or halving the tempo in a quarter
    // beat, becomes a few of them (seven), not the most a ramp may take (32).
    ExportLibrary library;
    Project project;
    const auto id = storeLiveTempoSet (library, "Dense tempo", 80.0, swingingTempoEvents(), project);
    ASSERT_NE (id, 0);
    const auto base = *parseNumberText (*project.tempo);
    ASSERT_GE (project.tempoChanges.size(), 1200u);

    const auto result = library.run (library.request (id, "Dense", ExportFormat::logicProProject));
    ASSERT_TRUE (result.error.isEmpty()) << result.error;
    const auto package = writtenFile (result, ExportFormat::logicProProject);
    const auto scan = scanProjectFile (package, nullptr, nullptr, {});
    ASSERT_TRUE (scan.error.isEmpty()) << scan.error;
    const auto& back = scan.project;
    ASSERT_TRUE (back.tempo.has_value());
    // The song starts on the source's own tempo.
    EXPECT_NEAR (*parseNumberText (*back.tempo), 80.0, 1e-4);
    EXPECT_LE (back.tempoChanges.size(), 8 * project.tempoChanges.size());
    const auto data = package.getChildFile ("Alternatives/000/ProjectData");
    EXPECT_LE (data.getSize(), (juce::int64) (32 * 8 * project.tempoChanges.size()) + (juce::int64) (1 << 20));

    // Every eighth of a beat sounds within a tick, at the fastest tempo, of Live's time.
    const auto tick = 60.0 / (960.0 * 160.0);
    const auto logic = [&] (double beat) { return liveSecondsAt (back.tempoChanges, base, beat); };
    EXPECT_LT (worstAgainstLive (logic, project.tempoChanges, base, 300.0, 0.125), tick);
    // The report says the ramps became steps, and that they play the same.
    const auto report = reportOf (result);
    EXPECT_TRUE (report.contains ("1200 tempo ramps were split into steps so they play the same in the target DAW."))
        << report;
}

TEST (ProjectExportTempo, ARampThatStartsTheSongPlaysWhereLivePlaysItInEveryTargetReadBack)
{
    // A Live envelope holds its value before the song and again at beat 0, where the user's ramp
    // starts: the row at 0 that repeats the starting tempo still starts the ramp. The song ends
    // on a step, which still plays where the target's tempo clip would end.
    ExportLibrary library;
    Project project;
    const auto id = storeLiveTempoSet (library, "Ramp from the start", 80.0,
                                       { { 0.0, 80.0 }, { 4.0, 160.0 }, { 8.0, 160.0 }, { 8.0, 100.0 } }, project);
    ASSERT_NE (id, 0);
    const auto base = *parseNumberText (*project.tempo);
    struct Case
    {
        ExportFormat format;
        double within; // seconds
    };
    // Logic holds steps, each within a tick at 160 BPM; the others hold the ramp itself.
    const Case cases[] = { { ExportFormat::abletonLiveSet, 1e-6 }, { ExportFormat::dawProject, 1e-6 },
                           { ExportFormat::logicProProject, 60.0 / (960.0 * 160.0) },
                           { ExportFormat::flStudioProject, 1e-6 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (exportFormatName (c.format).toStdString());
        const auto result = library.run (library.request (id, "Ramp " + juce::String ((int) c.format), c.format));
        ASSERT_TRUE (result.error.isEmpty()) << result.error;
        const auto scan = scanProjectFile (writtenFile (result, c.format), nullptr, nullptr, {});
        ASSERT_TRUE (scan.error.isEmpty()) << scan.error;
        const auto back = [&] (double beat) { return liveSecondsAt (scan.project.tempoChanges, base, beat); };
        EXPECT_LE (worstAgainstLive (back, project.tempoChanges, base, 12.0, 0.125), c.within);
        // Only Logic holds the ramp otherwise, as steps, and its report says so.
        EXPECT_EQ (reportOf (result).contains ("A tempo ramp was split into steps so it plays the same in the target DAW."),
                   c.format == ExportFormat::logicProProject);
    }
    // REAPER ramps linearly in time: its envelope, read as REAPER plays it, within a millisecond.
    const auto result = library.run (library.request (id, "Ramp REAPER", ExportFormat::reaperProject));
    ASSERT_TRUE (result.error.isEmpty()) << result.error;
    const auto envelope = reaperTempoEnvelopeOf (fileBytes (writtenFile (result, ExportFormat::reaperProject)));
    const auto reaper = [&] (double beat) { return reaperSecondsAt (envelope, base, beat); };
    EXPECT_LT (worstAgainstLive (reaper, project.tempoChanges, base, 12.0, 0.125), 0.001);
}

TEST (ProjectExportTempo, ADenseLiveTempoCourseIsStoredInOneRowAndLoadsAndExportsAsTheReadGaveIt)
{
    // 3,000 points: ramps, steps (two events at one time) and long 17-digit times, as Live writes them.
    std::vector<std::pair<double, double>> events;
    for (int k = 0; k < 3000; ++k)
        events.emplace_back ((k / 2) * 0.0700661317848817883, 60.25 + (k * 7) % 121);
    ExportLibrary library;
    Project project;
    const auto id = storeLiveTempoSet (library, "Dense tempo", 120.0, events, project);
    ASSERT_NE (id, 0);
    const auto scan = scanProjectFile (library.sources().getChildFile ("Dense tempo.als"), nullptr, nullptr, {});
    ASSERT_TRUE (scan.error.isEmpty()) << scan.error;
    ASSERT_GE (scan.project.tempoChanges.size(), 3000u);

    const auto count = [&] (const juce::String& sql)
    {
        SarnikDatabase::Statement statement (library.db, sql.toRawUTF8());
        return statement.stmt != nullptr && sqlite3_step (statement.stmt) == SQLITE_ROW
                   ? sqlite3_column_int64 (statement.stmt, 0)
                   : (sqlite3_int64) -1;
    };
    EXPECT_EQ (count ("SELECT count(*) FROM project_tempo_changes WHERE project_id = " + juce::String (id)), 0);
    EXPECT_EQ (count ("SELECT change_count FROM project_tempo_packs WHERE project_id = " + juce::String (id)),
               (sqlite3_int64) scan.project.tempoChanges.size());

    // Loaded, every change is the one the read gave, in its order.
    ASSERT_EQ (project.tempoChanges.size(), scan.project.tempoChanges.size());
    for (std::size_t i = 0; i < project.tempoChanges.size(); ++i)
    {
        const auto& a = project.tempoChanges[i];
        const auto& b = scan.project.tempoChanges[i];
        ASSERT_TRUE (a.time == b.time && a.kind == b.kind && a.tempo == b.tempo && a.form == b.form
                     && a.numerator == b.numerator && a.denominator == b.denominator && a.origin == b.origin)
            << "change " << i << ": " << a.time.value_or ("-") << " " << a.tempo.value_or ("-");
    }

    // REAPER takes the whole course in a file in proportion to it; DAWproject, read back, plays
    // the course the read gave as this program plays it.
    const auto result = library.run (library.request (id, "Dense", ExportFormat::reaperProject));
    ASSERT_TRUE (result.error.isEmpty()) << result.error;
    const auto envelope = reaperTempoEnvelopeOf (fileBytes (writtenFile (result, ExportFormat::reaperProject)));
    EXPECT_GE (envelope.size(), scan.project.tempoChanges.size() / 2);
    EXPECT_LE (envelope.size(), 3 * scan.project.tempoChanges.size());

    const auto base = *parseNumberText (*project.tempo);
    const auto source = buildTempoMap (base, scan.project.tempoChanges);
    const auto written = library.run (library.request (id, "Dense", ExportFormat::dawProject));
    ASSERT_TRUE (written.error.isEmpty()) << written.error;
    const auto back = scanProjectFile (writtenFile (written, ExportFormat::dawProject), nullptr, nullptr, {});
    ASSERT_TRUE (back.error.isEmpty()) << back.error;
    const auto target = buildTempoMap (*parseNumberText (back.project.tempo.value_or ("")), back.project.tempoChanges);
    double worst = 0.0;
    for (double beat = 0.0; beat <= 110.0; beat += 0.125)
        worst = std::max (worst, std::abs (target.secondsAt (beat) - source.secondsAt (beat)));
    EXPECT_LT (worst, 0.001);

    // A damaged packed course is named when the project loads, and the export refuses with it.
    library.sql ("CREATE TEMP TABLE kept AS SELECT * FROM project_tempo_packs;"
                 "DELETE FROM project_tempo_packs;"
                 "INSERT INTO project_tempo_packs SELECT project_id, change_count, substr(changes_pack, 1, 4000) FROM kept;");
    Project damaged;
    EXPECT_TRUE (loadProjectFromDatabase (library.db, id, damaged).contains ("Tempoverlauf nicht lesbar"));
    library.target().deleteRecursively();
    const auto refused = library.run (library.request (id, "Dense", ExportFormat::reaperProject));
    EXPECT_TRUE (refused.error.isNotEmpty());
}

TEST (ProjectExportTempo, ADenseLiveTempoCourseIsStoredAsItsEventsOneByOne)
{
    // Enough events for the check and the read to take them side by side: ramps, steps (two
    // events at one time) and runs of one tempo, each change still made from its own event and
    // the next one's, in order.
    std::vector<std::pair<double, double>> events;
    for (int k = 0; k < 40000; ++k)
        events.emplace_back ((k - k / 7) * 0.25, k % 5 == 0 ? 120.0 : 90.0 + (k * 13) % 61);
    ExportLibrary library;
    Project project;
    const auto id = storeLiveTempoSet (library, "Dense tempo", 100.0, events, project);
    ASSERT_NE (id, 0);

    // The value before the arrangement starts the course at beat 0, before the event there.
    std::vector<std::pair<double, double>> course{{0.0, 100.0}};
    course.insert (course.end(), events.begin(), events.end());
    ASSERT_EQ (project.tempoChanges.size(), course.size());
    for (std::size_t i = 0; i < course.size(); ++i)
    {
        const auto& change = project.tempoChanges[i];
        const bool ramps = i + 1 < course.size() && course[i + 1].first > course[i].first
                           && course[i + 1].second != course[i].second;
        ASSERT_TRUE (change.kind == "tempo" && change.origin == "ableton" && change.time && change.tempo) << i;
        ASSERT_EQ (*parseNumberText (*change.time), course[i].first) << i;
        ASSERT_EQ (*parseNumberText (*change.tempo), course[i].second) << i;
        ASSERT_EQ (change.form, ramps ? "ramp" : "jump") << i;
    }
}

TEST (ProjectExportTempo, ALiveTempoStepStaysAStepInTheTempoMapAndInTheWrittenCourse)
{
    // Live draws a step as two events at one time: the ramp before it ends at the first value,
    // and the second holds or ramps on from there.
    struct Shape
    {
        const char* name;
        std::vector<std::pair<double, double>> events; // beat, tempo; Live ramps between them
    };
    const Shape shapes[] = {
        { "a step up", { { 0, 100 }, { 4, 120 }, { 4, 160 }, { 8, 160 } } },
        { "a step down", { { 0, 160 }, { 4, 140 }, { 4, 90 }, { 8, 120 } } },
        { "a step at beat 0", { { 0, 90 }, { 0, 150 }, { 6, 110 } } },
        { "a step right after a ramp", { { 0, 80 }, { 2, 80 }, { 5, 160 }, { 5, 120 }, { 9, 120 } } },
        { "two steps at one time", { { 0, 100 }, { 4, 130 }, { 4, 200 }, { 4, 90 }, { 8, 150 } } },
    };
    for (const auto& shape : shapes)
    {
        SCOPED_TRACE (shape.name);
        ExportLibrary library;
        Project project;
        const auto id = storeLiveTempoSet (library, "Steps", shape.events.front().second, shape.events, project);
        ASSERT_NE (id, 0);
        ASSERT_TRUE (project.tempoAutomated);
        const auto base = *parseNumberText (*project.tempo);
        const auto live = [&] (double beat) { return liveSecondsAt (project.tempoChanges, base, beat); };
        const auto beats = [] (auto&& each)
        {
            for (double beat = 0.0; beat <= 16.0; beat += 0.25)
                each (beat);
        };

        // The program's own map of the stored course, which the MIDI and audio exports play by.
        const auto stored = buildTempoMap (base, project.tempoChanges);
        beats ([&] (double beat) { EXPECT_NEAR (stored.secondsAt (beat), live (beat), 1e-9) << beat; });

        // REAPER: the written envelope as REAPER plays it.
        {
            const auto result = library.run (library.request (id, "Steps", ExportFormat::reaperProject));
            ASSERT_TRUE (result.error.isEmpty()) << result.error;
            const auto text = fileBytes (writtenFile (result, ExportFormat::reaperProject));
            const auto envelope = reaperTempoEnvelopeOf (text);
            ASSERT_FALSE (envelope.empty()) << text;
            beats ([&] (double beat) { EXPECT_NEAR (reaperSecondsAt (envelope, base, beat), live (beat), 0.001) << beat << text; });
            EXPECT_FALSE (reportOf (result).contains ("invalid endpoint"));

            // Read back into the library, the written project keeps the step.
            const auto scan = scanProjectFile (writtenFile (result, ExportFormat::reaperProject), nullptr, nullptr, {});
            ASSERT_TRUE (scan.error.isEmpty()) << scan.error;
            ASSERT_TRUE (scan.project.tempoMapComplete);
            const auto readBase = scan.project.tempo ? *parseNumberText (*scan.project.tempo) : base;
            const auto read = buildTempoMap (readBase, scan.project.tempoChanges);
            beats ([&] (double beat) { EXPECT_NEAR (read.secondsAt (beat), live (beat), 0.001) << beat << text; });
        }

        // DAWproject and Live: the written file read back, its course played as Live plays it.
        for (const auto format : { ExportFormat::dawProject, ExportFormat::abletonLiveSet })
        {
            SCOPED_TRACE (exportFormatName (format));
            library.target().deleteRecursively();
            const auto result = library.run (library.request (id, "Steps", format));
            ASSERT_TRUE (result.error.isEmpty()) << result.error;
            EXPECT_FALSE (reportOf (result).contains ("invalid endpoint"));
            const auto scan = scanProjectFile (writtenFile (result, format), nullptr, nullptr, {});
            ASSERT_TRUE (scan.error.isEmpty()) << scan.error;
            const auto readBase = scan.project.tempo ? *parseNumberText (*scan.project.tempo) : base;
            beats ([&] (double beat)
                   { EXPECT_NEAR (liveSecondsAt (scan.project.tempoChanges, readBase, beat), live (beat), 0.001) << beat; });
        }
    }
}

TEST (ProjectExportTempo, ACourseThatChangesOnlyAfterBeatZeroStartsWithItsOwnTempoAtZero)
{
    // 120 BPM from the start, 140 from beat 2: a program holds the first point's value before it, so the
    // written course must say 120 at 0 itself, not only in the project's starting tempo.
    ExportLibrary library;
    const auto id = storeRenoiseWithTempoCommands (library);
    ASSERT_NE (id, 0);
    for (const auto format : { ExportFormat::reaperProject, ExportFormat::dawProject })
    {
        SCOPED_TRACE (exportFormatName (format));
        library.target().deleteRecursively();
        const auto result = library.run (library.request (id, "Song", format));
        ASSERT_TRUE (result.error.isEmpty()) << result.error;
        const auto file = writtenFile (result, format);

        // The first point of the written course, as the target's own reading takes it: (time, tempo, held).
        std::optional<std::tuple<double, double, bool>> first;
        if (format == ExportFormat::reaperProject)
        {
            juce::StringArray lines;
            lines.addLines (file.loadFileAsString());
            bool inEnvelope = false;
            for (const auto& line : lines)
            {
                const auto text = line.trim();
                inEnvelope = inEnvelope || text == "<TEMPOENVEX";
                if (inEnvelope && text.startsWith ("PT "))
                {
                    const auto parts = juce::StringArray::fromTokens (text, " ", "");
                    first = std::make_tuple (parts[1].getDoubleValue(), parts[2].getDoubleValue(), parts[3] == "1");
                    break;
                }
            }
        }
        else
        {
            juce::ZipFile zip (file);
            const auto* entry = zip.getEntry ("project.xml");
            ASSERT_NE (entry, nullptr);
            std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (*entry));
            const auto xml = juce::parseXML (in->readEntireStreamAsString());
            ASSERT_NE (xml, nullptr);
            const auto* automation = xml->getChildByName ("Arrangement") == nullptr
                                         ? nullptr
                                         : xml->getChildByName ("Arrangement")->getChildByName ("TempoAutomation");
            ASSERT_NE (automation, nullptr);
            if (const auto* point = automation->getChildByName ("RealPoint"))
                first = std::make_tuple (point->getDoubleAttribute ("time", -1.0), point->getDoubleAttribute ("value"),
                                         point->getStringAttribute ("interpolation") == "hold");
        }
        ASSERT_TRUE (first.has_value());
        EXPECT_EQ (std::get<0> (*first), 0.0);
        EXPECT_EQ (std::get<1> (*first), 120.0);
        EXPECT_TRUE (std::get<2> (*first));

        // Read back here, the course still starts at 120 and turns to 140 at beat 2.
        const auto scan = scanProjectFile (file, nullptr, nullptr, {});
        ASSERT_TRUE (scan.error.isEmpty()) << scan.error;
        std::vector<std::pair<double, double>> tempos;
        for (const auto& row : scan.project.tempoChanges)
            if (row.kind == "tempo" && row.time && row.tempo)
                tempos.emplace_back (*parseNumberText (*row.time), *parseNumberText (*row.tempo));
        ASSERT_GE (tempos.size(), 2u);
        EXPECT_EQ (tempos.front(), std::make_pair (0.0, 120.0));
        EXPECT_TRUE (std::find_if (tempos.begin(), tempos.end(),
                                   [] (const auto& t) { return std::abs (t.first - 2.0) < 1e-6 && t.second == 140.0; })
                     != tempos.end());
    }
}

} // namespace sarnik

namespace sarnik
{
namespace
{
/** What a written file holds of a tempo course: ramps of its own kind and steps, counted. */
struct HeldTempo
{
    int ramps = 0;
    int steps = 0;
};

HeldTempo heldTempoOf (const DawExportResult& result, ExportFormat format)
{
    HeldTempo held;
    const auto file = writtenFile (result, format);
    if (format == ExportFormat::reaperProject)
    {
        // Shape 0 ramps linearly in time to the next point; the last point ends the course.
        const auto envelope = reaperTempoEnvelopeOf (fileBytes (file));
        for (std::size_t i = 0; i + 1 < envelope.size(); ++i)
            ++(std::get<2> (envelope[i]) == 0 ? held.ramps : held.steps);
        return held;
    }
    const auto scan = scanProjectFile (file, nullptr, nullptr, {});
    for (std::size_t i = 0; i + 1 < scan.project.tempoChanges.size(); ++i)
        if (scan.project.tempoChanges[i].kind == "tempo")
            ++(scan.project.tempoChanges[i].form == "ramp" ? held.ramps : held.steps);
    return held;
}
} // namespace

TEST (ProjectExportTempo, EachReportSaysWhatItsWrittenFileHoldsOfATempoRamp)
{
    ExportLibrary library;
    Project live;
    const auto fromLive = storeLiveTempoSet (library, "Live ramp", 100.0, {{0.0, 100.0}, {8.0, 140.0}, {16.0, 140.0}}, live);
    ASSERT_NE (fromLive, 0);
    // REAPER ramps linearly in time: from 100 to 140 BPM over 6 s.
    const auto fromReaper = library.storeReaper (
        "REAPER ramp", test::reaperText ("TEMPO 100 4 4\n<TEMPOENVEX\nACT 1\nPT 0 100 0\nPT 6 140 1\n>",
                                         "<TRACK\nNAME Keys\n<ITEM\nPOSITION 0\nLENGTH 12\n<SOURCE MIDI\nHASDATA 1 960 QN\n"
                                         "E 0 90 3c 60\nE 15360 80 3c 00\n>\n>\n>\n"));
    ASSERT_NE (fromReaper, 0);
    const auto pieces = "A tempo ramp was cut into straight-line pieces so it plays the same in the target DAW.";
    const auto steps = "A tempo ramp was split into steps so it plays the same in the target DAW.";
    for (const auto& [source, id] : {std::pair {"Live", fromLive}, std::pair {"REAPER", fromReaper}})
        for (const auto format : allFormats)
        {
            const auto label = juce::String (source) + " to " + exportFormatName (format);
            SCOPED_TRACE (label);
            const auto result = library.run (library.request (id, label, format));
            ASSERT_TRUE (result.error.isEmpty()) << result.error;
            const auto held = heldTempoOf (result, format);
            const auto report = reportOf (result);
            // Logic holds steps; a target whose ramps are of the other kind holds the ramp in pieces of its own.
            const bool otherKind = (format == ExportFormat::reaperProject) != (juce::String (source) == "REAPER");
            if (format == ExportFormat::logicProProject)
            {
                EXPECT_EQ (held.ramps, 0);
                EXPECT_GT (held.steps, 8);
            }
            else
                EXPECT_EQ (held.ramps > 1, otherKind) << held.ramps;
            EXPECT_EQ (report.contains (pieces), held.ramps > 1) << report;
            EXPECT_EQ (report.contains (steps), held.ramps == 0) << report;
            EXPECT_FALSE (report.contains ("tempo ramps were")) << report;
            library.target().deleteRecursively();
        }

    // Logic's steps play REAPER's ramp where REAPER plays it, within a millisecond.
    const auto result = library.run (library.request (fromReaper, "REAPER to Logic", ExportFormat::logicProProject));
    ASSERT_TRUE (result.error.isEmpty()) << result.error;
    const auto scan = scanProjectFile (writtenFile (result, ExportFormat::logicProProject), nullptr, nullptr, {});
    const std::vector<std::tuple<double, double, int>> source {{0.0, 100.0, 0}, {6.0, 140.0, 1}};
    double worst = 0.0;
    for (double beat = 0.0; beat <= 16.0; beat += 0.125)
        worst = std::max (worst, std::abs (liveSecondsAt (scan.project.tempoChanges, 100.0, beat)
                                           - reaperSecondsAt (source, 100.0, beat)));
    EXPECT_LT (worst, 0.001);
}
} // namespace sarnik

namespace sarnik
{
namespace
{
/** The ramps the report says it cut into pieces (straight lines or, for Logic, steps); 0 when it says none. */
int rampsSaidCut (const juce::String& report)
{
    for (const auto& line : reportLines (report))
    {
        if (line.startsWith ("A tempo ramp was cut into straight-line pieces")
            || line.startsWith ("A tempo ramp was split into steps"))
            return 1;
        if (line.contains (" tempo ramps were cut into straight-line pieces") || line.contains (" tempo ramps were split into steps"))
            return line.upToFirstOccurrenceOf (" ", false, false).getIntValue();
        if (line.startsWith ("Tempo ramps cut into straight-line pieces: "))
            return line.fromFirstOccurrenceOf (": ", false, false).getIntValue();
    }
    return 0;
}
} // namespace

TEST (ProjectExportTempo, EveryReportCountsTheRampsItsFileHoldsOtherwiseThanTheSource)
{
    // Real sets and songs with ramps, and a REAPER song of three steep ramps linear in time. A ramp
    // that changes its tempo and is of the other kind than the target's own is held in pieces, and
    // Logic holds every such ramp as steps; the report counts exactly those, where the file holds the
    // course at all.
    ExportLibrary library;
    std::vector<std::pair<juce::String, std::int64_t>> songs;
    for (const auto& [folder, name] : {std::pair {"ableton", "automation.als"}, std::pair {"ableton", "live8-patch-markers-auto.als"},
                                       std::pair {"ableton", "live9-patch-2-0point.als"}, std::pair {"fl", "auto-basic.flp"}})
        if (const auto file = test::fixtureFile (folder, name); ! test::fixtureMissing (file))
            songs.push_back ({name, library.storeCopy (file)});
    songs.push_back ({"REAPER ramps", library.storeReaper ("ramps", test::reaperText ("TEMPO 100 4 4\n<TEMPOENVEX\nACT 1\n"
                                                                                       "PT 0 100 0\nPT 8 160 1\nPT 12 160 0\n"
                                                                                       "PT 20 120 1\nPT 24 120 0\nPT 30 170 1\n>",
                                                                                       test::reaperMidiTrack ("Keys")))});
    for (const auto& [name, id] : songs)
    {
        ASSERT_NE (id, 0) << name;
        Project project;
        ASSERT_EQ (loadProjectFromDatabase (library.db, id, project), "");
        for (const auto format : allFormats)
        {
            const auto label = name + " to " + exportFormatName (format);
            SCOPED_TRACE (label);
            auto request = library.request (id, name, format);
            request.tempoMode = 2;
            const auto result = library.run (request);
            ASSERT_TRUE (result.error.isEmpty()) << result.error;
            const auto held = heldTempoOf (result, format);
            int otherKind = 0;
            for (std::size_t i = 0; i < project.tempoChanges.size(); ++i)
            {
                const auto& row = project.tempoChanges[i];
                if (row.kind != "tempo" || row.form != std::optional<std::string> ("ramp"))
                    continue;
                auto next = i + 1;
                while (next < project.tempoChanges.size() && project.tempoChanges[next].kind != "tempo")
                    ++next;
                if (next == project.tempoChanges.size() || project.tempoChanges[next].tempo == row.tempo)
                    continue;
                const bool linearInTime = row.origin == "reaper";
                otherKind += format == ExportFormat::logicProProject || (format == ExportFormat::reaperProject) != linearInTime ? 1 : 0;
            }
            const bool holdsCourse = held.ramps + held.steps > 0;
            EXPECT_EQ (rampsSaidCut (reportOf (result)), holdsCourse ? otherKind : 0) << reportOf (result);
            library.target().deleteRecursively();
        }
    }
}
} // namespace sarnik
