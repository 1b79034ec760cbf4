#pragma once

// For death tests that show that a size claimed by bad input is never
// allocated: the child process's address space is capped a little above what
// it uses now, so that one allocation of the claimed size cannot succeed.

#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <new>

namespace sarnik::test
{
/** Caps the address space at the present use plus headroom. True when the cap
    holds, that is when `allocateClaimed` (an allocation as large as the claim)
    then throws std::bad_alloc. */
template <typename Allocation> bool capAddressSpace (std::uint64_t headroom, Allocation&& allocateClaimed)
{
    unsigned long pages = 0;
    if (FILE* statm = std::fopen ("/proc/self/statm", "r"))
    {
        if (std::fscanf (statm, "%lu", &pages) != 1)
            pages = 0;
        std::fclose (statm);
    }
    const auto cap = (rlim_t)(pages * (unsigned long)sysconf (_SC_PAGESIZE) + headroom);
    const rlimit limit{cap, cap};
    if (pages == 0 || setrlimit (RLIMIT_AS, &limit) != 0)
        return false;
    try
    {
        allocateClaimed();
        return false;
    }
    catch (const std::bad_alloc&)
    {
        return true;
    }
}
} // namespace sarnik::test
