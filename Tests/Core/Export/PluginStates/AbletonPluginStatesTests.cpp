// Plugin states read again from Live sets: the track keys the export gives
// the tracks, each device kind's preset form, every refusal with its reason,
// and the Audio Unit presets of a real set against an independent reading.

#include "Core/Export/PluginStates/AbletonPluginStates.h"

#include "Core/Platform/WholeFile.h"
#include "Core/Plugins/PluginClassIds.h"
#include "Core/Plugins/PluginStateCodecs.h"
#include "Core/Plugins/PresetFiles.h"
#include "Core/Readers/Ableton/AbletonTestSets.h"
#include "Support/DnaPython.h"
#include "Support/FixtureFiles.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace sarnik
{
namespace
{
using Bytes = std::vector<std::uint8_t>;

// The fragment goes inside a complete Live set text, which is then gzipped, so each test passes
// through unpacking and XML reading as a real file would. The packed bytes only have to live until
// the reader returns its records.
std::vector<PluginStateRecord> statesOf (const std::string& liveSetInner)
{
    const auto packed = test::gzipBytes (test::liveSetText (liveSetInner));
    return abletonPluginStates (reinterpret_cast<const std::uint8_t*> (packed.data()), packed.size());
}

// The kind becomes both the opening and the closing element name, so one helper can build MIDI,
// audio, return and main tracks. Devices sit two DeviceChain levels deep.
std::string trackWith (const std::string& devices, const char* kind = "MidiTrack")
{
    return std::string ("<") + kind + "><DeviceChain><DeviceChain><Devices>" + devices +
           "</Devices></DeviceChain></DeviceChain></" + kind + ">";
}

// Uppercase hex without separators, two digits for each byte.
std::string hexOf (const std::string& bytes)
{
    static const char* digits = "0123456789ABCDEF";
    std::string hex;
    for (const auto c : bytes)
    {
        // The cast to unsigned char matters where plain char is signed: byte 0x80 would otherwise
        // shift to a negative index. With it, 0x80 gives digits[8] and digits[0], so "80".
        hex += digits[(unsigned char)c >> 4];
        hex += digits[(unsigned char)c & 15];
    }
    return hex;
}

// Builds a VST3 device whose class identifier has the four fields 1, -1, field2 and 3; only the
// third varies. The preset carries a name of its own, "From preset", which shows up in the record
// when the outer name is empty.
std::string vst3Device (const std::string& name, const std::string& field2, const std::string& preset,
                        const std::string& on = "true")
{
    return "<PluginDevice><On><Manual Value=\"" + on + "\"/></On><PluginDesc><Vst3PluginInfo><Name Value=\"" + name +
           "\"/><DeviceType Value=\"1\"/><Uid><Fields.0 Value=\"1\"/><Fields.1 Value=\"-1\"/><Fields.2 Value=\"" +
           field2 + "\"/><Fields.3 Value=\"3\"/></Uid><Preset><Vst3Preset><Name Value=\"From preset\"/>" + preset +
           "</Vst3Preset></Preset></Vst3PluginInfo></PluginDesc></PluginDevice>";
}

// Builds a switched-off VST2 device. The plugin's own UniqueId is fixed at 1234, so any other
// presetId makes the two identifiers disagree. The counts argument is spliced into an open
// attribute: the default closes ProgramCount at 1 and opens ParameterCount at 2, and the text
// after it supplies the final quote and bracket. A replacement must keep that shape or the XML
// breaks.
std::string vst2Device (const std::string& presetId, const std::string& type, const std::string& buffer,
                        const std::string& byteOrder = "2",
                        const std::string& counts = "1\"/><ParameterCount Value=\"2")
{
    return "<PluginDevice><On><Manual Value=\"false\"/></On><PluginDesc><VstPluginInfo>"
           "<Path Value=\"C:\\Plugins\\Syn.dll\"/><PlugName Value=\"Syn\"/><UniqueId Value=\"1234\"/>"
           "<Category Value=\"2\"/><Preset><VstPreset><Type Value=\"" +
           type + "\"/><UniqueId Value=\"" + presetId +
           "\"/><PluginVersion Value=\"7\"/><ProgramNumber Value=\"0\"/><ProgramCount Value=\"" + counts +
           "\"/><ByteOrder Value=\"" + byteOrder + "\"/>" + buffer +
           "</VstPreset></Preset></VstPluginInfo></PluginDesc></PluginDevice>";
}

// Packs four characters into one number with the first in the highest byte, so "Acme" becomes
// 0x41636D65. It reads exactly four characters and does not check the length. The unsigned casts
// keep a character above 0x7F from spreading its sign over the higher bytes.
constexpr std::uint32_t code (const char* c)
{
    return ((std::uint32_t) (unsigned char)c[0] << 24) | ((std::uint32_t) (unsigned char)c[1] << 16) |
           ((std::uint32_t) (unsigned char)c[2] << 8) | (std::uint32_t) (unsigned char)c[3];
}

// An XML property list with the same manufacturer and subtype codes as auDevice. Only the type
// varies, so passing a different type to each helper yields a preset that belongs to another
// plugin.
std::string auPreset (const char* type)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n<key>manufacturer</key>"
           "<integer>" +
           std::to_string (code ("Acme")) + "</integer><key>subtype</key><integer>" + std::to_string (code ("Dly1")) +
           "</integer><key>type</key><integer>" + std::to_string (code (type)) + "</integer></dict></plist>\n";
}

// The extra text lands before AuPluginInfo within the same PluginDesc. A case can thus place a
// competing plugin description first in document order and see which one is taken.
std::string auDevice (const char* type, const std::string& bufferHex, const std::string& extra = "")
{
    return "<AuPluginDevice><On><Manual Value=\"true\"/></On><PluginDesc>" + extra +
           "<AuPluginInfo><ComponentType Value=\"" + std::to_string (code (type)) + "\"/><ComponentSubType Value=\"" +
           std::to_string (code ("Dly1")) + "\"/><ComponentManufacturer Value=\"" + std::to_string (code ("Acme")) +
           "\"/><Name Value=\"Delay\"/><Manufacturer Value=\"Acme\"/><Preset><AuPreset><Buffer>" + bufferHex +
           "</Buffer></AuPreset></Preset></AuPluginInfo></PluginDesc></AuPluginDevice>";
}

// Each case holds one device, and even a refused device must yield a record with its format and
// name, so that the omission can be reported against the right plugin.
TEST (AbletonPluginStates, eachDeviceKindAndItsRefusals)
{
    // The blank and the line break inside the hex are deliberate: whitespace in a state must not
    // count as a broken digit.
    const std::string goodVst3 = "<ProcessorState>01 02\n</ProcessorState><ControllerState>03</ControllerState>";
    // One program: a 28-byte name, then two little-endian floats, 1.0 and 0.5, making 28 + 2 * 4 =
    // 36 bytes. This agrees with the default counts in vst2Device. The explicit length 8 is needed
    // because the literal contains zero bytes and would otherwise end at the first one.
    const auto programs = hexOf (std::string (28, 'N') + std::string ("\x00\x00\x80\x3f\x00\x00\x00\x3f", 8));
    const std::string buffer = "<Buffer>" + programs + "</Buffer>";
    const auto vst2Extra = "<VstPluginInfo><UniqueId Value=\"1\"/></VstPluginInfo>";
    struct Case
    {
        const char* what;
        std::string device;
        // The expected reason for refusal; empty means the state must be readable.
        const char* omission;
        const char* format;
        const char* name;
    };
    // Identifier fields are signed 32-bit decimals: -2147483648 is accepted, while -2147483649 and
    // 4294967295 are refused, since all bits set is written as -1. Leading zeros pass because the
    // value counts, not the number of digits. In the VST2 cases type 1178747752 marks a chunk bank
    // and 1182286443 a parameter bank. A blank buffer counts as missing settings, an odd number of
    // digits as an invalid state, and a buffer may also stand in the Value attribute.
    const std::vector<Case> cases{
        {"vst3", vst3Device ("Synth", "2", goodVst3), "", "vst3", "Synth"},
        {"vst3 named by its preset", vst3Device ("", "2", goodVst3), "", "vst3", "From preset"},
        {"vst3 field beyond 32 bits", vst3Device ("S", "4294967295", goodVst3),
         "Ableton VST3 class identifier is invalid", "vst3", "S"},
        {"vst3 field with leading zeros", vst3Device ("S", "000000000002", goodVst3), "", "vst3", "S"},
        {"vst3 field of the lowest value", vst3Device ("S", "-2147483648", goodVst3), "", "vst3", "S"},
        {"vst3 field below the lowest value", vst3Device ("S", "-2147483649", goodVst3),
         "Ableton VST3 class identifier is invalid", "vst3", "S"},
        {"vst3 field with a sign only", vst3Device ("S", "-", goodVst3), "Ableton VST3 class identifier is invalid",
         "vst3", "S"},
        {"vst3 without processor", vst3Device ("S", "2", "<ControllerState>03</ControllerState>"),
         "Ableton VST3 processor state is missing or invalid", "vst3", "S"},
        {"vst3 empty processor", vst3Device ("S", "2", "<ProcessorState> </ProcessorState>"),
         "Ableton VST3 processor state is missing or invalid", "vst3", "S"},
        {"vst3 odd processor", vst3Device ("S", "2", "<ProcessorState>010</ProcessorState>"),
         "Ableton VST3 processor state is missing or invalid", "vst3", "S"},
        {"vst3 broken controller",
         vst3Device ("S", "2", "<ProcessorState>01</ProcessorState><ControllerState>0G</ControllerState>"),
         "Ableton VST3 controller state is invalid", "vst3", "S"},
        {"vst2 chunk bank", vst2Device ("1234", "1178747752", "<Buffer>0A0B</Buffer>"), "", "vst2", "Syn"},
        {"vst2 parameter bank", vst2Device ("1234", "1182286443", buffer), "", "vst2", "Syn"},
        {"vst2 parameter bank in the other byte order", vst2Device ("1234", "1182286443", buffer, "1"),
         "Ableton VST2 state is invalid", "vst2", "Syn"},
        {"vst2 parameter bank of another size", vst2Device ("1234", "1182286443", "<Buffer>0A0B</Buffer>"),
         "Ableton VST2 state is invalid", "vst2", "Syn"},
        {"vst2 ids differ", vst2Device ("1235", "1178747752", "<Buffer>0A0B</Buffer>"),
         "Ableton VST2 identifier is invalid", "vst2", "Syn"},
        {"vst2 other type", vst2Device ("1234", "5", "<Buffer>0A0B</Buffer>"), "Ableton VST2 state type is unknown",
         "vst2", "Syn"},
        {"vst2 without buffer", vst2Device ("1234", "1178747752", ""), "Plugin settings are missing", "vst2", "Syn"},
        {"vst2 blank buffer", vst2Device ("1234", "1178747752", "<Buffer Value=\"\"> </Buffer>"),
         "Plugin settings are missing", "vst2", "Syn"},
        {"vst2 buffer in its value", vst2Device ("1234", "1178747752", "<Buffer Value=\"0A0B\"/>"), "", "vst2", "Syn"},
        {"vst2 broken buffer", vst2Device ("1234", "1178747752", "<Buffer>0A0</Buffer>"),
         "Ableton VST2 state is invalid", "vst2", "Syn"},
        {"au", auDevice ("aufx", hexOf (auPreset ("aufx"))), "", "au", "Delay"},
        {"au wins over vst2", auDevice ("aufx", hexOf (auPreset ("aufx")), vst2Extra), "", "au", "Delay"},
        {"au binary", auDevice ("aufx", hexOf ("bplist00 rest")), "Ableton Audio Unit plugin states are not supported",
         "au", "Delay"},
        {"au preset of another type", auDevice ("aufx", hexOf (auPreset ("aumf"))),
         "Plugin settings do not match the plugin", "au", "Delay"},
        {"au generator", auDevice ("augn", hexOf (auPreset ("augn"))), "Plugin role or identifier is unknown", "au",
         "Delay"},
        {"au empty buffer", auDevice ("aufx", ""), "Plugin settings are missing", "au", "Delay"},
        {"au broken hex", auDevice ("aufx", "3C3"), "Plugin settings do not match the plugin", "au", "Delay"},
    };
    for (const auto& c : cases)
    {
        // The built-in Eq8 comes first to show that it yields no record of its own yet still takes
        // a place in the chain.
        const auto records = statesOf ("<Tracks>" + trackWith ("<Eq8/>" + c.device) + "</Tracks>");
        // Stops the test here, because front() on an empty list is undefined.
        ASSERT_EQ (records.size(), 1u) << c.what;
        const auto& record = records.front();
        EXPECT_EQ (record.omission, c.omission) << c.what;
        EXPECT_EQ (record.format, c.format) << c.what;
        EXPECT_EQ (record.name, c.name) << c.what;
        EXPECT_EQ (record.trackKey, "als_track_0") << c.what;
        // Positions count from zero over all devices: Eq8 is 0, so the plugin is 1.
        EXPECT_EQ (record.position, 1) << c.what;
        if (record.omission.empty())
        {
            EXPECT_FALSE (record.state.empty()) << c.what;
        }
    }
}

// Checks the bytes of the produced presets, where the case table only asks that they are not
// empty. Three devices share one track, and their records must come in chain order.
TEST (AbletonPluginStates, presetFormsHoldTheSetsBytes)
{
    const auto records = statesOf (
        "<Tracks>" +
        trackWith (
            vst3Device ("Synth", "-1", "<ProcessorState>0102</ProcessorState><ControllerState>03</ControllerState>") +
            vst2Device ("1234", "1182286443",
                        "<Buffer>" +
                            hexOf (std::string (28, 'N') + std::string ("\x01\x02\x03\x04\x05\x06\x07\x08", 8)) +
                            "</Buffer>") +
            vst2Device ("1234", "1178747752", "<Buffer>0A0B</Buffer>")) +
        "</Tracks>");
    ASSERT_EQ (records.size(), 3u);

    const auto& vst3 = records[0];
    // Each field becomes eight uppercase hex digits: 1, -1, -1, 3 give 00000001, FFFFFFFF,
    // FFFFFFFF, 00000003.
    EXPECT_EQ (vst3.pluginId, "vst3:00000001FFFFFFFFFFFFFFFF00000003");
    EXPECT_EQ (vst3.role, "instrument");
    EXPECT_EQ (vst3.enabled, std::optional<bool> (true));
    Vst3State preset;
    // Reading the state back with the preset reader shows that the identifier and both state parts
    // survive the round trip.
    ASSERT_TRUE (readVstPresetFile (vst3.state.data(), vst3.state.size(), preset));
    EXPECT_EQ (preset.classId, "00000001FFFFFFFFFFFFFFFF00000003");
    EXPECT_EQ (preset.componentState, (Bytes{1, 2}));
    EXPECT_EQ (preset.controllerState, (Bytes{3}));

    // A parameter bank: the head, then one program with its floats turned big-endian.
    const auto& bank = records[1];
    EXPECT_EQ (bank.pluginId, "vst2:1234");
    // Only the last part of the Windows path is kept, with backslash as the separator.
    EXPECT_EQ (bank.fileName, "Syn.dll");
    EXPECT_EQ (bank.role, "instrument");
    EXPECT_EQ (bank.enabled, std::optional<bool> (false));
    // 156 bytes of bank head, 56 of program head and two 4-byte floats make 220. The assertion
    // also guards the fixed offsets below.
    ASSERT_EQ (bank.state.size(), 156u + 56u + 8u);
    // Reads a big-endian 32-bit number. The highest offset used is 156 + 60 = 216, which covers
    // the last four of the 220 bytes.
    const auto be = [&bank] (std::size_t at)
    {
        return ((std::uint32_t)bank.state[at] << 24) | ((std::uint32_t)bank.state[at + 1] << 16) |
               ((std::uint32_t)bank.state[at + 2] << 8) | bank.state[at + 3];
    };
    EXPECT_EQ (std::string (bank.state.begin(), bank.state.begin() + 4), "CcnK");
    // The size field leaves out the first eight bytes, the magic and the size itself: 220 - 8 =
    // 212.
    EXPECT_EQ (be (4), 220u - 8u);
    EXPECT_EQ (std::string (bank.state.begin() + 8, bank.state.begin() + 12), "FxBk");
    EXPECT_EQ (be (12), 2u);
    // The plugin identifier, plugin version and program count are carried over from the device's
    // XML: 1234, 7 and 1.
    EXPECT_EQ (be (16), 1234u);
    EXPECT_EQ (be (20), 7u);
    EXPECT_EQ (be (24), 1u);
    EXPECT_EQ (std::string (bank.state.begin() + 156 + 8, bank.state.begin() + 156 + 12), "FxCk");
    // The same size rule for the program: 56 + 8 = 64 bytes in all, less eight, is 56.
    EXPECT_EQ (be (156 + 4), 4u * 2 + 48);
    EXPECT_EQ (be (156 + 24), 2u);
    EXPECT_EQ (std::string (bank.state.begin() + 156 + 28, bank.state.begin() + 156 + 56), std::string (28, 'N'));
    // The set holds 01 02 03 04 in little-endian order, so the bank must hold 04 03 02 01. Eight
    // different bytes make a missing swap, or one across the two floats, visible.
    EXPECT_EQ (be (156 + 56), 0x04030201u);
    EXPECT_EQ (be (156 + 60), 0x08070605u);

    Bytes chunk;
    // A chunk bank wraps its bytes rather than converting them, so they come back unchanged.
    ASSERT_TRUE (readFxChunk (records[2].state.data(), records[2].state.size(), chunk));
    EXPECT_EQ (chunk, (Bytes{0x0A, 0x0B}));
}

TEST (AbletonPluginStates, trackKeysRacksAndTheMainTrack)
{
    const auto plugin = vst3Device ("S", "2", "<ProcessorState>01</ProcessorState>");
    // The rack is off while the plugin inside it is on, so the record can only be disabled if the
    // rack's switch counts for its contents.
    const auto offRack = "<AudioEffectGroupDevice><On><Manual Value=\"false\"/></On><Branches><AudioEffectBranch>"
                         "<DeviceChain><AudioToAudioDeviceChain><Devices>" +
                         plugin +
                         "</Devices></AudioToAudioDeviceChain></DeviceChain></AudioEffectBranch></Branches>"
                         "</AudioEffectGroupDevice>";
    // The unknown element between the tracks must not use up a number, and the return track
    // continues the same count. The main track stands outside Tracks and has a fixed key instead
    // of a number.
    const auto records = statesOf ("<Tracks>" + trackWith (plugin) + "<Other/>" + trackWith (offRack, "AudioTrack") +
                                   trackWith (plugin, "ReturnTrack") + "</Tracks>" + trackWith (plugin, "MainTrack"));
    ASSERT_EQ (records.size(), 4u);
    EXPECT_EQ (records[0].trackKey, "als_track_0");
    EXPECT_EQ (records[1].trackKey, "als_track_1");
    EXPECT_EQ (records[1].enabled, std::optional<bool> (false));
    EXPECT_EQ (records[2].trackKey, "als_track_2");
    EXPECT_EQ (records[3].trackKey, "als_main_track");
    EXPECT_EQ (records[0].enabled, std::optional<bool> (true));

    // An older layout, with the devices under MasterChain and a single DeviceChain.
    const auto live8 = statesOf ("<Tracks/><MasterTrack><MasterChain><DeviceChain><Devices>" + plugin
                                 + "</Devices></DeviceChain></MasterChain></MasterTrack>");
    ASSERT_EQ (live8.size(), 1u);
    EXPECT_EQ (live8[0].trackKey, "als_main_track");

    const auto both =
        statesOf ("<Tracks/>" + trackWith (plugin, "MasterTrack") + trackWith (plugin + plugin, "MainTrack"));
    // The counts tell the sources apart: MasterTrack holds one plugin and MainTrack two. One
    // record means MasterTrack was used alone; MainTrack would give two, and both together three.
    ASSERT_EQ (both.size(), 1u);
    EXPECT_EQ (both[0].trackKey, "als_main_track");

    // Empty input, input that is not gzip, and valid gzip around unclosed XML each give an empty
    // list.
    for (const std::string broken : {std::string(), std::string ("not gzip"), test::gzipBytes ("<Ableton><LiveSet>")})
        EXPECT_TRUE (
            abletonPluginStates (reinterpret_cast<const std::uint8_t*> (broken.data()), broken.size()).empty());
}

TEST (AbletonPluginStates, audioUnitPresetsOfARealSet)
{
    const auto file = test::fixtureFile ("ableton", "live9-patch-2-0point.als");
    if (test::fixtureMissing (file))
        GTEST_SKIP();
    juce::MemoryBlock whole;
    ASSERT_EQ (readWholeFile (file, whole).failure, WholeFileFailure::none);
    const auto records = abletonPluginStates (static_cast<const std::uint8_t*> (whole.getData()), whole.getSize());

    // The same presets as an independent reader finds them: name, codes and the decoded buffer.
    const auto listed = test::runPython (R"(
import gzip, sys, xml.etree.ElementTree as ET
root = ET.fromstring(gzip.open(sys.stdin.readline().strip()).read())
for device in root.iter('AuPluginDevice'):
    info = device.find('PluginDesc/AuPluginInfo')
    text = ''.join(info.find('Preset/AuPreset/Buffer').text.split())
    codes = [int(info.find(k).get('Value')) for k in ('ComponentType', 'ComponentSubType', 'ComponentManufacturer')]
    print(info.find('Name').get('Value'), *codes, bytes.fromhex(text).hex())
)",
                                         file.getFullPathName().toStdString() + "\n");
    ASSERT_FALSE (listed.empty());
    std::istringstream lines (listed);
    std::vector<std::string> expected;
    for (std::string line; std::getline (lines, line);)
        expected.push_back (line);
    // Both lists need the same length because the loop pairs them by index. The Python reader
    // walks the devices in document order, so the records must follow that order too.
    ASSERT_EQ (expected.size(), 5u);
    ASSERT_EQ (records.size(), 5u);

    for (std::size_t i = 0; i < records.size(); ++i)
    {
        const auto& record = records[i];
        EXPECT_TRUE (record.omission.empty()) << record.name << ": " << record.omission;
        EXPECT_EQ (record.format, "au");
        EXPECT_EQ (record.stateKind, "aupreset");
        EXPECT_EQ (record.role, "audioFX");
        std::istringstream fields (expected[i]);
        std::string name, hex;
        std::uint32_t type = 0, subtype = 0, manufacturer = 0;
        // Names may hold blanks: the four fields at the end are the codes and the bytes.
        std::vector<std::string> words;
        for (std::string word; fields >> word;)
            words.push_back (word);
        // At least one word of the name plus the three codes and the hex.
        ASSERT_GE (words.size(), 5u);
        hex = words.back();
        manufacturer = (std::uint32_t)std::stoul (words[words.size() - 2]);
        subtype = (std::uint32_t)std::stoul (words[words.size() - 3]);
        type = (std::uint32_t)std::stoul (words[words.size() - 4]);
        // Everything before the last four words is the name: of six words, 0 and 1 are joined with
        // a blank. Adding 4 on the left avoids an unsigned subtraction.
        for (std::size_t w = 0; w + 4 < words.size(); ++w)
            name += (w > 0 ? " " : "") + words[w];
        EXPECT_EQ (record.name, name);
        // If no identifier can be formed from the codes, the "?" makes the comparison fail with a
        // readable value instead of throwing.
        EXPECT_EQ (record.pluginId, "au:" + auVst3ClassId (type, subtype, manufacturer).value_or ("?"));
        std::string recordHex;
        for (const auto b : record.state)
        {
            // Lowercase here, unlike hexOf, because Python's hex() prints lowercase and the texts
            // are compared directly.
            static const char* digits = "0123456789abcdef";
            recordHex += digits[b >> 4];
            recordHex += digits[b & 15];
        }
        EXPECT_EQ (recordHex, hex) << record.name;
    }
}

} // namespace
} // namespace sarnik
