#pragma once

// The plugin settings of an FL Studio project, read again from its event
// stream for an export. A channel's plugin-data event holds the wrapper's
// records (kind, identity, state); from them the state is rebuilt as a
// .vstpreset, a .clap-preset, an Audio Unit preset or a VST2 bank or program.

#include "Core/Export/PluginStateRecord.h"
#include "Core/Model/ProjectDevice.h"
#include "Core/Readers/FlStudio/FlChannelDevices.h"
#include "Core/Readers/FlStudio/FlpEventStream.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace sarnik
{

/** One record per channel device, in device order; empty when the bytes are
    no project or the devices do not pair with their start events. */
std::vector<PluginStateRecord> flPluginStates (const std::uint8_t* bytes, std::size_t length);

/** Fills the record started for the device from the first plugin-data event
    after the channel's start event. */
void flChannelState (const ProjectDevice& device, const FlpEvents& events, const std::uint8_t* bytes,
                     std::size_t length, std::size_t startEvent, PluginStateRecord& record);

/** One of FL Studio's own plugins by its name or its file name. */
bool isFruityPlugin (const ProjectDevice& device);

// The kinds; each returns the reason of a refusal, empty when the record took the state.
std::string flVst3State (const FlPluginRecords& records, PluginStateRecord& record);
std::string flClapState (const FlPluginRecords& records, PluginStateRecord& record);
std::string flAuState (const FlPluginRecords& records, PluginStateRecord& record);
std::string flVst2State (const ProjectDevice& device, const FlPluginRecords& records, PluginStateRecord& record);
std::string flVst2ChunkState (std::span<const std::uint8_t> chunk, std::uint32_t vst2Id, PluginStateRecord& record);
std::string flVst2ParameterState (std::span<const std::uint8_t> state, std::size_t countAt, std::uint32_t vst2Id,
                                  PluginStateRecord& record);

} // namespace sarnik
