#pragma once

// The statement pattern that every read query follows: prepare, bind, step
// until the rows end. A statement that cannot be prepared fails with the
// connection's last error text (which the failed preparation set); a step that
// gives neither a row nor the end fails with queryErrorText of the statement,
// so a failure never reads as success.

#include "Core/Database/RowWriter.h"

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sarnik
{

class QueryRows
{
public:
    QueryRows (SarnikDatabase& database, const char* sql);

    /** Binds the next parameter (?1, ?2, ... in call order). */
    QueryRows& bind (std::int64_t value);
    QueryRows& bindText (std::string_view utf8);

    /** True while a row is there; false at the end of the rows or after a
        failure, which error() then names. */
    bool next();

    bool failed() const noexcept { return errorText.isNotEmpty(); }
    const juce::String& error() const noexcept { return errorText; }

    sqlite3_stmt* row() const noexcept { return statement.stmt; }

    bool isNull (int column) const { return sqlite3_column_type (statement.stmt, column) == SQLITE_NULL; }
    std::int64_t int64 (int column) const { return sqlite3_column_int64 (statement.stmt, column); }
    std::int32_t int32 (int column) const { return sqlite3_column_int (statement.stmt, column); }
    double real (int column) const { return sqlite3_column_double (statement.stmt, column); }
    /** A flag column: any value other than 0 is true. */
    bool flag (int column) const { return sqlite3_column_int64 (statement.stmt, column) != 0; }
    /** The column's bytes with their full length; empty for NULL. */
    std::string text (int column) const;
    std::optional<std::string> optionalText (int column) const { return columnOptionalString (statement.stmt, column); }
    std::optional<std::int64_t> optionalInt64 (int column) const;
    std::optional<std::int32_t> optionalInt32 (int column) const;
    /** A blob's bytes (null for NULL or an empty blob) and their count. */
    const void* blob (int column) const { return sqlite3_column_blob (statement.stmt, column); }
    std::size_t blobSize (int column) const { return (std::size_t) sqlite3_column_bytes (statement.stmt, column); }

private:
    SarnikDatabase& db;
    SarnikDatabase::Statement statement;
    int nextParameter = 1;
    juce::String errorText;
    bool finished = false;

    void noteBindResult (int result);

    JUCE_DECLARE_NON_COPYABLE (QueryRows)
};

/** A UTF-8 byte string as framework text. */
inline juce::String utf8Text (const std::string& text)
{
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}

} // namespace sarnik
