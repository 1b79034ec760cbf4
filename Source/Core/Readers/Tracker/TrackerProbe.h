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

/** The reader's text for a file whose head check fails: "Tracker-Datei nicht lesbar: "
    and "altes MED-Format" for an old MED song (isOldMedHead), else "Kein Tracker-Stück";
    null when the check passes. */
const char* trackerHeadRefusal (const juce::File& file);

} // namespace sarnik
