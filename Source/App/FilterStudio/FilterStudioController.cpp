/*
 * Drives the filter studio: it loads a library snapshot in two parts, runs the search and the
 * filters over it, and hands tiles, headings and hints to the view. User events change the
 * filters, order, mode or search text and then end in applyStudioFilters, which shows patterns,
 * files or both. Tile ids carry the kind: positive is a clip, negative is the complement of a
 * sample position, 0 is nothing. A generation number drops results of older loads, and notReady
 * blocks reading the snapshot until takeStudioData clears it. The search must run before the
 * filters, because it sets the restriction they use.
 */
#include "App/FilterStudio/FilterStudioController.h"

#include "App/FilterStudio/StudioControllerTexts.h"
#include "App/FilterStudio/StudioDates.h"
#include "App/FilterStudio/StudioPlaces.h"
#include "App/FilterStudio/StudioTexts.h"
#include "App/ProjectDetail/CalcTexts.h"
#include "App/ProjectDetail/DetailTexts.h"
#include "App/ProjectDetail/InstalledPlugins.h"
#include "App/ProjectDetail/PluginGroups.h"
#include "App/ProjectDetail/SampleTexts.h"
#include "App/Shell/InterfaceNumbers.h"
#include "App/Shell/KeyDisplay.h"
#include "Audio/ClipProgrammeBuilder.h"
#include "Core/Analysis/Music/KeyDetection.h"
#include "Core/Analysis/Music/MusicalTime.h"
#include "Core/Analysis/Sound/WaveCache.h"
#include "Core/Database/FullTextSearch.h"
#include "Core/Formats/NumberText.h"
#include "Core/Media/ProjectMedia.h"
#include "Core/Model/CalcVersions.h"
#include "Core/Packets/NotesPacket.h"

#include <algorithm>
#include <iterator>
#include <cmath>

namespace sarnik
{

using namespace studiocontroller;

/** What the pattern and file builders fill in both mode instead of publishing. */
struct StudioResultSet
{
    std::vector<StudioItem> tiles;
    // Uses per tile id: member clips for a pattern, clips plus instruments for a file.
    // showStudioBoth merges the two maps to order mixed tiles by use.
    std::unordered_map<std::int64_t, std::int64_t> weights;
    std::map<std::string, std::int32_t> programs;
    std::map<std::string, std::int32_t> keys;
    std::int32_t several = 0;
    std::int32_t unnamed = 0;
    std::int32_t keyHidden = 0;
    std::int32_t notesHidden = 0;
    // Must be ascending, because showStudioBoth joins the pattern and file lists with
    // std::set_union.
    std::vector<std::int64_t> matchingProjects;
};

// An index outside 0 to 4 gives an empty text, so a caller may pass -1 for no band.
juce::String tempoBandText (int band)
{
    static const char* const texts[] = {"Under 90", "90-109", "110-129", "130-149", "150+"};
    return band >= 0 && band < 5 ? tr (texts[band]) : juce::String();
}

// The seven buckets are also fixed in translateTileTexts, in patternTile's bound and in the
// choices loop of showStudioPatterns. Another bucket has to be added in all of these places.
juce::String barLengthBucketText (int bucket)
{
    static const char* const texts[] = {"Under 1 bar", "1 bar",    "2 bars", "3-4 bars", "5-8 bars",
                                        "9-16 bars",   "More than 16 bars"};
    return bucket >= 0 && bucket < 7 ? tr (texts[bucket]) : juce::String();
}

// The order of the four texts matches the tooltips in showStudioPatterns: index 0 is a single
// pitch, 1 to 3 follow the middle of the range upwards.
juce::String pitchBucketText (int bucket)
{
    static const char* const texts[] = {"One pitch", "Low", "Middle", "High"};
    return bucket >= 0 && bucket < 4 ? tr (texts[bucket]) : juce::String();
}

// Gives nothing for none muted, a count for some, and the bare word once all are: 2 of 5 reads "2
// muted", 5 of 5 reads "muted". patternTile applies the same rule with its prepared texts.
juce::String mutedText (std::int32_t muted, std::int32_t total)
{
    if (muted <= 0)
        return {};
    if (muted < total)
        return withCount ("COUNT muted", muted);
    return tr ("muted");
}

// Falls back from the clip's own name to the track's name marked as unnamed, then to a fixed text,
// so the result is not empty even when both names are.
juce::String clipDisplayName (const std::string& clipName, const std::string& trackName)
{
    if (!clipName.empty())
        return utf8 (clipName);
    if (!trackName.empty())
        return tr ("TRACK (unnamed)").replace ("TRACK", utf8 (trackName));
    return tr ("Unnamed clip");
}

// Looks in the fixed table first, then for a not-recorded reason, and ends with a general
// sentence, so an unfamiliar code still gives readable text. The codes are stored values and must
// match exactly.
juce::String keyReasonText (const std::string& code)
{
    static const std::map<std::string, const char*> texts{
        {"keine_noten", "no notes to determine a key from"},
        {"ungeeignet", "this looks like a drum track, a key does not apply"},
        {"mehrdeutig", "all notes share a single pitch, no key to compute"},
        {"fehler", "the key could not be computed"},
        {"mixed", "the grouped clips have different keys"},
        {"unknown", "key cannot be determined"}};
    if (const auto found = texts.find (code); found != texts.end())
        return tr (found->second);
    // Only a reason of the stored form names a calculation not recorded at its version.
    if (isCalcNotRecordedReason (code))
        return calcReasonText (code);
    return tr ("key cannot be determined");
}

// Turns the internal order into the position in the view's sort list, which is shorter in both
// mode. onSortChanged does the reverse. There, orders 2 and 3 have no entry and fall to position
// 0, while 5 and 6 sit at 2 and 3.
int viewSortIndex (int order, int mode)
{
    if (mode == 2)
    {
        switch (order)
        {
            case 1: return 1;
            case 4:
            case 5: return 2;
            case 6: return 3;
            default: return 0;
        }
    }
    if (order >= 0 && order <= 4)
        return order;
    // Order 4 shares position 4 with order 5, because that entry means similarity while the
    // similar grid is on. So 5 becomes 4 and 6 becomes 5, and an order outside 0 to 6 becomes 0.
    return order == 5 ? 4 : order == 6 ? 5 : 0;
}

// alive holds a pointer back to this object. Callbacks keep a weak reference to it and can tell
// whether the controller still exists.
FilterStudioController::FilterStudioController (LibraryPort& libraryPort, StudioShell& studioShell)
    : library (libraryPort), shell (studioShell), alive (std::make_shared<FilterStudioController*> (this))
{
}

FilterStudioController::~FilterStudioController()
{
    // Dropped before the loader, so a result delivered while the loader shuts down, or later,
    // finds the weak reference expired and does not touch a half-destroyed controller.
    alive.reset();
    loader.reset();
}

// Silent while restoring: putting stored values back into the view must not write them out again.
void FilterStudioController::writeSetting (const juce::String& key, const juce::String& value)
{
    if (!restoring)
        library.write (key, value);
}

void FilterStudioController::restoreState (const RestoredUiState& state)
{
    // Stays set for the whole method and goes back to its earlier value on return, so changes the
    // view reports during these calls are not stored.
    const juce::ScopedValueSetter<bool> quiet (restoring, true);
    auto* v = views();
    if (v != nullptr)
    {
        v->setPanelWidth (state.studioFilterWidth);
        v->setFiltersShown (state.studioFiltersOpen);
    }
    // The mode comes out of the stored filters and has to be known before the sort is read, since
    // readStudioSort and viewSortIndex both depend on it.
    int restoredMode = studioMode;
    studioFiltersFromJson (state.studioFilters, studioFilters, restoredMode);
    if (restoredMode != studioMode)
    {
        studioMode = restoredMode;
        if (v != nullptr)
            v->setMode (studioMode);
    }
    order = readStudioSort (state.studioSort, studioMode);
    grouped = state.studioGrouped;
    // Remembers the restored state as already stored, so the next applyStudioFilters writes only
    // if something has really changed since.
    lastFiltersText = studioFiltersToJson (studioFilters, studioMode);
    if (v != nullptr)
    {
        v->setSortIndex (viewSortIndex (order, studioMode));
        v->setGroupSameNotes (grouped);
        v->restorePanelState (state.studioSections);
        v->setDockWidth (state.studioDockWidth);
    }
}

// ---------------------------------------------------------------------------
// The life cycle of the snapshot.

void FilterStudioController::reloadStudio()
{
    // Starts over with no snapshot. Everything derived from the old one is dropped first, then a
    // new generation is loaded, and takeStudioData shows the result when it arrives.
    loadStartMs = shell.nowMs();
    shell.closePopupMenus();
    shell.stopPlayers();
    clearSelection();
    notReady = true;
    leaveGridSimilar();
    cancelSimilarRequests();
    // The probe knows samples by their tile id, which is a position in the snapshot. A new
    // generation keeps waveforms of the old positions from landing on other samples.
    if (waveformProbe != nullptr)
        waveformProbe->reset (++waveformGeneration);
    waveformPending = false;
    snapshot.reset();
    tilesAwaitRest = similarAwaitsRest = false;
    plugins = {};
    pictureCache.clear();
    // Keyed by sample position like the probe. An entry kept across a reload could show one
    // sample's waveform on another's tile.
    waveformCache.clear();
    hits.clear();
    emptyDock();
    if (auto* v = views())
        v->setLoading (true);
    // Raised before the load starts, so an answer still under way from an earlier load no longer
    // matches and is ignored.
    const auto generation = ++studioGeneration;
    loadRunning = true;
    // A hook, when set, takes the place of the background loader. Whoever sets it has to deliver
    // the data for this generation itself.
    if (loadHook)
    {
        loadHook (generation, grouped);
    }
    else
    {
        if (loader == nullptr)
        {
            // The callback holds a weak reference, because the loader can deliver after the
            // controller is gone. Locking it keeps only the pointer's holder alive, not the
            // controller.
            std::weak_ptr<FilterStudioController*> owner = alive;
            const auto take = [owner] (int gen, std::shared_ptr<StudioData> data, const juce::String& error)
            {
                if (const auto self = owner.lock())
                    (*self)->takeStudioData (gen, std::move (data), error);
            };
            // The pattern tiles show from the clip side while the rest is read.
            loader = std::make_unique<StudioLoader> (library.databaseFile(), take, take);
        }
        loader->load (generation, grouped);
    }
    shell.refreshPluginOverview();
}

// Takes the first or the whole part of a load and shows it. Later parts go to completeStudioData,
// and an error drops a snapshot that is still only half there.
void FilterStudioController::takeStudioData (std::int32_t gen, std::shared_ptr<StudioData> data,
                                             const juce::String& error)
{
    // A reload or a library change since the request has raised the generation. Showing this data
    // would bring back an outdated state.
    if (gen != studioGeneration)
        return;
    if (error.isEmpty() && data != nullptr && data->part == StudioData::Part::later)
    {
        completeStudioData (std::move (data));
        return;
    }
    // Still running if only the clip side has arrived; completeStudioData clears the flag when the
    // rest comes.
    loadRunning = error.isEmpty() && data != nullptr && !data->complete();
    if (auto* v = views())
        v->setLoading (false);
    // While the tour runs the data is not taken and notReady stays set, so the tour's example
    // tiles are left in place.
    if (tour)
        return;
    if (error.isNotEmpty() || data == nullptr)
    {
        // The clip side of a load whose rest failed is dropped with it.
        if (snapshot != nullptr && !snapshot->complete())
        {
            snapshot.reset();
            notReady = true;
        }
        logStudio (error);
        if (auto* v = views())
            v->showMessage (tr ("The filter studio could not be read. Details are in the log."));
        return;
    }
    snapshot = std::move (data);
    tilesAwaitRest = false;
    shownGen = gen;
    rebuildStudioPluginFilter();
    // Grouping may have been switched during the load, when onGroupSameNotesChanged could only
    // note the wish. The facts are then rebuilt here to match it.
    if (snapshot->groupSameNotes != grouped)
    {
        buildStudioClipFacts (snapshot->model, grouped);
        snapshot->groupSameNotes = grouped;
    }
    notReady = false;
    double last = shell.nowMs();
    // Search first: the clip restriction holds ids from the previous snapshot or grouping until it
    // is computed anew, and the filters read it.
    runStudioSearch();
    applyStudioFilters();
    logStudioPhase ("view", last);
    logStudio ("loaded | ms " + juce::String ((juce::int64) std::llround (shell.nowMs() - loadStartMs)) + " | "
               + juce::String ((juce::int64) snapshot->model.clips.size()) + " clips");
    if (onDataTaken)
        onDataTaken();
    announceAwaitedResults();
}

// Adds the sample side to a snapshot whose clip side is already shown, then runs whatever was put
// off for it. It does nothing if the clip side was dropped in the meantime or was complete
// already.
void FilterStudioController::completeStudioData (std::shared_ptr<StudioData> later)
{
    loadRunning = false;
    if (tour || snapshot == nullptr || snapshot->complete())
        return;
    snapshot->takeLater (std::move (*later));
    logStudio ("complete | ms " + juce::String ((juce::int64) std::llround (shell.nowMs() - loadStartMs)));
    // Only a view that was waiting is built again. Pattern tiles already on screen do not need the
    // sample side and stay undisturbed.
    if (std::exchange (tilesAwaitRest, false))
    {
        if (auto* v = views())
            v->setLoading (false);
        runStudioSearch();
        applyStudioFilters();
    }
    // A request for similar clips made too early is repeated now, provided a clip is still
    // selected; files have negative keys and are passed over.
    if (std::exchange (similarAwaitsRest, false) && selected > 0)
        requestSimilarClips();
    announceAwaitedResults();
}

void FilterStudioController::announceAwaitedResults()
{
    if (onResultsAwaited && awaitingResults())
        onResultsAwaited();
}

// Returns true if the current view cannot be built from the clip side alone, and notes that it
// must be built later. Patterns without search terms do not wait; files, both mode and searches do
// until the snapshot is complete.
bool FilterStudioController::awaitRest()
{
    if (snapshot == nullptr || snapshot->complete() || (studioMode == 0 && searchTermsOf (searchText).empty()))
        return false;
    // Files and searches need the sample side; the tiles follow once it is there.
    tilesAwaitRest = true;
    if (auto* v = views())
        v->setLoading (true);
    return true;
}

// Marks the snapshot as outdated without removing it. The shown tiles remain, but filters, search
// and playback hold still until reloadStudio brings new data.
void FilterStudioController::markLibraryChanged()
{
    notReady = true;
    // Makes a running load stale even if its answer can no longer be stopped by the cancel below.
    ++studioGeneration;
    // The project index was built from the old library content, so the next search with terms
    // prepares it again.
    projectSearchPrepared = false;
    if (loader != nullptr)
        loader->cancel (studioGeneration);
    loadRunning = false;
    if (auto* v = views())
        v->setLoading (false);
}

// ---------------------------------------------------------------------------
// Filters.

void FilterStudioController::applyStudioFilters()
{
    // Stored before the readiness checks, so a filter changed during a load is kept too. Comparing
    // the text first saves a write when nothing changed.
    if (!restoring && library.isOpen())
    {
        const auto text = studioFiltersToJson (studioFilters, studioMode);
        if (text != lastFiltersText)
        {
            lastFiltersText = text;
            library.write ("filter_studio_filters", text);
        }
    }
    // awaitRest stands last because it has side effects: it switches the view to loading and books
    // a later rebuild, which should not happen when one of the earlier conditions already ends the
    // call.
    if (notReady || searchFailed || snapshot == nullptr || awaitRest())
        return;
    if (studioMode == 1)
        showStudioFiles (nullptr);
    else if (studioMode == 2)
        showStudioBoth();
    else
        showStudioPatterns (nullptr);
}

// Stops playback, drops the selection and tells the view, but builds no tiles. The caller must
// follow with applyStudioFilters. The sort position is set again because the same order sits
// elsewhere in the list of another mode.
void FilterStudioController::setMode (int newMode)
{
    leaveGridSimilar();
    shell.stopPlayers();
    clearSelection();
    studioMode = newMode;
    emptyDock();
    if (auto* v = views())
    {
        v->setMode (studioMode);
        v->setSortIndex (viewSortIndex (order, studioMode));
    }
}

// Handles length (0), pitch (1) and mode (3). For the first two a negative value lifts the filter,
// and choosing the mode already shown changes nothing.
void FilterStudioController::onFilterChanged (int kind, int value)
{
    if (kind == 0)
        studioFilters.length = value >= 0 ? std::optional<std::int32_t> (value) : std::nullopt;
    else if (kind == 1)
        studioFilters.pitch = value >= 0 ? std::optional<std::int32_t> (value) : std::nullopt;
    else if (kind == 3 && value != studioMode)
    {
        setMode (value);
        // Both mode has no entry for orders 2 and 3. The order itself goes back to 0 and is
        // stored, so the list and the result agree.
        if (studioMode == 2 && (order == 2 || order == 3))
        {
            order = 0;
            if (auto* v = views())
                v->resetSort();
            writeSetting ("filter_studio_sort", "0");
        }
    }
    applyStudioFilters();
}

// Takes a choice from the facet lists, where a negative value means the choice was lifted. Exact
// tempo and tempo band exclude each other: setting one clears the other.
void FilterStudioController::onFacetChanged (int kind, int value)
{
    auto* v = views();
    // The value is a position in the list the view shows now, so the text behind it has to be
    // fetched from the view. It is empty without a view or choice.
    auto choice = [&] (int k) { return v != nullptr && value >= 0 ? v->choiceText (k, value) : juce::String(); };
    switch (kind)
    {
        case 0:
            studioFilters.tempoBand = value >= 0 ? std::optional<std::int32_t> (value) : std::nullopt;
            studioFilters.tempo.reset();
            break;
        case 1:
        {
            studioFilters.tempo.reset();
            studioFilters.tempoBand.reset();
            if (value >= 0)
                studioFilters.tempo = parseNumberText (choice (1).toStdString());
            break;
        }
        case 2:
        {
            studioFilters.key.reset();
            if (const auto text = choice (2); value >= 0 && text.isNotEmpty())
                studioFilters.key = text.toStdString();
            break;
        }
        case 3:
        {
            studioFilters.program.reset();
            if (const auto text = choice (3); value >= 0 && text.isNotEmpty())
                studioFilters.program = text.toStdString();
            break;
        }
        case 4: studioFilters.several = value >= 0; break;
        default: studioFilters.hideUnnamed = value >= 0; break;
    }
    applyStudioFilters();
}

// Replaces all three plugin filters at once and rebuilds the plugin list before the tiles are
// filtered.
void FilterStudioController::onPluginFilterChanged (const juce::String& name, int role, bool missing)
{
    const auto oldPlugin = studioFilters.plugin;
    const auto oldRole = studioFilters.pluginRole;
    const auto oldMissing = studioFilters.pluginMissing;
    studioFilters.plugin = name.isNotEmpty() ? std::optional<std::string> (name.toStdString()) : std::nullopt;
    studioFilters.pluginRole = role;
    studioFilters.pluginMissing = missing;
    // Counts a use only if a plugin filter is on afterwards and differs from before. Going from
    // role 0 to 1 counts, while repeating role 1 or clearing everything does not.
    const bool active = studioFilters.plugin.has_value() || role != 0 || missing;
    if (active && (oldPlugin != studioFilters.plugin || oldRole != role || oldMissing != missing))
        shell.countUsageFeature ("plugins.filter_studio", 1);
    rebuildStudioPluginFilter();
    applyStudioFilters();
}

void FilterStudioController::onTypeToggled (int section, int index)
{
    toggleStudioType (studioFilters, section, index);
    applyStudioFilters();
}

// Goes back to patterns without filters or search text; the sort order and the grouping stay as
// they are.
void FilterStudioController::onFiltersReset()
{
    leaveGridSimilar();
    studioFilters = {};
    rebuildStudioPluginFilter();
    if (studioMode != 0)
    {
        shell.stopPlayers();
        clearSelection();
        studioMode = 0;
        if (auto* v = views())
            v->setMode (0);
        emptyDock();
    }
    searchText.clear();
    // Needed even with an empty text: it clears the hits and takes the search chips out of the
    // view.
    runStudioSearch();
    applyStudioFilters();
}

// Lifts the one filter behind the shown hint. hintKind comes from the last show method: 1 pitch, 2
// length, 3 tempo, 4 key, 5 clips without notes. If another filter still hides tiles, the next
// pass may show a hint for that one.
void FilterStudioController::onShowHidden()
{
    switch (hintKind)
    {
        case 1: studioFilters.pitch.reset(); break;
        case 2: studioFilters.length.reset(); break;
        case 3:
            studioFilters.tempo.reset();
            studioFilters.tempoBand.reset();
            break;
        case 4: studioFilters.key.reset(); break;
        case 5: studioFilters.includeWithoutNotes = true; break;
        default: break;
    }
    applyStudioFilters();
}

void FilterStudioController::onAddProjects()
{
    shell.showLibraryToAddProjects();
}

// Turns the position in the view's list back into the internal order, the reverse of
// viewSortIndex.
void FilterStudioController::onSortChanged (int viewIndex)
{
    // In the similar grid this entry stands for similarity, not for the date order it means
    // otherwise. It is not stored, because it is of no use once the grid is left.
    if (gridOn && viewIndex == viewSortIndex (4, studioMode))
    {
        order = 4;
        applyStudioFilters();
        return;
    }
    // Skips the orders the list leaves out: in both mode position 2 becomes order 5, in the other
    // modes position 4 does. Lower positions are the order itself.
    if (studioMode == 2)
        order = viewIndex > 1 ? viewIndex + 3 : viewIndex;
    else
        order = viewIndex > 3 ? viewIndex + 1 : viewIndex;
    order = juce::jlimit (0, 6, order);
    // A choice made inside the similar grid is temporary; the stored order stays the one used
    // outside it.
    if (!gridOn)
        writeSetting ("filter_studio_sort", juce::String (order));
    applyStudioFilters();
}

// Stores the choice and regroups at once if a snapshot is ready. During a load only the flag
// changes, and takeStudioData compares it with the data.
void FilterStudioController::onGroupSameNotesChanged (bool on)
{
    leaveGridSimilar();
    grouped = on;
    writeSetting ("filter_studio_grouped", on ? "1" : "0");
    if (notReady || snapshot == nullptr)
        return;
    // Regrouping changes which clip represents a pattern, so the dock, the similar requests and
    // the search restriction built on the old groups all have to be renewed below.
    buildStudioClipFacts (snapshot->model, grouped);
    snapshot->groupSameNotes = grouped;
    emptyDock();
    cancelSimilarRequests();
    runStudioSearch();
    applyStudioFilters();
}

void FilterStudioController::onVisibleTilesChanged()
{
    fillVisibleTileTexts();
    if (studioMode != 1)
        loadStudioPictures();
    if (studioMode != 0)
        requestStudioWaveforms();
}

// Asks the probe for the visible files that have no waveform yet, then collects what is ready. The
// probe is made on first use and not at all without a cache folder.
void FilterStudioController::requestStudioWaveforms()
{
    auto* v = views();
    if (notReady || snapshot == nullptr || studioMode == 0 || v == nullptr || !library.isOpen())
        return;
    const auto ids = v->visibleTileIds();
    if (ids.empty())
        return;
    if (waveformProbe == nullptr)
    {
        const auto folder = waveCache();
        if (folder == juce::File())
            return;
        waveformProbe = std::make_unique<WaveformProbe> (folder);
        waveformProbe->reset (++waveformGeneration);
    }
    for (const auto id : ids)
    {
        const auto* row = fileRowOf (id);
        // Clips have no file row and are skipped. A cached entry counts even if it holds just an
        // error message, so a failed file is not asked for again until the next reload.
        if (row == nullptr || waveformCache.count (id) > 0)
            continue;
        WaveSource source;
        source.projectFile = juce::File (utf8 (row->containerPath));
        source.id = juce::String (id);
        source.cacheKey = row->sampleKey;
        source.entryPath = row->path;
        source.plainFile = isPlainSampleFile (*row);
        if (waveformProbe->request (waveformGeneration, source))
            waveformPending = true;
    }
    collectStudioWaveforms();
}

// True once the cache has an entry for this file, moving a finished result over from the probe if
// needed. False means there is no result yet.
bool FilterStudioController::takeStudioWaveform (std::int64_t id)
{
    if (waveformCache.count (id) > 0)
        return true;
    if (waveformProbe == nullptr)
        return false;
    const auto summary = waveformProbe->lookup (waveformGeneration, juce::String (id));
    if (!summary.has_value())
        return false;
    // A failed computation is kept as well, with its reason as text in place of a usable waveform.
    waveformCache[id] = {peakRecordsOf (*summary),
                         summary->message.isEmpty() ? juce::String() : fileNameReasonTextOf (summary->message)};
    return true;
}

void FilterStudioController::collectStudioWaveforms()
{
    auto* v = views();
    if (waveformProbe == nullptr || v == nullptr || snapshot == nullptr)
        return;
    // Read before collecting. A waveform finished in between is then at worst looked for once
    // more; read afterwards, the flag could drop while that result was still uncollected.
    const bool pending = waveformProbe->hasPending (waveformGeneration);
    for (const auto id : v->visibleTileIds())
        if (id < 0 && !v->hasPeaks (id) && takeStudioWaveform (id))
        {
            const auto& wave = waveformCache[id];
            v->setTileWaveform (id, wave.first, wave.second);
        }
    // The list of similar sounds shows files of its own, which need not be among the visible
    // tiles.
    for (const auto id : v->similarIds())
        if (id < 0 && takeStudioWaveform (id))
            v->setSimilarPeaks (id, waveformCache[id].first);
    waveformPending = pending;
}

// Reads note pictures for the visible clips in one query, leaving out files and clips already
// cached. A clip for which the query returns no row stays uncached and is asked for again next
// time.
void FilterStudioController::loadStudioPictures()
{
    auto* v = views();
    if (notReady || snapshot == nullptr || v == nullptr || !library.isOpen())
        return;
    std::vector<std::int64_t> wanted;
    for (const auto id : v->visibleTileIds())
        if (id > 0 && pictureCache.count (id) == 0)
            wanted.push_back (id);
    auto* db = library.reader();
    if (wanted.empty() || db == nullptr)
        return;
    std::vector<SarnikStudioQueries::UsedNotesRow> rows;
    if (const auto error = SarnikStudioQueries::queryClipUsedNotesSummary (*db, wanted, rows); error.isNotEmpty())
    {
        logStudio ("could not read pictures | " + error);
        return;
    }
    for (const auto& row : rows)
    {
        auto [picture, caption] = makeStudioNotePicture (row);
        pictureCache[row.clipId] = {picture, caption};
        v->setTileNotes (row.clipId, picture, caption);
        // The dock may already show this clip without its picture, so it gets the same one as the
        // tile.
        if (row.clipId == v->selectedKey())
            v->setDockNotes (picture, caption);
    }
}

// Shows a tile's details and lets playback move along: if something was playing, or was meant to,
// the newly selected clip starts too. Files are handed to showStudioPlaces with the wish to play.
void FilterStudioController::onTileSelected (std::int64_t key, bool play)
{
    if (notReady || snapshot == nullptr)
        return;
    if (key < 0)
    {
        showStudioPlaces (key, play);
        return;
    }
    // Listening follows the selection.
    const bool wasPlaying = shell.playingClip() != 0 || playbackWanted;
    // Has to be worked out before the details are shown, since selected takes the new key there
    // and the comparison would no longer see a change.
    const bool changed = key != selected;
    if (changed)
    {
        heldProgramme.reset();
        heldKey = 0;
    }
    showStudioClipDetails (key);
    // The details could not be shown for this key, so starting playback would play a different
    // clip from the one asked for.
    if (selected != key)
        return;
    if (play || (wasPlaying && changed))
        playStudioClip();
}

// Files keep their negative key in the item text: the sample at position 2 becomes "studio:-3".
void FilterStudioController::onSaveAsFiles (std::vector<std::int64_t> keys)
{
    juce::StringArray items;
    for (const auto key : keys)
        items.add ("studio:" + juce::String (key));
    shell.saveItemsAsFiles (items);
}

void FilterStudioController::onDockWidthChanged (int width)
{
    writeSetting ("filter_studio_dock_width", juce::String (width));
}

void FilterStudioController::onPanelWidthChanged (int width)
{
    writeSetting ("filter_studio_filter_width", juce::String (width));
}

void FilterStudioController::onFiltersShownChanged (bool shown)
{
    writeSetting ("filter_studio_filter_open", shown ? "1" : "0");
}

// Checks restoring itself rather than through writeSetting, so the panel state is not even
// gathered while it is being restored.
void FilterStudioController::onSectionsChanged()
{
    if (!restoring)
        if (auto* v = views())
            library.write ("filter_studio_sections", v->panelState());
}

// Ends playback and forgets that it was wanted, so the next selected tile does not start by
// itself.
void FilterStudioController::onDockClosed()
{
    shell.stopPlayers();
    heldProgramme.reset();
    heldKey = 0;
    playbackWanted = false;
    selected = 0;
    if (auto* v = views())
        v->tilePlayhead (0, std::nullopt, 0.0);
}

void FilterStudioController::onPlaySelection()
{
    if (notReady || snapshot == nullptr)
        return;
    if (selected > 0)
        playStudioClip();
    else if (const auto* row = fileRowOf (selected))
        playStudioFile (*row);
}

// Jumps to a place in a tile, given from 0 to 1, and starts the tile if it is not the one playing.
// Values outside the range are clamped.
void FilterStudioController::onTileSeek (std::int64_t key, double position)
{
    if (notReady || snapshot == nullptr)
        return;
    // The programme is still held, so it starts again from the new place without another read of
    // the notes. With a loop length of 8, position 0.25 starts at 2.
    if (key >= 0 && shell.playingClip() == key && heldKey == key && heldProgramme != nullptr)
    {
        shell.playClip (heldProgramme, key, juce::jlimit (0.0, 1.0, position) * heldProgramme->loopLength, true);
        return;
    }
    if (const auto* row = key < 0 ? fileRowOf (key) : nullptr)
    {
        const auto player = shell.samplePlayerState();
        const auto sampleKey = utf8 (row->sampleKey);
        if (player.loadedKey == sampleKey)
        {
            shell.seekSample (juce::jlimit (0.0, 1.0, position));
            return;
        }
        // Asked again while it loads, the player would stop it rather than start it anew.
        if (player.loadingKey == sampleKey)
            shell.stopSample();
        showStudioPlaces (key, true);
    }
    else if (key < 0)
        return;
    else
    {
        showStudioClipDetails (key);
        // playStudioClip works as a switch and would stop a clip that is already playing, hence
        // the check.
        if (shell.playingClip() != key)
            playStudioClip();
    }
}

// Starts the selected clip, or stops it if it is the one playing. The notes are read afresh from
// the database and turned into a programme, which is held for later jumps.
void FilterStudioController::playStudioClip()
{
    if (selected <= 0)
        return;
    if (shell.playingClip() == selected)
    {
        shell.stopClip();
        playbackWanted = false;
        heldProgramme.reset();
        heldKey = 0;
        return;
    }
    // Set before anything can fail and not taken back on the failures below, so choosing the next
    // tile tries to play again.
    playbackWanted = true;
    shell.stopPlayers();
    auto* v = views();
    if (const auto error = shell.clipOutputError(); error.isNotEmpty())
    {
        logStudio ("playback unavailable | " + error);
        if (v != nullptr)
            v->setDockHeading (error);
        return;
    }
    auto* db = library.isOpen() ? library.reader() : nullptr;
    SarnikStudioQueries::ClipUsedNotes data;
    const auto error = db != nullptr ? SarnikStudioQueries::loadClipUsedNotes (*db, selected, data)
                                     : juce::String ("database not open");
    if (error.isNotEmpty())
    {
        logStudio ("could not read playback | " + error);
        return;
    }
    // Leaves quietly without current, sounding notes of a known length. usedNotesStatus checks the
    // same conditions in the same order and has the text for each.
    if (!data.soundingCurrent || !data.usedCurrent || data.usedNotesPacket.empty()
        || !(data.usedTicks.has_value() && *data.usedTicks > 0))
        return;
    juce::String reason, notice;
    const auto programme = makeStudioClipProgramme (
        data, shell.clipInstrumentChoice (utf8 (data.clipName), utf8 (data.trackName)), reason, notice);
    if (programme == nullptr)
    {
        if (v != nullptr)
            v->setDockHeading (reason);
        return;
    }
    if (v != nullptr && notice.isNotEmpty())
        v->setDockHeading (notice);
    // Kept with its key, because onTileSeek may reuse the programme only for the clip it was made
    // from.
    heldProgramme = programme;
    heldKey = selected;
    shell.playClip (programme, selected, 0.0, true);
}

// Builds a playable programme from stored notes. Null comes with a reason; a programme may come
// with a notice about its tempo. Both texts are cleared first, so nothing from an earlier call
// remains.
ClipProgrammePtr makeStudioClipProgramme (const SarnikStudioQueries::ClipUsedNotes& data, TrackInstrument voicing,
                                          juce::String& reason, juce::String& notice)
{
    reason.clear();
    notice.clear();
    const auto& packet = data.usedNotesPacket;
    // The count is read from the packet before decoding, so a clip with too many notes is turned
    // down without unpacking them. A packet whose count cannot be read goes on to the decoder.
    if (const auto count = notesPacketCount (packet.data(), packet.size());
        count.has_value() && *count > maxProgrammeNotes())
    {
        reason = tr ("too many notes to play");
        return nullptr;
    }
    std::vector<SoundingNote> notes;
    if (!decodeSoundingNotes (packet.data(), packet.size(), notes).empty())
    {
        reason = tr ("the stored sounding notes are damaged");
        return nullptr;
    }
    bool defaulted = false;
    // Expressions are optional on two levels. Without them the notes are played plain, which is
    // not an error. The pointer refers into data, which must outlive the call below.
    const UsedExpressions* expressions =
        data.decoded.has_value() && data.decoded->second.has_value() ? &*data.decoded->second : nullptr;
    auto programme = std::make_shared<ClipProgramme> (buildClipProgramme (
        notes, data.usedTicks.value_or (0), data.tempo, resolveTrackInstrument (voicing, notes), &defaulted, expressions));
    if (!programme->message.empty())
    {
        logStudio ("playback failed | " + utf8 (programme->message));
        reason = tr (programme->message == "too many notes" ? "too many notes to play"
                     : programme->message == "no notes"     ? "no notes in this clip"
                                                            : "no note can be played");
        return nullptr;
    }
    // Tells four cases apart: a varying tempo with or without a known start, an unknown tempo, and
    // a plain known one, which needs no notice. defaulted is set by the builder when it had to
    // fall back on a tempo of its own.
    const auto state = storedNumberState (data.tempo, data.tempoAutomated).value;
    if (state == 1)
        notice = defaulted ? tr ("The project tempo varies and the starting tempo is unknown. Playing at 120 beats per "
                                 "minute")
                           : tr ("The project tempo varies. Playing at the starting tempo");
    else if (defaulted)
        notice = tr ("The project tempo is unknown. Playing at 120 beats per minute");
    return programme;
}

// Says why a clip's notes cannot be shown or played; an empty text means they can. A stored reason
// goes before the general sentence when there are no notes.
juce::String usedNotesStatus (const SarnikStudioQueries::ClipUsedNotes& data)
{
    if (!(data.soundingCurrent && data.usedCurrent))
        return tr ("Calculation is not recorded");
    if (data.usedNotesPacket.empty())
    {
        const auto reason = notePictureReasonTextOf (data.usedNotesReason);
        return reason.isNotEmpty() ? reason : tr ("No sounding notes are stored for this clip");
    }
    if (!(data.usedTicks.has_value() && *data.usedTicks > 0))
        return tr ("Used length is unknown");
    return {};
}

void FilterStudioController::onLeaveSimilar()
{
    leaveGridSimilar();
    applyStudioFilters();
}

// ---------------------------------------------------------------------------
// Search.

void FilterStudioController::onSearchChanged (const juce::String& text)
{
    // Kept even when no snapshot is ready: both methods below then return early, and the text is
    // searched once the data arrives.
    searchText = text;
    runStudioSearch();
    applyStudioFilters();
}

void FilterStudioController::onSearchCommitted (const juce::String& text)
{
    shell.rememberRecentSearch (text);
}

void FilterStudioController::onRecentSearchesCleared()
{
    shell.clearRecentSearches();
}

// Turns the search text into chips for the view and into the restriction used by the filters.
// Files use the plain hits, while patterns use the hits widened to whole groups. On an error
// searchFailed stays set, and applyStudioFilters then leaves the message standing.
void FilterStudioController::runStudioSearch()
{
    if (notReady || snapshot == nullptr || awaitRest())
        return;
    searchFailed = false;
    const auto terms = searchTermsOf (searchText);
    int must = 0, plain = 0;
    for (const auto& term : terms)
    {
        must += term.mode == SearchTerm::required ? 1 : 0;
        plain += term.mode == SearchTerm::plain ? 1 : 0;
    }

    std::vector<std::pair<juce::String, juce::String>> chips;
    // Chips are grouped by kind: required terms, then plain ones, then excluded ones, each in the
    // order typed. j counts within a kind, so the first plain term can get a different label from
    // the rest.
    for (const int kind : {1, 0, 2})
    {
        int j = 0;
        for (const auto& term : terms)
        {
            if (term.mode != kind)
                continue;
            juce::String label;
            // With a required term a and plain terms b and c the chips read "MUST a", "ONE OF b",
            // "OR c". A single plain b beside it reads "MUST b", and without a required term the
            // first plain one has no label.
            if (kind == 1)
                label = tr ("MUST");
            else if (kind == 2)
                label = tr ("NOT");
            else if (j > 0)
                label = tr ("OR");
            else if (must > 0)
                label = plain == 1 ? tr ("MUST") : tr ("ONE OF");
            chips.emplace_back (label, utf8 (term.text));
            ++j;
        }
    }

    // The flag is separate from the set because an empty set has two meanings: with terms it means
    // nothing was found, without terms it means no restriction.
    studioFilters.clipRestrictionActive = !terms.empty();
    studioFilters.clipRestriction.clear();
    hits.clear();
    if (!terms.empty())
    {
        auto fail = [&] (const juce::String& error)
        {
            logStudio ("search failed | " + error);
            searchFailed = true;
            if (auto* v = views())
                v->showMessage (tr ("The filter studio search could not be read. Details are in the log."));
        };
        auto* db = library.reader();
        if (db == nullptr)
        {
            fail ("database not open");
            return;
        }
        std::vector<std::set<std::int64_t>> perTerm;
        // One entry per term at the same index, empty where the term does not name a key.
        const auto keys = searchKeysOf (terms);
        for (size_t i = 0; i < terms.size(); ++i)
        {
            const auto text = utf8 (terms[i].text);
            std::vector<std::int64_t> clips, tracks, samples, projects, keyClips;
            auto error = searchDocuments (*db, text, clips, tracks, samples);
            // A term that names a key also finds the clips in that key.
            if (error.isEmpty() && keys[i])
                error = matchKeyClips (*db, storedKeySpellings (*keys[i]), keyClips);
            if (error.isEmpty())
            {
                // The project index is built with the first term that needs it and kept until the
                // library changes. After a failure the flag stays false, so the next search tries
                // again.
                if (!projectSearchPrepared)
                {
                    const auto prepared = rebuildStudioProjectIndex (*db);
                    if (prepared.isNotEmpty())
                        juce::Logger::writeToLog ("Project list | could not prepare search | " + prepared);
                    projectSearchPrepared = prepared.isEmpty();
                }
                error = projectSearchPrepared ? matchStudioProjects (*db, text, projects)
                                              : juce::String ("could not prepare search");
            }
            if (error.isNotEmpty())
            {
                fail (error);
                return;
            }
            TermHits termHits;
            termHits.clipIds.insert (clips.begin(), clips.end());
            termHits.clipIds.insert (keyClips.begin(), keyClips.end());
            termHits.trackIds.insert (tracks.begin(), tracks.end());
            termHits.sampleIds.insert (samples.begin(), samples.end());
            termHits.projectIds.insert (projects.begin(), projects.end());
            // Widens the hits on tracks, samples and projects to the items that belong to them, so
            // the terms can be combined on one kind of id.
            perTerm.push_back (expandSearchHits (snapshot->searchIndex, termHits));
        }
        hits = combineSearchHits (terms, perTerm, snapshot->searchIndex.itemIds);
        // A pattern stands for all its clips, so a hit in one member has to be able to bring up
        // the whole group.
        studioFilters.clipRestriction = snapshot->model.expandToGroups (hits);
    }
    if (auto* v = views())
        v->setSearchTerms (std::move (chips));
}

// ---------------------------------------------------------------------------
// Tiles.

void FilterStudioController::translateTileTexts()
{
    // Translates the texts once per pass instead of once per tile. It has to run before
    // patternTile and fileTile, which read only these prepared texts.
    auto& t = tileTexts;
    for (int bucket = 0; bucket < 7; ++bucket)
        t.lengths[(std::size_t) bucket] = barLengthBucketText (bucket);
    for (int bucket = 0; bucket < 4; ++bucket)
        t.pitches[(std::size_t) bucket] = pitchBucketText (bucket);
    t.unknownLength = tr ("unknown length");
    t.unknownPitch = tr ("unknown pitch range");
    t.uses = tr ("COUNTx");
    t.projects = tr ("COUNT projects");
    t.oneProject = tr ("1 project");
    t.unnamedTrack = tr ("TRACK (unnamed)");
    t.unnamedClip = tr ("Unnamed clip");
    t.someMuted = tr ("COUNT muted");
    t.allMuted = tr ("muted");
    t.noPicture = tr ("Note picture unavailable");
    t.noWaveform = tr ("the waveform is still being computed");
    // The kept count texts were made from the earlier translations and would otherwise stay in the
    // old wording.
    t.usesByCount.clear();
    t.projectsByCount.clear();
}

// Gives the text for a count, made once and then reused, since many tiles share the same small
// numbers. The reference points into the list and may be invalid or overwritten after the next
// call on it, so callers must copy it at once.
const juce::String& FilterStudioController::TileTexts::counted (std::vector<juce::String>& made,
                                                                const juce::String& text, std::int64_t count,
                                                                bool plural) const
{
    // Counts past the kept ones are rare; they are made in a spare slot.
    constexpr std::int64_t kept = 4096;
    const auto fill = [&] { return plural ? interfaceCountedText (text, count) : text.replace ("COUNT", formatCount (count)); };
    // For 5000 the list grows to 4097 slots and the last one, index 4096, is written anew each
    // time. Smaller counts never use that slot. Negative counts go there too, as they cannot be an
    // index.
    if (count < 0 || count >= kept)
    {
        made.resize ((std::size_t) kept + 1);
        return made[(std::size_t) kept] = fill();
    }
    // The list grows on demand: a first count of 12 makes 13 slots, of which just the last is
    // filled. An empty slot means its text has not been made yet.
    if ((std::size_t) count >= made.size())
        made.resize ((std::size_t) count + 1);
    auto& slot = made[(std::size_t) count];
    if (slot.isEmpty())
        slot = fill();
    return slot;
}

// Builds a full pattern tile from a group, using the representative clip for the track name. A
// representative missing from the index leaves the track name empty rather than failing.
StudioItem FilterStudioController::patternTile (const StudioClipGroup& group) const
{
    const auto& t = tileTexts;
    StudioItem tile;
    tile.id = group.representativeId;
    const auto at = snapshot->clipIndex.find (group.representativeId);
    const StudioClipRow* clip = at != snapshot->clipIndex.end() ? &snapshot->model.clips[at->second] : nullptr;
    static const std::string noName;
    const std::string& trackName = clip != nullptr ? clip->trackName.str() : noName;
    // Same fallback as clipDisplayName, but with texts prepared for the whole pass. The track name
    // becomes the prefix below only if the group has a name, as the title would otherwise show it
    // twice.
    tile.title = !group.name.empty()   ? utf8 (group.name)
                 : !trackName.empty() ? t.unnamedTrack.replace ("TRACK", utf8 (trackName))
                                      : t.unnamedClip;
    if (!group.name.empty())
        tile.prefix = utf8 (trackName);
    if (group.projectCount == 1 && !group.projects.empty())
    {
        const auto name = snapshot->projectNames.find (*group.projects.begin());
        tile.secondLine = name != snapshot->projectNames.end() ? name->second : juce::String();
    }
    else
    {
        tile.secondLine = t.counted (t.projectsByCount, t.projects, group.projectCount, true);
    }
    const auto length = group.length.value, pitch = group.pitchRange.value;
    // Tells an unknown length from a known one outside the buckets: the first gets a text, the
    // second stays blank. The pitch range follows the same rule.
    tile.thirdLineStart = group.length.known && length >= 0 && length < 7 ? t.lengths[(std::size_t) length]
                          : group.length.known                            ? juce::String()
                                                                          : t.unknownLength;
    tile.thirdLinePart = group.pitchRange.known && pitch >= 0 && pitch < 4 ? t.pitches[(std::size_t) pitch]
                         : group.pitchRange.known                          ? juce::String()
                                                                           : t.unknownPitch;
    const auto members = (std::int32_t) group.members.size();
    tile.countText = t.counted (t.usesByCount, t.uses, members, false);
    if (group.disabledCount > 0)
        tile.extra = group.disabledCount < members ? t.someMuted.replace ("COUNT", formatCount (group.disabledCount))
                                                   : t.allMuted;
    // Stands until a picture is cached; loadStudioPictures then replaces both the picture and the
    // message.
    tile.pictureMessage = t.noPicture;
    if (const auto cached = pictureCache.find (tile.id); cached != pictureCache.end())
    {
        tile.notes = cached->second.first;
        tile.pictureMessage = cached->second.second;
    }
    return tile;
}

// Completes tiles that were handed to the view as bare ids, so texts are made just for what is on
// screen. It runs again as other tiles come into view and skips those already done.
void FilterStudioController::fillVisibleTileTexts()
{
    auto* v = views();
    // The tour's example tiles (and whatever shows while a reload is due) are none of the snapshot's.
    if (!tilesByIdOnly || tour || notReady || v == nullptr || snapshot == nullptr)
        return;
    // The groups follow their first clips, which are in id order: their representatives ascend.
    const auto& groups = snapshot->model.groups;
    std::vector<StudioItem> made;
    for (const auto id : v->visibleTileIds())
    {
        if (tilesWithTexts.count (id) > 0)
            continue;
        if (id < 0)
        {
            // Reverses the file id: -1 is position 0 and -3 is position 2. A position past the end
            // is skipped and not marked as done.
            const auto position = (std::size_t) ~id;
            if (position >= snapshot->samples.size())
                continue;
            tilesWithTexts.insert (id);
            made.push_back (fileTile (position));
            labelSimilarTile (made.back());
            continue;
        }
        const auto at = std::lower_bound (groups.begin(), groups.end(), id, [] (const StudioClipGroup& g, std::int64_t key)
                                          { return g.representativeId < key; });
        const auto* group = at != groups.end() && at->representativeId == id ? &*at : nullptr;
        // A plain search as a fallback: the binary search above can miss a group if the
        // representatives are not in ascending order.
        if (group == nullptr)
            for (const auto& g : groups)
                if (g.representativeId == id)
                    group = &g;
        if (group == nullptr)
            continue;
        tilesWithTexts.insert (id);
        made.push_back (patternTile (*group));
        labelSimilarTile (made.back());
    }
    if (!made.empty())
        v->setTileTexts (std::move (made));
}

// Builds a full file tile from a position in the snapshot's samples, which has to be valid.
StudioItem FilterStudioController::fileTile (std::size_t position) const
{
    const auto& row = snapshot->samples[position];
    StudioItem tile;
    // The complement keeps files apart from clips and from 0 for no selection: position 0 gives
    // -1, position 1 gives -2.
    tile.id = ~static_cast<std::int64_t> (position);
    tile.isFile = true;
    tile.title = utf8 (row.fileName);
    const auto& t = tileTexts;
    tile.secondLine = row.projectCount == 1 ? t.oneProject : t.counted (t.projectsByCount, t.projects, row.projectCount, true);
    tile.thirdLineStart = factText (sampleLengthFact (row.headerDuration, originOf (row.headerOrigin), row.headerReason));
    tile.countText = t.counted (t.usesByCount, t.uses, row.clipCount + row.instrumentCount, false);
    tile.pictureMessage = t.noWaveform;
    if (const auto cached = waveformCache.find (tile.id); cached != waveformCache.end())
    {
        tile.peaks = cached->second.first;
        tile.pictureMessage = cached->second.second;
    }
    tile.projectFilePath = utf8 (row.containerPath);
    tile.sampleKey = utf8 (row.sampleKey);
    tile.pathOrMember = utf8 (row.path);
    tile.plainFile = isPlainSampleFile (row) ? "true" : "false";
    tile.fileName = utf8 (row.fileName);
    return tile;
}

// Filters the clip groups and publishes them as tiles, or fills the given set without touching the
// view's results when both mode collects its two halves.
void FilterStudioController::showStudioPatterns (StudioResultSet* into)
{
    translateTileTexts();
    studioFilters.kind = "notes";
    StudioFacetCounts counts;
    auto working = studioFilters;
    // A copy, because both mode drops the filters on length, pitch, tempo and type that do not
    // apply to its mixed list. The user's own settings must survive for when pattern mode returns.
    if (into != nullptr)
    {
        working.length.reset();
        working.pitch.reset();
        working.tempo.reset();
        working.tempoBand.reset();
        working.instrumentTypes = working.roleTypes = working.drumPartTypes = 0;
        working.noType = false;
    }
    // In the similar grid only groups with a score may remain, and the scores also serve the order
    // by similarity.
    working.groupRestrictionActive = gridOn;
    working.groupRestriction = gridOn ? gridScores : std::map<std::int64_t, std::int32_t>();
    const bool dated = (order == 5 || order == 6) && !gridOn;
    // The date sorts order by title and the mixed list sorts by it too: those need every text.
    const bool byIdOnly = into == nullptr && !dated;
    StudioKeptGroups kept;
    const auto groups = snapshot->model.filterGroups (working, order, counts, byIdOnly ? &kept : nullptr);

    std::vector<StudioItem> tiles;
    const auto& ids = kept.ids;
    // With bare ids the total comes from kept; otherwise the loop below adds up the members. A
    // clip may therefore be in only one of the two sources, or it would be counted twice.
    std::int64_t clips = kept.members;
    tiles.reserve (groups.size());
    for (const auto* group : groups)
    {
        tiles.push_back (patternTile (*group));
        labelSimilarTile (tiles.back());
        if (dated)
            setStudioItemDate (tiles.back(), group->projects, snapshot->projects, order == 5, dated);
        if (into != nullptr)
            into->weights[group->representativeId] = (std::int64_t) group->members.size();
        clips += (std::int64_t) group->members.size();
    }

    if (into != nullptr)
    {
        into->tiles = std::move (tiles);
        into->programs = counts.programs;
        into->several = counts.several.count ("yes") ? counts.several.at ("yes") : 0;
        into->unnamed = counts.unnamed;
        into->keys = counts.keys;
        into->keyHidden = counts.hiddenWithoutKey;
        into->notesHidden = counts.hiddenWithoutNotes;
        into->matchingProjects = counts.matchingProjects;
        return;
    }

    std::vector<StudioFilterChoice> lengths, pitches;
    for (int bucket = 0; bucket < 7; ++bucket)
    {
        StudioFilterChoice choice;
        choice.label = barLengthBucketText (bucket);
        const auto found = counts.lengths.find (lengthCountKey (bucket).toStdString());
        choice.countText = formatCount (found == counts.lengths.end() ? 0 : found->second);
        choice.selected = studioFilters.length.has_value() && *studioFilters.length == bucket;
        lengths.push_back (std::move (choice));
    }
    // These two notes are the borders of the pitch buckets: a middle below 54 is low, from 54 to
    // just under 66 is middle, and from 66 up is high.
    const auto low = pitchName (54), high = pitchName (66);
    const char* const tips[] = {"All notes have the same pitch.",
                                "The middle between the lowest and the highest note lies below NOTE.",
                                "The middle between the lowest and the highest note lies from LOW to just below HIGH.",
                                "The middle between the lowest and the highest note lies at NOTE or above."};
    for (int bucket = 0; bucket < 4; ++bucket)
    {
        StudioFilterChoice choice;
        choice.label = pitchBucketText (bucket);
        const auto found = counts.pitches.find (pitchCountKey (bucket).toStdString());
        choice.countText = formatCount (found == counts.pitches.end() ? 0 : found->second);
        choice.selected = studioFilters.pitch.has_value() && *studioFilters.pitch == bucket;
        // Only the upper tip needs the high border for NOTE; the lower one takes the low border.
        // The replacement respects case, so "below" and "lowest" in the sentences stay whole.
        choice.tooltip = tr (tips[bucket])
                             .replace ("NOTE", bucket == 1 ? low : high)
                             .replace ("LOW", low)
                             .replace ("HIGH", high);
        pitches.push_back (std::move (choice));
    }
    auto* v = views();
    if (v != nullptr)
        v->setFilterChoices (std::move (lengths), std::move (pitches));
    studioFacetTexts (counts);

    const auto shown = byIdOnly ? ids.size() : tiles.size();
    const auto patterns = (std::int64_t) shown;
    // A single clip can form only one pattern, so the first case needs no plural. Three clips with
    // the same notes read "1 pattern from 3 clips".
    const char* headingText = clips == 1      ? "PATTERNS pattern from CLIPS clip"
                              : patterns == 1 ? "PATTERNS pattern from CLIPS clips"
                                              : "PATTERNS patterns from CLIPS clips";
    const auto heading =
        gridOn ? similarGridHeading (shown)
               : tr (headingText).replace ("PATTERNS", formatCount (patterns)).replace ("CLIPS", formatCount (clips));

    juce::String hint;
    hintKind = 0;
    // The first filter in this order that hides anything gives the hint, and its number tells
    // onShowHidden what to lift. With 4 clips without pitch range and 9 without key, the pitch
    // range is named.
    const std::pair<int, std::pair<std::int32_t, const char*>> hints[] = {
        {5, {counts.hiddenWithoutNotes, "COUNT without notes hidden"}},
        {1, {counts.hiddenWithoutPitch, "COUNT without pitch range hidden"}},
        {2, {counts.hiddenWithoutLength, "COUNT without length hidden"}},
        {3, {counts.hiddenWithoutTempo, "COUNT without tempo hidden"}},
        {4, {counts.hiddenWithoutKey, "COUNT without key hidden"}}};
    for (const auto& [kind, entry] : hints)
        if (entry.first >= 1)
        {
            hintKind = kind;
            hint = withCount (entry.second, entry.first);
            break;
        }

    sortStudioItems (tiles, order == 5, dated);
    // The view lays out when its panels change and asks for the texts of the tiles it still
    // shows; only the tiles handed over below may count as having their texts.
    if (v != nullptr)
        v->setPanelsHidden (snapshot->projectNames.empty());
    // Set and cleared before the tiles are handed over, because the view may ask for texts while
    // it takes them.
    tilesByIdOnly = byIdOnly;
    tilesWithTexts.clear();
    if (v != nullptr && byIdOnly)
        v->setResultIds (ids, heading, hint);
    else if (v != nullptr)
        v->setResults (std::move (tiles), heading, hint);
    fillVisibleTileTexts();
    // Has to come before clearStudioSelection: it may find that the selected tile is gone and set
    // the selection to 0, which lets the next call choose the first tile.
    followSelection (true, false);
    clearStudioSelection();
    loadStudioPictures();
}

// The counterpart of showStudioPatterns for samples. runStudioFilePass gives the positions already
// filtered and sorted along with the counts, and the same split between bare ids and full tiles
// applies.
void FilterStudioController::showStudioFiles (StudioResultSet* into)
{
    translateTileTexts();
    auto working = studioFilters;
    if (into != nullptr)
    {
        working.instrumentTypes = working.roleTypes = working.drumPartTypes = 0;
        working.noType = false;
    }
    StudioFilePassInput input;
    input.filters = &working;
    input.sortOrder = order;
    // The unwidened hits, since files are not grouped; clipRestriction would be the wrong set
    // here.
    input.searchHits = &hits;
    input.similarity = gridOn ? &gridScores : nullptr;
    auto pass = runStudioFilePass (*snapshot, input);
    filesWithKnownKey = pass.filesWithKnownKey;

    std::vector<StudioItem> tiles;
    std::vector<std::int64_t> ids;
    const bool dated = (order == 5 || order == 6) && !gridOn;
    // As with patterns: the date sorts and the mixed list order by title, the rest come sorted.
    const bool byIdOnly = into == nullptr && !dated;
    if (byIdOnly)
        ids.reserve (pass.positions.size());
    else
        tiles.reserve (pass.positions.size());
    for (const auto p : pass.positions)
    {
        if (byIdOnly)
        {
            ids.push_back (~static_cast<std::int64_t> (p));
            continue;
        }
        tiles.push_back (fileTile (p));
        labelSimilarTile (tiles.back());
        setStudioItemDate (tiles.back(), snapshot->samples[p].projectIds, snapshot->projects, order == 5, dated);
        // Uses in clips and in instruments together, the same sum the tile shows as its count.
        if (into != nullptr)
            into->weights[tiles.back().id] = snapshot->samples[p].clipCount + snapshot->samples[p].instrumentCount;
    }

    if (into == nullptr)
        sortStudioItems (tiles, order == 5, dated);
    if (into != nullptr)
    {
        into->tiles = std::move (tiles);
        into->matchingProjects = pass.facets.matchingProjects;
        into->programs = pass.facets.programs;
        into->several = pass.facets.several.count ("yes") ? pass.facets.several.at ("yes") : 0;
        into->keys = pass.facets.keys;
        into->keyHidden = pass.keyHidden;
        return;
    }

    auto* v = views();
    if (v != nullptr)
        v->setFilterChoices ({}, {});
    studioFacetTexts (pass.facets);

    const auto shown = byIdOnly ? ids.size() : tiles.size();
    const auto files = (std::int64_t) shown;
    const char* headingText = files == 1 ? (pass.clipUses == 1 ? "COUNT file used by CLIPS clip"
                                                               : "COUNT file used by CLIPS clips")
                                         : (pass.clipUses == 1 ? "COUNT files used by CLIPS clip"
                                                               : "COUNT files used by CLIPS clips");
    auto heading = tr (headingText).replace ("COUNT", formatCount (files)).replace ("CLIPS", formatCount (pass.clipUses));
    if (gridOn)
        heading = similarGridHeading (shown);
    else if (pass.instrumentUses >= 1)
        heading += ", " + withCount ("plus COUNT in instruments", pass.instrumentUses);

    // A missing key is the one hint file mode gives, so the number is either 4 or 0.
    hintKind = pass.keyHidden >= 1 ? 4 : 0;
    const auto hint = hintKind == 4 ? withCount ("COUNT without key hidden", pass.keyHidden) : juce::String();
    // As with patterns, the panels' layout may ask for the texts of the tiles still shown.
    if (v != nullptr)
        v->setPanelsHidden (snapshot->projectNames.empty());
    tilesByIdOnly = byIdOnly;
    tilesWithTexts.clear();
    if (v != nullptr)
    {
        if (byIdOnly)
            v->setResultIds (ids, heading, hint);
        else
            v->setResults (std::move (tiles), heading, hint);
        // Gives back waveforms that were computed earlier, because the new result replaces the
        // tiles that held them.
        for (const auto& [id, wave] : waveformCache)
            v->setTileWaveform (id, wave.first, wave.second);
    }
    fillVisibleTileTexts();
    followSelection (false, true);
    clearStudioSelection();
    requestStudioWaveforms();
}

// Collects patterns and files without publishing, then merges tiles, counts and hints into one
// result. Both halves come with full texts, because the mixed order compares titles.
void FilterStudioController::showStudioBoth()
{
    StudioResultSet patterns, files;
    showStudioPatterns (&patterns);
    showStudioFiles (&files);
    const auto patternCount = (std::int64_t) patterns.tiles.size();
    const auto fileCount = (std::int64_t) files.tiles.size();

    auto weights = patterns.weights;
    // Pattern ids are positive and file ids negative, so no entry of one map can displace one of
    // the other.
    weights.insert (files.weights.begin(), files.weights.end());
    auto tiles = std::move (patterns.tiles);
    for (auto& tile : files.tiles)
        tiles.push_back (std::move (tile));
    auto weightOf = [&] (std::int64_t id)
    {
        const auto found = weights.find (id);
        return found == weights.end() ? std::int64_t (0) : found->second;
    };
    // The chosen order decides first: score, use or title. On a tie patterns go before files, then
    // the smaller id wins. The ids are unique, so the order is total, as std::sort needs for a
    // repeatable result.
    std::sort (tiles.begin(), tiles.end(),
               [&] (const StudioItem& a, const StudioItem& b)
               {
                   if (order == 4 && gridOn)
                   {
                       const auto pa = gridScores.count (a.id) ? gridScores.at (a.id) : 0;
                       const auto pb = gridScores.count (b.id) ? gridScores.at (b.id) : 0;
                       if (pa != pb)
                           return pa > pb;
                   }
                   if (order == 0 && weightOf (a.id) != weightOf (b.id))
                       return weightOf (a.id) > weightOf (b.id);
                   if (order == 1)
                       if (const auto c = a.title.compareNatural (b.title, false); c != 0)
                           return c < 0;
                   if (a.isFile != b.isFile)
                       return !a.isFile;
                   return a.id < b.id;
               });

    sortStudioItems (tiles, order == 5, (order == 5 || order == 6) && !gridOn);

    StudioFacetCounts counts;
    counts.programs = patterns.programs;
    for (const auto& [name, count] : files.programs)
        counts.programs[name] += count;
    counts.keys = patterns.keys;
    for (const auto& [name, count] : files.keys)
        counts.keys[name] += count;
    counts.several["yes"] = patterns.several + files.several;
    counts.unnamed = patterns.unnamed;
    // A project that matches through both a pattern and a file is counted once here, while the
    // counts above are simply added.
    std::set_union (patterns.matchingProjects.begin(), patterns.matchingProjects.end(), files.matchingProjects.begin(),
                    files.matchingProjects.end(), std::back_inserter (counts.matchingProjects));

    auto* v = views();
    if (v != nullptr)
        v->setFilterChoices ({}, {});
    studioFacetTexts (counts);

    const char* headingText = patternCount == 1 ? (fileCount == 1 ? "PATTERNS pattern and FILES file"
                                                                  : "PATTERNS pattern and FILES files")
                                                : (fileCount == 1 ? "PATTERNS patterns and FILES file"
                                                                  : "PATTERNS patterns and FILES files");
    const auto heading = gridOn ? similarGridHeading (tiles.size())
                                : tr (headingText)
                                      .replace ("PATTERNS", formatCount (patternCount))
                                      .replace ("FILES", formatCount (fileCount));
    juce::String hint;
    hintKind = 0;
    // Clips without notes take precedence over missing keys, as in pattern mode. Keys hidden among
    // patterns and files are added: 2 and 3 read as 5.
    if (patterns.notesHidden >= 1)
    {
        hintKind = 5;
        hint = withCount ("COUNT without notes hidden", patterns.notesHidden);
    }
    else if (patterns.keyHidden + files.keyHidden >= 1)
    {
        hintKind = 4;
        hint = withCount ("COUNT without key hidden", patterns.keyHidden + files.keyHidden);
    }
    // All tiles have their texts already, so fillVisibleTileTexts has nothing to do. Set before
    // the panels change, because their layout may call it.
    tilesByIdOnly = false;
    if (v != nullptr)
    {
        v->setPanelsHidden (snapshot->projectNames.empty());
        v->setResults (std::move (tiles), heading, hint);
        for (const auto& [id, wave] : waveformCache)
            v->setTileWaveform (id, wave.first, wave.second);
    }
    followSelection (true, true);
    clearStudioSelection();
    loadStudioPictures();
    requestStudioWaveforms();
}

// Brings the dock into line with the selection after the tiles were replaced. Without a selection
// there is nothing to do.
void FilterStudioController::followSelection (bool patterns, bool files)
{
    auto* v = views();
    if (v == nullptr || selected == 0)
        return;
    // The view no longer has a selected tile, so the filters have removed it. Playback stops,
    // because it would otherwise go on for a tile that cannot be seen.
    if (v->selectedKey() == 0)
    {
        if (patterns || files)
            shell.stopPlayers();
        selected = 0;
        emptyDock();
        return;
    }
    // The tile is still there but the dock shows something else, so the details are filled again
    // without starting playback.
    if (v->dockItemId() != selected)
    {
        if (selected < 0)
            showStudioPlaces (selected, false);
        else
            showStudioClipDetails (selected);
    }
}

// With nothing selected, chooses the first tile silently so that the dock has content. It stays
// empty in the similar grid, after the user has dismissed it, or when there are no tiles.
void FilterStudioController::clearStudioSelection()
{
    auto* v = views();
    if (v == nullptr || selected != 0)
        return;
    if (!gridOn && !v->dockDismissed() && v->firstTileId() != 0)
    {
        shell.stopPlayers();
        v->chooseTile (v->firstTileId(), false);
        return;
    }
    emptyDock();
}

} // namespace sarnik
