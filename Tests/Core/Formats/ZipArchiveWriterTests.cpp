/*
 * Tests a Zip writer by queueing streams with a level, name and time, asking which form it will
 * take, writing to memory and reading the bytes back with the project's own reader. Size
 * threshold, entry count and unknown length are varied so that both the plain and the Zip64 form
 * come up. Where the reader could hide a mistake, little-endian fields are checked at their raw
 * offsets, found by record signature. Two tests then hand the archive to external command-line
 * tools, after the in-process checks, so that a machine without the tools still runs those.
 */
#include "Core/Formats/ZipArchiveWriter.h"

#include "Core/Formats/ZipArchive.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

using sarnik::test::runShell;

using sarnik::ZipArchiveWriter;
using sarnik::ZipReader;

namespace
{
using Bytes = std::vector<std::uint8_t>;

// The final true makes the stream keep its own copy of the bytes. Callers pass temporaries such as
// "stored", which are gone long before the writer reads the stream in write().
std::unique_ptr<juce::InputStream> textStream (const std::string& text)
{
    return std::make_unique<juce::MemoryInputStream> (text.data(), text.size(), true);
}

/** A stream that cannot tell its length. */
class UnsizedStream : public juce::InputStream
{
public:
    explicit UnsizedStream (std::string bytes) : text (std::move (bytes)) {}
    // In JUCE a negative total length means unknown, and this is what pushes the writer to the
    // Zip64 form whatever the threshold.
    juce::int64 getTotalLength() override { return -1; }
    bool isExhausted() override { return at >= text.size(); }
    int read (void* dest, int count) override
    {
        const auto n = std::min ((std::size_t) count, text.size() - at);
        std::memcpy (dest, text.data() + at, n);
        at += n;
        return (int) n;
    }
    juce::int64 getPosition() override { return (juce::int64) at; }
    bool setPosition (juce::int64 p) override
    {
        at = std::min ((std::size_t) p, text.size());
        return true;
    }

private:
    std::string text;
    std::size_t at = 0;
};

/** Accepts the first `limit` bytes, then refuses every write. */
class FailingOutput : public juce::OutputStream
{
public:
    explicit FailingOutput (std::size_t limit) : room (limit) {}
    void flush() override {}
    bool setPosition (juce::int64) override { return false; }
    juce::int64 getPosition() override { return (juce::int64) written; }
    // A write that would cross the limit is refused whole and not counted. With a limit of 40 and
    // 35 bytes written, 6 more fail and the position stays at 35.
    bool write (const void*, size_t n) override
    {
        if (written + n > room)
            return false;
        written += n;
        return true;
    }

private:
    std::size_t room;
    std::size_t written = 0;
};

Bytes bytesOf (const juce::MemoryOutputStream& out)
{
    const auto* p = static_cast<const std::uint8_t*> (out.getData());
    return Bytes (p, p + out.getDataSize());
}

// Reads a little-endian field of count bytes, at most 8, by starting at its highest byte and
// shifting down. The bytes 50 4b 03 04 give 0x04034b50. The caller must keep at + count within b.
std::uint64_t le (const Bytes& b, std::size_t at, int count)
{
    std::uint64_t v = 0;
    for (int i = count - 1; i >= 0; --i)
        v = v << 8 | b[at + (std::size_t) i];
    return v;
}

/** Offset of the last occurrence of a 4-byte signature. */
std::size_t findLast (const Bytes& b, std::uint32_t signature)
{
    // The buffer must hold at least four bytes, since the subtraction is unsigned. The decrement
    // in the condition makes size - 5 the first offset tried, which suffices because the records
    // searched for are longer than four bytes.
    for (std::size_t i = b.size() - 4; i-- > 0;)
        if (le (b, i, 4) == signature)
            return i;
    return std::string::npos;
}

/** unzip -t, zipinfo and python3's zipfile (every CRC) accept the archive file;
    a missing tool is skipped by the caller. */
void expectToolsAccept (const juce::File& file)
{
    const auto path = file.getFullPathName().quoted().toStdString();
    EXPECT_TRUE (runShell ("unzip -tqq " + path)) << "unzip -t";
    EXPECT_TRUE (runShell ("zipinfo " + path)) << "zipinfo";
    // testzip() returns the name of the first bad member or None, so the expression is False, exit
    // code 0, only when every CRC matches.
    EXPECT_TRUE (runShell ("python3 -c 'import sys, zipfile; sys.exit(zipfile.ZipFile(sys.argv[1]).testzip() is not None)' "
                           + path))
        << "python3 zipfile";
}

bool toolsPresent()
{
    return runShell ("command -v unzip && command -v zipinfo && command -v python3");
}
} // namespace

TEST (ZipArchiveWriter, computesTheZipCrcAndTheDosTimeFields)
{
    EXPECT_EQ (sarnik::zipCrc32Update (0, "123456789", 9), 0xCBF43926u);
    // The running value can be passed back in, so content fed in pieces gives the same CRC as
    // content fed at once.
    EXPECT_EQ (sarnik::zipCrc32Update (sarnik::zipCrc32Update (0, "1234", 4), "56789", 5), 0xCBF43926u);
    EXPECT_EQ (sarnik::zipCrc32Update (0, nullptr, 0), 0u);

    // juce::Time counts months from 0, so 2 is March and the expected date field holds 3. DOS time
    // keeps seconds in steps of two: 59 becomes 29.
    const juce::Time afternoon (2024, 2, 29, 13, 45, 59);
    EXPECT_EQ (sarnik::zipDosTime (afternoon), 13 * 2048 + 45 * 32 + 29);
    EXPECT_EQ (sarnik::zipDosDate (afternoon), (2024 - 1980) * 512 + 3 * 32 + 29);
    // The DOS year is seven bits counted from 1980; the shift drops month and day. Years outside
    // the range are clamped and must not wrap: 1975 gives 0, and 2110, which would be 130, gives
    // 127.
    EXPECT_EQ (sarnik::zipDosDate (juce::Time (1975, 5, 1, 12, 0)) >> 9, 0);
    EXPECT_EQ (sarnik::zipDosDate (juce::Time (2110, 5, 1, 12, 0)) >> 9, 127);
}

TEST (ZipArchiveWriter, writesSmallArchivesThroughTheBuilderAtTheEntriesLevels)
{
    const std::string text (5000, 'a');
    ZipArchiveWriter writer (1000000);
    writer.add (textStream (text), 9, "a.txt", juce::Time::getCurrentTime());
    writer.add (textStream ("stored"), 0, "b.bin", juce::Time::getCurrentTime());
    writer.add (textStream (text), 6, "c/d.txt", juce::Time::getCurrentTime());
    EXPECT_FALSE (writer.needsZip64());
    juce::MemoryOutputStream out;
    ASSERT_TRUE (writer.write (out));
    const auto bytes = bytesOf (out);
    EXPECT_EQ (findLast (bytes, 0x06064b50), std::string::npos) << "no Zip64 record";

    ZipReader reader (bytes.data(), bytes.size());
    ASSERT_EQ (reader.listing().error, "");
    ASSERT_EQ (reader.listing().entries.size(), 3u);
    EXPECT_EQ (reader.listing().entries[2].name, "c/d.txt");
    const auto a = reader.extract ("a.txt");
    ASSERT_TRUE (a.bytes);
    EXPECT_EQ (std::string (a.bytes->begin(), a.bytes->end()), text);
    EXPECT_EQ (reader.open ("a.txt").member().method, 8u);
    EXPECT_LT (reader.open ("a.txt").member().compressedSize, 200u);
    EXPECT_EQ (reader.open ("b.bin").member().method, 0u);
}

TEST (ZipArchiveWriter, choosesTheZip64FormBySizeEntryCountAndUnknownLength)
{
    struct Case
    {
        const char* what;
        std::int64_t threshold;
        std::size_t entries;
        bool unsized;
        bool zip64;
    };
    // Three entries of "ten bytes!" make 30 bytes, so merely reaching a threshold of 30 must
    // already select Zip64. The last two rows pin the entry limit, which lies below the 65,535
    // that a 16-bit count could hold.
    const Case cases[] = {
        { "below the threshold", 100, 3, false, false },
        { "content reaches the threshold", 30, 3, false, true },
        { "a stream of unknown length", 1000000, 2, true, true },
        { "59,999 entries", 1000000000, 59999, false, false },
        { "60,000 entries", 1000000000, 60000, false, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ZipArchiveWriter writer (c.threshold);
        // Large cases use one-byte contents, so 60,000 entries stay far below the threshold of
        // 1,000,000,000 and the count alone decides.
        for (std::size_t i = 0; i < c.entries; ++i)
            writer.add (textStream (c.entries > 10 ? "x" : "ten bytes!"), 9, "e" + std::to_string (i), {});
        if (c.unsized)
            writer.add (std::make_unique<UnsizedStream> ("?"), 9, "unsized", {});
        EXPECT_EQ (writer.needsZip64(), c.zip64);
    }
}

TEST (ZipArchiveWriter, zip64FormIsReadByOurReaderAndTheToolsWithRelativeOffsets)
{
    sarnik::test::TempFolder temp;
    const std::string big (300000, 'z');
    // UTF-8 bytes for a name with accents, a folder and a symbol. A hex escape swallows every hex
    // digit after it, so the letters following these escapes must not be a to f.
    const std::string name = "\xc3\xa9t\xc3\xa9/\xe2\x99\xabnote.txt";
    ZipArchiveWriter writer (10);
    writer.add (textStream ("first entry"), 9, "first.txt", juce::Time (2020, 0, 2, 3, 4, 6));
    writer.add (textStream (""), 9, "empty.txt", juce::Time::getCurrentTime());
    writer.add (textStream (big), 9, name, juce::Time::getCurrentTime());
    writer.add (std::make_unique<UnsizedStream> ("no length"), 9, "unsized.txt", juce::Time::getCurrentTime());
    ASSERT_TRUE (writer.needsZip64());

    // The archive starts after a prefix: its offsets count from its own start.
    juce::MemoryOutputStream out;
    const std::string prefix (777, 'P');
    out.write (prefix.data(), prefix.size());
    ASSERT_TRUE (writer.write (out));
    const auto all = bytesOf (out);
    // Cutting off the 777 prefix bytes leaves the archive alone. Offsets taken from the stream's
    // absolute position would now all be 777 too high, and the first entry's header offset would
    // not be 0.
    const Bytes bytes (all.begin() + (std::ptrdiff_t) prefix.size(), all.end());

    ZipReader reader (bytes.data(), bytes.size());
    ASSERT_EQ (reader.listing().error, "");
    ASSERT_EQ (reader.listing().entries.size(), 4u);
    const std::pair<std::string, std::string> expected[] = {
        { "first.txt", "first entry" }, { "empty.txt", "" }, { name, big }, { "unsized.txt", "no length" }
    };
    for (const auto& [entryName, content] : expected)
    {
        SCOPED_TRACE (entryName);
        const auto got = reader.extract (entryName);
        ASSERT_TRUE (got.bytes) << got.error;
        EXPECT_EQ (std::string (got.bytes->begin(), got.bytes->end()), content);
        // Level 9 was requested, yet the Zip64 form stores content uncompressed. Flag 0x0008
        // announces sizes and CRC after the data, and 0x0800 marks UTF-8 names; both are expected
        // even for plain ASCII names.
        EXPECT_EQ (reader.open (entryName).member().method, 0u) << "stored";
        EXPECT_EQ (reader.open (entryName).member().flags & 0x0808u, 0x0808u) << "descriptor and UTF-8 flags";
    }
    EXPECT_EQ (reader.open ("empty.txt").member().crc, 0u);
    EXPECT_EQ (reader.open ("empty.txt").member().size, 0u);
    EXPECT_EQ (reader.open ("first.txt").member().localHeaderOffset, 0u);

    // Local header of the first entry: flags, stored, the DOS stamp of 2020-01-02 03:04:06.
    EXPECT_EQ (le (bytes, 0, 4), 0x04034b50u);
    EXPECT_EQ (le (bytes, 6, 2), 0x0808u);
    EXPECT_EQ (le (bytes, 10, 2), 3u * 2048 + 4 * 32 + 3);
    EXPECT_EQ (le (bytes, 12, 2), 40u * 512 + 32 + 2);
    const auto locator = findLast (bytes, 0x07064b50);
    ASSERT_NE (locator, std::string::npos);
    // Eight bytes into the locator is the 64-bit offset of the Zip64 end record, which must match
    // where that record's signature really is.
    EXPECT_EQ (le (bytes, locator + 8, 8), findLast (bytes, 0x06064b50));

    // The skip returns from the test at once, so everything that needs no external tool has to
    // come before it.
    if (! toolsPresent())
        GTEST_SKIP() << "unzip, zipinfo or python3 missing";
    const auto file = temp.file ("zip64.zip");
    ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
    expectToolsAccept (file);
    EXPECT_TRUE (runShell ("unzip -p " + file.getFullPathName().quoted().toStdString() + " first.txt | grep -qx 'first entry'"));
}

TEST (ZipArchiveWriter, sixtyThousandOneByteEntriesTakeTheZip64Form)
{
    sarnik::test::TempFolder temp;
    // Far above the 60,000 bytes of content, so only the entry count can bring on Zip64 here.
    ZipArchiveWriter writer (3500000000);
    for (int i = 0; i < 60000; ++i)
        writer.add (textStream (std::string (1, (char) ('a' + i % 26))), 9, "n/" + std::to_string (i), {});
    juce::MemoryOutputStream out;
    ASSERT_TRUE (writer.write (out));
    const auto bytes = bytesOf (out);

    const auto end = findLast (bytes, 0x06054b50);
    ASSERT_NE (end, std::string::npos);
    // 60,000 would fit in these 16-bit counts, but the writer fills them with 0xFFFF, which sends
    // readers to the Zip64 record for the real numbers.
    EXPECT_EQ (le (bytes, end + 8, 2), 0xFFFFu);
    EXPECT_EQ (le (bytes, end + 10, 2), 0xFFFFu);
    const auto record = findLast (bytes, 0x06064b50);
    ASSERT_NE (record, std::string::npos);
    EXPECT_EQ (le (bytes, record + 24, 8), 60000u);
    EXPECT_EQ (le (bytes, record + 32, 8), 60000u);

    ZipReader reader (bytes.data(), bytes.size());
    ASSERT_EQ (reader.listing().error, "");
    ASSERT_EQ (reader.listing().entries.size(), 60000u);
    // Samples both ends and the point where the letters wrap: entry 25 holds 'z' and entry 26
    // holds 'a' again.
    for (const int i : { 0, 1, 25, 26, 59999 })
    {
        const auto got = reader.extract ("n/" + std::to_string (i));
        ASSERT_TRUE (got.bytes) << got.error;
        EXPECT_EQ (std::string (got.bytes->begin(), got.bytes->end()), std::string (1, (char) ('a' + i % 26)));
    }

    if (! toolsPresent())
        GTEST_SKIP() << "unzip, zipinfo or python3 missing";
    const auto file = temp.file ("many.zip");
    ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
    expectToolsAccept (file);
}

TEST (ZipArchiveWriter, aFailedWriteGivesFalseInEitherForm)
{
    // Header, name and stored content take at least 30 + 5 + 60 = 95 bytes before any directory,
    // so even 100 is too small for a whole archive. The three limits make the output give out at
    // different stages.
    for (const std::size_t room : { (std::size_t) 0, (std::size_t) 40, (std::size_t) 100 })
        for (const bool zip64 : { false, true })
        {
            SCOPED_TRACE (std::to_string (room) + (zip64 ? " zip64" : " builder"));
            // 60 bytes of content pass a threshold of 1 and give Zip64, but stay under 1,000,000
            // and give the plain form.
            ZipArchiveWriter writer (zip64 ? 1 : 1000000);
            writer.add (textStream (std::string (60, 'q')), 0, "q.txt", {});
            FailingOutput out (room);
            EXPECT_FALSE (writer.write (out));
        }
}
