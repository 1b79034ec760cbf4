// The sessions tab: scenes as rows, tracks as columns, one cell per clip, the
// clips the scene player plays, and the notes of the scene clips for the
// clip players.

#include "App/ProjectDetail/ProjectDetails.h"

#include "App/ProjectDetail/CalcTexts.h"
#include "App/ProjectDetail/DetailTexts.h"
#include "Core/Analysis/Music/MusicalTime.h"
#include "Core/Model/CalcVersions.h"

#include <map>
#include <unordered_map>

namespace sarnik
{
namespace
{
// Builds the session grid, with scenes as rows and a column for each track that has a clip, in the
// order the tracks first turn up. buildScenesAndClips indexes the scenes, then handles each clip
// in one pass: it notes the clip for the scene player, finds or adds its column, and decides its
// picture and whether it can be played and dragged. Cells point to columns and scenes by index,
// and clipLabels follows these indices to name a clip.
juce::String utf8 (const std::string& text)
{
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}
} // namespace

juce::String sceneCaption (const DetailScene& scene)
{
    if (scene.name.has_value() && ! scene.name->empty())
        return utf8 (*scene.name);
    // Positions count from zero, so a nameless scene at position 0 is called "Scene 1".
    return translatedWith ("Scene NUMBER", "NUMBER", juce::String (scene.position + 1));
}

// The grid, the scene list and sceneTrackClips are reset here, but clipNotes and clipUsedNotes are
// only appended to.
void ProjectDetails::buildScenesAndClips (const ProjectDetailData& data)
{
    sessionGrid = SessionGrid();
    sceneTrackClips.clear();
    scenes = data.scenes;

    if (data.scenes.empty())
    {
        sessionGrid.emptyText = juce::translate ("No scenes in this project.");
        return;
    }

    std::unordered_map<std::int64_t, std::int32_t> sceneIndex;
    for (const auto& scene : data.scenes)
    {
        // The map leads from scene id to row. Captions, ids and playable flags grow together, so
        // one index is valid for all three.
        sceneIndex.emplace (scene.id, (std::int32_t) sessionGrid.sceneCaptions.size());
        sessionGrid.sceneCaptions.push_back (sceneCaption (scene));
        sessionGrid.sceneIds.push_back (scene.id);
        sessionGrid.scenePlayable.push_back (false);
    }
    std::vector<bool> holdsClip (data.scenes.size(), false);

    // Stored sounding notes count only if both calculations are recorded for this project;
    // otherwise note clips fall back to their pattern notes.
    const bool notesUsable = calcRecorded (data.calcs, usedTicksCalc) && calcRecorded (data.calcs, soundingNotesCalc);
    // One flag for the whole pass, so many unreadable colours still lead to a single log line at
    // the end.
    bool unreadableColour = false;
    std::map<std::pair<std::int64_t, std::int64_t>, bool> sceneTracks;
    std::unordered_map<std::int64_t, std::int32_t> columnOfTrack;
    // Maps column and scene to the index of the first cell placed there.
    std::map<std::pair<std::int32_t, std::int32_t>, std::size_t> slots;

    for (const auto& clip : data.sceneClips)
    {
        // A clip whose scene is not in the list is skipped before it can create a column or a
        // cell.
        const auto found = sceneIndex.find (clip.sceneId);
        if (found == sceneIndex.end())
            continue;
        const auto scene = found->second;
        holdsClip[(std::size_t) scene] = true;

        // Only the first clip per scene and track goes to the scene player. Later ones in the same
        // slot still get a cell below.
        if (sceneTracks.emplace (std::make_pair (clip.sceneId, clip.trackId), true).second)
        {
            SceneTrackClip entry;
            entry.sceneId = clip.sceneId;
            entry.trackId = clip.trackId;
            entry.clipId = clip.clipId;
            // An unknown length is handed on as 0.
            entry.usedTicks = clip.usedTicks.known ? clip.usedTicks.value : 0;
            entry.trackDawId = clip.trackDawId;
            entry.trackName = utf8 (clip.trackName.value_or (std::string()));
            entry.clipName = clip.clipName;
            entry.enableText = clip.enable;
            entry.sampleId = clip.sampleId;
            entry.missing = clip.usesMissingSample;
            entry.usedNotes = clip.usedNotes;
            entry.usedExpressions = clip.usedExpressions;
            entry.muted = clip.trackMuted;
            sceneTrackClips.push_back (std::move (entry));
        }

        const auto trackColour = parseColourText (clip.trackColor, unreadableColour);
        auto column = columnOfTrack.find (clip.trackId);
        if (column == columnOfTrack.end())
        {
            SessionColumn entry;
            entry.caption = trackDisplayName (clip.trackName, clip.trackPosition);
            entry.colour = trackColour.value_or (neutralClipColour);
            entry.trackId = clip.trackId;
            entry.trackDawId = clip.trackDawId;
            column = columnOfTrack.emplace (clip.trackId, (std::int32_t) sessionGrid.columns.size()).first;
            sessionGrid.columns.push_back (entry);
        }

        SessionCell cell;
        cell.columnIndex = column->second;
        cell.sceneIndex = scene;
        const bool named = clip.clipName.has_value() && ! clip.clipName->empty();
        const auto name = named ? utf8 (*clip.clipName) : juce::translate ("unnamed clip");
        cell.nameFact = makeFact (name, juce::translate (named ? "from the project file"
                                                               : "no clip name in the project file"));
        // The clip's own colour wins, then the track's, then the neutral one.
        cell.colour = parseColourText (clip.clipColor, unreadableColour).value_or (trackColour.value_or (neutralClipColour));
        cell.clipId = clip.clipId;

        // The branches run from best to weakest source: audio, then sounding notes with a known
        // length, then the notes as stored in the pattern, which can be played but not dragged.
        if (clip.holdsAudio())
        {
            cell.sampleId = clip.sampleId;
            cell.playRange = clip.playRange;
            cell.canPlay = cell.canDrag = true;
            cell.playTooltip = juce::translate ("Play sample") + "\n"
                               + juce::translate (clip.playRange.has_value()
                                                      ? "The part of the sample this clip plays, unstretched. DAW "
                                                        "tempo, pitch and volume are not considered."
                                                      : "Whole sample, unstretched. DAW selection, tempo, pitch and "
                                                        "volume are not considered.");
            cell.dragTooltip = juce::translate ("Drag sample");
        }
        else if (notesUsable && clip.usedTicks.known && clip.usedNotes.ok)
        {
            clipNotes.push_back ({clip.usedTicks.value, clip.usedNotes.notes, clip.clipId});
            // Expressions are kept only if there is exactly one for each note; with differing
            // counts they could not be matched up.
            if (clip.usedExpressions.has_value() && clip.usedExpressions->ok
                && clip.usedExpressions->items().size() == clip.usedNotes.items().size())
                clipUsedNotes.push_back ({clip.clipId, *clip.usedExpressions});
            const auto& layout = layoutOf (clip.usedNotes.notes, clip.usedTicks.value);
            if (layout.ok)
            {
                cell.notePicture.boxes = layout.bars.withoutVelocities();
                cell.notePicture.rows = layout.rows;
            }
            // The width of a beat as a fraction of the clip: a clip four beats long gives 0.25.
            // The test prevents a division by zero.
            if (clip.usedTicks.value > 0)
                cell.notePicture.beatWidth = (double) ticksPerBeat / (double) clip.usedTicks.value;
            cell.canPlay = true;
            // A clip with no sounding notes can still be played as silence, but there is nothing
            // to drag.
            cell.canDrag = ! clip.usedNotes.items().empty();
            cell.playTooltip = juce::translate ("Play clip");
            cell.dragTooltip = juce::translate (cell.canDrag ? "Drag MIDI clip" : "No sounding notes are stored for this clip");
        }
        else
        {
            const auto picture = clip.playbackNotes.ok ? makeNotePicture (clip.playbackNotes.items) : NotePicture();
            cell.dragTooltip = juce::translate ("No sounding notes are stored for this clip");
            // Without any notes to draw the clip cannot be played either, so the tooltip gives the
            // reason why it has no sample, if one is stored.
            if (picture.empty())
            {
                cell.playTooltip = clip.noSampleReason.empty() ? juce::translate ("unknown")
                                                               : calcReasonText (clip.noSampleReason);
            }
            else
            {
                cell.notePicture = picture;
                cell.canPlay = true;
                cell.playTooltip = juce::translate ("Play clip") + "\n"
                                   + juce::translate ("Notes as stored in the pattern. The pattern length is unknown, "
                                                      "so the picture ends at the last note");
            }
        }

        const auto slot = std::make_pair (cell.columnIndex, cell.sceneIndex);
        // Both the first cell and this one are marked when a slot is taken. The map keeps the
        // first index, so a third clip marks itself and finds the first one again.
        if (const auto taken = slots.find (slot); taken != slots.end())
        {
            sessionGrid.cells[taken->second].sharedSlot = true;
            cell.sharedSlot = true;
        }
        else
        {
            // The index is that of the cell pushed at the end of this pass; nothing in between may
            // skip that push.
            slots.emplace (slot, sessionGrid.cells.size());
        }

        // Must follow the branches above, whose play and drag flags it withdraws, and precede the
        // scene check below, so that a missing file does not make its scene playable.
        if (clip.usesMissingSample)
        {
            cell.missing = true;
            cell.canPlay = cell.canDrag = false;
            cell.playTooltip = cell.dragTooltip = juce::translate ("the file is missing");
        }

        // A disabled clip stays playable on its own but does not count for its scene. One enabled,
        // playable clip is enough to make the scene playable.
        const bool disabled = clip.enable == "false" || clip.enable == "0";
        if (cell.canPlay && ! disabled)
            sessionGrid.scenePlayable[(std::size_t) scene] = true;
        sessionGrid.cells.push_back (std::move (cell));
    }

    if (sessionGrid.cells.empty())
        sessionGrid.emptyText = juce::translate ("No clips in the session view of this project.");

    // Counts back from the last scene to the nearest one with a clip. If of five scenes only the
    // first and third hold clips, the result is 2; without any clips, all scenes are counted.
    for (auto i = holdsClip.size(); i-- > 0 && ! holdsClip[i];)
        ++sessionGrid.trailingEmptyScenes;

    if (unreadableColour)
        juce::Logger::writeToLog ("Clip view | unreadable colour, neutral fallback | " + titleText);
}

// Asks clipTexts first and the session cells second. The column index is checked before use, and
// an unknown clip gives two empty texts.
std::pair<juce::String, juce::String> ProjectDetails::clipLabels (std::int64_t clipId) const
{
    if (const auto texts = clipTexts (clipId))
        return {texts->clipName, texts->trackName};
    for (const auto& cell : sessionGrid.cells)
        if (cell.clipId == clipId && cell.columnIndex >= 0 && (std::size_t) cell.columnIndex < sessionGrid.columns.size())
            return {cell.nameFact.value, sessionGrid.columns[(std::size_t) cell.columnIndex].caption};
    return {};
}

} // namespace sarnik
