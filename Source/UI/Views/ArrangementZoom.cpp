/*
 * Converts a zoom factor into timeline scale and ruler steps, and turns mouse gestures into
 * requests for another factor. The free functions are pure, and the zoom steps and the scale hold
 * the factor to 1..128. The control does not alter its own factor: clicks and drags call the
 * callbacks, and the picture changes once the owner calls setZoom. A drag needs the press first,
 * because mouseDown stores the factor that mouseDrag multiplies and clears the flag that mouseUp
 * reads.
 */
#include "UI/Views/ArrangementZoom.h"

#include "UI/Look/SarnikLookAndFeel.h"

#include <algorithm>
#include <cmath>

namespace sarnik
{
namespace
{
constexpr int partWidth = 32;

const juce::String& magnifier (bool plus)
{
    static const juce::String out = "<circle cx=\"10.5\" cy=\"10.5\" r=\"6\"/><path d=\"M14.9 14.9L18 18\"/>"
                                    "<path d=\"M7.8 10.5h5.4\"/>";
    // The plus icon is the minus icon with an upright bar added. Both strings are static, so the
    // returned reference stays valid.
    static const juce::String in = out + "<path d=\"M10.5 7.8v5.4\"/>";
    return plus ? in : out;
}
} // namespace

double zoomScale (std::int64_t totalTicks, int width, double zoom)
{
    // Guards the division. Code that inverts the scale has to expect 0 here.
    if (totalTicks <= 0)
        return 0.0;
    return (double) width / (double) totalTicks * std::clamp (zoom, 1.0, 128.0);
}

double zoomIn (double zoom)
{
    return std::clamp (zoom * 2.0, 1.0, 128.0);
}

double zoomOut (double zoom)
{
    return std::clamp (zoom / 2.0, 1.0, 128.0);
}

juce::String zoomLabel (double zoom)
{
    // An exact comparison works for the doubling steps, since 2.0 / 2.0 and the clamp both give
    // exactly 1.0. A dragged 1.04 reads "1.0x" instead.
    if (zoom == 1.0)
        return TRANS ("Fit");
    // Rounding comes before the test against 10, so 9.96 becomes 10 and reads "10x", not "10.0x".
    const double a = std::round (zoom * 10.0) / 10.0;
    if (a < 10.0)
        return juce::String (a, 1) + "x";
    return juce::String ((juce::int64) std::nearbyint (a)) + "x";
}

int barGridStep (int marks, int width)
{
    if (marks <= 0)
        return 4;
    int step = marks <= 32 ? 4 : marks <= 64 ? 8 : 16;
    // Doubles the step until major marks are 50 px apart or it passes half the marks. With 40
    // marks over 200 px, 8 gives 40 px, so 16 is taken at 80 px.
    if (width > 0)
        while (step <= marks / 2 && (double) step / marks * width < 50.0)
            step *= 2;
    return step;
}

int secondsGridStep (double pixelsPerMark)
{
    // At 2 px per mark, 15 gives 30 px and 30 gives 60 px, so 30 is returned.
    for (const int step : {1, 5, 10, 15, 30, 60, 120})
        if (step * pixelsPerMark >= 50.0)
            return step;
    return 300;
}

int minorTickStep (int step)
{
    return std::max (1, step / 4);
}

int tickStep (int step)
{
    if (step >= 300)
        return 60;
    if (step >= 60)
        return step / 4;
    // 30 needs its own case, as a fifth of it would be 6. The rules give 30 for 120, 15 for 60, 3
    // for 15 and 1 for 5.
    if (step == 30)
        return 5;
    return std::max (1, step / 5);
}

int laneIndent (int depth)
{
    return 12 * depth + 8;
}

void ArrangementZoomControl::setZoom (double z)
{
    zoom = z;
    repaint();
}

int ArrangementZoomControl::preferredWidth()
{
    const auto font = uiFont (13.0f, false);
    float widest = 0.0f;
    for (const auto& text : {TRANS ("Fit"), juce::String ("128x"), juce::String ("9.9x")})
        widest = std::max (widest, font.getStringWidthFloat (text));
    // 76 is the two 32 px icon parts plus 12 px of air around the label.
    return (int) std::ceil (widest) + 76;
}

juce::Rectangle<int> ArrangementZoomControl::labelArea() const
{
    return {partWidth, 0, std::max (0, getWidth() - 2 * partWidth), getHeight()};
}

void ArrangementZoomControl::setHovered (int part)
{
    if (part == hovered)
        return;
    hovered = part;
    repaint();
}

void ArrangementZoomControl::mouseMove (const juce::MouseEvent& e)
{
    setHovered (e.x < partWidth ? 1 : e.x >= getWidth() - partWidth ? 2 : 0);
}

void ArrangementZoomControl::mouseExit (const juce::MouseEvent&)
{
    setHovered (0);
}

void ArrangementZoomControl::mouseDown (const juce::MouseEvent&)
{
    // The drag works from the factor at the press, so the result depends on the total distance and
    // not on how many events arrive or on setZoom calls in between.
    pressZoom = zoom;
    dragging = false;
}

void ArrangementZoomControl::mouseDrag (const juce::MouseEvent& e)
{
    const int dy = e.getDistanceFromDragStartY();
    // Up to 4 px still counts as a click. Once passed, the flag stays set, so coming back near the
    // start keeps zooming.
    if (! dragging && std::abs (dy) <= 4)
        return;
    dragging = true;
    // 90 px upwards doubles the factor and 90 px downwards halves it. The value goes out
    // unclamped: 128 can become 256.
    if (onZoomTo)
        onZoomTo (std::pow (2.0, -dy / 90.0) * pressZoom);
}

void ArrangementZoomControl::mouseUp (const juce::MouseEvent& e)
{
    if (dragging)
        return;
    // The place of the press decides, not that of the release.
    const int x = e.getMouseDownX();
    if (x < partWidth)
    {
        if (onZoomOut)
            onZoomOut();
    }
    else if (x >= getWidth() - partWidth)
    {
        if (onZoomIn)
            onZoomIn();
    }
}

void ArrangementZoomControl::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (labelArea().contains (e.getPosition()) && onFit)
        onFit();
}

juce::String ArrangementZoomControl::getTooltip()
{
    return labelArea().contains (getMouseXYRelative()) ? TRANS ("Double-click to show the whole arrangement") : juce::String();
}

void ArrangementZoomControl::paint (juce::Graphics& g)
{
    const auto b = getLocalBounds();
    g.setColour (juce::Colour (palette::panel));
    g.fillRoundedRectangle (b.toFloat(), 11.0f);
    g.setColour (juce::Colour (palette::line));
    g.drawRoundedRectangle (b.toFloat().translated (0.5f, 0.5f).withSize (std::max (0.0f, b.getWidth() - 1.0f),
                                                                         std::max (0.0f, b.getHeight() - 1.0f)),
                            11.0f, 1.0f);
    // Below 32 px of width both parts shrink to the whole control and their icons overlap.
    const int part = std::min (b.getWidth(), partWidth);
    for (const int which : {1, 2})
    {
        const int px = which == 1 ? b.getX() : b.getRight() - part;
        const juce::Rectangle<float> icon ((float) (px + (part - 24) / 2), (float) (b.getY() + (b.getHeight() - 24) / 2 + 1),
                                           24.0f, 24.0f);
        drawStrokeIcon (g, magnifier (which == 2), icon, juce::Colour (hovered == which ? palette::accent : palette::text));
    }
    g.setColour (juce::Colour (palette::text));
    g.setFont (uiFont (13.0f, false));
    g.drawText (zoomLabel (zoom), labelArea(), juce::Justification::centred, true);
}
} // namespace sarnik
