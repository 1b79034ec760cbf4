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
// generation are filed. A search may report how far through its rows it is;
// the owner reads that with progress while the answer is not there yet.

#include "Core/Platform/LatestRequestWorker.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstddef>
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
    /** Rows done and rows in all, from the worker thread. */
    using Progress = std::function<void (std::size_t done, std::size_t total)>;
    using ProgressSearch =
        std::function<std::vector<Hit> (const Query&, const Rows&, const std::function<bool()>& stop, const Progress&)>;

    /** How far the running search of a generation is. */
    struct Position
    {
        std::size_t done = 0;
        std::size_t total = 0;
    };

    /** Starts the worker, named after its probe. */
    SearchProbe (const juce::String& threadName, Search searchFunction)
        : SearchProbe (threadName,
                       [plain = std::move (searchFunction)] (const Query& query, const Rows& rows,
                                                             const std::function<bool()>& stop, const Progress&)
                       { return plain (query, rows, stop); })
    {
    }

    /** Starts the worker for a search that reports its progress. */
    SearchProbe (const juce::String& threadName, ProgressSearch searchFunction)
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
        position = {};
        worker.cancel();
    }

    /** Hands over a request of the current generation; any other generation is dropped silently. */
    void request (std::int32_t requestGeneration, Query query, RowsPointer requestRows)
    {
        const juce::ScopedLock guard (lock);
        if (requestGeneration != generation)
            return;
        resultReady = false;
        position = {};
        worker.submit ({requestGeneration, std::move (query), std::move (requestRows)});
    }

    /** How far the search of that generation is; nothing once its hits are filed or
        before the search reported a first time. */
    std::optional<Position> progress (std::int32_t of) const
    {
        const juce::ScopedLock guard (lock);
        if (of != generation || resultReady || position.total == 0)
            return std::nullopt;
        return position;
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
        const Progress report = [this, of = request.generation] (std::size_t done, std::size_t total)
        {
            const juce::ScopedLock guard (lock);
            if (of == generation && ! resultReady)
                position = {std::min (done, total), total};
        };
        auto found = request.rows != nullptr ? search (request.query, *request.rows, stop, report) : std::vector<Hit>();
        const juce::ScopedLock guard (lock);
        if (request.generation != generation || stop())
            return std::nullopt;
        hits = std::move (found);
        resultGeneration = request.generation;
        resultReady = true;
        return std::monostate();
    }

    ProgressSearch search;

    juce::CriticalSection lock;
    Position position;
    std::int32_t generation = 0;
    bool resultReady = false;
    std::int32_t resultGeneration = 0;
    std::vector<Hit> hits;

    // Declared last: destroyed first, so the search never outlives what it uses.
    LatestRequestWorker<Request, std::monostate> worker;
};

} // namespace sarnik
