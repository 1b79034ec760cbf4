// The column filter popup: its size by mode, the rows it shows and their
// clicks, checks and counts pushed in, the search order after a recount, typed
// year ranges, Clear, and how a ticked row is drawn.

#include "UI/Views/PluginOverview/PluginColumnFilterBox.h"

#include "Support/Pixels.h"
#include "UI/Look/SarnikLookAndFeel.h"
#include "Tests/UI/ViewShots.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
// The press and current positions are both p, so an event with dragged set has the drag flag but
// no distance moved. Code that tells a click from a drag has only that flag to go by here.
juce::MouseEvent mouseAt (juce::Component& c, juce::Point<int> p, bool dragged = false)
{
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p.toFloat(),
                             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                             juce::MouseInputSource::defaultPressure, 0, 0, 0, 0, &c, &c, {}, p.toFloat(), {}, 1,
                             dragged);
}

// Counts fall from n to 1 as the index rises: makers (3) gives Maker 0 a count of 3, Maker 1 a
// count of 2 and Maker 2 a count of 1. The list therefore starts in highest-count-first order, and
// a later change of order must come from the box. Only the key carries the "maker:" prefix.
std::vector<PluginColumnFilterEntry> makers (int n)
{
    std::vector<PluginColumnFilterEntry> list;
    for (int i = 0; i < n; ++i)
        list.push_back ({"maker:Maker " + juce::String (i), "Maker " + juce::String (i), n - i, false});
    return list;
}

// The framework posts a field's change; tests deliver it at once.
void type (juce::TextEditor& field, const juce::String& text)
{
    // Passing false keeps setText from sending its own change message, so the direct call below is
    // the one delivery. onTextChange must already be set by the box, because calling an empty
    // std::function throws.
    field.setText (text, false);
    field.onTextChange();
}

// An empty optional is an open end of the range. Two open ends compare equal, and an open end
// never equals a year.
struct Years
{
    std::optional<std::int32_t> from, to;
    bool operator== (const Years& o) const { return from == o.from && to == o.to; }
};
} // namespace

// The two flags after the entries turn on the search field and the year fields, in that order.
// Each height is the sum of the top block, the list and a 42 pixel footer.
TEST (PluginColumnFilterBox, sizeByMode)
{
    // Without either field the list starts right under the title: 14 margin + 30 title + 3 rows of
    // 26 + 42 footer = 164.
    const PluginColumnFilterBox plain ("Format", makers (3), false, false);
    EXPECT_EQ (plain.getWidth(), 330);
    EXPECT_EQ (plain.getHeight(), 164);
    PluginColumnFilterBox years ("Newest project", makers (3), false, true);
    // The year block adds 30 + 6 + 18 + 16 = 70 pixels to the plain box's 164.
    EXPECT_EQ (years.getHeight(), 234);
    // The text width is rounded up before the fixed 2 and 8 pixels are added, as the field
    // positions below are whole pixels. The sum must follow the box's own layout, or both bounds
    // checks fail.
    const auto labelWidth = [] (const char* text)
    { return (int) std::ceil (uiFont (13.0f, false).getStringWidthFloat (text)) + 2 + 8; };
    const int fromX = 14 + labelWidth ("from");
    EXPECT_EQ (years.getFromField().getBounds(), juce::Rectangle<int> (fromX, 44, 72, 30));
    EXPECT_EQ (years.getToField().getBounds(),
               juce::Rectangle<int> (fromX + 72 + 14 + labelWidth ("to"), 44, 72, 30));
    // Title 30, year row 30, gap 6, hint 18, gap 16.
    EXPECT_EQ (years.getViewport().getY(), 14 + 30 + 30 + 6 + 18 + 16);
    EXPECT_EQ (years.getViewport().getHeight(), 3 * 26);
    snapshotSaved (years, "plugin-column-filter-years");

    PluginColumnFilterBox search ("Maker", makers (25), true, false);
    // A long list is capped: the viewport runs from 82 to 342, which is 260 pixels or ten rows of
    // 26, while the 25 rows need 650 and have to scroll.
    EXPECT_EQ (search.getHeight(), 384);
    EXPECT_TRUE (search.getSearchField().isVisible());
    EXPECT_EQ (search.getSearchField().getParentComponent(), &search);
    // The field spans the box between its side margins: 330 - 2 * 14 = 302.
    EXPECT_EQ (search.getSearchField().getBounds(), juce::Rectangle<int> (14, 44, 302, 30));
    EXPECT_EQ (search.getViewport().getY(), 44 + 30 + 8);
    // The year fields exist in every mode, so their getters can be called, but they have no parent
    // unless the year mode is on.
    EXPECT_EQ (search.getFromField().getParentComponent(), nullptr);
    EXPECT_EQ (search.getRows().getHeight(), 25 * 26);
    EXPECT_GT (search.getRows().getHeight(), search.getViewport().getHeight());
    EXPECT_EQ (search.getViewport().getBottom(), 384 - 42);
    EXPECT_EQ (search.getDoneButton().getRight(), 330 - 14);
    EXPECT_EQ (search.getClearButton().getX(), 14);
    // The button starts 7 pixels into the 42 pixel footer and, being 24 high, ends 11 pixels above
    // the bottom edge.
    EXPECT_EQ (search.getClearButton().getY(), 384 - 35);
    EXPECT_EQ (search.getClearButton().getHeight(), 24);
}

// A click is resolved from its y alone against the rows shown at that moment, so the same point
// can mean another key once the search has narrowed the list.
TEST (PluginColumnFilterBox, rowsClickToTheirKeys)
{
    PluginColumnFilterBox box ("Maker", makers (4), true, false);
    std::vector<juce::String> picked;
    box.onToggle = [&] (const juce::String& key) { picked.push_back (key); };
    auto& rows = box.getRows();
    // y = 31 falls in row 1, since 31 / 26 rounds down to 1.
    rows.mouseUp (mouseAt (rows, {40, 26 + 5}));
    // y = 103 is the last pixel of row 3, which spans 78 to 103. An off-by-one in the row division
    // would show up here.
    rows.mouseUp (mouseAt (rows, {40, 26 * 3 + 25}));
    rows.mouseUp (mouseAt (rows, {40, 26 * 4 + 1})); // below the last row
    rows.mouseUp (mouseAt (rows, {40, 5}, true));   // end of a drag
    EXPECT_EQ (picked, (std::vector<juce::String> {"maker:Maker 1", "maker:Maker 3"}));

    // The text matches anywhere in an entry, not just at its start: "ker 2" leaves Maker 2 alone.
    type (box.getSearchField(), "ker 2");
    ASSERT_EQ (box.shownEntries().size(), 1u);
    EXPECT_EQ (rows.getHeight(), 26);
    // At y = 5 Maker 0 stood before the search. The click now has to give Maker 2, so the row
    // index must go through the shown entries and not the full list.
    rows.mouseUp (mouseAt (rows, {40, 5}));
    EXPECT_EQ (picked.back(), "maker:Maker 2");
    // Case is ignored, so capitals bring back all four makers.
    type (box.getSearchField(), "MAKER");
    EXPECT_EQ (box.shownEntries().size(), 4u);
    type (box.getSearchField(), "nobody");
    EXPECT_TRUE (box.shownEntries().empty());
    // With no match the rows component shrinks to nothing, and a click still delivered to it must
    // not index into the empty list. The count stays at 3: two clicks before the search and one
    // during it.
    EXPECT_EQ (rows.getHeight(), 0);
    rows.mouseUp (mouseAt (rows, {40, 5}));
    EXPECT_EQ (picked.size(), 3u);
}

// Checks are set by key and counts through a callback that is asked about each entry. Both change
// the stored entries in place, and a recount in search mode may then reorder them.
TEST (PluginColumnFilterBox, checksAndCountsFromOutside)
{
    auto entries = makers (3);
    // This key has no "maker:" prefix. It is the one that the recount below pins to the end.
    entries.push_back ({"maker-unknown", "Maker not known", 1, false});
    PluginColumnFilterBox box ("Maker", std::move (entries), true, false);
    box.setChecked ("maker:Maker 1", true);
    box.setChecked ("maker-unknown", true);
    EXPECT_TRUE (box.getEntries()[1].checked);
    EXPECT_TRUE (box.getEntries()[3].checked);
    box.setChecked ("maker-unknown", false);
    EXPECT_FALSE (box.getEntries()[3].checked);

    // An empty function is accepted and leaves the counts alone: Maker 0 keeps its 3.
    box.recount ({});
    EXPECT_EQ (box.getEntries()[0].count, 3);

    // Highest count first, ties by label ignoring case, the unknown maker last whatever its count.
    box.recount ([] (const PluginColumnFilterEntry& e)
                 { return e.key == "maker-unknown" ? 99 : e.key == "maker:Maker 0" ? 1 : 5; });
    juce::StringArray order;
    for (const auto& e : box.getEntries())
        order.add (e.key + "=" + juce::String (e.count));
    EXPECT_EQ (order.joinIntoString (" "), "maker:Maker 1=5 maker:Maker 2=5 maker:Maker 0=1 maker-unknown=99");
    EXPECT_TRUE (box.getEntries()[0].checked); // checks travel with their entries

    box.clearChecks();
    for (const auto& e : box.getEntries())
        EXPECT_FALSE (e.checked);

    // Outside search mode a recount keeps the order.
    PluginColumnFilterBox plain ("Format", makers (3), false, false);
    // Maker 2 now has by far the highest count but stays at index 2. A fixed list such as the
    // formats must not jump about under the user.
    plain.recount ([] (const PluginColumnFilterEntry& e) { return e.key == "maker:Maker 2" ? 50 : 0; });
    EXPECT_EQ (plain.getEntries()[2].key, "maker:Maker 2");
    EXPECT_EQ (plain.getEntries()[2].count, 50);
}

// Typing reports through onYearsChanged, and only when a field holds a full year or has been
// emptied. Values set from code are not reported.
TEST (PluginColumnFilterBox, typedYearRanges)
{
    PluginColumnFilterBox box ("Newest project", makers (3), false, true);
    std::vector<Years> fired;
    box.onYearsChanged = [&] (std::optional<std::int32_t> from, std::optional<std::int32_t> to)
    { fired.push_back ({from, to}); };
    EXPECT_EQ (box.getFromField().getParentComponent(), &box);
    EXPECT_EQ (box.getSearchField().getParentComponent(), nullptr);

    // Two digits are an unfinished year, so the owner is not told yet.
    type (box.getFromField(), "20");
    EXPECT_TRUE (fired.empty());
    type (box.getFromField(), "2021");
    ASSERT_EQ (fired.size(), 1u);
    EXPECT_TRUE ((fired[0] == Years {2021, std::nullopt}));
    // The half-typed end leaves the count at 1. The range reported last, from 2021 on, still
    // stands.
    type (box.getToField(), "201");
    EXPECT_EQ (fired.size(), 1u);
    // An end before the start swaps the two: 2021 to 2019 is reported as 2019 to 2021, and the
    // fields are rewritten to match. The count rises by one only, so the rewriting itself must not
    // fire again.
    type (box.getToField(), "2019");
    ASSERT_EQ (fired.size(), 2u);
    EXPECT_TRUE ((fired[1] == Years {2019, 2021}));
    EXPECT_EQ (box.getFromField().getText(), "2019");
    EXPECT_EQ (box.getToField().getText(), "2021");
    // An emptied field opens its end of the range and is reported at once, while the other end
    // keeps 2021.
    type (box.getFromField(), "");
    ASSERT_EQ (fired.size(), 3u);
    EXPECT_TRUE ((fired[2] == Years {std::nullopt, 2021}));

    // 999 has too few digits for a year and leaves its field empty, whereas 1000 below is taken.
    box.setYears (999, 2030);
    EXPECT_EQ (box.getFromField().getText(), "");
    EXPECT_EQ (box.getToField().getText(), "2030");
    box.setYears (std::nullopt, 1000);
    EXPECT_EQ (box.getToField().getText(), "1000");
    // Still the three typed events. If setYears fired, an owner that passes its state back to the
    // box would be answered with a new change.
    EXPECT_EQ (fired.size(), 3u);

    PluginColumnFilterBox plain ("Format", makers (1), false, false);
    // Without the year mode the call writes nothing, not even into the fields that have no parent.
    plain.setYears (2020, 2021);
    EXPECT_EQ (plain.getFromField().getText(), "");
}

// Clear reports once through onToggle, with the reserved key "__clear__" in place of an entry's
// key. The owner has to treat that key as a reset of both the checks and the years.
TEST (PluginColumnFilterBox, clearUnchecksEmptiesYearsAndFires)
{
    PluginColumnFilterBox box ("Installed on", makers (3), false, true);
    std::vector<juce::String> picked;
    int yearEvents = 0;
    box.onToggle = [&] (const juce::String& key) { picked.push_back (key); };
    box.onYearsChanged = [&] (auto, auto) { ++yearEvents; };
    // With nothing ticked or typed Clear still reports, so it does not depend on there being
    // something to clear.
    box.getClearButton().onClick();
    EXPECT_EQ (picked, (std::vector<juce::String> {"__clear__"}));

    box.setChecked ("maker:Maker 0", true);
    box.setYears (2001, 2002);
    box.getClearButton().onClick();
    EXPECT_EQ (picked.size(), 2u);
    EXPECT_FALSE (box.getEntries()[0].checked);
    EXPECT_EQ (box.getFromField().getText(), "");
    EXPECT_EQ (box.getToField().getText(), "");
    // The years were emptied without a year event. An owner that listens to onYearsChanged alone
    // would miss the reset.
    EXPECT_EQ (yearEvents, 0);
    box.getDoneButton().onClick(); // no call-out box around it: nothing happens
    EXPECT_EQ (picked.size(), 2u);
}

// Row positions are taken from the viewport, so the samples follow the list if the title block
// changes. Row 1 starts 26 pixels below row 0.
TEST (PluginColumnFilterBox, tickedRowIsDrawnInTheAccent)
{
    PluginColumnFilterBox box ("Format", makers (3), false, false);
    box.setChecked ("maker:Maker 1", true);
    // The tick is set before the snapshot because the image is a fixed copy: a later change to the
    // box would not show in it.
    const auto image = snapshotSaved (box, "plugin-column-filter");
    const auto rows = box.getViewport().getBounds().getPosition();
    // Row 1 is ticked: accent fill and box; row 0 plain.
    EXPECT_TRUE (pixels::near (image.getPixelAt (rows.x + 24, rows.y + 26 + 3), 0xff2a1f10));
    EXPECT_TRUE (pixels::near (image.getPixelAt (rows.x + 24, rows.y + 3), 0xff212429));
    // The box outline and tick of the ticked row; the plain row's box has no accent.
    EXPECT_GT (pixels::countNear (image, 0xffff8c00, {rows.x + 4, rows.y + 26 + 5, 16, 16}, 40), 8);
    // The same 16 pixel square, one row higher. It is centred in the 26 pixel row, with 5 pixels
    // above and below.
    EXPECT_EQ (pixels::countNear (image, 0xffff8c00, {rows.x + 4, rows.y + 5, 16, 16}, 40), 0);
    EXPECT_GT (pixels::countNear (image, 0xff454b56, {rows.x + 4, rows.y + 5, 16, 16}, 40), 8);
    // The first pixel line of the footer, 42 above the bottom edge, is a divider.
    EXPECT_TRUE (pixels::near (image.getPixelAt (100, box.getHeight() - 42), 0xff333840));
    // The title is looked for as a handful of light pixels in its area, so the check does not
    // depend on exact glyph shapes.
    EXPECT_GT (pixels::countNear (image, 0xffe6e8ea, {14, 14, 200, 22}, 30), 5);
}
} // namespace sarnik
