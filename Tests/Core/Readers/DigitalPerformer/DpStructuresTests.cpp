// The ground and the searched structures of Digital Performer files: the
// signature, packed numbers, the two text encodings, and each structure's
// checks as the classic and version-12 readers apply them.

#include "Core/Readers/DigitalPerformer/DpAudio.h"
#include "Core/Readers/DigitalPerformer/DpBasics.h"
#include "Core/Readers/DigitalPerformer/DpClassic.h"
#include "Core/Readers/DigitalPerformer/DpMixer.h"
#include "Core/Readers/DigitalPerformer/DpPlugins.h"
#include "Core/Readers/DigitalPerformer/DpVersion12.h"

#include "DpTestFiles.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sarnik
{
namespace
{
using test::DpBytesWriter;

// The result points into the string's own bytes, so the string must stay alive and unchanged while
// it is in use. The tests keep their bytes in named variables for this reason.
DpBytes view (const std::string& bytes)
{
    return { (const std::uint8_t*) bytes.data(), bytes.size() };
}

// Taking ints lets a test write values above 0x7F without a narrowing error, and appending byte by
// byte keeps zeros, at which a plain string literal would end.
std::string hex (std::initializer_list<int> values)
{
    std::string bytes;
    for (const auto v : values)
        bytes += (char) v;
    return bytes;
}

// The signature is judged before the length. The ten good bytes pass the signature test yet are
// too short to parse, the ten wrong ones are reported as no project, and twelve good ones parse to
// an empty project. A null pointer is refused even with a sufficient length.
TEST (DpBasics, TheSignatureNeedsTenBytesByteEightAndTheLetters)
{
    const auto good = test::dpPrefix (0xD5);
    EXPECT_TRUE (isDigitalPerformerFile (good.data(), good.size()));
    EXPECT_FALSE (isDigitalPerformerFile (good.data(), 9));
    auto wrong = good;
    wrong[0] = 7;
    EXPECT_FALSE (isDigitalPerformerFile (wrong.data(), wrong.size()));
    EXPECT_FALSE (isDigitalPerformerFile (nullptr, 10));

    auto parse = parseDigitalPerformerFile (good.data(), good.size());
    EXPECT_EQ (parse.error, "Digital Performer file is too short");
    parse = parseDigitalPerformerFile (wrong.data(), wrong.size());
    EXPECT_EQ (parse.error, "Not a Digital Performer project");
    const auto twelve = good + "xx";
    parse = parseDigitalPerformerFile (twelve.data(), twelve.size());
    ASSERT_TRUE (parse.project.has_value());
    EXPECT_TRUE (parse.project->sequences.empty());
}

// Results are scaled by 2^-32. In the third case the bytes 00 01 form 256, low byte first. In the
// fourth, eight 0xFF bytes form 2^64 - 1, which a double rounds to 2^64, so the expected value is
// exactly 2^32. A lead of 0x00 stands alone and reads as 0.
TEST (DpBasics, PackedNumbersReadTheirRangeAndNeverPassTheLimit)
{
    struct Case
    {
        std::string bytes;
        bool ok;
        double value;
        std::size_t next;
    };
    const Case cases[] = {
        { hex ({ 0x21, 0x01 }), true, 1.0, 2 },
        { hex ({ 0x01, 0x01 }), true, std::ldexp (1.0, -32), 2 },
        { hex ({ 0x3A, 0x00, 0x01 }), true, 256 * std::ldexp (1.0, -32), 3 },
        { hex ({ 0xE8, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF }), true, std::ldexp (1.0, 32), 9 },
        { hex ({ 0x00 }), true, 0.0, 1 },
        { hex ({ 0xE9, 0, 0, 0, 0, 0, 0, 0, 0 }), false, 0.0, 0 },
        // The lead asks for four bytes; only three lie before the limit.
        { hex ({ 0x94, 1, 2, 3 }), false, 0.0, 0 },
        { std::string(), false, 0.0, 0 },
    };
    for (const auto& c : cases)
    {
        std::size_t position = 0;
        // The value starts at -1, which no case expects from a successful read, so a failed read
        // that wrote to it would show. The position must likewise stay at 0 on failure, leaving
        // the caller where it was.
        double value = -1.0;
        const auto ok = readDpPackedNumber ((const std::uint8_t*) c.bytes.data(), c.bytes.size(), position, value);
        EXPECT_EQ (ok, c.ok) << c.bytes.size();
        EXPECT_EQ (position, c.next);
        if (c.ok)
            EXPECT_DOUBLE_EQ (value, c.value);
        else
            EXPECT_EQ (value, -1.0);
    }
}

// The file names' UTF-16 is the shared decoder's (Utf8Tests), ended at the zero unit.
TEST (DpBasics, MacRomanBecomesUtf8)
{
    const auto roman = hex ({ 'A', 0x80, 0xDB, 0xF0, 0x00 });
    // 0x80 becomes two UTF-8 bytes, 0xDB the three of the euro sign and 0xF0 the three of the
    // private-use code point U+F8FF, nine with the letter A. The final zero byte is converted like
    // a character and does not end the text, hence the tenth byte.
    EXPECT_EQ (macRomanToUtf8 ((const std::uint8_t*) roman.data(), roman.size()),
               std::string ("A\xC3\x84\xE2\x82\xAC\xEF\xA3\xBF", 9) + std::string (1, '\0'));
}

// A second map makes the search ambiguous, so neither is used, even though each would read well
// alone. A tempo of 0 or 1000 in the only map also gives an empty result, not a map without that
// point.
TEST (DpClassicStructures, OneTempoMapIsReadAndTwoOrABrokenOneGiveNone)
{
    DpWorkBudget budget (1 << 20);
    DpBytesWriter one;
    one.raw (test::dpPrefix (0xD5)).padTo (40);
    test::classicTempoMap (one, { { 0, 120 }, { 1920, 90 } });
    one.padTo (one.size() + 30);
    const auto map = findDpClassicTempoMap (view (one.bytes), budget);
    ASSERT_EQ (map.size(), 2u);
    EXPECT_EQ (map[1].time, 1920.0);
    EXPECT_EQ (map[1].bpm, 90.0);

    // The copy already holds the first map and its padding, so the map added here becomes the
    // second one in the same file.
    auto two = one;
    test::classicTempoMap (two, { { 0, 100 } });
    two.padTo (two.size() + 30);
    EXPECT_TRUE (findDpClassicTempoMap (view (two.bytes), budget).empty());

    for (const unsigned tempo : { 0u, 1000u })
    {
        DpBytesWriter broken;
        broken.raw (test::dpPrefix (0xD5)).padTo (40);
        test::classicTempoMap (broken, { { 0, tempo } });
        broken.padTo (broken.size() + 30);
        EXPECT_TRUE (findDpClassicTempoMap (view (broken.bytes), budget).empty()) << tempo;
    }
}

// An entry that does not fit ends its list but does not discard the entries before it. The
// cutShort flag tells such a list from a complete one, and an empty name is accepted.
TEST (DpClassicStructures, ChunkListsKeepTheirNameAndAListCutShortKeepsItsFirstEntries)
{
    DpWorkBudget budget (1 << 20);
    DpBytesWriter file;
    file.raw (test::dpPrefix (0xD4)).padTo (40);
    test::classicChunkList (file, 7, "Piano", { { 0, "ab" }, { 11, "cd" } });
    file.padTo (file.size() + 20);
    // The third entry claims more than the file holds.
    test::classicChunkList (file, 8, "", { { 0, "x" }, { 0, "y" }, { 0, std::string (5, 'z') } });
    // Three of the last entry's five bytes go, so it still claims five with two left. The entries
    // "x" and "y" remain whole, which is why two are expected.
    file.bytes.resize (file.bytes.size() - 3);

    const auto lists = findDpChunkLists (view (file.bytes), budget);
    ASSERT_EQ (lists.size(), 2u);
    EXPECT_EQ (lists[0].id, 7u);
    EXPECT_EQ (lists[0].name, "Piano");
    ASSERT_EQ (lists[0].entries.size(), 2u);
    EXPECT_EQ (lists[0].entries[1].type, 11u);
    EXPECT_FALSE (lists[0].cutShort);
    EXPECT_EQ (lists[1].name, "");
    EXPECT_EQ (lists[1].entries.size(), 2u);
    EXPECT_TRUE (lists[1].cutShort);
}

// Times are steps from the previous event, and an event that is no note moves the clock too: 0 +
// 10 + 470 puts the second note at 480. Its velocity byte 0x90 reads as 0x10, without the top bit.
// The third note has duration 0 and is counted as dropped instead of kept.
TEST (DpClassicStructures, NoteEventsDropZeroDurationsAndFailWholeOnABadStatus)
{
    DpWorkBudget budget (1 << 20);
    for (const bool extra : { false, true })
    {
        DpBytesWriter payload;
        test::classicNote (payload, 0, 60, 100, 480, extra);
        // This event is stepped over and not kept as a note, but its step of 10 still counts for
        // the notes that follow.
        payload.packed (10).u8 (0x80).u8 (5);
        test::classicNote (payload, 470, 62, 0x90, 240, extra);
        test::classicNote (payload, 0, 64, 1, 0, extra);
        const auto bytes = payload.bytes;
        const auto section = readDpClassicNotes (view (bytes), 0, bytes.size(), extra, budget);
        ASSERT_TRUE (section.ok) << extra;
        ASSERT_EQ (section.notes.size(), 2u);
        EXPECT_EQ (section.notes[1].start, 480.0);
        EXPECT_EQ (section.notes[1].velocity, 0x10);
        EXPECT_EQ (section.dropped, 1u);
        // Read with the other layout's note width the bytes no longer fit.
        EXPECT_FALSE (readDpClassicNotes (view (bytes), 0, bytes.size(), ! extra, budget).ok);
    }
    DpBytesWriter bad;
    test::classicNote (bad, 0, 60, 100, 480, false);
    // Status 0x90 is not accepted, in contrast to the 0x80 above, and it fails the whole section
    // although a good note comes before it.
    bad.packed (0).u8 (0x90).u8 (1);
    EXPECT_FALSE (readDpClassicNotes (view (bad.bytes), 0, bad.size(), false, budget).ok);
}

// One header gives a meter map with a single point. A second, equal header empties the map again,
// since there is then no telling which one counts.
TEST (DpClassicStructures, FourFourNeedsExactlyOneSettingsHeader)
{
    DpWorkBudget budget (1 << 20);
    DpBytesWriter one;
    one.raw (test::dpPrefix (0xD5)).padTo (40);
    test::classicFourFour (one);
    one.padTo (one.size() + 10);
    EXPECT_EQ (detectDpClassicMeter (view (one.bytes), budget).size(), 1u);
    test::classicFourFour (one);
    one.padTo (one.size() + 10);
    EXPECT_TRUE (detectDpClassicMeter (view (one.bytes), budget).empty());
}

// A name with a control character disqualifies its header, and the search goes on to find "Pad"
// behind it. The budget is shared by the searches of this test, so it must cover them together.
TEST (DpVersion12Structures, TrackNamesMustBePrintableAndOverlappingHeadersKeepAnOrderedRange)
{
    DpWorkBudget budget (1 << 20);
    DpBytesWriter file;
    file.raw (test::dpPrefix (0xDE)).padTo (20);
    test::version12Track (file, "Lead", std::string (40, '\x55'));
    test::version12Track (file, std::string ("Bad\x01", 4), std::string (40, '\x55'));
    test::version12Track (file, "Pad", std::string (40, '\x55'));
    const auto tracks = findDpTracks (view (file.bytes), budget);
    ASSERT_EQ (tracks.size(), 2u);
    EXPECT_EQ (tracks[0].name, "Lead");
    EXPECT_EQ (tracks[1].name, "Pad");
    EXPECT_GT (tracks[0].contentEnd, tracks[0].contentStart + 40);

    // A second header inside the unexamined bytes of the first one.
    DpBytesWriter nested;
    nested.raw (test::dpPrefix (0xDE)).padTo (20);
    DpBytesWriter inner;
    test::version12Track (inner, "B", std::string (40, '\x55'));
    // This header for "A" is written by hand so that the whole of track "B" can begin inside bytes
    // that belong to it. Both headers are then found, and the content of "A" would end before it
    // starts.
    nested.u8 (1).raw ("A").zeros (4).raw (std::string ("\0\x11\0\x06", 4)).u32 (0).u16 (0x5555);
    nested.raw (std::string ("\0\x02", 2)).raw (inner.bytes.substr (0, 16)).raw (inner.bytes.substr (16));
    const auto overlapping = findDpTracks (view (nested.bytes), budget);
    ASSERT_EQ (overlapping.size(), 2u);
    // The end is held at the start, giving an empty range and not a reversed one. readDpNoteBlocks
    // below receives exactly this range and must find nothing in it.
    EXPECT_EQ (overlapping[0].contentEnd, overlapping[0].contentStart);
    EXPECT_EQ (overlapping[1].name, "B");
    const auto blocks = readDpNoteBlocks (view (nested.bytes), overlapping[0].contentStart, overlapping[0].contentEnd,
                                          budget);
    EXPECT_TRUE (blocks.notes.empty());
}

// The float is multiplied by 127 and rounded: 0.5 gives 63.5 and so 64, 0.25 gives 31.75 and so
// 32. A valid 0.0 is raised to 1, which leaves 0 free to mark values that are no velocity: above
// 1, below 0, or not a number.
TEST (DpVersion12Structures, VelocitiesFromFloats)
{
    const std::pair<float, int> cases[] = {
        { 0.0f, 1 }, { 0.5f, 64 }, { 1.0f, 127 }, { 1.01f, 0 }, { -0.1f, 0 }, { NAN, 0 }, { 0.25f, 32 },
    };
    for (const auto& [f, velocity] : cases)
    {
        DpBytesWriter bytes;
        bytes.f32 (f);
        EXPECT_EQ (dpVelocityFromFloat ((const std::uint8_t*) bytes.bytes.data()), velocity) << f;
    }
}

TEST (DpVersion12Structures, ABlockTooLongIsCountedAndTheNextIsStillFound)
{
    DpWorkBudget budget (1 << 20);
    auto wrong = test::version12NoteBlock ({ { 0, 60, 1.0f, 480 } });
    // Raising the last byte of the four at the front makes the block claim one byte more than it
    // has. The search must not jump by that claimed length, or it could miss the good block behind
    // it.
    wrong[3] = (char) (wrong[3] + 1);
    const auto good = test::version12NoteBlock ({ { 0, 60, 0.0f, 480 }, { 480, 62, 0.5f, 0 } });
    const auto badStatus = [] {
        auto block = test::version12NoteBlock ({ { 0, 60, 1.0f, 480 } });
        block[4 + 18 + 1] = 0x20;
        return block;
    }();
    const auto content = std::string (8, '\x55') + wrong + std::string (4, '\x55') + good + badStatus;
    // The wrong block and the one with the bad status make the two unreadable ones. The good block
    // holds two notes: the first has velocity 0.0 and is kept as 1, the second has duration 0 and
    // is counted as dropped.
    const auto blocks = readDpNoteBlocks (view (content), 0, content.size(), budget);
    ASSERT_EQ (blocks.notes.size(), 1u);
    EXPECT_EQ (blocks.notes[0].velocity, 1);
    EXPECT_EQ (blocks.dropped, 1u);
    EXPECT_EQ (blocks.unreadableBlocks, 2u);
}

// The three readers form a chain: the tempo gives the offset of the meter map, and the meter map
// gives that of the markers. They have to run in this order, and the meter offset is meant for use
// when meterUsable is set.
TEST (DpVersion12Structures, TempoMeterAndMarkersHangOffTheOneSettingsHeader)
{
    DpBytesWriter file;
    file.raw (test::dpPrefix (0xDE)).padTo (30);
    file.raw (test::version12AudioSettings (12000, { { 1920, 3, 4 } }, { { 0, "Intro" }, { 3840, "Verse" } }));
    DpWorkBudget budget (1 << 20);
    const auto tempo = readDpTempo (view (file.bytes), budget);
    ASSERT_TRUE (tempo.ok);
    ASSERT_EQ (tempo.points.size(), 1u);
    // The tempo is stored in hundredths, so 12000 is 120 bpm, and the 1999 further down is 19.99.
    EXPECT_EQ (tempo.points[0].bpm, 120.0);
    ASSERT_TRUE (tempo.meterUsable);
    const auto meter = readDpMeterMap (view (file.bytes), tempo.meterOffset);
    ASSERT_TRUE (meter.ok);
    // One change was written but two points are read, because the map gets its own point at the
    // start. The written 3/4 is therefore at index 1.
    ASSERT_EQ (meter.points.size(), 2u);
    EXPECT_EQ (meter.points[1].numerator, 3u);
    const auto markers = readDpMarkers (view (file.bytes), meter.markerOffset);
    ASSERT_EQ (markers.size(), 2u);
    EXPECT_EQ (markers[1].name, "Verse");
    EXPECT_EQ (markers[1].time, 3840.0);

    // Two headers that agree give the tempo but no meter; 19.99 bpm gives nothing.
    auto twice = file;
    twice.raw (test::version12AudioSettings (12000, {}, {}));
    const auto agreeing = readDpTempo (view (twice.bytes), budget);
    EXPECT_TRUE (agreeing.ok);
    EXPECT_FALSE (agreeing.meterUsable);
    DpBytesWriter slow;
    slow.raw (test::dpPrefix (0xDE)).padTo (30).raw (test::version12AudioSettings (1999, {}, {}));
    EXPECT_FALSE (readDpTempo (view (slow.bytes), budget).ok);

    // A marker at the time of the one before empties the list; a meter at 0 the map.
    DpBytesWriter sameTime;
    sameTime.raw (test::dpPrefix (0xDE)).padTo (30);
    sameTime.raw (test::version12AudioSettings (12000, { { 0, 3, 4 } }, { { 5, "A" }, { 5, "B" } }));
    const auto zeroMeter = readDpTempo (view (sameTime.bytes), budget);
    // The meter map already has its starting point at time 0, so a written change at 0 does not
    // come after it, and the whole map is refused.
    EXPECT_FALSE (readDpMeterMap (view (sameTime.bytes), zeroMeter.meterOffset).ok);
    DpBytesWriter markersOnly;
    markersOnly.raw (test::dpPrefix (0xDE)).padTo (30);
    markersOnly.raw (test::version12AudioSettings (12000, {}, { { 5, "A" }, { 5, "B" } }));
    const auto t = readDpTempo (view (markersOnly.bytes), budget);
    const auto m = readDpMeterMap (view (markersOnly.bytes), t.meterOffset);
    ASSERT_TRUE (m.ok);
    EXPECT_TRUE (readDpMarkers (view (markersOnly.bytes), m.markerOffset).empty());
}

TEST (DpVersion12Structures, TempoCurvesReadTheirCodes)
{
    // Code 0 is 120 bpm; a later change of -1,000,000 gives 180 bpm.
    struct Case
    {
        std::string curve;
        std::vector<double> tempos;
    };
    const Case cases[] = {
        { hex ({ 0x00, 0x80, 0x80 }), { 120.0 } },
        { hex ({ 0x00, 0x80, 0x80, 0x01, 0xC0, 0x3D, 0x04, 0xC0 }), { 120.0, 180.0 } },
        // Code -3,000,000 or lower: no tempo.
        { hex ({ 0x00, 0xC1, 0x37, 0x0D, 0xC0 }), {} },
        // Seven step bytes.
        { hex ({ 0x00, 0x80, 0x80, 1, 1, 1, 1, 1, 1, 1, 0x80, 0x80 }), {} },
    };
    // A curve that cannot be read makes the tempo fail as a whole: ok is expected to be false
    // exactly where a case lists no tempos.
    for (const auto& c : cases)
    {
        DpBytesWriter file;
        file.raw (test::dpPrefix (0xDE)).padTo (30);
        file.u16 (0).u8 (4).u8 (0).zeros (2).raw (std::string (71, '\x5A'));
        const auto size = (unsigned) c.curve.size();
        file.raw (std::string ("\0\x06\0\0\0\0\0\0\x02", 9)).raw (std::string (16, '\x5A'));
        // The sizes written here are nested and follow from the curve: one of 3 bytes gives 9, 7
        // and 3. They must change together with the curve, or the reader would see a different
        // extent.
        file.u8 (size + 6).u8 (size + 4).zeros (3).u8 (size).raw (c.curve).zeros (3).u16 (44100).zeros (8);
        DpWorkBudget budget (1 << 20);
        const auto tempo = readDpTempo (view (file.bytes), budget);
        EXPECT_EQ (tempo.ok, ! c.tempos.empty());
        ASSERT_EQ (tempo.points.size(), c.tempos.size());
        for (std::size_t i = 0; i < c.tempos.size(); ++i)
            EXPECT_EQ (tempo.points[i].bpm, c.tempos[i]);
    }
}

// One of the two audio files and one of the three soundbites survive. The file without a name is
// dropped, "Empty" runs from 5 to 5 and has no length, and "Orphan" points to file 3, which does
// not exist.
TEST (DpAudioStructures, SoundbitesNeedTheirAudioFileAndEventsCountUnknownIds)
{
    const std::string idA (16, 'A'), idB (16, 'B'), idX (16, 'X');
    DpBytesWriter file;
    file.raw (test::dpPrefix (0xDE)).padTo (100);
    test::audioFileEntry (file, "loop.wav", 48000, false);
    test::audioFileEntry (file, "", 48000, false);
    test::soundbiteEntry (file, 11, 100, 48100, 0, "Loop", idA);
    test::soundbiteEntry (file, 11, 5, 5, 0, "Empty", idB);
    test::soundbiteEntry (file, 11, 0, 10, 3, "Orphan", idB);
    file.padTo (file.size() + 80);
    DpWorkBudget budget (1 << 20);
    const auto files = findDpAudioFiles (view (file.bytes), 11, false, budget);
    ASSERT_EQ (files.size(), 1u);
    EXPECT_EQ (files[0].fileName, "loop.wav");
    EXPECT_EQ (files[0].sampleRate, 48000u);
    const auto soundbites = findDpSoundbites (view (file.bytes), files, 11, budget);
    ASSERT_EQ (soundbites.entries.size(), 1u);
    EXPECT_EQ (soundbites.entries[0].name, "Loop");

    // An unknown id is counted and the other events stay, unless the section breaks.
    DigitalPerformerProject project;
    // The times are steps, and the event with the unknown id still moves the clock: 960 + 960 puts
    // the second kept event at 1920. Its length, 48000, is the soundbite's 48100 less 100.
    const auto events = test::audioEvents ({ { 0, idA }, { 960, idX }, { 960, idA } });
    const auto all = file.bytes + events;
    readDpAudioEvents (view (all), file.size(), all.size(), 2, soundbites, project, budget);
    ASSERT_EQ (project.audioEvents.size(), 2u);
    EXPECT_EQ (project.audioEvents[1].start, 1920.0);
    EXPECT_EQ (project.audioEvents[1].length, 48000u);
    EXPECT_EQ (project.unreadableSoundbites, 1u);
    const auto broken = all + test::audioEvents ({ { 0, idX } }) + std::string ("\x00\xF0", 2);
    // The same project is passed again, so its counts add up. The broken section holds two unknown
    // ids, taking the count from 1 to 3, while its known events are discarded and the two from the
    // first reading remain.
    readDpAudioEvents (view (broken), file.size(), broken.size(), 2, soundbites, project, budget);
    EXPECT_EQ (project.audioEvents.size(), 2u);
    EXPECT_EQ (project.unreadableAudioSections, 1u);
    EXPECT_EQ (project.unreadableSoundbites, 3u);

    // Without a soundbite mark no audio file entry is kept.
    DpBytesWriter noMarks;
    noMarks.raw (test::dpPrefix (0xDE)).padTo (100);
    test::audioFileEntry (noMarks, "loop.wav", 48000, false);
    noMarks.padTo (noMarks.size() + 80);
    EXPECT_TRUE (findDpAudioFiles (view (noMarks.bytes), 11, false, budget).empty());
}

// Both entries are well formed, so only their distance from the soundbite separates them: more
// than 2400 bytes lie between "far.wav" and the soundbite, while "near.wav" comes directly before
// it. The arguments 6 and true go with the 0xD5 file, as 11 and false go with 0xDE in the test
// before.
TEST (DpAudioStructures, EntriesFarBeforeTheClusterAreNotKept)
{
    const std::string id (16, 'A');
    DpBytesWriter file;
    file.raw (test::dpPrefix (0xD5)).padTo (200);
    test::audioFileEntry (file, "far.wav", 44100, true);
    file.padTo (file.size() + 2400);
    test::audioFileEntry (file, "near.wav", 44100, true);
    test::soundbiteEntry (file, 6, 0, 10, 0, "Near", id);
    file.padTo (file.size() + 80);
    DpWorkBudget budget (1 << 20);
    const auto files = findDpAudioFiles (view (file.bytes), 6, true, budget);
    ASSERT_EQ (files.size(), 1u);
    EXPECT_EQ (files[0].fileName, "near.wav");
    EXPECT_EQ (files[0].sampleRate, 44100u);
}

TEST (DpPlugins, EntriesGiveTheirFormatsIdsAndEnabledFlags)
{
    struct Case
    {
        std::string code;
        std::string data;
        std::string format;
        std::string pluginId;
        std::optional<bool> enabled;
    };
    // The flag works in reverse: 0 means enabled, 1 means disabled, and another value such as 2
    // leaves the state unknown.
    const auto enabledField = [] (int flag) { return hex ({ 1, flag, 1, 0 }); };
    // The last four bytes of the code identify the first two formats: 00 00 04 D2 is 1234, and "Eq
    // 1" is taken as text. A VST3 id is the 16 bytes after "Vst3", written as 32 hex digits. An
    // Audio Unit id comes from the property list, where 1635083896 is 0x61756678, the letters
    // "aufx"; a value of 1 has no such letters, so the id stays empty while the format is kept.
    const Case cases[] = {
        { hex ({ 'V', 'S', 'T', ' ', 0, 0, 4, 0xD2 }), std::string (22, '\0') + enabledField (1), "vst2", "vst2:1234", false },
        { "MotuEq 1", std::string (22, '\0') + enabledField (0), "builtin", "builtin:digitalperformer:Eq 1", true },
        { "MotuEq 1", std::string (22, '\0') + enabledField (2), "builtin", "builtin:digitalperformer:Eq 1", std::nullopt },
        { "VST3Abcd",
          std::string (22, '\0') + enabledField (0) + "Vst3" + hex ({ 0, 0, 0, 0x10 })
              + hex ({ 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 }) + "Cmpt" + hex ({ 0, 0, 0, 2 }) + "st",
          "vst3", "vst3:000102030405060708090a0b0c0d0e0f", true },
        { "aufxSynt",
          std::string (26, '\0') + "XML Dump....<?xml version=\"1.0\"?><plist><dict><key>type</key><integer>1635083896"
              "</integer><key>subtype</key><integer>1937337972</integer><key>manufacturer</key><integer>1095127892"
              "</integer></dict></plist>",
          "au", "au:aufx:synt:AFST", std::nullopt },
        { "aufxSynt",
          std::string (26, '\0') + "XML Dump....<plist><key>type</key><integer>1</integer><key>subtype</key>"
              "<integer>1</integer><key>manufacturer</key><integer>1</integer></plist>",
          "au", "", std::nullopt },
    };
    for (const auto& c : cases)
    {
        DpBytesWriter entry;
        entry.raw (hex ({ 0x7C, 0x97, 0x0F, 0x1A, 0, 0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0x12 })).u8 (0).u8 (8).raw (c.code);
        entry.raw (c.data).u8 (1).u8 (1).u16 (3).zeros (3).u8 (4).raw ("Name");
        const auto plugin = readDpPluginEntry (view (entry.bytes), 0, entry.size());
        ASSERT_TRUE (plugin.has_value()) << c.code;
        EXPECT_EQ (plugin->format, c.format) << c.code;
        EXPECT_EQ (plugin->pluginId, c.pluginId) << c.code;
        EXPECT_EQ (plugin->enabled, c.enabled) << c.code;
        EXPECT_EQ (plugin->name, "Name");
        EXPECT_EQ (plugin->slot, 3u);
        if (c.format == "vst3")
        {
            // The offset counts from the start of the bytes given to the reader. For VST3 the
            // state is the data behind "Cmpt", two bytes here, without its tag and length.
            EXPECT_EQ (entry.bytes.substr (plugin->stateOffset, plugin->stateLength), "st");
        }
        if (c.format == "au" && ! c.pluginId.empty())
        {
            // The state begins at the XML itself, so the "XML Dump" label and the dots before it
            // are left out.
            EXPECT_EQ (entry.bytes.substr (plugin->stateOffset, 5), "<?xml");
        }
        // Without its name record the entry does not read.
        const auto nameless = entry.bytes.substr (0, entry.size() - 12);
        EXPECT_FALSE (readDpPluginEntry (view (nameless), 0, nameless.size()).has_value()) << c.code;
    }
}

// A pan word is a fraction of 2^31: 0x40000000 gives exactly 0.5, and the largest accepted word,
// 0x7FFFFFFF, comes out as exactly 1.0. From 0x80000000 the word is out of range and the pan stays
// empty, but the record still counts as found and keeps its volume.
TEST (DpMixer, SettingsRecordsSkipLength37AndPanWordsMapToTheirRange)
{
    struct Case
    {
        std::uint32_t panWord;
        std::optional<double> pan;
    };
    const Case cases[] = { { 0x40000000u, 0.5 }, { 0x7FFFFFFFu, 1.0 }, { 0x80000000u, std::nullopt }, { 0, 0.0 } };
    for (const auto& c : cases)
    {
        DpBytesWriter range;
        // This record of length 37 comes first and is filled with ones. If it were taken for the
        // settings, the volume would not be 1.0.
        range.raw (hex ({ 0, 2, 0, 2, 0, 0, 0, 37 })).raw (std::string (37, '\x01'));
        // The record's stated length of 13 is made up of the volume word, five zeros and the pan
        // word: 4 + 5 + 4. The padding after it lies outside the record.
        range.raw (hex ({ 0, 4, 0, 2, 0, 0, 0, 13 })).u32 (1518500250u).zeros (5).u32 (c.panWord).padTo (80);
        DpWorkBudget budget (1 << 20);
        const auto settings = readDpChannelSettings (view (range.bytes), 0, range.size(), budget);
        ASSERT_TRUE (settings.found);
        EXPECT_DOUBLE_EQ (settings.volume, 1.0);
        EXPECT_EQ (settings.pan, c.pan);
        EXPECT_FALSE (settings.noPanForm);
    }
}

} // namespace
} // namespace sarnik
