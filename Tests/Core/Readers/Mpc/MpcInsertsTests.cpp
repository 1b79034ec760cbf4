// The MPC's insert effects as its XML files name them, their devices, and the
// devices and pad-effect count that the conversion makes of programs and the
// mixer.

#include "Core/Readers/Mpc/MpcInserts.h"

#include "Core/Formats/XmlLoader.h"
#include "Core/Readers/Mpc/MpcConversion.h"
#include "Support/MpcFiles.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
using namespace test;

// Covers the way from insert elements in XML to devices in three stages: reading inserts, turning
// one description into one device, and converting a whole project. The helpers insertsText and
// deviceText flatten their results into short strings, so one comparison checks slot, switch, name
// and id together, order included. The last test builds its MpcProjectInput in memory from project
// XML, a sequence list, sequence files and program files, and then looks at the devices and the
// last finding of the output.
XmlNode parsed (const std::string& xml)
{
    auto result = parseXmlText (xml);
    EXPECT_TRUE (result.root.has_value()) << xml;
    // EXPECT_TRUE records a failed parse but does not stop the test, so an empty node is returned
    // here instead of dereferencing an empty optional.
    return result.root.has_value() ? std::move (*result.root) : XmlNode();
}

// Writes slot:name:switch and a space per insert, in the order the reader returns them. A missing
// slot shows as "-" and an unstated switch as "?", which keeps "not stated" apart from "off".
std::string insertsText (const std::string& xml)
{
    std::string out;
    for (const auto& insert : readMpcInserts (parsed (xml)))
        out += (insert.slot ? std::to_string (*insert.slot) : "-") + ":" + insert.plugin.name + ":" +
               (insert.enabled ? (*insert.enabled ? "on" : "off") : "?") + " ";
    return out;
}

// Gives the bare child elements without a parent, so a caller can wrap them in an insert or hand
// them over as a program's own plugin. The UID has leading zeros on purpose: 0042 must come out as
// 42, and devices made from it carry vst2:42.
std::string plugin (const char* name)
{
    return std::string ("<Name>") + name + "</Name><FormatName>VST</FormatName><UID>0042</UID>";
}

TEST (MpcInserts, insertsTakeTheirSlotAndSwitch)
{
    struct Case
    {
        const char* what;
        std::string xml;
        std::string inserts;
    };
    // Slots count from 0 while the elements count from 1: Insert1 gives slot 0 and Insert2 slot 1,
    // but Insert0 and Insert5 have no slot and are still read. The switch is looked up by the
    // plain number, so Insert01 takes InsertEnable1. The words are case-sensitive: "true" leaves
    // the switch unstated, and "false" does not switch the chain off. A chain that is off makes
    // the insert's own True unstated as well.
    const Case cases[] = {
        {"slots by number", "<M><Insert1>" + plugin ("A") + "</Insert1><Insert5>" + plugin ("B") + "</Insert5><Insert0>" +
                                plugin ("C") + "</Insert0><InsertEnable1>True</InsertEnable1><InsertEnable0>False</InsertEnable0></M>",
         "0:A:on -:B:? -:C:off "},
        {"leading zeros look for the plain number", "<M><Insert01>" + plugin ("A") + "</Insert01><InsertEnable1>False</InsertEnable1></M>",
         "0:A:off "},
        {"other names are no inserts", "<M><Inserts/><InsertEnable1>True</InsertEnable1><Insert1x/><Insert1234567/></M>", ""},
        {"lower-case true is not stated", "<M><Insert2>" + plugin ("A") + "</Insert2><InsertEnable2>true</InsertEnable2></M>", "1:A:? "},
        {"chain switched off", "<M><AudioRoute><InsertsEnabled>False</InsertsEnabled></AudioRoute><Insert1>" + plugin ("A") +
                                   "</Insert1><InsertEnable1>True</InsertEnable1></M>",
         "0:A:? "},
        {"lower-case false leaves it on", "<M><AudioRoute><InsertsEnabled>false</InsertsEnabled></AudioRoute><Insert1>" +
                                              plugin ("A") + "</Insert1><InsertEnable1>True</InsertEnable1></M>",
         "0:A:on "},
    };
    for (const auto& c : cases)
        EXPECT_EQ (insertsText (c.xml), c.inserts) << c.what;

    const auto description = readMpcPluginDescription (parsed ("<I>" + plugin ("Comp") + "<ManufacturerName>Me</ManufacturerName><FileOrID>comp.dll</FileOrID></I>"));
    EXPECT_EQ (description.manufacturer, "Me");
    EXPECT_EQ (description.fileOrIdentifier, "comp.dll");
    EXPECT_EQ (description.uid, std::optional<std::string> ("42"));
    // A UID must be decimal digits that fit 32 unsigned bits: 4294967295 passes and 4294967296
    // does not. Length counts too, since 00000000001 has eleven digits and is refused although its
    // value is 1. Sign, trailing space and empty text are refused, and "0" stays "0".
    for (const auto& [text, uid] : std::vector<std::pair<std::string, std::optional<std::string>>>{
             {"0", "0"}, {"007", "7"}, {"4294967295", "4294967295"}, {"4294967296", std::nullopt},
             {"00000000001", std::nullopt}, {"", std::nullopt}, {"-1", std::nullopt}, {"1 ", std::nullopt}})
        EXPECT_EQ (normaliseUid (text), uid) << text;
}

TEST (MpcInserts, devicesNameTheirPluginByFormat)
{
    struct Case
    {
        MpcPluginDescription plugin;
        std::string format, pluginId, fileName;
    };
    // The plugin's values are positional: name, format, manufacturer, file or identifier, UID.
    // Format names must match exactly, so "vst" and "VST3" become unknown and lose both id and
    // file name, even with a UID present. A VST without a UID keeps its file name but has no id.
    // For MPC effects the prefix "MPC:" is optional, so "MPC:Reverb" and "Reverb" give the same
    // id; an empty identifier gives none.
    const Case cases[] = {
        {{"Comp", "VST", "Me", "comp.dll", "42"}, "vst2", "vst2:42", "comp.dll"},
        {{"Comp", "VST", "Me", "comp.dll", std::nullopt}, "vst2", "", "comp.dll"},
        {{"Verb", "MPC", "Akai", "MPC:Reverb", std::nullopt}, "builtin", "builtin:mpc:Reverb", ""},
        {{"Verb", "MPC", "Akai", "Reverb", std::nullopt}, "builtin", "builtin:mpc:Reverb", ""},
        {{"Verb", "MPC", "Akai", "MPC:", std::nullopt}, "builtin", "builtin:mpc:", ""},
        {{"Verb", "MPC", "Akai", "", std::nullopt}, "builtin", "", ""},
        {{"Comp", "vst", "Me", "comp.dll", "42"}, "unknown", "", ""},
        {{"Comp", "VST3", "Me", "comp.vst3", "42"}, "unknown", "", ""},
    };
    for (const auto& c : cases)
    {
        const auto device = makeMpcInsertDevice (c.plugin, 2, false, "audioFX");
        EXPECT_EQ (device.format, c.format) << c.plugin.formatName << c.plugin.fileOrIdentifier;
        EXPECT_EQ (device.pluginId, c.pluginId) << c.plugin.formatName << c.plugin.fileOrIdentifier;
        EXPECT_EQ (device.fileName, c.fileName) << c.plugin.formatName;
        EXPECT_EQ (device.name, c.plugin.name);
        EXPECT_EQ (device.vendor, c.plugin.manufacturer);
        EXPECT_EQ (device.slot, std::optional<std::int32_t> (2));
        EXPECT_EQ (device.enabled, std::optional<bool> (false));
        // A device made from a description alone belongs to no track.
        EXPECT_FALSE (device.track.has_value());
    }
}

// Joins track, channel, role, name and plugin id. Only track and role are optional and show "-"
// when unset; an empty channel leaves nothing between its bars.
std::string deviceText (const ProjectDevice& d)
{
    return d.track.value_or ("-") + "|" + d.channel + "|" + d.role.value_or ("-") + "|" + d.name + "|" + d.pluginId;
}

TEST (MpcInserts, programsAndTheMixerGiveDevicesAndPadEffectsAreCounted)
{
    auto project = mpcBandProject();
    // Two tracks play Synth.
    project.sequences[1].tracks.push_back ({3, "Keys 2", "Synth", {{0, 10, 60, 90}}, {}});
    project.sequences[0].tracks[1].program = "Synth";
    auto xml = mpcProjectXml (project);
    // The 10 is the length of "</Project>", which the new text puts back at its end. The submix
    // has a ProgramName that becomes the device's channel, while the return has none and its
    // channel stays empty. MixerX must not be taken for a part of the mixer, so its insert gives
    // no device.
    xml.replace (xml.find ("</Project>"), 10,
                 "<Mixer><Mixer.Submix number=\"1\"><ProgramName>Bus</ProgramName><Insert1>" + plugin ("Limit") +
                     "</Insert1></Mixer.Submix><Mixer.Return><Insert3><Name>Echo</Name><FormatName>MPC</FormatName>"
                     "<FileOrID>MPC:Delay</FileOrID></Insert3></Mixer.Return><MixerX><Insert1/></MixerX></Mixer></Project>");
    MpcProjectInput input;
    input.file = *readMpcProjectXml (xml.data(), xml.size()).project;
    const auto list = mpcSequenceListXml (project);
    auto read = readMpcSequenceList (list.data(), list.size());
    input.sequences = read.list->sequences;
    input.songs = read.list->songs;
    for (const auto& sequence : project.sequences)
        input.sequenceFiles[sequence.number] = mpcSequenceFile (sequence);
    const auto add = [&input] (const std::string& name, const std::string& bytes)
    { input.programFiles[name] = Bytes (bytes.begin(), bytes.end()); };
    // Kit has effects at two levels. Glue and Tape belong to the program and become devices of its
    // track; the two inserts of the instrument, one of them empty, are only counted.
    add ("Kit.xpm", mpcProgramXml ("Kit", "Drum",
                                   "<Instrument number=\"1\"><Insert1>" + plugin ("PadComp") + "</Insert1><Insert2/></Instrument>",
                                   "<Insert1>" + plugin ("Glue") + "</Insert1><Insert2>" + plugin ("Tape") + "</Insert2>"));
    add ("Synth.xpm", mpcProgramXml ("Synth", "Plugin", "", plugin ("Bass") + "<IsInstrument>1</IsInstrument>"));
    add ("Lead.xpm", mpcProgramXml ("Lead", "Plugin", "", plugin ("Lead") + "<IsInstrument>true</IsInstrument>"));

    const auto output = convertMpcProject (input, {});
    std::vector<std::string> devices;
    for (const auto& device : output.devices)
        devices.push_back (deviceText (device));
    // The comparison includes the order: programs first, here Kit, Lead, Synth, then the mixer's
    // submix and return. Bass appears once for each of the two tracks that play Synth. Lead is
    // still listed, without track or role.
    const std::vector<std::string> expected{
        "mpc_track_0||audioFX|Glue|vst2:42", "mpc_track_0||audioFX|Tape|vst2:42", "-||-|Lead|vst2:42",
        "mpc_track_1||instrument|Bass|vst2:42", "mpc_track_3||instrument|Bass|vst2:42",
        "-|Bus|audioFX|Limit|vst2:42", "-||audioFX|Echo|builtin:mpc:Delay",
    };
    EXPECT_EQ (devices, expected);
    // Has to be an ASSERT, because back() on an empty vector is undefined.
    ASSERT_FALSE (output.findings.empty());
    EXPECT_EQ (output.findings.back().code, "mpc_pad_effekte_nicht_gelesen");
    EXPECT_EQ (output.findings.back().detail, "Effekte an Pads");
    // The pad's PadComp and its empty Insert2 make 2.
    EXPECT_EQ (output.findings.back().count, std::optional<std::int64_t> (2));
}

} // namespace
} // namespace sarnik
