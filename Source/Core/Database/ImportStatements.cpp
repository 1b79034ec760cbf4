#include "Core/Database/ImportStatements.h"

namespace sarnik
{

ImportStatements::ImportStatements (SarnikDatabase& database, int pointRowsPerStatement)
    : connection (database), pointRows (pointRowsPerStatement)
{
}

RowWriter& ImportStatements::prepared (std::unique_ptr<RowWriter>& writer, const char* sql)
{
    if (writer == nullptr)
        writer = std::make_unique<RowWriter> (connection, sql);
    return *writer;
}

RowGroupWriter& ImportStatements::prepared (std::unique_ptr<RowGroupWriter>& writer, const char* head, int columns)
{
    if (writer == nullptr)
        writer = std::make_unique<RowGroupWriter> (connection, head, columns, pointRows);
    return *writer;
}

RowWriter& ImportStatements::tracks()
{
    return prepared (tracksRow,
                     "INSERT INTO tracks (project_id, parent_track_id, daw_id, position, name, color, comment, "
                     "content_type, loaded, muted, volume, pan, destination) "
                     "VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13)");
}

RowWriter& ImportStatements::channels()
{
    return prepared (channelsRow,
                     "INSERT INTO channels (project_id, daw_id, position, name, role, color, muted, volume, pan, "
                     "destination) VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10)");
}

RowWriter& ImportStatements::scenes()
{
    return prepared (
        scenesRow,
        "INSERT INTO scenes (project_id, daw_id, position, name, color, comment) VALUES (?1,?2,?3,?4,?5,?6)");
}

RowWriter& ImportStatements::clips()
{
    return prepared (clipsRow, "INSERT INTO clips (project_id, parent_clip_id, track_id, scene_id, placement, "
                               "arrangement_index, slot_daw_id, use_key_raw, use_ordinal, content_hash, name, color, "
                               "comment, time, duration, play_start, play_stop, loop_start, loop_end, time_unit, "
                               "content_time_unit, fade_time_unit, fade_in_time, fade_out_time, enable, unsupported) "
                               "VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15,?16,?17, "
                               "?18,?19,?20,?21,?22,?23,?24,?25,?26)");
}

RowGroupWriter& ImportStatements::clipPoints()
{
    return prepared (clipPointsRows, "INSERT INTO clip_points (clip_id, position, time, value, interpolation, unit)",
                     6);
}

RowWriter& ImportStatements::clipCurves()
{
    return prepared (clipCurvesRow,
                     "INSERT INTO clip_curves (clip_id, position, expression, channel, controller, key, unit, "
                     "points_pack) VALUES (?1,?2,?3,?4,?5,?6,?7,?8)");
}

RowWriter& ImportStatements::contents()
{
    return prepared (contentsRow, "INSERT INTO contents (project_id, clip_id, position, daw_id, kind, notes_pack, "
                                  "note_count_raw, expressions_pack, sample_id, audio_duration, audio_channels, "
                                  "audio_sample_rate, audio_algorithm, warp_time_unit, warp_content_time_unit) "
                                  "VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15)");
}

RowGroupWriter& ImportStatements::contentWarps()
{
    return prepared (contentWarpsRows, "INSERT INTO content_warps (content_id, position, time, content_time)", 4);
}

RowWriter& ImportStatements::samples()
{
    return prepared (samplesRow,
                     "INSERT INTO samples (project_id, path, external, file_name, sample_key, sample_folder, "
                     "folder_match, choice_id, archive) VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9)");
}

RowGroupWriter& ImportStatements::tempoChanges()
{
    return prepared (tempoChangesRows,
                     "INSERT INTO project_tempo_changes (project_id, position, time, kind, tempo, form, numerator, "
                     "denominator, origin)",
                     9);
}

RowWriter& ImportStatements::tempoPack()
{
    return prepared (tempoPackRow,
                     "INSERT INTO project_tempo_packs (project_id, change_count, changes_pack) VALUES (?1,?2,?3)");
}

RowWriter& ImportStatements::notCaptured()
{
    return prepared (notCapturedRow,
                     "INSERT INTO not_captured (project_id, element, daw_id, scene_daw_id, track_daw_id, "
                     "hint) VALUES (?1,?2,?3,?4,?5,?6)");
}

RowWriter& ImportStatements::sampleRefs()
{
    return prepared (sampleRefsRow,
                     "INSERT INTO sample_refs (project_id, sample_id, state, original_path, resolved_path, "
                     "evidence, original_size, search_size, original_crc, search_crc, last_modified, "
                     "project_root) VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12)");
}

std::unique_ptr<ImportStatements> prepareImportStatements (SarnikDatabase& connection, int pointRowsPerStatement)
{
    return std::make_unique<ImportStatements> (connection, pointRowsPerStatement);
}

} // namespace sarnik
