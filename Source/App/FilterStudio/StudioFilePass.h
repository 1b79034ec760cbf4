#pragma once

// The file side of the filter studio's filters: which sample rows of the
// snapshot become file tiles, in which order, and the facet counts of the
// filter panel for files. Patterns are filtered by the clip model instead.

#include "App/FilterStudio/StudioSnapshot.h"
#include "App/FilterStudio/StudioTypes.h"

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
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

/** What the file pass tests of the sample rows, as plain numbers per row made once per
    snapshot: each pass then walks small columns instead of the rows' texts and trees. The
    rows in each fixed sort order are made on the first pass that asks for it. */
class StudioFileColumns
{
public:
    using Rows = std::vector<SarnikStudioQueries::StudioSampleRow>;

    StudioFileColumns (const Rows& rows, const std::map<std::int64_t, std::string>& applications);
    StudioFileColumns (const StudioFileColumns&) = delete;
    StudioFileColumns& operator= (const StudioFileColumns&) = delete;

    std::size_t rowCount() const noexcept { return shared.size(); }
    /** Every row's position in the order (0 most used, 1 name, 2 shorter, 3 longer first);
        the rows must be the ones the columns were made of. Any thread. */
    const std::vector<std::uint32_t>& order (int sortOrder, const Rows& rows) const;

    /** Per row: the key set's bits, with bit 24 set when it is known. */
    std::vector<std::uint32_t> keys;
    static constexpr std::uint32_t keyKnownBit = std::uint32_t (1) << 24;
    /** The type labels, whether they are current and the one-shot or loop bit: rows share few. */
    struct Kinds
    {
        StudioTypeSet labels = 0;
        bool current = false;
        StudioTypeSet shot = 0;
    };
    std::vector<Kinds> kinds;
    std::vector<std::uint32_t> kindOf;
    std::vector<std::int64_t> clipCounts, instrumentCounts;
    /** The row is in more than one project. */
    std::vector<std::uint8_t> shared;
    /** Row r's projects are [projectStart[r], projectStart[r + 1]) of projectIds and projectPlaces. */
    std::vector<std::uint32_t> projectStart;
    std::vector<std::int64_t> projectIds;
    /** The place of the project among placeIds, -1 for one without an entry. */
    std::vector<std::int32_t> projectPlaces;
    /** No row's project lacks an entry. */
    bool everyProjectPlaced = true;
    /** Row r's distinct applications, ascending places among names, in [programStart[r], programStart[r + 1]). */
    std::vector<std::uint32_t> programStart;
    std::vector<std::int32_t> programs;
    /** The projects with an entry, ascending, and their applications' names. */
    std::vector<std::int64_t> placeIds;
    std::vector<std::string> names;

    /** The place of the project, -1 when it has no entry. */
    std::int32_t placeOf (std::int64_t id) const;
    /** The name's place among names, -1 when no project has it. */
    std::int32_t placeOfName (const std::string& name) const;

private:
    /** The rows come by sample key. */
    bool byKey = true;
    /** Per id from the first place's, its place or -1; empty when the ids lie far apart. */
    std::vector<std::int32_t> densePlaces;
    mutable std::array<std::once_flag, 4> made;
    mutable std::array<std::vector<std::uint32_t>, 4> orders;
};

StudioFilePassResult runStudioFilePass (const StudioData& data, const StudioFilePassInput& input);

} // namespace sarnik
