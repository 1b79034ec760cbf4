#pragma once

// One Live MidiClip as a "Clip" element: its timing attributes, a "Notes"
// element with one "Note" per enabled, complete Live note, and its controller
// envelopes. Serves the arrangement pass and the session pass alike; groove
// assignments and per-note expressions are only counted.

#include "Core/Formats/XmlNode.h"
#include "Core/Readers/Ableton/AbletonClipTiming.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sarnik
{

/** Converts the clip; `midiControllers` is the track's element and may be null,
    the numbers serve only the error texts. */
ClipConversion convertAbletonMidiClip (const XmlNode& midiClip, const XmlNode* midiControllers,
                                       std::uint64_t trackNumber, std::uint64_t clipNumber, AbletonClipTally& tally,
                                       const std::string& notesId);

/** Appends the clip's notes, key track by key track; an error text when a key
    track names no MidiKey. */
std::string readAbletonNotes (const XmlNode& midiClip, AbletonClipTally& tally, std::vector<XmlNode>& notes);

/** Counts the clip's GrooveId unless it is "-1". */
void countGrooveAssignment (const XmlNode& midiClip, AbletonClipTally& tally);

/** Counts the clip's per-note expression lists by NoteId and CC. */
void countPerNoteEvents (const XmlNode& midiClip, AbletonClipTally& tally);

} // namespace sarnik
