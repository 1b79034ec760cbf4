#pragma once

// Plugin slot blocks of a Logic channel strip as the writer builds them: an
// Audio Unit slot made from a donor payload, the plugin's name and its state
// property list; the stored payloads of Logic's stock instruments; and the
// blocks that wrap a payload and tie it to its channel strip.

#include "Core/Readers/Logic/LogicBlocks.h"

#include <optional>
#include <string>
#include <string_view>

namespace sarnik
{

/** The two donor slots (instrument first, effect second) as a ProjectData image. */
const LogicBytes& logicTemplateSlotDonors();

/** The first bytes of the name, at most 11, never cut inside a character. */
std::string logicSlotNameBytes (std::string_view name);

bool buildLogicAuDonorPayload (const LogicBytes& donor, std::string_view name, std::string_view plist,
                               LogicBytes& payload, std::string& error);

/** The stored payload of "es2" or "retrosynth"; none for any other key. */
const LogicBytes* logicStockSlotPayload (std::string_view key);

LogicTemplateBlock makeLogicInstrumentSlot (const LogicTemplateBlock& donor, const LogicTemplateBlock& strip,
                                            LogicBytes payload, std::uint32_t number);
LogicTemplateBlock makeLogicEffectSlot (const LogicTemplateBlock& donor, const LogicTemplateBlock& strip,
                                        LogicBytes payload, std::uint8_t slot, std::uint32_t number);

} // namespace sarnik
