// The library schema as the upgrade steps build it: the objects it holds, the
// rules its tables enforce (CHECKs, keys, cascades, triggers) and what single
// steps do to rows already in a file.

#include "Core/Database/SarnikDatabase.h"
#include "Core/Database/SchemaLists.h"
#include "Core/Database/SchemaTestFile.h"

#include <algorithm>
#include <cctype>
#include <map>

using sarnik::currentSchemaVersion;

namespace
{
using sarnik::test::SchemaFile;
using namespace sarnik::test::rows;

/** One row in every other table that holds project data, all in project 1. */
const char* const everyProjectTable = R"(
INSERT INTO channels (id, project_id, daw_id, position) VALUES (1, 1, 'master', 0);
INSERT INTO clip_points (clip_id, position, time, value) VALUES (1, 0, '0', '0.5');
INSERT INTO clip_curves (clip_id, position, expression, points_pack) VALUES (1, 0, 'pitchBend', x'00');
INSERT INTO content_warps (content_id, position, time, content_time) VALUES (2, 0, '0', '0');
INSERT INTO not_captured (project_id, element, hint) VALUES (1, 'Lanes', 'Inhalt ohne Verwendung');
INSERT INTO markers (project_id, position, time) VALUES (1, 0, '4');
INSERT INTO clip_analysis (clip_id, note_count_reason, pitch_reason, key_reason, fingerprint_reason, used_reason)
    VALUES (1, 'nicht gerechnet', 'nicht gerechnet', 'nicht gerechnet', 'nicht gerechnet', 'nicht gerechnet');
INSERT INTO project_analysis (project_id, song_key_reason) VALUES (1, 'nicht gerechnet');
INSERT INTO sample_analysis (sample_id, tempo_from_name_reason, key_from_name_reason, header_reason)
    VALUES (1, 'kein Tempo', 'keine Tonart', 'nicht gelesen');
INSERT INTO project_calcs (project_id, calc_name, calc_version, computed_at) VALUES (1, 'klingende-noten', 1, 0);
INSERT INTO search_documents (project_id, kind, ref_id, name) VALUES (1, 'project', 1, 'Mondlicht');
INSERT INTO sample_refs (project_id, sample_id, state, resolved_path, evidence, project_root)
    VALUES (1, 1, 'gefunden_bestaetigt', '/a/kick.wav', 'gleiche Groesse', '/a');
INSERT INTO project_tempo_changes (project_id, position, time, kind, tempo, form, origin)
    VALUES (1, 0, '0', 'tempo', '120', 'jump', 'dawproject');
INSERT INTO project_tempo_packs (project_id, change_count, changes_pack) VALUES (1, 1, x'01');
INSERT INTO clip_similarity_features (clip_id, melody, rhythm, chord) VALUES (1, '', '', '');
INSERT INTO missing_samples (id, project_id, file_name, expected_path) VALUES (1, 1, 'snare.wav', '/a/snare.wav');
INSERT INTO missing_sample_uses (missing_id, project_id, clip_id) VALUES (1, 1, 1);
INSERT INTO clip_labels (clip_id, label, source) VALUES (1, 'bass', 'clip_name');
INSERT INTO sample_labels (sample_id, label, source) VALUES (1, 'kick', 'file_name');
INSERT INTO instrument_samples (project_id, sample_id, track_id, position, device) VALUES (1, 1, 1, 0, 'mpc_pad');
INSERT INTO project_devices (project_id, track_id, position, format, name, name_key)
    VALUES (1, 1, 0, 'vst3', 'Serum', 'Serum');
)";

/** The user's own rows and the per-file rows, which no project owns. */
const char* const userRows = R"(
INSERT INTO user_project_data (project_uid, display_name, updated_at) VALUES ('uid-1', 'Mein Lied', 1);
INSERT INTO user_clip_data (project_uid, use_key_raw, use_ordinal, rating, content_hash, updated_at)
    VALUES ('uid-1', 'k1', 1, 4, 'hash1', 1);
INSERT INTO user_sample_data (sample_key, rating, updated_at) VALUES ('ext:/a/kick.wav', 3, 1);
INSERT INTO tags (id, name) VALUES (1, 'Bass');
INSERT INTO clip_tags (project_uid, use_key_raw, use_ordinal, tag_id) VALUES ('uid-1', 'k1', 1, 1);
INSERT INTO sample_tags (sample_key, tag_id) VALUES ('ext:/a/kick.wav', 1);
INSERT INTO user_track_settings (project_uid, track_daw_id, volume, updated_at) VALUES ('uid-1', 't1', 0.5, 1);
INSERT INTO user_sample_choices (scope, lookup_path, lookup_size, chosen_path, rule, action_id, created_at)
    VALUES ('', '/a/snare.wav', '1000', '/b/snare.wav', 'von_hand', 1, 1);
INSERT INTO sample_sound_features (sample_key, calc_version, source_size, source_modified, reason)
    VALUES ('ext:/a/kick.wav', 1, 100, 0, 'zu kurz');
INSERT INTO sample_key_fits (sample_key, calc_version, source_size, source_modified, key_fits)
    VALUES ('ext:/a/kick.wav', 1, 100, 0, '');
INSERT INTO import_log (project_path, attempted_at, outcome) VALUES ('/songs/song1.dawproject', 1, 'ok');
INSERT INTO import_folders (path, added_at, last_read_at) VALUES ('/songs', 1, 0);
INSERT INTO app_config (key, value) VALUES ('last_folder', '/songs');
)";

// What a statement of a case is expected to end with: accepted, or a failure
// whose message contains the text.
constexpr const char* accepted = nullptr;
// SQLite adds details after these words, so a case looks for them inside the message. They do not
// tell which CHECK refused the row: a case should break one rule only and keep the other columns
// valid, or it may pass for another reason than the one it names.
constexpr const char* check = "CHECK constraint failed";
constexpr const char* unique = "UNIQUE constraint failed";
// SQLite names neither table nor column in this message, so only the case's own name tells which
// reference is meant.
constexpr const char* foreignKey = "FOREIGN KEY constraint failed";
constexpr const char* notNull = "NOT NULL constraint failed";

// One attempt on the prepared file. The sql may hold several statements, the earlier ones
// preparing rows for the last; since only the text of the error is compared, a failure in the
// preparation counts like one in the statement that is meant.
struct RowCase
{
    const char* what;
    std::string sql;
    const char* failure;
};

/** A file at the current version holding twoProjects(). */
class SchemaConstraints : public ::testing::Test
{
protected:
    // ASSERT ends the set-up at the first failure, and GoogleTest then skips the test body, so no
    // case runs on a file that is only half built.
    void SetUp() override
    {
        ASSERT_EQ (file.openError, "");
        ASSERT_EQ (file.raiseTo (currentSchemaVersion), "");
        // The cases count on these rows. In project 1, track 1 holds the outer clip 1 with the
        // inner clip 2 inside it, and the scene clip 3; content 1 is notes, content 2 is audio of
        // sample 1. Track 2, clip 4 and sample 2 belong to project 2 and serve as targets for
        // references across projects. A change to them can turn a case's expected failure into
        // another one.
        ASSERT_EQ (file.exec (twoProjects()), "");
    }

    /** Each case runs in a savepoint that is rolled back, so cases do not see each other. */
    void expectCases (const std::vector<RowCase>& cases)
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            // The savepoint also opens a transaction when none is running. Only failures raised by
            // the statements themselves are seen here: a check that waits for the commit would run
            // after the rows have been rolled back.
            ASSERT_EQ (file.exec ("SAVEPOINT row_case"), "");
            const auto error = file.exec (c.sql);
            // Going back undoes the rows but leaves the savepoint open, so the release has to
            // follow; without it the savepoints and their transaction would pile up from case to
            // case. A refused statement undoes only itself, which is why the rollback is needed
            // after failures too.
            file.exec ("ROLLBACK TO row_case");
            file.exec ("RELEASE row_case");

            // This compares the pointer with the null pointer that stands for accepted, not the
            // characters of a text. An accepted case needs an empty error, any other case an error
            // that contains the expected words.
            if (c.failure == accepted)
                EXPECT_EQ (error, "");
            else
                EXPECT_NE (error.find (c.failure), std::string::npos) << "got: \"" << error << "\"";
        }
    }

    // GoogleTest builds a new fixture object for every test, so each test raises and fills a
    // SchemaFile of its own and may delete rows without regard to the others.
    SchemaFile file;
};

// ---------------------------------------------------------------------------
// The objects of the schema

TEST (SchemaLists, haveTheirSizesAndNoDuplicates)
{
    using namespace sarnik::schema;
    // The sizes are written out so that a table, index or column added to a list has to be
    // confirmed here as well. Comparing the lists with a built file, as a later test does, would
    // not show an object that was dropped from both at once.
    EXPECT_EQ (expectedTables().size(), 46u);
    EXPECT_EQ (expectedIndexes().size(), 37u);
    EXPECT_EQ (expectedTriggers().size(), 39u);
    EXPECT_EQ (expectedColumns().size(), 32u);
    EXPECT_EQ (columnProvenance().size(), 26u);

    // One set takes the names of tables, indexes, triggers and views together. A name that stood
    // twice, in one list or in two, would make the set smaller than 46 + 37 + 39 + 2 = 124.
    std::set<std::string> names (expectedTables().begin(), expectedTables().end());
    names.insert (expectedIndexes().begin(), expectedIndexes().end());
    names.insert (expectedTriggers().begin(), expectedTriggers().end());
    names.insert (expectedViews().begin(), expectedViews().end());
    EXPECT_EQ (expectedViews().size(), 2u);
    EXPECT_EQ (names.size(), 46u + 37u + 39u + 2u);
    EXPECT_EQ (std::set (expectedColumns().begin(), expectedColumns().end()).size(), 32u);

    // The ends of the lists are pinned by name, so the order counts too: whoever appends a table
    // or column changes these lines along with the sizes.
    EXPECT_EQ (expectedTables().front(), "projects");
    EXPECT_EQ (expectedTables().back(), "clip_label_sets");
    EXPECT_EQ (expectedColumns().back(), std::make_pair (std::string ("project_devices"), std::string ("container")));
}

TEST (SchemaSteps, thereAreTwentySixStepsAndOnlyStepFourHasThreeTexts)
{
    using sarnik::schema::upgradeStepSql;
    // A step carries the number of the version it starts from: step 4 takes a file from version 4
    // to 5. The last step is therefore currentSchemaVersion - 1.
    for (int step = 0; step < currentSchemaVersion; ++step)
    {
        SCOPED_TRACE (step);
        EXPECT_EQ (upgradeStepSql (step).size(), step == 4 ? 3u : 1u);
        // A text that began with a line break or blank, as a raw string easily does, fails here.
        // The empty text is tested first, because front() on an empty string is undefined.
        for (const auto& sql : upgradeStepSql (step))
            EXPECT_FALSE (sql.empty() || std::isspace ((unsigned char)sql.front())) << "starts with its statement";
    }
    // Numbers outside the steps give an empty list instead of an error, on both sides of the
    // range: -1 and the first number after the last step.
    EXPECT_TRUE (upgradeStepSql (-1).empty());
    EXPECT_TRUE (upgradeStepSql (currentSchemaVersion).empty());
    // Equal addresses show that both calls hand out the same list, so a reference taken from it,
    // as the test of step 4 does, does not depend on a temporary.
    EXPECT_EQ (&upgradeStepSql (3), &upgradeStepSql (3)) << "built once";
}

TEST (SchemaSteps, buildExactlyTheExpectedTablesIndexesAndTriggers)
{
    // The file is raised from nothing through every step, so this compares what the steps really
    // create with the lists, and not one list with another.
    SchemaFile file;
    ASSERT_EQ (file.openError, "");
    ASSERT_EQ (file.raiseTo (currentSchemaVersion), "");
    EXPECT_EQ (file.version(), currentSchemaVersion);

    // FTS5 keeps its index in shadow tables named after the full-text table; ANALYZE adds sqlite_stat1.
    std::set<std::string> tables;
    for (const auto& name : file.objects ("table"))
    {
        // A full-text table brings helpers such as search_fts_data and search_fts_inner_idx.
        // search_fts_inner begins with the same prefix but is a table of the schema, so it is
        // taken out of the filter by name. A helper ending in _content is not filtered: FTS5 makes
        // one when it stores its own copy of the text, and it would show up here as a surplus
        // table.
        const bool shadow = (name.rfind ("search_fts_", 0) == 0 && name != "search_fts_inner") &&
                            (name.find ("_data") != std::string::npos || name.find ("_idx") != std::string::npos ||
                             name.find ("_docsize") != std::string::npos || name.find ("_config") != std::string::npos);
        // Names beginning with sqlite_ are reserved for SQLite itself, so none of the schema's own
        // tables can be lost by this condition.
        if (! shadow && name.rfind ("sqlite_", 0) != 0)
            tables.insert (name);
    }
    std::set<std::string> indexes;
    // SQLite creates the sqlite_autoindex_ entries for PRIMARY KEY and UNIQUE constraints; they
    // have no CREATE INDEX of their own and do not belong in the list.
    for (const auto& name : file.objects ("index"))
        if (name.rfind ("sqlite_autoindex_", 0) != 0)
            indexes.insert (name);

    const auto& expectedTables = sarnik::schema::expectedTables();
    const auto& expectedIndexes = sarnik::schema::expectedIndexes();
    const auto& expectedTriggers = sarnik::schema::expectedTriggers();
    // Comparing whole sets fails in both directions: for a table the steps forgot and for one that
    // nobody entered in the list.
    EXPECT_EQ (tables, std::set (expectedTables.begin(), expectedTables.end()));
    EXPECT_EQ (indexes, std::set (expectedIndexes.begin(), expectedIndexes.end()));
    EXPECT_EQ (file.objects ("trigger"), std::set (expectedTriggers.begin(), expectedTriggers.end()));
    const auto& expectedViews = sarnik::schema::expectedViews();
    EXPECT_EQ (file.objects ("view"), std::set (expectedViews.begin(), expectedViews.end()));

    for (const auto& [table, column] : sarnik::schema::expectedColumns())
        EXPECT_EQ (file.text ("SELECT COUNT(*) FROM pragma_table_info('" + table + "') WHERE name = '" + column + "'"),
                   "1")
            << table << "." << column;

    // Every entry has to name a real column, so a column renamed or dropped by a step cannot leave
    // its entry behind. The origin is limited to three words.
    for (const auto& row : sarnik::schema::columnProvenance())
    {
        EXPECT_EQ (file.text ("SELECT COUNT(*) FROM pragma_table_info('" + row.table + "') WHERE name = '" + row.column
                              + "'"),
                   "1")
            << row.table << "." << row.column;
        EXPECT_TRUE (row.origin == "computed" || row.origin == "filename" || row.origin == "file") << row.origin;
    }

    EXPECT_EQ (file.exec ("PRAGMA foreign_key_check"), "");
    EXPECT_TRUE (file.rows ("PRAGMA foreign_key_check").empty());
    EXPECT_EQ (file.text ("PRAGMA integrity_check"), "ok");
}

TEST (SchemaSteps, noIndexRepeatsTheLeadingColumnsOfAnotherIndexOfItsTable)
{
    // Such an index answers no lookup the other cannot, and every row written pays for both.
    SchemaFile file;
    ASSERT_EQ (file.openError, "");
    ASSERT_EQ (file.raiseTo (currentSchemaVersion), "");

    // One index as SQLite reports it, with its columns in index order. The order decides which
    // lookups the index can answer, so it must not be sorted.
    struct Index
    {
        std::string name;
        bool unique = false, partial = false;
        std::vector<std::string> columns;
    };
    // Undoes the joining of a result row: "idx_a|1|0" becomes three parts, beginning with one
    // empty part that is filled up to the first bar. The cast to void gives both branches of the
    // conditional the same type, as push_back returns nothing. Index names must not contain a bar
    // themselves.
    const auto split = [] (const std::string& row)
    {
        std::vector<std::string> parts (1);
        for (const char c : row)
            c == '|' ? (void) parts.emplace_back() : parts.back().push_back (c);
        return parts;
    };
    for (const auto& table : file.objects ("table"))
    {
        std::vector<Index> indexes;
        // The column name unique is also an SQL keyword and has to stand in double quotes.
        for (const auto& row : file.rows ("SELECT name, \"unique\", partial FROM pragma_index_list('" + table + "')"))
        {
            const auto parts = split (row);
            Index index { parts[0], parts[1] == "1", parts[2] == "1", {} };
            // ORDER BY seqno makes the column order certain, on which the prefix comparison below
            // rests.
            for (const auto& column : file.rows ("SELECT name FROM pragma_index_info('" + index.name + "') ORDER BY seqno"))
                index.columns.push_back (column);
            indexes.push_back (index);
        }
        // An index on (project_id) is reported beside one on (project_id, position), but one on
        // (position) is not, as it does not lead the other. A unique index is left out because it
        // enforces a rule besides answering lookups, and partial ones because they cover only some
        // of the rows. The size is compared before std::equal, which would otherwise read past the
        // end of the shorter list. Two equal plain indexes are reported twice, once for each.
        for (const auto& index : indexes)
            for (const auto& other : indexes)
                if (&index != &other && ! index.unique && ! index.partial && ! other.partial
                    && other.columns.size() >= index.columns.size()
                    && std::equal (index.columns.begin(), index.columns.end(), other.columns.begin()))
                    ADD_FAILURE() << table << ": " << index.name << " repeats the leading columns of " << other.name;
    }
}

TEST (SchemaSteps, columnsAddedAfterTheirTableAreTheExpectedColumnsAndStandAtTheEnd)
{
    SchemaFile file;
    ASSERT_EQ (file.openError, "");

    // Watch every table from the step that creates it: what appears later was added by a later step.
    std::map<std::string, std::vector<std::string>> seen;
    // Pairs of table and column, in the form of expectedColumns(), so that the two can be compared
    // as sets at the end.
    std::set<std::pair<std::string, std::string>> added;
    for (int step = 0; step < currentSchemaVersion; ++step)
    {
        // The file goes up by a single version per turn. Raising it several at once would hide
        // which columns came with their table and which were added afterwards.
        ASSERT_EQ (file.raiseTo (step + 1), "");
        for (const auto& table : file.rows ("SELECT name FROM sqlite_master WHERE type = 'table'"))
        {
            const auto now = file.columns (table);
            auto known = seen.find (table);
            // A table seen for the first time only sets the starting point: its columns came with
            // it and do not count as added. A table that a later step turns into a view is no
            // longer listed and is not looked at again.
            if (known == seen.end())
            {
                seen[table] = now;
                continue;
            }
            // Earlier columns keep their places; the new ones follow them.
            ASSERT_GE (now.size(), known->second.size()) << table;
            // The size check before this line keeps std::equal from reading past the end of the
            // new list. The comparison holds for rebuilt tables as well: a step that copies a
            // table must keep the earlier columns in their places.
            EXPECT_TRUE (std::equal (known->second.begin(), known->second.end(), now.begin()))
                << table << " in step " << step;
            // Only what lies behind the former end counts as added: with 13 columns before and 14
            // now, index 13 alone is taken.
            for (size_t i = known->second.size(); i < now.size(); ++i)
                added.insert ({table, now[i]});
            // The next step is measured against the table as it stands now; otherwise an insertion
            // among the columns added earlier would go unnoticed.
            known->second = now;
        }
    }

    std::set expected (sarnik::schema::expectedColumns().begin(), sarnik::schema::expectedColumns().end());
    // These two columns also join their table in a later step but do not stand in
    // expectedColumns(), so they are added by hand for the comparison.
    expected.insert ({"tracks", "volume"});
    expected.insert ({"tracks", "pan"});
    EXPECT_EQ (added, expected);
}

TEST (SchemaSteps, tablesThatGrewHaveTheirColumnsInTheDocumentedOrder)
{
    SchemaFile file;
    ASSERT_EQ (file.openError, "");
    ASSERT_EQ (file.raiseTo (currentSchemaVersion), "");

    using Columns = std::vector<std::string>;
    // The order matters wherever a statement names no columns: tests here insert into
    // instrument_samples and project_calcs with a bare VALUES list and read rows with SELECT *. A
    // new column therefore goes to the end.
    EXPECT_EQ (file.columns ("tracks"),
               (Columns{"id", "project_id", "parent_track_id", "daw_id", "position", "name", "color", "comment",
                        "content_type", "loaded", "muted", "volume", "pan", "destination"}));
    EXPECT_EQ (file.columns ("samples"), (Columns{"id", "project_id", "path", "external", "file_name", "sample_key",
                                                  "sample_folder", "folder_match", "choice_id", "archive"}));
    EXPECT_EQ (file.columns ("contents"),
               (Columns{"id", "project_id", "clip_id", "position", "daw_id", "kind", "notes_pack", "note_count_raw",
                        "sample_id", "audio_duration", "audio_channels", "audio_sample_rate", "audio_algorithm",
                        "warp_time_unit", "warp_content_time_unit", "expressions_pack"}));
    // From used_notes on, each value is followed by the column that gives the reason for its
    // absence. A new value has to bring its reason column in the same step, or its rule of exactly
    // one of the two cannot be written.
    EXPECT_EQ (
        file.columns ("clip_analysis"),
        (Columns{"clip_id", "note_count", "note_count_reason", "pitch_low", "pitch_high", "pitch_reason", "key",
                 "key_reason", "fingerprint", "fingerprint_reason", "used_ticks", "used_reason", "used_notes",
                 "used_notes_reason", "key_fits", "key_fits_reason", "used_expressions", "used_expressions_reason"}));
    EXPECT_EQ (file.columns ("project_analysis"), (Columns{"project_id", "song_key", "song_key_reason", "declared_key",
                                                           "declared_key_reason", "date_in_file", "date_in_file_kind",
                                                           "date_in_file_reason", "bar_offset", "bar_offset_reason"}));
    EXPECT_EQ (file.columns ("user_project_data"),
               (Columns{"project_uid", "display_name", "removed_at", "updated_at", "favorite", "last_opened_at",
                        "master_path", "user_year", "dna_excluded"}));
    EXPECT_EQ (file.columns ("missing_samples"),
               (Columns{"id", "project_id", "file_name", "expected_path", "folder_matches", "lookup_path",
                        "lookup_size", "lookup_scope", "choice_id"}));
    EXPECT_EQ (file.columns ("project_devices"),
               (Columns{"id", "project_id", "track_id", "channel", "position", "slot", "format", "role", "enabled",
                        "name", "plugin_id", "name_key", "vendor", "file_name", "container"}));
    EXPECT_EQ (file.columns ("instrument_samples"), (Columns{"id", "project_id", "sample_id", "track_id", "position",
                                                             "device", "part", "key_low", "key_high"}));
    EXPECT_EQ (file.columns ("clip_labels"), (Columns{"clip_id", "label", "source"}));
    // Although clip_labels is a view, other tests insert into it and delete from it by name.
    // SQLite allows that only through INSTEAD OF triggers, so a step that replaces the view has to
    // create those triggers again.
    EXPECT_EQ (file.text ("SELECT type FROM sqlite_master WHERE name = 'clip_labels'"), "view");
    EXPECT_EQ (file.text ("SELECT sql LIKE '%WITHOUT ROWID%' FROM sqlite_master WHERE name = 'label_set_entries'"), "1");
    EXPECT_EQ (file.text ("SELECT sql LIKE '%WITHOUT ROWID%' FROM sqlite_master WHERE name = 'clip_label_sets'"), "1");
    EXPECT_EQ (file.text ("SELECT sql LIKE '%WITHOUT ROWID%' FROM sqlite_master WHERE name = 'sample_labels'"), "1");
}

// ---------------------------------------------------------------------------
// Row rules of the tables

TEST_F (SchemaConstraints, projectsTracksScenesMarkersAndTempoChanges)
{
    // A parent must have a smaller id than its child: track 8 under track 9 is refused although
    // both exist, and this also rules out loops. Track 2 under track 10 passes that CHECK but lies
    // in project 2, so the foreign key must cover the project as well as the id. Names and
    // positions are unique per project only. Pan runs from 0 to 1, while a volume of 2 is allowed.
    // Channels, unlike tracks, may have a negative position.
    expectCases ({
        {"available must be a flag", "UPDATE projects SET available = 2 WHERE id = 1", check},
        {"tempo_automated must be a flag", project (3) + "UPDATE projects SET tempo_automated = 2 WHERE id = 3", check},
        {"the same path twice", project (3) + "UPDATE projects SET path = '/songs/song1.dawproject' WHERE id = 3",
         unique},
        {"a nested track after its parent", track (10, 1, 1, "1"), accepted},
        {"a parent that is the track itself", track (10, 1, 1, "10"), check},
        {"a parent written after the child", track (9, 1, 1) + track (8, 1, 2, "9"), check},
        {"a parent in another project", track (10, 1, 1, "2"), foreignKey},
        {"two tracks with one daw_id", "INSERT INTO tracks (project_id, daw_id, position) VALUES (1, 't1', 5)", unique},
        {"two tracks at one position", "INSERT INTO tracks (project_id, daw_id, position) VALUES (1, 'tx', 0)", unique},
        {"one daw_id in two projects", "INSERT INTO tracks (project_id, daw_id, position) VALUES (2, 't10', 1)",
         accepted},
        {"a negative track position", "INSERT INTO tracks (project_id, daw_id, position) VALUES (1, 'tx', -1)", check},
        {"muted must be a flag", "INSERT INTO tracks (project_id, daw_id, position, muted) VALUES (1, 'tx', 3, 2)",
         check},
        {"a negative track volume",
         "INSERT INTO tracks (project_id, daw_id, position, volume) VALUES (1, 'tx', 3, -0.1)", check},
        {"pan above 1", "INSERT INTO tracks (project_id, daw_id, position, pan) VALUES (1, 'tx', 3, 1.01)", check},
        {"pan and volume in range",
         "INSERT INTO tracks (project_id, daw_id, position, volume, pan) VALUES (1, 'tx', 3, 2, 0)", accepted},
        {"a track of no project", "INSERT INTO tracks (project_id, daw_id, position) VALUES (99, 'tx', 3)", foreignKey},
        {"two scenes at one position", scene (5, 1, 0), unique},
        {"a negative scene position", scene (5, 1, -1), check},
        {"two markers at one position",
         "INSERT INTO markers (project_id, position, time) VALUES (1, 0, '0'), (1, 0, '4')", unique},
        {"a marker without time", "INSERT INTO markers (project_id, position) VALUES (1, 0)", notNull},
        {"two channels with one daw_id",
         "INSERT INTO channels (project_id, daw_id, position) VALUES (1, 'm', 0), (1, 'm', 1)", unique},
        {"a channel pan below 0", "INSERT INTO channels (project_id, daw_id, position, pan) VALUES (1, 'm', 0, -1)",
         check},
        {"a channel at a negative position", "INSERT INTO channels (project_id, daw_id, position) VALUES (1, 'm', -1)",
         accepted},
    });

    // The column list is shared, so each case shows only its values. Tempo and form belong to a
    // tempo change, numerator and denominator to a signature change.
    const std::string tempoColumns =
        "INSERT INTO project_tempo_changes (project_id, position, time, kind, tempo, form, "
        "numerator, denominator, origin) VALUES ";
    // The kind decides which columns must be filled: a tempo change needs tempo and form, a
    // signature change a numerator and a denominator other than 0. The case with an unknown kind
    // carries a valid tempo and form, so that the kind alone can be the cause of its refusal.
    // Times and tempos are texts, and an empty time counts as a wrong value, not as an absent one.
    expectCases ({
        {"a tempo point", tempoColumns + "(1, 0, '0', 'tempo', '120', 'ramp', NULL, NULL, 'reaper')", accepted},
        {"a signature change", tempoColumns + "(1, 0, '8', 'signature', NULL, NULL, 3, 4, 'reaper')", accepted},
        {"a tempo point without form", tempoColumns + "(1, 0, '0', 'tempo', '120', NULL, NULL, NULL, 'reaper')", check},
        {"a tempo point without tempo", tempoColumns + "(1, 0, '0', 'tempo', NULL, 'jump', NULL, NULL, 'reaper')",
         check},
        {"an unknown form", tempoColumns + "(1, 0, '0', 'tempo', '120', 'curve', NULL, NULL, 'reaper')", check},
        {"a signature with denominator 0", tempoColumns + "(1, 0, '8', 'signature', NULL, NULL, 3, 0, 'reaper')",
         check},
        {"a signature without numerator", tempoColumns + "(1, 0, '8', 'signature', NULL, NULL, NULL, 4, 'reaper')",
         check},
        {"an unknown kind", tempoColumns + "(1, 0, '8', 'swing', '120', 'jump', NULL, NULL, 'reaper')", check},
        {"an empty time", tempoColumns + "(1, 0, '', 'tempo', '120', 'jump', NULL, NULL, 'reaper')", check},
        {"an empty origin", tempoColumns + "(1, 0, '0', 'tempo', '120', 'jump', NULL, NULL, '')", check},
        {"two changes at one position",
         tempoColumns + "(1, 0, '0', 'tempo', '120', 'jump', NULL, NULL, 'reaper'), "
                        "(1, 0, '4', 'tempo', '90', 'jump', NULL, NULL, 'reaper')",
         unique},
    });
}

TEST_F (SchemaConstraints, clipsFitTheirPlacement)
{
    // The helpers build only well-formed clips. The cases that have to break a single column spell
    // the whole row out with this list instead.
    const std::string clipColumns = "INSERT INTO clips (id, project_id, track_id, parent_clip_id, scene_id, placement, "
                                    "arrangement_index, slot_daw_id, use_key_raw, use_ordinal, content_hash) VALUES ";
    // An arrangement clip needs an index and has no scene, slot or parent. A scene clip needs a
    // slot and has no index. Both carry a use key with an ordinal from 1 on, and an arrangement
    // clip without content hash is refused. An inner clip needs a parent and carries neither use
    // key nor hash. The parent's id must be the smaller one, which clip 10 under clip 11 breaks.
    // With an id chosen by SQLite this holds by itself, because it takes one above the largest in
    // the table and so above parent 3.
    expectCases ({
        {"an arrangement clip", arrangementClip (10, 1, 1, 1, "k10"), accepted},
        {"an arrangement clip without content_hash",
         clipColumns + "(10, 1, 1, NULL, NULL, 'arrangement', 1, NULL, 'k10', 1, NULL)", check},
        {"an arrangement clip without index",
         clipColumns + "(10, 1, 1, NULL, NULL, 'arrangement', NULL, NULL, 'k10', 1, 'h')", check},
        {"an arrangement clip with a scene", clipColumns + "(10, 1, 1, NULL, 1, 'arrangement', 1, NULL, 'k10', 1, 'h')",
         check},
        {"an arrangement clip with a slot",
         clipColumns + "(10, 1, 1, NULL, NULL, 'arrangement', 1, 'slot', 'k10', 1, 'h')", check},
        {"an arrangement clip inside a clip",
         clipColumns + "(10, 1, 1, 1, NULL, 'arrangement', 1, NULL, 'k10', 1, 'h')", check},
        {"a scene clip with an arrangement index", clipColumns + "(10, 1, 1, NULL, 1, 'scene', 0, 's', 'k10', 1, 'h')",
         check},
        {"a scene clip without slot", clipColumns + "(10, 1, 1, NULL, 1, 'scene', NULL, NULL, 'k10', 1, 'h')", check},
        {"a scene clip without use key", clipColumns + "(10, 1, 1, NULL, 1, 'scene', NULL, 's', NULL, NULL, 'h')",
         check},
        {"an inner clip with a use key", clipColumns + "(10, 1, 1, 1, NULL, 'inner', NULL, NULL, 'k10', 1, NULL)",
         check},
        {"an inner clip with a content hash", clipColumns + "(10, 1, 1, 1, NULL, 'inner', NULL, NULL, NULL, NULL, 'h')",
         check},
        {"an inner clip without parent", clipColumns + "(10, 1, 1, NULL, NULL, 'inner', NULL, NULL, NULL, NULL, NULL)",
         check},
        {"an inner clip inside an inner clip", innerClip (10, 1, 1, 2), accepted},
        {"an inner clip with a row id chosen by SQLite",
         "INSERT INTO clips (project_id, track_id, parent_clip_id, placement) VALUES (1, 1, 3, 'inner')", accepted},
        {"a parent written after the clip", innerClip (10, 1, 1, 11) + innerClip (11, 1, 1, 1), check},
        {"a parent in another project", innerClip (10, 1, 1, 4), foreignKey},
        {"a track of another project", arrangementClip (10, 1, 2, 5, "k10"), foreignKey},
        {"a scene of no project", sceneClip (10, 1, 1, 9, "k10"), foreignKey},
        {"an unknown placement", clipColumns + "(10, 1, 1, NULL, NULL, 'lane', 1, NULL, 'k10', 1, 'h')", check},
        {"a negative arrangement index", arrangementClip (10, 1, 1, -1, "k10"), check},
        {"ordinal 0", clipColumns + "(10, 1, 1, NULL, NULL, 'arrangement', 1, NULL, 'k10', 0, 'h')", check},
        {"a use key without ordinal", clipColumns + "(10, 1, 1, NULL, NULL, 'arrangement', 1, NULL, 'k10', NULL, 'h')",
         check},
        {"a second clip at one index of a track", arrangementClip (10, 1, 1, 0, "k10"), unique},
        {"one index on another track", track (5, 1, 1) + arrangementClip (10, 1, 5, 0, "k10"), accepted},
        {"the same use key and ordinal twice in a project", arrangementClip (10, 1, 1, 1, "k1"), unique},
        {"the same use key with the next ordinal",
         clipColumns + "(10, 1, 1, NULL, NULL, 'arrangement', 1, NULL, 'k1', 2, 'h')", accepted},
        {"the same use key in another project", arrangementClip (10, 2, 2, 1, "k3"), accepted},
    });
}

TEST_F (SchemaConstraints, contentsPointsCurvesAndWarps)
{
    // Clip 3 is the target in most of these rows because it holds no contents yet, so position 0
    // is free there and a refusal cannot come from the unique position.
    const std::string contentColumns = "INSERT INTO contents (project_id, clip_id, position, kind, notes_pack, "
                                       "note_count_raw, sample_id, audio_duration, expressions_pack) VALUES ";
    // The kind decides the shape: notes need a pack and a count and no sample or duration, audio
    // needs a sample and no notes or expressions. The count may be 4,000,000 but not one more.
    // That warps belong to audio only is told by a trigger with its own message, as a CHECK in
    // SQLite cannot look into another table. For content 99, which does not exist, that trigger
    // stays silent and the foreign key reports the row.
    expectCases ({
        {"notes", contentColumns + "(1, 3, 0, 'notes', x'00', 0, NULL, NULL, x'01')", accepted},
        {"notes without notes_pack", contentColumns + "(1, 3, 0, 'notes', NULL, 0, NULL, NULL, NULL)", check},
        {"notes without a count", contentColumns + "(1, 3, 0, 'notes', x'00', NULL, NULL, NULL, NULL)", check},
        {"notes with a sample", contentColumns + "(1, 3, 0, 'notes', x'00', 0, 1, NULL, NULL)", check},
        {"notes with an audio duration", contentColumns + "(1, 3, 0, 'notes', x'00', 0, NULL, '2', NULL)", check},
        {"4,000,000 notes", contentColumns + "(1, 3, 0, 'notes', x'00', 4000000, NULL, NULL, NULL)", accepted},
        {"4,000,001 notes", contentColumns + "(1, 3, 0, 'notes', x'00', 4000001, NULL, NULL, NULL)", check},
        {"a negative note count", contentColumns + "(1, 3, 0, 'notes', x'00', -1, NULL, NULL, NULL)", check},
        {"audio", contentColumns + "(1, 3, 0, 'audio', NULL, NULL, 1, '2', NULL)", accepted},
        {"audio with expressions", contentColumns + "(1, 3, 0, 'audio', NULL, NULL, 1, NULL, x'01')", check},
        {"audio without a sample", contentColumns + "(1, 3, 0, 'audio', NULL, NULL, NULL, NULL, NULL)", check},
        {"audio with notes", contentColumns + "(1, 3, 0, 'audio', x'00', NULL, 1, NULL, NULL)", check},
        {"audio of another project's sample", contentColumns + "(1, 3, 0, 'audio', NULL, NULL, 2, NULL, NULL)",
         foreignKey},
        {"a clip of another project", contentColumns + "(1, 4, 0, 'notes', x'00', 0, NULL, NULL, NULL)", foreignKey},
        {"an unknown kind", contentColumns + "(1, 3, 0, 'video', NULL, NULL, NULL, NULL, NULL)", check},
        {"two contents at one position", notesContent (10, 1, 1, 0), unique},
        {"a negative content position", notesContent (10, 1, 3, -1), check},
        {"a warp on audio",
         "INSERT INTO content_warps (content_id, position, time, content_time) VALUES (2, 0, '0', '0')", accepted},
        {"a warp on notes",
         "INSERT INTO content_warps (content_id, position, time, content_time) VALUES (1, 0, '0', '0')",
         "warps only on audio contents"},
        {"a warp on no content",
         "INSERT INTO content_warps (content_id, position, time, content_time) VALUES (99, 0, '0', '0')", foreignKey},
        {"two warps at one position",
         "INSERT INTO content_warps (content_id, position, time, content_time) VALUES (2, 0, '0', '0'), (2, 0, '1', "
         "'1')",
         unique},
        {"two points at one position",
         "INSERT INTO clip_points (clip_id, position, time, value) VALUES (1, 0, '0', '0'), (1, 0, '1', '1')", unique},
        {"a negative point position",
         "INSERT INTO clip_points (clip_id, position, time, value) VALUES (1, -1, '0', '0')", check},
    });

    // Controller and key stand side by side in the list because the expression decides which of
    // them may be filled.
    const std::string curveColumns = "INSERT INTO clip_curves (clip_id, position, expression, controller, key, "
                                     "points_pack) VALUES ";
    // A pitch bend refuses a key, a controller curve needs its controller, channel pressure
    // refuses a controller, and poly pressure needs the key it acts on. The last case is the only
    // one expected to fail on NOT NULL: points are required whatever the expression is, so the
    // column itself carries that rule.
    expectCases ({
        {"a pitch bend", curveColumns + "(1, 0, 'pitchBend', NULL, NULL, x'00')", accepted},
        {"a pitch bend with a key", curveColumns + "(1, 0, 'pitchBend', NULL, '60', x'00')", check},
        {"a controller curve", curveColumns + "(1, 0, 'channelController', '74', NULL, x'00')", accepted},
        {"a controller curve without controller", curveColumns + "(1, 0, 'channelController', NULL, NULL, x'00')",
         check},
        {"a pressure curve with a controller", curveColumns + "(1, 0, 'channelPressure', '1', NULL, x'00')", check},
        {"a poly pressure curve", curveColumns + "(1, 0, 'polyPressure', NULL, '60', x'00')", accepted},
        {"a poly pressure curve without key", curveColumns + "(1, 0, 'polyPressure', NULL, NULL, x'00')", check},
        {"an unknown expression", curveColumns + "(1, 0, 'aftertouch', NULL, NULL, x'00')", check},
        {"a curve without points", curveColumns + "(1, 0, 'pitchBend', NULL, NULL, NULL)", notNull},
    });
}

TEST_F (SchemaConstraints, samplesReferencesAndMissingFiles)
{
    // The state words are stored as they stand here. A program that writes another spelling is
    // refused by the CHECK, as the case with an unknown state shows.
    const std::string refColumns = "INSERT INTO sample_refs (project_id, sample_id, state, resolved_path, evidence, "
                                   "project_root) VALUES ";
    // Scope, path and size together form the key of a choice. The size is a text, and the scope ''
    // is a value like any other, so two rows with an empty scope do collide.
    const std::string choiceColumns = "INSERT INTO user_sample_choices (scope, lookup_path, lookup_size, chosen_path, "
                                      "rule, action_id, created_at) VALUES ";
    // Folder and folder match are filled together or not at all. A found reference must name its
    // sample, and one that was not found must not. A path is unique within a project, so a third
    // project may hold /a/kick.wav again. The upsert works because its conflict columns are
    // exactly the key of a choice; with other columns SQLite would refuse the statement itself. In
    // the case of a use by clip 4, the missing file is written first, so that only the clip's
    // project is wrong.
    expectCases ({
        {"one path twice in a project", sample (10, 1, "/a/kick.wav"), unique},
        {"one path in a third project", project (3) + sample (10, 3, "/a/kick.wav"), accepted},
        {"a folder match by name and size",
         "INSERT INTO samples (project_id, path, file_name, sample_key, sample_folder, folder_match) "
         "VALUES (1, '/c/y.wav', 'y.wav', 'ext:/c/y.wav', '/c', 'name_groesse')",
         accepted},
        {"an unknown folder match",
         "INSERT INTO samples (project_id, path, file_name, sample_key, sample_folder, folder_match) "
         "VALUES (1, '/c/y.wav', 'y.wav', 'ext:/c/y.wav', '/c', 'groesse')",
         check},
        {"a folder match without folder",
         "INSERT INTO samples (project_id, path, file_name, sample_key, folder_match) "
         "VALUES (1, '/c/y.wav', 'y.wav', 'ext:/c/y.wav', 'name')",
         check},
        {"a folder without match",
         "INSERT INTO samples (project_id, path, file_name, sample_key, sample_folder) "
         "VALUES (1, '/c/y.wav', 'y.wav', 'ext:/c/y.wav', '/c')",
         check},
        {"a found reference", refColumns + "(1, 1, 'gefunden_weicht_ab', '/a/kick.wav', 'anders', '/a')", accepted},
        {"a found reference without sample", refColumns + "(1, NULL, 'gefunden_bestaetigt', '', 'x', '/a')", check},
        {"a missing reference with a sample", refColumns + "(1, 1, 'nicht_gefunden', '', 'x', '/a')", check},
        {"a missing reference", refColumns + "(1, NULL, 'nicht_gefunden', '', 'x', '/a')", accepted},
        {"an unknown state", refColumns + "(1, NULL, 'verloren', '', 'x', '/a')", check},
        {"a sample of another project", refColumns + "(1, 2, 'gefunden_bestaetigt', '/a/kick.wav', 'x', '/a')",
         foreignKey},
        {"one expected path twice",
         "INSERT INTO missing_samples (project_id, file_name, expected_path) VALUES (1, 'a.wav', '/a.wav'), "
         "(1, 'a.wav', '/a.wav')",
         unique},
        {"a negative folder match count",
         "INSERT INTO missing_samples (project_id, file_name, expected_path, folder_matches) VALUES (1, 'a', '/a', -1)",
         check},
        {"a use by a clip of another project",
         "INSERT INTO missing_samples (id, project_id, file_name, expected_path) VALUES (5, 1, 'a', '/a');"
         "INSERT INTO missing_sample_uses (missing_id, project_id, clip_id) VALUES (5, 1, 4)",
         foreignKey},
        {"one choice key twice",
         choiceColumns + "('', '/a', '10', '/b', 'von_hand', 1, 0), ('', '/a', '10', '/c', 'von_hand', 2, 0)", unique},
        {"one choice key written as an upsert",
         choiceColumns + "('', '/a', '10', '/b', 'von_hand', 1, 0);" + choiceColumns +
             "('', '/a', '10', '/c', 'gleicher_ordner', 2, 0) ON CONFLICT (scope, lookup_path, lookup_size) "
             "DO UPDATE SET chosen_path = excluded.chosen_path, rule = excluded.rule, action_id = excluded.action_id",
         accepted},
        {"an unknown rule", choiceColumns + "('', '/a', '10', '/b', 'automatisch', 1, 0)", check},
    });
}

TEST_F (SchemaConstraints, devicesAndInstrumentSamples)
{
    // The channel is never left NULL in these cases: an empty text means that the device sits on
    // no channel.
    const std::string deviceColumns =
        "INSERT INTO project_devices (project_id, track_id, channel, position, slot, format, "
        "role, enabled, name, name_key) VALUES ";
    // A device sits on a track, on a channel or on neither, but not on both. Positions count
    // through the whole project and not per track: a device on track 1 and one on no track cannot
    // both stand at 0. The word unknown is itself an allowed format, whereas lv2 is not in the
    // list and is refused, so an importer has to map formats it does not know.
    expectCases ({
        {"a device on a track", deviceColumns + "(1, 1, '', 0, 0, 'vst3', 'instrument', 1, 'Serum', 'Serum')",
         accepted},
        {"a device on a channel", deviceColumns + "(1, NULL, 'Master', 0, 0, 'au', 'audioFX', 0, 'EQ', 'EQ')",
         accepted},
        {"a device on neither", deviceColumns + "(1, NULL, '', 0, NULL, 'clap', NULL, NULL, 'X', 'X')", accepted},
        {"a device on a track and a channel", deviceColumns + "(1, 1, 'Master', 0, 0, 'vst3', NULL, NULL, 'X', 'X')",
         check},
        {"format unknown", deviceColumns + "(1, 1, '', 0, 0, 'unknown', NULL, NULL, 'X', 'X')", accepted},
        {"format lv2", deviceColumns + "(1, 1, '', 0, 0, 'lv2', NULL, NULL, 'X', 'X')", check},
        {"an unknown role", deviceColumns + "(1, 1, '', 0, 0, 'vst2', 'mixer', NULL, 'X', 'X')", check},
        {"enabled 2", deviceColumns + "(1, 1, '', 0, 0, 'vst2', NULL, 2, 'X', 'X')", check},
        {"a negative slot", deviceColumns + "(1, 1, '', 0, -1, 'vst2', NULL, NULL, 'X', 'X')", check},
        {"a negative position", deviceColumns + "(1, 1, '', -1, 0, 'vst2', NULL, NULL, 'X', 'X')", check},
        {"two devices at one position",
         deviceColumns +
             "(1, 1, '', 0, 0, 'vst2', NULL, NULL, 'X', 'X'), (1, NULL, '', 0, 0, 'vst2', NULL, NULL, 'Y', 'Y')",
         unique},
        {"a track of another project", deviceColumns + "(1, 2, '', 0, 0, 'vst3', NULL, NULL, 'X', 'X')", foreignKey},
    });

    // The key columns come last so that the cases can vary them easily; both hold whole numbers
    // from 0 to 127.
    const std::string zoneColumns =
        "INSERT INTO instrument_samples (project_id, sample_id, track_id, position, device, "
        "key_low, key_high) VALUES ";
    // The two keys are given together or left out together, and the low one may equal the high
    // one: 36 to 36 is a zone of one key, 60 to 59 is refused. Keys 128 and -1 mark both ends of
    // the range. The track may be absent, the sample may not belong to another project, and the
    // device must be one of the known samplers.
    expectCases ({
        {"one key", zoneColumns + "(1, 1, 1, 0, 'ableton_sampler', 36, 36)", accepted},
        {"no keys", zoneColumns + "(1, 1, NULL, 0, 'luna_sampler', NULL, NULL)", accepted},
        {"a low key above the high key", zoneColumns + "(1, 1, 1, 0, 'ableton_sampler', 60, 59)", check},
        {"only a high key", zoneColumns + "(1, 1, 1, 0, 'ableton_sampler', NULL, 60)", check},
        {"only a low key", zoneColumns + "(1, 1, 1, 0, 'ableton_sampler', 60, NULL)", check},
        {"key 128", zoneColumns + "(1, 1, 1, 0, 'ableton_sampler', 0, 128)", check},
        {"key -1", zoneColumns + "(1, 1, 1, 0, 'ableton_sampler', -1, 10)", check},
        {"an unknown sampler", zoneColumns + "(1, 1, 1, 0, 'kontakt', NULL, NULL)", check},
        {"a negative position", zoneColumns + "(1, 1, 1, -1, 'mpc_pad', NULL, NULL)", check},
        {"two at one position",
         zoneColumns + "(1, 1, 1, 0, 'mpc_pad', NULL, NULL), (1, 1, 1, 0, 'mpc_pad', NULL, NULL)", unique},
        {"a sample of another project", zoneColumns + "(1, 2, 1, 0, 'mpc_pad', NULL, NULL)", foreignKey},
    });

    // Both rows leave out their optional text columns, so what is read below are the defaults of
    // the schema and not values of the test.
    ASSERT_EQ (file.exec (instrumentSample (1, 1, 0, "mpc_pad") +
                          "INSERT INTO project_devices (project_id, position, format, name, name_key) "
                          "VALUES (1, 0, 'builtin', 'Drum Rack', 'drumrack')"),
               "");
    // quote() writes an empty text as '' and an absent value as NULL, so the two can be told
    // apart. The default here is the empty text, which readers must not expect as NULL.
    EXPECT_EQ (file.text ("SELECT quote(part) FROM instrument_samples"), "''");
    EXPECT_EQ (file.text ("SELECT quote(channel), quote(plugin_id), quote(vendor), quote(file_name), quote(container) "
                          "FROM project_devices"),
               "''|''|''|''|''");
}

TEST_F (SchemaConstraints, analysisValuesCarryExactlyOneOfValueAndReason)
{
    // The columns key, fingerprint and used_ticks are left out of the list and stay NULL, which is
    // why every row has to give the three reasons at its end.
    const std::string clipAnalysis = "INSERT INTO clip_analysis (clip_id, note_count, note_count_reason, pitch_low, "
                                     "pitch_high, pitch_reason, key_reason, fingerprint_reason, used_reason) VALUES ";
    // The vectors are stored as texts. An empty one is a known result, as in the first case below,
    // and differs from NULL, which means that nothing was calculated.
    const std::string similarity = "INSERT INTO clip_similarity_features (clip_id, melody, rhythm, chord, "
                                   "similarity_reason) VALUES ";
    // The date has a kind and a reason beside it: date and kind come together, and the reason only
    // in their place.
    const std::string projectAnalysis = "INSERT INTO project_analysis (project_id, song_key_reason, date_in_file, "
                                        "date_in_file_kind, date_in_file_reason) VALUES ";
    // Three header values share one reason, so they are either all there or all absent; a header
    // without sample rate is refused even though the other two are known.
    const std::string sampleAnalysis =
        "INSERT INTO sample_analysis (sample_id, tempo_from_name, tempo_from_name_reason, "
        "key_from_name_reason, header_duration_seconds, header_channels, "
        "header_sample_rate, header_reason) VALUES ";
    // Each value excludes its reason, and one of the two must be there. A reason column with a
    // default is easy to trip over: writing key_fits = 5 alone leaves the default reason in place,
    // so the row has both and is refused; the writer has to set the reason to NULL as well. Pitch
    // low and high count as one value. Rules about inner clips come from triggers with messages of
    // their own, since they depend on the row in clips.
    expectCases ({
        {"a full clip analysis", clipAnalysis + "(1, 4, NULL, 36, 60, NULL, 'r', 'r', 'r')", accepted},
        {"no range with its reason", clipAnalysis + "(1, 4, NULL, NULL, NULL, 'leer', 'r', 'r', 'r')", accepted},
        {"a low pitch without high", clipAnalysis + "(1, 4, NULL, 36, NULL, NULL, 'r', 'r', 'r')", check},
        {"a range with a reason", clipAnalysis + "(1, 4, NULL, 36, 60, 'r', 'r', 'r', 'r')", check},
        {"a count with a reason", clipAnalysis + "(1, 4, 'r', NULL, NULL, 'r', 'r', 'r', 'r')", check},
        {"neither count nor reason", clipAnalysis + "(1, NULL, NULL, NULL, NULL, 'r', 'r', 'r', 'r')", check},
        {"a key set with its default reason",
         "INSERT INTO clip_analysis (clip_id, note_count_reason, pitch_reason, key_reason, fingerprint_reason, "
         "used_reason, key_fits) VALUES (1, 'r', 'r', 'r', 'r', 'r', 5)",
         check},
        {"sounding notes without reason",
         "INSERT INTO clip_analysis (clip_id, note_count_reason, pitch_reason, key_reason, fingerprint_reason, "
         "used_reason, used_notes, used_notes_reason) VALUES (1, 'r', 'r', 'r', 'r', 'r', x'00', NULL)",
         accepted},
        {"analysis of an inner clip", clipAnalysis + "(2, 4, NULL, 36, 60, NULL, 'r', 'r', 'r')",
         "analysis only on outer clips"},
        {"analysis of a scene clip", clipAnalysis + "(3, 4, NULL, 36, 60, NULL, 'r', 'r', 'r')", accepted},
        {"analysis of no clip", clipAnalysis + "(99, 4, NULL, 36, 60, NULL, 'r', 'r', 'r')", foreignKey},
        {"similarity vectors", similarity + "(1, '1,2', '0.5', '', NULL)", accepted},
        {"no similarity with its reason", similarity + "(1, NULL, NULL, NULL, 'keine Noten')", accepted},
        {"a melody alone", similarity + "(1, '1', NULL, NULL, 'r')", check},
        {"vectors with a reason", similarity + "(1, '1', '1', '1', 'r')", check},
        {"similarity of an inner clip", similarity + "(2, '1', '1', '1', NULL)", "similarity only on outer clips"},
        {"a clip label", "INSERT INTO clip_labels (clip_id, label, source) VALUES (1, 'bass', 'key_layout')", accepted},
        {"a label of an inner clip", "INSERT INTO clip_labels (clip_id, label, source) VALUES (2, 'bass', 'notes')",
         "labels only on outer clips"},
        {"an unknown label source", "INSERT INTO clip_labels (clip_id, label, source) VALUES (1, 'bass', 'guess')",
         check},
        {"a sample label from its folder",
         "INSERT INTO sample_labels (sample_id, label, source) VALUES (1, 'kick', 'folder_path')", accepted},
        {"an unknown sample label source",
         "INSERT INTO sample_labels (sample_id, label, source) VALUES (1, 'kick', 'clip_name')", check},
        {"one label twice",
         "INSERT INTO sample_labels (sample_id, label, source) VALUES (1, 'kick', 'file_name'), (1, 'kick', "
         "'file_name')",
         unique},
        {"a saved date", projectAnalysis + "(1, 'r', 1700000000, 'gespeichert', NULL)", accepted},
        {"a saved date kind without date", projectAnalysis + "(1, 'r', NULL, 'gespeichert', 'r')", check},
        {"a date without kind", projectAnalysis + "(1, 'r', 1700000000, NULL, NULL)", check},
        {"an unknown date kind", projectAnalysis + "(1, 'r', 1700000000, 'geaendert', NULL)", check},
        {"a date with a reason", projectAnalysis + "(1, 'r', 1700000000, 'angelegt', 'r')", check},
        {"a declared key with its default reason",
         "INSERT INTO project_analysis (project_id, song_key_reason, declared_key) VALUES (1, 'r', 'C')", check},
        {"a bar offset",
         "INSERT INTO project_analysis (project_id, song_key, bar_offset, bar_offset_reason) "
         "VALUES (1, 'Am', 2, NULL)",
         accepted},
        {"header values", sampleAnalysis + "(1, 120.0, NULL, 'r', 1.5, 2, 44100, NULL)", accepted},
        {"a header without rate", sampleAnalysis + "(1, 120.0, NULL, 'r', 1.5, 2, NULL, NULL)", check},
        {"a tempo with a reason", sampleAnalysis + "(1, 120.0, 'r', 'r', NULL, NULL, NULL, 'r')", check},
        {"an image without timbre",
         "INSERT INTO sample_sound_features (sample_key, calc_version, source_size, source_modified, image, reason) "
         "VALUES ('ext:/x.wav', 1, 1, 1, '1,2', 'zu lang')",
         check},
        {"the known empty key set",
         "INSERT INTO sample_key_fits (sample_key, calc_version, source_size, source_modified, key_fits, reason) "
         "VALUES ('ext:/x.wav', 1, 1, 1, '', NULL)",
         accepted},
        {"a key set with a reason",
         "INSERT INTO sample_key_fits (sample_key, calc_version, source_size, source_modified, key_fits, reason) "
         "VALUES ('ext:/x.wav', 1, 1, 1, 'C', 'r')",
         check},
        {"two calculations of one name",
         "INSERT INTO project_calcs VALUES (1, 'notenzahl', 1, 0), (1, 'notenzahl', 2, 0)", unique},
    });

    // A changed file replaces its row in place.
    const std::string features = "INSERT OR REPLACE INTO sample_sound_features (sample_key, calc_version, source_size, "
                                 "source_modified, timbre) VALUES ('ext:/x.wav', 1, ";
    // The same key is written twice with another size and date. REPLACE deletes the first row
    // before it inserts the second, so columns that the statement leaves out return to their
    // defaults and do not keep old values.
    ASSERT_EQ (file.exec (features + "10, 1, '1')"), "");
    ASSERT_EQ (file.exec (features + "20, 2, '2')"), "");
    // Reading the whole table without a condition shows both that the second values won and that
    // no second row was left.
    EXPECT_EQ (file.rows ("SELECT source_size, timbre FROM sample_sound_features"), std::vector<std::string>{"20|2"});
}

TEST_F (SchemaConstraints, userDataAndBookkeeping)
{
    // Only project_uid and updated_at are filled in every case, so each of the other columns can
    // be tested by itself. The uid is the user's side of the link and needs no project row.
    const std::string projectData =
        "INSERT INTO user_project_data (project_uid, display_name, updated_at, master_path, "
        "user_year) VALUES ";
    // Muted, solo and program may each be NULL, for a setting the user has not touched; 0 is a
    // value of its own.
    const std::string settings = "INSERT INTO user_track_settings (project_uid, track_daw_id, muted, solo, "
                                 "instrument_program, updated_at) VALUES ";
    // A display name may be NULL but not empty or made of blanks, so clearing a name means writing
    // NULL. Years run from 1900 to 2100, ratings up to 5 and programs up to 127. Tag names are
    // unique without regard to upper and lower case. A tag needs the user's data row of its clip
    // or sample first, not the clip or sample itself. The settings written whole show a REPLACE
    // with fewer columns: program 5 is then gone.
    expectCases ({
        {"a display name", projectData + "('uid-1', 'Lied', 1, NULL, 2100)", accepted},
        {"no display name", projectData + "('uid-1', NULL, 1, NULL, 1900)", accepted},
        {"a name of three blanks", projectData + "('uid-1', '   ', 1, NULL, NULL)", check},
        {"an empty name", projectData + "('uid-1', '', 1, NULL, NULL)", check},
        {"the year 2101", projectData + "('uid-1', NULL, 1, NULL, 2101)", check},
        {"the year 1899", projectData + "('uid-1', NULL, 1, NULL, 1899)", check},
        {"an empty master path", projectData + "('uid-1', NULL, 1, '', NULL)", check},
        {"favourite 2", "INSERT INTO user_project_data (project_uid, updated_at, favorite) VALUES ('u', 1, 2)", check},
        {"dna_excluded 2", "INSERT INTO user_project_data (project_uid, updated_at, dna_excluded) VALUES ('u', 1, 2)",
         check},
        {"a project row is changed in place",
         projectData + "('uid-1', 'Lied', 1, NULL, NULL); UPDATE user_project_data SET favorite = 1, removed_at = 5",
         accepted},
        {"a clip rating of 5",
         "INSERT INTO user_clip_data (project_uid, use_key_raw, use_ordinal, rating, content_hash, updated_at) "
         "VALUES ('u', 'k', 1, 5, 'h', 1)",
         accepted},
        {"a clip rating of 6",
         "INSERT INTO user_clip_data (project_uid, use_key_raw, use_ordinal, rating, content_hash, updated_at) "
         "VALUES ('u', 'k', 1, 6, 'h', 1)",
         check},
        {"a clip ordinal 0",
         "INSERT INTO user_clip_data (project_uid, use_key_raw, use_ordinal, content_hash, updated_at) "
         "VALUES ('u', 'k', 0, 'h', 1)",
         check},
        {"a sample rating of 6", "INSERT INTO user_sample_data (sample_key, rating, updated_at) VALUES ('k', 6, 1)",
         check},
        {"sample favourite 2", "INSERT INTO user_sample_data (sample_key, favourite, updated_at) VALUES ('k', 2, 1)",
         check},
        {"tags Bass and bass", "INSERT INTO tags (name) VALUES ('Bass'), ('bass')", unique},
        {"a clip tag without clip data",
         "INSERT INTO tags (id, name) VALUES (7, 'Bass'); "
         "INSERT INTO clip_tags (project_uid, use_key_raw, use_ordinal, tag_id) VALUES ('uid-1', 'k1', 1, 7)",
         foreignKey},
        {"a sample tag without sample data",
         "INSERT INTO tags (id, name) VALUES (7, 'Bass'); INSERT INTO sample_tags (sample_key, tag_id) VALUES ('k', 7)",
         foreignKey},
        {"program 127", settings + "('u', 't1', 0, 1, 127, 1)", accepted},
        {"program 128", settings + "('u', 't1', NULL, NULL, 128, 1)", check},
        {"solo 2", settings + "('u', 't1', NULL, 2, NULL, 1)", check},
        {"settings written whole",
         settings + "('u', 't1', 0, 1, 5, 1);" +
             "INSERT OR REPLACE INTO user_track_settings "
             "(project_uid, track_daw_id, updated_at) VALUES ('u', 't1', 2)",
         accepted},
        {"an import outcome",
         "INSERT INTO import_log (project_path, attempted_at, outcome) VALUES ('/a', 1, 'ambiguous_key')", accepted},
        {"an unknown import outcome",
         "INSERT INTO import_log (project_path, attempted_at, outcome) VALUES ('/a', 1, 'skipped')", check},
        {"a folder twice", "INSERT INTO import_folders VALUES ('/a', 1, 0), ('/a', 2, 0)", unique},
        {"a setting twice", "INSERT INTO app_config VALUES ('last_folder', '/a'), ('last_folder', '/b')", unique},
    });
}

// ---------------------------------------------------------------------------
// Triggers

TEST_F (SchemaConstraints, everyUpdateTriggerAbortsWithItsTablesMessage)
{
    // A row trigger fires only for rows that the UPDATE meets, so each table needs at least one
    // row before its trigger can be tested.
    ASSERT_EQ (file.exec (everyProjectTable), "");

    int tablesSeen = 0;
    for (const auto& trigger : sarnik::schema::expectedTriggers())
    {
        // The update triggers are found by their ending: markers_bu guards the table markers. The
        // length is tested first, because size() - 3 would wrap around for a shorter name and
        // compare would throw. Other triggers are passed over.
        if (trigger.size() < 3 || trigger.compare (trigger.size() - 3, 3, "_bu") != 0)
            continue;
        const auto table = trigger.substr (0, trigger.size() - 3);
        SCOPED_TRACE (table);
        ++tablesSeen;

        // On an empty table the UPDATE would succeed without firing anything. A table that gets
        // such a trigger therefore also needs a row in everyProjectTable or in twoProjects().
        ASSERT_GT (file.count (table), 0) << "needs a row to update";
        // cid 0 is the first column, whatever its name, so the loop needs no knowledge of the
        // tables.
        const auto column = file.text ("SELECT name FROM pragma_table_info('" + table + "') WHERE cid = 0");
        const auto expected = table == "search_documents" ? std::string ("search_documents is delete-and-insert only")
                                                          : table + " is insert-and-delete only";
        // The column is set to its own value, so no CHECK, unique or foreign key rule is broken by
        // the change and only the trigger can refuse it. The message is compared whole: a trigger
        // copied to another table with the old name in its text fails here.
        EXPECT_EQ (file.exec ("UPDATE " + table + " SET " + column + " = " + column), expected);
    }
    // Without this count, a trigger whose name lost its ending would drop out of the loop and the
    // test would still pass. A new insert-and-delete table raises the number.
    EXPECT_EQ (tablesSeen, 24);

    // Deleting is what these tables are for.
    EXPECT_EQ (file.exec ("DELETE FROM markers; DELETE FROM clip_labels; DELETE FROM search_documents"), "");
}

TEST_F (SchemaConstraints, tablesWithoutUpdateTriggerMayBeChangedInPlace)
{
    ASSERT_EQ (file.exec (everyProjectTable), "");
    ASSERT_EQ (file.exec (userRows), "");

    // The path may change while the id stays, so the rows that point at the project are not
    // touched when its file moves.
    EXPECT_EQ (file.exec ("UPDATE projects SET available = 0, path = '/moved/song1.dawproject' WHERE id = 1"), "");
    EXPECT_EQ (file.exec ("UPDATE channels SET name = 'Master', volume = 0.8"), "");
    // Value and reason change in one statement. Setting the key alone would break the rule that
    // exactly one of them is present, and the UPDATE would be refused by the CHECK.
    EXPECT_EQ (file.exec ("UPDATE project_analysis SET declared_key = 'C', declared_key_reason = NULL"), "");
    EXPECT_EQ (file.exec ("UPDATE project_calcs SET calc_version = 2"), "");
    // The column keeps its value; the line only shows that no trigger forbids updates on this
    // table.
    EXPECT_EQ (file.exec ("UPDATE missing_sample_uses SET project_id = project_id"), "");
    EXPECT_EQ (file.exec ("UPDATE user_clip_data SET orphaned_at = 5, rating = 1"), "");
    EXPECT_EQ (file.exec ("UPDATE user_sample_choices SET chosen_path = '/c/snare.wav'"), "");
    EXPECT_EQ (file.exec ("UPDATE import_folders SET last_read_at = 9"), "");
}

// ---------------------------------------------------------------------------
// Deleting and what goes with it

TEST_F (SchemaConstraints, deletingTheProjectsRemovesAllTheirRowsAndKeepsTheUsersData)
{
    ASSERT_EQ (file.exec (everyProjectTable), "");
    ASSERT_EQ (file.exec (userRows), "");

    // These tables are not emptied with the projects. The full-text tables are in the list
    // although they lose their rows, because they are not tied to a project by a key of their own;
    // the loop further down treats them apart.
    const std::set<std::string> notProjectData{"user_clip_data",
                                               "user_sample_data",
                                               "tags",
                                               "clip_tags",
                                               "sample_tags",
                                               "import_log",
                                               "app_config",
                                               "user_project_data",
                                               "user_track_settings",
                                               "import_folders",
                                               "sample_sound_features",
                                               "sample_key_fits",
                                               "user_sample_choices",
                                               "search_fts",
                                               "search_fts_inner",
                                               "calc_sets",
                                               "calc_set_entries",
                                               "label_sets",
                                               "label_set_entries"};
    // The other side is worked out from the schema's list and not typed in, so a new table counts
    // as project data until someone enters it above.
    std::vector<std::string> projectTables;
    for (const auto& table : sarnik::schema::expectedTables())
        if (notProjectData.count (table) == 0)
            projectTables.push_back (table);
    // 46 tables less the 19 named above. A new table changes this number, and whoever adds it has
    // to decide on which side it belongs.
    ASSERT_EQ (projectTables.size(), 27u);

    // Each table must hold a row beforehand, or a count of 0 after the deletion would prove
    // nothing. A new project table thus needs a row in everyProjectTable.
    for (const auto& table : projectTables)
        ASSERT_GT (file.count (table), 0) << table;

    // One statement on one table: everything that goes with it goes through the cascades and
    // triggers of the schema, not through deletions in the program.
    ASSERT_EQ (file.exec ("DELETE FROM projects"), "");

    for (const auto& table : projectTables)
        EXPECT_EQ (file.count (table), 0) << table;
    for (const auto& table : notProjectData)
    {
        // One row is expected exactly, so a surplus row fails as well as a lost one. calc_sets and
        // label_sets stand in neither list of inserts above, yet each must still hold its row once
        // the projects are gone.
        const bool fullText = table.rfind ("search_fts", 0) == 0; // reads the documents, which are gone
        EXPECT_EQ (file.count (table), fullText ? 0 : 1) << table;
    }

    // Importing the path again finds the user's data under the same uid.
    ASSERT_EQ (file.exec (project (7)), "");
    // The user's rows hold the uid and not the id of the project. The new project has id 7 instead
    // of 1, and the join finds the display name all the same once the uid matches.
    ASSERT_EQ (file.exec ("UPDATE projects SET uid = 'uid-1' WHERE id = 7"), "");
    EXPECT_EQ (file.text ("SELECT display_name FROM user_project_data JOIN projects ON uid = project_uid"),
               "Mein Lied");
}

TEST_F (SchemaConstraints, deletingAClipRemovesWhatItHoldsAndItsInnerClips)
{
    ASSERT_EQ (file.exec (everyProjectTable), "");
    // Adds a third level, clip 5 in clip 2 in clip 1, with notes of its own, so the deletion has
    // to pass through an inner clip to reach them.
    ASSERT_EQ (file.exec (innerClip (5, 1, 1, 2) + notesContent (10, 1, 5, 0)), "");

    ASSERT_EQ (file.exec ("DELETE FROM clips WHERE id = 1"), "");

    // Clips 1, 2 and 5 are gone. Clip 3 on the same track and clip 4 in the other project have no
    // part in it.
    EXPECT_EQ (file.rows ("SELECT id FROM clips ORDER BY id"), (std::vector<std::string>{"3", "4"}));
    // Some of these rows hang on the clip only through another row: a warp belongs to a content,
    // and that content to the clip.
    for (const char* table : {"contents", "content_warps", "clip_points", "clip_curves", "clip_analysis",
                              "clip_similarity_features", "clip_labels", "missing_sample_uses"})
        EXPECT_EQ (file.count (table), 0) << table;
    EXPECT_EQ (file.count ("missing_samples"), 1) << "the missing file stays, only its use goes";
    // Contents point at samples and not the other way round, so a sample stays when its last use
    // is deleted; removing unused samples is not the cascade's work.
    EXPECT_EQ (file.count ("samples"), 2);
}

TEST_F (SchemaConstraints, deletingRowsThatOthersNeedTakesTheirDependantsAlong)
{
    ASSERT_EQ (file.exec (everyProjectTable), "");
    ASSERT_EQ (file.exec (userRows), "");

    // A missing file's uses go with it.
    ASSERT_EQ (file.exec ("DELETE FROM missing_samples"), "");
    EXPECT_EQ (file.count ("missing_sample_uses"), 0);

    // A sample takes its contents, instrument samples, references, analysis and labels.
    ASSERT_EQ (file.exec ("DELETE FROM samples WHERE id = 1"), "");
    // content_warps is reached in two stages: sample 1 takes the audio content 2, and that content
    // takes its warp.
    for (const char* table : {"instrument_samples", "sample_refs", "sample_analysis", "sample_labels", "content_warps"})
        EXPECT_EQ (file.count (table), 0) << table;
    // Only the notes content is left, as it names no sample.
    EXPECT_EQ (file.rows ("SELECT id FROM contents"), std::vector<std::string>{"1"});

    // A track takes its nested tracks, clips and devices.
    ASSERT_EQ (file.exec (track (5, 1, 1, "1") + track (6, 1, 2, "5") + sample (3, 1, "/x.wav") +
                          "INSERT INTO instrument_samples (project_id, sample_id, track_id, position, device) "
                          "VALUES (1, 3, 6, 0, 'fl_sampler')"),
               "");
    // Track 6 lies in track 5, and that in track 1, so the cascade has to go down two levels.
    // Sample 3 was added because sample 1 is already gone and the instrument use on track 6 needs
    // one.
    ASSERT_EQ (file.exec ("DELETE FROM tracks WHERE id = 1"), "");
    EXPECT_EQ (file.rows ("SELECT id FROM tracks"), std::vector<std::string>{"2"});
    // Clips 1 and 3 lay on the deleted track, and the inner clip 2 goes with them; clip 4 belongs
    // to project 2.
    EXPECT_EQ (file.rows ("SELECT id FROM clips"), std::vector<std::string>{"4"});
    EXPECT_EQ (file.count ("project_devices"), 0);
    // Sample 3 itself was not deleted, so its instrument use can only have gone with track 6.
    EXPECT_EQ (file.count ("instrument_samples"), 0);

    // A tag leaves every clip and sample; a clip's data takes its tags.
    ASSERT_EQ (file.exec ("INSERT INTO tags (id, name) VALUES (2, 'Lead');"
                          "INSERT INTO clip_tags VALUES ('uid-1', 'k1', 1, 2);"
                          "INSERT INTO sample_tags VALUES ('ext:/a/kick.wav', 2)"),
               "");
    // A second tag was put on the same clip and sample before, so the next two lines can tell the
    // loss of one tag from the loss of them all.
    ASSERT_EQ (file.exec ("DELETE FROM tags WHERE id = 1"), "");
    EXPECT_EQ (file.rows ("SELECT tag_id FROM clip_tags"), std::vector<std::string>{"2"});
    EXPECT_EQ (file.rows ("SELECT tag_id FROM sample_tags"), std::vector<std::string>{"2"});
    // Here the deletion runs from the other side: the links go with the user's data rows, while
    // the remaining tag stays for use elsewhere.
    ASSERT_EQ (file.exec ("DELETE FROM user_clip_data; DELETE FROM user_sample_data"), "");
    EXPECT_EQ (file.count ("clip_tags"), 0);
    EXPECT_EQ (file.count ("sample_tags"), 0);
    EXPECT_EQ (file.count ("tags"), 1);

    // Choices belong to the user, not to the projects that used them.
    ASSERT_EQ (file.exec ("DELETE FROM projects"), "");
    EXPECT_EQ (file.count ("user_sample_choices"), 1);
}

// ---------------------------------------------------------------------------
// Single steps on files that hold rows

TEST (SchemaSteps, columnsAddedToFilledTablesGiveTheExistingRowsTheirDefaults)
{
    SchemaFile file;
    ASSERT_EQ (file.openError, "");
    // Version 2 comes before the step that adds used_notes. The rows have to be in the file before
    // that step runs, since a row inserted afterwards would get its defaults from the INSERT and
    // not from the added column.
    ASSERT_EQ (file.raiseTo (2), "");
    ASSERT_EQ (file.exec (project (1) + track (1, 1, 0) + arrangementClip (1, 1, 1, 0, "k1") +
                          "INSERT INTO clip_analysis (clip_id, note_count, pitch_reason, key_reason, "
                          "fingerprint_reason, used_reason) VALUES (1, 3, 'r', 'r', 'r', 'r');"
                          "INSERT INTO project_analysis (project_id, song_key) VALUES (1, 'Am');"),
               "");

    ASSERT_EQ (file.raiseTo (3), "");
    // The default reason records that the row was read before this calculation existed. It also
    // keeps the rule of value or reason satisfied for old rows, which have no value.
    EXPECT_EQ (file.text ("SELECT used_notes, used_notes_reason FROM clip_analysis"),
               "NULL|vor klingende-noten@1 eingelesen");

    // Rows in the other tables that later steps add columns to, each written at the oldest version it can be.
    ASSERT_EQ (file.exec (sample (1, 1, "/a/kick.wav") + notesContent (1, 1, 1, 0) + audioContent (2, 1, 1, 1, 1)), "");
    // The file goes up in stages because each table has to exist before it gets its row, and the
    // row has to be there before the steps that widen the table.
    ASSERT_EQ (file.raiseTo (4), "");
    ASSERT_EQ (file.exec ("INSERT INTO user_project_data (project_uid, updated_at) VALUES ('uid-1', 1)"), "");
    ASSERT_EQ (file.raiseTo (5), "");
    ASSERT_EQ (file.exec ("INSERT INTO missing_samples (project_id, file_name, expected_path) VALUES (1, 'a', '/a')"),
               "");
    ASSERT_EQ (file.raiseTo (13), "");
    ASSERT_EQ (file.exec ("INSERT INTO project_devices (project_id, track_id, position, format, name, name_key) "
                          "VALUES (1, 1, 0, 'vst3', 'Serum', 'Serum')"),
               "");

    ASSERT_EQ (file.raiseTo (25), "");
    // The two reasons differ in kind: one only says that nothing was calculated, the other names
    // the calculation and version before which the row was read.
    EXPECT_EQ (file.text ("SELECT key_fits_reason, used_expressions_reason FROM clip_analysis"),
               "nicht gerechnet|vor klingende-ausdruecke@1 eingelesen");
    // Date and kind are both NULL and the reason is filled, which is the one combination without a
    // date that the rule of this table accepts.
    EXPECT_EQ (file.text ("SELECT declared_key_reason, date_in_file, date_in_file_kind, date_in_file_reason, "
                          "bar_offset_reason FROM project_analysis"),
               "nicht gerechnet|NULL|NULL|nicht gerechnet|nicht gerechnet");
    // The flags start at 0 and not at NULL, so a query for favorite = 0 finds the older rows as
    // well.
    EXPECT_EQ (file.text ("SELECT favorite, dna_excluded, user_year FROM user_project_data"), "0|0|NULL");
    // Both contents are checked, notes and audio, because the added columns must fit either kind's
    // rule: NULL is allowed for both.
    EXPECT_EQ (file.rows ("SELECT quote(expressions_pack), quote(warp_time_unit) FROM contents"),
               (std::vector<std::string>{"NULL|NULL", "NULL|NULL"}));
    EXPECT_EQ (file.text ("SELECT sample_folder, folder_match, choice_id, archive FROM samples"),
               "NULL|NULL|NULL|NULL");
    EXPECT_EQ (file.text ("SELECT folder_matches, lookup_path, choice_id FROM missing_samples"), "NULL|NULL|NULL");
    EXPECT_EQ (file.text ("SELECT volume, pan, destination FROM tracks"), "NULL|NULL|NULL");
    // The added text column follows the other optional texts of this table, whose default is the
    // empty text and not NULL.
    EXPECT_EQ (file.text ("SELECT quote(container) FROM project_devices"), "''");
}

TEST (SchemaSteps, eachRebuildOfInstrumentSamplesWidensTheSamplerListAndKeepsTheRows)
{
    SchemaFile file;
    ASSERT_EQ (file.openError, "");
    ASSERT_EQ (file.raiseTo (11), "");
    // The ids 41 and 42 are far from those SQLite would hand out itself, so a rebuild that
    // numbered the rows anew would be noticed. One row has all columns filled, the other leaves
    // track and keys NULL and the part empty.
    ASSERT_EQ (
        file.exec (project (1) + track (1, 1, 0) + sample (1, 1, "/a/kick.wav") +
                   "INSERT INTO instrument_samples VALUES (41, 1, 1, 1, 0, 'bitwig_drum_machine', 'Pad 1', 36, 36);"
                   "INSERT INTO instrument_samples VALUES (42, 1, 1, NULL, 1, 'mpc_pad', '', NULL, NULL);"),
        "");

    // The step that adds each kind: refused on the version before it, accepted after it.
    const std::vector<std::pair<int, std::string>> widenings{
        {13, "renoise_sampler"}, {15, "maschine_sampler"}, {17, "tracker_sampler"}, {24, "luna_sampler"}};
    // Starts above the positions 0 and 1 of the two rows already there, as a position may occur
    // only once.
    int position = 10;
    for (const auto& [step, device] : widenings)
    {
        SCOPED_TRACE (device);
        // At version 13, step 13 has not run yet, so renoise_sampler is still refused; the step
        // itself leads to version 14.
        ASSERT_EQ (file.raiseTo (step), "");
        // The position is not counted up here: the refused row left it free, and the accepted one
        // below takes it.
        EXPECT_NE (file.exec (instrumentSample (1, 1, position, device)).find (check), std::string::npos)
            << "refused at version " << step;
        ASSERT_EQ (file.raiseTo (step + 1), "");
        EXPECT_EQ (file.exec (instrumentSample (1, 1, position++, device)), "") << "accepted at version " << step + 1;
        // A rebuild may go through a table with the new version in its name, such as
        // instrument_samples_14. None of that name may be left over once the step is done.
        EXPECT_EQ (file.objects ("table").count ("instrument_samples_" + std::to_string (step + 1)), 0u);
    }

    // The rows must come through four rebuilds with every column in its place. The two bars after
    // mpc_pad enclose the empty part, which must not have turned into NULL.
    EXPECT_EQ (
        file.rows ("SELECT * FROM instrument_samples WHERE id IN (41, 42) ORDER BY id"),
        (std::vector<std::string>{"41|1|1|1|0|bitwig_drum_machine|Pad 1|36|36", "42|1|1|NULL|1|mpc_pad||NULL|NULL"}));
    // Two rows from the start and one for each of the four widenings; the refused attempts left
    // nothing behind.
    EXPECT_EQ (file.count ("instrument_samples"), 6);
    // Dropping a table in SQLite drops its triggers and indexes too, so each rebuild has to create
    // them again. This line looks for the trigger, the next one for the two indexes.
    EXPECT_EQ (file.exec ("UPDATE instrument_samples SET part = 'x'"), "instrument_samples is insert-and-delete only");
    EXPECT_EQ (file.text ("SELECT COUNT(*) FROM sqlite_master WHERE tbl_name = 'instrument_samples' AND type = 'index' "
                          "AND name LIKE 'idx_%'"),
               "2");
    // The statistics of a dropped table's indexes are lost as well, and without them the query
    // planner falls back on assumptions. A step that rebuilds the table has to gather them again.
    EXPECT_EQ (file.text ("SELECT COUNT(*) FROM sqlite_stat1 WHERE idx IN ('idx_instrument_samples_sample', "
                          "'idx_instrument_samples_track')"),
               "2")
        << "statistics of both indexes after the last rebuild";

    // The rebuilt table still belongs to its project.
    ASSERT_EQ (file.exec ("DELETE FROM samples"), "");
    // The foreign keys have to be written into the new table as well; if a rebuild left out the
    // one to samples, these rows would survive.
    EXPECT_EQ (file.count ("instrument_samples"), 0);
}

TEST (SchemaSteps, lunaSamplerIsAcceptedOnlyFromVersionTwentyFive)
{
    SchemaFile file;
    ASSERT_EQ (file.openError, "");
    ASSERT_EQ (file.raiseTo (24), "");
    ASSERT_EQ (file.exec (project (1) + sample (1, 1, "/a/kick.wav")), "");

    // A counter-check: a sampler that is already known is accepted with the same project and
    // sample, so the refusal on the next line can only come from the new device name.
    EXPECT_EQ (file.exec (instrumentSample (1, 1, 0, "tracker_sampler")), "");
    EXPECT_NE (file.exec (instrumentSample (1, 1, 1, "luna_sampler")).find (check), std::string::npos);

    ASSERT_EQ (file.raiseTo (25), "");
    // The same row as before, at the same position, now passes: the step changed the list of
    // samplers and nothing the row depends on.
    EXPECT_EQ (file.exec (instrumentSample (1, 1, 1, "luna_sampler")), "");
}

TEST (SchemaSteps, stepsFifteenAndSixteenForgetTheCalculationsOfMaschineProjects)
{
    SchemaFile file;
    ASSERT_EQ (file.openError, "");
    ASSERT_EQ (file.raiseTo (15), "");
    // Project 1 gets two calculations and project 2 one, so a step that deletes by name or only a
    // single row per project would leave a trace. The text is kept because the rows are written a
    // second time.
    const std::string calcs = "INSERT INTO project_calcs VALUES (1, 'notenzahl', 1, 0), (1, 'tonart-c', 1, 0), "
                              "(2, 'notenzahl', 1, 0);";
    ASSERT_EQ (file.exec (project (1, "maschine") + project (2, "mpc") + calcs), "");

    ASSERT_EQ (file.raiseTo (16), "");
    // What counts is the application of the project: the maschine project loses both of its rows,
    // the mpc project keeps its row of the same calculation name.
    EXPECT_EQ (file.rows ("SELECT project_id FROM project_calcs"), std::vector<std::string>{"2"});

    // Step 15 has already removed the rows, so they are written again. Otherwise step 16 would
    // have nothing to delete and the check after it would pass without it.
    ASSERT_EQ (file.exec ("DELETE FROM project_calcs;" + calcs), "");
    ASSERT_EQ (file.raiseTo (17), "");
    EXPECT_EQ (file.rows ("SELECT project_id FROM project_calcs"), std::vector<std::string>{"2"});
    // Only the record of the calculations goes. The projects stay in the library, with nothing on
    // record for the maschine one.
    EXPECT_EQ (file.count ("projects"), 2);
}

TEST (SchemaSteps, stepFourAcceptsItsGuardedObjectsAlreadyThereButNotItsColumns)
{
    const auto& step4 = sarnik::schema::upgradeStepSql (4);

    // Tables and triggers that an older program made already are kept.
    {
        SchemaFile file;
        ASSERT_EQ (file.openError, "");
        ASSERT_EQ (file.raiseTo (4), "");
        // Runs the second of the step's three texts ahead of time. raiseTo (5) then meets those
        // objects again, so every CREATE in that text has to accept an object that exists.
        ASSERT_EQ (file.exec (step4[1]), "");
        ASSERT_EQ (file.exec ("CREATE TABLE import_folders (path TEXT PRIMARY KEY, added_at INTEGER NOT NULL, "
                              "last_read_at INTEGER NOT NULL); INSERT INTO import_folders VALUES ('/x', 1, 0)"),
                   "");
        EXPECT_EQ (file.raiseTo (5), "");
        // The row written before the step is still there, so the table was left as it was and not
        // dropped and created anew.
        EXPECT_EQ (file.count ("import_folders"), 1);
    }

    // A column that is there already makes the step fail as a whole.
    {
        SchemaFile file;
        ASSERT_EQ (file.openError, "");
        ASSERT_EQ (file.raiseTo (4), "");
        // SQLite has no IF NOT EXISTS for ADD COLUMN, so this part of the step cannot be guarded
        // the way the tables and triggers are.
        ASSERT_EQ (file.exec ("ALTER TABLE contents ADD COLUMN expressions_pack BLOB"), "");
        EXPECT_NE (file.raiseTo (5).find ("duplicate column name: expressions_pack"), std::string::npos);
        // The version stays at 4 as long as the step is not complete, so the file can still be
        // recognised as one that has this step ahead of it.
        EXPECT_EQ (file.version(), 4);
        EXPECT_EQ (file.objects ("table").count ("clip_labels"), 0u) << "rolled back with the failing text";
    }
}
} // namespace
