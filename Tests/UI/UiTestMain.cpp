// The controls and the look are tested without a window: components are made
// and painted into images with the framework started but no display opened.

#include "UI/Look/SarnikLookAndFeel.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    // No display at all: without one named, the framework would try ":0.0",
    // which may be an X server that a window test runs beside these and ends
    // while they still hold it.
    setenv ("DISPLAY", ":-1", 1);
    juce::ScopedJuceInitialiser_GUI framework;
    sarnik::SarnikLookAndFeel look;
    juce::LookAndFeel::setDefaultLookAndFeel (&look);
    const int result = RUN_ALL_TESTS();
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    return result;
}
