/*
 * Plays a clip's timed events through a MIDI device or through a synth rendered in the audio
 * callback. The MIDI path converts the events to millisecond blocks in play, then relies on
 * regular service calls to queue further loop passes and follow the volume. The synth path walks
 * the same events by index and position on the audio thread, so play and stop take the callback
 * off before they touch that state. Both need a successful open first, and both send the chased
 * events when starting past zero.
 */
#include "Audio/NoteOutputs.h"

#include "Audio/ControllerChase.h"

#include <cmath>

namespace sarnik
{
namespace
{
juce::MidiMessage messageOf (const ProgrammeEvent& e)
{
    const int kind = e.status & 0xF0;
    // Program change and channel pressure have a single data byte, so they need the shorter
    // message.
    if (kind == 0xC0 || kind == 0xD0)
        return juce::MidiMessage (e.status, e.data1);
    return juce::MidiMessage (e.status, e.data1, e.data2);
}

std::int32_t signedDifference (juce::uint32 a, juce::uint32 b)
{
    // The unsigned subtraction wraps, so the order survives a counter overflow: a = 5 and b =
    // 0xFFFFFFFB give 10. This holds while the two times are less than 2^31 ms apart.
    return (std::int32_t) (a - b);
}
} // namespace

void rampBufferGain (juce::AudioBuffer<float>& block, int count, float& lastGain, float nextGain)
{
    if (! block.hasBeenCleared() && count > 0)
    {
        // The last sample stays one step short of nextGain, and the following block starts exactly
        // there, so the ramp has no jump at the seam.
        const float step = (nextGain - lastGain) / (float) count;
        for (int c = 0; c < block.getNumChannels(); ++c)
        {
            auto* data = block.getWritePointer (c);
            for (int i = 0; i < count && i < block.getNumSamples(); ++i)
                data[i] *= lastGain + step * (float) i;
        }
    }
    // Taken over for a silent block too, so that the next audible one does not ramp from an
    // outdated volume.
    lastGain = nextGain;
}

MidiDeviceOutput::MidiDeviceOutput (MidiDeviceInfo d, AudioSetup* setup, MidiPorts& ports, Clock clock)
    : device (std::move (d)), audioSetup (setup), midiPorts (ports), now (std::move (clock))
{
    if (! now)
        now = [] { return juce::Time::getMillisecondCounter(); };
}

MidiDeviceOutput::~MidiDeviceOutput()
{
    // Must come before the port is released, because it sends the silencing messages through it.
    stop();
    port.reset();
}

juce::String MidiDeviceOutput::open()
{
    if (device.identifier.isEmpty())
        error = "No MIDI output device is available";
    else
    {
        port.reset();
        port = midiPorts.open (device.identifier);
        if (port == nullptr)
            error = "The MIDI output device could not be opened";
        else
        {
            openedName = device.name;
            error.clear();
        }
    }
    return error;
}

juce::MidiMessage MidiDeviceOutput::masterVolumeMessage (float volume)
{
    // The 14-bit value is split into 7-bit halves: 0.5 gives 8192, sent as 00 40, and 1.0 gives
    // 16384, limited to 16383 and sent as 7F 7F.
    const int value = juce::jlimit (0, 16383, (int) std::lround (volume * 16384.0f));
    const juce::uint8 bytes[] = { 0xF0, 0x7F, 0x7F, 0x04, 0x01, (juce::uint8) (value & 0x7F),
                                  (juce::uint8) ((value >> 7) & 0x7F), 0xF7 };
    return juce::MidiMessage (bytes, (int) sizeof bytes);
}

void MidiDeviceOutput::syncMasterVolume()
{
    if (audioSetup == nullptr || port == nullptr)
        return;
    const float v = audioSetup->synthVolume();
    if (v != lastVolume)
    {
        port->sendNow (masterVolumeMessage (v));
        lastVolume = v;
    }
}

void MidiDeviceOutput::play (ClipProgrammePtr programme, double start, bool loop)
{
    if (port == nullptr || programme == nullptr)
        return;
    // Silences the previous clip and sets lastVolume back to -1, so the sync after it sends the
    // volume again.
    stop();
    syncMasterVolume();
    juce::MidiBuffer startBlock;
    programmeBlock.clear();
    // Added before the clip's own events: the buffer keeps insertion order at equal positions, so
    // the chased state arrives ahead of notes at the start position.
    if (start > 0)
        for (const auto& e : chaseEventsBefore (programme->events, start))
            startBlock.addEvent (messageOf (e), 0);
    bool used[16] = {};
    for (const auto& e : programme->events)
    {
        // Leaving at the first late event relies on the events being sorted by time.
        if (e.seconds > longestProgrammeSeconds)
            break;
        const auto message = messageOf (e);
        // The full pass is kept for repeats, while the start block is shifted: with start 2.0, an
        // event at 2.5 s lands at 2500 here and at 500 there.
        programmeBlock.addEvent (message, (int) (e.seconds * 1000.0));
        if (e.seconds >= start)
            startBlock.addEvent (message, (int) ((e.seconds - start) * 1000.0));
        // Events before the start are marked as well, which covers the channels of the chased
        // ones.
        used[e.status & 0x0F] = true;
    }
    usedChannels.clear();
    for (int c = 0; c < 16; ++c)
        if (used[c])
            usedChannels.push_back (c);
    const juce::uint32 base = now() + 50;
    port->sendBlock (startBlock, (double) base);
    looping = loop && programme->loopLength > 0;
    loopLength = programme->loopLength;
    // With a loop of 8 s started at 2 s, the second pass begins 6000 ms after base. The step
    // through a 64-bit integer keeps a negative difference well defined when it wraps to unsigned.
    nextLoopStart = base + (juce::uint32) (juce::int64) ((loopLength - start) * 1000.0);
    endTime = base + (juce::uint32) (juce::int64) ((std::min (programme->length - start, longestProgrammeSeconds) + 1.5)
                                                   * 1000.0);
    // Zero means not playing in isPlaying, so an end time that wraps to exactly zero moves by one
    // millisecond.
    if (endTime == 0)
        endTime = 1;
}

void MidiDeviceOutput::service()
{
    if (port == nullptr)
        return;
    if (isPlaying())
        syncMasterVolume();
    if (! looping)
        return;
    const juce::uint32 t = now();
    // At least 1 ms, or the remainder below would divide by zero and the loop would not advance.
    const juce::uint32 period = (juce::uint32) std::max (loopLength * 1000.0, 1.0);
    // After a late call the missed passes are skipped and the grid is kept: next 1000, period 2000
    // and t 6500 give 7000.
    if (signedDifference (nextLoopStart, t) < 0)
        nextLoopStart = t - ((t - nextLoopStart) % period) + period;
    // Queues each pass that starts within the next second; a short loop may need several in one
    // call.
    while (signedDifference (nextLoopStart, t) < 1000)
    {
        port->sendBlock (programmeBlock, (double) nextLoopStart);
        nextLoopStart += period;
    }
}

void MidiDeviceOutput::stop()
{
    if (port == nullptr)
        return;
    // Comes first, since a queued note-on sent after the messages below would sound again.
    port->clearPending();
    for (int c : usedChannels)
    {
        // All notes off, all sound off, controller reset and centred pitch wheel. JUCE counts
        // channels from 1, hence c + 1.
        port->sendNow (juce::MidiMessage::controllerEvent (c + 1, 123, 0));
        port->sendNow (juce::MidiMessage::controllerEvent (c + 1, 120, 0));
        port->sendNow (juce::MidiMessage::controllerEvent (c + 1, 121, 0));
        port->sendNow (juce::MidiMessage::pitchWheel (c + 1, 8192));
    }
    usedChannels.clear();
    // Puts the device back to full volume, but only if a different one was sent during this
    // playback.
    if (lastVolume >= 0.0f && lastVolume != 1.0f)
        port->sendNow (masterVolumeMessage (1.0f));
    lastVolume = -1.0f;
    endTime = 0;
    looping = false;
    programmeBlock.clear();
}

bool MidiDeviceOutput::isPlaying()
{
    if (looping)
        return true;
    if (endTime == 0)
        return false;
    // A signed difference keeps the answer right across the counter's wrap.
    return signedDifference (endTime, now()) > 0;
}

juce::String MidiDeviceOutput::deviceName()
{
    return port != nullptr ? openedName : juce::String ("Not available");
}

SynthOutput::SynthOutput (AudioSetup& setup) : audioSetup (setup) {}

SynthOutput::~SynthOutput()
{
    detach();
}

void SynthOutput::detach()
{
    if (attached)
    {
        // Once this returns the device manager no longer calls in, so the synth can be reset
        // without the audio thread using it.
        audioSetup.deviceManager().removeAudioCallback (this);
        attached = false;
        synth.reset();
    }
}

juce::String SynthOutput::open()
{
    if (! SystemSynth::isAvailable())
        error = "This system has no built-in sound generator Sarnik can use";
    else if (auto text = audioSetup.openError(); text.isNotEmpty())
        error = text;
    else if (auto* device = audioSetup.deviceManager().getCurrentAudioDevice())
    {
        const auto prepared = synth.prepare (device->getCurrentSampleRate(), device->getCurrentBufferSizeSamples());
        if (! prepared.empty())
            error = juce::String (prepared);
        else
        {
            preparedDevice = device->getName();
            error.clear();
        }
    }
    else
        error = "No audio output device is available";
    return error;
}

void SynthOutput::play (ClipProgrammePtr p, double start, bool loop)
{
    // The error text starts out non-empty, so nothing plays until open has succeeded.
    if (error.isNotEmpty() || p == nullptr)
        return;
    detach();
    programme = std::move (p);
    // Stays at the end of the list when no event lies at or after the start.
    nextEvent = programme->events.size();
    for (std::size_t i = 0; i < programme->events.size(); ++i)
        if (programme->events[i].seconds >= start)
        {
            nextEvent = i;
            break;
        }
    position = start;
    looping = loop && programme->loopLength > 0;
    lastGain = audioSetup.synthVolume();
    stopped = false;
    // Added last, because with a device open JUCE calls audioDeviceAboutToStart from here, which
    // prepares the synth again and chases from the position set above.
    audioSetup.deviceManager().addAudioCallback (this);
    attached = true;
}

void SynthOutput::stop()
{
    detach();
    programme.reset();
    stopped = true;
}

void SynthOutput::audioDeviceIOCallbackWithContext (const float* const*, int, float* const* outputs, int channels,
                                                    int n, const juce::AudioIODeviceCallbackContext&)
{
    // Clearing first leaves silence on the early return and on channels beyond the second.
    for (int c = 0; c < channels; ++c)
        if (outputs[c] != nullptr)
            juce::FloatVectorOperations::clear (outputs[c], n);
    if (n <= 0 || programme == nullptr || n > block.getNumSamples())
        return;
    auto* device = audioSetup.deviceManager().getCurrentAudioDevice();
    const double rate = device != nullptr ? device->getCurrentSampleRate() : 44100.0;
    const double loopEnd = programme->loopLength;
    const auto& events = programme->events;
    int done = 0;
    while (done < n)
    {
        if (looping && position >= loopEnd - 1e-10)
        {
            // Events up to and including the loop end, such as note-offs placed right on it, are
            // sent before the position wraps; otherwise those notes would hang into the next pass.
            while (nextEvent < events.size() && events[nextEvent].seconds <= loopEnd)
            {
                const auto& e = events[nextEvent++];
                synth.send (e.status, e.data1, e.data2, done);
            }
            position = 0.0;
            nextEvent = 0;
        }
        int step = n - done;
        bool endsLoop = false;
        if (looping)
        {
            // Frames left to the loop end, rounded up; the small subtraction keeps rounding noise
            // from adding a frame. At 48000 Hz with 0.01 s left and n = 512, this step covers 480
            // frames and the next one plays 32 from the loop start. At least one frame is taken,
            // so the outer loop advances.
            const double f = std::ceil ((loopEnd - position) * rate - 1e-7);
            step = f < 1 ? 1 : (int) std::min ((double) (n - done), f);
            endsLoop = (double) (n - done) >= f;
        }
        const double next = position + step / rate;
        // An event on the boundary waits for the next step, or for the wrap above when the loop
        // ends here.
        while (nextEvent < events.size() && events[nextEvent].seconds < next - 1e-10)
        {
            const auto& e = events[nextEvent++];
            const int offset = juce::jlimit (0, n - 1, done + (int) ((e.seconds - position) * rate));
            synth.send (e.status, e.data1, e.data2, offset);
        }
        // Set to the exact loop end, since the rounded-up frame count would overshoot it slightly.
        position = endsLoop ? loopEnd : next;
        done += step;
    }
    block.setSize (2, n, false, false, true);
    synth.render (block, 0, n);
    rampBufferGain (block, n, lastGain, audioSetup.synthVolume());
    for (int c = 0; c < std::min (channels, 2); ++c)
        if (outputs[c] != nullptr)
            juce::FloatVectorOperations::copy (outputs[c], block.getReadPointer (c), n);
    // Leaves 1.5 s for the last notes to fade. Only the flag changes here; the callback stays
    // attached until stop or the next play.
    if (! looping && nextEvent >= events.size() && position > programme->length + 1.5)
        stopped = true;
}

void SynthOutput::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    if (device == nullptr)
        return;
    const auto prepared = synth.prepare (device->getCurrentSampleRate(), device->getCurrentBufferSizeSamples());
    if (! prepared.empty())
    {
        error = juce::String (prepared);
        return;
    }
    block.setSize (2, std::max (device->getCurrentBufferSizeSamples(), 1) * 2);
    // The synth has just been prepared, so the state before the position is sent again, both on
    // play and when the device restarts in mid-clip.
    if (programme != nullptr && position > 0)
        for (const auto& e : chaseEventsBefore (programme->events, position))
            synth.send (e.status, e.data1, e.data2, 0);
    // After a device stop, the flag is cleared only for the device name that open saw.
    if (programme != nullptr && device->getName() == preparedDevice)
        stopped = false;
}

void SynthOutput::audioDeviceStopped()
{
    stopped = true;
}

} // namespace sarnik
