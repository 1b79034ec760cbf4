#pragma once

// A test over a library opened in a temporary folder: the queued dispatcher the
// writer reports through, and a wait until every queued write has committed.

#include "Core/Database/LibraryStore.h"
#include "Core/Platform/MessageDispatch.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

namespace sarnik::test
{
class OpenLibraryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previous = platform::setMessageDispatcher (dispatcher);
        ASSERT_EQ (store.open(), "");
    }

    void TearDown() override
    {
        store.close();
        dispatcher->drain();
        platform::setMessageDispatcher (previous);
    }

    /** Returns once the writer has run every queued job (at most 10 s). */
    void settle()
    {
        const auto end = juce::Time::getMillisecondCounterHiRes() + 10000;
        while (store.writeQueue() != nullptr && store.writeQueue()->isBusy() && juce::Time::getMillisecondCounterHiRes() < end)
            juce::Thread::sleep (2);
        EXPECT_FALSE (store.writeQueue() != nullptr && store.writeQueue()->isBusy()) << "the writer did not run its queued jobs";
        dispatcher->drain();
    }

    std::shared_ptr<platform::QueuedMessageDispatcher> dispatcher = std::make_shared<platform::QueuedMessageDispatcher>();
    std::shared_ptr<platform::MessageDispatcher> previous;
    TempFolder data;
    LibraryStore store{data.folder};
};
} // namespace sarnik::test
