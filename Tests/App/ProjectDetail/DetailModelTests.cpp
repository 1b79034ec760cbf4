// The detail model built from detail data made here: head texts and tabs,
// the bar grid and the ruler of seconds with the reason when there is none,
// the reason of an arrangement whose tracks hold no clips,
// lanes (a track whose parent is gone keeps its lane), placed and unplaced
// clips, sections, clip rows and their listening status, the session grid, the
// note pictures that a clip row, its placements and a session cell share, and
// audio clips whose samples are missing.

#include "App/ProjectDetail/ArrangementExtras.h"
#include "App/ProjectDetail/ProjectDetails.h"
#include "App/ProjectDetail/SampleTexts.h"
#include "App/Shell/UiLanguage.h"

#include "Core/Packets/NotesPacket.h"
#include "Core/Update/Scan/ImportErrorTexts.h"
#include "Core/Model/CalcVersions.h"
#include "Support/InstalledEntries.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace sarnik;
using namespace sarnik::test;

// Records every calculation at its present version, so the model takes all values as current.
// Tests that need a missing calculation erase its entry from this list.
std::vector<ProjectCalc> allCalcs()
{
    std::vector<ProjectCalc> calcs;
    for (const auto& calc : calcVersions())
        calcs.push_back ({calc.name, calc.version});
    return calcs;
}

// The defaults stand for what a project file leaves out. parent is the id of another track, not
// its position, and may name a track that does not exist.
DetailTrack detailTrack (std::int64_t id, std::int64_t position, OptionalText name = std::nullopt,
                         std::optional<std::int64_t> parent = std::nullopt, std::optional<bool> muted = std::nullopt)
{
    DetailTrack track;
    track.id = id;
    track.position = position;
    track.dawId = "t" + std::to_string (id);
    track.name = std::move (name);
    track.parentTrackId = parent;
    track.muted = muted;
    return track;
}

// Time and duration are ticks, 960 to a quarter note. The velocity stays unset, so a test that
// needs one sets vel afterwards.
SoundingNote heard (std::int64_t time, std::int64_t duration, std::int32_t key)
{
    SoundingNote note;
    note.time = time;
    note.duration = duration;
    note.key = key;
    return note;
}

/** A clip of track 1 at beat 0, with its used length and notes. */
ClipFact notesFact (std::int64_t id, std::int64_t ticks, NotesOutcome notes)
{
    ClipFact fact;
    fact.id = id;
    fact.trackId = 1;
    fact.time = std::string ("0");
    fact.timeUnit = std::string ("beats");
    fact.usedTicks = KnownCount::of (ticks, ValueOrigin::computed);
    fact.usedNotes = std::move (notes);
    return fact;
}

// beats is text, as a project file stores it, so a test can pass "x" for an unreadable start. The
// one note and the key stay the same whatever the length, so a clip of length 0 still has a note.
ArrangementClipDetail notesClip (std::int64_t id, std::int64_t track, const char* beats, std::int64_t ticks)
{
    ArrangementClipDetail clip;
    clip.id = id;
    clip.trackId = track;
    clip.time = std::string (beats);
    clip.timeUnit = std::string ("beats");
    clip.usedTicks = KnownCount::of (ticks, ValueOrigin::computed);
    clip.noteCount = KnownCount::of (1, ValueOrigin::computed);
    clip.pitchLow = KnownInt::of (60, ValueOrigin::computed);
    clip.pitchHigh = KnownInt::of (64, ValueOrigin::computed);
    clip.key = KnownText::of ("C major", ValueOrigin::computed);
    clip.usedNotes = NotesOutcome::of (std::vector<SoundingNote> {heard (0, 480, 60)}, 1);
    // No sample id is set, which makes this a clip of notes. Tests turn it into an audio clip with
    // sampleId or usesMissingSample.
    clip.noSampleReason = "kein Audio-Inhalt";
    return clip;
}

/** A session cell's clip of one bar in the first scene. */
SceneClipDetail sceneCellClip (std::int64_t id, std::int64_t track, std::vector<SoundingNote> notes)
{
    SceneClipDetail clip;
    clip.clipId = id;
    clip.sceneId = 1;
    clip.trackId = track;
    clip.usedTicks = KnownCount::of (960, ValueOrigin::computed);
    clip.usedNotes = NotesOutcome::of (std::move (notes), 1);
    return clip;
}

// The smallest project that builds without gaps: one track with one clip of a 4/4 bar, 4 x 960 =
// 3840 ticks, at 120 BPM. It has no title, so the shown name comes from the file name. Each test
// changes only what it is about.
ProjectDetailData baseData()
{
    ProjectDetailData data;
    data.path = "/music/Song Title.als";
    data.sourceFormat = "ableton";
    data.tempo = std::string ("120");
    data.timeSigNumerator = std::string ("4");
    data.timeSigDenominator = std::string ("4");
    data.calcs = allCalcs();
    data.tracks = {detailTrack (1, 0, std::string ("Keys"))};
    data.arrangementClips = {notesClip (10, 1, "0", 3840)};
    return data;
}

ProjectDetails built (const ProjectDetailData& data)
{
    ProjectDetails details;
    details.build (data);
    return details;
}

// The tab's id stands before its caption, so a tab that is left out shows as a gap in the numbers.
juce::StringArray captions (const ProjectDetails& details)
{
    juce::StringArray out;
    for (const auto& tab : details.tabs)
        out.add (juce::String (tab.tabId) + ":" + tab.caption);
    return out;
}
} // namespace

TEST (DetailModel, theMissingSamplesOfOneReadInTheSingular)
{
    auto data = baseData();
    data.tabCounts.sampleCount = 0;
    data.tabCounts.missingSampleCount = 1;
    data.tabCounts.unresolvedMissingCount = 1;
    EXPECT_EQ (built (data).header.missingSamplesText, "1 of 1 sample missing");
    // The noun follows the total and not the missing ones: 0 + 1 gives "1 sample", 1 + 1 gives "2
    // samples", with one missing both times.
    data.tabCounts.sampleCount = 1;
    EXPECT_EQ (built (data).header.missingSamplesText, "1 of 2 samples missing");
}

TEST (DetailModel, headTextsAndTabsFollowTheData)
{
    auto data = baseData();
    // The zeros after the point must not reach the head, which shows "120".
    data.tempo = std::string ("120.00000");
    data.tabCounts.sampleCount = 10;
    data.tabCounts.missingSampleCount = 2;
    data.tabCounts.unresolvedMissingCount = 2;
    auto details = built (data);
    EXPECT_EQ (details.header.name, "Song Title");
    EXPECT_EQ (details.header.tempoText, "120");
    EXPECT_EQ (details.header.timeSignatureText, "4/4");
    EXPECT_EQ (details.header.missingSamplesText, "2 of 12 samples missing");
    // The Samples tab counts 10 present and 2 unresolved files. Id 3 is absent because the project
    // has no scenes yet.
    EXPECT_EQ (captions (details).joinIntoString ("|"),
               "0:Arrangement|1:Samples (12)|2:MIDI (0)|4:Plugins (0)|5:Import notes (0)");

    data.title = std::string ("");
    data.tempoAutomated = true;
    data.timeSigAutomated = true;
    // missingSampleCount stays at 2, yet the Samples tab goes back to 10: its caption adds the
    // unresolved files, not all the missing ones.
    data.tabCounts.unresolvedMissingCount = 0;
    data.tabCounts.sceneCount = 2;
    data.tabCounts.sceneClipCount = 5;
    // For this format the Plugins tab, id 4, disappears. The Sessions tab that appears counts the
    // 5 clips, not the 2 scenes.
    data.sourceFormat = "c64";
    details = built (data);
    EXPECT_EQ (details.header.name, "Song Title") << "an empty title counts as none";
    EXPECT_EQ (details.header.tempoText, "120 varies");
    EXPECT_EQ (details.header.timeSignatureText, "4/4 varies");
    EXPECT_EQ (details.arrangement.barGridText, "") << "the seconds ruler took the bar grid's place";
    EXPECT_EQ (captions (details).joinIntoString ("|"), "0:Arrangement|1:Samples (10)|2:MIDI (0)|3:Sessions (5)|5:Import notes (0)");

    data.tempo.reset();
    // The denominator is still there, but half a time signature is as good as none and reads
    // "unknown".
    data.timeSigNumerator.reset();
    details = built (data);
    EXPECT_EQ (details.header.tempoText, "unknown");
    EXPECT_EQ (details.header.timeSignatureText, "unknown");
}

TEST (DetailModel, theBarGridSaysWhyThereIsNone)
{
    struct Case
    {
        const char* what;
        OptionalText numerator;
        OptionalText denominator;
        std::vector<ArrangementClipDetail> clips;
        std::size_t lines;
        const char* note;
        // 3840 ticks divided by the denominator: 480 for eighths and 960 for quarters. Sevenths
        // give no whole number, so the value is 0.
        std::int64_t beatTicks;
    };
    // Two lines for 7/8 come from 7 x 480 = 3360 ticks a bar and 6720 ticks of clip. The case of
    // too many bars lies one bar over the limit of 200,000. The uneven signature can have no bars
    // at all, so its text is the one that the ruler of seconds gives for a length of 0.
    const Case cases[] = {
        {"7/8", std::string ("7"), std::string ("8"), {notesClip (10, 1, "0", 6720)}, 2, "", 480},
        {"no clip with a known end", std::string ("4"), std::string ("4"), {}, 0, "no bar grid: no clips with known length", 960},
        {"ends at 0", std::string ("4"), std::string ("4"), {notesClip (10, 1, "0", 0)}, 0,
         "no bar grid: arrangement ends before bar 1", 960},
        {"too many bars", std::string ("4"), std::string ("4"), {notesClip (10, 1, "0", 3840ll * 200001)}, 0,
         "no bar grid: too many bars", 960},
        {"uneven", std::string ("5"), std::string ("7"), {notesClip (10, 1, "0", 0)}, 0,
         "no bar grid: the arrangement has no length", 0},
    };
    for (const auto& c : cases)
    {
        auto data = baseData();
        data.timeSigNumerator = c.numerator;
        data.timeSigDenominator = c.denominator;
        data.arrangementClips = c.clips;
        const auto details = built (data);
        EXPECT_EQ (details.arrangement.barLines.size(), c.lines) << c.what;
        EXPECT_EQ (details.arrangement.barGridText, c.note) << c.what;
        EXPECT_EQ (details.arrangement.ticksPerBeat, c.beatTicks) << c.what;
    }

    auto timed = built (baseData());
    ASSERT_EQ (timed.arrangement.barLines.size(), 1u);
    EXPECT_EQ (timed.arrangement.barLines[0].number, "1");
    // A bar line carries its time as well as its number when the tempo is known.
    EXPECT_EQ (timed.arrangement.barLines[0].time, "0:00");
}

TEST (DetailModel, anArrangementOfTracksWithoutClipsSaysWhyItIsEmpty)
{
    // A REAPER track without items, a Live set whose tracks hold only automation:
    // tracks without clips get no lanes, and the empty view says why.
    struct Case
    {
        const char* what;
        std::vector<ArrangementClipDetail> clips;
        std::int64_t sceneClips;
        const char* emptyText;
    };
    // The text appears only when neither the arrangement nor the scenes hold a clip. A clip whose
    // start cannot be read still counts as one, so the last case must stay without the text.
    const Case cases[] = {
        {"tracks without clips", {}, 0, "The tracks of this project hold no clips"},
        {"clips in scenes only", {}, 3, ""},
        {"a clip in the arrangement", {notesClip (10, 1, "0", 3840)}, 0, ""},
        {"a clip of unknown place", {notesClip (10, 1, "x", 3840)}, 0, ""},
    };
    for (const auto& c : cases)
    {
        auto data = baseData();
        data.tracks = {detailTrack (1, 0, std::string ("Audio")), detailTrack (2, 1, std::string ("Automation"))};
        data.arrangementClips = c.clips;
        data.tabCounts.sceneClipCount = c.sceneClips;
        const auto details = built (data);
        EXPECT_EQ (details.arrangement.emptyText, c.emptyText) << c.what;
        // Cases with clips are not asked about lanes, since one of their tracks may well have one.
        if (c.clips.empty())
        {
            EXPECT_TRUE (details.arrangement.lanes.empty()) << c.what;
        }
    }
}

TEST (DetailModel, aRulerOfSecondsStandsInForBarsItCannotDraw)
{
    struct Case
    {
        const char* what;
        OptionalText tempo;
        bool automated;
        std::string format;
        std::string path;
        std::int64_t ticks;
        std::vector<std::string> labels;
        const char* note;
    };
    // At 120 BPM a second is two beats, 1920 ticks, so 5760 ticks give the three labels 0:00 to
    // 0:02 and none at the very end. The SID tune has no tempo but is measured at 120, which makes
    // its 1920 ticks one second.
    const Case cases[] = {
        {"120 BPM, three seconds", std::string ("120"), false, "ableton", "/a.als", 5760, {"0:00", "0:01", "0:02"}, ""},
        {"an automated tempo gives approximate labels", std::string ("120"), true, "ableton", "/a.als", 5760,
         {"~0:00", "~0:01", "~0:02"}, ""},
        {"a SID file without a tempo at 120", std::nullopt, false, "c64", "/tune.sid", 1920, {"0:00"}, ""},
        {"another file without a tempo gets none", std::nullopt, false, "ableton", "/a.als", 1920, {},
         "no bar grid: no time signature"},
        {"longer than 200,000 seconds", std::string ("120"), false, "ableton", "/a.als", 1920ll * 200001, {},
         "no bar grid: too many bars"},
        {"an arrangement of no length", std::string ("120"), false, "ableton", "/a.als", 0, {},
         "no bar grid: the arrangement has no length"},
    };
    for (const auto& c : cases)
    {
        auto data = baseData();
        // Without a numerator no bars can be drawn, which is what brings in the ruler of seconds
        // in every case of this table.
        data.timeSigNumerator.reset();
        data.tempo = c.tempo;
        data.tempoAutomated = c.automated;
        data.sourceFormat = c.format;
        data.path = c.path;
        data.arrangementClips = {notesClip (10, 1, "0", c.ticks)};
        const auto details = built (data);
        std::vector<std::string> labels;
        for (const auto& line : details.arrangement.barLines)
            labels.push_back (line.number.toStdString());
        EXPECT_EQ (labels, c.labels) << c.what;
        EXPECT_EQ (details.arrangement.barGridText, c.note) << c.what;
        // timeGrid tells the view that the lines are seconds and not bars, so it must be false
        // when no line was made.
        EXPECT_EQ (details.arrangement.timeGrid, ! c.labels.empty()) << c.what;
    }

    EXPECT_EQ (secondsLabel (59), "0:59");
    EXPECT_EQ (secondsLabel (3600), "1:00:00");
    // 3725 = 3600 + 2 x 60 + 5. From an hour on the minutes get two digits, below it they do not.
    EXPECT_EQ (secondsLabel (3725), "1:02:05");
    const auto lines = barLineTimes (0.4, 2);
    // Positions are rounded to whole ticks: 0, 0.4, 0.8 and 1.2 become 0, 0, 1 and 1. The next,
    // 1.6, would round to 2, which is the end and gets no line.
    EXPECT_EQ (lines.items, (std::vector<std::int64_t> {0, 0, 1, 1}));
    // One tick more than three steps makes room for a fourth line at 5760. With a length of
    // exactly 5760 the table above expects three.
    EXPECT_EQ (barLineTimes (1920, 5761).items, (std::vector<std::int64_t> {0, 1920, 3840, 5760}));
    EXPECT_EQ (barLineTimes (1.0, 200000).items.size(), 200000u);
    // A step of zero or below would never reach the end and an infinite one has no second line, so
    // all three count as no tempo. 200001 is the first length over the limit that the line above
    // just meets.
    for (const auto& [step, length, reason] : {std::tuple {0.0, 10ll, "kein_tempo"}, {-1.0, 10ll, "kein_tempo"},
                                                {std::numeric_limits<double>::infinity(), 10ll, "kein_tempo"},
                                                {1.0, 0ll, "keine_laenge"}, {1.0, 200001ll, "zu_viele_sekunden"}})
        EXPECT_EQ (barLineTimes (step, length).reason, reason);
}

TEST (DetailModel, lanesFollowTheTrackNestingAndKeepTracksWhoseParentIsGone)
{
    auto data = baseData();
    // Track 3 has neither clips nor children and gets no lane. Tracks 1 and 5 have no clips
    // either, but keep a lane for their children. Track 4 names a parent that is not in the list.
    data.tracks = {
        detailTrack (1, 0, std::string ("Group"), std::nullopt, true),
        detailTrack (2, 1, std::string ("Child"), 1),
        detailTrack (3, 2, std::string ("Empty")),
        detailTrack (4, 3, std::nullopt, 99),
        detailTrack (5, 4, std::string ("Second")),
        detailTrack (6, 5, std::string ("Deep"), 5),
    };
    data.arrangementClips = {notesClip (10, 2, "0", 3840), notesClip (11, 4, "4", 3840), notesClip (12, 6, "0", 960)};
    // A sample id is enough to make the lane of this clip an audio lane, although the helper gave
    // the clip a note.
    data.arrangementClips[2].sampleId = 7;
    const auto details = built (data);

    const auto& lanes = details.arrangement.lanes;
    ASSERT_EQ (lanes.size(), 5u);
    // Name, depth, parent lane, mute and kind, where 0 is notes, 1 audio and 2 a group. Parents
    // are lane indexes: "Deep" has 3, the place of "Second", whose track id is 5. "Child" sets no
    // mute of its own and takes it from its group.
    const std::vector<std::tuple<const char*, int, int, bool, int>> expected {
        {"Group", 0, -1, true, 2}, {"Child", 1, 0, true, 0}, {"Track 4", 0, -1, false, 0},
        {"Second", 0, -1, false, 2}, {"Deep", 1, 3, false, 1}};
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        const auto& [name, depth, parent, muted, kind] = expected[i];
        EXPECT_EQ (lanes[i].name, name);
        EXPECT_EQ (lanes[i].depth, depth) << name;
        EXPECT_EQ (lanes[i].parentLane, parent) << name;
        EXPECT_EQ (lanes[i].muted, muted) << name;
        EXPECT_EQ (lanes[i].kind, kind) << name;
    }
    // The ids run in step with the lanes, so the jump from 2 to 4 is the track without a lane.
    EXPECT_EQ (details.laneTrackIds, (std::vector<std::int64_t> {1, 2, 4, 5, 6}));
    ASSERT_EQ (details.arrangement.placements.size(), 3u) << "the orphan's clip is placed";
    EXPECT_EQ (details.arrangement.placements[1].lane, 2);
    EXPECT_TRUE (lanes[1].notesComplete);
    // The audio lane does not claim complete notes, even though its clip came with a sounding
    // note.
    EXPECT_FALSE (lanes[4].notesComplete);
}

TEST (DetailModel, clipsThatCannotBePlacedAreListedWithEveryReason)
{
    auto data = baseData();
    auto seconds = notesClip (10, 1, "2", 960);
    seconds.timeUnit = std::string ("seconds");
    // This clip lacks its start and its length, to see that the second reason is joined to the
    // first and does not replace it.
    auto unknown = notesClip (11, 1, "0", 960);
    unknown.time.reset();
    unknown.usedTicks = KnownCount::unknown ("keine Analysezeile");
    auto negative = notesClip (12, 1, "0", -5);
    // Length 0 is allowed and gets a place, unlike the negative length above it.
    auto zero = notesClip (13, 1, "1", 0);
    data.arrangementClips = {seconds, unknown, negative, zero, notesClip (14, 99, "0", 960)};
    const auto details = built (data);

    std::vector<std::string> reasons;
    for (const auto& clip : details.arrangement.unplaced)
        reasons.push_back (clip.reason.toStdString());
    // The list keeps the order of the clips. The one on track 99 is not in it, since a clip
    // without a track is not shown at all.
    EXPECT_EQ (reasons, (std::vector<std::string> {"unknown, times are in seconds",
                                                   "unknown, no start time; unknown, not analysed",
                                                   "unknown, negative length"}));
    ASSERT_EQ (details.arrangement.placements.size(), 1u);
    const auto& placed = details.arrangement.placements[0];
    EXPECT_TRUE (placed.canPlay && placed.canDrag) << "a clip of length 0 with notes";
    // Note positions are shares of the clip's length, and a length of 0 gives nothing to divide
    // by: no bars and no beat width.
    EXPECT_TRUE (placed.notes.boxes.empty());
    EXPECT_FALSE (placed.notes.beatWidth.has_value());
    // Clips 10 to 13 have texts, so the three unplaced ones can still be described.
    EXPECT_EQ (details.clipTextEntries.size(), 4u) << "a clip on an unknown track is left out";
}

TEST (DetailModel, aSkippedClipsStoredCodeIsShownAsItsTextInTheUsersLanguage)
{
    struct Case
    {
        const char* stored;
        const char* english;
        const char* german;
    };
    // What the analysis and the readers store as a clip's reason, raw.
    const Case cases[] = {
        {"nicht_unterstuetzt: Clip: Clip verweist auf anderen Inhalt (reference)",
         "not supported: the clip plays the content of another clip",
         "nicht unterstützt: Der Clip spielt den Inhalt eines anderen Clips"},
        {"nicht_unterstuetzt: Schleife mit nur einer Grenze", "not supported in this form",
         "in dieser Form nicht unterstützt"},
        {"Nicht entpackbar: zu kurz fuer Gzip", "the file could not be unpacked: the file is too short for a gzip archive",
         "die Datei konnte nicht entpackt werden: die Datei ist zu kurz für ein gzip-Archiv"},
        {"FL Studio nicht umwandelbar: kein FLhd am Anfang", "FL Studio cannot be converted: not an FL Studio project",
         "FL Studio kann nicht konvertiert werden: kein FL-Studio-Projekt"},
    };
    for (const char* language : {"en", "de"})
    {
        // The model turns codes into texts while it is built, so the language has to be set before
        // built() runs.
        applyUiLanguage (language, "en");
        auto data = baseData();
        std::int64_t id = 20;
        for (const auto& c : cases)
        {
            auto clip = notesClip (id++, 1, "0", 960);
            // An unknown length keeps the clip out of the arrangement, and the stored code becomes
            // its reason in the unplaced list.
            clip.usedTicks = KnownCount::unknown (c.stored);
            data.arrangementClips.push_back (clip);
        }
        const auto details = built (data);
        // The clip from baseData() has a known length and is placed, so the unplaced list holds
        // just the cases, in their order.
        ASSERT_EQ (details.arrangement.unplaced.size(), std::size (cases)) << language;
        for (std::size_t i = 0; i < std::size (cases); ++i)
        {
            const auto& reason = details.arrangement.unplaced[i].reason;
            EXPECT_EQ (reason, juce::String::fromUTF8 (language == std::string ("en") ? cases[i].english : cases[i].german))
                << cases[i].stored;
            // The check looks for text that was left untranslated in the English interface, so it
            // is made for that language alone.
            if (language == std::string ("en"))
            {
                EXPECT_FALSE (looksUntranslated (reason)) << reason;
            }
        }
    }
    // The language holds for the whole process, so it goes back to English for the tests that run
    // after this one.
    applyUiLanguage ("en", "en");
}

TEST (DetailModel, sectionsRunFromMarkerToMarker)
{
    auto data = baseData();
    data.arrangementClips = {notesClip (10, 1, "0", 1920)};
    // Two markers at beat 0 make one section, which the marker at beat 1 ends at tick 960. The
    // last section runs to the end of the clip, 1920. A beat time of "x" gives no section, just a
    // line in the log.
    data.markers = {{0, "0", std::string ("A"), std::nullopt, std::nullopt},
                    {1, "0", std::string ("B"), std::string ("#00ff00"), std::nullopt},
                    {2, "1", std::nullopt, std::string ("#zz"), std::nullopt},
                    {3, "x", std::string ("unreadable"), std::nullopt, std::nullopt}};
    // Must exist before built(), since the messages are written during the build.
    LogCapture log;
    auto details = built (data);
    const auto& sections = details.arrangement.sections;
    ASSERT_EQ (sections.size(), 2u);
    EXPECT_EQ (sections[0].startTick, 0);
    EXPECT_EQ (sections[0].endTick, 960);
    EXPECT_EQ (sections[1].endTick, 1920);
    // "#zz" is no colour, so the section takes the neutral one and stays in the list.
    EXPECT_EQ (sections[1].colour, sectionColour);
    EXPECT_EQ (log.countStartingWith ("Project view | marker with unreadable beat time | Song Title"), 1);
    EXPECT_EQ (log.countStartingWith ("Project view | unreadable colour, neutral fallback | Song Title"), 1);

    // The markers themselves remain in the data. Without the record of their calculation the model
    // cannot trust their unit and says so instead of drawing sections.
    data.calcs.erase (std::remove_if (data.calcs.begin(), data.calcs.end(),
                                      [] (const auto& calc) { return calc.name == "marker-einheit"; }),
                      data.calcs.end());
    details = built (data);
    EXPECT_TRUE (details.arrangement.sections.empty());
    EXPECT_EQ (details.arrangement.sectionsText, "unknown, calculation marker-einheit@1 is not recorded");
}

TEST (DetailModel, clipRowsExplainEveryValue)
{
    auto data = baseData();
    data.songKey = KnownText::of ("C major", ValueOrigin::computed);
    ClipFact fact;
    fact.id = 10;
    fact.trackId = 1;
    // An empty name counts as none, so the row falls back to the track's number and the tooltip
    // tells why.
    fact.trackName = std::string ("");
    fact.time = std::string ("0");
    fact.timeUnit = std::string ("beats");
    fact.usedTicks = KnownCount::of (7680, ValueOrigin::computed);
    // The clip's own key is unknown, but its notes 60 and 64 fit C major, so the row can show the
    // key of the song instead.
    fact.key = KnownText::unknown ("fehler");
    fact.fingerprint = KnownText::of ("f", ValueOrigin::computed);
    fact.duplicateCount = 2;
    fact.usedNotes = NotesOutcome::of (std::vector<SoundingNote> {heard (0, 960, 60), heard (960, 960, 64)}, 1);
    data.clipFacts = {fact};
    auto details = built (data);

    ASSERT_EQ (details.clipRows.size(), 1u);
    const auto& row = details.clipRows[0];
    // The clip has no name either. It is named after its track and its place: from beat 0, 7680 /
    // 3840 = 2 bars.
    EXPECT_EQ (row.name, "Track 1, bars 1 to 2");
    EXPECT_FALSE (row.nameFact.known);
    EXPECT_EQ (row.trackFact.tooltip, "Track 1\nno track name in the project file");
    EXPECT_EQ (row.keyFact.value, "Song: C major");
    EXPECT_EQ (row.keyFact.tooltip, "The song is in C major, and this clip's notes fit its scale.\nThe clip itself has no "
                                    "key: the key could not be computed");
    EXPECT_EQ (row.lengthFact.value, "2 bars");
    EXPECT_EQ (row.usedFact.value, "3x") << "the clip and the two folded into it";
    EXPECT_EQ (row.picture.boxes.size(), 2u);
    // One bar is 3840 of 7680 ticks, half of the picture's width.
    EXPECT_EQ (row.picture.barWidth, 0.5);
    EXPECT_TRUE (row.canDrag);
    EXPECT_EQ (row.playText, "Play this clip");
    EXPECT_EQ (details.clipName (10), "Track 1, bars 1 to 2");
    // No clip has this id, and the caller gets a general word instead of an empty name.
    EXPECT_EQ (details.clipName (11), "clip");
    // An empty label puts the standard text back, so the drag handle is not left without one.
    details.setClipDragLabel (10, "");
    EXPECT_EQ (details.clipRows[0].dragText, "Drag MIDI clip");

    // Without the length calculation no length is shown and nothing can be dragged.
    data.calcs.erase (std::remove_if (data.calcs.begin(), data.calcs.end(),
                                      [] (const auto& calc) { return calc.name == "wie-benutzt"; }),
                      data.calcs.end());
    details = built (data);
    EXPECT_EQ (details.clipRows[0].lengthFact.tooltip, "unknown\nunknown, calculation wie-benutzt@1 is not recorded");
    EXPECT_FALSE (details.clipRows[0].canDrag);
    // The bars in the name came from the length, so without that calculation the name can say only
    // which track it is.
    EXPECT_EQ (details.clipRows[0].name, "Track 1, unnamed clip");

    // A clip of its own, as every clip on the arrangement is at least, is used once.
    data.clipFacts[0].duplicateCount = 0;
    details = built (data);
    EXPECT_EQ (details.clipRows[0].usedFact.value, "1x");
}

TEST (DetailModel, copiedNotePicturesShareTheirBarsUntilOneIsChanged)
{
    auto data = baseData();
    data.clipFacts = {notesFact (10, 7680, NotesOutcome::of (std::vector<SoundingNote> {heard (0, 960, 60), heard (960, 960, 64)}, 1))};
    const auto details = built (data);
    ASSERT_EQ (details.clipRows.size(), 1u);
    // A reference into the model and not a copy, so a change that leaks out of the copied rows
    // below would be seen here.
    const auto& original = details.clipRows[0].picture.boxes;
    ASSERT_EQ (original.size(), 2u);
    // Copied by value before anything is changed, to have the old numbers to compare with.
    const auto first = original[0];

    // The views copy the rows they show: the copy reads the same bars, not a copy of them.
    auto rows = details.clipRows;
    EXPECT_TRUE (rows[0].picture.boxes.sharesBarsWith (original));

    // A changed copy gets bars of its own; the model's stay as they were.
    rows[0].picture.boxes.push_back ({0.9, 0.0, 0.1, 0.1, std::nullopt});
    EXPECT_EQ (rows[0].picture.boxes.size(), 3u);
    ASSERT_EQ (original.size(), 2u);
    EXPECT_EQ (original[0].x, first.x);
    EXPECT_EQ (original[0].velocity, first.velocity);
    // clear() has to let go of the shared bars just as push_back() does, and must not empty them
    // for the model.
    auto cleared = details.clipRows;
    cleared[0].picture.boxes.clear();
    EXPECT_TRUE (cleared[0].picture.empty());
    EXPECT_EQ (details.clipRows[0].picture.boxes.size(), 2u);

    // Pictures that hold parts of one store: growing the first must not write over the second.
    const auto store = std::make_shared<std::vector<NoteBar>> (
        std::vector<NoteBar> {{0.0, 0.1, 0.2, 0.1, std::nullopt}, {0.5, 0.3, 0.2, 0.1, 1.0f}});
    // Each views one bar of the store, front the first and back the second. Appending to front in
    // place would land on the bar that back shows.
    NoteBars front (store, 0, 1), back (store, 1, 1);
    front.push_back ({0.7, 0.7, 0.1, 0.1, std::nullopt});
    ASSERT_EQ (front.size(), 2u);
    EXPECT_EQ (front[1].x, 0.7);
    ASSERT_EQ (back.size(), 1u);
    EXPECT_EQ (back[0].x, 0.5);
    EXPECT_EQ ((*store)[1].x, 0.5);
    // A range of no bars is empty although the store behind it is not.
    EXPECT_TRUE (NoteBars (store, 1, 0).empty());

    // Bars built from a list, and an empty picture, read as any other.
    NotePicture listed;
    EXPECT_TRUE (listed.empty());
    // A picture that was never filled has no store, and looping over it must still be possible and
    // do nothing.
    EXPECT_EQ (listed.boxes.begin(), listed.boxes.end());
    listed.boxes = {{0.0, 0.5, 0.5, 0.1, 0.5f}, {0.5, 0.2, 0.5, 0.1, std::nullopt}};
    ASSERT_EQ (listed.boxes.size(), 2u);
    EXPECT_EQ (listed.boxes[1].x, 0.5);
    EXPECT_EQ (listed.boxes[0].velocity, std::optional<float> (0.5f));
}

TEST (DetailModel, aClipsRowPlacementAndCellShowTheNotesOfOneLayout)
{
    // One list of notes shown by a clip row, two placements over two lengths
    // and a session cell: each picture is the notes' own layout over its
    // length, the row's with velocities, the others without. The second
    // length needs a layout more than the build sized its store for.
    std::vector<SoundingNote> list {heard (0, 960, 60), heard (960, 480, 67), heard (1920, 0, 64),
                                    heard (2400, 960, 200)};
    // Not a number, so this note gets a bar without a velocity; the second note's 0.5 is readable.
    list[0].vel = "loud";
    list[1].vel = "0.5";
    // All clips get the same pointer, not equal copies, which lets the build see that they show
    // one list.
    const auto notes = std::make_shared<const std::vector<SoundingNote>> (list);

    auto data = baseData();
    data.scenes = {{1, 0, std::string ("Intro")}};
    // The second placement is half as long as the first, so the same notes have other widths and
    // cannot use the first layout.
    data.arrangementClips = {notesClip (10, 1, "0", 3840), notesClip (11, 1, "8", 1920)};
    for (auto& clip : data.arrangementClips)
        clip.usedNotes = NotesOutcome::of (notes, 1);
    data.clipFacts = {notesFact (10, 3840, NotesOutcome::of (notes, 1))};
    auto cell = sceneCellClip (30, 1, {});
    cell.usedNotes = NotesOutcome::of (notes, 1);
    data.sceneClips = {cell};

    const auto details = built (data);
    // Compares a picture with a layout made here from the same notes, bar by bar and exactly. So a
    // picture that points at the wrong part of the shared store fails, even when it has the right
    // number of bars.
    const auto check = [&list] (const NotePicture& picture, std::int64_t length, bool velocities, const char* what)
    {
        SCOPED_TRACE (what);
        const auto layout = soundingNotesPicture (list, length);
        ASSERT_TRUE (layout.ok);
        ASSERT_EQ (picture.boxes.size(), layout.boxes.size());
        for (std::size_t i = 0; i < layout.boxes.size(); ++i)
        {
            const auto& box = layout.boxes[i];
            const auto& bar = picture.boxes[i];
            EXPECT_EQ (bar.x, box.x);
            EXPECT_EQ (bar.y, box.y);
            EXPECT_EQ (bar.width, box.width);
            EXPECT_EQ (bar.height, box.height);
            // The layout's velocity runs up to 127, the bar's up to 1. Where a view shows no
            // velocities, each bar must have none, whatever the layout says.
            if (velocities && box.velocity.has_value())
                EXPECT_EQ (bar.velocity, std::optional<float> ((float) *box.velocity / 127.0f));
            else
                EXPECT_FALSE (bar.velocity.has_value());
        }
    };

    ASSERT_EQ (details.clipRows.size(), 1u);
    const auto& row = details.clipRows[0].picture;
    check (row, 3840, true, "the clip row");
    // Makes sure that the velocity branch of the check above had something to compare.
    EXPECT_TRUE (row.boxes[1].velocity.has_value());
    // The readable keys 60 to 67 need 8 rows, and the picture still has 12, so a few close notes
    // do not become thick bars.
    EXPECT_EQ (row.rows, 12);
    EXPECT_TRUE (details.clipRows[0].pictureFact.tooltip.contains ("1 note is not readable"));
    EXPECT_TRUE (details.clipRows[0].pictureFact.tooltip.contains ("1 note has no length"));

    ASSERT_EQ (details.arrangement.placements.size(), 2u);
    check (details.arrangement.placements[0].notes, 3840, false, "the placement over the clip's length");
    check (details.arrangement.placements[1].notes, 1920, false, "the placement over a shorter length");
    // The placement reads the row's bars; a changed copy of it keeps showing no velocities.
    EXPECT_TRUE (details.arrangement.placements[0].notes.boxes.sharesBarsWith (row.boxes));
    auto changed = details.arrangement.placements[0].notes;
    changed.boxes.push_back ({0.9, 0.0, 0.1, 0.1, 0.5f});
    ASSERT_EQ (changed.boxes.size(), 3u);
    EXPECT_FALSE (changed.boxes[1].velocity.has_value());
    // A bar added later shows its velocity, while those taken over from the shared store keep
    // theirs hidden.
    EXPECT_EQ (changed.boxes[2].velocity, std::optional<float> (0.5f));
    EXPECT_FALSE (changed.boxes.sharesBarsWith (row.boxes));
    EXPECT_TRUE (row.boxes[1].velocity.has_value());

    ASSERT_EQ (details.sessionGrid.cells.size(), 1u);
    // The cell is 960 ticks long, a third length for the same notes, so it too needs a layout of
    // its own.
    check (details.sessionGrid.cells[0].notePicture, 960, false, "the session cell");
    EXPECT_EQ (details.sessionGrid.cells[0].notePicture.rows, 12);
}

TEST (DetailModel, keysShowInTheInterfaceLanguageAndSortAsStored)
{
    // Switches to German and, in its destructor, back to English, also when an ASSERT leaves the
    // test early.
    struct German
    {
        German() { applyUiLanguage ("de", "en"); }
        ~German() { applyUiLanguage ("en", "en"); }
    } german;
    auto data = baseData();
    data.songKey = KnownText::of ("C major", ValueOrigin::computed);
    const auto clipFact = [] (std::int64_t id, KnownText key)
    {
        auto fact = notesFact (id, 1920, NotesOutcome::of (std::vector<SoundingNote> {heard (0, 960, 60)}, 1));
        fact.key = std::move (key);
        return fact;
    };
    data.clipFacts = {clipFact (20, KnownText::of ("C# minor", ValueOrigin::computed)),
                      clipFact (21, KnownText::of ("C minor", ValueOrigin::computed)),
                      clipFact (22, KnownText::unknown ("fehler"))};
    const auto details = built (data);

    ASSERT_EQ (details.clipRows.size(), 3u);
    const auto& sharp = details.clipRows[0].keyFact;
    const auto& plain = details.clipRows[1].keyFact;
    EXPECT_EQ (sharp.value, "cis-Moll");
    EXPECT_TRUE (sharp.tooltip.startsWith ("cis-Moll\n"));
    EXPECT_EQ (plain.value, "c-Moll");
    // A clip without a key of its own shows the song's, and that name is translated too.
    EXPECT_EQ (details.clipRows[2].keyFact.value, "Song: C-Dur");
    EXPECT_TRUE (details.clipRows[2].keyFact.tooltip.startsWith ("Der Song steht in C-Dur,"));
    ASSERT_TRUE (details.clipTexts (10).has_value());
    EXPECT_EQ (details.clipTexts (10)->keyText, "C-Dur");

    // The column keeps the order of the stored names: "C minor" before "C# minor".
    EXPECT_LT (compareDetailFacts (plain, sharp, true), 0);
    EXPECT_GT (compareDetailFacts (plain, sharp, false), 0);

    const auto fits = [] (std::vector<Key> keys) { return ListOutcome<Key>::of (std::move (keys), 1); };
    // A key is its pitch class, counted in semitones from C, and whether it is minor: 9 and true
    // make A minor.
    const Key cMajor {0, false}, cSharpMajor {1, false}, aMinor {9, true};
    // The key from the file name is the value shown. The keys that fit the sound stand at the end
    // of the tooltip.
    const auto named = sampleKeyText (KnownText::of ("A minor", ValueOrigin::filename), fits ({cMajor, aMinor}));
    EXPECT_EQ (named.value, "a-Moll");
    EXPECT_TRUE (named.tooltip.endsWith ("C-Dur, a-Moll")) << named.tooltip;
    const auto fromSound = sampleKeyText (KnownText::unknown ("nicht_im_namen"), fits ({cSharpMajor, cMajor, aMinor}));
    // Two fitting keys are named and the rest is counted: three keys give two names and "+1". The
    // order is that of the list, not of the alphabet.
    EXPECT_EQ (fromSound.value, "Des-Dur, C-Dur +1");
    const auto other = sampleKeyText (KnownText::unknown ("nicht_im_namen"), fits ({cMajor}));
    EXPECT_LT (compareDetailFacts (other, fromSound, true), 0);
}

TEST (DetailModel, theListeningStatusIsDecidedAfreshOnEveryRun)
{
    const auto instrument = [] (std::int64_t track, const char* format, const char* name)
    {
        DetailDevice entry;
        entry.hasTrack = true;
        entry.trackId = track;
        entry.device.format = format;
        entry.device.role = std::string ("instrument");
        entry.device.name = name;
        // Format and name make the id by which an installed plugin is found, as in "clap:Pad"
        // below.
        entry.device.pluginId = std::string (format) + ":" + name;
        return entry;
    };
    std::vector<DetailDevice> devices {instrument (1, "builtin", "Operator"), instrument (2, "vst2", "Old"),
                                       instrument (3, "vst3", "Synth"), instrument (3, "builtin", "Drum"),
                                       instrument (4, "clap", "Pad"), instrument (5, "vst3", "Long")};
    // Rows 0 to 5 belong to tracks 1 to 6, and track 6 has no device. The same rows go through
    // every run below, so a label left from an earlier run would show.
    std::vector<ClipRow> rows (6);
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i].trackId = (std::int64_t) i + 1;
    // A bar of a twelfth of the width makes this a clip of 12 bars.
    rows[4].picture.barWidth = 1.0 / 12;

    // nullptr means that nothing is known about installed plugins, so no row may claim that one is
    // missing.
    listeningStatus (devices, nullptr, "ableton", rows);
    EXPECT_EQ (rows[0].listenLabel, "Built-in");
    EXPECT_EQ (rows[1].listenLabel, "VST2");
    // Track 3 holds two instruments. The label has no room for both, and their names go to
    // instrumentName.
    EXPECT_EQ (rows[2].listenLabel, "(Several)");
    EXPECT_EQ (rows[2].instrumentName, "Synth, Drum");
    EXPECT_EQ (rows[3].listenTooltip, "Pad") << "without the installed plugins only the name";
    EXPECT_TRUE (rows[5].instrumentName.isEmpty()) << "a track without an instrument is left as it is";

    InstalledPluginList installed;
    installed.scanned = true;
    installed.entries = {installedEntry ("clap", "clap:Pad", "Pad.clap", "", "/plugins/pad.clap"),
                         installedEntry ("vst3", "vst3:Long", "Long.vst3", "", "/plugins/long.vst3")};
    listeningStatus (devices, &installed, "ableton", rows);
    EXPECT_TRUE (rows[3].pluginPlayable);
    EXPECT_EQ (rows[3].listenTooltip, "Play with Pad. Instrument only, without the track's effects.");
    EXPECT_TRUE (rows[4].pluginPlayable);
    // Playable, but not whole: of the clip's 12 bars the plugin plays 8, and the label says so in
    // advance.
    EXPECT_EQ (rows[4].listenLabel, "(8 of 12 bars)");
    EXPECT_FALSE (rows[5].pluginPlayable);

    // The plugin is gone: the row no longer plays through it.
    installed.entries.erase (installed.entries.begin());
    // The first entry, Pad, was removed. The row was playable in the run before, so the flag must
    // be cleared and not merely left unset.
    listeningStatus (devices, &installed, "ableton", rows);
    EXPECT_EQ (rows[3].listenLabel, "Not installed");
    EXPECT_FALSE (rows[3].pluginPlayable);

    // A workstation whose plugin settings cannot be read.
    listeningStatus (devices, &installed, "logic", rows);
    // The plugin Long is still in the list. Its settings in the project are what cannot be read,
    // and that is enough to refuse playing.
    EXPECT_EQ (rows[4].listenLabel, "Settings unknown");
    EXPECT_FALSE (rows[4].pluginPlayable);
}

TEST (DetailModel, aTrackOfManyInstrumentsNamesEachOnceWithItsCount)
{
    const auto named = [] (std::initializer_list<const char*> names)
    {
        std::vector<ProjectDevice> devices;
        for (const auto* name : names)
        {
            ProjectDevice device;
            device.name = name;
            devices.push_back (device);
        }
        return devices;
    };
    // Equal names are counted together at the place where the name first appears, and the number
    // is written only above one: Sampler, Operator, Sampler gives "2 × Sampler, Operator".
    const struct
    {
        std::vector<ProjectDevice> devices;
        const char* text;
    } cases[] = {
        {named ({"Sampler"}), "Sampler"},
        {named ({"Sampler", "Sampler", "Sampler", "Sampler"}), "4 × Sampler"},
        {named ({"Sampler", "Operator", "Sampler"}), "2 × Sampler, Operator"},
        {named ({"Synth", "Drum"}), "Synth, Drum"},
    };
    for (const auto& c : cases)
    {
        std::vector<const ProjectDevice*> pointers;
        // The pointers refer to the devices in the table, which outlives them.
        for (const auto& device : c.devices)
            pointers.push_back (&device);
        EXPECT_EQ (instrumentNamesText (pointers), juce::String::fromUTF8 (c.text)) << c.text;
    }
}

TEST (DetailModel, theSessionGridHoldsEveryClipOfAKnownScene)
{
    auto data = baseData();
    const auto sceneClip = [] (std::int64_t id, std::int64_t scene, std::int64_t track, OptionalText enable = std::nullopt)
    {
        SceneClipDetail clip;
        clip.clipId = id;
        clip.sceneId = scene;
        clip.trackId = track;
        clip.trackPosition = track - 1;
        clip.enable = std::move (enable);
        clip.usedTicks = KnownCount::of (960, ValueOrigin::computed);
        clip.usedNotes = NotesOutcome::of (std::vector<SoundingNote> {heard (0, 480, 60)}, 1);
        return clip;
    };
    // Clips 20 and 21 share one slot of scene 1, 22 is switched off, and 23 belongs to scene 9,
    // which does not exist.
    data.sceneClips = {sceneClip (20, 1, 1), sceneClip (21, 1, 1), sceneClip (22, 3, 2, std::string ("false")),
                       sceneClip (23, 9, 1)};
    data.sceneClips[3].clipColor = std::string ("#123456");
    auto details = built (data);
    // There are four clips but no scenes to put them in, so the text speaks of the scenes.
    EXPECT_EQ (details.sessionGrid.emptyText, "No scenes in this project.");
    EXPECT_TRUE (details.sessionGrid.cells.empty());

    data.scenes = {{1, 0, std::string ("Intro")}, {2, 1, std::string ("")}, {3, 2, std::nullopt}, {4, 3, std::nullopt},
                   {5, 4, std::nullopt}};
    details = built (data);
    const auto& grid = details.sessionGrid;
    // An empty name and a missing one both become "Scene" with the position plus one.
    EXPECT_EQ (grid.sceneCaptions, (std::vector<juce::String> {"Intro", "Scene 2", "Scene 3", "Scene 4", "Scene 5"}));
    ASSERT_EQ (grid.cells.size(), 3u) << "the clip of an unknown scene is left out";
    EXPECT_TRUE (grid.cells[0].sharedSlot && grid.cells[1].sharedSlot);
    EXPECT_FALSE (grid.cells[2].sharedSlot);
    EXPECT_EQ (details.sceneTrackClips.size(), 2u);
    EXPECT_EQ (details.sceneTrackClips[0].clipId, 20);
    // Scene 3 has a clip, but it is switched off, so there is nothing to play, as in the empty
    // scenes.
    EXPECT_EQ (grid.scenePlayable, (std::vector<bool> {true, false, false, false, false}));
    // Scenes 4 and 5. Scene 2 is empty too, but scene 3 after it has a clip, so it is not part of
    // the empty end.
    EXPECT_EQ (grid.trailingEmptyScenes, 2);
    EXPECT_EQ (grid.columns.size(), 2u);
    // Track 2 is not among the tracks of the data. Its clip alone is enough for a column, which is
    // named after the track's number.
    EXPECT_EQ (grid.columns[1].caption, "Track 2");
    EXPECT_EQ (details.clipLabels (20).second, "Track 1");
    EXPECT_EQ (details.clipLabels (777).first, "");

    data.sceneClips = {};
    details = built (data);
    EXPECT_EQ (details.sessionGrid.emptyText, "No clips in the session view of this project.");
    // The scenes are still there and all without clips, so all five belong to the empty end.
    EXPECT_EQ (details.sessionGrid.trailingEmptyScenes, 5);
}

TEST (DetailModel, resultsStampedAtRaisedVersionsCountAsCurrent)
{
    // After a program update raises a calculation, a project read again records
    // it at the raised version, and the views take its values as current.
    for (const char* raised : {usedTicksCalc, soundingNotesCalc, noteCountCalc, clipKeyCalc})
    {
        // Stands before baseData(), which copies the versions in force at that moment. The other
        // way round the record would hold the old version and count as outdated. Its scope is one
        // pass, so one calculation is raised at a time.
        const RaisedCalcVersion raise (raised);
        auto data = baseData();
        data.scenes = {{1, 0, std::string ("Intro")}};
        data.sceneClips = {sceneCellClip (20, 1, {heard (0, 480, 60)})};
        auto fact = notesFact (10, 7680, NotesOutcome::of (std::vector<SoundingNote> {heard (0, 960, 60)}, 1));
        fact.key = KnownText::of ("C major", ValueOrigin::computed);
        data.clipFacts = {fact};
        const auto details = built (data);

        ASSERT_EQ (details.sessionGrid.cells.size(), 1u) << raised;
        EXPECT_TRUE (details.sessionGrid.cells[0].canPlay) << raised;
        EXPECT_FALSE (details.sessionGrid.cells[0].notePicture.boxes.empty()) << raised;
        ASSERT_EQ (details.clipRows.size(), 1u) << raised;
        EXPECT_EQ (details.clipRows[0].lengthFact.value, "2 bars") << raised;
        EXPECT_TRUE (details.clipRows[0].canDrag) << raised;
        // The tooltip would name the calculation if its recorded version were not accepted.
        EXPECT_EQ (details.clipRows[0].keyFact.tooltip.indexOf ("is not recorded"), -1) << raised;
        ASSERT_EQ (details.arrangement.placements.size(), 1u) << raised;
        EXPECT_TRUE (details.arrangement.placements[0].canDrag) << raised;
    }
}

TEST (DetailModel, theMiniArrangementAndMissingFiles)
{
    TempFolder temp;
    auto data = baseData();
    DetailSample archived;
    archived.id = 7;
    // The archive is never created in the temporary folder, so the check on the disk fails for it.
    archived.archive = temp.file ("gone.zip").getFullPathName().toStdString();
    DetailSample relative;
    relative.id = 8;
    relative.external = "true";
    relative.path = "Samples/a.wav";
    data.samples = {archived, relative};
    auto audio = notesClip (11, 1, "4", 960);
    audio.sampleId = 7;
    data.arrangementClips.push_back (audio);
    // Changes the data itself: the samples, the count for the head and the clips that use them. It
    // has to run before built(), which only reads those flags.
    flagMissingSampleFiles (data);
    EXPECT_TRUE (data.samples[0].missing && data.samples[0].missingOnDisk);
    EXPECT_FALSE (data.samples[1].missing) << "a relative path is never checked";
    EXPECT_EQ (data.tabCounts.missingSampleCount, 1);
    EXPECT_TRUE (data.arrangementClips[1].usesMissingSample);

    const auto details = built (data);
    const auto mini = buildMiniArrangement (details.arrangement);
    EXPECT_EQ (mini->rowCount, 1);
    ASSERT_EQ (mini->blocks.size(), 2u);
    EXPECT_TRUE (mini->blocks[1].dimmed) << "its sample is missing";
    // The second clip starts at beat 4, tick 3840, and lasts 960, so the end is 4800.
    EXPECT_EQ (mini->endTick, 4800);
    EXPECT_FALSE (details.arrangement.placements[1].canPlay);
    EXPECT_EQ (details.arrangement.placements[1].playText, "the file is missing");
}

TEST (DetailModel, aClipThatUsesAMissingSampleIsAnAudioClip)
{
    // As a Live set without its samples reads: the audio clip has no contents,
    // hence no sample id and no sounding notes, and a recorded missing-sample use.
    auto data = baseData();
    data.tracks.push_back (detailTrack (2, 1, std::string ("Loops")));
    auto audio = notesClip (11, 2, "0", 3840);
    // A known count of 0 and an empty list of notes, not an unknown one. The clip was analysed and
    // has no notes.
    audio.noteCount = KnownCount::of (0, ValueOrigin::computed);
    audio.usedNotes = NotesOutcome::of (std::vector<SoundingNote>(), 1);
    // With no sample id set, this flag is the one sign that the clip is audio.
    audio.usesMissingSample = true;
    data.arrangementClips.push_back (audio);

    data.scenes = {{1, 0, std::string ("Intro")}};
    auto cellClip = sceneCellClip (20, 2, {});
    cellClip.noSampleReason = "kein Audio-Inhalt";
    cellClip.usesMissingSample = true;
    data.sceneClips = {cellClip};
    const auto details = built (data);

    const auto& lanes = details.arrangement.lanes;
    ASSERT_EQ (lanes.size(), 2u);
    EXPECT_EQ (lanes[0].kind, 0);
    EXPECT_EQ (lanes[1].kind, 1);
    // Lane 1 has no notes to be complete, and false tells its readers not to take it for an empty
    // note lane.
    EXPECT_FALSE (lanes[1].notesComplete);
    ASSERT_EQ (details.laneClipRefs.size(), 1u) << "the note players get the notes clip only";
    EXPECT_EQ (details.laneClipRefs[0].clipId, 10);
    for (const auto& entry : details.clipNotes)
        EXPECT_NE (entry.clipId, 11) << "no MIDI of the audio clip";

    ASSERT_EQ (details.arrangement.placements.size(), 2u);
    const auto& tile = details.arrangement.placements[1];
    // The audio clip keeps its tile, so the user sees that something belongs there, with playing
    // and dragging switched off and the reason given for both.
    EXPECT_EQ (tile.clipId, 11);
    EXPECT_TRUE (tile.sampleMissing);
    EXPECT_FALSE (tile.canPlay || tile.canDrag);
    EXPECT_EQ (tile.playText, "the file is missing");
    EXPECT_EQ (tile.dragText, "the file is missing");

    ASSERT_EQ (details.sessionGrid.cells.size(), 1u);
    const auto& cell = details.sessionGrid.cells[0];
    EXPECT_TRUE (cell.missing);
    EXPECT_FALSE (cell.canPlay || cell.canDrag);
    EXPECT_TRUE (cell.notePicture.boxes.empty());
    // Neither the tile's clip 11 nor the cell's clip 20 has an entry, so no empty MIDI file can be
    // dragged from them.
    EXPECT_EQ (details.clipNotes.size(), 1u) << "only the notes clip's";
}
