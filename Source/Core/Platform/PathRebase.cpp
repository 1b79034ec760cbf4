/*
 * Swaps the root at the front of a stored path by text alone. Both roots lose their trailing
 * separators first, then the path must match the old root up to a separator, and what follows is
 * joined to the new root.
 */
#include "Core/Platform/PathRebase.h"

namespace sarnik::platform
{
namespace
{
bool isSeparator (juce::juce_wchar c)
{
    return c == '/' || c == '\\';
}
} // namespace

juce::String trimTrailingSeparators (juce::String text)
{
    while (text.length() > 1 && isSeparator (text.getLastCharacter()) && text[text.length() - 2] != ':')
        text = text.dropLastCharacters (1);
    return text;
}

std::optional<juce::String> rebasePath (const juce::String& path, const juce::String& oldRoot,
                                        const juce::String& newRoot)
{
    const auto root = trimTrailingSeparators (oldRoot);
    if (root.isEmpty())
        return std::nullopt;

    // Only the prefix test reads both kinds of separator alike; the result keeps the path's own.
    if (!path.replaceCharacter ('\\', '/').startsWith (root.replaceCharacter ('\\', '/')))
        return std::nullopt;

    auto base = trimTrailingSeparators (newRoot);
    // With "D:/Sets/a.wav" and a new root "E:\Lib", the base becomes "E:/Lib". A path that mixes
    // both separators leaves the base as given.
    if (!path.containsChar ('\\') && !base.containsChar ('/'))
        base = base.replaceCharacter ('\\', '/');
    else if (!path.containsChar ('/') && !base.containsChar ('\\'))
        base = base.replaceCharacter ('/', '\\');

    // Replacing separators swaps one character for one, so this length also indexes the untouched
    // path.
    const int rootLength = root.length();
    if (path.length() == rootLength)
        return base;

    // A shared name prefix is not enough: "C:\Music2" does not lie under "C:\Music".
    if (!isSeparator (path[rootLength]) && !isSeparator (root.getLastCharacter()))
        return std::nullopt;

    // Moving "C:\Music\a.wav" from "C:\Music" to "D:\Sets" leaves "\a.wav" here and gives
    // "D:\Sets\a.wav".
    auto rest = path.substring (rootLength);
    const bool baseEnds = isSeparator (base.getLastCharacter());
    const bool restBegins = isSeparator (rest[0]);
    // A base such as "D:\" keeps its separator, so the one in the rest goes.
    if (baseEnds && restBegins)
        rest = rest.substring (1);
    else if (!baseEnds && !restBegins)
        rest = "/" + rest;
    return base + rest;
}
} // namespace sarnik::platform
