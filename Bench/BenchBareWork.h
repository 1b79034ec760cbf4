#pragma once

// Bare work that the export floors share: a stored project's rows stepped over
// by plain SELECTs, and bytes written to a hidden file that is synced and moved
// into place, as the exports publish their files.

#include "BenchLiveSet.h"

#include "Core/Database/SarnikDatabase.h"

#include <juce_core/juce_core.h>
#include <sqlite3.h>

#include <cstdint>
#include <string>

namespace sarnik::bench
{

/** Every column of every row of the sql, with the project's id bound, stepped over. */
inline std::int64_t stepRows (SarnikDatabase& db, const char* sql, std::int64_t projectId)
{
    SarnikDatabase::Statement prepared (db, sql);
    auto* statement = prepared.stmt;
    if (statement == nullptr)
        fail (std::string ("cannot prepare: ") + sql);
    sqlite3_bind_int64 (statement, 1, projectId);
    std::int64_t sum = 0;
    while (sqlite3_step (statement) == SQLITE_ROW)
        for (int c = 0, n = sqlite3_column_count (statement); c < n; ++c)
            sum += sqlite3_column_type (statement, c) == SQLITE_INTEGER ? sqlite3_column_int64 (statement, c)
                                                                        : sqlite3_column_bytes (statement, c);
    return sum;
}

/** The rows an export of a project reads: its tracks, clips, their contents, markers and tempo. */
inline std::int64_t stepProjectRows (SarnikDatabase& db, std::int64_t projectId)
{
    std::int64_t sum = 0;
    for (const auto* sql : { "SELECT * FROM tracks WHERE project_id = ?", "SELECT * FROM clips WHERE project_id = ?",
                             "SELECT * FROM contents WHERE project_id = ?", "SELECT * FROM markers WHERE project_id = ?",
                             "SELECT * FROM project_tempo_changes WHERE project_id = ?",
                             "SELECT * FROM project_tempo_packs WHERE project_id = ?" })
        sum += stepRows (db, sql, projectId);
    return sum;
}

/** The bytes into a hidden file beside the target, synced to the disk, then moved over it. */
inline void writeSyncedAndMove (const std::string& bytes, const juce::File& target)
{
    const auto hidden = target.getSiblingFile ("." + target.getFileName() + ".partial");
    hidden.deleteFile();
    {
        juce::FileOutputStream stream (hidden, 0);
        if (! stream.openedOk() || ! stream.write (bytes.data(), bytes.size()))
            fail ("the floor's file could not be written");
        // The framework's flush is an fsync, as in the exports.
        stream.flush();
    }
    if (! hidden.moveFileTo (target))
        fail ("the floor's file could not be moved");
}

} // namespace sarnik::bench
