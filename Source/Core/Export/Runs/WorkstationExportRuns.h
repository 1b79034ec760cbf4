#pragma once

// The background threads of the workstation exports: Run exports one stored
// project, BatchRun many projects one after another into a new dated folder,
// both through exportProjectToDaw on a read-only library connection of their
// own. Each keeps what the user interface polls in one shared state under its
// lock; the message thread reads it only through the snapshots. A run is
// stopped only by signalThreadShouldExit; deleting it waits for its thread.

#include "Core/Export/Runs/BatchRecords.h"
#include "Core/Export/Runs/ExportRecords.h"
#include "Core/Export/Runs/StretchedAudio.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace sarnikExportRun
{

/** Called on the run's thread after each progress it stored; lets a watcher
    (a test) act at an exact step. */
using ProgressWatcher = std::function<void (const ExportProgress&)>;

class Run : public juce::Thread
{
public:
    /** renderer (may be empty) renders stretched audio; the core renders none. */
    Run (const juce::File& databaseFile, std::int64_t projectId, const juce::String& projectName,
         const juce::File& targetFolder, const juce::File& dataFolder, sarnik::ExportFormat format, bool copySamples,
         bool startTempo, sarnik::ExportInstrumentChoice instrument,
         sarnik::StretchedSectionRenderer renderer = {});
    ~Run() override;

    /** Notes the start time and starts the thread; false when it already runs. */
    bool start();
    sarnik::DawExportResult resultSnapshot() const;
    ExportProgress progressSnapshot() const;
    /** 0 before start. */
    std::int64_t elapsedMs() const;
    /** Set before start. */
    void watchProgress (ProgressWatcher watcher) { progressWatcher = std::move (watcher); }

    void run() override;

private:
    const juce::File databaseFile;
    sarnik::DawExportRequest request;
    const sarnik::StretchedSectionRenderer renderer;
    ProgressWatcher progressWatcher;
    juce::CriticalSection lock;
    ExportProgress progress;
    std::uint32_t startTime = 0;
    sarnik::DawExportResult result;

    JUCE_DECLARE_NON_COPYABLE (Run)
};

/** Bytes free on the folder's volume; 0 when it cannot be told. */
using FreeSpaceProbe = std::function<juce::int64 (const juce::File& folder)>;

class BatchRun : public juce::Thread
{
public:
    BatchRun (const juce::File& databaseFile, std::vector<sarnik::BatchExportEntry> entries,
              const juce::File& targetFolder, const juce::File& dataFolder, sarnik::ExportFormat format,
              bool copySamples, sarnik::ExportInstrumentChoice instrument,
              sarnik::StretchedSectionRenderer renderer = {});
    ~BatchRun() override;

    sarnik::BatchExportState progressSnapshot() const;
    /** Set before the thread starts. */
    void watchProgress (ProgressWatcher watcher) { progressWatcher = std::move (watcher); }
    /** Set before the thread starts; the volume's own free space by default. */
    void probeFreeSpace (FreeSpaceProbe probe) { freeSpace = std::move (probe); }
    /** Set before the thread starts: every project at its starting tempo; off by
        default, when known tempo changes come along and only unknown ones fall
        back to the starting tempo. */
    void useStartTempo (bool on) { startTempo = on; }

    void run() override;

private:
    /** Ends the run under the lock: the rows left, the folder or the report. */
    void finish (sarnik::BatchStopReason reason, juce::String message, bool madeFolder);

    const juce::File databaseFile;
    const std::vector<sarnik::BatchExportEntry> entries;
    const juce::File targetFolder;
    const juce::File dataFolder;
    const sarnik::ExportFormat format;
    const bool copySamples;
    const sarnik::ExportInstrumentChoice instrument;
    const sarnik::StretchedSectionRenderer renderer;
    ProgressWatcher progressWatcher;
    FreeSpaceProbe freeSpace;
    bool startTempo = false;
    juce::CriticalSection lock;
    sarnik::BatchExportState state;

    JUCE_DECLARE_NON_COPYABLE (BatchRun)
};

/** The least free space a batch needs before each project: 2 GiB. */
inline constexpr juce::int64 batchFreeSpaceFloor = 2147483648LL;

} // namespace sarnikExportRun
