#pragma once

#include "Core/Database/SarnikDatabase.h"

#include <optional>
#include <vector>

namespace sarnik
{

/** The user's own data of a project (user_project_data) and its per-track
    playback settings (user_track_settings).

    Every operation takes the connection first and returns an error text
    (empty means success). The writes run as the body of a writer job on the
    writer connection, inside its transaction; loadTrackSettings reads on the
    caller's read-only connection. Projects are named by projects.uid, tracks by
    tracks.daw_id; `now` is the caller's time in ms since 1970 and becomes the
    row's updated_at.

    A user_project_data row exists only while it holds something: the
    operations that can empty a row prune it afterwards. */

/** One row of user_track_settings; an absent value is NULL in the table. */
struct TrackSettings
{
    juce::String trackDawId;
    std::optional<double> volume;
    std::optional<bool> muted;
    std::optional<bool> solo;
    std::optional<juce::String> instrumentKind;
    std::optional<int> instrumentProgram;
};

/** The master file the user chose for the project; empty when none is stored or the read fails. */
juce::String projectMasterPath (SarnikDatabase& db, const juce::String& projectUid);

/** Stores the name trimmed of white space; a name of white space only clears it. Prunes. */
juce::String setProjectDisplayName (SarnikDatabase& db, const juce::String& projectUid, const juce::String& name,
                                    juce::int64 now);
/** Hides the project from the library's lists; its data stays. */
juce::String markProjectRemoved (SarnikDatabase& db, const juce::String& projectUid, juce::int64 now);
/** Takes back a removed project. Prunes. */
juce::String restoreRemovedProject (SarnikDatabase& db, const juce::String& projectUid, juce::int64 now);
/** Prunes. */
juce::String setProjectFavorite (SarnikDatabase& db, const juce::String& projectUid, bool favorite, juce::int64 now);
/** No year clears it. Prunes. */
juce::String setProjectUserYear (SarnikDatabase& db, const juce::String& projectUid, std::optional<int> year,
                                 juce::int64 now);
/** Prunes. */
juce::String setProjectDnaExcluded (SarnikDatabase& db, const juce::String& projectUid, bool excluded, juce::int64 now);
juce::String setProjectLastOpened (SarnikDatabase& db, const juce::String& projectUid, juce::int64 now);
/** The mix file assigned by hand; the empty path clears it. Prunes. */
juce::String setProjectMasterPath (SarnikDatabase& db, const juce::String& projectUid, const juce::String& path,
                                   juce::int64 now);
/** Deletes the project's row when every field is back at its default. */
juce::String pruneUserProjectData (SarnikDatabase& db, const juce::String& projectUid);

/** Deletes a removed project for good with everything the user attached to it:
    the data of its embedded samples, its clip data, track settings, import log
    and the project's rows. "Project is not removed" when it has no projects row
    or is not removed; nothing is deleted then. */
juce::String forgetRemovedProject (SarnikDatabase& db, const juce::String& projectUid);
/** forgetRemovedProject for every removed project; stops at the first error
    (the writer job's rollback then undoes the ones before). */
juce::String forgetAllRemovedProjects (SarnikDatabase& db);

/** Appends the project's track settings in SQLite's order. A failed step
    returns its error; the rows read before it stay appended. */
juce::String loadTrackSettings (SarnikDatabase& db, const juce::String& projectUid,
                                std::vector<TrackSettings>& settings);
/** Writes the track's row whole, replacing the one before. */
juce::String saveTrackSettings (SarnikDatabase& db, const juce::String& projectUid, const TrackSettings& settings,
                                juce::int64 now);
/** Forgets the instrument chosen for every track of the project; volume, mute
    and solo stay, rows without an instrument are not touched. */
juce::String clearTrackInstrumentChoices (SarnikDatabase& db, const juce::String& projectUid, juce::int64 now);

} // namespace sarnik
