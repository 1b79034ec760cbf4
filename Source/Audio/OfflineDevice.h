#pragma once

// An audio device without a sound card: the device manager opens and starts it
// like any other, and whoever holds it pumps blocks through the registered
// callbacks at the chosen rate and size. Offline renders, the benchmark and
// the tests run the players through it with JUCE's own callback path.

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <functional>

namespace sarnik
{

class OfflineDeviceType;

class OfflineDevice final : public juce::AudioIODevice
{
public:
    OfflineDevice();
    ~OfflineDevice() override;

    juce::StringArray getOutputChannelNames() override { return { "Left", "Right" }; }
    juce::StringArray getInputChannelNames() override { return {}; }
    juce::Array<double> getAvailableSampleRates() override { return { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0 }; }
    juce::Array<int> getAvailableBufferSizes() override { return { 32, 64, 128, 256, 441, 480, 512, 1024, 2048, 4096 }; }
    int getDefaultBufferSize() override { return 512; }
    juce::String open (const juce::BigInteger& inputChannels, const juce::BigInteger& outputChannels, double sampleRate,
                       int bufferSizeSamples) override;
    void close() override;
    bool isOpen() override { return opened; }
    void start (juce::AudioIODeviceCallback* callback) override;
    void stop() override;
    bool isPlaying() override { return callback.load() != nullptr; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return bufferSize; }
    double getCurrentSampleRate() override { return sampleRate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return 3; }
    juce::BigInteger getActiveInputChannels() const override { return 0; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

    /** Runs the callback for that many blocks of the current size; each block's
        output is handed to the sink when one is given. Answers the blocks run
        (0 while stopped). Call from one thread at a time: that thread is the
        audio thread. */
    int pump (int blocks, const std::function<void (const juce::AudioBuffer<float>&)>& sink = {});
    /** The device went away while running: the callback hears it stopped. */
    void lose();
    /** Frames pumped since the device last started. */
    std::int64_t framesPumped() const noexcept { return pumped.load(); }

private:
    friend class OfflineDeviceType;
    OfflineDeviceType* owner = nullptr;
    std::atomic<juce::AudioIODeviceCallback*> callback { nullptr };
    juce::AudioBuffer<float> output;
    double sampleRate = 48000.0;
    int bufferSize = 512;
    bool opened = false;
    std::atomic<std::int64_t> pumped { 0 };
};

class OfflineDeviceType final : public juce::AudioIODeviceType
{
public:
    OfflineDeviceType();
    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool wantInputNames) const override;
    int getDefaultDeviceIndex (bool) const override { return 0; }
    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override;
    bool hasSeparateInputsAndOutputs() const override { return true; }
    juce::AudioIODevice* createDevice (const juce::String& outputDeviceName, const juce::String& inputDeviceName) override;

    /** The device last created while it lives, else null. */
    OfflineDevice* device() const noexcept { return current; }

private:
    friend class OfflineDevice;
    OfflineDevice* current = nullptr;
};

} // namespace sarnik
