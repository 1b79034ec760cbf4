#pragma once

// The TP01 catalog of a Tracktion project file (".tracktion"): the project's
// number, its properties and one record per project item, of which the audio
// files ("wave") are kept. An audio clip names its file by an item reference
// ("1f/2a": project and item number in hexadecimal); the import looks it up
// here. Pure functions over bytes and texts; every read is bounded.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sarnik
{

struct TracktionCatalogItem
{
    std::uint32_t itemId = 0;
    std::string firstText;
    std::string type;
    std::string thirdText;
    std::string path;
    /** Seconds, finite and not negative. */
    double length = 0.0;
};

struct TracktionCatalog
{
    std::uint32_t projectId = 0;
    std::vector<std::pair<std::string, std::string>> properties;
    /** The "wave" items in rising record offset order. */
    std::vector<TracktionCatalogItem> items;
};

struct TracktionCatalogResult
{
    std::optional<TracktionCatalog> catalog;
    /** "The Tracktion TP01 catalog could not be read" when there is none. */
    std::string error;
};

struct TracktionCatalogHit
{
    /** With "/" separators. */
    std::string path;
    /** Seconds, when the item states a length above 0. */
    std::optional<double> length;
    bool found = false;
};

TracktionCatalogResult readTracktionCatalog (const void* bytes, std::size_t length);

/** (project, item) of a text of two hexadecimal 32-bit numbers joined by one "/". */
std::optional<std::pair<std::uint32_t, std::uint32_t>> parseTracktionItemRef (std::string_view text);

/** The first "wave" item of the reference's item number in a catalog of its project number. */
TracktionCatalogHit lookupCatalogSource (const TracktionCatalog& catalog, std::string_view reference);

} // namespace sarnik
