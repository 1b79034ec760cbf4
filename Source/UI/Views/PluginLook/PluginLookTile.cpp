/*
 * Draws the clickable picture tile of a track row and holds its state and image. setState decides
 * together whether the repaint timer runs, which cursor shows and which colours paint picks. The
 * tile does not change state by itself: a click only calls onClick, and the new state and picture
 * come in through the setters.
 */
#include "UI/Views/PluginLook/PluginLookTile.h"

#include "UI/Look/SarnikLookAndFeel.h"
#include "UI/Views/DrawingHelpers.h"

#include <algorithm>
#include <cmath>

namespace sarnik
{
PluginLookTile::PluginLookTile()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

PluginLookTile::~PluginLookTile() = default;

void PluginLookTile::setState (int newState)
{
    state = newState;
    // Only the making state is animated; the timer just repaints, and paint takes the border
    // position from the clock, so late ticks do not slow it.
    if (state == making)
        startTimerHz (30);
    else
        stopTimer();
    setMouseCursor (state == unavailable ? juce::MouseCursor::NormalCursor : juce::MouseCursor::PointingHandCursor);
    repaint();
}

void PluginLookTile::setPicture (const juce::Image& image)
{
    picture = image;
    repaint();
}

void PluginLookTile::mouseUp (const juce::MouseEvent& event)
{
    if (state == unavailable)
        return;
    // A press that is released outside the tile does nothing.
    if (getLocalBounds().contains (event.getPosition()) && onClick)
        onClick();
}

int PluginLookTile::tileWidth()
{
    // A label 43.2 px wide gives 44 + 6 = 50, one of 20 px gives 26 and so the minimum of 40.
    return juce::jmax (40, (int) std::ceil (uiFont (10.0f, true).getStringWidthFloat (TRANS ("Look"))) + 6);
}

void PluginLookTile::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const float x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();
    const bool hot = isMouseOver() && state != unavailable;

    g.setColour (juce::Colour (hot ? 0xff1a1d21 : state == unavailable ? 0xff212429 : 0xff121417));
    g.fillRoundedRectangle (bounds, 5.0f);
    g.setColour (juce::Colour (state == making ? 0xffff8c00 : hot ? 0xff454b56 : 0xff333840));
    g.drawRoundedRectangle ({ x + 0.5f, y + 0.5f, std::max (0.0f, w - 1.0f), std::max (0.0f, h - 1.0f) }, 5.0f, 1.0f);

    if (state == making)
    {
        // One round per second: at 2250 ms the phase is 0.25 and the arc runs to 0.375. Late in a
        // round the end passes 1.
        const float phase = (float) std::fmod (juce::Time::getMillisecondCounterHiRes() / 1000.0, 1.0);
        strokeBorderProgress (g, bounds, 5.0f, phase, phase + 0.125f, juce::Colour (0xffffa12e), 1.5f);
    }

    // A ready tile without a valid image falls through to the icon and label.
    if (state == ready && picture.isValid())
    {
        g.drawImageWithin (picture, 3, 3, std::max (0, getWidth() - 6), std::max (0, getHeight() - 6),
                           juce::RectanglePlacement::centred);
        return;
    }

    const auto colour = juce::Colour (state == unavailable ? 0xff6a7078
                                      : state == making    ? 0xffff8c00
                                      : hot                ? 0xffe6e8ea
                                                           : 0xffb4b9c0);
    g.setColour (colour);
    const float cx = w / 2.0f + x - 8.0f;
    g.drawRoundedRectangle ({ cx + 0.7f, 9.7f, 14.6f, 10.6f }, 1.5f, 1.4f);
    g.drawLine (cx + 0.7f, 12.5f, cx + 16.0f - 0.7f, 12.5f, 1.4f);
    g.setFont (uiFont (10.0f, true));
    const float strip = std::min (h, 15.0f);
    g.drawText (TRANS ("Look"), juce::Rectangle<float> (x, y + h - strip, w, strip), juce::Justification::centred, false);
}

} // namespace sarnik
