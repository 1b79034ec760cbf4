#pragma once

// The logic behind the export panel: it fills the panel with the scopes of the
// library when the user exports, keeps the target folder and format as
// settings, prepares the one-project workstation export while the user
// chooses, starts the export that fits, and polls the running export on the
// main content's busy timer until it shows the report.

#include "App/Export/ExportScopes.h"
#include "App/ExportSound/ExportSoundState.h"
#include "App/Previews/PreviewPlayback.h"
#include "Core/Database/AppConfig.h"
#include "Core/Export/Runs/BulkExportRun.h"
#include "Core/Export/Runs/WorkstationExportRuns.h"
#include "Core/Plugins/InstalledPluginList.h"
#include "UI/Views/Export/ExportWindow.h"
#include "Window/ExportInstrumentHost.h"
#include "Window/OpenProject.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace sarnik
{
class LibraryStore;
class LibraryView;
class MainContentController;
class PluginOverview;
class UsageReporting;

class ExportHost
{
public:
    /** What the host reaches around it; all of it is made before the host and goes after it. */
    struct Parts
    {
        /** The component the panel lies on. */
        juce::Component& owner;
        LibraryStore& store;
        MainContentController& logic;
        LibraryView& library;
        OpenProject& project;
        PluginOverview& pluginOverview;
        UsageReporting& usageReport;
        /** Starts or stops the busy timer that polls a running export. */
        std::function<void()> updateBusyTimer;
    };

    explicit ExportHost (Parts parts);
    ~ExportHost();

    ExportWindow& panel() { return window; }
    /** Fits the panel over the content's area. */
    void fit (juce::Rectangle<int> area);

    /** Fills and shows the panel for a project key, a folder path or a list of keys (or none). */
    void prepareExportScope (const juce::String& projectKey, const juce::String& folderPath,
                             const juce::StringArray& projectKeys);
    /** Hands a track's sound to the card once the panel is open for its new project. */
    void useSoundInNewProject (PendingSoundUse request);

    /** One tick of the busy timer: the progress or the end of the export that runs. */
    void showBulkExportProgress();
    /** A run exists that has started and whose report is not shown yet (a prepared run does not count). */
    bool exportRunning() const;

    const std::vector<ExportScopeEntry>& chosenProjects() const { return exportProjects; }
    const juce::File& targetFolder() const { return exportFolder; }
    bool hasPreparedRun() const { return dawExportRun != nullptr; }

    /** Called on a one-project run's thread with each progress it reaches; tests hold the run here. */
    sarnikExportRun::ProgressWatcher runWatcher;

private:
    void exportScopeCounts (int index);
    void exportFormatChoice (int targetId, bool copySamples, bool startTempo);
    void chooseExportTargetFolder();
    void onExportButton();
    void openReportFile (const juce::File& file, const juce::String& title);
    void startBulkExport();
    void confirmBatchExport();
    void startBatchExport();
    bool showDawExportProgress();
    /** The one-project run has been started, whether or not its thread still runs. */
    bool dawRunStarted() const;
    bool showBatchExportProgress();
    void stopRuns();
    void refreshIdle();
    void showOptionRows();
    void updateSingleProjectFacts();
    void showProjectLine (const juce::String& defaultText);
    juce::String targetName() const;
    std::optional<juce::String> oneProjectName() const;
    void notice (const juce::String& message);
    /** The options again, so that a changed instrument choice reaches the prepared export. */
    void refireExportOptions();
    /** Fills the card's instrument lists and keeps them right for the panel's target. */
    void openInstrumentLists (std::function<void()> onChanged);

    Parts parts;
    ExportWindow window;
    AppConfig settings;
    ExportScopeSet scopeSet;
    std::vector<ExportScopeEntry> exportProjects;
    SingleProjectFacts facts;
    juce::File exportFolder;
    std::unique_ptr<sarnikExportRun::Run> dawExportRun;
    std::unique_ptr<sarnikExportRun::BatchRun> batchExportRun;
    std::unique_ptr<BulkExportRun> bulkExportRun;
    /** The sound picker's preview; made once the panel's picker plays through it. */
    std::unique_ptr<PreviewPlayback> preview;
    /** The card as the instrument logic reaches it; made after the window, gone before it. */
    std::shared_ptr<ExportInstrumentHost> instruments;
    /** The installed plugins as the instrument lists see them: taken from the plugin overview when
        the lists open, then grown by the CLAP instruments the descriptor table names. */
    std::optional<InstalledPluginList> instrumentPlugins;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
};
/** Sets up what the sound picker of the panel keeps (once per panel; again on every export) and
    lets the card's "Change..." open the picker. The views' part of the setup (the settings, the
    installed plugins, the sample player) comes in `views`; without a picker maker the picker is
    the window "Instrument for MIDI tracks" on the panel's display. */
void prepareExportSoundState (ExportInstrumentHost& panel, std::function<void()> onChanged,
                              const juce::File& databaseFile, ExportSoundSetup views = {});
/** The projects of the export, whose MIDI tracks without instrument the sound picker counts. */
void showExportSoundProjects (ExportSoundPanel& panel, const std::vector<ExportScopeEntry>& projects);
} // namespace sarnik
