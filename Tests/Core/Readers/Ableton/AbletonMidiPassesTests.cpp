// The arrangement and session MIDI passes over small Live sets, and the two
// passes inside the whole converter.

#include "Core/Readers/Ableton/AbletonTestSets.h"
#include "Core/Formats/XmlLookup.h"
#include "Core/Readers/Ableton/AbletonArrangementMidi.h"
#include "Core/Readers/Ableton/AbletonConversion.h"
#include "Core/Readers/Ableton/AbletonMidiClips.h"
#include "Core/Readers/Ableton/AbletonSessionMidi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace sarnik
{
namespace
{
using test::attr;
using test::liveSetText;
using test::parseSet;

// CurrentStart is fixed at 0, so any other time than "0" makes the clip inconsistent. The tests
// use clip ("1") or clip ("2") as the simplest clip that the pass must refuse.
std::string clip (const std::string& time = "0", const std::string& extra = {})
{
    return "<MidiClip Time=\"" + time +
           R"("><CurrentStart Value="0"/><CurrentEnd Value="4"/><Disabled Value="false"/>)" + extra + "</MidiClip>";
}

// Places the events in one key track with key 60, inside a clip whose time fields are valid.
std::string noteClip (const std::string& events)
{
    return clip ("0", R"(<Notes><KeyTracks><KeyTrack><Notes>)" + events +
                          R"(</Notes><MidiKey Value="60"/></KeyTrack></KeyTracks></Notes>)");
}

// The clips land at the path the arrangement pass reads. The extra text goes directly under
// MidiTrack, next to DeviceChain, which is where take lanes belong.
std::string arrangementTrack (const std::string& clips, const std::string& extra = {})
{
    return "<MidiTrack><DeviceChain><MainSequencer><ClipTimeable><ArrangerAutomation><Events>" + clips +
           "</Events></ArrangerAutomation></ClipTimeable></MainSequencer></DeviceChain>" + extra + "</MidiTrack>";
}

// Builds one TakeLane per number with that many clips in it; {2, 3} gives two lanes and five
// clips. The TakeLanes element is nested in another of the same name.
std::string takeLanes (const std::vector<int>& counts)
{
    std::string lanes;
    for (const int n : counts)
    {
        lanes += "<TakeLane><ClipAutomation><Events>";
        for (int i = 0; i < n; ++i)
            lanes += clip();
        lanes += "</Events></ClipAutomation></TakeLane>";
    }
    return "<TakeLanes><TakeLanes>" + lanes + "</TakeLanes></TakeLanes>";
}

// Returns the first finding with this code, or null. The pointer goes into the vector, so it is
// valid only until the vector changes. Some tests dereference it directly and rely on the finding
// being there.
const ImportFinding* findingOf (const std::vector<ImportFinding>& findings, const std::string& code)
{
    for (const auto& finding : findings)
        if (finding.code == code)
            return &finding;
    return nullptr;
}

// Two numberings run side by side. The track id counts audio, MIDI and return tracks but not
// PreHearTrack: audio 0, MIDI 1, return 2, MIDI 3. The notes id counts MIDI tracks only, so the
// track als_track_3 holds als_notes_1_0.
TEST (AbletonArrangementMidi, TrackIdsCountAllKindsAndNotesIdsCountMidiTracks)
{
    const auto root =
        parseSet (liveSetText ("<Tracks><AudioTrack/>" + arrangementTrack (clip()) + "<PreHearTrack/><ReturnTrack/>" +
                               arrangementTrack (clip() + clip ("2")) + "</Tracks>"));
    auto project = makeXmlNode ("Project", {}, {});
    // The document already has an Arrangement. The pass must reuse it and put Lanes in front of
    // Markers, not add a second Arrangement.
    project.children.push_back (makeXmlNode ("Arrangement", {}, {makeXmlNode ("Markers", {}, {})}));
    std::vector<ImportFinding> findings;
    EXPECT_EQ (convertAbletonMidiTracks (root, project, findings), "");

    ASSERT_EQ (project.children.size(), 1u);
    const auto& arrangement = project.children[0];
    ASSERT_EQ (arrangement.children.size(), 2u);
    EXPECT_EQ (arrangement.children[1].name, "Markers");
    const auto& lanes = arrangement.children[0];
    ASSERT_EQ (lanes.name, "Lanes");
    // One Clips element per MIDI track with clips; the audio and return tracks get none.
    ASSERT_EQ (lanes.children.size(), 2u);
    EXPECT_EQ (attr (lanes.children[0], "track"), "als_track_1");
    EXPECT_EQ (attr (lanes.children[1], "track"), "als_track_3");
    ASSERT_EQ (lanes.children[1].children.size(), 1u) << "the clip with Time 2 differs from CurrentStart";
    EXPECT_EQ (attr (lanes.children[1].children[0].children[0], "id"), "als_notes_1_0");
    EXPECT_EQ (findingOf (findings, "ableton_midi_clips_ausgeschlossen")->count, 1);
}

// Both clips fail on their time, 1 and 2 against a CurrentStart of 0. The track keeps its Clips
// element, so the document still shows that it had arrangement clips.
TEST (AbletonArrangementMidi, FailingClipsLeaveAnEmptyClipsElement)
{
    const auto root = parseSet (liveSetText ("<Tracks>" + arrangementTrack (clip ("1") + clip ("2")) + "</Tracks>"));
    auto project = makeXmlNode ("Project", {}, {});
    std::vector<ImportFinding> findings;
    convertAbletonMidiTracks (root, project, findings);
    // The project started without children, so the pass has created both Arrangement and Lanes.
    const auto* lanes = xmlChildAtPath (&project, {"Arrangement", "Lanes"});
    ASSERT_NE (lanes, nullptr);
    ASSERT_EQ (lanes->children.size(), 1u);
    EXPECT_EQ (lanes->children[0].attributes, (XmlAttributes{{"track", "als_track_0"}}));
    EXPECT_TRUE (lanes->children[0].children.empty());
    const auto* excluded = findingOf (findings, "ableton_midi_clips_ausgeschlossen");
    ASSERT_NE (excluded, nullptr);
    // Refused clips are summed into one finding, not reported one by one.
    EXPECT_EQ (excluded->detail, "MIDI clips with missing or inconsistent time fields or Disabled: 2");
}

// Four findings are reported even with a count of 0, so a reader of the report can tell "none
// found" from "not checked". The second input, a LiveSet without content, must behave like tracks
// without clips.
TEST (AbletonArrangementMidi, NoClipsGivesNoArrangementButTheZeroFindings)
{
    for (const auto& inner : {std::string ("<Tracks><MidiTrack/><AudioTrack/></Tracks>"), std::string()})
    {
        const auto root = parseSet (liveSetText (inner));
        auto project = makeXmlNode ("Project", {}, {});
        std::vector<ImportFinding> findings;
        convertAbletonMidiTracks (root, project, findings);
        EXPECT_TRUE (project.children.empty());
        // The loop below indexes findings by the expected list, so the sizes have to agree first.
        // Comparing by index also fixes the order.
        ASSERT_EQ (findings.size(), 4u);
        const std::vector<std::pair<std::string, std::string>> expected{
            {"take_clips_ausgeschlossen", "Take-Clips: 0"},
            {"groove_pool_clips_ausgeschlossen", "Groove-Pool-Clips: 0"},
            {"freeze_clips_ausgeschlossen", "Freeze-Clips: 0"},
            {"deaktivierte_noten_ausgeschlossen", "MidiNoteEvent mit IsEnabled=false: 0"},
        };
        for (std::size_t i = 0; i < expected.size(); ++i)
        {
            EXPECT_EQ (findings[i].code, expected[i].first);
            EXPECT_EQ (findings[i].detail, expected[i].second);
            EXPECT_EQ (findings[i].count, 0);
        }
    }

    // Without a LiveSet there is nothing to report.
    auto project = makeXmlNode ("Project", {}, {});
    std::vector<ImportFinding> findings;
    convertAbletonMidiTracks (parseSet ("<Ableton/>"), project, findings);
    EXPECT_TRUE (findings.empty());
}

// The three sums run over different places: 2 + 3 + 1 take clips over two tracks, 1 + 2 clips over
// two grooves, and 2 frozen audio clips on an audio track.
TEST (AbletonArrangementMidi, TakeClipsOfEveryTakeLaneAndGrooveAreCounted)
{
    // Two take lanes with 2 and 3 clips on one track and one lane with 1 on
    // another: all six stay out of the document and are all reported.
    const auto root = parseSet (liveSetText (
        "<Tracks>" + arrangementTrack ("", takeLanes ({2, 3})) + arrangementTrack ("", takeLanes ({1})) +
        "<AudioTrack><DeviceChain><FreezeSequencer><Sample><ArrangerAutomation><Events><AudioClip/><AudioClip/>"
        "</Events></ArrangerAutomation></Sample></FreezeSequencer></DeviceChain></AudioTrack></Tracks>"
        "<GroovePool><Grooves><Groove><Clip><Value>" +
        clip() + "</Value></Clip></Groove><Groove><Clip><Value>" + clip() + clip() +
        "</Value></Clip></Groove></Grooves></GroovePool>"));
    auto project = makeXmlNode ("Project", {}, {});
    std::vector<ImportFinding> findings;
    convertAbletonMidiTracks (root, project, findings);
    EXPECT_EQ (findingOf (findings, "take_clips_ausgeschlossen")->detail, "Take-Clips: 6");
    EXPECT_EQ (findingOf (findings, "take_clips_ausgeschlossen")->count, 6);
    EXPECT_EQ (findingOf (findings, "groove_pool_clips_ausgeschlossen")->count, 3) << "every groove counts";
    EXPECT_EQ (findingOf (findings, "freeze_clips_ausgeschlossen")->count, 2);
}

// Compares the complete list of findings, so a new finding or a changed order in the pass has to
// be followed here.
TEST (AbletonArrangementMidi, FindingsReportTheTallyInOrder)
{
    const std::string signature =
        "<TimeSignature><TimeSignatures><RemoteableTimeSignature><Numerator Value=\"4\"/>"
        "<Denominator Value=\"4\"/></RemoteableTimeSignature></TimeSignatures></TimeSignature>";
    // The first note lacks Probability but converts. The second is disabled, so the attributes it
    // lacks are not counted, which keeps "Probability fehlt" at 1 and not 2. The third has all
    // counted attributes but no Time and is excluded.
    const auto notes = noteClip (
        R"(<MidiNoteEvent Time="0" Duration="1" Velocity="64" IsEnabled="true" VelocityDeviation="0"/>)"
        R"(<MidiNoteEvent Time="0" Duration="1" Velocity="64" IsEnabled="false"/>)"
        R"(<MidiNoteEvent Duration="1" Velocity="64" IsEnabled="true" Probability="1" VelocityDeviation="0"/>)");
    // Four of the five clips carry the signature. They share one finding with the count 4, and the
    // clip without a signature adds nothing.
    const auto root = parseSet (liveSetText ("<Tracks>" +
                                             arrangementTrack (notes + clip ("0", signature) + clip ("0", signature) +
                                                               clip ("0", signature) + clip ("0", signature)) +
                                             "</Tracks>"));
    auto project = makeXmlNode ("Project", {}, {});
    std::vector<ImportFinding> findings;
    convertAbletonMidiTracks (root, project, findings);
    std::vector<std::string> details;
    for (const auto& finding : findings)
        details.push_back (finding.code + " | " + finding.detail);
    const std::vector<std::string> expected{
        "take_clips_ausgeschlossen | Take-Clips: 0",
        "groove_pool_clips_ausgeschlossen | Groove-Pool-Clips: 0",
        "freeze_clips_ausgeschlossen | Freeze-Clips: 0",
        "deaktivierte_noten_ausgeschlossen | MidiNoteEvent mit IsEnabled=false: 1",
        "notenattribut_unbekannt | Probability fehlt: 1",
        "ableton_noten_ausgeschlossen | Arrangement MIDI notes with missing time, duration or valid velocity: 1",
        "clip_taktart_nicht_uebernommen | Clip-Taktart 4/4: 4",
    };
    EXPECT_EQ (details, expected);
    EXPECT_EQ (findings[6].count, 4);
}

TEST (AbletonArrangementMidi, GroovesAndPerNoteExpressionsOfArrangementClipsAreReported)
{
    // Live 11 and later keep MPE lists and grooves on arrangement clips; the
    // notes still convert, what stays behind is reported.
    const auto mpe = clip (
        "0", R"(<Notes><KeyTracks><KeyTrack><Notes><MidiNoteEvent Time="0" Duration="1" Velocity="100")"
             R"( IsEnabled="true" Probability="1" VelocityDeviation="0" NoteId="7"/></Notes><MidiKey Value="60"/>)"
             R"(</KeyTrack></KeyTracks><PerNoteEventStore><EventLists><PerNoteEventList NoteId="7" CC="-2">)"
             R"(<Events><PerNoteEvent TimeOffset="0" Value="0.5"/></Events></PerNoteEventList>)"
             R"(<PerNoteEventList CC="74"/></EventLists></PerNoteEventStore></Notes>)"
             R"(<GrooveSettings><GrooveId Value="0"/></GrooveSettings>)");
    // GrooveId 0 on the other clip is a real assignment and is reported; -1 here is not.
    const auto plain = clip ("0", R"(<GrooveSettings><GrooveId Value="-1"/></GrooveSettings>)");
    const auto root = parseSet (liveSetText ("<Tracks>" + arrangementTrack (mpe + plain) + "</Tracks>"));
    auto project = makeXmlNode ("Project", {}, {});
    std::vector<ImportFinding> findings;
    convertAbletonMidiTracks (root, project, findings);

    // Follows the path down to the Notes of the converted clip, which shows that neither the
    // groove nor the expression lists stopped the conversion.
    const auto* notes = xmlChildAtPath (&project, {"Arrangement", "Lanes", "Clips", "Clip", "Notes"});
    ASSERT_NE (notes, nullptr);
    EXPECT_EQ (notes->children.size(), 1u);
    std::vector<std::string> details;
    // A finding without a count would show up as -1 here and so could not pass for a count of 0.
    for (const auto& finding : findings)
        details.push_back (finding.code + " | " + finding.detail + " | " + std::to_string (finding.count.value_or (-1)));
    // The list without NoteId ends up under the unknown attributes, not under the expressions,
    // since there is no note to name.
    const std::vector<std::string> expected{
        "take_clips_ausgeschlossen | Take-Clips: 0 | 0",
        "groove_pool_clips_ausgeschlossen | Groove-Pool-Clips: 0 | 0",
        "freeze_clips_ausgeschlossen | Freeze-Clips: 0 | 0",
        "deaktivierte_noten_ausgeschlossen | MidiNoteEvent mit IsEnabled=false: 0 | 0",
        "groove_zuweisung_nicht_uebernommen | GrooveId 0: 1 | 1",
        "notenausdruck_nicht_uebernommen | NoteId 7, CC -2: 1 | 1",
        "notenattribut_unbekannt | PerNoteEventList NoteId/CC fehlt: 1 | 1",
    };
    EXPECT_EQ (details, expected);
}

/** The element as one text, attributes and children in order, for comparing trees. */
std::string treeText (const XmlNode& node)
{
    // Nothing is escaped, so the text serves only for comparing two trees and is not meant to be
    // parsed again.
    std::string text = "<" + node.name;
    for (const auto& [name, value] : node.attributes)
        text += " " + name + "=\"" + value + "\"";
    text += ">" + node.text;
    for (const auto& child : node.children)
        text += treeText (child);
    return text + "</" + node.name + ">";
}

// One line per finding makes a failed comparison readable. A missing count is written as "none",
// so it differs from 0.
std::vector<std::string> findingLines (const std::vector<ImportFinding>& findings)
{
    std::vector<std::string> lines;
    for (const auto& finding : findings)
        lines.push_back (finding.code + " | " + finding.detail + " | " +
                         (finding.count ? std::to_string (*finding.count) : "none"));
    return lines;
}

/** A MIDI clip with a random share of everything the pass counts or refuses. */
std::string randomMidiClip (std::mt19937& random)
{
    // Gives a number from 0 to n - 1; n must be greater than 0. The standard fixes the sequence of
    // mt19937 but not the results of its distributions, so a plain modulo is used. The language
    // leaves open in which order several picks in one sum are evaluated, so a seed may give
    // different text with another compiler; the test compares two results from the same set and
    // does not depend on that.
    const auto pick = [&random] (int n) { return (int)(random() % (std::uint32_t)n); };
    const auto value = [] (const char* name, const std::string& text)
    { return std::string ("<") + name + " Value=\"" + text + "\"/>"; };

    // From 0 to 63. Time and CurrentStart share this text, so they agree unless the next line
    // breaks them apart.
    const auto start = std::to_string (pick (64));
    // One clip in twelve gets the time 999, which can never match a start of at most 63.
    std::string text = "<MidiClip Time=\"" + (pick (12) == 0 ? std::string ("999") : start) + "\">";
    text += value ("CurrentStart", start);
    // One clip in ten ends at 0, which is never after its start. The others last 1 to 8 beats:
    // start 10 and a pick of 3 give the end 14.
    text += value ("CurrentEnd", pick (10) == 0 ? "0" : std::to_string (std::stoi (start) + 1 + pick (8)));
    // One clip in twelve has no Disabled at all, which is one of the reasons for refusing a clip.
    if (pick (12) != 0)
        text += value ("Disabled", pick (2) == 0 ? "false" : "true");
    if (pick (4) == 0)
        text += "<Loop>" + value ("LoopStart", pick (5) == 0 ? "x" : "0") + value ("LoopEnd", "4") +
                value ("LoopOn", pick (2) == 0 ? "true" : "false") + "</Loop>";
    // Numerators run from 2 to 7 over 4 or 8, so many clips share a signature and the grouping of
    // equal names is exercised. One signature in six lacks its denominator.
    if (pick (2) == 0)
        text += "<TimeSignature><TimeSignatures><RemoteableTimeSignature>" +
                value ("Numerator", std::to_string (2 + pick (6))) +
                (pick (6) == 0 ? std::string() : value ("Denominator", pick (2) == 0 ? "4" : "8")) +
                "</RemoteableTimeSignature></TimeSignatures></TimeSignature>";
    // Targets 1 and 2 are among the controllers the test writes, 3 is not. Values go up to 139 and
    // so at times beyond the 127 allowed for an ordinary controller. The event at -1 feeds the
    // start value, and one envelope in five has a curved event.
    if (pick (4) == 0)
        text += "<Envelopes><Envelopes><ClipEnvelope><EnvelopeTarget>" +
                value ("PointeeId", std::to_string (1 + pick (3))) +
                "</EnvelopeTarget><Automation><Events><FloatEvent Time=\"-1\" Value=\"" + std::to_string (pick (140)) +
                "\"/><FloatEvent Time=\"2\" Value=\"" + std::to_string (pick (140)) + "\"/>" +
                (pick (5) == 0 ? "<FloatEvent Time=\"3\" Value=\"1\" CurveControl1X=\"0.5\"/>" : "") +
                "</Events></Automation></ClipEnvelope></Envelopes></Envelopes>";

    text += "<Notes><KeyTracks>";
    // The pick stands in the loop's initialiser and is drawn once; counting down avoids drawing a
    // new limit on each round. This gives 0 to 3 key tracks, and below 0 to 6 notes in each.
    for (int k = pick (4); k > 0; --k)
    {
        text += "<KeyTrack><Notes>";
        for (int n = pick (7); n > 0; --n)
        {
            // "200", "-1" and "soft" exclude a note. In the second list both "false" and "0"
            // disable it.
            static const char* const velocities[] = {"64", "127", "0", "100.5", "200", "-1", "soft"};
            static const char* const enabled[] = {"true", "false", "1", "0"};
            text += "<MidiNoteEvent";
            // One note in eight has no Time and cannot be converted. The attributes below are left
            // out in the same way, each on its own draw, so a note may lack several at once.
            if (pick (8) != 0)
                text += " Time=\"" + std::to_string (pick (16)) + ".25\"";
            if (pick (10) != 0)
                text += " Duration=\"0.5\"";
            if (pick (10) != 0)
                text += std::string (" Velocity=\"") + velocities[pick (7)] + "\"";
            if (pick (6) != 0)
                text += " VelocityDeviation=\"0\"";
            // Reaches 139; above 127 the note only loses its release velocity.
            if (pick (3) != 0)
                text += " OffVelocity=\"" + std::to_string (pick (140)) + "\"";
            if (pick (6) != 0)
                text += " Probability=\"1\"";
            if (pick (5) != 0)
                text += std::string (" IsEnabled=\"") + enabled[pick (4)] + "\"";
            text += "/>";
        }
        text += "</Notes>";
        // Left out for one key track in forty. A missing key fails the whole clip, so a higher
        // rate would leave far fewer clips to compare.
        if (pick (40) != 0)
            text += value ("MidiKey", std::to_string (pick (128)));
        text += "</KeyTrack>";
    }
    return text + "</KeyTracks></Notes></MidiClip>";
}

// Builds the expected result with a simple loop that feeds one shared tally clip by clip, then
// compares document and findings with those of the pass. Both sides call convertAbletonMidiClip,
// so the test covers the walk over the tracks, the ids, the exclusions and the summing up, not the
// conversion of a single clip.
TEST (AbletonArrangementMidi, ManyTracksGiveWhatOneTallyOverAllClipsGives)
{
    for (const std::uint32_t seed : {1u, 2u, 3u, 4u, 5u})
    {
        std::mt19937 random (seed);
        std::string tracks;
        for (int t = 0; t < 60; ++t)
        {
            // Scatters tracks between the MIDI tracks: an AudioTrack shifts the track ids, a
            // PreHearTrack must not.
            if (random() % 5 == 0)
                tracks += random() % 2 == 0 ? "<AudioTrack/>" : "<PreHearTrack/>";
            std::string clips;
            // Draws 0 to 4 clips, so some MIDI tracks stay without any. The counter is unsigned
            // and stops at 0.
            for (auto n = random() % 5; n > 0; --n)
                clips += randomMidiClip (random);
            tracks += arrangementTrack (
                clips, "<DeviceChain><MainSequencer><MidiControllers><ControllerTargets.0 Id=\"1\"/>"
                       "<ControllerTargets.9 Id=\"2\"/></MidiControllers></MainSequencer></DeviceChain>");
        }
        const auto root = parseSet (liveSetText ("<Tracks>" + tracks + "</Tracks>"));

        // Starts with an empty Arrangement, which the pass has to fill. The expected tree below
        // has the same shape, with Lanes as its only child.
        auto project = makeXmlNode ("Project", {}, {makeXmlNode ("Arrangement", {}, {})});
        std::vector<ImportFinding> findings;
        ASSERT_EQ (convertAbletonMidiTracks (root, project, findings), "");

        // The same clips one after the other into one tally.
        AbletonClipTally tally;
        std::vector<XmlNode> lanes;
        // The index counts the tracks for track ids, the number counts only MIDI tracks for notes
        // ids.
        std::uint64_t index = 0, number = 0;
        const auto* liveSet = xmlFirstChild (&root, "LiveSet");
        for (const auto* track : xmlChildrenNamed (xmlFirstChild (liveSet, "Tracks"), ""))
        {
            // Has to come before the index is raised, or the tracks after a PreHearTrack would get
            // an id one too high.
            if (track->name == "PreHearTrack")
                continue;
            // Raised before the check for MidiTrack, so tracks of other kinds use up an id as
            // well.
            const auto trackIndex = index++;
            if (track->name != "MidiTrack")
                continue;
            // Raised before the check for clips: a MIDI track without clips gets no Clips element
            // but still uses up its number.
            const auto trackNumber = number++;
            const auto clips = xmlChildrenNamed (xmlChildAtPath (track, {"DeviceChain", "MainSequencer", "ClipTimeable",
                                                                         "ArrangerAutomation", "Events"}),
                                                 "MidiClip");
            if (clips.empty())
                continue;
            const auto* controllers = xmlChildAtPath (track, {"DeviceChain", "MainSequencer", "MidiControllers"});
            std::vector<XmlNode> converted;
            // The position counts refused clips too, so the notes ids can have gaps. If clip 0
            // fails, the first converted clip of track 2 is als_notes_2_1.
            for (std::uint64_t i = 0; i < clips.size(); ++i)
            {
                auto result =
                    convertAbletonMidiClip (*clips[i], controllers, trackNumber, i, tally,
                                            "als_notes_" + std::to_string (trackNumber) + "_" + std::to_string (i));
                // The clip may be dereferenced only when there is no error. A refused clip is
                // counted here by the caller; the conversion only reports the error.
                if (result.error.empty())
                    converted.push_back (XmlNode::move (*result.clip));
                else
                    ++tally.excludedClips;
            }
            // Added even if all clips of the track were refused, as
            // FailingClipsLeaveAnEmptyClipsElement demands.
            lanes.push_back (
                makeXmlNode ("Clips", {{"track", "als_track_" + std::to_string (trackIndex)}}, std::move (converted)));
        }
        std::vector<ImportFinding> expectedFindings;
        // The order of these two calls is part of the expected result, since the lines are
        // compared in sequence.
        addArrangementMidiFindings (*liveSet, tally, expectedFindings);
        addClipBoundsFindings (tally, expectedFindings);
        std::vector<XmlNode> arrangement;
        arrangement.push_back (makeXmlNode ("Lanes", {}, std::move (lanes)));
        const auto expected = makeXmlNode ("Project", {}, {makeXmlNode ("Arrangement", {}, std::move (arrangement))});

        EXPECT_EQ (findingLines (findings), findingLines (expectedFindings)) << "seed " << seed;
        EXPECT_EQ (treeText (project), treeText (expected)) << "seed " << seed;
        // Guards the test itself: if the generator stopped producing clips or notes to refuse, the
        // comparison above would pass without having tested the counters.
        EXPECT_GT (tally.excludedClips + tally.excludedNotes + tally.disabledNotes, 0) << "seed " << seed;
    }
}

// --- session pass

std::string slot (const std::string& content, const std::string& id = "")
{
    // A slot is a ClipSlot within a ClipSlot, and only the outer one carries the Id. Without an id
    // the attribute is left out altogether. Empty content leaves a Value without children, which
    // is how an empty slot looks.
    return "<ClipSlot" + (id.empty() ? std::string() : " Id=\"" + id + "\"") + "><ClipSlot><Value>" + content +
           "</Value></ClipSlot></ClipSlot>";
}

// The session pass expects one slot per scene in this list, so the caller has to pass as many
// slots as the set has scenes.
std::string sessionTrack (const std::string& slots)
{
    return "<MidiTrack><DeviceChain><MainSequencer><ClipSlotList>" + slots +
           "</ClipSlotList></MainSequencer></DeviceChain></MidiTrack>";
}

// The scenes of the source set; documentWithScenes builds their counterpart in the target
// document. Both counts have to agree for the pass to run.
std::string scenes (int n)
{
    std::string text = "<Scenes>";
    for (int i = 0; i < n; ++i)
        text += "<Scene><Name Value=\"\"/></Scene>";
    return text + "</Scenes>";
}

// Builds what the session pass expects to find: scenes that already exist, each with an empty
// Lanes element to receive the slots. With n = 0 there is no Scenes element at all.
XmlNode documentWithScenes (int n)
{
    std::vector<XmlNode> list;
    for (int i = 0; i < n; ++i)
        list.push_back (
            makeXmlNode ("Scene", {{"id", "als_scene_" + std::to_string (i)}}, {makeXmlNode ("Lanes", {}, {})}));
    std::vector<XmlNode> children;
    if (n > 0)
        children.push_back (makeXmlNode ("Scenes", {}, std::move (list)));
    return makeXmlNode ("Project", {}, std::move (children));
}

// A fault in the structure ends the pass with a message and no findings. This differs from a
// single clip with bad time fields, which is only counted.
TEST (AbletonSessionMidi, StructuralFaultsFailThePass)
{
    struct Case
    {
        std::string inner;
        int documentScenes;
        std::string error;
    };
    // Tracks, slots and scenes are numbered from 0, and the track number counts all kinds: the
    // MIDI track after an AudioTrack is track 1. A MIDI track without a slot list has 0 slots and
    // fails as soon as there is a scene. A duplicate ID is reported at the slot that repeats it,
    // here slot 1.
    const std::vector<Case> cases{
        {"<SceneNames><Scene/></SceneNames>" + scenes (1), 1, "both scene paths are present"},
        {scenes (2), 1, "Session MIDI: 2 source scenes, 1 target scenes"},
        {scenes (2) + "<Tracks><AudioTrack/>" + sessionTrack (slot ("") + slot ("") + slot ("")) + "</Tracks>", 2,
         "Session MIDI track 1: 3 ClipSlots, 2 scenes"},
        {scenes (1) + "<Tracks><MidiTrack/></Tracks>", 1, "Session MIDI track 0: 0 ClipSlots, 1 scenes"},
        {scenes (2) + "<Tracks>" + sessionTrack (slot ("", "4") + slot ("", "4")) + "</Tracks>", 2,
         "Session MIDI track 0 slot 1: duplicate ID 4"},
        {scenes (1) + "<Tracks>" + sessionTrack ("<ClipSlot/>") + "</Tracks>", 1,
         "Session MIDI track 0 slot 0: 0 ClipSlot nodes"},
        {scenes (1) + "<Tracks>" + sessionTrack ("<ClipSlot><ClipSlot><Value/><Value/></ClipSlot></ClipSlot>") +
             "</Tracks>",
         1, "Session MIDI track 0 slot 0: 2 Value nodes"},
        {scenes (1) + "<Tracks>" + sessionTrack (slot (clip() + clip())) + "</Tracks>", 1,
         "Session MIDI track 0 slot 0: 2 MidiClips"},
    };
    for (const auto& c : cases)
    {
        auto project = documentWithScenes (c.documentScenes);
        std::vector<ImportFinding> findings;
        EXPECT_EQ (convertAbletonSessionMidi (parseSet (liveSetText (c.inner)), project, findings), c.error) << c.inner;
        EXPECT_TRUE (findings.empty()) << c.inner;
    }

    // A document scene without Lanes.
    auto project = documentWithScenes (1);
    // Takes the Lanes element out of the only scene. The slots have nowhere to go then, which is a
    // fault even though the slot is empty.
    project.children[0].children[0].children.clear();
    std::vector<ImportFinding> findings;
    EXPECT_EQ (convertAbletonSessionMidi (
                   parseSet (liveSetText (scenes (1) + "<Tracks>" + sessionTrack (slot ("")) + "</Tracks>")), project,
                   findings),
               "Session MIDI scene 0: Lanes is missing");
}

// Slot ids are made of track index and scene index. The audio track uses up index 1, so the second
// MIDI track writes als_session_slot_2_0. Slots are written for scenes without a clip too, and for
// clips that fail.
TEST (AbletonSessionMidi, SlotsGoIntoTheirScenesWithOrWithoutClip)
{
    const auto inner = scenes (2) + "<Tracks>" + sessionTrack (slot (clip(), "1") + slot ("", "2")) + "<AudioTrack/>" +
                       sessionTrack (slot (clip ("3"), "1") + slot ("")) + "</Tracks>";
    auto project = documentWithScenes (2);
    std::vector<ImportFinding> findings;
    ASSERT_EQ (convertAbletonSessionMidi (parseSet (liveSetText (inner)), project, findings), "");

    const auto& sceneList = project.children[0].children;
    // The path is Scenes, Scene, Lanes and then the slots in track order. The two size checks
    // below protect the access by index.
    const auto& first = sceneList[0].children[0].children;
    const auto& second = sceneList[1].children[0].children;
    ASSERT_EQ (first.size(), 2u);
    ASSERT_EQ (second.size(), 2u);
    EXPECT_EQ (first[0].attributes, (XmlAttributes{{"id", "als_session_slot_0_0"}, {"track", "als_track_0"}}));
    ASSERT_EQ (first[0].children.size(), 1u);
    EXPECT_EQ (attr (first[0].children[0].children[0], "id"), "als_session_notes_0_0");
    EXPECT_EQ (first[1].attributes, (XmlAttributes{{"id", "als_session_slot_2_0"}, {"track", "als_track_2"}}));
    EXPECT_TRUE (first[1].children.empty()) << "its clip fails on Time";
    EXPECT_EQ (second[0].attributes, (XmlAttributes{{"id", "als_session_slot_0_1"}, {"track", "als_track_0"}}));
    EXPECT_TRUE (second[0].children.empty());

    // The slot without an Id is empty: no note for it.
    std::vector<std::string> codes;
    for (const auto& finding : findings)
        codes.push_back (finding.code + " " + finding.detail);
    // Comparing the whole list shows two things: the refused clip is counted, and the empty slot
    // without an Id adds no finding of its own.
    EXPECT_EQ (codes, (std::vector<std::string>{"ableton_midi_clips_ausgeschlossen MIDI clips with missing or inconsistent "
                                                "time fields or Disabled: 1"}));
}

// A missing Id is worth a note only if another slot shows that this set uses ids and if the slot
// holds a clip. Each case leaves out one of these conditions or meets both.
TEST (AbletonSessionMidi, ASlotWithoutIdIsNotedOnlyWhereSlotsCarryIdsAndItHoldsAClip)
{
    struct Case
    {
        // Describes the case in the failure messages.
        const char* what;
        std::string slots;
        std::int64_t noted;
    };
    const Case cases[] = {
        {"no slot carries an Id, as up to Live 9", slot (clip()) + slot (""), 0},
        {"a clip in a slot without its Id", slot (clip(), "0") + slot (clip()), 1},
        {"an empty slot without its Id", slot (clip(), "0") + slot (""), 0},
    };
    for (const auto& c : cases)
    {
        // Two scenes, because each case has two slots and the counts must agree.
        auto project = documentWithScenes (2);
        std::vector<ImportFinding> findings;
        ASSERT_EQ (convertAbletonSessionMidi (
                       parseSet (liveSetText (scenes (2) + "<Tracks>" + sessionTrack (c.slots) + "</Tracks>")), project,
                       findings),
                   "")
            << c.what;
        // The clips are taken either way.
        EXPECT_EQ (project.children[0].children[0].children[0].children.size(), 1u) << c.what;
        // The finding is absent, not 0, when there is nothing to note. The comparison below turns
        // absence into 0, and a finding without a count into -1, so that the two cannot be mixed
        // up.
        const auto noted = std::find_if (findings.begin(), findings.end(), [] (const ImportFinding& finding)
                                         { return finding.code == "session_midi_clipslot_id_fehlt"; });
        EXPECT_EQ (noted == findings.end() ? 0 : noted->count.value_or (-1), c.noted) << c.what;
    }
}

// Without scenes the same MIDI track without slots is no fault, since 0 slots match 0 scenes. The
// pass then leaves the document alone and adds no Scenes element.
TEST (AbletonSessionMidi, NoScenesAddsNothing)
{
    auto project = documentWithScenes (0);
    std::vector<ImportFinding> findings;
    EXPECT_EQ (convertAbletonSessionMidi (parseSet (liveSetText ("<Tracks><MidiTrack/></Tracks>")), project, findings),
               "");
    EXPECT_TRUE (project.children.empty());
    EXPECT_TRUE (findings.empty());
}

// Checks that the session pass reports grooves and expressions with the same codes and texts as
// the arrangement pass, but without its four zero findings: exactly two entries are expected.
TEST (AbletonSessionMidi, GrooveAndExpressionFindings)
{
    const auto content = clip (
        "0", R"(<Notes><PerNoteEventStore><EventLists><PerNoteEventList NoteId="7" CC="74"/>)"
             R"(</EventLists></PerNoteEventStore></Notes><GrooveSettings><GrooveId Value="2"/></GrooveSettings>)");
    auto project = documentWithScenes (1);
    std::vector<ImportFinding> findings;
    ASSERT_EQ (convertAbletonSessionMidi (
                   parseSet (liveSetText (scenes (1) + "<Tracks>" + sessionTrack (slot (content, "0")) + "</Tracks>")),
                   project, findings),
               "");
    ASSERT_EQ (findings.size(), 2u);
    EXPECT_EQ (findings[0].code, "groove_zuweisung_nicht_uebernommen");
    EXPECT_EQ (findings[0].detail, "GrooveId 2: 1");
    EXPECT_EQ (findings[0].count, 1);
    EXPECT_EQ (findings[1].code, "notenausdruck_nicht_uebernommen");
    EXPECT_EQ (findings[1].detail, "NoteId 7, CC 74: 1");
    EXPECT_EQ (findings[1].count, 1);

    // Calls the reporting step directly with a tally filled by hand, which reaches two counters
    // without building a set for them. Missing attributes are listed before excluded notes, and
    // the text says "Session" where the arrangement pass says "Arrangement".
    std::vector<ImportFinding> listed;
    AbletonClipTally tally;
    countName (tally.missingNoteAttributes, "PerNoteEventList NoteId/CC fehlt");
    tally.excludedNotes = 2;
    addSessionMidiFindings (tally, listed);
    ASSERT_EQ (listed.size(), 2u);
    EXPECT_EQ (listed[0].detail, "PerNoteEventList NoteId/CC fehlt: 1");
    EXPECT_EQ (listed[1].detail, "Session MIDI notes with missing time, duration or valid velocity: 2");
}

// Slot ids have to be unique within a track only. The same Id twice on one track is a fault, see
// StructuralFaultsFailThePass.
TEST (AbletonSessionMidi, SameSlotIdOnTwoTracksIsAccepted)
{
    auto project = documentWithScenes (1);
    std::vector<ImportFinding> findings;
    EXPECT_EQ (
        convertAbletonSessionMidi (parseSet (liveSetText (scenes (1) + "<Tracks>" + sessionTrack (slot ("", "5")) +
                                                          sessionTrack (slot ("", "5")) + "</Tracks>")),
                                   project, findings),
        "");
    // Both slots stand in the one scene, one for each track.
    EXPECT_EQ (project.children[0].children[0].children[0].children.size(), 2u);
}

// Runs the complete conversion over a track that has both an arrangement clip and a session clip,
// then repeats it with one scene too many.
TEST (AbletonMidiConverter, BothPassesRunAndASessionFaultFailsTheConversion)
{
    const std::string main = "<MasterTrack><Name><EffectiveName Value=\"Main\"/></Name></MasterTrack>";
    // Has exactly one slot. It therefore fits one scene, and the second conversion fails only
    // because of its scene count.
    const auto track =
        "<MidiTrack Id=\"1\"><TrackGroupId Value=\"-1\"/><DeviceChain><MainSequencer><ClipTimeable>"
        "<ArrangerAutomation><Events>" +
        noteClip (
            R"(<MidiNoteEvent Time="0" Duration="1" Velocity="127" IsEnabled="true" Probability="1" VelocityDeviation="0"/>)") +
        "</Events></ArrangerAutomation></ClipTimeable><ClipSlotList>" + slot (clip(), "0") +
        "</ClipSlotList></MainSequencer></DeviceChain></MidiTrack>";
    const auto good =
        convertAbletonSet (parseSet (liveSetText ("<Tracks>" + track + "</Tracks>" + main + scenes (1))), "/s.als");
    ASSERT_EQ (good.message, "");
    ASSERT_TRUE (good.document.has_value());
    const auto* lanes = xmlChildAtPath (&*good.document, {"Arrangement", "Lanes", "Clips"});
    ASSERT_NE (lanes, nullptr);
    EXPECT_EQ (lanes->children.size(), 1u);
    const auto* slotNode = xmlChildAtPath (&*good.document, {"Scenes", "Scene", "Lanes", "ClipSlot"});
    ASSERT_NE (slotNode, nullptr);
    EXPECT_EQ (slotNode->children.size(), 1u);
    // The Arrangement created by the pass is put back into schema order.
    std::vector<std::string> names;
    for (const auto& child : good.document->children)
        names.push_back (child.name);
    // An Arrangement exists, as the lookup above has shown. If Structure were missing, its search
    // would end at the list's end and the comparison would fail, so the check also demands that
    // Structure is there.
    EXPECT_LT (std::find (names.begin(), names.end(), "Structure") - names.begin(),
               std::find (names.begin(), names.end(), "Arrangement") - names.begin());

    // Only the number of scenes has changed: two scenes against one slot.
    const auto bad =
        convertAbletonSet (parseSet (liveSetText ("<Tracks>" + track + "</Tracks>" + main + scenes (2))), "/s.als");
    // The message of the session pass comes out unchanged. No document is returned, although the
    // arrangement part of the set is the same as in the good case.
    EXPECT_EQ (bad.message, "Session MIDI track 0: 1 ClipSlots, 2 scenes");
    EXPECT_FALSE (bad.document.has_value());
}

} // namespace
} // namespace sarnik
