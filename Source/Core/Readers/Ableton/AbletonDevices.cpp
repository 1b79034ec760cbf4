/*
 * Lists the devices of a Live set as ProjectDevice entries, track by track and then the main
 * track. Each chain is flattened by collectAbletonDevices, and each device found goes through
 * readAbletonPluginDevice, which fills the shared fields and hands the rest to the reader for its
 * kind: VST, Audio Unit, Max or Live's own. A device left without a name is not listed. The number
 * helpers at the end turn Live's decimal texts into plug-in ids and key numbers.
 */
#include "Core/Readers/Ableton/AbletonDevices.h"

#include "Core/Formats/XmlLookup.h"
#include "Core/Plugins/AbletonDeviceNames.h"
#include "Core/Readers/Ableton/AbletonLiveSetReader.h"
#include "Core/Readers/Ableton/AbletonTracks.h"
#include "Core/Readers/Ableton/AbletonValues.h"

#include <array>
#include <cstdint>
#include <limits>

namespace sarnik
{
namespace
{
/** The text read as an unsigned decimal from its start, the way Live's numbers
    are read elsewhere: a leading minus wraps around, characters after the
    digits are ignored. None without a digit or beyond 64 bits. */
std::optional<std::uint64_t> leadingUnsigned (std::string_view text)
{
    std::size_t at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
        negative = text[at++] == '-';

    std::uint64_t value = 0;
    const std::size_t firstDigit = at;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
    {
        const auto digit = (std::uint64_t) (text[at] - '0');
        // Tested before multiplying, since unsigned overflow would wrap unnoticed.
        // 18446744073709551615 still passes at its last digit, while the same number ending in 6
        // is refused.
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    if (at == firstDigit)
        return std::nullopt;
    // The wrap keeps the bit pattern of a signed field: "-1" becomes all ones, and its low 32 bits
    // are FFFFFFFF.
    return negative ? (std::uint64_t)0 - value : value;
}

// Fills the digits from the right, four bits at a time, so small values keep their leading zeros:
// 0x1A2B gives "00001A2B".
std::string hex8 (std::uint32_t value)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text (8, '0');
    for (int i = 7; i >= 0; --i, value >>= 4)
        text[(std::size_t)i] = digits[value & 0xF];
    return text;
}

std::string valueAt (const XmlNode* node, const std::vector<std::string_view>& path)
{
    return xmlValueAttribute (xmlChildAtPath (node, path));
}

// Accepts both slash directions, whichever system wrote the path. Text without a separator comes
// back whole, and a path ending in one gives an empty name.
std::string afterLastSeparator (const std::string& path)
{
    const auto separator = path.find_last_of ("/\\");
    return separator == std::string::npos ? path : path.substr (separator + 1);
}

// Matching is exact. An instrument missing from this list but known to the name table would be
// given the role "audioFX" by readLiveDevice.
bool isLiveInstrument (std::string_view elementName)
{
    // Collision is an instrument too, though its shown name repeats its element name.
    static constexpr std::array<std::string_view, 13> instruments{
        "Collision",    "Drift",        "DrumCell", "InstrumentImpulse", "InstrumentMeld",        "InstrumentVector",
        "LoungeLizard", "MultiSampler", "Operator", "OriginalSimpler",   "ProxyInstrumentDevice", "StringStudio",
        "UltraAnalog"};
    for (const auto instrument : instruments)
        if (instrument == elementName)
            return true;
    return false;
}

// The VST2 description is looked for first, and the VST3 one only when it is absent. With neither,
// nothing is filled in.
void readPluginDescription (const XmlNode& device, ProjectDevice& result)
{
    if (const auto* vst2 = xmlChildAtPath (&device, {"PluginDesc", "VstPluginInfo"}))
    {
        result.format = "vst2";
        result.name = xmlValueAttribute (xmlFirstChild (vst2, "PlugName"));
        // The id is set only when there is a number to put in it, as the bare prefix would
        // identify nothing.
        if (const auto uniqueId = xmlValueAttribute (xmlFirstChild (vst2, "UniqueId")); !uniqueId.empty())
            result.pluginId = "vst2:" + uniqueId;
        result.fileName = xmlValueAttribute (xmlFirstChild (vst2, "FileName"));
        result.role = abletonDeviceRole (xmlValueAttribute (xmlFirstChild (vst2, "Category")));
    }
    else if (const auto* vst3 = xmlChildAtPath (&device, {"PluginDesc", "Vst3PluginInfo"}))
    {
        result.format = "vst3";
        result.name = xmlValueAttribute (xmlFirstChild (vst3, "Name"));
        result.pluginId = abletonVst3PluginId (vst3);
        const auto type = xmlValueAttribute (xmlFirstChild (vst3, "DeviceType"));
        // Any other DeviceType leaves the role as it was.
        if (type == "1")
            result.role = "instrument";
        else if (type == "2")
            result.role = "audioFX";
    }
}

void readAudioUnit (const XmlNode& device, ProjectDevice& result)
{
    const auto* info = xmlChildAtPath (&device, {"PluginDesc", "AuPluginInfo"});
    result.format = "au";
    result.name = xmlValueAttribute (xmlFirstChild (info, "Name"));
    result.vendor = xmlValueAttribute (xmlFirstChild (info, "Manufacturer"));
    const auto type = auFourCharCode (xmlValueAttribute (xmlFirstChild (info, "ComponentType")));
    const auto subtype = auFourCharCode (xmlValueAttribute (xmlFirstChild (info, "ComponentSubType")));
    const auto maker = auFourCharCode (xmlValueAttribute (xmlFirstChild (info, "ComponentManufacturer")));
    // The id needs all three codes; with one missing it stays unset. The role below depends on the
    // type code alone and can be set even then.
    if (!type.empty() && !subtype.empty() && !maker.empty())
        result.pluginId = "au:" + type + ":" + subtype + ":" + maker;
    if (type == "aumu")
        result.role = "instrument";
    else if (type == "aufx" || type == "aumf")
        result.role = "audioFX";
}

// The name comes from the first source that has one: the patch file's name, the name in its
// relative path, the last part of the patch path, and at last the element name.
// "Devices/Echo.amxd" gives "Echo.amxd", extension included.
void readMaxDevice (const XmlNode& device, ProjectDevice& result)
{
    const auto* fileRef = xmlChildAtPath (&device, {"PatchSlot", "Value", "MxDPatchRef", "FileRef"});
    result.format = "builtin";
    result.name = valueAt (fileRef, {"Name"});
    if (result.name.empty())
        result.name = valueAt (fileRef, {"RelativePath", "Name"});
    if (result.name.empty())
        result.name = afterLastSeparator (valueAt (&device, {"PatchSlot", "Path"}));
    if (result.name.empty())
        result.name = device.name;
    // Built from the name, so it has to follow the last fallback.
    result.pluginId = "builtin:ableton:max:" + result.name;

    if (device.name == "MxDeviceInstrument")
        result.role = "instrument";
    else if (device.name == "MxDeviceMidiEffect")
        result.role = "noteFX";
    else
        result.role = "audioFX";
}

// The id uses the shown name and not the element name, so changing an entry of the display name
// table changes the ids as well.
void readLiveDevice (const XmlNode& device, ProjectDevice& result)
{
    result.format = "builtin";
    result.name = abletonDeviceDisplayName (device);
    result.pluginId = "builtin:ableton:" + result.name;

    // Every device the name table knows is one of Live's own, so what is
    // neither a MIDI effect nor an instrument is an audio effect, whether or not
    // its shown name differs from its element name. Unknown names get no role.
    if (device.name.starts_with ("Midi"))
        result.role = "noteFX";
    else if (isLiveInstrument (device.name))
        result.role = "instrument";
    else if (findAbletonDeviceDisplayName (device.name) != nullptr)
        result.role = "audioFX";
}
} // namespace

void readAbletonSetDevices (const XmlNode& root, std::vector<ProjectDevice>& devices)
{
    const auto* liveSet = xmlFirstChild (&root, "LiveSet");
    if (liveSet == nullptr)
        return;

    // Only tracks with a content kind use up a number: two such tracks with another element
    // between them get the indices 0 and 1.
    std::uint64_t index = 0;
    for (const auto* track : xmlChildrenNamed (xmlFirstChild (liveSet, "Tracks"), {}))
        if (abletonTrackContentKind (track->name).has_value())
            readAbletonChainDevices (abletonDeviceChain (track), abletonTrackId (index++), devices);

    if (const auto* mainTrack = findAbletonMainTrack (*liveSet))
    {
        const auto* chain = abletonDeviceChain (mainTrack);
        // Live 8 names the main track's chain MasterChain.
        if (chain == nullptr)
            chain = abletonDevicesElement (xmlChildAtPath (mainTrack, {"MasterChain", "DeviceChain"}));
        readAbletonChainDevices (chain, "als_main_track", devices);
    }
}

// Runs the normal device reader into a scratch list, so the name agrees with the one in the device
// list. The entry carries little more than the pointer, as slot and track do not matter here. A
// device the reader drops falls back to its element name.
std::string abletonDeviceName (const XmlNode& device)
{
    std::vector<ProjectDevice> read;
    AbletonChainDevice entry;
    entry.device = &device;
    readAbletonPluginDevice (device, {}, entry, read);
    return read.empty() || read.front().name.empty() ? device.name : read.front().name;
}

void readAbletonChainDevices (const XmlNode* chain, const std::string& trackId, std::vector<ProjectDevice>& devices)
{
    for (const auto& entry : collectAbletonDevices (chain))
        readAbletonPluginDevice (*entry.device, trackId, entry, devices);
}

void readAbletonPluginDevice (const XmlNode& device, const std::string& trackId, const AbletonChainDevice& entry,
                              std::vector<ProjectDevice>& devices)
{
    ProjectDevice result;
    result.track = trackId;
    result.slot = entry.slot;
    result.container = entry.container;

    // Only the exact texts "true" and "false" decide; with anything else, or no On parameter, the
    // enabled state keeps its initial value.
    const auto* onText = abletonParameterValue (xmlFirstChild (&device, "On"));
    const std::string on = onText != nullptr ? *onText : std::string();
    if (on == "true")
        result.enabled = true;
    else if (on == "false")
        result.enabled = false;
    // Comes after the device's own switch so that it wins: a device that is on inside a
    // switched-off rack is reported as off.
    if (entry.insideSwitchedOffRack)
        result.enabled = false;

    // Whatever matches none of the three plug-in forms is treated as one of Live's own devices, so
    // this last branch also receives element names nobody knows.
    if (device.name == "PluginDevice")
        readPluginDescription (device, result);
    else if (device.name == "AuPluginDevice")
        readAudioUnit (device, result);
    else if (device.name.starts_with ("MxDevice"))
        readMaxDevice (device, result);
    else
        readLiveDevice (device, result);

    if (!result.name.empty())
        devices.push_back (std::move (result));
}

// Joins the four fields, eight hex digits each, into 32 digits after the prefix. One missing or
// unreadable field gives an empty id, never a shortened one.
std::string abletonVst3PluginId (const XmlNode* vst3Info)
{
    const auto* uid = xmlFirstChild (vst3Info, "Uid");
    if (uid == nullptr)
        return {};

    std::string id = "vst3:";
    for (int field = 0; field < 4; ++field)
    {
        const auto text = xmlValueAttribute (xmlFirstChild (uid, "Fields." + std::to_string (field)));
        const auto number = text.empty() ? std::nullopt : leadingUnsigned (text);
        if (!number.has_value())
            return {};
        // The cast keeps the low 32 bits, so a field stored as a negative number prints as its
        // two's complement.
        id += hex8 ((std::uint32_t)*number);
    }
    return id;
}

// Unpacks the number into four characters, highest byte first: 1635083896 is 0x61756678 and gives
// "aufx". Empty or unreadable text gives an empty code, which readAudioUnit takes as missing.
std::string auFourCharCode (std::string_view decimal)
{
    if (decimal.empty())
        return {};
    const auto number = leadingUnsigned (decimal);
    if (!number.has_value())
        return {};

    const auto code = (std::uint32_t)*number;
    std::string text (4, '\0');
    for (int i = 0; i < 4; ++i)
        text[(std::size_t)i] = (char)((code >> (24 - 8 * i)) & 0xFF);
    return text;
}

// Accepts 0 to 127 in plain digits. The limit of three characters keeps the sum far from overflow;
// "060" gives 60, while "128", "-1" and "0060" give none.
std::optional<int> parseKeyNumberText (const std::optional<std::string>& text)
{
    if (!text.has_value() || text->empty() || text->size() > 3)
        return std::nullopt;
    int value = 0;
    for (const char c : *text)
    {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value >= 128)
        return std::nullopt;
    return value;
}

} // namespace sarnik
