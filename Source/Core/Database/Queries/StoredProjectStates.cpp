#include "Core/Database/Queries/StoredProjectStates.h"

#include "Core/Database/RowWriter.h"

#include <sqlite3.h>

namespace sarnik
{

std::vector<StoredProjectState> loadStoredProjectStates (SarnikDatabase& reader, juce::String& error)
{
    error.clear();
    std::vector<StoredProjectState> states;

    SarnikDatabase::Statement query (reader, "SELECT p.id, p.path, p.available, p.source_modified, p.source_size, "
                                             "u.removed_at IS NOT NULL, (SELECT group_concat (calc_name || '@' || "
                                             "calc_version) FROM project_calcs   WHERE project_id = p.id), p.uid, "
                                             "p.source_format, p.imported_at FROM projects p LEFT JOIN "
                                             "user_project_data u ON u.project_uid = p.uid");
    if (query.stmt == nullptr)
    {
        error = reader.lastError();
        return {};
    }

    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step (query.stmt)) == SQLITE_ROW)
    {
        StoredProjectState state;
        state.id = sqlite3_column_int64 (query.stmt, 0);
        state.uid = columnText (query.stmt, 7);
        state.path = juce::File (columnText (query.stmt, 1));
        state.available = sqlite3_column_int (query.stmt, 2) != 0;
        state.sourceModified = sqlite3_column_int64 (query.stmt, 3);
        state.sourceSize = sqlite3_column_int64 (query.stmt, 4);
        state.calcList = columnText (query.stmt, 6);
        state.sourceFormat = columnText (query.stmt, 8);
        state.removed = sqlite3_column_int (query.stmt, 5) != 0;
        state.importedAt = sqlite3_column_int64 (query.stmt, 9);
        states.push_back (std::move (state));
    }

    if (rc != SQLITE_DONE)
    {
        error = queryErrorText (query.stmt);
        return {};
    }
    return states;
}

} // namespace sarnik
