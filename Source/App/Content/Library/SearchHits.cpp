/*
 * Search logic as plain functions over ordered id sets. The terms, their keys and their hit sets
 * are parallel lists in which position i means the same term, so terms are dropped once, before
 * the other lists are made. Studio hits on clips, tracks, samples and projects are first widened
 * to item ids through the index, one term at a time; sets of that kind are what the combining step
 * takes.
 */
#include "App/Content/Library/SearchHits.h"

#include "App/Shell/KeyDisplay.h"
#include "Core/Database/FullTextSearch.h"

#include <algorithm>
#include <iterator>
#include <optional>

namespace sarnik
{
std::vector<SearchTerm> searchTermsOf (const juce::String& text)
{
    auto terms = parseSearchTerms (text.toStdString());
    // A term without a query would still count when the sets combine: as a required term with no
    // hits it would empty the whole result.
    terms.erase (std::remove_if (terms.begin(), terms.end(),
                                 [] (const SearchTerm& term)
                                 { return ftsPrefixQuery (juce::String::fromUTF8 (term.text.c_str())).isEmpty(); }),
                 terms.end());
    return terms;
}

std::vector<std::optional<Key>> searchKeysOf (const std::vector<SearchTerm>& terms)
{
    std::vector<std::optional<Key>> keys;
    for (const auto& term : terms)
        keys.push_back (keyOfSearchText (juce::String::fromUTF8 (term.text.c_str())));
    // Written as i + 1 < size because size() - 1 would wrap around for an empty list.
    for (size_t i = 0; i + 1 < terms.size(); ++i)
    {
        const auto &first = terms[i], &second = terms[i + 1];
        if (keys[i] || keys[i + 1] || first.quoted || second.quoted || first.mode != second.mode)
            continue;
        // Both slots get the key. For "+B +major" the joined text "B major" is tried; with only
        // one slot filled, the other required term would cut the key's matches out of the
        // intersection. The filled slot also keeps the second term from pairing again with a
        // third.
        if (const auto key = keyOfSearchText (juce::String::fromUTF8 ((first.text + " " + second.text).c_str())))
            keys[i] = keys[i + 1] = key;
    }
    return keys;
}

std::set<std::int64_t> combineSearchHits (const std::vector<SearchTerm>& terms,
                                          const std::vector<std::set<std::int64_t>>& hits,
                                          const std::set<std::int64_t>& all)
{
    if (terms.empty())
        return {};
    // No value means that no required term was seen yet, which differs from an empty set, where
    // the required terms share no id.
    std::optional<std::set<std::int64_t>> required;
    std::set<std::int64_t> optional, excluded;
    bool optionalSeen = false;
    for (size_t i = 0; i < terms.size(); ++i)
    {
        static const std::set<std::int64_t> none;
        // A term beyond the end of the hit list counts as having no hits.
        const auto& termHits = i < hits.size() ? hits[i] : none;
        if (terms[i].mode == SearchTerm::excluded)
            excluded.insert (termHits.begin(), termHits.end());
        else if (terms[i].mode == SearchTerm::required)
        {
            if (!required)
                required = termHits;
            else
            {
                std::set<std::int64_t> both;
                std::set_intersection (required->begin(), required->end(), termHits.begin(), termHits.end(),
                                       std::inserter (both, both.end()));
                required = std::move (both);
            }
        }
        else
        {
            optional.insert (termHits.begin(), termHits.end());
            optionalSeen = true;
        }
    }
    std::set<std::int64_t> result;
    // Example: required {1, 2, 3}, optional {2, 3, 4} and excluded {3} give {2, 3} here and {2}
    // after the removal below.
    if (!required)
        result = optionalSeen ? optional : all;
    else if (optionalSeen)
        std::set_intersection (required->begin(), required->end(), optional.begin(), optional.end(),
                               std::inserter (result, result.end()));
    else
        result = std::move (*required);
    // Removed last, so an exclusion wins over a required or optional match of the same id.
    for (const auto id : excluded)
        result.erase (id);
    return result;
}

StudioSearchIndex buildSearchIndex (const std::vector<SarnikStudioQueries::SearchItem>& items,
                                    std::unordered_map<std::int64_t, std::vector<std::int64_t>> itemsBySample)
{
    StudioSearchIndex index;
    for (const auto& item : items)
    {
        index.itemIds.insert (item.itemId);
        index.itemsByTrack[item.trackId].push_back (item.itemId);
        index.itemsByProject[item.projectId].push_back (item.itemId);
    }
    index.itemsBySample = std::move (itemsBySample);
    return index;
}

std::set<std::int64_t> expandSearchHits (const StudioSearchIndex& index, const TermHits& hits)
{
    std::set<std::int64_t> result;
    // Clip hits share the item ids, so they need no map, only the test that the clip is an item.
    for (const auto id : hits.clipIds)
        if (index.itemIds.count (id) > 0)
            result.insert (id);
    const auto addAll = [&] (const std::set<std::int64_t>& ids, const auto& map)
    {
        // Ids without items are skipped, and an item reached by several ways is kept once, as the
        // result is a set.
        for (const auto id : ids)
            if (const auto found = map.find (id); found != map.end())
                result.insert (found->second.begin(), found->second.end());
    };
    addAll (hits.trackIds, index.itemsByTrack);
    addAll (hits.sampleIds, index.itemsBySample);
    addAll (hits.projectIds, index.itemsByProject);
    return result;
}
} // namespace sarnik
