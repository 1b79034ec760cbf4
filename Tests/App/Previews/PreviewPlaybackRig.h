/*
 * Lets a test drive the preview playback from its own thread and look at each step. PreviewRig
 * puts a queue in place of the message dispatcher, stores a project and gives the playback the
 * fake render, whose State is shared between the rendering thread and the test under one lock. The
 * usual order is play(), settle() to run the posted messages, letPlayerLoad() for the sample
 * player, and then a look at the recorded events. On the way out the rig releases a held render
 * and waits for the live jobs before it puts the old dispatcher back.
 */
#pragma once

// What the preview playback tests share: a display that records what it is
// told, a render that writes a small WAV into the cache in place of a child
// (it can hold until released, fail, and counts its calls), and a rig of a
// library with one project, the offline device, the sample player and the
// posted messages in a queue the test drains.

#include "App/Previews/PreviewPlayback.h"
#include "Audio/PlaybackTestSupport.h"
#include "Core/Platform/MessageDispatch.h"
#include "Core/Update/Store/StoreTestSupport.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace sarnik::test
{

// Status, length and note calls go into one list as text, so a test can compare their order in one
// go, for example "status 7 busy Preparing preview". Progress stays out of that list, so the
// number of progress calls cannot upset such a comparison.
struct RecordingDisplay : PreviewDisplay
{
    void previewStatus (std::int64_t itemKey, const juce::String& text, bool busy) override
    {
        events.push_back ("status " + std::to_string (itemKey) + (busy ? " busy" : " idle")
                          + (text.isEmpty() ? std::string() : " " + text.toStdString()));
    }
    void previewProgress (std::int64_t itemKey, double fraction) override { progress.push_back (fraction); }
    void previewLength (std::int64_t itemKey, double seconds) override
    {
        events.push_back ("length " + std::to_string (itemKey));
        lengths.push_back (seconds);
    }
    void previewNote (std::int64_t itemKey, const juce::String& text) override
    {
        events.push_back ("note " + std::to_string (itemKey) + (text.isEmpty() ? std::string() : " " + text.toStdString()));
    }

    std::vector<std::string> events;
    std::vector<double> progress;
    std::vector<double> lengths;
};

/** Writes a stereo 16-bit WAV of a constant level for the given seconds. */
inline void writeLevelWav (const juce::File& file, double seconds, float level = 0.5f, double rate = 44100.0)
{
    const int frames = (int) std::lround (seconds * rate);
    juce::AudioBuffer<float> buffer (2, frames);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < frames; ++i)
            buffer.setSample (c, i, level);
    // JUCE's FileOutputStream appends to a file that exists, so an old one has to go first.
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), rate, 2, 16, {}, 0));
    // Leaves only this helper, not the calling test. When all goes well, the writer completes the
    // WAV header as it is destroyed on return.
    ASSERT_NE (writer, nullptr);
    writer->writeFromAudioSampleBuffer (buffer, 0, frames);
}

/** Stands in for the child render: "fake-ITEM[-loop].wav" in the cache folder. */
struct FakeRender
{
    // Read and written under the lock, because the render uses it while the test changes the
    // settings and reads the counts.
    struct State
    {
        std::mutex lock;
        std::condition_variable changed;
        bool hold = false;
        juce::String error;
        int calls = 0;
        // Counts only the calls that found no cached file, where calls counts hits as well. Two
        // plays of the same track give calls 2 and children 1.
        int children = 0;
        int active = 0;
        std::vector<PreviewRequest> requests;
        bool sawCancel = false;
        double seconds = 0.5;
        /** Writes bytes that are no sound. */
        bool garbage = false;
        /** What the render says its sound is, as the real one does for a track without a state. */
        juce::String note;
    };

    // The renderer holds its own reference, so the state lives on for a job that outlasts this
    // object.
    std::shared_ptr<State> state = std::make_shared<State>();

    PreviewPlayback::Renderer renderer() const
    {
        return [s = state] (const PreviewRequest& request, const std::atomic<bool>& cancel,
                            const std::function<void()>& starting)
        {
            PreviewRenderResult result;
            // Track 7 played as a loop gives "fake-7-loop". The clip is not part of the name, so
            // two clips of one track share a file.
            result.cacheKey = "fake-" + std::to_string (request.item.trackId) + (request.loop ? "-loop" : "");
            result.file = request.cacheFolder.getChildFile (juce::String (result.cacheKey) + ".wav");
            std::unique_lock<std::mutex> guard (s->lock);
            // The note is taken at the start, but the error is read after the hold. A setError()
            // during a hold still reaches the held render; a setNote() does not.
            result.note = s->note;
            ++s->calls;
            s->requests.push_back (request);
            // A hit returns before the hold and the error are looked at, so neither affects an
            // item that is already cached.
            if (result.file.existsAsFile())
            {
                result.cacheHit = true;
                return result;
            }
            ++s->children;
            ++s->active;
            // Released around the callback, as the mutex is not recursive: a callback that asked
            // for a count would otherwise block for good.
            guard.unlock();
            starting();
            guard.lock();
            // The playback sets the cancel flag without telling us: look again now and then.
            while (s->hold && ! cancel.load())
                s->changed.wait_for (guard, std::chrono::milliseconds (5));
            --s->active;
            // Cancelling wins over a set error. The result then has no error, and the file it
            // names was not written.
            if (cancel.load())
            {
                s->sawCancel = true;
                return result;
            }
            if (s->error.isNotEmpty())
            {
                result.error = s->error;
                return result;
            }
            request.cacheFolder.createDirectory();
            // The render itself reports success here; the fault shows only when somebody tries to
            // read the file as sound.
            if (s->garbage)
                result.file.replaceWithText ("not a sound");
            else
                writeLevelWav (result.file, s->seconds);
            return result;
        };
    }

    void setHold (bool hold)
    {
        {
            std::lock_guard<std::mutex> guard (state->lock);
            state->hold = hold;
        }
        state->changed.notify_all();
    }

    void setError (const juce::String& error)
    {
        std::lock_guard<std::mutex> guard (state->lock);
        state->error = error;
    }

    void setNote (const juce::String& note)
    {
        std::lock_guard<std::mutex> guard (state->lock);
        state->note = note;
    }

    int calls() const
    {
        std::lock_guard<std::mutex> guard (state->lock);
        return state->calls;
    }

    int children() const
    {
        std::lock_guard<std::mutex> guard (state->lock);
        return state->children;
    }

    int active() const
    {
        std::lock_guard<std::mutex> guard (state->lock);
        return state->active;
    }

    PreviewRequest lastRequest() const
    {
        std::lock_guard<std::mutex> guard (state->lock);
        return state->requests.empty() ? PreviewRequest() : state->requests.back();
    }
};

/** Loads what the sample player was handed, running its timer by hand. */
inline void letPlayerLoad (SamplePlayer& player)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (20);
    while (player.loadingKey().isNotEmpty() && std::chrono::steady_clock::now() < end)
    {
        player.timerCallback();
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
    EXPECT_TRUE (player.loadingKey().isEmpty()) << "the sample player did not load " << player.loadingKey();
}

struct PreviewRig
{
    explicit PreviewRig (const juce::String& prefix = pluginSheetPreviewPrefix, bool loops = true)
        : playback (player, data.folder, prefix, loops)
    {
        playback.setRenderer (render.renderer());
        auto project = smallProject ("/music/a.dawproject");
        project.tempo = "120";
        // Gives each note of the first clip a set velocity.
        for (auto& note : project.clips[0].contents[0].notes)
            note.vel = "0.8";
        // t3 gets no clip at all and t4 a clip without notes, so the two ways of having nothing to
        // play can be tested apart.
        project.tracks.push_back (track ("t3"));
        project.tracks.push_back (track ("t4"));
        project.clips.push_back (notesClip ("t4", "n4", "0", {}));
        // Keeps one analysis entry for each clip after the clip added above.
        project.clipAnalyses.resize (project.clips.size());
        library.store (project);
        projectId = library.integer ("SELECT id FROM projects");
        withNotes = library.integer ("SELECT id FROM tracks WHERE daw_id='t1'");
        withoutNotes = library.integer ("SELECT id FROM tracks WHERE daw_id='t3'");
        emptyClipTrack = library.integer ("SELECT id FROM tracks WHERE daw_id='t4'");
        emptyClip = library.integer ("SELECT c.id FROM clips c JOIN tracks t ON t.id=c.track_id WHERE t.daw_id='t4'");
        plugin.format = "clap";
        plugin.pluginId = "clap:com.example.sine";
        plugin.name = "Sine";
        pluginFile = data.file ("Sine.clap");
        // Only a file that exists, not a module; the fake render never opens it.
        pluginFile.replaceWithText ("module");
    }

    ~PreviewRig()
    {
        // A render still held by a failed test would keep its job alive, and the wait below would
        // not reach zero.
        render.setHold (false);
        dispatcher->drainUntil ([] { return PreviewPlayback::liveJobs() == 0; });
        // Last, so that what the ending jobs post still lands in this rig's queue.
        platform::setMessageDispatcher (previous);
    }

    PreviewProject project() const
    {
        PreviewProject p;
        p.projectId = projectId;
        p.path = "/music/a.dawproject";
        p.sourceFormat = "dawproject";
        p.sourceChecksum = "sum-1";
        return p;
    }

    PreviewItem item (std::int64_t trackId, std::int64_t clipId = 0) const
    {
        PreviewItem i;
        i.trackId = trackId;
        i.clipId = clipId;
        i.matchable = true;
        return i;
    }

    // Only starts the job; call settle() before looking at the result. With audible false the item
    // is prepared without being played.
    void play (std::int64_t trackId, bool audible = true, std::int64_t clipId = 0)
    {
        playback.play (library.temp.file ("library.db"), project(), item (trackId, clipId), plugin, pluginFile, &display, false,
                       audible);
    }

    /** Runs posted messages until the playback has no job preparing. */
    bool settle() { return dispatcher->drainUntil ([this] { return ! playback.isBusy(); }); }

    juce::MessageManager* messages = juce::MessageManager::getInstance();
    std::shared_ptr<platform::QueuedMessageDispatcher> dispatcher = std::make_shared<platform::QueuedMessageDispatcher>();
    // Swaps the dispatcher while the members are being built, before the player and the playback
    // exist, so whatever they post goes into the queue. It must stay below dispatcher, which it
    // uses.
    std::shared_ptr<platform::MessageDispatcher> previous = platform::setMessageDispatcher (dispatcher);
    StoreLibrary library;
    TempFolder data;
    OfflineAudio audio { 44100.0, 512 };
    SamplePlayer player { *audio.setup };
    FakeRender render;
    // Built from the player and the data folder, so it has to be declared after both; it is then
    // also destroyed before them.
    PreviewPlayback playback;
    RecordingDisplay display;
    ExportInstrumentChoice plugin;
    juce::File pluginFile;
    std::int64_t projectId = 0, withNotes = 0, withoutNotes = 0, emptyClipTrack = 0, emptyClip = 0;
};

} // namespace sarnik::test
