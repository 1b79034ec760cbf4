/*
 * Shows a wrapping strip of filter chips and reports clicks on them through two callbacks. No
 * rectangles are stored: chipBounds works them out from the entries and a width, and the height,
 * the hit test and the painting all start from it, so they agree. Everywhere chip 0 is "All" and
 * chip i stands for entry i - 1. A click changes nothing here; the selected look changes when
 * setEntries brings new entries.
 */
#include "UI/Views/Library/DawFilterBar.h"

#include "App/Shell/InterfaceNumbers.h"
#include "UI/Look/SarnikLookAndFeel.h"

#include <cmath>

namespace sarnik
{
namespace
{
int textWidth (const juce::String& text, float size, bool bold)
{
    // Two spare pixels on top of the rounding up, as these texts are drawn without an ellipsis.
    return (int) std::ceil (uiFont (size, bold).getStringWidthFloat (text)) + 2;
}
} // namespace

DawFilterBar::DawFilterBar() = default;

void DawFilterBar::setEntries (std::vector<DawFilterEntry> entries, int newTotal)
{
    chips = std::move (entries);
    total = newTotal;
    // The old index could point at another entry or past the end of the new list, so the highlight
    // goes until the mouse moves again.
    hoverChip = -1;
    repaint();
}

std::vector<juce::Rectangle<int>> DawFilterBar::chipBounds (int w) const
{
    std::vector<juce::Rectangle<int>> bounds;
    if (chips.empty())
        return bounds;
    int x = 8, y = 6;
    // The 26 covers the 10 px left inset, the 6 px gap between label and number, and 10 px at the
    // right.
    const int all = textWidth (TRANS ("All"), 11.0f, true) + textWidth (juce::String (total), 10.0f, false) + 26;
    bounds.push_back ({x, y, all, 24});
    x += all + 4;
    for (const auto& chip : chips)
    {
        // The number starts 34 px in, after the 7 px inset, the 22 px badge and a 5 px gap; 7 px
        // remain at its right.
        const int width = textWidth (juce::String (chip.count), 10.0f, false) + 41;
        // A chip at the row's start never wraps, however narrow the bar. With w = 200 the limit is
        // 192: after "All" at 60 wide, one entry of 60 ends at 132, and the next would end at 196
        // and moves to y = 34.
        if (x > 8 && x + width > w - 8)
        {
            x = 8;
            y += 28;
        }
        bounds.push_back ({x, y, width, 24});
        x += width + 4;
    }
    return bounds;
}

int DawFilterBar::preferredHeight (int width) const
{
    const auto bounds = chipBounds (width);
    // The last chip is always in the lowest row. One row gives 6 + 24 + 7 = 37, which includes the
    // 1 px line paint draws along the bottom.
    return bounds.empty() ? 0 : bounds.back().getBottom() + 7;
}

int DawFilterBar::chipAt (juce::Point<int> point) const
{
    const auto bounds = chipBounds (getWidth());
    for (size_t i = 0; i < bounds.size(); ++i)
        if (bounds[i].contains (point))
            return (int) i;
    return -1;
}

void DawFilterBar::mouseMove (const juce::MouseEvent& e)
{
    const int chip = chipAt (e.getPosition());
    // Repaints only when the mouse crosses into another chip, not on each move.
    if (chip != hoverChip)
    {
        hoverChip = chip;
        repaint();
    }
}

void DawFilterBar::mouseExit (const juce::MouseEvent&)
{
    hoverChip = -1;
    repaint();
}

void DawFilterBar::mouseUp (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown() || e.mods.isPopupMenu())
        return;
    // The chip under the release point counts, wherever the button went down.
    const int chip = chipAt (e.getPosition());
    if (chip == 0 && onAllClicked)
        onAllClicked();
    else if (chip > 0 && onDawClicked)
        onDawClicked (chips[(size_t) chip - 1].key);
}

juce::MouseCursor DawFilterBar::getMouseCursor()
{
    return chipAt (getMouseXYRelative()) >= 0 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor;
}

juce::String DawFilterBar::getTooltip()
{
    const int chip = chipAt (getMouseXYRelative());
    // Leaves out both "All" and the space between chips.
    if (chip < 1)
        return {};
    const auto& entry = chips[(size_t) chip - 1];
    // The singular is a text of its own for translation, and the name is put in after the count.
    return (entry.count == 1 ? TRANS ("NAME: 1 project")
                             : interfaceCountedText (TRANS ("NAME: COUNT projects"), entry.count))
        .replace ("NAME", dawDisplayName (entry.key));
}

void DawFilterBar::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1a1d21));
    g.setColour (juce::Colour (0xff333840));
    g.fillRect (0, getHeight() - 1, getWidth(), 1);
    g.fillRect (getWidth() - 1, 0, 1, getHeight());
    const auto bounds = chipBounds (getWidth());
    if (bounds.empty())
        return;

    bool anySelected = false;
    for (const auto& chip : chips)
        anySelected = anySelected || chip.selected;
    // "All" has no flag of its own: it is lit exactly when no entry is selected.
    const bool active = !anySelected;
    const bool hovered = hoverChip == 0;
    const auto all = bounds[0].toFloat();
    g.setColour (juce::Colour (!active ? 0xff212429 : hovered ? 0xffffa12e : 0xffff8c00));
    g.fillRoundedRectangle (all, 12.0f);
    if (!active)
    {
        g.setColour (juce::Colour (hovered ? 0xffff8c00 : 0xffa85c00));
        g.drawRoundedRectangle (all.reduced (0.5f), 12.0f, 1.0f);
    }
    const auto allText = TRANS ("All");
    const int allWidth = textWidth (allText, 11.0f, true);
    g.setFont (uiFont (11.0f, true));
    g.setColour (juce::Colour (active ? 0xff1c1206 : 0xffe6e8ea));
    g.drawText (allText, bounds[0].getX() + 10, bounds[0].getY(), juce::jmin (allWidth, bounds[0].getWidth() - 10), 24,
                juce::Justification::centredLeft, false);
    g.setFont (uiFont (10.0f, false));
    g.setColour (juce::Colour (active ? 0xff1c1206 : 0xff8b9099));
    const int countX = bounds[0].getX() + 10 + allWidth + 6;
    g.drawText (juce::String (total), countX, bounds[0].getY(), juce::jmax (0, bounds[0].getRight() - countX - 6), 24,
                juce::Justification::centredLeft, false);

    for (size_t i = 0; i < chips.size(); ++i)
    {
        const auto& entry = chips[i];
        // Offset by one because bounds[0] belongs to "All".
        const auto r = bounds[i + 1];
        g.setColour (juce::Colour (entry.selected ? 0xff2a1f10 : 0xff212429));
        g.fillRoundedRectangle (r.toFloat(), 12.0f);
        if (entry.selected || hoverChip == (int) i + 1)
        {
            g.setColour (juce::Colour (entry.selected ? 0xffff8c00 : 0xff454b56));
            g.drawRoundedRectangle (r.toFloat().reduced (0.5f), 12.0f, 1.0f);
        }
        drawDawBadge (g, {(float) r.getX() + 7.0f, (float) r.getY() + r.getHeight() / 2.0f - 7.0f, 22.0f, 14.0f},
                      entry.key, 9.0f);
        g.setFont (uiFont (10.0f, false));
        g.setColour (juce::Colour (entry.selected ? 0xffff8c00 : 0xff8b9099));
        g.drawText (juce::String (entry.count), r.getX() + 34, r.getY(), juce::jmax (r.getWidth() - 34, 0), r.getHeight(),
                    juce::Justification::centredLeft, false);
    }
}
} // namespace sarnik
