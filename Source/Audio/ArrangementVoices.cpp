/*
 * Connects the arrangement's two kinds of note output to their devices. One class forwards
 * sample-stamped messages and rendering to a SystemSynth it owns; the other passes blocks and
 * single messages to a MIDI port. The port exists only after a successful open, and until then
 * sending and clearing do nothing.
 */
#include "Audio/ArrangementVoices.h"

namespace sarnik
{
namespace
{
class SystemArrangementVoice final : public ArrangementVoice
{
public:
    // The synth reports a failed preparation as text, so an empty result means success.
    bool prepare (double sampleRate, int blockSize) override { return synth.prepare (sampleRate, blockSize).empty(); }
    void sendMessage (std::uint8_t status, std::uint8_t data1, std::uint8_t data2, int offset) override
    {
        synth.send (status, data1, data2, offset);
    }
    void render (juce::AudioBuffer<float>& buffer, int count) override { synth.render (buffer, 0, count); }
    void reset() override { synth.reset(); }
    std::int32_t errorCode() const override { return synth.errorCode(); }

private:
    SystemSynth synth;
};
} // namespace

std::unique_ptr<ArrangementVoice> makeSystemArrangementVoice()
{
    return std::make_unique<SystemArrangementVoice>();
}

JuceArrangementMidiSink::JuceArrangementMidiSink (juce::String name, juce::String identifier,
                                                  std::shared_ptr<MidiPorts> p)
    : deviceName (std::move (name)), deviceIdentifier (std::move (identifier)), ports (std::move (p))
{
}

JuceArrangementMidiSink::~JuceArrangementMidiSink()
{
    if (device != nullptr)
        device->clearPending();
    device.reset();
}

bool JuceArrangementMidiSink::open()
{
    // The old port is released before the new one is requested, so a failed reopen leaves no
    // device and later sends are dropped.
    device.reset();
    if (ports != nullptr)
        device = ports->open (deviceIdentifier);
    return device != nullptr;
}

void JuceArrangementMidiSink::sendBlock (const juce::MidiBuffer& block, juce::uint32 startTime)
{
    if (device != nullptr)
        device->sendBlock (block, (double) startTime);
}

void JuceArrangementMidiSink::sendNow (const juce::MidiMessage& message)
{
    if (device != nullptr)
        device->sendNow (message);
}

void JuceArrangementMidiSink::clearPending()
{
    if (device != nullptr)
        device->clearPending();
}

} // namespace sarnik
