// The Digital Performer plugin states: the VST2 bank found inside a VST3
// plugin's data, the length bounds of VST2 data, the Audio Unit identity
// check, and a project written here whose channel carries three plugins.

#include "Core/Export/PluginStates/DpPluginStates.h"

#include "Core/Export/PluginStates/PluginStateTakers.h"
#include "Core/Readers/DigitalPerformer/DigitalPerformerConversion.h"
#include "Core/Readers/DigitalPerformer/DpTestFiles.h"
#include "PluginStateTestData.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace sarnik;
using namespace sarnik::test;

namespace
{
// Reads four bytes with the highest first, so 00 00 04 D2 gives 1234. The caller must make sure
// that at + 3 lies inside the data. The casts come before the shifts because a byte of 0x80 or
// more moved up by 24 would not fit a signed int.
std::uint32_t be32At (const Bytes& bytes, std::size_t at)
{
    return ((std::uint32_t)bytes[at] << 24) | ((std::uint32_t)bytes[at + 1] << 16) |
           ((std::uint32_t)bytes[at + 2] << 8) | bytes[at + 3];
}

// The omission and the kind exclude each other in these rows: a refused state expects an empty
// kind, a kept one an empty omission.
struct DpCase
{
    const char* what;
    ProjectDevice device;
    Bytes data;
    std::string omission;
    // The value fxb also switches on the byte checks against the shared bank, so such a row must
    // be built from that bank.
    std::string stateKind;
};

// Passes the plugin data by offset and length within a larger buffer, the way the reader describes
// it. Code that read from the start of the buffer would meet the 0x55 filler and fail.
PluginStateRecord runDp (const ProjectDevice& device, const Bytes& data)
{
    // The data sits after a few unrelated bytes, as inside a file.
    Bytes file (7, 0x55);
    file.insert (file.end(), data.begin(), data.end());
    DpPlugin plugin;
    // No data is written as offset 0 and length 0, although the buffer still has its seven filler
    // bytes.
    plugin.stateOffset = data.empty() ? 0 : 7;
    plugin.stateLength = data.size();
    auto record = startedRecord();
    dpPluginState (plugin, device, file.data(), file.size(), record);
    return record;
}
} // namespace

TEST (DpPluginStates, PluginDataGivesItsStateOrTheReason)
{
    const Bytes chunk (200, 0x42);
    // The head of a bank is 160 bytes, so this one has 160 + 200 = 360.
    auto bank = fxbBank (1234, chunk);
    auto wrongSize = bank;
    // Bytes 4 to 7 hold the size field. Filling them with 0x77 gives a size far beyond the data,
    // so the true length has to come from elsewhere in the bank.
    wrongSize[4] = wrongSize[5] = wrongSize[6] = wrongSize[7] = 0x77;
    Bytes bankAt40 (40, 0x11);
    bankAt40.insert (bankAt40.end(), wrongSize.begin(), wrongSize.end());
    // The 30 bytes after the bank must not end up in the state. The whole is 40 + 360 + 30 = 430
    // bytes, of which 360 are expected back.
    bankAt40.insert (bankAt40.end(), 30, 0x22);
    // "CcnK" where fewer than 160 bytes follow it.
    Bytes lateMagic (300, 0x11);
    // The magic starts at 300 - 159 = 141, so 159 bytes are left from there, one short of a full
    // head.
    std::memcpy (lateMagic.data() + 300 - 159, "CcnK", 4);
    // Keeps 170 bytes of the bank: the complete head but 10 of the 200 chunk bytes. The length
    // named in the head must be checked against what is there.
    Bytes bankCutShort (bankAt40.begin(), bankAt40.begin() + 40 + 170);
    const auto preset = bytesOfText (auPresetText ("aufx", "synt", "AFST"));
    // Differs from the other preset in the subtype alone, so matching the type and the maker is
    // not enough.
    const auto otherPreset = bytesOfText (auPresetText ("aufx", "dely", "AFST"));

    const DpCase cases[] = {
        {"vst3 data with a bank at byte 40", pluginDevice ("vst3", "vst3:00"), bankAt40, "", "fxb"},
        {"vst3 data whose magic leaves under 160 bytes", pluginDevice ("vst3", "vst3:00"), lateMagic,
         pluginStateReason::missing, ""},
        {"vst3 data whose bank runs past its end", pluginDevice ("vst3", "vst3:00"), bankCutShort,
         pluginStateReason::missing, ""},
        {"vst3 data of 159 bytes", pluginDevice ("vst3", "vst3:00"), Bytes (159, 0), pluginStateReason::missing, ""},
        {"vst2 bank with a wrong size field", pluginDevice ("vst2", "vst2:1234"), wrongSize, "", "fxb"},
        {"vst2 bank of another plugin", pluginDevice ("vst2", "vst2:1235"), bank, pluginStateReason::mismatch, ""},
        {"vst2 data of 159 bytes", pluginDevice ("vst2", "vst2:1234"), Bytes (bank.begin(), bank.begin() + 159),
         pluginStateReason::missing, ""},
        {"vst2 device without a vst2 id", pluginDevice ("vst2", "1234"), bank, pluginStateReason::formatUnsupported,
         ""},
        {"au preset of the device", pluginDevice ("au", "au:aufx:synt:AFST"), preset, "", "aupreset"},
        {"au preset of another component", pluginDevice ("au", "au:aufx:synt:AFST"), otherPreset,
         pluginStateReason::mismatch, ""},
        {"au without data", pluginDevice ("au", "au:aufx:synt:AFST"), {}, pluginStateReason::missing, ""},
        {"built-in device", pluginDevice ("builtin", "builtin:digitalperformer:EQ  "), bank,
         pluginStateReason::formatUnsupported, ""},
    };
    for (const auto& c : cases)
    {
        const auto record = runDp (c.device, c.data);
        EXPECT_EQ (record.omission, c.omission) << c.what;
        EXPECT_EQ (record.stateKind, c.stateKind) << c.what;
        if (c.stateKind == "fxb")
        {
            // Has to stop the test on a wrong size, because the next two checks read the first
            // eight bytes.
            ASSERT_EQ (record.state.size(), bank.size()) << c.what;
            EXPECT_EQ (0, std::memcmp (record.state.data(), "CcnK", 4)) << c.what;
            // The size field counts what follows it, here 360 - 8 = 352. For the rows with the
            // 0x77 filler this shows that the field was rewritten.
            EXPECT_EQ (be32At (record.state, 4), record.state.size() - 8) << c.what;
            EXPECT_EQ (record.state, bank) << c.what;
            // Holds for the VST3 row as well: its device says vst3:00, so the number 1234 can only
            // come from the bank that was found inside its data.
            EXPECT_EQ (record.pluginId, "vst2:1234") << c.what;
        }
    }
}

// Pins the lower bound from both sides of the head's end. With one chunk byte the bank is 161
// bytes long and is kept.
TEST (DpPluginStates, VstDataOfExactly160BytesReachesTheTaker)
{
    const auto bank = fxbBank (1234, Bytes (1, 0x42));
    const auto record = runDp (pluginDevice ("vst2", "vst2:1234"), bank);
    ASSERT_EQ (bank.size(), 161u);
    EXPECT_EQ (record.omission, "");
    // The same 160-byte head alone is judged by the taker, not refused as missing.
    const auto cut = runDp (pluginDevice ("vst2", "vst2:1234"), Bytes (bank.begin(), bank.begin() + 160));
    // Asks only that the reason is not the one for missing data, and leaves open what the taker
    // says about a head without its chunk.
    EXPECT_NE (cut.omission, pluginStateReason::missing);
}

// Builds a whole project so that the plugin states are found through the track and channel data,
// not handed over directly as above.
TEST (DpPluginStates, ProjectWrittenHereCarriesTheChannelsPlugins)
{
    const auto bank = fxbBank (1234, Bytes (64, 0x42));
    const std::string bankText (bank.begin(), bank.end());
    // The bank is preceded by its length as a 32-bit number, here 160 + 64 = 224.
    DpBytesWriter length;
    length.u32 ((std::uint32_t)bank.size());
    // The last four bytes are 1234 with the highest byte first. The explicit length of 4 is needed
    // because the text begins with zero bytes and would otherwise end up empty.
    const std::string vst2Code = std::string ("VST ") + std::string ("\0\0\x04\xD2", 4);
    const auto vst2 = dpPluginEntry (vst2Code, std::string (26, '\0') + "MOTU" + length.bytes + bankText, 0, "Synth");
    const auto au = dpPluginEntry (
        "aufxSynt", std::string (26, '\0') + "XML Dump...." + auPresetText ("aufx", "synt", "AFST"), 1, "Filter");
    // This entry has no state after its 26 zero bytes, and it is expected back as an unsupported
    // format under its own name.
    const auto motu = dpPluginEntry ("MotuEQ  ", std::string (26, '\0'), 2, "EQ");

    DpBytesWriter file;
    file.raw (dpPrefix (0xDE)).padTo (20);
    DpBytesWriter conductor;
    conductor.raw (version12AudioSettings (12000, {}, {}));
    conductor.padTo (conductor.size() + 40);
    version12Track (file, "Conductor", conductor.bytes);
    version12Track (file, "Bass MIDI", version12NoteBlock ({{0, 40, 1.0f, 480}}) + std::string (8, '\x55'));
    // The three plugins sit on one channel, in the order in which the records are expected.
    version12Track (file, "bass",
                    version12ChannelSettings (0.5, 0.25) + dpPluginList ({vst2, au, motu}) + std::string (8, '\x55'));
    const auto bytes = bytesOfText (file.bytes);

    const auto parsed = parseDigitalPerformerFile (bytes.data(), bytes.size());
    ASSERT_TRUE (parsed.project.has_value());
    // The converter runs on the same bytes to supply the track key. Records are matched to
    // converted tracks by that key, so the test takes it from there and does not spell it out.
    const auto converted = convertDigitalPerformerProject (*parsed.project);
    ASSERT_EQ (converted.devices.size(), 3u);
    // Guards the dereference in the loop below.
    ASSERT_TRUE (converted.devices[0].track.has_value());

    const auto records = dpPluginStates (bytes.data(), bytes.size());
    ASSERT_EQ (records.size(), 3u);
    for (const auto& record : records)
        EXPECT_EQ (record.trackKey, *converted.devices[0].track);
    EXPECT_EQ (records[0].omission, "");
    EXPECT_EQ (records[0].pluginId, "vst2:1234");
    EXPECT_EQ (records[0].state, bank);
    EXPECT_EQ (records[1].omission, "");
    EXPECT_EQ (records[1].stateKind, "aupreset");
    EXPECT_EQ (std::string (records[1].state.begin(), records[1].state.end()), auPresetText ("aufx", "synt", "AFST"));
    EXPECT_EQ (records[2].omission, pluginStateReason::formatUnsupported);
    EXPECT_EQ (records[2].name, "EQ");

    // The pointer is the same but only 11 bytes are declared, so the rest of the project must not
    // be read.
    EXPECT_TRUE (dpPluginStates (bytes.data(), 11).empty());
}
