// The arrangement playback controller and the arrangement player: states,
// generations, refusals with their reasons, a device lost while playing, a
// controller destroyed while it prepares, and the notes scheduled to a MIDI
// device on the engine's clock.

#include "Audio/ArrangementPlayback.h"
#include "PlaybackTestSupport.h"

#include <thread>

namespace
{
using namespace sarnik;
using namespace sarnik::test;

/** Voices that keep nothing: the controller tests look at states, not sound. */
struct QuietVoice final : ArrangementVoice
{
    bool prepare (double, int) override { return true; }
    void sendMessage (std::uint8_t, std::uint8_t, std::uint8_t, int) override {}
    void render (juce::AudioBuffer<float>& b, int n) override
    {
        // Channels 0 and 1 are cleared without a check, so the caller must hand over a buffer with
        // at least two channels.
        for (int c = 0; c < 2; ++c)
            b.clear (c, 0, n);
    }
    void reset() override {}
    std::int32_t errorCode() const override { return 0; }
};

// Drives the controller without a message loop. Calls it posts land in a list that drain() runs on
// the test thread, and pump() moves the offline device and the test clock together, so the test
// decides when results arrive and when time passes.
struct PlaybackRig
{
    // The recording ports take the address of clock, so clock must stay declared above ports. The
    // setting is written before the target is built from it.
    explicit PlaybackRig (bool midi = false)
        : ports (std::make_shared<RecordingMidiPorts> (std::vector<MidiDeviceInfo> { { "Synth", "s" } }, &clock))
    {
        targetSettings.values["playback_target"] = midi ? "midi" : "synth";
        target = std::make_unique<PlaybackTarget> (targetSettings.access(), ports);
        // Stands in for a message queue. The worker may call it while the test thread reads the
        // list, hence the lock.
        playback = std::make_unique<ArrangementPlayback> (*audio.setup, *target, [this] (std::function<void()> call)
                                                           {
                                                               std::lock_guard<std::mutex> guard (lock);
                                                               posted.push_back (std::move (call));
                                                           });
        playback->makeMix = [] { return std::make_unique<ArrangementAudioMix> (true); };
        playback->clock = clock.clock();
        playback->voiceFactory = [] { return std::make_unique<QuietVoice>(); };
        playback->onStateChanged = [this] { states.push_back (playback->state()); };
    }

    /** Waits for the worker and runs what it posted. */
    void drain()
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (20);
        // Both conditions are needed: the worker can have ended while its result still waits in
        // the list, and the controller has not seen that result until it is run.
        while ((playback->isWorking() || pending() > 0) && std::chrono::steady_clock::now() < end)
        {
            std::vector<std::function<void()>> calls;
            {
                // The calls are swapped out under the lock but run after it is released.
                // std::mutex is not recursive, so a call that posted again while the lock was held
                // would deadlock.
                std::lock_guard<std::mutex> guard (lock);
                calls.swap (posted);
            }
            for (auto& c : calls)
                c();
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
        EXPECT_FALSE (playback->isWorking() || pending() > 0) << "the preparation did not end within 20 s";
    }

    // Takes the lock itself, so code that already holds the lock must not call it.
    std::size_t pending()
    {
        std::lock_guard<std::mutex> guard (lock);
        return posted.size();
    }

    void pump (int blocks)
    {
        for (int i = 0; i < blocks; ++i)
        {
            // A null engine or mix just skips the filling; the block and the clock step still
            // follow. Filling comes first, so that the block finds its audio ready.
            if (auto* engine = playback->engine())
                if (auto* mix = engine->audioMix())
                    mix->fillAhead();
            audio.pump (1);
            // One block of 512 frames at 48000 Hz lasts 10.67 ms. The numbers are written out, so
            // on a device with another size or rate this clock would drift from the audio.
            clock.now += 1000.0 * 512 / 48000.0;
        }
    }

    OfflineAudio audio;
    TestClock clock;
    MemorySettings targetSettings;
    std::shared_ptr<RecordingMidiPorts> ports;
    std::unique_ptr<PlaybackTarget> target;
    std::mutex lock;
    std::vector<std::function<void()>> posted;
    // Declared after the ports, the target, the lock and the list. Members are destroyed in
    // reverse order, so all of these still exist while the controller's destructor runs.
    std::unique_ptr<ArrangementPlayback> playback;
    std::vector<ArrangementPlayback::State> states;
};

// Builds one track with one clip at beat 0. Each note lasts 480 ticks on key 60; with 960 ticks to
// a beat that is 0.25 s at the default tempo of 120.
ArrangementRequest requestWithNotes (std::vector<std::pair<std::int64_t, std::string>> notes, std::string tempo = "120")
{
    ArrangementRequest request;
    request.tempoText = std::move (tempo);
    request.tracks.resize (1);
    request.tracks[0].name = "Keys";
    ArrangementClip clip;
    clip.time = "0";
    clip.timeUnit = "beats";
    for (const auto& [tick, vel] : notes)
    {
        sarnik::SoundingNote n;
        n.time = tick;
        n.duration = 480;
        n.key = 60;
        n.vel = vel;
        clip.notes.push_back (n);
    }
    request.tracks[0].clips.push_back (clip);
    return request;
}
} // namespace

TEST (ArrangementPlayback, onlyTheCurrentResultStartsAndAStopDropsTheOneInFlight)
{
    PlaybackRig rig;
    rig.playback->play (requestWithNotes ({ { 0, "0.8" } }), 0.0);
    // Replaces the request that is still being prepared. The two requests differ in their note
    // count, so the count of 2 below shows which result was started.
    rig.playback->play (requestWithNotes ({ { 0, "0.8" }, { 960, "0.8" } }), 0.0);
    EXPECT_EQ (rig.playback->state(), ArrangementPlayback::Preparing);
    rig.drain();
    EXPECT_EQ (rig.playback->state(), ArrangementPlayback::Playing);
    EXPECT_EQ (rig.playback->programme()->tracks[0].programme.noteCount, 2u);
    // One Preparing for two calls of play(): the second call does not announce a state that
    // already holds.
    EXPECT_EQ (rig.states, (std::vector<ArrangementPlayback::State> { ArrangementPlayback::Preparing, ArrangementPlayback::Playing }));

    rig.playback->play (requestWithNotes ({ { 0, "0.8" } }), 0.0);
    // The stop comes before drain(), so the result of this play is still on its way. Running it
    // afterwards must leave the controller idle, and with an empty reason, since a stop is not a
    // refusal.
    rig.playback->stop();
    EXPECT_EQ (rig.playback->state(), ArrangementPlayback::Idle);
    rig.drain();
    EXPECT_EQ (rig.playback->state(), ArrangementPlayback::Idle);
    EXPECT_EQ (rig.playback->reason(), juce::String());

    rig.playback->play (requestWithNotes ({ { 0, "0.8" } }), 0.0);
    // Seeking during the preparation moves the start that was given to play(). No block is pumped,
    // so the position is exactly 0.25.
    rig.playback->seek (0.25);
    rig.drain();
    EXPECT_DOUBLE_EQ (rig.playback->position(), 0.25);
}

TEST (ArrangementPlayback, startingAtTheFirstSoundNeedsASoundingNote)
{
    PlaybackRig rig;
    auto silent = requestWithNotes ({});
    silent.startAtFirstSound = true;
    rig.playback->play (std::move (silent), 0.0);
    rig.drain();
    EXPECT_EQ (rig.playback->state(), ArrangementPlayback::Idle);
    EXPECT_EQ (rig.playback->reason(), "nothing_to_play");

    // Tick 5760 is beat 6, which is 3.0 s at 120. That replaces the start of 0.0 passed to play().
    auto later = requestWithNotes ({ { 5760, "0.5" } });
    later.startAtFirstSound = true;
    rig.playback->play (std::move (later), 0.0);
    rig.drain();
    EXPECT_EQ (rig.playback->state(), ArrangementPlayback::Playing);
    EXPECT_DOUBLE_EQ (rig.playback->storedPosition(), 3.0);
}

TEST (ArrangementPlayback, theEndOfTheProgrammeIsIdleButALostDeviceIsAReason)
{
    PlaybackRig rig;
    rig.playback->play (requestWithNotes ({ { 0, "0.8" } }), 0.0);
    rig.drain();
    // 200 blocks are about 2.1 s, well past the single note's end at 0.25 s. The end is picked up
    // by the timer callback, called by hand here.
    rig.pump (200);
    rig.playback->timerCallback();
    EXPECT_EQ (rig.playback->state(), ArrangementPlayback::Idle);
    EXPECT_EQ (rig.playback->reason(), juce::String());

    // The second note sits at beat 100, or 50 s. Ten blocks cover about 0.1 s, so the programme
    // cannot have ended and the idle state must come from the lost device.
    rig.playback->play (requestWithNotes ({ { 0, "0.8" }, { 96000, "0.8" } }), 0.0);
    rig.drain();
    rig.pump (10);
    rig.audio.device().lose();
    rig.playback->timerCallback();
    EXPECT_EQ (rig.playback->state(), ArrangementPlayback::Idle);
    EXPECT_EQ (rig.playback->reason(), "audio_device_required");
}

TEST (ArrangementPlayback, aMidiOutputThatCannotOpenIsRefused)
{
    PlaybackRig rig (true);
    rig.ports->refuseOpen = true;
    rig.playback->play (requestWithNotes ({ { 0, "0.8" } }), 0.0);
    rig.drain();
    EXPECT_EQ (rig.playback->reason(), "midi_output_unavailable");
    EXPECT_EQ (rig.playback->state(), ArrangementPlayback::Idle);
}

TEST (ArrangementPlayback, destroyingItWhilePreparingEndsTheWorkAndCallsNothing)
{
    auto rig = std::make_unique<PlaybackRig>();
    std::vector<std::pair<std::int64_t, std::string>> many;
    // 20000 notes on each of 61 tracks make 1.22 million, enough work that the controller should
    // still be preparing when it is destroyed.
    for (int i = 0; i < 20000; ++i)
        many.emplace_back ((std::int64_t) i * 10, "0.5");
    auto request = requestWithNotes (many);
    // Many tracks, each quick to build: the cancel is looked at between tracks.
    for (int t = 0; t < 60; ++t)
        request.tracks.push_back (request.tracks[0]);
    bool called = false;
    rig->playback->onAutoInstruments = [&] (const auto&) { called = true; };
    rig->playback->play (std::move (request), 0.0);
    std::this_thread::sleep_for (std::chrono::milliseconds (20));
    const auto started = juce::Time::getMillisecondCounterHiRes();
    // Destroys just the controller. The rig and its list stay, so calls posted earlier can be run
    // afterwards, as a message loop would do; they must not reach the callback.
    rig->playback.reset();
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 2000.0);
    for (auto& call : rig->posted)
        call();
    EXPECT_FALSE (called);
}

TEST (ArrangementPlayer, notesWaitForTheEngineAndAreStampedOnItsClock)
{
    PlaybackRig rig (true);
    // A held note at the start and one at 0.25 s.
    auto request = requestWithNotes ({ { 0, "0.8" }, { 480, "0.8" } });
    // 960 ticks are 0.5 s, so this note is still sounding at the start position of 0.2 s and has
    // to be struck again there. The other note gets its own key to keep the two apart.
    request.tracks[0].clips[0].notes[0].duration = 960;
    request.tracks[0].clips[0].notes[1].key = 64;
    rig.playback->play (std::move (request), 0.2);
    rig.drain();
    ASSERT_EQ (rig.playback->state(), ArrangementPlayback::Playing);
    // Drops what was sent while starting, so the checks below see what the timer callback sends.
    rig.ports->clear();
    rig.playback->timerCallback();
    for (const auto& s : rig.ports->sent())
        EXPECT_FALSE (s.message.isNoteOn()) << "nothing is scheduled before the engine moves";
    // One block gives the engine a clock anchor: a position in seconds and the clock time in
    // milliseconds that belongs to it.
    rig.pump (1);
    const auto [position, ms] = rig.playback->engine()->clockAnchor();
    rig.playback->timerCallback();
    std::vector<SentMidi> ons;
    for (const auto& s : rig.ports->sent())
        if (s.message.isNoteOn())
            ons.push_back (s);
    ASSERT_EQ (ons.size(), 2u);
    // The due time is counted from the anchor. Were the anchor at position 0.2, the note at 0.25 s
    // would be due 50 ms after it.
    EXPECT_NEAR (ons[1].due, ms + (0.25 - position) * 1000.0, 1.0);

    rig.ports->clear();
    rig.playback->stop();
    int volumes = 0;
    // Controller 7 is the channel volume. The programme has a single track, yet all 16 channels
    // are expected to be set back to 100.
    for (const auto& s : rig.ports->sent())
        if (s.message.isController() && s.message.getControllerNumber() == 7)
        {
            EXPECT_EQ (s.message.getControllerValue(), 100);
            ++volumes;
        }
    EXPECT_EQ (volumes, 16) << "every channel gets its volume back at the stop";
}
