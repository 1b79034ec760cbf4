// Every tune of a file played in turn with its notices, and the document:
// tracks per voice and drum state, their names, the start song as the
// arrangement and the other tunes as scenes.

#include "Core/Readers/Retro/Sid/SidPlayback.h"
#include "Core/Readers/Retro/Sid/SidTunes.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
using namespace retrotest;

/** The scale tune, silent for the tune index given: init keeps A in $FD, play returns at once for it. */
SidTuneCode scaleSilentFor (int silentTune)
{
    // Play is a separate entry point behind init's RTS, and the frequency table follows the last
    // RTS so that it is read as data and never run as code.
    Asm a (0x1000);
    // This store has to come before scaleSetUp, whose first instruction loads A with the volume
    // and would lose the tune index.
    a.zp (0x85, 0xFD);
    scaleSetUp (a);
    a.op (0x60);
    // LDA $FD, CMP #silentTune, BEQ done: the silent tune leaves before the counters in $FB and
    // $FC move, so it never opens the gate.
    a.label ("play").zp (0xA5, 0xFD).imm (0xC9, (std::uint8_t) silentTune).branch (0xF0, "done");
    scaleStep (a, "done");
    a.label ("done").op (0x60);
    scaleTable (a);
    return { 0x1000, 0x1000, a.address ("play"), a.assemble() };
}

// std::get throws if parse returned its other alternative, so a malformed test file fails the test
// here rather than in a later expectation.
SidFileHeader headerOf (const Bytes& bytes)
{
    return std::get<SidFileHeader> (SidFileHeader::parse (bytes.data(), bytes.size()));
}

TEST (SidPlayback, tunesPlayFromTheStartSongAndOnlyThoseWithNotesAreKept)
{
    SidFileFields fields;
    fields.songs = 3;
    // Song numbers count from 1 and tune indices from 0, so the silent index 1 is song 2, the
    // start song. Playing goes 2, 3, 1, and dropping the silent one leaves 3 and 1 in that order.
    fields.startSong = 2;
    const auto header = headerOf (sidFile (scaleSilentFor (1), fields));
    const auto transcription = SidPlaybackTranscriber (header);
    ASSERT_EQ (transcription.tunes.size(), 2u);
    EXPECT_EQ (transcription.tunes[0].number, 3);
    EXPECT_EQ (transcription.tunes[1].number, 1);
    EXPECT_EQ (transcription.tunes[0].notes.size(), 8u);
    // Notes start every 25 frames and last 20, at 50 frames a second: the eighth starts at 7 * 0.5
    // = 3.5 s and ends 0.4 s later, at 3.9 s.
    EXPECT_NEAR (transcription.tunes[0].length, 7 * 0.5 + 0.4, 1e-9);

    const auto findings = counts (transcription.findings);
    // These two notices count once for the file, although three tunes were played.
    EXPECT_EQ (findings.at ("The notes were transcribed from playback and do not sound like the original"), 1);
    EXPECT_EQ (findings.at ("The project tempo is unknown"), 1);
    EXPECT_EQ (findings.count ("The song length was assumed; later notes may be missing"), 0u);

    // The start tune gave no note: every transcribed tune is a scene and the arrangement is empty.
    const auto conversion = convertSidTranscription (header, transcription);
    ASSERT_TRUE (conversion.document.has_value());
    EXPECT_TRUE (path (*conversion.document, { "Arrangement", "Lanes" })->children.empty());
    const auto scenes = all (*conversion.document, "Scene");
    ASSERT_EQ (scenes.size(), 2u);
    EXPECT_EQ (attr (*scenes[0], "id"), "sid_scene_3");
    EXPECT_EQ (attr (*scenes[0], "name"), "Song 3");
    // A scene's id carries the song number, but a slot's id carries the scene's position and the
    // voice, both from 0: song 3 is scene 0 here.
    EXPECT_EQ (attr (*all (*scenes[0], "ClipSlot")[0], "id"), "sid_scene_0_0");
    EXPECT_EQ (attr (*scenes[1], "id"), "sid_scene_1");
    EXPECT_EQ (attr (*all (*scenes[1], "ClipSlot")[0], "id"), "sid_scene_1_0");
}

TEST (SidPlayback, noticesCountPerTuneAndTheBudgetEndsTheFile)
{
    // Five tunes of a counter that never repeats: each plays the assumed 300 seconds.
    SidFileFields fields;
    fields.songs = 5;
    fields.version = 3;
    fields.byte122 = 0x42;
    fields.byte123 = 0x44;
    // Init is the lone RTS at $1000. Play at $1001 is INC $FB, BNE +2, INC $FC, RTS, a 16-bit
    // counter that needs 65,536 calls to come round, far more than the 15,000 frames in 300
    // seconds.
    const SidTuneCode counter { 0x1000, 0x1000, 0x1001, { 0x60, 0xE6, 0xFB, 0xD0, 0x02, 0xE6, 0xFC, 0x60 } };
    const auto counted = counts (SidPlaybackTranscriber (headerOf (sidFile (counter, fields))).findings);
    EXPECT_EQ (counted.at ("The song length was assumed; later notes may be missing"), 5);
    // Counted once for each of the two header bytes set above, not once per tune.
    EXPECT_EQ (counted.at ("An additional SID chip was not read"), 2);

    // A budget that runs out in the fourth tune: three whole tunes, part of the fourth, no fifth.
    fields = {};
    fields.songs = 5;
    // No tune has index 99, so all five play the full scale and cost the same number of cycles.
    const auto header = headerOf (sidFile (scaleSilentFor (99), fields));
    SidFileHeader single = header;
    single.songs = 1;
    // runPsidTune takes the budget by reference and subtracts what it uses, so the difference
    // afterwards is the price of one whole tune.
    std::uint64_t oneTune = sidFileCycleBudget;
    runPsidTune (single, 0, {}, oneTune);
    const auto perTune = sidFileCycleBudget - oneTune;
    // Three and a half tunes' worth of cycles: the fourth stops between its first and its last
    // note, and nothing is left to start the fifth.
    const auto cut = SidPlaybackTranscriber (header, perTune * 3 + perTune / 2);
    ASSERT_EQ (cut.tunes.size(), 4u);
    EXPECT_EQ (cut.tunes[2].notes.size(), 8u);
    EXPECT_LT (cut.tunes[3].notes.size(), 8u);
    EXPECT_GT (cut.tunes[3].notes.size(), 0u);
    const auto findings = counts (cut.findings);
    EXPECT_EQ (findings.at ("The file reached its cycle limit"), 1);
    EXPECT_EQ (findings.at ("The song stopped early"), 1);
}

// Voices count from 0 here, while the track ids and names in the document count from 1.
SidNote note (int voice, int key, double start, double duration, bool drum = false)
{
    return { voice, key, start, duration, drum ? 1 : -1, drum };
}

SidTune tune (int number, std::vector<SidNote> notes)
{
    SidTune t;
    t.number = number;
    t.notes = std::move (notes);
    // The length is the latest end of any note, whatever their order. The loop reads t.notes
    // because the parameter has been moved from.
    for (const auto& n : t.notes)
        t.length = std::max (t.length, n.start + n.duration);
    return t;
}

TEST (SidPlayback, tracksFollowVoiceAndDrumStateWithTheirNames)
{
    SidFileHeader header;
    header.version = 3;
    header.isRsid = true;
    header.startSong = 1;
    SidTranscription transcription;
    // Voice 0 has the keys 40, 41 and 50, whose median 41 is low enough for the name Bass; the
    // mean would be above 43.
    transcription.tunes.push_back (tune (1, { note (0, 40, 0.0, 0.5), note (0, 41, 0.5, 0.5), note (0, 50, 1.0, 0.5),
                                              note (1, 36, 0.0, 0.1, true), note (2, 60, 1.5, 0.25) }));
    const auto conversion = convertSidTranscription (header, transcription);
    ASSERT_TRUE (conversion.document.has_value());
    const auto& project = *conversion.document;
    // The text stays PSID although isRsid is set; only the number follows the header's version.
    EXPECT_EQ (attr (*path (project, { "Application" }), "version"), "PSID 3");
    const auto tracks = all (project, "Track");
    ASSERT_EQ (tracks.size(), 3u);
    EXPECT_EQ (attr (*tracks[0], "id"), "sid_voice_1");
    EXPECT_EQ (attr (*tracks[0], "name"), "SID 1 Bass");
    EXPECT_EQ (attr (*tracks[1], "id"), "sid_voice_2_drums");
    EXPECT_EQ (attr (*tracks[1], "name"), "SID 2 Drums");
    EXPECT_EQ (attr (*tracks[2], "name"), "SID 3");
    // The start song is the only tune, so there is nothing to put in a scene and the element is
    // left out altogether.
    EXPECT_EQ (path (project, { "Scenes" }), nullptr);
    const auto clips = all (project, "Clips");
    ASSERT_EQ (clips.size(), 3u);
    // At 120 beats per minute a second is two beats: a start of 1.5 s becomes 3, a duration of
    // 0.25 s becomes 0.5, and the clip ends at 3.5.
    EXPECT_EQ (noteTexts (*clips[2]), (std::vector<std::string> { "3/0.5/60" }));
    EXPECT_EQ (attr (*all (*clips[2], "Clip")[0], "duration"), "3.5");

    // Keys 40 and 50: the median is 50, no bass.
    transcription.tunes[0].notes = { note (0, 40, 0, 1), note (0, 50, 1, 1) };
    EXPECT_EQ (sidTrackName (transcription, 0, false), "SID 1");
}

TEST (SidPlayback, theStartSongIsTheArrangementAndTheOthersAreScenes)
{
    SidFileHeader header;
    header.version = 2;
    header.startSong = 1;
    SidTranscription transcription;
    transcription.tunes.push_back (tune (1, { note (0, 60, 0, 1) }));
    transcription.tunes.push_back (tune (2, { note (0, 62, 0, 1), note (1, 38, 0, 1, true) }));
    transcription.tunes.push_back (tune (3, { note (2, 64, 0, 1) }));
    const auto conversion = convertSidTranscription (header, transcription);
    ASSERT_TRUE (conversion.document.has_value());
    const auto& project = *conversion.document;
    // Only voice 0 sounds in the start song, so the tracks of the other voices get no clip in the
    // arrangement.
    EXPECT_EQ (all (*path (project, { "Arrangement" }), "Clips").size(), 1u);
    const auto scenes = all (project, "Scene");
    ASSERT_EQ (scenes.size(), 2u);
    EXPECT_EQ (attr (*scenes[0], "id"), "sid_scene_2");
    const auto slots = all (*scenes[0], "ClipSlot");
    // Song 2 uses two of the three tracks, and only those two get a slot.
    ASSERT_EQ (slots.size(), 2u);
    EXPECT_EQ (attr (*slots[0], "id"), "sid_scene_0_0");
    EXPECT_EQ (attr (*slots[1], "id"), "sid_scene_0_1_drums");
    EXPECT_EQ (attr (*slots[1], "track"), "sid_voice_2_drums");
    EXPECT_EQ (attr (*all (*scenes[1], "ClipSlot")[0], "id"), "sid_scene_1_2");
    // Voice 3 has notes only outside the start song: a track all the same.
    EXPECT_EQ (attr (*all (project, "Track").back(), "id"), "sid_voice_3");

    // With no tunes at all the conversion gives no document, unlike a silent start song, which
    // still gives one with an empty arrangement.
    EXPECT_FALSE (convertSidTranscription (header, {}).document.has_value());
}

} // namespace
} // namespace sarnik
