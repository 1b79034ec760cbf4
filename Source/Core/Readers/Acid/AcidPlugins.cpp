/*
 * Finds plugin names in binary records by searching, and accepts a find only when something in it
 * is repeated: an instrument's name must stand there twice, and an effect entry must have the same
 * GUID on both sides. Instruments come from project-wide records and carry a channel name when one
 * follows closely. Effects are read track by track and carry the track id and a slot number. Both
 * readers append to the caller's device list and leave what it already holds in place.
 */
#include "Core/Readers/Acid/AcidPlugins.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace sarnik
{
namespace
{
const std::string busListId = "e42b0d22d37fd211871800c04f8edb8a";
const std::string recordId = "9d74b872ab14884594a939343aeef7cc";
const std::string effectChainId = "f49892f79556174b9ddb19a0912d39f3";

constexpr std::uint8_t notAnEntry[16] = { 0x31, 0xD1, 0x73, 0x38, 0x0F, 0x2D, 0xD3, 0x11,
                                          0x87, 0xC0, 0x00, 0xC0, 0x4F, 0x8E, 0xF3, 0x5F };

bool printable (std::uint16_t unit)
{
    return unit >= 0x20 && unit <= 0x7E;
}

/** Where the run of units from `at` stops: at the first 0 unit or the payload's last whole unit. */
std::uint64_t textEnd (const std::uint8_t* data, std::uint64_t length, std::uint64_t at)
{
    while (at + 2 <= length && readU16LE (data, at) != 0)
        at += 2;
    return at;
}

std::uint64_t skipZeros (const std::uint8_t* data, std::uint64_t length, std::uint64_t at)
{
    while (at + 2 <= length && readU16LE (data, at) == 0)
        at += 2;
    return at;
}

// Looks for the marker anywhere, then for the state name 9 bytes after its start. That name has 15
// characters, so offset + 24 <= length keeps the comparison inside the payload. A marker without
// the name doesn't end the search, which goes on one byte later.
bool holdsVst3State (const std::uint8_t* data, std::uint64_t length)
{
    static constexpr std::string_view marker = "VC2!";
    static constexpr std::string_view state = "VST3PluginState";
    const auto* end = data + length;
    for (const auto* at = std::search (data, end, marker.begin(), marker.end()); at != end;
         at = std::search (at + 1, end, marker.begin(), marker.end()))
    {
        const auto offset = (std::uint64_t) (at - data);
        if (offset + 24 <= length && std::memcmp (at + 9, state.data(), state.size()) == 0)
            return true;
    }
    return false;
}

// Tests for an entry at e: a GUID in the 16 bytes before it, a flag word, the name's byte length l
// at e + 4, the name at e + 8, then the GUID again. With l = 10 the name takes e + 8 to e + 17 and
// the second GUID e + 18 to e + 33, so the entry ends at e + 34, which is e + l + 24. The caller
// must ensure e >= 16 and e + 8 <= length.
bool entryAt (const std::uint8_t* data, std::uint64_t length, std::uint64_t e, std::uint64_t& nameLength)
{
    const std::uint64_t l = readU32LE (data, e + 4);
    if (l < 4 || l > 400 || l % 2 != 0 || e + l + 24 > length)
        return false;
    const auto* guid = data + e - 16;
    if (std::memcmp (guid, data + e + 8 + l, 16) != 0)
        return false;
    // Two equal runs of zeros would pass the comparison above without proving anything, so a zero
    // GUID is refused.
    if (std::all_of (guid, guid + 16, [] (std::uint8_t b) { return b == 0; }) || std::memcmp (guid, notAnEntry, 16) == 0)
        return false;
    if (readU16LE (data, e + 8 + l - 2) != 0)
        return false;
    for (auto at = e + 8; at < e + 8 + l - 2; at += 2)
        if (readU16LE (data, at) < 0x20)
            return false;
    nameLength = l;
    return true;
}
} // namespace

void readAcidInstruments (const AcidProject& project, std::vector<ProjectDevice>& devices)
{
    for (const auto top : project.top)
    {
        if (project.chunks[top].id != busListId)
            continue;
        for (const auto child : project.chunks[top].children)
        {
            const auto& chunk = project.chunks[child];
            if (chunk.isList || chunk.id != recordId || chunk.dataLength < 104)
                continue;
            const auto* data = project.data (chunk);
            const auto length = chunk.dataLength;
            if (readU32LE (data, 8) != 5)
                continue;

            std::uint64_t i = 100;
            // Two printable units in a row mark the start of the text. The unit before them must
            // be 0, so text that directly follows other data is refused.
            while (i + 4 <= length && ! (printable (readU16LE (data, i)) && printable (readU16LE (data, i + 2))))
                i += 2;
            if (i + 4 > length || readU16LE (data, i - 2) != 0)
                continue;

            const auto firstEnd = textEnd (data, length, i);
            const auto secondStart = skipZeros (data, length, firstEnd);
            const auto secondEnd = textEnd (data, length, secondStart);
            const auto thirdStart = skipZeros (data, length, secondEnd);
            const auto thirdEnd = textEnd (data, length, thirdStart);
            const auto first = readAcidUtf16Text (data, length, i, firstEnd - i);
            const auto second = readAcidUtf16Text (data, length, secondStart, secondEnd - secondStart);
            if (! first || first->empty() || ! second || *second != *first)
                continue;

            ProjectDevice device;
            // The third text becomes the channel only if at most 8 bytes of zeros separate it from
            // the second; otherwise the device is still added, without a channel.
            if (thirdStart - secondEnd <= 8 && thirdEnd > thirdStart)
                if (const auto third = readAcidUtf16Text (data, length, thirdStart, thirdEnd - thirdStart);
                    third && ! third->empty())
                    device.channel = *third;
            device.format = holdsVst3State (data, length) ? "vst3" : "unknown";
            device.role = "instrument";
            device.name = *first;
            devices.push_back (std::move (device));
        }
    }
}

void readAcidTrackEffects (const AcidProject& project, std::uint64_t track, const std::string& trackId,
                           std::vector<ProjectDevice>& devices, std::uint64_t& unreadable)
{
    static constexpr std::string_view vst3Suffix = "(VST3)";
    for (const auto index : findAcidDescendants (project, track, effectChainId))
    {
        const auto& chunk = project.chunks[index];
        if (chunk.isList)
            continue;
        const auto* data = project.data (chunk);
        const auto length = chunk.dataLength;
        std::int32_t number = 0;
        std::uint64_t e = 16;
        while (e + 8 <= length)
        {
            std::uint64_t nameLength = 0;
            if (! entryAt (data, length, e, nameLength))
            {
                // Entries may start at any byte, even an odd one, so a miss moves on by one byte.
                ++e;
                continue;
            }
            const auto name = readAcidUtf16Text (data, length, e + 8, nameLength);
            if (name && ! name->empty())
            {
                ProjectDevice device;
                device.track = trackId;
                device.slot = number;
                device.format = name->size() >= vst3Suffix.size()
                                        && name->compare (name->size() - vst3Suffix.size(), vst3Suffix.size(), vst3Suffix) == 0
                                    ? "vst3"
                                    : "unknown";
                device.role = "audioFX";
                const auto bypass = readU32LE (data, e);
                // Any value other than 0 (on) or 1 (off) leaves the device's own default
                // untouched.
                if (bypass == 0 || bypass == 1)
                    device.enabled = bypass == 0;
                device.name = *name;
                devices.push_back (std::move (device));
            }
            else
                ++unreadable;
            // An entry with an unreadable name takes a slot number too, so those after it keep
            // their place in the chain. Numbering starts again at 0 in each chunk.
            if (number < INT32_MAX)
                ++number;
            // Jumps past the repeated GUID, so the scan doesn't search inside an entry it has
            // already taken.
            e += nameLength + 24;
        }
    }
}

} // namespace sarnik
