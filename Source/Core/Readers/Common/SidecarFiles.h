#pragma once

// Files that belong to a project file without being named by it: the .str
// file beside a Sidplayer song, which carries its voices 4 to 6. The import
// and the library update's file stamp find it by the same rule, so that a
// song stored with its sidecar's time and size is known unchanged later.

#include <juce_core/juce_core.h>

namespace sarnik
{

struct StrSidecar
{
    /** Set only when exactly one sidecar was found. */
    juce::File file;
    bool found = false;
    /** More than one file matches (two names differing in case in a case-sensitive folder). */
    bool ambiguous = false;
};

/** The file of the .mus file's folder (not below it) whose extension is ".str" and
    whose name without extension is the .mus file's, both ignoring case. The
    songs of one folder share its listing while the folder stays unchanged. */
StrSidecar findStrSidecar (const juce::File& musFile);

} // namespace sarnik
