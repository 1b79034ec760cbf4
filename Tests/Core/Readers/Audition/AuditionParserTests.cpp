// The two Audition parsers: the ".sesx" document with its tracks, clips,
// effect racks, plugin ids and faults; the XMP markers; and the binary ".ses"
// chunks with tracks, blocks, timings, loops, cues, effect chains and the
// findings of what cannot be placed.

#include "Core/Readers/Audition/AuditionSes.h"
#include "Core/Readers/Audition/AuditionSesx.h"
#include "Core/Readers/Audition/AuditionXmp.h"

#include "Core/Readers/Audition/AuditionTestSessions.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sarnik
{
namespace
{
using namespace auditiontest;

// Wraps the given session content in a complete document, so a test writes just the part it is
// about. The attributes go on the session element and rootExtra on the root. The default sample
// rate is there because a session without a rate is refused as a whole.
AuditionParseResult sesx (const std::string& session, const std::string& attributes = "sampleRate=\"48000\"",
                          const std::string& rootExtra = "")
{
    // rootExtra is pasted straight behind the version attribute, so it has to begin with a space,
    // as in " appVersion=\"12.0\"". The file table holds one proper file and one element of
    // another name, which lets a test check that foreign entries are passed over.
    const auto text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE sesx>\n<sesx version=\"1.9\"" + rootExtra +
                      "><session " + attributes + ">" + session +
                      "</session><files><file id=\"1\" absolutePath=\"/a/k.wav\" "
                      "relativePath=\"k.wav\"/><other/></files></sesx>";
    return parseAuditionSession (text.data(), text.size());
}

// Two refusals are kept apart here: a document whose root is something else, and one that has the
// right root or no XML at all but gives no usable session.
TEST (AuditionParsers, theSessionFrameAndItsFaults)
{
    // The rate has to be a plain positive whole number. Zero, a negative value, a decimal point, a
    // leading blank and a missing attribute all refuse the session, even where a lenient number
    // reader would accept 44100.
    for (const auto* rate :
         {"sampleRate=\"0\"", "sampleRate=\"-1\"", "sampleRate=\"44100.0\"", "sampleRate=\" 44100\"", ""})
        EXPECT_EQ (sesx ("", rate).error, "Audition session not readable") << rate;
    // Well-formed XML with a valid rate, so the upper-case root name alone causes the refusal:
    // element names are compared with their case.
    const std::string upper = "<SESX><session sampleRate=\"1\"/></SESX>";
    EXPECT_EQ (parseAuditionSession (upper.data(), upper.size()).error, "not an Audition session");
    // Both literals are exactly 7 characters long, which is the size passed along. The first has
    // the right root but no session element, the second is not XML.
    EXPECT_EQ (parseAuditionSession ("<sesx/>", 7).error, "Audition session not readable");
    EXPECT_EQ (parseAuditionSession ("garbage", 7).error, "Audition session not readable");

    // The session's own appVersion is empty and the root carries 12.0. An empty attribute counts
    // as absent, so the root's value has to come through.
    const auto good = sesx ("<sessionState><timeFormatState beatsPerMinute=\"120\" beatsPerBar=\"3\"/></sessionState>"
                            "<xmpMetadata>packet</xmpMetadata>",
                            "sampleRate=\"48000\" appVersion=\"\"", " appVersion=\"12.0\"");
    ASSERT_TRUE (good.ok) << good.error;
    EXPECT_EQ (good.session.sampleRate, 48000);
    EXPECT_EQ (good.session.application, "Adobe Audition");
    EXPECT_EQ (good.session.appVersion, "12.0");
    // The two attributes of timeFormatState become one entry each.
    EXPECT_EQ (good.session.timeFormat.size(), 2u);
    EXPECT_EQ (good.session.xmpPacket, "packet");
    // The wrapper's second entry in the file table is not a file element and must not show up
    // here.
    ASSERT_EQ (good.session.files.size(), 1u);
    EXPECT_EQ (good.session.files[0].relativePath, "k.wav");
}

// Mixer settings of the audio track below: an output that names a track by id, a static gain of 1,
// a volume of 0.5 and a balance of -50. With a gain of 1 the volume can be taken as it stands; the
// bus in the next test shows what another gain does.
const std::string mixerParameters =
    "<trackAudioParameters><trackOutput type=\"trackID\" outputID=\"B1\"/>"
    "<component id=\"trackFader\"><parameter name=\"static gain\" parameterValue=\"1\"/>"
    "<parameter name=\"volume\" parameterValue=\"0.5\"/></component>"
    "<component id=\"trackPan\"><parameter name=\"Balance\" parameterValue=\"-50\"/></component>"
    "</trackAudioParameters>";

// Reads one audio track, one bus and a master from a single document, each with a different reason
// for a value to be taken or left empty.
TEST (AuditionParsers, tracksClipsAndBuses)
{
    // The details are chosen in pairs: looped as "True" and "true", a start of "10" and "+5", an
    // output of type trackID and of type other, a volume with gain 1 and with gain 0.5. The video
    // track at the end must add neither an audio track nor a bus.
    const auto result = sesx (
        "<tracks><audioTrack id=\"T1\"><trackParameters><name>Vox</name></trackParameters>" + mixerParameters +
        "<audioClip startPoint=\"10\" endPoint=\"20\" sourceInPoint=\"0\" sourceOutPoint=\"10\" fileID=\"1\" name=\"c\""
        " looped=\"True\"><component id=\"clipMute\"><parameter name=\"mute\" parameterValue=\"1\"/></component>"
        "<effectsRack><slot slotIndex=\"0\"><component name=\"\"/></slot><slot slotIndex=\"16\"><component name=\"x\"/>"
        "</slot></effectsRack></audioClip>"
        "<audioClip startPoint=\"+5\" looped=\"true\"><clipStretch/></audioClip></audioTrack>"
        "<busTrack id=\"B1\"><trackAudioParameters><component id=\"trackFader\"><parameter name=\"static gain\" "
        "parameterValue=\"0.5\"/><parameter name=\"volume\" parameterValue=\"0.8\"/></component>"
        "<trackOutput type=\"other\" outputID=\"M\"/></trackAudioParameters></busTrack>"
        "<masterTrack id=\"M\"><trackAudioParameters><component id=\"trackFader\"><parameter name=\"volume\" "
        "parameterValue=\"1\"><parameterKeyframes/></parameter></component></trackAudioParameters></masterTrack>"
        "<videoTrack/></tracks>");
    ASSERT_TRUE (result.ok);
    const auto& s = result.session;
    ASSERT_EQ (s.audioTracks.size(), 1u);
    const auto& track = s.audioTracks[0];
    EXPECT_EQ (track.name, std::optional<std::string> ("Vox"));
    EXPECT_EQ (track.outputId, "B1");
    EXPECT_EQ (track.volume, std::optional<double> (0.5));
    // The balance stays on the document's own scale; it is not brought to a range of -1 to 1.
    EXPECT_EQ (track.pan, std::optional<double> (-50.0));
    ASSERT_EQ (track.clips.size(), 2u);
    EXPECT_EQ (track.clips[0].start, std::optional<std::int64_t> (10));
    // "True" with a capital is not taken as true, while the second clip's lower-case "true" is.
    EXPECT_FALSE (track.clips[0].looped);
    EXPECT_TRUE (track.clips[0].muted);
    // "+5" is not accepted as a position. The clip is kept all the same and just has no start.
    EXPECT_FALSE (track.clips[1].start);
    EXPECT_TRUE (track.clips[1].looped);
    EXPECT_TRUE (track.clips[1].stretched);
    // The clip's rack has two slots, one whose component has an empty name and one at index 16,
    // and together they give a count of one.
    EXPECT_EQ (s.clipEffectCount, 1);
    ASSERT_EQ (s.buses.size(), 2u);
    // Buses and the master share one list in document order, told apart by kind, so the submix
    // comes first and the master second.
    EXPECT_EQ (s.buses[0].kind, "submix");
    // With a static gain of 0.5 the volume of 0.8 is not the whole level, so no volume is given
    // rather than a wrong one.
    EXPECT_FALSE (s.buses[0].volume);
    // An output whose type is not trackID names no track, so the id "M" is not taken over.
    EXPECT_EQ (s.buses[0].outputId, "");
    EXPECT_EQ (s.buses[1].kind, "master");
    // The volume has keyframes, so its stored value of 1 is no fixed level and is left out.
    EXPECT_FALSE (s.buses[1].volume);
}

// Track and bus carry the same mute component, and both have to read it in the same way.
TEST (AuditionParsers, trackAndBusMuteButtons)
{
    // Builds the mute component around one parameter, so the cases below differ in nothing but
    // that parameter.
    const auto mute = [] (const std::string& parameter)
    {
        return "<trackAudioParameters><component componentID=\"Audition.Mute\" id=\"trackMute\" name=\"Mute\" "
               "powered=\"true\">" + parameter + "</component></trackAudioParameters>";
    };
    // A value of 1 mutes and 0 does not. A keyframed mute changes over time and therefore does not
    // mute the whole track, and a parameter of another name in the same component is ignored.
    for (const auto& [parameter, expected] : std::vector<std::pair<std::string, bool>>{
             {"<parameter index=\"0\" name=\"mute\" parameterValue=\"1\"/>", true},
             {"<parameter index=\"0\" name=\"mute\" parameterValue=\"0\"/>", false},
             {"<parameter name=\"mute\" parameterValue=\"1\"><parameterKeyframes/></parameter>", false},
             {"<parameter name=\"solo\" parameterValue=\"1\"/>", false}})
    {
        const auto result = sesx ("<tracks><audioTrack id=\"1\">" + mute (parameter) +
                                  "</audioTrack><busTrack id=\"2\">" + mute (parameter) + "</busTrack></tracks>");
        ASSERT_TRUE (result.ok) << parameter;
        // at() throws when the track is missing, so a parser that drops it fails the test instead
        // of reading past the end of the list.
        EXPECT_EQ (result.session.audioTracks.at (0).muted, expected) << parameter;
        EXPECT_EQ (result.session.buses.at (0).muted, expected) << parameter;
    }
}

// Puts the rack on a single track and writes each effect as slot:name|kind|pluginId|power|state,
// so one comparison covers all fields. Power is "on", "off", or "-" when the slot gives no usable
// state. The slot is read without a check, which means that every effect the parser returns must
// have one.
std::string effects (const std::string& version, const std::string& rack)
{
    // The version matters to the result: it decides whether the component ids of plugins are
    // resolved.
    const auto result = sesx ("<tracks><audioTrack><effectsRack>" + rack + "</effectsRack></audioTrack></tracks>",
                              "sampleRate=\"48000\" appVersion=\"" + version + "\"");
    std::string text;
    for (const auto& e : result.session.audioTracks.at (0).effects)
        text += std::to_string (*e.slot) + ":" + e.name + "|" + e.kind + "|" + e.pluginId + "|" +
                (e.powered ? (*e.powered ? "on" : "off") : "-") + "|" + e.state + ";";
    return text;
}

TEST (AuditionParsers, effectRacksAndPluginIds)
{
    // The mixed case is deliberate input: a built-in effect's id is handed on exactly as written,
    // whereas the hex groups of a VST3 id are joined and put in upper case.
    const std::string guid = "7FBAD0BC-1f0c-4BD4-a76a-19ECA5C53E1D";
    const std::string vst3 = "3:ABCDEF01 9182FAEB 00000001 00000002";
    // Each decimal number packs four characters, highest byte first. 1635083896 is 0x61756678,
    // which spells "aufx"; the other two spell "test" and "Demo".
    const std::string au = "4:1635083896 1952805748 1147497839";
    // Covers a slot switched on, one whose powered value "no" is neither true nor false, one
    // without the attribute, and one with the index -1, which is dropped.
    const std::string rack = "<slot slotIndex=\"0\" powered=\"true\"><component name=\"EQ\" componentID=\"" + guid +
                             "\"/></slot>"
                             "<slot slotIndex=\"1\" powered=\"no\"><component name=\"V\" componentID=\"" +
                             vst3 +
                             "\">"
                             "<presetChunkData>abc</presetChunkData></component></slot>"
                             "<slot slotIndex=\"2\"><component name=\"A\" componentID=\"" +
                             au +
                             "\"/></slot>"
                             "<slot slotIndex=\"-1\"><component name=\"skipped\"/></slot>";
    // The preset data of slot 1 arrives unchanged as the state. Slots 1 and 2 both show "-"
    // because "no" is treated like a missing attribute.
    EXPECT_EQ (effects ("26.5.2", rack), "0:EQ|builtin|builtin:audition:" + guid +
                                             "|on|;1:V|vst3|vst3:ABCDEF019182FAEB0000000100000002|-|abc;"
                                             "2:A|au|au:aufx:test:Demo|-|;");
    // "26.50" does not count as 26.5, although the text begins with it. The built-in effect is
    // still recognised, but both plugins lose their id, and the state of slot 1 is not handed on
    // either.
    EXPECT_EQ (effects ("26.50", rack), "0:EQ|builtin|builtin:audition:" + guid + "|on|;1:V|unknown||-|;2:A|||-|;");
    // A bypassed rack switches every effect off, whatever its slot says.
    const auto bypassed = effects ("26.5", "<component id=\"other\" powered=\"true\"/><component id=\"rackMix\" "
                                           "powered=\"false\"/>" +
                                               rack);
    // The rack's first component is powered but is not the rackMix, so it must not hide the
    // bypass. Neither "on" nor "-" may remain: slots without a state of their own are off as well.
    EXPECT_EQ (bypassed.find ("|on|"), std::string::npos) << bypassed;
    EXPECT_EQ (bypassed.find ("|-|"), std::string::npos) << bypassed;

    // A wrong shape gives the kind "unknown": three hex groups instead of four, a fourth decimal
    // number, an unfamiliar prefix, or 4294967296, which is one more than 32 bits hold. A fitting
    // shape can still yield the kind without an id: 1, 2 and 3 fit, but their bytes are control
    // characters and no readable codes.
    const std::vector<std::pair<std::string, std::pair<std::string, std::string>>> ids{
        {"3:abcdef01 9182faeb 00000001 00000002", {"vst3", "vst3:ABCDEF019182FAEB0000000100000002"}},
        {"3:56535420 41424344 00000000 00000000", {"vst3", "vst3:56535420414243440000000000000000"}},
        {"3:01020304 05060708 090A0B0C 0D0E0F10", {"vst3", ""}},
        {"3:ABCDEF01 9182FAEB 00000001", {"unknown", ""}},
        {"4:1635083896 1952805748 4294967296", {"unknown", ""}},
        {"4:1635083896 1952805748 1147497839 1", {"unknown", ""}},
        {"4:1 2 3", {"au", ""}},
        {"9:anything", {"unknown", ""}},
    };
    for (const auto& [id, expected] : ids)
        EXPECT_EQ (pluginIdFromComponentId (id), expected) << id;
}

// Markers are counted by outcome: those that can be placed in seconds, ranges, and entries whose
// time cannot be worked out.
TEST (AuditionParsers, xmpMarkers)
{
    // The first track has a rate of 48000 and four entries: a marker at 96000, a range, one at -1
    // and an empty one. The second track has three empty entries and no rate. The second bag holds
    // no markers and must not change the counts.
    const std::string packet =
        "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?><x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
        "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description><xmpDM:Tracks><rdf:Bag>"
        "<rdf:li><xmpDM:frameRate>f48000</xmpDM:frameRate><xmpDM:markers><rdf:Seq>"
        "<rdf:li><xmpDM:startTime>96000</xmpDM:startTime><xmpDM:name>Chorus</xmpDM:name></rdf:li>"
        "<rdf:li><xmpDM:startTime>48000</xmpDM:startTime><xmpDM:duration>100</xmpDM:duration></rdf:li>"
        "<rdf:li><xmpDM:startTime>-1</xmpDM:startTime></rdf:li><rdf:li/></rdf:Seq></xmpDM:markers></rdf:li>"
        "<rdf:li><xmpDM:markers><rdf:Seq><rdf:li/><rdf:li/><rdf:li/></rdf:Seq></xmpDM:markers></rdf:li>"
        "</rdf:Bag><rdf:Bag><rdf:li/></rdf:Bag></xmpDM:Tracks></rdf:Description></rdf:RDF></x:xmpmeta><?xpacket "
        "end=\"w\"?>";
    const auto set = readAuditionXmpMarkers (packet);
    ASSERT_TRUE (set.readable);
    ASSERT_EQ (set.markers.size(), 1u);
    // 96000 samples at 48000 per second are 2 seconds.
    EXPECT_EQ (set.markers[0].seconds, 2.0);
    EXPECT_EQ (set.markers[0].name, "Chorus");
    EXPECT_EQ (set.rangeCount, 1);
    // Two come from the first track, the negative time and the empty entry, and three from the
    // track without a rate.
    EXPECT_EQ (set.unknownUnitCount, 5);
    EXPECT_FALSE (readAuditionXmpMarkers ("").readable);

    // Colons become underscores in element and attribute names alone. Quoted values, text and
    // comments keep theirs, or marker names with a colon would be changed.
    EXPECT_EQ (cleanXmpText ("<a:b c:d=\"e:f\">g:h</a:b><!-- i:j -->"), "<a_b c_d=\"e:f\">g:h</a_b><!-- i:j -->");
    // A rate is a lower-case f followed by a positive whole number. The last case has twenty
    // digits, which do not fit in 64 bits, and must give no value instead of a wrapped one.
    for (const auto& [rate, expected] :
         std::vector<std::pair<std::string, std::optional<std::int64_t>>>{{"f44100", 44100},
                                                                          {"f0", std::nullopt},
                                                                          {"f", std::nullopt},
                                                                          {"F44100", std::nullopt},
                                                                          {"44100", std::nullopt},
                                                                          {"f-5", std::nullopt},
                                                                          {"f99999999999999999999", std::nullopt}})
    {
        // The node is built by hand with the underscore name, the form that names have after
        // cleanXmpText.
        XmlNode entry;
        entry.children.push_back (XmlNode());
        entry.children[0].name = "xmpDM_frameRate";
        entry.children[0].text = rate;
        EXPECT_EQ (readXmpFrameRate (entry), expected) << rate;
    }
}

// Newer toolkits write simple struct fields as attributes of the entry, or
// inside a nested rdf:Description, and give cue points a zero duration.
TEST (AuditionParsers, xmpMarkersInCompactForms)
{
    // At 44100 samples per second, 88200 is 2 s, 132300 is 3 s and 220500 is 5 s. The entry at
    // 176400 has a length and counts as a range. The last track keeps its rate in the nested
    // description, where 24000 at 48000 gives 0.5 s.
    const std::string packet =
        "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n<x:xmpmeta xmlns:x=\"adobe:ns:meta/\" "
        "x:xmptk=\"Adobe XMP Core 5.6-c148\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
        "<rdf:Description rdf:about=\"\" xmlns:xmpDM=\"http://ns.adobe.com/xmp/1.0/DynamicMedia/\"><xmpDM:Tracks>"
        "<rdf:Bag><rdf:li xmpDM:trackName=\"CuePoint Markers\" xmpDM:trackType=\"Cue\" xmpDM:frameRate=\"f44100\">"
        "<xmpDM:markers><rdf:Seq>"
        "<rdf:li xmpDM:startTime=\"88200\" xmpDM:name=\"Verse\" xmpDM:type=\"Cue\"/>"
        "<rdf:li xmpDM:startTime=\"132300\" xmpDM:duration=\"0\" xmpDM:name=\"Drop\"/>"
        "<rdf:li xmpDM:startTime=\"176400\" xmpDM:duration=\"44100\" xmpDM:name=\"Range\"/>"
        "<rdf:li><rdf:Description xmpDM:startTime=\"220500\" xmpDM:name=\"Outro\"/></rdf:li>"
        "</rdf:Seq></xmpDM:markers></rdf:li>"
        "<rdf:li><rdf:Description xmpDM:frameRate=\"f48000\"><xmpDM:markers><rdf:Seq>"
        "<rdf:li rdf:parseType=\"Resource\"><xmpDM:startTime>24000</xmpDM:startTime></rdf:li>"
        "</rdf:Seq></xmpDM:markers></rdf:Description></rdf:li>"
        "</rdf:Bag></xmpDM:Tracks></rdf:Description></rdf:RDF></x:xmpmeta>\n<?xpacket end=\"w\"?>";
    // The packet as the session holds it, in a CDATA section.
    const auto parsed = sesx ("<xmpMetadata><![CDATA[" + packet + "]]></xmpMetadata>");
    ASSERT_TRUE (parsed.ok) << parsed.error;
    const auto set = readAuditionXmpMarkers (parsed.session.xmpPacket);
    ASSERT_TRUE (set.readable);
    std::string text;
    for (const auto& marker : set.markers)
        text += marker.name + "@" + std::to_string (marker.seconds) + ";";
    // Markers stay in document order and are not sorted by time, so the one at 0.5 s comes last,
    // with an empty name.
    EXPECT_EQ (text, "Verse@2.000000;Drop@3.000000;Outro@5.000000;@0.500000;");
    EXPECT_EQ (set.rangeCount, 1);
    EXPECT_EQ (set.unknownUnitCount, 0);
}

// Frames the chunks as a whole binary session with a matching length, then parses it.
AuditionParseResult ses (const std::string& chunks)
{
    const auto bytes = sesFile (chunks);
    return parseAuditionSesFile (bytes.data(), bytes.size());
}

// Writes each clip as track:file@start-end src in-out, with a "-" for each missing number. A clip
// without positions therefore reads "@--- src ---": missing start, separator, missing end.
std::string clips (const AuditionSession& session)
{
    std::string text;
    for (std::size_t t = 0; t < session.audioTracks.size(); ++t)
        for (const auto& c : session.audioTracks[t].clips)
            text += std::to_string (t) + ":" + c.fileId + "@" + (c.start ? std::to_string (*c.start) : "-") + "-" +
                    (c.end ? std::to_string (*c.end) : "-") + " src " +
                    (c.sourceIn ? std::to_string (*c.sourceIn) : "-") + "-" +
                    (c.sourceOut ? std::to_string (*c.sourceOut) : "-") + (c.looped ? " looped" : "") + ";";
    return text;
}

// The frame is checked first and gives "not an Audition session". Faults inside a valid frame give
// "not readable".
TEST (AuditionParsers, binarySessionsFramesAndVersions)
{
    // The frame is correct but there is no hdr chunk, and with it no sample rate.
    EXPECT_EQ (ses ("").error, "Audition session not readable");
    auto longer = sesFile ("");
    // Byte 8 is the low byte of the length behind the eight letters of the mark. It now announces
    // one byte that does not follow.
    longer[8] = 1;
    EXPECT_EQ (parseAuditionSesFile (longer.data(), longer.size()).error, "not an Audition session");
    // Three bytes are left after the last chunk, too few for another id and length.
    EXPECT_EQ (ses (chunk ("hdr ", u32 (44100)) + "abc").error, "Audition session not readable");
    EXPECT_EQ (parseAuditionSesFile (nullptr, 0).error, "not an Audition session");

    const auto hdr = chunk ("hdr ", u32 (44100));
    struct Case
    {
        std::string version;
        std::string application, appVersion;
    };
    // Without a vers chunk the program is "Cool Edit"; with a blank one both texts stay empty.
    // Otherwise the text divides before the version number, and trailing blanks and zeros go. The
    // explicit length of 20 keeps the zero byte, which a plain literal would lose.
    const std::vector<Case> versions{
        {"", "Cool Edit", ""},
        {chunk ("vers", std::string ("Cool Edit Pro 2.1  \0", 20)), "Cool Edit Pro", "2.1"},
        {chunk ("vers", "Adobe Audition 1.5 build 3 "), "Adobe Audition", "1.5 build 3"},
        {chunk ("vers", "  "), "", ""},
    };
    for (const auto& v : versions)
    {
        const auto result = ses (hdr + v.version);
        ASSERT_TRUE (result.ok) << v.version;
        EXPECT_EQ (result.session.application, v.application);
        EXPECT_EQ (result.session.appVersion, v.appVersion);
    }
    // A tempo has to be above zero. NaN fails that too, and such a value leaves the time format
    // empty.
    for (const auto& [tempo, kept] :
         std::vector<std::pair<double, bool>>{{120.0, true}, {0.0, false}, {-1.0, false}, {std::nan (""), false}})
        EXPECT_EQ (ses (hdr + chunk ("tmpo", f64 (tempo))).session.timeFormat.size(), kept ? 1u : 0u) << tempo;
    EXPECT_EQ (ses (hdr + chunk ("tmpo", f64 (120.0))).session.timeFormat[0].second, "120.000000");
}

// Follows blocks from the raw records to clips: first on their own, then with timings and loop
// records, and last with tracks that cannot be read.
TEST (AuditionParsers, binaryBlocksTracksLoopsAndTimings)
{
    const auto hdr = chunk ("hdr ", u32 (44100));
    // Blocks and timings refer to files by these numbers. Number 3 belongs to MIDI and is not an
    // audio file.
    const auto files =
        wav (1, "C:\\Audio\\kick.wav") + wav (2, "C:\\Audio\\bass.wav") + chunk ("midi", u32 (3) + zeros (4));
    const auto base = hdr + files + chunk ("trks", tracks ({"Drums", "Bass"}));

    // The blocks sit inside a LIST here and are still found. Track numbers count from 1, so the
    // second block's track 0 does not exist.
    const auto plain = ses (base + list (chunk ("blk ", blocks ({{100, 50, 7, 1, 1, 10}, {200, 60, 8, 2, 0, 0}}))));
    ASSERT_TRUE (plain.ok);
    EXPECT_EQ (plain.session.audioTracks[0].name, std::optional<std::string> ("Drums"));
    // The first block runs from 100 to 100 + 50 and reads its source from 10 to 10 + 50. The
    // second has no valid track: its file goes to the first track without positions, and the
    // finding below counts it.
    EXPECT_EQ (clips (plain.session), "0:1@100-150 src 10-60;0:2@--- src ---;");
    EXPECT_EQ (plain.session.findings.at ("audition_ses_spur_unbekannt"), 1);
    // Two wav chunks give two files; the MIDI chunk is not listed among them.
    ASSERT_EQ (plain.session.files.size(), 2u);
    EXPECT_EQ (plain.session.files[0].absolutePath, "C:\\Audio\\kick.wav");

    // Timings: another length loops the clip, a repeated id takes the block's own, a MIDI timing is counted.
    const auto timed =
        ses (base + chunk ("blk ", blocks ({{100, 50, 7, 1, 1, 10}, {200, 60, 8, 2, 2, 0}, {300, 10, 9, 1, 2, 0}})) +
             chunk ("bk20", timings ({{7, 1, 110, 80}, {8, 2, 1, 1}, {8, 2, 2, 2}, {5, 3, 0, 0}})) +
             chunk ("loop", loops ({9})));
    ASSERT_TRUE (timed.ok);
    // The timing of block 7 moves it to 110 and makes it 80 long, more than its 50 of source,
    // hence looped. Block 8 has two timings and keeps its own 200 to 260, also looped. Block 9 has
    // no timing and is looped through the loop chunk.
    EXPECT_EQ (clips (timed.session),
               "0:1@110-190 src 10-60 looped;1:2@200-260 src 0-60 looped;1:1@300-310 src 0-10 looped;");
    EXPECT_EQ (timed.session.findings.at ("audition_ses_midi_nicht_gelesen"), 1);

    const auto noTimings = ses (base + chunk ("blk ", blocks ({{100, 50, 7, 1, 1, 10}})));
    EXPECT_EQ (clips (noTimings.session), "0:1@100-150 src 10-60;");
    // The loop chunk announces two records and holds none. The clip keeps its place but is
    // expected as looped, unlike the same block without that chunk.
    const auto badLoop = ses (base + chunk ("blk ", blocks ({{100, 50, 7, 1, 1, 10}})) + chunk ("loop", u32 (2)));
    EXPECT_EQ (clips (badLoop.session), "0:1@100-150 src 10-60 looped;");

    // Tracks that cannot be read leave the files on one track, without positions.
    const std::vector<std::pair<std::string, std::string>> unreadable{
        {hdr + files + chunk ("trks", tracks ({"A"}, 80)), "0:1@--- src ---;0:2@--- src ---;"},
        {base + chunk ("TRKS", "") + chunk ("blk ", blocks ({{1, 1, 1, 1, 1, 0}})), "0:1@--- src ---;0:2@--- src ---;"},
        {base + chunk ("blk ", blocks ({}) + "x"), "0:1@--- src ---;0:2@--- src ---;"},
    };
    // The three cases are track records of 80 bytes instead of 72, an additional empty chunk named
    // "TRKS", and one stray byte behind the block list. Each gives up all placements, yet the
    // session stays readable.
    for (const auto& [chunks, expected] : unreadable)
    {
        const auto result = ses (chunks);
        ASSERT_TRUE (result.ok);
        EXPECT_EQ (clips (result.session), expected);
        EXPECT_EQ (result.session.findings.at ("audition_ses_spuren_nicht_lesbar"), 1);
    }
}

// Cues and effect chains are optional parts: damage in them costs that part and not the session.
TEST (AuditionParsers, binaryCuesAndEffectChains)
{
    const auto base = chunk ("hdr ", u32 (48000));
    const auto withCues = ses (base + chunk ("cues", cues ({{96000, 0, "Verse"}, {0, 100, "Range"}})));
    ASSERT_TRUE (withCues.session.markers.readable);
    // 96000 at 48000 per second gives 2 s. The second cue has a length of 100, so it is counted as
    // a range and not listed.
    ASSERT_EQ (withCues.session.markers.markers.size(), 1u);
    EXPECT_EQ (withCues.session.markers.markers[0].seconds, 2.0);
    EXPECT_EQ (withCues.session.markers.markers[0].name, "Verse");
    EXPECT_EQ (withCues.session.markers.rangeCount, 1);
    auto badName = cues ({{96000, 0, "Verse"}});
    // The last byte is filler and the one before it is the zero that ends the name, so this
    // removes the terminator.
    badName[badName.size() - 2] = 'x';
    EXPECT_FALSE (ses (base + chunk ("cues", badName)).session.markers.readable);
    // The record list has to fill its chunk exactly; a single byte too many refuses it.
    EXPECT_FALSE (ses (base + chunk ("cues", cues ({{1, 0, "a"}}) + "z")).session.markers.readable);
    // A count of a million without one record behind it. The count has to be checked against the
    // bytes present before it is relied on.
    EXPECT_FALSE (ses (base + chunk ("cues", u32 (1000000))).session.markers.readable);

    const auto chain = ses (base + chunk ("tkfx", effectChains ({"C:\\Effects\\echo.dll", "reverb"})));
    const auto& effects = chain.session.sessionEffects;
    ASSERT_EQ (effects.size(), 2u);
    // The name is the last part of the path, while the plugin id keeps the full path.
    EXPECT_EQ (effects[0].name, "echo.dll");
    EXPECT_EQ (effects[0].pluginId, "builtin:cooledit:C:\\Effects\\echo.dll");
    EXPECT_EQ (effects[0].kind, "builtin");
    EXPECT_EQ (effects[1].name, "reverb");
    // Inside a LIST the chains are not looked for; a cut chain keeps what came before.
    EXPECT_TRUE (ses (base + list (chunk ("tkfx", effectChains ({"a"})))).session.sessionEffects.empty());
    auto cut = effectChains ({"first", "second"});
    // The 20 bytes are the 12 closing zeros, the 5 bytes of the "x" entry and the last 3 letters
    // of "second". The announced body is then longer than the rest of the chunk, and nothing is
    // reported, not even "first".
    cut.resize (cut.size() - 20);
    EXPECT_TRUE (ses (base + chunk ("tkfx", cut)).session.sessionEffects.empty());
}
} // namespace
} // namespace sarnik
