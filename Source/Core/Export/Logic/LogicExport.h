#pragma once

// The Logic export run: a stored project's export timeline written as a Logic
// Pro package (".logicx") on the generated templates, with its report texts
// and counters. Runs on the export thread; nothing is shared.

#include "Core/Export/Logic/LogicExportRecords.h"

#include <juce_core/juce_core.h>

namespace sarnik
{

LogicExportResult writeLogicExport (const ExportTimeline& timeline, const juce::File& package);

/** The devices not handled by the plugin step, each with the one reason it was
    left out, and one line for the plug-ins whose source was lost. */
void reportLogicPluginOmissions (const ExportTimeline& timeline, const LogicExportPlan& plan,
                                 const std::vector<bool>& handled, LogicExportResult& result);

} // namespace sarnik
