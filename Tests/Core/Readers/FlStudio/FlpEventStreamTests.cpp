// The FL container: the header and data chunk checks with their texts (the
// most events one file may hold among them), the
// payload size of each id class, the seven-bit lengths, the version
// text, and streams cut at every byte, which end cleanly exactly at the event
// boundaries and otherwise fail with the text naming the broken event.

#include "Core/Readers/FlStudio/FlpEventStream.h"

#include "Core/Readers/FlStudio/FlpTestStreams.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
using namespace fltest;

// Reads with the default limit on events; the check of the limit itself calls readFlpEventStream
// directly.
FlpReadResult read (const Bytes& bytes)
{
    return readFlpEventStream (bytes.data(), bytes.size());
}

// Builds the 14 bytes of a header: the tag, the stated length and three little-endian values of
// two bytes. The parameter changes only the stated length; six bytes follow it in either case.
Bytes header (std::uint32_t headerLength = 6)
{
    Bytes out{'F', 'L', 'h', 'd'};
    putLe (out, headerLength, 4);
    putLe (out, 0, 2);
    putLe (out, 3, 2);
    putLe (out, 96, 2);
    return out;
}

TEST (FlpEventStream, aDamagedContainerIsRefusedInItsOwnWords)
{
    const auto fullHeader = header();
    auto cutData = header();
    // The chunk states 10 bytes, but a single event of two bytes follows.
    cutData.insert (cutData.end(), {'F', 'L', 'd', 't', 10, 0, 0, 0, 0x00, 1});
    auto wrongChunk = header();
    wrongChunk.insert (wrongChunk.end(), {'F', 'L', 'd', 'x', 0, 0, 0, 0});
    auto shortChunkHead = header();
    // The tag is right, but only one of the four length bytes is there, so the chunk head is
    // incomplete.
    shortChunkHead.insert (shortChunkHead.end(), {'F', 'L', 'd', 't', 0});

    const struct
    {
        const char* name;
        // The cases follow the order of the checks. Thirteen bytes fail on size although they
        // begin with the right tag, while the text has exactly 14 bytes and so gets as far as the
        // tag check.
        Bytes bytes;
        const char* error;
    } cases[] = {
        {"empty", {}, "zu kurz fuer den Kopf: 0 Byte"},
        {"13 bytes", Bytes (fullHeader.begin(), fullHeader.begin() + 13), "zu kurz fuer den Kopf: 13 Byte"},
        {"text file", Bytes ({'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!', '!'}),
         "kein FLhd am Anfang"},
        {"header length", header (7), "Kopflaenge ist 7, erwartet 6"},
        {"header only", header(), "kein FLdt hinter dem Kopf (Byte 14, Ereignis 0)"},
        {"chunk head cut", shortChunkHead, "kein FLdt hinter dem Kopf (Byte 14, Ereignis 0)"},
        {"other chunk", wrongChunk, "kein FLdt hinter dem Kopf (Byte 14, Ereignis 0)"},
        {"data cut", cutData, "FLdt nennt 10 Byte, die Datei hat nur noch 2"},
    };
    for (const auto& test : cases)
    {
        const auto result = read (test.bytes);
        EXPECT_FALSE (result.events.has_value()) << test.name;
        EXPECT_EQ (result.error, test.error) << test.name;
    }
    // A null pointer counts as zero bytes, whatever size is passed with it.
    EXPECT_EQ (readFlpEventStream (nullptr, 40).error, "zu kurz fuer den Kopf: 0 Byte");

    // More events than the most one file may hold: refused at the first one too many.
    FlpStream stream;
    // Three events of two bytes each start at bytes 22, 24 and 26, after 14 bytes of header and 8
    // of chunk head.
    stream.byte (0x00, 1).byte (0x00, 2).byte (0x00, 3);
    const auto bytes = stream.file();
    // The limit is inclusive: three events pass with a limit of 3. With a limit of 2 the third is
    // refused, named by its start at byte 26 and its index 2, counted from zero.
    EXPECT_TRUE (readFlpEventStream (bytes.data(), bytes.size(), 3).events.has_value());
    EXPECT_EQ (readFlpEventStream (bytes.data(), bytes.size(), 2).error, "mehr als 2 Ereignisse (Byte 26, Ereignis 2)");
}

TEST (FlpEventStream, eachIdClassCarriesItsPayloadAndTheHeaderValuesAreKept)
{
    FlpStream stream;
    // The id alone decides the payload: one byte below 0x40, two below 0x80, four below 0xC0, and
    // from there on a length followed by that many bytes. 0x3F and 0xFF are the last ids of their
    // classes, and 0xFF also covers an empty payload.
    stream.byte (0x15, 0xFE)
        .word (0x41, 0xBEEF)
        .dword (0x9C, 0xDEADBEEF)
        // 0xAC is a dword like every id of its range; a three-byte read would
        // take the next id byte for a value and lose the rest of the file.
        .raw ({0xAC, 0x01, 0x02, 0x03, 0x04})
        .byte (0x3F, 7)
        .data (0xE0, Bytes (200, 0x55))
        .data (0xFF, {});
    auto bytes = stream.file (960, 12);
    bytes.insert (bytes.end(), {'x', 'y'}); // after the data chunk: ignored

    const auto result = read (bytes);
    ASSERT_TRUE (result.events.has_value()) << result.error;
    const auto& events = *result.events;
    EXPECT_EQ (events.ppq, 960);
    EXPECT_EQ (events.channelCount, 12);
    EXPECT_EQ (events.format, 0);
    ASSERT_EQ (events.events.size(), 7u);

    const struct
    {
        std::uint8_t id;
        // Fixed payloads are read little-endian, so the bytes 01 02 03 04 become 0x04030201.
        // Events of variable length leave the value at 0 and are reached through offset and size.
        std::uint32_t value;
        std::size_t size;
    } expected[] = {{0x15, 0xFE, 1}, {0x41, 0xBEEF, 2}, {0x9C, 0xDEADBEEF, 4}, {0xAC, 0x04030201, 4},
                    {0x3F, 7, 1},    {0xE0, 0, 200},    {0xFF, 0, 0}};
    // These offsets count from the start of the file and point at the id byte of an event, not at
    // its payload.
    const auto offsets = stream.eventOffsets();
    for (std::size_t i = 0; i < 7; ++i)
    {
        const auto& event = events.events[i];
        EXPECT_EQ (event.id, expected[i].id) << i;
        EXPECT_EQ (event.value, expected[i].value) << i;
        EXPECT_EQ (event.size, expected[i].size) << i;
        // The payload follows the id and, for variable events, the length bytes.
        const auto lengthBytesUsed = event.id >= 0xC0 ? lengthBytes (event.size).size() : 0;
        EXPECT_EQ (event.offset, offsets[i] + 1 + lengthBytesUsed) << i;
    }
    EXPECT_EQ (bytes[events.events[5].offset], 0x55);
    // The sum by hand: 22 bytes before the first event, then events of 2, 3, 5, 5 and 2 bytes,
    // then one id byte and two length bytes, since 200 does not fit into seven bits. It checks the
    // offset without the helpers used in the loop.
    EXPECT_EQ (events.events[5].offset, 22u + 2 + 3 + 5 + 5 + 2 + 1 + 2);
}

TEST (FlpEventStream, lengthsOfSevenBitsPerByteAreBoundedToFiveBytes)
{
    // Writes the length bytes raw after the id, so that lengths the normal builder would not
    // produce can be tested.
    const auto withLength = [] (Bytes lengthAndRest)
    {
        FlpStream stream;
        stream.raw ({0xD0}).raw (lengthAndRest);
        return stream.file();
    };
    // The top bit of a length byte says that another follows. Here the fifth byte still has it
    // set, so the length is refused before a sixth is taken.
    auto implausible = read (withLength ({0x80, 0x80, 0x80, 0x80, 0x80, 0x01}));
    EXPECT_EQ (implausible.error, "die Laengenzahl ist unplausibel lang (Byte 22, Ereignis 0)");
    // Five bytes are allowed. The last one contributes 1 shifted by 28 bits, which is 268435456,
    // and is then compared with the single byte left in the stream.
    auto huge = read (withLength ({0x80, 0x80, 0x80, 0x80, 0x01, 0x00}));
    EXPECT_EQ (huge.error, "Ereignis 0xd0 will 268435456 Byte, es sind nur noch 1 (Byte 22, Ereignis 0)");
    // Both bytes announce a further one, but the stream ends there.
    auto runsOver = read (withLength ({0x80, 0x80}));
    EXPECT_EQ (runsOver.error, "die Laengenzahl laeuft ueber das Stromende hinaus (Byte 22, Ereignis 0)");

    // 300 bytes take two length bytes, the low seven bits first.
    FlpStream two;
    // 300 is 2 * 128 + 44, stored as 0xAC 0x02. With the id that puts the payload three bytes
    // after the event's start at 24.
    two.byte (0x00, 1).data (0xE9, Bytes (300, 1));
    const auto result = read (two.file());
    ASSERT_TRUE (result.events.has_value()) << result.error;
    EXPECT_EQ (result.events->events[1].size, 300u);
    EXPECT_EQ (result.events->events[1].offset, 22u + 2 + 3);

    // A data chunk of length zero is a valid file: no events and an empty version text, not an
    // error.
    FlpStream empty;
    const auto none = read (empty.file());
    ASSERT_TRUE (none.events.has_value());
    EXPECT_TRUE (none.events->events.empty());
    EXPECT_TRUE (none.events->version.text.empty());
}

TEST (FlpEventStream, aStreamCutAnywhereEndsAtABoundaryOrNamesTheBrokenEvent)
{
    FlpStream stream;
    stream.version ("20.8.4.2576")
        .word (0x40, 0)
        .byte (0x15, 0)
        .text16 (0xCB, u"Kick")
        .dword (0x9C, 120000)
        .dword (0xAC, 0x04030201)
        .data (0xE0, noteList ({{}, {}}))
        .data (0xE9, Bytes (130, 0));
    const auto full = stream.file();
    const auto offsets = stream.eventOffsets();

    // Both ends are included: a cut of 0 leaves an empty chunk, and the last one leaves the whole
    // stream.
    for (std::size_t cut = 0; cut <= stream.events.size(); ++cut)
    {
        // The data chunk ends at the cut: a clean end exactly at a boundary.
        auto bytes = Bytes (full.begin(), full.begin() + 22 + (std::ptrdiff_t)cut);
        // Bytes 18 to 21 hold the chunk length, behind 14 bytes of header and the four-byte tag.
        // It is set to the cut so that the container check passes and the event reader meets the
        // broken end.
        for (int i = 0; i < 4; ++i)
            bytes[18 + i] = (std::uint8_t) ((cut >> (8 * i)) & 0xFF);
        const auto result = read (bytes);
        // Counts the events that begin before the cut. At a boundary they are complete; elsewhere
        // the last of them is the broken one. With a cut of 1 one event has begun, so the error
        // must name byte 22 and event 0.
        std::size_t boundaries = 0;
        bool atBoundary = cut == stream.events.size();
        for (const auto offset : offsets)
        {
            if (offset - 22 < cut)
                ++boundaries;
            atBoundary = atBoundary || offset - 22 == cut;
        }
        if (atBoundary)
        {
            ASSERT_TRUE (result.events.has_value()) << cut << ": " << result.error;
            EXPECT_EQ (result.events->events.size(), boundaries) << cut;
            continue;
        }
        ASSERT_FALSE (result.events.has_value()) << cut;
        const auto broken = boundaries - 1;
        // Only the position is compared, because the wording before it depends on whether the cut
        // hits a length or a payload.
        EXPECT_NE (result.error.find (" (Byte " + std::to_string (offsets[broken]) + ", Ereignis " +
                                      std::to_string (broken) + ")"),
                   std::string::npos)
            << cut << ": " << result.error;

        // The same cut of the file itself, with the chunk length unchanged.
        const auto file = Bytes (full.begin(), full.begin() + 22 + (std::ptrdiff_t)cut);
        // With the length left as it was, the container check fails before an event is read, so
        // the text names sizes and no event.
        EXPECT_EQ (read (file).error, "FLdt nennt " + std::to_string (stream.events.size()) +
                                          " Byte, die Datei hat nur noch " + std::to_string (cut));
    }
}

TEST (FlpEventStream, theFirstNonEmptyVersionTextGivesItsNumbers)
{
    const struct
    {
        const char* text;
        // One to four numbers separated by dots are read, and missing ones are 0. A letter, a
        // leading dot or a fifth number sets all four to 0 while the text is kept. A number too
        // large for 32 bits stops at 4294967295.
        std::uint32_t major, minor, patch, build;
    } cases[] = {
        {"20.8.4.2576", 20, 8, 4, 2576}, {"12.3", 12, 3, 0, 0},
        {"20.0.5.91", 20, 0, 5, 91},     {"20.8 beta", 0, 0, 0, 0},
        {"20.8a", 0, 0, 0, 0},           {".20", 0, 0, 0, 0},
        {"1.2.3.4.5", 0, 0, 0, 0},       {"99999999999.1", 4294967295u, 1, 0, 0},
    };
    for (const auto& test : cases)
    {
        FlpStream stream;
        stream.version (test.text);
        const auto result = read (stream.file());
        ASSERT_TRUE (result.events.has_value());
        const auto& version = result.events->version;
        EXPECT_EQ (version.text, test.text);
        EXPECT_EQ (version.major, test.major) << test.text;
        EXPECT_EQ (version.minor, test.minor) << test.text;
        EXPECT_EQ (version.patch, test.patch) << test.text;
        EXPECT_EQ (version.build, test.build) << test.text;
    }

    FlpStream later;
    // The first version event begins with a zero byte, so its text is empty and it is passed over.
    // The second gives the version, and the third no longer changes it.
    later.data (0xC7, {0, 'x'}).version ("11.4").version ("20.0");
    const auto result = read (later.file());
    ASSERT_TRUE (result.events.has_value());
    EXPECT_EQ (result.events->version.text, "11.4");
    EXPECT_EQ (result.events->events.size(), 3u);
    // The search goes by id alone and returns the first match, even the event whose text was
    // empty. The pointer leads into the event list; an id that does not occur gives null.
    EXPECT_EQ (findFlpEvent (*result.events, 0xC7), &result.events->events[0]);
    EXPECT_EQ (findFlpEvent (*result.events, 0x40), nullptr);
}

TEST (FlpEventStream, oldVersionsAreFlOneToElevenFour)
{
    const struct
    {
        // The major number decides first, so 10.9 is old although its minor is above 4. 0.0, which
        // is what an unreadable version text yields, does not count as old.
        std::uint32_t major, minor;
        bool old;
    } cases[] = {{11, 4, true}, {11, 5, false}, {10, 9, true}, {1, 0, true}, {0, 0, false}, {20, 0, false}};
    for (const auto& test : cases)
    {
        FlpVersion version;
        version.major = test.major;
        version.minor = test.minor;
        EXPECT_EQ (isOldFlVersion (version), test.old) << test.major << "." << test.minor;
    }
    EXPECT_EQ (flpPositionSuffix ("x", 22, 0), "x (Byte 22, Ereignis 0)");
}

} // namespace
} // namespace sarnik
