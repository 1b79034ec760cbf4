// Bitwig plugin states: projects written in the test (an object stream and
// the zip archive of state files after it), read back track by track with
// each device's state file or its reason.

#include "Core/Export/PluginStates/BitwigPluginStates.h"

#include "Core/Export/PluginStates/PluginStateTakers.h"
#include "Core/Plugins/PresetFiles.h"
#include "Core/Readers/Bitwig/BitwigTestStreams.h"
#include "Support/ZipWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sarnik
{
namespace
{
using namespace bwtest;
using test::ZipWriter;
using Bytes = std::vector<std::uint8_t>;

// The letters are in both cases on purpose: the records must give the id in upper case throughout.
const std::string classId = "0123456789abcdef0123456789ABCDEF";

// Builds just the head of a preset, 48 bytes: four letters, the version 1 with its lowest byte
// first, the 32-character id and eight zero bytes. The version needs its explicit length of 4,
// since its zero bytes would otherwise end the text early.
Bytes vst3File (const std::string& id)
{
    std::string head = "VST3" + std::string ("\x01\x00\x00\x00", 4) + id + std::string (8, '\0');
    return Bytes (head.begin(), head.end());
}

// With a four-letter kind this gives 40 bytes: "CcnK", four zero bytes, the kind at offset 8 and
// 28 zero bytes. The kind is what sets the bank apart from the program in the cases.
Bytes vst2File (const char* kind)
{
    std::string head = std::string ("CcnK") + std::string (4, '\0') + kind + std::string (28, '\0');
    return Bytes (head.begin(), head.end());
}

// The state is stateSize bytes of value 1 behind a head that grows with the id. EXPECT is used
// because the ASSERT macros return without a value and so cannot stand in a function that returns
// one.
Bytes clapFile (const std::string& id, std::size_t stateSize = 3)
{
    Bytes out;
    EXPECT_TRUE (writeClapPreset (id, Bytes (stateSize, 1), out));
    return out;
}

// Holds what the three plugin kinds share: the name in field 154 and the state file's name in
// field 3045. For an empty file name the field is left out altogether, which is how the case
// without a file name is made.
ObjPtr description (std::uint32_t classId_, const std::string& name, const std::string& file)
{
    auto d = obj (classId_);
    d->f (154, textV (name));
    if (!file.empty())
        d->f (3045, textV (file));
    return d;
}

// The cases expect the role "instrument" of this device, whose field 157 is 2, and "noteFX" of the
// CLAP device, where it is 1. The false in field 163 comes back as a record that is not enabled.
ObjPtr vst3Device (const std::string& name, const std::string& file, const std::string& id = classId)
{
    auto desc = description (1832, name, file);
    desc->f (3300, textV (id)).f (157, intV (2)).f (163, boolV (false));
    auto device = obj (1833);
    device->f (407, objV (desc));
    return device;
}

// Field 3300 holds a number here, not text as for VST3, and -5 must keep its sign in "vst2:-5".
// Field 157 is not set, and the cases expect "audioFX".
ObjPtr vst2Device (const std::string& name, const std::string& file)
{
    auto desc = description (421, name, file);
    desc->f (3300, intV (-5)).f (156, textV ("EQ"));
    auto device = obj (422);
    device->f (407, objV (desc));
    return device;
}

// A CLAP id is in field 11977, not in 3300 as for the other two kinds.
ObjPtr clapDevice (const std::string& name, const std::string& file, const std::string& id)
{
    auto desc = description (4114, name, file);
    desc->f (11977, textV (id)).f (157, intV (1));
    auto device = obj (4116);
    device->f (407, objV (desc));
    return device;
}

ObjPtr trackWith (std::vector<ObjPtr> devices)
{
    auto chain = obj (200);
    chain->f (324, listOf (devices));
    auto track = obj (144);
    track->f (356, objV (chain));
    return track;
}

// Writes a whole project with the archive's bytes after the object stream and reads it back. The
// file's bytes end with this function, so the returned records have to own their states.
std::vector<PluginStateRecord> statesOf (const ObjPtr& topGroup, const ZipWriter& zip)
{
    auto root = obj (46);
    root->f (10, textV ("x")).f (11, objV (topGroup));
    const auto archive = zip.bytes();
    const auto file = bitwigFile (root, projectMeta(), 1, 2, -1, Bytes (archive.begin(), archive.end()));
    return bitwigPluginStates (file.data(), file.size());
}

// The group's own track goes into field 1248, apart from the members, and the field is left out
// when there is none.
ObjPtr groupOf (std::vector<ObjPtr> members, ObjPtr own = nullptr)
{
    auto group = obj (477);
    group->f (1246, listOf (members));
    if (own)
        group->f (1248, objV (own));
    return group;
}

TEST (BitwigPluginStates, devicesAndTheirStateFiles)
{
    ZipWriter zip;
    // This id is all lower case while the device's has upper-case letters in its second half, so
    // the match must ignore case.
    zip.add ("plugin-states/good.vstpreset", vst3File (classId.substr (0, 16) + "0123456789abcdef"));
    zip.add ("plugin-states/other.vstpreset", vst3File (std::string (32, 'F')));
    zip.add ("plugin-states/bank.fxb", vst2File ("FBCh"));
    zip.add ("plugin-states/program.fxp", vst2File ("FxCk"));
    zip.add ("plugin-states/a.clap-preset", clapFile ("org.example.a"));
    zip.add ("plugin-states/b.clap-preset", clapFile ("org.example.b"));
    // The archive does hold a file of this name, so its refusal must come from the two dots and
    // not from a missing file.
    zip.add ("plugin-states/x..y", vst2File ("FBCh"));
    struct Case
    {
        const char* what;
        ObjPtr device;
        const char* omission;
        // A notice is not a refusal: a device that names no state file has an empty omission and
        // this text instead.
        const char* notice;
        const char* pluginId;
        const char* role;
    };
    auto noDescription = obj (1833);
    // A VST2 device object that holds a VST3 description. The two kinds must agree, or the device
    // is treated as if it had no description.
    auto wrongDescription = obj (422);
    wrongDescription->f (407, objV (description (1832, "W", "bank.fxb")));
    // A wrong file name, a missing file and a file of another plugin each have their own reason,
    // and the id and role are still filled in. Without a usable description both stay empty, since
    // they are read from it.
    const std::vector<Case> cases{
        {"vst3", vst3Device ("Synth", "good.vstpreset"), "", "", "vst3:0123456789ABCDEF0123456789ABCDEF", "instrument"},
        {"vst3 of another class", vst3Device ("Synth", "other.vstpreset"), "Plugin settings do not match the plugin",
         "", "vst3:0123456789ABCDEF0123456789ABCDEF", "instrument"},
        {"vst3 without id", vst3Device ("Synth", "good.vstpreset", ""), "Plugin settings do not match the plugin", "",
         "vst3:", "instrument"},
        {"vst2 bank", vst2Device ("Comp", "bank.fxb"), "", "", "vst2:-5", "audioFX"},
        {"vst2 program", vst2Device ("Comp", "program.fxp"), "Plugin settings do not match the plugin", "", "vst2:-5",
         "audioFX"},
        {"clap", clapDevice ("C", "a.clap-preset", "org.example.a"), "", "", "clap:org.example.a", "noteFX"},
        {"clap of another id", clapDevice ("C", "b.clap-preset", "org.example.a"),
         "Plugin settings do not match the plugin", "", "clap:org.example.a", "noteFX"},
        {"clap without id", clapDevice ("C", "a.clap-preset", ""), "Plugin identifier is invalid", "", "", "noteFX"},
        {"no file name", vst3Device ("Synth", ""), "", "Plugin has no settings",
         "vst3:0123456789ABCDEF0123456789ABCDEF", "instrument"},
        {"slash", vst3Device ("Synth", "a/good.vstpreset"), "Plugin state file name is invalid", "",
         "vst3:0123456789ABCDEF0123456789ABCDEF", "instrument"},
        {"backslash", vst3Device ("Synth", "a\\good.vstpreset"), "Plugin state file name is invalid", "",
         "vst3:0123456789ABCDEF0123456789ABCDEF", "instrument"},
        {"two dots inside a name", vst2Device ("Comp", "x..y"), "Plugin state file name is invalid", "", "vst2:-5",
         "audioFX"},
        {"missing file", vst2Device ("Comp", "gone.fxb"), "Plugin settings are missing", "", "vst2:-5", "audioFX"},
        {"no description", noDescription, "Plugin settings are missing", "", "", ""},
        {"description of another kind", wrongDescription, "Plugin settings are missing", "", "", ""},
    };
    for (const auto& c : cases)
    {
        const auto records = statesOf (groupOf ({trackWith ({c.device})}), zip);
        ASSERT_EQ (records.size(), 1u) << c.what;
        const auto& record = records.front();
        EXPECT_EQ (record.omission, c.omission) << c.what;
        EXPECT_EQ (record.notice, c.notice) << c.what;
        EXPECT_EQ (record.pluginId, c.pluginId) << c.what;
        EXPECT_EQ (record.role, c.role) << c.what;
        EXPECT_EQ (record.trackKey, "bw_track_0") << c.what;
        // State bytes are present exactly when there is neither an omission nor a notice.
        EXPECT_EQ (record.omission.empty() && record.notice.empty(), !record.state.empty()) << c.what;
    }

    const auto vst3 = statesOf (groupOf ({trackWith ({vst3Device ("Synth", "good.vstpreset")})}), zip).front();
    // The device names only the file; the record gives its whole path inside the archive.
    EXPECT_EQ (vst3.stateFile, "plugin-states/good.vstpreset");
    EXPECT_EQ (vst3.stateKind, "vstpreset");
    EXPECT_EQ (vst3.name, "Synth");
    EXPECT_EQ (vst3.enabled, std::optional<bool> (false));
    EXPECT_EQ (vst3.state, vst3File (classId.substr (0, 16) + "0123456789abcdef"));
}

TEST (BitwigPluginStates, tracksGroupsBuiltinsAndNestedPlugins)
{
    ZipWriter zip;
    zip.add ("plugin-states/a.clap-preset", clapFile ("org.example.a"));
    auto builtinDescription = obj (300);
    builtinDescription->f (154, textV ("Chain"));
    // The plugin is in a list under field 500 of a built-in device, not in a track's chain, so it
    // must be found inside its container.
    auto container = obj (163);
    container->f (407, objV (builtinDescription))
        .f (500, listOf ({clapDevice ("Inner", "a.clap-preset", "org.example.a")}));
    auto groupOwn = trackWith ({clapDevice ("G", "a.clap-preset", "org.example.a")});
    auto topOwn = trackWith ({clapDevice ("Top", "a.clap-preset", "org.example.a")});
    auto group = groupOf ({trackWith ({clapDevice ("Nested track", "a.clap-preset", "org.example.a")})}, groupOwn);
    auto top =
        groupOf ({trackWith ({clapDevice ("First", "a.clap-preset", "org.example.a"), container}), group}, topOwn);
    // The expected order sets the track numbers: the first track is 0, the inner group's own track
    // is 1 and comes before its member, 2, while the top group's own track comes last as 3.
    const auto records = statesOf (top, zip);
    ASSERT_EQ (records.size(), 6u);
    EXPECT_EQ (records[0].name, "First");
    EXPECT_EQ (records[0].trackKey, "bw_track_0");
    EXPECT_EQ (records[0].position, 0);
    EXPECT_EQ (records[1].name, "Inner");
    EXPECT_EQ (records[1].omission, "Nested devices are not supported");
    EXPECT_EQ (records[1].format, "clap");
    // The nested plugin is listed before its container but shares its position 1, so it does not
    // advance the count.
    EXPECT_EQ (records[1].position, 1);
    EXPECT_EQ (records[2].name, "Chain");
    EXPECT_EQ (records[2].omission, "Built-in Bitwig devices are not supported");
    EXPECT_EQ (records[2].format, "builtin");
    EXPECT_EQ (records[2].position, 1);
    EXPECT_EQ (records[3].name, "G");
    EXPECT_EQ (records[3].trackKey, "bw_track_1");
    EXPECT_EQ (records[4].name, "Nested track");
    EXPECT_EQ (records[4].trackKey, "bw_track_2");
    EXPECT_EQ (records[5].name, "Top");
    EXPECT_EQ (records[5].trackKey, "bw_track_3");
    for (const auto& record : records)
    {
        if (record.format == "clap" && record.omission.empty())
        {
            EXPECT_EQ (record.state, clapFile ("org.example.a")) << record.name;
        }
    }
}

TEST (BitwigPluginStates, sizeLimitsAndUnreadableProjects)
{
    const std::string id = "org.example.a";
    // The head of the CLAP file takes 8 bytes and the id, here 8 + 13 = 21. Taking it off the
    // limit makes the first file exactly as large as allowed and the second one byte larger.
    const auto headSize = 8 + id.size();
    ZipWriter zip;
    zip.add ("plugin-states/exact.clap-preset", clapFile (id, maxPluginStateBytes - headSize));
    zip.add ("plugin-states/over.clap-preset", clapFile (id, maxPluginStateBytes - headSize + 1));
    const auto records = statesOf (
        groupOf ({trackWith ({clapDevice ("E", "exact.clap-preset", id), clapDevice ("O", "over.clap-preset", id)})}),
        zip);
    ASSERT_EQ (records.size(), 2u);
    EXPECT_TRUE (records[0].omission.empty()) << records[0].omission;
    // The limit counts the whole state file with its head, not only the plugin's bytes in it.
    EXPECT_EQ (records[0].state.size(), maxPluginStateBytes);
    EXPECT_EQ (records[1].omission, "Plugin settings exceed the size limit");

    // No archive after the stream, or no top group: nothing at all.
    auto root = obj (46);
    root->f (11, objV (groupOf ({trackWith ({clapDevice ("E", "exact.clap-preset", id)})})));
    const auto bare = bitwigFile (root, projectMeta(), 1, 2, -1);
    EXPECT_TRUE (bitwigPluginStates (bare.data(), bare.size()).empty());
    auto noGroup = obj (46);
    // Field 11 holds a track here, an object of class 144 instead of 477. The archive is present,
    // so only the wrong class can empty the result.
    noGroup->f (11, objV (trackWith ({})));
    const auto archive = ZipWriter().add ("x", "y").bytes();
    const auto withoutGroup = bitwigFile (noGroup, projectMeta(), 1, 2, -1, Bytes (archive.begin(), archive.end()));
    EXPECT_TRUE (bitwigPluginStates (withoutGroup.data(), withoutGroup.size()).empty());
    const Bytes junk (100, 'B');
    EXPECT_TRUE (bitwigPluginStates (junk.data(), junk.size()).empty());
}

} // namespace
} // namespace sarnik
