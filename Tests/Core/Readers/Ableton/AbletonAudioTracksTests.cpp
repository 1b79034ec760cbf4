// The audio pass of the converter over small Live sets: where the clip
// elements go, the index paths of their records, the strict session
// structure, the tempo inputs and the audio summary findings.

#include "Core/Readers/Ableton/AbletonAudioTestSets.h"
#include "Core/Readers/Ableton/AbletonTestSets.h"
#include "Core/Formats/XmlLookup.h"
#include "Core/Readers/Ableton/AbletonAudioPart.h"
#include "Core/Readers/Ableton/AbletonAudioTracks.h"
#include "Core/Readers/Ableton/AbletonConversion.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
using test::attr;
using test::AudioClipText;
using test::audioTrack;
using test::clipSlot;
using test::findingWith;
using test::liveSetText;
using test::parseSet;
using test::projectWithScenes;
using test::sceneList;

// Keeps the project and the references of one run together, since the index paths mean something
// just in the tree they were recorded for.
struct Pass
{
    XmlNode project;
    std::vector<ImportFinding> findings;
    std::vector<PendingAudioClip> references;
    std::string error;
};

// Calls the audio pass by itself, without the other steps of the conversion. The project is handed
// in by value, so a test can prepare what earlier steps would have left there; by default it is an
// empty Project. An empty error means success.
Pass run (const std::string& inner, XmlNode project = makeXmlNode ("Project", {}, {}))
{
    Pass pass;
    pass.project = std::move (project);
    pass.error = convertAbletonAudioTracks (parseSet (liveSetText (inner)), pass.project, "/Music/P/Set.als",
                                            pass.findings, pass.references);
    return pass;
}

/** The element the record's path leads to, or null. */
const XmlNode* follow (const XmlNode& project, const PendingAudioClip& record)
{
    // The first step goes by name, the others by child position. A missing top element or an index
    // past the end gives null. The kind of element reached is not checked, which is why the tests
    // compare its name with "Clip" themselves.
    const XmlNode* node = xmlFirstChild (&project, record.topElement);
    for (const auto index : record.indexPath)
    {
        if (node == nullptr || index >= node->children.size())
            return nullptr;
        node = &node->children[index];
    }
    return node;
}

// The end moves along with the start, so the clip stays 4 beats long: unwarped (8) runs from 8 to
// 12.
std::string unwarped (int time = 0)
{
    auto clip = AudioClipText();
    clip.time = std::to_string (time);
    clip.currentEnd = std::to_string (time + 4);
    return clip.text();
}

// Track numbers count every kind of track in the set. Here the MIDI track is 0, the first audio
// track 1, the return track 2, the audio track without clips 3 and the last one 4, which gives the
// names als_track_1 and als_track_4.
TEST (AbletonAudioTracks, ArrangementClipsGoIntoOneClipsPerAudioTrack)
{
    // The end equals the start, so the clip has length 0 and must be left out with a finding
    // instead of failing the pass.
    auto empty = AudioClipText();
    empty.currentEnd = "0";
    const auto pass = run ("<Tracks><MidiTrack/>" + audioTrack (empty.text() + unwarped (8)) + "<ReturnTrack/>" +
                           audioTrack ("") + audioTrack (unwarped()) + "</Tracks>");
    ASSERT_EQ (pass.error, "");
    ASSERT_EQ (pass.project.children.size(), 1u);
    const auto& arrangement = pass.project.children[0];
    ASSERT_EQ (arrangement.name, "Arrangement");
    ASSERT_EQ (arrangement.children.size(), 1u);
    const auto& lanes = arrangement.children[0];
    ASSERT_EQ (lanes.name, "Lanes");
    ASSERT_EQ (lanes.children.size(), 2u) << "the track without clips gets no Clips";
    EXPECT_EQ (attr (lanes.children[0], "track"), "als_track_1");
    EXPECT_EQ (attr (lanes.children[1], "track"), "als_track_4");
    ASSERT_EQ (lanes.children[0].children.size(), 1u);
    EXPECT_EQ (attr (lanes.children[0].children[0], "time"), "8");

    ASSERT_EQ (pass.references.size(), 2u);
    // ort counts the clips of the source, the index path those that were written. The excluded
    // clip is number 0 on track 1, so the next one is "arrangement/1/1" but still the first child
    // of its Clips, with path {0, 0, 0}.
    EXPECT_EQ (pass.references[0].ort, "arrangement/1/1");
    EXPECT_EQ (pass.references[0].topElement, "Arrangement");
    EXPECT_EQ (pass.references[0].indexPath, (std::vector<std::uint64_t>{0, 0, 0}));
    // The steps are Lanes, Clips and Clip. Track 4 has the second Clips element because track 3
    // got none, hence the 1 in the middle.
    EXPECT_EQ (pass.references[1].indexPath, (std::vector<std::uint64_t>{0, 1, 0}));
    for (const auto& record : pass.references)
    {
        const auto* target = follow (pass.project, record);
        ASSERT_NE (target, nullptr);
        EXPECT_EQ (target->name, "Clip");
    }

    // Unlike ort, the text of the finding counts from 1: "2/1" is track 1, clip 0.
    const auto* excluded = findingWith (pass.findings, "ableton_clip_ausgeschlossen");
    ASSERT_NE (excluded, nullptr);
    EXPECT_EQ (excluded->detail,
               "Arrangement audio clip 2/1 excluded: Audio clip length is not finite and greater than zero");
    EXPECT_EQ (excluded->count, 1);
}

// The first index of a record is the position of Lanes inside Arrangement, so it depends on what
// the project already contained. A wrong position would send the later audio step to another
// element.
TEST (AbletonAudioTracks, LanesAreFoundOrCreatedInTheArrangement)
{
    struct Case
    {
        const char* name;
        bool withArrangement;
        std::vector<std::string> arrangementChildren;
        std::uint64_t lanesPosition;
    };
    // A Lanes that has to be created goes in front of Markers and gets position 0. One that
    // already exists stays where it is, behind Markers at position 1, and is filled there.
    const std::vector<Case> cases{
        {"no Arrangement", false, {}, 0},
        {"Arrangement without Lanes", true, {"Markers"}, 0},
        {"Lanes after Markers", true, {"Markers", "Lanes"}, 1},
    };
    for (const auto& c : cases)
    {
        std::vector<XmlNode> top;
        top.push_back (makeXmlNode ("Transport", {}, {}));
        if (c.withArrangement)
        {
            std::vector<XmlNode> children;
            for (const auto& name : c.arrangementChildren)
                children.push_back (makeXmlNode (name, {}, {}));
            top.push_back (makeXmlNode ("Arrangement", {}, std::move (children)));
        }
        const auto pass =
            run ("<Tracks>" + audioTrack (unwarped()) + "</Tracks>", makeXmlNode ("Project", {}, std::move (top)));
        // Two children in each case: an existing Arrangement is used again, and a missing one is
        // added behind Transport.
        ASSERT_EQ (pass.project.children.size(), 2u) << c.name;
        EXPECT_EQ (pass.project.children[1].name, "Arrangement") << c.name;
        ASSERT_EQ (pass.references.size(), 1u) << c.name;
        EXPECT_EQ (pass.references[0].indexPath, (std::vector<std::uint64_t>{c.lanesPosition, 0, 0})) << c.name;
        const auto* target = follow (pass.project, pass.references[0]);
        ASSERT_NE (target, nullptr) << c.name;
        EXPECT_EQ (target->name, "Clip") << c.name;
    }
}

// Slots are matched to scenes by position, so a set whose counts or nesting do not fit cannot be
// assigned and the pass must return an error rather than a partial guess.
TEST (AbletonAudioTracks, SessionStructureFaultsFailThePass)
{
    struct Case
    {
        std::string inner;
        int documentScenes;
        std::string error;
    };
    // These messages count tracks and slots from 0, unlike the findings about excluded clips, and
    // the MIDI track counts as well, so the audio track behind it is track 1. The second case has
    // no tracks at all: the numbers of scenes are compared even then. The two cases with
    // hand-written slots lack the inner ClipSlot and its Value.
    const std::vector<Case> cases{
        {"<SceneNames><Scene/></SceneNames>" + sceneList (1), 1, "both scene paths are present"},
        {sceneList (2), 1, "Session audio: 2 source scenes, 1 target scenes"},
        {sceneList (3) + "<Tracks><MidiTrack/>" + audioTrack ("", clipSlot ("") + clipSlot ("")) + "</Tracks>", 3,
         "Session audio track 1: 2 ClipSlots, 3 scenes"},
        {sceneList (2) + "<Tracks>" + audioTrack ("", clipSlot ("", "7") + clipSlot ("", "7")) + "</Tracks>", 2,
         "Session audio track 0 slot 1: duplicate ID 7"},
        {sceneList (1) + "<Tracks>" + audioTrack ("", "<ClipSlot/>") + "</Tracks>", 1,
         "Session audio track 0 slot 0: 0 ClipSlot nodes"},
        {sceneList (1) + "<Tracks>" + audioTrack ("", "<ClipSlot><ClipSlot/></ClipSlot>") + "</Tracks>", 1,
         "Session audio track 0 slot 0: 0 Value nodes"},
        {sceneList (1) + "<Tracks>" + audioTrack ("", clipSlot (unwarped() + unwarped())) + "</Tracks>", 1,
         "Session audio track 0 slot 0: 2 AudioClips"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (run (c.inner, projectWithScenes (c.documentScenes)).error, c.error) << c.inner;

    // The number of scenes agrees here, but the target scene has lost its Lanes, so there is no
    // place to put the slot.
    auto project = projectWithScenes (1);
    project.children[0].children[0].children.clear();
    EXPECT_EQ (
        run (sceneList (1) + "<Tracks>" + audioTrack ("", clipSlot ("")) + "</Tracks>", std::move (project)).error,
        "Session audio scene 0: Lanes is missing");
}

// Two audio tracks with two slots each are spread over two scenes. Every slot goes into the Lanes
// of the scene at its own position, in track order, whether or not it holds a clip.
TEST (AbletonAudioTracks, SessionSlotsGoIntoTheirScenes)
{
    // Id 7 on two tracks is fine; the second track's first slot has no Id.
    const auto inner = sceneList (2) + "<Tracks>" + audioTrack ("", clipSlot (unwarped(), "7") + clipSlot ("", "8")) +
                       "<MidiTrack/>" + audioTrack ("", clipSlot (unwarped()) + clipSlot ("", "7")) + "</Tracks>";
    auto start = projectWithScenes (2);
    // A slot the MIDI pass placed first shifts the audio slots of that scene.
    start.children[0].children[1].children[0].children.push_back (makeXmlNode ("ClipSlot", {}, {}));
    const auto pass = run (inner, std::move (start));
    ASSERT_EQ (pass.error, "");

    const auto& scenes = pass.project.children[0].children;
    const auto& first = scenes[0].children[0].children;
    const auto& second = scenes[1].children[0].children;
    // Scene 0 holds one slot per audio track. Scene 1 has three, because the slot placed
    // beforehand stays in front; the audio slot of track 0 is therefore at index 1 there.
    ASSERT_EQ (first.size(), 2u);
    ASSERT_EQ (second.size(), 3u);
    // The id is made of track and scene, both from 0, and not of the slot's Id in Live. The MIDI
    // track in between makes the second audio track number 2.
    EXPECT_EQ (first[0].attributes, (XmlAttributes{{"id", "als_session_slot_0_0"}, {"track", "als_track_0"}}));
    EXPECT_EQ (first[1].attributes, (XmlAttributes{{"id", "als_session_slot_2_0"}, {"track", "als_track_2"}}));
    EXPECT_EQ (second[1].attributes, (XmlAttributes{{"id", "als_session_slot_0_1"}, {"track", "als_track_0"}}));
    EXPECT_TRUE (second[1].children.empty()) << "an empty slot stays, without a child";
    EXPECT_EQ (first[0].children.size(), 1u);

    ASSERT_EQ (pass.references.size(), 2u);
    EXPECT_EQ (pass.references[0].ort, "session/0/0");
    EXPECT_EQ (pass.references[0].topElement, "Scenes");
    // Session paths have four steps: scene, Lanes, slot and Clip. Both clips are in scene 0, and
    // the one of track 2 comes behind the slot of track 0, which gives {0, 0, 1, 0}.
    EXPECT_EQ (pass.references[0].indexPath, (std::vector<std::uint64_t>{0, 0, 0, 0}));
    EXPECT_EQ (pass.references[1].indexPath, (std::vector<std::uint64_t>{0, 0, 1, 0}));
    for (const auto& record : pass.references)
    {
        const auto* target = follow (pass.project, record);
        ASSERT_NE (target, nullptr);
        EXPECT_EQ (target->name, "Clip");
    }

    // The slot counted is the first one of track 2: it holds a clip and has no Id, while its
    // neighbour carries "7".
    const auto* missingIds = findingWith (pass.findings, "session_audio_clipslot_id_fehlt");
    ASSERT_NE (missingIds, nullptr);
    EXPECT_EQ (missingIds->detail, "ClipSlot-Id fehlt: 1");
    EXPECT_EQ (missingIds->count, 1);
}

// A missing Id is worth a note under two conditions together: another slot does carry an Id, and
// the slot without one holds a clip. Each of the cases that expect 0 breaks one of them.
TEST (AbletonAudioTracks, ASlotWithoutIdIsNotedOnlyWhereSlotsCarryIdsAndItHoldsAClip)
{
    struct Case
    {
        const char* what;
        std::string slots;
        std::size_t clips;
        std::int64_t noted;
    };
    // In the second case the first slot has Id "0", which counts as an Id, and the second slot
    // holds a clip without one, so one note is due. In the third case that second slot is empty
    // and nothing is reported.
    const Case cases[] = {
        {"no slot carries an Id, as up to Live 9", clipSlot (unwarped()) + clipSlot (""), 1, 0},
        {"a clip in a slot without its Id", clipSlot (unwarped(), "0") + clipSlot (unwarped()), 2, 1},
        {"an empty slot without its Id", clipSlot (unwarped(), "0") + clipSlot (""), 1, 0},
    };
    for (const auto& c : cases)
    {
        const auto pass = run (sceneList (2) + "<Tracks>" + audioTrack ("", c.slots) + "</Tracks>", projectWithScenes (2));
        ASSERT_EQ (pass.error, "") << c.what;
        // The clips are taken either way.
        EXPECT_EQ (pass.references.size(), c.clips) << c.what;
        const auto* noted = findingWith (pass.findings, "session_audio_clipslot_id_fehlt");
        // No finding counts as 0. A finding that came without a count becomes -1, which fits none
        // of the cases and so fails the test.
        EXPECT_EQ (noted == nullptr ? 0 : noted->count.value_or (-1), c.noted) << c.what;
    }
}

// Leaving out the clip must not take its slot along, or the track would have no place in that
// scene. The slot stays without a child and no reference is recorded, so the later audio step has
// nothing to look for.
TEST (AbletonAudioTracks, ExcludedSessionClipKeepsItsEmptySlot)
{
    auto empty = AudioClipText();
    empty.currentEnd = "0";
    const auto pass =
        run (sceneList (1) + "<Tracks><MidiTrack/>" + audioTrack ("", clipSlot (empty.text(), "1")) + "</Tracks>",
             projectWithScenes (1));
    ASSERT_EQ (pass.error, "");
    EXPECT_TRUE (pass.references.empty());
    const auto& lanes = pass.project.children[0].children[0].children[0];
    ASSERT_EQ (lanes.children.size(), 1u);
    EXPECT_TRUE (lanes.children[0].children.empty());
    const auto* excluded = findingWith (pass.findings, "ableton_clip_ausgeschlossen");
    ASSERT_NE (excluded, nullptr);
    EXPECT_EQ (excluded->detail,
               "Session audio clip 2/1 excluded: Audio clip length is not finite and greater than zero");
}

// The twelve summary notes are written even when there is nothing to count. Notes about single
// events, such as excluded clips or missing slot Ids, do not appear at zero. The project stays
// empty too: no Arrangement is created without a clip to put in.
TEST (AbletonAudioTracks, SetWithoutAudioGetsTheSummaryWithZeros)
{
    const auto pass = run ("<Tracks><MidiTrack/></Tracks>");
    ASSERT_EQ (pass.error, "");
    EXPECT_TRUE (pass.project.children.empty());
    // The lines are compared as one list, so this also fixes the order of the findings and
    // separates the ones that share a code.
    std::vector<std::string> lines;
    for (const auto& finding : pass.findings)
        lines.push_back (finding.code + " | " + finding.detail + " | " +
                         (finding.count ? std::to_string (*finding.count) : "none"));
    EXPECT_EQ (lines,
               (std::vector<std::string>{
                   "audio_warp_zeit_uebernommen | IsWarped=true: 0; IsWarped=false: 0 | 0",
                   "audio_warp_zeit_nicht_uebernommen | Unwarped clips without contentTimeUnit: 0; content time unit "
                   "unknown | 0",
                   "audio_warp_zeit_nicht_uebernommen | Unwarped clips rejected by timing probe: 0 | 0",
                   "audio_warpmodus_nicht_uebernommen | WarpMode nicht uebernommen: keine | 0",
                   "audio_transponierung_nicht_uebernommen | PitchCoarse ungleich 0: 0; Transponierung nicht "
                   "uebernommen: Einheit von PitchFine nicht belegt | 0",
                   "audio_transponierung_nicht_uebernommen | PitchFine ungleich 0: 0; Transponierung nicht "
                   "uebernommen: Einheit von PitchFine nicht belegt | 0",
                   "audio_transponierung_nicht_uebernommen | ClipEnvelope Ziel TranspositionModulationTarget: 0; "
                   "Transponierung nicht uebernommen: Einheit nicht belegt | 0",
                   "audio_lautstaerke_nicht_uebernommen | SampleVolume ungleich 1: 0 | 0",
                   "audio_take_clips_ausgeschlossen | Audio-Take-Clips: 0 | 0",
                   "audio_freeze_clips_ausgeschlossen | Audio-Freeze-Clips: 0 | 0",
                   "sampleverweise | Clips mit Sampleverweis: 0; alt: 0; neu: 0; unbekannt: 0; verschiedene: 0 | 0",
                   "audio_inhalt_nicht_uebernommen | Audio-Knoten: 0; Grund: Kanalzahl steht nicht in der Quelle | 0",
               }));
}

TEST (AbletonAudioTracks, TranspositionEnvelopesCountTargetsAnywhereInTheSet)
{
    // The targets sit in a later track and in the main track; the first clip has
    // no envelope, so the targets are looked up only for a later clip.
    const auto envelopes = [] (const std::vector<std::string>& targets)
    {
        std::string text = "<Envelopes><Envelopes>";
        for (const auto& target : targets)
            text +=
                "<ClipEnvelope><EnvelopeTarget><PointeeId Value=\"" + target + "\"/></EnvelopeTarget></ClipEnvelope>";
        return text + "</Envelopes></Envelopes>";
    };
    const auto clipWith = [] (const std::string& extra)
    {
        auto clip = AudioClipText();
        clip.extra = extra;
        return clip.text();
    };
    const std::string device = "<DeviceChain><Devices><OriginalSimpler><TranspositionModulationTarget Id=\"41\"/>"
                               "</OriginalSimpler></Devices></DeviceChain>";
    struct Case
    {
        const char* name;
        std::string tracks;
        const char* count;
    };
    // The first case gives 3: target 41 is hit twice, 42 once, and 7 belongs to no target.
    // Envelopes are counted, not different targets. The text closes Tracks early to place the main
    // track behind it, then opens an empty Tracks again so that the closing tag added below still
    // fits.
    const std::vector<Case> cases{
        {"targets after the clips",
         audioTrack (clipWith ("") + clipWith (envelopes ({"41", "42", "41", "7"}))) + "<MidiTrack>" + device +
             "</MidiTrack>" +
             "</Tracks><MasterTrack><TranspositionModulationTarget Id=\"42\"/></MasterTrack>"
             "<Tracks>",
         "3"},
        {"envelopes without a target", audioTrack (clipWith (envelopes ({"41"}))), "0"},
        {"no envelopes", audioTrack (clipWith ("")) + "<MidiTrack>" + device + "</MidiTrack>", "0"},
    };
    for (const auto& c : cases)
    {
        const auto pass = run ("<Tracks>" + c.tracks + "</Tracks>");
        ASSERT_EQ (pass.error, "") << c.name;
        // Three findings share this code, so the start of the detail is needed to get the one
        // about envelopes.
        const auto* finding =
            findingWith (pass.findings, "audio_transponierung_nicht_uebernommen", "ClipEnvelope Ziel");
        ASSERT_NE (finding, nullptr) << c.name;
        EXPECT_EQ (finding->detail, std::string ("ClipEnvelope Ziel TranspositionModulationTarget: ") + c.count +
                                        "; Transponierung nicht uebernommen: Einheit nicht belegt")
            << c.name;
    }
}

// One set carries a case for several of the notes, so the counts also show what must not be mixed:
// clips in take lanes and frozen clips have counts of their own and do not raise those of the two
// arrangement clips.
TEST (AbletonAudioTracks, SummaryReportsWhatWasLeftOut)
{
    auto noVolume = AudioClipText();
    // An empty text drops the SampleVolume element. The clip is then reported as having an unknown
    // attribute, not treated as if its volume were 1.
    noVolume.sampleVolume.clear();
    noVolume.warpMode = "4";
    auto fast = AudioClipText();
    // The loop now lasts 3.5 - 1 = 2.5 seconds, but 4 beats at tempo 120 last 2 seconds. The
    // timing probe rejects this clip; the other one still fits.
    fast.loopEnd = "3.5";
    std::string takes = "<TakeLanes><TakeLanes>";
    for (const int n : {2, 3})
    {
        takes += "<TakeLane><ClipAutomation><Events>";
        for (int i = 0; i < n; ++i)
            takes += "<AudioClip/>";
        takes += "</Events></ClipAutomation></TakeLane>";
    }
    takes += "</TakeLanes></TakeLanes>";
    // A frozen MIDI track holds audio clips as well, so the freeze count must not be limited to
    // audio tracks.
    const std::string frozenMidi = "<MidiTrack><DeviceChain><FreezeSequencer><Sample><ArrangerAutomation><Events>"
                                   "<AudioClip/><AudioClip/></Events></ArrangerAutomation></Sample></FreezeSequencer>"
                                   "</DeviceChain></MidiTrack>";
    const auto pass =
        run ("<MasterTrack><DeviceChain><Mixer><Tempo><Manual Value=\"120\"/></Tempo></Mixer></DeviceChain>"
             "</MasterTrack><Tracks>" +
             frozenMidi + audioTrack (noVolume.text() + fast.text(), {}, takes) + "</Tracks>");
    ASSERT_EQ (pass.error, "");
    // Gives -1 for a finding that is missing or has no count, so neither can pass for a real 0.
    const auto count = [&] (const char* code, const std::string& detail = {})
    {
        const auto* finding = findingWith (pass.findings, code, detail);
        return finding != nullptr && finding->count ? *finding->count : -1;
    };
    EXPECT_EQ (count ("audio_freeze_clips_ausgeschlossen"), 2);
    EXPECT_EQ (count ("audio_take_clips_ausgeschlossen"), 5) << "all take lanes count";
    // This count and the next one both come from the same clip, the one with the 2.5 second loop:
    // it is rejected by the probe and therefore gets no contentTimeUnit.
    EXPECT_EQ (count ("audio_warp_zeit_nicht_uebernommen", "Unwarped clips without"), 1);
    EXPECT_EQ (count ("audio_warp_zeit_nicht_uebernommen", "Unwarped clips rejected"), 1);
    EXPECT_EQ (count ("audio_warpmodus_nicht_uebernommen"), 2);
    // The warp mode is counted for unwarped clips too: one clip has mode 4, the other the default
    // 0.
    EXPECT_EQ (findingWith (pass.findings, "audio_warpmodus_nicht_uebernommen")->detail,
               "WarpMode nicht uebernommen: 4: 1; 0: 1");
    EXPECT_EQ (count ("audioattribut_unbekannt"), 1);
    EXPECT_EQ (findingWith (pass.findings, "audioattribut_unbekannt")->detail, "SampleVolume fehlt: 1");
    EXPECT_EQ (count ("sampleverweise"), 2);
    EXPECT_EQ (count ("audio_inhalt_nicht_uebernommen"), 2);
}

// Follows the tempo from its source to its effect: events inside the Tempo element, envelopes in
// the main track, the time unit of an unwarped clip, a whole conversion, and last the places where
// the Tempo element may be found.
TEST (AbletonAudioTracks, TempoInputs)
{
    struct Case
    {
        const char* name;
        std::string tempo;
        bool varies;
    };
    const auto events = [] (const std::vector<const char*>& values)
    {
        std::string text = "<ArrangerAutomation><Events>";
        for (const auto* v : values)
            text += std::string ("<FloatEvent Time=\"0\" Value=\"") + v + "\"/>";
        return text + "</Events></ArrangerAutomation>";
    };
    // Values are compared as numbers, so "120.0" equals 120. Whatever cannot be compared counts as
    // a change: an unreadable event, or events without a manual value. That is the cautious side,
    // since a constant tempo is what lets a clip's length be tested.
    const std::vector<Case> cases{
        {"no events", "<Manual Value=\"120\"/>", false},
        {"all events at the manual value", "<Manual Value=\"120\"/>" + events ({"120", "120.0"}), false},
        {"one event at 121", "<Manual Value=\"120\"/>" + events ({"120", "121"}), true},
        {"unreadable event", "<Manual Value=\"120\"/>" + events ({"x"}), true},
        {"events without a manual value", events ({"120"}), true},
    };
    for (const auto& c : cases)
    {
        const auto root = parseSet (liveSetText ("<MasterTrack><DeviceChain><Mixer><Tempo>" + c.tempo +
                                                 "</Tempo></Mixer></DeviceChain></MasterTrack>"));
        const auto* tempo = abletonTempoElement (xmlFirstChild (&root, "LiveSet"));
        ASSERT_NE (tempo, nullptr) << c.name;
        EXPECT_EQ (abletonTempoVaries (tempo), c.varies) << c.name;
    }

    // Live 9 and later keep the tempo's events in the main track's envelopes.
    const auto envelope = [] (const char* target, const std::vector<const char*>& values)
    {
        // The envelope names its parameter through PointeeId. It concerns the tempo just when this
        // equals the Id of the tempo's AutomationTarget, which is "8" in these sets.
        std::string text = std::string ("<AutomationEnvelope><EnvelopeTarget><PointeeId Value=\"") + target +
                           "\"/></EnvelopeTarget><Automation><Events>";
        for (const auto* v : values)
            text += std::string ("<FloatEvent Time=\"0\" Value=\"") + v + "\"/>";
        return text + "</Events></Automation></AutomationEnvelope>";
    };
    // Case is used again with the envelope in its tempo field. The third envelope does rise to 140
    // but points to 9, so the tempo must still count as constant.
    const std::vector<Case> envelopeCases{
        {"envelope at the manual value", envelope ("8", {"120", "120"}), false},
        {"envelope rising to 140", envelope ("8", {"120", "140"}), true},
        {"envelope of another parameter", envelope ("9", {"120", "140"}), false},
    };
    for (const auto& c : envelopeCases)
    {
        for (const auto* main : {"MasterTrack", "MainTrack"})
        {
            const auto root = parseSet (liveSetText (
                std::string ("<") + main +
                R"(><DeviceChain><Mixer><Tempo><Manual Value="120"/><AutomationTarget Id="8"/></Tempo></Mixer>)"
                "</DeviceChain><AutomationEnvelopes><Envelopes>" + c.tempo + "</Envelopes></AutomationEnvelopes></" +
                main + ">"));
            const auto* liveSet = xmlFirstChild (&root, "LiveSet");
            // The envelopes lie outside the Tempo element, so the LiveSet has to be passed along
            // for them to be found. The calls above with one argument look at events inside the
            // element.
            EXPECT_EQ (abletonTempoVaries (abletonTempoElement (liveSet), liveSet), c.varies) << c.name << " " << main;
        }
    }

    // An unwarped clip whose length fits no single tempo is taken in seconds
    // once the envelope shows that the tempo changes.
    auto clip = AudioClipText();
    clip.loopEnd = "3.5";
    // The two runs differ in the envelope alone. With a constant 120 the 2.5 second loop does not
    // fit 4 beats and the clip gets no unit; with a rise to 150 no single tempo can be held
    // against it, so "seconds" is written.
    for (const bool automated : {false, true})
    {
        const auto pass = run ("<Tracks>" + audioTrack (clip.text()) +
                               R"(</Tracks><MasterTrack><DeviceChain><Mixer><Tempo><Manual Value="120"/>)"
                               R"(<AutomationTarget Id="8"/></Tempo></Mixer></DeviceChain>)" +
                               (automated ? "<AutomationEnvelopes><Envelopes>" + envelope ("8", {"120", "150"}) +
                                                "</Envelopes></AutomationEnvelopes>"
                                          : std::string()) +
                               "</MasterTrack>");
        ASSERT_EQ (pass.error, "");
        ASSERT_EQ (pass.references.size(), 1u);
        const auto* converted = follow (pass.project, pass.references[0]);
        ASSERT_NE (converted, nullptr);
        EXPECT_EQ (attr (*converted, "contentTimeUnit"), automated ? "seconds" : "<none>");
    }

    // The whole set, its tree spent on the way: the tempo points take the events' storage only
    // once the audio tracks have read them, so an envelope at the manual value still keeps the
    // clip in beats, and the curve holds both events.
    const auto track = audioTrack (clip.text());
    // The whole conversion is given a track with an Id and a TrackGroupId, which audioTrack does
    // not write. They are put in by cutting off the opening tag and writing a longer one.
    const auto trackWithId = "<AudioTrack Id=\"1\"><TrackGroupId Value=\"-1\"/>" +
                             track.substr (std::string ("<AudioTrack>").size());
    const auto whole = convertAbletonSet (
        parseSet (liveSetText ("<Tracks>" + trackWithId +
                               R"(</Tracks><MasterTrack><DeviceChain><Mixer><Tempo><Manual Value="120"/>)"
                               R"(<AutomationTarget Id="8"/></Tempo></Mixer></DeviceChain>)"
                               "<AutomationEnvelopes><Envelopes>" + envelope ("8", {"120", "120"}) +
                               "</Envelopes></AutomationEnvelopes></MasterTrack>")),
        "/Music/P/Set.als");
    ASSERT_EQ (whole.message, "");
    ASSERT_EQ (whole.clipSampleReferences.size(), 1u);
    const auto* wholeClip = follow (*whole.document, whole.clipSampleReferences[0]);
    ASSERT_NE (wholeClip, nullptr);
    EXPECT_EQ (attr (*wholeClip, "contentTimeUnit"), "<none>");
    const auto* curve = xmlChildAtPath (&*whole.document, {"Arrangement", "TempoAutomation"});
    ASSERT_NE (curve, nullptr);
    // Both events have the same time and value and still give two points; equal neighbours are not
    // merged.
    ASSERT_EQ (curve->children.size(), 2u);
    for (const auto& point : curve->children)
        EXPECT_EQ (point.attributes, (XmlAttributes{{"time", "0"}, {"value", "120"}, {"interpolation", "hold"}}));

    // The fallbacks: the main track of Live 12, then the LiveSet's own mixer.
    const std::vector<std::string> fallbacks{
        "<MainTrack><DeviceChain><Mixer><Tempo Id=\"m\"/></Mixer></DeviceChain></MainTrack><Mixer><Tempo/></Mixer>",
        "<MasterTrack/><Mixer><Tempo Id=\"m\"/></Mixer>"};
    // The Id "m" marks the element that should win. In the first set the main track goes before
    // the LiveSet's own mixer, whose Tempo has no Id. In the second a MasterTrack exists but is
    // empty, so the search has to go on to the mixer.
    for (const auto& inner : fallbacks)
    {
        const auto root = parseSet (liveSetText (inner));
        const auto* tempo = abletonTempoElement (xmlFirstChild (&root, "LiveSet"));
        ASSERT_NE (tempo, nullptr) << inner;
        EXPECT_EQ (attr (*tempo, "Id"), "m") << inner;
    }
}

} // namespace
} // namespace sarnik

namespace sarnik
{
namespace
{
// Gives the whole conversion a constant tempo of 120, with neither events nor envelopes, so that
// the default clips fit their length.
const std::string masterTrack =
    R"(<MasterTrack><DeviceChain><Mixer><Tempo><Manual Value="120"/><AutomationTarget Id="8"/></Tempo>)"
    R"(<TimeSignature><Manual Value="201"/><AutomationTarget Id="10"/></TimeSignature></Mixer>)"
    R"(</DeviceChain></MasterTrack>)";

// The text must begin with exactly "<AudioTrack>", since the opening tag is cut off by its length
// without being looked at.
std::string withId (const std::string& track, const std::string& id)
{
    return "<AudioTrack Id=\"" + id + "\"><TrackGroupId Value=\"-1\"/>" +
           track.substr (std::string ("<AudioTrack>").size());
}

// The index paths are recorded while the document is being built, and its top elements are put in
// order afterwards. A path survives this because its first step is the name of the top element,
// not a position.
TEST (AbletonAudioConverter, PathsStayValidAfterTheSchemaSort)
{
    // The track has one arrangement clip and one session clip, so a path below Arrangement and one
    // below Scenes are both tested. One slot for one scene keeps the session structure valid.
    const auto root = parseSet (liveSetText (sceneList (1) + "<Tracks>" +
                                             withId (audioTrack (unwarped(), clipSlot (unwarped(), "1")), "1") +
                                             "</Tracks>" + masterTrack));
    const auto conversion = convertAbletonSet (root, "/Music/P/Set.als");
    ASSERT_EQ (conversion.message, "");
    auto document = *conversion.document;
    std::vector<std::string> names;
    for (const auto& child : document.children)
        names.push_back (child.name);
    EXPECT_EQ (names, (std::vector<std::string>{"Application", "Transport", "Structure", "Arrangement", "Scenes"}));
    ASSERT_EQ (conversion.clipSampleReferences.size(), 2u);
    // findTargetClip gives null unless the path ends at a Clip, so a shifted path shows here. The
    // unit is "seconds" because 4 beats at 120 last 2 seconds, just as long as the loop from 1 to
    // 3.
    for (const auto& reference : conversion.clipSampleReferences)
    {
        const auto* clip = findTargetClip (document, reference);
        ASSERT_NE (clip, nullptr) << reference.ort;
        EXPECT_EQ (attr (*clip, "contentTimeUnit"), "seconds") << reference.ort;
    }
    EXPECT_NE (findingWith (conversion.findings, "audio_inhalt_nicht_uebernommen"), nullptr);

    // A broken session structure refuses the whole set.
    const auto refused =
        convertAbletonSet (parseSet (liveSetText (sceneList (1) + "<Tracks>" + withId (audioTrack (unwarped()), "1") +
                                                  "</Tracks>" + masterTrack)),
                           "/Music/P/Set.als");
    // The track has no ClipSlotList, which counts as 0 slots against 1 scene. Its arrangement clip
    // would be fine by itself, but an error of the audio pass leaves neither a document nor
    // references behind.
    EXPECT_EQ (refused.message, "Session audio track 0: 0 ClipSlots, 1 scenes");
    EXPECT_FALSE (refused.document.has_value());
    EXPECT_TRUE (refused.clipSampleReferences.empty());
}

} // namespace
} // namespace sarnik
