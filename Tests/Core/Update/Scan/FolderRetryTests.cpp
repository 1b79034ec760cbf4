// The folder retry on a real library: which listed folders are read (nested
// and vanished ones are not), the marker after a clean retry and its absence
// after a stopped one, and the box that tells about projects read for the
// first time.

#include "Core/Update/Scan/FolderRetry.h"

#include "Core/Update/Scan/ReadShell.h"
#include "Core/Update/Scan/UpdateFixtures.h"

#include <gtest/gtest.h>

using namespace sarnik;
using sarnik::platform::QueuedMessageDispatcher;
using sarnik::test::LogCapture;
using sarnik::test::ReadShell;
using sarnik::test::TempFolder;
using sarnik::test::writeDawproject;

namespace
{
// All folders get the same two numbers, so the cases differ only in their paths and the order of
// these.
std::vector<ImportFolder> listed (const juce::StringArray& paths)
{
    std::vector<ImportFolder> folders;
    for (const auto& path : paths)
        folders.push_back ({path, 1, 0});
    return folders;
}

TEST (FilterUnreadFolders, NestedAndVanishedFoldersAreLeftOut)
{
    TempFolder temp;
    // Deeper lies two levels below Music, so nesting has to be seen beyond the direct parent.
    // MusicOld begins with the same letters but lies beside Music, so comparing the start of the
    // text alone would wrongly drop it.
    const auto music = temp.file ("Music"), live = temp.file ("Music/Live"), other = temp.file ("Other");
    const auto nested = temp.file ("Music/Live/Deeper"), musicOld = temp.file ("MusicOld");
    for (const auto& folder : {music, live, other, nested, musicOld})
        ASSERT_TRUE (folder.createDirectory());
    const auto gone = temp.file ("Gone").getFullPathName();
    const auto insideGone = temp.file ("Gone/Inside").getFullPathName();

    // The missing number counts listed paths that are no existing folder, not those left out for
    // being nested. Music with Music/Live gives one folder and 0 missing, while Gone with
    // Gone/Inside gives none and 2.
    struct Case
    {
        const char* what;
        juce::StringArray paths;
        juce::Array<juce::File> folders;
        int missing;
    };
    const std::vector<Case> cases = {
        {"a folder inside another", {music.getFullPathName(), live.getFullPathName()}, {music}, 0},
        {"order kept, nested at depth",
         {other.getFullPathName(), nested.getFullPathName(), music.getFullPathName()},
         {other, music},
         0},
        {"a vanished folder", {gone, other.getFullPathName()}, {other}, 1},
        {"inside a vanished folder", {gone, insideGone}, {}, 2},
        {"a text that is no absolute path", {"relative/folder", other.getFullPathName()}, {other}, 1},
        {"a folder whose name only begins alike",
         {musicOld.getFullPathName(), music.getFullPathName()},
         {musicOld, music},
         0},
        {"nothing listed", {}, {}, 0},
    };
    for (const auto& c : cases)
    {
        const auto result = filterUnreadFolders (listed (c.paths));
        EXPECT_EQ (result.folders, c.folders) << c.what;
        EXPECT_EQ (result.missing, c.missing) << c.what;
    }
}

// Lists four folders, of which two are to be read: Songs covers Songs/Live, Other stands alone,
// and Gone is never created.
class FolderRetryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previous = platform::setMessageDispatcher (dispatcher);
        ASSERT_EQ (store.open(), juce::String());
        shell = std::make_unique<ReadShell> (store, *dispatcher);
        ASSERT_TRUE (writeDawproject (music.file ("Songs/A.dawproject"), "A"));
        ASSERT_TRUE (writeDawproject (music.file ("Songs/Live/B.dawproject"), "B"));
        ASSERT_TRUE (writeDawproject (music.file ("Other/C.dawproject"), "C"));
        for (const char* folder : {"Songs", "Songs/Live", "Other", "Gone"})
            shell->write ("INSERT INTO import_folders (path, added_at, last_read_at) VALUES ('" +
                          music.file (folder).getFullPathName() + "', 1, 0)");
    }

    void TearDown() override
    {
        // The shell was built on the store and the dispatcher, so it goes before the store closes.
        // Draining after each step runs the calls that the step left behind, while the test's
        // dispatcher is still set.
        shell.reset();
        dispatcher->drain();
        store.close();
        dispatcher->drain();
        platform::setMessageDispatcher (previous);
    }

    std::shared_ptr<QueuedMessageDispatcher> dispatcher = std::make_shared<QueuedMessageDispatcher>();
    std::shared_ptr<platform::MessageDispatcher> previous;
    TempFolder data;
    // Opens in the data folder, which therefore has to be declared before it.
    LibraryStore store{data.folder};
    TempFolder music;
    std::unique_ptr<ReadShell> shell;
};
} // namespace

TEST_F (FolderRetryTest, EachOuterFolderIsReadOnceAndTheMarkerIsSetAfterACleanRetry)
{
    LogCapture log;
    shell->retry.retryUnreadFolders();
    EXPECT_TRUE (log.contains ("Folder retry | start | 2 folders"));
    // In the order of the listed paths; Songs/Live is read with Songs, Gone is left out.
    EXPECT_EQ (shell->runLabels.joinIntoString ("|"), "Other|Songs");
    EXPECT_TRUE (shell->retry.isRunning());

    shell->runReads();
    ASSERT_EQ (shell->finished.size(), 2u);
    // The projects A, B and C count once each. B lies in a listed folder of its own, but is read
    // only as part of Songs.
    EXPECT_EQ (shell->finished[0].newProjects + shell->finished[1].newProjects, 3);
    EXPECT_FALSE (shell->retry.isRunning());
    EXPECT_TRUE (log.contains ("Folder retry | finished | new 3 | marker set yes"));
    // The marker holds a version, not just a yes, which is why the retry can happen once for each
    // version.
    EXPECT_EQ (shell->settingWritesOf (foldersReadForKey), juce::StringArray ("1.4.2"));
    ASSERT_EQ (shell->boxes.size(), 1u);
    EXPECT_EQ (shell->boxes[0].state, LibraryUpdateBoxState::finished);
    EXPECT_EQ (shell->boxes[0].content.title, "New projects found");
    EXPECT_EQ (shell->boxes[0].content.countsText, "3 projects could be read for the first time.");

    // Once per version: the next start reads nothing.
    ReadShell restarted (store, *dispatcher);
    // A new shell on the same store stands for the next start of the program. What it knows about
    // the earlier retry can only come from the library.
    restarted.retry.retryUnreadFolders();
    EXPECT_TRUE (restarted.runLabels.isEmpty());
}

TEST_F (FolderRetryTest, ARetryWithAStoppedReadLeavesTheMarkerUnsetAndRunsAgain)
{
    LogCapture log;
    shell->retry.retryUnreadFolders();
    ASSERT_NE (shell->scan, nullptr);
    // The first read is stopped by the user (its snapshot says cancelled).
    shell->scan->cancel();
    shell->runReads();
    EXPECT_TRUE (shell->finished[0].cancelled);
    // The number of new projects is left open here. What counts is that one closing line covers
    // the whole retry and says that no marker was set.
    EXPECT_TRUE (log.contains ("Folder retry | finished | new "));
    EXPECT_EQ (log.countStartingWith ("Folder retry | finished | "), 1);
    EXPECT_TRUE (log.all().joinIntoString ("\n").contains (" | marker set no"));
    EXPECT_TRUE (shell->settingWritesOf (foldersReadForKey).isEmpty());
    EXPECT_TRUE (shell->boxes.empty());

    ReadShell restarted (store, *dispatcher);
    restarted.retry.retryUnreadFolders();
    // Both folders are read again, also the one that was read to its end the first time, because
    // the marker stands for the retry as a whole.
    EXPECT_EQ (restarted.runLabels.size(), 2);
    restarted.runReads();
    EXPECT_EQ (restarted.settingWritesOf (foldersReadForKey), juce::StringArray ("1.4.2"));
}

TEST_F (FolderRetryTest, WithoutFoldersTheMarkerIsSetAtOnceAndOnlyTheRetrysReadsCount)
{
    shell->write ("DELETE FROM import_folders");
    LogCapture log;
    // With nothing to read the retry ends within this call, so no read has to be run before the
    // checks.
    shell->retry.retryUnreadFolders();
    EXPECT_TRUE (log.contains ("Folder retry | start | 0 folders"));
    EXPECT_TRUE (log.contains ("Folder retry | finished | new 0 | marker set yes"));
    EXPECT_EQ (shell->settingWritesOf (foldersReadForKey), juce::StringArray ("1.4.2"));

    // A read of the user's own is not the retry's.
    FolderScan::Progress progress;
    progress.finished = true;
    progress.newProjects = 4;
    // The lines of the retry above must go first, or the check below would find them.
    log.clear();
    // The retry has ended and waits for no read, so a finished read with 4 new projects must
    // neither be counted nor write another closing line.
    shell->retry.finish (0, progress);
    EXPECT_FALSE (log.contains ("Folder retry | "));
}
