#pragma once

// What the MIDI and audio export of many projects counts and what it could
// not write. Each project fills a tally of its own; the run adds them up and
// its report prints them. Nothing here is fatal: a problem is a line of the report.

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace sarnik
{

/** One thing the MIDI and audio export could not write. */
struct ExportProblem
{
    juce::String projectKey;
    juce::String projectName;
    /** The file or folder concerned. */
    juce::String file;
    juce::String item;
    juce::String message;
};

/** The counters keep this order: the bulk report prints them by it. */
struct BulkExportTally
{
    std::int32_t projects = 0;
    /** Projects that gave at least one file, none (all they hold was skipped), or failed as a whole. */
    std::int32_t projectsWritten = 0;
    std::int32_t projectsSkipped = 0;
    std::int32_t projectsFailed = 0;
    std::int32_t midiFiles = 0;
    std::int32_t samples = 0;
    std::int32_t masters = 0;
    std::int32_t notesSkipped = 0;
    std::int32_t notesWithoutVelocity = 0;
    std::int32_t midiTrackFiles = 0;
    std::int32_t audioTrackFiles = 0;
    std::int32_t curveValuesLeftOut = 0;
    std::int32_t notesWithUnfitExpressions = 0;
    std::int32_t channelCurvesNotAdded = 0;
    /** In the order they arose. */
    std::vector<ExportProblem> problems;

    void addProblem (const juce::String& projectKey, const juce::String& projectName, const juce::String& file,
                     const juce::String& item, const juce::String& message)
    {
        problems.push_back ({projectKey, projectName, file, item, message});
    }
};

} // namespace sarnik
