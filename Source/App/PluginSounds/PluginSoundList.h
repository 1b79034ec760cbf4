#pragma once

// What the controllers of the plugin sheet tell its sound list, and the events
// of the list they answer. The list shows the projects that use a plugin, one
// row per track that plays it; a row is idle, busy with a progress, or ready to
// drag. The plugin sounds' read fills it through the same calls.

#include "App/Previews/PreviewDisplay.h"
#include "App/Previews/SoundRows.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace sarnik
{

/** The view's component a drag starts from. The controllers only hand it back
    to the finishing step; none when a row only asks for its sound. */
using DragSourceHandle = void*;

class PluginSoundList : public PreviewDisplay
{
public:
    /** Replaces the projects and forgets every per-project and per-track state. */
    virtual void setProjects (std::vector<SoundProjectRow> projects) = 0;
    /** Shows the text instead of the list; empty returns to the list. A text drops shown projects. */
    virtual void setMessage (const juce::String& text) = 0;
    /** The line under the list; empty gives the note on what a render of an instrument holds. */
    virtual void setNote (const juce::String& text) = 0;
    /** The read notes of a project's tracks; the rows are made again. */
    virtual void setTrackResult (std::int64_t projectId, const std::vector<TrackPreview>& updates) = 0;
    /** None: the row is idle; a value: busy at that progress 0..1. */
    virtual void setPreviewState (std::int64_t trackId, std::optional<double> progress) = 0;
    /** Adds the track to the rows that show "Ready to drag", or takes it out. */
    virtual void setReadyToDrag (std::int64_t trackId, bool ready) = 0;

    using TrackEvent = std::function<void (std::int64_t projectId, std::int64_t trackId)>;
    using DragEvent = std::function<void (std::int64_t projectId, std::int64_t trackId, DragSourceHandle source)>;

    /** Render the row's sound, or drag it when a source is given. */
    DragEvent onRenderOrDrag;
    /** Drag the row's notes out as a MIDI file. */
    DragEvent onDragMidi;
    std::function<void (std::int64_t projectId)> onOpenProject;
    std::function<void()> onUserActivity;
    TrackEvent onCurrentTrackChanged;
    TrackEvent onPlayLooped;
    TrackEvent onPlayOnce;
    std::function<void (std::int64_t projectId, std::int64_t trackId, double fraction)> onPlayFrom;
    std::function<void()> onStop;
    /** The player finished or failed; the list's tick. */
    std::function<void()> onPreviewEnded;
    std::function<void (std::int64_t projectId)> onLoadTrackRows;
    TrackEvent onUseInNewProject;
    /** A track's picture tile was clicked. */
    TrackEvent onShowPicture;
    /** Every section was opened (true) or closed; the sheet's open setting follows it. */
    std::function<void (bool open)> onAllExpandedChanged;
};

} // namespace sarnik
