// The FL Studio plugin states: the search for a channel's plugin-data event,
// the wrapper's records and kinds, each kind's state layouts, and the two
// real projects of the fixtures.

#include "Core/Export/PluginStates/FlPluginStates.h"

#include "Core/Export/PluginStates/PluginStateTakers.h"
#include "Core/Platform/WholeFile.h"
#include "Core/Readers/FlStudio/FlChannelDevices.h"
#include "Core/Readers/FlStudio/FlpTestStreams.h"
#include "PluginStateTestData.h"
#include "Support/FixtureFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace sarnik;
using fltest::FlpStream;
using fltest::putFloat;
using fltest::putLe;
using Bytes = std::vector<std::uint8_t>;

namespace
{
// The length is not a field here: payload() takes it from the bytes, so a case cannot state a
// record whose length disagrees with its content.
struct WrapperRecord
{
    std::uint32_t id;
    Bytes bytes;
};

// Gives the 4-byte records, such as the VST2 id, and the start of the longer ones, so the builders
// below append to what it returns.
Bytes u32le (std::uint32_t value)
{
    Bytes out;
    putLe (out, value, 4);
    return out;
}

// Writes a leading 4-byte 12, then each record as a 4-byte id, an 8-byte length and its bytes, in
// the order given. {50, kind (7)} therefore takes 4 + 8 + 16 = 28 bytes after the first 4. Nothing
// is sorted or checked, which lets a case leave a record out or put 58 before 53.
Bytes payload (const std::vector<WrapperRecord>& records)
{
    Bytes out = u32le (12);
    for (const auto& record : records)
    {
        putLe (out, record.id, 4);
        putLe (out, record.bytes.size(), 8);
        out.insert (out.end(), record.bytes.begin(), record.bytes.end());
    }
    return out;
}

// Puts a 12-byte header before the inner bytes: a zero, their length and another zero, 4 bytes
// each. wrapped ({9, 8, 7}) is 15 bytes long, so the outer record says 15 while the header says 3.
// The CLAP and Audio Unit cases expect the state to come from the inner bytes.
Bytes wrapped (const Bytes& inner)
{
    Bytes out = u32le (0);
    putLe (out, inner.size(), 4);
    putLe (out, 0, 4);
    out.insert (out.end(), inner.begin(), inner.end());
    return out;
}

// The content of record 50: the number in the first 4 bytes and zeros up to 16.
Bytes kind (std::uint32_t value)
{
    Bytes out = u32le (value);
    out.resize (16, 0);
    return out;
}

// The VST3 cases expect the plugin id made from these bytes to be test::classIdA, so the two
// constants have to change together.
const Bytes guidA{0x67, 0x45, 0x23, 0x01, 0xAB, 0x89, 0xEF, 0xCD, 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};

// The component's 8-byte length lies at byte 84 and the component itself at byte 92: 80 bytes of
// head, then a 4-byte 3, then the length. A component of 10 bytes gives a record of 102.
Bytes vst3StateRecord (const Bytes& component)
{
    Bytes out;
    for (const std::uint32_t value : {1u, 1u, 64u, 0u, 1u})
        putLe (out, value, 4);
    // The size counts from the start of the record. The five numbers fill 20 bytes, so this adds
    // 60 zeros, and it has to come before the writes below, whose places depend on it.
    out.resize (80, 0);
    putLe (out, 3, 4);
    putLe (out, component.size(), 8);
    out.insert (out.end(), component.begin(), component.end());
    return out;
}

// Shares its first 4 bytes with chunkState(); the byte after them, 5 here and 13 there, tells the
// two layouts apart. The count lies at byte 13 and the floats start at byte 17, so two values make
// 17 + 8 + 4 = 29 bytes with the closing zero.
Bytes parameterState (const std::vector<float>& values)
{
    Bytes out = u32le (0xFFFFFFF7u);
    out.push_back (5);
    putLe (out, 0, 4);
    putLe (out, 0, 4);
    putLe (out, values.size(), 4);
    for (const auto value : values)
        putFloat (out, value);
    putLe (out, 0, 4);
    return out;
}

// The chunk's length lies at byte 5 and the chunk at byte 13, after a 4-byte zero, so a chunk of
// 40 bytes gives a record of 53.
Bytes chunkState (const Bytes& chunk)
{
    Bytes out = u32le (0xFFFFFFF7u);
    out.push_back (13);
    putLe (out, chunk.size(), 4);
    putLe (out, 0, 4);
    out.insert (out.end(), chunk.begin(), chunk.end());
    return out;
}

// The manufacturer comes first here, while test::auPresetText() takes type, subtype and
// manufacturer. Keep the two orders in mind when adding a case: ("AFST", "aumu", "synt") here
// matches ("aumu", "synt", "AFST") there. A zero fills the record to 16 bytes.
Bytes auIdentity (const char* manufacturer, const char* type, const char* subtype)
{
    Bytes out;
    for (const auto* code : {manufacturer, type, subtype})
        putLe (out, test::fourCc (code), 4);
    putLe (out, 0, 4);
    return out;
}

// Three bytes are fewer than the 12 of a record's id and length, so they cannot be read as one
// more record. The parameter is a copy, which leaves the caller's payload as it was for the other
// cases.
Bytes withStrayBytes (Bytes bytes)
{
    bytes.insert (bytes.end(), {1, 2, 3});
    return bytes;
}

/** A channel start (64, 201) and its plugin-data event, or an early next channel in between. */
PluginStateRecord runChannel (const ProjectDevice& device, const Bytes& data, bool nextChannelFirst = false)
{
    FlpStream stream;
    stream.word (0x40, 0).text16 (0xC9, u"Fruity Wrapper");
    // A second channel start before the data event makes the data belong to channel 1, although
    // the state is asked for channel 0.
    if (nextChannelFirst)
        stream.word (0x40, 1);
    stream.data (0xD5, data);
    const auto bytes = stream.file();
    const auto read = readFlpEventStream (bytes.data(), bytes.size());
    auto record = test::startedRecord();
    // An ASSERT macro cannot be used in a function that returns a value, so the failure is added
    // by hand and the record goes back as it was started.
    if (!read.events)
    {
        ADD_FAILURE() << read.error;
        return record;
    }
    // The events were read from these same bytes, so the stream's buffer has to stay alive until
    // this call is done.
    flChannelState (device, *read.events, bytes.data(), bytes.size(), 1, record);
    return record;
}

// An empty omission means that a state is expected, and then stateKind names its form. An empty
// pluginId means that the id is not compared, not that it has to be empty.
struct FlCase
{
    const char* what;
    ProjectDevice device;
    Bytes data;
    std::string omission;
    std::string pluginId;
    std::string stateKind;
};
} // namespace

// Runs each payload through a stream of one channel and checks the reason or the kind and id of
// the state. The bytes of the states are compared in the next test.
TEST (FlPluginStates, ChannelPluginDataGivesItsStateOrTheReason)
{
    const Bytes chunk (40, 0x42);
    // The two sides of the parameter limit: 65,536 values are still taken and one more is a
    // mismatch.
    std::vector<float> many (65536, 0.5f);
    std::vector<float> tooMany (65537, 0.5f);
    // With neither a format nor an id on the device, the kind in record 50 has to decide which
    // layout is read.
    const auto unknown = test::pluginDevice ("unknown", "");
    const auto vst2 = test::pluginDevice ("vst2", "vst2:1234", "t1", "Synth");
    // The device keeps the name "Synth", so its refusal can come from the file name alone, once
    // the folders before it are cut off.
    auto fruityFile = vst2;
    fruityFile.fileName = "C:\\Plugins\\FruityFlanger.dll";
    // Used for an accepted case, for the stray bytes and for the built-in device, so the last two
    // are not refused for a fault in the records themselves.
    const auto vst3Payload = payload ({{50, kind (7)}, {52, guidA}, {53, vst3StateRecord (Bytes (10, 7))}});
    const auto auPreset = test::bytesOfText (test::auPresetText ("aumu", "synt", "AFST"));

    // Most refusals change one thing in a payload that is accepted elsewhere in the table. The
    // accepted kinds are 0 and 4 for VST2, 7 for VST3, 10 for Audio Unit and 12 for CLAP. The CLAP
    // id is given with a length of 18, its 15 characters and three zero bytes, and the expected id
    // shows that the zeros are cut off; an id of zeros alone is invalid.
    const FlCase cases[] = {
        {"vst3 component state", test::pluginDevice ("vst3", ""), vst3Payload, "",
         std::string ("vst3:") + test::classIdA, "vstpreset"},
        {"three stray bytes after the records", test::pluginDevice ("vst3", ""), withStrayBytes (vst3Payload),
         pluginStateReason::missing, "", ""},
        {"vst3 device whose data says vst2", test::pluginDevice ("vst3", ""),
         payload ({{50, kind (0)}, {51, u32le (1234)}, {53, chunkState (chunk)}}), pluginStateReason::mismatch, "", ""},
        {"vst3 component length of 0", unknown, payload ({{50, kind (8)}, {52, guidA}, {53, vst3StateRecord ({})}}),
         pluginStateReason::mismatch, "", ""},
        {"unknown device takes the kind: clap", unknown,
         payload ({{50, kind (12)},
                   {58, test::bytesOfText (std::string ("com.maker.synth\0\0\0", 18))},
                   {53, wrapped ({9, 8, 7})}}),
         "", "clap:com.maker.synth", "clap-preset"},
        {"clap without its id", unknown, payload ({{50, kind (12)}, {58, Bytes (3, 0)}, {53, wrapped ({9})}}),
         pluginStateReason::invalidIdentifier, "", ""},
        {"unknown kind number", unknown, payload ({{50, kind (99)}, {53, chunk}}), pluginStateReason::formatUnsupported,
         "", ""},
        {"no state record", unknown, payload ({{50, kind (7)}, {52, guidA}}), pluginStateReason::missing, "", ""},
        {"built-in device", test::pluginDevice ("builtin", "builtin:fl:Fruity Limiter"), vst3Payload,
         pluginStateReason::formatUnsupported, "", ""},
        {"vst2 named FRUITY in capitals", test::pluginDevice ("vst2", "vst2:1234", "t1", "FRUITY Chorus"),
         payload ({{50, kind (0)}, {51, u32le (1234)}, {53, chunkState (chunk)}}), pluginStateReason::formatUnsupported,
         "", ""},
        {"vst2 file named fruity after its folders", fruityFile,
         payload ({{50, kind (0)}, {51, u32le (1234)}, {53, chunkState (chunk)}}), pluginStateReason::formatUnsupported,
         "", ""},
        {"vst2 id of 0", vst2, payload ({{50, kind (0)}, {51, u32le (0)}, {53, chunkState (chunk)}}),
         pluginStateReason::invalidIdentifier, "", ""},
        {"vst2 chunk", vst2, payload ({{50, kind (4)}, {51, u32le (1234)}, {53, chunkState (chunk)}}), "", "vst2:1234",
         "fxb"},
        {"vst2 parameters", vst2, payload ({{50, kind (0)}, {51, u32le (1234)}, {53, parameterState ({0.25f, 1.0f})}}),
         "", "vst2:1234", "fxp"},
        {"vst2 parameter that is not a number", vst2,
         payload ({{50, kind (0)}, {51, u32le (1234)}, {53, parameterState ({0.25f, std::nanf ("")})}}),
         pluginStateReason::mismatch, "", ""},
        {"vst2 infinite parameter", vst2,
         payload (
             {{50, kind (0)}, {51, u32le (1234)}, {53, parameterState ({std::numeric_limits<float>::infinity()})}}),
         pluginStateReason::mismatch, "", ""},
        {"65,536 parameters", vst2, payload ({{50, kind (0)}, {51, u32le (1234)}, {53, parameterState (many)}}), "",
         "vst2:1234", "fxp"},
        {"65,537 parameters", vst2, payload ({{50, kind (0)}, {51, u32le (1234)}, {53, parameterState (tooMany)}}),
         pluginStateReason::mismatch, "", ""},
        {"au preset of its identity", unknown,
         payload ({{50, kind (10)}, {52, auIdentity ("AFST", "aumu", "synt")}, {53, wrapped (auPreset)}}), "", "",
         "aupreset"},
        {"au preset of another identity", unknown,
         payload ({{50, kind (10)}, {52, auIdentity ("AFST", "aumu", "dely")}, {53, wrapped (auPreset)}}),
         pluginStateReason::mismatch, "", ""},
        {"au preset not wrapped", unknown,
         payload ({{50, kind (9)}, {52, auIdentity ("AFST", "aumu", "synt")}, {53, auPreset}}),
         pluginStateReason::mismatch, "", ""},
    };
    for (const auto& c : cases)
    {
        const auto record = runChannel (c.device, c.data);
        EXPECT_EQ (record.omission, c.omission) << c.what;
        EXPECT_EQ (record.stateKind, c.stateKind) << c.what;
        // The accepted Audio Unit case lists no id, so the comparison is left out there.
        if (!c.pluginId.empty())
        {
            EXPECT_EQ (record.pluginId, c.pluginId) << c.what;
        }
        // Compares two truth values, so it fails both for a refused record that still holds bytes
        // and for an accepted one that holds none.
        EXPECT_EQ (record.state.empty(), !c.omission.empty()) << c.what;
    }
}

// Compares whole states byte by byte, where the table above looks at their kind.
TEST (FlPluginStates, StatesAreTheStandardForms)
{
    const Bytes chunk (40, 0x42);
    const auto vst2 = test::pluginDevice ("vst2", "vst2:1234");
    const auto bank = runChannel (vst2, payload ({{50, kind (0)}, {51, u32le (1234)}, {53, chunkState (chunk)}}));
    EXPECT_EQ (bank.state, test::fxbBank (1234, chunk));

    const auto vst3 = runChannel (test::pluginDevice ("vst3", ""),
                                  payload ({{50, kind (7)}, {52, guidA}, {53, vst3StateRecord (Bytes (10, 7))}}));
    EXPECT_EQ (vst3.state, test::vstPreset (test::classIdA, Bytes (10, 7)));

    const auto clap =
        runChannel (test::pluginDevice ("clap", ""),
                    payload ({{50, kind (12)}, {58, test::bytesOfText ("com.maker.synth")}, {53, wrapped ({9, 8})}}));
    Bytes preset;
    // The expected bytes come from the writer itself, so this part checks that the right id and
    // the inner bytes without their 12-byte header reach it.
    ASSERT_TRUE (writeClapPreset ("com.maker.synth", {9, 8}, preset));
    EXPECT_EQ (clap.state, preset);
}

// The payload is of the form accepted as a VST2 chunk above; the channel start in between is what
// makes it missing.
TEST (FlPluginStates, PluginDataAfterTheNextChannelIsNotThisChannels)
{
    const auto record =
        runChannel (test::pluginDevice ("vst2", "vst2:1234"),
                    payload ({{50, kind (0)}, {51, u32le (1234)}, {53, chunkState (Bytes (40, 1))}}), true);
    EXPECT_EQ (record.omission, pluginStateReason::missing);
}

TEST (FlPluginStates, RealProjectsGiveOneRecordPerDevice)
{
    for (const auto* name : {"fl test.flp", "auto-basic.flp"})
    {
        const auto file = test::fixtureFile ("fl", name);
        // Passes over this project alone; the other one is still tested.
        if (test::fixtureMissing (file))
            continue;
        juce::MemoryBlock block;
        ASSERT_EQ (readWholeFile (file, block).failure, WholeFileFailure::none);
        const auto* bytes = (const std::uint8_t*)block.getData();
        const auto read = readFlpEventStream (bytes, block.getSize());
        ASSERT_TRUE (read.events.has_value()) << name;
        // The devices are read separately and serve as the expected list: the records have to
        // match them in number and order.
        const auto devices = flChannelDevices (*read.events, bytes, block.getSize());
        const auto records = flPluginStates (bytes, block.getSize());
        // Stops here on a difference, because the loop uses one index for both lists. The next
        // check keeps an empty project from passing without a single comparison.
        ASSERT_EQ (records.size(), devices.size()) << name;
        ASSERT_FALSE (records.empty()) << name;
        for (std::size_t i = 0; i < records.size(); ++i)
        {
            EXPECT_EQ (records[i].name, devices[i].name) << name;
            // Only FL's own plugins are in these projects, and none of them can be carried.
            EXPECT_FALSE (records[i].omission.empty()) << name << " " << devices[i].name;
            EXPECT_TRUE (records[i].state.empty()) << name;
        }
    }
}
