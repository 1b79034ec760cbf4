// The side list and the row of the settings pages: silent and user selection,
// the keys at the ends, the control's place and replacement, the faded row, and
// the two painters' areas.

#include "UI/Controls/SettingsControls.h"
#include "UI/Look/Palette.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
// Mouse and key handlers are called directly with made-up events, and the results are read from
// the selected index, the recorded callbacks, child bounds and painted pixels. The sidebar test is
// one sequence: its selection and its list of raised indices carry over from step to step. The row
// and painter tests compare exact rectangles, including areas too small for what they should hold.
juce::MouseEvent clickAt (juce::Component& c, juce::Point<int> p)
{
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p.toFloat(),
                             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                             juce::MouseInputSource::defaultPressure, 0, 0, 0, 0, &c, &c, {}, p.toFloat(), {}, 1, false);
}

juce::uint32 pixel (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).getARGB();
}
} // namespace

TEST (SettingsSidebar, OnlyTheUsersChoiceOfAnotherRowRaisesTheEvent)
{
    SettingsSidebar side;
    side.setBounds (0, 0, 150, 400);
    std::vector<int> raised;
    side.onChange = [&] (int i) { raised.push_back (i); };
    side.setItems ({"General", "Look and Feel", "Audio", "MIDI", "Samples", "Shortcuts"});
    side.setSelectedIndex (5);
    side.setSelectedIndex (9);
    EXPECT_EQ (side.getSelectedIndex(), 5) << "an index outside the list is ignored";
    side.setItems ({"A", "B", "C"});
    // The selected index 5 does not exist in the shorter list, so the selection falls back to the
    // first row, and again no event is raised.
    EXPECT_EQ (side.getSelectedIndex(), 0);

    side.mouseDown (clickAt (side, side.rowBounds (2).getCentre()));
    side.mouseDown (clickAt (side, side.rowBounds (2).getCentre()));
    // A rectangle's bottom lies just outside it, so this point is in the gap under row 1. The next
    // click, at x = 5, is left of the rows, which begin at x = 10.
    side.mouseDown (clickAt (side, {side.rowBounds (1).getX(), side.rowBounds (1).getBottom()}));
    side.mouseDown (clickAt (side, {5, side.rowBounds (0).getCentreY()}));
    EXPECT_EQ (raised, std::vector<int> ({2})) << "again, between rows and beside them: nothing";

    EXPECT_TRUE (side.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_EQ (side.getSelectedIndex(), 2) << "the last row stays";
    EXPECT_TRUE (side.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_FALSE (side.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (raised, std::vector<int> ({2, 1}));
    // Row bounds are plain arithmetic and also work past the last item: rows are 30 px high with a
    // 2 px gap, so row 3 starts at 16 + 3 * 32.
    EXPECT_EQ (side.rowBounds (3), juce::Rectangle<int> (10, 16 + 96, 130, 30));

    const auto image = side.createComponentSnapshot (side.getLocalBounds(), true, 1.0f);
    EXPECT_EQ (pixel (image, 14, side.rowBounds (1).getCentreY()), palette::accent) << "the selected row";
    EXPECT_EQ (pixel (image, 14, side.rowBounds (0).getCentreY()), palette::panelDark);
    EXPECT_EQ (pixel (image, 149, 200), palette::line);
}

TEST (SettingRow, TheControlSitsAtTheRightAndAReplacedOneStaysAlive)
{
    SettingRow row;
    row.setBounds (0, 0, 600, 56);
    juce::Component toggle, choice, wide;
    row.setControl (&toggle, 34, 20);
    // Right aligned and centred vertically: 600 - 34 = 566 and (56 - 20) / 2 = 18.
    EXPECT_EQ (toggle.getBounds(), juce::Rectangle<int> (566, 18, 34, 20));
    row.setControl (&choice, 240, 0);
    EXPECT_EQ (choice.getBounds(), juce::Rectangle<int> (360, 14, 240, 28)) << "a height of 0 means 28";
    // The row does not own its control. Replacing it just detaches it, and the caller's object
    // lives on.
    EXPECT_EQ (toggle.getParentComponent(), nullptr);
    row.setControl (&wide, 300, 28);
    EXPECT_EQ (wide.getBounds().getCentreX(), 600 - 120) << "wider than 240: centred on the last 240 px";

    row.setTitle ("Search again");
    row.setDescription ("Projects to read again: 4");
    EXPECT_EQ (row.juce::Component::getTitle(), "Search again");
    EXPECT_EQ (row.juce::Component::getDescription(), "Search again. Projects to read again: 4");
    row.setDescription ({});
    EXPECT_EQ (row.juce::Component::getDescription(), "Search again");
}

TEST (SettingsPainters, TheHeaderTakesThirtyEightPixelsAndTheSectionLineTheLastRow)
{
    juce::Image image (juce::Image::ARGB, 400, 120, true);
    juce::Graphics g (image);
    EXPECT_EQ (drawPageHeader (g, {24, 18, 352, 100}, "Samples", "Where"), juce::Rectangle<int> (24, 56, 352, 62));
    // The area is lower than the 38 px header, so the remainder is empty at its bottom edge and
    // its height does not turn negative.
    EXPECT_EQ (drawPageHeader (g, {0, 0, 100, 20}, "Samples", "Where"), juce::Rectangle<int> (0, 20, 100, 0));
    drawSectionTitle (g, {24, 80, 352, 28}, "Sample folders");
    EXPECT_EQ (pixel (image, 300, 107), palette::line);
    EXPECT_EQ (pageContentArea ({0, 0, 40, 20}), juce::Rectangle<int> (24, 18, 0, 0));
}
} // namespace sarnik
