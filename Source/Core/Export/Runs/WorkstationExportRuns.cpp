/*
 * Runs project exports off the message thread and publishes their state for other threads to poll.
 * A run opens its own reader connection, hands exportProjectToDaw a request with callbacks for the
 * stop flag and for progress, and stores the outcome under the lock. The export itself runs with
 * the lock free, so snapshots stay available while a project is being written. A batch repeats
 * this project by project and leaves through finish on every path, which settles the rows, the
 * folder and the report together.
 */
#include "Core/Export/Runs/WorkstationExportRuns.h"

#include "Core/Database/SarnikDatabase.h"
#include "Core/Export/Runs/BulkReports.h"
#include "Core/Export/Runs/FolderProblem.h"
#include "Core/Export/Runs/ProjectExport.h"
#include "Core/Platform/FreeSpace.h"

namespace sarnikExportRun
{

using namespace sarnik;

namespace
{
constexpr int batchFolderAttempts = 10000;

// A 32-bit counter that wraps after about 49.7 days, so spans are taken with millisecondsBetween
// rather than by comparing two readings directly.
std::uint32_t nowMs()
{
    return juce::Time::getMillisecondCounter();
}
} // namespace

// Fills the whole request before the thread exists; nothing changes it afterwards, which is why
// run reads it without the lock.
Run::Run (const juce::File& databaseFileToUse, std::int64_t projectId, const juce::String& projectName,
          const juce::File& targetFolder, const juce::File& dataFolder, ExportFormat format, bool copySamples,
          bool startTempo, ExportInstrumentChoice instrument, StretchedSectionRenderer rendererToUse)
    : juce::Thread ("DAW export"), databaseFile (databaseFileToUse), renderer (std::move (rendererToUse))
{
    request.projectId = projectId;
    request.projectName = projectName;
    request.targetFolder = targetFolder;
    request.dataFolder = dataFolder;
    request.format = (std::int32_t) format;
    request.copySamples = copySamples;
    request.tempoMode = startTempo ? 1 : 0;
    request.instrument = dawExportInstrument (std::move (instrument));
}

Run::~Run()
{
    // The negative timeout waits without limit instead of killing the thread. The thread uses the
    // members of this object, so they must outlive it; the wait lasts until the export next asks
    // for the stop flag and returns.
    signalThreadShouldExit();
    stopThread (-1);
}

bool Run::start()
{
    {
        // Stored before the thread starts, so elapsedMs already counts when the first progress
        // arrives.
        const juce::ScopedLock held (lock);
        startTime = nowMs();
    }
    return startThread();
}

DawExportResult Run::resultSnapshot() const
{
    const juce::ScopedLock held (lock);
    return result;
}

ExportProgress Run::progressSnapshot() const
{
    const juce::ScopedLock held (lock);
    return progress;
}

std::int64_t Run::elapsedMs() const
{
    const juce::ScopedLock held (lock);
    // A start time of 0 stands for "not started". No end time is kept, so the value goes on
    // growing after the thread has finished.
    return startTime == 0 ? 0 : millisecondsBetween (startTime, nowMs());
}

void Run::run()
{
    // Built up in a local, so a poller never sees a half-filled result.
    DawExportResult local;
    SarnikDatabase db;
    if (! db.open (databaseFile, SarnikDatabase::readerConnection))
        local.error = TRANS ("The project data could not be read");
    else
        local = exportProjectToDaw (
            db, request, [this] { return threadShouldExit(); }, [] {},
            [this] (const ExportProgress& value)
            {
                {
                    // The lock covers the copy only and is free again before the watcher runs; a
                    // slow watcher therefore holds up the export but not the pollers.
                    const juce::ScopedLock held (lock);
                    progress = value;
                }
                if (progressWatcher)
                    progressWatcher (value);
            },
            renderer);
    // Set on failure and cancel as well, so a poller waiting for done also sees a run whose
    // database did not open.
    local.done = true;
    local.projectName = request.projectName;
    const juce::ScopedLock held (lock);
    result = std::move (local);
}

BatchRun::BatchRun (const juce::File& databaseFileToUse, std::vector<BatchExportEntry> entriesToUse,
                    const juce::File& targetFolderToUse, const juce::File& dataFolderToUse, ExportFormat formatToUse,
                    bool copySamplesToUse, ExportInstrumentChoice instrumentToUse, StretchedSectionRenderer rendererToUse)
    : juce::Thread ("DAW batch export"), databaseFile (databaseFileToUse), entries (std::move (entriesToUse)),
      targetFolder (targetFolderToUse), dataFolder (dataFolderToUse), format (formatToUse),
      copySamples (copySamplesToUse), instrument (std::move (instrumentToUse)), renderer (std::move (rendererToUse)),
      freeSpace ([] (const juce::File& folder) { return platform::bytesFreeOnVolume (folder); })
{
    // One row per entry in the same order: run relies on state.rows[i] belonging to entries[i]. No
    // lock is needed, as the thread has not started.
    for (const auto& entry : entries)
        state.rows.push_back (batchRowFor (entry));
}

BatchRun::~BatchRun()
{
    signalThreadShouldExit();
    stopThread (-1);
}

BatchExportState BatchRun::progressSnapshot() const
{
    const juce::ScopedLock held (lock);
    return state;
}

void BatchRun::run()
{
    const auto folderName = "Sarnik Export " + juce::Time::getCurrentTime().formatted ("%Y-%m-%d");
    // Made exclusively, so that only a folder this run made is ever removed again.
    const auto exportFolder = targetFolder.isDirectory() ? createFreeFolder (targetFolder, folderName, batchFolderAttempts)
                                                         : juce::File();
    // An empty File means that the target is no folder or that no free name could be created in
    // it. finish needs this flag to know whether there is a folder to remove.
    const bool madeFolder = exportFolder != juce::File();
    juce::String message;
    SarnikDatabase db;
    if (! madeFolder)
        message = folderNotWritableText (targetFolder);
    else if (! db.open (databaseFile, SarnikDatabase::readerConnection))
        message = TRANS ("The project data could not be read");
    {
        // Published even when the database failed to open, because finish deletes the folder
        // through state.exportFolder.
        const juce::ScopedLock held (lock);
        state.exportFolder = exportFolder;
    }
    if (message.isNotEmpty())
        return finish (BatchStopReason::none, message, madeFolder);

    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        // Stop flag and free space are checked before each project, so rows already exported keep
        // their status when the batch ends here.
        if (threadShouldExit())
            return finish (BatchStopReason::stopped, {}, madeFolder);
        // Exactly 2147483648 bytes free still passes. A probe that answers 0 because it cannot
        // tell ends the batch as well.
        if (freeSpace (exportFolder) < batchFreeSpaceFloor)
            return finish (BatchStopReason::driveAlmostFull, {}, madeFolder);
        {
            // The row's start time must be set before the export begins, since the progress
            // callback measures durationMs from it.
            const juce::ScopedLock held (lock);
            auto& row = state.rows[i];
            row.status = BatchRowStatus::exporting;
            row.startTime = nowMs();
            row.progress = {};
            state.currentIndex = (std::int32_t) i;
            state.progress = {};
        }
        DawExportRequest request;
        request.projectId = entries[i].projectId;
        request.projectName = entries[i].name;
        request.targetFolder = exportFolder;
        request.dataFolder = dataFolder;
        request.format = (std::int32_t) format;
        request.copySamples = copySamples;
        // The batch passes 2 where a single Run passes 0 when the starting tempo is not asked for.
        request.tempoMode = startTempo ? 1 : 2;
        request.instrument = dawExportInstrument (instrument);
        const auto result = exportProjectToDaw (
            db, request, [this] { return threadShouldExit(); }, [] {},
            [this, i] (const ExportProgress& value)
            {
                {
                    const juce::ScopedLock held (lock);
                    auto& row = state.rows[i];
                    state.progress = value;
                    row.progress = value;
                    row.durationMs = millisecondsBetween (row.startTime, nowMs());
                }
                if (progressWatcher)
                    progressWatcher (value);
            },
            renderer);

        const juce::ScopedLock held (lock);
        auto& row = state.rows[i];
        // The whole export of the project: its last progress comes before its folder is cleaned up.
        row.durationMs = millisecondsBetween (row.startTime, nowMs());
        // No project is current between two exports; the next round sets the index again.
        state.currentIndex = -1;
        if (result.cancelled)
        {
            row.status = BatchRowStatus::notReached;
            // finish takes the lock itself. The unlock gives it back for that call and takes it
            // again on return, so the outer ScopedLock releases a lock it really holds.
            const juce::ScopedUnlock released (lock);
            return finish (BatchStopReason::stopped, {}, madeFolder);
        }
        // An error outranks gaps: a result with both is listed as failed.
        row.status = result.error.isNotEmpty() ? BatchRowStatus::failed
                     : result.withGaps         ? BatchRowStatus::withGaps
                                               : BatchRowStatus::complete;
        row.message = result.error;
        if (result.reportFile.isNotEmpty())
            row.reportPath = juce::File (result.reportFile).getRelativePathFrom (exportFolder);
    }
    finish (BatchStopReason::none, {}, madeFolder);
}

// Any complete or gapped row keeps the folder and gets a report; otherwise the folder goes. A stop
// during the third project after two good ones keeps both, while a stop before the first leaves no
// folder and an empty message.
void BatchRun::finish (BatchStopReason reason, juce::String message, bool madeFolder)
{
    const juce::ScopedLock held (lock);
    bool exported = false;
    for (auto& row : state.rows)
    {
        if (row.status == BatchRowStatus::waiting || row.status == BatchRowStatus::exporting)
            row.status = BatchRowStatus::notReached;
        exported = exported || row.status == BatchRowStatus::complete || row.status == BatchRowStatus::withGaps;
    }
    state.stopReason = reason;
    state.currentIndex = -1;
    if (! exported)
    {
        // The first failed row with a text supplies the message, unless the caller gave one. The
        // general text below is used only for a batch that ran through, since a stop reason
        // explains itself.
        for (const auto& row : state.rows)
            if (message.isEmpty() && row.status == BatchRowStatus::failed)
                message = row.message;
        if (message.isEmpty() && reason == BatchStopReason::none)
            message = TRANS ("No project could be exported");
        state.message = message;
        // Passing false keeps the deletion from following symbolic links out of the folder.
        if (madeFolder && state.exportFolder.isDirectory())
            state.exportFolder.deleteRecursively (false);
        state.exportFolder = juce::File();
    }
    else
    {
        state.message = message;
        const auto report = state.exportFolder.getChildFile ("Export report.txt");
        // A report that could not be written leaves reportFile empty; the batch still finishes
        // normally.
        state.reportFile = writeBatchExportReport (report, format, state, state.exportFolder) ? report : juce::File();
    }
    // Set last and under the same lock, so a snapshot that shows finished also holds the final
    // rows, message and paths.
    state.finished = true;
}

} // namespace sarnikExportRun
