/*
 * Turns marker names into the form of a song. A name is reduced to a key, the key is looked up in
 * a fixed table of synonyms, and the markers are then walked in time order, where neighbours that
 * name the same part merge into one. A name the table does not hold adds no part but ends such a
 * run.
 */
#include "App/MusicDna/DnaSongParts.h"

#include <algorithm>
#include <map>

namespace sarnik
{

namespace
{
const std::map<std::string, std::string>& songPartTable()
{
    static const std::map<std::string, std::string> table {
        {"intro", "intro"},   {"build", "build"},     {"buildup", "build"}, {"build up", "build"}, {"build-up", "build"},
        {"riser", "build"},   {"drop", "drop"},       {"break", "break"},   {"breakdown", "break"}, {"verse", "verse"},
        {"strophe", "verse"}, {"chorus", "chorus"},   {"hook", "chorus"},   {"refrain", "chorus"},  {"bridge", "bridge"},
        {"outro", "outro"},   {"ende", "outro"},      {"end", "outro"},
    };
    return table;
}

// C-locale classes on single bytes: bytes of non-ASCII characters are never trimmed.
bool isTrimmed (unsigned char c)
{
    const bool digit = c >= '0' && c <= '9';
    const bool space = c == ' ' || (c >= '\t' && c <= '\r');
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool punctuation = c > ' ' && c < 0x7f && ! letter && ! digit;
    return digit || space || punctuation;
}
} // namespace

// "Drop 2" gives "drop", while "2nd Verse" gives "nd verse", which the table does not hold. A name
// made only of trimmed characters gives an empty key.
std::string songPartKey (const std::string& name)
{
    std::string key = name;
    for (auto& c : key)
        if (c >= 'A' && c <= 'Z')
            c = (char) (c - 'A' + 'a');
    while (! key.empty() && isTrimmed ((unsigned char) key.back()))
        key.pop_back();
    std::size_t start = 0;
    while (start < key.size() && isTrimmed ((unsigned char) key[start]))
        ++start;
    return key.substr (start);
}

std::string songPartOfName (const std::string& name)
{
    const auto& table = songPartTable();
    const auto found = table.find (songPartKey (name));
    return found != table.end() ? found->second : std::string();
}

SongStructure songStructureOf (std::vector<TimedMarker> markers)
{
    // Stable, so of several markers at one time the first in the given order supplies the part.
    std::stable_sort (markers.begin(), markers.end(), [] (const TimedMarker& a, const TimedMarker& b) { return a.time < b.time; });
    SongStructure result;
    std::map<double, std::string> atTime;
    bool previousNamedNone = true;
    for (const auto& marker : markers)
    {
        const auto part = songPartOfName (marker.name);
        if (part.empty())
        {
            // Verse, unknown, verse gives two verses; verse, verse gives one.
            previousNamedNone = true;
            continue;
        }
        result.hasSections = true;
        // Times are compared exactly. A further marker at a known time never adds a part, it can
        // only raise the conflict.
        if (const auto found = atTime.find (marker.time); found != atTime.end())
        {
            if (found->second != part)
                result.conflicting = true;
            continue;
        }
        atTime.emplace (marker.time, part);
        if (! (! previousNamedNone && ! result.parts.empty() && result.parts.back() == part))
            result.parts.push_back (part);
        previousNamedNone = false;
    }
    // hasSections stays true here, so a caller can tell a conflict from a song without sections.
    if (result.conflicting)
        result.parts.clear();
    return result;
}

} // namespace sarnik
