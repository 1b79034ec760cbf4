// Fuzzes the audio header reader in its three forms: the whole file in memory,
// the leading bytes of a longer file with the follow-up read the file reader
// makes when more bytes are asked for, and the seeking stream form.

#include "Core/Media/AudioHeaderProbe.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace
{
/** The header must stay untouched by a failure and be plausible after a success. */
void checkOutcome (const std::string& error, const sarnik::AudioHeader& header)
{
    if (!error.empty() && !header.container.empty())
        __builtin_trap();
    if (error.empty() &&
        (header.container.empty() || header.frames < 0 || header.channels <= 0 || header.sampleRate <= 0))
        __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static const std::uint8_t noBytes = 0;
    const void* bytes = size > 0 ? data : &noBytes;

    sarnik::AudioHeader inMemory;
    const auto inMemoryError = sarnik::AudioHeaderProbe::probeAudioHeaderInMemory (bytes, size, inMemory);
    checkOutcome (inMemoryError, inMemory);

    {
        // A short prefix first, like the file reader's first read, then what it asks for.
        const std::uint64_t fileLength = size + (size > 0 ? (std::uint64_t) (data[size - 1] & 0x0f) * 65536 : 0);
        std::uint64_t bytesRead = std::min<std::uint64_t> (size, 512);
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            sarnik::AudioHeader header;
            std::uint64_t needBytes = 0;
            const auto error =
                sarnik::AudioHeaderProbe::probeAudioHeader (bytes, bytesRead, fileLength, header, needBytes);
            checkOutcome (error, header);
            if (error.empty() || needBytes == 0)
                break;
            if (needBytes > fileLength || needBytes <= bytesRead)
                break;
            if (needBytes > size)
                break;
            bytesRead = needBytes;
        }
    }

    {
        juce::MemoryInputStream stream (bytes, size, false);
        sarnik::AudioHeader header;
        const auto error = sarnik::AudioHeaderProbe::readFromStream (stream, header, "unlesbar");
        checkOutcome (error, header);
        // The whole file in memory and the same bytes as a stream tell the same.
        if (error != inMemoryError || header.container != inMemory.container || header.coding != inMemory.coding ||
            header.frames != inMemory.frames || header.channels != inMemory.channels ||
            header.sampleRate != inMemory.sampleRate || header.bitsPerSample != inMemory.bitsPerSample)
            __builtin_trap();
    }
    return 0;
}
