/*
 * Keeps marker files in the data folder whose mere existence carries a message to the next start.
 * RunMarker creates its file on construction and deletes it on destruction, so a crash leaves it
 * behind. requestFactoryReset only stores a request; runPendingFactoryReset acts on it later and
 * must run before anything opens the database.
 */
#include "App/Shell/RunMarker.h"

#include "Core/Platform/OwnerOnlyFiles.h"

namespace sarnik
{
namespace
{
void log (const juce::String& text)
{
    juce::Logger::writeToLog (text);
}

/** Deletes a file or folder when it exists; true when it is gone afterwards. */
bool removeEntry (const juce::File& entry)
{
    // exists() follows links, so a link whose target is missing needs the second test to count as
    // present.
    if (!entry.exists() && !entry.isSymbolicLink())
        return true;
    // A link to a folder is deleted as a link; its target's contents stay.
    if (entry.isDirectory() && !entry.isSymbolicLink())
        entry.deleteRecursively (false);
    else
        entry.deleteFile();
    return !entry.exists() && !entry.isSymbolicLink();
}
} // namespace

RunMarker::RunMarker (const juce::File& dataFolder) : markerFile (dataFolder.getChildFile ("running"))
{
    // Asked before create(), which would make the answer true.
    existed = markerFile.existsAsFile();
    if (!existed && (createOwnerOnlyFolder (dataFolder).failed() || markerFile.create().failed()))
    {
        log ("Start | run marker not written | " + markerFile.getFullPathName());
        existed = true;
    }
}

RunMarker::~RunMarker()
{
    markerFile.deleteFile();
}

juce::File resetMarkerFile (const juce::File& dataFolder)
{
    return dataFolder.getChildFile ("reset-pending");
}

bool requestFactoryReset (const juce::File& dataFolder, juce::String& error)
{
    const bool folderReady = createOwnerOnlyFolder (dataFolder).wasOk();
    if (folderReady && resetMarkerFile (dataFolder).replaceWithText ("RESET\r\n", false, false, "\r\n"))
        return true;
    error = "Could not start the reset. Nothing was deleted.";
    return false;
}

juce::String runPendingFactoryReset (const juce::File& dataFolder)
{
    return runPendingFactoryReset (dataFolder, removeEntry);
}

// The parameter hides this file's own removeEntry; the marker alone is deleted without it.
juce::String runPendingFactoryReset (const juce::File& dataFolder,
                                     const std::function<bool (const juce::File&)>& removeEntry)
{
    const auto marker = resetMarkerFile (dataFolder);
    // Only the file's existence is tested here; its text is not read.
    if (!marker.existsAsFile())
        return {};

    log ("Factory reset | started");

    // The database goes only together with its write-ahead log and shared memory:
    // an old WAL left beside a new database would be replayed into it. The log and
    // the shared memory go first, so that a failure leaves the database whole.
    const juce::File database = dataFolder.getChildFile ("sarnik.db");
    const juce::File companions[] = {dataFolder.getChildFile ("sarnik.db-wal"),
                                     dataFolder.getChildFile ("sarnik.db-shm")};
    // With the default removal an absent file counts as removed, so a database without a log
    // passes.
    for (const auto& file : companions)
        if (!removeEntry (file))
        {
            log ("Factory reset | could not remove | " + file.getFileName());
            return "Could not delete the database. The reset will be tried again next time.";
        }
    if (!removeEntry (database))
        return "Could not delete the database. The reset will be tried again next time.";

    // Starts at the three database files handled above; a complete run ends at 3 + 2 + 6 = 11,
    // absent entries included.
    int count = 3;
    for (const auto* name : {"usage.json", "usage_preview.json"})
    {
        if (removeEntry (dataFolder.getChildFile (name)))
            ++count;
        else
            log ("Factory reset | could not remove | " + juce::String (name));
    }
    for (const auto* name : {"wavecache", "backup", "clips", "tracks", "samples", "look_cache"})
    {
        if (removeEntry (dataFolder.getChildFile (name)))
            ++count;
        else
            log ("Factory reset | could not remove | " + juce::String (name));
    }

    // Done last, so a reset cut short leaves the request and the next start runs it again.
    if (marker.deleteFile())
        log ("Factory reset | done | " + juce::String (count) + " removed");
    else
        log ("Factory reset | could not remove | reset-pending");
    return {};
}
} // namespace sarnik
