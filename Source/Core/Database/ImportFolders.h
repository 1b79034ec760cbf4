#pragma once

#include "Core/Database/SarnikDatabase.h"

#include <vector>

namespace sarnik
{

/** The import folders: the rows of import_folders whose project files make up
    the library. Every operation takes its connection from the caller and
    returns an error text (empty means success); the writing ones run inside a
    writer job on the writer connection. Times are passed in by the callers. */

/** One listed folder. */
struct ImportFolder
{
    juce::String path;
    juce::int64 addedAt = 0;
    /** 0 means never read. */
    juce::int64 lastReadAt = 0;
};

/** Empties the list and fills it in the byte order of the paths; rows read
    before a failed step stay in the list. */
juce::String listImportFolders (SarnikDatabase& db, std::vector<ImportFolder>& folders);

/** Records that the folder was read now, listing it when it is not listed yet. */
juce::String touchImportFolder (SarnikDatabase& db, const juce::String& folderPath, juce::int64 now);

/** Lists the folder that holds the file, unless the file already lies inside a
    listed folder at any depth (compared without regard to case). */
juce::String addImportFolder (SarnikDatabase& db, const juce::File& file, juce::int64 now);

/** Deletes the folder's row; a path that is not listed changes nothing. */
juce::String removeImportFolder (SarnikDatabase& db, const juce::String& folderPath);

} // namespace sarnik
