#include "Core/Platform/SafeFileName.h"

#include <cctype>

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
    std::string safe;
    safe.reserve (name.size());
    for (const char c : name)
    {
        switch (c)
        {
            case '\\': case '/': case ':': case '*': case '?': case '"': case '<': case '>': case '|':
                safe += '_';
                break;
            default:
                safe += c;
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

    const auto dot = safe.rfind ('.');
    const auto stemLength = dot == std::string::npos || dot == 0 ? safe.size() : dot;
    if (isReservedDeviceName (safe.substr (0, stemLength)))
        safe.insert (stemLength, "_");
    return safe;
}

} // namespace sarnik
