#pragma once

// The program's own SHA-256 (FIPS 180-4): source checksums of project files,
// the names of cache files and the identity of unpacked data. One call over
// bytes already in memory; the digest is compared and stored as plain text.

#include <cstddef>
#include <string>
#include <string_view>

namespace sarnik
{

/** The SHA-256 of the bytes as 64 lowercase hexadecimal characters, bytes in
    digest order, high nibble first. Any length is accepted, 0 included (data
    may then be null); nothing fails. */
std::string sha256Hex (const void* data, std::size_t size);

/** The same digest by the portable rounds alone, never the processor's SHA
    instructions that sha256Hex takes where it finds them; for the tests that
    hold the two to each other. */
std::string sha256HexPortable (const void* data, std::size_t size);

/** The same over the bytes of a text (its UTF-8 for a key text). */
std::string sha256Hex (std::string_view bytes);

} // namespace sarnik
