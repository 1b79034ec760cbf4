#pragma once

// The plugin states of a DAWproject file: every plugin device of every track's
// channel, with its state taken from the file inside the archive that its
// State element names. Built-in devices, and in files written by Cubase or
// Nuendo the devices that come with that workstation, give no record. A state
// is kept only in the form its file kind names and only when that form names
// the device itself, so the writers never see another plugin's settings.

#include "Core/Export/PluginStateRecord.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sarnik
{

/** One record per plugin device, in track order (nested tracks after their
    parent) and device order; empty when the archive, its "project.xml" or
    the document's Structure cannot be read. */
std::vector<PluginStateRecord> dawprojectPluginStates (const std::uint8_t* bytes, std::size_t length);

/** "vst2", "vst3", "clap", "au", "builtin" for the device elements, empty for any other element. */
std::string_view dawprojectDeviceFormat (std::string_view elementName);

/** Not empty, no leading "/" or "\", no "\" at all, and no part between "/"
    that is empty, "." or "..". */
bool isSafeArchivePath (std::string_view path);

/** The extension of the path's last part when it has one, else the usual kind of the format. */
std::string stateKindOfPath (std::string_view path, std::string_view format);

/** Whether the state bytes are in the form the kind names and belong to the
    device: a VST3 state only as a ".vstpreset" of the device's class id, a
    CLAP state only as a ".clap-preset" naming the device's id with at least
    one byte of state, a VST2 program or bank with the device's unique id. */
bool checkDawprojectStateFile (std::string_view format, std::string_view deviceId, std::string_view stateKind,
                               const std::vector<std::uint8_t>& bytes);

} // namespace sarnik
