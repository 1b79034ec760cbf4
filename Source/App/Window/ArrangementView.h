#pragma once

#include "App/ProjectDetail/ProjectDetails.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace sarnik
{

/** The arrangement timeline: a header column with the lane names, a ruler and
    one tile per placed clip at its start, zoomed 1 to 128 times the fitted width. */
class ArrangementView : public juce::Component
{
public:
    static constexpr int headerWidth = 180;
    static constexpr int laneHeight = 46;
    static constexpr int rulerHeight = 24;
    /** The band along the bottom of a tile whose sample is missing. */
    static constexpr int missingBandHeight = 7;

    void setArrangement (const ProjectArrangement& arrangement);
    /** Clamped to 1..128. */
    void setZoom (double zoom);
    double zoom() const { return zoomFactor; }
    /** Keeps the tick under the anchor x in place. */
    void zoomAt (double zoom, int anchorX);
    void scrollTo (int x, int y);
    juce::Point<int> scroll() const { return scrollOffset; }
    /** The preview play head in ticks, none when nothing plays. */
    void setPlayPosition (std::optional<std::int64_t> ticks);

    double pixelsPerTick() const;
    juce::Rectangle<int> timelineArea() const;
    juce::Rectangle<int> rulerArea() const { return timelineArea().withY (0).withHeight (rulerHeight); }
    juce::Rectangle<int> laneArea (int lane) const;
    /** The tile of the placement, in view coordinates (may lie outside the view). */
    juce::Rectangle<int> tileArea (size_t placement) const;
    int xOfTicks (std::int64_t ticks) const;
    /** Muted in the project, itself or through a group. */
    bool isLaneSilenced (int lane) const;
    const ProjectArrangement& data() const { return arrangement; }

    std::function<void()> onUserScroll;
    std::function<void (double)> onZoomChanged;

    void paint (juce::Graphics& g) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;

private:
    ProjectArrangement arrangement;
    double zoomFactor = 1.0;
    juce::Point<int> scrollOffset;
    std::optional<std::int64_t> playTicks;
};

} // namespace sarnik
