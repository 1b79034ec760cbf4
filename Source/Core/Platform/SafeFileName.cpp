#include "Core/Platform/SafeFileName.h"

#include <cctype>
#include <cstddef>
#include <string_view>

namespace sarnik
{
namespace
{
bool isReservedDeviceName (std::string part)
{
    for (auto& c : part)
        c = (char) std::toupper ((unsigned char) c);
    if (part == "CON" || part == "PRN" || part == "AUX" || part == "NUL")
        return true;
    return part.size() == 4 && (part.compare (0, 3, "COM") == 0 || part.compare (0, 3, "LPT") == 0) && part[3] >= '1'
           && part[3] <= '9';
}
/** The length of the UTF-8 sequence of two or three bytes at `at` when it is a name
    control beyond ASCII; 0 otherwise. */
std::size_t controlSequenceAt (std::string_view text, std::size_t at)
{
    const auto byte = [&] (std::size_t i) { return at + i < text.size() ? (std::uint32_t) (unsigned char) text[at + i] : 0u; };
    const auto continues = [&] (std::size_t i) { return (byte (i) & 0xC0) == 0x80; };
    if (byte (0) >= 0xC2 && byte (0) <= 0xDF && continues (1))
        return isNameControl (((byte (0) & 0x1F) << 6) | (byte (1) & 0x3F)) ? 2 : 0;
    if (byte (0) >= 0xE0 && byte (0) <= 0xEF && continues (1) && continues (2))
        return isNameControl (((byte (0) & 0x0F) << 12) | ((byte (1) & 0x3F) << 6) | (byte (2) & 0x3F)) ? 3 : 0;
    return 0;
}
} // namespace

bool isNameControl (std::uint32_t c) noexcept
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F || c == 0x2028
           || c == 0x2029 || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

std::string safeFileName (const std::string& name, const std::string& fallback)
{
    // Trailing white space goes before control characters are replaced, so a closing tab or
    // line break leaves nothing behind.
    auto end = name.size();
    while (end > 0 && std::isspace ((unsigned char) name[end - 1]))
        --end;
    std::string safe;
    safe.reserve (end);
    const std::string_view kept = std::string_view (name).substr (0, end);
    for (std::size_t at = 0; at < kept.size(); ++at)
    {
        if (const auto control = controlSequenceAt (kept, at); control > 0)
        {
            safe += '_';
            at += control - 1;
            continue;
        }
        const char c = kept[at];
        switch (c)
        {
            case '\\': case '/': case ':': case '*': case '?': case '"': case '<': case '>': case '|':
                safe += '_';
                break;
            default:
                // Control characters are refused by Windows and break lines in lists and logs.
                safe += (unsigned char) c < 0x80 && isNameControl ((unsigned char) c) ? '_' : c;
        }
    }

    while (! safe.empty() && std::isspace ((unsigned char) safe.back()))
        safe.pop_back();
    while (! safe.empty() && (safe.back() == '.' || safe.back() == ' '))
        safe.pop_back();
    if (safe.empty())
        return fallback;
    // The framework reads a leading tilde as a home folder ("~" or "~user"), never as a name inside a folder.
    if (safe.front() == '~')
        safe.front() = '_';

    // Windows reserves the device name before any extension, so "NUL.tar.gz" is refused too.
    const auto dot = safe.find ('.');
    const auto stemLength = dot == std::string::npos || dot == 0 ? safe.size() : dot;
    if (isReservedDeviceName (safe.substr (0, stemLength)))
        safe.insert (stemLength, "_");
    return safe;
}

} // namespace sarnik
