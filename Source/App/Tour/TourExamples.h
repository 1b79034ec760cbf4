#pragma once

// The invented example library the tour shows while the user's own library may
// still be empty: nine projects for the project table, the opened project
// "Warehouse Dub" with its tabs and arrangement, and eight clips of the filter
// studio with the details of the first. Each call builds fresh values; nothing
// of it reaches the database.

#include "App/Content/Library/ProjectRows.h"
#include "App/FilterStudio/StudioViews.h"
#include "App/ProjectDetail/DetailRows.h"

#include <vector>

namespace sarnik
{
/** The nine example projects, keyed "tour-demo-1" to "tour-demo-9". */
std::vector<ProjectRow> tourExampleProject();

/** The head of "Warehouse Dub": name, tempo and time signature; the other texts empty. */
ProjectHeader tourExampleName();

/** The seven tabs of the example project, their labels translated with the counts put in. */
std::vector<DetailTab> tourExampleCounts();

/** The example arrangement: six tracks, ten clips, 32 bars of 960 ticks per beat. */
ProjectArrangement tourExampleTracks();

/** The eight result tiles of the example filter studio, ids 1 to 8. */
std::vector<StudioItem> tourExampleClips();

/** The dock's details of the first example tile. */
StudioDetails tourExampleSamples();
} // namespace sarnik
