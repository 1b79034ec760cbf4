// Memory that big reads free goes back to the system a moment after they end, not
// between reads that follow one another, and at once when much of it is free.

#include "Core/Platform/FreedMemory.h"
#include "Core/Platform/MemoryBudget.h"

#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using namespace sarnik;

constexpr std::uint64_t mb = std::uint64_t (1) << 20;
constexpr auto allKeptFree = std::numeric_limits<std::uint64_t>::max();

/** Other rules while the test runs, the program's own again after it. */
struct RulesWhileTesting
{
    explicit RulesWhileTesting (freedmemory::Rules rules) : before (freedmemory::setRules (rules)) {}
    ~RulesWhileTesting() { freedmemory::setRules (before); }
    freedmemory::Rules before;
};

TEST (FreedMemory, ABigReadsMemoryGoesBackOnlyOnceNoReadHasBegunForTheDelay)
{
    const RulesWhileTesting rules ({ allKeptFree, std::chrono::hours (1) });
    MemoryBudget budget (1024 * mb);
    const auto before = freedmemory::handedBack();
    {
        const MemoryBudget::Read read (budget);
        budget.take (300 * mb);
    }
    EXPECT_TRUE (freedmemory::owed()) << "asked for as the read ended";
    EXPECT_EQ (freedmemory::handedBack(), before) << "nothing goes back while reads may follow";
    {
        const MemoryBudget::Read next (budget);
        EXPECT_TRUE (freedmemory::owed());
    }
    EXPECT_EQ (freedmemory::handedBack(), before);

    // No read begins within the delay: it goes back.
    freedmemory::setRules ({ allKeptFree, std::chrono::milliseconds (0) });
    EXPECT_TRUE (test::eventually ([&] { return ! freedmemory::owed() && freedmemory::handedBack() == before + 1; }));
}

TEST (FreedMemory, MuchFreeMemoryGoesBackAtOnce)
{
    const RulesWhileTesting rules ({ 0, std::chrono::hours (1) });
    MemoryBudget budget (1024 * mb);
    const auto before = freedmemory::handedBack();
    {
        const MemoryBudget::Read read (budget);
        budget.take (300 * mb);
    }
    EXPECT_FALSE (freedmemory::owed());
    EXPECT_EQ (freedmemory::handedBack(), before + 1);
}
} // namespace
