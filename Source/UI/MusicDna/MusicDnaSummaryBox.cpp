/*
 * Draws the description block according to summary.state: nothing for 0, a spinner for 1, the text
 * with its link and footnote for 2, and a short notice otherwise. preferredHeight and paint both
 * go through buildLines and textHeight, which keeps the height asked for in step with the text
 * drawn. paint also stores linkArea, which the mouse handlers test afterwards; a click there flips
 * expanded and asks the owner for a new layout. The years row is a separate component with a text
 * and a button, and it takes no height while its text is empty.
 */
#include "UI/MusicDna/MusicDnaSummaryBox.h"

#include "UI/Look/SarnikLookAndFeel.h"
#include "UI/Look/TextWrap.h"

#include <cmath>

namespace sarnik
{
namespace
{
const juce::Colour orange {0xffff8c00};
const juce::Colour bright {0xffe6e8ea};
const juce::Colour soft {0xffb4b9c0};
const juce::Colour dim {0xff8b9099};
} // namespace

// A different headline folds the text again, while the same headline keeps it open. The old link
// area is cleared so that no click can hit it before the next paint. The height may change without
// onHeightChanged being called, so the caller has to lay out afterwards.
void MusicDnaSummaryBox::setSummary (MusicDnaSummaryView next)
{
    if (next.headline != summary.headline)
        expanded = false;
    summary = std::move (next);
    updateTimer();
    linkArea = {};
    repaint();
}

// Ticks are needed only while the spinner is on screen. timerCallback stops the timer once the box
// is hidden, so this has to be called again when it shows, as MusicDnaTab::visibilityChanged does.
void MusicDnaSummaryBox::updateTimer()
{
    if (summary.state == 1 && isShowing())
        startTimerHz (30);
    else
        stopTimer();
}

void MusicDnaSummaryBox::timerCallback()
{
    if (! isShowing())
        return stopTimer();
    repaint();
}

// Folded, the result is the headline and the first paragraph; open, it is the whole text followed
// by the reasons. The gap is the space left below a line.
std::vector<MusicDnaSummaryBox::Line> MusicDnaSummaryBox::buildLines() const
{
    std::vector<Line> lines;
    lines.push_back ({summary.headline, uiFont (15.0f, true), bright, 8});
    for (int i = 0; i < summary.paragraphs.size() && (expanded || i == 0); ++i)
        lines.push_back ({summary.paragraphs[i], uiFont (14.0f, false), soft, 8});
    if (expanded)
        for (const auto& reason : summary.reasons)
            lines.push_back ({juce::String::fromUTF8 ("\xe2\x80\x93 ") + reason, uiFont (11.0f, false), soft, 4});
    return lines;
}

// The result is at least one font height, so an empty text still takes up a line.
int MusicDnaSummaryBox::textHeight (const Line& line, int width)
{
    juce::GlyphArrangement glyphs;
    addWrappedText (glyphs, line.font, line.text, 0.0f, 0.0f, (float) std::max (1, width), juce::Justification::topLeft);
    const float bottom = glyphs.getNumGlyphs() > 0 ? glyphs.getBoundingBox (0, -1, true).getBottom() : 0.0f;
    return (int) std::ceil (std::max (line.font.getHeight(), bottom));
}

int MusicDnaSummaryBox::preferredHeight (int width) const
{
    if (summary.state == 0)
        return 0;
    if (summary.state != 2)
        return 44;
    // Starts with the same 14 px top margin as paint. The 22 px taken off the first line are room
    // for the sparkle: at width 500 the headline wraps at 450 px and the rest at 472 px.
    int h = 14;
    const auto lines = buildLines();
    for (size_t i = 0; i < lines.size(); ++i)
        h += lines[i].gap + textHeight (lines[i], width - 28 - (i == 0 ? 22 : 0));
    // 20 px for the link, 18 px for the footnote and 14 px of bottom margin.
    return h + 52;
}

void MusicDnaSummaryBox::paint (juce::Graphics& g)
{
    if (summary.state == 0)
        return;
    g.setColour (juce::Colour (0xff212429));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 6.0f);
    auto content = getLocalBounds();
    content = content.withTrimmedLeft (std::min (14, content.getWidth())).withWidth (std::max (0, getWidth() - 28));
    if (summary.state == 2)
    {
        int y = 14;
        const int bottom = getHeight();
        const auto lines = buildLines();
        for (size_t i = 0; i < lines.size(); ++i)
        {
            const auto& line = lines[i];
            const int width = content.getWidth() - (i == 0 ? 22 : 0);
            juce::GlyphArrangement glyphs;
            addWrappedText (glyphs, line.font, line.text, (float) content.getX(), (float) y + line.font.getAscent(),
                                     (float) std::max (1, width), juce::Justification::left);
            g.setColour (line.colour);
            glyphs.draw (g);
            if (i == 0)
            {
                // Walks back to the last visible glyph, so the sparkle follows the end of a
                // wrapped headline. Its two centres lie 11 and 16 px to the right of that glyph,
                // inside the reserved 22 px.
                for (int k = glyphs.getNumGlyphs(); --k >= 0;)
                {
                    const auto& glyph = glyphs.getGlyph (k);
                    if (glyph.isWhitespace())
                        continue;
                    const float ax = glyph.getRight() + 6.0f;
                    const float ay = glyph.getBaselineY() - line.font.getAscent() + line.font.getHeight() / 2.0f;
                    juce::Path sparkle;
                    addSparkle (sparkle, ax + 5.0f, ay + 1.5f, 5.0f);
                    addSparkle (sparkle, ax + 10.0f, ay - 4.0f, 2.5f);
                    g.setColour (orange);
                    g.fillPath (sparkle);
                    break;
                }
            }
            // The step is cut at the bottom edge, so in a box lower than preferredHeight the link
            // and footnote shrink instead of running out of it.
            y += std::min (textHeight (line, width) + line.gap, std::max (0, bottom - y));
        }
        const auto linkFont = uiFont (11.0f, true);
        const auto link = expanded ? markInFont (linkFont, {0x25be, 0x25bc, 'v'}) + " " + TRANS ("Show less")
                                   : markInFont (linkFont, {0x25b8, 0x25b6, '>'}) + " " + TRANS ("Read more");
        linkArea = {content.getX(), y, (int) std::ceil (linkFont.getStringWidthFloat (link)) + 4,
                    std::min (20, std::max (0, bottom - y))};
        g.setFont (linkFont);
        g.setColour (orange);
        g.drawText (link, linkArea, juce::Justification::centredLeft, false);
        g.setFont (uiFont (10.0f, false));
        g.setColour (dim);
        g.drawText (summary.footnote, content.getX(), linkArea.getBottom(), content.getWidth(),
                    std::min (18, std::max (0, bottom - linkArea.getBottom())), juce::Justification::centredLeft, true);
        return;
    }
    if (summary.state == 1)
    {
        const float cx = (float) content.getX() + 6.0f, cy = (float) getHeight() / 2.0f;
        g.setColour (juce::Colour (0xff333840));
        g.drawEllipse (cx - 5.5f, cy - 5.5f, 11.0f, 11.0f, 1.5f);
        // The angle comes from the clock at one turn per second, so late ticks do not slow it
        // down: 1250 ms gives 7.85, and less a full 6.28 that leaves 1.57, a quarter turn.
        const double turn = std::fmod (juce::Time::getMillisecondCounterHiRes() / 1000.0 * juce::MathConstants<double>::twoPi,
                                       juce::MathConstants<double>::twoPi);
        juce::Path arc;
        arc.addCentredArc (cx, cy, 5.5f, 5.5f, 0.0f, (float) turn, (float) turn + juce::MathConstants<float>::halfPi, true);
        g.setColour (orange);
        g.strokePath (arc, juce::PathStrokeType (1.5f));
        g.setFont (uiFont (12.0f, false));
        g.setColour (soft);
        g.drawFittedText (TRANS ("Gemini is writing a description of your music..."), content.withTrimmedLeft (22),
                          juce::Justification::centredLeft, 2);
        return;
    }
    g.setFont (uiFont (12.0f, false));
    g.setColour (dim);
    g.drawFittedText (summary.notice, content, juce::Justification::centredLeft, 2);
}

void MusicDnaSummaryBox::mouseUp (const juce::MouseEvent& event)
{
    if (summary.state != 2 || ! linkArea.contains (event.getPosition()))
        return;
    // Flipped before the callback, because the owner's layout asks preferredHeight, which depends
    // on it.
    expanded = ! expanded;
    if (onHeightChanged)
        onHeightChanged();
    repaint();
}

void MusicDnaSummaryBox::mouseMove (const juce::MouseEvent& event)
{
    setMouseCursor (linkArea.contains (event.getPosition()) ? juce::MouseCursor::PointingHandCursor
                                                            : juce::MouseCursor::NormalCursor);
}

// ---------------------------------------------------------------------------

MusicDnaYearsRow::MusicDnaYearsRow() : setYears (TRANS ("Set years") + juce::String::fromUTF8 ("\xe2\x80\xa6"), 1)
{
    addAndMakeVisible (setYears);
    setYears.onClick = [this] {
        if (onSetYears)
            onSetYears();
    };
    setVisible (false);
}

// The row's own height is left alone here; the owner has to ask preferredHeight again, which drops
// to 0 for an empty text.
void MusicDnaYearsRow::setText (const juce::String& next)
{
    text = next;
    setVisible (text.isNotEmpty());
    resized();
    repaint();
}

// Estimates the lines from the unwrapped text width and caps them at the three that paint allows.
// A 500 px text with 288 px of room gives 1.74, so two lines and 36 px, or the button height if
// that is larger, plus 16 px of margins.
int MusicDnaYearsRow::preferredHeight (int width) const
{
    if (text.isEmpty())
        return 0;
    const float w = uiFont (12.0f, false).getStringWidthFloat (text);
    const int lines = juce::jlimit (1, 3, (int) std::ceil (w / (float) std::max (1, width - setYears.getIdealWidth() - 12)));
    return std::max (lines * 18, SarnikButton::heightFor (false)) + 16;
}

void MusicDnaYearsRow::resized()
{
    const int w = std::min (setYears.getIdealWidth(), getWidth());
    setYears.setBounds (getWidth() - w, getHeight() / 2 - 16, w, 32);
    textArea = {0, 8, std::max (0, getWidth() - w - 12), std::max (0, getHeight() - 16)};
}

void MusicDnaYearsRow::paint (juce::Graphics& g)
{
    g.setFont (uiFont (12.0f, false));
    g.setColour (bright);
    g.drawFittedText (text, textArea, juce::Justification::centredLeft, 3);
}
} // namespace sarnik
