/*
 * Checks how a plugin picture is shrunk for its window and its thumbnail, and how the display that
 * sets those limits is found. A display's user area gives the largest window size, and that size
 * together with the display's scale gives the box the picture is fitted into. Most tests run a
 * table of cases through one function, with results worked out by hand. The displays are built
 * from plain rectangles, so the outcome does not depend on the screens of the machine. Picture
 * files are written to a temporary folder first, because the scaling functions read from disk.
 */
#include "UI/Views/PluginLook/LookImages.h"

#include "Support/TestSupport.h"
#include "Tests/UI/Views/PluginLook/LookTestDoubles.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
juce::Displays::Display display (juce::Rectangle<int> total, juce::Rectangle<int> user, double scale, bool main)
{
    juce::Displays::Display d;
    d.totalArea = total;
    d.userArea = user;
    d.scale = scale;
    d.isMain = main;
    return d;
}

TEST (FitImageWithin, ShrinksToFitAndNeverEnlarges)
{
    struct Case
    {
        int width, height, boxWidth, boxHeight, expectedWidth, expectedHeight;
    };
    // The smaller of the two ratios sets the size: 1000 x 300 in 900 x 572 gives 0.9 against 1.9,
    // hence 900 x 270. For 300 x 1000 the height decides, and 300 * 0.572 = 171.6 rounds to 172.
    // The 5000 x 1 strip would shrink to a height of 0.016, so a side is held at 1 px or more.
    const Case cases[] = {
        { 1000, 300, 900, 572, 900, 270 },
        { 900, 270, 80, 88, 80, 24 },
        { 300, 1000, 900, 572, 172, 572 },
        { 400, 300, 900, 572, 400, 300 },
        { 900, 572, 900, 572, 900, 572 },
        { 5000, 1, 80, 88, 80, 1 },
    };
    for (const auto& c : cases)
    {
        const juce::Image image (juce::Image::ARGB, c.width, c.height, true);
        const auto fitted = fitImageWithin (image, c.boxWidth, c.boxHeight);
        EXPECT_EQ (fitted.getWidth(), c.expectedWidth) << c.width << "x" << c.height;
        EXPECT_EQ (fitted.getHeight(), c.expectedHeight) << c.width << "x" << c.height;
    }
    EXPECT_FALSE (fitImageWithin ({}, 80, 88).isValid());
}

TEST (ScaleLookPicture, GivesTheWindowPictureAndThumbnailOfThePng)
{
    test::TempFolder temp;
    const auto png = test::writePng (temp.file ("wide.png"), 1000, 300);
    // This area allows a 900 x 572 window, so the picture is scaled by 0.9. The thumbnail box is
    // 80 x 88, which gives 80 x 24.
    const auto atOne = scaleLookPicture (png, pluginLookWindowSize ({ 0, 0, 1920, 1040 }), 1.0f);
    EXPECT_EQ (atOne.window.getBounds(), juce::Rectangle<int> (0, 0, 900, 270));
    EXPECT_EQ (atOne.thumbnail.getBounds(), juce::Rectangle<int> (0, 0, 80, 24));
    EXPECT_EQ (atOne.window.getPixelAt (450, 135), juce::Colours::red);

    // At scale 2 the window may hold twice the pixels: this picture fits unscaled.
    const auto atTwo = scaleLookPicture (png, { 0, 0, 683, 400 }, 2.0f);
    // The box is 683 x 400 doubled, so 1366 x 800.
    EXPECT_EQ (atTwo.window.getBounds(), juce::Rectangle<int> (0, 0, 1000, 300));

    EXPECT_EQ (loadLookThumbnail (png).getBounds(), juce::Rectangle<int> (0, 0, 80, 24));

    test::writeBytes (temp.file ("broken.png"), std::string ("not a picture"));
    // A file that cannot be decoded and one that does not exist end alike, in invalid images that
    // the caller has to check for.
    for (const auto* name : { "broken.png", "missing.png" })
    {
        const auto pictures = scaleLookPicture (temp.file (name), { 0, 0, 900, 572 }, 1.0f);
        EXPECT_FALSE (pictures.window.isValid()) << name;
        EXPECT_FALSE (pictures.thumbnail.isValid()) << name;
        EXPECT_FALSE (loadLookThumbnail (temp.file (name)).isValid()) << name;
    }
}

TEST (PluginLookWindowSize, TakesHalfTheWidthAndMostOfTheHeightUpToALimit)
{
    struct Case
    {
        juce::Rectangle<int> area;
        juce::Rectangle<int> size;
    };
    // The width is half the area's, at most 900; the height is 55 percent, at most 600. So 1920 x
    // 1040 gives 960, cut to 900, and 572, while 728 * 0.55 = 400.4 becomes 400. The area's origin
    // is dropped: the result starts at 0, 0 even for a display at 1920, 40.
    const Case cases[] = {
        { { 0, 0, 1920, 1040 }, { 0, 0, 900, 572 } },
        { { 0, 0, 1920, 1080 }, { 0, 0, 900, 594 } },
        { { 0, 0, 1366, 728 }, { 0, 0, 683, 400 } },
        { { 1920, 40, 3840, 2120 }, { 0, 0, 900, 600 } },
        { { 0, 0, 1001, 99 }, { 0, 0, 500, 54 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (pluginLookWindowSize (c.area), c.size) << c.area.toString();
}

TEST (DisplayScaleAt, TakesTheDisplayHoldingMostOfTheArea)
{
    const juce::Array<juce::Displays::Display> displays {
        display ({ 0, 0, 1920, 1080 }, { 0, 0, 1920, 1040 }, 1.0, true),
        display ({ 1920, 0, 2560, 1440 }, { 1920, 0, 2560, 1400 }, 2.0, false),
    };
    struct Case
    {
        juce::Rectangle<int> area;
        float scale;
    };
    // The third area has 120 px of its width on the first display and 280 on the second, so the
    // second wins; the fourth has 420 against 80. The last two touch no display and get 1.0.
    const Case cases[] = {
        { { 0, 0, 1920, 1040 }, 1.0f },
        { { 1920, 0, 2560, 1400 }, 2.0f },
        { { 1800, 100, 400, 300 }, 2.0f },
        { { 1500, 100, 500, 300 }, 1.0f },
        { { -3000, 0, 800, 600 }, 1.0f },
        { { 5000, 5000, 10, 10 }, 1.0f },
    };
    for (const auto& c : cases)
        EXPECT_EQ (displayScaleAt (c.area, displays), c.scale) << c.area.toString();
    EXPECT_EQ (displayScaleAt ({ 0, 0, 100, 100 }, {}), 1.0f);
}

TEST (LookDisplayArea, FollowsTheWindowThenTheMainDisplay)
{
    // The main display stands second, so a lookup that fell back to the first entry would fail.
    // Its user area starts 30 px down, which tells it apart from the total area.
    const juce::Array<juce::Displays::Display> displays {
        display ({ 2560, 0, 1920, 1080 }, { 2560, 0, 1920, 1040 }, 1.0, false),
        display ({ 0, 0, 2560, 1440 }, { 0, 30, 2560, 1410 }, 1.5, true),
    };
    EXPECT_EQ (lookDisplayArea (juce::Rectangle<int> (2600, 100, 800, 600), displays),
               juce::Rectangle<int> (2560, 0, 1920, 1040));
    EXPECT_EQ (lookDisplayArea (juce::Rectangle<int> (-5000, 0, 800, 600), displays),
               juce::Rectangle<int> (0, 30, 2560, 1410));
    EXPECT_EQ (lookDisplayArea (std::nullopt, displays), juce::Rectangle<int> (0, 30, 2560, 1410));
    // With no displays at all, a fixed 1440 x 900 area is the answer, even though a window is
    // given.
    EXPECT_EQ (lookDisplayArea (juce::Rectangle<int> (0, 0, 800, 600), {}), juce::Rectangle<int> (0, 0, 1440, 900));
}

} // namespace
} // namespace sarnik
