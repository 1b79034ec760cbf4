#pragma once

// The plugins of a Renoise song as project devices: plugin instruments, the
// audio effect plugins of each instrument's first sample effect chain, and the
// audio effect plugins on the tracks, also inside a "DooferDevice". Beside
// every record stands the song element it came from, from which the plugin
// state transfer reads the plugin's state.

#include "Core/Formats/XmlNode.h"
#include "Core/Model/ProjectDevice.h"
#include "Core/Readers/Renoise/RenoiseSamples.h"
#include "Core/Readers/Renoise/RenoiseFile.h"

#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

/** The devices; their elements are appended to deviceElements in the same order. */
std::vector<ProjectDevice> renoiseDevices (const RenoiseSong& song, const RenoiseInstrumentTracks& instrumentTracks,
                                           std::vector<const XmlNode*>& deviceElements);

/** The record of one plugin device element. */
ProjectDevice readPluginDevice (const XmlNode& device, const std::string& channel, const std::string& track,
                                std::optional<std::int32_t> slot);

/** "Maker: Name" gives the vendor and the name; a text without ":" is the name. */
void applyPluginDisplayName (ProjectDevice& record, const std::string& displayName);

std::string trimLeadingSpaces (const std::string& text);

/** The element's own text when not empty, else its first "Value" child's text. */
std::string elementValueText (const XmlNode* element);

} // namespace sarnik
