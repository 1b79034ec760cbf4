// The Samples page's folder list over a real library: what it reads from a
// stored setting, what adding and removing store, the folders it skips, the
// note of a folder that is gone, and the projects line with its search switch.

#include "App/Settings/SampleFolderList.h"

#include "Core/Database/LibraryStore.h"
#include "Core/Platform/MessageDispatch.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace sarnik
{
namespace
{
// Each test gets a real library in a temporary folder and a dispatcher that queues messages until
// a test drains it, so that the library's work happens at known points. The folders to be listed
// live in a second temporary folder, apart from the database.
class SampleFolderListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The dispatcher is process-wide. It is replaced before the store opens, so that what the
        // store posts goes to the queue of this test, and the old one is kept for TearDown.
        previous = platform::setMessageDispatcher (dispatcher);
        ASSERT_EQ (store.open(), "");
    }

    void TearDown() override
    {
        // The order matters: the store closes first, then the messages it has posted run while the
        // fixture still exists, and only then does the former dispatcher return.
        store.close();
        dispatcher->drain();
        platform::setMessageDispatcher (previous);
    }

    /** The stored value once the writer has run every queued job. */
    juce::String stored (const juce::String& key = "sample_folders")
    {
        // The wait ends after ten seconds, so a stuck writer fails the test instead of hanging it.
        // The queue is checked for null on every pass because a store may have none.
        const auto end = juce::Time::getMillisecondCounterHiRes() + 10000;
        while (store.writeQueue() != nullptr && store.writeQueue()->isBusy() && juce::Time::getMillisecondCounterHiRes() < end)
            juce::Thread::sleep (2);
        EXPECT_FALSE (store.writeQueue() != nullptr && store.writeQueue()->isBusy()) << "the writer did not run its queued jobs";
        // Messages that the finished jobs posted run before the value is read. The read goes
        // through a new AppConfig, so it does not lean on the object that the list under test
        // writes to.
        dispatcher->drain();
        return AppConfig (store).read (key);
    }

    // Puts any text into the setting over a second connection, past AppConfig and the list, so a
    // test can start from lines that the list itself would not write. Tests call it before they
    // build the list.
    void storeDirectly (const juce::String& value)
    {
        sqlite3* db = nullptr;
        ASSERT_EQ (sqlite3_open (store.databaseFile().getFullPathName().toRawUTF8(), &db), SQLITE_OK);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2 (db, "INSERT OR REPLACE INTO app_config (key, value) VALUES ('sample_folders', ?1)", -1, &stmt, nullptr);
        // The length -1 lets SQLite read up to the terminating zero, and SQLITE_TRANSIENT makes it
        // take its own copy of the text, so the binding does not depend on how long the string
        // lives.
        sqlite3_bind_text (stmt, 1, value.toRawUTF8(), -1, SQLITE_TRANSIENT);
        EXPECT_EQ (sqlite3_step (stmt), SQLITE_DONE);
        sqlite3_finalize (stmt);
        sqlite3_close (db);
    }

    // Creates the folder and returns it. A test that needs a missing folder takes the path from
    // music.file instead, which creates nothing.
    juce::File folder (const juce::String& name)
    {
        auto f = music.file (name);
        f.createDirectory();
        return f;
    }

    std::shared_ptr<platform::QueuedMessageDispatcher> dispatcher = std::make_shared<platform::QueuedMessageDispatcher>();
    std::shared_ptr<platform::MessageDispatcher> previous;
    // Members are built in the order of declaration and destroyed in reverse: data has to stand
    // before store, which takes its path, and so it also outlives the store.
    test::TempFolder data, music;
    LibraryStore store{data.folder};
};
} // namespace

TEST_F (SampleFolderListTest, AStoredListKeepsOnlyAbsoluteLinesAndMarksFoldersThatAreGone)
{
    const auto kicks = folder ("Kicks");
    const auto gone = music.file ("unplugged drive/loops");
    // Of the five lines, the relative path, the empty line and the line of blanks are left out.
    // The line with Kicks ends in a carriage return, which must not become part of the path.
    storeDirectly ("relative/loops\n\n" + kicks.getFullPathName() + "\r\n   \n" + gone.getFullPathName() + "\n");
    AppConfig settings (store);
    SampleFolderList list (settings);
    ASSERT_EQ (list.folders().size(), 2);
    const auto rows = list.rows();
    ASSERT_EQ (rows.size(), 2u);
    EXPECT_EQ (rows[0].path, kicks.getFullPathName());
    EXPECT_EQ (rows[0].note, "");
    EXPECT_EQ (rows[1].path, gone.getFullPathName());
    EXPECT_EQ (rows[1].note, "Not reachable right now. Kept in the list.");
    EXPECT_EQ (list.chooserStart(), gone) << "the chooser opens in the last folder, reachable or not";

    // The folder comes back: the next rows show it without the note; it was never dropped.
    ASSERT_TRUE (gone.createDirectory());
    // The same list object is asked again, so whether a folder is reachable is looked up for each
    // call of rows and not remembered from the construction.
    EXPECT_EQ (list.rows()[1].note, "");
    EXPECT_EQ (stored(), "relative/loops\n\n" + kicks.getFullPathName() + "\r\n   \n" + gone.getFullPathName() + "\n")
        << "reading stores nothing";
}

TEST_F (SampleFolderListTest, PickedFoldersAreAppendedInOrderEachStoredAtOnceAndDuplicatesOrFilesSkipped)
{
    const auto kicks = folder ("Kicks");
    // On a file system that tells case apart this is a second real folder, so its refusal below
    // comes from comparing the paths and not from a missing folder.
    const auto upper = folder ("KICKS");
    const auto loops = folder ("Loops");
    const auto vocals = folder ("Vocals");
    const auto file = music.file ("readme.txt");
    ASSERT_TRUE (file.replaceWithText ("x"));
    AppConfig settings (store);
    SampleFolderList list (settings);
    EXPECT_EQ (list.chooserStart(), juce::File::getSpecialLocation (juce::File::userMusicDirectory));

    juce::StringArray seen;
    // The callback reads the last folder from the settings and not from the list, so each name in
    // seen proves that the setting already held that folder when the event came.
    const auto appended = [&] { seen.add (settings.sampleFolders().getLast().getFileName()); };
    EXPECT_EQ (list.addPicked ({kicks, loops, vocals}, appended), 3);
    EXPECT_EQ (seen, juce::StringArray ({"Kicks", "Loops", "Vocals"})) << "one event per append, the list stored before it";

    seen.clear();
    const struct
    {
        const char* what;
        juce::File picked;
    } skipped[] = {
        {"a listed folder", loops},
        {"the same path in other case", upper},
        {"a file", file},
        {"a folder that does not exist", music.file ("gone")},
    };
    for (const auto& c : skipped)
        EXPECT_EQ (list.addPicked ({c.picked}, appended), 0) << c.what;
    EXPECT_TRUE (seen.isEmpty());
    // A mixed pick with nothing to add: a file, a listed folder and a folder never created. The
    // stored value below confirms that none of them got in.
    EXPECT_EQ (list.addPicked ({file, kicks, music.file ("Drums")}, appended), 0);

    // The paths are joined by single line feeds, with none after the last.
    EXPECT_EQ (stored(), kicks.getFullPathName() + "\n" + loops.getFullPathName() + "\n" + vocals.getFullPathName());
    EXPECT_EQ (list.chooserStart(), vocals);
    // A new list over the same settings (as a new page) takes the list given last.
    EXPECT_EQ (SampleFolderList (settings).folders(), list.folders());
}

TEST_F (SampleFolderListTest, RemovingTakesTheFirstEqualFolderAndTheLastLeavesAnEmptySetting)
{
    const auto kicks = folder ("Kicks");
    const auto loops = folder ("Loops");
    const auto gone = music.file ("gone");
    // The missing folder stands in the middle, so its removal also shows that the neighbours keep
    // their order.
    storeDirectly (kicks.getFullPathName() + "\n" + gone.getFullPathName() + "\n" + loops.getFullPathName());
    AppConfig settings (store);
    SampleFolderList list (settings);

    EXPECT_FALSE (list.remove (music.file ("Vocals"))) << "a folder not listed";
    EXPECT_TRUE (list.remove (music.file ("GONE"))) << "compared without regard to case; unreachable folders go too";
    EXPECT_EQ (list.folders(), juce::Array<juce::File> ({kicks, loops}));
    EXPECT_EQ (stored(), kicks.getFullPathName() + "\n" + loops.getFullPathName());
    EXPECT_FALSE (list.remove (gone)) << "already gone";
    EXPECT_TRUE (list.remove (kicks));
    EXPECT_TRUE (list.remove (loops));
    EXPECT_TRUE (list.folders().isEmpty());
    // With the last folder gone, the stored value is replaced by an empty text and the old path
    // does not stay behind.
    EXPECT_EQ (stored(), "");
    EXPECT_EQ (AppConfig (store).read ("sample_folders").length(), 0);
}

TEST_F (SampleFolderListTest, WithoutAnOpenLibraryTheListStillChangesAndTheFailedWriteIsLogged)
{
    // Closing before the list is built gives every write of this test a store without a database.
    // TearDown closes the store a second time.
    store.close();
    AppConfig settings (store);
    SampleFolderList list (settings);
    test::LogCapture log;
    // The result counts the folders added to the list, not the successful writes, so it is 1
    // although nothing reaches the database. An empty callback is accepted.
    EXPECT_EQ (list.addPicked ({folder ("Kicks")}, {}), 1);
    EXPECT_EQ (list.folders().size(), 1);
    EXPECT_EQ (log.countStartingWith ("Setting | sample_folders not written | database not open"), 1);
}

TEST (SampleFolderListTexts, TheProjectsLineAndTheSearchSwitchFollowTheCount)
{
    // The switch is on only when searching is allowed and the count is either unknown or above
    // zero: 5 turns it on, 0 and -1 turn it off, and a missing count does not block the search.
    // The text shows the count as given, even a negative one, and does not depend on the
    // permission.
    const struct
    {
        std::optional<int> count;
        bool allowed;
        const char* text;
        bool enabled;
    } cases[] = {
        {std::nullopt, true, "Projects to read again: unknown", true},
        {std::nullopt, false, "Projects to read again: unknown", false},
        {0, true, "Projects to read again: 0", false},
        {-1, true, "Projects to read again: -1", false},
        {5, true, "Projects to read again: 5", true},
        {5, false, "Projects to read again: 5", false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (SampleFolderList::projectsText (c.count), c.text);
        EXPECT_EQ (SampleFolderList::searchEnabled (c.count, c.allowed), c.enabled) << c.text << " " << c.allowed;
    }
}
} // namespace sarnik
