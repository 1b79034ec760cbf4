#include "Core/Model/Project.h"

#include "Core/Platform/WorkerPool.h"

#include <algorithm>
#include <memory>
#include <type_traits>
#include <vector>

namespace sarnik
{
namespace
{
/** From this many entries a list is freed side by side: the clips and their
    analyses hold every note two or three times over, and walking them is most
    of the time a large model takes to free. */
constexpr std::size_t sideBySideEntries = 64;

/** Frees the entries in runs on the analysis threads; the emptied entries stay
    for the list's own destructor. On any failure the rest is freed there too. */
template <typename Entry> void freeEntriesSideBySide (std::vector<Entry>& entries) noexcept
{
    static_assert (std::is_nothrow_move_constructible_v<Entry>);

    const auto threads = (std::size_t) WorkerPool::helperCount() + 1;
    if (entries.size() < sideBySideEntries || threads < 2)
        return;

    const auto runs = std::min (threads, entries.size() / (sideBySideEntries / 4));
    std::shared_ptr<WorkerBatch> batch;
    try
    {
        // A batch that cannot be started leaves nothing running: the caller frees all.
        batch = WorkerPool::start (runs,
                                        [&entries, runs] (std::size_t run)
                                        {
                                            const auto first = entries.size() * run / runs;
                                            const auto last = entries.size() * (run + 1) / runs;
                                            for (auto i = first; i < last; ++i)
                                                const Entry freed (std::move (entries[i]));
                                        });
    }
    catch (...)
    {
        return;
    }
    WorkerPool::collect (batch.get());
}
} // namespace

Project::~Project()
{
    freeEntriesSideBySide (clipAnalyses);
    freeEntriesSideBySide (clips);
}

} // namespace sarnik
