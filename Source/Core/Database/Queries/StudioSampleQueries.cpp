// The sample side of the studio snapshot: the search items and which of them
// play each sample, one row per sample key with its file facts, and the keys
// each item plays. A sample reaches a clip directly or through inner clips,
// whose chain of parents ends at an outer clip.

#include "Core/Database/Queries/QueryRows.h"
#include "Core/Database/Queries/SoundKeyColumns.h"
#include "Core/Database/Queries/StudioQueries.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>
#include <unordered_set>

namespace sarnik::SarnikStudioQueries
{
namespace
{
// A fragment to follow a select list and FROM. It already ends in a WHERE, so further conditions
// need AND. Presence is judged by the project of the instrument use itself, not by that of its
// sample.
const char* presentInstrumentUses = "instrument_samples i JOIN projects p ON p.id=i.project_id LEFT JOIN "
                                    "user_project_data u ON u.project_uid=p.uid WHERE u.removed_at IS NULL";

/** Per project, the names of the calculations it recorded at their current versions. */
juce::String currentCalcsByProject (SarnikDatabase& db, std::map<std::int64_t, std::set<std::string>>& current)
{
    std::map<std::string, std::int32_t, std::less<>> versions;
    for (const auto& calc : calcVersions())
        versions[calc.name] = calc.version;

    QueryRows rows (db, "SELECT project_id, calc_name, calc_version FROM project_calcs");
    while (rows.next())
    {
        auto name = rows.text (1);
        // Only an equal version counts: with version 3 now, a recorded 2 or 4 is left out, as is a
        // name calcVersions does not list. A project with nothing current gets no entry at all.
        if (const auto found = versions.find (name); found != versions.end() && found->second == rows.int32 (2))
            current[rows.int64 (0)].insert (std::move (name));
    }
    return rows.error();
}

// Orders whole label lists so that they can be map keys. Two lists are the same key only when they
// hold the same tags in the same order.
struct TagListOrder
{
    bool operator() (const std::vector<StudioTypeTag>& a, const std::vector<StudioTypeTag>& b) const
    {
        return std::lexicographical_compare (a.begin(), a.end(), b.begin(), b.end(),
                                             [] (const StudioTypeTag& x, const StudioTypeTag& y)
                                             { return std::tie (x.key, x.source) < std::tie (y.key, y.source); });
    }
};

// Splits the comma-joined ids of GROUP_CONCAT. For "12,7" the first piece ends at 2 and gives 12,
// the second starts at 3 and gives 7, and start becomes 5, past the size of 4, which ends the
// loop. An empty text gives no ids.
std::vector<std::int64_t> idList (const std::string& text)
{
    std::vector<std::int64_t> ids;
    std::size_t start = 0;
    while (start <= text.size() && !text.empty())
    {
        // Without a further comma find gives npos, which min cuts to the text's end, so the last
        // piece is read like the others.
        const auto end = std::min (text.find (',', start), text.size());
        const auto piece = text.substr (start, end - start);
        char* stop = nullptr;
        const auto value = std::strtoll (piece.c_str(), &stop, 10);
        // The number must fill the whole piece: "7x" and an empty piece are dropped, not read as 7
        // or 0.
        if (!piece.empty() && stop != nullptr && *stop == '\0')
            ids.push_back ((std::int64_t)value);
        start = end + 1;
    }
    return ids;
}

// Gives a column's text without a copy, so that the text pool can be asked first. The view ends
// with the statement's next step.
std::string_view viewOf (const QueryRows& rows, int column)
{
    const auto* text = reinterpret_cast<const char*> (sqlite3_column_text (rows.row(), column));
    return text == nullptr ? std::string_view() : std::string_view (text, (std::size_t) sqlite3_column_bytes (rows.row(), column));
}

/** A file fact of the sample's project: the stored value when its calculation is
    current, else the stored reason when current, else the not-recorded reason. */
void readFact (const QueryRows& rows, int column, int reasonColumn, const std::set<std::string>& current,
               const char* calc, std::optional<double>& value, std::optional<ValueOrigin>& origin, ValueOrigin source,
               SharedText& reason, SharedTextPool& texts)
{
    // A value stored by a calculation that is not current is passed over even when the column is
    // filled. Either value and origin are set or the reason is, never both.
    const bool recorded = current.count (calc) > 0;
    if (recorded && !rows.isNull (column))
    {
        value = rows.real (column);
        origin = source;
        return;
    }
    reason = recorded ? texts.get (viewOf (rows, reasonColumn)) : texts.get (notRecordedReason (calc));
}
} // namespace

std::string pathInsideArchive (const std::string& path, const std::string& archive)
{
    // With the archive "kits/a.zip", ten characters long, "kits/a.zip/snare.wav" has its separator
    // at index 10 and gives "snare.wav". "kits/a.zipped/x" has a "p" there and stays whole, and so
    // does a path with nothing after the separator.
    if (path.size() > archive.size() + 1 && path.compare (0, archive.size(), archive) == 0 &&
        (path[archive.size()] == '/' || path[archive.size()] == '\\'))
        return path.substr (archive.size() + 1);
    return path;
}

const char* innerOuterSql()
{
    // Each climb row pairs the starting clip with one ancestor and goes on only while that
    // ancestor is inner. For clip 9 inside inner clip 5 inside outer clip 2 it gives (9,5) and
    // (9,2), and inner_outer keeps (9,2). A chain that ends without an outer clip gives no row
    // there.
    return "WITH RECURSIVE climb (clip_id, up_id) AS ( SELECT DISTINCT c.id,c.parent_clip_id FROM contents x JOIN "
           "clips c ON c.id=x.clip_id WHERE x.sample_id IS NOT NULL AND c.placement='inner' UNION ALL SELECT "
           "climb.clip_id,par.parent_clip_id FROM climb JOIN clips par ON par.id=climb.up_id WHERE "
           "par.placement='inner'), inner_outer (clip_id, outer_id) AS ( SELECT climb.clip_id,climb.up_id FROM climb "
           "JOIN clips r ON r.id=climb.up_id WHERE r.placement<>'inner')";
}

juce::String queryStudioSampleLinks (SarnikDatabase& db, std::vector<SearchItem>& items, SampleItems& sampleItems)
{
    items.clear();
    sampleItems.clear();

    // The outer clips of present projects. The link read below does not look at projects or
    // removal itself, so this set does that filtering and must be complete before it runs.
    std::unordered_set<std::int64_t> listed;
    {
        QueryRows rows (db, "SELECT c.id,c.project_id,c.track_id FROM clips c JOIN projects p ON p.id=c.project_id "
                            "LEFT JOIN user_project_data u ON u.project_uid=p.uid WHERE c.placement<>'inner' AND "
                            "u.removed_at IS NULL ORDER BY c.id");
        while (rows.next())
        {
            items.push_back ({rows.int64 (0), rows.int64 (1), rows.int64 (2)});
            listed.insert (rows.int64 (0));
        }
        if (rows.failed())
            return rows.error();
    }
    {
        // An outer clip has no inner_outer row and stands for itself through COALESCE. An inner
        // clip without an outer ancestor also falls back to its own id, which is not in the set
        // and drops out. DISTINCT leaves one link when a clip plays a sample several times.
        // INDEXED BY makes the statement fail to prepare if that index is gone.
        const auto sql = std::string (innerOuterSql()) +
                         " SELECT DISTINCT x.sample_id,COALESCE(io.outer_id,x.clip_id) FROM contents x INDEXED BY "
                         "idx_contents_sample LEFT JOIN inner_outer io ON io.clip_id=x.clip_id WHERE x.sample_id IS "
                         "NOT NULL";
        QueryRows rows (db, sql.c_str());
        while (rows.next())
            if (listed.count (rows.int64 (1)) > 0)
                sampleItems[rows.int64 (0)].push_back (rows.int64 (1));
        if (rows.failed())
            return rows.error();
    }

    const auto sql =
        std::string ("SELECT i.id,i.project_id,COALESCE(i.track_id,0),i.sample_id FROM ") + presentInstrumentUses;
    QueryRows rows (db, sql.c_str());
    while (rows.next())
    {
        // Each instrument use is an item of its own: use 5 becomes 281474976710661, well above the
        // range clip ids are expected in.
        const auto itemId = rows.int64 (0) + instrumentItemOffset;
        items.push_back ({itemId, rows.int64 (1), rows.int64 (2)});
        sampleItems[rows.int64 (3)].push_back (itemId);
    }
    return rows.error();
}

juce::String querySampleKeys (SarnikDatabase& db, const SampleItems& sampleItems, ItemSampleKeys& itemSampleKeys)
{
    itemSampleKeys.clear();
    QueryRows rows (db, "SELECT id,sample_key FROM samples WHERE sample_key IS NOT NULL");
    // The statement runs over all keyed samples and the map picks those in use, which spares a
    // query per item.
    while (rows.next())
        if (const auto found = sampleItems.find (rows.int64 (0)); found != sampleItems.end())
        {
            const auto key = rows.text (1);
            for (const auto item : found->second)
                itemSampleKeys[item].push_back (key);
        }
    return rows.error();
}

juce::String queryStudioSamples (SarnikDatabase& db, std::vector<StudioSampleRow>& rows)
{
    rows.clear();

    // Read before the main statement, because each row needs it to choose between a stored value
    // and a reason; a failure here returns with no rows.
    std::map<std::int64_t, std::set<std::string>> current;
    if (auto error = currentCalcsByProject (db, current); error.isNotEmpty())
        return error;

    // used_all holds clip uses with a NULL use_id and instrument uses with a NULL clip_id. COUNT
    // skips NULLs, so each kind is counted apart: a key played twice in clip 2 and by one
    // instrument gives clip_count 1 and instrument_count 1. The file facts come from the samples
    // row with the smallest id. The select list is read by position below, so a new column belongs
    // at its end.
    const auto sql =
        std::string (innerOuterSql()) +
        ", used_samples AS ( SELECT s.id AS sample_id,s.project_id,s.sample_key,COALESCE(io.outer_id,c.id) AS "
        "clip_id FROM samples s JOIN contents x ON x.sample_id=s.id JOIN clips c ON c.id=x.clip_id LEFT JOIN "
        "inner_outer io ON io.clip_id=c.id JOIN projects p ON p.id=s.project_id LEFT JOIN user_project_data u ON "
        "u.project_uid=p.uid WHERE (c.placement<>'inner' OR io.outer_id IS NOT NULL) AND u.removed_at IS NULL)"
        ", used_all AS (SELECT sample_id,project_id,sample_key,clip_id,NULL AS use_id FROM used_samples UNION ALL "
        "SELECT s.id,s.project_id,s.sample_key,NULL,i.id FROM instrument_samples i JOIN samples s ON "
        "s.id=i.sample_id JOIN projects p ON p.id=s.project_id LEFT JOIN user_project_data u ON "
        "u.project_uid=p.uid WHERE u.removed_at IS NULL)"
        ", grouped AS (SELECT sample_key,MIN(sample_id) AS first_id,COUNT(use_id) AS instrument_count, "
        "COUNT(DISTINCT clip_id) AS clip_count,COUNT(DISTINCT project_id) AS project_count, "
        "GROUP_CONCAT(DISTINCT project_id) AS project_ids FROM used_all GROUP BY sample_key)"
        " SELECT s.id,s.project_id,s.sample_key,p.uid,p.path,s.path,COALESCE(s.external,''),s.file_name, "
        "sa.header_duration_seconds,sa.tempo_from_name,sa.key_from_name, COALESCE(sa.header_reason,''),"
        "COALESCE(sa.tempo_from_name_reason,''),COALESCE(sa.key_from_name_reason,''),g.clip_count,"
        "g.project_count,g.project_ids,kf.key_fits,kf.reason,g.instrument_count,s.archive FROM grouped g JOIN "
        "samples s ON s.id=g.first_id JOIN projects p ON p.id=s.project_id LEFT JOIN sample_analysis sa ON "
        "sa.sample_id=s.id LEFT JOIN sample_key_fits kf ON kf.sample_key=g.sample_key AND kf.calc_version=?1 "
        "ORDER BY s.sample_key";

    SharedTextPool texts;
    {
        // Stands in for a project without current calculations, so that calcs can be a reference
        // in both cases and no set is copied per row.
        static const std::set<std::string> none;
        QueryRows query (db, sql.c_str());
        query.bind (currentCalcVersion (sampleKeyFitsCalc));
        while (query.next())
        {
            StudioSampleRow row;
            row.id = query.int64 (0);
            row.projectId = query.int64 (1);
            row.sampleKey = query.text (2);
            row.projectUid = texts.get (viewOf (query, 3));
            row.containerPath = texts.get (viewOf (query, 4));
            row.path = query.text (5);
            row.external = texts.get (viewOf (query, 6));
            row.fileName = query.text (7);

            const auto found = current.find (row.projectId);
            const auto& calcs = found != current.end() ? found->second : none;
            readFact (query, 8, 11, calcs, audioHeaderCalc, row.headerDuration, row.headerOrigin, ValueOrigin::file,
                      row.headerReason, texts);
            readFact (query, 9, 12, calcs, "tempo-aus-dateiname", row.tempoFromName, row.tempoOrigin,
                      ValueOrigin::filename, row.tempoReason, texts);
            // The same three cases as readFact, written out because the key is a shared text and
            // not a number.
            if (calcs.count ("tonart-aus-dateiname") > 0)
            {
                if (!query.isNull (10))
                {
                    row.keyFromName = texts.get (viewOf (query, 10));
                    row.keyOrigin = ValueOrigin::filename;
                }
                else
                {
                    row.keyReason = texts.get (viewOf (query, 13));
                }
            }
            else
            {
                row.keyReason = texts.get (notRecordedReason ("tonart-aus-dateiname"));
            }

            row.clipCount = query.int64 (14);
            row.projectCount = query.int64 (15);
            row.instrumentCount = query.int64 (19);
            // Reads from column 17 on, where key_fits and its reason lie. Both are NULL when the
            // key has no fits row at the bound version.
            row.soundKeyFits = readSoundKeyColumns (query.row(), 17);
            row.projectIds = idList (query.text (16));
            row.sampleTypeCurrent = calcs.count ("sample-typ") > 0;

            // Runs after the plain path and container are set, since it cuts the stored path and
            // replaces the project file by the archive.
            if (const auto archive = query.text (20); !archive.empty())
            {
                row.path = pathInsideArchive (row.path, archive);
                row.containerPath = texts.get (archive);
                row.external = {};
            }
            rows.push_back (std::move (row));
        }
        // Done before the failure check, so rows kept after an error are trimmed too.
        rows.shrink_to_fit();
        if (query.failed())
            return query.error();
    }

    // Labels are stored per samples id, and only the id that stands for its key is listed here.
    // Labels of other samples rows with the same key are therefore not taken. Indices are used, so
    // rows must not be reordered from here on.
    std::unordered_map<std::int64_t, std::size_t> position;
    for (std::size_t i = 0; i < rows.size(); ++i)
        position.emplace (rows[i].id, i);

    // The labels of each row in the order they come, then one shared list per distinct list.
    std::vector<std::pair<std::size_t, StudioTypeTag>> tags;
    QueryRows labels (db, "SELECT sample_id,label,source FROM sample_labels");
    while (labels.next())
        if (const auto found = position.find (labels.int64 (0)); found != position.end())
            tags.push_back ({found->second, {labels.text (1), labels.text (2)}});
    // Brings the tags of one row together. The sort has to be stable to keep them in the order
    // they were read, which is part of what makes two lists equal.
    std::stable_sort (tags.begin(), tags.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });
    std::map<std::vector<StudioTypeTag>, Shared<std::vector<StudioTypeTag>>, TagListOrder> lists;
    // The inner loop moves i past all tags of one row, so this loop has no step of its own.
    for (std::size_t i = 0; i < tags.size();)
    {
        std::vector<StudioTypeTag> list;
        const auto at = tags[i].first;
        for (; i < tags.size() && tags[i].first == at; ++i)
            list.push_back (std::move (tags[i].second));
        // Rows with equal lists get the same shared object; only a list not met before is stored
        // anew.
        auto shared = lists.find (list);
        if (shared == lists.end())
            shared = lists.emplace (list, Shared<std::vector<StudioTypeTag>> (list)).first;
        rows[at].labels = shared->second;
    }
    return labels.error();
}

} // namespace sarnik::SarnikStudioQueries
