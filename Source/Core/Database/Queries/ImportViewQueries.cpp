/*
 * Answers two questions for the import view: how many projects not removed there are per source
 * format, and which available projects have sample findings or choices that concern them. Both
 * reads drop partial results when stepping fails. The counts report failure through the ok flag
 * and the log, the paths through the returned error text.
 */
#include "Core/Database/Queries/ImportViewQueries.h"

#include "Core/Database/RowWriter.h"

#include <sqlite3.h>

namespace sarnik
{

DawCounts queryDawCounts (SarnikDatabase& reader)
{
    DawCounts result;
    // NOT EXISTS also keeps projects that have no user data row.
    SarnikDatabase::Statement query (reader, "SELECT p.source_format, count(*) FROM projects p WHERE NOT EXISTS "
                                             "(SELECT 1 FROM user_project_data u WHERE u.project_uid = p.uid AND "
                                             "u.removed_at IS NOT NULL) GROUP BY p.source_format");
    if (query.stmt == nullptr)
    {
        juce::Logger::writeToLog ("Import | DAW counts not readable | " + reader.lastError());
        return result;
    }

    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step (query.stmt)) == SQLITE_ROW)
        result.counts[columnText (query.stmt, 0)] = sqlite3_column_int (query.stmt, 1);

    // A count cut short would look like a real one, so it is cleared and ok stays false.
    if (rc != SQLITE_DONE)
    {
        juce::Logger::writeToLog ("Import | DAW counts not readable | " + queryErrorText (query.stmt));
        result.counts.clear();
        return result;
    }
    result.ok = true;
    return result;
}

juce::String queryAvailableProjectPaths (SarnikDatabase& reader, bool withMissing, juce::StringArray& paths)
{
    paths.clear();
    // The flag ?1 gates only the first two conditions, missing samples and unresolved references;
    // folder matches and sample choices list a project either way. A stored user choice counts
    // when path and size match and its scope is either empty on both sides or the project's uid.
    // EXISTS instead of joins keeps a project with many samples from being listed once per sample.
    SarnikDatabase::Statement query (
        reader,
        "SELECT p.path FROM projects p LEFT JOIN user_project_data u ON u.project_uid = p.uid WHERE p.available = 1 "
        "AND u.removed_at IS NULL   AND ((?1 AND EXISTS (SELECT 1 FROM missing_samples m WHERE m.project_id = p.id)) "
        "    OR (?1 AND EXISTS (SELECT 1 FROM sample_refs r WHERE r.project_id = p.id                  AND r.state "
        "IN ('nicht_gefunden', 'mehrdeutig', 'nicht_zugaenglich',                                  "
        "'kopf_nicht_lesbar')))     OR EXISTS (SELECT 1 FROM samples s WHERE s.project_id = p.id AND "
        "s.sample_folder IS NOT NULL)     OR EXISTS (SELECT 1 FROM missing_samples m WHERE m.project_id = p.id AND "
        "m.folder_matches IS NOT NULL)     OR EXISTS (SELECT 1 FROM samples s WHERE s.project_id = p.id AND "
        "s.choice_id IS NOT NULL)     OR EXISTS (SELECT 1 FROM missing_samples m WHERE m.project_id = p.id AND "
        "m.choice_id IS NOT NULL)     OR EXISTS (SELECT 1 FROM missing_samples m JOIN user_sample_choices c        "
        "        ON c.lookup_path = m.lookup_path AND c.lookup_size = m.lookup_size                WHERE "
        "m.project_id = p.id                  AND ((c.scope = '' AND m.lookup_scope = '') OR c.scope = p.uid))) "
        "ORDER BY p.path");
    if (query.stmt == nullptr)
        return reader.lastError();

    // One bind serves both places where ?1 stands.
    sqlite3_bind_int (query.stmt, 1, withMissing ? 1 : 0);
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step (query.stmt)) == SQLITE_ROW)
        paths.add (columnText (query.stmt, 0));

    if (rc != SQLITE_DONE)
    {
        paths.clear();
        return queryErrorText (query.stmt);
    }
    return {};
}

} // namespace sarnik
