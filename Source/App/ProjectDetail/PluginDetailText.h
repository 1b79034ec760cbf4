#pragma once

// The description of one plugin in the filter studio's plugin filter: maker,
// formats, whether and how it is installed here, its roles and the
// workstations whose projects use it. Pure; message thread.

#include "App/ProjectDetail/PluginGroups.h"

#include <juce_core/juce_core.h>

#include <set>
#include <string>
#include <vector>

namespace sarnik
{

/** "VST3", "VST2", "AU", "CLAP" of the keys present, in this order, joined by ", "; others left out. */
juce::String pluginFormatsText (const std::set<std::string>& formats);

/** The most counted maker (the first in byte order among equal counts); "unknown" translated for none. */
juce::String pluginMainVendor (const std::map<std::string, std::int32_t>& vendorCounts);

/** "Instrument", "Effect", "MIDI effect" of the roles present; "unknown" for none of them. */
juce::String pluginRoleText (const std::set<std::string>& roles);

/** The first two names, and " +N" for the others; empty for none. */
juce::String shortNameList (const std::vector<std::string>& names);

/** The first two names, and " +N" for the others. */
juce::String similarNamesText (const std::vector<std::string>& names);

juce::String joinedNames (const std::set<std::string>& names);

/** 0 a workstation's device, 1 installed, 2 missing, 3 not known. */
std::int32_t pluginInstallSummary (const PluginFilterGroup& plugin);

/** Several lines joined by "\n": name, maker, formats, install line, role, workstations. */
juce::String pluginDetailText (const PluginFilterGroup& plugin);

/** The description and a line saying how many of the plugin's projects pass the other filters. */
juce::String pluginFacetDetailText (const juce::String& description, int total, int count);

/** The two forms of that line, translated once per interface language: a list of plugins
    shown on every filter change asks for them once per plugin. */
class PluginFacetLines
{
public:
    juce::String detailText (const juce::String& description, int total, int count);

private:
    juce::String language, one, many;
    bool made = false;
};

} // namespace sarnik
