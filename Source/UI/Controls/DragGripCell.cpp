/*
 * Turns a press and a short movement on a table cell into one drag request for the row's key.
 * setItem binds the cell to a row, and the mouse methods carry the press from there to onDrag.
 */
#include "UI/Controls/DragGripCell.h"

#include "UI/Look/Glyphs.h"

namespace sarnik
{
void DragGripCell::setItem (const juce::String& newKey, bool canDrag)
{
    if (newKey != key)
    {
        // The table reuses the cell for another row: the mouse state was the old row's.
        hover = false;
        pressed = false;
        dragStarted = false;
    }
    key = newKey;
    enabled = canDrag;
    setTitle (newKey);
    repaint();
}

void DragGripCell::mouseEnter (const juce::MouseEvent&)
{
    hover = true;
    repaint();
}

void DragGripCell::mouseExit (const juce::MouseEvent&)
{
    hover = false;
    repaint();
}

void DragGripCell::mouseDown (const juce::MouseEvent& event)
{
    pressed = enabled;
    dragStarted = false;
    if (enabled && onPress)
        onPress (event);
}

void DragGripCell::mouseDrag (const juce::MouseEvent& event)
{
    // The flag is set before onDrag runs, so further movement in the same press can't ask twice.
    // Movement under 6 pixels still counts as a click.
    if (!pressed || dragStarted || event.getDistanceFromDragStart() < 6 || !onDrag)
        return;
    dragStarted = true;
    onDrag (key);
}

void DragGripCell::mouseUp (const juce::MouseEvent&)
{
    pressed = false;
    dragStarted = false;
}

void DragGripCell::paint (juce::Graphics& g)
{
    if (enabled)
        drawGripDots (g, getLocalBounds().toFloat(), hover, std::nullopt, 1.0f);
}
} // namespace sarnik
