#pragma once

// A fresh library file for the store tests, a store run in one transaction as
// the writer thread runs a job, and small project models built by hand.

#include "Core/Database/SarnikDatabase.h"
#include "Core/Model/Project.h"
#include "Core/Update/Store/ProjectStore.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <vector>

namespace sarnik::test
{

/** A library database opened as the writer, at the current schema. */
struct StoreLibrary
{
    StoreLibrary()
    {
        const bool opened = db.open (temp.file ("library.db"), 0);
        EXPECT_TRUE (opened) << db.lastError();
    }

    /** Runs the store as one writer job: BEGIN IMMEDIATE, the store, then COMMIT
        or ROLLBACK. Returns the store's error text. */
    juce::String store (const Project& project, ProjectWriter::Result& result)
    {
        if (!db.exec ("BEGIN IMMEDIATE"))
            return "begin: " + db.lastError();
        const auto error = storeScannedProject (db, project, result);
        if (error.isEmpty())
            EXPECT_TRUE (db.exec ("COMMIT")) << db.lastError();
        else
            EXPECT_TRUE (db.exec ("ROLLBACK")) << db.lastError();
        return error;
    }

    ProjectWriter::Result store (const Project& project)
    {
        ProjectWriter::Result result;
        const auto error = store (project, result);
        EXPECT_EQ (error, juce::String()) << project.path;
        return result;
    }

    bool exec (const juce::String& sql)
    {
        const bool ok = db.exec (sql.toRawUTF8());
        EXPECT_TRUE (ok) << db.lastError();
        return ok;
    }

    /** The first column of every row, as text ("NULL" for NULL), joined by "|". */
    std::string column (const juce::String& sql)
    {
        SarnikDatabase::Statement statement (db, sql.toRawUTF8());
        EXPECT_NE (statement.stmt, nullptr) << db.lastError();
        std::string out;
        if (statement.stmt == nullptr)
            return out;
        bool first = true;
        while (sqlite3_step (statement.stmt) == SQLITE_ROW)
        {
            out += first ? "" : "|";
            first = false;
            if (sqlite3_column_type (statement.stmt, 0) == SQLITE_NULL)
                out += "NULL";
            else
                out += reinterpret_cast<const char*> (sqlite3_column_text (statement.stmt, 0));
        }
        return out;
    }

    juce::int64 integer (const juce::String& sql)
    {
        const auto text = column (sql);
        return text.empty() || text == "NULL" ? -1 : std::stoll (text);
    }

    /** Every row of every table, tables by name, rows by rowid (by all their
        columns where a table has none), each value with its type: two
        libraries give the same text only when they hold the same rows. */
    std::string everyRow()
    {
        std::vector<std::string> tables;
        {
            SarnikDatabase::Statement list (db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
            while (list.stmt != nullptr && sqlite3_step (list.stmt) == SQLITE_ROW)
                tables.push_back (reinterpret_cast<const char*> (sqlite3_column_text (list.stmt, 0)));
        }
        std::string out;
        for (const auto& table : tables)
        {
            out += "== " + table + "\n";
            const bool hasRowid = SarnikDatabase::Statement (db, ("SELECT rowid FROM \"" + table + "\"").c_str()).stmt
                                  != nullptr;
            const auto sql = hasRowid ? "SELECT rowid, * FROM \"" + table + "\" ORDER BY rowid"
                                      : "SELECT * FROM \"" + table + "\" ORDER BY " + allColumns (table);
            SarnikDatabase::Statement rows (db, sql.c_str());
            EXPECT_NE (rows.stmt, nullptr) << db.lastError();
            while (rows.stmt != nullptr && sqlite3_step (rows.stmt) == SQLITE_ROW)
            {
                for (int c = 0; c < sqlite3_column_count (rows.stmt); ++c)
                {
                    const auto type = sqlite3_column_type (rows.stmt, c);
                    out += std::to_string (type) + ":";
                    if (type == SQLITE_FLOAT)
                    {
                        char number[40];
                        std::snprintf (number, sizeof number, "%.17g", sqlite3_column_double (rows.stmt, c));
                        out += number;
                    }
                    else if (const auto* bytes = static_cast<const char*> (sqlite3_column_blob (rows.stmt, c)))
                    {
                        out.append (bytes, (std::size_t) sqlite3_column_bytes (rows.stmt, c));
                    }
                    out += "|";
                }
                out += "\n";
            }
        }
        return out;
    }

    /** "1, 2, ..." for every column of the table. */
    std::string allColumns (const std::string& table)
    {
        SarnikDatabase::Statement columns (db, "SELECT count(*) FROM pragma_table_info (?1)");
        sqlite3_bind_text (columns.stmt, 1, table.c_str(), -1, SQLITE_TRANSIENT);
        const int count = sqlite3_step (columns.stmt) == SQLITE_ROW ? sqlite3_column_int (columns.stmt, 0) : 0;
        std::string text;
        for (int c = 1; c <= count; ++c)
            text += (c == 1 ? "" : ", ") + std::to_string (c);
        return text;
    }

    TempFolder temp;
    SarnikDatabase db;
};

inline ContentNote note (const std::string& time, const std::string& key)
{
    ContentNote result;
    result.time = time;
    result.duration = "1";
    result.key = key;
    return result;
}

/** An arrangement clip on the track with one notes content. */
inline Clip notesClip (const std::string& track, const std::string& contentId, const std::string& time,
                       std::vector<ContentNote> notes)
{
    Clip clip;
    clip.placement = ClipPlacement::arrangement;
    clip.track = track;
    clip.time = time;
    clip.duration = "4";
    ClipContent content;
    content.kind = ContentKind::notes;
    if (!contentId.empty())
        content.id = contentId;
    content.notes = std::move (notes);
    clip.contents.push_back (std::move (content));
    return clip;
}

/** An arrangement clip on the track that plays one audio file. */
inline Clip audioClip (const std::string& track, const std::string& path, const OptionalText& external,
                       const std::string& time)
{
    Clip clip;
    clip.placement = ClipPlacement::arrangement;
    clip.track = track;
    clip.time = time;
    clip.duration = "4";
    ClipContent content;
    content.kind = ContentKind::audio;
    content.filePath = path;
    content.external = external;
    clip.contents.push_back (std::move (content));
    return clip;
}

inline ProjectTrack track (const std::string& id, const OptionalText& parent = std::nullopt)
{
    ProjectTrack result;
    result.id = id;
    result.parentId = parent;
    result.name = "Track " + id;
    return result;
}

/** A plugin device of the role on track "t1", by "Maker". */
inline ProjectDevice trackDevice (const std::string& format, const std::string& pluginId, const std::string& name,
                                  const std::string& role)
{
    ProjectDevice device;
    device.track = std::string ("t1");
    device.format = format;
    device.pluginId = pluginId;
    device.name = name;
    device.vendor = "Maker";
    device.role = role;
    return device;
}

/** A project at the path with two tracks and two notes clips with content ids
    "n1" and "n2", each with its analysis row. */
inline Project smallProject (const std::string& path, const std::string& checksum = "sum-1")
{
    Project project;
    project.path = path;
    project.sourceFormat = "dawproject";
    project.sourceChecksum = checksum;
    project.sourceModified = 1700000000000;
    project.sourceSize = 1234;
    project.title = "Song";
    project.tracks = {track ("t1"), track ("t2")};
    project.clips.push_back (notesClip ("t1", "n1", "0", {note ("0", "60"), note ("1", "64")}));
    project.clips.push_back (notesClip ("t2", "n2", "0", {note ("0", "36")}));
    project.clipAnalyses.resize (project.clips.size());
    return project;
}

} // namespace sarnik::test
