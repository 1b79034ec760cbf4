/*
 * Reads the library-wide rows for the Music DNA, mostly by streaming them to a callback and in a
 * few cases by filling a list. Plain reads step a QueryRows object, while the reads that rebind a
 * statement or look at a single result use SQLite directly. A cancelled read returns the same
 * empty text as a finished one, so the caller has to ask its own cancel test before using the rows
 * as complete.
 */
#include "Core/Database/Queries/DnaLibraryReads.h"

#include "Core/Database/Queries/QueryRows.h"
#include "Core/Formats/NumberText.h"

#include <sqlite3.h>

namespace sarnik
{
namespace
{
// Shared by the two analysis reads; the statement must yield the clip id first and the figure,
// which may be NULL, second.
juce::String clipValues (SarnikDatabase& db, const char* sql,
                         const std::function<void (std::int64_t, std::optional<std::int64_t>)>& eachRow)
{
    QueryRows rows (db, sql);
    while (rows.next())
        eachRow (rows.int64 (0), rows.optionalInt64 (1));
    return rows.error();
}
} // namespace

juce::String queryDnaClipProjects (SarnikDatabase& db, const std::function<void (std::int64_t, std::int64_t)>& eachRow)
{
    QueryRows rows (db, "SELECT id,project_id FROM clips");
    while (rows.next())
        eachRow (rows.int64 (0), rows.int64 (1));
    return rows.error();
}

juce::String queryDnaClipNoteCounts (SarnikDatabase& db,
                                     const std::function<void (std::int64_t, std::optional<std::int64_t>)>& eachRow)
{
    // INDEXED BY makes SQLite refuse the statement when that index does not exist, so renaming or
    // dropping the index has to go along with a change here. The same holds for the used ticks
    // below.
    return clipValues (db, "SELECT clip_id,note_count FROM clip_analysis INDEXED BY idx_clip_analysis_note_count", eachRow);
}

juce::String queryDnaClipUsedTicks (SarnikDatabase& db,
                                    const std::function<void (std::int64_t, std::optional<std::int64_t>)>& eachRow)
{
    return clipValues (db, "SELECT clip_id,used_ticks FROM clip_analysis INDEXED BY idx_clip_analysis_used_ticks", eachRow);
}

juce::String queryDnaTrackCounts (SarnikDatabase& db, const std::function<void (std::int64_t, std::int64_t)>& eachRow)
{
    // A track whose type names both notes and audio counts once. A project without a matching
    // track yields no row at all, not a zero.
    QueryRows rows (db, "SELECT project_id,COUNT(*) FROM tracks WHERE content_type LIKE '%notes%' OR content_type "
                        "LIKE '%audio%' GROUP BY project_id");
    while (rows.next())
        eachRow (rows.int64 (0), rows.int64 (1));
    return rows.error();
}

juce::String queryDnaProjectRows (SarnikDatabase& db, const std::function<void (DnaProjectRow&&)>& eachRow)
{
    // The fields below pick columns by position, not in SELECT order: the uid is column 9 and the
    // favorite flag column 10. A column inserted in the middle shifts the later indices. The LEFT
    // JOINs keep projects that have no user data or no analysis yet.
    QueryRows rows (db, "SELECT p.id,p.path,p.source_format,p.source_modified,p.tempo,a.song_key, a.date_in_file,"
                        "u.user_year,u.dna_excluded,p.uid,u.favorite, p.time_sig_num,p.time_sig_den,"
                        "p.time_sig_automated FROM projects p LEFT JOIN user_project_data u ON u.project_uid=p.uid "
                        "LEFT JOIN project_analysis a ON a.project_id=p.id WHERE u.removed_at IS NULL ORDER BY p.id");
    while (rows.next())
    {
        DnaProjectRow project;
        project.id = rows.int64 (0);
        project.path = rows.text (1);
        project.uid = rows.text (9);
        project.sourceFormat = rows.text (2);
        project.sourceModified = rows.int64 (3);
        // NULL is tested first so that an absent tempo never reaches the number parser.
        if (! rows.isNull (4))
            project.tempo = parseNumberText (rows.text (4));
        project.songKey = rows.optionalText (5);
        project.dateInFile = rows.optionalInt64 (6);
        project.userYear = rows.optionalInt32 (7);
        project.dnaExcluded = rows.int64 (8) == 1;
        project.favorite = rows.int64 (10) == 1;
        project.timeSignatureAutomated = rows.int64 (13) == 1;
        project.timeSignatureNumerator = rows.text (11);
        project.timeSignatureDenominator = rows.text (12);
        eachRow (std::move (project));
    }
    return rows.error();
}

juce::String firstImportDate (SarnikDatabase& db, std::optional<std::int64_t>& date)
{
    date.reset();
    SarnikDatabase::Statement statement (db, "SELECT MIN(added_at) FROM import_folders");
    if (statement.stmt == nullptr)
        return db.lastError();
    // MIN without GROUP BY yields one row even for an empty table, so getting no row here is an
    // error. The empty table shows as NULL in that row, checked next.
    if (sqlite3_step (statement.stmt) != SQLITE_ROW)
        return queryErrorText (statement.stmt);
    if (sqlite3_column_type (statement.stmt, 0) != SQLITE_NULL)
        date = sqlite3_column_int64 (statement.stmt, 0);
    return {};
}

juce::String queryImportFolders (SarnikDatabase& db, std::vector<std::string>& folders)
{
    folders.clear();
    QueryRows rows (db, "SELECT path FROM import_folders ORDER BY path");
    while (rows.next())
        folders.push_back (rows.text (0));
    return rows.error();
}

juce::String queryDnaExternalSamplePaths (SarnikDatabase& db, const std::vector<std::int64_t>& projectIds,
                                          const std::function<bool()>& cancelled,
                                          const std::function<void (std::int64_t, std::string)>& eachRow)
{
    // One statement for every project: preparing it once per project costs more than the rows.
    SarnikDatabase::Statement statement (db, "SELECT sample_key FROM samples WHERE project_id=?1 AND sample_key LIKE 'ext:%'");
    if (statement.stmt == nullptr)
        return db.lastError();

    for (const auto id : projectIds)
    {
        // Asked once per project, not per row, so a project that was begun is read to its end. An
        // empty function means the read cannot be cancelled.
        if (cancelled && cancelled())
            return {};
        sqlite3_bind_int64 (statement.stmt, 1, id);
        int result = SQLITE_ROW;
        while ((result = sqlite3_step (statement.stmt)) == SQLITE_ROW)
        {
            const auto* bytes = reinterpret_cast<const char*> (sqlite3_column_text (statement.stmt, 0));
            const auto length = (std::size_t) sqlite3_column_bytes (statement.stmt, 0);
            const std::string key = bytes != nullptr ? std::string (bytes, length) : std::string();
            // Cuts the four characters of the prefix: "ext:/a/b.wav" gives "/a/b.wav", and a bare
            // "ext:" gives an empty path.
            eachRow (id, key.size() > 4 ? key.substr (4) : std::string());
        }
        if (result != SQLITE_DONE)
            return queryErrorText (statement.stmt);
        // SQLite refuses to bind to a statement that has been stepped and not reset, so this must
        // come before the next project's id is bound.
        statement.reset();
    }
    return {};
}

juce::String queryDnaDevices (SarnikDatabase& db, std::vector<DnaDeviceRow>& devices,
                              const std::function<bool()>& cancelled)
{
    devices.clear();
    QueryRows rows (db, "SELECT d.project_id,d.role,d.plugin_id,d.name_key,d.name,d.format,d.vendor,p.source_format "
                        "FROM project_devices d JOIN projects p ON p.id=d.project_id WHERE d.role IN "
                        "('instrument','audioFX') ORDER BY d.project_id,d.position");
    while (true)
    {
        // Checked before every row, the first included; on cancel the devices read so far stay in
        // the list.
        if (cancelled && cancelled())
            return {};
        if (! rows.next())
            break;
        // The values fill the struct in declaration order, so the SELECT list and DnaDeviceRow
        // must change together.
        devices.push_back ({rows.int64 (0), rows.text (1), rows.text (2), rows.text (3), rows.text (4), rows.text (5),
                            rows.text (6), rows.text (7)});
    }
    return rows.error();
}
} // namespace sarnik
