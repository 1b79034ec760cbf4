#pragma once

// The temporary folder an export builds its files in, inside the user's
// target folder: "Sarnik Export.partial" or the first free numbered name. It
// holds a mark file that its run keeps locked while it lives, so that a later
// run into the same folder can tell the folder of a killed run (mark there,
// lock free) from one still in use, and removes only the former. A folder
// without the mark was not made by an export and is never touched. A name
// held by a link, a dangling one too, counts as taken.

#include <juce_core/juce_core.h>

namespace sarnik
{

/** The name of the temporary folder of every export. */
inline constexpr const char* exportWorkFolderName = "Sarnik Export.partial";

/** Something exists at the path, be it a file, a folder or a link (also one
    that points nowhere). */
bool isNameTaken (const juce::File& file);

/** The number-th name of a series of folders: name itself for 1, else "name (N)". */
juce::String numberedFolderName (const juce::String& name, int number);

/** The first of name, name (2), name (3)... in parent that isNameTaken finds
    free, within attempts names; unset when none is. */
juce::File freeChildName (const juce::File& parent, const juce::String& name, int attempts);

/** Deletes every folder in parent named as a temporary export folder whose
    mark is there and held by no run; links are never followed. */
void removeAbandonedExportFolders (const juce::File& parent);

/** The final folders in parent that the runs still alive there, in any
    process, have noted in their marks; read with the parent's claim lock held
    (ExportNameClaim). */
juce::StringArray finalFoldersClaimedIn (const juce::File& parent);

class ExportWorkFolder
{
public:
    /** Removes the abandoned folders in parent, then creates a fresh marked
        folder under a free name, trying at most attempts names. */
    ExportWorkFolder (const juce::File& parent, int attempts);
    /** Releases the mark; the folder itself stays for its owner to publish or delete. */
    ~ExportWorkFolder();

    /** The folder; unset when none could be made. */
    const juce::File& folder() const { return made; }

    /** Removes the mark, which leaves an ordinary folder: called right before
        the folder is published or deleted. Safe to call more than once. */
    void release();

    /** Writes the full path of the final folder the run has claimed into its
        mark, where runs of other processes see it while this one lives; false
        when the folder has no mark. Called with the parent's claim lock held
        (ExportNameClaim). */
    bool noteClaim (const juce::File& finalFolder);

private:
    juce::File made;
#if JUCE_WINDOWS
    void* mark = nullptr;
#else
    int mark = -1;
#endif

    JUCE_DECLARE_NON_COPYABLE (ExportWorkFolder)
};

} // namespace sarnik
