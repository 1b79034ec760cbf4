// The shared drawing helpers: the arrangement picture drawn into an image (lanes,
// bars, dimmed clips, section ticks, the played veil and the empty box), the
// part of a rounded outline and its stroke, and the track kind icons.

#include "UI/Views/DrawingHelpers.h"
#include "Support/Pixels.h"

#include <gtest/gtest.h>

namespace sarnik
{
using pixels::countNear;
using pixels::near;

namespace
{
constexpr juce::uint32 background = 0xff000000, box = 0xff121417, bar = 0xff7a8494, tick = 0xffa85c00;

/** The colour over the box veiled by the played part: orange at 0.18. */
juce::uint32 veiled (juce::uint32 under)
{
    return juce::Colour (under).overlaidWith (juce::Colour (0xffff8c00).withAlpha (0.18f)).getARGB();
}

/** Two lanes over 1000 ticks: a bar over the first half of lane 0, a dimmed one from 500 to
    750 in lane 1, a clip of length 0 at 900 and one that runs past the end; a section at 250. */
MiniArrangementView twoLanes()
{
    MiniArrangementView view;
    view.rowCount = 2;
    view.endTick = 1000;
    view.blocks = {{0, 0, 500, false}, {1, 500, 250, true}, {1, 900, 0, false}, {0, 900, 500, false}};
    view.sectionStarts = {250};
    return view;
}

/** The picture in (10, 5, 200, 44) of a black image 220 x 60: lanes of 20 px from y 7. */
juce::Image pictureOf (const MiniArrangementView& view, std::optional<double> played)
{
    juce::Image image (juce::Image::ARGB, 220, 60, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (background));
    drawMasterWaveform (g, {10, 5, 200, 44}, view, played);
    return image;
}

std::vector<juce::Point<float>> pointsOf (const juce::Path& path)
{
    std::vector<juce::Point<float>> points;
    for (juce::Path::Iterator i (path); i.next();)
        if (i.elementType == juce::Path::Iterator::startNewSubPath || i.elementType == juce::Path::Iterator::lineTo)
            points.push_back ({i.x1, i.y1});
    return points;
}
} // namespace

TEST (DrawingHelpers, TheArrangementPictureDrawsALanePerRowABarPerClipAndTheSectionTicks)
{
    const auto image = pictureOf (twoLanes(), std::nullopt);
    EXPECT_TRUE (near (image.getPixelAt (50, 17), bar)) << "lane 0, the first half";
    EXPECT_TRUE (near (image.getPixelAt (130, 17), box)) << "lane 0 is empty past the middle";
    EXPECT_TRUE (near (image.getPixelAt (130, 37), juce::Colour (box).overlaidWith (juce::Colour (bar).withAlpha (0.5f)).getARGB()))
        << "a dimmed clip at half the alpha, in lane 1";
    EXPECT_TRUE (near (image.getPixelAt (50, 37), box)) << "lane 1 is empty before 500";
    EXPECT_TRUE (near (image.getPixelAt (190, 37), bar)) << "a clip of length 0 still gets a bar 1 px wide";
    EXPECT_TRUE (near (image.getPixelAt (192, 37), box));
    EXPECT_TRUE (near (image.getPixelAt (200, 17), bar)) << "a clip past the end runs to the right edge";
    EXPECT_TRUE (near (image.getPixelAt (212, 17), background)) << "and not beyond the area";
    EXPECT_TRUE (near (image.getPixelAt (60, 6), tick)) << "the section at 250 as a tick at the top";
    EXPECT_TRUE (near (image.getPixelAt (60, 12), bar)) << "the tick is 4 px high";
    EXPECT_TRUE (near (image.getPixelAt (100, 48), box)) << "no veil while nothing plays";
    EXPECT_TRUE (near (image.getPixelAt (5, 20), background)) << "nothing left of the area";
}

TEST (DrawingHelpers, ThePlayedPartIsAVeilOverTheBarsClampedToTheWidth)
{
    const struct
    {
        std::optional<double> played;
        int veiledUpTo; // the first x not veiled
    } cases[] = {
        {0.25, 60},          // 0.25 x 200 = 50 px from x 10
        {1.5, 210},          // clamped to the whole width
        {-0.2, 10},          // clamped to nothing
        {std::nullopt, 10},  // nothing plays
        {0.0025, 10},        // 0.5 px rounds to the even 0
        {0.0075, 12},        // 1.5 px rounds to the even 2
    };
    for (const auto& c : cases)
    {
        const auto image = pictureOf (twoLanes(), c.played);
        const auto label = c.played ? juce::String (*c.played) : juce::String ("none");
        if (c.veiledUpTo > 10)
        {
            EXPECT_TRUE (near (image.getPixelAt (c.veiledUpTo - 1, 40), veiled (box))) << label;
            EXPECT_TRUE (near (image.getPixelAt (std::min (c.veiledUpTo - 1, 109), 17), veiled (bar))) << "over the bars " << label;
        }
        if (c.veiledUpTo < 210)
        {
            EXPECT_TRUE (near (image.getPixelAt (c.veiledUpTo, 40), box)) << label;
        }
    }
}

TEST (DrawingHelpers, APictureWithoutLanesOrLengthIsAnEmptyBox)
{
    auto noLanes = twoLanes();
    noLanes.rowCount = 0;
    auto noLength = twoLanes();
    noLength.endTick = 0;
    for (const auto& view : {noLanes, noLength, MiniArrangementView{}})
    {
        const auto image = pictureOf (view, 0.5);
        for (const auto at : {juce::Point<int> (50, 17), juce::Point<int> (60, 6), juce::Point<int> (30, 48), juce::Point<int> (190, 37)})
            EXPECT_TRUE (near (image.getPixelAt (at.x, at.y), box)) << at.toString();
        EXPECT_TRUE (near (image.getPixelAt (10, 5), background)) << "the box has rounded corners";
    }
}

TEST (DrawingHelpers, TheOutlineRunsClockwiseFromTheMiddleOfTheTopEdge)
{
    // A quarter of the perimeter of 240: along the top edge and halfway down the right side.
    const auto quarter = pointsOf (roundedOutlinePath ({0, 0, 100, 20}, 0.0f, 0.0f, 0.25f));
    ASSERT_EQ (quarter.size(), 121u) << "about two points per pixel";
    EXPECT_EQ (quarter.front(), juce::Point<float> (50, 0));
    EXPECT_NEAR (quarter.back().x, 100.0f, 1e-3f);
    EXPECT_NEAR (quarter.back().y, 10.0f, 1e-3f);
    for (const auto p : quarter)
        EXPECT_TRUE ((p.y == 0.0f && p.x >= 50.0f) || (std::abs (p.x - 100.0f) < 1e-3f && p.y <= 10.001f)) << p.toString();

    // The phases wrap across the middle of the top edge.
    const auto wrapped = pointsOf (roundedOutlinePath ({0, 0, 100, 20}, 0.0f, 0.9f, 1.1f));
    ASSERT_FALSE (wrapped.empty());
    EXPECT_NEAR (wrapped.front().x, 26.0f, 1e-2f);
    EXPECT_NEAR (wrapped.back().x, 74.0f, 1e-2f);
    for (const auto p : wrapped)
        EXPECT_NEAR (p.y, 0.0f, 1e-3f);

    EXPECT_TRUE (roundedOutlinePath ({0, 0, 100, 20}, 4.0f, 0.5f, 0.5f).isEmpty()) << "an end not above the start";
    EXPECT_TRUE (roundedOutlinePath ({0, 0, 100, 20}, 4.0f, 0.6f, 0.2f).isEmpty());
    EXPECT_TRUE (roundedOutlinePath ({0, 0, 0, 0}, 4.0f, 0.0f, 1.0f).isEmpty()) << "nothing to go round";

    // A corner larger than half the height gives semicircular ends of radius 10.
    const auto whole = pointsOf (roundedOutlinePath ({0, 0, 100, 20}, 50.0f, 0.0f, 1.0f));
    ASSERT_FALSE (whole.empty());
    EXPECT_NEAR (whole.front().getDistanceFrom (whole.back()), 0.0f, 1e-3f) << "a whole outline meets its start";
    bool reachedTheRight = false;
    for (const auto p : whole)
    {
        if (p.x > 90.0f)
        {
            EXPECT_NEAR (p.getDistanceFrom ({90.0f, 10.0f}), 10.0f, 0.01f) << p.toString();
        }
        reachedTheRight = reachedTheRight || (std::abs (p.x - 100.0f) < 0.05f && std::abs (p.y - 10.0f) < 0.5f);
    }
    EXPECT_TRUE (reachedTheRight);
}

TEST (DrawingHelpers, TheBorderProgressStrokesOnlyTheCoveredPartInsideTheArea)
{
    const auto stroked = [] (float from, float to)
    {
        juce::Image image (juce::Image::ARGB, 100, 20, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        strokeBorderProgress (g, {0, 0, 100, 20}, 0.0f, from, to, juce::Colours::white, 2.0f);
        return image;
    };
    const auto quarter = stroked (0.0f, 0.25f);
    EXPECT_GT (quarter.getPixelAt (75, 1).getBrightness(), 0.9f) << "the top edge right of the middle, inset by half the stroke";
    EXPECT_GT (quarter.getPixelAt (98, 5).getBrightness(), 0.9f) << "the right side going down";
    EXPECT_LT (quarter.getPixelAt (25, 1).getBrightness(), 0.1f) << "not left of the middle";
    EXPECT_LT (quarter.getPixelAt (98, 16).getBrightness(), 0.1f) << "not the lower right";
    EXPECT_LT (quarter.getPixelAt (50, 10).getBrightness(), 0.1f) << "only the outline";

    const auto none = stroked (0.7f, 0.7f);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_LT (none.getPixelAt (x, y).getBrightness(), 0.1f) << "phases that cover nothing draw nothing";
}

TEST (DrawingHelpers, EachTrackKindHasItsIconAndAnyOtherKindIsTheFolder)
{
    const auto icon = [] (int kind)
    {
        juce::Image image (juce::Image::ARGB, 40, 40, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        drawTrackKindIcon (g, kind, {5.0f, 5.0f, 28.0f, 3.0f}, juce::Colours::white);
        return image;
    };
    const auto same = [] (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    };
    const auto note = icon (0), wave = icon (1), folder = icon (2);
    EXPECT_FALSE (same (note, wave));
    EXPECT_FALSE (same (wave, folder));
    EXPECT_TRUE (same (icon (7), folder));
    EXPECT_TRUE (same (icon (-1), folder));
    // Scaled by 2 from the grid of 14 and moved to (5, 5); only the height of the area is ignored.
    EXPECT_GT (folder.getPixelAt (5 + 25, 5 + 16).getBrightness(), 0.5f) << "the folder's right side at grid x 12.5";
    EXPECT_LT (folder.getPixelAt (5 + 14, 5 + 16).getBrightness(), 0.1f) << "stroked, never filled";
    EXPECT_GT (note.getPixelAt (5 + 10, 5 + 14).getBrightness(), 0.5f) << "the note's stem at grid x 5";
    EXPECT_GT (wave.getPixelAt (5 + 3, 5 + 14).getBrightness(), 0.5f) << "the wave starts flat at grid y 7";
}
} // namespace sarnik
