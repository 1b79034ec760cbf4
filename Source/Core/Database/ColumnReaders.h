#pragma once

// The column readers of the library's read queries beside columnText and
// columnOptionalString: UTF-8 bytes with their full length, and integers that
// may be NULL.

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>

namespace sarnik
{
/** The column's bytes with the length SQLite reports (never cut at a zero byte); NULL gives "". */
inline std::string columnString (sqlite3_stmt* stmt, int column)
{
    const auto* text = reinterpret_cast<const char*> (sqlite3_column_text (stmt, column));
    const int bytes = sqlite3_column_bytes (stmt, column);
    return text != nullptr && bytes > 0 ? std::string (text, (std::size_t) bytes) : std::string();
}

inline std::optional<std::int64_t> columnOptionalInt64 (sqlite3_stmt* stmt, int column)
{
    if (sqlite3_column_type (stmt, column) == SQLITE_NULL)
        return std::nullopt;
    return (std::int64_t) sqlite3_column_int64 (stmt, column);
}

inline std::optional<std::int32_t> columnOptionalInt32 (sqlite3_stmt* stmt, int column)
{
    if (sqlite3_column_type (stmt, column) == SQLITE_NULL)
        return std::nullopt;
    return (std::int32_t) sqlite3_column_int (stmt, column);
}

/** A flag column: any value other than 0 is true. */
inline bool columnFlag (sqlite3_stmt* stmt, int column)
{
    return sqlite3_column_int (stmt, column) != 0;
}
} // namespace sarnik
