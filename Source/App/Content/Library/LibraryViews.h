#pragma once

// What the library controller pushes into the views of the library tab and the
// reading chip of the header, and the little it reads back from them. The main
// content implements it over the real views; tests record the calls.

#include "App/Content/Library/DawNames.h"
#include "App/Content/Library/LibraryRecords.h"

#include <juce_core/juce_core.h>

#include <map>
#include <optional>
#include <set>
#include <vector>

namespace sarnik
{
/** Everything the project tree shows after one rebuild of the library panel. */
struct ProjectTreeContent
{
    std::vector<ProjectTreeRow> all, recent, favorites;
    std::vector<ProjectTreeFolder> folders;
    std::vector<ProjectTreeRow> earlier, removed;
    juce::String activeKey;
    int total = 0;
    std::set<juce::String> openSections;
    /** -1: the number of all rows. */
    int shownCount = -1;
};

class LibraryViews
{
public:
    virtual ~LibraryViews() = default;

    // The library tab.
    virtual void setHasProjects (bool has) = 0;
    virtual void setDetailOpen (bool open) = 0;
    virtual bool isDetailVisible() = 0;

    // The project table.
    virtual void setTableRows (std::vector<ProjectRow> rows) = 0;
    /** The same rows with new counts: what was looked up for them stays valid. */
    virtual void setTableCounts (std::vector<ProjectRow> rows) { setTableRows (std::move (rows)); }
    virtual void setTableEmptyText (const juce::String& text) = 0;
    /** Selects the row of the key without the selection event. */
    virtual void selectTableProject (const juce::String& key) = 0;
    virtual void selectAndShowTableProject (const juce::String& key) = 0;

    // The project tree and the workstation filter.
    virtual void setTreeContent (ProjectTreeContent content) = 0;
    virtual void setTreeGroupOrder (const juce::StringArray& order) = 0;
    virtual void setTreeCurrentKey (const juce::String& key) = 0;
    /** The key of the table's current row; empty when none. */
    virtual juce::String tableCurrentKey() { return {}; }
    virtual void setDawFilterEntries (std::vector<DawFilterEntry> entries, int total) = 0;

    // The library bar.
    virtual void setExportEnabled (bool enabled) = 0;
    /** Without a report of the change. */
    virtual void setSearchText (const juce::String& text) = 0;
    virtual juce::String searchText() = 0;
    virtual void setRecentSearches (const juce::StringArray& list) = 0;

    // The import dialog.
    virtual bool isImportDialogVisible() = 0;
    /** Shows it in front with the keyboard focus, or hides it. */
    virtual void showImportDialog (bool visible) = 0;
    virtual void setImportPhase (int phase) = 0;
    virtual int importPhase() = 0;
    virtual void setImportCanPause (bool canPause) = 0;
    virtual void setImportFolders (std::vector<ImportFolderResult> folders, bool stopping) = 0;
    virtual void setImportProgress (ImportProgress progress) = 0;
    virtual void setImportDawCounts (std::optional<std::map<juce::String, int>> counts) = 0;
    virtual void setImportUpdateText (const juce::String& text) = 0;
    /** Where the import problem mail goes; empty: the dialog offers none. */
    virtual void setImportSupportAddress (const juce::String& address) { juce::ignoreUnused (address); }
    virtual bool takeImportCloseRequest() = 0;
    virtual void setImportDropHover (bool hover, bool refused) = 0;

    // The reading chip.
    virtual void setChipState (int mode) = 0;
    virtual void setChipReading (bool reading) = 0;
    virtual void setChipCounts (int done, int total) = 0;
    virtual void setChipProgress (int status, int done, int total) = 0;
    /** 0 none, 1 paused, 2 updated, 3 failed. */
    virtual int chipStatus() = 0;
    virtual juce::String chipText() = 0;

    /** A message with a single "OK". */
    virtual void showMessage (const juce::String& text) = 0;
};
} // namespace sarnik
