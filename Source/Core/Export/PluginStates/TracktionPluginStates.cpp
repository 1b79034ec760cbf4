/*
 * Reads the plugins of a Tracktion edit and repacks their stored state as preset bytes. The edit
 * tree is loaded once, devices and their XML elements are listed side by side, and elements inside
 * racks are gathered so that they can be left out. For each remaining device the "state" attribute
 * is decoded and passed on by format: VST2 as a bank, Audio Unit as it is, VST3 rebuilt into a
 * preset from its component and controller parts. Pointers to elements refer into the loaded tree,
 * which has to outlive them.
 */
#include "Core/Export/PluginStates/TracktionPluginStates.h"

#include "Core/Export/PluginStates/PluginStateLimits.h"
#include "Core/Export/PluginStates/PluginStateTakers.h"
#include "Core/Formats/SizedBase64.h"
#include "Core/Plugins/PluginStateCodecs.h"
#include "Core/Plugins/PresetFiles.h"
#include "Core/Readers/Tracktion/TracktionPlugins.h"
#include "Core/Readers/Tracktion/TracktionTree.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace sarnik
{
namespace
{
// Reads a big-endian number, highest byte first, as the VST2 bank header stores them; the caller
// makes sure that four bytes are there.
std::uint32_t be32 (const std::uint8_t* p)
{
    return ((std::uint32_t)p[0] << 24) | ((std::uint32_t)p[1] << 16) | ((std::uint32_t)p[2] << 8) | p[3];
}

// An absent attribute and one that fails to decode give the same answer, which deviceReason
// reports as missing state.
std::optional<std::vector<std::uint8_t>> decodedStateAttribute (const XmlNode& element)
{
    const auto* text = findAttribute (element, "state");
    std::vector<std::uint8_t> bytes;
    if (text == nullptr || !SizedBase64Decoder::decode (*text, bytes))
        return std::nullopt;
    return bytes;
}

// Reads the decimal digits after the five characters of "vst2:" up to the first other character;
// no digits give 0. Clamping after each digit keeps the 64-bit product from overflowing however
// long the text is: "vst2:4294967296" gives 4294967295.
std::uint32_t idDigits (const std::string& pluginId)
{
    std::uint64_t value = 0;
    for (std::size_t i = 5; i < pluginId.size() && pluginId[i] >= '0' && pluginId[i] <= '9'; ++i)
        value = std::min<std::uint64_t> (value * 10 + (std::uint64_t) (pluginId[i] - '0'),
                                         std::numeric_limits<std::uint32_t>::max());
    return (std::uint32_t)value;
}

// The returned text is empty when the record took the state. A "vst2" device without the "vst2:"
// prefix skips the first branch and is refused further down as having an invalid identifier.
std::string deviceReason (const ProjectDevice& device, const XmlNode& element, TracktionClassIdCache& cache,
                          PluginStateRecord& record)
{
    std::string reason;
    const bool vst2Id = device.pluginId.size() > 4 && device.pluginId.compare (0, 5, "vst2:") == 0;
    if (device.format == "vst2" && vst2Id)
    {
        const auto state = decodedStateAttribute (element);
        if (!state)
            return pluginStateReason::missing;
        const auto bank = tracktionVst2Bank (*state);
        if (!bank)
            return pluginStateReason::mismatch;
        takeVst2State (*bank, idDigits (device.pluginId), record, reason);
        return reason;
    }
    if (device.format == "au")
    {
        const auto state = decodedStateAttribute (element);
        if (!state)
            return pluginStateReason::missing;
        takeAuPresetState (*state, record, reason);
        return reason;
    }
    if (device.format == "vst3")
        return readTracktionVst3State (device, element, cache, record);
    if (device.format == "vst2")
        return pluginStateReason::invalidIdentifier;
    return pluginStateReason::formatUnsupported;
}
} // namespace

// Stores addresses, not copies, so an element can later be recognised by identity even if another
// one has the same content.
void addSubtreeElements (const XmlNode& element, std::set<const XmlNode*>& elements)
{
    elements.insert (&element);
    for (const auto& child : element.children)
        addSubtreeElements (child, elements);
}

std::optional<std::vector<std::uint8_t>> tracktionVst2Bank (const std::vector<std::uint8_t>& bytes)
{
    // The header takes 160 bytes, so 161 is the least that holds any data. This check also makes
    // the reads at fixed offsets below stay inside the bytes.
    if (bytes.size() < 161 || std::memcmp (bytes.data(), "CcnK", 4) != 0 ||
        std::memcmp (bytes.data() + 8, "FBCh", 4) != 0)
        return std::nullopt;
    const auto* p = bytes.data();
    // The size field counts what follows the first 8 bytes: a bank of 200 bytes states 192 and is
    // returned unchanged.
    const std::uint64_t byteSize = be32 (p + 4);
    if (byteSize == bytes.size() - 8)
        return bytes;
    // A size of 0 is accepted only if the data length at byte 156 agrees with the real one: for
    // 200 bytes it must be 40. Any other wrong size means a cut or damaged bank.
    if (byteSize != 0 || be32 (p + 12) != 1 || (std::uint64_t)be32 (p + 156) != bytes.size() - 160)
        return std::nullopt;
    std::vector<std::uint8_t> rebuilt;
    // Writes a new header from the fields of the old one around the data from byte 160 on, so that
    // the size field is filled in.
    if (!writeFxbChunk (be32 (p + 16), be32 (p + 20), be32 (p + 28),
                        std::vector<std::uint8_t> (bytes.begin() + 160, bytes.end()), rebuilt))
        return std::nullopt;
    return rebuilt;
}

// Searches for the tags as plain text because the surrounding data is binary XML, not a document
// to parse. The first opening tag counts; a missing tag or content that does not decode gives
// none.
std::optional<std::vector<std::uint8_t>> tracktionXmlBlob (std::string_view text, std::string_view name)
{
    const std::string open = "<" + std::string (name) + ">";
    const std::string close = "</" + std::string (name) + ">";
    const auto start = text.find (open);
    if (start == std::string_view::npos)
        return std::nullopt;
    const auto from = start + open.size();
    const auto end = text.find (close, from);
    if (end == std::string_view::npos)
        return std::nullopt;
    std::vector<std::uint8_t> bytes;
    if (!SizedBase64Decoder::decode (text.substr (from, end - from), bytes))
        return std::nullopt;
    return bytes;
}

std::optional<std::string> tracktionVst3ClassId (const ProjectDevice& device, const XmlNode& element,
                                                 TracktionClassIdCache& cache)
{
    const auto* uid = findAttribute (element, "uid");
    const auto* uniqueId = findAttribute (element, "uniqueId");
    if (uid == nullptr || uniqueId == nullptr)
        return std::nullopt;
    // The device name is part of the key because recoverVst3ClassId works from it too; two devices
    // with the same ids but different names must not share an answer.
    const auto key = *uid + "/" + *uniqueId + "/" + device.name;
    if (const auto found = cache.find (key); found != cache.end())
        return found->second;
    const auto result = recoverVst3ClassId (*uid, *uniqueId, device.name);
    auto answer = result.found ? std::optional<std::string> (result.classId) : std::nullopt;
    // Failures are stored as well, so a class id that cannot be recovered is searched for once per
    // key and not again for each instance of the plugin.
    cache.emplace (key, answer);
    return answer;
}

std::string readTracktionVst3State (const ProjectDevice& device, const XmlNode& element, TracktionClassIdCache& cache,
                                    PluginStateRecord& record)
{
    const auto classId = tracktionVst3ClassId (device, element, cache);
    if (!classId)
        return pluginStateReason::invalidIdentifier;
    const auto state = decodedStateAttribute (element);
    // "VC2!" and the four bytes after it make up 8 bytes that are skipped, so 9 is the least that
    // leaves any text to search.
    if (!state || state->size() < 9 || std::memcmp (state->data(), "VC2!", 4) != 0)
        return pluginStateReason::missing;
    const std::string_view text ((const char*)state->data() + 8, state->size() - 8);
    // The component state is required, while the controller state below is optional: a plugin
    // without one still gives a usable preset.
    auto component = tracktionXmlBlob (text, "IComponent");
    if (!component)
        return pluginStateReason::missing;
    Vst3State preset;
    preset.classId = *classId;
    preset.componentState = std::move (*component);
    if (auto controller = tracktionXmlBlob (text, "IEditController"))
    {
        preset.controllerState = std::move (*controller);
        preset.hasControllerState = true;
    }
    std::vector<std::uint8_t> bytes;
    // The two parts are first written as preset file bytes, since takeVstPresetState works on a
    // whole preset, as it does for the other formats' VST3 plugins.
    if (!preset.writeVstPreset (bytes))
        return pluginStateReason::mismatch;
    std::string reason;
    takeVstPresetState (bytes, preset.classId, record, reason);
    return reason;
}

void tracktionDeviceState (const ProjectDevice& device, const XmlNode& element, TracktionClassIdCache& cache,
                           PluginStateRecord& record)
{
    auto reason = deviceReason (device, element, cache, record);
    if (!reason.empty())
        record.omission = std::move (reason);
}

std::vector<PluginStateRecord> tracktionPluginStates (const std::uint8_t* bytes, std::size_t length)
{
    std::vector<PluginStateRecord> records;
    const auto loaded = loadTracktionEditTree (bytes, length);
    if (!loaded.root || loaded.root->name != "EDIT")
        return records;
    const auto& edit = *loaded.root;
    std::vector<ProjectDevice> devices;
    std::vector<const XmlNode*> elements;
    readTracktionDevices (edit, devices, &elements);
    if (devices.size() != elements.size())
        return records;
    // Collected before the loop, with all nested levels, so that each device needs only one lookup
    // to tell whether it sits in a rack.
    std::set<const XmlNode*> rackElements;
    for (const auto& child : edit.children)
        if (child.name == "RACKS" || child.name == "RACKFILTERS")
            addSubtreeElements (child, rackElements);
    // Cache and counters live for one call and are shared by all its devices.
    TracktionClassIdCache cache;
    PluginPositionCounters counters;
    for (std::size_t i = 0; i < devices.size(); ++i)
    {
        auto record = pluginStateFromDevice (devices[i], counters);
        if (record.omission.empty())
        {
            // A device is read only if it has a slot and an element outside the racks. The others
            // keep their place in the list with an omission, so the records still run parallel to
            // the devices.
            if (devices[i].slot && elements[i] != nullptr && !rackElements.contains (elements[i]))
                tracktionDeviceState (devices[i], *elements[i], cache, record);
            else
                record.omission = "Plugin is in a rack or on a clip";
        }
        records.push_back (std::move (record));
    }
    applyPluginStateLimits (records);
    return records;
}

} // namespace sarnik
