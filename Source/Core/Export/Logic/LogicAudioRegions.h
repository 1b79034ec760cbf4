#pragma once

// The audio regions of a Logic export: per region an audio file record and a
// region record cloned from the region template's prototypes, and a region
// event in the arrangement's audio sequence; the project sample rate in the
// song block. A region that cannot be written is left out with a notice.

#include "Core/Export/Logic/LogicTemplateObjects.h"

#include <string>

namespace sarnik
{

/** Empty when the region can be written at the project rate, else the reason. */
std::string checkLogicAudioRegion (const LogicAudioRegion& region, double projectRate);

/** The user text of a reason. */
std::string logicAudioReasonText (const std::string& reason);

/** The region name: the file name after its folders, before its last dot. */
std::string logicAudioRegionName (const std::string& fileName);

void writeLogicAudioRegions (LogicTemplateBlocks& base, const LogicTemplateBlocks& regionTemplate,
                             const LogicExportPlan& plan, LogicExportResult& result);

} // namespace sarnik
