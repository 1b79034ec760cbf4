/*
 * Plays a MIDI clip through its track's instrument plugin and shows status and play position in
 * the clip's row. A request stops what runs, notes the clip's picture and tempo in the display,
 * finds the instrument and hands copies to a background check. The check looks up the track in the
 * database and the plugin's file, then posts its result to the message thread. There checkPassed
 * starts the playback, which reports through the display, or checkFailed writes the reason in the
 * row. Each request and each stop raises the generation, so results of an older check are dropped.
 */
#include "App/PluginSounds/ClipPluginPreview.h"

#include "App/ProjectDetail/PluginKindTexts.h"
#include "Core/Database/Queries/Instruments/InstrumentProjectQueries.h"
#include "Core/Database/SarnikDatabase.h"
#include "Core/Formats/NumberText.h"
#include "Core/Platform/MessageDispatch.h"

#include <algorithm>
#include <cmath>

namespace sarnik
{

namespace
{
// Translated where they are shown: a constant is made before the language is chosen.
constexpr const char* preparingText = "Preparing preview";
constexpr const char* notMatchedText = "The track could not be matched";
constexpr const char* unreadableText = "The project could not be read";
constexpr const char* notInFileText = "Cannot be matched to the file";

using Weak = std::weak_ptr<ClipPluginPreview*>;
} // namespace

/** What the background check is given: copies only. */
struct ClipPluginPreview::Check
{
    // Weak, so a check still running does not keep the preview alive and can tell when it is gone.
    Weak owner;
    std::int64_t clipId = 0;
    std::int64_t trackId = 0;
    std::int64_t projectId = 0;
    // The number of the request that started this check; it is compared again before a result is
    // used.
    std::uint64_t generation = 0;
    ExportInstrumentChoice instrument;
    juce::File databaseFile;
    std::optional<InstalledPluginList> installed;

    /** The body of the check, on the pool. */
    static void playClipThroughPlugin (const Check& check)
    {
        juce::String error;
        std::vector<PreviewProject> uses;
        SarnikDatabase db;
        // The pool opens its own reader connection for this one query and closes it again before
        // the result is posted.
        if (db.open (check.databaseFile, SarnikDatabase::readerConnection))
            error = projectsUsingInstrument (uses, db, check.instrument, check.projectId);
        else
            error = db.lastError();
        db.close();

        const PreviewProject* project = nullptr;
        const PreviewItem* track = nullptr;
        for (const auto& candidate : uses)
            if (candidate.projectId == check.projectId)
            {
                project = &candidate;
                break;
            }
        if (project != nullptr)
            for (const auto& item : project->items)
                if (item.trackId == check.trackId)
                {
                    track = &item;
                    break;
                }
        // The first error stands: a database error is not overwritten by the missing track, nor by
        // the tests for matchable and for the plugin file below.
        if (error.isEmpty() && track == nullptr)
            error = juce::translate (notInFileText);
        // The pointers lead into the local list, which ends with this function, so the posted call
        // needs copies.
        PreviewProject projectCopy = project != nullptr ? *project : PreviewProject();
        PreviewItem trackCopy = track != nullptr ? *track : PreviewItem();
        // The preview plays the clip, not the whole track.
        trackCopy.clipId = check.clipId;
        const auto pluginFile = check.installed ? check.installed->fileOf (check.instrument) : juce::File();
        if (error.isEmpty() && ! trackCopy.matchable)
            error = juce::String::fromUTF8 (trackCopy.reason.c_str());
        if (error.isEmpty() && pluginFile == juce::File())
            error = noInstrumentFileReason (check.installed ? &*check.installed : nullptr, check.instrument);

        // Either way exactly one result goes to the message thread, where the display and the
        // generation may be touched. The weak pointer is locked there, not on the pool.
        if (error.isNotEmpty())
            platform::postToMessageThread (
                [owner = check.owner, g = check.generation, error]
                {
                    if (const auto strong = owner.lock())
                        (*strong)->checkFailed (g, error);
                });
        else
            platform::postToMessageThread (
                [owner = check.owner, g = check.generation, projectCopy, trackCopy, instrument = check.instrument,
                 pluginFile]
                {
                    if (const auto strong = owner.lock())
                        (*strong)->checkPassed (g, projectCopy, trackCopy, instrument, pluginFile);
                });
    }
};

// The player takes its folder from the services member because the argument has been moved from by
// then. The display is declared before the player and so outlives it, as the player is handed a
// pointer to it.
ClipPluginPreview::ClipPluginPreview (SamplePlayer& sound, ClipPreviewRows& rows, Services given)
    : samplePlayer (sound), services (std::move (given)), display (rows),
      player (std::make_unique<PreviewPlayback> (sound, services.dataFolder, clipPluginPreviewPrefix, true)),
      self (std::make_shared<ClipPluginPreview*> (this))
{
}

ClipPluginPreview::~ClipPluginPreview()
{
    // From here on a posted result finds no owner and does nothing.
    self.reset();
}

void ClipPluginPreview::Display::clearRow (const juce::String& text)
{
    busy = false;
    rows.setPlayback (key, std::nullopt, std::nullopt);
    rows.setClipStatus (key, text, false);
}

void ClipPluginPreview::Display::previewStatus (std::int64_t, const juce::String& text, bool nowBusy)
{
    busy = nowBusy;
    // Busy with an empty text leaves the play position standing; any other status clears it.
    if (! nowBusy || text.isNotEmpty())
        rows.setPlayback (key, std::nullopt, std::nullopt);
    rows.setClipStatus (key, text, nowBusy);
}

void ClipPluginPreview::Display::previewLength (std::int64_t, double seconds)
{
    lengthSeconds = seconds;
}

void ClipPluginPreview::Display::previewNote (std::int64_t, const juce::String& text)
{
    rows.setClipNote (key, text);
}

void ClipPluginPreview::Display::previewProgress (std::int64_t, double progress)
{
    // Without boxes, beat width or length there is nothing to place. The negated comparisons also
    // turn away NaN.
    if (! (fractionPerBeat > 0.0) || ! (lengthSeconds > 0.0) || firstNoteFraction > 1.0)
        return;
    // Seconds become beats, then a share of the picture, counted from the first note. Half of 4
    // seconds at 120 beats per minute is 4 beats; at 0.0625 per beat that is 0.25, and with a
    // first note at 0.25 the position is 0.5. One pass takes 60 / (120 * 0.0625) = 8 seconds.
    const double position = lengthSeconds * progress * tempo / 60.0 * fractionPerBeat + firstNoteFraction;
    if (! std::isfinite (position))
        return;
    rows.setPlayback (key, std::clamp (position, 0.0, 1.0), 60.0 / (tempo * fractionPerBeat));
}

void ClipPluginPreview::stopClipPluginPreview()
{
    // Outdates a check still on its way, which cannot be called back from the pool.
    ++generation;
    player->stop();
    // Zero means no clip; without this test a stop would clear the row last shown.
    if (activeClip != 0)
        display.clearRow ({});
    activeClip = 0;
}

void ClipPluginPreview::prepareClipPluginPreview (std::int64_t clipId)
{
    // A second request for the busy clip ends here as a stop. The same clip, no longer busy,
    // starts again.
    if (clipId == activeClip && display.busy)
    {
        stopClipPluginPreview();
        return;
    }
    stopClipPluginPreview();
    if (services.stopScenePlayback)
        services.stopScenePlayback();
    // Taken after the stop above, whose own increment would outdate it.
    const auto current = ++generation;
    activeClip = clipId;

    // The row and the instrument found below point into this model, so they serve within this call
    // and the check gets copies.
    const auto* details = services.details ? services.details() : nullptr;
    const ClipRow* row = nullptr;
    if (details != nullptr)
        for (const auto& candidate : details->clipRows)
            if (candidate.clipId == clipId)
            {
                row = &candidate;
                break;
            }

    display.key = clipId;
    display.firstNoteFraction = 1.0;
    display.fractionPerBeat = 0.0;
    if (row != nullptr)
    {
        // The leftmost box is the first note; with no boxes the value stays 1.0, the right edge.
        for (const auto& box : row->picture.boxes)
            display.firstNoteFraction = std::min (display.firstNoteFraction, box.x);
        if (row->picture.beatWidth && *row->picture.beatWidth > 0.0)
            display.fractionPerBeat = *row->picture.beatWidth;
    }
    const auto tempo = details != nullptr ? parseNumberText (details->header.tempoText.toStdString()) : std::nullopt;
    // A tempo that is missing, unreadable, not positive or not finite counts as 120.
    display.tempo = tempo && *tempo > 0.0 && std::isfinite (*tempo) ? *tempo : 120.0;
    display.lengthSeconds = 0.0;
    display.busy = true;
    display.rows.setPlayback (clipId, std::nullopt, std::nullopt);
    display.rows.setClipStatus (clipId, juce::translate (preparingText), true);
    if (services.stopPlayers)
        services.stopPlayers();

    const DetailDevice* instrument = nullptr;
    // A row was found through the details, so they need no test of their own here.
    if (row != nullptr)
        for (const auto& device : details->plugins.devices)
            if (device.hasTrack && device.trackId == row->trackId && device.device.role
                && *device.device.role == "instrument")
            {
                instrument = &device;
                break;
            }
    if (instrument == nullptr)
    {
        display.clearRow (juce::translate (notMatchedText));
        return;
    }
    const auto projectId = services.shownProjectId ? services.shownProjectId() : std::nullopt;
    if (! projectId)
    {
        display.clearRow (juce::translate (unreadableText));
        return;
    }

    Check check;
    check.owner = self;
    check.clipId = clipId;
    check.trackId = row->trackId;
    check.projectId = *projectId;
    check.generation = current;
    check.instrument.format = instrument->device.format;
    check.instrument.pluginId = instrument->device.pluginId;
    check.instrument.name = instrument->device.name;
    check.instrument.vendor = instrument->device.vendor;
    check.databaseFile = services.databaseFile;
    if (services.installedPlugins)
        check.installed = services.installedPlugins();
    auto job = [check = std::move (check)] { Check::playClipThroughPlugin (check); };
    // Without a pool the check runs at once on the calling thread; its result is still posted.
    if (services.runInBackground)
        services.runInBackground (std::move (job));
    else
        job();
}

void ClipPluginPreview::checkFailed (std::uint64_t checked, const juce::String& text)
{
    // A stop or a newer request came in between, and the row may already show something else.
    if (checked != generation)
        return;
    display.clearRow (text);
}

void ClipPluginPreview::checkPassed (std::uint64_t checked, const PreviewProject& project, const PreviewItem& track,
                                     const ExportInstrumentChoice& instrument, const juce::File& pluginFile)
{
    if (checked != generation)
        return;
    if (samplePlayer.loadedKey().isNotEmpty())
        samplePlayer.stop();
    player->play (services.databaseFile, project, track, instrument, pluginFile, &display, false, true);
}

void ClipPluginPreview::previewEnded()
{
    // The report can arrive after a stop, when there is no clip left to finish.
    if (activeClip != 0)
        player->onPlayerFinished (&display);
}

} // namespace sarnik
