/*
 * Joins the filter studio's view, its controller and the rest of the main window in both
 * directions. Most view events run the controller's handler and then look whether it awaits
 * results, which starts a short repeating timer. What the controller needs from outside, such as
 * sound, exports and usage counts, goes through Shell, which asks for the players afresh because
 * they come and go apart from the studio. When a clip or sample is first played, Shell also hangs
 * itself into the players' callbacks, so that their progress reaches the studio. The destructor
 * has to undo each connection the constructor made to the view.
 */
#include "Window/StudioWiring.h"

#include "App/Content/MainContentController.h"
#include "App/FilterStudio/FilterStudioController.h"
#include "App/FilterStudio/StudioPlaces.h"
#include "App/Shell/UiStateSettings.h"
#include "UI/Controls/SarnikTabBar.h"
#include "UI/Views/FilterStudio/FilterStudioView.h"
#include "UI/Views/Library/LibraryView.h"
#include "Window/FileExport.h"
#include "Window/PluginOverview.h"
#include "Window/ProjectHost.h"
#include "Window/ProjectPlayback.h"
#include "Window/StudioWiringHost.h"
#include "Window/UsageReporting.h"

namespace sarnik
{
// The controller's way out to the window. It is built before the controller, which takes it by
// reference, and gets the controller back through the studio pointer afterwards. That pointer is
// null until the wiring's constructor body runs and again from the wiring's destructor on, so the
// closures that use it test it first.
class StudioWiring::Shell : public StudioShell
{
public:
    explicit Shell (StudioWiringHost& c) : content (c) {}

    // Clears just the two commands whose closures hold this shell without a guard. The wrapped
    // playback callbacks stay in the players: the clip one holds a SafePointer to the view and not
    // this shell, the sample one tests a weak pointer to alive first. The comparison with followed
    // leaves alone players that this shell has not wired.
    ~Shell() override
    {
        // The players outlive the studio: they must not call back into it.
        if (auto* playback = content.playbackIfMade(); playback != nullptr && playback == followed)
        {
            playback->players().commands.studioHoldsClip = nullptr;
            playback->players().commands.playStudioClip = nullptr;
        }
    }

    /** The controller whose selection a change of the sound picker plays again. */
    FilterStudioController* studio = nullptr;

    // Silences previews, clips and samples alike, and does nothing while there are no players. The
    // wiring calls it too, before a place chosen in the dock takes the user out of the studio.
    void stopPlayers() override
    {
        if (auto* players = content.playbackIfMade())
        {
            players->stopPreviews();
            players->players().clips.stop();
            players->players().samples.stop();
        }
    }

    void refreshPluginOverview() override { content.pluginOverview().refreshPluginOverview (false); }

    // An empty optional becomes null, so the controller can tell "no list" from a list that holds
    // no plugins.
    const InstalledPluginList* installedPlugins() override
    {
        const auto& list = content.pluginOverview().installedPluginList();
        return list.has_value() ? &*list : nullptr;
    }

    void showLibraryToAddProjects() override
    {
        content.mainTabs().setCurrentTab (0);
        // Calling an empty std::function throws, so the library bar's handler is tested before it
        // runs.
        if (content.libraryView().libraryBar().onAddProjects)
            content.libraryView().libraryBar().onAddProjects();
    }

    // The studio plays through the project view's clip player, so only one thing plays at a time.
    juce::String clipOutputError() override
    {
        // Having no players counts as an output error with a text of its own, so an empty answer
        // can only come from the clip player itself.
        auto* players = playersIfMade();
        return players != nullptr ? players->clips.outputError() : juce::String ("No audio output device is available");
    }

    // Without players or with a null programme the request is dropped silently. The player is
    // followed before it starts, so that the first progress it reports already reaches the tiles.
    void playClip (ClipProgrammePtr programme, std::int64_t key, double startSeconds, bool loop) override
    {
        if (auto* playback = content.playbackIfMade(); playback != nullptr && programme != nullptr)
        {
            followPlayer (*playback);
            playback->players().clips.play (std::move (programme), key, startSeconds, loop);
        }
    }

    // Gives 0 when there are no players, which is why studioHoldsClip below accepts only keys
    // above 0.
    std::int64_t playingClip() override
    {
        auto* players = playersIfMade();
        return players != nullptr ? players->clips.playingItem() : 0;
    }

    void stopClip() override
    {
        if (auto* players = playersIfMade())
            players->clips.stop();
    }

    TrackInstrument clipInstrumentChoice (const juce::String& clipName, const juce::String& trackName) override
    {
        // The header's sound picker voices the studio's clips as it voices the project view's.
        if (auto* players = playersIfMade())
            return players->commands.clipInstrumentChoice (clipName, trackName);
        return {};
    }

    void countUsageFeature (const juce::String& feature, int count) override
    {
        content.usageReport().countUsageFeature (feature, count);
    }

    // Stores the text first and then reads the list back into the search field, so the field shows
    // what was stored and not a copy kept here.
    void rememberRecentSearch (const juce::String& text) override
    {
        content.libraryTab().rememberRecentSearch (recentKey, text);
        showRecentSearches();
    }

    void clearRecentSearches() override
    {
        content.libraryTab().clearRecentSearches (recentKey);
        showRecentSearches();
    }

    void closePopupMenus() override { juce::PopupMenu::dismissAllActiveMenus(); }

    // File tiles play through the project view's sample player.
    void playSample (const juce::String& key, std::function<SampleStream()> opener) override
    {
        // As with clips, the callback is wrapped before play starts, and without players nothing
        // happens.
        if (auto* playback = content.playbackIfMade())
        {
            followSamples (*playback);
            playback->players().samples.play (key, std::move (opener), 0.0, false);
        }
    }

    void seekSample (double fraction) override
    {
        if (auto* players = playersIfMade())
            players->samples.seek (fraction);
    }

    void stopSample() override
    {
        if (auto* players = playersIfMade())
            players->samples.stop();
    }

    // Copies the sample player's state in one go, so the caller holds values and no reference into
    // the players. Without players the default-constructed state is returned.
    StudioSamplePlayerState samplePlayerState() override
    {
        StudioSamplePlayerState state;
        if (auto* players = playersIfMade())
        {
            const auto& samples = players->samples;
            state.loadedKey = samples.loadedKey();
            state.loadingKey = samples.loadingKey();
            state.failedKey = samples.failedKey();
            state.failure = samples.errorText();
            state.progress = samples.progress();
            state.lengthSeconds = samples.duration();
        }
        return state;
    }

    // The studio's files go the project view's way out.
    void saveItemsAsFiles (const juce::StringArray& items) override { content.fileExport().saveItemsAsFiles (items); }

    ClipMidiFileResult writeClipMidi (const juce::String& clipName, std::int64_t clipId,
                                      const std::vector<SoundingNote>& notes, std::int64_t lengthTicks,
                                      std::optional<double> tempo, const KnownUsedExpressions& expressions,
                                      const std::function<void (const juce::String&)>& done) override
    {
        return content.fileExport().writeClipMidi (clipName, clipId, notes, lengthTicks, tempo, expressions, done);
    }

    UnpackedSample prepareSampleFile (const juce::File& projectFile, const std::string& sampleKey,
                                      const std::string& entryPath, bool plainFile,
                                      const std::function<void (const juce::String&)>& done) override
    {
        return content.fileExport().unpackSample (projectFile, sampleKey, entryPath, plainFile, done);
    }

private:
    // Remembering, clearing and reading back all use this one key; a change in only one of them
    // would make the field show another list.
    static constexpr const char* recentKey = "studio_recent_searches";

    // Asked again for each call instead of being kept: the players may be made after this shell
    // and stopped before it, and a stored pointer would outlive them.
    Players* playersIfMade()
    {
        auto* playback = content.playbackIfMade();
        return playback != nullptr ? &playback->players() : nullptr;
    }

    void showRecentSearches()
    {
        content.filterStudio().searchField().setRecentSearches (readLineList (content.libraryPort().read (recentKey)));
    }

    /** The studio's tiles and dock follow the clip player too, beside the project view. */
    void followPlayer (ProjectPlayback& playback)
    {
        // Without this test each play would wrap the callback once more: after three clips, one
        // progress report would move the tile's playhead three times.
        if (followed == &playback)
            return;
        followed = &playback;
        // A new sound picker choice restarts the studio's pattern from its own notes.
        auto& commands = playback.players().commands;
        // Answers whether the given clip is the one selected in the studio. Clip 12 with
        // selectedKey 12 gives true; clip 0 gives false even when selectedKey is 0, so "no clip"
        // is never taken for the selection.
        commands.studioHoldsClip = [this] (std::int64_t clip)
        { return studio != nullptr && clip > 0 && studio->selectedKey() == clip; };
        commands.playStudioClip = [this]
        {
            if (studio != nullptr)
                studio->onPlaySelection();
        };
        // The callback already set, if there is one, moves into the new closure and is called
        // first, so whoever showed playback before goes on doing so.
        auto shown = std::move (playback.showClipPlayback);
        // The closure stays in the players after this shell is gone, so it holds the view by
        // SafePointer, which turns null when the view is deleted, and does not capture this.
        const juce::Component::SafePointer<FilterStudioView> view (&content.filterStudio());
        playback.showClipPlayback =
            [shown = std::move (shown), view] (std::int64_t clip, std::optional<double> progress,
                                               std::optional<double> duration)
        {
            if (shown)
                shown (clip, progress, duration);
            if (view == nullptr)
                return;
            // A missing progress puts the tile's playhead at 0.0, while the dock below receives
            // the empty optional itself and can tell "no position" from the start of the clip.
            view->tilePlayhead (clip, duration, progress.value_or (0.0));
            // A clip of the similar list shows its play state in its row.
            view->dock().setSimilarPlaying (clip);
            view->dock().setSimilarPlayPosition (progress);
        };
    }

    /** The file tiles and the dock follow the sample player's changes and ticks too. */
    void followSamples (ProjectPlayback& playback)
    {
        // Kept apart from followed because clips and samples are wired separately, each at its own
        // first play. The test prevents a second wrapping here too.
        if (samplesFollowed == &playback)
            return;
        samplesFollowed = &playback;
        auto shown = std::move (playback.showSamplePreview);
        // This closure captures this, so it also carries a weak pointer to alive. Once the shell
        // is destroyed the pointer has expired, and only the earlier callback still runs.
        playback.showSamplePreview = [shown = std::move (shown), living = std::weak_ptr<int> (alive),
                                      this] (const SamplePreviewState& state)
        {
            if (shown)
                shown (state);
            if (!living.expired() && studio != nullptr)
                studio->updateStudioPlayback();
        };
    }

    StudioWiringHost& content;
    ProjectPlayback* followed = nullptr;
    ProjectPlayback* samplesFollowed = nullptr;
    // Carries no value of interest: only its lifetime counts, as the sign that this shell still
    // exists.
    std::shared_ptr<int> alive = std::make_shared<int> (0);
};

// The initialisers run in the order the members are declared in the class, so shell must stay
// declared before studio, whose construction dereferences it. In the reverse order of destruction
// the controller then goes before the shell it refers to.
StudioWiring::StudioWiring (StudioWiringHost& c)
    : content (c), shell (std::make_unique<Shell> (c)),
      studio (std::make_unique<FilterStudioController> (c.libraryPort(), *shell))
{
    // Closes the circle between the two objects, and comes before any event is connected that
    // could start a playback.
    shell->studio = studio.get();
    studio->setViews (&content.filterStudio());
    const auto state = restoreUiState (content.libraryPort());
    studio->restoreState (state);
    // The rest of a load asks for the similar items of a clip chosen before it came.
    studio->onResultsAwaited = [this] { kick(); };
    content.filterStudio().searchField().setRecentSearches (state.studioRecentSearches);
    connectSearch();
    connectPanel();
    connectToolbar();
    connectTiles();
    connectDock();
    connectPlaces();
    connectFiles();
}

// The view belongs to the host and may live on, while its handlers hold raw pointers to the
// controller and to this object. A handler added in one of the connect methods therefore needs its
// reset here as well. The timer stops first, so no tick reaches a controller that is being taken
// down.
StudioWiring::~StudioWiring()
{
    stopTimer();
    studio->onResultsAwaited = nullptr;
    shell->studio = nullptr;
    studio->setViews (nullptr);
    auto& view = content.filterStudio();
    // The loop takes only events of one type, those without arguments, since the braced list of
    // pointers needs a common type. Events with arguments are reset one by one below.
    for (auto* event : {&view.onClearRecentSearches, &view.onClearFilters, &view.onShowHidden, &view.onAddProjects,
                        &view.onLeaveSimilar, &view.onVisibleTilesChanged, &view.onSectionsChanged,
                        &view.onDockClosed})
        *event = nullptr;
    view.onSearchChanged = view.onSearchCommitted = nullptr;
    view.onFilterChoice = view.onFacetChoice = view.onTypeChip = nullptr;
    view.onPluginFilter = nullptr;
    view.onSortChanged = view.onDockWidthChanged = view.onPanelWidthChanged = nullptr;
    view.onGroupSameNotesChanged = view.onFiltersShownChanged = nullptr;
    view.onTileSelected = nullptr;
    view.onTilePlayFrom = nullptr;
    view.onPlaySelection = nullptr;
    view.onSaveTiles = nullptr;
    view.dock().onShowInGrid = nullptr;
    view.dock().onOpenPlace = nullptr;
    view.onTileDragStart = nullptr;
    view.dock().onDragItem = nullptr;
    view.dock().onPlaySimilar = nullptr;
}

// A snapshot that is ready or on its way is not asked for again, so switching tabs back and forth
// starts no second load. The kick afterwards picks up results the controller may still be waiting
// for.
void StudioWiring::tabShown()
{
    if (! studio->isReady() && ! studio->isLoading())
        studio->reloadStudio();
    kick();
}

void StudioWiring::kick()
{
    // startTimer on a running timer begins its interval anew, so a quick run of events, each
    // ending in a kick, could keep putting off the tick. The second test leaves a running timer
    // alone.
    if (studio->awaitingResults() && ! isTimerRunning())
        startTimer (10);
}

void StudioWiring::timerCallback()
{
    if (studio->awaitingResults())
    {
        studio->showSimilarClips();
        studio->showSimilarSounds();
        studio->collectStudioWaveforms();
    }
    // Asked again because the three calls above may have brought in the last results; the timer
    // then stops in this same tick. Later requests start it again through kick.
    if (! studio->awaitingResults())
        stopTimer();
}

// Wraps a handler of any signature: the generic lambda forwards whatever the event passes and then
// kicks. The order matters, since a kick before the handler would miss the requests the handler
// starts. As the return type is deduced, this definition has to stand above the connect methods
// that use it.
template <typename Handler>
auto StudioWiring::kicking (Handler handler)
{
    return [this, handler] (auto&&... args)
    {
        handler (std::forward<decltype (args)> (args)...);
        kick();
    };
}

// The mark alone loads nothing. If the studio is on screen there is no coming tab change to
// trigger the load, so the work of a showing is done at once.
void StudioWiring::libraryChanged()
{
    studio->markLibraryChanged();
    if (content.filterStudio().isShowing())
        tabShown();
}

// As in the connect methods below, the closures hold the controller as a raw pointer. It stays
// valid until the destructor, which empties the events before the controller is destroyed.
void StudioWiring::connectSearch()
{
    auto& view = content.filterStudio();
    auto* c = studio.get();
    view.onSearchChanged = kicking ([c] (const juce::String& text) { c->onSearchChanged (text); });
    view.onSearchCommitted = kicking ([c] (const juce::String& text) { c->onSearchCommitted (text); });
    view.onClearRecentSearches = kicking ([c] { c->onRecentSearchesCleared(); });
    view.onLeaveSimilar = kicking ([c] { c->onLeaveSimilar(); });
}

void StudioWiring::connectPanel()
{
    auto& view = content.filterStudio();
    auto* c = studio.get();
    view.onFilterChoice = kicking ([c] (int list, int index) { c->onFilterChanged (list, index); });
    view.onFacetChoice = kicking ([c] (int facet, int index) { c->onFacetChanged (facet, index); });
    view.onPluginFilter = kicking ([c] (const juce::String& key, int role, bool missing)
    { c->onPluginFilterChanged (key, role, missing); });
    view.onTypeChip = kicking ([c] (int family, int index) { c->onTypeToggled (family, index); });
    view.onClearFilters = kicking ([c] { c->onFiltersReset(); });
    view.onSectionsChanged = kicking ([c] { c->onSectionsChanged(); });
    view.onPanelWidthChanged = kicking ([c] (int width) { c->onPanelWidthChanged (width); });
    view.onFiltersShownChanged = kicking ([c] (bool shown) { c->onFiltersShownChanged (shown); });
}

void StudioWiring::connectToolbar()
{
    auto& view = content.filterStudio();
    auto* c = studio.get();
    view.onSortChanged = kicking ([c] (int index) { c->onSortChanged (index); });
    view.onGroupSameNotesChanged = kicking ([c] (bool on) { c->onGroupSameNotesChanged (on); });
    view.onShowHidden = kicking ([c] { c->onShowHidden(); });
    view.onAddProjects = kicking ([c] { c->onAddProjects(); });
}

void StudioWiring::connectTiles()
{
    auto& view = content.filterStudio();
    auto* c = studio.get();
    view.onVisibleTilesChanged = kicking ([c] { c->onVisibleTilesChanged(); });
    view.onTileSelected = kicking ([c] (std::int64_t id, bool activate) { c->onTileSelected (id, activate); });
    view.onTilePlayFrom = kicking ([c] (std::int64_t id, double position) { c->onTileSeek (id, position); });
    view.onPlaySelection = kicking ([c] { c->onPlaySelection(); });
    // The ids arrive by value and are moved on, so the list is not copied again on its way to the
    // controller.
    view.onSaveTiles = kicking ([c] (std::vector<std::int64_t> ids) { c->onSaveAsFiles (std::move (ids)); });
}

void StudioWiring::connectDock()
{
    auto& view = content.filterStudio();
    auto* c = studio.get();
    view.onDockWidthChanged = kicking ([c] (int width) { c->onDockWidthChanged (width); });
    view.onDockClosed = kicking ([c] { c->onDockClosed(); });
    view.dock().onShowInGrid = kicking ([c] { c->onGridToggled(); });
}

void StudioWiring::connectPlaces()
{
    // Not wrapped in kicking, because opening a place runs no handler of the controller and so
    // starts no request there.
    content.filterStudio().dock().onOpenPlace = [this] (const StudioPlaceView& place) { openStudioPlace (place); };
}

// Stops the sound, switches to the library's tab and has the project loaded; the place itself is
// shown only in the callback, when there is a view to show it in.
void StudioWiring::openStudioPlace (const StudioPlaceView& place)
{
    auto& host = content.project();
    shell->stopPlayers();
    content.mainTabs().setCurrentTab (0);
    // The callback may run after this method has returned, so it keeps its own copy of the place
    // and not the reference. If the wiring has been destroyed by then, living has expired and the
    // step is dropped.
    host.loadProjectView (place.projectUid, [this, place, alive = std::weak_ptr<int> (living)]
    {
        if (!alive.expired())
            showStudioPlace (place);
    });
    host.markOpenedFromStudio();
}

// Turns the place into a target and applies the parts it has. An empty log line or notice is
// skipped, a negative tab leaves the current one, and clip id 0 means that no clip is highlighted.
void StudioWiring::showStudioPlace (const StudioPlaceView& place)
{
    const auto target = studioPlaceTarget (content.libraryPort().reader(), place);
    if (target.logLine.isNotEmpty())
        juce::Logger::writeToLog (target.logLine);
    auto& view = content.project().view();
    if (target.notice.isNotEmpty())
        view.setNotice (target.notice);
    if (target.tab >= 0)
        view.showTab (target.tab);
    // The tab decides which page marks the clip: clip 12 with tab 0 is highlighted and scrolled to
    // in the arrangement, clip 12 with tab 1 on the session page.
    if (target.clipId != 0 && target.tab == 0)
    {
        auto& arrangement = view.arrangementView();
        arrangement.setHighlightedClip (target.clipId);
        arrangement.scrollToClip (target.clipId);
        arrangement.setVisibleClipKeys (target.occurrenceIds);
    }
    else if (target.clipId != 0)
    {
        auto& sessions = view.sessionPage();
        sessions.setHighlightedClip (target.clipId);
        sessions.scrollToClip (target.clipId);
        sessions.setVisibleClipKeys (target.occurrenceIds);
    }
    view.repaint();
}

void StudioWiring::connectFiles()
{
    auto& view = content.filterStudio();
    auto* c = studio.get();
    // One closure serves the tiles and the dock, since both events pass a key and the component
    // the drag starts from.
    const auto drag = [this, c] (std::int64_t key, juce::Component& source)
    {
        const auto out = c->dragStudioItem (key);
        // A default-constructed File means that the controller has no file for this key, and then
        // no drag begins. The preview is passed as a pointer to a local value, which lasts only
        // until this closure returns.
        if (out.file != juce::File())
            content.fileExport().startFileDrag (out.file, source, &out.preview);
    };
    view.onTileDragStart = drag;
    view.dock().onDragItem = drag;
    view.dock().onPlaySimilar = kicking ([c] (std::int64_t id, const juce::String& key) { c->onSimilarPlay (id, key); });
}
} // namespace sarnik
