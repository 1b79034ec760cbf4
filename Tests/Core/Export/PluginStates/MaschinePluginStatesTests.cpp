// The Maschine and MorningDAW plugin states: where a Maschine state lies and
// which devices can carry one, the MorningDAW state texts and their VST3
// layout, and a project of each written here.

#include "Core/Export/PluginStates/MaschinePluginStates.h"

#include "Core/Export/PluginStates/PluginStateTakers.h"
#include "Core/Readers/Maschine/MaschineTestProjects.h"
#include "Core/Readers/MorningDaw/MorningDawFile.h"
#include "PluginStateTestData.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

using namespace sarnik;
using test::Bytes;

namespace
{
// The offset counts from the start of the archive, not of the file. The test passes that start,
// 10, separately.
struct MaschineCase
{
    const char* what;
    ProjectDevice device;
    std::uint64_t offset;
    std::uint64_t size;
    std::string omission;
    std::string stateKind;
};

std::string base64Of (const Bytes& bytes)
{
    return juce::Base64::toBase64 (bytes.data(), bytes.size()).toStdString();
}

// Writes the tag, the component's 4-byte size and bytes, then the same for the controller. Parts
// of 6 and 4 bytes give 4 + 4 + 6 + 4 + 4 = 22 bytes. controllerSizeChange alters the written size
// alone: with 1, the text says 5 while 4 bytes follow.
Bytes rdv3 (const Bytes& component, const Bytes& controller, std::int64_t controllerSizeChange = 0)
{
    Bytes out{'R', 'D', 'V', '3'};
    // Writes the lowest byte first, whatever the byte order of the machine.
    auto put = [&out] (std::uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            out.push_back ((std::uint8_t) (value >> (8 * i)));
    };
    put ((std::uint32_t)component.size());
    out.insert (out.end(), component.begin(), component.end());
    // Added as signed numbers, so that a negative change would work too, and narrowed to 4 bytes
    // afterwards.
    put ((std::uint32_t) ((std::int64_t)controller.size() + controllerSizeChange));
    out.insert (out.end(), controller.begin(), controller.end());
    return out;
}

// The text is what the project would hold for the device: base64 of an rdv3() layout for VST3 and
// of a preset for Audio Unit.
struct MorningCase
{
    const char* what;
    ProjectDevice device;
    std::string text;
    std::string omission;
    std::string stateKind;
};
} // namespace

// Lays two states one after the other in a buffer and asks for them by offset and size, at the
// edges of the buffer and beyond them.
TEST (MaschinePluginStates, EntryStateIsTakenOnlyWhereItLies)
{
    // The file: 10 bytes before the archive, then a preset and a chunk.
    const auto preset = test::vstPreset (test::classIdA, Bytes (12, 5));
    Bytes file (10, 0);
    file.insert (file.end(), preset.begin(), preset.end());
    const Bytes chunk (20, 0x33);
    file.insert (file.end(), chunk.begin(), chunk.end());
    const auto vst3 = test::pluginDevice ("vst3", std::string ("vst3:") + test::classIdA);
    const auto vst2 = test::pluginDevice ("vst2", "vst2:1234");
    // Relative to the archive, so the chunk really starts at byte 10 + preset.size() of the file.
    const std::uint64_t chunkAt = preset.size();

    // The chunk is the last thing in the file, so one more byte goes past the end. The largest
    // offset is 2^64 - 5: with a size of 8 the sum wraps round to 3, which would look like a place
    // inside the file if the two were simply added. The Audio Unit and the id without its prefix
    // point to a good preset and are still given as missing.
    const MaschineCase cases[] = {
        {"vst3 preset", vst3, 0, preset.size(), "", "vstpreset"},
        {"vst2 chunk", vst2, chunkAt, chunk.size(), "", "fxb"},
        {"state length of 0", vst2, chunkAt, 0, pluginStateReason::missing, ""},
        {"state one byte past the end", vst2, chunkAt, chunk.size() + 1, pluginStateReason::missing, ""},
        {"offset beyond every byte", vst2, ~0ull - 4, 8, pluginStateReason::missing, ""},
        {"audio unit", test::pluginDevice ("au", "au:aumu:synt:AFST"), 0, preset.size(), pluginStateReason::missing,
         ""},
        {"vst3 id without its prefix", test::pluginDevice ("vst3", test::classIdA), 0, preset.size(),
         pluginStateReason::missing, ""},
    };
    for (const auto& c : cases)
    {
        maschine::MaschinePlugin entry;
        entry.stateOffset = c.offset;
        entry.stateSize = c.size;
        auto record = test::startedRecord();
        maschinePluginState (c.device, 10, entry, file.data(), file.size(), record);
        EXPECT_EQ (record.omission, c.omission) << c.what;
        EXPECT_EQ (record.stateKind, c.stateKind) << c.what;
    }
}

TEST (MaschinePluginStates, ProjectWrittenHereCarriesItsVst2ChunkAsABankOfProgramZero)
{
    test::maschine::Layout layout;
    const auto text = test::maschine::maschineFile (test::maschine::bandProject (20), &layout);
    const Bytes bytes (text.begin(), text.end());
    const auto records = maschinePluginStates (bytes.data(), bytes.size());
    ASSERT_EQ (records.size(), 2u);
    // The sound's effect is placed by the reader on no single track.
    EXPECT_EQ (records[0].name, "Crusher");
    EXPECT_EQ (records[0].omission, pluginStateReason::notOnSingleTrack);
    EXPECT_EQ (records[1].name, "Grand");
    EXPECT_EQ (records[1].omission, "");
    EXPECT_EQ (records[1].stateKind, "fxb");
    // The project holds the bare chunk. The record has to hold it inside a complete bank with the
    // id 1234.
    EXPECT_EQ (records[1].state, test::fxbBank (1234, test::bytesOfText ("chunk of Grand")));
    EXPECT_FALSE (records[1].trackKey.empty());

    // With no more than the first 40 bytes of the file, the answer is an empty list and not
    // records with reasons.
    EXPECT_TRUE (maschinePluginStates (bytes.data(), 40).empty());
}

// Checks each text for its reason or kind, then compares the bytes of two accepted VST3 states in
// full.
TEST (MorningDawPluginStates, StateTextGivesItsStateOrTheReason)
{
    const auto vst3Id = std::string ("vst3:") + test::classIdA;
    const auto vst3 = test::pluginDevice ("vst3", vst3Id);
    const auto au = test::pluginDevice ("au", "au:aufx:dely:Appl");
    const auto good = base64Of (rdv3 (Bytes (6, 1), Bytes (4, 2)));
    std::string spaced;
    // Puts a line end and a space after the characters 0, 5, 10 and so on. Base64 works in groups
    // of four, so the breaks fall at different places within the groups.
    for (std::size_t i = 0; i < good.size(); ++i)
        spaced += good.substr (i, 1) + (i % 5 == 0 ? "\r\n " : "");
    // A VST3 text needs 12 bytes for the tag and the two sizes; the short case has 9 and ends
    // before the second size. An empty controller is accepted, but an empty component is not. The
    // CLAP and built-in cases carry a good text, so their format is what refuses them.
    const MorningCase cases[] = {
        {"vst3 with both parts", vst3, good, "", "vstpreset"},
        {"vst3 with blanks and line ends", vst3, spaced, "", "vstpreset"},
        {"vst3 without a controller part", vst3, base64Of (rdv3 (Bytes (6, 1), {})), "", "vstpreset"},
        {"vst3 component size of 0", vst3, base64Of (rdv3 ({}, Bytes (4, 2))), pluginStateReason::missing, ""},
        {"vst3 wrong last size", vst3, base64Of (rdv3 (Bytes (6, 1), Bytes (4, 2), 1)), pluginStateReason::missing, ""},
        {"vst3 shorter than 12 bytes", vst3, base64Of (Bytes{'R', 'D', 'V', '3', 1, 0, 0, 0, 9}),
         pluginStateReason::missing, ""},
        {"vst3 without a state text", vst3, "", pluginStateReason::missing, ""},
        {"vst3 id of the wrong length", test::pluginDevice ("vst3", "vst3:ABC"), good,
         pluginStateReason::invalidIdentifier, ""},
        {"text that is no base64", vst3, "not*base64", pluginStateReason::missing, ""},
        {"au preset", au, base64Of (test::bytesOfText (test::auPresetText ("aufx", "dely", "Appl"))), "", "aupreset"},
        {"au preset of another plugin", au, base64Of (test::bytesOfText (test::auPresetText ("aufx", "verb", "Appl"))),
         pluginStateReason::mismatch, ""},
        {"clap plugin", test::pluginDevice ("clap", "clap:com.x"), good, pluginStateReason::formatUnsupported, ""},
        {"built-in device", test::pluginDevice ("builtin", "builtin:morningdaw:12"), good,
         pluginStateReason::formatUnsupported, ""},
    };
    for (const auto& c : cases)
    {
        auto record = test::startedRecord();
        morningDawDeviceState (c.device, c.text, record);
        EXPECT_EQ (record.omission, c.omission) << c.what;
        EXPECT_EQ (record.stateKind, c.stateKind) << c.what;
    }
    auto record = test::startedRecord();
    morningDawDeviceState (vst3, spaced, record);
    // The broken-up text has to give the same preset as the two parts put together directly.
    EXPECT_EQ (record.state, test::vstPreset (test::classIdA, Bytes (6, 1), Bytes (4, 2)));
    record = test::startedRecord();
    morningDawDeviceState (vst3, base64Of (rdv3 (Bytes (6, 1), {})), record);
    // Without a controller, the preset has to equal one built from the component alone.
    EXPECT_EQ (record.state, test::vstPreset (test::classIdA, Bytes (6, 1)));
}

TEST (MorningDawPluginStates, ProjectWrittenHereGivesOneRecordPerDevice)
{
    const auto state = base64Of (rdv3 (Bytes (6, 1), Bytes (4, 2)));
    // One plugin on a track and one on the master, both with the same class id and state, so their
    // place is the only reason for different results. The base64 text can go into the JSON as it
    // is, because none of its characters need escaping.
    const std::string text =
        std::string (R"({"format":"mdproject","version":4,"active_song":0,"songs":[{"lpb":4,)") +
        R"("track_mix":[{"name":"Keys"}],"patterns":[{"rows":4,"cells":[{"t":0,"r":0,"note":60,"tm":[[0,0,256,1]]}]}],"order":[0],)" +
        R"("track_dsp":[[{"name":"Squash","kind":1,"clap_id":"vst3:)" + test::classIdA + R"(","clap_state":")" + state +
        R"("}]],)" + R"("master_dsp":[{"name":"Lim","kind":1,"clap_id":"vst3:)" + test::classIdA +
        R"(","clap_state":")" + state + R"("}]}]})";
    const auto records = morningDawPluginStates ((const std::uint8_t*)text.data(), text.size());
    // The track's plugin comes before the master's, and the checks below rely on that order.
    ASSERT_EQ (records.size(), 2u);
    EXPECT_EQ (records[0].name, "Squash");
    EXPECT_EQ (records[0].trackKey, "md_track_0");
    EXPECT_EQ (records[0].omission, "");
    EXPECT_EQ (records[0].state, test::vstPreset (test::classIdA, Bytes (6, 1), Bytes (4, 2)));
    // A master plugin sits on no single track.
    EXPECT_EQ (records[1].omission, pluginStateReason::notOnSingleTrack);

    // Devices and state texts belong together by index. With two devices and one text no pair can
    // be relied on, so the answer is an empty list, without even a record for the first device.
    MorningDawConversion unpaired;
    unpaired.devices.resize (2);
    unpaired.deviceStates.resize (1);
    EXPECT_TRUE (morningDawDeviceStates (unpaired).empty());
}
