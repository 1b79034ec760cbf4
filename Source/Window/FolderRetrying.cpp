/*
 * Lets a FolderRetry run against the real library: the private overrides give it the store's
 * database reader, the stored settings, the library tab's folder scan and the result box. Control
 * comes back through the tab's onRequestEnded, which the constructor hooks, so each ended read
 * passes finishFolderRetry and from there reaches the retry.
 */
#include "Window/FolderRetrying.h"

#include "App/Content/MainContentController.h"
#include "Core/Database/LibraryStore.h"
#include "Window/FolderRetryingHost.h"

namespace sarnik
{
FolderRetrying::FolderRetrying (FolderRetryingHost& owner, juce::String versionText)
    : content (owner), retry (*this, std::move (versionText))
{
    auto& tab = content.libraryTab();
    // The capture takes over the handler already set before the assignment replaces it, and calls
    // it first. Setting the handler without this chain would cut off whoever listened earlier.
    tab.onRequestEnded = [this, earlier = std::move (tab.onRequestEnded)] (int row, const FolderScan::Progress& progress)
    {
        if (earlier)
            earlier (row, progress);
        finishFolderRetry (row, progress);
    };
}

void FolderRetrying::finishFolderRetry (int runIndex, const FolderScan::Progress& progress)
{
    // Must come before the check below, so that isRunning answers with this read already taken
    // into account.
    retry.finish (runIndex, progress);
    // Reads still owed once nothing reads any more were stopped before they ran.
    if (retry.isRunning() && !content.libraryTab().readingActive())
    {
        juce::Logger::writeToLog ("Folder retry | stopped | marker set no");
        retry.clear();
    }
}

bool FolderRetrying::isLibraryOpen()
{
    return content.libraryStore().isOpen();
}

SarnikDatabase& FolderRetrying::reader()
{
    return content.libraryStore().reader();
}

juce::String FolderRetrying::readSetting (const juce::String& key)
{
    return content.libraryPort().read (key);
}

void FolderRetrying::writeSetting (const juce::String& key, const juce::String& value)
{
    content.libraryPort().write (key, value);
}

int FolderRetrying::startFolderScan (const juce::File& folder)
{
    return content.libraryTab().startFolderScan (folder, false, false, {}, {});
}

bool FolderRetrying::canShowResultBox()
{
    return content.canShowReadResult();
}

void FolderRetrying::showBox (LibraryUpdateBoxState state, const LibraryUpdateBoxContent& boxContent)
{
    content.showReadResult (state, boxContent);
}
} // namespace sarnik
