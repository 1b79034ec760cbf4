// The status chips and the active-filter chips: which chips show, their
// selection and clicks, measured heights that match the layout at every width,
// cut labels, and the colours of a selected chip.

#include "UI/Views/PluginOverview/PluginOverviewChips.h"

#include "Support/Pixels.h"
#include "Tests/UI/ViewShots.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
// The button can be chosen so that a right click can be tried. As p is also the press position, a
// drag shows in the flag alone.
juce::MouseEvent mouseAt (juce::Component& c, juce::Point<int> p, bool dragged = false,
                          juce::ModifierKeys::Flags button = juce::ModifierKeys::leftButtonModifier)
{
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p.toFloat(), juce::ModifierKeys (button),
                             juce::MouseInputSource::defaultPressure, 0, 0, 0, 0, &c, &c, {}, p.toFloat(), {}, 1,
                             dragged);
}

// Only the release is sent, with no press before it, so the chips must act on mouseUp by itself.
void click (juce::Component& c, juce::Point<int> p)
{
    c.mouseUp (mouseAt (c, p));
}

// The third label, 7 + 8 * 21 = 175 characters with a space at the end, is there to be cut at
// narrow widths. The first of each pair is the key that onRemove hands back.
std::vector<std::pair<juce::String, juce::String>> someFilters()
{
    return {{"type", "Type: Synthesizer"},
            {"status", "Status: Installed, Missing, Partly installed"},
            {"maker", "Maker: " + juce::String::repeatedString ("Very long maker name ", 8)},
            {"format", "Format: VST3"},
            {"projects", "Projects: 5 or more"}};
}
} // namespace

// Chips are addressed by their place from 0 to 5, but the selection holds status numbers, and the
// two orders differ. Mixing them up would select the wrong status without any error.
TEST (PluginOverviewChips, hiddenChipsAndSelection)
{
    PluginOverviewChips chips;
    chips.setSize (900, 24);
    // The counts are in chip order. Chips 2, 3 and 5 have a count of 0 and get empty bounds.
    chips.setCounts ({10, 6, 0, 0, 4, 0});
    EXPECT_FALSE (chips.chipBounds (0).isEmpty());
    EXPECT_FALSE (chips.chipBounds (1).isEmpty());
    EXPECT_TRUE (chips.chipBounds (2).isEmpty());
    EXPECT_TRUE (chips.chipBounds (3).isEmpty());
    EXPECT_FALSE (chips.chipBounds (4).isEmpty());
    EXPECT_TRUE (chips.chipBounds (5).isEmpty());

    // A selected status stays as a chip with count 0.
    chips.setSelected ({3});
    EXPECT_FALSE (chips.chipBounds (2).isEmpty());
    // Chip 1 falls to 0 and goes, as its status is not selected. Chip 2 is at 0 as well and stays.
    chips.setCounts ({10, 0, 0, 0, 4, 0});
    EXPECT_TRUE (chips.chipBounds (1).isEmpty());

    int changes = 0;
    chips.onChange = [&] { ++changes; };
    // Chip 4 stands for status 2, so the selection grows from {3} to {2, 3}. A click adds to the
    // selection and does not replace it.
    click (chips, chips.chipBounds (4).getCentre());
    EXPECT_EQ (chips.getSelected(), (std::set<int> {2, 3}));
    // A second way to change: clicking a selected chip takes its status out again, here status 3.
    click (chips, chips.chipBounds (2).getCentre());
    EXPECT_EQ (chips.getSelected(), (std::set<int> {2}));
    // A right click on a selected chip would remove status 2 if the button were not checked.
    chips.mouseUp (mouseAt (chips, chips.chipBounds (4).getCentre(), false, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (chips.getSelected(), (std::set<int> {2}));
    // The far corner holds no chip. Neither this click nor the right click may call onChange, so
    // the count stays at the two real changes.
    click (chips, {899, 23});
    EXPECT_EQ (changes, 2);
    // Chip 0 empties the selection, which means no status filter at all, and reports that as one
    // change.
    click (chips, chips.chipBounds (0).getCentre());
    EXPECT_TRUE (chips.getSelected().empty());
    EXPECT_EQ (changes, 3);
    // "Status" itself is no chip.
    click (chips, {2, 12});
    EXPECT_EQ (changes, 3);

    chips.mouseMove (mouseAt (chips, chips.chipBounds (1).getCentre()));
    EXPECT_EQ (chips.hoveredChip(), -1); // chip 1 is hidden now
    chips.mouseMove (mouseAt (chips, chips.chipBounds (4).getCentre()));
    EXPECT_EQ (chips.hoveredChip(), 4);
    chips.mouseExit (mouseAt (chips, {0, 0}));
    EXPECT_EQ (chips.hoveredChip(), -1);
    // The mapping is not the identity: chip 2 is status 3 and chip 4 is status 2.
    EXPECT_EQ (PluginOverviewChips::statusOfChip (2), 3);
    EXPECT_EQ (PluginOverviewChips::statusOfChip (4), 2);
}

// The owner asks heightForWidth before it sets the size, so the measuring and the real layout must
// wrap at the same places. Trying each width catches a difference at a single wrapping point.
TEST (PluginOverviewChips, measuredHeightMatchesLayoutAtEveryWidth)
{
    PluginOverviewChips chips;
    // No count is 0, so all six chips show, and their different digit counts give them different
    // widths.
    chips.setCounts ({12345, 1, 22, 333, 4444, 55555});
    // Starts above any real height, so the first width passes the comparison with the one before
    // it.
    int previous = 1 << 30;
    for (int width = 1; width <= 1000; ++width)
    {
        const int height = chips.heightForWidth (width);
        chips.setSize (width, height);
        int bottom = 0;
        for (int i = 0; i < 6; ++i)
        {
            const auto chip = chips.chipBounds (i);
            ASSERT_FALSE (chip.isEmpty());
            bottom = std::max (bottom, chip.getBottom());
            // Only a chip that starts a line may overhang a too-narrow width.
            if (chip.getX() > 0)
            {
                EXPECT_LE (chip.getRight(), width) << width;
            }
        }
        EXPECT_EQ (bottom, height) << width;
        // More width may never need more height. A rise here would mean that a chip wrapped
        // although it had more room.
        EXPECT_LE (height, previous) << width;
        previous = height;
    }
    // One line is 24 high.
    EXPECT_EQ (chips.heightForWidth (1000), 24);
    // "Status" keeps the first line to itself when nothing fits beside it.
    EXPECT_EQ (chips.heightForWidth (1), 7 * 28 - 4);
}

TEST (PluginOverviewChips, selectedMissingChipIsFilledAndOutlined)
{
    PluginOverviewChips chips;
    chips.setCounts ({9, 5, 3, 1, 0, 0});
    chips.setSize (700, 24);
    // Status 3 is shown by chip 2, whose count is 3, so the chip would be visible even without the
    // selection.
    chips.setSelected ({3});
    const auto image = snapshotSaved (chips, "plugin-chips-missing");
    const auto missing = chips.chipBounds (2);
    ASSERT_FALSE (missing.isEmpty());
    // Inside the left cap, before the label: the fill; on the edges: the outline.
    EXPECT_TRUE (pixels::near (image.getPixelAt (missing.getX() + 5, missing.getCentreY()), 0xff2a1f10));
    EXPECT_TRUE (pixels::near (image.getPixelAt (missing.getX(), missing.getCentreY()), 0xffff8c00, 12));
    EXPECT_TRUE (pixels::near (image.getPixelAt (missing.getCentreX(), missing.getY()), 0xffff8c00, 12));
    // getBottom is one past the last pixel line, hence the - 1.
    EXPECT_TRUE (pixels::near (image.getPixelAt (missing.getCentreX(), missing.getBottom() - 1), 0xffff8c00, 12));
    // The label has an orange of its own, apart from the outline's. The first 9 pixels are left
    // out to start past the rounded left end.
    EXPECT_GT (pixels::countNear (image, 0xffffa12e, missing.withTrimmedLeft (9), 20), 3);

    // "All" is not selected while a status is: plain fill, no outline.
    const auto all = chips.chipBounds (0);
    EXPECT_TRUE (pixels::near (image.getPixelAt (all.getX() + 5, all.getCentreY()), 0xff212429));
    EXPECT_TRUE (pixels::near (image.getPixelAt (all.getCentreX(), all.getY()), 0xff212429));
    // The installed chip's label keeps its green.
    EXPECT_GT (pixels::countNear (image, 0xff4caf50, chips.chipBounds (1), 20), 3);

    // With nothing selected the highlight passes to chip 0. The bounds measured earlier are used
    // again, which holds only while a change of selection leaves the positions of these chips
    // alone.
    chips.setSelected ({});
    const auto none = snapshotSaved (chips, "plugin-chips-all");
    EXPECT_TRUE (pixels::near (none.getPixelAt (all.getX() + 5, all.getCentreY()), 0xff2a1f10));
    EXPECT_TRUE (pixels::near (none.getPixelAt (missing.getX() + 5, missing.getCentreY()), 0xff212429));

    // Hovering a chip that is not selected gives it a grey outline, unlike the orange one of a
    // selected chip.
    chips.mouseMove (mouseAt (chips, missing.getCentre()));
    const auto hovered = snapshotSaved (chips, "plugin-chips-hover");
    EXPECT_TRUE (pixels::near (hovered.getPixelAt (missing.getCentreX(), missing.getY()), 0xff454b56, 12));
}

// The same agreement of measuring and layout as for the status chips, but with a stricter rule: no
// chip may pass the right edge, however narrow the row.
TEST (PluginActiveFilters, measuredHeightMatchesLayoutAtEveryWidth)
{
    PluginActiveFilters active;
    // Without filters the row takes no height, so it leaves no gap in the owner's layout.
    EXPECT_EQ (active.heightForWidth (500), 0);
    active.setFilters (someFilters());
    for (int width = 1; width <= 1600; ++width)
    {
        const int height = active.heightForWidth (width);
        active.setSize (width, height);
        // "Clear all" may be the lowest item, so the search for the lowest edge starts with it.
        int bottom = active.clearAllBounds().getBottom();
        for (int i = 0; i < 5; ++i)
        {
            EXPECT_LE (active.chipBounds (i).getRight(), width) << width;
            bottom = std::max (bottom, active.chipBounds (i).getBottom());
        }
        // 6 pixels under the last line belong to the measured height.
        EXPECT_EQ (bottom + 6, height) << width;
    }
    active.setFilters ({});
    EXPECT_EQ (active.heightForWidth (300), 0);
}

TEST (PluginActiveFilters, longLabelIsCutWithEllipsis)
{
    // The width given to fittedLabel is in pixels, and the ellipsis has to fit within it together
    // with the text.
    const auto label = someFilters()[2].second;
    const auto fitted = PluginActiveFilters::fittedLabel (label, 200);
    EXPECT_TRUE (fitted.endsWith (juce::String::charToString (0x2026))) << fitted;
    // The cut may fall just after a word. The space there is trimmed, so the ellipsis follows a
    // letter directly.
    EXPECT_FALSE (fitted.dropLastCharacters (1).endsWithChar (' '));
    // What stands before the ellipsis must be the unchanged start of the label.
    EXPECT_TRUE (label.startsWith (fitted.dropLastCharacters (1)));
    EXPECT_EQ (PluginActiveFilters::fittedLabel ("Format: VST3", 400), "Format: VST3");
    // With no room at all the ellipsis still remains, so the result is never an empty label.
    EXPECT_EQ (PluginActiveFilters::fittedLabel ("Format: VST3", 0), juce::String::charToString (0x2026));

    PluginActiveFilters active;
    active.setFilters (someFilters());
    active.setSize (300, active.heightForWidth (300));
    // The long maker label takes a whole line: its chip is cut to exactly the 300 pixels
    // available.
    EXPECT_EQ (active.chipBounds (2).getWidth(), 300);
    const auto image = snapshotSaved (active, "plugin-active-filters");
    EXPECT_GT (pixels::countNear (image, 0xffffa12e, active.clearAllBounds(), 20), 3);
    EXPECT_TRUE (pixels::near (image.getPixelAt (active.chipBounds (0).getX() + 4, active.chipBounds (0).getCentreY()),
                               0xff212429));
}

// Both kinds of click go through onRemove, and the reserved key "__all__" stands for every filter.
// An owner that looks it up as an ordinary key would find nothing to remove.
TEST (PluginActiveFilters, clicksRemoveOneOrAll)
{
    PluginActiveFilters active;
    active.setFilters (someFilters());
    active.setSize (900, active.heightForWidth (900));
    std::vector<juce::String> removed;
    active.onRemove = [&] (const juce::String& key) { removed.push_back (key); };
    click (active, active.chipBounds (3).getCentre());
    click (active, active.clearAllBounds().getCentre());
    // Released over the first chip but flagged as a drag, so "type" must not be in the list.
    active.mouseUp (mouseAt (active, active.chipBounds (0).getCentre(), true));
    // The bottom right corner lies in the 6 pixel margin under the chips.
    click (active, {899, active.getHeight() - 1});
    EXPECT_EQ (removed, (std::vector<juce::String> {"format", "__all__"}));
}
} // namespace sarnik
