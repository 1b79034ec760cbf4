/*
 * Converts small hand-written sets and checks the project tree that comes out, the message of a
 * refused set and the list of findings. Input goes from text through parseSet into
 * convertAbletonSet, whose result carries the document, the findings, the creator and the key
 * together. A refused set has a message and no document, so tests look at the message or the
 * document's presence before they go into the tree. Findings are part of the contract: they tell
 * what was left out or read in a particular way, down to exact text and count. The last test sorts
 * project children directly, without a set.
 */
#include "Core/Readers/Ableton/AbletonConversion.h"
#include "Core/Readers/Ableton/AbletonLiveSetReader.h"

#include "Core/Readers/Ableton/AbletonTestSets.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
using test::attr;
using test::liveSetText;
using test::parseSet;

// Smallest main track the tests need, with a fixed tempo and time signature. The target ids 8 and
// 10 are what an envelope's PointeeId refers to; refusedMaster further down uses the same two
// numbers.
const std::string master =
    R"(<MasterTrack><DeviceChain><Mixer><Tempo><Manual Value="120"/><AutomationTarget Id="8"/></Tempo>)"
    R"(<TimeSignature><Manual Value="201"/><AutomationTarget Id="10"/></TimeSignature></Mixer>)"
    R"(</DeviceChain></MasterTrack>)";

// Direct children only, in document order, so a comparison catches missing, additional and
// misplaced elements alike.
std::vector<std::string> childNames (const XmlNode& node)
{
    std::vector<std::string> names;
    for (const auto& child : node.children)
        names.push_back (child.name);
    return names;
}

// Gives the first match, which matters because a code can occur several times in one conversion.
// The pointer leads into the conversion's own list and is valid only as long as that conversion
// lives unchanged; callers check for nullptr before use.
const ImportFinding* findingWithCode (const AbletonConversion& conversion, const std::string& code)
{
    for (const auto& finding : conversion.findings)
        if (finding.code == code)
            return &finding;
    return nullptr;
}

TEST (AbletonLiveSetReader, RefusedRoots)
{
    struct Case
    {
        std::string document;
        std::string message;
    };
    // Two LiveSet elements are refused with the same message as none, and an empty MinorVersion
    // counts as a missing one. The later rows have a valid root and fail further in: no main
    // track, a track without TrackGroupId, and scenes in both the old and the new list.
    const std::vector<Case> cases{
        {"<Ableton MinorVersion=\"1\"/>", "root does not contain a LiveSet"},
        {"<Ableton MinorVersion=\"1\"><LiveSet/><LiveSet/></Ableton>", "root does not contain a LiveSet"},
        {"<Live MinorVersion=\"1\"><LiveSet/></Live>", "root does not contain a LiveSet"},
        {"<Ableton><LiveSet/></Ableton>", "root attribute MinorVersion is missing"},
        {"<Ableton MinorVersion=\"\"><LiveSet/></Ableton>", "root attribute MinorVersion is missing"},
        {liveSetText (""), "main track is missing"},
        {liveSetText (R"(<Tracks><MidiTrack Id="1"/></Tracks>)" + master), "track 1: TrackGroupId is missing"},
        {liveSetText ("<SceneNames><Scene/></SceneNames><Scenes><Scene/></Scenes>" + master),
         "both scene paths are present"},
    };
    for (const auto& c : cases)
    {
        // A refusal is all or nothing: the message is set, no partial document is handed out, and
        // findings are dropped or not yet collected.
        const auto conversion = convertAbletonSet (parseSet (c.document), "/x/set.als");
        EXPECT_EQ (conversion.message, c.message) << c.document;
        EXPECT_FALSE (conversion.document.has_value());
        EXPECT_TRUE (conversion.findings.empty());
    }
}

TEST (AbletonLiveSetReader, SkeletonOfASmallSet)
{
    // The set mixes one real track with unknown elements, a locator, a scene and several
    // PreHearTrack elements, so that each of them shows up either in the tree or in a finding.
    const auto conversion = convertAbletonSet (
        parseSet (liveSetText (R"(<Tracks><Foo/><Foo/><MidiTrack Id="3"><TrackGroupId Value="-1"/><DeviceChain><MainSequencer><ClipSlotList><ClipSlot Id="0"><ClipSlot><Value/></ClipSlot></ClipSlot></ClipSlotList></MainSequencer></DeviceChain></MidiTrack><Bar/>)"
                               R"(<PreHearTrack/></Tracks><Locators><Locators><Locator><Time Value="4"/></Locator>)"
                               R"(</Locators></Locators><Scenes><Scene/></Scenes><PreHearTrack/><PreHearTrack/>)" +
                               master)),
        "/x/set.als");
    // Comparing the message first makes a failure print the reason for the refusal; the next line
    // guards the dereference.
    ASSERT_EQ (conversion.message, "");
    ASSERT_TRUE (conversion.document.has_value());
    const auto& project = *conversion.document;
    EXPECT_EQ (project.attributes, (XmlAttributes{{"version", "0.1"}}));
    // Arrangement is there because of the one locator, and Scenes because of the one scene; the
    // test for a plain set below expects neither.
    EXPECT_EQ (childNames (project),
               (std::vector<std::string>{"Application", "Transport", "Structure", "Arrangement", "Scenes"}));
    // Name and version are cut from the creator "Ableton Live 11.3". MinorVersion says 11.0_433
    // and does not enter the application element; the finding below records both.
    EXPECT_EQ (project.children[0].attributes, (XmlAttributes{{"name", "Ableton Live"}, {"version", "11.3"}}));
    const auto& structure = project.children[2];
    ASSERT_EQ (structure.children.size(), 2u);
    // The id comes from the position among the recognised tracks: the source says Id="3" and the
    // two Foo elements in front are not counted, so the result is 0. The main track follows last
    // with an id of its own.
    EXPECT_EQ (attr (structure.children[0], "id"), "als_track_0");
    EXPECT_EQ (attr (structure.children[1], "id"), "als_main_track");
    EXPECT_EQ (attr (structure.children[1], "contentType"), "tracks");
    EXPECT_EQ (childNames (project.children[3]), (std::vector<std::string>{"Markers"}));
    EXPECT_EQ (conversion.creator, "Ableton Live 11.3");

    std::vector<std::string> codes;
    // Puts each finding on one line, with "-" for a missing count, so that a count of 0 can be
    // told from none at all.
    for (const auto& finding : conversion.findings)
        codes.push_back (finding.code + "|" + finding.detail + "|" +
                         (finding.count ? std::to_string (*finding.count) : "-"));
    // Compares the complete list in order, so a new, dropped or moved finding anywhere in the
    // conversion shows here. Unknown track kinds are gathered by name: Foo occurs twice and gives
    // one finding with count 2. Many findings appear even with count 0. Some codes repeat,
    // audio_transponierung_nicht_uebernommen three times, and just their detail tells them apart.
    EXPECT_EQ (codes, (std::vector<std::string>{
                          "spurart_unbekannt|Foo: 2 unbekannte Spurart(en) nicht uebernommen|2",
                          "spurart_unbekannt|Bar: 1 unbekannte Spurart(en) nicht uebernommen|1",
                          "anwendungsversion_zwei_angaben|Creator: Ableton Live 11.3; MinorVersion: 11.0_433|-",
                          "vorhoerspur_ausgeschlossen|2 Vorhoerspur(en) nicht als Spur uebernommen|2",
                          "take_clips_ausgeschlossen|Take-Clips: 0|0",
                          "groove_pool_clips_ausgeschlossen|Groove-Pool-Clips: 0|0",
                          "freeze_clips_ausgeschlossen|Freeze-Clips: 0|0",
                          "deaktivierte_noten_ausgeschlossen|MidiNoteEvent mit IsEnabled=false: 0|0",
                          // The audio pass reports on every set, also without audio.
                          "audio_warp_zeit_uebernommen|IsWarped=true: 0; IsWarped=false: 0|0",
                          "audio_warp_zeit_nicht_uebernommen|Unwarped clips without contentTimeUnit: 0; content "
                          "time unit unknown|0",
                          "audio_warp_zeit_nicht_uebernommen|Unwarped clips rejected by timing probe: 0|0",
                          "audio_warpmodus_nicht_uebernommen|WarpMode nicht uebernommen: keine|0",
                          "audio_transponierung_nicht_uebernommen|PitchCoarse ungleich 0: 0; Transponierung nicht "
                          "uebernommen: Einheit von PitchFine nicht belegt|0",
                          "audio_transponierung_nicht_uebernommen|PitchFine ungleich 0: 0; Transponierung nicht "
                          "uebernommen: Einheit von PitchFine nicht belegt|0",
                          "audio_transponierung_nicht_uebernommen|ClipEnvelope Ziel TranspositionModulationTarget: "
                          "0; Transponierung nicht uebernommen: Einheit nicht belegt|0",
                          "audio_lautstaerke_nicht_uebernommen|SampleVolume ungleich 1: 0|0",
                          "audio_take_clips_ausgeschlossen|Audio-Take-Clips: 0|0",
                          "audio_freeze_clips_ausgeschlossen|Audio-Freeze-Clips: 0|0",
                          "sampleverweise|Clips mit Sampleverweis: 0; alt: 0; neu: 0; unbekannt: 0; verschiedene: "
                          "0|0",
                          "audio_inhalt_nicht_uebernommen|Audio-Knoten: 0; Grund: Kanalzahl steht nicht in der "
                          "Quelle|0",
                      }));
    // A set without scale information still converts; the key is marked unknown and carries the
    // reason as text.
    EXPECT_FALSE (conversion.key.known);
    EXPECT_EQ (conversion.key.reason, "keine Tonart im Set");
}

TEST (AbletonLiveSetReader, ParameterLanesOfEveryLayoutAreNamed)
{
    // Builds a parameter with its automation inside the parameter itself. The target id is what
    // ties it to an envelope stored elsewhere on the track.
    const auto own = [] (const char* name, const char* id, const std::string& events)
    {
        return std::string ("<") + name + "><ArrangerAutomation><Events>" + events
               + "</Events></ArrangerAutomation><Manual Value=\"0.5\"/><AutomationTarget Id=\"" + id + "\"/></" + name
               + ">";
    };
    // The other layout: the envelope lies in the track's list and names its parameter by
    // PointeeId, so the parameter can only be found by matching that id with an AutomationTarget.
    const auto envelope = [] (const char* id)
    {
        return std::string ("<AutomationEnvelope><EnvelopeTarget><PointeeId Value=\"") + id
               + "\"/></EnvelopeTarget><Automation><Events><FloatEvent Time=\"2\" Value=\"0.1\"/></Events></Automation>"
                 "</AutomationEnvelope>";
    };
    // A lone event far before the start of the song holds the starting value and is no automation.
    // The lane below adds an event at time 8, which makes it one.
    const std::string start = R"(<FloatEvent Time="-63072000" Value="0.5"/>)";
    const std::string lane = start + R"(<FloatEvent Time="8" Value="0.25"/>)";
    // Volume as Live 9 keeps it, pan as Live 11 does, a send with both, a filter
    // parameter with only its starting value, and the tempo's own lane, which the tempo map takes.
    const auto track = "<MidiTrack Id=\"1\"><TrackGroupId Value=\"-1\"/><AutomationEnvelopes><Envelopes>"
                       + envelope ("21") + envelope ("22") + "</Envelopes></AutomationEnvelopes><DeviceChain><Mixer>"
                       + own ("Volume", "20", lane) + own ("Pan", "21", start)
                       + "<Sends><TrackSendHolder>" + own ("Send", "22", lane) + "</TrackSendHolder></Sends></Mixer>"
                       + "<DeviceChain><Devices><AutoFilter>" + own ("Cutoff", "23", start)
                       + "</AutoFilter></Devices></DeviceChain></DeviceChain></MidiTrack>";
    const auto main = R"(<MasterTrack><DeviceChain><Mixer>)" + own ("Tempo", "8", lane)
                      + R"(<TimeSignature><Manual Value="201"/><AutomationTarget Id="10"/></TimeSignature></Mixer>)"
                        R"(</DeviceChain></MasterTrack>)";
    const auto conversion = convertAbletonSet (parseSet (liveSetText ("<Tracks>" + track + "</Tracks>" + main)), "/x/set.als");
    ASSERT_EQ (conversion.message, "");
    // The three lanes are Volume through its own events, Pan through envelope 21, and Send, which
    // counts once although it has both. Cutoff has just its starting value and Tempo is left to
    // the tempo map.
    const auto* lanes = findingWithCode (conversion, "automation_nicht_uebernommen");
    ASSERT_NE (lanes, nullptr);
    EXPECT_EQ (lanes->count, std::optional<std::int64_t> (3));
    // Only Send has a real lane of its own as well as an envelope, so one of the two is hidden.
    // Pan has an envelope too, but its own events are no more than the starting value.
    const auto* hidden = findingWithCode (conversion, "ableton_eigene_automation_verdeckt");
    ASSERT_NE (hidden, nullptr);
    EXPECT_EQ (hidden->count, std::optional<std::int64_t> (1));

    // Automated, the track's volume and pan have no single value.
    const auto& structure = conversion.document->children[2];
    // The channel may be missing altogether or be there without the two values; both outcomes are
    // accepted.
    const auto* channel = findChild (structure.children[0], "Channel");
    EXPECT_TRUE (channel == nullptr || (findChild (*channel, "Volume") == nullptr && findChild (*channel, "Pan") == nullptr));
}

TEST (AbletonLiveSetReader, ApplicationFromCreator)
{
    struct Case
    {
        std::string rootAttributes;
        XmlAttributes application;
        std::string versionDetail;
    };
    // The creator is split only if a version follows "Ableton Live ". With nothing after it the
    // whole text stays the name, trailing space included, and "Other 1" is not split at its space.
    // Without a creator the name falls back to "Ableton Live", while the finding says "fehlt".
    const std::vector<Case> cases{
        {R"(MinorVersion="12.0_1" Creator="Ableton Live 12.0b16")",
         {{"name", "Ableton Live"}, {"version", "12.0b16"}},
         "Creator: Ableton Live 12.0b16; MinorVersion: 12.0_1"},
        {R"(MinorVersion="12.0_1" Creator="Ableton Live ")",
         {{"name", "Ableton Live "}, {"version", ""}},
         "Creator: Ableton Live ; MinorVersion: 12.0_1"},
        {R"(MinorVersion="12.0_1")",
         {{"name", "Ableton Live"}, {"version", ""}},
         "Creator: fehlt; MinorVersion: 12.0_1"},
        {R"(MinorVersion="12.0_1" Creator="Other 1")",
         {{"name", "Other 1"}, {"version", ""}},
         "Creator: Other 1; MinorVersion: 12.0_1"},
    };
    for (const auto& c : cases)
    {
        const auto conversion = convertAbletonSet (parseSet (liveSetText (master, c.rootAttributes)), "set.als");
        ASSERT_TRUE (conversion.document.has_value()) << conversion.message;
        EXPECT_EQ (conversion.document->children[0].attributes, c.application);
        const auto* finding = findingWithCode (conversion, "anwendungsversion_zwei_angaben");
        ASSERT_NE (finding, nullptr);
        EXPECT_EQ (finding->detail, c.versionDetail);
        // This finding compares two statements and counts nothing, so its count is absent rather
        // than 0.
        EXPECT_FALSE (finding->count.has_value());
    }
}

TEST (AbletonLiveSetReader, ArrangementOnlyWhenItHasSomethingToSay)
{
    // Without locators, envelopes or scenes the project ends after Structure; no empty Arrangement
    // or Scenes element is written.
    const auto plain = convertAbletonSet (parseSet (liveSetText (master)), "set.als");
    ASSERT_TRUE (plain.document.has_value());
    EXPECT_EQ (childNames (*plain.document), (std::vector<std::string>{"Application", "Transport", "Structure"}));

    // A refused tempo or metre envelope leaves its own automation element
    // behind, empty, and only that one.
    const auto refusedMaster = [] (const std::string& pointee)
    {
        // The envelope names its target but has no Automation element, which is what gets it
        // refused. The pointee decides whether it hits the tempo (8) or the time signature (10).
        return R"(<MasterTrack><AutomationEnvelopes><Envelopes><AutomationEnvelope><EnvelopeTarget><PointeeId Value=")" +
               pointee +
               R"("/></EnvelopeTarget></AutomationEnvelope></Envelopes></AutomationEnvelopes><DeviceChain><Mixer>)"
               R"(<Tempo><Manual Value="120"/><AutomationTarget Id="8"/></Tempo><TimeSignature><Manual Value="201"/>)"
               R"(<AutomationTarget Id="10"/></TimeSignature></Mixer></DeviceChain></MasterTrack>)";
    };
    for (const auto& [pointee, element] : {std::pair<std::string, std::string> {"8", "TempoAutomation"},
                                           std::pair<std::string, std::string> {"10", "TimeSignatureAutomation"}})
    {
        const auto refused = convertAbletonSet (parseSet (liveSetText (refusedMaster (pointee))), "set.als");
        ASSERT_TRUE (refused.document.has_value());
        // The set has no scenes, so Arrangement is the last child; with scenes, back() would find
        // those instead.
        const auto& arrangement = refused.document->children.back();
        ASSERT_EQ (arrangement.name, "Arrangement");
        EXPECT_EQ (childNames (arrangement), (std::vector<std::string>{element}));
        EXPECT_TRUE (arrangement.children[0].attributes.empty());
        EXPECT_TRUE (arrangement.children[0].children.empty());
    }
}

TEST (AbletonLiveSetReader, KeyIsReadAfterTheSkeleton)
{
    const auto conversion = convertAbletonSet (
        parseSet (liveSetText (master +
                               R"(<ScaleInformation><RootNote Value="9"/><Name Value="Minor"/></ScaleInformation>)")),
        "set.als");
    EXPECT_TRUE (conversion.key.known);
    // Root note 9 counts semitones up from C as 0, which gives A; the scale name is written in
    // lower case.
    EXPECT_EQ (conversion.key.value, "A minor");
}

TEST (AbletonConversion, SchemaOrderSort)
{
    // Numbers the nodes in input order through the attribute n, so that after sorting two nodes of
    // the same name can still be told apart.
    const auto named = [] (std::initializer_list<const char*> names)
    {
        std::vector<XmlNode> nodes;
        int n = 0;
        for (const auto* name : names)
            nodes.push_back (makeXmlNode (name, {{"n", std::to_string (n++)}}, {}));
        return nodes;
    };
    auto children = named ({"Structure", "Application", "Scenes", "Arrangement", "Arrangement", "Transport"});
    // An empty return text means success, and the vector is sorted in place.
    EXPECT_EQ (sortProjectChildren (children), "");
    std::vector<std::string> order;
    for (const auto& child : children)
        order.push_back (child.name + attr (child, "n"));
    // The two Arrangement nodes keep their order, 3 before 4, so the sort has to be stable.
    EXPECT_EQ (order, (std::vector<std::string>{"Application1", "Transport5", "Structure0", "Arrangement3",
                                                "Arrangement4", "Scenes2"}));

    // One name without a place refuses the whole list. Structure still stands first afterwards,
    // although Application would go before it, which shows that nothing was moved.
    auto wrong = named ({"Structure", "Markers", "Application"});
    EXPECT_EQ (sortProjectChildren (wrong), "project element Markers has no place in schema order");
    EXPECT_EQ (wrong[0].name, "Structure");
    EXPECT_EQ (schemaOrder().size(), 5u);
}

} // namespace
} // namespace sarnik
