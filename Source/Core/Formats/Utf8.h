#pragma once

// Whether bytes are well-formed UTF-8: shortest forms only, no surrogates,
// nothing above U+10FFFF. Paths and names from outside are checked with it
// before the program's texts read them as UTF-8.

#include <cstddef>
#include <string>

namespace sarnik
{

/** The length (1 to 4) of the well-formed sequence that starts at `at`, or 0. */
std::size_t utf8SequenceAt (const void* bytes, std::size_t length, std::size_t at) noexcept;

/** Every byte is part of a well-formed sequence. */
bool isWellFormedUtf8 (const void* bytes, std::size_t length) noexcept;

inline bool isWellFormedUtf8 (const std::string& bytes) noexcept
{
    return isWellFormedUtf8 (bytes.data(), bytes.size());
}

} // namespace sarnik
