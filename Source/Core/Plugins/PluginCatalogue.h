#pragma once

// The built-in catalogue of 689 well-known plugins of other makers, each with
// its maker and a kind, compiled into the program. Project files often name a
// plugin without its maker; the catalogue fills that gap as the last source.
// The index is built once, on the first lookup, and only read afterwards.

#include <map>
#include <span>
#include <string>
#include <string_view>

namespace sarnik
{

struct PluginCatalogueRow
{
    /** Lower case, already a name key. */
    const char* name;
    const char* vendor;
    /** One of the catalogue's kinds; may be empty. */
    const char* kind;
};

struct PluginCatalogueEntry
{
    std::string vendor;
    std::string kind;
};

namespace catalogue
{
extern const PluginCatalogueRow firstRows[230];
extern const PluginCatalogueRow secondRows[230];
extern const PluginCatalogueRow thirdRows[229];
} // namespace catalogue

/** The rows of the three arrays in catalogue order (byte order of their names). */
std::span<const PluginCatalogueRow> pluginCatalogueRows (int part);

/** Name key to entry; a key given with two makers is left out. */
std::map<std::string, PluginCatalogueEntry, std::less<>> buildPluginCatalogueIndex();

/** The entry of a name key as pluginBundleName forms it (no case folding here);
    null when the catalogue has none. The entry lives until the program ends. */
const PluginCatalogueEntry* builtinPluginInfo (std::string_view nameKey);

} // namespace sarnik
