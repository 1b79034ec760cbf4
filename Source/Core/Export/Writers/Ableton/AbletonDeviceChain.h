#pragma once

// The device chain of one written Live track: the plugins the export carries
// for the track, copied from the built-in plugin devices and filled from each
// plugin's state (VST3 class id and component and controller states, an Audio
// Unit's identity and property list, a VST2 chunk or parameter bank). A plugin
// that cannot be written is left out with its reason and counted.

#include "Core/Export/ProjectWriteResult.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <string>

namespace sarnik
{

/** Counts one more omitted plugin and reports it at "track NAME". */
void refuseAbletonDevice (const PluginStateRecord& record, const ExportTrack& track, const std::string& reason,
                          ProjectWriteResult& result);

/** Takes the records whose track key is the track's id (instruments first,
    then by position) into the Live track's device chain. */
void writeAbletonDeviceChain (juce::XmlElement& liveTrack, const ExportTrack& track, const ExportTimeline& timeline,
                              int& pointeeCounter, ProjectWriteResult& result);

/** Appends the record as device `deviceIndex` to the Devices element, its
    target ids taken from the counter, or refuses it; pluginsWritten or
    pluginsOmitted grows by one. */
void writeAbletonDevice (const PluginStateRecord& record, const ExportTrack& track, juce::XmlElement& devices,
                         int& pointeeCounter, int deviceIndex, ProjectWriteResult& result);

/** Fill the plugin description of a copied VST3 or Audio Unit device; false
    when the state does not fit the plugin or the device. */
bool writeVst3PluginInfo (const PluginStateRecord& record, juce::XmlElement& device);
bool writeAuPluginInfo (const PluginStateRecord& record, juce::XmlElement& device);

/** A copy of the built-in Live instrument the record names; none for any other. */
std::unique_ptr<juce::XmlElement> abletonStockDevice (const PluginStateRecord& record);

/** The bytes as upper-case hex digits without separators. */
juce::String upperHexText (const std::uint8_t* bytes, std::size_t size);

} // namespace sarnik
