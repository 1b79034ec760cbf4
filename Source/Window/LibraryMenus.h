#pragma once

// The project actions and the context menus of the library tab: the project
// menu (of the table, the tree and the project view's Actions button), the
// folder, removed and library menus, the confirmations, the rename box, and
// "Change location..." with its questions and reports as dialogs of the window.
// The changes themselves are ProjectActions' and LocationCommand's.

#include "App/Content/Library/LocationCommand.h"
#include "App/Content/Library/ProjectActions.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace sarnik
{
class LibraryMenusHost;

class LibraryMenus
{
public:
    /** Connects the menus of the tree, the table and the project view. */
    explicit LibraryMenus (LibraryMenusHost& content);
    ~LibraryMenus();

    /** The project menu at the screen point; (0, 0) is the library view's centre. */
    void openProjectMenu (const juce::StringArray& uids, juce::Point<int> screen, const juce::String& folderPath);
    juce::PopupMenu showProjectMenu (const juce::StringArray& uids, const juce::String& folderPath);
    void onMenuResult (int id, const ProjectMenuSelection& selection);
    void showFolderMenu (const juce::String& path, juce::Point<int> screen);
    /** 0 read again, 1 show in Explorer, 2 remove, 4 change location, 5 export. */
    void runFolderAction (const juce::String& folderPath, int action);
    void showRemovedMenu (juce::Point<int> screen);
    void showLibraryMenu (juce::Point<int> screen);
    void onLibraryMenuResult (int id);
    void confirmDeleteProjects (const juce::StringArray& uids);
    void confirmDeleteAllRemoved (int count);
    void renameProject (const juce::String& uid);
    void openInWorkstation (const juce::File& file);
    /** "Change location...": the folder chooser for a project (uid) or a library folder. */
    void chooseNewLibraryLocation (const juce::String& uid, const juce::String& folderPath);
    void relocateLibrary (const juce::String& uid, const juce::String& folderPath, const juce::String& chosenPath);
    ProjectActions& actions() { return *projectActions; }

private:
    void connectActions();
    void connectRelocation();
    void connectTreeMenus();
    void connectTableMenu();
    void connectProjectView();
    /** "Read folder again" gives word of what it found once its read has ended. */
    void connectReadAgainResult();
    void showMenuAt (juce::PopupMenu menu, juce::Point<int> screen, std::function<void (int)> chosen);

    LibraryMenusHost& content;
    std::unique_ptr<ProjectActions> projectActions;
    std::unique_ptr<LocationCommand> location;
    /** The import runs of "Read folder again" still under way. */
    juce::Array<int> readAgainRuns;
    /** The runs of "Read all projects and folders again" still under way, and what the
        ended ones found. */
    std::vector<int> readAllRuns;
    std::vector<FolderScan::Progress> readAllEnded;
};
} // namespace sarnik
