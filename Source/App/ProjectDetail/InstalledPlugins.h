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

/** One state per device: 0 installed, 1 installed in another format, 2 missing,
    3 not known, 4 a workstation's own device. A device matches a plugin of its
    format with the same identity, or, where one side has none, the same name
    key and no other vendor. When asked, per device why a state 3 is not known
    (1 no scan, 2 no format given, 3 a Waves shell may hold it) and the paths
    of the installed files that belong to it. */
std::vector<int> matchDevicesToInstalled (const std::vector<ProjectDevice>& devices, const InstalledPluginList& list,
                                          std::vector<int>* reasons = nullptr,
                                          std::vector<std::vector<std::string>>* matchedFiles = nullptr);

/** Where a maker name comes from: 0 the project, 1 the workstation's own device,
    2 the installed plugin, 3 the installed Audio Unit of that name, 4 the list of
    known plugins, 5 nobody (the name is then empty). */
struct DeviceMakerAnswer
{
    std::string maker;
    int source = 5;
};

DeviceMakerAnswer deviceMaker (const ProjectDevice& device, const InstalledPluginList& list);

/** The name key of the device's file name, else of its name. */
std::string deviceNameKey (const ProjectDevice& device);

/** "au:TTTT:SSSS:MMMM": 17 bytes with exactly three colons in their places. */
bool isWellFormedAuId (const std::string& pluginId);

/** 0 the project keeps readable sound settings of the device, 1 unreadable ones, 2 it does not tell. */
int pluginStateReadability (const std::string& sourceFormat, const ProjectDevice& device);

/** The file of the installed plugin that the identity names; an empty file when none does. */
juce::File fileOf (const InstalledPluginList& list, const std::string& format, const std::string& pluginId,
                   const std::string& name, const std::string& vendor);

/** Whether projects of the format carry plugin states that can be read. */
bool formatCarriesPluginStates (const std::string& sourceFormat) noexcept;

/** 2 for a workstation's own device, 1 for settings the workstation keeps in
    a form that cannot be read, 0 for readable settings. */
int pluginStateKind (const std::string& sourceFormat, const ProjectDevice& device);

} // namespace sarnik
