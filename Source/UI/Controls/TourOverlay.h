#pragma once

// A guided tour over a window's content: it dims everything but the area the
// current step points at, outlines that area, and shows a card with the step's
// texts beside it, with Back, Next and Skip and the arrow keys. It knows nothing
// of the program: the owner hands it the steps, each with the action that
// prepares the screen and the function that tells where to point.

#include "UI/Controls/SarnikButton.h"
#include "UI/Controls/TourLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <utility>
#include <vector>

namespace sarnik
{
struct TourStep
{
    juce::String title;
    juce::String body;
    /** Shown in a framed box under the body; empty for none. */
    juce::String note;
    /** (label, text) rows under the body. */
    std::vector<std::pair<juce::String, juce::String>> bullets;
    /** "Reads projects from" and a chip per supported workstation. */
    bool showDawList = false;
    /** Called every time the step is shown. */
    std::function<void()> prepare;
    /** The area to point at, in the overlay's coordinates; unset or empty for none. Asked at
        every layout, so it follows the window's size. */
    std::function<juce::Rectangle<int>()> target;
};

class TourOverlay : public juce::Component
{
public:
    TourOverlay();
    ~TourOverlay() override;

    /** Called once when a tour ends, with whether it was completed. */
    std::function<void (bool completed)> onFinished;

    /** Takes the steps over; a tour of steps shows on step 0 with the keyboard focus, none hides
        the overlay without calling onFinished. */
    void setSteps (std::vector<TourStep> tour);
    void showStep (int index);
    void next();
    void back();
    /** Ends the tour as not completed; also the owner's way to close a running tour. */
    void skip();
    /** Nothing when no tour shows; else hides the overlay first and then calls onFinished. */
    void finish (bool completed);

    bool isActive() const noexcept { return active; }
    int currentStep() const noexcept { return current; }
    int stepCount() const noexcept { return (int) steps.size(); }
    juce::Rectangle<int> getCardBounds() const noexcept { return cardBounds; }
    /** The padded target; empty when the step points at nothing. */
    juce::Rectangle<int> getTargetBounds() const noexcept { return targetBounds; }
    SarnikButton& backButtonControl() noexcept { return backButton; }
    SarnikButton& nextButtonControl() noexcept { return nextButton; }
    SarnikButton& skipButtonControl() noexcept { return skipButton; }

    /** The card's size for a step in an overlay of the size, with or without a target. */
    static juce::Point<int> cardSize (const TourStep& step, juce::Rectangle<int> overlay, bool withTarget);
    /** Whether the card of that size holds the whole step (an overlay too low cuts it). */
    static bool cardHoldsItsContent (const TourStep& step, juce::Rectangle<int> overlay, bool withTarget);
    /** The workstations the first step lists, those this build reads: (id, display name). */
    static const std::vector<std::pair<juce::String, juce::String>>& tourDawList();

    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;

private:
    void layoutCard();

    std::vector<TourStep> steps;
    int current = 0;
    bool active = false;
    juce::Rectangle<int> cardBounds;
    juce::Rectangle<int> targetBounds;
    SarnikButton backButton;
    SarnikButton nextButton;
    SarnikButton skipButton;
};
} // namespace sarnik
