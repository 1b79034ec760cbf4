#pragma once

// The project reader's step for devices: every plugin and workstation device in
// the device chains of the tracks' channels and of the top-level channels, with
// its owner, slot, format, role, enabled state, name, vendor and plugin
// identity. Projects written by Cubase or Nuendo get three rules of their own:
// their standard devices (Equalizer and the like) are not recorded, their own
// VST3 classes count as built-in devices, and a name written as
// "!!! name !!!" loses those marks.

#include "Core/Document/DawNode.h"
#include "Core/Model/Project.h"

#include <string>
#include <string_view>

namespace sarnik
{

/** Appends the devices of the first "Structure" child to Project::devices:
    tracks in pre-order (a track's devices before those of its nested tracks)
    and top-level channels, in document order. Needs applicationName set. */
void readDevices (const DawNode& projectNode, Project& project);

/** The short workstation key of an application name: "bitwig", "studioone",
    "cubase", else the name's ASCII letters (lower case) and digits; "dawproject"
    when that is empty or there is no name. */
std::string applicationKey (const OptionalText& applicationName);

/** "vst2", "vst3", "au", "clap" or "builtin" by element name; empty for an
    element that is no device. */
std::string deviceFormat (const DawNode& device);

/** True for the DAWproject standard devices "Equalizer", "Compressor", "NoiseGate" and "Limiter". */
bool isStandardDeviceElement (std::string_view elementName);

/** The plugin identity text of a device; empty when it has no usable identity. */
std::string pluginIdOf (std::string_view format, std::string_view deviceId, std::string_view name,
                        std::string_view workstationKey);

/** The identity of an Audio Unit device with a 32-digit id: the Audio Unit the
    id stands for when it is one in VST3 form, else "au:" and the id in upper case. */
std::string auPluginIdOf (std::string_view deviceId);

} // namespace sarnik
