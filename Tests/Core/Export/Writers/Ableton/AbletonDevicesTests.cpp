// The device chain of a written Live track: which records become devices and
// in which order, the refusals and their reasons, the VST3, Audio Unit and
// VST2 descriptions filled from real preset bytes, and the target ids each new
// device takes from the set's counter.

#include "AbletonWriterTestSupport.h"

#include "Core/Export/Writers/Ableton/AbletonDeviceChain.h"
#include "Core/Export/Writers/Ableton/AbletonVst2Devices.h"
#include "Core/Export/Writers/Ableton/AbletonXml.h"
#include "Core/Plugins/PluginStateCodecs.h"
#include "Core/Plugins/PresetFiles.h"
#include "Core/Plugins/StockDevices.h"

namespace
{
using namespace sarnik;
using namespace sarnik::test;

// The 32 hex digits form four 32-bit words, which the device description stores as Fields.0 to
// Fields.3. The same id goes into the plugin id and the preset bytes, because a mismatch between
// them is refused.
const std::string classId = "0123456789ABCDEF89ABCDEF01234567";

// Builds the smallest track the chain writer accepts: an empty Devices element at
// DeviceChain/DeviceChain/Devices. The tag decides whether it is treated as a MIDI or an audio
// track.
std::unique_ptr<juce::XmlElement> liveTrackElement (const char* tag)
{
    return juce::parseXML (juce::String ("<") + tag + "><DeviceChain><DeviceChain><Devices/></DeviceChain></DeviceChain></"
                           + tag + ">");
}

// Produces real preset bytes through the same codec type the program uses. An empty controller
// argument means the preset has no controller state at all.
std::vector<std::uint8_t> vst3Preset (const std::string& id, std::vector<std::uint8_t> component,
                                      std::vector<std::uint8_t> controller = {})
{
    Vst3State state;
    state.classId = id;
    state.componentState = std::move (component);
    // Has to be read before the next line moves the controller bytes away.
    state.hasControllerState = ! controller.empty();
    state.controllerState = std::move (controller);
    std::vector<std::uint8_t> bytes;
    // EXPECT is used because ASSERT returns without a value and so does not compile in a function
    // that returns one.
    EXPECT_TRUE (state.writeVstPreset (bytes));
    return bytes;
}

std::vector<std::uint8_t> bytesOf (const std::string& text)
{
    return { text.begin(), text.end() };
}

std::string auPlist (std::uint32_t type, std::uint32_t subtype, std::uint32_t manufacturer)
{
    return "<?xml version=\"1.0\"?><plist><dict><key>manufacturer</key><integer>" + std::to_string (manufacturer)
           + "</integer><key>subtype</key><integer>" + std::to_string (subtype) + "</integer><key>type</key><integer>"
           + std::to_string (type) + "</integer><key>data</key><data>AAE=</data></dict></plist>";
}

// All records carry the track key "t", the same key writeChain gives its track. Fields not named
// here keep their defaults, so tests set things like the enabled switch or an omission afterwards.
PluginStateRecord record (std::string format, std::string role, std::int32_t position, std::string name,
                          std::string pluginId = {}, std::vector<std::uint8_t> state = {})
{
    PluginStateRecord r;
    r.trackKey = "t";
    r.format = std::move (format);
    r.role = std::move (role);
    r.position = position;
    r.name = std::move (name);
    r.pluginId = std::move (pluginId);
    r.state = std::move (state);
    return r;
}

// A record that is accepted as it stands, since the id and the preset name the same class. Tests
// use it as the good device next to refused ones.
PluginStateRecord vst3Effect (std::int32_t position, std::string name)
{
    return record ("vst3", "audioFX", position, std::move (name), "vst3:" + classId, vst3Preset (classId, {1, 2}));
}

// Owns the written track together with the result and the id counter. The counter starts at 100,
// so target ids taken from it cannot be confused with the device ids, which start at 0.
struct Chain
{
    std::unique_ptr<juce::XmlElement> track;
    ProjectWriteResult result;
    int counter = 100;

    // The pointers belong to the track, so they are valid only while this Chain lives. The track
    // must have its Devices element, which liveTrackElement provides.
    std::vector<juce::XmlElement*> devices() const
    {
        std::vector<juce::XmlElement*> found;
        for (auto* device : findXmlPath (track.get(), "DeviceChain/DeviceChain/Devices")->getChildIterator())
            found.push_back (device);
        return found;
    }
};

Chain writeChain (std::vector<PluginStateRecord> records, const char* tag = "MidiTrack")
{
    Chain chain;
    chain.track = liveTrackElement (tag);
    ExportTimeline timeline;
    timeline.pluginStates = std::move (records);
    // The writer changes the track, the counter and the result in place, so the returned Chain
    // holds everything a test needs to check.
    writeAbletonDeviceChain (*chain.track, liveTrack ("Keys", "t"), timeline, chain.counter, chain.result);
    return chain;
}

// Joins item and reason and keeps the order of the omissions, so one comparison checks what was
// refused, why and in which sequence.
std::vector<std::string> reasons (const ProjectWriteResult& result)
{
    std::vector<std::string> found;
    for (const auto& omission : result.omissions)
        found.push_back (omission.item + ": " + omission.reason);
    return found;
}

// Big-endian VST2 presets built here.
void put32 (std::vector<std::uint8_t>& out, std::uint32_t value)
{
    appendBigEndian32 (out, value);
}

// Copies exactly four characters without a terminator, so the tag must have at least four.
void putTag (std::vector<std::uint8_t>& out, const char* tag)
{
    for (int i = 0; i < 4; ++i)
        out.push_back ((std::uint8_t) tag[i]);
}

/** An "FxCk" program of the parameters (raw 32-bit words). */
std::vector<std::uint8_t> fxProgram (std::uint32_t id, const std::vector<std::uint32_t>& parameters, char nameLetter = 'P')
{
    std::vector<std::uint8_t> out;
    putTag (out, "CcnK");
    // The size field leaves out the tag and itself, the first 8 bytes. Seven 4-byte words and the
    // 28-byte name make 56, so 48 remain plus 4 per parameter.
    put32 (out, 48 + 4 * (std::uint32_t) parameters.size());
    putTag (out, "FxCk");
    put32 (out, 1);
    put32 (out, id);
    // The plugin version, which the device description must repeat as "7".
    put32 (out, 7);
    put32 (out, (std::uint32_t) parameters.size());
    std::vector<std::uint8_t> name (28, 0);
    name[0] = (std::uint8_t) nameLetter;
    out.insert (out.end(), name.begin(), name.end());
    for (const auto p : parameters)
        put32 (out, p);
    return out;
}

/** A regular "FxBk" bank of the programs, with extra bytes after them. */
std::vector<std::uint8_t> fxBank (std::uint32_t id, const std::vector<std::vector<std::uint8_t>>& programs,
                                  std::size_t trailing = 0)
{
    std::vector<std::uint8_t> out;
    putTag (out, "CcnK");
    // A placeholder, since the size is known only once the programs and trailing bytes have been
    // added; it is patched at the end.
    put32 (out, 0);
    putTag (out, "FxBk");
    put32 (out, 2);
    put32 (out, id);
    put32 (out, 7);
    put32 (out, (std::uint32_t) programs.size());
    // The seven words above take 28 bytes, and zeros fill the header up to 156, where the first
    // program starts.
    out.resize (156, 0);
    for (const auto& program : programs)
        out.insert (out.end(), program.begin(), program.end());
    out.resize (out.size() + trailing, 0);
    // Counts everything after the first 8 bytes, trailing bytes included. A bank with leftovers
    // thus has a consistent size field, and only its program data fails to add up.
    const auto size = (std::uint32_t) out.size() - 8;
    // Writes the size over bytes 4 to 7, highest byte first, by shifting 24, 16, 8 and then 0
    // bits.
    for (int i = 0; i < 4; ++i)
        out[4 + (std::size_t) i] = (std::uint8_t) (size >> (24 - 8 * i));
    return out;
}

/** An "FPCh" program around the chunk. */
std::vector<std::uint8_t> fxChunkProgram (std::uint32_t id, const std::vector<std::uint8_t>& chunk)
{
    std::vector<std::uint8_t> out;
    putTag (out, "CcnK");
    put32 (out, 0);
    putTag (out, "FPCh");
    put32 (out, 1);
    put32 (out, id);
    put32 (out, 7);
    put32 (out, 1);
    // Zeros stand in for the 28-byte name after the 28 bytes of header, so the chunk length lies
    // at offset 56 and the chunk itself at 60.
    out.resize (56, 0);
    put32 (out, (std::uint32_t) chunk.size());
    out.insert (out.end(), chunk.begin(), chunk.end());
    const auto size = (std::uint32_t) out.size() - 8;
    for (int i = 0; i < 4; ++i)
        out[4 + (std::size_t) i] = (std::uint8_t) (size >> (24 - 8 * i));
    return out;
}
} // namespace

// The records are given out of order on purpose of the check. Instruments are tried by position:
// the CLAP one at 0 is refused, Synth B at 1 is placed and Synth A at 3 comes too late. Effects
// follow by position, so EQ at 0 still stands behind the instrument at 1.
TEST (AbletonDevices, OneInstrumentFirstThenEffectsByPositionWithRunningIds)
{
    auto clapSynth = record ("clap", "instrument", 0, "Clap Synth", "clap:org.example.synth", {1});
    auto synth = record ("vst3", "instrument", 3, "Synth A", "vst3:" + classId, vst3Preset (classId, {9}));
    auto other = synth;
    other.name = "Synth B";
    other.position = 1;
    const auto chain = writeChain ({vst3Effect (2, "Delay"), synth, vst3Effect (0, "EQ"), other, clapSynth});

    const auto devices = chain.devices();
    ASSERT_EQ (devices.size(), 3u);
    EXPECT_EQ (valueAt (devices[0], "PluginDesc/Vst3PluginInfo/Name"), "Synth B");
    EXPECT_EQ (valueAt (devices[1], "PluginDesc/Vst3PluginInfo/Name"), "EQ");
    EXPECT_EQ (valueAt (devices[2], "PluginDesc/Vst3PluginInfo/Name"), "Delay");
    // The device's own Id is its index in the list, 0 to 2, and does not come from the set
    // counter.
    for (std::size_t i = 0; i < devices.size(); ++i)
        EXPECT_EQ (devices[i]->getStringAttribute ("Id"), juce::String ((int) i));
    EXPECT_EQ (valueAt (devices[0], "PluginDesc/Vst3PluginInfo/DeviceType"), "1");
    EXPECT_EQ (valueAt (devices[1], "PluginDesc/Vst3PluginInfo/Preset/Vst3Preset/DeviceType"), "2");
    // The CLAP instrument is refused, so the next instrument is the one placed.
    EXPECT_EQ (reasons (chain.result), (std::vector<std::string>{"Clap Synth: CLAP plugins cannot be written to Ableton",
                                                                 "Synth A: Only one instrument plugin can be placed on a track"}));
    EXPECT_EQ (chain.result.omissions[0].location, "track Keys");
    EXPECT_EQ (chain.result.pluginsWritten, 3);
    EXPECT_EQ (chain.result.pluginsOmitted, 2);
}

// Refusing the instrument on an audio track must not cost the effect beside it. The second half
// passes a bare element straight to the writer, because writeChain always builds a device chain.
// There every record is reported, one without a name appears as "Plugin", and the counter does not
// move.
TEST (AbletonDevices, AudioTracksRefuseInstrumentsAndTracksWithoutAChainRefuseAll)
{
    const auto audio = writeChain ({record ("vst3", "instrument", 0, "Synth", "vst3:" + classId, vst3Preset (classId, {1})),
                                    vst3Effect (1, "EQ")},
                                   "AudioTrack");
    EXPECT_EQ (audio.devices().size(), 1u);
    EXPECT_EQ (reasons (audio.result), (std::vector<std::string>{"Synth: Instrument plugins cannot be placed on an audio track"}));

    ExportTimeline timeline;
    timeline.pluginStates = {vst3Effect (0, ""), vst3Effect (1, "EQ")};
    juce::XmlElement bare ("MidiTrack");
    ProjectWriteResult result;
    int counter = 5;
    writeAbletonDeviceChain (bare, liveTrack ("", "t"), timeline, counter, result);
    EXPECT_EQ (reasons (result), (std::vector<std::string>{"Plugin: The Live track has no plugin device chain",
                                                           "EQ: The Live track has no plugin device chain"}));
    EXPECT_EQ (result.omissions[0].location, "") << "a track without a name gives no place";
    EXPECT_EQ (counter, 5);
}

TEST (AbletonDevices, Vst3DescriptionCarriesTheClassIdAndBothStates)
{
    const std::string highBit = "80000000FFFFFFFF00000001ABCDEF01";
    // The plugin id is in lower case and the preset id in upper case; they must still count as the
    // same class.
    auto lowerCaseId = record ("vst3", "audioFX", 0, "Comp", "vst3:" + juce::String (highBit).toLowerCase().toStdString(),
                               vst3Preset (highBit, {0x0a, 0xff}, {0x01}));
    lowerCaseId.enabled = false;
    // This record has no state, which is normally refused as empty settings. The export instrument
    // flag lets it through, with both state elements left empty.
    auto chosen = record ("vst3", "instrument", 0, "Chosen", "vst3:" + classId);
    chosen.isExportInstrument = true;
    const auto chain = writeChain ({lowerCaseId, chosen});
    const auto devices = chain.devices();
    ASSERT_EQ (devices.size(), 2u);

    auto* chosenInfo = findXmlPath (devices[0], "PluginDesc/Vst3PluginInfo");
    EXPECT_EQ (findXmlPath (chosenInfo, "Preset/Vst3Preset/ProcessorState")->getAllSubText(), "");
    EXPECT_EQ (findXmlPath (chosenInfo, "Preset/Vst3Preset/ControllerState")->getAllSubText(), "");
    EXPECT_EQ (valueAt (chosenInfo, "Uid/Fields.0"), juce::String ((std::int32_t) 0x01234567));
    EXPECT_EQ (valueAt (devices[0], "On/Manual"), "true") << "an unknown switch is on";

    auto* info = findXmlPath (devices[1], "PluginDesc/Vst3PluginInfo");
    // The class id is stored twice, in the plugin info and again in the preset, and both copies
    // must agree.
    for (juce::XmlElement* uid : {findXmlPath (info, "Uid"), findXmlPath (info, "Preset/Vst3Preset/Uid")})
    {
        // Each word is written as a signed 32-bit number: 80000000 becomes -2147483648 and
        // FFFFFFFF becomes -1. An unsigned conversion would give different text for these high-bit
        // words.
        EXPECT_EQ (valueAt (uid, "Fields.0"), "-2147483648");
        EXPECT_EQ (valueAt (uid, "Fields.1"), "-1");
        EXPECT_EQ (valueAt (uid, "Fields.2"), "1");
        EXPECT_EQ (valueAt (uid, "Fields.3"), juce::String ((std::int32_t) 0xABCDEF01));
    }
    EXPECT_EQ (findXmlPath (info, "Preset/Vst3Preset/ProcessorState")->getAllSubText(), "0AFF");
    EXPECT_EQ (findXmlPath (info, "Preset/Vst3Preset/ControllerState")->getAllSubText(), "01");
    EXPECT_EQ (valueAt (info, "Preset/Vst3Preset/Name"), "");
    EXPECT_EQ (valueAt (devices[1], "On/Manual"), "false");
}

TEST (AbletonDevices, RefusalsOfEachFormatAndState)
{
    // The effect itself is valid, so the refusal can only come from the omission already noted on
    // the record, whose text is passed on unchanged.
    auto noted = vst3Effect (0, "Noted");
    noted.omission = "The plugin's state could not be read";
    std::string key;
    struct Case
    {
        PluginStateRecord record;
        const char* reason;
    };
    // clang-format off
    const Case cases[] = {
        {noted, "The plugin's state could not be read"},
        {record ("vst3", "audioFX", 0, "Empty", "vst3:" + classId), "Plugin settings are empty"},
        {record ("vst3", "audioFX", 0, "Other", "vst3:FEDCBA9876543210FEDCBA9876543210", vst3Preset (classId, {1})),
         "Plugin settings do not match the plugin"},
        {record ("vst3", "audioFX", 0, "Broken", "vst3:" + classId, {1, 2, 3}), "Plugin settings do not match the plugin"},
        {record ("au", "audioFX", 0, "No identity", "au:x", bytesOf ("<plist><dict></dict></plist>")),
         "Plugin settings do not match the plugin"},
        {record ("au", "audioFX", 0, "No state", "au:x"), "Plugin settings are empty"},
        {record ("vst2", "audioFX", 0, "No bank", "vst2:1234"), "Plugin settings are empty"},
        {record ("vst2", "audioFX", 0, "Bad bank", "vst2:1234", {1, 2, 3}), "Ableton VST2 state is invalid"},
        {record ("stock", "instrument", 0, "Operator", stockDeviceId ("ableton", "operator")),
         "This instrument cannot be written to Ableton"},
        {record ("aax", "audioFX", 0, "Pro", "aax:1"), "This plugin format cannot be written to Ableton"},
    };
    // clang-format on
    for (const auto& c : cases)
    {
        const auto chain = writeChain ({c.record});
        EXPECT_TRUE (chain.devices().empty()) << c.record.name;
        EXPECT_EQ (reasons (chain.result), (std::vector<std::string>{c.record.name + ": " + c.reason}));
        EXPECT_EQ (chain.counter, 100) << "a refused device takes no id";
    }
}

TEST (AbletonDevices, AudioUnitDescriptionCarriesItsCodesAndThePropertyList)
{
    // The largest 32-bit value must stay 4294967295 here, unlike the VST3 fields, which are
    // signed. The plugin id "au:0" carries none of these codes, so they have to be taken from the
    // property list.
    const auto plist = auPlist (1635083896, 1179869556, 4294967295u);
    const auto chain = writeChain ({record ("au", "audioFX", 0, "FF Saturn", "au:0", bytesOf (plist))});
    ASSERT_EQ (chain.devices().size(), 1u);
    auto* info = findXmlPath (chain.devices()[0], "PluginDesc/AuPluginInfo");
    EXPECT_EQ (valueAt (info, "ComponentType"), "1635083896");
    EXPECT_EQ (valueAt (info, "ComponentSubType"), "1179869556");
    EXPECT_EQ (valueAt (info, "ComponentManufacturer"), "4294967295");
    EXPECT_EQ (valueAt (info, "Name"), "FF Saturn");
    EXPECT_EQ (valueAt (info, "ParameterCount"), "0");
    EXPECT_EQ (valueAt (info, "Preset/AuPreset/Type"), "1635083896");
    EXPECT_EQ (valueAt (info, "Preset/AuPreset/SubType"), "1179869556");
    EXPECT_EQ (valueAt (info, "Preset/AuPreset/Manufacturer"), "4294967295");
    // The buffer holds the entire property list as hex, not just its data entry. A group size of 0
    // keeps spaces out of the expected text.
    EXPECT_EQ (findXmlPath (info, "Preset/AuPreset/Buffer")->getAllSubText(),
               juce::String::toHexString (plist.data(), (int) plist.size(), 0).toUpperCase());
}

// Walks all elements of both devices and counts those that are automation targets with an Id. If
// the set is as large as the count, no id repeats; with 100 as lowest and 100 + targets - 1 as
// highest, there are no gaps either.
TEST (AbletonDevices, EachDeviceTakesItsTargetIdsFromTheSetCounter)
{
    const auto chain = writeChain ({vst3Effect (0, "A"), vst3Effect (1, "B")});
    std::set<int> ids;
    int targets = 0;
    for (auto* device : chain.devices())
        for (auto* e : elementsNamed (*device, "*"))
            if (e->hasAttribute ("Id") && isAutomationTargetTag (e->getTagName()))
            {
                ++targets;
                ids.insert (e->getIntAttribute ("Id"));
            }
    // Guards the dereferences of begin and rbegin below, which need a set that is not empty.
    ASSERT_GT (targets, 0);
    EXPECT_EQ ((int) ids.size(), targets) << "every target id is new";
    EXPECT_EQ (*ids.begin(), 100);
    EXPECT_EQ (*ids.rbegin(), 100 + targets - 1);
    // The counter is left at the next free id, so whatever takes ids after these devices cannot
    // collide with them.
    EXPECT_EQ (chain.counter, 100 + targets);
}

TEST (AbletonVst2Devices, EachPresetFormBecomesAChunkOrAParameterBank)
{
    constexpr std::uint32_t id = 1919247213;
    const std::vector<std::uint8_t> chunk{0xde, 0xad, 0xbe, 0xef};
    std::vector<std::uint8_t> bankChunk;
    // Stores version 7 and current program 2, the one case below that expects a program number
    // other than 0.
    ASSERT_TRUE (writeFxbChunk (id, 7, 2, chunk, bankChunk));
    const auto twoByThree = fxBank (id, {fxProgram (id, {1, 2, 3}, 'A'), fxProgram (id, {4, 5, 6}, 'B')});

    struct Case
    {
        const char* what;
        std::vector<std::uint8_t> state;
        const char* type;
        const char* programs;
        const char* parameters;
        const char* programNumber;
        // Size of the stored data in bytes. An opaque preset keeps just its chunk, here 4 bytes. A
        // parameter preset keeps a 28-byte name and 4 bytes per parameter for each program, so two
        // programs of three give 2 * (28 + 12) = 80.
        std::size_t bufferBytes;
    };
    // clang-format off
    const Case cases[] = {
        {"opaque bank", bankChunk, "1178747752", "1", "0", "2", 4},
        {"opaque program", fxChunkProgram (id, chunk), "1178747752", "1", "0", "0", 4},
        {"parameter program", fxProgram (id, {0x3f800000, 0}), "1182286443", "1", "2", "0", 28 + 8},
        {"program without parameters", fxProgram (id, {}), "1182286443", "1", "0", "0", 28},
        {"regular bank", twoByThree, "1182286443", "2", "3", "0", 2 * (28 + 12)},
    };
    // clang-format on
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto r = record ("vst2", "audioFX", 0, "Synth", "vst2:" + std::to_string (id), c.state);
        // A fresh template for each case, since writing fills the element in place.
        auto device = abletonVst2DeviceTemplate();
        ASSERT_NE (device, nullptr);
        ASSERT_TRUE (writeVstPluginInfo (r, *device));
        auto* info = findXmlPath (device.get(), "PluginDesc/VstPluginInfo");
        EXPECT_EQ (valueAt (info, "Preset/VstPreset/Type"), c.type);
        EXPECT_EQ (valueAt (info, "Preset/VstPreset/ProgramCount"), c.programs);
        EXPECT_EQ (valueAt (info, "NumberOfPrograms"), c.programs);
        EXPECT_EQ (valueAt (info, "Preset/VstPreset/ParameterCount"), c.parameters);
        EXPECT_EQ (valueAt (info, "NumberOfParameters"), c.parameters);
        EXPECT_EQ (valueAt (info, "Preset/VstPreset/ProgramNumber"), c.programNumber);
        EXPECT_EQ (valueAt (info, "Preset/VstPreset/PluginVersion"), "7");
        EXPECT_EQ (valueAt (info, "UniqueId"), "1919247213");
        EXPECT_EQ (valueAt (info, "Preset/VstPreset/UniqueId"), "1919247213");
        // The record has no file name here, so the plugin name with ".dll" is used; the single
        // record below shows that a given file name wins.
        EXPECT_EQ (valueAt (info, "FileName"), "Synth.dll");
        EXPECT_EQ (valueAt (info, "PlugName"), "Synth");
        // The buffer is hex text, two characters per byte, so 80 bytes become 160 characters.
        EXPECT_EQ ((std::size_t) findXmlPath (info, "Preset/VstPreset/Buffer")->getAllSubText().length(), 2 * c.bufferBytes);
    }

    // A parameter's big-endian float is stored little-endian after the name field.
    auto single = record ("vst2", "audioFX", 0, "One", "vst2:" + std::to_string (id), fxProgram (id, {0x3f800000}, 'Q'));
    single.fileName = "one.dll";
    auto device = abletonVst2DeviceTemplate();
    ASSERT_TRUE (writeVstPluginInfo (single, *device));
    const auto buffer = findXmlPath (device.get(), "PluginDesc/VstPluginInfo/Preset/VstPreset/Buffer")->getAllSubText();
    // The name 'Q' is 51 in hex, followed by 27 zero bytes. The parameter 3F800000 then appears
    // with its bytes reversed, as 0000803F.
    EXPECT_EQ (buffer, "51" + juce::String::repeatedString ("00", 27) + "0000803F");
    EXPECT_EQ (valueAt (device.get(), "PluginDesc/VstPluginInfo/FileName"), "one.dll");
}

TEST (AbletonVst2Devices, IdsAndBanksThatDoNotFitAreRefused)
{
    constexpr std::uint32_t id = 1234;
    std::vector<std::uint8_t> otherChunk;
    // Made for id 1235, so it is a readable bank whose only fault is that it belongs to another
    // plugin than the record names.
    ASSERT_TRUE (writeFxbChunk (id + 1, 1, 0, {1, 2}, otherChunk));
    const auto program = fxProgram (id, {1});
    struct Case
    {
        const char* what;
        std::string pluginId;
        std::vector<std::uint8_t> state;
    };
    // clang-format off
    const Case cases[] = {
        {"no digits", "vst2:", program},
        {"a letter", "vst2:12a", program},
        {"beyond 32 bits", "vst2:4294967296", program},
        {"bank of another plugin", "vst2:1234", otherChunk},
        {"program of another plugin", "vst2:1235", program},
        {"programs of different sizes", "vst2:1234", fxBank (id, {fxProgram (id, {1, 2}), fxProgram (id, {1})})},
        {"bytes after the last program", "vst2:1234", fxBank (id, {fxProgram (id, {1, 2})}, 4)},
        {"cut short", "vst2:1234", std::vector<std::uint8_t> (program.begin(), program.end() - 4)},
    };
    // clang-format on
    for (const auto& c : cases)
    {
        // Goes through the whole chain writer, so the test also shows that each failure ends as an
        // omission with the same reason.
        const auto chain = writeChain ({record ("vst2", "audioFX", 0, "Fx", c.pluginId, c.state)});
        EXPECT_EQ (reasons (chain.result), (std::vector<std::string>{"Fx: Ableton VST2 state is invalid"})) << c.what;
    }
    std::uint32_t programs = 0, parameters = 0, current = 0;
    std::vector<std::uint8_t> buffer;
    // The counterpart to the refusals: two programs of equal size from the same builder are
    // accepted and give 2 * (28 + 4) = 64 bytes.
    EXPECT_TRUE (readFxBankPrograms (fxBank (id, {program, program}), id, programs, parameters, current, buffer));
    EXPECT_EQ (programs, 2u);
    EXPECT_EQ (parameters, 1u);
    EXPECT_EQ (buffer.size(), 2u * (28 + 4));
}
