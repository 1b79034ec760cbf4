#include "Core/Platform/WorkerPool.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <utility>
#include <vector>

#if JUCE_LINUX || defined(__linux__)
#include <sched.h>
#endif

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace sarnik
{
/** One parallelFor call or started batch: its items are taken by index until none is left. */
class WorkerBatch
{
public:
    WorkerBatch (std::size_t n, std::function<void (std::size_t)> f) : count (n), body (std::move (f)) {}

    /** Runs items until none is left; true when this call ran the last one. */
    void work()
    {
        for (;;)
        {
            const auto i = next.fetch_add (1);
            if (i >= count)
                return;
            body (i);
            // Counted under the lock, so that the waiter's lock orders after every item's
            // work in a way the thread checker sees even where this file is not instrumented.
            bool last = false;
            {
                std::lock_guard<std::mutex> guard (lock);
                last = done.fetch_add (1) + 1 == count;
            }
            if (last)
                finished.notify_all();
        }
    }

    void wait()
    {
        std::unique_lock<std::mutex> guard (lock);
        finished.wait (guard, [this] { return done.load() == count; });
    }

    const std::size_t count;
    const std::function<void (std::size_t)> body;
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> done{0};
    std::mutex lock;
    std::condition_variable finished;
};

namespace
{
using Job = WorkerBatch;

#if defined(__GLIBC__)
// Each thread allocates from an arena of its own, whose heap glibc makes writable a few pages
// at a time, each step a system call that holds the address space's lock against every other
// thread's page faults (a dense Live set's first read made 9,400 of them). A pad as large as
// such a heap makes each one writable at once: untouched pages still cost no memory, and a
// heap's free top is kept for the next read instead of handed back. Set before main, so that
// it holds for every thread's arena.
[[maybe_unused]] const int arenaPadSet = mallopt (M_TOP_PAD, 64 << 20);
// Setting the pad also fixes the trim threshold at its 128 KiB default, so that every free
// that left the main heap's top larger than that cut it back to the pad: a 20 MB project's
// read, which needs twice the pad, faulted 30,000 pages afresh each time. A free top below
// what a large read hands back anyway (MemoryBudget) is kept for the next read.
[[maybe_unused]] const int trimThresholdSet = mallopt (M_TRIM_THRESHOLD, 256 << 20);
#endif

// Raised when the helpers are stopped as the program ends: whatever asks for
// them afterwards (a static object freed late, say) does its work alone.
std::atomic<bool> poolClosed{false};

// Values handed to WorkerPool::discard and not freed yet.
std::atomic<std::size_t> discardsPending{0};
// Set on the pool's helpers, whose own work (reads) is rarely what others wait for.
thread_local bool onHelper = false;

class Pool
{
public:
    Pool()
    {
        const auto cpus = (unsigned)WorkerPool::usableCpus();
        const auto helpers = std::min (cpus - 1, 15u);
        for (unsigned i = 0; i < helpers; ++i)
            threads.emplace_back ([this] { run(); });
        if (helpers > 0)
            freer = std::thread ([this] { runFreer(); });
    }

    ~Pool()
    {
        poolClosed.store (true);
        {
            std::lock_guard<std::mutex> guard (lock);
            stopping = true;
        }
        wake.notify_all();
        for (auto& t : threads)
            t.join();
        {
            std::lock_guard<std::mutex> guard (freeLock);
            freeStopping = true;
        }
        freeWake.notify_all();
        if (freer.joinable())
            freer.join();
    }

    void offer (const std::shared_ptr<Job>& job, std::size_t helpersWanted)
    {
        {
            std::lock_guard<std::mutex> guard (lock);
            for (std::size_t i = 0; i < helpersWanted; ++i)
                queue.push_back (job);
        }
        wake.notify_all();
    }

    /** A discarded value's job: to a helper that waits for work nothing queued before
        will take, else to the freeing thread of its own. Helpers may all be busy for long
        (reads waiting for memory among them), and the value would wait in the queue,
        held, while the next read is let in. When the freeing thread is that far behind,
        the value is freed here: on a busy machine it would otherwise fall behind for good,
        and what waits for it grows with the work done (thousands of read projects). */
    void offerDiscard (const std::shared_ptr<Job>& job)
    {
        {
            std::unique_lock<std::mutex> guard (lock);
            if (idle > queue.size())
            {
                queue.push_back (job);
                guard.unlock();
                wake.notify_one();
                return;
            }
        }
        bool queued = false;
        {
            std::lock_guard<std::mutex> guard (freeLock);
            // A helper frees its own values sooner, so that room stays for those of the
            // threads others wait for (the writer's stored batches).
            if (toFree.size() < (onHelper ? mostWaitingToBeFreed / 4 : mostWaitingToBeFreed))
            {
                toFree.push_back (job);
                queued = true;
            }
        }
        if (queued)
            freeWake.notify_one();
        else
            job->work();
    }

    int size() const { return (int) threads.size(); }

private:
    void run()
    {
        onHelper = true;
        for (;;)
        {
            std::shared_ptr<Job> job;
            {
                std::unique_lock<std::mutex> guard (lock);
                ++idle;
                wake.wait (guard, [this] { return stopping || ! queue.empty(); });
                --idle;
                if (stopping)
                    return;
                job = std::move (queue.front());
                queue.pop_front();
            }
            // A job whose items are all taken costs one failed fetch.
            job->work();
        }
    }

    /** Frees what is handed to it until the pool stops, and then the rest. */
    void runFreer()
    {
        for (;;)
        {
            std::shared_ptr<Job> job;
            {
                std::unique_lock<std::mutex> guard (freeLock);
                freeWake.wait (guard, [this] { return freeStopping || ! toFree.empty(); });
                if (toFree.empty())
                    return;
                job = std::move (toFree.front());
                toFree.pop_front();
            }
            job->work();
        }
    }

    std::vector<std::thread> threads;
    std::mutex lock;
    std::condition_variable wake;
    std::deque<std::shared_ptr<Job>> queue;
    /** Helpers waiting for work. */
    std::size_t idle = 0;
    bool stopping = false;

    std::thread freer;
    std::mutex freeLock;
    std::condition_variable freeWake;
    std::deque<std::shared_ptr<Job>> toFree;
    static constexpr std::size_t mostWaitingToBeFreed = 64;
    bool freeStopping = false;
};

Pool& pool()
{
    static Pool instance;
    return instance;
}

/** The helpers there are to hand work to: none once they are stopped. */
int openHelpers()
{
    return poolClosed.load() ? 0 : pool().size();
}
} // namespace

void WorkerPool::parallelForRethrowingFirst (std::size_t count, const std::function<void (std::size_t)>& body)
{
    std::vector<std::exception_ptr> failures (count);

    parallelFor (count,
                 [&] (std::size_t i)
                 {
                     try
                     {
                         body (i);
                     }
                     catch (...)
                     {
                         failures[i] = std::current_exception();
                     }
                 });

    for (const auto& failure : failures)
        if (failure != nullptr)
            std::rethrow_exception (failure);
}

void WorkerPool::parallelFor (std::size_t count, const std::function<void (std::size_t)>& body)
{
    if (count == 0)
        return;
    if (count == 1 || openHelpers() == 0)
    {
        for (std::size_t i = 0; i < count; ++i)
            body (i);
        return;
    }

    auto job = std::make_shared<Job> (count, body);
    pool().offer (job, std::min<std::size_t> (count - 1, (std::size_t) pool().size()));
    job->work();
    job->wait();
}

std::shared_ptr<WorkerBatch> WorkerPool::start (std::size_t count, std::function<void (std::size_t)> body)
{
    auto job = std::make_shared<Job> (count, std::move (body));
    if (count > 0 && openHelpers() > 0)
    {
        try
        {
            pool().offer (job, std::min<std::size_t> (count, (std::size_t) pool().size()));
        }
        catch (const std::bad_alloc&)
        {
            // Some helpers may hold the batch already: finish it here, so the
            // caller never frees what a helper still uses.
            job->work();
            job->wait();
        }
    }
    return job;
}

void WorkerPool::collect (WorkerBatch* batch)
{
    if (batch == nullptr)
        return;
    batch->work();
    batch->wait();
}

std::size_t WorkerPool::shares (std::size_t workItems, std::size_t itemsPerShare)
{
    // More shares than threads even out shares of uneven cost and threads that
    // other work holds up.
    constexpr std::size_t sharesPerThread = 8;

    const auto full = workItems / std::max<std::size_t> (itemsPerShare, 1);
    const auto helpers = (std::size_t) openHelpers();
    return std::min (full, helpers == 0 ? std::size_t (1) : (helpers + 1) * sharesPerThread);
}

void WorkerPool::forEachShare (std::size_t workItems, std::size_t itemsPerShare,
                               const std::function<void (std::size_t first, std::size_t end)>& body)
{
    if (workItems == 0)
        return;

    const auto count = shares (workItems, itemsPerShare);
    if (count < 2)
    {
        body (0, workItems);
        return;
    }

    parallelForRethrowingFirst (count,
                                [&] (std::size_t share)
                                { body (workItems * share / count, workItems * (share + 1) / count); });
}

void WorkerPool::touchPages (void* storage, std::size_t bytes)
{
    // Only pages wholly inside the storage: a page it shares with a neighbour's bytes is
    // left to the caller's own first write.
    constexpr std::uintptr_t pageBytes = 4096;
    const auto begin = reinterpret_cast<std::uintptr_t> (storage);
    const auto first = (begin + pageBytes - 1) & ~(pageBytes - 1);
    const auto end = (begin + bytes) & ~(pageBytes - 1);
    if (storage == nullptr || end <= first)
        return;
    const auto pages = (std::size_t) ((end - first) / pageBytes);
    if (shares (pages, ShareSize::touchedPages) < 2)
        return;
    forEachShare (pages, ShareSize::touchedPages,
                  [first] (std::size_t from, std::size_t to)
                  {
                      for (auto page = from; page < to; ++page)
                          *reinterpret_cast<volatile char*> (first + page * pageBytes) = 0;
                  });
}

void WorkerPool::forEachWeightedShare (std::size_t workItems, std::size_t itemsPerShare,
                                       const std::function<std::size_t (std::size_t)>& weight,
                                       const std::function<void (std::size_t first, std::size_t end)>& body)
{
    if (workItems == 0)
        return;

    const auto count = shares (workItems, itemsPerShare);
    if (count < 2)
    {
        body (0, workItems);
        return;
    }

    // Each item weighs at least 1, so that a run of weightless items is still cut.
    std::vector<std::size_t> before (workItems + 1, 0);
    for (std::size_t i = 0; i < workItems; ++i)
        before[i + 1] = before[i] + weight (i) + 1;
    const auto total = before.back();

    // A share ends at the first item boundary that reaches its part of the total weight.
    std::vector<std::size_t> ends;
    ends.reserve (count);
    for (std::size_t share = 1; share < count; ++share)
    {
        const auto goal = (std::size_t) ((double) total * (double) share / (double) count);
        const auto end = (std::size_t) (std::lower_bound (before.begin() + 1, before.end(), goal) - before.begin());
        if (end < workItems && (ends.empty() || end > ends.back()))
            ends.push_back (end);
    }
    ends.push_back (workItems);

    parallelForRethrowingFirst (ends.size(),
                                [&] (std::size_t share) { body (share == 0 ? 0 : ends[share - 1], ends[share]); });
}

int WorkerPool::usableCpus()
{
#if JUCE_LINUX || defined(__linux__)
    // The set the process may run on (taskset, a container's CPU set), not every CPU the machine has.
    cpu_set_t allowed;
    CPU_ZERO (&allowed);
    if (sched_getaffinity (0, sizeof (allowed), &allowed) == 0)
        if (const int count = CPU_COUNT (&allowed); count > 0)
            return count;
#endif
    return (int)std::max (1u, std::thread::hardware_concurrency());
}

int WorkerPool::helperCount()
{
    return openHelpers();
}

void WorkerPool::freeLater (std::function<void()> release) noexcept
{
    try
    {
        if (openHelpers() > 0)
        {
            auto job = std::make_shared<Job> (1,
                                              [release = std::move (release)] (std::size_t) mutable
                                              {
                                                  release();
                                                  release = nullptr;
                                                  --discardsPending;
                                              });
            ++discardsPending;
            try
            {
                pool().offerDiscard (job);
            }
            catch (...)
            {
                // Not queued: freed here, as nobody else holds the job.
                job->work();
            }
            return;
        }
    }
    catch (...)
    {
        // Not handed over: freed below, on this thread.
    }
    if (release)
        release();
}

void WorkerPool::waitForDiscarded()
{
    while (discardsPending.load() > 0 && openHelpers() > 0)
        std::this_thread::sleep_for (std::chrono::microseconds (200));
}

} // namespace sarnik
