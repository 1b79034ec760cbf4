/*
 * Draws a session grid with one column per track and one row per scene, and turns mouse and key
 * input into callbacks for selecting, playing and dragging clips. setScenes replaces the whole
 * grid and its view state; afterwards the playback, wave, highlight and flash setters change parts
 * of it and ask for repaints. Scrolling is one pixel offset that cellArea subtracts, so painting,
 * hit tests and repaints agree on where a tile lies. Clips are addressed by key: one key may stand
 * in several cells, and 0 means no clip.
 */
#include "App/Window/SessionView.h"

#include "App/ProjectDetail/WaveCrop.h"
#include "UI/Look/SarnikLookAndFeel.h"
#include "UI/Views/ProjectCells.h"

#include <algorithm>
#include <cmath>

namespace sarnik
{
namespace
{
// The values are 0xAARRGGBB, as juce::Colour takes them. All of these are opaque (ff in front);
// the 0xd10a0b0d used behind the hover buttons is about 82% opaque, so the tile still shines
// through.
constexpr std::uint32_t background = 0xff17191c;
constexpr std::uint32_t gridLine = 0xff333840;
constexpr std::uint32_t dimText = 0xff8b9099;
constexpr std::uint32_t accent = 0xffff8c00;
constexpr std::uint32_t lightAccent = 0xffffa12e;
constexpr std::uint32_t darkOnAccent = 0xff1c1206;
constexpr std::uint32_t lightText = 0xffe6e8ea;
constexpr std::uint32_t warnYellow = 0xffecd23c;
constexpr std::uint32_t stripBackground = 0xff121417;
constexpr std::uint32_t missingGrey = 0xff7a8494;
constexpr std::uint32_t thumb = 0xff454b56;

// What drawTile needs to know about a tile for one paint, so that it reads no state of the view
// itself. An unset playHead draws no line, and an unset mouse leaves the hover buttons unlit.
struct TileLook
{
    juce::Colour colour;
    juce::String name;
    bool selected = false, hovered = false, playable = false, draggable = false, playing = false, fileMissing = false;
    float flash = 0.0f;
    std::optional<double> playHead;
    std::optional<juce::Point<int>> mouse;
};

// A tile lower than 22 pixels gets no strip, which leaves its whole height to the content. The
// empty rectangle is also the sign by which the button and grip areas choose their other layout.
juce::Rectangle<int> nameStrip (juce::Rectangle<int> tile)
{
    return tile.getHeight() >= 22 ? tile.withHeight (14) : juce::Rectangle<int>();
}

// With a strip the content starts 14 pixels lower: a tile 40 high keeps 26. Without one the
// strip's height is 0 and the tile comes back whole.
juce::Rectangle<int> contentOf (juce::Rectangle<int> tile)
{
    return tile.withTrimmedTop (nameStrip (tile).getHeight());
}

// The strongest channel decides, not perceived luminance. drawTile puts dark text on the strip
// above 0.62, that is from a channel value of 159 (0.624) on; 158 (0.6196) still gets light text.
float brightnessOf (juce::Colour c)
{
    return (float) std::max ({c.getRed(), c.getGreen(), c.getBlue()}) / 255.0f;
}

// The boxes hold fractions of the area: x 0.5 with width 0.25 on 80 pixels starts at 40 and is 20
// wide. Each side is at least one pixel, so short notes stay visible in small tiles.
void drawNotes (juce::Graphics& g, juce::Rectangle<int> area, const NotePicture& notes, juce::Colour colour)
{
    if (notes.empty() || area.isEmpty())
        return;
    g.setColour (colour);
    const auto a = area.reduced (2).toFloat();
    for (const auto& bar : notes.boxes)
        g.fillRect ((float) (a.getX() + bar.x * a.getWidth()), (float) (a.getY() + bar.y * a.getHeight()),
                    std::max (1.0f, (float) (bar.width * a.getWidth())), std::max (1.0f, (float) (bar.height * a.getHeight())));
}

// Stretches or thins the wave's columns to one bar per pixel and scales the largest peak to the
// full height. With 100 columns on 50 pixels, pixel 10 shows column 20; columns in between are
// skipped, not merged.
void drawWave (juce::Graphics& g, juce::Rectangle<int> area, const WavePicture& wave, juce::Colour colour)
{
    if (wave.columns.empty() || area.isEmpty())
        return;
    g.setColour (colour);
    // A silent wave has a largest value of 0 and must not be divided by it. Its bars then have no
    // height, and the one pixel minimum below draws them as a flat centre line.
    const float scale = wave.largest > 0.0f ? 1.0f / wave.largest : 1.0f;
    const float mid = (float) area.getCentreY();
    const float half = (float) area.getHeight() * 0.5f - 1.0f;
    const int n = (int) wave.columns.size();
    for (int x = 0; x < area.getWidth(); ++x)
    {
        const auto& c = wave.columns[(size_t) std::min (n - 1, x * n / std::max (1, area.getWidth()))];
        const float top = mid - std::clamp (c.maximum * scale, -1.0f, 1.0f) * half;
        const float bottom = mid - std::clamp (c.minimum * scale, -1.0f, 1.0f) * half;
        g.fillRect ((float) (area.getX() + x), std::min (top, bottom), 1.0f, std::max (1.0f, std::abs (bottom - top)));
    }
}

// One clip tile: name strip, notes or waveform, play head, the hover's play
// button and drag grip, the flash and the outline.
void drawTile (juce::Graphics& g, juce::Rectangle<int> area, const TileLook& look, const NotePicture& notes,
               const WavePicture* wave)
{
    g.setColour (juce::Colour (stripBackground));
    g.fillRect (area);
    const auto strip = nameStrip (area);
    const auto play = SessionView::playButtonArea (area, look.playable);
    if (!strip.isEmpty())
    {
        g.setColour (look.selected ? juce::Colour (accent) : look.colour);
        g.fillRect (strip);
        // On hover the play button covers the first 14 pixels of the strip, so the name moves
        // right by as much. The name needs more than 25 pixels: a strip 38 wide shows it normally
        // but drops it on hover, with 24 left.
        const int shift = look.hovered && !play.isEmpty() ? std::min (strip.getWidth(), 14) : 0;
        const int width = strip.getWidth() - shift;
        if (width > 25)
        {
            g.setColour (juce::Colour (brightnessOf (look.colour) > 0.62f ? darkOnAccent : lightText));
            g.setFont (uiFont (9.0f, false));
            g.drawFittedText (look.name, strip.getX() + shift + 3, strip.getY(), std::max (0, width - 6), strip.getHeight(),
                              juce::Justification::centredLeft, 1, 0.8f);
        }
    }
    const auto content = contentOf (area);
    g.setColour (juce::Colour (0xff161616));
    g.fillRect (content);
    auto drawColour = look.colour;
    // The content area is nearly black, so dark track colours are lifted to half brightness for
    // the notes or wave. The strip and the outline keep the real colour.
    if (drawColour.getBrightness() < 0.5f)
        drawColour = drawColour.withBrightness (0.5f);
    // A missing file wins over any picture the cell still holds. Otherwise a loaded wave goes
    // before the notes, and with neither the content stays plain, as drawNotes returns on an empty
    // picture.
    if (look.fileMissing)
    {
        g.setColour (juce::Colour (warnYellow));
        g.setFont (uiFont (9.0f, false));
        g.drawFittedText (TRANS ("missing"), content.getX() + 3, content.getY(), std::max (0, content.getWidth() - 6),
                          content.getHeight(), juce::Justification::centred, 1, 0.8f);
    }
    else if (wave != nullptr && !wave->columns.empty())
        drawWave (g, content, *wave, drawColour);
    else
        drawNotes (g, content, notes, drawColour);
    // Tint and frame fade together: a flash of 0.5 gives the tint an alpha of 0.175 and the frame
    // 0.5. Values above 1 are capped, and the picture stays readable under the weak tint.
    if (look.flash > 0.0f)
    {
        const float f = std::min (1.0f, look.flash);
        g.setColour (juce::Colour (accent).withAlpha (f * 0.35f));
        g.fillRect (content);
        g.setColour (juce::Colour (lightAccent).withAlpha (f));
        g.drawRect (content.getX() + 1, content.getY() + 1, std::max (0, content.getWidth() - 2),
                    std::max (0, content.getHeight() - 2), 2);
    }
    if (look.playHead)
        drawProgressLine (g, content, *look.playHead);
    // Drawn after picture, flash and play head so that the controls lie on top. The areas come
    // from the same functions mouseDown uses, so what is seen is what can be clicked.
    if (look.hovered)
    {
        const auto hotIn = [&] (juce::Rectangle<int> r) { return look.mouse && r.contains (*look.mouse); };
        if (!play.isEmpty())
        {
            const bool hot = hotIn (play);
            g.setColour (juce::Colour (hot ? accent : 0xd10a0b0d));
            g.fillRect (play);
            drawPlayButton (g, play.reduced (strip.isEmpty() ? 4 : 3), juce::Colour (hot ? darkOnAccent : accent),
                            look.playing);
        }
        const auto grip = SessionView::dragGripArea (area, look.playable, look.draggable);
        if (!grip.isEmpty())
        {
            const bool hot = hotIn (grip);
            g.setColour (juce::Colour (hot ? accent : 0xd10a0b0d));
            g.fillRect (grip);
            g.setColour (juce::Colour (hot ? darkOnAccent : accent));
            const auto c = grip.getCentre().toFloat();
            // Six dots of 2 pixels, two across and three down, 4 pixels apart. They reach from 3
            // left to 3 right of the centre and from 5 above to 5 below, so the pattern sits in
            // the middle of the grip.
            for (int row = -1; row <= 1; ++row)
                for (int col = 0; col < 2; ++col)
                    g.fillEllipse (c.x - 3.0f + 4.0f * (float) col, c.y - 1.0f + 4.0f * (float) row, 2.0f, 2.0f);
        }
    }
    // Moved in by half a pixel so that a line one pixel thick fills a row of pixels instead of
    // being smeared over two.
    const auto outline = area.toFloat().reduced (0.5f);
    if (look.fileMissing)
    {
        const float dashes[] = {3.0f, 3.0f};
        g.setColour (juce::Colour (thumb));
        for (const auto& side : {juce::Line<float> (outline.getTopLeft(), outline.getTopRight()),
                                 juce::Line<float> (outline.getTopRight(), outline.getBottomRight()),
                                 juce::Line<float> (outline.getBottomRight(), outline.getBottomLeft()),
                                 juce::Line<float> (outline.getBottomLeft(), outline.getTopLeft())})
            g.drawDashedLine (side, dashes, 2, 1.0f);
    }
    else
    {
        g.setColour (look.colour.withAlpha (0.55f));
        g.drawRect (area, 1);
    }
    // Comes last, because its two pixels must cover the one pixel outline drawn just before.
    if (look.selected)
    {
        g.setColour (juce::Colour (accent));
        g.drawRect (area, 2);
    }
}
} // namespace

// Expects the tile as painted, that is the cell reduced by 2. With a name strip the button is the
// 14 by 14 corner at the top left; without one it is the left 20 pixels over the full height.
// Tiles too narrow for their layout get an empty area, which means no button for painting and
// clicking alike.
juce::Rectangle<int> SessionView::playButtonArea (juce::Rectangle<int> tile, bool playable)
{
    if (!playable)
        return {};
    if (!nameStrip (tile).isEmpty() && tile.getWidth() >= 14)
        return tile.withSize (14, 14);
    if (tile.getWidth() >= 20)
        return tile.withWidth (20);
    return {};
}

// The grip is the right 20 pixels of the content, below the strip if there is one. Its area must
// not meet the play button's.
juce::Rectangle<int> SessionView::dragGripArea (juce::Rectangle<int> tile, bool playable, bool draggable)
{
    if (!draggable || tile.getWidth() < 20)
        return {};
    const bool strip = !nameStrip (tile).isEmpty();
    // Without a strip, button and grip share the same height and take 20 pixels each, so both fit
    // only in a tile wider than 45. With a strip the button lies above the content, and without a
    // button the grip has the space to itself.
    if (!(strip || !playable || tile.getWidth() > 45))
        return {};
    const auto content = contentOf (tile);
    return content.withTrimmedLeft (content.getWidth() - std::min (content.getWidth(), 20));
}

SessionView::SessionView()
{
    setTitle (TRANS ("Sessions"));
    setWantsKeyboardFocus (true);
    for (auto* bar : {&horizontal, &vertical})
    {
        bar->setColour (juce::ScrollBar::thumbColourId, juce::Colour (thumb));
        bar->addListener (this);
        addAndMakeVisible (bar);
    }
    // Repaints just the tiles of the flashing keys rather than the whole grid, since this runs
    // repeatedly while a flash fades.
    flash.onTick = [this]
    {
        for (const auto key : flash.keys())
            repaintCellsOf (key);
    };
}

// The timer and the bars call back into this object, so both ties are cut before its members are
// destroyed.
SessionView::~SessionView()
{
    stopTimer();
    horizontal.removeListener (this);
    vertical.removeListener (this);
}

// Empty scenes at the end get no rows of their own: 10 captions with 3 trailing empty scenes give
// 7 rows. A trailing count above the number of captions gives 0, not a negative count.
int SessionView::shownScenes() const
{
    return std::max (0, (int) grid.sceneCaptions.size() - std::max (0, (int) grid.trailingEmptyScenes));
}

// However many scenes are left out, they add one summary line, which paint draws directly below
// the last row. Its height must be counted here or it could not be scrolled into view.
int SessionView::contentHeight() const
{
    return shownScenes() * cellHeight + (grid.trailingEmptyScenes > 0 ? summaryHeight : 0);
}

int SessionView::contentWidth() const
{
    return (int) grid.columns.size() * cellWidth;
}

// The result is in view coordinates with the scroll offset already taken off, so it may lie partly
// or wholly outside gridArea. Callers check or clip against gridArea themselves. A row that isn't
// shown gives an empty rectangle, which contains no point.
juce::Rectangle<int> SessionView::cellArea (int column, int row) const
{
    if (row < 0 || row >= shownScenes())
        return {};
    return {gridArea.getX() + cellWidth * column - scroll.x, gridArea.getY() + cellHeight * row - scroll.y, cellWidth,
            cellHeight};
}

// Cells are replaced as a whole, so pointers from firstCellWith and cellAt end here. Selection,
// hover, drag and flash are dropped without a callback. The playing sample, clip and scene are
// kept, so tiles of the new grid that match them show as playing at once.
void SessionView::setScenes (const SessionGrid& data)
{
    flash.clear();
    stopTimer();
    grid = data;
    scroll = {};
    highlightedKey = selectedSampleId = hoveredKey = dragKey = dragSampleId = 0;
    dragArmed = dragStarted = false;
    layout();
    repaint();
}

// Gives out the height from the outside in: first the horizontal bar, then the column header, then
// the body. In a view too low for all, the later parts shrink to 0 instead of going negative. The
// vertical bar stands beside the grid only, and the width to the right of the row header is shared
// by header and horizontal bar.
void SessionView::layout()
{
    const auto b = getLocalBounds();
    const int hb = std::min (b.getHeight(), barThickness);
    const int hh = std::min (b.getHeight() - hb, columnHeaderHeight);
    const int bh = b.getHeight() - hb - hh;
    const int across = std::max (0, std::max (0, b.getWidth() - rowHeaderWidth) - barThickness);
    columnHeaderArea = {b.getX() + rowHeaderWidth, b.getY(), across, hh};
    auto body = juce::Rectangle<int> (b.getX(), b.getY() + hh, b.getWidth(), bh);
    rowHeaderArea = body.removeFromLeft (std::min (body.getWidth(), rowHeaderWidth));
    vertical.setBounds (body.removeFromRight (std::min (body.getWidth(), barThickness)));
    gridArea = body;
    horizontal.setBounds (b.getX() + rowHeaderWidth, b.getBottom() - hb, across, hb);
    // The limit is at least 1, so an empty grid still gives the bars a range with some length.
    horizontal.setRangeLimits (0.0, std::max (1.0, (double) contentWidth()), juce::sendNotificationAsync);
    vertical.setRangeLimits (0.0, std::max (1.0, (double) contentHeight()), juce::sendNotificationAsync);
    // Applies the old offset again, because a larger view or smaller content may have lowered the
    // furthest position allowed.
    setScrollPosition (scroll.x, scroll.y);
}

void SessionView::resized()
{
    layout();
}

// Keeps the offset between 0 and the content that doesn't fit: content 500 wide in a grid of 300
// allows 0 to 200, and content narrower than the grid allows only 0. Hover is worked out again
// because the tiles move under a mouse that stands still.
void SessionView::setScrollPosition (int x, int y)
{
    scroll.x = x < 0 ? 0 : std::min (x, std::max (0, contentWidth() - gridArea.getWidth()));
    scroll.y = y < 0 ? 0 : std::min (y, std::max (0, contentHeight() - gridArea.getHeight()));
    horizontal.setCurrentRange (scroll.x, gridArea.getWidth(), juce::sendNotificationAsync);
    vertical.setCurrentRange (scroll.y, gridArea.getHeight(), juce::sendNotificationAsync);
    repaint();
    refreshHover();
}

// Takes the bar's position directly instead of calling setScrollPosition, which would set the bar
// again. Moves made by setScrollPosition also arrive here later, with the value that is already in
// place.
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
    // A wheel delta of 1 moves by one cell. The delta is subtracted, so turning the wheel up leads
    // towards the first scene.
    setScrollPosition (scroll.x - (int) std::lround (wheel.deltaX * cellWidth),
                       scroll.y - (int) std::lround (wheel.deltaY * cellHeight));
}

// Scrolls only as far as needed to show the first cell of the key. cellArea already includes the
// scroll, so the overhang is the distance to add: a tile ending 20 pixels past the right edge
// raises x by 20. An unknown key or a row that isn't shown changes nothing.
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

// The pointer leads into grid.cells and holds only until the grid is replaced. Where several cells
// share a key, the first in the list speaks for all of them.
const SessionCell* SessionView::firstCellWith (std::int64_t clipKey) const
{
    if (clipKey == 0)
        return nullptr;
    for (const auto& cell : grid.cells)
        if (cell.clipId == clipKey)
            return &cell;
    return nullptr;
}

// Check gridArea before calling: a cell scrolled out of the grid still has an area, which can lie
// under the headers. If two cells share a slot, the one earlier in the list is found.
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

// Header and grid part are repainted separately, as the play button and the tiles both change with
// the scene. A negative scene stands for none.
void SessionView::repaintSceneRow (int scene)
{
    if (scene < 0)
        return;
    repaint (rowHeaderArea.getX(), rowHeaderArea.getY() + cellHeight * scene - scroll.y, rowHeaderArea.getWidth(), cellHeight);
    repaint (gridArea.getX(), gridArea.getY() + cellHeight * scene - scroll.y, gridArea.getWidth(), cellHeight);
}

// A change of sample can alter tiles anywhere, both those that stop and those that start, so the
// whole grid is repainted. While the same sample runs on, only its tiles need it for the moving
// play head. Id 0 means that no sample plays.
void SessionView::setPlayback (std::int64_t sampleId, ViewPlayPosition position)
{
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

// The counterpart of setPlayback for cells without a sample, which are told apart by their clip
// key. Cells with a sample are left out here, since cellPlays and cellPlayHead never look at this
// state for them.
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
    for (auto& cell : grid.cells)
        if (sampleId != 0 && cell.sampleId == sampleId)
        {
            // The crop is made per cell, because cells with the same sample can play different
            // ranges of it.
            cell.wavePicture = cropWaveform (wave, cell.playRange);
            changed = true;
        }
    if (changed)
        repaint (gridArea);
}

// Sets the selection from outside and doesn't call onClipSelected, so a caller that reacts to that
// callback isn't called back by its own change.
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
    // Read before the new flash starts, so that tiles which flashed until now and are not among
    // the new keys are repainted without their tint.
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

// tick returning false ends the timer, so it doesn't keep running once the flash is over.
void SessionView::timerCallback()
{
    if (!flash.tick())
        stopTimer();
}

// The play heads belong to the scene that was playing and are thrown away with it. Set the scene
// first and its positions after that; the other way round they would be lost. Setting the same
// scene again keeps them.
void SessionView::setPlayingScene (int scene)
{
    if (scene == playingScene)
        return;
    scenePositions.clear();
    const int old = playingScene;
    playingScene = scene;
    repaintSceneRow (old);
    repaintSceneRow (scene);
}

void SessionView::setScenePlayback (std::map<std::int64_t, double> positions)
{
    // After the swap the parameter holds the old positions. Checking both maps also repaints tiles
    // that just lost their play head: with key 5 before and key 7 now, both are redrawn.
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

// A cell counts as playing by itself or through its scene. For a cell with a sample, the clip key
// is asked along with the sample id, as several tiles may use the same sample. An unknown key or
// key 0 gives false.
bool SessionView::cellPlays (std::int64_t clipKey) const
{
    const auto* cell = firstCellWith (clipKey);
    if (cell == nullptr)
        return false;
    if (cell->sampleId != 0)
        return started.plays (cell->clipId, cell->sampleId) || cell->sceneIndex == playingScene;
    return cell->clipId == playingClipId || cell->sceneIndex == playingScene;
}

// Gives the position within the tile, or nothing when no line should be drawn. A tile without its
// wave or notes gets no line from its own playback.
std::optional<double> SessionView::cellPlayHead (std::int64_t clipKey) const
{
    const auto* cell = firstCellWith (clipKey);
    if (cell == nullptr)
        return std::nullopt;
    std::optional<double> head;
    if (cell->sampleId != 0)
    {
        // The tile shows only the cropped range of the sample, so the sample's position has to be
        // converted to that range before it fits the picture.
        if (started.plays (cell->clipId, cell->sampleId) && samplePosition.valid && cell->wavePicture != nullptr)
            head = fractionInRange (samplePosition.position, cell->playRange);
    }
    else if (cell->clipId == playingClipId && clipPosition.valid && !cell->notePicture.empty())
        head = clipPosition.position;
    // Comes last so that the scene's position replaces the clip's own when both exist.
    if (cell->sceneIndex == playingScene && !cell->missing)
        if (const auto found = scenePositions.find (cell->clipId); found != scenePositions.end())
            head = found->second;
    return head;
}

// Returns the scene whose button lies under the point, or -1. The row follows from the height
// within the scrolled content divided by the cell height. A scene without an entry in
// scenePlayable counts as not playable.
int SessionView::scenePlayButtonAt (juce::Point<int> p) const
{
    if (!rowHeaderArea.contains (p))
        return -1;
    const int offset = p.y - rowHeaderArea.getY() + scroll.y;
    if (offset < 0)
        return -1;
    const int row = offset / cellHeight;
    if (row >= (int) grid.scenePlayable.size() || row >= shownScenes() || !grid.scenePlayable[(size_t) row])
        return -1;
    // The 20 by 20 click area starts 5 right and 19 below the row's corner. paint puts its 16
    // pixel symbol at 7 and 21, which leaves a margin of 2 on each side; change both places
    // together.
    const juce::Rectangle<int> button (rowHeaderArea.getX() + 5, rowHeaderArea.getY() + cellHeight * row - scroll.y + 19, 20, 20);
    return button.contains (p) ? row : -1;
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
    // Needed even when the tile is the same, because the play button and the grip light up
    // depending on where in the tile the mouse is.
    repaintCellsOf (hoveredKey);
}

// Scrolling and a new grid move tiles without any mouse event, so the current mouse position is
// asked for here. If the mouse is elsewhere, the old hover is removed.
void SessionView::refreshHover()
{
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

// The order decides what a click means: scene button, empty space, the tile's play button, then
// selection. Playing a scene or a clip returns early and so leaves the selection as it was, while
// a click on empty space clears it.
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
    // Button and grip are drawn only on the hovered tile, so only there do they take clicks;
    // elsewhere the press just selects.
    if (cell->clipId == hoveredKey)
    {
        if (cell->canPlay && playButtonArea (tile, true).contains (p))
        {
            // A copy, because the callback may hand the view a new grid, and cell would then point
            // into freed memory.
            const auto chosen = *cell;
            if (onPlayClip)
                onPlayClip (chosen.clipId, chosen.sampleId);
            recordStarted (chosen);
            return;
        }
        if (cell->canDrag)
            dragArmed = dragGripArea (tile, cell->canPlay, true).contains (p);
    }
    // Remembers key and sample by value, so that a later drag doesn't depend on the cell still
    // being there.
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
    // Starts at most one drag per press, only from the grip and only after 6 pixels, so a slightly
    // shaky click isn't a drag. The flag is set before the callback, so drag events arriving
    // during it don't start another.
    if (dragArmed && !dragStarted && event.getDistanceFromDragStart() >= 6 && onDragClip)
    {
        dragStarted = true;
        onDragClip (dragKey, dragSampleId);
    }
}

// Plays from anywhere in the tile, not just from the button, which also serves tiles too small to
// have one.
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

// Returns true only if the selection moved. Without a current cell it picks the topmost row and in
// it the leftmost cell, whatever the direction.
bool SessionView::moveSelection (int dx, int dy)
{
    if (grid.cells.empty())
        return false;
    const auto* current = firstCellWith (highlightedKey);
    const SessionCell* target = nullptr;
    if (current == nullptr)
    {
        for (const auto& cell : grid.cells)
            if (target == nullptr || cell.sceneIndex < target->sceneIndex
                || (cell.sceneIndex == target->sceneIndex && cell.columnIndex < target->columnIndex))
                target = &cell;
    }
    else
    {
        // Looks for the nearest cell in the same row or column and skips gaps. From column 2 to
        // the right, cells in columns 4 and 7 have distances 2 and 5, so 4 wins. For left and up
        // the sign is turned, so cells in the wanted direction are always positive.
        int best = 0;
        for (const auto& cell : grid.cells)
        {
            int distance = 0;
            if (dx != 0)
            {
                if (cell.sceneIndex != current->sceneIndex)
                    continue;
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
    // Goes by key and not by target, which may no longer be valid after the callback.
    scrollToClip (highlightedKey);
    return true;
}

bool SessionView::keyPressed (const juce::KeyPress& key)
{
    // Arrows with a modifier are passed on, so shortcuts built on them can be handled elsewhere.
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

// Scene buttons are checked first. For the playing scene the tip offers to stop it and adds
// sceneNote on a second line if there is one; over a tile the cell brings its own text.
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
    g.fillAll (juce::Colour (background));
    // A grid with a message shows only that, without headers, lines or tiles.
    if (grid.emptyText.isNotEmpty())
    {
        g.setColour (juce::Colour (dimText));
        g.setFont (uiFont (12.0f, false));
        g.drawFittedText (grid.emptyText, getLocalBounds(), juce::Justification::centred, 2);
        return;
    }
    const int trackCount = (int) grid.columns.size();
    const int shown = shownScenes();

    g.saveState();
    g.reduceClipRegion (columnHeaderArea);
    g.setFont (uiFont (10.0f, false));
    // Only columns in sight are drawn. If cells were 100 wide, a scroll of 250 and a header of 300
    // would give columns 2 to 5, the first and last of them cut by the clip region.
    for (int c = std::max (0, scroll.x / cellWidth);
         c < std::min ((scroll.x + columnHeaderArea.getWidth()) / cellWidth + 1, trackCount); ++c)
    {
        const int left = columnHeaderArea.getX() + cellWidth * c - scroll.x;
        g.setColour (juce::Colour (grid.columns[(size_t) c].colour));
        g.fillRect (left, columnHeaderArea.getY() + 2, 4, std::max (0, columnHeaderArea.getHeight() - 4));
        g.setColour (juce::Colour (dimText));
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
        g.setColour (juce::Colour (dimText));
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
            g.setColour (juce::Colour (accent));
            g.fillRoundedRectangle (ex + 2.5f, ey + 2.5f, 11.0f, 11.0f, 1.5f);
        }
        else
        {
            juce::Path triangle;
            triangle.addTriangle (ex + 3.0f, ey + 1.0f, ex + 3.0f, ey + 15.0f, ex + 15.0f, ey + 8.0f);
            g.setColour (juce::Colour (dimText));
            g.fillPath (triangle);
        }
    }
    g.restoreState();

    g.saveState();
    g.reduceClipRegion (gridArea);
    g.setColour (juce::Colour (gridLine));
    // The end is included, so the line that closes the last row is drawn too; the loop over the
    // columns does the same.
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
        TileLook look;
        look.colour = juce::Colour (cell.missing ? missingGrey : cell.colour);
        look.name = cell.nameFact.value;
        // The test for 0 matters: with nothing selected or hovered these keys are 0, and cells
        // without a key would otherwise all light up.
        look.selected = cell.clipId != 0 && cell.clipId == highlightedKey;
        look.hovered = cell.clipId != 0 && cell.clipId == hoveredKey;
        look.playable = cell.canPlay;
        look.draggable = cell.canDrag;
        look.fileMissing = cell.missing;
        look.flash = flash.intensity (cell.clipId);
        look.mouse = lastMouse;
        // The play state goes by the first cell of the key; every cell of a key shows the same.
        look.playing = cellPlays (cell.clipId);
        look.playHead = cellPlayHead (cell.clipId);
        drawTile (g, tile, look, cell.notePicture, cell.wavePicture.get());
        if (cell.sharedSlot)
        {
            // Marks cells that share their slot with another. It is drawn after the tile, so it
            // stays visible over the tile's own outline.
            g.setColour (juce::Colour (warnYellow));
            g.drawRect (tile, 1);
        }
    }
    if (grid.trailingEmptyScenes > 0)
    {
        const juce::Rectangle<int> summary (gridArea.getX(), gridArea.getY() + cellHeight * shown - scroll.y,
                                            gridArea.getWidth(), summaryHeight);
        if (summary.intersects (gridArea))
        {
            g.setColour (juce::Colour (stripBackground));
            g.fillRect (summary);
            g.setColour (juce::Colour (dimText));
            g.setFont (uiFont (11.0f, false));
            // The number is put in after translation, so a translated text can place COUNT
            // wherever its grammar needs it.
            const auto text = (grid.trailingEmptyScenes == 1 ? TRANS ("COUNT more scene is empty")
                                                             : TRANS ("COUNT more scenes are empty"))
                                  .replace ("COUNT", juce::String (grid.trailingEmptyScenes));
            g.drawFittedText (text, summary.getX() + 4, summary.getY(), std::max (0, summary.getWidth() - 8), summaryHeight,
                              juce::Justification::centredLeft, 1);
        }
    }
    g.restoreState();
}

} // namespace sarnik
