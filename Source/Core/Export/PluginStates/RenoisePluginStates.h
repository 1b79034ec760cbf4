#pragma once

// The plugin settings of Renoise and Studio One songs, two zip archives of
// XML, read again for an export. Renoise keeps a plugin's state as base64
// text inside Song.xml; Studio One keeps it as a preset file inside the song
// archive, named by the device's preset path.

#include "Core/Export/PluginStateRecord.h"
#include "Core/Formats/XmlNode.h"
#include "Core/Formats/ZipArchive.h"
#include "Core/Model/ProjectDevice.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

/** One record per plugin device, in device order; empty when the bytes are no
    song or its devices do not pair with their elements. */
std::vector<PluginStateRecord> renoisePluginStates (const std::uint8_t* bytes, std::size_t length);

/** The decoded base64 text of the element's "ParameterChunk" (its own text, else
    its "Value" child's); none when absent, undecodable or empty. */
std::optional<std::vector<std::uint8_t>> renoiseStateBytes (const XmlNode& element);

void renoiseDeviceState (const ProjectDevice& device, const XmlNode& element, PluginStateRecord& record);

/** One record per device of a song archive, each with the archive entry that
    holds its preset file (the preset paths run parallel to the devices); empty
    when the lists do not pair or the archive cannot be listed. The devices and
    paths come from the song's own reader. */
std::vector<PluginStateRecord> studioOnePluginStates (const std::uint8_t* bytes, std::size_t length,
                                                      const std::vector<ProjectDevice>& devices,
                                                      const std::vector<std::string>& presetPaths);

void studioOneDeviceState (const std::uint8_t* bytes, std::size_t length, const ZipArchive& archive,
                           const std::string& presetPath, const ProjectDevice& device, PluginStateRecord& record);

/** Each returns the reason of a refusal; empty when the record took the preset. */
std::string studioOneAuState (const std::vector<std::uint8_t>& preset, const ProjectDevice& device,
                              PluginStateRecord& record);
std::string studioOneClapState (const std::vector<std::uint8_t>& preset, const ProjectDevice& device,
                                PluginStateRecord& record);

} // namespace sarnik
