#pragma once

// The instruments that the instrument card of the export panel offers: the
// target's stock instruments, then the installed plugins that count as
// instruments of the target's family, as the installed list and the two
// plugin tables (VST3 facts, CLAP descriptors) describe them; the use count of
// every offered instrument, counted off the message thread; and the stored
// list order. The card is reached through ExportInstrumentPanel only.

#include "App/Export/ExportInstrumentPanel.h"
#include "App/Export/ExportInstruments.h"
#include "Core/Database/AppConfig.h"
#include "Core/Plugins/ClapDescriptorReader.h"
#include "Core/Plugins/InstalledPluginList.h"
#include "Core/Plugins/Vst3VendorReader.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sarnik
{

/** Families: "vst3" for every target but Logic Pro, whose family is "au". */
juce::String instrumentFamilyOf (int target);
/** CLAP instruments go to REAPER, FL Studio and DAWproject only. */
bool targetAllowsClap (int target);

/** The stock rows of the workstation (key as instrumentTargetKey gives it), in offered order. */
std::vector<ExportInstrumentItem> stockInstrumentItems (const juce::String& workstationKey);

/** The installed entries that are instruments of the family, in the order of
    usableInstalledPlugins. With mergeClap and family "vst3", CLAP entries join:
    as they are when they carry an id and are instruments, else one per
    instrument descriptor of their file. */
std::vector<InstalledPlugin> instrumentCandidates (const InstalledPluginList& list, const juce::String& family,
                                                   const Vst3VendorReader* vendors,
                                                   const ClapDescriptorReader* descriptors, bool mergeClap);

/** Appends to the list one instrument entry per instrument descriptor of each
    CLAP file without an id, unless the file has an entry of that id already. */
void expandClapInstruments (InstalledPluginList& list, const ClapDescriptorReader& descriptors);

/** The stock rows, then one row per candidate. */
std::vector<ExportInstrumentItem> exportInstrumentItems (const InstalledPluginList& list, const juce::String& family,
                                                         const Vst3VendorReader* vendors,
                                                         const ClapDescriptorReader* descriptors,
                                                         const juce::String& workstationKey, bool mergeClap);

/** Counts the projects that use each row the panel shows now, on the one count
    worker of the process; the counts reach the panel (and its onUseCounts)
    through the message thread, only while it lives and only from the newest job; a job
    whose panel is gone does not open the library. */
void startInstrumentCountJob (const std::weak_ptr<ExportInstrumentPanel>& panel, const juce::File& databaseFile);

/** Returns once no count job has the library open: a panel that goes calls it, so that
    no job of it reads the library afterwards (one that starts later finds it gone). */
void waitForInstrumentCounts();

/** "most_used" reads as most used first; anything else as alphabetic. */
ExportInstrumentPicker::SortMode readInstrumentSortMode (AppConfig& settings);
/** Stores the mode under "export_instrument_sort". */
void saveInstrumentSortMode (AppConfig& settings, ExportInstrumentPicker::SortMode mode);

} // namespace sarnik
