#pragma once

// The fader and panner of a Tracktion track, folder track or master (a plugin
// of type "volume") and the routing of a track's output to another track. A
// value the edit automates or modulates is no fixed value; every unexpected
// shape leaves the value empty. Nothing here fails.

#include "Core/Formats/XmlNode.h"
#include "Core/Readers/Tracktion/TracktionFile.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sarnik
{

/** The fader position of 0 dB, e to the power -0.3. */
constexpr double tracktionUnityFader = 0.7408182206817179;

/** The plugin's "type", empty when absent. */
std::string pluginTypeText (const XmlNode& plugin);

/** A PLUGIN or FILTER child whose type is neither "vca" nor "text". */
bool folderHasProcessing (const XmlNode& folder);

/** An automation curve, a modifier assignment or a macro drives the parameter. */
bool isParameterControlled (const XmlNode& plugin, std::string_view parameter);

/** The values of the element's one enabled volume plugin. */
TracktionMixerValues readVolumePluginValues (const XmlNode& element);

/** readVolumePluginValues of the root's only MASTERVOLUME; none without exactly one. */
std::optional<TracktionMixerValues> readMasterVolume (const XmlNode& root);

/** N of the track's one output device named "track N" (1 to 9 digits, no leading zero). */
std::optional<std::uint32_t> readOutputTrackNumber (const XmlNode& track);

} // namespace sarnik
