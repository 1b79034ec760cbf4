/*
 * Checks the bounds, byte order and failure behaviour of ByteCursor, a reader that walks over a
 * range of bytes it views rather than copies. A shared table of reads drives two of the tests: one
 * compares decoded values, the other runs each read over buffers too short, just right and one
 * byte too long. A second table, local to its test, covers seeking, skipping, counting and
 * splitting off parts. Common to them is one rule: a read that does not fit yields zero or an
 * empty view, leaves the position alone and marks the cursor failed for good, so each case starts
 * from a new cursor.
 */
#include "Core/Formats/ByteCursor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using sarnik::ByteCursor;

namespace
{
using Bytes = std::vector<std::uint8_t>;

// Every fixed-width read, with the byte count it takes.
struct Read
{
    // Doubles as the key by which the value test finds its read, and as the trace label in the
    // length test.
    const char* name;
    // Has to equal the number of bytes the lambda takes, since the tests derive from it both the
    // expected position and the length at which a read starts to fit.
    std::size_t width;
    // Brings each result to 64 bits so that one comparison suits them all. Signed values are
    // sign-extended, floats are widened to double and passed as their bit pattern, views give
    // their size and skip gives 1 or 0. A failed read therefore comes out as 0 whatever its type.
    std::function<std::uint64_t (ByteCursor&)> read;
};

const std::vector<Read>& allReads()
{
    // Built once and returned by reference, so begin() and end() taken from two separate calls
    // belong to the same vector.
    static const std::vector<Read> reads = {
        {"u8", 1, [] (ByteCursor& c) { return (std::uint64_t) c.u8(); }},
        {"s8", 1, [] (ByteCursor& c) { return (std::uint64_t) (std::int64_t) c.s8(); }},
        {"u16le", 2, [] (ByteCursor& c) { return (std::uint64_t) c.u16le(); }},
        {"u16be", 2, [] (ByteCursor& c) { return (std::uint64_t) c.u16be(); }},
        {"s16le", 2, [] (ByteCursor& c) { return (std::uint64_t) (std::int64_t) c.s16le(); }},
        {"s16be", 2, [] (ByteCursor& c) { return (std::uint64_t) (std::int64_t) c.s16be(); }},
        {"u24le", 3, [] (ByteCursor& c) { return (std::uint64_t) c.u24le(); }},
        {"u24be", 3, [] (ByteCursor& c) { return (std::uint64_t) c.u24be(); }},
        {"s24le", 3, [] (ByteCursor& c) { return (std::uint64_t) (std::int64_t) c.s24le(); }},
        {"s24be", 3, [] (ByteCursor& c) { return (std::uint64_t) (std::int64_t) c.s24be(); }},
        {"u32le", 4, [] (ByteCursor& c) { return (std::uint64_t) c.u32le(); }},
        {"u32be", 4, [] (ByteCursor& c) { return (std::uint64_t) c.u32be(); }},
        {"s32le", 4, [] (ByteCursor& c) { return (std::uint64_t) (std::int64_t) c.s32le(); }},
        {"s32be", 4, [] (ByteCursor& c) { return (std::uint64_t) (std::int64_t) c.s32be(); }},
        {"u64le", 8, [] (ByteCursor& c) { return c.u64le(); }},
        {"u64be", 8, [] (ByteCursor& c) { return c.u64be(); }},
        {"s64le", 8, [] (ByteCursor& c) { return (std::uint64_t) c.s64le(); }},
        {"s64be", 8, [] (ByteCursor& c) { return (std::uint64_t) c.s64be(); }},
        {"f32le", 4, [] (ByteCursor& c) { return std::bit_cast<std::uint64_t> ((double) c.f32le()); }},
        {"f32be", 4, [] (ByteCursor& c) { return std::bit_cast<std::uint64_t> ((double) c.f32be()); }},
        {"f64le", 8, [] (ByteCursor& c) { return std::bit_cast<std::uint64_t> ((double) c.f64le()); }},
        {"f64be", 8, [] (ByteCursor& c) { return std::bit_cast<std::uint64_t> ((double) c.f64be()); }},
        {"uintLe 5", 5, [] (ByteCursor& c) { return c.uintLe (5); }},
        {"uintBe 7", 7, [] (ByteCursor& c) { return c.uintBe (7); }},
        {"fourCC", 4, [] (ByteCursor& c) { return (std::uint64_t) c.fourCC().size(); }},
        {"text 6", 6, [] (ByteCursor& c) { return (std::uint64_t) c.text (6).size(); }},
        {"bytes 6", 6, [] (ByteCursor& c) { return (std::uint64_t) c.bytes (6).size(); }},
        {"sub 6", 6, [] (ByteCursor& c) { return (std::uint64_t) c.sub (6).size(); }},
        {"skip 6", 6, [] (ByteCursor& c) { return (std::uint64_t) c.skip (6); }},
    };
    return reads;
}
} // namespace

TEST (ByteCursor, eachWidthReadsItsBytesInTheNamedOrder)
{
    // The bytes all differ, so a swapped order changes the result. The first has its top bit set,
    // which makes the big-endian signed reads negative, and so has the last, which does the same
    // for s64le. For example, u16le gives 0x02 * 256 + 0x81 = 0x0281, while s24be gives 0x810203 -
    // 0x1000000 = -8322557.
    const Bytes bytes = {0x81, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0xF8};
    struct Case
    {
        const char* read;
        std::uint64_t expected;
    };
    const Case cases[] = {
        {"u8", 0x81},
        {"s8", (std::uint64_t) (std::int64_t)-127},
        {"u16le", 0x0281},
        {"u16be", 0x8102},
        {"s16le", 0x0281},
        {"s16be", (std::uint64_t) (std::int64_t) (std::int16_t) 0x8102},
        {"u24le", 0x030281},
        {"u24be", 0x810203},
        {"s24le", 0x030281},
        {"s24be", (std::uint64_t) (std::int64_t) (0x810203 - 0x1000000)},
        {"u32le", 0x04030281},
        {"u32be", 0x81020304},
        {"s32le", 0x04030281},
        {"s32be", (std::uint64_t) (std::int64_t) (std::int32_t) 0x81020304u},
        {"u64le", 0xF807060504030281ull},
        {"u64be", 0x81020304050607F8ull},
        {"s64le", 0xF807060504030281ull},
        {"s64be", 0x81020304050607F8ull},
        {"uintLe 5", 0x0504030281ull},
        {"uintBe 7", 0x81020304050607ull},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.read);
        // The result is dereferenced directly, so each name in the cases must be spelled exactly
        // as in allReads(). Wrapping the name in std::string compares the characters instead of
        // the pointers.
        const auto& read = *std::find_if (allReads().begin(), allReads().end(),
                                          [&c] (const Read& r) { return std::string (r.name) == c.read; });
        ByteCursor cursor (bytes.data(), bytes.size());
        EXPECT_EQ (read.read (cursor), c.expected);
        EXPECT_TRUE (cursor.ok());
        EXPECT_EQ (cursor.position(), read.width);
        EXPECT_EQ (cursor.remaining(), bytes.size() - read.width);
    }
}

TEST (ByteCursor, floatsAndDoublesAreIeeeInEitherOrder)
{
    const Bytes floatBe = {0x40, 0x49, 0x0F, 0xDB};
    const Bytes floatLe = {0xDB, 0x0F, 0x49, 0x40};
    const Bytes doubleBe = {0xC0, 0x5E, 0xDD, 0x2F, 0x1A, 0x9F, 0xBE, 0x77};
    const Bytes doubleLe (doubleBe.rbegin(), doubleBe.rend());

    EXPECT_FLOAT_EQ (ByteCursor (floatBe.data(), 4).f32be(), 3.14159274f);
    EXPECT_FLOAT_EQ (ByteCursor (floatLe.data(), 4).f32le(), 3.14159274f);
    EXPECT_DOUBLE_EQ (ByteCursor (doubleBe.data(), 8).f64be(), -123.456);
    EXPECT_DOUBLE_EQ (ByteCursor (doubleLe.data(), 8).f64le(), -123.456);

    // All exponent bits set with a non-zero fraction is a NaN. It compares unequal even to itself,
    // hence isnan instead of an equality check.
    const Bytes nan = {0x7F, 0xC0, 0x00, 0x00};
    EXPECT_TRUE (std::isnan (ByteCursor (nan.data(), 4).f32be()));
}

TEST (ByteCursor, aReadThatDoesNotFitReadsNothingAndEveryLaterReadFails)
{
    // For every read, at every length from none to one byte more than it needs.
    for (const auto& read : allReads())
    {
        // For u32le this means lengths 0 to 5: 0 to 3 must fail, 4 must end exactly at the end and
        // 5 must leave one byte over.
        for (std::size_t size = 0; size <= read.width + 1; ++size)
        {
            SCOPED_TRACE (std::string (read.name) + " over " + std::to_string (size) + " bytes");
            // Filled with 0xFF so that a value pieced together from the few bytes present would
            // not be 0 and could not pass for a failed read.
            const Bytes bytes (size, 0xFF);
            ByteCursor cursor (bytes.data(), bytes.size());
            const auto value = read.read (cursor);
            if (size >= read.width)
            {
                EXPECT_TRUE (cursor.ok());
                EXPECT_EQ (cursor.position(), read.width);
                EXPECT_EQ (cursor.remaining(), size - read.width);
                EXPECT_EQ (cursor.atEnd(), size == read.width);
                continue;
            }
            EXPECT_EQ (value, 0u);
            EXPECT_FALSE (cursor.ok());
            EXPECT_EQ (cursor.position(), 0u);
            EXPECT_EQ (cursor.remaining(), 0u);
            // remaining() is 0 after a failure as well as at the end, so atEnd() is what tells the
            // two apart.
            EXPECT_FALSE (cursor.atEnd());
            EXPECT_TRUE (cursor.rest().empty());

            // Sticky: even a read that would fit the bytes fails now.
            EXPECT_EQ (cursor.u8(), 0u);
            EXPECT_TRUE (cursor.text (0).empty());
            // Requests for zero bytes need no room, so only the failed state can refuse them.
            // Seeking back to the start does not clear it either.
            EXPECT_FALSE (cursor.skip (0));
            EXPECT_FALSE (cursor.seek (0));
            EXPECT_FALSE (cursor.fits (0));
            EXPECT_FALSE (cursor.startsWith (""));
            EXPECT_FALSE (cursor.sub (0).ok());
            EXPECT_FALSE (cursor.ok());
        }
    }
}

TEST (ByteCursor, positionsCountsAndPartsStayWithinTheBytes)
{
    // Chosen to overflow naive sums: after skip (1), position + huge wraps round to 0, and (huge /
    // 2 + 1) * 2 is 2^64, which also wraps to 0. A check on the wrapped result would accept both.
    constexpr auto huge = std::numeric_limits<std::uint64_t>::max();
    // Sixteen bytes in four ids, at offsets 0, 4, 8 and 12; the positions and counts in the cases
    // depend on this layout.
    const std::string text = "RIFF....WAVEfmt ";
    struct Case
    {
        const char* what;
        std::function<bool (ByteCursor&)> step;
        // Kept apart from ok because the two can differ: a startsWith() or fits() that answers
        // false leaves the cursor usable, while uintBe (0) returns the expected 0 and still fails
        // it.
        bool answer;
        bool ok;
        // Where the last successful step left the cursor. Skipping 4 and then 13 of the 16 bytes
        // ends at 4, as the second skip moves nothing.
        std::size_t position;
    };
    const Case cases[] = {
        {"seek to the end", [] (ByteCursor& c) { return c.seek (16); }, true, true, 16},
        {"seek one past the end", [] (ByteCursor& c) { return c.seek (17); }, false, false, 0},
        {"seek to the largest offset", [=] (ByteCursor& c) { return c.seek (huge); }, false, false, 0},
        {"seek back", [] (ByteCursor& c) { return c.skip (12) && c.seek (4) && c.fourCC() == "...."; }, true, true, 8},
        {"skip all", [] (ByteCursor& c) { return c.skip (16) && c.atEnd(); }, true, true, 16},
        {"skip one more than there is", [] (ByteCursor& c) { return c.skip (4) && c.skip (13); }, false, false, 4},
        {"skip a count that wraps", [=] (ByteCursor& c) { return c.skip (1) && c.skip (huge); }, false, false, 1},
        {"nothing at the end", [] (ByteCursor& c) { return c.seek (16) && c.text (0).empty() && c.skip (0); }, true,
         true, 16},
        {"a byte at the end", [] (ByteCursor& c) { return c.seek (16) && (c.u8(), c.ok()); }, false, false, 16},
        {"ids in turn",
         [] (ByteCursor& c)
         { return c.fourCC() == "RIFF" && c.skip (4) && c.fourCC() == "WAVE" && c.startsWith ("fmt"); },
         true, true, 12},
        {"a text that does not match", [] (ByteCursor& c) { return c.startsWith ("RIFX"); }, false, true, 0},
        {"a text longer than the rest", [] (ByteCursor& c) { return c.seek (14) && c.startsWith ("t  "); }, false, true,
         14},
        {"counts that fit", [] (ByteCursor& c) { return c.fits (16) && c.fits (4, 4) && c.fits (huge, 0); }, true, true,
         0},
        {"a count one too many", [] (ByteCursor& c) { return c.fits (17) || c.fits (5, 4) || c.fits (3, 6); }, false,
         true, 0},
        {"a count whose bytes overflow", [=] (ByteCursor& c) { return c.fits (huge / 2 + 1, 2) || c.fits (huge, 16); },
         false, true, 0},
        {"a part of exactly the rest",
         [] (ByteCursor& c)
         {
             c.skip (8);
             // Taking the part moves the parent past all 8 bytes at once; reading from the part
             // afterwards moves only the part.
             auto part = c.sub (8);
             return part.fourCC() == "WAVE" && part.remaining() == 4 && c.atEnd();
         },
         true, true, 16},
        {"a part does not reach past its end",
         [] (ByteCursor& c)
         {
             auto part = c.sub (4);
             // The parent still has 12 bytes, enough for a u64, so the read fails only because the
             // part keeps its own end. That failure stays in the part, and the parent reads on
             // from offset 4.
             return part.u64le() == 0 && ! part.ok() && c.ok() && c.fourCC() == "....";
         },
         true, true, 8},
        {"a part longer than the rest fails both",
         [] (ByteCursor& c)
         {
             c.skip (12);
             // Only 4 bytes are left after the skip, so asking for 5 fails the parent too, which
             // stays at 12.
             auto part = c.sub (5);
             return ! part.ok() && part.size() == 0 && ! c.ok();
         },
         true, false, 12},
        {"a width of 0", [] (ByteCursor& c) { return c.uintBe (0) == 0; }, true, false, 0},
        {"a width of 9", [] (ByteCursor& c) { return c.uintLe (9) == 0; }, true, false, 0},
        {"marked failed by the caller", [] (ByteCursor& c) { return c.skip (2) && (c.fail(), c.remaining() == 0); },
         true, false, 2},
        {"a field read where it lies leaves the cursor",
         [] (ByteCursor& c) { return c.skip (4) && c.at (8).fourCC() == "WAVE" && c.fourCC() == "...."; }, true, true,
         8},
        {"a field at the end reads nothing", [] (ByteCursor& c) { return c.at (16).atEnd() && c.at (14).u32le() == 0; },
         true, true, 0},
        {"a field past the end fails the copy only",
         [=] (ByteCursor& c) { return ! c.at (17).ok() && ! c.at (huge).ok() && c.remaining() == 16; }, true, true, 0},
        {"no field of a failed cursor", [] (ByteCursor& c) { return c.seek (17) || c.at (0).ok(); }, false, false, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ByteCursor cursor (text.data(), text.size());
        EXPECT_EQ (c.step (cursor), c.answer);
        EXPECT_EQ (cursor.ok(), c.ok);
        EXPECT_EQ (cursor.position(), c.position);
    }
}

TEST (ByteCursor, spansTextsAndTheRestViewTheBytesThemselves)
{
    const Bytes bytes = {'a', 'b', 'c', 0, 0xFF};
    ByteCursor cursor (bytes.data(), bytes.size());
    EXPECT_EQ (cursor.rest().data(), bytes.data());
    const auto text = cursor.text (3);
    // The casts give both pointers one type and make this a comparison of addresses: the text lies
    // in the buffer itself, so it is valid only as long as the buffer is.
    EXPECT_EQ ((const void*) text.data(), (const void*) bytes.data());
    EXPECT_EQ (text, "abc");
    const auto span = cursor.bytes (2);
    EXPECT_EQ (span.data(), bytes.data() + 3);
    EXPECT_EQ (span.size(), 2u);
    EXPECT_TRUE (cursor.atEnd());
    EXPECT_TRUE (cursor.rest().empty());
}

TEST (ByteCursor, noBytesAtAllIsAnEmptyRangeNotAFailure)
{
    // A null pointer counts as size 0 even with a length of 100. The loop takes copies because the
    // elements of an initializer list are const and the calls below change the cursor.
    for (auto cursor : {ByteCursor(), ByteCursor (nullptr, 100), ByteCursor (std::span<const std::uint8_t>())})
    {
        EXPECT_EQ (cursor.size(), 0u);
        EXPECT_TRUE (cursor.atEnd());
        EXPECT_TRUE (cursor.text (0).empty());
        EXPECT_TRUE (cursor.skip (0));
        EXPECT_TRUE (cursor.seek (0));
        EXPECT_TRUE (cursor.startsWith (""));
        EXPECT_TRUE (cursor.sub (0).atEnd());
        EXPECT_TRUE (cursor.ok());
        // Has to come last: it is the first request that needs a byte, and its failure would make
        // the checks above fail as well.
        EXPECT_EQ (cursor.u8(), 0u);
        EXPECT_FALSE (cursor.ok());
    }
}
