/*
 * Holds the INSERT texts of the import and creates their writers. Most tables get a PreparedOnUse,
 * which builds its RowWriter at the first call and hands out the same one afterwards; the tables
 * with many small rows get a RowGroupWriter instead. All of them work on the one connection given
 * to the constructor, which has to outlive them.
 */
#include "Core/Database/ImportStatements.h"

namespace sarnik
{

// Callers go through this operator for every row and bind to the writer it returns. The reference
// stays valid as long as this object lives, because the writer is never replaced.
RowWriter& PreparedOnUse::operator()()
{
    // The test is for a missing writer, not for a usable statement: after a failed preparation the
    // writer exists, so later calls return it with its error and do not prepare again.
    if (writer == nullptr)
        writer = std::make_unique<RowWriter> (db, sql);
    return *writer;
}

// Callers bind by position, so the order of the columns, the ?n numbers and the bind calls must
// change together. The group writers get only the head of the INSERT, without VALUES, and the
// number after it must equal the columns listed: 6 for clip_points, 4 for content_warps, 9 for
// project_tempo_changes. The widest table limits pointRowsPerStatement, since SQLite caps the
// parameters of one statement: 100 rows would mean 900 values for tempo changes but 400 for warps.
ImportStatements::ImportStatements (SarnikDatabase& connection, int pointRowsPerStatement)
    : tracks (connection, "INSERT INTO tracks (project_id, parent_track_id, daw_id, position, name, color, comment, "
                          "content_type, loaded, muted, volume, pan, destination) "
                          "VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13)"),
      channels (connection,
                "INSERT INTO channels (project_id, daw_id, position, name, role, color, muted, volume, pan, "
                "destination) VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10)"),
      scenes (connection,
              "INSERT INTO scenes (project_id, daw_id, position, name, color, comment) VALUES (?1,?2,?3,?4,?5,?6)"),
      clips (connection, "INSERT INTO clips (project_id, parent_clip_id, track_id, scene_id, placement, "
                         "arrangement_index, slot_daw_id, use_key_raw, use_ordinal, content_hash, name, color, "
                         "comment, time, duration, play_start, play_stop, loop_start, loop_end, time_unit, "
                         "content_time_unit, fade_time_unit, fade_in_time, fade_out_time, enable, unsupported) "
                         "VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15,?16,?17, "
                         "?18,?19,?20,?21,?22,?23,?24,?25,?26)"),
      clipPoints (connection, "INSERT INTO clip_points (clip_id, position, time, value, interpolation, unit)", 6,
                  pointRowsPerStatement),
      clipCurves (connection, "INSERT INTO clip_curves (clip_id, position, expression, channel, controller, key, unit, "
                              "points_pack) VALUES (?1,?2,?3,?4,?5,?6,?7,?8)"),
      contents (connection, "INSERT INTO contents (project_id, clip_id, position, daw_id, kind, notes_pack, "
                            "note_count_raw, expressions_pack, sample_id, audio_duration, audio_channels, "
                            "audio_sample_rate, audio_algorithm, warp_time_unit, warp_content_time_unit) "
                            "VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15)"),
      contentWarps (connection, "INSERT INTO content_warps (content_id, position, time, content_time)", 4,
                    pointRowsPerStatement),
      samples (connection, "INSERT INTO samples (project_id, path, external, file_name, sample_key, sample_folder, "
                           "folder_match, choice_id, archive) VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9)"),
      tempoChanges (connection,
                    "INSERT INTO project_tempo_changes (project_id, position, time, kind, tempo, form, numerator, "
                    "denominator, origin)",
                    9, pointRowsPerStatement),
      tempoPack (connection,
                 "INSERT INTO project_tempo_packs (project_id, change_count, changes_pack) VALUES (?1,?2,?3)"),
      notCaptured (connection, "INSERT INTO not_captured (project_id, element, daw_id, scene_daw_id, track_daw_id, "
                               "hint) VALUES (?1,?2,?3,?4,?5,?6)"),
      sampleRefs (connection, "INSERT INTO sample_refs (project_id, sample_id, state, original_path, resolved_path, "
                              "evidence, original_size, search_size, original_crc, search_crc, last_modified, "
                              "project_root) VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12)")
{
}

// ImportStatements cannot be copied, so it is handed over by pointer. Creating it prepares none of
// the PreparedOnUse statements; an error in their SQL shows only at the first row of that table.
std::unique_ptr<ImportStatements> prepareImportStatements (SarnikDatabase& connection, int pointRowsPerStatement)
{
    return std::make_unique<ImportStatements> (connection, pointRowsPerStatement);
}

} // namespace sarnik
