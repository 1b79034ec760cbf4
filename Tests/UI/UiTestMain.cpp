// The controls and the look are tested without a window: components are made
// and painted into images with the framework started but no display opened.

#include "UI/Look/SarnikLookAndFeel.h"

#include <gtest/gtest.h>

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI framework;
    sarnik::SarnikLookAndFeel look;
    juce::LookAndFeel::setDefaultLookAndFeel (&look);
    const int result = RUN_ALL_TESTS();
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    return result;
}
