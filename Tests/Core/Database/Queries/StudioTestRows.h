/*
 * Writes library rows with hand-built SQL, so that a test chooses the ids itself and can name them
 * again in its expectations. Other keys are derived from those ids: a track's position, a clip's
 * index and use key, a removed project's uid. project() comes first, because it also writes the
 * track on which clip() places its clips. Outer clips go before the inner clips that name them,
 * and samples before the audio contents and instrument uses that point at them.
 */
#pragma once

// Library rows written by SQL for the tests of the filter studio's snapshot:
// projects, tracks, outer and inner clips, contents, samples and instrument
// uses with fixed ids, and the calculations a project recorded.

#include "Core/Model/CalcVersions.h"
#include "Support/StoredProjects.h"

#include <string>

namespace sarnik::test
{
struct StudioTestRows : StoredLibrary
{
    // An absent value becomes the SQL word NULL, while an empty string is still written as a
    // quoted text.
    static juce::String text (const std::optional<std::string>& value)
    {
        return value.has_value() ? quoted (juce::String (*value)) : juce::String ("NULL");
    }

    /** A project with one track of the same id. */
    void project (std::int64_t id, const juce::String& path, std::optional<std::string> application = std::nullopt)
    {
        StoredProject p (id, path);
        if (application.has_value())
            p.applicationName = juce::String (*application);
        p.tempo = "120";
        p.timeSigNum = "4";
        p.timeSigDen = "4";
        add (p);
        // clip() writes the project id as track id too, so this track has to exist for it.
        track (id, id);
    }

    // The id also serves as position and in daw_id: track (7, 1) gets 't7' at position 7. Distinct
    // ids therefore cannot collide on either value, both of which are unique within a project.
    void track (std::int64_t id, std::int64_t projectId, const juce::String& name = "Track")
    {
        sql ("INSERT INTO tracks (id, project_id, daw_id, position, name) VALUES (" + juce::String (id) + ", " +
             juce::String (projectId) + ", 't" + juce::String (id) + "', " + juce::String (id) + ", " + quoted (name) +
             ")");
    }

    // The mark goes to the user's table under a uid of the form uid-3 for project 3. REPLACE drops
    // an earlier row of that uid, so its other columns fall back to their defaults.
    void removeProject (std::int64_t id)
    {
        sql ("INSERT OR REPLACE INTO user_project_data (project_uid, removed_at, updated_at) VALUES ('uid-" +
             juce::String (id) + "', 5, 5)");
    }

    /** A clip on the track of the project's id; parent 0 for none. A scene clip
        sits in the project's one scene, of the project's id. */
    void clip (std::int64_t id, std::int64_t projectId, const char* placement = "arrangement", std::int64_t parent = 0,
               std::optional<std::string> enable = std::nullopt, std::optional<std::string> name = std::nullopt)
    {
        const auto clip = juce::String (id);
        const auto placed = juce::String (placement);
        const bool inner = placed == "inner";
        // A second scene clip of the project meets the same scene row, which IGNORE leaves as it
        // is.
        if (placed == "scene")
            sql ("INSERT OR IGNORE INTO scenes (id, project_id, daw_id, position) VALUES (" + juce::String (projectId) +
                 ", " + juce::String (projectId) + ", 's', 0)");
        // The placement decides which columns are NULL. Clip 12 of project 1 placed in a scene
        // gets scene 1, 'slot12' and 'use12' with ordinal 1, but no arrangement index; an
        // arrangement clip uses its id as index. A parent left at 0 for an inner clip is written
        // as 0, not as NULL.
        sql ("INSERT INTO clips (id, project_id, parent_clip_id, track_id, placement, arrangement_index, scene_id, "
             "slot_daw_id, use_key_raw, use_ordinal, content_hash, enable, name) VALUES (" +
             clip + ", " + juce::String (projectId) + ", " + (inner ? juce::String (parent) : "NULL") + ", " +
             juce::String (projectId) + ", '" + placed + "', " + (placed == "arrangement" ? clip : "NULL") + ", " +
             (placed == "scene" ? juce::String (projectId) + ", 'slot" + clip + "'" : juce::String ("NULL, NULL")) +
             ", " + (inner ? juce::String ("NULL, NULL, NULL") : "'use" + clip + "', 1, 'hash'") + ", " +
             text (enable) + ", " + text (name) + ")");
    }

    // A notes row needs both a pack and a count, hence the one-byte pack beside the count 0.
    void notes (std::int64_t id, std::int64_t projectId, std::int64_t clipId, int position = 0)
    {
        sql ("INSERT INTO contents (id, project_id, clip_id, position, kind, notes_pack, note_count_raw) VALUES (" +
             juce::String (id) + ", " + juce::String (projectId) + ", " + juce::String (clipId) + ", " +
             juce::String (position) + ", 'notes', X'00', 0)");
    }

    void audio (std::int64_t id, std::int64_t projectId, std::int64_t clipId, std::int64_t sampleId, int position = 0)
    {
        sql ("INSERT INTO contents (id, project_id, clip_id, position, kind, sample_id) VALUES (" + juce::String (id) +
             ", " + juce::String (projectId) + ", " + juce::String (clipId) + ", " + juce::String (position) +
             ", 'audio', " + juce::String (sampleId) + ")");
    }

    void sample (std::int64_t id, std::int64_t projectId, const std::string& path, const std::string& key,
                 std::optional<std::string> archive = std::nullopt, std::optional<std::string> external = std::nullopt)
    {
        // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so the whole path
        // becomes the file name.
        const auto name = path.substr (path.find_last_of ("/\\") + 1);
        sql ("INSERT INTO samples (id, project_id, path, external, file_name, sample_key, archive) VALUES (" +
             juce::String (id) + ", " + juce::String (projectId) + ", " + text (path) + ", " + text (external) + ", " +
             text (name) + ", " + text (key) + ", " + text (archive) + ")");
    }

    // A track id of 0 or below is stored as NULL, for an instrument use on no track.
    void instrument (std::int64_t id, std::int64_t projectId, std::int64_t sampleId, std::int64_t trackId, int position)
    {
        sql ("INSERT INTO instrument_samples (id, project_id, sample_id, track_id, position, device) VALUES (" +
             juce::String (id) + ", " + juce::String (projectId) + ", " + juce::String (sampleId) + ", " +
             (trackId > 0 ? juce::String (trackId) : juce::String ("NULL")) + ", " + juce::String (position) +
             ", 'ableton_simpler')");
    }

    // REPLACE keeps one row per project and name, so a test can record a calculation again at
    // another version.
    void calc (std::int64_t projectId, const std::string& name, std::int32_t version)
    {
        sql ("INSERT OR REPLACE INTO project_calcs (project_id, calc_name, calc_version, computed_at) VALUES (" +
             juce::String (projectId) + ", " + text (name) + ", " + juce::String (version) + ", 1)");
    }

    /** The calculation at the table's version now. */
    void currentCalcOf (std::int64_t projectId, const std::string& name)
    {
        calc (projectId, name, currentCalcVersion (name));
    }
};
} // namespace sarnik::test
