#pragma once

// What the playback tests share: settings in memory, an audio setup over the
// offline device, MIDI ports that record what is sent with a clock the test
// moves, and small WAV files with a click at a known frame.

#include "Audio/AudioSetup.h"
#include "Audio/OfflineDevice.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>

namespace sarnik::test
{

struct MemorySettings
{
    std::map<juce::String, juce::String> values;

    SettingsAccess access()
    {
        return { [this] (const juce::String& key) { return values.count (key) ? values[key] : juce::String(); },
                 [this] (const juce::String& key, const juce::String& value) { values[key] = value; } };
    }
};

/** An audio setup on the offline device at a rate and block size, opened. */
struct OfflineAudio
{
    explicit OfflineAudio (double rate = 48000.0, int block = 512)
    {
        settings.values["audio_sample_rate"] = juce::String (rate);
        settings.values["audio_buffer_size"] = juce::String (block);
        auto type = std::make_unique<OfflineDeviceType>();
        deviceType = type.get();
        setup = std::make_unique<AudioSetup> (settings.access(), std::move (type));
        EXPECT_EQ (setup->openError(), juce::String());
    }

    OfflineDevice& device() const { return *deviceType->device(); }

    /** Pumps and keeps the output of every block. */
    int pump (int blocks)
    {
        return device().pump (blocks, [this] (const juce::AudioBuffer<float>& block)
                              {
                                  const int at = captured.getNumSamples();
                                  captured.setSize (2, at + block.getNumSamples(), true, true, false);
                                  for (int c = 0; c < 2; ++c)
                                      captured.copyFrom (c, at, block, c, 0, block.getNumSamples());
                              });
    }

    MemorySettings settings;
    OfflineDeviceType* deviceType = nullptr;
    std::unique_ptr<AudioSetup> setup;
    juce::AudioBuffer<float> captured;
};

/** A moving millisecond counter. */
struct TestClock
{
    double now = 1000.0;
    MillisecondClock clock()
    {
        return [this] { return now; };
    }
};

struct SentMidi
{
    juce::MidiMessage message;
    /** The millisecond at which it is due; for an immediate send the clock's value then. */
    double due = 0.0;
    bool immediate = false;
};

/** MIDI ports that keep every message; the list is shared by every port opened. */
class RecordingMidiPorts final : public MidiPorts
{
public:
    explicit RecordingMidiPorts (std::vector<MidiDeviceInfo> list, TestClock* testClock = nullptr)
        : devices (std::move (list)), clock (testClock)
    {
    }

    std::vector<MidiDeviceInfo> outputs() override { return devices; }

    std::unique_ptr<MidiPort> open (const juce::String& identifier) override
    {
        for (const auto& d : devices)
            if (d.identifier == identifier && ! refuseOpen)
                return std::make_unique<Port> (*this);
        return nullptr;
    }

    std::vector<SentMidi> sent() const
    {
        std::lock_guard<std::mutex> guard (lock);
        return log;
    }

    void clear()
    {
        std::lock_guard<std::mutex> guard (lock);
        log.clear();
    }

    std::vector<MidiDeviceInfo> devices;
    bool refuseOpen = false;
    int clears = 0;

private:
    class Port final : public MidiPort
    {
    public:
        explicit Port (RecordingMidiPorts& p) : ports (p) {}
        void sendBlock (const juce::MidiBuffer& block, double start) override
        {
            std::lock_guard<std::mutex> guard (ports.lock);
            for (const auto metadata : block)
                ports.log.push_back ({ metadata.getMessage(), start + metadata.samplePosition, false });
        }
        void sendNow (const juce::MidiMessage& message) override
        {
            std::lock_guard<std::mutex> guard (ports.lock);
            ports.log.push_back ({ message, ports.clock != nullptr ? ports.clock->now : 0.0, true });
        }
        void clearPending() override
        {
            std::lock_guard<std::mutex> guard (ports.lock);
            ++ports.clears;
        }

    private:
        RecordingMidiPorts& ports;
    };

    TestClock* clock;
    mutable std::mutex lock;
    std::vector<SentMidi> log;
};

/** A 32-bit float WAV of `frames` frames, silent but for a click (full scale,
    `clickLength` frames) at `clickFrame`, or a tone burst when toneHz > 0. */
inline juce::File writeClickWav (const juce::File& file, double rate, int channels, int frames, int clickFrame,
                                 int clickLength = 1, double toneHz = 0.0)
{
    juce::AudioBuffer<float> buffer (channels, frames);
    buffer.clear();
    for (int c = 0; c < channels; ++c)
        for (int i = clickFrame; i < std::min (frames, clickFrame + clickLength); ++i)
            buffer.setSample (c, i, toneHz > 0 ? (float) (0.8 * std::sin (2.0 * juce::MathConstants<double>::pi * toneHz
                                                                           * (i - clickFrame) / rate))
                                               : 1.0f);
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), rate, (unsigned) channels, 32, {}, 0));
    EXPECT_NE (writer, nullptr);
    if (writer != nullptr)
        writer->writeFromAudioSampleBuffer (buffer, 0, frames);
    return file;
}

/** First frame whose magnitude reaches the threshold on channel 0, or -1. */
inline int firstLoudFrame (const juce::AudioBuffer<float>& buffer, float threshold, int from = 0)
{
    for (int i = from; i < buffer.getNumSamples(); ++i)
        if (std::abs (buffer.getSample (0, i)) >= threshold)
            return i;
    return -1;
}

inline int lastLoudFrame (const juce::AudioBuffer<float>& buffer, float threshold)
{
    for (int i = buffer.getNumSamples() - 1; i >= 0; --i)
        if (std::abs (buffer.getSample (0, i)) >= threshold)
            return i;
    return -1;
}

} // namespace sarnik::test
