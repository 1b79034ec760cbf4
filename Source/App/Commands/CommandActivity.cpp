/*
 * Decides whether a command may act in the state the window hands over. isCommandActive first
 * turns down a blocked window and an id missing from the command table, then judges by tab and
 * view; commands that act on projects go on to isProjectCommandActive. Nothing is kept between
 * calls.
 */
#include "App/Commands/CommandActivity.h"

#include "App/Commands/CommandTable.h"

namespace sarnik
{
namespace
{
bool isProjectCommandActive (int id, const CommandState& state)
{
    using namespace command;
    // Export is settled before the current-project test, so it stays active on the library tab
    // with no project chosen.
    if (id == exportProject)
        return state.tab == 0 && !state.exportBusy;
    // With the folder tree as target, the tree's selection decides and no current project is
    // needed; otherwise removal falls through to the checks below.
    if (id == removeFromLibrary && state.navigationTarget == 1)
        return state.tab == 0 && state.treeSelectionLoaded;
    if (!state.hasCurrentProject || state.tab != 0)
        return false;
    switch (id)
    {
        case showInFileManager:
        case openInWorkstation:
            return state.projectFileExists;
        case removeFromLibrary:
            return state.detailVisible || state.selectedTableRows > 0;
        default:
            return true;
    }
}
} // namespace

bool isCommandActive (int id, const CommandState& state)
{
    using namespace command;
    if (state.blocked || commandById (id) == nullptr)
        return false;
    const bool detail = state.tab == 0 && state.detailVisible;
    switch (id)
    {
        case nextRow:
        case previousRow:
        case moveLeft:
        case moveRight:
            return state.tab == 0 || state.tab == 1;
        case openProject:
        case selectAllProjects:
            return state.tab == 0 && !state.detailVisible;
        case backToList:
            return detail || (state.tab == 1 && state.similarItemsShown);
        case search:
            return state.tab != 2;
        case previousProjectTab:
        case nextProjectTab:
            return detail;
        case favourite:
        case showInFileManager:
        case openInWorkstation:
        case exportProject:
        case readAgain:
        case copyPath:
        case removeFromLibrary:
            return isProjectCommandActive (id, state);
        case zoomIn:
        case zoomOut:
        case zoomToFit:
            return detail && state.arrangementTab;
        // Commands without a case, such as playStop or settings, work on every tab.
        default:
            return true;
    }
}
} // namespace sarnik
