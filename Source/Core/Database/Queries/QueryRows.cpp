/*
 * Runs one statement from binding to its last row and keeps the first error, which blocks what
 * follows: later binds are skipped and next() returns false. Bind first, loop on next(), read
 * columns only while it returns true, then check error().
 */
#include "Core/Database/Queries/QueryRows.h"

namespace sarnik
{

QueryRows::QueryRows (SarnikDatabase& database, const char* sql) : db (database), statement (database, sql)
{
    if (statement.stmt == nullptr)
    {
        errorText = db.lastError();
        // A failed preparation always leaves a text; keep one in any case.
        if (errorText.isEmpty())
            errorText = "Abfrage abgebrochen";
    }
}

void QueryRows::noteBindResult (int result)
{
    if (result != SQLITE_OK && errorText.isEmpty())
        errorText = queryErrorText (statement.stmt);
}

QueryRows& QueryRows::bind (std::int64_t value)
{
    if (statement.stmt != nullptr && errorText.isEmpty())
        noteBindResult (sqlite3_bind_int64 (statement.stmt, nextParameter, value));
    ++nextParameter;
    return *this;
}

QueryRows& QueryRows::bindText (std::string_view utf8)
{
    // A default string_view has a null pointer, which SQLite would bind as NULL; "" keeps it an
    // empty text. SQLITE_TRANSIENT makes SQLite copy the bytes, so the view may end after the
    // call.
    if (statement.stmt != nullptr && errorText.isEmpty())
        noteBindResult (sqlite3_bind_text (statement.stmt, nextParameter, utf8.data() != nullptr ? utf8.data() : "",
                                           (int) utf8.size(),
                                           SQLITE_TRANSIENT));
    ++nextParameter;
    return *this;
}

bool QueryRows::next()
{
    // Without the finished check, another step after SQLITE_DONE could run the query again from
    // its first row.
    if (statement.stmt == nullptr || errorText.isNotEmpty() || finished)
        return false;

    const int result = sqlite3_step (statement.stmt);
    if (result == SQLITE_ROW)
        return true;

    finished = true;
    if (result != SQLITE_DONE)
        errorText = queryErrorText (statement.stmt);
    return false;
}

std::string QueryRows::text (int column) const
{
    // Text comes before length: this call may convert the value to UTF-8, which changes the byte
    // count.
    const auto* bytes = reinterpret_cast<const char*> (sqlite3_column_text (statement.stmt, column));
    const int length = sqlite3_column_bytes (statement.stmt, column);
    return bytes != nullptr ? std::string (bytes, (std::size_t) length) : std::string();
}

std::optional<std::int64_t> QueryRows::optionalInt64 (int column) const
{
    // SQLite reads NULL as 0, so only this check tells them apart.
    if (isNull (column))
        return std::nullopt;
    return int64 (column);
}

std::optional<std::int32_t> QueryRows::optionalInt32 (int column) const
{
    if (isNull (column))
        return std::nullopt;
    return int32 (column);
}

} // namespace sarnik
