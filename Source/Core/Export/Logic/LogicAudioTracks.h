#pragma once

// The audio tracks of a Logic export: one in the base, two taken from the
// audio template, every further one a clone of the newest audio track object
// on a free audio channel strip, with its arrangement row, channel row order,
// drummer state entry and the counters that grow with the tracks.

#include "Core/Export/Logic/LogicTemplateObjects.h"

#include <string>
#include <vector>

namespace sarnik
{

std::int32_t countLogicArrangementRows (const LogicFlatBlocks& flat);

/** The identifier of a counter that belongs to one call. */
LogicBytes makeLogicObjectUuid (std::uint64_t& counter);

/** The 8-4-4-4-12 text of an identifier, upper case. */
std::string logicUuidText (const LogicBytes& id);

/** Replaces the name field of a track object (flat 194). */
void setLogicChannelStripName (LogicFlatBlock& object, const std::string& name);

bool addLogicAudioChannel (LogicFlatBlocks& flat, std::uint64_t& counter, std::string& detail);

bool writeLogicAudioTracks (LogicTemplateBlocks& base, const LogicTemplateBlocks& audioTemplate, std::int32_t count,
                            const std::vector<std::string>& names, std::string& detail);

} // namespace sarnik
