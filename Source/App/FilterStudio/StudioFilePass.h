#pragma once

// The file side of the filter studio's filters: which sample rows of the
// snapshot become file tiles, in which order, and the facet counts of the
// filter panel for files. Patterns are filtered by the clip model instead.

#include "App/FilterStudio/StudioSnapshot.h"
#include "App/FilterStudio/StudioTypes.h"

#include <cstdint>
#include <map>
#include <set>
#include <vector>

namespace sarnik
{

/** What the file pass reads besides the snapshot. */
struct StudioFilePassInput
{
    const StudioFilters* filters = nullptr;
    int sortOrder = 0;
    /** Item ids the search found; read only while the clip restriction is active. */
    const std::set<std::int64_t>* searchHits = nullptr;
    /** Tile id to percent while the similar grid is on; null otherwise. */
    const std::map<std::int64_t, std::int32_t>* similarity = nullptr;
};

struct StudioFilePassResult
{
    /** Positions of the passing rows in display order. */
    std::vector<std::size_t> positions;
    StudioFacetCounts facets;
    std::int32_t keyHidden = 0;
    std::int64_t clipUses = 0;
    std::int64_t instrumentUses = 0;
    /** In-scope rows whose key is known, for "known for COUNT files". */
    std::int32_t filesWithKnownKey = 0;
};

/** Bit 12 x minor + pitch class of the key its file name gives and of every key
    its sound fits; the flag tells whether either source gave a value. */
std::pair<std::uint64_t, bool> sampleKeySet (const SarnikStudioQueries::StudioSampleRow& row);

StudioFilePassResult runStudioFilePass (const StudioData& data, const StudioFilePassInput& input);

} // namespace sarnik
