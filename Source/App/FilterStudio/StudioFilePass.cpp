#include "App/FilterStudio/StudioFilePass.h"

#include "Core/Analysis/Music/KeyDetection.h"
#include "Core/Analysis/Sound/KeyFromSound.h"

#include <algorithm>
#include <array>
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
    std::set<std::string> programs;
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

    const auto& rows = data.samples;
    std::vector<RowFacts> facts (rows.size());
    // Key fits are counted by their bit and named once at the end.
    std::array<std::int32_t, 24> keyCounts {};
    for (std::size_t p = 0; p < rows.size(); ++p)
    {
        const auto& row = rows[p];
        auto& f = facts[p];
        std::tie (f.keys, f.keyKnown) = sampleKeySet (row);
        if (filters.projectScopeActive)
            f.inScope = std::any_of (row.projectIds.begin(), row.projectIds.end(),
                                     [&] (std::int64_t id) { return filters.projectScope.count (id) > 0; });
        if (f.keyKnown && f.inScope)
            ++result.filesWithKnownKey;
        const std::int64_t tileId = ~static_cast<std::int64_t> (p);
        f.excluded = (filters.clipRestrictionActive && matchingKeys.count (row.sampleKey) == 0)
                     || (input.similarity != nullptr && input.similarity->count (tileId) == 0);
        for (const auto project : row.projectIds)
            if (const auto app = data.projectApplications.find (project);
                app != data.projectApplications.end() && !app->second.empty())
                f.programs.insert (app->second);
        f.programOk = !filters.program.has_value() || f.programs.count (*filters.program) > 0;
        f.keyOk = !filters.key.has_value()
                  || (f.keyKnown && chosenKey.has_value()
                      && (f.keys & (std::uint64_t (1) << (chosenKey->tonic + (chosenKey->minor ? 12 : 0)))) != 0);
        const auto set = studioTypeSetOf (row.labels);
        f.typeOk = studioTypeMatches (filters, set, row.sampleTypeCurrent);
        f.shotOk = studioShotMatches (filters, studioTypeBit (row.shotKind));

        if (f.excluded || (filters.several && row.projectCount <= 1))
            continue;
        if (f.programOk && f.keyOk && f.typeOk && f.shotOk)
            result.facets.matchingProjects.insert (row.projectIds.begin(), row.projectIds.end());
        if (!f.inScope)
            continue;
        if (f.keyOk && f.typeOk && f.shotOk)
            for (const auto& program : f.programs)
                ++result.facets.programs[program];
        if (!f.programOk)
            continue;
        if (f.typeOk && f.shotOk && f.keyKnown)
            for (int bit = 0; bit < 24; ++bit)
                if ((f.keys >> bit) & 1u)
                    ++keyCounts[(std::size_t) bit];
        if (f.keyOk)
        {
            const auto bits = set | studioTypeBit (row.shotKind);
            if (f.shotOk)
                countStudioTypes (filters, set, row.sampleTypeCurrent, result.facets);
            if (f.typeOk)
                countStudioShot (bits, result.facets);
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
        result.clipUses += row.clipCount;
        result.instrumentUses += row.instrumentCount;
    }
    for (int bit = 0; bit < 24; ++bit)
        if (keyCounts[(std::size_t) bit] > 0)
            result.facets.keys[keyName (Key{bit % 12, bit >= 12})] += keyCounts[(std::size_t) bit];

    auto uses = [&] (std::size_t p) { return rows[p].clipCount + rows[p].instrumentCount; };
    auto mostUsed = [&] (std::size_t a, std::size_t b)
    {
        if (uses (a) != uses (b))
            return uses (a) > uses (b);
        return rows[a].sampleKey < rows[b].sampleKey;
    };
    auto byLength = [&] (bool shorter)
    {
        return [&rows, shorter] (std::size_t a, std::size_t b)
        {
            const auto& la = rows[a].headerDuration;
            const auto& lb = rows[b].headerDuration;
            if (la.has_value() != lb.has_value())
                return la.has_value();
            if (la.has_value() && *la != *lb)
                return (*la < *lb) == shorter;
            return rows[a].sampleKey < rows[b].sampleKey;
        };
    };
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
        case 2: std::stable_sort (order.begin(), order.end(), byLength (true)); break;
        case 3: std::stable_sort (order.begin(), order.end(), byLength (false)); break;
        case 4:
            std::stable_sort (order.begin(), order.end(),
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
        default: std::stable_sort (order.begin(), order.end(), mostUsed); break;
    }

    // What "Only in 2+ projects" would keep: every test but its own.
    std::int32_t several = 0;
    for (std::size_t p = 0; p < rows.size(); ++p)
    {
        const auto& f = facts[p];
        if (f.excluded || !f.keyOk || !f.typeOk || !f.shotOk || !f.inScope || !f.programOk)
            continue;
        if (rows[p].projectCount > 1)
            ++several;
    }
    if (several > 0)
        result.facets.several["yes"] += several;
    return result;
}

} // namespace sarnik
