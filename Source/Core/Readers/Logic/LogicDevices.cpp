/*
 * Reads plugin slots out of channel blocks and later ties each device to the track it belongs to.
 * readLogicPluginDevice fills the device list from block payloads; assignLogicDeviceTracks then
 * follows a device's block reference to a strip number and from there to a track id, once the
 * track tree is built. A link that is ambiguous at either step is dropped, so a device is left
 * without a track rather than given a wrong one.
 */
#include "Core/Readers/Logic/LogicDevices.h"

#include "Core/Plugins/PluginIdentity.h"
#include "Core/Readers/Logic/LogicPayloads.h"

#include <algorithm>
#include <map>

namespace sarnik
{

// The text runs from byte 120 to the next zero byte. A missing terminator, a control character or
// invalid UTF-8 makes the name empty, and the caller then skips the slot.
std::string logicSlotName (const LogicBytes& payload)
{
    if (payload.size() <= 120)
        return {};
    const auto end = std::find (payload.begin() + 120, payload.end(), std::uint8_t (0));
    if (end == payload.end())
        return {};
    std::string name (payload.begin() + 120, end);
    for (const auto c : name)
        if ((std::uint8_t) c < 0x20 || c == 0x7F)
            return {};
    return isValidUtf8 (name) ? name : std::string();
}

// Four characters stored back to front: the bytes "umua" read as "aumu". Testing the offset first
// keeps the subtraction from wrapping; one unprintable byte empties the whole code.
std::string logicSlotCode (const LogicBytes& payload, std::size_t offset)
{
    if (offset > payload.size() || payload.size() - offset < 4)
        return {};
    std::string code;
    for (int i = 3; i >= 0; --i)
    {
        const auto c = payload[offset + (std::size_t) i];
        if (c < 0x20 || c > 0x7E)
            return {};
        code += char (c);
    }
    return code;
}

void readLogicPluginDevice (const std::vector<LogicBlock>& blocks, std::vector<ProjectDevice>& devices)
{
    for (const auto& block : blocks)
    {
        const auto& payload = block.payload;
        // 144 bytes reach the end of the last code, at 140 to 143, so the fixed offsets below stay
        // in range.
        if (block.tag != "AuCU" || payload.size() < 144)
            continue;
        auto name = logicSlotName (payload);
        if (name.empty() || name == "Klopfgeist")
            continue;
        const auto maker = logicSlotCode (payload, 132);
        const auto type = logicSlotCode (payload, 136);
        const auto subtype = logicSlotCode (payload, 140);
        const bool appleMaker = maker == "EMAG" || maker == "CLEM";
        // Tests the raw bytes because logicSlotCode returns an empty text for zeros and for other
        // unprintable bytes alike.
        const bool builtin = appleMaker && payload[136] == 0 && payload[137] == 0 && payload[138] == 0
                             && payload[139] == 0;
        const bool auType = type == "aumu" || type == "aufx" || type == "aumf";
        if (! auType && ! appleMaker)
            continue;
        ProjectDevice device;
        device.format = builtin ? "builtin" : "au";
        device.slot = (std::int32_t) block.rowIndex;
        if (builtin)
            device.pluginId = "builtin:apple:" + pluginBundleName (name);
        else if (auType && ! subtype.empty() && ! maker.empty())
            device.pluginId = "au:" + type + ":" + subtype + ":" + maker;
        // Values other than 0 and 1 leave the field at its default, as do unlisted values of byte
        // 118 for the role.
        if (payload[112] == 0)
            device.enabled = true;
        else if (payload[112] == 1)
            device.enabled = false;
        if (payload[118] == 2)
            device.role = "audioFX";
        else if (payload[118] == 0)
            device.role = block.rowIndex == 7 && maker != "CLEM" ? "noteFX" : "instrument";
        device.name = std::move (name);
        devices.push_back (std::move (device));
    }
}

namespace
{
// Descends into the children of each node, so tracks nested in other tracks are found too.
void collectInto (const std::vector<XmlNode>& nodes, std::set<std::string>& ids)
{
    for (const auto& node : nodes)
    {
        if (node.name == "Track")
            if (const auto* id = findAttribute (node, "id"))
                ids.insert (*id);
        collectInto (node.children, ids);
    }
}
} // namespace

std::set<std::string> collectTrackIds (const std::vector<XmlNode>& nodes)
{
    std::set<std::string> ids;
    collectInto (nodes, ids);
    return ids;
}

// Gives an id only when exactly one listed track carries the strip; a second match ends the search
// with nothing.
std::optional<std::string> logicTrackForStrip (const LogicSong& song, std::uint32_t strip,
                                               const std::set<std::string>& ids)
{
    std::optional<std::string> answer;
    for (const auto& [objectId, payload] : song.trackObjects)
    {
        auto id = "logic_track_" + std::to_string (objectId);
        if (! ids.contains (id) || logicStripNumber (payload) != strip)
            continue;
        if (answer)
            return std::nullopt;
        answer = std::move (id);
    }
    return answer;
}

std::vector<ProjectDevice> assignLogicDeviceTracks (const LogicSong& song, const std::vector<XmlNode>& tracks)
{
    auto devices = song.devices;
    // Devices and sources are paired by index, so with unequal sizes the list goes back with no
    // tracks assigned here.
    if (devices.empty() || devices.size() != song.deviceSources.size())
        return devices;
    const auto ids = collectTrackIds (tracks);
    // Indexed once: a song holds as many slots and strips as its bytes allow.
    std::map<std::uint32_t, std::optional<std::uint32_t>> stripByRef;
    // A reference seen twice keeps its entry but loses its value, so a third one cannot bring it
    // back. trackByStrip follows the same rule.
    for (const auto& [number, refId] : song.stripRefIds)
        if (const auto [entry, inserted] = stripByRef.emplace (refId, number); ! inserted)
            entry->second.reset();
    std::map<std::uint32_t, std::optional<std::string>> trackByStrip;
    for (const auto& [objectId, payload] : song.trackObjects)
    {
        auto id = "logic_track_" + std::to_string (objectId);
        const auto strip = logicStripNumber (payload);
        if (! strip || ! ids.contains (id))
            continue;
        if (const auto [entry, inserted] = trackByStrip.emplace (*strip, std::move (id)); ! inserted)
            entry->second.reset();
    }
    for (std::size_t i = 0; i < devices.size(); ++i)
    {
        const auto strip = stripByRef.find (song.deviceSources[i].refId);
        if (strip == stripByRef.end() || ! strip->second)
            continue;
        const auto track = trackByStrip.find (*strip->second);
        if (track != trackByStrip.end() && track->second)
            devices[i].track = *track->second;
    }
    return devices;
}

} // namespace sarnik
