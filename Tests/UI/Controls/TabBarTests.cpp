// The tab bar: widths of expanded and collapsed tabs, the layout, the arrow keys
// with their wrap, the tooltips of collapsed tabs and the callbacks' order.

#include "UI/Controls/SarnikTabBar.h"
#include "UI/Look/Palette.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
// Checks the tab bar at two levels: a model that works out widths, slots and the next tab from
// plain numbers, and the component that turns clicks and keys into callbacks and paints itself.
// The model tests start from the tabs built here. Their name widths of 49, 29 and 9 give expanded
// tabs of 100, 80 and 60 pixels, 51 more than the name, and the third tab alone has an icon to
// collapse to.
TabBarModel threeTabs()
{
    TabBarModel model;
    model.nameWidths = {49, 29, 9};
    model.hasIcon = {false, false, true};
    return model;
}
} // namespace

TEST (TabBarModel, WidthsAddTheTabsAndTheGapsBetweenThem)
{
    auto model = threeTabs();
    // 100, 80 and 60 expanded; the third collapses to its 40-pixel icon.
    EXPECT_EQ (model.widthFor (3), 100 + 80 + 60 + 4);
    // Two expanded tabs leave the third at 40 pixels: 100 + 80 + 40 and two gaps of 2 make 224.
    EXPECT_EQ (model.widthFor (2), 100 + 80 + 40 + 4);
    EXPECT_EQ (model.widthFor (0), 100 + 80 + 40 + 4) << "tabs without icon keep their full width";
    // A negative count gives the same width as no expanded tab.
    EXPECT_EQ (model.widthFor (-5), model.widthFor (0));
    model.firstTabWidth = 120;
    EXPECT_EQ (model.widthAt (0, 3), 120);
    EXPECT_EQ (model.widthAt (0, 0), 100) << "the fixed first width holds only while it is expanded";
}

TEST (TabBarModel, LayoutFollowsTheDisplayOrderAndStopsAtTheRowEnd)
{
    auto model = threeTabs();
    model.order = {2, 0, 1};
    const auto slots = model.layout (1000);
    // Slots are indexed by tab, not by place in the row. Tab 2 comes first with 60 pixels, so tab
    // 0 starts at 60 + 2 = 62 and tab 1 at 62 + 100 + 2 = 164.
    EXPECT_EQ (slots[2].x, 0);
    EXPECT_EQ (slots[0].x, 62);
    EXPECT_EQ (slots[1].x, 164);
    const auto narrow = model.layout (150);
    // Tab 0 starts at 62 and gets the 88 pixels left of 150; tab 1 would start past the end and
    // gets no width.
    EXPECT_EQ (narrow[0].width, 88);
    EXPECT_EQ (narrow[1].width, 0);
    model.order = {1, 0};
    EXPECT_EQ (model.displayOrder(), (std::vector<int>{0, 1, 2})) << "an order of the wrong length is ignored";
}

TEST (TabBarModel, ArrowKeysStepThroughTheDisplayOrderAndWrap)
{
    auto model = threeTabs();
    const struct
    {
        // An empty order means the tabs' own order. In {2, 0, 1}, a step forwards from tab 1 wraps
        // to tab 2.
        std::vector<int> order;
        int current, direction, expected;
    } cases[] = {
        {{}, 2, 1, 0},         {{}, 0, -1, 2},       {{2, 0, 1}, 0, 1, 1},
        {{2, 0, 1}, 0, -1, 2}, {{2, 0, 1}, 1, 1, 2}, {{0, 3, 1}, 0, 1, 3},
    };
    for (const auto& c : cases)
    {
        model.order = c.order;
        EXPECT_EQ (model.stepped (c.current, c.direction), c.expected) << c.current << " " << c.direction;
    }
}

TEST (TabBarModel, OnlyCollapsedTabsWithAnIconAreCollapsed)
{
    auto model = threeTabs();
    model.expandedCount = 1;
    EXPECT_FALSE (model.isCollapsed (0));
    EXPECT_FALSE (model.isCollapsed (1)) << "no icon: keeps its text";
    EXPECT_TRUE (model.isCollapsed (2));
}

TEST (SarnikTabBar, ChangesAndClicksCallTheirCallbacksInOrder)
{
    SarnikTabBar bar ({"One", "Two", "Three"}, "Tabs");
    juce::StringArray calls;
    bar.onTabChanged = [&] (int i) { calls.add ("changed " + juce::String (i)); };
    bar.onTabClicked = [&] (int i) { calls.add ("clicked " + juce::String (i)); };
    bar.onCurrentTabClicked = [&] (int i) { calls.add ("current " + juce::String (i)); };

    // Tab 0 is already current, and -1 and 3 lie outside the three tabs, so none of these calls
    // reports anything.
    bar.setCurrentTab (0);
    bar.setCurrentTab (-1);
    bar.setCurrentTab (3);
    EXPECT_TRUE (calls.isEmpty());

    bar.clickTab (1);
    // The second click finds tab 1 already current, so it reports through onCurrentTabClicked
    // alone.
    bar.clickTab (1);
    EXPECT_EQ (calls.joinIntoString (","), "changed 1,clicked 1,current 1");

    calls.clear();
    bar.setTabOrder ({2, 0, 1});
    bar.setCurrentTab (0);
    // Clears what the setup reported, so the list holds just the calls the keys cause.
    calls.clear();
    EXPECT_TRUE (bar.keyPressed (juce::KeyPress (juce::KeyPress::leftKey)));
    EXPECT_EQ (bar.getCurrentTab(), 2);
    // Return reports the current tab through onTabChanged again although the tab stays the same,
    // hence the second "changed 2".
    EXPECT_TRUE (bar.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_FALSE (bar.keyPressed (juce::KeyPress ('x')));
    EXPECT_EQ (calls.joinIntoString (","), "changed 2,changed 2");
}

TEST (SarnikTabBar, FewerTabsMakeTheFirstCurrentWithoutACallback)
{
    SarnikTabBar bar ({"One", "Two", "Three"}, "Tabs");
    bar.setCurrentTab (2);
    int calls = 0;
    // Set after tab 2 was chosen, so the count covers setTabs alone.
    bar.onTabChanged = [&] (int) { ++calls; };
    bar.setTabs ({"A", "B"});
    EXPECT_EQ (bar.getCurrentTab(), 0);
    EXPECT_EQ (calls, 0);
}

TEST (SarnikTabBar, CollapsedTabsWithAnIconShowTheirNameAsTooltip)
{
    SarnikTabBar bar ({"Library", "Plugins"}, "Tabs");
    juce::Path icon;
    icon.addRectangle (0, 0, 10, 10);
    // One icon for two tabs leaves the second tab without one.
    bar.setTabIcons ({icon}, {false});
    bar.setCollapsed (true);
    EXPECT_EQ (bar.tabAt (0)->getTooltip(), "Library");
    EXPECT_EQ (bar.tabAt (1)->getTooltip(), "") << "without an icon the tab keeps its text";
    bar.setCollapsed (false);
    EXPECT_EQ (bar.tabAt (0)->getTooltip(), "");
}

TEST (SarnikTabBar, TheSelectedTabCarriesTheAccentBar)
{
    SarnikTabBar bar ({"Library", "Plugins"}, "Tabs");
    bar.setBounds (0, 0, 400, 44);
    bar.setCurrentTab (1);
    // At scale 1 a pixel of the snapshot is a pixel of the bar, so the tabs' own positions can be
    // used to sample it.
    const auto image = bar.createComponentSnapshot (bar.getLocalBounds(), true, 1.0f);
    const auto* selected = bar.tabAt (1);
    const auto* other = bar.tabAt (0);
    const int top = selected->getY();
    EXPECT_EQ (image.getPixelAt (selected->getX() + selected->getWidth() / 2, top).getARGB(), palette::accent);
    EXPECT_EQ (image.getPixelAt (selected->getX() + selected->getWidth() / 2, top + 1).getARGB(), palette::accent);
    EXPECT_NE (image.getPixelAt (other->getX() + other->getWidth() / 2, top).getARGB(), palette::accent);
}
} // namespace sarnik
