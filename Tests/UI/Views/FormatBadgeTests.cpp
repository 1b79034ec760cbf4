// The plugin format badge: its width rule, which the export instrument list
// relies on, and its outline and text.

#include "Support/Pixels.h"
#include "UI/Look/SarnikLookAndFeel.h"
#include "UI/Views/FormatBadge.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sarnik
{
namespace
{
// Measures the format badge and paints it into an image. The width is the rounded text width plus
// 10, or 0 without text, and the paint test builds its rectangles from that same width.
TEST (FormatBadge, WidthIsTheMeasuredTextPlusTenAndZeroForNoText)
{
    EXPECT_EQ (formatBadgeWidth (""), 0);
    for (const char* format : { "VST3", "VST2", "CLAP", "AU", "AAX" })
    {
        const int expected = (int) std::lround (uiFont (9.0f, false).getStringWidthFloat (format)) + 10;
        EXPECT_EQ (formatBadgeWidth (format), expected) << format;
        EXPECT_GT (formatBadgeWidth (format), 10) << format;
    }
    EXPECT_GT (formatBadgeWidth ("VST3"), formatBadgeWidth ("AU"));
}

TEST (FormatBadge, PaintsItsOutlineAndTextInTheGivenStyle)
{
    juce::Image image (juce::Image::RGB, 60, 20, true);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        const int w = formatBadgeWidth ("VST3");
        // The outline starts at 2.5, the middle of pixel row 2, so a one-pixel line fills that row
        // evenly and can be read at (10, 2).
        paintFormatBadge (g, { 2.5f, 2.5f, (float) w - 1.0f, 15.0f }, { 2, 2, w, 16 }, "VST3");
    }
    EXPECT_TRUE (pixels::near (image.getPixelAt (10, 2), 0xff454b56, 12)) << "the top edge of the outline";
    EXPECT_GT (pixels::countNear (image, 0xffb4b9c0, { 4, 4, 30, 12 }, 60), 0) << "the text";
}

} // namespace
} // namespace sarnik
