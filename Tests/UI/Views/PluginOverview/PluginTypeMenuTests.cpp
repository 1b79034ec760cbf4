// The type filter's pill and menu: the menu's size and columns from the
// counts, its hit test, the keyboard order with its wrap and scrolling, and
// the pill's label, width and active look.

#include "UI/Views/PluginOverview/PluginTypeMenu.h"

#include "Support/Pixels.h"
#include "UI/Look/SarnikLookAndFeel.h"
#include "UI/ViewShots.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sarnik
{
namespace
{
// Builds a left-button event whose press position equals its current position, with one click and
// no drag, so a handler sees a plain click or hover at p. The tests pass it straight to the mouse
// handlers, so no window or real mouse is needed; p is in c's own coordinates.
juce::MouseEvent mouseAt (juce::Component& c, juce::Point<int> p)
{
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p.toFloat(),
                             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                             juce::MouseInputSource::defaultPressure, 0, 0, 0, 0, &c, &c, {}, p.toFloat(), {}, 1,
                             false);
}

// Flattens a column to "key=count" strings in its own order, so that one string comparison checks
// the entries, their counts and their sorting together.
juce::StringArray keysOf (const std::vector<PluginTypeMenu::Entry>& column)
{
    juce::StringArray keys;
    for (const auto& entry : column)
        keys.add (entry.key + "=" + juce::String (entry.count));
    return keys;
}

// Hands the key straight to the menu, without a window or keyboard focus, and returns whether the
// menu consumed it.
bool press (PluginTypeMenu& menu, int code)
{
    return menu.keyPressed (juce::KeyPress (code));
}
} // namespace

// The smallest menu. It shows the two special keys that the other tests build on: "" is a real
// item, the first in the order, while "invalid" is the answer for a point that hits no item.
TEST (PluginTypeMenu, WithoutCategoriesOnlyTheFixedItemsShow)
{
    PluginTypeMenu menu ({}, 7, {}, 2, 5);
    EXPECT_EQ (menu.rowCount(), 0);
    // Four columns at the minimum width of 156 give 686. The other 62 px are two margins of 14,
    // three column gaps of 6, and 16 more between the second and the third column.
    EXPECT_EQ (menu.getWidth(), 4 * 156 + 62);
    EXPECT_EQ (menu.getHeight(), 140);
    EXPECT_EQ (menu.itemBounds ("unknown"), juce::Rectangle<int> (14, 116, 686 - 28, 22));
    EXPECT_EQ (menu.keyAt ({20, 120}), "unknown");
    // The first item covers y 14 to 35, a row of 22 px, so 35 still hits it and 40 falls into the
    // space below.
    EXPECT_EQ (menu.keyAt ({20, 14}), "");
    EXPECT_EQ (menu.keyAt ({20, 35}), "");
    EXPECT_EQ (menu.keyAt ({20, 40}), "invalid");
    // The horizontal edges: x 14 is the first pixel of an item and 672 the first one past it, so
    // 13 and 672 miss while 671 hits.
    EXPECT_EQ (menu.keyAt ({13, 50}), "invalid");
    EXPECT_EQ (menu.keyAt ({686 - 14, 50}), "invalid");
    EXPECT_EQ (menu.keyAt ({686 - 15, 50}), "role:instrument");
    EXPECT_EQ (menu.keyAt ({30, 91}), "role:effect");
    EXPECT_EQ (menu.keys(), (juce::StringArray {"", "role:instrument", "role:effect", "unknown"}));

    // With every plugin typed, "Type not known" is drawn with 0 but neither hit nor reached.
    PluginTypeMenu typed ({{"reverb", 3}}, 0, {}, 0, 3);
    // One category row pushes everything below it down by 22 px, so y 142 lies inside the row that
    // now starts at 138. The point misses because of the count of 0, not because of its place.
    EXPECT_EQ (typed.keyAt ({20, 22 + 120}), "invalid");
    EXPECT_FALSE (typed.keys().contains ("unknown"));
    const auto image = snapshotSaved (typed, "plugin-type-menu-typed");
    // The "0" of "Type not known", grey at the right end of its row.
    const auto countArea = juce::Rectangle<int> (typed.getWidth() - 14 - 8 - 38, 22 + 116, 38, 22);
    // Text is antialiased, so few pixels have the pure grey. The tolerance of 40 and the low limit
    // let the check pass for a single thin digit.
    EXPECT_GT (pixels::countNear (image, 0xff8b9099, countArea, 40), 3);
}

// Covers the whole path from the counts to the columns, their places on screen, the hit test, the
// key order and the drawn selection.
TEST (PluginTypeMenu, CategoriesSplitIntoColumnsByCountThenName)
{
    // Five instrument and three effect categories; "drums" and "bass" tie and go by name.
    const std::map<juce::String, int> counts {{"synthesizer", 9}, {"sampler", 4}, {"drums", 2}, {"bass", 2},
                                              {"piano", 7},       {"reverb", 5},  {"delay", 5}, {"limiter", 1},
                                              {"no-such-kind", 40}, {"gate", 0}};
    // Two entries must not show up: "no-such-kind" is left out despite having the highest count,
    // and "gate" because its count is 0. In each group the first column takes the larger half, so
    // five instrument categories split 3 + 2 and three effect categories 2 + 1.
    PluginTypeMenu menu (counts, 0, "reverb", 12, 11);
    EXPECT_EQ (keysOf (menu.column (0)).joinIntoString (" "), "synthesizer=9 piano=7 sampler=4");
    EXPECT_EQ (keysOf (menu.column (1)).joinIntoString (" "), "bass=2 drums=2");
    EXPECT_EQ (keysOf (menu.column (2)).joinIntoString (" "), "delay=5 reverb=5");
    EXPECT_EQ (keysOf (menu.column (3)).joinIntoString (" "), "limiter=1");
    // The longest column sets the number of rows, and with it the height: 3 * 22 + 140 = 206.
    EXPECT_EQ (menu.rowCount(), 3);
    const int cw = menu.getColumnWidth();
    // The width of the label depends on the font of the machine, so the expected value is measured
    // here and not written as a number; 156 is the lower limit.
    EXPECT_EQ (cw, std::max (156, (int) std::ceil (uiFont (12.0f, true).getStringWidthFloat ("Synthesizer")) + 58));
    EXPECT_EQ (menu.getWidth(), cw * 4 + 62);
    EXPECT_EQ (menu.getHeight(), 3 * 22 + 140);

    // Category rows start at y 104 and follow each other every 22 px, so "drums", second in its
    // column, is at 126. The effect columns count from x 30 instead of 14, which is the extra 16
    // px between the two groups.
    EXPECT_EQ (menu.itemBounds ("synthesizer"), juce::Rectangle<int> (14, 104, cw, 22));
    EXPECT_EQ (menu.itemBounds ("drums"), juce::Rectangle<int> (14 + cw + 6, 126, cw, 22));
    EXPECT_EQ (menu.itemBounds ("delay"), juce::Rectangle<int> (30 + 2 * (cw + 6), 104, cw, 22));
    EXPECT_EQ (menu.itemBounds ("limiter"), juce::Rectangle<int> (30 + 3 * (cw + 6), 104, cw, 22));
    EXPECT_EQ (menu.keyAt ({14 + cw + 6 + 3, 130}), "drums");
    EXPECT_EQ (menu.keyAt ({14 + cw + 2, 110}), "invalid") << "the gap between two columns";
    EXPECT_EQ (menu.keyAt ({20, 3 * 22 + 120}), "invalid") << "no untyped plugin";

    // The keyboard order: fixed items, then the columns top to bottom, left to right.
    EXPECT_EQ (menu.keys().joinIntoString (","),
               ",role:instrument,role:effect,synthesizer,piano,sampler,bass,drums,delay,reverb,limiter");

    const auto image = snapshotSaved (menu, "plugin-type-menu");
    // The current type is drawn selected.
    const auto reverb = menu.itemBounds ("reverb");
    // Three pixels in from the left edge is still before the label, so this reads the row's fill
    // and not its text. "delay" has the same count as "reverb" and differs only in not being the
    // current type.
    EXPECT_TRUE (pixels::near (image.getPixelAt (reverb.getX() + 3, reverb.getCentreY()), 0xff2a1f10));
    EXPECT_GT (pixels::countNear (image, 0xffffa12e, reverb, 60), 5);
    const auto delay = menu.itemBounds ("delay");
    EXPECT_TRUE (pixels::near (image.getPixelAt (delay.getX() + 3, delay.getCentreY()), 0xff212429));
}

// The order here has six keys: "", role:instrument, role:effect, synthesizer, reverb, unknown.
// Down and right step forward, up and left step back, and both directions wrap.
TEST (PluginTypeMenu, TheKeyboardWalksTheOrderAndWraps)
{
    PluginTypeMenu menu ({{"synthesizer", 2}, {"reverb", 1}}, 1, "reverb", 2, 1);
    juce::StringArray chosen;
    menu.onChoose = [&chosen] (const juce::String& key) { chosen.add (key); };
    // The focus starts on the current type, while nothing counts as hovered until a key or the
    // mouse moves.
    EXPECT_EQ (menu.focusedKey(), "reverb");
    EXPECT_EQ (menu.hoveredKey(), "invalid");

    EXPECT_TRUE (press (menu, juce::KeyPress::downKey));
    EXPECT_EQ (menu.focusedKey(), "unknown");
    EXPECT_EQ (menu.hoveredKey(), "unknown");
    EXPECT_TRUE (press (menu, juce::KeyPress::rightKey));
    EXPECT_EQ (menu.focusedKey(), "") << "from the last back to the first";
    EXPECT_TRUE (press (menu, juce::KeyPress::upKey));
    EXPECT_EQ (menu.focusedKey(), "unknown") << "from the first to the last";
    EXPECT_TRUE (press (menu, juce::KeyPress::leftKey));
    EXPECT_TRUE (press (menu, juce::KeyPress::leftKey));
    EXPECT_EQ (menu.focusedKey(), "synthesizer");

    EXPECT_TRUE (menu.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_TRUE (menu.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_EQ (chosen, (juce::StringArray {"synthesizer", "synthesizer"}));
    EXPECT_FALSE (menu.keyPressed (juce::KeyPress ('a')));
    // Tab is left unconsumed like a plain letter, so JUCE can use it to move the focus. Escape is
    // consumed but chooses nothing, which the size of chosen further down confirms.
    EXPECT_FALSE (menu.keyPressed (juce::KeyPress (juce::KeyPress::tabKey)));
    EXPECT_TRUE (press (menu, juce::KeyPress::escapeKey));

    // The mouse: hovering moves the focus, a click chooses, nowhere chooses nothing.
    menu.mouseMove (mouseAt (menu, {30, 80}));
    EXPECT_EQ (menu.focusedKey(), "role:effect");
    // y 40 lies between two items: the hover goes away, but the focus stays on the last real item,
    // so the arrow keys go on from there.
    menu.mouseMove (mouseAt (menu, {30, 40}));
    EXPECT_EQ (menu.hoveredKey(), "invalid");
    EXPECT_EQ (menu.focusedKey(), "role:effect");
    // The first release is between items and adds nothing; the second is on the first item and
    // adds its key "", an empty string that is still a valid choice.
    menu.mouseUp (mouseAt (menu, {30, 40}));
    menu.mouseUp (mouseAt (menu, {30, 20}));
    EXPECT_EQ (chosen.size(), 3);
    EXPECT_EQ (chosen[2], "");
    menu.mouseExit (mouseAt (menu, {0, 0}));
    EXPECT_EQ (menu.hoveredKey(), "invalid");
    menu.choose ("invalid");
    EXPECT_EQ (chosen.size(), 3);
}

TEST (PluginTypeMenu, ArrowKeysScrollTheFocusedItemIntoItsViewport)
{
    std::map<juce::String, int> counts;
    for (const auto* key : {"synthesizer", "sampler", "drum-machine", "drum-sampler", "drums", "piano", "orchestral",
                            "bass", "guitar", "vocal", "chord-tool", "midi-generator"})
        counts[key] = 3;
    auto* menu = new PluginTypeMenu (counts, 2, {}, 12, 0);
    juce::Viewport viewport;
    // The viewport takes ownership and deletes the menu, hence the plain new above.
    viewport.setViewedComponent (menu, true);
    viewport.setSize (300, 150);
    EXPECT_EQ (menu->rowCount(), 6);

    // The focus starts on "", so two steps reach role:effect and six more the last entry of the
    // column, whose bottom is at 104 + 6 * 22 = 236.
    for (int i = 0; i < 2 + 6; ++i) // down to the last entry of column 0
        press (*menu, juce::KeyPress::downKey);
    const auto item = menu->itemBounds (menu->focusedKey());
    EXPECT_TRUE (viewport.getViewArea().contains (item)) << viewport.getViewArea().toString();
    EXPECT_EQ (viewport.getViewArea().getBottom(), item.getBottom()) << "the least scroll";

    press (*menu, juce::KeyPress::downKey); // first entry of column 1, right of the view
    const auto right = menu->itemBounds (menu->focusedKey());
    EXPECT_EQ (viewport.getViewArea().getRight(), right.getRight());
    press (*menu, juce::KeyPress::upKey);
    press (*menu, juce::KeyPress::upKey);
    press (*menu, juce::KeyPress::upKey);
    EXPECT_EQ (viewport.getViewArea().getX(), 14) << "the left edge aligned";
    press (*menu, juce::KeyPress::downKey);
    // From the second entry of column 0, twenty steps back through sixteen keys wrap once and end
    // on that column's first entry. The end point matters: the fixed items span the whole menu,
    // wider than this view, so contains() could not hold for them.
    for (int i = 0; i < 20; ++i)
        press (*menu, juce::KeyPress::upKey);
    EXPECT_TRUE (viewport.getViewArea().contains (menu->itemBounds (menu->focusedKey())));
}

TEST (PluginTypeButton, LabelWidthAndActiveLook)
{
    PluginTypeButton button;
    EXPECT_EQ (button.getTitle(), "Type");
    EXPECT_EQ (button.buttonText(), "Type: All");
    // The ideal width follows the label, so it has to be asked again after setLabel(), as is done
    // for "Instruments" below.
    EXPECT_EQ (button.getIdealWidth(), (int) std::ceil (uiFont (11.0f, true).getStringWidthFloat ("Type: All")) + 38);
    button.setSize (140, 32);
    auto idle = snapshotSaved (button, "plugin-type-button-idle");
    EXPECT_TRUE (pixels::near (idle.getPixelAt (3, 16), 0xff212429)) << "inactive fill";
    // The button is 32 px high but draws a centred strip of 24 px, from y 4 to 28; the outline
    // check further down reads its first two rows.
    EXPECT_EQ (idle.getPixelAt (70, 2).getAlpha(), 0) << "nothing above the 24 px strip";

    button.setLabel ("Instruments");
    EXPECT_EQ (button.buttonText(), "Type: Instruments");
    button.setSize (button.getIdealWidth(), 32);
    auto active = snapshotSaved (button, "plugin-type-button-active");
    EXPECT_TRUE (pixels::near (active.getPixelAt (5, 16), 0xff2a1f10));
    EXPECT_GT (pixels::countNear (active, 0xffff8c00, {0, 4, button.getWidth(), 2}, 40), 10) << "accent outline";
    // The arrow in the text colour.
    EXPECT_TRUE (pixels::near (active.getPixelAt (button.getWidth() - 14, 16 - 12 + 11), 0xffffa12e, 40));

    int clicks = 0;
    button.onClick = [&clicks] { ++clicks; };
    button.mouseUp (mouseAt (button, {10, 10}));
    // A release outside the button is no click, so the count stays at 1.
    button.mouseUp (mouseAt (button, {-5, 10}));
    EXPECT_EQ (clicks, 1);
    // An empty label stands for no filter and brings back "All".
    button.setLabel ({});
    EXPECT_EQ (button.buttonText(), "Type: All");
}

} // namespace sarnik
