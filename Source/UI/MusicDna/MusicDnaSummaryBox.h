#pragma once

// The two rows at the top of the Music DNA body: the written description (with
// a spinner while it is being written, or a short message) and the line about
// songs without a reliable year with its "Set years…" button.

#include "App/MusicDna/DnaSummaryFlow.h"
#include "UI/Controls/SarnikButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace sarnik
{
class MusicDnaSummaryBox : public juce::Component, private juce::Timer
{
public:
    std::function<void()> onHeightChanged;

    void setSummary (MusicDnaSummaryView summary);
    void updateTimer();
    int preferredHeight (int width) const;
    bool isExpanded() const { return expanded; }
    bool isAnimating() const { return isTimerRunning(); }
    juce::Rectangle<int> linkBounds() const { return linkArea; }

    struct Line
    {
        juce::String text;
        juce::Font font;
        juce::Colour colour;
        int gap = 0;
    };
    std::vector<Line> buildLines() const;
    static int textHeight (const Line& line, int width);

    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseMove (const juce::MouseEvent& event) override;

private:
    void timerCallback() override;

    MusicDnaSummaryView summary;
    bool expanded = false;
    juce::Rectangle<int> linkArea;
};

class MusicDnaYearsRow : public juce::Component
{
public:
    MusicDnaYearsRow();

    std::function<void()> onSetYears;

    void setText (const juce::String& text);
    int preferredHeight (int width) const;
    SarnikButton& button() { return setYears; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::String text;
    SarnikButton setYears;
    juce::Rectangle<int> textArea;
};
} // namespace sarnik
