/*
 * Holds the small widgets that draw themselves from the palette: a one-line text field, an
 * animated switch, two icon buttons and a vertical drag bar. The switch keeps its own state and
 * slides a position between 0 and 1, which paintButton turns into colour and knob place. The icon
 * buttons share their set-up and background, then stroke their own sign in the colour the
 * background painter leaves behind. The drag bar moves nothing itself: it reports steps through
 * onDrag and leaves the layout to its owner.
 */
#include "UI/Controls/SmallControls.h"

#include "Core/Platform/FileBrowserLabel.h"
#include "UI/Look/FolderIcon.h"
#include "UI/Look/SarnikLookAndFeel.h"

namespace sarnik
{
using namespace palette;

SarnikTextField::SarnikTextField()
{
    setMultiLine (false);
    setColour (backgroundColourId, colour (panelDark));
    setColour (textColourId, colour (palette::text));
    setColour (outlineColourId, colour (line));
    setColour (focusedOutlineColourId, colour (accent));
    setColour (highlightColourId, colour (accentDark));
    setColour (highlightedTextColourId, juce::Colour (0xffffffff));
    setFont (uiFont (13.0f, false));
    setIndents (7, 5);
    setWantsKeyboardFocus (true);
}

bool SarnikTextField::keyPressed (const juce::KeyPress& key)
{
    // The framework types the character of a Ctrl key it has no use for ("1" for Ctrl+1),
    // which would keep the tab keys and Ctrl+F from a window whose search has the focus.
    const auto mods = key.getModifiers();
    // Ctrl with Alt is left to the normal path, because AltGr arrives as that pair on Windows and
    // types characters. A read-only field types nothing, so it needs no detour.
    if (mods.isCtrlDown() && !mods.isAltDown() && !isReadOnly())
        return juce::TextEditorKeyMapper<juce::TextEditor>::invokeKeyFunction (*this, key);
    return juce::TextEditor::keyPressed (key);
}

void SarnikTextField::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (colour (panelDark));
    g.fillRoundedRectangle (bounds, 3.0f);
    const auto outline = !isEnabled() ? panel : hasKeyboardFocus (true) ? accent : line;
    g.setColour (colour (outline));
    g.drawRoundedRectangle (bounds.getX() + 0.5f, bounds.getY() + 0.5f, bounds.getWidth() - 1.0f,
                            bounds.getHeight() - 1.0f, 3.0f, 1.0f);
    juce::TextEditor::paint (g);
}

void SarnikTextField::setTextToShowWhenEmpty (const juce::String& text, juce::Colour colour)
{
    // Kept here because paintOverChildren draws the hint itself and needs the colour.
    hintColour = colour;
    juce::TextEditor::setTextToShowWhenEmpty (text, colour);
}

void SarnikTextField::paintOverChildren (juce::Graphics& g)
{
    // This replaces the framework's method, so the outline call at the end has to be made here as
    // well. The hint area skips the border and the indents, so the hint starts where typed text
    // would.
    const auto hint = getTextToShowWhenEmpty();
    if (hint.isNotEmpty() && !hasKeyboardFocus (false) && getTotalNumChars() == 0)
    {
        const auto border = getBorder();
        const auto area = getLocalBounds()
                              .withTrimmedLeft (border.getLeft() + getLeftIndent())
                              .withTrimmedTop (border.getTop() + getTopIndent())
                              .withTrimmedRight (border.getRight());
        if (!area.isEmpty())
        {
            g.setColour (hintColour);
            g.setFont (getFont());
            g.drawText (hint, area, getJustificationType(), true);
        }
    }
    getLookAndFeel().drawTextEditorOutline (g, getWidth(), getHeight(), *this);
}

void SarnikTextField::enablementChanged()
{
    juce::TextEditor::enablementChanged();
    const auto textColour = colour (isEnabled() ? text : textFaint);
    // Text already in the field keeps the colour it was entered with, so it is recoloured as a
    // whole; the true makes later input use the colour too.
    applyColourToAllText (textColour, true);
}

SarnikToggle::SarnikToggle() : juce::Button ({})
{
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // Drawing is not clipped to the bounds. The focus ring with its stroke spans about 39.5 by
    // 25.5 px around the centre.
    setPaintingIsUnclipped (true);
}

SarnikToggle::~SarnikToggle()
{
    stopTimer();
}

void SarnikToggle::setOn (bool value, bool animate)
{
    // Sets the state without raising onToggle. The direct path also stops a running slide, whose
    // next tick would overwrite the position.
    on = value;
    const float target = on ? 1.0f : 0.0f;
    if (animate)
    {
        animateTo (target);
        return;
    }
    position = target;
    stopTimer();
    repaint();
}

void SarnikToggle::animateTo (float target)
{
    // The slide starts from where the knob is now, so a click in the middle of a slide turns it
    // back without a jump.
    from = position;
    to = target;
    startTime = juce::Time::getMillisecondCounter();
    startTimerHz (60);
}

void SarnikToggle::clicked()
{
    on = !on;
    animateTo (on ? 1.0f : 0.0f);
    // Called last, when the new state is set and the slide has begun.
    if (onToggle)
        onToggle (on);
}

void SarnikToggle::timerCallback()
{
    // The slide takes 180 ms and slows towards its end. After 90 ms t is 0.5 and the eased share
    // is 1 - 0.125 = 0.875, so a knob going from 0 to 1 stands at 0.875.
    const float t = juce::jlimit (0.0f, 1.0f, (float)(juce::Time::getMillisecondCounter() - startTime) / 180.0f);
    position = from + (to - from) * (1.0f - std::pow (1.0f - t, 3.0f));
    if (t >= 1.0f)
        stopTimer();
    repaint();
}

void SarnikToggle::paintButton (juce::Graphics& g, bool, bool)
{
    const float alpha = isEnabled() ? 1.0f : disabledAlpha;
    const float left = (float)getWidth() / 2.0f - 17.0f;
    const float top = (float)getHeight() / 2.0f - 10.0f;
    g.setColour (colour (line).interpolatedWith (colour (accent), position).withMultipliedAlpha (alpha));
    g.fillRoundedRectangle (left, top, 34.0f, 20.0f, 10.0f);
    g.setColour (colour (palette::text).withMultipliedAlpha (alpha));
    // The knob's left edge runs from 2 to 14 px; with its 18 px it keeps 2 px free at either end
    // of the 34 px track.
    g.fillEllipse (left + 2.0f + 12.0f * position, top + 1.0f, 18.0f, 18.0f);
    if (hasKeyboardFocus (true))
    {
        g.setColour (colour (accent));
        g.drawRoundedRectangle (left - 2.0f, top - 2.0f, 38.0f, 24.0f, 12.0f, 1.5f);
    }
}

namespace
{
void paintIconButtonBackground (juce::Graphics& g, juce::Component& button, bool highlighted, bool down)
{
    if (down)
    {
        g.setColour (colour (line));
        g.fillRoundedRectangle (button.getLocalBounds().toFloat(), 4.0f);
    }
    else if (highlighted)
    {
        g.setColour (juce::Colour (hoverVeil));
        g.fillRoundedRectangle (button.getLocalBounds().toFloat(), 4.0f);
    }
    // Both callers draw their sign right after this and rely on the colour set here.
    g.setColour (colour (highlighted || down ? palette::text : textDim));
}

void setUpIconButton (juce::Button& button, const juce::String& name)
{
    button.setName (name);
    button.setTooltip (name);
    // The title gives screen readers a name for a button that shows no text.
    button.setTitle (name);
    button.setMouseClickGrabsKeyboardFocus (false);
}
} // namespace

CloseButton::CloseButton() : juce::Button ({})
{
    setUpIconButton (*this, TRANS ("Close"));
}

void CloseButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    paintIconButtonBackground (g, *this, highlighted, down);
    const auto c = getLocalBounds().toFloat().getCentre();
    juce::Path cross;
    cross.startNewSubPath (c.x - 5.0f, c.y - 5.0f);
    cross.lineTo (c.x + 5.0f, c.y + 5.0f);
    cross.startNewSubPath (c.x + 5.0f, c.y - 5.0f);
    cross.lineTo (c.x - 5.0f, c.y + 5.0f);
    g.strokePath (cross, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

RevealButton::RevealButton() : juce::Button ({})
{
    setUpIconButton (*this, revealInFileBrowserLabel());
}

void RevealButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    paintIconButtonBackground (g, *this, highlighted, down);
    const auto c = getLocalBounds().toFloat().getCentre();
    g.strokePath (folderIconPath (false),
                  juce::PathStrokeType (1.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded),
                  juce::AffineTransform::translation (c.x - 8.0f, c.y - 5.0f));
}

VerticalResizer::VerticalResizer()
{
    setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
}

void VerticalResizer::paint (juce::Graphics& g)
{
    const bool active = isMouseOver() || dragging;
    const float x = (float)getWidth() / 2.0f - 1.0f;
    g.setColour (colour (active ? accent : lineHi));
    g.fillRect (x, 0.0f, 2.0f, (float)getHeight());
    g.setColour (colour (active ? onAccent : textDim));
    // The four dots are 5 px apart around the middle, at -7.5, -2.5, 2.5 and 7.5.
    for (int i = 0; i < 4; ++i)
        g.fillEllipse (x, (float)getHeight() / 2.0f - 1.0f + ((float)i - 1.5f) * 5.0f, 2.0f, 2.0f);
}

void VerticalResizer::mouseDown (const juce::MouseEvent& event)
{
    // Screen coordinates are used because the bar may itself move during the drag, which would
    // shift positions measured inside it.
    lastScreenX = event.getScreenX();
    dragging = true;
    repaint();
}

void VerticalResizer::mouseDrag (const juce::MouseEvent& event)
{
    if (!onDrag)
        return;
    const int now = event.getScreenX();
    // Each call gets the step since the last one, not the whole distance: from 500 to 503 and then
    // 510 it reports 3 and 7.
    onDrag (now - lastScreenX);
    lastScreenX = now;
}

void VerticalResizer::mouseUp (const juce::MouseEvent&)
{
    // Cleared before onDragEnd, which also follows a plain click without any movement.
    dragging = false;
    repaint();
    if (onDragEnd)
        onDragEnd();
}
} // namespace sarnik
