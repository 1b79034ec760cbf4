// The settings window's Shortcuts page without a display: its two events, the
// switch set from outside without an event, its place in the window's side list,
// the rows' places and the section title's line.

#include "Support/OpenLibraryTest.h"
#include "Tests/UI/ViewShots.h"
#include "Tests/UI/Views/Settings/SettingsTestSound.h"
#include "UI/Look/Palette.h"
#include "UI/Views/Settings/SettingsWindow.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
// Sets the alpha to full, so that only the colour channels decide when a pixel is compared with an
// opaque palette colour.
juce::uint32 rgb (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).getARGB() | 0xff000000;
}
} // namespace

TEST (KeyboardPage, TheButtonAndTheSwitchRaiseTheirEventsAndTheOwnerSetsTheSwitchSilently)
{
    KeyboardPage page;
    page.setBounds (0, 0, 610, 738);
    int edits = 0;
    std::vector<bool> flips;
    page.onEditShortcuts = [&] { ++edits; };
    page.onArrowKeyPlaybackChanged = [&] (bool on) { flips.push_back (on); };

    EXPECT_FALSE (page.arrowKeySwitch().isOn());
    // Calls the handler directly, as no mouse event is needed for it; the button must leave the
    // switch as it was.
    page.editButton().onClick();
    EXPECT_EQ (edits, 1);
    EXPECT_FALSE (page.arrowKeySwitch().isOn());

    // What a click on the switch does.
    page.arrowKeySwitch().setOn (true, false);
    // The handler is called by hand after setOn, so the flips list holds one true before the owner
    // steps in.
    page.arrowKeySwitch().onToggle (true);
    EXPECT_EQ (flips, std::vector<bool> ({true}));
    // The owner's call must move the switch and its knob at once, yet leave the flips at one; an
    // event here would report the owner's own change back to it.
    page.setArrowKeyPlayback (false);
    EXPECT_FALSE (page.arrowKeySwitch().isOn());
    EXPECT_EQ (page.arrowKeySwitch().knobPosition(), 0.0f) << "no animation";
    EXPECT_EQ (flips.size(), 1u);
    EXPECT_EQ (page.arrowKeySwitch().getTitle(), "Play while moving with arrow keys");
}

TEST (KeyboardPage, RowsSitBelowTheHeaderAndTheSectionTitle)
{
    KeyboardPage page;
    page.setBounds (0, 0, 610, 738);
    // The first row starts at y 18 + 38 + 34 = 90 and the second 48 lower, at 138; 24 on each side
    // leave 562 of the width of 610.
    EXPECT_EQ (page.editRow().getBounds(), juce::Rectangle<int> (24, 18 + 38 + 34, 610 - 48, 48));
    EXPECT_EQ (page.arrowKeyRow().getBounds(), juce::Rectangle<int> (24, 18 + 38 + 34 + 48, 610 - 48, 48));
    EXPECT_EQ (page.editRow().getTitle(), "Keyboard shortcuts");
    EXPECT_EQ (page.arrowKeyRow().getDescription(), "In a project and in the studio, the arrow keys play what they select.");
    EXPECT_EQ (page.arrowKeySwitch().getWidth(), 34);
    EXPECT_EQ (page.arrowKeySwitch().getHeight(), 20);
    EXPECT_EQ (page.editButton().getHeight(), 32);

    const auto image = snapshotSaved (page, "settings-shortcuts-page");
    // The section title's line on the last pixel row of its 28 px band.
    EXPECT_EQ (rgb (image, 300, 18 + 38 + 27), palette::line);
    // The band starts at y 56 and its last row is 83. This pixel at y 76 is in the band but above
    // the line, so it shows the plain panel.
    EXPECT_EQ (rgb (image, 300, 18 + 38 + 20), palette::panel);
    EXPECT_EQ (rgb (image, 5, 5), palette::panel);
}

class KeyboardPageInWindowTest : public test::OpenLibraryTest
{
protected:
    // The folder comes from the base fixture, which is built before this member and destroyed
    // after it.
    RecordingPlatformShell shell{data.folder};
};

TEST_F (KeyboardPageInWindowTest, TheWindowListsThePageLastAndShowsItWhenStored)
{
    AppConfig settings (store);
    // The page has to be stored before the body is built below, since the test expects the body to
    // open on it without a further call.
    settings.write ("settings_page", "5");
    settle();

    test::TestSound sound (settings);
    // The body is handed the settings, shell and sound, so it is declared after them and destroyed
    // before them.
    SettingsWindow::Body body ({settings, shell, sound.audio, *sound.target, *sound.player, data.folder, false, {}});
    body.setSize (760, 790);
    EXPECT_EQ (body.listedPages().back(), (int) SettingsWindow::shortcutsPage);
    EXPECT_EQ (body.sideList().getItems()[body.sideList().getItems().size() - 1], "Shortcuts");
    EXPECT_EQ (body.shownPage(), (int) SettingsWindow::shortcutsPage);
    EXPECT_TRUE (body.keyboard().isVisible());
    EXPECT_FALSE (body.samples().isVisible());
    EXPECT_EQ (body.sideList().getSelectedIndex(), body.sideList().getItems().size() - 1);

    const auto image = snapshotSaved (body, "settings-window-shortcuts");
    // The selected side-list row is drawn in the accent colour.
    const auto selectedRow = body.sideList().rowBounds (body.sideList().getSelectedIndex());
    // The pixel is 6 in from the row's right edge at mid height; the first row, read at the same
    // x, shows the colour of a row that is not selected.
    EXPECT_EQ (rgb (image, selectedRow.getRight() - 6, selectedRow.getCentreY()), palette::accent);
    EXPECT_EQ (rgb (image, selectedRow.getRight() - 6, body.sideList().rowBounds (0).getCentreY()), palette::panelDark);
}
} // namespace sarnik
