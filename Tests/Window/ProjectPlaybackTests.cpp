// The players of the project view driven through the main content, on a real
// Live set read into a fresh library and an offline audio device: one thing
// plays at a time, scenes and clips toggle, the master strip stands in for the
// arrangement preview, and the per-track settings store only what differs
// from the project.

#include "Core/Database/LibraryStore.h"
#include "Core/Database/Queries/QueryRows.h"
#include "Core/Database/UserProjectData.h"
#include "Core/Database/WriteQueue.h"
#include "Tests/Window/ContentRig.h"
#include "UI/Views/ProjectCells.h"
#include "UI/Views/ProjectDetail/PreviewNotice.h"
#include "Window/LibraryMenus.h"
#include "Window/ProjectHost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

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

std::optional<TrackSettings> storedRow (LibraryStore& store, const juce::String& uid, const std::string& dawId)
{
    std::vector<TrackSettings> rows;
    if (auto* reader = StoreLibraryPort (store).reader(); reader == nullptr || loadTrackSettings (*reader, uid, rows).isNotEmpty())
        return std::nullopt;
    for (const auto& row : rows)
        if (row.trackDawId == juce::String (dawId))
            return row;
    return std::nullopt;
}
/** A fresh library with the Live 8 set read into it and opened in the project view, on an
    offline device; optionally with a mix file of the set's name beside it. */
class OpenedSet : public test::ContentRig
{
public:
    /** Without audio the players use the system's devices: none on a machine without a sound card. */
    explicit OpenedSet (bool withMaster, bool withAudio = true)
    {
        if (withAudio)
            offline.emplace();
        music.file ("sets").createDirectory();
        if (!fixture.existsAsFile())
            return;
        EXPECT_TRUE (fixture.copyFileTo (music.file ("sets/live8.als")));
        if (withMaster)
            writeTone (music.file ("sets/live8.wav"));
        openContent();
        // The players look for the master on a timer.
        alsoPolled = [this] { content->playback().masters().pollMaster(); };
        opened = readAndOpenTheProject();
        if (rowCount() == 1)
            uid = content->libraryView().projectTable().rows()[0].key;
    }

    ~OpenedSet() { close(); }

    static void writeTone (const juce::File& file)
    {
        juce::AudioBuffer<float> tone (2, 8 * 44100);
        for (int i = 0; i < tone.getNumSamples(); ++i)
            for (int c = 0; c < 2; ++c)
                tone.setSample (c, i, 0.5f * std::sin ((float) i * 0.05f));
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::FileOutputStream (file), 44100.0, 2, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples());
    }

    const juce::File fixture = juce::File (SARNIK_FIXTURES_DIR).getChildFile ("ableton/live8-patch-markers-auto.als");
    std::optional<OfflineAudio> offline;
    juce::String uid;
    bool opened = false;
};
} // namespace

TEST (ProjectPlayback, OneThingPlaysAtATimeAndTrackSettingsStoreWhatDiffers)
{
    OpenedSet set (false);
    if (!set.fixture.existsAsFile())
        GTEST_SKIP() << "fixtures not found";
    ASSERT_TRUE (set.opened) << set.log.all().joinIntoString ("\n");
    {
        auto& content = *set.content;
        auto& log = set.log;
        auto& store = set.store;
        const auto& uid = set.uid;
        const auto until = [&] (const std::function<bool()>& done, int timeoutMs = 30000) { return set.until (done, timeoutMs); };
        {
            const auto* details = content.projectDetailView().details();
            ASSERT_NE (details, nullptr);
            ASSERT_GE (details->clipRows.size(), 2u);
            ASSERT_FALSE (details->sessionGrid.sceneIds.empty());
            ASSERT_GE (details->laneTrackDawIds.size(), 2u);

            auto& playback = content.playback();
            auto& players = playback.players();
            // Times only with one known tempo; this set's is unknown.
            EXPECT_EQ (playback.arrangementControls().timeText().isEmpty(), !details->arrangement.fixedTempo)
                << playback.arrangementControls().timeText();

            // No master file beside the set: the strip stands in for the arrangement preview.
            auto& strip = content.projectDetailView().masterStrip();
            EXPECT_TRUE (until ([&] { return strip.state() != MasterState::notLookedUp; }, 10000));
            EXPECT_EQ (strip.state(), MasterState::arrangementPreview) << strip.master().name;
            EXPECT_TRUE (strip.playButton().isVisible());

            // The table offers the set for preview; a click previews it, a second click stops it.
            ProjectRow row = content.libraryView().projectTable().rows()[0];
            EXPECT_TRUE (until ([&] { return !playback.masters().findMaster (row, content.libraryTab().uidToId().at (uid)); }, 10000));
            EXPECT_TRUE (row.noMaster);
            ASSERT_TRUE (row.hasPreview) << row.masterText;
            juce::String shownUid;
            playback.masters().showTableState = [&] (const juce::String& u, std::optional<double>, const juce::String&) { shownUid = u; };
            playback.masters().playTableMaster (uid);
            // The first preview of a fresh library shows the notice; dismissing it starts the preview.
            PreviewNoticeOverlay* notice = nullptr;
            for (auto* child : content.getChildren())
                if (auto* overlay = dynamic_cast<PreviewNoticeOverlay*> (child))
                    notice = overlay;
            ASSERT_NE (notice, nullptr);
            EXPECT_TRUE (players.table.heldProject().isEmpty());
            notice->dismiss();
            EXPECT_EQ (players.table.heldProject(), uid);
            EXPECT_TRUE (until ([&] { return players.table.playback.state() == sarnik::ArrangementPlayback::Playing; }, 10000))
                << log.all().joinIntoString ("\n");
            EXPECT_EQ (shownUid, uid);
            EXPECT_TRUE (playback.isPreviewPlaying());
            playback.masters().playTableMaster (uid);
            EXPECT_TRUE (players.table.heldProject().isEmpty());
            EXPECT_EQ (shownUid, juce::String());
            EXPECT_EQ (players.table.playback.state(), sarnik::ArrangementPlayback::Idle);

            // Clips toggle; another clip takes over.
            const auto first = details->clipRows[0].clipId, second = details->clipRows[1].clipId;
            playback.toggleClipPlayback (first);
            EXPECT_EQ (players.clips.playingItem(), first) << log.all().joinIntoString ("\n");
            playback.toggleClipPlayback (second);
            EXPECT_EQ (players.clips.playingItem(), second);
            playback.toggleClipPlayback (second);
            EXPECT_EQ (players.clips.playingItem(), 0);

            // The arrangement stops the clip; a scene stops the arrangement; the MIDI list plays a clip.
            playback.toggleClipPlayback (first);
            playback.playArrangementFrom (0.0, false);
            EXPECT_EQ (players.clips.playingItem(), 0);
            EXPECT_NE (players.arrangement.state(), sarnik::ArrangementPlayback::Idle);
            EXPECT_TRUE (playback.isPreviewPlaying());
            playback.toggleScenePlayback (0);
            EXPECT_EQ (players.arrangement.state(), sarnik::ArrangementPlayback::Idle);
            EXPECT_EQ (players.scenes.playingScene(), 0);
            EXPECT_TRUE (until ([&] { return players.scenes.playback().state() == sarnik::ArrangementPlayback::Playing; }, 10000))
                << log.all().joinIntoString ("\n");
            playback.toggleScenePlayback (0);
            EXPECT_EQ (players.scenes.playingScene(), -1);
            EXPECT_FALSE (playback.isPreviewPlaying());
            content.projectDetailView().clipsPage().onPlayClip (second);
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
            EXPECT_NE (players.arrangement.state(), sarnik::ArrangementPlayback::Idle);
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
            // What the drag posted runs and queues its writes; a job queued behind them is done
            // only once they are.
            set.dispatcher->drain();
            ASSERT_NE (store.writeQueue(), nullptr);
            const auto flushed = std::make_shared<bool> (false);
            store.writeQueue()->enqueue ([] (SarnikDatabase&) { return juce::String(); },
                                         [flushed] (bool, const juce::String&) { *flushed = true; }, WriteJob::userData, false);
            ASSERT_TRUE (until ([&] { return *flushed; }, 10000)) << "the writer did not get through its queue";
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
    }
}

TEST (ProjectPlayback, AMasterBesideTheSetShowsItsWaveformAndPlaysAloneFromAnyPoint)
{
    OpenedSet set (true);
    if (!set.fixture.existsAsFile())
        GTEST_SKIP() << "fixtures not found";
    ASSERT_TRUE (set.opened) << set.log.all().joinIntoString ("\n");
    auto& playback = set.content->playback();
    auto& players = playback.players();
    auto& strip = set.content->projectDetailView().masterStrip();
    ASSERT_TRUE (set.until ([&] { return strip.state() == MasterState::found && !strip.master().peaks.empty(); }, 20000))
        << strip.master().name << " " << strip.master().note;
    EXPECT_EQ (strip.master().name, "master: live8.wav, same name as the project");
    EXPECT_FALSE (strip.waveArea().isEmpty());
    // The table's row of the set gets the same waveform for its master cell.
    ProjectRow row = set.content->libraryView().projectTable().rows()[0];
    EXPECT_TRUE (set.until ([&] { return !playback.masters().findMaster (row, 0) && !row.masterColumns.empty(); }, 10000))
        << row.masterText << " " << row.masterWaveNote;
    EXPECT_TRUE (row.hasMaster);
    EXPECT_EQ (row.masterColumns.size(), strip.master().peaks.size());

    // The master never plays over the arrangement: starting it stops the preview. A reload of
    // the project list, which comes at any time, looks the masters up again: the found one
    // still plays meanwhile.
    playback.playArrangementFrom (0.0, false);
    ASSERT_NE (players.arrangement.state(), sarnik::ArrangementPlayback::Idle);
    playback.masters().resetPreviewLookups();
    strip.onPlay();
    EXPECT_EQ (players.arrangement.state(), sarnik::ArrangementPlayback::Idle);
    const auto key = "master:" + set.uid;
    ASSERT_TRUE (set.until ([&] { return players.samples.loadedKey() == key; }, 10000)) << players.samples.errorText();
    EXPECT_TRUE (strip.playButton().playing);
    EXPECT_EQ (strip.playButton().getTitle(), "Stop master");

    // A press in the waveform's middle moves the master there.
    const auto wave = strip.waveArea();
    strip.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), wave.getCentre().toFloat(), {}, 1.0f,
                                       0, 0, 0, 0, &strip, &strip, juce::Time(), wave.getCentre().toFloat(), juce::Time(), 1,
                                       false));
    EXPECT_TRUE (set.until ([&] { return std::abs (players.samples.progress().value_or (0.0) - 0.5) < 0.1; }, 2000))
        << players.samples.progress().value_or (-1.0);
    ASSERT_TRUE (strip.playButton().playing);
    EXPECT_TRUE (set.until ([&] { return std::abs (strip.playProgress().value_or (0.0) - 0.5) < 0.15; }, 1000))
        << "the strip shows the played fraction: " << strip.playProgress().value_or (-1.0) << " "
        << players.samples.progress().value_or (-1.0);

    // Another file chosen as the master replaces the found one and is stored for the project.
    const auto chosen = set.music.file ("mixes/final.wav");
    chosen.getParentDirectory().createDirectory();
    OpenedSet::writeTone (chosen);
    set.shell.scriptChooser ({chosen});
    strip.onChoose();
    EXPECT_TRUE (set.until ([&] { return strip.master().name.contains ("final.wav"); }, 10000)) << strip.master().name;
    EXPECT_EQ (players.samples.loadedKey(), juce::String()) << "the old master stopped before the choice";
    LibraryStore& store = set.store;
    const auto storedMaster = [&]
    {
        std::string path;
        if (auto* reader = StoreLibraryPort (store).reader())
        {
            QueryRows row (*reader, "SELECT master_path FROM user_project_data WHERE project_uid = ?1");
            row.bindText (set.uid.toStdString());
            if (row.next())
                path = row.text (0);
        }
        return juce::String::fromUTF8 (path.c_str());
    };
    EXPECT_TRUE (set.until ([&] { return storedMaster() == chosen.getFullPathName(); }, 5000)) << storedMaster();
    strip.onPlay();
    ASSERT_TRUE (set.until ([&] { return players.samples.loadedKey() == key; }, 10000)) << players.samples.errorText();

    // A tab change keeps the project's own master playing; its play button stops it.
    playback.tabChanged();
    EXPECT_EQ (players.samples.loadedKey(), key);
    strip.onPlay();
    EXPECT_TRUE (set.until ([&] { return players.samples.loadedKey().isEmpty(); }, 2000));
    EXPECT_TRUE (set.until ([&] { return !strip.playButton().playing; }, 2000));

    // A candidate of the missing-sample box plays under its own key, which the box is told.
    juce::String marked;
    playback.showPlayingKey = [&] (const juce::String& k) { marked = k; };
    const auto candidate = "locate:" + chosen.getFullPathName();
    playback.toggleFilePlayback (candidate, chosen.getFullPathName());
    EXPECT_TRUE (set.until ([&] { return players.samples.loadedKey() == candidate; }, 5000)) << players.samples.errorText();
    EXPECT_EQ (marked, candidate);
    playback.toggleFilePlayback (candidate, chosen.getFullPathName());
    EXPECT_TRUE (players.samples.loadedKey().isEmpty()) << "a second press stops it";
    EXPECT_EQ (marked, juce::String());
}
TEST (ProjectPlayback, TheProjectMenuChoosesAndForgetsTheMasterAndTheChoiceOutlivesTheRun)
{
    OpenedSet set (true);
    if (!set.fixture.existsAsFile())
        GTEST_SKIP() << "fixtures not found";
    ASSERT_TRUE (set.opened) << set.log.all().joinIntoString ("\n");
    const auto storedMaster = [&]
    {
        std::string path;
        if (auto* reader = StoreLibraryPort (set.store).reader())
        {
            QueryRows row (*reader, "SELECT master_path FROM user_project_data WHERE project_uid = ?1");
            row.bindText (set.uid.toStdString());
            if (row.next())
                path = row.text (0);
        }
        return juce::String::fromUTF8 (path.c_str());
    };
    const auto offersForget = [&]
    {
        auto menu = set.content->menus().showProjectMenu ({set.uid}, {});
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().itemID == 8)
                return true;
        return false;
    };
    const auto stripName = [&] { return set.content->projectDetailView().masterStrip().master().name; };
    ProjectMenuSelection selection;
    selection.uids = {set.uid};
    selection.file = set.music.file ("sets/live8.als");
    EXPECT_FALSE (offersForget()) << "nothing chosen yet";

    // A cancelled chooser and a folder given as the answer store nothing.
    const struct
    {
        const char* what;
        juce::Array<juce::File> answer;
    } nothingChosen[] = {{"cancelled", {}}, {"a folder", {set.music.file ("sets")}}};
    for (const auto& c : nothingChosen)
    {
        set.shell.scriptChooser (c.answer);
        set.content->menus().onMenuResult (7, selection);
        ASSERT_FALSE (set.shell.calls.empty());
        EXPECT_EQ (set.shell.calls.back().argument, "Choose the master file") << c.what;
        set.until ([] { return false; }, 300);
        EXPECT_EQ (storedMaster(), juce::String()) << c.what;
        EXPECT_FALSE (offersForget()) << c.what;
    }

    const auto chosen = set.music.file ("mixes/final.wav");
    chosen.getParentDirectory().createDirectory();
    OpenedSet::writeTone (chosen);
    set.shell.scriptChooser ({chosen});
    set.content->menus().onMenuResult (7, selection);
    EXPECT_TRUE (set.until ([&] { return storedMaster() == chosen.getFullPathName(); }, 5000)) << storedMaster();
    EXPECT_TRUE (set.until ([&] { return offersForget(); }, 5000)) << "the list read again knows the choice";
    EXPECT_TRUE (set.until ([&] { return stripName() == "master: final.wav, chosen by you"; }, 10000)) << stripName();

    // The next run reads the choice back with the project list and plays it as the master.
    set.content.reset();
    set.content = std::make_unique<MainContent> (set.store, set.shell, false);
    set.content->setSize (1100, 700);
    set.content->project().showProject (set.uid);
    ASSERT_TRUE (set.until ([&] { return set.content->project().isProjectLoaded(); }));
    EXPECT_TRUE (set.until ([&] { return stripName() == "master: final.wav, chosen by you"; }, 10000)) << stripName();

    // Forgetting it clears the stored path and the project's own mix is found again.
    set.content->menus().onMenuResult (8, selection);
    EXPECT_TRUE (set.until ([&] { return storedMaster().isEmpty() && !offersForget(); }, 5000)) << storedMaster();
    EXPECT_TRUE (set.until ([&] { return stripName() == "master: live8.wav, same name as the project"; }, 10000)) << stripName();
}

TEST (ProjectPlayback, ThePreviewPicturesSeekTheArrangementAtTheirFractionInTheStripAndTheTable)
{
    OpenedSet set (false);
    if (!set.fixture.existsAsFile())
        GTEST_SKIP() << "fixtures not found";
    ASSERT_TRUE (set.opened) << set.log.all().joinIntoString ("\n");
    auto& content = *set.content;
    auto& playback = content.playback();
    auto& players = playback.players();
    auto& strip = content.projectDetailView().masterStrip();
    const auto dismissNotice = [&]
    {
        for (auto* child : content.getChildren())
            if (auto* overlay = dynamic_cast<PreviewNoticeOverlay*> (child))
                overlay->dismiss();
    };
    const auto playingNear = [&] (sarnik::ArrangementPlayback& p, double seconds)
    {
        // Played in real time from where it started: a little later than asked.
        return p.state() == sarnik::ArrangementPlayback::Playing && p.position() >= seconds - 0.05
               && p.position() < seconds + 1.5;
    };

    // The loaded set gives the strip its arrangement picture: state 3 draws and seeks in it.
    ASSERT_TRUE (set.until ([&] { return strip.state() == MasterState::arrangementPreview; }, 10000)) << strip.master().name;
    const auto picture = strip.previewWaveform();
    ASSERT_NE (picture, nullptr);
    const auto* details = content.projectDetailView().details();
    ASSERT_NE (details, nullptr);
    EXPECT_GT (picture->rowCount, 1);
    EXPECT_EQ (picture->blocks.size(), details->arrangement.placements.size());
    ASSERT_FALSE (strip.waveArea().isEmpty());
    const auto length = picture->endTick;

    // A press at a quarter starts the preview there (after the first preview's notice).
    const auto wave = strip.waveArea();
    const auto press = [&] (double fraction)
    {
        const auto at = juce::Point<float> ((float) wave.getX() + (float) (fraction * (wave.getWidth() - 1)), 20.0f);
        strip.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, {}, 1.0f, 0, 0, 0, 0, &strip,
                                           &strip, juce::Time(), at, juce::Time(), 1, false));
        return fractionAcross (wave, (int) at.x);
    };
    const double quarter = press (0.25);
    dismissNotice();
    const double quarterSeconds = playback.arrangementSecondsAt (std::llround ((double) length * quarter));
    ASSERT_GT (quarterSeconds, 1.0);
    EXPECT_TRUE (set.until ([&] { return playingNear (players.arrangement, quarterSeconds); }, 15000))
        << players.arrangement.position() << " for " << quarterSeconds << "\n" << set.log.all().joinIntoString ("\n");
    EXPECT_TRUE (set.until ([&] { return strip.playProgress().has_value(); }, 2000));
    EXPECT_NEAR (strip.playProgress().value_or (-1.0), quarter, 0.05) << "the strip shows where it plays";

    // While it plays, a press at three quarters seeks it there.
    const double threeQuarters = press (0.75);
    const double threeQuarterSeconds = playback.arrangementSecondsAt (std::llround ((double) length * threeQuarters));
    EXPECT_TRUE (set.until ([&] { return playingNear (players.arrangement, threeQuarterSeconds); }, 5000))
        << players.arrangement.position() << " for " << threeQuarterSeconds;
    EXPECT_TRUE (set.until ([&] { return std::abs (strip.playProgress().value_or (-1.0) - threeQuarters) < 0.05; }, 2000))
        << strip.playProgress().value_or (-1.0);
    strip.onPlay();
    EXPECT_TRUE (set.until ([&] { return players.arrangement.state() == sarnik::ArrangementPlayback::Idle; }, 5000));

    // The table's row gets its picture; a seek in it starts the table preview at its fraction
    // and, while that plays, moves it.
    ProjectRow row = content.libraryView().projectTable().rows()[0];
    const auto id = content.libraryTab().uidToId().at (set.uid);
    EXPECT_TRUE (set.until ([&] { return !playback.masters().findMaster (row, id) && row.previewPicture != nullptr; }, 10000));
    ASSERT_TRUE (row.hasPreview);
    ASSERT_NE (row.previewPicture, nullptr);
    EXPECT_EQ (row.previewPicture->endTick, length) << "the same arrangement as the strip's";
    const auto entry = players.table.pictures.lookup (players.master.generation(), set.uid);
    ASSERT_TRUE (entry.has_value());
    playback.masters().seekTableMaster (set.uid, 0.5);
    EXPECT_TRUE (set.until ([&] { return playingNear (players.table.playback, entry->secondsAtFraction (0.5)); }, 15000))
        << players.table.playback.position() << " for " << entry->secondsAtFraction (0.5);
    EXPECT_EQ (players.table.heldProject(), set.uid);
    playback.masters().seekTableMaster (set.uid, 0.25);
    EXPECT_TRUE (set.until ([&] { return playingNear (players.table.playback, entry->secondsAtFraction (0.25)); }, 5000))
        << players.table.playback.position() << " for " << entry->secondsAtFraction (0.25);
    EXPECT_EQ (players.table.heldProject(), set.uid) << "a seek keeps the preview";
    playback.masters().playTableMaster (set.uid);
    EXPECT_TRUE (players.table.heldProject().isEmpty());

    // A project that cannot be loaded leaves the strip without a picture.
    content.project().showProject ("no-such-project");
    EXPECT_EQ (strip.previewWaveform(), nullptr);
    EXPECT_TRUE (strip.waveArea().isEmpty());
}

TEST (ProjectPlayback, WithoutAnAudioOutputEveryPlaySaysSoWhereItWasPressed)
{
    OpenedSet set (true, false);
    if (!set.fixture.existsAsFile())
        GTEST_SKIP() << "fixtures not found";
    ASSERT_TRUE (set.opened) << set.log.all().joinIntoString ("\n");
    auto& content = *set.content;
    auto& playback = content.playback();
    if (playback.players().setup.deviceManager().getCurrentAudioDevice() != nullptr)
        GTEST_SKIP() << "this machine has an audio output";
    content.libraryPort().write (ProjectPlayback::noticeSeenKey, "1");
    ASSERT_TRUE (set.until ([&] { return content.libraryPort().read (ProjectPlayback::noticeSeenKey) == "1"; }, 5000));

    auto& note = playback.playFailureNote();
    const juce::String expected = "No audio output device is available\nConnect or choose an audio output in the settings.";
    const auto shownAfter = [&] (const char* what, const std::function<void()>& press)
    {
        note.dismiss();
        ASSERT_FALSE (note.isVisible()) << what;
        press();
        EXPECT_TRUE (set.until ([&] { return note.isVisible(); }, 5000)) << what;
        EXPECT_EQ (note.text(), expected) << what;
        EXPECT_EQ (note.getParentComponent(), &content) << what;
    };

    // Beside the pressed control: just below or above it, across from it, inside the window.
    const auto besideControl = [&] (const char* what, juce::Component& control, juce::Rectangle<int> area)
    {
        for (auto* c = &control; c != &content; c = c->getParentComponent())
            ASSERT_TRUE (c != nullptr && c->isVisible()) << what;
        const auto pressed = content.getLocalArea (&control, area);
        const auto box = note.getBounds();
        EXPECT_FALSE (box.intersects (pressed)) << what << ": the note hides the control";
        EXPECT_TRUE (box.getY() == pressed.getBottom() + 6 || box.getBottom() == pressed.getY() - 6)
            << what << ": note " << box.toString() << ", control " << pressed.toString();
        EXPECT_TRUE (box.getX() <= pressed.getCentreX() && pressed.getCentreX() <= box.getRight())
            << what << ": note " << box.toString() << ", control " << pressed.toString();
        EXPECT_TRUE (content.getLocalBounds().reduced (4).contains (box)) << what << ": " << box.toString();
    };

    const auto* details = content.projectDetailView().details();
    ASSERT_NE (details, nullptr);
    ASSERT_FALSE (details->clipRows.empty());
    auto& button = playback.arrangementControls().playButton();
    shownAfter ("the arrangement", [&] { playback.toggleArrangementPlayback(); });
    besideControl ("the arrangement", button, button.getLocalBounds());
    shownAfter ("the arrangement again", [&] { playback.toggleArrangementPlayback(); });
    besideControl ("the arrangement again", button, button.getLocalBounds());

    auto& detailView = content.projectDetailView();
    ASSERT_TRUE (detailView.showTab (2));
    auto& clipList = detailView.clipsPage();
    const auto clip = clipList.shownRows().front().clipId;
    shownAfter ("a clip", [&] { clipList.onPlayClip (clip); });
    besideControl ("a clip", clipList, clipList.playButtonArea (clip));

    ASSERT_TRUE (detailView.showTab (3));
    auto& sessions = detailView.sessionPage();
    ASSERT_FALSE (sessions.scenePlayButtonArea (0).isEmpty());
    shownAfter ("a scene", [&] { sessions.onPlayScene (0); });
    besideControl ("a scene", sessions, sessions.scenePlayButtonArea (0));

    ASSERT_TRUE (detailView.showTab (0));
    EXPECT_FALSE (note.isVisible()) << "the note goes with the page it pointed into";
    auto& masterButton = playback.masterStrip().playButton();
    shownAfter ("the master", [&] { playback.masters().playMaster(); });
    besideControl ("the master", masterButton, masterButton.getLocalBounds());

    // What the user sees: the note's box drawn over the content.
    content.setSize (1100, 700);
    auto image = content.createComponentSnapshot (content.getLocalBounds(), true, 1.0f);
    const auto file = juce::File (SARNIK_SCREENSHOT_DIR).getChildFile ("play-without-output.png");
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    if (juce::FileOutputStream out (file); out.openedOk())
        juce::PNGImageFormat().writeImageToStream (image, out);
    const auto inside = note.getBounds().reduced (4).getCentre();
    EXPECT_EQ (image.getPixelAt (note.getX() + 5, inside.getY()).getARGB(), 0xff212429u) << "the note's panel";
}
} // namespace sarnik
