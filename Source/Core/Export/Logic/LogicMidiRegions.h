#pragma once

// The MIDI regions of a Logic export: per region the objects of the region
// prototype cloned from the region template, renumbered and pointed at the
// region's instrument track, its notes as note events, and a region event in
// the arrangement sequence.

#include "Core/Export/Logic/LogicTemplateObjects.h"

#include <string>
#include <vector>

namespace sarnik
{

/** (row number, track object key) of every instrument track, in track order. */
std::vector<std::pair<std::uint32_t, std::uint32_t>> listLogicInstrumentTrackRefs (const LogicFlatBlocks& flat);

/** The note events, sorted by offset, and the end record. */
LogicBytes encodeLogicNoteEvents (const std::vector<LogicNote>& notes);

/** Replaces the name field of a sequence object (flat 52). */
void setLogicSequenceName (LogicFlatBlock& sequence, const std::string& name);

/** True when every region that fits the object numbers was written; base is
    changed only then. `leftOut` receives the regions that found no free
    object number. */
bool writeLogicMidiRegions (LogicTemplateBlocks& base, const LogicTemplateBlocks& regionTemplate,
                            const std::vector<LogicMidiRegion>& regions, std::string& detail, std::int32_t& leftOut);

/** Object keys are the object number times 65,536; numbers stop at 0xFFFF. */
constexpr std::uint32_t lastLogicObjectNumber = 0xFFFF;

} // namespace sarnik
