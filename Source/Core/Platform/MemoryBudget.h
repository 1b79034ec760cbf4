#pragma once

// Memory that work running side by side takes for its large blocks, held
// against one limit. The project reads of a library update run on every helper
// thread at once, and a small file may unpack into a tree of hundreds of
// megabytes: without a bound the memory of a read follows the number of
// helpers.
//
// Invariants:
// - A read that holds nothing yet waits for room before its first large block,
//   until it fits beside what is held or no other read holds anything and no
//   result of an earlier place is held; such reads go on in the order of their
//   places, which the library update takes as it starts them, and none before
//   every read of an earlier place holds something or has ended, so that they
//   end about in the order it takes their results.
// - A read claims what it expects to take before it allocates it (the size its
//   file says it unpacks to, the tree that follows): its later blocks are drawn
//   from the claim, so that reads that do not fit together wait at their claim,
//   before any of them has grown.
// - A read that holds something and needs more than fits waits too, but only
//   for the reads that go on and for results on their way out: when every other
//   read that holds waits as well, the oldest of them goes on once no such
//   result is left before it. So no read waits for itself, and reads waiting
//   for each other never all wait for ever.
// - What a read hands on with its result (the project it read, until it is
//   stored and freed) stays held after the read ends, as held by its place. A
//   read of a later place waits for it as for any block, when the result is
//   taken in the order of the places (as the update takes its results); a read
//   of an earlier place does not see it, for the update stores that one only
//   after it took the earlier ones. A result is on its way out once no read of
//   an earlier place is unfinished: its store waits for no read, so every read
//   may wait for it.
// - Work outside a read (a helper's share of a read's work, an export, the
//   message thread) counts its blocks but never waits. A block too large for
//   the limit is still had when no other read holds anything.
// - After a read that took much, what was freed is handed back to the system:
//   glibc keeps what each thread freed for that thread alone, so that reads on
//   several helpers one after the other would otherwise each keep their own.
//   The same is done on the thread that frees the last of a big read's result,
//   and on the thread that gives back the last block held after reads that took
//   much together. A large block given back hands back too, but while its read
//   runs only when the read ends: the read's next steps reuse that memory.

#include <condition_variable>
#include <cstdint>
#include <map>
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

    /** Bytes held against the budget until the grant is destroyed (on any thread). A
        grant taken in a read is held by the read's place, also after the read ended. */
    class Grant
    {
    public:
        Grant() = default;
        Grant (Grant&& other) noexcept;
        Grant& operator= (Grant&& other) noexcept;
        ~Grant();

        std::uint64_t bytes() const noexcept { return held; }

        /** Takes the other grant's bytes over; both must be of the same budget or one empty.
            Joined, they are held by this grant's place. */
        void join (Grant&& other) noexcept;

        /** Up to that many of the bytes as a grant of their own, of the same place; this one
            keeps the rest. */
        Grant split (std::uint64_t bytes) noexcept;

    private:
        friend class MemoryBudget;
        Grant (MemoryBudget* owner, std::uint64_t bytes, std::uint64_t heldBy) noexcept
            : budget (owner), held (bytes), place (heldBy)
        {
        }
        void release() noexcept;

        MemoryBudget* budget = nullptr;
        std::uint64_t held = 0;
        /** The place of the read that took it; 0 outside a read. */
        std::uint64_t place = 0;
    };

    class Claim;

    /** A place in the order in which reads that hold nothing and wait go on: taken
        where the reads are started, in the order their results are wanted. The place
        is unfinished until a read of it ends. */
    std::uint64_t nextPlace();

    /** While it lives, the calling thread runs one read of the budget. Not nested.
        The grants kept for it (keepForRead) are given back when it ends; the grants
        it took that live on are held as its result. A read given its place promises
        that its result is taken, and freed, without waiting for a read of a later
        place: later reads may wait for it. Without a place (0) it takes the next one
        now, and no read waits for its result. */
    class Read
    {
    public:
        explicit Read (MemoryBudget& budget, std::uint64_t place = 0);
        ~Read();

        Read (const Read&) = delete;
        Read& operator= (const Read&) = delete;

    private:
        friend class MemoryBudget;
        MemoryBudget& budget;
        Read* outer;
        /** Of the reads that hold nothing and wait, the one of the first place goes on first. */
        std::uint64_t place = 0;
        /** The place was given: the results of such reads are taken in the order of their places. */
        bool inOrder = false;
        bool holds = false;
        /** When the read first held something: the oldest goes on when all wait. */
        std::uint64_t order = 0;
        /** Every byte the read was granted or claimed beyond its claims. */
        std::uint64_t taken = 0;
        /** The innermost claim the read's blocks are drawn from. */
        Claim* claim = nullptr;
        /** Given back when the read ends. */
        std::vector<Grant> kept;
    };

    /** What the calling thread's read expects to take from here on, held at once (waiting
        as take does); the read's blocks are drawn from it, innermost claim first, until
        it is spent, and what none drew is given back when the claim ends. Claims nothing
        outside a read of the budget and for less than smallBytes. Lives on the read's
        thread, within the read, and claims end in the reverse order of their making. */
    class Claim
    {
    public:
        Claim (MemoryBudget& budget, std::uint64_t bytes);
        ~Claim();

        Claim (const Claim&) = delete;
        Claim& operator= (const Claim&) = delete;

        /** What the read's blocks have not drawn yet. */
        std::uint64_t unspent() const;

    private:
        friend class MemoryBudget;
        MemoryBudget& budget;
        Read* read = nullptr;
        Claim* outer = nullptr;
        std::uint64_t left = 0;
    };

    /** Holds the bytes, drawn first from the claims of the calling thread's read; what
        they do not cover may wait, as the invariants above say. */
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
    /** For tests: how often freed memory was to go back to the system so far, by any budget
        (freedmemory gives it back). */
    static std::uint64_t handBacks();
    /** Bytes held now (grants and what claims have not handed out), and the most held
        at once since the last resetPeak. */
    std::uint64_t held() const;
    std::uint64_t peak() const;
    void resetPeak();
    /** Reads waiting for room now. */
    int waiting() const;
    /** Bytes that the results of ended reads hold now. */
    std::uint64_t heldByResults() const;

    /** Bytes that a structure takes as it grows in pieces too small to count one by one,
        held in blocks the budget counts: add a piece's bytes before it is allocated. The
        bytes are given back when the meter is destroyed, or when the read ends after
        keepForRead. */
    class Meter
    {
    public:
        Meter() = default;
        Meter (Meter&&) noexcept = default;
        Meter& operator= (Meter&&) noexcept = default;

        /** Counts the bytes; holds what is not held yet once it reaches smallBytes. */
        void add (std::uint64_t bytes);
        /** Every byte counted. */
        std::uint64_t bytes() const noexcept { return counted; }
        /** Hands what is held to the calling thread's read (keepForRead). */
        void keepForRead();

    private:
        Grant grant;
        std::uint64_t counted = 0;
    };

private:
    /** What the grants of one place hold, and whether its read has ended. */
    struct Placed
    {
        std::uint64_t bytes = 0;
        bool ended = false;
        /** Of an ended read: it took enough for its freed memory to be handed back. */
        bool large = false;
        /** Of an ended read of a place given to it: its result is taken in the order of
            the places, so that a later read may wait for it. */
        bool inOrder = false;
        /** Of a running read: a large block was given back, handed back when the read ends. */
        bool handBackAtEnd = false;
    };

    /** Under the lock: waits until the read may add the bytes to what is held. */
    void admit (Read* read, std::uint64_t bytes, std::unique_lock<std::mutex>& guard);
    /** Under the lock: the part of the bytes the read's claims cover, taken from them. */
    static std::uint64_t drawFromClaims (Read* read, std::uint64_t bytes) noexcept;
    /** The calling thread's read when it is a read of this budget, else null. */
    Read* runningRead();
    void give (std::uint64_t bytes, std::uint64_t place) noexcept;
    /** Under the lock: moves bytes from the grants of one place to those of another. */
    void movePlaced (std::uint64_t from, std::uint64_t to, std::uint64_t bytes);
    /** Under the lock: what is held that a read of that place waits for (all of it but the
        results of later places). */
    std::uint64_t heldBefore (std::uint64_t place) const;
    /** Under the lock: a result of a place before this one is held; only those on their way
        out with onTheirWayOut. */
    bool resultBefore (std::uint64_t place, bool onTheirWayOut) const;
    /** Under the lock: a read of an earlier place is unfinished and holds nothing yet. */
    bool earlierReadWithoutBlock (std::uint64_t place) const;

    mutable std::mutex lock;
    std::condition_variable room;
    std::uint64_t maximum;
    std::uint64_t used = 0;
    std::uint64_t highest = 0;
    /** Taken since nothing was held: once it all went back, what was freed is handed back. */
    std::uint64_t takenSinceEmpty = 0;
    /** Reads that hold something and are still running. */
    int readsHolding = 0;
    int readsWaiting = 0;
    std::uint64_t nextOrder = 0;
    std::uint64_t places = 0;
    /** The orders of the reads that hold something and wait for more. */
    std::vector<std::uint64_t> holdersWaiting;
    /** The places of the reads that hold nothing and wait for their first block. */
    std::vector<std::uint64_t> firstsWaiting;
    /** By place, what the grants taken in reads hold. */
    std::map<std::uint64_t, Placed> placed;
    /** Places handed out or read whose read has not ended, and whether the read holds
        something yet. */
    std::map<std::uint64_t, bool> unfinished;
};

} // namespace sarnik
