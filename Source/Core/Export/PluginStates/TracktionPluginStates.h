#pragma once

// The plugin settings of a Tracktion or Waveform edit, read again from its
// bytes for an export. Only plugins of a track's own plugin list are carried;
// those inside racks and on clips are not. A plugin keeps its state in the
// "state" attribute as sized base64; a VST3 state holds, in binary XML, the
// component and controller states as sized base64 again.

#include "Core/Export/PluginStateRecord.h"
#include "Core/Formats/XmlNode.h"
#include "Core/Model/ProjectDevice.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace sarnik
{

/** Per uid, uniqueId and plugin name: the class id found for them, or none. One per call. */
using TracktionClassIdCache = std::map<std::string, std::optional<std::string>>;

/** One record per plugin device, in device order; empty when the bytes are no
    edit or its devices do not pair with their elements. */
std::vector<PluginStateRecord> tracktionPluginStates (const std::uint8_t* bytes, std::size_t length);

void tracktionDeviceState (const ProjectDevice& device, const XmlNode& element, TracktionClassIdCache& cache,
                           PluginStateRecord& record);

/** The VST3 part of tracktionDeviceState; the reason of a refusal, empty when taken. */
std::string readTracktionVst3State (const ProjectDevice& device, const XmlNode& element, TracktionClassIdCache& cache,
                                    PluginStateRecord& record);

std::optional<std::string> tracktionVst3ClassId (const ProjectDevice& device, const XmlNode& element,
                                                 TracktionClassIdCache& cache);

/** The sized base64 content between "<NAME>" and the next "</NAME>", decoded. */
std::optional<std::vector<std::uint8_t>> tracktionXmlBlob (std::string_view text, std::string_view name);

/** The bank as it is, rebuilt when its size field was left 0, or none. */
std::optional<std::vector<std::uint8_t>> tracktionVst2Bank (const std::vector<std::uint8_t>& bytes);

void addSubtreeElements (const XmlNode& element, std::set<const XmlNode*>& elements);

} // namespace sarnik
