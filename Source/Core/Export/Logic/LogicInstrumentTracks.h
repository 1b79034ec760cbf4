#pragma once

// The instrument tracks of a Logic export: the first added one taken over
// from the instrument template, every further one a copy of the newest, each
// on a free instrument channel strip with its arrangement row, channel row
// order and drummer entry; and the plan's names in the instrument strips.

#include "Core/Export/Logic/LogicTemplateObjects.h"

#include <string>
#include <vector>

namespace sarnik
{

LogicBytes makeLogicInstrumentUuid (std::uint64_t& counter);

/** Replaces the name field (flat 194) and marks the name as written. */
void setLogicInstrumentStripName (LogicFlatBlock& object, const std::string& name);

bool writeLogicInstrumentTracks (LogicTemplateBlocks& base, const LogicTemplateBlocks& instrumentTemplate,
                                 const LogicTemplateBlocks& manyTemplate, std::int32_t count, std::string& detail);

void nameLogicInstrumentChannelStrips (LogicTemplateBlocks& base, const std::vector<std::string>& names);

} // namespace sarnik
