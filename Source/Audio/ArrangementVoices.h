#pragma once

// What the arrangement engine and player send notes to: a voice renders
// sample-accurate messages into its own buffer on the audio thread; a MIDI
// sink sends at once or queues blocks stamped in milliseconds.

#include "Audio/MidiPort.h"
#include "Audio/SystemSynth.h"

#include <memory>

namespace sarnik
{

class ArrangementVoice
{
public:
    virtual ~ArrangementVoice() = default;
    virtual bool prepare (double sampleRate, int blockSize) = 0;
    virtual void sendMessage (std::uint8_t status, std::uint8_t data1, std::uint8_t data2, int sampleOffset) = 0;
    virtual void render (juce::AudioBuffer<float>& buffer, int sampleCount) = 0;
    virtual void reset() = 0;
    virtual std::int32_t errorCode() const = 0;
};

/** A voice of the built-in generator. */
std::unique_ptr<ArrangementVoice> makeSystemArrangementVoice();

class ArrangementMidiSink
{
public:
    virtual ~ArrangementMidiSink() = default;
    virtual bool open() = 0;
    /** Event positions are milliseconds after the start time. */
    virtual void sendBlock (const juce::MidiBuffer& block, juce::uint32 startTime) = 0;
    virtual void sendNow (const juce::MidiMessage& message) = 0;
    virtual void clearPending() = 0;
};

class JuceArrangementMidiSink final : public ArrangementMidiSink
{
public:
    JuceArrangementMidiSink (juce::String name, juce::String identifier, std::shared_ptr<MidiPorts> ports);
    ~JuceArrangementMidiSink() override;

    bool open() override;
    void sendBlock (const juce::MidiBuffer& block, juce::uint32 startTime) override;
    void sendNow (const juce::MidiMessage& message) override;
    void clearPending() override;

private:
    juce::String deviceName;
    juce::String deviceIdentifier;
    std::shared_ptr<MidiPorts> ports;
    std::unique_ptr<MidiPort> device;
};

} // namespace sarnik
