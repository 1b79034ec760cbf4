// The studio filter panel: which sections each mode shows and where, the
// events of its rows, headers and switches, section drags, and the UI-state
// text with its strict restore.

#include "UI/Views/FilterStudio/StudioFilterPanel.h"

#include "Tests/UI/ViewShots.h"
#include "Tests/UI/Views/FilterStudio/StudioMouse.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
// The stored value stays empty, so choiceText falls back on the label for these rows; the tests
// below can therefore compare against the labels given here.
StudioFilterChoice row (const juce::String& label, bool on = false, const juce::String& count = "3")
{
    StudioFilterChoice c;
    c.label = label;
    c.countText = count;
    c.selected = on;
    return c;
}

// onBand and onTempo are indices, and -1 turns none on. onTempo counts the exact tempos through
// all bands, two per band: 3 is the second tempo of band 1, labelled 80 + 20 * 1 + 1 = 101. "A
// minor" is on in every result, so the key section is active in each panel built from it.
StudioFacetTexts facets (int onBand = -1, int onTempo = -1, bool several = false)
{
    StudioFacetTexts f;
    const char* labels[] = {"Under 90", "90-109", "110-129", "130-149", "150+"};
    int flat = 0;
    for (int b = 0; b < 5; ++b)
    {
        StudioTempoBandChoice band;
        band.band = row (labels[b], b == onBand);
        // flat is not reset for a new band, which is what makes onTempo a running index over all
        // ten tempos.
        for (int j = 0; j < 2; ++j, ++flat)
            band.tempos.push_back (row (juce::String (80 + 20 * b + j), flat == onTempo));
        f.tempoBands.push_back (band);
    }
    f.keys = {row ("C major"), row ("A minor", true)};
    f.programs = {row ("Ableton Live"), row ("REAPER")};
    f.several = row ("Only in 2+ projects", several);
    f.hideUnnamed = row ("Hide unnamed clips");
    f.tempoCoverage = "known for 4 projects";
    f.keyCoverage = "known for 2 clips";
    return f;
}

// Turns the panel's callbacks into short texts, so that a test can compare kind, index and order
// in one string. The callbacks capture this object's address: it must stay where it is for as long
// as the panel may call them.
struct Events
{
    juce::StringArray log;
    explicit Events (StudioFilterPanel& panel)
    {
        panel.onChoice = [this] (int w, int i) { log.add ("choice " + juce::String (w) + " " + juce::String (i)); };
        panel.onFacetChoice = [this] (int f, int i) { log.add ("facet " + juce::String (f) + " " + juce::String (i)); };
        panel.onClear = [this] { log.add ("clear"); };
        panel.onTypeChip = [this] (int f, int i) { log.add ("type " + juce::String (f) + " " + juce::String (i)); };
        panel.onUiStateChanged = [this] { log.add ("state"); };
    }
    // Empties the log as it hands it out, so each check sees only what happened since the one
    // before. A take() whose result is dropped serves to discard events that a step caused on the
    // way.
    juce::String take()
    {
        auto text = log.joinIntoString (", ");
        log.clear();
        return text;
    }
};

// The height of 100 is only a start, since the panel takes its height from its layout. "1 bar" and
// "A minor" are on, which gives the length and key sections an active row each, while the pitch
// section has none.
std::unique_ptr<StudioFilterPanel> makePanel()
{
    auto panel = std::make_unique<StudioFilterPanel>();
    panel->setSize (250, 100);
    panel->setChoices ({row ("Short"), row ("1 bar", true)}, {row ("Low"), row ("High")});
    panel->setValues (facets());
    return panel;
}

// A hit row with a negative index is a section header or a switch. The plugin section is a
// component of its own and has no hit row here, so its 8 is added at the end whenever its header
// has a height; that last place says nothing about where the section stands in the order.
juce::String headerKinds (const StudioFilterPanel& panel)
{
    juce::StringArray kinds;
    for (const auto& r : panel.hitRows())
        if (r.index < 0)
            kinds.add (juce::String (r.kind));
    if (panel.headerOf (StudioFilterPanel::pluginKind).getHeight() > 0)
        kinds.add ("8");
    return kinds.joinIntoString (" ");
}

// A sub of -1 means the band row itself, 0 or 1 one of its exact tempos. x = 100 keeps clear of
// the crosses and chevrons near x = 240; callers who want those take only the y. Rows move when a
// section opens or closes, so a point must be fetched again after that. A missing row fails the
// test but lets it run on with (0, 0).
juce::Point<int> middleOf (const StudioFilterPanel& panel, int kind, int index, int sub = -1)
{
    for (const auto& r : panel.hitRows())
        if (r.kind == kind && r.index == index && r.sub == sub)
            return {100, r.bounds.getCentreY()};
    ADD_FAILURE() << "no row " << kind << " " << index << " " << sub;
    return {};
}
} // namespace

// A mode leaves sections out without changing the order of the rest: mode 1 drops 0, 1, 2 and 6,
// mode 2 drops 7, 0, 1 and 2.
TEST (StudioFilterPanel, showsTheSectionsOfEachModeInOrder)
{
    const struct
    {
        int mode;
        juce::String kinds;
    } cases[] = {
        {0, "7 0 1 2 3 4 5 6 8"},
        {1, "7 3 4 5 8"},
        {2, "3 4 5 6 8"},
    };
    for (const auto& c : cases)
    {
        auto panel = makePanel();
        panel->setMode (c.mode);
        EXPECT_EQ (headerKinds (*panel), c.kinds) << c.mode;
    }
}

TEST (StudioFilterPanel, laysOutRowsBandsHintsAndSwitches)
{
    // The "expanded" flags are indexed by section kind, so the 1 at place 2 opens the tempo
    // section, and "order" puts that kind first. The plugin section has its own flag, "plugins".
    auto panel = makePanel();
    // Only the tempo section open, so its geometry is easy to follow.
    panel->restoreState (R"({"expanded":[0,0,1,0,0,1,1,0],"plugins":0,"openTempo":1,"order":[2,7,0,1,3,4,8]})");
    const auto& rows = panel->hitRows();
    // Stops the test here if rows are missing, because the fixed indices below would read past the
    // end.
    ASSERT_GE (rows.size(), 9u);
    EXPECT_EQ (rows[0].bounds, juce::Rectangle<int> (0, 94, 250, 34));
    EXPECT_EQ (rows[0].kind, StudioFilterPanel::tempoKind);
    EXPECT_EQ (rows[1].bounds, juce::Rectangle<int> (0, 128, 250, 28));
    // Band 1 is open: its two exact tempos follow it in 26 px rows.
    EXPECT_EQ (rows[3].sub, 0);
    // Row 0 is the header, rows 1 and 2 are bands 0 and 1, so the first exact tempo starts at 128
    // + 2 * 28 = 184 and band 2 follows the second one at 184 + 2 * 26 = 236.
    EXPECT_EQ (rows[3].bounds, juce::Rectangle<int> (0, 184, 250, 26));
    EXPECT_EQ (rows[4].bounds, juce::Rectangle<int> (0, 210, 250, 26));
    EXPECT_EQ (rows[5].bounds.getY(), 236);
    // Five bands, two tempos, then the 30 px hint: the next header starts at 128 + 5 * 28 + 2 * 26 + 30.
    const int next = 128 + 5 * 28 + 2 * 26 + 30;
    // In numbers: next is 350, the five closed headers put the plugin section at 520, the switches
    // start at 554 and the panel ends at 554 + 68 + 12 = 634. A change to one row height shifts
    // everything after it.
    EXPECT_EQ (panel->headerOf (StudioFilterPanel::typeKind).getY(), next);
    // Closed sections take only their headers; the closed plugin section 34 px.
    EXPECT_EQ (panel->headerOf (StudioFilterPanel::pluginKind).getY(), next + 5 * 34);
    const int switches = next + 5 * 34 + 34;
    EXPECT_EQ (panel->headerOf (StudioFilterPanel::severalKind).getY(), switches);
    EXPECT_EQ (panel->headerOf (StudioFilterPanel::unnamedKind).getY(), switches + 34);
    EXPECT_EQ (panel->getHeight(), switches + 68 + 12);

    // A section hidden by the mode reports a header of zero height instead of an old place, and
    // the 12 px bottom margin moves up to the last switch still shown.
    panel->setMode (1);
    EXPECT_EQ (panel->headerOf (StudioFilterPanel::unnamedKind).getHeight(), 0);
    EXPECT_EQ (panel->getHeight(), panel->headerOf (StudioFilterPanel::severalKind).getBottom() + 12);
}

// A click on a row that is off reports its index, a click on one that is on reports -1, meaning
// "clear". The panel only reports: the selection stays as setValues gave it, which is why a row
// can be clicked and its section's cross still be active later in the list.
TEST (StudioFilterPanel, rowsHeadersAndSwitchesNameTheirRow)
{
    auto panel = makePanel();
    panel->setValues (facets (-1, 3, true));
    panel->restoreState (R"({"expanded":[1,1,1,1,1,1,1,1],"plugins":1,"openTempo":1,"order":[7,0,1,2,3,4,8]})");
    Events events (*panel);
    studiotest::Mouse mouse {*panel, {}};
    // The points are all worked out before the first click, which holds because none of these
    // clicks moves a row. Facet numbers are not section kinds: kind 2 reports its bands as facet 0
    // and its exact tempos as facet 1, kinds 3 and 4 are facets 2 and 3, and the switches 5 and 6
    // are facets 4 and 5.
    const struct
    {
        juce::Point<int> at;
        juce::String expected;
    } cases[] = {
        {{220, 20}, "clear"},
        {{20, 60}, "choice 3 0"},
        {{200, 60}, "choice 3 2"},
        {middleOf (*panel, 0, 0), "choice 0 0"},
        {middleOf (*panel, 0, 1), "choice 0 -1"},
        {middleOf (*panel, 1, 1), "choice 1 1"},
        {middleOf (*panel, 2, 4), "facet 0 4"},
        // The exact tempos of band 1 count on from band 0's two; tempo 3 is on.
        {middleOf (*panel, 2, 1, 0), "facet 1 2"},
        {middleOf (*panel, 2, 1, 1), "facet 1 -1"},
        {middleOf (*panel, 3, 0), "facet 2 0"},
        {middleOf (*panel, 3, 1), "facet 2 -1"},
        {middleOf (*panel, 4, 1), "facet 3 1"},
        {{30, middleOf (*panel, 5, -1).y}, "facet 4 -1"},
        {{240, middleOf (*panel, 6, -1).y}, "facet 5 0"},
        // The crosses of active sections clear them.
        {{240, middleOf (*panel, 0, -1).y}, "choice 0 -1"},
        {{240, middleOf (*panel, 2, -1).y}, "facet 1 -1"},
        {{240, middleOf (*panel, 3, -1).y}, "facet 2 -1"},
    };
    for (const auto& c : cases)
    {
        mouse.click (c.at);
        EXPECT_EQ (events.take(), c.expected) << c.at.toString();
    }

    // An inactive section's cross zone opens or closes it instead.
    mouse.click ({240, middleOf (*panel, 1, -1).y});
    EXPECT_EQ (events.take(), "state");
    EXPECT_FALSE (panel->isExpanded (StudioFilterPanel::pitchKind));

    // A band's chevron opens its exact tempos, closing the band open before.
    mouse.click ({240, middleOf (*panel, 2, 2).y});
    EXPECT_EQ (events.take(), "state");
    EXPECT_EQ (panel->openTempoBand(), 2);
    // Facet 1 counts through all bands, so 4 is the first tempo of band 2, 80 + 20 * 2 = 120, and
    // 10 is one past the last. Facet 0, the bands, gives an empty text even for an index that
    // exists.
    EXPECT_EQ (panel->choiceText (1, 4), "120");
    EXPECT_EQ (panel->choiceText (1, 10), "");
    EXPECT_EQ (panel->choiceText (2, 1), "A minor");
    EXPECT_EQ (panel->choiceText (3, 0), "Ableton Live");
    EXPECT_EQ (panel->choiceText (3, 2), "");
    EXPECT_EQ (panel->choiceText (0, 0), "");
    EXPECT_EQ (panel->summaryOf (StudioFilterPanel::tempoKind), "101") << "no band on: the first tempo on";
    EXPECT_EQ (panel->summaryOf (StudioFilterPanel::severalKind), "Only in 2+ projects");
}

// Every step sends press, drag and release by hand, so the steps build on each other: each
// expected order starts from the one the step before left. The order holds the seven movable
// sections; the switches 5 and 6 are not part of it.
TEST (StudioFilterPanel, dragsSectionsIntoANewOrder)
{
    auto panel = makePanel();
    panel->restoreState (R"({"expanded":[0,0,0,0,0,1,1,0],"plugins":0,"openTempo":-1,"order":[7,0,1,2,3,4,8]})");
    Events events (*panel);
    // Reads the header's place anew at each call, as every reorder moves the headers.
    const auto header = [&] (int kind) { return panel->headerOf (kind).getCentre(); };

    // Less than 4 px is a click: the section opens.
    studiotest::Mouse mouse {*panel, header (0)};
    panel->mouseDown (mouse.at (mouse.down));
    panel->mouseDrag (mouse.at (mouse.down + juce::Point<int> (0, 3)));
    panel->mouseUp (mouse.at (mouse.down + juce::Point<int> (0, 3)));
    EXPECT_EQ (events.take(), "state");
    EXPECT_TRUE (panel->isExpanded (0));
    // Closes the section again, so that the drags below start from headers stacked without rows
    // between them.
    mouse.click (header (0));
    events.take();
    EXPECT_FALSE (panel->isExpanded (0));

    // "Length" dropped below "Key" lands in front of "DAW".
    mouse.down = header (0);
    panel->mouseDown (mouse.at (mouse.down));
    panel->mouseDrag (mouse.at ({100, panel->headerOf (3).getBottom() + 2}));
    EXPECT_TRUE (panel->isDragging());
    panel->mouseUp (mouse.at ({100, panel->headerOf (3).getBottom() + 2}));
    EXPECT_EQ (events.take(), "state");
    // Kind 0 is taken out and put back in front of 4: 7 0 1 2 3 4 8 becomes 7 1 2 3 0 4 8.
    EXPECT_EQ (panel->order(), (std::array<int, 7> {7, 1, 2, 3, 0, 4, 8}));

    // Dropped on its own place: no change, no event.
    mouse.down = header (0);
    panel->mouseDown (mouse.at (mouse.down));
    // 6 px is past the click limit, so this is a drag and must not open the section either; the
    // empty log covers both.
    panel->mouseDrag (mouse.at (mouse.down + juce::Point<int> (0, 6)));
    panel->mouseUp (mouse.at (mouse.down + juce::Point<int> (0, 6)));
    EXPECT_EQ (events.take(), "");

    // Past the last header: to the end; the plugin section's header counts as one.
    mouse.down = header (7);
    panel->mouseDown (mouse.at (mouse.down));
    // 40 px below the closed plugin header lies over the switches. They cannot be drop places, so
    // the section goes to the end of the order.
    panel->mouseDrag (mouse.at ({100, panel->headerOf (8).getBottom() + 40}));
    panel->mouseUp (mouse.at ({100, panel->headerOf (8).getBottom() + 40}));
    EXPECT_EQ (panel->order(), (std::array<int, 7> {1, 2, 3, 0, 4, 8, 7}));
    events.take();

    // Escape during a drag: the release neither reorders nor clicks.
    mouse.down = header (1);
    panel->mouseDown (mouse.at (mouse.down));
    panel->mouseDrag (mouse.at ({100, panel->headerOf (4).getBottom() + 2}));
    // The key counts as used only while a press is going on. After the release it is refused, so
    // that Escape can still reach whoever else handles it.
    EXPECT_TRUE (panel->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    panel->mouseUp (mouse.at ({100, panel->headerOf (4).getBottom() + 2}));
    EXPECT_EQ (events.take(), "");
    EXPECT_EQ (panel->order(), (std::array<int, 7> {1, 2, 3, 0, 4, 8, 7}));
    EXPECT_FALSE (panel->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey))) << "nothing pressed";

    // The plugin section's header drags like the panel's own.
    auto& section = panel->pluginSection();
    // headerOf answers in the panel's coordinates, but the section receives its own mouse events
    // and expects points relative to itself.
    const auto inSection = [&] (juce::Point<int> p) { return p - section.getPosition(); };
    studiotest::Mouse sectionMouse {section, inSection (header (8))};
    section.mouseDown (sectionMouse.at (sectionMouse.down));
    // 2 px above the first header means the front of the order: 8 moves ahead of 1 and the rest
    // keep their sequence.
    section.mouseDrag (sectionMouse.at (inSection ({100, panel->headerOf (1).getY() - 2})));
    section.mouseUp (sectionMouse.at (inSection ({100, panel->headerOf (1).getY() - 2})));
    EXPECT_EQ (panel->order(), (std::array<int, 7> {8, 1, 2, 3, 0, 4, 7}));
    EXPECT_FALSE (section.isOpen()) << "a drag is no click";
    EXPECT_EQ (events.take(), "state");
}

TEST (StudioFilterPanel, restoresOnlyValidStateTexts)
{
    // The state text of an untouched panel. It is compared as a string, so the sequence of the
    // keys counts as much as their values.
    const juce::String defaults = R"({"expanded":[1,1,1,0,1,1,1,1],"plugins":1,"openTempo":-1,"order":[7,0,1,2,3,4,8]})";
    // The "expanded" list decides first: when it does not hold, the other keys are not used
    // either. After that each key stands alone. In the fifth case the missing "plugins" keeps 1,
    // openTempo 9 keeps -1, and the order is refused because 5 is a switch, yet the eight zeros
    // apply. In the last, false and "1" have the wrong type and the order is one short.
    const struct
    {
        juce::String text, expected;
    } cases[] = {
        {R"({"expanded":[0,1,0,1,0,1,0,1],"plugins":0,"openTempo":3,"order":[8,4,3,2,1,0,7]})",
         R"({"expanded":[0,1,0,1,0,1,0,1],"plugins":0,"openTempo":3,"order":[8,4,3,2,1,0,7]})"},
        // Seven flags, or true for 1: nothing at all applies.
        {R"({"expanded":[0,1,0,1,0,1,0],"plugins":0,"openTempo":3,"order":[8,4,3,2,1,0,7]})", defaults},
        {R"({"expanded":[true,1,0,1,0,1,0,1],"plugins":0,"openTempo":3,"order":[8,4,3,2,1,0,7]})", defaults},
        {"not json", defaults},
        // A bad order keeps the order; the other keys still apply.
        {R"({"expanded":[0,0,0,0,0,0,0,0],"plugins":0,"openTempo":2,"order":[7,7,1,2,3,4,8]})",
         R"({"expanded":[0,0,0,0,0,0,0,0],"plugins":0,"openTempo":2,"order":[7,0,1,2,3,4,8]})"},
        {R"({"expanded":[0,0,0,0,0,0,0,0],"openTempo":9,"order":[7,5,1,2,3,4,8]})",
         R"({"expanded":[0,0,0,0,0,0,0,0],"plugins":1,"openTempo":-1,"order":[7,0,1,2,3,4,8]})"},
        {R"({"expanded":[1,1,1,1,1,1,1,1],"plugins":false,"openTempo":"1","order":[7,0,1,2,3,4]})",
         R"({"expanded":[1,1,1,1,1,1,1,1],"plugins":1,"openTempo":-1,"order":[7,0,1,2,3,4,8]})"},
    };
    for (const auto& c : cases)
    {
        auto panel = makePanel();
        Events events (*panel);
        // Checked before restoring, so that a changed default fails here and is not mistaken for a
        // faulty restore.
        EXPECT_EQ (panel->uiStateText(), defaults);
        panel->restoreState (c.text);
        EXPECT_EQ (panel->uiStateText(), c.expected) << c.text;
        EXPECT_EQ (events.take(), "") << "restoring reports nothing";
    }
}

TEST (StudioFilterPanel, paintsActiveRowsWithTheirBarAndSavesAPicture)
{
    auto panel = makePanel();
    StudioTypeSection types;
    StudioTypeChoice drums;
    drums.title = "Drums";
    drums.countText = "4";
    drums.chosen = true;
    drums.key = "drums";
    types.instrumentTypes = {drums};
    types.noType.title = "No type";
    types.noType.countText = "2";
    panel->setTypeChoices (types);
    EXPECT_EQ (panel->summaryOf (StudioFilterPanel::typeKind), "1 selected");
    const auto image = snapshotSaved (*panel, "studio-filter-panel");
    // Fetched only after setTypeChoices: the type section stands above this one and is open, so
    // its rows can push this row down.
    const auto on = middleOf (*panel, 0, 1);
    using studiotest::argbAt;
    EXPECT_EQ (argbAt (image, {0, on.y}), 0xffff8c00u) << "the orange bar";
    EXPECT_EQ (argbAt (image, {1, on.y}), 0xffff8c00u);
    EXPECT_EQ (argbAt (image, {2, on.y}), 0xff2a1f10u);
    // 11 px above the middle of a 28 px row is still inside it but above the text, so the plain
    // fill is read.
    EXPECT_EQ (argbAt (image, {120, on.y - 11}), 0xff2a1f10u) << "the row's fill";
    EXPECT_EQ (argbAt (image, {2, middleOf (*panel, 0, 0).y}), 0xff1a1d21u) << "a plain row";
}
} // namespace sarnik
