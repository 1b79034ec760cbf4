// Instrument and audio channels, the plugin wrapper data, channel levels and
// time-signature markers of the FL Studio writer.

#include "FlWriterTestSupport.h"

#include "Core/Export/PluginStates/FlPluginStates.h"
#include "Core/Readers/FlStudio/FlChannelDevices.h"

#include <cmath>
#include <limits>

namespace
{
using namespace sarnik;
using namespace sarnik::fltest;

// Fixes the sampler and synth templates so that the tests vary only the timeline. Omissions,
// notices and plugin counts are gathered in the result, so each call needs a fresh one.
std::vector<FlInstrumentChannel> instruments (const ExportTimeline& timeline, FlWriteResult& result)
{
    return writeFlInstrumentChannels (timeline, flTemplateSet().sampler, flTemplateSet().synth, result);
}

// Follows one drum track through the choice between a sampler per key and a shared generator,
// first with every note covered by a single-key sample, then with one note that is not.
TEST (FlInstrumentChannels, SingleKeySamplesBecomeSamplersAndTheRestPlaysOnAGenerator)
{
    auto timeline = flPlan();
    auto drums = flTrack ("Drums", "d", {flNote (0, 1, 36), flNote (1, 1, 38), flNote (2, 1, 42)});
    drums.color = "#FF8000";
    // Four samples become channels: kick, snare, hat and mid, the last although no note plays key
    // 60. Of the others, the second sample on key 38 and the one with an empty path are reported
    // as omissions, and the pad spanning 36 to 48 leads to the notice.
    drums.instrumentSamples = {flSample ("/s/kick.wav.bak", 36, 36), flSample ("/s/snare.wav", 38, 38, "Snare"),
                               flSample ("/s/hat.wav", 42, 42), flSample ("/s/other.wav", 38, 38),
                               flSample ("/s/pad.wav", 36, 48), flSample ("", 1, 1), flSample ("/s/mid.wav", 60, 60)};
    timeline.tracks.push_back (drums);
    FlWriteResult result;
    auto channels = instruments (timeline, result);
    // Asserted rather than expected, because the lines below index into the list.
    ASSERT_EQ (channels.size(), 4u);
    EXPECT_EQ (channels[0].displayName, "kick");
    EXPECT_EQ (channels[1].displayName, "Snare");
    EXPECT_EQ (channels[2].key, 42);
    EXPECT_TRUE (channels[2].keyRestricted);
    for (std::int32_t i = 0; i < 4; ++i)
        EXPECT_EQ (channels[(std::size_t)i].channelNumber, i);
    // Key 36 gets its root key right after the sample path; key 60 none.
    const auto& kick = channels[0].events;
    for (std::size_t i = 0; i < kick.size(); ++i)
        if (kick[i].id == 0xC4)
        {
            EXPECT_EQ (kick[i].payload, flUtf16Text ("/s/kick.wav.bak"));
            ASSERT_LT (i + 1, kick.size());
            EXPECT_EQ (kick[i + 1].id, 0x87);
            // The root key is stored as four bytes with the lowest first, so key 36 is 36, 0, 0,
            // 0.
            EXPECT_EQ (kick[i + 1].payload, (FlBytes{36, 0, 0, 0}));
        }
    EXPECT_EQ (firstEvent (channels[3].events, 0x87), nullptr);
    // The colour is stored with red in the lowest byte: #FF8000 becomes the bytes FF, 80, 00, 00,
    // which read back as 0x000080FF.
    EXPECT_EQ (le32 (firstEvent (kick, 0x80)->payload, 0), 0x000080FFu);
    EXPECT_EQ (reasonsOf (result.omissions),
               (std::vector<std::string>{"Second sample on the same key", "Instrument sample has an invalid path or key range"}));
    // The refused sample has neither a name nor a path, so the report falls back to the track's
    // name.
    EXPECT_EQ (result.omissions[1].item, "Drums");
    EXPECT_EQ (result.notices,
               std::vector<std::string>{
                   "FL Studio export: samples that span several keys play on 3x Osc because their root key is unknown"});

    // A fourth pitch adds one 3x Osc channel for the track.
    timeline.tracks[0].notes.push_back (flNote (3, 1, 40));
    // A second result keeps the omissions and notices of the first run out of this one.
    FlWriteResult second;
    channels = instruments (timeline, second);
    ASSERT_EQ (channels.size(), 5u);
    // Key 40 has no sample of its own, only the wide pad covers it, so the note goes to a channel
    // that is not tied to a key.
    EXPECT_FALSE (channels[4].keyRestricted);
    // Event 0xC9 carries the generator's name and 0xCB the name shown for the channel, here that
    // of the track.
    EXPECT_EQ (firstEvent (channels[4].events, 0xC9)->payload, flUtf16Text ("3x Osc"));
    EXPECT_EQ (firstEvent (channels[4].events, 0xCB)->payload, flUtf16Text ("Drums"));
}

// Two ways to get a name from a path. Both take what follows the last slash or backslash and cut
// it at the first dot, but they differ when the name begins with that dot.
TEST (FlInstrumentChannels, SampleNamesTable)
{
    const struct
    {
        ExportInstrumentSample sample;
        const char* name;
    } cases[] = {{flSample ("C:\\S\\kick.wav.bak", 1, 1), "kick"},
                 {flSample ("/s/.snare.wav", 1, 1), ""},
                 {flSample ("/s/x.wav", 1, 1, "Named"), "Named"},
                 {flSample ("plain", 1, 1), "plain"}};
    for (const auto& c : cases)
        EXPECT_EQ (sampleChannelName (c.sample), c.name) << c.sample.path;
    // The cut is at the first dot, not the last, so loop.120bpm.wav becomes loop. Unlike the
    // channel name, a stem that would be empty falls back to the whole file name.
    EXPECT_EQ (sampleFileStem ("C:\\Samples\\loop.120bpm.wav"), "loop");
    EXPECT_EQ (sampleFileStem ("/x/.hidden.wav"), ".hidden.wav");
    EXPECT_EQ (sampleFileStem ("noext"), "noext");
}

// Samples need notes to become channels. Without them each one is reported, those without a track
// first and then track by track.
TEST (FlInstrumentChannels, SamplesOnTracksWithoutNotesAndTheUnplaced)
{
    auto timeline = flPlan();
    auto quiet = flTrack ("Quiet", "q");
    quiet.instrumentSamples = {flSample ("/s/a.wav", 1, 1), flSample ("/s/b.wav", 1, 1, "Bee")};
    timeline.tracks.push_back (quiet);
    timeline.unplacedInstrumentSamples = {"lost.wav"};
    FlWriteResult result;
    EXPECT_TRUE (instruments (timeline, result).empty());
    ASSERT_EQ (result.omissions.size(), 3u);
    EXPECT_EQ (result.omissions[0].item, "lost.wav");
    // The report shows the path for a sample without a name and the name for one that has it.
    EXPECT_EQ (result.omissions[1].item, "/s/a.wav");
    EXPECT_EQ (result.omissions[2].item, "Bee");
    EXPECT_EQ (countReason (result.omissions, "Instrument sample is not on a track with notes"), 3u);
}

// One plugin instrument per track is wrapped; the rest are reported once each, with the reason
// that applies to them.
TEST (FlInstrumentChannels, PluginInstrumentsAreWrappedOrReportedOnce)
{
    auto timeline = flPlan();
    // The third track has no notes, so it gets no channel and its plugin is reported as idle.
    timeline.tracks = {flTrack ("Synth", "s", {flNote (0, 1, 60)}), flTrack ("Keys", "k", {flNote (0, 1, 60)}),
                       flTrack ("Empty", "e")};
    const std::string vst3Id = std::string ("vst3:") + classIdText;
    // The order of the records decides the outcome on the first track: the broken VST3 is refused
    // without using up the track's place, the good one takes it, and the CLAP after it comes too
    // late.
    timeline.pluginStates = {
        flRecord ("s", "vst3", "instrument", "Broken VST3", {1, 2, 3}, vst3Id),
        flRecord ("s", "vst3", "instrument", "Good VST3", vstPreset (classIdText, {9, 9}), vst3Id),
        flRecord ("s", "clap", "instrument", "Second", clapPreset ("com.example.synth", {1}), "clap:com.example.synth"),
        flRecord ("k", "vst2", "instrument", "Old"),
        flRecord ("k", "au", "audioFX", "An Effect"),
        flRecord ("e", "clap", "instrument", "Idle", clapPreset ("com.example.synth", {1}), "clap:com.example.synth"),
        flRecord ("k", "stock", "noteFX", "Arp"),
        flRecord ("", "au", "instrument", "Nowhere", auPlist()),
    };
    // Index 6 is the Arp record, so this line depends on the order of the list above. The reason
    // already set on a record is what the report gives for it.
    timeline.pluginStates[6].omission = "Plugin is not on a single track";
    // The chosen instrument is appended last and has no state. It still becomes the channel of the
    // second track, whose VST2 instrument is refused.
    auto chosen = flRecord ("k", "vst3", "instrument", "Chosen", {}, vst3Id);
    chosen.isExportInstrument = true;
    timeline.pluginStates.push_back (chosen);
    FlWriteResult result;
    const auto channels = instruments (timeline, result);
    ASSERT_EQ (channels.size(), 2u);
    EXPECT_EQ (firstEvent (channels[0].events, 0xC9)->payload, flUtf16Text ("Fruity Wrapper"));
    // Byte 16 of the 0xD4 payload is set for a wrapped plugin. A payload that ends before it is
    // covered by the test of a 16-byte head further down.
    EXPECT_EQ (firstEvent (channels[0].events, 0xD4)->payload[16], 0x50);
    // The list ends with record 53, which holds the plugin's state.
    EXPECT_EQ (recordIds (firstEvent (channels[0].events, 0xD5)->payload),
               (std::vector<std::uint32_t>{1, 2, 30, 32, 50, 52, 54, 53}));
    // The chosen instrument of the second track is written without a state.
    EXPECT_EQ (recordIds (firstEvent (channels[1].events, 0xD5)->payload),
               (std::vector<std::uint32_t>{1, 2, 30, 32, 50, 52, 54}));
    // Counts the chosen instrument too, although it is written without settings.
    EXPECT_EQ (result.pluginsIncluded, 2u);
    // Each names the track it sat on, as the report tells plugins of one name apart by it.
    const std::vector<std::tuple<std::string, std::string, std::string>> expected{
        {"Broken VST3", "FL Studio export: VST3 settings are not in a readable form", "track Synth"},
        {"Second", "FL Studio export: a track can carry one plugin instrument", "track Synth"},
        {"Old", "FL Studio export: only Audio Unit, VST3 and CLAP instruments are supported", "track Keys"},
        {"Idle", "FL Studio export: no notes play the plugin instrument", "track Empty"},
        {"Arp", "Plugin is not on a single track", "track Keys"},
        {"Nowhere", "FL Studio export: no notes play the plugin instrument", ""},
    };
    // Omissions come in the order of the plugin records. The audio effect is missing from the list
    // because the instrument writer neither writes nor reports effects.
    ASSERT_EQ (result.omissions.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (result.omissions[i].item, std::get<0> (expected[i]));
        EXPECT_EQ (result.omissions[i].reason, std::get<1> (expected[i]));
        EXPECT_EQ (result.omissions[i].location, std::get<2> (expected[i]));
    }
    // The counter has to agree with the list, so a plugin that is refused is counted once.
    EXPECT_EQ (result.pluginsOmitted, (std::uint32_t)expected.size());
    EXPECT_TRUE (result.notices.empty());
}

// A round trip: the whole project is written, its events are parsed again, and devices and states
// are read from the same bytes.
TEST (FlInstrumentChannels, WrappedPluginsReadBackAsTheirDevicesAndStates)
{
    // Wrapper data without a path or a telling text, as written here: the
    // reader knows the plugin by the wrapper's own records.
    auto timeline = flPlan();
    timeline.tracks = {flTrack ("Synth", "s", {flNote (0, 1, 60)}), flTrack ("Pad", "p", {flNote (0, 1, 62)}),
                       flTrack ("Keys", "k", {flNote (0, 1, 64)}), flTrack ("Chosen", "c", {flNote (0, 1, 65)})};
    const std::string vst3Id = std::string ("vst3:") + classIdText;
    // Has no state, so it shows what the reader makes of a plugin for which only the identity was
    // written.
    auto chosen = flRecord ("c", "vst3", "instrument", "Picked", {}, vst3Id);
    chosen.isExportInstrument = true;
    // An instrument ('aumu') of the subtype 'Syn1' by the maker 'Acme'.
    const std::string plist = "<?xml version=\"1.0\"?><plist><dict><key>type</key><integer>1635085685</integer>"
                              "<key>subtype</key><integer>1400466993</integer><key>manufacturer</key>"
                              "<integer>1097100645</integer></dict></plist>\n";
    const std::vector<std::uint8_t> auState (plist.begin(), plist.end());
    // Three formats with a state, the chosen one without, and an effect on the first track. The
    // effect stands for plugins that do not sit in an instrument channel of their own.
    timeline.pluginStates = {
        flRecord ("s", "vst3", "instrument", "Vst3 Synth", vstPreset (classIdText, {9, 8, 7}), vst3Id),
        flRecord ("p", "clap", "instrument", "Clap Pad", clapPreset ("com.example.pad", {5, 4}), "clap:com.example.pad"),
        flRecord ("k", "au", "instrument", "Au Keys", auState), chosen,
        flRecord ("s", "vst3", "audioFX", "Vst3 Fx", vstPreset (classIdText, {3}), vst3Id)};
    const auto written = writeFlStudioProject (timeline, flTemplateSet(), 0.0);
    ASSERT_EQ (written.error, "");
    // Four instruments and the effect, as the full project writer handles both kinds.
    EXPECT_EQ (written.pluginsIncluded, 5u);
    const auto& bytes = written.bytes;
    const auto events = readFlpEventStream (bytes.data(), bytes.size());
    ASSERT_TRUE (events.events.has_value()) << events.error;

    // Devices come back with the instruments in track order and the effect last. The Audio Unit
    // has an empty plugin id here, while VST3 and CLAP return the one they were given.
    const struct
    {
        const char* name;
        const char* format;
        std::string pluginId;
        const char* role;
    } expected[] = {
        {"Vst3 Synth", "vst3", vst3Id, "instrument"}, {"Clap Pad", "clap", "clap:com.example.pad", "instrument"},
        {"Au Keys", "au", "", "instrument"},           {"Picked", "vst3", vst3Id, "instrument"},
        {"Vst3 Fx", "vst3", vst3Id, "audioFX"},
    };
    const auto devices = flChannelDevices (*events.events, bytes.data(), bytes.size());
    // The counts must match before the loop, which uses one index for both lists.
    ASSERT_EQ (devices.size(), std::size (expected));
    for (std::size_t i = 0; i < devices.size(); ++i)
    {
        EXPECT_EQ (devices[i].name, expected[i].name) << i;
        EXPECT_EQ (devices[i].format, expected[i].format) << expected[i].name;
        EXPECT_EQ (devices[i].pluginId, expected[i].pluginId) << expected[i].name;
        // A missing role is turned into an empty text, so it fails the comparison instead of
        // reading an empty optional.
        EXPECT_EQ (devices[i].role.value_or (""), expected[i].role) << expected[i].name;
    }

    // The states the export carried come back for the instruments; the chosen one has none.
    const auto states = flPluginStates (bytes.data(), bytes.size());
    // States line up with the devices by index, so positions 0 to 4 below are the rows of the
    // expected table.
    ASSERT_EQ (states.size(), std::size (expected));
    Vst3State vst3;
    ASSERT_TRUE (readVstPresetFile (states[0].state.data(), states[0].state.size(), vst3)) << states[0].omission;
    // Both sides are compared in normal form, since the preset reader returns the class id as it
    // is spelled in the file.
    EXPECT_EQ (normalizeVst3ClassIdText (vst3.classId), classIdText);
    EXPECT_EQ (vst3.componentState, (std::vector<std::uint8_t>{9, 8, 7}));
    EXPECT_EQ (states[1].omission, "");
    // The CLAP state equals the full preset, header included, so the reader puts back the header
    // that the wrapper's state record does not carry.
    EXPECT_EQ (states[1].state, clapPreset ("com.example.pad", {5, 4}));
    EXPECT_EQ (states[2].omission, "");
    EXPECT_EQ (states[2].state, auState);
    // The last two have no usable state. Their entries are still in the list, each with its
    // reason, so the indexes stay in step with the devices.
    EXPECT_EQ (states[3].omission, "Plugin settings are missing");
    EXPECT_EQ (states[4].omission, "Plugin is not on a single track");
}

// Both instruments are included, but the notice about the Mac concerns the whole export and must
// not be repeated per plugin.
TEST (FlInstrumentChannels, AudioUnitInstrumentsGiveTheNoticeOnce)
{
    auto timeline = flPlan();
    timeline.tracks = {flTrack ("A", "a", {flNote (0, 1, 60)}), flTrack ("B", "b", {flNote (0, 1, 60)})};
    timeline.pluginStates = {flRecord ("a", "au", "instrument", "AU 1", auPlist()),
                             flRecord ("b", "au", "instrument", "AU 2", auPlist())};
    FlWriteResult result;
    const auto channels = instruments (timeline, result);
    ASSERT_EQ (channels.size(), 2u);
    EXPECT_EQ (result.pluginsIncluded, 2u);
    ASSERT_EQ (result.notices.size(), 1u);
    EXPECT_NE (result.notices[0].find ("Audio Units only run in FL Studio on a Mac"), std::string::npos);
}

// Each row gives either the record ids in the order written, or no data at all and an error.
// Record 31 appears in effects only, 51 in Audio Units only, CLAP has 58 where the others have 52,
// and 53 comes last when there is a state.
TEST (FlPluginWrapper, EachFormatBuildsItsRecordsOrIsRefused)
{
    const std::string vst3Id = std::string ("vst3:") + classIdText;
    // The same class id in lower case: a preset may spell its digits either way and still match
    // the plugin's id.
    std::string lower = classIdText;
    for (auto& c : lower)
        c = (char)std::tolower (c);
    auto chosen = flRecord ("t", "vst3", "instrument", "Chosen", {}, vst3Id);
    chosen.isExportInstrument = true;
    // A copy of the chosen record with the last digit of its id removed. It has no state either,
    // so the refusal comes from the id alone.
    auto chosenShort = chosen;
    chosenShort.pluginId.pop_back();
    const struct
    {
        const char* label;
        PluginStateRecord record;
        std::vector<std::uint32_t> ids;
        const char* error;
    } cases[] = {
        {"chosen VST3", chosen, {1, 2, 30, 32, 50, 52, 54}, nullptr},
        {"chosen VST3 with 31 digits", chosenShort, {}, "FL Studio export: VST3 settings are not in a readable form"},
        {"VST3 effect, lower-case preset id", flRecord ("t", "vst3", "audioFX", "Fx", vstPreset (lower, {5}, {6}), vst3Id),
         {1, 2, 30, 31, 32, 50, 52, 54, 53}, nullptr},
        {"VST3 preset of another plugin", flRecord ("t", "vst3", "instrument", "X", vstPreset ("00000000000000000000000000000000", {5}), vst3Id),
         {}, "FL Studio export: VST3 settings are not in a readable form"},
        {"VST3 preset with an empty component", flRecord ("t", "vst3", "instrument", "X", vstPreset (classIdText, {}, {6}), vst3Id),
         {}, "FL Studio export: VST3 settings are not in a readable form"},
        {"AU instrument", flRecord ("t", "au", "instrument", "Au", auPlist ("\n  ")), {1, 2, 30, 32, 50, 51, 52, 54, 53}, nullptr},
        {"AU effect", flRecord ("t", "au", "audioFX", "Au", auPlist()), {1, 2, 30, 31, 32, 50, 51, 52, 54, 53}, nullptr},
        {"AU with a blank first", flRecord ("t", "au", "instrument", "Au", [] { auto b = auPlist(); b.insert (b.begin(), ' '); return b; }()),
         {}, "FL Studio export: Audio Unit settings are not in a readable form"},
        {"AU with a key twice", flRecord ("t", "au", "instrument", "Au", [] {
             // Puts a second type key in front of the first closing dict tag. The offset of 7
             // skips the old tag, because the inserted text brings its own.
             auto b = auPlist();
             const std::string twice = "<key>type</key><integer>3</integer></dict>";
             const std::string text (b.begin(), b.end());
             const auto at = text.find ("</dict>");
             const auto changed = text.substr (0, at) + twice + text.substr (at + 7);
             return FlBytes (changed.begin(), changed.end());
         }()),
         {}, "FL Studio export: Audio Unit settings are not in a readable form"},
        {"another format", flRecord ("t", "vst2", "instrument", "V2", auPlist()), {}, "FL Studio export: Audio Unit settings are not in a readable form"},
        {"CLAP", flRecord ("t", "clap", "instrument", "C", clapPreset ("com.example.synth", {1, 2}), "clap:com.example.synth"),
         {1, 2, 30, 32, 50, 58, 54, 53}, nullptr},
        {"CLAP without state", flRecord ("t", "clap", "instrument", "C", clapPreset ("com.example.synth", {}), "clap:com.example.synth"),
         {}, "FL Studio export: CLAP settings are not in a readable form"},
        {"CLAP of another id", flRecord ("t", "clap", "instrument", "C", clapPreset ("com.example.other", {1}), "clap:com.example.synth"),
         {}, "FL Studio export: CLAP settings are not in a readable form"},
        {"CLAP effect", flRecord ("t", "clap", "audioFX", "C", clapPreset ("com.example.synth", {1}), "clap:com.example.synth"),
         {}, "FL Studio export: CLAP settings are not in a readable form"},
    };
    for (const auto& c : cases)
    {
        // Declared inside the loop, so the error of one row cannot pass for that of the next.
        std::string error;
        const auto data = buildFlPluginWrapperData (c.record, error);
        EXPECT_EQ (recordIds (data), c.ids) << c.label;
        // A null error in the table means success, for which the text has to stay empty.
        EXPECT_EQ (error, c.error == nullptr ? "" : c.error) << c.label;
    }
}

// Looks inside the records, by position. The positions follow the id lists of the test above, so a
// record added or moved there shifts the indexes used here.
TEST (FlPluginWrapper, RecordContentsFollowTheFormats)
{
    FlBytes classId;
    ASSERT_TRUE (appendVst3ClassIdBytes (classIdText, classId));
    // The first three groups of the id are stored with their bytes reversed: 01234567 becomes 67
    // 45 23 01, 89AB becomes AB 89 and CDEF becomes EF CD. The last eight bytes keep their order.
    EXPECT_EQ (classId, (FlBytes{0x67, 0x45, 0x23, 0x01, 0xAB, 0x89, 0xEF, 0xCD, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77}));
    FlBytes none;
    // Only the last of the 32 digits is bad, yet nothing is appended, so a caller never ends up
    // with half an id.
    EXPECT_FALSE (appendVst3ClassIdBytes ("0123456789ABCDEF001122334455667G", none));
    EXPECT_TRUE (none.empty());
    // Normalising drops the prefix and raises the case, but does not check the length: six digits
    // pass.
    EXPECT_EQ (normalizeVst3ClassIdText ("vst3:abcdef"), "ABCDEF");

    std::string error;
    const auto effect = wrapperRecords (buildFlPluginWrapperData (
        flRecord ("t", "vst3", "audioFX", "Verb", vstPreset (classIdText, {5, 6, 7}, {8}), std::string ("vst3:") + classIdText), error));
    // Nine records for an effect with a state, in the order 1, 2, 30, 31, 32, 50, 52, 54, 53.
    ASSERT_EQ (effect.size(), 9u);
    EXPECT_EQ (effect[0].second, (FlBytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x0C, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ (effect[1].second.size(), 25u);
    EXPECT_EQ (effect[2].second[0], 1);
    EXPECT_EQ (effect[2].second[4], 1);
    // The first byte of record 50 differs by format: 7 here, 10 for the Audio Unit and 12 for CLAP
    // below.
    EXPECT_EQ (effect[5].second[0], 7);
    // The name is stored as plain bytes without a closing zero.
    EXPECT_EQ (effect[7].second, (FlBytes{'V', 'e', 'r', 'b'}));
    const auto& state = effect[8].second;
    // A head of 92 bytes and the three of the component state. The controller state {8} given to
    // the preset is not part of it.
    ASSERT_EQ (state.size(), 92u + 3u);
    EXPECT_EQ (le32 (state, 8), 64u);
    // The component's length stands in the head twice, at 80 and at 84, and both must follow the
    // real size.
    EXPECT_EQ (le32 (state, 80), 3u);
    EXPECT_EQ (le32 (state, 84), 3u);
    EXPECT_EQ (FlBytes (state.begin() + 92, state.end()), (FlBytes{5, 6, 7}));

    const auto plist = auPlist ("\n  ");
    const auto au = wrapperRecords (buildFlPluginWrapperData (flRecord ("t", "au", "instrument", "Au", plist), error));
    // The instrument has no record 31, so from here on each position is one lower than in the
    // effect: index 3 is record 32 and index 4 is record 50.
    EXPECT_EQ (au[3].second, FlBytes (12, 0));
    EXPECT_EQ (au[4].second[0], 10);
    EXPECT_EQ (le32 (au[6].second, 0), 2u);
    // The type from the property list, the number for 'aumu', is repeated in record 52.
    EXPECT_EQ (le32 (au[6].second, 4), 1635085685u);
    EXPECT_EQ (le32 (au[6].second, 8), 1u);
    // The state record has a head of 12 bytes with the list's length at offset 4. The list follows
    // unchanged, its white space included.
    EXPECT_EQ (le32 (au[8].second, 4), (std::uint32_t)plist.size());
    EXPECT_EQ (FlBytes (au[8].second.begin() + 12, au[8].second.end()), plist);

    const auto clap = wrapperRecords (buildFlPluginWrapperData (
        flRecord ("t", "clap", "instrument", "C", clapPreset ("com.example.synth", {1, 2}), "clap:com.example.synth"), error));
    EXPECT_EQ (clap[2].second[0], 0);
    EXPECT_EQ (clap[4].second[0], 12);
    // The 17 bytes are the length of com.example.synth, so the id is stored without a closing
    // zero.
    EXPECT_EQ (clap[5].second.size(), 17u);
    // Four zero bytes and then the bare state. The preset's header with the plugin id is left off.
    EXPECT_EQ (clap[7].second, (FlBytes{0, 0, 0, 0, 1, 2}));

    // A plugin head of exactly 16 bytes stays as it is.
    FlEventList block{makeFlValueEvent (0x40, 0), makeFlDataEvent (0xD4, FlBytes (16, 1)), makeFlDataEvent (0xCB, {})};
    // Byte 16 would be the seventeenth, so a payload of 16 bytes has no room for the value other
    // wrappers get there. It must be neither written past its end nor made longer.
    const auto wrapped = writeFlPluginWrapper (block, 2, "P", {1, 2});
    EXPECT_EQ (wrapped[1].payload, FlBytes (16, 1));
}

// Covers the container around the settings: what a good file yields, and that a small damage in
// any part of it is refused.
TEST (FlPluginWrapper, PresetFilesAreReadByTheirOuterForm)
{
    Vst3State state;
    // The id mixes upper and lower case, and the reader keeps it exactly so. Callers that compare
    // ids have to normalise them first.
    const auto preset = vstPreset ("abcdef0123456789ABCDEF0123456789", {1, 2}, {3});
    ASSERT_TRUE (readVstPresetFile (preset.data(), preset.size(), state));
    EXPECT_EQ (state.classId, "abcdef0123456789ABCDEF0123456789");
    EXPECT_EQ (state.componentState, (FlBytes{1, 2}));
    EXPECT_EQ (state.controllerState, (FlBytes{3}));
    EXPECT_TRUE (state.hasControllerState);
    const auto smallest = vstPreset (classIdText, {});
    // 48 bytes of header, no component data, 8 bytes for the head of the chunk list and 20 for its
    // one entry make 76. An empty component is readable here; it is the wrapper that refuses it.
    EXPECT_EQ (smallest.size(), 76u);
    EXPECT_TRUE (readVstPresetFile (smallest.data(), smallest.size(), state));

    auto version = preset;
    // Each copy is spoilt in one place: the version at byte 4, a digit of the class id at byte 10,
    // the list offset at byte 40, and a byte too many at the end.
    version[4] = 2;
    auto badDigit = preset;
    badDigit[10] = 'g';
    auto listShort = preset;
    // The list starts at 48 + 2 + 1 = 51, so lowering the offset by one points into the data in
    // front of it.
    listShort[40] -= 1;
    auto trailing = preset;
    trailing.push_back (0);
    for (const auto* bad : {&version, &badDigit, &listShort, &trailing})
    {
        Vst3State untouched;
        // A marker to show that a failed read leaves the caller's state as it was.
        untouched.classId = "kept";
        EXPECT_FALSE (readVstPresetFile (bad->data(), bad->size(), untouched));
        EXPECT_EQ (untouched.classId, "kept");
    }
    // One byte less than the smallest file, so the last list entry is incomplete.
    EXPECT_FALSE (readVstPresetFile (smallest.data(), 75, state));

    std::string id;
    std::size_t offset = 0;
    const auto clap = clapPreset ("abc", {9});
    ASSERT_TRUE (readClapPresetHeader (clap.data(), clap.size(), id, offset));
    EXPECT_EQ (id, "abc");
    // The settings begin after 4 bytes of mark, 4 of length and the 3 of the id.
    EXPECT_EQ (offset, 11u);
    auto longId = clap;
    // Byte 7 is the lowest byte of the id's length. A length of 9 would need 17 bytes, and the
    // preset has 12.
    longId[7] = 9;
    EXPECT_FALSE (readClapPresetHeader (longId.data(), longId.size(), id, offset));
    // Seven bytes end inside the length field, so it must be refused before the length is read.
    EXPECT_FALSE (readClapPresetHeader (clap.data(), 7, id, offset));
}

// Checks that sections of one track share a channel per file, that times are converted, and which
// sections are refused.
TEST (FlAudioChannels, SectionsBecomeChannelsPerFileAndItems)
{
    auto timeline = flPlan();
    auto drums = flTrack ("Drums", "d");
    drums.color = "#010203";
    drums.muted = true;
    // The first two are good and use the same file. The third lasts 0.096 ticks at 96 per quarter
    // note, which rounds to nothing; the fourth has no path; the fifth starts at 1e36 seconds, too
    // large for a float once it is in milliseconds.
    drums.audioSections = {{4.0, 6.0, 0.5, 1.25, "/s/kick.wav", "", false},
                           {8.0, 9.0, 0.0, 1.0, "/s/kick.wav", "", false},
                           {1.0, 1.0 + 1.0 / 1000, 0.0, 1.0, "/s/tick.wav", "", false},
                           {1.0, 2.0, 0.0, 1.0, "", "", false},
                           {1.0, 2.0, 1e36, 1e37, "/s/far.wav", "", false}};
    auto other = flTrack ("Other", "o");
    // The same file on another track gets a channel of its own. This section is muted itself,
    // while its track is not.
    other.audioSections = {{0.0, 1.0, 0.0, 1.0, "/s/kick.wav", "", true}};
    timeline.tracks = {drums, other};
    ExportOmissions omissions;
    // Channels are numbered from 3 and item ids from 4, the numbers left over after what was
    // written before.
    const auto out = writeFlAudioChannels (timeline, flTemplateSet().audio, 96, 3, 4, omissions);
    ASSERT_EQ (out.channels.size(), 2u);
    EXPECT_EQ (out.channels[0].channelNumber, 3);
    EXPECT_EQ (out.channels[1].channelNumber, 4);
    EXPECT_EQ (out.channels[0].displayName, "kick");
    EXPECT_EQ (firstEvent (out.channels[0].events, 0xC4)->payload, flUtf16Text ("/s/kick.wav"));
    EXPECT_EQ (le32 (firstEvent (out.channels[0].events, 0x80)->payload, 0), 0x030201u);
    ASSERT_EQ (out.items.size(), 3u);
    // Beat 4 at 96 ticks is 384, and two beats are 192. The sample range is in milliseconds, so
    // 0.5 and 1.25 seconds become 500 and 1250.
    EXPECT_EQ (out.items[0].start, 384u);
    EXPECT_EQ (out.items[0].length, 192u);
    EXPECT_EQ (out.items[0].sampleStart, 500.0f);
    EXPECT_EQ (out.items[0].sampleEnd, 1250.0f);
    // The section is not muted, but its track is, and that is enough to mute the item.
    EXPECT_TRUE (out.items[0].muted);
    EXPECT_EQ (out.items[1].channelNumber, 3);
    EXPECT_EQ (out.items[2].channelNumber, 4);
    EXPECT_TRUE (out.items[2].muted);
    // The items get 4, 5 and 6: refused sections use up no id.
    EXPECT_EQ (out.items[2].itemId, 6);
    EXPECT_EQ (reasonsOf (omissions), (std::vector<std::string>{"Audio section timing cannot be represented in FL Studio",
                                                                "Audio section has invalid timing or path",
                                                                "Audio section sample range cannot be represented in FL Studio"}));
    // Sections are counted from 1 within their track, the refused ones included.
    EXPECT_EQ (omissions[0].item, "Drums audio 3");

    ExportOmissions without;
    // The sampler is passed where an audio channel is needed. All six sections are then reported
    // with this one reason, even those that are invalid for another.
    EXPECT_TRUE (writeFlAudioChannels (timeline, flTemplateSet().sampler, 96, 0, 1, without).channels.empty());
    EXPECT_EQ (countReason (without, "FL Studio export: no audio channel template"), 6u);
}

// Runs each gain and pan through a freshly built channel, then writes the levels again as for a
// routed track.
TEST (FlLevels, GainsAndPansBecomeChannelLevels)
{
    const struct
    {
        std::optional<double> volume;
        std::optional<double> pan;
        std::uint32_t flVolume;
        std::uint32_t flPan;
        // True only for a gain above what the channel can hold. A pan out of range falls back to
        // the centre, 6400, and a negative or missing gain to 10000, without a report.
        bool limited;
    } cases[] = {{1.0, 0.5, 12800, 6400, false}, {0.5, 0.0, 9564, 0, false},     {0.0, 1.0, 0, 12800, false},
                 {2.0, 1.2, 12800, 6400, true},  {-1.0, -0.1, 10000, 6400, false}, {std::nullopt, std::nullopt, 10000, 6400, false}};
    for (const auto& c : cases)
    {
        auto timeline = flPlan();
        auto track = flTrack ("T", "t", {flNote (0, 1, 60)});
        track.volume = c.volume;
        track.pan = c.pan;
        timeline.tracks = {track};
        FlWriteResult result;
        auto channels = instruments (timeline, result);
        std::vector<FlAudioChannel> audio;
        ExportOmissions omissions;
        writeFlChannelLevels (timeline, channels, audio, {}, omissions);
        // Volume is at offset 4 and pan at offset 0 of the payload. The event is looked up again
        // after the second write, so the checks do not rely on this reference still being valid.
        const auto& levels = firstEvent (channels[0].events, 0xDB)->payload;
        // The -9 only labels a failure for a row without a value; no row uses it as a gain or pan.
        EXPECT_EQ (le32 (levels, 4), c.flVolume) << c.volume.value_or (-9);
        EXPECT_EQ (le32 (levels, 0), c.flPan) << c.pan.value_or (-9);
        EXPECT_EQ (omissions.size(), c.limited ? 1u : 0u);

        // A routed track plays neutral into its insert.
        writeFlChannelLevels (timeline, channels, audio, {0}, omissions);
        // The same values as a gain of 1 and a centred pan give, whatever the row says, so the
        // track's level is not applied twice.
        EXPECT_EQ (le32 (firstEvent (channels[0].events, 0xDB)->payload, 4), 12800u);
        EXPECT_EQ (le32 (firstEvent (channels[0].events, 0xDB)->payload, 0), 6400u);
    }
    bool limited = false;
    // The ceiling is the caller's: a gain of 2 gives 16252 under a high one and exactly 16000
    // under 16000, and only then is the flag set.
    EXPECT_EQ (flVolumeFromGain (2.0, 100000, limited), 16252u);
    EXPECT_FALSE (limited);
    EXPECT_EQ (flVolumeFromGain (1.3, 16000, limited), 14087u);
    EXPECT_EQ (flVolumeFromGain (2.0, 16000, limited), 16000u);
    EXPECT_TRUE (limited);
}

// Each accepted change becomes a group of eight events, and the rows probe the limits of time and
// denominator.
TEST (FlLevels, TimeSignatureChangesBecomeMarkers)
{
    // Builds a signature row. The time is a text counted in quarter notes, so it can also be one
    // that is not a number.
    const auto row = [] (const char* time, std::int32_t n, std::int32_t d)
    {
        TempoChangeRow r;
        r.kind = "signature";
        r.time = time;
        r.numerator = n;
        r.denominator = d;
        return r;
    };
    auto timeline = flPlan();
    TempoChangeRow tempo;
    tempo.kind = "tempo";
    tempo.time = "4";
    // Two rows are written, at 8 and 174762. The one at 0 is passed over without a report, as is
    // the tempo row, and the other five are refused: denominators 12, 32 and 1, the time x, and
    // 174763, which at 96 ticks is 16777248 and no longer fits 24 bits.
    timeline.tempoChanges = {row ("8", 3, 4), row ("0", 7, 8), row ("12", 5, 12), row ("1", 4, 32), row ("1", 4, 1),
                             row ("x", 4, 4), row ("174763", 4, 4), row ("174762", 4, 4), tempo};
    ExportOmissions omissions;
    const auto events = writeFlTimeSignatures (timeline, 96, omissions);
    // Two markers of eight events each, so index 7 is the last event of the first and index 8
    // opens the second.
    ASSERT_EQ (events.size(), 16u);
    // 8 * 96 = 768 is 0x0300, stored with the lowest byte first. The top byte is 8 and marks the
    // event as a signature.
    EXPECT_EQ (events[0].payload, (FlBytes{0x00, 0x03, 0x00, 0x08}));
    EXPECT_EQ (events[1].payload, (FlBytes{3}));
    EXPECT_EQ (events[2].payload, (FlBytes{4}));
    EXPECT_EQ (events[7].id, 0xCD);
    EXPECT_EQ (events[7].payload, flUtf16Text ("3/4"));
    // The latest time that fits: 174762 * 96 = 16777152, just below 2 to the power of 24, so it
    // does not run into the top byte.
    EXPECT_EQ (le32 (events[8].payload, 0), 16777152u | 0x08000000u);
    EXPECT_EQ (countReason (omissions, "Time signature change cannot be written to FL Studio"), 5u);
}

} // namespace
