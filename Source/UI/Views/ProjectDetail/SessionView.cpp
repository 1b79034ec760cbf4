/*
 * Draws a scrolling grid of clip tiles, tracks across and scenes down, with play buttons in the
 * row header, and reports clicks, drags and arrow keys through callbacks. setScenes takes in the
 * data and layout places the panes; from then on cellArea turns column, scene and scroll offset
 * into pixels for painting, hit tests and partial repaints alike. Several cells may share one
 * clipId, so the first cell with a key decides its play state. That state arrives through separate
 * setters for samples, for clips without a sample and for a whole scene, and cellPlays and
 * cellPlayHead merge them when a tile is painted.
 */
#include "UI/Views/ProjectDetail/SessionView.h"

#include "App/ProjectDetail/WaveCrop.h"
#include "App/Shell/InterfaceNumbers.h"
#include "UI/Look/Palette.h"
#include "UI/Look/SarnikLookAndFeel.h"
#include "UI/Views/ProjectDetail/ArrangementView.h"

#include <algorithm>
#include <cmath>

namespace sarnik
{
namespace
{
// Opaque grey that replaces a clip's own colour in paint when its file is missing.
constexpr std::uint32_t missingGrey = 0xff7a8494;
} // namespace

SessionView::SessionView()
{
    setTitle (TRANS ("Sessions"));
    setWantsKeyboardFocus (true);
    for (auto* bar : {&horizontal, &vertical})
    {
        bar->setColour (juce::ScrollBar::thumbColourId, juce::Colour (palette::lineHi));
        bar->addListener (this);
        addAndMakeVisible (bar);
    }
    // A flash step repaints just the tiles of the flashing keys, not the whole grid.
    flash.onTick = [this]
    {
        for (const auto key : flash.keys())
            repaintCellsOf (key);
    };
}

SessionView::~SessionView()
{
    // The timer and both listener links end first, so no tick or scroll event reaches the view
    // while its members are being destroyed.
    stopTimer();
    horizontal.removeListener (this);
    vertical.removeListener (this);
}

int SessionView::shownScenes() const
{
    // Empty scenes at the end are not drawn as rows; paint sums them up in one line instead. With
    // 8 captions and 3 trailing empty scenes, 5 rows are shown. The clamps keep a negative count,
    // or one larger than the list, from giving a negative result or too many rows.
    return std::max (0, (int) grid.sceneCaptions.size() - std::max (0, (int) grid.trailingEmptyScenes));
}

int SessionView::contentHeight() const
{
    // The summary line adds its height just when there are trailing empty scenes, so it can be
    // scrolled into view like a row.
    return shownScenes() * cellHeight + (grid.trailingEmptyScenes > 0 ? summaryHeight : 0);
}

int SessionView::contentWidth() const
{
    return (int) grid.columns.size() * cellWidth;
}

// Bounds in view coordinates with the scroll offset already taken off. They are not clipped to
// gridArea, so a cell scrolled out may lie under a header or a bar: callers intersect with
// gridArea or test it first. A scene that is not shown gives an empty rectangle, which no point
// hits.
juce::Rectangle<int> SessionView::cellArea (int column, int row) const
{
    if (row < 0 || row >= shownScenes())
        return {};
    return {gridArea.getX() + cellWidth * column - scroll.x, gridArea.getY() + cellHeight * row - scroll.y, cellWidth,
            cellHeight};
}

// Replaces the data and drops what belonged to the old grid: flash, occurrences, scroll,
// selection, hover and drag. The play state is left alone, so tiles of the new grid that match
// what is playing show it at once.
void SessionView::setScenes (const SessionGrid& data)
{
    flash.clear();
    stopTimer();
    occurrenceKeys.clear();
    grid = data;
    cellNotes.clear();
    cellWaves.clear();
    // cellNotes and cellWaves run parallel to grid.cells, one entry per cell and null for a cell
    // without a wave. paint looks them up by the cell's index, so the three lists must stay equal
    // in length and order.
    for (const auto& cell : grid.cells)
    {
        cellNotes.push_back (noteStripOf (cell.notePicture));
        cellWaves.push_back (cell.wavePicture != nullptr ? waveDrawingOf (*cell.wavePicture) : nullptr);
    }
    scroll = {};
    highlightedKey = selectedSampleId = hoveredKey = dragKey = dragSampleId = 0;
    dragArmed = dragStarted = false;
    // Needed even when the size is unchanged, because the scroll ranges depend on the new content.
    // It also finds the hovered clip again through setScrollPosition and refreshHover.
    layout();
    repaint();
}

// Splits the view into column header, row header, grid and the two bars. When height is short, the
// horizontal bar takes its share first, then the column header, and the body gets what is left;
// the min and max calls keep the sizes from going negative.
void SessionView::layout()
{
    const auto b = getLocalBounds();
    const int hb = std::min (b.getHeight(), barThickness);
    const int hh = std::min (b.getHeight() - hb, columnHeaderHeight);
    const int bh = b.getHeight() - hb - hh;
    // Width between the row header and the vertical bar. The column header and the horizontal bar
    // both use it, so they line up with gridArea.
    const int across = std::max (0, std::max (0, b.getWidth() - rowHeaderWidth) - barThickness);
    columnHeaderArea = {b.getX() + rowHeaderWidth, b.getY(), across, hh};
    auto body = juce::Rectangle<int> (b.getX(), b.getY() + hh, b.getWidth(), bh);
    rowHeaderArea = body.removeFromLeft (std::min (body.getWidth(), rowHeaderWidth));
    vertical.setBounds (body.removeFromRight (std::min (body.getWidth(), barThickness)));
    gridArea = body;
    horizontal.setBounds (b.getX() + rowHeaderWidth, b.getBottom() - hb, across, hb);
    // The upper limit is at least 1, so an empty grid still gives the bars a range that is not
    // empty.
    horizontal.setRangeLimits (0.0, std::max (1.0, (double) contentWidth()), juce::sendNotificationAsync);
    vertical.setRangeLimits (0.0, std::max (1.0, (double) contentHeight()), juce::sendNotificationAsync);
    // Clamps the old offset again, since a larger view or smaller content may have put it past the
    // end.
    setScrollPosition (scroll.x, scroll.y);
}

void SessionView::resized()
{
    layout();
}

// Keeps the offset between 0 and the content size less the visible size: content 900 wide in a 400
// wide grid stops at 500, and content that fits stays at 0. The bars are then set to match;
// scrollBarMoved stores the value without calling back here, so the two cannot loop.
void SessionView::setScrollPosition (int x, int y)
{
    scroll.x = x < 0 ? 0 : std::min (x, std::max (0, contentWidth() - gridArea.getWidth()));
    scroll.y = y < 0 ? 0 : std::min (y, std::max (0, contentHeight() - gridArea.getHeight()));
    horizontal.setCurrentRange (scroll.x, gridArea.getWidth(), juce::sendNotificationAsync);
    vertical.setCurrentRange (scroll.y, gridArea.getHeight(), juce::sendNotificationAsync);
    repaint();
    // The tile under a resting mouse changes when the content moves, and no mouse event reports
    // that.
    refreshHover();
}

void SessionView::scrollBarMoved (juce::ScrollBar* bar, double start)
{
    const int value = (int) std::lround (start);
    if (bar == &horizontal)
        scroll.x = value;
    else
        scroll.y = value;
    repaint();
    refreshHover();
}

void SessionView::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // A positive delta lowers the offset, towards the top or left. A delta of 1 moves by one cell,
    // 0.5 by half of one.
    setScrollPosition (scroll.x - (int) std::lround (wheel.deltaX * cellWidth),
                       scroll.y - (int) std::lround (wheel.deltaY * cellHeight));
}

// Scrolls by the least distance that brings the key's first cell into the grid, and not at all if
// it is fully visible. A cell whose right edge is 30 pixels past the grid's adds 30 to the offset.
// An unknown key, or a cell in a scene that is not shown, leaves the scroll as it is.
void SessionView::scrollToClip (std::int64_t key)
{
    const auto* cell = firstCellWith (key);
    if (cell == nullptr)
        return;
    const auto c = cellArea (cell->columnIndex, cell->sceneIndex);
    if (c.isEmpty())
        return;
    int x = scroll.x, y = scroll.y;
    if (c.getX() < gridArea.getX())
        x += c.getX() - gridArea.getX();
    else if (c.getRight() > gridArea.getRight())
        x += c.getRight() - gridArea.getRight();
    if (c.getY() < gridArea.getY())
        y += c.getY() - gridArea.getY();
    else if (c.getBottom() > gridArea.getBottom())
        y += c.getBottom() - gridArea.getBottom();
    setScrollPosition (x, y);
}

// Key 0 stands for no clip, so it finds nothing even if a cell carries it. Where cells share a
// key, the first in the grid's order is returned. The pointer goes into grid.cells and is valid
// until setScenes replaces them.
const SessionCell* SessionView::firstCellWith (std::int64_t clipKey) const
{
    if (clipKey == 0)
        return nullptr;
    for (const auto& cell : grid.cells)
        if (cell.clipId == clipKey)
            return &cell;
    return nullptr;
}

// Callers test gridArea first, because cells scrolled beneath a header still have bounds there.
const SessionCell* SessionView::cellAt (juce::Point<int> point) const
{
    for (const auto& cell : grid.cells)
        if (cellArea (cell.columnIndex, cell.sceneIndex).contains (point))
            return &cell;
    return nullptr;
}

void SessionView::repaintCellsOf (std::int64_t clipKey)
{
    for (const auto& cell : grid.cells)
        if (cell.clipId == clipKey)
            repaint (cellArea (cell.columnIndex, cell.sceneIndex).getIntersection (gridArea));
}

// Repaints the scene's strip in both the row header and the grid, since its button and its tiles
// change together. A negative scene means none.
void SessionView::repaintSceneRow (int scene)
{
    if (scene < 0)
        return;
    repaint (rowHeaderArea.getX(), rowHeaderArea.getY() + cellHeight * scene - scroll.y, rowHeaderArea.getWidth(), cellHeight);
    repaint (gridArea.getX(), gridArea.getY() + cellHeight * scene - scroll.y, gridArea.getWidth(), cellHeight);
}

void SessionView::setPlayback (std::int64_t sampleId, ViewPlayPosition position)
{
    // Compared before the new id is stored. A change of sample can alter tiles of both the old and
    // the new one, so the grid is repainted whole; a mere move of the play head repaints just that
    // sample's tiles.
    const bool same = sampleId == started.playingSampleId();
    started.setPlayingSample (sampleId);
    samplePosition = position;
    if (!same)
    {
        repaint (gridArea);
        return;
    }
    if (sampleId == 0)
        return;
    for (const auto& cell : grid.cells)
        if (cell.sampleId == sampleId)
            repaint (cellArea (cell.columnIndex, cell.sceneIndex).getIntersection (gridArea));
}

// The counterpart of setPlayback for cells whose sampleId is 0, which are matched by clip key
// instead.
void SessionView::setSecondaryPlayback (std::int64_t clipKey, ViewPlayPosition position)
{
    const bool same = clipKey == playingClipId;
    playingClipId = clipKey;
    clipPosition = position;
    if (!same)
    {
        repaint (gridArea);
        return;
    }
    if (clipKey == 0)
        return;
    for (const auto& cell : grid.cells)
        if (cell.sampleId == 0 && cell.clipId == clipKey)
            repaint (cellArea (cell.columnIndex, cell.sceneIndex).getIntersection (gridArea));
}

void SessionView::setSampleWave (std::int64_t sampleId, std::shared_ptr<const WavePicture> wave)
{
    bool changed = false;
    for (std::size_t i = 0; i < grid.cells.size(); ++i)
    {
        auto& cell = grid.cells[i];
        if (sampleId != 0 && cell.sampleId == sampleId)
        {
            // The cell keeps the part of the wave within its own play range, so two cells of one
            // sample may show different parts. The drawing is rebuilt at the same index to stay in
            // step with the cell.
            cell.wavePicture = cropWaveform (wave, cell.playRange);
            cellWaves[i] = cell.wavePicture != nullptr ? waveDrawingOf (*cell.wavePicture) : nullptr;
            changed = true;
        }
    }
    if (changed)
        repaint (gridArea);
}

void SessionView::setVisibleClipKeys (const std::vector<std::int64_t>& keys)
{
    occurrenceKeys = {keys.begin(), keys.end()};
    repaint (gridArea);
}

// Selects from outside without calling onClipSelected, so the owner gets no echo of its own
// change. The sample id is reset because the caller names just a clip.
void SessionView::setHighlightedClip (std::int64_t key)
{
    const auto old = highlightedKey;
    selectedSampleId = 0;
    highlightedKey = key;
    repaintCellsOf (old);
    repaintCellsOf (key);
}

void SessionView::flashClips (const std::vector<std::int64_t>& keys)
{
    // Copied before the restart: tiles that were flashing and are not in the new set must be
    // repainted to lose their tint.
    const auto old = flash.keys();
    flash.start (keys);
    if (flash.running())
        startTimer (ClipFlash::intervalMs);
    else
        stopTimer();
    for (const auto key : old)
        repaintCellsOf (key);
    for (const auto key : flash.keys())
        repaintCellsOf (key);
}

void SessionView::timerCallback()
{
    if (!flash.tick())
        stopTimer();
}

void SessionView::setPlayingScene (int scene)
{
    if (scene == playingScene)
        return;
    // Positions belong to the scene that was playing; kept, they could show as play heads in the
    // new one.
    scenePositions.clear();
    const int old = playingScene;
    playingScene = scene;
    repaintSceneRow (old);
    repaintSceneRow (scene);
}

void SessionView::setScenePlayback (std::map<std::int64_t, double> positions)
{
    // After the swap, positions holds the previous map. Cells found in either are repainted: going
    // from {7: 0.4} to {9: 0.1} redraws clip 7, which loses its head, and clip 9, which gains one.
    std::swap (scenePositions, positions);
    for (const auto& cell : grid.cells)
        if (cell.sceneIndex == playingScene && (scenePositions.count (cell.clipId) > 0 || positions.count (cell.clipId) > 0))
            repaint (cellArea (cell.columnIndex, cell.sceneIndex).getIntersection (gridArea));
}

bool SessionView::isHighlightedClipPlayable() const
{
    const auto* cell = firstCellWith (highlightedKey);
    return cell != nullptr && cell->canPlay;
}

// A cell plays if its scene is the playing one. Otherwise a sample cell must match both clip and
// sample in started, so other clips on the same sample need not light up, while a cell without a
// sample goes by playingClipId.
bool SessionView::cellPlays (std::int64_t clipKey) const
{
    const auto* cell = firstCellWith (clipKey);
    if (cell == nullptr)
        return false;
    if (cell->sampleId != 0)
        return started.plays (cell->clipId, cell->sampleId) || cell->sceneIndex == playingScene;
    return cell->clipId == playingClipId || cell->sceneIndex == playingScene;
}

std::optional<double> SessionView::cellPlayHead (std::int64_t clipKey) const
{
    const auto* cell = firstCellWith (clipKey);
    if (cell == nullptr)
        return std::nullopt;
    std::optional<double> head;
    if (cell->sampleId != 0)
    {
        // The position is given for the sample, but the tile shows the wave cropped to playRange,
        // so it is converted to a fraction of that range. Without a wave there is no head.
        if (started.plays (cell->clipId, cell->sampleId) && samplePosition.valid && cell->wavePicture != nullptr)
            head = fractionInRange (samplePosition.position, cell->playRange);
    }
    else if (cell->clipId == playingClipId && clipPosition.valid && !cell->notePicture.empty())
        head = clipPosition.position;
    // While the scene plays, its own position for the clip overrides the one found above and is
    // used as it stands. A missing file gets none.
    if (cell->sceneIndex == playingScene && !cell->missing)
        if (const auto found = scenePositions.find (cell->clipId); found != scenePositions.end())
            head = found->second;
    return head;
}

int SessionView::scenePlayButtonAt (juce::Point<int> p) const
{
    if (!rowHeaderArea.contains (p))
        return -1;
    const int offset = p.y - rowHeaderArea.getY() + scroll.y;
    // Integer division rounds towards zero, so a small negative offset would otherwise come out as
    // row 0.
    if (offset < 0)
        return -1;
    // Finds the row by division, then tests that row's button alone: an offset of two and a half
    // cells gives row 2.
    const int row = offset / cellHeight;
    return scenePlayButtonArea (row).contains (p) ? row : -1;
}

juce::Rectangle<int> SessionView::scenePlayButtonArea (int scene) const
{
    // Empty for a scene that is not shown or not playable, and for one past the end of
    // scenePlayable, which may be shorter than the captions.
    if (scene < 0 || scene >= (int) grid.scenePlayable.size() || scene >= shownScenes() || !grid.scenePlayable[(size_t) scene])
        return {};
    // A 2 pixel margin round the 16 pixel icon that paint draws at 7 and 21; move the two
    // together.
    return {rowHeaderArea.getX() + 5, rowHeaderArea.getY() + cellHeight * scene - scroll.y + 19, 20, 20};
}

juce::Rectangle<int> SessionView::clipPlayArea (std::int64_t clipKey) const
{
    const auto* cell = firstCellWith (clipKey);
    if (cell == nullptr || !cell->canPlay)
        return {};
    // The same 2 pixel inset as in paint and mouseDown, so the area matches the button on the
    // tile.
    return clipPlayButtonArea (cellArea (cell->columnIndex, cell->sceneIndex).reduced (2), true);
}

void SessionView::updateHover (juce::Point<int> point)
{
    lastMouse = point;
    std::int64_t key = 0;
    if (gridArea.contains (point))
        if (const auto* cell = cellAt (point))
            key = cell->clipId;
    if (key != hoveredKey)
    {
        repaintCellsOf (hoveredKey);
        hoveredKey = key;
    }
    // Repainted even when the clip is the same, because the tile is drawn with the mouse position
    // and may change as the mouse moves within it.
    repaintCellsOf (hoveredKey);
}

void SessionView::refreshHover()
{
    // The test includes child components, so the mouse on a scroll bar still counts as over the
    // view.
    if (isMouseOver (true))
        updateHover (getMouseXYRelative());
    else
    {
        lastMouse.reset();
        if (hoveredKey != 0)
        {
            const auto old = hoveredKey;
            hoveredKey = 0;
            repaintCellsOf (old);
        }
    }
}

void SessionView::mouseMove (const juce::MouseEvent& event)
{
    updateHover (event.getPosition());
}

void SessionView::mouseExit (const juce::MouseEvent&)
{
    // paint takes an empty lastMouse to mean that the mouse is outside.
    lastMouse.reset();
    if (hoveredKey != 0)
    {
        const auto old = hoveredKey;
        hoveredKey = 0;
        repaintCellsOf (old);
    }
}

void SessionView::recordStarted (const SessionCell& cell)
{
    // Kept even while the sample still loads: the tile is adopted once that sample plays.
    if (cell.sampleId == 0)
        return;
    started.markStarted (cell.clipId, cell.sampleId);
    repaint (gridArea);
}

// Tries the targets in order: scene button, empty space, play button, grip, then the tile itself.
// The first three return early, so starting a clip leaves the selection alone, while a press
// outside the tiles clears it.
void SessionView::mouseDown (const juce::MouseEvent& event)
{
    const auto p = event.getPosition();
    dragArmed = false;
    if (const int scene = scenePlayButtonAt (p); scene >= 0)
    {
        if (onPlayScene)
            onPlayScene (scene);
        return;
    }
    const auto* cell = gridArea.contains (p) ? cellAt (p) : nullptr;
    if (cell == nullptr)
    {
        highlightedKey = selectedSampleId = 0;
        repaint (gridArea);
        if (onSelectionCleared)
            onSelectionCleared();
        return;
    }
    const auto tile = cellArea (cell->columnIndex, cell->sceneIndex).reduced (2);
    // The play button and the grip react just on the hovered clip.
    if (cell->clipId == hoveredKey)
    {
        if (cell->canPlay && clipPlayButtonArea (tile, true).contains (p))
        {
            // A copy, because the callback may lead to setScenes, which replaces the cells that
            // the pointer refers to.
            const auto chosen = *cell;
            if (onPlayClip)
                onPlayClip (chosen.clipId, chosen.sampleId);
            recordStarted (chosen);
            return;
        }
        if (cell->canDrag)
            dragArmed = clipDragGripArea (tile, cell->canPlay, true).contains (p);
    }
    dragKey = cell->clipId;
    dragSampleId = cell->sampleId;
    dragStarted = false;
    highlightedKey = cell->clipId;
    selectedSampleId = cell->sampleId;
    repaint (gridArea);
    if (onClipSelected)
        onClipSelected (highlightedKey);
}

void SessionView::mouseDrag (const juce::MouseEvent& event)
{
    updateHover (event.getPosition());
    // The drag starts once per press, after 6 pixels, and just from the grip. dragStarted is set
    // before the callback, so drag events that arrive during it cannot start a second one.
    if (dragArmed && !dragStarted && event.getDistanceFromDragStart() >= 6 && onDragClip)
    {
        dragStarted = true;
        onDragClip (dragKey, dragSampleId);
    }
}

void SessionView::mouseDoubleClick (const juce::MouseEvent& event)
{
    const auto p = event.getPosition();
    if (!gridArea.contains (p))
        return;
    const auto* cell = cellAt (p);
    if (cell == nullptr || !cell->canPlay)
        return;
    const auto chosen = *cell;
    if (onPlayClip)
        onPlayClip (chosen.clipId, chosen.sampleId);
    recordStarted (chosen);
}

// Moves to the nearest cell in the arrow's direction within the same row or column, skipping empty
// slots, and returns false when there is none. With a dx other than 0, dy is ignored.
bool SessionView::moveSelection (int dx, int dy)
{
    if (grid.cells.empty())
        return false;
    const auto* current = firstCellWith (highlightedKey);
    const SessionCell* target = nullptr;
    if (current == nullptr)
    {
        // With nothing selected, any arrow picks the leftmost cell of the topmost scene that has
        // one.
        for (const auto& cell : grid.cells)
            if (target == nullptr || cell.sceneIndex < target->sceneIndex
                || (cell.sceneIndex == target->sceneIndex && cell.columnIndex < target->columnIndex))
                target = &cell;
    }
    else
    {
        int best = 0;
        for (const auto& cell : grid.cells)
        {
            int distance = 0;
            if (dx != 0)
            {
                if (cell.sceneIndex != current->sceneIndex)
                    continue;
                // Positive means in the arrow's direction. From column 4 going left, cells in
                // columns 1, 3 and 6 give 3, 1 and -2, so column 3 wins.
                distance = (cell.columnIndex - current->columnIndex) * (dx > 0 ? 1 : -1);
            }
            else
            {
                if (cell.columnIndex != current->columnIndex)
                    continue;
                distance = (cell.sceneIndex - current->sceneIndex) * (dy > 0 ? 1 : -1);
            }
            if (distance > 0 && (target == nullptr || distance < best))
            {
                target = &cell;
                best = distance;
            }
        }
    }
    if (target == nullptr || target == current)
        return false;
    highlightedKey = target->clipId;
    selectedSampleId = target->sampleId;
    repaint (gridArea);
    if (onClipSelected)
        onClipSelected (highlightedKey);
    // Looks the cell up again by key, since the callback may have replaced the grid and left
    // target dangling.
    scrollToClip (highlightedKey);
    return true;
}

bool SessionView::keyPressed (const juce::KeyPress& key)
{
    // Arrows with a modifier are passed on, so they stay free for shortcuts elsewhere.
    if (key.getModifiers().isAnyModifierKeyDown())
        return false;
    const struct
    {
        int code, dx, dy;
    } arrows[] = {{juce::KeyPress::leftKey, -1, 0}, {juce::KeyPress::rightKey, 1, 0}, {juce::KeyPress::upKey, 0, -1},
                  {juce::KeyPress::downKey, 0, 1}};
    for (const auto& arrow : arrows)
        if (key.getKeyCode() == arrow.code)
        {
            moveSelection (arrow.dx, arrow.dy);
            return true; // an arrow at the grid's edge stays here rather than moving elsewhere
        }
    return false;
}

juce::String SessionView::getTooltip()
{
    const auto p = getMouseXYRelative();
    if (const int scene = scenePlayButtonAt (p); scene >= 0)
    {
        if (scene != playingScene)
            return TRANS ("Play scene");
        return sceneNote.isEmpty() ? TRANS ("Stop scene") : TRANS ("Stop scene") + "\n" + sceneNote;
    }
    if (gridArea.contains (p))
        if (const auto* cell = cellAt (p))
            return cell->playTooltip;
    return {};
}

void SessionView::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (palette::background));
    // An empty text takes the place of the whole grid, headers included.
    if (grid.emptyText.isNotEmpty())
    {
        g.setColour (juce::Colour (palette::textDim));
        g.setFont (uiFont (12.0f, false));
        g.drawFittedText (grid.emptyText, getLocalBounds(), juce::Justification::centred, 2);
        return;
    }
    const int trackCount = (int) grid.columns.size();
    const int shown = shownScenes();

    // Each pane is drawn under its own clip, so partly scrolled cells cannot spill into its
    // neighbours.
    g.saveState();
    g.reduceClipRegion (columnHeaderArea);
    g.setFont (uiFont (10.0f, false));
    // Visits just the visible columns. With cells 100 wide, an offset of 150 and a header 300
    // wide, it runs from 1 up to but not including 5; the added 1 takes in the column cut off at
    // the right.
    for (int c = std::max (0, scroll.x / cellWidth);
         c < std::min ((scroll.x + columnHeaderArea.getWidth()) / cellWidth + 1, trackCount); ++c)
    {
        const int left = columnHeaderArea.getX() + cellWidth * c - scroll.x;
        g.setColour (juce::Colour (grid.columns[(size_t) c].colour));
        g.fillRect (left, columnHeaderArea.getY() + 2, 4, std::max (0, columnHeaderArea.getHeight() - 4));
        g.setColour (juce::Colour (palette::textDim));
        g.drawFittedText (grid.columns[(size_t) c].caption, left + 6, columnHeaderArea.getY(), 112,
                          columnHeaderArea.getHeight(), juce::Justification::centredLeft, 1, 0.85f);
    }
    g.restoreState();

    g.saveState();
    g.reduceClipRegion (rowHeaderArea);
    g.setFont (uiFont (11.0f, false));
    const int firstRow = std::max (0, scroll.y / cellHeight);
    const int endRow = std::min ((scroll.y + rowHeaderArea.getHeight()) / cellHeight + 1, shown);
    for (int r = firstRow; r < endRow; ++r)
    {
        g.setColour (juce::Colour (palette::textDim));
        g.drawFittedText (grid.sceneCaptions[(size_t) r], rowHeaderArea.getX() + 27,
                          rowHeaderArea.getY() + cellHeight * r - scroll.y, std::max (0, rowHeaderArea.getWidth() - 31),
                          cellHeight, juce::Justification::centredLeft, 1, 0.85f);
    }
    for (int r = firstRow; r < endRow; ++r)
    {
        if (r >= (int) grid.scenePlayable.size() || !grid.scenePlayable[(size_t) r])
            continue;
        const float ex = (float) rowHeaderArea.getX() + 7.0f;
        const float ey = (float) (rowHeaderArea.getY() + cellHeight * r - scroll.y + 21);
        if (r == playingScene)
        {
            g.setColour (juce::Colour (palette::accent));
            g.fillRoundedRectangle (ex + 2.5f, ey + 2.5f, 11.0f, 11.0f, 1.5f);
        }
        else
        {
            juce::Path triangle;
            triangle.addTriangle (ex + 3.0f, ey + 1.0f, ex + 3.0f, ey + 15.0f, ex + 15.0f, ey + 8.0f);
            g.setColour (juce::Colour (palette::textDim));
            g.fillPath (triangle);
        }
    }
    g.restoreState();

    g.saveState();
    g.reduceClipRegion (gridArea);
    g.setColour (juce::Colour (palette::line));
    // The end is included here, unlike in the header loops, so the line that closes the last row
    // is drawn too; the column lines do the same.
    for (int r = std::max (0, scroll.y / cellHeight); r <= std::min ((scroll.y + gridArea.getHeight()) / cellHeight, shown); ++r)
        g.fillRect (gridArea.getX(), gridArea.getY() + cellHeight * r - scroll.y, gridArea.getWidth(), 1);
    for (int c = std::max (0, scroll.x / cellWidth); c <= std::min ((scroll.x + gridArea.getWidth()) / cellWidth, trackCount);
         ++c)
        g.fillRect (gridArea.getX() + cellWidth * c - scroll.x, gridArea.getY(), 1, gridArea.getHeight());
    for (const auto& cell : grid.cells)
    {
        const auto tile = cellArea (cell.columnIndex, cell.sceneIndex).reduced (2);
        if (!tile.intersects (gridArea))
            continue;
        ClipTileStyle style;
        style.colour = juce::Colour (cell.missing ? missingGrey : cell.colour);
        style.name = cell.nameFact.value;
        style.selected = cell.clipId != 0 && cell.clipId == highlightedKey;
        style.hovered = cell.clipId != 0 && cell.clipId == hoveredKey;
        style.playable = cell.canPlay;
        style.draggable = cell.canDrag;
        style.fileMissing = cell.missing;
        style.flash = flash.intensity (cell.clipId);
        style.mouseInside = lastMouse.has_value();
        style.mouse = lastMouse.value_or (juce::Point<int>());
        // The play state goes by the first cell of the key; every cell of a key shows the same.
        style.playing = cellPlays (cell.clipId);
        style.playHead = cellPlayHead (cell.clipId);
        // The cell's place in grid.cells, which is also its place in cellNotes and cellWaves.
        const auto index = (std::size_t) (&cell - grid.cells.data());
        drawClipTile (g, tile, style, cellNotes[index], cellWaves[index].get(), nullptr);
        // The selected tile has its own mark, so the occurrence outline is left off it.
        if (!style.selected && cell.clipId != 0 && occurrenceKeys.count (cell.clipId) > 0)
            drawOccurrenceOutline (g, tile);
        // A slot that several clips share keeps its warning, occurrence or not.
        if (cell.sharedSlot)
        {
            g.setColour (juce::Colour (palette::warning));
            g.drawRect (tile, 1);
        }
    }
    if (grid.trailingEmptyScenes > 0)
    {
        // Sits where the next row would start, right below the last shown scene.
        const juce::Rectangle<int> summary (gridArea.getX(), gridArea.getY() + cellHeight * shown - scroll.y,
                                            gridArea.getWidth(), summaryHeight);
        if (summary.intersects (gridArea))
        {
            g.setColour (juce::Colour (palette::panelDark));
            g.fillRect (summary);
            g.setColour (juce::Colour (palette::textDim));
            g.setFont (uiFont (11.0f, false));
            // The number is put in after translation, so a translated sentence can place COUNT
            // where its grammar needs it.
            const auto text = (grid.trailingEmptyScenes == 1 ? TRANS ("COUNT more scene is empty")
                                                             : TRANS ("COUNT more scenes are empty"))
                                  .replace ("COUNT", interfaceCountText (grid.trailingEmptyScenes));
            g.drawFittedText (text, summary.getX() + 4, summary.getY(), std::max (0, summary.getWidth() - 8), summaryHeight,
                              juce::Justification::centredLeft, 1);
        }
    }
    g.restoreState();
}

} // namespace sarnik
