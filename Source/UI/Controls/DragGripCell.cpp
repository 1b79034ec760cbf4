#include "UI/Controls/DragGripCell.h"

namespace sarnik
{
void drawGripDots (juce::Graphics& g, juce::Rectangle<float> area, bool active, std::optional<juce::Colour> colour,
                   float scale)
{
    g.setColour (colour.value_or (juce::Colour (active ? 0xffff8c00 : 0xff8b9099)));
    const auto centre = area.getCentre();
    const float size = 4.0f * scale;
    for (const float dx : {-3.0f, 3.0f})
        for (const float dy : {-6.0f, 0.0f, 6.0f})
            g.fillEllipse (centre.x + dx * scale - size / 2.0f, centre.y + dy * scale - size / 2.0f, size, size);
}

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
        drawGripDots (g, getLocalBounds().toFloat(), hover);
}
} // namespace sarnik
