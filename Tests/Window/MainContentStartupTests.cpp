// The main content's work beside the views on a real project read into a fresh
// library: the MIDI and plugin columns of the project list are filled after
// each load, and the folder retry reads the import folders once per version.

#include "Core/Database/AppConfig.h"
#include "Core/Database/ImportFolders.h"
#include "Core/Update/Scan/FolderRetry.h"
#include "Tests/Core/Readers/FlStudio/FlpTestStreams.h"
#include "Tests/UI/OpenDialog.h"
#include "Tests/UI/ViewShots.h"
#include "Tests/Window/ContentRig.h"
#include "UI/Views/ProjectDetail/ProjectDetailView.h"
#include "Window/FolderRetrying.h"
#include "Window/LibraryMenus.h"
#include "Window/ProjectHost.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
// Runs the window's main content against a temporary library and checks what the user gets from
// reading folders: table cells, log lines, the import dialog, and the ruler of an opened project.
// ReadLibrary writes a small songs folder, opens the content on it and offers waits. Reading and
// storing end at different moments, so a test that reads a second time first waits for the store
// to hold the projects and folders of the first read. LogCapture objects are made just before the
// step under test, which keeps the messages of the setup out of the counts and comparisons.
const juce::String notCounted = juce::String::fromUTF8 ("\xe2\x80\x93");

/** An FL Studio project of one pattern placed twice, and markers at the given beats. */
bool writeFlProject (const juce::File& file, const std::vector<int>& markerBeats, bool withClips)
{
    using namespace fltest;
    // Builds the project as one sequence of events, in which text follows the event it belongs to.
    // With clips, one pattern is written and then placed twice, the second time at tick 384, which
    // is beat 4 at 96 ticks per beat.
    FlpStream stream;
    stream.version ("20.8.4.2576").dword (0x9C, 120000).byte (0x11, 4).byte (0x12, 4);
    stream.word (0x40, 0).byte (0x15, 2).text16 (0xC9, u"3x Osc").text16 (0xCB, u"Lead");
    if (withClips)
    {
        stream.word (0x41, 1).text16 (0xC1, u"Riff").data (0xE0, noteList ({{0, 0x4000, 0, 96, 60, 100, 64}}));
        PlaylistItem first, second;
        first.index = second.index = 0x5001;
        second.position = 384;
        stream.data (0xE9, playlist ({first, second}));
    }
    // A marker is its position followed by its name. Beat 4 becomes tick 4 * 96 = 384, and the
    // second marker is named "Part B". The factor 96 has to equal the value given to stream.file
    // below, or the markers land on other beats. An empty list writes no markers.
    for (size_t i = 0; i < markerBeats.size(); ++i)
        stream.dword (0x94, (std::uint32_t) markerBeats[i] * 96).text16 (0xCD, u"Part " + std::u16string (1, (char16_t) (u'A' + i)));
    const auto bytes = stream.file (96);
    return file.replaceWithData (bytes.data(), bytes.size());
}

/** A fresh library beside a folder that holds one project: by default the DAWproject file of
    the fixtures with three note clips. */
class ReadLibrary : public test::ContentRig
{
public:
    using ProjectWriter = std::function<bool (const juce::File& songs)>;

    // The files must exist and carry their old dates before openContent, so the writer runs inside
    // this constructor. An empty writer means the fixture is copied instead.
    explicit ReadLibrary (ProjectWriter write = {})
    {
        music.file ("songs").createDirectory();
        const auto songs = music.file ("songs");
        // The fixture member is declared further down but already has its value here, because
        // default member initializers run before the constructor body. A failed copy or writer
        // leaves present false, and the tests skip or fail on that.
        present = write ? write (songs) : fixture.copyFileTo (songs.getChildFile ("note-regions.dawproject"));
        // A file written this very second is read again as changed, however often it is read.
        for (const auto& file : songs.findChildFiles (juce::File::findFiles, false))
            file.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (1));
        openContent();
    }

    // Covers only the reading itself. The writer may still be storing the result when this returns
    // true, so a test that needs the stored state also waits on the store.
    bool readingEnded()
    {
        return until ([this] { return !content->logic().readingActive(); });
    }

    /** Reads the folders as the user adds them, until the writer has stored what was read. */
    bool readAndStore (const juce::Array<juce::File>& folders)
    {
        // The three waits build on each other: the read ends, the folder list reaches the given
        // size, then the store counts exactly one project. This fits only a fresh library whose
        // folders hold one readable project together; an empty folder or an unreadable file beside
        // it does not disturb the count.
        content->addImportFolders (folders);
        return readingEnded() && foldersListed ((size_t) folders.size())
               && until ([this] { return StoreLibraryPort (store).projectCount() == 1; }, 10000);
    }

    /** The writer records the import folders a moment after their read. */
    bool foldersListed (size_t count)
    {
        // Polls the store through its reader. The vector is new for each poll, so the size
        // compared is that of one listing, and a listing that returns a message counts as not
        // ready yet.
        return until ([&]
                      {
                          std::vector<ImportFolder> listed;
                          return listImportFolders (store.reader(), listed).isEmpty() && listed.size() == count;
                      },
                      10000);
    }

    const juce::File fixture = juce::File (SARNIK_FIXTURES_DIR).getChildFile ("dawproject/note-regions.dawproject");
    bool present = false;
};
} // namespace

TEST (MainContentStartup, TheMidiAndPluginColumnsAreFilledAfterARead)
{
    ReadLibrary r;
    if (!r.present)
        GTEST_SKIP() << "fixtures not found";
    // Captured before the folders are added, because the line about the midi counts is written in
    // the course of this read.
    test::LogCapture log;
    r.content->addImportFolders ({r.music.folder});
    ASSERT_TRUE (r.readingEnded());
    const auto& table = r.content->libraryView().projectTable();
    // Has to stop the test when it fails, since the wait below indexes the first row. The row is
    // there once reading has ended, but its two counts may still be missing, the MIDI cell then
    // showing the dash of notCounted.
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
    // Guards the rest of the test: if the first read had already set the marker, the retry below
    // would have nothing to do.
    EXPECT_EQ (AppConfig (r.store).read (foldersReadForKey), juce::String()) << "an ordinary read sets no marker";

    test::LogCapture log;
    r.content->retryUnreadFolders();
    EXPECT_TRUE (r.content->folderRetry().isRunning()) << log.all().joinIntoString ("\n");
    // Checked without waiting, which shows that the retry starts reading within the call. The
    // negative check after the second call relies on this: a read started there would be visible
    // just as soon.
    EXPECT_TRUE (r.content->logic().readingActive()) << "the import folder is read again";
    ASSERT_TRUE (r.readingEnded());
    // The marker arrives in the store after reading has ended, so it needs a wait of its own. It
    // holds the version text, which is how a later call recognises that this version has done its
    // retry.
    ASSERT_TRUE (r.until ([&] { return AppConfig (r.store).read (foldersReadForKey).isNotEmpty(); }, 10000));
    EXPECT_EQ (AppConfig (r.store).read (foldersReadForKey), sarnikVersionText());
    EXPECT_FALSE (r.content->folderRetry().isRunning());
    EXPECT_TRUE (log.contains ("Folder retry | start | 1 folders"));
    EXPECT_TRUE (log.contains ("Folder retry | finished | new 0 | marker set yes"));

    // The marker now equals the running version, so this call must start nothing. The count of
    // start lines stays at the one from the first call.
    r.content->retryUnreadFolders();
    EXPECT_FALSE (r.content->logic().readingActive()) << "done for this version";
    EXPECT_EQ (log.countStartingWith ("Folder retry | start"), 1);
}

TEST (MainContentStartup, AFolderRetryStoppedBeforeItsReadsRanLeavesTheMarkerUnset)
{
    ReadLibrary r;
    if (!r.present)
        GTEST_SKIP() << "fixtures not found";
    // An empty second folder gives the retry two folders to read, so that a stop right after the
    // start finds work outstanding. The library still holds one project, as readAndStore requires.
    test::TempFolder second;
    ASSERT_TRUE (r.readAndStore ({r.music.folder, second.folder}));

    test::LogCapture log;
    r.content->retryUnreadFolders();
    ASSERT_TRUE (r.content->folderRetry().isRunning());
    // Called with no wait after the retry has started, to stop it before its reads have run. The
    // marker must stay empty then; otherwise this version would count as done although folders
    // were left unread.
    r.content->libraryTab().stopReading();
    ASSERT_TRUE (r.readingEnded());
    EXPECT_FALSE (r.content->folderRetry().isRunning()) << "the reads that never ran are forgotten";
    EXPECT_EQ (AppConfig (r.store).read (foldersReadForKey), juce::String());
    // Either ending is accepted, stopped or finished, as long as the line says that the marker was
    // not set.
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
    // Action 0 of a folder's menu reads that folder again. The message checked below has its own
    // wording for a read that finds nothing new and nothing changed.
    r.content->menus().runFolderAction (r.music.folder.getFullPathName(), 0);
    ASSERT_TRUE (r.readingEnded());
    EXPECT_TRUE (log.contains ("Library | folder read again | Nothing changed: 1 project checked, 0 new, 0 changed."))
        << log.all().joinIntoString ("\n");

    // The library as it is left after the read, beside the window tests' screenshots.
    r.content->libraryView().showImportDialog (false);
    const auto image = r.content->createComponentSnapshot (r.content->getLocalBounds(), true, 1.0f);
    const auto file = juce::File (SARNIK_SCREENSHOT_DIR).getChildFile ("read-folder-again.png");
    file.getParentDirectory().createDirectory();
    // A JUCE FileOutputStream opens an existing file at its end, so without this the new picture
    // would be appended behind the one of an earlier run.
    file.deleteFile();
    if (juce::FileOutputStream out (file); out.openedOk())
        juce::PNGImageFormat().writeImageToStream (image, out);
}

TEST (MainContentStartup, ReadingAllFoldersAgainSaysWhatItFoundAndItsDetailsShowTheRead)
{
    // Each case starts from the same project and varies one thing, either a broken file beside it
    // or what happens to the project between the two reads.
    const struct
    {
        const char* what;
        bool unreadable, changedOnDisk, touched;
        // Compared as the rest of a whole log line, since StringArray::contains matches complete
        // entries. A count too many at the end of the message fails the case.
        const char* said;
    } cases[] = {
        {"every file readable", false, false, false, "1 project checked: 1 read again without a change."},
        // Both messages count the unreadable file among the checked ones and say so there.
        {"beside a file that cannot be read", true, false, false,
         "2 projects checked: 1 read again without a change; 1 could not be read."},
        {"a project changed on disk", false, true, false, "1 project checked, 0 new, 1 changed."},
        // A new date on the same bytes (a copy, a save without an edit) is no change.
        {"only the project's date changed", false, false, true, "1 project checked: 1 read again without a change."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const bool unreadable = c.unreadable;
        ReadLibrary r ([unreadable] (const juce::File& songs)
                       {
                           return writeFlProject (songs.getChildFile ("Song.flp"), {0, 4}, true)
                                  && (!unreadable || songs.getChildFile ("broken.flp").replaceWithText ("not a project"));
                       });
        // An assertion and not a skip: these projects are written by the test itself and need no
        // fixtures.
        ASSERT_TRUE (r.present);
        ASSERT_TRUE (r.readAndStore ({r.music.folder}));
        // Reading everything again becomes available some time after the store is filled, so the
        // menu is used only once it reports that it can.
        ASSERT_TRUE (r.until ([&] { return r.content->menus().actions().canReadAllAgain(); }, 10000));
        if (c.changedOnDisk)
        {
            // The third marker makes the bytes differ from those stored. The date moves from an
            // hour ago to half an hour ago, so it differs from the stored one too while staying
            // clear of the present second.
            const auto song = r.music.file ("songs/Song.flp");
            ASSERT_TRUE (writeFlProject (song, {0, 4, 8}, true));
            song.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::minutes (30));
        }
        if (c.touched)
            ASSERT_TRUE (r.music.file ("songs/Song.flp")
                             .setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::minutes (30)));

        test::LogCapture log;
        // Entry 2 of the library menu only opens a question. Reading starts when the dialog is
        // finished with 1, and is active as soon as that call returns.
        r.content->menus().onLibraryMenuResult (2);
        auto* confirm = test::openDialogIn (*r.content);
        ASSERT_NE (confirm, nullptr);
        EXPECT_EQ (confirm->setup().title, "Read all projects and folders again?");
        confirm->finish (1);
        EXPECT_TRUE (r.content->logic().readingActive());
        ASSERT_TRUE (r.readingEnded());
        // Every project is read again; one read again unchanged on disk is no change, and said so.
        EXPECT_TRUE (log.all().contains ("Library | folders read again | " + juce::String (c.said)))
            << log.all().joinIntoString ("\n");

        // "Details" of the notice shows what the read read, not the empty dialog of adding folders.
        r.content->libraryView().libraryUpdateBox().detailsButton().onClick();
        const auto& dialog = r.content->libraryView().importDialog();
        EXPECT_TRUE (dialog.isVisible());
        EXPECT_EQ (dialog.phase(), ImportDialog::done);
        // One import folder gives one entry, and the checks below index it.
        ASSERT_EQ (dialog.folders().size(), 1u);
        EXPECT_EQ (dialog.folders()[0].path, r.music.folder.getFullPathName());
        juce::StringArray failed;
        for (const auto& row : dialog.folders()[0].rows)
            if (row.status == ImportLogRow::failed)
                failed.add (row.file.getFileName());
        EXPECT_EQ (failed.joinIntoString ("|"), c.unreadable ? "broken.flp" : "");
        // The project is counted in exactly one of these two: changed 1 and readUnchanged 0 when
        // its content was edited, 0 and 1 otherwise. The broken file appears in neither, only
        // among the failed rows.
        EXPECT_EQ (dialog.folders()[0].changed, c.changedOnDisk ? 1 : 0);
        EXPECT_EQ (dialog.folders()[0].readUnchanged, c.changedOnDisk ? 0 : 1);
    }
}

TEST (MainContentStartup, ReadingAllFoldersOfRealProjectsAgainCountsNoneAsChanged)
{
    // Two folders of real projects as a user keeps them, saved days ago, broken files beside them.
    const juce::File fixtures (SARNIK_FIXTURES_DIR);
    if (!fixtures.getChildFile ("ableton").isDirectory() || !fixtures.getChildFile ("fl").isDirectory())
        GTEST_SKIP() << "fixtures not found";
    // This writer creates nothing and reports success, because the projects are copied into
    // folders of their own below, after the content has opened.
    ReadLibrary r ([] (const juce::File&) { return true; });
    const auto live = r.music.file ("Live sets"), other = r.music.file ("FL and DAWproject");
    const auto savedAt = juce::Time::getCurrentTime() - juce::RelativeTime::days (3) + juce::RelativeTime::milliseconds (123);
    int files = 0;
    // The fl and dawproject fixtures share one target folder, so their file names must not
    // collide. A second file of the same name would replace the first while still being counted,
    // and the sum of stored and unreadable files would no longer match.
    for (const auto& [from, to] : {std::pair {"ableton", live}, {"fl", other}, {"dawproject", other}})
    {
        to.createDirectory();
        for (const auto& file : fixtures.getChildFile (from).findChildFiles (juce::File::findFiles, false))
        {
            const auto copy = to.getChildFile (file.getFileName());
            ASSERT_TRUE (file.copyFileTo (copy));
            // Puts the copies well into the past, for the reason given in ReadLibrary's
            // constructor, which dates only the files of its own songs folder.
            copy.setLastModificationTime (savedAt);
            ++files;
        }
    }
    r.content->addImportFolders ({live, other});
    ASSERT_TRUE (r.readingEnded());
    ASSERT_TRUE (r.foldersListed (2));
    const auto& firstRows = r.content->libraryView().importDialog().folders();
    int stored = 0, unreadable = 0;
    for (const auto& folder : firstRows)
    {
        stored += folder.added;
        unreadable += folder.failedCount;
    }
    // Keeps the test from passing on fixtures that mostly fail to read, where the later
    // comparisons would hold with little behind them.
    ASSERT_GT (stored, 8) << "the real projects are read";
    ASSERT_EQ (stored + unreadable, files);
    // The next read compares files with what is stored, so it must not start before the writer has
    // stored as many projects as the dialog reported.
    ASSERT_TRUE (r.until ([&] { return StoreLibraryPort (r.store).projectCount() == stored; }, 10000));

    // Read again as usual, the stored files are skipped: their time, size and calculations are
    // as stored, so the decision to read them is not where the count came from.
    r.content->menus().runFolderAction (live.getFullPathName(), 0);
    ASSERT_TRUE (r.readingEnded());
    {
        // The entry of the latest read is taken from the back of the list. Its skipped and failed
        // files together must make up the folder's whole file count, with none under
        // readUnchanged.
        const auto& rows = r.content->libraryView().importDialog().folders();
        ASSERT_FALSE (rows.empty());
        EXPECT_EQ (rows.back().changed, 0);
        EXPECT_EQ (rows.back().readUnchanged, 0);
        EXPECT_EQ (rows.back().unchanged + rows.back().failedCount, (int) live.findChildFiles (juce::File::findFiles, false).size());
    }
    ASSERT_TRUE (r.until ([&] { return r.content->menus().actions().canReadAllAgain(); }, 10000));

    test::LogCapture log;
    r.content->menus().onLibraryMenuResult (2);
    auto* confirm = test::openDialogIn (*r.content);
    ASSERT_NE (confirm, nullptr);
    confirm->finish (1);
    ASSERT_TRUE (r.readingEnded());
    // Every file was read again and none of them changed: so the summary says.
    const auto said = "Library | folders read again | " + juce::String (stored + unreadable) + " projects checked: "
                      + juce::String (stored) + " read again without a change; " + juce::String (unreadable)
                      + " could not be read.";
    EXPECT_TRUE (log.contains (said)) << log.all().joinIntoString ("\n");
    EXPECT_EQ (StoreLibraryPort (r.store).projectCount(), stored) << "the library holds the same projects";

    // Details: per folder nothing changed, the unchanged files were read again, the broken ones failed.
    r.content->libraryView().libraryUpdateBox().detailsButton().onClick();
    auto& dialog = r.content->libraryView().importDialog();
    ASSERT_TRUE (dialog.isVisible());
    ASSERT_EQ (dialog.folders().size(), 2u);
    int readAgain = 0;
    for (const auto& folder : dialog.folders())
    {
        SCOPED_TRACE (folder.path.toStdString());
        EXPECT_EQ (folder.added, 0);
        EXPECT_EQ (folder.changed, 0);
        // The two counters exclude each other: unchanged is for files skipped without reading,
        // readUnchanged for files read again with the same result. Reading everything again must
        // therefore leave the first at zero.
        EXPECT_EQ (folder.unchanged, 0) << "nothing was skipped";
        // Counted afresh from the rows, to hold the folder's totals against the list the user
        // sees.
        int failed = 0, read = 0;
        for (const auto& row : folder.rows)
        {
            failed += row.status == ImportLogRow::failed ? 1 : 0;
            read += row.status == ImportLogRow::read ? 1 : 0;
        }
        EXPECT_EQ (folder.failedCount, failed);
        EXPECT_EQ (folder.readUnchanged, read);
        readAgain += folder.readUnchanged;
        // Leaves out added, changed and unchanged files, which the checks above have found to be
        // zero.
        const auto checked = folder.readUnchanged + folder.failedCount;
        // With 5 files read unchanged and 1 failed this expects "6 checked · 0 new · 0 changed · 5
        // unchanged · 0 no longer there; 5 unchanged read again; 1 could not be read". The capital
        // placeholders work because replace is case-sensitive and leaves the small "checked" and
        // "read" alone.
        EXPECT_EQ (folderResultText (folder),
                   juce::String::fromUTF8 ("CHECKED checked \xc2\xb7 0 new \xc2\xb7 0 changed \xc2\xb7 READ unchanged "
                                           "\xc2\xb7 0 no longer there; READ unchanged read again")
                           .replace ("CHECKED", juce::String (checked))
                           .replace ("READ", juce::String (folder.readUnchanged))
                       + (folder.failedCount > 0 ? "; " + juce::String (folder.failedCount) + " could not be read"
                                                 : juce::String()));
    }
    EXPECT_EQ (readAgain, stored);
    // Nothing skipped and some files read again is the combination that yields this caption.
    EXPECT_EQ (unchangedTileText (0, readAgain), "unchanged, read again");
    EXPECT_EQ (dialog.statusText(), "The project library is up to date.");
    dialog.setSize (900, 640);
    snapshotSaved (dialog, "read-all-again-details");
}

TEST (MainContentStartup, TheMarkersOfAnFlProjectAreOnTheRulerWithOrWithoutClips)
{
    // Set before the first rig is built, since the rig's constructor already opens the content.
    setenv ("SARNIK_AUDIO_OFFLINE", "1", 1);
    const struct
    {
        const char* what;
        bool clips;
        std::vector<int> beats;
    } cases[] = {
        {"eight markers and no clips", false, {0, 8, 16, 24, 32, 40, 48, 56}},
        {"markers far past the last clip", true, {57, 60, 64, 68}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ReadLibrary r ([&c] (const juce::File& songs)
                       { return writeFlProject (songs.getChildFile ("Markers.flp"), c.beats, c.clips); });
        ASSERT_TRUE (r.present);
        r.content->addImportFolders ({r.music.folder});
        ASSERT_TRUE (r.readingEnded());
        const auto& table = r.content->libraryView().projectTable();
        ASSERT_EQ (table.rows().size(), 1u);
        r.content->project().showProject (table.rows()[0].key);
        // Opening a project is finished in the background; the arrangement's data is read only
        // after it has loaded.
        ASSERT_TRUE (r.until ([&] { return r.content->project().isProjectLoaded(); }));

        auto& view = r.content->projectDetailView().arrangementView();
        const auto& shown = view.data();
        EXPECT_EQ (shown.placements.empty(), !c.clips);
        // The arrangement reaches past the last marker, whose section is a bar long.
        const std::int64_t beat = 960, last = c.beats.back() * beat;
        // The view counts 960 ticks per beat where the file has 96. For the last marker at beat 56
        // this is 53760 + 3840 = 57600, and for beat 68 it is 65280 + 3840 = 69120.
        EXPECT_EQ (shown.endTick, last + 4 * beat);
        ASSERT_FALSE (shown.barLines.empty());
        // Rounds the last marker down to the start of its bar of 3840 ticks. Both cases end on a
        // bar start, so the last line is at the marker itself, 53760 or 65280, and none is
        // expected at the end tick.
        EXPECT_EQ (shown.barLines.back().tick, last - last % (4 * beat));
        ASSERT_EQ (shown.sections.size(), c.beats.size());
        for (size_t i = 0; i < c.beats.size(); ++i)
        {
            EXPECT_EQ (shown.sections[i].startTick, c.beats[i] * beat) << i;
            EXPECT_EQ (shown.sections[i].name, "Part " + juce::String::charToString ((juce::juce_wchar) ('A' + i))) << i;
        }

        // Fitted, every section lies in the strip above the lanes: its coloured edge at its
        // marker and its dark fill before the next one.
        view.fitAll();
        const auto strip = view.sectionsArea();
        ASSERT_FALSE (strip.isEmpty());
        // Taken after fitting, because the pixel positions below come from the same zoom. They are
        // used directly as image coordinates, so the picture must have the view's size at scale
        // one.
        const auto image = snapshotSaved (view, juce::String ("fl-markers-") + (c.clips ? "past-clips" : "only"));
        for (size_t i = 0; i < shown.sections.size(); ++i)
        {
            const auto& section = shown.sections[i];
            const int left = view.xOfTicks (section.startTick), right = view.xOfTicks (section.endTick);
            // Both bounds are asserted before the pixels are read, since a section outside the
            // strip would make the colour checks meaningless.
            ASSERT_GE (left, strip.getX()) << i;
            ASSERT_LE (right, strip.getRight()) << i;
            EXPECT_EQ (image.getPixelAt (left, strip.getCentreY()).getARGB(), section.colour) << i;
            EXPECT_EQ (image.getPixelAt (right - 2, strip.getY() + 2).getARGB(), 0xff1a1d21u) << i;
        }
    }
    // The variable belongs to the whole process and would otherwise carry over into tests that run
    // later.
    unsetenv ("SARNIK_AUDIO_OFFLINE");
}
} // namespace sarnik
