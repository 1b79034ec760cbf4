#pragma once

// The entry of the audio header readers: tells from the leading bytes of a
// WAV, AIFF, AIFC, FLAC, Ogg Vorbis or MP3 file what it holds, without decoding.
// The pure form works on bytes a caller has read and asks for more leading
// bytes when it needs them; the stream form reads every field where it lies,
// so a WAV with chunks behind a multi-gigabyte data chunk, an Ogg file or an
// MP3 without an Xing header is walked by seeking and never held in memory.
//
// Results are texts: empty on success, otherwise one German diagnostic that
// begins with the container's name. Nothing throws; an exception inside
// becomes "Audio: unerwarteter Lesefehler". The caller's header changes only
// on success.

#include "Core/Model/AudioHeader.h"
#include "Core/Media/HeaderBytes.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>

namespace sarnik
{

struct AudioHeaderProbe
{
    /** Reads the header from the first bytesRead bytes of a file of fileLength
        bytes (bytes may be null). needBytes is non-zero only when the
        diagnostic asks for that many leading bytes. Keeps no state. */
    static std::string probeAudioHeader (const void* bytes, std::uint64_t bytesRead, std::uint64_t fileLength,
                                         AudioHeader& header, std::uint64_t& needBytes);

    /** probeAudioHeader over a whole file in memory; the need value is dropped. */
    static std::string probeAudioHeaderInMemory (const void* bytes, std::uint64_t length, AudioHeader& header);

    /** The header of a seekable stream, from its start to its total length,
        read by seeking: memory stays bounded whatever the file's size. A
        stream that fails to read or seek gives unreadableText. */
    static std::string readFromStream (juce::InputStream& stream, AudioHeader& header,
                                       const std::string& unreadableText);

    /** The header of a file on disk; "Datei nicht lesbar: " and the path with
        "/" separators when it cannot be opened or read. */
    static std::string readFromFile (const juce::File& file, AudioHeader& header);

    /** The dispatch over HeaderBytes, without the exception guard. */
    static std::string probe (HeaderBytes& bytes, AudioHeader& header, std::uint64_t& needBytes);
};

} // namespace sarnik
