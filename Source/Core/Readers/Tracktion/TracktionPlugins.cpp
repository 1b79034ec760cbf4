/*
 * Turns the plugins of an edit's XML tree into a flat list of devices. A map of the racks is built
 * first, then the tracks are walked recursively, and the master lists follow. Each plugin passes
 * through the rack step, which replaces a rack by the plugins inside it, before a single device is
 * written with its format, id and role. The optional element list grows in step with the devices
 * and points into the tree, so the tree must outlive it.
 */
#include "Core/Readers/Tracktion/TracktionPlugins.h"

#include "Core/Formats/SizedBase64.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace sarnik
{
namespace
{
bool isPlugin (const XmlNode& node)
{
    return node.name == "PLUGIN" || node.name == "FILTER";
}

std::string text (const XmlNode& node, std::string_view name)
{
    return attributeText (node, name).value_or (std::string());
}

bool endsWith (const std::string& value, const char* ending)
{
    const auto length = std::strlen (ending);
    return value.size() >= length && value.compare (value.size() - length, length, ending) == 0;
}

/** How often the bytes occur, searched again from one byte after each find. */
int occurrences (const std::vector<std::uint8_t>& data, const char* what, std::size_t length)
{
    int count = 0;
    // The step to at + 1 stays within range because the loop has already ruled out the end.
    for (auto at = std::search (data.begin(), data.end(), what, what + length); at != data.end();
         at = std::search (at + 1, data.end(), what, what + length))
        ++count;
    return count;
}

// The map holds pointers into the edit. Racks without an id are left out, and of two with the same
// id the later one wins.
TracktionRackMap buildRackMap (const XmlNode& edit)
{
    TracktionRackMap racks;
    for (const auto& container : edit.children)
    {
        if (container.name != "RACKS" && container.name != "RACKFILTERS")
            continue;
        for (const auto& rack : container.children)
            if (rack.name == "RACK" || rack.name == "RACKFILTER")
                if (const auto id = text (rack, "id"); !id.empty())
                    racks[id] = &rack;
    }
    return racks;
}
} // namespace

// The prefix is tested first and with exact case; the endings are compared in lower case, so
// "Synth.VST3" gives "vst3".
std::string tracktionPluginFormat (std::string_view fileName)
{
    if (fileName.size() >= 10 && fileName.substr (0, 10) == "AudioUnit:")
        return "au";
    std::string lower (fileName);
    std::transform (lower.begin(), lower.end(), lower.begin(),
                    [] (char c) { return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c; });
    if (endsWith (lower, ".vst3"))
        return "vst3";
    if (endsWith (lower, ".dll") || endsWith (lower, ".vst") || endsWith (lower, ".so"))
        return "vst2";
    return "unknown";
}

// The part after the last slash, or after the ten characters of the prefix, must be three codes of
// four characters: "AudioUnit:Synths/aumu,abcd,Wxyz" gives "au:aumu:abcd:Wxyz" and the role
// "instrument". Anything else leaves the device unchanged.
void tracktionAuIdentity (std::string_view fileName, ProjectDevice& device)
{
    const auto slash = fileName.rfind ('/');
    const auto description = slash != std::string_view::npos ? fileName.substr (slash + 1)
                             : fileName.size() >= 10         ? fileName.substr (10)
                                                             : std::string_view();
    const auto first = description.find (',');
    const auto second = first == std::string_view::npos ? first : description.find (',', first + 1);
    // Exactly two commas are required; with a third the parts could not be told apart.
    if (second == std::string_view::npos || description.find (',', second + 1) != std::string_view::npos)
        return;
    const auto type = description.substr (0, first);
    const auto subtype = description.substr (first + 1, second - first - 1);
    const auto maker = description.substr (second + 1);
    if (type.size() != 4 || subtype.size() != 4 || maker.size() != 4)
        return;
    device.pluginId = "au:" + std::string (type) + ":" + std::string (subtype) + ":" + std::string (maker);
    if (type == "aumu")
        device.role = "instrument";
    else if (type == "aufx" || type == "aumf")
        device.role = "audioFX";
}

// Reads the uid as hexadecimal and writes it in decimal: "1a2b" gives "vst2:6699". The limit of
// eight digits keeps the value within 32 bits.
void tracktionVst2Id (std::string_view uid, ProjectDevice& device)
{
    if (uid.empty() || uid.size() > 8)
        return;
    std::uint32_t value = 0;
    for (const char c : uid)
    {
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            return;
        value = value * 16 + (std::uint32_t)digit;
    }
    // Zero and values with the top bit set get no id.
    if (value == 0 || value > 0x7FFFFFFFu)
        return;
    device.pluginId = "vst2:" + std::to_string (value);
}

// True only for a layout with no INPUTS entry anywhere and exactly one OUTPUTS entry, which must
// begin at byte 10. Data that does not decode or has another header gives false, which leaves the
// role open.
bool layoutIsInstrument (std::string_view layout)
{
    std::vector<std::uint8_t> data;
    if (!SizedBase64Decoder::decode (layout, data) || data.size() < 11)
        return false;
    if (std::memcmp (data.data(), "LAYOUT\0\0", 8) != 0 || data[8] != 1)
        return false;
    // The closing zero byte is part of the search, so a longer word that merely begins the same
    // way is not counted. "OUTPUTS" does not contain "INPUTS", so the two counts do not mix.
    const int inputs = occurrences (data, "INPUTS\0", 7);
    const int outputs = occurrences (data, "OUTPUTS\0", 8);
    // The size test has to precede the comparison, which reads the eight bytes from 10 to 17.
    return data[9] == 1 && inputs == 0 && outputs == 1 && data.size() >= 18 &&
           std::memcmp (data.data() + 10, "OUTPUTS\0", 8) == 0;
}

// Adds one device or none. Every early return comes before both lists are extended, so that entry
// i of one belongs to entry i of the other, provided they start out aligned.
void readTracktionPlugin (const XmlNode& plugin, const std::optional<std::string>& track, const std::string& channel,
                          std::optional<std::int32_t> slot, std::vector<ProjectDevice>& devices,
                          std::vector<const XmlNode*>* elements)
{
    const auto type = text (plugin, "type");
    // Mixer, routing and text plugins are no devices. The caller has already given them a slot
    // number, so the devices after them keep their place in the chain.
    for (const auto* skipped : {"volume", "level", "auxsend", "auxreturn", "vca", "text", "rack"})
        if (type == skipped)
            return;

    ProjectDevice device;
    device.track = track;
    device.channel = channel;
    device.slot = slot;
    device.format = "unknown";
    // Any value other than "1" or "0" leaves the field at its default.
    if (const auto* enabled = findAttribute (plugin, "enabled"))
    {
        if (*enabled == "1")
            device.enabled = true;
        else if (*enabled == "0")
            device.enabled = false;
    }

    if (type == "vst")
    {
        device.name = text (plugin, "name");
        if (device.name.empty())
            return;
        device.vendor = text (plugin, "manufacturer");
        device.fileName = text (plugin, "filename");
        device.format = tracktionPluginFormat (device.fileName);
        if (device.format == "vst2")
            tracktionVst2Id (text (plugin, "uid"), device);
        else if (device.format == "au")
            tracktionAuIdentity (device.fileName, device);
        // The layout can only add the instrument role; a negative answer does not make the plugin
        // an effect.
        if ((device.format == "vst2" || device.format == "vst3") && layoutIsInstrument (text (plugin, "base64_layout")))
            device.role = "instrument";
    }
    else
    {
        // Every type other than "vst" is taken as built in and identified by its type text.
        device.format = "builtin";
        device.name = type;
        device.pluginId = "builtin:tracktion:" + type;
    }
    devices.push_back (std::move (device));
    if (elements != nullptr)
        elements->push_back (&plugin);
}

// All plugins found in a rack get the track, channel and slot of the rack itself, so a rack at
// slot 2 with three plugins gives three devices at slot 2.
void readTracktionPluginOrRack (const XmlNode& plugin, const std::optional<std::string>& track,
                                const std::string& channel, std::optional<std::int32_t> slot,
                                const TracktionRackMap& racks, std::vector<ProjectDevice>& devices,
                                std::vector<const XmlNode*>* elements, bool insideRack)
{
    if (text (plugin, "type") != "rack")
    {
        readTracktionPlugin (plugin, track, channel, slot, devices, elements);
        return;
    }
    // A rack within a rack is left out. This limits the recursion to one level, even if a rack
    // refers to itself.
    if (insideRack)
        return;
    const auto found = racks.find (text (plugin, "rackType"));
    // A rack plugin without a rackType ends here too, because the map has no empty key.
    if (found == racks.end())
        return;
    for (const auto& instance : found->second->children)
        if (instance.name == "PLUGININSTANCE" || instance.name == "FILTERINSTANCE")
            for (const auto& inner : instance.children)
                if (isPlugin (inner))
                    readTracktionPluginOrRack (inner, track, channel, slot, racks, devices, elements, true);
}

void readTracktionPluginList (const XmlNode& list, const std::optional<std::string>& track, const std::string& channel,
                              const TracktionRackMap& racks, std::vector<ProjectDevice>& devices,
                              std::vector<const XmlNode*>* elements)
{
    // Counts every plugin child, including those that give no device: after a volume plugin at
    // slot 0 the next plugin has slot 1.
    std::int32_t slot = 0;
    for (const auto& child : list.children)
        if (isPlugin (child))
            readTracktionPluginOrRack (child, track, channel, slot++, racks, devices, elements, false);
}

void readTracktionClipPlugins (const XmlNode& track, const std::string& trackId, const TracktionRackMap& racks,
                               std::vector<ProjectDevice>& devices, std::vector<const XmlNode*>* elements)
{
    for (const auto& clip : track.children)
    {
        if (clip.name != "CLIP" && clip.name != "MIDICLIP" && clip.name != "AUDIOCLIP" && clip.name != "STEPCLIP")
            continue;
        // Plugins on a clip belong to the track but not to its chain, so they carry no slot.
        for (const auto& plugin : clip.children)
            if (isPlugin (plugin))
                readTracktionPluginOrRack (plugin, trackId, {}, std::nullopt, racks, devices, elements, false);
    }
}

// The counter is passed by reference through all folders, so tracks are numbered in document order
// across nesting levels. Folder tracks use up no number: a track, a folder with one track and
// another track give 0, 1 and 2.
void walkTracktionTracks (const XmlNode& container, int& trackCounter, const TracktionRackMap& racks,
                          std::vector<ProjectDevice>& devices, std::vector<const XmlNode*>* elements)
{
    for (const auto& child : container.children)
    {
        if (child.name == "FOLDERTRACK")
        {
            // A folder has no track id, so its devices carry the folder's name as their channel
            // instead.
            readTracktionPluginList (child, std::nullopt, text (child, "name"), racks, devices, elements);
            walkTracktionTracks (child, trackCounter, racks, devices, elements);
        }
        else if (child.name == "TRACK")
        {
            const auto id = "tracktion_track_" + std::to_string (trackCounter++);
            // Clip plugins come before the track's own chain in the device list.
            readTracktionClipPlugins (child, id, racks, devices, elements);
            readTracktionPluginList (child, id, {}, racks, devices, elements);
        }
    }
}

void readTracktionDevices (const XmlNode& edit, std::vector<ProjectDevice>& devices,
                           std::vector<const XmlNode*>* elements)
{
    const auto racks = buildRackMap (edit);
    int trackCounter = 0;
    walkTracktionTracks (edit, trackCounter, racks, devices, elements);
    for (const auto& list : edit.children)
    {
        if (list.name != "MASTERPLUGINS" && list.name != "MASTERFILTERS")
            continue;
        // Each master list numbers its slots from 0 again.
        std::int32_t slot = 0;
        for (const auto& plugin : list.children)
            if (isPlugin (plugin))
                readTracktionPluginOrRack (plugin, std::nullopt, "Master", slot++, racks, devices, elements, false);
    }
}

} // namespace sarnik
