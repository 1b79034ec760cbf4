// The render holder of audio-track drags with a render that the test lets
// finish: the lanes' states from press to ready or failed, only the newest
// render being current, renders forgotten with their project, files that have
// gone rendered again, and the render folders of earlier runs cleaned.

#include "Core/Database/LibraryStore.h"
#include "Core/Platform/MessageDispatch.h"
#include "Support/TestSupport.h"
#include "Tests/UI/ViewShots.h"
#include "UI/Views/ProjectDetail/ArrangementView.h"
#include "Window/AudioTrackDrag.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace sarnik
{
namespace
{
/** A render that reports half its progress and then waits until the test
    releases it or its job is cancelled; released, it publishes a small file. */
class GatedRender
{
public:
    // The returned function keeps a pointer to this gate and blocks the thread that runs it, so
    // the gate must outlive the jobs that use it.
    AudioTrackDrag::RenderStep step()
    {
        return [this] (const TrackDragKey& key, const juce::File&, const juce::File& work, const juce::File& laneFolder,
                       const std::atomic<bool>& cancel, const std::function<void (double)>& progress, juce::String& error)
        {
            // Made before the start is counted, so a test that has seen the count rise can rely on
            // the work folder being there.
            work.getChildFile ("Samples").createDirectory();
            {
                std::lock_guard<std::mutex> guard (lock);
                ++started;
                lanes.push_back (key.lane);
            }
            changed.notify_all();
            // Called without the lock, so whatever the progress handler does cannot hold up the
            // counters. Once a lane shows 0.50, its render has got as far as the gate.
            progress (0.5);
            std::unique_lock<std::mutex> guard (lock);
            // The cancel flag is set without a notification: look again now and then.
            while (permits == 0 && !cancel.load())
                changed.wait_for (guard, std::chrono::milliseconds (5));
            // Cancelling is looked at before the permit is taken. A cancelled render leaves the
            // permit for the next one, even if both arrived together.
            if (cancel.load())
            {
                ++cancelled;
                return juce::File();
            }
            --permits;
            // An empty error together with no file is a case of its own: a render that failed
            // without saying why.
            if (failWith.isNotEmpty() || noFile)
            {
                error = failWith;
                return juce::File();
            }
            // Four bytes are enough, since the tests look at the file's path and existence and do
            // not play it.
            const auto file = laneFolder.getChildFile (key.laneTitle + ".wav");
            laneFolder.createDirectory();
            file.replaceWithText ("RIFF");
            return file;
        };
    }

    // Lets one render through. The permit is counted, not just signalled, so a release that comes
    // before the render reaches the gate is not lost; several tests release straight after the
    // press.
    void release()
    {
        {
            std::lock_guard<std::mutex> guard (lock);
            ++permits;
        }
        changed.notify_all();
    }

    /** Wakes waiting renders so they see their cancel flag. */
    void poke() { changed.notify_all(); }

    int startedCount()
    {
        std::lock_guard<std::mutex> guard (lock);
        return started;
    }

    int cancelledCount()
    {
        std::lock_guard<std::mutex> guard (lock);
        return cancelled;
    }

    // Set this and noFile while no render is running: the test writes them without the lock that
    // the render holds when it reads them.
    juce::String failWith;
    bool noFile = false;

private:
    std::mutex lock;
    std::condition_variable changed;
    int permits = 0;
    int started = 0;
    int cancelled = 0;
    std::vector<int> lanes;
};

// The arguments of one call of the holder's finish callback. The source is kept to compare its
// address, and is null when the component had gone by then.
struct FinishCall
{
    juce::File file;
    juce::String error;
    juce::Component* source = nullptr;
    juce::String title;
};

/** An arrangement of four audio lanes, a holder over it and the message queue the jobs post to. */
class Holder
{
public:
    Holder()
    {
        // From here on posted messages wait in the test's own queue, so a lane's state changes
        // when the test drains it or calls the holder directly, not at a moment of the job's
        // choosing.
        previous = platform::setMessageDispatcher (dispatcher);
        ProjectArrangement arrangement;
        for (const auto* name : {"Drums", "Bass", "Loop", "Vocals"})
        {
            ArrangementLane lane;
            lane.name = name;
            lane.kind = 1;
            arrangement.lanes.push_back (lane);
        }
        view.setArrangement (arrangement);
        view.setSize (800, 400);
    }

    ~Holder()
    {
        // The order matters. Waiting renders are woken, the holder ends its jobs while the queue
        // is still installed, and what they posted is drained while the view still exists. Only
        // then does the previous dispatcher come back.
        gate.poke();
        drag.reset();
        dispatcher->drain();
        platform::setMessageDispatcher (previous);
    }

    // Apart from the constructor, because creating the drag object cleans the render folders: a
    // test can lay out files or set dragRunning first. The finish callback hands the file back
    // when there is no error, and that becomes the result of dragTrack.
    AudioTrackDrag& make()
    {
        drag = std::make_unique<AudioTrackDrag> (
            store, view,
            [this] (const juce::File& file, const juce::String& error, juce::Component* component, const juce::String& title)
            {
                finished.push_back ({file, error, component, title});
                return error.isEmpty() ? file : juce::File();
            },
            [this] { return dragRunning; }, gate.step());
        return *drag;
    }

    // The uid "set:7" turns into the folder "set_7" on disk, and the lane's name becomes the
    // file's name, so lane 2 ends up as lane2/Loop.wav.
    TrackDragKey key (int lane, std::int64_t projectId = 7) const
    {
        TrackDragKey k;
        k.lane = lane;
        k.projectId = projectId;
        k.projectUid = "set:" + juce::String (projectId);
        k.trackId = "t" + juce::String (lane);
        k.laneTitle = view.data().lanes[(size_t) lane].name;
        return k;
    }

    // Delivers queued messages until the condition holds or the limit is reached, so a hanging job
    // fails the test instead of blocking it.
    bool until (const std::function<bool()>& done) { return dispatcher->drainUntil (done, 10000); }

    /** busy, ready, progress and text of the lane; "none" when it has no state. */
    juce::String state (int lane) const
    {
        const auto* s = view.trackRenderState (lane);
        if (s == nullptr)
            return "none";
        // The progress is printed in each case: a finished lane reads "ready 0.00" and a failed
        // one "0.00" followed by its text.
        return juce::String (s->busy ? "busy " : "") + (s->ready ? "ready " : "") + juce::String (s->progress, 2)
               + (s->text.isNotEmpty() ? " " + s->text : juce::String());
    }

    bool ready (int lane) const
    {
        const auto* s = view.trackRenderState (lane);
        return s != nullptr && s->ready;
    }

    // Members are destroyed in reverse order. The drag object comes after the store, view and gate
    // it refers to, and the store after the folder it lies in, so none of them goes while still in
    // use.
    std::shared_ptr<platform::QueuedMessageDispatcher> dispatcher = std::make_shared<platform::QueuedMessageDispatcher>();
    std::shared_ptr<platform::MessageDispatcher> previous;
    test::TempFolder data;
    LibraryStore store{data.folder};
    ArrangementView view;
    juce::Component source;
    GatedRender gate;
    std::vector<FinishCall> finished;
    bool dragRunning = false;
    std::unique_ptr<AudioTrackDrag> drag;
    test::LogCapture log;
};
} // namespace

TEST (AudioTrackDrag, aDragBeforeTheRenderIsReadyDragsNothingAndTheNextOneDragsTheWav)
{
    Holder h;
    auto& drag = h.make();
    // The first press starts the job and returns an empty file at once. The busy state is set
    // inside the call, before a message has been delivered.
    EXPECT_EQ (drag.ensureRender (h.key (2), &h.source), juce::File());
    EXPECT_EQ (h.state (2), "busy 0.00");
    ASSERT_TRUE (h.until ([&] { return h.state (2) == "busy 0.50"; })) << h.state (2);

    // The gesture while it renders neither drags nor starts a second render.
    EXPECT_EQ (drag.dragTrack (h.key (2), &h.source), juce::File());
    EXPECT_TRUE (h.finished.empty());
    EXPECT_EQ (h.state (2), "busy 0.50");
    EXPECT_EQ (h.gate.startedCount(), 1);

    h.gate.release();
    ASSERT_TRUE (h.until ([&] { return h.ready (2); })) << h.state (2);
    EXPECT_EQ (h.state (2), "ready 0.00");
    const auto expected = h.data.file ("tracks/set_7/Audio/lane2/Loop.wav");
    EXPECT_TRUE (expected.existsAsFile());
    EXPECT_TRUE (h.data.file ("tracks/set_7/Audio").findChildFiles (juce::File::findDirectories, false, "work-*").isEmpty())
        << "the job deletes its work folder";
    EXPECT_TRUE (h.log.contains ("Audio track drag | " + expected.getFullPathName() + " | ms "));

    // With the file ready the finish callback runs within dragTrack. It gets the title for a
    // failed drag even when the error is empty.
    EXPECT_EQ (drag.dragTrack (h.key (2), &h.source), expected);
    ASSERT_EQ (h.finished.size(), 1u);
    EXPECT_EQ (h.finished[0].file, expected);
    EXPECT_EQ (h.finished[0].error, "");
    EXPECT_EQ (h.finished[0].source, &h.source);
    EXPECT_EQ (h.finished[0].title, "The track could not be dragged");
    // A press on a ready lane gives the kept file without rendering again.
    EXPECT_EQ (drag.ensureRender (h.key (2), &h.source), expected);
    EXPECT_EQ (h.gate.startedCount(), 1);
    EXPECT_EQ (drag.runningJobs(), 0);

    // Another lane renders beside the ready one; both show it in their headers.
    drag.ensureRender (h.key (0), &h.source);
    ASSERT_TRUE (h.until ([&] { return h.state (0) == "busy 0.50"; }));
    EXPECT_EQ (h.state (2), "ready 0.00");
    const auto picture = snapshotSaved (h.view, "arrangement-track-renders");
    // A pixel counts as green when that channel exceeds both others by more than 40, which leaves
    // out greys and faint tints.
    const auto greenIn = [&picture] (juce::Rectangle<int> area)
    {
        int count = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto c = picture.getPixelAt (x, y);
                count += c.getGreen() > c.getRed() + 40 && c.getGreen() > c.getBlue() + 40 ? 1 : 0;
            }
        return count;
    };
    EXPECT_GT (greenIn (h.view.dragHandleArea (2)), 0) << "the ready lane's handle is marked";
    EXPECT_EQ (greenIn (h.view.dragHandleArea (3)), 0);
    EXPECT_FALSE (h.view.renderStatusArea (0).isEmpty()) << "the rendering lane shows its progress";
}

TEST (AudioTrackDrag, aPressOnAnotherLaneCancelsTheFirstRenderAndIgnoresItsLateMessages)
{
    Holder h;
    auto& drag = h.make();
    drag.ensureRender (h.key (1), &h.source);
    ASSERT_TRUE (h.until ([&] { return h.state (1) == "busy 0.50"; }));

    drag.ensureRender (h.key (3), &h.source);
    // The old lane loses its state during the press itself, without waiting for its job to stop.
    EXPECT_EQ (h.state (1), "none");
    EXPECT_EQ (h.state (3), "busy 0.00");
    h.gate.poke();
    // Both counts are needed: the first render has seen its cancel flag, and the second has begun.
    ASSERT_TRUE (h.until ([&] { return h.gate.cancelledCount() == 1 && h.gate.startedCount() == 2; }));

    // Messages of the first job that were still on their way change nothing.
    drag.renderProgress (1, 1, 0.9);
    drag.renderFinished (1, h.data.file ("late.wav"), {});
    drag.renderFinished (1, {}, "late failure");
    EXPECT_EQ (h.state (1), "none");
    EXPECT_TRUE (h.finished.empty());

    // The cancelled render took no permit, so this one goes to lane 3.
    h.gate.release();
    ASSERT_TRUE (h.until ([&] { return h.ready (3); })) << h.state (3);
    EXPECT_EQ (h.state (1), "none");
    EXPECT_FALSE (h.log.contains ("Audio track drag | late")) << "a cancelled job logs nothing";
    EXPECT_EQ (h.log.countStartingWith ("Audio track drag | "), 1);
    EXPECT_EQ (drag.dragTrack (h.key (1), &h.source), juce::File()) << "lane 1 starts afresh";
    EXPECT_EQ (h.state (1), "busy 0.00");
    EXPECT_EQ (h.state (3), "ready 0.00") << "a finished render stays while another lane renders";
}

TEST (AudioTrackDrag, aRenderedFileThatWasDeletedIsRenderedAgain)
{
    Holder h;
    auto& drag = h.make();
    drag.ensureRender (h.key (0), &h.source);
    h.gate.release();
    ASSERT_TRUE (h.until ([&] { return h.ready (0); }));
    // On a ready lane this just returns the kept file, which gives the test the path to delete.
    const auto file = drag.ensureRender (h.key (0), &h.source);
    ASSERT_TRUE (file.deleteFile());

    // The holder checks that the file still exists before dragging. Since it has gone, the gesture
    // acts like a first press: no drag, no finish call, and a new render.
    EXPECT_EQ (drag.dragTrack (h.key (0), &h.source), juce::File());
    EXPECT_TRUE (h.finished.empty());
    EXPECT_EQ (h.state (0), "busy 0.00");
    h.gate.release();
    ASSERT_TRUE (h.until ([&] { return h.ready (0); }));
    EXPECT_EQ (h.gate.startedCount(), 2);
    // The second render writes to the same lane folder under the same title, so the path is the
    // one from before.
    EXPECT_EQ (drag.dragTrack (h.key (0), &h.source), file);
}

TEST (AudioTrackDrag, aFailedRenderShowsItsTextOnTheLaneAndInAMessageWhileTheSourceLives)
{
    // An error text is shown as it stands, an empty one is replaced by a general sentence, and in
    // the last case the pressed component is deleted while its render still waits.
    const struct
    {
        const char* error;
        bool sourceGone;
        const char* shown;
    } cases[] = {
        {"Tempo or time signature is missing, invalid or changes", false,
         "Tempo or time signature is missing, invalid or changes"},
        {"", false, "The audio track could not be rendered"},
        {"This audio track has no clips to export", true, "This audio track has no clips to export"},
    };
    for (const auto& c : cases)
    {
        Holder h;
        auto& drag = h.make();
        h.gate.failWith = c.error;
        h.gate.noFile = true;
        auto source = std::make_unique<juce::Component>();
        drag.ensureRender (h.key (2), source.get());
        if (c.sourceGone)
            source.reset();
        h.gate.release();
        // No drag is made here: a failed render calls the finish callback by itself, with an empty
        // file and the text that the lane shows.
        ASSERT_TRUE (h.until ([&] { return !h.finished.empty(); })) << c.error;
        EXPECT_EQ (h.state (2), juce::String ("0.00 ") + c.shown);
        EXPECT_EQ (h.finished[0].file, juce::File());
        EXPECT_EQ (h.finished[0].error, c.shown);
        // The holder must notice that the component was deleted and pass null, not the old
        // address.
        EXPECT_EQ (h.finished[0].source, c.sourceGone ? nullptr : source.get());
        EXPECT_EQ (h.finished[0].title, "The audio track could not be rendered");
        EXPECT_EQ (drag.runningJobs(), 0);

        // The failed lane keeps its text until its next press, which renders again.
        h.gate.failWith.clear();
        h.gate.noFile = false;
        drag.ensureRender (h.key (2), &h.source);
        EXPECT_EQ (h.state (2), "busy 0.00");
        h.gate.release();
        ASSERT_TRUE (h.until ([&] { return h.ready (2); })) << c.error;
    }
}

TEST (AudioTrackDrag, rendersAreForgottenWithTheirProjectAndByCancelAll)
{
    Holder h;
    auto& drag = h.make();
    drag.ensureRender (h.key (0), &h.source);
    h.gate.release();
    ASSERT_TRUE (h.until ([&] { return h.ready (0); }));
    // Fetches the path while the holder still knows it, to check later that forgetting a render
    // leaves its file on disk.
    const auto kept = drag.ensureRender (h.key (0), &h.source);
    drag.ensureRender (h.key (1), &h.source);

    // A press on a lane of another project clears the lanes of the first and stops its render.
    drag.ensureRender (h.key (2, 8), &h.source);
    EXPECT_EQ (h.state (0), "none");
    EXPECT_EQ (h.state (1), "none");
    EXPECT_EQ (h.state (2), "busy 0.00");
    EXPECT_EQ (drag.runningJobs(), 1) << "the stopped job is gone";
    EXPECT_TRUE (kept.existsAsFile()) << "the file stays; the holder only forgets it";

    // Loading a project view cancels everything, and the job's work folder goes with it.
    ASSERT_TRUE (h.until ([&] { return h.gate.startedCount() == 3; }));
    // This is the third job, hence work-3, and its project id gives the folder set_8.
    EXPECT_TRUE (h.data.file ("tracks/set_8/Audio/work-3/Samples").isDirectory());
    drag.cancelAll();
    EXPECT_EQ (h.state (2), "none");
    // Checked without draining: when cancelAll returns, the job has ended and its work folder is
    // deleted.
    EXPECT_EQ (drag.runningJobs(), 0);
    EXPECT_FALSE (h.data.file ("tracks/set_8/Audio/work-3").exists());
    h.dispatcher->drain();
    EXPECT_EQ (h.state (2), "none") << "nothing of the stopped job arrives";
    EXPECT_TRUE (h.finished.empty());
}

TEST (AudioTrackDrag, theAudioFoldersOfEarlierRunsAreDeletedAndTheMidiFilesStay)
{
    Holder h;
    const auto write = [&] (const char* path)
    {
        h.data.file (path).getParentDirectory().createDirectory();
        h.data.file (path).replaceWithText ("x");
    };
    // What has to go is an Audio folder inside a project's folder, finished lanes and abandoned
    // work folders alike, also for projects not open now. MIDI files beside it stay, as does a
    // file in tracks whose own name begins with Audio.
    const char* left[] = {"tracks/set_7/Audio/lane1/Loop.wav", "tracks/other/Audio/work-4/Samples/a.wav"};
    const char* kept[] = {"tracks/set_7/Lead.mid", "tracks/other/Bass.mid", "tracks/Audio.mid"};
    for (const auto* path : left)
        write (path);
    for (const auto* path : kept)
        write (path);

    // Not while one of our drags still runs: the file dragged may lie there.
    h.dragRunning = true;
    h.make();
    for (const auto* path : left)
        EXPECT_TRUE (h.data.file (path).existsAsFile()) << path;

    h.dragRunning = false;
    // The old holder goes before the new one is made. As it cleans up when it ends too, the checks
    // below cover both steps together.
    h.drag.reset();
    h.make();
    for (const auto* path : left)
        EXPECT_FALSE (h.data.file (path).exists()) << path;
    EXPECT_FALSE (h.data.file ("tracks/set_7/Audio").exists());
    for (const auto* path : kept)
        EXPECT_TRUE (h.data.file (path).existsAsFile()) << path;

    // Going away stops the running render, cleans up, and drops its messages.
    h.drag->ensureRender (h.key (1), &h.source);
    // Polls with short sleeps instead of calling until, which would deliver the progress message.
    // It has to stay in the queue until the holder has gone.
    for (int waited = 0; waited < 10000 && (h.gate.startedCount() == 0 || h.dispatcher->pending() == 0); waited += 5)
        juce::Thread::sleep (5);
    ASSERT_EQ (h.dispatcher->pending(), 1) << "its progress is on its way";
    h.drag.reset();
    EXPECT_FALSE (h.data.file ("tracks/set_7/Audio").exists());
    h.dispatcher->drain();
    // The view keeps the last state it was given. Had the queued message reached it, the lane
    // would read "busy 0.50".
    EXPECT_EQ (h.state (1), "busy 0.00") << "the progress posted before was dropped";
    EXPECT_TRUE (h.data.file ("tracks/set_7/Lead.mid").existsAsFile());
}

TEST (AudioTrackDrag, theCleanUpDeletesNothingThatALinkInTracksLeadsTo)
{
    // A user's folder with an "Audio" folder of its own, linked into "tracks".
    test::TempFolder outside;
    outside.file ("Audio/take.wav").getParentDirectory().createDirectory();
    outside.file ("Audio/take.wav").replaceWithText ("RIFF");
    outside.file ("Audio/lane1").createDirectory();

    Holder h;
    // Creates tracks as well, which both links below need as a parent folder.
    h.data.file ("tracks/own").createDirectory();
    ASSERT_TRUE (outside.folder.createSymbolicLink (h.data.file ("tracks/linked"), true));
    // A render folder that is itself a link loses the link only.
    ASSERT_TRUE (outside.file ("Audio").createSymbolicLink (h.data.file ("tracks/own/Audio"), true));
    // An ordinary render folder beside the links shows that the clean-up ran; without it, the
    // checks that files survived would also pass if nothing had been done.
    h.data.file ("tracks/set_7/Audio/lane1/Loop.wav").getParentDirectory().createDirectory();
    h.data.file ("tracks/set_7/Audio/lane1/Loop.wav").replaceWithText ("x");

    h.make();
    EXPECT_TRUE (outside.file ("Audio/take.wav").existsAsFile());
    EXPECT_TRUE (outside.file ("Audio/lane1").isDirectory());
    EXPECT_TRUE (h.data.file ("tracks/linked").isSymbolicLink());
    // The link's target still exists, as checked above, so a false result here means that the link
    // itself was removed.
    EXPECT_FALSE (h.data.file ("tracks/own/Audio").exists());
    EXPECT_FALSE (h.data.file ("tracks/set_7/Audio").exists()) << "the program's own render folders still go";
}
} // namespace sarnik
