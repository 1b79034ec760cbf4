/*
 * Lets a test drive the controller without a reading thread and check the outcome in public
 * fields. FakeLibrary answers from fields the test sets and finishes a job before
 * enqueueUserData() returns. The function from FakeScans::factory() notes the request and hands
 * out a FakeScan; the test reaches it through FakeScans::last and ends it with finish().
 * RecordingViews keeps the newest value of most pushes and counts some of them. A FakeScans object
 * must outlive its factory function and its reads, since both point back into it.
 */
#pragma once

// What the library controller's tests give it: a library port over a file of
// hand-made projects (its settings in memory, its writer jobs run at once), a
// library read the test scripts and ends by hand, and views that record what
// was pushed into them.

#include "App/Content/Library/LibraryTabController.h"
#include "Support/StoredProjects.h"

#include <map>

namespace sarnik::test
{
// The StoredLibrary is borrowed and must outlive this object. While none is set, reader() gives
// null and jobs are refused, but the settings in values work all the same.
class FakeLibrary : public LibraryPort
{
public:
    LibraryOutcome outcome() override { return state; }
    int projectCount() override { return projects; }
    int pendingWrites() override { return pending; }
    // Looking up an unknown key inserts it with an empty text, so values also holds keys that were
    // merely read; writes lists the ones really written.
    juce::String read (const juce::String& key) override { return values[key]; }
    void write (const juce::String& key, const juce::String& value) override
    {
        values[key] = value;
        // Keeps order and repeats, so a test can count how often a key was written.
        writes.add (key);
    }
    // Clearing state.open closes the library for readers even though the stored file is still set.
    SarnikDatabase* reader() override { return stored != nullptr && state.open ? &stored->db : nullptr; }
    // False means that the job was not taken: done is not called and jobs does not count it. True
    // means that it has run, whether or not it succeeded.
    bool enqueueUserData (WriteJob::Work work, WriteJob::Done done) override
    {
        if (stored == nullptr)
            return false;
        juce::String error;
        const bool committed = stored->db.transaction (
            [&]
            {
                // An empty text from the work means success; any other text makes the function
                // return false, which tells the transaction not to commit.
                error = work (stored->db);
                return error.isEmpty();
            });
        // The work reported nothing and still nothing was committed, so the database's own message
        // is used. Without it a failed commit would reach done as a success.
        if (error.isEmpty() && !committed)
            error = stored->db.lastError();
        // Failed jobs count too, and the count is raised before done runs, so the callback already
        // sees it.
        ++jobs;
        // Called before enqueueUserData() returns, so a caller must have its state ready before it
        // enqueues.
        if (done)
            done (error.isEmpty(), error);
        return true;
    }
    juce::File databaseFile() override { return dbFile; }
    void setLastFolder (const juce::File& folder) override { lastFolder = folder; }

    LibraryOutcome state{true, 0, {}, juce::File ("/data/Sarnik")};
    int projects = 0;
    int pending = 0;
    int jobs = 0;
    std::map<juce::String, juce::String> values;
    juce::StringArray writes;
    juce::File lastFolder;
    StoredLibrary* stored = nullptr;
    /** None: no version grouping starts. */
    juce::File dbFile;
};

/** A read the test ends by hand; it tells the fixture when it is destroyed. */
class FakeScan : public ScanThreadHandle
{
public:
    // The flag may be null; otherwise it must outlive the read, because the destructor writes to
    // it.
    FakeScan (bool endsInTime, bool* destroyedFlag) : ends (endsInTime), destroyed (destroyedFlag) {}
    ~FakeScan() override
    {
        if (destroyed != nullptr)
            *destroyed = true;
    }
    FolderScan::Progress progress() override { return snapshot; }
    void cancel() override
    {
        // Marks the read as cancelled but does not end it: finished stays as it was until the test
        // calls finish(), which leaves room to check the time in between.
        cancelled = true;
        snapshot.cancelled = true;
    }
    bool stopForQuit (int timeoutMs) override
    {
        // Returns at once with the answer fixed at construction and only notes how long the
        // controller was willing to wait.
        waited = timeoutMs;
        return ends;
    }
    /** Ends the read with the counts and files. */
    void finish (int read = 0, int failed = 0, std::vector<FolderScan::RootEntry> entries = {})
    {
        // Each project read also counts as new, and found is the sum of both outcomes: finish (3,
        // 1) gives read 3, newProjects 3, failed 1 and found 4. The cancelled mark is left alone,
        // so a cancelled read can end as both cancelled and finished.
        snapshot.walking = false;
        snapshot.finished = true;
        snapshot.read = read;
        snapshot.newProjects = read;
        snapshot.failed = failed;
        snapshot.found = read + failed;
        snapshot.rootEntries = std::move (entries);
    }

    bool ends;
    bool* destroyed;
    bool cancelled = false;
    int waited = 0;
    FolderScan::Progress snapshot;
};

/** Every read the factory started, newest last; the reads stay owned by the controller. */
struct FakeScans
{
    // The returned function holds a pointer to this object and reads failStart and endsAtQuit at
    // each start, so a test can change them between two reads.
    ScanFactory factory()
    {
        return [this] (const ScanRequest& request, const juce::StringArray&) -> std::unique_ptr<ScanThreadHandle>
        {
            // Noted before the failure check, so a refused start is in requests too; last then
            // still points to the earlier read.
            requests.push_back (request);
            if (failStart)
                return nullptr;
            auto scan = std::make_unique<FakeScan> (endsAtQuit, &lastDestroyed);
            scan->snapshot.walking = true;
            last = scan.get();
            // All reads share this flag, so it is cleared for a new one; a true left by an earlier
            // read would look like the end of this one.
            lastDestroyed = false;
            return scan;
        };
    }

    std::vector<ScanRequest> requests;
    // Not owned: once the controller destroys the read this pointer dangles, and lastDestroyed
    // tells so.
    FakeScan* last = nullptr;
    bool lastDestroyed = false;
    bool endsAtQuit = true;
    bool failStart = false;
};

/** Views that keep what they were given. */
class RecordingViews : public LibraryViews
{
public:
    void setHasProjects (bool has) override { hasProjects = has; }
    void setDetailOpen (bool open) override { detailOpen = open; }
    bool isDetailVisible() override { return detailOpen; }
    void setTableRows (std::vector<ProjectRow> rows) override
    {
        tableRows = std::move (rows);
        ++tableFills;
    }
    /** New counts keep the rows' lookups: recorded apart from the fills. */
    void setTableCounts (std::vector<ProjectRow> rows) override
    {
        tableRows = std::move (rows);
        ++countFills;
    }
    void setTableEmptyText (const juce::String& text) override { emptyText = text; }
    void selectTableProject (const juce::String& key) override { selectedKey = key; }
    juce::String tableCurrentKey() override { return selectedKey; }
    // Records into the same field as selectTableProject(), so a test sees which project was
    // selected but not by which call.
    void selectAndShowTableProject (const juce::String& key) override { selectedKey = key; }
    void setTreeContent (ProjectTreeContent content) override
    {
        tree = std::move (content);
        ++treeBuilds;
    }
    void setTreeGroupOrder (const juce::StringArray& order) override { groupOrder = order; }
    void setTreeCurrentKey (const juce::String& key) override { treeKey = key; }
    void setDawFilterEntries (std::vector<DawFilterEntry> entries, int total) override
    {
        dawEntries = std::move (entries);
        dawTotal = total;
    }
    void setExportEnabled (bool enabled) override { exportEnabled = enabled; }
    void setSearchText (const juce::String& text) override { search = text; }
    juce::String searchText() override { return search; }
    void setRecentSearches (const juce::StringArray& list) override { recent = list; }
    bool isImportDialogVisible() override { return dialogVisible; }
    void showImportDialog (bool visible) override { dialogVisible = visible; }
    void setImportPhase (int p) override { phase = p; }
    int importPhase() override { return phase; }
    void setImportCanPause (bool can) override { canPause = can; }
    void setImportFolders (std::vector<ImportFolderResult> f, bool s) override
    {
        folders = std::move (f);
        stopping = s;
    }
    void setImportProgress (ImportProgress p) override
    {
        progress = std::move (p);
        ++progressUpdates;
    }
    // No value and an empty map are different pushes, and the optional keeps them apart.
    void setImportDawCounts (std::optional<std::map<juce::String, int>> counts) override { dawCounts = std::move (counts); }
    void setImportUpdateText (const juce::String& text) override { updateText = text; }
    void setImportSupportAddress (const juce::String& address) override { supportAddress = address; }
    // Hands the request over once: the exchange returns the flag and clears it, so a second call
    // gives false until the test sets it again.
    bool takeImportCloseRequest() override { return std::exchange (closeRequested, false); }
    void setImportDropHover (bool h, bool r) override
    {
        hover = h;
        refused = r;
    }
    void setChipState (int mode) override { chipMode = mode; }
    void setChipReading (bool r) override
    {
        // The end of reading also clears the counts, so a test has to look at them before that.
        chipReading = r;
        if (!r)
            chipDone = chipTotal = 0;
    }
    void setChipCounts (int done, int total) override
    {
        // Counts switch the chip to reading by themselves, without a call to setChipReading().
        chipReading = true;
        chipDone = done;
        chipTotal = total;
    }
    // Only the status is kept; the two numbers are dropped.
    void setChipProgress (int status, int, int) override { chipStatusValue = status; }
    int chipStatus() override { return chipStatusValue; }
    juce::String chipText() override { return {}; }
    void showMessage (const juce::String& text) override { messages.add (text); }

    bool hasProjects = false, detailOpen = false, exportEnabled = false, dialogVisible = false, canPause = false;
    bool stopping = false, closeRequested = false, hover = false, refused = false, chipReading = false;
    int phase = 0, tableFills = 0, treeBuilds = 0, dawTotal = 0, progressUpdates = 0, chipMode = 0;
    int chipDone = 0, chipTotal = 0, chipStatusValue = 0;
    std::vector<ProjectRow> tableRows;
    int countFills = 0;
    juce::String emptyText, selectedKey, treeKey, search, updateText, supportAddress;
    ProjectTreeContent tree;
    juce::StringArray groupOrder, recent, messages;
    std::vector<DawFilterEntry> dawEntries;
    std::vector<ImportFolderResult> folders;
    ImportProgress progress;
    std::optional<std::map<juce::String, int>> dawCounts;
};

/** The names of table rows or of the tree's rows. */
template <typename Row> juce::StringArray namesOf (const std::vector<Row>& rows)
{
    // Keeps the order and repeats of the rows, so the result can be compared with an expected
    // sequence.
    juce::StringArray names;
    for (const auto& row : rows)
        names.add (row.name);
    return names;
}
} // namespace sarnik::test
