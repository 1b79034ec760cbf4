#pragma once

// The bar above the samples table after the user chose a file for a missing
// sample: what the choice did in one or two lines, "Undo" and a close button.
// The owner shows, hides and lays it out.

#include "UI/Controls/SarnikButton.h"
#include "UI/Controls/SmallControls.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace sarnik
{
class SampleChoiceBar : public juce::Component
{
public:
    SampleChoiceBar();

    std::function<void()> onUndo;
    std::function<void()> onClose;

    void setTexts (const juce::String& title, const juce::String& detail);
    const juce::String& titleText() const { return title; }
    const juce::String& detailText() const { return detail; }

    SarnikButton& undoButton() { return undo; }
    CloseButton& closeButton() { return close; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::String title, detail;
    SarnikButton undo;
    CloseButton close;
};
} // namespace sarnik
