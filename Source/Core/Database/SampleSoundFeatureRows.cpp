/*
 * Keeps the computed sound features of samples, or the reason there are none, tied to the file
 * state they came from. A caller asks soundFeaturesCurrent first and writes through
 * SoundFeatureRowWriter when it says no; both use the same calculation version, so raising that
 * makes older rows count as missing.
 */
#include "Core/Database/SampleSoundFeatureRows.h"

#include "Core/Database/SampleStateRows.h"
#include "Core/Model/CalcVersions.h"

namespace sarnik
{
namespace
{
void bindTextOrNull (RowWriter& rows, const std::string* text)
{
    if (text != nullptr)
        rows.bindString (*text);
    else
        rows.bindNull();
}
} // namespace

bool soundFeaturesCurrent (SarnikDatabase& connection, const std::string& sampleKey, std::int64_t sourceSize,
                           std::int64_t sourceModified)
{
    return hasCurrentSampleRow (connection,
                                "SELECT 1 FROM sample_sound_features WHERE sample_key = ?1 AND calc_version = ?2 AND "
                                "source_size = ?3 AND source_modified = ?4",
                                currentCalcVersion (soundFeaturesCalc), sampleKey, sourceSize, sourceModified);
}

SoundFeatureRowWriter::SoundFeatureRowWriter (SarnikDatabase& connection)
    : rows (connection, "INSERT OR REPLACE INTO sample_sound_features (sample_key, calc_version, source_size, "
                        "source_modified, timbre, image, reason) VALUES (?1,?2,?3,?4,?5,?6,?7)")
{
}

bool SoundFeatureRowWriter::write (const std::string& sampleKey, std::int64_t sourceSize,
                                   std::int64_t sourceModified, const std::string* timbre, const std::string* image,
                                   const std::string* reason)
{
    // Seven binds in the order of the column list; the three texts bind NULL when absent, so that
    // each later value keeps its parameter.
    rows.bindString (sampleKey)
        .bindInt (currentCalcVersion (soundFeaturesCalc))
        .bindInt (sourceSize)
        .bindInt (sourceModified);
    bindTextOrNull (rows, timbre);
    bindTextOrNull (rows, image);
    bindTextOrNull (rows, reason);
    return rows.run();
}

juce::String pruneSoundFeatures (SarnikDatabase& connection)
{
    // The same delete as the first one in pruneOrphanSampleData; a change to the condition belongs
    // in both.
    if (! connection.exec ("DELETE FROM sample_sound_features WHERE sample_key NOT IN (SELECT sample_key FROM samples)"))
        return connection.lastError();
    return {};
}

} // namespace sarnik
