/*
 * Keeps one project open over the library's detail area and moves between it and the project
 * table. A load stores the wanted uid in openUid, hands the read to ProjectViewLoad, and gets the
 * answer in projectViewLoaded, which fills the detail view, the sample waves and the players.
 * openUid names the project asked for, shownUid the one last drawn, and projectLoaded tells
 * whether the drawn data can be shown again without a read. startPlayback has to run before a
 * result lands, because projectViewLoaded uses the players without testing for them.
 */
#include "Window/ProjectHost.h"

#include "App/Content/Library/ProjectActions.h"
#include "App/Content/MainContentController.h"
#include "Core/Database/LibraryStore.h"
#include "Core/Model/GeneralMidi.h"
#include "Core/Platform/WorkerPool.h"
#include "Window/PluginOverview.h"
#include "Window/SampleWaveProbe.h"
#include "UI/Controls/SarnikButton.h"
#include "UI/Controls/SarnikTabBar.h"
#include "UI/Views/Library/LibraryView.h"

#include <utility>

namespace sarnik
{
namespace
{
void log (const juce::String& text)
{
    juce::Logger::writeToLog (text);
}
} // namespace

/** Keeps the detail view over the whole of the library view's detail area. */
class ProjectHost::DetailHost : private juce::ComponentListener
{
public:
    DetailHost (juce::Component& area, juce::Component& view) : host (area), shown (view)
    {
        host.addAndMakeVisible (shown);
        host.addComponentListener (this);
        // The listener hears later changes only, so the first size is set by hand.
        shown.setBounds (host.getLocalBounds());
    }
    // The area is not owned here and would otherwise keep a pointer to a listener that is gone.
    ~DetailHost() override
    {
        host.removeComponentListener (this);
        host.removeChildComponent (&shown);
    }

private:
    // Local bounds start at 0, 0, so an area of 800 by 600 placed at 200, 40 still gives the view
    // 0, 0, 800, 600.
    void componentMovedOrResized (juce::Component&, bool, bool) override { shown.setBounds (host.getLocalBounds()); }

    juce::Component& host;
    juce::Component& shown;
};

// No players exist yet, so the handlers connected here touch only the parts and the detail view.
// What needs players is connected in startPlayback.
ProjectHost::ProjectHost (Parts needed) : parts (std::move (needed))
{
    detailView = std::make_unique<ProjectDetailView>();
    // Declared after detailView as well, so it is destroyed first and takes the view out of the
    // area while the view still exists.
    detailHost = std::make_unique<DetailHost> (parts.library.projectDetail(), *detailView);
    connectBack();
    connectArrangementDetails();
    keepTableColumns();
}

// Defaulted here and not in the header, because the unique_ptr to DetailHost needs the complete
// class to delete it.
ProjectHost::~ProjectHost() = default;

void ProjectHost::startPlayback()
{
    players = std::make_unique<ProjectPlayback> (parts.port, parts.logic.shell, *detailView, parts.anchor,
                                                 Players::deviceTypeFromEnvironment());
    players->showPlayingKey = [this] (const juce::String& key) { parts.highlightPlayingSample (key); };
    // A list read before the players existed still gives them its chosen masters.
    const auto& chosen = parts.logic.libraryTab().uidToMaster();
    players->masters().setChosenMasters ({chosen.begin(), chosen.end()});
    players->masters().onMasterChoiceSaved = [this] { parts.loadProjectList(); };
    // These three connections install handlers that use the players, so they follow the players'
    // creation.
    connectTabChanges();
    connectTableMasters();
    connectSoundPicker();
    // Takes a reference to the players, which is why stopPlayback resets this object before them.
    clipPreview = std::make_unique<ClipPluginPreviewHost> (
        parts.store.dataFolder(), parts.port.databaseFile(),
        [&overview = parts.pluginOverview] { return overview.installedPluginList(); }, *players, detailView->clipsPage());
}

void ProjectHost::connectBack()
{
    detailView->setBackTitle (TRANS ("Project library"));
    detailView->onBack = [this] { goBack(); };
}

void ProjectHost::connectArrangementDetails()
{
    auto& settings = parts.logic.library;
    auto& arrangement = detailView->arrangementView();
    // Anything except "0" opens the details, so an empty setting leaves them open.
    arrangement.setDetailsOpen (settings.read ("arrangement_detail_open") != "0");
    // Capturing the local reference binds to the library object behind it, so the handler stays
    // valid after this function returns.
    arrangement.onDetailsOpenChanged = [&settings] (bool open)
    { settings.write ("arrangement_detail_open", open ? "1" : "0"); };
    // Without details, or without texts for this clip, the panel is emptied so that it does not go
    // on showing the clip selected before.
    arrangement.onClipSelected = [this] (std::int64_t clipKey)
    {
        const auto* details = detailView->details();
        if (const auto texts = details != nullptr ? details->clipTexts (clipKey) : std::nullopt)
            detailView->arrangementView().setClipDetails (*texts);
        else
            detailView->arrangementView().clearClipDetails();
    };
    arrangement.onSelectionCleared = [this] { detailView->arrangementView().clearClipDetails(); };
}

void ProjectHost::keepTableColumns()
{
    // The MIDI and import notes tables keep their columns and sort across runs.
    const auto keepColumns = [this] (auto& table, const juce::String& key)
    {
        auto& controller = parts.logic;
        // Restored before the handler below is attached, so changes reported during the restore
        // are not written back. An empty state leaves the table's own columns.
        if (const auto state = controller.library.read (key); state.isNotEmpty())
            table.restoreColumns (state);
        table.onColumnStateChanged = [&controller, key] (const juce::String& state)
        {
            // Changes that arrive while the controller restores are not saved, so they can't
            // replace the stored state.
            if (!controller.isRestoring())
                controller.library.write (key, state);
        };
    };
    // Each table has its own key, so the two layouts don't overwrite each other.
    keepColumns (detailView->clipsPage(), "clips_table_header");
    keepColumns (detailView->notesPage(), "findings_table_header");
}

void ProjectHost::connectTabChanges()
{
    // The capture moves the earlier handler out before the assignment replaces it, so both run:
    // the players first, then the earlier one. A second call of this function would add a second
    // layer.
    detailView->onTabChanged = [this, earlier = std::move (detailView->onTabChanged)] (int tab)
    {
        players->tabChanged();
        if (earlier)
            earlier (tab);
    };
}

void ProjectHost::connectTableMasters()
{
    auto& projects = parts.library.projectTable();
    projects.onMasterNeeded = [this] (ProjectRow& row)
    {
        const auto& ids = parts.logic.libraryTab().uidToId();
        const auto id = ids.find (row.key);
        // A row whose key has no entry in the list is still looked up, with 0 as its id.
        return players->masters().findMaster (row, id != ids.end() ? id->second : 0);
    };
    projects.isMasterWorkPending = [this] { return players->masters().isLookupPending(); };
    projects.onPlayMaster = [this] (const ProjectRow& row) { players->masters().playTableMaster (row.key); };
    projects.onSeekMaster = [this] (const ProjectRow& row, double at) { players->masters().seekTableMaster (row.key, at); };
    // The optional is split into a value and a flag: 0.25 becomes {0.25, true}, and no fraction
    // becomes {0.0, false}, which differs from a real position at the start.
    players->masters().showTableState = [this] (const juce::String& uid, std::optional<double> fraction,
                                      const juce::String& label) {
        parts.library.projectTable().setPlayingState (uid, {fraction.value_or (0.0), fraction.has_value()},
                                                              label);
    };
}

void ProjectHost::connectSoundPicker()
{
    // The sound of played clips: Auto, Drums, or one General MIDI program.
    juce::StringArray sounds{TRANS ("Auto"), TRANS ("Drums")};
    // The programs follow the two fixed entries, so program 0 sits at index 2 and program 127 at
    // index 129.
    for (int program = 0; program < 128; ++program)
        sounds.add (juce::String (std::string (generalMidiProgramName (program))));
    auto& picker = parts.soundPicker;
    picker.setItems (sounds, 0);
    picker.onChange = [this] (int index) {
        // Index 0 or below gives mode 0, index 1 gives mode 1, and the rest give mode 2 with the
        // two fixed entries taken off: index 26 becomes program 24.
        players->setClipVoicing (index <= 0 ? 0 : index == 1 ? 1 : 2, std::max (0, index - 2));
    };
}

void ProjectHost::showProject (const juce::String& uid)
{
    auto& tab = parts.logic.libraryTab();
    auto& library = parts.library;
    // The return point is stored only when coming from the table. Going from project A straight on
    // to B keeps the table state and the selection that belong to A.
    if (!library.isDetailVisible())
    {
        tab.returnPoint.projectKey = uid;
        tab.returnPoint.search = library.libraryBar().searchEditor().getText();
        tab.returnPoint.sectionKey = tab.sectionKey();
        tab.returnPoint.removed = tab.isShowingRemoved();
        tab.returnPoint.folder = tab.section() == LibrarySection::folder ? tab.sectionKey() : juce::String();
        // Cleared here, so markOpenedFromStudio has to be called after this method to have an
        // effect.
        tab.returnPoint.fromFilterStudio = false;
    }
    // The uid alone is not enough: after a failed read or forgetShownProject it still matches, but
    // projectLoaded is false and the project is read again.
    if (uid == openUid && projectLoaded)
    {
        // Already shown: nothing is read again, the tab, zoom and scroll stay.
        detailView->setNotice ({});
        library.setDetailOpen (true);
        detailView->setBackTitle (returnPointLabel (tab.returnPoint));
        players->takeOverTablePreview (uid);
        // Shown again before a reload landed: the reload probes the shown view.
        readAgainWhileClosed = false;
        parts.sampleWaves.resume();
        return;
    }
    loadProjectView (uid);
    detailView->setBackTitle (returnPointLabel (tab.returnPoint));
    // Comes after loadProjectView, which opens the detail area, since a component that is not
    // visible can't take the focus.
    detailView->grabKeyboardFocus();
}

juce::String ProjectHost::nameOf (const juce::String& uid)
{
    if (const auto row = parts.logic.libraryTab().projectRows().findByKey (uid); row && row->name.isNotEmpty())
        return row->name;
    return uid;
}

void ProjectHost::showNameOnly (const juce::String& uid, const juce::String& error)
{
    log ("Project view | could not be loaded | " + error);
    afterLoad = nullptr;
    detailView->showNameOnly (nameOf (uid), error);
    detailView->masterStrip().setWaveform (nullptr);
    // openUid stays set, so opening the same project again skips the shortcut in showProject and
    // tries a new read.
    projectLoaded = false;
    parts.sampleWaves.stop();
}

void ProjectHost::loadProjectView (const juce::String& uid)
{
    // The empty step also replaces one still waiting from an earlier load.
    loadProjectView (uid, nullptr);
}

void ProjectHost::loadProjectView (const juce::String& uid, std::function<void()> afterShown)
{
    afterLoad = std::move (afterShown);
    readAgainWhileClosed = false;
    auto& tab = parts.logic.libraryTab();
    if (uid != openUid)
        parts.closeSampleLocateBox();
    const auto name = nameOf (uid);
    // Set before the read starts, because projectViewLoaded compares against it. If A is asked for
    // and then B, a late result for A finds B here and is dropped.
    openUid = uid;
    projectLoaded = false;
    parts.lanesChanged();
    parts.library.setDetailOpen (true);

    const auto id = tab.uidToId().find (uid);
    if (id == tab.uidToId().end())
    {
        showNameOnly (uid, "Projekt nicht gefunden: " + uid);
        return;
    }
    // Made on the first load that finds its project, so other methods test it for null.
    if (viewLoad == nullptr)
        viewLoad = std::make_unique<ProjectViewLoad> (parts.store.databaseFile(),
                                                      [this] (ProjectViewResult&& result)
                                                      { projectViewLoaded (std::move (result)); });
    detailView->showLoading (name);
    viewLoad->load (uid, id->second);
}

void ProjectHost::reloadProjectView()
{
    if (openUid.isEmpty() || viewLoad == nullptr)
        return;
    const auto& ids = parts.logic.libraryTab().uidToId();
    const auto id = ids.find (openUid);
    if (id == ids.end())
    {
        // The open project was removed or deleted meanwhile: back to the table, no message.
        parts.closeSampleLocateBox();
        // With the uid cleared, a result still on its way for the removed project no longer
        // matches and is ignored.
        openUid.clear();
        projectLoaded = false;
        parts.sampleWaves.stop();
        parts.library.setDetailOpen (false);
        return;
    }
    // The shown data stays until the new arrives; the view keeps its tab, and the focus stays where it is.
    afterLoad = nullptr;
    // Stopped waves mean the view was closed, as after cancelPreviewWork. The flag tells
    // projectViewLoaded not to start them yet.
    readAgainWhileClosed = parts.sampleWaves.isStopped();
    // projectLoaded is left alone, so showProject can still bring back the old data at once while
    // this read runs.
    viewLoad->load (openUid, id->second);
}

// openUid and projectLoaded are kept, so showProject can reopen the same project without a read
// and resume the waves.
void ProjectHost::cancelPreviewWork()
{
    parts.lanesChanged();
    parts.sampleWaves.stop();
    parts.library.setDetailOpen (false);
}

void ProjectHost::projectViewLoaded (ProjectViewResult&& result)
{
    if (result.uid != openUid)
        return;
    if (result.error.isNotEmpty())
    {
        showNameOnly (result.uid, result.error);
        return;
    }
    const bool another = result.uid != shownUid;
    // The lanes are built afresh, perhaps from changed data: renders of the old ones no longer hold.
    parts.lanesChanged();
    detailView->showProject (result.details);
    detailView->setHeadOption (!parts.port.sampleFolders().isEmpty());
    auto& arrangement = detailView->arrangementView();
    // Reading the same project again keeps the user's zoom. Scroll position, highlight and clip
    // details are reset in both cases, since they refer to the old lanes.
    if (another)
        arrangement.setZoom (1.0);
    arrangement.scrollTo (0, 0);
    arrangement.setHighlightedClip (0);
    arrangement.clearClipDetails();
    // The exchange reads the flag and clears it in one step: a normal load passes true, a reload
    // behind a closed view passes false once.
    parts.sampleWaves.probe (result, !std::exchange (readAgainWhileClosed, false));
    if (result.tempoError.isNotEmpty())
        log ("Arrangement | tempo map not read | " + result.tempoError);
    log ("Project view | loaded | ms " + juce::String (juce::roundToInt (result.elapsedMs)) + " | " +
         juce::String ((int)result.data->clipFacts.size()) + " clips");
    shownUid = result.uid;
    // Set before the players and the waiting step run, so code they call already finds the project
    // loaded.
    projectLoaded = true;
    parts.pluginOverview.projectShown (result.details);
    const auto row = parts.logic.libraryTab().projectRows().findByKey (result.uid);
    players->projectOpened (result, row ? row->path : juce::String());
    // The data is moved away here, so the probe, the log line and projectOpened, which read it,
    // must stay above.
    WorkerPool::discard (std::move (result.data));
    parts.projectActions().recordOpening (result.uid);
    parts.logic.library.write ("last_project_uid", result.uid);
    parts.samplesShown();
    // The member is emptied before the call, so a step that starts another load with its own step
    // does not have that one wiped afterwards.
    if (auto then = std::exchange (afterLoad, nullptr))
        then();
}

void ProjectHost::markOpenedFromStudio()
{
    auto& point = parts.logic.libraryTab().returnPoint;
    point.fromFilterStudio = true;
    // The title is made from the return point, so it is set again after the flag changes.
    detailView->setBackTitle (returnPointLabel (point));
}

void ProjectHost::goBack()
{
    auto& point = parts.logic.libraryTab().returnPoint;
    if (!point.fromFilterStudio)
    {
        returnToTable();
        return;
    }
    // The library below shows its table again when the user comes back to it.
    point.fromFilterStudio = false;
    parts.library.setDetailOpen (false);
    parts.mainTabs.setCurrentTab (1);
}

void ProjectHost::returnToTable()
{
    auto& library = parts.library;
    library.setDetailOpen (false);
    // This is the project opened from the table, which need not be the one open now: after A and
    // then B, row A is selected. An empty key leaves the selection as it is.
    const auto& key = parts.logic.libraryTab().returnPoint.projectKey;
    if (key.isNotEmpty())
        library.projectTable().selectProject (key);
    library.projectTable().grabKeyboardFocus();
}
} // namespace sarnik
