#pragma once

// A small pool of helper threads for the sound analyses, which cut a long
// sound into many independent analysis frames. The calling thread always works
// on its own loop as well, so a call finishes even when every helper is busy
// with other callers (several library workers analyse at once), and nested or
// concurrent calls cannot wait on each other. A batch may also be started and
// collected later, so that the caller keeps decoding meanwhile; collecting it
// runs whatever no helper has taken yet.

#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace sarnik
{

/** Items handed to the pool by WorkerPool::start. */
class WorkerBatch;

class WorkerPool
{
public:
    /** Runs body (i) for every i below count, spread over the caller and the
        helpers; returns when all have run. body must not throw. */
    static void parallelFor (std::size_t count, const std::function<void (std::size_t)>& body);

    /** parallelFor for a body that may throw (running out of memory): every
        item still runs, and once all have, the exception of the first failing
        item in index order goes to the caller. */
    static void parallelForRethrowingFirst (std::size_t count, const std::function<void (std::size_t)>& body);

    /** Hands body (i) for every i below count to the helpers and returns at
        once. Whatever body uses must stay valid until collect returns; body
        must not throw. */
    static std::shared_ptr<WorkerBatch> start (std::size_t count, std::function<void (std::size_t)> body);

    /** Runs the items of the batch that no helper has taken, then waits until
        all have run. Harmless on a batch already collected, or on null. */
    static void collect (WorkerBatch* batch);

    /** Helper threads of the pool (started on first use). */
    static int helperCount();

    /** Takes the value over and frees it on a helper thread, so that the caller
        does not wait while a large tree or model is walked to free it. Without
        helpers (or when the hand-over itself fails) the value is freed here. */
    template <typename T>
    static void discard (T&& value)
    {
        static_assert (! std::is_lvalue_reference_v<T>, "discard takes the value over: pass it with std::move");
        auto held = std::make_shared<std::decay_t<T>> (std::move (value));
        freeLater ([held = std::move (held)]() mutable { held.reset(); });
    }

    /** Waits until every value handed to discard so far is freed: for benchmarks and
        tests, so that the freeing of one piece of work is not measured in the next. */
    static void waitForDiscarded();

private:
    /** Runs release on a helper, nobody waiting for it; here when no helper can take it. */
    static void freeLater (std::function<void()> release) noexcept;
};

} // namespace sarnik
