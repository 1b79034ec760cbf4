/*
 * Checks how a clip that was refused for lack of a length gets one from its own notes. A project
 * with one clip and a matching failed analysis goes into retryClipWithoutDuration, along with a
 * clip index and the number of beats in a bar. On success the clip carries a duration text and its
 * analysis holds the converted notes. The tests cover the rounding to bars, the note conversion,
 * and the conditions under which the call returns false and leaves the duration and the reason as
 * they were. Clip and analysis are paired by position, so both sit at index 0.
 */
#include "Core/Analysis/Music/RetryWithoutDuration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace sarnik;

namespace
{
// Compared as a whole text: the case further down that appends a single space to it is not
// retried, so the wording has to match the verdict character for character.
const std::string missingLength = "nicht_unterstuetzt: Clip ohne duration und ohne playStop";

// Time and duration are texts in beats. The fields vel, rel and channel stay unset unless a test
// fills them in.
ContentNote note (const std::string& time, const std::string& duration, const std::string& key = "60")
{
    ContentNote n;
    n.time = time;
    n.duration = duration;
    n.key = key;
    return n;
}

/** One clip in beats without a length, refused for it at import. */
Project projectWith (std::vector<ContentNote> notes)
{
    Project project;
    Clip clip;
    clip.track = "t1";
    clip.timeUnit = std::string ("beats");
    ClipContent content;
    content.notes = std::move (notes);
    clip.contents.push_back (content);
    project.clips.push_back (clip);

    ClipAnalysis analysis;
    // This failed outcome is what makes the clip eligible. The same clip with a successful empty
    // list is left alone.
    analysis.usedNotes = ListOutcome<SoundingNote>::failed (missingLength);
    project.clipAnalyses.push_back (analysis);
    return project;
}
} // namespace

TEST (RetryWithoutDurationTest, LengthIsRoundedUpToWholeBars)
{
    struct Case
    {
        const char* name;
        std::string noteTime, noteDuration;
        double barBeats;
        const char* duration;
    };

    // An end on a bar line adds no bar, and any excess adds a whole one. In "long clip" the end is
    // 100 + 3 = 103 beats, or 25.75 bars, so the clip gets 26 bars, which is 104 beats. In
    // "exactly three bars of 3/8" the end 4.5 is 3 times 1.5 and stays. A bar length of zero,
    // below zero or NaN counts as 4 beats.
    for (const auto& entry : std::vector<Case> {
             { "four beats in 4/4", "0", "4", 4.0, "4" },
             { "one tick more", "3", "1.0010416666666667", 4.0, "8" },
             { "two beats in 6/8", "1", "1", 3.0, "3" },
             { "no time signature", "1", "1", 0.0, "4" },
             { "negative bar length", "1", "1", -3.0, "4" },
             { "NaN bar length", "1", "1", NAN, "4" },
             { "in 3/8", "0", "1", 1.5, "1.5" },
             { "exactly three bars of 3/8", "4", "0.5", 1.5, "4.5" },
             { "long clip", "100", "3", 4.0, "104" },
         })
    {
        SCOPED_TRACE (entry.name);
        // The latest note end decides the length, and in each case that is the end of the second
        // note, since the first stops at 0.5.
        auto project = projectWith ({ note ("0", "0.5"), note (entry.noteTime, entry.noteDuration) });
        ASSERT_TRUE (retryClipWithoutDuration (project, 0, entry.barBeats));
        EXPECT_EQ (project.clips[0].duration, entry.duration);
    }

    // The tick rounding of the notes decides: 3840 ticks fill one bar, 3841 need two.
    auto project = projectWith ({ note ("3.9995", "0.0005") });
    // At 960 ticks a beat the time is 3839.52 ticks and the duration 0.48. Rounded to the nearest
    // tick they give 3840 + 0, which still fits one bar.
    ASSERT_TRUE (retryClipWithoutDuration (project, 0, 4.0));
    EXPECT_EQ (project.clips[0].duration, "4");
    EXPECT_EQ (project.clipAnalyses[0].usedNotes.items[0].time + project.clipAnalyses[0].usedNotes.items[0].duration, 3840);
}

TEST (RetryWithoutDurationTest, NotesBecomeTheSoundingNotesUnchanged)
{
    // Numbers are read by value and not by spelling: "6e1" is key 60 and "15.0" is channel 15.
    auto later = note ("2", "1.5", "6e1");
    later.vel = std::string ("0.8");
    later.rel = std::string ("0.25");
    later.channel = std::string ("15.0");
    auto project = projectWith ({ later, note ("0", "0.25", "36"), note ("0.5", "0", "127") });

    ASSERT_TRUE (retryClipWithoutDuration (project, 0, 4.0));
    // The latest end is 2 + 1.5 = 3.5 beats, which is filled up to one bar of 4.
    EXPECT_EQ (project.clips[0].duration, "4");

    const auto& used = project.clipAnalyses[0].usedNotes;
    EXPECT_TRUE (used.ok);
    EXPECT_EQ (used.extra, 1);
    EXPECT_EQ (used.reason, "");
    ASSERT_EQ (used.items.size(), 3u);

    // In content order, not sorted.
    EXPECT_EQ (used.items[0].time, 1920);
    EXPECT_EQ (used.items[0].duration, 1440);
    EXPECT_EQ (used.items[0].key, 60);
    EXPECT_EQ (used.items[0].channel, 15);
    // vel and rel stay texts, while time, duration, key and channel become numbers.
    EXPECT_EQ (used.items[0].vel, "0.8");
    EXPECT_EQ (used.items[0].rel, "0.25");
    EXPECT_TRUE (used.items[0].expressions.empty());
    EXPECT_EQ (used.items[1].time, 0);
    EXPECT_EQ (used.items[1].key, 36);
    EXPECT_FALSE (used.items[1].channel.has_value());
    EXPECT_FALSE (used.items[1].vel.has_value());
    // A note of length zero stays in the list; it is not dropped.
    EXPECT_EQ (used.items[2].duration, 0);
    EXPECT_EQ (used.items[2].key, 127);
}

TEST (RetryWithoutDurationTest, OtherClipsKeepTheirVerdict)
{
    struct Case
    {
        const char* name;
        std::function<void (Project&)> change;
    };

    // Both helpers widen a change of the clip, or of its first note, to a change of the project.
    // The inner lambda copies the change, because the parameter is gone by the time the case runs.
    const auto onClip = [] (std::function<void (Clip&)> change) { return [change] (Project& p) { change (p.clips[0]); }; };
    const auto onNote = [] (std::function<void (ContentNote&)> change)
    { return [change] (Project& p) { change (p.clips[0].contents[0].notes[0]); }; };

    // Each entry spoils a project that would otherwise be accepted, as the untouched one at the
    // end of this test shows. With "all notes silent at 0" the latest end is 0, so there is no
    // length to round up. A time of 1e300 beats fits no 64-bit tick count.
    const std::vector<Case> cases = {
        { "has a duration", onClip ([] (Clip& c) { c.duration = "8"; }) },
        { "has a play start", onClip ([] (Clip& c) { c.playStart = "0"; }) },
        { "has a play stop", onClip ([] (Clip& c) { c.playStop = "4"; }) },
        { "has a loop start", onClip ([] (Clip& c) { c.loopStart = "0"; }) },
        { "has a loop end", onClip ([] (Clip& c) { c.loopEnd = "4"; }) },
        { "no time unit", onClip ([] (Clip& c) { c.timeUnit.reset(); }) },
        { "in seconds", onClip ([] (Clip& c) { c.timeUnit = "seconds"; }) },
        { "content in seconds", onClip ([] (Clip& c) { c.contentTimeUnit = "seconds"; }) },
        { "two contents", onClip ([] (Clip& c) { c.contents.push_back (c.contents[0]); }) },
        { "no content", onClip ([] (Clip& c) { c.contents.clear(); }) },
        { "audio content", onClip ([] (Clip& c) { c.contents[0].kind = ContentKind::audio; c.contents[0].filePath = "a.wav"; }) },
        { "sample file reference", onClip ([] (Clip& c) { c.contents[0].filePath = "kick.wav"; }) },
        { "inner clip", onClip ([] (Clip& c) { c.innerClips.push_back (c); }) },
        { "no notes", onClip ([] (Clip& c) { c.contents[0].notes.clear(); }) },
        { "key not whole", onNote ([] (ContentNote& n) { n.key = "60.5"; }) },
        { "key too high", onNote ([] (ContentNote& n) { n.key = "128"; }) },
        { "key negative", onNote ([] (ContentNote& n) { n.key = "-1"; }) },
        { "key a name", onNote ([] (ContentNote& n) { n.key = "C4"; }) },
        { "channel 16", onNote ([] (ContentNote& n) { n.channel = "16"; }) },
        { "channel empty", onNote ([] (ContentNote& n) { n.channel = ""; }) },
        { "channel not whole", onNote ([] (ContentNote& n) { n.channel = "1.5"; }) },
        { "negative time", onNote ([] (ContentNote& n) { n.time = "-1"; }) },
        { "unreadable duration", onNote ([] (ContentNote& n) { n.duration = "long"; }) },
        { "time beyond the tick range", onNote ([] (ContentNote& n) { n.time = "1e300"; }) },
        { "note expressions", onNote ([] (ContentNote& n) { n.expressions.push_back ({ "pressure", {}, {} }); }) },
        { "all notes silent at 0", onNote ([] (ContentNote& n) { n.time = "0"; n.duration = "0"; }) },
        { "refused for another reason",
          [] (Project& p) { p.clipAnalyses[0].usedNotes = ListOutcome<SoundingNote>::failed ("fehler: Note time fehlt"); } },
        { "verdict with a trailing space",
          [] (Project& p) { p.clipAnalyses[0].usedNotes = ListOutcome<SoundingNote>::failed (missingLength + " "); } },
        { "not refused", [] (Project& p) { p.clipAnalyses[0].usedNotes = ListOutcome<SoundingNote>::of ({}, ValueOrigin::computed); } },
        { "no analysis record", [] (Project& p) { p.clipAnalyses.clear(); } },
    };

    for (const auto& entry : cases)
    {
        SCOPED_TRACE (entry.name);
        auto project = projectWith ({ note ("0", "1") });
        entry.change (project);
        // Taken after the change, because "has a duration" sets "8" itself and that value has to
        // survive the call.
        const auto durationBefore = project.clips[0].duration;
        const auto reasonBefore = project.clipAnalyses.empty() ? "" : project.clipAnalyses[0].usedNotes.reason;

        EXPECT_FALSE (retryClipWithoutDuration (project, 0, 4.0));
        EXPECT_EQ (project.clips[0].duration, durationBefore);

        // The case "no analysis record" leaves the vector empty, so reading element 0 would run
        // past its end.
        if (! project.clipAnalyses.empty())
        {
            EXPECT_EQ (project.clipAnalyses[0].usedNotes.reason, reasonBefore);
        }
    }

    // Index 1 lies past the only clip and has to give false. The same project then succeeds at
    // index 0, so the refused call did not disturb it.
    auto project = projectWith ({ note ("0", "1") });
    EXPECT_FALSE (retryClipWithoutDuration (project, 1, 4.0));
    EXPECT_TRUE (retryClipWithoutDuration (project, 0, 4.0));
    // Once it has a length, a second retry does not apply.
    EXPECT_FALSE (retryClipWithoutDuration (project, 0, 4.0));
}
