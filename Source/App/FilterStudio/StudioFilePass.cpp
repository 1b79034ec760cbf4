#include "App/FilterStudio/StudioFilePass.h"

#include "Core/Analysis/Music/KeyDetection.h"
#include "Core/Analysis/Sound/KeyFromSound.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace sarnik
{

std::pair<std::uint64_t, bool> sampleKeySet (const SarnikStudioQueries::StudioSampleRow& row)
{
    std::uint64_t bits = 0;
    bool known = false;
    if (row.keyFromName.has_value())
        if (const auto key = parseKeyName (*row.keyFromName))
        {
            bits |= std::uint64_t (1) << (key->tonic + (key->minor ? 12 : 0));
            known = true;
        }
    if (row.soundKeyFits.ok && !row.soundKeyFits.items.empty())
    {
        bits |= keyFitsMask (row.soundKeyFits.items);
        known = true;
    }
    return {bits, known};
}

namespace
{
struct RowFacts
{
    std::uint64_t keys = 0;
    bool keyKnown = false;
    bool inScope = true;
    bool excluded = false;
    bool programOk = true, keyOk = true, typeOk = true, shotOk = true;
};

/** The projects with their application names by place: a row's programs become a few small
    numbers instead of a tree of texts per row, and a project is marked by a flag. */
struct ProjectPlaces
{
    explicit ProjectPlaces (const std::map<std::int64_t, std::string>& applications)
    {
        ids.reserve (applications.size());
        application.reserve (applications.size());
        std::unordered_map<std::string_view, std::int32_t> placeOfName;
        for (const auto& [id, name] : applications)
        {
            ids.push_back (id);
            if (name.empty())
            {
                application.push_back (-1);
                continue;
            }
            const auto [entry, added] = placeOfName.emplace (name, (std::int32_t) names.size());
            if (added)
                names.push_back (&name);
            application.push_back (entry->second);
        }
    }

    /** The project's place, or -1 when it has no entry. */
    std::ptrdiff_t find (std::int64_t id) const
    {
        if (!dense.empty())
            return id >= ids.front() && id - ids.front() < (std::int64_t) dense.size()
                       ? dense[(std::size_t) (id - ids.front())]
                       : -1;
        const auto at = std::lower_bound (ids.begin(), ids.end(), id);
        return at != ids.end() && *at == id ? at - ids.begin() : -1;
    }

    /** Ids lie close together in a library: a place per id beats a search per row. */
    void placeDensely()
    {
        if (ids.empty() || ids.back() - ids.front() >= 4 * (std::int64_t) ids.size() + 1024)
            return;
        dense.assign ((std::size_t) (ids.back() - ids.front() + 1), -1);
        for (std::size_t i = 0; i < ids.size(); ++i)
            dense[(std::size_t) (ids[i] - ids.front())] = (std::int32_t) i;
    }

    std::int32_t placeOfName (const std::string& name) const
    {
        for (std::size_t i = 0; i < names.size(); ++i)
            if (*names[i] == name)
                return (std::int32_t) i;
        return -1;
    }

    /** Ascending, as the map holds them. */
    std::vector<std::int64_t> ids;
    /** Per id, the place of its application among the names; -1 without a name. */
    std::vector<std::int32_t> application;
    std::vector<const std::string*> names;
    /** Per id from the first, its place or -1; empty unless placeDensely filled it. */
    std::vector<std::int32_t> dense;
};
} // namespace

StudioFilePassResult runStudioFilePass (const StudioData& data, const StudioFilePassInput& input)
{
    StudioFilePassResult result;
    const StudioFilters& filters = *input.filters;

    std::unordered_set<std::string> matchingKeys;
    if (filters.clipRestrictionActive && input.searchHits != nullptr)
        for (const auto item : *input.searchHits)
            if (const auto found = data.itemSampleKeys.find (item); found != data.itemSampleKeys.end())
                matchingKeys.insert (found->second.begin(), found->second.end());
    std::optional<Key> chosenKey;
    if (filters.key.has_value())
        chosenKey = parseKeyName (*filters.key);

    ProjectPlaces places (data.projectApplications);
    places.placeDensely();
    const auto chosenProgram = filters.program.has_value() ? places.placeOfName (*filters.program) : -1;
    std::vector<std::int32_t> programCounts (places.names.size(), 0);
    std::vector<char> matchedPlaces (places.ids.size(), 0);
    std::vector<std::int64_t> matchedElsewhere;
    std::vector<std::ptrdiff_t> rowPlaces;
    std::vector<std::int32_t> rowPrograms;
    // Rows share few type sets and verdicts: each is counted into the type facets once, times over.
    std::map<std::pair<StudioTypeSet, bool>, std::int32_t> typeSets;
    std::map<StudioTypeSet, std::int32_t> shotSets;
    // Rows of one read share their label lists and verdict texts: the last ones' bits are kept.
    const void* lastLabels = nullptr;
    const void* lastShot = nullptr;
    StudioTypeSet labelBits = 0, shotBit = 0;

    const auto& rows = data.samples;
    // What "Only in 2+ projects" would keep: every test but its own, which such a row passes.
    std::int32_t several = 0;
    result.positions.reserve (rows.size());
    // Key fits are counted by their bit and named once at the end.
    std::array<std::int32_t, 24> keyCounts {};
    for (std::size_t p = 0; p < rows.size(); ++p)
    {
        const auto& row = rows[p];
        RowFacts f;
        std::tie (f.keys, f.keyKnown) = sampleKeySet (row);
        if (filters.projectScopeActive)
            f.inScope = std::any_of (row.projectIds.begin(), row.projectIds.end(),
                                     [&] (std::int64_t id) { return filters.projectScope.count (id) > 0; });
        if (f.keyKnown && f.inScope)
            ++result.filesWithKnownKey;
        const std::int64_t tileId = ~static_cast<std::int64_t> (p);
        f.excluded = (filters.clipRestrictionActive && matchingKeys.count (row.sampleKey) == 0)
                     || (input.similarity != nullptr && input.similarity->count (tileId) == 0);
        rowPlaces.clear();
        rowPrograms.clear();
        for (const auto project : row.projectIds)
        {
            const auto place = places.find (project);
            rowPlaces.push_back (place);
            if (place >= 0 && places.application[(std::size_t) place] >= 0)
                rowPrograms.push_back (places.application[(std::size_t) place]);
        }
        if (rowPrograms.size() > 1)
        {
            std::sort (rowPrograms.begin(), rowPrograms.end());
            rowPrograms.erase (std::unique (rowPrograms.begin(), rowPrograms.end()), rowPrograms.end());
        }
        f.programOk = !filters.program.has_value()
                      || (chosenProgram >= 0
                          && std::find (rowPrograms.begin(), rowPrograms.end(), chosenProgram) != rowPrograms.end());
        f.keyOk = !filters.key.has_value()
                  || (f.keyKnown && chosenKey.has_value()
                      && (f.keys & (std::uint64_t (1) << (chosenKey->tonic + (chosenKey->minor ? 12 : 0)))) != 0);
        if (&row.labels.get() != lastLabels)
        {
            lastLabels = &row.labels.get();
            labelBits = studioTypeSetOf (row.labels);
        }
        if (&row.shotKind.get() != lastShot)
        {
            lastShot = &row.shotKind.get();
            shotBit = studioTypeBit (row.shotKind.get());
        }
        const auto set = labelBits;
        f.typeOk = studioTypeMatches (filters, set, row.sampleTypeCurrent);
        f.shotOk = studioShotMatches (filters, shotBit);

        if (f.excluded || (filters.several && row.projectCount <= 1))
            continue;
        if (f.programOk && f.keyOk && f.typeOk && f.shotOk)
        {
            for (std::size_t i = 0; i < rowPlaces.size(); ++i)
            {
                if (rowPlaces[i] >= 0)
                    matchedPlaces[(std::size_t) rowPlaces[i]] = 1;
                else
                    matchedElsewhere.push_back (row.projectIds[i]);
            }
        }
        if (!f.inScope)
            continue;
        if (f.keyOk && f.typeOk && f.shotOk)
            for (const auto program : rowPrograms)
                ++programCounts[(std::size_t) program];
        if (!f.programOk)
            continue;
        if (f.typeOk && f.shotOk && f.keyKnown)
            for (int bit = 0; bit < 24; ++bit)
                if ((f.keys >> bit) & 1u)
                    ++keyCounts[(std::size_t) bit];
        if (f.keyOk)
        {
            if (f.shotOk)
                ++typeSets[{set, row.sampleTypeCurrent}];
            if (f.typeOk)
                ++shotSets[set | shotBit];
        }
        if (!f.typeOk || !f.shotOk)
            continue;
        if (!f.keyOk)
        {
            if (!f.keyKnown)
                ++result.keyHidden;
            continue;
        }
        result.positions.push_back (p);
        if (row.projectCount > 1)
            ++several;
        result.clipUses += row.clipCount;
        result.instrumentUses += row.instrumentCount;
    }
    for (int bit = 0; bit < 24; ++bit)
        if (keyCounts[(std::size_t) bit] > 0)
            result.facets.keys[keyName (Key{bit % 12, bit >= 12})] += keyCounts[(std::size_t) bit];
    for (std::size_t i = 0; i < programCounts.size(); ++i)
        if (programCounts[i] > 0)
            result.facets.programs[*places.names[i]] += programCounts[i];
    for (const auto& [set, times] : typeSets)
        countStudioTypes (filters, set.first, set.second, result.facets, times);
    for (const auto& [set, times] : shotSets)
        countStudioShot (set, result.facets, times);
    std::vector<std::int64_t> matched;
    for (std::size_t i = 0; i < matchedPlaces.size(); ++i)
        if (matchedPlaces[i] != 0)
            matched.push_back (places.ids[i]);
    if (!matchedElsewhere.empty())
    {
        const auto middle = (std::ptrdiff_t) matched.size();
        matched.insert (matched.end(), matchedElsewhere.begin(), matchedElsewhere.end());
        std::sort (matched.begin() + middle, matched.end());
        std::inplace_merge (matched.begin(), matched.begin() + middle, matched.end());
    }
    result.facets.matchingProjects.insert (matched.begin(), matched.end());

    // The rows come by sample key, so the key's tie is their place; rows made otherwise
    // compare their keys.
    const bool byKey = std::is_sorted (rows.begin(), rows.end(),
                                       [] (const auto& a, const auto& b) { return a.sampleKey < b.sampleKey; });
    auto keyBefore = [&rows, byKey] (std::size_t a, std::size_t b)
    { return byKey ? a < b : (rows[a].sampleKey != rows[b].sampleKey ? rows[a].sampleKey < rows[b].sampleKey : a < b); };
    auto uses = [&] (std::size_t p) { return rows[p].clipCount + rows[p].instrumentCount; };
    auto mostUsed = [&] (std::size_t a, std::size_t b)
    {
        if (uses (a) != uses (b))
            return uses (a) > uses (b);
        return keyBefore (a, b);
    };
    auto byLength = [&] (bool shorter)
    {
        return [&rows, &keyBefore, shorter] (std::size_t a, std::size_t b)
        {
            const auto& la = rows[a].headerDuration;
            const auto& lb = rows[b].headerDuration;
            if (la.has_value() != lb.has_value())
                return la.has_value();
            if (la.has_value() && *la != *lb)
                return (*la < *lb) == shorter;
            return keyBefore (a, b);
        };
    };
    // Every order but the name's ends in a tie no two rows share, so the plain sort keeps the
    // order a stable one gives.
    auto& order = result.positions;
    switch (input.sortOrder)
    {
        case 1:
            std::stable_sort (order.begin(), order.end(),
                              [&] (std::size_t a, std::size_t b)
                              {
                                  return juce::String::fromUTF8 (rows[a].fileName.c_str())
                                             .compareNatural (juce::String::fromUTF8 (rows[b].fileName.c_str()), false)
                                         < 0;
                              });
            break;
        case 2: std::sort (order.begin(), order.end(), byLength (true)); break;
        case 3: std::sort (order.begin(), order.end(), byLength (false)); break;
        case 4:
            std::sort (order.begin(), order.end(),
                       [&] (std::size_t a, std::size_t b)
                       {
                           auto percent = [&] (std::size_t p)
                           {
                               if (input.similarity == nullptr)
                                   return 0;
                               const auto found = input.similarity->find (~static_cast<std::int64_t> (p));
                               return found == input.similarity->end() ? 0 : (int) found->second;
                           };
                           if (percent (a) != percent (b))
                               return percent (a) > percent (b);
                           return mostUsed (a, b);
                       });
            break;
        default:
        {
            // Most used first, ties by place: as one number each, the sort compares plain numbers.
            const bool packs = byKey && rows.size() <= 0xffffffffu
                               && std::all_of (order.begin(), order.end(), [&] (std::size_t p)
                                               { return uses (p) >= 0 && uses (p) <= 0xffffffff; });
            if (!packs)
            {
                std::sort (order.begin(), order.end(), mostUsed);
                break;
            }
            for (auto& p : order)
                p = ((0xffffffffu - (std::size_t) uses (p)) << 32) | p;
            std::sort (order.begin(), order.end());
            for (auto& p : order)
                p &= 0xffffffffu;
            break;
        }
    }

    if (several > 0)
        result.facets.several["yes"] += several;
    return result;
}

} // namespace sarnik
