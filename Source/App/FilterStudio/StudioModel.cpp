/*
 * Builds the clip groups of the studio from the clip rows and the calculations recorded per
 * project, and ranks clips by similarity to one of them. Building keeps the calculations whose
 * version is current, puts clips with equal fingerprints together, takes the starting facts from a
 * group's first clip and then merges in those of its members. A fact whose calculation is not
 * current in the clip's project counts as not recorded, whatever the row holds. The merge relies
 * on the starting facts being set and on members coming in clip order.
 */
#include "App/FilterStudio/StudioModel.h"

#include "App/FilterStudio/StudioTypes.h"
#include "Core/Analysis/Music/MusicalTime.h"
#include "Core/Analysis/Music/SimilarityFeatures.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace sarnik
{
namespace
{

// These are looked up among the recorded calculation names, so the spelling must match exactly.
constexpr const char* clipTypeCalc = "clip-typ";
constexpr const char* keyFitCalc = "tonart-passt";

/** The calculations the groups ask about, as bits of a project's word. */
enum CalcBit : std::uint32_t
{
    fingerprintBit = 1,
    usedTicksBit = 2,
    pitchRangeBit = 4,
    clipKeyBit = 8,
    keyFitBit = 16,
    noteCountBit = 32,
    clipTypeBit = 64
};

/** Per project the bits of its current calculations, looked up once per clip
    instead of once per fact. */
class ProjectCalcBits
{
public:
    explicit ProjectCalcBits (const StudioModel& model)
    {
        const std::pair<const char*, CalcBit> names[] = {{fingerprintCalc, fingerprintBit}, {usedTicksCalc, usedTicksBit},
                                                         {pitchRangeCalc, pitchRangeBit},   {clipKeyCalc, clipKeyBit},
                                                         {keyFitCalc, keyFitBit},           {noteCountCalc, noteCountBit},
                                                         {clipTypeCalc, clipTypeBit}};
        bits.reserve (model.calcsByProject.size());
        for (const auto& [project, calcs] : model.calcsByProject)
        {
            std::uint32_t word = 0;
            for (const auto& [name, bit] : names)
                if (calcs.count (name) > 0)
                    word |= bit;
            bits.emplace (project, word);
        }
    }

    std::uint32_t of (std::int64_t project) const
    {
        // A project without any current calculation has no entry; its 0 makes each of its facts
        // count as not recorded.
        const auto found = bits.find (project);
        return found != bits.end() ? found->second : 0;
    }

private:
    std::unordered_map<std::int64_t, std::uint32_t> bits;
};

/** The tempo and signature texts of the clips, each parsed once: the rows of one read share
    one text per distinct value, so its address finds it; equal texts held apart are parsed
    apart, which gives the same. */
class ParsedTexts
{
public:
    /** positiveNumber of the clip's tempo. */
    const KnownNumber& tempo (const StudioClipRow& clip)
    {
        // The address is the key, so the clips must stay in place while this object lives. The
        // remembered pointers stay valid because an unordered_map does not move its elements when
        // it grows.
        const auto* text = &clip.tempo.str();
        if (text == lastTempoText)
            return *lastTempo;
        auto found = tempos.find (text);
        if (found == tempos.end())
            found = tempos.emplace (text, positiveNumber (*text)).first;
        lastTempoText = text;
        return *(lastTempo = &found->second);
    }

    /** The state code of storedNumberState: 0 a positive number, 1 automated. */
    std::int32_t tempoState (const StudioClipRow& clip)
    {
        // Automation wins over whatever tempo text is stored. 2 stands for an empty text and 3 for
        // one that gives no positive number.
        if (clip.tempoAutomated)
            return 1;
        if (clip.tempo.empty())
            return 2;
        return tempo (clip).known ? 0 : 3;
    }

    /** timeSignatureBar of the clip's signature. */
    const KnownInteger& bar (const StudioClipRow& clip)
    {
        // The automation flag is part of the key, since the same two texts can give another bar
        // when the signature is automated.
        const Signature key{&clip.timeSigNum.str(), &clip.timeSigDen.str(), clip.timeSigAutomated};
        if (lastBar != nullptr && key == lastSignature)
            return *lastBar;
        auto found = bars.find (key);
        if (found == bars.end())
            found = bars.emplace (key, timeSignatureBar (*key.numerator, *key.denominator, key.automated)).first;
        lastSignature = key;
        return *(lastBar = &found->second);
    }

private:
    struct Signature
    {
        const std::string* numerator = nullptr;
        const std::string* denominator = nullptr;
        bool automated = false;

        bool operator== (const Signature&) const = default;
    };
    struct SignatureHash
    {
        std::size_t operator() (const Signature& s) const noexcept
        {
            // Different signatures may share a hash; the comparison of all three members keeps
            // them apart.
            return std::hash<const void*>{}(s.numerator) * 31 + std::hash<const void*>{}(s.denominator) * 2 + (s.automated ? 1 : 0);
        }
    };
    std::unordered_map<const std::string*, KnownNumber> tempos;
    std::unordered_map<Signature, KnownInteger, SignatureHash> bars;
    const std::string* lastTempoText = nullptr;
    const KnownNumber* lastTempo = nullptr;
    Signature lastSignature;
    const KnownInteger* lastBar = nullptr;
};

BucketFact lengthOf (std::uint32_t calcs, const StudioClipRow& clip, ParsedTexts& parsed)
{
    // Without the calculation the stored ticks say nothing, so the reason is given instead of a
    // class.
    if ((calcs & usedTicksBit) == 0)
        return BucketFact::unknown (notRecordedReason (usedTicksCalc));
    return usedLengthClass (clip.usedTicks, parsed.bar (clip));
}

/** The facts of a group's first clip. */
void startFacts (std::uint32_t calcs, const StudioClipRow& clip, StudioClipGroup& group, ParsedTexts& parsed)
{
    // Length, pitch range, key and tempo come from this clip and are later confirmed or withdrawn
    // by the other members.
    group.length = lengthOf (calcs, clip, parsed);
    group.pitchRange = (calcs & pitchRangeBit) != 0 ? pitchRangeClass (clip.pitchLow, clip.pitchHigh)
                                                    : BucketFact::unknown (notRecordedReason (pitchRangeCalc));
    if ((calcs & clipKeyBit) == 0)
        group.key = KnownText::unknown (notRecordedReason (clipKeyCalc));
    else if (clip.key.has_value())
        group.key = KnownText::of (*clip.key, ValueOrigin::computed);
    else
        group.key = KnownText::unknown (clip.keyReason);
    // Stays unknown even when the calculation is current: mergeFacts walks the first clip too and
    // adds its bits there.
    group.keyFit = (calcs & keyFitBit) != 0 ? KnownInteger::unknown ("unknown")
                                            : KnownInteger::unknown (notRecordedReason (keyFitCalc));
    if (parsed.tempoState (clip) == 0)
        group.tempo = parsed.tempo (clip);
    else
        group.tempo = KnownNumber::unknown (clip.tempoAutomated ? "tempo varies" : "tempo unknown");
}

void addMember (const StudioClipRow& clip, StudioClipGroup& group)
{
    group.members.push_back (clip.id);
    // Made ascending and unique once all members are in.
    group.projects.push_back (clip.projectId);
    // Members of one group mostly share their application; its name is compared once.
    if (group.applications.empty() || *group.applications.rbegin() != clip.applicationName.str())
        group.applications.insert (clip.applicationName);
    if (clip.disabled)
        ++group.disabledCount;
    // The lowest id represents the group and brings its name along, whatever order the rows come
    // in: with ids 9, 4 and 7 the representative goes from 9 to 4 and stays there. The kind
    // remains that of the first clip.
    if (clip.id < group.representativeId)
    {
        group.representativeId = clip.id;
        group.name = clip.name;
    }
}

/** Joins the facts of every member, given by their positions among the clips, into the group's. */
void mergeFacts (const StudioModel& model, const std::vector<std::uint32_t>& calcsOf,
                 std::span<const std::uint32_t> members, StudioClipGroup& group, ParsedTexts& parsed)
{
    // Holds until a member has notes or lacks a current note count, so a group counts as empty
    // when that is known of every member.
    group.noNotes = true;
    std::optional<std::string> notedKey;
    if (group.key.known)
        notedKey = group.key.value;
    bool mixedKey = false;
    bool missingUseCalc = false;
    const StudioClipRow* first = nullptr;

    for (const auto position : members)
    {
        const auto& clip = model.clips[position];
        const auto calcs = calcsOf[position];
        if (!((calcs & noteCountBit) != 0 && clip.noteCount == 0))
            group.noNotes = false;
        // One member without a current type calculation is enough to drop the types of the whole
        // group after the loop.
        if ((calcs & clipTypeBit) == 0)
            group.hasTypes = false;
        for (const auto& label : clip.labels)
            group.typeBits |= studioTypeBit (label.key);
        // The group fits a key when any member does: bits 1 and 4 join to 5. Members without a
        // value add nothing.
        if ((calcs & keyFitBit) != 0 && clip.keyFits.has_value())
            group.keyFit =
                KnownInteger::of ((group.keyFit.known ? group.keyFit.value : 0) | *clip.keyFits, ValueOrigin::computed);
        if ((calcs & usedTicksBit) == 0)
            missingUseCalc = true;

        // The first clip gave the starting length, pitch range, key and tempo, so it needs no
        // comparison with itself. The steps above must still run for it, because startFacts leaves
        // notes, types and key fit to this loop.
        if (first == nullptr)
        {
            first = &clip;
            continue;
        }

        // An unknown length of one member makes the group's unknown, and a later known one does
        // not restore it. Equal lengths mean different bar counts under different signatures,
        // hence "mixed"; with the same signature the first clip's class stands.
        if ((calcs & usedTicksBit) != 0)
        {
            const auto length = lengthOf (calcs, clip, parsed);
            if (!length.known)
                group.length = length;
            else if (group.length.known &&
                     (clip.timeSigNum != first->timeSigNum || clip.timeSigDen != first->timeSigDen ||
                      clip.timeSigAutomated != first->timeSigAutomated))
                group.length = BucketFact::unknown ("mixed");
        }
        if ((calcs & pitchRangeBit) == 0)
            group.pitchRange = BucketFact::unknown (notRecordedReason (pitchRangeCalc));

        const auto state = parsed.tempoState (clip);
        // "tempo varies" outranks the other outcomes and "mixed" gives way to it alone. Tempos
        // 120, 125 and then an automated one go from "mixed" to "tempo varies"; 120, a missing one
        // and 125 end as "unknown", since there is no known tempo left to differ from. The reason
        // texts serve as the state here, so a change of wording must be made in startFacts and in
        // these tests together.
        if (state == 1)
            group.tempo = KnownNumber::unknown ("tempo varies");
        else if (group.tempo.reason != "tempo varies" && group.tempo.reason != "mixed")
        {
            if (state != 0)
                group.tempo = KnownNumber::unknown ("unknown");
            else if (group.tempo.known && group.tempo.value != parsed.tempo (clip).value)
                group.tempo = KnownNumber::unknown ("mixed");
        }

        // Members without a key are passed over: C major, none, C major stays C major. Two
        // different keys make the group mixed.
        if ((calcs & clipKeyBit) != 0 && clip.key.has_value())
        {
            if (notedKey.has_value() && *notedKey != clip.key->str())
                mixedKey = true;
            else if (!notedKey.has_value())
                notedKey = clip.key->str();
        }
    }

    // A partial union would look like the complete types of the group, so it is discarded.
    if (!group.hasTypes)
        group.typeBits = 0;
    // Comes after the loop to override a class or another reason set there: one member without the
    // calculation leaves the length unrecorded.
    if (missingUseCalc)
        group.length = BucketFact::unknown (notRecordedReason (usedTicksCalc));
    // The second case also gives a key to a group whose first clip had none but a later member
    // did.
    if (mixedKey)
        group.key = KnownText::unknown ("mixed");
    else if (notedKey.has_value())
        group.key = KnownText::of (*notedKey, ValueOrigin::computed);
}
} // namespace

void StudioModel::build (std::vector<StudioClipRow> newClips,
                         const std::vector<SarnikStudioQueries::ProjectCalcList>& calcs, bool groupSameNotes)
{
    clips = std::move (newClips);
    calcsByProject.clear();
    for (const auto& project : calcs)
        for (const auto& calc : project.calcs)
            if (const auto version = currentCalcVersion (calc.name); version != 0 && version == calc.version)
                calcsByProject[project.projectId].insert (calc.name);
    buildStudioClipFacts (*this, groupSameNotes);
}

bool StudioModel::projectHasCalc (std::int64_t projectId, std::string_view calcName) const
{
    const auto found = calcsByProject.find (projectId);
    return found != calcsByProject.end() && found->second.count (std::string (calcName)) > 0;
}

std::set<std::int64_t> StudioModel::expandToGroups (const std::set<std::int64_t>& clipIds) const
{
    std::set<std::int64_t> result;
    // One hit brings in its whole group: for the hit 4, a group of 4 and 9 gives both. Ids that
    // belong to no group drop out.
    for (const auto& group : groups)
        if (std::any_of (group.members.begin(), group.members.end(),
                         [&clipIds] (std::int64_t id) { return clipIds.count (id) > 0; }))
            result.insert (group.members.begin(), group.members.end());
    return result;
}

// Needs the clips and the current calculations in the model. It empties the groups, project ids
// and name lists before filling them, so it can run again on the same rows with the other
// grouping.
void buildStudioClipFacts (StudioModel& model, bool groupSameNotes)
{
    model.groups.clear();
    const auto count = model.clips.size();
    std::vector<std::uint32_t> calcsOf (count), groupOf (count), firstPositions;
    {
        const ProjectCalcBits calcBits (model);
        // Rows of one read share one text per fingerprint, so its address finds the group without
        // hashing the text; equal texts held apart meet in the second map.
        std::unordered_map<const std::string*, std::uint32_t> byAddress;
        std::unordered_map<std::string_view, std::uint32_t> byText;
        for (std::size_t position = 0; position < count; ++position)
        {
            const auto& clip = model.clips[position];
            const auto calcs = calcsOf[position] = calcBits.of (clip.projectId);
            const auto next = (std::uint32_t) firstPositions.size();
            // The clip opens a new group unless a match below redirects it. With grouping off, or
            // without a current fingerprint, it stays alone.
            groupOf[position] = next;
            if (groupSameNotes && clip.fingerprint.has_value() && (calcs & fingerprintBit) != 0)
            {
                // Say clips A and B share one text and C holds an equal text elsewhere. A enters
                // both maps as group 0 and B finds that by address. C's address is new, but its
                // text is known, so C joins group 0 and its address is corrected to 0 for the
                // clips that follow.
                const auto [known, added] = byAddress.emplace (&clip.fingerprint->str(), next);
                if (!added)
                    groupOf[position] = known->second;
                else if (const auto [same, first] = byText.emplace (clip.fingerprint->str(), next); !first)
                    groupOf[position] = known->second = same->second;
            }
            // Group numbers given earlier are below next, so equality means that this clip opened
            // a group. Its position must be stored now, as the size of the list is the next free
            // number.
            if (groupOf[position] == next)
                firstPositions.push_back ((std::uint32_t) position);
        }
    }

    model.groups.resize (firstPositions.size());
    ParsedTexts parsed;
    for (std::size_t g = 0; g < firstPositions.size(); ++g)
    {
        const auto& clip = model.clips[firstPositions[g]];
        auto& group = model.groups[g];
        group.representativeId = clip.id;
        group.name = clip.name;
        group.kind = clip.contentKind;
        startFacts (calcsOf[firstPositions[g]], clip, group, parsed);
    }

    // The members of each group by position, group after group, in clip order.
    std::vector<std::uint32_t> ends (firstPositions.size() + 1, 0), members (count);
    // Counts the members one place further on, so that the running sum turns the counts into
    // starts. Groups 0, 1, 0 give 0, 2, 1 and then 0, 2, 3: group 0 takes the places from 0 up to
    // 2 and group 1 the place 2. Despite the name, ends[g] is where group g starts and ends[g + 1]
    // where it stops.
    for (const auto g : groupOf)
        ++ends[g + 1];
    for (std::size_t g = 1; g < ends.size(); ++g)
        ends[g] += ends[g - 1];
    for (std::size_t g = 0; g < model.groups.size(); ++g)
    {
        model.groups[g].members.reserve (ends[g + 1] - ends[g]);
        model.groups[g].projects.reserve (ends[g + 1] - ends[g]);
    }
    {
        // The copy moves forward as places are filled; ends must keep the starts for the merge
        // below. Walking the clips in order keeps each group's members in clip order, with its
        // first clip in front.
        auto fill = ends;
        for (std::size_t position = 0; position < count; ++position)
        {
            const auto g = groupOf[position];
            members[fill[g]++] = (std::uint32_t) position;
            addMember (model.clips[position], model.groups[g]);
        }
    }

    model.projectIds.clear();
    // Skipping repeats of the previous clip's project keeps the list short before sorting;
    // projects that return later are removed by unique.
    for (const auto& clip : model.clips)
        if (model.projectIds.empty() || model.projectIds.back() != clip.projectId)
            model.projectIds.push_back (clip.projectId);
    std::sort (model.projectIds.begin(), model.projectIds.end());
    model.projectIds.erase (std::unique (model.projectIds.begin(), model.projectIds.end()), model.projectIds.end());
    for (auto& group : model.groups)
    {
        // addMember entered one project per member, so the count is right only after sorting and
        // removing repeats.
        std::sort (group.projects.begin(), group.projects.end());
        group.projects.erase (std::unique (group.projects.begin(), group.projects.end()), group.projects.end());
        group.projects.shrink_to_fit();
        group.projectCount = (std::int32_t) group.projects.size();
        group.projectSlots.clear();
        group.projectSlots.reserve (group.projects.size());
        // The slot is the project's index in the model's sorted ids: with 3, 8 and 12, project 8
        // gets slot 1. Each of these projects came from a clip, so the search finds it exactly.
        for (const auto project : group.projects)
            group.projectSlots.push_back ((std::uint32_t) (std::lower_bound (model.projectIds.begin(), model.projectIds.end(), project)
                                                           - model.projectIds.begin()));
    }
    for (std::size_t g = 0; g < model.groups.size(); ++g)
        mergeFacts (model, calcsOf, std::span<const std::uint32_t> (members.data() + ends[g], ends[g + 1] - ends[g]),
                    model.groups[g], parsed);

    // The filter counts by these places instead of comparing names group after group.
    const auto placeOf = [] (std::vector<std::string>& names, const std::string& name, std::size_t most) -> int
    {
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == name)
                return (int) i;
        if (names.size() >= most)
            return -1;
        names.push_back (name);
        return (int) names.size() - 1;
    };
    model.applicationNames.clear();
    model.kindNames.clear();
    for (auto& group : model.groups)
    {
        // At most 255 kinds get a place, so the slot is 0 to 254 or -1 and fits the 16 bits.
        group.kindSlot = (std::int16_t) placeOf (model.kindNames, group.kind, 255);
        std::uint64_t bits = 0;
        for (const auto& application : group.applications)
        {
            const auto place = placeOf (model.applicationNames, application, 64);
            // The word has room for places 0 to 63. A group with an application beyond them gets 0
            // instead of an incomplete set. As each group has at least one application, 0 occurs
            // in no other case; places 0 and 1 give 3.
            if (place < 0)
            {
                bits = 0;
                break;
            }
            bits |= std::uint64_t (1) << place;
        }
        group.applicationBits = bits;
    }
    buildStudioGroupFacts (model);
}

std::vector<SimilarClipScore> findSimilarClips (std::int64_t clipId, const SarnikStudioQueries::SimilarityRows& rows,
                                                float threshold, const std::function<bool()>& stop,
                                                const std::function<void (std::size_t, std::size_t)>& progress)
{
    std::vector<SimilarClipScore> hits;
    std::size_t own = 0;
    while (own < rows.size() && rows.clipId (own) != clipId)
        ++own;
    // Without a row of its own or known features the clip has nothing to compare with, so there
    // are no hits.
    if (own == rows.size() || !rows.known (own))
        return hits;

    ClipFeatures ownFeatures, other;
    rows.featuresOf (own, ownFeatures);
    const bool ownUnsuitable = rows.unsuitable (own);
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        // Checking once in 64 rows keeps the callbacks cheap. After a stop the hits found so far
        // come back unsorted and incomplete.
        if (i % 64 == 0)
        {
            if (stop && stop())
                return hits;
            if (progress)
                progress (i, rows.size());
        }

        if (i == own || !rows.known (i))
            continue;

        rows.featuresOf (i, other);
        const bool unsuitable = rows.unsuitable (i);
        const float score = clipFeatureSimilarity (ownFeatures, other, ownUnsuitable, unsuitable);
        // A score that is not a number fails the comparison and is no hit.
        if (score >= threshold)
            hits.push_back ({rows.clipId (i), score, rhythmOnlyPair (ownUnsuitable, unsuitable)});
    }
    // The loop reports multiples of 64, so the end needs a report of its own: 130 rows give 0, 64,
    // 128 and then 130.
    if (progress)
        progress (rows.size(), rows.size());

    // Best score first, and the lower id first among equals, so the same hits come in the same
    // order each time. The threshold test has kept out NaN, which would break the ordering that
    // sort requires.
    std::sort (hits.begin(), hits.end(),
               [] (const SimilarClipScore& a, const SimilarClipScore& b)
               { return a.score != b.score ? a.score > b.score : a.clipId < b.clipId; });
    return hits;
}

} // namespace sarnik
