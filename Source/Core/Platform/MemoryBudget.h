#pragma once

// Memory that work running side by side takes for its large blocks, held
// against one limit. The project reads of a library update run on every helper
// thread at once, and a small file may unpack into a tree of hundreds of
// megabytes: without a bound the memory of a read follows the number of
// helpers. A read that has taken nothing yet waits for room before its first
// large block; once it holds some, it never waits again, so that it can always
// go on to its end and give back what it holds (no read waits for another that
// waits). Work outside a read (a helper's share of a read's work, an export,
// the message thread) counts its blocks but never waits. A block too large for
// the limit is still had when no other read holds anything.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

namespace sarnik
{

class MemoryBudget
{
public:
    /** Blocks below this size are neither counted nor waited for. */
    static constexpr std::uint64_t smallBytes = std::uint64_t (4) << 20;

    /** The budget of the project reads (1 GiB): the rest of the 2 GiB a read may take in
        all is left to the files in flight and what the converted projects hold. */
    static MemoryBudget& reads();

    explicit MemoryBudget (std::uint64_t limit);

    /** Bytes held against the budget until the grant is destroyed (on any thread). */
    class Grant
    {
    public:
        Grant() = default;
        Grant (Grant&& other) noexcept;
        Grant& operator= (Grant&& other) noexcept;
        ~Grant();

        std::uint64_t bytes() const noexcept { return held; }

    private:
        friend class MemoryBudget;
        Grant (MemoryBudget* owner, std::uint64_t bytes) noexcept : budget (owner), held (bytes) {}
        void release() noexcept;

        MemoryBudget* budget = nullptr;
        std::uint64_t held = 0;
    };

    /** While it lives, the calling thread runs one read of the budget. Not nested.
        The grants kept for it (keepForRead) are given back when it ends. */
    class Read
    {
    public:
        explicit Read (MemoryBudget& budget);
        ~Read();

        Read (const Read&) = delete;
        Read& operator= (const Read&) = delete;

    private:
        friend class MemoryBudget;
        MemoryBudget& budget;
        Read* outer;
        bool holds = false;
        /** Given back when the read ends. */
        std::vector<Grant> kept;
    };

    /** Holds the bytes, waiting first when the calling thread runs a read of this
        budget that holds nothing yet and they do not fit beside what is held. */
    Grant take (std::uint64_t bytes);

    /** Keeps the grant until the calling thread's read ends: for a block that lives on in
        values without a grant of their own (a parsed tree, until the read frees it). Given
        back now when the thread runs no read. */
    static void keepForRead (Grant grant);

    /** The budget of the calling thread's read; reads() when it runs none. */
    static MemoryBudget& current();

    std::uint64_t limit() const;
    /** For tests: a smaller limit for the budget. */
    void setLimit (std::uint64_t bytes);
    /** Bytes held now, and the most held at once since the last resetPeak. */
    std::uint64_t held() const;
    std::uint64_t peak() const;
    void resetPeak();
    /** Reads waiting for room now. */
    int waiting() const;

private:
    void give (std::uint64_t bytes) noexcept;

    mutable std::mutex lock;
    std::condition_variable room;
    std::uint64_t maximum;
    std::uint64_t used = 0;
    std::uint64_t highest = 0;
    /** Reads that hold something and are still running. */
    int readsHolding = 0;
    int readsWaiting = 0;
};

} // namespace sarnik
