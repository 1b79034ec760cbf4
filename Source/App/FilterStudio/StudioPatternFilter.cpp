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
/** The single tests of the filter, one bit each in a group's mask of failed tests. */
enum TestBit : std::uint32_t
{
    kindTest = 1,
    lengthTest = 2,
    pitchTest = 4,
    tempoTest = 8,
    keyTest = 16,
    programTest = 32,
    severalTest = 64,
    unnamedTest = 128,
    typesTest = 256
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

/** The places of the groups with those facts, most members first, ties by representative id. */
void orderByMembers (const std::vector<StudioGroupFacts>& facts, std::vector<std::uint32_t>& order)
{
    order.resize (facts.size());
    // Groups come by representative, so a tie falls to the place: each is one number, its
    // members inverted above its place.
    const bool byRepresentative = facts.size() <= 0xffffffffu
                                  && std::is_sorted (facts.begin(), facts.end(), [] (const auto& a, const auto& b)
                                                     { return a.representativeId < b.representativeId; });
    if (!byRepresentative)
    {
        for (std::size_t g = 0; g < facts.size(); ++g)
            order[g] = (std::uint32_t) g;
        std::sort (order.begin(), order.end(),
                   [&facts] (std::uint32_t a, std::uint32_t b)
                   {
                       return facts[a].memberCount != facts[b].memberCount ? facts[a].memberCount > facts[b].memberCount
                                                                           : facts[a].representativeId < facts[b].representativeId;
                   });
        return;
    }
    std::vector<std::uint64_t> keys (facts.size());
    for (std::size_t g = 0; g < facts.size(); ++g)
        keys[g] = ((std::uint64_t) (0xffffffffu - facts[g].memberCount) << 32) | g;
    std::sort (keys.begin(), keys.end());
    for (std::size_t i = 0; i < keys.size(); ++i)
        order[i] = (std::uint32_t) (keys[i] & 0xffffffffu);
}

/** The facts of the groups into facts, their known tempos each once into tempos, the
    project places of the placed ones into slots. */
void makeGroupFacts (const StudioModel& model, std::vector<StudioGroupFacts>& facts, std::vector<double>& tempos,
                     std::vector<std::uint32_t>& slots)
{
    facts.clear();
    facts.reserve (model.groups.size());
    tempos.clear();
    slots.clear();
    std::unordered_map<double, std::int32_t> tempoPlaces;
    for (const auto& group : model.groups)
    {
        auto& f = facts.emplace_back();
        f.representativeId = group.representativeId;
        f.keyFit = group.keyFit.known ? static_cast<std::uint64_t> (group.keyFit.value) : 0;
        f.applicationBits = group.applicationBits;
        f.memberCount = (std::uint32_t) group.members.size();
        f.projectCount = group.projectCount;
        f.length = group.length.value;
        f.pitchRange = group.pitchRange.value;
        f.typeBits = group.typeBits;
        if (group.tempo.known)
        {
            const auto [at, added] = tempoPlaces.emplace (group.tempo.value, (std::int32_t) tempos.size());
            if (added)
                tempos.push_back (group.tempo.value);
            f.tempoSlot = at->second;
        }
        f.kindSlot = group.kindSlot >= 0 && (std::size_t) group.kindSlot < model.kindNames.size() ? group.kindSlot
                                                                                                 : std::int16_t (-1);
        f.lengthKnown = group.length.known;
        f.pitchKnown = group.pitchRange.known;
        f.keyFitKnown = group.keyFit.known;
        f.named = !group.name.empty();
        f.hasTypes = group.hasTypes;
        f.noNotes = group.noNotes;
        f.projectsPlaced = group.projectSlots.size() == group.projects.size();
        if (f.projectsPlaced)
        {
            f.projectSlotsBegin = (std::uint32_t) slots.size();
            f.projectSlotCount = (std::uint32_t) group.projectSlots.size();
            slots.insert (slots.end(), group.projectSlots.begin(), group.projectSlots.end());
        }
    }
}
} // namespace

static_assert (sizeof (StudioGroupFacts) <= 64, "the facts of a group fill one cache line");

void buildStudioGroupFacts (StudioModel& model)
{
    makeGroupFacts (model, model.groupFacts, model.tempoValues, model.groupProjectSlots);
    orderByMembers (model.groupFacts, model.groupsByMembers);
}

std::vector<const StudioClipGroup*> StudioModel::filterGroups (const StudioFilters& filters, int sortOrder,
                                                               StudioFacetCounts& facets) const
{
    facets = {};
    // Groups set by hand (or changed in number since) get their facts made for this pass.
    std::vector<StudioGroupFacts> ownFacts;
    std::vector<double> ownTempos;
    std::vector<std::uint32_t> ownSlots, ownOrder;
    const auto* allFacts = &groupFacts;
    const auto* tempos = &tempoValues;
    const auto* slots = &groupProjectSlots;
    const auto* byMembers = &groupsByMembers;
    if (groupFacts.size() != groups.size())
    {
        makeGroupFacts (*this, ownFacts, ownTempos, ownSlots);
        allFacts = &ownFacts;
        tempos = &ownTempos;
        slots = &ownSlots;
    }
    // The count order takes the kept groups in the order made with the facts; the other
    // orders sort them after. The walk stays in place order, where the facts lie in a row.
    const bool walkSorted = sortOrder == 0;
    if (walkSorted && (allFacts == &ownFacts || groupsByMembers.size() != groups.size()))
    {
        orderByMembers (*allFacts, ownOrder);
        byMembers = &ownOrder;
    }

    std::optional<Key> chosenKey;
    if (filters.key.has_value())
        chosenKey = parseKeyName (*filters.key);
    const std::uint64_t chosenKeyBit = chosenKey.has_value() ? keyBit (*chosenKey) : 0;
    // -2: the chosen kind is none of the placed ones.
    int chosenKind = -1;
    if (filters.kind.has_value())
    {
        chosenKind = -2;
        for (std::size_t i = 0; i < kindNames.size(); ++i)
            if (kindNames[i] == *filters.kind)
                chosenKind = (int) i;
    }
    // The chosen program as a bit of the placed applications; 0 when none of them.
    std::uint64_t chosenProgramBit = 0;
    if (filters.program.has_value())
        for (std::size_t i = 0; i < applicationNames.size() && i < 64; ++i)
            if (applicationNames[i] == *filters.program)
                chosenProgramBit = std::uint64_t (1) << i;
    const bool lengthSet = filters.length.has_value(), pitchSet = filters.pitch.has_value();
    const bool tempoSet = filters.tempo.has_value() || filters.tempoBand.has_value(), keySet = filters.key.has_value();
    const bool typesSet = filters.instrumentTypes != 0 || filters.roleTypes != 0 || filters.noType;
    // Per known tempo whether it passes the tempo test, and its band.
    std::vector<char> tempoPasses (tempos->size(), 1);
    std::vector<std::int32_t> tempoBandOf (tempos->size(), 0);
    for (std::size_t slot = 0; slot < tempos->size(); ++slot)
    {
        const double tempo = (*tempos)[slot];
        tempoBandOf[slot] = tempoClass (tempo);
        if (tempoSet)
            tempoPasses[slot] = (filters.tempo.has_value() && tempo == *filters.tempo)
                                || (filters.tempoBand.has_value() && tempoBandOf[slot] == *filters.tempoBand);
    }

    std::vector<const StudioClipGroup*> result;
    // Counted by place first: the texts are made once per key, tempo and bucket, not once per group.
    std::array<std::int32_t, 24> keyCounts{};
    // Key-fit sets hold many keys each: counted by their bytes, spread over the keys once at the end.
    std::array<std::array<std::int32_t, 256>, 3> keyFitBytes{};
    std::array<std::int32_t, 7> lengthCounts{};
    std::array<std::int32_t, 4> pitchCounts{};
    std::vector<std::int32_t> tempoCounts (tempos->size(), 0);
    FewTexts kindCounts, programCounts;
    std::array<std::int32_t, 64> placedApplications{};
    std::array<std::int32_t, 256> placedKinds{};
    std::int32_t severalYes = 0, severalNo = 0;
    // Groups share few type sets: each set is counted into the type facets once, times over.
    std::map<std::pair<StudioTypeSet, bool>, std::int32_t> typeSets;
    std::pair<StudioTypeSet, bool> lastTypeSet{};
    std::int32_t* lastTypeCount = nullptr;
    // Groups share their projects, so most are seen many times over: a small hash set keeps
    // each once, and only those are sorted into the facet's set.
    std::unordered_set<std::int64_t> seen;
    std::vector<std::int64_t> matched;
    // Groups the model formed know their projects' places: a flag per project replaces the hash.
    std::vector<char> seenSlot (projectIds.size(), 0);

    std::vector<std::uint8_t> kept (walkSorted ? groups.size() : 0, 0);
    std::size_t keptCount = 0;
    for (std::size_t g = 0; g < groups.size(); ++g)
    {
        const auto& f = (*allFacts)[g];
        const auto& group = groups[g];
        const bool inScope = !filters.projectScopeActive || anyProjectIn (group, filters.projectScope);
        if (filters.clipRestrictionActive && !anyMemberIn (group, filters.clipRestriction))
            continue;
        if (filters.groupRestrictionActive && filters.groupRestriction.count (f.representativeId) == 0)
            continue;

        // Each test once, into the mask of those the group fails.
        std::uint32_t failed = 0;
        if (filters.kind.has_value() && !(f.kindSlot >= 0 ? f.kindSlot == chosenKind : *filters.kind == group.kind))
            failed |= kindTest;
        if (lengthSet && !(f.lengthKnown && f.length == *filters.length))
            failed |= lengthTest;
        if (pitchSet && !(f.pitchKnown && f.pitchRange == *filters.pitch))
            failed |= pitchTest;
        if (tempoSet && !(f.tempoSlot >= 0 && tempoPasses[(std::size_t) f.tempoSlot] != 0))
            failed |= tempoTest;
        if (keySet && !(f.keyFitKnown && (f.keyFit & chosenKeyBit) != 0))
            failed |= keyTest;
        if (filters.program.has_value()
            && !(f.applicationBits != 0 ? (f.applicationBits & chosenProgramBit) != 0
                                        : group.applications.count (*filters.program) > 0))
            failed |= programTest;
        if (filters.several && f.projectCount <= 1)
            failed |= severalTest;
        if (filters.hideUnnamed && !f.named)
            failed |= unnamedTest;
        if (typesSet && !studioTypeMatches (filters, f.typeBits, f.hasTypes))
            failed |= typesTest;
        const bool passes = failed == 0;

        if (f.noNotes && !filters.includeWithoutNotes)
        {
            if (inScope && passes)
                ++facets.hiddenWithoutNotes;
            continue;
        }
        if (passes)
        {
            if (f.projectsPlaced)
            {
                const auto* slot = slots->data() + f.projectSlotsBegin;
                for (const auto* end = slot + f.projectSlotCount; slot != end; ++slot)
                    if (*slot < seenSlot.size())
                        seenSlot[*slot] = 1;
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

        // A facet counts the groups that pass every test but its own: a group that fails
        // none counts for every facet, one that fails one test only for that test's facet.
        if ((failed & (failed - 1)) == 0)
        {
            const auto counts = [failed] (std::uint32_t test) { return failed == 0 || failed == test; };
            if (counts (typesTest))
            {
                // Neighbours mostly share their set: the last one's count is at hand.
                const std::pair<StudioTypeSet, bool> set{f.typeBits, f.hasTypes};
                if (lastTypeCount == nullptr || set != lastTypeSet)
                {
                    lastTypeSet = set;
                    lastTypeCount = &typeSets[set];
                }
                ++*lastTypeCount;
            }
            if (counts (kindTest))
            {
                if (f.kindSlot >= 0)
                    ++placedKinds[(std::size_t) f.kindSlot];
                else
                    kindCounts.add (group.kind);
            }
            if (counts (lengthTest) && f.lengthKnown)
            {
                if (f.length >= 0 && f.length < (int) lengthCounts.size())
                    ++lengthCounts[(std::size_t) f.length];
                else
                    ++facets.lengths[lengthCountKey (f.length).toStdString()];
            }
            if (counts (pitchTest) && f.pitchKnown)
            {
                if (f.pitchRange >= 0 && f.pitchRange < (int) pitchCounts.size())
                    ++pitchCounts[(std::size_t) f.pitchRange];
                else
                    ++facets.pitches[pitchCountKey (f.pitchRange).toStdString()];
            }
            if (counts (tempoTest) && f.tempoSlot >= 0)
                ++tempoCounts[(std::size_t) f.tempoSlot];
            if (counts (keyTest) && f.keyFitKnown)
                for (std::size_t part = 0; part < keyFitBytes.size(); ++part)
                    ++keyFitBytes[part][(std::size_t) ((f.keyFit >> (8 * part)) & 0xffu)];
            if (counts (programTest))
            {
                if (f.applicationBits != 0)
                {
                    for (auto bits = f.applicationBits; bits != 0; bits &= bits - 1)
                        ++placedApplications[(std::size_t) std::countr_zero (bits)];
                }
                else
                    for (const auto& application : group.applications)
                        programCounts.add (application);
            }
            if (counts (severalTest))
                ++(f.projectCount > 1 ? severalYes : severalNo);
            if (counts (unnamedTest) && !f.named)
                ++facets.unnamed;
        }

        if (passes)
        {
            if (walkSorted)
            {
                kept[g] = 1;
                ++keptCount;
            }
            else
                result.push_back (&group);
            continue;
        }
        // Hidden for want of a fact: the tests it fails are all of set filters whose fact it lacks.
        std::uint32_t lacking = 0;
        if (lengthSet && !f.lengthKnown)
            lacking |= lengthTest;
        if (pitchSet && !f.pitchKnown)
            lacking |= pitchTest;
        if (tempoSet && f.tempoSlot < 0)
            lacking |= tempoTest;
        if (keySet && !f.keyFitKnown)
            lacking |= keyTest;
        if (lacking == 0 || (failed & ~lacking) != 0)
            continue;
        ++facets.hiddenAll;
        if (pitchSet && !f.pitchKnown)
            ++facets.hiddenWithoutPitch;
        else if (lengthSet && !f.lengthKnown)
            ++facets.hiddenWithoutLength;
        else if ((f.tempoSlot >= 0 || !tempoSet) && keySet && !f.keyFitKnown)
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
    for (std::size_t part = 0; part < keyFitBytes.size(); ++part)
        for (std::size_t value = 1; value < 256; ++value)
            if (const auto count = keyFitBytes[part][value]; count > 0)
                for (std::size_t bit = 0; bit < 8; ++bit)
                    if ((value >> bit) & 1u)
                        keyCounts[8 * part + bit] += count;
    for (int bit = 0; bit < 24; ++bit)
        if (keyCounts[(std::size_t) bit] > 0)
            facets.keys[keyName (Key{bit % 12, bit >= 12})] = keyCounts[(std::size_t) bit];
    for (std::size_t slot = 0; slot < tempoCounts.size(); ++slot)
        if (tempoCounts[slot] > 0)
        {
            facets.tempoBands[tempoBandOf[slot]] += tempoCounts[slot];
            if (auto text = formatNumberText ((*tempos)[slot], true))
                facets.tempos[*text] += tempoCounts[slot];
        }

    if (walkSorted)
    {
        result.reserve (keptCount);
        for (const auto g : *byMembers)
            if (kept[g] != 0)
                result.push_back (&groups[g]);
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
