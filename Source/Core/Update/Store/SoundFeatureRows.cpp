// The sample_sound_features rows, their calculation record, their clean-up
// and the note clip counts.

#include "Core/Update/Store/SoundFeatureRows.h"
#include "Core/Update/Store/AnalysisRows.h"

#include "Core/Database/RowWriter.h"
#include "Core/Model/CalcVersions.h"

#include <sqlite3.h>

namespace sarnik
{

bool soundFeaturesCurrent (SarnikDatabase& connection, const std::string& sampleKey, std::int64_t sourceSize,
                           std::int64_t sourceModified)
{
    SarnikDatabase::Statement query (connection, "SELECT 1 FROM sample_sound_features WHERE sample_key = ?1 AND "
                                                 "calc_version = ?2 AND source_size = ?3 AND source_modified = ?4");
    if (query.stmt == nullptr)
        return false;
    sqlite3_bind_text (query.stmt, 1, sampleKey.data(), (int) sampleKey.size(), SQLITE_TRANSIENT);
    sqlite3_bind_int (query.stmt, 2, currentCalcVersion (soundFeaturesCalc));
    sqlite3_bind_int64 (query.stmt, 3, (sqlite3_int64) sourceSize);
    sqlite3_bind_int64 (query.stmt, 4, (sqlite3_int64) sourceModified);
    return sqlite3_step (query.stmt) == SQLITE_ROW;
}

juce::String writeSoundFeatures (SarnikDatabase& connection, juce::int64 projectId,
                                 const std::vector<SampleFeatureRecord>& records, juce::int64 computedAt,
                                 bool writeCalc)
{
    RowWriter rows (connection, "INSERT OR REPLACE INTO sample_sound_features (sample_key, calc_version, source_size, "
                                "source_modified, timbre, image, reason) VALUES (?1,?2,?3,?4,?5,?6,?7)");
    for (const auto& record : records)
    {
        rows.bindString (record.sampleKey)
            .bindInt (currentCalcVersion (soundFeaturesCalc))
            .bindInt (record.sourceSize)
            .bindInt (record.sourceModified);
        const auto& outcome = record.outcome;
        if (outcome.ok)
        {
            rows.bindString (timbreFeaturesText (outcome.timbre));
            if (outcome.image.empty())
                rows.bindNull();
            else
                rows.bindString (imageFeaturesText (outcome.image, outcome.envelope));
            rows.bindNull();
        }
        else
        {
            rows.bindNull().bindNull().bindString (outcome.reason);
        }
        if (! rows.run())
            return rows.firstError;
    }
    if (! rows.firstError.isEmpty())
        return rows.firstError;

    if (! writeCalc)
        return {};
    return writeProjectCalc (connection, projectId, soundFeaturesCalc, currentCalcVersion (soundFeaturesCalc), computedAt);
}

juce::String pruneSoundFeatures (SarnikDatabase& connection)
{
    if (! connection.exec ("DELETE FROM sample_sound_features WHERE sample_key NOT IN (SELECT sample_key FROM samples)"))
        return connection.lastError();
    return {};
}

juce::String queryNoteClipCounts (SarnikDatabase& connection, std::map<juce::int64, juce::int64>& counts)
{
    counts.clear();
    // The notes contents are found through the sample index (sample_id IS
    // NULL) and climbed from inner clips to their outer clip.
    SarnikDatabase::Statement query (
        connection,
        "WITH RECURSIVE notes_clip (clip_id) AS ("
        "    SELECT clip_id FROM contents INDEXED BY sqlite_autoindex_contents_1 "
        "    WHERE rowid IN (SELECT rowid FROM contents INDEXED BY idx_contents_sample "
        "                    WHERE sample_id IS NULL)), "
        "up (project_id, id, placement, parent) AS ("
        "    SELECT c.project_id, c.id, c.placement, c.parent_clip_id "
        "      FROM notes_clip n JOIN clips c ON c.id = n.clip_id "
        "  UNION "
        "    SELECT p.project_id, p.id, p.placement, p.parent_clip_id "
        "      FROM up u JOIN clips p ON p.id = u.parent WHERE u.placement = 'inner'), "
        "midi AS (SELECT DISTINCT project_id, id AS outer_id FROM up WHERE placement <> 'inner') "
        "SELECT m.project_id, "
        "       count(DISTINCT CASE WHEN pc.project_id IS NOT NULL THEN ca.fingerprint END) "
        "     + sum(CASE WHEN pc.project_id IS NOT NULL AND ca.fingerprint IS NOT NULL THEN 0 ELSE 1 END) "
        "  FROM midi m "
        "  LEFT JOIN clip_analysis ca ON ca.clip_id = m.outer_id "
        "  LEFT JOIN project_calcs pc ON pc.project_id = m.project_id "
        "        AND pc.calc_name = ?1 AND pc.calc_version = ?2 "
        " WHERE ca.note_count IS NULL OR ca.note_count > 0 "
        " GROUP BY m.project_id");
    if (query.stmt == nullptr)
        return connection.lastError();
    sqlite3_bind_text (query.stmt, 1, fingerprintCalc, -1, SQLITE_STATIC);
    sqlite3_bind_int (query.stmt, 2, currentCalcVersion (fingerprintCalc));

    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step (query.stmt)) == SQLITE_ROW)
        counts[sqlite3_column_int64 (query.stmt, 0)] = sqlite3_column_int64 (query.stmt, 1);
    if (rc != SQLITE_DONE)
    {
        counts.clear();
        return queryErrorText (query.stmt);
    }
    return {};
}

} // namespace sarnik
