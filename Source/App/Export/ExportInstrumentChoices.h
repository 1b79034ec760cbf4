#pragma once

// What the instrument card's current pick means for one export target: the
// choice an export to a workstation gets from it, and what the card shows of a
// remembered or newly made pick. Target ids are those of the export targets:
// 1 Ableton Live, 2 REAPER, 3 Logic Pro, 4 FL Studio, 5 DAWproject.

#include "App/Export/ExportInstruments.h"
#include "Core/Database/Queries/ExportInstrumentChoice.h"
#include "Core/Plugins/InstalledPluginList.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>
#include <vector>

namespace sarnik
{

/** Fills the preset of a choice from the panel's sound state, when it holds one for it. */
using ExportSoundStateFill = std::function<void (int targetId, ExportInstrumentChoice& choice)>;

/** "clap" when the current id begins with "clap:", or when a row of the list has the
    same id and name and the format "clap"; the fallback otherwise. */
juce::String currentInstrumentFormat (const ExportInstrumentSelection& current,
                                      const std::vector<ExportInstrumentItem>& list, const juce::String& fallback);

/** The choice an export to the target gets from the card's current pick: empty for
    Logic Pro, a target outside 1..5, CLAP for Live or another workstation's stock
    device; only the name and notInstalled when the plugin is not found or the
    installed list is not there yet. The sound state may then add the preset. */
ExportInstrumentChoice exportInstrumentFor (const ExportInstrumentSelection& current,
                                            const std::vector<ExportInstrumentItem>& list, int targetId,
                                            const std::optional<InstalledPluginList>& installed,
                                            const ExportSoundStateFill& fillFromSoundState);

/** What the card shows for the choice under the target: nothing for another
    workstation's stock device, else the choice, "not found" when the list is there
    and lacks the plugin. */
ExportInstrumentSelection shownInstrument (const ExportInstrumentChoice& choice, int targetId,
                                           const std::optional<InstalledPluginList>& installed);

} // namespace sarnik
