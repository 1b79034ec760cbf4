#pragma once

// The audio tracks of the open project rendered to WAV files for dragging them
// out of the arrangement. A press on a lane's drag handle starts the render on
// the holder's render thread; the lane shows its progress and then that it is
// ready, and the next drag gesture drags the kept file at once. Only the newest
// render is current: starting one cancels the one before, and results of
// cancelled or stale jobs are dropped by their generation number. Every method
// runs on the message thread; the jobs post their progress to it through weak
// references and their results through the worker, so nothing arrives once the
// holder is gone.

#include "App/Playback/AudioTrackDragRender.h"
#include "Core/Platform/LatestRequestWorker.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace sarnik
{
class LibraryStore;

class ArrangementView;

class AudioTrackDrag
{
public:
    /** Shows the error, or starts the outgoing drag of the file from the component; returns the file dragged. */
    using FinishDrag = std::function<juce::File (const juce::File& file, const juce::String& error,
                                                 juce::Component* source, const juce::String& title)>;
    /** The render of one job, on its thread: renderAudioTrackForDrag, or a test's. */
    using RenderStep = std::function<juce::File (const TrackDragKey& key, const juce::File& databaseFile,
                                                 const juce::File& workFolder, const juce::File& laneFolder,
                                                 const std::atomic<bool>& cancel,
                                                 const std::function<void (double)>& progress, juce::String& error)>;

    /** Cleans the render folders that earlier runs of the program left. */
    AudioTrackDrag (LibraryStore& library, ArrangementView& view, FinishDrag finishDrag,
                    std::function<bool()> isDragRunning, RenderStep render);
    /** Stops the jobs (the folders are cleaned only when all stopped), waits for the running
        one and drops their messages. */
    ~AudioTrackDrag();

    /** The finished render of the key's lane; empty when its render is running or has only now started. */
    juce::File ensureRender (const TrackDragKey& key, juce::Component* source);
    /** The file of ensureRender after its outgoing drag has started; empty when nothing could be dragged yet. */
    juce::File dragTrack (const TrackDragKey& key, juce::Component* source);
    /** Stops every job and forgets every render, clearing their lanes. */
    void cancelAll();

    void startRender (const TrackDragKey& key);
    /** Cancels every job and waits up to 3 s for the running one; true when no job is left. */
    bool stopJobs();
    void renderFinished (int generation, const juce::File& file, const juce::String& error);
    void renderProgress (int generation, int lane, double fraction);
    /** Deletes the "Audio" folder of every project folder in "tracks"; not while a drag of ours runs. */
    void cleanupRenderFolders();

    /** The render folder of a project: data folder / "tracks" / safe uid / "Audio". */
    juce::File renderFolderOf (const juce::String& projectUid) const;
    int runningJobs() const { return (int) jobs.size(); }

private:
    struct RenderJobEntry
    {
        int generation = 0;
        int lane = -1;
        std::shared_ptr<std::atomic<bool>> cancel;
    };

    struct RenderRequest
    {
        int generation = 0;
        TrackDragKey key;
        juce::File folder, databaseFile;
        std::shared_ptr<std::atomic<bool>> cancel;
        /** Made on the message thread; the progress messages hold it. */
        juce::WeakReference<AudioTrackDrag> self;
    };

    struct RenderAnswer
    {
        int generation = 0;
        juce::File file;
        juce::String error;
    };

    using RenderWorker = LatestRequestWorker<RenderRequest, RenderAnswer>;

    /** On the render thread: renders one lane into its folder. */
    std::optional<RenderAnswer> renderLane (RenderRequest& request) const;
    void setRendering (int lane, double progress);
    void setReady (int lane);
    void setFailed (int lane, const juce::String& text);
    void clearLane (int lane);
    RenderJobEntry* currentJob();
    void forgetProject();

    LibraryStore& library;
    ArrangementView& view;
    FinishDrag finishDrag;
    std::function<bool()> isDragRunning;
    RenderStep render;
    std::vector<RenderJobEntry> jobs;
    juce::Component::SafePointer<juce::Component> source;
    std::map<int, juce::File> rendered;
    std::int64_t projectId = 0;
    int generation = 0;
    // Declared last: destroyed first, so no render outlives what it uses.
    std::unique_ptr<RenderWorker> worker;

    JUCE_DECLARE_WEAK_REFERENCEABLE (AudioTrackDrag)
    JUCE_DECLARE_NON_COPYABLE (AudioTrackDrag)
};
} // namespace sarnik
