#pragma once

// What the filter studio's controller pushes into the studio tab's views and
// the little it reads back from them: the tile record and the view surface. The
// main content implements it over the real views; tests record the calls.

#include "App/FilterStudio/StudioTypes.h"
#include "Core/Analysis/Sound/WaveSummary.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace sarnik
{
// Made by the detail data's picture builder; the views draw it, this surface only carries it.
struct NotePicture;

/** One result tile: a pattern (id 0 or above) or a sample file (negative id). */
struct StudioItem
{
    // Provided, so that a tile made by value (as emplace_back makes it) is not zeroed whole
    // before its members are made: the pass makes one per kept pattern.
    StudioItem() noexcept {}

    std::int64_t id = 0;
    // Beside the id: a tile made by its id alone is filled in one place.
    bool isFile = false;
    /** First line, bold. */
    juce::String title;
    /** Patterns: the second line's first part. */
    juce::String prefix;
    juce::String secondLine;
    /** The third line is the start, for patterns followed by the part. */
    juce::String thirdLineStart;
    juce::String thirdLinePart;
    /** The short text right of the title, such as "3x". */
    juce::String countText;
    /** Shown in place of the picture when not empty. */
    juce::String pictureMessage;
    /** Appended to the third line when not empty. */
    juce::String extra;
    /** A small outlined chip at the right of the third line when not empty. */
    juce::String chipText;
    /** The third line's tooltip. */
    juce::String tooltip;
    /** Not empty on the first tile of a group only. */
    juce::String groupHeading;
    bool chipAccent = false;
    /** Patterns: the note picture; none while it is not known. */
    std::shared_ptr<const NotePicture> notes;
    /** Files: the waveform summary; empty while it is not known. */
    std::vector<PeakRecord> peaks;
    /** Replaces the count text in the accent colour; the count then ends the third line. */
    juce::String accentText;
    /** The accent text is drawn as a filled badge. */
    bool badge = false;
    /** The date order's key, milliseconds since 1970; set only under the date sorts. */
    std::int64_t dateMs = 0;
    bool dateKnown = false;

    // A sample's drag and save inputs.
    juce::String projectFilePath;
    juce::String sampleKey;
    juce::String pathOrMember;
    /** "true" when the sample is a plain file rather than an archive member. */
    juce::String plainFile;
    juce::String fileName;
};

/** Makes the list the tiles of the ids, each by its id alone (files negative), reusing the
    records the list holds: at 200,000 files they outgrow what the heap keeps between passes,
    and fresh pages from the system cost more than filling them. */
inline void refillStudioTiles (std::vector<StudioItem>& tiles, const std::vector<std::int64_t>& ids)
{
    tiles.clear();
    tiles.resize (ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i)
    {
        tiles[i].id = ids[i];
        tiles[i].isFile = ids[i] < 0;
    }
}

/** The tile records a view keeps between passes. Tiles by their ids alone reuse the records
    held, and of those only the few that took texts or a picture since are emptied: the rest
    hold nothing but their ids, so a pass of 200,000 files writes 200,000 ids, not 200,000
    records. */
class StudioTileRecords
{
public:
    const std::vector<StudioItem>& items() const noexcept { return tiles; }
    std::size_t size() const noexcept { return tiles.size(); }
    bool empty() const noexcept { return tiles.empty(); }
    const StudioItem& operator[] (std::size_t index) const { return tiles[index]; }

    /** Takes whole records over. */
    void assign (std::vector<StudioItem> items)
    {
        tiles = std::move (items);
        filled.clear();
        allFilled = true;
    }

    /** The tiles of the ids, each by its id alone. */
    void assignIds (const std::vector<std::int64_t>& ids)
    {
        if (allFilled)
            refillStudioTiles (tiles, ids);
        else
        {
            for (const auto index : filled)
                if (index < tiles.size())
                    tiles[index] = StudioItem();
            tiles.resize (ids.size());
            for (std::size_t i = 0; i < ids.size(); ++i)
            {
                // Only the id's line is written; the stride prefetch stops at page edges.
                if (i + 64 < ids.size())
                    __builtin_prefetch (&tiles[i + 64].id, 1);
                tiles[i].id = ids[i];
                tiles[i].isFile = ids[i] < 0;
            }
        }
        filled.clear();
        allFilled = false;
    }

    /** The record at the index, to be given more than its id. */
    StudioItem& fill (std::size_t index)
    {
        if (!allFilled)
        {
            filled.push_back (index);
            // Past as many marks as records, emptying them all is as cheap.
            if (filled.size() > tiles.size())
            {
                filled.clear();
                allFilled = true;
            }
        }
        return tiles[index];
    }

private:
    std::vector<StudioItem> tiles;
    /** Records given more than their ids since the last assignIds, unless allFilled. */
    std::vector<std::size_t> filled;
    bool allFilled = false;
};

/** One entry of a choice list of the filter panel. */
struct StudioFilterChoice
{
    juce::String label;
    juce::String countText;
    bool selected = false;
    juce::String tooltip;
    /** Programs: the application's source format; keys: the key name as stored; empty for the
        other lists. */
    juce::String value;
};

/** One tempo band with the exact tempos inside it. */
struct StudioTempoBandChoice
{
    StudioFilterChoice band;
    std::vector<StudioFilterChoice> tempos;
};

/** The facets of the filter panel besides length, pitch, types and plugins. */
struct StudioFacetTexts
{
    /** Bands 0 to 4. */
    std::vector<StudioTempoBandChoice> tempoBands;
    std::vector<StudioFilterChoice> keys;
    std::vector<StudioFilterChoice> programs;
    /** "Only in 2+ projects". */
    StudioFilterChoice several;
    /** "Hide unnamed clips". */
    StudioFilterChoice hideUnnamed;
    juce::String tempoCoverage;
    juce::String keyCoverage;
};

/** One row of the plugin facet. */
struct StudioPluginFacetRow
{
    juce::String pluginName;
    juce::String displayName;
    juce::String secondText;
    /** Plain decimal. */
    juce::String countText;
    bool selected = false;
    /** The count is 0. */
    bool empty = false;
    juce::String tooltip;
};

/** Where an occurrence of the dock's item is, as the project view opens it. */
struct StudioOccurrenceKey
{
    juce::String useKey;
    juce::String contentHash;
    juce::String placement;
    juce::String sceneName;
    std::int64_t useOrdinal = 0;
};

/** One track of one project where the dock's item occurs; handed back when chosen. */
struct StudioPlaceView
{
    juce::String text;
    juce::String projectUid;
    juce::String useKey;
    juce::String contentHash;
    /** "arrangement", "scene" or "instrument", as stored. */
    juce::String placement;
    juce::String sceneName;
    std::int64_t useOrdinal = 0;
    /** Every occurrence in the same project, in row order. */
    std::vector<StudioOccurrenceKey> occurrences;
};

/** One project of the dock's places list. */
struct StudioPlaceGroup
{
    std::int64_t projectId = 0;
    juce::String projectName;
    /** "COUNTx". */
    juce::String countText;
    /** The dock draws it as a two-letter badge. */
    juce::String sourceFormat;
    std::vector<StudioPlaceView> places;
    bool flag = false;
};

/** What the dock shows for the selected pattern or file; the default record is an empty dock. */
struct StudioDetails
{
    std::int64_t id = 0;
    bool playable = false;
    bool isFile = false;
    bool fileFacts = false;
    juce::String title;
    juce::String length;
    juce::String notes;
    juce::String key;
    juce::String tempo;
    /** Why the item cannot play, or a tempo notice. */
    juce::String status;
    juce::String pictureCaption;
    juce::String where;
    juce::String keyReason;
    juce::String tempoSource;
    bool typesShown = false;
    juce::String instrumentTypes;
    juce::String roles;
    juce::String drumParts;
    juce::String typeExplanation;
    StudioTypeLabelList instrumentTypeLabels;
    StudioTypeLabelList roleLabels;
    /** Files: the one-shot or loop verdict and its source. */
    bool shotShown = false;
    juce::String shotText;
    juce::String shotSource;
    std::shared_ptr<const NotePicture> picture;
    std::vector<PeakRecord> peaks;
    std::vector<StudioPlaceGroup> projects;
};

/** One entry of the dock's similar list: a clip (positive id) or a sample (negative id). */
struct StudioSimilarClip
{
    std::int64_t id = 0;
    juce::String sampleKey;
    juce::StringArray types;
    juce::String title;
    juce::String detail;
    juce::String daw;
    std::int32_t percent = 0;
    bool rhythmOnly = false;
    std::shared_ptr<const NotePicture> picture;
    std::vector<PeakRecord> peaks;
};

/** The filter studio tab as its controller sees it. Ids of items are negative
    for files, 0 or above for patterns; 0 also means none. */
class StudioViews
{
public:
    virtual ~StudioViews() = default;

    // The results.
    /** Takes the tiles over; keeps the selection when a new tile has its id, else clears it. A
        tile may come with its id alone, its texts following through setTileTexts once it is
        among the visible tiles. */
    virtual void setResults (std::vector<StudioItem> tiles, const juce::String& heading,
                             const juce::String& hiddenHint) = 0;
    /** As setResults with tiles by their ids alone, in display order; a view that keeps its
        tiles refills its own records with them. */
    virtual void setResultIds (const std::vector<std::int64_t>& ids, const juce::String& heading,
                               const juce::String& hiddenHint)
    {
        std::vector<StudioItem> tiles;
        refillStudioTiles (tiles, ids);
        setResults (std::move (tiles), heading, hiddenHint);
    }
    /** The texts of tiles that setResults had only by id (the controller makes them for the tiles
        that are shown): each record replaces the tile of its id, which keeps its place, its
        heading and the picture it holds; ids that are no tile are ignored. */
    virtual void setTileTexts (std::vector<StudioItem> tiles) = 0;
    /** Shown in place of the results; clears the tiles, the term chips, the selection and the dock. */
    virtual void showMessage (const juce::String& text) = 0;
    /** Selects the tile and reports it as the user's choice. */
    virtual void chooseTile (std::int64_t id, bool flag) = 0;
    /** Ids that are no tile are ignored; the dock follows when it shows the tile. */
    virtual void setTileWaveform (std::int64_t id, std::vector<PeakRecord> peaks, const juce::String& message) = 0;
    virtual void setTileNotes (std::int64_t id, std::shared_ptr<const NotePicture> notes,
                               const juce::String& message) = 0;
    /** The id is a tile that already holds peaks. */
    virtual bool hasPeaks (std::int64_t id) = 0;
    /** The tiles in or near the visible part of the tile viewport, in display order. */
    virtual std::vector<std::int64_t> visibleTileIds() = 0;
    /** The preview's item (0 none), its length in seconds when known, its position 0..1. */
    virtual void tilePlayhead (std::int64_t key, std::optional<double> lengthSeconds, double position) = 0;

    // The search row and the toolbar.
    /** (label, term) pairs of the "Search:" row of chips. */
    virtual void setSearchTerms (std::vector<std::pair<juce::String, juce::String>> terms) = 0;
    /** An empty name leaves the similar search. */
    virtual void setSimilarSource (const juce::String& name, int sortIndex) = 0;
    virtual void setMode (int mode) = 0;
    virtual void setSortIndex (int index) = 0;
    /** The sort back to its first entry. */
    virtual void resetSort() = 0;
    virtual void setGroupSameNotes (bool group) = 0;
    virtual void setLoading (bool loading) = 0;

    // The panels.
    /** Clamped to 190..500. */
    virtual void setPanelWidth (int width) = 0;
    virtual void setFiltersShown (bool shown) = 0;
    /** Clamped to 260..520. */
    virtual void setDockWidth (int width) = 0;
    /** Hides the filter panel and the dock while set. */
    virtual void setPanelsHidden (bool hidden) = 0;

    // The filter panel.
    /** Empty lists hide those facets. */
    virtual void setFilterChoices (std::vector<StudioFilterChoice> lengths, std::vector<StudioFilterChoice> pitches) = 0;
    virtual void setFilters (StudioFacetTexts facets) = 0;
    virtual void setTypeChoices (StudioTypeSection section) = 0;
    /** The plugin rows; the panel is rebuilt after. */
    virtual void setPlugins (std::vector<StudioPluginFacetRow> rows) = 0;
    /** The plugin choice: filter id (empty for none), role 0 any, 1 instrument, 2 effect, and
        missing-only; the panel is rebuilt after. */
    virtual void setPluginSelection (const juce::String& id, int role, bool missing) = 0;
    /** The label of an entry of the lists last given to setFilters: kind 1 counts through the
        tempos of every band in band order, 2 the keys, 3 the programs; empty for anything else. */
    virtual juce::String choiceText (int kind, int index) = 0;
    /** The panel's UI state text, for the setting "filter_studio_sections". */
    virtual juce::String panelState() = 0;
    virtual void restorePanelState (const juce::String& text) = 0;

    // The dock.
    /** The view keeps a copy; the default record empties the dock and clears its dismissed state. */
    virtual void setDockContent (StudioDetails details) = 0;
    /** The dock's status line (a drag's notices, a player's failure). */
    virtual void setDockHeading (const juce::String& text) = 0;
    virtual void setDockNotes (std::shared_ptr<const NotePicture> notes, const juce::String& caption) = 0;
    /** The similar list: shows "Searching..." while busy, else the message when not empty, else the entries. */
    virtual void setSimilarItems (std::vector<StudioSimilarClip> items, bool busy, const juce::String& message) = 0;
    /** How far the running search is through the library's clips or samples, shown beside "Searching..."
        until the next setSimilarItems. */
    virtual void setSimilarProgress (std::size_t done, std::size_t total) = 0;
    virtual void setSimilarNotes (std::int64_t id, std::shared_ptr<const NotePicture> notes) = 0;
    virtual void setSimilarPeaks (std::int64_t id, std::vector<PeakRecord> peaks) = 0;
    /** The sample player's loaded key and progress, so the entry of that sample shows it plays. */
    virtual void setSimilarPlayingSample (const juce::String& key, std::optional<double> position) = 0;
    /** The ids of the similar list's entries, in list order. */
    virtual std::vector<std::int64_t> similarIds() = 0;
    /** 0 none; the grid button reads "Close grid" when it equals the dock's item. */
    virtual void setGridSource (std::int64_t key) = 0;

    // What the controller reads back.
    /** The item the dock shows; 0 when no tile is selected. */
    virtual std::int64_t selectedKey() = 0;
    virtual std::int64_t dockItemId() = 0;
    /** The user closed the dock. */
    virtual bool dockDismissed() = 0;
    /** 0 without tiles. */
    virtual std::int64_t firstTileId() = 0;
};
} // namespace sarnik
