/*
 * Reads stored projects from the library in two forms: short info rows, fetched all at once or by
 * id, and full records, fetched page by page. Both forms join the user's data and the analysis to
 * the project, and a reader function turns the columns into a struct by position. Paging carries
 * no offset: the caller hands back the sort key and id of the last record it got, and the
 * statement continues strictly after them. Functions that fill a list clear it first and return an
 * error text, empty on success.
 */
#include "Core/Database/ProjectListQueries.h"

#include "Core/Database/ColumnReaders.h"
#include "Core/Database/RowWriter.h"

#include <sqlite3.h>

#include <limits>

namespace sarnik
{
namespace
{
// readProjectInfoRow reads these columns by number, so both must change together. The left joins
// keep projects without user data or analysis. The two dates and the year stay NULL when absent,
// so that they can be told from 0.
const char* const infoSelect =
    "SELECT p.id,COALESCE(u.display_name,''),COALESCE(p.title,''),p.path,COALESCE(p.application_name,''),"
    "COALESCE(p.artist,''),COALESCE(p.genre,''),COALESCE(p.comment,''),COALESCE(p.source_format,''),"
    "a.date_in_file,u.user_year,p.source_modified,COALESCE(p.application_version,'') FROM projects p LEFT JOIN "
    "user_project_data u ON u.project_uid=p.uid LEFT JOIN project_analysis a ON a.project_id=p.id";

// The column order is the one readRecord counts on. The clip count leaves out inner clips and, as
// a comparison with NULL is not true, clips without a placement. The last column counts missing
// samples whose expected path matches none of the project's samples. The closing WHERE 1 = 1 lets
// projectRecordPageSql append each condition with AND.
const char* const recordSelect =
    "SELECT p.id, p.uid, p.path, p.title, u.display_name, p.available, p.imported_at, u.removed_at, u.favorite, "
    "u.last_opened_at, (SELECT count(*) FROM clips c WHERE c.project_id = p.id AND c.placement <> 'inner'), "
    "p.source_modified, p.tempo, p.tempo_automated, p.time_sig_num, p.time_sig_den, p.time_sig_automated, "
    "p.application_name, p.application_version, (SELECT count(*) FROM tracks t WHERE t.project_id = p.id), "
    "(SELECT count(*) FROM scenes s WHERE s.project_id = p.id), "
    "(SELECT count(*) FROM samples m WHERE m.project_id = p.id), pa.song_key, u.master_path, p.source_format, "
    "pa.declared_key, (SELECT count(*) FROM missing_samples x WHERE x.project_id = p.id), "
    "(SELECT count(*) FROM missing_samples x WHERE x.project_id = p.id AND NOT EXISTS "
    "(SELECT 1 FROM samples m WHERE m.project_id = p.id AND m.path = x.expected_path)) "
    "FROM projects p LEFT JOIN user_project_data u ON u.project_uid = p.uid  LEFT JOIN project_analysis pa ON "
    "pa.project_id = p.id WHERE 1 = 1";

} // namespace

/** The statement text of a page request; the parameters are the same for every variant.
    The key condition stands alone, so that the page is a range of the order's index: the
    first page binds the lowest key instead of skipping the condition through ?2 (which,
    joined to the key by OR, made every page walk the index from its start). */
std::string projectRecordPageSql (const ProjectPageRequest& request)
{
    std::string sql = recordSelect;
    if (request.availableFilter >= 0)
        sql += " AND p.available = ?1";
    // A project without a user data row has a NULL removed_at through the left join and so counts
    // as not removed.
    sql += request.removed ? " AND u.removed_at IS NOT NULL" : " AND u.removed_at IS NULL";
    // Titles can repeat, so the id breaks the tie: after ("Intro", 7) comes ("Intro", 9), then the
    // next title. A NULL title would fail the comparison and vanish from the pages, so untitled
    // projects form a second phase, ordered by id alone.
    if (request.order == ProjectPageRequest::byTitle && !request.untitledPhase)
        sql += " AND p.title IS NOT NULL AND (p.title, p.id) > (?4, ?3) ORDER BY p.title, p.id";
    else if (request.order == ProjectPageRequest::byTitle)
        sql += " AND p.title IS NULL AND p.id > ?3 ORDER BY p.id";
    else if (request.order == ProjectPageRequest::byImportTime)
        sql += " AND (p.imported_at, p.id) > (?5, ?3) ORDER BY p.imported_at, p.id";
    else if (request.order == ProjectPageRequest::byId)
        sql += " AND p.id > ?3 ORDER BY p.id";
    else
        sql += " AND (p.path, p.id) > (?4, ?3) ORDER BY p.path, p.id";
    sql += " LIMIT ?6";
    return sql;
}

namespace
{

// SQLite reads NULL as 0 in an integer column, so removedAt and lastOpenedAt are 0 where the user
// data has no value.
ProjectRecord readRecord (sqlite3_stmt* stmt)
{
    ProjectRecord r;
    r.id = sqlite3_column_int64 (stmt, 0);
    r.uid = columnText (stmt, 1);
    r.path = columnText (stmt, 2);
    r.title = columnText (stmt, 3);
    r.displayName = columnText (stmt, 4);
    r.available = columnFlag (stmt, 5);
    r.importedAt = sqlite3_column_int64 (stmt, 6);
    r.removedAt = sqlite3_column_int64 (stmt, 7);
    r.favorite = columnFlag (stmt, 8);
    r.lastOpenedAt = sqlite3_column_int64 (stmt, 9);
    r.clipCount = sqlite3_column_int64 (stmt, 10);
    r.sourceModified = sqlite3_column_int64 (stmt, 11);
    r.tempo = columnText (stmt, 12);
    r.tempoAutomated = columnFlag (stmt, 13);
    r.timeSigNum = columnText (stmt, 14);
    r.timeSigDen = columnText (stmt, 15);
    r.timeSigAutomated = columnFlag (stmt, 16);
    r.applicationName = columnText (stmt, 17);
    r.applicationVersion = columnText (stmt, 18);
    r.trackCount = sqlite3_column_int64 (stmt, 19);
    r.sceneCount = sqlite3_column_int64 (stmt, 20);
    r.sampleCount = sqlite3_column_int64 (stmt, 21);
    r.songKey = columnText (stmt, 22);
    r.masterPath = columnText (stmt, 23);
    r.sourceFormat = columnText (stmt, 24);
    r.declaredKey = columnText (stmt, 25);
    r.missingSampleCount = sqlite3_column_int64 (stmt, 26);
    r.unresolvedMissingCount = sqlite3_column_int64 (stmt, 27);
    return r;
}

// Accepts both kinds of separator on every system; -1 when there is none, which lets callers add 1
// and start at the beginning.
int lastSeparator (const juce::String& path)
{
    return juce::jmax (path.lastIndexOfChar ('/'), path.lastIndexOfChar ('\\'));
}

/** Steps the prepared statement to its end, appending each row; the error text or "". */
juce::String readInfoRows (SarnikDatabase::Statement& query, std::vector<ProjectInfoRow>& rows)
{
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step (query.stmt)) == SQLITE_ROW)
        rows.push_back (readProjectInfoRow (query.stmt));
    return rc == SQLITE_DONE ? juce::String() : queryErrorText (query.stmt);
}
} // namespace

// Cuts only the last extension: "set/song.v2.abc" gives "song.v2". A name whose only dot comes
// first, such as ".abc", stays whole.
juce::String fileStemOf (const juce::String& path)
{
    const auto name = path.substring (lastSeparator (path) + 1);
    const int dot = name.lastIndexOfChar ('.');
    return dot > 0 ? name.substring (0, dot) : name;
}

// For "/music/set/a.x" the last separator is at 10, the folder is "/music/set" and the result
// "set". A bare name, or a file directly under "/", has no folder name.
juce::String folderNameOf (const juce::String& path)
{
    const int separator = lastSeparator (path);
    if (separator <= 0)
        return {};
    const auto folder = path.substring (0, separator);
    return folder.substring (lastSeparator (folder) + 1);
}

ProjectInfoRow readProjectInfoRow (sqlite3_stmt* stmt)
{
    ProjectInfoRow row;
    row.id = sqlite3_column_int64 (stmt, 0);
    const auto display = columnText (stmt, 1);
    const auto title = columnText (stmt, 2);
    const auto path = columnText (stmt, 3);
    // The user's own name wins over the title in the file, and the file name stands in when both
    // are empty.
    row.displayName = display.isNotEmpty() ? display : title.isNotEmpty() ? title : fileStemOf (path);
    row.applicationName = columnString (stmt, 4);
    row.artist = columnString (stmt, 5);
    row.genre = columnString (stmt, 6);
    row.comment = columnString (stmt, 7);
    row.sourceFormat = columnString (stmt, 8);
    row.fileStem = fileStemOf (path).toStdString();
    row.folderName = folderNameOf (path).toStdString();
    row.dateInFile = columnOptionalInt64 (stmt, 9);
    row.userYear = columnOptionalInt64 (stmt, 10);
    row.sourceModified = columnOptionalInt64 (stmt, 11);
    row.applicationVersion = columnString (stmt, 12);
    return row;
}

juce::String queryProjectRows (SarnikDatabase& db, std::vector<ProjectInfoRow>& rows, bool includeRemoved)
{
    rows.clear();
    std::string sql = infoSelect;
    if (!includeRemoved)
        sql += " WHERE u.removed_at IS NULL";
    sql += " ORDER BY p.id";
    SarnikDatabase::Statement query (db, sql.c_str());
    if (query.stmt == nullptr)
        return db.lastError();
    return readInfoRows (query, rows);
}

// Removed or unknown ids add no row, so the result can be shorter than the set; the rows follow
// the set's ascending ids. After an error, rows already read remain in the list.
juce::String queryProjectRow (SarnikDatabase& db, const std::set<std::int64_t>& ids, std::vector<ProjectInfoRow>& rows)
{
    rows.clear();
    const std::string sql = std::string (infoSelect) + " WHERE u.removed_at IS NULL AND p.id=?1";
    SarnikDatabase::Statement query (db, sql.c_str());
    if (query.stmt == nullptr)
        return db.lastError();
    for (const auto id : ids)
    {
        query.reset();
        sqlite3_bind_int64 (query.stmt, 1, (sqlite3_int64) id);
        const auto error = readInfoRows (query, rows);
        if (error.isNotEmpty())
            return error;
    }
    return {};
}

// The shape fixes the statement's text: availability condition, removed or not, order and title
// phase. Later requests only bind values, so a change in one of these, such as moving on to the
// untitled phase, needs a new object.
ProjectRecordPages::ProjectRecordPages (SarnikDatabase& database, const ProjectPageRequest& shape)
    : db (database), statement (database, projectRecordPageSql (shape).c_str())
{
}

// The request must have the shape given to the constructor, which is not checked here. Its last
// values come from the final record of the page before.
juce::String ProjectRecordPages::next (const ProjectPageRequest& request, std::vector<ProjectRecord>& records)
{
    records.clear();
    if (statement.stmt == nullptr)
        return db.lastError();
    statement.reset();
    auto* stmt = statement.stmt;
    // Every variant ends in ?6, so each of ?1 to ?6 takes a value, used or not. Before the
    // first record stands the lowest number in every part of the key: titles and paths are
    // texts, which sort after every number.
    const auto lowest = std::numeric_limits<sqlite3_int64>::min();
    sqlite3_bind_int (stmt, 1, request.availableFilter);
    sqlite3_bind_int (stmt, 2, request.firstPage ? 1 : 0);
    sqlite3_bind_int64 (stmt, 3, request.firstPage ? lowest : (sqlite3_int64) request.lastId);
    // Holds the last title or the last path, whichever the order compares with ?4.
    if (request.firstPage)
        sqlite3_bind_int64 (stmt, 4, lowest);
    else
        sqlite3_bind_text (stmt, 4, request.lastText.toRawUTF8(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64 (stmt, 5, request.firstPage ? lowest : (sqlite3_int64) request.lastImportedAt);
    sqlite3_bind_int (stmt, 6, projectPageSize);

    records.reserve ((std::size_t) projectPageSize);
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step (stmt)) == SQLITE_ROW)
        records.push_back (readRecord (stmt));
    return rc == SQLITE_DONE ? juce::String() : queryErrorText (stmt);
}

// Counts removed and unavailable projects too; -1 means the count failed, which keeps it apart
// from an empty library.
int countProjectRows (SarnikDatabase& db)
{
    SarnikDatabase::Statement statement (db, "SELECT count(*) FROM projects");
    if (statement.stmt == nullptr || sqlite3_step (statement.stmt) != SQLITE_ROW)
        return -1;
    return sqlite3_column_int (statement.stmt, 0);
}

// Prepares the statement anew for a single page; a caller reading many pages saves that by keeping
// one ProjectRecordPages.
juce::String queryProjectRecordPage (SarnikDatabase& db, const ProjectPageRequest& request,
                                     std::vector<ProjectRecord>& records)
{
    return ProjectRecordPages (db, request).next (request, records);
}
} // namespace sarnik
