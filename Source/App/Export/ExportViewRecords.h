#pragma once

// The plain records the export panel's views show and the export logic fills:
// the five progress stations of one project, the items of the feature band,
// the rows of the per-project list and the summary at the end of a run.

#include "Core/Export/Runs/ExportOptionTexts.h"
#include "Core/Export/Runs/ExportRecords.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <vector>

namespace sarnik
{
struct ExportStation
{
    juce::String label;
    juce::String shortLabel;
    juce::String rightText;
    juce::String detail;
    /** 0 waiting, 1 active, 2 done, 3 done (drawn as 2); others drawn as 0. */
    std::int32_t state = 0;
    double progress = 0.0;
    bool hasProgress = false;
};

using ExportStationArray = std::array<ExportStation, exportStepCount>;

struct ExportStationSet
{
    ExportStationArray stations;
    /** -1, or anything outside 0..4: none. */
    std::int32_t current = -1;
};

/** The step list of a run as stations, field by field. */
ExportStationSet stationsFromSteps (const ExportStepList& steps);

struct ExportFeature
{
    /** 0 complete, 1 partly, 2 not included. */
    std::int32_t level = 0;
    juce::String name;
    juce::String tooltip;
};

/** Kinds above 2 (or below 0) are shown as not included. */
std::vector<ExportFeature> featuresFromOptionRows (const std::vector<ExportOptionRow>& rows);

struct ExportProjectRow
{
    /** 0 waiting, 1 running, 2 finished, 3 with gaps, 4 failed, 5 not reached. */
    std::int32_t state = 0;
    juce::String name;
    juce::String result;
    juce::String time;
    /** The project's own export report (full path); empty when it has none. */
    juce::String reportFile;
    ExportStationArray stations;
    std::int32_t currentStation = -1;
};

struct ExportReportSummary
{
    juce::String title;
    juce::String subtitle;
    /** The project's name at the start of subtitle for a one-project export. */
    juce::String lead;
    juce::String reportFile;
    /** Filled from reportFile by the report view when empty. */
    juce::String reportText;
    juce::String outputFolder;
    juce::String errorText;
    std::int32_t projectCount = 1;
    bool failed = false;
    bool stopped = false;
    std::vector<ExportProjectRow> projects;
    std::int32_t completeCount = 0;
    std::int32_t withGapsCount = 0;
    std::int32_t failedCount = 0;
    std::int32_t notReachedCount = 0;
    juce::String notice;
    /** 1 written items, 2 items omitted, 3 plugins included, 4 plugins omitted,
        5 MIDI files, 6 samples, 7 masters; -1 unknown. */
    std::array<std::int32_t, 7> counts { -1, -1, -1, -1, -1, -1, -1 };
};
} // namespace sarnik
