#pragma once

// The animated piano-roll card shown wherever the user waits for data, and the
// content of the window shown while the library opens or upgrades.

#include <juce_gui_basics/juce_gui_basics.h>

namespace sarnik
{
/** Draws the card centred in the area and returns true; false and nothing while the fade is 0. */
bool drawLoadingCard (juce::Graphics& g, juce::Rectangle<int> area, double seconds);

/** The play-head's x on the card at a time. */
int loadingCardPlayheadX (double seconds);

class UpdateWaitView : public juce::Component
{
public:
    UpdateWaitView();
    void setAnimationTime (double seconds);
    double animationTime() const { return seconds; }
    void paint (juce::Graphics& g) override;

private:
    double seconds = 0.0;
};
} // namespace sarnik
