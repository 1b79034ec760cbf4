/*
 * Turns the list of import folders into queued reads and gathers their ends into one outcome.
 * retryUnreadFolders collects the run indexes the host returns in outstanding; finish takes them
 * out one by one, and the last one decides about the marker and the result box. The version text
 * kept in the settings is what makes a later start with the same version return at once.
 */
#include "Core/Update/Scan/FolderRetry.h"

#include "Core/Platform/ReadableNumbers.h"

namespace sarnik
{
namespace
{
void log (const juce::String& text)
{
    juce::Logger::writeToLog ("Folder retry | " + text);
}

/** The folder of a stored path; the empty file for a text that is no absolute path. */
juce::File folderOf (const juce::String& path)
{
    return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
}
} // namespace

UnreadFolders filterUnreadFolders (const std::vector<ImportFolder>& listed)
{
    UnreadFolders result;
    for (const auto& folder : listed)
    {
        const auto file = folderOf (folder.path);
        if (file == juce::File() || !file.isDirectory())
        {
            ++result.missing;
            continue;
        }

        bool inside = false;
        for (const auto& other : listed)
        {
            if (other.path == folder.path)
                continue;
            const auto outer = folderOf (other.path);
            // With /a, /a/b and /a/b/c listed, only /a is kept; if /a is gone, it counts as
            // missing and /a/b is kept in its place.
            if (outer != juce::File() && outer.isDirectory() && file.isAChildOf (outer))
            {
                inside = true;
                break;
            }
        }
        if (!inside)
            result.folders.add (file);
    }
    return result;
}

FolderRetry::FolderRetry (Host& owner, juce::String version) : host (owner), versionText (std::move (version)) {}

void FolderRetry::retryUnreadFolders()
{
    if (!host.isLibraryOpen() || host.readSetting (foldersReadForKey) == versionText)
        return;

    std::vector<ImportFolder> listed;
    const auto error = listImportFolders (host.reader(), listed);
    if (error.isNotEmpty())
    {
        log ("folders not readable | " + error);
        return;
    }

    const auto unread = filterUnreadFolders (listed);
    log ("start | " + juce::String (unread.folders.size()) + " folders");
    outstanding.clear();
    reset();

    // Without a read, finish would have no index to act on, so the marker is written here; an
    // empty list and one whose folders are all gone both end this way.
    if (unread.folders.isEmpty())
    {
        host.writeSetting (foldersReadForKey, versionText);
        log ("finished | new 0 | marker set yes");
        return;
    }

    for (const auto& folder : unread.folders)
        outstanding.add (host.startFolderScan (folder));
}

void FolderRetry::finish (int runIndex, const FolderScan::Progress& progress)
{
    if (!outstanding.contains (runIndex))
        return;

    newProjects += progress.newProjects;
    incomplete = incomplete || progress.cancelled || progress.readFailed;
    outstanding.removeFirstMatchingValue (runIndex);
    if (!outstanding.isEmpty())
        return;

    if (!incomplete)
        host.writeSetting (foldersReadForKey, versionText);
    log ("finished | new " + juce::String (newProjects) + " | marker set " + (incomplete ? "no" : "yes"));

    // The marker is already written by now, so a box that cannot open here is not made up for at a
    // later start.
    if (!incomplete && newProjects > 0 && host.canShowResultBox())
    {
        LibraryUpdateBoxContent content;
        content.title = juce::translate ("New projects found");
        content.countsText = newProjects == 1 ? juce::translate ("1 project could be read for the first time.")
                                              : juce::translate ("COUNT projects could be read for the first time.")
                                                    .replace ("COUNT", readableCount (newProjects));
        host.showBox (LibraryUpdateBoxState::finished, content);
    }
    reset();
}

void FolderRetry::clear()
{
    // With no index left, a late end of a forgotten read returns early in finish and cannot write
    // the marker.
    outstanding.clear();
    reset();
}

void FolderRetry::reset()
{
    newProjects = 0;
    incomplete = false;
}

} // namespace sarnik
