// One clip as a MIDI file, read back with the framework's MIDI file reader:
// names that every file system takes and that distinct clips never share,
// which notes and curves go in and how the rest is counted, the tempo event,
// and a file that is replaced whole or not at all.

#include "Core/Export/ClipMidiFile.h"

#include "Support/TestSupport.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

namespace
{
using namespace sarnik;
using namespace sarnik::test;

// The defaults stand for a plain note: velocity text "1" is full loudness, 127 in the file, and a
// note without a channel lands on MIDI channel 1. Channels given here count from 0, while the
// events read back count from 1.
SoundingNote note (std::int64_t time, std::int64_t duration, std::int32_t key, std::optional<std::string> vel = std::string ("1"),
                   std::optional<std::int32_t> channel = std::nullopt)
{
    SoundingNote n;
    n.time = time;
    n.duration = duration;
    n.key = key;
    n.vel = std::move (vel);
    n.channel = channel;
    return n;
}

// Checks with EXPECT because gtest's ASSERT macros only work in functions that return void.
juce::MidiFile readBack (const juce::File& file)
{
    juce::MidiFile midi;
    juce::FileInputStream in (file);
    EXPECT_TRUE (in.openedOk());
    // The false keeps the reader from adding note-offs of its own, so a note the writer failed to
    // end shows up as a missing "off" event.
    EXPECT_TRUE (midi.readFrom (in, false));
    return midi;
}

/** The note-ons and note-offs of the file's one track as "on/off tick channel key velocity". */
juce::StringArray noteEvents (const juce::MidiFile& midi)
{
    juce::StringArray events;
    // A file with no track or several gives an empty list, which then fails the comparison with
    // the expected events.
    if (midi.getNumTracks() != 1)
        return events;
    for (const auto* holder : *midi.getTrack (0))
    {
        const auto& m = holder->message;
        // isNoteOn is false for a note-on with velocity 0, and isNoteOff (true) accepts it, so
        // such an event is listed as the "off" it means in MIDI.
        if (m.isNoteOn())
            events.add ("on " + juce::String ((int) m.getTimeStamp()) + " " + juce::String (m.getChannel()) + " "
                        + juce::String (m.getNoteNumber()) + " " + juce::String (m.getVelocity()));
        else if (m.isNoteOff (true))
            events.add ("off " + juce::String ((int) m.getTimeStamp()) + " " + juce::String (m.getChannel()) + " "
                        + juce::String (m.getNoteNumber()) + " " + juce::String (m.getVelocity()));
    }
    return events;
}

// Takes the first tempo event of track 0, or nothing if there is none. Rounding recovers the whole
// number of microseconds stored in the file from the reader's seconds: 0.5 s gives 500000.
std::optional<int> tempoMicroseconds (const juce::MidiFile& midi)
{
    for (const auto* holder : *midi.getTrack (0))
        if (holder->message.isTempoMetaEvent())
            return (int) std::lround (holder->message.getTempoSecondsPerQuarterNote() * 1e6);
    return std::nullopt;
}

// Stands for expressions that were not computed, as opposed to computed ones that are empty: a
// clip written with it reports curvesUnknown as 1.
const KnownUsedExpressions noExpressions = KnownUsedExpressions::unknown ("nicht gerechnet");
} // namespace

// Characters outside ASCII and those with a meaning in paths are dropped, and "clip" steps in when
// nothing is left. The id keeps the two clips with the same Japanese name apart, and turns CON, a
// reserved device name on Windows, into an ordinary file name.
TEST (ClipMidiFile, defaultNamesKeepPortableCharactersAndTheClipId)
{
    struct Case
    {
        const char* name;
        std::int64_t id;
        const char* file;
    };
    const Case cases[] = {
        {"Bass: Verse/2", 7, "Bass Verse2 7.mid"},
        {"Café Riff", 8, "Caf Riff 8.mid"},
        {"コード", 9, "clip 9.mid"},
        {"コード", 10, "clip 10.mid"},
        {"", 11, "clip 11.mid"},
        {"Loop...  ", 12, "Loop... 12.mid"},
        {"CON", 13, "CON 13.mid"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (defaultClipMidiFileName (juce::String::fromUTF8 (c.name), c.id), c.file) << c.name;
}

// The clip is 3840 ticks long, four quarters of 960. The third note would end at 1920 + 4000 =
// 5920 and is cut to 3840; the last four notes are each unusable for a different reason and make
// up the count of 4.
TEST (ClipMidiFile, notesAreWrittenAt960TicksAndWhatCannotBeIsCounted)
{
    TempFolder temp;
    const std::vector<SoundingNote> notes {
        note (0, 960, 60, std::string ("0.8"), 0),
        note (960, 960, 62, std::nullopt),              // no velocity: half loud, counted
        note (1920, 4000, 64, std::string ("0"), 15),   // runs past the end; velocity 0 sounds as 1
        note (3840, 10, 65),                            // starts at the end: left out
        note (100, 10, 66, std::string ("1"), 16),      // no such channel: left out
        note (200, 0, 67),                              // no length: left out
        note (300, 10, 128),                            // no such key: left out
    };
    const auto result = writeClipMidiFile (temp.file ("clips"), "Chords", 1, notes, 3840, 120.0, {}, noExpressions);
    ASSERT_EQ (result.error, "");
    EXPECT_EQ (result.file, temp.file ("clips/Chords 1.mid"));
    EXPECT_EQ (result.unreadableNotes, 4);
    EXPECT_EQ (result.notesWithoutVelocity, 1);
    EXPECT_EQ (result.curvesUnknown, 1);

    const auto midi = readBack (result.file);
    EXPECT_EQ (midi.getTimeFormat(), 960);
    EXPECT_EQ (tempoMicroseconds (midi), 500000);
    // Velocities are scaled to 127 and rounded: 0.8 gives 101.6, so 102, and the missing one gives
    // 64. Velocity 0 is raised to 1, since a note-on with 0 would end the note. At tick 960 the
    // first note's end comes before the second's start.
    EXPECT_EQ (noteEvents (midi).joinIntoString ("|"),
               "on 0 1 60 102|off 960 1 60 0|on 960 1 62 64|off 1920 1 62 0|on 1920 16 64 1|off 3840 16 64 0");
    EXPECT_TRUE (temp.file ("clips").findChildFiles (juce::File::findFiles, false, "*.teil").isEmpty());
}

TEST (ClipMidiFile, theTempoEventHoldsWhatThreeBytesCan)
{
    struct Case
    {
        std::optional<double> tempo;
        std::optional<int> microseconds;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt}, {0.0, std::nullopt}, {-5.0, std::nullopt},
        {120.0, 500000},               {3.6, 16666667},    {1.0, 0xFFFFFF},
    };
    TempFolder temp;
    int id = 0;
    for (const auto& c : cases)
    {
        // A new id for each case gives each its own file name, so no case reads a file left by the
        // one before.
        const auto result =
            writeClipMidiFile (temp.file ("clips"), "t", ++id, {note (0, 10, 60)}, 960, c.tempo, {}, noExpressions);
        ASSERT_EQ (result.error, "");
        EXPECT_EQ (tempoMicroseconds (readBack (result.file)), c.microseconds) << c.tempo.value_or (-1);
    }
}

TEST (ClipMidiFile, curvesGoInOnlyWithExpressionsOfTheseNotes)
{
    TempFolder temp;
    const std::vector<SoundingNote> notes {note (0, 960, 60), note (960, 960, 62)};

    UsedExpressions used;
    used.notes = notes;
    // A release velocity of 0.5 is expected back as 64 on the note-off at tick 1920.
    used.notes[1].rel = "0.5";
    used.notes[0].expressions.push_back ({"pitchBend", std::nullopt, {}});
    SoundingCurve curve;
    curve.expression = "channelController";
    curve.channel = "0";
    curve.controller = "74";
    // The clip ends at 1920, so the point at 9999 is the one value counted as left out, and two
    // controller events remain.
    curve.points = {{0, "0", std::nullopt}, {960, "1", std::nullopt}, {9999, "0.5", std::nullopt}};
    used.curves.push_back (curve);
    const auto expressions = KnownUsedExpressions::of (used, ValueOrigin::computed);

    const auto withCurves = writeClipMidiFile (temp.file ("clips"), "c", 1, notes, 1920, {}, {}, expressions);
    ASSERT_EQ (withCurves.error, "");
    EXPECT_EQ (withCurves.curvesUnknown, 0);
    EXPECT_EQ (withCurves.notesWithExpressions, 1);
    EXPECT_EQ (withCurves.curveValuesLeftOut, 1);
    const auto midi = readBack (withCurves.file);
    int controllers = 0;
    for (const auto* holder : *midi.getTrack (0))
        if (holder->message.isController() && holder->message.getControllerNumber() == 74)
            ++controllers;
    EXPECT_EQ (controllers, 2);
    EXPECT_TRUE (noteEvents (midi).contains ("off 1920 1 62 64")) << noteEvents (midi).joinIntoString ("|");

    // Expressions of one note more than the clip has are not these notes' expressions.
    auto longer = used;
    longer.notes.push_back (note (0, 1, 70));
    const auto without = writeClipMidiFile (temp.file ("clips"), "c", 2, notes, 1920, {}, {},
                                            KnownUsedExpressions::of (longer, ValueOrigin::computed));
    EXPECT_EQ (without.curvesUnknown, 1);
    EXPECT_EQ (without.notesWithExpressions, 0);
}

TEST (ClipMidiFile, aFileIsReplacedWholeOrNotAtAll)
{
    TempFolder temp;
    const auto clips = temp.file ("clips");

    // A clip of length 0 is refused with an error of its own.
    EXPECT_EQ (writeClipMidiFile (clips, "c", 1, {note (0, 1, 60)}, 0, {}, {}, noExpressions).error,
               "Clip has no positive duration");
    // A plain file named "blocked" makes it impossible to create a folder beneath that path.
    ASSERT_TRUE (temp.file ("blocked").replaceWithText ("a file, not a folder"));
    EXPECT_EQ (writeClipMidiFile (temp.file ("blocked/clips"), "c", 1, {note (0, 1, 60)}, 960, {}, {}, noExpressions).error,
               "The clips folder could not be created");

    // Same name and id give the same path, so the second write must leave only its own note, key
    // 72, with nothing of key 60.
    const auto first = writeClipMidiFile (clips, "Same", 3, {note (0, 960, 60)}, 960, {}, {}, noExpressions);
    const auto second = writeClipMidiFile (clips, "Same", 3, {note (0, 480, 72)}, 960, {}, {}, noExpressions);
    ASSERT_EQ (second.error, "");
    EXPECT_EQ (first.file, second.file);
    EXPECT_EQ (noteEvents (readBack (second.file)).joinIntoString ("|"), "on 0 1 72 127|off 480 1 72 0");

    // What stands at the target and cannot be replaced stays as it was.
    const auto occupied = clips.getChildFile ("Busy 5.mid");
    // Creating the inner file also creates its parent folders, so "Busy 5.mid", the default name
    // for this clip, becomes a folder with content that a file cannot take the place of.
    ASSERT_TRUE (occupied.getChildFile ("inside.txt").create().wasOk());
    const auto blocked = writeClipMidiFile (clips, "Busy", 5, {note (0, 960, 60)}, 960, {}, {}, noExpressions);
    EXPECT_EQ (blocked.error, "The previous MIDI file could not be replaced");
    EXPECT_EQ (blocked.file, juce::File());
    EXPECT_TRUE (occupied.getChildFile ("inside.txt").existsAsFile());
    EXPECT_TRUE (clips.findChildFiles (juce::File::findFiles, false, "*.teil").isEmpty());
}

TEST (ClipMidiFile, aFileThatCannotBeWrittenLeavesTheEarlierOne)
{
    TempFolder temp;
    const auto clips = temp.file ("clips");
    const auto target = temp.file ("locked/clip.mid");
    ASSERT_TRUE (target.getParentDirectory().createDirectory().wasOk());
    // With a target given, the file goes there instead of to a default name in the clips folder.
    ASSERT_EQ (writeClipMidiFile (clips, "x", 4, {note (0, 960, 60)}, 960, {}, target, noExpressions).error, "");
    const auto before = target.loadFileAsString();
    ASSERT_TRUE (target.getParentDirectory().setReadOnly (true));
    const auto refused = writeClipMidiFile (clips, "x", 4, {note (0, 10, 61)}, 960, {}, target, noExpressions);
    // Write access comes back before any check can leave the test, so the folder can be changed
    // and removed again whatever the outcome.
    target.getParentDirectory().setReadOnly (false);
    // Some users, such as root, and some systems ignore a folder's read-only flag; the refusal
    // cannot be provoked there, so the test is skipped instead of failing.
    if (refused.error.isEmpty())
        GTEST_SKIP() << "this user may write into read-only folders";
    EXPECT_EQ (refused.error, "The MIDI file could not be written");
    EXPECT_EQ (target.loadFileAsString(), before);
    EXPECT_TRUE (target.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*.teil").isEmpty());
}
