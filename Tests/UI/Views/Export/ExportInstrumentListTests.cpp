// The instrument list of the export sound picker without drawing: its rows and
// sections, what a click chooses, the status line, where it scrolls, and its
// layout.

#include "UI/Views/Export/ExportInstrumentCard.h"
#include "UI/Views/Export/ExportInstrumentList.h"

#include "UI/Look/SarnikLookAndFeel.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
// Builds lists from small sets of made-up instruments and checks the row codes, the scroll
// position, the bounds and a few painted pixels. A row's entry is either an index into the items
// as they were offered or a negative code for a special row, so the expected vectors show both the
// sections and the sorting. Choosing reports that same index to a callback and leaves the list as
// it was. The sort mode is shared by all lists, which is why most tests hold a guard that resets
// it. An item's id is its format and lower-case name, so equal names in one format share an id.
ExportInstrumentItem item (const juce::String& name, const juce::String& format, bool usable = true, int count = -1,
                           const juce::String& vendor = {})
{
    ExportInstrumentItem made;
    made.name = name;
    made.format = format;
    made.vendor = vendor;
    made.pluginId = name.isEmpty() ? juce::String() : format + ":" + name.toLowerCase();
    made.usable = usable;
    made.projectCount = count;
    return made;
}

/** The mode is one value for the whole program; each test starts from A to Z. */
void resetSortMode()
{
    // The handler goes first. When the guard runs at the end of the scroll test, the vector that
    // test's handler refers to is already gone.
    ExportInstrumentPicker::setSortModeHandler (nullptr);
    ExportInstrumentPicker::setSortModeQuietly (ExportInstrumentPicker::alphabetic);
}

// Declare it as the first local of a test: it clears what an earlier test left behind, and it is
// destroyed last, also when an ASSERT leaves the test early.
struct SortModeReset
{
    SortModeReset() { resetSortMode(); }
    ~SortModeReset() { resetSortMode(); }
};

// Reads the rows from top to bottom. -1 is the default entry, -2 the row shown when there is
// nothing to list, -3 the missing choice, -4 the stock header and -5 the plugin header; 0 and
// above is an index into the items.
std::vector<int> entriesOf (const ExportInstrumentList& list)
{
    std::vector<int> entries;
    for (int row = 0; row < list.rowCount(); ++row)
        entries.push_back (list.rowEntry (row));
    return entries;
}
} // namespace

TEST (ExportInstrumentList, RowsSectionsAndStatusLine)
{
    SortModeReset reset;
    // Stock and plugin items are interleaved, and alpha is in lower case, so neither the offered
    // order nor a case-sensitive sort gives the expected rows.
    const std::vector<ExportInstrumentItem> mixed = { item ("Zeta", "vst3", true, 0),  item ("Sampler", "stock"),
                                                      item ("alpha", "clap", true, 5), item ("Drums", "stock"),
                                                      item ("Mid", "vst3", true, -1, "Wavecraft") };
    const std::vector<ExportInstrumentItem> pluginsOnly = { item ("B", "vst3"), item ("a", "clap") };
    const std::vector<ExportInstrumentItem> none;
    ExportInstrumentSelection missing;
    missing.name = "Gone";
    missing.choiceMissing = true;
    ExportInstrumentSelection missingWithSynth = missing;
    missingWithSynth.defaultSynthAvailable = true;

    struct Case
    {
        const char* what;
        const std::vector<ExportInstrumentItem>& items;
        ExportInstrumentSelection selection;
        ExportInstrumentPicker::SortMode mode;
        juce::String search;
        std::vector<int> entries;
        juce::String status;
    };
    // In the most used case alpha leads with 5. Mid has -1 and Zeta has 0, and the name decides
    // between them; if -1 ranked below 0, Zeta (0) would come before Mid (4). Headers appear only
    // when stock items are offered as well, but a search that leaves plugins alone keeps the
    // plugin header.
    const Case cases[] = {
        { "stock first in offered order, then plugins by name", mixed, {}, ExportInstrumentPicker::alphabetic, {},
          { -1, -4, 1, 3, -5, 2, 4, 0 }, {} },
        { "most used keeps stock first; 0 and uncounted tie", mixed, {}, ExportInstrumentPicker::mostUsed, {},
          { -1, -4, 1, 3, -5, 2, 4, 0 }, {} },
        { "only plugins: no headers", pluginsOnly, {}, ExportInstrumentPicker::alphabetic, {}, { -1, 1, 0 }, {} },
        { "search on plugins keeps their header only", mixed, {}, ExportInstrumentPicker::alphabetic, "ZE",
          { -1, -5, 0 }, "1 match" },
        { "search on the shown vendor", mixed, {}, ExportInstrumentPicker::alphabetic, "wave", { -1, -5, 4 },
          "1 match" },
        { "search that matches nothing", mixed, {}, ExportInstrumentPicker::alphabetic, "qqq", { -1, -2 },
          "0 matches" },
        { "no items", none, {}, ExportInstrumentPicker::alphabetic, {}, { -1, -2 }, {} },
        { "missing choice without items", none, missing, ExportInstrumentPicker::alphabetic, {}, { -1, -3 },
          "Your last choice is not installed. Export adds no instrument." },
        { "missing choice wins over the search count", mixed, missingWithSynth, ExportInstrumentPicker::alphabetic,
          "qqq", { -1, -3 }, "Your last choice is not installed. Export uses 3x Osc." },
    };
    for (const auto& c : cases)
    {
        // The mode is set before the list is built, so this covers the order a list opens with,
        // not a later change of mode.
        ExportInstrumentPicker::setSortModeQuietly (c.mode);
        ExportInstrumentList list (c.items, c.selection, nullptr, nullptr, nullptr);
        list.setSize (320, 400);
        list.setSearchText (c.search);
        EXPECT_EQ (entriesOf (list), c.entries) << c.what;
        EXPECT_EQ (list.statusText(), c.status) << c.what;
        // The status line has two reasons to show, a search text or a missing choice; without
        // either its text is empty and it is hidden.
        EXPECT_EQ (list.isStatusVisible(), c.search.isNotEmpty() || c.selection.choiceMissing) << c.what;
    }
}

TEST (ExportInstrumentList, ChooseAsksTheOwnerOnlyForTheDefaultAndUsableItems)
{
    SortModeReset reset;
    const std::vector<ExportInstrumentItem> items = { item ("Piano", "stock"), item ("Broken", "vst3", false),
                                                      item ("Lead", "clap") };
    ExportInstrumentSelection missing;
    missing.name = "Gone";
    missing.choiceMissing = true;
    std::vector<int> asked;
    // The callback receives the item index, not the row, and -1 for the default entry.
    ExportInstrumentList list (items, missing, [&] (int index) { asked.push_back (index); return true; }, nullptr,
                               nullptr);
    list.setSize (320, 600);
    // Rows: default, missing, stock header, Piano, plugin header, Broken, Lead.
    ASSERT_EQ (entriesOf (list), (std::vector<int> { -1, -3, -4, 0, -5, 1, 2 }));
    // Rows 1, 2 and 4 are the missing choice and the headers, and row 5 is the unusable Broken.
    // Rows 7 and -1 lie outside the list and must be refused; that -1 is a row number and has
    // nothing to do with the -1 of the default entry.
    const std::pair<int, bool> clicks[] = { { 0, true },  { 1, false }, { 2, false }, { 3, true },
                                            { 4, false }, { 5, false }, { 6, true },  { 7, false }, { -1, false } };
    for (const auto& [row, result] : clicks)
        EXPECT_EQ (list.chooseRow (row), result) << row;
    EXPECT_EQ (asked, (std::vector<int> { -1, 0, 2 }));
    EXPECT_EQ (entriesOf (list).size(), 7u) << "the list itself changes nothing";

    // Without a callback a valid choice still counts as accepted. This list has no row for a
    // missing choice, so Broken moves up from row 5 to row 4.
    ExportInstrumentList unowned (items, {}, nullptr, nullptr, nullptr);
    unowned.setSize (320, 600);
    EXPECT_TRUE (unowned.chooseRow (0));
    EXPECT_FALSE (unowned.chooseRow (4)) << "an unusable item";

    // A click goes to the row under the mouse; one below the last row does nothing.
    asked.clear();
    auto& rows = list.rowsComponent();
    // Rows are 48 px high: 154 falls in row 3, which is Piano with index 0, 47 is the last pixel
    // of the default entry, and 337 is just below the seven rows, which end at 336.
    for (const float y : { 3.0f * 48.0f + 10.0f, 47.0f, 7.0f * 48.0f + 1.0f })
    {
        const juce::MouseEvent event (juce::Desktop::getInstance().getMainMouseSource(), { 20.0f, y }, {}, 0.0f, 0.0f,
                                      0.0f, 0.0f, 0.0f, &rows, &rows, juce::Time::getCurrentTime(), { 20.0f, y },
                                      juce::Time::getCurrentTime(), 1, false);
        rows.mouseUp (event);
    }
    EXPECT_EQ (asked, (std::vector<int> { 0, -1 }));
}

TEST (ExportInstrumentList, SelectedRowsAndTheDefaultEntry)
{
    SortModeReset reset;
    const std::vector<ExportInstrumentItem> items = { item ("Keys", "vst3"), item ("Twin", "vst3", true, -1, "V"),
                                                      item ("Twin", "vst3", true, -1, "V"), item ("Solo", "clap") };
    // With the ids removed only the name and vendor can match, which is what the last two cases
    // need.
    std::vector<ExportInstrumentItem> unnamed = items;
    for (auto& entry : unnamed)
        entry.pluginId = {};
    const auto byId = [] (const juce::String& id) { ExportInstrumentSelection s; s.pluginId = id; return s; };
    const auto byName = [] (const juce::String& name, const juce::String& vendor)
    {
        ExportInstrumentSelection s;
        s.name = name;
        s.vendor = vendor;
        return s;
    };
    // The id is in no item, and the result has to be -1 rather than 0: marking the default entry
    // would show a choice that was not made.
    ExportInstrumentSelection unavailable = byId ("vst3:elsewhere");
    unavailable.choiceUnavailable = true;
    struct Case
    {
        const char* what;
        const std::vector<ExportInstrumentItem>& items;
        ExportInstrumentSelection selection;
        int row;
    };
    // Rows (A to Z): default, Keys, Solo, Twin, Twin.
    const Case cases[] = {
        { "nothing chosen: the default entry", items, {}, 0 },
        { "by plugin id", items, byId ("clap:solo"), 2 },
        { "a choice that is not offered marks nothing", items, unavailable, -1 },
        { "by a name and vendor that one item has", unnamed, byName ("Keys", {}), 1 },
        { "never by a name and vendor that two items share", unnamed, byName ("Twin", "V"), -1 },
    };
    for (const auto& c : cases)
    {
        // The list opens without a choice and gets it afterwards, so setSelection has to find the
        // row itself.
        ExportInstrumentList list (c.items, {}, nullptr, nullptr, nullptr);
        list.setSize (320, 400);
        list.setSelection (c.selection);
        EXPECT_EQ (list.selectedRow(), c.row) << c.what;
    }
}

TEST (ExportInstrumentList, ScrollsTheSelectionIntoViewAndKeepsItOnSort)
{
    SortModeReset reset;
    std::vector<ExportInstrumentItem> items;
    // Two-digit names make the alphabetical order equal to the number order. Only item 30 has a
    // high count, so it is in row 31 by name and in row 1 by use.
    for (int i = 0; i < 40; ++i)
        items.push_back (item ("Synth " + juce::String (i).paddedLeft ('0', 2), "vst3", true, i == 30 ? 99 : 1));
    ExportInstrumentSelection chosen;
    chosen.pluginId = "vst3:synth 30";
    std::vector<ExportInstrumentPicker::SortMode> stored;
    ExportInstrumentPicker::setSortModeHandler ([&] (ExportInstrumentPicker::SortMode mode) { stored.push_back (mode); });
    ExportInstrumentList list (items, chosen, nullptr, nullptr, nullptr);
    // The parts above and below the rows take 114 px of the height: 400 - 114 = 286.
    list.setSize (320, 400); // view height 286
    ASSERT_EQ (list.selectedRow(), 31);
    // Row 31 starts at 1488, and half of the remaining 238 px goes above it, which gives 1369.
    // Opening centres the row; the changes of mode below scroll only as far as needed.
    EXPECT_EQ (list.viewport().getViewPositionY(), 31 * 48 - (286 - 48) / 2) << "centred";
    EXPECT_TRUE (list.isSelectedRowVisible());
    EXPECT_EQ (list.rowsComponent().getWidth(), 320 - 14);
    EXPECT_EQ (list.rowsComponent().getHeight(), 41 * 48);

    // Most used puts it first: above the view start it scrolls to its top.
    list.mostUsedButton().onClick();
    EXPECT_EQ (ExportInstrumentPicker::sortMode(), ExportInstrumentPicker::mostUsed);
    EXPECT_EQ (stored, (std::vector<ExportInstrumentPicker::SortMode> { ExportInstrumentPicker::mostUsed }));
    EXPECT_TRUE (list.mostUsedButton().getToggleState());
    EXPECT_FALSE (list.alphabeticButton().getToggleState());
    ASSERT_EQ (list.selectedRow(), 1);
    EXPECT_EQ (list.viewport().getViewPositionY(), 48);

    // Back to A to Z with the view at the top: the row ends below it and just fits.
    list.viewport().setViewPosition (0, 0);
    list.setSortMode (ExportInstrumentPicker::alphabetic);
    // Row 31 ends at 32 x 48 = 1536, and less the view height of 286 that is 1250.
    EXPECT_EQ (list.viewport().getViewPositionY(), 31 * 48 - 286 + 48);
    EXPECT_TRUE (list.isSelectedRowVisible());

    // A visible selected row keeps the position.
    list.viewport().setViewPosition (0, 31 * 48 - 100);
    list.setSortMode (ExportInstrumentPicker::alphabetic);
    EXPECT_EQ (list.viewport().getViewPositionY(), 31 * 48 - 100);
    // The third call set the mode that was already active, and the handler was told all the same.
    EXPECT_EQ (stored.size(), 3u);
}

TEST (ExportInstrumentList, LayoutBadgesAndEscape)
{
    SortModeReset reset;
    const std::vector<ExportInstrumentItem> items = { item ("Piano", "stock"), item ("Lead.vst3", "vst3") };
    int cancels = 0, destroyed = 0;
    {
        ExportInstrumentList list (items, {}, nullptr, [&] { ++cancels; }, [&] { ++destroyed; });
        list.setSize (300, 500);
        // The width of the text depends on the font of the machine, so the expected bounds measure
        // it instead of holding fixed numbers.
        const int useWidth = juce::roundToInt (uiFont (11.0f, false).getStringWidthFloat ("Most used")) + 18;
        const int nameWidth = juce::roundToInt (uiFont (11.0f, false).getStringWidthFloat ("A to Z")) + 18;
        // The buttons are placed from the right edge: 8 px of margin, this button, a gap of 4 px,
        // then the other one.
        EXPECT_EQ (list.mostUsedButton().getBounds(), juce::Rectangle<int> (300 - useWidth - 8, 9, useWidth, 22));
        EXPECT_EQ (list.alphabeticButton().getBounds(),
                   juce::Rectangle<int> (300 - useWidth - 12 - nameWidth, 9, nameWidth, 22));
        EXPECT_EQ (list.searchField().getBounds(), juce::Rectangle<int> (12, 48, 280, 30));
        EXPECT_EQ (list.viewport().getBounds(), juce::Rectangle<int> (0, 84, 300, 386));
        EXPECT_EQ (list.searchField().getTextToShowWhenEmpty(), "Search instruments");

        // Rows: default, stock header, Piano, plugin header, Lead.
        const int badge = juce::roundToInt (uiFont (9.0f, false).getStringWidthFloat ("VST3")) + 10;
        // The bounds are in the list's coordinates while the view is at the top: 84 is where the
        // rows begin and row 4 starts 192 px below that. Headers, stock items, the default entry
        // and a row past the end have no badge.
        EXPECT_EQ (list.badgeBounds (4), juce::Rectangle<int> (286 - badge - 46, 84 + 4 * 48 + 16, badge, 15));
        for (const int row : { 0, 1, 2, 3, 5 })
            EXPECT_TRUE (list.badgeBounds (row).isEmpty()) << row;

        list.pressEscape();
        // An ordinary key is reported as not handled, so it can go on to other components.
        EXPECT_FALSE (list.keyPressed (juce::KeyPress ('a')));
        // The false suppresses the change notification, so the next line calls the callback by
        // hand.
        list.searchField().setText ("PI", false);
        list.searchField().onTextChange();
        EXPECT_EQ (entriesOf (list), (std::vector<int> { -1, -4, 0 })) << "typing filters";
        EXPECT_EQ (list.statusText(), "1 match");
    }
    // Checked after the block, when the list is gone: Escape cancelled once, and destroying the
    // list called only its own callback. The counters live outside the block because that callback
    // still writes to them.
    EXPECT_EQ (cancels, 1);
    EXPECT_EQ (destroyed, 1);
    // The width is held between the two limits: no text gives the minimum of 40, a very long one
    // the maximum of 200.
    EXPECT_EQ (columnWidthForText ({}, 40, 200), 40);
    EXPECT_EQ (columnWidthForText (juce::String::repeatedString ("W", 80), 40, 200), 200);
}

TEST (ExportInstrumentCard, OpensTheListOverItsItemsAndChoice)
{
    SortModeReset reset;
    ExportInstrumentCard card;
    card.setInstruments ({ item ("Lead", "vst3"), item ("Bass", "clap") });
    card.setDefaultSynthAvailable (false);
    std::vector<int> picked;
    card.onChoose = [&] (int index) { picked.push_back (index); return true; };

    // Only an id that is set and matches no instrument counts as unavailable; an empty id means
    // that nothing was chosen.
    const std::pair<juce::String, bool> choices[] = { { "clap:bass", false }, { "vst3:gone", true }, { {}, false } };
    for (const auto& [id, unavailable] : choices)
    {
        card.setChoice (id, {}, {}, false);
        EXPECT_EQ (card.selection().choiceUnavailable, unavailable) << id;
    }
    card.setChoice ("clap:bass", "Bass", {}, false);
    // The list reads the card's items, so the card has to outlive it. Declared after the card, the
    // list is destroyed first.
    auto list = card.makeInstrumentList (nullptr);
    list->setSize (300, 400);
    EXPECT_EQ (list->selectedRow(), 1);
    EXPECT_TRUE (list->chooseRow (2));
    // Row 2 is Lead by name, and the card's callback gets its place in setInstruments, 0.
    EXPECT_EQ (picked, (std::vector<int> { 0 }));
    card.setCounts ({ 5, 1 });
    ExportInstrumentPicker::setSortModeQuietly (ExportInstrumentPicker::mostUsed);
    // The counts and the mode were changed outside the list, and this rebuilds its rows from them.
    // Lead with 5 now comes before Bass with 1, the reverse of the order by name.
    list->refreshRows();
    EXPECT_EQ (entriesOf (*list), (std::vector<int> { -1, 0, 1 })) << "reads the card's items, not a copy";
}
} // namespace sarnik

namespace sarnik
{
TEST (ExportInstrumentList, PaintsTheSelectedRowWithItsBarAndTheHeadersFilled)
{
    // With one item in each section the rows are the same in either sort mode.
    const std::vector<ExportInstrumentItem> items = { item ("Piano", "stock"), item ("Lead", "vst3", true, 4) };
    ExportInstrumentSelection chosen;
    chosen.pluginId = "vst3:lead";
    ExportInstrumentList list (items, chosen, nullptr, nullptr, nullptr);
    list.setSize (300, 500);
    auto& rows = list.rowsComponent();
    // The image has the full size of the rows component, so row n starts at n x 48 whatever the
    // scroll position. It starts out transparent, which lets the check of the default entry tell
    // unpainted from painted.
    juce::Image image (juce::Image::ARGB, rows.getWidth(), rows.getHeight(), true);
    {
        juce::Graphics g (image);
        rows.paint (g);
    }
    // Rows: default, stock header, Piano, plugin header, Lead.
    EXPECT_EQ (image.getPixelAt (0, 4 * 48 + 20).getARGB(), 0xffff8c00u) << "the chosen item's bar";
    // The point is near the bottom of the row, below its text, where only the fill shows.
    EXPECT_EQ (image.getPixelAt (100, 4 * 48 + 44).getARGB(), 0xff2a1f10u) << "the chosen item's fill";
    EXPECT_EQ (image.getPixelAt (0, 20).getAlpha(), 0) << "the default entry is not chosen";
    EXPECT_EQ (image.getPixelAt (rows.getWidth() - 3, 48 + 5).getARGB(), 0xff1a1d21u) << "a header";
    // The line is on the last of the row's 48 pixels, counted from 0 to 47.
    EXPECT_EQ (image.getPixelAt (rows.getWidth() - 3, 2 * 48 + 47).getARGB(), 0xff333840u) << "a row's line";
}
} // namespace sarnik
