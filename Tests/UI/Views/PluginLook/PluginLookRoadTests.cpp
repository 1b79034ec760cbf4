/*
 * These tests drive a click on a track's tile through showPluginLookPicture, with a shell script
 * in place of the program that draws the picture and recording doubles for the list, the settings
 * and the window. A click records state 1 (making) at once when the track can be tried. The
 * outcome arrives later as a call posted to the queued dispatcher, so a test drains that queue
 * before it checks for state 2 (ready) or 0 (idle). To get a cached picture, a test writes a PNG
 * at the path from cacheFileOf before it clicks. The last tests cover the wiring of the click and
 * the loading of cached thumbnails.
 */
#include "UI/Views/PluginLook/PluginLookRoad.h"

#include "App/ExportSound/PluginSoundListing.h"
#include "App/ProjectDetail/StoredProjectFixtures.h"

#include "Core/Platform/MessageDispatch.h"
#include "Support/ShellScripts.h"
#include "Support/TestSupport.h"
#include "Tests/UI/Views/PluginLook/LookTestDoubles.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
using States = std::vector<std::pair<std::int64_t, int>>;
using Statuses = std::vector<std::pair<std::int64_t, juce::String>>;

// The instrument identifier is built from the format, so "internal" gives "internal:synth". Slot
// and instrument are the same for items of one format; the track id and key tell them apart, and
// with them their cache files.
PreviewItem item (std::int64_t trackId, const std::string& trackKey, const std::string& format = "vst3")
{
    PreviewItem i;
    i.trackId = trackId;
    i.trackKey = trackKey;
    i.slot = 1;
    i.trackName = "Lead " + std::to_string (trackId);
    i.instrument = { format, format + ":synth", "Synth", "Maker" };
    return i;
}

struct LookRoad
{
    // Declared first because the three paths below are built from it in their own initialisers,
    // and so destroyed after them.
    test::TempFolder temp;
    juce::File data = temp.file ("data");
    juce::File plugin = temp.file ("plugins/Synth.vst3");
    // The default script touches this file before it does anything else, so its absence shows that
    // the program was never run.
    juce::File started = temp.file ("started");
    std::shared_ptr<platform::QueuedMessageDispatcher> dispatcher = std::make_shared<platform::QueuedMessageDispatcher>();
    // Installing the queued dispatcher hands back the one it replaces, which the destructor puts
    // back. It must follow the dispatcher member, since members are initialised in order of
    // declaration.
    std::shared_ptr<platform::MessageDispatcher> previous = platform::setMessageDispatcher (dispatcher);
    test::RecordingList list;
    test::MemorySettings settings;
    // Held by pointer so that a test can destroy the state while a job is still under way.
    std::unique_ptr<PluginLookState> state = std::make_unique<PluginLookState>();
    std::vector<std::shared_ptr<test::RecordingWindow>> windows;
    // An empty file for "au" means no plugin was found. Other formats get the one fixture file,
    // whatever their identifier says.
    PluginFileLookup lookup = [this] (const ExportInstrumentChoice& c) {
        return c.format == "au" ? juce::File() : plugin;
    };

    // The script's third argument is the path where the picture is expected. The default action
    // writes the three letters "png" there, which is no readable image, so a test that wants a new
    // picture has to replace the script.
    explicit LookRoad (const juce::String& action = "printf png > \"$3\"")
    {
        test::writeBytes (plugin, std::string ("module"));
        PreviewProject project;
        project.projectId = 5;
        project.sourceChecksum = std::string (64, 'c');
        project.items = { item (11, "t1"), item (12, "t2") };
        list.projects = { project };
        list.bounds = juce::Rectangle<int> (100, 100, 800, 600);
        // The action comes last, so its exit code becomes the exit code of the script.
        state->run.program = test::shellScript (temp.file ("SarnikLook"),
                                                "touch '" + started.getFullPathName() + "'\n" + action);
        // An empty state without an error text counts as a successful read, so these tests need no
        // project file on disk.
        state->run.readState = [] (const PluginSourceFacts&, const PluginTrackReference&,
                                   const ExportInstrumentChoice&, const std::atomic<bool>&) {
            return TrackInstrumentState {};
        };
        state->makeWindow = [this] {
            // The vector shares ownership of each window, so its size counts the windows made and
            // a test can look at them afterwards.
            windows.push_back (std::make_shared<test::RecordingWindow>());
            return windows.back();
        };
        state->displays = [] {
            juce::Displays::Display display;
            display.totalArea = { 0, 0, 1920, 1080 };
            // 40 pixels shorter than the total area, so a test can tell which of the two areas was
            // handed to the window.
            display.userArea = { 0, 0, 1920, 1040 };
            display.scale = 1.0;
            display.isMain = true;
            return juce::Array<juce::Displays::Display> { display };
        };
    }

    ~LookRoad()
    {
        // The state goes first, while the queued dispatcher is still installed and the list,
        // settings and windows still exist, as members are destroyed only after this body has run.
        state.reset();
        platform::setMessageDispatcher (previous);
    }

    // Asks the same key functions as the picture code, so tests need not know how cache files are
    // named. It looks in the first project only, and an unknown track gives an empty file.
    juce::File cacheFileOf (std::int64_t trackId) const
    {
        for (const auto& i : list.projects[0].items)
            if (i.trackId == trackId)
                return lookPictureKey (lookRequestFor (list.projects[0], i, data, lookup));
        return {};
    }

    void click (std::int64_t trackId, std::int64_t projectId = 5)
    {
        showPluginLookPicture (list, *state, settings, data, lookup, projectId, trackId);
    }

    /** Runs posted calls until one has run, or the time is up. */
    int drainOne()
    {
        int ran = 0;
        // 2000 rounds with a 5 ms sleep wait about ten seconds. One drain may run several calls,
        // so the result can be above 1, and it is 0 when the time is up; callers therefore compare
        // it with exactly 1.
        for (int i = 0; i < 2000 && ran == 0; ++i)
        {
            ran += dispatcher->drain();
            if (ran == 0)
                juce::Thread::sleep (5);
        }
        return ran;
    }
};

TEST (PluginLookRoad, ACachedPictureShowsWithoutAChildOrALogLine)
{
    LookRoad road;
    test::writePng (road.cacheFileOf (11), 1000, 300);
    // Left of the only display on purpose: the position has to reach the window unchanged, as
    // fitting it to the screen is not done on this path.
    road.state->rememberedPosition = juce::Point<int> (-1200, 40);
    test::LogCapture log;
    road.click (11);
    // Even a cached picture passes through the making state, because its result also comes through
    // the queue.
    EXPECT_EQ (road.list.states, (States { { 11, 1 } }));
    ASSERT_EQ (road.drainOne(), 1);

    EXPECT_EQ (road.list.states, (States { { 11, 1 }, { 11, 2 } }));
    // 1000 x 300 is scaled by 0.08 to a width of 80, which gives a height of 24.
    EXPECT_EQ (road.list.pictures[11].getBounds(), juce::Rectangle<int> (0, 0, 80, 24));
    ASSERT_EQ (road.windows.size(), 1u);
    // The reference stays valid when the vector grows, since the vector holds pointers and not the
    // windows themselves.
    const auto& window = *road.windows[0];
    // The window's copy is reduced by 0.9, from 1000 x 300 to 900 x 270. The 200 x 100 picture
    // further down is passed on at its own size.
    EXPECT_EQ (window.picture.getBounds(), juce::Rectangle<int> (0, 0, 900, 270));
    EXPECT_EQ (window.scale, 1.0f);
    EXPECT_EQ (window.title, "Synth - Lead 11");
    EXPECT_EQ (window.area, juce::Rectangle<int> (0, 0, 1920, 1040));
    // The date shown is that of the cache file, not the time of the click.
    EXPECT_EQ (window.made, road.cacheFileOf (11).getLastModificationTime());
    EXPECT_EQ (window.remembered, std::optional<juce::Point<int>> (juce::Point<int> (-1200, 40)));
    EXPECT_TRUE (road.list.statuses.empty());
    EXPECT_FALSE (road.started.exists());
    EXPECT_EQ (log.countStartingWith ("Look | "), 0);
    // A key of 0 means that no job is current; it has to be back at 0 once the result has been
    // shown.
    EXPECT_EQ (road.state->jobKey, 0);

    // The window's move is remembered for the next picture and across runs.
    ASSERT_TRUE (window.onPositionChanged && window.onCopy && window.onSaveAs);
    // One pixel away from the position set above, so the checks below can only pass if the new
    // value was stored.
    window.onPositionChanged ({ -1200, 41 });
    EXPECT_EQ (road.settings.values["plugin_look_window_pos"], "-1200,41");
    EXPECT_EQ (road.state->rememberedPosition, std::optional<juce::Point<int>> (juce::Point<int> (-1200, 41)));

    // The next picture reuses the window.
    test::writePng (road.cacheFileOf (12), 200, 100);
    road.click (12);
    ASSERT_EQ (road.drainOne(), 1);
    EXPECT_EQ (road.windows.size(), 1u);
    // Two pictures in one window: the second call went to the existing window instead of
    // makeWindow.
    EXPECT_EQ (window.pictures, 2);
    EXPECT_EQ (window.picture.getBounds(), juce::Rectangle<int> (0, 0, 200, 100));
    EXPECT_EQ (window.remembered, std::optional<juce::Point<int>> (juce::Point<int> (-1200, 41)));
}

TEST (PluginLookRoad, ANewPictureIsMadeByTheProgramAndCached)
{
    LookRoad road;
    // The program copies a real PNG into place.
    const auto source = test::writePng (road.temp.file ("made.png"), 400, 300, juce::Colours::blue);
    road.state->run.program = test::shellScript (road.temp.file ("SarnikLook"),
                                                 "cp '" + source.getFullPathName() + "' \"$3\"");
    test::LogCapture log;
    // Track 12 has no cache file here, so the picture can only come from the script.
    road.click (12);
    ASSERT_EQ (road.drainOne(), 1);
    EXPECT_EQ (road.list.states, (States { { 12, 1 }, { 12, 2 } }));
    ASSERT_EQ (road.windows.size(), 1u);
    EXPECT_EQ (road.windows[0]->picture.getBounds(), juce::Rectangle<int> (0, 0, 400, 300));
    EXPECT_TRUE (road.cacheFileOf (12).existsAsFile());
    // The running time differs from run to run, so only the text before it is compared.
    EXPECT_EQ (log.countStartingWith ("Look | Synth | outcome 0 | exit 0 | signal 0 | ms "), 1);
}

TEST (PluginLookRoad, FailuresShowAsTheTracksStatusAndLeaveTheTileIdle)
{
    struct Case
    {
        const char* action;
        const char* text;
    };
    // Exit codes 3 and 71 each have a message of their own. In the last case the script exits with
    // 0, but what it wrote cannot be read as a picture, so a zero exit code alone does not count
    // as success.
    const Case cases[] = {
        { "exit 3", "The plugin did not draw its window." },
        { "exit 71", "The plugin crashed" },
        { "printf 'not a png' > \"$3\"", "The picture could not be made." },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.action);
        // A new road for each case, so that no cache file, status or recorded state carries over.
        LookRoad road (c.action);
        road.click (11);
        ASSERT_EQ (road.drainOne(), 1);
        EXPECT_EQ (road.list.states, (States { { 11, 1 }, { 11, 0 } }));
        EXPECT_EQ (road.list.statuses, (Statuses { { 11, c.text } }));
        EXPECT_TRUE (road.windows.empty());
        EXPECT_TRUE (road.list.pictures.empty());
    }
}

TEST (PluginLookRoad, ASecondClickOnAWorkingTileStopsIt)
{
    // With exec the sleep takes the place of the shell and is itself the child process. 30 seconds
    // is longer than drainOne waits, so the test fails if stopping the job merely waits for the
    // child to end.
    LookRoad road ("exec sleep 30");
    road.click (11);
    road.click (11);
    // The tile is idle again before anything has been drained: the second click itself sets the
    // state.
    EXPECT_EQ (road.list.states, (States { { 11, 1 }, { 11, 0 } }));
    EXPECT_EQ (road.state->jobFlag, nullptr);
    // The stopped job's late result is dropped.
    EXPECT_EQ (road.drainOne(), 1);
    EXPECT_EQ (road.list.states, (States { { 11, 1 }, { 11, 0 } }));
    EXPECT_TRUE (road.list.statuses.empty());
    EXPECT_TRUE (road.windows.empty());
}

TEST (PluginLookRoad, AClickOnAnotherTrackStopsTheCurrentJob)
{
    LookRoad road ("exec sleep 30");
    // Track 12 is cached, so its result needs no script while track 11 still sleeps.
    test::writePng (road.cacheFileOf (12), 100, 100);
    road.click (11);
    road.click (12);
    // The old track is set idle before the new one is set to making, so two tiles never show a
    // running job together.
    EXPECT_EQ (road.list.states, (States { { 11, 1 }, { 11, 0 }, { 12, 1 } }));
    // Both jobs post; only the current one shows.
    int ran = 0;
    // The two results may arrive in separate drains, so this loop adds them up; drainOne would
    // return after the first.
    for (int i = 0; i < 2000 && ran < 2; ++i, juce::Thread::sleep (5))
        ran += road.dispatcher->drain();
    EXPECT_EQ (ran, 2);
    EXPECT_EQ (road.list.states, (States { { 11, 1 }, { 11, 0 }, { 12, 1 }, { 12, 2 } }));
    EXPECT_EQ (road.windows.size(), 1u);
}

TEST (PluginLookRoad, EveryClickWithoutAPictureSaysWhy)
{
    struct Case
    {
        const char* what;
        std::int64_t project, track;
        bool installed;
        const char* refusal;
        const char* text;
        bool started;
    };
    // The first three cases are answered within the click itself. The last is found out only when
    // the job reads the track's state, so its answer comes through the queue.
    const Case cases[] = {
        { "not installed", 5, 11, false, nullptr, "Plugin not installed", false },
        { "a project the list does not hold", 6, 11, true, nullptr, "The track could not be matched", false },
        { "a track the list does not hold", 5, 99, true, nullptr, "The track could not be matched", false },
        { "the state refused", 5, 11, true, "Source project changed or is unavailable",
          "Source project changed or is unavailable", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        LookRoad road;
        // The lookup still returns the path; it is the missing file that makes the plugin count as
        // not installed.
        if (! c.installed)
            road.plugin.deleteFile();
        if (c.refusal != nullptr)
            road.state->run.readState = [text = juce::String (c.refusal)] (const PluginSourceFacts&,
                                                                           const PluginTrackReference&,
                                                                           const ExportInstrumentChoice&,
                                                                           const std::atomic<bool>&) {
                // An error text with nothingStored left unset is a refusal: it is shown as a
                // status and no picture is made.
                return TrackInstrumentState { {}, text };
            };
        road.click (c.track, c.project);
        if (c.refusal != nullptr)
        {
            ASSERT_EQ (road.drainOne(), 1);
        }
        // The status goes to the track id that was clicked, even for track 99, which the list does
        // not hold.
        EXPECT_EQ (road.list.statuses, (Statuses { { c.track, c.text } }));
        EXPECT_TRUE (road.windows.empty());
        EXPECT_EQ (road.started.exists(), c.started);
        EXPECT_EQ (road.dispatcher->pending(), 0);
    }
}

TEST (PluginLookRoad, ATrackThatKeptNoStateShowsThePluginsDefaultsAndSaysSo)
{
    // The program gets "-" for the preset, as it does for the plugin's own start.
    LookRoad road;
    const auto source = test::writePng (road.temp.file ("made.png"), 400, 300, juce::Colours::blue);
    // When the second argument is not "-", the test in brackets fails, nothing is copied and the
    // script exits with 1. A ready tile therefore proves that "-" was passed.
    road.state->run.program = test::shellScript (road.temp.file ("SarnikLook"),
                                                 "touch '" + road.started.getFullPathName() + "'\n[ \"$2\" = - ] && cp '"
                                                     + source.getFullPathName() + "' \"$3\"");
    road.state->run.readState = [] (const PluginSourceFacts&, const PluginTrackReference&, const ExportInstrumentChoice&,
                                    const std::atomic<bool>&) {
        // The same kind of text as in a refusal, but the flag set below turns it into a note, and
        // the picture is made all the same.
        TrackInstrumentState none { {}, "No preset data was stored for this track" };
        none.nothingStored = true;
        return none;
    };
    const juce::String note = "No preset data was stored for this track. The plugin shows its default settings.";
    road.click (11);
    ASSERT_EQ (road.drainOne(), 1);
    EXPECT_EQ (road.list.states, (States { { 11, 1 }, { 11, 2 } }));
    // A note on the sound, not a failure: it stays beside the row when the track plays.
    EXPECT_EQ (road.list.notes, (Statuses { { 11, note } }));
    EXPECT_TRUE (road.list.statuses.empty());
    ASSERT_EQ (road.windows.size(), 1u);
    EXPECT_EQ (road.windows[0]->statusTexts, juce::StringArray (note));

    // Shown again from the cache, with no program started, it still says so.
    ASSERT_TRUE (road.started.existsAsFile() && road.started.deleteFile());
    road.list.notes.clear();
    road.click (11);
    ASSERT_EQ (road.drainOne(), 1);
    EXPECT_EQ (road.list.notes, (Statuses { { 11, note } }));
    EXPECT_FALSE (road.started.exists());
}

TEST (PluginLookRoad, AReadTrackThatKeptNoStateIsPicturedWithThePluginsDefaults)
{
    // As a user gets there: the project read into the library, the sheet's read of the plugin's
    // tracks, and a click on the tile, whose state is read again from the project file.
    test::StoreLibrary library;
    const auto song = test::writeClapInstrumentSong (library.temp.file ("Song.dawproject"), "org.sarnik.test.sine",
                                                     "SineSynth", "Sarnik");
    Project project;
    ProjectWriter::Result stored;
    ASSERT_EQ (test::readAndStore (library, song, project, stored), "");
    SoundListRead read;
    read.databaseFile = library.temp.file ("library.db");
    // The library holds one project with one instrument, so the query without a condition finds
    // the device that is wanted.
    read.deviceIds = { library.integer ("SELECT id FROM project_devices") };
    const auto sounds = readPluginSounds (read);
    ASSERT_EQ (sounds.error, "");
    ASSERT_EQ (sounds.projects.size(), 1u);
    ASSERT_EQ (sounds.projects[0].items.size(), 1u);

    // Declared after the library and so destroyed before it: the song file outlives the state
    // whose job reads it.
    LookRoad road;
    road.list.projects = sounds.projects;
    // Replaces the fixture's stub with the real reader, so the missing preset is found in the
    // project file itself.
    road.state->run.readState = readTrackInstrumentState;
    const auto source = test::writePng (road.temp.file ("made.png"), 400, 300, juce::Colours::blue);
    road.state->run.program = test::shellScript (road.temp.file ("SarnikLook"),
                                                 "[ \"$2\" = - ] && cp '" + source.getFullPathName() + "' \"$3\"");
    // Both ids come from the database here, not from the fixture's 11 and 5.
    const auto trackId = sounds.projects[0].items[0].trackId;
    road.click (trackId, sounds.projects[0].projectId);
    ASSERT_EQ (road.drainOne(), 1);
    EXPECT_EQ (road.list.notes,
               (Statuses { { trackId, "No preset data was stored for this track. The plugin shows its default settings." } }));
    EXPECT_EQ (road.list.states, (States { { trackId, 1 }, { trackId, 2 } }));
    EXPECT_EQ (road.windows.size(), 1u);
}

TEST (PluginLookRoad, AnAudioUnitCannotBeLoaded)
{
    LookRoad road;
    road.list.projects[0].items[0].instrument.format = "au";
    // The fixture's lookup finds nothing for "au", which would end as "Plugin not installed". This
    // one returns an existing file, so the format itself has to be the reason.
    road.lookup = [&road] (const ExportInstrumentChoice&) { return road.plugin; };
    road.click (11);
    ASSERT_EQ (road.drainOne(), 1);
    EXPECT_EQ (road.list.statuses, (Statuses { { 11, "The plugin could not be loaded" } }));
    EXPECT_FALSE (road.started.exists());
}

TEST (PluginLookRoad, AResultAfterTheStateWentIsDropped)
{
    LookRoad road;
    test::writePng (road.cacheFileOf (11), 100, 100);
    road.click (11);
    road.state.reset();
    // The posted call still runs and is counted, but with the state gone it changes nothing: the
    // list stays at making and no window is made.
    EXPECT_EQ (road.drainOne(), 1);
    EXPECT_EQ (road.list.states, (States { { 11, 1 } }));
    EXPECT_TRUE (road.windows.empty());
}

TEST (WirePluginLookRequest, BindsTheClickAndTakesTheStoredWindowPosition)
{
    struct Case
    {
        const char* stored;
        std::optional<juce::Point<int>> position;
    };
    // Only two whole numbers joined by one comma are taken. "12,abc" must not become 12,0, and
    // "1,2,3" must not be cut to 1,2; a text that does not fit leaves no position at all.
    const Case cases[] = {
        { "-1200,40", juce::Point<int> (-1200, 40) },
        { "12,abc", std::nullopt },
        { "5", std::nullopt },
        { "1,2,3", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored);
        LookRoad road;
        // Cleared so that the check below shows that the wiring itself fills in the reader.
        road.state->run.readState = nullptr;
        road.settings.values["plugin_look_window_pos"] = c.stored;
        const auto click = wirePluginLookRequest (road.list, *road.state, road.settings, road.data, road.lookup);
        EXPECT_EQ (road.state->rememberedPosition, c.position);
        EXPECT_TRUE (road.state->run.readState != nullptr);

        test::writePng (road.cacheFileOf (11), 100, 100);
        // The wired click takes the project first and the track second, the reverse of
        // LookRoad::click.
        click (5, 11);
        ASSERT_EQ (road.drainOne(), 1);
        ASSERT_EQ (road.windows.size(), 1u);
        EXPECT_EQ (road.windows[0]->remembered, c.position);
    }
}

TEST (QueuePluginLookPictures, CachedPicturesShowTheirThumbnailsAndNothingIsMade)
{
    LookRoad road;
    auto& items = road.list.projects[0].items;
    items.push_back (item (13, "t3", "internal"));
    // Tracks 11, 13 and 14 get a cache file and 12 gets none. Track 13 is passed over in spite of
    // its file, because its format is "internal".
    items.push_back (item (14, "t4"));
    test::writePng (road.cacheFileOf (11), 1000, 300);
    test::writePng (road.cacheFileOf (13), 100, 100);
    test::writePng (road.cacheFileOf (14), 300, 1000);
    queuePluginLookPictures (road.list, *road.state, road.list.projects, road.data, road.lookup);
    // The ready states are set within the call, before anything is drained; the thumbnails follow
    // through the queue.
    EXPECT_EQ (road.list.states, (States { { 11, 2 }, { 14, 2 } }));
    ASSERT_TRUE (road.dispatcher->drainUntil ([&] { return road.list.pictures.size() == 2; }));
    EXPECT_EQ (road.list.pictures[11].getBounds(), juce::Rectangle<int> (0, 0, 80, 24));
    // Here the height is the limit: 1000 becomes 88, and 300 x 0.088 = 26.4 becomes 26. With the
    // 80 x 24 above, the thumbnail box is 80 x 88, twice the 40 x 44 tile.
    EXPECT_EQ (road.list.pictures[14].getBounds(), juce::Rectangle<int> (0, 0, 26, 88));
    EXPECT_FALSE (road.started.exists());

    // A new list stops the old loader: its thumbnails arrive no more.
    queuePluginLookPictures (road.list, *road.state, road.list.projects, road.data, road.lookup);
    // A copy of the shared pointer, because the next call gives up the state's hold on this flag.
    const auto firstFlag = road.state->loaderFlag;
    queuePluginLookPictures (road.list, *road.state, {}, road.data, road.lookup);
    EXPECT_TRUE (firstFlag->load());
    // Removes the thumbnails of the first loader, so anything found here at the end came from the
    // stopped one.
    road.list.pictures.clear();
    // The old loader and each call it posted hold its flag: once only this test holds it, the
    // loader has ended and everything it posted has run.
    EXPECT_TRUE (road.dispatcher->drainUntil ([&] { return firstFlag.use_count() == 1; }, 30000))
        << "the old loader did not end";
    EXPECT_TRUE (road.list.pictures.empty());
}

} // namespace
} // namespace sarnik
