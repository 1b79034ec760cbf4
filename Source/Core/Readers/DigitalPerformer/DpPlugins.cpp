/*
 * Reads the plugins stored in a track's byte range and files them under its channel or sequence.
 * readDpPluginList needs exactly one list header, cuts the range at each entry signature and gives
 * every stretch to readDpPluginEntry. That picks the format from a four-letter prefix, finds the
 * plugin's state, then looks for the name behind it. A state is recorded as an offset and length
 * into the file's bytes, not copied. Whatever a header announces but cannot be read is added to
 * the project's unreadable count.
 */
#include "Core/Readers/DigitalPerformer/DpPlugins.h"

#include "Core/Readers/Common/AuPlistIdentity.h"

#include <algorithm>
#include <string>

namespace sarnik
{
namespace
{
using namespace std::string_view_literals;

constexpr auto entrySignature = "\x7C\x97\x0F\x1A\0\0\0\x01\0\x01\0\x01\0\0\0\x12"sv;

// Does no bounds check, so callers must first prove that the range lies in the bytes. Stricter
// than dpPrintable: 0x7F and above fail.
bool plainAscii (const DpBytes& bytes, std::size_t from, std::size_t to)
{
    for (auto i = from; i < to; ++i)
        if (bytes.data[i] < 0x20 || bytes.data[i] > 0x7E)
            return false;
    return true;
}

/** The first offset from `from` at which the text stands and ends at or before limit. */
std::optional<std::size_t> findText (const DpBytes& bytes, std::size_t from, std::size_t limit, std::string_view text,
                                     std::size_t mustFit)
{
    // mustFit may exceed the text's length: 8 for a four-letter tag guarantees that the 32-bit
    // field after the tag can be read as well.
    for (auto i = from; i + mustFit <= limit; ++i)
        if (dpMatches (bytes, i, limit, text))
            return i;
    return std::nullopt;
}

// Takes the highest byte first: 0x61756678 becomes "aufx".
std::string fourCharacters (std::uint32_t code)
{
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8)
        text += (char) ((code >> shift) & 0xFF);
    return text;
}

bool printableCode (std::uint32_t code)
{
    for (int shift = 24; shift >= 0; shift -= 8)
    {
        const auto c = (code >> shift) & 0xFF;
        if (c < 0x20 || c > 0x7E)
            return false;
    }
    return true;
}

/** Format, id and state of an Audio Unit from its "XML Dump". */
void readAudioUnit (const DpBytes& bytes, std::size_t a, std::size_t limit, DpPlugin& plugin)
{
    const auto dump = findText (bytes, a, limit, "XML Dump"sv, 8);
    if (! dump)
        return;
    const auto open = findText (bytes, *dump + 8, limit, "<plist"sv, 6);
    if (! open)
        return;
    const auto close = findText (bytes, *open + 6, limit, "</plist>"sv, 8);
    if (! close)
        return;

    // The format is set as soon as a complete plist is found. If the identity then proves
    // unreadable, the id and the state stay unset but the plugin can still be kept.
    plugin.format = "au";
    const auto end = *close + 8;
    const std::string_view plist ((const char*) bytes.data + *open, end - *open);
    std::uint32_t type = 0, subtype = 0, manufacturer = 0;
    if (! readAuIdentityFromPlist (plist, type, subtype, manufacturer) || ! printableCode (type)
        || ! printableCode (subtype) || ! printableCode (manufacturer))
        return;

    plugin.pluginId = "au:" + fourCharacters (type) + ":" + fourCharacters (subtype) + ":" + fourCharacters (manufacturer);
    auto stateStart = *open;
    // Moves the start of the state back to the first "<?xml" between the dump tag and the plist,
    // so that the XML declaration is part of the state.
    if (*open >= 5)
        for (auto i = *dump + 8; i + 5 <= *open; ++i)
            if (dpMatches (bytes, i, *open, "<?xml"sv))
            {
                stateStart = i;
                break;
            }
    plugin.stateOffset = stateStart;
    plugin.stateLength = end - stateStart;
}

std::string hexText (const std::uint8_t* bytes, std::size_t count)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
    {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0x0F];
    }
    return text;
}
} // namespace

std::optional<DpPlugin> readDpPluginEntry (const DpBytes& bytes, std::size_t p, std::size_t e)
{
    e = std::min (e, bytes.size);
    // An entry starts with the 16 signature bytes, then 00 08, then the eight-character code at p
    // + 18, so 26 bytes are the least that can be read.
    if (e < p || e - p < 26 || bytes.data[p + 16] != 0x00 || bytes.data[p + 17] != 0x08
        || ! plainAscii (bytes, p + 18, p + 22))
        return std::nullopt;
    const std::string_view code ((const char*) bytes.data + p + 18, 8);
    const auto prefix = code.substr (0, 4);
    // A VST 2 code ends in the plugin's unique id, a number that need not be letters.
    if (prefix != "VST " && ! plainAscii (bytes, p + 22, p + 26))
        return std::nullopt;

    DpPlugin plugin;
    std::size_t a = p + 26;
    bool hasState = false;
    if (prefix == "VST ")
    {
        plugin.format = "vst2";
        plugin.pluginId = "vst2:" + std::to_string (dpU32 (bytes, p + 22));
        // The tag must lie within 200 bytes after the code, but the state behind it may run up to
        // the entry's end, since its length is tested against e.
        const auto limit = e - p > 226 ? p + 226 : e;
        if (const auto motu = findText (bytes, p + 26, limit, "MOTU"sv, 8))
        {
            const std::uint64_t length = dpU32 (bytes, *motu + 4);
            if (*motu + 8 + length <= e)
            {
                plugin.stateOffset = *motu + 8;
                plugin.stateLength = length;
                hasState = true;
                a = *motu + 8 + (std::size_t) length;
            }
        }
    }
    else if (prefix == "Motu")
    {
        plugin.format = "builtin";
        plugin.pluginId = "builtin:digitalperformer:" + std::string (code.substr (4));
    }
    else
    {
        const auto limit = std::min (p + 300026, e);
        if (prefix == "VST3")
        {
            if (const auto tag = findText (bytes, p + 26, limit, "Vst3"sv, 8))
            {
                plugin.format = "vst3";
                // The tag is followed by the length 16 and 16 id bytes, 24 in all. Without them
                // the format is still vst3 but the id stays empty.
                if (dpMatches (bytes, *tag + 4, limit, "\0\0\0\x10"sv) && *tag + 24 <= limit)
                    plugin.pluginId = "vst3:" + hexText (bytes.data + *tag + 8, 16);
            }
            if (const auto component = findText (bytes, p + 26, limit, "Cmpt"sv, 8))
            {
                const std::uint64_t length = dpU32 (bytes, *component + 4);
                // Unlike the VST 2 case, the component state must end before the search limit; a
                // longer one is left out and the plugin is kept without state.
                if (*component + 8 + length <= limit)
                {
                    plugin.stateOffset = *component + 8;
                    plugin.stateLength = length;
                    hasState = true;
                }
            }
        }
        else
        {
            readAudioUnit (bytes, a, limit, plugin);
            hasState = plugin.stateLength > 0;
        }
    }
    // The name search starts behind the state, so that state bytes that look like a name record
    // are not taken for one.
    if (hasState)
        a = std::max (a, (std::size_t) (plugin.stateOffset + plugin.stateLength));

    // The flag at p + 49 is trusted only between its fixed neighbours 1, 1 and 0. A value of 0
    // means enabled and 1 disabled; otherwise the field keeps its default.
    if (e - p >= 52 && bytes.data[p + 48] == 1 && bytes.data[p + 50] == 1 && bytes.data[p + 51] == 0
        && bytes.data[p + 49] <= 1)
        plugin.enabled = bytes.data[p + 49] == 0;

    // A name record is 01 01, a 16-bit slot, three zeros, a length byte and the text: 01 01 00 02
    // 00 00 00 05 "Delay" gives slot 2. The first that fits wins, and an entry without one is
    // rejected as a whole.
    for (auto at = a; at + 8 <= e; ++at)
    {
        if (bytes.data[at] != 1 || bytes.data[at + 1] != 1 || ! dpMatches (bytes, at + 4, e, "\0\0\0"sv))
            continue;
        const std::size_t length = bytes.data[at + 7];
        if (length < 1 || at + 8 + length > e || ! plainAscii (bytes, at + 8, at + 8 + length))
            continue;
        plugin.name.assign ((const char*) bytes.data + at + 8, length);
        plugin.slot = dpU16 (bytes, at + 2);
        return plugin;
    }
    return std::nullopt;
}

DpPluginList readDpPluginList (const DpBytes& bytes, std::size_t rangeStart, std::size_t rangeEnd,
                               DpWorkBudget& budget)
{
    DpPluginList list;
    rangeEnd = std::min (rangeEnd, bytes.size);
    std::vector<std::size_t> headers;
    std::uint64_t counted = 0;
    for (auto h = rangeStart; h + 28 <= rangeEnd; ++h)
    {
        if (! budget.spend())
            return list;
        if (bytes.data[h] != 0x00 || ! dpMatches (bytes, h, rangeEnd, "\0\x28\0\x01"sv))
            continue;
        const auto count = dpU32 (bytes, h + 8);
        if (count < 1 || count > 64 || ! dpMatches (bytes, h + 12, rangeEnd, entrySignature))
            continue;
        if (! budget.keep())
            return list;
        // The scan goes on to the end of the range, because a second header changes the outcome.
        headers.push_back (h);
        counted += count;
    }
    if (headers.empty())
        return list;
    // With several headers it is unclear which one is the track's list, so none is read and all
    // their announced plugins count as unread.
    if (headers.size() > 1)
    {
        list.unread = counted;
        return list;
    }

    const auto count = dpU32 (bytes, headers.front() + 8);
    std::vector<std::size_t> positions;
    // Collects one signature more than announced, so that the last entry ends at the next
    // signature if there is one and not at the range's end.
    for (auto at = headers.front() + 12; at + 18 <= rangeEnd && positions.size() < (std::size_t) count + 1; ++at)
    {
        if (! budget.spend())
            break;
        if (dpMatches (bytes, at, rangeEnd, entrySignature))
            positions.push_back (at);
    }
    for (std::size_t i = 0; i < count; ++i)
    {
        // Announced entries with no signature count as unread, so entries and unread together
        // always add up to count here.
        if (i >= positions.size())
        {
            ++list.unread;
            continue;
        }
        const auto end = i + 1 < positions.size() ? positions[i + 1] : rangeEnd;
        if (auto entry = readDpPluginEntry (bytes, positions[i], end))
            list.entries.push_back (std::move (*entry));
        else
            ++list.unread;
    }
    return list;
}

void readDpTrackPlugins (const DpBytes& bytes, std::size_t rangeStart, std::size_t rangeEnd,
                         std::optional<std::size_t> channel, std::optional<std::size_t> sequence,
                         DigitalPerformerProject& project, DpWorkBudget& budget)
{
    auto list = readDpPluginList (bytes, rangeStart, rangeEnd, budget);
    project.unreadablePlugins += list.unread;
    for (auto& entry : list.entries)
    {
        if (! channel && ! sequence)
        {
            ++project.unreadablePlugins;
            continue;
        }
        entry.channel = channel;
        // The channel takes precedence, so a stored plugin has exactly one of the two set.
        entry.sequence = channel ? std::nullopt : sequence;
        project.plugins.push_back (std::move (entry));
    }
}

} // namespace sarnik
