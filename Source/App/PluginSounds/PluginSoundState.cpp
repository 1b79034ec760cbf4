/*
 * Turns a request for a track's sound into a WAV file rendered on a thread of its own, then marks
 * the row ready or hands the file to a drag. A request passes checks for a known track, a finished
 * file, a job still winding down and an installed plugin before a job starts. The job reads the
 * notes from the database, renders, and posts progress and outcome back to the message thread.
 * Those messages find the state through a weak pointer and are dropped unless their cancel flag is
 * still the current one. The job's last message frees the track and repeats a request that waited
 * for it.
 */
#include "App/PluginSounds/PluginSoundState.h"

#include "App/ProjectDetail/PluginKindTexts.h"
#include "Audio/NotePreviews.h"
#include "Core/Database/Queries/TrackNoteReads.h"
#include "Core/Database/SarnikDatabase.h"
#include "Core/Platform/MessageDispatch.h"
#include "Core/Platform/SafeFileName.h"

namespace sarnik
{

namespace
{
// Translated where they are shown: a constant is made before the language is chosen.
constexpr const char* dragFailedTitle = "The track could not be dragged";
constexpr const char* notMatchedText = "The track could not be matched";
constexpr const char* notInstalledText = "Plugin not installed";
constexpr const char* notPreparedText = "The preview could not be prepared";
constexpr const char* unreadableText = "The project could not be read";
constexpr const char* noNotesText = "This track has no notes to play";

constexpr std::size_t maxNameBytes = 255;

// Raised and lowered by the jobs themselves; atomic because a job can be destroyed on its own
// thread once the message loop is gone.
std::atomic<int> jobCount { 0 };

/** The longest head of the text that takes at most the bytes, cut between characters. */
std::string headWithin (const std::string& text, std::size_t bytes)
{
    // The mask test finds UTF-8 continuation bytes. With "aé" (61 C3 A9) and a limit of 2, byte 2
    // is A9, so the end steps back to 1; byte 1 is C3, which starts a character, and "a" is
    // returned.
    if (text.size() <= bytes)
        return text;
    std::size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char> (text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr (0, end);
}

using Weak = std::weak_ptr<PluginSoundState*>;

// Locking keeps only the small holder alive, not the state it points to. The result may therefore
// be used on the message thread alone, where the state's other calls run and cannot overlap with
// this one.
PluginSoundState* reach (const Weak& weak)
{
    const auto strong = weak.lock();
    return strong != nullptr ? *strong : nullptr;
}
} // namespace

// Only the stem is shortened, so the track id and the extension always survive. For track 42 the
// tail " - 42.wav" takes 9 bytes and leaves 246 for the stem.
juce::File wholeTrackTargetFile (const juce::File& soundsFolder, const std::string& instrumentName,
                                 const std::string& trackName, const std::string& projectName, std::int64_t trackId)
{
    const std::string tail = " - " + std::to_string (trackId) + ".wav";
    auto stem = safeFileName (instrumentName + " - " + trackName + " (" + projectName + ")", "Sound");
    // Cutting may leave a blank or a dot at the end, which the cleaning takes off again.
    stem = safeFileName (headWithin (stem, maxNameBytes - tail.size()), "Sound");
    return soundsFolder.getChildFile (juce::String::fromUTF8 (stem.c_str()) + juce::String::fromUTF8 (tail.c_str()));
}

/** One render on a thread of its own. It keeps itself alive while it runs; its
    last message carries that reference, so the job goes on the message thread
    after the finished function has run, never on its own thread. */
class PluginWholeTrackJob final : public juce::Thread
{
public:
    PluginWholeTrackJob (std::function<void()> workFunction, std::function<void()> finishedFunction)
        : juce::Thread ("Plugin whole track render"), work (std::move (workFunction)),
          finished (std::move (finishedFunction))
    {
        // Counted from construction, so a job whose thread fails to start is included until it is
        // let go.
        ++jobCount;
    }

    ~PluginWholeTrackJob() override
    {
        // Only when the message loop is gone is the last reference dropped on the job thread itself.
        if (juce::Thread::getCurrentThreadId() != getThreadId())
            waitForThreadToExit (-1);
        --jobCount;
    }

    void run() override
    {
        if (work)
            work();
        // Frees what the work captured, the request and the renderer, here on the job thread,
        // before the end is announced.
        work = nullptr;
        // Must stay the last step: once the reference has moved into the message, the message
        // thread may drop the job, and the destructor then waits for this function to return. The
        // work's own messages were posted earlier than this one.
        platform::postToMessageThread (
            [done = std::move (finished), keep = std::move (keepAlive)]
            {
                if (done)
                    done();
            });
    }

    // A deliberate reference to itself. It has to be set before the thread starts, and it is
    // released either through the last message or by hand when the start fails.
    std::shared_ptr<PluginWholeTrackJob> keepAlive;

private:
    std::function<void()> work;
    std::function<void()> finished;
};

namespace
{
// Everything the job needs, held by value so that its thread never reads the state. The shared
// cancel flag also serves as the identity of this render.
struct WholeTrackRequest
{
    Weak owner;
    std::shared_ptr<std::atomic<bool>> cancel;
    PreviewRequest preview;
    juce::File databaseFile;
    juce::File target;
    std::int64_t projectId = 0;
    std::int64_t trackId = 0;
};
} // namespace

// The way from the job back into the state's private handlers. The owner is looked up inside the
// posted message, not when posting, so a state destroyed in between is simply not found.
struct PluginSoundState::Reach
{
    static void failure (const WholeTrackRequest& request, const juce::String& text)
    {
        platform::postToMessageThread (
            [owner = request.owner, cancel = request.cancel, trackId = request.trackId, text]
            {
                if (auto* state = reach (owner))
                    state->renderFailed (cancel, trackId, text);
            });
    }

    static void progress (const WholeTrackRequest& request, double value)
    {
        platform::postToMessageThread (
            [owner = request.owner, cancel = request.cancel, trackId = request.trackId, value]
            {
                if (auto* state = reach (owner))
                    state->renderProgressed (cancel, trackId, value);
            });
    }

    static void result (const WholeTrackRequest& request, const PreviewRenderResult& rendered)
    {
        platform::postToMessageThread (
            [owner = request.owner, cancel = request.cancel, trackId = request.trackId,
             pluginId = request.preview.plugin.pluginId, rendered]
            {
                if (auto* state = reach (owner))
                    state->renderDone (cancel, trackId, pluginId, rendered);
            });
    }

    // Posts nothing itself, since the job's finished function already runs on the message thread.
    static void ended (const Weak& owner, std::int64_t projectId, std::int64_t trackId)
    {
        if (auto* state = reach (owner))
            state->jobEnded (projectId, trackId);
    }
};

namespace
{
// The job body. It leaves silently when cancelled, because the cancelling call has already put the
// row back to idle.
void runWholeTrackRender (WholeTrackRequest request, const WholeTrackRenderer& render)
{
    if (request.cancel->load())
        return;
    std::vector<TextNote> notes;
    std::string tempo, numerator, denominator, unit = "beats";
    std::optional<double> length;
    SarnikDatabase db;
    // The reads stop at the first failure, and the connection is closed before the long render
    // begins rather than being held through it.
    const bool read = db.open (request.databaseFile, SarnikDatabase::readerConnection)
                      && loadProjectTempoAndMeter (db, request.projectId, tempo, numerator, denominator)
                      && loadTrackNoteClips (db, request.projectId,
                                             TrackNoteClipRef { request.trackId, request.preview.item.clipId }, notes,
                                             &length, &unit);
    db.close();
    if (! read)
    {
        PluginSoundState::Reach::failure (request, juce::translate (unreadableText));
        return;
    }
    request.preview.tempoText = juce::String::fromUTF8 (tempo.c_str());
    request.preview.sequence =
        previewSequenceOf (buildEightBarPreview (notes, tempo, numerator, denominator, length, unit));
    if (request.preview.sequence.notes.empty())
    {
        PluginSoundState::Reach::failure (request, juce::translate (noNotesText));
        return;
    }
    const auto rendered = render (
        request.preview, request.target, *request.cancel,
        [&request] (std::optional<double> value)
        {
            // A report without a value is skipped, so the row keeps its last progress; passing
            // none on would show it as idle.
            if (value)
                PluginSoundState::Reach::progress (request, *value);
        },
        wholeTrackLengthLimit);
    // Spares a pointless message. A cancel can still arrive after this test, which is why the
    // handler checks the flag again.
    if (! request.cancel->load())
        PluginSoundState::Reach::result (request, rendered);
}
} // namespace

PluginSoundState::PluginSoundState (PluginSoundList& soundList, Services given)
    : list (soundList), services (std::move (given)), self (std::make_shared<PluginSoundState*> (this))
{
}

PluginSoundState::~PluginSoundState()
{
    // Puts the row back to idle through the list, so the list must outlive the state. Dropping the
    // holder next makes messages still on their way find nobody.
    cancelWholeTrackRender();
    self.reset();
    warmup.reset();
    sheetPreview.reset();
}

void PluginSoundState::stopPreview()
{
    if (sheetPreview != nullptr)
        sheetPreview->stop();
}

void PluginSoundState::noteActivity()
{
    if (warmup != nullptr)
        warmup->noteActivity();
}

int PluginSoundState::liveJobs()
{
    return jobCount.load();
}

void PluginSoundState::setRenderer (WholeTrackRenderer given)
{
    renderer = std::move (given);
}

// The disk is asked on each call. An entry whose file was deleted stays in the map but counts as
// missing, so the next request renders the track again.
juce::File PluginSoundState::renderedFile (std::int64_t trackId, const std::string& pluginId) const
{
    const auto found = renderedFiles.find ({ trackId, pluginId });
    return found != renderedFiles.end() && found->second.existsAsFile() ? found->second : juce::File();
}

void PluginSoundState::showStatus (std::int64_t trackId, const juce::String& text)
{
    list.previewStatus (trackId, text, false);
}

void PluginSoundState::renderWholeTrackThroughPlugin (std::int64_t projectId, std::int64_t trackId,
                                                      DragSourceHandle source)
{
    // One request can wait at a time, and asking for a different track drops it even if the new
    // request is then refused.
    if (trackId != pendingTrack)
        pendingTrack = 0;

    const PreviewProject* project = nullptr;
    const PreviewItem* track = nullptr;
    for (const auto& candidate : projects)
        if (candidate.projectId == projectId)
        {
            project = &candidate;
            break;
        }
    if (project != nullptr)
        for (const auto& item : project->items)
            if (item.trackId == trackId)
            {
                track = &item;
                break;
            }
    if (track == nullptr)
    {
        if (source != nullptr && services.finishDrag)
            services.finishDrag ({}, juce::translate (notMatchedText), source, juce::translate (dragFailedTitle));
        else
            showStatus (trackId, juce::translate (notMatchedText));
        return;
    }
    if (! track->matchable)
    {
        showStatus (trackId, track->reason.empty() ? juce::translate (notMatchedText)
                                                   : juce::String::fromUTF8 (track->reason.c_str()));
        return;
    }

    const auto target = wholeTrackTargetFile (soundsFolder(), track->instrument.name, track->trackName,
                                              project->displayName, trackId);
    // Asking again for the track being rendered changes nothing; the running render goes on.
    if (renderingTrack == trackId && renderCancel != nullptr)
        return;
    // Comes before the look for a finished file, so asking for another track ends the current
    // render even when that track needs none.
    if (renderingTrack != 0)
        cancelWholeTrackRender();

    // The plugin is part of the key: a file rendered through another plugin does not answer this
    // request.
    if (const auto file = renderedFile (trackId, track->instrument.pluginId); file != juce::File())
    {
        if (source != nullptr)
        {
            if (services.finishDrag)
                services.finishDrag (file, {}, source, juce::translate (dragFailedTitle));
        }
        else
            list.setReadyToDrag (trackId, true);
        return;
    }
    // A cancelled job of this track is still running and could write to the same target file, so
    // no second one starts beside it. A request without a source is remembered and repeated when
    // that job ends.
    if (tracksInRender.count (trackId) != 0)
    {
        if (source == nullptr)
            pendingTrack = trackId;
        return;
    }

    juce::File pluginFile;
    if (services.installedPlugins)
        if (const auto* installed = services.installedPlugins(); installed != nullptr && installed->has_value())
            pluginFile = (*installed)->fileOf (track->instrument);
    // Two different failures: no file is known for the instrument, which gets a detailed reason,
    // or the known file is no longer on disk.
    if (pluginFile == juce::File() || ! pluginFile.exists())
    {
        const auto* installed = services.installedPlugins ? services.installedPlugins() : nullptr;
        showStatus (trackId, pluginFile == juce::File()
                                 ? noInstrumentFileReason (installed != nullptr && installed->has_value() ? &**installed
                                                                                                          : nullptr,
                                                           track->instrument)
                                 : juce::translate (notInstalledText));
        return;
    }

    // A fresh flag for each render, never a reused one; clearing an old flag would bring a
    // cancelled job back to life.
    renderCancel = std::make_shared<std::atomic<bool>> (false);
    renderingTrack = trackId;
    list.setReadyToDrag (trackId, false);
    // What an earlier render of the row said is over once a new one starts.
    showStatus (trackId, {});
    list.setPreviewState (trackId, 0.0);

    WholeTrackRequest request;
    request.owner = self;
    request.cancel = renderCancel;
    request.preview.cacheFolder = soundsFolder();
    request.preview.dataFolder = services.dataFolder;
    request.preview.pluginFile = pluginFile;
    // Copied, because the project and track found above point into a list that can be refilled
    // while the job runs.
    request.preview.project = *project;
    request.preview.item = *track;
    request.preview.plugin = track->instrument;
    request.databaseFile = services.databaseFile;
    request.target = target;
    request.projectId = projectId;
    request.trackId = trackId;

    // The job takes its own copy, so a renderer set later affects later renders only.
    WholeTrackRenderer render = renderer ? renderer : WholeTrackRenderer (renderWholeTrackInChild);
    auto job = std::make_shared<PluginWholeTrackJob> (
        [request = std::move (request), render = std::move (render)] { runWholeTrackRender (request, render); },
        [owner = Weak (self), projectId, trackId] { Reach::ended (owner, projectId, trackId); });
    renderJob = job;
    tracksInRender.insert (trackId);
    job->keepAlive = job;
    // Without a thread the last message never comes, so its work is done here: the self-reference
    // is broken, or the job would leak, and the track is freed, or its later requests would wait
    // forever.
    if (! job->startThread())
    {
        job->keepAlive.reset();
        tracksInRender.erase (trackId);
        cancelWholeTrackRender();
        showStatus (trackId, juce::translate (notPreparedText));
    }
}

// Letting go of the job here does not end it, as it still holds itself. Its track stays in the set
// of running tracks until the job's end is reported. A waiting request is dropped too.
void PluginSoundState::cancelWholeTrackRender()
{
    if (renderCancel != nullptr)
        renderCancel->exchange (true);
    if (renderingTrack != 0)
        list.setPreviewState (renderingTrack, std::nullopt);
    renderCancel.reset();
    renderJob.reset();
    pendingTrack = 0;
    renderingTrack = 0;
}

bool PluginSoundState::isCurrent (const std::shared_ptr<std::atomic<bool>>& cancel) const
{
    // The flag test rejects cancelled renders; the pointer test rejects those already settled,
    // whose flag was never raised but is no longer the current one.
    return cancel != nullptr && ! cancel->load() && cancel == renderCancel;
}

void PluginSoundState::renderFailed (const std::shared_ptr<std::atomic<bool>>& cancel, std::int64_t trackId,
                                     const juce::String& text)
{
    if (! isCurrent (cancel))
        return;
    // The render is settled before the row is told. The track still counts as running until the
    // job's end arrives, so a request made in between waits for it.
    renderCancel.reset();
    renderJob.reset();
    renderingTrack = 0;
    list.setPreviewState (trackId, std::nullopt);
    showStatus (trackId, text);
}

void PluginSoundState::renderProgressed (const std::shared_ptr<std::atomic<bool>>& cancel, std::int64_t trackId,
                                         double progress)
{
    if (isCurrent (cancel))
        list.setPreviewState (trackId, progress);
}

void PluginSoundState::renderDone (const std::shared_ptr<std::atomic<bool>>& cancel, std::int64_t trackId,
                                   const std::string& pluginId, const PreviewRenderResult& result)
{
    if (! isCurrent (cancel))
        return;
    renderCancel.reset();
    renderJob.reset();
    renderingTrack = 0;
    list.setPreviewState (trackId, std::nullopt);
    if (result.error.isNotEmpty())
    {
        showStatus (trackId, result.error);
        return;
    }
    // A result without an error is not enough; the file must exist before it is remembered and the
    // row is offered for dragging.
    if (! result.file.existsAsFile())
    {
        showStatus (trackId, juce::translate (notPreparedText));
        return;
    }
    renderedFiles[{ trackId, pluginId }] = result.file;
    if (result.cut)
        juce::Logger::writeToLog ("Plugin whole track | cut to the shown bars");
    showStatus (trackId, result.note);
    list.setReadyToDrag (trackId, true);
}

// Runs for cancelled jobs as well. If track 7 is cancelled and asked for again, 7 waits; when the
// old job ends, 7 leaves the set and the request is repeated without a source, so it renders and
// starts no drag.
void PluginSoundState::jobEnded (std::int64_t projectId, std::int64_t trackId)
{
    tracksInRender.erase (trackId);
    if (trackId != pendingTrack)
        return;
    // Cleared before the event, since the handler may lead straight back into a new request.
    pendingTrack = 0;
    if (list.onRenderOrDrag)
        list.onRenderOrDrag (projectId, trackId, nullptr);
}

} // namespace sarnik
