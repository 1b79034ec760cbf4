// Digital Performer projects of both layouts, built byte by byte, through the
// parser, the converter and the whole import: what each file holds is what the
// test wrote into it.

#include "Core/Readers/DigitalPerformer/DigitalPerformerImport.h"
#include "Core/Readers/DigitalPerformer/DpAudioClips.h"
#include "Core/Readers/DigitalPerformer/DigitalPerformerConversion.h"
#include "Core/Formats/NumberText.h"

#include "Core/Readers/Common/ElementText.h"
#include "Core/Readers/Common/ScanHarness.h"
#include "DpTestFiles.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sarnik
{
namespace
{
using test::elementText;
using test::elementTextOf;

// A failed parse is recorded by the EXPECT without stopping the test, and value_or then returns an
// empty project, so no caller reads an empty optional. The parser tests therefore ASSERT the size
// of a list before they index into it.
DigitalPerformerProject parsed (const std::string& bytes)
{
    auto parse = parseDigitalPerformerFile (bytes.data(), bytes.size());
    EXPECT_TRUE (parse.project.has_value()) << parse.error;
    return parse.project.value_or (DigitalPerformerProject());
}

// Notes lie two levels below the project, in the contents of a clip, so the sum has to run over
// both loops. Clips whose contents hold no notes add nothing.
std::size_t noteCount (const Project& project)
{
    std::size_t notes = 0;
    for (const auto& clip : project.clips)
        for (const auto& content : clip.contents)
            notes += content.notes.size();
    return notes;
}

// A space follows each finding, the last one included, which is why the expected texts end in a
// blank. The list's order is kept, so comparing the text checks the order as well as the codes and
// counts.
std::string findingsOf (const std::vector<ImportFinding>& findings)
{
    std::string text;
    for (const auto& finding : findings)
        text += finding.code + "=" + finding.detail + " ";
    return text;
}

// A failed import shows in the result's error text, not in a return value or exception here.
// Callers look at that text before they rely on the project inside the result.
ScanResult importFile (const juce::File& file)
{
    ScanResult result;
    importDigitalPerformerProject (result, file, nullptr, nullptr, {});
    return result;
}

// The counters checked here stand for things the parser left out without failing: one note without
// duration, one section and one soundbite it could not read. The classic conversion test expects
// the same three ones again as findings.
TEST (DpParser, TheClassicProjectHoldsWhatWasWritten)
{
    const auto project = parsed (test::dpClassicProject());
    ASSERT_EQ (project.sequences.size(), 1u);
    EXPECT_EQ (project.sequences[0].id, 7u);
    EXPECT_EQ (project.sequences[0].name, "Piano");
    ASSERT_EQ (project.sequences[0].notes.size(), 2u);
    EXPECT_EQ (project.sequences[0].notes[1].velocity, 0x10);
    EXPECT_EQ (project.notesWithoutDuration, 1u);
    EXPECT_EQ (project.unreadableSections, 1u);
    ASSERT_EQ (project.tempoMap.size(), 2u);
    EXPECT_EQ (project.meterMap.size(), 1u);
    EXPECT_EQ (project.audioTrackNames, (std::vector<std::string> { "Conductor", "Audio 1" }));
    ASSERT_EQ (project.soundbites.size(), 1u);
    EXPECT_EQ (project.soundbites[0].fileName, "kick.wav");
    ASSERT_EQ (project.audioEvents.size(), 2u);
    // The event's track is an index into audioTrackNames: 1 is "Audio 1", because "Conductor"
    // takes index 0. The converter builds the track id dp_audio_track_1 from the same number.
    EXPECT_EQ (project.audioEvents[1].audioTrack, 1u);
    EXPECT_EQ (project.unreadableSoundbites, 1u);

    // Below 0xD5 the notes have no extra bytes, and audio is only counted.
    auto older = test::dpClassicProject();
    // Byte 1 of the prefix carries the version, so changing this one byte sends otherwise equal
    // contents down the older path. The cast is needed because 0xD4 does not fit a signed char.
    older[1] = (char) 0xD4;
    const auto d4 = parsed (older);
    EXPECT_TRUE (d4.soundbites.empty());
    EXPECT_EQ (d4.unreadableAudioSections, 1u);
    EXPECT_TRUE (d4.meterMap.empty());
}

// Links between the lists are indexes, not names. Channel 0 is called "bass" while the sequence it
// points to, index 0, is "Bass MIDI". Channel 1 sends to channel 2, the one with a bus slot, and
// channel 4 sends to channel 3, the master.
TEST (DpParser, TheVersion12ProjectHoldsWhatWasWritten)
{
    const auto project = parsed (test::dpVersion12Project());
    ASSERT_EQ (project.sequences.size(), 2u);
    EXPECT_EQ (project.sequences[0].name, "Bass MIDI");
    EXPECT_EQ (project.sequences[1].notes.size(), 2u);
    EXPECT_EQ (project.sequences[1].notes[0].velocity, 1);
    EXPECT_EQ (project.notesWithoutDuration, 1u);
    ASSERT_EQ (project.channels.size(), 5u);
    EXPECT_EQ (project.channels[0].name, "bass");
    EXPECT_EQ (project.channels[0].sequence, std::optional<std::size_t> (0));
    // Volume and pan are compared with a tolerance, since the stored form need not give exactly
    // 0.5. The conversion test for the same project takes the parsed volume for its expected text
    // for that reason.
    EXPECT_NEAR (project.channels[0].volume, 0.5, 1e-9);
    EXPECT_NEAR (project.channels[0].pan, 0.25, 1e-9);
    EXPECT_EQ (project.channels[1].sequence, std::optional<std::size_t> (1));
    EXPECT_EQ (project.channels[1].outputKind, 2);
    EXPECT_EQ (project.channels[1].destination, std::optional<std::size_t> (2));
    EXPECT_TRUE (project.channels[2].hasBusSlot);
    EXPECT_TRUE (project.channels[3].isMaster);
    EXPECT_FALSE (project.channels[3].hasPan);
    EXPECT_EQ (project.channels[4].destination, std::optional<std::size_t> (3));
    ASSERT_EQ (project.plugins.size(), 2u);
    EXPECT_EQ (project.plugins[0].pluginId, "builtin:digitalperformer:EQ  ");
    EXPECT_EQ (project.plugins[1].format, "vst3");
    EXPECT_EQ (project.plugins[1].stateLength, 3u);
    ASSERT_EQ (project.tempoMap.size(), 1u);
    EXPECT_EQ (project.tempoMap[0].bpm, 120.0);
    ASSERT_EQ (project.meterMap.size(), 2u);
    ASSERT_EQ (project.markers.size(), 2u);
    EXPECT_EQ (project.audioTrackNames.size(), 7u);
    ASSERT_EQ (project.audioEvents.size(), 2u);
    EXPECT_EQ (project.audioEvents[0].audioTrack, 6u);
    EXPECT_EQ (project.audioEvents[0].offset, 100u);
}

// Times come out in beats, 480 ticks each. Both audio clips last one second but differ in length:
// at time 0 the tempo is 120, two beats a second, giving duration 2; at time 4 it is 90, one and a
// half beats a second, giving 1.5.
TEST (DpConversion, TheClassicDocumentHasItsTracksClipsAndFindings)
{
    const auto conversion = convertDigitalPerformerProject (parsed (test::dpClassicProject()));
    ASSERT_TRUE (conversion.document.has_value());
    const auto& document = *conversion.document;
    EXPECT_EQ (elementTextOf (document, "Transport"),
               "Transport(){Tempo(unit=bpm,value=120)TimeSignature(numerator=4,denominator=4)}");
    EXPECT_EQ (elementTextOf (document, "Structure"),
               "Structure(){Track(id=dp_track_0,contentType=notes,name=Piano)"
               "Track(id=dp_audio_track_1,name=Audio 1,contentType=audio)}");
    EXPECT_EQ (elementTextOf (document, "Lanes"),
               "Lanes(){Clips(track=dp_track_0){Clip(time=0,duration=2){Notes(){"
               "Note(time=0,duration=1,channel=0,key=60,vel=" + formatAttributeNumber (100 / 127.0) + ")"
               "Note(time=1,duration=1,channel=0,key=64,vel=" + formatAttributeNumber (16 / 127.0) + ")}}}"
               "Clips(track=dp_audio_track_1){Clip(time=0,duration=2)Clip(time=4,duration=1.5)}}");
    EXPECT_EQ (elementTextOf (document, "TempoAutomation"),
               "TempoAutomation(timeUnit=beats){RealPoint(time=0,value=120,interpolation=hold)"
               "RealPoint(time=4,value=90,interpolation=hold)}");
    // A single meter point goes into Transport alone and makes no automation element. The tempo
    // has two points, so it gives both the Transport value and the automation above.
    EXPECT_EQ (elementTextOf (document, "TimeSignatureAutomation"), "missing");
    EXPECT_EQ (findingsOf (conversion.findings),
               "dp_abschnitte_unlesbar=1 dp_audio_soundbite_unlesbar=1 dp_noten_ohne_dauer=1 ");
    ASSERT_EQ (conversion.audioReferences.size(), 1u);
    // One file reference serves both clips of the one soundbite. Each pair holds 1 first, the
    // index of the audio track's lane, and then the clip's index within that lane, 0 or 1.
    EXPECT_EQ (conversion.audioReferences[0].uses,
               (std::vector<std::pair<std::uint64_t, std::uint64_t>> { { 1, 0 }, { 1, 1 } }));
}

// A channel linked to a sequence is nested in that sequence's track, as channels 0 and 1 are.
// Channels 2 to 4 stand directly under Structure, so the channel "Audio 1" is not joined to the
// audio track of the same name. The master has no Pan element because its hasPan is false.
TEST (DpConversion, ChannelsDevicesAndTimeSignaturesOfTheVersion12Document)
{
    const auto project = parsed (test::dpVersion12Project());
    const auto bassVolume = project.channels.at (0).volume;
    const auto conversion = convertDigitalPerformerProject (project);
    ASSERT_TRUE (conversion.document.has_value());
    const auto& document = *conversion.document;
    EXPECT_EQ (elementTextOf (document, "Structure"),
               "Structure(){Track(id=dp_track_0,contentType=notes,name=Bass MIDI){Channel(id=dp_channel_0){"
               "Pan(unit=normalized,value=0.25)Volume(unit=linear,value=" + formatAttributeNumber (bassVolume) + ")}}"
               "Track(id=dp_track_1,contentType=notes,name=Drums){Channel(id=dp_channel_1,destination=dp_channel_2){"
               "Pan(unit=normalized,value=0.5)Volume(unit=linear,value=1)}}"
               "Track(id=dp_audio_track_6,name=Audio 1,contentType=audio)"
               "Channel(id=dp_channel_2,name=Bus 1){Pan(unit=normalized,value=0.5)Volume(unit=linear,value=1)}"
               "Channel(id=dp_channel_3,name=Master Out,role=master){Volume(unit=linear,value=1)}"
               "Channel(id=dp_channel_4,name=Audio 1,destination=dp_channel_3){Pan(unit=normalized,value=0.5)"
               "Volume(unit=linear,value=1)}}");
    EXPECT_EQ (elementTextOf (document, "TimeSignatureAutomation"),
               "TimeSignatureAutomation(timeUnit=beats){TimeSignaturePoint(time=0,numerator=4,denominator=4)"
               "TimeSignaturePoint(time=4,numerator=3,denominator=4)}");
    EXPECT_EQ (elementTextOf (document, "Markers"), "Markers(){Marker(time=0,name=Intro)Marker(time=8,name=Verse)}");
    // Here the roles are reversed against the classic document: one tempo point leaves no tempo
    // automation, while two meter points do give an automation element.
    EXPECT_EQ (elementTextOf (document, "TempoAutomation"), "missing");
    EXPECT_EQ (findingsOf (conversion.findings), "dp_noten_ohne_dauer=1 ");

    ASSERT_EQ (conversion.devices.size(), 2u);
    EXPECT_EQ (conversion.devices[0].track, std::optional<std::string> ("dp_track_0"));
    EXPECT_EQ (conversion.devices[0].role, std::optional<std::string> ("instrument"));
    EXPECT_EQ (conversion.devices[0].format, "builtin");
    // A device on a channel outside the tracks has no track id and is placed by its channel's name
    // instead, here the master's.
    EXPECT_FALSE (conversion.devices[1].track.has_value());
    EXPECT_EQ (conversion.devices[1].channel, "Master Out");
    EXPECT_EQ (conversion.devices[1].slot, std::optional<std::int32_t> (1));
    EXPECT_EQ (conversion.devices[1].role, std::optional<std::string> ("audioFX"));
}

// The walk uses up the seconds segment by segment at 480 ticks a beat. In the second case 120 bpm
// covers 960 ticks a second, so two seconds reach 1920; the third second runs at 60 bpm and adds
// 480, giving 2400. The third case starts at 2000, past the change, and gets 480 for its one
// second.
TEST (DpConversion, TicksAfterSecondsFollowTheTempoMap)
{
    struct Case
    {
        double start;
        double seconds;
        std::vector<DpTempoPoint> map;
        std::optional<double> ticks;
    };
    const Case cases[] = {
        { 0, 2, { { 0, 120 } }, 1920.0 },
        { 0, 3, { { 0, 120 }, { 1920, 60 } }, 2400.0 },
        { 2000, 1, { { 0, 120 }, { 1920, 60 } }, 2480.0 },
        { 0, 1, { { 480, 120 } }, std::nullopt },
        { 0, 3, { { 0, 120 }, { 1920, 19.5 } }, std::nullopt },
        { 0, 3, { { 0, 1000 } }, std::nullopt },
        { -1, 1, { { 0, 120 } }, std::nullopt },
        { 0, NAN, { { 0, 120 } }, std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ (dpTicksAfterSeconds (c.start, c.seconds, c.map), c.ticks) << c.start << " " << c.seconds;
}

// An "aumu" type in the id makes an instrument whatever the slot or channel. The other formats
// depend on their place: slot 0 on a sequence channel is an instrument, a later slot there an
// effect, and slot 0 on a bus an effect. A plain channel or a null pointer leaves the role open.
TEST (DpConversion, DeviceRolesFollowTheChannel)
{
    DpChannel sequenceChannel;
    sequenceChannel.sequence = 3;
    DpChannel bus;
    bus.hasBusSlot = true;
    DpChannel plain;
    struct Case
    {
        std::string format;
        std::string id;
        std::uint32_t slot;
        const DpChannel* channel;
        std::optional<std::string> role;
    };
    const Case cases[] = {
        { "au", "au:aumu:abcd:efgh", 2, &bus, "instrument" },
        { "vst3", "vst3:00", 2, &sequenceChannel, "audioFX" },
        { "vst3", "vst3:00", 0, &sequenceChannel, "instrument" },
        { "vst2", "vst2:1", 0, &bus, "audioFX" },
        { "vst2", "vst2:1", 0, &plain, std::nullopt },
        { "vst2", "vst2:1", 0, nullptr, std::nullopt },
    };
    for (const auto& c : cases)
    {
        DpPlugin plugin;
        plugin.format = c.format;
        plugin.pluginId = c.id;
        plugin.slot = c.slot;
        EXPECT_EQ (dpDeviceRole (plugin, c.channel), c.role) << c.format << " " << c.slot;
    }
}

// Tempo, markers and a sequence without notes do not count as content. The import turns this
// missing document into its "cannot be converted" error, which FailuresHaveTheirTexts checks.
TEST (DpConversion, AProjectWithoutNotesOrAudioGivesNoDocument)
{
    DigitalPerformerProject project;
    project.tempoMap.push_back ({ 0, 120 });
    project.markers.push_back ({ 0, "A" });
    project.sequences.push_back ({ 0, "Empty", {} });
    EXPECT_FALSE (convertDigitalPerformerProject (project).document.has_value());
}

struct ProjectFolder
{
    test::TempFolder temp;

    // Returning the file lets a test write a project and import it in one expression. The
    // temporary folder belongs to this struct, so the struct must outlive the use of those files.
    juce::File write (const juce::String& path, const std::string& bytes) const
    {
        const auto file = temp.file (path);
        EXPECT_TRUE (test::writeText (file, bytes));
        return file;
    }
};

// The classic project gives three clips, one of notes and two of audio, and version 12 gives four,
// two of each. Only the channels standing outside a track are counted in the project's own list,
// so version 12 has three here although the parser reads five.
TEST (DpImport, BothLayoutsImportWithTheirCounts)
{
    ProjectFolder folder;
    folder.write ("Song/Audio Files/kick.wav", test::wavFile (44100, 1, 44100));
    const auto classic = importFile (folder.write ("Song/Song.perf", test::dpClassicProject()));
    ASSERT_TRUE (classic.error.isEmpty()) << classic.error;
    const auto& project = classic.project;
    EXPECT_EQ (project.sourceFormat, "digitalperformer");
    EXPECT_EQ (project.tracks.size(), 2u);
    EXPECT_EQ (project.clips.size(), 3u);
    EXPECT_EQ (noteCount (project), 2u);
    EXPECT_EQ (project.tempo, std::optional<std::string> ("120"));
    ASSERT_EQ (project.sampleAnalyses.size(), 1u);
    EXPECT_TRUE (project.sampleAnalyses[0].headerDuration.known);
    EXPECT_TRUE (project.importFindings.find ("md_audio_ohne_datei") == std::string::npos) << project.importFindings;
    // Comparing the two positions checks the order of the findings. If the first code were absent,
    // find would return npos, the largest value, and the check would fail.
    EXPECT_LT (project.importFindings.find ("dp_abschnitte_unlesbar"), project.importFindings.find ("dp_noten_ohne_dauer"));

    folder.write ("V12/Audio Files/loop.wav", test::wavFile (48000, 2, 48000));
    const auto v12 = importFile (folder.write ("V12/Song.dpdoc", test::dpVersion12Project()));
    ASSERT_TRUE (v12.error.isEmpty()) << v12.error;
    EXPECT_EQ (v12.project.tracks.size(), 3u);
    EXPECT_EQ (v12.project.channels.size(), 3u);
    EXPECT_EQ (v12.project.markers.size(), 2u);
    EXPECT_EQ (noteCount (v12.project), 4u);
    EXPECT_EQ (v12.project.clips.size(), 4u);
    ASSERT_EQ (v12.project.devices.size(), 2u);
    EXPECT_EQ (v12.project.devices[1].name, "Compressor");
}

TEST (DpImport, AudioFilesAreFoundBesideAutosavesAndWithoutRegardToCase)
{
    struct Case
    {
        const char* audio;
        const char* project;
        bool found;
    };
    const Case cases[] = {
        { "A/Audio Files/kick.wav", "A/Song.perf", true },
        { "B/Audio Files/kick.wav", "B/Autosaves/Song.perf", true },
        { "C/audio files/KICK.wav", "C/Song.perf", true },
        { "D/Audio Files/kick.wav", "D/autosaves/Song.perf", true },
        { "E/Other/kick.wav", "E/Song.perf", false },
    };
    for (const auto& c : cases)
    {
        // A fresh folder for each case keeps the wav file of one case from being found by another.
        ProjectFolder folder;
        folder.write (c.audio, test::wavFile (100, 1, 44100));
        const auto result = importFile (folder.write (c.project, test::dpClassicProject()));
        ASSERT_TRUE (result.error.isEmpty()) << result.error;
        EXPECT_EQ (result.project.importFindings.find ("md_audio_ohne_datei") == std::string::npos, c.found)
            << c.project << " " << result.project.importFindings;
    }

    // A soundbite file name that would lead out of the folder is never looked up.
    ProjectFolder folder;
    folder.write ("Audio Files/../outside.wav", test::wavFile (100, 1, 44100));
    folder.write ("outside.wav", test::wavFile (100, 1, 44100));
    const auto result = importFile (folder.write ("Song.perf", test::dpClassicProject ("../outside.wav")));
    ASSERT_TRUE (result.error.isEmpty()) << result.error;
    // The wav file does exist at the place the name leads to, so the finding comes from the
    // refused name and not from an absent file. The detail is 2 because both audio events use the
    // one soundbite: uses are counted, not files.
    EXPECT_NE (result.project.importFindings.find ("\"md_audio_ohne_datei\",\"detail\":\"2\""), std::string::npos)
        << result.project.importFindings;
}

// The first two texts come from the parser, which checks the signature before the length: nine
// bytes fail as no project, while eleven with a good signature are too short. The third file
// parses, but the converter finds nothing in it, so its text begins differently.
TEST (DpImport, FailuresHaveTheirTexts)
{
    ProjectFolder folder;
    auto nine = test::dpPrefix (0xD5).substr (0, 9);
    EXPECT_EQ (importFile (folder.write ("short.perf", nine)).error,
               "Digital Performer file not readable: Not a Digital Performer project");
    EXPECT_EQ (importFile (folder.write ("eleven.perf", test::dpPrefix (0xD5) + "x")).error,
               "Digital Performer file not readable: Digital Performer file is too short");
    test::DpBytesWriter empty;
    empty.raw (test::dpPrefix (0xDE)).padTo (200);
    const auto failed = importFile (folder.write ("empty.perf", empty.bytes));
    EXPECT_EQ (failed.error, "Digital Performer cannot be converted: the project has no readable notes or audio clips");
    EXPECT_TRUE (failed.project.tracks.empty());
}

TEST (DpParser, OverlappingChunkListsEndWithinTheWorkBudget)
{
    // Twenty thousand list headers, each of whose 65535 entries runs over all
    // the headers after it: read in full they would keep about 600 million
    // entries.
    test::DpBytesWriter file;
    file.raw (test::dpPrefix (0xD4));
    for (int i = 0; i < 20000; ++i)
    {
        // The start of the unit is kept so that padding makes each one exactly 63 bytes long,
        // which puts about 1.26 million bytes in the file.
        const auto unit = file.size();
        file.zeros (12).u8 (0x02).zeros (16).raw (std::string ("\0\x01\0\0\0\0\0\0\x01", 9));
        file.u32 (0).u16 (0).u16 (0xFFFF).padTo (unit + 63, '\0');
    }
    // Running out of budget is not a parse error: parsed still expects a project, and the loss
    // shows only in the count of unreadable sections.
    const auto project = parsed (file.bytes);
    EXPECT_TRUE (project.sequences.empty());
    EXPECT_GE (project.unreadableSections, 1u);
}

} // namespace
} // namespace sarnik
