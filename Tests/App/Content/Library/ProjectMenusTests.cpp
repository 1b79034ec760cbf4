// The library tab's menus as item lists, and the projects a folder removal
// takes with it.

#include "App/Content/Library/ProjectMenus.h"

#include <gtest/gtest.h>

namespace
{
using namespace sarnik;

// Checks which items the library menus offer, in which order, with what text and whether enabled,
// and which projects a folder removal takes. The menus are built from plain state values and
// returned as item lists, so the tests compare ids and look up single items without showing a
// menu. Only the removal test touches the disk, where it creates a package directory.
std::vector<int> idsOf (const std::vector<MenuItem>& items)
{
    std::vector<int> ids;
    for (const auto& item : items)
        ids.push_back (item.id);
    return ids;
}

// The pointer leads into the given vector, so with a temporary list it may be used only within the
// same expression. Null means no item has that id.
const MenuItem* itemWithId (const std::vector<MenuItem>& items, int id)
{
    for (const auto& item : items)
        if (item.id == id)
            return &item;
    return nullptr;
}
} // namespace

TEST (ProjectMenus, itemsFollowTheSelection)
{
    struct Case
    {
        const char* what;
        ProjectMenuState state;
        std::vector<int> ids;
    };
    ProjectMenuState plain;
    ProjectMenuState inFolder;
    inFolder.inFolder = true;
    inFolder.hasChosenMaster = true;
    ProjectMenuState removed;
    removed.removed = true;
    ProjectMenuState several;
    several.selectedCount = 3;
    ProjectMenuState severalRemoved = several;
    severalRemoved.removed = true;
    // The ids are compared as a whole list, so a missing, extra or moved item fails. Folder and
    // chosen master together add 100, 8 and 102 to the plain menu.
    const Case cases[] = {
        {"one present project", plain, {1, 11, 2, 3, 4, 10, 12, 0, 6, 7, 5}},
        {"in a folder with a chosen master", inFolder, {1, 11, 2, 3, 100, 4, 10, 12, 0, 6, 7, 8, 5, 0, 102}},
        {"one removed project", removed, {1, 2, 3}},
        {"several present", several, {12, 5}},
        {"several removed", severalRemoved, {1, 3}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (idsOf (projectMenuItems (c.state)), c.ids);
    }

    // Starts from inFolder because the plain menu has no item 102 to check.
    ProjectMenuState busy = inFolder;
    busy.fileExists = false;
    busy.canChangeLibrary = false;
    busy.isIdle = false;
    busy.favourite = true;
    const auto items = projectMenuItems (busy);
    EXPECT_FALSE (itemWithId (items, 11)->enabled);
    EXPECT_FALSE (itemWithId (items, 10)->enabled);
    EXPECT_FALSE (itemWithId (items, 12)->enabled);
    EXPECT_FALSE (itemWithId (items, 102)->enabled);
    EXPECT_EQ (itemWithId (items, 6)->text, "Remove from favorites");
    EXPECT_EQ (itemWithId (projectMenuItems (plain), 6)->text, "Add to favorites");
    EXPECT_EQ (itemWithId (projectMenuItems (several), 5)->text, "Remove 3 projects from library");
    EXPECT_EQ (itemWithId (projectMenuItems (severalRemoved), 3)->text, "Delete 3 projects from database...");
}

TEST (ProjectMenus, folderAndLibraryItems)
{
    EXPECT_EQ (idsOf (folderMenuItems (1, true, true, true)), (std::vector<int> {1, 2, 5, 6, 3}));
    EXPECT_EQ (idsOf (folderMenuItems (1, false, true, true)), (std::vector<int> {3}));
    // Without the second flag only item 3 is left, so front() is that item, and the third flag
    // disables it.
    EXPECT_FALSE (folderMenuItems (1, false, false, true).front().enabled);
    EXPECT_FALSE (libraryMenuItems (true, true, 0)[1].enabled);
    // A count of zero disables the second item; one is enough to enable it.
    EXPECT_TRUE (libraryMenuItems (true, true, 1)[1].enabled);
    EXPECT_FALSE (libraryMenuItems (false, true, 1)[0].enabled);
}

TEST (ProjectMenus, folderRemovalTakesTheProjectsItOwns)
{
    juce::TemporaryFile temp;
    const auto root = temp.getFile();
    ASSERT_TRUE (root.getChildFile ("Music/Song.logicx").createDirectory());
    const auto music = root.getChildFile ("Music").getFullPathName();
    const auto inner = root.getChildFile ("Music/Live").getFullPathName();
    const auto package = root.getChildFile ("Music/Song.logicx").getFullPathName();
    // Music contains both other folders, so a project can lie under two of them and the nearest
    // one has to win.
    const std::vector<ImportFolder> folders {{music}, {inner}, {package}};
    // All present projects, whatever a search shows at the moment.
    const std::vector<FolderProject> projects {
        {"a", music + "/One.als"},
        {"b", inner + "/Two.als"},
        {"c", package},
        {"d", music + "/Sub/Three.als"},
        {"e", root.getChildFile ("Elsewhere/Four.als").getFullPathName()},
    };
    // Two.als goes to Live and the package to itself; Sub is not listed, so its project falls to
    // Music. Four.als lies outside and belongs to none of the three.
    EXPECT_EQ (projectsOwnedByFolder (projects, folders, music), (juce::StringArray {"a", "d"}));
    EXPECT_EQ (projectsOwnedByFolder (projects, folders, inner), (juce::StringArray {"b"}));
    EXPECT_EQ (projectsOwnedByFolder (projects, folders, package), (juce::StringArray {"c"}));
    root.deleteRecursively();
}
