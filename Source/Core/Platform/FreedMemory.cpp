#include "Core/Platform/FreedMemory.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#if defined(__GLIBC__)
    #include <malloc.h>
#endif

namespace sarnik::freedmemory
{
namespace
{
using Clock = std::chrono::steady_clock;

struct State
{
    std::mutex lock;
    std::condition_variable wake;
    // As much as the reads' budget: what the reads on the helper threads free (each in an
    // arena of its own) stays for the next ones, but never more than they hold at once.
    Rules rules { std::uint64_t (1) << 30, std::chrono::milliseconds (2000) };
    bool owed = false;
    std::atomic<bool> owedNow { false };
    Clock::time_point due;
    bool threadStarted = false;
    /** Hand-backs under way. */
    int giving = 0;
    std::atomic<std::uint64_t> done { 0 };
};

/** Never destroyed: its thread waits on it until the process ends. */
State& state()
{
    static auto* const shared = new State();
    return *shared;
}

std::uint64_t freeHeld()
{
#if defined(__GLIBC__) && (__GLIBC__ > 2 || __GLIBC_MINOR__ >= 33)
    return mallinfo2().fordblks;
#else
    return 0;
#endif
}

/** Gives back now; the lock is held on entry and on return. Owed until it is done, so that
    what is measured after it sees the memory given back. */
void giveBack (State& s, std::unique_lock<std::mutex>& guard)
{
    s.owed = false;
    ++s.giving;
    s.owedNow = true;
    guard.unlock();
#if defined(__GLIBC__)
    malloc_trim (0);
#endif
    s.done.fetch_add (1, std::memory_order_relaxed);
    guard.lock();
    --s.giving;
    s.owedNow = s.owed || s.giving > 0;
}

void run (State& s)
{
    std::unique_lock<std::mutex> guard (s.lock);
    for (;;)
    {
        if (! s.owed)
        {
            s.wake.wait (guard);
            continue;
        }
        if (Clock::now() < s.due)
        {
            s.wake.wait_until (guard, s.due);
            continue;
        }
        giveBack (s, guard);
    }
}
} // namespace

void handBack()
{
    auto& s = state();
    std::unique_lock<std::mutex> guard (s.lock);
    const bool muchFree = freeHeld() >= s.rules.keptFreeBytes;
    if (! muchFree && ! s.threadStarted)
    {
        try
        {
            std::thread ([&s] { run (s); }).detach();
            s.threadStarted = true;
        }
        catch (const std::system_error&)
        {
            // Without the thread nothing waits: given back at once, as it always can be.
        }
    }
    if (muchFree || ! s.threadStarted)
    {
        giveBack (s, guard);
        return;
    }
    s.owed = true;
    s.owedNow = true;
    s.due = Clock::now() + s.rules.delay;
    s.wake.notify_all();
}

void readBegins()
{
    auto& s = state();
    if (! s.owedNow.load (std::memory_order_relaxed))
        return;
    const std::lock_guard<std::mutex> guard (s.lock);
    if (s.owed)
        s.due = Clock::now() + s.rules.delay;
}

bool owed()
{
    return state().owedNow.load();
}

std::uint64_t handedBack()
{
    return state().done.load (std::memory_order_relaxed);
}

Rules setRules (Rules rules)
{
    auto& s = state();
    const std::lock_guard<std::mutex> guard (s.lock);
    const auto before = s.rules;
    s.rules = rules;
    if (s.owed)
        s.due = Clock::now() + rules.delay;
    s.wake.notify_all();
    return before;
}

} // namespace sarnik::freedmemory
