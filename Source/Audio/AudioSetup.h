#pragma once

// The sound settings of the program. AudioSetup owns the one audio device
// manager everything plays through, opens the device the first time it is
// needed and follows the device's own changes; PlaybackTarget says where
// notes go: the built-in generator, a MIDI output device, or Automatic.
// Both read and write their settings through a small settings access, which
// the application binds to its settings table.

#include "Audio/MidiPort.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace sarnik
{

/** Read gives the empty text for an absent key; write returns at once. */
struct SettingsAccess
{
    std::function<juce::String (const juce::String&)> read;
    std::function<void (const juce::String&, const juce::String&)> write;
};

/** 0 no output, 1 the built-in sound generator, 2 a MIDI output device. */
using PlaybackOutputKind = std::int32_t;

class AudioSetup final : private juce::ChangeListener
{
public:
    /** With a device type, only that type is offered (an offline device for
        renders and tests); without one the system's own types. */
    explicit AudioSetup (SettingsAccess settings, std::unique_ptr<juce::AudioIODeviceType> deviceType = nullptr);
    ~AudioSetup() override;

    std::function<void()> onBeforeChange;
    std::function<void()> onDeviceChanged;

    /** Opens the device on the first call; later calls answer the remembered text. */
    juce::String openError();
    juce::String setOutputDevice (const juce::String& name);
    juce::String setSampleRate (double rate);
    juce::String setBufferSize (int size);
    void setSynthVolume (float volume);
    float synthVolume() const noexcept { return volume.load(); }

    juce::String savedDeviceName() const { return savedName; }
    double askedSampleRate() const noexcept { return askedRate; }
    int askedBufferSize() const noexcept { return askedSize; }
    juce::StringArray outputDeviceNames();
    juce::Array<double> availableSampleRates();
    juce::Array<int> availableBufferSizes();
    juce::String fallbackNotice() const;
    juce::String describeDevice();
    juce::AudioDeviceManager& deviceManager() noexcept { return manager; }

    /** The change notice of the device manager, also callable directly. */
    void deviceManagerChanged();

    /** The setting texts as read. */
    static double readRateText (const juce::String& text);
    static int readSizeText (const juce::String& text);
    static float readVolumeText (const juce::String& text);
    static bool approximatelyEqual (double a, double b) noexcept;

private:
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    juce::String openDevice();
    juce::String chooseDeviceName();
    void saveSettings();

    SettingsAccess settings;
    juce::AudioDeviceManager manager;
    juce::String savedName;
    double askedRate = 0.0;
    int askedSize = 0;
    juce::String missingName;
    juce::String lastOpenError;
    bool opened = false;
    juce::String identity;
    bool identitySeen = false;
    std::atomic<float> volume { 0.8f };
};

/** True where the built-in sound generator can play. */
bool builtInSynthAvailable();

/** 2 for target 1 (MIDI), the fallback otherwise. */
PlaybackOutputKind outputKindForTarget (std::int32_t target, PlaybackOutputKind fallback);

class PlaybackTarget
{
public:
    PlaybackTarget (SettingsAccess settings, std::shared_ptr<MidiPorts> ports = systemMidiPorts());

    std::function<void()> onBeforeChange;

    /** 0 the built-in generator, 1 a MIDI output device. */
    std::int32_t target() const;
    void setTarget (std::int32_t value);
    std::vector<MidiDeviceInfo> availableMidiOutputs() const;
    juce::String savedMidiDevice() const { return midiDevice; }
    void setMidiDevice (const juce::String& identifier);
    MidiDeviceInfo resolveMidiDevice() const;
    static juce::StringArray menuItems (const std::vector<MidiDeviceInfo>& devices);
    static juce::String deviceForItem (const std::vector<MidiDeviceInfo>& devices, int item);
    juce::String problemText() const;
    juce::String describe() const;
    MidiPorts& ports() const { return *midiPorts; }
    std::shared_ptr<MidiPorts> sharedPorts() const { return midiPorts; }

private:
    SettingsAccess settings;
    std::shared_ptr<MidiPorts> midiPorts;
    juce::String targetText;
    juce::String midiDevice;
};

} // namespace sarnik
