#pragma once

// The type filter of the plugins tab: the words the type button shows for a
// type key and the counts the type menu offers (the row test itself is the
// filters' own).

#include "App/PluginOverview/PluginOverviewModel.h"

#include <juce_core/juce_core.h>

#include <map>
#include <vector>

namespace sarnik
{

/** The translated label for a type key: empty for the empty key, "Type not known",
    "Instruments", "Effects", or the category's name (empty for a key outside the catalogue). */
juce::String pluginTypeLabel (const juce::String& typeKey);

struct PluginTypeCounts
{
    /** Rows per non-empty category key. */
    std::map<juce::String, int> categories;
    int untyped = 0;
    int instruments = 0;
    int effects = 0;
};

/** Three-way comparison of two texts, character by character after upper-casing both. */
int compareUpperCase (const juce::String& a, const juce::String& b);

PluginTypeCounts countPluginTypes (const std::vector<PluginOverviewRow>& rows);

} // namespace sarnik
