/*
 * Builds gzip streams byte by byte and checks what gunzipLimited and gunzipSizeClaim make of them.
 * A Member describes one gzip member, makeMember turns it into bytes, and join and raw compose
 * longer or deliberately broken streams. The results then pass through unpacked for content or
 * errorOf for messages, both of which also check that an error and content exclude each other.
 * References come from zlib's own CRC-32, from the system gzip tool where it is installed, and
 * from MemoryBudget for the memory held during a read. The exact German messages are part of what
 * is checked, so a change of wording in the reader must be repeated here.
 */
#include "Core/Formats/Gzip.h"

#include "Support/AddressSpaceCap.h"
#include "Support/DeflateStreams.h"
#include "Support/TestSupport.h"
#include "Support/Sanitizers.h"

#include <gtest/gtest.h>
#include <zlib.h>


#include <cstdio>
#include <cstdlib>
#include <random>

using sarnik::test::runShell;

using sarnik::gunzipLimited;

namespace
{
using sarnik::test::deflateRaw;
using sarnik::test::deflatedZeros;
using Bytes = std::vector<std::uint8_t>;

// Bits of the flag byte, the fourth byte of the header. The optional fields do not follow in the
// order of these bits: makeMember writes extra field, name, comment and then header CRC.
constexpr unsigned ftext = 0x01, fhcrc = 0x02, fextra = 0x04, fname = 0x08, fcomment = 0x10;

/** CRC-32 of count zero bytes, without making them. */
std::uint32_t crcOfZeros (std::uint64_t count)
{
    // Walks the bits of count from the highest down, doubling the run for each bit and adding one
    // zero byte where the bit is set. For count 5, binary 101, length goes 1, 2, 4, 5. At most 64
    // rounds are needed however large count is.
    const std::uint8_t zero = 0;
    const auto one = crc32 (0, &zero, 1);
    uLong crc = 0;
    std::uint64_t length = 0;
    for (int bit = 63; bit >= 0; --bit)
    {
        // While only leading zero bits of count have been seen, there is no run to double.
        if (length > 0)
        {
            // The last argument is the length of the second part. Here both parts are the same
            // run, so it is the length before doubling.
            crc = crc32_combine (crc, crc, (z_off_t) length);
            length *= 2;
        }
        if (((count >> bit) & 1) != 0)
        {
            crc = crc32_combine (crc, one, 1);
            length += 1;
        }
    }
    return (std::uint32_t) crc;
}

std::string sampleContent (std::size_t size, unsigned seed)
{
    // About one draw in three adds a whole tag and the others add a single random byte, so the
    // text has both repeats for deflate to find and bytes of any value. The same size and seed
    // give the same text, and tests rely on this when they call it again for the expected value.
    std::mt19937 random (seed);
    std::string s;
    s.reserve (size);
    while (s.size() < size)
    {
        if (random() % 3 == 0)
            s += "<Device name=\"Reverb\" on=\"true\"/>";
        else
            s.push_back ((char) (random() & 0xFF));
    }
    // A tag added last can run past size, so the text is cut to the exact length.
    s.resize (size);
    return s;
}

std::string hex (std::uint32_t value, int digits)
{
    // Lower-case digits, padded with zeros to the given width: 0xABCD with 8 digits gives
    // "0000abcd". Eight digits are enough for any 32-bit value, and the buffer has room for them
    // and the final zero.
    char text[16];
    std::snprintf (text, sizeof (text), "%0*x", digits, (unsigned) value);
    return text;
}

// The recipe for one member. Left at its defaults it gives a valid member with empty content. A
// field such as name is written only if its bit is set in flags, and the optional values replace
// computed ones, so a test can make exactly one part of the member wrong. The positional
// initialisers in the tests depend on the order of these fields.
struct Member
{
    std::string content {};
    unsigned flags = 0;
    std::string extra {};                      // FEXTRA payload
    std::string name {};                       // FNAME, written with its zero
    std::string comment {};                    // FCOMMENT, written with its zero
    std::optional<std::uint32_t> headerCrc {}; // written instead of the real one
    std::optional<std::uint32_t> crc {};       // written instead of the content's CRC-32
    std::optional<std::uint32_t> isize {};     // written instead of the content's size
    std::optional<std::string> data {};        // written instead of the deflated content
};

void append (Bytes& out, std::string_view s)
{
    out.insert (out.end(), s.begin(), s.end());
}

// Writes the lowest byte first and drops what lies above count bytes: 0xBEEF with a count of 2
// becomes EF BE.
void appendLittleEndian (Bytes& out, std::uint32_t v, int count)
{
    for (int i = 0; i < count; ++i)
        out.push_back ((std::uint8_t) (v >> (8 * i)));
}

// Writes a member in the order the format demands: ten fixed header bytes, the optional fields,
// the deflate data, then CRC-32 and size. The time bytes are not zero, so a reader that mixed them
// up with a neighbouring field would be more likely to show it.
Bytes makeMember (const Member& m)
{
    Bytes out = { 0x1F, 0x8B, 8, (std::uint8_t) m.flags, 0x78, 0x56, 0x34, 0x12, 2, 3 };
    if ((m.flags & fextra) != 0)
    {
        // The length takes two bytes, so an extra payload must stay below 65536 bytes for the
        // field to be well formed.
        appendLittleEndian (out, (std::uint32_t) m.extra.size(), 2);
        append (out, m.extra);
    }
    if ((m.flags & fname) != 0)
    {
        append (out, m.name);
        out.push_back (0);
    }
    if ((m.flags & fcomment) != 0)
    {
        append (out, m.comment);
        out.push_back (0);
    }
    // The header CRC is the low 16 bits of the CRC-32 over all header bytes before it. It
    // therefore has to come after the other optional fields, when out holds exactly those bytes.
    if ((m.flags & fhcrc) != 0)
        appendLittleEndian (out, m.headerCrc.value_or (crc32 (0, out.data(), (uInt) out.size()) & 0xFFFF), 2);
    // Given data replaces only the compressed bytes. The trailer still describes content unless
    // crc and isize are set too, so data that really unpacks to content gives a valid member.
    append (out, m.data ? *m.data : deflateRaw (m.content));
    appendLittleEndian (
        out, m.crc.value_or ((std::uint32_t) crc32 (0, (const Bytef*) m.content.data(), (uInt) m.content.size())), 4);
    appendLittleEndian (out, m.isize.value_or ((std::uint32_t) m.content.size()), 4);
    return out;
}

Bytes join (std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const auto& p : parts)
        out.insert (out.end(), p.begin(), p.end());
    return out;
}

// The braces give single byte values, and tail is appended as it stands. A literal passed as tail
// ends at its first zero byte, so tails with zeros inside are passed as a std::string with an
// explicit length.
Bytes raw (std::initializer_list<int> bytes, std::string_view tail = {})
{
    Bytes out;
    for (const int b : bytes)
        out.push_back ((std::uint8_t) b);
    append (out, tail);
    return out;
}

/** Equal texts; a failure names the sizes and the first difference instead of
    printing contents of many kilobytes. */
::testing::AssertionResult sameText (const std::string& actual, const std::string& expected)
{
    if (actual == expected)
        return ::testing::AssertionSuccess();
    // If one text is the start of the other, the loop stops at the shorter length: "abc" against
    // "abcd" reports the first difference at 3.
    std::size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
        ++at;
    return ::testing::AssertionFailure() << actual.size() << " bytes instead of " << expected.size()
                                         << ", first difference at " << at;
}

std::string unpacked (const Bytes& gz)
{
    const auto result = gunzipLimited (gz.data(), gz.size());
    EXPECT_EQ (result.error, "");
    return result.bytes ? std::string (result.bytes->begin(), result.bytes->end()) : std::string ("<none>");
}

std::string errorOf (const Bytes& gz)
{
    const auto result = gunzipLimited (gz.data(), gz.size());
    // Content and error exclude each other: exactly one of them is present, on success as on
    // failure.
    EXPECT_EQ (result.bytes.has_value(), result.error.empty());
    return result.error;
}
} // namespace

TEST (Gzip, unpacksMembersWithEveryHeaderField)
{
    const auto text = sampleContent (300000, 1);
    struct Case
    {
        const char* what;
        Member member;
    };
    // Positional entries fill content, flags, extra, name and comment in that order. The extra
    // payload holds a zero byte and so needs its explicit length of 6. "every field" sets all five
    // flag bits together, which checks that the reader skips the fields in the right order and
    // sums the header up to the right place.
    const Case cases[] = {
        { "plain", { "hello gzip" } },
        { "text flag", { "hello gzip", ftext } },
        { "file name", { .content = "hello gzip", .flags = fname, .name = "Song.als" } },
        { "extra field", { .content = "hello gzip", .flags = fextra, .extra = std::string ("AB\x02\0xy", 6) } },
        { "empty extra field", { "hello gzip", fextra } },
        { "comment", { .content = "hello gzip", .flags = fcomment, .comment = "made by hand" } },
        { "header CRC", { "hello gzip", fhcrc } },
        { "every field", { text, ftext | fhcrc | fextra | fname | fcomment, "xx", "n\xc3\xa4me", "c" } },
        { "empty content", { "" } },
        { "empty content with name", { .content = "", .flags = fname, .name = "empty" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_TRUE (sameText (unpacked (makeMember (c.member)), c.member.content));
    }
}

TEST (Gzip, concatenatedMembersAreJoinedInOrder)
{
    // The empty second member must neither add bytes nor end the reading before the members behind
    // it.
    const auto gz = join ({ makeMember ({ "first " }), makeMember ({ "" }),
                            makeMember ({ .content = "second", .flags = fname, .name = "b" }),
                            makeMember ({ sampleContent (70000, 2) }) });
    EXPECT_TRUE (sameText (unpacked (gz), "first second" + sampleContent (70000, 2)));
}

TEST (Gzip, aStreamIsClaimedAtWhatAllItsMembersUnpackTo)
{
    // A trailer gives only its own member's size: the claim of a stream of several members
    // is what they all unpack to, whichever member is the large one.
    const auto large = sampleContent (3000000, 4);
    struct Case
    {
        const char* what;
        Bytes gz;
        std::uint64_t claim;
    };
    // In the second case the last trailer says 64 while the claim has to be 3000000. In the third
    // the six letters of "second" come on top of the large member, and the empty first member adds
    // nothing.
    const Case cases[] = {
        { "one member", makeMember ({ large }), large.size() },
        { "two members, the second of the last 64 bytes",
          join ({ makeMember ({ large.substr (0, large.size() - 64) }), makeMember ({ large.substr (large.size() - 64) }) }),
          large.size() },
        { "three members, the first empty and the last the large one",
          join ({ makeMember ({ "" }), makeMember ({ .content = "second", .flags = fname, .name = "b" }),
                  makeMember ({ large }) }),
          large.size() + 6 },
    };
    for (const auto& c : cases)
    {
        // The claim is compared with the expected number first and the real unpacked size with the
        // same number below, so the two cannot drift apart unnoticed.
        EXPECT_EQ (sarnik::gunzipSizeClaim (c.gz.data(), c.gz.size()), c.claim) << c.what;
        const auto result = gunzipLimited (c.gz.data(), c.gz.size());
        ASSERT_TRUE (result.bytes.has_value()) << c.what << ": " << result.error;
        EXPECT_EQ (result.bytes->size(), c.claim) << c.what;
    }
}

TEST (Gzip, badContainersGiveTheirOwnMessage)
{
    const auto good = makeMember ({ "hello gzip" });
    // These must be the same ten bytes that makeMember writes when only fhcrc is set, because the
    // expected message for a wrong header CRC names the true sum over them.
    const auto headerBytes = raw ({ 0x1F, 0x8B, 8, (int) fhcrc, 0x78, 0x56, 0x34, 0x12, 2, 3 });
    const auto headerCrc = crc32 (0, headerBytes.data(), 10) & 0xFFFF;
    // Eight bytes in the place of CRC and size. The cases that use them have to fail in the header
    // or for lack of data, before their value matters.
    const std::string trailer = "TTTTTTTT";
    const std::string body ("\x03\0TTTTTTTT", 10); // an empty final block and a trailer
    const auto longMember = makeMember ({ sampleContent (3000, 3) });
    // Takes the bytes by value, so good stays whole for the other cases. The drop must not exceed
    // the size.
    auto cut = [] (Bytes b, std::size_t drop)
    {
        b.resize (b.size() - drop);
        return b;
    };

    struct Case
    {
        const char* what;
        Bytes gz;
        std::string error;
    };
    // Header and trailer take 10 + 8 bytes, so 17 bytes are too short for any member, and so are
    // four bytes left over after a good one. Twenty left-over zero bytes are long enough and fail
    // on the magic bytes instead. The header fields may not reach into the last eight bytes: an
    // extra field of 3 with only "ab" before the trailer counts as cut. Flags 0x9F are all five
    // known bits plus 0x80, which shows that a reserved bit is refused even beside valid ones.
    const Case cases[] = {
        { "empty", {}, "zu kurz fuer Gzip" },
        { "17 bytes", Bytes (good.begin(), good.begin() + 17), "zu kurz fuer Gzip" },
        { "second magic byte", raw ({ 0x1F, 0x8C, 8, 0, 0, 0, 0, 0, 0, 0 }, body), "kein Gzip-Kopf" },
        { "not gzip at all", raw ({}, "PK\x03\x04 this is a zip file"), "kein Gzip-Kopf" },
        { "method 9", raw ({ 0x1F, 0x8B, 9, 0, 0, 0, 0, 0, 0, 0 }, body), "Gzip-Verfahren 9 wird nicht unterstuetzt" },
        { "method 0", raw ({ 0x1F, 0x8B, 0, 0, 0, 0, 0, 0, 0, 0 }, body), "Gzip-Verfahren 0 wird nicht unterstuetzt" },
        { "flag 0x20", raw ({ 0x1F, 0x8B, 8, 0x20, 0, 0, 0, 0, 0, 0 }, body), "Gzip-Kopf hat reservierte Flags" },
        { "flag 0x80", raw ({ 0x1F, 0x8B, 8, 0x9F, 0, 0, 0, 0, 0, 0 }, body), "Gzip-Kopf hat reservierte Flags" },
        { "no room for the extra length", raw ({ 0x1F, 0x8B, 8, (int) fextra, 0, 0, 0, 0, 0, 0 }, trailer),
          "Gzip-Extra-Feld ist abgeschnitten" },
        { "extra field into the trailer", raw ({ 0x1F, 0x8B, 8, (int) fextra, 0, 0, 0, 0, 0, 0, 3, 0 }, "ab" + trailer),
          "Gzip-Extra-Feld ist abgeschnitten" },
        { "name without its zero", raw ({ 0x1F, 0x8B, 8, (int) fname, 0, 0, 0, 0, 0, 0 }, "Song.als" + trailer),
          "Gzip-Dateiname ist abgeschnitten" },
        { "comment without its zero", raw ({ 0x1F, 0x8B, 8, (int) fcomment, 0, 0, 0, 0, 0, 0 }, "remark" + trailer),
          "Gzip-Kommentar ist abgeschnitten" },
        { "header CRC into the trailer", raw ({ 0x1F, 0x8B, 8, (int) fhcrc, 0, 0, 0, 0, 0, 0, 0 }, trailer),
          "Gzip-Kopf-CRC ist abgeschnitten" },
        { "header CRC wrong", makeMember ({ .content = "hello gzip", .flags = fhcrc, .headerCrc = 0xBEEF }),
          "Gzip-Kopf-CRC ist " + hex (headerCrc, 4) + ", erwartet beef" },
        { "header reaches the trailer",
          raw ({ 0x1F, 0x8B, 8, (int) fname, 0, 0, 0, 0, 0, 0 }, std::string ("ab\0", 3) + trailer),
          "Gzip enthaelt keine Deflate-Daten" },
        { "header alone", raw ({ 0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0, 0 }, trailer), "Gzip enthaelt keine Deflate-Daten" },
        { "reserved block type", makeMember ({ .content = "hello gzip", .data = std::string (4, '\xff') }),
          "Gzip-Daten nicht entpackbar" },
        // A stored block of 1000 bytes of which 50 are there.
        { "deflate data cut",
          makeMember ({ .content = "x", .data = std::string ("\x01\xe8\x03\x17\xfc", 5) + std::string (50, 'a') }),
          "Gzip-Daten sind abgeschnitten" },
        { "member cut inside its data", Bytes (longMember.begin(), longMember.begin() + longMember.size() / 2),
          "Gzip-Daten sind abgeschnitten" },
        { "trailer cut by one", cut (good, 1), "Gzip-Nachsatz ist abgeschnitten" },
        { "trailer cut by seven", cut (makeMember ({ sampleContent (100, 5) }), 7), "Gzip-Nachsatz ist abgeschnitten" },
        { "size changed", makeMember ({ .content = "hello gzip", .isize = 11 }), "10 Bytes entpackt, erwartet 11" },
        { "size of an empty member changed", makeMember ({ .content = "", .isize = 0xFFFFFFFF }),
          "0 Bytes entpackt, erwartet 4294967295" },
        { "CRC changed", makeMember ({ .content = "hello gzip", .crc = 0x0000ABCD }),
          "CRC-32 ist " + hex ((std::uint32_t) crc32 (0, (const Bytef*) "hello gzip", 10), 8) + ", erwartet 0000abcd" },
        { "four zero bytes after a member", join ({ good, Bytes (4, 0) }), "zu kurz fuer Gzip" },
        { "twenty zero bytes after a member", join ({ good, Bytes (20, 0) }), "kein Gzip-Kopf" },
        { "other data after a member", join ({ good, raw ({}, "garbage that is long enough") }), "kein Gzip-Kopf" },
        { "bad second member", join ({ good, makeMember ({ .content = "two", .isize = 4 }) }),
          "3 Bytes entpackt, erwartet 4" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (errorOf (c.gz), c.error);
    }

    // A null pointer is reported as too short even though the length says 100.
    const auto none = gunzipLimited (nullptr, 100);
    EXPECT_EQ (none.error, "zu kurz fuer Gzip");
    EXPECT_FALSE (none.bytes.has_value());
}

TEST (Gzip, theCrcOfALargeMemberIsTheWholeContentsWhereverItIsSummedInShares)
{
    // Megabytes are summed side by side: a true CRC-32 passes, and a false one is named
    // beside the content's own, for a content of any length.
    for (const std::size_t length : { std::size_t (3) << 20, (std::size_t (5) << 20) + 12345 })
    {
        SCOPED_TRACE (length);
        const auto content = sampleContent (length, 7);
        // zlib sums the content in one call, as the reference for a reader that may split the
        // work.
        const auto crc = (std::uint32_t) crc32 (0, (const Bytef*) content.data(), (uInt) content.size());
        const auto member = makeMember ({ .content = content });
        const auto good = gunzipLimited (member.data(), member.size());
        ASSERT_TRUE (good.bytes.has_value()) << good.error;
        EXPECT_TRUE (std::string (good.bytes->begin(), good.bytes->end()) == content);
        // Flipping one bit makes the trailer wrong while the data stays valid. The message must
        // then hold the content's true sum, so shares put together wrongly would be seen here too.
        const auto altered = makeMember ({ .content = content, .crc = crc ^ 0x00010000 });
        EXPECT_EQ (errorOf (altered), "CRC-32 ist " + hex (crc, 8) + ", erwartet " + hex (crc ^ 0x00010000, 8));
    }
}

TEST (Gzip, cutOrAlteredDataFailsCleanlyOrGivesTheTrueContent)
{
    const auto content = sampleContent (3000, 9);
    // The first member carries three optional fields, so the cuts and changes below also fall
    // inside an extra field, a name and a header CRC.
    const auto gz =
        join ({ makeMember ({ .content = content, .flags = fname | fhcrc | fextra, .extra = "ab", .name = "x.als" }),
                makeMember ({ "tail" }) });
    const auto whole = content + "tail";

    // makeMember gives the same bytes for the same recipe, so taking off the size of the second
    // member gives the border between the two.
    const auto firstMemberSize = gz.size() - makeMember ({ "tail" }).size();
    // Tries each shorter length from 0 upwards. Only the cut at the border leaves a complete
    // stream; the others must give an error and no content.
    for (std::size_t size = 0; size < gz.size(); ++size)
    {
        const auto result = gunzipLimited (gz.data(), size);
        if (size == firstMemberSize) // a whole first member is a gzip file of its own
        {
            EXPECT_TRUE (result.bytes && sameText (std::string (result.bytes->begin(), result.bytes->end()), content));
            continue;
        }
        EXPECT_FALSE (result.bytes.has_value()) << "cut at " << size;
        EXPECT_NE (result.error, "") << "cut at " << size;
    }
    for (std::size_t i = 0; i < gz.size(); ++i)
    {
        // Each byte is changed in three ways: all bits, the lowest bit and the highest bit.
        for (const std::uint8_t mask : { 0xFF, 0x01, 0x80 })
        {
            auto altered = gz;
            altered[i] ^= mask;
            const auto result = gunzipLimited (altered.data(), altered.size());
            // Both outcomes are allowed, because not every byte bears on the content. The second
            // member has no header CRC, for example, so its time bytes can change while the text
            // stays true. What must not happen is success with different content.
            if (result.bytes)
            {
                EXPECT_TRUE (sameText (std::string (result.bytes->begin(), result.bytes->end()), whole))
                    << "byte " << i;
            }
            else
            {
                EXPECT_NE (result.error, "") << "byte " << i;
            }
        }
    }
}

TEST (Gzip, limitHoldsForTheSumOfAllMembers)
{
    const auto limit = sarnik::maxGunzipSize;
    // content stays empty here. CRC, size and data are all given, so the trailer is true for 256
    // MiB of zeros without that text being built in the test.
    const auto exactly =
        makeMember ({ .crc = crcOfZeros (limit), .isize = (std::uint32_t) limit, .data = deflatedZeros (limit) });
    const auto result = gunzipLimited (exactly.data(), exactly.size());
    ASSERT_EQ (result.error, "");
    ASSERT_TRUE (result.bytes.has_value());
    EXPECT_EQ (result.bytes->size(), limit);

    // The trailer is true here as well, so passing the limit by one byte is the only thing wrong
    // with this member.
    const auto oneMore = makeMember (
        { .crc = crcOfZeros (limit + 1), .isize = (std::uint32_t) (limit + 1), .data = deflatedZeros (limit + 1) });
    EXPECT_EQ (errorOf (oneMore), "Gzip entpackt mehr als die Grenze von 268435456 Bytes");

    // The excess arises only in the second member; the message still names the whole limit.
    const auto second = join ({ makeMember ({ "x" }), exactly });
    EXPECT_EQ (errorOf (second), "Gzip entpackt mehr als die Grenze von 268435456 Bytes");
}

TEST (Gzip, crcOfZerosHelperAgreesWithZlib)
{
    // Covers no bits at all, single bits and mixed ones; 65537 has only bits 16 and 0 set, which
    // gives a long row of doublings without an addition. The limit test depends on both helpers
    // checked here.
    for (const std::uint64_t n : { 0, 1, 2, 3, 258, 1000, 65537 })
    {
        const std::string zeros ((std::size_t) n, '\0');
        EXPECT_EQ (crcOfZeros (n), (std::uint32_t) crc32 (0, (const Bytef*) zeros.data(), (uInt) n)) << n;
        // content supplies a true trailer, so unpacking succeeds only if deflatedZeros gave
        // exactly n zeros.
        EXPECT_EQ (unpacked (makeMember ({ .content = zeros, .data = deflatedZeros (n) })), zeros) << n;
    }
}

TEST (Gzip, largeMembersGiveZlibsCrcOfTheWholeContent)
{
    // Large members are summed in pieces; sizes around whole pieces, and content
    // that differs from place to place, so that pieces out of order would show.
    constexpr std::size_t mebibyte = std::size_t (1) << 20;
    // One byte below, exactly at and one byte above 8 MiB, then a length that is no whole number
    // of MiB.
    for (const std::size_t size : { 8 * mebibyte - 1, 8 * mebibyte, 8 * mebibyte + 1, 11 * mebibyte + 12345 })
    {
        std::string content;
        content.reserve (size + 16);
        // Each line is a different multiple of the constant, so no two stretches of the content
        // are alike. The last line may run past size and is cut off below.
        for (std::size_t line = 0; content.size() < size; ++line)
            content += std::to_string (line * 2654435761u) + '\n';
        content.resize (size);

        z_stream s {};
        // Negative window bits make zlib write raw deflate data without its own header, as
        // makeMember adds the gzip header and trailer itself. Level 1 keeps the compression of
        // these megabytes quick.
        deflateInit2 (&s, 1, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
        // The bound is asked for after deflateInit2 because it depends on the stream's settings.
        // With that much room a single call with Z_FINISH must reach Z_STREAM_END.
        std::string deflated (deflateBound (&s, (uLong) size) + 16, '\0');
        s.next_in = (Bytef*) content.data();
        s.avail_in = (uInt) size;
        s.next_out = (Bytef*) deflated.data();
        s.avail_out = (uInt) deflated.size();
        ASSERT_EQ (deflate (&s, Z_FINISH), Z_STREAM_END);
        // Cuts off the unused rest of the bound, since bytes left behind the data would stand
        // where the trailer belongs.
        deflated.resize (s.total_out);
        deflateEnd (&s);

        // crc32_z takes the length as a size_t and sums the whole content in one go, which gives
        // the reference for sums made in pieces.
        const auto crc = (std::uint32_t) crc32_z (0, (const Bytef*) content.data(), size);
        EXPECT_TRUE (sameText (unpacked (makeMember ({ .content = content, .data = deflated })), content)) << size;
        EXPECT_EQ (errorOf (makeMember ({ .content = content, .crc = crc ^ 1u, .data = deflated })),
                   "CRC-32 ist " + hex (crc, 8) + ", erwartet " + hex (crc ^ 1u, 8))
            << size;
    }
}

#if ! SARNIK_ADDRESS_SANITIZER
namespace
{
// The result is an exit code: 0 for the expected error, 1 for any other result, 2 if
// capAddressSpace returns false. The callback allocates the full limit of 256 MiB, four times the
// 64 MiB given as the cap.
int unpackUnderCap (const Bytes& gz, const std::string& expectedError)
{
    if (! sarnik::test::capAddressSpace (64u << 20, [] { std::vector<std::uint8_t> claimed ((std::size_t) sarnik::maxGunzipSize); }))
        return 2;
    return gunzipLimited (gz.data(), gz.size()).error == expectedError ? 0 : 1;
}
} // namespace

TEST (GzipDeathTest, claimedSizeIsNeverAllocated)
{
    // A child process with 64 MiB of room: a member whose ISIZE claims 256 MiB
    // fails on its measured size, not on an allocation.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    const auto gz = makeMember ({ .content = "tiny", .isize = (std::uint32_t) sarnik::maxGunzipSize });
    // _Exit ends the child at once with the code, without running exit handlers or static
    // destructors. Only 0 passes; the 4 in the message is the length of "tiny".
    EXPECT_EXIT (std::_Exit (unpackUnderCap (gz, "4 Bytes entpackt, erwartet 268435456")),
                 ::testing::ExitedWithCode (0), "");
}
#endif

namespace
{
Bytes readFile (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    const auto* p = static_cast<const std::uint8_t*> (block.getData());
    return Bytes (p, p + block.getSize());
}
} // namespace

TEST (Gzip, unpacksFilesOfTheSystemGzipTool)
{
    if (! runShell ("command -v gzip"))
        GTEST_SKIP() << "no gzip tool on this machine";

    sarnik::test::TempFolder temp;
    // The single quotes keep a folder name with spaces together as one word for the shell.
    const auto folder = "'" + temp.folder.getFullPathName().toStdString() + "'";
    const std::string text = sampleContent (250000, 6);
    temp.file ("set.als").replaceWithData (text.data(), text.size());
    temp.file ("empty").create();
    temp.file ("b.txt").replaceWithText ("second part");

    // -k keeps the source files, which the next command needs because it packs set.als a second
    // time.
    ASSERT_TRUE (runShell ("cd " + folder + " && gzip -k -9 set.als && gzip -k empty && gzip -k -1 b.txt"));
    // -n leaves out the file name, which gives a header without optional fields. two.gz joins two
    // finished files, so it also shows members made at different compression levels.
    ASSERT_TRUE (runShell ("cd " + folder + " && gzip -c -n set.als > noname.gz && cat set.als.gz b.txt.gz > two.gz"));

    const auto named = readFile (temp.file ("set.als.gz"));
    // The code below reads byte 3 and searches from byte 10, so the ten fixed header bytes must be
    // there.
    ASSERT_GT (named.size(), 10u);
    EXPECT_NE (named[3] & fname, 0) << "the tool stores the file name";
    EXPECT_TRUE (sameText (unpacked (named), text));
    EXPECT_TRUE (sameText (unpacked (readFile (temp.file ("noname.gz"))), text));
    EXPECT_EQ (unpacked (readFile (temp.file ("empty.gz"))), "");
    EXPECT_TRUE (sameText (unpacked (readFile (temp.file ("two.gz"))), text + "second part"));

    // The same file with a header CRC added after the name.
    auto withCrc = named;
    // The search starts behind the fixed header and ends one past the name's zero. For "set.als"
    // the zero is at 17 and nameEnd is 18. This is right only while the name is the sole optional
    // field.
    const auto nameEnd = (std::size_t) (std::find (withCrc.begin() + 10, withCrc.end(), 0) - withCrc.begin()) + 1;
    // The flag has to be set before the sum is taken, since the flag byte is itself covered by the
    // header CRC.
    withCrc[3] |= fhcrc;
    const auto crc = crc32 (0, withCrc.data(), (uInt) nameEnd) & 0xFFFF;
    // Two bytes, the low one first, placed between the header and the deflate data.
    withCrc.insert (withCrc.begin() + (long) nameEnd, { (std::uint8_t) crc, (std::uint8_t) (crc >> 8) });
    EXPECT_TRUE (sameText (unpacked (withCrc), text));
}

TEST (Gzip, theBufferIsHeldAgainstTheBudgetOfTheReadBeforeItGrowsWhateverTheTrailerClaims)
{
    // 48 MiB of zeros in a few kilobytes. The size the trailer claims is held before anything
    // is unpacked; a trailer that says less has the growth past it held as it comes, one
    // that says more is held at no more than deflate can expand the input to.
    const std::string zeros (std::size_t (48) << 20, '\0');
    const auto packed = deflateRaw (zeros);
    // Only the size of the finished member is needed. It is the same in each case below, because
    // the claimed size takes four bytes whatever its value.
    const auto input = makeMember ({ .content = zeros, .data = packed }).size();
    // Deflate's longest match gives 258 bytes and costs at least two bits, so one input byte can
    // become at most 4 * 258 = 1032 bytes.
    const auto deflateBound = (std::uint64_t) input * 1032;
    struct Case
    {
        const char* what;
        std::optional<std::uint32_t> isize;
        const char* error;
        std::uint64_t peakAtLeast, peakAtMost;
    };
    // 48 MiB are 50331648 bytes. A true claim must be held exactly, with no byte more at the peak.
    // A claim of 1 MiB leaves the growth open between the content, less smallBytes, and twice the
    // content. For the largest claim both bounds are the same number, the smaller of the deflate
    // bound and the overall limit, so the peak has to match it exactly.
    const Case cases[] = {
        { "the true size", std::nullopt, "", zeros.size(), zeros.size() },
        { "a size of 1 MiB", 1u << 20, "50331648 Bytes entpackt, erwartet 1048576",
          zeros.size() - sarnik::MemoryBudget::smallBytes, 2 * zeros.size() },
        { "the largest size", (std::uint32_t) sarnik::maxGunzipSize, "50331648 Bytes entpackt, erwartet 268435456",
          std::min<std::uint64_t> (deflateBound, sarnik::maxGunzipSize), std::min<std::uint64_t> (deflateBound, sarnik::maxGunzipSize) },
    };
    for (const auto& c : cases)
    {
        const auto gz = makeMember ({ .content = zeros, .isize = c.isize, .data = packed });
        // 1 GiB lies well above every peak expected here, so the budget itself never causes an
        // error.
        sarnik::MemoryBudget budget (std::uint64_t (1) << 30);
        {
            // The inner block ends the life of result and then of the Read before the checks
            // below. Only then can held() be expected to be 0.
            const sarnik::MemoryBudget::Read read (budget);
            auto result = sarnik::gunzipLimited (gz.data(), gz.size());
            EXPECT_EQ (result.error, c.error) << c.what;
            if (result.bytes.has_value())
            {
                EXPECT_EQ (result.bytes->size(), zeros.size()) << c.what;
                // The unpacked bytes stay held while they live.
                EXPECT_EQ (budget.held(), zeros.size()) << c.what;
            }
        }
        EXPECT_GE (budget.peak(), c.peakAtLeast) << c.what;
        EXPECT_LE (budget.peak(), c.peakAtMost) << c.what;
        // Everything has been given back, after a failed read as well as after a good one.
        EXPECT_EQ (budget.held(), 0u) << c.what;
    }
}
