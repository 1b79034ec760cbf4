#include "Core/Database/Queries/StoredProjectStates.h"

#include "Core/Database/RowWriter.h"

#include <sqlite3.h>

#include <limits>
#include <string>
#include <tuple>
#include <unordered_map>

namespace sarnik
{

std::vector<StoredProjectState> loadStoredProjectStates (
    SarnikDatabase& reader, juce::String& error,
    const std::function<void (std::size_t index, const StoredProjectState& state, const StoredCalc& calc)>& onCalc)
{
    error.clear();
    std::vector<StoredProjectState> states;

    // The calculations come as rows of their own after the projects, in the
    // order they lie in their table: a project records some sixty, and a
    // library holds tens of thousands of projects. One statement reads one
    // state of the library.
    SarnikDatabase::Statement query (reader, "SELECT 0, p.id, p.path, p.available, p.source_modified, p.source_size, "
                                             "u.removed_at IS NOT NULL, p.uid, p.source_format, p.imported_at, "
                                             "p.source_checksum "
                                             "FROM projects p LEFT JOIN user_project_data u ON u.project_uid = p.uid "
                                             "UNION ALL SELECT 1, project_id, calc_name, calc_version, NULL, NULL, "
                                             "NULL, NULL, NULL, NULL, NULL FROM project_calcs");
    if (query.stmt == nullptr)
    {
        error = reader.lastError();
        return {};
    }

    const auto textOf = [&query] (int column)
    {
        const auto* text = (const char*) sqlite3_column_text (query.stmt, column);
        return text != nullptr ? std::string_view (text, (std::size_t) sqlite3_column_bytes (query.stmt, column))
                               : std::string_view();
    };
    const auto handOver = [&] (std::size_t index, std::string_view name, std::optional<std::int64_t> version,
                               std::string_view versionText)
    {
        StoredCalc calc;
        calc.name = name;
        calc.version = version;
        calc.versionText = versionText;
        onCalc (index, states[index], calc);
    };

    std::unordered_map<juce::int64, std::size_t> indexOf;
    // Calculations met before their project, should the rows come in another order.
    std::vector<std::tuple<juce::int64, std::string, std::optional<std::int64_t>, std::string>> early;
    constexpr auto none = std::numeric_limits<std::size_t>::max();
    juce::int64 lastId = 0;
    std::size_t lastIndex = none;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step (query.stmt)) == SQLITE_ROW)
    {
        const auto id = sqlite3_column_int64 (query.stmt, 1);
        if (sqlite3_column_int (query.stmt, 0) == 0)
        {
            StoredProjectState state;
            state.id = id;
            state.uid = columnText (query.stmt, 7);
            state.path = juce::File (columnText (query.stmt, 2));
            state.available = sqlite3_column_int (query.stmt, 3) != 0;
            state.sourceModified = sqlite3_column_int64 (query.stmt, 4);
            state.sourceSize = sqlite3_column_int64 (query.stmt, 5);
            state.sourceFormat = columnText (query.stmt, 8);
            state.removed = sqlite3_column_int (query.stmt, 6) != 0;
            state.importedAt = sqlite3_column_int64 (query.stmt, 9);
            state.sourceChecksum = std::string (textOf (10));
            indexOf.emplace (id, states.size());
            states.push_back (std::move (state));
            lastId = 0;
            lastIndex = none;
            continue;
        }
        std::optional<std::int64_t> version;
        std::string_view versionText;
        if (sqlite3_column_type (query.stmt, 3) == SQLITE_INTEGER)
            version = sqlite3_column_int64 (query.stmt, 3);
        else
            versionText = textOf (3);
        const auto name = textOf (2);
        // A project's rows mostly lie together.
        if (id != lastId)
        {
            const auto found = indexOf.find (id);
            lastIndex = found != indexOf.end() ? found->second : none;
            lastId = id;
        }
        if (lastIndex != none)
            handOver (lastIndex, name, version, versionText);
        else
            early.emplace_back (id, std::string (name), version, std::string (versionText));
    }
    for (const auto& [id, name, version, versionText] : early)
        if (const auto found = indexOf.find (id); found != indexOf.end())
            handOver (found->second, name, version, versionText);

    if (rc != SQLITE_DONE)
    {
        error = queryErrorText (query.stmt);
        return {};
    }
    return states;
}

} // namespace sarnik
