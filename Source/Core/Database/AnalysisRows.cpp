/*
 * Writes the rows that describe a stored project beyond its tree: devices, search documents,
 * analysis values, labels and calculation records. writeAnalysisRows runs its steps in a fixed
 * order and stops at the first error; an empty error text means success. Label lists of clips and
 * calculation lists are stored as shared sets: analysisSetKeys turns a list into a sorted text
 * key, findOrAddSet looks the key up or adds the set with its entries, and a link row names the
 * set's id. Search documents can instead be gathered on the connection and written together by
 * writePendingSearchDocuments.
 */
#include "Core/Database/AnalysisRows.h"

#include "Core/Database/RowWriter.h"
#include "Core/Database/SchemaSteps.h"
#include "Core/Model/CalcVersions.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <string_view>
#include <tuple>
#include <type_traits>

namespace sarnik
{
namespace
{
juce::String utf8 (const std::string& text)
{
    return juce::String::fromUTF8 (text.data(), (int)text.size());
}

// Fills two neighbouring columns, a value and its reason: a known value binds (value, NULL), an
// unknown one (NULL, reason). A statement must therefore list the reason column directly after the
// value column, and one call uses up two parameters.
template <typename T> void bindValueOrReason (RowWriter& row, const Known<T>& value)
{
    if (value.known)
    {
        // The branch is chosen at compile time; whatever is neither text nor floating point is
        // cast to a 64-bit integer.
        if constexpr (std::is_same_v<T, std::string>)
            row.bindString (value.value);
        else if constexpr (std::is_floating_point_v<T>)
            row.bindReal (value.value);
        else
            row.bindInt ((juce::int64)value.value);
        row.bindNull();
    }
    else
    {
        row.bindNull().bindString (value.reason);
    }
}

/** The projects as the JSON list the search document statements read. */
std::string projectList (const std::vector<juce::int64>& projectIds)
{
    std::string list = "[";
    // The list is longer than its opening bracket from the second id on, which is when a comma is
    // due: ids 7 and 12 give [7,12], no ids give [].
    for (const auto id : projectIds)
        list += (list.size() > 1 ? "," : "") + std::to_string (id);
    return list + "]";
}

/** The error when a row of the listed projects that may become a search document has an
    id that its coded document id cannot hold; empty when all fit. */
juce::String checkSearchRefIds (SarnikDatabase& connection, const std::vector<juce::int64>& projectIds,
                                const std::string& list)
{
    // A coded id is the ref id times 4 plus a kind code, so the range is bounded on both sides of
    // zero.
    for (const auto id : projectIds)
        if (id > schema::searchRefIdLimit || id < -schema::searchRefIdLimit)
            return "Projektnummer zu gross fuer die Suche: " + juce::String (id);
    // ?1 and ?2 recur in all three branches but are bound once. One row out of range is enough to
    // refuse the whole list, hence LIMIT 1.
    SarnikDatabase::Statement query (
        connection,
        "SELECT id FROM tracks WHERE project_id IN (SELECT value FROM json_each (?1)) AND id NOT BETWEEN -?2 AND ?2 "
        "UNION ALL SELECT id FROM clips WHERE project_id IN (SELECT value FROM json_each (?1)) AND id NOT BETWEEN -?2 "
        "AND ?2 UNION ALL SELECT id FROM samples WHERE project_id IN (SELECT value FROM json_each (?1)) AND id NOT "
        "BETWEEN -?2 AND ?2 LIMIT 1");
    if (query.stmt == nullptr)
        return connection.lastError();
    // SQLITE_STATIC makes SQLite keep the pointer instead of copying the text, so the list must
    // stay unchanged until the query is done; the caller's string outlives it.
    sqlite3_bind_text (query.stmt, 1, list.data(), (int) list.size(), SQLITE_STATIC);
    sqlite3_bind_int64 (query.stmt, 2, (sqlite3_int64) schema::searchRefIdLimit);
    const int rc = sqlite3_step (query.stmt);
    if (rc == SQLITE_ROW)
        return "Zeilennummer zu gross fuer die Suche: " + juce::String ((juce::int64) sqlite3_column_int64 (query.stmt, 0));
    // No row means that the ids fit. A result that is neither a row nor the end is a failed query
    // and must not pass as a fit.
    return rc == SQLITE_DONE ? juce::String() : queryErrorText (query.stmt);
}

/** The search documents of the projects listed in `projectIds`. */
juce::String insertSearchDocuments (SarnikDatabase& connection, const std::vector<juce::int64>& projectIds)
{
    // Each document's id is its ref id * 4 + the code of its kind (see searchRefIdLimit).
    // One statement for all kinds and projects, in the order of the ids: the word indexes
    // write what they gathered at the end of every statement and before an id lower than
    // the last, and each made small segments by the many.
    static const char* const documentsSql =
        "INSERT INTO search_documents (id, project_id, kind, ref_id, name) "
        "SELECT id * 4, id, 'project', id, title FROM projects "
        "WHERE id IN (SELECT value FROM json_each (?1)) AND title IS NOT NULL AND title <> '' "
        "UNION ALL SELECT id * 4 + 1, project_id, 'track', id, name FROM tracks "
        "WHERE project_id IN (SELECT value FROM json_each (?1)) AND name IS NOT NULL AND name <> '' "
        "UNION ALL SELECT id * 4 + 2, project_id, 'clip', id, name FROM clips "
        "WHERE project_id IN (SELECT value FROM json_each (?1)) AND placement <> 'inner' AND name IS NOT NULL "
        "AND name <> '' "
        "UNION ALL SELECT id * 4 + 3, project_id, 'sample', id, file_name FROM samples "
        "WHERE project_id IN (SELECT value FROM json_each (?1)) AND file_name <> '' ORDER BY 1";

    // The ids are checked for all the projects at once: a shared transaction that fails
    // here runs its jobs again one by one, and only the project at fault fails.
    const auto list = projectList (projectIds);
    // This has to come before the insert, which multiplies the ids without checking them.
    if (auto error = checkSearchRefIds (connection, projectIds, list); error.isNotEmpty())
        return error;
    // Ref id 7 gives 28 as a project, 29 as a track, 30 as a clip and 31 as a sample, so equal row
    // ids of different tables stay apart. Rows without a name get no document, and that is not an
    // error.
    RowWriter row (connection, documentsSql);
    return row.bindString (list).run() ? juce::String() : row.firstError;
}

// While the connection is collecting, the project id is merely noted and success returned; range
// and insert errors then surface in writePendingSearchDocuments. In both cases the documents are
// selected from the tables, so the project, its tracks, clips and samples must have their rows
// before the insert runs.
juce::String writeSearchDocuments (SarnikDatabase& connection, const Project&, const StoredRowIds& ids)
{
    auto& pending = connection.pendingSearchDocuments;
    if (pending.collecting)
    {
        pending.projectIds.push_back (ids.projectId);
        return {};
    }
    return insertSearchDocuments (connection, { ids.projectId });
}

// One statement is bound afresh for each record. Its nine parameters follow the column list: the
// sample id, two pairs of value and reason, three header facts and the one reason these share.
juce::String writeSampleAnalysis (SarnikDatabase& connection, const Project& project, const StoredRowIds& ids)
{
    const auto& records = project.sampleAnalyses;
    if (records.empty())
        return {};

    RowWriter row (connection,
                   "INSERT INTO sample_analysis (sample_id, tempo_from_name, tempo_from_name_reason, key_from_name, "
                   "key_from_name_reason, header_duration_seconds, header_channels, header_sample_rate, "
                   "header_reason) VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9)");

    for (const auto& record : records)
    {
        const auto sample = ids.sampleIds.find (record.path);
        if (sample == ids.sampleIds.end())
            return "Analysewert fuer ein unbekanntes Sample: " + utf8 (record.path);

        row.bindInt (sample->second);
        bindValueOrReason (row, record.nameTempo);
        bindValueOrReason (row, record.nameKey);

        // The header facts are stored together or not at all. With a known duration of 2.5 seconds
        // but unknown channels, all three columns become NULL and the reason given for the
        // channels is kept.
        if (record.headerDuration.known && record.headerChannels.known && record.headerSampleRate.known)
        {
            row.bindReal (record.headerDuration.value)
                .bindInt (record.headerChannels.value)
                .bindInt (record.headerSampleRate.value)
                .bindNull();
        }
        else
        {
            // The reason of the first fact that is missing.
            const auto& reason = !record.headerDuration.known   ? record.headerDuration.reason
                                 : !record.headerChannels.known ? record.headerChannels.reason
                                                                : record.headerSampleRate.reason;
            row.bindNull().bindNull().bindNull().bindString (reason);
        }

        if (!row.run())
            return row.firstError;
    }
    return {};
}

juce::String writeProjectAnalysis (SarnikDatabase& connection, const Project& project, const StoredRowIds& ids)
{
    RowWriter row (connection,
                   "INSERT INTO project_analysis (project_id, song_key, song_key_reason, declared_key, "
                   "declared_key_reason, date_in_file, date_in_file_kind, date_in_file_reason, bar_offset, "
                   "bar_offset_reason) VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10)");

    row.bindInt (ids.projectId);
    bindValueOrReason (row, project.songKey);
    bindValueOrReason (row, project.declaredKey);
    // The date spans three columns, so bindValueOrReason does not fit: a known date binds seconds,
    // kind and NULL, an unknown one NULL, NULL and the reason. Both branches must bind three
    // values, or the bar offset would land in the wrong columns.
    if (project.dateInFile.known)
        row.bindInt (project.dateInFile.seconds)
            .bindText (project.dateInFile.kind == DateInFile::createdKind ? "angelegt" : "gespeichert")
            .bindNull();
    else
        row.bindNull().bindNull().bindString (project.dateInFile.reason);
    bindValueOrReason (row, project.barOffset);

    return row.run() ? juce::String() : row.firstError;
}

/** One entry of a shared set's key: ',' unless first, the name's byte length, ':', the
    name, '@' and the rest; the schema steps build the same keys. */
void appendSetKeyEntry (std::string& key, const std::string& name, const std::string& rest)
{
    // Name "ab" with rest "3", then "c" with "1", give 2:ab@3,1:c@1. The length lets a name
    // contain ',' or '@' without being taken for a separator. Stored sets are found by comparing
    // this text, so a changed format would no longer match them.
    key.append (key.empty() ? "" : ",").append (std::to_string (name.size())).append (":").append (name).append ("@")
        .append (rest);
}

/** The id of the shared set stored under `key`: found by `findSql` (the key as ?1), else added
    by `insertSql` (the key as ?1) and filled by addEntries (its new id). Empty, or the error. */
template <typename AddEntries>
juce::String findOrAddSet (SarnikDatabase& connection, const char* findSql, const char* insertSql,
                           const std::string& key, AddEntries&& addEntries, juce::int64& setId)
{
    // Zero stands for "not found" below; SQLite starts the row ids it assigns itself at 1.
    setId = 0;
    {
        SarnikDatabase::Statement find (connection, findSql);
        if (find.stmt == nullptr)
            return connection.lastError();
        // The key is bound without a copy, so it has to stay unchanged while the lookup runs.
        sqlite3_bind_text (find.stmt, 1, key.c_str(), (int) key.size(), SQLITE_STATIC);
        const auto rc = sqlite3_step (find.stmt);
        if (rc == SQLITE_ROW)
            setId = sqlite3_column_int64 (find.stmt, 0);
        else if (rc != SQLITE_DONE)
            return connection.lastError();
    }
    if (setId != 0)
        return {};

    RowWriter set (connection, insertSql);
    set.bindKeptString (key);
    if (! set.run())
        return set.firstError;
    // Must be read before addEntries runs, whose inserts may change the connection's last row id.
    // If adding the entries fails, setId is already filled, so callers have to look at the error
    // first.
    setId = connection.lastInsertRowId();
    return addEntries (setId);
}

/** Each labelled clip names the stored set of its labels. */
juce::String writeClipLabelSets (SarnikDatabase& connection, const AnalysisSetKeys& keys, const StoredRowIds& ids)
{
    struct ClipSet
    {
        juce::int64 clipId;
        juce::int64 setId;
    };
    std::vector<ClipSet> rows;
    // Sets already resolved in this call, as pointers to their keys with their row ids. Three
    // clips with equal labels thus cause one lookup in label_sets, not three. The pointers lead
    // into `keys`, which must not change meanwhile.
    std::vector<std::pair<const std::string*, juce::int64>> setsMet;
    // Key i belongs to outer clip i, so both lists must be in the same clip order. Whatever the
    // longer list has beyond the shorter one is ignored.
    const auto labelledClips = std::min (keys.clipLabels.size(), ids.outerClipIds.size());
    for (std::size_t i = 0; i < labelledClips; ++i)
    {
        const auto& set = keys.clipLabels[i];
        // A clip without labels gets no clip_label_sets row at all, rather than a link to an empty
        // set.
        if (set.key.empty())
            continue;
        auto met = std::find_if (setsMet.begin(), setsMet.end(), [&] (const auto& m) { return *m.first == set.key; });
        if (met == setsMet.end())
        {
            // findOrAddSet calls this just for a set that was not stored yet, and does so before
            // it returns, so the captured references still hold.
            const auto addEntries = [&] (juce::int64 setId)
            {
                const auto bindEntry = [&] (RowWriter& row, std::size_t index)
                { row.bindInt (setId).bindKeptString (set.labels[index].label).bindKeptString (set.labels[index].source); };
                return writeRowsInSmallGroups (connection, "INSERT INTO label_set_entries (set_id, label, source)", 3,
                                               set.labels.size(), bindEntry);
            };
            juce::int64 setId = 0;
            if (auto error = findOrAddSet (connection, "SELECT id FROM label_sets WHERE labels = ?1",
                                           "INSERT INTO label_sets (labels) VALUES (?1)", set.key, addEntries, setId);
                error.isNotEmpty())
                return error;
            // Noted only after success, so a later clip with the same key can rely on the id.
            setsMet.emplace_back (&set.key, setId);
            met = setsMet.end() - 1;
        }
        rows.push_back ({ ids.outerClipIds[i], met->second });
    }
    // The links are written after the loop, when the sets they name have their rows and ids.
    const auto bindClip = [&] (RowWriter& row, std::size_t index)
    { row.bindInt (rows[index].clipId).bindInt (rows[index].setId); };
    return writeRowsInSmallGroups (connection, "INSERT INTO clip_label_sets (clip_id, set_id)", 2, rows.size(), bindClip);
}

// Unlike those of clips, the labels of samples are stored directly, one row per sample and label.
// A path without a row id is skipped here; within writeAnalysisRows, writeSampleAnalysis has
// already refused such a record.
juce::String writeLabels (SarnikDatabase& connection, const Project& project, const StoredRowIds& ids,
                          const AnalysisSetKeys& keys)
{
    if (auto error = writeClipLabelSets (connection, keys, ids); error.isNotEmpty())
        return error;

    // Flattens the nested records so that a single index finds both the sample's row id and the
    // label. The pointers lead into the project, which must stay unchanged until the rows are
    // written.
    std::vector<std::pair<juce::int64, const RoleLabel*>> rows;
    for (const auto& record : project.sampleAnalyses)
        if (const auto sample = ids.sampleIds.find (record.path); sample != ids.sampleIds.end())
            for (const auto& label : record.labels)
                rows.emplace_back (sample->second, &label);
    const auto bindLabel = [&] (RowWriter& row, std::size_t index)
    {
        const auto* label = rows[index].second;
        row.bindInt (rows[index].first).bindKeptString (label->label).bindKeptString (label->source);
    };
    return writeRowsInSmallGroups (connection, "INSERT INTO sample_labels (sample_id, label, source)", 3, rows.size(),
                                   bindLabel);
}

/** The calculations in key order (by name, in model order among equal names) and their key. */
CalcSetKey calcSetKeyOf (std::vector<std::pair<std::string, juce::int64>> calcs)
{
    CalcSetKey set;
    // Sorting by name makes the key independent of the model order: (b, 2), (a, 1) and (a, 1), (b,
    // 2) both give 1:a@1,1:b@2. Equal names keep their order, so for them the model order still
    // shows in the key.
    std::stable_sort (calcs.begin(), calcs.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [name, version] : calcs)
        appendSetKeyEntry (set.key, name, std::to_string (version));
    // Moved only after the key is built, because the loop above reads the names from `calcs`.
    set.calcs = std::move (calcs);
    return set;
}

/** The set of the calculations (found by its key or stored with its entries), and the
    project's row naming it, computed at the given time. */
juce::String storeCalcSet (SarnikDatabase& connection, juce::int64 projectId, const CalcSetKey& set,
                           juce::int64 computedAt)
{
    // A project without calculations gets neither a set nor a project_calc_sets row, and this
    // counts as success.
    if (set.calcs.empty())
        return {};

    const auto addEntries = [&] (juce::int64 setId)
    {
        const auto bindEntry = [&] (RowWriter& row, std::size_t index)
        {
            const auto& [name, version] = set.calcs[index];
            row.bindInt (setId).bindKeptString (name).bindInt (version);
        };
        return writeRowsInSmallGroups (connection, "INSERT INTO calc_set_entries (set_id, calc_name, calc_version)", 3,
                                       set.calcs.size(), bindEntry);
    };
    juce::int64 setId = 0;
    // Found by its key, else stored with its entries: most projects share one.
    if (auto error = findOrAddSet (connection, "SELECT id FROM calc_sets WHERE calcs = ?1",
                                   "INSERT INTO calc_sets (calcs) VALUES (?1)", set.key, addEntries, setId);
        error.isNotEmpty())
        return error;

    // The time belongs to the project's link and not to the set, so projects computed at different
    // times can still share one set.
    RowWriter row (connection, "INSERT INTO project_calc_sets (project_id, set_id, computed_at) VALUES (?1,?2,?3)");
    row.bindInt (projectId).bindInt (setId).bindInt (computedAt);
    return row.run() ? juce::String() : row.firstError;
}
} // namespace

// Runs the range check and the insert for the whole gathered list. One id out of range therefore
// refuses the documents of all the projects in it; an empty list succeeds without a statement.
juce::String writePendingSearchDocuments (SarnikDatabase& connection)
{
    const auto& projectIds = connection.pendingSearchDocuments.projectIds;
    return projectIds.empty() ? juce::String() : insertSearchDocuments (connection, projectIds);
}

// Stores a set holding this single calculation, or finds it, and links the project to it. Its two
// refusals, for a null name and for a name the project already has, are worded like SQLite's own
// constraint messages.
juce::String writeProjectCalc (SarnikDatabase& connection, juce::int64 projectId, const char* name, int version,
                               juce::int64 computedAt)
{
    // Straight into the set tables, as the view's insert trigger writes them: its checks and
    // inserts, each reading the table it writes, were a twentieth of a small project's store.
    if (name == nullptr)
        return "Zeile nicht geschrieben: NOT NULL constraint failed: project_calcs.calc_name";
    // The null check has to come first, as a std::string cannot be built from a null pointer.
    const std::string calcName (name);
    {
        // Searches the entries of the sets that the project already names. The version plays no
        // part: a project holding the calculation at version 1 is refused version 2 as well.
        SarnikDatabase::Statement held (connection, "SELECT 1 FROM project_calc_sets k JOIN calc_set_entries h "
                                                    "ON h.set_id = k.set_id WHERE k.project_id = ?1 AND h.calc_name = ?2");
        if (held.stmt == nullptr)
            return connection.lastError();
        sqlite3_bind_int64 (held.stmt, 1, projectId);
        sqlite3_bind_text (held.stmt, 2, calcName.c_str(), (int) calcName.size(), SQLITE_STATIC);
        const auto rc = sqlite3_step (held.stmt);
        if (rc == SQLITE_ROW)
            return "Zeile nicht geschrieben: UNIQUE constraint failed: project_calcs.project_id, project_calcs.calc_name";
        // Neither a row nor the end means that the lookup failed, which must not be read as "not
        // held yet".
        if (rc != SQLITE_DONE)
            return connection.lastError();
    }
    return storeCalcSet (connection, projectId, calcSetKeyOf ({ { calcName, (juce::int64) version } }), computedAt);
}

juce::String writeProjectDevices (SarnikDatabase& connection, const Project& project, const StoredRowIds& ids,
                                 const std::function<std::string (const ProjectDevice&)>& nameKeyOf)
{
    const auto& devices = project.devices;
    if (devices.empty())
        return {};

    // The keys live beside the model until the rows are written, so that no text is copied.
    std::vector<std::string> nameKeys;
    // Completed before the first row is bound, with key i belonging to device i; the strings then
    // stay where they are until the write is over.
    nameKeys.reserve (devices.size());
    for (const auto& device : devices)
        nameKeys.push_back (nameKeyOf (device));

    // Binds 14 values in the order of the column list below. Each optional field must bind exactly
    // one value, a NULL if need be, or the columns after it would shift.
    const auto bindDevice = [&] (RowWriter& row, std::size_t index)
    {
        const auto& device = devices[index];
        row.bindInt (ids.projectId);

        // A device that names no track and one whose track has no row id both end up at end(), and
        // so both bind NULL.
        const auto track = device.track.has_value() ? ids.trackIds.find (*device.track) : ids.trackIds.end();
        if (track != ids.trackIds.end())
            row.bindInt (track->second);
        else
            row.bindNull();

        // The position is the device's index in the model, counted from 0 across the whole project
        // and not per track.
        row.bindKeptString (device.channel).bindInt ((juce::int64)index);
        if (device.slot.has_value())
            row.bindInt (*device.slot);
        else
            row.bindNull();
        row.bindKeptString (device.format).bindKeptOptionalString (device.role);
        if (device.enabled.has_value())
            row.bindInt (*device.enabled ? 1 : 0);
        else
            row.bindNull();
        row.bindKeptString (device.name)
            .bindKeptString (device.pluginId)
            .bindKeptString (nameKeys[index])
            .bindKeptString (device.vendor)
            .bindKeptString (device.fileName)
            .bindKeptString (device.container);
    };
    return writeRowsInSmallGroups (connection,
                                   "INSERT INTO project_devices (project_id, track_id, channel, position, slot, format, "
                                   "role, enabled, name, plugin_id, name_key, vendor, file_name, container)",
                                   14, devices.size(), bindDevice);
}

// Needs the project alone and no connection, so it can run before the write. The result holds
// copies of the labels and names and does not depend on the project afterwards.
AnalysisSetKeys analysisSetKeys (const Project& project)
{
    AnalysisSetKeys keys;
    keys.clipLabels.reserve (project.clipAnalyses.size());
    for (const auto& analysis : project.clipAnalyses)
    {
        // Added before the check, so that a clip without usable labels still takes its place;
        // otherwise later keys would move to the wrong clips in writeClipLabelSets.
        auto& set = keys.clipLabels.emplace_back();
        const auto& labels = analysis.labels;
        if (! labels.ok || labels.items.empty())
            continue;
        // By label and source, each with its source after the '@'.
        set.labels = labels.items;
        // The copy is sorted, not the model. Labels (b, x) and (a, y) give 1:a@y,1:b@x in
        // whichever order they came, so clips with the same labels share a set.
        std::sort (set.labels.begin(), set.labels.end(), [] (const RoleLabel& a, const RoleLabel& b)
                   { return std::tie (a.label, a.source) < std::tie (b.label, b.source); });
        for (const auto& label : set.labels)
            appendSetKeyEntry (set.key, label.label, label.source);
    }

    std::vector<std::pair<std::string, juce::int64>> calcs;
    calcs.reserve (project.calcs.size() + 1);
    for (const auto& calc : project.calcs)
        // Kept per sample with their own version; the sample work records them once computed.
        if (calc.name != soundFeaturesCalc && calc.name != sampleKeyFitsCalc)
            calcs.emplace_back (calc.name, (juce::int64) calc.version);
    if (isTempoCourseFormat (project.sourceFormat))
    {
        // A complete tempo map records the tempo calculation under its usual name, an incomplete
        // one under "tempo-verlauf-unbekannt", provided the project lists any calculation;
        // otherwise nothing is added. The test looks at project.calcs, so the two names left out
        // above count here too.
        const char* tempoCalc = project.tempoMapComplete ? tempoCourseCalcName
                                : !project.calcs.empty() ? "tempo-verlauf-unbekannt"
                                                         : nullptr;
        if (tempoCalc != nullptr)
            calcs.emplace_back (tempoCalc, (juce::int64) tempoCourseCalcVersion);
    }
    keys.calcs = calcSetKeyOf (std::move (calcs));
    return keys;
}

juce::String writeAnalysisRows (SarnikDatabase& connection, const Project& project, const StoredRowIds& ids,
                                const AnalysisSetKeys* setKeys)
{
    // The steps share one signature and run in this order. At an error the remaining steps are
    // left out, while rows already inserted stay; undoing them is up to the caller.
    for (auto* step : {writeSearchDocuments, writeSampleAnalysis, writeProjectAnalysis})
        if (auto error = step (connection, project, ids); error.isNotEmpty())
            return error;
    // Declared outside the condition because setKeys may point to it until the function returns.
    AnalysisSetKeys ownKeys;
    if (setKeys == nullptr)
    {
        ownKeys = analysisSetKeys (project);
        setKeys = &ownKeys;
    }
    if (auto error = writeLabels (connection, project, ids, *setKeys); error.isNotEmpty())
        return error;
    // The calculation record comes last, so it is reached only when the values it vouches for were
    // written without an error.
    return storeCalcSet (connection, ids.projectId, setKeys->calcs, ids.importedAt);
}

} // namespace sarnik
