// Fuzzes the sample extraction of tracker modules: the first byte picks the
// sample number, the rest is the module. An extracted sample must be a whole
// WAV file whose sizes agree with its data.

#include "Core/Media/TrackerSamples.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const auto number = (std::int32_t) (data[0] % 40) + 1;
    const auto pcm = sarnik::readTrackerSamplePcm (data + 1, size - 1, number);
    const auto wav = sarnik::extractEmbeddedSample (data + 1, size - 1, number);
    if (wav.has_value() != (pcm.has_value() && pcm->sampleRate > 0))
        __builtin_trap();
    if (pcm.has_value())
    {
        const auto frameBytes = (std::size_t) (pcm->channels * pcm->bits / 8);
        if (pcm->frames == 0 || pcm->pcm.size() != pcm->frames * frameBytes || pcm->pcm.size() > size)
            __builtin_trap();
        if (pcm->hasLoop && ! (pcm->loopStart < pcm->loopEnd && pcm->loopEnd <= pcm->frames))
            __builtin_trap();
    }
    if (wav.has_value())
    {
        const auto& bytes = *wav;
        const auto riff = (std::size_t) bytes[4] | ((std::size_t) bytes[5] << 8) | ((std::size_t) bytes[6] << 16)
                          | ((std::size_t) bytes[7] << 24);
        if (bytes.size() < 44 || riff != bytes.size() - 8)
            __builtin_trap();
    }
    return 0;
}
