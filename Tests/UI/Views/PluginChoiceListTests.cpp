// The plugin choice list: what a click reports, which row is drawn as the
// current choice (by the highlight key only), dimmed rows, and a long name
// leaving room for the detail and the count.

#include "Support/Pixels.h"
#include "Tests/UI/ViewShots.h"
#include "UI/Views/PluginFilter.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
constexpr juce::uint32 currentFill = 0xff2a1f10, accent = 0xffff8c00, text = 0xffe6e8ea, muted = 0xff6a7078;

PluginChoice choice (const char* key, const char* name, bool dimmed = false)
{
    PluginChoice c;
    c.key = key;
    c.name = name;
    c.detail = "Maker";
    c.countText = "12";
    c.dimmed = dimmed;
    c.tooltip = juce::String ("about ") + name;
    return c;
}

struct List
{
    PluginChoiceList list;
    juce::StringArray chosen;
    List (std::vector<PluginChoice> rows, int width = 300)
    {
        list.setSize (width, 24 * (int) rows.size() + 2);
        list.setItems (std::move (rows));
        list.onChoose = [this] (const juce::String& key) { chosen.add (key.isEmpty() ? "<none>" : key); };
    }
    juce::Image shot (const juce::String& name) { return snapshotSaved (list, "plugin-choice-" + name); }
    // Row i of the list box, inside its 1 px outline.
    static juce::Rectangle<int> row (int i, int width) { return { 1, 1 + 24 * i, width - 2, 24 }; }
};

TEST (PluginChoiceList, AClickChoosesTheRowAndTheCurrentRowClearsTheChoice)
{
    List l ({ choice ("a", "Alpha"), choice ("b", "Beta"), choice ("", "No key") });
    l.list.setHighlight ("b");
    l.list.selectRow (0);
    l.list.selectRow (1);
    l.list.selectRow (3);
    l.list.selectRow (-1);
    EXPECT_EQ (l.chosen, (juce::StringArray { "a", "<none>" })) << "rows past the ends fire nothing";

    l.chosen.clear();
    l.list.setHighlight ({});
    l.list.selectRow (2);
    EXPECT_EQ (l.chosen, (juce::StringArray { "<none>" })) << "an empty key equals the empty highlight";

    l.list.onChoose = nullptr;
    l.list.selectRow (0);
    EXPECT_EQ (l.chosen.size(), 1);
}

TEST (PluginChoiceList, TheHighlightKeyAloneMakesARowCurrentAndDimmedNamesStayMuted)
{
    auto flagged = choice ("a", "Alpha");
    flagged.highlighted = true; // the owners' flag is not read
    List l ({ flagged, choice ("b", "Beta"), choice ("c", "Gamma", true) });
    l.list.setHighlight ("c");
    const auto image = l.shot ("current-dimmed");
    const auto first = List::row (0, 300), third = List::row (2, 300);
    EXPECT_EQ (pixels::countNear (image, currentFill, first, 2), 0);
    EXPECT_GT (pixels::countNear (image, text, first.withWidth (60), 40), 0);
    // The current dimmed row keeps its fill and bar but draws its name muted.
    EXPECT_TRUE (pixels::near (image.getPixelAt (third.getX() + 1, third.getCentreY()), accent));
    EXPECT_TRUE (pixels::near (image.getPixelAt (third.getX() + 5, third.getY() + 2), currentFill));
    EXPECT_EQ (pixels::countNear (image, accent, third.withTrimmedLeft (4), 40), 0);
    EXPECT_GT (pixels::countNear (image, muted, third.withTrimmedLeft (4).withWidth (50), 40), 0);

    l.list.setHighlight ({});
    const auto none = l.shot ("no-current");
    EXPECT_EQ (pixels::countNear (none, currentFill, l.list.getLocalBounds().reduced (1), 2), 0);
}

TEST (PluginChoiceList, ALongNameLeavesRoomForTheDetailAndTheCount)
{
    List l ({ choice ("a", "A plugin with a really very long name that goes on") }, 220);
    l.list.setHighlight ("a");
    const auto image = l.shot ("long-name");
    const auto row = List::row (0, 220);
    // The name ends by x 10 + (w - 68); the count's column (w - 50, 42 wide) shows its text.
    EXPECT_EQ (pixels::countNear (image, accent, { row.getX() + 10 + (218 - 68) + 2, row.getY(), 40, 24 }, 40), 0);
    EXPECT_GT (pixels::countNear (image, text, { row.getX() + 218 - 50, row.getY(), 42, 24 }, 40), 0);
    EXPECT_EQ (l.list.rowCount(), 1);
}

} // namespace
} // namespace sarnik
