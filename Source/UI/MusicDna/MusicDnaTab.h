/*
 * The tab keeps a copy of the last figures, a message and the start time of a load, and paint
 * picks its look from them. Data enters through the MusicDnaView overrides, and user actions leave
 * through the callbacks that come with that interface. The accessors hand out the live child
 * controls, not copies.
 */
#pragma once

// The "Music DNA" tab: title row with "Export report" and "Describe my music",
// the introduction, the filter column beside a resizable divider and the
// scrolled body (description, years row, cards, the selected card's detail and
// the footnote). It computes nothing: the controller pushes the figures in and
// answers the events.

#include "App/MusicDna/MusicDnaController.h"
#include "UI/Controls/SarnikButton.h"
#include "UI/Controls/SmallControls.h"
#include "UI/MusicDna/MusicDnaCards.h"
#include "UI/MusicDna/MusicDnaFilterBar.h"
#include "UI/MusicDna/MusicDnaSummaryBox.h"

namespace sarnik
{
class MusicDnaTab : public juce::Component, private juce::Timer, public MusicDnaView
{
public:
    MusicDnaTab();
    ~MusicDnaTab() override;

    void setFigures (const DnaOverview& overview) override;
    void setLoading (bool on) override;
    void showMessage (const juce::String& text) override;
    void setSideWidth (int width) override;
    void setSummary (const MusicDnaSummaryView& summary) override;
    void setDescribeStatus (const juce::String& text) override;
    // Answers the interface with the component's own check. The qualified name is needed, as a
    // plain isShowing() would call this function again without end.
    bool isShowing() override { return juce::Component::isShowing(); }

    void selectCard (int index);
    void layoutFilterColumn();
    void layoutBody();

    // A negative start time stands for "not loading", so no separate flag has to be kept in step.
    bool isLoading() const { return loadStart >= 0.0; }
    double loadingStart() const { return loadStart; }
    int sideWidthNow() const { return sideWidth; }
    const DnaOverview& shown() const { return overview; }
    const juce::String& messageText() const { return message; }
    juce::Rectangle<int> titleBounds() const { return titleArea; }
    juce::Rectangle<int> subtitleBounds() const { return subtitleArea; }
    // Relative to the scrolled body, unlike the title and subtitle bounds, which are relative to
    // the tab.
    juce::Rectangle<int> footnoteBounds() const { return body.footnoteArea; }

    SarnikButton& exportReport() { return exportButton; }
    SarnikButton& describe() { return describeButton; }
    MusicDnaFilterBar& filters() { return filterBar; }
    juce::Viewport& filterScroller() { return filterViewport; }
    juce::Viewport& bodyScroller() { return bodyViewport; }
    VerticalResizer& divider() { return resizer; }
    MusicDnaSummaryBox& summaryBox() { return body.summary; }
    MusicDnaYearsRow& yearsRow() { return body.years; }
    MusicDnaCards& cardView() { return body.cards; }
    MusicDnaHistoryView& historyView() { return body.history; }
    MusicDnaBarsView& barsView() { return body.bars; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void visibilityChanged() override;

private:
    // The one component that bodyViewport scrolls. It does not arrange its children itself:
    // MusicDnaTab::layoutBody sets their bounds, footnoteArea and the body's size together.
    struct Body : juce::Component
    {
        Body();
        void paint (juce::Graphics& g) override;
        MusicDnaSummaryBox summary;
        MusicDnaYearsRow years;
        MusicDnaCards cards;
        MusicDnaHistoryView history;
        MusicDnaBarsView bars;
        juce::String footnote;
        juce::Rectangle<int> footnoteArea;
    };

    void timerCallback() override;
    void showChildren (bool show);
    static double nowSeconds();

    // Emptied while a load or a message is shown, so shown() then has no cards.
    DnaOverview overview;
    juce::String message;
    // In seconds on the nowSeconds clock, or -1 when nothing is loading.
    double loadStart = -1.0;
    SarnikButton exportButton, describeButton;
    MusicDnaFilterBar filterBar;
    juce::Viewport filterViewport;
    VerticalResizer resizer;
    // The wanted width, between 190 and 420; resized may give the column less in a narrow window.
    int sideWidth = 250;
    juce::Viewport bodyViewport;
    Body body;
    juce::Rectangle<int> titleArea, subtitleArea;
};
} // namespace sarnik
