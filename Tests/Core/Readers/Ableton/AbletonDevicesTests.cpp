// The device list of Live sets: the shown names of Live's devices, the plugin
// identities of VST2, VST3, Audio Unit and Max devices, roles and enabled
// states, racks, and the devices of the real sets counted from their XML.

#include "Core/Readers/Ableton/AbletonTestSets.h"
#include "Core/Plugins/AbletonDeviceNames.h"
#include "Core/Readers/Ableton/AbletonDevices.h"
#include "Core/Readers/Ableton/AbletonImport.h"

#include "Core/Readers/Ableton/AbletonFixtureFiles.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <zlib.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <set>

namespace sarnik
{
namespace
{
using namespace abletonfixtures;

using test::liveSetText;
using test::parseSet;

// Runs the chain reader on a Devices list built from the given elements. The track id is fixed,
// and the reader passes it on to each device. The parsed node is held in a variable because the
// reader takes it by pointer.
std::vector<ProjectDevice> devicesOf (const std::string& devicesInner)
{
    const auto devices = parseSet ("<Devices>" + devicesInner + "</Devices>");
    std::vector<ProjectDevice> list;
    readAbletonChainDevices (&devices, "als_track_0", list);
    return list;
}

// For cases with a single device. An empty result means that the reader left the device out, so
// callers assert has_value before they use it. More than one device marks the test as failed but
// still returns the first.
std::optional<ProjectDevice> only (const std::string& device)
{
    const auto list = devicesOf (device);
    EXPECT_LE (list.size(), 1u) << device;
    return list.empty() ? std::nullopt : std::optional (list.front());
}

// Turns a missing role into a text that can stand in the case tables, which keeps it apart from an
// empty role.
std::string roleText (const std::optional<std::string>& role)
{
    return role.value_or ("<none>");
}

// The extra text replaces the default name and is not added to it. A caller that passes its own
// elements has to repeat Name, as the DeviceType cases do.
std::string vst3 (const std::string& fields, const std::string& extra = "<Name Value=\"Wide\"/>")
{
    return "<PluginDevice><PluginDesc><Vst3PluginInfo>" + extra + "<Uid>" + fields +
           "</Uid></Vst3PluginInfo></PluginDesc></PluginDevice>";
}

// A null pointer leaves the field out, while an empty string writes the field with an empty value.
// The identity test needs both, as they are different inputs with the same result.
std::string fields (const char* a, const char* b, const char* c, const char* d)
{
    std::string text;
    const char* values[] = {a, b, c, d};
    for (int i = 0; i < 4; ++i)
        if (values[i] != nullptr)
            text += "<Fields." + std::to_string (i) + " Value=\"" + values[i] + "\"/>";
    return text;
}

std::string audioUnit (const std::string& info)
{
    return "<AuPluginDevice><PluginDesc><AuPluginInfo>" + info + "</AuPluginInfo></PluginDesc></AuPluginDevice>";
}
} // namespace

TEST (AbletonDeviceNames, elementNamesBecomeTheShownNames)
{
    // The display name falls back to the element name when the lookup finds nothing, so an equal
    // text alone does not tell whether the element is known.
    const std::pair<const char*, const char*> cases[] = {
        {"StereoGain", "Utility"},
        {"InstrumentVector", "Wavetable"},
        {"LoungeLizard", "Electric"},
        {"MidiEffectGroupDevice", "MIDI Effect Rack"},
        {"Amp", "Amp"},
        {"Vocoder", "Vocoder"},
        {"Reverb", "Reverb"},           // found, same text
        {"eq8", "eq8"},                 // other case: not found
        {"Compressor3", "Compressor3"}, // unknown: unchanged
        {"", ""},
    };
    for (const auto& [element, shown] : cases)
        EXPECT_EQ (abletonDeviceDisplayName (makeXmlNode (element, {}, {})), shown) << element;

    // The lookup itself makes that difference visible: Reverb is found although its shown name is
    // the same, and an unknown element gives null. The trailing space in the last text shows that
    // the lookup does not trim.
    ASSERT_NE (findAbletonDeviceDisplayName ("Reverb"), nullptr);
    EXPECT_EQ (findAbletonDeviceDisplayName ("Compressor3"), nullptr);
    EXPECT_EQ (findAbletonDeviceDisplayName ("Eq8 "), nullptr);
}

TEST (AbletonDevices, liveDevicesGetTheirShownNameIdentityAndRole)
{
    struct Case
    {
        const char* element;
        const char* name;
        const char* role;
    };
    // The elements are empty, so name and role can come from the element name alone. Of the two
    // unknown devices Compressor3 gets no role, while MidiFuture is still taken for a note effect.
    const Case cases[] = {
        {"Eq8", "EQ Eight", "audioFX"},
        {"MidiArpeggiator", "Arpeggiator", "noteFX"},
        {"InstrumentVector", "Wavetable", "instrument"},
        {"DrumCell", "Drum Sampler", "instrument"},
        {"ProxyInstrumentDevice", "External Instrument", "instrument"},
        {"MidiEffectGroupDevice", "MIDI Effect Rack", "noteFX"},
        // Entries whose shown name repeats the element name are still Live's
        // own effects and instruments.
        {"Reverb", "Reverb", "audioFX"},
        {"Delay", "Delay", "audioFX"},
        {"Gate", "Gate", "audioFX"},
        {"Tuner", "Tuner", "audioFX"},
        {"Collision", "Collision", "instrument"},
        {"Operator", "Operator", "instrument"},
        // a device of a newer Live version
        {"Compressor3", "Compressor3", "<none>"},
        {"MidiFuture", "MidiFuture", "noteFX"},
    };
    for (const auto& c : cases)
    {
        const auto device = only ("<" + std::string (c.element) + "/>");
        ASSERT_TRUE (device.has_value()) << c.element;
        EXPECT_EQ (device->format, "builtin") << c.element;
        EXPECT_EQ (device->name, c.name) << c.element;
        // The identity is built from the shown name and not from the element, so Eq8 becomes
        // builtin:ableton:EQ Eight. Changing a shown name therefore changes the identity too.
        EXPECT_EQ (device->pluginId, std::string ("builtin:ableton:") + c.name) << c.element;
        EXPECT_EQ (roleText (device->role), c.role) << c.element;
        EXPECT_EQ (device->track, "als_track_0");
        EXPECT_EQ (device->slot, 0);
        EXPECT_EQ (device->channel, "");
        EXPECT_EQ (device->container, "");
        // Without an On element the state stays unknown; it is not assumed to be on.
        EXPECT_FALSE (device->enabled.has_value());
    }
}

TEST (AbletonDevices, vst2PluginsTakeTheirDescription)
{
    // The identity takes the UniqueId as its decimal text, and Category 2 makes the plugin an
    // instrument.
    const auto device = only ("<PluginDevice><PluginDesc><VstPluginInfo><PlugName Value=\"Big Synth\"/>"
                              "<UniqueId Value=\"12345\"/><FileName Value=\"BigSynth.dll\"/><Category Value=\"2\"/>"
                              "</VstPluginInfo></PluginDesc></PluginDevice>");
    ASSERT_TRUE (device.has_value());
    EXPECT_EQ (device->format, "vst2");
    EXPECT_EQ (device->name, "Big Synth");
    EXPECT_EQ (device->pluginId, "vst2:12345");
    EXPECT_EQ (device->fileName, "BigSynth.dll");
    EXPECT_EQ (roleText (device->role), "instrument");

    // The name is enough to be listed. Without a UniqueId the identity is empty and not a bare
    // vst2: prefix, and Category 9 gives no role.
    const auto bare = only ("<PluginDevice><PluginDesc><VstPluginInfo><PlugName Value=\"Fx\"/><Category Value=\"9\"/>"
                            "</VstPluginInfo></PluginDesc></PluginDevice>");
    ASSERT_TRUE (bare.has_value());
    EXPECT_EQ (bare->pluginId, "");
    EXPECT_EQ (roleText (bare->role), "<none>");

    // No readable description, or no name: not listed.
    EXPECT_TRUE (devicesOf ("<PluginDevice/>").empty());
    // An id without a name does not get the plugin into the list.
    EXPECT_TRUE (devicesOf ("<PluginDevice><PluginDesc><VstPluginInfo><UniqueId Value=\"1\"/></VstPluginInfo>"
                            "</PluginDesc></PluginDevice>")
                     .empty());
}

TEST (AbletonDevices, vst3IdentitiesAreBuiltFromTheFourUidFields)
{
    // Each field becomes eight hex digits of its low 32 bits, so -1 gives FFFFFFFF and 4294967296,
    // which is 2 to the power of 32, gives 00000000. Parsing stops at the first character that is
    // no digit: 12abc counts as 12, or 0000000C, while x2 has no number at all. One bad or missing
    // field empties the whole identity, so no partial one appears.
    const std::pair<std::string, std::string> cases[] = {
        {fields ("1", "2", "3", "4"), "vst3:00000001000000020000000300000004"},
        {fields ("-1", "0", "4294967295", "3735928559"), "vst3:FFFFFFFF00000000FFFFFFFFDEADBEEF"},
        {fields ("4294967296", "12abc", "+7", "1"), "vst3:000000000000000C0000000700000001"}, // low 32 bits
        {fields ("1", "2", "3", nullptr), ""},                                                // only three fields
        {fields ("1", "2", "", "4"), ""},
        {fields ("1", "x2", "3", "4"), ""},
        {fields ("1", "2", "3", "18446744073709551616"), ""}, // beyond 64 bits
    };
    for (const auto& [uid, id] : cases)
    {
        const auto device = only (vst3 (uid));
        // A plugin whose identity cannot be built is still listed under its name, just with an
        // empty id.
        ASSERT_TRUE (device.has_value()) << uid;
        EXPECT_EQ (device->format, "vst3");
        EXPECT_EQ (device->name, "Wide");
        EXPECT_EQ (device->pluginId, id) << uid;
    }

    // An info element without Uid and a null pointer both give the empty identity, so callers may
    // pass on the result of a failed lookup.
    const auto info = parseSet ("<Vst3PluginInfo/>");
    EXPECT_EQ (abletonVst3PluginId (&info), "");
    EXPECT_EQ (abletonVst3PluginId (nullptr), "");

    // The role depends on DeviceType alone here, as the uid stays the same. A type other than 1 or
    // 2, such as 0, leaves the role unset.
    const std::pair<const char*, const char*> roles[] = {{"1", "instrument"}, {"2", "audioFX"}, {"0", "<none>"}};
    for (const auto& [type, role] : roles)
    {
        const auto device = only (vst3 (fields ("1", "2", "3", "4"),
                                        "<Name Value=\"Wide\"/><DeviceType Value=\"" + std::string (type) + "\"/>"));
        ASSERT_TRUE (device.has_value());
        EXPECT_EQ (roleText (device->role), role) << type;
    }
}

TEST (AbletonDevices, audioUnitsTakeTheirFourCharacterCodes)
{
    // The three codes are stored as decimal numbers, and each holds four characters with the
    // highest byte first. 1635083896 is 0x61756678, which reads aufx. The identity joins type,
    // subtype and manufacturer code in that order; the vendor comes from the separate Manufacturer
    // text.
    const auto effect = only (audioUnit ("<Name Value=\"Space\"/><Manufacturer Value=\"Acme\"/>"
                                         "<ComponentType Value=\"1635083896\"/><ComponentSubType Value=\"1936746853\"/>"
                                         "<ComponentManufacturer Value=\"1097035109\"/>"));
    ASSERT_TRUE (effect.has_value());
    EXPECT_EQ (effect->format, "au");
    EXPECT_EQ (effect->name, "Space");
    EXPECT_EQ (effect->vendor, "Acme");
    EXPECT_EQ (effect->pluginId, "au:aufx:spie:Acme");
    // The prefix au: has 3 characters, and three codes of 4 with two colons between them add 14,
    // which makes 17.
    EXPECT_EQ (effect->pluginId.size(), 17u);
    EXPECT_EQ (roleText (effect->role), "audioFX");

    // The role needs the component type alone, so it is still found when the subtype spoils the
    // identity.
    const auto synth = only (audioUnit ("<Name Value=\"Keys\"/><ComponentType Value=\"1635085685\"/>"
                                        "<ComponentSubType Value=\"x\"/><ComponentManufacturer Value=\"1\"/>"));
    ASSERT_TRUE (synth.has_value());
    EXPECT_EQ (synth->pluginId, ""); // an unreadable subtype leaves the identity empty
    EXPECT_EQ (roleText (synth->role), "instrument");

    // As with VST2, a plugin without a name is left out even if its type is readable.
    EXPECT_TRUE (devicesOf (audioUnit ("<ComponentType Value=\"1635085685\"/>")).empty());
    EXPECT_TRUE (devicesOf ("<AuPluginDevice/>").empty());

    // Zero is a valid code of four null characters, which differs from the empty result for
    // unreadable text. Those expected strings are built with an explicit length, as a plain
    // literal would end at the first null. Digits before other characters count, so 65abc gives
    // 65, the letter A in the last byte. A number beyond 64 bits gives the empty text.
    const std::pair<const char*, std::string> codes[] = {
        {"1635085685", "aumu"},
        {"1635085670", "aumf"},
        {"0", std::string (4, '\0')},
        {"-1", "\xFF\xFF\xFF\xFF"},
        {"65abc", std::string ("\0\0\0A", 4)},
        {"", ""},
        {"x", ""},
        {"99999999999999999999", ""},
    };
    for (const auto& [decimal, code] : codes)
        EXPECT_EQ (auFourCharCode (decimal), code) << decimal;
}

TEST (AbletonDevices, maxDevicesAreNamedByTheirPatch)
{
    struct Case
    {
        std::string device;
        const char* name;
        const char* role;
    };
    // The cases follow the order in which names are tried: the Name in FileRef, then the one in
    // RelativePath if the first is empty, then the last part of Path, and at last the element
    // name. Path is cut at the last slash or backslash, whichever comes later, so a mixed path
    // still gives Arp Seq.amxd. An unknown Max element counts as an audio effect, unlike an
    // unknown Live device, which may have no role.
    const Case cases[] = {
        {"<MxDeviceAudioEffect><PatchSlot><Value><MxDPatchRef><FileRef><Name Value=\"Glitch.amxd\"/>"
         "<RelativePath><Name Value=\"Other.amxd\"/></RelativePath></FileRef></MxDPatchRef></Value></PatchSlot>"
         "</MxDeviceAudioEffect>",
         "Glitch.amxd", "audioFX"},
        {"<MxDeviceInstrument><PatchSlot><Value><MxDPatchRef><FileRef><Name Value=\"\"/><RelativePath>"
         "<Name Value=\"Poly.amxd\"/></RelativePath></FileRef></MxDPatchRef></Value></PatchSlot></MxDeviceInstrument>",
         "Poly.amxd", "instrument"},
        {"<MxDeviceMidiEffect><PatchSlot><Path Value=\"C:\\Max\\Live/Arp Seq.amxd\"/></PatchSlot></MxDeviceMidiEffect>",
         "Arp Seq.amxd", "noteFX"},
        {"<MxDeviceAudioEffect><PatchSlot><Path Value=\"C:\\Max\\Echo.amxd\"/></PatchSlot></MxDeviceAudioEffect>",
         "Echo.amxd", "audioFX"},
        {"<MxDeviceAudioEffect/>", "MxDeviceAudioEffect", "audioFX"},
        {"<MxDeviceNew/>", "MxDeviceNew", "audioFX"},
    };
    for (const auto& c : cases)
    {
        const auto device = only (c.device);
        ASSERT_TRUE (device.has_value()) << c.device;
        EXPECT_EQ (device->format, "builtin");
        EXPECT_EQ (device->name, c.name);
        // Max devices carry an extra max: part in their identity, which keeps a patch apart from a
        // Live device of the same name.
        EXPECT_EQ (device->pluginId, std::string ("builtin:ableton:max:") + c.name);
        EXPECT_EQ (roleText (device->role), c.role) << c.device;
    }
}

TEST (AbletonDevices, enabledFollowsTheDeviceAndItsRacks)
{
    // The audio rack is switched off and holds a plugin that is on, a plugin without a description
    // and a Gate without any On element. The rack itself is not listed, but its devices are. The
    // MIDI rack is the opposite case: it is listed as one device and the MidiChord inside it is
    // not.
    const auto list = devicesOf (
        "<Eq8><On><Manual Value=\"true\"/></On></Eq8><Reverb><On><Manual Value=\"false\"/></On></Reverb>"
        "<Delay><On><Manual Value=\"1\"/></On></Delay>"
        "<AudioEffectGroupDevice><On><Manual Value=\"false\"/></On><Branches><AudioEffectBranch><Name>"
        "<EffectiveName Value=\"Wet\"/></Name><DeviceChain><AudioToAudioDeviceChain><Devices>"
        "<PluginDevice><On><Manual Value=\"true\"/></On><PluginDesc><VstPluginInfo><PlugName Value=\"Verb\"/>"
        "</VstPluginInfo></PluginDesc></PluginDevice><PluginDevice/><Gate/>"
        "</Devices></AudioToAudioDeviceChain></DeviceChain></AudioEffectBranch></Branches></AudioEffectGroupDevice>"
        "<MidiEffectGroupDevice><Branches><MidiEffectBranch><DeviceChain><MidiToMidiDeviceChain><Devices><MidiChord/>"
        "</Devices></MidiToMidiDeviceChain></DeviceChain></MidiEffectBranch></Branches></MidiEffectGroupDevice>");

    ASSERT_EQ (list.size(), 6u);
    // Verb and Gate are both off because their rack is, whatever their own switch says or lacks.
    // Delay has the text 1, which is not read as a state here and leaves it unknown.
    const std::optional<bool> enabled[] = {true, false, std::nullopt, false, false, std::nullopt};
    const char* names[] = {"EQ Eight", "Reverb", "Delay", "Verb", "Gate", "MIDI Effect Rack"};
    // The nameless plugin took slot 4 in the walk and is then left out.
    const std::int32_t slots[] = {0, 1, 2, 3, 5, 6};
    // Indexes 3 and 4 are the two devices inside the audio rack. Their container joins the shown
    // name of the rack and the name of the branch; devices outside have an empty one. Slots run on
    // through the rack, so the MIDI rack after it gets 6.
    for (std::size_t i = 0; i < list.size(); ++i)
    {
        EXPECT_EQ (list[i].name, names[i]);
        EXPECT_EQ (list[i].enabled, enabled[i]) << names[i];
        EXPECT_EQ (list[i].slot, slots[i]) << names[i];
        EXPECT_EQ (list[i].container, (i == 3 || i == 4) ? "Audio Effect Rack: Wet" : "") << names[i];
    }
}

TEST (AbletonDevices, pluginsInDrumReturnChainsAndSwitchedOffChainsAreListed)
{
    // Each plugin is switched on itself, so a state of false in the result has to come from the
    // chain around it.
    const auto plugin = [] (const char* name)
    {
        return std::string (
                   "<PluginDevice><On><Manual Value=\"true\"/></On><PluginDesc><VstPluginInfo><PlugName Value=\"") +
               name + "\"/><UniqueId Value=\"7\"/></VstPluginInfo></PluginDesc></PluginDevice>";
    };
    // The Snare chain is switched off through the Speaker of its mixer, not through an On element.
    // The return chain sits in ReturnBranches and has no mixer, so its plugin keeps its own state.
    const auto list = devicesOf (
        "<DrumGroupDevice><Branches><DrumBranch><Name><EffectiveName Value=\"Snare\"/></Name><DeviceChain>"
        "<MidiToAudioDeviceChain><Devices>" +
        plugin ("Crush") +
        "</Devices></MidiToAudioDeviceChain></DeviceChain><MixerDevice><Speaker><Manual Value=\"false\"/></Speaker>"
        "</MixerDevice></DrumBranch></Branches><ReturnBranches><ReturnBranch><Name><EffectiveName Value=\"A\"/></Name>"
        "<DeviceChain><AudioToAudioDeviceChain><Devices>" +
        plugin ("Verb") +
        "</Devices></AudioToAudioDeviceChain></DeviceChain></ReturnBranch></ReturnBranches></DrumGroupDevice>");

    ASSERT_EQ (list.size(), 2u);
    EXPECT_EQ (list[0].name, "Crush");
    EXPECT_EQ (list[0].container, "Drum Rack: Snare");
    EXPECT_EQ (list[0].enabled, false);
    EXPECT_EQ (list[1].name, "Verb");
    // Return chains use the same container form as pad chains. They are listed after them and
    // continue the slot numbers, which is why Verb has slot 1.
    EXPECT_EQ (list[1].container, "Drum Rack: A");
    EXPECT_EQ (list[1].enabled, true);
    EXPECT_EQ (list[1].pluginId, "vst2:7");
    EXPECT_EQ (list[1].slot, 1);
}

TEST (AbletonDevices, setDevicesCarryTheirTrackIds)
{
    const auto chain = [] (const std::string& devices)
    { return "<DeviceChain><DeviceChain><Devices>" + devices + "</Devices></DeviceChain></DeviceChain>"; };
    // The return track has its Devices one level higher than the other tracks, and the reader has
    // to find both layouts. PreHearTrack is no listed track, and its Gate must not appear. The set
    // holds both a MasterTrack and a MainTrack to show which of them is read.
    const auto root = parseSet (liveSetText (
        "<Tracks><MidiTrack>" + chain ("<Operator/><Reverb/>") + "</MidiTrack><PreHearTrack>" + chain ("<Gate/>") +
        "</PreHearTrack><AudioTrack>" + chain ("<Eq8/>") + "</AudioTrack><ReturnTrack><DeviceChain><Devices>" +
        "<Delay/></Devices></DeviceChain></ReturnTrack></Tracks><MasterTrack>" + chain ("<Limiter/>") +
        "</MasterTrack><MainTrack>" + chain ("<Tuner/>") + "</MainTrack>"));

    std::vector<ProjectDevice> list;
    readAbletonSetDevices (root, list);
    // PreHearTrack takes no number, so the audio track after it is als_track_1. The main track
    // comes last, and the Tuner of MainTrack is missing because MasterTrack is present.
    const std::vector<std::pair<std::string, std::string>> expected = {{"als_track_0", "Operator"},
                                                                       {"als_track_0", "Reverb"},
                                                                       {"als_track_1", "EQ Eight"},
                                                                       {"als_track_2", "Delay"},
                                                                       {"als_main_track", "Limiter"}};
    ASSERT_EQ (list.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (list[i].track, expected[i].first) << i;
        EXPECT_EQ (list[i].name, expected[i].second) << i;
    }
    EXPECT_EQ (list[1].slot, 1);

    std::vector<ProjectDevice> none;
    // A document without a LiveSet element adds nothing to the list.
    readAbletonSetDevices (parseSet ("<Ableton/>"), none);
    EXPECT_TRUE (none.empty());

    // Live 8 names the main track's chain MasterChain.
    std::vector<ProjectDevice> live8;
    // The deeper nesting changes where the devices are found, but the track id stays the same as
    // for newer sets.
    readAbletonSetDevices (parseSet (liveSetText ("<Tracks/><MasterTrack><MasterChain><Mixer/><DeviceChain><Devices>"
                                                  "<Limiter/></Devices></DeviceChain></MasterChain></MasterTrack>")),
                           live8);
    ASSERT_EQ (live8.size(), 1u);
    EXPECT_EQ (live8[0].track, "als_main_track");
    EXPECT_EQ (live8[0].name, "Limiter");
}

TEST (AbletonDevices, keyNumbersAreSmallDecimalTexts)
{
    // A key is made of decimal digits alone and lies between 0 and 127. Leading zeros are fine, so
    // 007 gives 7, but a sign, a space or a hex prefix makes the whole text invalid. A missing
    // text gives no number, just like an unreadable one.
    const std::pair<std::optional<std::string>, std::optional<int>> cases[] = {
        {"60", 60},
        {"0", 0},
        {"127", 127},
        {"007", 7},
        {"128", std::nullopt},
        {"0x1", std::nullopt},
        {"1000", std::nullopt},
        {"", std::nullopt},
        {"-1", std::nullopt},
        {" 6", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& [text, number] : cases)
        EXPECT_EQ (parseKeyNumberText (text), number) << text.value_or ("<none>");
}

// The devices of the real sets, counted from their XML by a plain pugixml walk.
namespace
{
// One device as the plain walk sees it, to be compared by position with the device the reader
// lists.
struct ExpectedDevice
{
    std::string track;
    std::string element;
    // Empty for anything but an Audio Unit with a name. The test uses that to drop the nameless
    // ones.
    std::string auName;
    // True when a rack around the device is switched off. The own switch of the device is not
    // recorded here.
    bool off;
};

// MidiEffectGroupDevice is missing on purpose: the reader lists a MIDI rack as one device, so the
// walk must not go into it.
bool isRackName (const std::string& name)
{
    return name == "DrumGroupDevice" || name == "InstrumentGroupDevice" || name == "AudioEffectGroupDevice";
}

// Devices are the children of Devices lists; rack branches hold further lists.
void gather (pugi::xml_node devices, const std::string& track, bool off, std::vector<ExpectedDevice>& out)
{
    for (auto device : devices.children())
    {
        const std::string name = device.name();
        if (!isRackName (name))
        {
            // A missing child in pugixml gives a null node, and its attribute reads as an empty
            // text. The chain therefore needs no checks, and other devices simply get an empty
            // name.
            out.push_back (
                {track, name,
                 device.child ("PluginDesc").child ("AuPluginInfo").child ("Name").attribute ("Value").value(), off});
            continue;
        }
        // Once a rack is off, everything below it is off, even if an inner rack is on. A rack
        // without an On element reads as an empty text and does not count as off.
        const bool rackOff =
            off || std::string (device.child ("On").child ("Manual").attribute ("Value").value()) == "false";
        for (auto branch : device.child ("Branches").children())
        {
            const auto chain = branch.child ("DeviceChain");
            // The list is either directly in the DeviceChain or in a wrapper below it, such as
            // AudioToAudioDeviceChain. The loop takes the first child that has one. If none does,
            // the node stays null and the recursive call finds no children.
            auto list = chain.child ("Devices");
            for (auto inner = chain.first_child(); !list && inner; inner = inner.next_sibling())
                list = inner.child ("Devices");
            gather (list, track, rackOff, out);
        }
    }
}
} // namespace

// The parameter is the file name of a Live set in the ableton fixture folder.
class AbletonFixtureDevices : public ::testing::TestWithParam<const char*>
{
};

TEST_P (AbletonFixtureDevices, DevicesMatchTheSetsXml)
{
    const auto file = fixture (GetParam());
    // A checkout without the fixture files skips the test and does not fail it.
    if (test::fixtureMissing (file))
        GTEST_SKIP() << "fixture missing: " << file.getFullPathName();

    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    // The set is unpacked by the helper of the tests, so the expected list does not depend on the
    // reader. An incomplete gzip stream gives an empty text, which pugixml refuses, and the test
    // stops at the assert below.
    const auto text = gunzip (bytes);
    pugi::xml_document document;
    ASSERT_TRUE (document.load_buffer (text.data(), text.size()));

    std::vector<ExpectedDevice> expected;
    const auto liveSet = document.child ("Ableton").child ("LiveSet");
    const std::set<std::string> kinds{"MidiTrack", "AudioTrack", "GroupTrack", "ReturnTrack"};
    // Goes up for the four listed kinds alone, because the increment sits behind the check. Other
    // children of Tracks take no number, which matches how the reader counts its track ids.
    int index = 0;
    const auto chainOf = [] (pugi::xml_node track)
    { return track.child ("DeviceChain").child ("DeviceChain").child ("Devices"); };
    for (auto track : liveSet.child ("Tracks").children())
        if (kinds.count (track.name()) != 0)
            gather (chainOf (track), "als_track_" + std::to_string (index++), false, expected);
    // The main track is added last, as the reader does it. The lists are compared by position, so
    // a different order would fail.
    gather (chainOf (liveSet.child ("MasterTrack")), "als_main_track", false, expected);
    // Audio Units without a name are not listed.
    std::erase_if (expected,
                   [] (const ExpectedDevice& d) { return d.element == "AuPluginDevice" && d.auName.empty(); });
    // With an empty list the loop below would compare nothing and the test would pass without
    // proving anything.
    ASSERT_FALSE (expected.empty()) << "the set holds no devices to compare";

    ScanResult result;
    // Runs the whole import and not just the device reader, so the test also covers the way from
    // the packed file to the project.
    importAbletonSet (result, file, nullptr, nullptr, {});
    ASSERT_EQ (result.error, "") << GetParam();
    const auto& devices = result.project.devices;
    // This has to be fatal, since the loop uses one index for both lists.
    ASSERT_EQ (devices.size(), expected.size()) << GetParam();

    // The lowest slot the next device of each track may have; a new track starts at 0. Slots may
    // have gaps, because a device that is left out still takes a number, so the check asks for at
    // least this value. After slot 1 both 2 and 3 pass, but 1 does not.
    std::map<std::string, std::int32_t> nextSlot;
    for (std::size_t i = 0; i < devices.size(); ++i)
    {
        const auto& device = devices[i];
        const auto& want = expected[i];
        EXPECT_EQ (device.track, want.track) << i;
        ASSERT_TRUE (device.slot.has_value());
        EXPECT_GE (*device.slot, nextSlot[want.track]) << i; // rising within a track
        nextSlot[want.track] = *device.slot + 1;
        // The walk knows the state of the racks alone, so a device outside a switched-off rack is
        // not checked for its state.
        if (want.off)
        {
            EXPECT_EQ (device.enabled, false) << i;
        }
        // Anything that is no Audio Unit is expected to be one of Live's own devices, with its
        // shown name in the identity. A set with VST plugins or Max devices would fail in the else
        // branch, so adding one to the list below means extending this part first.
        if (want.element == "AuPluginDevice")
        {
            EXPECT_EQ (device.format, "au") << i;
            EXPECT_EQ (device.name, want.auName) << i;
        }
        else
        {
            EXPECT_EQ (device.format, "builtin") << i;
            EXPECT_EQ (device.pluginId, "builtin:ableton:" + device.name) << i;
            // Reverbs repeat their element name and are audio effects all the same.
            if (want.element == "Reverb")
            {
                EXPECT_EQ (device.role, "audioFX") << i;
            }
        }
    }
}

// Each file name becomes a test of its own. The pointers are string literals, so they stay valid
// until the tests run.
INSTANTIATE_TEST_SUITE_P (Fixtures, AbletonFixtureDevices,
                          ::testing::Values ("live8-patch-markers-auto.als", "live9-patch-2-0point.als"));

} // namespace sarnik
