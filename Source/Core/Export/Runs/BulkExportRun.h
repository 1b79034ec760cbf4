#pragma once

// The background thread of the MIDI and audio export: it makes a temporary
// "Sarnik Export.partial" folder in the target folder, writes each chosen
// project's files into it, adds "Sarnik export report.txt" and publishes the
// folder as "Sarnik Export" (or a free numbered name). A stopped run leaves
// nothing behind, and the folder of a killed one goes at the next run. A run that cannot make its folder, open the library, write
// its report or publish ends failed with the problem's text; the files it
// wrote are kept when only the report or the move failed.

#include "Core/Export/Runs/BulkExportTally.h"
#include "Core/Export/Runs/ProjectFileExport.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace sarnik
{

class BulkExportRun : public juce::Thread
{
public:
    struct Progress
    {
        /** Projects whose export ended without a stop request. */
        std::int32_t projectsDone = 0;
        std::int32_t projectsTotal = 0;
        /** Samples looked at, copied or not, of all the projects' samples. */
        std::int32_t samplesDone = 0;
        std::int32_t samplesTotal = 0;
        /** Samples copied so far: what the report counts. */
        std::int32_t samplesCopied = 0;
        /** The key while a project is prepared, then the name its export reports. */
        juce::String current;
        BulkExportTally tally;
        bool finished = false;
        bool cancelled = false;
        /** The run did not end as it should: message says why. */
        bool failed = false;
        juce::String message;
        /** The published report; empty when there is none. */
        juce::File reportFile;
        /** The published folder, or the temporary one kept when it could not be published. */
        juce::File folder;
    };

    /** audioTracks (may be empty) renders the audio tracks; the core renders none. */
    BulkExportRun (const juce::File& databaseFile, std::vector<ExportScopeEntry> projects, BulkExportOptions options,
                   const juce::File& targetFolder, const juce::File& dataFolder,
                   StretchedSectionRenderer audioTracks = {});
    ~BulkExportRun() override;

    /** Starts the thread the first time; false ever after. */
    bool startOnce();
    Progress progressSnapshot() const;
    /** Called on the run's thread with each status text after it is stored; set before start. */
    void watchStatus (ExportStatusCallback watcher) { statusWatcher = std::move (watcher); }

    void run() override;

private:
    /** Under the lock: the final state. */
    void finish (Progress ending);

    const juce::File databaseFile;
    const juce::File targetFolder;
    const juce::File dataFolder;
    const std::vector<ExportScopeEntry> projects;
    const BulkExportOptions options;
    const StretchedSectionRenderer audioTracks;
    ExportStatusCallback statusWatcher;
    juce::CriticalSection lock;
    Progress progress;
    bool started = false;

    JUCE_DECLARE_NON_COPYABLE (BulkExportRun)
};

} // namespace sarnik
