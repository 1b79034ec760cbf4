/*
 * Stores which file the user chose for a sample that was not found, and finds the projects such a
 * choice concerns. A choice is identified by scope, lookup path and lookup size together, and
 * adding one either takes over the row with that key or leaves it alone. Its row id is then read
 * back by key, because missing_samples and samples refer to choices by id. Choices made in one go
 * share an action id, which is what undo works on. Queries that fill a list empty it first and
 * leave it empty on failure.
 */
#include "Core/Database/UserSampleChoices.h"

#include "Core/Database/RowWriter.h"

#include <sqlite3.h>

#include <algorithm>
#include <set>

namespace sarnik
{
namespace
{
// choiceFromRow reads these columns by position, so both must change together. The trailing space
// separates the table name from the WHERE or ORDER BY appended to it.
const char* const selectChoices =
    "SELECT id, scope, lookup_path, lookup_size, chosen_path, rule, action_id FROM user_sample_choices ";

/** The only conditions a choice query takes; every value is bound. */
enum class ChoiceCondition
{
    all,
    ofAction,
    ofKey,
};

std::string text (sqlite3_stmt* stmt, int column)
{
    return columnText (stmt, column).toStdString();
}

// Works only on rows of selectChoices and only while the statement stands on a row. A NULL
// action_id would read as 0.
SampleChoice choiceFromRow (sqlite3_stmt* stmt)
{
    SampleChoice choice;
    choice.id = sqlite3_column_int64 (stmt, 0);
    choice.scope = text (stmt, 1);
    choice.lookupPath = text (stmt, 2);
    choice.lookupSize = text (stmt, 3);
    choice.chosenPath = text (stmt, 4);
    choice.rule = text (stmt, 5);
    choice.actionId = sqlite3_column_int64 (stmt, 6);
    return choice;
}

// Binds by byte length, and SQLITE_TRANSIENT makes SQLite take its own copy, so the string may
// change or go away before the step.
void bindText (sqlite3_stmt* stmt, int index, const std::string& value)
{
    sqlite3_bind_text (stmt, index, value.data(), (int)value.size(), SQLITE_TRANSIENT);
}

// The condition decides which argument counts: value is read only for ofAction, and key is
// dereferenced only for ofKey and must not be null then. The other callers pass 0 and nullptr.
juce::String querySampleChoices (SarnikDatabase& db, ChoiceCondition condition, std::int64_t value,
                                 const SampleChoice* key, std::vector<SampleChoice>& choices)
{
    choices.clear();

    std::string sql = selectChoices;
    switch (condition)
    {
    case ChoiceCondition::all:
        break;
    case ChoiceCondition::ofAction:
        sql += "WHERE action_id = ?1 ";
        break;
    case ChoiceCondition::ofKey:
        sql += "WHERE scope = ?1 AND lookup_path = ?2 AND lookup_size = ?3 ";
        break;
    }
    // Ordering by id makes the result the same from call to call, whichever index SQLite uses.
    sql += "ORDER BY id";

    SarnikDatabase::Statement query (db, sql.c_str());
    if (query.stmt == nullptr)
        return db.lastError();
    if (condition == ChoiceCondition::ofAction)
        sqlite3_bind_int64 (query.stmt, 1, value);
    if (condition == ChoiceCondition::ofKey)
    {
        bindText (query.stmt, 1, key->scope);
        bindText (query.stmt, 2, key->lookupPath);
        bindText (query.stmt, 3, key->lookupSize);
    }

    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step (query.stmt)) == SQLITE_ROW)
        choices.push_back (choiceFromRow (query.stmt));

    if (rc == SQLITE_DONE)
        return {};
    // Rows read before a failed step are dropped, so a caller cannot take part of the choices for
    // all of them.
    choices.clear();
    return queryErrorText (query.stmt);
}

// The onConflict text is pasted into the SQL, so it must be fixed text from this code; the
// choice's own values are bound. SQLite accepts the conflict target only if a unique index covers
// exactly these three columns. The choice's id is not set here.
juce::String insertChoice (SarnikDatabase& db, SampleChoice& choice, const char* onConflict)
{
    const auto sql = std::string ("INSERT INTO user_sample_choices "
                                  "(scope, lookup_path, lookup_size, chosen_path, rule, action_id, created_at) "
                                  "VALUES (?1,?2,?3,?4,?5,?6,?7) ON CONFLICT (scope, lookup_path, lookup_size) ") +
                     onConflict;
    RowWriter writer (db, sql.c_str());
    writer.bindString (choice.scope)
        .bindString (choice.lookupPath)
        .bindString (choice.lookupSize)
        .bindString (choice.chosenPath)
        .bindString (choice.rule)
        .bindInt (choice.actionId)
        .bindInt (juce::Time::currentTimeMillis());
    return writer.run() ? juce::String() : writer.firstError;
}

// Looks the row up by key because last_insert_rowid does not move when an upsert turns into an
// update. The prefix tells a failed lookup from a failed insert.
juce::String readBackAfterInsert (SarnikDatabase& db, SampleChoice& choice)
{
    const auto error = readBackSampleChoiceId (db, choice);
    return error.isEmpty() ? error : "Wahl nach dem Speichern nicht wiedergefunden: " + error;
}

/** Runs the prepared path query once per bound set and collects the paths. */
juce::String collectPaths (SarnikDatabase::Statement& query, std::set<std::string>& paths)
{
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step (query.stmt)) == SQLITE_ROW)
        paths.insert (text (query.stmt, 0));
    const auto error = rc == SQLITE_DONE ? juce::String() : queryErrorText (query.stmt);
    // SQLite refuses new bindings on a statement that was stepped and not reset, so the next round
    // needs this, also after an error. The error text is taken before it.
    query.reset();
    return error;
}

// The set has already merged duplicates and sorted the paths by their bytes, so the list does not
// depend on the order in which the choices were asked.
void appendInOrder (const std::set<std::string>& paths, juce::StringArray& out)
{
    for (const auto& path : paths)
        out.add (juce::String::fromUTF8 (path.data(), (int)path.size()));
}
} // namespace

// All three parts must be equal as text, the size included. The chosen path and the rule play no
// part.
bool StoredMissingSample::hasKeyOf (const SampleChoice& choice) const
{
    return lookupScope == choice.scope && lookupPath == choice.lookupPath && lookupSize == choice.lookupSize;
}

juce::String queryAllSampleChoices (SarnikDatabase& db, std::vector<SampleChoice>& choices)
{
    return querySampleChoices (db, ChoiceCondition::all, 0, nullptr, choices);
}

juce::String querySampleChoicesOfAction (SarnikDatabase& db, std::int64_t actionId, std::vector<SampleChoice>& choices)
{
    return querySampleChoices (db, ChoiceCondition::ofAction, actionId, nullptr, choices);
}

// An example: row 7 holds path A from action 100, and path B is added under action 200. The row
// keeps id 7 and its created_at but now holds B and 200, and replaced receives the old row with A
// and 100. The old row has to be read before the insert, which overwrites it. Passing nullptr for
// replaced skips that read.
juce::String addSampleChoice (SarnikDatabase& db, SampleChoice& choice, std::optional<SampleChoice>* replaced)
{
    if (replaced != nullptr)
    {
        // The row this choice takes over, as it is now: Undo puts it back.
        replaced->reset();
        std::vector<SampleChoice> existing;
        const auto error = querySampleChoices (db, ChoiceCondition::ofKey, 0, &choice, existing);
        if (error.isNotEmpty())
            return error;
        // The key is unique, so there is at most one row and the first is the one taken over.
        if (!existing.empty())
            *replaced = existing.front();
    }

    const auto error = insertChoice (db, choice,
                                     "DO UPDATE SET chosen_path = excluded.chosen_path, rule = excluded.rule, "
                                     "action_id = excluded.action_id");
    if (error.isNotEmpty())
        return error;
    return readBackAfterInsert (db, choice);
}

juce::String addSampleChoiceIfNew (SarnikDatabase& db, SampleChoice& choice)
{
    const auto error = insertChoice (db, choice, "DO NOTHING");
    if (error.isNotEmpty())
        return error;
    // This has to be asked straight after the insert, before another write changes the count. Zero
    // means the key already had a choice, which stays. Reading the id back regardless would return
    // that other row's id as if this choice had been stored, so id 0 reports "not added".
    if (db.changes() == 0)
    {
        choice.id = 0;
        return {};
    }
    return readBackAfterInsert (db, choice);
}

// Sets only the id, and only when a row is found; otherwise the choice keeps the id it came with.
// A key without a row is an error here, not an empty result.
juce::String readBackSampleChoiceId (SarnikDatabase& db, SampleChoice& choice)
{
    SarnikDatabase::Statement query (
        db, "SELECT id FROM user_sample_choices WHERE scope = ?1 AND lookup_path = ?2 AND lookup_size = ?3");
    if (query.stmt == nullptr)
        return db.lastError();
    bindText (query.stmt, 1, choice.scope);
    bindText (query.stmt, 2, choice.lookupPath);
    bindText (query.stmt, 3, choice.lookupSize);

    const auto rc = sqlite3_step (query.stmt);
    if (rc == SQLITE_ROW)
    {
        choice.id = sqlite3_column_int64 (query.stmt, 0);
        return {};
    }
    return rc == SQLITE_DONE ? juce::String ("keine Zeile zu diesem Schluessel") : queryErrorText (query.stmt);
}

juce::String nextSampleChoiceAction (SarnikDatabase& db, std::int64_t& actionId)
{
    SarnikDatabase::Statement query (db, "SELECT coalesce(max(action_id), 0) FROM user_sample_choices");
    if (query.stmt == nullptr)
        return db.lastError();
    // An aggregate without GROUP BY gives one row even for an empty table, where coalesce turns
    // the NULL into 0. Any result other than a row is therefore a failure.
    if (sqlite3_step (query.stmt) != SQLITE_ROW)
        return queryErrorText (query.stmt);

    // Never below a stored id, even when the clock has gone back.
    const auto largest = (std::int64_t)sqlite3_column_int64 (query.stmt, 0);
    // With a largest id of 1000 and a clock at 900 the result is 1001; with the clock at 5000 it
    // is 5000. Nothing is reserved: the id counts as taken only once a row carrying it is stored.
    actionId = std::max (largest + 1, (std::int64_t)juce::Time::currentTimeMillis());
    return {};
}

juce::String deleteSampleChoice (SarnikDatabase& db, std::int64_t id)
{
    RowWriter writer (db, "DELETE FROM user_sample_choices WHERE id = ?1");
    writer.bindInt (id);
    return writer.run() ? juce::String() : writer.firstError;
}

// Reads the action's rows, puts back those it had taken over, then deletes the rest. Say action
// 200 took over row 7 from action 100 and added row 8: removed receives both as they stood, row 7
// returns to its old path and action 100, and only row 8 is deleted. Entries in restore are
// matched by their id and should carry another action than the one being undone, or the delete
// takes them too.
juce::String undoSampleChoices (SarnikDatabase& db, std::int64_t actionId, std::vector<SampleChoice>& removed,
                                const std::vector<SampleChoice>& restore)
{
    const auto readError = querySampleChoicesOfAction (db, actionId, removed);
    if (readError.isNotEmpty())
        return readError;

    // A row the action took over goes back to the choice it replaced; only while
    // it still carries this action, so a newer choice is never overwritten.
    RowWriter restorer (db, "UPDATE user_sample_choices SET chosen_path = ?1, rule = ?2, action_id = ?3 "
                            "WHERE id = ?4 AND action_id = ?5");
    for (const auto& earlier : restore)
    {
        restorer.bindString (earlier.chosenPath)
            .bindString (earlier.rule)
            .bindInt (earlier.actionId)
            .bindInt (earlier.id)
            .bindInt (actionId);
        if (!restorer.run())
        {
            removed.clear();
            return restorer.firstError;
        }
    }

    // Must follow the restores: a restored row carries its earlier action id again and so escapes
    // this delete. Run first, it would remove the rows that the updates need.
    RowWriter writer (db, "DELETE FROM user_sample_choices WHERE action_id = ?1");
    writer.bindInt (actionId);
    if (!writer.run())
    {
        removed.clear();
        return writer.firstError;
    }
    return {};
}

// Leaves out samples without a lookup path, as they have no key a choice could match.
juce::String queryMissingSamples (SarnikDatabase& db, std::int64_t projectId, std::vector<StoredMissingSample>& samples)
{
    samples.clear();
    SarnikDatabase::Statement query (db, "SELECT id, file_name, expected_path, lookup_path, lookup_size, lookup_scope, "
                                         "choice_id FROM missing_samples "
                                         "WHERE project_id = ?1 AND lookup_path IS NOT NULL ORDER BY id");
    if (query.stmt == nullptr)
        return db.lastError();
    sqlite3_bind_int64 (query.stmt, 1, projectId);

    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step (query.stmt)) == SQLITE_ROW)
    {
        StoredMissingSample sample;
        sample.id = sqlite3_column_int64 (query.stmt, 0);
        sample.fileName = text (query.stmt, 1);
        sample.expectedPath = text (query.stmt, 2);
        sample.lookupPath = text (query.stmt, 3);
        sample.lookupSize = text (query.stmt, 4);
        sample.lookupScope = text (query.stmt, 5);
        // SQLite would read a NULL as 0, so the field is set only when the sample really refers to
        // a choice.
        if (sqlite3_column_type (query.stmt, 6) != SQLITE_NULL)
            sample.choiceId = sqlite3_column_int64 (query.stmt, 6);
        samples.push_back (std::move (sample));
    }

    if (rc == SQLITE_DONE)
        return {};
    samples.clear();
    return queryErrorText (query.stmt);
}

juce::String queryProjectsForChoices (SarnikDatabase& db, const std::vector<SampleChoice>& choices,
                                      juce::StringArray& paths)
{
    paths.clear();
    // A project qualifies in one of three ways: a missing sample has the choice's path and size
    // within its scope, a sample was resolved by the choice, or a missing sample refers to it. A
    // scope naming a project's uid limits only the first way. The LEFT JOIN matters, since a
    // project without user data has no row in user_project_data and would drop out of an inner
    // join.
    SarnikDatabase::Statement query (
        db, "SELECT p.path FROM projects p LEFT JOIN user_project_data u ON u.project_uid = p.uid "
            "WHERE p.available = 1 AND u.removed_at IS NULL AND ("
            "EXISTS (SELECT 1 FROM missing_samples m WHERE m.project_id = p.id AND m.lookup_path = ?1 "
            "AND m.lookup_size = ?2 AND (?3 = '' OR p.uid = ?3)) "
            "OR EXISTS (SELECT 1 FROM samples s WHERE s.project_id = p.id AND s.choice_id = ?4) "
            "OR EXISTS (SELECT 1 FROM missing_samples c WHERE c.project_id = p.id AND c.choice_id = ?4))");
    if (query.stmt == nullptr)
        return db.lastError();

    std::set<std::string> found;
    for (const auto& choice : choices)
    {
        // Bindings survive a reset, so all four are set again in each round; one left out would
        // carry over from the choice before.
        bindText (query.stmt, 1, choice.lookupPath);
        bindText (query.stmt, 2, choice.lookupSize);
        bindText (query.stmt, 3, choice.scope);
        sqlite3_bind_int64 (query.stmt, 4, choice.id);
        const auto error = collectPaths (query, found);
        if (error.isNotEmpty())
            return error;
    }
    // The paths are handed over only after the last choice was asked, so an error above leaves the
    // list empty.
    appendInOrder (found, paths);
    return {};
}

// Narrower than queryProjectsForChoices in what it matches, as only samples already resolved by
// the choice count, but wider in projects: unavailable and removed ones are included. It goes by
// id alone, so the choices need their stored ids.
juce::String queryProjectsWithChoiceIds (SarnikDatabase& db, const std::vector<SampleChoice>& choices,
                                         juce::StringArray& paths)
{
    paths.clear();
    SarnikDatabase::Statement query (db, "SELECT DISTINCT p.path FROM projects p JOIN samples s ON s.project_id = p.id "
                                         "WHERE s.choice_id = ?1");
    if (query.stmt == nullptr)
        return db.lastError();

    std::set<std::string> found;
    for (const auto& choice : choices)
    {
        sqlite3_bind_int64 (query.stmt, 1, choice.id);
        const auto error = collectPaths (query, found);
        if (error.isNotEmpty())
            return error;
    }
    appendInOrder (found, paths);
    return {};
}

} // namespace sarnik
