// The conversion of Audition sessions: tempo and metre (also one beyond what
// the document holds), mixer values and routing, clips on the arrangement or
// as scenes, audio references, markers from both sources, a Cool Edit session
// without a version word, and the completion of the audio clips.

#include "Core/Readers/Audition/AuditionConversion.h"

#include "Core/Document/DawProjectCheck.h"
#include "Core/Readers/Common/ElementText.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
using test::elementText;
using test::elementTextOf;

// Joins the findings as "code=detail;" in list order, so one string comparison checks codes,
// details, order and the absence of further findings. An empty list gives an empty string.
std::string findingsText (const std::vector<ImportFinding>& findings)
{
    std::string text;
    for (const auto& f : findings)
        text += f.code + "=" + f.detail + ";";
    return text;
}

// The rate of 48000 keeps the sums easy: 48000 samples are one second. The second file has only a
// Windows path, so its name has to come from that path. Without an argument the session has
// neither tempo nor metre.
AuditionSession session (std::vector<std::pair<std::string, std::string>> timeFormat = {})
{
    AuditionSession s;
    s.sampleRate = 48000;
    s.application = "Adobe Audition";
    s.appVersion = "12.0";
    s.timeFormat = std::move (timeFormat);
    s.files = {{"1", "/a/kick.wav", "Audio/kick.wav"}, {"2", "C:\\b\\bass.wav", ""}};
    return s;
}

// Start, end and source points count samples. Leaving out the last two arguments makes a clip
// without an exact source range, which the conversion writes differently from one that has it.
AuditionClip clip (std::optional<std::int64_t> start, std::optional<std::int64_t> end, std::string file,
                   std::optional<std::int64_t> in = {}, std::optional<std::int64_t> out = {})
{
    AuditionClip c;
    c.start = start;
    c.end = end;
    c.sourceIn = in;
    c.sourceOut = out;
    c.fileId = std::move (file);
    return c;
}

TEST (AuditionConversion, tempoMetreAndClipsInBeatsOrSeconds)
{
    auto s = session ({{"beatsPerMinute", "120"}, {"beatsPerBar", "3"}, {"noteLength", "8"}});
    s.audioTracks.resize (1);
    // Five cases in one track: a clip whose source range is as long as the clip, one that plays
    // 100 source samples over 48000, one without length, and two whose file cannot be looked up,
    // as "9" is no file of the session and the last id is empty.
    s.audioTracks[0].clips = {clip (96000, 192000, "1", 48000, 144000), clip (0, 48000, "1", 0, 100),
                              clip (10, 10, "2"), clip (0, 1, "9"), clip (0, 1, "")};
    s.audioTracks[0].clips[1].name = "stretched";
    s.audioTracks[0].clips[1].muted = true;
    s.clipEffectCount = 2;
    const auto converted = convertAuditionSession (s);
    const auto& document = *converted.document;
    EXPECT_EQ (elementTextOf (document, "Transport"),
               "Transport(){Tempo(unit=bpm,value=120)TimeSignature(numerator=3,denominator=8)}");
    // At 120 beats per minute a second is two beats. The first clip starts at 96000 / 48000 = 2
    // seconds, so time is 4, while playStart stays in seconds: 48000 / 48000 = 1. The stretched
    // clip gets no content unit and no playStart, because its source range does not fit its
    // length.
    EXPECT_EQ (elementTextOf (document, "Lanes"),
               "Lanes(){Clips(track=audition_track_0){Clip(time=4,duration=4,contentTimeUnit=seconds,playStart=1)"
               "Clip(time=0,duration=2,name=stretched,enable=false)}}");
    // The clip from 10 to 10 has no length to place on the arrangement, so it becomes a slot in a
    // scene of its own.
    EXPECT_EQ (elementTextOf (document, "Scenes"),
               "Scenes(){Scene(id=audition_audio_scene_0){Lanes(){ClipSlot(id=audition_audio_scene_0_slot,"
               "track=audition_track_0,timeUnit=seconds){Clip(time=0)}}}}");
    EXPECT_EQ (
        findingsText (converted.findings),
        "audition_audio_dehnung_ungeprueft=1;audition_clip_effekte_nicht_uebernommen=2;audition_clip_ohne_datei=2;"
        "audition_clip_ungueltig=1;");
    ASSERT_EQ (converted.audioRefs.size(), 2u);
    // Both kick clips share one reference. It keeps the larger of their source ends, 144000
    // against 100, which is the length a file must have to serve both.
    EXPECT_EQ (converted.audioRefs[0].useCount, 2);
    EXPECT_EQ (converted.audioRefs[0].maxSourceEnd, 144000);
    EXPECT_EQ (converted.audioRefs[0].fileName, "kick.wav");
    EXPECT_EQ (converted.audioRefs[0].placements.size(), 2u);
    EXPECT_EQ (converted.audioRefs[1].fileName, "bass.wav");
    EXPECT_TRUE (converted.audioRefs[1].placements[0].inScene);

    // Without a tempo: times in seconds, and clips without an exact range in beats of content.
    auto plain = session();
    plain.audioTracks.resize (1);
    // 48000 to 96000 is second 1 to second 2. With no tempo to convert by, the lanes themselves
    // carry the unit seconds.
    plain.audioTracks[0].clips = {clip (48000, 96000, "1")};
    const auto secondsOnly = convertAuditionSession (plain);
    EXPECT_EQ (elementTextOf (*secondsOnly.document, "Lanes"),
               "Lanes(timeUnit=seconds){Clips(track=audition_track_0){Clip(time=1,duration=1,contentTimeUnit=beats)}}");
    EXPECT_EQ (elementTextOf (*secondsOnly.document, "Transport"), "Transport()");

    // None of these pairs may give a numerator of 3: 2.5 must not be rounded up, and a 3 over 6 or
    // over 64 must not be accepted, although 3 over 8 is.
    const std::vector<std::pair<std::string, std::string>> metres{
        {"6", "4"}, {"2.5", "4"}, {"3", "6"}, {"3", "64"}, {"0", "4"}};
    for (const auto& [bar, note] : metres)
        EXPECT_EQ (
            elementTextOf (*convertAuditionSession (session ({{"beatsPerBar", bar}, {"noteLength", note}})).document,
                           "TimeSignature")
                .find ("numerator=3"),
            std::string::npos);
}

TEST (AuditionConversion, aMetreBeyondWholeNumbersIsLeftOutWithAFinding)
{
    // 3000000000 lies above 2147483647, the largest signed 32-bit number. The metre has to be
    // dropped and reported, not wrapped or cut to some other value, and the document must still
    // pass the check.
    const auto converted = convertAuditionSession (session ({{"beatsPerBar", "3000000000"}, {"noteLength", "4"}}));
    EXPECT_EQ (elementTextOf (*converted.document, "Transport"), "Transport()");
    EXPECT_EQ (findingsText (converted.findings), "audition_taktart_unbekannt=1;");
    const auto check = validateDawProject (XmlNode (*converted.document), nullptr);
    EXPECT_TRUE (check.errors.empty());
}

TEST (AuditionConversion, aCoolEditSessionWithoutVersionIsAValidDocument)
{
    auto s = session();
    s.application = "Cool Edit";
    s.appVersion.clear();
    // An empty version is written as "unknown" instead of an empty attribute, so that the document
    // passes the check below.
    const auto converted = convertAuditionSession (s);
    EXPECT_EQ (elementTextOf (*converted.document, "Application"), "Application(name=Cool Edit,version=unknown)");
    EXPECT_TRUE (validateDawProject (XmlNode (*converted.document), nullptr).errors.empty());
}

TEST (AuditionConversion, mixerValuesAndRouting)
{
    auto s = session();
    s.audioTracks.resize (4);
    // The values run id, output, name, volume, pan. T1 holds only values that must be refused:
    // itself as output, a negative volume and a pan above 100. T2 has an empty name, which is kept
    // as an empty attribute, while a missing name gives no attribute.
    s.audioTracks[0] = {"T0", "B1", std::string ("Vox"), 0.5, -100.0, {}, {}};
    s.audioTracks[1] = {"T1", "T1", std::nullopt, -1.0, 150.0, {}, {}};
    s.audioTracks[2] = {"T2", "B2", std::string (""), std::nullopt, 0.0, {}, {}};
    s.audioTracks[3] = {"T3", "T0", std::nullopt, std::nullopt, std::nullopt, {}, {}};
    // T2 plays into B2, B2 into B3 and B3 back into T2, which closes a ring. The last bus has no
    // id, so nothing could refer to it, and it is left out.
    s.buses = {{"B1", "Bus", "submix", "M", 1.0, 100.0},
               {"B2", "Loop", "submix", "B3", {}, {}},
               {"B3", "Back", "submix", "T2", {}, {}},
               {"M", "Master", "master", "", {}, {}},
               {"", "none", "submix", "", {}, {}}};
    const auto converted = convertAuditionSession (s);
    std::string text;
    // Joining all children of the structure checks the order too: tracks first, then buses, each
    // in session order.
    for (const auto& node : test::elementNamed (*converted.document, "Structure")->children)
        text += elementText (node);
    // Pan goes from -100..100 to 0..1 as (pan + 100) / 200, so -100 gives 0, 0 gives 0.5 and 100
    // gives 1. T1 has nothing valid left and gets no channel at all. The ring is opened at T2,
    // which loses its destination while B2 and B3 keep theirs.
    EXPECT_EQ (text, "Track(id=audition_track_0,contentType=audio,name=Vox){Channel(destination=audition_channel_B1){"
                     "Volume(unit=linear,value=0.5)Pan(unit=normalized,value=0)}}"
                     "Track(id=audition_track_1,contentType=audio)"
                     "Track(id=audition_track_2,contentType=audio,name=){Channel(){Pan(unit=normalized,value=0.5)}}"
                     "Track(id=audition_track_3,contentType=audio){Channel(destination=audition_channel_T0)}"
                     "Channel(id=audition_channel_B1,name=Bus,role=submix,destination=audition_channel_M){Volume(unit="
                     "linear,value=1)"
                     "Pan(unit=normalized,value=1)}"
                     "Channel(id=audition_channel_B2,name=Loop,role=submix,destination=audition_channel_B3)"
                     "Channel(id=audition_channel_B3,name=Back,role=submix,destination=audition_channel_T2)"
                     "Channel(id=audition_channel_M,name=Master,role=master)");
}

TEST (AuditionConversion, mutedTracksAndBuses)
{
    auto s = session();
    s.audioTracks.resize (2);
    // The last value is the mute flag. The second track has no other mixer value, which shows that
    // mute alone is enough to create a channel. A flag of false writes no element, as the second
    // bus shows.
    s.audioTracks[0] = {"T0", "", std::nullopt, 0.5, std::nullopt, {}, {}, true};
    s.audioTracks[1] = {"T1", "", std::nullopt, std::nullopt, std::nullopt, {}, {}, true};
    s.buses = {{"B1", "Bus", "submix", "", {}, {}, true}, {"B2", "Other", "submix", "", {}, {}, false}};
    const auto converted = convertAuditionSession (s);
    std::string text;
    for (const auto& node : test::elementNamed (*converted.document, "Structure")->children)
        text += elementText (node);
    EXPECT_EQ (text, "Track(id=audition_track_0,contentType=audio){Channel(){Mute(value=true)"
                     "Volume(unit=linear,value=0.5)}}"
                     "Track(id=audition_track_1,contentType=audio){Channel(){Mute(value=true)}}"
                     "Channel(id=audition_channel_B1,name=Bus,role=submix){Mute(value=true)}"
                     "Channel(id=audition_channel_B2,name=Other,role=submix)");
    EXPECT_TRUE (validateDawProject (XmlNode (*converted.document), nullptr).errors.empty());
}

TEST (AuditionConversion, markersOfThePacketAndTheCueList)
{
    // At 60 beats per minute seconds and beats are the same number, so the expected times can be
    // read directly from the sources.
    auto s = session ({{"beatsPerMinute", "60"}});
    // The rate "f10" means ten frames a second: start 10 becomes 1 second and start 25 becomes
    // 2.5. The packet declares none of its prefixes, so reading it must not depend on resolved
    // namespaces.
    s.xmpPacket = "<xmpDM:Tracks><rdf:Bag><rdf:li><xmpDM:frameRate>f10</xmpDM:frameRate><xmpDM:markers><rdf:Seq>"
                  "<rdf:li><xmpDM:startTime>10</xmpDM:startTime><xmpDM:name>A</xmpDM:name></rdf:li>"
                  "<rdf:li><xmpDM:startTime>25</xmpDM:startTime></rdf:li></rdf:Seq></xmpDM:markers></rdf:li>"
                  "</rdf:Bag></xmpDM:Tracks>";
    s.markers.markers = {{3.0, "Cue"}};
    // Ranges have no marker to become, so only their count is reported.
    s.markers.rangeCount = 2;
    const auto converted = convertAuditionSession (s);
    EXPECT_EQ (elementTextOf (*converted.document, "Markers"),
               "Markers(){Marker(time=1,name=A)Marker(time=2.5)Marker(time=3,name=Cue)}");
    EXPECT_EQ (findingsText (converted.findings), "audition_bereich_nicht_uebernommen=2;");

    // The unreadable packet and the unreadable cue list count separately, which makes the detail
    // 2. Neither stops the conversion.
    auto broken = session();
    broken.xmpPacket = "<not xml";
    broken.markers.readable = false;
    EXPECT_EQ (findingsText (convertAuditionSession (broken).findings), "audition_marker_nicht_lesbar=2;");
    EXPECT_EQ (elementText (*convertAuditionSession (session()).document),
               "Project(version=1.0){Application(name=Adobe Audition,version=12.0)Transport()Structure()}");
}

TEST (AuditionConversion, foundFilesCompleteTheClipsAndAnotherRateLosesTheExactMapping)
{
    auto s = session();
    s.audioTracks.resize (1);
    s.audioTracks[0].clips = {clip (0, 48000, "1", 0, 48000), clip (0, 0, "1"), clip (0, 48000, "2", 0, 48000)};
    auto converted = convertAuditionSession (s);
    std::vector<ImportFinding> findings;
    // Resolutions belong to the references by position: kick first, bass second. The kick file has
    // 88200 frames at 44100, so its duration is 2 seconds. Its rate differs from the session's
    // 48000.
    const std::vector<AuditionResolvedFile> resolved{{"/found/kick.wav", true, 88200, 2, 44100, false},
                                                     {"", false, 0, 0, 0, false}};
    ASSERT_EQ (convertAuditionAudio (converted.audioRefs, resolved, *converted.document, findings), "");
    // The first clip had an exact range, but with another file rate that mapping no longer holds,
    // so its content goes back to beats and playStart disappears. The bass clip was not resolved
    // and keeps its exact mapping without an audio element. Both kick placements, the one in the
    // scene included, count in the rate finding.
    EXPECT_EQ (elementTextOf (*converted.document, "Lanes"),
               "Lanes(timeUnit=seconds){Clips(track=audition_track_0){Clip(time=0,duration=1,contentTimeUnit=beats){"
               "Audio(duration=2,sampleRate=44100,channels=2){File(path=/found/kick.wav,external=true)}}"
               "Clip(time=0,duration=1,contentTimeUnit=seconds,playStart=0)}}");
    EXPECT_EQ (elementTextOf (*converted.document, "ClipSlot"),
               "ClipSlot(id=audition_audio_scene_0_slot,track=audition_track_0,timeUnit=seconds){Clip(time=0,"
               "contentTimeUnit=beats){Audio(duration=2,sampleRate=44100,channels=2){File(path=/found/"
               "kick.wav,external=true)}}}");
    EXPECT_EQ (findingsText (findings), "audition_audio_ohne_tonquelle=1;audition_audio_rate_ungeprueft=2;");

    findings.clear();
    // The first file is ambiguous, which has a finding of its own. The second was found but has no
    // channels, so it counts as no usable source.
    EXPECT_EQ (convertAuditionAudio (converted.audioRefs, {{{}, false, 0, 0, 0, true}, {"/x", true, 1, 0, 1, false}},
                                     *converted.document, findings),
               "");
    EXPECT_EQ (findingsText (findings), "audition_audio_ohne_tonquelle=1;audition_audio_mehrdeutig=1;");
    // With two references and no resolutions the positions cannot be matched, so the call returns
    // an error text where success returns an empty one.
    EXPECT_EQ (convertAuditionAudio (converted.audioRefs, {}, *converted.document, findings),
               "Audition-Audioreferenzen und Aufloesungen unterscheiden sich");
}
} // namespace
} // namespace sarnik
