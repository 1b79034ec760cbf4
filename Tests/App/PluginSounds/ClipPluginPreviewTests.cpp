// A clip of the open project heard through its track's plugin: the check
// against the library's users of the plugin, what the clip's row is told on
// each way it can fail, the toggle that stops it and drops a late check, and
// the play position worked out from the row's note picture.

#include "App/PluginSounds/ClipPluginPreview.h"
#include "App/Previews/PreviewPlaybackRig.h"

#include <gtest/gtest.h>

using namespace sarnik;
using namespace sarnik::test;

namespace
{
// The stored devices, the devices of the details and the installed plugin all carry this id, so by
// default the plugin is found at each step.
const std::string keysId = "vst3:00112233445566778899AABBCCDDEEFF";

// Keeps each call in order. A status is the clip id, then " busy " or a single blank, then the
// text, so a cleared status reads as the id with a blank behind it. Tests compare with exactly
// that form.
struct RecordingRows : ClipPreviewRows
{
    void setPlayback (std::int64_t clipId, std::optional<double> position, std::optional<double> passLength) override
    {
        playback.push_back ({ clipId, position, passLength });
    }
    void setClipStatus (std::int64_t clipId, const juce::String& text, bool busy) override
    {
        statuses.push_back (std::to_string (clipId) + (busy ? " busy " : " ") + text.toStdString());
    }
    void setClipNote (std::int64_t clipId, const juce::String& text) override
    {
        notes.push_back (std::to_string (clipId) + " " + text.toStdString());
    }

    struct Playback
    {
        std::int64_t clipId;
        std::optional<double> position, passLength;
    };
    std::vector<Playback> playback;
    std::vector<std::string> statuses;
    std::vector<std::string> notes;
};

// The track name matters only for the devices stored in the library, where it is the track's own
// id. The devices in the details are tied to a track by their trackId instead.
ProjectDevice keys (const std::string& track)
{
    ProjectDevice device;
    device.track = track;
    device.format = "vst3";
    device.role = "instrument";
    device.name = "Keys";
    device.vendor = "Maker";
    device.pluginId = keysId;
    return device;
}

// A stored project, an installed plugin and loaded details around one preview. Members are
// initialised in the order they are declared, before the constructor's body: the dispatcher is in
// place before the player exists, and the audio before the player that uses it. Keep that order
// when adding members.
struct ClipRig
{
    ClipRig()
    {
        auto project = smallProject ("/music/a.dawproject");
        for (auto& clip : project.clips)
            for (auto& note : clip.contents[0].notes)
                note.vel = "0.8";
        // The second track gets the same plugin twice, so the library cannot tell which of the two
        // is meant. The details below list it only once for that track.
        project.devices = { keys ("t1"), keys ("t2"), keys ("t2") };
        library.store (project);
        projectId = library.integer ("SELECT id FROM projects");
        t1 = library.integer ("SELECT id FROM tracks WHERE daw_id='t1'");
        t2 = library.integer ("SELECT id FROM tracks WHERE daw_id='t2'");
        clip1 = library.integer ("SELECT id FROM clips WHERE track_id=" + juce::String (t1));
        pluginFile.replaceWithText ("module");

        InstalledPlugin plugin;
        plugin.format = "vst3";
        plugin.pluginId = keysId;
        plugin.name = "Keys.vst3";
        plugin.nameKey = "keys";
        plugin.path = pluginFile.getFullPathName().toStdString();
        plugin.instrumentKind = 1;
        InstalledPluginList list;
        list.entries.push_back (plugin);
        installed = list;

        // The second row's id is made up as clip1 + 100 and not read from the clips table. Each
        // row gets one device on its own track.
        for (const auto& [clip, track] : { std::pair { clip1, t1 }, std::pair { clip1 + 100, t2 } })
        {
            ClipRow row;
            row.clipId = clip;
            row.trackId = track;
            NoteBar box;
            // The single note starts at a quarter of the picture's width and a beat takes 0.05 of
            // it, so the whole picture is 20 beats wide. The test of the play position calculates
            // with these numbers.
            box.x = 0.25;
            row.picture.boxes = { box };
            row.picture.beatWidth = 0.05;
            details.clipRows.push_back (row);
            DetailDevice device;
            device.device = keys ("t");
            device.hasTrack = true;
            device.trackId = track;
            details.plugins.devices.push_back (device);
        }
        details.header.tempoText = "100";

        ClipPluginPreview::Services services;
        services.dataFolder = data.folder;
        services.databaseFile = library.temp.file ("library.db");
        // These services read the rig's members when they are called, so a test can change the
        // details, the shown project or the installed list after the preview was built.
        services.details = [this] { return &details; };
        services.shownProjectId = [this] { return shownId; };
        services.installedPlugins = [this] { return installed; };
        services.stopScenePlayback = [this] { ++sceneStops; };
        services.stopPlayers = [this] { ++playerStops; };
        // Checks normally run at once, inside the call that asked for them. With deferChecks set
        // they are kept, and the test decides when a check comes back late.
        services.runInBackground = [this] (std::function<void()> job)
        {
            if (deferChecks)
                checks.push_back (std::move (job));
            else
                job();
        };
        preview = std::make_unique<ClipPluginPreview> (player, rows, services);
        // Set before a test can ask for a preview, so renders go to the fake one, which counts
        // them.
        preview->playback().setRenderer (render.renderer());
    }

    // The preview goes first, while the player, rows and details it works with still exist. Jobs
    // still alive are then drained through this rig's dispatcher, and only after that is the
    // previous dispatcher put back for the next test.
    ~ClipRig()
    {
        preview.reset();
        dispatcher->drainUntil ([] { return PreviewPlayback::liveJobs() == 0; });
        platform::setMessageDispatcher (previous);
    }

    /** The installed plugin as what it declares itself. */
    void installedAs (std::int32_t instrumentKind, const std::string& role)
    {
        installed->entries[0].instrumentKind = instrumentKind;
        installed->entries[0].declaredRole = role;
    }

    // Gives an empty string if nothing was recorded, so a comparison fails instead of reading past
    // an empty vector.
    std::string lastStatus() const { return rows.statuses.empty() ? std::string() : rows.statuses.back(); }

    // The first call creates the message manager, so this stands before the members that may need
    // it.
    juce::MessageManager* messages = juce::MessageManager::getInstance();
    std::shared_ptr<platform::QueuedMessageDispatcher> dispatcher = std::make_shared<platform::QueuedMessageDispatcher>();
    // Setting the dispatcher returns the one that was active, which the destructor puts back.
    std::shared_ptr<platform::MessageDispatcher> previous = platform::setMessageDispatcher (dispatcher);
    StoreLibrary library;
    TempFolder data;
    OfflineAudio audio { 44100.0, 512 };
    SamplePlayer player { *audio.setup };
    FakeRender render;
    RecordingRows rows;
    ProjectDetails details;
    // Starts empty, which means the project is not in the loaded list. A test has to set it before
    // a clip can be played.
    std::optional<std::int64_t> shownId;
    std::optional<InstalledPluginList> installed;
    juce::File pluginFile = data.file ("Keys.vst3");
    bool deferChecks = false;
    std::vector<std::function<void()>> checks;
    int sceneStops = 0, playerStops = 0;
    std::unique_ptr<ClipPluginPreview> preview;
    std::int64_t projectId = 0, t1 = 0, t2 = 0, clip1 = 0;
};
} // namespace

TEST (ClipPluginPreview, theClipIsRenderedThroughItsTracksPluginAndPlayed)
{
    ClipRig rig;
    rig.shownId = rig.projectId;
    rig.preview->prepareClipPluginPreview (rig.clip1);
    EXPECT_EQ (rig.rows.statuses.front(), std::to_string (rig.clip1) + " busy Preparing preview");
    EXPECT_EQ (rig.sceneStops, 1);
    EXPECT_EQ (rig.playerStops, 1);
    // Both conditions are needed: before the render starts the count is still 0, and once it is 1
    // the playback may still be busy finishing it.
    ASSERT_TRUE (rig.dispatcher->drainUntil ([&] { return rig.render.calls() == 1 && ! rig.preview->playback().isBusy(); }));
    const auto request = rig.render.lastRequest();
    EXPECT_EQ (request.item.trackId, rig.t1);
    EXPECT_EQ (request.item.clipId, rig.clip1);
    EXPECT_EQ (request.plugin.pluginId, keysId);
    EXPECT_EQ (request.pluginFile, rig.pluginFile);
    // The finished sound may still be loading or may be loaded already when the wait ends, so
    // either key will do.
    EXPECT_EQ (rig.player.loadingKey().isNotEmpty() || rig.player.loadedKey().isNotEmpty(), true);
    // The preview's busy state covers the playing as well, so it outlasts that of the playback,
    // which ended with the render.
    EXPECT_TRUE (rig.preview->isBusy());
}

TEST (ClipPluginPreview, AClipPlayedWithThePluginsDefaultsSaysSoOnItsRowWhileItPlays)
{
    // The track stored no state: the clip sounds with the plugin's defaults, and its row says
    // so beside the play position, not in place of it.
    ClipRig rig;
    rig.shownId = rig.projectId;
    const std::string note = "No preset data was stored for this track. The plugin plays with its default settings.";
    rig.render.setNote (note);
    rig.preview->prepareClipPluginPreview (rig.clip1);
    ASSERT_TRUE (rig.dispatcher->drainUntil ([&] { return rig.render.calls() == 1 && ! rig.preview->playback().isBusy(); }));
    EXPECT_EQ (rig.rows.notes, std::vector<std::string> { std::to_string (rig.clip1) + " " + note });
    EXPECT_TRUE (rig.preview->isBusy());
    // The status stays busy with an empty text. The note has its own call, because a status with a
    // text would clear the play position.
    EXPECT_EQ (rig.lastStatus(), std::to_string (rig.clip1) + " busy ");
}

TEST (ClipPluginPreview, eachFailureEndsOnTheClipsRow)
{
    struct Case
    {
        const char* what;
        std::function<void (ClipRig&)> arrange;
        int clip; // 0: the first track's clip, 1: the second's, 2: a clip without a row
        std::string status;
    };
    // Each case changes one thing in a working rig. The first two fail on the loaded details.
    // Deleting the project's devices leaves the details intact and makes only the library
    // disagree, as does the second clip, whose track has one device in the details and two in the
    // library.
    const std::vector<Case> cases {
        { "clip without a row", [] (ClipRig&) {}, 2, "The track could not be matched" },
        { "track without an instrument", [] (ClipRig& r) { r.details.plugins.devices.clear(); }, 0,
          "The track could not be matched" },
        { "project not in the loaded list", [] (ClipRig& r) { r.shownId.reset(); }, 0, "The project could not be read" },
        { "library lists no such track", [] (ClipRig& r) { r.library.exec ("DELETE FROM project_devices"); }, 0,
          "Cannot be matched to the file" },
        { "the plugin twice on the track", [] (ClipRig&) {}, 1, "Cannot be matched to the file" },
        { "before the plugin scan", [] (ClipRig& r) { r.installed.reset(); }, 0, "Plugin not installed" },
        // Installed, but by its own word no instrument: what it is, never "not installed".
        { "installed as neither instrument nor effect", [] (ClipRig& r) { r.installedAs (2, "other"); }, 0,
          "The plugin says it is no instrument and no effect. It makes no sound on its own." },
        { "installed as an effect", [] (ClipRig& r) { r.installedAs (2, "effect"); }, 0,
          "An effect makes no sound on its own" },
    };
    for (const auto& c : cases)
    {
        ClipRig rig;
        rig.shownId = rig.projectId;
        c.arrange (rig);
        // clip1 + 7 matches neither of the two rows the rig makes.
        const auto clip = c.clip == 0 ? rig.clip1 : c.clip == 1 ? rig.clip1 + 100 : rig.clip1 + 7;
        rig.preview->prepareClipPluginPreview (clip);
        rig.dispatcher->drain();
        // The expected text has no "busy" in it, so this also checks that the row is released.
        EXPECT_EQ (rig.lastStatus(), std::to_string (clip) + " " + c.status) << c.what;
        EXPECT_FALSE (rig.preview->isBusy()) << c.what;
        EXPECT_EQ (rig.render.calls(), 0) << c.what;
        ASSERT_FALSE (rig.rows.playback.empty()) << c.what;
        EXPECT_FALSE (rig.rows.playback.back().position.has_value()) << c.what;
        // Asking again starts a new attempt rather than toggling off.
        const auto shown = rig.rows.statuses.size();
        rig.preview->prepareClipPluginPreview (clip);
        // One more status would prove nothing, since stopping a clip writes one too. A new attempt
        // writes at least two: the busy one and the failure.
        EXPECT_GT (rig.rows.statuses.size(), shown + 1) << c.what;
    }

    // A library that cannot be opened gives the connection's own text.
    ClipRig rig;
    rig.shownId = rig.projectId;
    // The file is overwritten after the rig has stored its project, so just the opening during the
    // check fails. The exact text is left open; it only must not be empty.
    rig.library.temp.file ("library.db").replaceWithText ("not a library");
    rig.preview->prepareClipPluginPreview (rig.clip1);
    rig.dispatcher->drain();
    EXPECT_NE (rig.lastStatus(), std::to_string (rig.clip1) + " ");
    EXPECT_FALSE (rig.preview->isBusy());
    EXPECT_EQ (rig.render.calls(), 0);
}

TEST (ClipPluginPreview, askingForTheBusyClipStopsItAndDropsTheLateCheck)
{
    ClipRig rig;
    rig.shownId = rig.projectId;
    // Holds the check back, so the preview is still waiting for it when the clip is asked for a
    // second time.
    rig.deferChecks = true;
    rig.preview->prepareClipPluginPreview (rig.clip1);
    ASSERT_TRUE (rig.preview->isBusy());
    rig.preview->prepareClipPluginPreview (rig.clip1);
    EXPECT_EQ (rig.preview->activeClipId(), 0);
    EXPECT_FALSE (rig.preview->isBusy());
    // Stopping writes an empty status without busy, which takes "Preparing preview" off the row.
    EXPECT_EQ (rig.lastStatus(), std::to_string (rig.clip1) + " ");

    const auto shown = rig.rows.statuses.size();
    // The check finishes after the stop. Its result must start no render and write nothing more to
    // the row, hence the same number of statuses as before.
    for (auto& check : rig.checks)
        check();
    rig.dispatcher->drain();
    EXPECT_EQ (rig.render.calls(), 0);
    EXPECT_EQ (rig.rows.statuses.size(), shown);
}

TEST (ClipPluginPreview, thePlayPositionFollowsTheNotePictureAtTheProjectsTempo)
{
    ClipRig rig;
    rig.shownId = rig.projectId;
    // With the check held back the clip is active but nothing renders, so the test alone feeds the
    // display. The 0 passed below is not the clip's id: the rows are told the active clip.
    rig.deferChecks = true;
    rig.preview->prepareClipPluginPreview (rig.clip1);
    auto& display = rig.preview->previewDisplay();
    // Removes what starting the preview recorded, so the counts below cover only the progress
    // calls.
    rig.rows.playback.clear();

    // No length yet: nothing moves.
    display.previewProgress (0, 0.5);
    EXPECT_TRUE (rig.rows.playback.empty());

    // 8 s at 100 BPM is 13.3 beats; half of it at 0.05 of the picture per beat from the first note at 0.25.
    display.previewLength (0, 8.0);
    display.previewProgress (0, 0.5);
    ASSERT_EQ (rig.rows.playback.size(), 1u);
    EXPECT_EQ (rig.rows.playback[0].clipId, rig.clip1);
    // Half of 8 s is 4 s, or 6.67 beats at 100 BPM. Times 0.05 that is 0.333, and from 0.25 the
    // position is about 0.583.
    EXPECT_NEAR (*rig.rows.playback[0].position, 0.25 + 8.0 * 0.5 * 100.0 / 60.0 * 0.05, 1e-9);
    // The pass length is the time for the picture's whole width, not for the sound: 20 beats of
    // 0.6 s are 12 s.
    EXPECT_NEAR (*rig.rows.playback[0].passLength, 60.0 / (100.0 * 0.05), 1e-9);

    // Past the picture's end the position stays at its edge.
    display.previewProgress (0, 10.0);
    EXPECT_EQ (*rig.rows.playback.back().position, 1.0);

    // A status with a text, or the end, clears the position.
    display.previewStatus (0, "The plugin crashed", false);
    EXPECT_FALSE (rig.rows.playback.back().position.has_value());
    EXPECT_EQ (rig.lastStatus(), std::to_string (rig.clip1) + " The plugin crashed");
    EXPECT_FALSE (rig.preview->isBusy());
}
