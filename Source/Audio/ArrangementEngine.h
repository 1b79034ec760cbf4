#pragma once

// The audio-thread half of arrangement playback. Registered with the audio
// device, it owns the play position in samples, applies per-track volume,
// mute and solo, adds the arrangement's audio clips from its mix, applies the
// note volume and ends after the last sound. In voice mode it sends every
// due event sample-accurately to its voices; in sink mode it only keeps the
// clock and publishes where it is, from which the arrangement player
// schedules the notes to a MIDI device. Only its own snapshot of the
// programme and single atomic values cross to the audio thread.

#include "Audio/ArrangementAudioMix.h"
#include "Audio/ArrangementProgramme.h"
#include "Audio/ArrangementVoices.h"
#include "Audio/AudioSetup.h"
#include "Audio/ChannelPlan.h"

#include <atomic>

namespace sarnik
{

/** Play position in seconds at a block start and the millisecond counter then; a sequence lock. */
class ClockAnchor
{
public:
    void publish (double position, double milliseconds) noexcept;
    /** One consistent reading. */
    std::pair<double, double> read() const noexcept;

private:
    std::atomic<std::int32_t> sequence { 0 };
    std::atomic<double> position { 0.0 };
    std::atomic<double> milliseconds { 0.0 };
};

struct ArrangementTrackState
{
    std::atomic<float> gain { 1.0f };
    std::atomic<bool> mute { false };
    std::atomic<bool> solo { false };
    std::atomic<std::int32_t> parent { -1 };
};

std::int64_t secondsToSamples (double seconds, double rate) noexcept;
std::int32_t scaledChannelVolume (std::int32_t value, float gain, double exponent) noexcept;
double programmeEndSeconds (const ArrangementProgramme& programme);

class ArrangementEngine final : public juce::AudioIODeviceCallback
{
public:
    using VoiceFactory = std::function<std::unique_ptr<ArrangementVoice>()>;

    ArrangementEngine (AudioSetup& setup, double curveExponent, bool sinkMode, MillisecondClock clock = {},
                       VoiceFactory voices = {});
    ~ArrangementEngine() override;

    void setAudioMix (std::unique_ptr<ArrangementAudioMix> mix);
    void setLoopLength (double seconds);
    bool prepare (ArrangementProgrammePtr programme, const ArrangementChannelPlan& plan);
    void start (double seconds);
    void stop();
    void setTrackVolume (std::size_t track, float volume);
    void setTrackMute (std::size_t track, bool mute);
    void setTrackSolo (std::size_t track, bool solo);
    void setTrackParent (std::size_t track, std::int32_t parent);
    void setStartPosition (double seconds) noexcept { startPosition = seconds; }
    double startPositionSeconds() const noexcept { return startPosition.load(); }
    std::pair<double, double> clockAnchor() const noexcept { return anchor.read(); }
    std::int32_t takeUnreadableAudioCount();
    std::int32_t takeStretchLimitCount();
    float takeTrackPeak (std::int64_t track);

    bool isPlaying() const noexcept { return playing.load(); }
    /** The device stopped under a running play: not the end of the programme. */
    bool lostDevice() const noexcept { return deviceLost.load(); }
    /** The position has moved since the last start: the mix is primed and sound runs. */
    bool isAdvancing() const noexcept { return advancing.load(); }
    juce::String lastError() const { return error; }
    std::int64_t positionSamples() const noexcept { return position.load(); }
    double sampleRate() const noexcept { return rate.load(); }
    bool isSinkMode() const noexcept { return sinkMode; }
    double loopSeconds() const noexcept { return loopLength.load(); }
    ArrangementAudioMix* audioMix() const noexcept { return mix.get(); }

    void audioDeviceIOCallbackWithContext (const float* const*, int, float* const* outputs, int channels, int samples,
                                           const juce::AudioIODeviceCallbackContext&) override;
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    void audioDeviceStopped() override;

private:
    bool prepareForDevice (double sampleRate, int blockSize);
    void locate (double seconds);
    void chaseToPosition (double seconds);
    void dispatchEvent (std::size_t track, const ProgrammeEvent& event, int offset);
    void updateGains();
    void sendChannelVolumes (int offset);
    void resetVoices();

    AudioSetup& audioSetup;
    const bool sinkMode;
    juce::String error;
    ClockAnchor anchor;
    std::vector<std::unique_ptr<ArrangementVoice>> voices;
    std::unique_ptr<ArrangementAudioMix> mix;
    bool mixPrimed = false;
    std::vector<juce::AudioBuffer<float>> voiceBuffers;
    juce::AudioBuffer<float> output;
    std::vector<std::unique_ptr<ArrangementTrackState>> trackStates;
    ArrangementProgrammePtr programme;
    ArrangementChannelPlan plan;
    std::vector<std::size_t> cursors;
    std::vector<std::int64_t> loopBases;
    std::vector<std::int32_t> programmeVolumes, sentVolumes;
    std::vector<float> slotGains, trackGains;
    /** Per track, the routes of the plan that belong to it. */
    std::vector<std::vector<ArrangementChannelRoute>> trackRoutes;
    double curveExponent = 1.0;
    std::atomic<double> rate { 44100.0 };
    std::atomic<std::int64_t> position { 0 };
    double endSeconds = 1.5;
    std::atomic<double> startPosition { 0.0 };
    std::atomic<double> loopLength { 0.0 };
    int maximumBlock = 0;
    float lastMasterGain = 1.0f;
    std::atomic<bool> playing { false };
    std::atomic<bool> deviceLost { false };
    std::atomic<bool> advancing { false };
    bool registered = false;
    bool stopping = false;
    MillisecondClock clock;
    VoiceFactory makeVoice;
};

} // namespace sarnik
