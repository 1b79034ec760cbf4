/*
 * Shows the note clips of a project as a table that sorts, plays, seeks, drags and saves. The rows
 * live in one vector in display order, and the table model reads from it by row number, so
 * whatever reorders the vector must also refresh the list and rebuild its selection. Selection,
 * current clip and play states are therefore kept as clip ids, with 0 for none. While the list is
 * rebuilt, a counter keeps its selection callbacks from overwriting the kept ids. Play positions
 * and busy states are pushed in from outside, and a timer repaints the rows concerned until the
 * play head has faded and no clip is busy.
 */
#include "UI/Views/ProjectDetail/ClipsView.h"

#include "App/Shell/InterfaceNumbers.h"
#include "UI/Controls/DragGripCell.h"
#include "UI/Look/Palette.h"
#include "UI/Look/SarnikLookAndFeel.h"
#include "UI/Views/ClipTile.h"
#include "UI/Views/ProjectCells.h"
#include "UI/Views/ProjectDetail/ArrangementView.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace sarnik
{
namespace
{
constexpr std::uint32_t noteColour = 0xffb86a20;
constexpr int headerHeight = 30;
constexpr int rowHeight = 48;

// Ids start at 1 because the table header uses 0 for "no column". The order matters: sortColumn
// treats everything from nameColumn to usedColumn as sortable.
enum Column
{
    playColumn = 1,
    gripColumn,
    pictureColumn,
    nameColumn,
    trackColumn,
    instrumentColumn,
    keyColumn,
    lengthColumn,
    usedColumn,
};

// Also turns away 0, which the header reports when no sort is set, so callers can pass its answer
// straight in.
bool sortColumn (int id)
{
    return id >= nameColumn && id <= usedColumn;
}

// Columns without a fact of their own fall back to the name fact, so sorting code has to check
// sortColumn first.
const DetailFact& factOf (const ClipRow& row, int column)
{
    switch (column)
    {
        case trackColumn: return row.trackFact;
        case instrumentColumn: return row.instrumentFact;
        case keyColumn: return row.keyFact;
        case lengthColumn: return row.lengthFact;
        case usedColumn: return row.usedFact;
        default: return row.nameFact;
    }
}

// Known values first in both directions; numbers by value, else the texts in natural order.
// The play glyph of a row: the pause sign while it plays, else a play triangle, dimmed when it cannot play.
void drawRowPlayGlyph (juce::Graphics& g, juce::Rectangle<int> area, bool enabled, bool playing)
{
    drawPlayGlyph (g, area.toFloat(), playing,
                   juce::Colour (playing ? palette::accent : enabled ? palette::text : palette::lineHi));
}

// The angle comes from the clock alone, so no animation state is kept: at 4 radians per second a
// turn takes about 1.57 s. At 2.0 s the start is 8.0 modulo 6.283, about 1.717, and the arc covers
// 4.2 radians from there. The remainder is taken in double because a large clock value would lose
// its fraction in a float.
void drawTurningRing (juce::Graphics& g, juce::Point<float> centre, float radius, double nowSeconds)
{
    const float start = (float) std::fmod (nowSeconds * 4.0, juce::MathConstants<double>::twoPi);
    juce::Path arc;
    arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, start, start + 4.2f, true);
    g.setColour (juce::Colour (palette::accent));
    g.strokePath (arc, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

// The note picture of a cell on its bar and beat grid, with the notes the play head passed lit and the play line.
void drawCellNotes (juce::Graphics& g, juce::Rectangle<int> area, const NotePicture& picture, ClipsView::Position position,
                    const PreviewPlayhead* playhead, double nowSeconds)
{
    // An invalid position becomes an empty optional, which is different from a valid position of 0
    // at the clip's start.
    drawNoteStripWithProgress (g, area, noteStripOf (picture), juce::Colour (noteColour),
                               position.valid ? std::optional<double> (position.value) : std::nullopt, playhead, nowSeconds);
}
} // namespace

// Holds no rows itself. It reads the view's vector on each call, so row numbers are valid only
// until the next sort or setClips.
class ClipsView::Model : public juce::TableListBoxModel
{
public:
    explicit Model (ClipsView& v) : view (v) {}

    int getNumRows() override { return (int) view.shown.size(); }

    void paintRowBackground (juce::Graphics& g, int row, int width, int height, bool isSelected) override
    {
        // The table may ask for rows beyond the data when it fills the visible area, hence the
        // check here and in the cell methods.
        if (row < 0 || row >= (int) view.shown.size())
            return;
        // The current clip is drawn as selected even when the list has its row deselected.
        drawRowBackground (g, width, height, isSelected || view.shown[(size_t) row].clipId == view.current);
    }

    void paintCell (juce::Graphics& g, int row, int column, int width, int height, bool) override
    {
        if (row < 0 || row >= (int) view.shown.size())
            return;
        const auto& clip = view.shown[(size_t) row];
        const juce::Rectangle<int> cell (0, 0, width, height);
        // Long text is squeezed to 85 percent of its width at most before it is cut off.
        const auto text = [&] (const juce::String& t, juce::Rectangle<int> area)
        {
            g.setColour (juce::Colour (palette::textDim));
            g.setFont (uiFont (11.0f, false));
            g.drawFittedText (t, area.reduced (6, 0), juce::Justification::centredLeft, 1, 0.85f);
        };
        switch (column)
        {
            case playColumn: drawRowPlayGlyph (g, cell.reduced (10), clip.canPlay, clip.clipId == view.playingClip); break;
            // Nothing to draw: the grip is a real component, supplied by refreshComponentForCell.
            case gripColumn: break;
            case pictureColumn:
            {
                if (clip.picture.empty())
                {
                    text (clip.pictureFact.value, cell);
                    break;
                }
                // The preview wins when the preview and the plugin play the same clip. Rows of
                // other clips keep the default position.
                Position position;
                if (clip.clipId == view.playingClip)
                    position = view.previewPosition;
                else if (clip.clipId == view.pluginClip)
                    position = view.pluginPosition;
                // One play head serves the whole table, so its key decides which row may draw it.
                const bool ownHead = view.motion && view.playhead.key == clip.clipId;
                drawCellNotes (g, cell, clip.picture, position, ownHead ? &view.playhead : nullptr, view.now());
                break;
            }
            case instrumentColumn:
            {
                if (clip.pluginPlayable)
                {
                    // The ring needs both a busy state and a status text; busy without a text
                    // shows the pause sign instead. The status is written out only once the clip
                    // is no longer busy. Until then the note text stands there, or the listen
                    // label when there is no note. For example, "Piano" with the status "Failed"
                    // reads "Piano  Failed" when idle, but shows the ring and the listen label
                    // while busy.
                    const bool withStatus = clip.statusText.isNotEmpty();
                    if (clip.busy && withStatus)
                        drawTurningRing (g, {15.0f, (float) height / 2.0f}, 11.0f, view.now());
                    else
                        drawRowPlayGlyph (g, juce::Rectangle<int> (0, 0, 30, height).reduced (10), true, clip.busy);
                    const auto idle = clip.noteText.isNotEmpty() ? clip.noteText : clip.listenLabel;
                    const auto second = !clip.busy && withStatus ? clip.statusText : idle;
                    text (second.isEmpty() ? clip.instrumentName : clip.instrumentName + "  " + second,
                          cell.withTrimmedLeft (30));
                }
                else if (clip.instrumentName.isNotEmpty())
                    text (clip.instrumentName + "  " + clip.listenLabel, cell);
                break;
            }
            default: text (factOf (clip, column).value, cell); break;
        }
    }

    // The table hands over ownership of the existing component, so it must be either returned or
    // deleted here. A cell that is reused for another row gets its id, tooltip and callback set
    // again below.
    juce::Component* refreshComponentForCell (int row, int column, bool, juce::Component* existing) override
    {
        if (column != gripColumn || row < 0 || row >= (int) view.shown.size())
        {
            delete existing;
            return nullptr;
        }
        auto* grip = dynamic_cast<DragGripCell*> (existing);
        if (grip == nullptr)
        {
            delete existing;
            grip = new DragGripCell();
        }
        const auto& clip = view.shown[(size_t) row];
        grip->setItem (juce::String (clip.clipId), clip.canDrag);
        grip->setTooltip (clip.dragText);
        // The drag can outlive the view, so the callback holds a safe pointer. The clip id travels
        // as text and is turned back into a number here.
        grip->onDrag = [safe = juce::Component::SafePointer<ClipsView> (&view)] (const juce::String& key)
        {
            if (safe != nullptr && safe->onDragClip)
                safe->onDragClip (key.getLargeIntValue());
        };
        return grip;
    }

    void cellClicked (int row, int column, const juce::MouseEvent& event) override { view.cellClicked (row, column, event); }

    void sortOrderChanged (int column, bool forwards) override
    {
        // The header holds the callback to sortBy that the constructor gave it, so the sort
        // request goes through the header and not directly to the view.
        if (view.tableHeader != nullptr)
            view.tableHeader->sortOrderChanged (column, forwards);
    }

    juce::String getCellTooltip (int row, int column) override { return view.tooltipFor (row, column); }

    void selectedRowsChanged (int lastRow) override
    {
        // The view's own rebuild of the selection keeps the current clip.
        if (view.updating == 0 && lastRow >= 0 && lastRow < (int) view.shown.size())
            view.current = view.shown[(size_t) lastRow].clipId;
        // Does nothing during a rebuild, because copySelection checks the same counter.
        view.copySelection();
    }

private:
    ClipsView& view;
};

// The clock counts in seconds and can be passed in; without one the high resolution millisecond
// counter is divided by 1000. Play head and ring take their times from it.
ClipsView::ClipsView (std::function<double()> c)
    : clock (c ? std::move (c) : [] { return juce::Time::getMillisecondCounterHiRes() / 1000.0; }),
      model (std::make_unique<Model> (*this))
{
    setTitle (TRANS ("MIDI"));
    // The column state callback tests tableHeader because that pointer is not set until the header
    // has been built.
    auto header = std::make_unique<SarnikTableHeader> (
        [] (int id) { return sortColumn (id); }, TRANS ("MIDI"), [this] (int id, bool forwards) { sortBy (id, forwards); },
        [this]
        {
            if (onColumnStateChanged && tableHeader != nullptr)
                onColumnStateChanged (tableHeader->toString());
        },
        [] (int) { return juce::String(); }, 0);
    // A plain pointer is kept for later calls, while ownership moves to the list in setHeader
    // below.
    tableHeader = header.get();
    // Visible is the only flag of the play and grip columns, so the user cannot resize, drag or
    // sort them.
    const int fixed = juce::TableHeaderComponent::visible;
    const int all = juce::TableHeaderComponent::defaultFlags;
    tableHeader->addColumn ({}, playColumn, 30, 30, 30, fixed);
    tableHeader->addColumn ({}, gripColumn, 24, 24, 24, fixed);
    tableHeader->addColumn (TRANS ("Note picture"), pictureColumn, 180, 80, 600, all & ~juce::TableHeaderComponent::sortable);
    tableHeader->addColumn (TRANS ("Name"), nameColumn, 260, 180, 1200, all);
    tableHeader->addColumn (TRANS ("Track"), trackColumn, 116, 50, 1200, all);
    tableHeader->addColumn (TRANS ("Instrument"), instrumentColumn, 200, 120, 1200, all);
    tableHeader->addColumn (TRANS ("Key"), keyColumn, 72, 40, 1200, all);
    tableHeader->addColumn (TRANS ("Length"), lengthColumn, 128, 60, 1200, all);
    tableHeader->addColumn (TRANS ("Used"), usedColumn, 40, 32, 1200, all);
    // Column 0 means no sorting: rows stay in the order given to setClips until the user picks a
    // column.
    tableHeader->setSortColumnId (0, true);
    tableHeader->setFocusColumn (nameColumn);
    tableHeader->refreshSortTitle();
    list.setHeader (std::move (header));
    list.setHeaderHeight (headerHeight);
    list.setRowHeight (rowHeight);
    list.setMultipleSelectionEnabled (true);
    list.setColour (juce::ListBox::backgroundColourId, juce::Colour (palette::background));
    list.setModel (model.get());
    // The list has the keyboard focus, so the view listens to its keys to catch select all.
    list.addKeyListener (this);
    addAndMakeVisible (list);
}

ClipsView::~ClipsView()
{
    stopTimer();
    // The list must let go of the model and the key listener before the members are destroyed.
    list.setModel (nullptr);
    list.removeKeyListener (this);
}

double ClipsView::now() const
{
    return clock();
}

// Gives the first match, or -1 when the clip is not shown. The search is linear.
int ClipsView::rowOf (std::int64_t clipId) const
{
    for (int i = 0; i < (int) shown.size(); ++i)
        if (shown[(size_t) i].clipId == clipId)
            return i;
    return -1;
}

juce::Rectangle<int> ClipsView::playButtonArea (std::int64_t clipId) const
{
    const int row = rowOf (clipId);
    if (row < 0)
        return {};
    // The cell position is relative to the list and is converted to the view's coordinates.
    return getLocalArea (&list, list.getCellPosition (playColumn, row, true));
}

// Goes through the whole vector instead of using rowOf, so that a clip shown in several rows is
// repainted in each.
void ClipsView::repaintRowsOf (std::int64_t clipId)
{
    if (clipId == 0)
        return;
    for (int i = 0; i < (int) shown.size(); ++i)
        if (shown[(size_t) i].clipId == clipId)
            list.repaintRow (i);
}

// Replaces the rows but keeps the sorting, and keeps selection and current clip as far as their
// clips still exist. Notices are dropped. The selected ids are pruned against the new rows first,
// then the rows are sorted, and the list's selection is rebuilt last because it depends on the
// final row numbers.
void ClipsView::setClips (const std::vector<ClipRow>& rows)
{
    notices.clear();
    shown = rows;
    givenPlace.resize (shown.size());
    std::iota (givenPlace.begin(), givenPlace.end(), std::size_t {0});
    for (auto it = selected.begin(); it != selected.end();)
        it = rowOf (*it) < 0 ? selected.erase (it) : std::next (it);
    // Raised before the list is touched: its selection callbacks would otherwise replace the kept
    // ids with row numbers read against the new rows.
    ++updating;
    if (rowOf (playhead.key) < 0)
        playhead = PreviewPlayhead();
    // sortBy updates the list itself, so updateContent is needed only when no sort column is set.
    const int column = tableHeader->getSortColumnId();
    if (sortColumn (column))
        sortBy (column, tableHeader->isSortedForwards());
    else
        list.updateContent();
    rebuildSelection (false);
    --updating;
    copySelection();
    repaint();
}

// Translates the kept ids back into row selections. Callers must have raised the updating counter.
// The current clip's row is selected even when its id is not in the set, and a current clip that
// has vanished is forgotten unless keepCurrent is set.
void ClipsView::rebuildSelection (bool keepCurrent)
{
    const auto wanted = selected;
    list.deselectAllRows();
    const int currentRow = rowOf (current);
    // The arguments mean no scrolling to the row and no deselecting of the others.
    if (currentRow >= 0)
        list.selectRow (currentRow, true, false);
    else if (!keepCurrent)
        current = 0;
    for (int i = 0; i < (int) shown.size(); ++i)
        if (wanted.count (shown[(size_t) i].clipId) > 0)
            list.selectRow (i, true, false);
}

void ClipsView::sortBy (int column, bool forwards)
{
    if (!sortColumn (column))
        return;
    // Ties in the given order, whatever order the rows are shown in now.
    std::vector<std::size_t> order (shown.size());
    std::iota (order.begin(), order.end(), std::size_t {0});
    // std::sort is not stable, so equal facts are ordered by their given place, which also makes
    // the result independent of earlier sorts. With lengths 4, 2, 4 in places 0, 1, 2, longest
    // first gives places 0, 2, 1, even if the rows were last shown as 1, 0, 2.
    std::sort (order.begin(), order.end(), [this, column, forwards] (std::size_t a, std::size_t b)
               {
                   const int c = compareDetailFacts (factOf (shown[a], column), factOf (shown[b], column), forwards);
                   return c != 0 ? c < 0 : givenPlace[a] < givenPlace[b];
               });
    std::vector<ClipRow> sorted;
    std::vector<std::size_t> places;
    sorted.reserve (shown.size());
    places.reserve (shown.size());
    for (const auto i : order)
    {
        // The rows are moved out, so the comparison must be finished by now. The given places move
        // along in step to stay paired with their rows.
        sorted.push_back (std::move (shown[i]));
        places.push_back (givenPlace[i]);
    }
    shown = std::move (sorted);
    givenPlace = std::move (places);
    // A counter and not a flag, because setClips calls this method with it already raised. The
    // copySelection below then does nothing, and setClips does it at the end.
    ++updating;
    list.updateContent();
    rebuildSelection (true);
    --updating;
    copySelection();
    repaint();
}

void ClipsView::copySelection()
{
    // During a rebuild the list's selection is incomplete, and reading it would lose ids.
    if (updating > 0)
        return;
    selected.clear();
    for (int i = 0; i < (int) shown.size(); ++i)
        if (list.isRowSelected (i))
            selected.insert (shown[(size_t) i].clipId);
}

void ClipsView::restoreColumns (const juce::String& state)
{
    tableHeader->restoreState (state, 0);
    const int column = tableHeader->getSortColumnId();
    // The restored sort column is applied to the rows already shown; without one they keep their
    // order.
    if (sortColumn (column))
        sortBy (column, tableHeader->isSortedForwards());
}

bool ClipsView::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    if (!key.getModifiers().isCommandDown() || juce::CharacterFunctions::toLowerCase (key.getTextCharacter()) != 'a')
        return false;
    // With the callbacks held back, the current clip stays as it is and the selection is not read
    // again for each row. That is why the set is filled by hand here.
    ++updating;
    selected.clear();
    for (int i = 0; i < (int) shown.size(); ++i)
    {
        selected.insert (shown[(size_t) i].clipId);
        list.selectRow (i, true, false);
    }
    --updating;
    repaint();
    return true;
}

void ClipsView::cellClicked (int row, int column, const juce::MouseEvent& event)
{
    if (row < 0 || row >= (int) shown.size())
        return;
    // A copy, because a callback below may replace or reorder the rows while the clip is still in
    // use.
    const auto clip = shown[(size_t) row];
    if (event.mods.isPopupMenu())
    {
        // A right click outside the selection moves it to this clip, while one inside keeps it, so
        // several files can be saved together.
        if (selected.count (clip.clipId) == 0)
            selected = {clip.clipId};
        showSaveMenu();
        return;
    }
    // With Command or Shift held, the set follows the list's own selection through copySelection.
    if (!event.mods.isCommandDown() && !event.mods.isShiftDown())
        selected = {clip.clipId};
    switch (column)
    {
        case playColumn:
            if (clip.canPlay && onPlayClip)
                onPlayClip (clip.clipId);
            break;
        case instrumentColumn:
            if (clip.pluginPlayable && onPluginPreview)
                onPluginPreview (clip.clipId);
            break;
        case pictureColumn:
        {
            if (!clip.canPlay || clip.picture.empty() || !onSeek)
                break;
            const auto& header = list.getHeader();
            const auto area = header.getColumnPosition (header.getIndexOfColumnId (pictureColumn, true));
            const int width = area.getWidth();
            const int x = event.getEventRelativeTo (&list).x - area.getX();
            // Dividing by width minus 1 lets the last pixel reach exactly 1.0: in a column 181
            // wide, x = 90 gives 0.5 and x = 180 gives 1.0. Positions outside are clamped, and a
            // width of 1 or less gives 0 instead of a division by zero.
            const double fraction = width <= 1 ? 0.0 : std::clamp (x, 0, width - 1) / (double) (width - 1);
            // Moves the drawn play head at once if this clip is already playing, without waiting
            // for the next position to be pushed in.
            if (clip.clipId == playingClip)
                playhead.restart (fraction, now());
            onSeek (clip.clipId, fraction);
            break;
        }
        default: break;
    }
}

juce::String ClipsView::saveMenuText() const
{
    return selected.size() == 1 ? TRANS ("Save as...")
                                : interfaceCountedText (TRANS ("Save COUNT files as..."), (int)selected.size());
}

void ClipsView::saveChosen()
{
    if (onSaveFiles)
        onSaveFiles (std::vector<std::int64_t> (selected.begin(), selected.end()));
}

void ClipsView::showSaveMenu()
{
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        return; // nowhere to show it
    juce::PopupMenu menu;
    menu.addItem (1, saveMenuText());
    // The menu returns at once, so the view may be gone when the choice arrives. The files are
    // those selected at that moment, not when the menu opened. Dismissing it gives 0.
    menu.showMenuAsync (juce::PopupMenu::Options().withMousePosition(),
                        [safe = juce::Component::SafePointer<ClipsView> (this)] (int chosen)
                        {
                            if (chosen == 1 && safe != nullptr)
                                safe->saveChosen();
                        });
}

juce::String ClipsView::tooltipFor (int row, int column) const
{
    if (row < 0 || row >= (int) shown.size())
        return {};
    const auto& clip = shown[(size_t) row];
    switch (column)
    {
        case playColumn:
        {
            const auto notice = notices.find (clip.clipId);
            // A notice is added as a second line under the play text.
            return notice == notices.end() ? clip.playText : clip.playText + "\n" + notice->second;
        }
        case gripColumn: return clip.dragText;
        case pictureColumn: return clip.pictureFact.tooltip;
        case instrumentColumn: return clip.noteText.isNotEmpty() ? clip.noteText : clip.listenTooltip;
        default: return factOf (clip, column).tooltip;
    }
}

// Gives 0 when there is no current clip, when it is not shown or when it cannot play.
std::int64_t ClipsView::currentPlayableClip() const
{
    const int row = rowOf (current);
    return row >= 0 && shown[(size_t) row].canPlay ? current : 0;
}

void ClipsView::startTimerAt (int hz)
{
    // A fading play head needs 60 Hz; it replaces a running 30 Hz timer.
    if (isTimerRunning() && hz <= 1000 / std::max (1, getTimerInterval()))
        return;
    startTimerHz (hz);
}

// Setting 0 ends playback: the position is cleared and the timer runs on at 60 Hz while the play
// head fades. For a new clip the play head starts later, with setPreviewPosition.
void ClipsView::setPlayingClip (std::int64_t clipId)
{
    if (clipId == playingClip)
        return;
    playingClip = clipId;
    if (clipId == 0)
    {
        previewPosition = {};
        playhead.stop (now());
        if (!playhead.isGone (now()))
            startTimerAt (60);
    }
    // The old and the new row both change their play glyph.
    list.repaint();
}

// The clip must have been named by setPlayingClip before. Without a playing clip, with motion off
// or with an invalid value, the play head is stopped instead of moved.
void ClipsView::setPreviewPosition (Position progress, Position duration)
{
    previewPosition = progress;
    if (motion && playingClip != 0 && progress.valid && duration.valid)
        playhead.update (playingClip, progress.value, duration.value, now());
    else
        playhead.stop (now());
    repaintRowsOf (playingClip);
    if (!playhead.isGone (now()))
        startTimerAt (60);
}

// The plugin's counterpart to setPreviewPosition, sharing the same play head. An invalid progress
// means the plugin has stopped.
void ClipsView::setPlayback (std::int64_t clipId, Position progress, Position passLength)
{
    const auto previous = pluginClip;
    pluginClip = progress.valid ? clipId : 0;
    pluginPosition = progress;
    if (motion || !progress.valid)
    {
        // The play head is stopped only if it belongs to this clip, so the end of a plugin pass
        // leaves a preview running on another clip alone.
        if (progress.valid && passLength.valid && passLength.value > 0.0)
            playhead.update (clipId, progress.value, passLength.value, now());
        else if (!progress.valid && playhead.key == clipId && clipId != 0)
            playhead.stop (now());
    }
    repaintRowsOf (clipId);
    // When the plugin moves on to another clip, the row it left must lose its progress too.
    repaintRowsOf (previous);
}

void ClipsView::setMotionNotes (bool on)
{
    motion = on;
    if (on)
        return;
    // Must come before the reset, which forgets the clip whose row has to be redrawn.
    repaintRowsOf (playhead.key);
    playhead = PreviewPlayhead();
    stopTimer();
}

// Needs no repaint, since the text is looked up when the tooltip is asked for. An empty notice
// removes the entry, so that no blank line is added.
void ClipsView::setClipNotice (std::int64_t clipId, const juce::String& notice)
{
    if (notice.isEmpty())
        notices.erase (clipId);
    else
        notices[clipId] = notice;
}

void ClipsView::setClipStatus (std::int64_t clipId, const juce::String& status, bool busy)
{
    const auto found = std::find_if (shown.begin(), shown.end(), [clipId] (const ClipRow& r) { return r.clipId == clipId; });
    if (found == shown.end())
        return;
    found->statusText = status;
    found->busy = busy;
    if (busy)
    {
        busyClip = clipId;
        if (!isTimerRunning())
            startTimerHz (30);
    }
    else if (busyClip == clipId)
        busyClip = 0;
    const int column = tableHeader->getSortColumnId();
    if (sortColumn (column))
        sortBy (column, tableHeader->isSortedForwards());
    else
        repaintRowsOf (clipId);
}

void ClipsView::setClipNote (std::int64_t clipId, const juce::String& note)
{
    const auto found = std::find_if (shown.begin(), shown.end(), [clipId] (const ClipRow& r) { return r.clipId == clipId; });
    if (found == shown.end())
        return;
    found->noteText = note;
    repaintRowsOf (clipId);
}

// The play head's row is repainted before the check for the end, so the last tick draws it without
// the head. The busy clip is read again after onBusyTick, as that callback may change it. The
// timer stops when neither needs it.
void ClipsView::timerCallback()
{
    repaintRowsOf (playhead.key);
    if (busyClip != 0 && onBusyTick)
        onBusyTick();
    repaintRowsOf (busyClip);
    if (playhead.isGone (now()) && busyClip == 0)
        stopTimer();
}

void ClipsView::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (palette::background));
}

// The list covers the whole view, so the message for an empty table has to be drawn over it, below
// the header.
void ClipsView::paintOverChildren (juce::Graphics& g)
{
    if (!shown.empty())
        return;
    g.setColour (juce::Colour (palette::textDim));
    g.setFont (uiFont (12.0f, false));
    g.drawFittedText (TRANS ("No clips with notes in this project."), 0, headerHeight, getWidth(),
                      std::max (0, getHeight() - headerHeight), juce::Justification::centred, 2);
}

void ClipsView::resized()
{
    list.setBounds (getLocalBounds());
}

} // namespace sarnik
