#include "App/FilterStudio/StudioModel.h"

#include "App/FilterStudio/StudioTypes.h"
#include "Core/Analysis/Music/MusicalTime.h"
#include "Core/Analysis/Music/SimilarityFeatures.h"

#include <algorithm>
#include <cmath>

namespace sarnik
{
namespace
{

constexpr const char* clipTypeCalc = "clip-typ";
constexpr const char* keyFitCalc = "tonart-passt";

/** The stored tempo as the state code of storedNumberState: 0 a positive number, 1 automated. */
std::int32_t tempoState (const StudioClipRow& clip)
{
    return storedNumberState (clip.tempo, clip.tempoAutomated).value;
}

BucketFact lengthOf (const StudioModel& model, const StudioClipRow& clip)
{
    if (!model.projectHasCalc (clip.projectId, usedTicksCalc))
        return BucketFact::unknown (notRecordedReason (usedTicksCalc));
    return usedLengthClass (clip.usedTicks, clip.timeSigNum, clip.timeSigDen, clip.timeSigAutomated);
}

/** The facts of a group's first clip. */
void startFacts (const StudioModel& model, const StudioClipRow& clip, StudioClipGroup& group)
{
    group.length = lengthOf (model, clip);
    group.pitchRange = model.projectHasCalc (clip.projectId, pitchRangeCalc)
                           ? pitchRangeClass (clip.pitchLow, clip.pitchHigh)
                           : BucketFact::unknown (notRecordedReason (pitchRangeCalc));
    if (!model.projectHasCalc (clip.projectId, clipKeyCalc))
        group.key = KnownText::unknown (notRecordedReason (clipKeyCalc));
    else if (clip.key.has_value())
        group.key = KnownText::of (*clip.key, ValueOrigin::computed);
    else
        group.key = KnownText::unknown (clip.keyReason);
    group.keyFit = model.projectHasCalc (clip.projectId, keyFitCalc)
                       ? KnownInteger::unknown ("unknown")
                       : KnownInteger::unknown (notRecordedReason (keyFitCalc));
    if (tempoState (clip) == 0)
        group.tempo = positiveNumber (clip.tempo);
    else
        group.tempo = KnownNumber::unknown (clip.tempoAutomated ? "tempo varies" : "tempo unknown");
}

void addMember (const StudioClipRow& clip, StudioClipGroup& group)
{
    group.members.push_back (clip.id);
    group.projects.insert (clip.projectId);
    group.applications.insert (clip.applicationName);
    group.projectCount = (std::int32_t)group.projects.size();
    if (clip.disabled)
        ++group.disabledCount;
    if (clip.id < group.representativeId)
    {
        group.representativeId = clip.id;
        group.name = clip.name;
    }
}

/** Joins the facts of every member into the group's. */
void mergeFacts (const StudioModel& model, const std::unordered_map<std::int64_t, const StudioClipRow*>& byId,
                 StudioClipGroup& group)
{
    group.noNotes = true;
    std::optional<std::string> notedKey;
    if (group.key.known)
        notedKey = group.key.value;
    bool mixedKey = false;
    bool missingUseCalc = false;
    const StudioClipRow* first = nullptr;

    for (const auto id : group.members)
    {
        const auto& clip = *byId.at (id);
        const auto project = clip.projectId;
        if (!(model.projectHasCalc (project, noteCountCalc) && clip.noteCount == 0))
            group.noNotes = false;
        if (!model.projectHasCalc (project, clipTypeCalc))
            group.hasTypes = false;
        for (const auto& label : clip.labels)
            group.typeBits |= studioTypeBit (label.key);
        if (model.projectHasCalc (project, keyFitCalc) && clip.keyFits.has_value())
            group.keyFit =
                KnownInteger::of ((group.keyFit.known ? group.keyFit.value : 0) | *clip.keyFits, ValueOrigin::computed);
        if (!model.projectHasCalc (project, usedTicksCalc))
            missingUseCalc = true;

        if (first == nullptr)
        {
            first = &clip;
            continue;
        }

        if (model.projectHasCalc (project, usedTicksCalc))
        {
            const auto length = lengthOf (model, clip);
            if (!length.known)
                group.length = length;
            else if (group.length.known &&
                     (clip.timeSigNum != first->timeSigNum || clip.timeSigDen != first->timeSigDen ||
                      clip.timeSigAutomated != first->timeSigAutomated))
                group.length = BucketFact::unknown ("mixed");
        }
        if (!model.projectHasCalc (project, pitchRangeCalc))
            group.pitchRange = BucketFact::unknown (notRecordedReason (pitchRangeCalc));

        const auto state = tempoState (clip);
        if (state == 1)
            group.tempo = KnownNumber::unknown ("tempo varies");
        else if (group.tempo.reason != "tempo varies" && group.tempo.reason != "mixed")
        {
            if (state != 0)
                group.tempo = KnownNumber::unknown ("unknown");
            else if (group.tempo.known && group.tempo.value != positiveNumber (clip.tempo).value)
                group.tempo = KnownNumber::unknown ("mixed");
        }

        if (model.projectHasCalc (project, clipKeyCalc) && clip.key.has_value())
        {
            if (notedKey.has_value() && *notedKey != *clip.key)
                mixedKey = true;
            else if (!notedKey.has_value())
                notedKey = clip.key;
        }
    }

    if (!group.hasTypes)
        group.typeBits = 0;
    if (missingUseCalc)
        group.length = BucketFact::unknown (notRecordedReason (usedTicksCalc));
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
    for (const auto& group : groups)
        if (std::any_of (group.members.begin(), group.members.end(),
                         [&clipIds] (std::int64_t id) { return clipIds.count (id) > 0; }))
            result.insert (group.members.begin(), group.members.end());
    return result;
}

void buildStudioClipFacts (StudioModel& model, bool groupSameNotes)
{
    model.groups.clear();
    std::unordered_map<std::string, std::size_t> byFingerprint;
    for (const auto& clip : model.clips)
    {
        const bool keyed =
            groupSameNotes && clip.fingerprint.has_value() && model.projectHasCalc (clip.projectId, fingerprintCalc);
        if (keyed)
            if (const auto found = byFingerprint.find (*clip.fingerprint); found != byFingerprint.end())
            {
                addMember (clip, model.groups[found->second]);
                continue;
            }

        StudioClipGroup group;
        group.representativeId = clip.id;
        group.name = clip.name;
        group.kind = clip.contentKind;
        startFacts (model, clip, group);
        addMember (clip, group);
        if (keyed)
            byFingerprint.emplace (*clip.fingerprint, model.groups.size());
        model.groups.push_back (std::move (group));
    }

    std::unordered_map<std::int64_t, const StudioClipRow*> byId;
    byId.reserve (model.clips.size());
    for (const auto& clip : model.clips)
        byId.emplace (clip.id, &clip);
    for (auto& group : model.groups)
        mergeFacts (model, byId, group);
}

std::vector<SimilarClipScore> findSimilarClips (std::int64_t clipId,
                                                const std::vector<SarnikStudioQueries::SimilarityRow>& rows,
                                                float threshold, const std::function<bool()>& stop)
{
    std::vector<SimilarClipScore> hits;
    const auto own =
        std::find_if (rows.begin(), rows.end(), [clipId] (const auto& row) { return row.clipId == clipId; });
    if (own == rows.end() || !own->known)
        return hits;

    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        if (i % 64 == 0 && stop && stop())
            return hits;

        const auto& row = rows[i];
        if (&row == &*own || !row.known)
            continue;

        const float score = clipFeatureSimilarity (own->features, row.features, own->unsuitable, row.unsuitable);
        // A score that is not a number fails the comparison and is no hit.
        if (score >= threshold)
            hits.push_back ({row.clipId, score, rhythmOnlyPair (own->unsuitable, row.unsuitable)});
    }

    std::sort (hits.begin(), hits.end(),
               [] (const SimilarClipScore& a, const SimilarClipScore& b)
               { return a.score != b.score ? a.score > b.score : a.clipId < b.clipId; });
    return hits;
}

} // namespace sarnik
