/*
 * Names the type filter's keys and counts the rows behind them. The counts take their kinds from
 * pluginRowKinds and the labels their category names from the shared table, so both agree with the
 * rest of the tab.
 */
#include "App/PluginOverview/PluginTypeFilter.h"

#include "App/PluginOverview/PluginRowTexts.h"

namespace sarnik
{

juce::String pluginTypeLabel (const juce::String& typeKey)
{
    if (typeKey.isEmpty())
        return {};
    if (typeKey == "unknown")
        return TRANS ("Type not known");
    if (typeKey == "role:instrument")
        return TRANS ("Instruments");
    if (typeKey == "role:effect")
        return TRANS ("Effects");
    return pluginCategoryName (typeKey);
}

int compareUpperCase (const juce::String& a, const juce::String& b)
{
    auto p = a.getCharPointer();
    auto q = b.getCharPointer();
    for (;;)
    {
        const auto x = juce::CharacterFunctions::toUpperCase (p.getAndAdvance());
        const auto y = juce::CharacterFunctions::toUpperCase (q.getAndAdvance());
        // The terminating zero takes part in the comparison, so a prefix sorts first: "Reverb"
        // comes before "reverb 2".
        if (x != y)
            return x < y ? -1 : 1;
        if (x == 0)
            return 0;
    }
}

PluginTypeCounts countPluginTypes (const std::vector<PluginOverviewRow>& rows)
{
    PluginTypeCounts counts;
    for (const auto& row : rows)
    {
        const auto kinds = pluginRowKinds (row);
        // A row used both ways raises both counters, so their sum can exceed the number of rows.
        if (kinds.instrument)
            ++counts.instruments;
        if (kinds.effect)
            ++counts.effects;
        if (row.category.isEmpty())
            ++counts.untyped;
        else
            ++counts.categories[row.category];
    }
    return counts;
}

} // namespace sarnik
