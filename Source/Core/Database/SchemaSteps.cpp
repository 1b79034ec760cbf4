// The SQL of the upgrade steps: step v leads a library file from version v to v + 1.
//
// Step 0 creates the first schema, every later step adds to it, so a file built
// from nothing and a file upgraded from any older version end with the same
// tables, columns (in the same order), indexes and triggers. Rules kept here:
// - A column added by a later step carries its whole declaration in the
//   ALTER TABLE text; a pair CHECK that spans two added columns sits on the
//   second one, because ALTER TABLE cannot add a table constraint.
// - IF NOT EXISTS stands only where a step accepts the object as already there
//   (parts of steps 4, 18 and 19); everywhere else an existing object makes the
//   step fail, so a file in an unknown state is noticed instead of passed.
// - Every text starts with its first statement: error texts quote the first
//   60 characters.
#include "Core/Database/SchemaSteps.h"

namespace sarnik::schema
{
namespace
{
/** The "_bu" trigger of a table that may only be inserted into and deleted from. */
std::string insertDeleteOnly (const std::string& table, bool ifNotExists = false)
{
    // For "clips" this gives the trigger clips_bu with the message 'clips is insert-and-delete
    // only'. ABORT undoes the refused statement but leaves the surrounding transaction open. The
    // trigger belongs to its table and is dropped with it, so a step that rebuilds such a table
    // has to call this again for the new one.
    return "CREATE TRIGGER " + std::string (ifNotExists ? "IF NOT EXISTS " : "") + table + "_bu BEFORE UPDATE ON " +
           table + " BEGIN SELECT RAISE(ABORT, '" + table + " is insert-and-delete only'); END;\n";
}

/** A BEFORE INSERT trigger that refuses rows for inner clips. */
std::string outerClipsOnly (const std::string& table, const std::string& message, bool ifNotExists)
{
    // The table needs a clip_id column, and the message goes into a quoted SQL text as it is, so
    // it must hold no single quote. For a clip_id without a clip the inner SELECT gives NULL, the
    // WHEN is not true and the trigger stays silent; such a row is left to the foreign key.
    return "CREATE TRIGGER " + std::string (ifNotExists ? "IF NOT EXISTS " : "") + table + "_bi BEFORE INSERT ON " +
           table + " WHEN (SELECT placement FROM clips WHERE id = new.clip_id) = 'inner' BEGIN SELECT RAISE(ABORT, '" +
           message + "'); END;\n";
}

// The placeholder must occur in the text: with no match, find gives npos and replace throws
// std::out_of_range. Later occurrences stay as they are.
void replaceFirst (std::string& text, const std::string& placeholder, const std::string& value)
{
    text.replace (text.find (placeholder), placeholder.size(), value);
}

/** Every sampler kind in the order of the CHECK list; each rebuild takes a longer prefix. */
const char* const allDeviceKinds[] = {"mpc_pad",         "mpc_keygroup",      "fl_sampler",      "ableton_simpler",
                                      "ableton_sampler", "ableton_drum_rack", "bitwig_sampler",  "bitwig_drum_machine",
                                      "renoise_sampler", "maschine_sampler",  "tracker_sampler", "luna_sampler"};

std::vector<std::string> deviceKinds (size_t count)
{
    // The count may be at most the length of the array. 8 ends with bitwig_drum_machine, 9 adds
    // renoise_sampler, and 12 takes the whole list. As older steps take their prefix from the same
    // array, a new kind goes at the end; put anywhere else, it would change what those steps
    // build.
    return {std::begin (allDeviceKinds), std::begin (allDeviceKinds) + count};
}

// Builds the CREATE TABLE text under any name, so that step 10 can create the table itself and a
// rebuild can create its successor beside it. The text holds two placeholders, the table name and
// device_list, which are filled in at the end.
std::string instrumentSamplesTable (const std::string& name, const std::vector<std::string>& devices)
{
    std::string list;
    // The first kind gets no comma in front: two kinds give 'mpc_pad', 'mpc_keygroup'.
    for (const auto& device : devices)
        list += (list.empty() ? "'" : ", '") + device + "'";

    // The two-column foreign keys make sure that a row's sample and track belong to the row's own
    // project. A NULL track_id is not checked, so a row may stand without a track. A key range is
    // given whole or not at all: 36 to 48 passes, 36 with a NULL key_high fails the pair rule, and
    // 48 to 36 fails the last one.
    std::string sql = R"(CREATE TABLE instrument_samples_new (
    id INTEGER PRIMARY KEY,
    project_id INTEGER NOT NULL REFERENCES projects (id) ON DELETE CASCADE,
    sample_id INTEGER NOT NULL,
    track_id INTEGER,
    position INTEGER NOT NULL,
    device TEXT NOT NULL CHECK (device IN (device_list)),
    part TEXT NOT NULL DEFAULT '',
    key_low INTEGER CHECK (key_low IS NULL OR key_low BETWEEN 0 AND 127),
    key_high INTEGER CHECK (key_high IS NULL OR key_high BETWEEN 0 AND 127),
    FOREIGN KEY (project_id, sample_id) REFERENCES samples (project_id, id) ON DELETE CASCADE,
    FOREIGN KEY (project_id, track_id) REFERENCES tracks (project_id, id) ON DELETE CASCADE,
    UNIQUE (project_id, position),
    CHECK (position >= 0),
    CHECK ((key_low IS NULL) = (key_high IS NULL)),
    CHECK (key_low IS NULL OR key_low <= key_high)
);
)";
    replaceFirst (sql, "instrument_samples_new", name);
    replaceFirst (sql, "device_list", list);
    return sql;
}

// The texts name instrument_samples itself, so after a rebuild they may run only once the new
// table has that name. By then the old table's drop has also freed the index and trigger names.
std::string instrumentSamplesAccessPaths()
{
    return "CREATE INDEX idx_instrument_samples_sample ON instrument_samples (sample_id);\n"
           "CREATE INDEX idx_instrument_samples_track ON instrument_samples (project_id, track_id);\n" +
           insertDeleteOnly ("instrument_samples");
}

/** A CHECK list cannot be widened in place: copy the rows (ids included) into a
    new table with the longer list and put it in the old one's place. */
std::string rebuildInstrumentSamples (int toVersion, const std::vector<std::string>& devices)
{
    // The number is the version the step leads to, so step 13 builds instrument_samples_14. The
    // name lasts only until the rename below.
    const std::string name = "instrument_samples_" + std::to_string (toVersion);
    // The same list serves the INSERT and the SELECT, so values cannot land in the wrong column. A
    // column missing from it would lose its content in the rebuild.
    const std::string columns = "id, project_id, sample_id, track_id, position, device, part, key_low, key_high";

    std::string sql = instrumentSamplesTable (name, devices);
    // The rows have to be copied before the old table goes, and the old table has to go before the
    // rename, because its name is still taken until then. No other table refers to
    // instrument_samples, so the drop deletes nothing elsewhere.
    sql += "INSERT INTO " + name + " (" + columns + ") SELECT " + columns + " FROM instrument_samples;\n";
    sql += "DROP TABLE instrument_samples;\n";
    sql += "ALTER TABLE " + name + " RENAME TO instrument_samples;\n";
    sql += instrumentSamplesAccessPaths();
    // The planner's statistics have to be gathered again for the new table and its indexes.
    sql += "ANALYZE instrument_samples;\n";
    return sql;
}

/** Without its record of finished calculations, the next library update reads a project again and stores it anew. */
const char* const forgetMaschineCalcs =
    "DELETE FROM project_calcs WHERE project_id IN (SELECT id FROM projects WHERE source_format = 'maschine');\n";

/** The triggers that keep the word index in step with search_documents (steps 0 and 25). */
std::string wordIndexTriggers()
{
    // search_fts reads names from search_documents instead of keeping them, so removing an entry
    // takes the 'delete' command with the very id and name that were indexed; other values would
    // leave the index wrong. The command goes into the column that bears the index's own name. No
    // update trigger is needed, as search_documents_bu refuses updates.
    return R"(CREATE TRIGGER search_documents_ai AFTER INSERT ON search_documents BEGIN
    INSERT INTO search_fts (rowid, name) VALUES (new.id, new.name);
END;
CREATE TRIGGER search_documents_ad AFTER DELETE ON search_documents BEGIN
    INSERT INTO search_fts (search_fts, rowid, name) VALUES ('delete', old.id, old.name);
END;
)";
}

/** The same for the trigram index (steps 14 and 25). */
std::string trigramIndexTriggers()
{
    // The trigger names differ from those of the word index, so both pairs can hang on
    // search_documents and each insert or delete there reaches both indexes. Here the command
    // column is search_fts_inner.
    return R"(CREATE TRIGGER search_documents_inner_ai AFTER INSERT ON search_documents BEGIN
    INSERT INTO search_fts_inner (rowid, name) VALUES (new.id, new.name);
END;
CREATE TRIGGER search_documents_inner_ad AFTER DELETE ON search_documents BEGIN
    INSERT INTO search_fts_inner (search_fts_inner, rowid, name) VALUES ('delete', old.id, old.name);
END;
)";
}

// Each trigger text follows the text of its table, because CREATE TRIGGER needs the table to
// exist. Two groups of tables are made: those tied to a project by foreign keys, whose rows go
// when the projects row goes, and the user's own data, tied only by text keys such as project_uid,
// use_key_raw with use_ordinal, and sample_key. The second group has no foreign key to the first,
// so ratings, comments and tags stay when a project is deleted and stored anew.
std::string step0()
{
    // A parent track or clip must have a smaller id than its child, so it is inserted first and no
    // cycle can form. The UNIQUE (project_id, id) rules look needless beside the primary key, but
    // the two-column foreign keys need them as their target; those keep parent, track and scene in
    // the row's own project. Placement decides a clip's columns: 'arrangement' needs
    // arrangement_index, 'scene' needs scene_id and slot_daw_id, and 'inner' needs parent_clip_id
    // and carries no use key or content hash. Step 32 searches for the placement list as written
    // here.
    std::string sql = R"(CREATE TABLE projects (
    id INTEGER PRIMARY KEY,
    uid TEXT NOT NULL UNIQUE,
    path TEXT NOT NULL UNIQUE,
    available INTEGER NOT NULL CHECK (available IN (0, 1)),
    source_format TEXT NOT NULL,
    source_checksum TEXT NOT NULL,
    source_modified INTEGER NOT NULL,
    source_size INTEGER NOT NULL,
    creator TEXT,
    schema_build TEXT,
    converter_version TEXT,
    application_name TEXT,
    application_version TEXT,
    title TEXT,
    artist TEXT,
    genre TEXT,
    comment TEXT,
    tempo TEXT,
    tempo_automated INTEGER NOT NULL CHECK (tempo_automated IN (0, 1)),
    time_sig_num TEXT,
    time_sig_den TEXT,
    time_sig_automated INTEGER NOT NULL CHECK (time_sig_automated IN (0, 1)),
    imported_at INTEGER NOT NULL,
    import_findings TEXT NOT NULL
);
CREATE INDEX idx_projects_checksum ON projects (source_checksum);
CREATE INDEX idx_projects_title ON projects (available, title, id);
CREATE INDEX idx_projects_imported ON projects (available, imported_at, id);
CREATE INDEX idx_projects_path ON projects (available, path);

CREATE TABLE tracks (
    id INTEGER PRIMARY KEY,
    project_id INTEGER NOT NULL REFERENCES projects (id) ON DELETE CASCADE,
    parent_track_id INTEGER,
    daw_id TEXT NOT NULL,
    position INTEGER NOT NULL,
    name TEXT,
    color TEXT,
    comment TEXT,
    content_type TEXT,
    loaded TEXT,
    muted INTEGER CHECK (muted IN (0, 1)),
    UNIQUE (project_id, daw_id),
    UNIQUE (project_id, id),
    UNIQUE (project_id, position),
    FOREIGN KEY (project_id, parent_track_id) REFERENCES tracks (project_id, id) ON DELETE CASCADE,
    CHECK (position >= 0),
    CHECK (parent_track_id IS NULL OR parent_track_id < id)
);
CREATE INDEX idx_tracks_project ON tracks (project_id, position);

CREATE TABLE scenes (
    id INTEGER PRIMARY KEY,
    project_id INTEGER NOT NULL REFERENCES projects (id) ON DELETE CASCADE,
    daw_id TEXT NOT NULL,
    position INTEGER NOT NULL,
    name TEXT,
    color TEXT,
    comment TEXT,
    UNIQUE (project_id, daw_id),
    UNIQUE (project_id, id),
    UNIQUE (project_id, position),
    CHECK (position >= 0)
);

CREATE TABLE clips (
    id INTEGER PRIMARY KEY,
    project_id INTEGER NOT NULL REFERENCES projects (id) ON DELETE CASCADE,
    parent_clip_id INTEGER,
    track_id INTEGER NOT NULL,
    scene_id INTEGER,
    placement TEXT NOT NULL CHECK (placement IN ('arrangement', 'scene', 'inner')),
    arrangement_index INTEGER,
    slot_daw_id TEXT,
    use_key_raw TEXT,
    use_ordinal INTEGER,
    content_hash TEXT,
    name TEXT,
    color TEXT,
    comment TEXT,
    time TEXT,
    duration TEXT,
    play_start TEXT,
    play_stop TEXT,
    loop_start TEXT,
    loop_end TEXT,
    time_unit TEXT,
    content_time_unit TEXT,
    fade_time_unit TEXT,
    fade_in_time TEXT,
    fade_out_time TEXT,
    enable TEXT,
    unsupported TEXT,
    UNIQUE (project_id, id),
    FOREIGN KEY (project_id, parent_clip_id) REFERENCES clips (project_id, id) ON DELETE CASCADE,
    FOREIGN KEY (project_id, track_id) REFERENCES tracks (project_id, id) ON DELETE CASCADE,
    FOREIGN KEY (project_id, scene_id) REFERENCES scenes (project_id, id) ON DELETE CASCADE,
    CHECK (parent_clip_id IS NULL OR parent_clip_id < id),
    CHECK (arrangement_index IS NULL OR arrangement_index >= 0),
    CHECK (use_ordinal IS NULL OR use_ordinal >= 1),
    CHECK ((use_key_raw IS NULL) = (use_ordinal IS NULL)),
    CHECK (placement <> 'arrangement'
           OR (arrangement_index IS NOT NULL AND use_key_raw IS NOT NULL AND content_hash IS NOT NULL
               AND parent_clip_id IS NULL AND scene_id IS NULL AND slot_daw_id IS NULL)),
    CHECK (placement <> 'scene'
           OR (scene_id IS NOT NULL AND slot_daw_id IS NOT NULL AND use_key_raw IS NOT NULL AND content_hash IS NOT NULL
               AND parent_clip_id IS NULL AND arrangement_index IS NULL)),
    CHECK (placement <> 'inner'
           OR (parent_clip_id IS NOT NULL AND arrangement_index IS NULL AND scene_id IS NULL AND slot_daw_id IS NULL
               AND use_key_raw IS NULL AND content_hash IS NULL))
);
CREATE INDEX idx_clips_project ON clips (project_id);
CREATE INDEX idx_clips_name ON clips (project_id, name, id);
CREATE UNIQUE INDEX idx_clips_track_index ON clips (track_id, arrangement_index) WHERE arrangement_index IS NOT NULL;
CREATE INDEX idx_clips_scene ON clips (scene_id);
CREATE INDEX idx_clips_parent ON clips (parent_clip_id);
CREATE UNIQUE INDEX idx_clips_use_key ON clips (project_id, use_key_raw, use_ordinal) WHERE use_key_raw IS NOT NULL;
)";
    // These rows never change once stored: a changed track or clip is deleted and inserted again.
    // projects gets no such trigger, so its row can be updated while its children stay.
    sql += insertDeleteOnly ("clips") + insertDeleteOnly ("tracks") + insertDeleteOnly ("scenes");

    sql += R"(
CREATE TABLE clip_points (
    id INTEGER PRIMARY KEY,
    clip_id INTEGER NOT NULL REFERENCES clips (id) ON DELETE CASCADE,
    position INTEGER NOT NULL,
    time TEXT NOT NULL,
    value TEXT NOT NULL,
    interpolation TEXT,
    unit TEXT,
    UNIQUE (clip_id, position),
    CHECK (position >= 0)
);
)";
    sql += insertDeleteOnly ("clip_points");

    // A path occurs once per project, but sample_key is not unique, so rows of several projects
    // can share one key. user_sample_data is stored under that key and then applies to each of
    // them.
    sql += R"(
CREATE TABLE samples (
    id INTEGER PRIMARY KEY,
    project_id INTEGER NOT NULL REFERENCES projects (id) ON DELETE CASCADE,
    path TEXT NOT NULL,
    external TEXT,
    file_name TEXT NOT NULL,
    sample_key TEXT NOT NULL,
    UNIQUE (project_id, path),
    UNIQUE (project_id, id)
);
CREATE INDEX idx_samples_file_name ON samples (file_name);
CREATE INDEX idx_samples_sample_key ON samples (sample_key);
)";
    sql += insertDeleteOnly ("samples");

    // The kind fixes which columns are filled. A 'notes' row needs notes_pack and note_count_raw
    // and has no sample or audio values. An 'audio' row needs sample_id and neither of the first
    // two: with note_count_raw 0, the kind test gives 0 and IS NOT NULL gives 1, so the row is
    // refused. A count of 0 is valid for 'notes'.
    sql += R"(
CREATE TABLE contents (
    id INTEGER PRIMARY KEY,
    project_id INTEGER NOT NULL REFERENCES projects (id) ON DELETE CASCADE,
    clip_id INTEGER NOT NULL,
    position INTEGER NOT NULL,
    daw_id TEXT,
    kind TEXT NOT NULL CHECK (kind IN ('notes', 'audio')),
    notes_pack BLOB,
    note_count_raw INTEGER,
    sample_id INTEGER,
    audio_duration TEXT,
    audio_channels TEXT,
    audio_sample_rate TEXT,
    audio_algorithm TEXT,
    UNIQUE (clip_id, position),
    FOREIGN KEY (project_id, clip_id) REFERENCES clips (project_id, id) ON DELETE CASCADE,
    FOREIGN KEY (project_id, sample_id) REFERENCES samples (project_id, id) ON DELETE CASCADE,
    CHECK (position >= 0),
    CHECK (note_count_raw IS NULL OR note_count_raw BETWEEN 0 AND 4000000),
    CHECK ((kind = 'notes') = (notes_pack IS NOT NULL)),
    CHECK ((kind = 'notes') = (note_count_raw IS NOT NULL)),
    CHECK ((kind = 'audio') = (sample_id IS NOT NULL)),
    CHECK (kind = 'audio' OR sample_id IS NULL),
    CHECK (kind = 'audio'
           OR (audio_duration IS NULL AND audio_channels IS NULL AND audio_sample_rate IS NULL
               AND audio_algorithm IS NULL))
);
CREATE INDEX idx_contents_sample ON contents (sample_id);
)";
    // This trigger also protects the rule for warps: content_warps_bi tests the content's kind
    // only when a warp is inserted, and that is enough because the kind cannot change afterwards.
    sql += insertDeleteOnly ("contents");

    // A CHECK cannot look into another table, hence the trigger for the content's kind.
    sql += R"(
CREATE TABLE content_warps (
    id INTEGER PRIMARY KEY,
    content_id INTEGER NOT NULL REFERENCES contents (id) ON DELETE CASCADE,
    position INTEGER NOT NULL,
    time TEXT NOT NULL,
    content_time TEXT NOT NULL,
    UNIQUE (content_id, position),
    CHECK (position >= 0)
);
CREATE TRIGGER content_warps_bi BEFORE INSERT ON content_warps
WHEN (SELECT kind FROM contents WHERE id = new.content_id) <> 'audio'
BEGIN SELECT RAISE(ABORT, 'warps only on audio contents'); END;
)";
    sql += insertDeleteOnly ("content_warps");

    // The three daw ids are plain text without foreign keys, so a row can name a track or scene
    // that has no row of its own here.
    sql += R"(
CREATE TABLE not_captured (
    id INTEGER PRIMARY KEY,
    project_id INTEGER NOT NULL REFERENCES projects (id) ON DELETE CASCADE,
    element TEXT NOT NULL,
    daw_id TEXT,
    scene_daw_id TEXT,
    track_daw_id TEXT,
    hint TEXT NOT NULL
);
CREATE INDEX idx_not_captured_project ON not_captured (project_id);
)";
    sql += insertDeleteOnly ("not_captured");

    sql += R"(
CREATE TABLE markers (
    id INTEGER PRIMARY KEY,
    project_id INTEGER NOT NULL REFERENCES projects (id) ON DELETE CASCADE,
    position INTEGER NOT NULL,
    time TEXT NOT NULL,
    name TEXT,
    color TEXT,
    comment TEXT,
    UNIQUE (project_id, position),
    CHECK (position >= 0)
);
)";
    sql += insertDeleteOnly ("markers");

    // For each result exactly one of value and reason is set. A note_count of 12 with a NULL
    // reason gives 0 <> 1 and passes; both NULL gives 1 <> 1 and both set gives 0 <> 0, and either
    // is refused. The two pitches come together and share one reason. With clip_id as primary key
    // a clip has at most one row, so a new result means deleting the old row first.
    sql += R"(
CREATE TABLE clip_analysis (
    clip_id INTEGER PRIMARY KEY REFERENCES clips (id) ON DELETE CASCADE,
    note_count INTEGER,
    note_count_reason TEXT,
    pitch_low INTEGER,
    pitch_high INTEGER,
    pitch_reason TEXT,
    key TEXT,
    key_reason TEXT,
    fingerprint TEXT,
    fingerprint_reason TEXT,
    used_ticks INTEGER,
    used_reason TEXT,
    CHECK ((note_count IS NULL) <> (note_count_reason IS NULL)),
    CHECK ((pitch_low IS NULL) = (pitch_high IS NULL)),
    CHECK ((pitch_low IS NULL) <> (pitch_reason IS NULL)),
    CHECK ((key IS NULL) <> (key_reason IS NULL)),
    CHECK ((fingerprint IS NULL) <> (fingerprint_reason IS NULL)),
    CHECK ((used_ticks IS NULL) <> (used_reason IS NULL))
);
)";
    // Testing the placement on insert is enough, because clips_bu keeps an outer clip from
    // becoming an inner one later.
    sql += outerClipsOnly ("clip_analysis", "analysis only on outer clips", false) + insertDeleteOnly ("clip_analysis");
    // project_analysis gets no update trigger, unlike the analysis tables of clips and samples, so
    // its row can be changed in place. In sample_analysis the three header values are set together
    // or stand aside together for one header_reason, whereas tempo and key from the name each have
    // their own reason.
    sql += R"(CREATE INDEX idx_clip_analysis_key ON clip_analysis (key, note_count, clip_id);
CREATE INDEX idx_clip_analysis_note_count ON clip_analysis (note_count, clip_id);
CREATE INDEX idx_clip_analysis_used_ticks ON clip_analysis (used_ticks, clip_id);
CREATE INDEX idx_clip_analysis_fingerprint ON clip_analysis (fingerprint);

CREATE TABLE project_analysis (
    project_id INTEGER PRIMARY KEY REFERENCES projects (id) ON DELETE CASCADE,
    song_key TEXT,
    song_key_reason TEXT,
    CHECK ((song_key IS NULL) <> (song_key_reason IS NULL))
);

CREATE TABLE sample_analysis (
    sample_id INTEGER PRIMARY KEY REFERENCES samples (id) ON DELETE CASCADE,
    tempo_from_name REAL,
    tempo_from_name_reason TEXT,
    key_from_name TEXT,
    key_from_name_reason TEXT,
    header_duration_seconds REAL,
    header_channels INTEGER,
    header_sample_rate INTEGER,
    header_reason TEXT,
    CHECK ((tempo_from_name IS NULL) <> (tempo_from_name_reason IS NULL)),
    CHECK ((key_from_name IS NULL) <> (key_from_name_reason IS NULL)),
    CHECK ((header_duration_seconds IS NULL) = (header_channels IS NULL)),
    CHECK ((header_duration_seconds IS NULL) = (header_sample_rate IS NULL)),
    CHECK ((header_duration_seconds IS NULL) <> (header_reason IS NULL))
);
CREATE INDEX idx_sample_analysis_tempo ON sample_analysis (tempo_from_name, sample_id);
CREATE INDEX idx_sample_analysis_key ON sample_analysis (key_from_name, sample_id);
)";
    sql += insertDeleteOnly ("sample_analysis");

    // The full-text index keeps no text of its own; the triggers keep it in step with search_documents.
    sql += R"(
CREATE TABLE project_calcs (
    project_id INTEGER NOT NULL REFERENCES projects (id) ON DELETE CASCADE,
    calc_name TEXT NOT NULL,
    calc_version INTEGER NOT NULL,
    computed_at INTEGER NOT NULL,
    PRIMARY KEY (project_id, calc_name)
);

CREATE TABLE search_documents (
    id INTEGER PRIMARY KEY,
    project_id INTEGER NOT NULL REFERENCES projects (id) ON DELETE CASCADE,
    kind TEXT NOT NULL CHECK (kind IN ('project', 'track', 'clip', 'sample')),
    ref_id INTEGER NOT NULL,
    name TEXT NOT NULL,
    UNIQUE (kind, ref_id)
);
CREATE INDEX idx_search_documents_project ON search_documents (project_id);
CREATE VIRTUAL TABLE search_fts USING fts5 (
    name, content='search_documents', content_rowid='id', tokenize='unicode61 remove_diacritics 2'
);
)" + wordIndexTriggers() + R"(CREATE TRIGGER search_documents_bu BEFORE UPDATE ON search_documents BEGIN
    SELECT RAISE(ABORT, 'search_documents is delete-and-insert only');
END;

CREATE TABLE user_clip_data (
    project_uid TEXT NOT NULL,
    use_key_raw TEXT NOT NULL,
    use_ordinal INTEGER NOT NULL CHECK (use_ordinal >= 1),
    rating INTEGER CHECK (rating IS NULL OR rating BETWEEN 0 AND 5),
    favourite INTEGER NOT NULL DEFAULT 0 CHECK (favourite IN (0, 1)),
    comment TEXT,
    content_hash TEXT NOT NULL,
    updated_at INTEGER NOT NULL,
    orphaned_at INTEGER,
    PRIMARY KEY (project_uid, use_key_raw, use_ordinal)
);
CREATE INDEX idx_user_clip_data_rating ON user_clip_data (rating) WHERE orphaned_at IS NULL;
CREATE INDEX idx_user_clip_data_favourite ON user_clip_data (favourite) WHERE orphaned_at IS NULL;

CREATE TABLE user_sample_data (
    sample_key TEXT PRIMARY KEY,
    rating INTEGER CHECK (rating IS NULL OR rating BETWEEN 0 AND 5),
    favourite INTEGER NOT NULL DEFAULT 0 CHECK (favourite IN (0, 1)),
    comment TEXT,
    updated_at INTEGER NOT NULL
);

CREATE TABLE tags (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL UNIQUE COLLATE NOCASE
);

CREATE TABLE clip_tags (
    project_uid TEXT NOT NULL,
    use_key_raw TEXT NOT NULL,
    use_ordinal INTEGER NOT NULL,
    tag_id INTEGER NOT NULL REFERENCES tags (id) ON DELETE CASCADE,
    PRIMARY KEY (project_uid, use_key_raw, use_ordinal, tag_id),
    FOREIGN KEY (project_uid, use_key_raw, use_ordinal)
        REFERENCES user_clip_data (project_uid, use_key_raw, use_ordinal) ON DELETE CASCADE
);
CREATE INDEX idx_clip_tags_tag ON clip_tags (tag_id);

CREATE TABLE sample_tags (
    sample_key TEXT NOT NULL REFERENCES user_sample_data (sample_key) ON DELETE CASCADE,
    tag_id INTEGER NOT NULL REFERENCES tags (id) ON DELETE CASCADE,
    PRIMARY KEY (sample_key, tag_id)
);
CREATE INDEX idx_sample_tags_tag ON sample_tags (tag_id);

CREATE TABLE import_log (
    id INTEGER PRIMARY KEY,
    project_path TEXT NOT NULL,
    attempted_at INTEGER NOT NULL,
    outcome TEXT NOT NULL CHECK (outcome IN ('ok', 'failed', 'missing', 'copied_from', 'ambiguous_key')),
    message TEXT
);
CREATE INDEX idx_import_log_path ON import_log (project_path, attempted_at);

CREATE TABLE app_config (
    key TEXT PRIMARY KEY,
    value TEXT
);
)";
    return sql;
}

// A row has a sample_id exactly when its state is 'gefunden_bestaetigt' or 'gefunden_weicht_ab';
// in the other seven states it must be NULL. Step 32 looks for the long state list in the stored
// table text character by character, line breaks and indentation included. Reformatting the list
// here would leave that replacement without a match, and no error would tell.
std::string step1()
{
    return R"(CREATE TABLE sample_refs (
    id INTEGER PRIMARY KEY,
    project_id INTEGER NOT NULL REFERENCES projects (id) ON DELETE CASCADE,
    sample_id INTEGER,
    state TEXT NOT NULL CHECK (state IN ('zu_pruefen', 'kandidat', 'gefunden_bestaetigt', 'gefunden_weicht_ab',
                                         'mehrdeutig', 'nicht_gefunden', 'nicht_zugaenglich', 'kopf_nicht_lesbar',
                                         'dauer_nicht_schreibbar')),
    original_path TEXT,
    resolved_path TEXT NOT NULL,
    evidence TEXT NOT NULL,
    original_size TEXT,
    search_size TEXT,
    original_crc TEXT,
    search_crc TEXT,
    last_modified TEXT,
    project_root TEXT NOT NULL,
    FOREIGN KEY (project_id, sample_id) REFERENCES samples (project_id, id) ON DELETE CASCADE,
    CHECK ((state IN ('gefunden_bestaetigt', 'gefunden_weicht_ab')) = (sample_id IS NOT NULL))
);
CREATE INDEX idx_sample_refs_project ON sample_refs (project_id);
CREATE INDEX idx_sample_refs_state ON sample_refs (state, project_id);
CREATE INDEX idx_sample_refs_sample ON sample_refs (sample_id);
)" + insertDeleteOnly ("sample_refs");
}

// The pair rule stands on the reason column because it names both columns and used_notes must
// exist first. The default has an effect on later inserts too: a row that gives used_notes must
// set the reason to NULL itself. If it leaves the reason out, the default text is filled in, both
// columns are set, and the CHECK refuses the row. The same holds for the reason columns with a
// default in steps 4, 9 and 22.
std::string step2()
{
    // The default reason lets rows written before this step satisfy the pair rule.
    return R"(ALTER TABLE clip_analysis ADD COLUMN used_notes BLOB;
ALTER TABLE clip_analysis ADD COLUMN used_notes_reason TEXT DEFAULT 'vor klingende-noten@1 eingelesen'
    CHECK ((used_notes IS NULL) <> (used_notes_reason IS NULL));
ALTER TABLE contents ADD COLUMN warp_time_unit TEXT;
ALTER TABLE contents ADD COLUMN warp_content_time_unit TEXT;
)";
}

// The row is found by the project's uid and has no foreign key to projects, so it outlives the
// project's own row. A display name is either NULL or has something besides spaces: three spaces
// trim to length 0 and are refused. The index holds only removed projects.
std::string step3()
{
    return R"(CREATE TABLE user_project_data (
    project_uid TEXT PRIMARY KEY,
    display_name TEXT,
    removed_at INTEGER,
    updated_at INTEGER NOT NULL,
    CHECK (display_name IS NULL OR length(trim(display_name)) > 0)
);
CREATE INDEX idx_user_project_data_removed ON user_project_data (removed_at) WHERE removed_at IS NOT NULL;
)";
}

// Files may hold some of step 4's tables already, hence the guards on them.
std::string step4Part1()
{
    // A table that is already there is kept as it is, with its rows; the text here does not adjust
    // its columns. In clip_similarity_features the three features are all present or all NULL, and
    // in the second case the reason is required.
    std::string sql = R"(CREATE TABLE IF NOT EXISTS import_folders (
    path TEXT PRIMARY KEY,
    added_at INTEGER NOT NULL,
    last_read_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS clip_similarity_features (
    clip_id INTEGER PRIMARY KEY REFERENCES clips (id) ON DELETE CASCADE,
    melody TEXT,
    rhythm TEXT,
    chord TEXT,
    similarity_reason TEXT,
    CHECK ((melody IS NULL) = (rhythm IS NULL)),
    CHECK ((melody IS NULL) = (chord IS NULL)),
    CHECK ((melody IS NULL) <> (similarity_reason IS NULL))
);
)";
    // Unlike their table, these two triggers have no guard, so the step fails on a file that
    // already has them.
    sql += outerClipsOnly ("clip_similarity_features", "similarity only on outer clips", false) +
           insertDeleteOnly ("clip_similarity_features");

    // ALTER TABLE ADD COLUMN knows no IF NOT EXISTS, so a file that already has one of these
    // columns fails here. The NOT NULL column favorite needs its default to give existing rows a
    // value. In sample_sound_features an image requires a timbre, while a timbre may stand without
    // an image. missing_sample_uses carries project_id for both of its foreign keys, which ties
    // the missing sample and the clip to the same project.
    sql += R"(ALTER TABLE user_project_data ADD COLUMN favorite INTEGER NOT NULL DEFAULT 0 CHECK (favorite IN (0, 1));
ALTER TABLE user_project_data ADD COLUMN last_opened_at INTEGER;
ALTER TABLE user_project_data ADD COLUMN master_path TEXT CHECK (master_path IS NULL OR length(master_path) > 0);
ALTER TABLE project_analysis ADD COLUMN declared_key TEXT;
ALTER TABLE project_analysis ADD COLUMN declared_key_reason TEXT DEFAULT 'nicht gerechnet'
    CHECK ((declared_key IS NULL) <> (declared_key_reason IS NULL));
CREATE TABLE IF NOT EXISTS sample_sound_features (
    sample_key TEXT PRIMARY KEY,
    calc_version INTEGER NOT NULL,
    source_size INTEGER NOT NULL,
    source_modified INTEGER NOT NULL,
    timbre TEXT,
    image TEXT,
    reason TEXT,
    CHECK ((timbre IS NULL) <> (reason IS NULL)),
    CHECK (image IS NULL OR timbre IS NOT NULL)
);
CREATE TABLE IF NOT EXISTS sample_key_fits (
    sample_key TEXT PRIMARY KEY,
    calc_version INTEGER NOT NULL,
    source_size INTEGER NOT NULL,
    source_modified INTEGER NOT NULL,
    key_fits TEXT,
    reason TEXT,
    CHECK ((key_fits IS NULL) <> (reason IS NULL))
);
ALTER TABLE clip_analysis ADD COLUMN key_fits INTEGER;
ALTER TABLE clip_analysis ADD COLUMN key_fits_reason TEXT DEFAULT 'nicht gerechnet'
    CHECK ((key_fits IS NULL) <> (key_fits_reason IS NULL));
CREATE TABLE IF NOT EXISTS missing_samples (
    id INTEGER PRIMARY KEY,
    project_id INTEGER NOT NULL REFERENCES projects (id) ON DELETE CASCADE,
    file_name TEXT NOT NULL,
    expected_path TEXT NOT NULL,
    UNIQUE (project_id, expected_path),
    UNIQUE (project_id, id)
);
CREATE TABLE IF NOT EXISTS missing_sample_uses (
    missing_id INTEGER NOT NULL,
    project_id INTEGER NOT NULL,
    clip_id INTEGER NOT NULL,
    PRIMARY KEY (missing_id, clip_id),
    FOREIGN KEY (project_id, missing_id) REFERENCES missing_samples (project_id, id) ON DELETE CASCADE,
    FOREIGN KEY (project_id, clip_id) REFERENCES clips (project_id, id) ON DELETE CASCADE
);
CREATE INDEX IF NOT EXISTS idx_missing_sample_uses_clip ON missing_sample_uses (clip_id);
)";
    return sql + insertDeleteOnly ("missing_samples", true);
}

// The source is part of the primary key, so a clip can hold the same label once from its name and
// once from its notes, as two rows. WITHOUT ROWID stores the rows in the key itself, with no
// separate index. clip_labels remains a table until step 31, whose drop also takes its two
// triggers.
std::string step4Part2()
{
    return R"(CREATE TABLE IF NOT EXISTS clip_labels (
    clip_id INTEGER NOT NULL REFERENCES clips (id) ON DELETE CASCADE,
    label TEXT NOT NULL,
    source TEXT NOT NULL CHECK (source IN ('clip_name', 'track_name', 'folder_name', 'notes', 'key_layout')),
    PRIMARY KEY (clip_id, label, source)
) WITHOUT ROWID;
)" + outerClipsOnly ("clip_labels", "labels only on outer clips", true) +
           insertDeleteOnly ("clip_labels", true) + R"(CREATE TABLE IF NOT EXISTS sample_labels (
    sample_id INTEGER NOT NULL REFERENCES samples (id) ON DELETE CASCADE,
    label TEXT NOT NULL,
    source TEXT NOT NULL CHECK (source IN ('file_name', 'folder_path')),
    PRIMARY KEY (sample_id, label, source)
) WITHOUT ROWID;
)" + insertDeleteOnly ("sample_labels", true);
}

// expressions_pack may be filled only on a 'notes' content; its CHECK can name kind because a
// column's CHECK may use the other columns of the row. In clip_curves the controller is set
// exactly for 'channelController' and the key exactly for 'polyPressure', so a 'pitchBend' curve
// has neither. clip_curves has no guard, so an existing table of that name stops the step.
std::string step4Part3()
{
    return R"(ALTER TABLE contents ADD COLUMN expressions_pack BLOB CHECK (expressions_pack IS NULL OR kind = 'notes');
CREATE TABLE clip_curves (
    id INTEGER PRIMARY KEY,
    clip_id INTEGER NOT NULL REFERENCES clips (id) ON DELETE CASCADE,
    position INTEGER NOT NULL,
    expression TEXT NOT NULL
        CHECK (expression IN ('pitchBend', 'channelController', 'channelPressure', 'polyPressure')),
    channel TEXT,
    controller TEXT,
    key TEXT,
    unit TEXT,
    points_pack BLOB NOT NULL,
    UNIQUE (clip_id, position),
    CHECK (position >= 0),
    CHECK ((expression = 'channelController') = (controller IS NOT NULL)),
    CHECK ((expression = 'polyPressure') = (key IS NOT NULL))
);
)" + insertDeleteOnly ("clip_curves") +
           R"(ALTER TABLE clip_analysis ADD COLUMN used_expressions BLOB;
ALTER TABLE clip_analysis ADD COLUMN used_expressions_reason TEXT DEFAULT 'vor klingende-ausdruecke@1 eingelesen'
    CHECK ((used_expressions IS NULL) <> (used_expressions_reason IS NULL));
)";
}

// Existing rows get NULL in both sample columns, which satisfies both checks: NULL IN (...) is
// NULL, and a CHECK refuses only a false result. After that, a folder_match without a
// sample_folder, or the reverse, is refused. Step 32 looks for the folder_match list in exactly
// this spelling, because SQLite copies the column text into the stored table text.
std::string step5()
{
    return R"(ALTER TABLE samples ADD COLUMN sample_folder TEXT;
ALTER TABLE samples ADD COLUMN folder_match TEXT CHECK (folder_match IN ('name', 'name_groesse', 'pfadende'))
    CHECK ((folder_match IS NULL) = (sample_folder IS NULL));
ALTER TABLE missing_samples ADD COLUMN folder_matches INTEGER CHECK (folder_matches >= 0);
)";
}

// The three lookup columns are NOT NULL because UNIQUE treats NULLs as different from each other
// and would let the same lookup in twice. Many choices can share one action_id, and the index
// finds them together. The choice_id columns have no foreign key, so deleting a choice leaves its
// number in samples and missing_samples. Both tables refuse updates, so the number is set when the
// row is inserted.
std::string step6()
{
    return R"(CREATE TABLE user_sample_choices (
    id INTEGER PRIMARY KEY,
    scope TEXT NOT NULL,
    lookup_path TEXT NOT NULL,
    lookup_size TEXT NOT NULL,
    chosen_path TEXT NOT NULL,
    rule TEXT NOT NULL CHECK (rule IN ('von_hand', 'gleicher_ordner')),
    action_id INTEGER NOT NULL,
    created_at INTEGER NOT NULL,
    UNIQUE (scope, lookup_path, lookup_size)
);
CREATE INDEX idx_user_sample_choices_action ON user_sample_choices (action_id);
ALTER TABLE missing_samples ADD COLUMN lookup_path TEXT;
ALTER TABLE missing_samples ADD COLUMN lookup_size TEXT;
ALTER TABLE missing_samples ADD COLUMN lookup_scope TEXT;
ALTER TABLE missing_samples ADD COLUMN choice_id INTEGER;
ALTER TABLE samples ADD COLUMN choice_id INTEGER;
)";
}

// Two rules tie the three date columns together: the kind is set exactly when the date is, and the
// reason exactly when it is not. A date with kind 'gespeichert' and a NULL reason passes; a date
// without a kind does not. user_year may be NULL, or 1900 to 2100 with both ends included.
std::string step9()
{
    return R"(ALTER TABLE project_analysis ADD COLUMN date_in_file INTEGER;
ALTER TABLE project_analysis ADD COLUMN date_in_file_kind TEXT CHECK (date_in_file_kind IN ('angelegt', 'gespeichert'))
    CHECK ((date_in_file_kind IS NULL) = (date_in_file IS NULL));
ALTER TABLE project_analysis ADD COLUMN date_in_file_reason TEXT DEFAULT 'nicht gerechnet'
    CHECK ((date_in_file IS NULL) <> (date_in_file_reason IS NULL));
ALTER TABLE user_project_data ADD COLUMN user_year INTEGER CHECK (user_year BETWEEN 1900 AND 2100);
ALTER TABLE user_project_data ADD COLUMN dna_excluded INTEGER NOT NULL DEFAULT 0 CHECK (dna_excluded IN (0, 1));
)";
}

// A device names a track or a channel, not both: with a track_id the channel must be the empty
// text. With neither the row is still valid. role and enabled may be NULL, which is distinct from
// enabled being 0. Step 32 searches the stored text for the format and role lists, so their
// spelling must stay as it is.
std::string step12()
{
    return R"(CREATE TABLE project_devices (
    id INTEGER PRIMARY KEY,
    project_id INTEGER NOT NULL REFERENCES projects (id) ON DELETE CASCADE,
    track_id INTEGER,
    channel TEXT NOT NULL DEFAULT '',
    position INTEGER NOT NULL CHECK (position >= 0),
    slot INTEGER CHECK (slot IS NULL OR slot >= 0),
    format TEXT NOT NULL CHECK (format IN ('vst2', 'vst3', 'au', 'clap', 'builtin', 'unknown')),
    role TEXT CHECK (role IS NULL OR role IN ('instrument', 'audioFX', 'noteFX')),
    enabled INTEGER CHECK (enabled IS NULL OR enabled IN (0, 1)),
    name TEXT NOT NULL,
    plugin_id TEXT NOT NULL DEFAULT '',
    name_key TEXT NOT NULL,
    vendor TEXT NOT NULL DEFAULT '',
    file_name TEXT NOT NULL DEFAULT '',
    FOREIGN KEY (project_id, track_id) REFERENCES tracks (project_id, id) ON DELETE CASCADE,
    UNIQUE (project_id, position),
    CHECK (track_id IS NULL OR channel = '')
);
CREATE INDEX idx_project_devices_name_key ON project_devices (name_key);
CREATE INDEX idx_project_devices_track ON project_devices (project_id, track_id);
)" + insertDeleteOnly ("project_devices");
}

// The word index of step 0 matches from the start of a word, while trigrams also find a part
// inside one, from three characters on. Without the rebuild, deleting an older document would send
// the 'delete' command for a name this index never held.
std::string step14()
{
    // 'rebuild' reads every existing document, so names stored before this step are found by the new index too.
    return R"(CREATE VIRTUAL TABLE search_fts_inner USING fts5 (
    name, content='search_documents', content_rowid='id', tokenize='trigram remove_diacritics 1'
);
)" + trigramIndexTriggers() + "INSERT INTO search_fts_inner (search_fts_inner) VALUES ('rebuild');\n";
}

// The row is keyed by the project's uid and the track's daw id instead of row ids, so it still
// fits after the project was deleted and stored again with new ids. NULL in muted or solo is a
// state of its own beside 0 and 1.
std::string step18()
{
    return R"(CREATE TABLE IF NOT EXISTS user_track_settings (
    project_uid TEXT NOT NULL,
    track_daw_id TEXT NOT NULL,
    volume REAL,
    muted INTEGER CHECK (muted IS NULL OR muted IN (0, 1)),
    solo INTEGER CHECK (solo IS NULL OR solo IN (0, 1)),
    instrument_kind TEXT,
    instrument_program INTEGER CHECK (instrument_program IS NULL OR instrument_program BETWEEN 0 AND 127),
    updated_at INTEGER NOT NULL,
    PRIMARY KEY (project_uid, track_daw_id)
);
)";
}

/** The CREATE TABLE of the tempo changes under `head` (the name, after IF NOT EXISTS where
    wanted), ending in `options` (steps 19 and 26). */
std::string tempoChangesTable (const std::string& head, const std::string& options)
{
    // "IS NOT NULL" before "> 0": a NULL comparison would let the CHECK pass.
    return "CREATE TABLE " + head + R"( (
    project_id INTEGER NOT NULL REFERENCES projects (id) ON DELETE CASCADE,
    position INTEGER NOT NULL CHECK (position >= 0),
    time TEXT NOT NULL CHECK (length(time) > 0),
    kind TEXT NOT NULL CHECK (kind IN ('tempo', 'signature')),
    tempo TEXT,
    form TEXT CHECK (form IS NULL OR form IN ('jump', 'ramp')),
    numerator INTEGER,
    denominator INTEGER,
    origin TEXT NOT NULL CHECK (length(origin) > 0),
    PRIMARY KEY (project_id, position),
    CHECK ((kind = 'tempo' AND tempo IS NOT NULL AND form IS NOT NULL)
           OR (kind = 'signature' AND numerator IS NOT NULL AND denominator IS NOT NULL
               AND numerator > 0 AND denominator > 0))
))" + options + ";\n";
}

// Table and trigger are both guarded, so a file that already has either keeps it. The empty
// options make an ordinary table here; step 26 builds it again from the same text with WITHOUT
// ROWID.
std::string step19()
{
    return tempoChangesTable ("IF NOT EXISTS project_tempo_changes", "") + insertDeleteOnly ("project_tempo_changes", true);
}

// channels gets no update trigger, so its rows can be changed in place. Adding a column does not
// fire tracks_bu, but a later UPDATE would: existing tracks have a NULL destination until their
// rows are deleted and inserted anew. Both destination columns are plain text and are not checked
// against channels.
std::string step21()
{
    return R"(CREATE TABLE channels (
    id INTEGER PRIMARY KEY,
    project_id INTEGER NOT NULL REFERENCES projects (id) ON DELETE CASCADE,
    daw_id TEXT NOT NULL,
    position INTEGER NOT NULL,
    name TEXT,
    role TEXT,
    color TEXT,
    muted INTEGER CHECK (muted IS NULL OR muted IN (0, 1)),
    volume REAL CHECK (volume IS NULL OR volume >= 0),
    pan REAL CHECK (pan IS NULL OR (pan >= 0 AND pan <= 1)),
    destination TEXT,
    UNIQUE (project_id, daw_id),
    UNIQUE (project_id, position)
);
ALTER TABLE tracks ADD COLUMN destination TEXT;
)";
}

/** The coded id of a document from its ref id and kind, with `row` the row's prefix ("new." or ""). */
std::string codedDocumentId (const std::string& row)
{
    // The last two bits tell the kind and the rest is the ref id: clip 5 becomes 5 * 4 + 2 = 22
    // and sample 5 becomes 23. As kind and ref_id are unique together, no two documents get the
    // same id. ELSE stands for 'sample', the one kind left by the table's CHECK; a fifth kind
    // would not fit into the factor 4.
    return row + "ref_id * 4 + CASE " + row + "kind WHEN 'project' THEN 0 WHEN 'track' THEN 1 WHEN 'clip' THEN 2 ELSE 3 END";
}

// A document with id 9 for clip 5 is set aside, deleted, and inserted again as 22. The rows are
// all deleted before the first is inserted, because a new id may be one that another moved row
// still holds, and because kind with ref_id must stay unique. The coded_ai trigger stays for later
// writes: an insert with any other id removes the key from app_config, so the key never vouches
// for an uncoded row. The key is written last, once the ids are in place.
std::string step25()
{
    // The same limit serves the move and the final test, and the two must agree: a row the move
    // leaves out because of its ref id is a row that keeps the key from being written. Both ends
    // of the range are included.
    const auto limit = std::to_string (searchRefIdLimit);
    const std::string key = std::string ("'") + codedSearchIdsKey + "'";
    // The documents move by delete and insert (updates are refused). The index triggers
    // are off meanwhile and both indexes are rebuilt after: that takes half the time of
    // a delete and an insert per index and row, and leaves no deleted entries behind.
    // A ref id beyond the limit keeps its id and the key is not written, so the search
    // then joins the rows as before.
    return "CREATE TRIGGER search_documents_coded_ai AFTER INSERT ON search_documents\n"
           "WHEN new.id IS NOT " + codedDocumentId ("new.") + " BEGIN\n"
           "    DELETE FROM app_config WHERE key = " + key + ";\n"
           "END;\n"
           "CREATE TEMP TABLE search_documents_moved AS SELECT id, project_id, kind, ref_id, name FROM search_documents\n"
           "    WHERE ref_id BETWEEN -" + limit + " AND " + limit + " AND id IS NOT " + codedDocumentId ("") + ";\n"
           "DROP TRIGGER search_documents_ai;\n"
           "DROP TRIGGER search_documents_ad;\n"
           "DROP TRIGGER search_documents_inner_ai;\n"
           "DROP TRIGGER search_documents_inner_ad;\n"
           "DELETE FROM search_documents WHERE id IN (SELECT id FROM temp.search_documents_moved);\n"
           "INSERT INTO search_documents (id, project_id, kind, ref_id, name)\n"
           "    SELECT " + codedDocumentId ("") + ", project_id, kind, ref_id, name FROM temp.search_documents_moved;\n"
           "DROP TABLE temp.search_documents_moved;\n"
           + wordIndexTriggers() + trigramIndexTriggers() +
           "INSERT INTO search_fts (search_fts) VALUES ('rebuild');\n"
           "INSERT INTO search_fts_inner (search_fts_inner) VALUES ('rebuild');\n"
           "INSERT OR REPLACE INTO app_config (key, value) SELECT " + key + ", '1'\n"
           "    WHERE NOT EXISTS (SELECT 1 FROM search_documents WHERE ref_id NOT BETWEEN -" + limit + " AND " + limit + ");\n";
}

// Each table is built under a name ending in the new version, filled, and given the old name once
// the old table is gone. The drop takes project_tempo_changes_bu with it, so the trigger is made
// again after the rename, when its table name is valid. Nothing refers to the two tables by
// foreign key, so the drops delete no other rows. ANALYZE renews the planner's statistics.
std::string step26()
{
    // The two tables are read and written only by their key: as ordinary row-id tables each
    // kept that key a second time in an index as large as the table.
    return R"(CREATE TABLE project_calcs_27 (
    project_id INTEGER NOT NULL REFERENCES projects (id) ON DELETE CASCADE,
    calc_name TEXT NOT NULL,
    calc_version INTEGER NOT NULL,
    computed_at INTEGER NOT NULL,
    PRIMARY KEY (project_id, calc_name)
) WITHOUT ROWID;
INSERT INTO project_calcs_27 (project_id, calc_name, calc_version, computed_at)
    SELECT project_id, calc_name, calc_version, computed_at FROM project_calcs;
DROP TABLE project_calcs;
ALTER TABLE project_calcs_27 RENAME TO project_calcs;
)" + tempoChangesTable ("project_tempo_changes_27", " WITHOUT ROWID") + R"(INSERT INTO project_tempo_changes_27 (project_id, position, time, kind, tempo, form, numerator, denominator, origin)
    SELECT project_id, position, time, kind, tempo, form, numerator, denominator, origin FROM project_tempo_changes;
DROP TABLE project_tempo_changes;
ALTER TABLE project_tempo_changes_27 RENAME TO project_tempo_changes;
)" + insertDeleteOnly ("project_tempo_changes") + "ANALYZE project_calcs;\nANALYZE project_tempo_changes;\n";
}

// Lookups by project_id alone still have an index, because project_id comes first in both unique
// rules. The two names are therefore absent from expectedIndexes as well.
std::string step27()
{
    // Each kept a second copy of a key the table's own unique constraint already
    // indexes: tracks (project_id, position), clips (project_id, id).
    return "DROP INDEX IF EXISTS idx_tracks_project;\n"
           "DROP INDEX IF EXISTS idx_clips_project;\n";
}

// With project_id as primary key a project has at most one pack, and as neither the count nor the
// blob may be empty, a project without changes has no row at all. No constraint links this table
// to project_tempo_changes, so a writer has to keep to one of them per project.
std::string step28()
{
    // A dense tempo course (a Live tempo envelope of a hundred thousand points) is one
    // row with its changes packed: as rows it cost the store SQLite's per-row work for
    // each. Courses stored as rows before stay rows; a project's course is in one place.
    return R"(CREATE TABLE project_tempo_packs (
    project_id INTEGER PRIMARY KEY REFERENCES projects (id) ON DELETE CASCADE,
    change_count INTEGER NOT NULL CHECK (change_count > 0),
    changes_pack BLOB NOT NULL CHECK (length(changes_pack) > 0)
);
)" + insertDeleteOnly ("project_tempo_packs");
}

// The index triggers belong to search_documents and survive the drop. They find the new table by
// its name, so it must be called search_fts_inner again.
std::string step29()
{
    // Nothing ranks the trigram hits, so the index keeps no token count per document: each
    // stored name wrote a row of them for nothing. 'rebuild' indexes the documents again.
    return R"(DROP TABLE search_fts_inner;
CREATE VIRTUAL TABLE search_fts_inner USING fts5 (
    name, content='search_documents', content_rowid='id', tokenize='trigram remove_diacritics 1', columnsize=0
);
INSERT INTO search_fts_inner (search_fts_inner) VALUES ('rebuild');
)";
}

/** A set's key: each calculation as its name's byte length, ':', the name, '@' and the
    version, joined with ','; the writer builds the same key for the same sorted names. */
std::string calcKeyOf (const std::string& entry)
{
    // Version 1 of 'notenzahl' and of 'tonart-c' gives '9:notenzahl@1,8:tonart-c@1'. The length in
    // front keeps the key unambiguous even if a name contains '@' or ','. The cast to BLOB makes
    // length count bytes, not characters, so a writer in another language must count UTF-8 bytes
    // too.
    return "length(CAST(" + entry + ".calc_name AS BLOB)) || ':' || " + entry + ".calc_name || '@' || " + entry +
           ".calc_version";
}

// A set is shared between projects and is therefore never changed when one project's calculations
// change; the triggers move the project to other sets instead. A project may hold several sets,
// one per group of calculations with the same time, and the view joins them back into one row per
// calculation.
std::string step30()
{
    // Most projects went through the same calculations at the same versions: the set is
    // stored once, and a project keeps one row naming its set and the time. project_calcs
    // stays as a view of the old rows, written through its triggers.
    const std::string newKey = calcKeyOf ("new");
    // Applied to one entry, the key is that of a set with this entry alone. The triggers work with
    // such one-entry sets, so they never have to sort or join names.
    const std::string entryKey = calcKeyOf ("e");
    // Finds the project's set that contains the row being deleted. There is at most one, because
    // the insert trigger refuses a calculation name the project already has.
    const std::string holder = "(SELECT k.set_id FROM project_calc_sets k JOIN calc_set_entries h ON h.set_id = k.set_id "
                               "WHERE k.project_id = old.project_id AND h.calc_name = old.calc_name)";
    // Pairs each remaining entry of that set with its own one-entry set. It finds a match only
    // after the delete trigger's first INSERT has made sure those sets exist.
    const std::string otherEntries = "FROM calc_set_entries e JOIN calc_sets s ON s.calcs = " + entryKey +
                                     " WHERE e.set_id = " + holder + " AND e.calc_name <> old.calc_name";
    // The move groups rows by project and time and sorts them by name inside, so equal groups give
    // equal keys; each set takes its entries from the first group with its key. Deleting b from a
    // project whose set is {a, b, c} makes one-entry sets for a and c where they are lacking,
    // gives the project both with the old time, and then removes its row for the old set. That
    // removal comes last because the statements before it still look the set up. An update is a
    // delete followed by an insert.
    return R"(CREATE TABLE calc_sets (
    id INTEGER PRIMARY KEY,
    calcs TEXT NOT NULL UNIQUE
);
CREATE TABLE calc_set_entries (
    set_id INTEGER NOT NULL REFERENCES calc_sets (id) ON DELETE CASCADE,
    calc_name TEXT NOT NULL,
    calc_version INTEGER NOT NULL,
    PRIMARY KEY (set_id, calc_name)
) WITHOUT ROWID;
CREATE TABLE project_calc_sets (
    project_id INTEGER NOT NULL REFERENCES projects (id) ON DELETE CASCADE,
    set_id INTEGER NOT NULL REFERENCES calc_sets (id),
    computed_at INTEGER NOT NULL,
    PRIMARY KEY (project_id, set_id)
) WITHOUT ROWID;
CREATE TEMP TABLE calc_groups AS
    SELECT project_id, computed_at, group_concat()" + calcKeyOf ("c") + R"(, ',') AS calcs
    FROM (SELECT * FROM project_calcs ORDER BY project_id, computed_at, calc_name) c GROUP BY project_id, computed_at;
INSERT INTO calc_sets (calcs) SELECT DISTINCT calcs FROM temp.calc_groups;
INSERT INTO calc_set_entries (set_id, calc_name, calc_version)
    SELECT s.id, c.calc_name, c.calc_version
    FROM (SELECT calcs, min(rowid) AS first FROM temp.calc_groups GROUP BY calcs) f
    JOIN temp.calc_groups g ON g.rowid = f.first
    JOIN calc_sets s ON s.calcs = g.calcs
    JOIN project_calcs c ON c.project_id = g.project_id AND c.computed_at = g.computed_at;
INSERT INTO project_calc_sets (project_id, set_id, computed_at)
    SELECT g.project_id, s.id, g.computed_at FROM temp.calc_groups g JOIN calc_sets s ON s.calcs = g.calcs;
DROP TABLE temp.calc_groups;
DROP TABLE project_calcs;
CREATE VIEW project_calcs AS
    SELECT r.project_id AS project_id, e.calc_name AS calc_name, e.calc_version AS calc_version,
           r.computed_at AS computed_at
    FROM project_calc_sets r JOIN calc_set_entries e ON e.set_id = r.set_id;
CREATE TRIGGER project_calcs_ii INSTEAD OF INSERT ON project_calcs BEGIN
    SELECT RAISE(ABORT, 'NOT NULL constraint failed: project_calcs.project_id') WHERE new.project_id IS NULL;
    SELECT RAISE(ABORT, 'NOT NULL constraint failed: project_calcs.calc_name') WHERE new.calc_name IS NULL;
    SELECT RAISE(ABORT, 'NOT NULL constraint failed: project_calcs.calc_version') WHERE new.calc_version IS NULL;
    SELECT RAISE(ABORT, 'NOT NULL constraint failed: project_calcs.computed_at') WHERE new.computed_at IS NULL;
    SELECT RAISE(ABORT, 'UNIQUE constraint failed: project_calcs.project_id, project_calcs.calc_name')
        WHERE EXISTS (SELECT 1 FROM project_calcs WHERE project_id = new.project_id AND calc_name = new.calc_name);
    INSERT INTO calc_sets (calcs) SELECT )" + newKey + R"(
        WHERE NOT EXISTS (SELECT 1 FROM calc_sets WHERE calcs = )" + newKey + R"();
    INSERT INTO calc_set_entries (set_id, calc_name, calc_version)
        SELECT id, new.calc_name, new.calc_version FROM calc_sets WHERE calcs = )" + newKey + R"(
            AND NOT EXISTS (SELECT 1 FROM calc_set_entries WHERE set_id = calc_sets.id);
    INSERT INTO project_calc_sets (project_id, set_id, computed_at)
        SELECT new.project_id, id, new.computed_at FROM calc_sets WHERE calcs = )" + newKey + R"(;
END;
CREATE TRIGGER project_calcs_id INSTEAD OF DELETE ON project_calcs BEGIN
    INSERT INTO calc_sets (calcs) SELECT DISTINCT )" + entryKey + R"( FROM calc_set_entries e
        WHERE e.set_id = )" + holder + R"( AND e.calc_name <> old.calc_name
            AND NOT EXISTS (SELECT 1 FROM calc_sets s WHERE s.calcs = )" + entryKey + R"();
    INSERT INTO calc_set_entries (set_id, calc_name, calc_version)
        SELECT s.id, e.calc_name, e.calc_version )" + otherEntries + R"(
            AND NOT EXISTS (SELECT 1 FROM calc_set_entries x WHERE x.set_id = s.id);
    INSERT INTO project_calc_sets (project_id, set_id, computed_at)
        SELECT old.project_id, s.id, old.computed_at )" + otherEntries + R"(;
    DELETE FROM project_calc_sets WHERE project_id = old.project_id AND set_id = )" + holder + R"(;
END;
CREATE TRIGGER project_calcs_iu INSTEAD OF UPDATE ON project_calcs BEGIN
    DELETE FROM project_calcs WHERE project_id = old.project_id AND calc_name = old.calc_name;
    INSERT INTO project_calcs (project_id, calc_name, calc_version, computed_at)
        VALUES (new.project_id, new.calc_name, new.calc_version, new.computed_at);
END;
ANALYZE calc_sets;
ANALYZE calc_set_entries;
ANALYZE project_calc_sets;
)";
}

/** `column` equal to any of `values`, as comparisons joined by OR. */
std::string equalsAny (const std::string& column, const std::vector<std::string>& values)
{
    // For role this gives (role = 'instrument' OR role = 'audioFX' OR role = 'noteFX'). The
    // brackets keep it one term inside a longer condition. A NULL column gives NULL here just as
    // IN does, so NULL passes a CHECK as before. The list must not be empty, and the values are
    // not escaped, so they must hold no single quote.
    std::string out = "(";
    for (std::size_t i = 0; i < values.size(); ++i)
        out += (i > 0 ? " OR " : "") + column + " = '" + values[i] + "'";
    return out + ")";
}

/** Replaces `from` in the stored text of `table` by `to`. */
std::string rewriteTableText (const std::string& table, const std::string& from, const std::string& to)
{
    // Makes a SQL text literal by doubling each single quote, since the searched table texts are
    // full of them: 'ok' inside the text becomes ''ok''.
    const auto quoted = [] (const std::string& text)
    {
        std::string out;
        for (const char c : text)
            out += c == '\'' ? std::string ("''") : std::string (1, c);
        return "'" + out + "'";
    };
    // SQLite allows this UPDATE only while writable_schema is on. replace changes each occurrence
    // and, where the text does not occur, leaves the table's text as it was without an error, so
    // the searched text must match the stored one exactly.
    return "UPDATE sqlite_master SET sql = replace (sql, " + quoted (from) + ", " + quoted (to) + ") WHERE type = 'table' "
           "AND name = '" + table + "';\n";
}

/** A label set's key: each label as its byte length, ':', the label, '@' and the source,
    sorted by label and source and joined with ','; the writer builds the same key. */
std::string labelKeyOf (const std::string& entry)
{
    // The label 'bass' from 'notes' gives '4:bass@notes'. The length counts bytes, so a letter
    // outside ASCII counts as two or more. The source needs no length, because it comes from the
    // short fixed list in the table's CHECK.
    return "length(CAST(" + entry + ".label AS BLOB)) || ':' || " + entry + ".label || '@' || " + entry + ".source";
}

// The pattern is that of step 30 without the time, so the move gives each labelled clip one set; a
// clip without labels gets no row. Label sets and their entries also refuse updates, since a
// changed set would relabel each clip that names it.
std::string step31()
{
    // Most clips carry one of a few label sets: the set is stored once, and a clip keeps
    // one row naming its set. clip_labels stays as a view of the old rows, written
    // through its triggers; a label the clip holds already meets the entry key of the
    // set that holds it, so the statement's own conflict rule decides.
    const std::string newKey = labelKeyOf ("new");
    const std::string entryKey = labelKeyOf ("e");
    // The set is found by label and source together, because the same label may come from two
    // sources.
    const std::string holder = "(SELECT k.set_id FROM clip_label_sets k JOIN label_set_entries h ON h.set_id = k.set_id "
                               "WHERE k.clip_id = old.clip_id AND h.label = old.label AND h.source = old.source)";
    // The remaining entries are those that differ in label or in source: deleting 'bass' from
    // 'notes' keeps 'bass' from 'clip_name'.
    const std::string otherEntries = "FROM label_set_entries e JOIN label_sets s ON s.labels = " + entryKey +
                                     " WHERE e.set_id = " + holder + " AND NOT (e.label = old.label AND e.source = old.source)";
    // The insert trigger first tries to add again an entry the clip already has. A plain INSERT
    // then fails on the primary key, while INSERT OR IGNORE passes over it, and RAISE(IGNORE) ends
    // the work for that row; going on would attach a second set and show the label twice. A new
    // label is attached as a one-entry set beside the clip's others. The outer-clip rule now sits
    // on clip_label_sets, so an insert through the view for an inner clip still fails there, and
    // ABORT also takes back the sets just made. Deleting splits the set as in step 30.
    return R"(CREATE TABLE label_sets (
    id INTEGER PRIMARY KEY,
    labels TEXT NOT NULL UNIQUE
);
CREATE TABLE label_set_entries (
    set_id INTEGER NOT NULL REFERENCES label_sets (id) ON DELETE CASCADE,
    label TEXT NOT NULL,
    source TEXT NOT NULL CHECK (source IN ('clip_name', 'track_name', 'folder_name', 'notes', 'key_layout')),
    PRIMARY KEY (set_id, label, source)
) WITHOUT ROWID;
CREATE TABLE clip_label_sets (
    clip_id INTEGER NOT NULL REFERENCES clips (id) ON DELETE CASCADE,
    set_id INTEGER NOT NULL REFERENCES label_sets (id),
    PRIMARY KEY (clip_id, set_id)
) WITHOUT ROWID;
)" + outerClipsOnly ("clip_label_sets", "labels only on outer clips", false) +
           insertDeleteOnly ("clip_label_sets") + insertDeleteOnly ("label_set_entries") + insertDeleteOnly ("label_sets") +
           R"(CREATE TEMP TABLE label_groups AS
    SELECT clip_id, group_concat()" + labelKeyOf ("l") + R"(, ',') AS labels
    FROM (SELECT * FROM clip_labels ORDER BY clip_id, label, source) l GROUP BY clip_id;
INSERT INTO label_sets (labels) SELECT DISTINCT labels FROM temp.label_groups;
INSERT INTO label_set_entries (set_id, label, source)
    SELECT s.id, l.label, l.source
    FROM (SELECT labels, min(clip_id) AS first FROM temp.label_groups GROUP BY labels) f
    JOIN label_sets s ON s.labels = f.labels
    JOIN clip_labels l ON l.clip_id = f.first;
INSERT INTO clip_label_sets (clip_id, set_id)
    SELECT g.clip_id, s.id FROM temp.label_groups g JOIN label_sets s ON s.labels = g.labels;
DROP TABLE temp.label_groups;
DROP TABLE clip_labels;
CREATE VIEW clip_labels AS
    SELECT k.clip_id AS clip_id, e.label AS label, e.source AS source
    FROM clip_label_sets k JOIN label_set_entries e ON e.set_id = k.set_id;
CREATE TRIGGER clip_labels_ii INSTEAD OF INSERT ON clip_labels BEGIN
    SELECT RAISE(ABORT, 'NOT NULL constraint failed: clip_labels.clip_id') WHERE new.clip_id IS NULL;
    SELECT RAISE(ABORT, 'NOT NULL constraint failed: clip_labels.label') WHERE new.label IS NULL;
    SELECT RAISE(ABORT, 'NOT NULL constraint failed: clip_labels.source') WHERE new.source IS NULL;
    INSERT INTO label_set_entries (set_id, label, source)
        SELECT k.set_id, e.label, e.source FROM clip_label_sets k JOIN label_set_entries e ON e.set_id = k.set_id
        WHERE k.clip_id = new.clip_id AND e.label = new.label AND e.source = new.source;
    SELECT RAISE(IGNORE) WHERE EXISTS (SELECT 1 FROM clip_labels
        WHERE clip_id = new.clip_id AND label = new.label AND source = new.source);
    INSERT INTO label_sets (labels) SELECT )" + newKey + R"(
        WHERE NOT EXISTS (SELECT 1 FROM label_sets WHERE labels = )" + newKey + R"();
    INSERT INTO label_set_entries (set_id, label, source)
        SELECT id, new.label, new.source FROM label_sets WHERE labels = )" + newKey + R"(
            AND NOT EXISTS (SELECT 1 FROM label_set_entries WHERE set_id = label_sets.id);
    INSERT INTO clip_label_sets (clip_id, set_id) SELECT new.clip_id, id FROM label_sets WHERE labels = )" + newKey + R"(;
END;
CREATE TRIGGER clip_labels_id INSTEAD OF DELETE ON clip_labels BEGIN
    INSERT INTO label_sets (labels) SELECT DISTINCT )" + entryKey + R"( FROM label_set_entries e
        WHERE e.set_id = )" + holder + R"( AND NOT (e.label = old.label AND e.source = old.source)
            AND NOT EXISTS (SELECT 1 FROM label_sets s WHERE s.labels = )" + entryKey + R"();
    INSERT INTO label_set_entries (set_id, label, source)
        SELECT s.id, e.label, e.source )" + otherEntries + R"(
            AND NOT EXISTS (SELECT 1 FROM label_set_entries x WHERE x.set_id = s.id);
    INSERT INTO clip_label_sets (clip_id, set_id) SELECT old.clip_id, s.id )" + otherEntries + R"(;
    DELETE FROM clip_label_sets WHERE clip_id = old.clip_id AND set_id = )" + holder + R"(;
END;
CREATE TRIGGER clip_labels_iu INSTEAD OF UPDATE ON clip_labels BEGIN
    SELECT RAISE(ABORT, 'clip_labels is insert-and-delete only');
END;
ANALYZE label_sets;
ANALYZE label_set_entries;
ANALYZE clip_label_sets;
)";
}

std::string step32()
{
    // SQLite checks `x IN (a, b, c)` of three values or more against a table it builds for
    // every insert run: on the rows the store writes one at a time that was most of the
    // row's cost (clips, devices, the import log, samples and their references). The same
    // check as comparisons changes no stored row, so only the table texts change; the
    // indexes made again raise the schema's version, so that every connection reads them.
    // A clip's scene and outer clip are looked up only by value, never as missing: their
    // indexes keep only the clips that have one, not an entry for every arrangement clip.
    const std::vector<std::string> states { "zu_pruefen", "kandidat", "gefunden_bestaetigt", "gefunden_weicht_ab",
                                            "mehrdeutig", "nicht_gefunden", "nicht_zugaenglich", "kopf_nicht_lesbar",
                                            "dauer_nicht_schreibbar" };
    // The searched lists are the ones written in steps 0, 1, 5 and 12, with the line breaks and
    // indentation of the state list from step 1. Lists of two values, as in the second check of
    // sample_refs, stay as they are. RESET ends the write permission and makes this connection
    // read the table texts again, before the index statements work with them. A partial index
    // still serves scene_id = 5, because a row that equals a value cannot be NULL.
    return "PRAGMA writable_schema=ON;\n"
           + rewriteTableText ("clips", "placement IN ('arrangement', 'scene', 'inner')",
                               equalsAny ("placement", { "arrangement", "scene", "inner" }))
           + rewriteTableText ("project_devices", "format IN ('vst2', 'vst3', 'au', 'clap', 'builtin', 'unknown')",
                               equalsAny ("format", { "vst2", "vst3", "au", "clap", "builtin", "unknown" }))
           + rewriteTableText ("project_devices", "role IN ('instrument', 'audioFX', 'noteFX')",
                               equalsAny ("role", { "instrument", "audioFX", "noteFX" }))
           + rewriteTableText ("import_log", "outcome IN ('ok', 'failed', 'missing', 'copied_from', 'ambiguous_key')",
                               equalsAny ("outcome", { "ok", "failed", "missing", "copied_from", "ambiguous_key" }))
           + rewriteTableText ("samples", "folder_match IN ('name', 'name_groesse', 'pfadende')",
                               equalsAny ("folder_match", { "name", "name_groesse", "pfadende" }))
           + rewriteTableText ("sample_refs",
                               "state IN ('zu_pruefen', 'kandidat', 'gefunden_bestaetigt', 'gefunden_weicht_ab',\n"
                               "                                         'mehrdeutig', 'nicht_gefunden', 'nicht_zugaenglich', "
                               "'kopf_nicht_lesbar',\n"
                               "                                         'dauer_nicht_schreibbar')",
                               equalsAny ("state", states))
           + "PRAGMA writable_schema=RESET;\n"
             "DROP INDEX idx_clips_scene;\n"
             "CREATE INDEX idx_clips_scene ON clips (scene_id) WHERE scene_id IS NOT NULL;\n"
             "DROP INDEX idx_clips_parent;\n"
             "CREATE INDEX idx_clips_parent ON clips (parent_clip_id) WHERE parent_clip_id IS NOT NULL;\n"
             "ANALYZE idx_clips_scene;\n"
             "ANALYZE idx_clips_parent;\n";
}

// A step's place in the list is the version it starts from, so the order is fixed and a new step
// goes at the end; inserting one would shift the later steps and run the wrong SQL on existing
// files. The list runs from step 0 to step 32, so the current version is 33. Short steps stand
// here as text, the others in the function with their number.
std::vector<std::vector<std::string>> buildSteps()
{
    std::vector<std::vector<std::string>> steps;
    steps.push_back ({step0()});
    steps.push_back ({step1()});
    steps.push_back ({step2()});
    steps.push_back ({step3()});
    // Step 4 is the one step with several texts; they stay in this order.
    steps.push_back ({step4Part1(), step4Part2(), step4Part3()});
    steps.push_back ({step5()});
    steps.push_back ({step6()});
    steps.push_back ({"CREATE INDEX idx_contents_project ON contents (project_id);\n"});
    // Step 8 runs ANALYZE right away, so the planner has figures for the new index.
    steps.push_back ({"CREATE INDEX idx_clips_project_placement ON clips (project_id, placement);\n"
                      "ANALYZE idx_clips_project_placement;\n"});
    steps.push_back ({step9()});
    // Step 10 creates instrument_samples under its final name with the first eight kinds; as there
    // is no older table, nothing has to be copied.
    steps.push_back ({instrumentSamplesTable ("instrument_samples", deviceKinds (8)) + instrumentSamplesAccessPaths()});
    steps.push_back ({"ALTER TABLE samples ADD COLUMN archive TEXT;\n"});
    steps.push_back ({step12()});
    // Steps 13, 15, 17 and 24 each add one kind to the list: renoise_sampler, maschine_sampler,
    // tracker_sampler and luna_sampler.
    steps.push_back ({rebuildInstrumentSamples (14, deviceKinds (9))});
    steps.push_back ({step14()});
    steps.push_back ({rebuildInstrumentSamples (16, deviceKinds (10)) + forgetMaschineCalcs});
    // Step 16 clears the same records once more, so it also reaches files that had already passed
    // step 15.
    steps.push_back ({forgetMaschineCalcs});
    steps.push_back ({rebuildInstrumentSamples (18, deviceKinds (11))});
    steps.push_back ({step18()});
    steps.push_back ({step19()});
    // Step 20: existing tracks get NULL, which both checks allow. A pan lies between 0 and 1, both
    // included, while a volume has no upper bound.
    steps.push_back ({"ALTER TABLE tracks ADD COLUMN volume REAL CHECK (volume IS NULL OR volume >= 0);\n"
                      "ALTER TABLE tracks ADD COLUMN pan REAL CHECK (pan IS NULL OR (pan >= 0 AND pan <= 1));\n"});
    steps.push_back ({step21()});
    // Step 22: existing rows have no bar_offset and get the default reason, which satisfies the
    // pair rule at once.
    steps.push_back ({"ALTER TABLE project_analysis ADD COLUMN bar_offset INTEGER;\n"
                      "ALTER TABLE project_analysis ADD COLUMN bar_offset_reason TEXT DEFAULT 'nicht gerechnet'\n"
                      "    CHECK ((bar_offset IS NULL) <> (bar_offset_reason IS NULL));\n"});
    // Step 23: NOT NULL on an added column needs a default other than NULL, so existing devices
    // get the empty text.
    steps.push_back ({"ALTER TABLE project_devices ADD COLUMN container TEXT NOT NULL DEFAULT '';\n"});
    steps.push_back ({rebuildInstrumentSamples (25, deviceKinds (12))});
    steps.push_back ({step25()});
    steps.push_back ({step26()});
    steps.push_back ({step27()});
    steps.push_back ({step28()});
    steps.push_back ({step29()});
    steps.push_back ({step30()});
    steps.push_back ({step31()});
    steps.push_back ({step32()});
    return steps;
}
} // namespace

// Returns the texts that lead a file from fromVersion to the next version, to be run in the order
// of the list. The reference points into a static list and stays valid until the program ends. The
// list is built at the first call and covers all steps, whichever one is asked for.
const std::vector<std::string>& upgradeStepSql (int fromVersion)
{
    static const std::vector<std::vector<std::string>> steps = buildSteps();
    static const std::vector<std::string> none;

    // Negative versions and versions from 33 on have no step and give the empty list, so a file at
    // the current version gets nothing to run. The size is cast to int to keep the comparison
    // signed.
    if (fromVersion < 0 || fromVersion >= (int)steps.size())
        return none;
    return steps[(size_t)fromVersion];
}
} // namespace sarnik::schema
