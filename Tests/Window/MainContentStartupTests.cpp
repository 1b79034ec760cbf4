// The main content's work beside the views on a real project read into a fresh
// library: the MIDI and plugin columns of the project list are filled after
// each load, and the folder retry reads the import folders once per version.

#include "Core/Database/AppConfig.h"
#include "Core/Database/ImportFolders.h"
#include "Core/Database/LibraryStore.h"
#include "Core/Platform/MessageDispatch.h"
#include "Core/Update/Scan/FolderRetry.h"
#include "Support/TestSupport.h"
#include "Window/FolderRetrying.h"
#include "Window/LibraryMenus.h"
#include "Window/MainContent.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
const juce::String notCounted = juce::String::fromUTF8 ("\xe2\x80\x93");

/** A fresh library beside a folder that holds one DAWproject file with three note clips. */
class ReadLibrary
{
public:
    ReadLibrary()
    {
        previous = platform::setMessageDispatcher (dispatcher);
        music.file ("songs").createDirectory();
        const auto copy = music.file ("songs/note-regions.dawproject");
        present = fixture.copyFileTo (copy);
        // A file written this very second is read again as changed, however often it is read.
        copy.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (1));
        EXPECT_EQ (store.open(), "");
        content = std::make_unique<MainContent> (store, shell, false);
        content->setSize (1100, 700);
    }

    ~ReadLibrary()
    {
        content.reset();
        store.close();
        dispatcher->drain();
        platform::setMessageDispatcher (previous);
    }

    /** Runs the posted calls and the reads until done holds; false when the time runs out. */
    bool until (const std::function<bool()>& done, int timeoutMs = 30000)
    {
        for (int waited = 0; waited < timeoutMs; waited += 10)
        {
            dispatcher->drain();
            content->libraryTab().pollFolderScan();
            if (done())
                return true;
            juce::Thread::sleep (10);
        }
        return false;
    }

    bool readingEnded()
    {
        return until ([this] { return !content->logic().readingActive(); });
    }

    /** Reads the folders as the user adds them, until the writer has stored what was read. */
    bool readAndStore (const juce::Array<juce::File>& folders)
    {
        content->addImportFolders (folders);
        return readingEnded() && foldersListed ((size_t) folders.size())
               && until ([this] { return StoreLibraryPort (store).projectCount() == 1; }, 10000);
    }

    /** The writer records the import folders a moment after their read. */
    bool foldersListed (size_t count)
    {
        return until ([&]
                      {
                          std::vector<ImportFolder> listed;
                          return listImportFolders (store.reader(), listed).isEmpty() && listed.size() == count;
                      },
                      10000);
    }

    const juce::File fixture = juce::File (SARNIK_FIXTURES_DIR).getChildFile ("dawproject/note-regions.dawproject");
    std::shared_ptr<platform::QueuedMessageDispatcher> dispatcher = std::make_shared<platform::QueuedMessageDispatcher>();
    std::shared_ptr<platform::MessageDispatcher> previous;
    test::TempFolder data, music;
    bool present = false;
    LibraryStore store{data.folder};
    RecordingPlatformShell shell{data.folder};
    std::unique_ptr<MainContent> content;
};
} // namespace

TEST (MainContentStartup, TheMidiAndPluginColumnsAreFilledAfterARead)
{
    ReadLibrary r;
    if (!r.present)
        GTEST_SKIP() << "fixtures not found";
    test::LogCapture log;
    r.content->addImportFolders ({r.music.folder});
    ASSERT_TRUE (r.readingEnded());
    const auto& table = r.content->libraryView().projectTable();
    ASSERT_EQ (table.rows().size(), 1u);
    // Both counts run in the background.
    ASSERT_TRUE (r.until ([&]
                          { return table.rows()[0].midiCountText != notCounted && table.rows()[0].pluginCountKnown; }))
        << log.all().joinIntoString ("\n");
    EXPECT_EQ (table.rows()[0].midiCountText, "3") << "three note clips";
    EXPECT_TRUE (table.rows()[0].pluginCountKnown) << "a DAWproject file stores its plugins";
    EXPECT_NE (table.rows()[0].pluginCountText, notCounted);
    EXPECT_TRUE (log.contains ("Library | midi counts | projects 1"));
}

TEST (MainContentStartup, TheFolderRetryReadsTheImportFoldersOncePerVersion)
{
    ReadLibrary r;
    if (!r.present)
        GTEST_SKIP() << "fixtures not found";
    ASSERT_TRUE (r.readAndStore ({r.music.folder}));
    EXPECT_EQ (AppConfig (r.store).read (foldersReadForKey), juce::String()) << "an ordinary read sets no marker";

    test::LogCapture log;
    r.content->retryUnreadFolders();
    EXPECT_TRUE (r.content->folderRetry().isRunning()) << log.all().joinIntoString ("\n");
    EXPECT_TRUE (r.content->logic().readingActive()) << "the import folder is read again";
    ASSERT_TRUE (r.readingEnded());
    ASSERT_TRUE (r.until ([&] { return AppConfig (r.store).read (foldersReadForKey).isNotEmpty(); }, 10000));
    EXPECT_EQ (AppConfig (r.store).read (foldersReadForKey), sarnikVersionText());
    EXPECT_FALSE (r.content->folderRetry().isRunning());
    EXPECT_TRUE (log.contains ("Folder retry | start | 1 folders"));
    EXPECT_TRUE (log.contains ("Folder retry | finished | new 0 | marker set yes"));

    r.content->retryUnreadFolders();
    EXPECT_FALSE (r.content->logic().readingActive()) << "done for this version";
    EXPECT_EQ (log.countStartingWith ("Folder retry | start"), 1);
}

TEST (MainContentStartup, AFolderRetryStoppedBeforeItsReadsRanLeavesTheMarkerUnset)
{
    ReadLibrary r;
    if (!r.present)
        GTEST_SKIP() << "fixtures not found";
    test::TempFolder second;
    ASSERT_TRUE (r.readAndStore ({r.music.folder, second.folder}));

    test::LogCapture log;
    r.content->retryUnreadFolders();
    ASSERT_TRUE (r.content->folderRetry().isRunning());
    r.content->libraryTab().stopReading();
    ASSERT_TRUE (r.readingEnded());
    EXPECT_FALSE (r.content->folderRetry().isRunning()) << "the reads that never ran are forgotten";
    EXPECT_EQ (AppConfig (r.store).read (foldersReadForKey), juce::String());
    EXPECT_TRUE (log.contains ("Folder retry | stopped | marker set no") || log.contains ("Folder retry | finished | new 0 | marker set no"))
        << log.all().joinIntoString ("\n");
}

TEST (MainContentStartup, AFolderReadAgainByHandSaysWhenNothingChanged)
{
    ReadLibrary r;
    if (!r.present)
        GTEST_SKIP() << "fixtures not found";
    // The project is stored by the writer a moment after the read: the next read finds it there.
    ASSERT_TRUE (r.readAndStore ({r.music.folder}));

    test::LogCapture log;
    r.content->menus().runFolderAction (r.music.folder.getFullPathName(), 0);
    ASSERT_TRUE (r.readingEnded());
    EXPECT_TRUE (log.contains ("Library | folder read again | Nothing changed: 1 project checked, 0 new, 0 changed."))
        << log.all().joinIntoString ("\n");

    // The library as it is left after the read, beside the window tests' screenshots.
    r.content->libraryView().showImportDialog (false);
    const auto image = r.content->createComponentSnapshot (r.content->getLocalBounds(), true, 1.0f);
    const auto file = juce::File (SARNIK_SCREENSHOT_DIR).getChildFile ("read-folder-again.png");
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    if (juce::FileOutputStream out (file); out.openedOk())
        juce::PNGImageFormat().writeImageToStream (image, out);
}
} // namespace sarnik
