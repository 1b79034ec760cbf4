/*
 * Stores the key fits of samples, each row tied to the calculation version, size and modification
 * time it was made from. A lookup with the same values tells whether a row still holds, the writer
 * replaces it when it does not, and pruning removes rows whose sample is gone.
 */
#include "Core/Database/KeyFitRows.h"

#include "Core/Database/SampleStateRows.h"
#include "Core/Model/CalcVersions.h"

namespace sarnik
{

// All four values must match: a row stored for size 1000 is not current once the file has 1001
// bytes. The result columns are not tested, so a stored refusal counts as current too.
bool hasCurrentKeyFit (SarnikDatabase& connection, const std::string& sampleKey, std::int64_t sourceSize,
                       std::int64_t sourceModified)
{
    return hasCurrentSampleRow (connection,
                                "SELECT 1 FROM sample_key_fits WHERE sample_key = ?1 AND calc_version = ?2 AND "
                                "source_size = ?3 AND source_modified = ?4",
                                currentCalcVersion (sampleKeyFitsCalc), sampleKey, sourceSize, sourceModified);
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
    // The null is bound explicitly because binding goes by position; skipping it would put the
    // reason into key_fits.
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
