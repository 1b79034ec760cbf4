#pragma once

// Line breaks for text the framework cannot wrap: its layouts break lines only at
// spaces, so a Japanese sentence, written without spaces, runs on as one word past
// its box, while a count and its counter word ("12 件") part at their space. These
// helpers put the breaks in first: between two Japanese letters as Japanese breaks
// lines (never before a closing mark or a small kana, never after an opening mark,
// a number kept with its counter word) and at spaces as before. A web address or a
// path breaks only after the slashes of its path, never inside its host name. Text
// without Japanese letters or addresses is left as it is.

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace sarnik
{
/** The text with "\n" where its lines end at the width in the font. */
juce::String breakLines (const juce::String& text, const juce::Font& font, float width);

/** The same for an attributed text, each part measured in its own font. */
juce::AttributedString breakLines (const juce::AttributedString& text, float width);

/** Creates the layout of the text at the width with those breaks. */
void createWrappedLayout (juce::TextLayout& layout, const juce::AttributedString& text, float width);

/** Adds the text to the glyphs wrapped at the width, as GlyphArrangement::addJustifiedText
    does, with those breaks and in the font that has its letters. */
void addWrappedText (juce::GlyphArrangement& glyphs, const juce::Font& font, const juce::String& text, float x,
                     float y, float width, juce::Justification justification);

/** Where a line of the text may end: each index i lies between character i - 1 and i. */
std::vector<int> lineBreakChances (const juce::String& text);

/** Draws the text wrapped into the area, at most maxLines lines (the last cut with an
    ellipsis when more would follow), like Graphics::drawFittedText for text that the
    framework would not break, and never narrowed to fit fewer lines. */
void drawWrappedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                      juce::Justification justification, int maxLines);
} // namespace sarnik
