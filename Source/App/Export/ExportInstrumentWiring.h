#pragma once

// The instrument card of the export panel wired to the instrument logic: its
// list and current instrument for the panel's target, kept right when the
// target changes, the panel shows or hides, a plugin table learns more, or the
// user picks a row; the pick remembered per family and the default state read
// where the target needs one. Message thread only.

#include "App/Export/ExportInstrumentLists.h"
#include "App/Export/ExportInstrumentPanel.h"
#include "App/Export/InstrumentDefaultState.h"
#include "Core/Database/AppConfig.h"
#include "Core/Database/Queries/ExportInstrumentChoice.h"
#include "Core/Export/PluginStates/ExportInstrumentSettings.h"
#include "Core/Plugins/ChildRunner.h"
#include "Core/Plugins/InstalledPluginList.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

namespace sarnik
{

/** What openExportInstrumentLists takes besides the panel. */
struct ExportInstrumentSetup
{
    /** Outlives the panel. */
    AppConfig* settings = nullptr;
    /** The installed plugins, or null while the scan has not filled them; the list grows by
        the CLAP instruments its descriptors name. */
    std::function<InstalledPluginList*()> installedPlugins;
    juce::File dataFolder;
    juce::File databaseFile;
    /** Told after a pick, except for a quiet one. */
    std::function<void()> onInstrumentChanged;
    /** The sound line of the card, brought up to date for the target (list ready or not). */
    std::function<void (int target, bool listReady)> updateCardSound;
    /** A pending "use in new project" is applied once the target is set. */
    std::function<void()> applyPendingSoundUse;
    /** The program that answers the plugin jobs (this program by default; tests give a script). */
    juce::File jobProgram = pluginJobProgram();
};

/** Fills the card for the panel's target and installs the panel's hooks. */
void openExportInstrumentLists (const std::shared_ptr<ExportInstrumentPanel>& panel, ExportInstrumentSetup setup);

/** Puts the choice on the card as shownInstrument gives it for the panel's target. */
void showCurrentInstrument (ExportInstrumentPanel& panel, const ExportInstrumentChoice& choice,
                            const InstalledPluginList* list);

} // namespace sarnik
