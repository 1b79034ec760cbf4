#pragma once

// Single-byte ISO 8859-1 texts, as the Bitwig object stream and old Cubase
// songs store names, turned into the UTF-8 of the program's own texts.

#include <cstddef>
#include <string>

namespace sarnik
{

/** Exactly `length` bytes, one character each, every byte the code point of
    the same number (0x80 and above become two UTF-8 bytes). Never fails; null
    bytes give the empty text. */
std::string latin1ToUtf8 (const void* bytes, std::size_t length);

/** Appends one byte as its Latin-1 character. */
inline void appendLatin1 (std::string& out, unsigned char byte)
{
    if (byte < 0x80)
    {
        out += (char) byte;
        return;
    }
    out += (char) (0xC0 | (byte >> 6));
    out += (char) (0x80 | (byte & 0x3F));
}

} // namespace sarnik
