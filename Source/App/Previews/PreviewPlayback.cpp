/*
 * Renders previews on background threads and plays them through a sample player. A call to play()
 * outdates the running job, and the new job reads the notes, calls the renderer and posts the
 * outcome to the message thread, which drops it if a newer request has come since. The state is
 * shared by pointer because a job can outlast its PreviewPlayback; apart from the atomics, the job
 * only passes it on. onPlayerFinished() has to be called regularly, as progress, the end, player
 * errors and postponed seeks are handled there.
 */
#include "App/Previews/PreviewPlayback.h"

#include "App/Playback/PlayFailure.h"
#include "App/Previews/PreviewCache.h"
#include "Audio/NotePreviews.h"
#include "Core/Database/Queries/TrackNoteReads.h"
#include "Core/Database/SarnikDatabase.h"
#include "Core/Formats/NumberText.h"
#include "Core/Platform/MessageDispatch.h"

#include <cmath>
#include <limits>

namespace sarnik
{

namespace
{
// Translated where they are shown: a constant is made before the language is chosen.
constexpr const char* preparingText = "Preparing preview";
constexpr const char* notPreparedText = "The preview could not be prepared";

std::string plain (double value)
{
    return formatNumberPlain (value).value_or ("0");
}

// Numbers are stored as text, the form the database reads deliver, so the demo phrase can go
// through the same preview building as a real track.
void addNote (std::vector<TextNote>& notes, double start, double length, int key, double velocity)
{
    TextNote note;
    note.time = plain (start);
    note.duration = plain (length);
    note.key = plain (key);
    note.vel = plain (velocity);
    notes.push_back (std::move (note));
}

// Runs when the player opens the sound, not when the render ends, so the file can have vanished by
// then; the player then gets an error text.
SampleStream openPreviewFile (const juce::File& file)
{
    SampleStream media;
    media.stream = file.createInputStream();
    if (media.stream == nullptr)
        media.error = "The preview file could not be opened";
    return media;
}
} // namespace

// 32 beats, or eight bars of 4/4: bass in beats 0 to 8, arpeggio to 12, melody to 16, then two
// chords of eight beats. Velocities are fractions of 127.
std::vector<TextNote> demoPreviewPhrase()
{
    static constexpr int bassA[] = { 33, 33, 45, 33, 36, 33, 40, 33 };
    static constexpr int bassB[] = { 29, 29, 41, 29, 33, 29, 36, 29 };
    static constexpr int arpeggio[] = { 48, 52, 55, 60, 64, 67, 72, 76 };
    static constexpr double melodyStart[] = { 12, 13, 13.5, 14, 15, 15.5 };
    static constexpr double melodyLength[] = { 0.9, 0.45, 0.45, 0.9, 0.45, 0.45 };
    static constexpr int melodyKey[] = { 79, 74, 71, 67, 71, 74 };
    static constexpr int chordA[] = { 33, 45, 52, 57, 60, 64, 69 };
    static constexpr int chordB[] = { 29, 41, 48, 57, 60, 67, 72 };

    std::vector<TextNote> notes;
    // Three runs of 8 notes, 6 melody notes and two chords of 7 make 44.
    notes.reserve (44);
    for (int i = 0; i < 8; ++i)
    {
        // One pass sets a note in each of three sections: i = 3 gives beats 1.5, 5.5 and 9.5.
        addNote (notes, 0.5 * i, 0.4, bassA[i], 104.0 / 127.0);
        addNote (notes, 0.5 * i + 4, 0.4, bassB[i], 104.0 / 127.0);
        addNote (notes, 0.5 * i + 8, 0.45, arpeggio[i], 92.0 / 127.0);
    }
    for (int i = 0; i < 6; ++i)
        addNote (notes, melodyStart[i], melodyLength[i], melodyKey[i], 96.0 / 127.0);
    // 7.9 beats end the first chord at 23.9, just before the second begins at 24, so a key common
    // to both is struck again.
    for (const int key : chordA)
        addNote (notes, 16, 7.9, key, 80.0 / 127.0);
    for (const int key : chordB)
        addNote (notes, 24, 7.9, key, 80.0 / 127.0);
    return notes;
}

// State that must survive the PreviewPlayback while a job or a posted call still refers to it.
struct PreviewPlayback::Shared
{
    // Belongs to one job: play() puts a new flag here, and the former job keeps its own.
    std::shared_ptr<std::atomic<bool>> cancel = std::make_shared<std::atomic<bool>> (false);
    std::atomic<bool> alive { true };
    // Copy of the owner's counter. Results carry the number they were started with and count only
    // while it is still the current one.
    std::atomic<std::int64_t> generation { 0 };
    SamplePlayer* player = nullptr;
    PreviewDisplay* display = nullptr;
    juce::String prefix;
    bool loop = false;
    juce::File dataFolder;
    juce::File cacheFolder;
    std::int64_t currentItem = 0;
    double onceLength = 0.0;
    double loopLength = 0.0;
    juce::String playerKey;
    bool busy = false;
    bool audible = false;
    // Set for a silent preparation started as a warm-up: its errors are dropped and it must not
    // push other files out of the cache.
    bool silentWarmup = false;
    // Stays true from the first job on. The two fields below describe the latest job, even after
    // it has ended.
    bool hasJob = false;
    std::int64_t jobItem = 0;
    std::string jobPluginId;
    // Error of a silent preparation, kept until the user plays that item.
    juce::String storedError;
    // Latest file of each item. Pruning does not update this map, so readers must check that the
    // file exists.
    std::map<std::int64_t, juce::File> cachedFiles;
    Renderer renderer;
};

namespace
{
// Counts job objects of all PreviewPlayback instances, including finished ones not yet let go.
std::atomic<int> jobCount { 0 };
}

int PreviewPlayback::liveJobs()
{
    return jobCount.load();
}

/** One render on a thread of its own. It keeps itself while its body runs and is
    let go on the message thread afterwards. */
class PreviewPlayback::Job final : public juce::Thread, public std::enable_shared_from_this<Job>
{
public:
    explicit Job (std::function<void()> work) : juce::Thread ("VST3 preview render"), body (std::move (work))
    {
        ++jobCount;
    }

    // A thread that waits for itself without a time limit would never return, hence the comparison
    // of ids.
    ~Job() override
    {
        // Let go on the message thread once the body has returned; only when the
        // message loop is gone does that happen on the job thread itself.
        if (juce::Thread::getCurrentThreadId() != getThreadId())
            waitForThreadToExit (-1);
        --jobCount;
    }

    void run() override
    {
        if (body)
            body();
        // Frees the captured request and shared state now rather than with the job object.
        body = nullptr;
        // Hands the job's reference to itself to the message thread, so that the destructor can
        // wait there for this thread to end.
        platform::postToMessageThread ([self = std::move (keep)] {});
    }

    // A deliberate cycle: play() sets it, and either run() or a failed start breaks it.
    std::shared_ptr<Job> keep;

private:
    std::function<void()> body;
};

namespace
{
using Shared = PreviewPlayback::Shared;

// Crosses from the job to the message thread by value, with the generation and the cancel flag
// that decide on arrival whether it still counts.
struct RenderedPreview
{
    std::int64_t generation = 0;
    std::int64_t itemKey = 0;
    juce::File file;
    std::string cacheKey;
    bool cacheHit = false;
    std::shared_ptr<std::atomic<bool>> cancel;
    double onceLength = 0.0;
    double loopLength = 0.0;
    juce::String note;
};

void showStatus (Shared& shared, std::int64_t generation, std::int64_t itemKey, const juce::String& text, bool busy)
{
    // Tested on the message thread, right before use: a report may have been queued when its
    // request was replaced or the owner destroyed.
    if (! shared.alive.load() || generation != shared.generation.load())
        return;
    if (busy)
    {
        if (shared.audible && shared.display != nullptr)
            shared.display->previewStatus (itemKey, text, true);
        return;
    }
    shared.busy = false;
    // A final text goes to the display if the request is audible, is stored for a later play if it
    // was prepared silently, and is dropped for a warm-up.
    if (shared.audible && shared.display != nullptr)
        shared.display->previewStatus (itemKey, text, false);
    else if (! shared.silentWarmup)
        shared.storedError = text;
}

void playRendered (Shared& shared, const RenderedPreview& result)
{
    if (! shared.alive.load() || result.generation != shared.generation.load() || result.cancel->load())
        return;
    // A warm-up gives way to existing files. If its new render is the 51st file, it is deleted
    // again; a cache hit adds nothing and is exempt.
    if (shared.silentWarmup && ! result.cacheHit && ! previewCacheHasRoom (shared.cacheFolder))
    {
        result.file.deleteFile();
        shared.busy = false;
        return;
    }
    if (result.file.existsAsFile())
    {
        shared.cachedFiles[result.itemKey] = result.file;
        // The touch turns pruning by age into pruning by last use. It has to come before the
        // pruning below, so that this file counts as the newest.
        result.file.setLastModificationTime (juce::Time::getCurrentTime());
    }
    if (! shared.silentWarmup)
        pruneCacheFolder (shared.cacheFolder, ".wav");
    shared.busy = false;
    if (! shared.audible || shared.player == nullptr)
        return;
    // The export sound picker keeps the player against the plugin sheet.
    if (shared.prefix == pluginSheetPreviewPrefix && shared.player->loadedKey().startsWith (exportSoundPreviewPrefix))
        return;
    shared.onceLength = result.onceLength;
    shared.loopLength = result.loopLength;
    // The prefix names the owner of the sound and the cache key its content. stop(), seek() and
    // onPlayerFinished() recognize their own sound by it.
    shared.playerKey = shared.prefix + juce::String (result.cacheKey);
    juce::Logger::writeToLog ("Preview | play | cache hit or render done | " + juce::String (result.file.getSize())
                              + " bytes");
    shared.player->play (shared.playerKey, [file = result.file] { return openPreviewFile (file); }, 0.0, shared.loop,
                         0.0, 1.0);
    if (shared.display != nullptr)
    {
        shared.display->previewLength (result.itemKey, shared.loop ? shared.loopLength : shared.onceLength);
        // What the sound is comes beside the play and stays; playing is busy without a text.
        shared.display->previewNote (result.itemKey, result.note);
        shared.display->previewStatus (result.itemKey, {}, true);
    }
}

void postStatus (const std::shared_ptr<Shared>& shared, std::int64_t generation, std::int64_t itemKey,
                 const juce::String& text, bool busy)
{
    // Everything is captured by value, since the job may be over before the message is handled.
    platform::postToMessageThread ([shared, generation, itemKey, text, busy]
                                   { showStatus (*shared, generation, itemKey, text, busy); });
}

// Body of the job thread. The flag is tested between the slow steps and passed to the renderer,
// because nothing else interrupts a job.
void runJob (const std::shared_ptr<Shared>& shared, const juce::File& databaseFile, PreviewRequest request,
             std::int64_t generation, const std::shared_ptr<std::atomic<bool>>& cancel,
             const PreviewPlayback::Renderer& render)
{
    const auto itemKey = request.item.trackId;
    if (cancel->load())
        return;
    std::vector<TextNote> notes;
    // The default state keeps these values: the demo phrase at 120 in 4/4.
    std::string tempo = "120", numerator = "4", denominator = "4", unit = "beats";
    std::optional<double> loopLength;
    if (request.defaultState)
        notes = demoPreviewPhrase();
    else
    {
        // The job opens a read connection of its own on its own thread and closes it before the
        // result is judged, so it is not held during the render.
        SarnikDatabase db;
        const bool read = db.open (databaseFile, SarnikDatabase::readerConnection)
                          && loadProjectTempoAndMeter (db, request.project.projectId, tempo, numerator, denominator)
                          && loadTrackNoteClips (db, request.project.projectId,
                                                 TrackNoteClipRef { request.item.trackId, request.item.clipId }, notes,
                                                 &loopLength, &unit);
        db.close();
        if (! read)
        {
            postStatus (shared, generation, itemKey, juce::translate ("The project could not be read"), false);
            return;
        }
        // The cache key takes its tempo from this text, so it must be set before the renderer
        // runs.
        request.tempoText = juce::String (tempo);
    }
    if (cancel->load())
        return;
    request.sequence = previewSequenceOf (buildEightBarPreview (notes, tempo, numerator, denominator, loopLength, unit));
    // A track without notes still sounds: the demo phrase at the project's tempo.
    if (request.sequence.notes.empty() && ! request.defaultState && request.item.clipId == 0)
        request.sequence = previewSequenceOf (buildEightBarPreview (demoPreviewPhrase(), tempo, "4", "4", {}, "beats"));
    if (request.sequence.notes.empty())
    {
        postStatus (shared, generation, itemKey,
                    request.item.clipId != 0 ? juce::translate ("This clip has no notes to play")
                                             : juce::translate ("This track has no notes to play"),
                    false);
        return;
    }
    // The callback refers to local variables, so the renderer may call it only until it returns.
    const auto result = render (
        request, *cancel, [&] { postStatus (shared, generation, itemKey, juce::translate (preparingText), true); });
    if (cancel->load())
        return;
    if (result.error.isNotEmpty())
    {
        postStatus (shared, generation, itemKey, result.error, false);
        return;
    }
    RenderedPreview rendered { generation, itemKey, result.file, result.cacheKey, result.cacheHit, cancel,
                               request.sequence.onceLength, request.sequence.loopLength, result.note };
    platform::postToMessageThread ([shared, rendered] { playRendered (*shared, rendered); });
}
} // namespace

PreviewPlayback::PreviewPlayback (SamplePlayer& samplePlayer, const juce::File& dataFolder,
                                  const juce::String& keyPrefix, bool loops)
    : player (samplePlayer), shared (std::make_shared<Shared>())
{
    shared->player = &player;
    shared->prefix = keyPrefix;
    shared->loop = loops;
    shared->dataFolder = dataFolder;
    shared->cacheFolder = previewCacheFolder (dataFolder);
}

// Does not wait for a running job. The job sees the cancel flag at its next test, and calls
// already posted find alive false and touch neither the player nor the display.
PreviewPlayback::~PreviewPlayback()
{
    shared->cancel->store (true);
    shared->alive.store (false);
    shared->player = nullptr;
    shared->display = nullptr;
}

// Applies to jobs started afterwards, as each job takes a copy. An empty function brings back the
// default renderer.
void PreviewPlayback::setRenderer (Renderer renderer)
{
    shared->renderer = std::move (renderer);
}

const juce::File& PreviewPlayback::cacheFolder() const
{
    return shared->cacheFolder;
}

bool PreviewPlayback::isBusy() const
{
    return shared->busy;
}

juce::File PreviewPlayback::cachedPreviewFile (std::int64_t itemKey) const
{
    const auto found = shared->cachedFiles.find (itemKey);
    return found != shared->cachedFiles.end() && found->second.existsAsFile() ? found->second : juce::File();
}

// Forgets only which file belongs to which item; the files stay on disk.
void PreviewPlayback::forgetCachedFiles()
{
    shared->cachedFiles.clear();
}

// An audible request for the latest job's item and plugin first tries to use that job: a stored
// error is reported, a running silent preparation is taken over. Otherwise the previous job is
// cancelled and a new one starts.
void PreviewPlayback::play (const juce::File& databaseFile, const PreviewProject& project, const PreviewItem& item,
                            const ExportInstrumentChoice& plugin, const juce::File& pluginFile,
                            PreviewDisplay* display, bool defaultState, bool audible)
{
    auto& s = *shared;
    const auto itemKey = item.trackId;
    if (audible && s.hasJob && itemKey == s.jobItem && plugin.pluginId == s.jobPluginId)
    {
        if (s.storedError.isNotEmpty())
        {
            const auto error = s.storedError;
            // Reported once: the next play of the item starts a new job.
            s.storedError.clear();
            if (display != nullptr)
                display->previewStatus (itemKey, error, false);
            return;
        }
        if (s.busy && ! s.audible)
        {
            // The silent preparation of this very item becomes the play.
            s.audible = true;
            // Left on, this flag would let playRendered delete the finished render in a full cache
            // instead of playing it.
            s.silentWarmup = false;
            s.display = display;
            currentItem = itemKey;
            s.currentItem = itemKey;
            if (display != nullptr)
                display->previewStatus (itemKey, juce::translate (preparingText), true);
            return;
        }
    }

    if (audible)
    {
        // stop() discards a pending seek, but one made on this item before it was played must
        // still apply. After seek (7, 0.5), playing item 7 starts it at half its length.
        const bool keepSeek = pendingSeek && pendingSeekItem == itemKey;
        const auto seekFraction = pendingSeekFraction;
        stop();
        if (keepSeek)
        {
            pendingSeek = true;
            pendingSeekItem = itemKey;
            pendingSeekFraction = seekFraction;
        }
        // stop() leaves sounds with a foreign prefix alone; an audible preview silences those too.
        if (player.loadedKey().isNotEmpty())
            player.stop();
        currentItem = itemKey;
    }
    else
    {
        // A silent preparation replaces the previous job without stop(), so the preview now
        // sounding goes on. currentItem is left as well, and its progress is still reported under
        // the right item.
        ++generation;
        s.generation.store (generation);
        s.cancel->store (true);
        s.busy = false;
        s.storedError.clear();
    }

    ++generation;
    s.generation.store (generation);
    // A new flag instead of a reset: the former job still reads the old one and must go on seeing
    // it as cancelled.
    s.cancel = std::make_shared<std::atomic<bool>> (false);
    s.display = display;
    s.currentItem = itemKey;
    s.busy = true;
    s.audible = audible;
    // The warm-up mark holds for one call and is cleared below even if that call is audible.
    s.silentWarmup = ! audible && warmup;
    warmup = false;
    s.hasJob = true;
    s.jobItem = itemKey;
    s.jobPluginId = plugin.pluginId;
    ++started;

    PreviewRequest request;
    request.cacheFolder = s.cacheFolder;
    request.dataFolder = s.dataFolder;
    request.pluginFile = pluginFile;
    request.project = project;
    request.item = item;
    request.plugin = plugin;
    request.defaultState = defaultState;
    request.loop = s.loop;

    Renderer render = s.renderer ? s.renderer : Renderer (renderPreviewInChild);
    // The closure holds the shared state and not this object, which may be destroyed while the job
    // runs.
    auto job = std::make_shared<Job> (
        [sharedState = shared, databaseFile, request = std::move (request), g = generation, cancel = s.cancel,
         render = std::move (render)] { runJob (sharedState, databaseFile, request, g, cancel, render); });
    // Set before the start, because run() moves it away and may do so at once.
    job->keep = job;
    lastJob = job;
    if (! job->startThread())
    {
        // run() will not break the cycle in this case, and the job would never be freed.
        job->keep.reset();
        s.busy = false;
        if (audible && display != nullptr)
            display->previewStatus (itemKey, juce::translate (notPreparedText), false);
    }
}

void PreviewPlayback::playDemo (const ExportInstrumentChoice& plugin, const juce::File& pluginFile,
                                PreviewDisplay* display, bool audible)
{
    PreviewItem item;
    item.trackId = -1;
    // The empty database file is never opened, as the default state takes its notes from the demo
    // phrase.
    play ({}, {}, item, plugin, pluginFile, display, true, audible);
}

void PreviewPlayback::stop()
{
    auto& s = *shared;
    ++generation;
    s.generation.store (generation);
    s.cancel->store (true);
    s.busy = false;
    s.storedError.clear();
    pendingSeek = false;
    // The player is shared with other sounds, so it is stopped only if a sound of this prefix is
    // loaded or loading.
    if (player.loadedKey().startsWith (s.prefix) || player.loadingKey().startsWith (s.prefix))
        player.stop();
    // With the key gone, onPlayerFinished() returns early and does not report this stop as an end.
    s.playerKey.clear();
}

bool PreviewPlayback::seek (std::int64_t itemKey, double fraction)
{
    // NaN and infinity count as the start, other values are limited to 0 to 1.
    const double f = std::isfinite (fraction) ? juce::jlimit (0.0, 1.0, fraction) : 0.0;
    const auto& s = *shared;
    const double length = s.loop ? s.loopLength : s.onceLength;
    const auto duration = player.duration();
    if (itemKey == currentItem && s.playerKey.isNotEmpty() && player.loadedKey() == s.playerKey && duration
        && *duration > 0.0 && length > 0.0)
    {
        // The fraction refers to the musical length, the player's to the whole file with its tail:
        // half of 16 s in an 18 s file is 8 / 18, about 0.44.
        player.seek (length * f / *duration);
        pendingSeek = false;
        return true;
    }
    // The sound is not loaded yet or belongs to another item. onPlayerFinished() makes up for the
    // seek once this item is loaded.
    pendingSeek = true;
    pendingSeekItem = itemKey;
    pendingSeekFraction = f;
    return false;
}

void PreviewPlayback::onPlayerFinished (PreviewDisplay* display)
{
    auto& s = *shared;
    if (s.playerKey.isEmpty())
        return;
    if (player.loadedKey() != s.playerKey)
    {
        // Still loading is neither an end nor a failure, so the key is kept for the next tick.
        if (player.loadingKey() == s.playerKey)
            return;
        if (player.failedKey() == s.playerKey)
        {
            juce::Logger::writeToLog ("Preview | player failed | " + player.errorText());
            // The render went well: what the player says (no output device, say) is what went wrong.
            const auto report = playFailureReport (player.errorText());
            if (display != nullptr)
                display->previewStatus (currentItem, report ? report->problem : juce::translate (notPreparedText), false);
        }
        else
        {
            juce::Logger::writeToLog ("Preview | ended");
            if (display != nullptr)
                display->previewStatus (currentItem, {}, false);
        }
        // Cleared so that the end or the failure is reported once and not at each tick.
        s.playerKey.clear();
        return;
    }
    if (pendingSeek && pendingSeekItem == currentItem)
        seek (currentItem, pendingSeekFraction);
    const double length = s.loop ? s.loopLength : s.onceLength;
    const auto duration = player.duration();
    const auto position = player.progress();
    // Converts the player's fraction back to the musical length: 0.95 of an 18 s file with a
    // length of 16 s gives about 1.07, above 1 within the tail.
    if (duration && position && length > 0.0 && display != nullptr)
        display->previewProgress (currentItem, *duration * *position / length);
}

} // namespace sarnik
