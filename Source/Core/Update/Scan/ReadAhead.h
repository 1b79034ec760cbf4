#pragma once

// The project reads of a library update run ahead of the scan on the worker
// pool's helpers, so that the next projects are read and converted while the
// writer stores the one before. The scan takes the results in the order it
// started the reads; a read that no helper has begun yet runs on the scan
// thread when it is taken. Reads share nothing but the sample folder index
// (complete before the first read starts, and only looked up afterwards) and
// the choice table (read only), and the project folder listings, each made
// once for them all; each read borrows a ScanContext of its own over them.
//
// Invariants:
// - At most `depth` reads are in flight, and their files add up to no more
//   than `byteBudget` bytes unless only one is in flight: a library of large
//   projects reads them one at a time, as before.
// - Nothing started is left running: taking every read, or destroying the
//   read-ahead, waits for each one that a helper has begun.
// - Each read runs as a read of MemoryBudget::reads() with the place it was
//   started in: whatever the folder holds, the large blocks of the reads in
//   flight keep within its limit, and reads that wait for room go on in the
//   order they were started. Its result holds what its project takes until it
//   is freed; the results are taken in the order of their places, so a read
//   may wait for the results started before it, never for later ones.

#include "Core/Readers/Common/ScanResult.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace sarnik
{

class FolderListings;
class ScanContext;
class WorkerBatch;

class ReadAhead
{
public:
    /** One project read: the file and the context it may use. */
    using Read = std::function<ScanResult (ScanContext&)>;

    /** depth 0 or 1 reads each project only when it is taken. */
    ReadAhead (std::size_t depth, juce::int64 byteBudget);
    ~ReadAhead();

    /** How many reads the pool can usefully run side by side here. */
    static std::size_t usefulDepth();

    /** Whether a read of a file of this size may start now. */
    bool hasRoom (juce::int64 fileBytes) const;

    /** Starts the read; its result waits for take. */
    void start (Read read, juce::int64 fileBytes);

    bool empty() const { return pending.empty(); }
    std::size_t size() const { return pending.size(); }

    /** The result of the oldest read, waiting for it (or running it here). */
    ScanResult take();

    /** Drops every read not taken: one that no thread has begun is not run, one that
        has begun is waited for. Per dropped read, in the order started, whether it had begun. */
    std::vector<bool> dropAll();

private:
    struct Slot;

    std::unique_ptr<ScanContext> borrowContext();
    void returnContext (std::unique_ptr<ScanContext> context);

    const std::size_t depth;
    const juce::int64 byteBudget;
    juce::int64 bytesInFlight = 0;
    std::atomic<bool> dropping { false };
    std::deque<std::shared_ptr<Slot>> pending;

    const std::shared_ptr<FolderListings> listings;
    std::mutex contextLock;
    std::vector<std::unique_ptr<ScanContext>> idleContexts;

    JUCE_DECLARE_NON_COPYABLE (ReadAhead)
};

} // namespace sarnik
