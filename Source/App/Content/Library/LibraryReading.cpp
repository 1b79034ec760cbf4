// The reading of folders by the library tab's controller: the queue of
// requests, the scan thread's launch, poll and stop, the rows of the import
// dialog, the reading chip, the end of a reading and the drops of folders.

#include "App/Content/Library/LibraryTabController.h"

#include "App/Shell/InterfaceNumbers.h"
#include "App/Shell/QuitProtocol.h"
#include "App/Shell/UiLanguage.h"
#include "App/Shell/Workstations.h"
#include "Core/Database/ImportFailures.h"
#include "Core/Database/ImportFolders.h"
#include "Core/Platform/BuildInfo.h"
#include "Core/Readers/Common/PackageProbes.h"

namespace sarnik
{
namespace
{
void log (const juce::String& text)
{
    juce::Logger::writeToLog (text);
}

// An entry still being read breaks out of the switch and takes the final return, so a value
// matching no case also shows as reading.
int stateNumber (FolderScan::EntryState state)
{
    switch (state)
    {
    case FolderScan::EntryState::read:
        return ImportLogRow::read;
    case FolderScan::EntryState::skipped:
        return ImportLogRow::skipped;
    case FolderScan::EntryState::failed:
        return ImportLogRow::failed;
    case FolderScan::EntryState::reading:
        break;
    }
    return ImportLogRow::reading;
}

// Turns one scan entry into the record that the import log, the problem mail and the failure list
// share. With resolvePath false the path stays empty and logRowOf falls back to the name, which is
// what the live progress rows use.
ImportRunFile problemOf (const FolderScan::RootEntry& entry, const juce::File& folder, bool resolvePath)
{
    ImportRunFile file;
    file.name = entry.name;
    file.state = entry.state;
    file.message = entry.message;
    // A read file's text names the program that saved it.
    file.userText = entry.state == FolderScan::EntryState::failed ? importErrorText (entry.message)
                                                                  : applicationNameText (entry.message);
    file.elapsedMs = entry.elapsedMs;
    file.elapsedKnown = entry.elapsedKnown;
    if (resolvePath)
    {
        // Without a folder the entry's name already stands for the path. In a plain folder the
        // name is relative to it: folder "/music" and entry "a/b.als" give "/music/a/b.als". When
        // the folder is itself a project package or a file, the project read is that item, so its
        // own path is used.
        if (folder == juce::File())
            file.path = entry.name;
        else if (folder.isDirectory() && !isProjectPackage (folder))
            file.path = folder.getChildFile (entry.name).getFullPathName();
        else
            file.path = folder.getFullPathName();
    }
    return file;
}

/** Known projects read again whose bytes differ from their last read: a read of everything
    again reads unchanged files too, and those are no change. */
int changedOnDisk (const FolderScan::Progress& progress)
{
    // With 12 known projects read again and 9 of them the same on disk, 3 count as changed. The
    // floor at 0 keeps a negative count out of the texts.
    return juce::jmax (0, progress.changed - progress.sameOnDisk);
}

juce::String checkedCountText (int found)
{
    return found == 1 ? TRANS ("1 project checked") : interfaceCountedText (TRANS ("COUNT projects checked"), found);
}

/** What a read of folders again found. Every form starts with the projects checked, the files
    that could not be read among them, and says those where it counts them. */
juce::String readAgainCountsText (int checked, int added, int changed, int readUnchanged, int failed, bool nothingElse)
{
    // Used when nothing is new, changed or missing but files were read again. With 10 checked, 9
    // read again and 1 failed it gives "10 projects checked: 9 read again without a change; 1
    // could not be read."
    if (nothingElse && readUnchanged > 0)
        return (failed > 0 ? TRANS ("CHECKED: READ read again without a change; FAILED could not be read.")
                           : TRANS ("CHECKED: READ read again without a change."))
            .replace ("CHECKED", checkedCountText (checked))
            .replace ("READ", interfaceCountText (readUnchanged))
            .replace ("FAILED", interfaceCountText (failed));
    return (failed > 0 ? TRANS ("CHECKED, NEW new, CHANGED changed, FAILED could not be read.")
                       : TRANS ("CHECKED, NEW new, CHANGED changed."))
        .replace ("CHECKED", checkedCountText (checked))
        .replace ("NEW", interfaceCountText (added))
        .replace ("CHANGED", interfaceCountText (changed))
        .replace ("FAILED", interfaceCountText (failed));
}

juce::String couldNotBeReadText (int failed)
{
    return failed == 1 ? TRANS ("1 project could not be read.")
                       : interfaceCountedText (TRANS ("COUNT projects could not be read."), failed);
}

ImportLogRow logRowOf (const ImportRunFile& file)
{
    ImportLogRow row;
    // The full path is preferred, since two files in different subfolders may share a name.
    row.name = file.path.isNotEmpty() ? file.path : file.name;
    row.status = stateNumber (file.state);
    row.detail = file.userText;
    // juce::File expects an absolute path, and a path taken from an entry's name may be relative.
    // Such a row keeps an empty file.
    if (file.path.isNotEmpty() && juce::File::isAbsolutePath (file.path))
        row.file = juce::File (file.path);
    row.rawDetail = file.message;
    row.duration = file.elapsedMs;
    row.hasDuration = file.elapsedKnown;
    return row;
}
} // namespace

juce::String folderProgressText (const FolderScan::Progress& progress)
{
    // Nothing has been found yet, so there is no total to count towards.
    if (progress.found < 1)
        return TRANS ("Reading...");
    return TRANS ("reading DONE / TOTAL")
        .replace ("DONE", interfaceCountText (progress.handled()))
        .replace ("TOTAL", interfaceCountText (progress.found));
}

LibraryUpdateBoxContent folderReadAgainResult (const FolderScan::Progress& progress)
{
    LibraryUpdateBoxContent content;
    content.title = TRANS ("Folder read again");
    // A read that failed or was cancelled gives a sentence without counts, because its numbers
    // cover just part of the folder. A failure takes precedence when both flags are set.
    if (progress.readFailed || progress.cancelled)
    {
        content.countsText = progress.readFailed ? TRANS ("The folder could not be read. Details are in the log.")
                                                 : TRANS ("Stopped before the end of the folder.");
        return content;
    }
    const int changed = changedOnDisk (progress);
    const bool nothingElse = progress.newProjects == 0 && changed == 0 && progress.missing == 0;
    const auto counts = readAgainCountsText (progress.found, progress.newProjects, changed, progress.sameOnDisk,
                                             progress.failed, nothingElse);
    // "Nothing changed" is put in front only when no file was read again and none failed. With 10
    // projects found it reads "Nothing changed: 10 projects checked, 0 new, 0 changed."
    content.countsText = nothingElse && progress.sameOnDisk == 0 && progress.failed == 0
                             ? TRANS ("Nothing changed: COUNTS").replace ("COUNTS", counts)
                             : counts;
    if (progress.missing == 1)
        content.lines.add (TRANS ("1 project is no longer there."));
    else if (progress.missing > 1)
        content.lines.add (interfaceCountedText (TRANS ("COUNT projects are no longer there."), progress.missing));
    return content;
}

// Sums the runs into one result. A run that could not be read adds to notRead and to no other sum,
// and a single cancelled run makes the whole result read as stopped.
LibraryUpdateBoxContent foldersReadAgainResult (const std::vector<FolderScan::Progress>& runs)
{
    LibraryUpdateBoxContent content;
    content.title = TRANS ("Folders read again");
    int found = 0, added = 0, changed = 0, readUnchanged = 0, failed = 0, missing = 0, notRead = 0;
    bool stopped = false;
    for (const auto& run : runs)
    {
        if (run.readFailed)
        {
            ++notRead;
            continue;
        }
        stopped = stopped || run.cancelled;
        found += run.found;
        added += run.newProjects;
        // Reading all again reads every project; only what the read found changed is news.
        changed += changedOnDisk (run);
        readUnchanged += run.sameOnDisk;
        failed += run.failed;
        missing += run.missing;
    }
    const int folders = (int) runs.size();
    const bool nothingElse = added == 0 && changed == 0 && missing == 0;
    // The counts say the unreadable files when they count them; a line without counts
    // leaves them to the result.
    bool failuresCounted = false;
    // A stop outranks the counts, which would be incomplete. Missing projects and unreadable
    // folders are still listed below it.
    if (stopped)
        content.countsText = TRANS ("Stopped before all folders were read.");
    else if (nothingElse && readUnchanged == 0)
        content.countsText = folders == 1 ? TRANS ("Nothing new in 1 folder")
                                          : interfaceCountedText (TRANS ("Nothing new in COUNT folders"), folders);
    else
    {
        content.countsText = readAgainCountsText (found, added, changed, readUnchanged, failed, nothingElse);
        failuresCounted = true;
    }
    // Two folders with nothing new and one unreadable file give "Nothing new in 2 folders" as the
    // counts and "1 project could not be read." as the result, so the failure is said once and not
    // lost.
    if (failed > 0 && ! failuresCounted)
        content.resultText = couldNotBeReadText (failed);
    if (missing == 1)
        content.lines.add (TRANS ("1 project is no longer there."));
    else if (missing > 1)
        content.lines.add (interfaceCountedText (TRANS ("COUNT projects are no longer there."), missing));
    if (notRead == 1)
        content.lines.add (TRANS ("1 folder could not be read. Details are in the log."));
    else if (notRead > 1)
        content.lines.add (interfaceCountedText (TRANS ("COUNT folders could not be read. Details are in the log."), notRead));
    return content;
}

// The absolute path test comes first because juce::File must not be built from a relative path. An
// empty list gives false, so the caller has to test for that itself.
bool dropHoldsNonFolder (const juce::StringArray& paths)
{
    for (const auto& path : paths)
        if (!juce::File::isAbsolutePath (path) || !juce::File (path).isDirectory())
            return true;
    return false;
}

// Adds a row for the dialog and a request for the scan, tied together by the row's index, then
// tries to launch. The returned index is what onRequestEnded passes on once that scan has ended; a
// request that is dropped or cannot start gets no such call.
int LibraryTabController::startFolderScan (const juce::File& folder, bool readUnchanged, bool readRemoved,
                                           juce::StringArray paths, const juce::String& label)
{
    if (beforeListChange)
        beforeListChange();
    // The old rows are cleared only when no scan runs and none waits. Clearing them earlier would
    // break the row indices held by currentRow and the queued requests, so later folders are
    // appended to the same reading.
    if (scanThread == nullptr && scanQueue.empty())
    {
        if (auto* v = views())
            if (v->chipStatus() == 2 || v->chipStatus() == 3)
                v->setChipProgress (0, 0, 0);
        rows.clear();
        currentRow = -1;
        libraryUpdateRow = -1;
    }
    ImportRow row;
    // A label given by the caller wins, then the folder's name; a request for a list of paths is
    // called "Search now".
    row.run.label = label.isNotEmpty() ? label
                    : paths.isEmpty()  ? folder.getFileName()
                                       : TRANS ("Search now");
    row.run.folder = folder;
    row.run.state = ImportRow::waiting;
    rows.push_back (std::move (row));

    ScanRequest request;
    request.folder = folder;
    request.readUnchanged = readUnchanged;
    request.readRemoved = readRemoved;
    // The row was pushed just before, so its index is the last one. The row has to go in first.
    request.rowIndex = (int) rows.size() - 1;
    request.paths = std::move (paths);
    scanQueue.push_back (std::move (request));

    // A new request lifts an earlier stop. Otherwise pollFolderScan would not go on to the queue
    // when the cancelled scan ends.
    readingStopped = false;
    // Does nothing while a scan runs; the request then waits until pollFolderScan launches it.
    launchScanThread();
    return (int) rows.size() - 1;
}

// Takes requests from the front of the queue until one has a running thread or the queue is empty,
// so at most one scan runs at a time. A request whose thread cannot be made is marked as not read
// and the loop goes on.
void LibraryTabController::launchScanThread()
{
    while (scanThread == nullptr && !scanQueue.empty())
    {
        // Without an open library or a factory no request can run, so the whole queue is given up
        // and its rows are marked as not read, instead of leaving them waiting.
        if (!library.isOpen() || !scanFactory)
        {
            log ("Scan | database not open | " + juce::String ((int) scanQueue.size()) + " requests dropped");
            for (const auto& request : scanQueue)
                if (request.rowIndex >= 0 && request.rowIndex < (int) rows.size())
                    rows[(size_t) request.rowIndex].run.state = ImportRow::notRead;
            scanQueue.clear();
            reopenImportDialogIfProblems();
            showLibraryUpdateProgress (true);
            return;
        }
        // Copied, not referenced: pop_front destroys the queued element, and the request is still
        // needed for the factory and the log.
        const auto request = scanQueue.front();
        scanQueue.pop_front();
        currentRow = request.rowIndex;
        if (currentRow >= 0 && currentRow < (int) rows.size())
            rows[(size_t) currentRow].run.state = ImportRow::reading;
        scanThread = scanFactory (request, library.sampleFolders());
        // The record of the last slow file belongs to the previous scan.
        lastSlowFile = {};
        if (scanThread == nullptr)
        {
            // A thread that cannot start reads nothing; the next request may still run.
            log ("Scan | could not be started | " + request.folder.getFullPathName());
            if (currentRow >= 0 && currentRow < (int) rows.size())
                rows[(size_t) currentRow].run.state = ImportRow::notRead;
            // The last request failed to start. If an earlier request of this reading did run, the
            // reading ends here, since no thread is left for pollFolderScan to finish. If none
            // ran, only the dialog needs its final state.
            if (scanQueue.empty() && reading)
            {
                endOfReading();
                if (auto* v = views())
                    v->setChipReading (false);
            }
            else if (scanQueue.empty())
                showLibraryUpdateProgress (true);
            continue;
        }
        if (auto* v = views())
        {
            if (v->isImportDialogVisible())
                v->setImportPhase (1);
            v->setChipState (isLibraryUpdateRunning() ? 1 : 0);
            v->setChipReading (true);
        }
        reading = true;
        showLibraryUpdateProgress (false);
        if (onBusyChanged)
            onBusyChanged();
    }
}

// Each call either shows the state of the running scan or, once it has finished, records it, frees
// the thread and moves on. Without a scan it does nothing.
void LibraryTabController::pollFolderScan()
{
    if (scanThread == nullptr)
        return;
    const auto snapshot = scanThread->progress();
    if (!snapshot.finished)
    {
        showScanProgress (snapshot);
        return;
    }
    // Recording comes before the launch, because it writes to the row at currentRow and
    // launchScanThread moves currentRow to the next request.
    recordScanResult (snapshot);
    // launchScanThread starts nothing while a thread is held, so the finished one has to go first.
    scanThread.reset();
    // Kept for onRequestEnded, since currentRow may already name the next request by then.
    const int ended = currentRow;
    // The final progress is shown only when no further request follows. The reading chip, the
    // dialog's end and the reload of the project list thus come once for a queue of folders, not
    // after each one.
    if (readingStopped || scanQueue.empty())
        showScanProgress (snapshot);
    else
        launchScanThread();
    if (onRequestEnded)
        onRequestEnded (ended, snapshot);
}

// Replaces the row's files with every root entry, not just the failed ones. Paths are resolved
// here because recordRead skips entries without an absolute path.
void LibraryTabController::fillProblems (ImportRow& row, const FolderScan::Progress& progress) const
{
    row.run.files.clear();
    for (const auto& entry : progress.rootEntries)
        row.run.files.push_back (problemOf (entry, row.run.folder, true));
}

void LibraryTabController::recordScanResult (const FolderScan::Progress& progress)
{
    if (currentRow < 0 || currentRow >= (int) rows.size())
        return;
    auto& row = rows[(size_t) currentRow];
    row.run.read = progress.read;
    row.run.newProjects = progress.newProjects;
    row.run.changed = changedOnDisk (progress);
    row.run.readUnchanged = progress.sameOnDisk;
    row.run.unchanged = progress.unchanged;
    row.run.removedSkipped = progress.removedSkipped;
    row.run.failed = progress.failed;
    row.run.missing = progress.missing;
    row.run.restored = progress.restored;
    row.tracks = progress.tracksTotal;
    row.scenes = progress.scenesTotal;
    row.samples = progress.audioFilesTotal;
    row.notes = progress.notesTotal;
    fillProblems (row, progress);
    // A failed read outranks a cancelled one. State and files must both be set before recordRead,
    // which judges by the state whether the folder was read whole.
    row.run.state = progress.readFailed ? ImportRow::notRead : progress.cancelled ? ImportRow::stopped : ImportRow::done;

    recordRead (row.run);
}

void LibraryTabController::recordRead (const ImportRun& run)
{
    // Only a read that went through to its end stamps the folder as read: a stopped read
    // leaves projects of the folder unread, and the folder must still look unread.
    const bool wholeFolder = run.state == ImportRow::done && run.folder.isDirectory() && !isProjectPackage (run.folder);
    // An empty path means the folder was not read whole; the single files are still recorded
    // below.
    const auto path = wholeFolder ? run.folder.getFullPathName() : juce::String();

    // What the read could not read stays with its folder until the folder is read again.
    ReadFailures read;
    read.wholeFolder = path;
    const auto now = juce::Time::currentTimeMillis();
    for (const auto& file : run.files)
    {
        // Failures are kept by full path, so an entry without one cannot be recorded.
        if (file.path.isEmpty() || !juce::File::isAbsolutePath (file.path))
            continue;
        if (file.state == FolderScan::EntryState::failed)
            read.failed.push_back ({file.path, file.message, now});
        else
            read.seen.push_back (file.path);
    }
    // Neither a whole folder nor a single file to record, so no write is queued.
    if (path.isEmpty() && read.seen.empty() && read.failed.empty())
        return;

    // The completion callback may run after this controller is gone. The weak pointer lets it find
    // out before it touches a member.
    std::weak_ptr<bool> weak = alive;
    // The write captures its data by value, so it does not depend on the row, which a new reading
    // may clear before the write runs. If the folder's time cannot be written, the error returns
    // early and the failures are not recorded either.
    const bool queued = library.enqueueUserData (
        [path, read, now] (SarnikDatabase& db)
        {
            if (path.isNotEmpty())
                if (auto error = touchImportFolder (db, path, now); error.isNotEmpty())
                    return error;
            return recordReadFailures (db, read);
        },
        [this, weak] (bool ok, const juce::String& error)
        {
            // This branch uses no member of the controller, so it can come before the check that
            // the controller is alive.
            if (!ok)
            {
                log ("Scan | scanned folder could not be recorded | " + error);
                return;
            }
            const auto still = weak.lock();
            if (still == nullptr || !*still)
                return;
            // The failures are read back first, so that the rebuilt panel shows the new list.
            readImportFailures();
            rebuildLibraryPanel();
        });
    if (!queued)
        log ("Scan | scanned folder could not be recorded | no writer");
}

void LibraryTabController::readImportFailures()
{
    // Cleared before the reader is tested: without a database the list is empty, not out of date.
    keptFailures.clear();
    auto* db = reader();
    if (db == nullptr)
        return;
    if (const auto error = listImportFailures (*db, keptFailures); error.isNotEmpty())
        log ("Project list | failed files not readable | " + error);
}

ImportProgress LibraryTabController::makeImportStatus (const FolderScan::Progress& progress) const
{
    ImportProgress status;
    // While the folders are still being walked the number found keeps growing, so it is no total
    // yet and the fraction stays 0. Afterwards 30 handled of 120 found give 0.25.
    status.hasTotal = !progress.walking && progress.found > 0;
    status.running = !progress.finished;
    status.fraction = status.hasTotal ? (double) progress.handled() / (double) progress.found : 0.0;
    status.projects = progress.read;
    status.tracks = progress.tracksTotal;
    status.scenes = progress.scenesTotal;
    status.notes = progress.notesTotal;
    status.samples = progress.audioFilesTotal;
    status.currentName = progress.currentName;
    status.currentFolder = progress.currentFolder;
    status.folders = progress.folders;
    status.projectsFound = progress.found;
    status.step = (int) progress.phase;
    status.stepDone = progress.phaseDone;
    status.stepTotal = progress.phaseTotal;
    // The live rows show names only, so no folder is passed and no path is resolved.
    for (const auto& entry : progress.rootEntries)
        status.rows.push_back (logRowOf (problemOf (entry, {}, false)));
    return status;
}

// Serves both the running scan and the last one of a reading. A finished snapshot ends the
// reading, and unless the read failed it may also reload the project list.
void LibraryTabController::showScanProgress (const FolderScan::Progress& progress)
{
    logSlowScanFile (lastSlowFile, progress);
    auto* v = views();
    // A failed read ends the reading without a reload of the list, and only once the scan has
    // finished.
    if (progress.readFailed)
    {
        if (progress.finished)
        {
            endOfReading();
            if (v != nullptr)
                v->setChipReading (false);
        }
        return;
    }
    if (v != nullptr && v->isImportDialogVisible())
    {
        v->setImportProgress (makeImportStatus (progress));
        refreshImportDawCounts();
    }
    if (progress.finished)
    {
        // Taken before endOfReading, so that the test below judges the reading that is just
        // ending.
        const bool wasUpdate = isLibraryUpdateRunning();
        endOfReading();
        if (v != nullptr)
            v->setChipReading (false);
        // A library update that read, restored and missed nothing leaves the list as it is, so the
        // reload is spared. Any other finished reading reloads it.
        if (!(wasUpdate && progress.missing == 0 && progress.read == 0 && progress.restored == 0))
            loadProjectList();
        return;
    }
    if (v == nullptr)
        return;
    if (progress.walking)
        v->setChipReading (true);
    else
        v->setChipCounts (progress.handled(), progress.found);
}

// The order matters: showLibraryUpdateProgress ignores a hidden dialog, so the dialog is reopened
// first and then filled. The reading flag falls before onBusyChanged, so listeners see the new
// state.
void LibraryTabController::endOfReading()
{
    reopenImportDialogIfProblems();
    showLibraryUpdateProgress (true);
    reading = false;
    if (onBusyChanged)
        onBusyChanged();
}

void LibraryTabController::reopenImportDialogIfProblems()
{
    auto* v = views();
    if (v == nullptr)
        return;
    // Taken before the visibility test, so the request is also fetched when the dialog is open.
    const bool closeRequested = v->takeImportCloseRequest();
    if (v->isImportDialogVisible() || !closeRequested)
        return;
    // One row with a failed file or an unread folder is enough. A stopped row without failures
    // does not bring the dialog back.
    for (const auto& row : rows)
        if (row.run.failed >= 1 || row.run.state == ImportRow::notRead)
        {
            v->showImportDialog (true);
            return;
        }
}

// The view gets an empty optional, not a map of zeros, when there is no reader, the query fails or
// the counts add up to 0.
void LibraryTabController::refreshImportDawCounts()
{
    auto* v = views();
    if (v == nullptr)
        return;
    std::optional<std::map<juce::String, int>> counts;
    if (auto* db = reader())
    {
        auto found = queryDawCounts (*db);
        int total = 0;
        for (const auto& [key, count] : found.counts)
            total += count;
        if (found.ok && total > 0)
            counts = std::move (found.counts);
    }
    v->setImportDawCounts (std::move (counts));
}

std::vector<ImportFolderResult> LibraryTabController::importFolders() const
{
    std::vector<ImportFolderResult> folders;
    for (const auto& row : rows)
    {
        ImportFolderResult f;
        // A request for a list of paths has no folder, so its label stands in.
        f.path = row.run.folder != juce::File() ? row.run.folder.getFullPathName() : row.run.label;
        f.status = row.run.state;
        f.projects = row.run.read + row.run.unchanged + row.run.removedSkipped + row.run.failed;
        f.added = row.run.newProjects;
        f.changed = row.run.changed;
        f.unchanged = row.run.unchanged;
        f.readUnchanged = row.run.readUnchanged;
        // The projects that fit no other count. With 10 read, 2 new, 3 changed, 4 read again
        // unchanged and 1 removed one skipped, this is 10 - 2 - 3 - 4 = 1, plus 1, so 2.
        f.otherChecked = juce::jmax (0, row.run.read - row.run.newProjects - row.run.changed - row.run.readUnchanged)
                         + row.run.removedSkipped;
        f.failedCount = row.run.failed;
        f.removed = row.run.missing;
        f.putBack = row.run.restored;
        f.tracks = row.tracks;
        f.scenes = row.scenes;
        f.samples = row.samples;
        f.notes = row.notes;
        f.folder = row.run.folder;
        for (const auto& file : row.run.files)
            f.rows.push_back (logRowOf (file));
        folders.push_back (std::move (f));
    }
    return folders;
}

// Gets the counts back out of the chip's text. For "Updating 12 / 340" the head is "Updating ",
// the tail is empty and the counts are "12 / 340". A text that does not fit the pattern gives an
// empty note.
juce::String libraryUpdateNote (const juce::String& chipText)
{
    // The chip's words are translated; the counts sit where its pattern holds "DONE / TOTAL".
    const auto pattern = TRANS ("Updating DONE / TOTAL");
    const auto at = pattern.indexOf ("DONE / TOTAL");
    if (at < 0)
        return {};
    const auto head = pattern.substring (0, at);
    const auto tail = pattern.substring (at + juce::String ("DONE / TOTAL").length());
    // The text must be longer than head and tail together, so the two cannot overlap and at least
    // one character is left for the counts.
    if (chipText.length() <= head.length() + tail.length() || !chipText.startsWith (head) || !chipText.endsWith (tail))
        return {};
    const auto counts = chipText.substring (head.length(), chipText.length() - tail.length());
    const auto done = counts.upToFirstOccurrenceOf (" / ", false, false);
    const auto total = counts.fromFirstOccurrenceOf (" / ", false, false);
    if (done.isEmpty() || total.isEmpty() || !done.containsOnly ("0123456789") || !total.containsOnly ("0123456789"))
        return {};
    return TRANS ("Library update running (DONE / TOTAL). New folders are read right after the update.")
        .replace ("DONE / TOTAL", counts);
}

// Brings a visible dialog up to date with the rows; a hidden one is left alone, so callers show
// the dialog first. Only finished moves it to its last phase.
void LibraryTabController::showLibraryUpdateProgress (bool finished)
{
    auto* v = views();
    if (v == nullptr || !v->isImportDialogVisible())
        return;
    const bool update = scanThread != nullptr && isLibraryUpdateRunning();
    v->setImportCanPause (scanThread != nullptr ? update : v->chipStatus() != 0);
    v->setImportSupportAddress (library.read (supportMailAddressKey).trim());
    v->setImportUpdateText (update ? libraryUpdateNote (v->chipText()) : juce::String());
    refreshImportDawCounts();
    v->setImportFolders (importFolders(), readingStopped);
    if (finished)
        v->setImportPhase (2);
}

// Drops the waiting requests at once, but the running scan is only asked to cancel. Its thread and
// row stay until pollFolderScan sees it finished and records it.
void LibraryTabController::stopReading()
{
    // Set before the dialog is refreshed, which passes the flag on to the view.
    readingStopped = true;
    for (const auto& request : scanQueue)
        if (request.rowIndex >= 0 && request.rowIndex < (int) rows.size())
            rows[(size_t) request.rowIndex].run.state = ImportRow::stopped;
    scanQueue.clear();
    showLibraryUpdateProgress (false);
    if (scanThread != nullptr)
        scanThread->cancel();
}

void LibraryTabController::stopScanAtQuit()
{
    reading = false;
    scanQueue.clear();
    if (scanThread == nullptr)
        return;
    // Waits for the thread up to the limit. Only a thread that has ended may be destroyed here.
    if (scanThread->stopForQuit (scanQuitWaitMs))
    {
        scanThread.reset();
        return;
    }
    const auto snapshot = scanThread->progress();
    log ("Quit | scan thread did not end within 5 s, left behind | " + snapshot.currentFile + " | phase " +
         scanPhaseName (snapshot.phase) + " | s " + juce::String (snapshot.fileElapsedMs / 1000));
    // The thread still runs: nothing it uses may be freed. The handle is left to the
    // process's end, and the shut-down keeps the library holder and its writer alive.
    setScanThreadLeftBehind();
    // Released without being deleted, since a destructor would free memory the thread still uses.
    juce::ignoreUnused (scanThread.release());
}

void LibraryTabController::openImportMail()
{
    const auto address = library.read (supportMailAddressKey).trim();
    if (address.isEmpty())
        return;
    std::vector<ImportRun> runs;
    for (const auto& row : rows)
        runs.push_back (row.run);
    const auto mail = importProblemReport (runs, buildInfoText(), juce::SystemStats::getOperatingSystemName(),
                                           currentUiLanguage(),
                                           juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName(),
                                           address);
    // A text returned by openUrl means the mail program could not be opened. toString with true
    // keeps the URL's parameters.
    if (shell.openUrl (mail.toString (true)).isNotEmpty())
    {
        log ("Import mail | could not open the mail program");
        // The click would change nothing: say how the list still reaches the address.
        if (auto* v = views())
            v->showMessage (TRANS ("No mail program could be opened. Use \"Copy\" and send the list to ADDRESS.")
                                .replace ("ADDRESS", address));
    }
}

// Clears the search, remembers the folder as the last one and reloads the list before the scan is
// queued. Unchanged projects are not asked to be read again, but removed ones are.
void LibraryTabController::openImportFolder (const juce::File& folder)
{
    if (auto* v = views())
        v->setSearchText ({});
    library.setLastFolder (folder);
    loadProjectList();
    startFolderScan (folder, false, true, {}, {});
}

void LibraryTabController::addImportFolders (const juce::Array<juce::File>& folders)
{
    if (folders.isEmpty())
        return;
    for (const auto& folder : folders)
        log ("Folder | added | " + folder.getFullPathName());
    // The dialog is shown before the first scan starts, because launchScanThread updates only a
    // visible one.
    if (auto* v = views())
    {
        v->setImportPhase (1);
        v->showImportDialog (true);
    }
    // Only the first folder becomes the last folder and reloads the list. Of three folders added
    // while idle, the first is launched and the other two wait in the queue.
    openImportFolder (folders.getFirst());
    for (int i = 1; i < folders.size(); ++i)
        startFolderScan (folders[i], false, true, {}, {});
}

// A drop is taken whole or not at all: one path that is no folder refuses it, and false tells the
// caller so.
bool LibraryTabController::dropPaths (const juce::StringArray& paths)
{
    if (paths.isEmpty() || dropHoldsNonFolder (paths))
        return false;
    juce::Array<juce::File> folders;
    for (const auto& path : paths)
        folders.add (juce::File (path));
    addImportFolders (folders);
    return true;
}

void LibraryTabController::openImportDialog()
{
    auto* v = views();
    if (v == nullptr)
        return;
    const bool readingNow = scanThread != nullptr;
    const bool update = readingNow && isLibraryUpdateRunning();
    // Phase 1 is for a running read of folders. With nothing running, or just a library update,
    // the dialog opens in phase 0, where folders can still be added.
    v->setImportPhase (readingNow && !update ? 1 : 0);
    v->setImportCanPause (update);
    v->showImportDialog (true);
    // Comes after the dialog is shown, as it skips a hidden one.
    showLibraryUpdateProgress (false);
}

void LibraryTabController::openReadDetails()
{
    auto* v = views();
    if (v == nullptr)
        return;
    const bool readingNow = scanThread != nullptr;
    // With no scan and no rows there are no details to show, so the plain import dialog opens
    // instead.
    if (!readingNow && rows.empty())
    {
        openImportDialog();
        return;
    }
    // Unlike openImportDialog, a running library update gets phase 1 here too. With no scan
    // running, the rows of the last reading are shown in their finished phase.
    v->setImportPhase (readingNow ? 1 : 2);
    v->setImportCanPause (readingNow && isLibraryUpdateRunning());
    v->showImportDialog (true);
    showLibraryUpdateProgress (!readingNow);
}

void LibraryTabController::stopFromImportDialog()
{
    // The library update pauses instead; it has no request of its own yet, so every stop
    // stops the reading.
    stopReading();
}
} // namespace sarnik
