#pragma once

// The shared logic of the library's two searches: a search text becomes terms
// (optional, required with "+" or AND, excluded with "-", phrases in quotes),
// each term is looked up on its own, and the hit sets of the terms combine into
// the matching ids. The filter studio turns hits on projects, tracks and
// samples into its own items through an index of its items.

#include "Core/Analysis/Music/KeyDetection.h"
#include "Core/Database/Queries/StudioQueries.h"
#include "Core/Database/SearchTerms.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

namespace sarnik
{
/** The terms of the text in its order; terms that give no full-text query are dropped. An
    empty list means that the text filters nothing. */
std::vector<SearchTerm> searchTermsOf (const juce::String& text);

/** For each term the key it names in the interface language or in English ("H-Dur",
    "B major"), on its own or, for two neighbouring unquoted terms of one mode, together
    (B major typed without quotes); none where it names no key. A term that names a key
    also finds what is in that key, beside what its words find. */
std::vector<std::optional<Key>> searchKeysOf (const std::vector<SearchTerm>& terms);

/** The ids that match every required term and, when there are optional terms, at least one
    of them, without the ids of any excluded term. With neither required nor optional terms
    the start is all. No terms give the empty set. */
std::set<std::int64_t> combineSearchHits (const std::vector<SearchTerm>& terms,
                                          const std::vector<std::set<std::int64_t>>& hits,
                                          const std::set<std::int64_t>& all);

/** The filter studio's items by track, project and sample. */
struct StudioSearchIndex
{
    std::set<std::int64_t> itemIds;
    std::unordered_map<std::int64_t, std::vector<std::int64_t>> itemsByTrack;
    std::unordered_map<std::int64_t, std::vector<std::int64_t>> itemsByProject;
    std::unordered_map<std::int64_t, std::vector<std::int64_t>> itemsBySample;
};

/** The hits of one term in the filter studio. */
struct TermHits
{
    std::set<std::int64_t> clipIds, trackIds, sampleIds, projectIds;
};

StudioSearchIndex buildSearchIndex (const std::vector<SarnikStudioQueries::SearchItem>& items,
                                    std::unordered_map<std::int64_t, std::vector<std::int64_t>> itemsBySample);

/** The studio items one term matches: its clip hits that are items, and the items of its
    track, sample and project hits. */
std::set<std::int64_t> expandSearchHits (const StudioSearchIndex& index, const TermHits& hits);
} // namespace sarnik
