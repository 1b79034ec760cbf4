#pragma once

// The data folder is the user's alone: the library in it holds the service
// token and all that the user's projects tell. Its folders are created for
// their owner only (700) and the library's files are made the owner's only
// (600), also when an older run left them open to others. On Windows the
// user's application-data folder is private already and nothing is changed.

#include <juce_core/juce_core.h>

namespace sarnik
{

/** Creates the folder and its missing parents, each new one for its owner only;
    an existing folder is left as it is. Fails with the system's message. */
juce::Result createOwnerOnlyFolder (const juce::File& folder);

/** Makes an existing file readable and writable by its owner only; true when it
    is so afterwards (also for a missing file, which nobody can read). */
bool restrictToOwner (const juce::File& file);

} // namespace sarnik
