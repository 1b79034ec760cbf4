#include "Core/Database/Queries/TempoChangeReads.h"

#include "Core/Database/Queries/QueryRows.h"
#include "Core/Model/CalcVersions.h"

#include <algorithm>

namespace sarnik
{

juce::String readTempoChanges (SarnikDatabase& db, std::int64_t projectId, std::vector<TempoChangeRow>& rows)
{
    rows.clear();
    // Counted first: a dense tempo envelope is a hundred thousand rows, and growing moves them all each time.
    {
        QueryRows count (db, "SELECT count(*) FROM project_tempo_changes WHERE project_id=?1");
        count.bind (projectId);
        if (count.next())
            rows.reserve ((std::size_t) std::max<std::int64_t> (0, count.int64 (0)));
        if (count.failed())
            return count.error();
    }
    QueryRows query (db, "SELECT time,kind,tempo,form,numerator,denominator,origin FROM project_tempo_changes "
                         "WHERE project_id=?1 ORDER BY position");
    query.bind (projectId);
    while (query.next())
    {
        // Filled where it stays: a row moved in is five strings moved.
        auto& row = rows.emplace_back();
        row.time = query.optionalText (0);
        row.kind = query.optionalText (1);
        row.tempo = query.optionalText (2);
        row.form = query.optionalText (3);
        row.numerator = query.int32 (4);
        row.denominator = query.int32 (5);
        row.origin = query.text (6);
    }
    return query.error();
}

juce::String readTempoChangesChecked (SarnikDatabase& db, std::int64_t projectId, std::vector<TempoChangeRow>& rows,
                                      bool& current)
{
    rows.clear();
    current = false;
    if (auto error = readTempoChanges (db, projectId, rows); error.isNotEmpty())
        return error;

    QueryRows row (db, "SELECT 1 FROM project_calcs WHERE project_id = ?1 AND calc_name = ?3 AND "
                       "calc_version = ?2");
    row.bind (projectId).bind (tempoCourseCalcVersion).bindText (tempoCourseCalcName);
    current = row.next();
    return row.error();
}

} // namespace sarnik
