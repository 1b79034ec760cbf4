#pragma once

// The column filters of the plugins tab without their popup: the choices a
// column offers with their counts, what picking one or typing a year range
// does to the filter state, clearing one filter, and the texts of the chips
// that name the filters in force.

#include "App/PluginOverview/PluginOverviewFilters.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace sarnik
{

/** The search test of the tab, applied to every counted row. */
using PluginRowTest = std::function<bool (const PluginOverviewRow&)>;

/** What a column's popup offers. */
struct PluginColumnFilterChoices
{
    juce::String title;
    std::vector<PluginColumnFilterEntry> entries;
    bool searchMode = false;
    bool yearMode = false;
};

/** How the open popup's ticks follow a pick: all cleared first or not, then these keys set. */
struct PluginColumnFilterChecks
{
    bool clearAll = false;
    std::vector<std::pair<juce::String, bool>> checks;
};

/** The facet of a column's own filter: columns 2 to 6 give 1 to 5, any other 0. */
int pluginColumnFacet (int column);

/** A band's first and last year for "this", "last5" and any other word ("older10"), in the year given. */
std::pair<int, int> pluginYearBand (const juce::String& word, int year);

/** The local calendar year of an install time. */
int pluginInstallYear (std::int64_t millis);

/** The choices of column 2 to 6, counted over the rows that pass the filters with the column's
    own facet left out and pass the search (an empty search test passes every row); year is the
    current year. An unknown column gives no choices. */
PluginColumnFilterChoices pluginColumnFilterChoices (int column, const std::vector<PluginOverviewRow>& rows,
                                                     const PluginOverviewFilters& filters,
                                                     const PluginRowTest& search, int year);

/** The rows behind one choice key, counted as the choices are. */
int countPluginColumnFilterEntry (const std::vector<PluginOverviewRow>& rows, const PluginOverviewFilters& filters,
                                  int facet, const juce::String& key, int year, const PluginRowTest& search);

/** Applies a picked choice of a column ("__clear__" clears that column's filter). */
PluginColumnFilterChecks pickPluginColumnFilter (PluginOverviewFilters& filters, int column,
                                                 const juce::String& key, int year);

/** Applies a typed range to column 5 or 6; other columns change nothing. */
PluginColumnFilterChecks setPluginColumnFilterRange (PluginOverviewFilters& filters, int column,
                                                     std::optional<int> from, std::optional<int> to);

/** Clears "type", "status", "maker", "format", "projects", "newest", "installed" or all
    ("__all__"); false for any other key, which changes nothing. */
bool clearPluginFilter (PluginOverviewFilters& filters, const juce::String& key);

/** One (key, text) per filter in force, in chip order, with translated words. */
std::vector<std::pair<juce::String, juce::String>> pluginActiveFilterChips (const PluginOverviewFilters& filters);

/** The columns (2 to 6) whose own filter is in force. */
std::set<int> pluginActiveFilterColumns (const PluginOverviewFilters& filters);

} // namespace sarnik
