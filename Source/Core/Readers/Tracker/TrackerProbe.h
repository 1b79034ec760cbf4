#pragma once

// The look at a tracker file's head that tells the dispatch a file with a
// tracker extension is no module at all (".mod" is a video format too), before
// its reader would load it whole: such a file is reported, not read.

#include <juce_core/juce_core.h>

namespace sarnik
{

/** A file with a tracker-module extension whose head libopenmpt rejects as no
    module or container it knows. Reads at most 2048 bytes; a file that cannot
    be opened is kept (its reader reports it). */
bool failsTrackerHeadCheck (const juce::File& file);

/** The reader's text for a file that is no module ("Tracker-Datei nicht lesbar:
    Kein Tracker-Stück") when the head check fails; else null. */
const char* trackerHeadRefusal (const juce::File& file);

} // namespace sarnik
