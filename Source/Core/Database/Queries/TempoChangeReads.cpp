#include "Core/Database/Queries/TempoChangeReads.h"

#include "Core/Database/Queries/QueryRows.h"
#include "Core/Model/CalcVersions.h"

#include <algorithm>

namespace sarnik
{

namespace
{
/** Fills a row from a query whose columns from `first` on are time, kind, tempo, form, numerator,
    denominator and origin. Filled where it stays: a row moved in is five strings moved. */
void appendRow (QueryRows& query, int first, std::vector<TempoChangeRow>& rows)
{
    auto& row = rows.emplace_back();
    row.time = query.optionalText (first);
    row.kind = query.optionalText (first + 1);
    row.tempo = query.optionalText (first + 2);
    row.form = query.optionalText (first + 3);
    row.numerator = query.int32 (first + 4);
    row.denominator = query.int32 (first + 5);
    row.origin = query.text (first + 6);
}

/** The project's rows from the stretch of rowids first to last; false, with the
    list emptied, where the stretch holds rows of another project, rows out of
    position order or fewer than count rows (another writer changed it since it
    was measured, or the rows were stored otherwise). */
bool readStretch (SarnikDatabase& db, std::int64_t projectId, std::int64_t first, std::int64_t last,
                  std::size_t count, std::vector<TempoChangeRow>& rows, juce::String& error)
{
    QueryRows query (db, "SELECT project_id,position,time,kind,tempo,form,numerator,denominator,origin "
                         "FROM project_tempo_changes WHERE rowid BETWEEN ?1 AND ?2 ORDER BY rowid");
    query.bind (first).bind (last);
    std::int64_t position = -1;
    while (query.next())
    {
        const auto next = query.int64 (1);
        if (query.int64 (0) != projectId || next <= position)
            break;
        position = next;
        appendRow (query, 2, rows);
    }
    error = query.error();
    if (error.isNotEmpty() || rows.size() == count)
        return true;
    rows.clear();
    return false;
}
} // namespace

juce::String readTempoChanges (SarnikDatabase& db, std::int64_t projectId, std::vector<TempoChangeRow>& rows)
{
    rows.clear();
    // Counted first: a dense tempo envelope is a hundred thousand rows, and growing moves them all each time.
    // With it the rowids of the first and the last position, two look-ups in the index: the import stores a
    // project's rows in one run in position order, so they mostly fill one stretch of the table in that order,
    // read in one pass instead of a look-up in the table per row of the index.
    std::int64_t count = 0, first = 0, last = 0;
    {
        QueryRows span (db, "SELECT count(*),"
                            "(SELECT rowid FROM project_tempo_changes WHERE project_id=?1 ORDER BY position LIMIT 1),"
                            "(SELECT rowid FROM project_tempo_changes WHERE project_id=?1 ORDER BY position DESC LIMIT 1)"
                            " FROM project_tempo_changes WHERE project_id=?1");
        span.bind (projectId);
        if (span.next())
        {
            count = std::max<std::int64_t> (0, span.int64 (0));
            first = span.int64 (1);
            last = span.int64 (2);
        }
        if (span.failed())
            return span.error();
    }
    if (count == 0)
        return {};
    rows.reserve ((std::size_t) count);
    juce::String error;
    if (last - first + 1 == count && readStretch (db, projectId, first, last, (std::size_t) count, rows, error))
        return error;

    QueryRows query (db, "SELECT time,kind,tempo,form,numerator,denominator,origin FROM project_tempo_changes "
                         "WHERE project_id=?1 ORDER BY position");
    query.bind (projectId);
    while (query.next())
        appendRow (query, 0, rows);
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
