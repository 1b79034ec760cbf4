#include "Core/Platform/MemoryBudget.h"

#include <algorithm>
#include <utility>

namespace sarnik
{
namespace
{
thread_local MemoryBudget::Read* runningRead = nullptr;
}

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

void MemoryBudget::Grant::release() noexcept
{
    if (budget != nullptr)
        budget->give (held);
    budget = nullptr;
    held = 0;
}

MemoryBudget::Read::Read (MemoryBudget& owner) : budget (owner), outer (runningRead)
{
    runningRead = this;
}

MemoryBudget::Read::~Read()
{
    runningRead = outer;
    kept.clear();
    if (!holds)
        return;
    {
        const std::lock_guard<std::mutex> guard (budget.lock);
        --budget.readsHolding;
    }
    budget.room.notify_all();
}

MemoryBudget::Grant MemoryBudget::take (std::uint64_t bytes)
{
    if (bytes < smallBytes)
        return {};
    auto* read = runningRead != nullptr && &runningRead->budget == this ? runningRead : nullptr;
    std::unique_lock<std::mutex> guard (lock);
    if (read != nullptr && !read->holds)
    {
        // Only reads that hold something are waited for: each of them goes on to its end.
        ++readsWaiting;
        room.wait (guard, [&] { return used + bytes <= maximum || readsHolding == 0; });
        --readsWaiting;
        read->holds = true;
        ++readsHolding;
    }
    used += bytes;
    highest = std::max (highest, used);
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
    if (runningRead != nullptr && grant.budget == &runningRead->budget)
        runningRead->kept.push_back (std::move (grant));
}

MemoryBudget& MemoryBudget::current()
{
    return runningRead != nullptr ? runningRead->budget : reads();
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

} // namespace sarnik
