#pragma once

// The session MIDI pass of the Live set converter: one "ClipSlot" per MIDI
// track and scene, written into the "Lanes" of that scene's "Scene" element,
// with the converted clip inside when the slot holds one. The slot structure
// is checked strictly; a mismatch fails the whole import.

#include "Core/Model/ImportFindings.h"
#include "Core/Formats/XmlNode.h"
#include "Core/Readers/Ableton/AbletonClipTiming.h"

#include <string>
#include <string_view>
#include <vector>

namespace sarnik
{

/** The number of scenes of the LiveSet (null gives 0), or -1 when both scene
    lists hold scenes. */
int abletonSceneCount (const XmlNode* liveSet);

/** Whether the set's clip slots carry Ids at all: Live writes them from
    version 10 on, so that before it a slot without one is the format, not a
    fault. True when any ClipSlot of a track's ClipSlotList has a non-empty Id. */
bool abletonSlotsCarryIds (const XmlNode* liveSet);

/** The only child with that name; null, with `error` set to label + ": " + the
    number of such children + " " + name + " nodes", otherwise. */
const XmlNode* xmlUniqueChild (const XmlNode& node, std::string_view name, const std::string& label,
                               std::string& error);

/** Converts the session MIDI clips into the scenes of the "Project" element;
    returns an error text, empty on success. */
std::string convertAbletonSessionMidi (const XmlNode& root, XmlNode& project, std::vector<ImportFinding>& findings);

/** Appends the session pass's findings. */
void addSessionMidiFindings (const AbletonClipTally& tally, std::vector<ImportFinding>& findings);

} // namespace sarnik
