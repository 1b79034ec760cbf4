#pragma once

// How the rows of the samples tab are painted: the name with its badge, the
// waveform with its play position, the framed cell of a missing sample with
// "Locate..." under the mouse, and the muted text cells. The functions keep no
// state; they draw straight from the row.

#include "App/ProjectDetail/DetailRows.h"
#include "UI/Controls/PreviewPlayhead.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace sarnik
{
/** The columns of the samples table. */
namespace sampleColumn
{
inline constexpr int grip = 1, name = 2, wave = 3, length = 4, tempo = 5, key = 6, track = 7, used = 8, play = 9;
}

/** The badge of a row: where its file was found, or that the user chose it; empty for none. */
juce::String sampleBadgeText (const SampleRow& row);

/** 1 over the picture's largest peak, at most 16; 1 without a picture or a peak. */
float sampleWaveGain (const SampleRow& row);

/** The waveform of the peak columns, mirrored around the middle, scaled by gain.
    Kept apart so that the shared waveform painting can take its place. */
void drawSampleWaveform (juce::Graphics& g, juce::Rectangle<int> area, const std::vector<WaveColumn>& columns,
                         float gain, juce::Colour base, juce::Colour strong, const PreviewPlayhead* playhead,
                         std::optional<double> position, double now);

void drawSampleCellText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area);
void drawSampleNameCell (juce::Graphics& g, const SampleRow& row, juce::Rectangle<int> area);
void drawMissingWaveformCell (juce::Graphics& g, const SampleRow& row, juce::Rectangle<int> area, bool hovered);

/** One cell of the columns name to used; position is set for the playing row only. */
void drawSampleCell (juce::Graphics& g, juce::Rectangle<int> area, const SampleRow& row, int column, bool isPlaying,
                     std::optional<double> position, const PreviewPlayhead* playhead, double now, bool hovered);

/** The label of a missing cell: "Locate..." (with the match count) under the mouse, or that
    the earlier choice is gone; empty for none. */
juce::String missingCellLabel (const SampleRow& row, bool hovered);
} // namespace sarnik
