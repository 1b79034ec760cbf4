#pragma once

// How the rows and cells of the project table are painted: the row background
// (shared with the other tables of project data), the text columns, the name
// with its versions pill and arrow, and the master cell with its play button,
// the preview's arrangement picture and the play position. The functions keep no state.

#include "App/Content/Library/ProjectRows.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace sarnik
{
/** Where a master or preview plays. */
struct MasterPlayState
{
    /** 0..1 of the played file. */
    double position = 0.0;
    bool showPosition = false;
};

/** The position x in the area as a fraction 0..1; 0 for an area at most 1 px wide. */
double fractionAcross (juce::Rectangle<int> area, int x);

/** A 1 px accent line at the fraction of the area. */
void drawProgressLine (juce::Graphics& g, juce::Rectangle<int> area, double fraction);

void drawRowBackground (juce::Graphics& g, int width, int height, bool selected);
/** The text columns (every column but 1 and 2). */
void drawProjectCell (juce::Graphics& g, int columnId, juce::Rectangle<int> bounds, const ProjectRow& row);
void drawNameCell (juce::Graphics& g, juce::Rectangle<int> bounds, const ProjectRow& row);
void drawVersionsArrow (juce::Graphics& g, juce::Rectangle<int> area, bool shown, bool highlighted);
void drawMasterCell (juce::Graphics& g, juce::Rectangle<int> bounds, const ProjectRow& row, bool playing,
                     const MasterPlayState& state);
void drawPlayButton (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour colour, bool playing);

/** The row's preview picture exists and has a length to draw. */
bool hasPreviewPicture (const ProjectRow& row);

/** The text area of a cell: 6 px in on either side. */
juce::Rectangle<int> cellTextArea (juce::Rectangle<int> bounds);
/** Whether a cell of that column width cuts the text (11 px, squeezed to 90 % first). */
bool cellTextCut (const juce::String& text, int columnWidth);
/** The master cell's play button: the first 30 px. */
juce::Rectangle<int> masterButtonArea (juce::Rectangle<int> bounds);
/** The master cell's waveform area right of the button. */
juce::Rectangle<int> masterWaveArea (juce::Rectangle<int> bounds);
} // namespace sarnik
