/*
 * Sizes, places and times a small message box. show stores the text, measures it, sets the bounds,
 * makes the note visible and starts the timer; the timer and a click both end in dismiss.
 * Measuring and painting share layoutFor and must give it the same width, or the lines would wrap
 * differently from the height reserved for them.
 */
#include "UI/Controls/PlayFailureNote.h"

#include "UI/Look/Palette.h"
#include "UI/Look/SarnikLookAndFeel.h"
#include "UI/Look/TextWrap.h"

#include <cmath>

namespace sarnik
{
using namespace palette;

namespace
{
constexpr int pad = 10;
constexpr int gap = 6;
} // namespace

PlayFailureNote::PlayFailureNote()
{
    setAlwaysOnTop (true);
    setVisible (false);
}

juce::TextLayout PlayFailureNote::layoutFor (float width) const
{
    // The first line is the problem, in bold; the lines after it say what to do.
    juce::AttributedString attributed;
    const auto problem = message.upToFirstOccurrenceOf ("\n", false, false);
    const auto remedy = message.fromFirstOccurrenceOf ("\n", false, false);
    attributed.append (problem, uiFont (13.0f, true), colour (palette::text));
    if (remedy.isNotEmpty())
        attributed.append ("\n" + remedy, uiFont (12.0f, false), colour (textSoft));
    attributed.setWordWrap (juce::AttributedString::byWord);
    juce::TextLayout layout;
    createWrappedLayout (layout, attributed, width);
    return layout;
}

void PlayFailureNote::show (juce::Component& parent, juce::Rectangle<int> target, const juce::String& text)
{
    message = text;
    // addChildComponent leaves the visibility alone, so a new note stays hidden until its bounds
    // are set.
    if (getParentComponent() != &parent)
        parent.addChildComponent (this);

    const auto room = parent.getLocalBounds().reduced (4);
    const int width = juce::jmin (maxWidth, room.getWidth());
    const auto layout = layoutFor ((float) (width - 2 * pad));
    const int height = juce::jmin (room.getHeight(), (int) std::ceil (layout.getHeight()) + 2 * pad);

    // Below the pressed control when there is room, else above it.
    int y = target.getBottom() + gap;
    // With the room ending at 396, a target from 340 to 370 and a height of 60, the box would end
    // at 436, so y becomes 340 - 6 - 60 = 274.
    if (y + height > room.getBottom())
        y = target.getY() - gap - height;
    const int x = target.getCentreX() - width / 2;
    // Near an edge the box is pushed inwards and is then no longer centred on the target.
    setBounds (juce::Rectangle<int> (x, y, width, height).constrainedWithin (room));

    toFront (false);
    setVisible (true);
    repaint();
    // Starting a running timer begins its count again, so a repeated press gets the full time.
    startTimer (shownMs);
}

void PlayFailureNote::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat().reduced (0.5f);
    g.setColour (colour (panel));
    g.fillRoundedRectangle (area, 6.0f);
    g.setColour (colour (warning));
    g.drawRoundedRectangle (area, 6.0f, 1.0f);
    layoutFor ((float) (getWidth() - 2 * pad)).draw (g, getLocalBounds().reduced (pad).toFloat());
}

void PlayFailureNote::mouseDown (const juce::MouseEvent&)
{
    dismiss();
}

void PlayFailureNote::dismiss()
{
    stopTimer();
    setVisible (false);
}
} // namespace sarnik
