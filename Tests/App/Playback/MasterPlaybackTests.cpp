// The master files of the project table: the lookup's states and texts, the
// offer of the table preview without a master, and playing, seeking and
// stopping a master, which stops every other preview first.

#include "App/Playback/MasterPlayback.h"
#include "Audio/PlaybackTestSupport.h"
#include "Core/Update/Store/StoreTestSupport.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using namespace sarnik;
using namespace sarnik;
using namespace sarnik::test;

// Polls every 2 ms for at most 20 s. When a timer is given, its callback is run by hand before
// each pause, which the sample player needs to finish a load. The condition is tested once more
// after the loop, so a state reached at the very end still counts.
template <typename Condition>
void waitFor (Condition done, juce::Timer* timer = nullptr)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (20);
    while (! done() && std::chrono::steady_clock::now() < end)
    {
        if (timer != nullptr)
            timer->timerCallback();
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
    EXPECT_TRUE (done()) << "the awaited state did not come within 20 s";
}

// Sets up one project with a WAV of the same name beside it and one without, then joins the
// lookup, the players and the table preview as real objects.
struct MasterRig
{
    MasterRig()
    {
        settings.values["playback_target"] = "midi";
        folder = temp.folder;
        songFile = folder.getChildFile ("Song.als");
        songFile.replaceWithText ("set");
        writeClickWav (folder.getChildFile ("Song.wav"), 48000.0, 2, 48000, 100);
        // Bare.als gets a folder of its own, so that Song.wav does not lie beside it as a possible
        // master.
        auto other = folder.getChildFile ("Other");
        other.createDirectory();
        bareFile = other.getChildFile ("Bare.als");
        bareFile.replaceWithText ("set");
        // The list names the projects that the table preview can play. Only "bare" is in it, so
        // only that one can get the offer when no master is found.
        masters.resetLookups ({"bare"});
    }

    // The first findMaster call asks for the lookup and returns before the answer is there; the
    // second reads the result once nothing is pending. Without the first call there would be
    // nothing to wait for.
    MasterLookup settle (const MasterRowFacts& row)
    {
        auto lookup = masters.findMaster (row);
        waitFor ([&] { return ! masters.isLookupPending(); });
        return masters.findMaster (row);
    }

    sarnik::test::TempFolder temp;
    juce::File folder, songFile, bareFile;
    OfflineAudio audio;
    MemorySettings settings;
    std::shared_ptr<RecordingMidiPorts> ports = std::make_shared<RecordingMidiPorts> (std::vector<MidiDeviceInfo> {});
    PlaybackTarget target { settings.access(), ports };
    SamplePlayer samples { *audio.setup };
    ClipPlayer clips { audio.setup.get(), target };
    PlayableProbe probe;
    TablePreview table { *audio.setup, target };
    // Declared last because it is built from the sample player, the clip player, the probe and the
    // table preview above it.
    MasterPlayback masters { samples, clips, probe, &table };
};
} // namespace

// Takes rows through the lookup states in turn. The texts are compared in full because the project
// table shows them.
TEST (MasterPlayback, aLookupGoesFromNotLookedUpToFoundOrToTheOfferOfThePreview)
{
    MasterRig rig;
    const MasterRowFacts song {"song", rig.songFile.getFullPathName()};
    const auto first = rig.masters.findMaster (song);
    EXPECT_EQ (first.state, MasterState::notLookedUp);
    EXPECT_EQ (first.label, "master: not looked up yet");
    EXPECT_TRUE (first.pending);

    const auto found = rig.settle (song);
    EXPECT_EQ (found.state, MasterState::found);
    EXPECT_TRUE (found.masterFound);
    EXPECT_EQ (found.label, "master: Song.wav, same name as the project");
    EXPECT_EQ (rig.masters.resolvedMaster ("song"), rig.folder.getChildFile ("Song.wav").getFullPathName());

    MasterRowFacts bare {"bare", rig.bareFile.getFullPathName()};
    // This flag adds the second line of the notice below, which names 120 BPM as the tempo used
    // instead.
    bare.noTempo = true;
    const auto none = rig.settle (bare);
    EXPECT_EQ (none.state, MasterState::noneFound);
    EXPECT_EQ (none.label, "master: none found. Choose one with a right click.");
    EXPECT_TRUE (none.previewAvailable);
    EXPECT_EQ (none.previewNotice, "Preview of the arrangement: no plugins, no mix. Right click to choose a master.\n"
                                   "Tempo unknown. Playing at 120 BPM");
    // A project the table preview cannot play gets no offer.
    const auto unplayable = rig.settle ({"other", rig.bareFile.getFullPathName()});
    // This row has the same file as "bare" and differs in its uid, so the missing offer comes from
    // the list given to resetLookups and not from the file.
    EXPECT_EQ (unplayable.state, MasterState::noneFound);
    EXPECT_FALSE (unplayable.previewAvailable);

    // The master of this project is already known, yet an unavailable row gets no lookup state,
    // and neither does any row during the tour.
    MasterRowFacts gone = song;
    gone.available = false;
    EXPECT_EQ (rig.masters.findMaster (gone).state, MasterState::noLookup);
    rig.masters.tourActive = true;
    EXPECT_EQ (rig.masters.findMaster (song).state, MasterState::noLookup);
    // Has to be cleared again, or the lookups that follow would stay at noLookup.
    rig.masters.tourActive = false;

    // A new generation asks again; the found master stays playable until the new answer, which
    // drops it once the file has gone.
    rig.masters.resetLookups ({});
    EXPECT_EQ (rig.masters.findMaster (song).state, MasterState::notLookedUp);
    EXPECT_EQ (rig.masters.resolvedMaster ("song"), rig.folder.getChildFile ("Song.wav").getFullPathName());
    ASSERT_TRUE (rig.folder.getChildFile ("Song.wav").deleteFile());
    // The findMaster call above already asked for a lookup, which may have seen the file before it
    // was deleted. Another reset makes settle wait for an answer asked for after the deletion.
    rig.masters.resetLookups ({});
    EXPECT_NE (rig.settle (song).state, MasterState::found);
    EXPECT_EQ (rig.masters.resolvedMaster ("song"), std::nullopt);
}

// Uses a single project from the first click to the last, so that the same call means start while
// nothing plays and stop once the master is loaded.
TEST (MasterPlayback, aMasterStopsEveryOtherPreviewThenPlaysSeeksAndStopsOnTheSameClick)
{
    MasterRig rig;
    const MasterRowFacts song {"song", rig.songFile.getFullPathName()};
    // A master can only be played once its lookup has found it, so the lookup is settled first.
    ASSERT_EQ (rig.settle (song).state, MasterState::found);
    std::vector<std::string> calls;
    rig.masters.stopClipPluginPreview = [&] { calls.push_back ("plugin"); };
    // Records the loading key at the moment of the stop. The empty rest after "previews:" in the
    // expected list is what proves the order; a load begun earlier would give
    // "previews:master:song".
    rig.masters.stopPreviews = [&] { calls.push_back ("previews:" + rig.samples.loadingKey().toStdString()); };

    rig.masters.playMaster ("song");
    // The previews stopped before the master began to load.
    EXPECT_EQ (calls, (std::vector<std::string> {"plugin", "previews:"}));
    EXPECT_EQ (rig.samples.loadingKey(), "master:song");
    rig.masters.playMasterAt ("song", 0.5); // still loading: ignored
    EXPECT_EQ (rig.samples.loadingKey(), "master:song");
    // Passes the sample player as the timer, because its load only completes through its timer
    // callback.
    waitFor ([&] { return rig.samples.loadingKey().isEmpty(); }, &rig.samples);
    ASSERT_EQ (rig.samples.loadedKey(), "master:song") << rig.samples.errorText();

    rig.masters.playMasterAt ("song", 0.5);
    EXPECT_EQ (rig.samples.loadedKey(), "master:song");
    rig.audio.pump (1);
    // The fallback of 0.0 lies outside the tolerance around 0.5, so a missing position fails the
    // check instead of being dereferenced.
    EXPECT_NEAR (rig.samples.progress().value_or (0.0), 0.5, 0.02);
    const auto table = rig.masters.tableState();
    EXPECT_EQ (table.uid, "song");
    EXPECT_TRUE (table.fraction.has_value());

    rig.masters.playMaster ("song"); // the same click stops it
    EXPECT_EQ (rig.samples.loadedKey(), juce::String());
    EXPECT_EQ (rig.masters.tableState().uid, juce::String());
}

// The click on a row without a master goes to the startTablePreview hook, and the sample player
// stays untouched.
TEST (MasterPlayback, withoutAMasterTheClickStartsTheTablePreviewAndAChoiceStopsWhatPlays)
{
    MasterRig rig;
    ASSERT_EQ (rig.settle ({"bare", rig.bareFile.getFullPathName()}).state, MasterState::noneFound);
    std::vector<std::pair<juce::String, bool>> started;
    // Keeps whether a position came along. A plain playMaster has none, so the flag is expected to
    // be false.
    rig.masters.startTablePreview = [&] (const juce::String& uid, PlayPosition at) { started.push_back ({uid, at.valid}); };
    rig.masters.playMaster ("bare");
    // No lookup was made for this uid, so the click starts neither a master nor a preview. The
    // count of 1 below covers both clicks.
    rig.masters.playMaster ("unknown");
    ASSERT_EQ (started.size(), 1u);
    EXPECT_EQ (started[0].first, "bare");
    EXPECT_FALSE (started[0].second);
    EXPECT_EQ (rig.samples.loadingKey(), juce::String());

    // Choosing a master for the project whose table preview is held stops it.
    ASSERT_TRUE (rig.table.begin ("bare"));
    EXPECT_EQ (rig.masters.tableState().text, "Preparing ...");
    rig.masters.stopBeforeChoice ("bare");
    EXPECT_EQ (rig.table.heldProject(), juce::String());

    ASSERT_EQ (rig.settle ({"song", rig.songFile.getFullPathName()}).state, MasterState::found);
    rig.masters.playMaster ("song");
    rig.masters.stopBeforeChoice ("song");
    // Both keys are checked because a master may be stopped while it loads or after it has loaded.
    EXPECT_EQ (rig.samples.loadingKey(), juce::String());
    EXPECT_EQ (rig.samples.loadedKey(), juce::String());
}

// Uses a project stored in a library, so that the choice can be read back from the database table.
TEST (MasterPlayback, aChoiceStopsTheMasterIsStoredAndForgettingItRemovesTheRow)
{
    MasterRig rig;
    sarnik::test::StoreLibrary library;
    library.store (sarnik::test::smallProject ("/music/a.dawproject"));
    // The uid of the stored project also serves as the lookup row's uid, which ties the playing
    // master and the saved choice to the same project.
    const juce::String uid (library.column ("SELECT uid FROM projects"));
    int saved = 0;
    rig.masters.onChoiceSaved = [&] { ++saved; };
    // Runs the write at once on the test's own database and reports the result straight away, an
    // empty error meaning success. The checks can therefore read the table right after each call.
    rig.masters.enqueueUserWrite = [&] (WriteJob::Work work, WriteJob::Done done)
    {
        const auto error = work (library.db);
        done (error.isEmpty(), error);
    };
    ASSERT_EQ (rig.settle ({uid, rig.songFile.getFullPathName()}).state, MasterState::found);
    rig.masters.playMaster (uid);
    ASSERT_EQ (rig.samples.loadingKey(), MasterPlayback::keyOf (uid));

    // The path does not exist on disk and is only stored as text; what matters is that the playing
    // master stops and the row is written.
    rig.masters.setMasterChoice (uid, "/music/Final.wav");
    EXPECT_EQ (rig.samples.loadingKey(), juce::String());
    EXPECT_EQ (library.column ("SELECT master_path FROM user_project_data"), "/music/Final.wav");
    // An empty path means forgetting the choice. The row goes away altogether instead of staying
    // with an empty path.
    rig.masters.setMasterChoice (uid, {});
    EXPECT_EQ (library.column ("SELECT count(*) FROM user_project_data"), "0");
    // Storing and forgetting both count as a saved choice, so the hook has run twice.
    EXPECT_EQ (saved, 2);
}
