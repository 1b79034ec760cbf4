// The editable event list, its strict parser and writer, the template checks
// and the small event operations every part of the FL Studio writer uses.

#include "Core/Export/FlStudio/FlWriter.h"
#include "Core/Readers/FlStudio/FlpEventStream.h"
#include "Core/Readers/FlStudio/FlpTestStreams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>

namespace
{
using namespace sarnik;
using fltest::Bytes;
using fltest::FlpStream;

// Checks with EXPECT, so a parse error is recorded but the caller goes on with whatever list came
// back. On failure that list is empty, which is why the round trip below asserts it holds events
// before using it.
FlEventList parsed (const FlBytes& bytes)
{
    auto result = FlpEventStreamParser (bytes);
    EXPECT_EQ (result.error, "");
    return result.events;
}

/** The index of the first event with the id, or -1. */
int indexOf (const FlEventList& events, std::uint8_t id)
{
    for (std::size_t i = 0; i < events.size(); ++i)
        if (events[i].id == id)
            return (int)i;
    return -1;
}

TEST (FlTemplates, EachTemplateParsedAndWrittenBackGivesItsBytes)
{
    const auto& set = flTemplateSet();
    for (const auto* bytes : {&set.empty, &set.audio, &set.sampler, &set.synth, &set.tempo})
    {
        const auto events = parsed (*bytes);
        ASSERT_FALSE (events.empty());
        // The writer puts the channel count it is given into the header, so the count is read back
        // from bytes 10 and 11, low byte first. Any other number would break the byte comparison
        // below.
        const std::uint32_t channels = (*bytes)[10] | ((*bytes)[11] << 8);
        EXPECT_EQ (writeFlEventStream (*bytes, events, channels), *bytes);

        // The import reader takes them as FL Studio 25 files at 96 ticks per quarter note.
        const auto read = readFlpEventStream (bytes->data(), bytes->size());
        ASSERT_TRUE (read.events.has_value()) << read.error;
        EXPECT_EQ (read.events->ppq, 96);
        EXPECT_EQ (read.events->version.major, 25u);
    }
}

TEST (FlTemplates, TheEmptyTemplateHoldsWhatTheWritersTake)
{
    const auto events = parsed (flTemplateSet().empty);
    std::map<std::uint8_t, int> count;
    // operator[] starts a missing id at zero, so an event that is absent shows up below as a wrong
    // count rather than as a failed lookup.
    for (const auto& event : events)
        ++count[event.id];
    EXPECT_EQ (count[0x40], 1);
    EXPECT_EQ (count[0xD8], 1);
    EXPECT_EQ (count[0x63], 1);
    EXPECT_EQ (count[0xE2], 3);
    EXPECT_EQ (count[0xEE], 500);
    EXPECT_EQ (count[0x2B], 500);
    EXPECT_EQ (count[0xEC], 18);
    EXPECT_EQ (count[0x62], 180);
    EXPECT_EQ (count[0xE1], 1);
    // Project events up to 0xD8, then 0xE2, the channel block up to 0x63, 0xF1, 0x24 and the empty 0xE9.
    const auto d8 = indexOf (events, 0xD8);
    EXPECT_LT (indexOf (events, 0x9C), d8);
    EXPECT_LT (indexOf (events, 0xED), d8);
    EXPECT_EQ (events[(std::size_t)indexOf (events, 0xED)].payload.size(), 16u);
    EXPECT_GT (indexOf (events, 0x40), indexOf (events, 0xE2));
    const auto e9 = indexOf (events, 0xE9);
    // Counting back from the first 0xE9 pins the exact neighbours, not just their order: 0x63,
    // 0xF1, 0x24, 0xE9 with nothing in between. The channel bounds test further down depends on
    // this sequence.
    EXPECT_EQ (events[(std::size_t)e9 - 3].id, 0x63);
    EXPECT_EQ (events[(std::size_t)e9 - 2].id, 0xF1);
    EXPECT_EQ (events[(std::size_t)e9 - 1].id, 0x24);
    // An 0xE9 with a payload makes the template check refuse the project as not empty, so the
    // shipped template has to keep this one at zero bytes.
    EXPECT_TRUE (events[(std::size_t)e9].payload.empty());
    // The track name writer sets byte 46 of the 0xEE payloads that follow, so they need to be long
    // enough. The hand-built playlist in the last test uses the same 70 bytes.
    EXPECT_EQ (events[(std::size_t)e9 + 1].payload.size(), 70u);
    const auto& params = events[(std::size_t)indexOf (events, 0xE1)].payload;
    EXPECT_EQ (params.size(), 18u * 2u * 12u);
}

TEST (FlTemplates, TheDonorTemplatesLendTheirChannelBlocks)
{
    const auto& set = flTemplateSet();
    // The second argument decides which channel qualifies: 2 finds a block in the synth template
    // and none in the empty one. Finding nothing is reported as an empty list, so the ASSERTs
    // guard the subscripts after them.
    const auto sampler = cutFlChannelBlock (set.sampler, 0);
    ASSERT_FALSE (sampler.empty());
    EXPECT_GE (indexOf (sampler, 0xC4), 0);
    EXPECT_EQ (sampler[(std::size_t)indexOf (sampler, 0xDB)].payload.size(), 24u);
    EXPECT_EQ (sampler[(std::size_t)indexOf (sampler, 0x68)].payload.size(), 2u);
    // The cut clears bit 0 of byte 16 of a long plugin head.
    EXPECT_EQ (sampler[(std::size_t)indexOf (sampler, 0xD4)].payload[16] & 1, 0);

    const auto synth = cutFlChannelBlock (set.synth, 2);
    ASSERT_FALSE (synth.empty());
    EXPECT_GE (indexOf (synth, 0xC9), 0);
    EXPECT_GE (indexOf (synth, 0xD5), 0);
    EXPECT_TRUE (cutFlChannelBlock (set.empty, 2).empty());

    const auto audio = cutFlAudioChannelBlock (set.audio);
    ASSERT_FALSE (audio.empty());
    EXPECT_EQ (audio[1].payload[0], 4);
    // The sampler template has a channel that cutFlChannelBlock accepts, yet the audio cut refuses
    // it, so a wrong donor gives an empty list instead of a block of the wrong kind.
    EXPECT_TRUE (cutFlAudioChannelBlock (set.sampler).empty());

    const auto tempo = findFlAutomationChannel (set.tempo);
    ASSERT_FALSE (tempo.empty());
    EXPECT_GT (tempo[(std::size_t)indexOf (tempo, 0xEA)].payload.size(), 20u);
    EXPECT_TRUE (findFlAutomationChannel (set.synth).empty());
}

TEST (FlEventStream, AReplacedPayloadGetsTheShortestLength)
{
    // Lengths are stored seven bits at a time, lowest first, with the top bit set while more bytes
    // follow. 300 is 2 * 128 + 44, so it becomes 44 | 0x80 = 0xAC and then 0x02. The sizes 127,
    // 128 and 16384 sit where the prefix fills one byte, grows to two and grows to three.
    const struct
    {
        std::size_t size;
        Bytes length;
    } cases[] = {{0, {0x00}}, {127, {0x7F}}, {128, {0x80, 0x01}}, {300, {0xAC, 0x02}}, {16384, {0x80, 0x80, 0x01}}};
    const auto& base = flTemplateSet().empty;
    for (const auto& c : cases)
    {
        // The base supplies only the header here; its own events are replaced by the list passed
        // in, and the 3 becomes the channel count checked at byte 10.
        const auto bytes = writeFlEventStream (base, {makeFlDataEvent (0xD5, FlBytes (c.size, 7))}, 3);
        // 22 bytes of headers come first, then one id byte, the length prefix and the payload. A
        // payload of 300 bytes gives 22 + 1 + 2 + 300 = 325.
        ASSERT_EQ (bytes.size(), 22 + 1 + c.length.size() + c.size) << c.size;
        EXPECT_EQ (Bytes (bytes.begin() + 23, bytes.begin() + 23 + (long)c.length.size()), c.length) << c.size;
        EXPECT_EQ (bytes[10], 3);
        // The FLdt length sits in bytes 18 to 21, low byte first, and counts what follows the 22
        // header bytes: 303 for the 300-byte payload. It has to be recomputed on writing, as the
        // parser rejects a length that disagrees with the file size.
        const std::uint32_t dataLength = bytes[18] | (bytes[19] << 8) | (bytes[20] << 16) | (bytes[21] << 24);
        EXPECT_EQ (dataLength, bytes.size() - 22);
        EXPECT_EQ (parsed (bytes)[0].payload.size(), c.size);
    }
    // A base of 21 bytes is one short of the two headers, so there is nothing to copy them from
    // and the writer answers with no bytes at all.
    EXPECT_TRUE (writeFlEventStream (Bytes (21, 0), {}, 1).empty());
}

TEST (FlEventStream, KeptLengthBytesAreWrittenAsRead)
{
    // A length of 3 written in two bytes (0x83 0x00) stays two bytes.
    FlpStream stream;
    stream.raw ({0xD5, 0x83, 0x00, 1, 2, 3}).dword (0xAC, 0x01020304).byte (0x09, 1);
    const auto file = stream.file();
    const auto events = parsed (file);
    ASSERT_EQ (events.size(), 3u);
    // The prefix is kept exactly as read, next to the payload. Shortening it to 0x03 would be
    // equally valid but would change the file, and an unedited event has to come back byte for
    // byte.
    EXPECT_EQ (events[0].lengthPrefix, (Bytes{0x83, 0x00}));
    // 0xAC carries four bytes, as the import reader reads it; the next id follows them.
    EXPECT_EQ (events[1].payload, (Bytes{4, 3, 2, 1}));
    EXPECT_EQ (events[2].id, 0x09);
    EXPECT_EQ (writeFlEventStream (file, events, 0), file);
}

TEST (FlEventStream, DamagedContainersFailWithTheirTexts)
{
    const auto good = FlpStream().byte (0x09, 1).data (0xC7, fltest::ascii ("25.0")).file();
    // Lowering the low byte of the stored length makes it one less than the data present, while
    // the extra byte below makes the file longer than its unchanged length. Both directions must
    // fail, since the length has to match exactly.
    auto shortData = good;
    shortData[18] -= 1;
    auto longData = good;
    longData.push_back (0);
    auto badMagic = good;
    badMagic[0] = 'X';
    auto badHeaderLength = good;
    badHeaderLength[4] = 7;
    // The event cases fail at different steps. Five 0x80 bytes each promise another one, and the
    // parser gives up rather than read a sixth; a lone 0x80 promises a byte that is not there;
    // length 5 has two bytes left; and 0x9C needs four bytes without any prefix but finds two.
    const struct
    {
        const char* label;
        Bytes bytes;
        const char* error;
    } cases[] = {
        {"too short", Bytes (good.begin(), good.begin() + 21), "Invalid FL header"},
        {"magic", badMagic, "Invalid FL header"},
        {"header length", badHeaderLength, "Invalid FL header"},
        {"data one short", shortData, "FLdt length does not match file size"},
        {"trailing byte", longData, "FLdt length does not match file size"},
        {"six length bytes", FlpStream().raw ({0xD5, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00}).file(), "Invalid FL event length"},
        {"length past the end", FlpStream().raw ({0xD5, 0x80}).file(), "Invalid FL event length"},
        {"payload past the end", FlpStream().raw ({0xD5, 0x05, 1, 2}).file(), "FL event exceeds FLdt"},
        {"fixed payload past the end", FlpStream().raw ({0x9C, 1, 2}).file(), "FL event exceeds FLdt"},
    };
    for (const auto& c : cases)
    {
        const auto result = FlpEventStreamParser (c.bytes);
        EXPECT_EQ (result.error, c.error) << c.label;
        EXPECT_TRUE (result.events.empty()) << c.label;
    }
    // A data chunk without events is valid. An empty list alone therefore does not signal failure;
    // the error text has to be looked at.
    const auto empty = FlpEventStreamParser (FlpStream().file());
    EXPECT_EQ (empty.error, "");
    EXPECT_TRUE (empty.events.empty());
}

// Going through the writer gives the variant a matching FLdt length, so it parses and fails in the
// template check instead. The changes edit payloads without touching lengthPrefix, so the writer
// must not emit a prefix that no longer fits. The header count stays 1 whatever the change does.
FlBytes variantOfEmpty (const std::function<void (FlEventList&)>& change)
{
    auto events = flEmptyTemplateEvents();
    change (events);
    return writeFlEventStream (flTemplateSet().empty, events, 1);
}

TEST (FlTemplateCheck, VariantsOfTheEmptyTemplateFailWithTheirTexts)
{
    const auto replaceVersion = [] (const char* text)
    {
        // The inner lambda outlives the outer call, so it captures the pointer by value; the
        // literals it points to last for the whole program. The + 1 copies the terminating zero,
        // making "24.1.0" seven bytes.
        return [text] (FlEventList& events)
        {
            for (auto& event : events)
                if (event.id == 0xC7)
                    event.payload.assign (text, text + std::strlen (text) + 1);
        };
    };
    // The texts show which step refuses. Since the header still says one channel, the second 0x40
    // has to be noticed among the events. "25" fails because the dot is required as well. Removing
    // 0xD8 passes the emptiness check and fails only when the channel bounds are sought, and the
    // cut-off file passes on the parser's own text.
    const struct
    {
        const char* label;
        FlBytes bytes;
        const char* error;
    } cases[] = {
        {"two channels", variantOfEmpty ([] (FlEventList& e) { e.insert (e.begin() + indexOf (e, 0x63), makeFlValueEvent (0x40, 1)); }),
         "Template must be an empty FL Studio 25 project"},
        {"playlist not empty", variantOfEmpty ([] (FlEventList& e) { e[(std::size_t)indexOf (e, 0xE9)].payload.assign (80, 0); }),
         "Template must be an empty FL Studio 25 project"},
        {"version 24", variantOfEmpty (replaceVersion ("24.1.0")), "Template must be an empty FL Studio 25 project"},
        {"version 25 without dot", variantOfEmpty (replaceVersion ("25")), "Template must be an empty FL Studio 25 project"},
        {"creation time of 12 bytes", variantOfEmpty ([] (FlEventList& e) { e[(std::size_t)indexOf (e, 0xED)].payload.resize (12); }),
         "Template has no writable creation date event"},
        {"no 0x09", variantOfEmpty ([] (FlEventList& e) { e.erase (e.begin() + indexOf (e, 0x09)); }),
         "Template must be an empty FL Studio 25 project"},
        {"no 0xD8", variantOfEmpty ([] (FlEventList& e) { e.erase (e.begin() + indexOf (e, 0xD8)); }),
         "Template channel boundaries are not readable"},
        {"damaged", FlBytes (flTemplateSet().empty.begin(), flTemplateSet().empty.end() - 1), "FLdt length does not match file size"},
    };
    for (const auto& c : cases)
    {
        // The timeline is filled in as usable, and only the empty template is swapped while the
        // donors stay intact, so the expected text has to come from the template.
        auto timeline = ExportTimeline();
        timeline.ok = true;
        timeline.tempo = 120.0;
        timeline.numerator = timeline.denominator = 4;
        auto set = flTemplateSet();
        set.empty = c.bytes;
        const auto result = writeFlStudioProject (timeline, set, 0.0);
        EXPECT_EQ (result.error, c.error) << c.label;
        EXPECT_TRUE (result.bytes.empty()) << c.label;
    }
}

TEST (FlTemplateCheck, ChannelBoundsFollowTheAnchorEvents)
{
    ExportTimeline timeline;
    FlWriteState state (timeline, flTemplateSet(), 0.0);
    // The check runs before the bounds are sought, and both are asserted because the positions
    // they leave in the state are used as subscripts below.
    ASSERT_TRUE (checkFlTemplate (state));
    EXPECT_EQ (state.ppq, 96);
    ASSERT_TRUE (findFlChannelBounds (state));
    const auto& events = state.templateEvents;
    EXPECT_EQ (events[(std::size_t)state.firstD8].id, 0xD8);
    EXPECT_EQ (events[(std::size_t)state.first40].id, 0x40);
    EXPECT_EQ (events[(std::size_t)state.boundary].id, 0x63);
    EXPECT_EQ (events[(std::size_t)state.lastE9].id, 0xE9);
    // The block runs from the first 0x40 up to but not including the boundary event, so its size
    // is the plain difference of the two positions.
    EXPECT_EQ (state.channelBlock.size(), (std::size_t) (state.boundary - state.first40));

    // Without 0x63 the block runs up to the last 0xE9.
    auto set = flTemplateSet();
    set.empty = variantOfEmpty ([] (FlEventList& e) { e.erase (e.begin() + indexOf (e, 0x63)); });
    FlWriteState without (timeline, set, 0.0);
    ASSERT_TRUE (checkFlTemplate (without));
    ASSERT_TRUE (findFlChannelBounds (without));
    EXPECT_EQ (without.boundary, without.lastE9);
    // The boundary itself is left out again, so the last event is the one just before 0xE9. With
    // 0x63 gone, 0xF1 and 0x24 fall inside the block.
    EXPECT_EQ (without.channelBlock.back().id, 0x24);
}

TEST (FlEventOperations, BeatsBecomeTicksOrFail)
{
    // Beats times ppq is rounded to the nearest tick: 1.0052 * 96 = 96.4992 gives 96. 4294967295
    // is the largest 32-bit value and still passes; one tick more fails instead of wrapping to 0.
    // Negative, NaN and infinite beats and a ppq of 0 give no value.
    const struct
    {
        double beats;
        std::int32_t ppq;
        std::optional<std::uint32_t> ticks;
    } cases[] = {
        {2.5, 96, 240u},
        {1.0052, 96, 96u},
        {0.0, 96, 0u},
        {1.0 / 192.0, 96, 1u},  // 0.5 tick: halves away from zero
        {-0.1, 96, std::nullopt},
        {std::nan (""), 96, std::nullopt},
        {std::numeric_limits<double>::infinity(), 96, std::nullopt},
        {4294967295.0 / 96.0, 96, 4294967295u},
        {4294967296.0 / 96.0, 96, std::nullopt},
        {1.0, 0, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ (beatsToFlTicks (c.beats, c.ppq), c.ticks) << c.beats << " at " << c.ppq;
}

TEST (FlEventOperations, ValueEventsTakeTheWidthOfTheirId)
{
    // The id alone fixes the width: one byte for 0x21, two for 0x41, four for 0x94 and 0xAC, low
    // byte first. A value that does not fit loses its high bits, so 0x1FF in one byte becomes
    // 0xFF.
    const struct
    {
        std::uint8_t id;
        std::uint32_t value;
        Bytes payload;
    } cases[] = {{0x41, 3, {3, 0}}, {0x94, 5, {5, 0, 0, 0}}, {0x21, 4, {4}}, {0x21, 0x1FF, {0xFF}}, {0xAC, 1, {1, 0, 0, 0}}};
    for (const auto& c : cases)
    {
        const auto event = makeFlValueEvent (c.id, c.value);
        EXPECT_EQ (event.payload, c.payload) << (int)c.id;
        EXPECT_TRUE (event.lengthPrefix.empty());
    }
    // Setting a value keeps the payload's size. Three bytes take the low three and drop 0x0A; six
    // bytes take all four and the length stays six.
    auto event = makeFlDataEvent (0xD5, {1, 2, 3});
    setFlEventValue (event, 0x0A0B0C0D);
    EXPECT_EQ (event.payload, (Bytes{0x0D, 0x0C, 0x0B}));
    auto wide = makeFlDataEvent (0xD5, Bytes (6, 0));
    setFlEventValue (wide, 0x01020304);
    EXPECT_EQ (wide.payload, (Bytes{4, 3, 2, 1, 0, 0}));
}

TEST (FlEventOperations, TextsBecomeUtf16WithATerminator)
{
    // Code points above 0xFFFF become a surrogate pair: U+1F3B9 turns into D83C DFB9, stored low
    // byte first. Bytes that are not valid UTF-8 are kept one by one as their own unit, so a
    // cut-off E2 82 gives 00E2 and 0082. Empty text still yields the two-byte terminator.
    const struct
    {
        std::string text;
        Bytes bytes;
    } cases[] = {
        {"Bass", {0x42, 0, 0x61, 0, 0x73, 0, 0x73, 0, 0, 0}},
        {"", {0, 0}},
        {"\xC3\xA9", {0xE9, 0, 0, 0}},
        {"\xE2\x82\xAC", {0xAC, 0x20, 0, 0}},
        {"\xF0\x9F\x8E\xB9", {0x3C, 0xD8, 0xB9, 0xDF, 0, 0}},
        {"a\xE9", {0x61, 0, 0xE9, 0, 0, 0}},
        {"\xE2\x82", {0xE2, 0, 0x82, 0, 0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ (flUtf16Text (c.text), c.bytes) << c.text;
}

TEST (FlEventOperations, ColourTextsBecomeFlColours)
{
    // Red ends up in the lowest byte: "#485156" becomes 0x00565148. The text needs the # and
    // exactly six hex digits of either case.
    const struct
    {
        const char* text;
        bool ok;
        std::uint32_t value;
    } cases[] = {{"#FF8000", true, 0x000080FF}, {"#ff8000", true, 0x000080FF}, {"#485156", true, 0x00565148},
                 {"FF8000", false, 7},          {"#FF800", false, 7},           {"#GG8000", false, 7},
                 {"#FF80001", false, 7},        {"", false, 7}};
    for (const auto& c : cases)
    {
        // The 7 is a marker: on a refused text it must still be there, so a caller can preset a
        // default and keep it on failure.
        std::uint32_t value = 7;
        EXPECT_EQ (parseFlColourText (c.text, value), c.ok) << c.text;
        EXPECT_EQ (value, c.value) << c.text;
    }
}

TEST (FlEventOperations, ChannelCopiesCreationTimeAndPlaylistNames)
{
    const auto block = cutFlChannelBlock (flTemplateSet().synth, 2);
    const auto copy = copyFlChannelBlock (block, 0x0102, "Lead");
    // The channel number goes into the block's first event, low byte first. The name replaces the
    // payload of the 0xCB event already present, so the event count stays the same, and its old
    // prefix is cleared because it described the old length.
    EXPECT_EQ (copy[0].payload, (Bytes{0x02, 0x01}));
    const auto name = copy[(std::size_t)indexOf (copy, 0xCB)];
    EXPECT_EQ (name.payload, flUtf16Text ("Lead"));
    EXPECT_TRUE (name.lengthPrefix.empty());
    EXPECT_EQ (copy.size(), block.size());

    // Filling with 0xFF makes untouched bytes visible. Only the 16-byte event is written: the date
    // as a double in the first eight bytes, zeros in the rest. 45000.5 is exact in binary, so
    // comparing for equality is sound.
    FlEventList events{makeFlDataEvent (0xED, Bytes (16, 0xFF)), makeFlDataEvent (0xED, Bytes (12, 0xFF))};
    setFlCreationTime (events, 45000.5);
    double stored = 0.0;
    std::memcpy (&stored, events[0].payload.data(), 8);
    EXPECT_EQ (stored, 45000.5);
    EXPECT_EQ (Bytes (events[0].payload.begin() + 8, events[0].payload.end()), Bytes (8, 0));
    EXPECT_EQ (events[1].payload, Bytes (12, 0xFF));

    // Each track is an 0xEE followed by an 0x2B. A name goes in as a new 0xEF after its track's
    // 0x2B, and an empty name adds nothing, so seven events become nine. "Drums" at 3 moves the
    // second track's 0xEE to 4 and the third's to 6, and "Bass" lands at 8. The flags go to byte
    // 46 of each 0xEE, with or without a name.
    FlEventList playlist{makeFlDataEvent (0xE9, {}),
                         makeFlDataEvent (0xEE, Bytes (70, 0)), makeFlValueEvent (0x2B, 0),
                         makeFlDataEvent (0xEE, Bytes (70, 0)), makeFlValueEvent (0x2B, 0),
                         makeFlDataEvent (0xEE, Bytes (70, 0)), makeFlValueEvent (0x2B, 0)};
    writeFlPlaylistTrackNames (playlist, {"Drums", "", "Bass"}, {false, true, true});
    ASSERT_EQ (playlist.size(), 9u);
    EXPECT_EQ (playlist[3].id, 0xEF);
    EXPECT_EQ (playlist[3].payload, flUtf16Text ("Drums"));
    EXPECT_EQ (playlist[1].payload[46], 0);
    EXPECT_EQ (playlist[4].payload[46], 1);
    EXPECT_EQ (playlist[6].id, 0xEE);
    EXPECT_EQ (playlist[6].payload[46], 1);
    EXPECT_EQ (playlist[8].payload, flUtf16Text ("Bass"));
}

} // namespace
