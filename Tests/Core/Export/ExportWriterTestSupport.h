#pragma once

// Timelines for the project writers' tests: a real project file read and
// stored as the library update does, loaded back and built as a project
// export builds it.

#include "Core/Database/Queries/ProjectLoader.h"
#include "Core/Export/ExportTimelineBuild.h"
#include "Core/Readers/Common/ReaderDispatch.h"
#include "Core/Update/Store/StoreTestSupport.h"
#include "Support/FixtureFiles.h"

#include <gtest/gtest.h>

#include <optional>

namespace sarnik::test
{

/** The fixture's export timeline; none when the fixture is not there (the caller skips). */
inline std::optional<ExportTimeline> storedTimeline (StoreLibrary& library, const char* folder, const char* name)
{
    const auto file = fixtureFile (folder, name);
    if (fixtureMissing (file))
        return std::nullopt;
    auto scan = scanProjectFile (file, nullptr, nullptr, {});
    EXPECT_EQ (scan.error, "") << name;
    ProjectWriter::Result stored;
    EXPECT_EQ (library.store (scan.project, stored), "") << name;
    Project project;
    EXPECT_EQ (loadProjectFromDatabase (library.db, stored.projectId, project), "") << name;
    return buildExportTimeline (project, project.tempoAutomated || project.timeSigAutomated, true, false, false);
}

} // namespace sarnik::test
