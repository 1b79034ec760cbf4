#pragma once

// The filter studio's results as a grid of tiles, one per item, optionally in
// groups under orange headings. It holds the items, the selection and the
// preview's play head, and turns mouse and key input into selection changes
// and requests; it starts neither playback nor drags itself.
//
// Tiles are 128 px tall on a 140 px row pitch with 12 px gaps and at most
// 226 px of width per column; their tops never decrease in item order, so
// painting and hit tests bisect the tops instead of walking every tile.

#include "App/FilterStudio/StudioViews.h"
#include "UI/Controls/PreviewPlayhead.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace sarnik
{
class StudioTiles : public juce::Component, public juce::SettableTooltipClient
{
public:
    static constexpr int pictureHeight = 62;

    StudioTiles();

    /** A plain left click on a tile outside its grip, play button and picture. */
    std::function<void (std::int64_t id)> onTileClick;
    /** A plain left click in the picture; the position is a fraction 0..1 of the item. */
    std::function<void (std::int64_t id, double position)> onPictureClick;
    std::function<void (std::int64_t id)> onPlayButton;
    /** A drag from a tile's grip has moved 6 px; once per press. */
    std::function<void (std::int64_t id, juce::Component& source)> onDragOut;
    /** The tile menu's save entry: the multi-selection in ascending order. */
    std::function<void (std::vector<std::int64_t> ids)> onSaveRequested;
    std::function<void()> onLayout;

    /** Takes the items over. The selected id, the anchor and the play head stay; vanished
        ids leave the multi-selection. */
    void setItems (std::vector<StudioItem> items);
    /** The same with tiles by their ids alone; the records held are refilled. */
    void setItemIds (const std::vector<std::int64_t>& ids);
    const std::vector<StudioItem>& items() const noexcept { return tiles.items(); }

    /** Each record replaces the tile of its id, which keeps its place, heading and picture;
        ids that are no tile are ignored. */
    void setTileTexts (std::vector<StudioItem> items);
    /** Ids that are no tile are ignored. */
    void setTileWaveform (std::int64_t id, std::vector<PeakRecord> peaks, const juce::String& message);
    void setTileNotes (std::int64_t id, std::shared_ptr<const NotePicture> notes, const juce::String& message);
    /** The id is a tile that already holds peaks. */
    bool hasPeaks (std::int64_t id) const;

    /** 0 clears the selection. */
    void setSelectedId (std::int64_t id);
    std::int64_t selectedId() const noexcept { return selected; }
    /** -1 when the selected id is no tile. */
    int selectedIndex() const;
    const std::set<std::int64_t>& multiSelection() const noexcept { return multi; }
    std::int64_t anchorId() const noexcept { return anchor; }
    std::int64_t playingId() const noexcept { return playing; }
    int hoverIndex() const noexcept { return hover; }

    juce::Rectangle<int> tileRect (int index) const;
    /** The height the tiles need at that width; 12 for no tiles. */
    int contentHeight (int width) const;
    /** The tile nearest in x in the row above (direction < 0) or below (> 0); -1 for none. */
    int rowNeighbour (int index, int direction) const;
    /** The index of the tile under the point, -1 for none. */
    int tileAt (juce::Point<int> point) const;
    /** The tiles meeting the visible area of the enclosing viewport, in item order;
        nothing without a viewport. */
    std::vector<std::int64_t> visibleTileIds() const;

    /** The previewed item (0 none), its position 0..1 and its length in seconds when known. */
    void setPlayhead (std::int64_t id, std::optional<double> position, std::optional<double> length);
    void repaintPlayingTile();
    /** The moving play head for files and for patterns; switching one off clears a play head of that kind. */
    void setMotion (bool files, bool patterns);
    const PreviewPlayhead& playhead() const noexcept { return head; }

    /** The seconds the play head runs on; tests set a fixed clock. */
    std::function<double()> clock;

    /** "Save as..." or "Save COUNT files as..." for the present multi-selection. */
    juce::String saveEntryText() const;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;

private:
    struct Heading
    {
        int y = 0;
        juce::String text;
    };

    void itemsChanged();

    StudioTileRecords tiles;
    std::vector<juce::Rectangle<int>> rects;
    std::vector<int> tops;
    std::vector<Heading> headings;
    /** Tile ids to their indices: one slot per id from the first while the ids lie close
        together (a file's is the complement of its row), else the pairs in id order. */
    std::int64_t firstId = 0;
    std::vector<int> indexFromFirst;
    std::vector<std::pair<std::int64_t, int>> indexById;
    /** From the ids in tile order, which lie in a row where the records do not. */
    void indexTiles (const std::vector<std::int64_t>& ids);
    /** The tiles that start a group under a heading, ascending: the layout finds the groups
        without reaching into every tile's record. Tiles by id alone have none. */
    std::vector<size_t> headed;
    /** The index after the last tile of the group that starts at `first`. */
    size_t groupEnd (size_t first) const;

    std::int64_t selected = 0;
    std::set<std::int64_t> multi;
    std::int64_t anchor = 0;
    std::int64_t playing = 0;
    std::optional<double> playPosition;
    PreviewPlayhead head;
    bool filesMove = true, patternsMove = true;
    int hover = -1;
    std::int64_t pressedId = 0;
    bool dragStarted = false;

    void layoutTiles();
    /** The indices [first, last) of the tiles whose tops lie in [y1 - 128, y2]. */
    std::pair<int, int> band (int y1, int y2) const;
    int indexOf (std::int64_t id) const;
    void repaintId (std::int64_t id);
    void repaintIndex (int index);
    void setHover (int index);
    bool moves (std::int64_t id) const;
    void clearPlayhead();
    double now() const;
    void paintTile (juce::Graphics& g, int index);
    void openTileMenu (std::int64_t id);
};
} // namespace sarnik
