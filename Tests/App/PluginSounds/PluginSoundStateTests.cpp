// The whole-track render of the plugin sheet's rows: one current render, what
// each row is shown, the rendered files served to drags, the request that waits
// for a cancelled job to end, and the render file names. The child render is a
// stub that writes a file beside the target and can hold until released.

#include "App/PluginSounds/PluginSoundState.h"
#include "Core/Platform/MessageDispatch.h"
#include "Core/Update/Store/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

using namespace sarnik;
using namespace sarnik::test;

namespace
{
// Turns the row calls into text in the order they arrive, such as "status 7 busy Rendering",
// "state 7 busy 0.50" or "ready 7 on". The tests compare these strings exactly, so a change of
// format here breaks them. Calls with an empty body leave no trace, and a test that finds the
// events unchanged says nothing about those.
struct RecordingList : PluginSoundList
{
    void previewStatus (std::int64_t itemKey, const juce::String& text, bool busy) override
    {
        events.push_back ("status " + std::to_string (itemKey) + (busy ? " busy " : " ") + text.toStdString());
    }
    void previewProgress (std::int64_t, double) override {}
    void setPreviewState (std::int64_t trackId, std::optional<double> progress) override
    {
        events.push_back ("state " + std::to_string (trackId)
                          + (progress ? " busy " + juce::String (*progress, 2).toStdString() : " idle"));
    }
    void setProjects (std::vector<SoundProjectRow>) override {}
    void setMessage (const juce::String&) override {}
    void setNote (const juce::String&) override {}
    void setTrackResult (std::int64_t, const std::vector<TrackPreview>&) override {}
    void setReadyToDrag (std::int64_t trackId, bool ready) override
    {
        events.push_back ("ready " + std::to_string (trackId) + (ready ? " on" : " off"));
    }

    // Finds the event at any position. A test that cares about order has to look at the end of the
    // list instead.
    bool saw (const std::string& event) const { return std::find (events.begin(), events.end(), event) != events.end(); }

    std::vector<std::string> events;
};

struct StubRender
{
    // Held by both the test and the job threads. The lock covers the hold flag and the track list
    // while jobs run; tests write the error without it, which works because they do so before a
    // job is started or after the last one has settled.
    struct Shared
    {
        std::mutex lock;
        std::condition_variable changed;
        bool hold = false;
        juce::String error;
        std::vector<std::int64_t> tracks;
        bool cut = false;
    };
    // The renderer copies this pointer, so a job that outlasts the stub or the state still has its
    // lock and condition to wait on.
    std::shared_ptr<Shared> shared = std::make_shared<Shared>();

    WholeTrackRenderer renderer() const
    {
        return [s = shared] (const PreviewRequest& request, const juce::File& target, const std::atomic<bool>& cancel,
                             const std::function<void (std::optional<double>)>& progress, double seconds)
        {
            PreviewRenderResult result;
            {
                std::unique_lock<std::mutex> guard (s->lock);
                // The track is noted before the wait, so a held render already counts as entered
                // and as a call, even if it is cancelled later and writes nothing.
                s->tracks.push_back (request.item.trackId);
                // The test and held jobs wait on the same condition, so all are woken and each
                // checks its own predicate. Waking just one could pick a held job and leave the
                // test asleep.
                s->changed.notify_all();
                // A cancelled job still ending: it runs on until released, whatever the flag says.
                s->changed.wait (guard, [&] { return ! s->hold; });
                // Read after the release and under the lock, so the outcome is the one set when
                // the render is let go, not when it was started.
                result.error = s->error;
                result.cut = s->cut;
            }
            EXPECT_EQ (seconds, wholeTrackLengthLimit);
            EXPECT_FALSE (request.sequence.notes.empty());
            progress (std::nullopt);
            progress (0.5);
            // The flag is looked at only after the hold ends. A render cancelled while held
            // therefore leaves no file on disk and returns an empty one.
            if (result.error.isEmpty() && ! cancel.load())
            {
                target.getParentDirectory().createDirectory();
                target.replaceWithText ("RIFF");
                result.file = target;
            }
            return result;
        };
    }

    void setHold (bool hold)
    {
        {
            // The flag changes under the lock so that a job cannot test the old value and then
            // fall asleep past the notification. The inner scope gives the lock back before the
            // jobs are woken.
            std::lock_guard<std::mutex> guard (shared->lock);
            shared->hold = hold;
        }
        shared->changed.notify_all();
    }
    /** Until the track's job has reached the render, so that a cancel finds it running. */
    bool waitEntered (std::int64_t track) const
    {
        // The predicate is tested before sleeping, so a job that got there earlier is not missed.
        // After 20 seconds without the track the result is false, and the test fails instead of
        // hanging.
        std::unique_lock<std::mutex> guard (shared->lock);
        return shared->changed.wait_for (guard, std::chrono::seconds (20), [&]
                                         { return std::count (shared->tracks.begin(), shared->tracks.end(), track) > 0; });
    }
    int calls (std::int64_t track) const
    {
        std::lock_guard<std::mutex> guard (shared->lock);
        return (int) std::count (shared->tracks.begin(), shared->tracks.end(), track);
    }
};

// A state with one project of two playable tracks, an installed plugin whose file exists, and
// stubs for the render, the list and the drag. Tests start from this working setup and spoil one
// thing at a time, so a failure can be laid to that change.
struct Rig
{
    Rig()
    {
        auto stored = smallProject ("/music/song.dawproject");
        for (auto& clip : stored.clips)
            for (auto& note : clip.contents[0].notes)
                note.vel = "0.8";
        library.store (stored);
        projectId = library.integer ("SELECT id FROM projects");
        t1 = library.integer ("SELECT id FROM tracks WHERE daw_id='t1'");
        t2 = library.integer ("SELECT id FROM tracks WHERE daw_id='t2'");
        pluginFile.replaceWithText ("plugin");

        InstalledPlugin plugin;
        plugin.format = "vst3";
        plugin.pluginId = "vst3:00112233445566778899AABBCCDDEEFF";
        plugin.name = "Keys.vst3";
        plugin.nameKey = "keys";
        plugin.path = pluginFile.getFullPathName().toStdString();
        plugin.instrumentKind = 1;
        installedList.entries.push_back (plugin);
        // A copy inside the optional that the state reads. A test can empty the optional to stand
        // for the time before the plugin scan.
        installed = installedList;

        PluginSoundState::Services services;
        services.dataFolder = data.folder;
        services.databaseFile = library.temp.file ("library.db");
        // Hands out the address and not a copy, so a change that a test makes to the optional
        // after the state is built can still reach it.
        services.installedPlugins = [this] { return &installed; };
        // Each finished drag becomes one line of file, error and title, such as "Keys.wav |  |
        // title" when the error is empty. A file is given back only without an error, and an empty
        // one otherwise.
        services.finishDrag = [this] (const juce::File& file, const juce::String& error, DragSourceHandle source,
                                      const juce::String& title)
        {
            drags.push_back ((file == juce::File() ? std::string ("no file") : file.getFileName().toStdString()) + " | "
                             + error.toStdString() + " | " + title.toStdString());
            return error.isEmpty() ? file : juce::File();
        };
        state = std::make_unique<PluginSoundState> (list, services);
        state->setRenderer (render.renderer());

        PreviewProject project;
        project.projectId = projectId;
        project.displayName = "Song";
        // Both rows carry the same track, instrument and project names on purpose of the file name
        // test: only the track id tells their renders apart.
        for (const auto id : { t1, t2 })
        {
            PreviewItem item;
            item.trackId = id;
            item.trackName = "Lead";
            item.matchable = true;
            item.instrument.format = "vst3";
            item.instrument.pluginId = plugin.pluginId;
            item.instrument.name = "Keys";
            item.instrument.vendor = "Maker";
            project.items.push_back (item);
        }
        state->projects.push_back (project);
        list.onRenderOrDrag = [this] (std::int64_t p, std::int64_t t, DragSourceHandle source)
        { state->renderWholeTrackThroughPlugin (p, t, source); };
    }

    ~Rig()
    {
        // Held jobs must be released first, or the wait below would never see them end. The state
        // goes next, while the list and the queue still exist, and the dispatcher is removed only
        // when no job is left to post. A test may already have reset the state, which makes the
        // second reset harmless.
        render.setHold (false);
        state.reset();
        messages->drainUntil ([] { return PluginSoundState::liveJobs() == 0; });
        platform::setMessageDispatcher (nullptr);
    }

    /** Until the track's job thread has ended and its last message has run. */
    bool settle (std::int64_t track)
    {
        // Needs a live state, so it cannot be used after a test has reset it. It runs the queued
        // messages on the calling thread, and so the row events of a job appear during this call.
        return messages->drainUntil ([&] { return ! state->isTrackInRender (track); });
    }

    // The first member, so its initialiser installs the queue before the library, the list or the
    // state is built. Moving it below the state would let the state be built under another
    // dispatcher.
    std::shared_ptr<platform::QueuedMessageDispatcher> messages = [] {
        auto queue = std::make_shared<platform::QueuedMessageDispatcher>();
        platform::setMessageDispatcher (queue);
        return queue;
    }();
    StoreLibrary library;
    TempFolder data;
    juce::File pluginFile = data.file ("Keys.vst3");
    InstalledPluginList installedList;
    std::optional<InstalledPluginList> installed;
    RecordingList list;
    StubRender render;
    std::vector<std::string> drags;
    // Declared after the list, the stub and the drag record that it works with, so it would be
    // destroyed before them in any case.
    std::unique_ptr<PluginSoundState> state;
    std::int64_t projectId = 0, t1 = 0, t2 = 0;
    int source = 0;
    // The address of a member serves as a handle that is not null. Passing it makes the request a
    // drag, while nullptr only prepares the render.
    DragSourceHandle drag = &source;
};
} // namespace

TEST (WholeTrackRender, rendersThenServesTheFileToTheDragAndRendersAgainWhenItWasDeleted)
{
    Rig rig;
    rig.state->renderWholeTrackThroughPlugin (rig.projectId, rig.t1, nullptr);
    // The id is set by the request itself, before any message has been run, and goes back to 0
    // once the job has settled.
    EXPECT_EQ (rig.state->renderingTrackId(), rig.t1);
    ASSERT_TRUE (rig.settle (rig.t1));
    const auto t = std::to_string (rig.t1);
    EXPECT_TRUE (rig.list.saw ("state " + t + " busy 0.00"));
    EXPECT_TRUE (rig.list.saw ("state " + t + " busy 0.50"));
    EXPECT_EQ (rig.list.events.back(), "ready " + t + " on");
    EXPECT_EQ (rig.state->renderingTrackId(), 0);
    const auto file = rig.state->renderedFile (rig.t1, "vst3:00112233445566778899AABBCCDDEEFF");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (file.getParentDirectory(), rig.data.file ("sounds"));

    rig.state->renderWholeTrackThroughPlugin (rig.projectId, rig.t1, rig.drag);
    // Checked without running messages: a file that is ready is handed to the drag within the
    // call. The render count stays at 1, so nothing was rendered again.
    ASSERT_EQ (rig.drags.size(), 1u);
    EXPECT_EQ (rig.drags[0], file.getFileName().toStdString() + " |  | The track could not be dragged");
    EXPECT_EQ (rig.render.calls (rig.t1), 1);

    // Gone from the folder: that drag starts a render and drags nothing.
    file.deleteFile();
    rig.state->renderWholeTrackThroughPlugin (rig.projectId, rig.t1, rig.drag);
    ASSERT_TRUE (rig.settle (rig.t1));
    // Still the one drag from before, since a render started by a drag does not finish that drag
    // when it ends. The count of 2 and the old path existing again show that the second render
    // went to the same file name.
    EXPECT_EQ (rig.drags.size(), 1u);
    EXPECT_EQ (rig.render.calls (rig.t1), 2);
    EXPECT_TRUE (file.existsAsFile());
}

TEST (WholeTrackRender, tracksOfEqualNamesGetFilesOfTheirOwn)
{
    Rig rig;
    rig.state->renderWholeTrackThroughPlugin (rig.projectId, rig.t1, nullptr);
    ASSERT_TRUE (rig.settle (rig.t1));
    rig.state->renderWholeTrackThroughPlugin (rig.projectId, rig.t2, nullptr);
    ASSERT_TRUE (rig.settle (rig.t2));
    const auto first = rig.state->renderedFile (rig.t1, "vst3:00112233445566778899AABBCCDDEEFF");
    const auto second = rig.state->renderedFile (rig.t2, "vst3:00112233445566778899AABBCCDDEEFF");
    // The first file is looked at after the second render, so an overwrite or a removal by the
    // other track would show here.
    ASSERT_TRUE (first.existsAsFile());
    ASSERT_TRUE (second.existsAsFile());
    EXPECT_NE (first, second);
}

TEST (WholeTrackRender, eachFailureShowsOnTheRowOrInTheDragDialog)
{
    // What to spoil, whether the request is a drag, and where the reason must appear. An empty
    // status means that no text is left on the row, and an empty dialog that no drag was finished.
    struct Case
    {
        const char* what;
        std::function<void (Rig&)> arrange;
        bool dragged;
        std::string status;
        std::string dialog;
    };
    // The request is for the second row, which is why the first two cases drop the last item. An
    // unknown track has no row to write on, so its drag goes to the dialog; a row that is listed
    // but not matchable shows its reason on the row even when dragged.
    const std::vector<Case> cases {
        { "unknown track, drag", [] (Rig& r) { r.state->projects[0].items.pop_back(); }, true, "",
          "no file | The track could not be matched | The track could not be dragged" },
        { "unknown track, prepare", [] (Rig& r) { r.state->projects[0].items.pop_back(); }, false,
          "The track could not be matched", "" },
        { "not matchable, drag",
          [] (Rig& r) {
              r.state->projects[0].items[1].matchable = false;
              r.state->projects[0].items[1].reason = "Cannot be matched to the file";
          },
          true, "Cannot be matched to the file", "" },
        { "not matchable, prepare", [] (Rig& r) { r.state->projects[0].items[1].matchable = false; }, false,
          "The track could not be matched", "" },
        { "before the plugin scan", [] (Rig& r) { r.installed.reset(); }, false, "Plugin not installed", "" },
        { "plugin file gone", [] (Rig& r) { r.pluginFile.deleteFile(); }, false, "Plugin not installed", "" },
        { "track without notes",
          [] (Rig& r) { r.library.exec ("DELETE FROM contents WHERE clip_id IN (SELECT id FROM clips WHERE track_id="
                                 + juce::String (r.t2) + ")"); }, false,
          "This track has no notes to play", "" },
        { "library unreadable", [] (Rig& r) { r.library.temp.file ("library.db").replaceWithText ("broken"); }, false,
          "The project could not be read", "" },
        { "child failed", [] (Rig& r) { r.render.shared->error = "The plugin crashed"; }, false, "The plugin crashed",
          "" },
    };
    for (const auto& c : cases)
    {
        Rig rig;
        c.arrange (rig);
        rig.state->renderWholeTrackThroughPlugin (rig.projectId, rig.t2, c.dragged ? rig.drag : nullptr);
        // The result is not asserted, because a request refused before a job starts has nothing to
        // wait for.
        rig.settle (rig.t2);
        std::string status;
        // The last status event counts. "status " takes 7 characters, so the search from there
        // finds the space behind the key: "status 2 Plugin not installed" has it at 8, and the
        // text begins at 9. A busy status would keep its "busy " and fail the comparison.
        for (const auto& event : rig.list.events)
            if (event.rfind ("status ", 0) == 0)
                status = event.substr (event.find (' ', 7) + 1);
        EXPECT_EQ (status, c.status) << c.what;
        EXPECT_EQ (rig.drags.empty() ? std::string() : rig.drags.back(), c.dialog) << c.what;
        EXPECT_EQ (rig.state->renderingTrackId(), 0) << c.what;
        EXPECT_EQ (rig.state->renderedFile (rig.t2, "vst3:00112233445566778899AABBCCDDEEFF"), juce::File()) << c.what;
    }
}

TEST (WholeTrackRender, aGoodRenderAfterAFailedOneLeavesOnlyReadyToDragOnTheRow)
{
    Rig rig;
    const auto t = std::to_string (rig.t1);
    // Starts as "none" so that a row that never got a status differs from one whose status was
    // emptied. For an emptied one the event is just the prefix, and the cut at its full length
    // gives an empty string.
    const auto lastStatus = [&rig, &t] {
        std::string status = "none";
        for (const auto& event : rig.list.events)
            if (event.rfind ("status " + t + " ", 0) == 0)
                status = event.substr (("status " + t + " ").size());
        return status;
    };
    rig.render.shared->error = "The plugin crashed";
    rig.state->renderWholeTrackThroughPlugin (rig.projectId, rig.t1, nullptr);
    ASSERT_TRUE (rig.settle (rig.t1));
    EXPECT_EQ (lastStatus(), "The plugin crashed");

    rig.render.shared->error.clear();
    rig.state->renderWholeTrackThroughPlugin (rig.projectId, rig.t1, nullptr);
    ASSERT_TRUE (rig.settle (rig.t1));
    // The ready event has to be the last, so the old failure text must be cleared before it and
    // not after.
    EXPECT_EQ (rig.list.events.back(), "ready " + t + " on");
    EXPECT_EQ (lastStatus(), "") << "the failure of the render before is still shown beside Ready to drag";
}

TEST (WholeTrackRender, askingAgainForTheRenderingTrackChangesNothing)
{
    Rig rig;
    // Holding the job keeps the track current during the repeated requests. Without it the render
    // could end first, and the drag would then be served with a file.
    rig.render.setHold (true);
    rig.state->renderWholeTrackThroughPlugin (rig.projectId, rig.t1, nullptr);
    const auto before = rig.list.events.size();
    rig.state->renderWholeTrackThroughPlugin (rig.projectId, rig.t1, nullptr);
    rig.state->renderWholeTrackThroughPlugin (rig.projectId, rig.t1, rig.drag);
    // No message has been run since the count was taken, so a new event could only come from the
    // repeated calls themselves. The drag is dropped too and not kept for later, as the empty
    // record shows.
    EXPECT_EQ (rig.list.events.size(), before);
    EXPECT_TRUE (rig.drags.empty());
    rig.render.setHold (false);
    ASSERT_TRUE (rig.settle (rig.t1));
    EXPECT_EQ (rig.render.calls (rig.t1), 1);
}

TEST (WholeTrackRender, aRequestForACancelledTrackStillEndingIsReplayedOnceItsThreadEnds)
{
    Rig rig;
    rig.render.setHold (true);
    rig.state->renderWholeTrackThroughPlugin (rig.projectId, rig.t1, nullptr);
    // The first job must be inside the render before it is cancelled. Otherwise it might end
    // without a call, and the count of 2 below, one held render and one replay, would depend on
    // timing.
    ASSERT_TRUE (rig.render.waitEntered (rig.t1));
    rig.state->renderWholeTrackThroughPlugin (rig.projectId, rig.t2, nullptr);
    EXPECT_TRUE (rig.list.saw ("state " + std::to_string (rig.t1) + " idle"));
    EXPECT_EQ (rig.state->renderingTrackId(), rig.t2);

    // t1's job still runs: the request waits, and t2's render is cancelled by it.
    rig.state->renderWholeTrackThroughPlugin (rig.projectId, rig.t1, nullptr);
    EXPECT_EQ (rig.state->pendingTrackId(), rig.t1);
    // While a request waits, no track is current: t2 has been cancelled, and t1 cannot start again
    // until its old thread ends.
    EXPECT_EQ (rig.state->renderingTrackId(), 0);
    rig.render.setHold (false);
    ASSERT_TRUE (rig.settle (rig.t2));
    // Waits for the stored file and not only for t1 to settle, because the replay starts from the
    // messages that this loop runs.
    ASSERT_TRUE (rig.messages->drainUntil (
        [&] { return rig.state->renderedFile (rig.t1, "vst3:00112233445566778899AABBCCDDEEFF").existsAsFile(); }));
    EXPECT_EQ (rig.render.calls (rig.t1), 2);
    // The cancelled renders stored nothing.
    EXPECT_EQ (rig.state->renderedFile (rig.t2, "vst3:00112233445566778899AABBCCDDEEFF"), juce::File());
}

TEST (WholeTrackRender, aRequestForAnotherTrackInBetweenClearsTheWaitingOne)
{
    Rig rig;
    rig.render.setHold (true);
    rig.state->renderWholeTrackThroughPlugin (rig.projectId, rig.t1, nullptr);
    ASSERT_TRUE (rig.render.waitEntered (rig.t1));
    rig.state->cancelWholeTrackRender();
    rig.state->renderWholeTrackThroughPlugin (rig.projectId, rig.t1, nullptr);
    // Proves that t1 is really waiting before t2 is asked for; otherwise the 0 below would show
    // nothing.
    ASSERT_EQ (rig.state->pendingTrackId(), rig.t1);
    rig.state->renderWholeTrackThroughPlugin (rig.projectId, rig.t2, nullptr);
    EXPECT_EQ (rig.state->pendingTrackId(), 0);
    rig.render.setHold (false);
    ASSERT_TRUE (rig.settle (rig.t1));
    ASSERT_TRUE (rig.settle (rig.t2));
    // Only the held render that was cancelled. A second call would mean that the cleared request
    // was replayed after all.
    EXPECT_EQ (rig.render.calls (rig.t1), 1);
}

TEST (WholeTrackRender, aRenderEndingAfterTheSheetMovedOnLeavesTheRowsAlone)
{
    Rig rig;
    rig.render.setHold (true);
    rig.state->renderWholeTrackThroughPlugin (rig.projectId, rig.t1, nullptr);
    rig.state->cancelWholeTrackRender();
    // Taken after the cancel, so whatever the cancel itself puts on the row is part of the copy. A
    // difference later can only come from the job that ends.
    const auto before = rig.list.events;
    rig.render.setHold (false);
    ASSERT_TRUE (rig.settle (rig.t1));
    EXPECT_EQ (rig.list.events, before);
    EXPECT_EQ (rig.state->renderedFile (rig.t1, "vst3:00112233445566778899AABBCCDDEEFF"), juce::File());
}

TEST (WholeTrackRender, theStateMayGoWhileItsJobsRun)
{
    Rig rig;
    rig.render.setHold (true);
    rig.state->renderWholeTrackThroughPlugin (rig.projectId, rig.t1, nullptr);
    rig.state->renderWholeTrackThroughPlugin (rig.projectId, rig.t2, nullptr);
    // One job is cancelled and one is current when the state goes, and both are released only
    // afterwards, so they end without an owner. The static counter is the only way left to see
    // them finish.
    rig.state.reset();
    rig.render.setHold (false);
    EXPECT_TRUE (rig.messages->drainUntil ([] { return PluginSoundState::liveJobs() == 0; }));
}

TEST (WholeTrackRender, renderFileNamesAreSafeOwnedByTheTrackAndFitTheFileSystem)
{
    const juce::File folder ("/tmp/sounds");
    struct Case
    {
        std::string instrument, track, project;
        std::int64_t id;
        std::string expected;
    };
    // The first two cases differ just in the id, which keeps equal names apart. In the third, each
    // of the characters /, : and ? becomes one underscore.
    const std::vector<Case> cases {
        { "Keys", "Lead", "Song", 7, "Keys - Lead (Song) - 7.wav" },
        { "Keys", "Lead", "Song", 8, "Keys - Lead (Song) - 8.wav" },
        { "A/B", "x:y", "p?", 1, "A_B - x_y (p_) - 1.wav" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (wholeTrackTargetFile (folder, c.instrument, c.track, c.project, c.id).getFileName().toStdString(),
                   c.expected);

    // Long names of two-byte letters are cut between letters, keeping the id.
    std::string longName;
    // 200 letters of two bytes are 400 bytes, so each of the three names alone is already longer
    // than the 255 bytes allowed for the whole file name.
    for (int i = 0; i < 200; ++i)
        longName += "\xC3\xA9";
    const auto name = wholeTrackTargetFile (folder, longName, longName, longName, 123456789).getFileName();
    const auto bytes = name.toStdString();
    EXPECT_LE (bytes.size(), 255u);
    EXPECT_TRUE (name.endsWith (" - 123456789.wav"));
    // A cut through the middle of a letter would leave a lone first byte, which is not valid
    // UTF-8.
    EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (bytes.c_str(), (int) bytes.size()));
}
