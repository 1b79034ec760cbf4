#pragma once

// Three small mechanisms around the data folder: the run marker "running", which
// exists exactly while the program runs, so that the next start can tell an
// unclean end; the factory reset, requested in one run and carried out at the
// next start before the library opens; and the file that requests it.

#include <juce_core/juce_core.h>

#include <functional>

namespace sarnik
{
class RunMarker
{
public:
    /** Creates "running" in the data folder. When it existed already, or cannot be
        written (logged), the run counts as following an unclean end. */
    explicit RunMarker (const juce::File& dataFolder);

    /** Deletes the marker; a failure is ignored. */
    ~RunMarker();

    /** The marker existed when the run began, or could not be written. */
    bool existedBefore() const { return existed; }

    juce::File file() const { return markerFile; }

private:
    juce::File markerFile;
    bool existed = false;

    JUCE_DECLARE_NON_COPYABLE (RunMarker)
};

/** "reset-pending" in the data folder. */
juce::File resetMarkerFile (const juce::File& dataFolder);

/** Stores the request ("RESET" and CR LF, written through a temporary file). False with
    "Could not start the reset. Nothing was deleted." when it could not be stored. */
bool requestFactoryReset (const juce::File& dataFolder, juce::String& error);

/** Carries out a requested reset: the database with its -wal and -shm files first, all
    three or none counting as done (otherwise nothing more is touched and the request
    stays for the next start), then the usage files and the cache folders, then the
    request itself. Returns the empty text, or the failure the caller logs after
    "Factory reset | ". */
juce::String runPendingFactoryReset (const juce::File& dataFolder);

/** The same with the removal of one file or folder given (true when it is gone), for tests. */
juce::String runPendingFactoryReset (const juce::File& dataFolder,
                                     const std::function<bool (const juce::File&)>& removeEntry);
} // namespace sarnik
