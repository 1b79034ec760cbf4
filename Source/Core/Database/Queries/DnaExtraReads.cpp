/*
 * Runs one statement over a whole list of projects for each kind of row and passes the converted
 * columns to the caller's callback. The four reads share forEachRow for stepping and errors, and
 * idListText for writing the ids straight into the SQL. Rows reach the callback as they are
 * stepped, so a caller may already have seen some when an error text comes back.
 */
#include "Core/Database/Queries/DnaExtraReads.h"

#include "Core/Database/RowWriter.h"
#include "Core/Formats/NumberText.h"

#include <sqlite3.h>

namespace sarnik
{
namespace
{
std::string textOf (sqlite3_stmt* statement, int column)
{
    // The text is fetched before its length: SQLite may convert the value to UTF-8 in the first
    // call, and the byte count then refers to that converted text.
    const auto* bytes = reinterpret_cast<const char*> (sqlite3_column_text (statement, column));
    const auto length = (std::size_t) sqlite3_column_bytes (statement, column);
    return bytes != nullptr ? std::string (bytes, length) : std::string();
}

juce::String forEachRow (SarnikDatabase& db, const std::string& sql, const std::function<void (sqlite3_stmt*)>& row)
{
    SarnikDatabase::Statement statement (db, sql.c_str());
    if (statement.stmt == nullptr)
        return db.lastError();
    int result = SQLITE_ROW;
    while ((result = sqlite3_step (statement.stmt)) == SQLITE_ROW)
        row (statement.stmt);
    // The loop ends on any result but a row; only SQLITE_DONE means that all rows were seen.
    return result == SQLITE_DONE ? juce::String() : queryErrorText (statement.stmt);
}

// Goes through the text instead of SQLite's own number conversion, which would turn unreadable
// text into 0 and hide it among real zeros.
std::optional<double> columnNumber (sqlite3_stmt* statement, int column)
{
    if (columnIsNull (statement, column))
        return std::nullopt;
    return parseNumberText (textOf (statement, column));
}
} // namespace

// Integers need no quoting, so joining them into the statement is enough. An empty list gives
// "()", which SQLite accepts as a list that matches nothing.
std::string idListText (const std::vector<std::int64_t>& ids)
{
    std::string text = "(";
    for (std::size_t i = 0; i < ids.size(); ++i)
        text += (i > 0 ? "," : "") + std::to_string (ids[i]);
    return text + ")";
}

juce::String queryDnaClipSpans (SarnikDatabase& db, const std::vector<std::int64_t>& projectIds,
                                const std::function<void (std::int64_t, std::optional<double>, std::optional<double>,
                                                          const std::string&)>& eachRow)
{
    return forEachRow (db, "SELECT project_id,time,duration,time_unit FROM clips WHERE placement='arrangement' AND project_id IN "
                               + idListText (projectIds),
                       [&] (sqlite3_stmt* s)
                       { eachRow (sqlite3_column_int64 (s, 0), columnNumber (s, 1), columnNumber (s, 2), textOf (s, 3)); });
}

juce::String queryDnaMarkers (SarnikDatabase& db, const std::vector<std::int64_t>& projectIds,
                              const std::function<void (std::int64_t, std::optional<double>, std::string)>& eachRow)
{
    return forEachRow (db, "SELECT project_id,time,name FROM markers WHERE project_id IN " + idListText (projectIds),
                       [&] (sqlite3_stmt* s)
                       { eachRow (sqlite3_column_int64 (s, 0), columnNumber (s, 1), textOf (s, 2)); });
}

juce::String queryDnaClipLabels (SarnikDatabase& db, const std::vector<std::int64_t>& projectIds,
                                 const std::function<void (std::int64_t, std::string)>& eachRow)
{
    // Grouping by project and label hands over a label once per project, however many of its clips
    // carry it.
    return forEachRow (db, "SELECT c.project_id,l.label FROM clip_labels l JOIN clips c ON c.id=l.clip_id WHERE c.project_id IN "
                               + idListText (projectIds) + " GROUP BY c.project_id,l.label",
                       [&] (sqlite3_stmt* s) { eachRow (sqlite3_column_int64 (s, 0), textOf (s, 1)); });
}

juce::String queryDnaTrackKinds (SarnikDatabase& db, const std::vector<std::int64_t>& projectIds,
                                 const std::function<void (std::int64_t, const std::string&)>& eachRow)
{
    return forEachRow (db, "SELECT project_id,content_type FROM tracks WHERE project_id IN " + idListText (projectIds),
                       [&] (sqlite3_stmt* s) { eachRow (sqlite3_column_int64 (s, 0), textOf (s, 1)); });
}
} // namespace sarnik
