#pragma once

// The plugins of a Logic export in the channel strips: Audio Unit
// instruments and Logic's stock instruments in the instrument slot of
// instrument tracks, Audio Unit effects in the effect slots behind them,
// every other device of a written track reported with its reason.

#include "Core/Export/Logic/LogicExportRecords.h"
#include "Core/Readers/Logic/LogicBlocks.h"

#include <string>
#include <vector>

namespace sarnik
{

/** Makes room for plugins in a strip of 169 bytes; true when it has it afterwards. */
bool prepareLogicChannelStrip (LogicBytes& payload, bool instrument, bool hasInstrument);

/** The index of the strip's last slot block, or the strip's own index. */
std::size_t lastLogicSlotAfter (const LogicTemplateBlocks& blocks, std::size_t strip);

/** One flag per export device: set for every device placed or reported here. */
std::vector<bool> writeLogicPlugins (LogicTemplateBlocks& blocks, const ExportTimeline& timeline,
                                     const LogicExportPlan& plan, LogicExportResult& result);

} // namespace sarnik
