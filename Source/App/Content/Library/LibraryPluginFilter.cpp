/*
 * Builds the lines of the plugin filter's popup and turns a choice made there into filter state.
 * The functions share no state of their own: the caller passes in the maps, and the choosing and
 * clearing functions change the LibraryPluginFilterState it hands over. The mode number in that
 * state drives the rest, since the button mode and the highlighted entry are both derived from it.
 */
#include "App/Content/Library/LibraryPluginFilter.h"

namespace sarnik
{

std::vector<PluginFilterChoice>
    pluginFilterChoices (const std::vector<std::int64_t>& projectIds,
                         const std::map<std::string, std::set<std::int64_t>>& groupProjects,
                         const std::map<std::string, std::string>& names,
                         const std::map<std::string, std::set<std::string>>& formats,
                         const std::map<std::string, std::string>& vendorForSameName,
                         const std::function<juce::String (const std::set<std::string>&)>& formatsText)
{
    // Gives the conditional below a const set to refer to, so a found format set is passed on
    // without a copy.
    static const std::set<std::string> noFormats;
    std::vector<PluginFilterChoice> choices;
    for (const auto& [key, projects] : groupProjects)
    {
        const auto name = names.find (key);
        if (name == names.end())
            continue;
        PluginFilterChoice choice;
        choice.key = key;
        choice.label = juce::String::fromUTF8 (name->second.c_str());
        if (const auto vendor = vendorForSameName.find (key); vendor != vendorForSameName.end() && !vendor->second.empty())
            choice.label << " - " << juce::String::fromUTF8 (vendor->second.c_str());
        // Counts over the listed ids, not the group's size: ids 4, 7, 9 against a group of 7, 9,
        // 12 give 2.
        choice.projects = (std::int32_t) std::count_if (projectIds.begin(), projectIds.end(),
                                                        [&inGroup = projects] (std::int64_t id) { return inGroup.count (id) > 0; });
        // Calling an empty std::function would throw, so without one the text stays empty.
        if (formatsText)
        {
            const auto found = formats.find (key);
            choice.formatsText = formatsText (found != formats.end() ? found->second : noFormats);
        }
        choices.push_back (std::move (choice));
    }
    // Stable, so lines with equal count and label keep the ascending key order of groupProjects.
    std::stable_sort (choices.begin(), choices.end(),
                      [] (const PluginFilterChoice& a, const PluginFilterChoice& b)
                      {
                          if (a.projects != b.projects)
                              return a.projects > b.projects;
                          return a.label.compareIgnoreCase (b.label) < 0;
                      });
    return choices;
}

int pluginFilterScanNote (bool installStatesKnown, bool listLoaded, bool listHasScan)
{
    if (installStatesKnown)
        return 0;
    return listLoaded && !listHasScan ? 2 : 1;
}

int pluginFilterButtonMode (std::int32_t filterMode)
{
    // The button numbers its modes differently from the filter, so the two must not be
    // interchanged.
    switch (filterMode)
    {
        case 3: return 1;
        case 1: return 2;
        case 2: return 3;
        default: return 0;
    }
}

std::string pluginFilterQuery (const LibraryPluginFilterState& filter)
{
    switch (filter.filterMode)
    {
        case 1: return "all";
        case 2: return "missing";
        case 3: return filter.filterKey;
        default: return {};
    }
}

PluginFilterChange choosePluginFilter (LibraryPluginFilterState& filter, const juce::String& choice,
                                       const std::string& key, const juce::String& label)
{
    if (choice == "missing" && !filter.installStatesKnown)
        return PluginFilterChange::ignored;
    // An empty key with "group" also counts as the active choice, so it switches off whichever
    // plugin is set; a different key replaces it.
    const bool again = (choice == "all" && filter.filterMode == 1) || (choice == "missing" && filter.filterMode == 2)
                       || (choice == "group" && filter.filterMode == 3 && (key.empty() || key == filter.filterKey));
    if (again)
    {
        clearPluginFilter (filter);
        return PluginFilterChange::switchedOff;
    }
    // Any choice other than "all" or "missing" ends up as mode 3.
    filter.filterMode = choice == "all" ? 1 : choice == "missing" ? 2 : 3;
    filter.filterKey = key;
    filter.filterLabel = label;
    return PluginFilterChange::set;
}

void clearPluginFilter (LibraryPluginFilterState& filter)
{
    // installStatesKnown stays as it is, because it describes the latest count and not the user's
    // choice.
    filter.filterMode = 0;
    filter.filterKey.clear();
    filter.filterLabel.clear();
}

} // namespace sarnik
