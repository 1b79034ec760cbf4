#pragma once

// Gives the memory the allocator holds free back to the system, a moment after a
// big read asks for it: reads that follow one another (one project imported after
// another, the folders of an update) reuse it instead of faulting it in afresh,
// which was a third of a 20 MB project's load, check and read. A process that
// holds much free, or that reads nothing for a moment, gives it back.

#include <chrono>
#include <cstdint>

namespace sarnik::freedmemory
{

/** Asked when a big read ended or a big block went: gives back at once when the
    allocator holds as much free as the rules keep or more, else once no read has
    begun for the rules' delay. */
void handBack();

/** A read begins: a hand-back still owed waits for the delay from now. */
void readBegins();

/** A hand-back was asked for and has not been done yet. */
bool owed();

/** How often memory went back to the system so far. */
std::uint64_t handedBack();

struct Rules
{
    std::uint64_t keptFreeBytes = 0;
    std::chrono::milliseconds delay { 0 };
};

/** For tests: other rules, which also count the delay of an owed hand-back from now;
    returns the rules before. */
Rules setRules (Rules rules);

} // namespace sarnik::freedmemory
