/*
 * Decides from the path text whether a project is a copy and builds the keys that tie it to its
 * owner. Both keys have the form folder, "/", stem, so a copy's owner key equals the copy key of
 * the project it came from. songAutosaveInfo computes the copy key first and leaves early for most
 * ordinary paths; only then does it try the history form and after that the numbered form, using
 * the small text helpers above it.
 */
#include "Core/Readers/Common/AutosaveCopies.h"

#include <string_view>

namespace sarnik
{
namespace
{
constexpr auto noPosition = std::string::npos;

std::size_t lastSeparator (const std::string& path)
{
    // A plain walk back: find_last_of calls memchr for every byte it passes.
    for (auto at = path.size(); at-- > 0;)
        if (path[at] == '/' || path[at] == '\\')
            return at;
    return noPosition;
}

/** The path up to (not including) its last separator; empty without one. */
std::string folderOf (const std::string& path)
{
    const auto separator = lastSeparator (path);
    return separator == noPosition ? std::string() : path.substr (0, separator);
}

bool endsWith (const std::string& text, const std::string& end)
{
    // The size test comes first because the subtraction would wrap around for a text shorter than
    // the ending.
    return text.size() >= end.size() && text.compare (text.size() - end.size(), end.size(), end) == 0;
}

/** Studio One numbers its history copies "Song (2)"; the owner is the name
    before the space that precedes the final parenthesised group, which may
    itself hold parentheses. */
std::string baseBeforeFinalGroup (const std::string& stem)
{
    if (!endsWith (stem, ")"))
        return {};

    // Walks back until the last ")" is matched: in "Song (a (2))" the depth goes 1, 2, 1, 0 and
    // the base is "Song".
    int depth = 0;
    for (auto i = stem.size(); i-- > 0;)
    {
        if (stem[i] == ')')
            ++depth;
        else if (stem[i] == '(')
            --depth;

        if (depth == 0)
        {
            // "Song(2)" has no space before the group and gives no base.
            if (i > 0 && stem[i - 1] == ' ')
                return stem.substr (0, i - 1);
            return {};
        }
    }
    return {};
}
} // namespace

std::string fileNameOf (const std::string& path)
{
    const auto separator = lastSeparator (path);
    return separator == noPosition ? path : path.substr (separator + 1);
}

std::string lowerCase (const std::string& text)
{
    auto lowered = text;
    for (auto& c : lowered)
        if (c >= 'A' && c <= 'Z')
            c = (char)(c - 'A' + 'a');
    return lowered;
}

bool hasSongExtension (const std::string& fileName)
{
    const auto dot = fileName.rfind ('.');
    return dot != noPosition && lowerCase (fileName.substr (dot)) == ".song";
}

std::string fileStem (const std::string& fileName)
{
    const auto dot = fileName.rfind ('.');
    return dot == noPosition || dot == 0 ? fileName : fileName.substr (0, dot);
}

bool isAllDigits (const std::string& text)
{
    if (text.empty())
        return false;
    for (const auto c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

bool isAutosaveCounter (const std::string& text)
{
    const auto space = text.find (' ');
    if (space == noPosition)
        return isAllDigits (text);
    // "3 12" splits into "3" and "12". "3 " fails on its empty second part, and "3 1 2" on the
    // space left in it.
    return isAllDigits (text.substr (0, space)) && isAllDigits (text.substr (space + 1));
}

std::string autosavedBaseName (const std::string& stem)
{
    static const std::string suffix = " (Autosaved)";
    constexpr std::size_t stampAndSuffix = 28; // " DDDDDDDD-DDDDDD" + suffix

    // At exactly 28 characters nothing would be left for the base, hence <= rather than <.
    if (stem.size() <= stampAndSuffix || !endsWith (stem, suffix))
        return {};

    const auto stampStart = stem.size() - stampAndSuffix;
    for (std::size_t i = 0; i < 16; ++i)
    {
        const auto c = stem[stampStart + i];
        // Position 0 is the space and 9 the dash; 1 to 8 and 10 to 15 must be digits.
        const bool fits = i == 0 ? c == ' ' : i == 9 ? c == '-' : (c >= '0' && c <= '9');
        if (!fits)
            return {};
    }
    return stem.substr (0, stampStart);
}

bool isStudioOneHistoryCopy (const std::string& path)
{
    return hasSongExtension (fileNameOf (path)) && fileNameOf (folderOf (path)) == "History";
}

bool isSongAutosave (const std::string& path)
{
    const auto name = fileNameOf (path);
    return hasSongExtension (name) && !autosavedBaseName (fileStem (name)).empty();
}

SongCopyKeys songAutosaveInfo (const std::string& path)
{
    static const std::string marker = ".autosave ";
    SongCopyKeys keys;

    // The copy key straight from the path, and no more texts made for a path that
    // cannot be a copy: the version grouping asks this of every project.
    {
        const std::string_view whole = path;
        const auto separator = lastSeparator (path);
        const auto name = separator == noPosition ? whole : whole.substr (separator + 1);
        const auto dot = name.rfind ('.');
        const auto stem = dot == noPosition || dot == 0 ? name : name.substr (0, dot);
        const auto folderSize = separator == noPosition ? 0 : separator;
        keys.copyKey.reserve (folderSize + 1 + stem.size());
        // A path without a folder gets a key starting with "/", like the owner keys built below.
        keys.copyKey.append (whole.substr (0, folderSize)).append (1, '/').append (stem);

        const auto extension = dot == noPosition ? std::string_view() : name.substr (dot);
        // The length test spares a lowercased copy for extensions that cannot match.
        const bool song = extension.size() == 5 && lowerCase (std::string (extension)) == ".song";
        // Either copy form needs the song extension or the marker, so without both the owner key
        // stays empty.
        if (!song && stem.find (marker) == std::string_view::npos)
            return keys;
    }

    const auto folder = folderOf (path);
    const auto stem = fileStem (fileNameOf (path));

    if (isStudioOneHistoryCopy (path))
    {
        auto base = autosavedBaseName (stem);
        // The stamped form goes first, because its "(Autosaved)" would also pass as a final group
        // and leave the stamp in the base.
        if (base.empty())
            base = baseBeforeFinalGroup (stem);

        // "/p/Song/History/Song (2).song" gets the owner key "/p/Song/Song", one folder above
        // History.
        if (!base.empty())
            keys.ownerKey = folderOf (folder) + "/" + base;
        return keys;
    }

    const auto at = stem.rfind (marker);
    // The last marker counts, and it needs a name before it and a valid counter behind it.
    if (at == noPosition || at == 0 || !isAutosaveCounter (stem.substr (at + marker.size())))
        return keys;
    // A bare "Autosaves" folder with nothing above it names no project folder, so no owner is
    // given.
    if (lastSeparator (folder) == noPosition || lowerCase (fileNameOf (folder)) != "autosaves")
        return keys;

    // "/p/Autosaves/Song.autosave 3.ext" gets the owner key "/p/Song".
    keys.ownerKey = folderOf (folder) + "/" + stem.substr (0, at);
    return keys;
}

} // namespace sarnik
