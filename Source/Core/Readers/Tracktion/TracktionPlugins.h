#pragma once

// The plugins of a Tracktion edit as devices: the plugin lists of tracks,
// folder tracks, clips and the master, with racks (defined under RACKS or
// RACKFILTERS) expanded one level deep. The edit's own mixing elements
// (volume, level, sends, returns, VCA, text) give no device. Nothing fails.
// The order: tracks in document order (a track's clip plugins, then its own;
// a folder's plugins before the tracks inside it), then the master.

#include "Core/Formats/XmlNode.h"
#include "Core/Model/ProjectDevice.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sarnik
{

using TracktionRackMap = std::map<std::string, const XmlNode*>;

/** Appends the devices of the edit; with an element list, the plugin element
    of each device at the same index. */
void readTracktionDevices (const XmlNode& edit, std::vector<ProjectDevice>& devices,
                           std::vector<const XmlNode*>* elements = nullptr);

/** The tracks and folder tracks of one level, recursively through folders. */
void walkTracktionTracks (const XmlNode& container, int& trackCounter, const TracktionRackMap& racks,
                          std::vector<ProjectDevice>& devices, std::vector<const XmlNode*>* elements);

/** The PLUGIN and FILTER children of one list, each with its slot. */
void readTracktionPluginList (const XmlNode& list, const std::optional<std::string>& track, const std::string& channel,
                              const TracktionRackMap& racks, std::vector<ProjectDevice>& devices,
                              std::vector<const XmlNode*>* elements);

/** The plugins inside the track's clips (no slot). */
void readTracktionClipPlugins (const XmlNode& track, const std::string& trackId, const TracktionRackMap& racks,
                               std::vector<ProjectDevice>& devices, std::vector<const XmlNode*>* elements);

/** A rack plugin expanded one level deep, or any other plugin. */
void readTracktionPluginOrRack (const XmlNode& plugin, const std::optional<std::string>& track,
                                const std::string& channel, std::optional<std::int32_t> slot,
                                const TracktionRackMap& racks, std::vector<ProjectDevice>& devices,
                                std::vector<const XmlNode*>* elements, bool insideRack);

/** One device, or none for the edit's own mixing elements and a "vst" without a name. */
void readTracktionPlugin (const XmlNode& plugin, const std::optional<std::string>& track, const std::string& channel,
                          std::optional<std::int32_t> slot, std::vector<ProjectDevice>& devices,
                          std::vector<const XmlNode*>* elements);

/** "au", "vst3", "vst2" or "unknown" by the plugin's file name. */
std::string tracktionPluginFormat (std::string_view fileName);

/** The plugin id and role of an Audio Unit from its "AudioUnit:" description. */
void tracktionAuIdentity (std::string_view fileName, ProjectDevice& device);

/** "vst2:" and the decimal value of a uid of 1 to 8 hexadecimal digits, when positive as a signed 32-bit number. */
void tracktionVst2Id (std::string_view uid, ProjectDevice& device);

/** A stored bus layout that lists outputs once and no inputs: an instrument. */
bool layoutIsInstrument (std::string_view layout);

} // namespace sarnik
