// The samples tab without a window: the rows' order and selection by key, the
// row menu, what a click and a drop do, the labels of missing cells, and the
// locate box's events, in particular which of its ends report a close.

#include "UI/Views/ProjectDetail/SamplesView.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
// Builds a found, playable row. Without a tempo the cell shows the text "unknown" while sortValue
// stays empty, and the sort test relies on that to place such rows last.
SampleRow sampleRow (const juce::String& key, const juce::String& name, std::optional<double> tempo)
{
    SampleRow row;
    row.key = key;
    row.name = name;
    row.fileFact.value = name;
    row.tempoFact.value = tempo.has_value() ? juce::String (*tempo) : juce::String ("unknown");
    row.tempoFact.known = tempo.has_value();
    row.tempoFact.sortValue = tempo;
    row.canPlay = true;
    return row;
}

// Makes an event as if the component had been clicked once at the given point. The press position
// equals the current position, so its drag distance is zero.
juce::MouseEvent clickAt (juce::Component& c, juce::Point<int> at, juce::ModifierKeys mods = {})
{
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at.toFloat(), mods, 1.0f, 0, 0, 0, 0,
                             &c, &c, juce::Time(), at.toFloat(), juce::Time(), 1, false);
}

// Lists the keys in display order, so a sort can be checked by comparing one array.
juce::StringArray keysOf (const SamplesView& view)
{
    juce::StringArray keys;
    for (const auto& row : view.shownRows())
        keys.add (row.key);
    return keys;
}

// The part of a popup menu entry that the menu test compares; captions are left out.
struct MenuItem
{
    int id;
    bool enabled;
};

// Flattens a menu into id and enabled pairs, so that the expected menus can be written as plain
// tables.
std::vector<MenuItem> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<MenuItem> items;
    // The iterator stands before the first entry until next is called. Separators are skipped, so
    // positions in the result count real entries only.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (! it.getItem().isSeparator)
            items.push_back ({it.getItem().itemID, it.getItem().isEnabled});
    return items;
}
} // namespace

// Follows a selection of two samples through sorts, a restored column state and new row lists. The
// view remembers keys while the table highlights row numbers, so the two have to be brought back
// in line after each change.
TEST (SamplesView, SortsByTempoWithUnknownLastAndKeepsTheSelectedSamples)
{
    SamplesView view;
    view.setBounds (0, 0, 1000, 400);
    view.setSamples ({sampleRow ("1", "a", 120.0), sampleRow ("2", "b", std::nullopt), sampleRow ("3", "c", 90.0),
                      sampleRow ("4", "d", 120.0), sampleRow ("5", "e", std::nullopt)});
    // The last argument decides whether other rows are deselected first: true here starts a new
    // selection, false on the next line adds to it. Before any sort, rows 0 and 2 are keys 1 and
    // 3.
    view.table().selectRow (0, false, true);
    view.table().selectRow (2, false, false);
    ASSERT_EQ (view.selectedKeys(), (std::set<juce::String>{"1", "3"}));

    // Backwards is not the forward list reversed, which would be 5, 2, 4, 1, 3. The unknown tempos
    // 2 and 5 stay last in both directions, and samples 1 and 4, both at 120, keep their given
    // order.
    const struct
    {
        bool forwards;
        juce::StringArray order;
    } cases[] = {{true, {"3", "1", "4", "2", "5"}}, {false, {"1", "4", "3", "2", "5"}}};
    for (const auto& c : cases)
    {
        view.sortBy (sampleColumn::tempo, c.forwards);
        EXPECT_EQ (keysOf (view), c.order) << "forwards " << c.forwards;
        EXPECT_EQ (view.selectedKeys(), (std::set<juce::String>{"1", "3"})) << "the same samples stay selected";
        // selectedKeys alone would not show a table still highlighting the old row numbers, so the
        // highlighted rows are turned back into keys and compared as well.
        juce::StringArray highlighted;
        for (int i = 0; i < (int) view.shownRows().size(); ++i)
            if (view.table().isRowSelected (i))
                highlighted.add (view.shownRows()[(size_t) i].key);
        // The keys were collected in display order, 3 before 1 when sorted forwards, so they are
        // sorted before the comparison.
        highlighted.sort (false);
        EXPECT_EQ (highlighted, juce::StringArray ({"1", "3"}));
    }
    // The order from the last case, backwards by tempo, has to survive a request to sort by this
    // column.
    view.sortBy (sampleColumn::wave, true);
    EXPECT_EQ (keysOf (view), cases[1].order) << "the waveform column does not sort";

    // A saved state comes back with the play column first; a sort by the waveform is none.
    view.header().moveColumn (sampleColumn::play, 4);
    // Sets the sort on the header itself and not through sortBy, so the saved text names a column
    // that sortBy would ignore.
    view.header().setSortColumnId (sampleColumn::wave, true);
    SamplesView restored;
    restored.setBounds (0, 0, 1000, 400);
    // Names and tempos both run against the given order, so a sort by either would give 2, 1.
    // Finding 1, 2 therefore proves that no such sort took place.
    restored.setSamples ({sampleRow ("1", "b", 2.0), sampleRow ("2", "a", 1.0)});
    restored.restoreColumns (view.header().toString());
    // The moved column must come back at the front of the restored header, counting visible
    // columns only.
    EXPECT_EQ (restored.header().getColumnIdOfIndex (0, true), sampleColumn::play);
    EXPECT_EQ (keysOf (restored), juce::StringArray ({"1", "2"})) << "unsorted";
    view.header().setSortColumnId (sampleColumn::name, true);
    restored.restoreColumns (view.header().toString());
    EXPECT_EQ (keysOf (restored), juce::StringArray ({"2", "1"})) << "by name";

    // New rows keep the keys still present.
    view.setSamples ({sampleRow ("3", "c", 90.0), sampleRow ("9", "z", 1.0)});
    // Key 1 has gone from the list and drops out of the selection, key 3 stays, and the new key 9
    // is not selected on its own.
    EXPECT_EQ (view.selectedKeys(), (std::set<juce::String>{"3"}));
    // With no rows left, the queries about the current sample answer with an empty key, id 0 and
    // an empty name list.
    view.setSamples ({});
    EXPECT_TRUE (view.currentKey().isEmpty());
    EXPECT_EQ (view.selectedPlayableSampleId(), 0);
    EXPECT_TRUE (view.missingSampleNames().isEmpty());
}

// Uses five rows, one of each kind, and runs clicks, tooltips, menus, hovering, dragging and
// saving over them. The row numbers 0 to 4 stand for the same kinds wherever the full list is set.
TEST (SamplesView, ClicksAndTheMenuFollowWhatARowIs)
{
    SamplesView view;
    view.setBounds (0, 0, 1000, 400);
    // Row 0: missing, but lookupKnown makes it possible to locate it.
    auto locatable = sampleRow ("missing:/a/kick.wav", "kick.wav", std::nullopt);
    locatable.missing = true;
    locatable.lookupKnown = true;
    locatable.canPlay = false;
    // Row 1: a copy that stays missing and unplayable but cannot be looked up. noLookupText gives
    // the reason its tooltip has to end with.
    auto stuck = locatable;
    stuck.key = "missing:/a/snare.wav";
    stuck.lookupKnown = false;
    stuck.noLookupText = "Read this project again first";
    // Row 2: still locatable, and it also has a choice although the sample is missing.
    auto gone = locatable;
    gone.key = "missing:/a/hat.wav";
    gone.hasChoice = true;
    // Row 3: a playable sample with a chosen replacement. Row 4 below differs from it in not being
    // chosen.
    auto replaced = sampleRow ("7", "clap.wav", 100.0);
    replaced.chosen = true;
    const auto plain = sampleRow ("8", "pad.wav", 100.0);
    view.setSamples ({locatable, stuck, gone, replaced, plain});

    juce::StringArray located;
    std::vector<std::pair<juce::String, double>> played;
    view.onLocate = [&] (const juce::String& key) { located.add (key); };
    view.onPlayFrom = [&] (const juce::String& key, double at) { played.push_back ({key, at}); };
    // Every row gets the same click on its waveform cell. Rows 0 and 2 ask to locate, rows 3 and 4
    // play, and row 1 does neither.
    for (int row = 0; row < 5; ++row)
        view.cellClicked (row, sampleColumn::wave, clickAt (view, view.cellArea (row, sampleColumn::wave).getCentre()));
    EXPECT_EQ (located, juce::StringArray ({"missing:/a/kick.wav", "missing:/a/hat.wav"})) << "only locatable rows";
    // The list is indexed next, so the test stops here unless both playable rows reported a click.
    ASSERT_EQ (played.size(), 2u);
    EXPECT_EQ (played[0], std::make_pair (juce::String ("7"), 0.0)) << "no peaks: from the start";
    EXPECT_TRUE (view.cellTooltip (1, sampleColumn::wave).endsWith ("Read this project again first"));
    // Status, playing sample and play mode are set together to check that the tooltip stacks its
    // lines in order: the action, the status text, then the loading note.
    view.setSampleStatus ("8", "The file could not be opened");
    view.setPlayingSample ("8");
    view.setPlayMode (true);
    EXPECT_EQ (view.cellTooltip (4, sampleColumn::play), "Play this sample\nThe file could not be opened\nLoading...");
    view.setSampleStatus ("8", {});
    // Sample 8 is still the playing one at this point, so a click on its waveform jumps within it.
    // Once no sample is playing, the same cell offers to start it.
    view.setPlayMode (false);
    EXPECT_TRUE (view.cellTooltip (4, sampleColumn::wave).endsWith ("Click to jump here"));
    view.setPlayingSample ({});
    EXPECT_TRUE (view.cellTooltip (4, sampleColumn::wave).endsWith ("Click to play from here"));
    EXPECT_EQ (view.cellTooltip (9, sampleColumn::wave), "") << "a row that is not there";

    // Each entry is an item id and whether it is enabled. Item 2 is enabled only on rows that can
    // be located, item 3 only on the replaced row. Item 4 appears on the three missing rows, item
    // 5 on the replaced one, and item 6 on the two rows with a choice. The plain row has item 1
    // alone.
    const struct
    {
        int row;
        std::vector<std::pair<int, bool>> items;
    } menus[] = {
        {0, {{1, true}, {2, true}, {3, false}, {4, true}}},
        {1, {{1, true}, {2, false}, {3, false}, {4, true}}},
        {2, {{1, true}, {2, true}, {3, false}, {4, true}, {6, true}}},
        {3, {{1, true}, {5, true}, {3, true}, {6, true}}},
        {4, {{1, true}}},
    };
    for (const auto& m : menus)
    {
        const auto items = itemsOf (view.rowMenu (m.row));
        // The sizes must match before the loop below, which indexes both lists with the same i.
        ASSERT_EQ (items.size(), m.items.size()) << "row " << m.row;
        for (std::size_t i = 0; i < items.size(); ++i)
        {
            EXPECT_EQ (items[i].id, m.items[i].first) << "row " << m.row;
            EXPECT_EQ (items[i].enabled, m.items[i].second) << "row " << m.row << " item " << items[i].id;
        }
    }

    // The hover frame follows the mouse over locatable missing cells only; a grip drag starts once.
    const struct
    {
        int row, column;
        juce::String hover;
    } hovers[] = {{0, sampleColumn::wave, "missing:/a/kick.wav"}, {1, sampleColumn::wave, ""}, {0, sampleColumn::name, ""},
                  {2, sampleColumn::wave, "missing:/a/hat.wav"}};
    for (const auto& h : hovers)
    {
        // The moves run one after the other on the same view, so going from row 0 to row 1 also
        // checks that an earlier hover key is cleared and not just left unset.
        view.mouseMove (clickAt (view, view.cellArea (h.row, h.column).getCentre()));
        EXPECT_EQ (view.hoverKey(), h.hover) << "row " << h.row << " column " << h.column;
    }
    view.mouseExit (clickAt (view, {}));
    EXPECT_TRUE (view.hoverKey().isEmpty());
    juce::StringArray dragged;
    view.onDragSample = [&] (const juce::String& key) { dragged.add (key); };
    view.setSamples ({locatable, stuck, gone, replaced, plain});
    auto grip = view.cellArea (4, sampleColumn::grip).getCentre();
    const auto press = clickAt (view, grip);
    // The press comes first because the drag distance is measured from it; withNewPosition changes
    // only the current position and keeps the press point.
    view.mouseDown (press);
    for (int dx : {3, 8, 20})
        view.mouseDrag (press.withNewPosition ((grip + juce::Point<int> (dx, 0)).toFloat()));
    EXPECT_EQ (dragged, juce::StringArray()) << "the row cannot be dragged";
    // A lone copy of the plain row that may be dragged. It is now row 0, so the grip position has
    // to be looked up again.
    view.setSamples ({[&] { auto r = plain; r.canDrag = true; return r; }()});
    grip = view.cellArea (0, sampleColumn::grip).getCentre();
    const auto pressed = clickAt (view, grip);
    view.mouseDown (pressed);
    // 3 px is below the threshold of 6, 8 px crosses it and starts the drag, and 20 px must not
    // start a second one.
    for (int dx : {3, 8, 20})
        view.mouseDrag (pressed.withNewPosition ((grip + juce::Point<int> (dx, 0)).toFloat()));
    EXPECT_EQ (dragged, juce::StringArray ({"8"})) << "once, from 6 px on";
    // Brings the five rows back, since the selection and menu checks below use their numbers.
    view.setSamples ({locatable, stuck, gone, replaced, plain});

    // Ctrl+A selects every row and is used up, with no rows too.
    const auto selectAll = juce::KeyPress ('a', juce::ModifierKeys::commandModifier, 0);
    EXPECT_TRUE (view.keyPressed (selectAll, &view.table()));
    EXPECT_EQ (view.selectedKeys().size(), 5u);
    EXPECT_EQ (view.table().getNumSelectedRows(), 5);
    // Without the command modifier the same letter is not taken, so it stays free for other
    // handlers.
    EXPECT_FALSE (view.keyPressed (juce::KeyPress ('a'), &view.table()));
    view.table().deselectAllRows();

    // "Save as..." takes the selection when the row is in it, else the row alone, in key order.
    std::vector<juce::String> saved;
    view.onSaveSamples = [&] (const std::vector<juce::String>& keys) { saved = keys; };
    // Rows are selected as 4, then 3, which is keys 8, then 7. The saved list comes out as 7, 8,
    // so the order of selecting plays no part.
    view.table().selectRow (4, false, true);
    view.table().selectRow (3, false, false);
    // Menu item 1 on row 4, which is part of the selection, so both selected samples are saved.
    view.applyMenuResult (4, 1);
    EXPECT_EQ (saved, (std::vector<juce::String>{"7", "8"}));
    view.rowMenu (0);
    // Row 0 is outside the selection of rows 3 and 4, so its own key is saved alone and the
    // selection is ignored.
    view.applyMenuResult (0, 1);
    EXPECT_EQ (saved, (std::vector<juce::String>{"missing:/a/kick.wav"}));
}

// First checks which dragged files are accepted at all, then which row takes them, with the
// drawing checked in between while the drop target is still marked.
TEST (SamplesView, TakesOneAudioFileDroppedOnALocatableMissingRowOnly)
{
    SamplesView view;
    view.setBounds (0, 0, 1000, 400);
    auto missing = sampleRow ("missing:/a/kick.wav", "kick.wav", std::nullopt);
    missing.missing = true;
    missing.lookupKnown = true;
    view.setSamples ({missing, sampleRow ("2", "pad.wav", 1.0)});
    // createTempFile only picks an unused name. Writing the text creates the file, so that path
    // names a real file and its parent a real folder.
    const auto file = juce::File::createTempFile (".wav");
    ASSERT_TRUE (file.replaceWithText ("x"));
    const auto path = file.getFullPathName();
    const auto folder = file.getParentDirectory().getFullPathName();

    // Only a single file from outside is taken. Two files, a folder, and the same single file
    // while outgoingDrag is set are refused.
    const struct
    {
        juce::StringArray files;
        bool own;
        bool taken;
    } cases[] = {{{path}, false, true}, {{path, path}, false, false}, {{folder}, false, false}, {{path}, true, false}};
    for (const auto& c : cases)
    {
        view.outgoingDrag = c.own;
        EXPECT_EQ (view.isInterestedInFileDrag (c.files), c.taken) << c.files.joinIntoString (",") << " own " << c.own;
    }
    // Cleared so that the last case above does not carry over into the moves and drops below.
    view.outgoingDrag = false;
    // Accepts by file ending; the temporary file was created with the ending .wav and passes.
    view.onCanUseFile = [] (const juce::String& p) { return p.endsWith (".wav"); };
    std::vector<std::pair<juce::String, juce::String>> used;
    view.onUseFile = [&] (const juce::String& key, const juce::String& p) { used.push_back ({key, p}); };
    // The points lie in the length column on purpose: the whole row is the drop target, not just
    // the waveform cell.
    const auto onMissing = view.cellArea (0, sampleColumn::length).getCentre();
    const auto onFound = view.cellArea (1, sampleColumn::length).getCentre();
    view.fileDragMove ({path}, onFound.x, onFound.y);
    EXPECT_TRUE (view.dropKey().isEmpty()) << "no highlight on a found sample";
    // Only the key of the row under the pointer is kept, and moving from the found row to the
    // missing one sets it.
    view.fileDragMove ({path}, onMissing.x, onMissing.y);
    EXPECT_EQ (view.dropKey(), "missing:/a/kick.wav");
    {
        // The row shows its name and the drop message in place of its other cells.
        const auto picture = view.createComponentSnapshot (view.getLocalBounds(), true, 1.0f);
        const auto wave = view.cellArea (0, sampleColumn::wave);
        // Counts exact colour matches. Blended pixels at the edges of letters do not count, so the
        // limits below are set low.
        const auto countOf = [&] (juce::uint32 colour, juce::Rectangle<int> area)
        {
            int n = 0;
            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                    n += picture.getPixelAt (x, y).getARGB() == colour ? 1 : 0;
            return n;
        };
        // A strip one pixel high across the full width of 1000 px; more than half of it must have
        // the accent colour.
        EXPECT_GT (countOf (0xffff8c00, {0, wave.getY(), view.getWidth(), 1}), 500) << "the outline along the row's top";
        // The area begins in the waveform cell but is set to a width of 300 px, as the message
        // runs on over the neighbouring cells. The inset of 8 and 4 px keeps clear of the row's
        // outline.
        EXPECT_GT (countOf (0xffffa12e, wave.withWidth (300).reduced (8, 4)), 20) << "the message's text";
        EXPECT_EQ (countOf (0xffecd23c, wave), 0) << "no missing word under the message";
    }
    // A drop on the found row is ignored, so the second drop is the only one that reports a file.
    view.filesDropped ({path}, onFound.x, onFound.y);
    view.filesDropped ({path}, onMissing.x, onMissing.y);
    EXPECT_TRUE (view.dropKey().isEmpty());
    ASSERT_EQ (used.size(), 1u);
    EXPECT_EQ (used[0], std::make_pair (juce::String ("missing:/a/kick.wav"), path));
    file.deleteFile();
}

// Checks two pure functions of a row: the text in a missing sample's cell and the factor that
// scales its waveform.
TEST (SampleCells, MissingLabelsAndTheWaveformGain)
{
    SampleRow row;
    row.missing = true;
    // The number of matches is named only above one. A row that cannot be located offers nothing
    // even with 3 matches, and a lost choice is named without the mouse over the cell. The two
    // escaped bytes are a middle dot in UTF-8, hence fromUTF8.
    const struct
    {
        bool locatable;
        int matches;
        bool choiceGone;
        bool hovered;
        juce::String label;
    } cases[] = {
        {true, 3, false, true, juce::String::fromUTF8 ("3 matches \xc2\xb7 Locate...")},
        {true, 1, false, true, "Locate..."},
        {false, 3, false, true, ""},
        {true, 0, true, false, "your choice is gone"},
        {false, 0, false, false, ""},
    };
    // One row is reused, so every field that differs between the cases is set again on each pass.
    for (const auto& c : cases)
    {
        row.lookupKnown = c.locatable;
        row.matchCount = c.matches;
        row.hasChoice = c.choiceGone;
        EXPECT_EQ (missingCellLabel (row, c.hovered), c.label);
    }
    EXPECT_FLOAT_EQ (sampleWaveGain (row), 1.0f) << "no picture";
    // A peak of 0.01 would need a factor of 1 / 0.01 = 100 to fill the height, which is cut to the
    // limit.
    row.wavePicture = makeWavePicture ({{-0.01f, 0.01f}}, 1.0);
    EXPECT_FLOAT_EQ (sampleWaveGain (row), 16.0f) << "at most 16 times";
    // The larger side of the wave counts, whichever its sign: 1 / 0.5 = 2, not 1 / 0.25 = 4.
    row.wavePicture = makeWavePicture ({{-0.5f, 0.25f}}, 1.0);
    EXPECT_FLOAT_EQ (sampleWaveGain (row), 2.0f);
}

// Ends a locate box in five ways and counts its three events for each, then checks the layout and
// selection of the candidate list.
TEST (SampleLocateBox, ReportsACloseOnlyWithoutAChoiceAndNothingOnceCleared)
{
    // Makes n candidates that differ only in their path, so rows can be told apart by number.
    const auto candidates = [] (int n)
    {
        std::vector<LocateCandidate> list;
        for (int i = 0; i < n; ++i)
            list.push_back ({"kick.wav", "/samples/" + juce::String (i), "1 KB", "unknown"});
        return list;
    };
    // The ways a box can end. The value is printed as a number when a case fails.
    enum class End { destroyed, cancelled, used, chosen, cleared };
    const struct
    {
        End end;
        int closes;
        int uses;
        int chooses;
    } cases[] = {{End::destroyed, 1, 0, 0}, {End::cancelled, 1, 0, 0}, {End::used, 0, 1, 0}, {End::chosen, 0, 0, 1},
                 {End::cleared, 0, 0, 0}};
    for (const auto& c : cases)
    {
        // The counters live outside the inner block, because the box is destroyed at its end and
        // may still report a close from there. They are compared only after that.
        int closes = 0, uses = 0, chooses = 0;
        {
            LocateRequest request;
            request.sampleName = "kick.wav";
            request.searching = request.hasSampleFolders = true;
            SampleLocateBox box (request);
            box.onClosed = [&] { ++closes; };
            // Any row other than 1 adds 100, so a wrong row number shows up as a wrong count.
            box.onUseFile = [&] (int row) { uses += row == 1 ? 1 : 100; };
            box.onChooseFile = [&] { ++chooses; };
            box.setCandidates (candidates (2), false);
            // Cancelling reports the close at most once in total: the destruction that follows
            // must not add a second one, hence the expected 1.
            if (c.end == End::cancelled)
                box.cancelButton().onClick();
            if (c.end == End::used)
            {
                // Calling onClick directly runs the handler even if the button is disabled, so
                // this checks that the handler itself does nothing without a selected row.
                box.useButton().onClick();
                EXPECT_EQ (uses, 0) << "no row selected yet";
                box.selectRow (1);
                box.useButton().onClick();
            }
            if (c.end == End::chosen)
                box.chooseButton().onClick();
            // Once cleared, the destruction at the end of the block stays silent too, so all three
            // counts are 0.
            if (c.end == End::cleared)
                box.clearEvents();
        }
        EXPECT_EQ (closes, c.closes) << (int) c.end;
        EXPECT_EQ (uses, c.uses) << (int) c.end;
        EXPECT_EQ (chooses, c.chooses) << (int) c.end;
    }

    LocateRequest none;
    none.sampleName = "kick.wav";
    SampleLocateBox box (none);
    EXPECT_EQ (box.chooseButton().getStyle(), 0) << "the accent button without sample folders";
    EXPECT_FALSE (box.useButton().isVisible());
    box.setCandidates (candidates (9), false);
    // Nine candidates are offered but only six rows of 36 px are shown, 216 px in all; the others
    // are reached by scrolling.
    EXPECT_EQ (box.listViewport().getHeight(), 6 * 36);
    // The rows leave room for the scroll bar, so it does not cover them.
    EXPECT_EQ (box.rowAt (0)->getWidth(), box.listViewport().getWidth() - box.listViewport().getScrollBarThickness());
    box.selectRow (3);
    EXPECT_TRUE (box.useButton().isEnabled());
    // The new list has two entries, so the selected row 3 no longer exists. A selection kept by
    // number would point past the end.
    box.setCandidates (candidates (2), false);
    EXPECT_FALSE (box.useButton().isEnabled()) << "a new result clears the selection";
}

// Draws single cells into an image without a view and reads back pixels at known places.
TEST (SampleCells, DrawTheWaveformWithItsPositionAndTheMissingFrame)
{
    // Allows 3 steps per channel for rounding and blending; alpha is not compared.
    const auto near = [] (juce::Colour c, juce::uint32 expected)
    {
        const juce::Colour e (expected);
        return std::abs (c.getRed() - e.getRed()) <= 3 && std::abs (c.getGreen() - e.getGreen()) <= 3
               && std::abs (c.getBlue() - e.getBlue()) <= 3;
    };
    juce::Image image (juce::Image::ARGB, 200, 32, true);
    SampleRow row;
    // Equal columns of plus and minus 0.5 give a flat band, so a pixel's colour depends only on
    // which side of the position line it lies. With a factor of 2 the band reaches the full
    // height.
    row.waveColumns.assign (100, WaveColumn {-0.5f, 0.5f});
    row.wavePicture = makeWavePicture (row.waveColumns, 2.0);
    {
        // The graphics context has its own block so that it is gone before the pixels are read.
        juce::Graphics g (image);
        drawSampleCell (g, image.getBounds(), row, sampleColumn::wave, true, 0.5, nullptr, 0.0, false);
    }
    // The last pixel of the 200 px image is 199, so the middle is 99.5, rounded to 100. The
    // samples at x = 40 and x = 160 lie clearly on either side.
    const int lineX = juce::roundToInt (0.5 * 199);
    EXPECT_TRUE (near (image.getPixelAt (lineX, 16), 0xffe6e8ea)) << "the position line";
    EXPECT_TRUE (near (image.getPixelAt (40, 16), 0xffb86a20)) << "played: the strong colour";
    EXPECT_TRUE (near (image.getPixelAt (160, 16), 0xff78440e)) << "still to play: the base colour";
    EXPECT_TRUE (near (image.getPixelAt (160, 4), 0xff78440e)) << "gain 2 fills the height";

    // A missing, locatable row: dashed frame, and under the mouse the accent frame.
    SampleRow missing;
    missing.missing = true;
    missing.lookupKnown = true;
    missing.waveFact.value = "missing";
    for (bool hovered : {false, true})
    {
        // Wipes the previous pass; otherwise the dashes of the first frame would still be there
        // under the second.
        image.clear (image.getBounds());
        {
            juce::Graphics g (image);
            drawSampleCell (g, image.getBounds(), missing, sampleColumn::wave, false, std::nullopt, nullptr, 0.0, hovered);
        }
        int frame = 0;
        // Walks along y = 3, the frame's top edge, and counts pixels in the frame's colour for
        // this state.
        for (int x = 0; x < 200; ++x)
            frame += near (image.getPixelAt (x, 3), hovered ? 0xffff8c00 : 0xff454b56) ? 1 : 0;
        // Dashes of equal length and gap cover about half of the 200 px, so the count lies between
        // 80 and 160. The hovered frame is solid and gives more than 190.
        EXPECT_GT (frame, hovered ? 190 : 80) << "hovered " << hovered;
        EXPECT_LT (frame, hovered ? 201 : 160) << "dashes, 3 on and 3 off";
        // Works in both directions: the fill has to be there under the mouse and absent without
        // it.
        EXPECT_EQ (near (image.getPixelAt (100, 16), 0xff2a1f10), hovered) << "the hover fill";
    }
}
} // namespace sarnik
