/*
 * Writes the plugin devices of one track into its channel element and puts their states into the
 * archive. The records whose track key matches are collected, sorted by position and checked one
 * at a time: a refused record becomes an omission, an accepted one a device element whose children
 * follow a fixed order. Ids come from the counter shared by the whole document, so an id taken
 * here shifts those that follow. The ids of automated VST2 parameters go back to the caller
 * through a vector indexed like the track's automation.
 */
#include "Core/Export/Writers/Dawproject/DawprojectDevices.h"

#include "Core/Export/PluginDefaults.h"
#include "Core/Export/Writers/Dawproject/DawprojectDocument.h"

#include <algorithm>

namespace sarnik
{
namespace
{

// How a plugin format is spelled in the document. The extension applies only to a record that
// names no state kind of its own.
struct DeviceForm
{
    const char* element;
    const char* extension;
};

/** The device element and default state extension of a format; none for one DAWproject cannot name. */
const DeviceForm* deviceForm (const std::string& format)
{
    static const DeviceForm vst3{"Vst3Plugin", "vstpreset"}, vst2{"Vst2Plugin", "fxb"},
        clap{"ClapPlugin", "clap-preset"}, au{"AuPlugin", "aupreset"};
    if (format == "vst3")
        return &vst3;
    if (format == "vst2")
        return &vst2;
    if (format == "clap")
        return &clap;
    if (format == "au")
        return &au;
    return nullptr;
}

std::string translated (const char* text)
{
    return juce::translate (text).toStdString();
}

/** Why a record is not written; empty when it can be. */
std::string refusalOf (const PluginStateRecord& record)
{
    // Only the first reason that applies is returned, so the order of the checks decides what the
    // user reads; a reason the record already carries goes before them.
    if (! record.omission.empty())
        return record.omission;
    if (deviceForm (record.format) == nullptr)
        return translated ("Plugin format is not supported");
    // An empty state passes only when the notice is exactly pluginWithoutSettings; with any other
    // notice it counts as missing.
    const bool hasSettings = ! record.state.empty() || record.notice == pluginWithoutSettings;
    if (! hasSettings)
        return translated ("Plugin settings are missing");
    if (record.name.empty())
        return translated ("Plugin name is unknown");
    if (record.role.empty() || record.pluginId.empty())
        return translated ("Plugin role or identifier is unknown");
    return {};
}

/** The Parameters of a VST2 device, one per lane of the track that drives it, their ids into the lanes' places. */
void addLaneParameters (juce::XmlElement& device, const PluginStateRecord& record, const ExportTrack& track,
                        std::int32_t& ids, std::vector<juce::String>& laneTargets)
{
    // Returning here leaves the targets of other formats empty, which the document writer later
    // reports as automation that was not exported.
    if (record.format != "vst2" || record.isExportInstrument)
        return;
    juce::XmlElement* parameters = nullptr;
    for (std::size_t i = 0; i < track.automation.size(); ++i)
    {
        const auto& lane = track.automation[i];
        // A lane that already has a target is passed over, so of two records at the same position
        // the first one written keeps it. Lanes without points are skipped because the value below
        // reads the first point.
        if (lane.parameter != "device" || lane.devicePosition != record.position || lane.parameterIndex < 0
            || lane.points.empty() || laneTargets[i].isNotEmpty())
            continue;
        // Made with the first matching lane, so a device without one gets no empty Parameters
        // element.
        if (parameters == nullptr)
            parameters = device.createNewChildElement ("Parameters");
        auto& parameter = *parameters->createNewChildElement ("RealParameter");
        laneTargets[i] = takeDawprojectId (ids);
        parameter.setAttribute ("id", laneTargets[i]);
        if (! lane.parameterName.empty())
            parameter.setAttribute ("name", dawprojectText (lane.parameterName));
        parameter.setAttribute ("parameterID", lane.parameterIndex);
        parameter.setAttribute ("unit", "normalized");
        parameter.setAttribute ("min", "0");
        parameter.setAttribute ("max", "1");
        // The static value is the lane's first point kept within 0 to 1, so 1.2 becomes 1.
        const auto value = formatDawprojectNumber (std::clamp (lane.points.front().value, 0.0, 1.0));
        parameter.setAttribute ("value", value.isEmpty() ? juce::String ("0") : value);
    }
}

void writeDevice (juce::XmlElement& devices, const PluginStateRecord& record, const ExportTrack& track,
                  DawprojectArchive& archive, std::int32_t& ids, ProjectWriteResult& result,
                  std::vector<juce::String>& laneTargets)
{
    // The dereference relies on refusalOf having returned an empty text for this record, which
    // rules out a format without a form.
    const auto& form = *deviceForm (record.format);
    auto& device = *devices.createNewChildElement (form.element);
    device.setAttribute ("id", takeDawprojectId (ids));
    device.setAttribute ("deviceRole", dawprojectText (record.role));
    device.setAttribute ("deviceName", dawprojectText (record.name));
    device.setAttribute ("deviceID", dawprojectText (dawprojectDeviceId (record)));
    if (! record.vendor.empty())
        device.setAttribute ("deviceVendor", dawprojectText (record.vendor));
    // Parameters come before Enabled and State.
    addLaneParameters (device, record, track, ids, laneTargets);
    if (record.enabled)
    {
        auto& enabled = *device.createNewChildElement ("Enabled");
        enabled.setAttribute ("id", takeDawprojectId (ids));
        enabled.setAttribute ("value", *record.enabled ? "true" : "false");
    }
    // Defaults are asked about first: a record that plays with them gets a notice and no State,
    // whatever its state holds.
    if (playsWithDefaults (record))
        result.notices.push_back (defaultSettingsNotice (record, track.name));
    else if (record.state.empty())
        result.notices.push_back (record.name + ": " + translated ("Plugin has no settings"));
    else
    {
        const auto extension = record.stateKind.empty() ? std::string (form.extension) : record.stateKind;
        // A fresh Uuid for each state keeps two instances of the same plugin from sharing a path
        // in the archive.
        const auto path = "plugins/" + juce::Uuid().toString().toLowerCase().toStdString() + "." + extension;
        auto& state = *device.createNewChildElement ("State");
        state.setAttribute ("path", dawprojectText (path));
        state.setAttribute ("external", "false");
        // The memory block is a temporary, so the stream is told to keep its own copy of the bytes
        // instead of pointing at them.
        archive.zip.add (std::make_unique<juce::MemoryInputStream> (
                             juce::MemoryBlock (record.state.data(), record.state.size()), true),
                         9, path, juce::Time::getCurrentTime());
    }
    ++result.pluginsWritten;
    // The result keeps a pointer to the timeline's record, so the timeline must outlive any use of
    // this list.
    result.pluginsHeld.push_back (&record);
}
} // namespace

std::string dawprojectDeviceId (const PluginStateRecord& record)
{
    // With the format vst3, the id vst3:ABCD becomes ABCD, while ABCD and vst2:ABCD are returned
    // whole. The comparison is case sensitive.
    const auto prefix = record.format + ":";
    if (record.pluginId.compare (0, prefix.size(), prefix) == 0)
        return record.pluginId.substr (prefix.size());
    return record.pluginId;
}

void writeDawprojectPluginDevice (juce::XmlElement& channel, const ExportTrack& track, const ExportTimeline& timeline,
                                  DawprojectArchive& archive, std::int32_t& ids, ProjectWriteResult& result,
                                  std::vector<juce::String>* laneTargets)
{
    std::vector<juce::String> ownTargets;
    auto& targets = laneTargets != nullptr ? *laneTargets : ownTargets;
    // Sized before the early return, so that the caller can index the targets by lane even when
    // the track has no plugin.
    targets.assign (track.automation.size(), {});
    std::vector<const PluginStateRecord*> records;
    for (const auto& record : timeline.pluginStates)
        if (record.trackKey == track.id)
            records.push_back (&record);
    if (records.empty())
        return;
    // Stable, so that records at the same position keep the timeline's order and the earlier one
    // claims the lanes.
    std::stable_sort (records.begin(), records.end(),
                      [] (const auto* a, const auto* b) { return a->position < b->position; });

    auto& devices = *channel.createNewChildElement ("Devices");
    for (const auto* record : records)
    {
        const auto refusal = refusalOf (*record);
        if (refusal.empty())
        {
            writeDevice (devices, *record, track, archive, ids, result, targets);
            continue;
        }
        ++result.pluginsOmitted;
        result.pluginsRefused.push_back (record);
        result.omissions.push_back ({record->name.empty() ? track.name : record->name, refusal,
                                     track.name.empty() ? std::string() : "track " + track.name});
    }
}

} // namespace sarnik
