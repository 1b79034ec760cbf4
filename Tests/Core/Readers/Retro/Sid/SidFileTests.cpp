// The PSID and RSID header: each check's failure text in its order, the
// values a header is read into, further chips of versions 3 to 5, the texts
// and the tune timing bits.

#include "Core/Readers/Retro/Sid/SidFile.h"
#include "Core/Readers/Retro/Sid/SidTunes.h"

#include <gtest/gtest.h>

#include <functional>

namespace sarnik
{
namespace
{
using namespace retrotest;

// The addresses go in as load, init and play. With the default four bytes the data covers 0x1000
// to 0x1003, so init and play both lie inside it.
SidTuneCode tinyTune (std::size_t size = 4)
{
    return { 0x1000, 0x1000, 0x1003, Bytes (size, 0x60) };
}

std::variant<SidFileHeader, std::string> parse (const Bytes& bytes)
{
    return SidFileHeader::parse (bytes.data(), bytes.size());
}

std::string errorOf (const Bytes& bytes)
{
    // A header that parses gives "read", which matches none of the expected texts, so a case that
    // wrongly succeeds shows up as a plain mismatch instead of an exception from std::get.
    const auto parsed = parse (bytes);
    return std::holds_alternative<std::string> (parsed) ? std::get<std::string> (parsed) : "read";
}

TEST (SidFileHeader, eachCheckFailsWithItsText)
{
    // The file is built whole from the fields and only then patched, so a patch can set bytes or
    // cut lengths in the finished file. An empty std::function tests false, which lets a case
    // leave the patch out.
    const auto with = [] (SidFileFields fields, const std::function<void (Bytes&)>& patch = {}, SidTuneCode tune = tinyTune())
    {
        auto bytes = sidFile (tune, fields);
        if (patch)
            patch (bytes);
        return bytes;
    };
    SidFileFields v1;
    v1.version = 1;
    SidFileFields rsid;
    rsid.rsid = true;
    SidFileFields rsid1 = rsid;
    rsid1.version = 1;
    SidFileFields embedded;
    embedded.embeddedLoad = true;

    // Header numbers are big-endian, so b[5], b[7], b[15] and b[119] are the low bytes of version,
    // data offset, song count and flags. Neighbouring rows pin the order of checks: three bytes
    // are too short to judge the magic, six bytes with a wrong magic fail on the magic, and five
    // bytes with a right one are too short again. 0xF000 plus 4096 ends exactly at 0x10000, so
    // 4097 bytes is the smallest size that no longer fits. With an embedded load address, empty
    // tune data still leaves two bytes, and removing one gives the separate load address text.
    const struct
    {
        const char* what;
        Bytes bytes;
        const char* error;
    } cases[] = {
        { "three bytes", { 'P', 'S', 'I' }, "SID header is too short" },
        { "wrong magic", { 'M', 'O', 'D', ' ', 0, 2 }, "SID format is neither PSID nor RSID" },
        { "five bytes", { 'P', 'S', 'I', 'D', 0 }, "SID header is too short" },
        { "PSID version 6", with ({}, [] (Bytes& b) { b[5] = 6; }), "PSID version is unsupported" },
        { "RSID version 1", with (rsid1), "RSID version is unsupported" },
        { "header cut", with ({}, [] (Bytes& b) { b.resize (120); }), "SID header is too short" },
        { "v1 offset 124", with (v1, [] (Bytes& b) { b[7] = 124; }), "SID data offset is invalid" },
        { "v2 offset 118", with ({}, [] (Bytes& b) { b[7] = 118; }), "SID data offset is invalid" },
        { "RSID BASIC", with (rsid, [] (Bytes& b) { b[119] = 2; }), "RSID C64 BASIC files are not supported" },
        { "MUS data", with ({}, [] (Bytes& b) { b[119] = 1; }), "SIDplayer MUS data is not supported" },
        { "no songs", with ({}, [] (Bytes& b) { b[15] = 0; }), "PSID has no songs" },
        { "300 songs", with ({}, [] (Bytes& b) { set16be (b, 14, 300); }), "PSID songs count exceeds 256" },
        { "RSID 300 songs", with (rsid, [] (Bytes& b) { set16be (b, 14, 300); }), "PSID songs count exceeds 256" },
        { "no data", with ({}, {}, { 0x1000, 0x1000, 0x1000, {} }), "SID data is empty" },
        { "load address alone", with (embedded, {}, { 0x1000, 0x1000, 0x1000, {} }), "SID data is empty" },
        { "one byte for the load address", with (embedded, [] (Bytes& b) { b.pop_back(); }, { 0x1000, 0x1000, 0x1000, {} }),
          "SID load address data is too short" },
        { "F000 and 4097 bytes", with ({}, {}, { 0xF000, 0xF000, 0, Bytes (4097, 0) }), "SID data does not fit in C64 memory" },
        { "v5 layout 0x01", with ([] { SidFileFields f; f.version = 5; f.byte122 = 0x01; return f; }()),
          "PSID v5 SID configuration is invalid or exceeds available addresses" },
        { "v5 layout 0x70", with ([] { SidFileFields f; f.version = 5; f.byte122 = 0x70; return f; }()),
          "PSID v5 SID configuration is invalid or exceeds available addresses" },
        { "v5 layout count 0 with a chip byte", with ([] { SidFileFields f; f.version = 5; f.byte123 = 0x42; return f; }()),
          "PSID v5 SID configuration is invalid or exceeds available addresses" },
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the label names
    // the row that failed.
    for (const auto& c : cases)
        EXPECT_EQ (errorOf (c.bytes), c.error) << c.what;
}

TEST (SidFileHeader, theFieldsAreReadWithTheirDefaults)
{
    SidFileFields fields;
    fields.songs = 8;
    fields.startSong = 9;
    // Only bits 0 and 31 are set. Tunes 0 and 31 therefore use CIA timing and tune 1 does not,
    // while tune 40 shares bit 31.
    fields.speed = 0x80000001;
    // The clock sits in bits 2 and 3 of the flags, so 0x0008 reads as 2. Bit 1 stays clear, which
    // keeps the timing bits from repeating.
    fields.flags = 0x0008;
    auto parsed = parse (sidFile ({ 0x1000, 0, 0x1003, Bytes (4, 0x60) }, fields));
    // The streamed std::get runs only when the assertion fails, and then the variant does hold the
    // text.
    ASSERT_TRUE (std::holds_alternative<SidFileHeader> (parsed)) << std::get<std::string> (parsed);
    const auto& header = std::get<SidFileHeader> (parsed);
    EXPECT_EQ (header.songs, 8);
    EXPECT_EQ (header.startSong, 1) << "a start song beyond the songs";
    EXPECT_EQ (header.initAddress, 0x1000) << "init 0 is the load address";
    EXPECT_EQ (header.clock, 2);
    EXPECT_EQ (header.data.size(), 4u);
    EXPECT_TRUE (header.usesCiaTiming (0));
    EXPECT_FALSE (header.usesCiaTiming (1));
    EXPECT_TRUE (header.usesCiaTiming (31));
    EXPECT_TRUE (header.usesCiaTiming (40)) << "bit 31 from tune 32 on";
    EXPECT_FALSE (header.usesCiaTiming (-1));

    // PlaySID-specific files repeat the bits every 32 tunes; 256 songs are allowed.
    fields.flags = 0x0002;
    fields.songs = 256;
    // The speed bits carry over from above. Tune 32 wraps to bit 0, which is set, and tune 33 to
    // bit 1, which is clear; without the wrap both would use bit 31.
    const auto wrapped = std::get<SidFileHeader> (parse (sidFile (tinyTune(), fields)));
    EXPECT_TRUE (wrapped.playSidSpecific);
    EXPECT_TRUE (wrapped.usesCiaTiming (32));
    EXPECT_FALSE (wrapped.usesCiaTiming (33));
    EXPECT_EQ (wrapped.songs, 256);

    // The load address in front of the data; F000 with 4096 bytes fits.
    SidFileFields embedded;
    embedded.embeddedLoad = true;
    const auto front = std::get<SidFileHeader> (parse (sidFile ({ 0xF000, 0xF000, 0, Bytes (4096, 0) }, embedded)));
    EXPECT_EQ (front.loadAddress, 0xF000);
    // The two address bytes are not part of the data: 4096 remain, just enough to fill 0xF000 to
    // 0xFFFF.
    EXPECT_EQ (front.data.size(), 4096u);
    EXPECT_EQ (front.playAddress, 0);

    // RSID files have no play address.
    SidFileFields rsid;
    rsid.rsid = true;
    // tinyTune gives 0x1003 as its play address, yet the parsed header has 0.
    EXPECT_EQ (std::get<SidFileHeader> (parse (sidFile (tinyTune(), rsid))).playAddress, 0);
}

TEST (SidFileHeader, furtherChipsOfVersionsThreeToFive)
{
    // In versions 3 and 4 a byte supplies the middle two digits of the address: 0x42 gives 0xD420
    // and 0xE0 gives 0xDE00. The odd 0x43 adds no chip, and version 2 ignores both bytes. In
    // version 5 the low digit of byte 122 counts all chips including the first, so 0x04 yields
    // three further ones, 0x20 apart. They start at 0xD420, or at the address from byte 123 when
    // that is not zero.
    const struct
    {
        int version;
        std::uint8_t byte122, byte123;
        std::vector<std::uint16_t> chips;
    } cases[] = {
        { 4, 0x42, 0x43, { 0xD420 } },
        { 3, 0xE0, 0x50, { 0xDE00, 0xD500 } },
        { 3, 0x00, 0x00, {} },
        { 2, 0x42, 0x44, {} },
        { 5, 0x02, 0x00, { 0xD420 } },
        { 5, 0x04, 0x00, { 0xD420, 0xD440, 0xD460 } },
        { 5, 0x43, 0x00, { 0xD420, 0xD440 } },
        { 5, 0x03, 0xE0, { 0xDE00, 0xDE20 } },
        { 5, 0x00, 0x00, {} },
    };
    for (const auto& c : cases)
    {
        SidFileFields fields;
        fields.version = c.version;
        fields.byte122 = c.byte122;
        fields.byte123 = c.byte123;
        const auto parsed = parse (sidFile (tinyTune(), fields));
        // ASSERT leaves the test at the first row that fails to parse, before std::get could throw
        // on it.
        ASSERT_TRUE (std::holds_alternative<SidFileHeader> (parsed)) << c.version << " " << (int) c.byte122;
        EXPECT_EQ (std::get<SidFileHeader> (parsed).extraSidAddresses, c.chips) << c.version << " " << (int) c.byte122;
    }
}

TEST (SidFileHeader, textsAreWindows1252FieldsOrOneRunInVersionFive)
{
    SidFileFields fields;
    // A name of 32 characters fills its field and leaves no room for a closing zero, so reading
    // has to stop at the field's end.
    fields.name = std::string (32, 'N');
    // Byte 0xE9 is é in Windows-1252 and comes back as the two UTF-8 bytes 0xC3 0xA9.
    fields.author = "Caf\xE9";
    auto header = std::get<SidFileHeader> (parse (sidFile (tinyTune(), fields)));
    EXPECT_EQ (header.name, std::string (32, 'N'));
    EXPECT_EQ (header.author, "Caf\xC3\xA9");

    // Version 5: the three texts follow each other.
    SidFileFields v5;
    v5.version = 5;
    auto bytes = sidFile (tinyTune(), v5);
    // Bytes 22 to 117 are the three 32-byte text fields. Clearing them all removes the default
    // texts and supplies the zeros that end each text written below.
    std::fill (bytes.begin() + 22, bytes.begin() + 118, 0);
    // At 41 characters the title runs past its 32-byte field into the author's, so reading by
    // fixed fields would split it.
    const std::string run = "A long title over forty characters in all";
    std::copy (run.begin(), run.end(), bytes.begin() + 22);
    // The author starts 43 bytes into the run, after two zeros, and the release text 51 bytes in,
    // after a single one.
    std::copy_n ("Someone", 7, bytes.begin() + 22 + (std::ptrdiff_t) run.size() + 2);
    std::copy_n ("1989", 4, bytes.begin() + 22 + (std::ptrdiff_t) run.size() + 10);
    header = std::get<SidFileHeader> (parse (bytes));
    EXPECT_EQ (header.name, run);
    EXPECT_EQ (header.author, "Someone");
    EXPECT_EQ (header.released, "1989");

    // A run that does not read so falls back to the fixed fields.
    v5.released = "";
    // Name and author were never set on v5, so the values expected here are the defaults of
    // SidFileFields.
    header = std::get<SidFileHeader> (parse (sidFile (tinyTune(), v5)));
    EXPECT_EQ (header.name, "Scale");
    EXPECT_EQ (header.author, "Sarnik Tests");
    EXPECT_EQ (header.released, "");
}

} // namespace
} // namespace sarnik
