#pragma once

// The folder retry: once per program version every import folder is read
// again, so that projects an older version could not read get their chance.
// Folders inside another listed folder are read with it, and folders that are
// gone are left out. The setting "folders_read_for" is written only when every
// read of the retry ended without being stopped and without failing, so an
// interrupted retry runs again at the next start.
//
// Headless like the library update: the shell implements FolderRetry::Host;
// everything runs on the message thread.

#include "Core/Database/ImportFolders.h"
#include "Core/Update/Scan/FolderScan.h"
#include "Core/Update/Scan/LibraryUpdate.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace sarnik
{

inline constexpr const char* foldersReadForKey = "folders_read_for";

/** The folders to read and how many listed ones are gone. */
struct UnreadFolders
{
    juce::Array<juce::File> folders;
    int missing = 0;
};

/** In list order: folders that do not exist are counted and left out, and so is a
    folder that lies inside another listed existing folder (another text); the read
    times are not consulted. */
UnreadFolders filterUnreadFolders (const std::vector<ImportFolder>& listed);

class FolderRetry
{
public:
    class Host
    {
    public:
        virtual ~Host() = default;

        virtual bool isLibraryOpen() = 0;
        virtual SarnikDatabase& reader() = 0;
        virtual juce::String readSetting (const juce::String& key) = 0;
        virtual void writeSetting (const juce::String& key, const juce::String& value) = 0;
        /** Queues an ordinary read of the folder; returns the index of the import run it added. */
        virtual int startFolderScan (const juce::File& folder) = 0;
        /** True when a result box may open now: no modal component and no tour
            showing, the import dialog hidden and the library bar showing. */
        virtual bool canShowResultBox() = 0;
        virtual void showBox (LibraryUpdateBoxState state, const LibraryUpdateBoxContent& content) = 0;
    };

    explicit FolderRetry (Host& host, juce::String versionText = sarnikVersionText());

    /** At start-up: reads every import folder once for this version. */
    void retryUnreadFolders();

    /** The end of a read; acts only on the retry's own reads. */
    void finish (int runIndex, const FolderScan::Progress& progress);

    /** Forgets the outstanding reads (the user stopped reading); the marker stays unset. */
    void clear();

    bool isRunning() const { return !outstanding.isEmpty(); }

private:
    void reset();

    Host& host;
    const juce::String versionText;
    juce::Array<int> outstanding;
    int newProjects = 0;
    bool incomplete = false;

    JUCE_DECLARE_NON_COPYABLE (FolderRetry)
};

} // namespace sarnik
