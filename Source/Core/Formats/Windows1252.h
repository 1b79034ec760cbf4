#pragma once

// Single-byte texts of the Windows-1252 code page, as older project formats
// store names and paths, turned into the UTF-8 of the program's own texts.

#include <cstddef>
#include <string>

namespace sarnik
{

/** Exactly `length` bytes, one character each: 0x00 to 0x7F as they are (a
    zero byte is copied, the length alone ends the text), 0x80 to 0x9F through
    the Windows-1252 table with its five free positions (0x81, 0x8D, 0x8F, 0x90,
    0x9D) as U+FFFD, 0xA0 to 0xFF as the character of the same number. Never
    fails; null bytes give the empty text. */
std::string cp1252ToUtf8 (const void* bytes, std::size_t length);

} // namespace sarnik
