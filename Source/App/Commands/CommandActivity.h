#pragma once

// Whether a command's key is taken at a given moment: the window fills a state
// record and asks; an inactive command leaves its key to the other handlers.

namespace sarnik
{
struct CommandState
{
    /** A modal component, the tour, the import dialog or the export panel shows. */
    bool blocked = false;
    /** The main tab: 0 library, 1 filter studio, 2 Music DNA, 3 plugins. */
    int tab = 0;
    bool detailVisible = false;
    /** The detail view shows its first tab, the arrangement. */
    bool arrangementTab = false;
    /** The filter studio shows the items similar to one item. */
    bool similarItemsShown = false;
    /** 0 the project table, 1 the folder tree. */
    int navigationTarget = 0;
    /** A bulk export runs, or the export panel's background job. */
    bool exportBusy = false;
    /** The current project's key is known and loaded. */
    bool hasCurrentProject = false;
    bool projectFileExists = false;
    int selectedTableRows = 0;
    /** The tree has selected keys and every one is a loaded project row. */
    bool treeSelectionLoaded = false;
};

bool isCommandActive (int commandId, const CommandState& state);
} // namespace sarnik
