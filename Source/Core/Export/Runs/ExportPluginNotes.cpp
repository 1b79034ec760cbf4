/*
 * Hands the chosen instrument to note tracks that lack one and later works out which devices of
 * the project the export has no record for. Both halves meet in timeline.pluginStates:
 * chooseExportDevices appends records marked isExportInstrument, applyExportInstrumentState fills
 * only records with that mark, and devicesWithoutRecord skips them. The records must therefore be
 * appended before their state is applied. exportPluginNotes comes last and turns the unmatched
 * devices into report lines.
 */
#include "Core/Export/Runs/ExportPluginNotes.h"

#include "Core/Export/ExportTempoMap.h"
#include "Core/Plugins/PluginStateTransfer.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <map>

namespace sarnik
{
namespace
{
// Plain comparisons take any char value, whereas std::isxdigit is undefined for negative ones,
// which bytes of non-ASCII text can be.
bool isHexDigit (char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool startsWith (const std::string& text, std::string_view prefix)
{
    return text.size() >= prefix.size() && std::string_view (text).substr (0, prefix.size()) == prefix;
}

/** The record the choice gives each track, without its track key; false when the choice gives none. */
bool chosenRecord (const ExportInstrumentChoice& choice, PluginStateRecord& record)
{
    const auto& id = choice.pluginId;
    // The "stock:" prefix decides alone, whatever choice.format says. Such a record gets neither a
    // stateKind nor state bytes.
    if (startsWith (id, "stock:"))
    {
        record.format = "stock";
        record.name = choice.name;
    }
    else if (choice.format == "vst3" && id.size() == 37 && startsWith (id, "vst3:")
             && std::all_of (id.begin() + 5, id.end(), isHexDigit))
    {
        // The 37 characters are "vst3:" plus 32 hex digits. The state stays empty here, and so
        // does that of a CLAP record, until applyExportInstrumentState fills it.
        record.format = "vst3";
        record.stateKind = "vstpreset";
        record.name = stripVst3Suffix (choice.name);
    }
    else if (choice.format == "clap" && id.size() >= 6 && startsWith (id, "clap:"))
    {
        record.format = "clap";
        record.stateKind = "clap-preset";
        record.name = choice.name;
    }
    else if (const auto plist = auIdentityPlist (id); choice.format == "au" && ! plist.empty())
    {
        // An Audio Unit record starts with its identity list as state, so it is never without one;
        // applyExportInstrumentState passes over this format.
        record.format = "au";
        record.stateKind = "aupreset";
        record.name = stripVst3Suffix (choice.name);
        record.state.assign (plist.begin(), plist.end());
    }
    else
        return false;
    // Only an accepted choice gets here; a refused one has returned with the record untouched.
    record.position = 0;
    record.pluginId = id;
    record.vendor = choice.vendor;
    record.role = "instrument";
    record.enabled = true;
    record.isExportInstrument = true;
    return true;
}

// Reads four characters, first one highest: "aumu" is 0x61756D75, or 1635085685. The cast to an
// unsigned byte keeps a character above 127 from spilling sign bits into the higher bytes. The
// caller ensures that four characters follow at.
std::uint32_t bigEndianCode (const std::string& text, std::size_t at)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = (value << 8) | (std::uint8_t) text[at + i];
    return value;
}
} // namespace

void chooseExportDevices (ExportTimeline& timeline, const ExportInstrumentChoice& choice)
{
    PluginStateRecord prepared;
    if (! chosenRecord (choice, prepared))
        return;
    const auto tree = buildExportTrackTree (timeline.tracks);
    // Flags run parallel to timeline.tracks. A track is a group once another names it as parent; a
    // negative index means no parent and marks nothing.
    std::vector<bool> isGroup (timeline.tracks.size(), false);
    for (const auto parent : tree.parent)
        if (parent >= 0 && (std::size_t) parent < isGroup.size())
            isGroup[(std::size_t) parent] = true;

    for (std::size_t i = 0; i < timeline.tracks.size(); ++i)
    {
        const auto& track = timeline.tracks[i];
        // A record is tied to its track by id alone, so a track without an id could not be given
        // one.
        if (isGroup[i] || track.id.empty() || track.notes.empty())
            continue;
        // Searches the records appended in this loop too. Two tracks with one id therefore get one
        // record, and a second call adds nothing to tracks already served.
        const bool hasInstrument = std::any_of (timeline.pluginStates.begin(), timeline.pluginStates.end(),
                                                [&] (const PluginStateRecord& record)
                                                { return record.trackKey == track.id && record.role == "instrument"; });
        if (hasInstrument)
            continue;
        // A copy, because prepared is needed again for the next track.
        auto record = prepared;
        record.trackKey = track.id;
        timeline.pluginStates.push_back (std::move (record));
    }
}

void applyExportInstrumentState (ExportTimeline& timeline, const std::vector<std::uint8_t>& state)
{
    if (state.empty())
        return;
    // Records that already hold state keep it, so a second call with other bytes does not replace
    // the first.
    for (auto& record : timeline.pluginStates)
        if (record.isExportInstrument && record.role == "instrument" && (record.format == "vst3" || record.format == "clap")
            && record.state.empty())
            record.state = state;
}

std::string auIdentityPlist (const std::string& pluginId)
{
    // The id is "au:" and three codes of four characters with colons between: type from 3, subtype
    // from 8, manufacturer from 13, 17 characters in all. This check is what makes the three reads
    // below stay inside the text.
    if (pluginId.size() != 17 || ! startsWith (pluginId, "au:") || pluginId[7] != ':' || pluginId[12] != ':')
        return {};
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>manufacturer</key><integer>"
           + std::to_string (bigEndianCode (pluginId, 13)) + "</integer><key>subtype</key><integer>"
           + std::to_string (bigEndianCode (pluginId, 8)) + "</integer><key>type</key><integer>"
           + std::to_string (bigEndianCode (pluginId, 3)) + "</integer></dict></plist>";
}

std::string stripVst3Suffix (const std::string& text)
{
    // Only one suffix goes: "Synth.VST3" becomes "Synth", but "A.vst3.vst3" becomes "A.vst3".
    if (text.size() > 5 && juce::String (text.substr (text.size() - 5)).equalsIgnoreCase (".vst3"))
        return text.substr (0, text.size() - 5);
    return text;
}

// The pointers lead into project.devices, so they hold only while the project lives and that list
// is unchanged.
std::vector<const ProjectDevice*> devicesWithoutRecord (const Project& project, const ExportTimeline& timeline)
{
    std::vector<const ProjectDevice*> left;
    if (timeline.pluginsLost > 0)
        return left;
    const auto& records = timeline.pluginStates;
    std::vector<bool> taken (records.size(), false);
    std::vector<bool> matched (project.devices.size(), false);
    // A device without a track counts as having the empty key and so fits records whose trackKey
    // is empty.
    const auto trackOf = [] (const ProjectDevice& device) { return device.track.value_or (std::string()); };
    // A record stands for one device. The source read again may name a plugin otherwise than the
    // library does, so a device is looked for on its own track by name, then there by its place in
    // the chain, and only then by name anywhere.
    const auto pass = [&] (auto&& fits)
    {
        // Each device takes the first free record that fits. taken and matched carry over between
        // passes, so a later, looser rule only sees what the stricter ones left. With two "EQ"
        // devices and a single record in all, named "EQ" on their track, the first device takes it
        // and the second is left over.
        for (std::size_t d = 0; d < project.devices.size(); ++d)
        {
            if (matched[d])
                continue;
            for (std::size_t r = 0; r < records.size(); ++r)
                if (! taken[r] && ! records[r].isExportInstrument && fits (project.devices[d], records[r]))
                {
                    taken[r] = matched[d] = true;
                    break;
                }
        }
    };
    pass ([&] (const ProjectDevice& device, const PluginStateRecord& record)
          { return record.trackKey == trackOf (device) && record.name == device.name; });
    pass ([&] (const ProjectDevice& device, const PluginStateRecord& record)
          { return record.trackKey == trackOf (device) && device.slot && record.position == *device.slot; });
    // Has to run last: earlier, it could give a device the record of a namesake on another track
    // that has its own claim to it.
    pass ([] (const ProjectDevice& device, const PluginStateRecord& record) { return record.name == device.name; });
    for (std::size_t d = 0; d < project.devices.size(); ++d)
        if (! matched[d])
            left.push_back (&project.devices[d]);
    return left;
}

std::string exportTrackNameOf (const ExportTimeline& timeline, const std::string& key)
{
    // Without this, an empty key would match a track whose id is empty.
    if (key.empty())
        return {};
    const auto track = std::find_if (timeline.tracks.begin(), timeline.tracks.end(),
                                     [&key] (const ExportTrack& t) { return t.id == key; });
    return track != timeline.tracks.end() ? track->name : std::string();
}

// Namesakes are counted within the given list, but the place is counted over all devices of the
// track. With EQ, Comp, EQ on a track and both EQs listed, the words are ", device 1" and ",
// device 3"; with only the last EQ listed, its text is empty.
std::vector<std::string> devicePlaces (const Project& project, const std::vector<const ProjectDevice*>& devices)
{
    std::map<std::pair<std::string, std::string>, int> onTrack;
    for (const auto* device : devices)
        if (device->track)
            ++onTrack[{*device->track, device->name}];
    std::vector<std::string> places;
    places.reserve (devices.size());
    for (const auto* device : devices)
    {
        if (! device->track || onTrack[{*device->track, device->name}] < 2)
        {
            places.emplace_back();
            continue;
        }
        int place = 0;
        for (const auto& other : project.devices)
        {
            if (other.track == device->track)
                ++place;
            // Found by address, so the pointers must lead into this project's own devices; a copy
            // would never end the count here.
            if (&other == device)
                break;
        }
        places.push_back (", device " + std::to_string (place));
    }
    return places;
}

ExportOmissions exportPluginNotes (const Project& project, const ExportTimeline& timeline)
{
    ExportOmissions lines;
    const auto left = devicesWithoutRecord (project, timeline);
    const auto places = devicePlaces (project, left);
    const bool readable = canTransferPluginStates (juce::String::fromUTF8 (project.sourceFormat.c_str()));
    for (std::size_t i = 0; i < left.size(); ++i)
    {
        const auto& device = *left[i];
        ExportOmission line;
        line.item = device.name.empty() ? std::string ("Plugin") : device.name;
        // The built-in case is tested first, since for such a device the reason holds whether or
        // not the source's plugin settings can be read.
        const char* reason = device.format == "builtin" ? "Built-in device of the source DAW cannot be written"
                             : readable                 ? "Plugin settings are missing"
                                                        : "Plugin settings cannot be read";
        line.reason = juce::translate (reason).toStdString();
        // places runs parallel to left. The place is added only when the track is found with a
        // name; otherwise the location stays empty.
        if (const auto track = exportTrackNameOf (timeline, device.track.value_or (std::string())); ! track.empty())
            line.location = "track " + track + places[i];
        lines.push_back (std::move (line));
    }
    return lines;
}

} // namespace sarnik
