// The reading chip's texts and visibility, and the update box's buttons and height.

#include "UI/Views/Library/ReadingProgress.h"

#include <gtest/gtest.h>

namespace sarnik
{
TEST (ReadingProgressChip, ItShowsTheReadingOrTheUpdatesResult)
{
    // The chip has no parent and no window, so isVisible() here reflects just its own flag; the
    // callback counts the changes of that flag.
    ReadingProgressChip chip;
    int changes = 0;
    chip.onVisibilityChanged = [&] { ++changes; };
    EXPECT_FALSE (chip.isVisible());
    EXPECT_EQ (chip.text(), "");
    // A total of 0 stands for counts that are not known yet and gives the mode's plain text; with
    // 12 of 40 the counts appear, and mode 1 puts "Updating" before them.
    const struct
    {
        int mode;
        int done, total;
        const char* text;
    } reading[] = {{0, 0, 0, "Reading..."}, {1, 0, 0, "Updating..."}, {0, 12, 40, "12 / 40"}, {1, 12, 40, "Updating 12 / 40"}};
    for (const auto& r : reading)
    {
        chip.setState (r.mode);
        chip.setReadingCounts (r.done, r.total);
        EXPECT_EQ (chip.text(), r.text);
        EXPECT_TRUE (chip.isVisible());
    }
    // Checked before the reading ends, so the one change is the first pass showing the chip; the
    // three later passes change its text while it stays visible.
    EXPECT_EQ (changes, 1) << "shown once";
    chip.setReading (false);
    EXPECT_FALSE (chip.isVisible());
    // With the reading off, the update's status picks the text. Status 0 comes last on purpose: it
    // leaves the chip empty and hidden for the click below.
    const struct
    {
        int status;
        const char* text;
    } results[] = {{1, "Update paused 3 / 9"}, {2, "Library updated"}, {3, "Update failed"}, {0, ""}};
    for (const auto& r : results)
    {
        chip.setProgress (r.status, 3, 9);
        EXPECT_EQ (chip.text(), r.text);
        EXPECT_EQ (chip.isVisible(), r.status != 0);
    }
    int clicks = 0;
    chip.onClick = [&] { ++clicks; };
    chip.mouseUp (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {},
                                    juce::MouseInputSource::defaultPressure, 0, 0, 0, 0, &chip, &chip, {}, {}, {}, 1, false));
    EXPECT_EQ (clicks, 0) << "an empty chip does nothing";
}

TEST (ReadingProgressChip, ARunningReadDrawsItsRing)
{
    ReadingProgressChip chip;
    chip.setSize (190, 30);
    chip.setReadingCounts (30, 40);
    const auto image = chip.createComponentSnapshot (chip.getLocalBounds());
    // Counts exact matches with the opaque orange. Blended pixels at the ring's edges do not
    // match, hence the low threshold of 5.
    int orange = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 190; ++x)
            orange += image.getPixelAt (x, y).getARGB() == 0xffff8c00u ? 1 : 0;
    EXPECT_GT (orange, 5);
}

TEST (LibraryUpdateBox, ButtonsFollowTheState)
{
    LibraryUpdateBox box;
    // In states 3 and 4 neither Pause nor Continue shows; state 1 keeps Pause visible but
    // disabled.
    const struct
    {
        int state;
        bool pause, pauseEnabled, resume;
    } cases[] = {{0, true, true, false}, {1, true, false, false}, {2, false, false, true}, {3, false, false, false},
                 {4, false, false, false}};
    for (const auto& c : cases)
    {
        box.setState (c.state, {});
        EXPECT_EQ (box.pauseButton().isVisible(), c.pause) << c.state;
        if (c.pause)
        {
            EXPECT_EQ (box.pauseButton().isEnabled(), c.pauseEnabled) << c.state;
        }
        EXPECT_EQ (box.continueButton().isVisible(), c.resume) << c.state;
        EXPECT_TRUE (box.detailsButton().isVisible());
        EXPECT_TRUE (box.okButton().isVisible());
        EXPECT_EQ (box.getWidth(), 340);
    }
    // Still state 4 with empty content: the 24 px between two margins of 16. The fraction below
    // adds 14.
    EXPECT_EQ (box.preferredHeight(), 16 + 24 + 16);
    LibraryUpdateBoxContent content;
    content.fractionShown = true;
    box.setState (0, content);
    EXPECT_EQ (box.preferredHeight(), 16 + 14 + 24 + 16);
    EXPECT_EQ (box.okButton().getRight(), 340 - 16);
}
} // namespace sarnik
