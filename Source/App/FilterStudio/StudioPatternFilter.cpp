#include "App/FilterStudio/StudioModel.h"

#include "Core/Analysis/Music/KeyDetection.h"
#include "Core/Analysis/Music/MusicalTime.h"
#include "Core/Formats/NumberText.h"

#include <algorithm>
#include <array>
#include <bit>
#include <map>
#include <unordered_map>
#include <unordered_set>

namespace sarnik
{

juce::String lengthCountKey (int bucket)
{
    static const char* const keys[] = {"Under 1 bar", "1", "2", "3-4", "5-8", "9-16", "More"};
    return bucket >= 0 && bucket < 7 ? juce::String (keys[bucket]) : juce::String();
}

juce::String pitchCountKey (int bucket)
{
    static const char* const keys[] = {"One pitch", "Low", "Middle", "High"};
    return bucket >= 0 && bucket < 4 ? juce::String (keys[bucket]) : juce::String();
}

namespace
{
/** The results of the single tests of one group. */
struct GroupTests
{
    bool kind = true, length = true, pitch = true, tempo = true, key = true, program = true, several = true,
         unnamed = true, types = true;

    bool all() const { return kind && length && pitch && tempo && key && program && several && unnamed && types; }
};

std::uint64_t keyBit (const Key& key) { return std::uint64_t (1) << (key.tonic + (key.minor ? 12 : 0)); }

bool anyProjectIn (const StudioClipGroup& group, const std::set<std::int64_t>& scope)
{
    return std::any_of (group.projects.begin(), group.projects.end(),
                        [&] (std::int64_t id) { return scope.count (id) > 0; });
}

bool anyMemberIn (const StudioClipGroup& group, const std::set<std::int64_t>& clips)
{
    return std::any_of (group.members.begin(), group.members.end(),
                        [&] (std::int64_t id) { return clips.count (id) > 0; });
}

/** Whether the group would pass with every test of a fact it lacks ignored, and
    some set filter needs a fact it lacks. */
bool hiddenForWantOfFact (const StudioFilters& filters, const StudioClipGroup& group, const GroupTests& t)
{
    const bool lengthSet = filters.length.has_value(), pitchSet = filters.pitch.has_value();
    const bool tempoSet = filters.tempo.has_value() || filters.tempoBand.has_value(), keySet = filters.key.has_value();
    const bool lacksLength = lengthSet && !group.length.known;
    const bool lacksPitch = pitchSet && !group.pitchRange.known;
    const bool lacksTempo = tempoSet && !group.tempo.known;
    const bool lacksKey = keySet && !group.keyFit.known;
    if (!(lacksLength || lacksPitch || lacksTempo || lacksKey))
        return false;
    return t.kind && (t.length || lacksLength) && (t.pitch || lacksPitch) && (t.tempo || lacksTempo)
           && (t.key || lacksKey) && t.program && t.several && t.unnamed && t.types;
}

/** Counts under texts of which a library holds few (kinds, applications): a search through
    a short list beats a tree of strings walked once per group. */
class FewTexts
{
public:
    void add (const std::string& text)
    {
        if (last < counts.size() && counts[last].first == text)
        {
            ++counts[last].second;
            return;
        }
        for (last = 0; last < counts.size(); ++last)
            if (counts[last].first == text)
            {
                ++counts[last].second;
                return;
            }
        counts.emplace_back (text, 1);
    }

    void addTo (std::map<std::string, std::int32_t>& into) const
    {
        for (const auto& [text, count] : counts)
            into[text] += count;
    }

private:
    std::vector<std::pair<std::string, std::int32_t>> counts;
    std::size_t last = 0;
};
} // namespace

std::vector<const StudioClipGroup*> StudioModel::filterGroups (const StudioFilters& filters, int sortOrder,
                                                               StudioFacetCounts& facets) const
{
    facets = {};
    std::optional<Key> chosenKey;
    if (filters.key.has_value())
        chosenKey = parseKeyName (*filters.key);

    std::vector<const StudioClipGroup*> result;
    result.reserve (groups.size());
    // Counted by number first: the texts are made once per key, tempo and bucket, not once per group.
    std::array<std::int32_t, 24> keyCounts{};
    std::array<std::int32_t, 7> lengthCounts{};
    std::array<std::int32_t, 4> pitchCounts{};
    std::unordered_map<double, std::int32_t> tempoCounts;
    FewTexts kindCounts, programCounts;
    std::array<std::int32_t, 64> placedApplications{};
    std::array<std::int32_t, 256> placedKinds{};
    // -2: the chosen kind is none of the placed ones.
    int chosenKind = -1;
    if (filters.kind.has_value())
    {
        chosenKind = -2;
        for (std::size_t i = 0; i < kindNames.size(); ++i)
            if (kindNames[i] == *filters.kind)
                chosenKind = (int) i;
    }
    std::int32_t severalYes = 0, severalNo = 0;
    // Groups share few type sets: each set is counted into the type facets once, times over.
    std::map<std::pair<StudioTypeSet, bool>, std::int32_t> typeSets;
    // Groups share their projects, so most are seen many times over: a small hash set keeps
    // each once, and only those are sorted into the facet's set.
    std::unordered_set<std::int64_t> seen;
    std::vector<std::int64_t> matched;
    // Groups the model formed know their projects' places: a flag per project replaces the hash.
    std::vector<char> seenSlot (projectIds.size(), 0);

    for (const auto& group : groups)
    {
        const bool inScope = !filters.projectScopeActive || anyProjectIn (group, filters.projectScope);
        if (filters.clipRestrictionActive && !anyMemberIn (group, filters.clipRestriction))
            continue;
        if (filters.groupRestrictionActive && filters.groupRestriction.count (group.representativeId) == 0)
            continue;

        GroupTests t;
        t.kind = !filters.kind.has_value()
                 || (group.kindSlot >= 0 && (std::size_t) group.kindSlot < kindNames.size() ? group.kindSlot == chosenKind
                                                                                              : *filters.kind == group.kind);
        t.length = !filters.length.has_value() || (group.length.known && group.length.value == *filters.length);
        t.pitch = !filters.pitch.has_value() || (group.pitchRange.known && group.pitchRange.value == *filters.pitch);
        if (filters.tempo.has_value() || filters.tempoBand.has_value())
            t.tempo = group.tempo.known
                      && ((filters.tempo.has_value() && group.tempo.value == *filters.tempo)
                          || (filters.tempoBand.has_value() && tempoClass (group.tempo.value) == *filters.tempoBand));
        if (filters.key.has_value())
            t.key = chosenKey.has_value() && group.keyFit.known
                    && (static_cast<std::uint64_t> (group.keyFit.value) & keyBit (*chosenKey)) != 0;
        t.program = !filters.program.has_value() || group.applications.count (*filters.program) > 0;
        t.several = !filters.several || group.projectCount > 1;
        t.unnamed = !filters.hideUnnamed || !group.name.empty();
        t.types = studioTypeMatches (filters, group.typeBits, group.hasTypes);
        const bool passes = t.all();

        if (group.noNotes && !filters.includeWithoutNotes)
        {
            if (inScope && passes)
                ++facets.hiddenWithoutNotes;
            continue;
        }
        if (passes)
        {
            if (group.projectSlots.size() == group.projects.size())
            {
                for (const auto slot : group.projectSlots)
                    if (slot < seenSlot.size())
                        seenSlot[slot] = 1;
            }
            else
            {
                for (const auto project : group.projects)
                    if (seen.insert (project).second)
                        matched.push_back (project);
            }
        }
        if (!inScope)
            continue;

        const bool others = t.program && t.several && t.unnamed;
        if (t.kind && t.length && t.pitch && t.tempo && t.key && others)
            ++typeSets[{group.typeBits, group.hasTypes}];
        if (t.length && t.pitch && t.tempo && t.key && others && t.types)
        {
            if (group.kindSlot >= 0 && (std::size_t) group.kindSlot < kindNames.size())
                ++placedKinds[(std::size_t) group.kindSlot];
            else
                kindCounts.add (group.kind);
        }
        const bool common = t.kind && t.tempo && t.key && others && t.types;
        if (common && t.pitch && group.length.known)
        {
            if (group.length.value >= 0 && group.length.value < (int) lengthCounts.size())
                ++lengthCounts[(std::size_t) group.length.value];
            else
                ++facets.lengths[lengthCountKey (group.length.value).toStdString()];
        }
        if (common && t.length && group.pitchRange.known)
        {
            if (group.pitchRange.value >= 0 && group.pitchRange.value < (int) pitchCounts.size())
                ++pitchCounts[(std::size_t) group.pitchRange.value];
            else
                ++facets.pitches[pitchCountKey (group.pitchRange.value).toStdString()];
        }
        if (t.kind && t.length && t.pitch)
        {
            if (t.key && others && t.types && group.tempo.known)
            {
                ++tempoCounts[group.tempo.value];
                ++facets.tempoBands[tempoClass (group.tempo.value)];
            }
            if (t.tempo)
            {
                if (others && t.types && group.keyFit.known)
                    for (int bit = 0; bit < 24; ++bit)
                        if ((static_cast<std::uint64_t> (group.keyFit.value) >> bit) & 1u)
                            ++keyCounts[(std::size_t) bit];
                if (t.key)
                {
                    if (t.several && t.unnamed && t.types)
                    {
                        if (group.applicationBits != 0)
                        {
                            for (auto bits = group.applicationBits; bits != 0; bits &= bits - 1)
                                ++placedApplications[(std::size_t) std::countr_zero (bits)];
                        }
                        else
                            for (const auto& application : group.applications)
                                programCounts.add (application);
                    }
                    if (t.program)
                    {
                        if (t.unnamed && t.types)
                            ++(group.projectCount > 1 ? severalYes : severalNo);
                        if (t.several && t.types && group.name.empty())
                            ++facets.unnamed;
                    }
                }
            }
        }

        if (passes)
        {
            result.push_back (&group);
            continue;
        }
        if (!hiddenForWantOfFact (filters, group, t))
            continue;
        ++facets.hiddenAll;
        if (filters.pitch.has_value() && !group.pitchRange.known)
            ++facets.hiddenWithoutPitch;
        else if (filters.length.has_value() && !group.length.known)
            ++facets.hiddenWithoutLength;
        else if ((group.tempo.known || !(filters.tempo.has_value() || filters.tempoBand.has_value()))
                 && filters.key.has_value() && !group.keyFit.known)
            ++facets.hiddenWithoutKey;
        else
            ++facets.hiddenWithoutTempo;
    }

    for (const auto& [set, times] : typeSets)
        countStudioTypes (filters, set.first, set.second, facets, times);
    std::sort (matched.begin(), matched.end());
    facets.matchingProjects.insert (matched.begin(), matched.end());
    for (std::size_t slot = 0; slot < seenSlot.size(); ++slot)
        if (seenSlot[slot] != 0)
            facets.matchingProjects.insert (facets.matchingProjects.end(), projectIds[slot]);
    kindCounts.addTo (facets.kinds);
    programCounts.addTo (facets.programs);
    for (std::size_t i = 0; i < kindNames.size() && i < placedKinds.size(); ++i)
        if (placedKinds[i] > 0)
            facets.kinds[kindNames[i]] += placedKinds[i];
    for (std::size_t i = 0; i < applicationNames.size() && i < placedApplications.size(); ++i)
        if (placedApplications[i] > 0)
            facets.programs[applicationNames[i]] += placedApplications[i];
    if (severalYes > 0)
        facets.several["yes"] = severalYes;
    if (severalNo > 0)
        facets.several["no"] = severalNo;

    for (int bucket = 0; bucket < (int) lengthCounts.size(); ++bucket)
        if (lengthCounts[(std::size_t) bucket] > 0)
            facets.lengths[lengthCountKey (bucket).toStdString()] += lengthCounts[(std::size_t) bucket];
    for (int bucket = 0; bucket < (int) pitchCounts.size(); ++bucket)
        if (pitchCounts[(std::size_t) bucket] > 0)
            facets.pitches[pitchCountKey (bucket).toStdString()] += pitchCounts[(std::size_t) bucket];
    for (int bit = 0; bit < 24; ++bit)
        if (keyCounts[(std::size_t) bit] > 0)
            facets.keys[keyName (Key{bit % 12, bit >= 12})] = keyCounts[(std::size_t) bit];
    for (const auto& [tempo, count] : tempoCounts)
        if (auto text = formatNumberText (tempo, true))
            facets.tempos[*text] += count;

    if (sortOrder == 0)
    {
        // Sorted by keys held beside the pointers, so that no comparison reaches into a group.
        struct Keyed
        {
            std::size_t members;
            std::int64_t id;
            const StudioClipGroup* group;
        };
        std::vector<Keyed> keyed;
        keyed.reserve (result.size());
        for (const auto* group : result)
            keyed.push_back ({group->members.size(), group->representativeId, group});
        std::sort (keyed.begin(), keyed.end(), [] (const Keyed& a, const Keyed& b)
                   { return a.members != b.members ? a.members > b.members : a.id < b.id; });
        for (std::size_t i = 0; i < keyed.size(); ++i)
            result[i] = keyed[i].group;
        return result;
    }

    auto lengthOrder = [] (const StudioClipGroup& a, const StudioClipGroup& b, bool shorter) -> int
    {
        if (a.length.known != b.length.known)
            return a.length.known ? -1 : 1;
        if (!a.length.known || a.length.value == b.length.value)
            return 0;
        return (a.length.value < b.length.value) == shorter ? -1 : 1;
    };
    std::sort (result.begin(), result.end(),
               [&] (const StudioClipGroup* a, const StudioClipGroup* b)
               {
                   int order = 0;
                   switch (sortOrder)
                   {
                       case 0:
                           order = a->members.size() == b->members.size() ? 0
                                   : a->members.size() > b->members.size() ? -1
                                                                            : 1;
                           break;
                       case 1: order = a->name == b->name ? 0 : a->name < b->name ? -1 : 1; break;
                       case 2: order = lengthOrder (*a, *b, true); break;
                       case 3: order = lengthOrder (*a, *b, false); break;
                       case 4:
                       {
                           const auto& map = filters.groupRestriction;
                           const auto ia = map.find (a->representativeId), ib = map.find (b->representativeId);
                           if (ia != map.end() && ib != map.end() && ia->second != ib->second)
                               order = ia->second > ib->second ? -1 : 1;
                           break;
                       }
                       default: break;
                   }
                   return order != 0 ? order < 0 : a->representativeId < b->representativeId;
               });
    return result;
}

} // namespace sarnik
