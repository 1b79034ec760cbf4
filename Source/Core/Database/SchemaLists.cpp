// The objects a library file at the current version must hold, as the schema
// check compares them, and the record of which calculation fills which
// analysis column. Each list is built on first use (thread-safe) and then only read.
#include "Core/Database/SchemaLists.h"

namespace sarnik::schema
{
// The two fts5 tables, search_fts and search_fts_inner, stand here because SQLite lists them as
// tables too; the helper tables fts5 makes for them are left out. project_calcs and clip_labels
// began as tables, but steps 30 and 31 turned them into views, so they belong to expectedViews. A
// step that adds, drops or renames a table has to change this list with it, or a file upgraded by
// that step no longer matches.
const std::vector<std::string>& expectedTables()
{
    static const std::vector<std::string> tables{
        "projects",
        "tracks",
        "channels",
        "scenes",
        "clips",
        "clip_points",
        "clip_curves",
        "samples",
        "contents",
        "content_warps",
        "not_captured",
        "markers",
        "clip_analysis",
        "project_analysis",
        "sample_analysis",
        "search_documents",
        "search_fts",
        "search_fts_inner",
        "user_clip_data",
        "user_sample_data",
        "tags",
        "clip_tags",
        "sample_tags",
        "import_log",
        "app_config",
        "sample_refs",
        "user_project_data",
        "user_track_settings",
        "project_tempo_changes",
        "project_tempo_packs",
        "import_folders",
        "clip_similarity_features",
        "sample_sound_features",
        "sample_key_fits",
        "missing_samples",
        "missing_sample_uses",
        "sample_labels",
        "user_sample_choices",
        "instrument_samples",
        "project_devices",
        "calc_sets",
        "calc_set_entries",
        "project_calc_sets",
        "label_sets",
        "label_set_entries",
        "clip_label_sets",
    };
    return tables;
}

// These are the indexes with a CREATE INDEX of their own; those SQLite makes for PRIMARY KEY and
// UNIQUE rules carry automatic names and are left out. idx_tracks_project and idx_clips_project
// are absent because step 27 drops them. An entry is a name alone and does not show what the index
// covers: idx_clips_scene and idx_clips_parent keep their names when step 32 narrows them to rows
// that hold a value.
const std::vector<std::string>& expectedIndexes()
{
    static const std::vector<std::string> indexes{
        "idx_projects_checksum",
        "idx_projects_title",
        "idx_projects_imported",
        "idx_projects_path",
        "idx_clips_name",
        "idx_clips_track_index",
        "idx_clips_scene",
        "idx_clips_parent",
        "idx_clips_use_key",
        "idx_samples_file_name",
        "idx_samples_sample_key",
        "idx_contents_sample",
        "idx_contents_project",
        "idx_not_captured_project",
        "idx_clip_analysis_key",
        "idx_clip_analysis_note_count",
        "idx_clip_analysis_used_ticks",
        "idx_clip_analysis_fingerprint",
        "idx_sample_analysis_tempo",
        "idx_sample_analysis_key",
        "idx_search_documents_project",
        "idx_user_clip_data_rating",
        "idx_user_clip_data_favourite",
        "idx_clip_tags_tag",
        "idx_sample_tags_tag",
        "idx_import_log_path",
        "idx_sample_refs_project",
        "idx_sample_refs_state",
        "idx_sample_refs_sample",
        "idx_user_project_data_removed",
        "idx_missing_sample_uses_clip",
        "idx_user_sample_choices_action",
        "idx_clips_project_placement",
        "idx_instrument_samples_sample",
        "idx_instrument_samples_track",
        "idx_project_devices_name_key",
        "idx_project_devices_track",
    };
    return indexes;
}

// The ending tells when a trigger fires: bi and bu before an insert or update, ai and ad after an
// insert or delete, and ii, id and iu in place of an insert, delete or update on a view. SQLite
// drops a table's triggers together with the table, so clip_labels_bi and clip_labels_bu from step
// 4 end with step 31, while project_tempo_changes_bu is here because step 26 makes it again after
// its rebuild.
const std::vector<std::string>& expectedTriggers()
{
    static const std::vector<std::string> triggers{
        "clips_bu",
        "tracks_bu",
        "scenes_bu",
        "clip_points_bu",
        "clip_curves_bu",
        "samples_bu",
        "contents_bu",
        "content_warps_bi",
        "content_warps_bu",
        "not_captured_bu",
        "markers_bu",
        "project_tempo_changes_bu",
        "project_tempo_packs_bu",
        "clip_analysis_bi",
        "clip_analysis_bu",
        "sample_analysis_bu",
        "search_documents_ai",
        "search_documents_ad",
        "search_documents_inner_ai",
        "search_documents_inner_ad",
        "search_documents_bu",
        "sample_refs_bu",
        "clip_similarity_features_bi",
        "clip_similarity_features_bu",
        "missing_samples_bu",
        "sample_labels_bu",
        "instrument_samples_bu",
        "project_devices_bu",
        "search_documents_coded_ai",
        "project_calcs_ii",
        "project_calcs_id",
        "project_calcs_iu",
        "clip_label_sets_bi",
        "clip_label_sets_bu",
        "label_set_entries_bu",
        "label_sets_bu",
        "clip_labels_ii",
        "clip_labels_id",
        "clip_labels_iu",
    };
    return triggers;
}

// Both names were tables in earlier versions. Each view has the old column names in the old order,
// so a SELECT written for the table still works, and its INSTEAD OF triggers in expectedTriggers
// take the writes that SQLite would otherwise refuse on a view.
const std::vector<std::string>& expectedViews()
{
    static const std::vector<std::string> views{
        "project_calcs",
        "clip_labels",
    };
    return views;
}

// A column that stands in its table's own CREATE TABLE text needs no entry, since it comes with
// the table: channels.volume is not listed, tracks.destination is. A step that uses ALTER TABLE
// ADD COLUMN adds its pair here.
const std::vector<std::pair<std::string, std::string>>& expectedColumns()
{
    // tracks.volume and tracks.pan (step 20) are not among them.
    static const std::vector<std::pair<std::string, std::string>> columns{
        {"clip_analysis", "used_notes"},
        {"clip_analysis", "used_notes_reason"},
        {"clip_analysis", "used_expressions"},
        {"clip_analysis", "used_expressions_reason"},
        {"contents", "expressions_pack"},
        {"contents", "warp_time_unit"},
        {"contents", "warp_content_time_unit"},
        {"user_project_data", "favorite"},
        {"user_project_data", "last_opened_at"},
        {"user_project_data", "master_path"},
        {"project_analysis", "declared_key"},
        {"project_analysis", "declared_key_reason"},
        {"clip_analysis", "key_fits"},
        {"clip_analysis", "key_fits_reason"},
        {"samples", "sample_folder"},
        {"samples", "folder_match"},
        {"missing_samples", "folder_matches"},
        {"missing_samples", "lookup_path"},
        {"missing_samples", "lookup_size"},
        {"missing_samples", "lookup_scope"},
        {"missing_samples", "choice_id"},
        {"samples", "choice_id"},
        {"project_analysis", "date_in_file"},
        {"project_analysis", "date_in_file_kind"},
        {"project_analysis", "date_in_file_reason"},
        {"user_project_data", "user_year"},
        {"user_project_data", "dna_excluded"},
        {"samples", "archive"},
        {"tracks", "destination"},
        {"project_analysis", "bar_offset"},
        {"project_analysis", "bar_offset_reason"},
        {"project_devices", "container"},
    };
    return columns;
}

// One calculation may fill several columns: "tonumfang" gives both pitch_low and pitch_high, and
// "audio-header" the three header values. The reason columns that explain an absent value have no
// rows of their own. The clip_labels row names the view, whose labels are stored in
// label_set_entries since step 31.
const std::vector<ColumnProvenance>& columnProvenance()
{
    static const std::vector<ColumnProvenance> rows{
        {"clip_analysis", "note_count", "notenzahl", "computed"},
        {"clip_analysis", "pitch_low", "tonumfang", "computed"},
        {"clip_analysis", "pitch_high", "tonumfang", "computed"},
        {"clip_analysis", "key", "tonart-c", "computed"},
        {"clip_analysis", "key_fits", "tonart-passt", "computed"},
        {"clip_analysis", "fingerprint", "fingerabdruck", "computed"},
        {"clip_analysis", "used_ticks", "wie-benutzt", "computed"},
        {"clip_analysis", "used_notes", "klingende-noten", "computed"},
        {"clip_analysis", "used_expressions", "klingende-ausdruecke", "computed"},
        {"sample_analysis", "tempo_from_name", "tempo-aus-dateiname", "filename"},
        {"sample_analysis", "key_from_name", "tonart-aus-dateiname", "filename"},
        {"sample_analysis", "header_duration_seconds", "audio-header", "file"},
        {"sample_analysis", "header_channels", "audio-header", "file"},
        {"sample_analysis", "header_sample_rate", "audio-header", "file"},
        {"project_analysis", "declared_key", "tonart-projekt", "file"},
        {"project_analysis", "date_in_file", "datum-in-datei", "file"},
        {"project_analysis", "date_in_file_kind", "datum-in-datei", "file"},
        {"project_analysis", "bar_offset", "taktversatz", "file"},
        {"clip_similarity_features", "melody", "aehnlichkeit-c", "computed"},
        {"clip_similarity_features", "rhythm", "aehnlichkeit-c", "computed"},
        {"clip_similarity_features", "chord", "aehnlichkeit-c", "computed"},
        {"sample_sound_features", "timbre", "klang-merkmale", "computed"},
        {"sample_sound_features", "image", "klang-merkmale", "computed"},
        {"sample_key_fits", "key_fits", "tonart-klang-passt", "computed"},
        {"clip_labels", "label", "clip-typ", "computed"},
        {"sample_labels", "label", "sample-typ", "filename"},
    };
    return rows;
}
} // namespace sarnik::schema
