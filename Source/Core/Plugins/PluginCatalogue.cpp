/*
 * Merges the three row arrays into one map under the key that pluginBundleName makes of each row's
 * name, and answers lookups by that key. The map is a static local, so its construction is
 * thread-safe.
 */
#include "Core/Plugins/PluginCatalogue.h"

#include "Core/Plugins/PluginIdentity.h"

#include <set>

namespace sarnik
{

std::span<const PluginCatalogueRow> pluginCatalogueRows (int part)
{
    switch (part)
    {
        case 0: return catalogue::firstRows;
        case 1: return catalogue::secondRows;
        case 2: return catalogue::thirdRows;
        default: return {};
    }
}

std::map<std::string, PluginCatalogueEntry, std::less<>> buildPluginCatalogueIndex()
{
    std::map<std::string, PluginCatalogueEntry, std::less<>> index;
    std::set<std::string> conflicting;
    for (int part = 0; part < 3; ++part)
        for (const auto& row : pluginCatalogueRows (part))
        {
            const auto key = pluginBundleName (row.name);
            const auto [found, inserted] = index.try_emplace (key, PluginCatalogueEntry {row.vendor, row.kind});
            // The first row of a key keeps its kind; a second maker makes the name ambiguous.
            if (! inserted && found->second.vendor != row.vendor)
                conflicting.insert (key);
        }
    // Erased only after the last row: erased at once, a conflicting key could come back with a
    // third row as if it were new.
    for (const auto& key : conflicting)
        index.erase (key);
    return index;
}

const PluginCatalogueEntry* builtinPluginInfo (std::string_view nameKey)
{
    static const auto index = buildPluginCatalogueIndex();
    // The std::less<> comparator lets a string_view search without a temporary string.
    const auto found = index.find (nameKey);
    return found == index.end() ? nullptr : &found->second;
}

} // namespace sarnik
