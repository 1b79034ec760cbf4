/*
 * Builds zip archives byte by byte in memory and checks that opening and unpacking them gives back
 * the entries or the exact error text. makeZip turns TestEntry values into an archive, and the put
 * helpers then overwrite single fields to spoil it. openZip reads the directory and
 * extractZipEntry the contents, while one test reads an entry in steps through ZipReader against
 * an UnpackBudget. Offsets into the records are written out as numbers in the tests, so they and
 * the layout in makeZip must change together. Archives made by the system's zip tool serve as a
 * second source besides makeZip.
 */
#include "Core/Formats/ZipArchive.h"

#include "Support/AddressSpaceCap.h"
#include "Support/DeflateStreams.h"
#include "Support/TestSupport.h"
#include "Support/Sanitizers.h"

#include <gtest/gtest.h>
#include <zlib.h>


#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>

using sarnik::test::runShell;

using sarnik::entryFileName;
using sarnik::extractZipEntry;
using sarnik::openZip;

namespace
{
using sarnik::test::deflateRaw;
using sarnik::test::deflatedZeros;
using Bytes = std::vector<std::uint8_t>;

// Appends numbers with the lowest byte first, as the zip format stores them: u32 (0x04034b50)
// gives the bytes 50 4B 03 04, which begin with "PK". Bits above the written width are dropped.
class ByteWriter
{
public:
    void u16 (std::uint32_t v) { put (v, 2); }
    void u32 (std::uint64_t v) { put (v, 4); }
    void u64 (std::uint64_t v) { put (v, 8); }
    void text (std::string_view s) { bytes.insert (bytes.end(), s.begin(), s.end()); }
    // Also the offset at which the next write will land; makeZip takes the positions of its
    // records from here.
    std::uint64_t size() const { return bytes.size(); }

    Bytes bytes;

private:
    void put (std::uint64_t v, int count)
    {
        for (int i = 0; i < count; ++i)
            bytes.push_back ((std::uint8_t) (v >> (8 * i)));
    }
};

// Overwrites two bytes in place, lowest first. The vector's index operator does not check the
// range, so at + 1 must lie inside the archive.
void putU16 (Bytes& b, std::size_t at, std::uint32_t v)
{
    b[at] = (std::uint8_t) v;
    b[at + 1] = (std::uint8_t) (v >> 8);
}

void putU32 (Bytes& b, std::size_t at, std::uint32_t v)
{
    // The low half goes first: 0x7FFFFFF0 is written as FFF0 at the offset and 7FFF two bytes on,
    // in memory F0 FF FF 7F.
    putU16 (b, at, v & 0xFFFF);
    putU16 (b, at + 2, v >> 16);
}

std::uint32_t getU32 (const Bytes& b, std::size_t at)
{
    // The bytes are widened before the shift; as plain int, a top byte of 0x80 or more shifted by
    // 24 would reach the sign bit.
    return (std::uint32_t) b[at] | (std::uint32_t) b[at + 1] << 8 | (std::uint32_t) b[at + 2] << 16
           | (std::uint32_t) b[at + 3] << 24;
}

// The standard fixes the output of mt19937 for a given seed, so a failing case comes back with the
// same content on the next run.
std::string sampleContent (std::size_t size, unsigned seed)
{
    std::mt19937 random (seed);
    std::string s;
    s.reserve (size);
    while (s.size() < size)
    {
        // Runs of repeated text between random bytes, so deflate has work of both kinds.
        if (random() % 3 == 0)
            s += "<Track name=\"Bass\" gain=\"0.5\"/>";
        else
            s.push_back ((char) (random() & 0xFF));
    }
    // The last run may overshoot, since it adds 31 characters at once: for size 1 a first run is
    // cut back to a single "<". Size 0 never enters the loop and gives an empty text.
    s.resize (size);
    return s;
}

// Cases fill this both by position and by field name, so the order of the fields matters: { "e",
// content, 8, 4999 } means name, content, method and declared size.
struct TestEntry
{
    std::string name {};
    std::string content {};
    int method = 8;                               // 0 stored, 8 deflated, anything else written as it is
    std::optional<std::uint64_t> declaredSize {}; // written instead of the content's size
    std::optional<std::uint32_t> crc {};          // written instead of the content's CRC-32
    std::optional<std::string> data {};           // written instead of the compressed content
    std::uint32_t flags = 0;
};

/** A zip archive as the common writers make it; zip64 puts every size and
    offset into the zip64 extra fields and end records. */
Bytes makeZip (const std::vector<TestEntry>& entries, bool zip64 = false, std::string_view comment = {})
{
    // What the local headers were written with, kept because the directory further down has to
    // repeat the same sizes, checksum and offset.
    struct Written
    {
        std::uint64_t offset, compressed, uncompressed;
        std::uint32_t crc;
    };
    ByteWriter w;
    std::vector<Written> written;
    for (const auto& e : entries)
    {
        // Explicit data wins over everything else. Without it method 8 is deflated here and any
        // other method gets the plain content, so an entry marked with an unknown method needs no
        // compressor.
        const auto data = e.data ? *e.data : (e.method == 8 ? deflateRaw (e.content) : e.content);
        // The size is taken before the header's first byte is written and is therefore the offset
        // of this entry's local header. The compressed size comes from the data really written,
        // while the uncompressed size and the CRC-32 can be overridden to contradict it.
        const Written info { w.size(), data.size(), e.declaredSize.value_or (e.content.size()),
                             e.crc.value_or (
                                 (std::uint32_t) crc32 (0, (const Bytef*) e.content.data(), (uInt) e.content.size())) };
        written.push_back (info);
        // Local header: 30 fixed bytes, then the name, the extra field and the data.
        w.u32 (0x04034b50);
        // The format version a reader needs, times ten: 4.5 for zip64, otherwise 2.0.
        w.u16 (zip64 ? 45 : 20);
        w.u16 (e.flags);
        w.u16 ((std::uint32_t) e.method);
        w.u32 (0); // time and date
        w.u32 (info.crc);
        // All bits set means that the real value stands in the zip64 extra field.
        w.u32 (zip64 ? 0xFFFFFFFF : info.compressed);
        w.u32 (zip64 ? 0xFFFFFFFF : info.uncompressed);
        w.u16 ((std::uint32_t) e.name.size());
        // Length of the extra field: 2 bytes of id, 2 of length and two sizes of 8 bytes make 20.
        w.u16 (zip64 ? 20 : 0);
        w.text (e.name);
        if (zip64)
        {
            // Id 1 marks the zip64 field and 16 counts the bytes after these two numbers. The
            // uncompressed size comes first here, the other way round from the header above.
            w.u16 (1);
            w.u16 (16);
            w.u64 (info.uncompressed);
            w.u64 (info.compressed);
        }
        w.text (data);
    }

    // The directory begins right after the last entry's data. The end records store this offset,
    // and readers start from it.
    const auto directoryOffset = w.size();
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        const auto& e = entries[i];
        const auto& info = written[i];
        // Directory record: 46 fixed bytes, then name and extra field. It repeats the method,
        // flags, checksum and sizes of the local header and adds the offset that leads back to it.
        w.u32 (0x02014b50);
        w.u16 (zip64 ? 45 : 20);
        w.u16 (zip64 ? 45 : 20);
        w.u16 (e.flags);
        w.u16 ((std::uint32_t) e.method);
        w.u32 (0);
        w.u32 (info.crc);
        w.u32 (zip64 ? 0xFFFFFFFF : info.compressed);
        w.u32 (zip64 ? 0xFFFFFFFF : info.uncompressed);
        w.u16 ((std::uint32_t) e.name.size());
        // 4 bytes of id and length plus three values of 8 bytes; the offset is here in addition to
        // the two sizes of the local header.
        w.u16 (zip64 ? 28 : 0);
        w.u16 (0); // comment
        w.u16 (0); // start disk
        w.u16 (0); // internal attributes
        w.u32 (0); // external attributes
        w.u32 (zip64 ? 0xFFFFFFFF : info.offset);
        w.text (e.name);
        if (zip64)
        {
            w.u16 (1);
            w.u16 (24);
            w.u64 (info.uncompressed);
            w.u64 (info.compressed);
            w.u64 (info.offset);
        }
    }
    // Taken before the end records are written, because they do not belong to the directory's
    // size.
    const auto directorySize = w.size() - directoryOffset;

    if (zip64)
    {
        const auto recordOffset = w.size();
        // The zip64 end record takes 56 bytes. Its length field leaves out the signature and
        // itself, 12 bytes, hence 44.
        w.u32 (0x06064b50);
        w.u64 (44);
        w.u16 (45);
        w.u16 (45);
        w.u32 (0);
        w.u32 (0);
        w.u64 (entries.size());
        w.u64 (entries.size());
        w.u64 (directorySize);
        w.u64 (directoryOffset);
        // The locator, 20 bytes between the zip64 end record and the short one. It holds the
        // offset of the former and, last, the number of disks.
        w.u32 (0x07064b50);
        w.u32 (0);
        w.u64 (recordOffset);
        w.u32 (1);
    }
    // The short end record: 22 bytes and the comment. With zip64 its counts, size and offset are
    // filled with ones, which sends the reader to the zip64 record.
    w.u32 (0x06054b50);
    w.u16 (0);
    w.u16 (0);
    // Entries on this disk and entries in all. A single-disk archive has to give the same number
    // twice.
    w.u16 (zip64 ? 0xFFFF : (std::uint32_t) entries.size());
    w.u16 (zip64 ? 0xFFFF : (std::uint32_t) entries.size());
    w.u32 (zip64 ? 0xFFFFFFFF : directorySize);
    w.u32 (zip64 ? 0xFFFFFFFF : directoryOffset);
    w.u16 ((std::uint32_t) comment.size());
    w.text (comment);
    return w.bytes;
}

/** Other bytes in front of an archive, its offsets left as they were. */
Bytes withLeadingBytes (const Bytes& zip, std::size_t count)
{
    // The buffer starts out filled with 0x5A, and the archive is copied over all but the first
    // count bytes.
    Bytes out (count + zip.size(), 0x5A);
    std::copy (zip.begin(), zip.end(), out.begin() + (long) count);
    return out;
}

/** Equal texts; a failure names the sizes and the first difference instead of
    printing contents of many kilobytes. */
::testing::AssertionResult sameText (const std::string& actual, const std::string& expected)
{
    if (actual == expected)
        return ::testing::AssertionSuccess();
    // When one text is the beginning of the other, the walk stops at the end of the shorter one,
    // and that length is named as the first difference.
    std::size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
        ++at;
    return ::testing::AssertionFailure() << actual.size() << " bytes instead of " << expected.size()
                                         << ", first difference at " << at;
}

std::string openError (const Bytes& zip)
{
    return openZip (zip.data(), zip.size()).error;
}

std::string asText (const std::optional<Bytes>& bytes)
{
    // The marker keeps a refused entry apart from an entry that was unpacked and is empty, which
    // gives "".
    return bytes ? std::string (bytes->begin(), bytes->end()) : std::string ("<none>");
}

/** Where the end record of a makeZip archive without comment starts. */
std::size_t endRecordAt (const Bytes& zip)
{
    // The fixed size of the record without a comment; a comment of 15 characters would put the
    // result 15 bytes too far back.
    return zip.size() - 22;
}

// Reads the directory offset stored 16 bytes into the end record, where the first directory record
// starts. It does not work for zip64 archives, whose short record holds 0xFFFFFFFF there.
std::size_t firstCentralRecordAt (const Bytes& zip)
{
    return getU32 (zip, endRecordAt (zip) + 16);
}

// One deflated and one stored entry, so tests that walk over both cover the two methods.
const std::vector<TestEntry> twoEntries = { { "project.xml", "<Project version=\"1.0\"/>" },
                                            { "audio/kick.wav", "RIFF....WAVE", 0 } };
} // namespace

TEST (ZipArchive, listsEveryEntryInDirectoryOrderWithItsDeclaredSize)
{
    const auto zip = makeZip ({ { "a.txt", "hello" }, { "dir/", "", 0 }, { "dir/b.txt", "second" } });
    const auto archive = openZip (zip.data(), zip.size());

    ASSERT_EQ (archive.error, "");
    ASSERT_EQ (archive.entries.size(), 3u);
    EXPECT_EQ (archive.entries[0].name, "a.txt");
    EXPECT_EQ (archive.entries[0].size, 5u);
    EXPECT_EQ (archive.entries[1].name, "dir/");
    EXPECT_EQ (archive.entries[1].size, 0u);
    EXPECT_EQ (archive.entries[2].name, "dir/b.txt");

    // Names match as a whole and by case: "dir" does not find "dir/", nor "A.TXT" the entry
    // "a.txt".
    EXPECT_EQ (archive.findEntry ("dir"), nullptr);
    EXPECT_EQ (archive.findEntry ("A.TXT"), nullptr);
    ASSERT_NE (archive.findEntry ("dir/"), nullptr);
    EXPECT_EQ (archive.findEntry ("dir/b.txt"), &archive.entries[2]);

    EXPECT_EQ (asText (extractZipEntry (zip.data(), zip.size(), "dir/").bytes), "");
    EXPECT_EQ (asText (extractZipEntry (zip.data(), zip.size(), "dir/b.txt").bytes), "second");
}

TEST (ZipArchive, namesAreKeptByteForByteWithoutNormalising)
{
    const std::vector<std::string> names = { "..\\evil.wav", "/abs/x.wav", "C:\\x.wav", "a//b", "\xff\xfe" };
    std::vector<TestEntry> entries;
    // The name is part of the content, so unpacking a neighbouring entry by mistake would give a
    // different text.
    for (const auto& name : names)
        entries.push_back ({ name, "x" + name, 0 });
    const auto zip = makeZip (entries);

    const auto archive = openZip (zip.data(), zip.size());
    ASSERT_EQ (archive.error, "");
    ASSERT_EQ (archive.entries.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
    {
        EXPECT_EQ (archive.entries[i].name, names[i]);
        EXPECT_EQ (asText (extractZipEntry (zip.data(), zip.size(), names[i]).bytes), "x" + names[i]);
    }
}

TEST (ZipArchive, extractsStoredAndDeflatedEntriesOfEverySize)
{
    // 300,000 bytes outgrow the first output buffer of a deflated entry several times.
    for (const bool zip64 : { false, true })
    {
        for (const int method : { 0, 8 })
        {
            for (const std::size_t size : { 0, 1, 1000, 300000 })
            {
                SCOPED_TRACE (std::string (zip64 ? "zip64 " : "") + "method " + std::to_string (method) + " size "
                              + std::to_string (size));
                const auto content = sampleContent (size, (unsigned) size);
                // The entry in front moves the tested one away from offset 0, so its stored offset
                // really has to be used.
                const auto zip = makeZip ({ { "first.txt", "first" }, { "entry.bin", content, method } }, zip64);

                const auto archive = openZip (zip.data(), zip.size());
                ASSERT_EQ (archive.error, "");
                ASSERT_EQ (archive.entries.size(), 2u);
                EXPECT_EQ (archive.entries[1].size, size);

                const auto result = extractZipEntry (zip.data(), zip.size(), "entry.bin");
                EXPECT_EQ (result.error, "");
                EXPECT_TRUE (sameText (asText (result.bytes), content));
            }
        }
    }
}

TEST (ZipArchive, emptyArchiveListsNoEntries)
{
    // Without entries the archive is just the end record of 22 bytes, the smallest that can be
    // opened.
    const auto zip = makeZip ({});
    const auto archive = openZip (zip.data(), zip.size());
    EXPECT_EQ (archive.error, "");
    EXPECT_TRUE (archive.entries.empty());
    EXPECT_EQ (extractZipEntry (zip.data(), zip.size(), "a").error, "Eintrag nicht im Archiv: a");
}

TEST (ZipArchive, duplicateNameRefusesTheWholeArchive)
{
    const auto zip = makeZip ({ { "a.txt", "one" }, { "b.txt", "other" }, { "a.txt", "two" } });
    const auto archive = openZip (zip.data(), zip.size());
    EXPECT_EQ (archive.error, "Name doppelt im Archiv: a.txt");
    EXPECT_TRUE (archive.entries.empty());
    // Even "b.txt", whose name is unique, and a name that is not there report the doubled one: the
    // directory is judged as a whole before an entry is looked up.
    for (const char* name : { "a.txt", "b.txt", "missing" })
        EXPECT_EQ (extractZipEntry (zip.data(), zip.size(), name).error, "Name doppelt im Archiv: a.txt");
}

TEST (ZipArchive, leadingBytesAreFoundAgainThroughTheEndRecord)
{
    for (const bool zip64 : { false, true })
    {
        for (const std::string comment : { "", "archive comment" })
        {
            SCOPED_TRACE ((zip64 ? "zip64, comment " : "comment ") + comment);
            auto zip = makeZip (twoEntries, zip64, comment);
            // The stored offsets are now 100 too small. In the short form this can be worked out:
            // the directory ends where the end record starts, so that position less the
            // directory's size is its true start, and the distance to the stored offset is 100.
            const auto withPrefix = withLeadingBytes (zip, 100);

            const auto archive = openZip (withPrefix.data(), withPrefix.size());
            if (zip64)
            {
                // The zip64 end record holds the offsets, so the short record
                // cannot tell where the archive starts.
                EXPECT_EQ (archive.error, "Archiv nicht lesbar (invalid header or archive is corrupted)");
                continue;
            }
            ASSERT_EQ (archive.error, "");
            ASSERT_EQ (archive.entries.size(), 2u);
            for (const auto& entry : twoEntries)
                EXPECT_EQ (asText (extractZipEntry (withPrefix.data(), withPrefix.size(), entry.name).bytes),
                           entry.content);
        }
    }
}

TEST (ZipArchive, unreadableArchivesGiveTheReasonInBrackets)
{
    const auto good = makeZip (twoEntries);
    const auto end = endRecordAt (good);
    // Offsets used below within a directory record: 20 compressed size, 28 length of the name, 34
    // disk, 42 local header offset. In the end record: 4 disk, 8 and 10 entry counts, 12 directory
    // size, 16 directory offset.
    const auto central = firstCentralRecordAt (good);
    const auto good64 = makeZip (twoEntries, true);
    // The 20 bytes of the locator stand directly before the short end record, and the 56 bytes of
    // the zip64 end record before the locator.
    const auto locator64 = endRecordAt (good64) - 20;

    struct Case
    {
        const char* what;
        Bytes zip;
        const char* error;
    };
    // Takes the archive by value, so a case spoils its own copy and the next one starts again from
    // the intact bytes.
    auto changed = [] (Bytes zip, auto change)
    {
        change (zip);
        return zip;
    };
    // Some cases sit right at a border. 21 bytes are one fewer than an end record, and 70000
    // appended bytes are more than the 65535 a comment's 16-bit length can cover. In the zip64
    // record the total count is at 32 and the directory size at 40; setting the byte 4 further on
    // adds 2^32 to the value.
    const Case cases[] = {
        { "shorter than an end record", Bytes (21, 0), "Archiv nicht lesbar (not a ZIP archive)" },
        { "no end record", Bytes (5000, 'x'), "Archiv nicht lesbar (failed finding central directory)" },
        { "end record further back than any comment", changed (good, [] (Bytes& z) { z.insert (z.end(), 70000, 0); }),
          "Archiv nicht lesbar (failed finding central directory)" },
        { "directory offset past the end", changed (good, [&] (Bytes& z) { putU32 (z, end + 16, 0x7FFFFFF0); }),
          "Archiv nicht lesbar (invalid header or archive is corrupted)" },
        { "directory larger than the archive", changed (good, [&] (Bytes& z) { putU32 (z, end + 12, 0xFFFFFFF0); }),
          "Archiv nicht lesbar (invalid header or archive is corrupted)" },
        { "more entries than the directory holds",
          changed (good,
                   [&] (Bytes& z)
                   {
                       // Both counts are raised together; a difference between them would be
                       // refused earlier as a multidisk archive, as the case "entry counts differ"
                       // shows.
                       putU16 (z, end + 8, 65535);
                       putU16 (z, end + 10, 65535);
                   }),
          "Archiv nicht lesbar (invalid header or archive is corrupted)" },
        { "second disk", changed (good, [&] (Bytes& z) { putU16 (z, end + 4, 2); }),
          "Archiv nicht lesbar (unsupported multidisk archive)" },
        { "entry counts differ", changed (good, [&] (Bytes& z) { putU16 (z, end + 8, 1); }),
          "Archiv nicht lesbar (unsupported multidisk archive)" },
        { "directory record signature", changed (good, [&] (Bytes& z) { z[central] = 'X'; }),
          "Archiv nicht lesbar (invalid header or archive is corrupted)" },
        { "name runs past the directory", changed (good, [&] (Bytes& z) { putU16 (z, central + 28, 60000); }),
          "Archiv nicht lesbar (invalid header or archive is corrupted)" },
        { "local header offset past the data", changed (good, [&] (Bytes& z) { putU32 (z, central + 42, 0x00FFFFFF); }),
          "Archiv nicht lesbar (invalid header or archive is corrupted)" },
        { "compressed size past the data", changed (good, [&] (Bytes& z) { putU32 (z, central + 20, 0x00FFFFFF); }),
          "Archiv nicht lesbar (invalid header or archive is corrupted)" },
        { "stored entry with two sizes", makeZip ({ { "a", "abc", 0, 5 } }),
          "Archiv nicht lesbar (invalid header or archive is corrupted)" },
        { "content declared without data",
          makeZip ({ { .name = "a", .content = "abc", .method = 8, .data = std::string() } }),
          "Archiv nicht lesbar (invalid header or archive is corrupted)" },
        { "entry on another disk", changed (good, [&] (Bytes& z) { putU16 (z, central + 34, 3); }),
          "Archiv nicht lesbar (unsupported multidisk archive)" },
        { "masked directory", makeZip ({ { .name = "a", .content = "abc", .method = 8, .flags = 0x2000 } }),
          "Archiv nicht lesbar (unsupported encryption)" },
        { "zip64 record past the end", changed (good64, [&] (Bytes& z) { putU32 (z, locator64 + 8, 0x7FFFFFFF); }),
          "Archiv nicht lesbar (not a ZIP archive)" },
        { "zip64 on two disks", changed (good64, [&] (Bytes& z) { putU32 (z, locator64 + 16, 2); }),
          "Archiv nicht lesbar (unsupported multidisk archive)" },
        { "zip64 directory of 4 GiB", changed (good64, [&] (Bytes& z) { z[locator64 - 56 + 40 + 4] = 1; }),
          "Archiv nicht lesbar (unsupported central directory size)" },
        { "zip64 entry count of 2^32", changed (good64, [&] (Bytes& z) { z[locator64 - 56 + 32 + 4] = 1; }),
          "Archiv nicht lesbar (too many files)" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (openError (c.zip), c.error);
        // Extraction has to report the archive's error even where no "project.xml" exists, not
        // that the entry is missing.
        const auto result = extractZipEntry (c.zip.data(), c.zip.size(), "project.xml");
        EXPECT_EQ (result.error, c.error);
        EXPECT_FALSE (result.bytes.has_value());
    }

    EXPECT_EQ (openZip (nullptr, 10).error, "Archiv nicht lesbar (keine Bytes)");
    EXPECT_EQ (extractZipEntry (nullptr, 10, "a").error, "Archiv nicht lesbar (keine Bytes)");
    EXPECT_EQ (openZip ("", 0).error, "Archiv nicht lesbar (not a ZIP archive)");
    // An empty vector's data() is null, which the zip layer takes as no buffer at all.
    EXPECT_EQ (openZip (nullptr, 0).error, "Archiv nicht lesbar (invalid parameter)");
}

TEST (ZipArchive, zip64ExtraFieldWithoutTheMarkedSizesIsRefused)
{
    // The directory marks the sizes as zip64 but its extra field is too short for them.
    auto zip = makeZip ({ { "a.txt", "hello" } }, true);
    // Counted back from the end: short end record 22, locator 20, zip64 end record 56, then the
    // single directory record with 46 fixed bytes, 5 for "a.txt" and 28 of extra field.
    const auto central = (std::size_t) (zip.size() - 22 - 20 - 56 - (46 + 5 + 28));
    // Stops the test if the sum above no longer hits the record, as the changes below would then
    // land somewhere else.
    ASSERT_EQ (getU32 (zip, central), 0x02014b50u);
    // The extra field follows the name at 46 + 5, and its own length stands 2 bytes in. It drops
    // from 24 to 8, and the record's extra length from 28 to 12, so the two still agree and the
    // shortage of values is what gets refused.
    putU16 (zip, central + 46 + 5 + 2, 8); // zip64 field of 8 bytes, for three marked values
    putU16 (zip, central + 30, 12);
    EXPECT_EQ (openError (zip), "Archiv nicht lesbar (invalid header or archive is corrupted)");
}

TEST (ZipArchive, entriesThatCannotBeUnpackedNameTheReason)
{
    const std::string content = sampleContent (5000, 7);
    const auto crc = (std::uint32_t) crc32 (0, (const Bytef*) content.data(), (uInt) content.size());
    auto deflated = deflateRaw (content);
    auto alteredDeflated = deflated;
    // A single flipped bit in the middle of the stream. Deflate may break on it or go on with
    // wrong output, which is why this case names no fixed reason.
    alteredDeflated[deflated.size() / 2] ^= 0x10;
    auto alteredStored = content;
    alteredStored[100] ^= 0x01;

    struct Case
    {
        const char* what;
        TestEntry entry;
        // Null where more than one reason is right.
        const char* reason;
    };
    const Case cases[] = {
        { "stored data altered",
          { .name = "e", .content = content, .method = 0, .data = alteredStored },
          "CRC-32 check failed" },
        { "deflated with a wrong CRC-32",
          { .name = "e", .content = content, .method = 8, .crc = crc ^ 1 },
          "CRC-32 check failed" },
        { "deflated data altered", { .name = "e", .content = content, .method = 8, .data = alteredDeflated }, nullptr },
        { "deflate cut short",
          { .name = "e", .content = content, .method = 8, .data = deflated.substr (0, deflated.size() / 2) },
          "decompression failed or archive is corrupted" },
        { "not deflate at all",
          { .name = "e", .content = content, .method = 8, .data = std::string (40, '\xff') },
          "decompression failed or archive is corrupted" },
        { "declared size too small", { "e", content, 8, 4999 }, "unexpected decompressed size" },
        { "declared size too large", { "e", content, 8, 5001 }, "unexpected decompressed size" },
        { "encrypted", { .name = "e", .content = content, .method = 8, .flags = 0x0001 }, "unsupported encryption" },
        { "strong encryption",
          { .name = "e", .content = content, .method = 8, .flags = 0x0040 },
          "unsupported encryption" },
        { "bzip2", { .name = "e", .content = content, .method = 12, .data = deflated }, "unsupported method" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto zip = makeZip ({ { "other", "fine" }, c.entry });
        // Opening reads the directory without unpacking, so damaged data, a wrong size or an
        // unknown method must not show up yet.
        ASSERT_EQ (openError (zip), "");
        const auto result = extractZipEntry (zip.data(), zip.size(), "e");
        EXPECT_FALSE (result.bytes.has_value());
        if (c.reason != nullptr)
        {
            EXPECT_EQ (result.error, std::string ("Eintrag e nicht entpackt (") + c.reason + ")");
        }
        else
        {
            // Either the inflater or the CRC-32 notices, depending on the bit.
            EXPECT_TRUE (result.error == "Eintrag e nicht entpackt (CRC-32 check failed)"
                         || result.error == "Eintrag e nicht entpackt (decompression failed or archive is corrupted)")
                << result.error;
        }
        // A spoiled entry does not affect its neighbour, which still unpacks after the failure.
        EXPECT_EQ (asText (extractZipEntry (zip.data(), zip.size(), "other").bytes), "fine");
    }

    auto brokenLocal = makeZip ({ { "e", content } });
    // With one entry, byte 0 belongs to its local header. The directory is intact, so the message
    // names the entry and not the archive.
    brokenLocal[0] = 'X';
    EXPECT_EQ (extractZipEntry (brokenLocal.data(), brokenLocal.size(), "e").error,
               "Eintrag e nicht entpackt (invalid header or archive is corrupted)");

    auto localNameTooLong = makeZip ({ { "e", content, 0 } });
    // The local header keeps the length of the name at offset 26. With 60000 there, the data would
    // begin far behind the end of this archive of a little over 5000 bytes.
    putU16 (localNameTooLong, 26, 60000);
    EXPECT_EQ (extractZipEntry (localNameTooLong.data(), localNameTooLong.size(), "e").error,
               "Eintrag e nicht entpackt (invalid header or archive is corrupted)");
}

TEST (ZipArchive, anEntryReadInStepsUnpacksWhatIsAskedOnceAndIsTestedWhenWhole)
{
    const std::string content = sampleContent (300000, 11);
    const auto crc = (std::uint32_t) crc32 (0, (const Bytef*) content.data(), (uInt) content.size());
    struct Case
    {
        const char* what;
        TestEntry entry;
        // Why reading to the end fails; null when it succeeds.
        const char* wholeReason;
    };
    const Case cases[] = {
        { "deflated", { "e", content, 8 }, nullptr },
        { "stored", { "e", content, 0 }, nullptr },
        { "deflated with a wrong CRC-32", { .name = "e", .content = content, .method = 8, .crc = crc ^ 1 },
          "CRC-32 check failed" },
        { "stored with a wrong CRC-32", { .name = "e", .content = content, .method = 0, .crc = crc ^ 1 },
          "CRC-32 check failed" },
        { "declared size too small", { "e", content, 8, 299999 }, "unexpected decompressed size" },
        { "declared size too large", { "e", content, 8, 300001 }, "unexpected decompressed size" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto zip = makeZip ({ c.entry });
        const sarnik::ZipReader reader (zip.data(), zip.size());
        sarnik::UnpackBudget budget;
        auto entry = reader.open ("e", &budget);
        ASSERT_EQ (entry.error(), "");

        // A prefix is what the data holds, unpacked once and no further than
        // the most that was asked, and not yet tested.
        std::uint64_t most = 0;
        // The budget goes to 1, 65536 and 100000 and then stays: asking for 100000 again or for 20
        // is served from what is already unpacked.
        for (const std::uint64_t step : { 1, 65536, 100000, 100000, 20 })
        {
            // This holds for the spoiled cases too. A wrong checksum or size can be noticed only
            // at the end of the data, and 100000 of 300000 bytes do not reach it.
            ASSERT_TRUE (entry.require (step));
            EXPECT_EQ (std::string ((const char*) entry.data(), step), content.substr (0, step));
            most = std::max (most, step);
            EXPECT_EQ (budget.used(), most);
            EXPECT_FALSE (entry.complete());
        }

        // Asking for 5 bytes more than there are means reading to the end. An intact entry answers
        // true and offers its 300000 bytes; this is also where the checksum and the declared size
        // are tested.
        const bool whole = entry.require (content.size() + 5);
        if (c.wholeReason == nullptr)
        {
            ASSERT_TRUE (whole);
            EXPECT_TRUE (entry.complete());
            EXPECT_EQ (entry.available(), content.size());
            EXPECT_EQ (budget.used(), content.size());
            EXPECT_TRUE (sameText (std::string ((const char*) entry.data(), content.size()), content));
            continue;
        }
        EXPECT_FALSE (whole);
        EXPECT_EQ (entry.error(), std::string ("Eintrag e nicht entpackt (") + c.wholeReason + ")");
        EXPECT_EQ (entry.unpackFailure(), std::string (" (") + c.wholeReason + ")");
        // Once the whole has failed, the prefix handed out before is withdrawn as well: nothing is
        // available, and even one byte is refused.
        EXPECT_EQ (entry.available(), 0u);
        EXPECT_FALSE (entry.require (1));
    }
}

TEST (ZipArchive, declaredSizeAboveTheLimitIsRefusedBeforeUnpacking)
{
    // Only a few bytes of data: the first is refused for its declared size, the
    // second passes the limit and fails only when the data does not hold it.
    const auto zip = makeZip ({ { "over.bin", "tiny", 8, sarnik::maxZipEntrySize + 1 },
                                { "limit.bin", "tiny", 8, sarnik::maxZipEntrySize },
                                { "huge.bin", "tiny", 8, 0xFFFFFFFF0ull } },
                              true);
    // The limit applies to unpacking, not to listing, so the archive opens and shows the huge
    // size. That size needs more than 32 bits, hence the zip64 form.
    const auto archive = openZip (zip.data(), zip.size());
    ASSERT_EQ (archive.error, "");
    EXPECT_EQ (archive.entries[2].size, 0xFFFFFFFF0ull);

    EXPECT_EQ (extractZipEntry (zip.data(), zip.size(), "over.bin").error,
               "Eintrag over.bin ist groesser als die Grenze von 256 MiB");
    EXPECT_EQ (extractZipEntry (zip.data(), zip.size(), "huge.bin").error,
               "Eintrag huge.bin ist groesser als die Grenze von 256 MiB");
    EXPECT_EQ (extractZipEntry (zip.data(), zip.size(), "limit.bin").error,
               "Eintrag limit.bin nicht entpackt (unexpected decompressed size)");
}

TEST (ZipArchive, entryOfExactlyTheLimitIsUnpacked)
{
    const auto size = sarnik::maxZipEntrySize;
    const std::string zeros (1, '\0');
    // The content is left empty and the size, the data and, below, the checksum are given
    // directly, so the test does not hold the unpacked zeros a second time.
    TestEntry entry {
        .name = "big.bin", .content = "", .method = 8, .declaredSize = size, .data = deflatedZeros (size)
    };
    {
        // crc32 of all those zeros without making them: combine the one-byte CRC.
        const auto one = crc32 (0, (const Bytef*) zeros.data(), 1);
        std::uint32_t crc = (std::uint32_t) one;
        // Joining the checksum of n zeros with itself gives that of 2n, so the length runs 1, 2, 4
        // and so on. It ends exactly at the size because 256 MiB is a power of two, 2^28; another
        // limit would need a different sum.
        for (std::uint64_t done = 1; done < size; done *= 2)
            crc = (std::uint32_t) crc32_combine (crc, crc, (z_off_t) done);
        entry.crc = crc;
    }
    const auto zip = makeZip ({ entry });

    const auto result = extractZipEntry (zip.data(), zip.size(), "big.bin");
    ASSERT_EQ (result.error, "");
    ASSERT_TRUE (result.bytes.has_value());
    EXPECT_EQ (result.bytes->size(), size);
}

#if ! SARNIK_ADDRESS_SANITIZER
namespace
{
// Runs in the child process and answers with its exit code: 0 for the expected error, 1 for
// another result, 2 if the cap could not be set up. The lambda claims the full 256 MiB, four times
// the room the cap leaves.
int extractUnderCap (const Bytes& zip, const std::string& name, const std::string& expectedError)
{
    if (! sarnik::test::capAddressSpace (64u << 20, [] { std::vector<std::uint8_t> claimed ((std::size_t) sarnik::maxZipEntrySize); }))
        return 2;
    return extractZipEntry (zip.data(), zip.size(), name).error == expectedError ? 0 : 1;
}
} // namespace

TEST (ZipArchiveDeathTest, claimedSizeIsNeverAllocatedAheadOfTheData)
{
    // A child process with 64 MiB of room: an entry that claims 256 MiB but
    // holds four bytes must fail on its data, not on an allocation.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    // In the threadsafe style the child runs this test again from its start, so it builds the
    // archive itself, before the cap is set.
    const auto zip = makeZip ({ { "big.bin", "tiny", 8, sarnik::maxZipEntrySize } });
    // _Exit ends the child at once with the code, without running destructors of static objects or
    // exit handlers under the cap.
    EXPECT_EXIT (
        std::_Exit (extractUnderCap (zip, "big.bin", "Eintrag big.bin nicht entpackt (unexpected decompressed size)")),
        ::testing::ExitedWithCode (0), "");
}
#endif

TEST (ZipArchive, cutOrAlteredArchivesFailCleanlyOrGiveTheTrueContent)
{
    for (const bool zip64 : { false, true })
    {
        SCOPED_TRACE (zip64 ? "zip64" : "plain");
        const auto zip = makeZip (twoEntries, zip64);

        for (std::size_t cut = 0; cut < zip.size(); ++cut)
        {
            // The end record is always lost, so nothing opens.
            EXPECT_NE (openZip (zip.data(), cut).error, "") << "cut at " << cut;
            EXPECT_NE (extractZipEntry (zip.data(), cut, "project.xml").error, "") << "cut at " << cut;
        }

        // Bytes are missing at the front here while the end record stays whole, so the stored
        // offsets are too large. Opening may still succeed; what counts is that unpacked bytes, if
        // there are any, are the true ones.
        for (std::size_t drop = 1; drop < zip.size(); ++drop)
        {
            const auto* start = zip.data() + drop;
            const auto result = extractZipEntry (start, zip.size() - drop, "project.xml");
            if (result.bytes)
            {
                EXPECT_EQ (asText (result.bytes), twoEntries[0].content) << "dropped " << drop;
            }
        }

        for (std::size_t i = 0; i < zip.size(); ++i)
        {
            // Flips all bits, the lowest or the highest bit of one byte, so lengths and offsets
            // change by a little as well as by a lot.
            for (const std::uint8_t mask : { 0xFF, 0x01, 0x80 })
            {
                auto altered = zip;
                altered[i] ^= mask;
                // The result is not looked at, since some changes leave the archive readable; the
                // call just has to return.
                openZip (altered.data(), altered.size());
                for (const auto& entry : twoEntries)
                {
                    const auto result = extractZipEntry (altered.data(), altered.size(), entry.name);
                    // Two outcomes are allowed: the unchanged content, for instance when a time
                    // field was hit, or no bytes together with a reason.
                    if (result.bytes)
                    {
                        EXPECT_EQ (asText (result.bytes), entry.content) << "byte " << i;
                    }
                    else
                    {
                        EXPECT_NE (result.error, "");
                    }
                }
            }
        }
    }
}

TEST (ZipArchive, entryFileNameGivesOnlySafePlainNames)
{
    struct Case
    {
        std::string path;
        // No value where the path must give no file name.
        std::optional<std::string> name;
    };
    // The name is the part after the last slash or backslash, and most rules look at that part
    // alone: "../../x.wav" and "C:\Windows\win.ini" pass because dots and colon stand in front of
    // it, while "C:x.wav" has the colon in the name itself. Broken UTF-8 is different and refuses
    // the path wherever it stands.
    const Case cases[] = {
        { "Samples/Kick.wav", "Kick.wav" },
        { "a\\b.wav", "b.wav" },
        { "Kick.wav", "Kick.wav" },
        { "Samples/Bass/\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5.wav",
          "\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5.wav" },
        { "/etc/passwd", "passwd" },
        { "C:\\Windows\\win.ini", "win.ini" },
        { "../../x.wav", "x.wav" },
        { "dir/", std::nullopt },
        { "dir\\", std::nullopt },
        { "../..", std::nullopt },
        { "..", std::nullopt },
        { ".", std::nullopt },
        { "a/.", std::nullopt },
        { "", std::nullopt },
        { "/", std::nullopt },
        // A drive-relative name would leave the folder it is joined to on Windows.
        { "C:x.wav", std::nullopt },
        { "dir/C:x.wav", std::nullopt },
        { "x.wav:stream", std::nullopt },
        { "a\tb.wav", std::nullopt },
        { "a\nb.wav", std::nullopt },
        { std::string ("a\0b", 3), std::nullopt },
        { "a\x7f.wav", std::nullopt },
        { "\xc0\xaf", std::nullopt },         // overlong "/"
        { "\xe0\x80\xaf", std::nullopt },     // overlong, three bytes
        { "\xf0\x80\x80\xaf", std::nullopt }, // overlong, four bytes
        { "\xed\xa0\x80.wav", std::nullopt }, // surrogate
        { "\xf4\x90\x80\x80", std::nullopt }, // above U+10FFFF
        { "\xc2\x85.wav", "\xc2\x85.wav" },   // U+0085 is allowed
        { "a\xc3", std::nullopt },            // cut sequence
        { "a\xe2\x82", std::nullopt },
        { "\x80x", std::nullopt }, // lone continuation byte
        { "\xff.wav", std::nullopt },
        { "bad\xff/good.wav", std::nullopt }, // the whole path must be clean
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);
        EXPECT_EQ (entryFileName (c.path), c.name);
    }
}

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

TEST (ZipArchive, readsArchivesOfTheSystemZipTool)
{
    if (! runShell ("command -v zip"))
        GTEST_SKIP() << "no zip tool on this machine";

    sarnik::test::TempFolder temp;
    const auto source = temp.file ("src");
    // JUCE creates the missing parents too, so this one call makes src, dir and deep.
    source.getChildFile ("dir/deep").createDirectory();
    // The keys are paths relative to src. The tool runs inside src, so the same texts are the
    // entry names in the archive.
    const std::map<std::string, std::string> files = {
        { "a.txt", "hello\n" },
        { "empty.txt", "" },
        { "dir/song.xml", sampleContent (200000, 3) },
        { "dir/deep/zeros.bin", std::string (100000, '\0') },
    };
    for (const auto& [path, content] : files)
    {
        const auto file = source.getChildFile (path);
        // An empty file needs create(), because JUCE's replaceWithData deletes the file when it is
        // given no bytes.
        ASSERT_TRUE (content.empty() ? file.create().wasOk() : file.replaceWithData (content.data(), content.size()));
    }

    const auto folder = temp.folder.getFullPathName().toStdString();
    struct Variant
    {
        const char* archive;
        const char* options;
    };
    // Strongest compression, no compression, and zip64 fields forced even though the files are
    // small.
    for (const auto& v :
         { Variant { "deflated.zip", "-9" }, Variant { "stored.zip", "-0" }, Variant { "zip64.zip", "-fz" } })
    {
        SCOPED_TRACE (v.archive);
        // The archive goes into the folder above src, so the tool does not find its own output
        // while it walks the tree. The quotes let the temporary path contain spaces.
        ASSERT_TRUE (runShell ("cd '" + folder + "/src' && zip -q -r " + v.options + " ../" + v.archive + " ."));
        const auto zip = readFile (temp.file (v.archive));
        const auto archive = openZip (zip.data(), zip.size());
        ASSERT_EQ (archive.error, "");
        // With -r the tool also writes an entry for a folder, its name ending in a slash.
        EXPECT_NE (archive.findEntry ("dir/"), nullptr);
        EXPECT_NE (archive.findEntry ("dir/deep/"), nullptr);
        for (const auto& [path, content] : files)
        {
            SCOPED_TRACE (path);
            ASSERT_NE (archive.findEntry (path), nullptr);
            EXPECT_EQ (archive.findEntry (path)->size, content.size());
            EXPECT_TRUE (sameText (asText (extractZipEntry (zip.data(), zip.size(), path).bytes), content));
        }
    }

    // Piped input: the tool writes a data descriptor and zip64 fields of its own choosing.
    ASSERT_TRUE (runShell ("cd '" + folder + "' && zip -q piped.zip - < src/dir/song.xml"));
    const auto piped = readFile (temp.file ("piped.zip"));
    // The tool names an entry "-" when it reads it from standard input.
    EXPECT_TRUE (
        sameText (asText (extractZipEntry (piped.data(), piped.size(), "-").bytes), files.at ("dir/song.xml")));

    // A self-extractor style prefix whose offsets the tool did not adjust.
    const auto prefixed = withLeadingBytes (readFile (temp.file ("deflated.zip")), 4096);
    // This archive is not in zip64 form, so the shift of 4096 bytes can be recovered from its end
    // record.
    EXPECT_EQ (asText (extractZipEntry (prefixed.data(), prefixed.size(), "a.txt").bytes), "hello\n");
}
