#pragma once

// The built-in sound generator: FluidSynth playing a General MIDI SoundFont,
// so that notes sound on a machine without MIDI hardware. Messages carry a
// sample offset inside the coming block and take effect exactly there; the
// render splits the block at those offsets. Nothing is allocated while
// sending or rendering; prepare and destruction run off the audio callback.

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <memory>
#include <string>

namespace sarnik
{

class SystemSynth
{
public:
    SystemSynth();
    ~SystemSynth();
    SystemSynth (const SystemSynth&) = delete;
    SystemSynth& operator= (const SystemSynth&) = delete;

    /** True when a General MIDI SoundFont is installed. */
    static bool isAvailable();
    /** The SoundFont file used, or the empty file when none is installed. */
    static juce::File soundFontFile();

    /** Ready for the rate and block size; an error text otherwise. Keeps the
        loaded sounds when the rate does not change. */
    std::string prepare (double sampleRate, int blockSize);
    void send (std::uint8_t status, std::uint8_t data1, std::uint8_t data2, int sampleOffset);
    /** Writes channels 0 and 1 of the range; silence (flagged when the whole
        block) without a prepared generator. */
    void render (juce::AudioBuffer<float>& block, int firstSample, int sampleCount);
    /** Silences every note at once and forgets queued messages. */
    void reset();
    std::int32_t errorCode() const noexcept { return error; }
    std::string name() const;

private:
    struct Fluid;
    std::unique_ptr<Fluid> fluid;
    double rate = 44100.0;
    int block = 512;
    std::int32_t error = 0;
};

} // namespace sarnik
