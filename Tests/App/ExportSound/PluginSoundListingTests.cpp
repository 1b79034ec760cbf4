// The plugin sound list's read and fill: only the newest request fills the
// list, projects of two identities merge without a track twice, overview
// projects without tracks keep a row, tracks of plugins that are not
// installed cannot be heard, and a plugin that is no VST3 or CLAP instrument
// still lists the projects that use it.

#include "App/ExportSound/PluginSoundListing.h"
#include "App/PluginSounds/PluginSoundList.h"
#include "Core/Platform/MessageDispatch.h"
#include "Core/Update/Store/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <set>

using namespace sarnik;
using namespace sarnik::test;

namespace
{
// The stored VST3 devices and the installed plugin of the later tests share this id, so that both
// sides name one plugin.
const std::string synthId = "vst3:0123456789ABCDEF0123456789ABCDEF";

// Role, name and vendor are fixed, so two devices built here differ only in track, format and
// plugin id. That makes the VST3 and the CLAP build two identities of one plugin.
ProjectDevice instrument (const std::string& trackId, const std::string& format, const std::string& pluginId)
{
    ProjectDevice device;
    device.track = trackId;
    device.format = format;
    device.role = "instrument";
    device.name = "Synth";
    device.vendor = "Maker";
    device.pluginId = pluginId;
    return device;
}

// A library with two projects, a listing over it, and hooks that answer from the fields and write
// into them. A test sets the fields first, calls showPluginSounds, lets the work finish with
// settle and then reads rows, status, note and events. The hooks capture this, so the rig has to
// stay where it was built.
struct ListingRig
{
    ListingRig()
    {
        // a: t1 plays the VST3 and t2 the CLAP build of Synth; b: t1 the VST3.
        auto a = smallProject ("/music/a.dawproject", "sum-a");
        a.title = "Song A";
        a.devices = { instrument ("t1", "vst3", synthId), instrument ("t2", "clap", "clap:com.maker.synth") };
        library.store (a);
        auto b = smallProject ("/music/b.dawproject", "sum-b");
        b.title = "Song B";
        b.devices = { instrument ("t1", "vst3", synthId) };
        library.store (b);
        // The store hands out the row ids, so they are read back by path instead of being assumed.
        projectA = library.integer ("SELECT id FROM projects WHERE path='/music/a.dawproject'");
        projectB = library.integer ("SELECT id FROM projects WHERE path='/music/b.dawproject'");
        // The column comes back as one string and is split at the bar: "1|2|3" gives three ids.
        // The devices of both projects go into one list, which is what the hook returns for the
        // key "synth".
        const auto ids = library.column ("SELECT id FROM project_devices ORDER BY id");
        for (const auto& id : juce::StringArray::fromTokens (juce::String (ids), "|", ""))
            devices.push_back (id.getLargeIntValue());

        PluginSoundListing::Hooks hooks;
        hooks.setProjects = [this] (std::vector<SoundProjectRow> r)
        {
            // The count is taken from rows after the move, as r no longer holds the projects.
            // Clearing the list leaves "rows 0" in the log, so a clear and a fill can be told
            // apart.
            rows = std::move (r);
            events.push_back ("rows " + std::to_string (rows.size()));
        };
        hooks.setStatus = [this] (const juce::String& text) { status = text; };
        hooks.setNote = [this] (const juce::String& text) { note = text; };
        hooks.setRendered = [this] (std::int64_t trackId, bool) { rendered.push_back (trackId); };
        hooks.stopEverything = [this] { events.push_back ("stop"); };
        // Two different answers matter here. No value means that the key has no device the
        // listening takes, while a present but empty vector means a known instrument without
        // devices. Every key except "synth" gets no value.
        hooks.instrumentDeviceIds = [this] (const juce::String& key) -> std::optional<std::vector<std::int64_t>>
        {
            if (key == "synth")
                return devices;
            return std::nullopt;
        };
        hooks.projectEntries = [this] (const juce::String&) { return entries; };
        // Null stands for a plugin list that is not there yet. Otherwise the listing gets a
        // pointer to the rig's own list, so entries have to be filled in before the request.
        hooks.installedPlugins = [this] { return installed ? &list : nullptr; };
        hooks.queuePictures = [this] (const std::vector<PreviewProject>&) { events.push_back ("pictures"); };
        hooks.warmTracks = [this] (const std::vector<SoundProjectRow>&) { events.push_back ("warm"); };
        // Only the one chosen track has a finished render. Any other id gets an empty File, which
        // stands for no render.
        hooks.finishedRender = [this] (std::int64_t trackId, const std::string&)
        { return trackId == renderedTrack ? renderFile : juce::File(); };
        hooks.runInBackground = [this] (std::function<void()> job) { pool.addJob (std::move (job)); };
        // The listing opens the library by its path and takes the hooks over, so the local hooks
        // must not be used after this line.
        listing = std::make_unique<PluginSoundListing> (library.temp.file ("library.db"), std::move (hooks));
    }

    // The order matters. Waiting jobs are removed and running ones get up to ten seconds to end,
    // then the messages they posted are run while the fields they write to still exist. Only then
    // does the previous dispatcher come back. Draining first would let a late job post a message
    // that nobody runs here.
    ~ListingRig()
    {
        pool.removeAllJobs (false, 10000);
        dispatcher->drain();
        platform::setMessageDispatcher (previous);
    }

    // Runs posted messages on the test's thread until the background work is over. The pool is
    // asked before the queue: once it has no job left, none can post any more, so an empty queue
    // is then final. Asked the other way round, a job could post between the two checks.
    void settle()
    {
        EXPECT_TRUE (dispatcher->drainUntil ([this] { return pool.getNumJobs() == 0 && dispatcher->pending() == 0; }));
    }

    std::shared_ptr<platform::QueuedMessageDispatcher> dispatcher = std::make_shared<platform::QueuedMessageDispatcher>();
    // The initializer already installs the dispatcher, so this field has to come after it and
    // before anything that may post messages.
    std::shared_ptr<platform::MessageDispatcher> previous = platform::setMessageDispatcher (dispatcher);
    StoreLibrary library;
    // With two threads, the jobs of two requests can overlap, so a test cannot count on them
    // ending in the order they were started.
    juce::ThreadPool pool { 2 };
    std::int64_t projectA = 0, projectB = 0;
    std::vector<std::int64_t> devices;
    std::vector<SoundListProjectEntry> entries;
    InstalledPluginList list;
    bool installed = false;
    std::int64_t renderedTrack = 0;
    juce::File renderFile;
    std::vector<SoundProjectRow> rows;
    juce::String status, note;
    std::vector<std::int64_t> rendered;
    std::vector<std::string> events;
    // Declared last and so destroyed first, while the fields that its hooks reach are still alive.
    std::unique_ptr<PluginSoundListing> listing;
};
} // namespace

TEST (PluginSoundListing, mergesTheIdentitiesTracksAndKeepsOverviewProjectsWithoutTracks)
{
    ListingRig rig;
    // The order is B, A, then a project that the library does not hold. The rows have to follow
    // this order, not the ids, and 999 has to keep its row without tracks.
    rig.entries = { { rig.projectB, "Song B", "reaper", "7.1" }, { rig.projectA, "Song A", "dawproject", "" },
                    { 999, "Elsewhere", "ableton", "12" } };
    rig.listing->showPluginSounds ("synth");
    // Nothing has been drained yet, so this text was set by the call itself and not by a posted
    // result.
    EXPECT_EQ (rig.status, "Reading tracks...");
    rig.settle();

    EXPECT_TRUE (rig.status.isEmpty());
    ASSERT_EQ (rig.rows.size(), 3u);
    EXPECT_EQ (rig.rows[0].projectId, rig.projectB);
    // The version is added to the program's name with a space. Project A has no version and shows
    // the bare name, with no space at its end.
    EXPECT_EQ (rig.rows[0].dawName, "REAPER 7.1");
    EXPECT_EQ (rig.rows[1].dawName, "DAWproject");
    ASSERT_EQ (rig.rows[1].tracks.size(), 2u); // the VST3 and the CLAP track, each once
    EXPECT_NE (rig.rows[1].tracks[0].trackId, rig.rows[1].tracks[1].trackId);
    // The order of the two tracks is left open. A set compares their labels without depending on
    // it.
    const std::set<juce::String> labels { rig.rows[1].tracks[0].formatLabel, rig.rows[1].tracks[1].formatLabel };
    EXPECT_EQ (labels, (std::set<juce::String> { "VST3", "CLAP" }));
    EXPECT_FALSE (rig.rows[2].hasTracks);
    EXPECT_EQ (rig.rows[2].title, "Elsewhere");
    // Before the installed-plugin scan nothing can be heard.
    for (const auto& row : rig.rows)
        for (const auto& track : row.tracks)
        {
            EXPECT_EQ (track.matchNote, "Install this plugin to hear it.");
            EXPECT_FALSE (track.listenable);
            EXPECT_FALSE (track.picturePossible);
            EXPECT_EQ (track.previewKind, 0);
        }
    // Three rows are shown but two projects were read: the one without tracks is only a row.
    EXPECT_EQ (rig.listing->readProjects().size(), 2u);
    // Comparing the whole log checks the order and also that no step ran twice: playing stops and
    // the list is emptied at once, then the result fills it, and pictures and warming follow the
    // filled list.
    EXPECT_EQ (rig.events, (std::vector<std::string> { "stop", "rows 0", "rows 3", "pictures", "warm" }));
}

TEST (PluginSoundListing, anInstalledVst3OffersTheRenderAndAFinishedRenderIsShown)
{
    ListingRig rig;
    rig.entries = { { rig.projectB, "Song B", "dawproject", "" } };
    TempFolder folder;
    auto pluginFile = folder.file ("Synth.vst3");
    InstalledPlugin plugin;
    plugin.format = "vst3";
    plugin.pluginId = synthId;
    plugin.name = "Synth";
    plugin.vendor = "Maker";
    plugin.path = pluginFile.getFullPathName().toStdString();
    plugin.instrumentKind = 1;
    // The entry, the scanned mark and the installed switch are all set before the request, because
    // the listing asks for the list through its hook while it works.
    rig.list.entries.push_back (plugin);
    rig.list.scanned = true;
    rig.installed = true;
    rig.renderFile = folder.file ("render.wav");
    // The render is written to disk, so that the File returned by the hook names a file that
    // exists.
    ASSERT_TRUE (rig.renderFile.replaceWithText ("x"));
    // Both projects have a track "t1", so the path is needed as well to pick the row of project B.
    rig.renderedTrack = rig.library.integer (
        "SELECT t.id FROM tracks t JOIN projects p ON p.id=t.project_id WHERE p.path='/music/b.dawproject' AND t.daw_id='t1'");

    rig.listing->showPluginSounds ("synth");
    rig.settle();
    ASSERT_EQ (rig.rows.size(), 1u);
    ASSERT_EQ (rig.rows[0].tracks.size(), 1u);
    EXPECT_EQ (rig.rows[0].tracks[0].formatLabel, "VST3");
    EXPECT_TRUE (rig.rows[0].tracks[0].listenable);
    EXPECT_TRUE (rig.rows[0].tracks[0].picturePossible) << "an installed VST3 is pictured";
    EXPECT_TRUE (rig.rows[0].tracks[0].matchNote.isEmpty());
    // Comparing the whole vector also shows that the finished render was reported once and for no
    // other track.
    EXPECT_EQ (rig.rendered, std::vector<std::int64_t> { rig.renderedTrack });
}

TEST (PluginSoundListing, aPluginInstalledAsNoInstrumentSaysWhyItIsNotHeard)
{
    // The project put it in an instrument slot; installing it again would not make it sound.
    struct Case
    {
        int kind;
        const char* role;
        const char* note;
    };
    // The kind is 2 in both cases, so the declared role alone decides which sentence is shown.
    const Case cases[] {
        {2, "effect", "An effect makes no sound on its own"},
        {2, "other", "The plugin says it is no instrument and no effect. It makes no sound on its own."},
    };
    for (const auto& c : cases)
    {
        // Each case gets a new rig, so that the installed entry of the case before cannot match.
        ListingRig rig;
        rig.entries = { { rig.projectB, "Song B", "dawproject", "" } };
        TempFolder folder;
        InstalledPlugin plugin;
        plugin.format = "vst3";
        plugin.pluginId = synthId;
        plugin.name = "Synth";
        plugin.vendor = "Maker";
        plugin.path = folder.file ("Synth.vst3").getFullPathName().toStdString();
        plugin.instrumentKind = c.kind;
        plugin.declaredRole = c.role;
        rig.list.entries.push_back (plugin);
        rig.list.scanned = true;
        rig.installed = true;
        rig.listing->showPluginSounds ("synth");
        rig.settle();
        ASSERT_EQ (rig.rows.size(), 1u) << c.role;
        ASSERT_EQ (rig.rows[0].tracks.size(), 1u) << c.role;
        EXPECT_EQ (rig.rows[0].tracks[0].matchNote, c.note);
        EXPECT_FALSE (rig.rows[0].tracks[0].listenable) << c.role;
    }
}

TEST (PluginSoundListing, onlyTheNewestRequestFillsTheListAndEveryStatusHasItsCase)
{
    ListingRig rig;
    rig.entries = { { rig.projectA, "Song A", "dawproject", "" } };
    // A second request while the first runs: the first result is dropped.
    rig.listing->showPluginSounds ("synth");
    // No message runs between the two calls, so the first result cannot have reached the list yet.
    // If it were let through in settle, Song A would appear. The empty key also has to take away
    // the "Reading tracks..." of the first request.
    rig.listing->showPluginSounds ("");
    rig.settle();
    EXPECT_TRUE (rig.rows.empty());
    EXPECT_TRUE (rig.status.isEmpty());

    // The second case reads both projects but shows no row, since the overview names none, so two
    // projects are kept. The broken library has to come last: the rig is shared and the renamed
    // table stays gone for any case after it.
    const struct
    {
        const char* key;
        bool entries;
        bool brokenLibrary;
        const char* status;
        std::size_t projectsKept;
    } cases[] = {
        { "other", false, false, "Listening works with VST3 and CLAP instruments only.", 0 },
        { "synth", false, false, "None of these projects has a track Sarnik can play.", 2 },
        { "synth", true, true, "The track list could not be read. Details are in the log.", 0 },
    };
    for (const auto& c : cases)
    {
        if (!c.entries)
            rig.entries.clear();
        else
            rig.entries = { { rig.projectA, "Song A", "dawproject", "" } };
        // Once the table has another name, a query that asks for project_devices fails, which
        // stands in for an unreadable library.
        if (c.brokenLibrary)
            rig.library.exec ("ALTER TABLE project_devices RENAME TO gone");
        rig.listing->showPluginSounds (c.key);
        rig.settle();
        EXPECT_EQ (rig.status, c.status) << c.key;
        EXPECT_TRUE (rig.rows.empty()) << c.key;
        EXPECT_EQ (rig.listing->readProjects().size(), c.projectsKept) << c.key;
    }
}

TEST (PluginSoundListing, aPluginThatIsNoVst3OrClapInstrumentListsTheProjectsThatUseIt)
{
    // An effect (no instrument device at all) and an AU instrument: both have no device the
    // listening takes, and both are used by projects of the overview.
    for (const char* key : { "zamcomp", "au:hive" })
    {
        SCOPED_TRACE (key);
        // Neither key is "synth", so the device hook gives no value and the rows can come only
        // from the overview entries.
        ListingRig rig;
        rig.entries = { { rig.projectB, "Song B", "reaper", "7.1" }, { rig.projectA, "Song A", "dawproject", "" } };
        rig.listing->showPluginSounds (key);
        rig.settle();
        ASSERT_EQ (rig.rows.size(), 2u);
        EXPECT_EQ (rig.rows[0].projectId, rig.projectB);
        EXPECT_EQ (rig.rows[0].title, "Song B");
        EXPECT_EQ (rig.rows[0].dawName, "REAPER 7.1");
        EXPECT_EQ (rig.rows[1].title, "Song A");
        for (const auto& row : rig.rows)
        {
            EXPECT_FALSE (row.hasTracks);
            EXPECT_TRUE (row.tracks.empty());
        }
        EXPECT_TRUE (rig.status.isEmpty()) << rig.status;
        // With rows to show, the sentence arrives as the note and the status stays empty. Without
        // any entries, the test above gets the same sentence as the status.
        EXPECT_EQ (rig.note, "Listening works with VST3 and CLAP instruments only.");
        EXPECT_TRUE (rig.listing->readProjects().empty());
        EXPECT_EQ (rig.events, (std::vector<std::string> { "stop", "rows 0", "rows 2" })) << "nothing to hear, warm or picture";

        // The next plugin, an instrument that can be heard, has the usual note again.
        rig.listing->showPluginSounds ("synth");
        rig.settle();
        EXPECT_TRUE (rig.note.isEmpty()) << rig.note;
    }

    // An instrument read whose projects hold none of its devices: the projects without a note
    // that promises a sound.
    ListingRig rig;
    rig.entries = { { rig.projectB, "Song B", "reaper", "7.1" } };
    // The hook now returns a present but empty vector, unlike the keys above, and the outcome has
    // to be the same note.
    rig.devices.clear();
    rig.listing->showPluginSounds ("synth");
    rig.settle();
    ASSERT_EQ (rig.rows.size(), 1u);
    EXPECT_FALSE (rig.rows[0].hasTracks);
    EXPECT_EQ (rig.note, "Listening works with VST3 and CLAP instruments only.");
}

namespace
{
/** The sound list as the listing's hooks reach it. */
struct ListCalls : PluginSoundList
{
    // Each recorded call becomes one line of text with its argument, so a single comparison checks
    // which calls came, with what and in which order.
    void setProjects (std::vector<SoundProjectRow> projects) override { calls.push_back ("projects " + juce::String ((int) projects.size())); }
    void setMessage (const juce::String& text) override { calls.push_back ("message " + text); }
    void setNote (const juce::String& text) override { calls.push_back ("note " + text); }
    void setTrackResult (std::int64_t, const std::vector<TrackPreview>&) override { calls.push_back ("tracks"); }
    void setPreviewState (std::int64_t, std::optional<double>) override { calls.push_back ("state"); }
    void setReadyToDrag (std::int64_t trackId, bool ready) override
    {
        calls.push_back ("ready " + juce::String (trackId) + (ready ? " on" : " off"));
    }
    // These two leave no line, so a call to them would not show in the comparison.
    void previewStatus (std::int64_t, const juce::String&, bool) override {}
    void previewProgress (std::int64_t, double) override {}

    std::vector<juce::String> calls;
};
} // namespace

TEST (PluginSoundListing, theListsHooksAreTheSoundListsCalls)
{
    // Declared before the hooks, so it outlives the functions that call into it.
    ListCalls list;
    PluginSoundListing::Hooks hooks;
    connectSoundList (hooks, list);
    // The hooks are called by hand, without a listing, library or thread. The status hook has to
    // arrive as setMessage, the one pair here whose names differ.
    hooks.setStatus ("Reading tracks...");
    hooks.setProjects (std::vector<SoundProjectRow> (2));
    hooks.setRendered (7, true);
    hooks.setNote ("Only this");
    EXPECT_EQ (list.calls,
               (std::vector<juce::String> { "message Reading tracks...", "projects 2", "ready 7 on", "note Only this" }));
}
