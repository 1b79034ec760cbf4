/*
 * Shows the samples of a project as a sortable table and turns clicks, menu choices, drags and
 * file drops into callbacks for its owner. setSamples keeps the rows in their given order in
 * allRows; sorting puts a copy in shown, and painting, hit tests and menus all index shown. A sort
 * changes row indices, so the current row, selection, hover, drop target and playing sample are
 * remembered by row key and looked up again. While the code itself reselects rows it raises
 * updateDepth, so that the table's callbacks don't rewrite the key set halfway. Playback state is
 * pushed in from outside, and a timer repaints the playhead's rows until it is gone.
 */
#include "UI/Views/ProjectDetail/SamplesView.h"

#include "App/Shell/InterfaceNumbers.h"
#include "Core/Platform/FileBrowserLabel.h"
#include "UI/Look/Palette.h"
#include "UI/Look/SarnikLookAndFeel.h"
#include "UI/Views/ClipTile.h"
#include "UI/Views/ProjectCells.h"

#include <algorithm>
#include <cmath>

namespace sarnik
{
namespace
{
using namespace sampleColumn;

constexpr int headerHeight = 30, rowHeight = 32;

// The range test relies on the ids from length to used being columns that factOf knows: sortBy
// dereferences factOf's result without a check.
bool sortable (int id)
{
    return id == name || (id >= length && id <= used);
}

// The result points into the row and lives as long as it does. The play, grip and waveform columns
// have no single fact and give null, which cellTooltip turns into an empty text.
const DetailFact* factOf (const SampleRow& row, int column)
{
    switch (column)
    {
        case name: return &row.fileFact;
        case length: return &row.lengthFact;
        case tempo: return &row.tempoFact;
        case key: return &row.keyFact;
        case track: return &row.placeFact;
        case used: return &row.usesFact;
        default: return nullptr;
    }
}

// Turns a row key into the number that the playhead works with: "42" gives 42, while "a42" and an
// empty key give 0. Since 0 also stands for no playhead, callers must rule it out before they
// compare.
std::int64_t keyNumber (const juce::String& key)
{
    return key.containsOnly ("0123456789") && key.isNotEmpty() ? key.getLargeIntValue() : 0;
}
} // namespace

// Holds no rows of its own: it reads the view's shown rows at each call. After shown changes, the
// list must be told through refreshTable, or it goes on with the old row count.
class SamplesView::Model : public juce::TableListBoxModel
{
public:
    explicit Model (SamplesView& v) : view (v) {}

    int getNumRows() override { return (int) view.shown.size(); }

    void paintRowBackground (juce::Graphics& g, int row, int width, int height, bool selected) override
    {
        const auto* r = view.rowPtr (row);
        // An empty key stands for no current row, no drop target and no hover, so a row without a
        // key must not match by comparing equal to it.
        const bool current = r != nullptr && r->key.isNotEmpty() && r->key == view.current;
        drawRowBackground (g, width, height, selected || current);
        if (r != nullptr && r->key.isNotEmpty() && r->key == view.dropTarget)
        {
            g.setColour (juce::Colour (palette::accentSoft));
            g.fillRect (0, 0, width, height);
        }
    }

    void paintCell (juce::Graphics& g, int row, int column, int width, int height, bool) override
    {
        const auto* r = view.rowPtr (row);
        if (r == nullptr)
            return;
        // On the row under a dragged file only the name is painted; the other cells stay blank to
        // leave room for the drop text that paintOverChildren writes from the waveform column to
        // the right edge.
        if (r->key.isNotEmpty() && r->key == view.dropTarget && column != name)
            return;
        const juce::Rectangle<int> area (0, 0, width, height);
        const bool playing = view.isPlayingRow (*r);
        if (column == play)
        {
            if (r->canPlay)
                drawPlayButton (g, area.reduced (10), juce::Colour (playing ? palette::accent : palette::textDim),
                                playing);
            return;
        }
        if (column == grip)
        {
            if (r->canDrag)
                drawGripDots (g, area.toFloat(), false, std::nullopt, 1.0f);
            return;
        }
        // The position goes to the playing row alone, but the playhead is matched by its own key,
        // so it can still be drawn on a row that has just stopped.
        drawSampleCell (g, area, *r, column, playing, playing ? view.playPosition : std::nullopt, view.playheadFor (*r),
                        now(), r->key.isNotEmpty() && r->key == view.hover);
    }

    void cellClicked (int row, int column, const juce::MouseEvent& event) override { view.cellClicked (row, column, event); }

    void sortOrderChanged (int column, bool forwards) override
    {
        if (view.head != nullptr)
            view.head->sortOrderChanged (column, forwards);
    }

    juce::String getCellTooltip (int row, int column) override { return view.cellTooltip (row, column); }

    // The row may be out of range, for instance -1 after everything is deselected, and then the
    // current key stays. The current key moves even while updateDepth is raised, which is why
    // restoreSelection puts it back at its end.
    void selectedRowsChanged (int lastRow) override
    {
        if (const auto* r = view.rowPtr (lastRow))
            view.current = r->key;
        if (view.updateDepth == 0)
            view.rebuildSelectedKeys();
    }

private:
    static double now() { return SamplesView::now(); }
    SamplesView& view;
};

SamplesView::SamplesView() : model (std::make_unique<Model> (*this))
{
    setTitle (TRANS ("Samples"));
    auto header = std::make_unique<SarnikTableHeader> (
        [] (int id) { return sortable (id); }, TRANS ("Samples"), [this] (int id, bool forwards) { sortBy (id, forwards); },
        [this]
        {
            // Columns that restoreColumns sets up would otherwise be reported back to the owner as
            // if the user had changed them.
            if (! restoring && onColumnStateChanged && head != nullptr)
                onColumnStateChanged (head->toString());
        },
        [] (int id) { return id == used ? TRANS ("count of imported audio contents in this project") : juce::String(); },
        0);
    // The list takes the header over in setHeader below; this plain pointer stays usable only
    // while the list keeps that header.
    head = header.get();
    using Flags = juce::TableHeaderComponent::ColumnPropertyFlags;
    // Visible and nothing else: the user can't resize, drag or sort the play and grip columns, nor
    // hide them from the column menu.
    const int fixed = Flags::visible;
    const int all = juce::TableHeaderComponent::defaultFlags;
    head->addColumn ({}, play, 30, 30, 1200, fixed);
    head->addColumn ({}, grip, 24, 24, 1200, fixed);
    // Name lacks the column menu flag, so it can't be hidden there, unlike the columns after it.
    head->addColumn (TRANS ("Name"), name, 260, 180, 1200,
                     Flags::visible | Flags::resizable | Flags::draggable | Flags::sortable);
    head->addColumn (TRANS ("Waveform"), wave, 200, 80, 1200,
                     Flags::visible | Flags::resizable | Flags::draggable | Flags::appearsOnColumnMenu);
    head->addColumn (TRANS ("Length"), length, 70, 40, 1200, all);
    head->addColumn (TRANS ("Tempo"), tempo, 80, 80, 1200, all);
    head->addColumn (TRANS ("Key"), key, 72, 40, 1200, all);
    head->addColumn (TRANS ("Track"), track, 116, 50, 1200, all);
    // Wide enough for "unknown" whole in the interface language, not only for "12x".
    const auto unknownWidth = (int)std::ceil (uiFont (11.0f, false).getStringWidthFloat (TRANS ("unknown")));
    // A text 41.3 px wide is rounded up to 42 and gets 16 px of padding, so the column starts at
    // 58; a text of up to 24 px leaves the 40.
    head->addColumn (TRANS ("Used"), used, juce::jmax (40, unknownWidth + 16), 32, 1200, all);
    head->setFocusColumn (name);
    list.setHeader (std::move (header));
    list.setHeaderHeight (headerHeight);
    list.setRowHeight (rowHeight);
    list.setMultipleSelectionEnabled (true);
    list.setColour (juce::ListBox::backgroundColourId, juce::Colour (palette::background));
    list.setModel (model.get());
    addAndMakeVisible (list);
    // The second argument includes the list's nested children, so events come from cells and rows
    // too. Their positions are relative to the component they came from, which is why each handler
    // that needs a position converts it first.
    list.addMouseListener (this, true);
    list.addKeyListener (this);
    addChildComponent (bar);
    bar.onUndo = [this]
    {
        if (onUndoChoice)
            onUndoChoice();
    };
    bar.onClose = [this]
    {
        hideChoiceBar();
        if (onChoiceBarClosed)
            onChoiceBarClosed();
    };
}

SamplesView::~SamplesView()
{
    // The timer, the listeners and the model all lead back into this object, so they are cut off
    // before its members go.
    stopTimer();
    list.removeMouseListener (this);
    list.removeKeyListener (this);
    list.setModel (nullptr);
}

// The one clock for the playhead, in seconds: update, stop, restart and isGone must all get their
// time from here, or their differences mean nothing.
double SamplesView::now()
{
    return juce::Time::getMillisecondCounterHiRes() / 1000.0;
}

// The bounds check for the whole view: -1 from rowAt, or an index left over from a longer table,
// gives null. The pointer goes into shown and dies with the next setSamples or sortBy, so keep the
// key, not the pointer, across anything that may call them.
const SampleRow* SamplesView::rowPtr (int row) const
{
    return row >= 0 && row < (int) shown.size() ? &shown[(size_t) row] : nullptr;
}

const PreviewPlayhead* SamplesView::playheadFor (const SampleRow& row) const
{
    // Without the test for 0, an idle playhead would match each row whose key isn't a number, as
    // keyNumber gives 0 for those.
    if (! motionWaves || playhead.key == 0 || playhead.key != keyNumber (row.key))
        return nullptr;
    return &playhead;
}

void SamplesView::setSamples (std::vector<SampleRow> rows)
{
    allRows = std::move (rows);
    shown = allRows;
    std::set<juce::String> present;
    for (const auto& r : shown)
        present.insert (r.key);
    // Keys of samples that are gone leave the selection, so that "Save COUNT files as..." neither
    // counts nor sends them.
    for (auto it = selection.begin(); it != selection.end();)
        it = present.count (*it) > 0 ? std::next (it) : selection.erase (it);
    if (hover.isNotEmpty() && present.count (hover) == 0)
        hover.clear();

    // Raised until the selection is back: refreshing and deselecting trigger selection callbacks,
    // which would replace the remembered keys with a half-built set.
    ++updateDepth;
    bool headStays = false;
    for (const auto& r : shown)
        headStays = headStays || (playhead.key != 0 && keyNumber (r.key) == playhead.key);
    // A new list may arrive during playback; the playhead carries on if its sample is still there
    // and is reset otherwise.
    if (! headStays)
        playhead = PreviewPlayhead();
    // The new rows come in the caller's order, so the sort that the header shows has to be applied
    // again.
    const int column = head->getSortColumnId();
    if (sortable (column))
        sortBy (column, head->isSortedForwards());
    else
        refreshTable();
    if (shown.empty())
        current.clear();
    restoreSelection();
    --updateDepth;
    rebuildSelectedKeys();
    repaint();
}

void SamplesView::refreshTable()
{
    // updateContent makes the list read the new row count; the repaint covers rows whose contents
    // changed while their number did not.
    list.updateContent();
    list.repaint();
}

// Selects the table rows again from the remembered keys. Call it only with updateDepth raised:
// deselecting would otherwise empty the key set before the second loop reads it. The flags in
// selectRow stop the list from scrolling and from dropping the rows selected so far.
void SamplesView::restoreSelection()
{
    list.deselectAllRows();
    bool currentShown = false;
    for (int i = 0; i < (int) shown.size(); ++i)
        if (current.isNotEmpty() && shown[(size_t) i].key == current)
        {
            list.selectRow (i, true, false);
            currentShown = true;
        }
    if (! currentShown)
        current.clear();
    const auto keep = current;
    for (int i = 0; i < (int) shown.size(); ++i)
        if (selection.count (shown[(size_t) i].key) > 0)
            list.selectRow (i, true, false);
    // Selecting rows moves the current key: it stays the one it was.
    current = keep;
}

// Here the table decides and the key set follows, the reverse of restoreSelection. Rows that share
// a key end up as one entry.
void SamplesView::rebuildSelectedKeys()
{
    selection.clear();
    const auto rows = list.getSelectedRows();
    for (int i = 0; i < rows.size(); ++i)
        if (const auto* r = rowPtr (rows[i]))
            selection.insert (r->key);
}

void SamplesView::sortBy (int column, bool forwards)
{
    if (! sortable (column))
        return;
    // Each sort starts from the given order, not from the last sort. With the stable sort, two
    // rows that compare equal in tempo keep their order from allRows, even if an earlier sort by
    // length had swapped them.
    shown = allRows;
    std::stable_sort (shown.begin(), shown.end(),
                      [column, forwards] (const SampleRow& a, const SampleRow& b)
                      { return compareDetailFacts (*factOf (a, column), *factOf (b, column), forwards) < 0; });
    ++updateDepth;
    refreshTable();
    restoreSelection();
    --updateDepth;
    rebuildSelectedKeys();
    repaint();
}

void SamplesView::restoreColumns (const juce::String& state)
{
    restoring = true;
    head->restoreState (state, 0);
    // The play button always comes first.
    head->moveColumn (play, 0);
    restoring = false;
    const int column = head->getSortColumnId();
    if (sortable (column))
        sortBy (column, head->isSortedForwards());
    else
    {
        // The restored state names no sortable column, so an earlier sort is undone and the given
        // order returns.
        shown = allRows;
        refreshTable();
    }
}

void SamplesView::setPlayingSample (const juce::String& key)
{
    // A repeated key must not stop the playhead or repaint the whole table again.
    if (key == playingKey)
        return;
    playingKey = key;
    if (key.isEmpty())
    {
        playPosition.reset();
        // The playhead is told to stop but not reset: the timer keeps repainting its row until
        // isGone holds, and timerCallback then ends the timer.
        playhead.stop (now());
        if (! playhead.isGone (now()))
            startTimerHz (60);
    }
    repaint();
    list.repaint();
}

// The text is read only when a tooltip is asked for, so nothing is repainted here. An empty text
// removes the entry.
void SamplesView::setSampleStatus (const juce::String& key, const juce::String& text)
{
    if (text.isEmpty())
        statusByKey.erase (key);
    else
        statusByKey[key] = text;
}

void SamplesView::setPlayback (std::optional<double> progress, std::optional<double> lengthSeconds)
{
    playPosition = progress;
    const auto id = keyNumber (playingKey);
    // The moving playhead needs a numeric key, a position and a length. If only the length is
    // unknown, the playhead stops, but the row still gets its plain position through playPosition.
    if (motionWaves && id != 0 && progress.has_value() && lengthSeconds.has_value())
        playhead.update (id, *progress, *lengthSeconds, now());
    else
        playhead.stop (now());
    repaintRowsOfKey (playingKey);
    if (! playhead.isGone (now()))
        startTimerHz (60);
}

void SamplesView::setMotionWaves (bool on)
{
    motionWaves = on;
    if (on)
        return;
    // The repaint comes before the reset, because the reset loses the key that tells which rows to
    // clear.
    if (playhead.key != 0)
        repaintRowsOfKey (juce::String (playhead.key));
    playhead = PreviewPlayhead();
    stopTimer();
}

void SamplesView::timerCallback()
{
    // Repainting before the check gives the row one last paint after the playhead is gone, which
    // wipes its final trace.
    if (playhead.key != 0)
        repaintRowsOfKey (juce::String (playhead.key));
    if (playhead.isGone (now()))
        stopTimer();
}

void SamplesView::repaintRowsOfKey (const juce::String& key)
{
    if (key.isEmpty())
        return;
    for (int i = 0; i < (int) shown.size(); ++i)
        if (shown[(size_t) i].key == key)
            list.repaintRow (i);
}

juce::StringArray SamplesView::missingSampleNames() const
{
    juce::StringArray names;
    for (const auto& r : shown)
        if (r.missing)
            names.add (r.name);
    return names;
}

void SamplesView::scrollToFirstMissing()
{
    for (int i = 0; i < (int) shown.size(); ++i)
        if (shown[(size_t) i].missing)
        {
            list.scrollToEnsureRowIsOnscreen (i);
            return;
        }
}

// Goes by the current row, not by the whole selection. The result is 0 if that row is not shown,
// can't play or has a key that isn't a number.
std::int64_t SamplesView::selectedPlayableSampleId() const
{
    for (const auto& r : shown)
        if (r.key == current && r.canPlay)
            return keyNumber (r.key);
    return 0;
}

// The cell in this view's coordinates, the same that rowAt takes. A bad row or a hidden column
// gives an empty rectangle, which contains no point, so hit tests on it fail by themselves.
juce::Rectangle<int> SamplesView::cellArea (int row, int columnId) const
{
    if (rowPtr (row) == nullptr || ! head->isColumnVisible (columnId))
        return {};
    auto* self = const_cast<KeylessTableListBox*> (&list);
    return self->getCellPosition (columnId, row, true).translated (list.getX(), list.getY());
}

int SamplesView::rowAt (juce::Point<int> inView) const
{
    const auto inList = inView - list.getPosition();
    // Points over the header are turned away first, because in a scrolled list there are rows
    // beneath it.
    if (inList.y < headerHeight || ! list.getLocalBounds().contains (inList))
        return -1;
    auto* self = const_cast<KeylessTableListBox*> (&list);
    const int row = self->getRowContainingPosition (inList.x, inList.y);
    return rowPtr (row) != nullptr ? row : -1;
}

void SamplesView::cellClicked (int row, int column, const juce::MouseEvent& event)
{
    const auto* r = rowPtr (row);
    if (r == nullptr)
        return;
    if (event.mods.isPopupMenu())
    {
        auto menu = rowMenu (row);
        if (menu.getNumItems() > 0)
        {
            // The menu answers later, when the rows may have been sorted or replaced and the view
            // may be gone. The answer therefore goes to whichever row then has this key, and to
            // none if the key has left.
            const auto key = r->key;
            juce::WeakReference<SamplesView> safe (this);
            menu.showMenuAsync (juce::PopupMenu::Options(),
                                [safe, key] (int result)
                                {
                                    if (auto* view = safe.get())
                                        for (int i = 0; i < (int) view->shown.size(); ++i)
                                            if (view->shown[(size_t) i].key == key)
                                            {
                                                view->applyMenuResult (i, result);
                                                return;
                                            }
                                });
            return;
        }
    }
    // A missing sample has nothing to play, so a click on its waveform asks to locate the file.
    // The click ends here even when no lookup is possible.
    if (column == wave && r->missing)
    {
        if (r->lookupKnown && onLocate)
            onLocate (r->key);
        return;
    }
    if (column == wave)
    {
        if (! r->canPlay || ! onPlayFrom)
            return;
        double fraction = 0.0;
        // Without a drawn waveform there is nothing to aim at, so playback starts at 0. Otherwise,
        // for a cell at x = 400 that is 200 px wide, a click at x = 450 gives 50 / 200 = 0.25; the
        // clamp keeps clicks past the edges within 0 to 1.
        if (! r->waveColumns.empty())
        {
            const auto cell = list.getCellPosition (wave, row, true);
            const auto x = event.getEventRelativeTo (&list).getPosition().x;
            fraction = cell.getWidth() > 0 ? std::clamp ((double) (x - cell.getX()) / cell.getWidth(), 0.0, 1.0) : 0.0;
        }
        // Moves the playhead at once instead of waiting for the next setPlayback.
        if (isPlayingRow (*r))
            playhead.restart (fraction, now());
        onPlayFrom (r->key, fraction);
        return;
    }
    if (column == play && r->canPlay && onTogglePlay)
        onTogglePlay (r->key);
}

// The item ids are the contract with applyMenuResult, so change both together. A row that is
// neither missing nor chosen gets just the save item.
juce::PopupMenu SamplesView::rowMenu (int row)
{
    juce::PopupMenu menu;
    const auto* r = rowPtr (row);
    if (r == nullptr)
        return menu;
    // A menu opened on a row outside the selection acts on that row alone. It also means that the
    // selection can't be empty below, so a size other than 1 means several.
    if (selection.count (r->key) == 0)
        selection = {r->key};
    const bool many = selection.size() != 1;
    menu.addItem (1, many ? interfaceCountedText (TRANS ("Save COUNT files as..."), (int)selection.size())
                          : TRANS ("Save as..."));
    if (r->missing || r->chosen)
        menu.addSeparator();
    if (r->missing)
    {
        menu.addItem (2, TRANS ("Locate..."), r->lookupKnown);
        menu.addItem (3, revealInFileBrowserLabel(), false);
        menu.addSeparator();
        menu.addItem (4, TRANS ("Copy original path"));
        if (r->hasChoice)
        {
            menu.addSeparator();
            menu.addItem (6, TRANS ("Forget my choice"));
        }
    }
    else if (r->chosen)
    {
        menu.addItem (5, TRANS ("Choose a different file..."));
        menu.addItem (3, revealInFileBrowserLabel(), true);
        menu.addSeparator();
        menu.addItem (6, TRANS ("Forget my choice"));
    }
    return menu;
}

void SamplesView::applyMenuResult (int row, int result)
{
    const auto* r = rowPtr (row);
    if (r == nullptr)
        return;
    // A copy, because the event may replace the rows and leave r dangling.
    const auto key = r->key;
    const auto fire = [&key] (const std::function<void (const juce::String&)>& event)
    {
        if (event)
            event (key);
    };
    switch (result)
    {
        case 1:
            if (onSaveSamples)
            {
                // selection is ordered by text: the keys go out in key order.
                std::vector<juce::String> keys;
                // The whole selection is saved only if the row with the menu belongs to it;
                // otherwise just that row. The check is repeated here since the selection may have
                // changed while the menu was open.
                if (selection.count (key) > 0)
                    keys.assign (selection.begin(), selection.end());
                else
                    keys.push_back (key);
                onSaveSamples (keys);
            }
            return;
        case 2: fire (onLocate); return;
        case 3: fire (onRevealSample); return;
        case 4: fire (onCopyOriginalPath); return;
        case 5: fire (onChooseFile); return;
        case 6: fire (onForgetChoice); return;
        default: return;
    }
}

juce::String SamplesView::cellTooltip (int row, int column) const
{
    const auto* r = rowPtr (row);
    if (r == nullptr)
        return {};
    juce::StringArray lines;
    const auto status = statusByKey.find (r->key);
    const bool playing = isPlayingRow (*r);
    if (column == grip)
        return r->dragFact.tooltip;
    if (column == play)
    {
        lines.add (r->canPlay ? TRANS ("Play this sample") : r->playFact.tooltip);
        if (status != statusByKey.end())
            lines.add (status->second);
        if (playing && loading)
            lines.add (TRANS ("Loading..."));
        lines.removeEmptyStrings();
        return lines.joinIntoString ("\n");
    }
    if (column == wave)
    {
        // An empty waveform text stands for a waveform not yet computed, so two fixed lines take
        // its place. Reasons and status follow, and at most one hint about loading, jumping or
        // playing comes last.
        if (r->waveFact.tooltip.isNotEmpty())
            lines.add (r->waveFact.tooltip);
        else
            lines.addArray ({TRANS ("unknown"), TRANS ("the waveform is still being computed")});
        if (! r->canPlay && r->playFact.tooltip.isNotEmpty())
            lines.add (r->playFact.tooltip);
        if (r->missing && ! r->lookupKnown && r->noLookupText.isNotEmpty())
            lines.add (r->noLookupText);
        if (status != statusByKey.end())
            lines.add (status->second);
        if (playing && loading)
            lines.add (TRANS ("Loading..."));
        else if (playing)
            lines.add (TRANS ("Click to jump here"));
        else if (r->canPlay)
            lines.add (TRANS ("Click to play from here"));
        return lines.joinIntoString ("\n");
    }
    if (const auto* fact = factOf (*r, column))
        return fact->tooltip;
    return {};
}

// Returns a pointer that the caller doesn't own: the call-out box owns the locate box and deletes
// it when it closes, so the caller must let go of it by then. Null means that the key isn't shown
// or the view isn't on screen.
SampleLocateBox* SamplesView::showLocateBox (const juce::String& rowKey, LocateRequest request)
{
    int row = -1;
    for (int i = 0; i < (int) shown.size() && row < 0; ++i)
        if (shown[(size_t) i].key == rowKey)
            row = i;
    if (row < 0 || ! isShowing())
        return nullptr;
    // Scrolling comes first, as the cell's place is measured afterwards and the call-out box
    // points at it.
    list.scrollToEnsureRowIsOnscreen (row);
    auto box = std::make_unique<SampleLocateBox> (std::move (request));
    // The pointer and the title are taken before the box is moved into the call-out, which leaves
    // the unique_ptr empty.
    auto* shownBox = box.get();
    const auto cell = list.getCellPosition (wave, row, true);
    const auto screen = list.localAreaToGlobal (cell);
    const auto title = shownBox->getTitle();
    // Named as the box, so that its window says what it is for.
    juce::CallOutBox::launchAsynchronously (std::move (box), screen, nullptr).setName (title);
    return shownBox;
}

void SamplesView::showChoiceBar (const juce::String& title, const juce::String& detail)
{
    bar.setTexts (title, detail);
    bar.setVisible (true);
    // Changing a child's visibility doesn't lay out its parent, so the list is moved down by hand.
    resized();
}

void SamplesView::hideChoiceBar()
{
    if (! bar.isVisible())
        return;
    bar.setVisible (false);
    resized();
}

void SamplesView::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (palette::background));
}

// The list covers the whole view below the bar, so the empty text and the drop frame have to be
// painted after it to be seen.
void SamplesView::paintOverChildren (juce::Graphics& g)
{
    if (shown.empty())
    {
        g.setColour (juce::Colour (palette::textDim));
        g.setFont (uiFont (12.0f, false));
        const auto area = getLocalBounds().withTrimmedTop (30);
        g.drawFittedText (TRANS ("No samples in this project."), area.withHeight (std::max (0, area.getHeight())),
                          juce::Justification::centred, 2);
    }
    int row = -1;
    for (int i = 0; i < (int) shown.size() && dropTarget.isNotEmpty(); ++i)
        if (shown[(size_t) i].key == dropTarget)
            row = i;
    if (row < 0)
        return;
    juce::Graphics::ScopedSaveState saved (g);
    // Keeps the frame and its text off the header when the target row is partly scrolled beneath
    // it.
    g.reduceClipRegion (list.getBounds().withTrimmedTop (std::min (headerHeight, list.getHeight())));
    const auto whole = cellArea (row, wave);
    const juce::Rectangle<int> rowInView (list.getX(), whole.getY(), list.getWidth(), rowHeight);
    g.setColour (juce::Colour (palette::accent));
    g.drawRect (rowInView, 1);
    const int left = whole.getX() + 8;
    const int right = rowInView.getRight() - 8;
    g.setColour (juce::Colour (palette::accentHi));
    g.setFont (uiFont (11.0f, false));
    g.drawFittedText (TRANS ("Drop to use FILE for SAMPLE").replace ("FILE", dropFileName).replace ("SAMPLE", shown[(size_t) row].name),
                      left, rowInView.getY(), std::max (0, right - left), rowInView.getHeight(),
                      juce::Justification::centredLeft, 1, 0.9f);
}

void SamplesView::resized()
{
    auto area = getLocalBounds();
    // With the bar in a view 500 px high, 10 px of gap, 46 of bar and 10 of gap come off the top,
    // so the list starts at y = 66 and is 434 high.
    if (bar.isVisible())
    {
        area.removeFromTop (10);
        bar.setBounds (area.removeFromTop (std::min (46, area.getHeight())).reduced (16, 0));
        area.removeFromTop (std::min (10, area.getHeight()));
    }
    list.setBounds (area);
}

void SamplesView::updateHover (juce::Point<int> inView)
{
    juce::String next;
    const int row = rowAt (inView);
    // Only the waveform cell of a missing sample that can be looked up reacts to the mouse, which
    // is where cellClicked would ask to locate it.
    if (const auto* r = rowPtr (row); r != nullptr && r->missing && r->lookupKnown && r->key.isNotEmpty()
                                      && cellArea (row, wave).contains (inView))
        next = r->key;
    if (next == hover)
        return;
    const auto old = hover;
    hover = next;
    // Both rows need painting: one loses the highlight and the other gains it.
    repaintRowsOfKey (old);
    repaintRowsOfKey (hover);
}

void SamplesView::mouseMove (const juce::MouseEvent& event)
{
    updateHover (event.getEventRelativeTo (this).getPosition());
}

void SamplesView::mouseEnter (const juce::MouseEvent& event)
{
    updateHover (event.getEventRelativeTo (this).getPosition());
}

void SamplesView::mouseExit (const juce::MouseEvent&)
{
    if (hover.isEmpty())
        return;
    const auto old = hover;
    hover.clear();
    repaintRowsOfKey (old);
}

void SamplesView::mouseDown (const juce::MouseEvent& event)
{
    const auto at = event.getEventRelativeTo (this).getPosition();
    const int row = rowAt (at);
    // The row is fixed at the press, so a drag that wanders over other rows still carries the
    // sample it began on. A press outside the grip gives -1, which rowPtr later turns down.
    gripRow = row >= 0 && cellArea (row, grip).contains (at) ? row : -1;
    gripDragged = false;
}

void SamplesView::mouseDrag (const juce::MouseEvent& event)
{
    // A drag-out starts once the mouse is 6 px from the press, at most once per press.
    const auto* r = rowPtr (gripRow);
    if (r == nullptr || gripDragged || ! r->canDrag || event.getDistanceFromDragStart() < 6)
        return;
    gripDragged = true;
    if (onDragSample)
        onDragSample (r->key);
}

bool SamplesView::isInterestedInFileDrag (const juce::StringArray& files)
{
    // A drag that started here must not land on its own table. The path is tested for being
    // absolute before a File is made from it, because juce::File expects an absolute path.
    if (outgoingDrag || files.size() != 1 || ! juce::File::isAbsolutePath (files[0]) || ! juce::File (files[0]).existsAsFile())
        return false;
    if (onCanUseFile && ! onCanUseFile (files[0]))
        return false;
    return std::any_of (shown.begin(), shown.end(),
                        [] (const SampleRow& r) { return r.missing && r.lookupKnown && r.key.isNotEmpty(); });
}

// Without a position it clears the target, which is how leaving and dropping end the highlight.
// Only a single file over a missing sample that can be looked up sets one.
void SamplesView::updateDropTarget (const juce::StringArray& files, std::optional<juce::Point<int>> at)
{
    juce::String next;
    if (at.has_value() && files.size() == 1)
        if (const auto* r = rowPtr (rowAt (*at)); r != nullptr && r->missing && r->lookupKnown && r->key.isNotEmpty())
            next = r->key;
    if (next == dropTarget)
        return;
    dropTarget = next;
    dropFileName = files.isEmpty() ? juce::String() : juce::File (files[0]).getFileName();
    list.repaint();
    repaint();
}

void SamplesView::fileDragEnter (const juce::StringArray& files, int x, int y)
{
    updateDropTarget (files, juce::Point<int> (x, y));
}

void SamplesView::fileDragMove (const juce::StringArray& files, int x, int y)
{
    updateDropTarget (files, juce::Point<int> (x, y));
}

void SamplesView::fileDragExit (const juce::StringArray& files)
{
    updateDropTarget (files, std::nullopt);
}

void SamplesView::filesDropped (const juce::StringArray& files, int x, int y)
{
    // The highlight goes first, whether or not the drop is then accepted. The target row is found
    // again from the drop point, not from the highlight.
    updateDropTarget (files, std::nullopt);
    if (! isInterestedInFileDrag (files))
        return;
    if (const auto* r = rowPtr (rowAt ({x, y})); r != nullptr && r->missing && r->lookupKnown && r->key.isNotEmpty()
                                                 && onUseFile)
        onUseFile (r->key, files[0]);
}

bool SamplesView::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // isCommandDown means Cmd on macOS and Ctrl elsewhere. Returning false hands other keys on to
    // the list.
    if (! (key.getModifiers().isCommandDown() && (key.getKeyCode() == 'A' || key.getKeyCode() == 'a')))
        return false;
    // With updateDepth raised the key set isn't rebuilt after each row, so the loop fills it by
    // hand alongside the table.
    ++updateDepth;
    selection.clear();
    for (int i = 0; i < (int) shown.size(); ++i)
    {
        selection.insert (shown[(size_t) i].key);
        list.selectRow (i, true, false);
    }
    --updateDepth;
    repaint();
    return true;
}
} // namespace sarnik
