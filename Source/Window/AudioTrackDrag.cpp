#include "Window/AudioTrackDrag.h"

#include "Core/Database/LibraryStore.h"
#include "Core/Platform/MessageDispatch.h"
#include "Core/Platform/SafeFileName.h"
#include "UI/Views/ProjectDetail/ArrangementView.h"

namespace sarnik
{
namespace
{
void log (const juce::String& text)
{
    juce::Logger::writeToLog (text);
}

/** Signals the thread and waits; never kills it, since it may hold the database or a file. */
bool endThread (juce::Thread& thread, int timeoutMs)
{
    thread.signalThreadShouldExit();
    return thread.waitForThreadToExit (timeoutMs);
}
} // namespace

AudioTrackDrag::Job::Job (std::function<void (Job&)> work) : juce::Thread ("Audio track render"), body (std::move (work)) {}

AudioTrackDrag::Job::~Job()
{
    endThread (*this, 10000);
}

void AudioTrackDrag::Job::run()
{
    body (*this);
}

AudioTrackDrag::AudioTrackDrag (::LibraryStore& store, ArrangementView& lanes, FinishDrag finish,
                                std::function<bool()> dragRunning, RenderStep renderStep)
    : library (store), view (lanes), finishDrag (std::move (finish)), isDragRunning (std::move (dragRunning)),
      render (std::move (renderStep))
{
    cleanupRenderFolders();
}

AudioTrackDrag::~AudioTrackDrag()
{
    if (stopJobs())
        cleanupRenderFolders();
    masterReference.clear();
    rendered.clear();
    for (auto& entry : jobs)
        destroyJob (std::move (entry.job));
    jobs.clear();
}

void AudioTrackDrag::destroyJob (std::unique_ptr<Job> job)
{
    if (job == nullptr)
        return;
    if (!endThread (*job, 10000))
    {
        // Destroying it now would wait for ever; the job owns what its thread uses.
        log ("Audio track drag | render thread still running | left to end on its own");
        job.release();
        return;
    }
    job.reset();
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
    for (auto& entry : jobs)
        if (!entry.cancel->load())
            return &entry;
    return nullptr;
}

void AudioTrackDrag::forgetProject()
{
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
    if (key.projectId != projectId)
        forgetProject();
    projectId = key.projectId;
    source = component;

    if (const auto* running = currentJob(); running != nullptr && running->lane == key.lane)
        return {};

    if (const auto done = rendered.find (key.lane); done != rendered.end())
    {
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
    for (auto entry = jobs.begin(); entry != jobs.end();)
    {
        if (entry->cancel->load() && !entry->job->isThreadRunning())
        {
            destroyJob (std::move (entry->job));
            entry = jobs.erase (entry);
        }
        else
            ++entry;
    }
    startRender (key);
    return {};
}

juce::File AudioTrackDrag::dragTrack (const TrackDragKey& key, juce::Component* component)
{
    const auto file = ensureRender (key, component);
    if (!file.existsAsFile())
        return {};
    return finishDrag (file, {}, component, TRANS ("The track could not be dragged"));
}

void AudioTrackDrag::startRender (const TrackDragKey& key)
{
    const int g = ++generation;
    auto cancel = std::make_shared<std::atomic<bool>> (false);
    setRendering (key.lane, 0.0);

    const auto folder = renderFolderOf (key.projectUid);
    const auto databaseFile = library.databaseFile();
    const juce::WeakReference<AudioTrackDrag> self (this);
    auto job = std::make_unique<Job> ([folder, g, key, databaseFile, cancel, self, step = render] (Job&)
    {
        const auto started = juce::Time::getMillisecondCounterHiRes();
        const auto work = folder.getChildFile ("work-" + juce::String (g));
        const auto laneFolder = folder.getChildFile ("lane" + juce::String (key.lane));
        const auto progress = [self, g, lane = key.lane] (double fraction)
        {
            platform::postToMessageThread ([self, g, lane, fraction]
            {
                if (auto* holder = self.get())
                    holder->renderProgress (g, lane, fraction);
            });
        };
        juce::String error;
        const auto file = step (key, databaseFile, work, laneFolder, *cancel, progress, error);
        work.deleteRecursively();
        if (cancel->load())
            return;
        log ("Audio track drag | " + (file.existsAsFile() ? file.getFullPathName() : error) + " | ms "
             + juce::String (juce::roundToInt (juce::Time::getMillisecondCounterHiRes() - started)));
        platform::postToMessageThread ([self, g, file, error]
        {
            if (auto* holder = self.get())
                holder->renderFinished (g, file, error);
        });
    });
    auto* thread = job.get();
    jobs.push_back ({g, key.lane, cancel, std::move (job)});
    if (!thread->startThread())
    {
        destroyJob (std::move (jobs.back().job));
        jobs.pop_back();
        setFailed (key.lane, TRANS ("The audio track could not be rendered"));
    }
}

void AudioTrackDrag::renderProgress (int g, int lane, double fraction)
{
    if (const auto* running = currentJob(); running != nullptr && running->generation == g)
        setRendering (lane, fraction);
}

void AudioTrackDrag::renderFinished (int g, const juce::File& file, const juce::String& error)
{
    const auto* running = currentJob();
    if (running == nullptr || running->generation != g)
        return;
    const int lane = running->lane;
    for (auto entry = jobs.begin(); entry != jobs.end();)
    {
        if (entry->generation == g)
        {
            destroyJob (std::move (entry->job));
            entry = jobs.erase (entry);
        }
        else
            ++entry;
    }

    if (error.isNotEmpty() || !file.existsAsFile())
    {
        const auto text = error.isNotEmpty() ? error : TRANS ("The audio track could not be rendered");
        setFailed (lane, text);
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
    for (auto entry = jobs.begin(); entry != jobs.end();)
    {
        if (endThread (*entry->job, 3000))
        {
            entry->job.reset();
            entry = jobs.erase (entry);
        }
        else
            ++entry;
    }
    return jobs.empty();
}

void AudioTrackDrag::cancelAll()
{
    forgetProject();
}

void AudioTrackDrag::cleanupRenderFolders()
{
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
