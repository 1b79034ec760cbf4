// The run marker and the factory reset on a temporary data folder.

#include "App/Shell/RunMarker.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

namespace sarnik
{
using test::LogCapture;
using test::TempFolder;

TEST (RunMarker, AMarkerLeftByTheLastRunMeansAnUncleanEnd)
{
    TempFolder folder;
    {
        // The constructor creates the marker and the destructor removes it, so this inner scope
        // stands for one complete run. It must close before the next half puts a marker there by
        // hand.
        RunMarker first (folder.folder);
        EXPECT_FALSE (first.existedBefore());
        EXPECT_TRUE (first.file().existsAsFile());
    }
    EXPECT_FALSE (folder.file ("running").exists()) << "a clean end removes the marker";

    // An empty file is enough: the file's existence decides, not its content.
    folder.file ("running").create();
    RunMarker afterCrash (folder.folder);
    EXPECT_TRUE (afterCrash.existedBefore());
}

TEST (RunMarker, AMarkerThatCannotBeWrittenCountsAsAnUncleanEnd)
{
    TempFolder folder;
    // A plain file at the data folder's path makes it impossible to create a marker inside it. No
    // marker was there before, yet existedBefore returns true, so a failed write falls on the
    // cautious side.
    folder.file ("data").replaceWithText ("a file where the folder should be");
    LogCapture log;
    RunMarker marker (folder.file ("data"));
    EXPECT_TRUE (marker.existedBefore());
    EXPECT_EQ (log.countStartingWith ("Start | run marker not written | "), 1);
}

TEST (FactoryReset, ARequestIsCarriedOutAtTheNextStartAndCountsWhatIsGone)
{
    TempFolder folder;
    const auto data = folder.file ("data");
    juce::String error;
    ASSERT_TRUE (requestFactoryReset (data, error));
    // The request is itself a file in the data folder, which is how it survives until the next
    // start. Its text is compared exactly, line end included.
    EXPECT_EQ (resetMarkerFile (data).loadFileAsString(), "RESET\r\n");
    for (const auto* name : {"sarnik.db", "sarnik.db-wal", "sarnik.db-shm", "usage.json"})
        data.getChildFile (name).replaceWithText ("x");
    // The file lies two levels down, so wavecache has to be removed with everything in it.
    data.getChildFile ("wavecache/a/b.bin").create();
    data.getChildFile ("logs/sarnik.log").create();
    data.getChildFile ("preview_cache/p.wav").create();

    LogCapture log;
    EXPECT_EQ (runPendingFactoryReset (data), "");
    // The number counts items that are gone afterwards, not files deleted. Just five removable
    // items were planted here (three database files, usage.json and wavecache), so items that did
    // not exist are counted too.
    EXPECT_EQ (log.countStartingWith ("Factory reset | done | 11 removed"), 1);
    EXPECT_FALSE (data.getChildFile ("sarnik.db").exists());
    EXPECT_FALSE (data.getChildFile ("wavecache").exists());
    EXPECT_FALSE (resetMarkerFile (data).exists());
    EXPECT_TRUE (data.getChildFile ("logs/sarnik.log").exists());
    EXPECT_TRUE (data.getChildFile ("preview_cache/p.wav").exists());
    // The first call removed the request marker, so this one finds nothing to do and returns the
    // same empty text as a success.
    EXPECT_EQ (runPendingFactoryReset (data), "") << "without a request nothing happens";
}

TEST (FactoryReset, TheDatabaseGoesOnlyWithItsLogAndSharedMemory)
{
    // A WAL left beside a new database would be replayed into it.
    const struct
    {
        const char* stuck;
        // The database is kept in every case, even when just a side file is stuck. That requires
        // the side files to go first: with sarnik.db deleted before them, a stuck sarnik.db-wal
        // would be left on its own.
        bool databaseKept;
    } cases[] = {{"sarnik.db-wal", true}, {"sarnik.db-shm", true}, {"sarnik.db", true}};
    for (const auto& c : cases)
    {
        TempFolder folder;
        juce::String error;
        ASSERT_TRUE (requestFactoryReset (folder.folder, error));
        for (const auto* name : {"sarnik.db", "sarnik.db-wal", "sarnik.db-shm", "usage.json"})
            folder.file (name).replaceWithText ("x");
        const auto remove = [&] (const juce::File& f)
        { return f.getFileName() == c.stuck ? false : f.deleteFile() || !f.exists(); };
        EXPECT_EQ (runPendingFactoryReset (folder.folder, remove),
                   "Could not delete the database. The reset will be tried again next time.")
            << c.stuck;
        EXPECT_EQ (folder.file ("sarnik.db").exists(), c.databaseKept) << c.stuck;
        // A stuck database file ends the reset before the other items are tried, so the retry
        // begins with the data still complete.
        EXPECT_TRUE (folder.file ("usage.json").exists()) << "nothing else is touched";
        EXPECT_TRUE (resetMarkerFile (folder.folder).exists()) << "the request stays for the next start";
    }
}

TEST (FactoryReset, OtherItemsThatStayAreLoggedAndTheResetCountsAsDone)
{
    TempFolder folder;
    juce::String error;
    ASSERT_TRUE (requestFactoryReset (folder.folder, error));
    folder.file ("usage.json").replaceWithText ("x");
    LogCapture log;
    const auto remove = [] (const juce::File& f)
    { return f.getFileName() == "usage.json" ? false : f.deleteFile() || !f.exists(); };
    // The error text is kept for the database. Another stuck item gives an empty result and a log
    // line, and the count drops from 11 to 10.
    EXPECT_EQ (runPendingFactoryReset (folder.folder, remove), "");
    EXPECT_EQ (log.countStartingWith ("Factory reset | could not remove | usage.json"), 1);
    EXPECT_EQ (log.countStartingWith ("Factory reset | done | 10 removed"), 1);
}

TEST (FactoryReset, ARequestThatCannotBeStoredSaysNothingWasDeleted)
{
    TempFolder folder;
    // As with the run marker, a file in the folder's place makes the write fail.
    folder.file ("data").replaceWithText ("a file, not a folder");
    juce::String error;
    EXPECT_FALSE (requestFactoryReset (folder.file ("data"), error));
    EXPECT_EQ (error, "Could not start the reset. Nothing was deleted.");
}
} // namespace sarnik
