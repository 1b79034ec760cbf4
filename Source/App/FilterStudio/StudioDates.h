#pragma once

// The dates of tiles under "Newest first" and "Oldest first": the date of a
// set of projects (a year set by hand, the date in the project file, else the
// file's modification time), its texts, and the stable date order of tiles
// with a month heading on the first tile of each month. Local time.

#include "App/FilterStudio/StudioViews.h"
#include "Core/Database/ProjectListQueries.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <set>
#include <vector>

namespace sarnik
{

struct ProjectDate
{
    /** 0 the date in the project file, 1 the file's modification time, 2 a year set by hand. */
    std::int32_t kind = 0;
    std::int64_t dateMs = 0;
    std::int32_t year = 0;
    /** 1 to 12; 0 when there is only a year. */
    std::int32_t month = 0;
    bool fromFileDate = false;
    bool known = false;
};

/** The newest or oldest date of the projects; the rows are sorted by id. */
ProjectDate projectDateOf (const std::set<std::int64_t>& projectIds, const std::vector<ProjectInfoRow>& projects,
                           bool newest);

juce::String projectDateKindText (const ProjectDate& date);
juce::String projectDateText (const ProjectDate& date);
juce::String monthYearText (const ProjectDate& date);

/** Dates the tile: the kind as its chip (accented when set by hand), the date text as its
    tooltip, the month as its heading. Nothing without apply. */
void setStudioItemDate (StudioItem& item, const std::vector<std::int64_t>& projectIds,
                        const std::vector<ProjectInfoRow>& projects, bool newest, bool apply);

/** Stable by date (known first, newest or oldest first, then titles naturally); only the
    first tile of each run of equal months keeps its heading. Nothing without apply. */
void sortStudioItems (std::vector<StudioItem>& items, bool newest, bool apply);

} // namespace sarnik
