#pragma once

// The device list of a Live set: one ProjectDevice per device of every track
// and of the main track, with its format, name, plugin identity, vendor, file
// name, role and enabled state, so that the library knows which plugins and
// Live devices a project uses. Nothing here fails the conversion: what cannot
// be read stays empty, and devices without a name are left out. Also holds the
// small number readers that the sample instruments share.

#include "Core/Formats/XmlNode.h"
#include "Core/Plugins/AbletonDeviceChain.h"
#include "Core/Model/ProjectDevice.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sarnik
{

/** Appends the devices of every recognised track of the set, in order, then
    those of the main track. */
void readAbletonSetDevices (const XmlNode& root, std::vector<ProjectDevice>& devices);

/** Appends the devices of one track's device list (null appends nothing). */
void readAbletonChainDevices (const XmlNode* chain, const std::string& trackId, std::vector<ProjectDevice>& devices);

/** Appends at most one device for the element, placed by its walk entry. */
void readAbletonPluginDevice (const XmlNode& device, const std::string& trackId, const AbletonChainDevice& entry,
                              std::vector<ProjectDevice>& devices);

/** The name the device list gives the device element (a plugin's own name, a
    Live device's shown name), else the element's name. */
std::string abletonDeviceName (const XmlNode& device);

/** "vst3:" + the four Uid fields of a Vst3PluginInfo element as 32 upper-case
    hex digits; empty when a field is missing or not a number. */
std::string abletonVst3PluginId (const XmlNode* vst3Info);

/** The four bytes of an Audio Unit code stored as a decimal number, most
    significant first (1635085685 gives "aumu"); empty for an empty or
    unreadable text. Zero bytes stay, so a result always has four bytes. */
std::string auFourCharCode (std::string_view decimal);

/** A MIDI key number of 1 to 3 decimal digits below 128; none otherwise. */
std::optional<int> parseKeyNumberText (const std::optional<std::string>& text);

} // namespace sarnik
