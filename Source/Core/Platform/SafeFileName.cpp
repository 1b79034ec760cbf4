#include "Core/Platform/SafeFileName.h"

#include <cctype>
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
} // namespace

std::string safeFileName (const std::string& name, const std::string& fallback)
{
    // Trailing white space goes before control characters are replaced, so a closing tab or
    // line break leaves nothing behind.
    auto end = name.size();
    while (end > 0 && std::isspace ((unsigned char) name[end - 1]))
        --end;
    std::string safe;
    safe.reserve (end);
    for (const char c : std::string_view (name).substr (0, end))
    {
        switch (c)
        {
            case '\\': case '/': case ':': case '*': case '?': case '"': case '<': case '>': case '|':
                safe += '_';
                break;
            default:
                // Control characters are refused by Windows and break lines in lists and logs.
                safe += (unsigned char) c < 0x20 ? '_' : c;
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
