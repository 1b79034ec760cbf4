#pragma once

// A library file for the Music DNA tests: projects through StoredLibrary, and
// the rows the Music DNA reads beside them (tracks, clips with their analysis,
// samples, devices, import folders, the user's years and exclusions) by SQL.

#include "Support/StoredProjects.h"

#include <optional>
#include <string>

namespace sarnik::test
{
class DnaLibraryRows : public StoredLibrary
{
public:
    static juce::String number (const std::optional<std::int64_t>& value)
    {
        return value ? juce::String (*value) : juce::String ("NULL");
    }

    /** A track with the content type, then one arrangement clip per note count given. */
    void addTrack (std::int64_t projectId, const juce::String& contentType)
    {
        const auto id = ++lastTrack;
        sql ("INSERT INTO tracks (id, project_id, daw_id, position, content_type) VALUES (" + juce::String (id) + ", " +
             juce::String (projectId) + ", 't" + juce::String (id) + "', " + juce::String (id) + ", " +
             quoted (contentType) + ")");
    }

    /** A clip on a track of its own with its analysis; a content hash makes it comparable. */
    void addClip (std::int64_t projectId, std::optional<std::int64_t> noteCount, std::optional<std::int64_t> usedTicks,
                  const juce::String& contentHash = {})
    {
        addTrack (projectId, "notes");
        const auto id = ++lastClip;
        const auto hash = contentHash.isNotEmpty() ? contentHash : "h" + juce::String (id);
        sql ("INSERT INTO clips (id, project_id, track_id, placement, arrangement_index, use_key_raw, use_ordinal, "
             "content_hash) VALUES (" + juce::String (id) + ", " + juce::String (projectId) + ", " + juce::String (lastTrack) +
             ", 'arrangement', 0, 'k" + juce::String (id) + "', 1, " + quoted (hash) + ")");
        sql ("INSERT INTO clip_analysis (clip_id, note_count, note_count_reason, pitch_reason, key_reason, "
             "fingerprint_reason, used_ticks, used_reason) VALUES (" +
             juce::String (id) + ", " + number (noteCount) + ", " + (noteCount ? "NULL" : "'keine'") +
             ", 'keine', 'keine', 'keine', " + number (usedTicks) + ", " + (usedTicks ? "NULL" : "'keine'") + ")");
    }

    void addSample (std::int64_t projectId, const juce::String& path, bool external = true)
    {
        const auto id = ++lastSample;
        sql ("INSERT INTO samples (id, project_id, path, file_name, sample_key) VALUES (" + juce::String (id) + ", " +
             juce::String (projectId) + ", " + quoted (path + juce::String (id)) + ", 'f', " +
             quoted ((external ? "ext:" : "emb:") + path) + ")");
    }

    void addDevice (std::int64_t projectId, const juce::String& role, const juce::String& name,
                    const juce::String& format = "vst3", const juce::String& pluginId = {}, const juce::String& vendor = {})
    {
        const auto id = ++lastDevice;
        sql ("INSERT INTO project_devices (id, project_id, position, format, role, name, plugin_id, name_key, vendor) "
             "VALUES (" + juce::String (id) + ", " + juce::String (projectId) + ", " + juce::String (id) + ", " +
             quoted (format) + ", " + quoted (role) + ", " + quoted (name) + ", " + quoted (pluginId) + ", " +
             quoted (name.toLowerCase()) + ", " + quoted (vendor) + ")");
    }

    void addImportFolder (const juce::String& path, std::int64_t addedAt)
    {
        sql ("INSERT INTO import_folders (path, added_at, last_read_at) VALUES (" + quoted (path) + ", " +
             juce::String (addedAt) + ", " + juce::String (addedAt) + ")");
    }

    /** The user's row of the project "uid-ID". */
    void setUser (std::int64_t projectId, std::optional<std::int64_t> userYear, bool excluded = false,
                  std::optional<std::int64_t> removedAt = {})
    {
        sql ("INSERT INTO user_project_data (project_uid, user_year, dna_excluded, removed_at, updated_at) VALUES ('uid-" +
             juce::String (projectId) + "', " + number (userYear) + ", " + (excluded ? "1" : "0") + ", " +
             number (removedAt) + ", 1) ON CONFLICT (project_uid) DO UPDATE SET user_year=excluded.user_year, "
             "dna_excluded=excluded.dna_excluded, removed_at=excluded.removed_at");
    }

    /** The date stored in the project file, seconds. */
    void setDateInFile (std::int64_t projectId, std::int64_t seconds)
    {
        sql ("INSERT INTO project_analysis (project_id, song_key_reason, date_in_file, date_in_file_kind, "
             "date_in_file_reason) VALUES (" + juce::String (projectId) + ", 'keine', " + juce::String (seconds) +
             ", 'gespeichert', NULL) ON CONFLICT (project_id) DO UPDATE SET date_in_file=excluded.date_in_file, "
             "date_in_file_kind='gespeichert', date_in_file_reason=NULL");
    }

    /** A project of a format whose files are songs of their own. */
    void addSong (std::int64_t id, const juce::String& path, const juce::String& format = "reaper")
    {
        StoredProject p (id, path);
        p.format = format;
        add (p);
    }

    juce::File file() const { return folder.file ("sarnik.db"); }

    std::int64_t lastTrack = 0, lastClip = 0, lastSample = 0, lastDevice = 0;
};
} // namespace sarnik::test
