#pragma once

// The plugin devices of Logic and GarageBand channel strips: every plugin slot
// block that names an Audio Unit or one of the workstation's own devices
// becomes a ProjectDevice, and gets its track once the track structure is known.

#include "Core/Formats/XmlNode.h"
#include "Core/Readers/Logic/LogicSong.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace sarnik
{

/** The bytes from 120 to the first zero byte, when well-formed and free of control characters. */
std::string logicSlotName (const LogicBytes& payload);
/** The four bytes at the offset in reverse order; empty unless all are printable. */
std::string logicSlotCode (const LogicBytes& payload, std::size_t offset);

/** Appends one device per qualifying plugin slot block, in list order. */
void readLogicPluginDevice (const std::vector<LogicBlock>& blocks, std::vector<ProjectDevice>& devices);

/** The "id" of every Track element in the list, at any depth. */
std::set<std::string> collectTrackIds (const std::vector<XmlNode>& nodes);

std::optional<std::string> logicTrackForStrip (const LogicSong& song, std::uint32_t strip,
                                               const std::set<std::string>& ids);

/** The song's devices with their tracks where exactly one is found. */
std::vector<ProjectDevice> assignLogicDeviceTracks (const LogicSong& song, const std::vector<XmlNode>& tracks);

} // namespace sarnik
