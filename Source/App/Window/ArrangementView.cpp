/*
 * Draws an arrangement as lanes of clips and turns wheel input into zoom and scroll. Ticks become
 * pixels through pixelsPerTick(), which fits the whole arrangement into the timeline at zoom 1;
 * xOfTicks(), laneArea() and tileArea() then subtract the scroll offset, so painting and outside
 * callers work in the same view coordinates. The offset is written only by scrollTo(), which
 * clamps it with the zoom in force, so a zoom has to be set before the scroll that belongs to it.
 */
#include "App/Window/ArrangementView.h"

#include "UI/Look/SarnikLookAndFeel.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace sarnik
{
namespace
{
constexpr std::uint32_t background = 0xff17191c;
constexpr std::uint32_t panel = 0xff1e2125;
constexpr std::uint32_t line = 0xff333840;
constexpr std::uint32_t text = 0xffe6e8ea;
constexpr std::uint32_t textDim = 0xff8b9099;
constexpr std::uint32_t missingRed = 0xffe0524a;
constexpr std::uint32_t playHead = 0xffff8c00;
constexpr std::uint32_t missingBand = 0xff101214;
} // namespace

void ArrangementView::setArrangement (const ProjectArrangement& data)
{
    arrangement = data;
    repaint();
}

void ArrangementView::setZoom (double zoom)
{
    const double clamped = std::clamp (zoom, 1.0, 128.0);
    // Compared after clamping, so asking for more at the upper limit neither repaints nor calls
    // onZoomChanged.
    if (clamped == zoomFactor)
        return;
    zoomFactor = clamped;
    // The content width follows the zoom, so the old offset is clamped anew: on a timeline 1,000
    // px wide it may reach 7,000 at zoom 8 but only 1,000 at zoom 2.
    scrollTo (scrollOffset.x, scrollOffset.y);
    if (onZoomChanged)
        onZoomChanged (zoomFactor);
    repaint();
}

void ArrangementView::zoomAt (double zoom, int anchorX)
{
    const auto area = timelineArea();
    const double before = pixelsPerTick();
    // Without an end or a width there is no tick under the anchor and the divisions below would be
    // by zero, so only the zoom changes.
    if (before <= 0.0 || area.getWidth() <= 0)
    {
        setZoom (zoom);
        return;
    }
    // Both values are taken at the old scale, before setZoom() changes it. Example: a timeline at
    // x 180, 1,000 px wide, holds 1,000 ticks at zoom 1; anchor 680 gives tick 500 and fraction
    // 0.5. At zoom 2 the offset becomes 500 * 2 - 500 = 500, which puts tick 500 at x 680 again.
    const double tick = (anchorX + scrollOffset.x - area.getX()) / before;
    const double fraction = (double) (anchorX - area.getX()) / area.getWidth();
    setZoom (zoom);
    scrollTo ((int) std::lround (tick * pixelsPerTick() - fraction * area.getWidth()), scrollOffset.y);
}

void ArrangementView::scrollTo (int x, int y)
{
    const auto area = timelineArea();
    const double content = pixelsPerTick() * (double) arrangement.endTick;
    // Content smaller than the view gives a limit of 0; a negative one would break std::clamp,
    // whose upper bound must not lie below the lower.
    const int maxX = std::max (0, (int) std::ceil (content) - area.getWidth());
    const int maxY = std::max (0, (int) arrangement.lanes.size() * laneHeight - area.getHeight());
    scrollOffset = {std::clamp (x, 0, maxX), std::clamp (y, 0, maxY)};
    repaint();
}

void ArrangementView::setPlayPosition (std::optional<std::int64_t> ticks)
{
    playTicks = ticks;
    repaint();
}

juce::Rectangle<int> ArrangementView::timelineArea() const
{
    return getLocalBounds().withTrimmedLeft (headerWidth).withTrimmedTop (rulerHeight);
}

double ArrangementView::pixelsPerTick() const
{
    const auto area = timelineArea();
    // A scale of 0 means that nothing can be placed; zoomAt() tests for it before dividing.
    if (!arrangement.hasEnd || arrangement.endTick <= 0 || area.getWidth() <= 0)
        return 0.0;
    return (double) area.getWidth() / (double) arrangement.endTick * zoomFactor;
}

int ArrangementView::xOfTicks (std::int64_t ticks) const
{
    return timelineArea().getX() + (int) std::lround ((double) ticks * pixelsPerTick()) - scrollOffset.x;
}

juce::Rectangle<int> ArrangementView::laneArea (int lane) const
{
    const auto area = timelineArea();
    return {area.getX(), area.getY() + lane * laneHeight - scrollOffset.y, area.getWidth(), laneHeight};
}

juce::Rectangle<int> ArrangementView::tileArea (size_t index) const
{
    if (index >= arrangement.placements.size())
        return {};
    const auto& clip = arrangement.placements[index];
    const auto lane = laneArea (clip.lane);
    const int left = xOfTicks (clip.start);
    // The right edge is rounded from its own tick, not from a rounded length, so a clip that
    // starts where another ends shares its edge without a gap.
    const int right = xOfTicks (clip.start + clip.length);
    // At least 2 px wide, so that a very short clip stays visible when zoomed out.
    return {left, lane.getY() + 3, std::max (2, right - left), laneHeight - 6};
}

bool ArrangementView::isLaneSilenced (int lane) const
{
    // Climbs from the lane through its parents until one is muted or the index leaves the list, as
    // a negative parent does. The limit of 64 steps ends the climb even if parents form a loop.
    for (int guard = 0; lane >= 0 && lane < (int) arrangement.lanes.size() && guard < 64; ++guard)
    {
        const auto& entry = arrangement.lanes[(size_t) lane];
        if (entry.muted || entry.playMuted)
            return true;
        lane = entry.parentLane;
    }
    return false;
}

void ArrangementView::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (background));
    const auto area = timelineArea();

    // Ruler with its bar numbers.
    g.setColour (juce::Colour (panel));
    g.fillRect (area.getX(), 0, area.getWidth(), rulerHeight);
    g.setFont (uiFont (10.0f, false));
    // Far enough left that the first distance cannot overflow.
    int lastX = INT_MIN / 2;
    if (arrangement.barLines.empty())
    {
        g.setColour (juce::Colour (textDim));
        g.setFont (uiFont (9.0f, false));
        g.drawText (arrangement.barGridText, area.getX() + 4, 0, std::max (0, area.getWidth() - 8), rulerHeight,
                    juce::Justification::centredLeft, true);
    }
    for (const auto& bar : arrangement.barLines)
    {
        const int x = xOfTicks (bar.tick);
        // Lines closer than a few pixels would only grey the timeline.
        if (x < area.getX() || x > area.getRight() || x - lastX < (bar.isBar ? 24 : 8))
            continue;
        lastX = x;
        g.setColour (juce::Colour (bar.isBar ? line : 0xff262a30));
        g.drawVerticalLine (x, 0.0f, (float) getHeight());
        if (bar.isBar && bar.number.isNotEmpty())
        {
            g.setColour (juce::Colour (textDim));
            g.drawText (bar.number, x + 3, 0, 40, rulerHeight, juce::Justification::centredLeft);
        }
    }

    // Lanes: header names, silenced lanes dimmed.
    for (int i = 0; i < (int) arrangement.lanes.size(); ++i)
    {
        const auto lane = laneArea (i);
        if (lane.getBottom() < area.getY() || lane.getY() > getHeight())
            continue;
        const bool silenced = isLaneSilenced (i);
        g.setColour (juce::Colour (silenced ? 0xff141517 : (i % 2 == 0 ? 0xff1b1e22 : 0xff191b1f)));
        // No clip region is set yet, so a lane scrolled partly under the ruler is cut to the
        // timeline here.
        g.fillRect (lane.getIntersection (area));
    }
    g.saveState();
    // Tiles may reach far outside the timeline when zoomed in. The region is lifted again before
    // the header column, which lies outside it.
    g.reduceClipRegion (area);
    for (size_t i = 0; i < arrangement.placements.size(); ++i)
    {
        const auto& clip = arrangement.placements[i];
        const auto tile = tileArea (i);
        if (!tile.intersects (area))
            continue;
        const bool silenced = clip.disabled || isLaneSilenced (clip.lane);
        auto colour = juce::Colour (clip.colour);
        if (silenced)
            colour = colour.withSaturation (0.0f).withMultipliedBrightness (0.45f);
        g.setColour (colour.withAlpha (0.85f));
        g.fillRoundedRectangle (tile.toFloat(), 3.0f);
        if (clip.sampleMissing)
        {
            // A dark band with a red line along the bottom: whatever the clip's colour.
            const auto band = tile.withTop (tile.getBottom() - missingBandHeight);
            g.setColour (juce::Colour (missingBand));
            g.fillRect (band);
            g.setColour (juce::Colour (missingRed));
            g.fillRect (band.withSizeKeepingCentre (band.getWidth(), 2));
        }
        g.setColour (juce::Colour (0xff101214));
        g.setFont (uiFont (11.0f, true));
        g.drawText (clip.name, tile.reduced (5, 2), juce::Justification::topLeft, true);
    }
    if (playTicks)
    {
        // Drawn inside the clip region, so a play head scrolled out of view does not show over the
        // header column or the ruler.
        const int x = xOfTicks (*playTicks);
        g.setColour (juce::Colour (playHead));
        g.fillRect (x - 1, area.getY(), 2, area.getHeight());
    }
    g.restoreState();

    // Header column over everything that scrolled under it.
    g.setColour (juce::Colour (panel));
    g.fillRect (0, 0, headerWidth, getHeight());
    for (int i = 0; i < (int) arrangement.lanes.size(); ++i)
    {
        const auto lane = laneArea (i).withX (0).withWidth (headerWidth);
        if (lane.getBottom() < area.getY() || lane.getY() > getHeight())
            continue;
        const auto& entry = arrangement.lanes[(size_t) i];
        g.setColour (juce::Colour (entry.colour));
        g.fillRect (lane.getX(), lane.getY() + 4, 4, laneHeight - 8);
        g.setColour (juce::Colour (isLaneSilenced (i) ? textDim : text));
        g.setFont (uiFont (12.0f, false));
        // Each level indents by 12 px, and reduced() takes the same from the right: at depth 2 the
        // name starts at 36 and has 180 - 72 = 108 px.
        g.drawText (entry.name, lane.reduced (12 + 12 * entry.depth, 0), juce::Justification::centredLeft, true);
        g.setColour (juce::Colour (line));
        g.drawHorizontalLine (lane.getBottom() - 1, 0.0f, (float) getWidth());
    }
    if (arrangement.lanes.empty())
    {
        g.setColour (juce::Colour (textDim));
        g.setFont (uiFont (13.0f, false));
        g.drawText (TRANS ("The arrangement holds no clips."), area, juce::Justification::centred);
    }
}

void ArrangementView::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (event.mods.isCtrlDown() || event.mods.isCommandDown())
    {
        // Inertial movement would go on zooming after the fingers have left the pad. These events
        // are swallowed, not turned into scrolling.
        if (wheel.isInertial || wheel.deltaY == 0.0f)
            return;
        const auto area = timelineArea();
        const int anchor = area.contains (event.getPosition()) ? event.x : area.getCentreX();
        // A power of two makes equal turns multiply the zoom equally, and opposite turns cancel
        // out: a deltaY of 0.25 doubles it, -0.25 halves it.
        zoomAt (zoomFactor * std::pow (2.0, 4.0 * wheel.deltaY), anchor);
        return;
    }
    if (event.mods.isShiftDown())
    {
        // With Shift held, some systems already report the turn as deltaX; otherwise the vertical
        // movement is used sideways.
        const float d = wheel.deltaX != 0.0f ? wheel.deltaX : wheel.deltaY;
        scrollTo (scrollOffset.x - (int) std::lround (d * 138.0f), scrollOffset.y);
    }
    else
    {
        scrollTo (scrollOffset.x - (int) std::lround (wheel.deltaX * 138.0f),
                  scrollOffset.y - (int) std::lround (wheel.deltaY * 138.0f));
    }
    // Reached by wheel scrolling alone: zooming has returned above, and scrollTo() called from
    // code does not report.
    if (onUserScroll)
        onUserScroll();
}

} // namespace sarnik
