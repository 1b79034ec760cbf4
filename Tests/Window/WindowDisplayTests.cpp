#include "Tests/Support/OwnDisplay.h"
#include "Tests/Window/X11Session.h"

#include <gtest/gtest.h>

#include <set>

namespace sarnik::test
{
// Without DISPLAY the framework opens display 0: a test program that has no display of its
// own must find no test's server there, or it draws on that test's screen and ends with it.
TEST (X11Session, ServersOfTestsSideBySideEachHaveTheirOwnDisplayAndNoneTakesDisplayZero)
{
    X11Session first (320, 200), second (320, 200);
    OwnDisplay third, fourth;
    ASSERT_TRUE (first.isReady());
    ASSERT_TRUE (second.isReady());
    const std::set<juce::String> names { first.displayName(), second.displayName(), third.name, fourth.name };
    EXPECT_EQ (names.size(), 4u);
    EXPECT_EQ (names.count (""), 0u);
    EXPECT_EQ (names.count (":0"), 0u);
}
} // namespace sarnik::test
