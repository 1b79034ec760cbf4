/*
 * Answers whether a stored per-sample row still matches its file, for any table whose SELECT takes
 * the same four parameters.
 */
#include "Core/Database/SampleStateRows.h"

#include <sqlite3.h>

namespace sarnik
{

bool hasCurrentSampleRow (SarnikDatabase& connection, const char* sql, int version, const std::string& sampleKey,
                          std::int64_t sourceSize, std::int64_t sourceModified)
{
    SarnikDatabase::Statement query (connection, sql);
    if (query.stmt == nullptr)
        return false;
    sqlite3_bind_text (query.stmt, 1, sampleKey.data(), (int) sampleKey.size(), SQLITE_TRANSIENT);
    sqlite3_bind_int (query.stmt, 2, version);
    sqlite3_bind_int64 (query.stmt, 3, (sqlite3_int64) sourceSize);
    sqlite3_bind_int64 (query.stmt, 4, (sqlite3_int64) sourceModified);
    // An error while stepping also counts as not current, just like a missing row.
    return sqlite3_step (query.stmt) == SQLITE_ROW;
}

} // namespace sarnik
