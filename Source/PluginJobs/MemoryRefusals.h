#pragma once

// The job's own record of memory it asked for and did not get. A plugin that
// does not check an allocation faults soon after, and by then the libc calls in
// between have long changed errno: what ran out is known only from where the
// allocation failed. malloc and its kin and anonymous mappings of the process
// pass through here, plugins' too; the allocator itself is the system's.

namespace sarnik
{
/** True once a request of this process for memory was refused. Safe in a signal handler.
    Always false in a sanitized build, whose allocator is the sanitizer's. */
bool memoryWasRefused() noexcept;
} // namespace sarnik
