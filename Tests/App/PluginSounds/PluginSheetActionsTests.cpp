// The plugin sheet's sound list wired to the program: the remembered sheet
// setting, opening a project by its uid, playing and seeking through the
// sheet's own preview, the track rows that arrive after the sheet moved on,
// and handing a track's sound to a new project export.

#include "App/PluginSounds/PluginSheetActions.h"
#include "App/Previews/PreviewPlaybackRig.h"

#include <gtest/gtest.h>

using namespace sarnik;
using namespace sarnik::test;

namespace
{
// Statuses and preview states go into one list, so their order to each other can be checked. Of a
// progress only its presence is kept: a value reads as busy, none as idle. The tests call the
// list's inherited callbacks as the sheet's controls would.
struct SheetList : PluginSoundList
{
    void previewStatus (std::int64_t itemKey, const juce::String& text, bool busy) override
    {
        events.push_back ("status " + std::to_string (itemKey) + (busy ? " busy " : " ") + text.toStdString());
    }
    void previewProgress (std::int64_t, double) override {}
    void setPreviewState (std::int64_t trackId, std::optional<double> progress) override
    {
        events.push_back ("state " + std::to_string (trackId) + (progress ? " busy" : " idle"));
    }
    void setProjects (std::vector<SoundProjectRow>) override {}
    void setMessage (const juce::String&) override {}
    void setNote (const juce::String&) override {}
    void setTrackResult (std::int64_t, const std::vector<TrackPreview>&) override {}
    void setReadyToDrag (std::int64_t, bool) override {}
    std::vector<std::string> events;
};

// Connects the sheet's state and its actions to a stored project with one listed track. Work for
// the background is kept in jobs, and the whole-track render blocks, so a test decides when each
// of them goes on.
struct SheetRig
{
    SheetRig()
    {
        auto project = smallProject ("/music/a.dawproject");
        for (auto& clip : project.clips)
            for (auto& note : clip.contents[0].notes)
                note.vel = "0.8";
        library.store (project);
        projectId = library.integer ("SELECT id FROM projects");
        t1 = library.integer ("SELECT id FROM tracks WHERE daw_id='t1'");
        // The map leads from uid to project id, while the list's callbacks pass the project id, so
        // the actions have to find the uid by its value.
        ids["uid-1"] = projectId;
        pluginFile.replaceWithText ("module");
        InstalledPlugin plugin;
        plugin.format = "clap";
        plugin.pluginId = "clap:com.example.keys";
        plugin.name = "Keys.clap";
        plugin.nameKey = "keys";
        plugin.path = pluginFile.getFullPathName().toStdString();
        plugin.instrumentKind = 1;
        // An empty optional cannot take entries, so the list is created first.
        installed.emplace();
        installed->entries.push_back (plugin);

        PluginSoundState::Services soundServices;
        soundServices.dataFolder = data.folder;
        soundServices.databaseFile = library.temp.file ("library.db");
        soundServices.installedPlugins = [this] { return &installed; };
        state = std::make_unique<PluginSoundState> (list, soundServices);
        // A whole-track render that runs until the test lets it go.
        state->setRenderer ([this] (const PreviewRequest&, const juce::File&, const std::atomic<bool>&,
                                    const std::function<void (std::optional<double>)>&, double)
                            {
                                // The cancel flag is not looked at here. A cancelled render
                                // therefore keeps its thread until releaseRender is set, which
                                // lets a test see that the state moves on without waiting for it.
                                while (! releaseRender.load())
                                    std::this_thread::sleep_for (std::chrono::milliseconds (2));
                                return PreviewRenderResult();
                            });
        // The listed project is what the actions look tracks up in. It is filled by hand with only
        // t1, so t1 + 1 is a track the sheet does not know.
        PreviewProject listed;
        listed.projectId = projectId;
        listed.displayName = "Song";
        PreviewItem item;
        item.trackId = t1;
        item.trackName = "Lead";
        item.matchable = true;
        item.instrument.format = "clap";
        item.instrument.pluginId = plugin.pluginId;
        item.instrument.name = "Keys";
        listed.items.push_back (item);
        state->projects.push_back (listed);

        PluginSheetActions::Services services;
        services.player = &player;
        services.store = nullptr;
        services.projectIds = &ids;
        services.installedPlugins = [this] { return &installed; };
        services.restoring = [this] { return restoring; };
        services.writeSetting = [this] (const juce::String& key, const juce::String& value)
        { settings.push_back ((key + "=" + value).toStdString()); };
        services.openProject = [this] (const juce::String& uid) { opened.push_back (uid.toStdString()); };
        services.isIdle = [this] { return idle; };
        // The start of the export and the handing over of the sound are recorded in the same list,
        // which makes their order visible.
        services.startNewProjectExport = [this] (const juce::String& uid)
        { exports.push_back ("export " + uid.toStdString()); };
        services.useSoundInNewProject = [this] (const ExportInstrumentChoice& instrument, std::int64_t, std::int64_t,
                                                const std::string& track, const std::string& project)
        { exports.push_back ("use " + instrument.pluginId + " " + track + " " + project); };
        services.othersQuiet = [] { return false; };
        // Jobs are only collected. They are never removed, so their index in the vector follows
        // the order in which they were asked for.
        services.runInBackground = [this] (std::function<void()> job) { jobs.push_back (std::move (job)); };
        // Reading has two steps: this call belongs to the background job, and the function it
        // returns shows the rows later. shownRows grows only in the second step, so a dropped
        // result leaves no trace. The id is copied because the project is only a reference, which
        // the returned function may outlive.
        services.readTrackRows = [this] (const juce::File&, const PreviewProject& project)
        {
            return std::function<void()> ([this, id = project.projectId] { shownRows.push_back (id); });
        };
        // The actions work on the state, so it has to exist first; the destructor takes them down
        // the other way round.
        actions = std::make_unique<PluginSheetActions> (list, *state, data.folder, library.temp.file ("library.db"),
                                                        services);
        // The sheet's preview has a renderer of its own. Looped previews go to the fake render and
        // finish, while whole-track renders use the blocking one set above.
        state->sheetPreview->setRenderer (render.renderer());
    }

    // The render is released first, as its thread would otherwise loop on and its job would stay
    // alive. The actions go before the state they use, the remaining jobs are drained, and the
    // previous dispatcher comes back last.
    ~SheetRig()
    {
        releaseRender = true;
        actions.reset();
        state.reset();
        dispatcher->drainUntil ([] { return PreviewPlayback::liveJobs() == 0 && PluginSoundState::liveJobs() == 0; });
        platform::setMessageDispatcher (previous);
    }

    // Atomic because the render's thread reads it while the test's thread sets it.
    std::atomic<bool> releaseRender { false };
    juce::MessageManager* messages = juce::MessageManager::getInstance();
    std::shared_ptr<platform::QueuedMessageDispatcher> dispatcher = std::make_shared<platform::QueuedMessageDispatcher>();
    std::shared_ptr<platform::MessageDispatcher> previous = platform::setMessageDispatcher (dispatcher);
    StoreLibrary library;
    TempFolder data;
    OfflineAudio audio { 44100.0, 512 };
    SamplePlayer player { *audio.setup };
    FakeRender render;
    SheetList list;
    std::map<juce::String, std::int64_t> ids;
    juce::File pluginFile = data.file ("Keys.clap");
    std::optional<InstalledPluginList> installed;
    bool restoring = false, idle = true;
    std::vector<std::string> settings, opened, exports;
    std::vector<std::function<void()>> jobs;
    std::vector<std::int64_t> shownRows;
    std::unique_ptr<PluginSoundState> state;
    std::unique_ptr<PluginSheetActions> actions;
    std::int64_t projectId = 0, t1 = 0;
};
} // namespace

// Opening and closing the sheet during a restore must not write the setting, or the restore could
// overwrite the remembered value. The same calls afterwards write 1 and 0.
TEST (PluginSheetActions, theSheetSettingIsLeftAloneWhileTheUiStateIsRestored)
{
    SheetRig rig;
    rig.restoring = true;
    rig.actions->sheetOpenChanged (true);
    rig.actions->sheetOpenChanged (false);
    EXPECT_TRUE (rig.settings.empty());
    rig.restoring = false;
    rig.actions->sheetOpenChanged (true);
    rig.actions->sheetOpenChanged (false);
    EXPECT_EQ (rig.settings, (std::vector<std::string> { "plugin_overview_sheet_open=1", "plugin_overview_sheet_open=0" }));
}

TEST (PluginSheetActions, aProjectOpensByItsUidAndAnUnlistedOneDoesNothing)
{
    SheetRig rig;
    rig.list.onOpenProject (rig.projectId);
    // No uid leads to this id, so the call must be ignored without an error.
    rig.list.onOpenProject (rig.projectId + 5);
    EXPECT_EQ (rig.opened, std::vector<std::string> { "uid-1" });
}

TEST (PluginSheetActions, clickingATrackThatIsNotPlayingStartsItsLoopedPreview)
{
    SheetRig rig;
    rig.list.onPlayFrom (rig.projectId, rig.t1, 0.5);
    // Waits for the render to be counted and for the preview to finish with it; either alone could
    // hold too early.
    ASSERT_TRUE (rig.dispatcher->drainUntil ([&] { return rig.render.calls() == 1 && ! rig.state->sheetPreview->isBusy(); }));
    const auto request = rig.render.lastRequest();
    EXPECT_EQ (request.item.trackId, rig.t1);
    EXPECT_TRUE (request.loop);
    EXPECT_EQ (request.pluginFile, rig.pluginFile);

    rig.list.onStop();
    // Both keys must be empty: a sound that was still loading when the stop came would otherwise
    // start afterwards.
    EXPECT_TRUE (rig.player.loadedKey().isEmpty() && rig.player.loadingKey().isEmpty());
}

TEST (PluginSheetActions, trackRowsReadAfterTheSheetMovedOnAreDropped)
{
    SheetRig rig;
    rig.list.onLoadTrackRows (rig.projectId);
    rig.list.onLoadTrackRows (rig.projectId + 9); // not listed: no job
    ASSERT_EQ (rig.jobs.size(), 1u);
    rig.list.onLoadTrackRows (rig.projectId);
    // The first job finishes before the sheet moves on, but its result is still in the queue. The
    // second runs only after the generation has changed. Both were asked for under the old
    // generation, so neither may show its rows.
    rig.jobs[0]();
    ++rig.state->generation;
    rig.jobs[1]();
    rig.dispatcher->drain();
    EXPECT_TRUE (rig.shownRows.empty());

    // Asked for under the new generation, the same project is shown. This proves that the
    // generation caused the drop and not the project.
    rig.list.onLoadTrackRows (rig.projectId);
    rig.jobs[2]();
    rig.dispatcher->drain();
    EXPECT_EQ (rig.shownRows, std::vector<std::int64_t> { rig.projectId });
}

TEST (PluginSheetActions, aTracksSoundGoesToANewProjectExportOnlyWhileNothingElseRuns)
{
    SheetRig rig;
    rig.idle = false;
    rig.list.onUseInNewProject (rig.projectId, rig.t1);
    EXPECT_TRUE (rig.exports.empty());

    rig.idle = true;
    // The program is idle now, but the track is not listed, so not even the export may start.
    rig.list.onUseInNewProject (rig.projectId, rig.t1 + 1);
    EXPECT_TRUE (rig.exports.empty());
    rig.list.onUseInNewProject (rig.projectId, rig.t1);
    // The export starts before the sound is handed to it. The plugin id, track and project name
    // come from the listed project, not from the library.
    EXPECT_EQ (rig.exports,
               (std::vector<std::string> { "export uid-1", "use clap:com.example.keys Lead Song" }));

    rig.exports.clear();
    // The track is still listed and the program idle, so this flag alone has to stop the export.
    rig.state->projects[0].items[0].matchable = false;
    rig.list.onUseInNewProject (rig.projectId, rig.t1);
    EXPECT_TRUE (rig.exports.empty());
}

TEST (PluginSheetActions, choosingAnotherTrackCancelsTheRenderOfTheOneBefore)
{
    SheetRig rig;
    // The renderer blocks, so this render is sure to be still running when the track changes
    // below.
    rig.state->renderWholeTrackThroughPlugin (rig.projectId, rig.t1, nullptr);
    ASSERT_EQ (rig.state->renderingTrackId(), rig.t1);
    // Choosing the track that is being rendered must leave its render alone.
    rig.list.onCurrentTrackChanged (rig.projectId, rig.t1);
    EXPECT_EQ (rig.state->renderingTrackId(), rig.t1);
    rig.list.onCurrentTrackChanged (rig.projectId, rig.t1 + 1);
    // The id is 0 at once, with no draining in between and while the render's thread still waits
    // for its release.
    EXPECT_EQ (rig.state->renderingTrackId(), 0);
    // The row told to go idle is that of the cancelled track, not of the newly chosen one.
    EXPECT_EQ (rig.list.events.back(), "state " + std::to_string (rig.t1) + " idle");
}
