// The texts and record lists inside FL events: 8-bit texts (read as
// Windows-1252) and UTF-16LE texts with the failures that void a text, the
// note records of 20 and 24 bytes, curve points, the playlist items of every
// size in their current and old forms, the sizes by version and the size
// found in the playlist data itself.

#include "Core/Readers/FlStudio/FlpRecords.h"

#include "Core/Readers/FlStudio/FlpTestStreams.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
using namespace fltest;

// Feeds the text, note, curve and playlist decoders with bytes made by the fltest writers and
// compares the decoded fields with the records that went in. Cases are walked in loops, and the
// streamed name, version or size tells which one failed. The version builder supplies the key for
// the size and layout lookups, and the layout then steers the note reader. Readers fill a pattern
// or project passed in and count oddities in a tally, which the loops create anew each round.
FlpVersion version (std::uint32_t major, std::uint32_t minor = 0)
{
    FlpVersion v;
    v.major = major;
    v.minor = minor;
    v.text = std::to_string (major) + "." + std::to_string (minor);
    return v;
}

TEST (FlpRecords, textsDecodeOrFailWhole)
{
    const struct
    {
        const char* name;
        Bytes payload;
        bool eightBit;
        // A void text is expected as empty, not as the part before the bad unit: "A" followed by a
        // tab gives "".
        std::string text;
        std::string error;
    } cases[] = {
        {"8-bit up to zero", {0x4B, 0x69, 0x63, 0x6B, 0x00, 0x78}, true, "Kick", ""},
        // A byte of the code page keeps the old project's path.
        {"8-bit code page", {0x43, 0x61, 0x66, 0xE9}, true, "Caf\xC3\xA9", ""},
        {"8-bit euro and umlaut", {0x80, 0xFC}, true, "\xE2\x82\xAC\xC3\xBC", ""},
        {"8-bit control", {0x41, 0x09, 0x42}, true, "", "Bytes 410942"},
        {"8-bit empty", {}, true, "", ""},
        {"UTF-16 up to zero", {0x41, 0x00, 0x42, 0x00, 0x00, 0x00, 0x43, 0x00}, false, "AB", ""},
        {"UTF-16 two bytes", {0xE9, 0x00}, false, "\xC3\xA9", ""},
        {"UTF-16 three bytes", {0xAC, 0x20}, false, "\xE2\x82\xAC", ""},
        {"UTF-16 odd byte", {0x41, 0x00, 0x42}, false, "A", ""},
        {"UTF-16 one byte", {0x41}, false, "", ""},
        {"UTF-16 tab", {0x41, 0x00, 0x09, 0x00}, false, "", "Bytes 41000900"},
        // An emoji in a channel name: one pair, four UTF-8 bytes.
        {"UTF-16 surrogate pair", {0x4B, 0x00, 0x3D, 0xD8, 0x25, 0xDD}, false, "K\xF0\x9F\x94\xA5", ""},
        {"UTF-16 high half alone", {0x3D, 0xD8, 0x41, 0x00}, false, "", "Bytes 3dd84100"},
        {"UTF-16 high half last", {0x41, 0x00, 0x3D, 0xD8}, false, "", "Bytes 41003dd8"},
        {"UTF-16 high half before odd byte", {0x3D, 0xD8, 0x00}, false, "", "Bytes 3dd800"},
        {"UTF-16 low half first", {0x00, 0xDE, 0x3D, 0xD8}, false, "", "Bytes 00de3dd8"},
    };
    for (const auto& test : cases)
    {
        // A good text must leave the caller's error untouched; this start value exposes a reader
        // that clears it.
        std::string error = "before";
        const auto text = readFlText (test.payload.data(), test.payload.size(), test.eightBit, error);
        EXPECT_EQ (text, test.text) << test.name;
        EXPECT_EQ (error, test.error.empty() ? "before" : test.error) << test.name;
    }

    // Fifteen units of 0x0001 are control characters, so these 30 bytes void the text and give a
    // message long enough to be cut.
    Bytes long30;
    for (int i = 0; i < 15; ++i)
        long30.insert (long30.end(), {0x01, 0x00});
    std::string error;
    EXPECT_EQ (readFlText (long30.data(), long30.size(), false, error), "");
    std::string digits;
    // The message quotes the first 24 bytes, 48 digits, and drops the other six without a mark.
    for (int i = 0; i < 24; ++i)
        digits += i % 2 == 0 ? "01" : "00";
    EXPECT_EQ (error, "Bytes " + digits);
}

TEST (FlpRecords, recordSizesFollowTheVersion)
{
    const struct
    {
        std::uint32_t major, minor;
        // Zero means no known size, or no release velocity. 26.0 has no item size although its
        // notes have one, and 26.1 has 88, so the minor number counts too.
        std::size_t note, item, release;
    } cases[] = {
        {0, 0, 0, 0, 0},     {1, 0, 20, 28, 0},   {8, 9, 20, 28, 0},   {9, 0, 24, 32, 0},   {11, 5, 24, 32, 0},
        {12, 0, 24, 32, 18}, {20, 8, 24, 32, 18}, {21, 0, 24, 60, 18}, {24, 9, 24, 60, 18}, {25, 1, 24, 80, 18},
        {26, 0, 24, 0, 18},  {26, 1, 24, 88, 18}, {27, 0, 24, 88, 18},
    };
    for (const auto& test : cases)
    {
        const auto v = version (test.major, test.minor);
        const auto layout = flpNoteLayout (v);
        EXPECT_EQ (layout.recordSize, test.note) << v.text;
        EXPECT_EQ (flpNoteRecordSize (v), test.note) << v.text;
        EXPECT_EQ (flpPlaylistItemSize (v), test.item) << v.text;
        EXPECT_EQ (layout.releaseOffset, test.release) << v.text;
        if (test.note != 0)
        {
            EXPECT_EQ (layout.velocityOffset, test.note == 20 ? 17u : 21u) << v.text;
        }
    }
}

TEST (FlpRecords, notesOfEachRecordSizeAreReadWithTheirVelocities)
{
    // Key 200 and velocity 128 must arrive unclamped. The third record shows swapped bytes in its
    // position and fields read too narrow in its channel and length.
    const std::vector<NoteRecord> records = {
        {0, 0x4000, 2, 96, 60, 100, 70},
        {96, 0x4008, 3, 48, 200, 128, 64},
        {0x01020304, 0x4010, 65535, 0xFFFFFFFF, 0, 0, 0},
    };
    // Versions 11 and 12 share the 24-byte record, and the writer puts the release at byte 18 for
    // both. The version alone decides, through the layout, whether it is reported.
    for (const auto& [major, size, withRelease] :
         {std::tuple{8u, (std::size_t)20, false}, {11u, 24, false}, {12u, 24, true}})
    {
        const auto payload = noteList (records, size);
        FlpPattern pattern;
        ReasonTally flags;
        readFlpNotes (payload.data(), payload.size(), flpNoteLayout (version (major)), pattern, flags);
        ASSERT_EQ (pattern.notes.size(), 3u) << major;
        for (std::size_t i = 0; i < 3; ++i)
        {
            const auto& note = pattern.notes[i];
            EXPECT_EQ (note.position, records[i].position);
            EXPECT_EQ (note.channel, records[i].channel);
            EXPECT_EQ (note.length, records[i].length);
            EXPECT_EQ (note.key, records[i].key);
            EXPECT_EQ (note.velocity, records[i].velocity);
            EXPECT_EQ (note.releaseVelocity,
                       withRelease ? std::optional<std::int32_t> (records[i].release) : std::nullopt)
                << major;
        }
        // Flags 0x4000 and 0x4008 pass without remark; 0x4010 is counted under its decimal value,
        // yet its note is still read.
        EXPECT_EQ (flags, (ReasonTally{{"16400", 1}})) << major;
    }

    Bytes curves;
    // The value is written as an unsigned 32-bit pattern and must come back signed.
    appendCurvePoint (curves, 48, 4, 0, 2, 0, -200);
    appendCurvePoint (curves, 96, 1, 128, 7, 1, 65535);
    curves.push_back (9); // a partial record is not read
    FlpPattern pattern;
    readFlpCurvePoints (curves.data(), curves.size(), pattern);
    ASSERT_EQ (pattern.curvePoints.size(), 2u);
    EXPECT_EQ (pattern.curvePoints[0].value, -200);
    EXPECT_EQ (pattern.curvePoints[0].position, 48u);
    EXPECT_EQ (pattern.curvePoints[1].param, 128u);
    EXPECT_EQ (pattern.curvePoints[1].channel, 7u);
    EXPECT_EQ (pattern.curvePoints[1].flags, 1u);
}

TEST (FlpRecords, thePlaylistItemSizeIsFoundInTheData)
{
    // The returned vector lives until the end of the full expression, so data() is valid inside
    // the call's arguments but must not be stored.
    const auto items = [] (std::size_t size, std::size_t count)
    { return playlist (std::vector<PlaylistItem> (count, PlaylistItem{}), size); };
    // 48 would also divide 96, but the smallest size whose items all carry 0x5000 wins.
    EXPECT_EQ (detectFlpPlaylistItemSize (items (32, 3).data(), 96), 32u);
    // 240 bytes also split into four of 60, but the second would start at byte 60 and find zeros
    // at 64 and 65 in place of the mark.
    EXPECT_EQ (detectFlpPlaylistItemSize (items (80, 3).data(), 240), 80u);
    EXPECT_EQ (detectFlpPlaylistItemSize (items (88, 1).data(), 88), 88u);
    // 0 means no size was found. This item and the 132-byte one both carry the mark, so it is
    // their size that rules them out.
    EXPECT_EQ (detectFlpPlaylistItemSize (items (28, 1).data(), 28), 0u);
    EXPECT_EQ (detectFlpPlaylistItemSize (items (132, 1).data(), 132), 0u);
    auto mixed = items (32, 3);
    // Byte 69 is the high byte of the third item's base, so 0x5000 becomes 0. A split into 48
    // fails as well, as bytes 52 and 53 are zero.
    mixed[64 + 5] = 0;
    // Not every 32-byte item carries the mark; the whole payload as one item does.
    EXPECT_EQ (detectFlpPlaylistItemSize (mixed.data(), mixed.size()), 96u);
}

TEST (FlpRecords, playlistItemsOfEachSizeAndFormBecomePatternOrClipItems)
{
    for (const std::size_t size : {28u, 32u, 60u, 80u, 88u})
    {
        PlaylistItem pattern;
        pattern.position = 960;
        // The index picks the kind: 0x5000 + 3 is pattern 3, while the clip's plain 4 is a channel
        // number.
        pattern.index = 0x5003;
        pattern.length = 384;
        pattern.muted = true;
        PlaylistItem clip;
        clip.index = 4;
        clip.startOffset = 500.0f;
        clip.endOffset = 2500.0f;
        PlaylistItem old;
        old.base = 0;
        old.index = 0x5000;
        // 999 - 998 gives pattern 1. 998 is 0x3E6, so 0xE6 goes to byte 12 and 0x03 to the second
        // byte.
        old.oldNumber = 998;
        PlaylistItem oddBase;
        oddBase.base = 0x4000;
        PlaylistItem oldOther;
        oldOther.base = 0;
        // Base 0 alone does not make an old-form pattern: with index 12 instead of 0x5000 the item
        // is counted as unknown at every size.
        oldOther.index = 12;
        const auto payload = playlist ({pattern, clip, old, oddBase, oldOther}, size);

        FlpProject project;
        ReasonTally tally;
        readFlpPlaylistItems (payload.data(), payload.size(), size, project, tally);

        const bool oldFormAllowed = size <= 32;
        // Above 32 bytes the old item yields no pattern and joins oldOther in the tally, hence the
        // 2 under base 0.
        ASSERT_EQ (project.patternItems.size(), oldFormAllowed ? 2u : 1u) << size;
        EXPECT_EQ (project.patternItems[0].pattern, 3);
        EXPECT_EQ (project.patternItems[0].position, 960u);
        EXPECT_EQ (project.patternItems[0].length, 384u);
        // The muted bit exists from 32 bytes on.
        EXPECT_EQ (project.patternItems[0].muted, size >= 32) << size;
        if (oldFormAllowed)
        {
            EXPECT_EQ (project.patternItems[1].pattern, 1) << size;
            EXPECT_FALSE (project.patternItems[1].muted);
        }
        ASSERT_EQ (project.clipItems.size(), 1u) << size;
        EXPECT_EQ (project.clipItems[0].channel, 4);
        EXPECT_EQ (project.clipItems[0].startOffset, 500.0f) << size;
        EXPECT_EQ (project.clipItems[0].endOffset, 2500.0f) << size;

        // Above 32 bytes a base of 0 is no old form but an unknown base.
        const ReasonTally expected = oldFormAllowed
                                         ? ReasonTally{{"alte Form, Sockel 16384", 1}, {"alte Form, Sockel 0", 1}}
                                         : ReasonTally{{"alte Form, Sockel 0", 2}, {"alte Form, Sockel 16384", 1}};
        EXPECT_EQ (tally, expected) << size;
    }
}

} // namespace
} // namespace sarnik
