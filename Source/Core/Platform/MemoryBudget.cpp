#include "Core/Platform/MemoryBudget.h"

#include <algorithm>
#include <utility>

#if defined(__GLIBC__)
    #include <malloc.h>
#endif

namespace sarnik
{
namespace
{
thread_local MemoryBudget::Read* threadRead = nullptr;

/** A read that took at least this much hands back what it freed when it ends. */
constexpr std::uint64_t handBackAfterBytes = std::uint64_t (256) << 20;

void handBackFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim (0);
#endif
}
} // namespace

MemoryBudget& MemoryBudget::reads()
{
    static MemoryBudget budget (std::uint64_t (1) << 30);
    return budget;
}

MemoryBudget::MemoryBudget (std::uint64_t limit) : maximum (limit) {}

MemoryBudget::Grant::Grant (Grant&& other) noexcept
    : budget (std::exchange (other.budget, nullptr)), held (std::exchange (other.held, 0))
{
}

MemoryBudget::Grant& MemoryBudget::Grant::operator= (Grant&& other) noexcept
{
    if (this != &other)
    {
        release();
        budget = std::exchange (other.budget, nullptr);
        held = std::exchange (other.held, 0);
    }
    return *this;
}

MemoryBudget::Grant::~Grant()
{
    release();
}

void MemoryBudget::Grant::join (Grant&& other) noexcept
{
    if (other.budget == nullptr || this == &other)
        return;
    if (budget == nullptr)
        budget = other.budget;
    if (budget != other.budget)
        return; // kept apart: the other gives its bytes back on its own
    held += std::exchange (other.held, 0);
    other.budget = nullptr;
}

void MemoryBudget::Grant::release() noexcept
{
    if (budget != nullptr)
        budget->give (held);
    budget = nullptr;
    held = 0;
}

MemoryBudget::Read::Read (MemoryBudget& owner, std::uint64_t readPlace)
    : budget (owner), outer (threadRead), place (readPlace != 0 ? readPlace : owner.nextPlace())
{
    threadRead = this;
}

MemoryBudget::Read::~Read()
{
    threadRead = outer;
    kept.clear();
    if (! holds)
        return;
    {
        const std::lock_guard<std::mutex> guard (budget.lock);
        --budget.readsHolding;
    }
    budget.room.notify_all();
    if (taken >= handBackAfterBytes)
        handBackFreedMemory();
}

MemoryBudget::Claim::Claim (MemoryBudget& owner, std::uint64_t bytes) : budget (owner)
{
    auto* running = owner.runningRead();
    if (running == nullptr || bytes < smallBytes)
        return;
    std::unique_lock<std::mutex> guard (owner.lock);
    const auto extra = bytes - drawFromClaims (running, bytes);
    owner.admit (running, extra, guard);
    owner.used += extra;
    owner.highest = std::max (owner.highest, owner.used);
    running->taken += extra;
    read = running;
    left = bytes;
    outer = running->claim;
    running->claim = this;
}

MemoryBudget::Claim::~Claim()
{
    if (read == nullptr)
        return;
    {
        const std::lock_guard<std::mutex> guard (budget.lock);
        budget.used -= std::min (budget.used, left);
        left = 0;
        read->claim = outer;
    }
    budget.room.notify_all();
}

std::uint64_t MemoryBudget::Claim::unspent() const
{
    const std::lock_guard<std::mutex> guard (budget.lock);
    return left;
}

MemoryBudget::Read* MemoryBudget::runningRead()
{
    return threadRead != nullptr && &threadRead->budget == this ? threadRead : nullptr;
}

std::uint64_t MemoryBudget::drawFromClaims (Read* read, std::uint64_t bytes) noexcept
{
    std::uint64_t drawn = 0;
    for (auto* claim = read != nullptr ? read->claim : nullptr; claim != nullptr && drawn < bytes; claim = claim->outer)
    {
        const auto part = std::min (bytes - drawn, claim->left);
        claim->left -= part;
        drawn += part;
    }
    return drawn;
}

void MemoryBudget::admit (Read* read, std::uint64_t bytes, std::unique_lock<std::mutex>& guard)
{
    if (read == nullptr || bytes == 0)
        return;
    if (! read->holds)
    {
        // Only reads that hold something are waited for: each of them goes on to its end.
        ++readsWaiting;
        firstsWaiting.push_back (read->place);
        room.wait (guard,
                   [&]
                   {
                       return (used + bytes <= maximum || readsHolding == 0)
                              && read->place == *std::min_element (firstsWaiting.begin(), firstsWaiting.end());
                   });
        firstsWaiting.erase (std::find (firstsWaiting.begin(), firstsWaiting.end(), read->place));
        --readsWaiting;
        // The next of those waiting may fit beside this one too.
        room.notify_all();
        read->holds = true;
        read->order = ++nextOrder;
        ++readsHolding;
        return;
    }
    if (used + bytes <= maximum)
        return;

    // Waits for the reads that go on; once every read that holds waits, the oldest goes on
    // (the read alone, or the first of those waiting for each other).
    ++readsWaiting;
    holdersWaiting.push_back (read->order);
    room.notify_all();
    room.wait (guard,
               [&]
               {
                   return used + bytes <= maximum
                          || ((int) holdersWaiting.size() >= readsHolding
                              && read->order == *std::min_element (holdersWaiting.begin(), holdersWaiting.end()));
               });
    holdersWaiting.erase (std::find (holdersWaiting.begin(), holdersWaiting.end(), read->order));
    --readsWaiting;
}

std::uint64_t MemoryBudget::nextPlace()
{
    const std::lock_guard<std::mutex> guard (lock);
    return ++places;
}

MemoryBudget::Grant MemoryBudget::take (std::uint64_t bytes)
{
    if (bytes < smallBytes)
        return {};
    auto* read = runningRead();
    std::unique_lock<std::mutex> guard (lock);
    const auto extra = bytes - drawFromClaims (read, bytes);
    admit (read, extra, guard);
    used += extra;
    highest = std::max (highest, used);
    if (read != nullptr)
        read->taken += extra;
    return Grant (this, bytes);
}

void MemoryBudget::give (std::uint64_t bytes) noexcept
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        used -= std::min (used, bytes);
    }
    room.notify_all();
}

void MemoryBudget::keepForRead (Grant grant)
{
    if (threadRead != nullptr && grant.budget == &threadRead->budget)
        threadRead->kept.push_back (std::move (grant));
}

MemoryBudget& MemoryBudget::current()
{
    return threadRead != nullptr ? threadRead->budget : reads();
}

std::uint64_t MemoryBudget::limit() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return maximum;
}

void MemoryBudget::setLimit (std::uint64_t bytes)
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        maximum = bytes;
    }
    room.notify_all();
}

std::uint64_t MemoryBudget::held() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return used;
}

std::uint64_t MemoryBudget::peak() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return highest;
}

int MemoryBudget::waiting() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return readsWaiting;
}

void MemoryBudget::resetPeak()
{
    const std::lock_guard<std::mutex> guard (lock);
    highest = used;
}

void MemoryBudget::Meter::add (std::uint64_t bytes)
{
    counted += bytes;
    if (counted - grant.bytes() >= smallBytes)
        grant.join (current().take (counted - grant.bytes()));
}

void MemoryBudget::Meter::keepForRead()
{
    MemoryBudget::keepForRead (std::move (grant));
}

} // namespace sarnik
