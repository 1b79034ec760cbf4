/*
 * Lays out a scrolling grid of tiles, optionally grouped under headings, paints it, and turns
 * mouse and key input into callbacks. New tiles enter through setItems or setItemIds; both build
 * the id lookup first, then go through itemsChanged, which lays out the rectangles and drops
 * vanished ids from the multi-selection. Texts, waveforms and notes may follow later by id and
 * repaint just their own tile. Painting, hit testing and row navigation share the tile tops, which
 * ascend with the tile index and are therefore searched by bisection. Selection, playback and drag
 * state are kept as ids, with 0 for none, so they don't depend on tile positions.
 */
#include "UI/Views/FilterStudio/StudioTiles.h"

#include "App/ProjectDetail/Pictures.h"
#include "App/Shell/InterfaceNumbers.h"
#include "UI/Look/Palette.h"
#include "UI/Look/SarnikLookAndFeel.h"
#include "UI/Views/FilterStudio/TileDrawing.h"

#include <algorithm>
#include <cmath>

namespace sarnik
{
namespace
{
constexpr int margin = 12;
// The smallest distance between two column starts, not the final one: layoutTiles stretches the
// tiles to fill the width. A view 700 px wide gets (700 - 12) / 226 = 3 columns of (700 - 4 * 12)
// / 3 = 217 px each.
constexpr int columnPitch = 226;
constexpr int tileHeight = 128;
// The tile height plus one margin. It must stay above tileHeight, or rows would overlap.
constexpr int rowPitch = 140;
constexpr int headingHeight = 36;
constexpr int dragDistance = 6;
const juce::String separator = juce::String::fromUTF8 ("  \xc2\xb7  ");

// At least one column even in a view of no width, since the callers divide by the result.
int columnsFor (int width)
{
    return std::max (1, (width - margin) / columnPitch);
}

// Rounded up, so that a box made from the result is not a fraction of a pixel too narrow for its
// text.
int textWidth (const juce::Font& font, const juce::String& text)
{
    return (int) std::ceil (font.getStringWidthFloat (text));
}
} // namespace

StudioTiles::StudioTiles()
{
    // Ctrl+A only reaches a component that takes the focus.
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (true);
}

// Time in seconds, from the clock callback when one is set. The playhead must be fed and drawn
// with this same time.
double StudioTiles::now() const
{
    return clock ? clock() : juce::Time::getMillisecondCounterHiRes() / 1000.0;
}

void StudioTiles::setItems (std::vector<StudioItem> items)
{
    tiles.assign (std::move (items));
    headed.clear();
    // The ids are read back from the tiles because the list passed in has been moved from. The
    // same pass collects the group starts in ascending order, which groupEnd needs for its search.
    std::vector<std::int64_t> ids (tiles.size());
    for (size_t i = 0; i < tiles.size(); ++i)
    {
        ids[i] = tiles[i].id;
        if (tiles[i].groupHeading.isNotEmpty())
            headed.push_back (i);
    }
    indexTiles (ids);
    itemsChanged();
}

// Fills the view with ids alone. No group starts are recorded, so the tiles form one run without
// headings; setTileTexts can supply the texts later.
void StudioTiles::setItemIds (const std::vector<std::int64_t>& ids)
{
    tiles.assignIds (ids);
    headed.clear();
    indexTiles (ids);
    itemsChanged();
}

// One past the last tile of the group that begins at first. With group starts 0 and 5 among 12
// tiles, groupEnd (0) is 5 and groupEnd (5) is 12. Tiles before the first heading form a group of
// their own.
size_t StudioTiles::groupEnd (size_t first) const
{
    const auto next = std::upper_bound (headed.begin(), headed.end(), first);
    return next == headed.end() ? tiles.size() : *next;
}

// Builds one of two lookups for indexOf: a direct table when the ids lie close together, else a
// sorted list of pairs. Both are cleared first, because indexOf takes a non-empty table as the
// sign that the table is the one in use.
void StudioTiles::indexTiles (const std::vector<std::int64_t>& ids)
{
    indexFromFirst.clear();
    indexById.clear();
    if (ids.empty())
        return;
    const auto [low, high] = std::minmax_element (ids.begin(), ids.end());
    // Subtracted as unsigned numbers, since the distance between a very negative and a very
    // positive id would overflow a signed one.
    const auto span = (std::uint64_t) *high - (std::uint64_t) *low;
    // Limits the table to about 16 slots per tile plus 1024. The ids 10, 12 and 15 span 5, well
    // under 16 * 3 + 1024 = 1072, so they get six slots, with tiles in slots 0, 2 and 5 and -1 in
    // the gaps.
    if (span < 16 * (std::uint64_t) ids.size() + 1024)
    {
        firstId = *low;
        indexFromFirst.assign ((size_t) span + 1, -1);
        // Of a repeated id the first tile is found.
        for (size_t i = ids.size(); i-- > 0;)
            indexFromFirst[(size_t) (ids[i] - firstId)] = (int) i;
        return;
    }
    indexById.reserve (ids.size());
    for (size_t i = 0; i < ids.size(); ++i)
        indexById.emplace_back (ids[i], (int) i);
    // Pairs sort by id and then by index, so a repeated id leads to its first tile here too.
    std::sort (indexById.begin(), indexById.end());
}

void StudioTiles::itemsChanged()
{
    // The layout comes first: the hover test below needs the new rectangles, and onLayout should
    // find them in place.
    layoutTiles();
    setHover (isMouseOver() ? tileAt (getMouseXYRelative()) : -1);
    // A press on the former tiles must not turn into a drag of an id that may be gone.
    pressedId = 0;
    dragStarted = false;
    // Only the multi-selection is pruned. The selected and playing ids stay, and take effect again
    // if their tile comes back.
    for (auto it = multi.begin(); it != multi.end();)
        it = indexOf (*it) >= 0 ? std::next (it) : multi.erase (it);
    if (onLayout)
        onLayout();
    repaint();
}

// Replaces the contents of tiles already present; ids without a tile are skipped. Neither order
// nor layout changes.
void StudioTiles::setTileTexts (std::vector<StudioItem> items)
{
    for (auto& item : items)
    {
        const int index = indexOf (item.id);
        if (index < 0)
            continue;
        auto& tile = tiles.fill ((size_t) index);
        // A picture that came before the texts stays.
        if (item.notes == nullptr && tile.notes != nullptr)
        {
            // The message travels with the picture it belongs to, so a kept picture is not paired
            // with the message of the new item.
            item.notes = std::move (tile.notes);
            item.pictureMessage = tile.pictureMessage;
        }
        if (item.peaks.empty() && !tile.peaks.empty())
        {
            item.peaks = std::move (tile.peaks);
            item.pictureMessage = tile.pictureMessage;
        }
        // The headings and group starts were built from the old heading text. Taking over another
        // one here would make contentHeight disagree with the layout.
        item.groupHeading = tile.groupHeading;
        tile = std::move (item);
        repaintIndex (index);
    }
}

void StudioTiles::setTileWaveform (std::int64_t id, std::vector<PeakRecord> peaks, const juce::String& message)
{
    const int index = indexOf (id);
    if (index < 0)
        return;
    auto& tile = tiles.fill ((size_t) index);
    tile.peaks = std::move (peaks);
    tile.pictureMessage = message;
    repaintIndex (index);
}

void StudioTiles::setTileNotes (std::int64_t id, std::shared_ptr<const NotePicture> notes, const juce::String& message)
{
    const int index = indexOf (id);
    if (index < 0)
        return;
    auto& tile = tiles.fill ((size_t) index);
    tile.notes = std::move (notes);
    tile.pictureMessage = message;
    repaintIndex (index);
}

bool StudioTiles::hasPeaks (std::int64_t id) const
{
    const int index = indexOf (id);
    return index >= 0 && !tiles[(size_t) index].peaks.empty();
}

void StudioTiles::setSelectedId (std::int64_t id)
{
    // Both the old and the new tile are repainted, as each changes its look. An id of 0 clears the
    // selection.
    if (id == selected)
        return;
    repaintId (selected);
    selected = id;
    repaintId (selected);
}

int StudioTiles::selectedIndex() const
{
    return indexOf (selected);
}

juce::Rectangle<int> StudioTiles::tileRect (int index) const
{
    return index >= 0 && index < (int) rects.size() ? rects[(size_t) index] : juce::Rectangle<int>();
}

// Works out the height for a width the view need not have yet, so it must add up groups just as
// layoutTiles does. Seven tiles under one heading at 700 px give 12 + 36 + 3 * 140 = 468.
int StudioTiles::contentHeight (int width) const
{
    const size_t columns = (size_t) columnsFor (width);
    int height = margin;
    for (size_t first = 0; first < tiles.size();)
    {
        const size_t end = groupEnd (first);
        if (tiles[first].groupHeading.isNotEmpty())
            height += headingHeight;
        height += (int) ((end - first + columns - 1) / columns) * rowPitch;
        first = end;
    }
    return height;
}

// Fills rects and tops in tile order. Because each group starts below the previous one, tops never
// decreases, and band and rowNeighbour depend on that.
void StudioTiles::layoutTiles()
{
    const int columns = columnsFor (getWidth());
    const int width = std::max (0, (getWidth() - (columns + 1) * margin) / columns);
    rects.assign (tiles.size(), {});
    tops.assign (tiles.size(), 0);
    headings.clear();
    int y = margin;
    for (size_t first = 0; first < tiles.size();)
    {
        const size_t end = groupEnd (first);
        if (tiles[first].groupHeading.isNotEmpty())
        {
            headings.push_back ({y, tiles[first].groupHeading});
            y += headingHeight;
        }
        for (size_t i = first; i < end; ++i)
        {
            const int k = (int) (i - first);
            // With three columns of 217 px, the fifth tile of a group has k = 4: column 1, row 1,
            // so x = 12 + 229 = 241 and it sits 140 px below the group's first row.
            rects[i] = {margin + (k % columns) * (width + margin), y + (k / columns) * rowPitch, width, tileHeight};
            tops[i] = rects[i].getY();
        }
        y += (int) ((end - first + (size_t) columns - 1) / (size_t) columns) * rowPitch;
        first = end;
    }
}

// The half-open index range of tiles whose rows may touch y1 to y2. For tops 12, 152 and 292, band
// (200, 200) accepts tops from 72 to 200, hence just the row at 152. A row ending exactly at y1 is
// included too, so callers still test the rectangles.
std::pair<int, int> StudioTiles::band (int y1, int y2) const
{
    const auto first = std::lower_bound (tops.begin(), tops.end(), y1 - tileHeight);
    const auto last = std::upper_bound (first, tops.end(), y2);
    return {(int) (first - tops.begin()), (int) (last - tops.begin())};
}

int StudioTiles::tileAt (juce::Point<int> point) const
{
    const auto [first, last] = band (point.y, point.y);
    for (int i = first; i < last; ++i)
        if (rects[(size_t) i].contains (point))
            return i;
    return -1;
}

// The tile in the next row down (positive direction) or up (negative) whose centre is nearest
// horizontally, or -1 past the first or last row. Rows are found by their tops, so a step crosses
// from one group into the next, and a shorter row yields its closest tile.
int StudioTiles::rowNeighbour (int index, int direction) const
{
    if (direction == 0 || index < 0 || index >= (int) tiles.size())
        return -1;
    const int top = tops[(size_t) index];
    int rowTop = 0;
    if (direction > 0)
    {
        const auto next = std::upper_bound (tops.begin(), tops.end(), top);
        if (next == tops.end())
            return -1;
        rowTop = *next;
    }
    else
    {
        const auto here = std::lower_bound (tops.begin(), tops.end(), top);
        if (here == tops.begin())
            return -1;
        rowTop = *std::prev (here);
    }
    const int centre = rects[(size_t) index].getCentreX();
    const auto [first, last] = std::equal_range (tops.begin(), tops.end(), rowTop);
    int best = -1;
    int bestDistance = 0;
    for (auto it = first; it != last; ++it)
    {
        const int i = (int) (it - tops.begin());
        const auto& r = rects[(size_t) i];
        const int distance = std::abs ((r.getX() + r.getWidth() / 2) - centre);
        // Strictly less, so of two equally near tiles the left one wins.
        if (best < 0 || distance < bestDistance)
        {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

// The ids of the tiles at least partly inside the enclosing viewport, in tile order; empty when
// the view sits in no viewport.
std::vector<std::int64_t> StudioTiles::visibleTileIds() const
{
    std::vector<std::int64_t> ids;
    const auto* viewport = findParentComponentOfClass<juce::Viewport>();
    if (viewport == nullptr)
        return ids;
    const auto visible = getLocalArea (viewport, viewport->getLocalBounds());
    const auto [first, last] = band (visible.getY(), visible.getBottom());
    for (int i = first; i < last; ++i)
        if (rects[(size_t) i].intersects (visible))
            ids.push_back (tiles[(size_t) i].id);
    return ids;
}

// Negative ids follow the motion switch for files, the others the one for patterns.
bool StudioTiles::moves (std::int64_t id) const
{
    return id < 0 ? filesMove : patternsMove;
}

void StudioTiles::clearPlayhead()
{
    head = {};
}

void StudioTiles::setPlayhead (std::int64_t id, std::optional<double> position, std::optional<double> length)
{
    repaintId (playing);
    // The head can belong to a tile other than the one marked as playing, so its tile is repainted
    // separately before the head is cleared. An id of 0 does not clear it; it is only told to stop
    // below.
    if (id != 0 && id != head.key)
    {
        repaintId (head.key);
        clearPlayhead();
    }
    playing = id;
    playPosition = position;
    // A moving head needs both position and length. Without them the tile still counts as playing
    // and keeps the plain position for drawing.
    if (id != 0 && moves (id) && position.has_value() && length.has_value())
        head.update (id, *position, *length, now());
    else
        head.stop (now());
    repaintId (id);
}

void StudioTiles::repaintPlayingTile()
{
    repaintId (head.key);
}

void StudioTiles::setMotion (bool files, bool patterns)
{
    filesMove = files;
    patternsMove = patterns;
    // A head whose kind of tile has just lost its motion is dropped at once, after its tile is
    // marked for repainting.
    if (head.key != 0 && !moves (head.key))
    {
        repaintId (head.key);
        clearPlayhead();
    }
}

int StudioTiles::indexOf (std::int64_t id) const
{
    if (id == 0)
        return -1;
    if (!indexFromFirst.empty())
    {
        // An id below firstId wraps round to a huge number, so this one comparison rejects ids on
        // both sides of the table.
        const auto slot = (std::uint64_t) id - (std::uint64_t) firstId;
        return slot < indexFromFirst.size() ? indexFromFirst[(size_t) slot] : -1;
    }
    // Index -1 sorts before every real tile of the same id, so the search lands on the first of
    // them.
    const auto found = std::lower_bound (indexById.begin(), indexById.end(), std::make_pair (id, -1));
    return found != indexById.end() && found->first == id ? found->second : -1;
}

void StudioTiles::repaintId (std::int64_t id)
{
    repaintIndex (indexOf (id));
}

// Accepts -1 and other indices out of range, which lets callers pass on a failed lookup unchecked.
void StudioTiles::repaintIndex (int index)
{
    if (index >= 0 && index < (int) rects.size())
        repaint (rects[(size_t) index]);
}

void StudioTiles::setHover (int index)
{
    if (index == hover)
        return;
    repaintIndex (hover);
    hover = index;
    repaintIndex (hover);
}

void StudioTiles::resized()
{
    layoutTiles();
    if (onLayout)
        onLayout();
}

void StudioTiles::paint (juce::Graphics& g)
{
    const auto clip = g.getClipBounds();
    const auto headingFont = uiFont (15.0f, true);
    for (const auto& heading : headings)
    {
        // A heading is drawn 24 px high, so one that starts up to 24 px above the clip can still
        // reach into it.
        if (heading.y < clip.getY() - 24 || heading.y > clip.getBottom())
            continue;
        const int width = textWidth (headingFont, heading.text);
        g.setFont (headingFont);
        g.setColour (juce::Colour (palette::accent));
        g.drawText (heading.text, margin, heading.y, width + 8, 24, juce::Justification::centredLeft, false);
        g.setColour (juce::Colour (palette::lineHi));
        // The rule starts 16 px after the text, which itself begins at the margin, and runs at
        // half the heading's height to the right margin. A long heading leaves it no width.
        g.fillRect (width + 28, heading.y + 12, std::max (0, getWidth() - margin - (width + 28)), 1);
    }
    const auto [first, last] = band (clip.getY(), clip.getBottom());
    for (int i = first; i < last; ++i)
        if (rects[(size_t) i].intersects (clip))
            paintTile (g, i);
}

void StudioTiles::paintTile (juce::Graphics& g, int index)
{
    static const NotePicture noNotes;
    const auto& item = tiles[(size_t) index];
    const auto area = rects[(size_t) index];
    const auto box = area.toFloat();
    const bool chosen = item.id == selected || multi.count (item.id) > 0;
    const bool isPlaying = item.id == playing;

    g.setColour (juce::Colour (chosen ? palette::accentSoft : palette::panel));
    g.fillRoundedRectangle (box, 5.0f);

    {
        // The rounded clip holds for the picture body alone; restoring it afterwards leaves the
        // frame and texts free of it.
        juce::Graphics::ScopedSaveState saved (g);
        juce::Path shape;
        shape.addRoundedRectangle (box, 5.0f);
        g.reduceClipRegion (shape);
        TileBodyParams params;
        params.notes = item.notes != nullptr ? item.notes.get() : &noNotes;
        params.peaks = &item.peaks;
        params.message = item.pictureMessage;
        params.isFile = item.isFile;
        params.hovered = index == hover;
        params.playing = isPlaying;
        params.position = isPlaying ? playPosition : std::nullopt;
        // The head is handed over only for its own tile and while that kind of tile may move;
        // otherwise just the plain position is available.
        params.playhead = moves (item.id) && head.key == item.id ? &head : nullptr;
        params.now = now();
        drawStudioTileBody (g, area, pictureHeight, params);
    }

    {
        // The 2 px stroke of a playing tile is centred half a pixel in, so it would spill a half
        // pixel out wherever the whole view repaints: it stays within the tile.
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (area);
        g.setColour (juce::Colour (chosen || isPlaying ? palette::accent : palette::line));
        g.drawRoundedRectangle (box.reduced (0.5f), 5.0f, isPlaying ? 2.0f : 1.0f);
    }

    const int x = area.getX(), y = area.getY(), w = area.getWidth(), right = area.getRight();
    g.setFont (uiFont (12.0f, true));
    g.setColour (juce::Colour (palette::text));
    // The title ends 66 px before the right edge, 2 px short of the column that holds the badge or
    // the count.
    g.drawFittedText (item.title, x + 30, y + 69, std::max (0, w - 96), 18, juce::Justification::centredLeft, 1);

    const auto smallBold = uiFont (11.0f, true);
    g.setFont (smallBold);
    if (item.badge)
    {
        // Capped at 54 px, the width of the right column, so a long badge text is squeezed instead
        // of reaching into the title.
        const int bw = std::min (54, textWidth (smallBold, item.accentText) + 10);
        g.setColour (juce::Colour (palette::accent));
        g.fillRoundedRectangle ((float) (right - 10 - bw), (float) (y + 70), (float) bw, 16.0f, 3.0f);
        g.setColour (juce::Colour (palette::onAccent));
        g.drawFittedText (item.accentText, right - 10 - bw, y + 70, bw, 16, juce::Justification::centred, 1);
    }
    else
    {
        const bool accent = item.accentText.isNotEmpty();
        g.setColour (juce::Colour (accent ? palette::accentHi : palette::textDim));
        g.drawText (accent ? item.accentText : item.countText, right - 64, y + 69, 54, 18,
                    juce::Justification::centredRight, true);
    }

    const auto line = uiFont (11.0f, false);
    g.setFont (line);
    g.setColour (juce::Colour (palette::textDim));
    const auto second = !item.isFile && item.prefix.isNotEmpty() ? item.prefix + separator + item.secondLine
                                                                  : item.secondLine;
    g.drawFittedText (second, x + 30, y + 90, std::max (0, w - 40), 16, juce::Justification::centredLeft, 1);

    auto third = item.thirdLineStart;
    if (!item.isFile)
        third += separator + item.thirdLinePart;
    if (item.extra.isNotEmpty())
        third += separator + item.extra;
    // The accent text has taken the count's place at the right of the title, so the count moves
    // down here.
    if (item.accentText.isNotEmpty())
        third += separator + item.countText;
    juce::Rectangle<int> thirdArea (x + 30, y + 108, std::max (0, w - 40), 16);
    if (item.chipText.isNotEmpty())
    {
        const auto chipFont = uiFont (10.0f, false);
        const int cw = std::min (thirdArea.getWidth(), textWidth (chipFont, item.chipText) + 12);
        const juce::Rectangle<int> chip (thirdArea.getRight() - cw, thirdArea.getY() + 1, cw, 14);
        g.setColour (juce::Colour (item.chipAccent ? palette::accentDark : palette::lineHi));
        g.drawRoundedRectangle (chip.toFloat().reduced (0.5f), 3.0f, 1.0f);
        g.setFont (chipFont);
        g.setColour (juce::Colour (item.chipAccent ? palette::accentHi : palette::textSoft));
        g.drawFittedText (item.chipText, chip.reduced (4, 0), juce::Justification::centred, 1);
        // Takes the chip's width away before the text is drawn, so the two don't overlap. In a 217
        // px tile the line has 177 px; a 52 px chip leaves 125.
        thirdArea.removeFromRight (cw);
    }
    g.setFont (line);
    g.setColour (juce::Colour (palette::textDim));
    g.drawFittedText (third, thirdArea, juce::Justification::centredLeft, 1);
}

void StudioTiles::mouseDown (const juce::MouseEvent& e)
{
    grabKeyboardFocus();
    // Cleared for every press, so that only a press on the grip, further down, can lead to a drag.
    pressedId = 0;
    dragStarted = false;
    const int index = tileAt (e.getPosition());
    if (index < 0)
        return;
    const auto& item = tiles[(size_t) index];
    const auto id = item.id;

    if (e.mods.isRightButtonDown())
    {
        openTileMenu (id);
        return;
    }
    if (e.mods.isCtrlDown())
    {
        // Toggles the tile: erase reports 0 when the id was not in the set. The anchor moves here
        // even when the tile was just taken out.
        if (multi.erase (id) == 0)
            multi.insert (id);
        anchor = id;
        repaintIndex (index);
        return;
    }
    if (e.mods.isShiftDown())
    {
        // Adds everything between the anchor and this tile in either direction: anchor at 7 and a
        // click at 3 add 3 to 7. Nothing is removed and the anchor stays, so a further Shift click
        // measures from the same tile. If the anchor has no tile, only the clicked one is added.
        const int from = indexOf (anchor);
        if (from < 0)
            multi.insert (id);
        else
            for (int i = std::min (from, index); i <= std::max (from, index); ++i)
                multi.insert (tiles[(size_t) i].id);
        repaint();
        return;
    }

    // The old tiles must be marked before the set is replaced, as their ids are lost afterwards.
    for (const auto old : multi)
        repaintId (old);
    multi = {id};
    anchor = id;
    repaintIndex (index);
    // The play button can be hit only on the hovered or playing tile; elsewhere the layout has to
    // treat its place as part of the tile.
    const bool buttonShown = index == hover || id == playing;
    const auto hit = tileLayout (rects[(size_t) index], pictureHeight, e.getPosition(), buttonShown,
                                 tileWaveformScale (item.isFile, item.peaks));
    switch (hit.part)
    {
        case TilePart::grip:
            pressedId = id;
            break;
        case TilePart::playButton:
            if (onPlayButton)
                onPlayButton (id);
            break;
        case TilePart::picture:
            if (id == playing)
                head.restart (hit.position, now());
            if (onPictureClick)
                onPictureClick (id, hit.position);
            break;
        case TilePart::elsewhere:
            if (onTileClick)
                onTileClick (id);
            break;
    }
}

// Reports a drag once per press, after at least 6 px of movement from a press on the grip.
void StudioTiles::mouseDrag (const juce::MouseEvent& e)
{
    if (pressedId == 0 || dragStarted || e.getDistanceFromDragStart() < dragDistance)
        return;
    // Set before the callback, so that drag events arriving while it runs don't start a second
    // drag.
    dragStarted = true;
    if (onDragOut)
        onDragOut (pressedId, *this);
}

void StudioTiles::mouseUp (const juce::MouseEvent&)
{
    pressedId = 0;
    dragStarted = false;
}

void StudioTiles::mouseMove (const juce::MouseEvent& e)
{
    const int index = tileAt (e.getPosition());
    setHover (index);
    // The third line of text is drawn from 108 px below the tile's top. This offset must match the
    // one in paintTile, or the tooltip appears over the wrong text.
    const bool onThirdLine = index >= 0 && e.y >= tops[(size_t) index] + 108;
    setTooltip (onThirdLine ? tiles[(size_t) index].tooltip : juce::String());
}

void StudioTiles::mouseExit (const juce::MouseEvent&)
{
    setHover (-1);
}

bool StudioTiles::keyPressed (const juce::KeyPress& key)
{
    // X11 hands Ctrl+A over as the control character 1 with the key code of a plain "a".
    const bool lowerA = key.getTextCharacter() == 'a' || key.getKeyCode() == 'a';
    // Returning false leaves other keys to the parent components.
    if (!(key.getModifiers().isCtrlDown() && lowerA))
        return false;
    // Takes in all tiles, also those scrolled out of view. The anchor for Shift clicks is left as
    // it was.
    for (const auto& item : tiles.items())
        multi.insert (item.id);
    repaint();
    return true;
}

juce::String StudioTiles::saveEntryText() const
{
    return multi.size() == 1 ? TRANS ("Save as...")
                             : interfaceCountedText (TRANS ("Save COUNT files as..."), (int)multi.size());
}

// A right click inside the multi-selection keeps it, so the menu acts on the whole set; one
// outside replaces the set with that tile alone. Either way the set is not empty when the entry
// text is made.
void StudioTiles::openTileMenu (std::int64_t id)
{
    if (multi.count (id) == 0)
    {
        for (const auto old : multi)
            repaintId (old);
        multi = {id};
        repaintId (id);
    }
    // A menu needs the tiles on screen to open beside.
    if (!isShowing())
        return;
    juce::PopupMenu menu;
    menu.addItem (1, saveEntryText());
    // The menu answers later, when this view may already be deleted; the safe pointer then reads
    // as null.
    juce::Component::SafePointer<StudioTiles> self (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withMousePosition(),
                        [self] (int chosen)
                        {
                            // Dismissing the menu gives 0. The ids are read when the entry is
                            // chosen, so tiles that vanished while the menu was open are no longer
                            // among them.
                            if (chosen != 1 || self == nullptr || !self->onSaveRequested)
                                return;
                            // A set keeps its ids in ascending order.
                            self->onSaveRequested ({self->multi.begin(), self->multi.end()});
                        });
}
} // namespace sarnik
