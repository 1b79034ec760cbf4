#pragma once

// The plugin devices of every present project, for the plugin column of the
// project list: each device stored as VST2, VST3, Audio Unit or CLAP, with what
// tells whether it is installed. Built-in devices and unknown formats are not
// plugins the user installs and are left out.

#include "Core/Database/SarnikDatabase.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace sarnik
{

struct StoredPluginDevice
{
    std::string format;
    std::string pluginId;
    std::string name;
    std::string vendor;
};

/** Clears the map, then fills it by project id, each project's devices in device order;
    projects the user removed and projects without plugin devices have no entry. Returns
    the connection's error, empty on success (the map stays empty then). */
juce::String queryProjectPluginDevices (SarnikDatabase& db, std::map<std::int64_t, std::vector<StoredPluginDevice>>& devices);

} // namespace sarnik
