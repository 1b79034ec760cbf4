/*
 * Checks readers and writers for VST2 banks and programs, sized Base64 and hex texts, and the
 * search that gets a VST3 class id back from two hashes. Most binary inputs come from the writers
 * under test or from fxpChunkProgram and are then altered, with the size fields patched to agree
 * where a size check could otherwise refuse them first. The tests share no state; inside a test,
 * the case tables copy the buffer built at its start. The bank and program tests assert the size
 * of that buffer before reading at fixed offsets, so a failed writer ends the test instead of
 * causing a read past the end.
 */
#include "Core/Plugins/PluginStateCodecs.h"

#include "Core/Formats/SizedBase64.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>

using namespace sarnik;

namespace
{
using Bytes = std::vector<std::uint8_t>;

// Highest byte first, with no bounds check: at + 3 must lie inside the vector. The cast comes
// before the shift, since a byte of 0x80 or more moved up by 24 would not fit a signed int.
std::uint32_t be32 (const Bytes& bytes, std::size_t at)
{
    return (std::uint32_t) bytes[at] << 24 | (std::uint32_t) bytes[at + 1] << 16 | (std::uint32_t) bytes[at + 2] << 8 | bytes[at + 3];
}

// Overwrites in place, so the vector must already reach at + 3 and keeps its length. 162 is stored
// as 00 00 00 A2.
void putBe32 (Bytes& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + (std::size_t) i] = (std::uint8_t) (value >> (24 - 8 * i));
}

/** A program with an opaque chunk: the 60-byte head, then the chunk. */
Bytes fxpChunkProgram (const Bytes& chunk, const char* name)
{
    Bytes bytes {'C', 'c', 'n', 'K'};
    // The size field leaves out the magic and itself, eight bytes: 60 - 8 = 52, plus the chunk.
    appendBigEndian32 (bytes, (std::uint32_t) (52 + chunk.size()));
    bytes.insert (bytes.end(), {'F', 'P', 'C', 'h'});
    // These words land at offsets 12, 16, 20 and 24. The one at 16 is the plugin id, which the
    // "chunk program" case below passes too, so that its id is not what gets it refused.
    for (const std::uint32_t word : {1u, 0x41424344u, 7u, 3u})
        appendBigEndian32 (bytes, word);
    const auto length = std::strlen (name);
    // The name field has a fixed 28 bytes, offsets 28 to 55. A shorter name is padded with zeros;
    // one of 28 bytes or more is cut and leaves no terminator.
    for (std::size_t i = 0; i < 28; ++i)
        bytes.push_back (i < length ? (std::uint8_t) name[i] : 0);
    appendBigEndian32 (bytes, (std::uint32_t) chunk.size());
    bytes.insert (bytes.end(), chunk.begin(), chunk.end());
    return bytes;
}

std::string hashText (std::uint32_t value)
{
    // Room for the eight digits of a 32-bit value and the terminator. "%x" writes no leading
    // zeros, so a small hash gives a shorter text.
    char text[9];
    std::snprintf (text, sizeof text, "%x", value);
    return text;
}

// Reverses the first four bytes and swaps the next two pairs; the last eight stay. "VSTSn1xl"
// becomes "STSV1nlx", and a second pass restores it.
std::array<std::uint8_t, 16> guidOrder (const std::array<std::uint8_t, 16>& id)
{
    return {id[3], id[2], id[1], id[0], id[5], id[4], id[7], id[6], id[8], id[9], id[10], id[11], id[12], id[13], id[14], id[15]};
}
} // namespace

TEST (PluginStateCodecs, chunksOfBanksAndPrograms)
{
    Bytes bank;
    ASSERT_TRUE (writeFxbChunk (1, 2, 0, Bytes (10, 0xEE), bank));
    // A head of 160 bytes and the chunk of 10. The size at offset 4 does not count the first eight
    // bytes, hence 162.
    ASSERT_EQ (bank.size(), 170u);
    EXPECT_EQ (be32 (bank, 4), 162u);
    EXPECT_EQ (be32 (bank, 24), 1u);
    EXPECT_EQ (be32 (bank, 156), 10u);
    // The rest of the head, up to the chunk size at 156, must be zero. ASSERT stops at the first
    // byte that is not, instead of reporting up to 124 of them.
    for (std::size_t i = 32; i < 156; ++i)
        ASSERT_EQ (bank[i], 0) << i;

    // In the 160-byte case both sizes are patched to agree (160 - 8 = 152, chunk 0), so the empty
    // chunk is the reason for the refusal. The program's name fills its 28 bytes with no zero, and
    // "regular bank" turns the type at offset 8 into "FxBk".
    const struct
    {
        const char* what;
        Bytes bytes;
        bool read;
        Bytes chunk;
    } cases[] = {
        {"written bank", bank, true, Bytes (10, 0xEE)},
        {"bank of exactly 160 bytes (chunk size 0)", [] { Bytes b; writeFxbChunk (1, 1, 0, {1}, b); b.pop_back(); putBe32 (b, 4, 152); putBe32 (b, 156, 0); return b; }(), false, {}},
        {"bank with a one-byte chunk", [] { Bytes b; writeFxbChunk (1, 1, 0, {0x7A}, b); return b; }(), true, {0x7A}},
        {"byte size off by one", [&bank] { auto b = bank; putBe32 (b, 4, 161); return b; }(), false, {}},
        {"chunk size disagrees", [&bank] { auto b = bank; putBe32 (b, 156, 9); return b; }(), false, {}},
        {"program whatever its name", fxpChunkProgram ({1, 2, 3}, "\xff name without terminator \xff\xff"), true, {1, 2, 3}},
        {"regular bank", [&bank] { auto b = bank; b[11] = 'k'; b[10] = 'B'; b[9] = 'x'; return b; }(), false, {}},
        {"too short", Bytes {'C', 'c', 'n', 'K'}, false, {}},
    };
    for (const auto& c : cases)
    {
        Bytes chunk;
        EXPECT_EQ (readFxChunk (c.bytes.data(), c.bytes.size(), chunk), c.read) << c.what;
        if (c.read)
        {
            EXPECT_EQ (chunk, c.chunk) << c.what;
        }
    }

    Bytes current;
    ASSERT_TRUE (writeFxbChunk (1, 2, 5, {9}, current));
    EXPECT_EQ (fxbCurrentProgram (current.data(), current.size()), 5u);
    // Byte 15 is the low byte of the version word at 12. The 5 is still in the bytes, but in a
    // version 1 bank it must not be taken for a program number.
    current[15] = 1; // version 1
    EXPECT_EQ (fxbCurrentProgram (current.data(), current.size()), 0u);
    EXPECT_FALSE (writeFxbChunk (1, 2, 0, {}, current)) << "an empty chunk is refused";
}

TEST (PluginStateCodecs, programsWithParameters)
{
    Bytes program;
    ASSERT_TRUE (writeFxpParams (0x53657276, 3, "A program name of forty characters long!", {0x3F800000u, 0, 0x3F000000u}, program));
    // A head of 56 bytes and three parameters of four bytes each; the size field holds 68 - 8 =
    // 60.
    ASSERT_EQ (program.size(), 56u + 12u);
    EXPECT_EQ (be32 (program, 4), 60u);
    // The field from 28 to 55 keeps 27 characters of the name and gives its last byte to the zero.
    EXPECT_EQ (std::string (program.begin() + 28, program.begin() + 55), "A program name of forty cha");
    EXPECT_EQ (program[55], 0) << "the name always ends in a zero byte";
    EXPECT_EQ (be32 (program, 56), 0x3F800000u);
    EXPECT_TRUE (isFxProgramWithParams (program.data(), program.size(), 0x53657276));

    // Each entry differs from what is accepted in its id, length, version, count or type. "No
    // parameters" also shortens the bytes to 56 and the size to 48, so the count of 0 is what
    // remains wrong; a count of 4 would need 56 + 16 = 72 bytes where there are 68.
    const struct
    {
        const char* what;
        Bytes bytes;
        std::uint32_t id;
    } refused[] = {
        {"another plugin", program, 0x53657277},
        {"one byte more", [&program] { auto b = program; b.push_back (0); return b; }(), 0x53657276},
        {"version 2", [&program] { auto b = program; b[15] = 2; return b; }(), 0x53657276},
        {"no parameters", [&program] { auto b = program; putBe32 (b, 24, 0); b.resize (56); putBe32 (b, 4, 48); return b; }(), 0x53657276},
        {"count beyond the bytes", [&program] { auto b = program; putBe32 (b, 24, 4); return b; }(), 0x53657276},
        {"chunk program", fxpChunkProgram ({1}, "name"), 0x41424344},
    };
    for (const auto& c : refused)
        EXPECT_FALSE (isFxProgramWithParams (c.bytes.data(), c.bytes.size(), c.id)) << c.what;

    // Known contents show that a refused write leaves the output alone. The accepted counts run
    // from 1 to 65536, both ends included.
    Bytes untouched {1, 2};
    EXPECT_FALSE (writeFxpParams (1, 1, "x", {}, untouched));
    EXPECT_FALSE (writeFxpParams (1, 1, "x", std::vector<std::uint32_t> (65537), untouched));
    EXPECT_EQ (untouched, (Bytes {1, 2}));
    EXPECT_TRUE (writeFxpParams (1, 1, "", std::vector<std::uint32_t> (65536), untouched));
}

TEST (PluginStateCodecs, sizedBase64Texts)
{
    // The number is the byte count, and '.' stands for 0, 'A' for 1, 'C' for 3, with the low bits
    // first: "AC" is 1 + (3 << 6) = 0xC1. 'D' is 4, and 4 << 6 = 0x100 does not fit the one byte,
    // so "1.AD" is refused.
    const struct
    {
        const char* text;
        bool valid;
        Bytes data;
    } cases[] = {
        {"1.A.", true, {0x01}}, {"1...", true, {0x00}}, {"2.A.A", true, {0x01, 0x10}}, {"1.AC", true, {0xC1}},
        {"1.A", false, {}},     {"1..", false, {}},     {"1.AD", false, {}},           {"0.", false, {}},
        {".A", false, {}},      {"1.-.", false, {}},    {"12345678901.A", false, {}},  {"33554433.", false, {}},
    };
    for (const auto& c : cases)
    {
        Bytes data;
        EXPECT_EQ (SizedBase64Decoder::decode (c.text, data), c.valid) << c.text;
        if (c.valid)
        {
            EXPECT_EQ (data, c.data) << c.text;
        }
    }
}

TEST (PluginStateCodecs, hexTexts)
{
    const std::array<std::uint8_t, 16> id {0x00, 0x01, 0xAB, 0xCD, 0xEF, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80, 0x90, 0xA0, 0xFF};
    EXPECT_EQ (hexText16 (id.data()), "0001ABCDEF102030405060708090A0FF");

    const struct
    {
        const char* text;
        bool valid;
        std::uint32_t value;
    } cases[] = {
        {"0", true, 0}, {"ffffffff", true, 0xFFFFFFFFu}, {"ABCDEF01", true, 0xABCDEF01u}, {"aB", true, 0xAB},
        {"", false, 0}, {"123456789", false, 0},         {"12g4", false, 0},            {"-1", false, 0},
    };
    for (const auto& c : cases)
    {
        // A value that no case expects, so a failed parse that still writes its output is noticed.
        std::uint32_t value = 77;
        EXPECT_EQ (parseHex32 (c.text, value), c.valid) << c.text;
        EXPECT_EQ (value, c.valid ? c.value : 77u) << c.text;
    }
}

TEST (PluginStateCodecs, classIdsAreRecoveredFromTheirTwoHashes)
{
    // A VST3 build of a plugin that may replace its VST2 build: "VST", the plugin code, the
    // first nine bytes of the lower-cased name.
    std::array<std::uint8_t, 16> replacement {'V', 'S', 'T', 'S', 'n', '1', 'x', 'l', 'e', 'a', 'd', ' ', 's', 'y', 'n', 't'};
    // JUCE's wrapper id of manufacturer and plugin codes.
    const std::array<std::uint8_t, 16> wrapper {0xAB, 0xCD, 0xEF, 0x01, 0x91, 0x82, 0xFA, 0xEB, 'M', 'a', 'n', '1', 'P', 'l', 'g', '~'};
    const struct
    {
        const char* what;
        std::array<std::uint8_t, 16> id;
        bool guid;
        const char* name;
    } cases[] = {
        {"replacement, plain byte hash", replacement, false, "Lead Synth Pro"},
        {"replacement, byte hash in GUID order", replacement, true, "LEAD SYNTH"},
        {"wrapper id", wrapper, false, "anything"},
        {"wrapper id, GUID order", wrapper, true, ""},
    };
    for (const auto& c : cases)
    {
        // The byte hash is taken over either order, the word hash over the id as it stands. The
        // result must be in the id's own order both times, so the search has to undo the GUID
        // order itself.
        const auto byteOrder = c.guid ? guidOrder (c.id) : c.id;
        const auto found = recoverVst3ClassId (hashText (classIdByteHash (byteOrder.data())),
                                               hashText (classIdWordHash (c.id.data())), c.name);
        EXPECT_TRUE (found.found) << c.what;
        EXPECT_EQ (found.classId, hexText16 (c.id.data())) << c.what;
    }

    // A name of fewer than nine bytes leaves zeros.
    std::array<std::uint8_t, 16> shortName {'V', 'S', 'T', 'A', 'b', 'c', 'd', 'b', 'a', 's', 's'};
    // The eleven characters given leave the last five array elements zero: three for "VST", four
    // for the code, four for the name.
    const auto found = recoverVst3ClassId (hashText (classIdByteHash (shortName.data())),
                                           hashText (classIdWordHash (shortName.data())), "Bass");
    EXPECT_TRUE (found.found);
    EXPECT_EQ (found.classId, hexText16 (shortName.data()));

    const auto uid = hashText (classIdByteHash (replacement.data()));
    const auto uniqueId = hashText (classIdWordHash (replacement.data()));
    EXPECT_FALSE (recoverVst3ClassId (uid, uniqueId, "Other Name").found) << "another name gives other candidates";
    // "0" is proper hex but not the hash of this id; "xyz" is no hex, and nine digits are more
    // than 32 bits hold.
    EXPECT_FALSE (recoverVst3ClassId (uid, "0", "Lead Synth").found);
    EXPECT_FALSE (recoverVst3ClassId ("xyz", uniqueId, "Lead Synth").found);
    EXPECT_FALSE (recoverVst3ClassId (uid, "123456789", "Lead Synth").found);
}
