// The notes, MIDI sections and curve events a clip gives the export timeline:
// the tick grid of the clip start, which stored notes are dropped or
// completed, and the limit on curve events per build.

#include "Core/Export/ExportTimelineBuild.h"

#include "Core/Export/ExportTimelineTestSupport.h"
#include "Core/Export/Writers/Dawproject/DawprojectClips.h"
#include "Core/Export/Writers/Dawproject/DawprojectTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace sarnik;
using namespace sarnik::test;

// Takes the default header of 120 and 4/4, which the build accepts, so the omissions and notices a
// test sees come from its clips. Clips must name the id "t1" to land on the one track.
Project keysProject()
{
    auto project = timelineProject();
    project.tracks = {namedTrack ("t1", "Keys")};
    return project;
}

// Ticks count from the start of the clip, 960 to the beat. Without an interpolation text each
// point gives one event; with "linear" the build also estimates steps between the points, which is
// how the event limit test reaches its large numbers with just two points.
TickCurve controller (std::vector<std::pair<std::int64_t, const char*>> points, const char* interpolation = nullptr)
{
    TickCurve curve;
    curve.expression = "channelController";
    curve.channel = "2";
    curve.controller = "7";
    for (const auto& [tick, value] : points)
    {
        TickPoint point;
        point.time = tick;
        point.value = value;
        if (interpolation != nullptr)
            point.interpolation = std::string (interpolation);
        curve.points.push_back (point);
    }
    return curve;
}

// Call this after usedNotes is set: its items are copied into the expressions here, so notes
// changed later would not reach them. The curves replace whatever expressions the analysis held
// before.
void withCurves (ClipAnalysis& analysis, std::vector<TickCurve> curves)
{
    UsedExpressions expressions;
    expressions.notes = analysis.usedNotes.items;
    expressions.curves = std::move (curves);
    analysis.usedExpressions = KnownUsedExpressions::of (std::move (expressions), ValueOrigin::computed);
}

TEST (ExportTimelineNotes, NotesStartOnTheTickGridOfTheirClip)
{
    auto project = keysProject();
    auto clip = placedClip ("t1", "2.0004", "4");
    clip.name = "Riff";
    clip.color = "#00ff00";
    // The first note lasts 480 of 960 ticks, half a beat. The second has length 0 and is raised to
    // one tick, 1/960 of a beat, rather than dropped; that is the one change the build reports as
    // a notice.
    addClip (project, clip, {soundingNote (0, 480, 60, "0.5", 3), soundingNote (960, 0, 62)});
    addClip (project, placedClip ("t1", "8", "2"), {soundingNote (480, 960, 64)});

    const auto timeline = buildDefault (project);
    const auto& track = timeline.tracks[0];
    ASSERT_EQ (track.notes.size(), 3u);
    // 2.0004 beats is 1920.384 ticks, so the clip starts on tick 1920.
    EXPECT_DOUBLE_EQ (track.notes[0].start, 2.0);
    EXPECT_DOUBLE_EQ (track.notes[0].length, 0.5);
    // 0.5 * 127 is 63.5, which rounds up to 64; the second note's default text "1" gives the full
    // 127.
    EXPECT_EQ (track.notes[0].velocity, 64);
    EXPECT_EQ (track.notes[0].channel, 3);
    EXPECT_DOUBLE_EQ (track.notes[1].start, 3.0);
    EXPECT_DOUBLE_EQ (track.notes[1].length, 1.0 / 960.0);
    EXPECT_EQ (track.notes[1].velocity, 127);
    // The note sits 480 ticks, half a beat, after its own clip's start at 8. Its section number is
    // the index into midiSections, so 1 leads to the second clip.
    EXPECT_DOUBLE_EQ (track.notes[2].start, 8.5);
    EXPECT_EQ (track.notes[2].section, 1);
    ASSERT_EQ (track.midiSections.size(), 2u);
    // The section follows the grid start and not the stored 2.0004, so its notes and its borders
    // agree: it begins at 2 and ends 4 beats later at 6.
    EXPECT_DOUBLE_EQ (track.midiSections[0].start, 2.0);
    EXPECT_DOUBLE_EQ (track.midiSections[0].end, 6.0);
    EXPECT_EQ (track.midiSections[0].name, "Riff");
    EXPECT_EQ (track.midiSections[0].color, "#00ff00");
    EXPECT_DOUBLE_EQ (track.midiSections[1].end, 10.0);
    EXPECT_EQ (timeline.notices,
               (std::vector<std::string> {"1 note with no length was written with the shortest possible length"}));
}

TEST (ExportTimelineNotes, InvalidNotesAreDroppedOneOmissionEach)
{
    struct Case
    {
        const char* name;
        SoundingNote note;
    };
    // Each note breaks one rule and is otherwise valid: keys end at 127, channels at 15, velocity
    // at 1. The last one starts at 2^53 - 1 and would end at 2^53, beyond the range in which a
    // double tells every whole tick apart.
    const std::vector<Case> cases {
        {"key 128", soundingNote (0, 960, 128)},
        {"key -1", soundingNote (0, 960, -1)},
        {"channel 16", soundingNote (0, 960, 60, "1", 16)},
        {"velocity above 1", soundingNote (0, 960, 60, "2")},
        {"velocity not a number", soundingNote (0, 960, 60, "loud")},
        {"negative time", soundingNote (-1, 960, 60)},
        {"negative duration", soundingNote (0, -1, 60)},
        {"beyond the exact tick range", soundingNote (9007199254740991, 1, 60)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto project = keysProject();
        // The bad note stands between two good ones, so the build has to go on after dropping it.
        // The second clip holds the bad note twice and nothing else, which tests both the count
        // per note and the missing section.
        addClip (project, placedClip ("t1", "1"), {soundingNote (0, 960, 60), c.note, soundingNote (960, 960, 62)});
        addClip (project, placedClip ("t1", "8"), {c.note, c.note});
        const auto timeline = buildDefault (project);
        const auto& track = timeline.tracks[0];
        ASSERT_EQ (track.notes.size(), 2u);
        EXPECT_EQ (track.notes[1].key, 62);
        // The clip of only invalid notes has no section.
        EXPECT_EQ (track.midiSections.size(), 1u);
        // One dropped note in the first clip and two in the second make three: equal omissions are
        // not merged, unlike the notices for filled-in values.
        ASSERT_EQ (timeline.omissions.size(), 3u);
        for (const auto& omission : timeline.omissions)
        {
            EXPECT_EQ (omission.item, "Clip");
            EXPECT_EQ (omission.reason, "Note has an invalid position, pitch or velocity");
            EXPECT_EQ (omission.location, "");
        }
    }
}

TEST (ExportTimelineNotes, MissingValuesAreFilledInAndNoticedOncePerClip)
{
    auto project = keysProject();
    auto clip = placedClip ("t1", "0", "0");
    clip.name = "Pads";
    // None of the three notes has a velocity and the middle one also has no channel. The notices
    // are kept per clip and kind, so three missing velocities give one line, not three.
    addClip (project, clip,
             {soundingNote (0, 960, 60, std::nullopt), soundingNote (0, 960, 64, std::nullopt, std::nullopt),
              soundingNote (0, 960, 67, std::nullopt)});
    const auto timeline = buildDefault (project);
    const auto& track = timeline.tracks[0];
    ASSERT_EQ (track.notes.size(), 3u);
    EXPECT_EQ (track.notes[1].velocity, 100);
    EXPECT_EQ (track.notes[1].channel, 0);
    // An end of -1 marks an open section: a stored length of 0 gives no usable border, so the end
    // of the last note has to serve instead.
    EXPECT_DOUBLE_EQ (track.midiSections[0].end, -1.0);
    EXPECT_TRUE (timeline.omissions.empty());
    EXPECT_EQ (timeline.notices, (std::vector<std::string> {
                                     "Pads: velocity was missing; export uses 100",
                                     "Pads: MIDI channel was missing; export uses channel 0",
                                     "Pads: clip length was 0; the end of its last note is used",
                                 }));
}

TEST (ExportTimelineNotes, VelocitiesGoOutAsTheyCameIn)
{
    // A release velocity of 0.5 once went out as 0.787; a DAWproject file reads back what it was given.
    struct Case
    {
        OptionalText vel, rel;
        int velocity;
        const char* writtenVel;
        const char* writtenRel;
    };
    // The integer velocity is the text times 127, rounded: 0.8 gives 101.6 and so 102, 0.333 gives
    // 42.29 and so 42. The written text must still be the stored one, since 42 / 127 would come
    // out as 0.330709. A release that is absent or above 1 is written as 100 / 127, 0.787402,
    // while "0" is a valid value and stays.
    const Case cases[] = {
        {std::string ("0.5"), std::string ("0.5"), 64, "0.5", "0.5"},
        {std::string ("0.8"), std::string ("0"), 102, "0.8", "0"},
        {std::string ("1"), std::nullopt, 127, "1", "0.787402"},
        {std::string ("0.333"), std::string ("1.5"), 42, "0.333", "0.787402"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.vel.value_or ("-") + " " + c.rel.value_or ("-"));
        auto project = keysProject();
        auto note = soundingNote (0, 960, 60, c.vel);
        note.rel = c.rel;
        addClip (project, placedClip ("t1", "0"), {note});
        const auto timeline = buildDefault (project);
        ASSERT_EQ (timeline.tracks.at (0).notes.size(), 1u);
        EXPECT_EQ (timeline.tracks[0].notes[0].velocity, c.velocity);
        std::int32_t ids = 1;
        ProjectWriteResult result;
        // The check goes through the real writer, because the integer velocity in the timeline
        // alone can't show whether the exact text survived.
        const auto clips = writtenNoteClips (timeline.tracks[0], ids, result);
        ASSERT_NE (clips, nullptr);
        const auto* written = clips->getChildByName ("Clip")->getChildByName ("Notes")->getChildByName ("Note");
        ASSERT_NE (written, nullptr);
        EXPECT_EQ (written->getStringAttribute ("vel"), c.writtenVel);
        EXPECT_EQ (written->getStringAttribute ("rel"), c.writtenRel);
    }
}

TEST (ExportTimelineNotes, NotesThatAreNotAvailableGiveTheStoredReasonInWords)
{
    auto project = keysProject();
    auto clip = placedClip ("t1", "0");
    clip.name = "Broken";
    project.clips.push_back (clip);
    ClipAnalysis analysis;
    analysis.usedNotes = ListOutcome<SoundingNote>::failed ("Noten nicht lesbar");
    // The curve is readable although the notes are not. It is here to show that a clip whose notes
    // failed gives no curve events either, so a track never gets controller moves from a clip
    // reported as left out.
    withCurves (analysis, {controller ({{0, "0.5"}})});
    project.clipAnalyses.push_back (analysis);
    const auto timeline = buildDefault (project);
    ASSERT_EQ (timeline.omissions.size(), 1u);
    EXPECT_EQ (timeline.omissions[0].item, "Broken");
    EXPECT_EQ (timeline.omissions[0].reason, "The clip's notes could not be read");
    EXPECT_TRUE (timeline.tracks[0].notes.empty());
    EXPECT_TRUE (timeline.tracks[0].curveEvents.empty());

    // The reader's own codes never reach a report: an alias clip of a DAWproject file.
    project.clipAnalyses.back().usedNotes
        = ListOutcome<SoundingNote>::failed ("nicht_unterstuetzt: Clip: Clip verweist auf anderen Inhalt (reference)");
    // Only the stored failure text has changed since the first build, so the reason depends on
    // that text and not merely on the fact that reading failed.
    EXPECT_EQ (buildDefault (project).omissions.at (0).reason,
               "The clip plays the content of another clip, which the export does not follow");
}

TEST (ExportTimelineNotes, CurveEventsFollowTheClipStart)
{
    auto project = keysProject();
    addClip (project, placedClip ("t1", "2"), {soundingNote (0, 960, 60)});
    withCurves (project.clipAnalyses.back(), {controller ({{0, "0"}, {480, "1"}})});
    const auto timeline = buildDefault (project);
    const auto& events = timeline.tracks[0].curveEvents;
    ASSERT_EQ (events.size(), 2u);
    // The clip starts at beat 2, tick 1920, and each point's tick is added to that: 0 gives 1920
    // and 480 gives 2400. Status 0xB2 is a MIDI control change with channel number 2 in its low
    // four bits, and the values 0 and 1 scale to 0 and 127.
    EXPECT_EQ (events[0].tick, 1920);
    EXPECT_EQ (events[0].status, 0xB2);
    EXPECT_EQ (events[0].data1, 7);
    EXPECT_EQ (events[0].data2, 0);
    EXPECT_EQ (events[1].tick, 2400);
    EXPECT_EQ (events[1].data2, 127);
}

TEST (ExportTimelineNotes, ASwitchedOffClipKeepsItsFlaggedNotesButNoCurveEvents)
{
    auto project = keysProject();
    auto clip = placedClip ("t1", "0");
    clip.enable = std::string ("false");
    addClip (project, clip, {soundingNote (0, 960, 60)});
    // This curve would give two events if the clip were on. Notes can carry a disabled flag, but a
    // curve event put on the track would act on whatever else plays there, so the curve has to go
    // altogether.
    withCurves (project.clipAnalyses.back(), {controller ({{0, "0"}, {480, "1"}})});
    addClip (project, placedClip ("t1", "4"), {soundingNote (0, 960, 62)});
    withCurves (project.clipAnalyses.back(), {controller ({{0, "1"}})});
    const auto timeline = buildDefault (project);
    const auto& track = timeline.tracks[0];
    ASSERT_EQ (track.notes.size(), 2u);
    EXPECT_TRUE (track.notes[0].disabled);
    EXPECT_FALSE (track.notes[1].disabled);
    // The one event left is the single point of the second clip, at beat 4 or tick 3840.
    ASSERT_EQ (track.curveEvents.size(), 1u);
    EXPECT_EQ (track.curveEvents[0].tick, 4 * 960);
}

TEST (ExportTimelineNotes, CurvesBeyondTheEventLimitAreLeftOutButTheNotesStay)
{
    // Two points (2) and ceil(9,999,990 / 10) + 2 steps: more than the 999,998 left.
    {
        auto project = keysProject();
        addClip (project, placedClip ("t1", "0"), {soundingNote (0, 960, 60)});
        // The estimate is made from the distance between the points before events are added, so an
        // oversized curve is left out whole and not cut off at the limit.
        withCurves (project.clipAnalyses.back(), {controller ({{0, "0"}, {9999990, "1"}}, "linear")});
        const auto timeline = buildDefault (project);
        EXPECT_EQ (reasonsOf (timeline), (std::vector<std::string> {"MIDI curves exceed the safe export event limit"}));
        EXPECT_EQ (timeline.tracks[0].notes.size(), 1u);
        EXPECT_TRUE (timeline.tracks[0].curveEvents.empty());
    }
    // Two clips of 600,000 estimated events each: the second passes the build's limit.
    {
        auto project = keysProject();
        for (const char* time : {"0", "100000"})
        {
            addClip (project, placedClip ("t1", time), {soundingNote (0, 960, 60)});
            // 5,999,960 / 10 is 599,996 steps, plus 2, plus the two points: 600,000. One clip fits
            // below the limit of 1,000,000, two would need 1,200,000, so the count must run across
            // clips and not start anew for each.
            withCurves (project.clipAnalyses.back(), {controller ({{0, "0"}, {5999960, "1"}}, "linear")});
        }
        const auto timeline = buildDefault (project);
        ASSERT_EQ (timeline.omissions.size(), 1u);
        EXPECT_EQ (timeline.omissions[0].reason, "MIDI curves exceed the safe export event limit");
        const auto& events = timeline.tracks[0].curveEvents;
        ASSERT_FALSE (events.empty());
        // The second clip starts at beat 100000. A last event before that tick shows that the
        // first clip's curve was kept and nothing of the second one's was added.
        EXPECT_LT (events.back().tick, 100000 * 960);
        EXPECT_EQ (timeline.tracks[0].notes.size(), 2u);
    }
}

} // namespace
