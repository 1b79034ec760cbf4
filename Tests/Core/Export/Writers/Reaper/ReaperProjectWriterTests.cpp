// The REAPER project as a whole: the header, the tempo envelope, markers,
// folders, routing, plugins that sit on no written track, the counts, and the
// file written under a temporary name and moved into place.

#include "ReaperWriterTestSupport.h"

#include "Core/Export/Writers/Reaper/ReaperProjectText.h"
#include "Core/Formats/NumberText.h"
#include "Core/Readers/Reaper/ReaperFile.h"

#include <cmath>

namespace
{
using namespace sarnik;
using namespace sarnik::test;

/** A row as the library stores it: time, kind, tempo, form, signature, origin. */
TempoChangeRow tempoRow (const char* time, const char* bpm, const char* form, const char* origin = "")
{
    // The zero signature marks a row that only sets a tempo. An origin left out stays empty, which
    // the ramp cases below use as an unknown origin.
    return {time, "tempo", bpm, form, 0, 0, origin};
}

// Tempo and form stay unset, so such a row must take the tempo in force from the rows around it.
TempoChangeRow metreRow (const char* time, int numerator, int denominator)
{
    return {time, "signature", std::nullopt, std::nullopt, numerator, denominator, {}};
}

// Comparing the whole text fixes the plain timeline at 120 BPM in 4/4. The tests below build on
// it, so one beat lasts half a second wherever they expect seconds.
TEST (ReaperProjectWriter, AProjectWithoutChangesMarkersOrTracksIsThreeLinesWithCrLf)
{
    TempFolder folder;
    const auto written = writeReaper (plainExportTimeline(), folder);
    EXPECT_EQ (written.result.error, "");
    EXPECT_EQ (written.text, "<REAPER_PROJECT 0.1 \"7.0\" 0\r\n  TEMPO 120 4 4\r\n>\r\n");
    // The temporary file must be gone once the project has its final name.
    EXPECT_FALSE (folder.file ("project.rpp.tmp").exists());
}

// Each case gives stored rows in beats and expects the exact envelope lines in seconds, together
// with the reasons and notices the writer reports for them.
TEST (ReaperProjectWriter, TempoAndSignatureRowsBecomeEnvelopePointsInSeconds)
{
    struct Case
    {
        const char* name;
        std::vector<TempoChangeRow> rows;
        // Set on the timeline beside the rows. The cases with only a signature leave tempo false
        // and still expect an envelope.
        bool tempo, metre;
        std::vector<std::string> points;
        // One entry for each row left out or ramp not kept, in the order reported.
        std::vector<std::string> reasons;
        std::size_t notices;
    };
    // A point holds seconds, BPM, shape and signature code. Shape 1 holds the tempo and 0 ramps to
    // the next point. The code is denominator * 65536 + numerator: 6/8 gives 8 * 65536 + 6 =
    // 524294 and 3/4 gives 262147, while a numerator of 70000 does not fit and leaves 0. In the
    // case with rows out of order, four beats at 120 last 2 seconds and four at 100 last 2.4, so
    // beat 8 falls at 4.4.
    const std::vector<Case> cases{
        // Before its first point REAPER plays the first point's tempo, so a course that changes later starts with its own.
        {"a jump to 140 at beat 8", {tempoRow ("8", "140", "jump")}, true, false, {"    PT 0 120 1 0 0", "    PT 4 140 1 0 0"}, {}, 0},
        {"a 6/8 signature alone carries the tempo in force",
         {metreRow ("4", 6, 8)},
         false,
         true,
         {"    PT 0 120 1 0 0", "    PT 2 120 1 524294 0"},
         {},
         0},
        {"a signature beside a tempo at one beat is one point",
         {tempoRow ("0", "100", "jump"), metreRow ("0", 3, 4)},
         true,
         true,
         {"    PT 0 100 1 262147 0"},
         {},
         0},
        {"a signature beyond 16 bits has no code",
         {metreRow ("4", 70000, 4)},
         false,
         true,
         {"    PT 0 120 1 0 0", "    PT 2 120 1 0 0"},
         {},
         0},
        // Linear in time, 8 beats from 120 to 140 BPM last 8 * 120 / (120 + 140) seconds.
        {"a time-linear ramp stays one ramp",
         {tempoRow ("0", "120", "ramp", "reaper"), tempoRow ("8", "140", "jump", "reaper")},
         true,
         false,
         {"    PT 0 120 0 0 0", "    PT 3.6923076923076925 140 1 0 0"},
         {},
         0},
        {"rows out of order, two tempos at one beat apart: the later one, beside the signature",
         {tempoRow ("8", "140", "jump"), tempoRow ("4", "100", "jump"), metreRow ("8", 3, 4), tempoRow ("8", "90", "jump")},
         true,
         true,
         {"    PT 0 120 1 0 0", "    PT 2 100 1 0 0", "    PT 4.4 90 1 262147 0"},
         {},
         0},
        {"an unreadable tempo and a negative time are left out",
         {tempoRow ("2", "fast", "jump"), tempoRow ("-1", "90", "jump"), tempoRow ("8", "140", "jump")},
         true,
         false,
         {"    PT 0 120 1 0 0", "    PT 4 140 1 0 0"},
         {"Tempo change has an invalid position or tempo", "Tempo change has an invalid position or tempo"},
         0},
        {"tempos in other number forms are read, none at or below zero",
         {tempoRow ("0", "1.2e2", "jump"), tempoRow ("2", "0", "jump"), tempoRow ("4", "-90", "jump"),
          tempoRow ("6", "+90", "jump"), tempoRow ("8", "1e400", "jump")},
         true,
         false,
         {"    PT 0 120 1 0 0", "    PT 3 90 1 0 0"},
         {"Tempo change has an invalid position or tempo", "Tempo change has an invalid position or tempo",
          "Tempo change has an invalid position or tempo"},
         0},
        {"a ramp without an end",
         {tempoRow ("0", "120", "ramp", "ableton")},
         true,
         false,
         {"    PT 0 120 1 0 0"},
         {"Tempo ramp has no endpoint"},
         0},
        // REAPER plays a kept ramp linear in time: 4 beats from 120 to 60 BPM last 4 * 120 / 180 seconds;
        // the report says so and how far a ramp meant linear in beats would land.
        {"a ramp of unknown origin is kept and named",
         {tempoRow ("0", "120", "ramp"), tempoRow ("4", "60", "jump")},
         true,
         false,
         {"    PT 0 120 0 0 0", "    PT 2.6666666666666665 60 1 0 0"},
         {},
         2},
    };
    for (const auto& c : cases)
    {
        auto timeline = plainExportTimeline();
        timeline.tempoChanges = c.rows;
        timeline.tempoAutomated = c.tempo;
        timeline.metreAutomated = c.metre;
        TempFolder folder;
        const auto written = writeReaper (timeline, folder);
        EXPECT_EQ (written.linesStarting ("    PT "), c.points) << c.name;
        // One envelope is expected in every case, even where a single point is left.
        EXPECT_EQ (written.linesStarting ("  <TEMPOENVEX").size(), 1u) << c.name;
        EXPECT_EQ (written.reasons(), c.reasons) << c.name;
        // Each reason here counts as one omitted item; notices are not counted, as the ramp of
        // unknown origin shows with two notices and no omission.
        EXPECT_EQ (written.result.itemsOmitted, (std::int32_t)c.reasons.size()) << c.name;
        EXPECT_EQ (written.result.notices.size(), c.notices) << c.name;
    }
}

// A ramp linear in beats is curved over time, while REAPER's ramps are straight in time. The
// written steps are therefore parsed again and compared with the timeline's own seconds at the
// same beats.
TEST (ReaperProjectWriter, ABeatLinearRampIsSplitIntoStepsThatReaperPlaysOnTheirBeats)
{
    auto timeline = plainExportTimeline();
    timeline.tempoAutomated = true;
    // Linear in beats from 120 to 60 over 16 beats, the ramp lasts 16 * ln 2, about 11.09 seconds.
    // One straight line in time would take 16 * 120 / 180, about 10.67 seconds, and shift
    // everything after it.
    timeline.tempoChanges = {tempoRow ("0", "120", "ramp", "ableton"), tempoRow ("16", "60", "jump", "ableton")};
    // Placed four beats past the ramp's end, so an error in the ramp's total length would show in
    // its position.
    timeline.markers = {{20.0, "After"}};
    TempFolder folder;
    const auto written = writeReaper (timeline, folder);
    // As many steps as keep the ramp within a tick of the source, no fixed 32.
    const auto points = written.linesStarting ("    PT ").size();
    // More than two points means the ramp was really cut; fewer than 33 means fewer than 32
    // pieces.
    ASSERT_GT (points, 2u);
    ASSERT_LT (points, 33u);
    const auto pieces = (double) (points - 1);
    EXPECT_EQ (written.result.notices,
               std::vector<std::string>{"A tempo ramp was cut into straight-line pieces so it plays the same in the target DAW."});

    // Read as REAPER reads it (ramps linear in time), every step and the
    // marker after the ramp sit on their beats, and near the source's seconds.
    const auto parsed = parseReaperProject (written.text.data(), written.text.size());
    ASSERT_TRUE (parsed.project.has_value());
    const auto& tempo = parsed.project->tempo;
    // The parser must find every written point, since the loop below uses the line count to index
    // this list.
    ASSERT_EQ (tempo.size(), points);
    // The pieces last alike in the source's time: Live's ramp slows by the same factor in
    // equal times, so a piece's end k pieces on has the tempo 120 x (1/2)^(k / pieces).
    const auto total = timeline.secondsAtBeat (16.0);
    for (std::size_t k = 0; k < points; ++k)
    {
        const auto beat = reaperBeatsAt (tempo, tempo[k].time);
        // The tolerance is one tick of 960 to the beat at 120 BPM, about 0.52 milliseconds. Every
        // point must meet it, the odd ones included.
        EXPECT_NEAR (tempo[k].time, timeline.secondsAtBeat (beat), 60.0 / (960.0 * 120.0)) << k;
        // Every point but the last starts a ramp to its successor; the last one holds 60 BPM from
        // beat 16 on.
        EXPECT_EQ (tempo[k].shape, k + 1 < points ? 0 : 1) << k;
        // Odd points are the bends between the ends and need not lie exactly on the curve, so only
        // even points go on to the strict checks.
        if (k % 2 == 1)
            continue;
        // The pieces' ends on the source's curve, where their share of its time has passed.
        EXPECT_NEAR (tempo[k].time, total * (double) k / pieces, 1e-9) << k;
        // Halfway through the ramp's time this gives 120 * sqrt (0.5), about 84.85 BPM. The check
        // below reaches the same tempo from the beat, about 9.37.
        EXPECT_NEAR (tempo[k].bpm, 120.0 * std::pow (0.5, (double) k / pieces), 1e-9) << k;
        // The source's tempo there: linear in its beats.
        EXPECT_NEAR (tempo[k].bpm, 120.0 - 60.0 * beat / 16.0, 1e-6) << k;
    }
    const auto markers = written.linesStarting ("  MARKER ");
    ASSERT_EQ (markers.size(), 1u);
    const std::string head = "  MARKER 1 ";
    ASSERT_EQ (markers[0].rfind (head, 0), 0u);
    // The seconds are the text between the marker's number and the next space; they are turned
    // back into beats through the parsed tempo points.
    const auto seconds =
        parseNumberText (markers[0].substr (head.size(), markers[0].find (' ', head.size()) - head.size()));
    ASSERT_TRUE (seconds.has_value());
    EXPECT_NEAR (reaperBeatsAt (tempo, *seconds), 20.0, 1e-9);
}

// At 120 BPM beats 4 and 8 become 2 and 4 seconds. Numbers are given only to markers that are
// written, so the last of the five is number 2. A name containing double quotes is wrapped in
// single quotes, and its line break becomes a space with a notice.
TEST (ReaperProjectWriter, MarkersAreNumberedInSecondsAndAnInvalidPositionIsLeftOut)
{
    auto timeline = plainExportTimeline();
    timeline.markers = {
        {4.0, "Verse"}, {-1.0, "Before"}, {std::nan (""), ""}, {INFINITY, "Far"}, {8.0, "Two\nlines \"quoted\""}};
    TempFolder folder;
    const auto written = writeReaper (timeline, folder);
    EXPECT_EQ (written.linesStarting ("  MARKER "),
               (std::vector<std::string>{"  MARKER 1 2 \"Verse\" 0", "  MARKER 2 4 'Two lines \"quoted\"' 0"}));
    ASSERT_EQ (written.result.omissions.size(), 3u);
    EXPECT_EQ (written.result.omissions[0].item, "Before");
    // The marker without a name is reported under the general word, so its line in the report is
    // not blank.
    EXPECT_EQ (written.result.omissions[1].item, "Marker");
    for (const auto& omission : written.result.omissions)
        EXPECT_EQ (omission.reason, "Marker has an invalid position");
    EXPECT_EQ (written.result.notices, std::vector<std::string>{"Marker: REAPER name changed (line break to space)"});
    EXPECT_EQ (written.result.itemsOmitted, 3);
}

TEST (ReaperProjectWriter, GroupsOpenFoldersAndTheirLastMembersCloseThem)
{
    struct Case
    {
        const char* name;
        std::vector<ExportTrack> tracks;
        // The ISBUS line expected for each track, or an empty text where the track has none.
        std::vector<std::string> folderLines;
        std::vector<std::string> reasons;
    };
    // The pair 1 1 opens a folder; 2 with a negative number closes that many levels after the
    // track. In the nested case C is the last member of both Inner and Outer, so it carries -2 and
    // After lies outside them. A group is written flat, with a reason, when another track stands
    // between it and its member.
    const std::vector<Case> cases{
        {"a group of two",
         {reaperTrack ("G", "g"), reaperTrack ("A", "a", "g"), reaperTrack ("B", "b", "g")},
         {"    ISBUS 1 1", "", "    ISBUS 2 -1"},
         {}},
        {"an inner group as the last member of an outer one",
         {reaperTrack ("Outer", "o"), reaperTrack ("A", "a", "o"), reaperTrack ("Inner", "i", "o"),
          reaperTrack ("B", "b", "i"), reaperTrack ("C", "c", "i"), reaperTrack ("After", "z")},
         {"    ISBUS 1 1", "", "    ISBUS 1 1", "", "    ISBUS 2 -2", ""},
         {}},
        {"a parent that is missing",
         {reaperTrack ("A", "a", "nowhere")},
         {""},
         {"Track was not grouped because its parent is missing or invalid"}},
        {"a group whose members do not follow it",
         {reaperTrack ("G", "g"), reaperTrack ("X", "x"), reaperTrack ("A", "a", "g")},
         {"", "", ""},
         {"Group track was written without grouping because its children are not contiguous"}},
    };
    for (const auto& c : cases)
    {
        auto timeline = plainExportTimeline();
        timeline.tracks = c.tracks;
        TempFolder folder;
        const auto written = writeReaper (timeline, folder);
        for (std::size_t i = 0; i < c.tracks.size(); ++i)
        {
            const auto block = written.track (i);
            // The shortest block has four lines, which makes the fixed indexes below valid.
            ASSERT_GE (block.size(), 4u) << c.name;
            EXPECT_EQ (block[1], "    NAME \"" + c.tracks[i].name + "\"") << c.name;
            // The fourth line is either the folder line or, on a track without one, the end of the
            // block, which counts as empty here.
            EXPECT_EQ (block[3] == "  >" ? std::string() : block[3], c.folderLines[i]) << c.name << " track " << i;
        }
        EXPECT_EQ (written.reasons(), c.reasons) << c.name;
    }
}

TEST (ReaperProjectWriter, DestinationsBecomeMainSendsAndReceives)
{
    struct Case
    {
        const char* name;
        std::vector<ExportTrack> tracks;
        std::vector<ProjectChannel> channels;
        /** Per written track, its routing lines. */
        std::vector<std::vector<std::string>> routing;
    };
    // Takes the track by value and returns it with its destination set, so the cases can be
    // written inline.
    const auto routed = [] (ExportTrack track, std::string destination)
    {
        track.destination = std::move (destination);
        return track;
    };
    ProjectChannel master;
    // The destinations and the channels are joined by id: "m" reaches the master and "bus" the
    // effect channel, which itself leads to "m".
    master.id = "m";
    master.role = "master";
    ProjectChannel bus;
    bus.id = "bus";
    bus.name = "Bus";
    bus.role = "effect";
    bus.destination = "m";
    // The number before this tail is the index of the sending track, counted from zero; it is 0 in
    // both cases because A is written first.
    const std::string receiveTail = " 0 1 0 0 0 0 0 0 -1:U 0 -1 ''";
    // MAINSEND 0 0 switches the main send off when a receive on the target carries the signal
    // instead. Inside a folder the main send leads to the parent, so it suits a child routed to
    // its parent, while a child aimed at the master gets no routing line. Two tracks naming each
    // other would form a loop, and neither is given a line.
    const std::vector<Case> cases{
        {"a track routed to another track",
         {routed (reaperTrack ("A", "a"), "b"), reaperTrack ("B", "b")},
         {},
         {{"    MAINSEND 0 0"}, {"    AUXRECV 0" + receiveTail}}},
        {"a folder child routed to its parent",
         {reaperTrack ("G", "g"), routed (reaperTrack ("A", "a", "g"), "g")},
         {},
         {{}, {"    MAINSEND 1 0"}}},
        {"the master at the top and in a folder",
         {routed (reaperTrack ("G", "g"), "m"), routed (reaperTrack ("A", "a", "g"), "m")},
         {master},
         {{"    MAINSEND 1 0"}, {}}},
        {"two tracks naming each other",
         {routed (reaperTrack ("A", "a"), "b"), routed (reaperTrack ("B", "b"), "a")},
         {},
         {{}, {}}},
        {"a channel that is not the master is a track after the tracks",
         {routed (reaperTrack ("A", "a"), "bus")},
         {master, bus},
         {{"    MAINSEND 0 0"}, {"    AUXRECV 0" + receiveTail, "    MAINSEND 1 0"}}},
    };
    for (const auto& c : cases)
    {
        auto timeline = plainExportTimeline();
        timeline.tracks = c.tracks;
        timeline.channels = c.channels;
        TempFolder folder;
        const auto written = writeReaper (timeline, folder);
        for (std::size_t i = 0; i < c.routing.size(); ++i)
        {
            std::vector<std::string> lines;
            for (const auto& line : written.track (i))
                if (line.rfind ("    MAINSEND", 0) == 0 || line.rfind ("    AUXRECV", 0) == 0)
                    lines.push_back (line);
            EXPECT_EQ (lines, c.routing[i]) << c.name << " track " << i;
        }
        // No block may follow the expected ones, which also shows that the master channel is not
        // written as a track.
        EXPECT_TRUE (written.track (c.routing.size()).empty()) << c.name;
    }
}

// None of these plugins can be written, each for its own reason. The test fixes the order of the
// report, the name each entry falls back to and the counters it adds to.
TEST (ReaperProjectWriter, PluginsAreLeftOutOnTheirTrackOrAsNotExported)
{
    auto timeline = plainExportTimeline();
    timeline.tracks = {reaperTrack ("Lead", "lead")};
    timeline.pluginsLost = 3;
    const auto plugin =
        [] (std::string key, std::int32_t position, std::string name, std::string format, std::string omission = {})
    {
        PluginStateRecord record;
        record.trackKey = std::move (key);
        record.position = position;
        record.name = std::move (name);
        record.format = std::move (format);
        record.omission = std::move (omission);
        return record;
    };
    // Positions are given as 2, 0, 1 on purpose: the report must list the track's plugins by
    // position, not in the order they are stored.
    timeline.pluginStates = {plugin ("lead", 2, "Third", "vst3"), plugin ("lead", 0, "", "vst2"),
                             plugin ("lead", 1, "Second", "stock"), plugin ("", 0, "Master EQ", "vst3"),
                             plugin ("", 0, "", "vst3", "REAPER master effects are not supported")};
    TempFolder folder;
    const auto written = writeReaper (timeline, folder);
    ASSERT_EQ (written.result.error, "");
    // Lost plugins come first as a single entry, then those on the track, then those without one.
    // A plugin without a name is listed under its track's name, or as "Plugin" when it has no
    // track. Second has no settings either, but its format is the reason given. An omission
    // already on the record is passed on unchanged.
    const std::vector<std::vector<std::string>> expected{
        {"Plugins", "Source project changed or is unavailable; plugins were omitted", ""},
        {"Lead", "Plugin settings are empty", "track Lead"},
        {"Second", "This instrument cannot be written to REAPER", "track Lead"},
        {"Third", "Plugin settings are empty", "track Lead"},
        {"Master EQ", "Track was not exported", ""},
        {"Plugin", "REAPER master effects are not supported", ""},
    };
    ASSERT_EQ (written.result.omissions.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        const auto& omission = written.result.omissions[i];
        EXPECT_EQ ((std::vector<std::string>{omission.item, omission.reason, omission.location}), expected[i]) << i;
    }
    // The single entry for the lost plugins still counts as three, next to the five records.
    EXPECT_EQ (written.result.pluginsOmitted, 3 + 5);
    EXPECT_EQ (written.result.pluginsWritten, 0);
    // Plugins have their own counter and must not be counted again as items.
    EXPECT_EQ (written.result.itemsOmitted, 0);
    for (const auto& line : written.track (0))
        EXPECT_EQ (line.find ("FXCHAIN"), std::string::npos);
}

// The writer's marker omission comes before the one the timeline brought along, and both count as
// omitted items.
TEST (ReaperProjectWriter, TheTimelinesOwnOmissionsAndNoticesFollowTheWritersOwn)
{
    auto timeline = plainExportTimeline();
    timeline.omissions = {{"Clip", "Clip position is unknown or invalid", "track A, beat 1.0"}};
    timeline.notices = {"from the timeline"};
    timeline.markers = {{-2.0, "M"}};
    TempFolder folder;
    const auto written = writeReaper (timeline, folder);
    EXPECT_EQ (written.reasons(),
               (std::vector<std::string>{"Marker has an invalid position", "Clip position is unknown or invalid"}));
    EXPECT_EQ (written.result.notices, std::vector<std::string>{"from the timeline"});
    EXPECT_EQ (written.result.itemsOmitted, 2);
}

TEST (ReaperProjectWriter, TheNotesOfATrackThatBecameTheMasterAreEachLeftOutOnOneReportLine)
{
    auto timeline = plainExportTimeline();
    auto master = reaperTrack ("Main", "main");
    master.role = "master";
    master.notes = {{0.0, 1.0, 60, 100, 0, false, -1}, {2.0, 1.0, 62, 100, 0, false, -1}, {2.0, 1.0, 64, 100, 0, false, -1}};
    timeline.tracks.push_back (master);
    TempFolder folder;
    const auto written = writeReaper (timeline, folder);
    // The result keeps one omission for each note, even for the two that share beat 2; nothing is
    // merged at this stage.
    EXPECT_EQ (written.reasons(), std::vector<std::string> (3, "Master track content was not exported"));
    // Placed at their beats on the master's track, so that the report merges them into one line.
    std::vector<std::string> places;
    for (const auto& omission : written.result.omissions)
        places.push_back (omission.location);
    EXPECT_EQ (places, (std::vector<std::string> {"track Main, beat 0", "track Main, beat 2", "track Main, beat 2"}));
}

// All these plans aim at a file that already has content, so the last check shows that a refused
// export neither replaces nor empties it.
TEST (ReaperProjectWriter, AnInvalidPlanOrTargetTouchesNoFile)
{
    const std::string invalid = "The export plan or the target path is invalid";
    TempFolder folder;
    const auto target = folder.file ("project.rpp");
    ASSERT_TRUE (target.replaceWithText ("kept"));

    auto notBuilt = plainExportTimeline();
    notBuilt.ok = false;
    auto noTempo = plainExportTimeline();
    noTempo.tempo = 0.0;
    auto endless = plainExportTimeline();
    endless.tempo = INFINITY;
    auto lost = plainExportTimeline();
    lost.ok = false;
    lost.pluginsLost = 2;
    for (const auto* timeline : {&notBuilt, &noTempo, &endless})
        EXPECT_EQ (writeReaperExport (*timeline, target).error, invalid);
    // An empty juce::File names no path and is refused although the plan itself is valid.
    EXPECT_EQ (writeReaperExport (plainExportTimeline(), juce::File()).error, invalid);
    // A refused export still reports the plugins lost earlier: two in the count, one entry in the
    // list.
    const auto withLost = writeReaperExport (lost, target);
    EXPECT_EQ (withLost.error, invalid);
    EXPECT_EQ (withLost.pluginsOmitted, 2);
    EXPECT_EQ (withLost.omissions.size(), 1u);
    EXPECT_EQ (target.loadFileAsString(), "kept");
}

TEST (ReaperProjectWriter, AnExistingTargetIsReplacedAndAFailedWriteIsAnError)
{
    TempFolder folder;
    const auto target = folder.file ("project.rpp");
    ASSERT_TRUE (target.replaceWithText ("old"));
    // A temporary file left by an earlier run must be overwritten. Added to instead, its old text
    // would show in the exact comparison below.
    ASSERT_TRUE (folder.file ("project.rpp.tmp").replaceWithText ("left over"));
    EXPECT_EQ (writeReaperExport (plainExportTimeline(), target).error, "");
    EXPECT_EQ (target.loadFileAsString(), "<REAPER_PROJECT 0.1 \"7.0\" 0\r\n  TEMPO 120 4 4\r\n>\r\n");
    EXPECT_FALSE (folder.file ("project.rpp.tmp").exists());

    auto timeline = plainExportTimeline();
    timeline.markers = {{-1.0, "M"}};
    // The folder does not exist, so the temporary file itself cannot be written. The omissions
    // gathered before that point are still returned with the error.
    const auto failed = writeReaperExport (timeline, folder.file ("missing folder/project.rpp"));
    EXPECT_EQ (failed.error, "The REAPER project file could not be written");
    EXPECT_EQ (failed.omissions.size(), 1u);
    EXPECT_EQ (failed.itemsOmitted, 1);

    // A folder in the target's place cannot be replaced by the move.
    const auto blocked = folder.file ("blocked.rpp");
    ASSERT_TRUE (blocked.getChildFile ("inside").createDirectory());
    // Here the temporary file is written and only the move fails, hence a different error from the
    // one above. The temporary file must be removed all the same.
    EXPECT_EQ (writeReaperExport (plainExportTimeline(), blocked).error, "The REAPER project file could not be completed");
    EXPECT_FALSE (folder.file ("blocked.rpp.tmp").exists());
}

} // namespace
