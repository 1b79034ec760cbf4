// A small window goes back where the user put it while its top-left part is
// on the area, else it is centred; checked over several screens.

#include "UI/Look/WindowPlacement.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
// The cases bound the part that must lie on the area. At x 1800 of 1920 a position is kept and at
// 1821 it is not, so the part is 100 to 120 wide; y 1000 and 1011 of 1040 make it 30 to 40 high. A
// smaller window needs to fit only with its own size.
TEST (KeepWindowOnScreen, KeepsAReachablePositionAndCentresOtherwise)
{
    using P = juce::Point<int>;
    using R = juce::Rectangle<int>;
    struct Case
    {
        const char* what;
        std::optional<P> remembered;
        int w, h;
        // The area is in coordinates that span all screens, so its origin may be negative or far
        // to the right.
        R area;
        P expected;
    };
    // A centred position is the area's origin plus half the spare room: 1920 + (2560 - 500) / 2 =
    // 2950 on the second screen. A window too large gets a negative offset, (800 - 900) / 2 = -50,
    // and is not pushed back to the edge.
    const Case cases[] = {
        { "nothing remembered", std::nullopt, 532, 400, { 0, 0, 1920, 1040 }, { 694, 320 } },
        { "laptop screen, nothing remembered", std::nullopt, 480, 300, { 0, 0, 1366, 728 }, { 443, 214 } },
        { "second screen to the right", std::nullopt, 500, 300, { 1920, 0, 2560, 1400 }, { 2950, 550 } },
        { "screen left of the main one", std::nullopt, 500, 300, { -1280, 0, 1280, 1024 }, { -890, 362 } },
        { "remembered inside", P { 100, 200 }, 532, 400, { 0, 0, 1920, 1040 }, { 100, 200 } },
        { "top-left part on the area, the rest off", P { 1800, 1000 }, 532, 400, { 0, 0, 1920, 1040 }, { 1800, 1000 } },
        { "top-left part just off the right", P { 1821, 100 }, 532, 400, { 0, 0, 1920, 1040 }, { 694, 320 } },
        { "top-left part just off the bottom", P { 100, 1011 }, 532, 400, { 0, 0, 1920, 1040 }, { 694, 320 } },
        { "left of the area", P { -1, 100 }, 532, 400, { 0, 0, 1920, 1040 }, { 694, 320 } },
        { "above the area", P { 100, -1 }, 532, 400, { 0, 0, 1920, 1040 }, { 694, 320 } },
        { "a small window needs only its own size", P { 1880, 1020 }, 40, 20, { 0, 0, 1920, 1040 }, { 1880, 1020 } },
        { "on the second screen", P { 2000, 50 }, 500, 300, { 1920, 0, 2560, 1400 }, { 2000, 50 } },
        { "odd sizes round the halves toward zero", std::nullopt, 101, 51, { 0, 0, 1001, 701 }, { 450, 325 } },
        { "a window larger than the area", std::nullopt, 900, 700, { 0, 0, 800, 600 }, { -50, -50 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (keepWindowOnScreen (c.remembered, c.w, c.h, c.area), c.expected) << c.what;
}
} // namespace
} // namespace sarnik
