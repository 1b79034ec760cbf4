#pragma once

// Waiting in window tests: the program's posted calls and JUCE's own queue (players
// and the framework post there) are run, then the test's poll, until a condition holds.

#include "Core/Platform/MessageDispatch.h"

#include <juce_events/juce_events.h>

#include <functional>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace sarnik::test
{
/** False when the time runs out before done holds. */
inline bool pumpUntil (platform::QueuedMessageDispatcher& dispatcher, const std::function<void()>& poll,
                       const std::function<bool()>& done, int timeoutMs = 30000)
{
    for (int waited = 0; waited < timeoutMs; waited += 10)
    {
        dispatcher.drain();
        for (int i = 0; i < 50 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
        {
        }
        if (poll)
            poll();
        if (done())
            return true;
        juce::Thread::sleep (10);
    }
    return false;
}
} // namespace sarnik::test
