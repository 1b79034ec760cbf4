#pragma once

// The one component inside the main window: it owns the four main views behind
// the tab bar, the header with its controls, and the background work of the
// library; it decides the first screen from the library start's outcome and
// takes everything down in a fixed order. Its logic sits in the headless
// MainContentController; this class holds the views and applies the results.

#include "App/Content/Library/LocationCommand.h"
#include "App/Content/Library/ProjectActions.h"
#include "App/Content/MainContentController.h"
#include "App/ProjectView/ProjectViewLoad.h"
#include "App/ProjectView/SampleWaveforms.h"
#include "App/ProjectView/SystemOpener.h"
#include "App/Usage/UsageRecorder.h"
#include "Core/Export/SavedFiles.h"
#include "Core/Platform/PluginFolders.h"
#include "Core/Plugins/InstalledPluginList.h"
#include "UI/Controls/SarnikButton.h"
#include "UI/Controls/SarnikTabBar.h"
#include "UI/Views/Library/LibraryView.h"
#include "UI/Views/Library/ReadingProgress.h"
#include "UI/Views/ProjectDetail/ProjectDetailView.h"
#include "UI/Views/Settings/SettingsWindow.h"
#include "Window/AudioTrackDrag.h"
#include "Window/FileDragOut.h"
#include "Window/FileReveal.h"
#include "Window/HeaderLayout.h"
#include "Window/ProjectPlayback.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>

class LibraryStore;

namespace sarnik
{
class MainContent : public juce::Component,
                    public juce::FileDragAndDropTarget,
                    public juce::DragAndDropContainer,
                    private juce::Timer
{
public:
    MainContent (::LibraryStore& store, PlatformShell& shell, bool lastRunUnclean);
    ~MainContent() override;

    std::function<void()> onChooseFolders;
    std::function<void (double)> onUiScaleChosen;

    void showUiScale (double scale);
    void openImportFolder (const juce::File& folder);
    void openImportDialogIfEmpty();
    void addImportFolders (const juce::Array<juce::File>& folders);
    bool loadProjectList();
    void searchLibrary (const juce::String& text);
    static int titleAreaWidth (bool logoShown);
    void updateBusyTimer();
    bool isIdle() const { return controller.isIdle(); }

    void showMainTab (int index);
    void layoutHeader (juce::Rectangle<int> area);
    void setTooltipsEnabled (bool on);
    void setSearchWhileTyping (bool on);
    void setMotion (bool waves, bool notes);

    /** The steps after the window has appeared; of later builds, these do nothing yet. */
    void maybeStartTour() {}
    void connectLibraryUpdateControls() {}
    void retryUnreadFolders() {}
    /** Asks for the usage consent once the library holds a project; while the window is busy it only
        marks the question as postponed. */
    void askUsageConsent();

    // The usage report (MainContentUsage.cpp).
    /** Creates the usage recorder when the library is open, replacing an earlier one. */
    void createUsageRecorder();
    /** Counts a feature through the recorder, when there is one. */
    void countUsageFeature (const juce::String& name, int n);
    /** Counts a finished library update's outcomes for the report. */
    void countScanOutcomes (const FolderScan::Progress& progress);
    /** Writes usage_preview.json in the data folder and opens it. */
    void showUsagePreview();
    UsageRecorder* usageRecorder() const { return usage.get(); }
    bool isConsentPromptPending() const { return consentPromptPending; }

    /** Stops a running library read for the quit (waits up to 5 s). */
    void stopScanAtQuit();

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseUp (const juce::MouseEvent& event) override;
    juce::MouseCursor getMouseCursor() override;
    bool keyPressed (const juce::KeyPress& key) override;

    bool isInterestedInFileDrag (const juce::StringArray& paths) override;
    void fileDragEnter (const juce::StringArray& paths, int x, int y) override;
    void fileDragExit (const juce::StringArray& paths) override;
    void filesDropped (const juce::StringArray& paths, int x, int y) override;
    void paintOverChildren (juce::Graphics& g) override;
    bool isDragHovering() const { return dragHover; }
    bool isDragRefused() const { return dragRefused; }
    /** Set around the drags of files the program starts itself. */
    bool ownDragActive = false;

    SarnikTabBar& mainTabs() { return tabBar; }
    SarnikChoice& scaleChoice() { return uiScaleChoice; }
    LibraryView& libraryView() { return library; }
    ReadingProgressChip& readingChip() { return chip; }
    MainContentController& logic() { return controller; }
    LibraryTabController& libraryTab() { return controller.libraryTab(); }
    const HeaderLayout& headerLayout() const { return header; }
    juce::Rectangle<int> titleArea() const { return titleRect; }
    bool hasTooltipWindow() const { return tooltipWindow != nullptr; }

    static constexpr int headerHeight = 44;

    /** Opens the project in the detail view; the project already shown opens at once. */
    void showProject (const juce::String& uid);
    /** Reads the project's view data and shows it; the project already shown is read again. */
    void loadProjectView (const juce::String& uid);
    /** The open project again after its stored data changed; a project gone meanwhile closes the view. */
    void reloadProjectView();
    /** Shows the project table instead of the detail view; the open project stays known. */
    void cancelPreviewWork();
    /** Back to the project table, with the project opened from there selected. */
    void returnToTable();
    ProjectDetailView& projectDetailView() { return *detailView; }
    const juce::String& openProjectUid() const { return openUid; }
    bool isProjectLoaded() const { return projectLoaded; }
    bool isProjectLoading() const { return viewLoad != nullptr && viewLoad->isLoading(); }
    ProjectPlayback& playback() { return *players; }
    /** The waveform probing of the shown project's samples; none before the first project. */
    const SampleWaveforms* sampleWaveforms() const { return sampleWaves.get(); }
    /** Files the waveforms that arrived into the samples and instruments views (every timer tick). */
    void collectSampleWaveforms();

    // The project actions and the library tab's menus.
    /** The project menu at the screen point; (0, 0) is the library view's centre. */
    void openProjectMenu (const juce::StringArray& uids, juce::Point<int> screen, const juce::String& folderPath);
    juce::PopupMenu showProjectMenu (const juce::StringArray& uids, const juce::String& folderPath);
    void onMenuResult (int id, const ProjectMenuSelection& selection);
    /** 0 read again, 1 show in Explorer, 2 remove, 4 change location, 5 export. */
    void runFolderAction (const juce::String& folderPath, int action);
    void showRemovedMenu (juce::Point<int> screen);
    void showLibraryMenu (juce::Point<int> screen);
    void onLibraryMenuResult (int id);
    void confirmDeleteProjects (const juce::StringArray& uids);
    void confirmDeleteAllRemoved (int count);
    void renameProject (const juce::String& uid);
    void openInWorkstation (const juce::File& file);
    ProjectActions& projectActions() { return *actions; }
    /** "Change location...": the folder chooser for a project (uid) or a library folder. */
    void chooseNewLibraryLocation (const juce::String& uid, const juce::String& folderPath);
    void relocateLibrary (const juce::String& uid, const juce::String& folderPath, const juce::String& chosenPath);

    /** Opens the locate box of a missing sample of the open project. */
    void openSampleLocateBox (const juce::String& sampleKey);
    /** Gives the box its handlers and makes it the open locate box of the sample. */
    void connectSampleLocateBox (const juce::String& sampleKey, SampleLocateBox& box);
    /** Dismisses the locate box and gives up the pending sample choice. */
    void closeSampleLocateBox (bool readChoicesAgain);
    /** The open locate box; null when none. */
    SampleLocateBox* sampleLocateBox();
    /** The sample player's key (loading, else playing): the locate box marks that candidate. */
    void highlightPlayingLocateCandidate (const juce::String& playingKey);
    /** Plays a file to listen to, by its item key ("locate:" and the path of a candidate). */
    std::function<void (const juce::String&)> onListenToFile;

    // The settings window (MainContentSettings.cpp).
    /** Opens the settings window, or brings the open one to the front. */
    void showSettingsWindow();
    /** The settings window at its Samples page. */
    void showSampleFolderSettings();
    /** Gives the open settings window the count of projects a sample folder search reads. */
    void refreshProjectsToReadAgain();
    /** Reads again the projects a change of the sample folders concerns. */
    void searchSampleFoldersAgain();
    /** The open settings window; null when none. */
    SettingsWindow* settingsWindow() const { return settings.get(); }

    // Dragging clips and samples out and saving them as files (MainContentDrags.cpp).
    /** Writes the clip's MIDI file and drags it from the source; the notice text goes to done. */
    void dragClipAsMidi (std::int64_t clipId, juce::Component* source, std::function<void (const juce::String&)> done);
    /** Drags the open project's sample of the key out as a file; an unknown key does nothing. */
    void dragSample (const juce::String& key, juce::Component* source, std::function<void (const juce::String&)> done);
    /** Writes the note lane's stored track as a MIDI file into the "tracks" folder and drags it from the
        source; with prepareOnly nothing happens for a note lane. The file, or empty with the error text set. */
    juce::File dragTrackAsMidi (int lane, juce::Component* source, juce::String& error, bool prepareOnly);
    /** Saves items ("clip:" id or "sample:" key) as files: one through "Save as...", several into a folder. */
    void saveItemsAsFiles (const juce::StringArray& itemKeys);
    /** The layer the file drags go through; tests put a recording one. */
    void setFileDragOut (std::unique_ptr<FileDragOut> layer) { fileDrags = std::move (layer); }
    /** The layer revealed files go through; tests put a recording one. */
    void setFileRevealer (std::unique_ptr<FileRevealer> layer) { revealer = std::move (layer); }
    /** The title and text of the last save result box, for tests. */
    const juce::String& lastSaveResult() const { return lastSaveBox; }
    /** The renders of audio tracks for dragging; none before the first press or drag of an audio lane. */
    AudioTrackDrag* audioTrackDrag() const { return audioDrags.get(); }

    // The installed plugins (MainContentPlugins.cpp).
    /** Brings the views that show install states up to date; starts a check of the installed
        plugins when none has finished yet or when forced, unless one runs. */
    void refreshPluginOverview (bool force);
    /** Takes the list of a finished check and refreshes the open project's views. Message thread. */
    void takeInstalledPlugins (InstalledPluginList list);
    /** The list of the last finished check; none before the first. */
    const std::optional<InstalledPluginList>& installedPluginList() const { return installedPlugins; }
    bool isPluginScanRunning() const { return pluginScanRunning; }
    /** The plugin folders the checks walk; tests put folders of their own. */
    void setPluginFolders (std::shared_ptr<const platform::PluginFolderSystem> folders) { pluginFolders = std::move (folders); }
    /** The layer that opens the written plugin lists; tests put a recording one. */
    void setSystemOpener (std::unique_ptr<SystemOpener> layer) { opener = std::move (layer); }

private:
    void timerCallback() override;
    void interfaceOptions();
    void applyRestoredState (const RestoredUiState& state);
    void decideFirstScreen (bool lastRunUnclean);
    void wireLibrary();
    void showFolderMenu (const juce::String& path, juce::Point<int> screen);
    void wireProjectMenus();
    void wireLibraryRelocation();
    void showMenuAt (juce::PopupMenu menu, juce::Point<int> screen, std::function<void (int)> chosen);
    void dropHintChanged();
    void projectViewLoaded (ProjectViewResult&& result);
    void wireSampleLocating();
    void endSampleLocating();
    void sampleProjectShown();
    void probeProjectSamples (const ProjectViewResult& result);
    /** Drops what is still being probed; a shown project of the same uid probes again when reopened. */
    void stopSampleProbe();
    void wireUsage();
    bool isWindowBusy();
    void wireDrags();
    juce::File clipMidiFile (std::int64_t clipId, const std::function<void (const juce::String&)>& done);
    juce::File sampleFile (const juce::String& key, const std::function<void (const juce::String&)>& done);
    juce::File prepareTrackMidi (const juce::File& file, const juce::String& error, juce::Component* source,
                                 const juce::String& title);
    bool startFileDrag (const juce::File& file, juce::Component& source);
    void showSaveResult (const SaveReport& report);
    /** After each load of the project view: the plugins tab's scan request and the installed list. */
    void wirePluginsTab();
    void installPluginListCallbacks();
    void refreshOpenProjectPlugins();

    class Views;
    class DetailHost;
    class SampleLocating;
    /** Defined beside the class, which the other files do not see. */
    struct SampleLocatingEnd
    {
        void operator() (SampleLocating* locating) const;
    };

    ::LibraryStore& store;
    StoreLibraryPort port;
    MainContentController controller;

    SarnikTabBar tabBar;
    SarnikChoice instrumentPicker;
    SarnikChoice uiScaleChoice;
    juce::Slider volume;
    GearButton gear;
    juce::Image logo;
    bool logoShown = true;
    HeaderLayout header;
    juce::Rectangle<int> titleRect;

    LibraryView library;
    ReadingProgressChip chip;
    std::unique_ptr<Views> views;
    PlaceholderView studio;
    PlaceholderView dna;
    PlaceholderView plugins;

    // The detail view sits inside the library view's detail area; the load
    // goes first at the end, so no result arrives at a view being taken down.
    std::unique_ptr<ProjectDetailView> detailView;
    std::unique_ptr<DetailHost> detailHost;
    std::unique_ptr<ProjectViewLoad> viewLoad;
    std::unique_ptr<ProjectActions> actions;
    std::unique_ptr<LocationCommand> location;
    // The players go before the views they draw into.
    std::unique_ptr<ProjectPlayback> players;
    juce::String openUid;
    juce::String shownUid;
    bool projectLoaded = false;
    bool wasReading = false;
    std::unique_ptr<SampleLocating, SampleLocatingEnd> sampleLocating;
    // The samples' waveforms: the probe, the model they are filed into, and
    // what to ask again when the view is reopened after a stop.
    std::unique_ptr<SampleWaveforms> sampleWaves;
    std::shared_ptr<ProjectDetails> probedDetails;
    SampleWaveRequest probedRequest;
    bool probeStopped = false;

    std::unique_ptr<UsageRecorder> usage;
    bool consentPromptPending = false;

    std::unique_ptr<SettingsWindow> settings;
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    bool dragHover = false;
    bool dragRefused = false;
    std::unique_ptr<FileDragOut> fileDrags = std::make_unique<SystemFileDragOut>();
    std::unique_ptr<FileRevealer> revealer = std::make_unique<SystemFileRevealer> (controller.shell);
    juce::String lastSaveBox;
    std::optional<InstalledPluginList> installedPlugins;
    /** The shown project's model, which the plugin refresh updates in place. */
    std::shared_ptr<ProjectDetails> pluginDetails;
    bool pluginScanRunning = false;
    std::shared_ptr<const platform::PluginFolderSystem> pluginFolders;
    std::unique_ptr<SystemOpener> opener = std::make_unique<ShellSystemOpener> (controller.shell);
    // Near the end, so that a check still running ends before the views are taken down.
    std::unique_ptr<juce::ThreadPool> pluginJobs;
    // Made by the first audio-lane press; it sets states on the arrangement view, so it goes first.
    std::unique_ptr<AudioTrackDrag> audioDrags;
};
} // namespace sarnik
