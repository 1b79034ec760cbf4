#pragma once

// One pass over every stored device of the library: which devices are the same
// plugin (a group with a text key), and per project how many plugins it uses
// and which of them are not on this computer. Pure; runs on the count's thread.

#include "Core/Database/Queries/LibraryPluginReads.h"
#include "Core/Plugins/InstalledPluginList.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace sarnik
{

struct ProjectPluginInfo
{
    /** The format records plugins and the stored devices are current. */
    bool hasData = false;
    /** The install state of every counted plugin is known. */
    bool complete = false;
    std::int32_t count = 0;
    std::int32_t missingCount = 0;
    std::vector<std::string> missingNames;
    /** (name key, vendor) of each missing plugin, in the order of missingNames. */
    std::vector<std::pair<std::string, std::string>> missingKeys;
};

struct LibraryPluginSummary
{
    /** One entry per present project. */
    std::map<std::int64_t, ProjectPluginInfo> perProject;
    /** Group key to the projects with plugin data that use it; no empty sets. */
    std::map<std::string, std::set<std::int64_t>> groupProjects;
    std::map<std::string, std::string> names;
    std::map<std::string, std::set<std::string>> formats;
    /** Only for keys whose display name another key of groupProjects shares. */
    std::map<std::string, std::string> vendorForSameName;
    /** One per device row: its group key, or empty (built-in, removed, no plugin data). */
    std::vector<std::string> deviceKeys;
};

/** The group numbers whose code list is not empty and holds only 2 (missing). */
std::set<std::int32_t> missingPluginGroups (const std::map<std::int32_t, std::vector<int>>& codesByGroup);

/** Install codes (0 installed, 1 in another format, 2 missing, 3 unknown, 4 built-in) and the matching
    installed files go to the optional outputs, one per device row. The installed list only tells
    install states when it has a scan. */
LibraryPluginSummary projectPluginSummary (const std::vector<PresentProject>& projects,
                                          const std::vector<PluginDeviceRow>& devices,
                                          const std::set<std::int64_t>& deviceData,
                                          const InstalledPluginList* installed, std::vector<int>* installCodes = nullptr,
                                          std::vector<std::vector<std::string>>* installedFiles = nullptr);

} // namespace sarnik
