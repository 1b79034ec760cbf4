/*
 * Walks the song's instruments first and then its tracks, and turns the plugin elements it meets
 * into device records. Both walks end in addDevice, the one place that writes, so that records and
 * elements grow in step. readPluginDevice takes format, id, place and on/off state from the
 * element, and applyPluginDisplayName splits the shown text into vendor and name. A plugin that
 * ends up without a name is left out of both lists.
 */
#include "Core/Readers/Renoise/RenoiseDevices.h"

#include "Core/Formats/XmlLookup.h"
#include "Core/Readers/Renoise/RenoiseElements.h"

namespace sarnik
{
namespace
{
// Both lists are held by reference and filled as a pair: push to both or to neither, or a record
// no longer stands beside its own element.
struct DeviceLists
{
    std::vector<ProjectDevice>& records;
    std::vector<const XmlNode*>& elements;
};

void addDevice (const XmlNode& device, const std::string& channel, const std::string& track,
                std::optional<std::int32_t> slot, const char* role, DeviceLists& lists)
{
    auto record = readPluginDevice (device, channel, track, slot);
    record.role = role;
    // This check comes before either push, so that a nameless plugin leaves no gap in just one
    // list.
    if (record.name.empty())
        return;
    lists.records.push_back (std::move (record));
    lists.elements.push_back (&device);
}

// With slots set, a plugin's slot is its position among all children of the list, not among the
// plugins: a built-in device at 0 followed by a plugin gives that plugin slot 1. Plugins inside a
// "DooferDevice" get no slot, because their position counts within the inner list.
void addEffectDevices (const XmlNode* devices, const std::string& channel, const std::string& track, bool slots,
                       DeviceLists& lists)
{
    if (devices == nullptr)
        return;
    for (std::size_t s = 0; s < devices->children.size(); ++s)
    {
        const auto& device = devices->children[s];
        if (device.name == "AudioPluginDevice")
            addDevice (device, channel, track, slots ? std::optional<std::int32_t> ((std::int32_t) s) : std::nullopt,
                       "audioFX", lists);
        else if (device.name == "DooferDevice")
            for (const auto* inner :
                 xmlChildrenNamed (xmlFirstChild (xmlFirstChild (&device, "DeviceChain"), "Devices"), "AudioPluginDevice"))
                addDevice (*inner, channel, track, std::nullopt, "audioFX", lists);
    }
}
} // namespace

std::string trimLeadingSpaces (const std::string& text)
{
    const auto first = text.find_first_not_of (' ');
    return first == std::string::npos ? std::string() : text.substr (first);
}

std::string elementValueText (const XmlNode* element)
{
    if (element == nullptr)
        return {};
    if (! element->text.empty())
        return element->text;
    if (const auto* value = childText (element, "Value"))
        return *value;
    return {};
}

// The part before the first colon is dropped. "VST: Maker: Synth" leaves "Maker: Synth", which
// gives vendor "Maker" and name "Synth". "VST: Synth" gives the name "Synth" and leaves the vendor
// as it was. Colons after the second stay in the name.
void applyPluginDisplayName (ProjectDevice& record, const std::string& text)
{
    const auto colon = text.find (':');
    if (colon == std::string::npos)
    {
        record.name = text;
        return;
    }
    const auto rest = trimLeadingSpaces (text.substr (colon + 1));
    const auto second = rest.find (':');
    if (second == std::string::npos)
    {
        record.name = rest;
        return;
    }
    record.vendor = rest.substr (0, second);
    record.name = trimLeadingSpaces (rest.substr (second + 1));
}

ProjectDevice readPluginDevice (const XmlNode& device, const std::string& channel, const std::string& track,
                                std::optional<std::int32_t> slot)
{
    ProjectDevice record;
    record.format = "unknown";
    record.channel = channel;
    if (! track.empty())
        record.track = track;
    if (slot && *slot >= 0)
        record.slot = slot;
    // A missing type or one other than these three keeps the format "unknown".
    const auto type = elementValueText (xmlFirstChild (&device, "PluginType"));
    if (type == "VST")
        record.format = "vst2";
    else if (type == "VST3")
        record.format = "vst3";
    else if (type == "AU")
        record.format = "au";
    if (const auto* identifier = xmlFirstChild (&device, "PluginIdentifier"))
    {
        const auto id = elementValueText (identifier);
        // Only VST3 and AU identifiers become a plugin id, with the format as prefix. For a "VST"
        // type the id stays unset.
        if (! id.empty() && type == "VST3")
            record.pluginId = "vst3:" + id;
        else if (! id.empty() && type == "AU")
            record.pluginId = "au:" + id;
    }
    if (const auto* display = xmlFirstChild (&device, "PluginDisplayName"))
        applyPluginDisplayName (record, elementValueText (display));
    if (const auto* active = xmlFirstChild (&device, "IsActive"))
    {
        // The state comes as a word or as a number. Other text leaves enabled untouched rather
        // than guessing a state.
        const auto value = elementValueText (active);
        if (value == "true" || value == "1.0")
            record.enabled = true;
        else if (value == "false" || value == "0.0")
            record.enabled = false;
    }
    return record;
}

std::vector<ProjectDevice> renoiseDevices (const RenoiseSong& song, const RenoiseInstrumentTracks& instrumentTracks,
                                           std::vector<const XmlNode*>& deviceElements)
{
    std::vector<ProjectDevice> records;
    DeviceLists lists { records, deviceElements };
    const auto instruments = instrumentElements (song);
    for (std::size_t i = 0; i < instruments.size(); ++i)
    {
        // Songs below version 53 keep the instrument's plugin under another element name.
        const auto* generator = xmlFirstChild (instruments[i], song.docVersion < 53 ? "PluginProperties" : "PluginGenerator");
        if (const auto* plugin = xmlFirstChild (generator, "PluginDevice"))
        {
            // The instrument gets a track only when its list names exactly one. With none or
            // several there is no single owner, and the empty text leaves the track unset.
            const auto track = i < instrumentTracks.size() && instrumentTracks[i].size() == 1 ? instrumentTracks[i].front()
                                                                                               : std::string();
            addDevice (*plugin, {}, track, std::nullopt, "instrument", lists);
        }
        const auto* chain = xmlFirstChild (
            xmlFirstChild (xmlFirstChild (xmlFirstChild (instruments[i], "SampleGenerator"), "DeviceChains"), "DeviceChain"),
            "Devices");
        addEffectDevices (chain, {}, {}, false, lists);
    }

    // Counts only "SequencerTrack" elements, so ids have no gaps: a note track, a group and
    // another note track give renoise_track_0, a channel name and renoise_track_1. Other kinds of
    // track are identified by their name as channel.
    std::size_t noteTrack = 0;
    for (const auto* track : trackElements (song.root))
    {
        const auto* devices = xmlFirstChild (xmlFirstChild (track, "FilterDevices"), "Devices");
        std::string channel, trackId;
        if (track->name == "SequencerTrack")
            trackId = renoiseTrackId (noteTrack++);
        else if (track->name == "SequencerMasterTrack" || track->name == "SequencerSendTrack"
                 || track->name == "SequencerGroupTrack")
            channel = elementValueText (xmlFirstChild (track, "Name"));
        addEffectDevices (devices, channel, trackId, true, lists);
    }
    return records;
}

} // namespace sarnik
