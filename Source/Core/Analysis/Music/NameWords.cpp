#include "Core/Analysis/Music/NameWords.h"

#include "Core/Analysis/Music/RoleLabels.h"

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

bool isWordByte (unsigned char c) noexcept
{
    return isAsciiDigit (c) || isAsciiUpper (c) || isAsciiLower (c) || c >= 0x80;
}

/** Calls `take` with each word of the name as it stands in the name, before lowering. */
template <typename Take>
void forEachWordRun (std::string_view name, Take&& take)
{
    std::size_t start = 0;
    std::size_t length = 0;
    unsigned char previous = 0;

    for (std::size_t i = 0; i < name.size(); ++i)
    {
        const auto c = (unsigned char) name[i];

        if (! isWordByte (c))
        {
            if (length > 0)
                take (name.substr (start, length));
            length = 0;
            previous = c;
            continue;
        }

        if (length > 0)
        {
            const bool digitEdge = isAsciiDigit (c) != isAsciiDigit (previous);
            const bool camelEdge = isAsciiUpper (c) && isAsciiLower (previous);

            if (digitEdge || camelEdge)
            {
                take (name.substr (start, length));
                length = 0;
            }
        }

        if (length == 0)
            start = i;
        ++length;
        previous = c;
    }

    if (length > 0)
        take (name.substr (start, length));
}
} // namespace

std::vector<std::string> nameWords (std::string_view name)
{
    // Every word is a run of the name's own bytes, lowered: the runs are found
    // once to size the list, then copied.
    std::size_t count = 0;
    forEachWordRun (name, [&count] (std::string_view) { ++count; });

    std::vector<std::string> words;
    words.reserve (count);
    forEachWordRun (name,
                    [&words] (std::string_view run)
                    {
                        auto& word = words.emplace_back (run);
                        for (auto& c : word)
                            if (isAsciiUpper ((unsigned char) c))
                                c = (char) (c - 'A' + 'a');
                    });
    return words;
}

bool isDrumPluginWord (std::string_view word) noexcept
{
    return word.starts_with ("ezdrummer") || word.starts_with ("ultrabeat") || word == "battery";
}

bool isDrumWord (std::string_view word) noexcept
{
    // Whole words only: inside longer words the short ones are everywhere
    // ("Phantom", "Stride", "Bottom", "Primary"). A trailing plural "s" is
    // allowed so that "Drums", "Toms" and "Maracas" still count.
    for (const auto drumWord : drumNameWords())
    {
        const bool plural = word.size() == drumWord.size() + 1 && word.starts_with (drumWord) && word.back() == 's';
        if (word == drumWord || plural)
            return true;
    }
    return false;
}

bool hasDrumWord (const std::vector<std::optional<std::string>>& names)
{
    for (const auto& name : names)
        if (name.has_value())
            for (const auto& word : nameWords (*name))
                if (isDrumWord (word))
                    return true;

    return false;
}

} // namespace sarnik
