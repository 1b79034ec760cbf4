#pragma once

// The table of the codes that readers write into a project's import findings.

#include <cstddef>
#include <string_view>

namespace sarnik
{

struct FindingCatalogueEntry
{
    const char* code;
    /** Something of the project was really left out or changed. */
    bool loss;
    /** English; translated when shown. */
    const char* text;
};

/** The entry of exactly this code, or null. */
const FindingCatalogueEntry* findingCatalogueEntry (std::string_view code);

std::size_t findingCatalogueSize() noexcept;
const FindingCatalogueEntry& findingCatalogueAt (std::size_t index) noexcept;

} // namespace sarnik
