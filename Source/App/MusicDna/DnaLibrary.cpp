#include "App/MusicDna/DnaLibrary.h"

#include "Core/Database/Queries/QueryRows.h"
#include "Core/Database/SarnikDatabase.h"
#include "Core/Formats/NumberText.h"

#include <sqlite3.h>

#include <set>
#include <unordered_set>

namespace sarnik
{

juce::String runReadTransaction (SarnikDatabase& db, const std::function<juce::String()>& body)
{
    if (! db.exec ("BEGIN"))
        return db.lastError();

    const auto text = body();
    // A reader's COMMIT can meet a busy writer once; the second try then passes.
    bool committed = db.exec ("COMMIT");
    if (! committed)
        committed = db.exec ("COMMIT");

    if (text.isNotEmpty())
        return text;
    return committed ? juce::String() : db.lastError();
}

namespace
{
struct ClipSum
{
    std::int64_t sum = 0;
    bool incomplete = false;
};

using ClipProjects = std::unordered_map<std::int64_t, std::int64_t>;
using ProjectSums = std::unordered_map<std::int64_t, ClipSum>;

// One column of clip_analysis summed per project; noteClips, when given, limits
// the rows to those clips, and collectNoteClips gathers the clips above 0.
juce::String sumClipValues (SarnikDatabase& db, const char* sql, const ClipProjects& clipProject, ProjectSums& sums,
                            const std::unordered_set<std::int64_t>* onlyClips,
                            std::unordered_set<std::int64_t>* collectNoteClips)
{
    QueryRows rows (db, sql);
    while (rows.next())
    {
        const auto clipId = rows.int64 (0);
        const auto found = clipProject.find (clipId);
        if (found == clipProject.end())
            continue;
        if (onlyClips != nullptr && onlyClips->count (clipId) == 0)
            continue;
        auto& entry = sums[found->second];
        if (rows.isNull (1))
        {
            entry.incomplete = true;
            continue;
        }
        const auto value = rows.int64 (1);
        entry.sum += value;
        if (collectNoteClips != nullptr && value > 0)
            collectNoteClips->insert (clipId);
    }
    return rows.error();
}

std::optional<std::int64_t> knownSum (const ProjectSums& sums, std::int64_t projectId)
{
    const auto found = sums.find (projectId);
    if (found == sums.end())
        return std::int64_t { 0 };
    if (found->second.incomplete)
        return std::nullopt;
    return found->second.sum;
}

bool isPositiveDigits (const std::string& text)
{
    if (text.empty())
        return false;
    bool nonZero = false;
    for (const char c : text)
    {
        if (c < '0' || c > '9')
            return false;
        nonZero = nonZero || c != '0';
    }
    return nonZero;
}

std::string withoutLeadingZeros (const std::string& digits)
{
    const auto first = digits.find_first_not_of ('0');
    return first == std::string::npos ? std::string ("0") : digits.substr (first);
}
} // namespace

std::string dnaTimeSignature (const std::string& numerator, const std::string& denominator)
{
    if (! isPositiveDigits (numerator) || ! isPositiveDigits (denominator))
        return {};
    return withoutLeadingZeros (numerator) + "/" + withoutLeadingZeros (denominator);
}

juce::String queryDnaProjects (SarnikDatabase& db, std::vector<DnaProject>& projects, const DnaCancelTest& cancelled)
{
    projects.clear();

    ClipProjects clipProject;
    {
        QueryRows rows (db, "SELECT id,project_id FROM clips INDEXED BY idx_clips_project");
        while (rows.next())
            clipProject[rows.int64 (0)] = rows.int64 (1);
        if (rows.failed())
            return rows.error();
    }
    if (cancelled && cancelled())
        return {};

    ProjectSums notes, ticks;
    std::unordered_set<std::int64_t> noteClips;
    if (auto error = sumClipValues (db, "SELECT clip_id,note_count FROM clip_analysis INDEXED BY idx_clip_analysis_note_count",
                                    clipProject, notes, nullptr, &noteClips);
        error.isNotEmpty())
        return error;
    if (cancelled && cancelled())
        return {};

    if (auto error = sumClipValues (db, "SELECT clip_id,used_ticks FROM clip_analysis INDEXED BY idx_clip_analysis_used_ticks",
                                    clipProject, ticks, &noteClips, nullptr);
        error.isNotEmpty())
        return error;
    if (cancelled && cancelled())
        return {};

    std::unordered_map<std::int64_t, std::int64_t> trackCounts;
    {
        QueryRows rows (db, "SELECT project_id,COUNT(*) FROM tracks WHERE content_type LIKE '%notes%' OR content_type "
                            "LIKE '%audio%' GROUP BY project_id");
        while (rows.next())
            trackCounts[rows.int64 (0)] = rows.int64 (1);
        if (rows.failed())
            return rows.error();
    }
    if (cancelled && cancelled())
        return {};

    QueryRows rows (db, "SELECT p.id,p.path,p.source_format,p.source_modified,p.tempo,a.song_key, a.date_in_file,"
                        "u.user_year,u.dna_excluded,p.uid,u.favorite, p.time_sig_num,p.time_sig_den,"
                        "p.time_sig_automated FROM projects p LEFT JOIN user_project_data u ON u.project_uid=p.uid "
                        "LEFT JOIN project_analysis a ON a.project_id=p.id WHERE u.removed_at IS NULL ORDER BY p.id");
    while (rows.next())
    {
        DnaProject project;
        project.id = rows.int64 (0);
        project.path = rows.text (1);
        project.uid = rows.text (9);
        project.sourceFormat = rows.text (2);
        project.sourceModified = rows.int64 (3);
        if (const auto found = trackCounts.find (project.id); found != trackCounts.end())
            project.trackCount = found->second;
        project.noteCount = knownSum (notes, project.id);
        project.usedTicks = knownSum (ticks, project.id);
        if (! rows.isNull (4))
            project.tempo = parseNumberText (rows.text (4));
        project.songKey = rows.optionalText (5);
        project.dateInFile = rows.optionalInt64 (6);
        project.userYear = rows.optionalInt32 (7);
        project.dnaExcluded = rows.int64 (8) == 1;
        project.favorite = rows.int64 (10) == 1;
        project.timeSignatureAutomated = rows.int64 (13) == 1;
        project.timeSignature = dnaTimeSignature (rows.text (11), rows.text (12));
        projects.push_back (std::move (project));
    }
    return rows.error();
}

juce::String firstImportDate (SarnikDatabase& db, std::optional<std::int64_t>& date)
{
    date.reset();
    SarnikDatabase::Statement statement (db, "SELECT MIN(added_at) FROM import_folders");
    if (statement.stmt == nullptr)
        return db.lastError();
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

bool isAbsoluteSamplePath (const std::string& path)
{
    if (path.starts_with ("/") || path.starts_with ("\\\\"))
        return true;
    const auto isAsciiLetter = [] (char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    return path.size() > 2 && isAsciiLetter (path[0]) && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
}

juce::String querySampleRefs (SarnikDatabase& db, const std::vector<std::int64_t>& projectIds,
                              std::unordered_map<std::int64_t, DnaSampleRefs>& sampleRefs,
                              const DnaCancelTest& cancelled)
{
    sampleRefs.clear();
    SarnikDatabase::Statement statement (db, "SELECT sample_key FROM samples WHERE project_id=?1 AND sample_key LIKE 'ext:%'");
    if (statement.stmt == nullptr)
        return db.lastError();

    for (const auto id : projectIds)
    {
        if (cancelled && cancelled())
            return {};
        sqlite3_bind_int64 (statement.stmt, 1, id);
        auto& refs = sampleRefs[id];
        std::set<std::string> absolute;
        int result = SQLITE_ROW;
        while ((result = sqlite3_step (statement.stmt)) == SQLITE_ROW)
        {
            const auto* bytes = reinterpret_cast<const char*> (sqlite3_column_text (statement.stmt, 0));
            const auto length = (std::size_t) sqlite3_column_bytes (statement.stmt, 0);
            const std::string key = bytes != nullptr ? std::string (bytes, length) : std::string();
            const std::string path = key.size() > 4 ? key.substr (4) : std::string();
            if (isAbsoluteSamplePath (path))
                absolute.insert (path);
            else
                ++refs.relativeCount;
        }
        if (result != SQLITE_DONE)
            return queryErrorText (statement.stmt);
        statement.reset();
        refs.absolutePaths.assign (absolute.begin(), absolute.end());
    }
    return {};
}

juce::String queryDnaDevices (SarnikDatabase& db, std::vector<DnaDeviceRow>& devices, const DnaCancelTest& cancelled)
{
    devices.clear();
    QueryRows rows (db, "SELECT d.project_id,d.role,d.plugin_id,d.name_key,d.name,d.format,d.vendor,p.source_format "
                        "FROM project_devices d JOIN projects p ON p.id=d.project_id WHERE d.role IN "
                        "('instrument','audioFX') ORDER BY d.project_id,d.position");
    while (true)
    {
        if (cancelled && cancelled())
            return {};
        if (! rows.next())
            break;
        devices.push_back ({rows.int64 (0), rows.text (1), rows.text (2), rows.text (3), rows.text (4), rows.text (5),
                            rows.text (6), rows.text (7)});
    }
    return rows.error();
}

} // namespace sarnik
