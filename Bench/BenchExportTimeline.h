/*
 * Puts the generated project through a library file in the given folder and builds the timeline
 * from what comes back, not from the model in memory. The store runs in one transaction, committed
 * before the load, which finds the project by the id the store filled in. A step that reports
 * failure prints a line to stderr and ends in nullopt.
 */
#pragma once

// The export timeline of the large project (200 tracks, 200,000 notes), stored
// and loaded back as an export loads it, for the writers' benchmarks.

#include "BenchLargeProject.h"

#include "Core/Database/Queries/ProjectLoader.h"
#include "Core/Database/SarnikDatabase.h"
#include "Core/Export/ExportTimelineBuild.h"

#include <juce_core/juce_core.h>

#include <cstdio>
#include <optional>

namespace sarnik::bench
{

inline std::optional<ExportTimeline> largeExportTimeline (const juce::File& folder)
{
    SarnikDatabase db;
    if (! db.open (folder.getChildFile ("library.db"), SarnikDatabase::writerConnection))
    {
        std::fprintf (stderr, "library not open: %s\n", db.lastError().toRawUTF8());
        return std::nullopt;
    }
    ProjectWriter::Result stored;
    // Takes the write lock here, not at the store's first write.
    db.exec ("BEGIN IMMEDIATE");
    if (const auto error = storeScannedProject (db, largeProject(), stored); error.isNotEmpty())
    {
        std::fprintf (stderr, "not stored: %s\n", error.toRawUTF8());
        return std::nullopt;
    }
    db.exec ("COMMIT");
    Project project;
    if (const auto error = loadProjectFromDatabase (db, stored.projectId, project); error.isNotEmpty())
    {
        std::fprintf (stderr, "not loaded: %s\n", error.toRawUTF8());
        return std::nullopt;
    }
    auto timeline = buildExportTimeline (project, project.tempoAutomated || project.timeSigAutomated, true, false, false);
    if (! timeline.ok)
    {
        std::fprintf (stderr, "no timeline\n");
        return std::nullopt;
    }
    return timeline;
}

} // namespace sarnik::bench
