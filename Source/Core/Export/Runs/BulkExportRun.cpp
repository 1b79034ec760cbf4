/*
 * Exports the files of many projects on a background thread into a temporary folder, which is
 * renamed to its final name only at the end. Control starts in startOnce(), which launches run();
 * run() exports the projects one after another, merges each one's tally into the shared progress,
 * writes the report and publishes the folder. The progress is the state shared with other threads:
 * it is changed under the lock, read as a copy through progressSnapshot() and replaced a last time
 * by finish(). A stop request is noticed between projects and through the cancel callback given to
 * the export.
 */
#include "Core/Export/Runs/BulkExportRun.h"

#include "Core/Database/SarnikDatabase.h"
#include "Core/Export/FileIntoPlace.h"
#include "Core/Export/Runs/BulkReports.h"
#include "Core/Export/Runs/ExportWorkFolder.h"
#include "Core/Export/Runs/FolderProblem.h"
#include "Core/Export/Runs/ProjectExport.h"

#include <algorithm>
#include <optional>

namespace sarnik
{

namespace
{
constexpr int folderAttempts = 10000;

/** The target exists as a folder, or is made one. */
bool targetReady (const juce::File& target)
{
    // Anything that already has this name settles the answer, so a plain file there gives false
    // and no folder is attempted.
    if (target.exists())
        return target.isDirectory();
    // The second check accepts a folder that is there although creating it reported an error, as
    // when another program made it at the same moment.
    return target.createDirectory() || target.isDirectory();
}

/** Claims the first free "Sarnik Export" name and moves the folder there;
    empty on success. A name that appears meanwhile is passed over. */
juce::String publishBulkFolder (const juce::File& temporary, const juce::File& target, juce::File& published)
{
    juce::String error;
    // Each pass asks for a free name again, because the one found before may have been taken
    // between the search and the move.
    for (int attempt = 0; attempt < folderAttempts; ++attempt)
    {
        const auto candidate = freeChildName (target, "Sarnik Export", folderAttempts);
        if (candidate == juce::File())
            return TRANS ("The export folder could not be published");
        error = publishExportFolder (temporary, candidate);
        if (error.isEmpty())
        {
            published = candidate;
            return {};
        }
        // A name that is still free after a failed move means the cause was not a clash, so
        // another name would not help. The error of this attempt is then returned.
        if (! isNameTaken (candidate))
            break;
    }
    return error;
}
/** Counts the one project of the tally as written (a file came of it), failed (a
    problem of the whole project, which names no item) or skipped (nothing it holds could be written). */
void countProjectOutcome (BulkExportTally& tally)
{
    // The cast on the first term makes the whole sum 64-bit, so large 32-bit counters cannot
    // overflow it.
    const auto files = (std::int64_t) tally.midiFiles + tally.samples + tally.masters + tally.midiTrackFiles
                       + tally.audioTrackFiles;
    const bool failed = std::any_of (tally.problems.begin(), tally.problems.end(),
                                     [] (const ExportProblem& problem) { return problem.item.isEmpty(); });
    // Files win over problems: 3 samples and a whole-project problem count as written. With no
    // files, a problem without an item means failed; only problems that name an item, or none at
    // all, mean skipped.
    if (files > 0)
        ++tally.projectsWritten;
    else if (failed)
        ++tally.projectsFailed;
    else
        ++tally.projectsSkipped;
}
} // namespace

BulkExportRun::BulkExportRun (const juce::File& databaseFileToUse, std::vector<ExportScopeEntry> projectsToUse,
                              BulkExportOptions optionsToUse, const juce::File& targetFolderToUse,
                              const juce::File& dataFolderToUse, StretchedSectionRenderer audioTracksToUse)
    : juce::Thread ("BulkExport"), databaseFile (databaseFileToUse), targetFolder (targetFolderToUse),
      dataFolder (dataFolderToUse), projects (std::move (projectsToUse)), options (optionsToUse),
      audioTracks (std::move (audioTracksToUse))
{
    // No lock is needed here, as the thread does not run before startOnce().
    progress.projectsTotal = (std::int32_t) projects.size();
}

BulkExportRun::~BulkExportRun()
{
    signalThreadShouldExit();
    // A negative timeout waits without limit. run() uses the members of this object until its last
    // line, so they must not be destroyed before it has returned.
    stopThread (-1);
}

bool BulkExportRun::startOnce()
{
    const juce::ScopedLock held (lock);
    // The flag is tested and set under one lock, so of two simultaneous callers just one starts
    // the thread. It is never reset, which makes a finished run impossible to repeat.
    if (started)
        return false;
    started = true;
    startThread();
    return true;
}

BulkExportRun::Progress BulkExportRun::progressSnapshot() const
{
    // The whole structure is copied under the lock, so counters, texts and problems in the copy
    // belong to the same moment.
    const juce::ScopedLock held (lock);
    return progress;
}

void BulkExportRun::finish (Progress ending)
{
    // The ending is completed before the lock is taken and then stored in one step. A reader that
    // sees finished therefore also sees the final message, folder and tally.
    ending.current = {};
    ending.finished = true;
    const juce::ScopedLock held (lock);
    progress = std::move (ending);
}

void BulkExportRun::run()
{
    // Stays empty when the target is no usable folder; the empty file below then stands for both
    // that case and a work folder that could not be made.
    std::optional<ExportWorkFolder> work;
    if (targetReady (targetFolder))
        work.emplace (targetFolder, folderAttempts);
    const auto temporary = work ? work->folder() : juce::File();
    if (temporary == juce::File())
    {
        const auto message = folderNotWritableText (targetFolder);
        auto ending = progressSnapshot();
        ending.tally.addProblem ({}, {}, targetFolder.getFullPathName(), {}, message);
        ending.failed = true;
        ending.message = message;
        return finish (std::move (ending));
    }

    SarnikDatabase db;
    juce::String failure;
    if (! db.open (databaseFile, SarnikDatabase::readerConnection))
    {
        // The failure text outlives this branch: because it is not empty, the ending below removes
        // the temporary folder and marks the run as failed.
        failure = db.lastError();
        if (failure.isEmpty())
            failure = TRANS ("The project data could not be read");
        const juce::ScopedLock held (lock);
        progress.tally.addProblem ({}, {}, databaseFile.getFullPathName(), {}, failure);
    }
    else
    {
        const auto shouldCancel = [this] { return threadShouldExit(); };
        for (const auto& entry : projects)
        {
            if (threadShouldExit())
                break;
            {
                const juce::ScopedLock held (lock);
                // The key is shown until the export reports its first status text, which replaces
                // it.
                progress.current = entry.key;
            }
            // A fresh tally for each project lets countProjectOutcome() judge that project's files
            // and problems alone.
            BulkExportTally tally;
            bool firstCall = true;
            // The inner block gives the lock back before the watcher is called, so a watcher that
            // waits for another thread reading the progress does not block it.
            const auto status = [this] (const juce::String& text)
            {
                {
                    const juce::ScopedLock held (lock);
                    progress.current = text;
                }
                if (statusWatcher)
                    statusWatcher (text);
            };
            const auto samples = [this, &firstCall, &tally] (int done, int total)
            {
                const juce::ScopedLock held (lock);
                // The total is added once per project, on the first call. Calls of (0, 3), (1, 3),
                // (2, 3) and (3, 3) raise samplesTotal by 3 and samplesDone by 3, since a call
                // with done 0 announces the total without a sample looked at.
                if (firstCall)
                    progress.samplesTotal += total;
                firstCall = false;
                if (done != 0)
                    ++progress.samplesDone;
                // The shared tally holds the earlier projects only, as this one is merged after
                // its export; hence the sum of both.
                progress.samplesCopied = progress.tally.samples + tally.samples;
            };
            // Drops a failure left from before, so that the check after the export sees only what
            // this project caused.
            takeFileWriteFailure();
            exportProjectFiles (db, entry, options, temporary, dataFolder, shouldCancel, tally, status, samples,
                                audioTracks);
            // A file the disk did not take whole fails the run: the next ones would fare no better, and what is
            // published must be whole.
            if (const auto cut = takeFileWriteFailure())
                failure = filesNotWrittenText (targetFolder, cut->systemError);

            // Held to the end of the pass, so a snapshot shows a project's numbers merged
            // completely or not at all.
            const juce::ScopedLock held (lock);
            // A project cut short by a stop is neither done nor given an outcome, though its
            // counters are still added below.
            if (! threadShouldExit())
            {
                ++progress.projectsDone;
                countProjectOutcome (tally);
            }
            auto& sum = progress.tally;
            sum.projects += tally.projects;
            sum.projectsWritten += tally.projectsWritten;
            sum.projectsSkipped += tally.projectsSkipped;
            sum.projectsFailed += tally.projectsFailed;
            sum.midiFiles += tally.midiFiles;
            sum.samples += tally.samples;
            progress.samplesCopied = sum.samples;
            sum.masters += tally.masters;
            sum.notesSkipped += tally.notesSkipped;
            sum.notesWithoutVelocity += tally.notesWithoutVelocity;
            sum.midiTrackFiles += tally.midiTrackFiles;
            sum.audioTrackFiles += tally.audioTrackFiles;
            sum.curveValuesLeftOut += tally.curveValuesLeftOut;
            sum.notesWithUnfitExpressions += tally.notesWithUnfitExpressions;
            sum.channelCurvesNotAdded += tally.channelCurvesNotAdded;
            // Appending keeps one project's problems next to each other, which the report needs to
            // print them under one heading.
            sum.problems.insert (sum.problems.end(), tally.problems.begin(), tally.problems.end());
            // The project's own numbers are merged first; then the failure is noted once for the
            // whole run and the remaining projects are left out.
            if (failure.isNotEmpty())
            {
                sum.addProblem ({}, {}, targetFolder.getFullPathName(), {}, failure);
                break;
            }
        }
    }

    auto ending = progressSnapshot();
    // Read once: a stop requested after this line no longer changes how the run ends.
    ending.cancelled = threadShouldExit();
    // The optional holds a value here, as the case without a folder has returned above.
    work->release();
    if (ending.cancelled || failure.isNotEmpty())
    {
        // Nothing of a stopped run, and no empty folder of a library that did not open, is left.
        temporary.deleteRecursively (false);
        // A stop alone is not a failure: failed stays false and the message empty.
        ending.failed = failure.isNotEmpty();
        ending.message = failure;
    }
    else
    {
        takeFileWriteFailure();
        const auto report = writeBulkExportReport (temporary, ending.tally, false);
        const auto cut = takeFileWriteFailure();
        // A missing report without a disk failure does not prevent publishing: the run is marked
        // as failed, but the exported files still get their final folder.
        if (report == juce::File())
        {
            ending.failed = true;
            ending.message = cut ? filesNotWrittenText (targetFolder, cut->systemError)
                                 : TRANS ("The export report could not be written");
        }
        juce::File published;
        if (cut)
        {
            ending.tally.addProblem ({}, {}, targetFolder.getFullPathName(), {}, ending.message);
            temporary.deleteRecursively (false);
        }
        else if (const auto error = publishBulkFolder (temporary, targetFolder, published); error.isNotEmpty())
        {
            // The files stay where they are, and the summary names the folder.
            ending.tally.addProblem ({}, {}, targetFolder.getFullPathName(), {}, error);
            ending.failed = true;
            ending.message = error;
            ending.folder = temporary;
            ending.reportFile = report;
        }
        else
        {
            ending.folder = published;
            // The report moved along with its folder, so its path is rebuilt from the new folder
            // and the file name it was really given.
            if (report != juce::File())
                ending.reportFile = published.getChildFile (report.getFileName());
        }
    }
    for (const auto& problem : ending.tally.problems)
        juce::Logger::writeToLog ("Bulk export | " + problem.projectKey + " | " + problem.file + " | " + problem.item
                                  + " | " + problem.message);
    // Comes last, because whoever sees finished may rely on the folder and report being in place.
    finish (std::move (ending));
}

} // namespace sarnik
