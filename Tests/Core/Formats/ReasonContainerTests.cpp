// The block container of Reason songs: head choice, the song stream, the
// listing of further streams with its length rules, ranges across blocks,
// the recordings' table, their virtual paths and their WAV images.

#include "Core/Formats/ReasonContainer.h"

#include "Support/ReasonSongWriter.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
using namespace test::reason;

/** A container whose one directory (block 0, head A) holds the given raw
    entries, followed by `dataBlocks` full blocks of the byte 0x11 and one
    last block of `tail` bytes. Head B is older and points at a missing block. */
Bytes rawContainer (const Bytes& entries, int dataBlocks, std::size_t tail)
{
    // The magic and eight zero bytes take 16 bytes, and each head takes 18: generation, directory
    // block and two zeros. Head A thus starts at 16, head B at 34 and block 0 at 52, the offsets
    // the tests below rely on.
    Bytes file;
    text (file, "X15_FILE");
    zeros (file, 8);
    be64 (file, 2);
    be64 (file, 0);
    zeros (file, 2);
    be64 (file, 1);
    be64 (file, 999);
    zeros (file, 2);
    // A directory opens with a marker of eight 0xFF bytes and four zeros, so the entries begin at
    // its byte 12. The resize pads to a full block but would also cut off entries that did not
    // fit.
    Bytes directory (8, 0xFF);
    zeros (directory, 4);
    directory.insert (directory.end(), entries.begin(), entries.end());
    directory.resize (blockSize, 0);
    file.insert (file.end(), directory.begin(), directory.end());
    // The full blocks are numbered from 1, and the short tail takes the number after them. With no
    // full blocks, the tail itself is block 1.
    file.insert (file.end(), std::size_t (dataBlocks) * blockSize, 0x11);
    file.insert (file.end(), tail, 0x22);
    return file;
}

// Numbers are big-endian: kind, length in bytes, block count, then the block numbers and a
// four-byte separator. An entry with one block takes 32 bytes. The count always agrees with the
// list given, while the length is free to contradict it.
Bytes entry (std::uint32_t kind, std::uint64_t length, const std::vector<std::uint64_t>& blocks,
             bool goodSeparator = true)
{
    Bytes e;
    be32 (e, kind);
    be64 (e, length);
    be64 (e, blocks.size());
    for (const auto b : blocks)
        be64 (e, b);
    if (goodSeparator)
        e.insert (e.end(), {0xC0, 0xCA, 0xC0, 0x1A});
    else
        e.insert (e.end(), {0xC0, 0xCA, 0xC0, 0x1B});
    return e;
}

Bytes joined (std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const auto& p : parts)
        all.insert (all.end(), p.begin(), p.end());
    return all;
}

TEST (ReasonContainer, theNewerHeadIsTheOneWithTheLargerGeneration)
{
    struct Case
    {
        std::uint64_t a, b;
        std::optional<std::uint64_t> head;
    };
    // Equal generations give no head at all. The last case differs in the top bit, so a signed
    // comparison would take the larger value for a negative one and choose the wrong head.
    for (const auto& c : {Case{1, 2, 34}, Case{2, 1, 16}, Case{5, 5, std::nullopt},
                          Case{0x8000000000000000ull, 0x7FFFFFFFFFFFFFFFull, 16}})
    {
        const auto file = x15File ({c.a, {}}, {c.b, {}});
        EXPECT_EQ (chooseX15Head (file.data(), file.size()), c.head) << c.a << " " << c.b;
    }
    const auto file = x15File ({1, {}}, {2, {}});
    // At 41 bytes head B's generation, which starts at 34, lacks its last byte. The 51 bytes used
    // next stop one short of offset 52, where the blocks begin.
    EXPECT_EQ (chooseX15Head (file.data(), 41), std::nullopt);
    EXPECT_FALSE (readX15SongStream (file.data(), 51, 16).ok);
    EXPECT_TRUE (listX15Streams (file.data(), 51, 16).empty());
}

TEST (ReasonContainer, theSongStreamIsGatheredFromItsBlocks)
{
    // The extra 777 bytes push the song into a second block, so the reader has to join two pieces
    // and stop before the second block's end.
    Bytes song (blockSize + 777);
    for (std::size_t i = 0; i < song.size(); ++i)
        song[i] = std::uint8_t (i * 7);
    // The entry of kind 0 stands before the song, so the reader must step over it correctly to
    // reach kind 1.
    const auto file = x15File ({1, {{0, Bytes (30, 1)}, {1, song}}}, {2, {}});
    const auto stream = readX15SongStream (file.data(), file.size(), 16);
    ASSERT_TRUE (stream.ok);
    EXPECT_EQ (stream.bytes, song);
    // Head B has no song.
    EXPECT_FALSE (readX15SongStream (file.data(), file.size(), 34).ok);

    // A directory block without its marker gives nothing.
    auto unmarked = file;
    Layout layout;
    // This second call uses the same content and serves to fill in the layout, which tells where
    // each block starts.
    x15File ({1, {{0, Bytes (30, 1)}, {1, song}}}, {2, {}}, &layout);
    unmarked[layout.blockStarts[3]] = 0xFE;
    EXPECT_FALSE (readX15SongStream (unmarked.data(), unmarked.size(), 16).ok);
}

TEST (ReasonContainer, aSongStreamThatCannotHoldItsLengthFails)
{
    // Block 1 is the song's; the file ends 500 bytes into it.
    const struct
    {
        // The directory block plus 500 bytes makes a file slightly longer than one block. A length
        // of blockSize + 1 is therefore still below the file's size and fails because its single
        // block cannot hold it.
        std::uint64_t length;
        std::vector<std::uint64_t> blocks;
        bool ok;
    } cases[]{
        {400, {1}, true},
        {blockSize + 1, {1}, false},       // longer than its one block
        {600, {1}, false},                 // the blocks run into the end of the file
        {400, {7}, false},                 // a block beyond the file
        {3 * blockSize, {1, 1, 1}, false}, // longer than the file
    };
    for (const auto& c : cases)
    {
        const auto file = rawContainer (joined ({entry (0, 5, {1}), entry (1, c.length, c.blocks)}), 0, 500);
        const auto stream = readX15SongStream (file.data(), file.size(), 16);
        EXPECT_EQ (stream.ok, c.ok) << c.length;
        if (c.ok)
        {
            // The block has 500 bytes on file, but the stream ends at its stated length of 400.
            EXPECT_EQ (stream.bytes, Bytes (400, 0x22));
        }
    }
    // A wrong separator after the skipped entry ends the walk with failure.
    const auto broken = rawContainer (joined ({entry (0, 5, {1}, false), entry (1, 400, {1})}), 0, 500);
    EXPECT_FALSE (readX15SongStream (broken.data(), broken.size(), 16).ok);
}

TEST (ReasonContainer, streamsAreListedOnlyWhenTheirBlockCountFitsTheirLength)
{
    // A length needs exactly as many blocks as it fills when rounded up: blockSize takes one,
    // blockSize + 1 takes two. Kind 5 is passed over and the walk goes on, but the wrong separator
    // at kind 7 ends it, so the sound entry of kind 8 is not reached.
    const auto file = rawContainer (joined ({
                                        entry (0, 10, {1}),               // kind 0: skipped
                                        entry (1, 10, {1}),               // the song: never listed
                                        entry (2, blockSize, {1}),        // listed
                                        entry (3, blockSize + 1, {1, 2}), // listed
                                        entry (4, blockSize, {1, 2}),     // one block too many
                                        entry (5, 100, {9}),              // a block past the file
                                        entry (6, 100, {2}),              // listed
                                        entry (7, 100, {2}, false),       // wrong separator: the walk ends
                                        entry (8, 100, {2}),
                                    }),
                                    2, 10);
    const auto streams = listX15Streams (file.data(), file.size(), 16);
    std::vector<std::uint32_t> kinds;
    for (const auto& s : streams)
        kinds.push_back (s.kind);
    EXPECT_EQ (kinds, (std::vector<std::uint32_t>{2, 3, 6}));
    ASSERT_EQ (streams.size(), 3u);
    // Block n starts at 52 + n * blockSize. The second listed stream is kind 3, with blocks 1 and
    // 2.
    EXPECT_EQ (streams[1].blockOffsets, (std::vector<std::uint64_t>{52 + blockSize, 52 + 2 * blockSize}));
}

TEST (ReasonContainer, aStreamLongerThanTheFileIsNotListedEvenWhenItsBlocksRepeat)
{
    // Four times the same block claims 1 MiB in a file of about 256 KiB: a
    // recording of it would have its reader reserve memory for nothing.
    Bytes head{0x05, 0x13, 0xA9, 0x97, 0xBC, 0x01, 0x03, 0x00, 0, 0, 0, 0, 1};
    be32 (head, 44100);
    // Four blocks match the claimed length exactly, so the count rule is met and the comparison
    // with the file's size has to refuse the stream.
    const auto file = rawContainer (entry (2, 4 * blockSize, {1, 1, 1, 1}), 0, 2000);
    auto patched = file;
    // The recording header goes to the start of block 1, so the stream would look like a recording
    // if it were listed.
    std::copy (head.begin(), head.end(), patched.begin() + std::ptrdiff_t (52 + blockSize));
    EXPECT_TRUE (listX15Streams (patched.data(), patched.size(), 16).empty());
    EXPECT_TRUE (readEmbeddedAudioTable (patched.data(), patched.size(), 16).empty());
    EXPECT_EQ (extractEmbeddedAudio (patched.data(), patched.size(), 2), std::nullopt);
}

TEST (ReasonContainer, aRangeIsJoinedAcrossBlocks)
{
    Bytes data (blockSize + 300);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = std::uint8_t (i * 13 + 1);
    const auto file = x15File ({1, {{5, data}}}, {2, {}});
    const auto streams = listX15Streams (file.data(), file.size(), 16);
    ASSERT_EQ (streams.size(), 1u);
    // The range takes the last 50 bytes of the first block and the first 70 of the second.
    const auto range = readX15StreamRange (file.data(), file.size(), streams[0], blockSize - 50, 120);
    ASSERT_TRUE (range.has_value());
    EXPECT_EQ (*range, Bytes (data.begin() + blockSize - 50, data.begin() + blockSize + 70));
    // Starting exactly at the end is allowed when nothing is asked for, and gives an empty range
    // rather than none. One byte past the end is refused, even for a length of 0.
    EXPECT_EQ (readX15StreamRange (file.data(), file.size(), streams[0], data.size(), 0), Bytes());
    EXPECT_EQ (readX15StreamRange (file.data(), file.size(), streams[0], data.size() - 10, 11), std::nullopt);
    EXPECT_EQ (readX15StreamRange (file.data(), file.size(), streams[0], data.size() + 1, 0), std::nullopt);
}

TEST (ReasonContainer, recordingsAreNamedWithVirtualPaths)
{
    // The number is padded to two digits, slashes, colons and backslashes become underscores, and
    // only the last extension gives way to .wav. A dot at the very start does not begin an
    // extension, so ".wav" stays as the name, and an empty name becomes "Recording".
    const std::pair<std::uint32_t, const char*> names[]{
        {3, "Guitar.WAV"}, {12, "a/b:c"}, {7, ".wav"}, {5, ""}, {123, "Take.aiff"}, {4, "x\\y.flac.ogg"},
    };
    const char* const paths[]{"audio/03 Guitar.wav",    "audio/12 a_b_c.wav", "audio/07 .wav.wav",
                              "audio/05 Recording.wav", "audio/123 Take.wav", "audio/04 x_y.flac.wav"};
    for (std::size_t i = 0; i < std::size (names); ++i)
        EXPECT_EQ (embeddedAudioPath (names[i].first, names[i].second), paths[i]);

    // A path is read back only with at least two digits directly after "audio/", a space after
    // them and a value that fits 32 bits: 4294967295 is taken, 4294967296 is not.
    const std::pair<const char*, std::optional<std::uint32_t>> parsed[]{
        {"audio/03 Guitar.wav", 3},       {"audio/4294967295 x.wav", 4294967295u},
        {"audio/1 x.wav", std::nullopt},  {"audio/0 x.wav", std::nullopt},
        {"audio/03", std::nullopt},       {"audio/03Guitar.wav", std::nullopt},
        {"audio/ 3 x.wav", std::nullopt}, {"audio/4294967296 x.wav", std::nullopt},
        {"audio/", std::nullopt},         {"sample/03 x.wav", std::nullopt},
    };
    for (const auto& [path, number] : parsed)
        EXPECT_EQ (parseEmbeddedAudioPath (path), number) << path;
}

TEST (ReasonContainer, theRecordingTableKeepsWholeFramesOfKnownLayouts)
{
    auto stereo = recordingStream (2, 44100, 1000);
    auto ragged = recordingStream (2, 44100, 1000);
    // A stereo frame is two samples of four bytes, so four more bytes leave half a frame at the
    // end.
    ragged.insert (ragged.end(), 4, 0);
    auto bare = recordingStream (1, 44100, 0);
    auto fast = recordingStream (1, 400000, 10);
    auto three = recordingStream (3, 44100, 10);
    auto unsigned_ = recordingStream (1, 44100, 10);
    unsigned_[0] = 0x06;
    // Head B has the larger generation, so the table is read at 34 and the extraction below, which
    // is given no head, picks the same one.
    const auto file = x15File ({1, {}}, {2,
                                         {{2, stereo},
                                          {3, ragged},
                                          {4, bare},
                                          {5, fast},
                                          {6, three},
                                          {7, unsigned_},
                                          {8, recordingStream (1, 48000, 25)}}});
    const auto table = readEmbeddedAudioTable (file.data(), file.size(), 34);
    // Kinds 2 and 8 remain. The others fail one by one: a partial frame, no frames, a rate of
    // 400000, three channels and a changed first byte.
    ASSERT_EQ (table.size(), 2u);
    EXPECT_EQ (table.at (2).frames, 1000u);
    EXPECT_EQ (table.at (2).channels, 2u);
    EXPECT_EQ (table.at (8).sampleRate, 48000u);

    const auto wav = extractEmbeddedAudio (file.data(), file.size(), 8);
    ASSERT_TRUE (wav.has_value());
    // The WAV header takes 44 bytes, and 25 mono frames of four bytes make 100.
    ASSERT_EQ (wav->size(), 44u + 100u);
    const auto le32 = [&wav] (std::size_t at)
    {
        return std::uint32_t ((*wav)[at]) | (std::uint32_t ((*wav)[at + 1]) << 8) |
               (std::uint32_t ((*wav)[at + 2]) << 16) | (std::uint32_t ((*wav)[at + 3]) << 24);
    };
    EXPECT_EQ (std::string (wav->begin(), wav->begin() + 4), "RIFF");
    // The RIFF size leaves out its own first eight bytes: 144 - 8 = 136. Further on, format 3
    // means floating-point samples, and the byte rate is 48000 * 4 = 192000.
    EXPECT_EQ (le32 (4), 136u);
    EXPECT_EQ ((*wav)[20], 3);
    EXPECT_EQ (le32 (28), 192000u);
    EXPECT_EQ ((*wav)[32], 4);
    EXPECT_EQ ((*wav)[34], 32);
    EXPECT_EQ (le32 (40), 100u);
    const auto recording = recordingStream (1, 48000, 25);
    // The samples start 1024 bytes into the recording's stream and reach the WAV unchanged.
    EXPECT_EQ (Bytes (wav->begin() + 44, wav->end()), Bytes (recording.begin() + 1024, recording.end()));
    EXPECT_EQ (extractEmbeddedAudio (file.data(), file.size(), 3), std::nullopt);

    // Both heads offer the same recording, yet equal generations leave no head to choose, so
    // nothing is extracted.
    const auto tied = x15File ({2, {{8, recording}}}, {2, {{8, recording}}});
    EXPECT_EQ (extractEmbeddedAudio (tied.data(), tied.size(), 8), std::nullopt);
}

} // namespace
} // namespace sarnik
