// Cubase and Nuendo plugin states: which devices carry a ".vstpreset", the
// refusals with their reasons, and the VST3 states of real projects, which
// must hold exactly the file's bytes at the places the reader found.

#include "Core/Export/PluginStates/CubasePluginStates.h"

#include "Core/Export/PluginStates/PluginStateTakers.h"
#include "Core/Platform/WholeFile.h"
#include "Core/Plugins/PresetFiles.h"
#include "Core/Readers/Cubase/CubaseFile.h"
#include "Support/FixtureFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sarnik
{
namespace
{
using Bytes = std::vector<std::uint8_t>;

// Two upper-case digits for each byte, so "V", 0x56, gives "56". The cast matters where char is
// signed: a byte above 0x7F would otherwise be a negative index.
std::string hexOf (const std::string& bytes)
{
    static const char* digits = "0123456789ABCDEF";
    std::string hex;
    for (const auto c : bytes)
    {
        hex += digits[(unsigned char)c >> 4];
        hex += digits[(unsigned char)c & 15];
    }
    return hex;
}

// The track is optional, and an empty text is not the same as no value. The case without a track
// passes empty text, while the real projects below have plugins with no value; both must get the
// same reason.
ProjectDevice device (const std::string& format, const std::string& pluginId, std::optional<std::string> track = "t1")
{
    ProjectDevice d;
    d.format = format;
    d.pluginId = pluginId;
    d.track = std::move (track);
    d.name = "Plugin";
    return d;
}

// Starts are counted in bytes from the beginning of the file. The values are set by position, so
// their order must follow the fields of CubasePluginStateRef.
CubasePluginStateRef at (std::uint64_t componentStart, std::uint64_t componentLength, std::uint64_t controllerStart,
                         std::uint64_t controllerLength, bool found = true)
{
    return {found, componentStart, componentLength, controllerStart, controllerLength};
}

TEST (CubasePluginStates, devicesAndTheirStateLocations)
{
    const std::string classId = "0123456789ABCDEF0123456789abcdef";
    const auto vst3 = "vst3:" + classId;
    // Sixteen bytes, eleven characters and five zeros, give the 32 digits of a class id. Its
    // opening "VST" lets a device of format "unknown" be taken as VST3.
    const auto wrapper = "vst3:" + hexOf (std::string ("VSTAbcdname\0\0\0\0\0", 16));
    // The text is split after \x01 because a hex escape takes every hex digit that follows, and
    // "cd" would become part of it. The length is still 4 + 1 + 6 + 5 = 16.
    const auto controlWrapper = "vst3:" + hexOf (std::string ("VSTA\x01"
                                                              "cdname\0\0\0\0\0",
                                                              16));
    // Each byte is its offset plus one, so a copied range shows where it came from: start 2 and
    // length 2 give 3, 4.
    const Bytes file{1, 2, 3, 4, 5, 6, 7, 8};
    struct Case
    {
        const char* what;
        ProjectDevice device;
        CubasePluginStateRef location;
        const char* omission;
        Bytes component;
        Bytes controller;
    };
    // The ranges are tried at the end of the eight bytes: a component at 6 of length 3 would reach
    // 9, and a controller starting at 9 is refused although its length is 0. The short id keeps 36
    // characters, the prefix and 31 digits, one too few.
    const std::vector<Case> cases{
        {"vst3", device ("vst3", vst3), at (0, 3, 3, 2), "", {1, 2, 3}, {4, 5}},
        {"without controller", device ("vst3", vst3), at (2, 2, 0, 0), "", {3, 4}, {}},
        {"wrapped vst2", device ("unknown", wrapper), at (0, 1, 1, 1), "", {1}, {2}},
        {"wrapped vst2 with a control character",
         device ("unknown", controlWrapper),
         at (0, 1, 1, 1),
         "Plugin format is not supported",
         {},
         {}},
        {"unknown format", device ("unknown", vst3), at (0, 1, 1, 1), "Plugin format is not supported", {}, {}},
        {"vst2", device ("vst2", "vst2:1234"), at (0, 1, 1, 1), "Plugin format is not supported", {}, {}},
        {"short id", device ("vst3", vst3.substr (0, 36)), at (0, 1, 1, 1), "Plugin identifier is invalid", {}, {}},
        {"not found", device ("vst3", vst3), at (0, 1, 1, 1, false), "Plugin settings are missing", {}, {}},
        {"empty component", device ("vst3", vst3), at (0, 0, 1, 1), "Plugin settings are missing", {}, {}},
        {"component past the end", device ("vst3", vst3), at (6, 3, 0, 1), "Plugin settings are missing", {}, {}},
        {"controller past the end", device ("vst3", vst3), at (0, 1, 9, 0), "Plugin settings are missing", {}, {}},
        {"no track", device ("vst3", vst3, ""), at (0, 1, 1, 1), "Plugin is not on a single track", {}, {}},
    };
    for (const auto& c : cases)
    {
        // Devices and locations belong together by their index, so both lists hold one entry here.
        const auto records = cubaseDeviceStates ({c.device}, {c.location}, file.data(), file.size());
        ASSERT_EQ (records.size(), 1u) << c.what;
        const auto& record = records.front();
        EXPECT_EQ (record.omission, c.omission) << c.what;
        EXPECT_EQ (record.name, "Plugin") << c.what;
        if (!record.omission.empty())
        {
            EXPECT_TRUE (record.state.empty()) << c.what;
            continue;
        }
        EXPECT_EQ (record.format, "vst3") << c.what;
        EXPECT_EQ (record.stateKind, "vstpreset") << c.what;
        // Five characters are the prefix "vst3:". The rest must come back in upper case, also for
        // the wrapped plugin, whose device has the format "unknown".
        EXPECT_EQ (record.pluginId, "vst3:" + upperCaseText (c.device.pluginId.substr (5))) << c.what;
        Vst3State preset;
        ASSERT_TRUE (readVstPresetFile (record.state.data(), record.state.size(), preset)) << c.what;
        EXPECT_EQ (preset.componentState, c.component) << c.what;
        EXPECT_EQ (preset.controllerState, c.controller) << c.what;
        // A controller range of length 0 must give a preset without a controller state, not one
        // with an empty state.
        EXPECT_EQ (preset.hasControllerState, !c.controller.empty()) << c.what;
    }

    // One device without a location gives no records at all, since the lists cannot be paired.
    EXPECT_TRUE (cubaseDeviceStates ({device ("vst3", vst3)}, {}, file.data(), file.size()).empty());
    const auto junk = Bytes (64, 7);
    EXPECT_TRUE (cubasePluginStates (junk.data(), junk.size()).empty());
    EXPECT_TRUE (cubasePluginStates (nullptr, 0).empty());
}

TEST (CubasePluginStates, thirtyTwoMebibytesOfComponentState)
{
    const auto vst3 = "vst3:" + std::string (32, 'A');
    // The file is two bytes longer than the limit, so the ranges below lie inside it and only
    // their sizes can be the cause of a refusal.
    const Bytes file (maxPluginStateBytes + 2, 1);
    const auto records = cubaseDeviceStates (
        {device ("vst3", vst3), device ("vst3", vst3), device ("vst3", vst3)},
        {at (0, maxPluginStateBytes, 0, 0), at (0, maxPluginStateBytes + 1, 0, 0), at (0, maxPluginStateBytes, 0, 1)},
        file.data(), file.size());
    ASSERT_EQ (records.size(), 3u);
    // The limit itself is allowed for the component, although the preset made from it is larger by
    // what the format adds.
    EXPECT_TRUE (records[0].omission.empty()) << records[0].omission;
    EXPECT_EQ (records[1].omission, "Plugin settings are missing");
    // The component alone is at the limit, and the single controller byte takes the two together
    // one past it. This has its own reason, unlike a component that is too large by itself.
    EXPECT_EQ (records[2].omission, "Plugin settings exceed the size limit");
}

TEST (CubasePluginStates, realProjectsKeepTheirBytes)
{
    int taken = 0;
    for (const char* name : {"Example Project (Cubase 8.5 64-bit).cpr", "Example Project (Cubase 14).cpr"})
    {
        const auto file = test::fixtureFile ("cubase", name);
        if (test::fixtureMissing (file))
            continue;
        juce::MemoryBlock whole;
        ASSERT_EQ (readWholeFile (file, whole).failure, WholeFileFailure::none);
        const auto* bytes = static_cast<const std::uint8_t*> (whole.getData());
        const auto parsed = parseCubaseArchive (bytes, whole.getSize());
        ASSERT_TRUE (parsed.archive.has_value()) << name;
        const auto& archive = *parsed.archive;
        const auto fromFile = cubasePluginStates (bytes, whole.getSize());
        ASSERT_EQ (fromFile.size(), archive.plugins.size()) << name;
        // These projects keep their plugins on mixer channels, on no single track; placed on
        // one, their states are taken.
        auto placed = archive.plugins;
        // The loop takes references, so the address of a plugin less the start of the vector is
        // its index, which also finds its record in fromFile.
        for (auto& plugin : placed)
        {
            if (!plugin.track)
            {
                EXPECT_EQ (fromFile[(std::size_t) (&plugin - placed.data())].omission,
                           "Plugin is not on a single track");
            }
            // A plugin that has a track keeps it; the others get a made-up key from their channel,
            // which is enough to pass the track check.
            plugin.track = plugin.track.value_or ("channel " + plugin.channel);
        }
        // The locations still come from the parsed archive and match by index, because placed is a
        // copy in the same order.
        const auto records = cubaseDeviceStates (placed, archive.pluginStates, bytes, whole.getSize());
        ASSERT_EQ (records.size(), archive.plugins.size()) << name;
        for (std::size_t i = 0; i < records.size(); ++i)
        {
            const auto& record = records[i];
            // Not each plugin of these projects must be taken; the count at the end guards against
            // too many being refused.
            if (!record.omission.empty())
                continue;
            ++taken;
            SCOPED_TRACE (std::string (name) + ": " + record.name);
            Vst3State preset;
            ASSERT_TRUE (readVstPresetFile (record.state.data(), record.state.size(), preset));
            Bytes again;
            // Writing the preset again must give the same bytes, which shows that reading it lost
            // nothing.
            ASSERT_TRUE (preset.writeVstPreset (again));
            EXPECT_EQ (again, record.state);
            const auto& location = archive.pluginStates[i];
            // The bytes are compared with the file itself at the reader's offsets, so a shifted or
            // shortened range would show. For a plugin without a controller the second range is
            // empty, as the preset's controller state must be.
            EXPECT_EQ (preset.componentState, Bytes (bytes + location.componentStart,
                                                     bytes + location.componentStart + location.componentLength));
            EXPECT_EQ (preset.controllerState, Bytes (bytes + location.controllerStart,
                                                      bytes + location.controllerStart + location.controllerLength));
            EXPECT_EQ (record.pluginId, "vst3:" + upperCaseText (preset.classId));
            EXPECT_EQ (record.trackKey, *placed[i].track);
            EXPECT_TRUE (placed[i].format == "vst3" || placed[i].format == "unknown");
        }
    }
    // Sylenth1, TrackComp, Omnisphere, ArtsAcousticReverb, Elephant, UV22HR or Lin Dither, Hive.
    EXPECT_GE (taken, 14);
}

} // namespace
} // namespace sarnik
