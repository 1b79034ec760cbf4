#pragma once

#include "Core/Database/SarnikDatabase.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

/** Writes rows through one prepared INSERT, UPDATE or DELETE: bind a whole row
    through chained calls, run it, and check once. Only the first failure is
    kept; after it every bind and run does nothing. */
class RowWriter
{
public:
    RowWriter (SarnikDatabase& database, const char* sql);

    RowWriter& bindString (const std::string& value);
    RowWriter& bindOptionalString (const std::optional<std::string>& value);
    /** Like bindString, but SQLite reads the caller's bytes instead of a copy
        of its own: the string must stay alive and unchanged until run()
        returns. For rows written by the hundred thousand from a model that
        outlives them, where the copy was most of the bind. */
    RowWriter& bindKeptString (const std::string& value);
    RowWriter& bindKeptOptionalString (const std::optional<std::string>& value);
    /** A zero-terminated UTF-8 text (the UTF-8 form of a juce::String). */
    RowWriter& bindText (const char* utf8);
    RowWriter& bindInt (juce::int64 value);
    RowWriter& bindOptionalInt (const std::optional<std::int64_t>& value);
    RowWriter& bindReal (double value);
    /** An empty vector binds NULL, as SQLite treats a blob without data. */
    RowWriter& bindBlob (const std::vector<juce::uint8>& value);
    /** Like bindBlob, but SQLite reads the caller's bytes instead of a copy of
        its own: they must stay alive and unchanged until run() returns. */
    RowWriter& bindKeptBlob (const std::vector<juce::uint8>& value);
    RowWriter& bindNull();

    /** Steps once, resets for the next row; true when the row was written. */
    bool run();

    void noteBindError (int resultCode, const char* bindName);
    juce::String sqliteMessage() const;

    SarnikDatabase& db;
    SarnikDatabase::Statement statement;
    int boundCount = 0;
    juce::String firstError;

private:
    bool canBind() const { return statement.stmt != nullptr && firstError.isEmpty(); }

    /** The last row's values are still bound: the statement was reset without a clear. */
    bool bindingsKept = false;

    JUCE_DECLARE_NON_COPYABLE (RowWriter)
};

/** Writes the rows of one table that come by the thousand (points of a
    curve, tempo changes): whole groups of rowsPerStatement rows through one
    INSERT of that many rows, the rest through the one-row INSERT. The rows
    stored are those of the one-row INSERT run row by row, in the same order
    and so with the same row ids; SQLite spends about half the work per row
    on a group. Each statement is prepared at its first row, so a table with
    few rows never pays for the group and one without rows for neither. */
class RowGroupWriter
{
public:
    /** `head` is the INSERT up to its VALUES ("INSERT INTO t (a, b)") and
        `columns` the number of its columns; rowsPerStatement 1 writes row by
        row. */
    RowGroupWriter (SarnikDatabase& database, std::string head, int columns, int rowsPerStatement);

    /** Writes `count` rows in order; bindRow (row, index) binds the columns of
        row `index` through the writer it is given. The first error ends it. */
    template <typename BindRow> bool write (std::size_t count, BindRow&& bindRow)
    {
        std::size_t index = 0;
        if (perStatement > 1 && count >= perStatement)
        {
            auto& rows = group();
            while (count - index >= perStatement)
            {
                for (std::size_t end = index + perStatement; index < end; ++index)
                    bindRow (rows, index);
                if (! runGroup())
                    return false;
            }
        }
        for (; index < count; ++index)
        {
            bindRow (one(), index);
            if (! runSingle())
                return false;
        }
        return true;
    }

    /** The first error of either statement; empty while all went well. */
    juce::String firstError() const;

private:
    RowWriter& group();
    RowWriter& one();
    bool runGroup();
    bool runSingle();

    SarnikDatabase& db;
    const std::string head;
    const int columnCount;
    const std::size_t perStatement;
    std::unique_ptr<RowWriter> single;
    std::unique_ptr<RowWriter> grouped;

    JUCE_DECLARE_NON_COPYABLE (RowGroupWriter)
};

/** Writes the `count` rows of a table that gets some tens a project: whole
    groups of sixteen rows, then of eight, then of four, then one by one, each
    group through one INSERT; the rows are those of the one-row INSERT run row
    by row. A statement run per row costs more than the row, most of all on a
    table with triggers; the eight spare a project of eight clips a statement
    for each of its tables of clip rows. bindRow (row, index) binds row `index`;
    empty on success, else the first error. */
template <typename BindRow>
juce::String writeRowsInSmallGroups (SarnikDatabase& database, const std::string& head, int columns, std::size_t count,
                                     BindRow&& bindRow)
{
    std::size_t done = 0;
    for (const int size : { 16, 8, 4, 1 })
    {
        const auto left = count - done;
        const auto rows = left - left % (std::size_t) size;
        if (rows == 0)
            continue;
        RowGroupWriter groups (database, head, columns, size);
        const auto bindFrom = [&] (RowWriter& row, std::size_t index) { bindRow (row, done + index); };
        if (! groups.write (rows, bindFrom))
            return groups.firstError();
        done += rows;
    }
    return {};
}

/** The column's text up to its first zero byte; NULL gives the empty text. */
juce::String columnText (sqlite3_stmt* stmt, int column);
/** The column's full bytes; none for NULL. */
std::optional<std::string> columnOptionalString (sqlite3_stmt* stmt, int column);
bool columnIsNull (sqlite3_stmt* stmt, int column);
/** The statement's connection message, or "Abfrage abgebrochen" when it is empty. */
juce::String queryErrorText (sqlite3_stmt* stmt);

} // namespace sarnik
