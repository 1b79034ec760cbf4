#pragma once

// A library file raised by the upgrade step texts alone, for the schema tests.
//
// The steps run on a plain connection (foreign keys on, the program's
// tokenizers registered), each in a transaction with its raise of
// user_version; step 4's data move belongs to the upgrade code and is not run.
// The row helpers write minimal valid rows with fixed ids.

#include "Core/Database/FtsTokenizers.h"
#include "Core/Database/SchemaSteps.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace sarnik::test
{
template <typename... Parts> inline std::string cat (const Parts&... parts)
{
    std::ostringstream out;
    (out << ... << parts);
    return out.str();
}

/** A library file on a plain connection, raised step by step. */
class SchemaFile
{
public:
    SchemaFile()
    {
        const auto path = folder.file ("library.db").getFullPathName();
        if (sqlite3_open_v2 (path.toRawUTF8(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        {
            openError = "open failed";
            return;
        }
        // Durability is of no use to a throwaway file and costs a sync per step.
        openError = exec ("PRAGMA foreign_keys=ON; PRAGMA synchronous=OFF");
        if (openError.empty())
            openError = sarnik::registerFtsTokenizers (db).toStdString();
    }

    ~SchemaFile() { sqlite3_close_v2 (db); }

    /** Empty on success, else SQLite's message. */
    std::string exec (const std::string& sql)
    {
        char* message = nullptr;
        const int rc = sqlite3_exec (db, sql.c_str(), nullptr, nullptr, &message);
        std::string error = rc == SQLITE_OK ? "" : (message != nullptr ? message : "error " + std::to_string (rc));
        sqlite3_free (message);
        return error;
    }

    /** The rows of a query, each row's columns joined by "|" (NULL as "NULL"). */
    std::vector<std::string> rows (const std::string& sql)
    {
        std::vector<std::string> result;
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2 (db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
        {
            ADD_FAILURE() << sql << ": " << sqlite3_errmsg (db);
            return result;
        }
        while (sqlite3_step (stmt) == SQLITE_ROW)
        {
            std::string row;
            for (int i = 0; i < sqlite3_column_count (stmt); ++i)
            {
                const auto* text = sqlite3_column_text (stmt, i);
                row += (i > 0 ? "|" : "") + std::string (text != nullptr ? (const char*)text : "NULL");
            }
            result.push_back (row);
        }
        sqlite3_finalize (stmt);
        return result;
    }

    std::string text (const std::string& sql)
    {
        const auto all = rows (sql);
        return all.empty() ? "" : all.front();
    }

    int count (const std::string& table) { return std::stoi (text ("SELECT COUNT(*) FROM " + table)); }

    int version() { return std::stoi (text ("PRAGMA user_version")); }

    /** Runs the steps from the file's version up to `target`; empty on success. */
    std::string raiseTo (int target)
    {
        for (int step = version(); step < target; ++step)
        {
            if (auto error = exec ("BEGIN"); ! error.empty())
                return error;
            for (const auto& sql : sarnik::schema::upgradeStepSql (step))
            {
                if (auto error = exec (sql); ! error.empty())
                {
                    exec ("ROLLBACK");
                    return "step " + std::to_string (step) + ": " + error;
                }
            }
            exec ("PRAGMA user_version = " + std::to_string (step + 1));
            if (auto error = exec ("COMMIT"); ! error.empty())
                return error;
        }
        return {};
    }

    std::vector<std::string> columns (const std::string& table)
    {
        return rows ("SELECT name FROM pragma_table_info('" + table + "') ORDER BY cid");
    }

    std::set<std::string> objects (const std::string& type)
    {
        const auto names = rows ("SELECT name FROM sqlite_master WHERE type = '" + type + "'");
        return {names.begin(), names.end()};
    }

    sarnik::test::TempFolder folder;
    sqlite3* db = nullptr;
    std::string openError;
};
} // namespace sarnik::test

namespace sarnik::test::rows
{
// Minimal valid rows. Column lists name only what step 0 already has, so the
// helpers serve files of every version.
inline std::string project (int id, const std::string& format = "dawproject")
{
    return cat ("INSERT INTO projects (id, uid, path, available, source_format, source_checksum, source_modified, "
                "source_size, tempo_automated, time_sig_automated, imported_at, import_findings) VALUES (",
                id, ", 'uid-", id, "', '/songs/song", id, ".dawproject', 1, '", format, "', 'sum", id,
                "', 0, 100, 0, 0, 0, '[]');\n");
}

inline std::string track (int id, int projectId, int position, const std::string& parent = "NULL")
{
    return cat ("INSERT INTO tracks (id, project_id, parent_track_id, daw_id, position, name) VALUES (", id, ", ",
                projectId, ", ", parent, ", 't", id, "', ", position, ", 'Track ", id, "');\n");
}

inline std::string scene (int id, int projectId, int position)
{
    return cat ("INSERT INTO scenes (id, project_id, daw_id, position) VALUES (", id, ", ", projectId, ", 's", id,
                "', ", position, ");\n");
}

inline std::string arrangementClip (int id, int projectId, int trackId, int index, const std::string& useKey)
{
    return cat ("INSERT INTO clips (id, project_id, track_id, placement, arrangement_index, use_key_raw, use_ordinal, "
                "content_hash, name) VALUES (",
                id, ", ", projectId, ", ", trackId, ", 'arrangement', ", index, ", '", useKey, "', 1, 'hash", id,
                "', 'Clip ", id, "');\n");
}

inline std::string sceneClip (int id, int projectId, int trackId, int sceneId, const std::string& useKey)
{
    return cat ("INSERT INTO clips (id, project_id, track_id, scene_id, placement, slot_daw_id, use_key_raw, "
                "use_ordinal, content_hash) VALUES (",
                id, ", ", projectId, ", ", trackId, ", ", sceneId, ", 'scene', 'slot", id, "', '", useKey,
                "', 1, 'hash", id, "');\n");
}

inline std::string innerClip (int id, int projectId, int trackId, int parentId)
{
    return cat ("INSERT INTO clips (id, project_id, track_id, parent_clip_id, placement) VALUES (", id, ", ", projectId,
                ", ", trackId, ", ", parentId, ", 'inner');\n");
}

inline std::string sample (int id, int projectId, const std::string& path)
{
    return cat ("INSERT INTO samples (id, project_id, path, file_name, sample_key) VALUES (", id, ", ", projectId,
                ", '", path, "', 'file", id, ".wav', 'ext:", path, "');\n");
}

inline std::string notesContent (int id, int projectId, int clipId, int position)
{
    return cat ("INSERT INTO contents (id, project_id, clip_id, position, kind, notes_pack, note_count_raw) VALUES (",
                id, ", ", projectId, ", ", clipId, ", ", position, ", 'notes', x'00', 0);\n");
}

inline std::string audioContent (int id, int projectId, int clipId, int position, int sampleId)
{
    return cat ("INSERT INTO contents (id, project_id, clip_id, position, kind, sample_id) VALUES (", id, ", ",
                projectId, ", ", clipId, ", ", position, ", 'audio', ", sampleId, ");\n");
}

inline std::string instrumentSample (int projectId, int sampleId, int position, const std::string& device)
{
    return cat ("INSERT INTO instrument_samples (project_id, sample_id, track_id, position, device) VALUES (",
                projectId, ", ", sampleId, ", NULL, ", position, ", '", device, "');\n");
}

/** Two projects: project 1 with track 1, scene 1, arrangement clip 1 holding inner
    clip 2, scene clip 3, sample 1, notes content 1 and audio content 2 (both in
    clip 1); project 2 with track 2, arrangement clip 4 and sample 2, with the
    same daw ids, use key and sample path as project 1. */
inline std::string twoProjects()
{
    return project (1) + project (2) + track (1, 1, 0) + track (2, 2, 0) + scene (1, 1, 0) +
           arrangementClip (1, 1, 1, 0, "k1") + innerClip (2, 1, 1, 1) + sceneClip (3, 1, 1, 1, "k3") +
           arrangementClip (4, 2, 2, 0, "k1") + sample (1, 1, "/a/kick.wav") + sample (2, 2, "/a/kick.wav") +
           notesContent (1, 1, 1, 0) + audioContent (2, 1, 1, 1, 1);
}
} // namespace sarnik::test::rows
