#pragma once

// The message-thread controller of one arrangement or scene preview: the
// request is prepared on a worker thread of its own, the result is refused
// with a reason code or started as an engine with its audio mix (and, for a
// MIDI output, a sink driven by an arrangement player), and a 30 Hz timer
// services the player, collects the audio counters and reports progress.
// Results come back through a posted call and count only while their
// generation is current. The worker is never killed: the preparation looks
// at a cancel flag between its steps and the destructor waits for it.

#include "Audio/ArrangementEngine.h"
#include "Audio/ArrangementPlayer.h"
#include "Audio/ArrangementPreparation.h"
#include "Audio/GainsAndMeters.h"
#include "Core/Platform/LatestRequestWorker.h"

#include <juce_events/juce_events.h>

#include <atomic>

namespace sarnik
{

class ArrangementPlayback final : public juce::Timer
{
public:
    enum State : std::int32_t
    {
        Idle = 0,
        Preparing = 1,
        Playing = 2
    };

    using Post = std::function<void (std::function<void()>)>;

    /** post hands a call to the message thread (callAsync by default); tests drain their own queue. */
    ArrangementPlayback (AudioSetup& setup, PlaybackTarget& target, Post post = {});
    ~ArrangementPlayback() override;

    std::function<void (const std::vector<ArrangementAutoInstrument>&)> onAutoInstruments;
    std::function<void()> onStateChanged;
    std::function<void()> onTick;

    void play (ArrangementRequest request, double startSeconds);
    void prepareAutoInstruments (ArrangementRequest request);
    void stop();
    void seek (double seconds);
    void setTrackStates (std::vector<bool> muted, std::vector<std::int32_t> parents);
    void setTrackMuted (std::int32_t track, bool muted);
    void setTrackSolo (std::int32_t track, bool solo);
    void setTrackVolume (std::int32_t track, float volume);
    double position() const;
    std::pair<std::vector<float>, std::vector<float>> trackMeters();
    std::vector<bool> tracksSharingChannel() const;
    std::map<std::int64_t, double> sceneClipProgress() const;
    double programmeLength() const;
    ArrangementCounts programmeCounts() const;

    State state() const noexcept { return currentState; }
    double storedPosition() const noexcept { return stored; }
    juce::String reason() const { return reasonCode; }
    std::int32_t unreadableAudioCount() const noexcept { return unreadable; }
    std::int32_t stretchLimitCount() const noexcept { return stretchLimit; }
    std::shared_ptr<const ArrangementProgramme> programme() const { return current; }
    ArrangementEngine* engine() const noexcept { return runningEngine.get(); }

    /** Builds the engine's mix; tests make it synchronous. */
    std::function<std::unique_ptr<ArrangementAudioMix>()> makeMix;
    /** Clocks and voices handed to the engine and player. */
    MillisecondClock clock;
    ArrangementEngine::VoiceFactory voiceFactory;
    /** True while a preparation job is queued or runs. */
    bool isWorking() const;

    void timerCallback() override;

private:
    void startPrepared (PreparedArrangement record, double startSeconds);
    void startEngine (PreparedArrangement record, double startSeconds);
    void stopEngine();
    void refuse (const juce::String& reason);
    void setState (State next);
    void applyTrackStates();
    /** A preparation on the worker; its answer runs on the message thread. */
    using Continuation = std::function<void()>;
    using Job = std::function<Continuation()>;
    void queueJob (Job job);

    AudioSetup& audioSetup;
    PlaybackTarget& playbackTarget;
    Post post;
    std::uint64_t playGeneration = 0;
    std::uint64_t instrumentGeneration = 0;
    State currentState = Idle;
    double stored = 0.0;
    bool startAtFirstSound = false;
    std::int32_t unreadable = 0;
    std::int32_t stretchLimit = 0;
    juce::String reasonCode;
    std::shared_ptr<const ArrangementProgramme> current;
    ArrangementChannelPlan plan;
    double loopSeconds = 0.0;
    std::int64_t loopTicks = 0;
    std::map<std::int64_t, std::int64_t> clipLengths;
    std::unique_ptr<ArrangementEngine> runningEngine;
    std::unique_ptr<JuceArrangementMidiSink> sink;
    std::unique_ptr<ArrangementPlayer> player;
    std::vector<bool> muted, solo;
    std::vector<float> volumes;
    std::vector<std::int32_t> parents;
    NoteActivityMeter noteActivity;
    std::vector<float> meterLevels, peakHolds;
    std::vector<std::int32_t> holdTicks;

    std::atomic<bool> cancelJobs { false };
    std::unique_ptr<sarnik::LatestRequestWorker<Job, Continuation>> worker;
};

} // namespace sarnik
