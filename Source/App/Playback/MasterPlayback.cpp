/*
 * Finds each project's master through a background probe and plays it with the sample player, or
 * offers the table preview when there is none. findMaster is asked again for a row until its
 * answer has arrived, and it records found paths in resolved. The play methods read only that map,
 * so a master can play only after a lookup has found it. Each request and answer carries the
 * lookup generation, which resetLookups raises to separate new answers from old ones.
 */
#include "App/Playback/MasterPlayback.h"

#include "App/Playback/ArrangementCommands.h"
#include "Core/Media/ProjectMedia.h"
#include "Core/Database/UserProjectData.h"

namespace sarnik
{

MasterPlayback::MasterPlayback (sarnik::SamplePlayer& s, sarnik::ClipPlayer& c,
                                sarnik::PlayableProbe& p, TablePreview* t)
    : samples (s), clips (c), probe (p), table (t)
{
}

void MasterPlayback::resetLookups (std::set<juce::String> playableProjects)
{
    ++lookupGeneration;
    probe.reset (lookupGeneration);
    // The found masters stay playable until the new lookups answer: a reload of the project
    // list must not turn the strip's Play into the table preview while it searches again.
    if (table != nullptr)
    {
        table->setPlayableProjects ({});
        table->pictures.reset (lookupGeneration);
        table->setPlayableProjects (std::move (playableProjects));
    }
}

// Never waits: it returns the answer that is there or requests one and marks the row as pending. A
// row without an answer therefore has to be asked again later.
MasterLookup MasterPlayback::findMaster (const MasterRowFacts& row)
{
    MasterLookup out;
    out.label = juce::translate ("master: not looked up yet");
    // Unavailable projects and the tour end here, before anything is requested from the probe.
    if (! row.available || tourActive)
    {
        out.state = MasterState::noLookup;
        return out;
    }
    const auto result = probe.result (lookupGeneration, row.uid);
    if (! result)
    {
        const auto chosen = chosenMasters.find (row.uid);
        out.pending = probe.request (lookupGeneration, row.uid, row.projectFile,
                                     chosen != chosenMasters.end() ? chosen->second : juce::String());
        return out;
    }
    // Only an answer other than found removes the path. While the new answer is still missing, the
    // path from the previous generation stays playable.
    if (result->status != MasterSearchResult::found)
        resolved.erase (row.uid);
    if (result->status == MasterSearchResult::noneFound)
    {
        out.state = MasterState::noneFound;
        out.label = juce::translate ("master: none found. Choose one with a right click.");
        out.noMasterFound = true;
        if (table == nullptr || ! table->canPlay (row.uid))
            return out;
        out.previewAvailable = true;
        out.previewNotice = previewNoticeText (row.noTempo, row.tempoVaries, false);
        // The picture comes in two steps like the master: the first call requests it and a later
        // one finds it. Until then the notice is made without a tempo map, and it is made again
        // once a valid one is there.
        if (const auto entry = table->pictures.lookup (lookupGeneration, row.uid))
        {
            out.picture = entry->picture;
            if (entry->tempoMap.isValid())
                out.previewNotice = previewNoticeText (row.noTempo, row.tempoVaries, true);
            return out;
        }
        const auto id = projectIds.find (row.uid);
        // Without a known project id no picture can be requested, so the row is not marked as
        // pending.
        if (id != projectIds.end())
            out.pending = table->pictures.request (lookupGeneration, row.uid, databaseFile, id->second);
        return out;
    }
    if (result->status == MasterSearchResult::folderNotReadable)
    {
        out.state = MasterState::folderNotReadable;
        out.label = juce::translate ("master: the project folder is not readable");
        return out;
    }
    out.state = MasterState::found;
    out.label = masterLabelText (*result);
    out.masterFound = true;
    resolved[row.uid] = result->path;
    return out;
}

bool MasterPlayback::isLookupPending() const
{
    return probe.isPending (lookupGeneration) || (table != nullptr && table->pictures.hasPending (lookupGeneration));
}

std::optional<juce::String> MasterPlayback::resolvedMaster (const juce::String& uid) const
{
    const auto it = resolved.find (uid);
    return it == resolved.end() ? std::nullopt : std::optional<juce::String> (it->second);
}

// The uid must be in resolved, because at() throws for a missing key. Both callers check this
// first.
void MasterPlayback::play (const juce::String& uid, double startFraction)
{
    // The master replaces whatever else plays; the sample player's toggle may then stop it.
    if (stopPreviews)
        stopPreviews();
    clips.stop();
    const auto path = resolved.at (uid).toStdString();
    samples.play (keyOf (uid), [path] { return openProjectMedia ({}, path, true); }, startFraction, false, 0.0, 1.0);
}

void MasterPlayback::playMaster (const juce::String& uid)
{
    if (stopClipPluginPreview)
        stopClipPluginPreview();
    if (resolved.count (uid) == 0)
    {
        if (table != nullptr && table->canPlay (uid) && startTablePreview)
            startTablePreview (uid, {});
        return;
    }
    play (uid, 0.0);
}

// With a master, a click seeks when it is loaded, is ignored while it loads, and otherwise starts
// it at that fraction. Without one, the click is carried over to the table preview.
void MasterPlayback::playMasterAt (const juce::String& uid, double fraction)
{
    if (stopClipPluginPreview)
        stopClipPluginPreview();
    if (resolved.count (uid) > 0)
    {
        const auto key = keyOf (uid);
        if (samples.loadingKey() == key)
            return;
        if (samples.loadedKey() == key)
        {
            samples.seek (fraction);
            return;
        }
        play (uid, fraction);
        return;
    }
    if (table == nullptr)
        return;
    const auto entry = table->pictures.lookup (lookupGeneration, uid);
    // The preview is positioned in seconds, and the conversion from a fraction needs a picture
    // with a positive length. Without one the click has no effect.
    if (! entry || entry->picture == nullptr || entry->picture->endTick <= 0)
        return;
    const double seconds = entry->secondsAtFraction (fraction);
    if (! std::isfinite (seconds))
        return;
    // Seeking needs this project's preview to be playing already. One that is held but not yet
    // playing is started again at the wanted second.
    if (table->heldProject() == uid && table->playback.state() == sarnik::ArrangementPlayback::Playing)
        table->playback.seek (seconds);
    else if (startTablePreview)
        startTablePreview (uid, {seconds, true});
}

void MasterPlayback::stopBeforeChoice (const juce::String& uid)
{
    if (table != nullptr && table->heldProject() == uid)
        table->stop();
    // Loading counts as well as loaded, otherwise the old master could begin to sound after the
    // choice had changed.
    const auto key = keyOf (uid);
    if (samples.loadedKey() == key || samples.loadingKey() == key)
        samples.stop();
}

void MasterPlayback::setMasterChoice (const juce::String& uid, const juce::String& path)
{
    stopBeforeChoice (uid);
    // The old path is dropped at once, before the write has run, so it cannot be played until a
    // lookup fills it in again.
    resolved.erase (uid);
    if (! enqueueUserWrite)
        return;
    // Taken when the user chooses, not when the queued job runs.
    const auto now = juce::Time::currentTimeMillis();
    // The completion may run after this object is gone. It holds only a weak pointer, and tests it
    // before touching a member; the log line for a failure needs no member.
    std::weak_ptr<int> living = alive;
    enqueueUserWrite ([uid, path, now] (SarnikDatabase& db) { return setProjectMasterPath (db, uid, path, now); },
                      [this, living] (bool ok, const juce::String& error)
                      {
                          if (! ok)
                              juce::Logger::writeToLog ("Master | could not be saved | " + error);
                          else if (! living.expired() && onChoiceSaved)
                              onChoiceSaved();
                      });
}

// An active master takes precedence over the table preview. Other samples have keys without the
// prefix and fall through to the preview's state.
MasterTableState MasterPlayback::tableState() const
{
    MasterTableState out;
    const auto active = samples.loadingKey().isNotEmpty() ? samples.loadingKey() : samples.loadedKey();
    if (active.startsWith ("master:"))
    {
        // The prefix has seven characters, so "master:abc" gives the uid "abc".
        out.uid = active.substring (7);
        out.fraction = samples.progress();
        return out;
    }
    if (table == nullptr || table->heldProject().isEmpty())
        return out;
    out.uid = table->heldProject();
    auto& playback = table->playback;
    // A project that is held but not yet playing shows only the preparing text, without a
    // fraction.
    if (playback.state() != sarnik::ArrangementPlayback::Playing)
    {
        out.text = juce::translate ("Preparing ...");
        return out;
    }
    out.text = juce::translate ("Preview TIME / TOTAL")
                   .replace ("TIME", formatPlayTime (playback.position()))
                   .replace ("TOTAL", formatPlayTime (playback.programmeLength()));
    // The position in seconds becomes a fraction of the picture, clamped so that the marker stays
    // inside it: 1.02 becomes 1.0. Without a usable picture only the time text is shown.
    if (const auto entry = table->pictures.lookup (lookupGeneration, out.uid))
        if (entry->picture != nullptr && entry->picture->endTick > 0)
            if (const auto fraction = entry->fractionAtSeconds (playback.position()))
                out.fraction = std::clamp (*fraction, 0.0, 1.0);
    return out;
}

} // namespace sarnik
