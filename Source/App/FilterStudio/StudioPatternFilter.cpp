#include "App/FilterStudio/StudioModel.h"

#include "Core/Analysis/Music/KeyDetection.h"
#include "Core/Analysis/Music/MusicalTime.h"
#include "Core/Formats/NumberText.h"

#include <algorithm>
#include <array>
#include <bit>
#include <map>
#include <memory>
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
void orderByMembers (const std::vector<StudioGroupFacts>& facts, std::vector<StudioGroupPlace>& order)
{
    order.resize (facts.size());
    const auto placeAt = [&facts] (std::uint32_t g) {
        return StudioGroupPlace{facts[g].representativeId, g, facts[g].memberCount};
    };
    // Groups come by representative, so a tie falls to the place: each is one number, its
    // members inverted above its place.
    const bool byRepresentative = facts.size() <= 0xffffffffu
                                  && std::is_sorted (facts.begin(), facts.end(), [] (const auto& a, const auto& b)
                                                     { return a.representativeId < b.representativeId; });
    if (!byRepresentative)
    {
        for (std::size_t g = 0; g < facts.size(); ++g)
            order[g] = placeAt ((std::uint32_t) g);
        std::sort (order.begin(), order.end(),
                   [] (const StudioGroupPlace& a, const StudioGroupPlace& b)
                   {
                       return a.memberCount != b.memberCount ? a.memberCount > b.memberCount
                                                             : a.representativeId < b.representativeId;
                   });
        return;
    }
    std::vector<std::uint64_t> keys (facts.size());
    for (std::size_t g = 0; g < facts.size(); ++g)
        keys[g] = ((std::uint64_t) (0xffffffffu - facts[g].memberCount) << 32) | g;
    std::sort (keys.begin(), keys.end());
    for (std::size_t i = 0; i < keys.size(); ++i)
        order[i] = placeAt ((std::uint32_t) (keys[i] & 0xffffffffu));
}

/** What the facts of the groups are made into. */
struct GroupColumns
{
    std::vector<StudioGroupFacts>& facts;
    std::vector<double>& tempos;
    std::vector<std::uint32_t>& slots;
    std::vector<std::uint32_t>& slotStarts;
    std::vector<std::uint32_t>& classGroups;
    std::vector<std::uint32_t>& projectGroupStarts;
    std::vector<std::uint32_t>& projectGroups;
    std::vector<std::uint64_t>& classKeys;
};

/** The facts a count class stands for: all a group is tested on and counts into the facets but its key. */
struct CountKey
{
    std::uint64_t applicationBits = 0;
    std::int32_t length = 0, pitchRange = 0, tempoSlot = -1;
    StudioTypeSet typeBits = 0;
    std::int16_t kindSlot = -1;
    std::uint8_t flags = 0;

    bool operator== (const CountKey&) const = default;
};

struct CountKeyHash
{
    std::size_t operator() (const CountKey& k) const noexcept
    {
        std::uint64_t h = k.applicationBits * 0x9e3779b97f4a7c15ull;
        h ^= ((std::uint64_t) (std::uint32_t) k.length << 32 | (std::uint32_t) k.pitchRange) + (h << 6) + (h >> 2);
        h ^= (std::uint64_t) (std::uint32_t) k.tempoSlot + (h << 6) + (h >> 2);
        h ^= ((std::uint64_t) k.typeBits << 24 | (std::uint64_t) (std::uint16_t) k.kindSlot << 8 | k.flags) + (h << 6) + (h >> 2);
        return (std::size_t) h;
    }
};

/** A group the pass reads in full in the model's groupClassKeys. */
constexpr std::uint64_t fullGroup = ~std::uint64_t (0);
constexpr std::uint64_t classKeyKnown = std::uint64_t (1) << 24, classKeyNoNotes = std::uint64_t (1) << 25;

/** What the pass reads of a group of a count class whose projects are all placed: the class
    above, the key fits in the low 24 bits, their being known and the group's want of notes
    above those; fullGroup for any other group. */
std::uint64_t studioClassKey (const StudioGroupFacts& f)
{
    if (f.countClass < 0 || !f.projectsPlaced)
        return fullGroup;
    return (std::uint64_t) (std::uint32_t) f.countClass << 32 | (f.keyFit & 0xffffffu)
           | (f.keyFitKnown ? classKeyKnown : 0) | (f.noNotes ? classKeyNoNotes : 0);
}

/** More classes than this are not worth their table: later groups count by themselves. */
constexpr std::size_t mostCountClasses = 4096;

/** The facts of the groups, their known tempos each once, the count classes of the placed
    ones and the placed groups of every project. */
void makeGroupFacts (const StudioModel& model, const GroupColumns& out)
{
    out.facts.clear();
    out.facts.reserve (model.groups.size());
    out.tempos.clear();
    out.slots.clear();
    out.slotStarts.assign (1, 0);
    out.slotStarts.reserve (model.groups.size() + 1);
    out.classGroups.clear();
    std::unordered_map<double, std::int32_t> tempoPlaces;
    std::unordered_map<CountKey, std::int32_t, CountKeyHash> classPlaces;
    CountKey lastKey;
    std::int32_t lastClass = -1;
    const auto projects = model.projectIds.size();
    std::vector<std::uint32_t> perProject (projects + 1, 0);
    for (std::size_t g = 0; g < model.groups.size(); ++g)
    {
        const auto& group = model.groups[g];
        auto& f = out.facts.emplace_back();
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
            const auto [at, added] = tempoPlaces.emplace (group.tempo.value, (std::int32_t) out.tempos.size());
            if (added)
                out.tempos.push_back (group.tempo.value);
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
            for (const auto slot : group.projectSlots)
                if (slot < projects)
                {
                    out.slots.push_back (slot);
                    ++perProject[slot + 1];
                }
            f.projectSlotCount = (std::uint32_t) out.slots.size() - out.slotStarts.back();
        }
        out.slotStarts.push_back ((std::uint32_t) out.slots.size());
        // A group whose kind or applications have no place counts by its texts, by itself.
        if (f.kindSlot < 0 || (f.applicationBits == 0 && !group.applications.empty()))
            continue;
        CountKey key;
        key.applicationBits = f.applicationBits;
        key.length = f.lengthKnown ? f.length : 0;
        key.pitchRange = f.pitchKnown ? f.pitchRange : 0;
        key.tempoSlot = f.tempoSlot;
        key.typeBits = f.typeBits;
        key.kindSlot = f.kindSlot;
        key.flags = (std::uint8_t) ((f.lengthKnown ? 1 : 0) | (f.pitchKnown ? 2 : 0) | (f.projectCount > 1 ? 4 : 0)
                                    | (f.named ? 8 : 0) | (f.hasTypes ? 16 : 0));
        // Neighbours often share their class: the last one's is at hand.
        if (lastClass < 0 || !(key == lastKey))
        {
            const auto found = classPlaces.find (key);
            if (found != classPlaces.end())
                lastClass = found->second;
            else if (out.classGroups.size() < mostCountClasses)
            {
                lastClass = (std::int32_t) out.classGroups.size();
                classPlaces.emplace (key, lastClass);
                out.classGroups.push_back ((std::uint32_t) g);
            }
            else
                lastClass = -1;
            lastKey = key;
        }
        f.countClass = lastClass;
    }
    out.classKeys.resize (out.facts.size());
    for (std::size_t g = 0; g < out.facts.size(); ++g)
        out.classKeys[g] = studioClassKey (out.facts[g]);
    for (std::size_t p = 0; p < projects; ++p)
        perProject[p + 1] += perProject[p];
    out.projectGroupStarts = perProject;
    out.projectGroups.assign (perProject.back(), 0);
    for (std::size_t g = 0; g < model.groups.size(); ++g)
    {
        for (auto i = out.slotStarts[g], end = out.slotStarts[g + 1]; i < end; ++i)
            out.projectGroups[perProject[out.slots[i]]++] = (std::uint32_t) g;
    }
}
} // namespace

static_assert (sizeof (StudioGroupFacts) <= 64, "the facts of a group fill one cache line");

void buildStudioGroupFacts (StudioModel& model)
{
    makeGroupFacts (model, {model.groupFacts, model.tempoValues, model.groupProjectSlots, model.groupSlotStarts,
                            model.countClassGroups, model.projectGroupStarts, model.projectGroups, model.groupClassKeys});
    orderByMembers (model.groupFacts, model.groupsByMembers);
}

std::vector<const StudioClipGroup*> StudioModel::filterGroups (const StudioFilters& filters, int sortOrder,
                                                               StudioFacetCounts& facets, StudioKeptGroups* kept) const
{
    facets = {};
    // Groups set by hand (or changed in number since) get their facts made for this pass.
    std::vector<StudioGroupFacts> ownFacts;
    std::vector<double> ownTempos;
    std::vector<std::uint32_t> ownSlots, ownSlotStarts, ownClasses, ownStarts, ownProjectGroups;
    std::vector<std::uint64_t> ownClassKeys;
    std::vector<StudioGroupPlace> ownOrder;
    const auto* allFacts = &groupFacts;
    const auto* tempos = &tempoValues;
    const auto* slots = &groupProjectSlots;
    const auto* slotStarts = &groupSlotStarts;
    const auto* classGroups = &countClassGroups;
    const auto* starts = &projectGroupStarts;
    const auto* groupsOfProjects = &projectGroups;
    const auto* classKeys = &groupClassKeys;
    const auto* byMembers = &groupsByMembers;
    if (groupFacts.size() != groups.size() || projectGroupStarts.size() != projectIds.size() + 1
        || groupClassKeys.size() != groups.size())
    {
        makeGroupFacts (*this, {ownFacts, ownTempos, ownSlots, ownSlotStarts, ownClasses, ownStarts, ownProjectGroups,
                                ownClassKeys});
        allFacts = &ownFacts;
        tempos = &ownTempos;
        slots = &ownSlots;
        slotStarts = &ownSlotStarts;
        classGroups = &ownClasses;
        starts = &ownStarts;
        groupsOfProjects = &ownProjectGroups;
        classKeys = &ownClassKeys;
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
    const bool factTestSet = lengthSet || pitchSet || tempoSet || keySet;
    // Per known tempo whether it passes the tempo test, and its band; place 0 stands for an
    // unknown tempo, each known one lies one place above its slot.
    std::vector<char> tempoPasses (tempos->size() + 1, 1);
    tempoPasses[0] = 0;
    std::vector<std::int32_t> tempoBandOf (tempos->size(), 0);
    for (std::size_t slot = 0; slot < tempos->size(); ++slot)
    {
        const double tempo = (*tempos)[slot];
        tempoBandOf[slot] = tempoClass (tempo);
        if (tempoSet)
            tempoPasses[slot + 1] = (filters.tempo.has_value() && tempo == *filters.tempo)
                                    || (filters.tempoBand.has_value() && tempoBandOf[slot] == *filters.tempoBand);
    }

    std::vector<const StudioClipGroup*> result;
    // Counted by place first: the texts are made once per key, tempo and bucket, not once per group.
    std::array<std::int32_t, 24> keyCounts{};
    // Key-fit sets hold many keys each: counted by their bytes, spread over the keys once at the end.
    std::array<std::array<std::int32_t, 256>, 3> keyFitBytes{};
    std::array<std::int32_t, 7> lengthCounts{};
    std::array<std::int32_t, 4> pitchCounts{};
    std::vector<std::int32_t> tempoCounts (tempos->size() + 1, 0);
    FewTexts kindCounts, programCounts;
    std::array<std::int32_t, 64> placedApplications{};
    std::array<std::int32_t, 256> placedKinds{};
    std::int32_t severalYes = 0, severalNo = 0;
    // Groups share few type sets: each set is counted into the type facets once, times over.
    std::map<std::pair<StudioTypeSet, bool>, std::int32_t> typeSets;
    std::pair<StudioTypeSet, bool> lastTypeSet{};
    std::int32_t* lastTypeCount = nullptr;
    // Everything but the tempo and the key, for a group that fails no test or only the given one.
    const auto countFacts = [&] (const StudioGroupFacts& f, const StudioClipGroup& group, std::uint32_t failed,
                                 std::int32_t times)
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
            *lastTypeCount += times;
        }
        if (counts (kindTest))
        {
            if (f.kindSlot >= 0)
                placedKinds[(std::size_t) f.kindSlot] += times;
            else
                for (std::int32_t i = 0; i < times; ++i)
                    kindCounts.add (group.kind);
        }
        if (counts (lengthTest) && f.lengthKnown)
        {
            if (f.length >= 0 && f.length < (int) lengthCounts.size())
                lengthCounts[(std::size_t) f.length] += times;
            else
                facets.lengths[lengthCountKey (f.length).toStdString()] += times;
        }
        if (counts (pitchTest) && f.pitchKnown)
        {
            if (f.pitchRange >= 0 && f.pitchRange < (int) pitchCounts.size())
                pitchCounts[(std::size_t) f.pitchRange] += times;
            else
                facets.pitches[pitchCountKey (f.pitchRange).toStdString()] += times;
        }
        if (counts (programTest))
        {
            if (f.applicationBits != 0)
            {
                for (auto bits = f.applicationBits; bits != 0; bits &= bits - 1)
                    placedApplications[(std::size_t) std::countr_zero (bits)] += times;
            }
            else
                for (std::int32_t i = 0; i < times; ++i)
                    for (const auto& application : group.applications)
                        programCounts.add (application);
        }
        if (counts (severalTest))
            (f.projectCount > 1 ? severalYes : severalNo) += times;
        if (counts (unnamedTest) && !f.named)
            facets.unnamed += times;
    };
    // Groups of a count class are counted per class and per the one test they fail (place 0:
    // none, else the test's bit place plus one), and spread over the facets once at the end.
    constexpr std::size_t states = 10;
    std::vector<std::int32_t> classCounts (classGroups->size() * states, 0);
    const auto bit = [] (bool failing, TestBit test) { return (std::uint32_t) failing * test; };
    // The tests a count class answers alike for all its groups: all but the key.
    const auto classTests = [&] (const StudioGroupFacts& f, const StudioClipGroup& group)
    {
        std::uint32_t failed = 0;
        if (tempoSet)
            failed |= bit (tempoPasses[(std::size_t) (f.tempoSlot + 1)] == 0, tempoTest);
        if (filters.kind.has_value())
            failed |= bit (!(f.kindSlot >= 0 ? f.kindSlot == chosenKind : *filters.kind == group.kind), kindTest);
        failed |= bit (lengthSet && !(f.lengthKnown && f.length == *filters.length), lengthTest);
        failed |= bit (pitchSet && !(f.pitchKnown && f.pitchRange == *filters.pitch), pitchTest);
        if (filters.program.has_value())
            failed |= bit (!(f.applicationBits != 0 ? (f.applicationBits & chosenProgramBit) != 0
                                                    : group.applications.count (*filters.program) > 0),
                           programTest);
        failed |= bit (filters.several && f.projectCount <= 1, severalTest);
        failed |= bit (filters.hideUnnamed && !f.named, unnamedTest);
        if (typesSet)
            failed |= bit (!studioTypeMatches (filters, f.typeBits, f.hasTypes), typesTest);
        return failed;
    };
    // Per class also the set tests whose fact its groups lack, but the key.
    std::vector<std::uint32_t> classFailed (classGroups->size()), classLacking (classGroups->size());
    for (std::size_t c = 0; c < classGroups->size(); ++c)
    {
        const auto& f = (*allFacts)[(*classGroups)[c]];
        classFailed[c] = classTests (f, groups[(*classGroups)[c]]);
        classLacking[c] = bit (lengthSet & !f.lengthKnown, lengthTest) | bit (pitchSet & !f.pitchKnown, pitchTest)
                          | bit (tempoSet & (f.tempoSlot < 0), tempoTest);
    }
    // Counts a group hidden for want of a fact under the first fact it lacks.
    const auto countHidden = [&] (const StudioGroupFacts& f)
    {
        ++facets.hiddenAll;
        if (pitchSet && !f.pitchKnown)
            ++facets.hiddenWithoutPitch;
        else if (lengthSet && !f.lengthKnown)
            ++facets.hiddenWithoutLength;
        else if ((f.tempoSlot >= 0 || !tempoSet) && keySet && !f.keyFitKnown)
            ++facets.hiddenWithoutKey;
        else
            ++facets.hiddenWithoutTempo;
    };
    // Without a scope or a restriction, a group of a class is read from its class key alone:
    // its facts are not touched unless it is hidden.
    const bool byClassKeys = !filters.projectScopeActive && !filters.clipRestrictionActive
                             && !filters.groupRestrictionActive;
    // Groups share their projects, so most are seen many times over: a small hash set keeps
    // each once, and only those are sorted into the facet's set.
    std::unordered_set<std::int64_t> seen;
    std::vector<std::int64_t> matched;
    // Per group: bit 0, it passes and gives its placed projects to the matching ones; bit 1, it is kept.
    std::vector<std::uint8_t> marks (groups.size(), 0);
    // The places of those that give their placed projects, in place order.
    const auto passing = std::make_unique_for_overwrite<std::uint32_t[]> (groups.size());
    std::size_t marking = 0, keptCount = 0;

    for (std::size_t g = 0; g < groups.size(); ++g)
    {
        if (const auto key = (*classKeys)[g]; byClassKeys && key != fullGroup)
        {
            // As below for a group in scope whose projects are all placed, the class's facts for its own.
            const auto c = (std::size_t) (key >> 32);
            const bool keyKnown = (key & classKeyKnown) != 0;
            std::uint32_t failed = classFailed[c];
            if (keySet)
                failed |= bit (!(keyKnown & ((key & chosenKeyBit) != 0)), keyTest);
            const bool passes = failed == 0;
            if ((key & classKeyNoNotes) != 0 && !filters.includeWithoutNotes)
            {
                facets.hiddenWithoutNotes += passes;
                continue;
            }
            marks[g] = (std::uint8_t) ((unsigned) passes | ((unsigned) (passes & walkSorted) << 1));
            passing[marking] = (std::uint32_t) g;
            marking += passes;
            keptCount += passes;
            const auto counted = (std::int32_t) ((failed & (failed - 1)) == 0);
            const std::size_t state = failed == 0 ? 0 : (std::size_t) std::countr_zero (failed) + 1;
            classCounts[c * states + state] += counted;
            const auto keyCounted = counted & (std::int32_t) (((failed | keyTest) == keyTest) & keyKnown);
            for (std::size_t part = 0; part < keyFitBytes.size(); ++part)
                keyFitBytes[part][(std::size_t) ((key >> (8 * part)) & 0xffu)] += keyCounted;
            if (!walkSorted && passes)
                result.push_back (&groups[g]);
            if (!factTestSet)
                continue;
            const auto lacking = classLacking[c] | bit (keySet & !keyKnown, keyTest);
            if (lacking != 0 && (failed & ~lacking) == 0 && !passes)
                countHidden ((*allFacts)[g]);
            continue;
        }
        const auto& f = (*allFacts)[g];
        const auto& group = groups[g];
        const bool inScope = !filters.projectScopeActive || anyProjectIn (group, filters.projectScope);
        if (filters.clipRestrictionActive && !anyMemberIn (group, filters.clipRestriction))
            continue;
        if (filters.groupRestrictionActive && filters.groupRestriction.count (f.representativeId) == 0)
            continue;

        // The tests of the class once per class, the key per group. The tests and the counts
        // below are sums and masks rather than branches: with a key their outcome changes from
        // group to group, which no branch predicts.
        std::uint32_t failed = f.countClass >= 0 ? classFailed[(std::size_t) f.countClass] : classTests (f, group);
        if (keySet)
            failed |= bit (!(f.keyFitKnown & ((f.keyFit & chosenKeyBit) != 0)), keyTest);
        const bool passes = failed == 0;

        if (f.noNotes && !filters.includeWithoutNotes)
        {
            if (inScope && passes)
                ++facets.hiddenWithoutNotes;
            continue;
        }
        const bool placedMark = passes & f.projectsPlaced;
        marks[g] = (std::uint8_t) ((unsigned) placedMark | ((unsigned) (passes & inScope & walkSorted) << 1));
        passing[marking] = (std::uint32_t) g;
        marking += placedMark;
        keptCount += passes & inScope;
        if (!f.projectsPlaced && passes)
            for (const auto project : group.projects)
                if (seen.insert (project).second)
                    matched.push_back (project);
        if (!inScope)
            continue;

        // A facet counts the groups that pass every test but its own: a group that fails
        // none counts for every facet, one that fails one test only for that test's facet.
        const auto counted = (std::int32_t) ((failed & (failed - 1)) == 0);
        const std::size_t state = failed == 0 ? 0 : (std::size_t) std::countr_zero (failed) + 1;
        if (f.countClass >= 0)
            classCounts[(std::size_t) f.countClass * states + state] += counted;
        else
        {
            if (counted != 0 && failed != tempoTest && failed != keyTest)
                countFacts (f, group, failed, 1);
            tempoCounts[(std::size_t) (f.tempoSlot + 1)] += counted & (std::int32_t) ((failed | tempoTest) == tempoTest);
        }
        const auto keyCounted = counted & (std::int32_t) (((failed | keyTest) == keyTest) & f.keyFitKnown);
        for (std::size_t part = 0; part < keyFitBytes.size(); ++part)
            keyFitBytes[part][(std::size_t) ((f.keyFit >> (8 * part)) & 0xffu)] += keyCounted;

        if (!walkSorted && passes)
            result.push_back (&group);
        if (!factTestSet)
            continue;
        // Hidden for want of a fact: the tests it fails are all of set filters whose fact it lacks.
        const std::uint32_t lacking = bit (lengthSet & !f.lengthKnown, lengthTest) | bit (pitchSet & !f.pitchKnown, pitchTest)
                                      | bit (tempoSet & (f.tempoSlot < 0), tempoTest)
                                      | bit (keySet & !f.keyFitKnown, keyTest);
        if (((unsigned) (lacking != 0) & (unsigned) ((failed & ~lacking) == 0) & (unsigned) !passes) != 0)
            countHidden (f);
    }

    // A class's groups failing only the tempo count into the tempo alone; those failing only
    // the key were counted into the keys as they came.
    const auto tempoState = (std::size_t) std::countr_zero ((std::uint32_t) tempoTest) + 1;
    const auto keyState = (std::size_t) std::countr_zero ((std::uint32_t) keyTest) + 1;
    for (std::size_t c = 0; c < classGroups->size(); ++c)
        for (std::size_t state = 0; state < states; ++state)
            if (const auto times = classCounts[c * states + state]; times > 0 && state != keyState)
            {
                const auto& f = (*allFacts)[(*classGroups)[c]];
                if (state != tempoState)
                    countFacts (f, groups[(*classGroups)[c]], state == 0 ? 0 : std::uint32_t (1) << (state - 1), times);
                if (state == 0 || state == tempoState)
                    tempoCounts[(std::size_t) (f.tempoSlot + 1)] += times;
            }

    // The placed projects of the passing groups. When these give a quarter of all project
    // places or fewer, they mark theirs; else each project asks its groups for a passing one,
    // which, when most pass, it finds among its first (a project none of whose groups pass
    // asks them all, so that way costs at most every place once).
    std::vector<std::uint8_t> seenSlot (projectIds.size(), 0);
    std::size_t markingSlots = 0;
    for (std::size_t i = 0; i < marking; ++i)
        markingSlots += (*slotStarts)[passing[i] + 1] - (*slotStarts)[passing[i]];
    if (marking > 0 && 4 * markingSlots <= groupsOfProjects->size())
    {
        auto* seenPlaces = seenSlot.data();
        const auto* slotList = slots->data();
        for (std::size_t i = 0; i < marking; ++i)
            for (auto j = (*slotStarts)[passing[i]], end = (*slotStarts)[passing[i] + 1]; j < end; ++j)
                seenPlaces[slotList[j]] = 1;
    }
    else if (marking > 0)
        for (std::size_t p = 0; p < seenSlot.size(); ++p)
            for (auto j = (*starts)[p], end = (*starts)[p + 1]; j < end; ++j)
                if ((marks[(*groupsOfProjects)[j]] & 1) != 0)
                {
                    seenSlot[p] = 1;
                    break;
                }

    for (const auto& [set, times] : typeSets)
        countStudioTypes (filters, set.first, set.second, facets, times);
    // The placed ones ascend with their places; the others are merged in.
    auto& projects = facets.matchingProjects;
    for (std::size_t slot = 0; slot < seenSlot.size(); ++slot)
        if (seenSlot[slot] != 0)
            projects.push_back (projectIds[slot]);
    if (!matched.empty())
    {
        std::sort (matched.begin(), matched.end());
        const auto middle = (std::ptrdiff_t) projects.size();
        projects.insert (projects.end(), matched.begin(), matched.end());
        std::inplace_merge (projects.begin(), projects.begin() + middle, projects.end());
        projects.erase (std::unique (projects.begin(), projects.end()), projects.end());
    }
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
    for (std::size_t slot = 0; slot < tempos->size(); ++slot)
        if (const auto count = tempoCounts[slot + 1]; count > 0)
        {
            facets.tempoBands[tempoBandOf[slot]] += count;
            if (auto text = formatNumberText ((*tempos)[slot], true))
                facets.tempos[*text] += count;
        }

    if (walkSorted)
    {
        if (kept != nullptr)
        {
            // The ids and member counts lie beside the order: no group's facts are read again.
            kept->ids.clear();
            kept->ids.reserve (keptCount);
            kept->members = 0;
            for (const auto& at : *byMembers)
                if ((marks[at.place] & 2) != 0)
                {
                    kept->ids.push_back (at.representativeId);
                    kept->members += at.memberCount;
                }
            return result;
        }
        result.reserve (keptCount);
        for (const auto& at : *byMembers)
            if ((marks[at.place] & 2) != 0)
                result.push_back (&groups[at.place]);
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
    if (kept != nullptr)
    {
        kept->ids.clear();
        kept->ids.reserve (result.size());
        kept->members = 0;
        for (const auto* group : result)
        {
            kept->ids.push_back (group->representativeId);
            kept->members += (std::int64_t) group->members.size();
        }
        result.clear();
    }
    return result;
}

} // namespace sarnik
