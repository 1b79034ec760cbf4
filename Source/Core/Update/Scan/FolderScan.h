#pragma once

// One library read on its own thread ("FolderScan"): it walks an import folder
// (or takes one project file or package, or a list of project files), decides
// per file whether it must be read again, reads the changed ones through the
// scan dispatcher, hands each read project to the writer thread as one job,
// does, once that job has answered, the sample work of every stored project (waveforms,
// sound features and keys of its samples, its master file), and at the end
// marks projects missing, back or restored and cleans up sample rows. The scan
// itself writes nothing: every write is a job on the WriteQueue. The run is a
// row of phases, each a function of its own, in the order they run.
//
// What the read does is published in a Tally shared with the completions of its
// jobs, which run on the message thread and may outlive the thread body; the
// message thread polls snapshots (Progress).
//
// The projects are read ahead on the worker pool (ReadAhead) and handed to the
// writer in the order of the files without waiting for each store; once a
// store has answered, the thread does that project's sample work.
//
// Invariants:
// - Files are handled, and their entries made, in the order of the sorted
//   candidates; stores are queued and answered in that order.
// - A stop keeps the oldest store handed over as the current project; the later
//   ones that the writer has not begun write nothing, and the reads ahead are
//   dropped.
// - The reads ahead and the stores awaiting their answers are bounded in number
//   and in file bytes; the thread looks at its exit request at least every
//   10 ms while it waits for an answer.
// - Once stopForQuit has returned, the thread never touches the write queue
//   again, whether it has ended or not: every hand-over and the setting of the
//   quitting flag share one lock. The owner may then close the library and let
//   the queue go while a thread left behind still runs.
// - The summary line is written once per read, by whichever ends last: the
//   thread body or the completion of its last job.

#include "Core/Database/WriteQueue.h"
#include "Core/Readers/Common/FileReferences.h"
#include "Core/Readers/Common/ReaderDispatch.h"
#include "Core/Update/Scan/ProjectDiscovery.h"
#include "Core/Update/Scan/ReReadDecision.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace sarnik
{

class SampleFolderIndex;
class ReadAhead;

/** What a freshly read project holds, for the read's totals. */
struct ProjectContentCounts
{
    int tracks = 0;
    int scenes = 0;
    /** Notes of every notes content, inner clips included. */
    juce::int64 notes = 0;
    /** Distinct non-empty audio file paths (byte-exact). */
    int audioFiles = 0;
};

ProjectContentCounts projectContentCounts (const Project& project);

/** The application name, with a blank and the version when that is known; empty without a name. */
juce::String applicationText (const Project& project);

/** Where the handling of the current file stands. */
enum class ScanPhase
{
    none = 0,
    reading = 1,
    saving = 2,
    samples = 3,
    finishing = 4
};

/** "none", "reading", "saving", "samples", "finishing"; "none" for any other value. */
juce::String scanPhaseName (ScanPhase phase);

/** How long one file takes before the watchdog names it in the log. */
constexpr int slowScanFileMs = 30000;

class FolderScan : public juce::Thread
{
public:
    /** What became of one file of the read. */
    enum class EntryState
    {
        /** Being read, or not read when the read ended first. */
        reading = 0,
        read = 1,
        skipped = 2,
        failed = 3
    };

    /** One file that the read handled. */
    struct RootEntry
    {
        /** The file name (single file), the path relative to the folder (walk) or the full path (list). */
        juce::String name;
        EntryState state = EntryState::reading;
        /** Empty, "removed, skipped", "put back in library", the application text of a read
            project, or the reader's or writer's error text. */
        juce::String message;
        /** The whole handling time of a read project, set when all its work is done. */
        int elapsedMs = 0;
        bool elapsedKnown = false;
        /** The file's size as the read found it (for a package, its project data's); 0 when unknown. */
        juce::int64 sizeBytes = 0;
    };

    using Failure = ScanFailure;

    /** The shared state of one read. Counters and flags are atomic; the two lists
        are guarded by listLock. */
    struct Tally
    {
        std::atomic<int> found { 0 };
        std::atomic<int> folders { 0 };
        std::atomic<int> read { 0 };
        std::atomic<int> newProjects { 0 };
        std::atomic<int> changed { 0 };
        /** The part of changed whose read found the bytes of its last read (the stored
            checksum): read again, not changed, whatever the file's time. */
        std::atomic<int> sameOnDisk { 0 };
        /** Skipped because nothing changed. */
        std::atomic<int> unchanged { 0 };
        std::atomic<int> removedSkipped { 0 };
        std::atomic<int> restored { 0 };
        /** Not readable or not stored. */
        std::atomic<int> failed { 0 };
        /** The part of failed whose store job failed. */
        std::atomic<int> notWritten { 0 };
        std::atomic<int> missing { 0 };
        std::atomic<int> tracksTotal { 0 };
        std::atomic<int> scenesTotal { 0 };
        std::atomic<juce::int64> notesTotal { 0 };
        std::atomic<int> audioFilesTotal { 0 };
        /** Jobs handed to the writer and not completed yet. */
        std::atomic<int> pendingStores { 0 };
        /** Jobs handed to the writer in all. */
        std::atomic<int> queuedWrites { 0 };
        std::atomic<bool> walking { true };
        std::atomic<bool> readFailed { false };
        std::atomic<bool> running { true };
        std::atomic<bool> summaryLogged { false };

        juce::CriticalSection listLock;
        std::vector<RootEntry> rootEntries;
        std::vector<Failure> failures;
    };

    /** A snapshot for the message thread; not one atomic moment. */
    struct Progress
    {
        bool walking = false;
        /** The thread has ended and none of its jobs is pending. */
        bool finished = false;
        bool cancelled = false;
        bool readFailed = false;
        int found = 0;
        int folders = 0;
        juce::String currentFolder;
        int read = 0;
        int newProjects = 0;
        int changed = 0;
        /** The part of changed whose read found the bytes of its last read. */
        int sameOnDisk = 0;
        int unchanged = 0;
        int removedSkipped = 0;
        int restored = 0;
        int failed = 0;
        int missing = 0;
        juce::String currentName;
        juce::String currentFile;
        int fileElapsedMs = 0;
        ScanPhase phase = ScanPhase::none;
        int phaseDone = 0;
        int phaseTotal = 0;
        int tracksTotal = 0;
        int scenesTotal = 0;
        juce::int64 notesTotal = 0;
        int audioFilesTotal = 0;
        std::vector<RootEntry> rootEntries;
        std::vector<Failure> failures;
        int notWritten = 0;

        /** The files done against the total found. */
        int handled() const { return read + unchanged + removedSkipped + failed; }
    };

    /** The reader of one project file; scanProjectFile unless a test sets another. */
    using ProjectReader = std::function<ScanResult (const juce::File&, SampleFolderIndex*, const SampleChoiceTable*,
                                                    const juce::String&, ScanContext*)>;

    /** The queue is not owned; see stopForQuit for how long it must live. The lists
        are taken over. Does not start the thread. */
    FolderScan (const juce::File& folder, const juce::File& databaseFile, WriteQueue* writeQueue, bool forceRead,
                bool includeRemoved, juce::StringArray sampleFolders, juce::StringArray paths,
                std::vector<SampleChoice> sampleChoices);

    /** Asks the thread to exit and waits for it without a time limit. */
    ~FolderScan() override;

    bool start();

    /** The current reader call finishes; a project it returns is still stored but
        not awaited; sample work, the missing phase and the end jobs are skipped. */
    void cancel();

    /** As cancel, and nothing more is handed to the write queue from the moment this
        returns, also when the thread is still running then. True when the thread ended. */
    bool stopForQuit (int timeoutMs);

    Progress progress() const;

    std::shared_ptr<Tally> sharedTally() const { return tally; }

    /** For tests: replaces the dispatcher; call before start. */
    void setProjectReader (ProjectReader reader) { projectReader = std::move (reader); }

    /** For tests: runs on the scan thread before every hand-over to the queue, before the
        hand-over looks at the quitting flag; call before start. */
    void setHandOverHook (std::function<void()> hook) { handOverHook = std::move (hook); }

    /** For tests: runs on the scan thread after a project's store was queued, before the
        thread looks at anything else; call before start. */
    void setHandedOverHook (std::function<void()> hook) { handedOverHook = std::move (hook); }

    /** For tests: runs on the scan thread whenever a sample or master file is decoded
        rather than taken from the wave cache; call before start. */
    void setDecodeHook (std::function<void()> hook) { decodeHook = std::move (hook); }

    /** Appends under the list lock; returns the entry's index. */
    static int addRootEntry (Tally& tally, RootEntry entry);

    /** Sets state and message under the list lock; an index out of range changes nothing. */
    static void setRootResult (Tally& tally, int index, EntryState state, const juce::String& message);

    /** Writes "Scan | found ... | ms ..." once, when the thread body has ended and no
        job of the read is pending. */
    static void logSummary (Tally& tally, juce::int64 startMs);

    /** Sets the text shown as current; the empty text also clears file, timer and phase. */
    void setCurrentFile (const juce::String& text);

    /** The current file (its timer restarts when it changes), phase and counts. */
    void setPhase (const juce::String& file, ScanPhase phase, int done, int total);

    void run() override;

private:
    struct Reply;
    /** What one run keeps between its phases. */
    struct Run;
    /** One candidate on its way through the read. */
    struct Candidate;
    struct Prepared;

    // The phases of a run, in their order. A phase that returns false has ended the run.
    bool openReader (Run& run);
    bool findCandidates (Run& run);
    /** The scope map of the stored states, loaded beside the walk. */
    bool loadStates (Run& run, std::vector<KnownProjectState> states, const juce::String& stateError);
    void prepareRead (Run& run);
    void reportWalkProblems (Run& run);
    void readCandidates (Run& run);
    void queueEndJobs (Run& run);

    /** Where the handling of a candidate goes after one of its steps. */
    enum class Step
    {
        goOn,
        nextFile,
        leaveLoop
    };

    /** The steps of one candidate, in their order. */
    /** Starts the candidate's read ahead, with what its store needs beside the model. */
    void startRead (Run& run, ReadAhead& ahead, Candidate& candidate);
    Candidate decideCandidate (Run& run, const ProjectCandidate& found);
    void skipWithoutReading (Run& run, Candidate& candidate);
    Step readProject (Run& run, Candidate& candidate, ScanResult& result);
    /** Hands the store over without waiting for it. */
    Step storeProject (Run& run, Candidate& candidate, ScanResult& result);
    /** Once the store has answered: the sample work and the entry of a stored project. */
    Step finishStore (Run& run, Candidate& candidate);
    /** A store the read stops waiting for: its entry is set once it succeeded; a
        withdrawn one writes nothing unless the writer has begun it. */
    void abandonStore (Candidate& candidate, bool withdraw);
    Step doSampleWork (Run& run, Candidate& candidate);
    void markRead (const Candidate& candidate);

    /** A stop was asked for, by a cancel or a quit. */
    bool stopRequested() const { return threadShouldExit() || quitting; }

    /** Ends a run before its loop: current file cleared, walking and running off, the summary. */
    void endEarly (const Run& run);

    /** Hands one job to the writer unless the read is quitting; counts it pending and
        queued. False when nothing was handed over. */
    bool queueWrite (WriteJob::Work work, WriteJob::Done done, int kind);

    /** The end of the run: phase cleared, running off, the summary. */
    void finishRun (juce::int64 startMs);

    const juce::File folder;
    const juce::File databaseFile;
    WriteQueue* const writeQueue;
    const bool forceRead;
    const bool includeRemoved;
    const juce::StringArray sampleFolders;
    const juce::StringArray paths;
    const std::vector<SampleChoice> sampleChoices;
    const std::shared_ptr<Tally> tally;
    ProjectReader projectReader;
    std::function<void()> handOverHook;
    std::function<void()> handedOverHook;
    std::function<void()> decodeHook;

    /** Marks every store handed over but the oldest unanswered one as withdrawn. */
    void withdrawLaterStores();

    std::atomic<bool> cancelled { false };
    std::atomic<bool> quitting { false };
    // Held for every hand-over to the queue and for the setting of quitting.
    juce::CriticalSection queueGate;
    // The answers of the stores handed over and not yet finished, oldest first.
    juce::CriticalSection storesLock;
    std::deque<std::shared_ptr<Reply>> handedOver;

    mutable juce::CriticalSection progressLock;
    juce::String currentName;
    /** The current name is that of the current file. */
    bool nameOfFile = false;
    juce::String currentFolder;
    juce::String currentFile;
    double fileStartMs = 0.0;
    ScanPhase phase = ScanPhase::none;
    int phaseDone = 0;
    int phaseTotal = 0;

    JUCE_DECLARE_NON_COPYABLE (FolderScan)
};

/** The slow-file watchdog: logs "Scan | slow file | " once per file that has taken
    slowScanFileMs or more, and remembers it in lastLoggedPath. */
void logSlowScanFile (juce::String& lastLoggedPath, const FolderScan::Progress& progress);

} // namespace sarnik
