// The LUNA plugin states: each effect's chunk by the device's format, the
// identifiers that cannot be valid, bus effects without a known plugin, and
// a session package written here, checked against its stored checksum.

#include "Core/Export/PluginStates/LunaPluginStates.h"

#include "Core/Export/PluginStates/PluginStateTakers.h"
#include "Core/Readers/Luna/LunaTables.h"
#include "Core/Readers/Luna/LunaTestSessions.h"
#include "PluginStateTestData.h"

#include <gtest/gtest.h>

using namespace sarnik;
using test::Bytes;

namespace
{
// The chunk and chunkError go into the effect as they are; the last two fields are what the record
// has to say afterwards. An accepted case has an empty omission and names a state kind.
struct LunaCase
{
    const char* what;
    ProjectDevice device;
    Bytes chunk;
    std::string chunkError;
    std::string omission;
    std::string stateKind;
};

// Clears the 4-byte size that follows the bank's opening mark and leaves the rest valid, to stand
// for a bank whose size was not filled in.
Bytes bankWithZeroSize (std::uint32_t id)
{
    auto bank = test::fxbBank (id, Bytes (30, 0x42));
    bank[4] = bank[5] = bank[6] = bank[7] = 0;
    return bank;
}
} // namespace

// Each case gives lunaEffectState() a device and one effect. The device's format decides how the
// chunk is read, and its id has to be valid before the chunk counts.
TEST (LunaPluginStates, EffectChunkGivesItsStateOrTheReason)
{
    const auto preset = test::bytesOfText (test::auPresetText ("aumu", "pian", "acme"));
    const auto vstPreset = test::vstPreset (test::classIdA, Bytes (8, 3));
    const auto bank = bankWithZeroSize (1234);
    // 4294967296 is 2^32, one more than 32 bits can hold; cut to 32 bits it would turn into 0. The
    // id "vst" is shorter than "vst3:", so the prefix has to be checked before anything is cut
    // off. Two cases have an empty chunk: with a chunkError, that text becomes the reason word for
    // word, and without one the state is missing.
    const LunaCase cases[] = {
        {"au preset of the device", test::pluginDevice ("au", "au:aumu:pian:acme"), preset, "", "", "aupreset"},
        {"au preset of another plugin", test::pluginDevice ("au", "au:aumu:orga:acme"), preset, "",
         pluginStateReason::mismatch, ""},
        {"vst3 preset", test::pluginDevice ("vst3", std::string ("vst3:") + test::classIdA), vstPreset, "", "",
         "vstpreset"},
        {"vst2 bank whose size was left 0", test::pluginDevice ("vst2", "vst2:1234"), bank, "", "", "fxb"},
        {"vst2 id above 32 bits", test::pluginDevice ("vst2", "vst2:4294967296"), bank, "",
         pluginStateReason::invalidIdentifier, ""},
        {"vst2 id of 0", test::pluginDevice ("vst2", "vst2:0"), bank, "", pluginStateReason::invalidIdentifier, ""},
        {"vst2 id with a letter", test::pluginDevice ("vst2", "vst2:12a"), bank, "",
         pluginStateReason::invalidIdentifier, ""},
        {"vst3 id shorter than its prefix", test::pluginDevice ("vst3", "vst"), vstPreset, "",
         pluginStateReason::invalidIdentifier, ""},
        {"device without an id", test::pluginDevice ("au", ""), preset, "", pluginStateReason::invalidIdentifier, ""},
        {"chunk over the reader's limit",
         test::pluginDevice ("au", "au:aumu:pian:acme"),
         {},
         "Plugin settings exceed 32 MB",
         "Plugin settings exceed 32 MB",
         ""},
        {"no chunk", test::pluginDevice ("au", "au:aumu:pian:acme"), {}, "", pluginStateReason::missing, ""},
        {"built-in device", test::pluginDevice ("builtin", "builtin:luna:uaudio_pultec_eqp1a"), preset, "",
         pluginStateReason::formatUnsupported, ""},
    };
    for (const auto& c : cases)
    {
        LunaEffect effect;
        effect.chunk = c.chunk;
        effect.chunkError = c.chunkError;
        auto record = test::startedRecord();
        lunaEffectState (c.device, effect, record);
        EXPECT_EQ (record.omission, c.omission) << c.what;
        EXPECT_EQ (record.stateKind, c.stateKind) << c.what;
    }
    // The repaired bank carries its true size.
    auto record = test::startedRecord();
    LunaEffect effect;
    effect.chunk = bank;
    lunaEffectState (test::pluginDevice ("vst2", "vst2:1234"), effect, record);
    // Equality with the complete bank shows that the size was filled in again and that the id and
    // the 30 bytes of the chunk stayed as they were.
    EXPECT_EQ (record.state, test::fxbBank (1234, Bytes (30, 0x42)));
}

// Three effects go in and two records come out: the one on the bus with a reason, the one on the
// "Keys" track with its state, and none for the one on "Video".
TEST (LunaPluginStates, EffectsWithoutAKnownPluginGiveARecordOnlyOnABus)
{
    LunaSession session;
    session.tracks = {{"t1", "Keys", "", 1, 0}, {"t3", "Video", "", 2, 1}};
    LunaEffect onCue;
    onCue.pluginName = "Cue Verb";
    onCue.busName = "Cue 1";
    onCue.busType = 2;
    // A copy of the bus effect, so it has no plugin id either. The lines below move it from the
    // bus to track t3, and that move is what makes its record disappear.
    LunaEffect onVideo = onCue;
    onVideo.busName.clear();
    onVideo.busType = -1;
    onVideo.trackUid = "t3";
    LunaEffect onKeys;
    onKeys.trackUid = "t1";
    onKeys.pluginName = "Piano";
    // The id in LUNA's own form. The record has to give it in the form that starts with "au:".
    onKeys.pluginId = "com.acme.au.aumu_pian";
    onKeys.type = 65;
    onKeys.chunk = test::bytesOfText (test::auPresetText ("aumu", "pian", "acme"));
    session.effects = {onCue, onVideo, onKeys};

    const auto records = lunaEffectStates (session);
    // The records keep the order of the effects, with onVideo left out, so index 1 is onKeys. Any
    // other number stops the test before the indexes are used.
    ASSERT_EQ (records.size(), 2u);
    EXPECT_EQ (records[0].name, "Cue Verb");
    EXPECT_EQ (records[0].trackKey, "");
    EXPECT_EQ (records[0].omission, pluginStateReason::notOnSingleTrack);
    EXPECT_EQ (records[0].format, "");
    EXPECT_EQ (records[1].trackKey, "luna_track_t1");
    EXPECT_EQ (records[1].omission, "");
    // rfind with a start of 0 looks at the beginning alone, so this asks whether the id starts
    // with "au:".
    EXPECT_EQ (records[1].pluginId.rfind ("au:", 0), 0u);
}

TEST (LunaPluginStates, PackageIsReadOnlyWhileItsChecksumHolds)
{
    test::TempFolder temp;
    const auto folder = temp.file ("Band.luna");
    test::LunaPackage session (folder);
    for (const auto& statement : test::lunaBandSessionSql())
        session.exec (statement);
    // The first two arguments place the effect: this one is on track 2 and the next on bus 1, with
    // NULL for the other place. The bus effect also has no chunk, yet the expected reason below is
    // its place and not the missing state.
    session.addEffect ("2", "NULL", "com.acme.au.aumu_pian", "Piano", 65,
                       test::bytesOfText (test::auPresetText ("aumu", "pian", "acme")));
    session.addEffect ("NULL", "1", "com.acme.au.aufx_verb", "Verb", 66, {});
    // Closed before the checksum is taken, so that the checksum and the reads below see the
    // finished database.
    session.close();

    Project project;
    project.path = folder.getFullPathName().toStdString();
    ExportTimeline timeline;
    // Three empty records, a number that differs from the two expected later, so an untouched list
    // and a replaced one can be told apart.
    timeline.pluginStates.resize (3);
    EXPECT_FALSE (lunaPluginStates (project, timeline));
    EXPECT_EQ (timeline.pluginStates.size(), 3u);

    project.sourceChecksum = lunaSourceChecksum (session.database());
    // An empty checksum is the state refused above, so the test goes no further without a real
    // one.
    ASSERT_FALSE (project.sourceChecksum.empty());
    ASSERT_TRUE (lunaPluginStates (project, timeline));
    ASSERT_EQ (timeline.pluginStates.size(), 2u);
    EXPECT_EQ (timeline.pluginStates[0].trackKey, "luna_track_t2");
    EXPECT_EQ (timeline.pluginStates[0].omission, "");
    EXPECT_EQ (timeline.pluginStates[0].role, "instrument");
    EXPECT_EQ (timeline.pluginStates[1].name, "Verb");
    EXPECT_EQ (timeline.pluginStates[1].omission, pluginStateReason::notOnSingleTrack);

    // Saved again since the import.
    ASSERT_TRUE (session.database().appendText ("x"));
    EXPECT_FALSE (lunaPluginStates (project, timeline));

    // Not a LUNA package at all.
    project.path = temp.file ("Band.txt").getFullPathName().toStdString();
    // The checksum is still set, so here the path is the thing that has changed.
    EXPECT_FALSE (lunaPluginStates (project, timeline));
}
