#pragma once

// The Music DNA page: one self-contained HTML file with what the tab shows, the
// headline and notes, the description when there is one, the cards in their two
// groups and every card's detail with its SVG chart, bars and tables. No script,
// no image file, no external style sheet.

#include "App/MusicDna/DnaSummaryFlow.h"

namespace sarnik
{

/** The written file, or an empty file with the error text set. */
juce::File writeMusicDnaPage (const juce::File& folder, const DnaOverview& overview, juce::Time savedAt,
                              juce::String& error, const MusicDnaSummaryView& description);
juce::String musicDnaPageHtml (const DnaOverview& overview, const juce::String& dateText,
                               const MusicDnaSummaryView& description);

/** "#rrggbb" of an ARGB colour; alpha is dropped. */
juce::String cssHexColour (juce::uint32 argb);
/** Two decimals, then trailing zeros and a trailing point removed. */
juce::String dnaAxisNumberText (double value);
juce::String htmlParagraph (const juce::String& text, const juce::String& cssClass);

juce::String dnaCardHtml (const DnaCard& card);
juce::String dnaTrendSectionHtml (const DnaTrendSection& section);
juce::String dnaTrendChartSvg (const DnaTrendSection& section);
juce::String dnaListSectionHtml (const DnaListSection& section);
juce::String dnaListRowColour (const DnaListRow& row);
juce::String dnaStateClass (DnaTrendState state);
juce::String dnaPageCss();

} // namespace sarnik
