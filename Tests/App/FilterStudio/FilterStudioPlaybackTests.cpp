// The studio's pattern playback over a library file: the dock's facts read
// from the stored used notes, choosing with play starts the loop, the play
// action stops it, a click on the playing tile moves it, and a pattern whose
// calculation is not recorded does not play.

#include "App/FilterStudio/FilterStudioController.h"

#include "Core/Database/Queries/StudioTestRows.h"
#include "Core/Packets/NotesPacket.h"
#include "RecordingStudioViews.h"

#include <gtest/gtest.h>

namespace
{
using namespace sarnik;
using namespace sarnik::test;

// Answers the controller from the test's own database connection: the library counts as open,
// stored settings read as empty and writes are dropped. The connection is held by reference, so
// the rows must outlive this port.
struct RowsLibrary final : LibraryPort
{
    explicit RowsLibrary (SarnikDatabase& connection) : db (connection) {}
    SarnikDatabase& db;
    LibraryOutcome outcome() override
    {
        LibraryOutcome o;
        o.open = true;
        return o;
    }
    int projectCount() override { return 0; }
    int pendingWrites() override { return 0; }
    juce::String read (const juce::String&) override { return {}; }
    void write (const juce::String&, const juce::String&) override {}
    SarnikDatabase* reader() override { return &db; }
};

// Stands in for the player. Every start is appended to plays and its key becomes the playing one;
// 0 means that nothing plays, and both stop calls return to it. No sound or timing is involved, so
// a pattern plays until it is stopped.
struct PlayingShell final : StudioShell
{
    struct Play
    {
        std::int64_t key;
        double start;
        bool loop;
        double loopLength;
    };
    std::vector<Play> plays;
    std::int64_t playing = 0;
    // The loop length is copied out of the programme here, so a test can check it without keeping
    // the programme itself.
    void playClip (ClipProgrammePtr programme, std::int64_t key, double start, bool loop) override
    {
        plays.push_back ({key, start, loop, programme->loopLength});
        playing = key;
    }
    std::int64_t playingClip() override { return playing; }
    void stopClip() override { playing = 0; }
    void stopPlayers() override { playing = 0; }
};

// Encodes two notes, key 60 at ticks 0 to 960 and key 64 at ticks 1920 to 2880, as hex text for an
// SQL blob literal. The encoder reports success as an empty text.
juce::String packetHex()
{
    std::vector<SoundingNote> notes (2);
    notes[0].time = 0;
    notes[0].key = 60;
    notes[0].duration = 960;
    notes[1].time = 1920;
    notes[1].key = 64;
    notes[1].duration = 960;
    std::vector<std::uint8_t> packet;
    EXPECT_EQ (encodeSoundingNotes (notes, packet), "");
    // Group size 0 leaves out the spaces between bytes, which an X'...' literal would not accept.
    return juce::String::toHexString (packet.data(), (int) packet.size(), 0);
}
} // namespace

TEST (FilterStudioPlayback, aChosenPatternPlaysLoopedAndTheDockSaysWhatIsStored)
{
    StudioTestRows rows;
    rows.project (1, "C:\\Music\\Groove.als", "Live");
    rows.project (2, "C:\\Music\\Old.als", "Live");
    // Project 1 gets clip 10 and notes 100, project 2 gets clip 20 and notes 200. Their analysis
    // rows differ in the fingerprint alone, so a different result for the two must come from the
    // calculations recorded below.
    for (const std::int64_t project : {1, 2})
    {
        rows.clip (project * 10, project);
        rows.notes (project * 100, project, project * 10);
        rows.sql ("INSERT INTO clip_analysis (clip_id, note_count, pitch_low, pitch_high, key, key_reason, fingerprint, "
                  "used_ticks, used_notes, used_notes_reason) VALUES ("
                  + juce::String (project * 10) + ", 2, 60, 64, 'C major', NULL, 'fp" + juce::String (project)
                  + "', 3840, X'" + packetHex() + "', NULL)");
        for (const char* calc : {"fingerabdruck", "tonumfang", "tonart-c", "tonart-passt", "notenzahl", "clip-typ"})
            rows.currentCalcOf (project, calc);
    }
    // Only the first project recorded its sounding and used notes at the current versions.
    rows.currentCalcOf (1, "klingende-noten");
    rows.currentCalcOf (1, "wie-benutzt");

    auto data = std::make_shared<StudioData>();
    ASSERT_EQ (readStudioSnapshot (rows.db, *data, {}), "");
    data->derive (true);

    RowsLibrary library (rows.db);
    PlayingShell shell;
    RecordingStudioViews views;
    FilterStudioController controller (library, shell);
    controller.setViews (&views);
    std::int32_t generation = 0;
    // The hook keeps the generation of the requested load, so the test can deliver the snapshot
    // itself. The data must be handed over with that number, after reloadStudio has set it.
    controller.loadHook = [&] (std::int32_t g, bool) { generation = g; };
    controller.reloadStudio();
    controller.takeStudioData (generation, data, {});

    // The flag asks for playback together with the choice, so this one call both fills the dock
    // and starts the loop.
    controller.onTileSelected (10, true);
    EXPECT_TRUE (views.dock.playable);
    EXPECT_EQ (views.dock.status, "");
    EXPECT_EQ (views.dock.notes, juce::String::fromUTF8 ("2 notes  \xc2\xb7  C4-E4"));
    EXPECT_EQ (views.dock.tempo, "120");
    EXPECT_EQ (views.dock.tempoSource, "from the project file");
    ASSERT_EQ (shell.plays.size(), 1u);
    EXPECT_EQ (shell.plays[0].key, 10);
    EXPECT_EQ (shell.plays[0].start, 0.0);
    EXPECT_TRUE (shell.plays[0].loop);
    // At 120 beats per minute a beat lasts 0.5 s, so the four beats of a bar give 2.0 s. The
    // stored 3840 used ticks therefore reach past the last note, which ends at 2880.
    EXPECT_DOUBLE_EQ (shell.plays[0].loopLength, 2.0) << "one bar at 120";
    ASSERT_FALSE (views.dock.projects.empty());
    EXPECT_EQ (views.dock.projects[0].countText, "1x");

    // The position is a fraction of the loop: 0.5 of 2.0 s is 1.0 s. Moving shows up as a second
    // start in the shell, not as a change to the first.
    controller.onTileSeek (10, 0.5);
    ASSERT_EQ (shell.plays.size(), 2u);
    EXPECT_DOUBLE_EQ (shell.plays[1].start, 1.0) << "half of the loop";

    controller.onPlaySelection();
    EXPECT_EQ (shell.playing, 0) << "the play action stops the playing pattern";

    // Clip 20 has the same stored notes, but its project lacks the two calculations recorded for
    // project 1. The dock gives the reason and the count of starts stays at two.
    controller.onTileSelected (20, true);
    EXPECT_FALSE (views.dock.playable);
    EXPECT_EQ (views.dock.status, "Calculation is not recorded");
    EXPECT_EQ (shell.plays.size(), 2u) << "nothing plays";
}
