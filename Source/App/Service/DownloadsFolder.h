#pragma once

// The user's Downloads folder, the default place for files the program saves for the
// user (exports, lists, renders, the diagnostic zip).

#include <juce_core/juce_core.h>

namespace sarnik
{
/** XDG_DOWNLOAD_DIR of the user's "user-dirs.dirs" when it names an existing folder, else
    "Downloads" in the home folder, whether or not it exists. */
juce::File downloadsFolder();

/** The same for a given home folder and configuration folder (where "user-dirs.dirs" lies). */
juce::File downloadsFolderIn (const juce::File& home, const juce::File& configFolder);
} // namespace sarnik
