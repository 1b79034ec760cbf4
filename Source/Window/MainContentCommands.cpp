/*
 * Turns key presses and command ids into actions on the main window's four tabs, and owns the
 * shortcut map and its editing window. A key becomes a command id, the id is checked against a
 * fresh snapshot of the interface, and it runs if that state allows it. Commands that move, open
 * or remove also depend on a shared marker, target, which says whether the folder tree (1) or the
 * project table (0) was used last. Mouse presses, arrow keys and select all move that marker. A
 * one-shot timer delays playback that follows the arrow keys, so passing quickly over items stays
 * silent.
 */
#include "Window/MainContentCommands.h"

#include "App/Content/MainContentController.h"
#include "Core/Platform/MessageDispatch.h"
#include "UI/Controls/SarnikTabBar.h"
#include "UI/Views/FilterStudio/FilterStudioView.h"
#include "UI/Views/Library/LibraryView.h"
#include "UI/Views/Library/ProjectTree.h"
#include "UI/Views/PluginOverview/PluginOverviewView.h"
#include "UI/Views/ProjectDetail/ProjectDetailView.h"
#include "UI/Views/ProjectTable.h"
#include "UI/Views/Settings/KeyPressText.h"
#include "UI/Views/Settings/SettingsWindow.h"
#include "Window/CommandsHost.h"
#include "Window/FileReveal.h"
#include "Window/LibraryMenus.h"
#include "Window/ProjectHost.h"
#include "Window/ProjectPlayback.h"
#include "Window/SettingsHost.h"

namespace sarnik
{
// The owner's library view and library port must exist already, because both are used while this
// object is being built.
MainContentCommands::MainContentCommands (CommandsHost& owner) : content (owner), settings (owner.libraryPort().appConfig())
{
    loadShortcuts (map, settings);
    autoplay = shortcutsAutoplay (settings);
    // The true flag also delivers presses on nested children, so clicks on rows or cells inside
    // the tree and the table arrive here too.
    content.libraryView().projectTree().addMouseListener (this, true);
    content.libraryView().projectTable().addMouseListener (this, true);
}

MainContentCommands::~MainContentCommands()
{
    // The timer, the two listener entries and the window's callbacks all lead back to this object,
    // so each is ended before the members go.
    stopTimer();
    content.libraryView().projectTree().removeMouseListener (this);
    content.libraryView().projectTable().removeMouseListener (this);
    window.reset();
}

// Returns false for a key that maps to no active command, which leaves the key for the caller to
// handle otherwise.
bool MainContentCommands::keyPressed (const juce::KeyPress& key)
{
    const auto commandKey = commandKeyFrom (key);
    return commandKey && invoke (map.commandFor (*commandKey));
}

// The state is read anew for each call, so a command is judged by what shows now. The result says
// whether the command was allowed to run, not whether it changed anything.
bool MainContentCommands::invoke (int commandId)
{
    if (!isCommandActive (commandId, currentState()))
        return false;
    perform (commandId);
    return true;
}

CommandState MainContentCommands::currentState()
{
    auto& library = content.libraryView();
    CommandState state;
    // A modal component, a running tour or the open import dialog each mark the state as blocked.
    state.blocked = juce::Component::getCurrentlyModalComponent() != nullptr || content.logic().tourActive
                    || library.importDialog().isVisible();
    state.tab = content.mainTabs().getCurrentTab();
    state.detailVisible = library.isDetailVisible();
    // The detail view is asked for its tab only while a project is open; otherwise this is false.
    state.arrangementTab = state.detailVisible && content.projectDetailView().isFirstTab();
    state.navigationTarget = target;
    const auto key = currentProjectKey();
    state.hasCurrentProject = key.isNotEmpty();
    state.projectFileExists = currentProjectFile().existsAsFile();
    state.selectedTableRows = (int) library.projectTable().getSelectedKeys().size();
    const auto treeKeys = library.projectTree().getSelectedKeys();
    // True only when the tree has a selection and each selected key is among the loaded rows. With
    // two keys selected and one not loaded it ends up false; with none selected it starts and
    // stays false.
    state.treeSelectionLoaded = !treeKeys.empty();
    for (const auto& each : treeKeys)
        state.treeSelectionLoaded = state.treeSelectionLoaded && content.libraryTab().projectRows().findByKey (each).has_value();
    return state;
}

void MainContentCommands::perform (int id)
{
    using namespace command;
    auto& library = content.libraryView();
    switch (id)
    {
        case playStop: playOrStop(); break;
        case stopAll: stopAllPlayback(); break;
        case autoplaySwitch: setAutoplay (!autoplay); break;
        case nextRow: moveSelection (0, 1); break;
        case previousRow: moveSelection (0, -1); break;
        case moveLeft: moveSelection (-1, 0); break;
        case moveRight: moveSelection (1, 0); break;
        case openProject: openCurrentProject(); break;
        case backToList: content.project().goBack(); break;
        case search: focusSearch(); break;
        case projectLibrary: content.mainTabs().setCurrentTab (0); break;
        case filterStudio: content.mainTabs().setCurrentTab (1); break;
        case musicDna: content.mainTabs().setCurrentTab (2); break;
        case plugins: content.mainTabs().setCurrentTab (3); break;
        case previousProjectTab: content.projectDetailView().selectTabByStep (-1); break;
        case nextProjectTab: content.projectDetailView().selectTabByStep (1); break;
        case addProjects: if (library.libraryBar().onAddProjects) library.libraryBar().onAddProjects(); break;
        case command::zoomIn: content.projectDetailView().zoomArrangement (1); break;
        case command::zoomOut: content.projectDetailView().zoomArrangement (-1); break;
        case zoomToFit: content.projectDetailView().zoomArrangement (0); break;
        // The command id needs its namespace here: the member named settings would hide it
        // otherwise.
        case command::settings: content.settings().showSettingsWindow(); break;
        case showShortcuts: showShortcutsWindow(); break;
        // The tree takes over the table's full selection and the table becomes the target, so a
        // removal that follows takes its keys from the table.
        case selectAllProjects:
            library.projectTable().selectAll();
            library.projectTree().setSelectedKeys (library.projectTable().getSelectedKeys());
            target = 0;
            break;
        default: performProjectCommand (id); break;
    }
}

// Returns whether something was playing, which lets the play key tell a stop from a start. Before
// the players are made it returns false.
bool MainContentCommands::stopAllPlayback()
{
    auto* playback = content.playbackIfMade();
    if (playback == nullptr)
        return false;
    // A sample still loading counts as playing, so a press during loading cancels it instead of
    // starting something else.
    auto& players = playback->players();
    const bool playing = playback->isPreviewPlaying() || players.clips.playingItem() != 0
                         || players.samples.loadedKey().isNotEmpty() || players.samples.loadingKey().isNotEmpty();
    if (playing)
        players.stopAll();
    return playing;
}

// One key for both directions: the first press stops whatever plays, on any tab, and only a press
// that found silence goes on to start something. Starting needs the library tab with a project
// open.
void MainContentCommands::playOrStop()
{
    if (stopAllPlayback() || content.mainTabs().getCurrentTab() != 0 || !content.libraryView().isDetailVisible())
        return;
    auto* playback = content.playbackIfMade();
    if (playback == nullptr)
        return;
    auto& detail = content.projectDetailView();
    if (detail.isFirstTab())
    {
        playback->toggleArrangementPlayback();
        return;
    }
    // Either id may be zero; when both are, nothing is selected and nothing starts.
    const auto item = detail.currentSelection();
    if (item.clipKey != 0 || item.sampleId != 0)
        playback->toggleItemPlayback (item.clipKey, item.sampleId);
}

// Works on the library tab only and tries the tree, then the open project, then the table. The
// tree counts only while its folders are visible; with them hidden, the keys go on to the other
// two even if target is still 1.
void MainContentCommands::moveSelection (int dx, int dy)
{
    if (content.mainTabs().getCurrentTab() != 0)
        return;
    auto& library = content.libraryView();
    if (target == 1 && library.foldersVisible())
    {
        if (dy != 0)
            library.projectTree().moveSelection (dy);
        else if (dx > 0)
            target = 0;
        return;
    }
    if (library.isDetailVisible())
    {
        // Each move that the view accepts restarts the delay, so during a run of quick presses
        // only the item reached last is played.
        if (content.projectDetailView().handleKey (dx, dy) && autoplay)
            startTimer (autoplayDelayMs);
        return;
    }
    auto& table = library.projectTable();
    const auto& rows = table.rows();
    const int selected = table.getSelectedRowIndex();
    if (dx != 0)
    {
        // Right unfolds a row's older versions. Left folds them again, from the unfolded row or
        // from one of its older versions, and on any other row hands the keys to the tree. With no
        // row selected, right does nothing.
        const auto* row = selected >= 0 ? &rows[(size_t) selected] : nullptr;
        if (dx > 0 && row != nullptr && row->olderVersions > 0 && !row->versionsShown && table.onToggleVersions)
            table.onToggleVersions (row->versionGroup, true);
        else if (dx < 0 && row != nullptr && (row->isOlderVersion || (row->olderVersions > 0 && row->versionsShown))
                 && table.onToggleVersions)
            table.onToggleVersions (row->versionGroup, false);
        else if (dx < 0)
            target = 1;
        return;
    }
    if (rows.empty())
        return;
    // The move stops at both ends without wrapping: with 5 rows and row 4 selected, down gives 5,
    // which is limited to 4. With nothing selected, either direction picks row 0.
    const int next = selected < 0 ? 0 : juce::jlimit (0, (int) rows.size() - 1, selected + dy);
    table.selectRow (next);
    table.scrollToRow (next);
}

void MainContentCommands::openCurrentProject()
{
    auto& library = content.libraryView();
    if (target == 0)
    {
        library.projectTable().openRow (library.projectTable().getSelectedRowIndex());
        return;
    }
    // The tree opens nothing while the removed projects are shown or when it has no current key.
    const auto key = library.projectTree().currentKey();
    if (key.isNotEmpty() && !content.libraryTab().isShowingRemoved())
        content.project().showProject (key);
}

void MainContentCommands::timerCallback()
{
    // Play while moving: what the selection rests on after the delay plays, unless it plays already.
    stopTimer();
    // The tab, the open project or the selection may have changed during the delay, so all of them
    // are checked again here.
    auto* playback = content.playbackIfMade();
    if (playback == nullptr || content.mainTabs().getCurrentTab() != 0 || !content.libraryView().isDetailVisible())
        return;
    auto& detail = content.projectDetailView();
    if (detail.isFirstTab() || !detail.canPreviewSelection())
        return;
    const auto item = detail.currentSelection();
    auto& players = playback->players();
    // A sample id decides first and is compared as text, so id 12 matches the loaded key "12";
    // without one, the clip key is compared with the playing clip.
    const bool playingAlready = item.sampleId != 0 ? players.samples.loadedKey() == juce::String (item.sampleId)
                                                   : players.clips.playingItem() == item.clipKey;
    if (!playingAlready)
        playback->toggleItemPlayback (item.clipKey, item.sampleId);
}

void MainContentCommands::focusSearch()
{
    // The search field of the tab shown: the studio's, the plugins tab's or the library's.
    const int tab = content.mainTabs().getCurrentTab();
    if (tab == 3)
    {
        content.pluginsView().focusSearch();
        return;
    }
    auto& library = content.libraryView();
    // An open project is left first, so that the search starts from the list.
    if (tab == 0 && library.isDetailVisible())
        content.project().returnToTable();
    auto& editor = tab == 1 ? content.filterStudio().searchField().textEditor() : library.libraryBar().searchEditor();
    editor.grabKeyboardFocus();
    editor.selectAll();
}

// The open project's key, or else the table's current one; the tree's selection plays no part.
// Empty outside the library tab and for a key that is not among the loaded rows, so callers can
// treat an empty result as no project.
juce::String MainContentCommands::currentProjectKey()
{
    if (content.mainTabs().getCurrentTab() != 0)
        return {};
    auto& library = content.libraryView();
    const auto key = library.isDetailVisible() ? content.project().openProjectUid() : library.projectTable().getCurrentKey();
    return content.libraryTab().projectRows().findByKey (key) ? key : juce::String();
}

juce::File MainContentCommands::currentProjectFile()
{
    // An empty or unknown key finds no path and gives an empty file, which then counts as not
    // existing in the command state.
    const auto& paths = content.libraryTab().uidToPath();
    const auto path = paths.find (currentProjectKey());
    return path != paths.end() ? juce::File (path->second) : juce::File();
}

void MainContentCommands::performProjectCommand (int id)
{
    using namespace command;
    // Both are read before the switch, because a removal may close the open project and after that
    // the current key would come from the table.
    const auto key = currentProjectKey();
    const auto file = currentProjectFile();
    auto& library = content.libraryView();
    switch (id)
    {
        case favourite:
        {
            const auto row = content.libraryTab().projectRows().findByKey (key);
            // Flips the flag the row holds now: a favourite is cleared, any other project is
            // marked.
            content.libraryTab().setFavourite (key, !(row && row->favorite));
            break;
        }
        case showInFileManager: revealOrSayWhere (content.logic().shell, &content.contentComponent(), file); break;
        case openInWorkstation: content.menus().openInWorkstation (file); break;
        case exportProject: content.prepareExportScope (key, {}, {}); break;
        case readAgain: content.menus().actions().readProjectAgain (key); break;
        case copyPath: juce::SystemClipboard::copyTextToClipboard (file.getFullPathName()); break;
        // The keys come from the tree when it is the target, otherwise from the open project,
        // otherwise from the table's selection. An open project that is about to be removed is
        // closed before the removal starts.
        case removeFromLibrary:
        {
            juce::StringArray keys;
            if (target == 1)
            {
                for (const auto& each : library.projectTree().getSelectedKeys())
                    keys.add (each);
                if (keys.contains (content.project().openProjectUid()) && library.isDetailVisible())
                    content.project().returnToTable();
            }
            else if (library.isDetailVisible())
            {
                content.project().returnToTable();
                keys.add (key);
            }
            else
            {
                for (const auto& each : library.projectTable().getSelectedKeys())
                    keys.add (each);
            }
            if (!keys.isEmpty())
                content.menus().actions().removeProjectsFromLibrary (keys);
            break;
        }
        default: break;
    }
}

void MainContentCommands::mouseDown (const juce::MouseEvent& event)
{
    auto& library = content.libraryView();
    auto* pressed = event.eventComponent;
    // The pressed component is often a child, so both the view itself and its descendants are
    // tested.
    if (pressed == &library.projectTree() || library.projectTree().isParentOf (pressed))
    {
        target = 1;
        return;
    }
    // A press in the table copies its selection to the tree. A press in the tree changes only the
    // target and leaves the table's selection alone.
    target = 0;
    if (pressed == &library.projectTable() || library.projectTable().isParentOf (pressed))
        library.projectTree().setSelectedKeys (library.projectTable().getSelectedKeys());
}

// The shortcut and the settings window's switch both come through here, which keeps the member,
// the stored value and an open settings window in step.
void MainContentCommands::setAutoplay (bool on)
{
    autoplay = on;
    setShortcutsAutoplay (settings, on);
    if (auto* open = content.settings().settingsWindow())
        open->setArrowKeyPlayback (on);
}

// Gives the window the current value before its change handler is set, so filling it in does not
// come back as a change by the user.
void MainContentCommands::connectSettingsWindow (SettingsWindow& settingsWindow)
{
    settingsWindow.setArrowKeyPlayback (autoplay);
    settingsWindow.onArrowKeyPlaybackChanged = [this] (bool on) { setAutoplay (on); };
    settingsWindow.onEditShortcuts = [this] { showShortcutsWindow(); };
}

void MainContentCommands::showShortcutsWindow()
{
    // Only one shortcuts window exists at a time; a second request brings it to the front.
    if (window != nullptr)
    {
        window->toFront (true);
        return;
    }
    window = std::make_unique<ShortcutsWindow> (map, [this] { saveShortcuts (map, settings); });
    window->setTooltipsShown (content.hasTooltipWindow());
    // The request comes from inside the window's own handling: it goes on the next turn.
    juce::Component::SafePointer<juce::Component> safe (&content.contentComponent());
    window->onClose = [this, safe]
    {
        platform::postToMessageThread (
            [this, safe]
            {
                // The message may run after the content component has been deleted, and the
                // pointer is null then.
                if (safe == nullptr)
                    return;
                // The window goes before the focus is taken back, so it no longer competes with
                // the main window for the keys.
                window.reset();
                content.takeBackFocus();
            });
    };
    // Opened from the settings, it covers them: a smaller window would leave their footer
    // showing under its own.
    if (auto* open = content.settings().settingsWindow(); open != nullptr && open->isShowing())
        window->setBounds (open->getBounds());
    window->setVisible (true);
}
} // namespace sarnik
