// The look, painted into images: badge colours, the sort arrow's direction, the
// stroke-icon cache and the framework button font rule.

#include "App/Shell/Workstations.h"
#include "UI/Look/SarnikLookAndFeel.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
// The image starts cleared, so a pixel the painter leaves alone reads alpha 0. The tests for
// unknown ids and for the outlined badge's middle rely on that.
juce::Image paintInto (int w, int h, const std::function<void (juce::Graphics&)>& paint)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);
    paint (g);
    return image;
}
} // namespace

TEST (Look, BadgesTakeTheirWorkstationsColourAndTextColour)
{
    const struct
    {
        const char* id;
        juce::uint32 fill;
        juce::uint32 text;
    } cases[] = {{"bitwig", 0xfff26a1b, 0xfff4ece6},
                 {"ableton", 0xffe8eaed, 0xff15171a},
                 {"reaper", 0xff6cc234, 0xff15171a},
                 {"mpc", 0xffd8262e, 0xfff4ece6}};
    for (const auto& c : cases)
    {
        const auto image = paintInto (40, 20, [&] (juce::Graphics& g) { drawDawBadge (g, {0, 0, 40, 20}, c.id, 11); });
        // The point sits near the left edge at half height, clear of the centred text, so an exact
        // comparison with the fill colour works without a tolerance.
        EXPECT_EQ (image.getPixelAt (3, 10).getARGB(), c.fill) << c.id;
        bool textFound = false;
        // Smoothed letter edges blend text and fill, so the test looks for a single pixel of the
        // pure text colour. Both loops stop on a hit; otherwise the next pixel would overwrite the
        // result.
        for (int x = 8; x < 32 && !textFound; ++x)
            for (int y = 4; y < 16 && !textFound; ++y)
                textFound = image.getPixelAt (x, y).getARGB() == c.text;
        EXPECT_TRUE (textFound) << c.id;
    }
}

TEST (Look, TheDawprojectBadgeIsOutlinedAndUnknownIdsDrawNothing)
{
    const auto outlined = paintInto (40, 20,
                                     [] (juce::Graphics& g) {
                                         drawDawBadge (g, {0, 0, 40, 20}, "dawproject", 11);
                                     });
    // The same point that holds the fill on other badges must be empty here. The edge pixel only
    // needs some alpha, since a thin line may cover it partly.
    EXPECT_EQ (outlined.getPixelAt (3, 10).getAlpha(), 0) << "not filled";
    EXPECT_GT (outlined.getPixelAt (0, 10).getAlpha(), 0);
    // Ids are matched with their case: "Bitwig" counts as unknown although "bitwig" has a badge.
    // An unknown id gives no pixels, an empty text and colour 0, so the three functions have to
    // agree.
    for (const auto* id : {"Bitwig", "", "sibelius"})
    {
        const auto image = paintInto (40, 20, [&] (juce::Graphics& g) { drawDawBadge (g, {0, 0, 40, 20}, id, 11); });
        bool any = false;
        for (int x = 0; x < 40; ++x)
            for (int y = 0; y < 20; ++y)
                any = any || image.getPixelAt (x, y).getAlpha() > 0;
        EXPECT_FALSE (any) << id;
        EXPECT_EQ (dawBadgeText (id), "");
        EXPECT_EQ (dawColour (id), 0u);
    }
    EXPECT_EQ (dawBadgeText ("studioone"), "S1");
    EXPECT_EQ (dawBadgeText ("c64"), "64");
}

TEST (Look, SortArrowsPointByTheirState)
{
    // Filled rows just above and below the centre tell the direction.
    const struct
    {
        int state;
        bool up;
        // Colour 0 marks the idle state, for which only faintness is checked, not a colour.
        juce::uint32 colour;
    } cases[] = {{1, true, palette::accent}, {2, false, palette::accent}, {0, false, 0}};
    for (const auto& c : cases)
    {
        const auto image = paintInto (20, 20, [&] (juce::Graphics& g) { drawSortArrow (g, {0, 0, 20, 20}, c.state); });
        // Column 7 lies three pixels left of the centre. An arrow pointing up widens downwards, so
        // row 11 is covered more than row 8 there; pointing down it is the reverse.
        const auto wideTop = image.getPixelAt (7, 8).getAlpha();
        const auto wideBottom = image.getPixelAt (7, 11).getAlpha();
        EXPECT_EQ (wideBottom > wideTop, c.up) << c.state;
        if (c.colour != 0)
            EXPECT_EQ (image.getPixelAt (10, 10).getARGB(), c.colour) << c.state;
        else
            EXPECT_LT (image.getPixelAt (10, 10).getAlpha(), 200) << "the idle arrow is faint";
    }
}

TEST (Look, StrokeIconsAreParsedOncePerTextAndColour)
{
    // The cache is shared by the whole program, so the test counts from its size at this moment.
    // The counts below hold only if the search icon has not yet been drawn in these colours.
    const auto before = strokeIconCacheSize();
    auto draw = [] (juce::Colour colour) {
        return paintInto (24, 24,
                          [&] (juce::Graphics& g) {
                              drawStrokeIcon (g, icons::search, {0, 0, 24, 24}, colour);
                          });
    };
    draw (juce::Colour (palette::accent));
    draw (juce::Colour (palette::accent));
    // Two draws with the same text and colour add one entry; the half-opaque text colour below
    // adds the second.
    EXPECT_EQ (strokeIconCacheSize(), before + 1);
    const auto half = draw (juce::Colour (palette::text).withAlpha (0.5f));
    EXPECT_EQ (strokeIconCacheSize(), before + 2);
    // The SVG names the colour by its six RGB digits even when the colour is half transparent, so
    // the opacity has to reach the picture by another way than this hex value.
    EXPECT_TRUE (strokeIconSvg (icons::search, juce::Colour (palette::accent).withAlpha (0.5f)).contains ("#FF8C00"));
    int maxAlpha = 0;
    for (int x = 0; x < 24; ++x)
        for (int y = 0; y < 24; ++y)
            maxAlpha = std::max (maxAlpha, (int)half.getPixelAt (x, y).getAlpha());
    // The strongest pixel of the stroke shows the opacity: 0.5 of 255 is about 128. Opacity lost
    // would give 255, and opacity applied twice about 64, both outside the tolerance of 8.
    EXPECT_NEAR (maxAlpha, 128, 8) << "drawn at half opacity";
    EXPECT_EQ (instrumentRoleIcon ("Drums"), "");
    EXPECT_TRUE (instrumentRoleIcon ("drums").startsWith ("<ellipse"));
}

TEST (Look, FrameworkButtonsOfTwentyEightPixelsUseTheSmallFont)
{
    SarnikLookAndFeel look;
    juce::TextButton button ("OK");
    // The rule goes by the height passed in, not by the button's own size, which this test does
    // not set.
    EXPECT_FLOAT_EQ (look.getTextButtonFont (button, 28).getHeight(), 12.0f);
    EXPECT_NE (look.getTextButtonFont (button, 30).getHeight(), 12.0f);
    EXPECT_EQ (look.findColour (juce::PopupMenu::highlightedTextColourId).getARGB(), palette::accentHi);
    EXPECT_EQ (look.findColour (juce::ResizableWindow::backgroundColourId).getARGB(), palette::background);
}
} // namespace sarnik
