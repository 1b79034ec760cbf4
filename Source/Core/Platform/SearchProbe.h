#pragma once

// A background search over shared, read-only snapshot rows, one generation at
// a time, on a LatestRequestWorker. The message thread raises the generation
// (reset), hands over a request of that generation and polls for the answer;
// the worker thread runs the search outside the lock and files its hits only
// when its request is still the newest of the current generation, so a late
// answer is never shown for the wrong item. The search's stop function answers
// true as soon as a newer request or generation comes or the probe goes.
//
// Besides polling, the owner may set a callback that is posted to the message
// thread (through platform::postToMessageThread) whenever hits of the current
// generation are filed.

#include "Core/Platform/LatestRequestWorker.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace sarnik
{

template <typename Query, typename Rows, typename Hit> class SearchProbe
{
public:
    using RowsPointer = std::shared_ptr<const Rows>;
    using Search = std::function<std::vector<Hit> (const Query&, const Rows&, const std::function<bool()>& stop)>;

    /** Starts the worker, named after its probe. */
    SearchProbe (const juce::String& threadName, Search searchFunction)
        : search (std::move (searchFunction)),
          worker (threadName, [this] (Request& request, const std::function<bool()>& stop) { return run (request, stop); })
    {
    }

    /** Stops the worker at its next stop check and waits for it without a time limit. */
    virtual ~SearchProbe() = default;

    /** A new generation: pending requests and answers are dropped. */
    void reset (std::int32_t newGeneration)
    {
        const juce::ScopedLock guard (lock);
        generation = newGeneration;
        resultReady = false;
        hits.clear();
        worker.cancel();
    }

    /** Hands over a request of the current generation; any other generation is dropped silently. */
    void request (std::int32_t requestGeneration, Query query, RowsPointer requestRows)
    {
        const juce::ScopedLock guard (lock);
        if (requestGeneration != generation)
            return;
        resultReady = false;
        worker.submit ({requestGeneration, std::move (query), std::move (requestRows)});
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
        if (callback == nullptr)
            return worker.setDelivery ({});
        worker.setDelivery ([announce = std::move (callback)] (std::monostate&&) { announce(); });
    }

    const juce::Thread& thread() const noexcept { return worker.thread(); }

private:
    struct Request
    {
        std::int32_t generation = 0;
        Query query{};
        RowsPointer rows;
    };

    std::optional<std::monostate> run (Request& request, const std::function<bool()>& stop)
    {
        auto found = request.rows != nullptr ? search (request.query, *request.rows, stop) : std::vector<Hit>();
        const juce::ScopedLock guard (lock);
        if (request.generation != generation || stop())
            return std::nullopt;
        hits = std::move (found);
        resultGeneration = request.generation;
        resultReady = true;
        return std::monostate();
    }

    Search search;

    juce::CriticalSection lock;
    std::int32_t generation = 0;
    bool resultReady = false;
    std::int32_t resultGeneration = 0;
    std::vector<Hit> hits;

    // Declared last: destroyed first, so the search never outlives what it uses.
    LatestRequestWorker<Request, std::monostate> worker;
};

} // namespace sarnik
