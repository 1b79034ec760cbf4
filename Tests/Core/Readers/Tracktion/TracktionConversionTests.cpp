// The conversion of Tracktion edits: the beat map and its checks, notes
// stored in seconds, the track tree with submixes, master and destinations,
// MIDI clips on the arrangement or as scenes, audio clips and their sources,
// markers, the findings, and the completion of the audio clips.

#include "Core/Readers/Tracktion/TracktionConversion.h"
#include "Core/Readers/Tracktion/TracktionStructure.h"

#include "Core/Readers/Common/ElementText.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sarnik
{
namespace
{
using test::elementText;
using test::elementTextOf;

// Wraps the body in an edit of the given version and parses it. A parse error fails the test but
// does not stop it, as a function that returns a value can't use ASSERT; the caller goes on with
// an empty edit.
TracktionEdit editOf (const std::string& body, const std::string& version = "12.1")
{
    const auto xml = "<EDIT appVersion=\"" + version + "\">" + body + "</EDIT>";
    auto result = parseTracktionEdit (xml.data(), xml.size());
    EXPECT_TRUE (result.edit) << result.error;
    return result.edit ? std::move (*result.edit) : TracktionEdit();
}

// One tempo and one time signature, both at beat 0, which is the least a beat map needs to be
// built. The values are texts, so they reach the parser exactly as written.
std::string tempo (const std::string& bpm, const std::string& numerator, const std::string& denominator)
{
    return "<TEMPOSEQUENCE><TEMPO startBeat=\"0\" bpm=\"" + bpm +
           "\" curve=\"1\"/><TIMESIG startBeat=\"0\" numerator=\"" + numerator + "\" denominator=\"" + denominator +
           "\"/></TEMPOSEQUENCE>";
}

// Joins the findings in the order they were reported, so a comparison with this text pins their
// order and details as well as their codes.
std::string findingsText (const std::vector<ImportFinding>& findings)
{
    std::string text;
    for (const auto& f : findings)
        text += f.code + "=" + f.detail + ";";
    return text;
}

TEST (TracktionConversion, theBeatMapConvertsSecondsEditBeatsAndQuarters)
{
    const auto fourFour = buildBeatMap (editOf (tempo ("120", "4", "4")));
    ASSERT_TRUE (fourFour.built);
    ASSERT_EQ (fourFour.rows.size(), 1u);
    // At 120 beats a minute 3 seconds are 6 beats, and in 4/4 a beat is a quarter.
    EXPECT_EQ (fourFour.beatAtSeconds (3.0), std::optional<double> (6.0));
    EXPECT_EQ (fourFour.quartersAtBeat (6.0), std::optional<double> (6.0));
    // The tempo counts quarters while the edit's beats follow the denominator: 3 seconds are still
    // 6 quarters, but 12 eighths.
    const auto sixEight = buildBeatMap (editOf (tempo ("120", "6", "8")));
    EXPECT_EQ (sixEight.beatAtSeconds (3.0), std::optional<double> (12.0));
    EXPECT_EQ (sixEight.quartersAtBeat (12.0), std::optional<double> (6.0));
    // A time before the start or a beat that is not a number gives no value rather than a wrong
    // position.
    EXPECT_FALSE (sixEight.beatAtSeconds (-1.0));
    EXPECT_FALSE (sixEight.quartersAtBeat (std::nan ("")));

    struct Case
    {
        std::string sequence;
        bool tempoValid;
        bool signaturesValid;
    };
    const std::string sig = "<TIMESIG startBeat=\"0\" numerator=\"4\" denominator=\"4\"/>";
    // The tempo cases fail for a first tempo after beat 0, two tempos at one beat, a tempo of 0,
    // and a curve of 0 or none on a tempo that another follows. The sixth passes although its last
    // curve is 0.5, since nothing follows that tempo. The signature cases fail for the
    // denominators 3 and 64 and the numerator 0.
    const std::vector<Case> cases{
        {"<TEMPO startBeat=\"1\" bpm=\"120\"/>" + sig, false, true},
        {"<TEMPO startBeat=\"0\" bpm=\"120\" curve=\"1\"/><TEMPO startBeat=\"0\" bpm=\"90\"/>" + sig, false, true},
        {"<TEMPO startBeat=\"0\" bpm=\"0\"/>" + sig, false, true},
        {"<TEMPO startBeat=\"0\" bpm=\"120\" curve=\"0\"/><TEMPO startBeat=\"4\" bpm=\"90\"/>" + sig, false, true},
        {"<TEMPO startBeat=\"0\" bpm=\"120\"/><TEMPO startBeat=\"4\" bpm=\"90\"/>" + sig, false, true},
        {"<TEMPO startBeat=\"0\" bpm=\"120\" curve=\"-1\"/><TEMPO startBeat=\"4\" bpm=\"90\" curve=\"0.5\"/>" + sig,
         true, true},
        {"<TEMPO startBeat=\"0\" bpm=\"120\"/><TIMESIG startBeat=\"0\" numerator=\"4\" denominator=\"3\"/>", true,
         false},
        {"<TEMPO startBeat=\"0\" bpm=\"120\"/><TIMESIG startBeat=\"0\" numerator=\"4\" denominator=\"64\"/>", true,
         false},
        {"<TEMPO startBeat=\"0\" bpm=\"120\"/><TIMESIG startBeat=\"0\" numerator=\"0\" denominator=\"4\"/>", true,
         false},
    };
    for (const auto& c : cases)
    {
        const auto map = buildBeatMap (editOf ("<TEMPOSEQUENCE>" + c.sequence + "</TEMPOSEQUENCE>"));
        EXPECT_EQ (map.tempoValid, c.tempoValid) << c.sequence;
        EXPECT_EQ (map.timeSignaturesValid, c.signaturesValid) << c.sequence;
        // Tempo and signatures are judged separately, but one bad half is enough to leave the map
        // unbuilt.
        EXPECT_EQ (map.built, c.tempoValid && c.signaturesValid) << c.sequence;
    }

    // A tempo change and a signature change at one place give one row.
    const auto both =
        buildBeatMap (editOf ("<TEMPOSEQUENCE><TEMPO startBeat=\"0\" bpm=\"120\" curve=\"1\"/>"
                              "<TEMPO startBeat=\"8\" bpm=\"60\"/><TIMESIG startBeat=\"0\" numerator=\"4\" "
                              "denominator=\"4\"/><TIMESIG startBeat=\"8\" numerator=\"6\" denominator=\"8\"/>"
                              "</TEMPOSEQUENCE>"));
    // Eight beats of 4/4 at 120 last 4 seconds. From there on the tempo is 60 and a beat is an
    // eighth, so 2 more seconds are 2 quarters or 4 beats: second 6 is beat 12 and quarter 10.
    ASSERT_EQ (both.rows.size(), 2u);
    EXPECT_EQ (both.rows[1].seconds, 4.0);
    EXPECT_EQ (both.rows[1].quarters, 8.0);
    EXPECT_EQ (both.beatAtSeconds (6.0), std::optional<double> (12.0));
    EXPECT_EQ (both.quartersAtBeat (12.0), std::optional<double> (10.0));
    // The range up to beat 12 reaches into the 6/8 part. The range that stops at beat 8, where the
    // change stands, does not, so its end is exclusive.
    EXPECT_FALSE (both.sameDenominatorIn (0.0, 12.0, 4));
    EXPECT_TRUE (both.sameDenominatorIn (0.0, 8.0, 4));
}

TEST (TracktionConversion, notesStoredInSecondsGetTheirBeats)
{
    // The first note has just a time in seconds; the second has a beat as well, and that beat must
    // win over its t.
    const std::string note =
        "<MIDICLIP><SEQUENCE><NOTE t=\"1.5\" l=\"0.5\"/><NOTE b=\"1\" t=\"9\" l=\"1\"/></SEQUENCE></MIDICLIP>";
    auto edit = editOf (tempo ("90", "3", "4") + "<TRACK>" + note + "</TRACK>");
    convertSecondNotes (edit, buildBeatMap (edit));
    // At 90 beats a minute a second is 1.5 beats, so 1.5 seconds become 2.25 and the length of 0.5
    // becomes 0.75.
    EXPECT_EQ (edit.clips[0].notes[0].b, "2.25");
    EXPECT_EQ (edit.clips[0].notes[0].l, "0.75");
    EXPECT_EQ (edit.clips[0].notes[1].b, "1");
    auto eighths = editOf (tempo ("90", "6", "8") + "<TRACK>" + note + "</TRACK>");
    convertSecondNotes (eighths, buildBeatMap (eighths));
    // With eighths as the denominator the note gets no beat at all; it stays empty instead of
    // being converted on a guess.
    EXPECT_EQ (eighths.clips[0].notes[0].b, "");
}

TEST (TracktionConversion, theTrackTreeWithSubmixesMasterAndDestinations)
{
    // Device names count the tracks from 1 in document order and leave folders out: One, Deep and
    // Last are tracks 1 to 3. Last therefore names itself as its output, and Deep sits two folders
    // deep and names a track outside them.
    const auto edit = editOf ("<TRACK name=\"One\"><PLUGIN type=\"volume\" volume=\"1\" "
                              "pan=\"-1\"/><OUTPUTDEVICES><DEVICE name=\"track 3\"/></OUTPUTDEVICES>"
                              "<MIDICLIP/></TRACK>"
                              "<FOLDERTRACK name=\"Outer\"><PLUGIN type=\"reverb\"/><FOLDERTRACK name=\"Inner\">"
                              "<TRACK name=\"Deep\"><OUTPUTDEVICES><DEVICE name=\"track "
                              "1\"/></OUTPUTDEVICES></TRACK></FOLDERTRACK></FOLDERTRACK>"
                              "<TRACK name=\"Last\"><PLUGIN type=\"volume\" volume=\"0.5\"/><OUTPUTDEVICES><DEVICE "
                              "name=\"track 3\"/></OUTPUTDEVICES></TRACK>"
                              "<MASTERVOLUME><PLUGIN type=\"volume\"/></MASTERVOLUME>");
    std::string text;
    for (const auto& node : buildTracktionStructure (edit))
        text += elementText (node);
    // "track 3" becomes tracktion_track_2, while Last gets no destination, since it would feed
    // itself. Deep goes to the submix of Outer, the folder with a plugin, and not to the track it
    // names. A stored volume of 1 is 6 dB, a factor of 1.995262, and a volume that is missing
    // gives 1. Pan moves from -1 to 1 onto 0 to 1, so -1 is 0 and a missing pan is 0.5.
    EXPECT_EQ (text,
               "Track(id=tracktion_track_0,name=One,contentType=notes){Channel(destination=tracktion_track_2){"
               "Volume(unit=linear,value=1.995262)Pan(unit=normalized,value=0)}}"
               "Track(id=tracktion_folder_0,name=Outer,contentType=tracks){Track(id=tracktion_folder_1,name=Inner,"
               "contentType=tracks){Track(id=tracktion_track_1,name=Deep,contentType=audio){"
               "Channel(destination=tracktion_submix_0)}}}"
               "Track(id=tracktion_track_2,name=Last,contentType=audio){Channel(){Volume(unit=linear,value=0.404439)"
               "Pan(unit=normalized,value=0.5)}}"
               "Channel(id=tracktion_submix_0,role=submix,name=Outer)"
               "Channel(id=tracktion_master,name=Master,role=master){Volume(unit=linear,value=1)Pan(unit=normalized,"
               "value=0.5)}");
}

TEST (TracktionConversion, mutedTracksAndTracksInMutedFolders)
{
    // Deep has no mute of its own and lies in an unmuted folder inside the muted one, so the mute
    // has to pass through two levels.
    const auto edit = editOf ("<TRACK name=\"Off\" mute=\"1\" solo=\"0\"><PLUGIN type=\"volume\" volume=\"1\"/></TRACK>"
                              "<TRACK name=\"On\" mute=\"0\"/>"
                              "<FOLDERTRACK name=\"Quiet\" mute=\"1\"><FOLDERTRACK><TRACK name=\"Deep\"/>"
                              "</FOLDERTRACK></FOLDERTRACK>");
    std::string text;
    for (const auto& node : buildTracktionStructure (edit))
        text += elementText (node);
    // The muted folder itself carries no Mute; it is written on the track below it. On, with a
    // mute of 0 and no plugin, gets no Channel at all.
    EXPECT_EQ (text, "Track(id=tracktion_track_0,name=Off,contentType=audio){Channel(){Mute(value=true)"
                     "Volume(unit=linear,value=1.995262)Pan(unit=normalized,value=0.5)}}"
                     "Track(id=tracktion_track_1,name=On,contentType=audio)"
                     "Track(id=tracktion_folder_0,name=Quiet,contentType=tracks){Track(id=tracktion_folder_1,"
                     "contentType=tracks){Track(id=tracktion_track_2,name=Deep,contentType=audio){Channel(){"
                     "Mute(value=true)}}}}");
}

TEST (TracktionConversion, midiClipsOnTheArrangementOrAsScenes)
{
    // A clip from second 2 to 4, which at 120 is quarter 4 with a length of 4. The default notes
    // take in both ends of the velocity range, 127 and 0, and a colour that must not show up as a
    // channel.
    const auto clip = [] (const std::string& attributes, const std::string& notes =
                                                             "<NOTE p=\"60\" b=\"0\" l=\"1\" v=\"127\"/>"
                                                             "<NOTE p=\"62\" b=\"3.5\" l=\"0.5\" v=\"0\" c=\"3\"/>")
    {
        return "<TRACK><MIDICLIP start=\"2\" length=\"2\" " + attributes + "><SEQUENCE>" + notes +
               "</SEQUENCE></MIDICLIP></TRACK>";
    };
    struct Case
    {
        std::string signature;
        std::string clip;
        // The beginning of the expected text; the loop compares as many characters as are given
        // here.
        std::string placed;
        std::string findings;
    };
    // Offsets are seconds and turn into beats: 1 second is playStart 2. Clips whose offset, loop
    // or speed can't be relied on become scenes at time 0. In 6/8 the clip keeps its place in
    // quarters while note times are halved, 3.5 to 1.75. Sequence channel 10 becomes 9, and 17 is
    // out of range and left out. A velocity of 64 is 64/127. A note that starts before the clip's
    // visible part and sounds into it is reported, as from beat 1 to 3 with playStart 2.
    const std::vector<Case> cases{
        {tempo ("120", "4", "4"), clip ("offset=\"0\" name=\"Riff\""),
         "Clip(time=4,duration=4,name=Riff,playStart=0){Notes(){Note(time=0,duration=1,key=60,vel=1)"
         "Note(time=3.5,duration=0.5,key=62,vel=0)}}",
         ""},
        {tempo ("120", "6", "8"), clip ("offset=\"0\""),
         "Clip(time=4,duration=4,playStart=0){Notes(){Note(time=0,duration=0.5,key=60,vel=1)"
         "Note(time=1.75,duration=0.25,key=62,vel=0)}}",
         ""},
        // The channel is the sequence's, counted from 1 in the file; a note's c is its colour.
        {tempo ("120", "4", "4"),
         "<TRACK><MIDICLIP start=\"2\" length=\"2\" offset=\"0\"><SEQUENCE ver=\"1\" channelNumber=\"10\">"
         "<NOTE p=\"36\" b=\"0\" l=\"1\" v=\"127\" c=\"5\"/></SEQUENCE></MIDICLIP>"
         "<MIDICLIP start=\"4\" length=\"2\" offset=\"0\"><SEQUENCE channelNumber=\"17\">"
         "<NOTE p=\"38\" b=\"0\" l=\"1\" v=\"127\"/></SEQUENCE></MIDICLIP></TRACK>",
         "Clip(time=4,duration=4,playStart=0){Notes(){Note(time=0,duration=1,key=36,vel=1,channel=9)}}"
         "Clip(time=8,duration=4,playStart=0){Notes(){Note(time=0,duration=1,key=38,vel=1)}}",
         ""},
        {tempo ("120", "4", "4"), clip ("offset=\"1\"", "<NOTE p=\"60\" b=\"1\" l=\"2\" v=\"64\"/>"),
         "Clip(time=4,duration=4,playStart=2){Notes(){Note(time=1,duration=2,key=60,vel=0.5039370078740157)}}",
         "tracktion_note_am_anschnitt=1;"},
        {tempo ("120", "4", "4"), clip ("offset=\"0\" loopStartBeats=\"0\" loopLengthBeats=\"4\" mute=\"1\""),
         "Clip(time=4,duration=4,playStart=0,loopStart=0,loopEnd=4,enable=false){", ""},
        {tempo ("120", "4", "4"), clip ("offset=\"0\" speed=\"1\""), "Clip(time=4,duration=4,playStart=0){", ""},
        {tempo ("120", "4", "4"), clip (""),
         "Scene(id=tracktion_scene_0){Lanes(){ClipSlot(id=tracktion_scene_0_slot,"
         "track=tracktion_track_0){Clip(time=0,duration=4){",
         "tracktion_clip_als_szene=1;tracktion_versatz_ungeprueft=1;"},
        {tempo ("120", "4", "4"), clip ("offset=\"-1\""), "Scene(",
         "tracktion_clip_als_szene=1;tracktion_versatz_ungeprueft=1;"},
        {tempo ("120", "4", "4"), clip ("offset=\"0\" loopStartBeats=\"1\" loopLengthBeats=\"4\""), "Scene(",
         "tracktion_clip_als_szene=1;tracktion_schleife_ungeprueft=1;"},
        {tempo ("120", "4", "4"), clip ("offset=\"0\" speed=\"2\""), "Scene(",
         "tracktion_clip_als_szene=1;tracktion_tempo_des_clips_ungeprueft=1;"},
        {tempo ("120", "4", "4"), clip ("offset=\"0\" speed=\"x\" looping=\"1\""), "Scene(",
         "tracktion_clip_als_szene=1;tracktion_schleife_ungeprueft=1;tracktion_tempo_des_clips_ungeprueft=1;"},
        {tempo ("120", "4", "4"),
         clip ("offset=\"0\"", "<NOTE p=\"60.5\" b=\"0\" l=\"1\" v=\"1\"/><NOTE p=\"60\" b=\"0\" l=\"1\" v=\"128\"/>"
                               "<NOTE p=\"60\" l=\"1\" v=\"1\"/><NOTE p=\"60\" b=\"0\" l=\"1\" v=\"1\" m=\"1\"/>"),
         "none", "tracktion_clip_weg=1;tracktion_noten_stumm=1;tracktion_noten_ungeprueft=3;"},
        {tempo ("120", "4", "4"), "<TRACK><MIDICLIP start=\"2\" length=\"2\"/><MIDICLIP><SEQUENCE/></MIDICLIP></TRACK>",
         "none", "tracktion_clip_mehrere_takes=1;tracktion_clip_ohne_noten=1;"},
        // A clip trimmed from its left and moved to near the start: its content begins before the edit does.
        {tempo ("120", "4", "4"),
         "<TRACK><MIDICLIP start=\"0.5\" length=\"2\" offset=\"1\"><SEQUENCE><NOTE p=\"60\" b=\"0\" l=\"1\" "
         "v=\"127\"/><NOTE p=\"62\" b=\"2\" l=\"1\" v=\"127\"/></SEQUENCE></MIDICLIP></TRACK>",
         "Clip(time=1,duration=4,playStart=2){Notes(){Note(time=0,duration=1,key=60,vel=1)"
         "Note(time=2,duration=1,key=62,vel=1)}}",
         ""},
        {tempo ("120", "6", "8"),
         "<TRACK><MIDICLIP start=\"0.5\" length=\"2\" offset=\"1\"><SEQUENCE><NOTE p=\"60\" b=\"3\" l=\"2\" "
         "v=\"127\"/></SEQUENCE></MIDICLIP></TRACK>",
         "Clip(time=1,duration=4,playStart=2){Notes(){Note(time=1.5,duration=1,key=60,vel=1)}}",
         "tracktion_note_am_anschnitt=1;"},
        // An edit of a version below 11 with another denominator than 4 gives no f.
        {tempo ("120", "6", "8"), clip ("offset=\"0\""), "none", "tracktion_clip_weg=1;tracktion_nenner_ungeprueft=1;"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i)
    {
        const auto& c = cases[i];
        // The last case alone runs as version 10.5.2, so new cases have to go in before it.
        const auto version = i + 1 == cases.size() ? "10.5.2" : "12.1";
        const auto conversion = convertTracktionEdit (editOf (c.signature + c.clip, version));
        const auto& document = *conversion.document;
        std::string placed = "none";
        // The scene is looked for first, because a clip placed as a scene is not in the
        // arrangement's lanes. If neither holds a clip, the text stays "none".
        if (const auto* scene = test::elementNamed (document, "Scene"))
            placed = elementText (*scene);
        else if (const auto* lanes = test::elementNamed (document, "Clips");
                 lanes != nullptr && !lanes->children.empty())
        {
            placed.clear();
            for (const auto& placedClip : lanes->children)
                placed += elementText (placedClip);
        }
        // Just the beginning is compared, so a case may stop at "Scene(" when the rest does not
        // matter. An empty expectation would match anything.
        EXPECT_EQ (placed.substr (0, c.placed.size()), c.placed) << i << " " << placed;
        // The findings are compared whole, so a case also proves that nothing else was reported.
        EXPECT_EQ (findingsText (conversion.findings), c.findings) << i;
    }
}

TEST (TracktionConversion, audioClipsSourcesAndMarkers)
{
    // Five clips, one concern each: a project reference with an offset, a changed speed, a missing
    // offset, a length of 0 and a source without a usable name. The second track is empty and
    // still has to get its lane.
    const auto conversion = convertTracktionEdit (
        editOf (tempo ("120", "4", "4") +
                "<TRACK><AUDIOCLIP start=\"2\" length=\"1\" offset=\"0.5\" source=\"1f/2A\" name=\"Kick\"/>"
                "<AUDIOCLIP start=\"3\" length=\"1\" offset=\"0\" speed=\"1.5\" source=\"D:\\Audio\\kick.wav\"/>"
                "<AUDIOCLIP start=\"4\" length=\"1\" source=\"/Users/a/kick.wav\"/>"
                "<AUDIOCLIP start=\"5\" length=\"0\" source=\"x.wav\"/>"
                "<AUDIOCLIP start=\"6\" length=\"1\" offset=\"0\" source=\"C:\" mute=\"1\"/></TRACK><TRACK/>"
                "<MARKERTRACK><MARKERCLIP start=\"1\" name=\"Verse\"/><MARKERCLIP start=\"x\"/></MARKERTRACK>"));
    const auto& document = *conversion.document;
    // Place and length are in quarters, but the offset into the file stays in seconds, hence the
    // separate content unit. The clip with a changed speed keeps its place and loses its offset,
    // because the offset would not hold at another speed.
    EXPECT_EQ (
        elementTextOf (document, "Lanes"),
        "Lanes(){Clips(track=tracktion_track_0){Clip(time=4,duration=2,contentTimeUnit=seconds,playStart=0.5,name=Kick)"
        "Clip(time=6,duration=2)Clip(time=12,duration=2,contentTimeUnit=seconds,playStart=0,enable=false)}"
        "Clips(track=tracktion_track_1)}");
    // The clip without an offset goes to a scene, where its length of 1 stays in seconds.
    EXPECT_EQ (
        elementTextOf (document, "Scene"),
        "Scene(id=tracktion_audio_scene_0){Lanes(){ClipSlot(id=tracktion_audio_scene_0_slot,track=tracktion_track_0,"
        "timeUnit=seconds){Clip(time=0,duration=1)}}}");
    EXPECT_EQ (elementTextOf (document, "Markers"), "Markers(){Marker(time=2,name=Verse)}");
    // The arrangement is the fourth child of the project, and the markers come first inside it.
    EXPECT_EQ (elementText (document.children[3]).substr (0, 22), "Arrangement(){Markers(");

    const auto& sources = conversion.audioSources;
    // Four sources for five clips: the clip of length 0 was dropped and leaves none.
    ASSERT_EQ (sources.size(), 4u);
    // The project and item numbers are hexadecimal: 1f is 31 and 2A is 42.
    EXPECT_EQ (sources[0].projectId, std::optional<std::uint32_t> (31));
    EXPECT_EQ (sources[0].itemId, std::optional<std::uint32_t> (42));
    EXPECT_EQ (sources[1].absolutePath, std::optional<std::string> ("D:\\Audio\\kick.wav"));
    // The name is cut at the last backslash whatever system the test runs on.
    EXPECT_EQ (sources[1].fileName, "kick.wav");
    EXPECT_TRUE (sources[2].inScene);
    // For a clip in a scene the owner index counts scenes, so the first one is 0.
    EXPECT_EQ (sources[2].ownerIndex, 0);
    EXPECT_TRUE (sources[3].sourceUnknown);
    // The index counts the clips in the lane and not those in the file. The fifth clip is the
    // third placed one, so it has 2; a wrong index would attach a file to the wrong clip.
    EXPECT_EQ (sources[3].clipIndex, 2);
    EXPECT_EQ (findingsText (conversion.findings),
               "tracktion_audio_dehnung_ungeprueft=1;tracktion_audioquelle_unbekannt=1;tracktion_clip_als_szene=1;"
               "tracktion_clip_weg=1;tracktion_marker_ungeprueft=1;");

    // Without usable positions every audio clip is a scene and every marker unchecked.
    const auto old = convertTracktionEdit (
        editOf (tempo ("120", "6", "8") + "<TRACK><AUDIOCLIP start=\"2\" length=\"1\" offset=\"0\" source=\"/a.wav\"/>"
                                          "</TRACK><MARKERTRACK><MARKERCLIP start=\"1\"/></MARKERTRACK>",
                "10.5.2"));
    // An old version with a denominator of 8 has no usable beats, though the clip's own values are
    // fine.
    EXPECT_EQ (findingsText (old.findings),
               "tracktion_clip_als_szene=1;tracktion_marker_ungeprueft=1;tracktion_nenner_ungeprueft=1;");
    // With no clip and no marker placed there is nothing to arrange, so the element is left out
    // altogether.
    EXPECT_EQ (test::elementNamed (*old.document, "Arrangement"), nullptr);
}

TEST (TracktionConversion, theCurrentTakeOfAClipRecordedInTakesPlays)
{
    // The two takes differ in channel, notes and controllers. The CONTROL is in the first take
    // alone, so the finding about it shows whether that take was looked at.
    const auto clip = [] (const std::string& attributes)
    {
        return "<TRACK><MIDICLIP start=\"2\" length=\"2\" offset=\"0\" " + attributes +
               "><SEQUENCE channelNumber=\"1\"><NOTE p=\"60\" b=\"0\" l=\"1\" v=\"127\"/><CONTROL/></SEQUENCE>"
               "<SEQUENCE channelNumber=\"2\"><NOTE p=\"64\" b=\"1\" l=\"1\" v=\"127\"/>"
               "<NOTE p=\"67\" b=\"2\" l=\"1\" v=\"127\"/></SEQUENCE></MIDICLIP></TRACK>";
    };
    struct Case
    {
        std::string attributes;
        std::string placed;
        std::string findings;
    };
    // Takes count from 0, so with two sequences 0 and 1 are valid. Take 1 is on file channel 2,
    // written as 1, and reports no controller because the skipped take held it. For an index that
    // is out of range, broken or unreadable no take is guessed: the clip is dropped, and the
    // controller is still reported.
    const std::vector<Case> cases{
        {"currentTake=\"1\"",
         "Clip(time=4,duration=4,playStart=0){Notes(){Note(time=1,duration=1,key=64,vel=1,channel=1)"
         "Note(time=2,duration=1,key=67,vel=1,channel=1)}}",
         ""},
        {"currentTake=\"0\"",
         "Clip(time=4,duration=4,playStart=0){Notes(){Note(time=0,duration=1,key=60,vel=1,channel=0)}}",
         "tracktion_controller_nicht_gelesen=1;"},
        // Without the attribute the first take is the current one.
        {"", "Clip(time=4,duration=4,playStart=0){Notes(){Note(time=0,duration=1,key=60,vel=1,channel=0)}}",
         "tracktion_controller_nicht_gelesen=1;"},
        {"currentTake=\"2\"", "none", "tracktion_clip_mehrere_takes=1;tracktion_controller_nicht_gelesen=1;"},
        {"currentTake=\"-1\"", "none", "tracktion_clip_mehrere_takes=1;tracktion_controller_nicht_gelesen=1;"},
        {"currentTake=\"0.5\"", "none", "tracktion_clip_mehrere_takes=1;tracktion_controller_nicht_gelesen=1;"},
        {"currentTake=\"x\"", "none", "tracktion_clip_mehrere_takes=1;tracktion_controller_nicht_gelesen=1;"},
    };
    for (const auto& c : cases)
    {
        const auto conversion = convertTracktionEdit (editOf (tempo ("120", "4", "4") + clip (c.attributes)));
        std::string placed = "none";
        // An empty lane counts as no clip, so the text stays "none" for the cases that drop it.
        if (const auto* lanes = test::elementNamed (*conversion.document, "Clips");
            lanes != nullptr && !lanes->children.empty())
            placed = elementText (lanes->children.front());
        EXPECT_EQ (placed, c.placed) << c.attributes;
        EXPECT_EQ (findingsText (conversion.findings), c.findings) << c.attributes;
    }
}

TEST (TracktionConversion, markerClipsOfTheMarkerTrackInTheirOldAndNewForm)
{
    struct Case
    {
        std::string markers;
        std::string placed;
        std::string findings;
    };
    // At 120 the seconds double: 1.5 is quarter 3 and 3 is quarter 6. A marker without a name is
    // kept, and the name is just left out. A CLIP without the type "marker" is no marker, even on
    // the marker track, and each one is counted.
    const std::vector<Case> cases{
        {"<MARKERCLIP start=\"1\" name=\"Verse\"/>", "Markers(){Marker(time=2,name=Verse)}", ""},
        // Older edits wrote their marker clips as clips of type "marker".
        {"<CLIP type=\"marker\" start=\"1.5\" name=\"Chorus\"/><CLIP type=\"marker\" start=\"3\"/>",
         "Markers(){Marker(time=3,name=Chorus)Marker(time=6)}", ""},
        {"<CLIP type=\"marker\" start=\"x\"/>", "none", "tracktion_marker_ungeprueft=1;"},
        {"<CLIP start=\"1\"/><CLIP type=\"wave\" start=\"1\"/>", "none", "tracktion_marker_ungeprueft=2;"},
    };
    for (const auto& c : cases)
    {
        const auto conversion =
            convertTracktionEdit (editOf (tempo ("120", "4", "4") + "<MARKERTRACK>" + c.markers + "</MARKERTRACK>"));
        const auto* markers = test::elementNamed (*conversion.document, "Markers");
        // With no valid marker the element itself is missing, not empty.
        EXPECT_EQ (markers == nullptr ? std::string ("none") : elementText (*markers), c.placed) << c.markers;
        EXPECT_EQ (findingsText (conversion.findings), c.findings) << c.markers;
    }
}

TEST (TracktionConversion, audioClipsKeepTheirFades)
{
    struct Case
    {
        std::string attributes;
        std::string placed;
    };
    // The clip lasts 2 seconds, so a fade of 3 is refused and one of 1 is kept. Fades stay in
    // seconds as the file stores them, and their unit is written just when at least one fade is.
    const std::vector<Case> cases{
        {"fadeIn=\"0.25\" fadeOut=\"0.5\"",
         "Clip(time=4,duration=4,contentTimeUnit=seconds,playStart=0,fadeTimeUnit=seconds,fadeInTime=0.25,"
         "fadeOutTime=0.5)"},
        {"fadeIn=\"0\" fadeOut=\"1\"",
         "Clip(time=4,duration=4,contentTimeUnit=seconds,playStart=0,fadeTimeUnit=seconds,fadeOutTime=1)"},
        {"fadeIn=\"0\" fadeOut=\"0\"", "Clip(time=4,duration=4,contentTimeUnit=seconds,playStart=0)"},
        // A fade longer than the clip, negative or unreadable is not one the clip can hold.
        {"fadeIn=\"3\" fadeOut=\"-1\"", "Clip(time=4,duration=4,contentTimeUnit=seconds,playStart=0)"},
        {"fadeIn=\"x\"", "Clip(time=4,duration=4,contentTimeUnit=seconds,playStart=0)"},
        // Fades worked out from overlapping clips are not the stored values.
        {"fadeIn=\"0.25\" autoCrossfade=\"1\"", "Clip(time=4,duration=4,contentTimeUnit=seconds,playStart=0)"},
    };
    for (const auto& c : cases)
    {
        const auto conversion = convertTracktionEdit (editOf (
            tempo ("120", "4", "4") + "<TRACK><AUDIOCLIP start=\"2\" length=\"2\" offset=\"0\" source=\"/a.wav\" " +
            c.attributes + "/></TRACK>"));
        const auto* lanes = test::elementNamed (*conversion.document, "Clips");
        // Stops the test before the empty list is read; the attributes in the message name the
        // case that failed.
        ASSERT_TRUE (lanes != nullptr && !lanes->children.empty()) << c.attributes;
        EXPECT_EQ (elementText (lanes->children.front()), c.placed) << c.attributes;
    }
}

TEST (TracktionConversion, coloursOfTracksFoldersAndClips)
{
    struct Case
    {
        std::optional<std::string> stored;
        std::optional<std::string> colour;
    };
    // The stored form is eight hexadecimal digits, opacity first. The opacity is dropped from the
    // result, so ff and 80 give the same colour, but 00 means that no colour was set. Six digits
    // or a letter outside the range give none either.
    const std::vector<Case> cases{
        {"ff3A8EE6", "#3a8ee6"},  {"803a8ee6", "#3a8ee6"},    {"003a8ee6", std::nullopt},   {"0", std::nullopt},
        {"3a8ee6", std::nullopt}, {"ff3a8eg6", std::nullopt}, {std::nullopt, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ (tracktionColour (c.stored), c.colour) << c.stored.value_or ("none");

    // Each of the four carries a different colour, so one taken from a parent or a neighbour would
    // show.
    const auto conversion = convertTracktionEdit (
        editOf (tempo ("120", "4", "4") +
                "<FOLDERTRACK name=\"F\" colour=\"ff102030\"><TRACK name=\"A\" colour=\"ffa0b0c0\">"
                "<MIDICLIP start=\"2\" length=\"2\" offset=\"0\" colour=\"ff010203\"><SEQUENCE>"
                "<NOTE p=\"60\" b=\"0\" l=\"1\" v=\"127\"/></SEQUENCE></MIDICLIP>"
                "<AUDIOCLIP start=\"4\" length=\"1\" offset=\"0\" source=\"/a.wav\" colour=\"ff0a0b0c\"/>"
                "</TRACK></FOLDERTRACK>"));
    const auto& document = *conversion.document;
    // The track holds a MIDI clip and an audio clip, and the notes decide its content type.
    EXPECT_EQ (elementTextOf (document, "Structure"),
               "Structure(){Track(id=tracktion_folder_0,name=F,color=#102030,contentType=tracks){"
               "Track(id=tracktion_track_0,name=A,color=#a0b0c0,contentType=notes)}}");
    const auto* lanes = test::elementNamed (document, "Clips");
    ASSERT_TRUE (lanes != nullptr && lanes->children.size() == 2u);
    // 54 characters reach just past the clip's attributes. The colour stands before playStart in a
    // MIDI clip and after it in an audio clip below.
    EXPECT_EQ (elementText (lanes->children[0]).substr (0, 54),
               "Clip(time=4,duration=4,color=#010203,playStart=0){Note");
    EXPECT_EQ (elementText (lanes->children[1]),
               "Clip(time=8,duration=2,contentTimeUnit=seconds,playStart=0,color=#0a0b0c)");
}

TEST (TracktionConversion, theDocumentWithoutTempoOrContent)
{
    // Without a tempo sequence the tempo and the time signature are each reported as unknown, and
    // the Transport stays empty rather than getting a default.
    const auto empty = convertTracktionEdit (editOf (""));
    EXPECT_EQ (elementText (*empty.document),
               "Project(version=1.0){Application(name=Tracktion,version=12.1)Transport()Structure()}");
    EXPECT_EQ (findingsText (empty.findings), "tracktion_taktart_unbekannt=1;tracktion_tempo_unbekannt=1;");
    const auto changing = convertTracktionEdit (
        editOf ("<TEMPOSEQUENCE><TEMPO startBeat=\"0\" bpm=\"120\" curve=\"1\"/><TEMPO startBeat=\"4\" bpm=\"90\"/>"
                "<TIMESIG startBeat=\"0\" numerator=\"4\" denominator=\"4\"/><TIMESIG startBeat=\"4\" numerator=\"3\" "
                "denominator=\"4\"/>"
                "</TEMPOSEQUENCE>"));
    // Two changes at beat 4 are enough for an arrangement with both automations, although the edit
    // has no tracks, clips or markers.
    EXPECT_EQ (elementTextOf (*changing.document, "Arrangement"),
               "Arrangement(){TempoAutomation()TimeSignatureAutomation()}");
}

TEST (TracktionConversion, foundFilesCompleteTheAudioClips)
{
    // The clips are on the second track behind an empty one, so the owner index matters. The
    // second has no offset and goes to a scene, and the third has no usable source.
    auto conversion = convertTracktionEdit (editOf (
        tempo ("120", "4", "4") + "<TRACK/><TRACK><AUDIOCLIP start=\"0\" length=\"1\" offset=\"0\" source=\"/a.wav\"/>"
                                  "<AUDIOCLIP start=\"0\" length=\"1\" source=\"/b.wav\"/><AUDIOCLIP start=\"0\" "
                                  "length=\"1\" offset=\"0\" source=\"C:\"/>"
                                  "<AUDIOCLIP start=\"0\" length=\"1\" offset=\"0\" source=\"/d.wav\"/></TRACK>"));
    // 88200 frames at 44100 a second make the duration of 2 expected below.
    const AudioHeader header{"wav", "pcm", 88200, 2, 44100, 16};
    // One entry per audio source in the same order, as the two lists are matched by position. The
    // third is empty because its source is unknown, and the fourth stands for a file that was
    // found more than once.
    const std::vector<TracktionResolvedAudio> resolved{
        {"/found/a.wav", header, false, false},
        {"/found/b.wav", header, false, false},
        {},
        {{}, {}, true, false},
    };
    std::vector<ImportFinding> findings;
    // An empty text means success. The conversion is changed in place: the Audio elements are
    // added to the clips its document already holds.
    EXPECT_EQ (convertTracktionAudio (conversion.audioSources, resolved, conversion, findings), "");
    const auto audio = "Audio(duration=2,sampleRate=44100,channels=2){File(path=/found/";
    EXPECT_NE (elementTextOf (*conversion.document, "Lanes").find (std::string (audio) + "a.wav,external=true)}"),
               std::string::npos);
    // The second source belongs to a scene, so its file must not end up in a lane of the
    // arrangement.
    EXPECT_NE (elementTextOf (*conversion.document, "Scene").find (std::string (audio) + "b.wav,external=true)}"),
               std::string::npos);
    // Just the ambiguous file is reported; the unknown source was already a finding of the
    // conversion itself.
    EXPECT_EQ (findingsText (findings), "tracktion_audio_mehrdeutig=1;");

    auto zeroRate = resolved;
    // A rate of 0 gives no duration, as the frames can't be divided by it, so a file that was
    // found is reported as having no usable sound source.
    zeroRate[0].header->sampleRate = 0;
    // Emptied so that the next comparison sees the findings of the second call alone.
    findings.clear();
    convertTracktionAudio (conversion.audioSources, zeroRate, conversion, findings);
    EXPECT_EQ (findingsText (findings), "tracktion_audio_ohne_tonquelle=1;tracktion_audio_mehrdeutig=1;");
    // Four sources and no resolutions can't be matched by position, so the call returns an error
    // text.
    EXPECT_EQ (convertTracktionAudio (conversion.audioSources, {}, conversion, findings),
               "Tracktion audio references and resolutions differ");
}
} // namespace
} // namespace sarnik
