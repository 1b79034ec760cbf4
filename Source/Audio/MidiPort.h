#pragma once

// The MIDI output devices of the system behind two small interfaces, so that
// the note outputs and the arrangement sink can be driven by a recording port
// in tests: a port sends at once or queues blocks stamped on the millisecond
// counter, which its own background sender delivers on time.

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace sarnik
{

struct MidiDeviceInfo
{
    juce::String name;
    juce::String identifier;
};

class MidiPort
{
public:
    virtual ~MidiPort() = default;
    /** Event positions are milliseconds after startMilliseconds (the JUCE millisecond counter). */
    virtual void sendBlock (const juce::MidiBuffer& block, double startMilliseconds) = 0;
    virtual void sendNow (const juce::MidiMessage& message) = 0;
    /** Drops every queued message not yet sent. */
    virtual void clearPending() = 0;
};

class MidiPorts
{
public:
    virtual ~MidiPorts() = default;
    /** In the order the system lists them. */
    virtual std::vector<MidiDeviceInfo> outputs() = 0;
    /** The opened port with its background sender running, or null. */
    virtual std::unique_ptr<MidiPort> open (const juce::String& identifier) = 0;
};

/** The system's MIDI outputs through JUCE. */
std::shared_ptr<MidiPorts> systemMidiPorts();

/** The millisecond counter every party of the playback stamps times with. */
using MillisecondClock = std::function<double()>;
MillisecondClock systemMillisecondClock();

} // namespace sarnik
