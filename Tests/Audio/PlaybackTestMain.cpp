// The playback tests run without a message loop: timers are called by hand
// and posted calls go to queues the tests drain; JUCE's message manager
// exists so that timers and device managers can be made.

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

int main (int argc, char** argv)
{
    juce::MessageManager::getInstance();
    testing::InitGoogleTest (&argc, argv);
    const int result = RUN_ALL_TESTS();
    juce::DeletedAtShutdown::deleteAll();
    juce::MessageManager::deleteInstance();
    return result;
}
