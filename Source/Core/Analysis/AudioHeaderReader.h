#pragma once

// The audio header of a sample file, read from its leading bytes without
// decoding: container, coding, frames, channels, rate and sample width. The
// reader never opens a file itself; when the leading bytes are not enough it
// answers with a diagnostic and the number of leading bytes it needs, and the
// file readers here call it again with that many.
//
// These are the entry points the readers use; the containers and codings are
// read by AudioHeaderProbe. Results are texts: empty on success, otherwise one
// German diagnostic. Nothing throws.

#include "Core/Analysis/AudioHeader.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace sarnik
{

/** Reads the header from the first bytesRead bytes of a file of fileLength
    bytes (bytes may be null). On success the header is filled and the text is
    empty; otherwise the header is unchanged and needBytes is non-zero only when
    the diagnostic asks for that many leading bytes. */
std::string probeAudioHeader (const void* bytes, std::uint64_t bytesRead, std::uint64_t fileLength,
                              AudioHeader& header, std::uint64_t& needBytes);

/** probeAudioHeader over a whole file already in memory. */
std::string probeAudioHeaderInMemory (const void* bytes, std::uint64_t length, AudioHeader& header);

/** Reads the header of a file on disk: 64 KiB first, then as many leading
    bytes as the reader asks for. "Datei nicht lesbar: " and the path with "/"
    separators when the file cannot be opened, is empty or ends before the
    header the reader asked for. */
std::string readAudioHeaderFromFile (const juce::File& file, AudioHeader& header);

/** Unpacks the entry of a zip archive held in memory and reads the header
    from its bytes; the extraction's error text when that fails. */
std::string readAudioHeaderFromArchive (const void* archive, std::size_t archiveSize, const std::string& entryName,
                                        AudioHeader& header);

} // namespace sarnik
