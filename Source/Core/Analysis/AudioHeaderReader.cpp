/*
 * Passes audio header requests on to AudioHeaderProbe and returns its texts unchanged. Only the
 * archive variant adds a step: it unpacks the named entry into memory and then probes those bytes
 * like a whole file.
 */
#include "Core/Analysis/AudioHeaderReader.h"

#include "Core/Analysis/AudioHeaderProbe.h"
#include "Core/Document/ZipArchive.h"

namespace sarnik
{

std::string probeAudioHeader (const void* bytes, std::uint64_t bytesRead, std::uint64_t fileLength,
                              AudioHeader& header, std::uint64_t& needBytes)
{
    return AudioHeaderProbe::probeAudioHeader (bytes, bytesRead, fileLength, header, needBytes);
}

std::string probeAudioHeaderInMemory (const void* bytes, std::uint64_t length, AudioHeader& header)
{
    return AudioHeaderProbe::probeAudioHeaderInMemory (bytes, length, header);
}

std::string readAudioHeaderFromFile (const juce::File& file, AudioHeader& header)
{
    return AudioHeaderProbe::readFromFile (file, header);
}

std::string readAudioHeaderFromArchive (const void* archive, std::size_t archiveSize, const std::string& entryName,
                                        AudioHeader& header)
{
    auto entry = extractZipEntry (archive, archiveSize, entryName);
    if (! entry.bytes.has_value())
        return entry.error;

    // An empty entry is a file too short for a header, not a missing input.
    static const std::uint8_t noBytes = 0;
    // data() of an empty container may be null, so the address of a static byte is passed instead.
    // The length stays 0, so that byte does not count as content.
    const void* data = entry.bytes->empty() ? &noBytes : entry.bytes->data();
    return AudioHeaderProbe::probeAudioHeaderInMemory (data, entry.bytes->size(), header);
}

} // namespace sarnik
