#include "Core/Database/Queries/TempoChangeReads.h"

#include "Core/Database/Queries/QueryRows.h"
#include "Core/Model/CalcVersions.h"
#include "Core/Packets/ExpressionPackets.h"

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
} // namespace

juce::String readTempoChanges (SarnikDatabase& db, std::int64_t projectId, std::vector<TempoChangeRow>& rows)
{
    rows.clear();
    // A dense course is one packed row; every other course is rows.
    {
        QueryRows pack (db, "SELECT change_count, changes_pack FROM project_tempo_packs WHERE project_id=?1");
        pack.bind (projectId);
        if (pack.next())
        {
            const auto count = pack.int64 (0);
            const auto message = count < 0 ? std::string ("negative tempo change count")
                                           : decodeTempoPacket (pack.blob (1), pack.blobSize (1), (std::size_t) count, rows);
            if (! message.empty())
                return "Tempoverlauf nicht lesbar: " + juce::String::fromUTF8 (message.c_str());
            return {};
        }
        if (pack.failed())
            return pack.error();
    }
    // Counted first: a dense tempo envelope is a hundred thousand rows, and growing moves them all each time.
    // The table is ordered by its key, so both are one pass over the project's stretch of it.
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
