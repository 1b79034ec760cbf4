#pragma once

// The folder names of a bench's own files: the same bench run twice side by side
// (as others run it on a shared machine) must never empty or reuse the other
// run's library or files.

#include <juce_core/juce_core.h>

#include <unistd.h>

namespace sarnik::bench
{

/** The name with this process's id: the folder of this run alone. */
inline juce::String ofThisRun (const juce::String& name)
{
    return name + "-" + juce::String ((juce::int64) ::getpid());
}

/** A folder of this run's own in the temporary folder, made empty, and removed however the
    run ends unless `keep` is set. */
struct RunFolder
{
    explicit RunFolder (const juce::String& name)
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (ofThisRun (name)))
    {
        folder.deleteRecursively();
        folder.createDirectory();
    }

    ~RunFolder()
    {
        if (! keep)
            folder.deleteRecursively();
    }

    const juce::File folder;
    bool keep = false;

    JUCE_DECLARE_NON_COPYABLE (RunFolder)
};

} // namespace sarnik::bench
