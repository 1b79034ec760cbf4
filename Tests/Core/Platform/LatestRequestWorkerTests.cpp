// The worker behind every "newest request wins" job: a request queued behind a
// newer one never runs, an answer whose round is over is never delivered
// (neither before it is posted nor after), answers arrive on the draining
// thread, and destroying the worker while its work runs stops the work and
// delivers nothing. Built into the playback tests so that the thread checks
// run over it.

#include "Core/Platform/LatestRequestWorker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using namespace sarnik;
using sarnik::platform::QueuedMessageDispatcher;

namespace
{
using Worker = LatestRequestWorker<std::string, std::string>;

/** A work that records what it ran and holds requests named "hold" until released. */
struct Recorder
{
    Worker::Work work()
    {
        return [this] (std::string& request, const Worker::StopTest& stop) -> std::optional<std::string>
        {
            {
                std::lock_guard<std::mutex> guard (lock);
                ran.push_back (request);
            }
            if (request.rfind ("hold", 0) == 0)
            {
                entered.signal();
                while (! release.wait (1))
                    if (stop())
                    {
                        sawStop = true;
                        break;
                    }
            }
            if (request == "nothing")
                return std::nullopt;
            return "answer " + request;
        };
    }

    Worker::Delivery delivery()
    {
        return [this] (std::string&& answer)
        {
            delivered.push_back (std::move (answer));
            onThread.push_back (juce::Thread::getCurrentThreadId());
        };
    }

    Worker::Post post()
    {
        return [this] (std::function<void()> call) { queue.post (std::move (call)); };
    }

    /** A worker over this recorder. */
    std::unique_ptr<Worker> start()
    {
        return std::make_unique<Worker> ("Worker test", work(), delivery(), post());
    }

    std::vector<std::string> runs()
    {
        std::lock_guard<std::mutex> guard (lock);
        return ran;
    }

    std::mutex lock;
    std::vector<std::string> ran;
    juce::WaitableEvent entered, release;
    std::atomic<bool> sawStop{false};
    QueuedMessageDispatcher queue;
    std::vector<std::string> delivered;
    std::vector<juce::Thread::ThreadID> onThread;
};

/** Waits, without running anything, until one answer is posted. */
bool waitUntilPosted (const QueuedMessageDispatcher& queue)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + 10000;
    while (queue.pending() == 0 && juce::Time::getMillisecondCounterHiRes() < end)
        juce::Thread::sleep (1);
    return queue.pending() == 1;
}

bool settled (Recorder& recorder, Worker& worker)
{
    return recorder.queue.drainUntil ([&] { return worker.pendingRequests() == 0 && recorder.queue.pending() == 0; });
}
} // namespace

TEST (LatestRequestWorker, onlyTheNewestSubmittedRequestIsAnsweredAndTheOnesQueuedBetweenNeverRun)
{
    Recorder recorder;
    auto owned = recorder.start();
    auto& worker = *owned;
    worker.submit ("hold");
    ASSERT_TRUE (recorder.entered.wait (10000));
    worker.submit ("second");
    worker.submit ("third");
    EXPECT_TRUE (worker.isAwaiting());
    // Never released: the held work ends only because it sees its round end.
    ASSERT_TRUE (settled (recorder, worker));

    // Its answer was dropped on the worker.
    EXPECT_TRUE (recorder.sawStop.load());
    EXPECT_EQ (recorder.runs(), (std::vector<std::string>{"hold", "third"}));
    EXPECT_EQ (recorder.delivered, (std::vector<std::string>{"answer third"}));
    ASSERT_EQ (recorder.onThread.size(), 1u);
    EXPECT_EQ (recorder.onThread[0], juce::Thread::getCurrentThreadId());
    EXPECT_FALSE (worker.isAwaiting());
}

TEST (LatestRequestWorker, anAnswerOfAnEndedRoundIsDroppedOnArrivalAndAnEmptyAnswerEndsTheWait)
{
    struct Case
    {
        const char* name;
        std::function<void (Worker&)> afterPosting;
        std::vector<std::string> delivered;
    };
    const std::vector<Case> cases{
        {"cancelled", [] (Worker& w) { w.cancel(); }, {}},
        {"replaced", [] (Worker& w) { w.submit ("nothing"); }, {}},
        {"undisturbed", [] (Worker&) {}, {"answer first"}},
        {"delivery taken away", [] (Worker& w) { w.setDelivery ({}); }, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Recorder recorder;
        auto owned = recorder.start();
        auto& worker = *owned;
        worker.submit ("first");
        // The answer is posted but not yet delivered when the round moves on.
        ASSERT_TRUE (waitUntilPosted (recorder.queue));
        c.afterPosting (worker);
        ASSERT_TRUE (settled (recorder, worker));
        EXPECT_EQ (recorder.delivered, c.delivered);
        EXPECT_FALSE (worker.isAwaiting());
    }
}

TEST (LatestRequestWorker, enqueuedRequestsOfOneRoundAreAllAnsweredInOrderUntilTheRoundEnds)
{
    Recorder recorder;
    auto owned = recorder.start();
    auto& worker = *owned;
    worker.enqueue ("hold");
    ASSERT_TRUE (recorder.entered.wait (10000));
    worker.enqueue ("b");
    worker.enqueue ("c");
    EXPECT_EQ (worker.pendingRequests(), 3);
    EXPECT_FALSE (worker.isAwaiting());
    recorder.release.signal();
    ASSERT_TRUE (settled (recorder, worker));
    EXPECT_EQ (recorder.delivered, (std::vector<std::string>{"answer hold", "answer b", "answer c"}));

    // A new round drops what the old one still had queued.
    recorder.release.reset();
    worker.enqueue ("hold again");
    ASSERT_TRUE (recorder.entered.wait (10000));
    worker.enqueue ("dropped");
    EXPECT_FALSE (worker.waitUntilIdle (20)) << "the held work still runs";
    worker.cancel();
    worker.enqueue ("kept");
    EXPECT_TRUE (worker.waitUntilIdle (10000)) << "the cancelled round stopped the held work";
    ASSERT_TRUE (settled (recorder, worker));
    EXPECT_EQ (recorder.runs(), (std::vector<std::string>{"hold", "b", "c", "hold again", "kept"}));
    EXPECT_EQ (recorder.delivered.back(), "answer kept");
    EXPECT_EQ (recorder.delivered.size(), 4u);
}

TEST (LatestRequestWorker, destroyingTheWorkerWhileItWorksStopsTheWorkAndDeliversNothing)
{
    Recorder recorder;
    {
        auto owned = recorder.start();
        auto& worker = *owned;
        worker.submit ("hold");
        ASSERT_TRUE (recorder.entered.wait (10000));
        worker.enqueue ("never");
        // Never released: only the stop test lets the work end, and the destructor waits for it.
    }
    EXPECT_TRUE (recorder.sawStop.load());
    EXPECT_EQ (recorder.runs(), (std::vector<std::string>{"hold"}));
    recorder.queue.drain();
    EXPECT_TRUE (recorder.delivered.empty());

    // An answer already posted when the worker goes is dropped on arrival.
    Recorder posted;
    {
        auto owned = posted.start();
        auto& worker = *owned;
        worker.submit ("quick");
        ASSERT_TRUE (waitUntilPosted (posted.queue));
    }
    EXPECT_EQ (posted.queue.drain(), 1);
    EXPECT_TRUE (posted.delivered.empty());
}
