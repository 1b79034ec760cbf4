#pragma once

// The bytes that the audio header readers look at. Either the leading bytes a
// caller has read into memory (the readers then ask for more when they need
// them), or a seekable stream over the whole file, from which every field is
// read where it lies: a chunk list of a multi-gigabyte file, or the pages of an
// Ogg file, is walked without the file ever being held in memory. A view of a
// part of another HeaderBytes (the Ogg stream inside a WAV) reads through its
// parent.
//
// Readers test `has` before they read; `at` never reads outside what is
// available and throws HeaderBytes::OutOfRange (a reader bug) or
// HeaderBytes::ReadFailure (the stream failed) instead.

#include "Core/Formats/ByteCursor.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace sarnik
{

class HeaderBytes
{
public:
    struct OutOfRange : std::logic_error
    {
        OutOfRange() : std::logic_error ("header read outside the available bytes") {}
    };

    struct ReadFailure : std::runtime_error
    {
        ReadFailure() : std::runtime_error ("the stream could not be read") {}
    };

    /** The first bytesRead bytes of a file of fileLength bytes. */
    HeaderBytes (const std::uint8_t* bytes, std::uint64_t bytesRead, std::uint64_t fileLength);

    /** The whole stream, read on demand through a small window; the stream must
        be able to seek. Its total length is the file length. */
    explicit HeaderBytes (juce::InputStream& stream);

    /** The length bytes of the parent from offset on, as a file of its own. */
    HeaderBytes (HeaderBytes& parent, std::uint64_t offset, std::uint64_t length);

    HeaderBytes (const HeaderBytes&) = delete;
    HeaderBytes& operator= (const HeaderBytes&) = delete;

    std::uint64_t fileLength() const noexcept { return length; }

    /** The leading bytes that can be read: the bytes read for memory, the whole
        file for a stream. */
    std::uint64_t available() const noexcept { return readable; }

    /** True when the leading `end` bytes can be read. */
    bool has (std::uint64_t end) const noexcept { return end <= readable; }

    /** The n bytes at offset; valid until the next call on this object or its
        parent. n must be small (a chunk body prefix, a page header). */
    const std::uint8_t* at (std::uint64_t offset, std::size_t n);

    /** A cursor over the n bytes at offset, valid as long as at's pointer. */
    ByteCursor cursor (std::uint64_t offset, std::size_t n) { return ByteCursor (at (offset, n), n); }

    std::uint8_t u8 (std::uint64_t offset) { return at (offset, 1)[0]; }
    std::uint16_t u16le (std::uint64_t offset);
    std::uint32_t u32le (std::uint64_t offset);
    std::uint64_t u64le (std::uint64_t offset);
    std::uint16_t u16be (std::uint64_t offset);
    std::uint32_t u32be (std::uint64_t offset);

    /** True when the four bytes at offset are the text (which has four characters). */
    bool matches (std::uint64_t offset, const char* fourBytes);

private:
    const std::uint8_t* memory = nullptr;
    juce::InputStream* stream = nullptr;
    HeaderBytes* parent = nullptr;
    std::uint64_t base = 0;
    std::uint64_t length = 0;
    std::uint64_t readable = 0;

    // The stream window: the bytes from windowStart on.
    std::vector<std::uint8_t> window;
    std::uint64_t windowStart = 0;
};

} // namespace sarnik
