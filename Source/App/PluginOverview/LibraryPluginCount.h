#pragma once

// The body of the library plugin count, away from the message thread: every
// read in one read transaction on a connection of the count's own, then the
// summary and the model, each step timed and logged.

#include "App/PluginOverview/PluginOverviewModel.h"

#include <juce_core/juce_core.h>

namespace sarnik
{

struct LibraryPluginCountResult
{
    /** Empty on success; the log has the details otherwise. */
    juce::String error;
    std::vector<PresentProject> projects;
    LibraryPluginSummary summary;
    PluginOverviewModel model;
    std::int32_t deviceRows = 0;
    /** Milliseconds of the reads, the summary and the model. */
    double readMs = 0, summaryMs = 0, modelMs = 0;
};

/** Opens the database read-only and counts; an error when it cannot be opened or read. */
LibraryPluginCountResult countLibraryPlugins (const juce::File& databaseFile, const InstalledPluginList* installed);

/** Counts over a connection open for reading, which no other thread uses meanwhile. */
LibraryPluginCountResult countLibraryPlugins (SarnikDatabase& db, const InstalledPluginList* installed);

} // namespace sarnik
