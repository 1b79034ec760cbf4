#pragma once

// One worker thread that answers requests away from the message thread and
// hands each answer to the message thread, where only the newest is wanted.
//
// Which request wins: requests are grouped in rounds. submit() opens a new
// round with its request alone (anything still queued is dropped unread);
// cancel() opens an empty round; enqueue() adds a request to the current
// round, behind the ones already queued, for owners that want every request
// of a round answered in order. Only answers of the current round are
// delivered: an answer of an older round is dropped on the worker thread (so
// a large one is freed there) or, when the round moved on while it was on its
// way, on arrival. The stop test that the work receives answers true as soon
// as its round is over or the worker is being destroyed; work that looks at
// it between its steps ends early.
//
// Where the answer arrives: the delivery runs on the message thread, through
// the post function (platform::postToMessageThread unless the owner hands
// another), never on the worker and never inline.
//
// Destruction: the queue is dropped, the stop test turns true and the running
// work is waited for without a time limit (it is never killed, since it may
// hold a database or a file); no delivery runs afterwards, not even one that
// was already posted.

#include "Core/Platform/MessageDispatch.h"

#include <juce_core/juce_core.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace sarnik
{

template <typename Request, typename Result> class LatestRequestWorker
{
public:
    using StopTest = std::function<bool()>;
    /** Runs on the worker thread; an empty answer delivers nothing. */
    using Work = std::function<std::optional<Result> (Request& request, const StopTest& stop)>;
    /** Runs on the message thread with an answer of the current round. */
    using Delivery = std::function<void (Result&& result)>;
    using Post = std::function<void (std::function<void()> call)>;
    /** Runs on the worker thread each time the queue has run empty. */
    using Idle = std::function<void()>;

    /** Starts the thread, named after its owner. Without a delivery answers are dropped. */
    LatestRequestWorker (const juce::String& threadName, Work work, Delivery delivery = {}, Post post = {},
                         Idle idle = {})
        : state (std::make_shared<State>()), workerThread (threadName, *this), doWork (std::move (work)),
          whenIdle (std::move (idle))
    {
        state->deliver = std::move (delivery);
        state->post = post != nullptr ? std::move (post)
                                      : Post ([] (std::function<void()> call) { platform::postToMessageThread (std::move (call)); });
        workerThread.startThread();
    }

    /** Drops the queue, stops the running work and waits for it; nothing is delivered afterwards. */
    ~LatestRequestWorker()
    {
        {
            std::lock_guard<std::mutex> guard (state->lock);
            state->exiting = true;
            state->queue.clear();
            state->deliver = nullptr;
            ++state->round;
            state->awaited = 0;
        }
        state->wake.notify_all();
        workerThread.waitForThreadToExit (-1);
    }

    /** Opens a new round with this request alone; returns the round. */
    std::uint64_t submit (Request request)
    {
        std::uint64_t round = 0;
        {
            std::lock_guard<std::mutex> guard (state->lock);
            state->queue.clear();
            round = ++state->round;
            state->awaited = round;
            state->queue.push_back ({round, std::move (request)});
        }
        state->wake.notify_one();
        return round;
    }

    /** Queues the request behind the others of the current round; returns the round. */
    std::uint64_t enqueue (Request request)
    {
        std::uint64_t round = 0;
        {
            std::lock_guard<std::mutex> guard (state->lock);
            round = state->round;
            state->queue.push_back ({round, std::move (request)});
        }
        state->wake.notify_one();
        return round;
    }

    /** Opens an empty round: queued requests are dropped and no older answer is delivered. */
    void cancel()
    {
        {
            std::lock_guard<std::mutex> guard (state->lock);
            state->queue.clear();
            ++state->round;
            state->awaited = 0;
        }
        state->idle.notify_all();
    }

    /** Replaces the delivery; an empty one drops answers from now on. Any thread. */
    void setDelivery (Delivery delivery)
    {
        std::lock_guard<std::mutex> guard (state->lock);
        state->deliver = std::move (delivery);
    }

    /** The request of the last submit has neither been answered nor cancelled. */
    bool isAwaiting() const
    {
        std::lock_guard<std::mutex> guard (state->lock);
        return state->awaited != 0;
    }

    /** Requests queued or running; an answer is posted before its request stops counting. */
    int pendingRequests() const
    {
        std::lock_guard<std::mutex> guard (state->lock);
        return (int) state->queue.size() + (state->running ? 1 : 0);
    }

    const juce::Thread& thread() const noexcept { return workerThread; }

    /** Waits at most timeoutMs until nothing is queued or running; true when that came. */
    bool waitUntilIdle (int timeoutMs) const
    {
        std::unique_lock<std::mutex> guard (state->lock);
        return state->idle.wait_for (guard, std::chrono::milliseconds (timeoutMs),
                                     [this] { return state->queue.empty() && ! state->running; });
    }

private:
    struct Item
    {
        std::uint64_t round = 0;
        Request request;
    };

    /** Shared with the posted deliveries, which may arrive after the worker is gone. */
    struct State
    {
        std::mutex lock;
        std::condition_variable wake;
        std::condition_variable idle;
        std::deque<Item> queue;
        std::uint64_t round = 0;
        std::uint64_t awaited = 0;
        bool running = false;
        bool exiting = false;
        Delivery deliver;
        Post post;
    };

    class Thread : public juce::Thread
    {
    public:
        Thread (const juce::String& name, LatestRequestWorker& owner) : juce::Thread (name), worker (owner) {}
        void run() override { worker.run(); }

    private:
        LatestRequestWorker& worker;
    };

    void run()
    {
        for (;;)
        {
            std::optional<Item> item;
            {
                std::unique_lock<std::mutex> guard (state->lock);
                state->wake.wait (guard, [this] { return state->exiting || ! state->queue.empty(); });
                if (state->exiting)
                    return;
                item.emplace (std::move (state->queue.front()));
                state->queue.pop_front();
                state->running = true;
            }

            const auto round = item->round;
            const StopTest stop = [this, round]
            {
                std::lock_guard<std::mutex> guard (state->lock);
                return state->exiting || state->round != round;
            };
            auto answer = doWork (item->request, stop);
            item.reset();

            bool deliver = false;
            {
                std::lock_guard<std::mutex> guard (state->lock);
                deliver = answer.has_value() && round == state->round && ! state->exiting && state->deliver != nullptr;
                if (! deliver && state->awaited == round)
                    state->awaited = 0;
            }
            if (deliver)
                post (round, std::move (*answer));
            answer.reset();

            bool idle = false;
            {
                std::lock_guard<std::mutex> guard (state->lock);
                state->running = false;
                idle = state->queue.empty();
            }
            if (idle && whenIdle != nullptr)
                whenIdle();
            state->idle.notify_all();
        }
    }

    void post (std::uint64_t round, Result&& answer)
    {
        Post poster;
        {
            std::lock_guard<std::mutex> guard (state->lock);
            poster = state->post;
        }
        poster (
            [shared = state, round, held = std::make_shared<Result> (std::move (answer))]
            {
                Delivery deliver;
                {
                    std::lock_guard<std::mutex> guard (shared->lock);
                    if (shared->exiting || shared->round != round)
                        return;
                    if (shared->awaited == round)
                        shared->awaited = 0;
                    deliver = shared->deliver;
                }
                if (deliver != nullptr)
                    deliver (std::move (*held));
            });
    }

    std::shared_ptr<State> state;
    Thread workerThread;
    Work doWork;
    Idle whenIdle;

    JUCE_DECLARE_NON_COPYABLE (LatestRequestWorker)
};

} // namespace sarnik
