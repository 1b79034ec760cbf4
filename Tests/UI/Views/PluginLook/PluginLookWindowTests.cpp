// The picture window's content: its size for a picture and a scale, the
// caption and the yellow status line, an invalid picture, and the keys that
// close it; and the window on an X server of its own: where it opens, that a
// second picture keeps it in place, and the position it reports.

#include "UI/Views/PluginLook/PluginLookWindow.h"

#include "UI/Look/WindowPlacement.h"

#include "Support/OwnDisplay.h"
#include "Support/Pixels.h"
#include "Support/TestSupport.h"
#include "Support/WindowPump.h"
#include "Tests/UI/ViewShots.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
constexpr juce::uint32 fill = 0xff212429, outline = 0xff454b56, yellow = 0xffecd23c, caption = 0xff8b9099;

juce::Image solid (int w, int h, juce::uint32 colour = 0xff3070d0)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    image.clear (image.getBounds(), juce::Colour (colour));
    return image;
}

struct Content
{
    PluginLookWindow::Content content;
    void show (const juce::Image& picture, float scale)
    {
        content.show (picture, scale, juce::Time (2026, 2, 5, 12, 0));
        content.relayout();
    }
};

TEST (PluginLookWindowContent, TakesThePictureAtItsScaleWithAMarginAndTheCaptionBelow)
{
    struct Case
    {
        int w, h;
        float scale;
        int width, pictureHeight;
    };
    const Case cases[] = {
        { 1000, 600, 2.0f, 532, 300 },
        { 1000, 600, 0.5f, 1032, 600 }, // below 1 counts as 1
        { 300, 200, 1.0f, 480, 200 },   // narrow pictures keep the least width
        { 899, 201, 2.0f, 482, 101 },   // halves round to the nearest
    };
    for (const auto& c : cases)
    {
        Content v;
        v.show (solid (c.w, c.h), c.scale);
        EXPECT_GE (v.content.scale, 1.0f);
        EXPECT_EQ (v.content.getWidth(), c.width) << c.w << " at " << c.scale;
        EXPECT_EQ (v.content.getHeight(), c.pictureHeight + 32 + v.content.textHeight) << c.w << " at " << c.scale;
        EXPECT_GT (v.content.textHeight, 14);
    }
    Content nan;
    nan.show (solid (100, 100), std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (nan.content.scale, 1.0f);
}

TEST (PluginLookWindowContent, TheCaptionNamesTheDayAndAStatusAddsAYellowLine)
{
    Content v;
    v.show (solid (200, 100), 1.0f);
    EXPECT_EQ (v.content.caption, "Shows the plugin as saved in the project. The picture was made on 5 Mar 2026.\n"
                                  "License names that the plugin prints in its window are part of the picture.");
    const int plain = v.content.textHeight;
    auto image = snapshotSaved (v.content, "look-window-content");
    // The picture centred at the top, its outline one pixel around it.
    const int px = 480 / 2 - 100;
    EXPECT_TRUE (pixels::near (image.getPixelAt (px + 50, 60), 0xff3070d0));
    EXPECT_TRUE (pixels::near (image.getPixelAt (px - 1, 60), outline, 10));
    EXPECT_TRUE (pixels::near (image.getPixelAt (px - 3, 60), fill));
    const auto texts = juce::Rectangle<int> (0, 132, 480, v.content.getHeight() - 132);
    EXPECT_GT (pixels::countNear (image, caption, texts, 30), 0);
    EXPECT_EQ (pixels::countNear (image, yellow, texts, 30), 0);

    v.content.statusText = "The picture could not be saved.";
    v.content.relayout();
    EXPECT_GT (v.content.textHeight, plain);
    image = snapshotSaved (v.content, "look-window-status");
    EXPECT_GT (pixels::countNear (image, yellow, { 0, 132, 480, v.content.getHeight() - 132 }, 30), 0);

    // A new picture clears the status.
    v.show (solid (200, 100), 1.0f);
    EXPECT_TRUE (v.content.statusText.isEmpty());
    EXPECT_EQ (v.content.textHeight, plain);
}

TEST (PluginLookWindowContent, AnInvalidPictureLeavesATinyOutlineAndNoMenu)
{
    Content v;
    v.show ({}, 1.0f);
    EXPECT_EQ (v.content.getWidth(), 480);
    const auto image = snapshotSaved (v.content, "look-window-no-picture");
    EXPECT_TRUE (pixels::near (image.getPixelAt (239, 16), outline, 10));
    EXPECT_TRUE (pixels::near (image.getPixelAt (236, 16), fill));
    EXPECT_TRUE (pixels::near (image.getPixelAt (239, 20), fill));
}

TEST (PluginLookWindowContent, EscapeAloneCloses)
{
    Content v;
    int closed = 0;
    v.content.close = [&] { ++closed; };
    using K = juce::KeyPress;
    using M = juce::ModifierKeys;
    EXPECT_FALSE (v.content.keyPressed (K (K::escapeKey, M (M::shiftModifier), 0)));
    EXPECT_FALSE (v.content.keyPressed (K (K::escapeKey, M (M::ctrlModifier), 0)));
    EXPECT_FALSE (v.content.keyPressed (K (K::escapeKey, M (M::altModifier), 0)));
    EXPECT_FALSE (v.content.keyPressed (K (K::returnKey, M(), 0)));
    EXPECT_EQ (closed, 0);
    EXPECT_TRUE (v.content.keyPressed (K (K::escapeKey, M(), 0)));
    EXPECT_EQ (closed, 1);
}

// Runs in a child process of its own: the framework's one display connection
// must not outlive the X server it was opened on. Returns the number of failed checks.
int windowChecks()
{
    test::OwnDisplay display;
    if (display.name.isEmpty())
        return 100;
    setenv ("DISPLAY", display.name.toRawUTF8(), 1);
    int failed = 0;
    const auto check = [&failed] (bool ok, const char* what)
    {
        if (!ok)
        {
            ++failed;
            std::fprintf (stderr, "failed: %s\n", what);
        }
    };
    {
        PluginLookWindow window;
        std::vector<juce::Point<int>> reported;
        window.onPositionChanged = [&] (juce::Point<int> p) { reported.push_back (p); };
        check (!window.isVisible(), "hidden until the first picture");

        const juce::Rectangle<int> area (0, 0, 1280, 1000);
        window.setPicture (solid (1000, 600), 2.0f, "Lush - Maker", juce::Time (2026, 0, 9, 10, 0), area);
        check (window.isVisible(), "shown with its picture");
        check (window.getName() == "Lush - Maker", "the title");
        check (window.content().getWidth() == 532, "content width");
        const auto centred = keepWindowOnScreen (std::nullopt, window.getWidth(), window.getHeight(), area);
        check (window.getPosition() == centred, "centred without a remembered place");
        check (window.rememberedPosition() == centred, "the place is remembered");
        check (window.getPeer() != nullptr, "a peer");
        check (window.isOnDesktop(), "on the desktop");

        // The user moves it; a second picture keeps it there and replaces the rest.
        window.setTopLeftPosition (300, 200);
        window.setStatusText ("The picture could not be saved.");
        window.setPicture (solid (600, 400), 1.0f, "Other - Maker", juce::Time (2026, 1, 1, 10, 0), area);
        check (window.getPosition() == juce::Point<int> (300, 200), "a shown window stays where it is");
        check (window.getName() == "Other - Maker", "the new title");
        check (window.content().statusText.isEmpty(), "the status cleared");
        check (window.content().caption.contains ("1 Feb 2026"), "the new date");
        check (window.content().getWidth() == 632, "the new content width");

        // The position is reported half a second after a move.
        auto dispatcher = std::make_shared<platform::QueuedMessageDispatcher>();
        const bool moved = test::pumpUntil (*dispatcher, {}, [&] { return !reported.empty(); }, 5000);
        check (moved && reported.back() == juce::Point<int> (300, 200), "reported after the move");

        // Closing hides it and reports where it was; it opens again at the remembered place.
        reported.clear();
        window.closeButtonPressed();
        check (!window.isVisible(), "closed is hidden");
        check (reported.size() == 1 && reported[0] == juce::Point<int> (300, 200), "reported on hiding");
        window.setRememberedPosition (juce::Point<int> (40, 50));
        window.setPicture (solid (600, 400), 1.0f, "Other - Maker", juce::Time (2026, 1, 1, 10, 0), area);
        check (window.getPosition() == juce::Point<int> (40, 50), "opens at the remembered place");

        // A remembered place off the area is dropped.
        window.closeButtonPressed();
        window.setRememberedPosition (juce::Point<int> (1250, 50));
        window.setPicture (solid (600, 400), 1.0f, "Other - Maker", juce::Time (2026, 1, 1, 10, 0), area);
        check (window.getPosition()
                   == keepWindowOnScreen (std::nullopt, window.getWidth(), window.getHeight(), area),
               "centred when the remembered place is off the area");
        window.setVisible (false);
    }
    return failed;
}

TEST (PluginLookWindow, OpensCentredStaysWhereTheUserPutItAndReportsItsPlace)
{
    if (!test::haveTool ("Xvfb"))
        GTEST_SKIP() << "needs Xvfb";
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (std::_Exit (windowChecks()), ::testing::ExitedWithCode (0), "");
}

} // namespace
} // namespace sarnik
