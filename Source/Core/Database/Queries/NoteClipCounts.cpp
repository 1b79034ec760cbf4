/*
 * Counts note clips per project in one SQL statement and copies its rows into a map. Contents
 * without a sample lead to their clips, and inner clips are climbed to the outer clip that holds
 * them. A project without a counted clip gets no row, so after success a missing key means zero.
 */
#include "Core/Database/Queries/NoteClipCounts.h"

#include "Core/Database/RowWriter.h"
#include "Core/Model/CalcVersions.h"

#include <sqlite3.h>

namespace sarnik
{

// With current fingerprints, three clips with A, A and no fingerprint give 1 distinct plus 1
// without, so 2. If the project's fingerprints are not current, each clip counts singly and the
// same three give 3.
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
        "midi AS (SELECT DISTINCT project_id, id AS outer_id FROM up WHERE placement <> 'inner'), "
        // Read once: project_calcs is a view of two tables.
        "current_calc (project_id) AS MATERIALIZED (SELECT project_id FROM project_calcs "
        "    WHERE calc_name = ?1 AND calc_version = ?2) "
        "SELECT m.project_id, "
        "       count(DISTINCT CASE WHEN pc.project_id IS NOT NULL THEN ca.fingerprint END) "
        "     + sum(CASE WHEN pc.project_id IS NOT NULL AND ca.fingerprint IS NOT NULL THEN 0 ELSE 1 END) "
        "  FROM midi m "
        "  LEFT JOIN clip_analysis ca ON ca.clip_id = m.outer_id "
        "  LEFT JOIN current_calc pc ON pc.project_id = m.project_id "
        " WHERE ca.note_count IS NULL OR ca.note_count > 0 "
        " GROUP BY m.project_id");
    if (query.stmt == nullptr)
        return connection.lastError();
    // SQLITE_STATIC makes SQLite keep the pointer without copying, so the text must stay valid
    // until the last step.
    sqlite3_bind_text (query.stmt, 1, fingerprintCalc, -1, SQLITE_STATIC);
    sqlite3_bind_int (query.stmt, 2, currentCalcVersion (fingerprintCalc));

    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step (query.stmt)) == SQLITE_ROW)
        counts[sqlite3_column_int64 (query.stmt, 0)] = sqlite3_column_int64 (query.stmt, 1);
    // Any code other than SQLITE_DONE means the rows stopped early; the map is emptied so partial
    // counts are not taken for the whole library.
    if (rc != SQLITE_DONE)
    {
        counts.clear();
        return queryErrorText (query.stmt);
    }
    return {};
}

} // namespace sarnik
