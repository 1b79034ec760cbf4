// The arrangement timeline drawn into pictures: the ruler's bar lines and
// numbers at their ticks, and the note that says why there is no bar grid.

#include "App/Window/ArrangementView.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
constexpr std::int64_t bar = 960 * 4;

/** A 4/4 set of sixteen bars with one lane and one clip, bar lines as the detail model builds them. */
ProjectArrangement sixteenBars()
{
    ProjectArrangement a;
    a.hasEnd = true;
    a.endTick = 16 * bar;
    a.ticksPerBeat = 960;
    ArrangementLane lane;
    lane.name = "Drums";
    a.lanes = {lane};
    ArrangementPlacement clip;
    clip.clipId = 1;
    clip.start = 0;
    clip.length = 4 * bar;
    clip.colour = 0xff4a90d9;
    clip.name = "Beat";
    a.placements = {clip};
    for (int n = 0; n < 16; ++n)
        a.barLines.push_back ({n * bar, juce::String (n + 1), {}, true});
    return a;
}

juce::Image drawn (juce::Component& c)
{
    return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
}

/** Pixels clearly brighter than the darkest backgrounds. */
int countLit (const juce::Image& image, juce::Rectangle<int> area, float brightness = 0.35f)
{
    int n = 0;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += image.getPixelAt (x, y).getBrightness() > brightness ? 1 : 0;
    return n;
}
} // namespace

TEST (ArrangementRuler, drawsABarLineAndItsNumberAtEveryBarTick)
{
    ArrangementView view;
    view.setBounds (0, 0, 180 + 650, 300);
    view.setArrangement (sixteenBars());
    const auto ruler = view.rulerArea();
    ASSERT_FALSE (ruler.isEmpty());
    const auto picture = drawn (view);
    const auto background = picture.getPixelAt (ruler.getX() + 2, ruler.getBottom() - 4);
    // 40 px a bar: every bar gets its line, every fourth bar its number.
    for (const int n : {1, 4, 5, 9, 15})
    {
        const int x = view.xOfTicks ((n - 1) * bar);
        ASSERT_GE (x, ruler.getX());
        EXPECT_NE (picture.getPixelAt (x, ruler.getBottom() - 4), background) << "bar line " << n << " at " << x;
        EXPECT_EQ (picture.getPixelAt (x + 2, ruler.getBottom() - 4), background) << "beside bar line " << n;
        const bool numbered = (n - 1) % 4 == 0;
        EXPECT_EQ (countLit (picture, {x + 3, ruler.getY(), 20, 15}) > 4, numbered) << "the number of bar " << n;
    }
    // The grid carries the bar lines down through the lanes, brighter on the numbered bars.
    const int y = view.timelineArea().getBottom() - 3;
    const auto laneBackground = picture.getPixelAt (view.xOfTicks (bar) + 20, y);
    EXPECT_GT (picture.getPixelAt (view.xOfTicks (4 * bar), y).getBrightness(), laneBackground.getBrightness());
    EXPECT_GT (picture.getPixelAt (view.xOfTicks (4 * bar), y).getBrightness(),
               picture.getPixelAt (view.xOfTicks (5 * bar), y).getBrightness());
}

TEST (ArrangementRuler, saysWhyThereIsNoBarGrid)
{
    ArrangementView view;
    view.setBounds (0, 0, 180 + 650, 300);
    auto data = sixteenBars();
    data.barLines.clear();
    data.barGridText = "no bar grid: the time signature varies";
    view.setArrangement (data);
    EXPECT_GT (countLit (drawn (view), view.rulerArea()), 40);
    data.barGridText.clear();
    view.setArrangement (data);
    EXPECT_EQ (countLit (drawn (view), view.rulerArea()), 0);
}

} // namespace sarnik
