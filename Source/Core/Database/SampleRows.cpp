/*
 * Stores instrument samples and removes per-key sample data that has lost its samples row. The
 * insert goes through one RowWriter, so binding order is parameter order.
 */
#include "Core/Database/SampleRows.h"

namespace sarnik
{

InstrumentSampleRows::InstrumentSampleRows (SarnikDatabase& connection)
    : rows (connection, "INSERT INTO instrument_samples (project_id, sample_id, track_id, position, "
                        "device, part, key_low, key_high) VALUES (?1,?2,?3,?4,?5,?6,?7,?8)")
{
}

juce::String InstrumentSampleRows::write (juce::int64 projectId, juce::int64 sampleId,
                                          std::optional<juce::int64> trackId, juce::int64 position,
                                          const std::string& device, const std::string& part,
                                          std::optional<std::int32_t> keyLow, std::optional<std::int32_t> keyHigh)
{
    rows.bindInt (projectId).bindInt (sampleId);
    // The missing case must bind too: without this NULL, position would land in ?3 instead of ?4.
    if (trackId.has_value())
        rows.bindInt (*trackId);
    else
        rows.bindNull();
    rows.bindInt (position).bindString (device).bindString (part);
    // The range is stored whole or not at all: a low key of 36 without a high key gives NULL in
    // both columns.
    if (keyLow.has_value() && keyHigh.has_value())
        rows.bindInt (*keyLow).bindInt (*keyHigh);
    else
        rows.bindNull().bindNull();
    return rows.run() ? juce::String() : rows.firstError;
}

juce::String pruneOrphanSampleData (SarnikDatabase& database)
{
    // The two deletes share no transaction here, so outside a caller's transaction a failure of
    // the second leaves the first in effect.
    if (! database.exec ("DELETE FROM sample_sound_features WHERE sample_key NOT IN (SELECT sample_key FROM samples)"))
        return database.lastError();
    if (! database.exec ("DELETE FROM sample_key_fits WHERE sample_key NOT IN (SELECT sample_key FROM samples)"))
        return database.lastError();
    return {};
}

} // namespace sarnik
