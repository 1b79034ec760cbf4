/*
 * Paints the push button and its two variants and keeps the state they are drawn from. The setters
 * store a value and repaint; paintButton then takes its colours from lookFor and its shrink from
 * pressAmount, and draws either a side panel glyph alone or an optional icon and the text.
 * buttonStateChanged starts a timer at a release, and timerCallback repaints until the animation
 * is over. In SarnikChoice a menu result goes through setSelectedIndex, which updates the text
 * before it calls onChange. GearButton replaces the painting with a tinted image.
 */
#include "UI/Controls/SarnikButton.h"

#include "UI/Look/SarnikLookAndFeel.h"

namespace sarnik
{
using namespace palette;

SarnikButton::SarnikButton (const juce::String& text, int buttonStyle) : juce::Button (text), style (buttonStyle)
{
    setButtonText (text);
    setWantsKeyboardFocus (true);
    // A click leaves the keyboard focus where it was, for example in a text field; the Tab key can
    // still reach the button.
    setMouseClickGrabsKeyboardFocus (false);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

SarnikButton::~SarnikButton()
{
    stopTimer();
}

void SarnikButton::setStyle (int value)
{
    style = value;
    repaint();
}

void SarnikButton::setSidebarGlyph (int value)
{
    sidebarGlyph = value;
    repaint();
}

void SarnikButton::setIcon (int value)
{
    icon = value;
    repaint();
}

void SarnikButton::setSelected (bool value)
{
    selected = value;
    repaint();
}

void SarnikButton::setSuccess (bool value)
{
    success = value;
    repaint();
}

void SarnikButton::setCompact (bool value)
{
    compact = value;
    repaint();
}

juce::Font SarnikButton::buttonFont() const
{
    // Bold text is wider, so a change of style, selection or compactness also changes
    // getIdealWidth; the setters only repaint, and the owner has to lay the button out again.
    return fontForText (uiFont (compact ? 11.0f : 13.0f, selected || style == 0 || style == 3), getButtonText());
}

int SarnikButton::getIdealWidth() const
{
    // A sidebar switch draws its glyph alone; its text is for the tooltip and the reader.
    if (sidebarGlyph == 1 || sidebarGlyph == 2)
        return 24;
    const int textWidth = (int)std::ceil (buttonFont().getStringWidthFloat (getButtonText()));
    // Must agree with the insets and the icon shift in paintButton. A text 60 wide in a compact
    // button without an icon gives 60 + 38 - 18 = 80; painting takes 9 off each side and leaves
    // 62. An icon adds the 18 that painting removes on its left.
    return textWidth + 38 + (compact ? 0 : 10) - (icon == 0 ? 18 : 0);
}

float SarnikButton::pressAmount() const
{
    if (isDown())
        return 1.0f;
    if (!animating)
        return 0.0f;
    // The unsigned difference stays right when the millisecond counter wraps round. Halfway, at 70
    // ms, t is 0.5 and the result 0.5 to the fourth power, about 0.06, so most of the return
    // happens early.
    const float t = juce::jlimit (0.0f, 1.0f, (float)(juce::Time::getMillisecondCounter() - releaseTime) / 140.0f);
    return std::pow (1.0f - t, 4.0f);
}

SarnikButton::Look SarnikButton::lookFor (bool hovered, bool pressed) const
{
    auto pick = [&] (juce::uint32 idle, juce::uint32 hover, juce::uint32 down) {
        // Pressed wins over hovered, as a pressed button is usually hovered too.
        return juce::Colour (pressed ? down : hovered ? hover : idle);
    };

    // The order of these tests decides which state shows: success hides selection and style, and a
    // selected button takes the accent colours even when its style is 3.
    if (success)
        return {colour (panelLight), colour (good), colour (good)};
    if (selected || style == 0)
        return {pick (accent, accentHi, accentDark), colour (accentDark), colour (onAccent)};
    if (style == 3)
        return {pick (0xffa83a3a, 0xffc04a4a, 0xff7f2a2a), juce::Colour (0xff7f2a2a), juce::Colour (0xfff6ecec)};
    if (style == 1)
        return {colour (panelLight), pick (line, lineHi, accentDark), colour (palette::text)};
    return {hovered ? colour (panel) : juce::Colours::transparentBlack, juce::Colours::transparentBlack,
            (hovered || pressed) ? colour (palette::text) : colour (textDim)};
}

void SarnikButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const bool enabled = isEnabled();
    // A disabled button keeps its idle colours and is drawn with less alpha instead.
    const bool hovered = enabled && highlighted;
    const bool pressed = enabled && down;
    const float alpha = enabled ? 1.0f : disabledAlpha;
    const auto look = lookFor (hovered, pressed);

    const auto bounds = getLocalBounds().toFloat();
    // A full press draws the box at 97 % of its size; the text, icon and focus ring keep theirs.
    const float scale = 1.0f - 0.03f * pressAmount();
    const auto box = bounds.withSizeKeepingCentre (bounds.getWidth() * scale, bounds.getHeight() * scale);

    g.setColour (look.fill.withMultipliedAlpha (alpha));
    g.fillRoundedRectangle (box, 5.0f);
    g.setColour (look.outline.withMultipliedAlpha (alpha));
    // The half pixel inset keeps the 1 pixel stroke inside the box instead of half outside it.
    g.drawRoundedRectangle (box.getX() + 0.5f, box.getY() + 0.5f, box.getWidth() - 1.0f, box.getHeight() - 1.0f, 5.0f,
                            1.0f);

    // The ring shows only for focus that came by the Tab key, so focus set in another way doesn't
    // draw it.
    if (enabled && focusFromTab)
    {
        g.setColour (colour (accent));
        g.drawRoundedRectangle (bounds.reduced (1.5f), 5.0f, 1.0f);
    }

    auto textColour = look.text.withMultipliedAlpha (alpha);
    if (sidebarGlyph == 1 || sidebarGlyph == 2)
    {
        g.setColour (textColour);
        const auto centre = bounds.getCentre();
        const juce::Rectangle<float> glyph (centre.x - 7.0f, centre.y - 6.0f, 14.0f, 12.0f);
        // Glyph 1 fills the left 5 pixels of the frame, with round corners on the outer side only;
        // glyph 2 leaves them empty and draws a line at their right edge instead.
        if (sidebarGlyph == 1)
        {
            juce::Path left;
            left.addRoundedRectangle (glyph.getX(), glyph.getY(), 5.0f, glyph.getHeight(), 2.0f, 2.0f, true, false,
                                      true, false);
            g.fillPath (left);
        }
        g.drawRoundedRectangle (glyph, 2.0f, 1.5f);
        if (sidebarGlyph == 2)
        {
            juce::Path divider;
            divider.startNewSubPath (glyph.getX() + 5.0f, glyph.getY());
            divider.lineTo (glyph.getX() + 5.0f, glyph.getBottom());
            g.strokePath (divider,
                          juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }
        // The text and icon are skipped, which is why getIdealWidth returns a fixed 24 for these
        // glyphs.
        return;
    }

    g.setFont (buttonFont());
    auto area = getLocalBounds().toFloat().reduced (compact ? 9.0f : 14.0f, compact ? 0.0f : 7.0f);
    area.setSize (juce::jmax (0.0f, area.getWidth()), juce::jmax (0.0f, area.getHeight()));
    const float left = area.getX();
    const float cy = bounds.getCentreY();
    const juce::PathStrokeType rounded (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    if (icon != 0)
    {
        g.setColour (textColour);
        juce::Path p;
        // Takes coordinates in a square of 14 units whose left edge is at left and whose middle
        // height is cy: y 7 lands on cy. It only adds to the path, so the case has to stroke p
        // afterwards.
        auto gridLine = [&] (float x1, float y1, float x2, float y2)
        {
            p.startNewSubPath (left + x1, cy - 7.0f + y1);
            p.lineTo (left + x2, cy - 7.0f + y2);
        };
        switch (icon)
        {
        case 1:
            p.startNewSubPath (left + 8.0f, cy - 4.0f);
            p.lineTo (left + 4.0f, cy);
            p.lineTo (left + 8.0f, cy + 4.0f);
            g.strokePath (p, rounded);
            break;
        case 2:
            // Three dots: more actions.
            for (int i = 0; i < 3; ++i)
                g.fillEllipse (left + 1.5f + 4.5f * (float)i, cy - 1.25f, 2.5f, 2.5f);
            break;
        case 3:
        {
            const float heights[] = {5.0f, 9.0f, 12.0f, 8.0f, 5.0f};
            for (int i = 0; i < 5; ++i)
                g.fillRoundedRectangle (left + 2.5f * (float)i, cy - heights[i] / 2.0f, 1.5f, heights[i], 0.75f);
            break;
        }
        case 4:
            // This icon stays dim whatever the state, unlike the others, which follow the text
            // colour or set their own.
            drawStrokeIcon (g, icons::textSize, {left, cy - 6.5f, 13.0f, 13.0f},
                            colour (textDim).withMultipliedAlpha (alpha));
            break;
        case 5:
        case 6:
        {
            // Both icons share the tray drawn below; 5 has an arrow pointing down into it and 6
            // one pointing up out of it.
            if (icon == 5)
            {
                gridLine (7, 1, 7, 9);
                p.startNewSubPath (left + 3.5f, cy - 7.0f + 5.5f);
                p.lineTo (left + 7.0f, cy - 7.0f + 9.0f);
                p.lineTo (left + 10.5f, cy - 7.0f + 5.5f);
            }
            else
            {
                gridLine (7, 9, 7, 1);
                p.startNewSubPath (left + 3.5f, cy - 7.0f + 4.5f);
                p.lineTo (left + 7.0f, cy - 7.0f + 1.0f);
                p.lineTo (left + 10.5f, cy - 7.0f + 4.5f);
            }
            p.startNewSubPath (left + 1.5f, cy - 7.0f + 9.5f);
            p.lineTo (left + 1.5f, cy - 7.0f + 12.5f);
            p.lineTo (left + 12.5f, cy - 7.0f + 12.5f);
            p.lineTo (left + 12.5f, cy - 7.0f + 9.5f);
            g.strokePath (p, juce::PathStrokeType (1.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
            break;
        }
        case 7:
            gridLine (7, 2, 7, 12);
            gridLine (2, 7, 12, 7);
            g.strokePath (p, juce::PathStrokeType (1.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
            break;
        case 8:
            addSparkle (p, 5.0f, 1.5f, 5.0f);
            addSparkle (p, 10.0f, -4.0f, 2.5f);
            // The shapes are added relative to 0, 0, so the translation has to move them to the
            // icon's place.
            g.fillPath (p, juce::AffineTransform::translation (left, cy));
            break;
        case 9:
            p.startNewSubPath (left + 1.0f, cy);
            p.lineTo (left + 5.0f, cy + 4.0f);
            p.lineTo (left + 11.0f, cy - 4.0f);
            // Changing textColour rather than just the brush makes the label after the check mark
            // take the same colour.
            textColour = colour (good).withMultipliedAlpha (alpha);
            g.setColour (textColour);
            g.strokePath (p, juce::PathStrokeType (1.8f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
            break;
        // Any other number that isn't 0 ends here and gets three dots, larger than those of icon
        // 2.
        default:
            for (float x : {1.0f, 5.0f, 9.0f})
                g.fillEllipse (left + x, cy - 1.5f, 3.0f, 3.0f);
            break;
        }
        // The same 18 that getIdealWidth allows for an icon. The text is then centred in the rest,
        // not in the whole button.
        const float shift = juce::jmin (18.0f, area.getWidth());
        area.removeFromLeft (shift);
    }

    g.setColour (textColour);
    g.drawFittedText (getButtonText(), area.toNearestInt(), juce::Justification::centred, 1, 1.0f);
}

void SarnikButton::buttonStateChanged()
{
    // A new press cuts off a running release animation, as pressAmount is 1 while the button is
    // down.
    if (isDown())
    {
        wasDown = true;
        animating = false;
        stopTimer();
    }
    else if (wasDown)
    {
        wasDown = false;
        animating = true;
        releaseTime = juce::Time::getMillisecondCounter();
        startTimerHz (60);
    }
    repaint();
}

void SarnikButton::timerCallback()
{
    // repaint only marks the button for drawing, so the last one, asked for before animating is
    // cleared, is drawn at full size.
    repaint();
    if (juce::Time::getMillisecondCounter() - releaseTime >= 140)
    {
        animating = false;
        stopTimer();
    }
}

void SarnikButton::focusGained (FocusChangeType cause)
{
    // Remembers how the focus came, since having the focus alone doesn't draw the ring.
    focusFromTab = cause == focusChangedByTabKey;
    repaint();
}

void SarnikButton::focusLost (FocusChangeType)
{
    focusFromTab = false;
    repaint();
}

// The label stays as the accessible title and as the start of the tooltip; updateText replaces it
// as the button's text with the chosen item or the caption.
SarnikChoice::SarnikChoice (const juce::String& labelText) : SarnikButton (labelText, 1), label (labelText)
{
    setTitle (labelText);
    updateText();
}

// Replaces the list and makes each item selectable again, so setItemEnabled has to be called after
// it. An index outside the list leaves nothing chosen, and the caption shows. onChange isn't
// called.
void SarnikChoice::setItems (const juce::StringArray& texts, int index)
{
    items = texts;
    enabled.clearQuick();
    for (int i = 0; i < items.size(); ++i)
        enabled.add (true);
    chosen = index >= 0 && index < items.size() ? index : -1;
    updateText();
}

void SarnikChoice::setCaption (const juce::String& text)
{
    caption = text;
    updateText();
}

void SarnikChoice::setItemEnabled (int index, bool isEnabled)
{
    // Disabling the chosen item leaves it chosen; it only stops later selection.
    if (index >= 0 && index < enabled.size())
        enabled.set (index, isEnabled);
}

juce::String SarnikChoice::getSelectedText() const
{
    return chosen >= 0 ? items[chosen] : juce::String();
}

void SarnikChoice::setSelectedIndex (int index)
{
    // Choosing the present item again is ignored, so onChange reports changes only. This also
    // keeps a handler that sets the same index from calling itself without end.
    if (index < 0 || index >= items.size() || !enabled[index] || index == chosen)
        return;
    chosen = index;
    updateText();
    // Called last, so a handler already reads the new index and text.
    if (onChange)
        onChange (index);
}

void SarnikChoice::updateText()
{
    const auto shown = chosen >= 0 ? items[chosen] : caption;
    setButtonText (shown);
    setTooltip (label + ": " + shown);
    setDescription (label + ": " + shown);
    repaint();
}

juce::PopupMenu SarnikChoice::buildMenu() const
{
    juce::PopupMenu menu;
    for (int i = 0; i < items.size(); ++i)
        menu.addItem (i + 1, items[i], enabled[i], i == chosen);
    return menu;
}

void SarnikChoice::clicked()
{
    // The menu answers later, when the button may be gone; the safe pointer is then null and the
    // result is dropped. A result of 3 selects index 2.
    juce::Component::SafePointer<SarnikChoice> self (this);
    buildMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                               [self] (int result)
                               {
                                   if (self != nullptr && result != 0)
                                       self->setSelectedIndex (result - 1);
                               });
}

GearButton::GearButton() : SarnikButton ({}, 1)
{
    const auto name = TRANS ("Settings");
    setTitle (name);
    setTooltip (name);
    setDescription (name);
}

void GearButton::setImage (const juce::Image& image)
{
    picture = image;
    repaint();
}

void GearButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    // Until setImage provides a picture the button draws nothing, not even a background.
    if (picture.isNull())
        return;
    const bool hovered = isEnabled() && highlighted;
    g.setColour (colour (hovered ? palette::text : textDim));
    auto area = getLocalBounds().reduced (5);
    area.setSize (juce::jmax (0, area.getWidth()), juce::jmax (0, area.getHeight()));
    // The final true uses the image's alpha as a mask for the current colour, so the picture's own
    // colours don't show and hovering can tint it.
    g.drawImageWithin (picture, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                       juce::RectanglePlacement::centred, true);
}
} // namespace sarnik
