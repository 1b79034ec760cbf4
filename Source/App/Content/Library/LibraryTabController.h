#pragma once

// The controller of the "Project library" tab, headless: it reads the project
// list into the table and the tree, keeps the lookups from a project's uid to
// its id, path and master file, applies the library search, shows the removed
// projects and the sections of the library panel (all, recent, favourites,
// import folders, imported earlier), keeps the workstation filter, the open
// sections, the expanded folders and the recent searches, and carries out
// every read of folders: a queue of requests run one at a time by a scan
// thread, polled by the main content's timer, shown in the import dialog and
// the reading chip, stopped by the user or at the quit.
//
// It runs on the message thread only. Its services come by interface: the
// library (settings, the read-only connection, the writer queue), the scan
// factory, the platform shell, a clock, and the views it pushes into.

#include "App/Content/Library/LibraryPort.h"
#include "App/Content/Library/LibraryViews.h"
#include "App/Content/Library/ProjectRows.h"
#include "App/Content/Library/SearchHits.h"
#include "App/Content/Library/VersionGrouping.h"
#include "App/Shell/PlatformShell.h"
#include "App/Shell/UiStateSettings.h"
#include "Core/Database/ImportFailures.h"
#include "Core/Database/ImportFolders.h"
#include "Core/Update/Scan/FolderScan.h"
#include "Core/Update/Scan/ImportErrorTexts.h"
#include "Core/Update/Scan/LibraryUpdate.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>

namespace sarnik
{
class IntegrityProbe;

/** One waiting read. */
struct ScanRequest
{
    /** The folder or project file; empty when paths lists the projects. */
    juce::File folder;
    bool readUnchanged = false;
    bool readRemoved = false;
    int rowIndex = -1;
    juce::StringArray paths;
};

/** A running library read. */
class ScanThreadHandle
{
public:
    virtual ~ScanThreadHandle() = default;
    virtual FolderScan::Progress progress() = 0;
    /** The thread has ended and none of its writes is pending. */
    virtual bool finished() { return progress().finished; }
    /** The read ends after its current project. */
    virtual void cancel() = 0;
    /** Stops, waiting up to the time; true when the thread ended. */
    virtual bool stopForQuit (int timeoutMs) = 0;
};

/** Creates and starts the read of a request with the sample folders; null when it could
    not be started. */
using ScanFactory =
    std::function<std::unique_ptr<ScanThreadHandle> (const ScanRequest& request, const juce::StringArray& sampleFolders)>;

/** One request of the current batch as the import dialog lists it. */
struct ImportRow
{
    static constexpr int waiting = 0, reading = 1, done = 2, stopped = 3, notRead = 4;

    /** Label, state, counters, folder and the problem files. */
    ImportRun run;
    int tracks = 0;
    int scenes = 0;
    int samples = 0;
    std::int64_t notes = 0;
};

/** The library's sections. */
enum class LibrarySection
{
    all = 0,
    recent = 1,
    favorites = 2,
    earlier = 3,
    folder = 4
};

/** Where the back button of the project detail returns to. */
struct ReturnPoint
{
    juce::String folder;
    juce::String search;
    juce::String projectKey;
    juce::String sectionKey = "all";
    bool removed = false;
    bool fromFilterStudio = false;
};

/** The import folder a project belongs to: the longest listed folder that contains the path,
    or that is the path when the path is a project package; empty when none. Compared as
    paths, ignoring case. */
juce::String importFolderOf (const std::vector<ImportFolder>& folders, const juce::String& path);

/** The import folders prepared for many importFolderOf questions. */
class FolderOwners
{
public:
    explicit FolderOwners (const std::vector<ImportFolder>& folders);
    /** As importFolderOf. */
    juce::String ownerOf (const juce::String& path) const;
    /** The path relative to the folder when it lies inside it, else the path. */
    static juce::String relativeTo (const juce::String& path, const juce::String& folder);

private:
    struct Entry
    {
        juce::String path, key;
    };
    std::vector<Entry> entries;
};

/** Whether any of the dropped paths is not an existing folder (project packages are folders). */
bool dropHoldsNonFolder (const juce::StringArray& paths);

/** Whether the weekly integrity check is due: forced, never done, not a plain number of
    seconds, in the future, or 7 days or more ago. */
bool integrityCheckDue (const juce::String& stored, juce::int64 nowSeconds, bool force);

/** "Reading..." while nothing is counted, else "reading DONE / TOTAL". */
juce::String folderProgressText (const FolderScan::Progress& progress);

/** The import dialog's note while a library update runs, made from the progress chip's text
    ("Updating DONE / TOTAL" in the interface language); empty when the chip shows no update counts. */
juce::String libraryUpdateNote (const juce::String& chipText);

/** What a folder read again by hand found, for the result box: "Nothing changed: COUNT projects
    checked, 0 new, 0 changed." when it took nothing over, else the counts of what it did; a
    stopped or failed read says that instead. */
LibraryUpdateBoxContent folderReadAgainResult (const FolderScan::Progress& progress);

/** What reading all folders again found, from the ended runs of its folders: "Nothing new in
    COUNT folders" when no project was new, changed on disk or gone (files that could not be read
    are said beside it), else the summed counts; unreadable folders and a stop are said too. */
LibraryUpdateBoxContent foldersReadAgainResult (const std::vector<FolderScan::Progress>& runs);

class LibraryTabController
{
public:
    LibraryTabController (LibraryPort& library, PlatformShell& shell, std::function<double()> clockMs,
                          ScanFactory scans);
    ~LibraryTabController();

    /** The views; null while there are none (nothing is pushed then). */
    void setViews (LibraryViews* views) { viewsPtr = views; }

    /** The settings the restore read, before the first load. */
    void restoreState (const RestoredUiState& state);

    // The project list and the search.
    bool loadProjectList();
    bool prepareProjectSearch();
    /** No value: no filter applies. A failed index or lookup gives an empty set and sets
        searchUnavailable. */
    std::optional<std::set<std::int64_t>> matchProjectSearch (const juce::String& text,
                                                              const std::set<std::int64_t>& ids);
    void applyProjectSearch (const juce::String& text);
    void clearSearch();
    void searchLibrary (const juce::String& text);
    void updateProjectListEmptyText();
    void showRemovedProjects();
    void showRemovedProject (const juce::String& key);
    /** The uid of the last run's project when it is still in the library; logs it otherwise. */
    juce::String restoreLastProject();
    void scheduleIntegrityCheck (bool force);
    /** The table's sort event: columns that do not sort are ignored. */
    void sortProjects (int columnId, bool forwards);
    /** Fills the table with the rows in scope folded into their version groups, keeping the key
        (none: the table's current one) selected; its group opens when it is an older version. */
    void refreshVersionGroups (const juce::String& key = {});
    /** Opens or closes a group; a close that hides the current row selects the group's head. */
    void toggleVersionGroup (juce::int64 group, bool expand);
    VersionGrouping& versionGroups() { return versions; }
    /** The MIDI clip counts of the loaded list: shown in the rows, which are sorted again
        when the table is sorted by them. */
    void showMidiCounts (const std::map<juce::int64, juce::int64>& counts);
    /** The plugin counts of the loaded list, shown in the rows as showMidiCounts does. */
    void showPluginCounts (std::map<std::int64_t, ProjectPluginCount> counts);

    // The library panel.
    void rebuildLibraryPanel();
    std::vector<ProjectRow> projectsInScope();
    /** The rows the library's filters let through, whatever the section: the search,
        the workstation chips and narrowRows; indices into projectRows().loadedRows(). */
    std::vector<std::int32_t> filteredRowIndex() const;
    void showAllProjects();
    void selectSection (const juce::String& key);
    void selectFolder (const juce::String& path);
    juce::String sectionKey() const;
    void setFavourite (const juce::String& key, bool favourite);
    /** A recorded opening: the row's last-opened time, and the panel when the table shows. */
    void noteProjectOpened (const juce::String& key, std::int64_t time);
    void toggleDawFilter (const juce::String& key);
    void clearDawFilter();
    void saveDawFilter();
    void pruneDawFilter();
    void saveSectionOrder (const juce::StringArray& keys);
    void toggleSection (const juce::String& key);
    void toggleFolderExpanded (const juce::String& path);
    /** Recent searches of "recent_searches" (the library) or "studio_recent_searches". */
    void rememberRecentSearch (const juce::String& settingKey, const juce::String& text);
    void clearRecentSearches (const juce::String& settingKey);
    void logSearchTiming (const juce::String& what) const;
    /** The library bar's committed search: remembered, and its timing logged. */
    void searchCommitted (const juce::String& text);

    // Reading folders.
    /** Queues a request and starts it when nothing runs; returns its row index. */
    int startFolderScan (const juce::File& folder, bool readUnchanged, bool readRemoved, juce::StringArray paths,
                         const juce::String& label);
    void launchScanThread();
    void pollFolderScan();
    void showLibraryUpdateProgress (bool finished);
    void stopReading();
    /** Stops the read for the quit, waiting up to 5 s; a thread that does not end is left
        running and its objects kept to the end of the process. */
    void stopScanAtQuit();
    void openImportMail();
    /** The folder becomes the library's last folder and is read. */
    void openImportFolder (const juce::File& folder);
    /** The first folder is opened, the others queued after it. */
    void addImportFolders (const juce::Array<juce::File>& folders);
    /** "Add projects", the start page and the chip: the import dialog in the phase the reading asks for. */
    void openImportDialog();
    /** "Details" of a reading's notice: the import dialog with the running read, else with what
        the last reads read and could not read; with no read yet, as "Add projects". */
    void openReadDetails();
    /** "Stop" or "Pause" of the import dialog. */
    void stopFromImportDialog();
    /** A file drop: refused whole when it holds anything but folders; true when read. */
    bool dropPaths (const juce::StringArray& paths);

    /** A reading started or ended: the main content's busy timer follows. */
    std::function<void()> onBusyChanged;
    /** The project list is about to be read again, or a folder read to be queued: whatever
        shows rows of its own in the list (the tour's examples) ends first. */
    std::function<void()> beforeListChange;
    /** The project list has been read again; the background counts of the rows start here. */
    std::function<void()> onProjectListLoaded;
    /** A request has ended (its row index and final snapshot), after the list was reloaded. */
    std::function<void (int, const FolderScan::Progress&)> onRequestEnded;
    /** Narrows the rows in scope further (the library's plugin filter); none keeps them all. */
    std::function<std::vector<ProjectRow> (std::vector<ProjectRow>)> narrowRows;

    bool readingActive() const { return reading; }
    bool isScanning() const { return scanThread != nullptr; }
    int waitingRequests() const { return (int) scanQueue.size(); }
    const std::vector<ImportRow>& importRows() const { return rows; }

    // What the views and tests read.
    const ProjectRowSet& projectRows() const { return projects; }
    bool isShowingRemoved() const { return showingRemoved; }
    bool isSearchIndexReady() const { return searchIndexReady; }
    bool searchUnavailable() const { return searchFailed; }
    LibrarySection section() const { return currentSection; }
    const std::set<juce::String>& dawFilter() const { return workstations; }
    const std::set<juce::String>& openSections() const { return sectionsOpen; }
    const juce::StringArray& recentSearches() const { return recentLibrary; }
    int sortColumn() const { return sortColumnId; }
    bool sortForwards() const { return sortAscending; }
    int projectListGeneration() const { return listGeneration; }
    const std::unordered_map<juce::String, std::int64_t>& uidToId() const { return uidIds; }
    const std::unordered_map<juce::String, juce::String>& uidToPath() const { return uidPaths; }
    const std::unordered_map<juce::String, juce::String>& uidToMaster() const { return uidMasters; }
    ReturnPoint returnPoint;

    static constexpr int scanQuitWaitMs = 5000;
    static constexpr int recentSearchLimit = 20;

private:
    LibraryViews* views() const { return viewsPtr; }
    SarnikDatabase* reader() const;
    /** rowInSection with the row's import folder already known. */
    bool rowInSection (const ProjectRow& row, const juce::String& owner) const;
    /** The import folder of every loaded row (by its index), kept while the list and the
        folders stay the same. */
    const std::vector<juce::String>& ownersOfRows (const std::vector<ImportFolder>& folders);
    std::vector<ImportFolder> listFolders (bool* ok = nullptr) const;
    std::set<std::int64_t> presentIds() const;
    /** New counts in the rows: sorted again when the table is sorted by them, and shown. */
    void countsChanged (int columnId);
    /** The workstation chips and the bar's total: the library's, or during a search what it
        found, in the library's order. */
    std::vector<DawFilterEntry> dawChipEntries (int& total) const;
    void refreshDawChips();
    void recordScanResult (const FolderScan::Progress& progress);
    /** Stamps a folder read to its end as read, and writes what the read could not read
        over what the earlier reads of its files kept; one writer job. */
    void recordRead (const ImportRun& run);
    void readImportFailures();
    void showScanProgress (const FolderScan::Progress& progress);
    void endOfReading();
    void reopenImportDialogIfProblems();
    void refreshImportDawCounts();
    std::vector<ImportFolderResult> importFolders() const;
    void fillProblems (ImportRow& row, const FolderScan::Progress& progress) const;
    ImportProgress makeImportStatus (const FolderScan::Progress& progress) const;
    bool isLibraryUpdateRunning() const { return currentRow >= 0 && currentRow == libraryUpdateRow; }

    LibraryPort& library;
    PlatformShell& shell;
    std::function<double()> clock;
    ScanFactory scanFactory;
    LibraryViews* viewsPtr = nullptr;

    // The project list.
    ProjectRowSet projects;
    // By uid, in no order: filled for every project at each load.
    std::unordered_map<juce::String, std::int64_t> uidIds;
    std::unordered_map<juce::String, juce::String> uidPaths;
    std::unordered_map<juce::String, juce::String> uidMasters;
    bool showingRemoved = false;
    bool searchIndexReady = false;
    bool searchFailed = false;
    int sortColumnId = 2;
    bool sortAscending = true;
    int listGeneration = 0;
    int lastSearchMs = 0;
    int lastSearchHits = 0;
    juce::String lastProjectUid;
    std::unique_ptr<IntegrityProbe> integrityProbe;
    std::vector<juce::String> rowOwners;
    /** The removed projects the load has just read, for the panel it rebuilds next. */
    std::optional<std::vector<ProjectRecord>> removedJustRead;
    juce::String rowOwnersStamp;
    // What the table's rows as last folded say of their version groups, for the group of
    // the current row; the rows themselves go to the table.
    struct FoldedRow
    {
        juce::String key;
        std::int64_t versionGroup = 0;
        bool isOlderVersion = false;
    };
    std::vector<FoldedRow> foldedRows;
    /** Folds the rows in scope, keeps their version facts and hands the rows back. */
    std::vector<ProjectRow> foldRows (const juce::String& currentKey);
    VersionGrouping versions{[this]
                             {
                                 if (!showingRemoved)
                                     refreshVersionGroups();
                             }};

    // The library panel.
    LibrarySection currentSection = LibrarySection::all;
    juce::String currentFolder;
    std::set<juce::String> workstations;
    std::map<juce::String, bool> expandedFolders;
    std::set<juce::String> sectionsOpen{"recent", "favorites", "folders"};
    juce::StringArray sectionOrder;
    juce::StringArray recentLibrary;
    juce::StringArray recentStudio;

    // Reading.
    std::unique_ptr<ScanThreadHandle> scanThread;
    std::deque<ScanRequest> scanQueue;
    std::vector<ImportRow> rows;
    int currentRow = -1;
    int libraryUpdateRow = -1;
    bool readingStopped = false;
    bool reading = false;
    juce::String lastSlowFile;
    /** The files the last reads of their folders could not read, ordered by path. */
    std::vector<ImportFailure> keptFailures;

    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
};
} // namespace sarnik
