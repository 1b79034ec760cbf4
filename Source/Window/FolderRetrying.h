#pragma once

// The folder retry wired to the library tab: once per program version, after the
// main window has appeared, every import folder is read again; the end of each
// read is handed back to the retry, and a retry whose reads were stopped before
// they ran is forgotten, so that it runs again at the next start.

#include "Core/Update/Scan/FolderRetry.h"

namespace sarnik
{
class FolderRetryingHost;

class FolderRetrying : private FolderRetry::Host
{
public:
    /** Follows the end of every read of the library tab. */
    explicit FolderRetrying (FolderRetryingHost& content, juce::String versionText = sarnikVersionText());

    void retryUnreadFolders() { retry.retryUnreadFolders(); }
    /** The end of a read: acts only on the retry's own reads. */
    void finishFolderRetry (int runIndex, const FolderScan::Progress& progress);
    bool isRunning() const { return retry.isRunning(); }

private:
    bool isLibraryOpen() override;
    SarnikDatabase& reader() override;
    juce::String readSetting (const juce::String& key) override;
    void writeSetting (const juce::String& key, const juce::String& value) override;
    int startFolderScan (const juce::File& folder) override;
    bool canShowResultBox() override;
    void showBox (LibraryUpdateBoxState state, const LibraryUpdateBoxContent& content) override;

    FolderRetryingHost& content;
    FolderRetry retry;
};
} // namespace sarnik
