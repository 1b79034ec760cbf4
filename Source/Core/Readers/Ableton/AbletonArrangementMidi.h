#pragma once

// The arrangement MIDI pass of the Live set converter: the MIDI clips of every
// MIDI track's arrangement, one "Clips" element per track, gathered in a
// "Lanes" element at the front of the document's "Arrangement". Also counts
// the MIDI content that is never converted (take lanes, groove pool, freeze
// sequencers) and adds the pass's findings.

#include "Core/Model/ImportFindings.h"
#include "Core/Formats/XmlNode.h"
#include "Core/Readers/Ableton/AbletonClipTiming.h"

#include <string>
#include <vector>

namespace sarnik
{

/** Converts the arrangement MIDI clips into the "Project" element; the error
    text is always empty, since a clip that fails is only counted. */
std::string convertAbletonMidiTracks (const XmlNode& root, XmlNode& project, std::vector<ImportFinding>& findings);

/** Counts the content that is not converted and appends the pass's findings. */
void addArrangementMidiFindings (const XmlNode& liveSet, AbletonClipTally& tally, std::vector<ImportFinding>& findings);

} // namespace sarnik
