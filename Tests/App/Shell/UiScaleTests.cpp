// The interface scale: the steps of the zoom keys, the screen limit, the reading of
// the saved value and the texts of the scale choice.

#include "App/Shell/UiScale.h"

#include <gtest/gtest.h>

namespace sarnik
{
TEST (UiScale, TheZoomKeysStepThroughTheEightSteps)
{
    const struct
    {
        double current;
        int direction;
        std::optional<double> expected;
    } cases[] = {
        {1.0, 1, 1.25},  {1.0, -1, 0.75}, {3.0, 1, std::nullopt}, {0.5, -1, std::nullopt}, {1.82, 1, 2.0},
        {1.82, -1, 1.5}, {1.1, 1, 1.25},  {0.3, 1, 0.5},          {1.0 + 1e-12, 1, 1.25},
    };
    for (const auto& c : cases)
        EXPECT_EQ (nextUiScale (c.current, c.direction), c.expected) << c.current << " " << c.direction;
}

TEST (UiScale, TheMinimumWindowMustFitTheWorkArea)
{
    // 1366 x 728 at 1.0: 728 / 400 limits.
    EXPECT_NEAR (uiScaleLimit (1366, 728, 1.0), 1.82, 1e-9);
    EXPECT_NEAR (uiScaleTarget (2.0, uiScaleLimit (1366, 728, 1.0)), 1.82, 1e-9);
    // Measured at 2.0 the same screen reports half the pixels.
    EXPECT_NEAR (uiScaleLimit (683, 364, 2.0), 1.82, 1e-9);
    EXPECT_DOUBLE_EQ (uiScaleLimit (4000, 3000, 1.0), 3.0);
    EXPECT_DOUBLE_EQ (uiScaleTarget (0.2, 3.0), 0.5);
    EXPECT_DOUBLE_EQ (uiScaleTarget (1.5, 0.3), 0.5) << "a tiny screen still allows 0.5";
    EXPECT_DOUBLE_EQ (uiScaleTarget (1.5, 3.0), 1.5);
}

TEST (UiScale, TheSavedValueIsANumberClampedToTheRange)
{
    const struct
    {
        const char* text;
        std::optional<double> expected;
    } cases[] = {
        {"1.50", 1.5},         {"5", 3.0},           {"0.1", 0.5},   {"", std::nullopt}, {"-1", std::nullopt},
        {"1,5", std::nullopt}, {"2x", std::nullopt}, {"1.25", 1.25},
    };
    for (const auto& c : cases)
        EXPECT_EQ (parseSavedUiScale (c.text), c.expected) << c.text;
}

TEST (UiScale, TheChoiceShowsStepsAsPercentages)
{
    EXPECT_EQ (uiScalePercentText (0.75), "75%");
    EXPECT_EQ (uiScalePercentText (1.1), "110%");
    EXPECT_EQ (uiScaleStepIndex (1.0), 2);
    EXPECT_EQ (uiScaleStepIndex (1.1), -1);
    EXPECT_EQ (uiScaleText (1.82), "1.82");
    EXPECT_EQ (uiScaleText (2.0), "2.00");
}
} // namespace sarnik
