#include "Core/Database/KeyFitRows.h"

#include "Core/Model/CalcVersions.h"

#include <sqlite3.h>

namespace sarnik
{

bool hasCurrentKeyFit (SarnikDatabase& connection, const std::string& sampleKey, std::int64_t sourceSize,
                       std::int64_t sourceModified)
{
    SarnikDatabase::Statement query (connection, "SELECT 1 FROM sample_key_fits WHERE sample_key = ?1 AND "
                                                 "calc_version = ?2 AND source_size = ?3 AND source_modified = ?4");
    if (query.stmt == nullptr)
        return false;
    sqlite3_bind_text (query.stmt, 1, sampleKey.data(), (int) sampleKey.size(), SQLITE_TRANSIENT);
    sqlite3_bind_int (query.stmt, 2, currentCalcVersion (sampleKeyFitsCalc));
    sqlite3_bind_int64 (query.stmt, 3, (sqlite3_int64) sourceSize);
    sqlite3_bind_int64 (query.stmt, 4, (sqlite3_int64) sourceModified);
    return sqlite3_step (query.stmt) == SQLITE_ROW;
}

KeyFitRowWriter::KeyFitRowWriter (SarnikDatabase& connection)
    : rows (connection, "INSERT OR REPLACE INTO sample_key_fits (sample_key, calc_version, source_size, "
                        "source_modified, key_fits, reason) VALUES (?1,?2,?3,?4,?5,?6)")
{
}

bool KeyFitRowWriter::write (const std::string& sampleKey, std::int64_t sourceSize, std::int64_t sourceModified,
                             const std::string* keyFits, const std::string* reason)
{
    rows.bindString (sampleKey)
        .bindInt (currentCalcVersion (sampleKeyFitsCalc))
        .bindInt (sourceSize)
        .bindInt (sourceModified);
    if (keyFits != nullptr)
        rows.bindString (*keyFits);
    else
        rows.bindNull();
    if (reason != nullptr)
        rows.bindString (*reason);
    else
        rows.bindNull();
    return rows.run();
}

juce::String pruneKeyFits (SarnikDatabase& connection)
{
    if (! connection.exec ("DELETE FROM sample_key_fits WHERE sample_key NOT IN (SELECT sample_key FROM samples)"))
        return connection.lastError();
    return {};
}

} // namespace sarnik
