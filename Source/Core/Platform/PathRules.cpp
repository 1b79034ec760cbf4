#include "Core/Platform/PathRules.h"

#include <string>

namespace sarnik::platform
{
namespace
{
bool isSeparator (juce::juce_wchar c, PathStyle style)
{
    return c == '/' || (style == PathStyle::windows && c == '\\');
}

/** The character at the index, or 0 past the end (the framework asserts there). */
juce::juce_wchar charAt (const juce::String& text, int index)
{
    return index < text.length() ? text[index] : 0;
}

bool isAsciiLetter (juce::juce_wchar c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

/** The path with "/" as its only separator, inner runs of separators made one and
    trailing ones dropped. A leading run stays as written (a Windows share begins
    with two); a path of separators only stays whole, so a root keeps its meaning. */
juce::String normalised (const juce::String& path, PathStyle style)
{
    // The separators are ASCII, which no byte of a longer UTF-8 sequence is: the
    // bytes are walked as they are, without a text made per character.
    std::string result;
    result.reserve (path.getNumBytesAsUTF8());
    bool inLeadingRun = true;
    bool lastWasSeparator = false;

    for (const auto* text = path.toRawUTF8(); *text != 0; ++text)
    {
        const bool separator = isSeparator ((juce::juce_wchar) (unsigned char) *text, style);
        if (separator)
        {
            if (inLeadingRun || ! lastWasSeparator)
                result += '/';
        }
        else
        {
            inLeadingRun = false;
            result += *text;
        }
        lastWasSeparator = separator;
    }

    if (! inLeadingRun && ! result.empty() && result.back() == '/')
        result.pop_back();
    return juce::String::fromUTF8 (result.data(), (int) result.size());
}

bool ignoresCase (PathStyle style, PathCase letterCase)
{
    return letterCase == PathCase::ignoreCase || style == PathStyle::windows;
}
} // namespace

PathStyle currentPathStyle()
{
#if JUCE_WINDOWS
    return PathStyle::windows;
#else
    return PathStyle::posix;
#endif
}

juce::String nativeSlashPath (const juce::String& path, PathStyle style)
{
    return style == PathStyle::windows ? path.replaceCharacter ('\\', '/') : path;
}

juce::String nativeFileName (const juce::String& path, PathStyle style)
{
    auto last = path.lastIndexOfChar ('/');
    if (style == PathStyle::windows)
        last = juce::jmax (last, path.lastIndexOfChar ('\\'));
    return path.substring (last + 1);
}

juce::File fileOfFullPath (const juce::String& path)
{
#if JUCE_WINDOWS
    return juce::File (path);
#else
    // The framework's parse changes a text only where it holds "./", "//", a trailing
    // "/" or no leading "/": without them its answer is the text itself.
    const auto* text = path.toRawUTF8();
    bool asKept = text[0] == '/';
    for (const auto* c = text; asKept && *c != 0; ++c)
        asKept = ! (*c == '/' && (c[1] == '/' || (c[1] == 0 && c != text))) && ! (*c == '.' && c[1] == '/');
    return asKept ? juce::File::createFileWithoutCheckingPath (path) : juce::File (path);
#endif
}

bool isAbsolutePath (const juce::String& path, PathStyle style)
{
    if (style == PathStyle::windows)
        return charAt (path, 0) == '\\' || charAt (path, 1) == ':';
    return charAt (path, 0) == '/';
}

bool isForeignAbsolutePath (const juce::String& path, PathStyle style)
{
    const auto first = charAt (path, 0);
    if (style == PathStyle::windows)
        return first == '/' && path.length() > 1 && charAt (path, 1) != '/';
    return first == '\\' || (isAsciiLetter (first) && charAt (path, 1) == ':');
}

juce::StringArray splitPathParts (const juce::String& path)
{
    juce::StringArray parts;
    parts.addTokens (path, "/\\", "");
    parts.removeEmptyStrings (false);
    return parts;
}

bool pathsEqual (const juce::String& a, const juce::String& b, PathStyle style)
{
    const auto left = normalised (a, style);
    const auto right = normalised (b, style);
    return style == PathStyle::windows ? left.equalsIgnoreCase (right) : left == right;
}

bool isInsideFolder (const juce::String& file, const juce::String& folder, PathStyle style, PathCase letterCase)
{
    auto prefix = normalised (folder, style);
    if (prefix.isEmpty())
        return false;
    if (! prefix.endsWithChar ('/'))
        prefix << '/';

    const auto path = normalised (file, style);
    if (path.length() <= prefix.length())
        return false;
    return ignoresCase (style, letterCase) ? path.startsWithIgnoreCase (prefix) : path.startsWith (prefix);
}
} // namespace sarnik::platform
