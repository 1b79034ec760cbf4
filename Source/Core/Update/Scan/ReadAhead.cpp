/*
 * Queues project reads as single worker pool jobs and hands their results back in the order they
 * were started. start appends a Slot to pending, the job borrows a ScanContext and fills the
 * slot's result, and take collects the front slot. pending and bytesInFlight are touched outside
 * the jobs only; the jobs share the dropping flag and, under contextLock, the idle contexts. The
 * caller asks hasRoom before start, which does not check the limits itself.
 */
#include "Core/Update/Scan/ReadAhead.h"

#include "Core/Platform/MemoryBudget.h"
#include "Core/Platform/WorkerPool.h"
#include "Core/Readers/Common/ImportPipeline.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace sarnik
{

// One started read. The job writes result and take reads it only after WorkerPool::collect, so
// only began needs to be atomic.
struct ReadAhead::Slot
{
    Read read;
    std::atomic<bool> began { false };
    juce::int64 bytes = 0;
    std::uint64_t place = 0;
    ScanResult result;
    std::shared_ptr<WorkerBatch> batch;
};

ReadAhead::ReadAhead (std::size_t maxInFlight, juce::int64 budget)
    : depth (std::max<std::size_t> (1, maxInFlight)), byteBudget (budget),
      listings (std::make_shared<FolderListings> (depth))
{
}

ReadAhead::~ReadAhead()
{
    dropAll();
}

std::size_t ReadAhead::usefulDepth()
{
    // Every helper and the scan thread itself, which runs a read nobody took.
    return std::min<std::size_t> ((std::size_t) WorkerPool::helperCount() + 1, 16);
}

bool ReadAhead::hasRoom (juce::int64 fileBytes) const
{
    // An empty queue accepts a file of any size, otherwise one larger than the budget could never
    // be read. With a budget of 100 and 60 in flight, 40 more fit and 41 do not.
    if (pending.empty())
        return true;
    return pending.size() < depth && bytesInFlight + std::max<juce::int64> (0, fileBytes) <= byteBudget;
}

void ReadAhead::start (Read read, juce::int64 fileBytes)
{
    auto slot = std::make_shared<Slot>();
    slot->read = std::move (read);
    // Reads that wait for memory go on in the order they are taken in.
    slot->place = MemoryBudget::reads().nextPlace();
    // Clamped as in hasRoom, so an unknown negative size cannot lower the running sum; take
    // subtracts this same value.
    slot->bytes = std::max<juce::int64> (0, fileBytes);
    bytesInFlight += slot->bytes;
    slot->batch = WorkerPool::start (1,
                                     [this, slot = slot.get()] (std::size_t)
                                     {
                                         // Its large blocks wait for room beside the other reads'; a
                                         // read dropped before it began ends its place all the same.
                                         const MemoryBudget::Read memory (MemoryBudget::reads(), slot->place);
                                         // Leaves began false, which is how dropAll tells a read
                                         // that did not run.
                                         if (dropping)
                                             return;
                                         slot->began = true;
                                         auto context = borrowContext();
                                         try
                                         {
                                             // An exception becomes a result with an error text,
                                             // so it reaches the scan through take and the context
                                             // still goes back.
                                             slot->result = slot->read (*context);
                                         }
                                         catch (const std::exception& failure)
                                         {
                                             slot->result = ScanResult();
                                             slot->result.error = "Lesefehler: " + juce::String::fromUTF8 (failure.what());
                                         }
                                         returnContext (std::move (context));
                                     });
    pending.push_back (std::move (slot));
}

ScanResult ReadAhead::take()
{
    jassert (! pending.empty());
    auto slot = std::move (pending.front());
    pending.pop_front();
    WorkerPool::collect (slot->batch.get());
    // The bytes count until the result is taken, not just until the read ends.
    bytesInFlight -= slot->bytes;
    return std::move (slot->result);
}

std::vector<bool> ReadAhead::dropAll()
{
    // Set before the first take, so that jobs which have not begun return at once.
    dropping = true;
    std::vector<bool> began;
    while (! pending.empty())
    {
        const auto slot = pending.front();
        auto result = take();
        began.push_back (slot->began.load());
        // A large model is freed off the scan thread.
        WorkerPool::discard (std::move (result));
    }
    dropping = false;
    return began;
}

std::unique_ptr<ScanContext> ReadAhead::borrowContext()
{
    {
        const std::lock_guard<std::mutex> guard (contextLock);
        if (! idleContexts.empty())
        {
            auto context = std::move (idleContexts.back());
            idleContexts.pop_back();
            return context;
        }
    }
    // Made outside the lock; there are never more contexts than reads that ran at the same time.
    return std::make_unique<ScanContext> (listings);
}

void ReadAhead::returnContext (std::unique_ptr<ScanContext> context)
{
    const std::lock_guard<std::mutex> guard (contextLock);
    idleContexts.push_back (std::move (context));
}

} // namespace sarnik
