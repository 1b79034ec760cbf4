// The MIDI table: the sort that keeps unknown values last and ties in the
// delivered order, the selection and current clip across new rows and sorts,
// the save menu's text and clips, Ctrl+A, seeking from the note picture, and
// the play head's fade after a stop.

#include "Tests/UI/ViewShots.h"
#include "UI/Views/ProjectDetail/ClipsView.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace sarnik
{
namespace
{
// Builds a press without a real mouse. The press position equals the current position and the drag
// flag is off, so a handler sees a plain single click at p, in the coordinates of c.
juce::MouseEvent clickOn (juce::Component& c, juce::Point<int> p, juce::ModifierKeys mods)
{
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p.toFloat(), mods,
                             juce::MouseInputSource::defaultPressure, 0, 0, 0, 0, &c, &c, {}, p.toFloat(), {}, 1, false);
}

const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier);

// An empty length leaves sortValue empty and known false and shows "unknown"; those rows are the
// ones the length sort has to put last. The picture gets boxes and rows so that a click in it can
// seek, which a test takes away again by emptying it.
ClipRow clip (std::int64_t id, const char* name, std::optional<double> length)
{
    ClipRow row;
    row.clipId = id;
    row.nameFact.value = name;
    row.lengthFact.value = length ? juce::String (*length) + " bars" : juce::String ("unknown");
    row.lengthFact.known = length.has_value();
    row.lengthFact.sortValue = length;
    row.canPlay = true;
    row.canDrag = true;
    row.playText = "Play";
    row.picture.boxes = {{0.0, 0.3, 0.25, 0.1, {}}, {0.5, 0.6, 0.25, 0.1, {}}};
    row.picture.rows = 12;
    return row;
}

std::vector<std::int64_t> idsOf (const ClipsView& view)
{
    std::vector<std::int64_t> ids;
    for (const auto& row : view.shownRows())
        ids.push_back (row.clipId);
    return ids;
}

// The header passes a new sort on through an asynchronous update, which does not run inside a
// test. Setting the header and then calling the model directly makes the new order readable on the
// next line.
void sortHeader (ClipsView& view, int column, bool forwards)
{
    view.header().setSortColumnId (column, forwards);
    view.table().getModel()->sortOrderChanged (column, forwards);
}

// Clips 1 and 4 tie at 4 bars and clips 2 and 5 have no length, so a length sort meets both kinds
// of tie. "Pad 10" and "Pad 2" tell a natural name sort from a plain text one, which would put
// "Pad 10" first. Each id is its row number plus one.
std::vector<ClipRow> fiveClips()
{
    return {clip (1, "Bass", 4.0), clip (2, "Lead", {}), clip (3, "Pad 10", 8.0), clip (4, "Pad 2", 4.0), clip (5, "Keys", {})};
}
} // namespace

TEST (ClipsView, sortsUnknownLastKeepsTiesAndTheSelectionAcrossNewRows)
{
    ClipsView view;
    view.setBounds (0, 0, 1100, 400);
    view.setClips (fiveClips());
    view.table().selectRow (2);                   // Pad 10: current
    // The last argument keeps the rows already selected. The row selected last becomes the current
    // clip, so the order of these two calls decides that Bass is current and not Pad 10.
    view.table().selectRow (0, true, false);      // and Bass
    ASSERT_EQ (view.currentClip(), 1);
    view.setClipNotice (3, "Two notes overlap");

    // Column 8 sorts by length and column 4 by name. Descending turns only the known lengths
    // round: 8.0 comes first, the tie of 1 and 4 stays as delivered, and 2 and 5 stay last. By
    // name the order is Bass, Keys, Lead, Pad 2, Pad 10, which gives 1, 5, 2, 4, 3.
    const struct
    {
        int column;
        bool forwards;
        std::vector<std::int64_t> order;
    } sorts[] = {{8, true, {1, 4, 3, 2, 5}}, {8, false, {3, 1, 4, 2, 5}}, {4, true, {1, 5, 2, 4, 3}}};
    for (const auto& s : sorts)
    {
        sortHeader (view, s.column, s.forwards);
        EXPECT_EQ (idsOf (view), s.order) << s.column << " " << s.forwards;
        EXPECT_EQ (view.selectedClips(), (std::set<std::int64_t>{1, 3}));
        // The table selects by row number while the view keeps clip ids, so after each sort the
        // table's rows have to be set again from the ids. Both sides are checked because either
        // could lag behind.
        EXPECT_EQ (view.table().getNumSelectedRows(), 2);
        EXPECT_EQ (view.currentClip(), 1);
    }

    // New rows in another order while sorted by length descending.
    sortHeader (view, 8, false);
    // Looks the row up again on each call, because clip 3 moves when rows are replaced. The bound
    // of 5 needs all five clips to be shown.
    const auto row3 = [&] { for (int i = 0; i < 5; ++i) if (view.shownRows()[(size_t) i].clipId == 3) return i; return -1; };
    EXPECT_TRUE (view.tooltipFor (row3(), 1).contains ("Two notes overlap"));
    auto reordered = fiveClips();
    std::reverse (reordered.begin(), reordered.end());
    view.setClips (reordered);
    // The rows arrive as 5, 4, 3, 2, 1 and the length sort still applies. Clip 3 leads with 8
    // bars, then the ties follow the new delivery: 4 before 1, and 5 before 2 among the unknown.
    EXPECT_EQ (idsOf (view), (std::vector<std::int64_t>{3, 4, 1, 5, 2}));
    EXPECT_EQ (view.selectedClips(), (std::set<std::int64_t>{1, 3}));
    EXPECT_EQ (view.currentClip(), 1);
    EXPECT_EQ (view.tooltipFor (row3(), 1), "Play") << "notices go with new rows";

    // Rows without the current clip clear it; the selection keeps what is left.
    auto fewer = fiveClips();
    fewer.erase (fewer.begin());
    view.setClips (fewer);
    // An id of 0 stands for no current clip. Clip 3 is still selected but does not take over as
    // the current one.
    EXPECT_EQ (view.currentClip(), 0);
    EXPECT_EQ (view.selectedClips(), (std::set<std::int64_t>{3}));
}

// The delivered order puts 4 before 1, which neither the ids nor the names would do, and 2 before
// 5, which the names would turn round. A tie broken by anything but the delivered order therefore
// fails a step.
TEST (ClipsView, tiesStayInTheGivenOrderThroughResortsAndStatusChanges)
{
    ClipsView view;
    view.setBounds (0, 0, 1100, 400);
    // Ties by length: 4 and 1, 2 and 5; given in an order no sort gives.
    view.setClips ({clip (4, "Pad 2", 4.0), clip (1, "Bass", 4.0), clip (3, "Pad 10", 8.0), clip (2, "Lead", {}),
                    clip (5, "Keys", {})});
    const struct
    {
        int column;
        bool forwards;
        std::int64_t busyClip; // 0: no status change before the check
        std::vector<std::int64_t> order;
    } steps[] = {{8, false, 0, {3, 4, 1, 2, 5}}, {8, true, 0, {4, 1, 3, 2, 5}}, {8, true, 1, {4, 1, 3, 2, 5}},
                 {4, false, 0, {3, 4, 2, 5, 1}}, {8, false, 5, {3, 4, 1, 2, 5}}, {8, true, 0, {4, 1, 3, 2, 5}}};
    for (const auto& step : steps)
    {
        sortHeader (view, step.column, step.forwards);
        // The status arrives after the sort and before the check, so a status change that rebuilds
        // or reorders the rows would show up in this step's order.
        if (step.busyClip != 0)
            view.setClipStatus (step.busyClip, "Saving", false);
        EXPECT_EQ (idsOf (view), step.order) << step.column << " " << step.forwards << " " << step.busyClip;
    }
    const auto& rows = view.shownRows();
    // The search result is used without a check for the end, so only ids among the shown rows may
    // be asked for. Clip 1 got its status three steps before the end of the table, so finding it
    // here shows that later sorts keep it.
    const auto statusOf = [&] (std::int64_t id)
    { return std::find_if (rows.begin(), rows.end(), [id] (const ClipRow& r) { return r.clipId == id; })->statusText; };
    EXPECT_EQ (statusOf (1), "Saving");
    EXPECT_EQ (statusOf (5), "Saving");
    EXPECT_EQ (statusOf (4), "");

    // New rows start again from their own order.
    view.setClips ({clip (5, "Keys", {}), clip (1, "Bass", 4.0), clip (4, "Pad 2", 4.0)});
    // The length sort is still ascending. Clip 1 now comes before 4 because the new rows deliver
    // it first, the reverse of the order before, and clip 5 has no length.
    EXPECT_EQ (idsOf (view), (std::vector<std::int64_t>{1, 4, 5}));
}

TEST (ClipsView, theSaveMenuNamesTheSelectionAndHandsItOverInIdOrder)
{
    ClipsView view;
    view.setBounds (0, 0, 1100, 400);
    view.setClips (fiveClips());
    std::vector<std::int64_t> saved;
    view.onSaveFiles = [&] (std::vector<std::int64_t> ids) { saved = std::move (ids); };
    auto* model = view.table().getModel();

    model->cellClicked (1, 4, clickOn (view.table(), {300, 60}, right));
    EXPECT_EQ (view.saveMenuText(), "Save as...");

    view.table().deselectAllRows();
    // Rows 4, 0 and 2 hold clips 5, 1 and 3. Picking them out of order shows that the saved list
    // follows the ids and not the order of the clicks.
    for (int row : {4, 0, 2})
        view.table().selectRow (row, true, false);
    // The right click lands on a row that is already selected and must leave the other two
    // selected, or the menu would name a single file.
    model->cellClicked (2, 4, clickOn (view.table(), {300, 60}, right));
    EXPECT_EQ (view.saveMenuText(), "Save 3 files as...");
    view.saveChosen();
    EXPECT_EQ (saved, (std::vector<std::int64_t>{1, 3, 5}));

    // Ctrl+A selects every row; other keys, arrows too, change nothing.
    view.table().deselectAllRows();
    view.table().selectRow (1);
    // The form of keyPressed that also takes the originating component belongs to KeyListener, so
    // the calls go through that base.
    juce::KeyListener* listener = &view;
    EXPECT_FALSE (listener->keyPressed (juce::KeyPress (juce::KeyPress::downKey), &view.table()));
    // Without the command modifier the letter must be reported as not handled, which lets the key
    // travel on to others.
    EXPECT_FALSE (listener->keyPressed (juce::KeyPress ('a'), &view.table()));
    EXPECT_EQ (view.selectedClips().size(), 1u);
    EXPECT_TRUE (listener->keyPressed (juce::KeyPress ('a', juce::ModifierKeys::commandModifier, 'a'), &view.table()));
    EXPECT_EQ (view.selectedClips().size(), 5u);
    EXPECT_EQ (view.table().getNumSelectedRows(), 5);
}

TEST (ClipsView, theNotePictureSeeksFromEdgeToEdgeAndRowsThatCannotPlayFireNothing)
{
    ClipsView view;
    view.setBounds (0, 0, 1100, 400);
    auto rows = fiveClips();
    // Row 1 has nothing to seek in and row 2 cannot play. The clicks below show that each of these
    // alone is enough to stop a seek.
    rows[1].picture = {};
    rows[2].canPlay = false;
    view.setClips (rows);
    std::vector<std::pair<std::int64_t, double>> seeks;
    std::vector<std::int64_t> plays;
    view.onSeek = [&] (std::int64_t id, double f) { seeks.emplace_back (id, f); };
    view.onPlayClip = [&] (std::int64_t id) { plays.push_back (id); };
    auto* model = view.table().getModel();
    // The picture column spans 54 to 234 in the table.
    const struct
    {
        int row, column, x;
        std::vector<std::pair<std::int64_t, double>> seeks;
        std::vector<std::int64_t> plays;
    } clicks[] = {{0, 3, 54, {{1, 0.0}}, {}},  {0, 3, 233, {{1, 1.0}}, {}}, {0, 3, 400, {{1, 1.0}}, {}},
                  {1, 3, 100, {}, {}},          {2, 3, 100, {}, {}},          {2, 1, 10, {}, {}},
                  {3, 1, 10, {}, {4}}};
    for (const auto& c : clicks)
    {
        seeks.clear();
        plays.clear();
        // The height puts the click 20 px into its row, under a header of 30 px and rows of 48 px:
        // row 3 gives 30 + 144 + 20 = 194.
        model->cellClicked (c.row, c.column, clickOn (view.table(), {c.x, 30 + 48 * c.row + 20}, left));
        EXPECT_EQ (seeks, c.seeks) << c.row << " " << c.x;
        EXPECT_EQ (plays, c.plays) << c.row << " " << c.x;
    }
    (void) snapshotSaved (view, "midi-table");
}

TEST (ClipsView, aStoppedPlayHeadFadesAt60HzAndABusyRowTicksAt30Hz)
{
    double clock = 100.0;
    // The view takes its time from this clock and the test calls the timer callback itself, so the
    // fade moves on only when the test says so.
    ClipsView view ([&] { return clock; });
    view.setBounds (0, 0, 1100, 400);
    view.setClips (fiveClips());
    view.setPlayingClip (3);
    view.setPreviewPosition ({0.25, true}, {4.0, true});
    EXPECT_EQ (view.playHead().key, 3);
    EXPECT_TRUE (view.playHead().playing);
    view.setPlayingClip (0);
    // The stop starts the fade at clock 100. The head is still fading 1.0 s later and gone at 1.6
    // s, when the interval falls to 0 because nothing needs the timer any more.
    EXPECT_EQ (view.timerIntervalMs(), 1000 / 60);
    clock += 1.0;
    view.timerCallback();
    EXPECT_EQ (view.timerIntervalMs(), 1000 / 60) << "still fading";
    clock += 0.6;
    view.timerCallback();
    EXPECT_EQ (view.timerIntervalMs(), 0) << "faded";

    // A busy row ticks at 30 Hz and asks its preview on every tick.
    int ticks = 0;
    view.onBusyTick = [&] { ++ticks; };
    view.setClipStatus (4, {}, true);
    EXPECT_EQ (view.timerIntervalMs(), 1000 / 30);
    view.timerCallback();
    EXPECT_EQ (ticks, 1);
    view.setClipStatus (4, {}, false);
    // A callback that comes after the row stopped being busy must not ask the preview again. It
    // also lets the timer end.
    view.timerCallback();
    EXPECT_EQ (ticks, 1);
    EXPECT_EQ (view.timerIntervalMs(), 0);

    // With the moving play position off the play head goes at once.
    view.setPlayingClip (2);
    view.setPreviewPosition ({0.5, true}, {4.0, true});
    view.setMotionNotes (false);
    EXPECT_EQ (view.playHead().key, 0);
    EXPECT_EQ (view.timerIntervalMs(), 0);
    // A position that arrives after motion was turned off must not bring the play head back,
    // although clip 2 is still the playing one.
    view.setPreviewPosition ({0.6, true}, {4.0, true});
    EXPECT_FALSE (view.playHead().playing);
}

} // namespace sarnik

namespace sarnik
{
TEST (ClipsView, APluginPreviewsNoteStandsBesideItsRowWhilePlayingAndAfter)
{
    ClipsView view;
    view.setBounds (0, 0, 1100, 400);
    auto rows = fiveClips();
    // All rows get the same tooltip, so a different text on one of them can only come from its
    // note.
    for (auto& row : rows)
    {
        row.pluginPlayable = true;
        row.instrumentName = "Keys";
        row.listenLabel = "Listen";
        row.listenTooltip = "Hear the clip through Keys";
    }
    view.setClips (rows);
    const auto rowOf = [&view] (std::int64_t id)
    {
        const auto& shown = view.shownRows();
        return (int) (std::find_if (shown.begin(), shown.end(), [id] (const ClipRow& r) { return r.clipId == id; })
                      - shown.begin());
    };
    constexpr int instrument = 6;
    const juce::String note = "No preset data was stored for this track. The plugin plays with its default settings.";
    view.setClipStatus (3, {}, true);
    view.setClipNote (3, note);
    // A note takes the place of the listen tooltip on its own row, while clip 2 keeps the common
    // text.
    EXPECT_EQ (view.tooltipFor (rowOf (3), instrument), note);
    EXPECT_EQ (view.tooltipFor (rowOf (2), instrument), "Hear the clip through Keys");
    snapshotSaved (view, "clips-plugin-preview-with-defaults-note");
    // It stays once the clip ends.
    view.setClipStatus (3, {}, false);
    EXPECT_EQ (view.tooltipFor (rowOf (3), instrument), note);
    EXPECT_EQ (view.shownRows()[(std::size_t) rowOf (3)].noteText, note);
}
} // namespace sarnik
