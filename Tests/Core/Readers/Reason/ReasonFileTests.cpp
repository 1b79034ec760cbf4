// The song inside a Reason file: which copy is read, what is refused with
// which message, and the flat chunk list with its lookups.

#include "Core/Readers/Reason/ReasonFile.h"

#include "Support/ReasonSongWriter.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
using namespace test::reason;

// Feeds hand-built containers to the song parser and checks either the refusal message or the
// chunks, names and copy it chose. A container holds two copies of the song, each with a
// generation number and numbered streams, and stream 1 is the song itself. The builders go from
// the inside out: a body of chunks, a stream around it, then the two copies. Cases about a bad
// body put it into both copies, so that falling back to the older copy cannot hide the refusal.
ReasonParseResult parse (const Bytes& file)
{
    return parseReasonSong (file.data(), file.size());
}

// The body starts with a header of 128 bytes, the id followed by zeros: "RS1300" takes 6 and gets
// 122 zeros. The id must not be longer than 128 bytes, or the unsigned subtraction wraps to a huge
// count.
Bytes bodyWith (const std::string& id, const std::vector<Bytes>& chunks)
{
    Bytes body;
    text (body, id);
    zeros (body, 128 - body.size());
    for (const auto& c : chunks)
        body.insert (body.end(), c.begin(), c.end());
    return body;
}

// The mark fills the last eight bytes of the header, 120 to 127, and nothing follows it. The id is
// an ordinary readable one, so the refusal rests on the mark alone.
Bytes lockedBody()
{
    auto body = bodyWith ("RS1300", {});
    const std::uint8_t mark[8]{0xE7, 0x1F, 0xDE, 0x31, 0x00, 0x00, 0x40, 0x00};
    std::copy (mark, mark + 8, body.begin() + 120);
    return body;
}

/** A song stream of no chunks at all. */
Bytes emptyStream()
{
    Bytes s;
    text (s, "FORM");
    // The length counts only the four bytes of the type that follows.
    be32 (s, 4);
    text (s, "X15S");
    return s;
}

// Takes the newer stream first, while the container is given the older copy first; the generations
// 1 and 2 decide which is which.
Bytes twoCopies (const Bytes& newerStream, const Bytes& olderStream)
{
    return x15File ({1, {{1, olderStream}}}, {2, {{1, newerStream}}});
}

// A locked newer copy is refused even when the older one is readable, and so is a newer copy
// without a song stream. Only a copy whose stream is there but fails its check gives way to the
// older one, whose own lock then counts. Two copies of the same generation are refused even though
// their contents are identical.
TEST (ReasonFile, refusalsNameWhatIsWrong)
{
    const std::string oldHead = "Propellerheads Reason Song File";
    const auto good = songStream (bodyWith ("RS1300", {}), {});
    struct Case
    {
        const char* what;
        Bytes file;
        const char* message;
    };
    // The old head is 31 bytes long, so this is one byte short of being recognised.
    Bytes thirty (oldHead.begin(), oldHead.end() - 1);
    Bytes thirtyOne (oldHead.begin(), oldHead.end());
    // Has the right opening eight bytes but is one byte shorter than the 52 the container head
    // needs.
    Bytes short51 (51, 0);
    std::copy_n ("X15_FILE", 8, short51.begin());
    const Case cases[]{
        {"30 bytes of the old head", thirty, "not a Reason song"},
        {"the old head", thirtyOne, "locked"},
        {"a container of 51 bytes", short51, "not a Reason song"},
        {"equal generations", x15File ({3, {{1, good}}}, {3, {{1, good}}}), "version unclear"},
        {"no newer song stream", x15File ({1, {{1, good}}}, {2, {}}), "song part damaged"},
        {"a locked newer body", twoCopies (songStream (lockedBody(), {}), good), "locked"},
        {"a letter among the version digits", twoCopies (songStream (bodyWith ("RS12A0", {}), {}), good), "locked"},
        {"no body in the newer copy, a locked older one", twoCopies (emptyStream(), songStream (lockedBody(), {})),
         "locked"},
        {"neither copy has a hash",
         twoCopies (songStream (bodyWith ("RS1300", {}), {}, false), songStream (bodyWith ("RS1300", {}), {}, false)),
         "song part damaged"},
        {"a text file", Bytes (100, 'a'), "not a Reason song"},
    };
    for (const auto& c : cases)
    {
        const auto result = parse (c.file);
        EXPECT_FALSE (result.song.has_value()) << c.what;
        EXPECT_EQ (result.message, c.message) << c.what;
    }
}

TEST (ReasonFile, aNewerCopyWithoutItsHashLeavesTheOlderCopy)
{
    Song song;
    const auto newer = songStream (songBody (song), {{"PROGRAMVERSION", "12"}}, false);
    // The name is stored twice to show that the first entry wins: "11" comes back, not "10". The
    // newer copy says "12", so the answer also shows which copy was read.
    const auto older = songStream (songBody (song), {{"PROGRAMVERSION", "11"}, {"PROGRAMVERSION", "10"}});
    const auto file = x15File ({1, {{1, older}, {2, recordingStream (1, 44100, 10)}}},
                               {2, {{1, newer}, {2, recordingStream (1, 44100, 10)}}});
    const auto result = parse (file);
    ASSERT_TRUE (result.song.has_value()) << result.message;
    EXPECT_TRUE (result.song->fromOlderCopy);
    // Both copies hold a recording in stream 2, yet none is offered once the older copy is used.
    EXPECT_TRUE (result.song->embeddedAudio.empty());
    EXPECT_EQ (findReasonName (*result.song, "PROGRAMVERSION"), "11");
    EXPECT_EQ (findReasonName (*result.song, "OTHER"), std::nullopt);

    const auto newest = parse (songFile (song));
    ASSERT_TRUE (newest.song.has_value());
    EXPECT_FALSE (newest.song->fromOlderCopy);
    EXPECT_EQ (newest.song->formatId, "RS1300");
}

TEST (ReasonFile, chunksFormAFlatListWithEndIndexes)
{
    const auto body = bodyWith (
        "RS1300",
        {form ("TTCT", {form ("TRFM", {chunk ("TRDC", Bytes (13, 0)), form ("LANF", {chunk ("LANC", Bytes (6, 0))})}),
                        form ("TRFM", {})}),
         chunk ("SNGI", Bytes (19, 0)), chunk ("ODD!", Bytes (3, 1))});
    const auto result = parse (twoCopies (songStream (body, {}), songStream (body, {})));
    ASSERT_TRUE (result.song.has_value()) << result.message;
    const auto& song = *result.song;
    std::vector<std::string> tags;
    for (const auto& c : song.chunks)
        tags.push_back (c.tag);
    EXPECT_EQ (tags,
               (std::vector<std::string>{"BODY", "TTCT", "TRFM", "TRDC", "LANF", "LANC", "TRFM", "SNGI", "ODD!"}));
    // An end index is one past the last chunk inside: TTCT at 1 holds 2 to 6 and ends at 7. A
    // chunk's next sibling is therefore found at its end index.
    EXPECT_EQ (song.chunks[0].endIndex, 9u);
    EXPECT_EQ (song.chunks[1].endIndex, 7u);
    EXPECT_TRUE (song.chunks[1].container);
    // The payload lengths stay odd, 13 and 3, so a fill byte would not be counted.
    EXPECT_EQ (song.chunks[3].size, 13u);
    EXPECT_EQ (song.chunks[8].size, 3u);
    EXPECT_EQ (reasonChildChunks (song, 0), (std::vector<std::size_t>{1, 7, 8}));
    EXPECT_EQ (reasonChildChunks (song, 2), (std::vector<std::size_t>{3, 4}));
    EXPECT_TRUE (reasonChildChunks (song, 3).empty());
    // This lookup searches all levels and finds LANC four levels below the body. The single lookup
    // further down sees direct children only and finds nothing for the same id.
    EXPECT_EQ (childChunksWithId (song, 0, "LANC"), (std::vector<std::size_t>{5}));
    EXPECT_EQ (childChunksWithId (song, 0, "TRFM"), (std::vector<std::size_t>{2, 6}));
    EXPECT_EQ (findReasonChildChunk (song, 0, "LANC"), std::nullopt);
    EXPECT_EQ (findReasonChildChunk (song, 2, "LANF"), 4u);
}

// The leaf is a level of its own, so 63 containers around it make 64 levels.
Bytes nested (int depth)
{
    Bytes inner = chunk ("LEAF", Bytes (2, 0));
    for (int i = 0; i < depth; ++i)
        inner = form ("NEST", {inner});
    return inner;
}

TEST (ReasonFile, aBodyMustBeFilledExactlyAndNestNoDeeperThanItsLimit)
{
    const struct
    {
        const char* what;
        Bytes body;
        bool read;
    } cases[]{
        {"64 levels below the body", bodyWith ("RS1300", {nested (63)}), true},
        {"65 levels", bodyWith ("RS1300", {nested (64)}), false},
        {"a byte left after the chunks",
         []
         {
             auto b = bodyWith ("RS1300", {chunk ("SNGI", Bytes (4, 0))});
             // One stray byte is too short to be a chunk, and it must not be ignored as filling.
             b.push_back (0);
             return b;
         }(),
         false},
        {"a container whose child ends a byte early",
         []
         {
             auto f = form ("TTCT", {chunk ("ABCD", Bytes (4, 0))});
             // Byte 7 is the low byte of the container's big-endian length, raised here from 16 to
             // 17. The first zero added below is the left-over byte inside the container; the
             // second evens out the odd length, so that the body around it stays well formed.
             f[7] += 1;
             f.push_back (0);
             f.push_back (0);
             return bodyWith ("RS1300", {f});
         }(),
         false},
        {"an id that is not text",
         bodyWith ("RS1300", {chunk (std::string ("AB\x01"
                                                  "D"),
                                     Bytes (4, 0))}),
         false},
    };
    for (const auto& c : cases)
    {
        // Both copies get the same body, so a refusal cannot be avoided by reading the older one.
        const auto file = twoCopies (songStream (c.body, {}), songStream (c.body, {}));
        const auto result = parse (file);
        EXPECT_EQ (result.song.has_value(), c.read) << c.what;
        if (!c.read)
        {
            EXPECT_EQ (result.message, "song part damaged") << c.what;
        }
    }
}

TEST (ReasonFile, namesAreCutAtTheirZeroByteAndReadAsWindowsTextWhenNotUtf8)
{
    // The strings with a zero byte need an explicit length, or the constructor would stop at the
    // zero. The lone E9 is not valid UTF-8, so it is read as Windows text and becomes C3 A9; the
    // name that already holds C3 A9 must not be converted a second time.
    const std::pair<std::string, std::string> cases[]{
        {"Bass", "Bass"},
        {std::string ("Lead\0junk", 9), "Lead"},
        {"Caf\xE9", "Caf\xC3\xA9"},
        {"Caf\xC3\xA9", "Caf\xC3\xA9"},
        {std::string ("\0x", 2), ""},
    };
    for (const auto& [stored, shown] : cases)
        EXPECT_EQ (reasonNameText (reinterpret_cast<const std::uint8_t*> (stored.data()), stored.size()), shown);
}

} // namespace
} // namespace sarnik
