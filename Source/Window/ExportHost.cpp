/*
 * Runs the export panel: it works out which projects are in scope, prepares a run for the chosen
 * target, starts it and shows its progress and report. Target 0 writes plain files through a bulk
 * run; other targets use a prepared run for one project or a batch run for several. Opening the
 * panel fills the scopes and hooks, and each change of scope, folder or option leads to
 * exportFormatChoice, which keeps, drops or rebuilds the prepared run. Progress is polled:
 * showBulkExportProgress reads a snapshot of the run, and once the run is finished shows the
 * report and destroys it. The existence of a batch or bulk run object therefore means that an
 * export is still under way.
 */
#include "Window/ExportHost.h"

#include "App/Content/Library/DawNames.h"
#include "App/Content/MainContentController.h"
#include "App/Export/ExportInstrumentChoices.h"
#include "App/Export/ExportInstrumentWiring.h"
#include "App/Export/ExportRunTexts.h"
#include "App/ExportSound/ExportSoundState.h"
#include "App/Service/DownloadsFolder.h"
#include "App/Shell/InterfaceNumbers.h"
#include "App/Shell/UiLanguage.h"
#include "Audio/AudioTrackRender.h"
#include "Core/Database/Queries/ProjectLoader.h"
#include "Core/Database/SarnikDatabase.h"
#include "Core/Export/FlStudio/FlWriter.h"
#include "Core/Export/Runs/ReportPages.h"
#include "UI/Controls/SarnikDialog.h"
#include "UI/Look/SarnikLookAndFeel.h"
#include "UI/Views/Export/ExportSoundPickerWindow.h"
#include "UI/Views/Library/LibraryView.h"
#include "Window/FileReveal.h"
#include "Window/PluginOverview.h"
#include "Window/ProjectPlayback.h"
#include "Window/UsageReporting.h"

namespace sarnik
{
namespace
{
/** The instrument an export to the target gets from the card's current pick, with the sound
    picked for it. */
ExportInstrumentChoice exportInstrumentOfCard (ExportWindow& window, int targetId, PluginOverview& overview,
                                               const ExportSoundPanel* sound)
{
    auto& card = window.instrumentCard();
    auto choice = exportInstrumentFor (card.selection(), card.instruments(), targetId,
                                       overview.installedPluginList(), {});
    // Without a sound panel the choice keeps just the instrument picked on the card.
    if (sound != nullptr)
        applyExportSoundState (*sound, targetId, choice);
    return choice;
}

/** The question's "Do not show this again". */
class BatchConfirmContent : public juce::Component
{
public:
    BatchConfirmContent()
    {
        toggle.setTitle (TRANS ("Do not show this again"));
        label.setText (TRANS ("Do not show this again"), juce::dontSendNotification);
        label.setFont (uiFont (11.0f, false));
        label.setColour (juce::Label::textColourId, juce::Colour (0xffb4b9c0));
        label.setInterceptsMouseClicks (false, false);
        addAndMakeVisible (toggle);
        addAndMakeVisible (label);
        setSize (396, 24);
    }

    void resized() override
    {
        toggle.setBounds (0, 2, 34, 20);
        // Starts 8 to the right of the toggle, which ends at 34. At the set width of 396 the text
        // gets 354.
        label.setBounds (42, 0, getWidth() - 42, 24);
    }

    SarnikToggle toggle;
    juce::Label label;
};

// Maps the format number of an export target to the key under which its use is counted. A number
// outside 0 to 4 gives an empty key.
juce::String usageNameOf (int format)
{
    switch (format)
    {
    case 0: return "export.ableton";
    case 1: return "export.reaper";
    case 2: return "export.dawproject";
    case 3: return "export.logic";
    case 4: return "export.flstudio";
    default: return {};
    }
}
} // namespace

ExportHost::ExportHost (Parts needed) : parts (std::move (needed)), settings (parts.store)
{
    // Added without being made visible, so the panel stays hidden until it is shown elsewhere.
    parts.owner.addChildComponent (window);
    instruments = std::make_shared<ExportInstrumentHost> (window);
    auto& report = window.reportView();
    report.onOpenWebPage = [this] (const juce::File& file)
    {
        // The page is written first and opened only if that produced a file; an empty file means
        // there is nothing to open.
        const auto page = writeExportReportPage (file, currentUiLanguage());
        if (page != juce::File())
            openReportFile (page, TRANS ("Open as web page"));
    };
    report.onOpenTextFile = [this] (const juce::File& file) { openReportFile (file, TRANS ("Open as text file")); };
    report.onShowFolder = [this] (const juce::File& folder) { revealOrSayWhere (parts.logic.shell, &parts.owner, folder); };
}

void ExportHost::openReportFile (const juce::File& file, const juce::String& title)
{
    openOrSayWhere (parts.logic.shell, &parts.owner, file, title);
}

ExportHost::~ExportHost()
{
    *alive = false;
    // The hooks hold the readers and the default-state read; they end with the card's host.
    instruments.reset();
    // The handler is set on the class and not on one picker, so it would otherwise outlast this
    // host.
    ExportInstrumentPicker::setSortModeHandler (nullptr);
    // All runs are told to stop before the first one is destroyed, so that they can wind down side
    // by side instead of one after another.
    for (juce::Thread* run : std::initializer_list<juce::Thread*> { dawExportRun.get(), batchExportRun.get(),
                                                                     bulkExportRun.get() })
        if (run != nullptr)
            run->signalThreadShouldExit();
    dawExportRun.reset();
    batchExportRun.reset();
    bulkExportRun.reset();
}

void ExportHost::fit (juce::Rectangle<int> area)
{
    window.fitExportContentScale (area);
}

bool ExportHost::dawRunStarted() const
{
    // The thread first, then the result: a run that ends between the two looks has set its result
    // before its thread counts as ended, so a started run is never missed.
    return dawExportRun != nullptr && (dawExportRun->isThreadRunning() || dawExportRun->resultSnapshot().done);
}

bool ExportHost::exportRunning() const
{
    // A run whose thread has ended still runs until its report is shown: the busy timer that shows
    // it must not stop before.
    return bulkExportRun != nullptr || batchExportRun != nullptr || dawRunStarted();
}

void ExportHost::refreshIdle()
{
    // Called after a run has started. The end of a run is reported by showBulkExportProgress,
    // which updates the running state but leaves the timer alone.
    parts.logic.setExportRunning (exportRunning());
    parts.updateBusyTimer();
}

juce::String ExportHost::targetName() const
{
    // Follows the target selected at the moment of the call and is not translated; the batch
    // question translates it for its title.
    return exportTargetById (window.targetId).name;
}

std::optional<juce::String> ExportHost::oneProjectName() const
{
    // No project and several projects both give no name, so the callers need only one check.
    if (exportProjects.size() != 1)
        return std::nullopt;
    return exportProjectName (parts.logic.libraryTab().projectRows(), exportProjects.front().key);
}

void ExportHost::notice (const juce::String& message)
{
    DialogSetup dialog;
    dialog.title = TRANS ("Export");
    dialog.message = message;
    dialog.confirmText = TRANS ("OK");
    SarnikDialog::show (&parts.owner, std::move (dialog), [] (int) {});
}

void ExportHost::updateSingleProjectFacts()
{
    // Reset first, so that each early return below leaves empty facts instead of those of the
    // project shown before. This covers several projects, an id of 0, a database that does not
    // open and a project that does not load.
    facts = {};
    if (exportProjects.size() != 1 || exportProjects.front().projectId == 0)
        return;
    SarnikDatabase db;
    if (!db.open (parts.store.databaseFile(), SarnikDatabase::readerConnection))
        return;
    Project project;
    // The loader returns an error text; an empty one means success.
    if (loadProjectFromDatabase (db, exportProjects.front().projectId, project).isNotEmpty())
        return;
    facts = singleProjectFacts (std::move (project));
}

void ExportHost::showOptionRows()
{
    // The rows depend on the target, the facts, the number of projects and the tempo switch, so
    // this has to run again after a change to one of them.
    window.setOptionRows (featuresFromOptionRows (
        buildExportOptionRows (window.targetId, facts, exportProjects.size() > 1, window.startTempoSwitch().isOn())));
}

void ExportHost::showProjectLine (const juce::String& defaultText)
{
    window.projectLine = exportProjectLine (parts.logic.libraryTab().projectRows(), exportProjects, defaultText);
    // The line is assigned as a plain field, so the window has to be told to draw it again.
    window.repaint();
}

void ExportHost::useSoundInNewProject (PendingSoundUse request)
{
    // The qualified name picks the free function; without it the call would find this method
    // again.
    if (instruments != nullptr)
        sarnik::useSoundInNewProject (*instruments, std::move (request));
}

// Prepares the panel for a new opening. The order matters: the instrument lists come first because
// they fetch the plugin list the sound setup points to, then the scopes are built, then the facts
// of a single project are read, and last the window is filled from all of these.
void ExportHost::prepareExportScope (const juce::String& projectKey, const juce::String& folderPath,
                                     const juce::StringArray& projectKeys)
{
    if (preview != nullptr)
        preview->stop();
    // While a run works, its scope and target must stay as they are, because the progress and
    // report texts read them.
    if (!parts.logic.isIdle())
        return;
    // The callbacks below can be called after this host is gone. The weak pointer expires with it,
    // and they then do nothing.
    std::weak_ptr<bool> living = alive;
    openInstrumentLists ([this, living]
                         {
                             if (!living.expired())
                                 refireExportOptions();
                         });
    ExportSoundSetup soundViews;
    soundViews.settings = &settings;
    // The instrument lists have just taken the plugin overview's list.
    soundViews.installedListKnown = instrumentPlugins.has_value();
    // Points into the member and not at a copy, so it holds only while instrumentPlugins keeps its
    // value.
    soundViews.installedPlugins = instrumentPlugins.has_value() ? &*instrumentPlugins : nullptr;
    // The players are made once with the content and go after the export panel.
    if (auto* players = parts.project.playbackIfMade())
        soundViews.samplePlayer = &players->players().samples;
    prepareExportSoundState (
        *instruments,
        [this, living]
        {
            if (!living.expired())
                refireExportOptions();
        },
        parts.store.databaseFile(), std::move (soundViews));
    // The prepared run was built for the scope of the previous opening and must not be started for
    // the new one.
    dawExportRun.reset();

    auto& library = parts.library;
    ExportScopeRequest request;
    request.projectKey = projectKey;
    request.folderPath = folderPath;
    request.projectKeys = projectKeys;
    request.detailVisible = library.isDetailVisible();
    // The open project counts only while its detail page is visible; otherwise the key stays
    // empty.
    request.detailKey = request.detailVisible ? parts.project.openProjectUid() : juce::String();
    request.tableCurrentKey = library.projectTable().getCurrentKey();
    for (const auto& key : library.projectTable().getSelectedKeys())
        request.tableSelection.add (key);
    const auto& rows = parts.logic.libraryTab().projectRows();
    // The scopes count what the table shows: the workstation chips filter it as the search does.
    request.shownRows = parts.logic.libraryTab().filteredRowIndex();
    // The whole set is kept, since exportScopeCounts later picks another scope from it by index.
    scopeSet = buildExportScopes (rows, request, {});
    const int chosen = scopeSet.defaultIndex;
    // A negative index means there is no default scope. It has to be tested before the cast, which
    // would turn it into a huge index.
    if (chosen < 0 || scopeSet.scopes[(size_t) chosen].entries.empty())
        return;
    exportProjects = scopeSet.scopes[(size_t) chosen].entries;
    showExportSoundProjects (*instruments, exportProjects);

    // The stored folder is used if it is an absolute path to an existing folder, then the
    // downloads folder, then none. With a stored folder on a drive that is not connected, the
    // downloads folder is offered, while the setting keeps the old path for the next time.
    const auto stored = settings.read ("bulk_export_target");
    exportFolder = stored.isNotEmpty() && juce::File::isAbsolutePath (stored) ? juce::File (stored) : juce::File();
    if (!exportFolder.isDirectory())
        exportFolder = downloadsFolder();
    // An empty file stands for no folder: the window then gets an empty path, and the export
    // button asks for a folder.
    if (!exportFolder.isDirectory())
        exportFolder = juce::File();

    facts = {};
    updateSingleProjectFacts();

    window.onScopeChosen = [this, living] (int index)
    {
        if (!living.expired())
            exportScopeCounts (index);
    };
    // The name is stored and not the id; it is read back below as the remembered target.
    window.onTargetChosen = [this] (int id) { settings.write ("export_format", exportTargetById (id).name); };
    window.onOptionsChanged = [this] (int id, bool copySamples, bool startTempo)
    { exportFormatChoice (id, copySamples, startTempo); };
    window.onChooseDestination = [this] { chooseExportTargetFolder(); };
    window.onExport = [this] { onExportButton(); };
    window.onStop = [this] { stopRuns(); };
    window.onCancel = [this] { exportProjects.clear(); };

    const auto countText = exportCountText (scopeSet, chosen, (int) exportProjects.size());
    // Set before the projects are handed over, so that the window already knows the remembered
    // target when it is filled.
    window.rememberedTarget = settings.read ("export_format");
    window.setProjects (&parts.owner, scopeSet.names(), chosen,
                        exportFolder == juce::File() ? juce::String() : exportFolder.getFullPathName(),
                        facts.hasTempoChanges, facts.tempoChangesKnown, scopeSet.counts(), {});
    juce::StringArray summaries;
    // One summary for each scope, in the order of the names and counts given above.
    for (const auto& scope : scopeSet.scopes)
        summaries.add (exportScopeSummary (rows, scope));
    window.updateCounts (summaries);
    showProjectLine (countText);
    // With several projects there is no single count of tempo changes, and -1 says so; 0 would
    // claim that there are none.
    window.tempoChangeCount = exportProjects.size() == 1 ? facts.tempoChangeCount : -1;
    window.refit();
    showOptionRows();
}

void ExportHost::exportScopeCounts (int index)
{
    // An index outside the current set is ignored, and the panel keeps its scope.
    if (index < 0 || index >= (int) scopeSet.scopes.size())
        return;
    exportProjects = scopeSet.scopes[(size_t) index].entries;
    showExportSoundProjects (*instruments, exportProjects);
    // Has to follow the new project list and come before the window calls below, which read the
    // facts.
    updateSingleProjectFacts();
    window.setSingleProject (scopeSet.scopes[(size_t) index].name, (int) exportProjects.size(), facts.hasTempoChanges,
                             facts.tempoChangesKnown);
    window.tempoChangeCount = exportProjects.size() == 1 ? facts.tempoChangeCount : -1;
    window.refit();
    // The prepared run belongs to the old scope: rebuild it for the new one, or drop it.
    exportFormatChoice (window.targetId, window.copySamples, window.startTempoSwitch().isOn());
    const auto counts = scopeSet.counts();
    // An index without a count is shown as 0.
    showProjectLine (exportCountText (scopeSet, index, index < (int) counts.size() ? counts[(size_t) index] : 0));
}

// The common end of each change that affects the export: target, options, folder, scope,
// instrument or sound. The display is brought up to date even during an export, but the prepared
// run is touched only when idle.
void ExportHost::exportFormatChoice (int targetId, bool copySamples, bool startTempo)
{
    // With any other number of projects the facts stay as the last change of scope left them.
    if (exportProjects.size() == 1)
        updateSingleProjectFacts();
    showOptionRows();
    // The route needs a target other than plain files and a known source format. The phrase is
    // translated as a whole before its two words are replaced, so a translation can put them in
    // another order.
    if (targetId == 0 || facts.sourceFormat.isEmpty())
        window.routeText = {};
    else
        window.routeText = TRANS ("SOURCE to TARGET")
                               .replace ("SOURCE", dawDisplayName (facts.sourceFormat))
                               .replace ("TARGET", TRANS (exportTargetById (targetId).name));
    window.repaint();
    // During an export the prepared run may be the one that is working, so it must be neither
    // dropped nor replaced here.
    if (!parts.logic.isIdle())
        return;
    switch (preparedRunActionFor (targetId, exportProjects))
    {
    case PreparedRunAction::keep: break;
    case PreparedRunAction::drop: dawExportRun.reset(); break;
    case PreparedRunAction::rebuild:
    {
        // Rebuilding relies on at least one project in the list; the front of an empty one must
        // not be read.
        const auto& entry = exportProjects.front();
        const auto databaseFile = parts.store.databaseFile();
        // A run takes its folder, options and instrument when it is made, so a change needs a new
        // one. Nothing is written yet: startBulkExport starts it.
        dawExportRun = std::make_unique<sarnikExportRun::Run> (
            databaseFile, entry.projectId, exportProjectName (parts.logic.libraryTab().projectRows(), entry.key),
            exportFolder, databaseFile.getParentDirectory(), (ExportFormat) exportTargetById (targetId).format,
            copySamples, startTempo, exportInstrumentOfCard (window, targetId, parts.pluginOverview, instruments.get()),
            audioTrackRenderer());
        break;
    }
    }
}

void ExportHost::chooseExportTargetFolder()
{
    std::weak_ptr<bool> living = alive;
    parts.logic.shell.chooseFolderIn (TRANS ("Choose target folder"), exportFolder,
                                          [this, living] (const juce::Array<juce::File>& result)
                                          {
                                              // A cancelled dialog gives an empty list; the
                                              // folder, the setting and the prepared run then stay
                                              // as they were.
                                              if (living.expired() || result.isEmpty() || !result[0].isDirectory())
                                                  return;
                                              exportFolder = result[0];
                                              // The same key is read by prepareExportScope, so the
                                              // folder is offered again at the next opening.
                                              settings.write ("bulk_export_target", exportFolder.getFullPathName());
                                              window.setDestination (exportFolder.getFullPathName());
                                              // The prepared run still holds the old folder.
                                              // Firing the options again lets exportFormatChoice
                                              // build one with the new folder.
                                              if (window.onOptionsChanged)
                                                  window.onOptionsChanged (window.targetId, window.copySamples,
                                                                           window.startTempoSwitch().isOn());
                                          });
}

void ExportHost::refireExportOptions()
{
    // Until the panel has been prepared for the first time the hook is empty, so a change reported
    // earlier does nothing.
    if (parts.logic.isIdle() && window.onOptionsChanged)
        window.onOptionsChanged (window.targetId, window.copySamples, window.startTempoSwitch().isOn());
}

void ExportHost::openInstrumentLists (std::function<void()> onChanged)
{
    // Taken anew at each opening. It can be empty while the plugins are not known yet, and the
    // function below then asks again.
    instrumentPlugins = parts.pluginOverview.installedPluginList();
    ExportInstrumentSetup setup;
    setup.settings = &settings;
    // A check that ends after the lists opened is taken up at the next look.
    setup.installedPlugins = [this]() -> InstalledPluginList*
    {
        if (!instrumentPlugins.has_value())
            instrumentPlugins = parts.pluginOverview.installedPluginList();
        // The pointer aims into the member, so it must not be kept across another opening of the
        // lists, which assigns it anew.
        return instrumentPlugins.has_value() ? &*instrumentPlugins : nullptr;
    };
    const auto databaseFile = parts.store.databaseFile();
    setup.databaseFile = databaseFile;
    // The data folder is taken to be the one that holds the database file.
    setup.dataFolder = databaseFile.getParentDirectory();
    setup.onInstrumentChanged = std::move (onChanged);
    openExportInstrumentLists (instruments, std::move (setup));
}

void prepareExportSoundState (ExportInstrumentHost& panel, std::function<void()> onChanged,
                              const juce::File& databaseFile, ExportSoundSetup views)
{
    // The setup is taken over and completed. The database file and the change callback are set
    // here in each case, while a data folder or picker that the caller supplied is kept.
    auto setup = std::move (views);
    setup.databaseFile = databaseFile;
    if (setup.dataFolder == juce::File())
        setup.dataFolder = databaseFile.getParentDirectory();
    setup.onChanged = std::move (onChanged);
    // The default picker holds a reference to the export window, so the window must outlive the
    // setup that keeps this function.
    if (!setup.makePicker)
        setup.makePicker = [&window = panel.exportWindow()]
        { return std::make_unique<ExportSoundPickerWindow> (&window); };
    openExportSoundState (panel, std::move (setup));
    panel.exportWindow().instrumentCard().changeButton().setEnabled (true);
}

void showExportSoundProjects (ExportSoundPanel& panel, const std::vector<ExportScopeEntry>& projects)
{
    // The ids keep the order of the entries, and an id of 0 is passed on as well.
    std::vector<std::int64_t> ids;
    for (const auto& entry : projects)
        ids.push_back (entry.projectId);
    setExportSoundProjects (panel, std::move (ids));
}

// Checks in a fixed order: first the folder, then whether this is a batch, then whether a single
// run can start. The first check that applies decides, so the user sees one message at a time.
void ExportHost::onExportButton()
{
    // Looked at again on each click, because the folder may have been deleted or its drive removed
    // since it was chosen.
    if (!exportFolder.isDirectory())
    {
        notice (TRANS ("Please choose a target folder first. Use \"Choose...\" next to the storage location."));
        return;
    }
    // Several projects for a workstation have no prepared run, so they branch off before the check
    // for a missing one.
    if (window.targetId != 0 && exportProjects.size() > 1)
    {
        confirmBatchExport();
        return;
    }
    const auto reason = missingRunReason (window.targetId, exportProjects, dawExportRun != nullptr);
    if (reason.isNotEmpty())
    {
        notice (reason);
        return;
    }
    startBulkExport();
}

// Starts the run that fits the target and does nothing if it cannot. The status and the running
// state change only after a successful start, so a failed one leaves the panel as it was.
void ExportHost::startBulkExport()
{
    if (exportProjects.empty() || !exportFolder.isDirectory() || bulkExportRun != nullptr)
        return;
    if (window.targetId != 0)
    {
        if (exportProjects.size() > 1)
        {
            startBatchExport();
            return;
        }
        if (dawExportRun == nullptr)
            return;
        // Attached before the start, so the watcher does not miss the first steps.
        if (runWatcher)
            dawExportRun->watchProgress (runWatcher);
        if (!dawExportRun->start())
            return;
    }
    else
    {
        BulkExportOptions options;
        // Index 1 exports single tracks. Samples apply only without it, combined MIDI and audio
        // tracks only with it: with all three switches on, index 1 gives no samples but both of
        // the others.
        const bool tracks = window.exportAsIndex() == 1;
        options.midi = window.midiSwitch().isOn();
        options.samples = !tracks && window.samplesSwitch().isOn();
        options.masters = window.mastersSwitch().isOn();
        options.folderPerProject = window.folderPerProject;
        options.tracks = tracks;
        options.combinedMidi = tracks && window.allInOneSwitch().isOn();
        options.audioTracks = tracks && window.audioSwitch().isOn();
        const auto databaseFile = parts.store.databaseFile();
        bulkExportRun = std::make_unique<BulkExportRun> (databaseFile, exportProjects, options, exportFolder,
                                                         databaseFile.getParentDirectory(), audioTrackRenderer());
        if (!bulkExportRun->startOnce())
        {
            // A run that did not start must go, because its mere existence counts as a running
            // export and would also block the next start.
            bulkExportRun.reset();
            return;
        }
    }
    window.setStatus (TRANS ("Preparing export"), 0.0, false);
    refreshIdle();
}

void ExportHost::confirmBatchExport()
{
    // Only a stored "0" skips the question; a setting that was never written asks.
    if (settings.read ("ask_before_batch_export") == "0")
    {
        startBatchExport();
        return;
    }
    // Shared by the dialog and its callback, so the toggle can still be read when the answer
    // arrives.
    auto extra = std::make_shared<BatchConfirmContent>();
    DialogSetup dialog;
    dialog.title = TRANS ("Export COUNT projects as FORMAT?")
                     .replace ("COUNT", juce::String ((int) exportProjects.size()))
                     .replace ("FORMAT", TRANS (targetName()));
    dialog.message = TRANS ("This can take a long time. With copied samples every project needs its own space, often "
                          "many gigabytes in total.")
                   + "\n\n"
                   + TRANS ("Free on the target drive: SIZE")
                         .replace ("SIZE", interfaceSizeText (exportFolder.getBytesFreeOnVolume()))
                   + "\n\n" + TRANS ("You can stop at any time. Finished projects stay.");
    dialog.confirmText = TRANS ("Export");
    dialog.cancelText = TRANS ("Cancel");
    dialog.content = extra;
    std::weak_ptr<bool> living = alive;
    SarnikDialog::show (&parts.owner, std::move (dialog), [this, living, extra] (int result)
                        {
                            // Only the confirm button gives 1. After a cancel the toggle is not
                            // looked at, so the question returns next time even if it was switched
                            // on.
                            if (result != 1 || living.expired())
                                return;
                            if (extra->toggle.isOn())
                                settings.write ("ask_before_batch_export", "0");
                            startBatchExport();
                        });
}

void ExportHost::startBatchExport()
{
    // Repeats the conditions of the button, since the folder can vanish while the question is
    // open. A second batch is refused as long as the first one exists.
    if (batchExportRun != nullptr || exportProjects.size() < 2 || !exportFolder.isDirectory() || window.targetId == 0)
        return;
    const auto& rows = parts.logic.libraryTab().projectRows();
    std::vector<BatchExportEntry> entries;
    for (const auto& entry : exportProjects)
    {
        const auto row = rows.findByKey (entry.key);
        // A project no longer found in the table stays in the batch with id 0, a general name and
        // an empty path, so the batch has as many entries as the scope has projects.
        entries.push_back ({ rows.idOfKey (entry.key).value_or (0), entry.key,
                             row ? row->name : TRANS ("Project"), row ? row->path : juce::String() });
    }
    // A run prepared for one project has no part in a batch; the batch gets its folder, format and
    // options directly.
    dawExportRun.reset();
    const auto databaseFile = parts.store.databaseFile();
    batchExportRun = std::make_unique<sarnikExportRun::BatchRun> (
        databaseFile, std::move (entries), exportFolder, databaseFile.getParentDirectory(),
        (ExportFormat) exportTargetById (window.targetId).format, window.copySamples,
        exportInstrumentOfCard (window, window.targetId, parts.pluginOverview, instruments.get()), audioTrackRenderer());
    // Set before the thread starts, so the run does not read the option while it is being changed.
    batchExportRun->useStartTempo (window.startTempoSwitch().isOn());
    batchExportRun->startThread();
    // A batch can end before this line is reached. It is dropped only if its thread is not running
    // and it has not finished either, so a very short batch still gets its report.
    if (!batchExportRun->isThreadRunning() && !batchExportRun->progressSnapshot().finished)
    {
        batchExportRun.reset();
        return;
    }
    window.setStatus (TRANS ("Preparing export"), 0.0, false);
    refreshIdle();
}

void ExportHost::stopRuns()
{
    // Only asks the runs to stop. The objects stay, so the next progress look can show the report
    // of what was done before the stop.
    for (juce::Thread* run : std::initializer_list<juce::Thread*> { dawExportRun.get(), batchExportRun.get(),
                                                                     bulkExportRun.get() })
        if (run != nullptr)
            run->signalThreadShouldExit();
}

bool ExportHost::showDawExportProgress()
{
    // A run that is prepared but not started is not progress; false lets the caller go on to the
    // bulk run.
    if (!dawRunStarted())
        return false;
    const auto result = dawExportRun->resultSnapshot();
    if (!result.done)
    {
        // The subtitle names the project only when there is exactly one in scope.
        if (const auto name = oneProjectName())
            window.subtitle = *name;
        const auto progress = dawExportRun->progressSnapshot();
        window.setStatus (TRANS ("Exporting"), exportProgressFraction (progress), false);
        window.setStations (stationsFromSteps (exportStepRows (progress, window.copySamples)),
                            TRANS ("Run time TIME").replace ("TIME", exportDurationText (dawExportRun->elapsedMs())));
        return true;
    }
    // A cancelled or failed export is not counted as a use of the format.
    if (!result.cancelled && result.error.isEmpty())
        parts.usageReport.countUsageFeature (usageNameOf (exportTargetById (window.targetId).format), 1);
    window.showReport (dawExportSummary (result, targetName(), oneProjectName(), (int) exportProjects.size()));
    // Dropping the run ends the export for exportRunning. The report above was built from a copy
    // of the result.
    dawExportRun.reset();
    return true;
}

bool ExportHost::showBatchExportProgress()
{
    if (batchExportRun == nullptr)
        return false;
    const auto state = batchExportRun->progressSnapshot();
    if (!state.finished)
    {
        // The index can lie outside the rows when no project is being worked on; the subtitle is
        // then empty.
        const bool hasCurrent = state.currentIndex >= 0 && state.currentIndex < (int) state.rows.size();
        window.subtitle = hasCurrent ? state.rows[(size_t) state.currentIndex].name : juce::String();
        window.setProjectRows (batchListRows (state, false, window.copySamples, juce::Time::getMillisecondCounter()));
        const auto line = batchExportStatus (state);
        window.setStatusDetail (line.text, line.fraction, false, line.detail);
        return true;
    }
    // Projects exported with gaps count as well as complete ones: of five rows with three
    // complete, one with gaps and one in another state, four are counted.
    const int counted = countRowsWithStatus (state.rows, BatchRowStatus::withGaps)
                        + countRowsWithStatus (state.rows, BatchRowStatus::complete);
    parts.usageReport.countUsageFeature (usageNameOf (exportTargetById (window.targetId).format), counted);
    auto summary = batchExportSummary (state, targetName(), window.copySamples, juce::Time::getMillisecondCounter());
    // The live list is cleared before the report takes its place; the summary was made from the
    // snapshot and does not need it.
    window.setProjectRows ({});
    window.showReport (std::move (summary));
    batchExportRun.reset();
    return true;
}

void ExportHost::showBulkExportProgress()
{
    // At most one kind is shown for each call: the batch first, then the single run, and the bulk
    // run only when neither of them had anything to show.
    const bool handled = showBatchExportProgress() || showDawExportProgress();
    if (!handled && bulkExportRun != nullptr)
    {
        const auto progress = bulkExportRun->progressSnapshot();
        if (!progress.finished)
        {
            const auto line = bulkExportStatus (progress);
            window.setStatusDetail (line.text, line.fraction, false, line.detail);
        }
        else
        {
            window.showReport (bulkExportSummary (progress, oneProjectName(), (int) exportProjects.size()));
            // Destroyed only after its report is shown, since exportRunning would otherwise turn
            // false too early.
            bulkExportRun.reset();
        }
    }
    // Comes last, because a run that finished in this call has been dropped by now and the new
    // state has to be passed on.
    parts.logic.setExportRunning (exportRunning());
}
} // namespace sarnik
