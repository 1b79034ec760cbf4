#pragma once

// The plugins tab's model: one row per plugin group of the library summary,
// with its maker, kind (from the catalogue, else as the installed plugin
// declares it), formats, counts, newest year, install state and the projects
// that use it, and the device rows behind each group. Built whole on
// the count's thread from data read before; reads no database, touches no view.

#include "App/PluginOverview/LibraryPluginSummary.h"
#include "Core/Database/ProjectListQueries.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace sarnik
{

struct PluginProjectUse
{
    juce::String format;
    juce::String name;
    std::int32_t year = 0;
    bool yearKnown = false;
    juce::String uid;
    juce::String applicationVersion;
    std::int64_t projectId = 0;
};

struct PluginOverviewRow
{
    std::string key;
    juce::String name;
    juce::String vendor;
    juce::String category;
    /** "VST3", "VST2", "AU", "CLAP", "AAX", each once, in this order. */
    std::vector<juce::String> formats;
    std::int32_t projects = 0;
    std::int32_t tracks = 0;
    std::int32_t unknownProjects = 0;
    std::int32_t newestYear = 0;
    bool newestYearKnown = false;
    /** 0 unknown, 1 installed, 2 installed in another format, 3 missing, 4 partly installed. */
    std::int32_t installState = 0;
    /** Only for state 2. */
    std::vector<juce::String> installedFormats;
    std::int64_t installedTime = 0;
    bool installedTimeKnown = false;
    bool usedAsInstrument = false;
    bool usedAsEffect = false;
    /** What the installed plugin says it is: 0 not known, 1 an instrument, 2 an effect, 3 neither. */
    std::int32_t installedRole = 0;
    /** False when the key has a number suffix or shares an identity with another row. */
    bool distinct = true;
    std::vector<juce::String> similarNames;
    std::vector<std::string> installedFiles;
    /** Why the child asked about an installed file of the plugin answered nothing, in the
        English words the plugin tables keep (the first such file's); empty when none failed. */
    std::string installedFailure;
    /** Known years first, newer first, then by name ignoring case. */
    std::vector<PluginProjectUse> uses;
};

struct PluginOverviewModel
{
    bool busy = false;
    juce::String message;
    std::int32_t projectCount = 0;
    /** In byte order of their keys. */
    std::vector<PluginOverviewRow> rows;
    std::map<std::string, std::vector<std::int64_t>> deviceIds;
};

/** The comparison key of a maker name: its ASCII words in lower case without company forms. */
std::string vendorKey (const std::string& vendor);

/** The key ends, after its last "|", in "#" and digits. */
bool hasNumberSuffix (const std::string& groupKey);

/** The model of the device rows; keys, codes and files are given index for index with the rows (as
    projectPluginSummary gives them), the project rows without removed ones and ordered by id. */
PluginOverviewModel pluginOverviewRows (const std::vector<PluginDeviceRow>& devices,
                                        const std::vector<std::string>& deviceKeys,
                                        const std::map<std::string, std::string>& names,
                                        const std::vector<int>& installCodes, const InstalledPluginList* installed,
                                        std::int32_t projectCount,
                                        const std::vector<std::vector<std::string>>& installedFiles,
                                        const std::vector<ProjectInfoRow>& projectRows,
                                        const std::map<std::int64_t, std::string>& projectUids);

} // namespace sarnik
