/*
 * Turns the bytes of a song archive into a parsed song with its version, sample entry names and
 * findings. parseRenoiseSong unpacks and parses "Song.xml", then cleans the tree of lines that
 * share an index within one lines list. Whether such lines carried timing commands must be asked
 * before they are dropped, because afterwards the tree no longer shows it. Failures of the
 * archive, the XML, the root name or the version all end in the same error without a song.
 */
#include "Core/Readers/Renoise/RenoiseFile.h"

#include "Core/Formats/XmlLoader.h"
#include "Core/Formats/XmlLookup.h"
#include "Core/Formats/ZipArchive.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

namespace sarnik
{
namespace
{
const char* const notASong = "not a Renoise song file";

// Accepts an optional minus and digits, nothing else: empty text, "-", "+5", " 5" and "5.0" give
// none.
std::optional<std::int32_t> strictInt32 (const std::string& text)
{
    std::size_t i = 0;
    const bool negative = ! text.empty() && text[0] == '-';
    if (negative)
        i = 1;
    if (i == text.size())
        return std::nullopt;
    std::int64_t value = 0;
    for (; i < text.size(); ++i)
    {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
        // Stops before the 64-bit value can overflow on long digit strings. The limit is one above
        // the 32-bit maximum so that -2147483648 can still be read; the same digits without the
        // minus are refused after the loop.
        if (value > (std::int64_t) std::numeric_limits<std::int32_t>::max() + 1)
            return std::nullopt;
    }
    value = negative ? -value : value;
    if (value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return (std::int32_t) value;
}

/** Every lines list of every pattern track of every pattern. */
template <typename Node, typename Visit>
void forEachLinesList (Node& root, Visit&& visit)
{
    Node* pool = nullptr;
    for (auto& child : root.children)
        if (child.name == "PatternPool")
        {
            pool = &child;
            break;
        }
    if (pool == nullptr)
        return;
    Node* patterns = nullptr;
    for (auto& child : pool->children)
        if (child.name == "Patterns")
        {
            patterns = &child;
            break;
        }
    if (patterns == nullptr)
        return;
    for (auto& pattern : patterns->children)
    {
        Node* tracks = nullptr;
        for (auto& child : pattern.children)
            if (child.name == "Tracks")
            {
                tracks = &child;
                break;
            }
        if (tracks == nullptr)
            continue;
        for (auto& track : tracks->children)
            for (auto& child : track.children)
                if (child.name == "Lines")
                {
                    visit (child);
                    break;
                }
    }
}

// Counts by the raw attribute text, so "4" and "04" are different keys. Lines without an index are
// not counted.
std::unordered_map<std::string, int> indexCounts (const XmlNode& lines)
{
    std::unordered_map<std::string, int> counts;
    for (const auto& line : lines.children)
        if (const auto* index = findAttribute (line, "index"))
            ++counts[*index];
    return counts;
}

// The counts must come from the same list as the line, since at() throws on an unknown index. A
// line without an index is not a duplicate.
bool isDuplicate (const XmlNode& line, const std::unordered_map<std::string, int>& counts)
{
    const auto* index = findAttribute (line, "index");
    return index != nullptr && counts.at (*index) > 1;
}
} // namespace

// True for commands that act on the timing of the whole song: lines per beat, tempo, pattern break
// and pattern delay. The older names count only up to version 37, so the same letters in a newer
// song do not match.
bool lineHasGlobalCommand (const XmlNode& line, std::int32_t docVersion)
{
    for (const auto& columns : line.children)
    {
        if (columns.name != "EffectColumns")
            continue;
        for (const auto& column : columns.children)
        {
            const auto* number = xmlFirstChild (&column, "Number");
            if (number == nullptr || number->text.size() != 2)
                continue;
            const auto& command = number->text;
            if (command == "ZL" || command == "ZT" || command == "ZB" || command == "ZD")
                return true;
            if (docVersion <= 37 && (command == "F1" || command == "F0" || command == "FB" || command == "FD"))
                return true;
        }
    }
    return false;
}

// Removes all lines of a repeated index and keeps none, as nothing tells which one is valid:
// indices 0, 4, 4, 8 leave 0 and 8 and return 2.
std::uint64_t dropDuplicateLines (XmlNode& lines)
{
    const auto counts = indexCounts (lines);
    std::uint64_t removed = 0;
    for (const auto& line : lines.children)
        removed += isDuplicate (line, counts) ? 1 : 0;
    // Without duplicates the list stays as it is and nothing is moved.
    if (removed == 0)
        return 0;
    std::vector<XmlNode> kept;
    kept.reserve (lines.children.size() - (std::size_t) removed);
    for (auto& line : lines.children)
        if (! isDuplicate (line, counts))
            kept.push_back (XmlNode::move (line));
    lines.children = std::move (kept);
    return removed;
}

std::uint64_t dropAllDuplicateLines (XmlNode& root)
{
    std::uint64_t removed = 0;
    forEachLinesList (root, [&] (XmlNode& lines) { removed += dropDuplicateLines (lines); });
    return removed;
}

bool duplicateLinesCarryGlobalCommands (const XmlNode& root, std::int32_t docVersion)
{
    bool found = false;
    forEachLinesList (root,
                      [&] (const XmlNode& lines)
                      {
                          // The walk has no early exit, so after a hit the remaining lists are
                          // skipped here.
                          if (found)
                              return;
                          const auto counts = indexCounts (lines);
                          for (const auto& line : lines.children)
                              if (isDuplicate (line, counts) && lineHasGlobalCommand (line, docVersion))
                              {
                                  found = true;
                                  return;
                              }
                      });
    return found;
}

RenoiseSongResult parseRenoiseSong (const void* bytes, std::size_t size)
{
    RenoiseSongResult result;
    // Empties the result before handing it over, so an error does not come with a song or
    // findings. It moves result away, so each call must be followed by leaving the function.
    const auto failed = [&result]
    {
        result.song.reset();
        result.findings.clear();
        result.error = notASong;
        return std::move (result);
    };

    const auto archive = openZip (bytes, size);
    const auto* songEntry = archive.error.empty() ? archive.findEntry ("Song.xml") : nullptr;
    if (songEntry == nullptr)
        return failed();
    // The text the entry claims and the trees it parses into, held before either is had.
    const auto textClaim = std::min (songEntry->size, maxZipEntrySize);
    // Held by a local until the function returns, so the claim covers both the unpacking and the
    // parsing below. The size comes from the archive's own entry and is cut to the limit for zip
    // entries first.
    const MemoryBudget::Claim claim (MemoryBudget::current(), textClaim + xmlParseClaim (textClaim));
    auto entry = extractZipEntry (bytes, size, "Song.xml");
    if (! entry.bytes)
        return failed();
    auto loaded = parseOwnedXmlBytes (*entry.bytes);
    // The text is released as soon as the tree exists, so the two do not stay in memory together
    // during the scans.
    entry.bytes.reset();
    entry.memory = {};
    if (! loaded.root || loaded.root->name != "RenoiseSong")
        return failed();
    const auto* versionText = findAttribute (*loaded.root, "doc_version");
    const auto version = versionText != nullptr ? strictInt32 (*versionText) : std::nullopt;
    if (! version)
        return failed();

    RenoiseSong song;
    song.root = std::move (*loaded.root);
    song.docVersion = *version;
    // Must run before the next step, which removes the lines it looks at.
    song.hasDuplicateTimingLines = duplicateLinesCarryGlobalCommands (song.root, song.docVersion);
    if (const auto removed = dropAllDuplicateLines (song.root); removed > 0)
        result.findings.push_back ({ "renoise_zeile_doppelt", std::to_string (removed), (std::int64_t) removed });
    // The prefix has 11 characters, slash included. Only the names are kept, in archive order; the
    // samples are not unpacked here.
    for (const auto& zipEntry : archive.entries)
        if (zipEntry.name.size() >= 11 && zipEntry.name.compare (0, 11, "SampleData/") == 0)
            song.sampleEntries.push_back (zipEntry.name);
    // A version above 67 is still read; the finding only tells the user about it.
    if (song.docVersion > 67)
        result.findings.push_back ({ "renoise_neuere_fassung", std::to_string (song.docVersion), 1 });
    result.song = std::move (song);
    return result;
}

} // namespace sarnik
