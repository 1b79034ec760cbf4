/*
 * Scans a project's raw bytes for "Plugin UID" blocks and turns those that describe a plugin into
 * ProjectDevice entries. readCubasePluginDevice drives the work: it lists the tag offsets, reads
 * the id and name close behind a tag, drops ids that are not plugins, derives the format and has
 * the stored state located. Per channel, a device also gets channel, role and active flag, and
 * repeats stay; otherwise one device per id or name is kept. The offset lists must rise, since
 * markers are found in them by binary search.
 */
#include "Core/Readers/Cubase/CubasePlugins.h"

#include "Core/Plugins/PluginClassIds.h"
#include "Core/Readers/Cubase/CubaseChannels.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

namespace sarnik
{
namespace
{
using namespace std::string_view_literals;
constexpr std::size_t npos = std::string_view::npos;

// The search resumes one byte past the last hit, so the offsets rise strictly, as the binary
// searches on these lists need.
std::vector<std::uint64_t> allOf (const std::uint8_t* bytes, std::size_t size, std::string_view pattern)
{
    std::vector<std::uint64_t> found;
    for (auto at = findBytes (bytes, 0, size, pattern); at != npos; at = findBytes (bytes, at + 1, size, pattern))
        found.push_back (at);
    return found;
}

/** The last offset of the sorted list at or before the bound, or none. */
std::optional<std::uint64_t> lastAtOrBefore (const std::vector<std::uint64_t>& sorted, std::uint64_t bound)
{
    const auto after = std::upper_bound (sorted.begin(), sorted.end(), bound);
    if (after == sorted.begin())
        return std::nullopt;
    // For {10, 40, 90} and bound 40, after points at 90 and 40 is returned; for bound 5 there is
    // none.
    return *(after - 1);
}

constexpr std::string_view closingId = "D56B9C6CA4F946018EED73EB83A74B58"sv;
} // namespace

std::string readTaggedAttributeText (const std::uint8_t* bytes, std::size_t size, std::uint64_t tag,
                                     std::string_view tagText, std::uint64_t limit)
{
    const auto end = std::min<std::uint64_t> (size, limit);
    const auto head = tag + tagText.size();
    // Seven bytes stand before the text: three fixed ones and a four-byte length. head is compared
    // with end first because the unsigned difference would wrap if head lay beyond it.
    if (head > end || end - head < 7)
        return {};
    if (bytes[head] != 0 || bytes[head + 1] != 0 || bytes[head + 2] != 8)
        return {};
    const auto length = cubaseBigEndian (bytes, head + 3, 4);
    const auto text = head + 7;
    if (end - text < length)
        return {};
    auto value = std::string_view ((const char*) bytes + text, (std::size_t) length);
    // Zero bytes and byte order marks can trail in any mix, so both are tried until neither fits:
    // "Gain", EF BB BF, 00 loses the zero, then the mark.
    while (true)
    {
        if (! value.empty() && value.back() == '\0')
            value.remove_suffix (1);
        else if (value.size() >= 3 && value.substr (value.size() - 3) == "\xEF\xBB\xBF")
            value.remove_suffix (3);
        else
            break;
    }
    return std::string (value);
}

// The searches start past the 10 letters of "Plugin UID" and stop 70 and 210 bytes after the tag,
// which keeps out texts farther on. The bounds hold for the values too: a name running beyond tag
// + 210 reads as empty. A non-empty original name replaces the shown one.
CubasePluginRecordTexts readPluginRecordTexts (const std::uint8_t* bytes, std::size_t size, std::uint64_t tag)
{
    CubasePluginRecordTexts texts;
    const auto guidLimit = std::min<std::uint64_t> (tag + 70, size);
    if (const auto guid = findBytes (bytes, tag + 10, guidLimit, "GUID"sv); guid != npos)
        texts.guid = readTaggedAttributeText (bytes, size, guid, "GUID", guidLimit);
    const auto nameLimit = std::min<std::uint64_t> (tag + 210, size);
    if (const auto name = findBytes (bytes, tag + 10, nameLimit, "Plugin Name"sv); name != npos)
    {
        texts.name = readTaggedAttributeText (bytes, size, name, "Plugin Name", nameLimit);
        if (! texts.name.empty())
            if (const auto original = findBytes (bytes, name + 11, nameLimit, "Original Plugin Name"sv); original != npos)
            {
                auto value = readTaggedAttributeText (bytes, size, original, "Original Plugin Name", nameLimit);
                if (! value.empty())
                    texts.name = std::move (value);
            }
    }
    return texts;
}

std::string normaliseGuidText (std::string_view text)
{
    text = text.substr (0, text.find ('\0'));
    if (! text.empty() && text.front() == '$')
        text.remove_prefix (1);
    std::string result (text);
    for (auto& c : result)
        if (c >= 'a' && c <= 'z')
            c = (char) (c - 'a' + 'A');
    return result;
}

bool isNonPluginClassId (std::string_view text)
{
    // The closing id is in the set, so its blocks are counted by readCubasePluginDevice but do not
    // become devices.
    static const std::set<std::string, std::less<>> ids { "297BA567D83144E1AE921DEF07B41156",
                                                          "44E1149EDB3E4387BDD827FEA3A39EE7", std::string (closingId) };
    return ids.count (normaliseGuidText (text)) != 0;
}

bool isVstPrefixedClassId (std::string_view text)
{
    return normaliseGuidText (text).rfind ("565354", 0) == 0;
}

std::string vst3IdFromGuidText (std::string_view text)
{
    const auto id = normaliseGuidText (text);
    // isxdigit is undefined for negative char values, hence the cast.
    if (id.size() != 32 || ! std::all_of (id.begin(), id.end(), [] (char c) { return std::isxdigit ((unsigned char) c); }))
        return {};
    return "vst3:" + id;
}

// The bound "to" limits the search for the component marker; the two lengths are checked against
// the size of the file. A failed check returns the default state, so a component without a
// controller right behind it is not reported.
CubasePluginStateRef locateCubasePluginState (const std::uint8_t* bytes, std::size_t size, std::uint64_t from,
                                              std::uint64_t to)
{
    CubasePluginStateRef state;
    if (bytes == nullptr)
        return state;
    const auto end = std::min<std::uint64_t> (size, to);
    // The literals are split because a hex escape would swallow the "a" or "e" that follows. 0x0F
    // is 15: the 14 letters and their closing zero.
    constexpr auto component = "\0\0\0\x0F" "audioComponent\0\0\x02\0\x07"sv;
    constexpr auto controller = "\0\0\0\x0F" "editController\0\0\x02\0\x07"sv;
    const auto at = findBytes (bytes, from, end, component);
    if (at == npos)
        return state;
    const auto componentLength = at + component.size();
    if (size - componentLength < 4)
        return state;
    const auto c = cubaseBigEndian (bytes, componentLength, 4);
    const auto componentStart = componentLength + 4;
    if (size - componentStart < c)
        return state;
    const auto next = componentStart + c;
    if (size - next < controller.size() + 4 || std::string_view ((const char*) bytes + next, controller.size()) != controller)
        return state;
    const auto h = cubaseBigEndian (bytes, next + controller.size(), 4);
    const auto controllerStart = next + controller.size() + 4;
    if (size - controllerStart < h)
        return state;
    return { true, componentStart, c, controllerStart, h };
}

// When states is given, it gets one entry for each device returned, in the same order.
std::vector<ProjectDevice> readCubasePluginDevice (const std::uint8_t* bytes, std::size_t size, bool perChannel,
                                                   std::vector<CubasePluginStateRef>* states,
                                                   const std::vector<CubaseOutputChannel>* given)
{
    std::vector<ProjectDevice> devices;
    if (bytes == nullptr)
        return devices;
    const auto read = given != nullptr ? std::vector<CubaseOutputChannel>() : readCubaseOutputChannels (bytes, size);
    const auto& channels = given != nullptr ? *given : read;
    std::map<std::size_t, int> closingCounts;
    std::set<std::size_t> closed;
    std::set<std::string> keys;
    // The role markers before each block are looked up, not searched backwards for.
    const auto synthSlots = perChannel ? allOf (bytes, size, "Synth Slot"sv) : std::vector<std::uint64_t>();
    const auto insertFolders = perChannel ? allOf (bytes, size, "InsertFolder"sv) : std::vector<std::uint64_t>();
    const auto tags = allOf (bytes, size, "Plugin UID"sv);
    std::size_t c = 0;
    for (std::size_t t = 0; t < tags.size(); ++t)
    {
        const auto tag = tags[t];
        // Tags and channels are walked together, so c only moves forward: with channels at 100 and
        // 500, a tag at 200 belongs to the first and one at 600 to the second. This needs the
        // channels in order of offset.
        while (c + 1 < channels.size() && channels[c + 1].offset < tag)
            ++c;
        const bool hasChannel = ! channels.empty() && channels[c].offset < tag;
        const auto texts = readPluginRecordTexts (bytes, size, tag);
        const auto next = std::lower_bound (tags.begin() + (std::ptrdiff_t) t + 1, tags.end(), tag + 10);
        const std::uint64_t blockEnd = next == tags.end() ? size : *next;

        bool blockClosed = false;
        if (perChannel && hasChannel)
        {
            // The first closing id leaves the channel open; the second closes it for that block
            // and the later ones. This stands before the skip below, so closing blocks count even
            // without a name.
            if (normaliseGuidText (texts.guid) == closingId && ++closingCounts[c] >= 2)
                closed.insert (c);
            blockClosed = closed.count (c) != 0;
        }
        if (texts.guid.empty() || texts.name.empty() || isNonPluginClassId (texts.guid) || blockClosed)
            continue;

        ProjectDevice device;
        device.name = texts.name;
        device.pluginId = vst3IdFromGuidText (texts.guid);
        const auto normalised = normaliseGuidText (texts.guid);
        if (device.pluginId.empty())
            device.format = "unknown";
        else if (isCubaseBuiltinClassId (normalised))
        {
            device.format = "builtin";
            device.pluginId = "builtin:cubase:" + normalised;
        }
        else
            device.format = isVstPrefixedClassId (texts.guid) ? "unknown" : "vst3";

        if (perChannel)
        {
            if (hasChannel)
                device.channel = channels[c].name;
            // The markers are 10 and 12 letters long, so a hit must end at or before the tag. The
            // nearer one decides: "Synth Slot" at 300 and "InsertFolder" at 800 before a tag at
            // 1000 give audioFX; with the folder at 200 it is an instrument.
            const auto bound = std::min<std::uint64_t> (size, tag);
            const auto synth = bound >= 10 ? lastAtOrBefore (synthSlots, bound - 10) : std::nullopt;
            const auto insert = bound >= 12 ? lastAtOrBefore (insertFolders, bound - 12) : std::nullopt;
            device.role = ! synth || (insert && *insert >= *synth) ? "audioFX" : "instrument";
            if (const auto active = findBytes (bytes, tag + 10, blockEnd, "\0\0\0\x07" "Active\0"sv);
                active != npos && active + 20 < blockEnd)
            {
                // A value other than 0 or 1 leaves the flag as it was.
                if (bytes[active + 20] == 0)
                    device.enabled = false;
                else if (bytes[active + 20] == 1)
                    device.enabled = true;
            }
        }
        else
        {
            // The "name:" prefix keeps names apart from ids. A repeat is skipped before its state
            // is stored, which keeps states and devices in step.
            const auto key = device.pluginId.empty() ? "name:" + device.name : device.pluginId;
            if (! keys.insert (key).second)
                continue;
        }
        if (states != nullptr)
            states->push_back (locateCubasePluginState (bytes, size, tag + 10, blockEnd));
        devices.push_back (std::move (device));
    }
    return devices;
}

} // namespace sarnik
