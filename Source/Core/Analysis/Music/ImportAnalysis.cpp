#include "Core/Analysis/Music/ImportAnalysis.h"

#include "Core/Platform/WorkerPool.h"
#include "Core/Model/CalcVersions.h"
#include "Core/Analysis/Music/ClipUseIndex.h"
#include "Core/Analysis/Music/KeyDetection.h"
#include "Core/Analysis/Music/NameRoleCache.h"
#include "Core/Analysis/Music/NameKeyTempo.h"
#include "Core/Analysis/Music/NoteFacts.h"
#include "Core/Analysis/Music/RoleLabels.h"
#include "Core/Analysis/Music/SimilarityFeatures.h"
#include "Core/Analysis/Music/SoundingNotes.h"
#include "Core/Model/ImportFindings.h"
#include "Core/Model/ProjectHeapBytes.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace sarnik
{

namespace
{
/** Only these two exact texts switch a clip off; "False", "no" or "off" do not. */
bool isDisabled (const Clip& clip)
{
    return clip.enable.has_value() && (*clip.enable == "false" || *clip.enable == "0");
}

/** Why the notes packet could not hold the sounding notes; empty when it can. */
std::string storageLimitReason (const std::vector<SoundingNote>& notes)
{
    if (notes.size() > maxStoredSoundingNotes)
        return "mehr als " + std::to_string (maxStoredSoundingNotes) + " klingende Noten";

    const bool emptyVelocity =
        std::any_of (notes.begin(), notes.end(),
                     [] (const SoundingNote& note) { return note.vel.has_value() && note.vel->empty(); });
    if (emptyVelocity)
        return "leerer Anschlag, im Paket nicht darstellbar";

    return {};
}

bool hasNoteExpressions (const std::vector<SoundingNote>& notes)
{
    return std::any_of (notes.begin(), notes.end(),
                        [] (const SoundingNote& note) { return note.rel.has_value() || !note.expressions.empty(); });
}

/** Keeps the sounding notes (and their expressions) with the analysis; the notes
    are moved out of the outcome, so this comes after everything that reads them. */
void storeSoundingNotes (ClipAnalysis& analysis, asused::SoundingNotesOutcome& outcome, const std::string& limitReason)
{
    if (!limitReason.empty())
    {
        analysis.usedNotes = ListOutcome<SoundingNote>::failed (limitReason);
        analysis.usedExpressions = KnownUsedExpressions::unknown (limitReason);
        return;
    }

    auto& notes = outcome.notes;

    if (!outcome.curves.ok)
        analysis.usedExpressions = KnownUsedExpressions::unknown (outcome.curves.reason);
    else if (!outcome.curves.items.empty() || hasNoteExpressions (notes))
        analysis.usedExpressions =
            KnownUsedExpressions::of (UsedExpressions{notes, std::move (outcome.curves.items)}, ValueOrigin::computed);
    else
        analysis.usedExpressions = KnownUsedExpressions::unknown ("keine");

    analysis.usedNotes = ListOutcome<SoundingNote>::of (std::move (notes), ValueOrigin::computed);
}

/** hasDrumWord of the clip's track name and its own name, from the words that
    the cache keeps of each. */
bool clipNamesHoldDrumWord (const Clip& clip, const TrackLookup& tracks, NameRoleCache& nameRoles)
{
    if (const auto* track = tracks.find (clip.track); track != nullptr && track->name.has_value())
        if (nameRoles.hasDrumWordIn (*track->name))
            return true;

    return clip.name.has_value() && nameRoles.hasDrumWordIn (*clip.name);
}

/** The values of a clip whose notes were worked out. */
void analyseSoundingNotes (ClipAnalysis& analysis, asused::SoundingNotesOutcome& outcome, const Project& project,
                           const Clip& clip, const TrackLookup& tracks, NameRoleCache& nameRoles, KeyTally& keyTally)
{
    const auto& notes = outcome.notes;
    analysis.usedTicks = KnownInteger::of (outcome.length, ValueOrigin::computed);

    const auto limitReason = storageLimitReason (notes);

    analysis.noteCount = countSoundingNotes (notes);

    const auto range = notePitchRange (notes);
    if (range.known)
    {
        analysis.pitchLow = KnownInt32::of (range.low, ValueOrigin::computed);
        analysis.pitchHigh = KnownInt32::of (range.high, ValueOrigin::computed);
    }
    else
    {
        analysis.pitchLow = KnownInt32::unknown (range.reason);
        analysis.pitchHigh = KnownInt32::unknown (range.reason);
    }

    // The names are split once for the labels, the key and the fitting keys.
    const bool drumNames = clipNamesHoldDrumWord (clip, tracks, nameRoles);
    keyTally = tallyKeyWeights (notes);
    analysis.key = keyTextOfTally (keyTally, drumNames);
    analysis.keyFits = keyFitsGivenDrumNames (notes, drumNames);
    analysis.fingerprint = noteFingerprint (outcome.length, notes);

    if (!limitReason.empty())
    {
        analysis.similarity = KnownClipFeatures::unknown (limitReason);
    }
    else
    {
        const bool unsuitable = !analysis.key.known && analysis.key.reason == "ungeeignet";
        std::optional<int> tonic;
        if (analysis.key.known)
            if (const auto parsed = parseKeyName (analysis.key.value))
                tonic = parsed->tonic;

        analysis.similarity =
            clipSimilarityFeatures (notes, project.timeSigNum, project.timeSigDen, tonic, unsuitable);
    }

    storeSoundingNotes (analysis, outcome, limitReason);
}

/** What a clip's analysis leaves for the project once every clip is done: the
    track curves it left out, which become a finding then, so that the findings
    keep clip order, and the weights of its notes for the song key. */
struct ClipWork
{
    std::int32_t trackCurvesNotTaken = 0;
    KeyTally keyTally;
};

void analyseClip (ClipAnalysis& analysis, ClipWork& work, const Project& project, const Clip& clip,
                  const DawNode& projectNode, const ClipLocator& locator, const asused::ClipUseIndex& uses,
                  const TrackLookup& tracks, NameRoleCache& nameRoles)
{
    auto outcome = isDisabled (clip) ? asused::disabledClipSoundingNotes (projectNode, locator, uses)
                                     : asused::clipSoundingNotes (projectNode, locator, uses);

    if (clipHasNotes (clip))
    {
        // Lent to the labels and handed back: the notes are not copied.
        std::optional<std::vector<SoundingNote>> notes;
        if (outcome.ok)
            notes = std::move (outcome.notes);

        analysis.labels = ListOutcome<RoleLabel>::of (
            trackRoleFromNotes (notes, clipNameContext (tracks, clip), nameRoles), ValueOrigin::computed);

        if (notes.has_value())
            outcome.notes = std::move (*notes);
    }

    if (!outcome.ok)
    {
        failClipAnalysis (analysis, outcome.verdict);
        return;
    }

    work.trackCurvesNotTaken = outcome.trackCurvesNotTaken;
    analyseSoundingNotes (analysis, outcome, project, clip, tracks, nameRoles, work.keyTally);
}

/** The audio paths of the clip and then of its inner clips, depth first, that
    are not in `seen` yet, as collectSampleAnalyses takes them. */
void collectNewSamplePaths (const Clip& clip, std::unordered_set<std::string_view>& seen,
                            std::vector<std::string_view>& paths)
{
    for (const auto& content : clip.contents)
        if (content.kind == ContentKind::audio && seen.insert (content.filePath).second)
            paths.push_back (content.filePath);

    for (const auto& inner : clip.innerClips)
        collectNewSamplePaths (inner, seen, paths);
}

/** What a clip's analysis costs besides its notes (its place, curves and empty facts), in
    notes: about seven, measured. Weighed by its notes alone, a long run of audio clips
    fell to one share, which ran on for twice the time of any other. */
constexpr std::size_t clipCostInNotes = 7;

/** A batch handed to the helpers, collected at the latest when it goes: its items use
    the caller's locals, which must outlive every helper's use. */
class HelperBatch
{
public:
    explicit HelperBatch (std::shared_ptr<WorkerBatch> started) : batch (std::move (started)) {}
    HelperBatch (const HelperBatch&) = delete;
    HelperBatch& operator= (const HelperBatch&) = delete;
    ~HelperBatch() { collect(); }

    void collect() const { WorkerPool::collect (batch.get()); }

private:
    std::shared_ptr<WorkerBatch> batch;
};

/** The song key counts a clip whose notes are stored, that plays, and whose key
    was not refused as drums or as unreadable. */
bool countsForSongKey (const ClipAnalysis& analysis, const Clip& clip)
{
    if (!analysis.usedNotes.ok || isDisabled (clip))
        return false;

    return analysis.key.known || (analysis.key.reason != "ungeeignet" && analysis.key.reason != "fehler");
}
} // namespace

void analyseImportedProject (Project& project, const DawNode& projectNode, const std::vector<ClipLocator>& clipLocators,
                             std::string& findings, bool& firstFinding, ClipSpread spread)
{
    // The index of the clips' places is built on a helper while the names and paths are
    // gathered here: it reads only the document, they only the project.
    std::optional<asused::ClipUseIndex> index;
    std::exception_ptr indexFailure;
    const auto buildIndex = [&index, &indexFailure, &projectNode] (std::size_t)
    {
        try
        {
            index.emplace (projectNode);
        }
        catch (...)
        {
            indexFailure = std::current_exception();
        }
    };
    const HelperBatch indexing (spread == ClipSpread::parallel ? WorkerPool::start (1, buildIndex) : nullptr);

    const TrackLookup tracks (project);

    // The new sample paths in the order collectSampleAnalyses meets them, looked at
    // where they lie: the clips stay as they are while the analysis runs.
    std::vector<std::string_view> newPaths;
    {
        std::unordered_set<std::string_view> seen;
        seen.reserve (project.sampleAnalyses.size());
        for (const auto& sample : project.sampleAnalyses)
            seen.insert (sample.path);

        for (const auto& clip : project.clips)
            collectNewSamplePaths (clip, seen, newPaths);
    }

    // The names are worked out on the helpers beside the clips: each writes only its
    // own entry, and neither reads what the other writes.
    const auto firstNew = project.sampleAnalyses.size();
    project.sampleAnalyses.resize (firstNew + newPaths.size());
    std::vector<std::exception_ptr> nameFailures (newPaths.size());
    const auto analyseNameAt = [&project, &newPaths, &nameFailures, firstNew] (std::size_t i)
    {
        try
        {
            project.sampleAnalyses[firstNew + i] = analyseName (newPaths[i]);
        }
        catch (...)
        {
            nameFailures[i] = std::current_exception();
        }
    };
    const HelperBatch names (spread == ClipSpread::parallel ? WorkerPool::start (newPaths.size(), analyseNameAt)
                                                            : nullptr);

    if (spread == ClipSpread::parallel)
        indexing.collect();
    else
        buildIndex (0);
    if (indexFailure)
        std::rethrow_exception (indexFailure);
    const auto& uses = *index;

    // The reader makes one locator per outer clip; should a caller hand in
    // fewer, the clips without one stay not computed rather than being matched
    // with another clip's element.
    const auto analysed = std::min (project.clips.size(), clipLocators.size());
    std::vector<ClipWork> work (analysed);

    project.clipAnalyses.clear();
    project.clipAnalyses.resize (project.clips.size());
    std::vector<std::exception_ptr> failures (analysed);

    // Every clip reads only the document, the project and the index, and
    // writes only its own entry; the name caches are per share of clips, and a
    // cached answer does not depend on which clip asked first.
    const auto analyseShare = [&] (std::size_t first, std::size_t end)
    {
        NameRoleCache nameRoles;

        for (auto i = first; i < end; ++i)
        {
            try
            {
                analyseClip (project.clipAnalyses[i], work[i], project, project.clips[i], projectNode,
                             clipLocators[i], uses, tracks, nameRoles);
            }
            catch (...)
            {
                failures[i] = std::current_exception();
                return;
            }
        }
    };

    if (spread == ClipSpread::parallel)
        // Weighed, so that the long clips of an arrangement do not all fall to the first share.
        WorkerPool::forEachWeightedShare (analysed, ShareSize::analysedClips,
                                          [&project] (std::size_t i)
                                          { return notesWithin (project.clips[i]) + clipCostInNotes; },
                                          analyseShare);
    else
        analyseShare (0, analysed);

    if (spread == ClipSpread::parallel)
        names.collect();
    else
        for (std::size_t i = 0; i < newPaths.size(); ++i)
            analyseNameAt (i);

    for (std::size_t i = 0; i < analysed; ++i)
    {
        // As a clip-by-clip run would: the findings of the clips before a
        // failing one are kept, and its failure goes to the caller, the
        // sample list as it came in.
        if (failures[i])
        {
            project.sampleAnalyses.resize (firstNew);
            std::rethrow_exception (failures[i]);
        }

        if (work[i].trackCurvesNotTaken > 0)
            findingJson (findings, firstFinding, "spur_kurve_nicht_uebernommen",
                         std::to_string (work[i].trackCurvesNotTaken), -1);
    }

    // The counted clips' notes joined in clip order, from the tallies that
    // each clip made of exactly the notes it stores; a clip without a locator
    // stores none and does not count.
    KeyTally songTally;
    for (std::size_t i = 0; i < analysed; ++i)
        if (countsForSongKey (project.clipAnalyses[i], project.clips[i]))
            joinKeyTally (songTally, work[i].keyTally);

    project.songKey = keyTextOfTally (songTally, false);

    for (const auto& failure : nameFailures)
        if (failure)
        {
            project.sampleAnalyses.resize (firstNew);
            std::rethrow_exception (failure);
        }

    for (const auto& entry : calcVersions())
        if (calcAppliesToFormat (entry.name, project.sourceFormat))
            project.calcs.push_back (entry);
}

SampleAnalysis analyseName (std::string_view path)
{
    SampleAnalysis analysis;
    analysis.path = std::string (path);

    const auto tempo = tempoFromName (path);
    analysis.nameTempo = tempo.known ? KnownNumber::of ((double)tempo.value, ValueOrigin::filename)
                                     : KnownNumber::unknown (tempo.reason);
    analysis.nameKey = keyFromName (path);
    analysis.labels = sampleLabelsFromPath (path);
    return analysis;
}

const ProjectTrack* findTrackById (const Project& project, const OptionalText& id)
{
    if (!id.has_value())
        return nullptr;

    const auto found = std::find_if (project.tracks.begin(), project.tracks.end(),
                                     [&id] (const ProjectTrack& track) { return track.id == *id; });
    return found != project.tracks.end() ? &*found : nullptr;
}

TrackLookup::TrackLookup (const Project& project) : tracks (project.tracks.size())
{
    byId.reserve (project.tracks.size());

    for (const auto& track : project.tracks)
        byId.emplace (track.id, &track);
}

const ProjectTrack* TrackLookup::find (const std::string& id) const
{
    const auto found = byId.find (id);
    return found != byId.end() ? found->second : nullptr;
}

const ProjectTrack* TrackLookup::find (const OptionalText& id) const
{
    return id.has_value() ? find (*id) : nullptr;
}

ClipNames clipNameContext (const Project& project, const Clip& clip)
{
    return clipNameContext (TrackLookup (project), clip);
}

ClipNames clipNameContext (const TrackLookup& tracks, const Clip& clip)
{
    ClipNames names;
    names.clipName = clip.name.value_or (std::string());

    const auto* track = tracks.find (clip.track);
    if (track == nullptr)
        return names;

    names.trackName = track->name.value_or (std::string());

    while (names.folderNames.size() < tracks.trackCount())
    {
        const auto* parent = tracks.find (track->parentId);
        if (parent == nullptr)
            break;

        names.folderNames.push_back (parent->name.value_or (std::string()));
        track = parent;
    }

    return names;
}

bool clipHasNotes (const Clip& clip)
{
    const bool ownNotes = std::any_of (clip.contents.begin(), clip.contents.end(),
                                       [] (const ClipContent& content) { return content.kind == ContentKind::notes; });
    return ownNotes || std::any_of (clip.innerClips.begin(), clip.innerClips.end(),
                                    [] (const Clip& inner) { return clipHasNotes (inner); });
}

void collectSampleAnalyses (const Clip& clip, std::unordered_set<std::string>& seen, std::vector<SampleAnalysis>& list)
{
    for (const auto& content : clip.contents)
        if (content.kind == ContentKind::audio && seen.insert (content.filePath).second)
            list.push_back (analyseName (content.filePath));

    for (const auto& inner : clip.innerClips)
        collectSampleAnalyses (inner, seen, list);
}

void failClipAnalysis (ClipAnalysis& analysis, const std::string& reason)
{
    analysis.noteCount = KnownInteger::unknown (reason);
    analysis.pitchLow = KnownInt32::unknown (reason);
    analysis.pitchHigh = KnownInt32::unknown (reason);
    analysis.key = KnownText::unknown (reason);
    analysis.keyFits = KnownInteger::unknown (reason);
    analysis.fingerprint = KnownText::unknown (reason);
    analysis.usedTicks = KnownInteger::unknown (reason);
    analysis.usedNotes = ListOutcome<SoundingNote>::failed (reason);
    analysis.usedExpressions = KnownUsedExpressions::unknown (reason);
    analysis.similarity = KnownClipFeatures::unknown (reason);
}

} // namespace sarnik
