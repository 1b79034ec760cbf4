// The arrangement preview's play button texts, the paging follow of its play
// position with the hold after a user scroll, and the notice card's height.

#include "App/ProjectView/PreviewControls.h"

#include <gtest/gtest.h>

using namespace sarnik;

TEST (ArrangementPlayButtonState, labelTooltipAndEnabledFollowTheState)
{
    ArrangementPlayButtonState button;
    EXPECT_EQ (button.tooltip(), "Play arrangement");
    EXPECT_FALSE (button.setState (0));
    struct Case
    {
        int state;
        const char* label;
        const char* caption;
        bool enabled;
    };
    const Case cases[] = {{1, "Preparing the arrangement", "Play", false},
                          {2, "Stop arrangement", "Stop", true},
                          {0, "Play arrangement", "Play", true}};
    for (const auto& c : cases)
    {
        EXPECT_TRUE (button.setState (c.state));
        EXPECT_EQ (button.label(), c.label);
        EXPECT_EQ (button.caption(), c.caption);
        EXPECT_EQ (button.enabled(), c.enabled);
    }
    EXPECT_TRUE (button.setStatus ("Arrangement cannot play\nNothing to play in this arrangement"));
    EXPECT_FALSE (button.setStatus ("Arrangement cannot play\nNothing to play in this arrangement"));
    EXPECT_EQ (button.tooltip(), "Play arrangement\nArrangement cannot play\nNothing to play in this arrangement");
}

TEST (PreviewPosition, pagesTheTimelineUnlessHeld)
{
    PreviewPosition position;
    const double ppt = 0.1; // 10 ticks a pixel
    struct Step
    {
        std::int64_t ticks;
        bool active;
        std::uint32_t now;
        bool changed;
        std::optional<int> scrollX;
    };
    // The view shows pixels 0 to 499.
    const Step steps[] = {
        {0, false, 0, false, std::nullopt},     // inactive stays inactive
        {100, true, 0, true, std::nullopt},     // inside the view
        {100, true, 10, false, std::nullopt},   // same ticks
        {4990, true, 20, true, std::nullopt},   // pixel 499, still inside
        {5000, true, 30, true, 500},            // pixel 500 pages to the left edge
        {-10, true, 40, true, -1},              // left of the view
        {0, false, 50, true, std::nullopt},     // stopped
    };
    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.ticks);
        const auto update = position.set (s.ticks, s.active, ppt, 0, 500, s.now);
        EXPECT_EQ (update.changed, s.changed);
        EXPECT_EQ (update.scrollX, s.scrollX);
    }

    // A user scroll holds the follow for 4 s, across the counter's wrap too.
    const std::uint32_t nearWrap = 0xffffffffu - 1000u;
    position.holdFollow (nearWrap);
    EXPECT_FALSE (position.set (9000, true, ppt, 0, 500, nearWrap + 3999u).scrollX.has_value());
    EXPECT_EQ (position.set (9100, true, ppt, 0, 500, nearWrap + 4000u).scrollX, 910);
    // Unknown scale: nothing followed, nothing drawn.
    EXPECT_FALSE (position.set (20000, true, 0.0, 0, 500, 0).scrollX.has_value());
    EXPECT_FALSE (position.headX (0.0, 180, 0, 500).has_value());
}

TEST (PreviewPosition, headIsDrawnOnlyInsideTheTimeline)
{
    PreviewPosition position;
    position.set (1000, true, 0.1, 0, 500, 0);
    EXPECT_EQ (position.headX (0.1, 180, 0, 500), 280);
    EXPECT_EQ (position.headX (0.1, 180, 100, 500), 180);
    EXPECT_FALSE (position.headX (0.1, 180, 101, 500).has_value());
    EXPECT_FALSE (position.headX (0.1, 180, 0, 100).has_value());
    position.set (0, false, 0.1, 0, 500, 0);
    EXPECT_FALSE (position.headX (0.1, 180, 0, 500).has_value());
}

TEST (PreviewNotice, cardHeightAddsTheBlocksAndGaps)
{
    EXPECT_EQ (previewNoticeCardHeight (22.5f, 31.2f, {15.6f, 31.1f, 62.4f}), 22 + 23 + 12 + 32 + 10 + 26 + 42 + 73 + 8 + 32 + 22);
}
