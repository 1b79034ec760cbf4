// The players of the project view driven through the main content, on a real
// Live set read into a fresh library and an offline audio device: one thing
// plays at a time, scenes and clips toggle, the master strip stands in for the
// arrangement preview, and the per-track settings store only what differs
// from the project.

#include "App/Window/MainContent.h"
#include "Core/Database/LibraryStore.h"
#include "Core/Database/UserProjectData.h"
#include "Core/Platform/MessageDispatch.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace sarnik
{
namespace
{
/** The offline device for the players of every content made while it lives. */
struct OfflineAudio
{
    OfflineAudio() { setenv ("SARNIK_AUDIO_OFFLINE", "1", 1); }
    ~OfflineAudio() { unsetenv ("SARNIK_AUDIO_OFFLINE"); }
};

std::optional<TrackSettings> storedRow (::LibraryStore& store, const juce::String& uid, const std::string& dawId)
{
    std::vector<TrackSettings> rows;
    if (auto* reader = StoreLibraryPort (store).reader(); reader == nullptr || loadTrackSettings (*reader, uid, rows).isNotEmpty())
        return std::nullopt;
    for (const auto& row : rows)
        if (row.trackDawId == juce::String (dawId))
            return row;
    return std::nullopt;
}
} // namespace

TEST (ProjectPlayback, OneThingPlaysAtATimeAndTrackSettingsStoreWhatDiffers)
{
    const auto fixture = juce::File (SARNIK_FIXTURES_DIR).getChildFile ("ableton/live8-patch-markers-auto.als");
    if (!fixture.existsAsFile())
        GTEST_SKIP() << "fixtures not found";
    OfflineAudio offline;
    auto dispatcher = std::make_shared<platform::QueuedMessageDispatcher>();
    const auto previous = platform::setMessageDispatcher (dispatcher);
    {
        test::TempFolder data, music;
        music.file ("sets").createDirectory();
        ASSERT_TRUE (fixture.copyFileTo (music.file ("sets/live8.als")));
        ::LibraryStore store (data.folder);
        ASSERT_EQ (store.open(), "");
        RecordingPlatformShell shell (data.folder);
        test::LogCapture log;
        {
            MainContent content (store, shell, false);
            content.setSize (1100, 700);
            const auto until = [&] (const std::function<bool()>& done, int timeoutMs = 30000)
            {
                for (int waited = 0; waited < timeoutMs; waited += 10)
                {
                    dispatcher->drain();
                    // The players post to JUCE's own queue, and look for the master on a timer.
                    for (int i = 0; i < 50 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
                    {
                    }
                    content.libraryTab().pollFolderScan();
                    content.playback().pollMaster();
                    if (done())
                        return true;
                    juce::Thread::sleep (10);
                }
                return false;
            };
            content.addImportFolders ({music.folder});
            ASSERT_TRUE (until ([&] { return !content.logic().readingActive(); }));
            ASSERT_EQ (content.libraryView().projectTable().rows().size(), 1u);
            const auto uid = content.libraryView().projectTable().rows()[0].key;
            content.showProject (uid);
            ASSERT_TRUE (until ([&] { return content.isProjectLoaded(); })) << log.all().joinIntoString ("\n");
            const auto* details = content.projectDetailView().details();
            ASSERT_NE (details, nullptr);
            ASSERT_GE (details->clipRows.size(), 2u);
            ASSERT_FALSE (details->sessionGrid.sceneIds.empty());
            ASSERT_GE (details->laneTrackDawIds.size(), 2u);

            auto& playback = content.playback();
            auto& players = playback.players();

            // No master file beside the set: the strip stands in for the arrangement preview.
            auto& strip = content.projectDetailView().masterStrip();
            EXPECT_TRUE (until ([&] { return strip.state() != MasterState::notLookedUp; }, 10000));
            EXPECT_EQ (strip.state(), MasterState::arrangementPreview) << strip.master().name;
            EXPECT_TRUE (strip.playButton().isVisible());

            // Clips toggle; another clip takes over.
            const auto first = details->clipRows[0].clipId, second = details->clipRows[1].clipId;
            playback.toggleClipPlayback (first);
            EXPECT_EQ (players.clips.playingItem(), first) << log.all().joinIntoString ("\n");
            playback.toggleClipPlayback (second);
            EXPECT_EQ (players.clips.playingItem(), second);
            playback.toggleClipPlayback (second);
            EXPECT_EQ (players.clips.playingItem(), 0);

            // The arrangement stops the clip; a scene stops the arrangement; a clip click on the page plays it.
            playback.toggleClipPlayback (first);
            playback.playArrangementFrom (0.0, false);
            EXPECT_EQ (players.clips.playingItem(), 0);
            EXPECT_NE (players.arrangement.state(), sarnikAudio::ArrangementPlayback::Idle);
            EXPECT_TRUE (playback.isPreviewPlaying());
            playback.toggleScenePlayback (0);
            EXPECT_EQ (players.arrangement.state(), sarnikAudio::ArrangementPlayback::Idle);
            EXPECT_EQ (players.scenes.playingScene(), 0);
            EXPECT_TRUE (until ([&] { return players.scenes.playback().state() == sarnikAudio::ArrangementPlayback::Playing; }, 10000))
                << log.all().joinIntoString ("\n");
            playback.toggleScenePlayback (0);
            EXPECT_EQ (players.scenes.playingScene(), -1);
            EXPECT_FALSE (playback.isPreviewPlaying());
            content.projectDetailView().clipsPage().onRowClicked (1);
            EXPECT_EQ (players.clips.playingItem(), second);
            // A new sound in the header's picker is heard at once: the clip starts again.
            playback.setClipVoicing (1, 0);
            EXPECT_EQ (players.clips.playingItem(), second);
            EXPECT_NEAR (players.clips.progress().value_or (-1.0), 0.0, 0.05);

            // A tab change stops the clip and a scene; the arrangement standing in for the master plays on.
            content.projectDetailView().showTab (2);
            playback.tabChanged();
            EXPECT_EQ (players.clips.playingItem(), 0);
            playback.playArrangementFrom (0.0, false);
            playback.tabChanged();
            EXPECT_NE (players.arrangement.state(), sarnikAudio::ArrangementPlayback::Idle);
            playback.toggleScenePlayback (1);
            ASSERT_EQ (players.scenes.playingScene(), 1);
            playback.tabChanged();
            EXPECT_EQ (players.scenes.playingScene(), -1);
            EXPECT_FALSE (playback.isPreviewPlaying());
            playback.stopAll();

            // Track settings: what equals the project's own state is stored as absent.
            const auto lane0 = details->laneTrackDawIds[0], lane1 = details->laneTrackDawIds[1];
            playback.setLaneSolo (0, true);
            EXPECT_TRUE (until ([&] { const auto row = storedRow (store, uid, lane0); return row && row->solo == true; }, 5000));
            playback.setLaneSolo (0, false);
            EXPECT_TRUE (until ([&] { const auto row = storedRow (store, uid, lane0); return row && !row->solo.has_value(); }, 5000))
                << "an unsoloed lane stores no solo";
            playback.setLaneVolumeChanging (1, 0.5f);
            juce::Thread::sleep (200);
            dispatcher->drain();
            EXPECT_FALSE (storedRow (store, uid, lane1).has_value()) << "nothing is stored while the volume is dragged";
            playback.commitLaneVolume (1);
            EXPECT_TRUE (until ([&] { const auto row = storedRow (store, uid, lane1); return row && row->volume == 0.5; }, 5000));
            playback.chooseArrangementInstrument (1, 1, 0);
            EXPECT_TRUE (until ([&] { const auto row = storedRow (store, uid, lane1); return row && row->instrumentKind == juce::String ("drums"); }, 5000));
            EXPECT_EQ (playback.trackInstruments()[1].kind, 1);
            playback.resetArrangementInstruments();
            EXPECT_TRUE (until ([&] { const auto row = storedRow (store, uid, lane1); return row && !row->instrumentKind.has_value() && row->volume == 0.5; }, 5000))
                << "back to automatic keeps the volume";
            EXPECT_EQ (playback.trackInstruments()[1].kind, 0);
            EXPECT_EQ (log.countStartingWith ("Arrangement | track settings not saved"), 0);
        }
        store.close();
        dispatcher->drain();
    }
    platform::setMessageDispatcher (previous);
}
} // namespace sarnik
