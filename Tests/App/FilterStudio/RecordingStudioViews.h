/*
 * Keeps in plain public fields whatever the studio controller pushes into its view, so a test can
 * check the screen state without a window. The controller's read-backs, such as the selected key,
 * the visible tiles or the text of a filter choice, are answered from the same fields, so an
 * earlier push decides a later answer. A new list, a message or an emptied dock also resets the
 * state that depends on it. Ids and keys use 0 for none. Tests may set fields such as
 * visibleRange, dismissed and onLayout to play the user's or the layout's part.
 */
#pragma once

// A studio view that records what its controller pushed in and answers its
// read-backs from that record, for tests of the headless studio.

#include "App/FilterStudio/StudioViews.h"

#include <functional>
#include <optional>
#include <utility>

namespace sarnik
{
struct RecordingStudioViews final : StudioViews
{
    std::vector<StudioItem> tiles;
    juce::String heading, hiddenHint, message;
    std::int64_t selected = 0;
    // Every chooseTile call in order, with its flag. No other method clears it, so it also shows
    // choices that a later list has dropped.
    std::vector<std::pair<std::int64_t, bool>> chosen;
    std::vector<std::pair<juce::String, juce::String>> terms;
    juce::String similarName;
    int mode = 0, sortIndex = 0, panelWidth = 0, dockWidth = 0;
    bool groupSameNotes = false, loading = false, filtersShown = true, panelsHidden = false, dismissed = false;
    std::int64_t playKey = 0;
    std::optional<double> playLength;
    double playPosition = 0.0;
    // Starts with a text of its own, so a test can tell an empty key that was pushed from no push
    // at all.
    juce::String similarPlayingKey = "unset";
    std::optional<double> similarPosition;

    std::vector<StudioFilterChoice> lengthChoices, pitchChoices;
    StudioFacetTexts facets;
    StudioTypeSection typeSection;
    std::vector<StudioPluginFacetRow> plugins;
    juce::String pluginSelection;
    int pluginRole = 0, pluginSelectionCalls = 0;
    bool pluginMissing = false;
    juce::String panelText;
    StudioDetails dock;
    int dockContentCalls = 0;
    juce::String dockHeading, dockCaption;
    std::shared_ptr<const NotePicture> dockNotes;
    std::vector<StudioSimilarClip> similar;
    bool similarBusy = false;
    juce::String similarMessage;
    /** The last figure of a running search (rows done, rows in all), until the next list. */
    std::optional<std::pair<std::size_t, std::size_t>> similarProgress;
    int similarProgressCalls = 0;
    std::int64_t gridSource = 0;
    int resultsCalls = 0;
    /** Called where the real view lays out and reports the tiles it shows: when its tiles or
        its panels change. */
    std::function<void()> onLayout;

    // Returns a pointer into tiles, or null for an unknown id. The pointer is good until the list
    // is next replaced or cleared.
    StudioItem* tile (std::int64_t id)
    {
        for (auto& t : tiles)
            if (t.id == id)
                return &t;
        return nullptr;
    }

    // Replaces the whole list and takes back any message. The selection survives if its tile is in
    // the new list and otherwise falls to 0.
    void setResults (std::vector<StudioItem> list, const juce::String& h, const juce::String& hint) override
    {
        tiles = std::move (list);
        ++resultsCalls;
        heading = h;
        hiddenHint = hint;
        message.clear();
        if (tile (selected) == nullptr)
            selected = 0;
        // Comes last, so that a callback which asks for the visible tiles or the selection already
        // sees the new state.
        if (onLayout)
            onLayout();
    }
    // Refreshes tiles in place: order and count stay, and items whose id is not in the list are
    // ignored.
    void setTileTexts (std::vector<StudioItem> list) override
    {
        for (auto& item : list)
            if (auto* t = tile (item.id))
            {
                // A picture that has already arrived is kept when the new item brings none,
                // together with its message, since the two belong together. Without this a change
                // of texts would blank the tile until its picture was loaded again. The peaks
                // below follow the same rule.
                if (item.notes == nullptr && t->notes != nullptr)
                {
                    item.notes = t->notes;
                    item.pictureMessage = t->pictureMessage;
                }
                if (item.peaks.empty() && !t->peaks.empty())
                {
                    item.peaks = t->peaks;
                    item.pictureMessage = t->pictureMessage;
                }
                // The heading depends on the tile's place in the list, which does not change here,
                // so the old one wins over whatever the new item holds.
                item.groupHeading = t->groupHeading;
                *t = std::move (item);
            }
    }
    // A message takes the place of the tiles, so the chips, the selection and the dock go with
    // them. It does not count as a result and does not call onLayout.
    void showMessage (const juce::String& text) override
    {
        message = text;
        tiles.clear();
        terms.clear();
        selected = 0;
        dock = {};
    }
    // The choice is recorded even if no such tile exists; the next setResults then drops the
    // selection.
    void chooseTile (std::int64_t id, bool flag) override
    {
        selected = id;
        chosen.emplace_back (id, flag);
    }
    void setTileWaveform (std::int64_t id, std::vector<PeakRecord> peaks, const juce::String& text) override
    {
        // A waveform may come for a tile that has since left the list; it is then ignored.
        if (auto* t = tile (id))
        {
            t->peaks = std::move (peaks);
            t->pictureMessage = text;
        }
    }
    void setTileNotes (std::int64_t id, std::shared_ptr<const NotePicture> notes, const juce::String& text) override
    {
        if (auto* t = tile (id))
        {
            t->notes = std::move (notes);
            t->pictureMessage = text;
        }
    }
    bool hasPeaks (std::int64_t id) override
    {
        const auto* t = tile (id);
        return t != nullptr && !t->peaks.empty();
    }
    /** The tiles [first, last) count as visible when set; every tile else. */
    std::optional<std::pair<std::size_t, std::size_t>> visibleRange;
    // Answers in list order. The range is half open and counts positions, not ids: {1, 3} gives
    // the second and third tile. A range that reaches past the end gives just the tiles there are.
    std::vector<std::int64_t> visibleTileIds() override
    {
        std::vector<std::int64_t> ids;
        for (std::size_t i = 0; i < tiles.size(); ++i)
            if (!visibleRange || (i >= visibleRange->first && i < visibleRange->second))
                ids.push_back (tiles[i].id);
        return ids;
    }
    void setSimilarPlayingSample (const juce::String& key, std::optional<double> position) override
    {
        similarPlayingKey = key;
        similarPosition = position;
    }
    void tilePlayhead (std::int64_t key, std::optional<double> length, double position) override
    {
        playKey = key;
        playLength = length;
        playPosition = position;
    }
    void setSearchTerms (std::vector<std::pair<juce::String, juce::String>> list) override { terms = std::move (list); }
    // Writes the same sortIndex as setSortIndex and resetSort, so the last of these calls decides.
    void setSimilarSource (const juce::String& name, int index) override
    {
        similarName = name;
        sortIndex = index;
    }
    void setMode (int m) override { mode = m; }
    void setSortIndex (int index) override { sortIndex = index; }
    void resetSort() override { sortIndex = 0; }
    void setGroupSameNotes (bool group) override { groupSameNotes = group; }
    void setLoading (bool busy) override { loading = busy; }
    // The width is clamped as it is stored: 100 becomes 190 and 600 becomes 500. A test reads back
    // the limited width, not the one pushed.
    void setPanelWidth (int width) override { panelWidth = juce::jlimit (190, 500, width); }
    void setFiltersShown (bool shown) override { filtersShown = shown; }
    void setDockWidth (int width) override { dockWidth = juce::jlimit (260, 520, width); }
    // Hiding or showing the panels changes the room for tiles, so the layout callback runs after
    // the flag is set, even if the flag had that value already.
    void setPanelsHidden (bool hidden) override
    {
        panelsHidden = hidden;
        if (onLayout)
            onLayout();
    }
    void setFilterChoices (std::vector<StudioFilterChoice> lengths, std::vector<StudioFilterChoice> pitches) override
    {
        lengthChoices = std::move (lengths);
        pitchChoices = std::move (pitches);
    }
    void setFilters (StudioFacetTexts texts) override { facets = std::move (texts); }
    void setTypeChoices (StudioTypeSection section) override { typeSection = std::move (section); }
    void setPlugins (std::vector<StudioPluginFacetRow> rows) override { plugins = std::move (rows); }
    void setPluginSelection (const juce::String& id, int role, bool missing) override
    {
        pluginSelection = id;
        pluginRole = role;
        pluginMissing = missing;
        // Counts the pushes, because a repeated push of the same selection would leave no trace in
        // the other fields.
        ++pluginSelectionCalls;
    }
    // Gives the text of a choice by its kind and its index; a negative index, one past the end or
    // an unknown kind gives an empty text.
    juce::String choiceText (int kind, int index) override
    {
        if (index < 0)
            return {};
        if (kind == 1)
        {
            // Tempo indexes run on through all bands. With bands of 3 and 4 tempos, index 5 is
            // past the first band, becomes 2 and names the third tempo of the second.
            for (const auto& band : facets.tempoBands)
            {
                if (index < (int) band.tempos.size())
                    return band.tempos[(size_t) index].label;
                index -= (int) band.tempos.size();
            }
            return {};
        }
        const auto* list = kind == 2 ? &facets.keys : kind == 3 ? &facets.programs : nullptr;
        if (list == nullptr || index >= (int) list->size())
            return {};
        const auto& choice = (*list)[(size_t) index];
        // A key is answered with its value, if it has one, and a program with its label.
        return kind == 2 && choice.value.isNotEmpty() ? choice.value : choice.label;
    }
    juce::String panelState() override { return panelText; }
    void restorePanelState (const juce::String& text) override { panelText = text; }
    // An id of 0 means an empty dock and takes back the dismissal; content for a real item leaves
    // the flag as it was. The id must be read before details is moved away.
    void setDockContent (StudioDetails details) override
    {
        ++dockContentCalls;
        if (details.id == 0)
            dismissed = false;
        dock = std::move (details);
    }
    void setDockHeading (const juce::String& text) override { dockHeading = text; }
    void setDockNotes (std::shared_ptr<const NotePicture> notes, const juce::String& caption) override
    {
        dockNotes = std::move (notes);
        dockCaption = caption;
    }
    // A new list ends the progress of the search before it, even when the list is pushed as still
    // busy.
    void setSimilarItems (std::vector<StudioSimilarClip> items, bool busy, const juce::String& text) override
    {
        similar = std::move (items);
        similarBusy = busy;
        similarMessage = text;
        similarProgress.reset();
    }
    void setSimilarProgress (std::size_t done, std::size_t total) override
    {
        similarProgress = std::make_pair (done, total);
        ++similarProgressCalls;
    }
    void setSimilarNotes (std::int64_t id, std::shared_ptr<const NotePicture> notes) override
    {
        // More than one entry may carry the id, so the picture is copied to each match and not
        // moved into the first.
        for (auto& entry : similar)
            if (entry.id == id)
                entry.picture = notes;
    }
    void setSimilarPeaks (std::int64_t id, std::vector<PeakRecord> peaks) override
    {
        for (auto& entry : similar)
            if (entry.id == id)
                entry.peaks = peaks;
    }
    std::vector<std::int64_t> similarIds() override
    {
        std::vector<std::int64_t> ids;
        for (const auto& entry : similar)
            ids.push_back (entry.id);
        return ids;
    }
    void setGridSource (std::int64_t key) override { gridSource = key; }
    std::int64_t selectedKey() override { return selected; }
    std::int64_t dockItemId() override { return dock.id; }
    bool dockDismissed() override { return dismissed; }
    // An empty list has no front element, so it is answered with 0 before front() is called.
    std::int64_t firstTileId() override { return tiles.empty() ? 0 : tiles.front().id; }
};
} // namespace sarnik
