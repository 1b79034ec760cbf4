// The ACID chunk tree and the readers of its chunks: the frame and tree
// errors, padding and nesting, ids and the version chunk; UTF-16 texts and
// the pre-order search; the tempo map; MIDI data sections; track mixer values
// and buses; instruments and effect entries; and a damage table of every
// chunk cut and every length raised, which fails with the parser's text or
// converts.

#include "Core/Formats/NumberText.h"
#include "Core/Readers/Acid/AcidConversion.h"
#include "Core/Readers/Acid/AcidFile.h"
#include "Core/Readers/Acid/AcidMidi.h"
#include "Core/Readers/Acid/AcidMixer.h"
#include "Core/Readers/Acid/AcidPlugins.h"
#include "Core/Readers/Acid/AcidTempo.h"
#include "Core/Readers/Acid/AcidTracks.h"
#include "Support/AcidProjectBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <set>

namespace sarnik
{
namespace
{
using test::AcidProjectPlan;
using namespace test::acidwriter;

/** A file of the container header and the given top-level chunks. */
Bytes fileOf (const std::vector<Chunk>& top, std::size_t trailing = 0)
{
    // The project writer supplies the header, so its fixed bytes are not spelled out a second time
    // here. Whatever it writes behind byte 40 is cut off, which leaves a stale total that the last
    // put sets again.
    AcidProjectPlan none;
    none.version.reset();
    none.tempo.reset();
    auto bytes = test::writeAcidProject (none).bytes;
    // Keep only the 40 header bytes, then the chunks.
    bytes.resize (40);
    Tree tree;
    tree.out = bytes;
    for (const auto& chunk : top)
        tree.write (chunk);
    // The trailing zeros go in before the total is written, so the total counts them. A file with
    // leftover bytes therefore passes the frame check and fails, or not, in the chunk tree.
    tree.out.resize (tree.out.size() + trailing, 0);
    // The eight bytes at offset 16 state the size of the whole file. They must be written after
    // the last change of length, since a file longer or shorter than its total is refused before
    // its chunks are looked at.
    put (tree.out, 16, tree.out.size(), 8);
    return tree.out;
}

AcidProject parse (const Bytes& bytes)
{
    return parseAcidProject (bytes.data(), bytes.size());
}

// Gives depth + 1 lists, because the innermost empty list exists before the first pass of the
// loop. So nested (63) is 64 lists deep, the deepest the parser accepts, and nested (64) is one
// too many.
Chunk nested (int depth)
{
    Chunk chunk = listOf (ids::trackList, {});
    for (int i = 0; i < depth; ++i)
        chunk = listOf (ids::trackList, { std::move (chunk) });
    return chunk;
}

// The version is a 2-byte number at payload offset 4, so a payload needs at least 6 bytes to hold
// it. A smaller size gives a chunk of zeros without a version instead of a write past its end.
Chunk versionChunk (std::uint16_t version, std::size_t size = 8)
{
    Bytes payload (size, 0);
    if (size >= 6)
        put (payload, 4, version, 2);
    return plain (ids::version, payload);
}

// Each damaged file is built so that one fault remains. Where a change alters the length, the
// total at offset 16 is mended, unless the total is itself the thing under test. The two error
// texts tell the stages apart: the header and total fail first, the chunk tree second.
TEST (AcidFile, framesAndTreesParseOrFailWithTheirTexts)
{
    struct Case
    {
        const char* what;
        Bytes bytes;
        std::string error;
    };
    auto header = fileOf ({});
    auto wrongForm = header;
    wrongForm[30] ^= 1;
    auto wrongContainer = header;
    wrongContainer[0] ^= 1;
    auto longer = fileOf ({ versionChunk (7) });
    // Added after fileOf has written the total, so the file is one byte longer than it states.
    longer.push_back (0);
    // A chunk has 24 bytes of head, 16 of GUID and 8 of size, so 5 payload bytes make 29, padded
    // to 32. Taking 3 bytes off removes exactly the padding and leaves the payload whole. The
    // total is then set to the new length so that the frame still holds.
    auto odd = fileOf ({ plain (ids::version, Bytes (5, 0)) });
    odd.resize (odd.size() - 3);
    put (odd, 16, odd.size(), 8);
    // This chunk states 24 + 8 = 32 bytes. Once its GUID begins with "list" it is read as a list,
    // whose head alone takes 40 bytes, so its stated size can no longer be true.
    auto shortList = fileOf ({ plain (ids::version, Bytes (8, 0)) });
    std::memcpy (shortList.data() + 40, "list", 4);
    // The 24 trailing zeros have the length of one chunk head. With 24 written into the last eight
    // bytes they become a chunk with a zero id and no payload, which is valid; left at 0 the size
    // would be smaller than the head itself.
    auto emptyChunk = fileOf ({ versionChunk (7) }, 24);
    put (emptyChunk, emptyChunk.size() - 8, 24, 8);
    // The size field follows the 16 GUID bytes of the first chunk, at 40 + 16. The file has 40 +
    // 32 = 72 bytes, so a size of 1000 runs far past its end.
    auto tooBig = fileOf ({ versionChunk (7) });
    put (tooBig, 40 + 16, 1000, 8);

    // The pairs of rows mark the limits: 23 leftover bytes are too few for a chunk head while 24
    // can be one, and 64 nested lists pass while 65 do not.
    const Case cases[] = {
        { "bare header", header, "" },
        { "short file", Bytes (header.begin(), header.begin() + 39), "not an ACID project" },
        { "another container", wrongContainer, "not an ACID project" },
        { "another form", wrongForm, "not an ACID project" },
        { "bytes behind the total", longer, "not an ACID project" },
        { "padding missing at the end", odd, "corrupt ACID block tree" },
        { "23 bytes left over", fileOf ({ versionChunk (7) }, 23), "corrupt ACID block tree" },
        { "24 zero bytes read as a chunk of size 0", fileOf ({ versionChunk (7) }, 24), "corrupt ACID block tree" },
        { "24 bytes of an empty chunk", emptyChunk, "" },
        { "a list of 40 bytes", fileOf ({ listOf (ids::tempo, {}) }), "" },
        { "a list shorter than 40", shortList, "corrupt ACID block tree" },
        { "a size past the range", tooBig, "corrupt ACID block tree" },
        { "64 lists nested", fileOf ({ nested (63) }), "" },
        { "65 lists nested", fileOf ({ nested (64) }), "corrupt ACID block tree" },
    };
    for (const auto& c : cases)
    {
        const auto parsed = parse (c.bytes);
        EXPECT_EQ (parsed.ok, c.error.empty()) << c.what;
        EXPECT_EQ (parsed.error, c.error) << c.what;
        // A file that fails halfway must not hand out the chunks read up to then, or a caller that
        // forgets to look at ok would work on half a tree.
        if (! parsed.ok)
        {
            EXPECT_TRUE (parsed.chunks.empty()) << c.what;
        }
    }
    // A header without chunks is a valid project. Its version is 0, the value that stands for no
    // usable version chunk.
    const auto bare = parse (header);
    EXPECT_TRUE (bare.chunks.empty());
    EXPECT_EQ (bare.version, 0u);
}

// Chunks are kept in one flat vector in document order, and top and children hold indices into it.
// Here 0 is the short version chunk, 1 the list, 2 and 3 its children, and 4 the last top-level
// chunk.
TEST (AcidFile, idsChildrenAndTheFirstUsableVersionChunk)
{
    // The list's GUID begins with "list"; the other twelve bytes say nothing.
    auto bytes = fileOf ({ plain (ids::version, Bytes (5, 0)), listOf (ids::tempo, { versionChunk (7), versionChunk (11) }),
                           versionChunk (1) });
    // The offset is the 40-byte header, the first chunk of 24 + 5 = 29 bytes padded to 32, and the
    // four letters.
    bytes[40 + 32 + 4] ^= 0xFF; // inside the list's GUID, behind its "list"
    const auto parsed = parse (bytes);
    ASSERT_TRUE (parsed.ok) << parsed.error;
    ASSERT_EQ (parsed.chunks.size(), 5u);
    ASSERT_EQ (parsed.top, (std::vector<std::uint64_t> { 0, 1, 4 }));
    EXPECT_EQ (parsed.chunks[1].id, ids::tempo);
    EXPECT_TRUE (parsed.chunks[1].isList);
    EXPECT_EQ (parsed.chunks[1].children, (std::vector<std::uint64_t> { 2, 3 }));
    // The data of a list starts behind 40 bytes: the 24 of a plain chunk head and the 16-byte id
    // that says what the list holds. That id is what chunks[1].id reports, not the "list" GUID.
    EXPECT_EQ (parsed.chunks[1].dataOffset, 40u + 32u + 40u);
    // The length is that of the payload alone, without the 24 head bytes and the 3 bytes of
    // padding.
    EXPECT_EQ (parsed.chunks[0].dataLength, 5u);
    // The first chunk is too short; the next one in document order wins.
    EXPECT_EQ (parsed.version, 7u);
    // The text form of an id and its 16 bytes must convert into each other unchanged, since chunks
    // are looked up by the text form.
    EXPECT_EQ (chunkIdText (guidOf (ids::pool).data()), ids::pool);
}

// Lengths are in bytes, not in UTF-16 units. An empty optional means the text cannot be read, an
// empty string that it was read and holds nothing; the two must stay apart because callers count
// unreadable texts.
TEST (AcidFile, utf16TextsAndThePreOrderSearch)
{
    struct Case
    {
        const char* what;
        Bytes field;
        std::uint64_t length;
        std::optional<std::string> text;
    };
    // The pair is D83D DE0E: 0x3D shifted left by 10 gives 0xF400, plus 0x20E and 0x10000 gives
    // U+1F60E, four bytes in UTF-8. A half without its partner spoils the whole text instead of
    // being replaced. A zero unit ends the text even when the stated length goes on.
    const Case cases[] = {
        { "odd length", { 0x41, 0, 0x42, 0 }, 3, std::nullopt },
        { "cut at zero", { 0x41, 0, 0x62, 0, 0, 0, 0x43, 0 }, 8, "Ab" },
        { "pair", { 0x3D, 0xD8, 0x0E, 0xDE }, 4, "\xF0\x9F\x98\x8E" },
        { "high half without low", { 0x3D, 0xD8, 0x41, 0 }, 4, std::nullopt },
        { "high half alone", { 0x3D, 0xD8 }, 2, std::nullopt },
        { "low half first", { 0x0E, 0xDE, 0x41, 0 }, 4, std::nullopt },
        { "empty", {}, 0, "" },
        { "zero first", { 0, 0, 0x41, 0 }, 4, "" },
        { "one past the end", { 0x41, 0 }, 4, std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ (readAcidUtf16Text (c.field.data(), c.field.size(), 0, c.length), c.text) << c.what;
    // The text can start inside the payload: two bytes from offset 2 are the "A". Offset 5 lies
    // past the 4 bytes and is refused even for length 0, while the empty row above, at offset 0 of
    // an empty field, is accepted.
    const Bytes payload { 9, 9, 0x41, 0 };
    EXPECT_EQ (readAcidUtf16Text (payload.data(), 4, 2, 2), std::optional<std::string> ("A"));
    EXPECT_EQ (readAcidUtf16Text (payload.data(), 4, 5, 0), std::nullopt);

    // A matching child holding a matching grandchild: child, grandchild, then the next sibling's match.
    const auto parsed = parse (fileOf ({ listOf (
        ids::track, { listOf (ids::eventList, { listOf (ids::eventList, {}) }),
                      listOf (ids::mediaList, { plain (ids::header, Bytes (8, 0)), listOf (ids::eventList, {}) }) }) }));
    ASSERT_TRUE (parsed.ok);
    // In document order the track is 0, the outer event list 1, the one inside it 2, the media
    // list 3, its header chunk 4 and its event list 5. A match does not stop the descent, so 2 is
    // found below 1. The chunk the search starts from, here the childless 4, has nothing below it
    // to report.
    EXPECT_EQ (findAcidDescendants (parsed, 0, ids::eventList), (std::vector<std::uint64_t> { 1, 2, 5 }));
    EXPECT_TRUE (findAcidDescendants (parsed, 4, ids::eventList).empty());
}

// Tempo is in microseconds per beat and positions are in ticks, 24576 to a beat. At 500000 a beat
// lasts half a second, so 1.5 seconds are 3 beats wherever they start in a steady map.
TEST (AcidTempo, mapsVaryAndTurnSecondsIntoBeats)
{
    AcidTempoMap steady { 500000, {} };
    EXPECT_EQ (acidSecondsToBeats (steady, 12345, 1.5), std::optional<double> (3));
    // The change at tick 98304 is beat 4, which is reached after 2 seconds at 500000. The third
    // second runs at 1000000 and adds one beat, so 3 seconds from the start give 4 + 1 = 5 beats.
    AcidTempoMap slower { 500000, { { 98304, 1000000 } } };
    EXPECT_EQ (acidSecondsToBeats (slower, 0, 3), std::optional<double> (5));
    // The point at the start governs from the start.
    EXPECT_EQ (acidSecondsToBeats (slower, 98304, 2), std::optional<double> (2));
    // Without a base tempo and without points there is nothing to reckon with, so no value comes
    // back. A point at or before the start can stand in for the missing base: at 250000 one second
    // is 4 beats.
    EXPECT_EQ (acidSecondsToBeats (AcidTempoMap {}, 0, 1), std::nullopt);
    EXPECT_EQ (acidSecondsToBeats (AcidTempoMap { std::nullopt, { { 0, 250000 } } }, 10, 1), std::optional<double> (4));
    for (const double bad : { 0.0, -1.0, std::nan ("") })
        EXPECT_EQ (acidSecondsToBeats (steady, 0, bad), std::nullopt) << bad;

    // Points that repeat the base tempo do not make a map vary; one that differs does. With no
    // base tempo, a single point counts as a change because there is nothing it could be equal to.
    EXPECT_FALSE (acidTempoVaries (AcidTempoMap { 500000, { { 0, 500000 }, { 9, 500000 } } }));
    EXPECT_TRUE (acidTempoVaries (AcidTempoMap { std::nullopt, { { 0, 500000 } } }));
    EXPECT_TRUE (acidTempoVaries (AcidTempoMap { 500000, { { 0, 500000 }, { 9, 400000 } } }));
    EXPECT_FALSE (acidTempoVaries (AcidTempoMap { std::nullopt, {} }));

    // Records of 39 bytes, of another size word or of tempo 0 give no point; equal positions keep file order.
    Bytes good (40, 0), zero (40, 0), other (40, 0), small (39, 0), same (40, 0);
    // A tempo record starts with a size word of 40, holds its 8-byte position at offset 16 and its
    // 4-byte tempo at offset 24. The record called zero gets the size word and keeps tempo 0.
    for (auto* record : { &good, &zero, &other, &same })
        put (*record, 0, 40, 4);
    put (other, 0, 41, 4);
    put (good, 16, 500, 8);
    put (good, 24, 400000, 4);
    put (same, 16, 500, 8);
    put (same, 24, 300000, 4);
    // Size word and tempo are in order here, so it is the payload of 39 bytes that rules this
    // record out.
    put (small, 0, 40, 4);
    put (small, 24, 1, 4);
    // Position 100 is written last in the file but must come out first, which shows that the
    // points are sorted and not merely collected.
    Bytes earlier = good;
    put (earlier, 16, 100, 8);
    put (earlier, 24, 200000, 4);
    const auto parsed = parse (fileOf ({ listOf (ids::tempoChange,
                                                 { plain (ids::tempoChange, good), plain (ids::tempoChange, zero),
                                                   plain (ids::tempoChange, other), plain (ids::tempoChange, small),
                                                   plain (ids::tempoChange, same), plain (ids::tempoChange, earlier) }) }));
    ASSERT_TRUE (parsed.ok);
    const auto map = readAcidTempoMap (parsed, 500000);
    // Of six records three remain, at 100, 500 and 500. The two at 500 must keep the order 400000,
    // 300000 from the file, so the sort has to be stable.
    ASSERT_EQ (map.points.size(), 3u);
    EXPECT_EQ (map.points[0].tempo, 200000u);
    EXPECT_EQ (map.points[1].tempo, 400000u);
    EXPECT_EQ (map.points[2].tempo, 300000u);
}

/** The note list of one data chunk written from the plan. */
AcidMidiResult midiOf (const test::AcidMidiPlan& plan, const std::function<void (Bytes&)>& damage = {},
                       const std::string& asked = "")
{
    // The damage is done to the payload before the chunk is written, so chunk sizes and the file
    // total fit the damaged bytes. The tree therefore parses, and a failure can come from the MIDI
    // reader alone. Data is collected even when its payload is broken; whether it is readable is
    // decided at conversion, where the asked name is compared too.
    auto chunk = midiData (plan);
    if (damage)
        damage (chunk.payload);
    const auto parsed = parse (fileOf ({ listOf (ids::pool, { chunk }) }));
    EXPECT_TRUE (parsed.ok);
    const auto data = collectAcidMidiData (parsed);
    EXPECT_EQ (data.size(), 1u);
    return convertAcidMidiData (parsed, data.front(), asked.empty() ? plan.name : asked);
}

TEST (AcidMidi, firstSectionNoteOnsBecomeNotesAndTheRestIsCounted)
{
    // A plan note holds position, key, velocity, duration and status byte. The seven notes are two
    // good ones, one of velocity 0, one note-off, and one each with key 128, velocity 200 and
    // duration 0, which are outside what a note can have.
    test::AcidMidiPlan plan;
    plan.name = "Bass";
    plan.notes = { { 36864, 60, 127, 24576, 0x93 }, { 0, 61, 100, 12288, 0x90 }, { 0, 62, 0, 100, 0x90 },
                   { 0, 63, 90, 100, 0x80 },        { 0, 128, 90, 10, 0x90 },   { 0, 64, 200, 10, 0x90 },
                   { 0, 65, 90, 0, 0x90 } };
    plan.laterEvents = { { 0, 60, 127, 24576, 0x90 } };
    const auto result = midiOf (plan);
    ASSERT_TRUE (result.readable);
    // The notes keep the order of the file: the first one lies at beat 1.5 and the second at beat
    // 0.
    ASSERT_EQ (result.notes.size(), 2u);
    const auto& first = result.notes[0];
    ASSERT_EQ (first.attributes.size(), 5u);
    // 36864 / 24576 is 1.5 beats and 24576 / 24576 is 1. Velocity is scaled by 127, so 127 becomes
    // 1, and the channel is the low half of the status byte 0x93.
    EXPECT_EQ (first.attributes[0], XmlAttribute ("time", "1.5"));
    EXPECT_EQ (first.attributes[1], XmlAttribute ("duration", "1"));
    EXPECT_EQ (first.attributes[2], XmlAttribute ("key", "60"));
    EXPECT_EQ (first.attributes[3], XmlAttribute ("vel", "1"));
    EXPECT_EQ (first.attributes[4], XmlAttribute ("channel", "3"));
    EXPECT_EQ (result.notes[1].attributes[3].second, formatAttributeNumber (100.0 / 127.0));
    // A note-on with a key, velocity or duration out of range is counted apart from events that
    // are no notes at all, so that damaged data and ignored data can be told from each other.
    EXPECT_EQ (result.unreadableNotes, 3u);
    // Velocity 0, the note-off and the second section's note-on.
    EXPECT_EQ (result.eventsNotRead, 3u);

    // Event records of 36 bytes read the same.
    auto wide = plan;
    wide.eventSize = 36;
    EXPECT_EQ (midiOf (wide).notes.size(), 2u);
}

// The records must fill the payload up to at most 7 zero bytes of slack. A reader that loses its
// place in the frame could turn stray bytes into notes, so one fault makes the whole data
// unreadable.
TEST (AcidMidi, theRecordFrameDecidesWhetherTheDataIsReadable)
{
    test::AcidMidiPlan plan;
    plan.name = "Keys";
    plan.notes = { { 0, 60, 100, 100, 0x90 } };
    const auto trailing = [] (std::vector<std::uint8_t> tail) {
        return [tail] (Bytes& payload) { payload.insert (payload.end(), tail.begin(), tail.end()); };
    };
    struct Case
    {
        const char* what;
        std::function<void (Bytes&)> damage;
        std::string asked;
        bool readable;
    };
    // Names are compared with their case, so "keys" does not find "Keys". The count row writes 2
    // into the word at byte 552 of the third head record although the first section has one event,
    // so the walk would take the next section's record for an event.
    const Case cases[] = {
        { "as written", {}, "", true },
        { "seven zero bytes behind", trailing (Bytes (7, 0)), "", true },
        { "eight zero bytes behind", trailing (Bytes (8, 0)), "", false },
        { "a one behind", trailing ({ 1 }), "", false },
        { "a record behind the third section", trailing ({ 4, 0, 0, 0, 1, 2, 3, 4 }), "", false },
        { "another name", {}, "keys", false },
        { "an event of 40 bytes",
          [] (Bytes& p) {
              // The first event's size word sits behind the name, the blocks and the three head records.
              const auto at = 60 + 8 + 12 + (4 + 24) + (4 + 52) + (4 + 576);
              // The record is made truly 40 bytes long: its size word is raised and 8 bytes are
              // added behind the 32 it had. The frame stays consistent, so it is the size that is
              // refused; 32 and 36 are read. The offset comes to 60 + 8 + 12 + 28 + 56 + 580 =
              // 744.
              put (p, at, 40, 4);
              p.insert (p.begin() + at + 4 + 32, 8, 0);
          },
          "", false },
        { "a block longer than the payload", [] (Bytes& p) { put (p, 32, 100000, 4); }, "", false },
        { "a count past the records",
          [] (Bytes& p) { put (p, 60 + 8 + 12 + (4 + 24) + (4 + 52) + 4 + 552, 2, 4); }, "", false },
        { "shorter than its head", [] (Bytes& p) { p.resize (59); }, "", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (midiOf (plan, c.damage, c.asked).readable, c.readable) << c.what;

    // Two sections only: the third, without events, cut off.
    auto chunk = midiData (plan);
    // A section without events consists of its three head records, each a 4-byte size word and its
    // body: 28 + 56 + 580 = 664 bytes. Cutting them off leaves a clean end, so the missing section
    // itself is the error.
    chunk.payload.resize (chunk.payload.size() - ((4 + 24) + (4 + 52) + (4 + 576)));
    const auto parsed = parse (fileOf ({ listOf (ids::pool, { chunk }) }));
    EXPECT_FALSE (convertAcidMidiData (parsed, collectAcidMidiData (parsed).front(), "Keys").readable);
}

/** A project of one track of the given chunks. */
AcidProject trackProject (std::vector<Chunk> trackChildren, std::vector<Chunk> extraTop = {})
{
    // The track list is put last, behind any extra chunks. The tests rely on this: they reach the
    // track as the first child of top.back().
    auto top = std::move (extraTop);
    top.push_back (listOf (ids::trackList, { listOf (ids::track, std::move (trackChildren)) }));
    return parse (fileOf (top));
}

// The words are given as raw bits and not as floats, so that a test can also write patterns that
// floats would hide, such as minus zero. Of the patterns used below, 0x3F800000 is 1, 0x40000000
// is 2 and 0xBF800000 is -1.
Bytes curveRecord (std::uint32_t w8, std::uint32_t w12, std::uint32_t w16, std::uint32_t w20, std::uint32_t w40)
{
    Bytes payload (80, 0);
    put (payload, 0, 80, 4);
    put (payload, 24, 1, 4);
    put (payload, 8, w8, 4);
    put (payload, 12, w12, 4);
    put (payload, 16, w16, 4);
    put (payload, 20, w20, 4);
    put (payload, 40, w40, 4);
    return payload;
}

// The record keeps the bus number at offset 8, the volume at 12 and the pan at 16, the last two as
// 4-byte floats. The pan runs from -1 to 1 here and is turned into 0 to 1 by the conversion.
Chunk mixer (std::uint32_t bus, float volume, float pan)
{
    Bytes record (20, 0);
    put (record, 8, bus, 4);
    putF32 (record, 12, volume);
    putF32 (record, 16, pan);
    return listOf (ids::mixerList, { plain (ids::mixerRecord, record) });
}

// A missing value attribute shows up as "?", so it makes a comparison fail with a visible text
// instead of passing for an empty value.
std::vector<std::pair<std::string, std::string>> valuesOf (const std::vector<XmlNode>& elements)
{
    std::vector<std::pair<std::string, std::string>> values;
    for (const auto& element : elements)
        values.emplace_back (element.name, attributeText (element, "value").value_or ("?"));
    return values;
}

TEST (AcidMixer, trackVolumePanAndDestination)
{
    using Values = std::vector<std::pair<std::string, std::string>>;
    // Builds a list that puts a curve record beside the mixer record. Whether the fixed volume and
    // pan may be taken over depends on whether that curve is neutral.
    const auto curveList = [] (Bytes record) {
        return listOf ("5d1b70846368d21186fd00c04f8edb8a",
                       { plain ("5b1b70846368d21186fd00c04f8edb8a", Bytes (8, 0)),
                         plain ("5c1b70846368d21186fd00c04f8edb8a", std::move (record)) });
    };
    struct Case
    {
        const char* what;
        std::vector<Chunk> children;
        Values values;
    };
    // Pan becomes (pan + 1) / 2, so -0.5 gives 0.25. Volume 5 and pan 1.5 are out of range and
    // dropped, and 1e-7 is dropped while a true 0 is written. An event list, a curve that is not
    // neutral or a second mixer list withholds both values, because the fixed ones may then not be
    // what is heard. Minus zero equals 0 as a float, yet the curve fails: the bits are compared.
    const Case cases[] = {
        { "volume 0, pan -0.5", { mixer (0, 0.0f, -0.5f) }, { { "Volume", "0" }, { "Pan", "0.25" } } },
        { "volume 5, pan 1.5", { mixer (0, 5.0f, 1.5f) }, {} },
        { "volume 1e-7", { mixer (0, 1e-7f, 0.0f) }, { { "Pan", "0.5" } } },
        { "six decimals", { mixer (0, 0.70710678f, 1.0f) }, { { "Volume", "0.707107" }, { "Pan", "1" } } },
        { "an event list beside", { mixer (0, 1.0f, 0.0f), listOf (ids::eventList, {}) }, {} },
        { "a neutral curve of shape A",
          { mixer (0, 1.0f, 0.0f), curveList (curveRecord (0, 0, 0x40000000, 0x3F800000, 0x3F800000)) },
          { { "Volume", "1" }, { "Pan", "0.5" } } },
        { "a neutral curve of shape B",
          { mixer (0, 1.0f, 0.0f), curveList (curveRecord (1, 0xBF800000, 0x3F800000, 0, 0)) },
          { { "Volume", "1" }, { "Pan", "0.5" } } },
        { "minus zero in shape A",
          { mixer (0, 1.0f, 0.0f), curveList (curveRecord (0, 0x80000000, 0x40000000, 0x3F800000, 0x3F800000)) }, {} },
        { "two mixer lists", { mixer (0, 1.0f, 0.0f), mixer (0, 1.0f, 0.0f) }, {} },
    };
    for (const auto& c : cases)
    {
        const auto project = trackProject (c.children);
        ASSERT_TRUE (project.ok) << c.what;
        const auto track = project.chunks[project.top.back()].children.front();
        EXPECT_EQ (valuesOf (convertAcidTrackMixer (project, track)), c.values) << c.what;
    }

    // The set holds the bus numbers known to the project. 0x80000000 is in it to show that numbers
    // are handled unsigned: read as signed, the id would come out negative.
    const std::set<std::uint32_t> buses { 2, 0x80000000u };
    const auto destinationOf = [&] (std::vector<Chunk> children) {
        const auto project = trackProject (std::move (children));
        return acidTrackDestination (project, project.chunks[project.top.back()].children.front(), buses);
    };
    // The event list that withholds volume and pan does not withhold the destination. Bus 0 and a
    // bus missing from the set give an empty text, so a track cannot point at a channel that is
    // not in the document.
    EXPECT_EQ (destinationOf ({ mixer (2, 1.0f, 0.0f), listOf (ids::eventList, {}) }), "acid_bus_2");
    EXPECT_EQ (destinationOf ({ mixer (0x80000000u, 1.0f, 0.0f) }), "acid_bus_2147483648");
    EXPECT_EQ (destinationOf ({ mixer (0, 1.0f, 0.0f) }), "");
    EXPECT_EQ (destinationOf ({ mixer (3, 1.0f, 0.0f) }), "");
}

TEST (AcidMixer, busesNeedOneRecordEachAndANameStoredTwice)
{
    // The fixed fields fill 100 bytes and the texts follow, each closed by a zero unit. With
    // closeLast false the last text runs to the end of the payload without one.
    const auto busWithText = [] (std::uint32_t number, const std::vector<std::string>& texts, bool closeLast) {
        Bytes payload (100, 0);
        put (payload, 8, 3, 4);
        put (payload, 16, number, 4);
        putF64 (payload, 20, 0.5);
        putF32 (payload, 96, 0.5f);
        for (std::size_t i = 0; i < texts.size(); ++i)
        {
            append (payload, utf16 (texts[i]));
            if (i + 1 < texts.size() || closeLast)
                payload.insert (payload.end(), { 0, 0 });
        }
        return plain (ids::busRecord, payload);
    };
    // Bus 4 appears twice, so neither record can be trusted over the other and both go; number 0
    // goes as well. That leaves 7, 8, 9 and 10. Bus 8 has two different texts and bus 9 a single
    // unclosed one, so both stay as buses but without a name.
    const auto project = parse (fileOf ({ listOf (
        ids::busList, { busWithText (4, { "A", "A" }, true), busWithText (4, { "B", "B" }, true),
                        busWithText (0, { "Zero", "Zero" }, true), busWithText (7, { "Reverb", "Reverb" }, true),
                        busWithText (8, { "Reverb", "Delay" }, true), busWithText (9, { "Reverb" }, false),
                        busWithText (10, { "Verb", "Verb" }, true) }) }));
    ASSERT_TRUE (project.ok);
    const auto buses = readAcidBuses (project);
    ASSERT_EQ (buses.size(), 4u);
    EXPECT_EQ (buses[0].number, 7u);
    EXPECT_EQ (buses[0].name, std::optional<std::string> ("Reverb"));
    EXPECT_EQ (buses[1].name, std::nullopt);
    EXPECT_EQ (buses[2].name, std::nullopt);
    EXPECT_EQ (buses[0].volume, std::optional<double> (0.5));
    EXPECT_EQ (buses[0].pan, std::optional<double> (0.75));

    // Whatever a bus lacks is left out and not written empty: the second has no name attribute and
    // no Volume element. Its number is the largest 32-bit value and must be printed unsigned.
    const auto channels = convertAcidBuses ({ buses[0], AcidBus { 0xFFFFFFFFu, std::nullopt, std::nullopt, 0.5 } });
    ASSERT_EQ (channels.size(), 2u);
    EXPECT_EQ (channels[0].attributes,
               (XmlAttributes { { "id", "acid_bus_7" }, { "role", "submix" }, { "name", "Reverb" } }));
    EXPECT_EQ (valuesOf (channels[0].children),
               (std::vector<std::pair<std::string, std::string>> { { "Volume", "0.5" }, { "Pan", "0.75" } }));
    EXPECT_EQ (channels[1].attributes, (XmlAttributes { { "id", "acid_bus_4294967295" }, { "role", "submix" } }));
    EXPECT_EQ (valuesOf (channels[1].children), (std::vector<std::pair<std::string, std::string>> { { "Pan", "0.5" } }));
    EXPECT_EQ (acidMixerNumberText (std::nan ("")), "");
}

// Uses the same chunk id as a bus but writes 5 at offset 8, where the buses above have 3. The
// before value is the unit directly in front of the text area, so a test can make the first text
// look like the tail of a longer one.
Chunk instrumentWith (const Bytes& area, std::uint16_t before = 0)
{
    Bytes payload (100, 0);
    put (payload, 8, 5, 4);
    put (payload, 98, before, 2);
    append (payload, area);
    // Grows a short payload to 104 bytes with zeros; the max keeps a longer one from being cut.
    payload.resize (std::max<std::size_t> (payload.size(), 104), 0);
    return plain (ids::busRecord, payload);
}

// The number beside each text is the count of zero units behind it, two bytes each. One unit
// merely closes the text; more of them make a gap before the next.
Bytes texts (const std::vector<std::pair<std::string, int>>& parts)
{
    Bytes out;
    for (const auto& [text, zeros] : parts)
    {
        append (out, utf16 (text));
        out.insert (out.end(), (std::size_t) zeros * 2, 0);
    }
    return out;
}

TEST (AcidPlugins, instrumentsNeedTheirNameTwice)
{
    // The plugin state is appended as single bytes, not as UTF-16. Its "VST3PluginState" mark sets
    // the format to vst3 although the name says nothing of it.
    auto vst3 = texts ({ { "Synth", 1 }, { "Synth", 12 } });
    const std::string state = "VC2!abcdeVST3PluginState";
    vst3.insert (vst3.end(), state.begin(), state.end());
    // Three of the six become devices. The first has its name twice and then a channel name; in
    // the second the gap of 5 units is too wide for "Track 1" to count as the channel. "Synth2" is
    // not the same name, a nonzero unit before the text spoils the fourth, and the last is an
    // ordinary bus.
    const auto project = parse (fileOf ({ listOf (
        ids::busList, { instrumentWith (texts ({ { "Synth", 1 }, { "Synth", 2 }, { "Track 1", 1 } })),
                        instrumentWith (texts ({ { "Synth", 1 }, { "Synth", 5 }, { "Track 1", 1 } })),
                        instrumentWith (texts ({ { "Synth", 1 }, { "Synth2", 1 } })),
                        instrumentWith (texts ({ { "Synth", 1 }, { "Synth", 1 } }), 1), instrumentWith (vst3),
                        busRecord ({ 3, "Bus", 1, 0 }) }) }));
    ASSERT_TRUE (project.ok);
    std::vector<ProjectDevice> devices;
    readAcidInstruments (project, devices);
    ASSERT_EQ (devices.size(), 3u);
    EXPECT_EQ (devices[0].name, "Synth");
    EXPECT_EQ (devices[0].channel, "Track 1");
    EXPECT_EQ (devices[0].role, std::optional<std::string> ("instrument"));
    EXPECT_EQ (devices[0].format, "unknown");
    // An instrument here belongs to no track and has no place in an effect chain, so both
    // optionals stay empty; its channel is given as a name.
    EXPECT_FALSE (devices[0].track);
    EXPECT_FALSE (devices[0].slot);
    EXPECT_EQ (devices[1].channel, "");
    EXPECT_EQ (devices[2].format, "vst3");
    EXPECT_EQ (devices[2].channel, "");
}

TEST (AcidPlugins, effectEntriesAreFoundByTheirGuidPair)
{
    auto chain = effectChain ({ { "EQ (VST3)", 0 }, { "Bad", 1 }, { "Comp (vst3)", 2 } });
    // The second name: a lone low half in place of its first unit.
    const auto second = 16 + 8 + 20 + 16 + 16 + 8;
    // The offset passes the first entry, 16 GUID bytes, 8 more, 20 for the nine letters and
    // closing zero of "EQ (VST3)" and 16 for the GUID again, then the 16 + 8 in front of the
    // second name. The GUID pair stays whole, so the entry is still found and its name alone is
    // unreadable.
    put (chain.payload, second, 0xDC00, 2);
    // An entry framed by zeros, or by the GUID that follows, has the right shape but is no effect.
    // Such entries must give neither a device nor a count of something unreadable.
    Bytes zeros (16, 0);
    Bytes excluded { 0x31, 0xD1, 0x73, 0x38, 0x0F, 0x2D, 0xD3, 0x11, 0x87, 0xC0, 0x00, 0xC0, 0x4F, 0x8E, 0xF3, 0x5F };
    // An entry is a GUID, 8 bytes, a text and the same GUID again. The 6 written into those bytes
    // is the length of "Ab" with its closing zero, three units of two bytes.
    const auto entryOf = [] (const Bytes& guid) {
        Bytes out = guid;
        Bytes rest (8, 0);
        put (rest, 4, 6, 4);
        append (out, rest);
        append (out, utf16 ("Ab"));
        out.insert (out.end(), { 0, 0 });
        append (out, guid);
        return out;
    };
    auto blanks = plain (ids::effectChain, entryOf (zeros));
    append (blanks.payload, entryOf (excluded));
    const auto project =
        trackProject ({ listOf (ids::trackExtras, { chain }), blanks });
    ASSERT_TRUE (project.ok);
    std::vector<ProjectDevice> devices;
    std::uint64_t unreadable = 0;
    readAcidTrackEffects (project, project.chunks[project.top.back()].children.front(), "acid_track_3", devices,
                          unreadable);
    // The unreadable middle entry is counted and skipped, but the one behind it keeps slot 2 and
    // does not move up.
    ASSERT_EQ (devices.size(), 2u);
    EXPECT_EQ (unreadable, 1u);
    EXPECT_EQ (devices[0].name, "EQ (VST3)");
    EXPECT_EQ (devices[0].format, "vst3");
    EXPECT_EQ (devices[0].slot, std::optional<std::int32_t> (0));
    EXPECT_EQ (devices[0].enabled, std::optional<bool> (true));
    EXPECT_EQ (devices[0].track, std::optional<std::string> ("acid_track_3"));
    EXPECT_EQ (devices[0].role, std::optional<std::string> ("audioFX"));
    EXPECT_EQ (devices[1].name, "Comp (vst3)");
    // The mark in the name is matched with its case: "(VST3)" gives vst3 and "(vst3)" does not.
    EXPECT_EQ (devices[1].format, "unknown");
    EXPECT_EQ (devices[1].slot, std::optional<std::int32_t> (2));
    // This tests the optional itself: whether the effect is on is unknown here, which is not the
    // same as being switched off.
    EXPECT_FALSE (devices[1].enabled);
}

TEST (AcidTracks, aNestedMediaListIsWalkedTwiceAndFlagsFollowTheirEntry)
{
    // An entry stores its kind at offset 8, the byte length of its text at 20 and the text from 36
    // on.
    const auto entry = [] (std::int32_t kind, const std::string& text) {
        const auto units = utf16 (text);
        Bytes payload (36, 0);
        put (payload, 8, (std::uint32_t) kind, 4);
        put (payload, 20, units.size(), 4);
        append (payload, units);
        return plain (ids::mediaEntry, payload);
    };
    const auto project = trackProject ({ listOf (
        ids::mediaList, { entry (2, "a.wav"), timeFlagList (true),
                          listOf (ids::mediaList, { entry (4, "Bass"), entry (2, "b.wav"), timeFlagList (false) }),
                          plain (ids::mediaEntry, Bytes (10, 0)) }) });
    ASSERT_TRUE (project.ok);
    auto media = readAcidMediaList (project, project.chunks[project.top.back()].children.front());
    // The outer walk takes in everything below the outer list, the nested entries included, giving
    // 4; then the nested list is walked by itself and gives its 2 again. Events name their media
    // by index into this sequence, so the repeats must be kept for later indices to hit the right
    // entry.
    ASSERT_EQ (media.size(), 6u);
    const std::vector<std::string> order { "a.wav", "Bass", "b.wav", "", "Bass", "b.wav" };
    for (std::size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ (media.at (i)->text, order[i]) << i;
    // A time flag belongs to the entry just before it: true goes to "a.wav" and false to "b.wav",
    // while "Bass", followed by another entry, has none.
    EXPECT_EQ (media.at (0)->timeFlag, std::optional<bool> (true));
    EXPECT_EQ (media.at (1)->timeFlag, std::nullopt);
    EXPECT_EQ (media.at (2)->timeFlag, std::optional<bool> (false));
    // The entry of 10 bytes is too short to read but still takes index 3, with kind 0 and no text.
    // Leaving it out would shift the entries behind it. Index 6 is past the end and gives nothing.
    EXPECT_EQ (media.at (3)->kind, 0);
    EXPECT_EQ (media.at (1)->kind, 4);
    EXPECT_FALSE (media.at (6));
}

// The default limits on notes and clips are far above what these plans hold, so a test meets a
// limit when it passes one itself.
AcidConversion convert (const AcidProjectPlan& plan, std::size_t notes = 1000000, std::size_t clips = 100000)
{
    const auto written = test::writeAcidProject (plan);
    const auto project = parseAcidProject (written.bytes.data(), written.bytes.size());
    EXPECT_TRUE (project.ok) << project.error;
    return convertAcidProject (project, notes, clips);
}

// Gives 0 when no finding has the code and -1 when there is one without a count, so a test can
// tell the two apart. The first match decides.
std::int64_t countOf (const AcidConversion& conversion, const std::string& code)
{
    for (const auto& finding : conversion.findings)
        if (finding.code == code)
            return finding.count.value_or (-1);
    return 0;
}

// The result points into the node, so the conversion that owns the document must outlive it. It is
// null when no child has the name; tests that dereference it at once rely on the element being
// there.
const XmlNode* child (const XmlNode& node, const char* name)
{
    for (const auto& c : node.children)
        if (c.name == name)
            return &c;
    return nullptr;
}

TEST (AcidTracks, eventsBecomeClipsOrAreCounted)
{
    // One track with nine events, of which three become clips and six are counted, so that each
    // reason for refusing an event occurs once. An event gives position, length, offset into the
    // source, pitch, whether it uses the track file, the media index and, if set, a payload size
    // of its own.
    AcidProjectPlan plan;
    test::AcidTrackPlan track;
    track.name = "Loops";
    track.longHeader = true;
    track.trackFile = "C:\\Loops\\drum.wav";
    track.media = { { 2, "kick.wav", true }, { 4, "Missing", {} }, { 7, "odd", {} }, { 4, "Twice", {} }, { 2, "", {} } };
    track.events = {
        { 49152, 24576, 0, 0, true, 0, {} },     // track file: time 2, duration 1
        { 0, 10000000, 15000000, 0.5, false, 0, {} }, // time-based: one second at 120 is 2 beats
        { 0, 24576, 0, 0, false, 5, {} },        // media index past the list
        { 0, 0, 0, 0, true, 0, {} },            // length 0
        { 0, 24576, 0, 0, false, 0, 120 },       // a payload of 120 bytes
        { 0, 24576, 0, 0, false, 1, {} },        // MIDI data of no such name
        { 0, 24576, 0, 0, false, 2, {} },        // kind 7
        { 0, 24576, 0, 0, false, 3, {} },        // MIDI data of a name stored twice
        { 24576, 24576, 0, std::nan (""), false, 4, {} }, // audio without a path
    };
    // Two data chunks share one name, so an event asking for "Twice" cannot be matched to either
    // and is counted as unreadable.
    plan.pool = { { "Twice", { { 0, 60, 100, 10, 0x90 } }, {}, 32 }, { "Twice", { { 0, 60, 100, 10, 0x90 } }, {}, 32 } };
    plan.tracks = { track };
    const auto conversion = convert (plan);
    // The six are the index past the list, length 0, the 120-byte payload, the missing MIDI name,
    // the unknown kind 7 and the name stored twice. The pitch count of 2 comes from 0.5 and from
    // the NaN, since neither is 0.
    EXPECT_EQ (countOf (conversion, "acid_clips_unlesbar"), 6);
    EXPECT_EQ (countOf (conversion, "acid_tonhoehe_nicht_uebernommen"), 2);
    EXPECT_EQ (countOf (conversion, "acid_clipquelle_unbekannt"), 0);
    const auto* lanes = child (*child (conversion.document, "Arrangement"), "Lanes");
    ASSERT_NE (lanes, nullptr);
    const auto& clips = lanes->children.at (0).children;
    ASSERT_EQ (clips.size(), 3u);
    EXPECT_EQ (clips[0].attributes, (XmlAttributes { { "time", "2" }, { "duration", "1" }, { "contentTimeUnit", "seconds" } }));
    // Time-based lengths and offsets are in units of 100 nanoseconds: 10000000 is one second, 2
    // beats at the plan's tempo, and 15000000 is the playStart of 1.5 seconds.
    EXPECT_EQ (clips[1].attributes, (XmlAttributes { { "time", "0" },
                                                     { "duration", "2" },
                                                     { "contentTimeUnit", "seconds" },
                                                     { "playStart", "1.5" } }));
    // The audio clip without a path has a reference too, with an empty source. The user can then
    // still be told which clip lacks its file; clipIndex says which clip of the track it is.
    ASSERT_EQ (conversion.audioReferences.size(), 3u);
    EXPECT_EQ (conversion.audioReferences[0].source, "C:\\Loops\\drum.wav");
    EXPECT_EQ (conversion.audioReferences[1].clipIndex, 1u);
    EXPECT_EQ (conversion.audioReferences[1].start, 1.5);
    EXPECT_EQ (conversion.audioReferences[2].source, "");
    const auto* track0 = child (*child (conversion.document, "Structure"), "Track");
    // The track is marked for notes as well as audio although no note clip came through, so the
    // content type does not follow from the clips that remain.
    EXPECT_EQ (attributeText (*track0, "contentType"), std::optional<std::string> ("notes audio"));

    // A long header without a track file: its 112-byte events are kept empty and counted.
    AcidProjectPlan bare;
    test::AcidTrackPlan empty;
    empty.longHeader = true;
    empty.events = { { 0, 24576, 0, 0, true, 0, {} } };
    bare.tracks = { empty };
    const auto plainClips = convert (bare);
    EXPECT_EQ (countOf (plainClips, "acid_clipquelle_unbekannt"), 1);
    EXPECT_TRUE (plainClips.audioReferences.empty());
    const auto* only = child (*child (plainClips.document, "Arrangement"), "Lanes");
    // With no source known the clip keeps its place and length but carries no contentTimeUnit, as
    // there is no content to measure.
    EXPECT_EQ (only->children.at (0).children.at (0).attributes, (XmlAttributes { { "time", "0" }, { "duration", "1" } }));
}

TEST (AcidConversion, theDocumentHoldsTracksBusesAndTempo)
{
    struct Case
    {
        const char* what;
        std::optional<std::uint32_t> tempo;
        std::uint32_t ticks;
        std::uint16_t numerator, denominator;
        std::optional<std::string> value;
        bool metre;
        std::int64_t tempoFinding, metreFinding;
    };
    // The value is 60000000 / tempo: 523560 gives 114.60005, written as 114.6, and 4294967295
    // gives 0.01397, written as 0.014. A wrong tick rate or tempo 0 drops the metre too, but just
    // the tempo is reported. A bad metre leaves the tempo alone; the denominator must be a power
    // of two, with 64 accepted and 128 not, and the numerator may reach 255.
    const Case cases[] = {
        { "120", 500000, 24576, 4, 4, "120", true, 0, 0 },
        { "114.6", 523560, 24576, 7, 8, "114.6", true, 0, 0 },
        { "one microsecond", 1, 24576, 3, 4, "60000000", true, 0, 0 },
        { "slowest", 4294967295u, 24576, 255, 64, "0.014", true, 0, 0 },
        { "another tick rate", 500000, 960, 4, 4, std::nullopt, false, 1, 0 },
        { "tempo 0", 0, 24576, 4, 4, std::nullopt, false, 1, 0 },
        { "no record", std::nullopt, 24576, 4, 4, std::nullopt, false, 1, 0 },
        { "denominator 0", 500000, 24576, 4, 0, "120", false, 0, 1 },
        { "denominator 3", 500000, 24576, 7, 3, "120", false, 0, 1 },
        { "denominator 128", 500000, 24576, 4, 128, "120", false, 0, 1 },
        { "numerator 256", 500000, 24576, 256, 4, "120", false, 0, 1 },
    };
    for (const auto& c : cases)
    {
        AcidProjectPlan plan;
        plan.tempo = c.tempo;
        plan.ticksPerBeat = c.ticks;
        plan.numerator = c.numerator;
        plan.denominator = c.denominator;
        const auto conversion = convert (plan);
        const auto* transport = child (conversion.document, "Transport");
        ASSERT_NE (transport, nullptr) << c.what;
        const auto* tempo = child (*transport, "Tempo");
        // An absent Tempo element and an absent value both come out as an empty optional, which is
        // what the rows without a tempo expect.
        EXPECT_EQ (tempo ? attributeText (*tempo, "value") : std::nullopt, c.value) << c.what;
        EXPECT_EQ (child (*transport, "TimeSignature") != nullptr, c.metre) << c.what;
        EXPECT_EQ (countOf (conversion, "acid_tempo_unbekannt"), c.tempoFinding) << c.what;
        EXPECT_EQ (countOf (conversion, "acid_taktart_unbekannt"), c.metreFinding) << c.what;
        EXPECT_EQ (child (conversion.document, "Arrangement"), nullptr) << c.what;
    }

    AcidProjectPlan plan;
    plan.version.reset();
    plan.tempoChanges = { { 98304, 400000 } };
    test::AcidTrackPlan muted;
    muted.name = "Muted";
    muted.muted = true;
    muted.volume = 0.5f;
    muted.pan = 0.0f;
    muted.bus = 3;
    // A track without a header still gets its id and an empty name, so the ids of the tracks keep
    // matching their order in the file. The missing header is reported once as a finding.
    test::AcidTrackPlan headless;
    headless.header = false;
    headless.bus = 9;
    plan.tracks = { muted, headless };
    plan.buses = { { 3, "Verb", 1, 0 } };
    const auto conversion = convert (plan);
    const auto& document = conversion.document;
    EXPECT_EQ (child (document, "Application")->attributes, (XmlAttributes { { "name", "ACID" }, { "version", "0" } }));
    const auto* structure = child (document, "Structure");
    // The two tracks come first and the bus channel after them.
    ASSERT_EQ (structure->children.size(), 3u);
    const auto& first = structure->children[0];
    EXPECT_EQ (first.attributes, (XmlAttributes { { "id", "acid_track_0" }, { "name", "Muted" } }));
    ASSERT_EQ (first.children.size(), 1u);
    EXPECT_EQ (first.children[0].attributes, (XmlAttributes { { "destination", "acid_bus_3" } }));
    // The pan of 0 is the middle and becomes 0.5. The mute is written before the volume, and the
    // comparison depends on that order.
    EXPECT_EQ (valuesOf (first.children[0].children),
               (std::vector<std::pair<std::string, std::string>> { { "Mute", "true" }, { "Volume", "0.5" }, { "Pan", "0.5" } }));
    // Bus 9 is not among the buses.
    EXPECT_EQ (structure->children[1].attributes, (XmlAttributes { { "id", "acid_track_1" }, { "name", "" } }));
    EXPECT_EQ (structure->children[2].name, "Channel");
    // Tempo changes without clips: only the empty tempo automation.
    const auto* arrangement = child (document, "Arrangement");
    ASSERT_NE (arrangement, nullptr);
    ASSERT_EQ (arrangement->children.size(), 1u);
    EXPECT_EQ (arrangement->children[0].name, "TempoAutomation");
    ASSERT_FALSE (conversion.findings.empty());
    // The version finding must stand at the front of the list and carries the version number as
    // its detail, 0 when there was no version chunk.
    EXPECT_EQ (conversion.findings[0].code, "acid_version_unbekannt");
    EXPECT_EQ (conversion.findings[0].detail, "0");
    EXPECT_EQ (countOf (conversion, "acid_spurkopf_unlesbar"), 1);
}

TEST (AcidConversion, pooledNotesAreConvertedOnceAndCountedAgainstTheBudget)
{
    AcidProjectPlan plan;
    test::AcidTrackPlan keys;
    keys.media = { { 4, "Riff", {} }, { 4, "Empty", {} } };
    // Four events, four beats apart, share the data "Riff"; the fifth uses "Empty", whose one
    // event has velocity 0 and so gives no note.
    for (int i = 0; i < 4; ++i)
        keys.events.push_back ({ (std::uint64_t) i * 24576 * 4, 24576 * 4, 0, 0, false, 0, {} });
    keys.events.push_back ({ 0, 24576, 0, 0, false, 1, {} });
    plan.tracks = { keys };
    plan.pool = { { "Riff", { { 0, 60, 100, 100, 0x90 }, { 100, 62, 100, 100, 0x80 }, { 200, 64, 100, 100, 0x90 } }, {}, 32 },
                  { "Empty", { { 0, 60, 0, 100, 0x90 } }, {}, 32 } };
    const auto whole = convert (plan);
    ASSERT_TRUE (whole.failure.empty());
    const auto& clips = child (*child (whole.document, "Arrangement"), "Lanes")->children.at (0).children;
    ASSERT_EQ (clips.size(), 4u);
    // Each of the four clips has its own two notes although the data behind them is the same. The
    // event on "Empty" makes no clip and is counted instead.
    EXPECT_EQ (clips[3].children.at (0).children.size(), 2u);
    // Counted per event that names the data.
    EXPECT_EQ (countOf (whole, "acid_ereignisse_nicht_gelesen"), 5);
    EXPECT_EQ (countOf (whole, "acid_clips_ohne_noten"), 1);

    struct Case
    {
        std::size_t notes, clips;
        std::string failure;
    };
    // The budget counts notes as written into the document: 4 clips of 2 notes are 8. A limit
    // equal to the number is still kept; one below it stops the conversion with a text that names
    // the limit.
    const Case cases[] = { { 8, 4, "" }, { 7, 4, "Zu viele Noten: mehr als 7" }, { 8, 3, "Zu viele Clips: mehr als 3" } };
    for (const auto& c : cases)
        EXPECT_EQ (convert (plan, c.notes, c.clips).failure, c.failure) << c.notes << " " << c.clips;
}

// Every chunk cut at its boundaries and one byte past them, every size and
// length raised by one: the parser's text when the frame breaks, otherwise a
// conversion, never a crash.
TEST (AcidFile, damagedFilesFailCleanlyOrConvert)
{
    // The plan has something for each reader: a track file, audio and MIDI media, an effect, a
    // bus, an instrument and a tempo change. Damage to any of these parts thus has something to
    // hit.
    AcidProjectPlan plan;
    plan.tempoChanges = { { 24576, 400000 } };
    test::AcidTrackPlan audio;
    audio.name = "Drums";
    audio.longHeader = true;
    audio.trackFile = "drum.wav";
    audio.timeFlag = false;
    audio.media = { { 2, "kick.wav", true }, { 4, "Riff", {} } };
    audio.events = { { 0, 24576, 0, 0, true, 0, {} }, { 24576, 10000000, 0, 0, false, 0, {} }, { 0, 24576, 0, 0, false, 1, {} } };
    audio.volume = 0.5f;
    audio.bus = 2;
    audio.effects = { { "EQ (VST3)", 0 } };
    plan.tracks = { audio };
    plan.pool = { { "Riff", { { 0, 60, 100, 100, 0x90 } }, {}, 32 } };
    plan.buses = { { 2, "Verb", 1, 0 } };
    plan.instruments = { { "Synth", "Keys", true } };
    const auto written = test::writeAcidProject (plan);
    const auto intact = parseAcidProject (written.bytes.data(), written.bytes.size());
    ASSERT_TRUE (intact.ok);
    // The undamaged file is the baseline: two devices, two audio references and no findings. The
    // last loop depends on it, since there any finding or another number of devices is put down to
    // the damage.
    const auto intactConversion = convertAcidProject (intact, 1000, 1000);
    ASSERT_EQ (intactConversion.devices.size(), 2u);
    ASSERT_EQ (intactConversion.audioReferences.size(), 2u);
    EXPECT_TRUE (intactConversion.findings.empty());

    // The damaged copies are sorted by what must happen to them. Those in frames must fail to
    // parse, those in sizes may do either, and those in payloads must parse because the chunk tree
    // is untouched. A cut at the full length is skipped, as it would be the intact file.
    std::vector<Bytes> frames, payloads;
    for (const auto boundary : written.boundaries)
        for (const auto cut : { boundary, boundary + 1 })
            if (cut < written.bytes.size())
                frames.emplace_back (written.bytes.begin(), written.bytes.begin() + (std::ptrdiff_t) cut);
    std::vector<Bytes> sizes;
    for (const auto field : written.sizeFields)
    {
        auto bytes = written.bytes;
        ++bytes[field];
        // A list raised by one leaves a byte that cannot be a chunk.
        (std::memcmp (bytes.data() + field - 16, "list", 4) == 0 ? frames : sizes).push_back (bytes);
    }
    for (const auto field : written.lengthFields)
    {
        auto bytes = written.bytes;
        ++bytes[field];
        payloads.push_back (bytes);
    }
    // If the writer recorded no offsets, the loops below would run over nothing and pass. These
    // lower limits make sure that there is something to test.
    ASSERT_GT (frames.size(), 60u);
    ASSERT_GT (payloads.size(), 20u);
    for (const auto& bytes : frames)
    {
        // A cut leaves the length the header states behind.
        const auto parsed = parseAcidProject (bytes.data(), bytes.size());
        EXPECT_FALSE (parsed.ok) << bytes.size();
        EXPECT_TRUE (parsed.error == "not an ACID project" || parsed.error == "corrupt ACID block tree") << parsed.error;
    }
    // A plain chunk raised by one either breaks the alignment or takes a
    // padding byte into its payload.
    for (const auto& bytes : sizes)
    {
        const auto parsed = parseAcidProject (bytes.data(), bytes.size());
        if (! parsed.ok)
        {
            EXPECT_EQ (parsed.error, "corrupt ACID block tree");
        }
        else
        {
            // A failure text is for exceeded limits. Damage has to show up as findings, so with
            // limits of 1000 it must stay empty.
            EXPECT_TRUE (convertAcidProject (parsed, 1000, 1000).failure.empty());
        }
    }
    int counted = 0;
    for (const auto& bytes : payloads)
    {
        const auto parsed = parseAcidProject (bytes.data(), bytes.size());
        // The lengths raised here lie inside payloads, so a parse failure would mean that the tree
        // parser looks at contents which are the readers' business.
        ASSERT_TRUE (parsed.ok);
        const auto conversion = convertAcidProject (parsed, 1000, 1000);
        EXPECT_TRUE (conversion.failure.empty());
        EXPECT_EQ (conversion.document.name, "Project");
        if (! conversion.findings.empty() || conversion.devices.size() != 2u)
            ++counted;
    }
    // Most raised lengths break a text or a record and are counted.
    EXPECT_GT (counted, (int) payloads.size() / 2);
}
} // namespace
} // namespace sarnik
