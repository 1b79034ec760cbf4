/*
 * Turns MIDI messages into sound through FluidSynth, using the first SoundFont found at a few
 * fixed paths. prepare builds the synthesizer, send queues messages with their sample offsets, and
 * render sorts the queue, cuts its range at those offsets and leaves the queue empty. Until
 * prepare has succeeded once, send drops messages and render writes silence. The queue has no
 * lock, so send, render and reset must not run at the same time.
 */
#include "Audio/SystemSynth.h"

#include <fluidsynth.h>

#include <algorithm>
#include <array>

namespace sarnik
{
namespace
{
void quietLog (int, const char*, void*) {}

void silenceFluidLog()
{
    // FluidSynth's log functions are global to the process, so the static initializer installs the
    // quiet one a single time, even when several threads get here first together.
    static const bool once = []
    {
        for (int level : { FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG })
            fluid_set_log_function (level, quietLog, nullptr);
        return true;
    }();
    (void) once;
}
} // namespace

struct SystemSynth::Fluid
{
    struct Pending
    {
        std::uint8_t status, data1, data2;
        int offset;
        /** Its place in the queue as sent. */
        std::uint32_t order;
    };

    // The synth goes before the settings it was created from. The null checks cover a prepare that
    // gave up halfway.
    ~Fluid()
    {
        if (synth != nullptr)
            delete_fluid_synth (synth);
        if (settings != nullptr)
            delete_fluid_settings (settings);
    }

    void apply (const Pending& m)
    {
        // The low four bits are the channel and the high four the kind of message: 0x93 is a
        // note-on for channel 3.
        const int channel = m.status & 0x0F;
        switch (m.status & 0xF0)
        {
            case 0x80: fluid_synth_noteoff (synth, channel, m.data1); break;
            case 0x90:
                // MIDI lets a note-on with velocity 0 stand for a note-off.
                if (m.data2 == 0)
                    fluid_synth_noteoff (synth, channel, m.data1);
                else
                    fluid_synth_noteon (synth, channel, m.data1, m.data2);
                break;
            case 0xA0: fluid_synth_key_pressure (synth, channel, m.data1, m.data2); break;
            case 0xB0: fluid_synth_cc (synth, channel, m.data1, m.data2); break;
            case 0xC0: fluid_synth_program_change (synth, channel, m.data1); break;
            case 0xD0: fluid_synth_channel_pressure (synth, channel, m.data1); break;
            // The bend has 14 bits with data2 as the upper seven: data2 = 64 and data1 = 0 give
            // 8192, the centre position.
            case 0xE0: fluid_synth_pitch_bend (synth, channel, (m.data2 << 7) | m.data1); break;
            default: break;
        }
    }

    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    double rate = 0.0;
    // The fixed size is what lets send store a message without allocating.
    std::array<Pending, 4096> queue {};
    std::size_t queued = 0;
};

SystemSynth::SystemSynth() = default;
SystemSynth::~SystemSynth() = default;

juce::File SystemSynth::soundFontFile()
{
    for (const char* path : { "/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf2/FluidR3_GM.sf2",
                              "/usr/share/sounds/sf3/default-GM.sf3" })
        if (juce::File (path).existsAsFile())
            return juce::File (path);
    return {};
}

bool SystemSynth::isAvailable()
{
    return soundFontFile().existsAsFile();
}

std::string SystemSynth::prepare (double sampleRate, int blockSize)
{
    rate = sampleRate;
    block = blockSize;
    if (! isAvailable())
        return "This system has no built-in sound generator Sarnik can use";
    // The block size is not compared, because render works with whatever length it is given.
    if (fluid != nullptr && fluid->rate == sampleRate)
        return {};
    silenceFluidLog();
    // Built aside and moved into fluid only after the sounds have loaded; an early return destroys
    // the half-built one and leaves the previous one in place.
    auto made = std::make_unique<Fluid>();
    made->settings = new_fluid_settings();
    if (made->settings == nullptr)
        return "This system has no built-in sound generator Sarnik can use";
    fluid_settings_setnum (made->settings, "synth.sample-rate", sampleRate);
    // Switches off FluidSynth's own locking, so callers must keep their calls from overlapping.
    fluid_settings_setint (made->settings, "synth.threadsafe-api", 0);
    fluid_settings_setint (made->settings, "synth.cpu-cores", 1);
    fluid_settings_setint (made->settings, "synth.midi-channels", 16);
    fluid_settings_setnum (made->settings, "synth.gain", 0.6);
    made->synth = new_fluid_synth (made->settings);
    if (made->synth == nullptr
        || fluid_synth_sfload (made->synth, soundFontFile().getFullPathName().toRawUTF8(), 1) == FLUID_FAILED)
    {
        error = 1;
        return "The built-in sound generator could not load its sounds";
    }
    made->rate = sampleRate;
    fluid = std::move (made);
    error = 0;
    return {};
}

void SystemSynth::send (std::uint8_t status, std::uint8_t data1, std::uint8_t data2, int sampleOffset)
{
    if (fluid == nullptr)
        return;
    Fluid::Pending message { status, data1, data2, std::max (0, sampleOffset), (std::uint32_t) fluid->queued };
    // When the queue is full, a further message takes effect at once, ahead of those still
    // waiting.
    if (fluid->queued < fluid->queue.size())
        fluid->queue[fluid->queued++] = message;
    else
        fluid->apply (message);
}

void SystemSynth::render (juce::AudioBuffer<float>& buffer, int firstSample, int sampleCount)
{
    if (buffer.getNumChannels() < 1 || sampleCount <= 0)
        return;
    if (fluid == nullptr)
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            buffer.clear (c, firstSample, sampleCount);
        // Only the clear of the whole buffer sets JUCE's flag that marks it as silent.
        if (firstSample == 0 && sampleCount >= buffer.getNumSamples())
            buffer.clear();
        return;
    }
    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : left;
    // Messages queued in the order sent; offsets may come in any order across tracks. Sorting on
    // the offset, then the order sent, keeps that order among equal offsets without the buffer
    // std::stable_sort allocates on every block, which the audio thread must not wait for.
    std::sort (fluid->queue.begin(), fluid->queue.begin() + (std::ptrdiff_t) fluid->queued,
               [] (const Fluid::Pending& a, const Fluid::Pending& b)
               { return a.offset != b.offset ? a.offset < b.offset : a.order < b.order; });
    int done = 0;
    std::size_t next = 0;
    while (done < sampleCount)
    {
        // With 512 samples and offsets 0, 100 and 100, this applies one message, renders 100
        // samples, applies two and renders 412. Taking all offsets up to done also ensures that
        // the next piece is not empty, so the loop advances.
        while (next < fluid->queued && fluid->queue[next].offset <= done)
            fluid->apply (fluid->queue[next++]);
        int until = sampleCount;
        if (next < fluid->queued)
            until = std::min (sampleCount, fluid->queue[next].offset);
        const int length = until - done;
        if (length > 0)
            fluid_synth_write_float (fluid->synth, length, left, firstSample + done, 1, right, firstSample + done, 1);
        done = until;
    }
    // Messages at or past the end of the range still take effect, after its last sample, so a late
    // note-off is not lost.
    while (next < fluid->queued)
        fluid->apply (fluid->queue[next++]);
    fluid->queued = 0;
}

void SystemSynth::reset()
{
    if (fluid == nullptr)
        return;
    fluid->queued = 0;
    // Channel -1 means all channels.
    fluid_synth_all_sounds_off (fluid->synth, -1);
    fluid_synth_system_reset (fluid->synth);
}

std::string SystemSynth::name() const
{
    return isAvailable() ? "FluidSynth (General MIDI)" : "Not available";
}

} // namespace sarnik
