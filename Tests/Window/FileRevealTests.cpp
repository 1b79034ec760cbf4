// Revealing files through a recording layer: one path shown directly (its
// folder once it is gone), several offered in a numbered menu, and texts that
// name no place shown nowhere; and the library's, project view's, plugins' and
// export panel's commands that show or open a file saying where it is when the
// system has no program for it.

#include "Window/FileReveal.h"

#include "Core/Database/LibraryStore.h"
#include "Core/Platform/FileBrowserLabel.h"
#include "Support/TestSupport.h"
#include "Tests/UI/OpenDialog.h"
#include "UI/Views/Export/ExportWindow.h"
#include "UI/Views/PluginOverview/PluginOverviewView.h"
#include "UI/Views/ProjectDetail/ProjectDetailView.h"
#include "Window/ExportHost.h"
#include "Window/LibraryMenus.h"
#include "Window/MainContent.h"

#include <gtest/gtest.h>

namespace
{
using namespace sarnik;

// One entry copied out of a juce::PopupMenu, so a test can compare it by index after the iterator
// is gone.
struct Item
{
    // The number the menu hands back when the entry is chosen.
    int id;
    juce::String text;
    bool enabled;
};

// Flattens the top level of the menu in display order. The iterator does not go into submenus, and
// a separator would count as an entry, so a size check on the result also notices one.
std::vector<Item> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<Item> items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        items.push_back ({it.getItem().itemID, it.getItem().text, it.getItem().isEnabled});
    return items;
}

// Full paths in the order given. Comparing them as a StringArray checks order and count along with
// the names, and a relative path in an expectation would not match.
juce::StringArray pathsOf (const std::vector<juce::File>& files)
{
    juce::StringArray paths;
    for (const auto& file : files)
        paths.add (file.getFullPathName());
    return paths;
}
} // namespace

TEST (FileReveal, onePathIsShownDirectlyAndAMissingOneByItsFolder)
{
    test::TempFolder temp;
    const auto file = temp.file ("tracks/Bass.mid");
    // Creating the file also creates its parent "tracks", which the folder row and the row of the
    // missing file both rely on.
    ASSERT_TRUE (file.create().wasOk());
    // Each row gives the path passed in and the full list expected to be shown; the empty list
    // means that nothing may be shown.
    const struct
    {
        const char* what;
        juce::String path;
        juce::StringArray shown;
    } cases[] = {
        {"a file", file.getFullPathName(), {file.getFullPathName()}},
        {"a folder", temp.file ("tracks").getFullPathName(), {temp.file ("tracks").getFullPathName()}},
        {"a file that is gone", temp.file ("tracks/Gone.mid").getFullPathName(), {temp.file ("tracks").getFullPathName()}},
        {"a text that names no place", "tracks/Bass.mid", {}},
    };
    for (const auto& c : cases)
    {
        // A new recorder for each row, so paths recorded by an earlier row cannot satisfy or spoil
        // this one.
        RecordingFileRevealer revealer;
        revealFiles ({c.path}, revealer);
        EXPECT_EQ (pathsOf (revealer.shown), c.shown) << c.what;
        EXPECT_TRUE (revealer.menus.empty()) << c.what;
    }

    // When the file browser reports an error, the reason has to end up in the log. The capture
    // starts before the call so that it sees the line.
    RecordingFileRevealer failing;
    failing.failure = "no file browser";
    test::LogCapture log;
    revealFiles ({file.getFullPathName()}, failing);
    EXPECT_TRUE (log.contains ("File | could not be shown | no file browser"));
}

TEST (FileReveal, severalPathsAreOfferedInANumberedMenu)
{
    test::TempFolder temp;
    const auto first = temp.file ("a.mid");
    ASSERT_TRUE (first.create().wasOk());
    // Not created on purpose: a missing file is still offered and enabled, and only the pick turns
    // it into its folder.
    const auto second = temp.file ("gone/b.mid");
    const auto third = temp.file ("c.mid");
    ASSERT_TRUE (third.create().wasOk());

    RecordingFileRevealer revealer;
    revealFiles ({first.getFullPathName(), second.getFullPathName(), third.getFullPathName()}, revealer);
    // An assertion, because menus[0] is read below.
    ASSERT_EQ (revealer.menus.size(), 1u);
    EXPECT_TRUE (revealer.shown.empty()) << "nothing before a pick";
    const auto items = itemsOf (revealer.menus[0]);
    ASSERT_EQ (items.size(), 3u);
    const juce::File files[] = {first, second, third};
    for (int i = 0; i < 3; ++i)
    {
        // Ids start at 1 because JUCE returns 0 for a menu dismissed without a choice; the entry
        // at index 2 therefore has id 3.
        EXPECT_EQ (items[(size_t) i].id, i + 1);
        EXPECT_EQ (items[(size_t) i].text, files[i].getFullPathName());
        EXPECT_TRUE (items[(size_t) i].enabled);
    }

    // Picked out of order to show that the id decides, not the sequence: 3 gives c.mid itself,
    // then 2 gives the folder "gone" in place of the missing b.mid.
    revealer.pick (3);
    revealer.pick (2);
    EXPECT_EQ (pathsOf (revealer.shown), juce::StringArray (third.getFullPathName(), temp.file ("gone").getFullPathName()));

    // No paths: no menu and nothing shown.
    RecordingFileRevealer none;
    revealFiles ({}, none);
    EXPECT_TRUE (none.menus.empty() && none.shown.empty());
}

TEST (FileReveal, eachCommandThatShowsOrOpensAFileSaysWhereItIsWhenTheSystemCannot)
{
    test::TempFolder data, music;
    const auto song = music.file ("songs/Song.flp");
    ASSERT_TRUE (song.create().wasOk());
    const auto folder = song.getParentDirectory();
    // Store and shell are declared before the content, so if an assertion leaves the test early
    // the content is still destroyed first.
    LibraryStore store (data.folder);
    ASSERT_EQ (store.open(), "");
    RecordingPlatformShell shell (data.folder);
    auto content = std::make_unique<MainContent> (store, shell, false);
    content->setSize (1100, 700);
    auto& menus = content->menus();
    ProjectMenuSelection present, removed;
    // Both selections name the same existing file and differ only in the removed flag; the same
    // command has id 4 in one menu and 2 in the other.
    present.uids = removed.uids = {"uid-1"};
    present.file = removed.file = song;
    removed.removed = true;
    // The wording depends on the platform, so the expected title comes from the same function
    // instead of a literal.
    const auto shown = revealInFileBrowserLabel();
    // Each row runs its click twice, once with a shell that succeeds and once with one that fails.
    // The place is both the argument the shell must receive and the path the notice must name.
    const struct
    {
        const char* what;
        std::function<void()> click;
        juce::String title;
        juce::File place;
    } cases[] = {
        {"the project menu", [&] { menus.onMenuResult (4, present); }, shown, song},
        {"the menu of a removed project", [&] { menus.onMenuResult (2, removed); }, shown, song},
        {"the folder menu", [&] { menus.runFolderAction (folder.getFullPathName(), 1); }, shown, folder},
        {"the project view's path", [&] { content->projectDetailView().onShowInExplorer (song); }, shown, song},
        {"a file of the reading log", [&] { content->libraryView().importDialog().onPanelEvent (song); }, shown, song},
        {"Open in DAW", [&] { menus.onMenuResult (11, present); }, "Open in DAW", song},
        {"the export report's folder", [&] { content->exportHost()->panel().reportView().onShowFolder (folder); }, shown,
         folder},
        {"the export report as text", [&] { content->exportHost()->panel().reportView().onOpenTextFile (song); },
         "Open as text file", song},
        {"the plugin sheet's plugin file", [&] { content->pluginsView().onShowPluginFile ({song.getFullPathName()}); },
         shown, song},
        {"a plugin file of the project's plugins",
         [&] { content->projectDetailView().pluginsPage().onShowFiles ({song.getFullPathName()}); }, shown, song},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Clears the failure set by the previous row, so that the first click succeeds.
        shell.failWith ({});
        c.click();
        ASSERT_FALSE (shell.calls.empty());
        EXPECT_EQ (shell.calls.back().argument, c.place.getFullPathName());
        EXPECT_EQ (test::openDialogIn (*content), nullptr) << "handed to the system: nothing more on screen";

        // The shell's own error text is absent from the message expected below, which names only
        // the place.
        shell.failWith ("xdg-open: No such file or directory");
        c.click();
        auto* notice = test::openDialogIn (*content);
        ASSERT_NE (notice, nullptr);
        EXPECT_EQ (notice->setup().title, c.title);
        EXPECT_EQ (notice->setup().message, "The system could not open it. You find it here: " + c.place.getFullPathName());
        // Closes the notice; left open, it would be found by the next row's check that no dialog
        // is showing.
        notice->finish (0);
    }
    // The content works on the store, so it goes before the store is closed.
    content.reset();
    store.close();
}
