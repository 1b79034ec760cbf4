#pragma once

// The picture a drag out of the filter studio shows: its card (name, format,
// facts, notes or waveform) painted as the detail views paint theirs.

#include "App/FilterStudio/StudioDragPreview.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace sarnik
{
/** The card of the preview, painted; without notes and peaks it has no picture strip. */
juce::ScaledImage studioDragPicture (const DragPreview& preview);
} // namespace sarnik
