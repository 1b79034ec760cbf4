// Stored notes to clip programmes: which notes are kept, how they are voiced,
// joined and ordered, and what the counts and refusals say.

#include "Audio/ClipProgrammeBuilder.h"
#include "Audio/ControllerChase.h"

#include <gtest/gtest.h>

namespace
{
using namespace sarnik;
using sarnik::TextNote;

// Values are text, as they are stored, with time and duration in beats. A velocity of nullopt
// means that none was stored, which is not the same as "0". The default "0.5" plays as 64, since
// 0.5 times 127 is 63.5 and is rounded up.
TextNote note (std::string time, std::string duration, std::string key, std::optional<std::string> vel = "0.5",
               std::optional<std::string> channel = std::nullopt)
{
    TextNote n;
    n.time = std::move (time);
    n.duration = std::move (duration);
    n.key = std::move (key);
    n.vel = std::move (vel);
    n.channel = std::move (channel);
    return n;
}

// The upper half of the status byte is the kind of message and the lower half the channel, so the
// mask finds note-ons on every channel. They keep the order of the programme.
std::vector<ProgrammeEvent> noteOns (const ClipProgramme& p)
{
    std::vector<ProgrammeEvent> ons;
    for (const auto& e : p.events)
        if ((e.status & 0xF0) == 0x90)
            ons.push_back (e);
    return ons;
}
} // namespace

// Each case builds a programme from a single note, so one refused note also leaves nothing to play
// and brings up the message. Velocity 0 is raised to 1 because a MIDI note-on with velocity 0
// means note-off.
TEST (ClipProgrammeBuilder, eachNoteIsKeptOrCountedByItsValues)
{
    // For refused notes velocity and key are fillers and are not compared.
    struct Case
    {
        const char* what;
        TextNote note;
        bool kept;
        int velocity;
        int key;
    };
    const Case cases[] = {
        { "velocity 0 plays at 1", note ("0", "1", "60", "0"), true, 1, 60 },
        { "velocity 1 is full", note ("0", "1", "60", "1"), true, 127, 60 },
        { "velocity above 1", note ("0", "1", "60", "1.5"), false, 0, 0 },
        { "velocity no number", note ("0", "1", "60", "loud"), false, 0, 0 },
        { "no velocity plays at 64", note ("0", "1", "60", std::nullopt), true, 64, 60 },
        { "key written with a point", note ("0", "1", "60.0"), true, 64, 60 },
        { "key between keys", note ("0", "1", "60.5"), false, 0, 0 },
        { "key above 127", note ("0", "1", "128"), false, 0, 0 },
        { "channel 16", note ("0", "1", "60", "0.5", "16"), false, 0, 0 },
        { "no length", note ("0", "0", "60"), false, 0, 0 },
        { "start before 0", note ("-0.25", "1", "60"), false, 0, 0 },
    };
    for (const auto& c : cases)
    {
        const auto p = buildClipProgrammeFromTextNotes ({ c.note }, "120", {}, nullptr);
        const auto ons = noteOns (p);
        EXPECT_EQ (ons.size(), c.kept ? 1u : 0u) << c.what;
        EXPECT_EQ (p.unreadableNotes, c.kept ? 0 : 1) << c.what;
        EXPECT_EQ (p.message, c.kept ? "" : "no note can be played") << c.what;
        if (c.kept && ! ons.empty())
        {
            EXPECT_EQ (ons[0].data2, c.velocity) << c.what;
            EXPECT_EQ (ons[0].data1, c.key) << c.what;
        }
    }
    // A missing velocity is counted on its own: the note still plays, so it does not belong to the
    // unreadable ones.
    EXPECT_EQ (buildClipProgrammeFromTextNotes ({ note ("0", "1", "60", std::nullopt) }, "120", {}, nullptr)
                   .notesWithoutVelocity,
               1);
}

TEST (ClipProgrammeBuilder, anUnusableTempoPlaysAt120AndTheMapFollowsTempoChanges)
{
    for (const char* tempo : { "", "-5", "fast" })
    {
        // Reset in each pass, so that a true can only come from this call.
        bool defaulted = false;
        const auto p = buildClipProgrammeFromTextNotes ({ note ("1", "1", "60") }, tempo, {}, &defaulted);
        EXPECT_TRUE (defaulted) << tempo;
        ASSERT_EQ (noteOns (p).size(), 1u);
        // Beat 1 falls on 0.5 s only at 120 BPM, which proves the fallback tempo was used and not
        // just reported.
        EXPECT_DOUBLE_EQ (noteOns (p)[0].seconds, 0.5) << tempo;
    }
    std::vector<sarnik::TempoChangeRow> changes (1);
    changes[0].time = "4";
    changes[0].kind = "tempo";
    changes[0].tempo = "240";
    // The new tempo applies in full from beat 4 on, without a ramp.
    changes[0].form = "jump";
    const auto map = sarnik::buildTempoMap (120.0, changes);
    const auto withMap = buildClipProgrammeFromNotes ({ note ("8", "1", "60") }, "120", {}, nullptr, {}, &map);
    const auto withoutMap = buildClipProgrammeFromTextNotes ({ note ("8", "1", "60") }, "120", {}, nullptr);
    // Four beats at 120 BPM take 2 s and the next four at 240 BPM take 1 s, so beat 8 falls on 3
    // s. Without the map all eight beats take half a second each, which gives 4 s.
    EXPECT_DOUBLE_EQ (noteOns (withMap)[0].seconds, 3.0);
    EXPECT_DOUBLE_EQ (noteOns (withoutMap)[0].seconds, 4.0);
}

TEST (ClipProgrammeBuilder, overlappingNotesJoinWhileTouchingNotesStayInClassOrder)
{
    const auto touching = buildClipProgrammeFromTextNotes ({ note ("0", "1", "60"), note ("1", "1", "60") }, "120", {},
                                                           nullptr);
    EXPECT_EQ (touching.joinedNotes, 0);
    // At 0.5 s the first note ends before the second starts.
    std::vector<std::uint8_t> at05;
    for (const auto& e : touching.events)
        if (e.seconds == 0.5)
            at05.push_back (e.status & 0xF0);
    // Both notes use key 60. With the order reversed, the note-off of the first would silence the
    // second right at its start.
    EXPECT_EQ (at05, (std::vector<std::uint8_t> { 0x80, 0x90 }));

    // The second note lies wholly inside the first on the same key. Played separately, its
    // note-off at 1 s would end the long note early, so the two become one that keeps velocity 127
    // and lasts until beat 4, which is 2 s.
    const auto inside = buildClipProgrammeFromTextNotes ({ note ("0", "4", "60", "1"), note ("1", "1", "60", "0.1") },
                                                         "120", {}, nullptr);
    EXPECT_EQ (inside.joinedNotes, 1);
    ASSERT_EQ (noteOns (inside).size(), 1u);
    EXPECT_EQ (noteOns (inside)[0].data2, 127);
    EXPECT_DOUBLE_EQ (inside.length, 2.0);
}

// Channels count from 0 here, so the drum channel is 9. The guess applies only when all the notes
// share one other channel.
TEST (ClipProgrammeBuilder, theVoicingMovesNotesAndBankAndProgramToTheirChannel)
{
    const std::vector<TextNote> onThree { note ("0", "1", "60", "0.5", "3"), note ("1", "1", "62", "0.5", "3") };
    TrackInstrument guessDrums;
    guessDrums.autoKind = 1;
    const auto drums = buildClipProgrammeFromTextNotes (onThree, "120", guessDrums, nullptr);
    for (const auto& e : drums.events)
        EXPECT_EQ (e.status & 0x0F, 9);
    // The events at index 0 and 2 are read below, so the list must be long enough first.
    ASSERT_GE (drums.events.size(), 3u);
    // 0xB9 is a controller message on channel 9 and 0xC9 a program change on it. The setup has to
    // move along with the notes, or it would set up a channel on which nothing plays.
    EXPECT_EQ (drums.events[0].status, 0xB9);
    EXPECT_EQ (drums.events[2].status, 0xC9);

    // Already on the drum channel, or on two channels: the guess is not used.
    const auto twoChannels = buildClipProgrammeFromTextNotes (
        { note ("0", "1", "60", "0.5", "3"), note ("1", "1", "62", "0.5", "4") }, "120", guessDrums, nullptr);
    // The notes stay on their stored channels: 0x93 is a note-on on channel 3, 0x94 one on channel
    // 4.
    EXPECT_EQ (noteOns (twoChannels)[0].status, 0x93);
    EXPECT_EQ (noteOns (twoChannels)[1].status, 0x94);

    TrackInstrument program;
    program.kind = 2;
    program.program = 33;
    const auto bass = buildClipProgrammeFromTextNotes (onThree, "120", program, nullptr);
    const auto change = std::find_if (bass.events.begin(), bass.events.end(),
                                      [] (const ProgrammeEvent& e) { return (e.status & 0xF0) == 0xC0; });
    ASSERT_NE (change, bass.events.end());
    // The notes were stored on channel 3, but a chosen program is set on channel 0.
    EXPECT_EQ (change->status, 0xC0);
    EXPECT_EQ (change->data1, 33);
}

// Two of the three notes are on channel 1, so its volume step is kept and the one from channel 0
// is dropped and counted as silent. Keeping both would let two volume curves overwrite each other
// once the track plays on a single channel.
TEST (ClipProgrammeBuilder, curvesOfOneLaneKeepTheChannelWithMostNotes)
{
    std::vector<sarnik::MidiStep> steps { { 0, 0xB0, 7, 90 }, { 480, 0xB1, 7, 80 } };
    TrackInstrument program;
    program.kind = 2;
    const auto p = buildClipProgrammeFromNotes (
        { note ("0", "1", "60", "0.5", "1"), note ("1", "1", "62", "0.5", "1"), note ("2", "1", "64", "0.5", "0") },
        "120", program, nullptr, steps);
    EXPECT_EQ (p.silentCurveValues, 1);
    std::vector<std::pair<double, int>> volumes;
    for (const auto& e : p.events)
        if ((e.status & 0xF0) == 0xB0 && e.data1 == 7)
            volumes.emplace_back (e.seconds, e.data2);
    // Tick 480 is half a beat at 960 ticks per beat, which is 0.25 s at 120 BPM.
    EXPECT_EQ (volumes, (std::vector<std::pair<double, int>> { { 0.25, 80 } }));
    // The curve channel is reset before its bank select.
    EXPECT_EQ (p.events[0].status, 0xB0);
    // Controller 121 resets all controllers, and the pitch bend message follows it.
    EXPECT_EQ (p.events[0].data1, 121);
    EXPECT_EQ (p.events[1].status, 0xE0);
}

// The limit is 200,000 notes and is tested on both sides: one more is refused, exactly that many
// are accepted.
TEST (ClipProgrammeBuilder, tooManyNotesAreRefusedBeforeAnyWorkAndTheLoopLengthStays)
{
    std::vector<sarnik::SoundingNote> notes (maxProgrammeNotes() + 1);
    // All notes share the same place and key. That is enough here, because the limit applies to
    // the notes handed in, before any of them are joined.
    for (auto& n : notes)
        n.duration = 10;
    const auto refused = buildClipProgramme (notes, 3840, "120", {}, nullptr);
    EXPECT_EQ (refused.message, "too many notes");
    EXPECT_EQ (refused.noteCount, 200001u);
    EXPECT_TRUE (refused.events.empty());
    // 3,840 ticks are four beats, or 2 s. The loop length is reported even though no events were
    // built.
    EXPECT_DOUBLE_EQ (refused.loopLength, 2.0);

    notes.pop_back();
    const auto accepted = buildClipProgramme (notes, 3840, "120", {}, nullptr);
    EXPECT_EQ (accepted.message, "");

    sarnik::SoundingNote short1;
    short1.duration = 480;
    short1.key = 60;
    const auto looped = buildClipProgramme ({ short1 }, 3840, "120", {}, nullptr);
    EXPECT_DOUBLE_EQ (looped.loopLength, 2.0);
    // The note ends after 480 ticks, at 0.25 s, but the programme lasts as long as the loop, so
    // the silence after the note is part of it.
    EXPECT_DOUBLE_EQ (looped.length, 2.0);
    // An empty list has its own message, distinct from "no note can be played", where notes
    // existed but none was usable.
    EXPECT_EQ (buildClipProgramme ({}, 0, "120", {}, nullptr).message, "no notes");
}

// The entries in expressions.notes belong to the notes by position. Two entries for one note can't
// be matched reliably, so the whole set is dropped, including the volume curve that is not tied to
// a single note.
TEST (ClipProgrammeBuilder, expressionsOfAnotherNoteCountAreLeftOut)
{
    sarnik::SoundingNote n;
    n.duration = 960;
    n.key = 60;
    sarnik::UsedExpressions expressions;
    expressions.notes.resize (2);
    expressions.notes[0].expressions.resize (1);
    sarnik::SoundingCurve curve;
    curve.expression = "channelController";
    curve.controller = "7";
    curve.points.push_back ({ 0, "0.5", std::nullopt });
    expressions.curves.push_back (curve);
    const auto p = buildClipProgramme ({ n }, 960, "120", {}, nullptr, &expressions);
    EXPECT_EQ (p.notesWithUnplayedExpressions, 0);
    for (const auto& e : p.events)
        EXPECT_FALSE ((e.status & 0xF0) == 0xB0 && e.data1 == 7);
}

// Gathers what a synth must be told when playback starts in the middle. Events at the start itself
// are left out, since they are still to be played: at 0.5 the volume set at 0.5 is missing, and at
// 2.0 the controller 10 event is.
TEST (ControllerChase, theLatestStateOfEachControllerAndChannelComesBackInTheOrderItWasSet)
{
    const std::vector<ProgrammeEvent> events { { 0.0, 0xB0, 0, 0 },   { 0.0, 0xB0, 32, 0 },  { 0.0, 0xC0, 5, 0 },
                                               { 0.5, 0xB0, 7, 90 },  { 0.6, 0xB1, 7, 70 }, { 0.7, 0xB0, 7, 100 },
                                               { 0.8, 0x90, 60, 100 }, { 0.9, 0xA0, 60, 5 }, { 0.9, 0xA0, 64, 6 },
                                               { 1.0, 0xE0, 0, 64 },  { 2.0, 0xB0, 10, 1 } };
    struct Case
    {
        double start;
        std::vector<std::pair<int, int>> expected;
    };
    const Case cases[] = {
        { 0.0, {} },
        { 0.5, { { 0xB0, 0 }, { 0xB0, 32 }, { 0xC0, 5 } } },
        { 2.0, { { 0xB0, 0 }, { 0xB0, 32 }, { 0xC0, 5 }, { 0xB1, 7 }, { 0xB0, 7 }, { 0xA0, 60 }, { 0xA0, 64 }, { 0xE0, 0 } } },
    };
    for (const auto& c : cases)
    {
        std::vector<std::pair<int, int>> got;
        for (const auto& e : chaseEventsBefore (events, c.start))
            got.emplace_back (e.status, e.data1);
        EXPECT_EQ (got, c.expected) << c.start;
    }
    // Key 60 was released at 1.0, so only key 64 still sounds at 1.5. It comes back stamped with
    // the asked time instead of its original start, ready to be struck again there.
    const auto held = heldNotesAt ({ { 0.0, 0x90, 60, 100 }, { 0.0, 0x90, 64, 100 }, { 1.0, 0x80, 60, 0 } }, 1.5);
    ASSERT_EQ (held.size(), 1u);
    EXPECT_EQ (held[0].data1, 64);
    EXPECT_DOUBLE_EQ (held[0].seconds, 1.5);
}

TEST (ClipProgrammeBuilder, theSoundCheckIsAlreadyInClassOrder)
{
    const auto p = makeSoundCheckProgramme();
    // Three notes need a note-on and a note-off each. The other three events come first, with the
    // program change last among them, so the sound is chosen before the first note at index 3.
    ASSERT_EQ (p->events.size(), 9u);
    EXPECT_EQ (p->events[2].status, 0xC0);
    EXPECT_EQ (p->events[3].status, 0x90);
    EXPECT_DOUBLE_EQ (p->length, 1.0);
    EXPECT_EQ (p->noteCount, 3u);
}
