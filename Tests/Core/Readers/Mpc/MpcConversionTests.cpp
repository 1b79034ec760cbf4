// The MPC 2 conversion on projects built from the file layouts: tracks,
// scenes, the song's arrangement, the transport, the audio clips and the
// findings of what is left out.

#include "Core/Readers/Mpc/MpcConversion.h"

#include "Support/MpcFiles.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
using namespace test;

// Writes the described project as the XML and sequence files of an MPC 2 project and reads the XML
// back with the real readers, so that the conversion gets what it would get from disk. The
// readers' results are used unchecked, so a test project must be one they accept.
MpcProjectInput inputOf (const MpcTestProject& project)
{
    const auto xml = mpcProjectXml (project);
    const auto list = mpcSequenceListXml (project);
    MpcProjectInput input;
    input.file = *readMpcProjectXml (xml.data(), xml.size()).project;
    // Kept in a variable because the sequences and the songs are both taken from it.
    auto read = readMpcSequenceList (list.data(), list.size());
    input.sequences = read.list->sequences;
    input.songs = read.list->songs;
    for (const auto& sequence : project.sequences)
        input.sequenceFiles[sequence.number] = mpcSequenceFile (sequence);
    // Never opened: the conversion joins sample paths to it and asks the lookup, which is why
    // expected paths start with /music/Beat.
    input.projectFolder = "/music/Beat";
    return input;
}

/** Every sample of 1 s at 44.1 kHz, stereo. */
AudioHeaderLookup oneSecond (std::string&)
{
    AudioHeader header;
    // 44100 frames at 44100 per second are 1 s, or two quarter notes at 120 BPM. The audio lengths
    // expected below rest on this.
    header.frames = 44100;
    header.sampleRate = 44100;
    header.channels = 2;
    return {true, header};
}

// A missing element fails the test by name and yields an empty node, so the checks after it still
// run.
const XmlNode& child (const XmlNode& node, const char* name)
{
    const auto* found = findChild (node, name);
    static const XmlNode none;
    EXPECT_NE (found, nullptr) << name << " in " << node.name;
    return found != nullptr ? *found : none;
}

std::string attribute (const XmlNode& node, const char* name)
{
    const auto* value = findAttribute (node, name);
    return value != nullptr ? *value : "<none>";
}

// Code, detail and count of each finding on its own line, in order, with "-" for no count.
std::string findingsText (const std::vector<ImportFinding>& findings)
{
    std::string out;
    for (const auto& f : findings)
        out += f.code + "|" + f.detail + "|" + (f.count ? std::to_string (*f.count) : "-") + "\n";
    return out;
}

// Follows the band project into the three forms it takes: the tracks, a scene for each sequence,
// and the song's sequences laid out one after the other.
TEST (MpcConversion, theBandProjectGivesTracksScenesAndTheSong)
{
    const auto output = convertMpcProject (inputOf (mpcBandProject()), oneSecond);
    ASSERT_TRUE (output.document.has_value());
    const auto& project = *output.document;
    EXPECT_EQ (attribute (child (project, "Application"), "name"), "MPC");
    EXPECT_EQ (attribute (child (project, "Application"), "version"), "2.11");

    const auto& transport = child (project, "Transport");
    EXPECT_EQ (attribute (child (transport, "Tempo"), "value"), "120");
    EXPECT_EQ (attribute (child (transport, "TimeSignature"), "numerator"), "4");

    // Sequence 2's "Beat" shares the drums' key and takes the first name.
    const auto& structure = child (project, "Structure");
    // Tracks are shared across sequences by their key, so there are fewer of them than track
    // entries in the two files.
    ASSERT_EQ (structure.children.size(), 3u);
    EXPECT_EQ (attribute (structure.children[0], "name"), "Drums");
    EXPECT_EQ (attribute (structure.children[1], "id"), "mpc_track_1");
    EXPECT_EQ (attribute (structure.children[2], "contentType"), "audio");

    const auto& scenes = child (project, "Scenes");
    ASSERT_EQ (scenes.children.size(), 2u);
    EXPECT_EQ (attribute (scenes.children[0], "id"), "mpc_scene_1");
    EXPECT_EQ (attribute (scenes.children[1], "name"), "Chorus");
    const auto& slots = child (scenes.children[0], "Lanes").children;
    ASSERT_EQ (slots.size(), 3u);
    // Made of the scene's number and the track's index.
    EXPECT_EQ (attribute (slots[1], "id"), "mpc_scene_1_1");
    const auto& sceneClip = child (slots[1], "Clip");
    EXPECT_EQ (attribute (sceneClip, "duration"), "8");
    const auto& note = child (child (sceneClip, "Notes"), "Note");
    // A quarter of a beat after the start of the sequence. Scene notes count from there, and
    // arrangement notes from the start of their clip.
    EXPECT_EQ (attribute (note, "time"), "0.25");
    EXPECT_EQ (attribute (note, "duration"), "0.5");
    EXPECT_EQ (attribute (note, "key"), "60");

    // Audio in a scene: the region's clip within the slot's clip, length trusted.
    const auto& region = child (child (child (slots[2], "Clip"), "Clips"), "Clip");
    // Counts from the start of the slot's clip, which is why the same region stands at 10 in the
    // second pass of the song below.
    EXPECT_EQ (attribute (region, "time"), "2");
    // Two quarter notes at 120 BPM are 1 s, just as long as the sample the lookup reports. Because
    // the two agree, the length is written.
    EXPECT_EQ (attribute (region, "duration"), "2");
    EXPECT_EQ (attribute (child (child (region, "Audio"), "File"), "path"), "/music/Beat/Samples/Loop.wav");

    // Sequence 1 twice, then sequence 2.
    const auto& arrangement = child (project, "Arrangement");
    const auto& lanes = child (arrangement, "Lanes");
    ASSERT_EQ (lanes.children.size(), 3u);
    const auto& drums = lanes.children[0].children;
    // One clip for each pass: sequence 1 played twice and sequence 2 once.
    ASSERT_EQ (drums.size(), 3u);
    EXPECT_EQ (attribute (drums[0], "time"), "0");
    EXPECT_EQ (attribute (drums[1], "time"), "8");
    // Two passes of 8 quarter notes come before it.
    EXPECT_EQ (attribute (drums[2], "time"), "16");
    EXPECT_EQ (attribute (drums[2], "name"), "Chorus");
    EXPECT_EQ (attribute (drums[2], "duration"), "8");
    EXPECT_EQ (attribute (child (child (drums[0], "Notes"), "Note"), "vel"), "1");
    // Audio lies in the lane directly, without a clip around it, so its time is that of the song:
    // 8 for the first pass plus 2 within the sequence.
    EXPECT_EQ (attribute (lanes.children[2].children[1], "time"), "10");
    // 120 and 150 bpm under one song, without master tempo.
    EXPECT_NE (findChild (arrangement, "TempoAutomation"), nullptr);

    EXPECT_EQ (findingsText (output.findings), "mpc_tempo_je_sequenz|120 BPM, 150 BPM|2\n");
    // References are made for samples the lookup does not find, and this one finds all.
    EXPECT_TRUE (output.fileReferences.empty());
}

// Each case changes one thing in a project that otherwise gives no finding, so the expected text
// is due to that change.
TEST (MpcConversion, findingsTellWhatIsLeftOut)
{
    struct Case
    {
        const char* what;
        std::function<void (MpcTestProject&)> change;
        std::string findings;
        // Whether the song is still laid out. A song that cannot be read costs the arrangement and
        // nothing else.
        bool arrangement;
    };
    // 500000 microseconds per quarter note are 120 BPM, the tempo of sequence 1. This takes away
    // the tempo finding the band project would bring to every case. The last track of the first
    // sequence goes as well.
    const auto base = []
    {
        auto project = mpcBandProject();
        project.sequences[1].tempoMicroseconds = 500000;
        project.sequences[0].tracks.pop_back();
        return project;
    };
    // A song step is a sequence's place and its repeats, so 0 repeats or place 5 spoils the whole
    // song. Without a bar count the next step has no start, which spoils it too. Of three further
    // songs the one without steps is not counted. An active sequence without content is reported,
    // an inactive one is not. 400000 microseconds are 150 BPM.
    const Case cases[] = {
        {"nothing left out", [] (MpcTestProject&) {}, "", true},
        {"version 2.10", [] (MpcTestProject& p) { p.fileVersion = "2.10"; }, "mpc_version_unbekannt|2.10|1\n", true},
        {"no version", [] (MpcTestProject& p) { p.fileVersion = ""; }, "mpc_version_unbekannt|?|1\n", true},
        {"master tempo 0", [] (MpcTestProject& p) { p.masterTempoEnabled = "1"; p.masterTempoValue = "0"; },
         "mpc_mastertempo_unbekannt|Wert 0|1\n", true},
        {"master tempo beyond plain numbers", [] (MpcTestProject& p) { p.masterTempoEnabled = "1"; p.masterTempoValue = "1e300"; },
         "mpc_mastertempo_unbekannt|Wert 1e300|1\n", true},
        {"switch yes", [] (MpcTestProject& p) { p.masterTempoEnabled = "yes"; }, "mpc_mastertempo_unbekannt|Schalter yes|1\n", true},
        {"first step repeats 0", [] (MpcTestProject& p) { p.songs[0].steps[0].second = 0; },
         "mpc_song_nicht_lesbar|Song Song01|1\n", false},
        {"step names no sequence", [] (MpcTestProject& p) { p.songs[0].steps[1].first = 5; },
         "mpc_song_nicht_lesbar|Song Song01|1\n", false},
        {"bar count unknown", [] (MpcTestProject& p) { p.sequences[1].bars = 0; },
         "mpc_sequenzlaenge_unbekannt|1 Sequenzen|1\nmpc_song_nicht_lesbar|Song Song01|1\n", false},
        {"further songs", [] (MpcTestProject& p) { p.songs.push_back ({"B", "", {{0, 1}}}); p.songs.push_back ({"C", "", {}}); p.songs.push_back ({"D", "", {{1, 1}}}); },
         "mpc_weitere_songs|2 Songs|2\n", true},
        {"tempo ignored", [] (MpcTestProject& p) { p.songs[0].tempoIgnore = "True"; p.sequences[1].tempoMicroseconds = 400000; },
         "mpc_song_tempoignore_ungeprueft|Song Song01|1\nmpc_tempo_je_sequenz|120 BPM, 150 BPM|2\n", true},
        {"metres differ", [] (MpcTestProject& p) { p.sequences[1].numerator = 3; },
         "mpc_tempo_je_sequenz|3/4, 4/4|2\n", true},
        {"inactive and without content", [] (MpcTestProject& p) { p.sequences.push_back ({}); p.sequences.back().number = 3; p.sequences.push_back ({}); p.sequences.back().number = 4; p.sequences.back().active = false; },
         "mpc_sequenzen_ohne_inhalt|1 Sequenzen|1\n", true},
    };
    for (const auto& c : cases)
    {
        // Built anew each time, so no change reaches the next case.
        auto project = base();
        c.change (project);
        const auto output = convertMpcProject (inputOf (project), oneSecond);
        EXPECT_EQ (findingsText (output.findings), c.findings) << c.what;
        EXPECT_EQ (findChild (*output.document, "Arrangement") != nullptr, c.arrangement) << c.what;
        // The scenes come from the sequences and do not depend on the song, so they must be there
        // in every case.
        EXPECT_NE (findChild (*output.document, "Scenes"), nullptr) << c.what;
    }
}

// Adds sequences that are listed as active but have no usable file, and checks that they are
// counted by reason and leave the good ones alone.
TEST (MpcConversion, sequenceFilesMissingOrUnreadableAreCounted)
{
    auto project = mpcBandProject();
    project.sequences[1].tempoMicroseconds = 500000;
    auto input = inputOf (project);
    // Listed 3, 1: the numbers decide the order.
    std::swap (input.sequences[0], input.sequences[1]);
    // Number 7 has neither a file nor a mark, so it is missing. Number 8 is marked unreadable
    // before the conversion starts.
    input.sequences.push_back ({7, true, "Gone"});
    input.sequences.push_back ({8, true, "Cut"});
    input.sequences.push_back ({9, true, "Broken"});
    input.unreadableSequenceNumbers.insert (8);
    // Just the four letters that open a MIDI file. The bytes are there and turn out unreadable
    // during the conversion, so 9 is counted together with 8.
    input.sequenceFiles[9] = {'M', 'T', 'h', 'd'};
    const auto output = convertMpcProject (input, oneSecond);
    EXPECT_EQ (findingsText (output.findings), "mpc_sequenzdatei_fehlt|1 aktive Sequenzen|1\n"
                                               "mpc_sequenzdatei_unlesbar|2 aktive Sequenzen|2\n");
    const auto& scenes = child (*output.document, "Scenes");
    ASSERT_EQ (scenes.children.size(), 2u);
    // Ids come from the sequence number and not from the place in the list, which was swapped
    // above.
    EXPECT_EQ (attribute (scenes.children[0], "id"), "mpc_scene_1");

    // No active sequence at all: Application, Transport and Structure only.
    for (auto& sequence : input.sequences)
        sequence.active = false;
    // The song has to go too, as its steps would name sequences that are no longer active.
    input.songs.clear();
    const auto empty = convertMpcProject (input, oneSecond);
    // The fixed elements are written even when empty, whereas "Scenes" and "Arrangement" appear
    // only with content.
    ASSERT_EQ (empty.document->children.size(), 3u);
    EXPECT_TRUE (empty.document->children[1].children.empty());
    EXPECT_TRUE (empty.document->children[2].children.empty());
}

// Two lines in a song can ask for millions of clips, so the budget has to stop the layout while it
// runs and not after.
TEST (MpcConversion, aSongBeyondTheBudgetIsDroppedWhileItIsLaidOut)
{
    auto project = mpcBandProject();
    // Each step is a sequence and its repeats, together 1,999,998 passes.
    project.songs[0].steps = {{0, 999999}, {1, 999999}};
    const auto output = convertMpcProject (inputOf (project), oneSecond);
    EXPECT_EQ (findChild (*output.document, "Arrangement"), nullptr);
    // Searches for this one line, since findings on other matters are not the subject here.
    EXPECT_NE (findingsText (output.findings).find ("mpc_song_nicht_lesbar|Song Song01|1\n"), std::string::npos);

    // Within a small budget the same song of two steps fits.
    ImportBudget small;
    // Room enough for the three passes of the short song below.
    small.clips = 40;
    project.songs[0].steps = {{0, 2}, {1, 1}};
    // The result is a temporary that lives to the end of the statement, so the found node is
    // compared with null at once and not kept.
    EXPECT_NE (findChild (*convertMpcProject (inputOf (project), oneSecond, small).document, "Arrangement"), nullptr);
    // Two passes of sequence 1 with its three tracks are already six clips, and the drums of
    // sequence 2 are one more, so the song goes as a whole.
    small.clips = 6;
    EXPECT_EQ (findChild (*convertMpcProject (inputOf (project), oneSecond, small).document, "Arrangement"), nullptr);
}

// Makes audio clips one at a time from a single context, which remembers the samples already
// looked up and gathers references and counts for the findings at the end.
TEST (MpcConversion, audioClipsFindTheirSampleOnceAndTrustOnlyAnAgreeingLength)
{
    // The paths come with a backslash, with "./" and with two files called Hat in different
    // folders, since a region names its sample by the bare stem.
    const std::vector<std::string> files{"Samples\\Kick.wav", "./Snare.wav", "a/Hat.wav", "b/Hat.wav"};
    int asked = 0;
    bool found = true;
    MpcAudioClipContext context (files, "/F", [&] (std::string& path)
    {
        ++asked;
        auto answer = oneSecond (path);
        // Kick exists and Snare does not. A file that is not there has no header either, so the
        // answer loses it.
        answer.fileExists = found && path != "/F/Snare.wav";
        if (!answer.fileExists)
            answer.header.reset();
        return answer;
    });
    struct Case
    {
        const char* what;
        MpcTestRegion region;
        double offset;
        // All attributes in the order written, so an absent duration shows as a gap in the text.
        std::string attributes;
        bool audio;
    };
    // At 120 BPM 960 ticks are 0.5 s, or 22050 frames, and a difference of up to two ticks is
    // accepted: 962 passes and gives 962 / 960, 963 does not. A range ending at 44101 lies past
    // the 44100 frames and costs the duration although its length agrees. "kick" and "Hat" match
    // no single file and get no audio.
    const Case cases[] = {
        {"trusted", {960, "Kick", 960, 0, 22050}, 4.0, "time=5 duration=1 contentTimeUnit=seconds name=Kick", true},
        {"two ticks off", {0, "Kick", 962, 0, 22050}, 0.0, "time=0 duration=1.0020833333333334 contentTimeUnit=seconds name=Kick", true},
        {"three ticks off", {0, "Kick", 963, 0, 22050}, 0.0, "time=0 contentTimeUnit=seconds name=Kick", true},
        {"starts later", {0, "Kick", 960, 22050, 44100}, 0.0, "time=0 duration=1 contentTimeUnit=seconds name=Kick playStart=0.5", true},
        {"past the frames", {0, "Kick", 960, 22050, 44101}, 0.0, "time=0 contentTimeUnit=seconds name=Kick", true},
        {"other case", {0, "kick", 960, 0, 22050}, 0.0, "time=0 contentTimeUnit=seconds name=kick", false},
        {"two files of one stem", {0, "Hat", 960, 0, 22050}, 0.0, "time=0 contentTimeUnit=seconds name=Hat", false},
        {"not found", {480, "Snare", 960, 0, 22050}, 0.0, "time=0.5 contentTimeUnit=seconds name=Snare", false},
    };
    for (const auto& c : cases)
    {
        MpcAudioEvent event{c.region.time, c.region.sample, c.region.lengthTicks, (std::int64_t) c.region.start,
                            (std::int64_t) c.region.end};
        // The arguments after the event are the offset in quarter notes, the ticks per quarter
        // note, the tempo, and the ids of the track and the slot. Offset 4 and time 960 give time
        // 5 in the first case.
        const auto clip = makeMpcAudioClip (context, event, c.offset, 960, 120.0, "mpc_track_0", "");
        std::string text;
        for (const auto& [name, value] : clip.attributes)
            text += (text.empty() ? "" : " ") + name + "=" + value;
        EXPECT_EQ (text, c.attributes) << c.what;
        EXPECT_EQ (findChild (clip, "Audio") != nullptr, c.audio) << c.what;
    }
    // Five cases use Kick and ask for it once, and Snare is the second question. The names without
    // a single match are not looked up.
    EXPECT_EQ (asked, 2);
    // A reference needs a path that could be searched for, so "kick" and "Hat" leave none.
    ASSERT_EQ (context.references.size(), 1u);
    EXPECT_EQ (context.references[0].path, "/F/Snare.wav");
    EXPECT_EQ (context.references[0].trackId, "mpc_track_0");
    EXPECT_EQ (context.references[0].time, "0.5");
    // The text as the project's file list has it, beside the joined path above.
    EXPECT_EQ (context.references[0].lookupPath, "./Snare.wav");

    // Without a tempo the length is never trusted, the audio still there.
    const auto untimed = makeMpcAudioClip (context, {0, "Kick", 960, 0, 22050}, 0.0, 960, std::nullopt, "", "s_0");
    // Ticks cannot be turned into seconds without a tempo, so there is nothing to compare the
    // frames with.
    EXPECT_EQ (findAttribute (untimed, "duration"), nullptr);
    EXPECT_NE (findChild (untimed, "Audio"), nullptr);
    std::vector<ImportFinding> findings;
    reportMpcAudioFindings (context, findings);
    // Without a source are "kick", "Hat" and Snare. Without a length are these three, the one
    // three ticks off, the one past the frames and the one without tempo.
    EXPECT_EQ (findingsText (findings), "mpc_audio_ohne_tonquelle|3 Audio-Clips|3\n"
                                        "mpc_audioclip_laenge_unbekannt|6 Audio-Clips|6\n");

    // Both kinds of slash end a folder, and only the last dot starts the extension. A name that is
    // nothing but an extension has an empty stem.
    EXPECT_EQ (mpcFileStem ("a\\b/Kick.one.wav"), "Kick.one");
    EXPECT_EQ (mpcFileStem (".wav"), "");
    EXPECT_EQ (mpcFileStem ("Kick"), "Kick");
    // Backslashes become slashes and a leading "./" is dropped, so one file has one path. The
    // slash is put in even after an empty folder.
    EXPECT_EQ (joinSamplePath ("Samples\\Kick.wav", "F"), "F/Samples/Kick.wav");
    EXPECT_EQ (joinSamplePath ("./Kick.wav", "F"), "F/Kick.wav");
    EXPECT_EQ (joinSamplePath ("Kick.wav", ""), "/Kick.wav");
}

} // namespace
} // namespace sarnik

namespace sarnik
{
namespace
{
using namespace test;

// Missing parts are written as "-", so a sample without a low and a high key ends in three dashes.
std::string sampleText (const InstrumentSample& s)
{
    return s.path + " " + s.track.value_or ("-") + " " + s.device + " " + s.part + " " +
           (s.keyLow ? std::to_string (*s.keyLow) : "-") + "-" + (s.keyHigh ? std::to_string (*s.keyHigh) : "-");
}

// The band project with its own file list and the given program files, keyed by file name. In the
// list Kick, Snare and Pad are clear names, Hat stands for two files, and Gone is listed but not
// found by allButGone.
MpcProjectInput programProject (const std::map<std::string, std::string>& programs)
{
    auto project = mpcBandProject();
    project.fileList = {"Samples\\Loop.wav", "Kick.wav", "./Snare.wav", "Keys/Pad.wav", "Hat.wav", "Old/Hat.aif",
                        "Gone.wav"};
    // The file list must be set before this call, which writes it into the project's XML.
    auto input = inputOf (project);
    for (const auto& [name, xml] : programs)
        input.programFiles[name] = Bytes (xml.begin(), xml.end());
    return input;
}

// One listed file is reported as not there. Only fileExists says so, since the header stays
// filled.
AudioHeaderLookup allButGone (std::string& path)
{
    auto answer = oneSecond (path);
    answer.fileExists = path != "/music/Beat/Gone.wav";
    return answer;
}

// Follows program layers to samples: the file stem names the program, the program's name leads to
// the tracks that play it, and each layer name has to match one listed file.
TEST (MpcConversion, programLayersBecomeInstrumentSamplesOfTheirTracks)
{
    // Kick twice on pad 1 gives one sample. A pad's number is compared as text, so "02" gives pad
    // 2 no note, and 128 is no valid key for pad 3. Gone is used by two pads.
    const auto kit = mpcProgramXml ("Kit", "Drum",
                                    mpcInstrumentXml (1, {"Kick", "Kick"}) + mpcInstrumentXml (2, {"Snare", "Hat", "Nothing"}) +
                                        mpcInstrumentXml (3, {"Kick", "Gone"}) + mpcInstrumentXml (4, {"Gone"}),
                                    "<PadNoteMap><PadNote number=\"1\"><Note>36</Note></PadNote>"
                                    "<PadNote number=\"02\"><Note>38</Note></PadNote>"
                                    "<PadNote number=\"3\"><Note>128</Note></PadNote></PadNoteMap>");
    // "048" is read as 48. In the second instrument the low key lies above the high one, so the
    // sample is kept without a range.
    const auto piano = mpcProgramXml ("Piano", "Keygroup",
                                      mpcInstrumentXml (1, {"Pad"}, "<LowNote>048</LowNote><HighNote>72</HighNote>") +
                                          mpcInstrumentXml (2, {"Pad"}, "<LowNote>72</LowNote><HighNote>48</HighNote>"));
    // The plugin program is readable but gives no samples and no finding. The last two cannot be
    // read as programs and make the count of 2.
    const auto output = convertMpcProject (
        programProject ({{"Kit.xpm", kit},
                         {"Piano.xpm", piano},
                         {"Synth.xpm", mpcProgramXml ("Synth", "Plugin", mpcInstrumentXml (1, {"Kick"}))},
                         {"Broken.xpm", "<Program/>"},
                         {"Text.xpm", "not xml"}}),
        allButGone);

    std::vector<std::string> samples;
    for (const auto& sample : output.instrumentSamples)
        samples.push_back (sampleText (sample));
    // The kit plays on the drum track only; its pad 2 has no note of its number text.
    const std::vector<std::string> expected{
        "/music/Beat/Kick.wav mpc_track_0 mpc_pad 1 36-36",     "/music/Beat/Snare.wav mpc_track_0 mpc_pad 2 ---",
        "/music/Beat/Kick.wav mpc_track_0 mpc_pad 3 ---",       "/music/Beat/Keys/Pad.wav mpc_track_1 mpc_keygroup 1 48-72",
        "/music/Beat/Keys/Pad.wav mpc_track_1 mpc_keygroup 2 ---",
    };
    EXPECT_EQ (samples, expected);
    // Both pads that use Gone share one reference, since it stands for the file and not for its
    // uses.
    ASSERT_EQ (output.fileReferences.size(), 1u);
    EXPECT_EQ (output.fileReferences[0].path, "/music/Beat/Gone.wav");
    EXPECT_EQ (output.fileReferences[0].lookupPath, "Gone.wav");
    // A program's file belongs to no place on a track, unlike the reference of an audio clip.
    EXPECT_TRUE (output.fileReferences[0].trackId.empty());
    // Hat names two files, Nothing none.
    EXPECT_NE (findingsText (output.findings).find ("mpc_programm_unlesbar|2 Programme|2\nmpc_samplename_unlesbar|2 Samples|2\n"),
               std::string::npos)
        << findingsText (output.findings);
}

// If program and track cannot be brought together beyond doubt, the samples are still given, just
// without a track.
TEST (MpcConversion, programsWithoutTracksOfTheirOwnGiveSamplesWithoutTrack)
{
    struct Case
    {
        const char* what;
        std::map<std::string, std::string> programs;
        std::vector<std::string> samples;
    };
    // No pad map is written, so pad 1 has no note and the expected text ends in three dashes.
    const auto kit = [] (const char* name) { return mpcProgramXml (name, "Drum", mpcInstrumentXml (1, {"Kick"})); };
    // Two programs both called Kit leave open which one the track plays, and each gives its own
    // sample. In the second case the file kit.xpm holds a program called Kit, and the differing
    // case is enough to part them.
    const Case cases[] = {
        {"two files of one name", {{"Kit.xpm", kit ("Kit")}, {"Kit 2.xpm", kit ("Kit")}},
         {"/music/Beat/Kick.wav - mpc_pad 1 ---", "/music/Beat/Kick.wav - mpc_pad 1 ---"}},
        {"file name of another case", {{"kit.xpm", kit ("Kit")}}, {"/music/Beat/Kick.wav - mpc_pad 1 ---"}},
        {"a name no track plays", {{"Other.xpm", kit ("Other")}}, {"/music/Beat/Kick.wav - mpc_pad 1 ---"}},
    };
    for (const auto& c : cases)
    {
        std::vector<std::string> samples;
        // Naming the member of the returned object directly keeps that whole object alive for the
        // loop.
        for (const auto& sample : convertMpcProject (programProject (c.programs), allButGone).instrumentSamples)
            samples.push_back (sampleText (sample));
        EXPECT_EQ (samples, c.samples) << c.what;
    }
    // Without a lookup nothing is taken, but unmatched names still count.
    const auto none = convertMpcProject (programProject ({{"Kit.xpm", mpcProgramXml ("Kit", "Drum", mpcInstrumentXml (1, {"Kick", "Hat"}))}}), {});
    // Kick matches a listed file, but without a lookup nobody can say whether it exists, so it is
    // neither a sample nor a reference.
    EXPECT_TRUE (none.instrumentSamples.empty());
    EXPECT_TRUE (none.fileReferences.empty());
    // The one counted is Hat, which stands for two files. That is decided from the file list
    // alone.
    EXPECT_NE (findingsText (none.findings).find ("mpc_samplename_unlesbar|1 Samples|1"), std::string::npos);
}

// Reads volume, pan and route of the program behind the drum track and checks the channel written
// for it, together with the submix track a route calls for.
TEST (MpcConversion, programRoutingGivesTheTracksChannelsAndTheSubmixes)
{
    // The route element holds an element of the same name with the target's number, followed by
    // the sub-index.
    const auto route = [] (const char* a, const char* b)
    { return std::string ("<AudioRoute><AudioRoute>") + a + "</AudioRoute><AudioRouteSubIndex>" + b + "</AudioRouteSubIndex></AudioRoute>"; };
    struct Case
    {
        const char* what;
        std::string rest;
        // The expected channel as text; empty means that no channel element is written.
        std::string channel;
    };
    // The volume rows fit the square of the value times 1.995261: 0.707946 squared is 0.501188,
    // which gives 1. At 0.0005 and at 0 no volume is written. Pan must lie between 0 and 1, both
    // included. A route counts with sub-index 0 and is ignored with 2.
    const Case cases[] = {
        {"unity", "<Volume>0.707946</Volume><Pan>0.5</Pan>", "Channel[Volume linear 1,Pan normalized 0.5]"},
        {"full", "<Volume>1</Volume>", "Channel[Volume linear 1.995261]"},
        {"too quiet", "<Volume>0.0005</Volume><Pan>1.2</Pan>", ""},
        {"silent", "<Volume>0</Volume><Pan>-0.1</Pan>", ""},
        {"to submix 1", "<Pan>0</Pan>" + route ("1", "0"), "Channel destination=mpc_submix_1[Pan normalized 0]"},
        {"another sub-index", route ("1", "2"), ""},
    };
    for (const auto& c : cases)
    {
        auto input = programProject ({{"Kit.xpm", mpcProgramXml ("Kit", "Drum", "", c.rest)}});
        // Gives submix 1 its name. It is set in every case, so the extra track must come from the
        // route and not from this entry.
        input.file.submixPrograms[1] = "Bus";
        const auto output = convertMpcProject (input, oneSecond);
        const auto& structure = child (*output.document, "Structure");
        std::string text;
        // The first track is the drum track, the one that plays Kit.
        if (const auto* channel = findChild (structure.children[0], "Channel"))
        {
            text = "Channel";
            for (const auto& [name, value] : channel->attributes)
                text += " " + name + "=" + value;
            text += "[";
            for (const auto& parameter : channel->children)
                text += (text.back() == '[' ? "" : ",") + parameter.name + " " + attribute (parameter, "unit") + " " +
                        attribute (parameter, "value");
            text += "]";
        }
        EXPECT_EQ (text, c.channel) << c.what;
        // The expected text also decides whether a fourth track is due, so a submix that nothing
        // is routed to must not appear.
        const bool submix = c.channel.find ("destination") != std::string::npos;
        ASSERT_EQ (structure.children.size(), submix ? 4u : 3u) << c.what;
        if (submix)
        {
            // The same id as the channel's destination; if the two differed, the route would lead
            // nowhere.
            EXPECT_EQ (attribute (structure.children[3], "id"), "mpc_submix_1");
            EXPECT_EQ (attribute (structure.children[3], "role"), "submix");
            EXPECT_EQ (attribute (structure.children[3], "name"), "Bus");
        }
    }
}

} // namespace
} // namespace sarnik
