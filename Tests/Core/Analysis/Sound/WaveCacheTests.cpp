/*
 * Checks the on-disk cache of wave summaries: where a cache file lands, what survives a write and
 * a read, and when either is refused. A cache file is tied to its reference audio file by a stamp,
 * so the tests write an entry first, then alter the bytes on disk or the reference, and read
 * again. Damaged bytes are put in place directly, past the normal writer and its checks. Counting
 * the files in the cache folder shows that no temporary file is left over.
 */
#include "Core/Analysis/Sound/WaveCache.h"

#include "Core/Formats/ContentHash.h"

#include "Support/TestSupport.h"

#include <gtest/gtest.h>

using namespace sarnik;
using namespace sarnik::test;

namespace
{
// The values differ from column to column, so a shifted column would show up. The three bands add
// up to 1: for column 5 of 10, x is 0.5 and they are 0.25, 0.5 and 0.25.
WaveSummary summaryOf (std::size_t columns)
{
    WaveSummary summary;
    summary.sampleRate = 44100.0;
    summary.frames = 123456;
    for (std::size_t c = 0; c < columns; ++c)
    {
        const float x = (float) c / (float) columns;
        summary.peaks.push_back ({-x, x});
        summary.bands.push_back ({x / 2.0f, 1.0f - x, x / 2.0f});
    }
    return summary;
}

struct CacheFixture : ::testing::Test
{
    CacheFixture()
    {
        reference = temp.file ("sample.wav");
        reference.replaceWithText ("some audio");
        folder = temp.file ("wavecache");
    }

    // The result of the load is not checked, so a missing cache file comes back as an empty block.
    juce::MemoryBlock cacheBytes (const std::string& key) const
    {
        juce::MemoryBlock block;
        waveCachePath (folder, key).loadFileAsData (block);
        return block;
    }

    void writeBytes (const std::string& key, const juce::MemoryBlock& block) const
    {
        waveCachePath (folder, key).replaceWithData (block.getData(), block.getSize());
    }

    // The search is recursive because cache files lie in subfolders named after the start of their
    // hash.
    int fileCount() const { return folder.findChildFiles (juce::File::findFiles, true, "*").size(); }

    TempFolder temp;
    juce::File reference;
    juce::File folder;
};
} // namespace

TEST_F (CacheFixture, PathIsTheHashOfTheKeyBytes)
{
    const auto hash = sha256Hex (std::string ("ext:/a/Kick.wav"));
    EXPECT_EQ (waveCachePath (folder, "ext:/a/Kick.wav"),
               folder.getChildFile (juce::String (hash.substr (0, 2))).getChildFile (juce::String (hash) + ".wave"));
    EXPECT_NE (waveCachePath (folder, "ext:/a/Kick.wav"), waveCachePath (folder, "ext:/a/kick.wav"));
}

TEST_F (CacheFixture, RoundTripQuantises)
{
    auto summary = summaryOf (1024);
    // A peak outside -1 to 1 must come back clamped, not wrapped round.
    summary.peaks[0] = {-1.5f, 1.5f};
    summary.bands[0] = {0.5f, 0.5f, 0.0f};
    ASSERT_TRUE (writeWaveCache (folder, "k", reference, summary, replaceWaveCacheFile));
    EXPECT_EQ (cacheBytes ("k").getSize(), 44u + 5 * 1024);

    const auto cached = readWaveCache (folder, "k", reference);
    ASSERT_TRUE (cached.has_value());
    EXPECT_EQ (cached->sampleRate, 44100.0);
    EXPECT_EQ (cached->frames, 123456);
    ASSERT_EQ (cached->peaks.size(), 1024u);
    EXPECT_EQ (cached->peaks[0].min, -1.0f);
    EXPECT_EQ (cached->peaks[0].max, 1.0f);
    EXPECT_EQ (cached->bands[0].low, 128.0f / 255.0f); // 127.5 rounds to even
    // Peaks are kept in steps of 1/127 and bands in steps of 1/255, so rounding moves a value by
    // half a step at most; 1e-6 allows for float error. Column 0 is left out because clamping
    // moves its peaks by 0.5.
    for (std::size_t c = 1; c < 1024; ++c)
    {
        EXPECT_NEAR (cached->peaks[c].max, summary.peaks[c].max, 0.5f / 127.0f + 1e-6f);
        EXPECT_NEAR (cached->bands[c].mid, summary.bands[c].mid, 0.5f / 255.0f + 1e-6f);
    }
    EXPECT_TRUE (cached->message.isEmpty());
    EXPECT_FALSE (cached->cacheWriteFailed);
    EXPECT_EQ (fileCount(), 1); // no temporary file left
}

TEST_F (CacheFixture, DamagedOrStaleFilesAreNotTrusted)
{
    ASSERT_TRUE (writeWaveCache (folder, "k", reference, summaryOf (10), replaceWaveCacheFile));
    const auto good = cacheBytes ("k");
    ASSERT_TRUE (readWaveCache (folder, "k", reference).has_value());

    // Ten columns make 44 + 5 * 10 = 94 bytes, so the offset must stay below 94.
    const auto patched = [&] (std::size_t at, std::uint8_t value)
    {
        auto copy = good;
        static_cast<std::uint8_t*> (copy.getData())[at] = value;
        return copy;
    };
    auto longer = good;
    longer.append ("x", 1);
    auto shorter = good;
    shorter.setSize (good.getSize() - 1);
    // The length must fit the column count exactly: 95 and 93 bytes are refused where 94 are due,
    // and 40 do not even fill the header. Where 1 is added, the cast turns 255 into 0, so the byte
    // changes whatever it held.
    const juce::MemoryBlock cases[] = {
        longer,
        shorter,
        juce::MemoryBlock (good.getData(), 40),
        patched (0, 'X'),                            // magic
        patched (4, 1),                              // version 1
        patched (8, 0),                              // 0 columns
        patched (20, (std::uint8_t) (good[20] + 1)), // time 1 ms off
        patched (12, (std::uint8_t) (good[12] + 1)), // size off
    };
    for (const auto& damaged : cases)
    {
        writeBytes ("k", damaged);
        EXPECT_FALSE (readWaveCache (folder, "k", reference).has_value());
    }

    // 1025 columns: the count is refused even with a matching length.
    auto many = summaryOf (1024);
    ASSERT_TRUE (writeWaveCache (folder, "m", reference, many, replaceWaveCacheFile));
    auto bytes = cacheBytes ("m");
    bytes.append ("\0\0\0\0\0", 5);
    // The count is stored lowest byte first, so 0x01 and 0x04 make 0x0401, which is 1025. The five
    // bytes added above are the space of one column, which leaves the column limit as the only
    // reason to refuse.
    static_cast<std::uint8_t*> (bytes.getData())[8] = 0x01;
    static_cast<std::uint8_t*> (bytes.getData())[9] = 0x04;
    writeBytes ("m", bytes);
    EXPECT_FALSE (readWaveCache (folder, "m", reference).has_value());

    // A changed reference file makes a good cache file stale.
    writeBytes ("k", good);
    // The good bytes had to go back first, as the loop leaves its last damaged case under this
    // key. Appending changes the size too, so the result does not hang on how finely the file
    // system keeps time.
    reference.appendText ("more");
    EXPECT_FALSE (readWaveCache (folder, "k", reference).has_value());
    EXPECT_FALSE (readWaveCache (folder, "k", temp.file ("missing.wav")).has_value());
}

TEST_F (CacheFixture, WritesThatAreRefused)
{
    auto tooMany = summaryOf (1025);
    EXPECT_FALSE (writeWaveCache (folder, "a", reference, tooMany, replaceWaveCacheFile));
    auto fewerBands = summaryOf (10);
    // Peaks and bands are paired by index, so 10 peaks with 9 bands cannot be stored.
    fewerBands.bands.pop_back();
    EXPECT_FALSE (writeWaveCache (folder, "b", reference, fewerBands, replaceWaveCacheFile));
    EXPECT_FALSE (writeWaveCache (folder, "c", reference, WaveSummary(), replaceWaveCacheFile));
    EXPECT_FALSE (writeWaveCache (folder, "d", temp.file ("missing.wav"), summaryOf (3), replaceWaveCacheFile));

    // A stamp that the reference no longer carries: it changed while it was read.
    const auto now = waveStampOf (reference);
    EXPECT_FALSE (writeWaveCache (folder, "e", reference, summaryOf (3), replaceWaveCacheFile,
                                  WaveStamp{now.first, now.second - 1}));
    // The same key succeeds with the current stamp, so the refusal above came from the stamp
    // alone.
    EXPECT_TRUE (writeWaveCache (folder, "e", reference, summaryOf (3), replaceWaveCacheFile, now));

    // A replace step that fails leaves no temporary file behind.
    juce::File seenTemporary;
    // The replace step is handed in by the caller and gets the finished temporary file first.
    // Keeping its name also proves that the step ran, since a default File has an empty name and
    // would fail the checks below.
    EXPECT_FALSE (writeWaveCache (folder, "f", reference, summaryOf (3),
                                  [&] (const juce::File& t, const juce::File&)
                                  {
                                      seenTemporary = t;
                                      return false;
                                  }));
    EXPECT_TRUE (seenTemporary.getFileName().startsWith (waveCachePath (folder, "f").getFileName() + "."));
    EXPECT_TRUE (seenTemporary.getFileName().endsWith (".tmp"));
    EXPECT_FALSE (seenTemporary.exists());

    EXPECT_EQ (fileCount(), 1); // only the cache file of "e"
}

TEST_F (CacheFixture, ReplacingKeepsReadersSafe)
{
    ASSERT_TRUE (writeWaveCache (folder, "k", reference, summaryOf (10), replaceWaveCacheFile));
    // The second write meets an existing file; the column counts 10 and 20 tell which of the two
    // is read back.
    ASSERT_TRUE (writeWaveCache (folder, "k", reference, summaryOf (20), replaceWaveCacheFile));
    const auto cached = readWaveCache (folder, "k", reference);
    ASSERT_TRUE (cached.has_value());
    EXPECT_EQ (cached->peaks.size(), 20u);
    EXPECT_EQ (fileCount(), 1);
}
