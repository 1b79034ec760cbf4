#include "Core/Platform/MemoryBudget.h"

#include "Core/Platform/FreedMemory.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace sarnik
{
namespace
{
thread_local MemoryBudget::Read* threadRead = nullptr;

/** A read that took at least this much hands back what it freed when it ends. */
constexpr std::uint64_t handBackAfterBytes = std::uint64_t (256) << 20;

/** A grant of at least this much hands back what was freed when it is given back: it is
    given back once what it held is freed (a read's tree, its model after the store). */
constexpr std::uint64_t handBackGrantBytes = std::uint64_t (64) << 20;

std::atomic<std::uint64_t> handedBack{0};

void handBackFreedMemory()
{
    handedBack.fetch_add (1, std::memory_order_relaxed);
    freedmemory::handBack();
}
} // namespace

MemoryBudget& MemoryBudget::reads()
{
    static MemoryBudget budget (std::uint64_t (1) << 30);
    return budget;
}

MemoryBudget::MemoryBudget (std::uint64_t limit) : maximum (limit) {}

MemoryBudget::Grant::Grant (Grant&& other) noexcept
    : budget (std::exchange (other.budget, nullptr)), held (std::exchange (other.held, 0)),
      place (std::exchange (other.place, 0))
{
}

MemoryBudget::Grant& MemoryBudget::Grant::operator= (Grant&& other) noexcept
{
    if (this != &other)
    {
        release();
        budget = std::exchange (other.budget, nullptr);
        held = std::exchange (other.held, 0);
        place = std::exchange (other.place, 0);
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
    {
        budget = other.budget;
        place = other.place;
    }
    if (budget != other.budget)
        return; // kept apart: the other gives its bytes back on its own
    if (other.place != place)
    {
        const std::lock_guard<std::mutex> guard (budget->lock);
        budget->movePlaced (other.place, place, other.held);
    }
    held += std::exchange (other.held, 0);
    other.budget = nullptr;
    other.place = 0;
}

MemoryBudget::Grant MemoryBudget::Grant::split (std::uint64_t bytes) noexcept
{
    const auto part = std::min (bytes, held);
    if (budget == nullptr || part == 0)
        return {};
    held -= part;
    return Grant (budget, part, place);
}

void MemoryBudget::Grant::release() noexcept
{
    if (budget != nullptr)
        budget->give (held, place);
    budget = nullptr;
    held = 0;
    place = 0;
}

MemoryBudget::Read::Read (MemoryBudget& owner, std::uint64_t readPlace)
    : budget (owner), outer (threadRead), place (readPlace != 0 ? readPlace : owner.nextPlace()), inOrder (readPlace != 0)
{
    {
        const std::lock_guard<std::mutex> guard (owner.lock);
        owner.unfinished.emplace (place, false);
    }
    threadRead = this;
    freedmemory::readBegins();
}

MemoryBudget::Read::~Read()
{
    threadRead = outer;
    kept.clear();
    bool handBack = taken >= handBackAfterBytes;
    {
        const std::lock_guard<std::mutex> guard (budget.lock);
        budget.unfinished.erase (place);
        // What its grants still hold is its result's.
        if (const auto found = budget.placed.find (place); found != budget.placed.end())
        {
            handBack = handBack || found->second.handBackAtEnd;
            found->second.handBackAtEnd = false;
            if (found->second.bytes == 0)
                budget.placed.erase (found);
            else
            {
                found->second.ended = true;
                found->second.large = taken >= handBackAfterBytes;
                found->second.inOrder = inOrder;
            }
        }
        if (holds)
            --budget.readsHolding;
    }
    budget.room.notify_all();
    if (handBack)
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
    owner.takenSinceEmpty += extra;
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

bool MemoryBudget::earlierReadWithoutBlock (std::uint64_t place) const
{
    for (auto entry = unfinished.begin(); entry != unfinished.end() && entry->first < place; ++entry)
        if (! entry->second)
            return true;
    return false;
}

std::uint64_t MemoryBudget::heldBefore (std::uint64_t place) const
{
    auto seen = used;
    for (auto entry = placed.upper_bound (place); entry != placed.end(); ++entry)
        if (entry->second.ended)
            seen -= std::min (seen, entry->second.bytes);
    return seen;
}

bool MemoryBudget::resultBefore (std::uint64_t place, bool onTheirWayOut) const
{
    // On its way out: no read of an earlier place is unfinished, so its store waits for none.
    const auto firstUnfinished = unfinished.empty() ? place : std::min (place, unfinished.begin()->first);
    const auto end = onTheirWayOut ? firstUnfinished : place;
    for (auto entry = placed.begin(); entry != placed.end() && entry->first < end; ++entry)
        if (entry->second.ended && entry->second.inOrder && entry->second.bytes > 0)
            return true;
    return false;
}

void MemoryBudget::movePlaced (std::uint64_t from, std::uint64_t to, std::uint64_t bytes)
{
    if (from != 0)
        if (const auto found = placed.find (from); found != placed.end())
        {
            found->second.bytes -= std::min (found->second.bytes, bytes);
            if (found->second.ended && found->second.bytes == 0)
                placed.erase (found);
        }
    if (to != 0)
        placed[to].bytes += bytes;
}

void MemoryBudget::admit (Read* read, std::uint64_t bytes, std::unique_lock<std::mutex>& guard)
{
    if (read == nullptr || bytes == 0)
        return;
    if (! read->holds)
    {
        // Only reads that hold something, and the results before this one, are waited for:
        // each of those reads goes on to its end, and each such result to its store.
        ++readsWaiting;
        firstsWaiting.push_back (read->place);
        room.wait (guard,
                   [&]
                   {
                       return (heldBefore (read->place) + bytes <= maximum
                               || (readsHolding == 0 && ! resultBefore (read->place, false)))
                              && ! earlierReadWithoutBlock (read->place)
                              && read->place == *std::min_element (firstsWaiting.begin(), firstsWaiting.end());
                   });
        firstsWaiting.erase (std::find (firstsWaiting.begin(), firstsWaiting.end(), read->place));
        --readsWaiting;
        // The next of those waiting may fit beside this one too.
        room.notify_all();
        read->holds = true;
        unfinished[read->place] = true;
        read->order = ++nextOrder;
        ++readsHolding;
        return;
    }
    if (heldBefore (read->place) + bytes <= maximum)
        return;

    // Waits for the reads that go on; once every read that holds waits, the oldest goes on
    // (the read alone, or the first of those waiting for each other) when no result on its
    // way out is left before it.
    ++readsWaiting;
    holdersWaiting.push_back (read->order);
    room.notify_all();
    room.wait (guard,
               [&]
               {
                   return heldBefore (read->place) + bytes <= maximum
                          || ((int) holdersWaiting.size() >= readsHolding
                              && read->order == *std::min_element (holdersWaiting.begin(), holdersWaiting.end())
                              && ! resultBefore (read->place, true));
               });
    holdersWaiting.erase (std::find (holdersWaiting.begin(), holdersWaiting.end(), read->order));
    --readsWaiting;
}

std::uint64_t MemoryBudget::nextPlace()
{
    const std::lock_guard<std::mutex> guard (lock);
    unfinished.emplace (++places, false);
    return places;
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
    takenSinceEmpty += extra;
    highest = std::max (highest, used);
    if (read == nullptr)
        return Grant (this, bytes, 0);
    read->taken += extra;
    placed[read->place].bytes += bytes;
    return Grant (this, bytes, read->place);
}

void MemoryBudget::give (std::uint64_t bytes, std::uint64_t place) noexcept
{
    bool handBack = bytes >= handBackGrantBytes;
    {
        const std::lock_guard<std::mutex> guard (lock);
        used -= std::min (used, bytes);
        // The last of what many reads took together, each too small to hand anything back.
        if (used == 0 && takenSinceEmpty >= handBackAfterBytes)
            handBack = true;
        if (used == 0)
            takenSinceEmpty = 0;
        if (place != 0)
            if (const auto found = placed.find (place); found != placed.end())
            {
                found->second.bytes -= std::min (found->second.bytes, bytes);
                // Given back while its read runs (a parse's block, say): the read's next steps
                // reuse that memory, which handed back now they would fault in afresh.
                if (handBack && ! found->second.ended)
                {
                    found->second.handBackAtEnd = true;
                    handBack = false;
                }
                if (found->second.ended && found->second.bytes == 0)
                {
                    // The last of a big read's result: its project was freed on this thread.
                    handBack = handBack || found->second.large;
                    placed.erase (found);
                }
            }
    }
    room.notify_all();
    if (handBack)
        handBackFreedMemory();
}

std::uint64_t MemoryBudget::handBacks()
{
    return handedBack.load (std::memory_order_relaxed);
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

std::uint64_t MemoryBudget::heldByResults() const
{
    const std::lock_guard<std::mutex> guard (lock);
    std::uint64_t bytes = 0;
    for (const auto& [place, held] : placed)
        if (held.ended)
            bytes += held.bytes;
    return bytes;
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
