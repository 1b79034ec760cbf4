#pragma once

// The encoding of one event of an FL Studio event stream, shared by the reader
// of project files and the writer that edits its built-in projects: the
// payload size that an id implies, and the length of a text or data event in
// groups of seven bits, the lowest first, with the top bit set on every
// length byte but the last.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sarnik
{

/** The payload size a fixed-size id carries (1, 2 or 4); 0 for the ids of
    texts and data (0xC0 and above). */
std::size_t flpFixedPayloadSize (std::uint8_t id);

/** The most length bytes an event may carry: five groups hold 35 bits. */
constexpr std::size_t flpMaxLengthBytes = 5;

enum class FlpLengthRead
{
    ok,
    /** The bytes ended before the last length byte. */
    pastEnd,
    /** A sixth length byte would be needed. */
    tooLong
};

/** Reads the length groups at data (available bytes there): the size and the
    number of length bytes used. */
FlpLengthRead readFlpEventLength (const std::uint8_t* data, std::size_t available, std::uint64_t& size,
                                  std::size_t& used);

/** Appends the shortest length groups for size; 0 is the single byte 0x00. */
void appendFlpEventLength (std::vector<std::uint8_t>& out, std::uint64_t size);

} // namespace sarnik
