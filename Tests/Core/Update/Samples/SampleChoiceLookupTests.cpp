// The lookup thread hands its result to the message thread exactly when its
// owner still wants it: a lookup deleted while its work runs, or after the
// result was posted but before it was delivered, delivers nothing.

#include "Core/Update/Samples/SampleChoiceLookup.h"

#include "Core/Platform/MessageDispatch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using sarnik::SampleChoiceLookup;
using sarnik::platform::QueuedMessageDispatcher;

namespace
{
// Posted results wait in the queue until the test drains it, so a test can place the deletion of a
// lookup exactly before or after the posting.
class SampleChoiceLookupTest : public ::testing::Test
{
protected:
    void SetUp() override { previous = sarnik::platform::setMessageDispatcher (dispatcher); }

    void TearDown() override
    {
        dispatcher->drain();
        sarnik::platform::setMessageDispatcher (previous);
    }

    // Waits without draining, unlike drainUntil, so a result posted meanwhile stays pending and
    // the lookup can be deleted before its delivery.
    bool waitFor (const std::function<bool()>& condition)
    {
        const auto end = juce::Time::getMillisecondCounterHiRes() + 10000;
        while (!condition())
        {
            if (juce::Time::getMillisecondCounterHiRes() > end)
                return false;
            juce::Thread::sleep (1);
        }
        return true;
    }

    std::shared_ptr<QueuedMessageDispatcher> dispatcher = std::make_shared<QueuedMessageDispatcher>();
    std::shared_ptr<sarnik::platform::MessageDispatcher> previous;
};
} // namespace

TEST_F (SampleChoiceLookupTest, theResultRunsOnTheDrainingThreadOnce)
{
    std::atomic<int> delivered{0};
    // Starts as the opposite of what is expected, so the check at the end also shows that the work
    // ran and asked.
    std::atomic<bool> workSawStop{true};
    std::atomic<bool> workOnOtherThread{false};
    const auto testThread = juce::Thread::getCurrentThreadId();
    juce::Thread::ThreadID deliveredOn = nullptr;

    auto lookup = std::make_unique<SampleChoiceLookup> (
        [&] (const std::function<bool()>& shouldStop) -> SampleChoiceLookup::Result
        {
            workSawStop = shouldStop();
            workOnOtherThread = juce::Thread::getCurrentThreadId() != testThread;
            return [&]
            {
                ++delivered;
                deliveredOn = juce::Thread::getCurrentThreadId();
            };
        });

    ASSERT_TRUE (dispatcher->drainUntil ([&] { return delivered.load() > 0; }));
    // A second delivery would be counted here, which the wait for the first one alone could miss.
    dispatcher->drain();
    EXPECT_EQ (delivered.load(), 1);
    EXPECT_EQ (deliveredOn, testThread);
    EXPECT_FALSE (workSawStop.load());
    EXPECT_TRUE (workOnOtherThread.load());
    lookup.reset();
    EXPECT_EQ (dispatcher->drain(), 0);
}

TEST_F (SampleChoiceLookupTest, aLookupDeletedWhileItsWorkRunsDeliversNothing)
{
    std::atomic<bool> started{false};
    std::atomic<bool> stopSeen{false};
    std::atomic<int> delivered{0};

    auto lookup = std::make_unique<SampleChoiceLookup> (
        [&] (const std::function<bool()>& shouldStop) -> SampleChoiceLookup::Result
        {
            started = true;
            // The work ends only when it is told to stop, so the deletion below has to raise that
            // signal. If it did not, this loop would never end.
            while (!shouldStop())
                juce::Thread::sleep (1);
            stopSeen = true;
            return [&] { ++delivered; };
        });

    ASSERT_TRUE (waitFor ([&] { return started.load(); }));
    lookup.reset();
    // Holds only if the deletion waits for the work to finish. The work also uses variables of
    // this test, so it must not outlive them.
    EXPECT_TRUE (stopSeen.load());
    EXPECT_EQ (dispatcher->pending(), 0);
    dispatcher->drain();
    EXPECT_EQ (delivered.load(), 0);
}

TEST_F (SampleChoiceLookupTest, aResultPostedBeforeTheDeletionIsDroppedWhenDeliveredAfterIt)
{
    std::atomic<int> delivered{0};
    auto lookup = std::make_unique<SampleChoiceLookup> ([&] (const std::function<bool()>&) -> SampleChoiceLookup::Result
                                                        { return [&] { ++delivered; }; });

    ASSERT_TRUE (waitFor ([&] { return dispatcher->pending() == 1; }));
    lookup.reset();
    // The posted call is still in the queue and is counted as run, but it finds its lookup gone
    // and leaves the result alone.
    EXPECT_EQ (dispatcher->drain(), 1);
    EXPECT_EQ (delivered.load(), 0);
}

TEST_F (SampleChoiceLookupTest, anEmptyResultPostsNothing)
{
    std::atomic<bool> ran{false};
    auto lookup = std::make_unique<SampleChoiceLookup> (
        [&] (const std::function<bool()>&) -> SampleChoiceLookup::Result
        {
            ran = true;
            return {};
        });
    ASSERT_TRUE (waitFor ([&] { return ran.load(); }));
    // The flag is set before the work returns, so at this point the thread may still be busy.
    // Checking the queue after the deletion leaves it no time to post later.
    lookup.reset();
    EXPECT_EQ (dispatcher->pending(), 0);
}
