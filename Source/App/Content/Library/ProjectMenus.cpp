/*
 * Builds the library tab's menus as plain lists from the state passed in, without showing anything
 * or asking the library. Conditions either grey an item out or leave it out entirely. Ids are
 * unique within one menu but not across menus, so a chosen id has meaning only together with the
 * menu it came from. The last function decides which projects belong to a folder being removed.
 */
#include "App/Content/Library/ProjectMenus.h"

#include "App/Content/Library/LibraryTabController.h"
#include "App/Shell/InterfaceNumbers.h"
#include "Core/Platform/FileBrowserLabel.h"

namespace sarnik
{
namespace
{
juce::String counted (const char* text, int count)
{
    return interfaceCountedText (juce::translate (text), count);
}
} // namespace

// What an id means depends on removed, not on the number selected: 1 opens a present project but
// puts a removed one back, and 3 reads again or deletes. 5 and 12 mean the same for one project as
// for several.
std::vector<MenuItem> projectMenuItems (const ProjectMenuState& s)
{
    std::vector<MenuItem> items;
    if (s.selectedCount > 1)
    {
        if (s.removed)
            return {{1, counted ("Put COUNT projects back in library", s.selectedCount), true},
                    {3, counted ("Delete COUNT projects from database...", s.selectedCount), true}};
        return {{12, counted ("Export COUNT projects", s.selectedCount), s.isIdle},
                {5, counted ("Remove COUNT projects from library", s.selectedCount), true}};
    }
    if (s.removed)
        return {{1, TRANS ("Put back in library"), true},
                {2, revealInFileBrowserLabel(), true},
                {3, TRANS ("Delete from database..."), true}};

    items.push_back ({1, TRANS ("Open"), true});
    items.push_back ({11, TRANS ("Open in DAW"), s.fileExists});
    items.push_back ({2, TRANS ("Rename..."), true});
    items.push_back ({3, TRANS ("Read this project again"), true});
    // 100 and 102 equal the ids folderMenuItems gives the same two actions for a base id of 100.
    if (s.inFolder)
        items.push_back ({100, TRANS ("Read folder again (finds new projects)"), true});
    items.push_back ({4, revealInFileBrowserLabel(), true});
    items.push_back ({10, TRANS ("Change location..."), s.canChangeLibrary});
    items.push_back ({12, TRANS ("Export"), s.isIdle});
    // A default item has id 0, which makes it a separator.
    items.push_back ({});
    items.push_back ({6, s.favourite ? TRANS ("Remove from favorites") : TRANS ("Add to favorites"), true});
    items.push_back ({7, TRANS ("Choose master file..."), true});
    if (s.hasChosenMaster)
        items.push_back ({8, TRANS ("Forget chosen master"), true});
    items.push_back ({5, TRANS ("Remove from library"), true});
    if (s.inFolder)
    {
        items.push_back ({});
        items.push_back ({102, TRANS ("Remove folder from library"), s.canChangeLibrary});
    }
    return items;
}

// Ids reach up to baseId + 5, so menus combined into one need bases further apart than that. A
// base of 100 gives 100, 101, 104, 105 and then 102. A base of 0 would turn the first item into a
// separator.
std::vector<MenuItem> folderMenuItems (int baseId, bool withFolderItems, bool canChangeLibrary, bool isIdle)
{
    std::vector<MenuItem> items;
    if (withFolderItems)
    {
        items.push_back ({baseId, TRANS ("Read folder again (finds new projects)"), true});
        items.push_back ({baseId + 1, revealInFileBrowserLabel(), true});
        items.push_back ({baseId + 4, TRANS ("Change location..."), canChangeLibrary});
        items.push_back ({baseId + 5, TRANS ("Export"), isIdle});
    }
    items.push_back ({baseId + 2, TRANS ("Remove folder from library"), canChangeLibrary});
    return items;
}

std::vector<MenuItem> libraryMenuItems (bool canReadAllAgain, bool isIdle, int rowsShown)
{
    return {{2, TRANS ("Read all projects and folders again"), canReadAllAgain},
            {3, TRANS ("Export"), isIdle && rowsShown > 0}};
}

juce::StringArray projectsOwnedByFolder (const std::vector<FolderProject>& presentProjects,
                                         const std::vector<ImportFolder>& folders, const juce::String& folderPath)
{
    const FolderOwners owners (folders);
    juce::StringArray uids;
    for (const auto& project : presentProjects)
    {
        const auto owner = owners.ownerOf (project.path);
        // A project outside the import folders has an empty owner; without the first test it would
        // match an empty folderPath.
        if (owner.isNotEmpty() && owner.equalsIgnoreCase (folderPath))
            uids.add (project.uid);
    }
    return uids;
}

} // namespace sarnik
