#pragma once

// The picture that follows the mouse while one of the program's files is
// dragged out to another application: a small card with the file's name, a
// badge of its kind, a line of detail and, when known, its notes or its wave.

#include "App/ProjectDetail/Pictures.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace sarnik
{
struct DragCard
{
    juce::String title;
    /** "MIDI" for a MIDI file, otherwise the caller's label (such as the extension). */
    juce::String kind;
    /** One line about the file; may be empty. */
    juce::String detail;
    /** The notes of a MIDI clip; empty for an audio file. */
    NotePicture notes;
    /** The waveform of an audio file; empty when unknown. */
    std::vector<WaveColumn> peaks;
};

/** The card at twice its shown size: 368 px wide, 184 px high with a picture strip, 80 without. */
juce::ScaledImage makeDragPicture (const DragCard& card);
} // namespace sarnik
