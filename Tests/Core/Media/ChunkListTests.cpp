/*
 * Checks the chunk walk for RIFF and IFF files and the lookups that work on its result. The walk
 * and walkAll helpers start walkChunks behind the 12-byte file header and return message, chunk
 * list and need together. The tests cover offsets, cut chunks, odd sizes, partial reads and both
 * byte orders. The lookup test then feeds one walked list to the free functions and to ChunkIndex,
 * which must give the same answers.
 */
#include "Core/Media/ChunkList.h"

#include "Core/Media/AudioBytes.h"

#include <gtest/gtest.h>

using namespace sarnik;
using namespace sarnik::test;

namespace
{
struct Walk
{
    std::string text;
    std::vector<ChunkRecord> chunks;
    std::uint64_t need = 0;
};

// bytesRead and fileLength are passed apart from the string, so a test can claim a shorter read or
// a longer file. The label stays "WAV" even for big-endian input, since it only starts the
// messages.
Walk walk (const std::string& file, std::uint64_t bytesRead, std::uint64_t fileLength, bool littleEndian = true)
{
    Walk w;
    w.text = walkChunks (bytesOf (file), 12, fileLength, bytesRead, littleEndian, "WAV", w.chunks, w.need);
    return w;
}

Walk walkAll (const std::string& file)
{
    return walk (file, file.size(), file.size());
}
} // namespace

TEST (ChunkList, ListsChunksWithOffsetsAndSizes)
{
    const auto file =
        riffFile (riffChunk ("fmt ", fmtBody (1, 1, 8000, 16)) + riffChunk ("data", std::string (8, 'x')));
    // 12 bytes of file header, 8 + 16 for fmt and 8 + 8 for data. The fmt body therefore starts at
    // 20, the data header at 36 and its body at 44.
    ASSERT_EQ (file.size(), 52u);
    const auto w = walkAll (file);
    EXPECT_EQ (w.text, "");
    ASSERT_EQ (w.chunks.size(), 2u);
    EXPECT_STREQ (w.chunks[0].id, "fmt ");
    EXPECT_EQ (w.chunks[0].bodyOffset, 20u);
    EXPECT_EQ (w.chunks[0].size, 16u);
    EXPECT_STREQ (w.chunks[1].id, "data");
    EXPECT_EQ (w.chunks[1].bodyOffset, 44u);
    EXPECT_EQ (w.chunks[1].size, 8u);
    EXPECT_FALSE (w.chunks[1].truncated);
}

TEST (ChunkList, TruncatedChunks)
{
    // A data chunk declaring 1,000 bytes of which 100 are present.
    const auto cut = riffFile (riffChunk ("data", std::string (100, 'x'), 1000u));
    auto w = walkAll (cut);
    EXPECT_EQ (w.text, "");
    ASSERT_EQ (w.chunks.size(), 1u);
    // The size is cut down to the bytes present and the flag records that more were declared, so a
    // caller can use size without passing the file end.
    EXPECT_EQ (w.chunks[0].size, 100u);
    EXPECT_TRUE (w.chunks[0].truncated);

    // Any other truncated chunk is dropped with everything after it.
    const auto cutList = riffFile (riffChunk ("fmt ", fmtBody (1, 1, 8000, 16)) + riffChunk ("LIST", "abcd", 1000u));
    w = walkAll (cutList);
    EXPECT_EQ (w.text, "");
    ASSERT_EQ (w.chunks.size(), 1u);
    EXPECT_STREQ (w.chunks[0].id, "fmt ");
}

TEST (ChunkList, OddChunksWithAndWithoutPadByte)
{
    const auto data = riffChunk ("data", std::string (8, 'x'));
    // Without the pad byte, the data header is found at the unpadded position.
    auto w = walkAll (riffFile (riffChunk ("LIST", "abcde", {}, false) + data));
    ASSERT_EQ (w.chunks.size(), 2u);
    EXPECT_STREQ (w.chunks[1].id, "data");
    EXPECT_EQ (w.chunks[1].bodyOffset, 12u + 8 + 5 + 8);

    // With it, the padded position is tested first and used.
    w = walkAll (riffFile (riffChunk ("LIST", "abcde") + data));
    ASSERT_EQ (w.chunks.size(), 2u);
    EXPECT_EQ (w.chunks[1].bodyOffset, 12u + 8 + 6 + 8);
}

TEST (ChunkList, AsksForEveryChunkHeader)
{
    const auto file =
        riffFile (riffChunk ("fmt ", fmtBody (1, 1, 8000, 16)) + riffChunk ("data", std::string (900, 'x')));
    // Bytes 12 to 20 hold the first chunk header. With 16 read, the walk must ask for 20 rather
    // than judge half a header.
    auto w = walk (file, 16, 1000);
    EXPECT_EQ (w.text, "WAV: der gelesene Anfang reicht nicht, noetig sind 20 Bytes");
    EXPECT_EQ (w.need, 20u);

    // The second header lies at 36; the body of the data chunk is never needed.
    w = walk (file, 40, file.size());
    EXPECT_EQ (w.need, 44u);
    w = walk (file, 44, file.size());
    // 44 bytes end exactly behind the second header, and that is enough to list a chunk with a
    // 900-byte body.
    EXPECT_EQ (w.text, "");
    EXPECT_EQ (w.chunks.size(), 2u);
}

TEST (ChunkList, ControlCharacterEndsTheList)
{
    // An unreadable identifier is not an error: the walk stops there and keeps the chunks found
    // before it.
    std::string bad = "da\x01t" + le32 (4) + "abcd";
    const auto w = walkAll (riffFile (riffChunk ("fmt ", fmtBody (1, 1, 8000, 16)) + bad));
    EXPECT_EQ (w.text, "");
    EXPECT_EQ (w.chunks.size(), 1u);
}

TEST (ChunkList, BigEndianSizes)
{
    const auto file =
        formFile (iffChunk ("COMM", commBody (1, 10, 16, 44100)) + iffChunk ("SSND", std::string (28, 0)));
    const auto w = walk (file, file.size(), file.size(), false);
    ASSERT_EQ (w.chunks.size(), 2u);
    EXPECT_EQ (w.chunks[0].size, 18u);
    // COMM has an 18-byte body, so the SSND body starts at 12 + 8 + 18 + 8 = 46. Read as
    // little-endian, the size 18 would be far larger than the file.
    EXPECT_EQ (w.chunks[1].bodyOffset, 12u + 8 + 18 + 8);
}

TEST (ChunkList, Lookups)
{
    const auto file = riffFile (riffChunk ("fact", le32 (1)) + riffChunk ("fact", le32 (2)) +
                                riffChunk ("fact", le32 (3)) + riffChunk ("fmt ", fmtBody (1, 1, 8000, 16)));
    const auto w = walkAll (file);
    std::string message;
    // A chunk that occurs more than once yields no result, not the first match, and the message
    // gives the count.
    EXPECT_FALSE (findOptionalChunk (w.chunks, "fact", "WAV: fact-Chunk", message).has_value());
    EXPECT_EQ (message, "WAV: fact-Chunk kommt 3-mal vor");

    // The lookup of an absent optional chunk is expected to leave no message, so the text from the
    // duplicate case has to go first.
    message.clear();
    EXPECT_FALSE (findOptionalChunk (w.chunks, "data", "WAV: data-Chunk", message).has_value());
    EXPECT_EQ (message, "");
    EXPECT_FALSE (findRequiredChunk (w.chunks, "data", "WAV: data-Chunk", message).has_value());
    EXPECT_EQ (message, "WAV: data-Chunk fehlt");
    EXPECT_TRUE (findRequiredChunk (w.chunks, "fmt ", "WAV: fmt-Chunk", message).has_value());

    // The constant-memory index answers the same.
    ChunkIndex index{"fact", "fmt ", "data"};
    for (const auto& c : w.chunks)
        index.add (c);
    message.clear();
    EXPECT_FALSE (index.findOptional ("fact", "WAV: fact-Chunk", message).has_value());
    EXPECT_EQ (message, "WAV: fact-Chunk kommt 3-mal vor");
    EXPECT_FALSE (index.findRequired ("data", "WAV: data-Chunk", message).has_value());
    EXPECT_EQ (message, "WAV: data-Chunk fehlt");
    EXPECT_EQ (index.findRequired ("fmt ", "WAV: fmt-Chunk", message)->bodyOffset, w.chunks[3].bodyOffset);
}

TEST (ChunkList, LooksLikeChunkHeader)
{
    // The header and its body fill exactly 12 bytes. An end of 11 leaves 3 bytes for a declared
    // size of 4, and in big-endian order the same size bytes mean 67,108,864.
    const std::string header = "data" + le32 (4) + "abcd";
    EXPECT_TRUE (looksLikeChunkHeader (bytesOf (header), 0, header.size(), true));
    EXPECT_FALSE (looksLikeChunkHeader (bytesOf (header), 0, header.size() - 1, true)); // size too large
    EXPECT_FALSE (looksLikeChunkHeader (bytesOf (header), 0, 7, true));                 // fewer than 8 bytes
    EXPECT_FALSE (looksLikeChunkHeader (bytesOf (header), 0, header.size(), false));    // 0x04000000 bytes
}
