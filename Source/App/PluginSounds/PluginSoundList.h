#pragma once

// What the controllers of the plugin sheet tell its sound list, and the events
// of the list they answer. The list shows one row per track; a row is idle,
// busy with a progress, or ready to drag.

#include "App/Previews/PreviewDisplay.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace sarnik
{

/** The view's component a drag starts from. The controllers only hand it back
    to the finishing step; none when a row only asks for its sound. */
using DragSourceHandle = void*;

class PluginSoundList : public PreviewDisplay
{
public:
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
};

} // namespace sarnik
