// The arrangement programme and its small rules: drum keys from track names,
// clip starts, the scene loop, track summaries, the channel plan, the audio
// sections' stretch limits and the counts of silent clips.

#include "Audio/ArrangementPreparation.h"
#include "Audio/ArrangementProgramme.h"
#include "Audio/ChannelPlan.h"
#include "Core/Formats/NumberText.h"

#include <gtest/gtest.h>

namespace
{
using namespace sarnik;

// Places the notes one beat apart, each half a beat long: keys { 60, 61 } give notes at ticks 0
// and 960. An empty key list makes a clip without notes.
ArrangementClip noteClip (std::string time, std::vector<std::int32_t> keys, std::string unit = "beats")
{
    ArrangementClip clip;
    clip.time = std::move (time);
    clip.timeUnit = std::move (unit);
    std::int64_t at = 0;
    for (auto k : keys)
    {
        sarnik::SoundingNote n;
        n.time = at;
        n.duration = 480;
        n.key = k;
        n.vel = "0.8";
        clip.notes.push_back (n);
        at += 960;
    }
    return clip;
}

// Makes an audio clip that squeezes or stretches a file of fileSeconds into seconds of the
// timeline. The results of formatNumberText are dereferenced unchecked, so both values must be
// ones it can write.
ArrangementClip audioClip (double seconds, double fileSeconds, std::string key = "0")
{
    ArrangementClip clip;
    clip.isAudio = true;
    clip.time = "0";
    clip.timeUnit = "beats";
    clip.audioKey = std::move (key);
    auto& c = clip.audioClip;
    c.time = "0";
    c.duration = *sarnik::formatNumberText (seconds, false);
    c.timeUnit = "seconds";
    c.contentTimeUnit = "seconds";
    c.playStart = "0";
    c.playStop = *sarnik::formatNumberText (fileSeconds, false);
    sarnik::ClipContent audio;
    audio.kind = sarnik::ContentKind::audio;
    audio.audioDuration = *sarnik::formatNumberText (fileSeconds, false);
    audio.warpTimeUnit = "seconds";
    audio.warpContentTimeUnit = "seconds";
    // Two warp points tie the start to the start and the clip's end to the file's end. With 1.0
    // and 4.0 the file has to run four times as fast.
    audio.warps = { { "0", "0" }, { *sarnik::formatNumberText (seconds, false), *sarnik::formatNumberText (fileSeconds, false) } };
    c.contents.push_back (audio);
    return clip;
}
} // namespace

TEST (DrumNames, aTrackNameGivesOneDrumKeyOrNoneWhenItIsAmbiguous)
{
    // Two drums in one name cancel each other, as in "Kick Hat". A drum word has to stand alone,
    // so "Kickdrum" gives none, while a number beside it does no harm. German words count too:
    // "Becken" is a cymbal and "Kuhglocke" a cowbell.
    const std::pair<const char*, std::optional<int>> cases[] = {
        { "Kick", 36 },        { "BD 808", 36 },   { "Snare/Clap", std::nullopt }, { "Hi-Hat open", 46 },
        { "HH", 42 },          { "OH", std::nullopt }, { "Kick Hat", std::nullopt }, { "Floor Toms", 45 },
        { "Kickdrum", std::nullopt }, { "Becken", 49 }, { "Kuhglocke", 56 }, { "", std::nullopt },
    };
    for (const auto& [name, key] : cases)
        EXPECT_EQ (drumKeyFromName (name), key) << name;
}

TEST (ClipPositions, aClipStartReadsFromItsTimeAndUnit)
{
    // A beat has 960 ticks, so beat 4 is 3840; 1.5 s at 120 is three beats, or 2880. A negative
    // start is refused, and the unit must match in case.
    const std::tuple<const char*, const char*, std::optional<std::int64_t>> cases[] = {
        { "4", "beats", 3840 }, { "-1", "beats", std::nullopt }, { "1.5", "seconds", 2880 },
        { "4", "Beats", std::nullopt }, { "4", "bars", std::nullopt },
    };
    for (const auto& [time, unit, ticks] : cases)
    {
        ArrangementClip clip;
        clip.time = time;
        clip.timeUnit = unit;
        EXPECT_EQ (clipStartTicks (clip, "120", nullptr), ticks) << time << " " << unit;
    }
    ArrangementClip noTime;
    noTime.timeUnit = "beats";
    EXPECT_EQ (clipStartTicks (noTime, "120", nullptr), std::nullopt);
}

TEST (SceneLoop, theCommonLoopIsTheLeastMultipleUnlessItGrowsTooLong)
{
    // 3840 and 5760 are two and three times 1920, so they meet at 6 × 1920 = 11520.
    EXPECT_EQ (sceneLoopTicks ({ 3840, 5760 }), 11520);
    EXPECT_EQ (sceneLoopTicks ({ 3840, 7680 }), 7680);
    // The least common multiple would be 10100, a hundred times the longer clip, so the longest
    // length is taken instead. 10100 lies below the 11520 accepted above, so the limit is not a
    // plain number of ticks.
    EXPECT_EQ (sceneLoopTicks ({ 100, 101 }), 101);
    // Lengths of zero or less are left out, and with none remaining there is no loop.
    EXPECT_EQ (sceneLoopTicks ({ 0, -5 }), std::nullopt);
    EXPECT_EQ (sceneLoopTicks ({}), std::nullopt);
    // Position 1000 is 40 ticks into the second pass of a 960-tick clip.
    EXPECT_DOUBLE_EQ (*clipLoopFraction (1000, 3840, 960), 40.0 / 960.0);
    EXPECT_EQ (clipLoopFraction (3840, 3840, 960), std::nullopt);
    // Passes that would be cut off do not play. Three passes of 960 fit into 3000 and end at 2880,
    // so tick 2880 is already silent and 2879 is the last one inside.
    EXPECT_EQ (clipLoopFraction (2880, 3000, 960), std::nullopt);
    EXPECT_TRUE (clipLoopFraction (2879, 3000, 960).has_value());
}

TEST (ScenePreparation, clipsRepeatOverTheLoopAndAZeroTempoPlaysAt120)
{
    ArrangementRequest request;
    request.sceneId = 7;
    request.tempoText = "120";
    request.tracks.resize (2);
    auto first = noteClip ("0", { 60 });
    first.loopTicks = 3840;
    auto second = noteClip ("0", { 62 });
    second.loopTicks = 5760;
    request.tracks[0].clips.push_back (first);
    request.tracks[1].clips.push_back (second);
    const auto prepared = makeArrangementProgramme (request, false);
    // 11520 ticks are 12 beats, or 6 s at 120. The first clip lasts 2 s and fits three times,
    // which gives the starts 0, 2 and 4 below.
    EXPECT_EQ (prepared.loopTicks, 11520);
    EXPECT_DOUBLE_EQ (prepared.loopSeconds, 6.0);
    std::vector<double> firstStarts;
    // The mask removes the channel from the status byte, so note-ons are found on whichever
    // channel the track uses.
    for (const auto& e : prepared.programme->tracks[0].programme.events)
        if ((e.status & 0xF0) == 0x90)
            firstStarts.push_back (e.seconds);
    EXPECT_EQ (firstStarts, (std::vector<double> { 0.0, 2.0, 4.0 }));

    // A scene tempo of zero used to make every copy vanish and the loop endless.
    for (const char* tempo : { "0", "-3" })
    {
        request.tempoText = tempo;
        const auto defaulted = makeArrangementProgramme (request, false);
        EXPECT_DOUBLE_EQ (defaulted.loopSeconds, 6.0) << tempo;
        // An equal event count shows that the repeated copies are there; the loop of 6 s shows
        // that the tempo was taken as 120.
        EXPECT_EQ (defaulted.programme->tracks[0].programme.events.size(),
                   prepared.programme->tracks[0].programme.events.size())
            << tempo;
    }
}

TEST (ArrangementProgramme, disabledUnreadableAndEmptyClipsAreSkippedAndEachSilentClipCountsOnce)
{
    ArrangementRequest request;
    request.tempoText = "120";
    request.tracks.resize (1);
    auto& clips = request.tracks[0].clips;
    // Four spellings of the switch on otherwise equal clips. Just "false" and "0" turn a clip off,
    // so two of these four sound.
    for (const char* enable : { "false", "0", "False", "00" })
    {
        auto c = noteClip ("0", { 60 });
        c.enable = enable;
        clips.push_back (c);
    }
    clips.push_back (noteClip ("1", { 60 }, "bars"));
    clips.push_back (noteClip ("2", {}));
    // The velocities cannot be read as numbers, but the notes still play. They bring the note
    // count to 4, together with one note each from the "False" and "00" clips.
    auto bad = noteClip ("3", { 60, 61 });
    for (auto& n : bad.notes)
        n.vel = "loud";
    clips.push_back (bad);
    const auto p = buildArrangementProgramme (request);
    // "False" and "00" do not switch a clip off.
    EXPECT_EQ (p.tracks[0].programme.noteCount, 4u);
    // This is the clip whose unit is "bars"; it is skipped whole.
    EXPECT_EQ (p.counts.positionUnreadable, 1);
    // One comes from the clip without notes and two from the velocities that read "loud". The
    // clips that stay silent are the one in bars and the one without notes.
    EXPECT_EQ (p.counts.notesUnknown, 1 + 2);
    // Two unreadable notes are not two silent clips.
    EXPECT_EQ (p.counts.silentClips, 2);
}

TEST (ArrangementProgramme, aDrumTrackOnOneKeyTakesTheKeyOfItsName)
{
    ArrangementRequest request;
    request.tempoText = "";
    request.tracks.resize (3);
    request.tracks[0].name = "Kick 1";
    request.tracks[0].instrument.kind = 1;
    request.tracks[0].clips.push_back (noteClip ("0", { 60, 60 }));
    // The copies keep the name "Kick 1", so each later track differs from the first in one
    // respect: this one uses two keys, the third has another kind of instrument. Either is enough
    // to keep the written keys.
    request.tracks[1] = request.tracks[0];
    request.tracks[1].clips[0] = noteClip ("0", { 60, 61 });
    request.tracks[2] = request.tracks[0];
    request.tracks[2].instrument = { 2, 0, 1, 0 };
    const auto p = buildArrangementProgramme (request);
    EXPECT_TRUE (p.tempoDefaulted);
    // Collects the keys of a track's note-ons in playing order, which shows the keys after any
    // replacement.
    auto keys = [&] (std::size_t t)
    {
        std::vector<int> k;
        for (const auto& e : p.tracks[t].programme.events)
            if ((e.status & 0xF0) == 0x90)
                k.push_back (e.data1);
        return k;
    };
    EXPECT_EQ (keys (0), (std::vector<int> { 36, 36 }));
    EXPECT_EQ (keys (1), (std::vector<int> { 60, 61 }));
    EXPECT_EQ (keys (2), (std::vector<int> { 60, 60 }));
}

TEST (AudioSections, aSegmentPlaysWithinTheStretchLimitsAndIsCountedOutsideThem)
{
    struct Case
    {
        double seconds, fileSeconds;
        bool plays;
    };
    // The ratio of file length to clip length may run from 0.25 to 4, both ends included. 4.0001 /
    // 1 lies just above, and 0.9999 / 4 = 0.249975 just below.
    const Case cases[] = { { 1.0, 4.0, true }, { 4.0, 1.0, true }, { 1.0, 4.0001, false }, { 4.0, 0.9999, false } };
    for (const auto& c : cases)
    {
        ArrangementRequest request;
        request.tempoText = "120";
        request.tracks.resize (1);
        request.tracks[0].clips.push_back (audioClip (c.seconds, c.fileSeconds));
        const auto p = buildArrangementProgramme (request);
        EXPECT_EQ (p.audioSections.size(), c.plays ? 1u : 0u) << c.fileSeconds;
        EXPECT_EQ (p.counts.audioStretchedTooFar, c.plays ? 0 : 1) << c.fileSeconds;
        // A section that is refused leaves its clip without sound, so the clip is also counted as
        // silent.
        EXPECT_EQ (p.counts.silentClips, c.plays ? 0 : 1) << c.fileSeconds;
    }
    ArrangementRequest varying;
    varying.tempoText = "120";
    varying.tempoVaries = true;
    varying.tracks.resize (1);
    varying.tracks[0].clips.push_back (audioClip (1.0, 1.0));
    // Differs from the clip before it in nothing but the audio key. While the tempo varies both
    // clips are counted alike; once it is steady, one of them is counted for its unknown timing.
    varying.tracks[0].clips.push_back (audioClip (1.0, 1.0, ""));
    const auto p = buildArrangementProgramme (varying);
    EXPECT_EQ (p.counts.audioDuringTempoChanges, 2);
    varying.tempoVaries = false;
    EXPECT_EQ (buildArrangementProgramme (varying).counts.audioTimingUnknown, 1);
}

TEST (TrackSummaries, aTrackSummarisesItsChannelsAndPrograms)
{
    ArrangementProgramme p;
    p.tracks.resize (4);
    // A note-on with velocity 0 is a note-off in MIDI, so this track has no sounding channel and
    // its summary is 0.
    p.tracks[0].programme.events = { { 0, 0x91, 60, 0 } };
    // Programs are set on two channels, but a note sounds on just the first of them. The summary
    // is therefore kind 1 with program 5 in the upper 32 bits, and program 7 is ignored.
    p.tracks[1].programme.events = { { 0, 0xC1, 5, 0 }, { 0, 0xC2, 7, 0 }, { 0, 0x91, 60, 90 } };
    // Notes on two channels give kind 3, with no program.
    p.tracks[2].programme.events = { { 0, 0x91, 60, 90 }, { 0, 0x92, 60, 90 } };
    // Channel index 9 is the drum channel. Its summary is kind 2, and the program change leaves no
    // trace in it.
    p.tracks[3].programme.events = { { 0, 0xC9, 5, 0 }, { 0, 0x99, 36, 90 } };
    EXPECT_EQ (trackInstrumentSummaries (p),
               (std::vector<std::int64_t> { 0, ((std::int64_t) 5 << 32) | 1, 3, 2 }));
}

TEST (ChannelPlan, tracksShareChannelsOnlyWhenTheyMust)
{
    // Channels count from 0 here, so 9 marks a drum track. The note count matters because it
    // decides which of several tracks keeps a channel unshared.
    auto single = [] (std::int32_t channel, std::int32_t program, std::int32_t notes)
    {
        TrackChannelSummary s;
        s.channels = { channel };
        s.drumsOnly = channel == 9;
        s.firstProgram = program;
        s.noteCount = notes;
        return s;
    };
    EXPECT_EQ (allocateArrangementChannels ({}, true, 32).voiceCount, 0);

    std::vector<TrackChannelSummary> sixteen;
    // Sixteen programs for fifteen melodic channels, with the note counts falling from 100 to 85.
    // The last track has the fewest notes and ends up sharing.
    for (int i = 0; i < 16; ++i)
        sixteen.push_back (single (0, i, 100 - i));
    const auto midi = allocateArrangementChannels (sixteen, true, 32);
    std::vector<int> targets;
    for (const auto& r : midi.routes)
        targets.push_back (r.targetChannel);
    // Channel 9 is skipped because it is kept for drums. The sixteenth track goes back to channel
    // 0 and is the one flagged as shared.
    EXPECT_EQ (targets, (std::vector<int> { 0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15, 0 }));
    EXPECT_TRUE (midi.sharedFlags[15]);
    EXPECT_EQ (std::count (midi.sharedFlags.begin(), midi.sharedFlags.end(), true), 1);

    // Equal programs share a channel even though others are free. The flag goes to the track with
    // 5 notes, not to the one with 9.
    const auto samePrograms = allocateArrangementChannels ({ single (0, 0, 5), single (3, 0, 9) }, true, 32);
    EXPECT_EQ (samePrograms.routes[0].targetChannel, samePrograms.routes[1].targetChannel);
    EXPECT_TRUE (samePrograms.sharedFlags[0]);
    EXPECT_FALSE (samePrograms.sharedFlags[1]);

    // Drum tracks have just channel 9 to go to, so they share it, and again the track with fewer
    // notes is flagged.
    const auto drums = allocateArrangementChannels ({ single (9, 0, 5), single (9, 0, 9) }, true, 32);
    EXPECT_EQ (drums.routes[0].targetChannel, 9);
    EXPECT_TRUE (drums.sharedFlags[0]);

    std::vector<TrackChannelSummary> twenty;
    for (int i = 0; i < 20; ++i)
        twenty.push_back (single (0, i, 10));
    // Without the MIDI limit a second voice brings another set of channels. Tracks 0 to 14 fill
    // the first voice, track 15 opens voice 1 on channel 0, and so track 19 gets channel 4 with
    // nothing shared.
    const auto voices = allocateArrangementChannels (twenty, false, 32);
    EXPECT_EQ (voices.voiceCount, 2);
    EXPECT_EQ (voices.routes[15].voice, 1);
    EXPECT_EQ (voices.routes[19].targetChannel, 4);
    EXPECT_EQ (std::count (voices.sharedFlags.begin(), voices.sharedFlags.end(), true), 0);

    TrackChannelSummary two;
    two.channels = { 0, 1 };
    two.noteCount = 4;
    const auto split = allocateArrangementChannels ({ two }, true, 32);
    // A track that uses two channels gets a route for each, and the two must not fall on the same
    // target.
    ASSERT_EQ (split.routes.size(), 2u);
    EXPECT_NE (split.routes[0].targetChannel, split.routes[1].targetChannel);
}
