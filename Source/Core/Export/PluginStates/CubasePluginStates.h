#pragma once

// Plugin states of Cubase and Nuendo projects: the archive reader finds each
// plugin's VST3 component and controller state in the file; this joins the
// two into a ".vstpreset" per device.

#include "Core/Export/PluginStateRecord.h"
#include "Core/Model/ProjectDevice.h"
#include "Core/Readers/Cubase/CubaseArchive.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace sarnik
{

/** One record per plugin device of the project, in device order; empty when
    the file cannot be read. */
std::vector<PluginStateRecord> cubasePluginStates (const std::uint8_t* bytes, std::size_t length);

/** The records of devices paired with their state locations; empty when the
    two lists differ in length. */
std::vector<PluginStateRecord> cubaseDeviceStates (const std::vector<ProjectDevice>& devices,
                                                   const std::vector<CubasePluginStateRef>& locations,
                                                   const std::uint8_t* bytes, std::size_t length);

/** Fills the record started for the device with its state, or the reason it has none. */
void cubaseDeviceState (const ProjectDevice& device, const CubasePluginStateRef& location, const std::uint8_t* bytes,
                        std::size_t length, PluginStateRecord& record);

/** True for the VST3 class id under which the workstation presents a VST2
    plugin: "VST", the four printable characters of the unique id, and the
    name's first nine bytes (printable or zero). */
bool isVst2WrapperClassId (std::string_view pluginId);

} // namespace sarnik
