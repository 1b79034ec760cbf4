#pragma once

// What the listening status needs to know of the installed plugins and of the
// plugin states a workstation keeps: the list that the installed-plugin scan
// hands over, matched to a project's devices by format and identity.

#include "Core/Model/ProjectDevice.h"
#include "Core/Plugins/InstalledPluginList.h"

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace sarnik
{

/** The scan has run and found at least one plugin. */
bool hasScan (const InstalledPluginList& list) noexcept;

/** One state per device: 0 installed, 2 missing. A device matches a plugin of
    its format with the same identity, or, where one side has none, the same
    name key and no other vendor. */
std::vector<int> matchDevicesToInstalled (const std::vector<ProjectDevice>& devices, const InstalledPluginList& list);

/** The file of the installed plugin that the identity names; an empty file when none does. */
juce::File fileOf (const InstalledPluginList& list, const std::string& format, const std::string& pluginId,
                   const std::string& name, const std::string& vendor);

/** Whether projects of the format carry plugin states that can be read. */
bool formatCarriesPluginStates (const std::string& sourceFormat) noexcept;

/** 2 for a workstation's own device, 1 for settings the workstation keeps in
    a form that cannot be read, 0 for readable settings. */
int pluginStateKind (const std::string& sourceFormat, const ProjectDevice& device);

} // namespace sarnik
