#pragma once

// The filter state of the plugins tab: which install states, type, makers,
// formats, project counts and years a row must have, the row test, and the
// JSON text it is stored as.

#include "App/PluginOverview/PluginOverviewModel.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>
#include <set>

namespace sarnik
{

/** The type test: "" any, "role:instrument", "role:effect", "unknown" (no category) or a category key. */
bool pluginRowHasType (const PluginOverviewRow& row, const juce::String& typeKey);

/** One choice of a column filter popup. */
struct PluginColumnFilterEntry
{
    juce::String key;
    juce::String label;
    std::int32_t count = 0;
    bool checked = false;
};

struct PluginOverviewFilters
{
    /** Facets a column filter leaves out when it counts its own choices. */
    enum Facet
    {
        noFacet = 0,
        makerFacet = 1,
        formatFacet = 2,
        projectsFacet = 3,
        newestFacet = 4,
        installedFacet = 5
    };

    std::set<int> statuses;
    juce::String type;
    std::set<juce::String> makers;
    bool unknownMaker = false;
    std::set<juce::String> formats;
    int minimumProjects = 0;
    std::optional<std::int32_t> newestFrom, newestTo;
    std::optional<std::int32_t> installedFrom, installedTo;
    bool installedWithoutDate = false;

    bool isActive() const;
    bool matches (const PluginOverviewRow& row, int leaveOut = noFacet) const;

    /** The stored form: a JSON object of eleven members. */
    juce::String toText() const;
    /** Reads the stored form; false (and the defaults) when it is no JSON object. */
    bool fromText (const juce::String& text);

    bool operator== (const PluginOverviewFilters& other) const;
};

/** "unknown", "installed", "otherFormat", "missing", "partly"; empty for another code. */
juce::String pluginStatusWord (int status);

} // namespace sarnik
