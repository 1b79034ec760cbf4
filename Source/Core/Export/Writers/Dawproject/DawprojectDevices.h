#pragma once

// The plugin devices of one track in a DAWproject document: one device element
// per plugin the export carries for the track, in the order of its slots, each
// with its state stored as a file of the archive. A plugin without settings is
// written without a state and noted; one that cannot be described is left out,
// one omission and one more omitted plugin each.

#include "Core/Export/ExportTimeline.h"
#include "Core/Export/ProjectWriteResult.h"
#include "Core/Export/Writers/Dawproject/DawprojectArchive.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>
#include <vector>

namespace sarnik
{

/** Writes or refuses every record whose track key is the track's id into a new
    Devices element of the channel; device and Enabled ids come from the
    document's counter. Nothing is added when the track has no record. A VST2
    device written gets a parameter for each of the track's device lanes that
    drives it (VST2 numbers its parameters by index); laneTargets (when given)
    then holds the parameter's id at the lane's index in the track's automation,
    and stays empty for every other lane. */
void writeDawprojectPluginDevice (juce::XmlElement& channel, const ExportTrack& track, const ExportTimeline& timeline,
                                  DawprojectArchive& archive, std::int32_t& ids, ProjectWriteResult& result,
                                  std::vector<juce::String>* laneTargets = nullptr);

/** The plugin id without its "FORMAT:" prefix; the whole id when it lacks one. */
std::string dawprojectDeviceId (const PluginStateRecord& record);

} // namespace sarnik
