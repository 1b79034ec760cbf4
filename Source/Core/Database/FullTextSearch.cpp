#include "Core/Database/FullTextSearch.h"

#include "Core/Database/RowWriter.h"
#include "Core/Database/SchemaSteps.h"
#include "Core/Model/WorkstationTable.h"

#include <sqlite3.h>

#include <algorithm>
#include <cwctype>
#include <locale>
#include <map>

namespace sarnik
{
namespace
{
/** The C library's wide-character classes of a UTF-8 locale, whatever the process locale
    is; without such a locale, ASCII letters and digits and every code point above 127. */
bool isLetterOrDigitCode (juce::juce_wchar c)
{
    if (c < 128)
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    static const std::locale* const unicode = []() -> const std::locale*
    {
        for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"})
        {
            try
            {
                return new std::locale (name);
            }
            catch (const std::exception&)
            {
            }
        }
        return nullptr;
    }();
    if (unicode == nullptr || sizeof (wchar_t) < 4)
        return true;
    return std::use_facet<std::ctype<wchar_t>> (*unicode).is (std::ctype_base::alnum, (wchar_t) c);
}

juce::String quotedPhrase (const juce::String& text)
{
    return "\"" + text.replace ("\"", "\"\"") + "\"";
}

/** The match text and whether it goes to the trigram table; empty when nothing can match. */
struct MatchChoice
{
    juce::String match;
    bool trigram = false;
};

MatchChoice chooseMatch (const juce::String& text)
{
    const auto prefix = ftsPrefixQuery (text);
    if (prefix.isEmpty())
        return {};
    if (text.length() < 3)
        return {prefix, false};
    return {ftsPhraseQuery (text), true};
}

void bindText (sqlite3_stmt* stmt, int index, const juce::String& text)
{
    sqlite3_bind_text (stmt, index, text.toRawUTF8(), -1, SQLITE_TRANSIENT);
}

void bindText (sqlite3_stmt* stmt, int index, const std::string& text)
{
    sqlite3_bind_text (stmt, index, text.data(), (int) text.size(), SQLITE_TRANSIENT);
}

/** The workstation's names a user may search for: the English one and, in another interface
    language, its translation; empty for a key outside the workstation table. */
juce::String workstationSearchText (const std::string& key)
{
    const auto* workstation = findWorkstation (key);
    if (workstation == nullptr)
        return {};
    const juce::String english (workstation->displayName);
    const auto shown = workstation->has (workstationFlag::untranslatedName) ? english : juce::translate (english);
    return shown == english ? english : english + " " + shown;
}

juce::String writeProjectTable (SarnikDatabase& db, const char* name, const char* tokenizer,
                                const std::vector<ProjectInfoRow>& rows)
{
    const juce::String table = juce::String ("temp.") + name;
    if (!db.exec (("DROP TABLE IF EXISTS " + table).toRawUTF8()))
        return db.lastError();
    const auto create = "CREATE VIRTUAL TABLE " + table +
                        " USING fts5 (name, file, artist, genre, comment, folder, daw, tokenize = '" + tokenizer + "')";
    if (!db.exec (create.toRawUTF8()))
        return db.lastError();
    const auto insert = "INSERT INTO " + table + " (rowid,name,file,artist,genre,comment,folder,daw) VALUES (?,?,?,?,?,?,?,?)";
    SarnikDatabase::Statement statement (db, insert.toRawUTF8());
    if (statement.stmt == nullptr)
        return db.lastError();
    // The rows of a workstation share their names: looked up once per key.
    std::map<std::string, juce::String> workstationNames;
    for (const auto& row : rows)
    {
        auto named = workstationNames.find (row.sourceFormat);
        if (named == workstationNames.end())
            named = workstationNames.emplace (row.sourceFormat, workstationSearchText (row.sourceFormat)).first;
        statement.reset();
        sqlite3_bind_int64 (statement.stmt, 1, (sqlite3_int64) row.id);
        bindText (statement.stmt, 2, row.displayName);
        bindText (statement.stmt, 3, row.fileStem);
        bindText (statement.stmt, 4, row.artist);
        bindText (statement.stmt, 5, row.genre);
        bindText (statement.stmt, 6, row.comment);
        bindText (statement.stmt, 7, row.folderName);
        bindText (statement.stmt, 8, named->second);
        if (sqlite3_step (statement.stmt) != SQLITE_DONE)
            return queryErrorText (statement.stmt);
    }
    return {};
}

/** The code of a project document in its coded id (see schema::searchRefIdLimit). */
constexpr std::int64_t projectCode = 0;

/** Up to this many hits, those of removed projects are found by one look-up per hit;
    beyond, through one read of every removed project's documents. */
constexpr size_t hitsLookedUpOneByOne = 32;

/** The key of coded ids (part 0), whether any project is removed (part 1), and the row ids
    that match (part 2), each row with its part first. */
const char* codedSearchSql (bool trigram)
{
    return trigram ? "SELECT 0, value FROM app_config WHERE key = ?2 UNION ALL SELECT 1, EXISTS (SELECT 1 FROM "
                     "user_project_data WHERE removed_at IS NOT NULL) UNION ALL SELECT 2, rowid FROM search_fts_inner "
                     "WHERE search_fts_inner MATCH ?1"
                   : "SELECT 0, value FROM app_config WHERE key = ?2 UNION ALL SELECT 1, EXISTS (SELECT 1 FROM "
                     "user_project_data WHERE removed_at IS NOT NULL) UNION ALL SELECT 2, rowid FROM search_fts WHERE "
                     "search_fts MATCH ?1";
}

/** Drops the hits that belong to removed projects (and any whose document is gone since). */
juce::String dropRemovedHits (SarnikDatabase& db, std::vector<std::int64_t>& hits)
{
    const bool oneByOne = hits.size() <= hitsLookedUpOneByOne;
    SarnikDatabase::Statement query (
        db, oneByOne ? "SELECT 1 FROM search_documents d WHERE d.id = ?1 AND NOT EXISTS (SELECT 1 FROM projects p JOIN "
                       "user_project_data u ON u.project_uid = p.uid WHERE p.id = d.project_id AND u.removed_at IS NOT "
                       "NULL)"
                     : "SELECT d.id FROM search_documents d WHERE d.project_id IN (SELECT p.id FROM projects p JOIN "
                       "user_project_data u ON u.project_uid = p.uid WHERE u.removed_at IS NOT NULL)");
    if (query.stmt == nullptr)
        return db.lastError();
    int rc = SQLITE_DONE;
    if (oneByOne)
    {
        std::vector<std::int64_t> kept;
        for (const auto id : hits)
        {
            query.reset();
            sqlite3_bind_int64 (query.stmt, 1, (sqlite3_int64) id);
            rc = sqlite3_step (query.stmt);
            if (rc == SQLITE_ROW)
                kept.push_back (id);
            else if (rc != SQLITE_DONE)
                return queryErrorText (query.stmt);
        }
        hits.swap (kept);
        return {};
    }
    // A sorted list: searched once per hit, it stays in the cache where a hash set does not.
    std::vector<std::int64_t> removed;
    while ((rc = sqlite3_step (query.stmt)) == SQLITE_ROW)
        removed.push_back ((std::int64_t) sqlite3_column_int64 (query.stmt, 0));
    if (rc != SQLITE_DONE)
        return queryErrorText (query.stmt);
    if (removed.empty())
        return {};
    std::sort (removed.begin(), removed.end());
    hits.erase (std::remove_if (hits.begin(), hits.end(),
                                [&] (std::int64_t id) { return std::binary_search (removed.begin(), removed.end(), id); }),
                hits.end());
    return {};
}

/** The search through the documents' rows, for a file whose ids are not all coded. */
juce::String searchJoinedDocuments (SarnikDatabase& db, const MatchChoice& choice, std::vector<std::int64_t>& clipIds,
                                    std::vector<std::int64_t>& trackIds, std::vector<std::int64_t>& sampleIds)
{
    // Documents of removed projects are left out through one list of the removed projects'
    // ids, built once per statement, rather than two joins per hit: with the documents tied
    // to their projects by a cascading key, the rows are those of the joins.
    SarnikDatabase::Statement query (
        db, choice.trigram
                ? "SELECT d.kind,d.ref_id FROM search_fts_inner JOIN search_documents d ON d.id=search_fts_inner.rowid "
                  "WHERE search_fts_inner MATCH ?1 AND d.project_id NOT IN (SELECT p.id FROM projects p JOIN "
                  "user_project_data u ON u.project_uid=p.uid WHERE u.removed_at IS NOT NULL)"
                : "SELECT d.kind,d.ref_id FROM search_fts JOIN search_documents d ON d.id=search_fts.rowid WHERE "
                  "search_fts MATCH ?1 AND d.project_id NOT IN (SELECT p.id FROM projects p JOIN user_project_data u "
                  "ON u.project_uid=p.uid WHERE u.removed_at IS NOT NULL)");
    if (query.stmt == nullptr)
        return db.lastError();
    bindText (query.stmt, 1, choice.match);
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step (query.stmt)) == SQLITE_ROW)
    {
        const auto* kind = reinterpret_cast<const char*> (sqlite3_column_text (query.stmt, 0));
        const auto id = (std::int64_t) sqlite3_column_int64 (query.stmt, 1);
        const std::string_view k = kind != nullptr ? kind : "";
        if (k == "clip")
            clipIds.push_back (id);
        else if (k == "track")
            trackIds.push_back (id);
        else if (k == "sample")
            sampleIds.push_back (id);
    }
    return rc == SQLITE_DONE ? juce::String() : queryErrorText (query.stmt);
}

// Removed projects are left out as in searchDocuments.
const char* const pageSql =
    "SELECT d.id, d.kind, d.ref_id, d.name, d.project_id, bm25(search_fts) AS r  FROM search_fts JOIN "
    "search_documents d ON d.id = search_fts.rowid WHERE search_fts MATCH ?1   AND (?2 = '' OR d.kind = ?2)   AND "
    "d.project_id NOT IN (SELECT p.id FROM projects p JOIN user_project_data u ON u.project_uid = p.uid WHERE "
    "u.removed_at IS NOT NULL)   AND (?3 = 1 OR bm25(search_fts) > ?4                OR (bm25(search_fts) = ?4 AND "
    "d.id > ?5)) ORDER BY r, d.id LIMIT ?6";
} // namespace

bool hasLetterOrDigit (const juce::String& text)
{
    for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
        if (isLetterOrDigitCode (*p))
            return true;
    return false;
}

juce::String ftsPrefixQuery (const juce::String& text)
{
    if (!hasLetterOrDigit (text))
        return {};
    return quotedPhrase (text) + "*";
}

juce::String ftsPhraseQuery (const juce::String& text)
{
    return quotedPhrase (text);
}

juce::String matchStudioProjects (SarnikDatabase& db, const juce::String& text, std::vector<std::int64_t>& projectIds)
{
    projectIds.clear();
    const auto choice = chooseMatch (text);
    if (choice.match.isEmpty())
        return {};
    SarnikDatabase::Statement query (db, choice.trigram
                                             ? "SELECT rowid FROM temp.studio_projects_inner WHERE "
                                               "studio_projects_inner MATCH ?1"
                                             : "SELECT rowid FROM temp.studio_projects WHERE studio_projects MATCH ?1");
    if (query.stmt == nullptr)
        return db.lastError();
    bindText (query.stmt, 1, choice.match);
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step (query.stmt)) == SQLITE_ROW)
        projectIds.push_back ((std::int64_t) sqlite3_column_int64 (query.stmt, 0));
    return rc == SQLITE_DONE ? juce::String() : queryErrorText (query.stmt);
}

juce::String searchDocuments (SarnikDatabase& db, const juce::String& text, std::vector<std::int64_t>& clipIds,
                              std::vector<std::int64_t>& trackIds, std::vector<std::int64_t>& sampleIds)
{
    clipIds.clear();
    trackIds.clear();
    sampleIds.clear();
    const auto choice = chooseMatch (text);
    if (choice.match.isEmpty())
        return {};

    // One statement, so that the key of coded ids, whether projects are removed and the
    // hits come from one state of the file; the first column tells the three apart.
    bool coded = false, anyRemoved = false;
    std::vector<std::int64_t> hits;
    {
        SarnikDatabase::Statement query (db, choice.trigram ? codedSearchSql (true) : codedSearchSql (false));
        if (query.stmt == nullptr)
            return db.lastError();
        bindText (query.stmt, 1, choice.match);
        sqlite3_bind_text (query.stmt, 2, schema::codedSearchIdsKey, -1, SQLITE_STATIC);
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step (query.stmt)) == SQLITE_ROW)
        {
            const int part = sqlite3_column_int (query.stmt, 0);
            if (part == 0)
            {
                coded = columnText (query.stmt, 1) == "1";
                continue;
            }
            const auto value = (std::int64_t) sqlite3_column_int64 (query.stmt, 1);
            if (part == 1)
                anyRemoved = value != 0;
            else if ((value & 3) != projectCode)
                hits.push_back (value);
        }
        if (rc != SQLITE_DONE)
            return queryErrorText (query.stmt);
    }
    if (!coded)
        return searchJoinedDocuments (db, choice, clipIds, trackIds, sampleIds);
    if (!hits.empty() && anyRemoved)
        if (auto error = dropRemovedHits (db, hits); error.isNotEmpty())
            return error;

    // The kind and ref id come from the full-text row id alone: no seek per hit.
    std::vector<std::int64_t>* const lists[] = {nullptr, &trackIds, &clipIds, &sampleIds};
    for (const auto id : hits)
        lists[id & 3]->push_back (id >> 2);
    return {};
}

juce::String matchDocumentProjects (SarnikDatabase& db, const juce::String& text,
                                    std::vector<std::int64_t>& projectIds)
{
    projectIds.clear();
    const auto choice = chooseMatch (text);
    if (choice.match.isEmpty())
        return {};
    SarnikDatabase::Statement query (
        db, choice.trigram
                ? "SELECT DISTINCT d.project_id FROM search_fts_inner JOIN search_documents d ON "
                  "d.id=search_fts_inner.rowid WHERE search_fts_inner MATCH ?1 AND d.kind IN ('track','clip','sample') "
                  "AND d.project_id NOT IN (SELECT p.id FROM projects p JOIN user_project_data u ON u.project_uid=p.uid "
                  "WHERE u.removed_at IS NOT NULL)"
                : "SELECT DISTINCT d.project_id FROM search_fts JOIN search_documents d ON d.id=search_fts.rowid WHERE "
                  "search_fts MATCH ?1 AND d.kind IN ('track','clip','sample') AND d.project_id NOT IN (SELECT p.id FROM "
                  "projects p JOIN user_project_data u ON u.project_uid=p.uid WHERE u.removed_at IS NOT NULL)");
    if (query.stmt == nullptr)
        return db.lastError();
    bindText (query.stmt, 1, choice.match);
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step (query.stmt)) == SQLITE_ROW)
        projectIds.push_back ((std::int64_t) sqlite3_column_int64 (query.stmt, 0));
    return rc == SQLITE_DONE ? juce::String() : queryErrorText (query.stmt);
}

namespace
{
/** The texts as a JSON array for json_each, so that any number of them is one parameter. */
juce::String jsonTextList (const std::vector<juce::String>& texts)
{
    juce::Array<juce::var> list;
    for (const auto& text : texts)
        list.add (text);
    return juce::JSON::toString (juce::var (list), true);
}

juce::String readIds (SarnikDatabase& db, const char* sql, const std::vector<juce::String>& keyTexts,
                      std::vector<std::int64_t>& ids)
{
    ids.clear();
    if (keyTexts.empty())
        return {};
    SarnikDatabase::Statement query (db, sql);
    if (query.stmt == nullptr)
        return db.lastError();
    bindText (query.stmt, 1, jsonTextList (keyTexts));
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step (query.stmt)) == SQLITE_ROW)
        ids.push_back ((std::int64_t) sqlite3_column_int64 (query.stmt, 0));
    return rc == SQLITE_DONE ? juce::String() : queryErrorText (query.stmt);
}
} // namespace

juce::String matchKeyProjects (SarnikDatabase& db, const std::vector<juce::String>& keyTexts,
                               std::vector<std::int64_t>& projectIds)
{
    // The key from the file stands before the computed one, as in the project list.
    return readIds (db,
                    "SELECT project_id FROM project_analysis WHERE CASE WHEN declared_key IS NOT NULL AND "
                    "declared_key <> '' THEN declared_key ELSE song_key END IN (SELECT value FROM json_each (?1)) "
                    "ORDER BY project_id",
                    keyTexts, projectIds);
}

juce::String matchKeyClips (SarnikDatabase& db, const std::vector<juce::String>& keyTexts,
                            std::vector<std::int64_t>& clipIds)
{
    return readIds (db,
                    "SELECT a.clip_id FROM clip_analysis a JOIN clips c ON c.id = a.clip_id WHERE a.key IN (SELECT "
                    "value FROM json_each (?1)) AND c.project_id NOT IN (SELECT p.id FROM projects p JOIN "
                    "user_project_data u ON u.project_uid = p.uid WHERE u.removed_at IS NOT NULL)",
                    keyTexts, clipIds);
}

juce::String writeStudioProjectTables (SarnikDatabase& db, const std::vector<ProjectInfoRow>& rows)
{
    // One savepoint around both tables: FTS5 then merges its index once instead of at every
    // row (100,000 projects: 11.4 s without it). A failure rolls both back; the next search
    // builds them again.
    if (!db.exec ("SAVEPOINT studio_projects"))
        return db.lastError();
    auto error = writeProjectTable (db, "studio_projects", "unicode61 remove_diacritics 2", rows);
    if (error.isEmpty())
        error = writeProjectTable (db, "studio_projects_inner", "trigram remove_diacritics 1", rows);
    if (error.isEmpty() && db.exec ("RELEASE studio_projects"))
        return {};
    if (error.isEmpty())
        error = db.lastError();
    db.exec ("ROLLBACK TO studio_projects");
    db.exec ("RELEASE studio_projects");
    return error;
}

juce::String rebuildStudioProjectIndex (SarnikDatabase& db)
{
    std::vector<ProjectInfoRow> rows;
    const auto error = queryProjectRows (db, rows, true);
    if (error.isNotEmpty())
        return error;
    return writeStudioProjectTables (db, rows);
}

const char* searchDocumentPageSql()
{
    return pageSql;
}

juce::String searchDocumentPage (SarnikDatabase& db, const SearchPageRequest& request,
                                 std::vector<SearchDocumentHit>& hits)
{
    hits.clear();
    const auto match = ftsPrefixQuery (request.text);
    if (match.isEmpty())
        return {};
    SarnikDatabase::Statement query (db, pageSql);
    if (query.stmt == nullptr)
        return db.lastError();
    bindText (query.stmt, 1, match);
    bindText (query.stmt, 2, request.kind);
    sqlite3_bind_int (query.stmt, 3, request.firstPage ? 1 : 0);
    sqlite3_bind_double (query.stmt, 4, request.lastScore);
    sqlite3_bind_int64 (query.stmt, 5, (sqlite3_int64) request.lastDocumentId);
    sqlite3_bind_int (query.stmt, 6, searchPageSize);
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step (query.stmt)) == SQLITE_ROW)
    {
        SearchDocumentHit hit;
        hit.documentId = (std::int64_t) sqlite3_column_int64 (query.stmt, 0);
        hit.kind = columnText (query.stmt, 1);
        hit.refId = (std::int64_t) sqlite3_column_int64 (query.stmt, 2);
        hit.name = columnText (query.stmt, 3);
        hit.projectId = (std::int64_t) sqlite3_column_int64 (query.stmt, 4);
        hit.score = sqlite3_column_double (query.stmt, 5);
        hits.push_back (std::move (hit));
    }
    return rc == SQLITE_DONE ? juce::String() : queryErrorText (query.stmt);
}
} // namespace sarnik
