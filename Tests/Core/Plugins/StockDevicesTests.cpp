// Stock device identities: only the exact identity of one of the named
// workstation's own devices is taken, and a refusal leaves the key alone.

#include "Core/Plugins/StockDevices.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
TEST (StockDevices, onlyTheWorkstationsOwnIdentitiesAreTaken)
{
    struct Case
    {
        const char* identity;
        const char* workstation;
        const char* key;
    };
    // A null key marks a row that must be refused. The refused rows stay close to accepted ones:
    // "ES2" differs from "es2" in case alone, "es2 " in one trailing space, and
    // "stock:reaper:reasynth" turns from accepted to refused once the workstation is "ableton".
    const Case cases[] {
        { "stock:logic:es2", "logic", "es2" },
        { "stock:logic:retrosynth", "logic", "retrosynth" },
        { "stock:ableton:operator", "ableton", "operator" },
        { "stock:reaper:reasynth", "reaper", "reasynth" },
        { "stock:reaper:reasynth", "ableton", nullptr },
        { "stock:ableton:Wavetable", "ableton", nullptr },
        { "stock:flstudio:reasynth", "flstudio", nullptr },
        { "stock::reasynth", "", nullptr },
        { "stock:ableton:es2", "ableton", nullptr },
        { "stock:logic:es2", "ableton", nullptr },
        { "stock:logic:ES2", "logic", nullptr },
        { "stock:logic:es2 ", "logic", nullptr },
        { "au:aumu:Vita:Tyte", "logic", nullptr },
        { "", "logic", nullptr },
    };
    for (const auto& c : cases)
    {
        std::string key = "unchanged";
        EXPECT_EQ (isStockDeviceId (c.identity, c.workstation, key), c.key != nullptr) << c.identity;
        EXPECT_EQ (key, c.key != nullptr ? c.key : "unchanged") << c.identity;
    }
    EXPECT_EQ (stockDeviceId ("logic", "es2"), "stock:logic:es2");
}

TEST (StockDevices, eachTargetOffersItsOwnInstrumentsInOrder)
{
    // Flattens the list into one text, so a single comparison covers the order of the devices as
    // well as the key, name and vendor of each.
    const auto shown = [] (const char* workstation)
    {
        std::string text;
        for (const auto& device : stockDevices (workstation))
            text += device.key + "=" + device.name + "/" + device.vendor + ";";
        return text;
    };
    EXPECT_EQ (shown ("ableton"), "wavetable=Wavetable/Ableton;operator=Operator/Ableton;analog=Analog/Ableton;");
    EXPECT_EQ (shown ("reaper"), "reasynth=ReaSynth/Cockos;");
    EXPECT_EQ (shown ("logic"), "es2=ES2/Apple;retrosynth=Retro Synth/Apple;");
    // The lookup is by exact name: "Ableton" yields an empty list where "ableton" yields three
    // devices.
    for (const auto* none : { "flstudio", "", "Ableton", "dawproject" })
        EXPECT_TRUE (stockDevices (none).empty()) << none;
    // Comparing addresses requires both calls to return a reference to one lasting list rather
    // than build a new one.
    EXPECT_EQ (&stockDevices ("logic"), &stockDevices ("logic"));
}
} // namespace
} // namespace sarnik
