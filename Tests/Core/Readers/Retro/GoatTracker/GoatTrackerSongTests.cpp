// The GoatTracker song parser on files built from the two layouts: which
// layout and voice count each identifier gets, the exact-end rule and its one
// tolerance, the checks that fail a layout, texts, and legacy rows.

#include "Core/Readers/Retro/GoatTracker/GoatTrackerBytes.h"
#include "Core/Readers/Retro/GoatTracker/GoatTrackerSong.h"

#include <gtest/gtest.h>

#include <functional>

namespace sarnik
{
namespace
{
using namespace retrotest;

/** Three voices, one subtune, two patterns. */
GoatTrackerBytes threeVoiceSong (const char* identifier)
{
    GoatTrackerBytes song;
    song.identifier = identifier;
    // GTS2 is written with one table fewer than GTS3 to GTS5; with the wrong number everything
    // behind the tables would shift. The legacy layout writes no tables and ignores this value.
    song.tables = std::string (identifier) == "GTS2" ? 3 : 4;
    // The third list is one entry longer than the others, so a reader has to follow each list's
    // own length byte. The byte positions patched further down depend on these three lists.
    song.subtunes = { { orderlist ({ 0 }), orderlist ({ 1 }), orderlist ({ 0, 1 }) } };
    song.patterns = { pattern (4, { { 0, { 0x70, 1, 0, 0 } } }), pattern (2) };
    return song;
}

GoatTrackerParseResult parse (const Bytes& bytes)
{
    return parseGoatTrackerSong (bytes.data(), bytes.size());
}

TEST (GoatTrackerSong, eachIdentifierGetsItsLayoutAndVoiceCount)
{
    auto legacy = threeVoiceSong ("GTS!");
    // The builder copies the first three bytes of a row unchanged, so this row must already be in
    // legacy code; the parser turns it into the 0x70, 1 row expected below.
    legacy.patterns[0][0] = { 0x10, 0x08, 0x00, 0 };
    const auto legacyParse = parse (legacy.legacyLayout());
    ASSERT_TRUE (legacyParse.song.has_value()) << legacyParse.error;
    EXPECT_EQ (legacyParse.song->voiceCount, 3);
    ASSERT_EQ (legacyParse.song->patterns.size(), 2u);
    // Four rows, although five are stored: the end row counts in the file's length byte (5 * 3 =
    // 15) but is not kept in the song.
    EXPECT_EQ (legacyParse.song->patterns[0].size(), 4u);
    EXPECT_EQ (legacyParse.song->patterns[0][0], (GoatTrackerRow { 0x70, 1, 0, 0 }));

    for (const char* identifier : { "GTS2", "GTS3", "GTS4", "GTS5" })
    {
        const auto parsed = parse (threeVoiceSong (identifier).tableLayout());
        ASSERT_TRUE (parsed.song.has_value()) << identifier << ": " << parsed.error;
        EXPECT_EQ (parsed.song->voiceCount, 3) << identifier;
        EXPECT_EQ (parsed.song->identifier, identifier);
        EXPECT_TRUE (parsed.findings.empty()) << identifier;
    }

    // Six voices that the three-voice reading cannot take.
    auto six = threeVoiceSong ("GTS5");
    // A three-voice reading would stop after the third list and take the fourth list's length
    // byte, 2, for the instrument count, so the rest no longer fits.
    six.subtunes = { { orderlist ({ 0 }), orderlist ({ 1 }), orderlist ({ 0 }), orderlist ({ 1 }), orderlist ({ 0 }),
                       orderlist ({ 1 }) } };
    const auto sixParse = parse (six.tableLayout());
    ASSERT_TRUE (sixParse.song.has_value()) << sixParse.error;
    EXPECT_EQ (sixParse.song->voiceCount, 6);
    EXPECT_EQ (sixParse.song->subtunes[0].size(), 6u);

    // A GTS2 file is never read with six voices.
    six.identifier = "GTS2";
    // The table count has to follow the identifier, so that the six voices are the only thing
    // wrong with the file.
    six.tables = 3;
    EXPECT_EQ (parse (six.tableLayout()).error, "The GTS2 file does not end exactly after its legacy layout");
}

TEST (GoatTrackerSong, filesThatDoNotEndWithTheirLayoutFail)
{
    // Kept as a builder, because the cases need different tails: 256 bytes after the patterns is
    // the one accepted length, and 255 and 257 test both sides of it.
    const auto legacy = threeVoiceSong ("GTS!");
    const auto gts2 = threeVoiceSong ("GTS2").tableLayout();
    auto gts2Longer = gts2;
    gts2Longer.push_back (0);

    const struct
    {
        Bytes bytes;
        const char* error;
    } cases[] = {
        { {}, "The GoatTracker file is shorter than its four-byte identifier" },
        { { 'G', 'T', 'S' }, "The GoatTracker file is shorter than its four-byte identifier" },
        { { 'G', 'T', 'S', '6', 0 }, "The .sng file does not have a supported GoatTracker identifier" },
        { legacy.legacyLayout (255), "The GTS! file does not end exactly after its legacy layout" },
        { legacy.legacyLayout (257), "The GTS! file does not end exactly after its legacy layout" },
        { gts2Longer, "The GTS2 file does not end exactly after its legacy layout" },
        { Bytes (gts2.begin(), gts2.end() - 1), "The GTS2 file does not end exactly after its legacy layout" },
    };
    // A GTS2 file gives the same text whether it is a byte too long or a byte too short, so the
    // text does not tell the direction.
    for (const auto& c : cases)
    {
        const auto parsed = parse (c.bytes);
        EXPECT_FALSE (parsed.song.has_value());
        EXPECT_EQ (parsed.error, c.error) << c.bytes.size() << " bytes";
    }
}

TEST (GoatTrackerSong, aThreeVoicePatternAreaCutOffAfterWholePatternsKeepsThemWithAFinding)
{
    auto song = threeVoiceSong ("GTS4");
    song.patterns = { pattern (3), pattern (3), pattern (3) };
    const auto whole = song.tableLayout();
    // A length byte, then three rows and the end row of four bytes each: 17 bytes per pattern, 51
    // for all three.
    const std::size_t patternBytes = 1 + 4 * 4;

    // Cut inside the third pattern: two patterns and the finding.
    const Bytes inThird (whole.begin(), whole.end() - 5);
    const auto parsed = parse (inThird);
    ASSERT_TRUE (parsed.song.has_value()) << parsed.error;
    EXPECT_EQ (parsed.song->patterns.size(), 2u);
    ASSERT_EQ (parsed.findings.size(), 1u);
    EXPECT_EQ (parsed.findings[0].code, "goattracker_muster_unlesbar");
    EXPECT_EQ (parsed.findings[0].detail, "A pattern row was cut off");
    EXPECT_EQ (parsed.findings[0].count, 1);

    // Cut inside the first pattern: nothing whole to keep.
    const Bytes inFirst (whole.begin(), whole.end() - (std::ptrdiff_t) (2 * patternBytes + 3));
    EXPECT_EQ (parse (inFirst).error, "The GoatTracker file has an incomplete or inconsistent three-voice layout");

    // The same cut in a GTS2 file is no tolerance.
    song.identifier = "GTS2";
    song.tables = 3;
    const auto gts2 = song.tableLayout();
    EXPECT_FALSE (parse (Bytes (gts2.begin(), gts2.end() - 5)).song.has_value());
}

TEST (GoatTrackerSong, badCountsOrderlistsAndEndRowsFailTheLayout)
{
    // Starts from fresh bytes of a song that parses when left alone, so a failure comes from the
    // one patched byte and no patch carries over to the next case.
    const auto withPatch = [] (const std::function<void (Bytes&)>& patch)
    {
        auto bytes = threeVoiceSong ("GTS2").tableLayout();
        patch (bytes);
        return parse (bytes);
    };
    // The identifier's 4 bytes and three text fields of 32 put the count at 100. It has to stay a
    // const integer with a constant value, since the lambdas below read it without capturing it.
    const std::size_t subtuneCountAt = 100;
    // The first orderlist is "0 FF 0" behind its length byte at 101; the instrument count follows all three at 114.
    const struct
    {
        const char* what;
        std::function<void (Bytes&)> patch;
    } cases[] = {
        { "no subtunes", [] (Bytes& b) { b[subtuneCountAt] = 0; } },
        { "33 subtunes", [] (Bytes& b) { b[subtuneCountAt] = 33; } },
        { "restart on the end mark", [] (Bytes& b) { b[104] = 1; } },
        { "64 instruments", [] (Bytes& b) { b[114] = 64; } },
    };
    // With the list "0 FF 0", the restart position at 104 may be 0; 1 is the index of the end mark
    // itself, where no entry can be played.
    for (const auto& c : cases)
        EXPECT_FALSE (withPatch (c.patch).song.has_value()) << c.what;

    auto song = threeVoiceSong ("GTS2");
    // All 209 patterns are really written, so the file ends where its counts say and the number of
    // patterns is what fails it.
    song.patterns.assign (209, pattern (1));
    EXPECT_FALSE (parse (song.tableLayout()).song.has_value()) << "209 patterns";

    // A pattern of the end row alone.
    song.patterns = { pattern (0), pattern (2) };
    EXPECT_FALSE (parse (song.tableLayout()).song.has_value()) << "end row alone";

    // An end row before the last row.
    song.patterns = { pattern (3, { { 1, { 0xFF, 0, 0, 0 } } }), pattern (2) };
    EXPECT_FALSE (parse (song.tableLayout()).song.has_value()) << "end row not last";
}

TEST (GoatTrackerSong, aVoiceLeftEmptyInASubtuneHoldsTheEndMarkAlone)
{
    // A second subtune (a jingle or a sound effect) that uses the first voice only.
    const Bytes endMarkAlone { 0xFF, 0 };
    const struct
    {
        const char* identifier;
        Bytes emptyVoice;
        bool reads;
    } cases[] = {
        { "GTS5", endMarkAlone, true },
        { "GTS3", endMarkAlone, true },
        { "GTS2", endMarkAlone, true },
        { "GTS5", { 0xFF, 1 }, false },
        { "GTS5", { 0xFE, 0 }, false },
    };
    // An empty voice is stored with length byte 1, the end mark and restart 0. A restart of 1 or a
    // first byte other than 0xFF makes the whole file fail, not just that voice.
    for (const auto& c : cases)
    {
        auto song = threeVoiceSong (c.identifier);
        song.subtunes.push_back ({ orderlist ({ 1 }), c.emptyVoice, c.emptyVoice });
        const auto parsed = parse (song.tableLayout());
        ASSERT_EQ (parsed.song.has_value(), c.reads) << c.identifier << ": " << parsed.error;
        if (! c.reads)
            continue;
        EXPECT_EQ (parsed.song->voiceCount, 3) << c.identifier;
        ASSERT_EQ (parsed.song->subtunes.size(), 2u) << c.identifier;
        // The parsed list keeps its end mark and restart position; only the length byte is gone.
        // Code that walks the lists has to expect both.
        EXPECT_EQ (parsed.song->subtunes[1][1], endMarkAlone) << c.identifier;
        EXPECT_EQ (parsed.song->subtunes[0][2], orderlist ({ 0, 1 })) << c.identifier;
    }
}

TEST (GoatTrackerSong, textFieldsEndAtZeroAndLoseTrailingBlanks)
{
    auto song = threeVoiceSong ("GTS5");
    song.name = "Lead    ";
    // Exactly 16 characters fill the field and leave no room for a zero, so the reader must also
    // stop at the field's width; the next byte in the file is already the first table's.
    song.instrumentNames = { "SixteenCharsLong" };
    auto bytes = song.tableLayout();
    const auto parsed = parse (bytes);
    ASSERT_TRUE (parsed.song.has_value());
    EXPECT_EQ (parsed.song->name, "Lead");
    EXPECT_EQ (parsed.song->author, "Author");
    ASSERT_EQ (parsed.song->instrumentNames.size(), 1u);
    EXPECT_EQ (parsed.song->instrumentNames[0], "SixteenCharsLong");
}

TEST (GoatTrackerSong, legacyRowsBecomeFourByteRows)
{
    const struct
    {
        // In b0, values up to 0x5E move up by 0x60 (0x10 to 0x70), 0x5F and 0x9F both give 0xBD,
        // and from 0xA0 on 0xA0 is taken off (0xFE to 0x5E). b1 holds the instrument in its upper
        // five bits and the command in its lower three: 0xFB is 31 and 3. Command 7 also depends
        // on b2: 0xF3 becomes 0x0D with 0x03, while 0x42 becomes 0x0F with 0x42 unchanged.
        std::uint8_t b0, b1, b2;
        GoatTrackerRow row;
    } cases[] = {
        { 0x10, 0x08, 0x00, { 0x70, 1, 0, 0 } },
        { 0x00, 0x00, 0x00, { 0x60, 0, 0, 0 } },
        { 0x5C, 0x00, 0x00, { 0xBC, 0, 0, 0 } },
        { 0x5D, 0x00, 0x00, { 0xBD, 0, 0, 0 } },
        { 0x5E, 0x00, 0x00, { 0xBE, 0, 0, 0 } },
        { 0x5F, 0x00, 0x00, { 0xBD, 0, 0, 0 } },
        { 0x9F, 0x00, 0x00, { 0xBD, 0, 0, 0 } },
        { 0xA0, 0x00, 0x00, { 0x00, 0, 0, 0 } },
        { 0xFE, 0x00, 0x00, { 0x5E, 0, 0, 0 } },
        { 0x10, 0x07, 0xF3, { 0x70, 0, 0x0D, 0x03 } },
        { 0x10, 0x07, 0x42, { 0x70, 0, 0x0F, 0x42 } },
        { 0x10, 0x05, 0x42, { 0x70, 0, 0x0A, 0x42 } },
        { 0x10, 0xFB, 0x11, { 0x70, 31, 3, 0x11 } },
    };
    // The casts make a failure print numbers; a std::uint8_t would be streamed as a character.
    for (const auto& c : cases)
        EXPECT_EQ (goatTrackerLegacyRow (c.b0, c.b1, c.b2), c.row) << (int) c.b0 << " " << (int) c.b1;
}

} // namespace
} // namespace sarnik
