#pragma once

// The note outputs behind the clip player: a MIDI output device, scheduled
// ahead on the millisecond counter, or the built-in sound generator rendering
// into the audio device. Both chase the state at a start position, follow the
// note volume while playing and silence what they used when they stop.

#include "Audio/AudioSetup.h"
#include "Audio/Programme.h"
#include "Audio/SystemSynth.h"

#include <atomic>
#include <memory>

namespace sarnik
{

/** Multiplies sample i of every channel by last + (next - last) * i / count; the
    last gain becomes next. A block flagged silent is left alone. */
void rampBufferGain (juce::AudioBuffer<float>& block, int count, float& lastGain, float nextGain);

class PlaybackOutput
{
public:
    virtual ~PlaybackOutput() = default;
    /** Empty when ready; the text stays in the output. */
    virtual juce::String open() = 0;
    virtual void play (ClipProgrammePtr programme, double startSeconds, bool loop) = 0;
    /** Every timer tick on the message thread. */
    virtual void service() = 0;
    virtual void stop() = 0;
    virtual bool isPlaying() = 0;
    virtual juce::String deviceName() = 0;
    virtual PlaybackOutputKind kind() const = 0;
    virtual std::int32_t errorCode() const { return 0; }
};

class MidiDeviceOutput final : public PlaybackOutput
{
public:
    using Clock = std::function<juce::uint32()>;
    MidiDeviceOutput (MidiDeviceInfo device, AudioSetup* setup, MidiPorts& ports, Clock clock = {});
    ~MidiDeviceOutput() override;

    juce::String open() override;
    void play (ClipProgrammePtr programme, double startSeconds, bool loop) override;
    void service() override;
    void stop() override;
    bool isPlaying() override;
    juce::String deviceName() override;
    PlaybackOutputKind kind() const override { return 2; }

    /** Sends the note volume when it changed since it was last sent. */
    void syncMasterVolume();
    /** F0 7F 7F 04 01 lsb msb F7 for a volume 0..1. */
    static juce::MidiMessage masterVolumeMessage (float volume);

private:
    MidiDeviceInfo device;
    AudioSetup* audioSetup;
    MidiPorts& midiPorts;
    Clock now;
    std::unique_ptr<MidiPort> port;
    juce::String openedName;
    juce::String error = "not opened yet";
    juce::uint32 endTime = 0;
    juce::uint32 nextLoopStart = 0;
    bool looping = false;
    juce::MidiBuffer programmeBlock;
    double loopLength = 0.0;
    std::vector<int> usedChannels;
    float lastVolume = -1.0f;
};

class SynthOutput final : public PlaybackOutput, private juce::AudioIODeviceCallback
{
public:
    explicit SynthOutput (AudioSetup& setup);
    ~SynthOutput() override;

    juce::String open() override;
    void play (ClipProgrammePtr programme, double startSeconds, bool loop) override;
    void service() override {}
    void stop() override;
    bool isPlaying() override { return ! stopped.load(); }
    juce::String deviceName() override { return juce::String (synth.name()); }
    PlaybackOutputKind kind() const override { return 1; }
    std::int32_t errorCode() const override { return 0; }

private:
    void audioDeviceIOCallbackWithContext (const float* const*, int, float* const* outputs, int channels, int samples,
                                           const juce::AudioIODeviceCallbackContext&) override;
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    void audioDeviceStopped() override;
    void detach();

    AudioSetup& audioSetup;
    SystemSynth synth;
    juce::String error = "not opened yet";
    juce::String preparedDevice;
    bool attached = false;
    ClipProgrammePtr programme;
    std::size_t nextEvent = 0;
    double position = 0.0;
    bool looping = false;
    float lastGain = 1.0f;
    std::atomic<bool> stopped { true };
    juce::AudioBuffer<float> block;
};

} // namespace sarnik
