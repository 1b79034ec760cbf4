#pragma once

// The body parts of the Music DNA tab that draw figures: the grouped cards, the
// bar charts of a list card (bars, stacked period columns or a matrix) and the
// history of a trend card (dots per song, period bars, five-number strip, "Why?").

#include "App/MusicDna/DnaOverview.h"
#include "UI/Controls/SarnikButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace sarnik
{
/** The colour of a bar: its DAW's, else orange when highlighted, else grey. */
juce::Colour dnaBarColour (const DnaListRow& row);
juce::Colour dnaTrendColour (DnaTrendState state);

class MusicDnaBarsView : public juce::Component
{
public:
    void setData (DnaListSection chart);
    int preferredHeight (int width) const;
    const DnaListSection& data() const { return chart; }
    void paint (juce::Graphics& g) override;

private:
    void paintColumns (juce::Graphics& g, juce::Rectangle<int> area) const;
    void paintRows (juce::Graphics& g, juce::Rectangle<int> area) const;
    DnaListSection chart;
};

class MusicDnaCards : public juce::Component, public juce::TooltipClient
{
public:
    std::function<void (int)> onCardSelected;

    void setCards (std::vector<DnaCard> cards, juce::StringArray groups);
    void setSelected (int index);
    int selectedIndex() const { return selected; }
    int hoveredIndex() const { return hovered; }
    int preferredHeight (int width) const;
    static int columnsFor (int width);
    /** The card rectangles for a width; empty for cards outside every group. */
    std::vector<juce::Rectangle<int>> layoutCards (int width) const;
    /** The height a card of the width adds for its detail line: 0 while the line fits beside
        "Details", else the line wrapped to the card's width. */
    static int wrappedDetailHeight (const juce::String& detail, int cardWidth);
    int cardAt (juce::Point<int> p) const;

    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    juce::String getTooltip() override;
    /** The texts the card at the point cuts, whole, one a line; empty where nothing is cut. */
    juce::String tooltipAt (juce::Point<int> p) const;

private:
    void paintCard (juce::Graphics& g, juce::Rectangle<int> r, const DnaCard& card, bool hover, bool chosen) const;
    static juce::Rectangle<int> detailArea (juce::Rectangle<int> r);

    std::vector<DnaCard> cards;
    juce::StringArray groups;
    int selected = -1, hovered = -1;
};

class MusicDnaHistoryView : public juce::Component
{
public:
    MusicDnaHistoryView();

    std::function<void()> onSetYears;

    void setSeries (DnaTrendSection series);
    int preferredHeight (int width) const;
    const DnaTrendSection& data() const { return series; }
    SarnikButton& setYearsButton() { return setYears; }
    juce::Rectangle<int> chartArea() const { return chart; }
    juce::Rectangle<int> stripArea() const { return strip; }

    /** Grid step, axis bottom and top for a value range, as the chart uses them. */
    struct Axis
    {
        double step = 1.0, bottom = 0.0, top = 1.0;
    };
    static Axis axisFor (double smallest, double largest);
    static juce::String gridLabel (double value);
    /** The plot area inside a chart rectangle. */
    static juce::Rectangle<int> plotArea (juce::Rectangle<int> c);

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void paintChart (juce::Graphics& g, juce::Rectangle<int> c) const;
    void paintBoxPlot (juce::Graphics& g, juce::Rectangle<int> s) const;
    void paintLegend (juce::Graphics& g, juce::Rectangle<int> l) const;
    void paintWhy (juce::Graphics& g, juce::Rectangle<int> b) const;

    DnaTrendSection series;
    SarnikButton setYears;
    juce::Rectangle<int> titleRow, subtitle, strip, chart, legend, leftPart, rightPart;
};
} // namespace sarnik
