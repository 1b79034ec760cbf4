/*
 * Checks the XML lookup helpers on small trees made by parseSet: children by name, a walk along a
 * path of names, and the Value attribute. Missing nodes come back as null or empty results, so
 * lookups can be nested without a check in between. The last test maps category strings to device
 * roles.
 */
#include "Core/Formats/XmlLookup.h"

#include "Core/Readers/Ableton/AbletonTestSets.h"
#include "Core/Readers/Ableton/AbletonValues.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
using test::parseSet;

TEST (XmlLookup, ChildrenAndPathsAreExactAndNullSafe)
{
    auto device = parseSet (R"(<Device><PluginDesc><VstPluginInfo Value="a"/></PluginDesc>)"
                            R"(<value Value="low"/><Value Value="x"/><Value Value="z"/></Device>)");
    // The loader refuses doubled attributes; a built node may carry them.
    device.children[2].attributes.emplace_back ("Value", "y");
    EXPECT_EQ (xmlChildrenNamed (&device, "Value").size(), 2u);
    // An empty name matches whatever the child is called: PluginDesc, value, Value and Value make
    // 4, against 2 for the exact name.
    EXPECT_EQ (xmlChildrenNamed (&device, "").size(), 4u);
    EXPECT_TRUE (xmlChildrenNamed (nullptr, "Value").empty());

    EXPECT_EQ (xmlFirstChild (&device, "")->name, "PluginDesc");
    // The first Value child now holds "x" and "y" under the same attribute name; the earlier one
    // wins.
    EXPECT_EQ (xmlValueAttribute (xmlFirstChild (&device, "Value")), "x");
    EXPECT_EQ (xmlFirstChild (nullptr, "Value"), nullptr);

    EXPECT_EQ (xmlChildAtPath (&device, {"PluginDesc", "Vst3PluginInfo"}), nullptr);
    EXPECT_EQ (xmlValueAttribute (xmlChildAtPath (&device, {"PluginDesc", "VstPluginInfo"})), "a");
    // An empty path takes no step, so the start itself comes back, null included.
    EXPECT_EQ (xmlChildAtPath (&device, {}), &device);
    EXPECT_EQ (xmlChildAtPath (nullptr, {}), nullptr);

    EXPECT_EQ (xmlValueAttribute (nullptr), "");
    EXPECT_EQ (xmlValueAttribute (&device), "");
}

TEST (XmlLookup, FindValueAttributeTellsMissingFromEmpty)
{
    const auto node = parseSet (R"(<A><Empty Value=""/><None/></A>)");
    const auto* empty = findValueAttribute (xmlFirstChild (&node, "Empty"));
    ASSERT_NE (empty, nullptr);
    EXPECT_EQ (*empty, "");
    EXPECT_EQ (findValueAttribute (xmlFirstChild (&node, "None")), nullptr);
    EXPECT_EQ (findValueAttribute (nullptr), nullptr);
}

TEST (XmlLookup, DeviceRoleFromVst2Category)
{
    EXPECT_EQ (abletonDeviceRole ("2"), "instrument");
    for (const auto* effect : {"1", "3", "4", "5", "6", "7", "8"})
        EXPECT_EQ (abletonDeviceRole (effect), "audioFX") << effect;
    // Matching is on the whole text, not on its number: "02" and "2 " are refused although "2" is
    // known.
    for (const auto* other : {"0", "9", "", "02", "2 ", "-2"})
        EXPECT_FALSE (abletonDeviceRole (other).has_value()) << other;
}

} // namespace
} // namespace sarnik
