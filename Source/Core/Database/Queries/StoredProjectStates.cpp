/*
 * Reads projects, their set memberships and the set entries through one UNION ALL whose first
 * column, 0, 1 or 2, tells the row kinds apart. The loop sends each row to projects, projectSets
 * or calcSets by that number, and a map from project id to index turns memberships into indices.
 * Memberships that find no project yet wait until all rows are read, and the pairs are then put in
 * project order. A failed prepare or step returns an empty result with the error set.
 */
#include "Core/Database/Queries/StoredProjectStates.h"

#include "Core/Database/RowWriter.h"
#include "Core/Platform/PathRules.h"

#include <sqlite3.h>

#include <algorithm>

namespace sarnik
{
namespace
{
// The text is fetched before its byte count, because fetching may convert the value and the count
// has to belong to the converted text. NULL gives an empty string.
std::string textOf (sqlite3_stmt* stmt, int column)
{
    const auto* text = (const char*) sqlite3_column_text (stmt, column);
    return text != nullptr ? std::string (text, (std::size_t) sqlite3_column_bytes (stmt, column)) : std::string();
}
} // namespace

StoredProjectStates loadStoredProjectStates (SarnikDatabase& reader, juce::String& error)
{
    error.clear();
    StoredProjectStates stored;

    // The projects, then which sets each records, then the entries of the sets, as
    // the library keeps them: a library of tens of thousands of projects shares a
    // few sets of some sixty calculations. One statement reads one state of the library.
    SarnikDatabase::Statement query (reader, "SELECT 0, p.id, p.path, p.available, p.source_modified, p.source_size, "
                                             "u.removed_at IS NOT NULL, p.uid, p.source_format, p.imported_at, "
                                             "p.source_checksum "
                                             "FROM projects p LEFT JOIN user_project_data u ON u.project_uid = p.uid "
                                             "UNION ALL SELECT 1, project_id, set_id, NULL, NULL, NULL, NULL, NULL, "
                                             "NULL, NULL, NULL FROM project_calc_sets "
                                             "UNION ALL SELECT 2, set_id, calc_name, calc_version, NULL, NULL, NULL, "
                                             "NULL, NULL, NULL, NULL FROM calc_set_entries");
    if (query.stmt == nullptr)
    {
        error = reader.lastError();
        return {};
    }

    std::unordered_map<juce::int64, std::size_t> indexOf;
    // Sets named before their project, should the rows come in another order.
    std::vector<std::pair<juce::int64, juce::int64>> early;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step (query.stmt)) == SQLITE_ROW)
    {
        // Column 1 is a project id in rows of kind 0 and 1, but a set id in rows of kind 2.
        const auto id = sqlite3_column_int64 (query.stmt, 1);
        switch (sqlite3_column_int (query.stmt, 0))
        {
            case 0:
            {
                StoredProjectState state;
                state.id = id;
                state.uid = columnText (query.stmt, 7);
                state.path = platform::fileOfFullPath (columnText (query.stmt, 2));
                state.available = sqlite3_column_int (query.stmt, 3) != 0;
                state.sourceModified = sqlite3_column_int64 (query.stmt, 4);
                state.sourceSize = sqlite3_column_int64 (query.stmt, 5);
                state.sourceFormat = columnText (query.stmt, 8);
                // A project without a user_project_data row gets 0 here through the LEFT JOIN and
                // counts as not removed.
                state.removed = sqlite3_column_int (query.stmt, 6) != 0;
                state.importedAt = sqlite3_column_int64 (query.stmt, 9);
                state.sourceChecksum = textOf (query.stmt, 10);
                // Taken before the push, so the size is the index this project is about to get: 0
                // for the first.
                indexOf.emplace (id, stored.projects.size());
                stored.projects.push_back (std::move (state));
                break;
            }
            case 1:
                if (const auto found = indexOf.find (id); found != indexOf.end())
                    stored.projectSets.emplace_back (found->second, sqlite3_column_int64 (query.stmt, 2));
                else
                    early.emplace_back (id, sqlite3_column_int64 (query.stmt, 2));
                break;
            default:
            {
                StoredCalc calc;
                calc.name = textOf (query.stmt, 2);
                // A NULL version takes the second branch too and ends as an empty versionText with
                // version unset.
                if (sqlite3_column_type (query.stmt, 3) == SQLITE_INTEGER)
                    calc.version = sqlite3_column_int64 (query.stmt, 3);
                else
                    calc.versionText = textOf (query.stmt, 3);
                stored.calcSets[id].push_back (std::move (calc));
                break;
            }
        }
    }
    if (rc != SQLITE_DONE)
    {
        error = queryErrorText (query.stmt);
        return {};
    }
    // With all projects known, a membership that still finds none is dropped.
    for (const auto& [projectId, setId] : early)
        if (const auto found = indexOf.find (projectId); found != indexOf.end())
            stored.projectSets.emplace_back (found->second, setId);

    // In the projects' order, whatever order the tables gave.
    const auto byProject = [] (const auto& a, const auto& b) { return a.first < b.first; };
    // The stable sort keeps a project's sets in the order they came: (2,7), (0,5), (2,3) becomes
    // (0,5), (2,7), (2,3).
    if (! std::is_sorted (stored.projectSets.begin(), stored.projectSets.end(), byProject))
        std::stable_sort (stored.projectSets.begin(), stored.projectSets.end(), byProject);
    return stored;
}

} // namespace sarnik
