// The studio controller's dock: the details of the chosen pattern or file, their places
// and playback, the similar items, and the files that drags and saves take out.

#include "App/FilterStudio/FilterStudioController.h"

#include "App/FilterStudio/StudioControllerTexts.h"
#include "App/FilterStudio/StudioDates.h"
#include "App/FilterStudio/StudioPlaces.h"
#include "App/FilterStudio/StudioTexts.h"
#include "App/ProjectDetail/CalcTexts.h"
#include "App/ProjectDetail/DetailTexts.h"
#include "App/ProjectDetail/InstalledPlugins.h"
#include "App/ProjectDetail/PluginGroups.h"
#include "App/ProjectDetail/SampleTexts.h"
#include "App/Shell/InterfaceNumbers.h"
#include "App/Shell/KeyDisplay.h"
#include "Audio/ClipProgrammeBuilder.h"
#include "Core/Analysis/Music/KeyDetection.h"
#include "Core/Analysis/Music/MusicalTime.h"
#include "Core/Analysis/Sound/WaveCache.h"
#include "Core/Database/FullTextSearch.h"
#include "Core/Formats/NumberText.h"
#include "Core/Media/ProjectMedia.h"
#include "Core/Model/CalcVersions.h"
#include "Core/Packets/NotesPacket.h"

#include <algorithm>
#include <cmath>

namespace sarnik
{
using namespace studiocontroller;

// ---------------------------------------------------------------------------
// The dock.

void FilterStudioController::clearSelection()
{
    // Zero stands for no item: clip ids are positive and file tiles have negative ids, so neither
    // kind can match it.
    selected = 0;
}

void FilterStudioController::emptyDock()
{
    if (auto* v = views())
        v->setDockContent ({});
}

// Finds the sample row behind a file tile, or null when the id is not a file's, the studio is not
// ready or the position is past the end. The pointer leads into the current snapshot, so use it at
// once and do not keep it across a snapshot change.
const SarnikStudioQueries::StudioSampleRow* FilterStudioController::fileRowOf (std::int64_t tileId) const
{
    if (notReady || snapshot == nullptr || tileId >= 0)
        return nullptr;
    // A file tile's id is the bitwise complement of its position, which keeps file ids below zero
    // even for position 0: tile -1 is sample 0 and tile -5 is sample 4.
    const auto position = static_cast<std::uint64_t> (~tileId);
    if (position >= snapshot->samples.size())
        return nullptr;
    return &snapshot->samples[(std::size_t) position];
}

// Fills the dock for a clip in two stages: names, length, pitch and key come from the snapshot,
// while playback state, tempo and places are read from the database. A failed read therefore costs
// only its own fields and the rest is still shown.
void FilterStudioController::showStudioClipDetails (std::int64_t id)
{
    stopSimilarPlayback();
    const bool changed = id != selected;
    selected = id;
    // Showing the same clip again, for example after a refresh, leaves its running similarity
    // search alone. The request at the end of this method depends on the same flag, so the two
    // must stay in step.
    if (changed)
        cancelSimilarRequests();
    const auto at = snapshot->clipIndex.find (id);
    const auto& groups = snapshot->model.groups;
    // Only a group's representative is matched, not its other members. An id that represents no
    // group leaves the dock's content as it was.
    const auto group = std::find_if (groups.begin(), groups.end(),
                                     [id] (const StudioClipGroup& g) { return g.representativeId == id; });
    if (at == snapshot->clipIndex.end() || group == groups.end())
        return;
    const auto& clip = snapshot->model.clips[at->second];

    StudioDetails details;
    details.id = id;
    details.title = clipDisplayName (group->name, clip.trackName);
    juce::String where;
    if (!group->name.empty() && !clip.trackName.empty())
        where = utf8 (clip.trackName) + separator;
    // A pattern used in one project names that project; one used in several shows their number
    // instead. With a named group on track Bass in one project Demo, the line reads Bass, the
    // separator, then Demo.
    if (group->projectCount == 1 && !group->projects.empty())
    {
        const auto name = snapshot->projectNames.find (*group->projects.begin());
        where += name != snapshot->projectNames.end() ? name->second : juce::String();
    }
    else
    {
        where += withCount ("COUNT projects", group->projectCount);
    }
    if (const auto muted = mutedText (group->disabledCount, (std::int32_t) group->members.size()); muted.isNotEmpty())
        where += separator + muted;
    details.where = where;

    const auto perBar = ticksPerBar (clip.timeSigNum, clip.timeSigDen);
    // A length in bars needs all four facts: one length for the whole group, known used ticks, a
    // fixed time signature and a valid bar length. If one is missing, the dock gives a reason
    // instead of a number.
    if (group->length.known && clip.usedTicks.has_value() && !clip.timeSigAutomated && perBar.known)
    {
        details.length = lengthTextOf (*clip.usedTicks, std::optional<std::int64_t> (perBar.value));
    }
    else
    {
        // The first matching reason wins: disagreement between projects is reported before a
        // varying time signature, and the general text is left for everything else.
        const char* fallback = group->length.reason == "mixed" ? "length differs between projects"
                               : clip.timeSigAutomated         ? "time signature varies"
                                                               : "length cannot be determined";
        details.length = tr ("unknown length (REASON)").replace ("REASON", tr (fallback));
    }
    if (group->pitchRange.known && clip.pitchLow.has_value() && clip.pitchHigh.has_value())
        details.notes = pitchName (*clip.pitchLow) + "-" + pitchName (*clip.pitchHigh);
    else
        details.notes = tr ("unknown pitch range (REASON)").replace ("REASON", tr ("pitch range cannot be determined"));

    auto* db = library.isOpen() ? library.reader() : nullptr;
    SarnikStudioQueries::ClipUsedNotes playback;
    const auto playbackError = db != nullptr ? SarnikStudioQueries::loadClipUsedNotes (*db, id, playback)
                                             : juce::String ("database not open");
    if (playbackError.isNotEmpty())
    {
        logStudio ("could not read playback | " + playbackError);
    }
    else
    {
        // The note count is shown only when both the sounding notes and the used range are
        // current, since a stale packet could give a number that no longer fits the clip.
        const bool recorded = playback.soundingCurrent && playback.usedCurrent;
        // An empty status means that nothing prevents playback, so the playable flag is derived
        // from it here, before the tempo notices further down write into the same field.
        details.status = usedNotesStatus (playback);
        details.playable = details.status.isEmpty();
        const auto& packet = playback.usedNotesPacket;
        // The count goes in front of the pitch text set earlier, so 12 notes from C2 to G3 become
        // the count, the separator and then the range. If the packet yields no count, the range
        // stands alone.
        if (const auto count = notesPacketCount (packet.data(), packet.size()); recorded && count.has_value())
            details.notes = interfaceCountedText (*count == 1 ? tr ("COUNT note") : tr ("COUNT notes"), *count) +
                            separator + details.notes;
        // State 0 is a fixed tempo that can be shown as stored, 1 a varying one, 2 a missing one,
        // and the remaining states count as unreadable.
        const auto state = storedNumberState (playback.tempo, playback.tempoAutomated).value;
        if (state == 0)
        {
            details.tempo = utf8 (playback.tempo);
            details.tempoSource = tr ("from the project file");
        }
        else
        {
            details.tempo = tr (state == 1 ? "tempo varies" : state == 2 ? "tempo missing" : "tempo unreadable");
            // A tempo notice never replaces a status that explains why the clip cannot play.
            // Because the playable flag is already set, the notice does not block playback; it
            // only says which tempo will be heard.
            if (details.status.isEmpty())
                details.status = state == 1 && positiveNumber (playback.tempo).known
                                     ? tr ("The project tempo varies. Playing at the starting tempo")
                                 : state == 1
                                     ? tr ("The project tempo varies and the starting tempo is unknown. Playing at 120 "
                                           "beats per minute")
                                     : tr ("The project tempo is unknown. Playing at 120 beats per minute");
        }
    }

    if (group->key.known)
    {
        details.key = keyDisplayText (utf8 (group->key.value));
    }
    else
    {
        details.key = tr ("unknown");
        details.keyReason = keyReasonText (group->key.reason);
    }

    if (group->kind == "notes")
    {
        // Collects the labels of all members, each tag once and in the order first met, so a type
        // found on only one copy of the pattern still shows for the whole group.
        std::vector<StudioTypeTag> tags;
        for (const auto member : group->members)
            if (const auto m = snapshot->clipIndex.find (member); m != snapshot->clipIndex.end())
                for (const auto& tag : snapshot->model.clips[m->second].labels)
                    if (std::find (tags.begin(), tags.end(), tag) == tags.end())
                        tags.push_back (tag);
        const auto types = studioTypeTexts (tags, group->hasTypes);
        details.instrumentTypes = types.instrumentTypes;
        details.roles = types.roles;
        details.drumParts = types.drumParts;
        details.typeExplanation = types.explanation;
        studioTypeLabels (tags, group->hasTypes, details.instrumentTypeLabels, details.roleLabels);
        details.typesShown = true;
    }
    // The caption stands until a picture is cached. A clip whose picture arrives later is updated
    // by loadSimilarPictures if the dock still shows it.
    details.pictureCaption = tr ("Note picture unavailable");
    if (const auto cached = pictureCache.find (id); cached != pictureCache.end())
    {
        details.picture = cached->second.first;
        details.pictureCaption = cached->second.second;
    }
    if (db != nullptr)
    {
        std::vector<SarnikStudioQueries::ClipPlaceRow> rows;
        // With grouping on and at least two members, the places of every clip with the same
        // fingerprint are wanted, so the fingerprint is passed and the id is 0. Otherwise the
        // fingerprint is empty and the id alone selects the clip.
        const bool byFingerprint = grouped && group->members.size() >= 2 && clip.fingerprint.has_value();
        const auto error = SarnikStudioQueries::queryClipsBySampleOrFingerprint (
            *db, byFingerprint ? clip.fingerprint->str() : std::string(), byFingerprint ? 0 : id, {}, rows);
        if (error.isNotEmpty())
        {
            logStudio ("could not read occurrences | " + error);
            // Rows read before the failure are dropped, so that a partial list is not taken for
            // the complete set of places.
            rows.clear();
        }
        details.projects = studioPlaceGroups (rows, snapshot->projectNames, snapshot->projectFormats);
    }
    // The title is kept because the details are moved into the view next; the similarity grid
    // later uses it as the name of its source.
    dockTitle = details.title;
    if (auto* v = views())
        v->setDockContent (std::move (details));
    // The request writes a waiting state or a message to the view straight away, so it has to
    // follow the new dock content.
    if (changed)
        requestSimilarClips();
}

// The counterpart of showStudioClipDetails for file tiles. Its facts come from the snapshot row
// and its places from two queries, one for audio clips and one for instruments that use the
// sample. It can also start playback, which a clip's details never do.
void FilterStudioController::showStudioPlaces (std::int64_t id, bool play)
{
    const auto* row = fileRowOf (id);
    if (row == nullptr)
        return;
    stopSimilarPlayback();
    // This has to be read before the new file is started, as afterwards the player would report
    // that file. A sample that is still loading does not count as playing here.
    const bool somethingPlayed = shell.samplePlayerState().loadedKey.isNotEmpty() || shell.playingClip() != 0;
    const bool changed = id != selected;
    if (changed)
        cancelSimilarRequests();
    playbackWanted = false;
    selected = id;
    StudioDetails details;
    details.id = id;
    details.playable = true;
    details.isFile = true;
    details.fileFacts = true;
    details.title = utf8 (row->fileName);
    details.where = projectsText (row->projectCount);
    details.length = factText (sampleLengthFact (row->headerDuration, originOf (row->headerOrigin), row->headerReason));
    details.tempo = factText (sampleTempoFact (row->tempoFromName, originOf (row->tempoOrigin), row->tempoReason));
    const auto keyFact = sampleKeyFact (row->keyFromName, originOf (row->keyOrigin), row->keyReason, row->soundKeyFits);
    details.key = factText (keyFact);
    // The key's tooltip is passed on only when the sound analysis gave at least one fitting key;
    // otherwise the key text stands without an explanation.
    if (row->soundKeyFits.ok && !row->soundKeyFits.items.empty())
        details.keyReason = keyFact.tooltip;
    const auto types = studioTypeTexts (row->labels, row->sampleTypeCurrent);
    details.instrumentTypes = types.instrumentTypes;
    details.roles = types.roles;
    details.drumParts = types.drumParts;
    details.typeExplanation = types.explanation;
    studioTypeLabels (row->labels, row->sampleTypeCurrent, details.instrumentTypeLabels, details.roleLabels);
    details.typesShown = true;
    details.shotShown = true;
    std::tie (details.shotText, details.shotSource) = studioShotTexts (ShotVerdict{row->shotKind, row->shotSource});
    // The caption is replaced as soon as the waveform cache has an entry for this tile. No audio
    // is decoded here, so selecting a file does not wait for its waveform.
    details.pictureCaption = tr ("the waveform is still being computed");
    if (const auto cached = waveformCache.find (id); cached != waveformCache.end())
    {
        details.peaks = cached->second.first;
        details.pictureCaption = cached->second.second;
    }
    if (auto* db = library.isOpen() ? library.reader() : nullptr)
    {
        std::vector<SarnikStudioQueries::ClipPlaceRow> rows;
        // Fingerprint and clip id are left empty so that the sample key alone selects the rows.
        if (const auto error = SarnikStudioQueries::queryClipsBySampleOrFingerprint (*db, {}, 0, row->sampleKey, rows);
            error.isNotEmpty())
            logStudio ("could not read audio places | " + error);
        details.projects = studioPlaceGroups (rows, snapshot->projectNames, snapshot->projectFormats);
        std::vector<SarnikStudioQueries::InstrumentPlaceRow> instruments;
        if (const auto error = SarnikStudioQueries::queryInstrumentPlaces (*db, row->sampleKey, instruments);
            error.isNotEmpty())
            logStudio ("could not read instrument places | " + error);
        // Instrument places are merged into the project groups already built from the audio clips,
        // so a project that uses the sample both ways can show both together.
        addInstrumentPlaces (details.projects, rows, instruments, snapshot->projectNames, snapshot->projectFormats);
    }
    dockTitle = details.title;
    if (auto* v = views())
        v->setDockContent (std::move (details));
    if (changed)
        requestSimilarSounds();
    // Clicking through file tiles while one plays keeps playing the chosen file.
    if (play || (somethingPlayed && changed))
        playStudioFile (*row);
}

void FilterStudioController::playStudioFile (const SarnikStudioQueries::StudioSampleRow& row)
{
    // Clips and files have separate players, so the clip is stopped first; otherwise both would
    // sound at once.
    shell.stopClip();
    // Copies, so that the opener outlives a snapshot that is replaced while the file loads.
    shell.playSample (utf8 (row.sampleKey),
                      [file = juce::File::createFileWithoutCheckingPath (utf8 (row.containerPath)), entry = row.path,
                       plain = isPlainSampleFile (row)] { return openProjectMedia (file, entry, plain); });
}

// Brings the view in line with the file player: first the similar list, then the playhead on the
// chosen file's tile, then a load failure in the dock. It reads the player's state once, so all
// three agree with each other.
void FilterStudioController::updateStudioPlayback()
{
    const auto player = shell.samplePlayerState();
    // The remembered similar sample is forgotten once the player neither holds nor loads it.
    // Without this, a later press on that entry could be taken for a stop.
    if (similarSample.isNotEmpty() && player.loadedKey != similarSample && player.loadingKey != similarSample)
        similarSample.clear();
    auto* v = views();
    if (v != nullptr)
        v->setSimilarPlayingSample (player.loadedKey, player.progress);
    const auto* row = studioMode != 0 && selected < 0 ? fileRowOf (selected) : nullptr;
    if (v == nullptr || row == nullptr)
        return;
    const auto sampleKey = utf8 (row->sampleKey);
    // A file that is still loading already gets its playhead, at 0 because it has no progress yet.
    // When the player holds another file, tile 0 is passed, which is no real tile, to take the
    // playhead away.
    if (player.loadedKey == sampleKey || player.loadingKey == sampleKey)
        v->tilePlayhead (selected, player.lengthSeconds, player.progress.value_or (0.0));
    else
        v->tilePlayhead (0, std::nullopt, 0.0);
    // Only a failure of the chosen file reaches the dock; one left over from another file would
    // appear under the wrong title.
    if (player.failedKey.isNotEmpty() && player.failedKey == sampleKey)
        v->setDockHeading (fileNameReasonTextOf (player.failure));
}

// ---------------------------------------------------------------------------
// Similar items.

template <typename Position>
void FilterStudioController::showSimilarProgress (const std::optional<Position>& position)
{
    // No position means the probe has nothing to report for the generation asked for, so the text
    // already shown stays.
    auto* v = views();
    if (!position.has_value() || v == nullptr)
        return;
    // The last pair shown is remembered, so repeated polls at, say, 40 of 200 update the view once
    // and not on every call.
    const std::pair<std::size_t, std::size_t> now{position->done, position->total};
    if (now == shownSimilarProgress)
        return;
    shownSimilarProgress = now;
    v->setSimilarProgress (now.first, now.second);
}

// Withdraws the searches still running for the previous selection. Raising the generation makes a
// late answer useless, because results are fetched only under the current number. Finished
// searches are left alone, as their pending flag is already down.
void FilterStudioController::cancelSimilarRequests()
{
    if (clipRequestPending)
    {
        clipRequestPending = false;
        if (similarityProbe != nullptr)
            similarityProbe->reset (++clipSimilarGeneration);
    }
    if (soundRequestPending)
    {
        soundRequestPending = false;
        if (soundProbe != nullptr)
            soundProbe->reset (++soundSimilarGeneration);
    }
}

// Starts the search for samples that sound like the chosen file. The result is not ready here:
// showSimilarSounds has to be called repeatedly until it returns true.
void FilterStudioController::requestSimilarSounds()
{
    auto* v = views();
    const auto* row = fileRowOf (selected);
    if (row == nullptr || v == nullptr)
        return;
    // A sample without features cannot be compared, so the list gets an explanation and no search
    // is started.
    if (snapshot->soundFeatureIndex.count (row->sampleKey) == 0)
    {
        // Reading the folder again only helps a sample that was never analysed.
        const auto reason = snapshot->soundFeatureReasons.find (row->sampleKey);
        v->setSimilarItems ({}, false,
                            reason != snapshot->soundFeatureReasons.end()
                                ? soundFeatureReasonText (reason->second)
                                : tr ("No sound features yet. Read the folder again to compute them."));
        return;
    }
    if (soundProbe == nullptr)
        soundProbe = std::make_unique<StudioSoundProbe>();
    // The reset and the request must carry the same new number, since showSimilarSounds asks for
    // progress and result under exactly that one.
    soundProbe->reset (++soundSimilarGeneration);
    soundProbe->request (soundSimilarGeneration, row->sampleKey, snapshot->sharedSoundFeatures);
    soundRequestPending = true;
    // Forgetting the last pair lets the first step of this search appear even if it equals the
    // last step shown for the previous one.
    shownSimilarProgress = {};
    // An empty list with the flag set is the waiting state; the final answer is delivered with the
    // flag off.
    v->setSimilarItems ({}, true, {});
}

// Returns true only when a finished result has been handed over, even if the list turned out
// empty. While the search runs it passes on the progress and returns false.
bool FilterStudioController::showSimilarSounds()
{
    if (soundProbe == nullptr || !soundRequestPending || snapshot == nullptr)
        return false;
    const auto result = soundProbe->takeResult (soundSimilarGeneration);
    if (!result.has_value())
    {
        showSimilarProgress (soundProbe->progress (soundSimilarGeneration));
        return false;
    }
    soundRequestPending = false;
    std::vector<StudioSimilarClip> entries;
    // This list is filled in parallel with the entries and keeps id, percent and the rhythm mark,
    // because the entries are moved into the view and enterGridSimilar needs the scores later.
    listedSimilar.clear();
    for (const auto& hit : *result)
    {
        // The limit counts accepted entries, not hits, so skipped hits do not shorten the list
        // while more results follow.
        if (entries.size() >= similarListLimit)
            break;
        const auto found = snapshot->sampleIndex.find (hit.sampleKey);
        // Skips samples that the present snapshot does not have, and the chosen file itself.
        if (found == snapshot->sampleIndex.end() || found->second == selected)
            continue;
        const auto* row = fileRowOf (found->second);
        if (row == nullptr)
            continue;
        StudioSimilarClip entry;
        entry.id = found->second;
        entry.sampleKey = utf8 (row->sampleKey);
        entry.title = utf8 (row->fileName);
        entry.detail = projectsText (row->projectCount);
        juce::String daw;
        // The program is named only when every project using the sample has the same known format.
        // Two projects of format A give A; one of A and one of B, or one without a format, give an
        // empty text.
        for (std::size_t i = 0; i < row->projectIds.size(); ++i)
        {
            const auto format = snapshot->projectFormats.find (row->projectIds[i]);
            const auto text = format == snapshot->projectFormats.end() ? juce::String() : utf8 (format->second);
            // The comparison starts with the second project because the text to compare with is
            // still empty at the first.
            if (text.isEmpty() || (i > 0 && text != daw))
            {
                daw.clear();
                break;
            }
            daw = text;
        }
        entry.daw = daw;
        entry.percent = hit.percent;
        for (const auto& key : studioTypeKeys (row->labels, row->sampleTypeCurrent))
            entry.types.add (key);
        if (const auto cached = waveformCache.find (entry.id); cached != waveformCache.end())
            entry.peaks = cached->second.first;
        listedSimilar.emplace_back (entry.id, entry.percent, false);
        entries.push_back (std::move (entry));
    }
    if (auto* v = views())
    {
        // The message is chosen before the next line moves the entries away; afterwards their
        // emptiness would say nothing about the result.
        const auto message = entries.empty() ? tr ("No similar samples found") : juce::String();
        v->setSimilarItems (std::move (entries), false, message);
    }
    return true;
}


// Starts the search for clips similar to the chosen one; showSimilarClips collects the answer. Ids
// of 0 or below are refused because they stand for no selection or for a file.
void FilterStudioController::requestSimilarClips()
{
    auto* v = views();
    if (selected <= 0 || snapshot == nullptr || v == nullptr)
        return;
    // While the snapshot is incomplete, a search would miss clips, so only the wish is recorded
    // and the list shows its waiting state. No probe is started on this path.
    if (!snapshot->complete())
    {
        similarAwaitsRest = true;
        v->setSimilarItems ({}, true, {});
        return;
    }
    // The clip needs an index entry, shared similarity data and a record marked as known. They are
    // tested in this order because the last test reads through the first two.
    const auto found = snapshot->similarityIndex.find (selected);
    if (found == snapshot->similarityIndex.end() || snapshot->sharedSimilarities == nullptr
        || !(*snapshot->sharedSimilarities)[found->second].known)
    {
        v->setSimilarItems ({}, false, tr ("Similarities could not be calculated for this clip"));
        return;
    }
    if (similarityProbe == nullptr)
        similarityProbe = std::make_unique<SimilarityProbe>();
    similarityProbe->reset (++clipSimilarGeneration);
    similarityProbe->request (clipSimilarGeneration, selected, snapshot->sharedSimilarities);
    clipRequestPending = true;
    shownSimilarProgress = {};
    v->setSimilarItems ({}, true, {});
}

// Turns the finished clip search into list entries, with at most one entry for each pattern group.
// It returns true only when a result was delivered; until then it reports progress.
bool FilterStudioController::showSimilarClips()
{
    if (similarityProbe == nullptr || !clipRequestPending || snapshot == nullptr)
        return false;
    const auto result = similarityProbe->takeResult (clipSimilarGeneration);
    if (!result.has_value())
    {
        showSimilarProgress (similarityProbe->progress (clipSimilarGeneration));
        return false;
    }
    clipRequestPending = false;

    const auto& groups = snapshot->model.groups;
    // Maps every member to its group once, so that hits need no search through all groups. The
    // pointers lead into the snapshot's model and are used only within this call.
    std::unordered_map<std::int64_t, const StudioClipGroup*> groupOf;
    for (const auto& group : groups)
        for (const auto member : group.members)
            groupOf[member] = &group;
    const auto own = groupOf.find (selected);
    const StudioClipGroup* source = own != groupOf.end() ? own->second : nullptr;

    std::vector<StudioSimilarClip> entries;
    std::set<const StudioClipGroup*> listed;
    listedSimilar.clear();
    for (const auto& hit : *result)
    {
        if (entries.size() >= similarListLimit)
            break;
        const auto g = groupOf.find (hit.clipId);
        const StudioClipGroup* group = g != groupOf.end() ? g->second : nullptr;
        // The other copies of the chosen pattern are of course similar to it, so its whole group
        // is left out.
        if (group != nullptr && group == source)
            continue;
        // Only a group's first hit counts. If two members are hit with 0.93 and then 0.88, the
        // group appears once with 93 percent and the second hit is passed over.
        if (group != nullptr && !listed.insert (group).second)
            continue;
        // The representative stands in for the clip that was hit, because it is the id under which
        // the grid shows the pattern. An ungrouped clip keeps its own id.
        const auto id = group != nullptr ? group->representativeId : hit.clipId;
        const auto at = snapshot->clipIndex.find (id);
        if (at == snapshot->clipIndex.end())
            continue;
        const auto& clip = snapshot->model.clips[at->second];
        StudioSimilarClip entry;
        entry.id = id;
        entry.title = clipDisplayName (clip.name, clip.trackName);
        if (const auto name = snapshot->projectNames.find (clip.projectId); name != snapshot->projectNames.end())
            entry.detail = name->second;
        if (const auto format = snapshot->projectFormats.find (clip.projectId); format != snapshot->projectFormats.end())
            entry.daw = utf8 (format->second);
        // The score is a fraction that becomes a whole percent: 0.876 gives 88. With the usual
        // rounding mode an exact half goes to the even number, so 0.125 gives 12.
        entry.percent = (std::int32_t) std::nearbyint (hit.score * 100.0f);
        entry.rhythmOnly = hit.rhythmOnly;
        if (group != nullptr)
        {
            std::vector<StudioTypeTag> tags;
            for (const auto member : group->members)
                if (const auto m = snapshot->clipIndex.find (member); m != snapshot->clipIndex.end())
                    for (const auto& tag : snapshot->model.clips[m->second].labels)
                        if (std::find (tags.begin(), tags.end(), tag) == tags.end())
                            tags.push_back (tag);
            for (const auto& key : studioTypeKeys (tags, group->hasTypes))
                entry.types.add (key);
        }
        if (const auto cached = pictureCache.find (id); cached != pictureCache.end())
            entry.picture = cached->second.first;
        listedSimilar.emplace_back (entry.id, entry.percent, entry.rhythmOnly);
        entries.push_back (std::move (entry));
    }
    if (auto* v = views())
    {
        const auto message = entries.empty() ? tr ("No similar clips found") : juce::String();
        v->setSimilarItems (std::move (entries), false, message);
    }
    // This has to follow the handover of the entries, because it asks the view which ids are
    // listed.
    loadSimilarPictures();
    return true;
}

// Fetches the note pictures that listed clips still lack, all with one query. Files are left out
// by their negative ids, and clips in the cache were given their picture when the list was built.
void FilterStudioController::loadSimilarPictures()
{
    auto* v = views();
    auto* db = library.isOpen() ? library.reader() : nullptr;
    if (notReady || v == nullptr || db == nullptr)
        return;
    std::vector<std::int64_t> wanted;
    for (const auto id : v->similarIds())
        if (id > 0 && pictureCache.count (id) == 0)
            wanted.push_back (id);
    if (wanted.empty())
        return;
    std::vector<SarnikStudioQueries::UsedNotesRow> rows;
    if (const auto error = SarnikStudioQueries::queryClipUsedNotesSummary (*db, wanted, rows); error.isNotEmpty())
    {
        logStudio ("could not read similar pictures | " + error);
        return;
    }
    for (const auto& row : rows)
    {
        auto [picture, caption] = makeStudioNotePicture (row);
        // Caching comes with the first drawing, so a clip met again in the dock or in another list
        // needs no new query. The same picture then goes to the list, the tile and, if it shows
        // this clip, the dock.
        pictureCache[row.clipId] = {picture, caption};
        v->setSimilarNotes (row.clipId, picture);
        v->setTileNotes (row.clipId, picture, caption);
        if (row.clipId == v->dockItemId())
            v->setDockNotes (picture, caption);
    }
}

// Pressing the button turns the similarity grid on, or off if it already belongs to the dock's
// item. If the dock has moved on to another item, the grid switches to that one instead of
// closing.
void FilterStudioController::onGridToggled()
{
    auto* v = views();
    if (v == nullptr)
        return;
    if (!gridOn || gridSource != v->dockItemId())
    {
        enterGridSimilar();
        return;
    }
    // Leaving only restores the state, so the filters must be applied afterwards to rebuild the
    // grid from it.
    leaveGridSimilar();
    applyStudioFilters();
}

// Limits the grid to the dock's item and its listed similar items. Both early returns come before
// the first change, so an empty list leaves the grid untouched.
void FilterStudioController::enterGridSimilar()
{
    auto* v = views();
    if (v == nullptr || v->dockItemId() == 0)
        return;
    const auto ids = v->similarIds();
    if (ids.empty())
        return;
    // The user's order is saved only on the first entry. When the grid moves from one source to
    // another, the current order is already 4, and saving it would lose the user's choice.
    if (!gridOn)
        savedOrder = order;
    gridOn = true;
    gridSource = v->dockItemId();
    gridSourceName = dockTitle;
    gridScores.clear();
    gridRhythm.clear();
    for (const auto& [id, percent, rhythm] : listedSimilar)
    {
        // Only ids that the view still lists are taken, in case its list and the remembered scores
        // have drifted apart.
        if (std::find (ids.begin(), ids.end(), id) == ids.end())
            continue;
        gridScores[id] = percent;
        if (rhythm)
            gridRhythm.insert (id);
    }
    // One above the highest percentage, so the source cannot be confused with a full match of 100;
    // labelSimilarTile recognises it by this value.
    gridScores[gridSource] = 101;
    order = 4;
    v->setSimilarSource (gridSourceName, viewSortIndex (4, studioMode));
    v->setGridSource (gridSource);
    applyStudioFilters();
}

// Puts back the saved order and clears the grid's state without rebuilding the tiles, which is
// left to the caller. The check at the top matters: a second call would otherwise replace the
// order with the cleared value 0.
void FilterStudioController::leaveGridSimilar()
{
    if (!gridOn)
        return;
    order = savedOrder;
    gridOn = false;
    gridSource = 0;
    gridSourceName.clear();
    gridScores.clear();
    gridRhythm.clear();
    savedOrder = 0;
    if (auto* v = views())
    {
        v->setSimilarSource ({}, viewSortIndex (order, studioMode));
        v->setGridSource (0);
    }
}

// Adds the match to a tile while the similarity grid is on. A score of 87 becomes 87%, while the
// source with its 101 gets the word Source and a badge. Tiles without a score stay unchanged.
void FilterStudioController::labelSimilarTile (StudioItem& tile) const
{
    if (!gridOn)
        return;
    const auto found = gridScores.find (tile.id);
    if (found == gridScores.end())
        return;
    tile.accentText = found->second <= 100 ? juce::String (found->second) + "%" : tr ("Source");
    tile.badge = found->second > 100;
    if (gridRhythm.count (tile.id) > 0)
        tile.countText += separator + tr ("Rhythm");
}

juce::String FilterStudioController::similarGridHeading (std::size_t shown) const
{
    return tr ("Similar to NAME: COUNT shown")
        .replace ("NAME", gridSourceName)
        .replace ("COUNT", formatCount ((std::int64_t) shown));
}

// ---------------------------------------------------------------------------
// Files taken out of the studio: drags and saves.

juce::File FilterStudioController::waveCache() const
{
    // A folder set explicitly wins; otherwise the cache lies beside the database. With neither, an
    // empty file is returned, which callers must test for before using it.
    if (waveCacheFolder != juce::File())
        return waveCacheFolder;
    const auto database = library.databaseFile();
    return database != juce::File() ? database.getParentDirectory().getChildFile ("wavecache") : juce::File();
}

void FilterStudioController::showDockHeading (const juce::String& text)
{
    if (auto* v = views())
        v->setDockHeading (text);
}

// Reads a clip's stored notes and logs a failure under the caller's own wording. An empty return
// means success; with any other, the data must not be used.
juce::String FilterStudioController::readClipNotes (std::int64_t id, SarnikStudioQueries::ClipUsedNotes& data,
                                                    const char* failure)
{
    auto* db = library.isOpen() ? library.reader() : nullptr;
    const auto error = db != nullptr ? SarnikStudioQueries::loadClipUsedNotes (*db, id, data)
                                     : juce::String ("database not open");
    if (error.isNotEmpty())
        logStudio (juce::String (failure) + " | " + error);
    return error;
}

// Reads, checks and decodes a clip's notes and has them written as a MIDI file. Notes, length and
// tempo are returned too, so a drag preview can be drawn without reading the file again. Errors
// travel in the written part of the result.
StudioClipMidi FilterStudioController::studioClipMidi (std::int64_t id)
{
    StudioClipMidi result;
    // A file tile or no tile gives an empty result without an error text, so callers have to check
    // the file as well as the error.
    if (id <= 0)
        return result;
    SarnikStudioQueries::ClipUsedNotes data;
    if (const auto error = readClipNotes (id, data, "could not read MIDI notes"); error.isNotEmpty())
    {
        result.written.error = error;
        return result;
    }
    // For reasons the user should see: the text goes to the dock and into the result. A failed
    // database read does not pass through here, as it is already logged.
    const auto refuse = [&] (const juce::String& text)
    {
        showDockHeading (text);
        result.written.error = text;
        return result;
    };
    if (const auto status = usedNotesStatus (data); status.isNotEmpty())
        return refuse (status);
    const auto& packet = data.usedNotesPacket;
    // The decoder returns an empty text on success. Notes decoded before the damage are discarded,
    // so the caller cannot mistake part of a pattern for the whole.
    if (!decodeSoundingNotes (packet.data(), packet.size(), result.notes).empty())
    {
        result.notes.clear();
        return refuse (tr ("the stored sounding notes are damaged"));
    }
    result.lengthTicks = *data.usedTicks;
    // Only a fixed, positive tempo is taken over; for a varying, missing or unreadable one the
    // result keeps its initial value.
    if (storedNumberState (data.tempo, data.tempoAutomated).value == 0)
        if (const auto tempo = positiveNumber (data.tempo); tempo.known)
            result.tempo = tempo.value;

    const auto name = studioClipTitle (id);

    // A clip stored without expressions has none; one whose expressions were not kept has unknown curves.
    auto expressions = KnownUsedExpressions::unknown (data.usedExpressionsReason);
    // Decoded curves are used whenever they exist. Only without them does the stored reason decide
    // between plain notes with no curves and the unknown state set above.
    if (data.decoded.has_value() && data.decoded->second.has_value())
        expressions = KnownUsedExpressions::of (*data.decoded->second, ValueOrigin::computed);
    else if (data.usedExpressionsReason == "keine")
        expressions = KnownUsedExpressions::of (UsedExpressions{result.notes, {}}, ValueOrigin::computed);

    result.written = shell.writeClipMidi (name, id, result.notes, result.lengthTicks, result.tempo, expressions,
                                          [this] (const juce::String& text) { showDockHeading (text); });
    return result;
}

// Has the shell provide a file tile's sample as a file on disk, which may mean taking it out of
// its container. An unknown tile gives an empty result, and without showStatus the callback stays
// empty and the dock's heading unchanged.
UnpackedSample FilterStudioController::dragStudioFile (std::int64_t tileId, bool showStatus)
{
    const auto* row = fileRowOf (tileId);
    if (row == nullptr)
        return {};
    std::function<void (const juce::String&)> status;
    if (showStatus)
        status = [this] (const juce::String& text) { showDockHeading (text); };
    return shell.prepareSampleFile (juce::File (utf8 (row->containerPath)), row->sampleKey, row->path,
                                    isPlainSampleFile (*row), status);
}

// The sign of the key selects the path: above zero a clip is written as MIDI, below zero a sample
// file is prepared. An empty file in the result means that there is nothing to drag.
StudioDragFile FilterStudioController::dragStudioItem (std::int64_t key)
{
    StudioDragFile drag;
    if (notReady || snapshot == nullptr || key == 0)
        return drag;
    if (key > 0)
    {
        const auto midi = studioClipMidi (key);
        if (midi.written.error.isEmpty() && midi.written.file != juce::File())
        {
            drag.file = midi.written.file;
            drag.preview = clipDragPreview (drag.file, midi.notes, midi.lengthTicks, midi.tempo);
        }
        return drag;
    }
    const auto prepared = dragStudioFile (key, true);
    if (prepared.error.isNotEmpty() || prepared.file == juce::File())
        return drag;
    drag.file = prepared.file;
    // Peaks the tile already shows; else only what the wave cache holds, never a decode here.
    std::vector<PeakRecord> peaks;
    if (const auto cached = waveformCache.find (key); cached != waveformCache.end() && !cached->second.first.empty())
        peaks = cached->second.first;
    else if (const auto folder = waveCache(); folder != juce::File())
        peaks = waveformOfDraggedFile (drag.file, folder);
    // Without peaks a null pointer is passed, so the preview can tell a missing waveform from real
    // data.
    drag.preview = fileDragPreview (drag.file, peaks.empty() ? nullptr : &peaks);
    return drag;
}

// Suggests a name for saving: a file tile keeps its own file name, with its extension, while a
// clip gets its title plus .mid. Before the studio is ready a clip falls back to the unnamed
// title.
juce::String FilterStudioController::studioItemFileName (std::int64_t key) const
{
    if (key < 0)
    {
        const auto* row = fileRowOf (key);
        return row != nullptr ? utf8 (row->fileName) : juce::String();
    }
    return (notReady ? tr ("Unnamed clip") : studioClipTitle (key)) + ".mid";
}

// Gives the title used for file names. A clip that the snapshot does not know gets the unnamed
// title, so a caller always has a text to work with.
juce::String FilterStudioController::studioClipTitle (std::int64_t clipId) const
{
    if (snapshot == nullptr)
        return tr ("Unnamed clip");
    const auto at = snapshot->clipIndex.find (clipId);
    if (at == snapshot->clipIndex.end())
        return tr ("Unnamed clip");
    const auto& clip = snapshot->model.clips[at->second];
    // A pattern's tile shows its group's name; any other clip its own.
    for (const auto& group : snapshot->model.groups)
        if (group.representativeId == clipId)
            return clipDisplayName (group.name, clip.trackName);
    return clipDisplayName (clip.name, clip.trackName);
}

// The sample key decides, not the sign of the id, because only entries made from samples carry
// one.
void FilterStudioController::onSimilarPlay (std::int64_t id, const juce::String& sampleKey)
{
    // Sample entries play through the file player of the studio's file tiles.
    if (sampleKey.isNotEmpty())
        playStudioSample (sampleKey);
    else if (id > 0)
        playSimilarClip (id);
}

// Works as a switch: the first press on a similar sample plays it and a second one stops it.
void FilterStudioController::playStudioSample (const juce::String& sampleKey)
{
    if (snapshot == nullptr)
        return;
    const auto found = snapshot->sampleIndex.find (sampleKey.toStdString());
    const auto* row = found != snapshot->sampleIndex.end() ? fileRowOf (found->second) : nullptr;
    if (row == nullptr)
        return;
    const auto before = shell.samplePlayerState();
    // Both conditions are needed. The same file may be playing because its own tile started it,
    // and then the press starts it afresh from the list instead of stopping it.
    if (similarSample == sampleKey && (before.loadedKey == sampleKey || before.loadingKey == sampleKey))
    {
        shell.stopSample();
        similarSample.clear();
        return;
    }
    // Starting the file stops any clip, so a similar clip must no longer be remembered as playing.
    similarPlaying = 0;
    playStudioFile (*row);
    const auto after = shell.samplePlayerState();
    // The player is asked again after the start, and the sample is remembered only if it was
    // really accepted; otherwise the next press would try to stop something that never began.
    similarSample = after.loadedKey == sampleKey || after.loadingKey == sampleKey ? sampleKey : juce::String();
}

// Stops only what the similar list started. If the user has since begun another clip or file, the
// ids no longer match and that playback goes on; the memory of the list's own item is cleared
// either way.
void FilterStudioController::stopSimilarPlayback()
{
    if (similarPlaying != 0 && shell.playingClip() == similarPlaying)
        shell.stopClip();
    similarPlaying = 0;
    if (similarSample.isNotEmpty())
    {
        const auto player = shell.samplePlayerState();
        if (player.loadedKey == similarSample || player.loadingKey == similarSample)
            shell.stopSample();
        similarSample.clear();
    }
}

// Plays a listed clip, or stops it if it is already playing, wherever it was started.
void FilterStudioController::playSimilarClip (std::int64_t id)
{
    if (shell.playingClip() == id)
    {
        shell.stopClip();
        similarPlaying = 0;
        return;
    }
    // Everything is stopped before the new clip is read, so a clip that turns out to be unplayable
    // leaves silence and not the previous sound.
    shell.stopPlayers();
    playbackWanted = false;
    similarPlaying = 0;
    if (shell.clipOutputError().isNotEmpty())
        return;
    SarnikStudioQueries::ClipUsedNotes data;
    // The order matters: the status is worked out only from data that was read successfully.
    if (readClipNotes (id, data, "could not read playback").isNotEmpty() || usedNotesStatus (data).isNotEmpty())
        return;
    juce::String reason, notice;
    const auto programme = makeStudioClipProgramme (
        data, shell.clipInstrumentChoice (utf8 (data.clipName), utf8 (data.trackName)), reason, notice);
    if (programme == nullptr)
        return;
    shell.playClip (programme, id, 0.0, true);
    // Remembered only after the start, so that stopSimilarPlayback can recognise this clip as the
    // list's own; on the early returns above it stays 0.
    similarPlaying = id;
}

} // namespace sarnik
