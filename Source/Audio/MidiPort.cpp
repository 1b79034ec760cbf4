/*
 * Puts JUCE's MIDI outputs behind the port interfaces. Opening an identifier gives a port that
 * owns its device and keeps the device's background sender running for as long as the port lives.
 * Queued blocks carry a start time on JUCE's millisecond counter, which is also what the clock
 * here returns, so a time computed from that clock can be passed on unchanged.
 */
#include "Audio/MidiPort.h"

#include <juce_audio_devices/juce_audio_devices.h>

namespace sarnik
{
namespace
{
class JuceMidiPort final : public MidiPort
{
public:
    explicit JuceMidiPort (std::unique_ptr<juce::MidiOutput> output) : device (std::move (output))
    {
        device->startBackgroundThread();
    }

    ~JuceMidiPort() override
    {
        // Emptied before the thread stops, so that nothing still queued goes out during the
        // shutdown.
        device->clearAllPendingMessages();
        device->stopBackgroundThread();
    }

    void sendBlock (const juce::MidiBuffer& block, double startMilliseconds) override
    {
        // At 1000 samples per second one event position is one millisecond.
        device->sendBlockOfMessages (block, startMilliseconds, 1000.0);
    }

    void sendNow (const juce::MidiMessage& message) override { device->sendMessageNow (message); }
    void clearPending() override { device->clearAllPendingMessages(); }

private:
    std::unique_ptr<juce::MidiOutput> device;
};

class JuceMidiPorts final : public MidiPorts
{
public:
    std::vector<MidiDeviceInfo> outputs() override
    {
        std::vector<MidiDeviceInfo> list;
        for (const auto& d : juce::MidiOutput::getAvailableDevices())
            list.push_back ({ d.name, d.identifier });
        return list;
    }

    std::unique_ptr<MidiPort> open (const juce::String& identifier) override
    {
        if (identifier.isEmpty())
            return nullptr;
        auto device = juce::MidiOutput::openDevice (identifier);
        if (device == nullptr)
            return nullptr;
        return std::make_unique<JuceMidiPort> (std::move (device));
    }
};
} // namespace

std::shared_ptr<MidiPorts> systemMidiPorts()
{
    return std::make_shared<JuceMidiPorts>();
}

MillisecondClock systemMillisecondClock()
{
    return [] { return (double) juce::Time::getMillisecondCounter(); };
}

} // namespace sarnik
