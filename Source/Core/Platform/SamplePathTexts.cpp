// Path texts of samples, by the Windows rules on every machine.

#include "Core/Platform/SamplePathTexts.h"

#include "Core/Platform/PathRules.h"

#include <vector>

namespace sarnik
{
namespace
{
bool isSeparator (char c)
{
    return c == '\\' || c == '/';
}

// Exactly one leading slash counts: "/" and "/home/a" are such paths, while "//srv/a" is not.
bool isOtherSystemPath (const std::string& path)
{
    return ! path.empty() && path[0] == '/' && (path.size() < 2 || path[1] != '/');
}

// Only a leading backslash or a colon in second place is looked at, so "C:a" passes and "//srv/a"
// fails. The latter fails isOtherSystemPath too, and toNativePath hands it back unchanged.
bool isWindowsAbsolute (const std::string& path)
{
    return (! path.empty() && path[0] == '\\') || (path.size() > 1 && path[1] == ':');
}

// Expects a text that isWindowsAbsolute accepts: a separator in second place then means that a
// backslash stands first, hence a UNC name.
std::string windowsFullPath (const std::string& path)
{
    std::string prefix;
    std::size_t start = 0;

    if (path.size() > 1 && path[1] == ':')
    {
        prefix = path.substr (0, 2);
        start = 2;
    }
    else if (path.size() > 1 && isSeparator (path[1]))
    {
        prefix = "\\\\";
        start = 2;
    }

    std::vector<std::string> segments;
    std::string segment;
    const auto flush = [&]
    {
        if (segment == "..")
        {
            // A ".." with nothing left to remove is dropped, so the path never climbs above its
            // prefix.
            if (! segments.empty())
                segments.pop_back();
        }
        else if (! segment.empty() && segment != ".")
        {
            segments.push_back (segment);
        }
        segment.clear();
    };

    for (std::size_t i = start; i < path.size(); ++i)
    {
        if (isSeparator (path[i]))
            flush();
        else
            segment += path[i];
    }
    // The last segment has no separator behind it and would be lost without this call.
    flush();

    // "C:\x" is rooted, "C:x" is relative to the drive's current folder.
    const bool driveRooted = prefix.size() == 2 && prefix[1] == ':' && path.size() > 2 && isSeparator (path[2]);
    // "C:/a/./b/../c//" arrives here with prefix "C:" and segments a and c, and becomes "C:\a\c".
    std::string result = prefix;
    for (std::size_t i = 0; i < segments.size(); ++i)
    {
        // The UNC prefix already ends in separators, and "C:x" must not turn into the rooted
        // "C:\x", so the first segment gets none in these two cases.
        if (i > 0 || driveRooted || prefix.empty())
            result += '\\';
        result += segments[i];
    }
    // With no segment left, a root keeps its separator: "C:\a\.." gives "C:\", not "C:".
    if (segments.empty() && (driveRooted || prefix.empty()))
        result += '\\';
    return result;
}
} // namespace

std::string toSlashPath (const juce::String& path)
{
    return path.replaceCharacter ('\\', '/').toStdString();
}

std::string toSlashPath (const juce::File& file)
{
    // A file of this computer: a backslash is part of a name where it is no separator.
    return platform::nativeSlashPath (file.getFullPathName()).toStdString();
}

bool isUsableAbsolutePath (const juce::String& text)
{
    const auto utf8 = text.toStdString();
    // Tested first, since a name such as "/:a" has a colon in second place and would pass the
    // Windows test.
    if (isOtherSystemPath (utf8))
        return false;
    return isWindowsAbsolute (utf8);
}

juce::String toNativePath (const std::string& text)
{
    const auto decoded = juce::String::fromUTF8 (text.data(), (int) text.size());
    if (isOtherSystemPath (text) || ! isWindowsAbsolute (text))
        return decoded;
    return juce::String::fromUTF8 (windowsFullPath (text).c_str());
}

} // namespace sarnik
