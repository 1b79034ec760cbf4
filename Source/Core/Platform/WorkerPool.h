#pragma once

// A small pool of helper threads for work that falls into many independent
// pieces: the frames of a long sound, the subtrees of a large document, the
// clips of a large project. The calling thread always works on its own loop as
// well, so a call finishes even when every helper is busy with other callers
// (several library workers analyse at once), and nested or concurrent calls
// cannot wait on each other. A batch may also be started and collected later,
// so that the caller keeps decoding meanwhile; collecting it runs whatever no
// helper has taken yet. One place, shares() with the sizes of ShareSize,
// decides when work is worth handing to the helpers.

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace sarnik
{

/** Items handed to the pool by WorkerPool::start. */
class WorkerBatch;

/** The least work of each kind worth a share of its own on a helper, in the work's own
    units, as the benchmarks measured it: below two shares' worth the caller does the work
    alone, for waking the helpers would cost more than they save. */
struct ShareSize
{
    /** Bytes of XML text to check and convert. */
    static constexpr std::size_t xmlTextBytes = std::size_t (512) << 10;
    /** Subtrees of a document whose notes and clips the check works out ahead. */
    static constexpr std::size_t checkedSubtrees = 8;
    /** Clips of a checked document read into the model. */
    static constexpr std::size_t readClips = 8;
    /** Notes of a project's clips and analyses measured for the read's budget. */
    static constexpr std::size_t measuredNotes = 8192;
    /** Clips of a project analysed after its read; one may hold many notes. */
    static constexpr std::size_t analysedClips = 1;
    /** Tempo events of a Live set made into the document's points. */
    static constexpr std::size_t tempoPoints = 8192;
    /** Points of a long curve checked, or read into the tempo map. */
    static constexpr std::size_t curvePoints = 8192;
    /** MIDI tracks of a Live set converted. */
    static constexpr std::size_t midiTracks = 1;
    /** Analysis frames of the sound features whose cepstrum is worked out. */
    static constexpr std::size_t cepstrumFrames = 128;
    /** Analysis frames of the key from sound, and of the sound features, handed over as
        one batch while the caller goes on decoding. */
    static constexpr std::size_t keyFrames = 32;
    static constexpr std::size_t featureFrames = 256;
    /** Patterns of a tracker module whose cells are read from the library. */
    static constexpr std::size_t trackerPatterns = 4;
    /** Stretched clips of one chunk of an offline arrangement render. */
    static constexpr std::size_t stretchedClips = 1;
    /** Bytes of unpacked data whose CRC-32 is worked out. */
    static constexpr std::size_t summedBytes = std::size_t (512) << 10;
    /** Tempo changes measured and written into their packet. */
    static constexpr std::size_t tempoChanges = 8192;
    /** Pages of fresh storage written first (WorkerPool::touchPages). */
    static constexpr std::size_t touchedPages = 256;
};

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

    /** Into how many shares work of `workItems` items is cut for the helpers: as many
        as hold `itemsPerShare` items (a ShareSize) each, at most eight per thread so that
        uneven shares even out, and at most one without helpers. Less than two means the
        caller does the work alone; 0 that the work does not fill one share. */
    static std::size_t shares (std::size_t workItems, std::size_t itemsPerShare);

    /** Runs body (first, end) for consecutive ranges of the items, one per share as
        shares() cuts them, side by side; on the calling thread alone, in one range, when
        there are fewer than two shares. When ranges throw, every range still runs and
        the failure of the first failing one is raised. */
    static void forEachShare (std::size_t workItems, std::size_t itemsPerShare,
                              const std::function<void (std::size_t first, std::size_t end)>& body);

    /** forEachShare for items of uneven cost, weight (i) in any unit: as many shares,
        each a consecutive range of about the same total weight, so that a few heavy
        items (the long clips of an arrangement before a thousand short scene clips) do
        not all land in the first share. A range is never empty; an item heavier than a
        share's weight makes a range of its own, so there may be fewer ranges. */
    static void forEachWeightedShare (std::size_t workItems, std::size_t itemsPerShare,
                                      const std::function<std::size_t (std::size_t)>& weight,
                                      const std::function<void (std::size_t first, std::size_t end)>& body);

    /** Writes a zero into every whole page of the storage, side by side. The first write
        to a page of a fresh large allocation costs a page fault, and the helpers take
        those together in well under the time one thread needs (a dense tempo course's
        20 MB of rows: 5-7 ms against 14-22). The bytes are the caller's and hold no
        object yet; storage below two shares' worth is left alone. */
    static void touchPages (void* storage, std::size_t bytes);

    /** resize (size) of the list; when it grows into new storage (at least doubled, as
        resize grows), the pages the new elements take are written first by touchPages. */
    template <typename T>
    static void resizeTouched (std::vector<T>& list, std::size_t size)
    {
        if (size > list.capacity())
        {
            list.reserve (std::max (size, 2 * list.size()));
            touchPages (list.data() + list.size(), (size - list.size()) * sizeof (T));
        }
        list.resize (size);
    }

    /** Helper threads of the pool (started on first use): one less than usableCpus, at most 15. */
    static int helperCount();

    /** The CPUs this process may run on (its affinity set where the system has one), at least 1. */
    static int usableCpus();

    /** Takes the value over and frees it on a helper thread, so that the caller
        does not wait while a large tree or model is walked to free it; when every
        helper is busy, on the pool's own freeing thread, so that it never waits
        held behind long work. Without helpers (or when the hand-over itself fails)
        the value is freed here. */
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
    /** Runs release off this thread, nobody waiting for it; here when no helper can take it. */
    static void freeLater (std::function<void()> release) noexcept;
};

} // namespace sarnik
