#pragma once

// The summaries of one plugin group of the filter studio's plugin filter (the
// same plugin in every format it is used in): whether it is on this computer,
// and the maker name its uses give most often.

#include "Core/Model/ProjectDevice.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace sarnik
{

struct PluginFilterGroup
{
    /** The group's display name. */
    std::string name;
    /** Per maker name, how many uses of the group give it. */
    std::map<std::string, std::int32_t> vendorCounts;
    /** One per use: 0 installed in its format, 1 in another format, 2 missing,
        3 unknown if installed, 4 a workstation's own device. */
    std::vector<std::int32_t> installStates;
    /** A use has the format "builtin". */
    bool isDawDevice = false;
    /** Format keys ("vst3", "vst2", "au", "clap") the projects use it under, and those it is installed under. */
    std::set<std::string> formats, installedFormats;
    /** "instrument", "audioFX", "noteFX" as the uses give them. */
    std::set<std::string> roles;
    /** Display names of the workstations whose projects use it. */
    std::set<std::string> dawNames;
    /** Installed plugins with a similar but not equal name. */
    std::vector<std::string> similarNames;

    /** 0 a workstation's device, 1 installed, 2 not installed, 3 not checked. */
    std::int32_t installState() const;
};

/** The key with the highest count, the first in byte order among equal ones; "unknown" for none. */
juce::String mostFrequentName (const std::map<std::string, std::int32_t>& counts);

juce::String pluginGroupVendor (const PluginFilterGroup& group);

/** One plugin reference prepared for grouping; nameKey is the pluginId for
    "builtin" and the name key of the name otherwise. */
struct PluginKeyRow
{
    std::string pluginId, nameKey, name, format, vendor;
};

struct PluginGroups
{
    /** One group number per row, numbered by first appearance. */
    std::vector<std::int32_t> groupOf;
    /** Per group, the name its rows give most often (ties: byte-wise smallest). */
    std::vector<std::string> groupNames;
};

/** Not empty and not "vst2:0". */
bool isMeaningfulPluginId (const std::string& pluginId);

/** The identity of one device: its plugin id when meaningful, else format:bundle name:vendor. */
std::string pluginIdentityKey (const ProjectDevice& device);

/** "aax:A:B" of "aax:A:B:C"; empty when the text has no two fields after "aax:". */
std::string aaxIdPrefix (const std::string& pluginId);

/** Which references are one plugin: the same id, the same AAX plugin, or the
    same name key where no two makers or two ids of one format disagree. */
PluginGroups groupSamePlugins (const std::vector<PluginKeyRow>& rows);

} // namespace sarnik
