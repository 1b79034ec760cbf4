#pragma once

// A library file with hand-made projects for the tests of the project list and
// the search: a writer connection on a fresh file at the current schema, and
// rows written by SQL with only the columns a test cares about.

#include "Core/Database/SarnikDatabase.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace sarnik::test
{
struct StoredProject
{
    StoredProject() = default;
    StoredProject (std::int64_t projectId, const juce::String& projectPath) : id (projectId), path (projectPath) {}

    std::int64_t id = 0;
    juce::String path;
    juce::String format = "ableton";
    /** NULL when absent. */
    std::optional<juce::String> title;
    std::optional<juce::String> tempo;
    bool tempoAutomated = false;
    std::optional<juce::String> timeSigNum, timeSigDen;
    bool available = true;
    std::int64_t sourceModified = 0;
    std::int64_t importedAt = 0;
    std::optional<juce::String> applicationName, applicationVersion;
    std::optional<juce::String> artist;
    /** A user row is written when any of these is set. */
    std::optional<juce::String> displayName;
    std::optional<std::int64_t> removedAt;
    bool favorite = false;
    std::optional<std::int64_t> lastOpenedAt;
    std::optional<juce::String> songKey, declaredKey;
};

class StoredLibrary
{
public:
    StoredLibrary() { EXPECT_TRUE (db.open (folder.file ("sarnik.db"), SarnikDatabase::writerConnection)) << db.lastError(); }

    static juce::String quoted (const std::optional<juce::String>& text)
    {
        return text.has_value() ? "'" + text->replace ("'", "''") + "'" : juce::String ("NULL");
    }

    void sql (const juce::String& text) { ASSERT_TRUE (db.exec (text.toRawUTF8())) << db.lastError() << "\n" << text; }

    /** Writes the project and, when it has any user data, its user row; uid "uid-ID". */
    void add (const StoredProject& p)
    {
        const auto id = juce::String (p.id);
        sql ("INSERT INTO projects (id, uid, path, available, source_format, source_checksum, source_modified, "
             "source_size, title, tempo, tempo_automated, time_sig_num, time_sig_den, time_sig_automated, "
             "application_name, application_version, artist, imported_at, import_findings) VALUES (" +
             id + ", 'uid-" + id + "', " + quoted (p.path) + ", " + (p.available ? "1" : "0") + ", " +
             quoted (p.format) + ", 'sum" + id + "', " + juce::String (p.sourceModified) + ", 100, " + quoted (p.title) +
             ", " + quoted (p.tempo) + ", " + (p.tempoAutomated ? "1" : "0") + ", " + quoted (p.timeSigNum) + ", " +
             quoted (p.timeSigDen) + ", 0, " + quoted (p.applicationName) + ", " + quoted (p.applicationVersion) +
             ", " + quoted (p.artist) + ", " + juce::String (p.importedAt) + ", '[]')");
        if (p.displayName || p.removedAt || p.favorite || p.lastOpenedAt)
            sql ("INSERT INTO user_project_data (project_uid, display_name, removed_at, favorite, last_opened_at, "
                 "updated_at) VALUES ('uid-" +
                 id + "', " + quoted (p.displayName) + ", " +
                 (p.removedAt ? juce::String (*p.removedAt) : juce::String ("NULL")) + ", " + (p.favorite ? "1" : "0") +
                 ", " + (p.lastOpenedAt ? juce::String (*p.lastOpenedAt) : juce::String ("NULL")) + ", 1)");
        if (p.songKey || p.declaredKey)
            sql ("INSERT INTO project_analysis (project_id, song_key, song_key_reason, declared_key, "
                 "declared_key_reason) VALUES (" +
                 id + ", " + quoted (p.songKey) + ", " + (p.songKey ? "NULL" : "'keine'") + ", " +
                 quoted (p.declaredKey) + ", " + (p.declaredKey ? "NULL" : "'keine'") + ")");
    }

    /** A project with only its path, uid "uid-ID". */
    void add (std::int64_t id, const juce::String& path)
    {
        StoredProject p;
        p.id = id;
        p.path = path;
        add (p);
    }

    /** A search document and its project-less bookkeeping. */
    void addDocument (std::int64_t projectId, const juce::String& kind, std::int64_t refId, const juce::String& name)
    {
        sql ("INSERT INTO search_documents (project_id, kind, ref_id, name) VALUES (" + juce::String (projectId) +
             ", '" + kind + "', " + juce::String (refId) + ", " + quoted (name) + ")");
    }

    TempFolder folder;
    SarnikDatabase db;
};
} // namespace sarnik::test
