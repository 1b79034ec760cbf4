// What an element tree is counted at, against what the allocator itself says
// the tree takes, and the charge that refuses a tree past its limit.

#include "Core/Formats/XmlTreeCharge.h"

#include "Support/Sanitizers.h"

#include <gtest/gtest.h>

#if defined(__GLIBC__)
    #include <malloc.h>
#endif

#include <optional>
#include <string>
#include <thread>

namespace sarnik
{
namespace
{
constexpr std::uint64_t mb = std::uint64_t (1) << 20;

/** Elements of every kind the binary readers build: empty ones, ones with a short or a
    long name, attributes with short and long values, lists of one and of hundreds. */
bool buildTree (XmlTreeCharge& charge, XmlNode& root, int entries)
{
    for (int entry = 0; entry < entries; ++entry)
    {
        XmlNode element;
        element.name = entry % 3 == 0 ? "AutomationTargetOfALongerName" : "Entry";
        for (int member = 0; member < entry % 40; ++member)
        {
            XmlNode child;
            child.name = "A";
            if (member % 2 == 0
                && ! charge.appendAttribute (child, "Value", member % 4 == 0 ? "0.5" : std::string (40, 'v')))
                return false;
            if (! charge.appendChild (element, std::move (child)))
                return false;
        }
        if (! charge.appendAttribute (element, "Id", std::to_string (entry)) || ! charge.appendChild (root, std::move (element)))
            return false;
    }
    return true;
}
} // namespace

// The allocator's own count: glibc's, not a sanitizer's, whose blocks are not the code's.
#if defined(__GLIBC__) && ! SARNIK_ADDRESS_SANITIZER && ! SARNIK_THREAD_SANITIZER
TEST (XmlTreeCharge, countsWhatTheAllocatorTakesForTheTree)
{
    const auto inUse = []
    {
        const auto info = mallinfo2();
        return (std::uint64_t) (info.uordblks + info.hblkhd);
    };
    const auto before = inUse();
    std::optional<XmlNode> root;
    std::uint64_t counted = 0;
    {
        XmlTreeCharge charge (std::uint64_t (1) << 30);
        root.emplace();
        root->name = "Root";
        ASSERT_TRUE (buildTree (charge, *root, 20000));
        counted = charge.bytes();
    }
    const auto taken = inUse() - before;
    // The charge counts every list and text as the tree grows; the allocator agrees within 1 %.
    EXPECT_NEAR ((double) counted, (double) taken, (double) taken / 100) << "counted " << counted << ", taken " << taken;
    EXPECT_EQ (xmlTreeHeapBytes (*root), counted);
    EXPECT_GT (counted, 20000u * 19 * sizeof (XmlNode));
}
#endif

TEST (XmlTreeCharge, aTreePastItsLimitIsRefusedAndWhatItCountedIsHeldForTheRead)
{
    MemoryBudget budget (std::uint64_t (1) << 30);
    std::uint64_t heldWhileBuilt = 0, heldAfterwards = 0, counted = 0;
    bool built = true;
    std::thread reader (
        [&]
        {
            const MemoryBudget::Read read (budget);
            {
                XmlTreeCharge charge (20 * mb);
                // The limit is claimed at once, before the tree grows.
                EXPECT_EQ (budget.held(), 20 * mb);
                XmlNode root;
                built = buildTree (charge, root, 100000);
                counted = charge.bytes();
                heldWhileBuilt = budget.held();
                charge.keepForRead();
            }
            // What the claim did not hand out is given back, the tree's share stays with the read.
            heldAfterwards = budget.held();
        });
    reader.join();
    EXPECT_FALSE (built);
    EXPECT_LE (counted, 20 * mb);
    EXPECT_GT (counted, 10 * mb);
    EXPECT_EQ (heldWhileBuilt, 20 * mb);
    EXPECT_LE (heldAfterwards, counted);
    EXPECT_GT (heldAfterwards + MemoryBudget::smallBytes, counted);
    EXPECT_EQ (budget.held(), 0u);
}

} // namespace sarnik
