// The library read: its thread body, its shared tally and its snapshots.

#include "Core/Update/Scan/FolderScan.h"

#include "Core/Database/RowWriter.h"
#include "Core/Database/UserProjectData.h"
#include "Core/Platform/WorkerPool.h"
#include "Core/Readers/Common/PackageProbes.h"
#include "Core/Update/Scan/ProjectDiscovery.h"
#include "Core/Update/Store/ProjectStore.h"
#include "Core/Update/Scan/ReReadDecision.h"
#include "Core/Readers/Common/SampleFolderIndex.h"
#include "Core/Update/Store/SampleKeyFits.h"
#include "Core/Update/Store/SampleWork.h"
#include "Core/Update/Store/SoundFeatureRows.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_set>
#include <utility>

namespace sarnik
{
namespace
{
void log (const juce::String& line)
{
    juce::Logger::writeToLog (line);
}

void countClip (const Clip& clip, juce::int64& notes, std::unordered_set<std::string>& audioPaths)
{
    for (const auto& content : clip.contents)
    {
        if (content.kind == 0)
            notes += (juce::int64) content.notes.size();
        else if (content.kind == 1 && ! content.filePath.empty())
            audioPaths.insert (content.filePath);
    }
    for (const auto& inner : clip.innerClips)
        countClip (inner, notes, audioPaths);
}

// The sample rows a read leaves behind: features and key fits of samples that
// no stored project names any more.
juce::String pruneSampleRows (SarnikDatabase& db)
{
    if (auto error = pruneSoundFeatures (db); error.isNotEmpty())
        return error;
    return pruneKeyFits (db);
}

juce::String fileNameOfPath (const juce::String& path)
{
    const auto slash = juce::jmax (path.lastIndexOfChar ('\\'), path.lastIndexOfChar ('/'));
    return path.substring (slash + 1);
}
} // namespace

ProjectContentCounts projectContentCounts (const Project& project)
{
    ProjectContentCounts counts;
    counts.tracks = (int) project.tracks.size();
    counts.scenes = (int) project.scenes.size();
    std::unordered_set<std::string> audioPaths;
    for (const auto& clip : project.clips)
        countClip (clip, counts.notes, audioPaths);
    counts.audioFiles = (int) audioPaths.size();
    return counts;
}

juce::String applicationText (const Project& project)
{
    if (! project.applicationName)
        return {};
    auto text = juce::String::fromUTF8 (project.applicationName->c_str());
    if (project.applicationVersion && ! project.applicationVersion->empty())
        text << " " << juce::String::fromUTF8 (project.applicationVersion->c_str());
    return text;
}

juce::String scanPhaseName (int phase)
{
    switch (phase)
    {
        case 1:
            return "reading";
        case 2:
            return "saving";
        case 3:
            return "samples";
        case 4:
            return "finishing";
        default:
            return "none";
    }
}

struct FolderScan::Reply
{
    std::atomic<bool> done { false };
    std::atomic<bool> ok { false };
    std::atomic<bool> abandoned { false };
    // Wakes the waiting scan as soon as the answer is in; it still looks at
    // its exit request every 10 ms.
    juce::WaitableEvent answered;
};

FolderScan::FolderScan (const juce::File& folderToRead, const juce::File& database, WriteQueue* queue, bool force,
                        bool withRemoved, juce::StringArray sampleFolderList, juce::StringArray pathList,
                        std::vector<SampleChoice> choices)
    : juce::Thread ("FolderScan"),
      folder (folderToRead),
      databaseFile (database),
      writeQueue (queue),
      forceRead (force),
      includeRemoved (withRemoved),
      sampleFolders (std::move (sampleFolderList)),
      paths (std::move (pathList)),
      sampleChoices (std::move (choices)),
      tally (std::make_shared<Tally>()),
      projectReader (scanProjectFile)
{
}

FolderScan::~FolderScan()
{
    signalThreadShouldExit();
    stopThread (-1);
}

bool FolderScan::start()
{
    return startThread();
}

void FolderScan::cancel()
{
    cancelled = true;
    signalThreadShouldExit();
}

bool FolderScan::stopForQuit (int timeoutMs)
{
    {
        // Waits for a hand-over in progress; none starts after this.
        const juce::ScopedLock gate (queueGate);
        quitting = true;
    }
    signalThreadShouldExit();
    return waitForThreadToExit (timeoutMs);
}

FolderScan::Progress FolderScan::progress() const
{
    const auto& t = *tally;
    Progress p;
    p.walking = t.walking;
    p.finished = ! isThreadRunning() && t.pendingStores == 0;
    p.cancelled = cancelled;
    p.readFailed = t.readFailed;
    p.found = t.found;
    p.folders = t.folders;
    p.read = t.read;
    p.newProjects = t.newProjects;
    p.changed = t.changed;
    p.unchanged = t.unchanged;
    p.removedSkipped = t.removedSkipped;
    p.restored = t.restored;
    p.failed = t.failed;
    p.missing = t.missing;
    p.tracksTotal = t.tracksTotal;
    p.scenesTotal = t.scenesTotal;
    p.notesTotal = t.notesTotal;
    p.audioFilesTotal = t.audioFilesTotal;
    p.notWritten = t.notWritten;

    {
        const juce::ScopedLock lock (t.listLock);
        p.rootEntries = t.rootEntries;
        p.failures = t.failures;
    }
    {
        const juce::ScopedLock lock (progressLock);
        p.currentFolder = currentFolder;
        p.currentName = currentName;
        p.currentFile = currentFile;
        p.phase = phase;
        p.phaseDone = phaseDone;
        p.phaseTotal = phaseTotal;
        if (currentFile.isNotEmpty())
            p.fileElapsedMs
                = juce::jmax (0, (int) std::lround (juce::Time::getMillisecondCounterHiRes() - fileStartMs));
    }
    return p;
}

int FolderScan::addRootEntry (Tally& tally, RootEntry entry)
{
    const juce::ScopedLock lock (tally.listLock);
    tally.rootEntries.push_back (std::move (entry));
    return (int) tally.rootEntries.size() - 1;
}

void FolderScan::setRootResult (Tally& tally, int index, int state, const juce::String& message)
{
    const juce::ScopedLock lock (tally.listLock);
    if (index < 0 || index >= (int) tally.rootEntries.size())
        return;
    tally.rootEntries[(size_t) index].state = state;
    tally.rootEntries[(size_t) index].message = message;
}

void FolderScan::logSummary (Tally& tally, juce::int64 startMs)
{
    if (tally.running || tally.pendingStores != 0)
        return;
    if (tally.summaryLogged.exchange (true))
        return;
    log ("Scan | found " + juce::String (tally.found.load()) + " | read " + juce::String (tally.read.load())
         + " | skipped " + juce::String (tally.unchanged.load()) + " | restored "
         + juce::String (tally.restored.load()) + " | failed " + juce::String (tally.failed.load()) + " | missing "
         + juce::String (tally.missing.load()) + " | folders " + juce::String (tally.folders.load()) + " | ms "
         + juce::String (juce::Time::currentTimeMillis() - startMs));
}

void FolderScan::setCurrentFile (const juce::String& text)
{
    const juce::ScopedLock lock (progressLock);
    currentName = text;
    if (text.isEmpty())
    {
        currentFile = {};
        fileStartMs = 0.0;
        phase = 0;
        phaseDone = 0;
        phaseTotal = 0;
    }
}

void FolderScan::setPhase (const juce::String& file, int newPhase, int done, int total)
{
    const juce::ScopedLock lock (progressLock);
    if (file != currentFile)
        fileStartMs = file.isEmpty() ? 0.0 : juce::Time::getMillisecondCounterHiRes();
    currentFile = file;
    currentName = file.isEmpty() ? juce::String() : fileNameOfPath (file);
    phase = newPhase;
    phaseDone = done;
    phaseTotal = total;
}

bool FolderScan::queueWrite (WriteJob::Work work, WriteJob::Done done, int kind)
{
    if (handOverHook)
        handOverHook();

    const juce::ScopedLock gate (queueGate);
    if (quitting)
        return false;

    ++tally->pendingStores;
    ++tally->queuedWrites;
    if (writeQueue == nullptr)
    {
        done (false, "abgebrochen");
        return true;
    }
    writeQueue->enqueue (std::move (work), std::move (done), kind, false);
    return true;
}

void FolderScan::finishRun (juce::int64 startMs)
{
    setPhase ({}, 0, 0, 0);
    tally->running = false;
    logSummary (*tally, startMs);
}

void FolderScan::run()
{
    const auto startMs = juce::Time::currentTimeMillis();
    auto& t = *tally;
    const auto stopRequested = [this] { return threadShouldExit() || quitting; };

    SarnikDatabase reader;
    if (! reader.open (databaseFile, 1))
    {
        log ("Scan | reader connection not open | " + databaseFile.getFullPathName() + " | " + reader.lastError());
        t.readFailed = true;
        t.walking = false;
        t.running = false;
        logSummary (t, startMs);
        return;
    }

    if (cancelled)
    {
        t.walking = false;
        t.running = false;
        logSummary (t, startMs);
        return;
    }

    // Candidates.
    std::vector<juce::String> candidates;
    DiscoveryCallbacks callbacks;
    callbacks.shouldStop = stopRequested;
    callbacks.onFolder = [this, &t] (const juce::File& entered)
    {
        {
            const juce::ScopedLock lock (progressLock);
            currentFolder = entered.getFullPathName();
        }
        ++t.folders;
    };
    callbacks.onCandidate = [&t] (const juce::File&) { ++t.found; };
    const auto mode = findProjectCandidates (folder, paths, callbacks, candidates);

    if (mode == DiscoveryMode::unreachable)
    {
        log ("Scan | folder not reachable | " + folder.getFullPathName());
        t.readFailed = true;
        t.walking = false;
        t.running = false;
        logSummary (t, startMs);
        return;
    }

    std::sort (candidates.begin(), candidates.end(),
               [] (const juce::String& a, const juce::String& b) { return a.compare (b) < 0; });
    t.found = (int) candidates.size();
    t.walking = false;
    {
        const juce::ScopedLock lock (progressLock);
        currentFolder = {};
    }

    if (stopRequested())
    {
        setCurrentFile ({});
        t.running = false;
        logSummary (t, startMs);
        return;
    }

    juce::String stateError;
    const auto states = loadKnownProjectStates (reader, stateError);
    if (stateError.isNotEmpty())
    {
        log ("Scan | database state not readable | " + stateError);
        t.readFailed = true;
        setCurrentFile ({});
        t.running = false;
        logSummary (t, startMs);
        return;
    }

    std::vector<juce::File> listed;
    for (const auto& path : paths)
        if (juce::File::isAbsolutePath (path))
            listed.emplace_back (path);
    const auto scope = mode == DiscoveryMode::list         ? ReadScope::fileList
                       : mode == DiscoveryMode::singleFile ? ReadScope::singleFile
                                                           : ReadScope::folder;
    const auto scopeMap = buildScopeMap (states, scope, folder, listed);

    std::set<std::string> seen;
    std::vector<std::pair<juce::String, int>> restoreList;
    std::vector<juce::int64> backList;
    std::unique_ptr<SampleFolderIndex> sampleIndex;
    if (! sampleFolders.isEmpty())
        sampleIndex = std::make_unique<SampleFolderIndex> (sampleFolders, [this] { return threadShouldExit(); });
    const auto choiceTable = buildSampleChoiceTable (sampleChoices);
    SampleWork sampleWork (databaseFile.getSiblingFile ("wavecache"), [this] { return threadShouldExit(); },
                           [this] { return quitting.load(); });
    sampleWork.setDecodeStarted (decodeHook);

    for (const auto& path : candidates)
    {
        if (stopRequested())
            break;

        const juce::File file (path);
        const auto pathText = scopePathText (file);
        seen.insert (pathText);
        const auto t0 = juce::Time::getMillisecondCounterHiRes();
        setPhase (path, 1, 0, 0);

        const auto probe = probeProjectPackage (file);
        const auto label = mode == DiscoveryMode::list         ? path
                           : mode == DiscoveryMode::singleFile ? file.getFileName()
                                                               : file.getRelativePathFrom (folder);
        const auto decision
            = decideReRead (scopeMap, pathText, probe.modifiedMs, probe.sizeBytes, forceRead, includeRemoved);
        const bool known = decision.state != nullptr;
        const auto storedUid = known ? decision.state->uid : juce::String();

        if (decision.action == ReReadDecision::Action::skipRemoved)
        {
            ++t.removedSkipped;
            addRootEntry (t, { label, 2, removedSkippedMessage });
            continue;
        }

        if (decision.action == ReReadDecision::Action::skipUnchanged)
        {
            ++t.unchanged;
            const auto index = addRootEntry (t, { label, 2, {} });
            if (decision.restore)
                restoreList.emplace_back (storedUid, index);
            if (decision.back)
                backList.push_back (decision.state->id);
            continue;
        }

        const auto index = addRootEntry (t, { label, 0, {} });
        auto result = projectReader (file, sampleIndex.get(), &choiceTable, storedUid);

        if (quitting)
            break;

        if (result.error.isNotEmpty())
        {
            ++t.failed;
            {
                const auto failure = makeScanFailure (file, result.error);
                const juce::ScopedLock lock (t.listLock);
                t.failures.push_back (failure);
            }
            setRootResult (t, index, 3, result.error);
            log ("Scan | not readable | " + path + " | " + result.error);
            if (result.notice.isNotEmpty())
                log ("Scan | diagnosis | " + path + " | " + result.notice);
            continue;
        }

        setPhase (path, 2, 0, 0);
        const auto counts = projectContentCounts (result.project);
        const auto appText = applicationText (result.project);
        const auto project = std::make_shared<Project> (std::move (result.project));
        const auto stored = std::make_shared<ProjectWriter::Result>();
        const auto reply = std::make_shared<Reply>();

        if (quitting)
            break;

        const auto shared = tally;
        const bool handedOver = queueWrite (
            [project, stored] (SarnikDatabase& db) { return storeScannedProject (db, *project, *stored); },
            [shared, reply, path, startMs, index, counts, appText, known] (bool ok, const juce::String& error)
            {
                auto& tallied = *shared;
                if (ok)
                {
                    ++tallied.read;
                    ++(known ? tallied.changed : tallied.newProjects);
                    tallied.tracksTotal += counts.tracks;
                    tallied.scenesTotal += counts.scenes;
                    tallied.notesTotal += counts.notes;
                    tallied.audioFilesTotal += counts.audioFiles;
                }
                else
                {
                    ++tallied.failed;
                    ++tallied.notWritten;
                    setRootResult (tallied, index, 3, error);
                    log ("Scan | not written | " + path + " | " + error);
                }
                reply->ok = ok;
                reply->done = true;
                reply->answered.signal();
                if (ok && reply->abandoned)
                    setRootResult (tallied, index, 1, appText);
                --tallied.pendingStores;
                logSummary (tallied, startMs);
            },
            0);
        if (! handedOver)
            break;

        while (! reply->done && ! threadShouldExit())
            reply->answered.wait (10);

        if (threadShouldExit())
        {
            reply->abandoned = true;
            if (reply->done && reply->ok)
                setRootResult (t, index, 1, appText);
            break;
        }

        WorkerPool::discard (std::move (*project)); // stored: freed off the scan thread
        if (! reply->ok)
            continue;

        if (decision.restore)
            restoreList.emplace_back (storedUid, index);

        // The samples of the stored project: waveforms, then features and keys
        // where the library has none for the file's current state.
        SampleWork::Results sampleResults;
        if (! sampleWork.analyseSamples (reader, file, stored->uid, stored->newSamples,
                                         [this, &path] (int done, int total) { setPhase (path, 3, done, total); },
                                         sampleResults))
            break;
        setPhase (path, 4, 0, 0);

        if (! stopRequested())
        {
            const auto projectId = stored->projectId;
            const auto results = std::make_shared<SampleWork::Results> (std::move (sampleResults));
            queueWrite ([projectId, results] (SarnikDatabase& db)
                        { return SampleWork::writeResults (db, projectId, *results, juce::Time::currentTimeMillis()); },
                        [shared, startMs] (bool ok, const juce::String& error)
                        {
                            if (! ok)
                            {
                                shared->readFailed = true;
                                log ("Scan | sound features not written | " + error);
                            }
                            --shared->pendingStores;
                            logSummary (*shared, startMs);
                        },
                        0);
        }

        if (! stopRequested() && ! sampleWork.prepareMaster (reader, file, stored->uid))
            break;

        if (quitting)
            break;

        setRootResult (t, index, 1, appText);
        {
            const juce::ScopedLock lock (t.listLock);
            auto& entry = t.rootEntries[(size_t) index];
            entry.elapsedMs = juce::jmax (0, (int) std::lround (juce::Time::getMillisecondCounterHiRes() - t0));
            entry.elapsedKnown = true;
        }
    }

    if (! stopRequested())
    {
        const auto shared = tally;
        const auto endDone = [shared, startMs] (std::function<void (bool, const juce::String&)> outcome)
        {
            return [shared, startMs, outcome] (bool ok, const juce::String& error)
            {
                outcome (ok, error);
                --shared->pendingStores;
                logSummary (*shared, startMs);
            };
        };

        const auto missing = findMissingProjects (scopeMap, seen);
        if (! missing.empty())
        {
            const auto count = (int) missing.size();
            t.missing += count;
            const bool queued = queueWrite ([missing] (SarnikDatabase& db)
                                            { return setProjectAvailable (db, missing, false); },
                                            endDone (
                                                [shared, count] (bool ok, const juce::String& error)
                                                {
                                                    if (ok)
                                                        return;
                                                    shared->missing -= count;
                                                    shared->readFailed = true;
                                                    log ("Scan | not marked as missing | " + error);
                                                }),
                                            0);
            if (! queued)
                t.missing -= count;
        }

        if (! backList.empty())
            queueWrite ([backList] (SarnikDatabase& db) { return setProjectAvailable (db, backList, true); },
                        endDone (
                            [shared] (bool ok, const juce::String& error)
                            {
                                if (ok)
                                    return;
                                shared->readFailed = true;
                                log ("Scan | not marked as back | " + error);
                            }),
                        0);

        if (! restoreList.empty())
            queueWrite (
                [restoreList] (SarnikDatabase& db)
                {
                    for (const auto& [uid, index] : restoreList)
                    {
                        const auto error = restoreRemovedProject (db, uid, juce::Time::currentTimeMillis());
                        if (error.isNotEmpty())
                            return error;
                    }
                    return juce::String();
                },
                endDone (
                    [shared, restoreList] (bool ok, const juce::String& error)
                    {
                        if (! ok)
                        {
                            shared->readFailed = true;
                            log ("Scan | not restored | " + error);
                            return;
                        }
                        shared->restored += (int) restoreList.size();
                        const juce::ScopedLock lock (shared->listLock);
                        for (const auto& [uid, index] : restoreList)
                            if (index >= 0 && index < (int) shared->rootEntries.size())
                                shared->rootEntries[(size_t) index].message = "put back in library";
                    }),
                1);

        queueWrite (pruneSampleRows,
                    endDone (
                        [shared] (bool ok, const juce::String& error)
                        {
                            if (ok)
                                return;
                            shared->readFailed = true;
                            log ("Scan | sound features not cleaned up | " + error);
                        }),
                    0);
    }

    finishRun (startMs);
}

void logSlowScanFile (juce::String& lastLoggedPath, const FolderScan::Progress& progress)
{
    if (progress.currentFile.isEmpty() || progress.fileElapsedMs <= 29999 || progress.currentFile == lastLoggedPath)
        return;
    lastLoggedPath = progress.currentFile;
    log ("Scan | slow file | " + progress.currentFile + " | phase " + scanPhaseName (progress.phase) + " | s "
         + juce::String (progress.fileElapsedMs / 1000));
}

} // namespace sarnik
