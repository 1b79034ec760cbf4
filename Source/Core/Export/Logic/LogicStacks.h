#pragma once

// Track stacks of a Logic export: each group with content becomes a track of
// its own (a track object, a channel strip refilled from a small donor and an
// arrangement row), and the arrangement rows are rewritten in the plan's
// order with their nesting depths. When that cannot be done the tracks stay
// flat and the export says so.

#include "Core/Export/Logic/LogicExportRecords.h"
#include "Core/Readers/Logic/LogicBlocks.h"

#include <string>
#include <vector>

namespace sarnik
{

/** The donor of a stack's objects as a ProjectData image. */
const LogicBytes& logicTemplateStack();

/** The rows without stacks that hold nothing, also stacks of empty stacks. */
std::vector<LogicTrackRow> dropEmptyLogicStacks (std::vector<LogicTrackRow> rows);

/** True on success or when there is nothing to do; the base changes only then. */
bool writeLogicTrackStacks (LogicTemplateBlocks& base, const LogicTemplateBlocks& donor,
                            const std::vector<LogicTrackRow>& rows, std::string& detail);

void writeLogicGroups (LogicTemplateBlocks& base, const std::vector<LogicTrackRow>& rows, LogicExportResult& result);

} // namespace sarnik
