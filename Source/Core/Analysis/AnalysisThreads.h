#pragma once

// A small pool of helper threads for the sound analyses, which cut a long
// sound into many independent analysis frames. The calling thread always works
// on its own loop as well, so a call finishes even when every helper is busy
// with other callers (several library workers analyse at once), and nested or
// concurrent calls cannot wait on each other.

#include <cstddef>
#include <functional>

namespace sarnik
{

class AnalysisThreads
{
public:
    /** Runs body (i) for every i below count, spread over the caller and the
        helpers; returns when all have run. body must not throw. */
    static void parallelFor (std::size_t count, const std::function<void (std::size_t)>& body);

    /** Helper threads of the pool (started on first use). */
    static int helperCount();
};

} // namespace sarnik
