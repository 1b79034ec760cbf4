#pragma once

// The controller of the "Filter studio" tab, headless: it takes the loader's
// snapshot, runs the search, applies the filters, builds the tiles and the
// facets of the filter panel, fills the dock for the chosen item and keeps the
// studio's settings. It runs on the message thread only; the view reports the
// user's actions by calling the handlers below and gets everything it shows
// through StudioViews. Services of the program (settings, the read-only
// connection, the players, the other tabs) come by interface.

#include "App/Content/Library/LibraryPort.h"
#include "App/FilterStudio/SimilarityProbe.h"
#include "App/FilterStudio/StudioDragPreview.h"
#include "Audio/Programme.h"
#include "Core/Analysis/Sound/SoundSimilarityProbe.h"
#include "Core/Analysis/Sound/WaveformProbe.h"
#include "App/FilterStudio/StudioFilePass.h"
#include "App/FilterStudio/StudioLoader.h"
#include "App/FilterStudio/StudioPluginFilter.h"
#include "App/FilterStudio/StudioSnapshot.h"
#include "App/FilterStudio/StudioViews.h"
#include "Core/Database/Queries/ClipQueries.h"
#include "Core/Media/SampleStream.h"
#include "Core/Export/ClipMidiFile.h"
#include "Core/Media/SampleUnpacking.h"
#include "App/ProjectDetail/Pictures.h"
#include "App/ProjectDetail/PluginDetailText.h"
#include "App/Shell/UiStateSettings.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

namespace sarnik
{

/** What the sample player holds, as the studio's file tiles follow it; empty keys for none. */
struct StudioSamplePlayerState
{
    juce::String loadedKey;
    juce::String loadingKey;
    /** The key that last failed to play, and why. */
    juce::String failedKey;
    juce::String failure;
    /** 0..1 of the loaded sample; none while nothing is loaded. */
    std::optional<double> progress;
    std::optional<double> lengthSeconds;
};

/** What the studio asks of the rest of the program. Every call has a default
    that does nothing, so tests override only what they watch. */
class StudioShell
{
public:
    virtual ~StudioShell() = default;
    /** Stops the clip player and the sample player. */
    virtual void stopPlayers() {}

    // The clip player.
    /** Empty when the output can be used. */
    virtual juce::String clipOutputError() { return {}; }
    virtual void playClip (ClipProgrammePtr programme, std::int64_t key, double startSeconds, bool loop)
    {
        juce::ignoreUnused (programme, key, startSeconds, loop);
    }
    /** 0 while idle. */
    virtual std::int64_t playingClip() { return 0; }
    virtual void stopClip() {}
    /** How the notes of a clip of those names are voiced. */
    virtual TrackInstrument clipInstrumentChoice (const juce::String& clipName, const juce::String& trackName)
    {
        juce::ignoreUnused (clipName, trackName);
        return {};
    }
    virtual void countUsageFeature (const juce::String& feature, int count) { juce::ignoreUnused (feature, count); }

    // The sample player.
    /** Plays the whole stream the opener makes, from its start, under the item key; asking
        again for the key that plays or loads stops it. */
    virtual void playSample (const juce::String& key, std::function<SampleStream()> opener)
    {
        juce::ignoreUnused (key, opener);
    }
    /** Moves the loaded sample to the fraction 0..1. */
    virtual void seekSample (double fraction) { juce::ignoreUnused (fraction); }
    virtual void stopSample() {}
    virtual StudioSamplePlayerState samplePlayerState() { return {}; }
    /** Shows the project library and starts its add-projects action. */
    virtual void showLibraryToAddProjects() {}
    /** Starts the plugins tab's reading unless its data is loaded. */
    virtual void refreshPluginOverview() {}
    /** The list of the last check for installed plugins; null before the first. */
    virtual const InstalledPluginList* installedPlugins() { return nullptr; }
    /** The "studio:" item texts, through the save dialog. */
    virtual void saveItemsAsFiles (const juce::StringArray& items) { juce::ignoreUnused (items); }
    /** Keeps the text first in "studio_recent_searches"; clearing empties that list. */
    virtual void rememberRecentSearch (const juce::String& text) { juce::ignoreUnused (text); }
    virtual void clearRecentSearches() {}
    virtual void closePopupMenus() {}

    // Files taken out of the studio.
    /** Writes the notes as the clip's MIDI file into the "clips" folder of the data folder. A
        failure is logged and its text handed to done; a success hands done the file's notices,
        empty when none applies. */
    virtual ClipMidiFileResult writeClipMidi (const juce::String& clipName, std::int64_t clipId,
                                              const std::vector<SoundingNote>& notes, std::int64_t lengthTicks,
                                              std::optional<double> tempo, const KnownUsedExpressions& expressions,
                                              const std::function<void (const juce::String&)>& done)
    {
        juce::ignoreUnused (clipName, clipId, notes, lengthTicks, tempo, expressions, done);
        return {};
    }
    /** The sample as a file: its own, or one unpacked from the archive that holds it. A failure is
        logged and its text handed to done. */
    virtual UnpackedSample prepareSampleFile (const juce::File& projectFile, const std::string& sampleKey,
                                              const std::string& entryPath, bool plainFile,
                                              const std::function<void (const juce::String&)>& done)
    {
        juce::ignoreUnused (projectFile, sampleKey, entryPath, plainFile, done);
        return {};
    }
    /** The high-resolution millisecond counter. */
    virtual double nowMs() { return juce::Time::getMillisecondCounterHiRes(); }
};

/** "Under 90", "90-109", "110-129", "130-149", "150+" for the bands 0 to 4; empty otherwise. */
juce::String tempoBandText (int band);
/** "Under 1 bar", "1 bar", "2 bars", "3-4 bars", "5-8 bars", "9-16 bars", "More than 16 bars". */
juce::String barLengthBucketText (int bucket);
/** "One pitch", "Low", "Middle", "High". */
juce::String pitchBucketText (int bucket);
/** Empty for no muted clips, "COUNT muted" for some, "muted" for all. */
juce::String mutedText (std::int32_t muted, std::int32_t total);
/** The clip name, else "TRACK (unnamed)", else "Unnamed clip". */
juce::String clipDisplayName (const std::string& clipName, const std::string& trackName);
/** The text of a key's reason code, as the dock shows it. */
juce::String keyReasonText (const std::string& code);
/** The programme of a clip's stored notes, or none with the reason; a tempo notice beside. */
ClipProgrammePtr makeStudioClipProgramme (const SarnikStudioQueries::ClipUsedNotes& data, TrackInstrument voicing,
                                          juce::String& reason, juce::String& notice);

/** Why a clip's stored notes cannot be played or written; empty when they can. */
juce::String usedNotesStatus (const SarnikStudioQueries::ClipUsedNotes& data);

/** A pattern's MIDI file, with the notes, length and tempo it was written from. */
struct StudioClipMidi
{
    ClipMidiFileResult written;
    std::vector<SoundingNote> notes;
    std::int64_t lengthTicks = 0;
    std::optional<double> tempo;
};

/** A file ready to leave the window and the card its drag shows; no file when there is none. */
struct StudioDragFile
{
    juce::File file;
    DragPreview preview;
};

/** The index of a sort order in the view's sort list of the mode. */
int viewSortIndex (int order, int mode);

class FilterStudioController
{
public:
    FilterStudioController (LibraryPort& library, StudioShell& shell);
    ~FilterStudioController();

    /** The views; null while there are none (nothing is pushed then). */
    void setViews (StudioViews* views) { viewsPtr = views; }

    /** The studio's settings as the restore read them; writes nothing. */
    void restoreState (const RestoredUiState& state);

    /** Replaces the loader thread, for tests: each load request is handed here instead. */
    std::function<void (std::int32_t generation, bool groupSameNotes)> loadHook;
    /** The data of the current load has been taken and shown. */
    std::function<void()> onDataTaken;
    /** A part of a load that arrived started requests whose answers the owner collects
        (similar items, waveforms): no event of the view comes with it. */
    std::function<void()> onResultsAwaited;

    // The life cycle of the snapshot.
    void reloadStudio();
    void takeStudioData (std::int32_t generation, std::shared_ptr<StudioData> data, const juce::String& error);
    void markLibraryChanged();
    /** While set, a load result is dropped (the guided tour shows its example projects). */
    void setTour (bool on) { tour = on; }

    // The view's events.
    void onSearchChanged (const juce::String& text);
    void onSearchCommitted (const juce::String& text);
    void onRecentSearchesCleared();
    /** Kind 0 length bucket, 1 pitch bucket, 3 mode. */
    void onFilterChanged (int kind, int value);
    /** Kind 0 tempo band, 1 tempo, 2 key, 3 program, 4 several, 5 hide unnamed; a negative value clears. */
    void onFacetChanged (int kind, int value);
    void onPluginFilterChanged (const juce::String& name, int role, bool missing);
    void onTypeToggled (int section, int index);
    void onFiltersReset();
    void onShowHidden();
    void onAddProjects();
    void onSortChanged (int viewIndex);
    void onGroupSameNotesChanged (bool on);
    void onVisibleTilesChanged();
    void onTileSelected (std::int64_t key, bool play);
    void onSaveAsFiles (std::vector<std::int64_t> keys);
    void onDockWidthChanged (int width);
    void onPanelWidthChanged (int width);
    void onFiltersShownChanged (bool shown);
    void onSectionsChanged();
    void onDockClosed();
    /** Plays the selected pattern, or stops it when it plays; plays the selected file from its
        start, or stops it when it plays. */
    void onPlaySelection();
    /** A click at a position of a tile: moves a playing pattern there, else chooses and plays it. */
    void onTileSeek (std::int64_t key, double position);
    void onLeaveSimilar();
    /** The sample player changed or moved on: the selected file tile's play head and the dock follow. */
    void updateStudioPlayback();

    // Files taken out of the studio.
    /** Writes the pattern's MIDI file into the "clips" folder; its messages go to the dock's
        heading. Nothing for an id that is no pattern. */
    StudioClipMidi studioClipMidi (std::int64_t id);
    /** The file tile's sample as a file; with showStatus its messages go to the dock's heading. */
    UnpackedSample dragStudioFile (std::int64_t tileId, bool showStatus);
    /** The file a drag of the item carries (a pattern's MIDI file, a file tile's sample) with its
        card; nothing while the snapshot is not ready. */
    StudioDragFile dragStudioItem (std::int64_t key);
    /** The name a single saved item is offered under. */
    juce::String studioItemFileName (std::int64_t key) const;
    /** What the tile of the clip shows as its title: its pattern's name, or its own, else its
        track's with "(unnamed)". */
    juce::String studioClipTitle (std::int64_t clipId) const;
    /** The similar list's play button: a sample entry (its key set) or a clip entry. */
    void onSimilarPlay (std::int64_t id, const juce::String& sampleKey);
    /** Plays a clip of the similar list, or stops it when it plays. */
    void playSimilarClip (std::int64_t id);
    /** The similar-list clip started last; 0 when it was stopped here. */
    std::int64_t similarClipPlaying() const { return similarPlaying; }
    /** Plays the file of a similar-list sample entry, or stops it when it plays; a key
        without a row of the snapshot does nothing. */
    void playStudioSample (const juce::String& sampleKey);
    /** The similar-list sample started last; empty once the player holds another. */
    const juce::String& similarSamplePlaying() const { return similarSample; }

    /** Stores the filters when their text changed and rebuilds the tiles. */
    void applyStudioFilters();

    // Similar items.
    /** Takes a ready answer of the similar-clip probe into the dock; true when one was taken.
        The window's busy timer calls it while awaitingResults; until the answer is there the
        dock is told how far the search is through the library's clips. */
    bool showSimilarClips();
    bool awaitingResults() const { return clipRequestPending || soundRequestPending || waveformPending; }
    /** Takes a ready answer of the similar-sound probe into the dock; true when one was taken. */
    bool showSimilarSounds();
    /** Takes finished waveforms of the visible file tiles into the view; the busy timer calls it. */
    void collectStudioWaveforms();
    /** The folder of the wave cache; by default "wavecache" beside the library file. */
    void setWaveCacheFolder (const juce::File& folder) { waveCacheFolder = folder; }
    /** The dock's grid button: shows only the similar items in the grid, or leaves that. */
    void onGridToggled();
    bool similarGridOn() const { return gridOn; }
    /** At most this many similar clips are listed, and so fetched. */
    static constexpr std::size_t similarListLimit = 50;

    // State, for the window and the tests.
    bool isReady() const { return !notReady; }
    bool isLoading() const { return loadRunning; }
    int mode() const { return studioMode; }
    int sortOrder() const { return order; }
    bool groupSameNotes() const { return grouped; }
    const StudioFilters& filters() const { return studioFilters; }
    std::int64_t selectedKey() const { return selected; }
    std::int32_t generation() const { return studioGeneration; }
    std::int32_t shownGeneration() const { return shownGen; }
    int hiddenHintKind() const { return hintKind; }
    const std::set<std::int64_t>& searchHits() const { return hits; }
    /** The snapshot shown; null while none is. */
    const StudioData* data() const { return snapshot.get(); }
    /** The plugin filter's entries by filter id, as the last rebuild made them. */
    const std::map<std::string, StudioPluginFilterEntry>& pluginFilterEntries() const { return plugins.entries; }

    /** Rebuilds the plugin filter's entries from the snapshot and the installed list, mends or
        clears the chosen plugin, tells the filter panel and sets the projects that pass. */
    void rebuildStudioPluginFilter();

    /** The sample row of a file tile; null for any id that is no file tile of the shown snapshot. */
    const SarnikStudioQueries::StudioSampleRow* fileRowOf (std::int64_t tileId) const;

private:
    StudioViews* views() const { return viewsPtr; }
    void writeSetting (const juce::String& key, const juce::String& value);
    void setMode (int newMode);
    void clearSelection();
    void emptyDock();
    void runStudioSearch();
    /** Takes the rest of a snapshot handed over in two steps and shows what waited for it. */
    void completeStudioData (std::shared_ptr<StudioData> later);
    void announceAwaitedResults();
    /** True, with the view loading, while the mode or the search needs the rest of the snapshot. */
    bool awaitRest();
    void showStudioPatterns (struct StudioResultSet* into);
    void showStudioFiles (struct StudioResultSet* into);
    void showStudioBoth();
    void studioFacetTexts (const StudioFacetCounts& counts);
    /** The matching projects ascend, each once. */
    void studioPluginFacets (const std::vector<std::int64_t>& matching);
    void followSelection (bool patterns, bool files);
    /** Reads the missing note pictures of the visible pattern tiles. */
    void loadStudioPictures();
    void requestStudioWaveforms();
    bool takeStudioWaveform (std::int64_t id);
    void clearStudioSelection();
    void showStudioClipDetails (std::int64_t id);
    /** With play, or when something played and the file is another, the file plays too. */
    void showStudioPlaces (std::int64_t id, bool play);
    void playStudioFile (const SarnikStudioQueries::StudioSampleRow& row);
    /** Showing another item stops what the similar list started. */
    void stopSimilarPlayback();
    /** The tile texts translated once per build, not per tile. */
    void translateTileTexts();
    StudioItem patternTile (const StudioClipGroup& group) const;
    /** Makes the texts of the visible tiles that setResults had by id alone. */
    void fillVisibleTileTexts();
    void requestSimilarClips();
    void playStudioClip();
    void requestSimilarSounds();
    void cancelSimilarRequests();
    void loadSimilarPictures();
    void enterGridSimilar();
    void leaveGridSimilar();
    void labelSimilarTile (StudioItem& tile) const;
    juce::String similarGridHeading (std::size_t shown) const;
    StudioItem fileTile (std::size_t position) const;

    LibraryPort& library;
    StudioShell& shell;
    StudioViews* viewsPtr = nullptr;
    std::unique_ptr<StudioLoader> loader;
    /** Dropped with the controller, so that a load posted just before finds nothing to call. */
    std::shared_ptr<FilterStudioController*> alive;

    std::shared_ptr<StudioData> snapshot;
    StudioPluginFilterEntries plugins;
    PluginFacetLines pluginFacetLines;
    StudioFilters studioFilters;
    juce::String lastFiltersText;
    juce::String searchText;
    std::set<std::int64_t> hits;
    std::map<std::int64_t, std::pair<std::shared_ptr<const NotePicture>, juce::String>> pictureCache;
    std::map<std::int64_t, std::pair<std::vector<PeakRecord>, juce::String>> waveformCache;
    std::int32_t filesWithKnownKey = 0;
    std::int64_t selected = 0;
    int studioMode = 0;
    int order = 0;
    int hintKind = 0;
    bool grouped = true;
    bool restoring = false;
    bool notReady = true;
    bool loadRunning = false;
    bool searchFailed = false;
    bool tour = false;
    bool projectSearchPrepared = false;
    /** The tiles or the similar list wait for the rest of the snapshot. */
    bool tilesAwaitRest = false;
    bool similarAwaitsRest = false;
    std::int32_t studioGeneration = 0;
    std::int32_t shownGen = 0;
    void showDockHeading (const juce::String& text);
    /** The wave cache folder: the one set, else "wavecache" beside the library file. */
    juce::File waveCache() const;
    /** The clip's stored notes read for playing or writing; a failure is logged and given. */
    juce::String readClipNotes (std::int64_t id, SarnikStudioQueries::ClipUsedNotes& data, const char* failure);

    ClipProgrammePtr heldProgramme;
    std::int64_t similarPlaying = 0;
    juce::String similarSample;
    std::int64_t heldKey = 0;
    bool playbackWanted = false;
    struct TileTexts
    {
        std::array<juce::String, 7> lengths;
        std::array<juce::String, 4> pitches;
        juce::String unknownLength, unknownPitch, uses, projects, oneProject, unnamedTrack, unnamedClip, someMuted,
            allMuted, noPicture, noWaveform;
        /** "COUNTx" and "COUNT projects" filled, by count: tiles share few counts, so each
            text is made once per pass (cleared with the translations). */
        mutable std::vector<juce::String> usesByCount, projectsByCount;
        const juce::String& counted (std::vector<juce::String>& made, const juce::String& text,
                                     std::int64_t count, bool plural) const;
    };
    TileTexts tileTexts;
    /** The shown tiles went to the view by id: their texts are made once each is visible, as
        making them for every match costs the pass many times its filtering. */
    bool tilesByIdOnly = false;
    std::set<std::int64_t> tilesWithTexts;
    std::unique_ptr<SimilarityProbe> similarityProbe;
    std::unique_ptr<StudioSoundProbe> soundProbe;
    std::int32_t soundSimilarGeneration = 0;
    bool soundRequestPending = false;
    std::unique_ptr<WaveformProbe> waveformProbe;
    std::int32_t waveformGeneration = 0;
    bool waveformPending = false;
    juce::File waveCacheFolder;
    std::int32_t clipSimilarGeneration = 0;
    bool clipRequestPending = false;
    /** The search figure last given to the dock (rows done, rows in all). */
    std::pair<std::size_t, std::size_t> shownSimilarProgress;
    /** Tells the dock a new figure of the running search, once per change. */
    template <typename Position> void showSimilarProgress (const std::optional<Position>& position);
    bool gridOn = false;
    std::int64_t gridSource = 0;
    juce::String gridSourceName;
    std::map<std::int64_t, std::int32_t> gridScores;
    std::set<std::int64_t> gridRhythm;
    int savedOrder = 0;
    /** The similar list as last given to the dock: id, percent, rhythm only. */
    std::vector<std::tuple<std::int64_t, std::int32_t, bool>> listedSimilar;
    juce::String dockTitle;
    double loadStartMs = 0.0;

    JUCE_DECLARE_NON_COPYABLE (FilterStudioController)
};

} // namespace sarnik
