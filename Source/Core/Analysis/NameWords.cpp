/*
 * Splits names into lower-case ASCII words for matching against word lists. A word ends at a
 * separator byte, between digits and other characters, and where a capital follows a small letter.
 */
#include "Core/Analysis/NameWords.h"

namespace sarnik
{
namespace
{
bool isAsciiDigit (unsigned char c) noexcept
{
    return c >= '0' && c <= '9';
}

bool isAsciiUpper (unsigned char c) noexcept
{
    return c >= 'A' && c <= 'Z';
}

bool isAsciiLower (unsigned char c) noexcept
{
    return c >= 'a' && c <= 'z';
}

// Bytes from 0x80 up count as word bytes, so a multi-byte UTF-8 letter is not torn apart.
bool isWordByte (unsigned char c) noexcept
{
    return isAsciiDigit (c) || isAsciiUpper (c) || isAsciiLower (c) || c >= 0x80;
}
} // namespace

std::vector<std::string> nameWords (std::string_view name)
{
    std::vector<std::string> words;
    std::string current;
    unsigned char previous = 0;

    for (const char raw : name)
    {
        const auto c = (unsigned char) raw;

        if (! isWordByte (c))
        {
            if (! current.empty())
                words.push_back (std::move (current));
            current.clear();
            previous = c;
            continue;
        }

        if (! current.empty())
        {
            // "Kick909Loop" gives kick, 909 and loop. A run of capitals has no edge inside, so
            // "DJKick" stays one word, djkick.
            const bool digitEdge = isAsciiDigit (c) != isAsciiDigit (previous);
            const bool camelEdge = isAsciiUpper (c) && isAsciiLower (previous);

            if (digitEdge || camelEdge)
            {
                words.push_back (std::move (current));
                current.clear();
            }
        }

        current.push_back (isAsciiUpper (c) ? (char) (c - 'A' + 'a') : raw);
        previous = c;
    }

    if (! current.empty())
        words.push_back (std::move (current));

    return words;
}

// Expects a word already in lower case; the third name must match whole, the others only at the
// start.
bool isDrumPluginWord (std::string_view word) noexcept
{
    return word.starts_with ("ezdrummer") || word.starts_with ("ultrabeat") || word == "battery";
}

} // namespace sarnik
