// "Change location..." over the library tab: the projects come from the tab's
// list load, the writer jobs run at once on a file of hand-made projects, the
// folder chooser is scripted and the dialogs are recorded.

#include "App/Content/Library/LocationCommand.h"

#include "App/Content/Library/LibraryFakes.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
// Checks that moving a folder or a single project to a new place ends in the right dialog, stored
// paths and scan request. The tests add projects, load the controller's list and only then call
// the command, because the command matches the projects of that loaded list. Dialogs land in a
// vector instead of on screen, and a reported change reloads the list, so stored paths can be
// checked straight afterwards. The tests go from matches on disk, over refused and failed jobs, to
// choosers and confirmations that answer late.
struct Shown
{
    LibraryRelocation::Dialog dialog;
    std::function<void()> onConfirm;
};

struct Library
{
    Library()
    {
        library.stored = &stored;
        controller.setViews (&views);
        command.onDialog = [this] (const LibraryRelocation::Dialog& dialog, std::function<void()> onConfirm)
        { dialogs.push_back ({dialog, std::move (onConfirm)}); };
        // The reload makes storedPath see the new paths; the counter lets a test tell one change
        // from none or several.
        command.onLibraryChanged = [this]
        {
            ++changes;
            controller.loadProjectList();
        };
    }

    ~Library() { root.deleteRecursively(); }

    juce::File at (const juce::String& relative) const { return root.getChildFile (relative); }
    juce::String path (const juce::String& relative) const { return at (relative).getFullPathName(); }

    void project (std::int64_t id, const juce::String& relative, bool removed = false)
    {
        test::StoredProject p{id, path (relative)};
        if (removed)
            p.removedAt = 5;
        stored.add (p);
    }

    // create() also makes missing parent folders, so "new/sub/b.als" needs no setup. A failed
    // assertion here leaves only this helper; the test itself runs on.
    void onDisk (const juce::String& relative) { ASSERT_TRUE (at (relative).create()); }

    // Answers from the controller's last list load, not from the database, so a change shows only
    // after a reload. An unknown uid gives an empty string, which no expected path equals.
    juce::String storedPath (const juce::String& uid) const
    {
        const auto found = controller.uidToPath().find (uid);
        return found != controller.uidToPath().end() ? found->second : juce::String();
    }

    juce::TemporaryFile temp;
    juce::File root = temp.getFile();
    test::StoredLibrary stored;
    test::FakeLibrary library;
    RecordingPlatformShell shell;
    test::FakeScans scans;
    test::RecordingViews views;
    LibraryTabController controller{library, shell, [] { return 0.0; }, scans.factory()};
    LocationCommand command{controller, library, shell};
    std::vector<Shown> dialogs;
    int changes = 0;
};

// Spells out both roots as full paths, the way the dialogs end for a finished move and for a
// refused job. A search on disk without a match ends with "Chosen:" instead.
juce::String tail (const Library& t, const juce::String& oldRoot, const juce::String& newRoot)
{
    return "\n\nOld: " + t.path (oldRoot) + "\nNew: " + t.path (newRoot);
}
} // namespace

TEST (LocationCommand, theTabsProjectsAreMatchedUnderTheChosenFolder)
{
    struct Case
    {
        const char* name;
        const char* uid; // empty: the folder "old"
        const char* chosen;
        std::vector<const char*> atNewPlace;
        const char* title;
        const char* text;
    };
    const char* moved = "Location changed";
    const char* notFound = "Projects not found there";
    // The folder holds three present projects and a removed one, hence "of 3". In the first case
    // a.als and sub/b.als are found by their path below the old root while Song.logicx is absent,
    // giving 2 of 3. A single project is matched below its own folder, so uid-2 is found when
    // "new/sub" is chosen.
    const Case cases[] = {
        {"two of three moved with the folder", "", "new", {"new/a.als", "new/sub/b.als"}, moved,
         "2 of 3 projects found at the new location.\nThe projects are being read again from the new location."},
        {"one project by its uid", "uid-2", "new/sub", {"new/sub/b.als"}, moved,
         "1 of 1 project found at the new location.\nThe project is being read again from the new location."},
        {"only the removed project is there", "", "new", {"new/gone.als"}, notFound,
         "Sarnik did not find any project of this folder in the chosen folder. Nothing was changed."},
        {"a package folder", "", "new", {"new/Song.logicx/"}, moved,
         "1 of 3 projects found at the new location.\nThe projects are being read again from the new location."},
        {"a file named like a package", "", "new", {"new/Song.logicx"}, notFound,
         "Sarnik did not find any project of this folder in the chosen folder. Nothing was changed."},
        {"the old folder itself", "", "old", {}, notFound,
         "Sarnik did not find any project of this folder in the chosen folder. Nothing was changed."},
        {"nothing at the chosen place", "", "new", {}, notFound,
         "Sarnik did not find any project of this folder in the chosen folder. Nothing was changed."},
        {"a project not at the chosen place", "uid-1", "new", {"new/b.als"}, "Project not found there",
         "Sarnik did not find \"a.als\" in the chosen folder. Nothing was changed."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Library t;
        t.project (1, "old/a.als");
        t.project (2, "old/sub/b.als");
        t.project (3, "old/gone.als", true);
        t.project (4, "old/Song.logicx");
        // The file at the old place exists, so the case that picks the old folder again is refused
        // although a project lies there.
        t.onDisk ("old/a.als");
        for (const auto* entry : c.atNewPlace)
        {
            const juce::String relative (entry);
            // A trailing slash in the table asks for a directory, which is how the package case
            // differs from the plain file of the same name.
            if (relative.endsWith ("/"))
                ASSERT_TRUE (t.at (relative.dropLastCharacters (1)).createDirectory());
            else
                t.onDisk (relative);
        }
        ASSERT_TRUE (t.controller.loadProjectList());
        const juce::String uid (c.uid);

        // A folder move passes an empty uid and the folder path; a project move passes the uid and
        // an empty path.
        t.command.relocateLibrary (uid, uid.isEmpty() ? t.path ("old") : juce::String(), t.path (c.chosen));

        ASSERT_EQ (t.dialogs.size(), 1u);
        const auto& shown = t.dialogs[0].dialog;
        EXPECT_EQ (shown.title, juce::String (c.title));
        const bool wasMoved = shown.title == moved;
        if (wasMoved)
        {
            // For uid-2 the old root is the folder that holds the project, "old/sub", not the
            // library folder above it.
            const auto oldRoot = uid.isEmpty() ? juce::String ("old") : juce::String ("old/sub");
            EXPECT_EQ (shown.text, c.text + tail (t, oldRoot, c.chosen));
            EXPECT_EQ (shown.buttons, juce::StringArray ("OK"));
            EXPECT_EQ (t.changes, 1);
            // Every stored path under the old root moved, the removed project's too.
            EXPECT_EQ (t.storedPath ("uid-2"), t.path ("new/sub/b.als"));
            // Moving uid-2 alone must leave its neighbours where they were, although they share
            // the outer folder "old".
            EXPECT_EQ (t.storedPath ("uid-1"), uid.isEmpty() ? t.path ("new/a.als") : t.path ("old/a.als"));
            EXPECT_EQ (t.storedPath ("uid-3"), uid.isEmpty() ? t.path ("new/gone.als") : t.path ("old/gone.als"));
            // The projects are read again from the new place, the unchanged ones too.
            ASSERT_EQ (t.scans.requests.size(), 1u);
            // A folder move scans the new folder once; a project move names the project file
            // itself.
            EXPECT_EQ (t.scans.requests[0].folder, uid.isEmpty() ? t.at ("new") : t.at ("new/sub/b.als"));
            EXPECT_TRUE (t.scans.requests[0].readUnchanged);
            EXPECT_FALSE (t.scans.requests[0].readRemoved);
        }
        else
        {
            EXPECT_EQ (shown.text, c.text + juce::String ("\n\nChosen: ") + t.path (c.chosen));
            EXPECT_EQ (shown.buttons, juce::StringArray ("Choose another folder...", "Cancel"));
            // No job at all: the search on disk decides before the writer is asked.
            EXPECT_EQ (t.library.jobs, 0);
            EXPECT_TRUE (t.scans.requests.empty());
            EXPECT_EQ (t.storedPath ("uid-1"), t.path ("old/a.als"));
        }
    }
}

TEST (LocationCommand, aRefusedOrFailedJobChangesNothingAndSaysWhy)
{
    struct Case
    {
        const char* name;
        const char* chosen;
        const char* onDisk;
        bool otherProjectThere;
        bool noWriter;
        const char* text;
    };
    // Each case puts a.als at the chosen place, so the match on disk succeeds and the refusal has
    // to come after it.
    const Case cases[] = {
        {"another stored project has the new path", "new", "new/a.als", true, false,
         "1 project or folder is already in the library at the new location. Nothing was changed."},
        {"the new folder lies inside the old one", "old/deeper", "old/deeper/a.als", false, false,
         "The new folder lies inside the old one, or the other way round. Nothing was changed."},
        {"the library has no writer", "new", "new/a.als", false, true,
         "The database could not be written. Nothing was changed."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Library t;
        test::LogCapture log;
        t.project (1, "old/a.als");
        if (c.otherProjectThere)
            t.project (2, "new/a.als");
        t.onDisk (c.onDisk);
        ASSERT_TRUE (t.controller.loadProjectList());
        // Taken away only after the list load, which needs the store, and put back further down so
        // that the list can be read once more.
        if (c.noWriter)
            t.library.stored = nullptr;

        t.command.relocateLibrary ({}, t.path ("old"), t.path (c.chosen));

        ASSERT_EQ (t.dialogs.size(), 1u);
        EXPECT_EQ (t.dialogs[0].dialog.title, juce::String ("Location not changed"));
        EXPECT_EQ (t.dialogs[0].dialog.text, c.text + tail (t, "old", c.chosen));
        EXPECT_EQ (t.dialogs[0].dialog.buttons, juce::StringArray ("OK"));
        EXPECT_EQ (t.changes, 0);
        EXPECT_TRUE (t.scans.requests.empty());
        EXPECT_EQ (log.contains ("Location | could not be changed | no writer"), c.noWriter);
        t.library.stored = &t.stored;
        ASSERT_TRUE (t.controller.loadProjectList());
        EXPECT_EQ (t.storedPath ("uid-1"), t.path ("old/a.als"));
    }
}

TEST (LocationCommand, theChooserAnswersWithTheListAsItIsThenAndCanBeAskedAgain)
{
    Library t;
    t.project (1, "old/a.als");
    t.project (2, "old/b.als");
    t.onDisk ("new/a.als");
    ASSERT_TRUE (t.controller.loadProjectList());

    // The chooser stays open while the project is removed and the list read again.
    t.command.chooseNewLibraryLocation ({}, t.path ("old"));
    ASSERT_EQ (t.shell.calls.size(), 1u);
    EXPECT_EQ (t.shell.calls[0].argument, "Choose the new location");
    // Only new/a.als exists on disk, and it belongs to uid-1. With uid-1 marked removed just uid-2
    // counts, and no b.als is there, so the late answer finds nothing.
    t.stored.sql ("INSERT INTO user_project_data (project_uid, removed_at, updated_at) VALUES ('uid-1', 5, 1)");
    ASSERT_TRUE (t.controller.loadProjectList());
    ASSERT_TRUE (t.shell.answerOpenChooser ({t.at ("new")}));
    ASSERT_EQ (t.dialogs.size(), 1u);
    EXPECT_EQ (t.dialogs[0].dialog.title, juce::String ("Projects not found there"));
    EXPECT_EQ (t.library.jobs, 0);

    // Put back meanwhile: "Choose another folder..." asks again, and the answer moves the folder.
    t.stored.sql ("DELETE FROM user_project_data");
    ASSERT_TRUE (t.controller.loadProjectList());
    // Scripted beforehand, this answer arrives within the call, unlike the first chooser, which
    // waited for answerOpenChooser.
    t.shell.scriptChooser ({t.at ("new")});
    ASSERT_TRUE (t.dialogs[0].onConfirm != nullptr);
    t.dialogs[0].onConfirm();
    EXPECT_EQ (t.shell.calls.size(), 2u);
    ASSERT_EQ (t.dialogs.size(), 2u);
    EXPECT_EQ (t.dialogs[1].dialog.title, juce::String ("Location changed"));
    EXPECT_EQ (t.storedPath ("uid-1"), t.path ("new/a.als"));
    // b.als is not on disk at the new place, yet its path moves too: one match is enough to move
    // the whole folder.
    EXPECT_EQ (t.storedPath ("uid-2"), t.path ("new/b.als"));

    // A cancelled chooser does nothing; so do answers and confirmations after the command is gone.
    t.shell.scriptChooser ({});
    t.command.chooseNewLibraryLocation ({}, t.path ("new"));
    EXPECT_EQ (t.dialogs.size(), 2u);
    std::function<void()> confirm;
    {
        LocationCommand command (t.controller, t.library, t.shell);
        command.onDialog = t.command.onDialog;
        // No scripted answer is left, so this chooser stays open beyond the command's life.
        command.chooseNewLibraryLocation ({}, t.path ("new"));
        command.relocateLibrary ({}, t.path ("new"), t.path ("old"));
        ASSERT_EQ (t.dialogs.size(), 3u);
        // Nothing lies on disk under "old", so this dialog offers another folder. Its confirmation
        // is copied out to be called once the command is destroyed.
        confirm = t.dialogs[2].onConfirm;
    }
    const auto calls = t.shell.calls.size();
    confirm();
    EXPECT_EQ (t.shell.calls.size(), calls);
    // True means a chooser was still waiting for its answer; the destroyed command must show no
    // dialog for it.
    EXPECT_TRUE (t.shell.answerOpenChooser ({t.at ("old")}));
    EXPECT_EQ (t.dialogs.size(), 3u);
}
} // namespace sarnik
