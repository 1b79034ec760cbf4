/*
 * Joins a stored path to a base and orders two paths, working on the characters alone and never
 * asking the file system. One set of templates serves bytes and UTF-16 units, and the overloads at
 * the end pick the character type. Joining and comparing both start by splitting off the root name
 * through rootNameLength, so a change there shifts the results of both. Nothing is kept between
 * calls.
 */
#include "Core/Readers/Common/WindowsPathAppend.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>

namespace sarnik
{
namespace
{
template <typename Char> bool isSeparator (Char c)
{
    return c == Char ('\\') || c == Char ('/');
}

/** The character's code, bytes taken as unsigned. */
template <typename Char> std::uint32_t code (Char c)
{
    // Byte 0xC3 becomes 195 even where char is signed, so non-ASCII bytes sort above ASCII ones.
    return (std::uint32_t) (std::make_unsigned_t<Char>) c;
}

template <typename Char> bool isLetter (Char c)
{
    return (c >= Char ('a') && c <= Char ('z')) || (c >= Char ('A') && c <= Char ('Z'));
}

template <typename Char> bool startsWithDrive (std::basic_string_view<Char> path)
{
    return path.size() >= 2 && isLetter (path[0]) && path[1] == Char (':');
}

/** The length of the path's root name. */
template <typename Char> std::size_t rootNameLength (std::basic_string_view<Char> path)
{
    // "C:\x" and "C:x" both give 2; callers check for themselves whether a separator follows.
    if (startsWithDrive (path))
        return 2;
    // Must come before the server form, which would stop at the third separator: "\\?\C:\x" gives
    // 6 here, not 3.
    if (path.size() >= 4 && isSeparator (path[0]) && isSeparator (path[1])
        && (path[2] == Char ('?') || path[2] == Char ('.')) && isSeparator (path[3]))
    {
        // A long-path prefix takes the drive or name that follows it.
        std::size_t end = 4;
        while (end < path.size() && ! isSeparator (path[end]))
            ++end;
        return end;
    }
    // "\\srv\a" gives 5. With a third separator, as in "\\\a", there is no root name and the
    // result is 0.
    if (path.size() >= 3 && isSeparator (path[0]) && isSeparator (path[1]) && ! isSeparator (path[2]))
    {
        std::size_t end = 2;
        while (end < path.size() && ! isSeparator (path[end]))
            ++end;
        return end;
    }
    return 0;
}

template <typename Char>
std::basic_string<Char> resolve (std::basic_string_view<Char> base, std::basic_string_view<Char> stored)
{
    using Text = std::basic_string<Char>;
    const bool endsInSeparator = ! base.empty() && isSeparator (base.back());
    if (! stored.empty() && ! startsWithDrive (stored) && ! isSeparator (stored[0]))
    {
        Text result (base);
        // "C:" with "a" stays "C:a"; an added backslash would turn a drive-relative path into an
        // absolute one.
        const bool onlyDrive = base.size() == 2 && startsWithDrive (base);
        if (! base.empty() && ! onlyDrive && ! endsInSeparator)
            result += Char ('\\');
        result += stored;
        return result;
    }

    // From here the stored path is empty or starts with a drive or a separator.
    const auto storedRoot = rootNameLength (stored);
    const auto baseRoot = rootNameLength (base);
    const bool storedHasRootDirectory = storedRoot < stored.size() && isSeparator (stored[storedRoot]);
    if (storedRoot > 0 && storedHasRootDirectory)
        return Text (stored);
    // Root names are compared exactly, so "c:x" against "C:\p" counts as another root and comes
    // back unchanged.
    if (storedRoot > 0 && stored.substr (0, storedRoot) != base.substr (0, baseRoot))
        return Text (stored);
    // "\a" read against "C:\p\q" gives "C:\a".
    if (storedHasRootDirectory)
        return Text (base.substr (0, baseRoot)) + Text (stored.substr (storedRoot));

    // "C:a" against "C:\p" gives "C:\p\a", and an empty stored path gives "C:\p\".
    Text result (base);
    const bool shortRootOnly = baseRoot == base.size() && base.size() < 3;
    if (! endsInSeparator && ! shortRootOnly)
        result += Char ('\\');
    result += stored.substr (storedRoot);
    return result;
}

template <typename Char> int compare (std::basic_string_view<Char> a, std::basic_string_view<Char> b)
{
    const auto rootA = rootNameLength (a);
    const auto rootB = rootNameLength (b);
    for (std::size_t i = 0; i < std::min (rootA, rootB); ++i)
        if (a[i] != b[i])
            return code (a[i]) < code (b[i]) ? -1 : 1;
    if (rootA != rootB)
        return rootA < rootB ? -1 : 1;

    const bool directoryA = rootA < a.size() && isSeparator (a[rootA]);
    const bool directoryB = rootB < b.size() && isSeparator (b[rootB]);
    if (directoryA != directoryB)
        return directoryA ? 1 : -1;

    // Both paths agree on having a root directory here, so the length of its separator run must
    // not count.
    std::size_t i = rootA;
    std::size_t j = rootB;
    while (i < a.size() && isSeparator (a[i]))
        ++i;
    while (j < b.size() && isSeparator (b[j]))
        ++j;
    while (i < a.size() && j < b.size())
    {
        const bool separatorA = isSeparator (a[i]);
        const bool separatorB = isSeparator (b[j]);
        // Whole runs are passed on both sides, which makes "a\\b" equal to "a/b".
        if (separatorA && separatorB)
        {
            while (i < a.size() && isSeparator (a[i]))
                ++i;
            while (j < b.size() && isSeparator (b[j]))
                ++j;
            continue;
        }
        // By code "\" lies above a blank; ranking it lowest puts "ab\x" before "ab c", so a
        // folder's content stays together.
        if (separatorA != separatorB)
            return separatorA ? -1 : 1;
        if (a[i] != b[j])
            return code (a[i]) < code (b[j]) ? -1 : 1;
        ++i;
        ++j;
    }
    // The path with something left is larger: "a" comes before "a\", and "a\" before "a\b".
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}
} // namespace

std::string resolveRelativePath (std::string_view base, std::string_view stored)
{
    return resolve (base, stored);
}

std::u16string resolveRelativePath (std::u16string_view base, std::u16string_view stored)
{
    return resolve (base, stored);
}

int comparePaths (std::string_view a, std::string_view b)
{
    return compare (a, b);
}

int comparePaths (std::u16string_view a, std::u16string_view b)
{
    return compare (a, b);
}

} // namespace sarnik
