/*
 * Holds the building parts of the settings window: a sidebar of pages, a row with title,
 * description and control, and helpers for page layout and tooltips. In the sidebar, clicks and
 * arrow keys both go through select, the one place that calls onChange. In a row the control's
 * shown width comes first, and the text areas follow from it, so title, description and control
 * share the same numbers. Painting works these areas out anew each time instead of storing them.
 */
#include "UI/Controls/SettingsControls.h"

#include "Core/Platform/TextCase.h"
#include "UI/Controls/SarnikButton.h"
#include "UI/Look/Palette.h"
#include "UI/Look/SarnikLookAndFeel.h"
#include "UI/Look/TextWrap.h"

#include <cmath>

namespace sarnik
{
using namespace palette;

SettingsSidebar::SettingsSidebar()
{
    setWantsKeyboardFocus (true);
    juce::Component::setTitle (TRANS ("Settings"));
}

void SettingsSidebar::setItems (const juce::StringArray& texts)
{
    items = texts;
    // An index that no longer fits falls back to the first item without calling onChange. With an
    // empty list it is still 0, which is why paint checks the range before drawing the focus
    // frame.
    if (selected < 0 || selected >= items.size())
        selected = 0;
    repaint();
}

void SettingsSidebar::setHints (const juce::StringArray& texts)
{
    hints = texts;
    repaint();
}

// Sets the selection from code and stays silent, unlike select; an index out of range changes
// nothing.
void SettingsSidebar::setSelectedIndex (int index)
{
    if (index < 0 || index >= items.size())
        return;
    selected = index;
    repaint();
}

juce::Rectangle<int> SettingsSidebar::rowBounds (int index) const
{
    // Rows are 30 px high at steps of 32, so row 2 covers y 80 to 109 and 2 px stay free below it.
    return {10, 16 + 32 * index, juce::jmax (0, getWidth() - 20), 30};
}

void SettingsSidebar::select (int index)
{
    // Arrow keys pass selected - 1 or + 1 unchecked; this test stops them at both ends and keeps a
    // click on the current row from reporting a change.
    if (index < 0 || index >= items.size() || index == selected)
        return;
    selected = index;
    repaint();
    if (onChange)
        onChange (index);
}

void SettingsSidebar::mouseDown (const juce::MouseEvent& event)
{
    grabKeyboardFocus();
    const auto p = event.getPosition();
    // The side margins of 10 px match rowBounds. A click there, or in the gap between two rows,
    // takes the focus but selects nothing.
    if (p.x < 10 || p.x >= getWidth() - 10)
        return;
    for (int i = 0; i < items.size(); ++i)
    {
        const int top = rowBounds (i).getY();
        if (p.y >= top && p.y < top + 30)
        {
            select (i);
            return;
        }
    }
}

bool SettingsSidebar::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::upKey)
    {
        select (selected - 1);
        // The key counts as used even at the end of the list, so it does not travel on to a parent
        // component.
        return true;
    }
    if (key == juce::KeyPress::downKey)
    {
        select (selected + 1);
        return true;
    }
    return false;
}

void SettingsSidebar::focusGained (FocusChangeType)
{
    // The focus frame is drawn in paint, so gaining or losing the focus needs a repaint.
    repaint();
}

void SettingsSidebar::focusLost (FocusChangeType)
{
    repaint();
}

void SettingsSidebar::paint (juce::Graphics& g)
{
    g.fillAll (colour (panelDark));
    g.setColour (colour (line));
    g.fillRect (getWidth() - 1, 0, 1, getHeight());

    for (int i = 0; i < items.size(); ++i)
    {
        const auto row = rowBounds (i);
        const bool current = i == selected;
        if (current)
        {
            g.setColour (colour (accent));
            g.fillRoundedRectangle (row.toFloat(), 5.0f);
        }
        g.setColour (colour (current ? onAccent : text));
        g.setFont (uiFont (13.0f, current));
        g.drawText (items[i], 22, row.getY(), getWidth() - 32, 30, juce::Justification::centredLeft, true);
        // There may be fewer hints than items; a missing or empty one draws nothing.
        if (i < hints.size() && hints[i].isNotEmpty())
        {
            g.setColour (colour (current ? onAccent : textFaint));
            g.setFont (uiFont (11.0f, false));
            g.drawText (hints[i], 10, row.getY(), getWidth() - 32, 30, juce::Justification::centredRight, false);
        }
    }

    if (hasKeyboardFocus (false) && selected >= 0 && selected < items.size())
    {
        const int top = rowBounds (selected).getY();
        g.setColour (colour (accentHi));
        g.drawRoundedRectangle (juce::Rectangle<int> (11, top + 1, getWidth() - 22, 28).toFloat(), 5.0f, 1.0f);
    }
}

void SettingRow::setTitle (const juce::String& text)
{
    title = text;
    updateAccessibleTexts();
    // The title's width can change the width of a button control, so the row is laid out again. A
    // description has no such effect and needs only a repaint.
    resized();
    repaint();
}

void SettingRow::setDescription (const juce::String& text)
{
    description = text;
    updateAccessibleTexts();
    repaint();
}

void SettingRow::updateAccessibleTexts()
{
    // The call must name the base class: SettingRow's own setTitle calls this method, so an
    // unqualified call would never end.
    juce::Component::setTitle (title);
    juce::Component::setDescription (description.isEmpty() ? title : title + ". " + description);
}

void SettingRow::setSeparator (bool on)
{
    separator = on;
    repaint();
}

void SettingRow::setControl (juce::Component* component, int width, int height)
{
    // The old control is only detached, not deleted. A null component leaves the row without a
    // control, and a height of 0 or less means 28 px.
    if (control != nullptr)
        removeChildComponent (control);
    control = component;
    controlWidth = width;
    controlHeight = height > 0 ? height : 28;
    if (control != nullptr)
        addAndMakeVisible (control);
    resized();
}

int SettingRow::shownControlWidth() const
{
    // A button gives its title the room it lacks, down to its text's own width.
    auto* button = dynamic_cast<SarnikButton*> (control);
    if (button == nullptr)
        return controlWidth;
    // In a row of 400 px with a title of 250, a button set to 160 with an ideal width of 90 is
    // shown at 400 - 250 - 6 = 144. A title of 330 would leave 64, so the button stops at 90. The
    // inner jmin keeps the lower limit from passing the upper one.
    const int wanted = getWidth() - (int) std::ceil (uiFont (13.0f, false).getStringWidthFloat (title)) - 6;
    return juce::jlimit (juce::jmin (controlWidth, button->getIdealWidth()), controlWidth, wanted);
}

int SettingRow::descriptionLines() const
{
    if (description.isEmpty())
        return 0;
    const int width = juce::jmax (0, getWidth() - shownControlWidth() - 6);
    const auto font = fontForText (uiFont (11.0f, false), description);
    // Two is the most a row shows, however long the text is.
    return font.getStringWidthFloat (description) <= (float) width ? 1 : 2;
}

juce::Rectangle<int> SettingRow::titleArea() const
{
    const int lines = descriptionLines();
    const int textHeight = lines == 0 ? 20 : lines == 1 ? 38 : 20 + 28;
    const int y0 = juce::jmax (0, (getHeight() - textHeight) / 2);
    return {0, y0, juce::jmax (0, getWidth() - shownControlWidth() - 6), 20};
}

juce::Rectangle<int> SettingRow::descriptionArea() const
{
    const auto titleBox = titleArea();
    const int lines = descriptionLines();
    return {0, titleBox.getBottom(), titleBox.getWidth(), lines == 2 ? 28 : lines == 1 ? 18 : 0};
}

void SettingRow::paint (juce::Graphics& g)
{
    const float alpha = isEnabled() ? 1.0f : disabledAlpha;
    const auto titleBox = titleArea();
    g.setColour (colour (text).withMultipliedAlpha (alpha));
    g.setFont (uiFont (13.0f, false));
    g.drawText (title, titleBox, juce::Justification::centredLeft, true);
    if (description.isNotEmpty())
    {
        g.setColour (colour (textDim).withMultipliedAlpha (alpha));
        g.setFont (uiFont (11.0f, false));
        const auto box = descriptionArea();
        if (descriptionLines() == 1)
            g.drawText (description, box, juce::Justification::centredLeft, true);
        else
            drawWrappedText (g, description, box, juce::Justification::topLeft, 2);
    }
    if (separator)
    {
        g.setColour (colour (line));
        g.fillRect (0, getHeight() - 1, getWidth(), 1);
    }
}

void SettingRow::resized()
{
    if (control == nullptr)
        return;
    const int shown = shownControlWidth();
    // A control of up to 240 px that fits the row ends flush at its right edge: 100 px in a row of
    // 400 starts at 300.
    const int r = juce::jmin (getWidth(), 240, shown);
    control->setBounds (getWidth() - r + (r - shown) / 2, (getHeight() - controlHeight) / 2, shown, controlHeight);
}

juce::Rectangle<int> drawPageHeader (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& title,
                                     const juce::String& description)
{
    const int x = area.getX(), y = area.getY(), w = area.getWidth();
    const auto titleFont = uiFont (19.0f, false);
    const int titleWidth = juce::jmin (w, (int) std::ceil (titleFont.getStringWidthFloat (title)) + 1);
    g.setFont (titleFont);
    g.setColour (colour (text));
    g.drawText (title, x, y, titleWidth, 26, juce::Justification::bottomLeft, false);

    // The gap shrinks when the title leaves less than 12 px, so the description's width never
    // turns negative.
    const int gap = juce::jmin (12, w - titleWidth);
    g.setFont (uiFont (11.0f, false));
    g.setColour (colour (textDim));
    g.drawText (description, x + titleWidth + gap, y, w - titleWidth - gap, 24, juce::Justification::bottomLeft, true);

    // The result is the area below 38 px of header. Both cuts are limited to the height at hand,
    // so a low area comes back empty.
    area.removeFromTop (juce::jmin (32, area.getHeight()));
    area.removeFromTop (juce::jmin (6, area.getHeight()));
    return area;
}

void drawSectionTitle (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text)
{
    g.setColour (colour (textDim));
    g.setFont (uiFont (11.0f, true));
    // The lowest 6 px stay free of text because the line runs along the bottom: in an area 24 px
    // high the text has the upper 18 and the line is at 23.
    g.drawText (upperCaseText (text), area.withTrimmedBottom (juce::jmin (6, area.getHeight())),
                juce::Justification::bottomLeft, false);
    if (area.getHeight() > 0)
    {
        g.setColour (colour (line));
        g.fillRect (area.getX(), area.getBottom() - 1, area.getWidth(), 1);
    }
}

juce::Rectangle<int> pageContentArea (juce::Rectangle<int> bounds)
{
    // Margins are 24 px at the sides and 18 above and below, so 600 x 400 gives 552 x 364; smaller
    // bounds give a size of 0, not a negative one.
    return {bounds.getX() + 24, bounds.getY() + 18, juce::jmax (0, bounds.getWidth() - 48),
            juce::jmax (0, bounds.getHeight() - 36)};
}

void showWindowTooltips (std::unique_ptr<juce::TooltipWindow>& tips, juce::Component& body, bool on)
{
    // Switching on twice keeps the existing window. The caller's pointer owns it, and resetting
    // that pointer removes the tooltips; 700 is the delay in milliseconds.
    if (!on)
        tips.reset();
    else if (tips == nullptr)
        tips = std::make_unique<juce::TooltipWindow> (&body, 700);
}
} // namespace sarnik
