/*
 * Walks the bytes once and hands each to appendLatin1, so the text grows to at most twice
 * `length`.
 */
#include "Core/Formats/Latin1.h"

namespace sarnik
{

std::string latin1ToUtf8 (const void* bytes, std::size_t length)
{
    std::string text;
    if (bytes == nullptr)
        return text;
    const auto* p = static_cast<const unsigned char*> (bytes);
    text.reserve (length);
    for (std::size_t i = 0; i < length; ++i)
        appendLatin1 (text, p[i]);
    return text;
}

} // namespace sarnik
