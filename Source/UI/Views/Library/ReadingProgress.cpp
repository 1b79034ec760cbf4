/*
 * Shows the progress and result of reading the library, as a small pill and as a box with texts
 * and buttons. The owner pushes state in through setters, and each setter stores it and asks for a
 * repaint. The pill works out its own visibility from two facts, whether work is running and
 * whether a result is set, and running work takes precedence over a result in text and drawing.
 * The box measures and draws its content in one shared walk, sizes itself from that, and lines its
 * buttons up from the right. Clicks go out through callbacks, which may be left unset.
 */
#include "UI/Views/Library/ReadingProgress.h"

#include "App/Shell/InterfaceNumbers.h"
#include "UI/Look/SarnikLookAndFeel.h"
#include "UI/Look/TextWrap.h"

#include <cmath>

namespace sarnik
{
namespace
{
// The pattern is already translated, so a translation may put the two numbers in any order but
// must keep the words DONE and TOTAL in capitals, because replace is case-sensitive here. 3 and 12
// turn "DONE / TOTAL" into "3 / 12".
juce::String doneTotal (const juce::String& pattern, int done, int total)
{
    return pattern.replace ("DONE", interfaceCountText (done)).replace ("TOTAL", interfaceCountText (total));
}

// Lays the text out without drawing it. The result is rounded up so that a fractional line height
// can't make the next block overlap, and the width is kept at 1 or more.
int wrappedHeight (const juce::String& text, const juce::Font& font, int width)
{
    juce::AttributedString s;
    s.setWordWrap (juce::AttributedString::byWord);
    s.append (text, font);
    juce::TextLayout layout;
    createWrappedLayout (layout, s, (float) juce::jmax (1, width));
    return (int) std::ceil (layout.getHeight());
}
} // namespace

ReadingProgressChip::ReadingProgressChip()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setVisible (false);
}

// Makes visibility follow the state and calls the callback only when it really flips, so a stream
// of count updates doesn't make the owner lay out its window each time. Setters must change
// running or resultStatus before calling this.
void ReadingProgressChip::updateVisibility()
{
    const bool shown = running || resultStatus != 0;
    if (shown == isVisible())
        return;
    setVisible (shown);
    if (onVisibilityChanged)
        onVisibilityChanged();
}

// Counts belong to one kind of work, so a new mode starts again at zero. Running and the last
// result stay as they are, which is why visibility needs no check.
void ReadingProgressChip::setState (int newMode)
{
    mode = newMode;
    done = total = 0;
    repaint();
}

// Starting keeps the counts already set, stopping clears them. After stopping, the chip stays
// visible if a result is still set.
void ReadingProgressChip::setReading (bool reading)
{
    running = reading;
    if (!reading)
        done = total = 0;
    updateVisibility();
    repaint();
}

// Counts imply running work, so a caller needs no setReading (true) first. The end must still be
// reported with setReading (false).
void ReadingProgressChip::setReadingCounts (int newDone, int newTotal)
{
    done = newDone;
    total = newTotal;
    running = true;
    updateVisibility();
    repaint();
}

void ReadingProgressChip::setProgress (int status, int doneCount, int totalCount)
{
    // The paused counts are kept apart from done and total because setReading (false) zeroes
    // those, while the paused text still needs its numbers.
    resultStatus = status;
    pausedDone = doneCount;
    pausedTotal = totalCount;
    updateVisibility();
    repaint();
}

void ReadingProgressChip::setVisibleState (int level)
{
    displayLevel = level;
    repaint();
}

// Gives the full wording whatever the display level is; paint shortens it for narrow levels.
// Without a known total it falls back to a text without numbers, and it is empty when nothing runs
// and no result is set.
juce::String ReadingProgressChip::text() const
{
    if (running)
    {
        if (total > 0)
            return doneTotal (mode == 1 ? TRANS ("Updating DONE / TOTAL") : TRANS ("DONE / TOTAL"), done, total);
        return mode == 1 ? TRANS ("Updating...") : TRANS ("Reading...");
    }
    switch (resultStatus)
    {
    case 1:
        return doneTotal (TRANS ("Update paused DONE / TOTAL"), pausedDone, pausedTotal);
    case 2:
        return TRANS ("Library updated");
    case 3:
        return TRANS ("Update failed");
    default:
        return {};
    }
}

void ReadingProgressChip::mouseUp (const juce::MouseEvent&)
{
    if ((running || resultStatus != 0) && onClick)
        onClick();
}

void ReadingProgressChip::paint (juce::Graphics& g)
{
    if (!running && resultStatus == 0)
        return;
    const float W = (float) getWidth(), H = (float) getHeight();
    // The pill is at most 28 px high and centred; the pixel taken off leaves half a pixel on both
    // sides for the outline. A height of 40 gives h = 28 at y = 6, a height of 20 gives h = 19 at
    // y = 0.5.
    const float h = juce::jmin (juce::jmax (H - 1.0f, 0.0f), 28.0f);
    const juce::Rectangle<float> pill (0.5f, (H - h) / 2.0f, juce::jmax (W - 1.0f, 0.0f), h);
    g.setColour (juce::Colour (0xff121417));
    g.fillRoundedRectangle (pill, 14.0f);
    g.setColour (juce::Colour (isMouseOver() ? 0xffff8c00 : 0xff333840));
    g.drawRoundedRectangle (pill, 14.0f, 1.0f);

    // Testing total first avoids a division by zero, and the limit keeps a done count above total
    // from drawing more than a full circle. 30 of 120 gives 0.25, a quarter turn.
    const float p = running && total > 0 ? juce::jlimit (0.0f, 1.0f, (float) done / (float) total) : 0.0f;
    const bool ring = running && total > 0 && displayLevel != 1;
    auto shown = text();
    if (running && displayLevel == 2)
        shown = {};
    else if (running && displayLevel == 1 && total > 0)
        shown = doneTotal (TRANS ("DONE / TOTAL"), done, total);
    const auto font = uiFont (11.0f, false);
    const float tw = shown.isEmpty() ? 0.0f : font.getStringWidthFloat (shown);
    // The ring takes 12 px, plus a 6 px gap when text follows it.
    const float t = ring ? (shown.isNotEmpty() ? 18.0f : 12.0f) : 0.0f;
    const float a = pill.getWidth() - 12.0f;
    // Centres ring and text as one group, limited to the pill's inner width so that long content
    // starts at the left padding. With a pill 100 px wide at 0.5, a = 88; ring 18 and text 50 make
    // 68, so s = 0.5 + 50 - 34 = 16.5.
    const float s = pill.getX() + pill.getWidth() / 2.0f - juce::jmin (a, t + tw) / 2.0f;
    if (ring)
    {
        const float cx = s + 6.0f, cy = pill.getY() + h / 2.0f;
        g.setColour (juce::Colour (0xff454b56));
        g.drawEllipse (cx - 6.0f, cy - 6.0f, 12.0f, 12.0f, 2.0f);
        juce::Path arc;
        // JUCE measures these angles clockwise from the top, so the arc starts at twelve o'clock.
        arc.addCentredArc (cx, cy, 6.0f, 6.0f, 0.0f, 0.0f, p * juce::MathConstants<float>::twoPi, true);
        g.setColour (juce::Colour (0xffff8c00));
        g.strokePath (arc, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
    if (!running)
    {
        if (shown.isEmpty())
            return;
        // A result text that doesn't fit gives way to a 12 px symbol: two bars for paused, a tick
        // for updated, an exclamation mark for anything else. The full wording is still available
        // from text().
        if (tw > a)
        {
            const float x = pill.getCentreX() - 6.0f, y = pill.getCentreY() - 6.0f;
            if (resultStatus == 1)
            {
                g.setColour (juce::Colour (0xff8b9099));
                g.fillRect (x + 2.0f, y, 3.0f, 12.0f);
                g.fillRect (x + 7.0f, y, 3.0f, 12.0f);
            }
            else if (resultStatus == 2)
            {
                juce::Path tick;
                tick.startNewSubPath (x, y + 6.0f);
                tick.lineTo (x + 4.8f, y + 11.0f);
                tick.lineTo (x + 12.0f, y + 1.0f);
                g.setColour (juce::Colour (0xff4caf50));
                g.strokePath (tick, juce::PathStrokeType (1.8f));
            }
            else
            {
                g.setColour (juce::Colour (0xffe04040));
                g.fillRect (x + 5.0f, y, 2.0f, 8.0f);
                g.fillRect (x + 5.0f, y + 10.0f, 2.0f, 2.0f);
            }
            return;
        }
    }
    const int x = (int) std::round (s + t);
    // Result colours apply only when nothing runs, so a status left from an earlier update doesn't
    // tint running work. A plain read and the paused result both end in the last grey.
    const juce::uint32 colour = running && mode == 1 ? 0xffe6e8ea
                                : resultStatus == 2 && !running ? 0xff4caf50
                                : resultStatus == 3 && !running ? 0xffe04040
                                                                : 0xff8b9099;
    g.setFont (font);
    g.setColour (juce::Colour (colour));
    g.drawText (shown, x, (int) pill.getY(), juce::jmax (getWidth() - x - 6, 1), (int) h, juce::Justification::centredLeft,
                false);
}

LibraryUpdateBox::LibraryUpdateBox()
    : pause (TRANS ("Pause"), 1), resume (TRANS ("Continue now"), 1), details (TRANS ("Details"), 2), ok (TRANS ("OK"), 0)
{
    for (auto* b : {&pause, &resume, &details, &ok})
    {
        b->setCompact (true);
        addAndMakeVisible (b);
    }
    pause.onClick = [this]
    {
        if (onPause)
            onPause();
    };
    resume.onClick = [this]
    {
        if (onContinue)
            onContinue();
    };
    details.onClick = [this]
    {
        if (onDetails)
            onDetails();
    };
    ok.onClick = [this]
    {
        if (onOk)
            onOk();
    };
    // Gives the box a valid size and button set before the owner delivers the first real state.
    setState (0, {});
}

// The content has to be stored before preferredHeight() measures it. Resized() is called by hand
// because setSize skips it when the size is unchanged, yet the set of visible buttons may differ.
void LibraryUpdateBox::setState (int state, LibraryUpdateBoxContent newContent)
{
    boxState = state;
    content = std::move (newContent);
    setTitle (content.title);
    pause.setVisible (state == 0 || state == 1);
    // In state 1 the pause button stays in place but is disabled, since the stop has already been
    // asked for.
    pause.setEnabled (state == 0);
    resume.setVisible (state == 2);
    details.setVisible (true);
    ok.setVisible (true);
    setSize (340, preferredHeight());
    resized();
    repaint();
}

// Measuring and drawing share this walk so that the height and the picture can't drift apart.
// Texts are 308 px wide, the 340 px box less 16 px on both sides. A title 15 px high moves y from
// 16 to 41.
int LibraryUpdateBox::layoutContent (juce::Graphics* g) const
{
    int y = 16;
    const auto block = [&] (const juce::String& text, const juce::Font& font, juce::uint32 colour)
    {
        // An empty text takes neither height nor gap, so optional texts leave no hole.
        if (text.isEmpty())
            return;
        const int height = wrappedHeight (text, font, 308);
        if (g != nullptr)
        {
            juce::AttributedString s;
            s.setWordWrap (juce::AttributedString::byWord);
            s.append (text, font, juce::Colour (colour));
            juce::TextLayout layout;
            createWrappedLayout (layout, s, 308.0f);
            layout.draw (*g, {16.0f, (float) y, 308.0f, (float) height});
        }
        y += height + 10;
    };
    block (content.title, uiFont (12.0f, true), 0xffe6e8ea);
    block (content.countsText, uiFont (12.0f, false), 0xffb4b9c0);
    if (content.fractionShown)
    {
        if (g != nullptr)
        {
            g->setColour (juce::Colour (0xff333840));
            g->fillRect (16, y, 308, 4);
            g->setColour (juce::Colour (0xffff8c00));
            g->fillRect (16.0f, (float) y, (float) juce::jlimit (0.0, 1.0, content.fraction) * 308.0f, 4.0f);
        }
        y += 14;
    }
    for (const auto& line : content.lines)
        block (line, uiFont (12.0f, false), 0xffb4b9c0);
    block (content.resultText, uiFont (12.0f, false), 0xffecd23c);
    block (content.footnote, uiFont (11.0f, false), 0xff8b9099);
    return y;
}

int LibraryUpdateBox::preferredHeight() const
{
    return layoutContent (nullptr) + SarnikButton::heightFor (true) + 16;
}

void LibraryUpdateBox::paint (juce::Graphics& g)
{
    layoutContent (&g);
}

void LibraryUpdateBox::resized()
{
    const int W = getWidth(), H = getHeight();
    // Below a box height of 56 the buttons shrink instead of leaving the 16 px margins: a height
    // of 50 gives 18, and 32 or less gives 0.
    const int height = H < 56 ? juce::jmax (0, H - 32) : SarnikButton::heightFor (true);
    const int y = H - 16 - height;
    int right = W - 16;
    // OK is placed first and so keeps its ideal width longest; the others share what is left of
    // it.
    const int okWidth = juce::jmin (ok.getIdealWidth(), juce::jmax (0, W - 32));
    ok.setBounds (right - okWidth, y, okWidth, height);
    right -= okWidth + 10;
    for (auto* b : {&pause, &resume, &details})
    {
        if (!b->isVisible())
            continue;
        const int width = juce::jmin (b->getIdealWidth(), juce::jmax (0, right - 16));
        b->setBounds (right - width, y, width, height);
        right -= width;
    }
}
} // namespace sarnik
