// The library read: its thread body, its shared tally and its snapshots.

#include "Core/Update/Scan/FolderScan.h"

#include "Core/Database/RowWriter.h"
#include "Core/Database/UserProjectData.h"
#include "Core/Platform/MemoryBudget.h"
#include "Core/Platform/PathRules.h"
#include "Core/Platform/WorkerPool.h"
#include "Core/Readers/Common/ImportPipeline.h"
#include "Core/Readers/Common/PackageProbes.h"
#include "Core/Readers/Common/SampleFolderIndex.h"
#include "Core/Update/Scan/ProjectDiscovery.h"
#include "Core/Update/Scan/ReadAhead.h"
#include "Core/Update/Scan/ReReadDecision.h"
#include "Core/Update/Store/ProjectStore.h"
#include "Core/Update/Store/SampleKeyFits.h"
#include "Core/Update/Store/SampleWork.h"
#include "Core/Update/Store/SoundFeatureRows.h"
#include "Core/Update/Store/StoreEncoding.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <set>
#include <unordered_set>
#include <utility>

namespace sarnik
{
namespace
{
// The scan thread looks at its exit request this often while it waits for a store.
constexpr int storeWaitPollMs = 10;

// Statements the scan's reader keeps prepared between projects.
constexpr int readerStatementsKept = 16;

// Bytes of project files that reads ahead, and the stores waiting for the
// writer, may hold at once (a single larger one always may).
constexpr juce::int64 readAheadBytes = juce::int64 (64) << 20;

void log (const juce::String& line)
{
    juce::Logger::writeToLog (line);
}

void countClip (const Clip& clip, juce::int64& notes, std::unordered_set<std::string>& audioPaths)
{
    for (const auto& content : clip.contents)
    {
        if (content.kind == ContentKind::notes)
            notes += (juce::int64) content.notes.size();
        else if (content.kind == ContentKind::audio && ! content.filePath.empty())
            audioPaths.insert (content.filePath);
    }
    for (const auto& inner : clip.innerClips)
        countClip (inner, notes, audioPaths);
}

/** A read project on its way through its store: the model, its rows, and what both hold
    against the read budget, given back once both are freed. */
struct HeldProject
{
    // Destroyed last.
    MemoryBudget::Grant memory;
    Project project;
    std::shared_ptr<const StoreEncoding> encoded;
};

// The sample rows a read leaves behind: features and key fits of samples that
// no stored project names any more.
juce::String pruneSampleRows (SarnikDatabase& db)
{
    if (auto error = pruneSoundFeatures (db); error.isNotEmpty())
        return error;
    return pruneKeyFits (db);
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

juce::String scanPhaseName (ScanPhase phase)
{
    switch (phase)
    {
        case ScanPhase::reading:
            return "reading";
        case ScanPhase::saving:
            return "saving";
        case ScanPhase::samples:
            return "samples";
        case ScanPhase::finishing:
            return "finishing";
        case ScanPhase::none:
            break;
    }
    return "none";
}

struct FolderScan::Reply
{
    std::atomic<bool> done { false };
    std::atomic<bool> ok { false };
    std::atomic<bool> abandoned { false };
    /** A stop came before the writer began the store: it writes nothing. */
    std::atomic<bool> withdrawn { false };
    /** Set by the store when it found itself withdrawn. */
    std::atomic<bool> skipped { false };
    // Wakes the waiting scan as soon as the answer is in; it still looks at
    // its exit request every storeWaitPollMs.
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
    withdrawLaterStores();
    signalThreadShouldExit();
}

void FolderScan::withdrawLaterStores()
{
    // At once, before the writer may reach them: the scan thread notices the stop
    // only at its next look.
    const juce::ScopedLock lock (storesLock);
    bool current = true;
    for (const auto& reply : handedOver)
    {
        if (reply->done)
            continue;
        if (! current)
            reply->withdrawn = true;
        current = false;
    }
}

bool FolderScan::stopForQuit (int timeoutMs)
{
    {
        // Waits for a hand-over in progress; none starts after this.
        const juce::ScopedLock gate (queueGate);
        quitting = true;
    }
    withdrawLaterStores();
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
    p.sameOnDisk = t.sameOnDisk;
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
        // Named here, where a snapshot is asked for, not for every file the read passes.
        p.currentName = ! nameOfFile ? currentName
                        : currentFile.isEmpty() ? juce::String()
                                                : platform::nativeFileName (currentFile);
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

void FolderScan::setRootResult (Tally& tally, int index, EntryState state, const juce::String& message)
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
    nameOfFile = false;
    if (text.isEmpty())
    {
        currentFile = {};
        fileStartMs = 0.0;
        phase = ScanPhase::none;
        phaseDone = 0;
        phaseTotal = 0;
    }
}

void FolderScan::setPhase (const juce::String& file, ScanPhase newPhase, int done, int total)
{
    const juce::ScopedLock lock (progressLock);
    if (file != currentFile)
        fileStartMs = file.isEmpty() ? 0.0 : juce::Time::getMillisecondCounterHiRes();
    currentFile = file;
    nameOfFile = true;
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
    setPhase ({}, ScanPhase::none, 0, 0);
    tally->running = false;
    logSummary (*tally, startMs);
}

struct FolderScan::Run
{
    juce::int64 startMs = 0;
    SarnikDatabase reader;
    DiscoveryMode mode = DiscoveryMode::unreachable;
    /** Sorted by their full paths. */
    std::vector<ProjectCandidate> candidates;
    /** The root's full path with a separator behind it, and its length in characters. */
    juce::String rootPrefix;
    int rootPrefixLength = 0;
    std::vector<WalkProblem> walkProblems;
    ProjectScopeMap scopeMap;
    /** The ids of the stored projects whose files the loop reached. */
    std::unordered_set<juce::int64> reached;
    /** Folders the walk could not list: what the library holds below them was not looked for. */
    std::vector<juce::String> unlistedFolders;
    std::vector<std::pair<juce::String, int>> restoreList;
    std::vector<juce::int64> backList;
    std::unique_ptr<SampleFolderIndex> sampleIndex;
    SampleChoiceTable choiceTable;
    std::unique_ptr<SampleWork> sampleWork;
};

/** What a read project's store needs beside its model: made on the helper that read
    it, so that the scan thread, which every project passes, only hands it over. */
struct FolderScan::Prepared
{
    ProjectContentCounts counts;
    juce::String appText;
    std::shared_ptr<const StoreEncoding> encoded;
};

struct FolderScan::Candidate
{
    juce::String path;
    ReReadDecision::Action action = ReReadDecision::Action::read;
    bool needsRead = false;
    bool readStarted = false;
    /** The probed size: what a read ahead may hold in memory. */
    juce::int64 sizeBytes = 0;
    bool back = false;
    juce::int64 storedId = 0;
    std::shared_ptr<Reply> reply;
    juce::File file;
    juce::String label;
    /** The high-resolution counter when its handling began. */
    double startedMs = 0.0;
    /** The system clock when its read began, before its facts were taken. */
    juce::int64 readStartedMs = 0;
    bool known = false;
    /** The checksum of the file's bytes at its last read; empty for a new file. */
    std::string storedChecksum;
    juce::String storedUid;
    bool restore = false;
    int index = -1;
    juce::String appText;
    std::shared_ptr<ProjectWriter::Result> stored;
    /** Filled by the read, beside its result. */
    std::shared_ptr<Prepared> prepared;
};

void FolderScan::run()
{
    Run run;
    run.startMs = juce::Time::currentTimeMillis();

    if (! openReader (run))
        return;
    if (cancelled)
    {
        endEarly (run);
        return;
    }
    // The stored states are read on a helper while the walk lists the folders: the
    // walk waits on the file system, the states on the database, and neither needs the
    // other. The reader is the helper's alone until it is collected.
    std::vector<KnownProjectState> states;
    juce::String stateError;
    auto loading = WorkerPool::start (1, [&] (std::size_t) { states = loadKnownProjectStates (run.reader, stateError); });
    const bool found = findCandidates (run);
    WorkerPool::collect (loading.get());
    if (! found || ! loadStates (run, std::move (states), stateError))
        return;
    prepareRead (run);
    reportWalkProblems (run);
    readCandidates (run);
    if (! stopRequested())
        queueEndJobs (run);
    finishRun (run.startMs);
}

void FolderScan::endEarly (const Run& run)
{
    setCurrentFile ({});
    tally->walking = false;
    tally->running = false;
    logSummary (*tally, run.startMs);
}

bool FolderScan::openReader (Run& run)
{
    if (run.reader.open (databaseFile, SarnikDatabase::readerConnection))
    {
        // The sample work asks the same few queries for every project it reads.
        run.reader.keepStatements (readerStatementsKept);
        return true;
    }
    log ("Scan | reader connection not open | " + databaseFile.getFullPathName() + " | " + run.reader.lastError());
    tally->readFailed = true;
    endEarly (run);
    return false;
}

bool FolderScan::findCandidates (Run& run)
{
    auto& t = *tally;
    DiscoveryCallbacks callbacks;
    callbacks.shouldStop = [this] { return stopRequested(); };
    callbacks.onFolder = [this, &t] (const juce::File& entered)
    {
        {
            const juce::ScopedLock lock (progressLock);
            currentFolder = entered.getFullPathName();
        }
        ++t.folders;
    };
    callbacks.onCandidate = [&t] (const juce::File&) { ++t.found; };
    callbacks.onProblem = [&run, &t] (const WalkProblem& problem)
    {
        run.walkProblems.push_back (problem);
        ++t.found;
    };
    run.mode = findProjectCandidates (folder, paths, callbacks, run.candidates);

    if (run.mode == DiscoveryMode::unreachable)
    {
        log ("Scan | folder not reachable | " + folder.getFullPathName());
        t.readFailed = true;
        endEarly (run);
        return false;
    }

    // The UTF-8 bytes in order are the code points in order, without decoding either.
    std::sort (run.candidates.begin(), run.candidates.end(), [] (const ProjectCandidate& a, const ProjectCandidate& b)
               { return std::strcmp (a.file.getFullPathName().toRawUTF8(), b.file.getFullPathName().toRawUTF8()) < 0; });
    std::sort (run.walkProblems.begin(), run.walkProblems.end(),
               [] (const WalkProblem& a, const WalkProblem& b) { return a.path.compare (b.path) < 0; });
    t.found = (int) (run.candidates.size() + run.walkProblems.size());
    t.walking = false;
    {
        const juce::ScopedLock lock (progressLock);
        currentFolder = {};
    }

    if (stopRequested())
    {
        endEarly (run);
        return false;
    }
    return true;
}

bool FolderScan::loadStates (Run& run, std::vector<KnownProjectState> states, const juce::String& stateError)
{
    if (stateError.isNotEmpty())
    {
        log ("Scan | database state not readable | " + stateError);
        tally->readFailed = true;
        endEarly (run);
        return false;
    }

    std::vector<juce::File> listed;
    for (const auto& path : paths)
        if (juce::File::isAbsolutePath (path))
            listed.emplace_back (path);
    const auto scope = run.mode == DiscoveryMode::list         ? ReadScope::fileList
                       : run.mode == DiscoveryMode::singleFile ? ReadScope::singleFile
                                                               : ReadScope::folder;
    run.scopeMap = buildScopeMap (std::move (states), scope, folder, listed);
    return true;
}

void FolderScan::prepareRead (Run& run)
{
    run.rootPrefix = juce::File::addTrailingSeparator (folder.getFullPathName());
    run.rootPrefixLength = run.rootPrefix.length();
    if (! sampleFolders.isEmpty())
        run.sampleIndex = std::make_unique<SampleFolderIndex> (sampleFolders, [this] { return threadShouldExit(); });
    run.choiceTable = buildSampleChoiceTable (sampleChoices);
    run.sampleWork = std::make_unique<SampleWork> (databaseFile.getSiblingFile ("wavecache"),
                                                   [this] { return threadShouldExit(); },
                                                   [this] { return quitting.load(); });
    run.sampleWork->setDecodeStarted (decodeHook);
}

void FolderScan::reportWalkProblems (Run& run)
{
    auto& t = *tally;
    const auto& rootPrefix = run.rootPrefix;
    for (const auto& problem : run.walkProblems)
    {
        if (problem.unlistedFolder)
            run.unlistedFolders.push_back (problem.path);
        // Labelled like the walk's other files: relative to the root.
        const auto label = problem.path.startsWith (rootPrefix) ? problem.path.substring (rootPrefix.length())
                                                                : problem.path;
        ++t.failed;
        addRootEntry (t, { label, EntryState::failed, problem.error, 0, false, problem.sizeBytes });
        {
            const auto failure = makeScanFailure (problem.path, problem.sizeBytes, problem.modifiedMs, problem.error);
            const juce::ScopedLock lock (t.listLock);
            t.failures.push_back (failure);
        }
        log ("Scan | not readable | " + problem.path + " | " + problem.error);
    }
}

void FolderScan::readCandidates (Run& run)
{
    // The projects of a walk are read ahead on the pool while the writer
    // stores the ones before; a file list or a single file as well.
    ReadAhead ahead (ReadAhead::usefulDepth(), readAheadBytes);
    std::deque<Candidate> decided;
    std::deque<Candidate> storing;
    std::size_t next = 0;
    // The writer stores several projects in one transaction: a whole batch more
    // waits for it, so that it never runs dry while the answers of one come back.
    const auto maxStoring = 2 * (std::size_t) WriteQueue::batchJobs;
    juce::int64 storingBytes = 0;

    const auto startReads = [&]
    {
        for (auto& candidate : decided)
        {
            if (! candidate.needsRead || candidate.readStarted)
                continue;
            if (! ahead.hasRoom (candidate.sizeBytes))
                return;
            // The index is walked once, before reads share it.
            if (run.sampleIndex != nullptr)
                run.sampleIndex->build();
            startRead (run, ahead, candidate);
        }
    };

    bool leave = false;
    while (! leave && ! stopRequested())
    {
        // Decided ahead as far as reads may run ahead.
        while (next < run.candidates.size() && decided.size() < 2 * ReadAhead::usefulDepth())
            decided.push_back (decideCandidate (run, run.candidates[next++]));
        startReads();

        // The stores that have answered, in order: their sample work.
        while (! leave && ! storing.empty() && storing.front().reply->done)
        {
            auto stored = std::move (storing.front());
            storing.pop_front();
            storingBytes -= stored.sizeBytes;
            leave = finishStore (run, stored) == Step::leaveLoop;
        }
        if (leave || stopRequested())
            break;

        const bool roomToStore = storing.empty()
                                 || (storing.size() < maxStoring && storingBytes < readAheadBytes);
        if (! decided.empty() && roomToStore)
        {
            auto candidate = std::move (decided.front());
            decided.pop_front();
            if (candidate.action != ReReadDecision::Action::read)
            {
                skipWithoutReading (run, candidate);
                continue;
            }
            if (! candidate.readStarted)
                startRead (run, ahead, candidate);
            setPhase (candidate.path, ScanPhase::reading, 0, 0);
            auto result = ahead.take();
            auto step = readProject (run, candidate, result);
            if (step == Step::goOn)
                step = storeProject (run, candidate, result);
            if (step == Step::goOn)
            {
                storingBytes += candidate.sizeBytes;
                storing.push_back (std::move (candidate));
            }
            leave = step == Step::leaveLoop;
            continue;
        }
        if (storing.empty())
            break;
        storing.front().reply->answered.wait (storeWaitPollMs);
    }

    // Reads not taken are dropped; a file whose read had begun keeps an entry, as
    // one not read when the read ended first.
    const auto began = ahead.dropAll();
    std::size_t read = 0;
    for (const auto& candidate : decided)
        if (candidate.readStarted && read < began.size() && began[read++])
            addRootEntry (*tally, { candidate.label, EntryState::reading, {}, 0, false, candidate.sizeBytes });
    // The oldest store still goes on as the current project; the later ones that
    // the writer has not begun yet write nothing.
    for (std::size_t i = 0; i < storing.size(); ++i)
        abandonStore (storing[i], i > 0);
}

void FolderScan::startRead (Run& run, ReadAhead& ahead, Candidate& candidate)
{
    candidate.readStarted = true;
    candidate.prepared = std::make_shared<Prepared>();
    ahead.start (
        [this, &run, file = candidate.file, uid = candidate.storedUid, prepared = candidate.prepared] (ScanContext& context)
        {
            auto result = projectReader (file, run.sampleIndex.get(), &run.choiceTable, uid, &context);
            if (result.error.isEmpty())
            {
                prepared->counts = projectContentCounts (result.project);
                prepared->appText = applicationText (result.project);
                // The store's packets and texts, which the writer only binds, held with the project.
                auto& memory = MemoryBudget::current();
                const MemoryBudget::Claim rows (memory, storeEncodingBytesFor (prepared->counts.notes));
                prepared->encoded = std::make_shared<const StoreEncoding> (encodeStoreRows (result.project));
                result.memory.join (memory.take (storeEncodingHeapBytes (*prepared->encoded)));
            }
            return result;
        },
        candidate.sizeBytes);
}

FolderScan::Candidate FolderScan::decideCandidate (Run& run, const ProjectCandidate& found)
{
    const auto& path = found.file.getFullPathName();
    Candidate candidate;
    candidate.path = path;
    candidate.file = found.file;
    // The path's bytes, as scopePathText gives them.
    const std::string_view pathText (path.toRawUTF8());
    const auto readStartedMs = juce::Time::currentTimeMillis();

    // The walk's own look at a plain file serves: it is not looked at again.
    const auto probe = probeProjectPackage (candidate.file, found.listed ? &*found.listed : nullptr);
    candidate.sizeBytes = probe.sizeBytes;
    // Below the root, as every file of a folder's walk lies: the text after the root's.
    candidate.label = run.mode == DiscoveryMode::list         ? path
                      : run.mode == DiscoveryMode::singleFile ? candidate.file.getFileName()
                      : path.startsWith (run.rootPrefix)      ? path.substring (run.rootPrefixLength)
                                                              : candidate.file.getRelativePathFrom (folder);
    const auto decision
        = decideReRead (run.scopeMap, pathText, probe.modifiedMs, probe.sizeBytes, forceRead, includeRemoved);
    if (decision.state != nullptr)
        run.reached.insert (decision.state->id);
    candidate.action = decision.action;
    candidate.back = decision.back;
    candidate.storedId = decision.state != nullptr ? decision.state->id : 0;
    candidate.known = decision.state != nullptr;
    candidate.storedUid = candidate.known ? decision.state->uid : juce::String();
    candidate.restore = decision.restore;
    candidate.needsRead = decision.action == ReReadDecision::Action::read;
    if (candidate.needsRead)
    {
        candidate.startedMs = juce::Time::getMillisecondCounterHiRes();
        candidate.readStartedMs = readStartedMs;
        if (candidate.known)
            candidate.storedChecksum = decision.state->sourceChecksum;
    }
    return candidate;
}

void FolderScan::skipWithoutReading (Run& run, Candidate& candidate)
{
    auto& t = *tally;
    setPhase (candidate.path, ScanPhase::reading, 0, 0);
    if (candidate.action == ReReadDecision::Action::skipRemoved)
    {
        ++t.removedSkipped;
        addRootEntry (t, { candidate.label, EntryState::skipped, removedSkippedMessage, 0, false, candidate.sizeBytes });
        return;
    }

    ++t.unchanged;
    const auto index = addRootEntry (t, { candidate.label, EntryState::skipped, {}, 0, false, candidate.sizeBytes });
    if (candidate.restore)
        run.restoreList.emplace_back (candidate.storedUid, index);
    if (candidate.back)
        run.backList.push_back (candidate.storedId);
}

FolderScan::Step FolderScan::readProject (Run& run, Candidate& candidate, ScanResult& result)
{
    juce::ignoreUnused (run);
    auto& t = *tally;
    candidate.index = addRootEntry (t, { candidate.label, EntryState::reading, {}, 0, false, candidate.sizeBytes });

    if (quitting)
        return Step::leaveLoop;
    if (result.error.isEmpty())
        return Step::goOn;

    ++t.failed;
    {
        const auto failure = makeScanFailure (candidate.file, result.error);
        const juce::ScopedLock lock (t.listLock);
        t.failures.push_back (failure);
    }
    setRootResult (t, candidate.index, EntryState::failed, result.error);
    log ("Scan | not readable | " + candidate.path + " | " + result.error);
    if (result.notice.isNotEmpty())
        log ("Scan | diagnosis | " + candidate.path + " | " + result.notice);
    return Step::nextFile;
}

FolderScan::Step FolderScan::storeProject (Run& run, Candidate& candidate, ScanResult& result)
{
    setPhase (candidate.path, ScanPhase::saving, 0, 0);
    auto& prepared = *candidate.prepared;
    const auto counts = prepared.counts;
    candidate.appText = prepared.appText;
    // Changed is what the read found: a file whose bytes are those of its last read is the same
    // project, whatever its time says (a copy, a touch, a save without an edit).
    const auto sameOnDisk = candidate.known && ! candidate.storedChecksum.empty()
                            && result.project.sourceChecksum == candidate.storedChecksum;
    // The store's job alone holds the model and its rows: the writer frees them once it has
    // stored them, whatever the scan thread does then, and the budget gets them back there.
    auto held = std::make_shared<HeldProject>();
    held->memory = std::move (result.memory);
    held->project = std::move (result.project);
    held->encoded = std::move (prepared.encoded);
    candidate.stored = std::make_shared<ProjectWriter::Result>();
    candidate.reply = std::make_shared<Reply>();

    if (quitting)
    {
        WorkerPool::discard (std::move (held));
        return Step::leaveLoop;
    }

    const auto shared = tally;
    const auto stored = candidate.stored;
    const auto reply = candidate.reply;
    const auto readStartedMs = candidate.readStartedMs;
    const auto startMs = run.startMs;
    const auto path = candidate.path;
    const auto index = candidate.index;
    const auto appText = candidate.appText;
    const auto known = candidate.known;
    {
        // Listed before the writer can reach it: a stop from here on withdraws it with
        // every other store after the current one.
        const juce::ScopedLock lock (storesLock);
        handedOver.push_back (reply);
    }
    if (cancelled)
        withdrawLaterStores();
    const bool queued = queueWrite (
        [held = std::move (held), stored, readStartedMs, reply] (SarnikDatabase& db)
        {
            reply->skipped = reply->withdrawn.load();
            return reply->skipped ? juce::String()
                                  : storeScannedProject (db, held->project, *stored, readStartedMs, held->encoded.get());
        },
        [shared, reply, path, startMs, index, counts, appText, known, sameOnDisk] (bool ok, const juce::String& error)
        {
            auto& tallied = *shared;
            if (ok && reply->skipped)
            {
                // Withdrawn by a stop: its entry stays as not read.
                reply->done = true;
                reply->answered.signal();
                --tallied.pendingStores;
                logSummary (tallied, startMs);
                return;
            }
            if (ok)
            {
                ++tallied.read;
                ++(known ? tallied.changed : tallied.newProjects);
                if (known && sameOnDisk)
                    ++tallied.sameOnDisk;
                tallied.tracksTotal += counts.tracks;
                tallied.scenesTotal += counts.scenes;
                tallied.notesTotal += counts.notes;
                tallied.audioFilesTotal += counts.audioFiles;
            }
            else
            {
                ++tallied.failed;
                ++tallied.notWritten;
                setRootResult (tallied, index, EntryState::failed, error);
                log ("Scan | not written | " + path + " | " + error);
            }
            reply->ok = ok;
            reply->done = true;
            reply->answered.signal();
            if (ok && reply->abandoned)
                setRootResult (tallied, index, EntryState::read, appText);
            --tallied.pendingStores;
            logSummary (tallied, startMs);
        },
        WriteJob::libraryData);
    if (! queued)
    {
        const juce::ScopedLock lock (storesLock);
        handedOver.erase (std::remove (handedOver.begin(), handedOver.end(), reply), handedOver.end());
        return Step::leaveLoop;
    }
    if (handedOverHook)
        handedOverHook();
    return Step::goOn;
}

FolderScan::Step FolderScan::finishStore (Run& run, Candidate& candidate)
{
    {
        const juce::ScopedLock lock (storesLock);
        if (! handedOver.empty() && handedOver.front() == candidate.reply)
            handedOver.pop_front();
    }
    if (! candidate.reply->ok)
        return Step::nextFile;
    auto step = doSampleWork (run, candidate);
    if (step == Step::goOn)
        markRead (candidate);
    return step;
}

void FolderScan::abandonStore (Candidate& candidate, bool withdraw)
{
    auto& reply = *candidate.reply;
    if (withdraw)
        reply.withdrawn = true;
    reply.abandoned = true;
    if (reply.done && reply.ok)
        setRootResult (*tally, candidate.index, EntryState::read, candidate.appText);
}

FolderScan::Step FolderScan::doSampleWork (Run& run, Candidate& candidate)
{
    if (candidate.restore)
        run.restoreList.emplace_back (candidate.storedUid, candidate.index);

    // The samples of the stored project: waveforms, then features and keys
    // where the library has none for the file's current state.
    const auto& path = candidate.path;
    const auto& stored = *candidate.stored;
    SampleWork::Results sampleResults;
    if (! run.sampleWork->analyseSamples (
            run.reader, candidate.file, stored.uid, stored.newSamples,
            [this, &path] (int done, int total) { setPhase (path, ScanPhase::samples, done, total); }, sampleResults))
        return Step::leaveLoop;
    setPhase (path, ScanPhase::finishing, 0, 0);

    if (! stopRequested())
    {
        const auto shared = tally;
        const auto startMs = run.startMs;
        const auto projectId = stored.projectId;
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
                    WriteJob::libraryData);
    }

    if (! stopRequested() && ! run.sampleWork->prepareMaster (run.reader, candidate.file, stored.uid))
        return Step::leaveLoop;
    return quitting ? Step::leaveLoop : Step::goOn;
}

void FolderScan::markRead (const Candidate& candidate)
{
    auto& t = *tally;
    setRootResult (t, candidate.index, EntryState::read, candidate.appText);
    const juce::ScopedLock lock (t.listLock);
    auto& entry = t.rootEntries[(size_t) candidate.index];
    entry.elapsedMs = juce::jmax (0, (int) std::lround (juce::Time::getMillisecondCounterHiRes() - candidate.startedMs));
    entry.elapsedKnown = true;
}

void FolderScan::queueEndJobs (Run& run)
{
    auto& t = *tally;
    const auto shared = tally;
    const auto startMs = run.startMs;
    const auto endDone = [shared, startMs] (std::function<void (bool, const juce::String&)> outcome)
    {
        return [shared, startMs, outcome] (bool ok, const juce::String& error)
        {
            outcome (ok, error);
            --shared->pendingStores;
            logSummary (*shared, startMs);
        };
    };

    const auto missing = findMissingProjects (run.scopeMap, run.reached, run.unlistedFolders);
    if (! missing.empty())
    {
        const auto count = (int) missing.size();
        t.missing += count;
        const bool queued = queueWrite ([missing] (SarnikDatabase& db) { return setProjectAvailable (db, missing, false); },
                                        endDone (
                                            [shared, count] (bool ok, const juce::String& error)
                                            {
                                                if (ok)
                                                    return;
                                                shared->missing -= count;
                                                shared->readFailed = true;
                                                log ("Scan | not marked as missing | " + error);
                                            }),
                                        WriteJob::libraryData);
        if (! queued)
            t.missing -= count;
    }

    if (! run.backList.empty())
        queueWrite ([backList = run.backList] (SarnikDatabase& db) { return setProjectAvailable (db, backList, true); },
                    endDone (
                        [shared] (bool ok, const juce::String& error)
                        {
                            if (ok)
                                return;
                            shared->readFailed = true;
                            log ("Scan | not marked as back | " + error);
                        }),
                    WriteJob::libraryData);

    if (! run.restoreList.empty())
        queueWrite (
            [restoreList = run.restoreList] (SarnikDatabase& db)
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
                [shared, restoreList = run.restoreList] (bool ok, const juce::String& error)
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
            WriteJob::userData);

    queueWrite (pruneSampleRows,
                endDone (
                    [shared] (bool ok, const juce::String& error)
                    {
                        if (ok)
                            return;
                        shared->readFailed = true;
                        log ("Scan | sound features not cleaned up | " + error);
                    }),
                WriteJob::libraryData);
}
void logSlowScanFile (juce::String& lastLoggedPath, const FolderScan::Progress& progress)
{
    if (progress.currentFile.isEmpty() || progress.fileElapsedMs < slowScanFileMs || progress.currentFile == lastLoggedPath)
        return;
    lastLoggedPath = progress.currentFile;
    log ("Scan | slow file | " + progress.currentFile + " | phase " + scanPhaseName (progress.phase) + " | s "
         + juce::String (progress.fileElapsedMs / 1000));
}

} // namespace sarnik
