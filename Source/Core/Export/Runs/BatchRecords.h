#pragma once

// The records of a batch export of many projects to one workstation format:
// what the control hands the batch run, the state the run shares with the
// message thread under its lock (copied whole by the poller), and what the
// batch report prints. Plain values.

#include "Core/Export/Runs/ExportRecords.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace sarnik
{

/** One project of a batch. */
struct BatchExportEntry
{
    /** 0 when the library has no id for the key. */
    std::int64_t projectId = 0;
    /** The project's path as the library stores it. */
    juce::String keyPath;
    juce::String name;
    /** The project's file path as the project list shows it. */
    juce::String originalPath;
};

enum class BatchRowStatus : std::int32_t
{
    waiting = 0,
    exporting = 1,
    complete = 2,
    withGaps = 3,
    failed = 4,
    notReached = 5,
};

enum class BatchStopReason : std::int32_t
{
    none = 0,
    stopped = 1,
    driveAlmostFull = 2,
};

struct BatchExportRow
{
    juce::String keyPath;
    juce::String name;
    juce::String originalPath;
    /** The project's export error; empty when none. */
    juce::String message;
    /** The project's report, relative to the batch folder; empty when none. */
    juce::String reportPath;
    BatchRowStatus status = BatchRowStatus::waiting;
    sarnikExportRun::ExportProgress progress;
    /** From the row's start to its last progress report. */
    std::int64_t durationMs = 0;
    /** juce::Time::getMillisecondCounter when the project's export began. */
    std::uint32_t startTime = 0;
};

struct BatchExportState
{
    /** One per project, in batch order. */
    std::vector<BatchExportRow> rows;
    /** The row being exported; -1 when none. */
    std::int32_t currentIndex = -1;
    /** The run has ended and everything here is final. */
    bool finished = false;
    BatchStopReason stopReason = BatchStopReason::none;
    sarnikExportRun::ExportProgress progress;
    /** A batch-wide error; empty when none. */
    juce::String message;
    /** The dated batch folder; empty when it was removed again. */
    juce::File exportFolder;
    /** Empty when no batch report was written. */
    juce::File reportFile;
};

/** A waiting row of the entry. */
BatchExportRow batchRowFor (const BatchExportEntry& entry);

/** Milliseconds from one millisecond-counter value to a later one, across the counter's wrap. */
std::int64_t millisecondsBetween (std::uint32_t start, std::uint32_t now) noexcept;

/** A path that is absolute on some system: "/" on Linux and macOS, a
    backslash or a drive letter and colon on Windows. A batch report written on
    one system is read on another, so its rows accept all three. */
bool isAbsolutePathOnAnySystem (const juce::String& path);

} // namespace sarnik
