// The pool of shared texts of one read: one value per distinct text however
// many rows ask and however far the pool grows, the empty text as nothing,
// and texts that outlive the pool.

#include "Core/Database/Queries/SharedText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using namespace sarnik;
}

TEST (SharedTextPool, oneValuePerDistinctTextAcrossGrowth)
{
    std::vector<SharedText> first;
    {
        SharedTextPool pool;
        // Texts that differ only late, and many of them, so that the pool grows several times.
        for (int i = 0; i < 5000; ++i)
            first.push_back (pool.get ("fingerprint " + std::to_string (i)));
        EXPECT_EQ (pool.size(), 5000u);
        for (int round = 0; round < 2; ++round)
            for (int i = 0; i < 5000; ++i)
            {
                const auto again = pool.get ("fingerprint " + std::to_string (i));
                ASSERT_TRUE (again.sameAs (first[(std::size_t) i])) << i;
                ASSERT_EQ (again.str(), "fingerprint " + std::to_string (i));
            }
        EXPECT_EQ (pool.size(), 5000u);
        EXPECT_FALSE (first[1].sameAs (first[2]));

        const auto none = pool.get ("");
        EXPECT_TRUE (none.empty());
        EXPECT_TRUE (none.sameAs (SharedText()));
        EXPECT_EQ (pool.size(), 5000u) << "the empty text is not kept";
    }
    // The holders keep their texts after the pool has gone.
    EXPECT_EQ (first[4999].str(), "fingerprint 4999");
}
