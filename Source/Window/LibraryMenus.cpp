/*
 * Opens the context menus of the project tree, the project table and the project view, and carries
 * out what is chosen there. A click arrives as project keys or a folder path, a menu is built from
 * the current state and shown without blocking, and its result id is mapped to a call on the
 * project actions, the relocation command or the host. Deleting projects from the database and
 * reading everything again ask in a dialog first. Folder reads started here are remembered by run
 * id until the tab reports their end, which then shows the result box.
 */
#include "Window/LibraryMenus.h"

#include "App/Content/MainContentController.h"
#include "App/Shell/InterfaceNumbers.h"
#include "UI/Controls/SarnikDialog.h"
#include "UI/Views/Library/LibraryView.h"
#include "UI/Views/ProjectDetail/ProjectDetailView.h"
#include "Window/ExportHost.h"
#include "Window/FileReveal.h"
#include "Window/LibraryMenusHost.h"
#include "Window/ProjectHost.h"
#include "Window/ProjectPlayback.h"
#include "Window/SettingsHost.h"

namespace sarnik
{
namespace
{
// Item ids pass through unchanged, so the numbers in the result switches below must match those
// the item lists give out.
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

// The text is translated before the number goes in, so the translations must hold the sentence
// with COUNT still in it.
juce::String counted (const char* text, int count)
{
    return interfaceCountedText (juce::translate (text), count);
}

// Keeps the order of the keys, which matters because commands for a single project act on the
// first uid.
juce::StringArray uidsOf (const std::vector<juce::String>& keys)
{
    juce::StringArray uids;
    for (const auto& key : keys)
        uids.add (key);
    return uids;
}
} // namespace

LibraryMenus::LibraryMenus (LibraryMenusHost& owner) : content (owner)
{
    connectActions();
    connectTreeMenus();
    connectTableMenu();
    connectProjectView();
    connectRelocation();
    connectReadAgainResult();
}

LibraryMenus::~LibraryMenus() = default;

void LibraryMenus::connectReadAgainResult()
{
    auto& tab = content.libraryTab();
    // Takes over the handler already set and calls it first, so other listeners to the end of a
    // read keep working.
    tab.onRequestEnded = [this, earlier = std::move (tab.onRequestEnded)] (int run, const FolderScan::Progress& progress)
    {
        if (earlier)
            earlier (run, progress);
        // Runs of a full reading are collected and shown in one box. With runs 4, 5 and 6, the
        // ends of 4 and 5 are only stored, and the end of 6 shows all three. If 5 is cancelled, 6
        // is dropped and the box covers 4 and 5.
        if (const auto at = std::find (readAllRuns.begin(), readAllRuns.end(), run); at != readAllRuns.end())
        {
            readAllRuns.erase (at);
            readAllEnded.push_back (progress);
            // A stop drops the runs still queued: they never end, and the box says what was read.
            if (progress.cancelled)
                readAllRuns.clear();
            if (!readAllRuns.empty())
                return;
            const auto result = foldersReadAgainResult (readAllEnded);
            // Emptied before the box is shown, so the next full reading starts with no old
            // results.
            readAllEnded.clear();
            juce::Logger::writeToLog ("Library | folders read again | " + result.countsText
                                      + (result.resultText.isNotEmpty() ? " " + result.resultText : juce::String()));
            content.showReadResult (LibraryUpdateBoxState::finished, result);
            return;
        }
        // A run in neither list was started elsewhere and gets no box from here.
        if (!readAgainRuns.contains (run))
            return;
        readAgainRuns.removeFirstMatchingValue (run);
        const auto result = folderReadAgainResult (progress);
        juce::Logger::writeToLog ("Library | folder read again | " + result.countsText);
        content.showReadResult (LibraryUpdateBoxState::finished, result);
    };
}

void LibraryMenus::connectActions()
{
    projectActions = std::make_unique<ProjectActions> (content.libraryTab(), content.libraryPort());
    projectActions->onLibraryChanged = [this] { content.loadProjectList(); };
    projectActions->onRenameFailed = [this] (const juce::String& message)
    {
        DialogSetup description;
        description.title = TRANS ("Rename project");
        description.message = message;
        description.confirmText = TRANS ("OK");
        SarnikDialog::show (&content.contentComponent(), std::move (description), [] (int) {});
    };
}

void LibraryMenus::connectTreeMenus()
{
    auto& tree = content.libraryView().projectTree();
    // The folder travels with the keys because the project menu can also carry folder actions,
    // which need a path. The table's menu passes an empty one.
    tree.onProjectContextMenu =
        [this] (const std::vector<juce::String>& keys, const juce::String& folder, juce::Point<int> screen)
    { openProjectMenu (uidsOf (keys), screen, folder); };
    tree.onAllProjectsMenu = [this] (juce::Point<int> screen) { showLibraryMenu (screen); };
    tree.onRemovedMenu = [this] (juce::Point<int> screen) { showRemovedMenu (screen); };
}

void LibraryMenus::connectTableMenu()
{
    content.libraryView().projectTable().onContextMenu = [this] (const std::vector<juce::String>& keys,
                                                                 juce::Point<int> screen)
    { openProjectMenu (uidsOf (keys), screen, {}); };
}

void LibraryMenus::connectProjectView()
{
    auto& detailView = content.projectDetailView();
    detailView.onProjectActions = [this] (juce::Point<int> screen)
    {
        // With no project open the uid is empty and no menu appears.
        if (const auto& uid = content.project().openProjectUid(); uid.isNotEmpty())
            openProjectMenu ({uid}, screen, {});
    };
    detailView.onShowInExplorer = [this] (const juce::File& file) { revealOrSayWhere (content.logic().shell, &content.contentComponent(), file); };
    detailView.onSampleFolders = [this] { content.settings().showSampleFolderSettings(); };
}

void LibraryMenus::connectRelocation()
{
    location = std::make_unique<LocationCommand> (content.libraryTab(), content.libraryPort(), content.logic().shell);
    location->onLibraryChanged = [this] { content.loadProjectList(); };
    // The relocation supplies its texts and the step to take on consent. It must give two buttons,
    // the confirming one first, since both are read by index.
    location->onDialog = [this] (const LibraryRelocation::Dialog& dialog, std::function<void()> onConfirm)
    {
        DialogSetup description;
        description.title = dialog.title;
        description.message = dialog.text;
        description.confirmText = dialog.buttons[0];
        description.cancelText = dialog.buttons[1];
        description.escapeCancels = true;
        SarnikDialog::show (&content.contentComponent(), std::move (description),
                            [onConfirm] (int result)
                            {
                                // 1 is the confirm button; any other result, such as Escape or
                                // cancel, leaves the library as it was.
                                if (result == 1 && onConfirm)
                                    onConfirm();
                            });
    };
}

// The menus fill one of the two arguments: item 10 of the project menu passes a uid, folder action
// 4 a folder path.
void LibraryMenus::chooseNewLibraryLocation (const juce::String& uid, const juce::String& folderPath)
{
    location->chooseNewLibraryLocation (uid, folderPath);
}

void LibraryMenus::relocateLibrary (const juce::String& uid, const juce::String& folderPath,
                                    const juce::String& chosenPath)
{
    location->relocateLibrary (uid, folderPath, chosenPath);
}

void LibraryMenus::showMenuAt (juce::PopupMenu menu, juce::Point<int> screen, std::function<void (int)> chosen)
{
    // The menu key has no mouse position: the menu opens over the library view.
    if (screen == juce::Point<int>())
        screen = content.libraryView().localPointToGlobal (content.libraryView().getLocalBounds().getCentre());
    // The menu returns at once and its answer comes later, when the window's content may be gone.
    // The pointer turns null with the component, and the chosen action is then skipped. A result
    // of 0 means the menu was closed without a choice, so callers never see it.
    juce::Component::SafePointer<juce::Component> safe (&content.contentComponent());
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({screen.x, screen.y, 1, 1}),
                        [safe, chosen = std::move (chosen)] (int result)
                        {
                            if (safe != nullptr && result != 0)
                                chosen (result);
                        });
}

// Only builds the menu and returns it; openProjectMenu is what puts it on screen.
juce::PopupMenu LibraryMenus::showProjectMenu (const juce::StringArray& uids, const juce::String& folderPath)
{
    return menuOf (projectMenuItems (projectActions->menuStateFor (uids, folderPath, content.isIdle())));
}

void LibraryMenus::openProjectMenu (const juce::StringArray& uids, juce::Point<int> screen,
                                   const juce::String& folderPath)
{
    if (uids.isEmpty())
        return;
    // Fixed before the menu opens and copied into the callback, so the choice acts on the projects
    // that were clicked even if the selection or the list changes meanwhile.
    auto selection = projectActions->selectionOf (uids, folderPath);
    showMenuAt (showProjectMenu (uids, folderPath), screen,
                [this, selection] (int id) { onMenuResult (id, selection); });
}

// The meaning of an id depends on the selection: 3 reads a present project again, but asks to
// delete removed ones from the database. A change to the item list must be matched in the right
// switch.
void LibraryMenus::onMenuResult (int id, const ProjectMenuSelection& selection)
{
    if (selection.uids.isEmpty())
        return;
    // Folder actions are shifted by 100 to keep clear of the project ids: 102 becomes action 2,
    // which removes the folder. They are tested before the removed state, so they work the same
    // for both kinds of project.
    if (id >= 100)
    {
        runFolderAction (selection.folderPath, id - 100);
        return;
    }
    // Commands for a single project use this first uid, while restoring, deleting, removing and
    // exporting take the whole selection.
    const auto& uid = selection.uids[0];
    if (selection.removed)
    {
        switch (id)
        {
        case 1:
            projectActions->restoreProjects (selection.uids);
            break;
        case 2:
            revealOrSayWhere (content.logic().shell, &content.contentComponent(), selection.file);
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
        content.project().showProject (uid);
        break;
    case 2:
        renameProject (uid);
        break;
    case 3:
        projectActions->readProjectAgain (uid);
        break;
    case 4:
        revealOrSayWhere (content.logic().shell, &content.contentComponent(), selection.file);
        break;
    case 5:
        projectActions->removeProjectsFromLibrary (selection.uids);
        break;
    case 6:
    {
        const auto row = content.libraryTab().projectRows().findByKey (uid);
        // Toggles the mark. A project whose row is not found counts as unmarked and so becomes a
        // favourite.
        content.libraryTab().setFavourite (uid, !(row && row->favorite));
        break;
    }
    case 7:
    {
        const auto& paths = content.libraryTab().uidToPath();
        // A uid without a known path still opens the choice, with an empty file in place of the
        // project file.
        const auto path = paths.find (uid);
        content.playback().masters().chooseMasterFile (uid, path != paths.end() ? juce::File (path->second) : juce::File());
        break;
    }
    case 8:
        content.playback().masters().setMasterChoice (uid, {});
        break;
    case 10:
        chooseNewLibraryLocation (uid, {});
        break;
    case 11:
        openInWorkstation (selection.file);
        break;
    case 12:
        // Several projects go in as a list, a single one by its uid, which are different arguments
        // of the export scope.
        if (selection.uids.size() > 1)
            content.prepareExportScope ({}, {}, selection.uids);
        else
            content.prepareExportScope (uid, {}, {});
        break;
    default:
        break;
    }
}

void LibraryMenus::showFolderMenu (const juce::String& path, juce::Point<int> screen)
{
    const auto menu = menuOf (folderMenuItems (1, true, projectActions->canChangeLibrary(), content.isIdle()));
    // Menu ids start one above the actions, because 0 already stands for a closed menu: id 1 is
    // action 0 and reads the folder again.
    showMenuAt (menu, screen, [this, path] (int result) { runFolderAction (path, result - 1); });
}

void LibraryMenus::runFolderAction (const juce::String& folderPath, int action)
{
    switch (action)
    {
    case 0:
        // The run id is kept so that the end of this read can be told from others and shown in a
        // box.
        readAgainRuns.add (content.libraryTab().startFolderScan (juce::File (folderPath), false, false, {}, {}));
        break;
    case 1:
        revealOrSayWhere (content.logic().shell, &content.contentComponent(), juce::File (folderPath));
        break;
    case 2:
        projectActions->removeFolder (folderPath);
        break;
    case 4:
        chooseNewLibraryLocation ({}, folderPath);
        break;
    case 5:
        content.prepareExportScope ({}, folderPath, {});
        break;
    default:
        break;
    }
}

void LibraryMenus::showRemovedMenu (juce::Point<int> screen)
{
    const int count = projectActions->removedCount();
    if (count <= 0)
        return;
    juce::PopupMenu menu;
    menu.addItem (1, TRANS ("Delete all from database..."));
    // The menu has one item, so the id needs no test. The count is the one from the moment the
    // menu opened.
    showMenuAt (menu, screen, [this, count] (int) { confirmDeleteAllRemoved (count); });
}

void LibraryMenus::showLibraryMenu (juce::Point<int> screen)
{
    const auto menu = menuOf (libraryMenuItems (projectActions->canReadAllAgain(), content.isIdle(),
                                                content.libraryTab().projectRows().visibleCount()));
    showMenuAt (menu, screen, [this] (int id) { onLibraryMenuResult (id); });
}

// Id 3 exports at once, id 2 asks before reading everything again, and other ids do nothing.
void LibraryMenus::onLibraryMenuResult (int id)
{
    if (id == 3)
    {
        content.exportVisibleProjects();
        return;
    }
    if (id != 2)
        return;
    DialogSetup description;
    description.title = TRANS ("Read all projects and folders again?");
    description.message = TRANS ("This can take a long time.");
    description.confirmText = TRANS ("OK");
    description.cancelText = TRANS ("Cancel");
    juce::Component::SafePointer<juce::Component> safe (&content.contentComponent());
    // Hands the dialog a test to call instead of a value taken now, since reading can become
    // impossible while the question is open.
    description.canConfirm = [this, safe] { return safe != nullptr && projectActions->canReadAllAgain(); };
    SarnikDialog::show (&content.contentComponent(), std::move (description),
                        [this, safe] (int result)
                        {
                            if (safe != nullptr && result == 1)
                            {
                                std::vector<int> runs;
                                // The run list is replaced only when the start succeeded and gave
                                // runs; a negative answer leaves the earlier lists alone. Old
                                // results are cleared with it, so two full readings never share a
                                // box.
                                if (projectActions->readAllAgain (&runs) >= 0 && !runs.empty())
                                {
                                    readAllRuns = runs;
                                    readAllEnded.clear();
                                }
                            }
                        });
}

void LibraryMenus::confirmDeleteProjects (const juce::StringArray& uids)
{
    if (uids.isEmpty())
        return;
    DialogSetup description;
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
        // An empty name means there is no removed project to ask about, so no dialog opens.
        const auto name = projectActions->removedProjectName (uids[0]);
        if (name.isEmpty())
            return;
        // The name replaces PROJECT after the translation, so the translated text must keep that
        // word.
        description.title = TRANS ("Delete project from database?");
        description.message = TRANS ("PROJECT and what Sarnik has stored about it will be deleted from the database: "
                                     "clips, notes, clip tags, favorite. The project file on disk is not touched. "
                                     "Reading its folder again imports it as a new project.")
                                  .replace ("PROJECT", name);
    }
    description.confirmText = TRANS ("Delete");
    description.cancelText = TRANS ("Cancel");
    description.danger = true;
    juce::Component::SafePointer<juce::Component> safe (&content.contentComponent());
    // The uids are copied into the callback because the dialog answers after this method has
    // returned.
    SarnikDialog::show (&content.contentComponent(), std::move (description),
                        [this, safe, uids] (int result)
                        {
                            if (safe != nullptr && result == 1)
                                projectActions->deleteProjects (uids);
                        });
}

// The count only words the question; the deletion itself is called without it. One project has a
// sentence of its own, as the COUNT text is written for several.
void LibraryMenus::confirmDeleteAllRemoved (int count)
{
    DialogSetup description;
    description.title = TRANS ("Delete all removed projects?");
    description.message = count == 1 ? TRANS ("1 removed project and what Sarnik has stored about it will be deleted from "
                                              "the database. The project file on disk is not touched. Reading its folder "
                                              "again imports it as a new project.")
                                     : counted ("COUNT removed projects and what Sarnik has stored about them will be "
                                                "deleted from the database. Project files on disk are not touched. Reading "
                                                "their folders again imports them as new projects.",
                                                count);
    description.confirmText = TRANS ("Delete");
    description.cancelText = TRANS ("Cancel");
    description.danger = true;
    juce::Component::SafePointer<juce::Component> safe (&content.contentComponent());
    SarnikDialog::show (&content.contentComponent(), std::move (description),
                        [this, safe] (int result)
                        {
                            if (safe != nullptr && result == 1)
                                projectActions->deleteAllRemoved();
                        });
}

void LibraryMenus::renameProject (const juce::String& uid)
{
    auto* window = new juce::AlertWindow (TRANS ("Rename project"), TRANS ("Leave empty to use the file name."),
                                          juce::MessageBoxIconType::NoIcon, &content.contentComponent());
    // The field's key must be the same as the one read in the callback.
    window->addTextEditor ("name", projectActions->currentNameOf (uid));
    window->addButton (TRANS ("Rename"), 1);
    window->addButton (TRANS ("Cancel"), 0);
    juce::Component::SafePointer<juce::Component> safe (&content.contentComponent());
    // The last argument of enterModalState makes the window delete itself when dismissed, so it is
    // not deleted here. Its text is read inside the callback, while the window still exists, and
    // this pointer guards against one that closed another way.
    juce::Component::SafePointer<juce::AlertWindow> box (window);
    window->enterModalState (true,
                             juce::ModalCallbackFunction::create (
                                 [this, safe, box, uid] (int result)
                                 {
                                     if (safe == nullptr || box == nullptr || result != 1)
                                         return;
                                     // An empty text is passed on as well, since the prompt offers
                                     // it as the way back to the file name.
                                     projectActions->renameProject (uid, box->getTextEditorContents ("name"));
                                 }),
                             true);
}

void LibraryMenus::openInWorkstation (const juce::File& file)
{
    openOrSayWhere (content.logic().shell, &content.contentComponent(), file, TRANS ("Open in DAW"));
}
} // namespace sarnik
