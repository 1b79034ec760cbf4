/*
 * Checks the small conversions that turn attribute texts of a Live set into output texts: the
 * creator, number sums, velocities and the list of transposition targets. Input that cannot be
 * converted is expected to give no value instead of a substitute.
 */
#include "Core/Readers/Ableton/AbletonValues.h"

#include "Core/Formats/NumberText.h"
#include "Core/Readers/Ableton/AbletonTestSets.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
using test::parseSet;

TEST (AbletonValues, CreatorText)
{
    EXPECT_EQ (abletonCreatorText (parseSet ("<Ableton/>")), "");
    EXPECT_EQ (abletonCreatorText (parseSet (R"(<Ableton Creator=""/>)")), "");
    EXPECT_EQ (abletonCreatorText (parseSet (R"(<Ableton Creator="Ableton Live 12.1"/>)")), "Ableton Live 12.1");
}

TEST (AbletonValues, NumberSumsAndReleaseVelocities)
{
    // A sum needs two readable numbers and a finite result: 1e308 + 1e308 passes the largest
    // double, about 1.8e308, and gives nothing.
    EXPECT_EQ (addNumberTexts ("4", "2.5"), "6.5");
    EXPECT_FALSE (addNumberTexts ("4", std::nullopt).has_value());
    EXPECT_FALSE (addNumberTexts ("4", "x").has_value());
    EXPECT_FALSE (addNumberTexts ("1e308", "1e308").has_value());
    EXPECT_EQ (addNumberTexts ("1e300", "0"), "1e+300");

    EXPECT_EQ (releaseVelocityText ("127"), "1");
    EXPECT_EQ (releaseVelocityText ("0"), "0");
    EXPECT_EQ (releaseVelocityText ("64"), formatNumberText (64.0 / 127.0, false));
    EXPECT_FALSE (releaseVelocityText ("128").has_value());
    EXPECT_FALSE (releaseVelocityText ("-1").has_value());
    // 1e-5 lies between 0 and 127 and is still refused as a release velocity text.
    EXPECT_FALSE (releaseVelocityText ("1e-5").has_value());
}

TEST (AbletonValues, VelocityTextsAreTheFormattedFractionsOf127)
{
    // The whole velocities come from a table; every text must be the one formatted directly.
    for (int v = 0; v <= 127; ++v)
        EXPECT_EQ (velocityFractionText (v), formatNumberText (v / 127.0, false)) << v;

    // Values between whole velocities must not be rounded to a table entry, and -0.0, which
    // compares equal to 0, must still match the direct formatting.
    for (const double velocity : { 0.5, 63.999, 64.25, 126.9999, 1e-5, -0.0, 127.0 })
        EXPECT_EQ (velocityFractionText (velocity), formatNumberText (velocity / 127.0, false)) << velocity;
}

TEST (AbletonValues, TranspositionTargetsOnceInFirstOrder)
{
    // The outermost element counts too and gives "1". Then come 7, a target without an Id, which
    // is skipped, the repeated 1, which is dropped, and 3.
    const auto clip = parseSet (R"(<TranspositionModulationTarget Id="1"><A><TranspositionModulationTarget Id="7"/>)"
                                R"(<TranspositionModulationTarget/></A><B><TranspositionModulationTarget Id="1"/>)"
                                R"(<TranspositionModulationTarget Id="3"/></B></TranspositionModulationTarget>)");
    EXPECT_EQ (collectTranspositionTargets (clip), (std::vector<std::string>{"1", "7", "3"}));
}

} // namespace
} // namespace sarnik
