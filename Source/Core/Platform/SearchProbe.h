#pragma once

// A background search over shared, read-only snapshot rows, one generation at
// a time. The message thread raises the generation (reset), hands over a
// request of that generation and polls for the answer; the worker thread runs
// the search outside the lock and files its hits only when the generation is
// still the one it started with, so a late answer is never shown for the wrong
// item. The search's stop function answers true as soon as the generation
// moves on or the thread must exit.
//
// Besides polling, the owner may set a callback that is posted to the message
// thread (through platform::postToMessageThread) whenever hits of the current
// generation are filed.

#include "Core/Platform/MessageDispatch.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace sarnik
{

template <typename Query, typename Rows, typename Hit> class SearchProbe
{
public:
    using RowsPointer = std::shared_ptr<const Rows>;
    using Search = std::function<std::vector<Hit> (const Query&, const Rows&, const std::function<bool()>& stop)>;

    /** The worker thread, named after its probe. */
    class Worker : public juce::Thread
    {
    public:
        Worker (const juce::String& name, SearchProbe& owner) : juce::Thread (name), probe (owner) {}
        void run() override { probe.work(); }

    private:
        SearchProbe& probe;
    };

    /** Starts the worker. */
    SearchProbe (const juce::String& threadName, Search searchFunction, int idleWaitMs)
        : search (std::move (searchFunction)), idleWait (idleWaitMs), notifier (std::make_shared<Notifier>())
    {
        worker = std::make_unique<Worker> (threadName, *this);
        worker->startThread();
    }

    /** Stops the worker at its next stop check and waits for it without a time limit. */
    virtual ~SearchProbe()
    {
        {
            std::lock_guard<std::mutex> guard (notifier->lock);
            notifier->callback = nullptr;
        }
        worker->signalThreadShouldExit();
        wakeUp.signal();
        worker->stopThread (-1);
    }

    /** A new generation: pending requests and answers are dropped. */
    void reset (std::int32_t newGeneration)
    {
        const juce::ScopedLock guard (lock);
        generation.exchange (newGeneration);
        requestPending = false;
        resultReady = false;
        hits.clear();
    }

    /** Hands over a request of the current generation; any other generation is dropped silently. */
    void request (std::int32_t requestGeneration, Query query, RowsPointer requestRows)
    {
        {
            const juce::ScopedLock guard (lock);
            if (requestGeneration != generation.load())
                return;
            pendingQuery = std::move (query);
            rows = std::move (requestRows);
            requestPending = true;
            resultReady = false;
        }
        wakeUp.signal();
    }

    /** A copy of the hits when they are ready for that generation. */
    std::optional<std::vector<Hit>> takeResult (std::int32_t resultFor) const
    {
        const juce::ScopedLock guard (lock);
        if (! resultReady || resultGeneration != resultFor)
            return std::nullopt;
        return hits;
    }

    /** Called on the message thread after hits of the current generation were filed. */
    void setResultCallback (std::function<void()> callback)
    {
        std::lock_guard<std::mutex> guard (notifier->lock);
        notifier->callback = std::move (callback);
    }

    const juce::Thread& thread() const noexcept { return *worker; }

private:
    struct Notifier
    {
        std::mutex lock;
        std::function<void()> callback;
    };

    void work()
    {
        while (! worker->threadShouldExit())
        {
            Query query{};
            RowsPointer searchRows;
            std::int32_t startedWith = 0;
            bool hasRequest = false;
            {
                const juce::ScopedLock guard (lock);
                if (requestPending)
                {
                    query = pendingQuery;
                    searchRows = rows;
                    startedWith = generation.load();
                    hasRequest = true;
                }
            }

            if (! hasRequest)
            {
                wakeUp.wait (idleWait);
                continue;
            }

            const auto stop = [this, startedWith]
            { return worker->threadShouldExit() || generation.load() != startedWith; };
            auto found = searchRows != nullptr ? search (query, *searchRows, stop) : std::vector<Hit>();

            bool filed = false;
            {
                const juce::ScopedLock guard (lock);
                if (generation.load() == startedWith && ! worker->threadShouldExit())
                {
                    hits = std::move (found);
                    resultGeneration = startedWith;
                    resultReady = true;
                    requestPending = false;
                    filed = true;
                }
            }
            searchRows.reset();
            if (filed)
                notify();
        }
    }

    void notify()
    {
        {
            std::lock_guard<std::mutex> guard (notifier->lock);
            if (notifier->callback == nullptr)
                return;
        }
        platform::postToMessageThread (
            [state = notifier]
            {
                std::function<void()> callback;
                {
                    std::lock_guard<std::mutex> guard (state->lock);
                    callback = state->callback;
                }
                if (callback != nullptr)
                    callback();
            });
    }

    Search search;
    int idleWait;
    std::shared_ptr<Notifier> notifier;
    std::unique_ptr<Worker> worker;
    juce::WaitableEvent wakeUp;

    juce::CriticalSection lock;
    std::atomic<std::int32_t> generation{0};
    bool requestPending = false;
    Query pendingQuery{};
    RowsPointer rows;
    bool resultReady = false;
    std::int32_t resultGeneration = 0;
    std::vector<Hit> hits;
};

} // namespace sarnik
