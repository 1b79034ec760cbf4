/*
 * Prepares a project's tracks for display and for listening, in two separate steps. One shapes
 * projects already read into rows and touches no database; the other opens its own reader
 * connection and builds a short note preview for each matchable track. Both use kind 1 for the
 * track's own notes and 2 for the demo phrase, but the row goes by the stored note count and the
 * preview by the notes left after the cut.
 */
#include "App/ExportSound/TrackSoundRows.h"

#include "App/Content/Library/DawNames.h"
#include "App/Previews/PreviewPlayback.h"
#include "App/Shell/InterfaceNumbers.h"
#include "Audio/NotePreviews.h"
#include "Core/Database/Queries/TrackNoteReads.h"

namespace sarnik
{

std::vector<SoundProjectRow> buildSoundProjectRows (const std::vector<PreviewProject>& projects)
{
    std::vector<SoundProjectRow> rows;
    rows.reserve (projects.size());
    for (const auto& project : projects)
    {
        SoundProjectRow row;
        row.projectId = project.projectId;
        row.title = juce::String (project.displayName);
        row.dawName = dawDisplayName (juce::String (project.sourceFormat));
        const auto count = project.items.size();
        row.subtitle =
            row.dawName + ", " +
            (count == 1 ? TRANS ("1 track with this plugin")
                        : interfaceCountedText (TRANS ("COUNT tracks with this plugin"), (juce::int64)count));
        for (const auto& item : project.items)
        {
            SoundTrackRow track;
            track.trackId = item.trackId;
            track.name = juce::String (item.trackName);
            track.noteCount = (std::int32_t) item.noteCount;
            // Only a first verdict: applyPluginSounds may later withdraw the match and replace the
            // note when the plugin's file is not found.
            track.matched = item.matchable;
            track.matchNote = juce::String (item.reason);
            // A matchable track with 12 notes gets 1, one with 0 notes gets 2; an unmatchable
            // track keeps the default.
            if (item.matchable && item.noteCount > 0)
                track.previewKind = 1;
            else if (item.matchable && item.noteCount == 0)
                track.previewKind = 2;
            if (item.notesOnlyOutsideArrangement)
                track.sessionNote = TRANS ("This track is only in the session view. The sound plays its scene "
                                           "clips one after another.");
            row.tracks.push_back (std::move (track));
        }
        row.hasTracks = !row.tracks.empty();
        row.sourceFormat = juce::String (project.sourceFormat);
        row.tempoMapMissing = project.tempoUnknown;
        rows.push_back (std::move (row));
    }
    return rows;
}

// Skipped tracks leave no placeholder, so pair previews with tracks by trackId, not by position.
// An empty result can mean a failed open, an unread tempo or no matchable track.
std::vector<TrackPreview> prepareTrackPreviews (const juce::File& databaseFile, const PreviewProject& project)
{
    std::vector<TrackPreview> previews;
    SarnikDatabase db;
    if (!db.open (databaseFile, SarnikDatabase::readerConnection))
        return previews;
    std::string tempo, numerator, denominator;
    if (!loadProjectTempoAndMeter (db, project.projectId, tempo, numerator, denominator))
        return previews;

    for (const auto& item : project.items)
    {
        if (!item.matchable)
            continue;
        std::vector<TextNote> notes;
        // A failed read drops this track only. A read that succeeds with no notes goes on and ends
        // in the demo phrase.
        if (!loadTrackNoteClips (db, project.projectId, { item.trackId, item.clipId }, notes))
            continue;
        TrackPreview preview;
        preview.trackId = item.trackId;
        const auto own = buildEightBarPreview (notes, tempo, numerator, denominator, std::nullopt, "beats");
        if (!own.notes.empty())
        {
            // The eight-bar cut takes precedence: when both flags are set, only "First 8 bars" is
            // shown.
            if (own.cutAtEightBars)
                preview.label = TRANS ("First 8 bars");
            else if (own.truncated)
                preview.label = TRANS ("Shortened");
            preview.notePicture = makeNotePicture (own.noteTexts);
            preview.kind = 1;
        }
        else
        {
            // The demo phrase is written in 4/4; the project's own meter does not apply to it.
            const auto demo = buildEightBarPreview (demoPreviewPhrase(), tempo, "4", "4", std::nullopt, "beats");
            // The label tells the listener these are not the track's notes; a truncated phrase
            // reads "Demo notes, Shortened". The tempo is still the project's.
            preview.label = TRANS ("Demo notes");
            if (demo.truncated)
                preview.label += ", " + TRANS ("Shortened");
            preview.notePicture = makeNotePictureWindow (demo.noteTexts, demo.lastEnd, tempo);
            preview.kind = 2;
        }
        previews.push_back (std::move (preview));
    }
    return previews;
}

} // namespace sarnik
