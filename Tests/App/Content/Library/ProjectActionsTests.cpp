// What the library tab's menus do, against a file of hand-made projects whose
// writer jobs run at once: removing a folder with its projects, renaming,
// removing and putting back, and reading everything again.

#include "App/Content/Library/ProjectActions.h"

#include "App/Content/Library/LibraryFakes.h"
#include "App/Content/Library/ProjectRecords.h"
#include "Core/Database/ImportFolders.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
// Checks what the menu actions change in the database, in the controller's list and in the log.
// Projects and folders are written straight into the store, then the list is loaded, and after
// that the actions run. A change reported by the actions is counted and reloads the list, so both
// the database and the controller can be asked about the outcome. Refused writes are provoked with
// SQLite triggers, and a busy writer by setting its pending count.
struct Library
{
    Library()
    {
        library.stored = &stored;
        controller.setViews (&views);
        actions.onLibraryChanged = [this]
        {
            ++changes;
            controller.loadProjectList();
        };
    }

    ~Library() { root.deleteRecursively(); }

    void add (std::int64_t id, const juce::File& file, const juce::String& title)
    {
        test::StoredProject p{id, file.getFullPathName()};
        p.title = title;
        stored.add (p);
    }

    // touchImportFolder answers with an error text, so the empty string means it worked.
    void listFolder (const juce::File& folder)
    {
        ASSERT_EQ (touchImportFolder (stored.db, folder.getFullPathName(), 1), "");
    }

    // Asks the database rather than the controller, so neither a search nor a missed reload can
    // colour the result. Sorting makes the comparison independent of the order the records are
    // read in.
    juce::StringArray presentUids()
    {
        std::vector<ProjectRecord> records;
        EXPECT_EQ (readPresentProjects (stored.db, records), "");
        juce::StringArray uids;
        for (const auto& r : records)
            uids.add (r.uid);
        uids.sort (false);
        return uids;
    }

    // Keeps the order of listImportFolders, so a comparison of several paths depends on that order
    // too.
    juce::StringArray folderPaths()
    {
        std::vector<ImportFolder> folders;
        EXPECT_EQ (listImportFolders (stored.db, folders), "");
        juce::StringArray paths;
        for (const auto& f : folders)
            paths.add (f.path);
        return paths;
    }

    juce::TemporaryFile temp;
    juce::File root = temp.getFile();
    test::StoredLibrary stored;
    test::FakeLibrary library;
    RecordingPlatformShell shell;
    test::FakeScans scans;
    test::RecordingViews views;
    // The fakes must stand above the controller and the controller above the actions: members are
    // built in this order and destroyed in reverse.
    LibraryTabController controller{library, shell, [] { return 0.0; }, scans.factory()};
    ProjectActions actions{controller, library};
    int changes = 0;
};
} // namespace

TEST (ProjectActions, removingAFolderTakesAllItsProjectsWhateverTheSearchShows)
{
    Library t;
    const auto music = t.root.getChildFile ("Music");
    const auto live = music.getChildFile ("Live");
    const auto package = music.getChildFile ("Song.logicx");
    ASSERT_TRUE (live.createDirectory());
    ASSERT_TRUE (package.createDirectory());
    t.add (1, music.getChildFile ("One.als"), "Alpha");
    t.add (2, music.getChildFile ("Sub/Two.als"), "Beta");
    t.add (3, live.getChildFile ("Three.als"), "Gamma");
    t.add (4, package, "Delta");
    t.listFolder (music);
    t.listFolder (live);
    // The package is both a project, uid-4, and a listed folder, so the removal of Music has to
    // stop at it.
    t.listFolder (package);
    ASSERT_TRUE (t.controller.loadProjectList());
    // A search shows only one of the folder's projects.
    t.views.search = "alpha";
    t.controller.searchLibrary ("alpha");
    ASSERT_EQ (t.controller.projectRows().visibleCount(), 1);

    struct Case
    {
        juce::File folder;
        juce::StringArray present;
    };
    // The nested folder and the package keep their projects; the package owns itself.
    const Case cases[] = {
        {music, {"uid-3", "uid-4"}},
        {package, {"uid-3"}},
    };
    // Both cases run on the same library. Removing Music takes uid-1 and, through the unlisted
    // folder Sub, uid-2; uid-3 stays with Live and uid-4 with the package. The second removal then
    // takes uid-4 and leaves uid-3.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.folder.getFileName());
        ASSERT_TRUE (t.actions.removeFolder (c.folder.getFullPathName()));
        EXPECT_EQ (t.presentUids(), c.present);
        EXPECT_FALSE (t.folderPaths().contains (c.folder.getFullPathName()));
    }
    EXPECT_EQ (t.folderPaths(), (juce::StringArray{live.getFullPathName()}));
    EXPECT_EQ (t.changes, 2);
    EXPECT_EQ (t.controller.uidToId().size(), 1u) << "the list was read again";
}

TEST (ProjectActions, renameStoresTheTrimmedNameAndAFailureIsLoggedAndTold)
{
    Library t;
    t.add (1, t.root.getChildFile ("Song.als"), "Song");
    ASSERT_TRUE (t.controller.loadProjectList());
    juce::StringArray told;
    t.actions.onRenameFailed = [&] (const juce::String& message) { told.add (message); };

    // The order matters: the first case gives the project the name "Late Night", and the blank one
    // after it must drop that name again so that the stored title "Song" shows.
    const struct
    {
        const char* typed;
        const char* shown;
    } cases[] = {{"  Late Night  ", "Late Night"}, {"   ", "Song"}, {"", "Song"}};
    for (const auto& c : cases)
    {
        ASSERT_TRUE (t.actions.renameProject ("uid-1", c.typed));
        EXPECT_EQ (t.actions.currentNameOf ("uid-1"), c.shown) << "'" << c.typed << "'";
    }
    EXPECT_TRUE (told.isEmpty());

    // The store refuses: the name stays, the log says why and so does the user's message.
    t.stored.sql ("CREATE TRIGGER refuse BEFORE INSERT ON user_project_data BEGIN SELECT RAISE (ABORT, 'locked'); END");
    // Inserts and updates are both refused, so the test holds whichever of them the rename uses.
    t.stored.sql (
        "CREATE TRIGGER refuseUpdate BEFORE UPDATE ON user_project_data BEGIN SELECT RAISE (ABORT, 'locked'); END");
    const int changesBefore = t.changes;
    test::LogCapture log;
    // The call answers true even though the write fails; the failure comes through the log and
    // onRenameFailed.
    ASSERT_TRUE (t.actions.renameProject ("uid-1", "Other"));
    EXPECT_TRUE (log.contains ("Project | could not be renamed | "));
    ASSERT_EQ (told.size(), 1);
    EXPECT_TRUE (told[0].contains ("locked"));
    EXPECT_EQ (t.changes, changesBefore);
    // A fresh load rules out that the list merely kept the old name while the database took the
    // new one.
    t.controller.loadProjectList();
    EXPECT_EQ (t.actions.currentNameOf ("uid-1"), "Song");
}

TEST (ProjectActions, removedProjectsComeBackWithTheirFolderAndAreDeletedOnlyWhenRemoved)
{
    Library t;
    const auto listed = t.root.getChildFile ("Listed");
    const auto loose = t.root.getChildFile ("Loose");
    ASSERT_TRUE (listed.createDirectory());
    ASSERT_TRUE (loose.createDirectory());
    t.add (1, listed.getChildFile ("A.als"), "A");
    t.add (2, loose.getChildFile ("B.als"), "B");
    t.listFolder (listed);
    ASSERT_TRUE (t.controller.loadProjectList());

    ASSERT_TRUE (t.actions.removeProjectsFromLibrary ({"uid-1", "uid-2"}));
    EXPECT_TRUE (t.presentUids().isEmpty());
    // uid-9 is not in the library; the state is still that of uid-1.
    const auto state = t.actions.menuStateFor ({"uid-1", "uid-9"}, {}, true);
    EXPECT_TRUE (state.removed) << "the first uid decides";
    EXPECT_EQ (t.actions.removedCount(), 2);
    EXPECT_EQ (t.actions.removedProjectName ("uid-2"), "B");

    ASSERT_TRUE (t.actions.restoreProjects ({"uid-1", "uid-2"}));
    EXPECT_EQ (t.presentUids(), (juce::StringArray{"uid-1", "uid-2"}));
    // A project under a listed folder adds nothing; the other's folder becomes one.
    EXPECT_EQ (t.folderPaths(), (juce::StringArray{listed.getFullPathName(), loose.getFullPathName()}));

    // Deletion works on removed projects, so uid-2 has to be removed once more after being put
    // back.
    t.actions.removeProjectsFromLibrary ({"uid-2"});
    ASSERT_TRUE (t.actions.deleteProjects ({"uid-2"}));
    EXPECT_EQ (t.actions.removedCount(), 0);
    EXPECT_EQ (t.presentUids(), (juce::StringArray{"uid-1"}));
    EXPECT_TRUE (t.actions.deleteAllRemoved());
    EXPECT_EQ (t.presentUids(), (juce::StringArray{"uid-1"})) << "a present project is never deleted";
}

TEST (ProjectActions, readingAllAgainSkipsMissingFoldersAndWaitsForTheWriter)
{
    Library t;
    const auto first = t.root.getChildFile ("First");
    const auto nested = first.getChildFile ("Nested");
    const auto second = t.root.getChildFile ("Second");
    // Creating Nested creates First as well; "Gone" is listed below but gets no directory.
    ASSERT_TRUE (nested.createDirectory());
    ASSERT_TRUE (second.createDirectory());
    t.listFolder (first);
    t.listFolder (nested);
    t.listFolder (second);
    t.listFolder (t.root.getChildFile ("Gone"));
    ASSERT_TRUE (t.controller.loadProjectList());

    // A waiting job blocks the library: the answer is -1 rather than a count, and no scan is
    // requested.
    t.library.pending = 1;
    EXPECT_FALSE (t.actions.canChangeLibrary());
    // No project was added, so the flag follows the writer and not the uid.
    EXPECT_FALSE (t.actions.menuStateFor ({"uid-1"}, "/x", true).canChangeLibrary);
    EXPECT_EQ (t.actions.readAllAgain(), -1);
    EXPECT_TRUE (t.scans.requests.empty());

    t.library.pending = 0;
    test::LogCapture log;
    std::vector<int> runs;
    // Of four listed folders, Gone is skipped and Nested is covered by First, which leaves runs
    // for First and Second. The result 1 matches the skipped count in the log.
    EXPECT_EQ (t.actions.readAllAgain (&runs), 1);
    EXPECT_EQ (runs.size(), 2u) << "every folder read is a run to wait for";
    EXPECT_TRUE (log.contains ("Scan | read all again | skipped 1"));
    // One read runs, the other waits; the nested folder is read with its parent.
    ASSERT_EQ (t.scans.requests.size(), 1u);
    EXPECT_EQ (t.scans.requests[0].folder, first);
    EXPECT_TRUE (t.scans.requests[0].readUnchanged);
    EXPECT_EQ (t.controller.waitingRequests(), 1);
    EXPECT_FALSE (t.actions.canReadAllAgain()) << "a read is running";
}
} // namespace sarnik

namespace sarnik
{
TEST (ProjectActions, anOpeningIsRecordedOnTheRowAndAFailureIsOnlyLogged)
{
    Library t;
    t.add (1, t.root.getChildFile ("Song.als"), "Song");
    ASSERT_TRUE (t.controller.loadProjectList());
    const auto before = juce::Time::currentTimeMillis();
    ASSERT_TRUE (t.actions.recordOpening ("uid-1"));
    // The row carries the new time before any reload; the load after it shows that the database
    // has it as well.
    EXPECT_GE (t.controller.projectRows().findByKey ("uid-1")->lastOpenedAt, before);
    ASSERT_TRUE (t.controller.loadProjectList());
    EXPECT_GE (t.controller.projectRows().findByKey ("uid-1")->lastOpenedAt, before) << "stored";
    EXPECT_EQ (t.changes, 0) << "no reload of the list for an opening";

    // The first opening already left a record in the table, so refusing updates is enough to stop
    // the second.
    t.stored.sql ("CREATE TRIGGER refuse BEFORE UPDATE ON user_project_data BEGIN SELECT RAISE (ABORT, 'locked'); END");
    const auto stored = t.controller.projectRows().findByKey ("uid-1")->lastOpenedAt;
    test::LogCapture log;
    // The clock has moved on, so that a recorded opening would show.
    ASSERT_TRUE (test::eventually ([&] { return juce::Time::currentTimeMillis() > stored; })) << "the clock moving on";
    ASSERT_TRUE (t.actions.recordOpening ("uid-1"));
    EXPECT_TRUE (log.contains ("Project | last opened could not be recorded | "));
    // The row must not run ahead of the database: after a refused write it keeps the old time.
    EXPECT_EQ (t.controller.projectRows().findByKey ("uid-1")->lastOpenedAt, stored);
}
} // namespace sarnik

namespace sarnik
{
TEST (ProjectActions, theBackButtonNamesWhereItReturnsTo)
{
    // The defaults stand for a plain section, so a case names only what differs from it.
    const auto point = [] (const char* section, const char* search = "", const char* folder = "", bool removed = false,
                           bool studio = false)
    {
        ReturnPoint p;
        p.sectionKey = section;
        p.search = search;
        p.folder = folder;
        p.removed = removed;
        p.fromFilterStudio = studio;
        return p;
    };
    // The cases fix an order of precedence: the filter studio wins over removed, removed over a
    // search, and a search over the section or folder. A folder shows its last path part, "/m/Live
    // sets" as "Live sets". A search that is one quoted phrase gets no second pair of quotes,
    // while "dub" "techno" is two phrases and is wrapped as a whole.
    const struct
    {
        ReturnPoint from;
        const char* label;
    } cases[] = {
        {point ("all"), "All projects"},
        {point ("recent"), "Recent"},
        {point ("favorites"), "Favorites"},
        {point ("earlier"), "Imported earlier"},
        {point ("/m/Live sets", "", "/m/Live sets"), "Live sets"},
        {point ("/m/Live sets", "dub", "/m/Live sets"), "Search \"dub\""},
        {point ("all", "\"FL Studio\""), "Search \"FL Studio\""},
        {point ("all", "\"dub\" \"techno\""), "Search \"\"dub\" \"techno\"\""},
        {point ("removed", "dub", "", true), "Removed"},
        {point ("all", "dub", "", true, true), "Filter studio"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (returnPointLabel (c.from), c.label);
}
} // namespace sarnik

namespace sarnik
{
TEST (ProjectActions, theMenuStateComesFromTheRowTheDiskAndTheFolder)
{
    Library t;
    ASSERT_TRUE (t.root.createDirectory());
    const auto here = t.root.getChildFile ("Here.als");
    ASSERT_TRUE (here.replaceWithText ("set"));
    test::StoredProject favourite{1, here.getFullPathName()};
    favourite.title = "Here";
    favourite.favorite = true;
    t.stored.add (favourite);
    // Gone.als is stored but never written to disk, which gives the second case its missing file.
    t.add (2, t.root.getChildFile ("Gone.als"), "Gone");
    ASSERT_TRUE (t.controller.loadProjectList());

    // inFolder follows the folder argument alone: uid-2 counts as in a folder though its path is
    // not under "/music".
    const struct
    {
        const char* uid;
        const char* folder;
        bool fileExists, favourite, inFolder;
    } cases[] = {
        {"uid-1", "", true, true, false},
        {"uid-2", "/music", false, false, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.uid);
        const auto state = t.actions.menuStateFor ({c.uid}, c.folder, true);
        EXPECT_FALSE (state.removed);
        EXPECT_EQ (state.fileExists, c.fileExists) << "\"Open in DAW\" needs the file";
        EXPECT_EQ (state.favourite, c.favourite);
        EXPECT_EQ (state.inFolder, c.inFolder);
        EXPECT_FALSE (state.hasChosenMaster);
    }
    // With several uids the file is the first one's, here that of uid-1.
    const auto selection = t.actions.selectionOf ({"uid-1", "uid-2"}, "/music");
    EXPECT_EQ (selection.file, here);
    EXPECT_FALSE (selection.removed);
    EXPECT_EQ (t.actions.menuStateFor ({"uid-1", "uid-2"}, {}, true).selectedCount, 2);
}
} // namespace sarnik
