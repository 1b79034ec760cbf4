#pragma once

// How the arrangement timeline maps ticks to pixels: the rules of its zoom,
// ruler and grid as pure functions, and the small zoom control (minus icon,
// factor label, plus icon) at the right end of the timeline's bottom bar.

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>

namespace sarnik
{
/** Pixels per tick: width / totalTicks * zoom, the zoom held to 1..128. */
double zoomScale (std::int64_t totalTicks, int width, double zoom);
double zoomIn (double zoom);
double zoomOut (double zoom);
/** "Fit" at exactly 1, else the factor with one decimal below 10 ("2.5x"), whole above ("16x"). */
juce::String zoomLabel (double zoom);
/** Every how many bars a ruler mark is major, for the marks visible over the width. */
int barGridStep (int marks, int width);
/** Seconds between major marks: the first of 1, 5, 10, 15, 30, 60, 120 at least 50 px apart, else 300. */
int secondsGridStep (double pixelsPerMark);
int minorTickStep (int step);
/** Seconds between minor ticks of a seconds ruler. */
int tickStep (int step);
/** The indent in pixels of a lane header's content at a nesting depth. */
int laneIndent (int depth);

class ArrangementZoomControl : public juce::Component, public juce::TooltipClient
{
public:
    void setZoom (double zoom);
    double shownZoom() const { return zoom; }
    /** 0 none, 1 the zoom-out icon, 2 the zoom-in icon. */
    int hoveredPart() const { return hovered; }
    static int preferredWidth();
    juce::Rectangle<int> labelArea() const;

    std::function<void()> onZoomOut, onZoomIn, onFit;
    std::function<void (double)> onZoomTo;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    juce::String getTooltip() override;

private:
    void setHovered (int part);

    double zoom = 1.0;
    int hovered = 0;
    double pressZoom = 1.0;
    bool dragging = false;
};
} // namespace sarnik
