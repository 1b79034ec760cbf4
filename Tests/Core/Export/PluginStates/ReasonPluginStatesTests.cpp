// The Reason and SONAR plugin states: which "BODY" of a Reason device holds
// its preset, the identities a Reason device needs, and each SONAR state form
// (parameters, chunk, VST3 component) with its bounds.

#include "Core/Export/PluginStates/ReasonPluginStates.h"

#include "Core/Export/PluginStates/PluginStateTakers.h"
#include "PluginStateTestData.h"
#include "Support/ReasonSongWriter.h"
#include "Support/SonarProjectBytes.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace sarnik;
using test::Bytes;

namespace
{
namespace rs = test::reason;

/** A body holding only the chunks given, listed as the reader lists them. */
ReasonSong songOf (const Bytes& chunks)
{
    ReasonSong song;
    song.body = chunks;
    song.chunks.push_back ({"BODY", true, 0, 0, chunks.size()});
    EXPECT_TRUE (parseReasonChunks (song, 0, chunks.size(), 1));
    // The root entry goes in before parsing, so it keeps index 0 and the parsed chunks follow it.
    // Its end can be set only now, because the number of entries is not known until parsing is
    // done.
    song.chunks[0].endIndex = song.chunks.size();
    return song;
}

// Puts a five-byte head before the state: the given first byte and four zeros. The default 0xBC is
// the value the cases below expect to be accepted, and a case passes 0xBD to have the body
// refused.
Bytes headed (const Bytes& state, std::uint8_t first = 0xBC)
{
    Bytes out{first, 0, 0, 0, 0};
    out.insert (out.end(), state.begin(), state.end());
    return out;
}

// The patches become children of one device form. An empty optional in state means that no state
// may be found, which differs from finding a state of zero bytes.
struct BodyCase
{
    const char* what;
    std::vector<Bytes> patches;
    std::optional<Bytes> state;
};

// An empty omission means the state must be taken, and stateKind then names the file form. A
// refused case has a reason in omission and an empty stateKind.
struct ReasonCase
{
    const char* what;
    ProjectDevice device;
    Bytes state;
    std::string omission;
    std::string stateKind;
};

struct SonarCase
{
    const char* what;
    ProjectDevice device;
    SonarStateLocator locator;
    std::string omission;
    std::string stateKind;
};

// Overwrites four bytes in place, lowest byte first, so the buffer must already reach at + 4. The
// value 0x12345678 is stored as 78 56 34 12.
void putLe32 (Bytes& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + (std::size_t)i] = (std::uint8_t) (value >> (8 * i));
}

/** A VST2 chunk behind the 40-byte head of a SONAR plugin's state area. */
Bytes sonarChunkArea (const Bytes& chunk)
{
    // The area is the 40-byte head, the chunk and 12 zero bytes. A 24-byte chunk gives 76 bytes,
    // with 72 at offset 0 (the total less that field's own four bytes), 48 at offset 28 and the
    // chunk size 24 at offset 36.
    Bytes area (40 + chunk.size() + 12, 0);
    const auto d = (std::uint32_t)chunk.size();
    putLe32 (area, 0, d + 48);
    putLe32 (area, 28, d + 24);
    putLe32 (area, 32, 1);
    putLe32 (area, 36, d);
    std::copy (chunk.begin(), chunk.end(), area.begin() + 40);
    return area;
}

/** A VST3 component behind the 56-byte head of a SONAR plugin's state area. */
Bytes sonarComponentArea (const Bytes& component)
{
    // The head is 16 bytes longer than for a chunk, and the plain component size moves to offset
    // 40. A 20-byte component gives 88 bytes, with 84 at offset 0, 60 at offset 28, 36 at offset
    // 36 and 20 at offset 40.
    Bytes area (56 + component.size() + 12, 0);
    const auto f = (std::uint32_t)component.size();
    putLe32 (area, 0, f + 64);
    putLe32 (area, 28, f + 40);
    putLe32 (area, 32, 1);
    putLe32 (area, 36, f + 16);
    putLe32 (area, 40, f);
    std::copy (component.begin(), component.end(), area.begin() + 56);
    return area;
}

// Positions are byte offsets into the buffer handed over with the locator. Leaving out the last
// two arguments describes a device without parameter values, and classId stays at its default
// unless a test fills it in.
SonarStateLocator locator (std::uint64_t position, std::uint64_t size, bool chunk, std::uint64_t values = 0,
                           std::uint64_t count = 0)
{
    SonarStateLocator l;
    l.statePosition = position;
    l.stateSize = size;
    l.headerForm = chunk;
    l.valuesPosition = values;
    l.valueCount = count;
    return l;
}
} // namespace

TEST (ReasonPluginStates, DeviceStateIsTheFirstHeadedBodyOfAPatch)
{
    const Bytes preset (12, 0x44);
    // A five-byte body is a bare head and counts as no state, but the search goes on to the next
    // body or the next patch. A body counts only directly below a PTCH form: one inside WRAP, or
    // one straight below the device, is passed over.
    const BodyCase cases[] = {
        {"one good body", {rs::form ("PTCH", {rs::chunk ("BODY", headed (preset))})}, preset},
        {"body of exactly 5 bytes", {rs::form ("PTCH", {rs::chunk ("BODY", headed ({}))})}, std::nullopt},
        {"body with another first byte",
         {rs::form ("PTCH", {rs::chunk ("BODY", headed (preset, 0xBD))})},
         std::nullopt},
        {"second patch after one without a good body",
         {rs::form ("PTCH", {rs::chunk ("BODY", headed ({}))}),
          rs::form ("PTCH", {rs::chunk ("BODY", headed (preset))})},
         preset},
        {"good body after a short one in the same patch",
         {rs::form ("PTCH", {rs::chunk ("BODY", headed ({})), rs::chunk ("BODY", headed (preset))})},
         preset},
        {"body below another container",
         {rs::form ("PTCH", {rs::form ("WRAP", {rs::chunk ("BODY", headed (preset))})})},
         std::nullopt},
        {"no patch", {rs::chunk ("BODY", headed (preset))}, std::nullopt},
    };
    for (const auto& c : cases)
    {
        auto children = c.patches;
        // A DESC chunk goes ahead of the patches, so the search must step over a child that is not
        // a patch.
        children.insert (children.begin(), rs::chunk ("DESC", Bytes (4, 0)));
        const auto song = songOf (rs::form ("DEVI", children));
        // Index 1 is the DEVI form, since songOf keeps index 0 for the root entry.
        EXPECT_EQ (reasonDeviceStateBytes (song, 1), c.state) << c.what;
    }
}

TEST (ReasonPluginStates, DeviceStateNeedsItsFormatsIdentity)
{
    const auto preset = test::vstPreset (test::classIdA, Bytes (8, 1));
    const auto bank = test::fxbBank (1234, Bytes (16, 2));
    // Two refusals are kept apart: an id without its format prefix is invalidIdentifier, while a
    // well-formed id that differs from the one inside the preset or bank is mismatch.
    const ReasonCase cases[] = {
        {"vst3 preset", test::pluginDevice ("vst3", std::string ("vst3:") + test::classIdA), preset, "", "vstpreset"},
        {"vst3 preset of another class", test::pluginDevice ("vst3", "vst3:00000000000000000000000000000000"), preset,
         pluginStateReason::mismatch, ""},
        {"vst3 without its prefix", test::pluginDevice ("vst3", test::classIdA), preset,
         pluginStateReason::invalidIdentifier, ""},
        {"vst2 bank", test::pluginDevice ("vst2", "vst2:1234"), bank, "", "fxb"},
        {"vst2 bank of another id", test::pluginDevice ("vst2", "vst2:99"), bank, pluginStateReason::mismatch, ""},
    };
    for (const auto& c : cases)
    {
        // Each case gets a new record, so an omission or state kind left by one case cannot
        // satisfy the next.
        auto record = test::startedRecord();
        reasonDeviceState (c.device, c.state, record);
        EXPECT_EQ (record.omission, c.omission) << c.what;
        EXPECT_EQ (record.stateKind, c.stateKind) << c.what;
    }
}

TEST (SonarPluginStates, LocatedStateIsWrappedIntoItsPresetForm)
{
    // 8 bytes ahead, a 24-byte chunk, then three parameter values.
    Bytes bytes (8, 0);
    // The chunk fills offsets 8 to 31 and the three values fill 32 to 43, which makes the buffer
    // 44 bytes long. The locators below are built on these offsets, so a change here must be
    // carried over to them.
    const Bytes chunk (24, 0x66);
    bytes.insert (bytes.end(), chunk.begin(), chunk.end());
    for (const float value : {0.25f, 0.5f, 1.0f})
    {
        // The float's bits are copied into an integer and then written lowest byte first, so the
        // buffer does not depend on the byte order of the machine running the test.
        std::uint32_t bits = 0;
        std::memcpy (&bits, &value, 4);
        for (int i = 0; i < 4; ++i)
            bytes.push_back ((std::uint8_t) (bits >> (8 * i)));
    }
    const auto vst2 = test::pluginDevice ("vst2", "vst2:1234", "t1", "A program name that is longer than 27");
    const auto vst3 = test::pluginDevice ("vst3", "vst3:00000000000000000000000000000000");
    auto vst3Locator = locator (8, 24, false);
    // A GUID in memory holds its first three groups with the low byte first: 67 45 23 01 reads as
    // 01234567, AB 89 as 89AB and EF CD as CDEF. The last eight bytes stand in reading order. The
    // resulting id has to equal test::classIdA.
    const std::uint8_t guid[16]{0x67, 0x45, 0x23, 0x01, 0xAB, 0x89, 0xEF, 0xCD,
                                0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    std::copy (guid, guid + 16, vst3Locator.classId.begin());

    // When values and a chunk are both given, the values win and the result is an fxp; a chunk
    // alone gives an fxb. Four values would end at 32 + 16 = 48, past the 44 bytes, and the good
    // chunk is not used in their place. The other overruns end at 8 + 40 = 48 and 30 + 24 = 54.
    const SonarCase cases[] = {
        {"vst2 with values and a chunk", vst2, locator (8, 24, true, 32, 3), "", "fxp"},
        {"vst2 chunk only", vst2, locator (8, 24, true), "", "fxb"},
        {"vst2 values past the end", vst2, locator (8, 24, true, 32, 4), pluginStateReason::missing, ""},
        {"vst2 chunk past the end", vst2, locator (8, 40, true), pluginStateReason::missing, ""},
        {"vst2 without a vst2 id", test::pluginDevice ("vst2", "1234"), locator (8, 24, true),
         pluginStateReason::missing, ""},
        {"vst2 with neither", vst2, locator (8, 24, false), pluginStateReason::formatUnsupported, ""},
        {"vst3 component", vst3, vst3Locator, "", "vstpreset"},
        {"vst3 of length 0", vst3, locator (8, 0, false), pluginStateReason::missing, ""},
        {"vst3 past the end", vst3, locator (30, 24, false), pluginStateReason::missing, ""},
        {"audio unit", test::pluginDevice ("au", "au:aufx:dely:Appl"), locator (8, 24, true),
         pluginStateReason::formatUnsupported, ""},
        {"built-in", test::pluginDevice ("builtin", "builtin:sonar:x"), locator (8, 24, true),
         pluginStateReason::formatUnsupported, ""},
    };
    for (const auto& c : cases)
    {
        auto record = test::startedRecord();
        sonarDeviceState (c.device, c.locator, bytes.data(), bytes.size(), record);
        EXPECT_EQ (record.omission, c.omission) << c.what;
        EXPECT_EQ (record.stateKind, c.stateKind) << c.what;
    }

    // A program holds at most 65,536 values, although the file holds more.
    const Bytes zeros (4 * 65537, 0);
    // The buffer is 4 * 65537 = 262148 bytes, so even the larger count fits exactly. Its refusal
    // therefore comes from the limit on the count and not from the bounds check.
    for (const std::uint64_t count : {65536u, 65537u})
    {
        auto record = test::startedRecord();
        sonarDeviceState (vst2, locator (0, 0, false, 0, count), zeros.data(), zeros.size(), record);
        EXPECT_EQ (record.omission, count == 65536 ? "" : pluginStateReason::missing) << count;
    }

    auto program = test::startedRecord();
    sonarDeviceState (vst2, locator (8, 24, true, 32, 3), bytes.data(), bytes.size(), program);
    Bytes expected;
    // The expected program is built from the bit patterns of 0.25, 0.5 and 1.0 and contains
    // nothing of the chunk, although the locator points to one. The assertion stops the test
    // before a failed write could be used as the expectation.
    ASSERT_TRUE (writeFxpParams (1234, 1, "A program name that is longer than 27",
                                 {0x3E800000u, 0x3F000000u, 0x3F800000u}, expected));
    EXPECT_EQ (program.state, expected);
    // The name is cut to 27 bytes in the program.
    EXPECT_EQ (std::string ((const char*)program.state.data() + 28, 27),
               std::string ("A program name that is longer than 27").substr (0, 27));

    auto bank = test::startedRecord();
    sonarDeviceState (vst2, locator (8, 24, true), bytes.data(), bytes.size(), bank);
    // The bank carries the 24 chunk bytes unchanged, and its id 1234 is the number behind the
    // prefix in the device's id.
    EXPECT_EQ (bank.state, test::fxbBank (1234, chunk));

    // The GUID decides the class id, whatever the device's id says.
    auto component = test::startedRecord();
    sonarDeviceState (vst3, vst3Locator, bytes.data(), bytes.size(), component);
    EXPECT_EQ (component.pluginId, std::string ("vst3:") + test::classIdA);
    EXPECT_EQ (component.state, test::vstPreset (test::classIdA, chunk));
}

TEST (SonarPluginStates, ProjectWrittenHereCarriesItsStripPlugins)
{
    test::SonarProjectPlan plan;
    // The plugins go on the second track and the first stays empty, so the key sonar_track_1
    // expected below shows that tracks are counted from zero and that the plugins are tied to the
    // right one.
    plan.tracks = {{"Piano", {}, {}, {}, {}}, {"Bass", {}, {}, {}, {}}};
    test::SonarPluginPlan vst2;
    vst2.name = "Delay";
    // The VST2 id sits in bytes 4 to 7 as two 16-bit groups, low byte first: 34 12 gives 1234 and
    // 78 56 gives 5678, which together make the 0x12345678 expected in the bank. The eight bytes
    // not listed are zero.
    const std::uint8_t vst2Class[16]{0x02, 0xC9, 0x1A, 0x14, 0x34, 0x12, 0x78, 0x56};
    std::copy (vst2Class, vst2Class + 16, vst2.classId);
    const Bytes chunk (24, 0x66);
    vst2.state = sonarChunkArea (chunk);
    test::SonarPluginPlan vst3;
    vst3.name = "EQ";
    const std::uint8_t vst3Class[16]{0x01, 0xEF, 0xCD, 0xAB, 0x82, 0x91, 0xEB, 0xFA, 1, 2, 3, 4, 5, 6, 7, 8};
    std::copy (vst3Class, vst3Class + 16, vst3.classId);
    const Bytes component (20, 0x77);
    vst3.state = sonarComponentArea (component);
    plan.tracks[1].plugins = {vst2, vst3};
    const auto bytes = test::writeSonarProject (plan).bytes;

    const auto records = sonarPluginStates (bytes.data(), bytes.size());
    // The records are indexed below, so a wrong count has to end the test here.
    ASSERT_EQ (records.size(), 2u);
    EXPECT_EQ (records[0].name, "Delay");
    EXPECT_EQ (records[0].trackKey, "sonar_track_1");
    EXPECT_EQ (records[0].omission, "");
    EXPECT_EQ (records[0].state, test::fxbBank (0x12345678, chunk));
    EXPECT_EQ (records[1].name, "EQ");
    EXPECT_EQ (records[1].position, 1);
    EXPECT_EQ (records[1].omission, "");
    std::array<std::uint8_t, 16> guid{};
    std::copy (vst3Class, vst3Class + 16, guid.begin());
    // The expected class id comes from sonarVst3ClassId applied to the same 16 bytes that were
    // written, so this checks that the bytes survive the project file; the order of the digits is
    // checked in the test above.
    EXPECT_EQ (records[1].state, test::vstPreset (sonarVst3ClassId (guid), component));

    // A project cut to its first 20 bytes gives an empty list, not a partial one.
    EXPECT_TRUE (sonarPluginStates (bytes.data(), 20).empty());
}
