/*
 * Keeps one rendered audio file per lane and hands it to the outgoing drag. A gesture reaches
 * ensureRender, which returns a kept file or queues a job on the worker; renderLane runs that job
 * on the render thread, and its answer comes back through renderFinished, which stores the file or
 * shows the error. A job and its request share one cancel flag, and an entry in the job list
 * counts as current while that flag is unset. Lanes are the only key of the kept files, so a
 * change of project has to forget them all.
 */
#include "Window/AudioTrackDrag.h"

#include "Core/Database/LibraryStore.h"
#include "Core/Platform/MessageDispatch.h"
#include "Core/Platform/SafeFileName.h"
#include "UI/Views/ProjectDetail/ArrangementView.h"

#include <algorithm>
#include <optional>

namespace sarnik
{
namespace
{
void log (const juce::String& text)
{
    juce::Logger::writeToLog (text);
}

} // namespace

AudioTrackDrag::AudioTrackDrag (LibraryStore& store, ArrangementView& lanes, FinishDrag finish,
                                std::function<bool()> dragRunning, RenderStep renderStep)
    : library (store), view (lanes), finishDrag (std::move (finish)), isDragRunning (std::move (dragRunning)),
      render (std::move (renderStep))
{
    // Runs before the worker exists, so no render of this holder can be writing into the folders
    // being deleted.
    cleanupRenderFolders();
    worker = std::make_unique<RenderWorker> (
        "Audio track render",
        [this] (RenderRequest& request, const std::function<bool()>&) { return renderLane (request); },
        [this] (RenderAnswer&& answer) { renderFinished (answer.generation, answer.file, answer.error); });
}

AudioTrackDrag::~AudioTrackDrag()
{
    // When the wait times out, a render may still be writing, so the folders stay and the next
    // construction deletes them.
    if (stopJobs())
        cleanupRenderFolders();
    masterReference.clear();
    rendered.clear();
    // Waits for a render that did not stop in time: it may hold the database or a file.
    worker.reset();
    jobs.clear();
}

juce::File AudioTrackDrag::renderFolderOf (const juce::String& projectUid) const
{
    return library.dataFolder()
        .getChildFile ("tracks")
        .getChildFile (juce::String (safeFileName (projectUid.toStdString(), "Project")))
        .getChildFile ("Audio");
}

void AudioTrackDrag::setRendering (int lane, double progress)
{
    // The two flags stand for rendering and ready. The four setters below never raise both, and
    // only setFailed passes a text.
    view.setTrackRenderState (lane, progress, true, false, {});
}

void AudioTrackDrag::setReady (int lane)
{
    view.setTrackRenderState (lane, 0.0, false, true, {});
}

void AudioTrackDrag::setFailed (int lane, const juce::String& text)
{
    view.setTrackRenderState (lane, 0.0, false, false, text);
}

void AudioTrackDrag::clearLane (int lane)
{
    view.setTrackRenderState (lane, 0.0, false, false, {});
}

AudioTrackDrag::RenderJobEntry* AudioTrackDrag::currentJob()
{
    // The returned pointer aims into the vector, so adding or erasing a job makes it invalid.
    for (auto& entry : jobs)
        if (!entry.cancel->load())
            return &entry;
    return nullptr;
}

void AudioTrackDrag::forgetProject()
{
    // The lanes are cleared first because stopJobs empties the list they are read from. If it
    // times out, the cancelled entries stay until the next ensureRender removes them.
    for (const auto& entry : jobs)
        clearLane (entry.lane);
    stopJobs();
    for (const auto& [lane, file] : rendered)
        clearLane (lane);
    rendered.clear();
    projectId = 0;
}

juce::File AudioTrackDrag::ensureRender (const TrackDragKey& key, juce::Component* component)
{
    // Without this, lane 2 of the new project would be given the file kept for lane 2 of the old
    // one.
    if (key.projectId != projectId)
        forgetProject();
    projectId = key.projectId;
    source = component;

    // A second press on the lane being rendered leaves its job alone instead of starting again
    // from zero.
    if (const auto* running = currentJob(); running != nullptr && running->lane == key.lane)
        return {};

    if (const auto done = rendered.find (key.lane); done != rendered.end())
    {
        // The file may have been deleted since it was rendered; then the entry is dropped and the
        // lane is rendered again.
        if (done->second.existsAsFile())
            return done->second;
        rendered.erase (done);
        clearLane (key.lane);
    }

    if (auto* running = currentJob())
    {
        running->cancel->store (true);
        clearLane (running->lane);
    }
    // A cancelled job delivers nothing; its entry goes now.
    jobs.erase (std::remove_if (jobs.begin(), jobs.end(), [] (const RenderJobEntry& e) { return e.cancel->load(); }),
                jobs.end());
    startRender (key);
    return {};
}

juce::File AudioTrackDrag::dragTrack (const TrackDragKey& key, juce::Component* component)
{
    const auto file = ensureRender (key, component);
    // An empty file covers both a running render and one that has just started, so no drag begins
    // in either case.
    if (!file.existsAsFile())
        return {};
    return finishDrag (file, {}, component, TRANS ("The track could not be dragged"));
}

void AudioTrackDrag::startRender (const TrackDragKey& key)
{
    // Numbers are not reused within one holder, so a late message from an older job cannot match a
    // newer one. The first job gets 1.
    const int g = ++generation;
    auto cancel = std::make_shared<std::atomic<bool>> (false);
    setRendering (key.lane, 0.0);
    jobs.push_back ({g, key.lane, cancel});
    // Queued behind a cancelled job rather than replacing it: every job runs its step, which
    // ends at once when cancelled and cleans its work folder.
    worker->enqueue ({g, key, renderFolderOf (key.projectUid), library.databaseFile(), cancel,
                      juce::WeakReference<AudioTrackDrag> (this)});
}

std::optional<AudioTrackDrag::RenderAnswer> AudioTrackDrag::renderLane (RenderRequest& request) const
{
    const auto started = juce::Time::getMillisecondCounterHiRes();
    const auto g = request.generation;
    const auto& key = request.key;
    // The work folder belongs to the job and the lane folder to the lane: job 7 for lane 2 gets
    // "work-7" and "lane2".
    const auto work = request.folder.getChildFile ("work-" + juce::String (g));
    const auto laneFolder = request.folder.getChildFile ("lane" + juce::String (key.lane));
    // Called on the render thread, so it captures copies and the weak reference instead of the
    // holder itself. The reference is looked up only on the message thread, where the holder may
    // be gone by then.
    const auto progress = [self = request.self, g, lane = key.lane] (double fraction)
    {
        platform::postToMessageThread ([self, g, lane, fraction]
        {
            if (auto* holder = self.get())
                holder->renderProgress (g, lane, fraction);
        });
    };
    juce::String error;
    const auto file = render (key, request.databaseFile, work, laneFolder, *request.cancel, progress, error);
    // Runs after success, failure and cancel alike, so no work folder is left behind by a step
    // that returns.
    work.deleteRecursively();
    // Looked at after the render too, so a file that was finished despite a late cancel is not
    // delivered.
    if (request.cancel->load())
        return std::nullopt;
    log ("Audio track drag | " + (file.existsAsFile() ? file.getFullPathName() : error) + " | ms "
         + juce::String (juce::roundToInt (juce::Time::getMillisecondCounterHiRes() - started)));
    return RenderAnswer{g, file, error};
}

void AudioTrackDrag::renderProgress (int g, int lane, double fraction)
{
    // Progress posted before a cancel can arrive after it; the number keeps it from painting over
    // the state of a newer job.
    if (const auto* running = currentJob(); running != nullptr && running->generation == g)
        setRendering (lane, fraction);
}

void AudioTrackDrag::renderFinished (int g, const juce::File& file, const juce::String& error)
{
    const auto* running = currentJob();
    if (running == nullptr || running->generation != g)
        return;
    // Copied before the erase, which invalidates the pointer.
    const int lane = running->lane;
    jobs.erase (std::remove_if (jobs.begin(), jobs.end(), [g] (const RenderJobEntry& e) { return e.generation == g; }),
                jobs.end());

    // A render counts as failed if it gave an error text or if its file is missing; the general
    // text stands in when there was no error text.
    if (error.isNotEmpty() || !file.existsAsFile())
    {
        const auto text = error.isNotEmpty() ? error : TRANS ("The audio track could not be rendered");
        setFailed (lane, text);
        // The source is a safe pointer and yields null if the component was deleted during the
        // render.
        finishDrag ({}, text, source.getComponent(), TRANS ("The audio track could not be rendered"));
        return;
    }
    rendered[lane] = file;
    setReady (lane);
}

bool AudioTrackDrag::stopJobs()
{
    for (auto& entry : jobs)
        entry.cancel->store (true);
    // This blocks the calling thread for up to three seconds. On a timeout the entries stay in the
    // list, already marked as cancelled.
    if (!worker->waitUntilIdle (3000))
        return false;
    jobs.clear();
    return true;
}

void AudioTrackDrag::cancelAll()
{
    forgetProject();
}

void AudioTrackDrag::cleanupRenderFolders()
{
    // The program receiving the drag may still be reading a file from one of these folders.
    if (isDragRunning && isDragRunning())
        return;
    for (const auto& project :
         library.dataFolder().getChildFile ("tracks").findChildFiles (juce::File::findDirectories, false, "*",
                                                                      juce::File::FollowSymlinks::yes))
    {
        // A linked folder is not ours: its "Audio" may be the user's own recordings.
        if (project.isSymbolicLink())
            continue;
        project.getChildFile ("Audio").deleteRecursively();
    }
}
} // namespace sarnik
