// The Music DNA tab's views without a window: the card grid and chart sizes, the
// axis steps of the history, the filter column's sections and summaries, the
// year and folder pickers, the tab's layout states, the years box and the
// describe panel, driven through their setters and mouse handlers.

#include "Tests/UI/ViewShots.h"
#include "UI/MusicDna/MusicDnaDescribe.h"
#include "UI/MusicDna/MusicDnaTab.h"
#include "UI/MusicDna/MusicDnaUndated.h"
#include "UI/Look/SarnikLookAndFeel.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
// Builds a single left click at p, given in c's own coordinates. The press position equals the
// current one and the drag flag is false, so a handler called directly with it sees a plain click.
juce::MouseEvent mouseAt (juce::Component& c, juce::Point<int> p)
{
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p.toFloat(),
                             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                             juce::MouseInputSource::defaultPressure, 0, 0, 0, 0, &c, &c, {}, p.toFloat(), {}, 1, false);
}

// The group is an index into the headings passed to setCards; trend and list are indices into the
// overview's sections, and -1 means that the card has none.
DnaCard cardIn (std::size_t group, int trend = -1, int list = -1)
{
    DnaCard card;
    card.title = "Tempo";
    card.value = "120 BPM";
    card.group = group;
    card.trendSection = trend;
    card.listSection = list;
    return card;
}

// Nothing is selected here. The three entries give the filter column its 3 * 28 px of DAW rows,
// and the tests reach them by position: 0 ableton, 1 bitwig, 2 reaper.
DnaFilterChoices threeDaws()
{
    DnaFilterChoices choices;
    choices.dawChoices = {{"ableton", 4, false}, {"bitwig", 2, false}, {"reaper", 1, false}};
    return choices;
}
} // namespace

TEST (MusicDnaCardsLayout, columnsFollowTheWidthAndGroupsWrap)
{
    // Pairs on both sides of the two thresholds: the third column comes at exactly 560 px and the
    // fifth at 1100.
    const struct
    {
        int width, columns;
    } steps[] = {{559, 2}, {560, 3}, {1099, 3}, {1100, 5}};
    for (const auto& c : steps)
        EXPECT_EQ (MusicDnaCards::columnsFor (c.width), c.columns) << c.width;

    // Two columns at 559: the third card of group 0 opens a row 83 px lower; group 1 follows
    // 83 px after its last row and its heading; a card of no group is not laid out.
    MusicDnaCards cards;
    // There are two headings, so the card with group 7 points past them.
    cards.setCards ({cardIn (0), cardIn (0), cardIn (0), cardIn (1), cardIn (7)}, {"Your sound", "How you work"});
    const auto areas = cards.layoutCards (559);
    // Integer division: 549 / 2 = 274. The second card then starts at 284, after a gap of 10, and
    // ends at 558, inside the 559 px.
    const int cardWidth = (559 - 20 + 10) / 2;
    EXPECT_EQ (areas[0], juce::Rectangle<int> (0, 24, cardWidth, 73));
    EXPECT_EQ (areas[1], juce::Rectangle<int> (cardWidth + 10, 24, cardWidth, 73));
    // 107 is the heading's 24 plus one card of 73 and the gap of 10.
    EXPECT_EQ (areas[2], juce::Rectangle<int> (0, 107, cardWidth, 73));
    EXPECT_EQ (areas[3], juce::Rectangle<int> (0, 107 + 83 + 24, cardWidth, 73));
    EXPECT_TRUE (areas[4].isEmpty());
    // The last card of group 1 starts at 214 and ends at 287, which is the whole height: the card
    // without a group adds nothing to it.
    EXPECT_EQ (cards.preferredHeight (559), areas[3].getBottom());

    // The selection survives new cards while it stays within them, else it becomes 0.
    cards.setSelected (3);
    cards.setCards ({cardIn (0), cardIn (0)}, {"Your sound"});
    EXPECT_EQ (cards.selectedIndex(), 0);
    cards.setCards ({}, {});
    // With no cards there is nothing to select, so the index is -1 and not the 0 used as the
    // fallback above.
    EXPECT_EQ (cards.selectedIndex(), -1);
    EXPECT_EQ (cards.preferredHeight (800), 0);
}

TEST (MusicDnaCardsLayout, aLongDetailLineIsWrappedInsideItsCard)
{
    // Three columns at the smallest window: a sentence too long for the room beside
    // "Details" makes its row higher, by the lines it takes at the card's width.
    auto longDetail = cardIn (0);
    longDetail.detailLine = "Detected from clip, track and folder names and from the notes. A missing type does not "
                            "mean it is not used.";
    auto shortDetail = cardIn (0);
    shortDetail.detailLine = "Median of 41 songs";
    MusicDnaCards cards;
    // The long card stands in the middle of the first row, between a short detail line and none at
    // all, so both neighbours must take over its height. The fourth card starts a row of its own
    // and must stay at 73.
    cards.setCards ({shortDetail, longDetail, cardIn (0), shortDetail}, {"Your sound"});
    const int width = 600;
    const auto areas = cards.layoutCards (width);
    const int cardWidth = areas[0].getWidth();
    // 0 means that the line fits beside "Details" and the card needs no extra room.
    EXPECT_EQ (MusicDnaCards::wrappedDetailHeight (shortDetail.detailLine, cardWidth), 0);
    const int extra = MusicDnaCards::wrappedDetailHeight (longDetail.detailLine, cardWidth);

    // Measures the sentence a second time with JUCE's own layout, in an 11 px font and 20 px
    // narrower than the card, so that the height does not just confirm itself.
    juce::AttributedString text;
    text.setWordWrap (juce::AttributedString::byWord);
    text.append (longDetail.detailLine, uiFont (11.0f, false));
    juce::TextLayout lines;
    lines.createLayout (text, (float) cardWidth - 20.0f);
    EXPECT_GE (lines.getNumLines(), 3);
    // At least, not equal: the card may add spacing around the lines, but less than their height
    // would cut the text.
    EXPECT_GE ((float) extra, lines.getHeight()) << "every line of the sentence inside the card";
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (areas[(size_t) i].getHeight(), 73 + extra) << "the row of the long line, card " << i;
    EXPECT_EQ (areas[3], juce::Rectangle<int> (0, 24 + 73 + extra + 10, cardWidth, 73)) << "the next row as before";
}

TEST (MusicDnaCardsLayout, aCutValueShowsWholeOnHover)
{
    // Three cards at the smallest window: a plugin name too long for its card is cut there and
    // whole in the tooltip; a card whose texts fit tells nothing.
    auto longValue = cardIn (0);
    longValue.value = "Omnisphere 2 Keyscape Edition (Spectrasonics)";
    auto fits = cardIn (0);
    fits.value = "Operator";
    MusicDnaCards cards;
    cards.setSize (600, 400);
    cards.setCards ({fits, longValue, cardIn (0)}, {"Your sound"});
    // The same width as in setSize, so that the centres taken from these areas hit the cards as
    // the component lays them out.
    const auto areas = cards.layoutCards (600);
    EXPECT_EQ (cards.tooltipAt (areas[0].getCentre()), "");
    EXPECT_EQ (cards.tooltipAt (areas[1].getCentre()), longValue.value);
}

TEST (MusicDnaBarsLayout, heightsAndColours)
{
    // Each section is a copy of the one before plus one feature, so the differences between the
    // heights below belong to that feature.
    DnaListSection rowsOnly;
    rowsOnly.rows.resize (4);
    DnaListSection withColumns = rowsOnly;
    withColumns.periodColumns.resize (2);
    DnaListSection withNote = withColumns;
    withNote.note = "Counted per song";
    DnaListSection matrix = withNote;
    matrix.pluginGroups = {{"Instruments", {{}, {}}}, {"DAW devices", {{}}}};
    // Period columns add 162 px, and a note turns the closing 66 into 96. Plugin groups replace
    // the rows and the columns, although the section still holds both: three plugins, two groups
    // and one more line at 20 px make 120, plus 96 is 216.
    const struct
    {
        const DnaListSection* chart;
        int height;
    } heights[] = {{&rowsOnly, 80 + 66}, {&withColumns, 80 + 162 + 66}, {&withNote, 80 + 162 + 96},
                   {&matrix, 20 * (1 + 3 + 2) + 96}};
    // One view takes the four sections in turn, so anything left over from the previous section
    // would show as a wrong height.
    MusicDnaBarsView view;
    for (const auto& c : heights)
    {
        view.setData (*c.chart);
        EXPECT_EQ (view.preferredHeight (500), c.height);
    }

    // The DAW key decides first: flstudio keeps its own colour although its row is highlighted,
    // and an unknown key gets a grey. The highlight counts when the key is empty, orange with it
    // and a muted blue-grey without.
    const struct
    {
        const char* daw;
        bool highlight;
        juce::uint32 colour;
    } colours[] = {{"ableton", false, 0xffe8eaed}, {"flstudio", true, 0xfff2b633}, {"nosuchdaw", false, 0xff8b9099},
                   {"", true, 0xffff8c00}, {"", false, 0xff7a8494}};
    for (const auto& c : colours)
    {
        DnaListRow row;
        row.dawKey = c.daw;
        row.highlight = c.highlight;
        EXPECT_EQ (dnaBarColour (row).getARGB(), c.colour) << c.daw;
    }
}

TEST (MusicDnaHistoryAxis, stepsLabelsAndHeight)
{
    // In each case the two ends are whole multiples of the step that enclose the values: 60..180
    // with step 50 runs from 50 to 200, and 0.2..0.9 with step 0.2 runs from 0.2 to 1.0.
    const struct
    {
        double smallest, largest, step, bottom, top;
    } axes[] = {{0, 10, 2.5, 0, 10}, {60, 180, 50, 50, 200}, {0.2, 0.9, 0.2, 0.2, 1.0}, {0, 100, 25, 0, 100}};
    for (const auto& c : axes)
    {
        const auto axis = MusicDnaHistoryView::axisFor (c.smallest, c.largest);
        EXPECT_DOUBLE_EQ (axis.step, c.step) << c.smallest << ".." << c.largest;
        // The ends are compared with a tolerance, because multiples of a step such as 0.2 are not
        // exact in binary.
        EXPECT_NEAR (axis.bottom, c.bottom, 1e-9);
        EXPECT_NEAR (axis.top, c.top, 1e-9);
    }
    // All values equal: a tiny step, and both ends read as the value.
    const auto same = MusicDnaHistoryView::axisFor (7, 7);
    // The step shrinks instead of becoming 0 by a fixed rule, and the labels round so far that the
    // difference between the two ends disappears.
    EXPECT_LT (same.step, 1e-5);
    EXPECT_EQ (MusicDnaHistoryView::gridLabel (same.bottom), "7");
    EXPECT_EQ (MusicDnaHistoryView::gridLabel (same.top), "7");
    // Labels carry as many decimals as the value needs: 120.0 loses its point, 0.25 keeps both
    // digits.
    for (const auto& [value, text] : std::vector<std::pair<double, const char*>>{{2.5, "2.5"}, {120.0, "120"}, {7.5, "7.5"}, {0.25, "0.25"}})
        EXPECT_EQ (MusicDnaHistoryView::gridLabel (value), text);

    DnaTrendSection series;
    series.testLines = {"a", "b"};
    series.periodRows.resize (3);
    MusicDnaHistoryView view;
    view.setSeries (series);
    // The upper part is 36 + 60 + 68 = 164, above its minimum of 90. The chart part is 362 less
    // the 60 px of the missing strip, so the view asks for 466.
    EXPECT_EQ (view.preferredHeight (0), std::max (90, 36 + 60 + 68) + 362 - 60);
    EXPECT_FALSE (view.setYearsButton().isVisible()) << "no set-years text";
    view.setSize (800, view.preferredHeight (800));
    EXPECT_EQ (view.chartArea().getY(), 66) << "without the strip the chart moves up";
    EXPECT_TRUE (view.stripArea().isEmpty());
    series.hasBox = true;
    series.undatedNote = "2 songs have no reliable year.";
    // No setSize follows, so the chart's move from 66 to 126 comes from the new series alone. It
    // is the same 60 px that the preferred height gains.
    view.setSeries (series);
    EXPECT_EQ (view.preferredHeight (0), 164 + 362);
    EXPECT_TRUE (view.setYearsButton().isVisible());
    EXPECT_EQ (view.chartArea().getY(), 126);
    // Half of the 800 px less 6 is 394, and 12 more is 406, where the button starts.
    EXPECT_EQ (view.setYearsButton().getX(), 800 / 2 - 6 + 12) << "beside the \"Why?\" block";
}

TEST (MusicDnaSummaryRows, heightsOfStatesAndTheYearsRow)
{
    MusicDnaSummaryBox box;
    // State 0 hides the box by asking for no height. State 9 is not among the states used here
    // otherwise and gets the same 44 px notice row as 1 and 3.
    for (const auto& [state, height] : std::vector<std::pair<int, int>>{{0, 0}, {1, 44}, {3, 44}, {9, 44}})
    {
        MusicDnaSummaryView summary;
        summary.state = state;
        summary.notice = "A long text that does not change the height of the box at all";
        box.setSummary (summary);
        EXPECT_EQ (box.preferredHeight (400), height) << state;
    }
    // A new headline collapses the box; the same one keeps the reader's choice.
    MusicDnaSummaryView described;
    // State 2 is the one with a headline and paragraphs; its height follows the text, so the test
    // asks just for more than the 66 px of 52 + 14.
    described.state = 2;
    described.headline = "Steady tempo";
    described.paragraphs = {"One paragraph."};
    box.setSize (400, 200);
    box.setSummary (described);
    const int collapsed = box.preferredHeight (400);
    EXPECT_GT (collapsed, 52 + 14);
    // Without a window nothing calls paint, so the test paints into an image before it asks for
    // the link's bounds. The temporary Graphics lives to the end of the statement, which is long
    // enough for the call.
    box.paint (*std::make_unique<juce::Graphics> (juce::Image (juce::Image::ARGB, 400, 200, true)));
    // Stops the test here when there is no link, since the click below needs a point inside it.
    ASSERT_FALSE (box.linkBounds().isEmpty());
    int changes = 0;
    box.onHeightChanged = [&] { ++changes; };
    // The click changes the height the box asks for, so a parent has to lay it out again; the box
    // reports that once through onHeightChanged.
    box.mouseUp (mouseAt (box, box.linkBounds().getCentre()));
    EXPECT_TRUE (box.isExpanded());
    EXPECT_EQ (changes, 1);
    // Setting an equal summary is what a refresh does; it must not close what the reader has
    // opened.
    box.setSummary (described);
    EXPECT_TRUE (box.isExpanded());
    described.headline = "Faster every year";
    box.setSummary (described);
    EXPECT_FALSE (box.isExpanded());

    // Without a text the row asks for 0 px and hides itself, so the tab can place it without a
    // special case.
    MusicDnaYearsRow row;
    EXPECT_EQ (row.preferredHeight (600), 0);
    EXPECT_FALSE (row.isVisible());
    row.setText ("3 songs have no reliable year.");
    EXPECT_EQ (row.preferredHeight (2000), 48);
    // 2000 characters need far more than three lines at 600 px, so the height stops at its limit
    // of 70.
    row.setText (juce::String::repeatedString ("word ", 400));
    EXPECT_EQ (row.preferredHeight (600), 70) << "four lines count as three";
}

TEST (MusicDnaFilterColumn, sectionsSummariesAndClicks)
{
    MusicDnaFilterBar bar;
    // One counter for all six callbacks, so a check for 0 also catches an event from a section the
    // test did not touch.
    int events = 0;
    juce::String toggled;
    bar.onDawToggled = [&] (const juce::String& key) { toggled = key; ++events; };
    bar.onDawsCleared = [&] { ++events; };
    bar.onFiltersCleared = [&] { ++events; };
    bar.onFoldersChanged = [&] (const juce::StringArray&) { ++events; };
    bar.onYearRangeChanged = [&] (std::optional<int>, std::optional<int>) { ++events; };
    bar.onFavoritesOnlyChanged = [&] (bool) { ++events; };
    bar.setSize (250, 900);
    bar.setChoices (threeDaws());
    EXPECT_EQ (events, 0) << "new choices fire no filter event";
    // Measured with the DAW section open and used as the base for the closed height below.
    const int open = bar.preferredHeight (250);
    // The first section takes 84 px and 28 for each of its three rows, so the second header starts
    // at 168.
    EXPECT_EQ (bar.sectionHeader (1).getY(), 84 + 3 * 28) << "three DAW rows";

    // Clear without a filter does nothing; the right end of an inactive header toggles it.
    bar.mouseUp (mouseAt (bar, bar.clearBounds().getCentre()));
    // x = 245 lies where an active section has its cross. No DAW is selected yet, so the click
    // falls through to the header and closes the section without an event.
    bar.mouseUp (mouseAt (bar, {245, bar.sectionHeader (0).getCentreY()}));
    EXPECT_EQ (events, 0);
    EXPECT_FALSE (bar.isExpanded (0));
    EXPECT_EQ (bar.preferredHeight (250), open - 3 * 28) << "the DAW block is 84 closed, 168 open";
    bar.mouseUp (mouseAt (bar, {100, bar.sectionHeader (0).getCentreY()}));
    // The rows are needed for the next click, so the test stops if the section did not open again.
    ASSERT_TRUE (bar.isExpanded (0));
    bar.mouseUp (mouseAt (bar, bar.dawRows()[1].getCentre()));
    EXPECT_EQ (toggled, "bitwig");

    // Either end may be open. Two equal years are still written as a range, and no year at all
    // reads "Any".
    const struct
    {
        std::optional<int> from, until;
        const char* summary;
    } years[] = {{2019, 2023, "2019-2023"}, {2020, 2020, "2020-2020"}, {2020, {}, "from 2020"}, {{}, 2018, "until 2018"},
                 {{}, {}, "Any"}};
    for (const auto& c : years)
    {
        auto choices = threeDaws();
        // The summary is built from the limits and not from the years on offer: 2019 and 2020 are
        // not in this list but appear in the expected texts.
        choices.yearChoices = {{2018, 3}, {2023, 1}};
        choices.fromYear = c.from;
        choices.untilYear = c.until;
        bar.setChoices (choices);
        EXPECT_EQ (bar.sectionSummary (2), c.summary);
    }

    auto choices = threeDaws();
    EXPECT_EQ (bar.sectionSummary (0), "Any");
    // One selected DAW is shown by its display name, "REAPER" for the key "reaper"; from two on,
    // the summary is a count.
    choices.dawChoices[2].selected = true;
    choices.folderChoices = {{"/m/a", "Album", 3, true}, {"/m/b", "", 1, false}};
    // Set by the caller together with the selections. It is off in the first part of the test,
    // where the Clear click did nothing.
    choices.filterOn = true;
    bar.setChoices (choices);
    EXPECT_EQ (bar.sectionSummary (0), "REAPER");
    EXPECT_EQ (bar.sectionSummary (1), "Album");
    choices.dawChoices[0].selected = true;
    bar.setChoices (choices);
    EXPECT_EQ (bar.sectionSummary (0), "2 selected");
    // An active section's cross clears it; Clear now works.
    events = 0;
    // Now that DAWs are selected, the right end of the header is the cross: it reports one event
    // and leaves the section open. Clear reports the second one.
    bar.mouseUp (mouseAt (bar, {240, bar.sectionHeader (0).getCentreY()}));
    bar.mouseUp (mouseAt (bar, bar.clearBounds().getCentre()));
    EXPECT_EQ (events, 2);
    EXPECT_TRUE (bar.isExpanded (0));

    // A note that fits on one line still takes 16 px and a gap of 2.
    const int withoutNotes = bar.preferredHeight (250);
    bar.setNotes ({"Short."});
    EXPECT_EQ (bar.preferredHeight (250), withoutNotes + 18);
}

TEST (MusicDnaYearChooser, fieldsBarsAndClicks)
{
    MusicDnaYearPicker picker;
    std::vector<std::pair<std::optional<int>, std::optional<int>>> reported;
    picker.onRangeChanged = [&] (std::optional<int> a, std::optional<int> b) { reported.emplace_back (a, b); };
    // No years at all: the picker keeps 40 px and leaves out the bars, which bring it to 106
    // below.
    picker.setData ({}, {}, {}, {});
    EXPECT_EQ (picker.preferredHeight (250), 40);
    picker.setData ({{2015, 2}, {2018, 4}}, {}, {}, {});
    picker.setSize (250, picker.preferredHeight (250));
    EXPECT_EQ (picker.preferredHeight (250), 106);
    // Two years were given, but the axis is continuous: 2015 to 2018 makes four bars, with 2016
    // and 2017 filled in as empty.
    ASSERT_EQ (picker.years().size(), 4u);
    // A year without songs keeps a bar of 1 px. The others scale to the largest count: 4 songs
    // take the full 44 px, 2 songs take 2 / 4 of that, 22.
    EXPECT_EQ (picker.barRect (1).getHeight(), 1.0f);
    EXPECT_EQ (picker.barRect (2).getHeight(), 1.0f);
    EXPECT_FLOAT_EQ (picker.barRect (3).getHeight(), 44.0f);
    EXPECT_FLOAT_EQ (picker.barRect (0).getHeight(), 22.0f);
    EXPECT_TRUE (reported.empty()) << "new data fire nothing";

    // Years run from 1900 to 2100, both included, and an empty field leaves its end open. When the
    // range is reversed, as in 2020 to 2010, the error goes to the field edited last. A field in
    // error keeps the range from being reported.
    const struct
    {
        const char *from, *until;
        bool fromEdited, fromError, untilError, reports;
        std::optional<int> a, b;
    } fields[] = {{"1899", "", true, true, false, false, {}, {}},  {"", "2101", false, false, true, false, {}, {}},
                  {"1900", "2100", true, false, false, true, 1900, 2100}, {"2020", "2010", true, true, false, false, {}, {}},
                  {"2020", "2010", false, false, true, false, {}, {}},    {"", "2010", false, false, false, true, {}, 2010}};
    for (const auto& c : fields)
    {
        reported.clear();
        // Set without a change message, so that commitFields is the one thing that can report.
        picker.fromEditor().setText (c.from, false);
        picker.untilEditor().setText (c.until, false);
        picker.commitFields (c.fromEdited);
        EXPECT_EQ (picker.fromInError(), c.fromError) << c.from << " " << c.until;
        EXPECT_EQ (picker.untilInError(), c.untilError) << c.from << " " << c.until;
        // Also guards the access to reported[0] below.
        ASSERT_EQ (reported.size(), c.reports ? 1u : 0u) << c.from << " " << c.until;
        if (c.reports)
        {
            EXPECT_TRUE (reported[0].first == c.a && reported[0].second == c.b);
        }
    }

    // Bars 2015..2018 in 218 px: a plain click on 2018 extends a single-year range, and
    // starts a new one otherwise.
    const auto barAt = [&] (int year) {
        // Bars are indexed from the first year, 2015. The y comes from the whole bar area, because
        // the bar of an empty year is just 1 px high.
        const auto r = picker.barRect (year - 2015);
        return juce::Point<int> ((int) r.getCentreX(), picker.barArea().getCentreY());
    };
    EXPECT_EQ (picker.yearAt (barAt (2017).x), 2017);
    // Positions outside the bars are clamped to the first and the last year, so a drag past the
    // edge still gives a valid one.
    EXPECT_EQ (picker.yearAt (-50), 2015);
    EXPECT_EQ (picker.yearAt (5000), 2018);
    // From 2016-2016 the click on 2018 gives 2016-2018. From 2016-2017, which already spans two
    // years, it gives 2018-2018.
    for (const auto& [start, end, result] : std::vector<std::tuple<int, int, std::pair<int, int>>>{
             {2016, 2016, {2016, 2018}}, {2016, 2017, {2018, 2018}}})
    {
        picker.setData ({{2015, 2}, {2018, 4}}, {}, start, end);
        reported.clear();
        // Press and release on the same bar make a plain click. Both handlers run, yet the range
        // is reported once.
        picker.mouseDown (mouseAt (picker, barAt (2018)));
        picker.mouseUp (mouseAt (picker, barAt (2018)));
        ASSERT_EQ (reported.size(), 1u);
        EXPECT_EQ (picker.from(), result.first);
        EXPECT_EQ (picker.until(), result.second);
    }
}

TEST (MusicDnaFolderChooser, searchAppearsAfterFiveNamedFolders)
{
    MusicDnaFolderPicker picker;
    picker.setSize (250, 400);
    std::vector<DnaFolderChoice> folders;
    // Five folders are the most that go without a search field. The third has 9 songs and the
    // others 1, which shows both the order by count and the stable order of equals.
    for (int i = 0; i < 5; ++i)
        folders.push_back ({"/music/f" + juce::String (i), "Folder " + juce::String (i), i == 2 ? 9 : 1, false});
    picker.setFolders (folders);
    EXPECT_FALSE (picker.searching());
    ASSERT_EQ (picker.chipList().size(), 5u);
    EXPECT_EQ (picker.chipList()[0].label, "Folder 2") << "most songs first";
    EXPECT_EQ (picker.chipList()[1].label, "Folder 0") << "equal counts keep the list order";

    // Nine more make fourteen named folders, and the search appears. The unnamed one is selected
    // and has the most songs.
    for (int i = 5; i < 14; ++i)
        folders.push_back ({"/music/g" + juce::String (i), "Group " + juce::String (i), 2, false});
    folders.push_back ({"/music/unnamed/Beats", "", 50, true});
    picker.setFolders (folders);
    EXPECT_TRUE (picker.searching());
    EXPECT_FALSE (picker.mostUsedArea().isEmpty());
    // The selected folder does not use up one of the five places for the most used.
    ASSERT_EQ (picker.chipList().size(), 6u) << "the selected one and the five largest";
    EXPECT_EQ (picker.chipList()[0].label, "Beats") << "an unnamed selected folder shows its last component";
    EXPECT_EQ (picker.selectedName(), "Beats");

    // The editor reports its changes later, from the message loop; the test calls it at once.
    picker.search().setText ("o", false);
    picker.search().onTextChange();
    // "o" occurs in "Folder" and in "Group", five and nine times, but not in "Beats". The list
    // stops at eight of the fourteen.
    EXPECT_EQ (picker.matchList().size(), 8u) << "fourteen matches, eight listed";
    // While a query is set, the suggestions go and the selected folder stays as a chip.
    EXPECT_EQ (picker.chipList().size(), 1u);
    juce::StringArray chosen;
    picker.onSelectionChanged = [&] (const juce::StringArray& paths) { chosen = paths; };
    // The matches start 4 px below the field in rows of 28 px; the click goes to the middle of the
    // first one, which is Folder 2 with its 9 songs.
    const int rowsTop = picker.search().getBottom() + 4;
    picker.mouseUp (mouseAt (picker, {60, rowsTop + 28 * 0 + 14}));
    // The full selection is reported, not just the new folder, and not in the order of choosing:
    // "Beats" was selected first and comes second.
    EXPECT_EQ (chosen, juce::StringArray ({"/music/f2", "/music/unnamed/Beats"}));
    EXPECT_EQ (picker.search().getText(), "o") << "the query stays";
    EXPECT_EQ (picker.chipList().size(), 2u);
}

TEST (MusicDnaTabLayout, statesWidthsAndDetailViews)
{
    MusicDnaTab tab;
    tab.setBounds (0, 0, 1100, 700);
    tab.setSideWidth (100);
    // The width is clamped to 190..420 when it is set from code, the same limits that the divider
    // gets below.
    EXPECT_EQ (tab.sideWidthNow(), 190);
    tab.setSideWidth (1000);
    EXPECT_EQ (tab.sideWidthNow(), 420);
    // Puts the width back between the limits, so that the first drag has somewhere to go.
    tab.setSideWidth (250);
    // Dragging the divider stops at the limits; its end reports the width once.
    std::vector<int> stored;
    tab.onSideWidthChanged = [&] (int width) { stored.push_back (width); };
    tab.divider().onDrag (-500);
    EXPECT_EQ (tab.sideWidthNow(), 190);
    // Two drags past the upper limit stay at 420, and neither of them reports; the list holds a
    // single entry after the end of the drag.
    tab.divider().onDrag (300);
    tab.divider().onDrag (300);
    tab.divider().onDragEnd();
    EXPECT_EQ (stored, std::vector<int> ({420}));
    tab.setSideWidth (250);

    tab.setLoading (true);
    const double start = tab.loadingStart();
    // The clock has moved on, so that a restart would show.
    const auto movedOn = juce::Time::getMillisecondCounterHiRes() + 1.0;
    // Waits at least a millisecond of the clock that the fade-in is measured with. Without it a
    // restarted fade could get the same start time and pass unnoticed.
    while (juce::Time::getMillisecondCounterHiRes() < movedOn)
        juce::Thread::yield();
    tab.setLoading (true);
    EXPECT_EQ (tab.loadingStart(), start) << "the fade-in does not restart";
    EXPECT_FALSE (tab.exportReport().isVisible());

    DnaOverview overview;
    overview.headline = "Your Music DNA";
    overview.groups = {"Your sound"};
    // The three cards cover the choice of the detail view: the first has both sections, the second
    // names trend section 5 where just one exists, the third has none.
    overview.cards = {cardIn (0, 0, 0), cardIn (0, 5, 0), cardIn (0)};
    overview.trendSections.resize (1);
    overview.listSections.resize (1);
    overview.filterLine = "All projects: 3 songs from 3 projects.";
    tab.setFigures (overview);
    // New figures end the loading state on their own; nobody calls setLoading (false).
    EXPECT_FALSE (tab.isLoading());
    EXPECT_TRUE (tab.exportReport().isVisible());
    EXPECT_EQ (tab.filterScroller().getWidth(), 250);
    EXPECT_TRUE (tab.historyView().isVisible()) << "the trend section wins over the list";
    EXPECT_FALSE (tab.barsView().isVisible());
    EXPECT_FALSE (tab.yearsRow().isVisible()) << "no undated songs";
    EXPECT_EQ (tab.cardView().getY(), 0) << "no description, no years row: the cards at the top";
    // Trend index 5 is out of range, so the tab falls back to the card's list section.
    tab.selectCard (1);
    EXPECT_TRUE (tab.barsView().isVisible());
    tab.selectCard (2);
    EXPECT_FALSE (tab.barsView().isVisible());
    EXPECT_FALSE (tab.historyView().isVisible());
    // With neither detail view shown, the footnote moves up to 20 px below the cards.
    EXPECT_EQ (tab.footnoteBounds().getY(), tab.cardView().getBottom() + 8 + 12);

    // The selected card survives new figures only while it exists.
    overview.cards.resize (2);
    overview.undatedNote = "1 song has no reliable year. Set it to see how your music changed over time.";
    tab.setFigures (overview);
    EXPECT_EQ (tab.cardView().selectedIndex(), 0);
    EXPECT_TRUE (tab.yearsRow().isVisible());
    EXPECT_EQ (tab.cardView().getY(), tab.yearsRow().getBottom() + 12);

    // A long status moves the buttons below the title; a narrow window leaves no filter column.
    const int titleRowButtons = tab.describe().getY();
    tab.setDescribeStatus (juce::String::repeatedString ("4 left ", 80));
    EXPECT_GT (tab.describe().getY(), titleRowButtons);
    EXPECT_EQ (tab.describe().getY(), tab.exportReport().getY());
    // The stored side width is still 250, but at this window width the column gets none of it, so
    // the cards keep the room.
    tab.setBounds (0, 0, 48 + 375 + tab.bodyScroller().getScrollBarThickness(), 600);
    EXPECT_EQ (tab.filterScroller().getWidth(), 0);

    tab.showMessage ("Music DNA could not be read. Details are in the log.");
    EXPECT_FALSE (tab.exportReport().isVisible());
    // A message replaces the figures, it does not cover them: the tab holds no cards afterwards
    // and there is nothing to export.
    EXPECT_TRUE (tab.shown().cards.empty());
}

TEST (MusicDnaYearsBox, filterSortSelectionAndEdits)
{
    const auto row = [] (const char* name, const char* folder, const char* year, int kind, const char* fileYear) {
        DnaSongYearRow r;
        r.name = name;
        r.folderName = folder;
        r.yearText = year;
        r.yearKind = kind;
        r.fileYearText = fileYear;
        r.firstUid = juce::String ("uid-") + name;
        // Two versions of one song. A year set on the row has to reach both uids, which the last
        // check of this test relies on.
        r.versionUids = {r.firstUid, r.firstUid + "-2"};
        r.sourceFormat = "ableton";
        return r;
    };
    MusicDnaUndatedPanel empty ({});
    // Without undated songs the box opens on filter 0, which lists every song; otherwise it opens
    // on 1.
    EXPECT_EQ (empty.chosenFilter(), 0);
    EXPECT_EQ (empty.list().getHeight(), 28);
    // Selecting all in an empty list selects nothing and must not fail.
    empty.list().toggleAllVisible();
    EXPECT_EQ (empty.list().selectedCount(), 0);

    MusicDnaUndatedPanel box ({row ("Song 10", "B", "2020", 0, "2019"), row ("song 9", "A", "", 3, "2021"),
                               row ("Alpha", "C", "2018", 3, ""), row ("Beta", "A", "2018", 1, "2018")});
    EXPECT_EQ (box.chosenFilter(), 1) << "undated songs exist";
    // The two are "song 9" and "Alpha", both of kind 3. Alpha counts although it shows the year
    // 2018: the kind decides, not the text.
    EXPECT_EQ (box.filterButton (1).getButtonText(), "No reliable year (2)");
    auto& list = box.list();
    ASSERT_EQ (list.visibleRows().size(), 2u);
    box.chooseFilter (0);
    const auto names = [&] {
        juce::StringArray n;
        for (const auto& r : list.visibleRows())
            n.add (r.name);
        return n.joinIntoString (",");
    };
    EXPECT_EQ (names(), "Alpha,Beta,song 9,Song 10") << "natural order, case ignored";
    // Sorting by the column already in use turns its order round; column 0 is the name.
    list.setSort (0);
    EXPECT_EQ (names(), "Song 10,song 9,Beta,Alpha");
    list.setSort (3);
    EXPECT_EQ (names(), "song 9,Alpha,Beta,Song 10") << "empty year first; equal years by name";
    list.setSort (3);
    // The years are reversed but equal ones are not: Alpha still stands before Beta, as ties stay
    // in ascending name order.
    EXPECT_EQ (names(), "Song 10,Alpha,Beta,song 9");

    std::vector<std::vector<HandYearEntry>> reports;
    box.onYearsSet = [&] (const std::vector<HandYearEntry>& changes) { reports.push_back (changes); };
    // Filter 0 is on, so this selects all four songs.
    list.toggleAllVisible();
    EXPECT_TRUE (box.useFileDate().isEnabled());
    // Songs are selected, but the year field is still empty.
    EXPECT_FALSE (box.setForSelection().isEnabled());
    // 1950 is the earliest year accepted, and the year after next is rejected. That one is taken
    // from the clock, so the test holds in later years too.
    for (const auto& [text, valid] : std::vector<std::pair<juce::String, bool>>{
             {"1949", false}, {"1950", true}, {"195", false}, {juce::String (juce::Time::getCurrentTime().getYear() + 2), false}})
    {
        box.yearField().setText (text, false);
        box.yearField().onTextChange();
        EXPECT_EQ (box.setForSelection().isEnabled(), valid) << text;
    }
    // Both buttons act on the same selection, which survives the first report. Songs without a
    // file-date year are left out of it.
    box.useFileDate().onClick();
    box.removeByHand().onClick();
    ASSERT_EQ (reports.size(), 2u);
    EXPECT_EQ (reports[0].size(), 3u) << "Alpha has no file-date year";
    EXPECT_EQ (reports[1].size(), 4u) << "every selected row, whatever its origin";
    // An entry without a value tells the receiver to remove the year set by hand.
    EXPECT_FALSE (reports[1][0].year.has_value());

    // The search clears the selection; the inline editor reports on commit, not on Escape.
    box.searchField().setText ("a", false);
    box.searchField().onTextChange();
    EXPECT_EQ (list.selectedCount(), 0);
    // Gives the list the width that columnRange is asked for below, so that the click lands in the
    // year column.
    list.setSize (700, list.getHeight());
    reports.clear();
    const int yearX = MusicDnaUndatedList::columnRange (3, 700).getStart() + 10;
    list.mouseUp (mouseAt (list, {yearX, 14}));
    ASSERT_FALSE (list.editedKey().isEmpty());
    list.editor().setText ("2019", false);
    // Escape closes the editor without a report; that shows in the count of 1 after the second
    // edit, which Return commits.
    list.editor().onEscapeKey();
    EXPECT_TRUE (list.editedKey().isEmpty());
    list.mouseUp (mouseAt (list, {yearX, 14}));
    list.editor().setText ("2019", false);
    list.editor().onReturnKey();
    ASSERT_EQ (reports.size(), 1u);
    EXPECT_EQ (reports[0][0].year, 2019);
    EXPECT_EQ (reports[0][0].projectUids.size(), 2);
}

TEST (MusicDnaDescribeBox, choicesLayoutAndSendTable)
{
    // Modes are 0 to 2; a stored value outside is moved to the nearest of them.
    for (const auto& [mode, clamped] : std::vector<std::pair<int, int>>{{-1, 0}, {1, 1}, {5, 2}})
    {
        DnaSummaryChoices choices;
        choices.mode = mode;
        MusicDnaDescribeView panel (choices, 300);
        EXPECT_EQ (panel.getChoices().mode, clamped);
    }
    DnaSummaryChoices choices;
    choices.aboutMusic = "  ";
    MusicDnaDescribeView panel (choices, 300);
    panel.setPayload ({});
    EXPECT_EQ (panel.getHeight(), 300) << "no title, no chips area";
    EXPECT_EQ (panel.cardBounds()[0].getY(), 22);
    EXPECT_TRUE (panel.aboutOpen()) << "a saved text, blank or not, opens the section";
    EXPECT_EQ (panel.aboutSideText(), "Not sent");
    // Two things are needed for "Sent": the switch on and a text that is more than spaces. The
    // test adds them one by one.
    panel.aboutSwitch().setOn (true, false);
    EXPECT_EQ (panel.aboutSideText(), "Not sent") << "spaces count as empty";
    panel.musicField().setText ("Techno", false);
    EXPECT_EQ (panel.aboutSideText(), "Sent");

    // The first chip is short and the second has 300 characters, wider than the panel, which
    // forces it onto the next line.
    panel.setPayload ({"Songs of 2020", {"Ableton Live", juce::String::repeatedString ("x", 300)}});
    EXPECT_GT (panel.getHeight(), 300);

    // The privacy footnote, drawn from its box's top with its first baseline an ascent below,
    // ends inside its box, and the box inside the scrolled content.
    for (const int width : {420, 640})
    {
        panel.setSize (width, 300);
        panel.setNote ("Only the text you choose is sent to Gemini, and only when you ask for it. Song names, "
                       "project names and sample names stay on this computer unless you switch them on above.");
        const auto box = panel.noteBounds();
        const auto font = uiFont (11.0f, false);
        juce::GlyphArrangement glyphs;
        // JUCE takes y as the first baseline, so the ascent is added to start the text at the top
        // of the box.
        glyphs.addJustifiedText (font, panel.noteText(), (float) box.getX(), (float) box.getY() + font.getAscent(),
                                 (float) box.getWidth(), juce::Justification::left);
        // Half a pixel is allowed for the rounding of the box to whole pixels.
        EXPECT_LE (glyphs.getBoundingBox (0, -1, true).getBottom(), (float) box.getBottom() + 0.5f) << width;
        EXPECT_LE (box.getBottom(), panel.content().getHeight()) << width;
    }
    ASSERT_EQ (panel.chipBounds().size(), 2u);
    EXPECT_EQ (panel.chipBounds()[1].getX(), 10) << "a chip wider than the content takes a line of its own";
    EXPECT_GT (panel.chipBounds()[1].getRight(), panel.content().getWidth() - 10);

    panel.setRows ({{"Tempo", "120", ""}}, "3 cards");
    EXPECT_EQ (panel.sendSideText(), "3 cards");
    // A preview message takes the place of the rows, and the text beside the header goes with
    // them.
    panel.setPreview ("Preparing ...");
    EXPECT_TRUE (panel.table().rowList().empty());
    EXPECT_EQ (panel.sendSideText(), "");
    EXPECT_EQ (panel.table().preferredHeight (560), 40);

    MusicDnaSendTable table;
    table.setMessage ("x");
    table.setRows ({{"", "Cards", ""}, {"Empty", "", ""}});
    EXPECT_TRUE (table.messageText().isEmpty());
    // 16 for the table itself, 24 for the row without a label, which is a heading, and 22 for a
    // row with one line, even an empty one.
    EXPECT_EQ (table.preferredHeight (560), 16 + 24 + 22);
    const auto three = juce::String::repeatedString ("word ", 40);
    // The count is asked from the table, so the height below holds whatever the font measures: 16
    // px a line plus 6 for the row, 22 for one line as above.
    const int lines = MusicDnaSendTable::lineCount (three, 560);
    EXPECT_GE (lines, 2);
    table.setRows ({{"Long", three, ""}});
    EXPECT_EQ (table.preferredHeight (560), 16 + lines * 16 + 6);

    int changes = 0;
    panel.onChoicesChanged = [&] { ++changes; };
    // The click goes to the scrolled content and not to the panel, as the cards' bounds are in its
    // coordinates.
    panel.content().mouseUp (mouseAt (panel.content(), panel.cardBounds()[2].getCentre()));
    EXPECT_EQ (panel.getChoices().mode, 2);
    panel.content().mouseUp (mouseAt (panel.content(), panel.sendHeader().getCentre()));
    EXPECT_TRUE (panel.tableShown());
    EXPECT_EQ (changes, 1) << "opening a section changes no choice";
    // The copy button under the table is as tall and as wide as its text asks.
    const auto& copy = panel.copyButton();
    EXPECT_TRUE (copy.isVisible());
    EXPECT_GE (copy.getHeight(), SarnikButton::heightFor (copy.isCompact())) << "the text is cut at its height";
    EXPECT_GE (copy.getWidth(), copy.getIdealWidth());
    // Taken last, while the table is open, so the picture shows it with the copy button below.
    snapshotSaved (panel, "music-dna-describe-table");
}
} // namespace sarnik
