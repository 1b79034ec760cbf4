// The mixer facts read again from source files: roles, sends, automation and
// the static values beside it from DAWproject files; returns, sends and clip
// gains from Live sets; item gains and pans from REAPER projects, each under
// the track key and clip time the format's reader gives the same things.

#include "Core/Export/Mixing/SourceMixing.h"

#include "Core/Export/PluginStates/TransferPluginStates.h"
#include "Core/Formats/ContentHash.h"

#include "Core/Readers/Ableton/AbletonTestSets.h"
#include "Support/FixtureFiles.h"
#include "Support/ZipWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

namespace sarnik
{
namespace
{
// Gives a view into the string's own buffer without copying. The string has to outlive the
// reading, so callers keep the archive or project text in a named variable first.
const std::uint8_t* bytesOf (const std::string& text)
{
    return reinterpret_cast<const std::uint8_t*> (text.data());
}

// Packs the XML as the project.xml entry of a zip built in memory, because the DAWproject reading
// starts from the bytes of the whole archive and not from bare XML.
SourceMixing dawprojectMixing (const std::string& projectXml)
{
    const auto archive = test::ZipWriter().add ("project.xml", projectXml).bytes();
    return dawprojectSourceMixing (bytesOf (archive), archive.size());
}

// Returns a pointer into mixing.tracks, or null when the key is absent. It stays valid only as
// long as the mixing object does, which is why the tests hold the result in a local before looking
// tracks up.
const SourceTrackMixing* trackOf (const SourceMixing& mixing, const std::string& key)
{
    for (const auto& track : mixing.tracks)
        if (track.key == key)
            return &track;
    return nullptr;
}

// Finds the first lane with this parameter name. Plugin lanes share the one name "device", so a
// test that wants several of them has to walk the automation list itself.
const ExportAutomation* automationOf (const SourceTrackMixing& track, const std::string& parameter)
{
    for (const auto& automation : track.automation)
        if (automation.parameter == parameter)
            return &automation;
    return nullptr;
}

std::string pointsText (const ExportAutomation* automation)
{
    if (automation == nullptr)
        return "<none>";
    std::string text;
    for (const auto& point : automation->points)
        text += juce::String (point.beat, 4).toStdString() + ":" + juce::String (point.value, 4).toStdString()
                + (point.hold ? "h " : " ");
    return text;
}

// Builds one fixed project around two slots: the tempo automation goes directly into the
// Arrangement, the lanes into an outer Lanes element that counts in beats. The structure holds a
// track with two sends and a nested track, an effect track, a master, and a channel that no track
// owns. The ids v1, p1, m1, v9 and t0 are what the lanes aim at.
std::string dawprojectStructure (const std::string& arrangementLanes, const std::string& tempoAutomation = {})
{
    return R"(<Project version="1.0"><Application name="Test" version="1"/>
<Transport><Tempo id="t0" unit="bpm" value="120"/></Transport>
<Structure>
  <Track id="trk1" name="Lead" contentType="notes"><Channel id="ch1" destination="ch9">
    <Mute id="m1" value="false"/><Pan id="p1" unit="normalized" value="0.25"/>
    <Sends><Send id="s1" destination="ch5" type="pre"><Enable id="e1" value="false"/>
      <Volume id="sv1" unit="linear" value="0.5"/></Send>
      <Send id="s2" destination="nowhere" type="post"><Volume id="sv2" unit="decibel" value="0"/></Send></Sends>
    <Volume id="v1" unit="decibel" value="-6"/></Channel>
    <Track id="trk2" name="Inner"><Channel id="ch2"><Volume id="v2" unit="linear" value="0.7"/></Channel></Track>
  </Track>
  <Track id="trk5" name="Echo" contentType="audio"><Channel id="ch5" role="effect" destination="ch9">
    <Volume id="v5" unit="linear" value="1"/></Channel></Track>
  <Track id="trk9" name="Main" contentType="audio notes"><Channel id="ch9" role="master">
    <Volume id="v9" unit="linear" value="0.8"/></Channel></Track>
  <Channel id="bus" name="Bus" role="submix"><Sends><Send id="s9" destination="ch5"><Volume id="sv9" unit="linear" value="1"/></Send></Sends></Channel>
</Structure>
<Arrangement>)" + tempoAutomation + R"(<Lanes timeUnit="beats">)" + arrangementLanes + R"(</Lanes></Arrangement></Project>)";
}
} // namespace

// Lays lanes over the fixed structure in several forms: in beats and in seconds, inside a track's
// Lanes and beside it, within a clip, and aimed at the tempo. The static values must come through
// next to whatever automation is kept.
TEST (DawprojectSourceMixing, RolesSendsAutomationAndTheStaticValuesBesideIt)
{
    const auto mixing = dawprojectMixing (dawprojectStructure (R"(
      <Lanes track="trk1">
        <Points id="pt1"><Target parameter="v1"/><RealPoint time="0" value="-6" interpolation="linear"/>
          <RealPoint time="4" value="0" interpolation="hold"/></Points>
        <Points timeUnit="seconds"><Target parameter="p1"/><RealPoint time="1" value="1"/></Points>
        <Points><Target parameter="m1"/><BoolPoint time="8" value="true"/><BoolPoint time="2" value="false"/></Points>
        <Clips><Clip time="0" duration="4"><Lanes><Points><Target parameter="v1"/><RealPoint time="0" value="0"/></Points></Lanes></Clip></Clips>
      </Lanes>
      <Points><Target parameter="v9"/><RealPoint time="2" value="0.5"/></Points>
      <Points><Target parameter="t0"/><RealPoint time="2" value="140"/></Points>)"));

    const auto* lead = trackOf (mixing, "trk1");
    ASSERT_NE (lead, nullptr);
    EXPECT_EQ (lead->name, "Lead");
    EXPECT_EQ (lead->role, "");
    ASSERT_EQ (lead->sends.size(), 2u);
    // A send names its receiver by the key of the track that owns the channel.
    EXPECT_EQ (lead->sends[0].destination, "trk5");
    // A linear send volume is already a gain and passes unchanged.
    EXPECT_EQ (lead->sends[0].volume, 0.5);
    EXPECT_TRUE (lead->sends[0].preFader);
    EXPECT_EQ (lead->sends[0].enabled, std::optional<bool> (false));
    // No channel has the id "nowhere", so the send keeps the raw destination instead of being
    // dropped.
    EXPECT_EQ (lead->sends[1].destination, "nowhere");
    // Zero decibels is a gain of 10^(0/20) = 1.
    EXPECT_EQ (lead->sends[1].volume, 1.0);
    EXPECT_FALSE (lead->sends[1].preFader);
    // The second send has no Enable element, and that stays distinguishable from an explicit true
    // or false.
    EXPECT_FALSE (lead->sends[1].enabled.has_value());
    // -6 dB is 10^(-6/20) = 0.501187. The fallback of 0 makes a missing volume fail the
    // comparison.
    EXPECT_NEAR (lead->volume.value_or (0.0), 0.501187, 1e-6);
    EXPECT_EQ (lead->pan, 0.25);
    // Decibels become gains, seconds beats at the one tempo, switches hold; the
    // points come in time order, and a clip's own automation is not the track's.
    EXPECT_EQ (pointsText (automationOf (*lead, "volume")), "0.0000:0.5012 4.0000:1.0000h ");
    // The lane counts in seconds although the Lanes around it count in beats, so its own timeUnit
    // wins: 1 second at 120 bpm is 1 * 120 / 60 = beat 2.
    EXPECT_EQ (pointsText (automationOf (*lead, "pan")), "2.0000:1.0000 ");
    // The source lists beat 8 before beat 2. False and true become 0 and 1, and both points hold
    // because a switch has nothing between its two states.
    EXPECT_EQ (pointsText (automationOf (*lead, "mute")), "2.0000:0.0000h 8.0000:1.0000h ");
    // Exactly volume, pan and mute. A fourth entry would mean that the clip's own volume lane had
    // been taken for one of the track's.
    EXPECT_EQ (lead->automation.size(), 3u);

    // A track nested in another is listed as an entry of its own, in the same flat list.
    ASSERT_NE (trackOf (mixing, "trk2"), nullptr);
    EXPECT_EQ (trackOf (mixing, "trk2")->volume, 0.7);
    EXPECT_EQ (trackOf (mixing, "trk5")->role, "effect");
    const auto* main = trackOf (mixing, "trk9");
    EXPECT_EQ (main->role, "master");
    // This lane stands outside any track's Lanes element, so its owner can only be found through
    // the target parameter v9.
    EXPECT_EQ (pointsText (automationOf (*main, "volume")), "2.0000:0.5000 ");
    // A channel without a track is listed under its own id; its role is not one the timeline knows.
    const auto* bus = trackOf (mixing, "bus");
    ASSERT_NE (bus, nullptr);
    EXPECT_EQ (bus->role, "");
    ASSERT_EQ (bus->sends.size(), 1u);
    EXPECT_EQ (bus->sends[0].destination, "trk5");
    // Neither the lane aimed at the tempo t0 nor the clip's own automation is reported as an
    // omission.
    EXPECT_TRUE (mixing.omissions.empty());
}

// Checks both sides of a failure: what cannot be placed is reported with a reason, and what is
// sound in the same project survives.
TEST (DawprojectSourceMixing, AutomationThatCannotBePlacedIsNamed)
{
    // Seconds cannot be turned into beats once the tempo changes.
    const auto changing = dawprojectMixing (dawprojectStructure (
        R"(<Points timeUnit="seconds"><Target parameter="p1"/><RealPoint time="1" value="1"/></Points>)",
        R"(<TempoAutomation><Target parameter="t0"/><RealPoint time="0" value="120"/><RealPoint time="8" value="90"/></TempoAutomation>)"));
    // The whole seconds lane gives one omission. It carries the name of the track that owns p1,
    // although the lane itself stands outside that track's Lanes element.
    ASSERT_EQ (changing.omissions.size(), 1u);
    EXPECT_EQ (changing.omissions[0].item, "Lead");
    EXPECT_EQ (changing.omissions[0].reason, "Automation in seconds cannot be converted safely with tempo changes");
    // The track is still listed, for its static values and sends, and only its pan lane is absent.
    // The dereference relies on that.
    EXPECT_EQ (automationOf (*trackOf (changing, "trk1"), "pan"), nullptr);

    // A point without a value, or in a unit the parameter cannot take, is left out; the rest stays.
    const auto broken = dawprojectMixing (dawprojectStructure (
        R"(<Points><Target parameter="v1"/><RealPoint time="1"/><RealPoint time="2" value="-3"/></Points>
           <Points unit="percent"><Target parameter="p1"/><RealPoint time="1" value="50"/></Points>)"));
    // One omission is for the volume point without a value, the other for the pan lane in percent.
    ASSERT_EQ (broken.omissions.size(), 2u);
    EXPECT_EQ (broken.omissions[0].reason, "Automation point has an invalid position or value");
    // The valid point of the same lane remains, with -3 dB turned into 10^(-3/20) = 0.7079.
    EXPECT_EQ (pointsText (automationOf (*trackOf (broken, "trk1"), "volume")), "2.0000:0.7079 ");
    EXPECT_EQ (automationOf (*trackOf (broken, "trk1"), "pan"), nullptr);

    // Zero bytes and bytes that are no archive must both give an empty result instead of an error.
    for (const std::string bad : {std::string(), std::string ("not a zip")})
        EXPECT_TRUE (dawprojectSourceMixing (bytesOf (bad), bad.size()).tracks.empty());
}

// Covers how sends find their return tracks by position, how the keys are numbered, and how clip
// gains are tied to a track key and a time.
TEST (AbletonSourceMixing, ReturnsSendsAndClipGainsUnderTheReadersKeys)
{
    // Makes one send holder with a level and an active switch. Each holder built here carries the
    // same automation target id 77, the id that the envelope in the audio track points at.
    const auto send = [] (const char* value, const char* active)
    {
        return std::string ("<TrackSendHolder><Send><Manual Value=\"") + value
               + "\"/><AutomationTarget Id=\"77\"/></Send><Active Value=\"" + active + "\"/></TrackSendHolder>";
    };
    // A Live set is gzip-compressed XML, so the text is compressed before it is read. Counting the
    // recognised tracks in order gives MidiTrack 0, AudioTrack 1 and the two returns 2 and 3.
    const auto set = test::gzipBytes (test::liveSetText (
        "<Tracks><MidiTrack Id=\"1\"><Name><EffectiveName Value=\"Keys\"/></Name><DeviceChain><Mixer><Sends>"
        + send ("0.5", "false")
        // Live 8 keeps the level as the parameter's own event at the start time.
        + "<TrackSendHolder><Send><ArrangerAutomation><Events><FloatEvent Time=\"-63072000\" Value=\"0.25\"/>"
          "</Events></ArrangerAutomation></Send></TrackSendHolder>"
        + "</Sends></Mixer></DeviceChain></MidiTrack>"
          "<PreHearTrack/>"
          "<AudioTrack Id=\"2\"><DeviceChain><Mixer><Sends>" + send ("0.0003162277571", "true") + send ("1", "true")
        + "</Sends></Mixer><MainSequencer><Sample><ArrangerAutomation><Events>"
          "<AudioClip Time=\"4\"><SampleVolume Value=\"0.7\"/></AudioClip><AudioClip Time=\"12.5\"><SampleVolume Value=\"2.32\"/></AudioClip>"
          "</Events></ArrangerAutomation></Sample></MainSequencer></DeviceChain>"
          "<AutomationEnvelopes><Envelopes><AutomationEnvelope><EnvelopeTarget><PointeeId Value=\"77\"/></EnvelopeTarget>"
          "</AutomationEnvelope></Envelopes></AutomationEnvelopes></AudioTrack>"
          "<ReturnTrack Id=\"3\"/><ReturnTrack Id=\"4\"/></Tracks>"
          "<MasterTrack/><SendsPre><SendPreBool Value=\"true\"/><SendPreBool Value=\"false\"/></SendsPre>"));
    const auto mixing = abletonSourceMixing (bytesOf (set), set.size());

    // The pre-hear track is no recognised track, so the keys count past it.
    const auto* keys = trackOf (mixing, "als_track_0");
    ASSERT_NE (keys, nullptr);
    ASSERT_EQ (keys->sends.size(), 2u);
    // The position of a holder picks the return track: the first send goes to the first return,
    // als_track_2, and the second to als_track_3.
    EXPECT_EQ (keys->sends[0].destination, "als_track_2");
    EXPECT_EQ (keys->sends[0].volume, 0.5);
    // The SendPreBool values line up with the returns in the same way, so the true in first place
    // makes sends to the first return pre-fader.
    EXPECT_TRUE (keys->sends[0].preFader);
    EXPECT_EQ (keys->sends[0].enabled, std::optional<bool> (false));
    EXPECT_EQ (keys->sends[1].destination, "als_track_3");
    EXPECT_EQ (keys->sends[1].volume, 0.25);
    // The second holder has no Active element, so the switch stays unset instead of taking a
    // default.
    EXPECT_FALSE (keys->sends[1].enabled.has_value());
    const auto* audio = trackOf (mixing, "als_track_1");
    ASSERT_EQ (audio->sends.size(), 1u) << "a send at Live's lowest level is no send";
    // The dropped first send must not move the second one up. Its destination follows from its
    // place among the holders, not from its place in the resulting list.
    EXPECT_EQ (audio->sends[0].destination, "als_track_3");
    EXPECT_FALSE (audio->sends[0].preFader);
    // The send's target was aimed at by an envelope that the export does not carry.
    ASSERT_EQ (mixing.omissions.size(), 1u);
    EXPECT_EQ (mixing.omissions[0].reason, "Send automation was not exported");
    EXPECT_EQ (trackOf (mixing, "als_track_2")->role, "effect");
    EXPECT_EQ (trackOf (mixing, "als_track_3")->role, "effect");
    // The master has a fixed key outside the numbering, so the number of other tracks does not
    // affect it.
    EXPECT_EQ (trackOf (mixing, "als_main_track")->role, "master");
    ASSERT_EQ (mixing.clips.size(), 2u);
    EXPECT_EQ (mixing.clips[0].trackKey, "als_track_1");
    // Clip times are compared as text, so "4" must not turn into "4.0". The time belongs to the
    // key under which the reader gives the same clip.
    EXPECT_EQ (mixing.clips[0].time, "4");
    EXPECT_EQ (mixing.clips[0].gain, 0.7);
    EXPECT_EQ (mixing.clips[1].time, "12.5");
    // Gains above 1 are carried as they are and not clamped.
    EXPECT_EQ (mixing.clips[1].gain, 2.32);
}

// Runs the reading on a real set, so it depends on the fixture file and is skipped where that is
// missing.
TEST (AbletonSourceMixing, TheSendsAndClipGainsOfARealSet)
{
    const auto file = test::fixtureFile ("ableton", "live9-patch-2-0point.als");
    if (test::fixtureMissing (file))
        GTEST_SKIP();
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    const auto mixing = abletonSourceMixing (static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize());
    std::vector<double> levels;
    for (const auto& track : mixing.tracks)
        for (const auto& send : track.sends)
            levels.push_back (send.volume.value_or (0.0));
    // Sorting puts the lowest and the highest level at the two ends, so both can be checked
    // without depending on the order of tracks and sends.
    std::sort (levels.begin(), levels.end());
    // An independent reading of the set: six send levels above Live's lowest, and
    // 15 of its 123 arrangement audio clips with a gain other than 1.
    ASSERT_EQ (levels.size(), 6u);
    EXPECT_NEAR (levels.front(), 0.07762470841, 1e-9);
    EXPECT_NEAR (levels.back(), 0.6760829687, 1e-9);
    std::size_t gains = 0;
    // Clips with a gain of exactly 1 do not count, whether or not they are listed. An entry
    // without a gain would count, because an empty optional is unequal to 1.0.
    for (const auto& clip : mixing.clips)
        gains += clip.gain != 1.0 ? 1 : 0;
    EXPECT_EQ (gains, 15u);

    // Live 9 keeps its lanes in the parameters' own events: five track volumes
    // are carried; the send and six device parameters are named.
    std::size_t volumes = 0;
    // Counts lanes and not points: each track adds one for each volume lane it has.
    for (const auto& track : mixing.tracks)
        for (const auto& automation : track.automation)
            volumes += automation.parameter == "volume" ? 1 : 0;
    EXPECT_EQ (volumes, 5u);
    // Grouping by reason makes the check independent of order and item names, while comparing the
    // whole map still catches a reason that is not expected.
    std::map<std::string, std::size_t> reasons;
    for (const auto& omission : mixing.omissions)
        ++reasons[omission.reason];
    EXPECT_EQ (reasons, (std::map<std::string, std::size_t> {{"Device parameter automation was not exported", 6},
                                                             {"Send automation was not exported", 1}}));
}

// Places the same kinds of lanes where the different Live layouts keep them, inside the parameter
// or in the track's envelope list, and expects one common form from both.
TEST (AbletonSourceMixing, MixerLanesOfEveryLiveLayout)
{
    // Writes a parameter with its manual value and automation target id. With live9 set, the
    // events also sit inside the parameter itself, and otherwise the id is the sole link to an
    // envelope.
    const auto parameter = [] (const char* name, const char* id, const std::string& events, bool live9)
    {
        std::string text = std::string ("<") + name + ">";
        if (live9)
            text += "<ArrangerAutomation><Events>" + events + "</Events></ArrangerAutomation>";
        return text + "<Manual Value=\"1\"/><AutomationTarget Id=\"" + id + "\"/></" + name + ">";
    };
    // Writes an entry of the track's envelope list. It belongs to the parameter whose automation
    // target has the same id, for example "20" for Volume in the cases below.
    const auto envelope = [] (const char* id, const std::string& events)
    {
        return std::string ("<AutomationEnvelope><EnvelopeTarget><PointeeId Value=\"") + id
               + "\"/></EnvelopeTarget><Automation><Events>" + events + "</Events></Automation></AutomationEnvelope>";
    };
    const auto event = [] (const char* kind, const char* time, const char* value)
    { return std::string ("<") + kind + " Time=\"" + time + "\" Value=\"" + value + "\"/>"; };
    // The event at the start time gives the value that applies before the first real one. It is
    // expected at beat 0 as a held point, so no ramp runs from it to beat 32.
    const std::string volume9 =
        event ("FloatEvent", "-63072000", "1") + event ("FloatEvent", "32", "1") + event ("FloatEvent", "64", "0.5");
    // Live 11 bends a stretch by the curve controls of its first event; it is read as straight.
    const std::string pan11 = R"(<FloatEvent Time="-63072000" Value="0" CurveControl1X="0.2" CurveControl1Y="0.8"/>)"
                              + event ("FloatEvent", "4", "-1");
    // The speaker switch is the reverse of mute: true at the start is expected as mute 0, and
    // false at beat 8 as mute 1.
    const std::string speaker9 = event ("BoolEvent", "-63072000", "true") + event ("BoolEvent", "8", "false");
    // This lane belongs to a device and goes into each case, so every expected omission list ends
    // with its name.
    const std::string cutoff9 = event ("FloatEvent", "-63072000", "60") + event ("FloatEvent", "2", "90");
    const std::string volume11 = event ("FloatEvent", "0", "0.25") + event ("FloatEvent", "16", "0.75");

    struct Case
    {
        const char* what;
        std::string envelopes;
        std::string mixer;
        std::string volume;
        std::string pan;
        std::string mute;
        std::vector<std::string> omissions;
    };
    // Pan moves from Live's -1 to 1 onto 0 to 1 by (v + 1) / 2, so 0 becomes 0.5 and -1 becomes 0.
    // In the last case both forms describe the same Volume, and just the envelope's points 0.25
    // and 0.75 may appear.
    const std::vector<Case> cases{
        {"Live 9: the parameters' own events", "",
         parameter ("Volume", "20", volume9, true) + parameter ("Speaker", "22", speaker9, true), "0.0000:1.0000h 32.0000:1.0000 64.0000:0.5000 ",
         "<none>", "0.0000:0.0000h 8.0000:1.0000h ", {"Keys / AutoFilter / Cutoff: Device parameter automation was not exported"}},
        {"Live 11: envelopes", envelope ("20", volume11) + envelope ("21", pan11),
         parameter ("Volume", "20", "", false) + parameter ("Pan", "21", "", false), "0.0000:0.2500 16.0000:0.7500 ",
         "0.0000:0.5000h 4.0000:0.0000 ", "<none>",
         {"Keys: Curved stretches of the automation were read as straight lines",
          "Keys / AutoFilter / Cutoff: Device parameter automation was not exported"}},
        {"both: the envelope wins", envelope ("20", volume11), parameter ("Volume", "20", volume9, true),
         "0.0000:0.2500 16.0000:0.7500 ", "<none>", "<none>", {"Keys / AutoFilter / Cutoff: Device parameter automation was not exported"}},
    };
    for (const auto& c : cases)
    {
        const auto set = test::gzipBytes (test::liveSetText (
            "<Tracks><MidiTrack Id=\"1\"><Name><EffectiveName Value=\"Keys\"/></Name><AutomationEnvelopes><Envelopes>"
            + c.envelopes + "</Envelopes></AutomationEnvelopes><DeviceChain><Mixer>" + c.mixer
            + "</Mixer><DeviceChain><Devices><AutoFilter>" + parameter ("Cutoff", "30", cutoff9, true)
            + "</AutoFilter></Devices></DeviceChain></DeviceChain></MidiTrack></Tracks><MasterTrack/>"));
        const auto mixing = abletonSourceMixing (bytesOf (set), set.size());
        const auto* keys = trackOf (mixing, "als_track_0");
        // A failed ASSERT leaves the whole test, so later cases would not run. The dereferences
        // below need it.
        ASSERT_NE (keys, nullptr) << c.what;
        EXPECT_EQ (pointsText (automationOf (*keys, "volume")), c.volume) << c.what;
        EXPECT_EQ (pointsText (automationOf (*keys, "pan")), c.pan) << c.what;
        EXPECT_EQ (pointsText (automationOf (*keys, "mute")), c.mute) << c.what;
        std::vector<std::string> omissions;
        // The texts are compared as a list, so the order in which omissions are reported counts
        // too: the curve before the device parameter.
        for (const auto& omission : mixing.omissions)
            omissions.push_back (omission.item + ": " + omission.reason);
        EXPECT_EQ (omissions, c.omissions) << c.what;
    }
}

// Covers track volume and pan envelopes and plugin parameter envelopes, together with the two
// kinds that must disappear silently, the bypassed and the empty one.
TEST (ReaperSourceMixing, ActiveEnvelopesBecomeAutomationInBeats)
{
    // The head may carry arguments after the name, as PARMENV does with its parameter index and
    // range. The first number after ACT decides whether the envelope plays.
    const auto envelope = [] (const char* head, const char* active, const std::string& points)
    { return std::string ("<") + head + "\nEGUID {0}\nACT " + active + " -1\nVIS 1 1 1\nDEFSHAPE 0 -1 -1\n" + points + ">\n"; };
    // At 120 bpm a second is two beats.
    const std::string text =
        "<REAPER_PROJECT 0.1 \"7.0\" 0\n  TEMPO 120 4 4\n"
        "<TRACK\nNAME Lead\nVOLPAN 0.8 0 -1 -1 1\n"
        + envelope ("VOLENV2", "1", "PT 0 1 0\nPT 2 0.5 1\nPT 4 0.25 0\n")
        + envelope ("PANENV2", "1", "PT 0 0 0\nPT 1 1 0\nPT 2 -1 0\nPT 3 0 2\n")
        + "<FXCHAIN\nSHOW 0\n<VST \"VST: ReaComp (Cockos)\" reacomp.dll 0 \"\" 1919247213<56535472636D70726561636F6D700000> \"\"\nAAAA\n>\n"
        + envelope ("PARMENV 0 0 1 0.5", "1", "PT 0 0.2 0\nPT 1 0.4 0\n")
        + envelope ("PARMENV 1:1 0 1 0.5", "1", "PT 0 0.7 0\n") + "WAK 0 0\n>\n>\n"
        "<TRACK\nNAME Quiet\n" + envelope ("VOLENV2", "0", "PT 0 0.1 0\n") + envelope ("PANENV2", "1", "")
        + ">\n>\n";
    const auto mixing = reaperSourceMixing (bytesOf (text), text.size());
    const auto* lead = trackOf (mixing, "reaper_track_0");
    ASSERT_NE (lead, nullptr);
    // Seconds 0, 2 and 4 become beats 0, 4 and 8. The middle point has shape 1, the square one,
    // and therefore holds.
    EXPECT_EQ (pointsText (automationOf (*lead, "volume")), "0.0000:1.0000 4.0000:0.5000h 8.0000:0.2500 ");
    // REAPER's pan envelope runs from left at 1 to right at -1.
    EXPECT_EQ (pointsText (automationOf (*lead, "pan")), "0.0000:0.5000 2.0000:0.0000 4.0000:1.0000 6.0000:0.5000 ");
    // Each plugin lane names its plugin by its place in the chain, the parameter by its index.
    std::vector<std::string> devices;
    for (const auto& automation : lead->automation)
        if (automation.parameter == "device")
            devices.push_back (automation.deviceName + " @" + std::to_string (automation.devicePosition) + " #"
                               + std::to_string (automation.parameterIndex) + " '" + automation.parameterName
                               + "' " + pointsText (&automation));
    // "PARMENV 1:1" splits at the colon into index 1 and name "1", while a plain "PARMENV 0"
    // leaves the name empty. Both follow the same VST block and so share position 0.
    EXPECT_EQ (devices, (std::vector<std::string> {
                            "VST: ReaComp (Cockos) @0 #0 '' 0.0000:0.2000 2.0000:0.4000 ",
                            "VST: ReaComp (Cockos) @0 #1 '1' 0.0000:0.7000 "}));
    // A bypassed envelope and an empty one give nothing; a curve on the last point bends nowhere.
    EXPECT_EQ (trackOf (mixing, "reaper_track_1"), nullptr);
    // The message after << is evaluated only when the expectation fails, so front() is not reached
    // on an empty list.
    EXPECT_TRUE (mixing.omissions.empty()) << mixing.omissions.front().item << ": " << mixing.omissions.front().reason;
}

/** The lanes of a REAPER project's tracks (and its master, key "master") after the source mixing, and its omissions. */
std::pair<std::map<std::string, std::string>, std::vector<std::string>> reaperLanes (const std::string& body)
{
    // Wraps the body in a project at 120 bpm and closes it, so the body has to close each block
    // that it opens.
    const auto text = "<REAPER_PROJECT 0.1 \"7.0\" 0\n  TEMPO 120 4 4\n" + body + ">\n";
    const auto mixing = reaperSourceMixing (bytesOf (text), text.size());
    std::map<std::string, std::string> lanes;
    for (const auto& track : mixing.tracks)
        for (const auto& automation : track.automation)
        {
            // Lanes are filed under the track name and parameter, with the plugin position and
            // parameter index added for device lanes. Two lanes with the same resulting name would
            // overwrite each other, so the cases keep them distinct.
            auto name = (track.role == "master" ? "master" : track.name) + " " + automation.parameter;
            if (automation.parameter == "device")
                name += " @" + std::to_string (automation.devicePosition) + " #" + std::to_string (automation.parameterIndex);
            lanes[name] = pointsText (&automation);
        }
    std::vector<std::string> omissions;
    for (const auto& omission : mixing.omissions)
        omissions.push_back (omission.item + ": " + omission.reason);
    return {lanes, omissions};
}

// Each case states both the lanes that survive and the omissions, so a lane that vanishes without
// being named fails the test just as an unexpected one does.
TEST (ReaperSourceMixing, EveryLaneThatPlaysIsCarriedOrNamed)
{
    using Lanes = std::map<std::string, std::string>;
    using Names = std::vector<std::string>;
    struct Case
    {
        const char* what;
        std::string body;
        Lanes lanes;
        Names omissions;
    };
    // Parameter values are scaled by their range: -6 in -12 to 12 is (-6 + 12) / 24 = 0.25, while
    // 30 lies outside and is named. The envelope after the LV2 block gets position -1, the one
    // after the VST position 1. Bypassed lanes are left out without an omission, as the
    // MASTERMUTEENV and the take's PANENV show. Automation items are named once for each of the
    // two envelopes that hold them.
    const std::vector<Case> cases {
        {"mute sounds at 1 and is muted at 0, always held",
         "<TRACK\nNAME A\n<MUTEENV\nACT 1 -1\nPT 0 1 1\nPT 2 0 0\nPT 3 1 1\n>\n>\n",
         {{"A mute", "0.0000:0.0000h 4.0000:1.0000h 6.0000:0.0000h "}}, {}},
        {"fader-scaled volume holds no gains",
         "<TRACK\nNAME A\n<VOLENV2\nACT 1 -1\nVOLTYPE 1\nPT 0 716 0\n>\n>\n", {},
         {"A: Volume automation was not exported"}},
        {"a parameter's values across its range, the plugin counted as its state is",
         "<TRACK\nNAME A\n<FXCHAIN\n<JS loser/3BandEQ \"\"\n>\n<LV2 \"LV2: Delay\" x\n>\n"
         "<PARMENV 1 0 1 0.5\nPT 0 0.5 0\n>\n<VST \"VST: Comp\" comp.so 0 \"\" 1234<>\nAAAA\n>\n"
         "<PARMENV 3 -12 12 0\nPT 0 -6 0\nPT 1 30 0\nPT 2 12 1\n>\n>\n>\n",
         {{"A device @-1 #1", "0.0000:0.5000 "}, {"A device @1 #3", "0.0000:0.2500 4.0000:1.0000h "}},
         {"A: Automation point has an invalid position or value"}},
        {"the master's lanes, by either spelling, under the master",
         "<MASTERVOLENV2\nACT 1 -1\nPT 0 1 0\nPT 1 0.5 0\n>\n<MASTER_PANENV2\nACT 1 -1\nPT 0 -1 0\n>\n"
         "<MASTERMUTEENV\nACT 0 -1\nPT 0 0 1\n>\n<MASTERPLAYSPEEDENV\nACT 1 -1\nPT 0 1 0\n>\n"
         "<TEMPOENVEX\nACT 1 -1\nPT 0 120 0\n>\n",
         {{"master volume", "0.0000:1.0000 2.0000:0.5000 "}, {"master pan", "0.0000:1.0000 "}},
         {"Master: Other track automation was not exported"}},
        {"take lanes and automation items have no place and are named",
         "<TRACK\nNAME A\n<VOLENV2\nACT 1 -1\nPOOLEDENVINST 1 0 2 0 1 0 0 0\n>\n"
         "<PANENV2\nACT 1 -1\nPT 0 0 0\nPOOLEDENVINST 2 0 2 0 1 0 0 0\n>\n"
         "<ITEM\nPOSITION 0\nLENGTH 1\n<VOLENV\nACT 1 -1\nPT 0 1 0\n>\n<PANENV\nACT 0 -1\nPT 0 1 0\n>\n>\n>\n"
         "<POOLEDENV\nID 1\nPT 0 0.5 0\n>\n",
         {{"A pan", "0.0000:0.5000 "}},
         {"A: Automation items were not exported", "A: Automation items were not exported",
          "A: Take automation was not exported"}},
    };
    for (const auto& c : cases)
    {
        const auto [lanes, omissions] = reaperLanes (c.body);
        EXPECT_EQ (lanes, c.lanes) << c.what;
        EXPECT_EQ (omissions, c.omissions) << c.what;
    }
}

// Checks that a curve is replaced by enough straight pieces to stay close to it, that tension
// bends it the right way, and that the number of added points has a limit.
TEST (ReaperSourceMixing, CurvedStretchesKeepTheirBendWithinAThousandth)
{
    // From 0 at second 0 to 1 at second 1 in each shape; at 120 bpm a second is two beats.
    struct Case
    {
        const char* what;
        // The text that follows time and value on the first PT line: the shape number and, for a
        // bezier, its further fields.
        const char* shape;
        /** The value halfway and a quarter of the way. */
        double half;
        double quarter;
    };
    // The values follow from t = 0.5 and t = 0.25. Slow start and end is 3t² - 2t³, giving 0.1875
    // - 0.03125 = 0.15625 at a quarter. Fast start is 1 - (1 - t)³, fast end is t³, and a bezier
    // without tension is the straight line.
    const std::vector<Case> cases {
        {"slow start and end", "2", 0.5, 0.15625},
        {"fast start", "3", 0.875, 0.578125},
        {"fast end", "4", 0.125, 0.015625},
        {"bezier without tension", "5 0 0 0 0", 0.5, 0.25},
    };
    for (const auto& c : cases)
    {
        // The parameter range is 0 to 1, so the values arrive unscaled. The third point adds a
        // flat stretch up to second 2, which is beat 4.
        const auto text = std::string ("<REAPER_PROJECT 0.1 \"7.0\" 0\n  TEMPO 120 4 4\n<TRACK\nNAME A\n")
                          + "<FXCHAIN\n<VST \"VST: Comp\" comp.so 0 \"\" 1234<>\nAAAA\n>\n"
                          + "<PARMENV 0 0 1 0\nPT 0 0 " + c.shape + "\nPT 1 1 0\nPT 2 1 0\n>\n>\n>\n>\n";
        const auto mixing = reaperSourceMixing (bytesOf (text), text.size());
        ASSERT_EQ (mixing.tracks.size(), 1u) << c.what;
        // This refers into mixing, which therefore has to stay alive for the rest of the loop
        // body. The at(0) throws if no lane was read.
        const auto& points = mixing.tracks[0].automation.at (0).points;
        // The source has three points, so more than four shows that points were added along the
        // curve.
        ASSERT_GT (points.size(), 4u) << c.what;
        EXPECT_EQ (points.back().beat, 4.0) << c.what;
        EXPECT_TRUE (mixing.omissions.empty()) << c.what;
        // The straight lines between the points, read where the shape's values are known.
        const auto at = [&points] (double beat)
        {
            // Takes the first stretch whose end reaches the beat and interpolates between its two
            // points. Beats past the last point get the last value. The division needs strictly
            // rising beats, which is checked further down.
            for (std::size_t i = 1; i < points.size(); ++i)
                if (points[i].beat >= beat)
                {
                    const auto& a = points[i - 1];
                    const auto& b = points[i];
                    return a.value + (b.value - a.value) * (beat - a.beat) / (b.beat - a.beat);
                }
            return points.back().value;
        };
        // The curve runs over beats 0 to 2, so beat 1 is halfway and beat 0.5 a quarter of the
        // way.
        EXPECT_NEAR (at (1.0), c.half, 0.001) << c.what;
        EXPECT_NEAR (at (0.5), c.quarter, 0.001) << c.what;
        for (std::size_t i = 1; i < points.size(); ++i)
            EXPECT_LT (points[i - 1].beat, points[i].beat) << c.what;
    }
    // Tension bends a bezier stretch to the side it names, and square holds.
    for (const auto& [shape, above] : std::vector<std::pair<const char*, bool>> {{"5 0 0 0 0.8", true}, {"5 0 0 0 -0.8", false}})
    {
        // The envelope has no ACT line and is still expected to be read as active.
        const auto text = std::string ("<REAPER_PROJECT 0.1 \"7.0\" 0\n  TEMPO 120 4 4\n<TRACK\nNAME A\n<VOLENV2\nPT 0 0 ")
                          + shape + "\nPT 1 1 0\n>\n>\n>\n";
        const auto mixing = reaperSourceMixing (bytesOf (text), text.size());
        ASSERT_EQ (mixing.tracks.size(), 1u) << shape;
        const auto& points = mixing.tracks[0].automation.at (0).points;
        ASSERT_GT (points.size(), 4u) << shape;
        // The straight line from 0 to 1 over two beats has the value beat / 2. The first and last
        // points lie on it whatever the tension, so only those in between are compared.
        for (std::size_t i = 1; i + 1 < points.size(); ++i)
            EXPECT_EQ (points[i].value > points[i].beat / 2.0, above) << shape << " at " << points[i].beat;
    }
    // A lane of very many bends stays bounded: past its share of added points the rest goes straight, and is said.
    std::string many = "<REAPER_PROJECT 0.1 \"7.0\" 0\n  TEMPO 120 4 4\n<TRACK\nNAME A\n<VOLENV2\n";
    // 20000 points alternate between 0 and 1, each with a curved shape, which gives 19999
    // stretches that all ask for added points.
    for (int i = 0; i < 20000; ++i)
        many += "PT " + std::to_string (i) + (i % 2 == 0 ? " 0 2\n" : " 1 2\n");
    many += ">\n>\n>\n";
    const auto bounded = reaperSourceMixing (bytesOf (many), many.size());
    ASSERT_EQ (bounded.tracks.size(), 1u);
    EXPECT_GT (bounded.tracks[0].automation.at (0).points.size(), 100000u);
    // The upper bound leaves room for the 20000 points of the source and 200000 added ones.
    EXPECT_LE (bounded.tracks[0].automation.at (0).points.size(), 220000u);
    // However many stretches go straight, the lane reports it once.
    ASSERT_EQ (bounded.omissions.size(), 1u);
    EXPECT_EQ (bounded.omissions[0].reason, "Curved stretches of the automation were read as straight lines");
}

// Item volume and pan come from VOLPAN lines of the item and its takes. The test pins down which
// line counts, and that the clip times match the reader's text.
TEST (ReaperSourceMixing, ItemGainsAndPansAtTheClipTimesOfTheReader)
{
    const std::string text = "<REAPER_PROJECT 0.1 \"7.0\" 0\n  TEMPO 120 4 4\n"
                             "  <TRACK\n    NAME A\n"
                             "    <ITEM\n      POSITION 1.5\n      LENGTH 1\n      VOLPAN 1 -0.5 0.501187\n    >\n"
                             "    <ITEM\n      POSITION 4\n      VOLPAN 0.5 0 2 -1\n      TAKE SEL\n"
                             "      VOLPAN 1 1 0.25 -1\n    >\n"
                             "    <ITEM\n      POSITION 6\n      VOLPAN 1 0.5 1 -1\n      TAKE\n"
                             "      VOLPAN 1 1 0.25 -1\n    >\n"
                             "  >\n  <TRACK\n    <ITEM\n      POSITION 0\n    >\n  >\n>\n";
    const auto mixing = reaperSourceMixing (bytesOf (text), text.size());
    // The item in the second track has no VOLPAN line and gives no entry, so three of the four
    // items are listed.
    ASSERT_EQ (mixing.clips.size(), 3u);
    struct Expected
    {
        const char* time;
        double gain;
        double pan;
    };
    // Seconds become beats at 120 bpm as the reader writes them; a selected
    // later take brings its own pan and volume, the item's volume stays.
    const Expected expected[] = {{"3", 0.501187, 0.25}, {"8", 0.125, 1.0}, {"12", 1.0, 0.75}};
    // Second 1.5 becomes beat 3. Pan maps by (v + 1) / 2, so -0.5 gives 0.25, the opposite
    // direction to the pan envelope. The second item multiplies its own 0.5 by the selected take's
    // 0.25 to get 0.125. The third has an unselected take, which changes nothing.
    for (std::size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (mixing.clips[i].trackKey, "reaper_track_0");
        EXPECT_EQ (mixing.clips[i].time, expected[i].time);
        // No expected gain or pan is negative, so the fallback of -1 makes a missing value fail.
        EXPECT_NEAR (mixing.clips[i].gain.value_or (-1.0), expected[i].gain, 1e-12);
        EXPECT_NEAR (mixing.clips[i].pan.value_or (-1.0), expected[i].pan, 1e-12);
    }
}

} // namespace sarnik

namespace sarnik
{
namespace
{
/** What the export takes from a source, as text to compare. */
std::string takenFromSource (const ExportTimeline& timeline)
{
    // Turns a timeline into lines of text, so a mismatch shows readable differences. Plugin states
    // enter by their size, and sends and automation by their number. A plugin with no enabled
    // value prints the same as an enabled one.
    std::string text = "lost " + std::to_string (timeline.pluginsLost) + "\n";
    for (const auto& record : timeline.pluginStates)
        text += "plugin " + record.trackKey + " " + record.name + " " + record.pluginId + " "
                + std::to_string (record.state.size()) + " " + std::to_string (record.enabled.value_or (true)) + "\n";
    for (const auto& notice : timeline.notices)
        text += "notice " + notice + "\n";
    for (const auto& omission : timeline.omissions)
        text += "omission " + omission.item + ": " + omission.reason + "\n";
    for (const auto& track : timeline.tracks)
        text += "track " + track.id + " " + track.role + " " + std::to_string (track.sends.size()) + " "
                + std::to_string (track.automation.size()) + "\n";
    return text;
}
} // namespace

// Runs the combined transfer and the two separate ones on the same project and expects the same
// result, for each Live set among the fixtures.
TEST (SourceTransfer, OneReadingOfALiveSetTakesWhatTheTwoReadingsTake)
{
    ExportTimeline tracks;
    for (int i = 0; i < 40; ++i)
        tracks.tracks.push_back ({});
    // The ids follow the keys of the Live reading: the master first, then als_track_0 to
    // als_track_38.
    for (int i = 0; i < 40; ++i)
        tracks.tracks[(std::size_t) i].id = i == 0 ? "als_main_track" : "als_track_" + std::to_string (i - 1);
    std::size_t compared = 0;
    for (const auto& file : juce::File (SARNIK_FIXTURES_DIR).getChildFile ("ableton").findChildFiles (juce::File::findFiles, false, "*.als"))
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes));
        // Each set is read twice, once with the checksum of its real bytes and once with that of
        // other data, which stands for a file changed since it was imported.
        for (const bool unchanged : { true, false })
        {
            SCOPED_TRACE (file.getFileName().toStdString() + (unchanged ? "" : ", changed since"));
            Project project;
            project.path = file.getFullPathName().toStdString();
            project.sourceFormat = "ableton";
            project.deviceCount = 3;
            project.sourceChecksum = unchanged ? sha256Hex (bytes.getData(), bytes.getSize()) : sha256Hex ("");
            // Both start as copies of the same untouched timeline, because the transfers write
            // into the one they are given.
            auto once = tracks, twice = tracks;
            transferSourceForExport (project, once);
            transferPluginStatesForExport (project, twice);
            transferMixingForExport (project, twice);
            EXPECT_EQ (takenFromSource (once), takenFromSource (twice));
            // Counts just those unchanged sets from which plugin states were really taken, so
            // agreement between empty results does not pass for a proper comparison.
            compared += unchanged && ! once.pluginStates.empty() ? 1 : 0;
        }
    }
    if (compared == 0)
        GTEST_SKIP() << "no Live set with plugins among the fixtures";
}
} // namespace sarnik
