#pragma once

// The bare read of the rows a project's detail load reads, for the floors of
// the benches that load a project's details.

#include "Core/Database/SarnikDatabase.h"
#include "Core/Packets/NotesPacket.h"

#include <sqlite3.h>

#include <cstdint>
#include <iostream>
#include <vector>

namespace sarnik::bench
{

/** The rows the detail load reads, as it reads them (the project's
    arrangement clips with their analysis, unsorted, and its tracks), each
    column fetched as its stored type and the bytes of texts and blobs
    touched. Sorting in the statement would carry the blobs through a sorter,
    which the load avoids. With decode set, each used-notes packet (column 17
    of the clip rows) is decoded into sounding notes as well. */
inline std::size_t bareDetailRead (SarnikDatabase& db, std::int64_t projectId, bool decode)
{
    std::vector<SoundingNote> notes;
    std::size_t bytes = 0;
    const char* statements[] = {
        "SELECT c.id, c.track_id, c.arrangement_index, c.name, c.color, c.time, c.time_unit, c.enable, ca.used_ticks, "
        "ca.used_reason, ca.note_count, ca.note_count_reason, ca.pitch_low, ca.pitch_high, ca.pitch_reason, ca.key, "
        "ca.key_reason, ca.used_notes, ca.used_notes_reason, ca.used_expressions, ca.used_expressions_reason, "
        "ca.fingerprint, ca.fingerprint_reason FROM clips c LEFT JOIN clip_analysis ca ON ca.clip_id = c.id "
        "WHERE c.project_id = ?1 AND c.placement = 'arrangement'",
        "SELECT id, parent_track_id, position, daw_id, name, color, muted FROM tracks WHERE project_id = ?1 "
        "ORDER BY position",
    };
    for (const auto* sql : statements)
    {
        const bool clipRows = sql == statements[0];
        SarnikDatabase::Statement statement (db, sql);
        sqlite3_bind_int64 (statement.stmt, 1, projectId);
        const int columns = sqlite3_column_count (statement.stmt);
        while (sqlite3_step (statement.stmt) == SQLITE_ROW)
            for (int column = 0; column < columns; ++column)
            {
                const auto type = sqlite3_column_type (statement.stmt, column);
                if (type == SQLITE_BLOB || type == SQLITE_TEXT)
                {
                    const auto* data = (const unsigned char*) sqlite3_column_blob (statement.stmt, column);
                    const auto size = (std::size_t) sqlite3_column_bytes (statement.stmt, column);
                    bytes += size + (size > 0 ? data[size - 1] & 1u : 0u);
                    if (decode && clipRows && column == 17)
                    {
                        if (const auto error = decodeSoundingNotes (data, size, notes); ! error.empty())
                            std::cerr << "notes not decoded: " << error << "\n";
                        bytes += notes.size();
                    }
                }
                else
                {
                    bytes += (std::size_t) (sqlite3_column_int64 (statement.stmt, column) & 1);
                }
            }
    }
    return bytes;
}

} // namespace sarnik::bench
