// What the arrangement players take from a stored project: the user's stored
// lane settings over the project's own and the guesses from lane names, the
// clips of each lane with their notes, and the tempo changes with whether the
// calculation that wrote them is the current one.

#include "App/ProjectDetail/ArrangementPlayerInput.h"

#include "Core/Database/Queries/ProjectDetail/DetailLoad.h"
#include "Core/Analysis/Music/InstrumentGuess.h"
#include "Core/Database/Queries/InterruptedStatement.h"
#include "Core/Database/UserProjectData.h"
#include "Core/Model/CalcVersions.h"
#include "StoredProjectFixtures.h"

#include <gtest/gtest.h>

namespace
{
using namespace sarnik;
using namespace sarnik::test;

/** The rich DAWproject stored, loaded and built. */
struct RichProject
{
    // EXPECT is used because the ASSERT macros cannot stand in a constructor. After a failed read
    // the test goes on with an empty model.
    RichProject()
    {
        Project project;
        EXPECT_EQ (readAndStore (library, writeRichDawproject (library.temp.folder), project, result), juce::String());
        EXPECT_TRUE (loadProjectDetailData (library.db, result.projectId, data, projectViewNoteLimit).wasOk());
        details.build (data);
        // The user's settings are saved and read by this uid, not by the row id that the other
        // queries take.
        uid = juce::String (library.column ("SELECT uid FROM projects WHERE id = " + juce::String (result.projectId)));
    }

    // The index fits arrangement.lanes as well, since both lists run in parallel. A missing track
    // gives -1, which must be checked before it is cast to std::size_t, where it would become a
    // huge index.
    int laneOf (const std::string& dawId) const
    {
        for (std::size_t i = 0; i < details.laneTrackDawIds.size(); ++i)
            if (details.laneTrackDawIds[i] == dawId)
                return (int) i;
        return -1;
    }

    StoreLibrary library;
    ProjectWriter::Result result;
    ProjectDetailData data;
    ProjectDetails details;
    juce::String uid;
};
} // namespace

TEST (ArrangementPlayerInput, storedLaneSettingsWinOverTheProjectAndTheGuessFromTheName)
{
    RichProject rich;
    const auto keys = rich.laneOf ("keys");
    const auto bass = rich.laneOf ("bass");
    ASSERT_GE (keys, 0);
    ASSERT_GE (bass, 0);
    const auto bassGuess = guessTrackRoleFromNames ({}, "Bass");
    // The expected guess comes from the guessing function itself. If it found nothing, the
    // comparisons below would also pass for lanes that were given no guess at all.
    ASSERT_NE (bassGuess.kind, InstrumentGuess::kindNone);

    // Without stored settings: the project's mute and the guesses.
    juce::String error;
    auto settings = trackPlaybackInstruments (rich.library.db, rich.uid, rich.details.arrangement.lanes,
                                              rich.details.laneTrackDawIds, error);
    EXPECT_EQ (error, juce::String());
    ASSERT_EQ (settings.size(), rich.details.arrangement.lanes.size());
    EXPECT_TRUE (settings[(std::size_t) bass].muted);
    // A guess stays in its own fields, and kind 0 says that nobody chose an instrument. A reader
    // of the settings can thus tell a choice from a guess.
    EXPECT_EQ (settings[(std::size_t) bass].instrument.kind, 0);
    EXPECT_EQ (settings[(std::size_t) bass].instrument.guessedKind, bassGuess.kind);
    EXPECT_EQ (settings[(std::size_t) bass].instrument.guessedProgram, bassGuess.program);
    EXPECT_EQ (settings[(std::size_t) keys].parentLane, rich.laneOf ("group"));

    // The two saves share one write transaction, which the caller opens and commits around them.
    ASSERT_TRUE (rich.library.exec ("BEGIN IMMEDIATE"));
    TrackSettings drums;
    drums.trackDawId = "keys";
    drums.instrumentKind = juce::String ("drums");
    EXPECT_EQ (saveTrackSettings (rich.library.db, rich.uid, drums, 1700000000000), juce::String());
    TrackSettings loud;
    loud.trackDawId = "bass";
    // An explicit false has to win over the mute from the project, which the check above found on
    // this lane.
    loud.muted = false;
    loud.solo = true;
    loud.volume = 0.5;
    loud.instrumentKind = juce::String ("program"); // a program kind without a program keeps the guess
    EXPECT_EQ (saveTrackSettings (rich.library.db, rich.uid, loud, 1700000000000), juce::String());
    ASSERT_TRUE (rich.library.exec ("COMMIT"));

    settings = trackPlaybackInstruments (rich.library.db, rich.uid, rich.details.arrangement.lanes,
                                         rich.details.laneTrackDawIds, error);
    EXPECT_EQ (error, juce::String());
    const auto& k = settings[(std::size_t) keys];
    EXPECT_TRUE (k.userInstrument);
    // The stored "drums" becomes kind 1, and the guess is cleared so that it cannot compete with
    // the choice.
    EXPECT_EQ (k.instrument.kind, 1);
    EXPECT_EQ (k.instrument.guessedKind, 0);
    const auto& b = settings[(std::size_t) bass];
    EXPECT_FALSE (b.muted);
    EXPECT_TRUE (b.solo);
    EXPECT_FLOAT_EQ (b.volume, 0.5f);
    // The incomplete choice does not count as one by the user, while mute, solo and volume of the
    // same stored row do apply.
    EXPECT_FALSE (b.userInstrument);
    EXPECT_EQ (b.instrument.guessedKind, bassGuess.kind);

    // A failed read of the stored settings says so and still gives every lane its defaults.
    InterruptedStatement interrupted (rich.library.db.connection, "FROM user_track_settings");
    settings = trackPlaybackInstruments (rich.library.db, rich.uid, rich.details.arrangement.lanes,
                                         rich.details.laneTrackDawIds, error);
    EXPECT_NE (error, juce::String());
    ASSERT_EQ (settings.size(), rich.details.arrangement.lanes.size());
    // The row saved above says not muted and is still in the database, so true can come only from
    // the project's own state.
    EXPECT_TRUE (settings[(std::size_t) bass].muted);
    EXPECT_EQ (settings[(std::size_t) bass].instrument.guessedKind, bassGuess.kind);
}

TEST (ArrangementPlayerInput, eachLaneCarriesItsClipsWithTheirNotes)
{
    RichProject rich;
    ArrangementPlayerInput request;
    // Two default rows are enough, as the test looks just at how many arrive.
    const std::vector<TempoChangeRow> changes (2);
    // The empty list stands for no lane settings; the lanes and their clips must come all the
    // same.
    arrangementPlayerInput (request, rich.details, {}, "120", true, changes, true);

    EXPECT_EQ (request.tempo, "120");
    EXPECT_TRUE (request.tempoAutomated && request.tempoMap);
    EXPECT_EQ (request.tempoChanges.size(), 2u);
    ASSERT_EQ (request.lanes.size(), rich.details.arrangement.lanes.size());

    const auto& keys = request.lanes[(std::size_t) rich.laneOf ("keys")];
    ASSERT_EQ (keys.clips.size(), 2u);
    EXPECT_EQ (keys.clips[0].name, std::string ("Chords"));
    EXPECT_EQ (keys.clips[0].notes.size(), 4u);
    // The notes of the inner clips sound in their outer clip.
    EXPECT_EQ (keys.clips[1].notes.size(), 2u);

    const auto& bass = request.lanes[(std::size_t) rich.laneOf ("bass")];
    ASSERT_EQ (bass.clips.size(), 2u);
    // The enable state is handed on as stored text: absent stays different from "false", and a
    // disabled clip is still in the list.
    EXPECT_EQ (bass.clips[0].enable, std::nullopt);
    EXPECT_EQ (bass.clips[1].enable, std::string ("false"));

    // The audio lane's clips have no notes to play.
    EXPECT_TRUE (request.lanes[(std::size_t) rich.laneOf ("loops")].clips.empty());

    // Filling again starts from nothing.
    arrangementPlayerInput (request, rich.details, {}, "90", false, {}, false);
    // Two clips again and not four: the lanes of the first call were dropped before the new ones
    // were added.
    EXPECT_EQ (request.lanes[(std::size_t) rich.laneOf ("keys")].clips.size(), 2u);
    EXPECT_TRUE (request.tempoChanges.empty());
}

TEST (ArrangementPlayerInput, tempoChangesComeWithWhetherTheirCalculationIsCurrent)
{
    RichProject rich;
    auto& db = rich.library.db;
    std::vector<TempoChangeRow> rows;
    bool current = false;
    ASSERT_EQ (readTempoChangesChecked (db, rich.result.projectId, rows, current), juce::String());
    EXPECT_FALSE (rows.empty());
    EXPECT_TRUE (current);

    const auto id = juce::String (rich.result.projectId);
    // The recorded version is set one behind the current one. The rows still come back, and the
    // flag alone tells the caller that they are outdated.
    rich.library.exec ("UPDATE project_calcs SET calc_version = " + juce::String (tempoCourseCalcVersion - 1)
                       + " WHERE calc_name = 'tempo-verlauf' AND project_id = " + id);
    ASSERT_EQ (readTempoChangesChecked (db, rich.result.projectId, rows, current), juce::String());
    EXPECT_FALSE (rows.empty());
    EXPECT_FALSE (current);

    // Either read failing gives its error, and neither the rows nor the flag of an earlier call stay.
    rich.library.exec ("UPDATE project_calcs SET calc_version = " + juce::String (tempoCourseCalcVersion)
                       + " WHERE calc_name = 'tempo-verlauf' AND project_id = " + id);
    for (const char* sqlPart : {"FROM project_tempo_changes", "FROM project_calcs"})
    {
        // A good read first fills rows and sets current to true, so that anything left over after
        // the failing read would show.
        ASSERT_EQ (readTempoChangesChecked (db, rich.result.projectId, rows, current), juce::String());
        // Its scope is one pass of the loop, so the good read at the start of the next pass is not
        // interrupted.
        InterruptedStatement interrupted (db.connection, sqlPart);
        EXPECT_NE (readTempoChangesChecked (db, rich.result.projectId, rows, current), juce::String()) << sqlPart;
        EXPECT_FALSE (current) << sqlPart;
        // Rows have to be empty when their own query fails. For a failure of the other query the
        // test leaves open what they hold.
        if (std::string (sqlPart) == "FROM project_tempo_changes")
        {
            EXPECT_TRUE (rows.empty());
        }
    }
}
