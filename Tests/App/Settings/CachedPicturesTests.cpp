// The cached pictures' size and clearing over real folders: the button text
// for sizes around the unit steps, and links (a cycle, a file and a folder
// outside) that are neither counted nor followed, so that clearing frees what
// the size said and leaves the linked files alone.

#include "App/Settings/CachedPictures.h"

#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace sarnik
{
namespace
{
// Fills the file with count zero bytes, since the tests look only at sizes. Missing parent folders
// are created first, so a test can name a nested path directly. A failed ASSERT leaves only this
// helper; the calling test runs on.
void writeBytes (const juce::File& file, int count)
{
    file.getParentDirectory().createDirectory();
    juce::MemoryBlock bytes ((size_t)count, true);
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
}

// Makes a symbolic link at the path at that points to target. The folder that holds the link must
// exist already, so tests write a file there first.
void link (const juce::File& target, const juce::File& at)
{
    std::error_code error;
    std::filesystem::create_symlink (target.getFullPathName().toStdString(), at.getFullPathName().toStdString(), error);
    ASSERT_FALSE (error) << error.message();
}
} // namespace

TEST (CachedPictures, TheButtonTextNamesTheSizeOrSaysEmpty)
{
    // Units step by 1024, not 1000: 1023 is still given in bytes, and 1536 / 1024 gives 1.5 KB.
    // One byte has its own singular.
    const struct
    {
        juce::int64 size;
        const char* text;
    } cases[] = {{0, "Clear (empty)"},
                 {1, "Clear (1 byte)"},
                 {1023, "Clear (1,023 bytes)"},
                 {1536, "Clear (1.5 KB)"},
                 {3 * 1024 * 1024, "Clear (3.0 MB)"},
                 {(juce::int64)5 << 30, "Clear (5.0 GB)"}};
    for (const auto& c : cases)
        EXPECT_EQ (clearButtonText (c.size), c.text) << c.size;
}

TEST (CachedPictures, BothFoldersAreCountedWithoutFollowingLinksAndClearedEmpty)
{
    test::TempFolder temp;
    const auto data = temp.file ("Sarnik");
    const auto outside = temp.file ("Elsewhere");
    writeBytes (outside.getChildFile ("big.bin"), 5000);

    EXPECT_EQ (cachedPicturesSize (data), 0) << "no folders";
    const auto waves = data.getChildFile ("wavecache");
    const auto looks = data.getChildFile ("look_cache");
    // The three counted files add up to 1000 + 24 + 512 = 1536 bytes; the 5000 bytes outside would
    // stand out in any sum that followed a link.
    writeBytes (waves.getChildFile ("a.peaks"), 1000);
    writeBytes (waves.getChildFile ("deep/er/b.peaks"), 24);
    writeBytes (looks.getChildFile ("plugin.png"), 512);
    // This link leads from inside wavecache back to its top, so a walk that entered it would meet
    // the same files again and again.
    link (waves, waves.getChildFile ("deep/cycle"));
    link (outside, looks.getChildFile ("linked-folder"));
    link (outside.getChildFile ("big.bin"), looks.getChildFile ("linked-file.png"));

    EXPECT_EQ (folderSizeInBytes (waves), 1024) << "the cycle is not entered";
    EXPECT_EQ (folderSizeInBytes (looks), 512) << "neither the linked folder nor the linked file count";
    EXPECT_EQ (cachedPicturesSize (data), 1536);
    EXPECT_EQ (folderSizeInBytes (data.getChildFile ("missing")), 0);

    clearCachedPictures (data);
    EXPECT_TRUE (waves.isDirectory());
    EXPECT_TRUE (looks.isDirectory());
    // Counts the direct children of either kind, so a link or an emptied subfolder left behind
    // would fail here although the size is 0.
    EXPECT_EQ (waves.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles), 0);
    EXPECT_EQ (looks.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles), 0);
    EXPECT_EQ (cachedPicturesSize (data), 0);
    EXPECT_EQ (outside.getChildFile ("big.bin").getSize(), 5000) << "a linked file outside is kept";
}
} // namespace sarnik
