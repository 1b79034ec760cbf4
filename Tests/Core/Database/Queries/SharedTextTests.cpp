// The pool of shared texts of one read: one value per distinct text however
// many rows ask and however far the pool grows, the empty text as nothing,
// texts that outlive the pool, a text found again by its index, and handles
// counted in batches that stay safe whichever goes first.

#include "Core/Database/Queries/SharedText.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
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

TEST (SharedTextPool, indexGivesTheSameTextAndBatchedHandlesOutliveEitherSide)
{
    std::vector<SharedText> kept;
    {
        SharedTextPool pool;
        const auto tempo = pool.indexOf ("120");
        EXPECT_EQ (pool.indexOf ("120"), tempo);
        EXPECT_EQ (pool.indexOf (""), SharedTextPool::none);
        EXPECT_TRUE (pool.at (SharedTextPool::none).sameAs (SharedText()));
        // More handles than one batch holds, some dropped while the pool lives.
        for (int i = 0; i < 10000; ++i)
        {
            auto handle = pool.at (tempo);
            ASSERT_TRUE (handle.sameAs (pool.get ("120"))) << i;
            if (i % 3 == 0)
                kept.push_back (std::move (handle));
        }
        EXPECT_EQ (pool.size(), 1u);
        // A text whose every handle went before the pool is still the pool's.
        {
            const auto once = pool.get ("4");
        }
        EXPECT_EQ (pool.get ("4").str(), "4");
    }
    for (const auto& handle : kept)
        ASSERT_EQ (handle.str(), "120");
    // Copies of batched handles count like any other.
    auto copy = kept.front();
    kept.clear();
    EXPECT_EQ (copy.str(), "120");
}

TEST (SharedSource, givesBackWhatItDidNotHandOut)
{
    // A node whose count the source left too high would outlive its last handle, one left too low
    // would go while a handle holds it; the value's own destructor tells which.
    struct Watched
    {
        int* gone = nullptr;
        Watched (int* counter) : gone (counter) {}
        Watched (Watched&& other) noexcept : gone (std::exchange (other.gone, nullptr)) {}
        ~Watched()
        {
            if (gone != nullptr)
                ++*gone;
        }
    };
    int gone = 0;
    using Value = std::vector<Watched>;
    std::vector<Shared<Value>> handles;
    {
        Value value;
        value.emplace_back (&gone);
        SharedSource<Value> source (Shared<Value> (std::move (value)));
        for (int i = 0; i < 5000; ++i)
            handles.push_back (source.handle());
        auto moved = std::move (source);
        handles.push_back (moved.handle());
    }
    EXPECT_EQ (gone, 0) << "the handles still hold it";
    handles.resize (1);
    EXPECT_EQ (gone, 0);
    handles.clear();
    EXPECT_EQ (gone, 1) << "the last handle lets it go";
}
