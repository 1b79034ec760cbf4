#pragma once

// The MIDI pool of an ACID project: MIDI events name a data record of the pool
// instead of holding notes. Each data chunk is a name and three sections of
// records; the note-ons of the first section become Note elements, everything
// else is counted.

#include "Core/Formats/XmlNode.h"
#include "Core/Readers/Acid/AcidFile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sarnik
{

struct AcidMidiResult
{
    std::vector<XmlNode> notes;
    std::uint64_t unreadableNotes = 0;
    std::uint64_t eventsNotRead = 0;
    /** The data chunk was readable as a whole; the rest means nothing otherwise. */
    bool readable = false;
};

/** The MIDI data chunks of the pool: top-level pool chunks in order, each in pre-order. */
std::vector<std::uint64_t> collectAcidMidiData (const AcidProject& project);

/** The name of a data chunk (text at 60, length at 8); none when it has no readable one. */
std::optional<std::string> acidMidiDataName (const AcidProject& project, std::uint64_t chunk);

/** The notes of one data chunk whose name must be `name`. */
AcidMidiResult convertAcidMidiData (const AcidProject& project, std::uint64_t chunk, const std::string& name);

} // namespace sarnik
