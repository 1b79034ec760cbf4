#pragma once

// The open project inside the library view: the detail view over the library's
// detail area, the read of a project's view data behind a worker, showing it,
// reading it again after a change and the way back to the table; and the
// project's players, which the table's master cells and the header's sound
// picker reach.

#include "App/ProjectView/ProjectViewLoad.h"
#include "UI/Views/ProjectDetail/ProjectDetailView.h"
#include "Window/ClipPluginPreviewHost.h"
#include "Window/OpenProject.h"
#include "Window/ProjectPlayback.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace sarnik
{
class LibraryStore;
class LibraryView;
class MainContentController;
class ProjectActions;
class PluginOverview;
class SampleWaveProbe;
class SarnikChoice;
class SarnikTabBar;
class StoreLibraryPort;

class ProjectHost : public OpenProject
{
public:
    /** What the host reaches around it; the parts made after it come through their getters. */
    struct Parts
    {
        LibraryStore& store;
        StoreLibraryPort& port;
        MainContentController& logic;
        LibraryView& library;
        SarnikChoice& soundPicker;
        SarnikTabBar& mainTabs;
        /** Where the players' boxes and menus open. */
        juce::Component& anchor;
        SampleWaveProbe& sampleWaves;
        PluginOverview& pluginOverview;
        /** Reads the project list again and shows the table. */
        std::function<bool()> loadProjectList;
        /** The sample locating's side, made after the host: the locate box marks the sample
            that plays, closes when another project opens, and hears that the project shows. */
        std::function<void (const juce::String&)> highlightPlayingSample;
        std::function<void()> closeSampleLocateBox;
        std::function<void()> samplesShown;
        /** The lanes are built afresh or leave the view: renders of the old ones no longer hold. */
        std::function<void()> lanesChanged;
        /** The library menus' project actions, which record each opening. */
        std::function<ProjectActions&()> projectActions;
    };

    /** Puts the detail view into the library view's detail area. */
    explicit ProjectHost (Parts parts);
    ~ProjectHost() override;

    /** Makes the players and connects them to the detail view, the table and the header. */
    void startPlayback();
    /** Before the content goes: no load result arrives any more. */
    void stopLoading() { viewLoad.reset(); }
    /** Before the content goes, after the load: the players, which draw into the views, and
        before them the clip preview that plays through them. */
    void stopPlayback()
    {
        clipPreview.reset();
        players.reset();
    }

    /** Opens the project in the detail view; the project already shown opens at once. */
    void showProject (const juce::String& uid);
    /** Reads the project's view data and shows it; the project already shown is read again. */
    void loadProjectView (const juce::String& uid);
    /** As above; once this project's data is shown, runs the step after, once. Only the newest
        load's step runs: another load, a failed read or a project not found drops it. */
    void loadProjectView (const juce::String& uid, std::function<void()> afterShown);
    /** The project was opened from the filter studio: the back action returns there. */
    void markOpenedFromStudio();
    /** The view's back action: to the filter studio when the project was opened from there,
        else back to the table. */
    void goBack();
    /** The open project again after its stored data changed; a project gone meanwhile closes the view. */
    void reloadProjectView();
    /** Shows the project table instead of the detail view; the open project stays known. */
    void cancelPreviewWork();
    /** Back to the project table, with the project opened from there selected. */
    void returnToTable();

    ProjectDetailView& view() override { return *detailView; }
    ProjectPlayback& playback() override { return *players; }
    ProjectPlayback* playbackIfMade() override { return players.get(); }
    /** The clip heard through its track's plugin; none before the players are made. */
    ClipPluginPreviewHost* clipPluginPreviewIfMade() { return clipPreview.get(); }
    const juce::String& openProjectUid() const override { return openUid; }
    bool isProjectLoaded() const override { return projectLoaded; }
    /** The view showed something else (the tour's example): the open project is read again
        when it is opened next. */
    void forgetShownProject() { projectLoaded = false; }
    bool isProjectLoading() const { return viewLoad != nullptr && viewLoad->isLoading(); }

private:
    class DetailHost;

    void connectBack();
    void connectArrangementDetails();
    void keepTableColumns();
    void connectTabChanges();
    void connectTableMasters();
    void connectSoundPicker();
    void projectViewLoaded (ProjectViewResult&& result);
    /** The project's name in the list, else its uid. */
    juce::String nameOf (const juce::String& uid);
    /** The view shows only the name and why the project could not be read. */
    void showNameOnly (const juce::String& uid, const juce::String& error);

    Parts parts;
    // The load goes first at the end, so no result arrives at a view being taken down.
    std::unique_ptr<ProjectDetailView> detailView;
    std::unique_ptr<DetailHost> detailHost;
    std::unique_ptr<ProjectViewLoad> viewLoad;
    // The players go before the views they draw into.
    std::unique_ptr<ProjectPlayback> players;
    // Before the players it plays through.
    std::unique_ptr<ClipPluginPreviewHost> clipPreview;
    juce::String openUid;
    juce::String shownUid;
    bool projectLoaded = false;
    /** The step after the load in flight; none when nothing waits. */
    std::function<void()> afterLoad;
    /** A reload of a project whose view was closed: its waveforms wait until it is shown again. */
    bool readAgainWhileClosed = false;
};
} // namespace sarnik
