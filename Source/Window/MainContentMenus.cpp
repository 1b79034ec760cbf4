// The main content's project actions and the context menus of the library tab:
// the project menu (of the table, the tree and the project view's Actions
// button), the folder, removed and library menus, the confirmations and the
// rename box. The changes themselves are ProjectActions' writer jobs.

#include "Window/MainContent.h"

#include "UI/Controls/SarnikDialog.h"

namespace sarnik
{
namespace
{
void log (const juce::String& text)
{
    juce::Logger::writeToLog (text);
}

// Item ids become the menu's results unchanged. An id must not be 0, which showMenuAt reads as a
// menu closed without a choice.
juce::PopupMenu menuOf (const std::vector<MenuItem>& items)
{
    juce::PopupMenu menu;
    for (const auto& item : items)
    {
        if (item.isSeparator())
            menu.addSeparator();
        else
            menu.addItem (item.id, item.text, item.enabled, false);
    }
    return menu;
}

// The number goes in after translation, so a translation can put COUNT wherever its grammar needs
// it. With a count of 3, "Delete COUNT projects from database?" becomes "Delete 3 projects from
// database?".
juce::String counted (const char* text, int count)
{
    return juce::translate (text).replace ("COUNT", juce::String (count));
}
} // namespace

// Creates actions and connects the views' menu requests to this class. detailView must exist
// before the call, and actions must exist before any menu opens, because the menu items and
// commands go through it.
void MainContent::wireProjectMenus()
{
    actions = std::make_unique<ProjectActions> (libraryTab(), port);
    actions->onLibraryChanged = [this] { loadProjectList(); };
    actions->onRenameFailed = [this] (const juce::String& message)
    {
        DialogSpec description;
        description.title = TRANS ("Rename project");
        description.message = message;
        description.confirmText = TRANS ("OK");
        SarnikDialog::show (this, std::move (description), [] (int) {});
    };

    auto& tree = library.projectTree();
    // The tree is the one source that passes a folder along; the table and the project view leave
    // it empty. All three end in openProjectMenu, so a project gets its menu from one place.
    tree.onProjectContextMenu =
        [this] (const std::vector<juce::String>& keys, const juce::String& folder, juce::Point<int> screen)
    {
        juce::StringArray uids;
        for (const auto& key : keys)
            uids.add (key);
        openProjectMenu (uids, screen, folder);
    };
    tree.onAllProjectsMenu = [this] (juce::Point<int> screen) { showLibraryMenu (screen); };
    tree.onRemovedMenu = [this] (juce::Point<int> screen) { showRemovedMenu (screen); };
    library.projectTable().onContextMenu = [this] (const std::vector<juce::String>& keys, juce::Point<int> screen)
    {
        juce::StringArray uids;
        for (const auto& key : keys)
            uids.add (key);
        openProjectMenu (uids, screen, {});
    };

    detailView->onProjectActions = [this] (juce::Point<int> screen)
    {
        // With no project open there is nothing the Actions button could act on, so no menu
        // appears.
        if (openUid.isNotEmpty())
            openProjectMenu ({openUid}, screen, {});
    };
    detailView->onShowInExplorer = [this] (const juce::File& file)
    {
        // The call returns an error text, empty on success. A failure goes to the log and no
        // dialog is shown.
        const auto error = controller.shell.revealInFileBrowser (file);
        if (error.isNotEmpty())
            log ("Project | file could not be shown | " + error);
    };
    detailView->onSampleFolders = [this] { showSampleFolderSettings(); };
}

// Returns at once; chosen runs later, when the user picks an item. The callers' functions capture
// this, so the safe pointer is checked before chosen is called. Result 0, a dismissed menu, never
// reaches them.
void MainContent::showMenuAt (juce::PopupMenu menu, juce::Point<int> screen, std::function<void (int)> chosen)
{
    // The menu key has no mouse position: the menu opens over the library view.
    if (screen == juce::Point<int>())
        screen = library.localPointToGlobal (library.getLocalBounds().getCentre());
    juce::Component::SafePointer<MainContent> safe (this);
    // A target of one pixel makes the menu open at the point itself.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({screen.x, screen.y, 1, 1}),
                        [safe, chosen = std::move (chosen)] (int result)
                        {
                            if (safe != nullptr && result != 0)
                                chosen (result);
                        });
}

// Builds the menu without showing it. What is enabled reflects the state at this moment, including
// whether the content is idle.
juce::PopupMenu MainContent::showProjectMenu (const juce::StringArray& uids, const juce::String& folderPath)
{
    return menuOf (projectMenuItems (actions->menuStateFor (uids, folderPath, isIdle())));
}

void MainContent::openProjectMenu (const juce::StringArray& uids, juce::Point<int> screen,
                                   const juce::String& folderPath)
{
    if (uids.isEmpty())
        return;
    // The selection is taken when the menu opens and travels with the callback. A change of
    // selection while the menu is open therefore does not redirect the command to other projects.
    auto selection = actions->selectionOf (uids, folderPath);
    showMenuAt (showProjectMenu (uids, folderPath), screen,
                [this, selection] (int id) { onMenuResult (id, selection); });
}

// Turns a menu id into a command. Ids from 100 belong to the folder part: 102 becomes folder
// action 2, which removes the folder. Lower ids have two meanings, so removed must be tested
// before the general switch: 3 asks to delete a removed project but reads a project in the library
// again.
void MainContent::onMenuResult (int id, const ProjectMenuSelection& selection)
{
    if (selection.uids.isEmpty())
        return;
    if (id >= 100)
    {
        runFolderAction (selection.folderPath, id - 100);
        return;
    }
    // Commands for one project use the first of the selection; restoring, removing and deleting
    // take the whole list.
    const auto& uid = selection.uids[0];
    if (selection.removed)
    {
        switch (id)
        {
        case 1:
            actions->restoreProjects (selection.uids);
            break;
        case 2:
            controller.shell.revealInFileBrowser (selection.file);
            break;
        case 3:
            confirmDeleteProjects (selection.uids);
            break;
        default:
            break;
        }
        return;
    }
    switch (id)
    {
    case 1:
        showProject (uid);
        break;
    case 2:
        renameProject (uid);
        break;
    case 3:
        actions->readProjectAgain (uid);
        break;
    case 4:
        controller.shell.revealInFileBrowser (selection.file);
        break;
    case 5:
        actions->removeProjectsFromLibrary (selection.uids);
        break;
    case 6:
    {
        // The new value is the opposite of the row's current one. A project without a row counts
        // as not favourite, so the command sets it.
        const auto row = libraryTab().projectRows().findByKey (uid);
        libraryTab().setFavourite (uid, !(row && row->favorite));
        break;
    }
    case 7:
    {
        const auto& paths = libraryTab().uidToPath();
        const auto path = paths.find (uid);
        // A project with no known path still gets the chooser, with an empty file in place of its
        // own.
        players->chooseMasterFile (uid, path != paths.end() ? juce::File (path->second) : juce::File());
        break;
    }
    case 8:
        players->setMasterChoice (uid, {});
        break;
    case 10:
        // One of the two arguments is filled: the uid for a project, the path for a folder, as in
        // runFolderAction.
        chooseNewLibraryLocation (uid, {});
        break;
    case 11:
        openInWorkstation (selection.file);
        break;
    case 12:
        log ("Export | not available in this version");
        break;
    default:
        break;
    }
}

void MainContent::showFolderMenu (const juce::String& path, juce::Point<int> screen)
{
    const auto menu = menuOf (folderMenuItems (1, true, actions->canChangeLibrary(), isIdle()));
    // Folder items start at 1 here because 0 means dismissed, while the actions count from 0.
    // Result 3 becomes action 2. The project menu reaches the same actions with an offset of 100.
    showMenuAt (menu, screen, [this, path] (int result) { runFolderAction (path, result - 1); });
}

// Shared by the folder menu and the folder part of the project menu. Action numbers count from 0,
// after each caller has taken off its own offset; a number with no case does nothing.
void MainContent::runFolderAction (const juce::String& folderPath, int action)
{
    switch (action)
    {
    case 0:
        libraryTab().startFolderScan (juce::File (folderPath), false, false, {}, {});
        break;
    case 1:
        controller.shell.revealInFileBrowser (juce::File (folderPath));
        break;
    case 2:
        actions->removeFolder (folderPath);
        break;
    case 4:
        chooseNewLibraryLocation ({}, folderPath);
        break;
    case 5:
        log ("Export | not available in this version");
        break;
    default:
        break;
    }
}

void MainContent::showRemovedMenu (juce::Point<int> screen)
{
    // With no removed projects there is no menu at all. The count read here goes along only for
    // the wording of the question; deleteAllRemoved is called without it.
    const int count = actions->removedCount();
    if (count <= 0)
        return;
    juce::PopupMenu menu;
    menu.addItem (1, TRANS ("Delete all from database..."));
    // The id can be ignored: the menu has one item, and showMenuAt already filters out the
    // dismissal.
    showMenuAt (menu, screen, [this, count] (int) { confirmDeleteAllRemoved (count); });
}

void MainContent::showLibraryMenu (juce::Point<int> screen)
{
    const auto menu =
        menuOf (libraryMenuItems (actions->canReadAllAgain(), isIdle(), libraryTab().projectRows().visibleCount()));
    showMenuAt (menu, screen, [this] (int id) { onLibraryMenuResult (id); });
}

// Id 2 asks before reading everything again, id 3 only writes to the log, and other ids are
// ignored.
void MainContent::onLibraryMenuResult (int id)
{
    if (id == 3)
    {
        log ("Export | not available in this version");
        return;
    }
    if (id != 2)
        return;
    DialogSpec description;
    description.title = TRANS ("Read all projects and folders again?");
    description.message = TRANS ("This can take a long time.");
    description.confirmText = TRANS ("OK");
    description.cancelText = TRANS ("Cancel");
    juce::Component::SafePointer<MainContent> safe (this);
    // Passed as a function, not as a value taken now, so the dialog can ask for the state while it
    // is open. It answers false once the content is gone.
    description.canConfirm = [safe] { return safe != nullptr && safe->actions->canReadAllAgain(); };
    SarnikDialog::show (this, std::move (description),
                        [safe] (int result)
                        {
                            if (safe != nullptr && result == 1)
                                safe->actions->readAllAgain();
                        });
}

// Asks first and deletes only on result 1. Several projects are named by their number, a single
// one by its name.
void MainContent::confirmDeleteProjects (const juce::StringArray& uids)
{
    if (uids.isEmpty())
        return;
    DialogSpec description;
    if (uids.size() > 1)
    {
        description.title = counted ("Delete COUNT projects from database?", uids.size());
        description.message = counted ("COUNT projects and what Sarnik has stored about them will be deleted from the "
                                       "database. Project files on disk are not touched. Reading their folders again "
                                       "imports them as new projects.",
                                       uids.size());
    }
    else
    {
        const auto name = actions->removedProjectName (uids[0]);
        // No name for the uid means no question and no deletion.
        if (name.isEmpty())
            return;
        description.title = TRANS ("Delete project from database?");
        // The name is put in after translation, so the text looked up stays the same for every
        // project.
        description.message = TRANS ("PROJECT and what Sarnik has stored about it will be deleted from the database: "
                                     "clips, notes, clip tags, favorite. The project file on disk is not touched. "
                                     "Reading its folder again imports it as a new project.")
                                  .replace ("PROJECT", name);
    }
    description.confirmText = TRANS ("Delete");
    description.cancelText = TRANS ("Cancel");
    description.danger = true;
    juce::Component::SafePointer<MainContent> safe (this);
    SarnikDialog::show (this, std::move (description),
                        [safe, uids] (int result)
                        {
                            if (safe != nullptr && result == 1)
                                safe->actions->deleteProjects (uids);
                        });
}

// The count fills the message and nothing else; confirming deletes all projects that are removed
// at that time.
void MainContent::confirmDeleteAllRemoved (int count)
{
    DialogSpec description;
    description.title = TRANS ("Delete all removed projects?");
    description.message = counted ("COUNT removed projects and what Sarnik has stored about them will be deleted from "
                                   "the database. Project files on disk are not touched. Reading their folders again "
                                   "imports them as new projects.",
                                   count);
    description.confirmText = TRANS ("Delete");
    description.cancelText = TRANS ("Cancel");
    description.danger = true;
    juce::Component::SafePointer<MainContent> safe (this);
    SarnikDialog::show (this, std::move (description),
                        [safe] (int result)
                        {
                            if (safe != nullptr && result == 1)
                                safe->actions->deleteAllRemoved();
                        });
}

// Opens a rename box and returns at once; the new name is handled in the callback. An empty text
// is passed on as it is, and the box tells the user that this means the file name.
void MainContent::renameProject (const juce::String& uid)
{
    auto* window = new juce::AlertWindow (TRANS ("Rename project"), TRANS ("Leave empty to use the file name."),
                                          juce::MessageBoxIconType::NoIcon, this);
    window->addTextEditor ("name", actions->currentNameOf (uid));
    window->addButton (TRANS ("Rename"), 1);
    window->addButton (TRANS ("Cancel"), 0);
    juce::Component::SafePointer<MainContent> safe (this);
    juce::Component::SafePointer<juce::AlertWindow> box (window);
    // The last argument, true, makes the modal manager delete the window once it is dismissed, so
    // nothing here deletes it. The callback runs before that, while the text can still be read
    // through box.
    window->enterModalState (true,
                             juce::ModalCallbackFunction::create (
                                 [safe, box, uid] (int result)
                                 {
                                     // Cancel gives 0 and stops here. Both pointers are checked
                                     // since the content or the box can be destroyed while the box
                                     // is open.
                                     if (safe == nullptr || box == nullptr || result != 1)
                                         return;
                                     safe->actions->renameProject (uid, box->getTextEditorContents ("name"));
                                 }),
                             true);
}

void MainContent::openInWorkstation (const juce::File& file)
{
    // A text that is not empty is an error. The user sees no dialog; the log gets the file's path.
    if (controller.shell.openWithDefaultApp (file).isNotEmpty())
        log ("Open in DAW | not opened | " + file.getFullPathName());
}
} // namespace sarnik
