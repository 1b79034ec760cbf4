// The loading card's fade and play-head, and the play-head record of previews.

#include "UI/Controls/LoadingCard.h"
#include "UI/Controls/PreviewPlayhead.h"
#include "UI/Look/Palette.h"

#include <gtest/gtest.h>

namespace sarnik
{
// Time is passed in as a number throughout, so the tests wait for no clock. The card is checked at
// separate moments, first as values and then as pixels. The play-head record keeps state: one
// object goes through updates, a restart, a stop and a new item at rising times, so the order of
// the calls matters.
TEST (LoadingCard, FadesInAfterFourTenthsAndLoopsEveryThreePointTwoSeconds)
{
    EXPECT_DOUBLE_EQ (loadingFadeIn (0.3), 0.0);
    // The fade begins at 0.4 s and is full at 0.65 s, so 0.05 of 0.25 s gives 0.2.
    EXPECT_NEAR (loadingFadeIn (0.45), 0.2, 1e-9);
    EXPECT_DOUBLE_EQ (loadingFadeIn (0.65), 1.0);
    EXPECT_EQ (loadingCardPlayheadX (1.3), 121);
    EXPECT_EQ (loadingCardPlayheadX (1.3 + 3.2), 121);

    juce::Image image (juce::Image::ARGB, 300, 96, true);
    {
        juce::Graphics g (image);
        EXPECT_FALSE (drawLoadingCard (g, {0, 0, 300, 96}, 0.3));
        EXPECT_TRUE (drawLoadingCard (g, {0, 0, 300, 96}, 1.3));
    }
    EXPECT_EQ (image.getPixelAt (121, 50).getARGB(), palette::accent) << "the play-head";
    EXPECT_EQ (image.getPixelAt (100, 53).getARGB(), 0xffb86a20u) << "the note at 80 is fully lit";
    EXPECT_EQ (image.getPixelAt (160, 41).getARGB(), 0xff161616u)
        << "the note at 154 lies right of the play-head and is not drawn";
}

TEST (PreviewPlayhead, LoopsRestartsAndTheFadeAfterAStop)
{
    PreviewPlayhead p;
    EXPECT_DOUBLE_EQ (p.positionAt (0.5, 0.0), -1.0);
    p.update (7, 0.4, 10.0, 0.0);
    EXPECT_DOUBLE_EQ (p.positionAt (0.2, 0.0), -1.0) << "before a loop, a point before the start";
    p.update (7, 0.6, 10.0, 0.1);
    EXPECT_NEAR (p.positionAt (0.5, 0.1), 1.0, 1e-9);

    p.restart (0.3, 1.0);
    p.update (7, 0.25, 10.0, 1.05);
    EXPECT_FALSE (p.wrapped) << "a step back within 0.1 s of a restart is the restart";
    p.update (7, 0.1, 10.0, 1.3);
    EXPECT_TRUE (p.wrapped);
    // From 0.5 to the end and on to 0.1 is 0.6 of a 10 s loop, hence 6 s.
    EXPECT_NEAR (p.positionAt (0.5, 1.3), 6.0, 1e-9) << "passed in the previous pass";

    EXPECT_TRUE (p.isGone (2.0));
    p.stop (2.0);
    EXPECT_FALSE (p.isGone (3.0));
    EXPECT_TRUE (p.isGone (3.5));
    // The play-head stopped at 0.1, which is 0.5 s past the point 0.05; another 0.5 s went by
    // since the stop at 2.0.
    EXPECT_NEAR (p.positionAt (0.05, 2.5), 0.5 + 0.5, 1e-9);
    p.update (8, 0.0, 5.0, 4.0);
    EXPECT_TRUE (p.playing);
    EXPECT_DOUBLE_EQ (p.stopTime, -1.0);
}
} // namespace sarnik
