#pragma once

// The statements of storing one scanned project, run on the writer connection
// inside the store's one transaction: the stored row of the same path, the
// copy whose user data a new path takes over, the projects row and its
// removal, the import log, the carry-over of the user's data from one uid to
// another, the use keys that name two clips and the matching of the user's
// clip data to the new clips. Each statement is prepared once per call.
//
// A step that fails because the database is busy or locked also marks the
// connection (lastFailureBusy), so that the writer thread runs the job again.

#include "Core/Database/SarnikDatabase.h"
#include "Core/Model/Project.h"

#include <juce_core/juce_core.h>

#include <string>
#include <utility>
#include <vector>

namespace sarnik
{

/** The stored project of one path, when there is one. */
struct StoredPathRow
{
    bool found = false;
    juce::int64 id = 0;
    /** UTF-8; empty when NULL. */
    std::string uid;
};

/** The stored row of the path. Only "done" means there is none: a step that
    fails is an error, never a new project. */
juce::String findProjectOfPath (SarnikDatabase& connection, const std::string& path, StoredPathRow& row);

/** The uid of the most recently touched stored project with these file bytes
    (by its user clip data, track settings or embedded samples' data; a tie goes
    to the smaller uid); unchanged when none was touched. */
juce::String findCopySourceUid (SarnikDatabase& connection, const std::string& sourceChecksum, juce::String& uid);

/** Deletes the projects row; the cascades take every row of its import. */
juce::String deleteProjectRow (SarnikDatabase& connection, juce::int64 id);

/** Writes the projects row of the model under the uid, imported at the given
    time, and sets projectId to its row id. */
juce::String writeProjectRow (SarnikDatabase& connection, const Project& project, const std::string& uid,
                              juce::int64 importedAt, juce::int64& projectId);

/** One import_log row. */
juce::String writeImportLog (SarnikDatabase& connection, const std::string& projectPath, juce::int64 attemptedAt,
                             const char* outcome, const juce::String& message);

/** Copies the live clip data (their number goes to carriedClipData) with their
    tags, and the track settings, of the source uid to the new uid. Orphaned
    rows of the source stay behind, and so do their tags. */
juce::String copyUserDataOfUid (SarnikDatabase& connection, const std::string& newUid, const juce::String& sourceUid,
                                int& carriedClipData);

/** The user_sample_data and sample_tags of each (new key, old key) pair, in order. */
juce::String copySampleDataToKeys (SarnikDatabase& connection,
                                   const std::vector<std::pair<std::string, std::string>>& newAndOldKeys);

/** Logs every use key of the project that names clips of more than one content
    hash ("ambiguous_key"), counting them into ambiguousKeys. */
juce::String logAmbiguousUseKeys (SarnikDatabase& connection, juce::int64 projectId, const std::string& projectPath,
                                  juce::int64 attemptedAt, int& ambiguousKeys);

/** Matches every clip data row of the uid again: live when its key and ordinal
    name a clip of the project whose key is unambiguous, else orphaned at the
    given time; then counts the uid's live and orphaned rows. */
juce::String matchUserClipData (SarnikDatabase& connection, juce::int64 projectId, const std::string& uid,
                                juce::int64 orphanedAt, int& active, int& orphaned);

} // namespace sarnik
