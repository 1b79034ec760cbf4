// Live MIDI clips: notes, their counters, and the clip envelopes beside them.

#include "Core/Readers/Ableton/AbletonTestSets.h"
#include "Core/Formats/NumberText.h"
#include "Core/Readers/Ableton/AbletonEnvelopes.h"
#include "Core/Readers/Ableton/AbletonMidiClips.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
using test::attr;
using test::parseSet;

// The reader counts notes that lack one of these three attributes. Putting all three on a test
// note keeps missingNoteAttributes empty, so a test can look at the other counters alone.
const std::string fullAttributes = R"(IsEnabled="true" Probability="1" VelocityDeviation="0")";

// The key stands once per KeyTrack, beside its Notes, so the notes listed in events share it.
// Nothing is escaped; key and events must already be valid XML text.
std::string keyTrack (const std::string& key, const std::string& events)
{
    return "<KeyTrack><Notes>" + events + "</Notes><MidiKey Value=\"" + key + "\"/></KeyTrack>";
}

// Time equals CurrentStart, the end lies after the start and Disabled is readable, so the clip's
// own fields give no cause for refusal and a failure comes from keyTracks or extra. The extra text
// lands beside Notes, directly under MidiClip, where the envelopes belong.
std::string midiClip (const std::string& keyTracks, const std::string& extra = {})
{
    return R"(<MidiClip Time="0"><CurrentStart Value="0"/><CurrentEnd Value="4"/><Disabled Value="false"/>)"
           "<Notes><KeyTracks>" +
           keyTracks + "</KeyTracks></Notes>" + extra + "</MidiClip>";
}

// Quotients such as 100/127 have no short decimal form, so the expected text comes from
// formatNumberText instead of being typed out. The result is dereferenced unchecked, which is fine
// for the finite values passed here.
std::string fraction (double value)
{
    return *formatNumberText (value / 127.0, false);
}

// Runs one event per case through readAbletonNotes and checks that it ends in exactly one place:
// as a note, as a disabled note or as an excluded note.
TEST (AbletonMidiNotes, EventsBecomeNotesOrAreCounted)
{
    struct Case
    {
        std::string event;
        // Empty when the event must not become a note; one of the two counters below is then 1.
        std::optional<XmlAttributes> note;
        int disabled;
        int excluded;
    };
    // The last two cases write their event by hand, because they need their own IsEnabled and XML
    // does not allow an attribute twice in one element.
    const auto full = [] (const std::string& more) { return "<MidiNoteEvent " + fullAttributes + " " + more + "/>"; };
    // Time and duration pass through as text: "1.0" stays "1.0" and even "x" is kept, while a
    // missing Time excludes the note. Velocity is read as a number from 0 to 127 and divided by
    // 127, so 0 still gives a note, but 127.5, -1 and "loud" exclude it. An OffVelocity of 200 is
    // out of range too, yet costs only the "rel" attribute and raises no counter.
    const std::vector<Case> cases{
        {full (R"(Time="1" Duration="0.5" Velocity="127")"),
         XmlAttributes{{"time", "1"}, {"duration", "0.5"}, {"key", "60"}, {"channel", "0"}, {"vel", "1"}}, 0, 0},
        {full (R"(Time="1.0" Duration="x" Velocity="0")"),
         XmlAttributes{{"time", "1.0"}, {"duration", "x"}, {"key", "60"}, {"channel", "0"}, {"vel", "0"}}, 0, 0},
        {full (R"(Time="0" Duration="1" Velocity="100" OffVelocity="64")"),
         XmlAttributes{{"time", "0"},
                       {"duration", "1"},
                       {"key", "60"},
                       {"channel", "0"},
                       {"vel", fraction (100)},
                       {"rel", fraction (64)}},
         0, 0},
        {full (R"(Time="0" Duration="1" Velocity="100" OffVelocity="200")"),
         XmlAttributes{{"time", "0"}, {"duration", "1"}, {"key", "60"}, {"channel", "0"}, {"vel", fraction (100)}}, 0,
         0},
        {full (R"(Time="0" Duration="1" Velocity="127.5")"), std::nullopt, 0, 1},
        {full (R"(Time="0" Duration="1" Velocity="-1")"), std::nullopt, 0, 1},
        {full (R"(Time="0" Duration="1" Velocity="loud")"), std::nullopt, 0, 1},
        {full (R"(Duration="1" Velocity="100")"), std::nullopt, 0, 1},
        {R"(<MidiNoteEvent Time="0" Duration="1" Velocity="100" IsEnabled="false"/>)", std::nullopt, 1, 0},
        {R"(<MidiNoteEvent Time="0" Duration="1" Velocity="100" IsEnabled="0"/>)", std::nullopt, 1, 0},
    };
    for (const auto& c : cases)
    {
        // The tally adds up over calls, so a fresh one per case keeps the counts apart.
        AbletonClipTally tally;
        std::vector<XmlNode> notes;
        EXPECT_EQ (readAbletonNotes (parseSet (midiClip (keyTrack ("60", c.event))), tally, notes), "");
        // Must be an ASSERT: notes[0] is read below and would be out of bounds if the note were
        // missing.
        ASSERT_EQ (notes.size(), c.note ? 1u : 0u) << c.event;
        if (c.note)
        {
            EXPECT_EQ (notes[0].name, "Note");
            EXPECT_EQ (notes[0].attributes, *c.note) << c.event;
        }
        EXPECT_EQ (tally.disabledNotes, c.disabled) << c.event;
        EXPECT_EQ (tally.excludedNotes, c.excluded) << c.event;
        // A disabled note is skipped before its attributes are looked at.
        EXPECT_TRUE (tally.missingNoteAttributes.empty()) << c.event;
    }
}

// A missing attribute is counted but does not cost the note: all three events convert. Both orders
// are kept as found, key tracks as listed and events within them, so time 3 comes before time 1
// and key 64 before key 60; nothing is sorted.
TEST (AbletonMidiNotes, MissingAttributesAreCountedPerNoteAndNotesKeepKeyTrackOrder)
{
    AbletonClipTally tally;
    std::vector<XmlNode> notes;
    // None of the three events has Probability or VelocityDeviation, which gives 3 for each. Only
    // the second lacks IsEnabled, which gives 1, and it still counts as enabled.
    const auto clip =
        midiClip (keyTrack ("64", R"(<MidiNoteEvent Time="3" Duration="1" Velocity="64" IsEnabled="true"/>)"
                                  R"(<MidiNoteEvent Time="1" Duration="1" Velocity="64"/>)") +
                  keyTrack ("60", R"(<MidiNoteEvent Time="0" Duration="1" Velocity="64" IsEnabled="1"/>)"));
    EXPECT_EQ (readAbletonNotes (parseSet (clip), tally, notes), "");
    ASSERT_EQ (notes.size(), 3u);
    EXPECT_EQ (attr (notes[0], "time"), "3");
    EXPECT_EQ (attr (notes[1], "time"), "1");
    EXPECT_EQ (attr (notes[2], "key"), "60");
    ASSERT_EQ (tally.missingNoteAttributes.size(), 3u);
    EXPECT_EQ (tally.missingNoteAttributes[0].text, "Probability");
    EXPECT_EQ (tally.missingNoteAttributes[0].count, 3);
    EXPECT_EQ (tally.missingNoteAttributes[1].text, "VelocityDeviation");
    EXPECT_EQ (tally.missingNoteAttributes[1].count, 3);
    EXPECT_EQ (tally.missingNoteAttributes[2].text, "IsEnabled");
    EXPECT_EQ (tally.missingNoteAttributes[2].count, 1);
}

// One bad key track is enough to lose the clip, including what earlier key tracks held.
TEST (AbletonMidiClip, KeyTrackWithoutMidiKeyFailsTheWholeClip)
{
    AbletonClipTally tally;
    // The good key track comes first, so its disabled note has been counted by the time the second
    // one fails.
    const auto clip =
        midiClip (keyTrack ("60", R"(<MidiNoteEvent Time="0" Duration="1" Velocity="64" IsEnabled="false"/>)") +
                  R"(<KeyTrack><Notes/></KeyTrack>)");
    const auto result = convertAbletonMidiClip (parseSet (clip), nullptr, 0, 0, tally, "als_notes_0_0");
    EXPECT_EQ (result.error, "KeyTrack: MidiKey is missing");
    EXPECT_FALSE (result.clip.has_value());
    // The tally is not rolled back when the clip fails. Callers that share one tally over several
    // clips therefore also report the disabled notes of refused clips.
    EXPECT_EQ (tally.disabledNotes, 1);
}

// The clip's only child is Notes as long as no envelope yields points. With at least one usable
// envelope, a Lanes element without attributes wraps Notes first and Points after it.
TEST (AbletonMidiClip, NotesAloneOrInLanesWithEnvelopes)
{
    // The number in the element name is the controller index, the Id is what an envelope's
    // PointeeId refers to. Target 102 thus leads to index 2, and 230 leads to index 130.
    const std::string controllers = R"(<MidiControllers><ControllerTargets.0 Id="100"/><ControllerTargets.2 Id="102"/>)"
                                    R"(<ControllerTargets.130 Id="230"/></MidiControllers>)";
    const auto envelope = [] (const std::string& target, const std::string& events)
    {
        return "<ClipEnvelope><EnvelopeTarget><PointeeId Value=\"" + target +
               "\"/></EnvelopeTarget><Automation><Events>" + events + "</Events></Automation></ClipEnvelope>";
    };
    const auto withEnvelopes = [] (const std::string& envelopes)
    { return "<Envelopes><Envelopes>" + envelopes + "</Envelopes></Envelopes>"; };
    // Kept in a variable because the conversion takes a pointer to it; the node has to live
    // through both calls.
    const auto controllerNode = parseSet (controllers);

    {
        // No KeyTracks and an unsupported envelope only: Notes directly.
        AbletonClipTally tally;
        // Written out by hand since midiClip would add a Notes element. Index 130 can be looked
        // up, but its envelope is not converted.
        const auto clip =
            R"(<MidiClip Time="0"><CurrentStart Value="0"/><CurrentEnd Value="4"/><Disabled Value="false"/>)" +
            withEnvelopes (envelope ("230", R"(<FloatEvent Time="0" Value="1"/>)")) + "</MidiClip>";
        const auto result = convertAbletonMidiClip (parseSet (clip), &controllerNode, 0, 0, tally, "als_notes_0_0");
        ASSERT_TRUE (result.clip.has_value()) << result.error;
        ASSERT_EQ (result.clip->children.size(), 1u);
        EXPECT_EQ (result.clip->children[0].name, "Notes");
        // Notes is produced with its id even when the source has no notes at all, so the clip does
        // not end up without content.
        EXPECT_EQ (result.clip->children[0].attributes, (XmlAttributes{{"id", "als_notes_0_0"}}));
        EXPECT_TRUE (result.clip->children[0].children.empty());
        EXPECT_EQ (tally.unsupportedEnvelopes, 1);
    }
    {
        AbletonClipTally tally;
        // Target 102 has index 2, which is MIDI controller 0, and the value 127 becomes 127/127 =
        // 1.
        const auto clip =
            midiClip (keyTrack ("60", "<MidiNoteEvent " + fullAttributes + R"( Time="0" Duration="1" Velocity="64"/>)"),
                      withEnvelopes (envelope ("102", R"(<FloatEvent Time="0" Value="127"/>)")));
        const auto result = convertAbletonMidiClip (parseSet (clip), &controllerNode, 0, 0, tally, "n");
        ASSERT_TRUE (result.clip.has_value()) << result.error;
        ASSERT_EQ (result.clip->children.size(), 1u);
        const auto& lanes = result.clip->children[0];
        EXPECT_EQ (lanes.name, "Lanes");
        EXPECT_TRUE (lanes.attributes.empty());
        ASSERT_EQ (lanes.children.size(), 2u);
        EXPECT_EQ (lanes.children[0].name, "Notes");
        EXPECT_EQ (lanes.children[0].children.size(), 1u);
        EXPECT_EQ (lanes.children[1].name, "Points");
        // One Target plus one point.
        ASSERT_EQ (lanes.children[1].children.size(), 2u);
        // The controller number is the index minus 2, because indexes 0 and 1 stand for pitch bend
        // and channel pressure: 2 - 2 = 0.
        EXPECT_EQ (lanes.children[1].children[0].attributes,
                   (XmlAttributes{{"expression", "channelController"}, {"channel", "0"}, {"controller", "0"}}));
        EXPECT_EQ (lanes.children[1].children[1].attributes,
                   (XmlAttributes{{"time", "0"}, {"value", "1"}, {"interpolation", "linear"}}));
    }
}

// Both counters group by text: a repeated name raises the count of its entry instead of adding a
// second one.
TEST (AbletonMidiClip, GrooveAndPerNoteListsAreCounted)
{
    AbletonClipTally tally;
    // "-1" means no groove and is not counted, the same as a clip without GrooveSettings below.
    // The two clips with "3" share one entry with count 2.
    for (const char* groove : {"-1", "3", "3"})
        countGrooveAssignment (parseSet (std::string ("<MidiClip><GrooveSettings><GrooveId Value=\"") + groove +
                                         "\"/></GrooveSettings></MidiClip>"),
                               tally);
    countGrooveAssignment (parseSet ("<MidiClip/>"), tally);
    ASSERT_EQ (tally.grooveAssignments.size(), 1u);
    EXPECT_EQ (tally.grooveAssignments[0].text, "3");
    EXPECT_EQ (tally.grooveAssignments[0].count, 2);

    // The CC value is reported as it stands, negative numbers included. The third list has no CC,
    // so it cannot be named as an expression and is counted among the missing attributes.
    countPerNoteEvents (
        parseSet (R"(<MidiClip><Notes><PerNoteEventStore><EventLists>)"
                  R"(<PerNoteEventList NoteId="7" CC="74"/><PerNoteEventList NoteId="8" CC="-2"/>)"
                  R"(<PerNoteEventList NoteId="9"/></EventLists></PerNoteEventStore></Notes></MidiClip>)"),
        tally);
    ASSERT_EQ (tally.noteExpressions.size(), 2u);
    EXPECT_EQ (tally.noteExpressions[0].text, "NoteId 7, CC 74");
    EXPECT_EQ (tally.noteExpressions[1].text, "NoteId 8, CC -2");
    ASSERT_EQ (tally.missingNoteAttributes.size(), 1u);
    EXPECT_EQ (tally.missingNoteAttributes[0].text, "PerNoteEventList NoteId/CC fehlt");
}

// Checks the two steps behind an envelope separately: from PointeeId to controller index, then
// from event value to normalised text.
TEST (AbletonClipEnvelopes, ControllerIndexAndValueRanges)
{
    const auto controllers =
        parseSet (R"(<MidiControllers><ControllerTargets.1 Id="5"/><ControllerTargets.129 Id="9"/>)"
                  R"(<ControllerTargets.130 Id="7"/><ControllerTargets.131 Id="8"/></MidiControllers>)");
    // Indexes up to 130 are returned. Index 131, like a null controllers pointer, gives -1, which
    // means no controller.
    EXPECT_EQ (abletonControllerIndex (&controllers, "5"), 1);
    EXPECT_EQ (abletonControllerIndex (&controllers, "9"), 129);
    EXPECT_EQ (abletonControllerIndex (&controllers, "7"), 130);
    EXPECT_EQ (abletonControllerIndex (&controllers, "8"), -1);
    EXPECT_EQ (abletonControllerIndex (nullptr, "5"), -1);

    struct Case
    {
        const char* value;
        int index;
        // Empty when the value is unreadable or outside the range of its index.
        std::optional<std::string> text;
    };
    // Index 0 takes -8192 to 8191 and maps it by (value + 8192) / 16383, so 0.5 gives
    // 8192.5/16383. The centre 0 is expected as plain "0.5", although 8192/16383 is about 0.50003.
    // The other indexes take 0 to 127 and divide by 127. Fractions are allowed in both: 63.5 at
    // index 5 gives 63.5/127.
    const std::vector<Case> cases{
        {"0", 0, "0.5"},
        {"8191", 0, "1"},
        {"-8192", 0, "0"},
        {"9000", 0, std::nullopt},
        {"0.5", 0, formatNumberText (8192.5 / 16383.0, false)},
        {"127", 5, "1"},
        {"63.5", 5, formatNumberText (63.5 / 127.0, false)},
        {"128", 5, std::nullopt},
        {"-1", 1, std::nullopt},
        {"x", 1, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ (envelopeValueText (c.value, c.index), c.text) << c.value << " @" << c.index;
}

// Events before time 0 produce no points of their own. The last of them supplies the value at time
// 0, and what cannot be converted goes to one of three counters.
TEST (AbletonClipEnvelopes, PointsStartValuesAndCounters)
{
    const auto controllers =
        parseSet (R"(<MidiControllers><ControllerTargets.0 Id="1"/><ControllerTargets.1 Id="2"/></MidiControllers>)");
    const auto clipWith = [] (const std::string& target, const std::string& events)
    {
        return "<MidiClip><Envelopes><Envelopes><ClipEnvelope><EnvelopeTarget><PointeeId Value=\"" + target +
               "\"/></EnvelopeTarget><Automation><Events>" + events +
               "</Events></Automation></ClipEnvelope></Envelopes></Envelopes></MidiClip>";
    };
    struct Case
    {
        std::string clip;
        std::vector<std::pair<std::string, std::string>> points; // empty: no Points element
        // The cases list the numbers in this order: unsupported, curved, invalid.
        int unsupported, curved, invalid;
    };
    // In the second case the event at -1 replaces the one at -2, so the curve starts with 127/127
    // = 1. A single curved event drops the whole envelope, its straight events included, and
    // counts once as curved. Target "3" is not among the controllers, and an envelope without a
    // target is treated the same way: unsupported. An envelope without events leaves neither
    // points nor a count.
    const std::vector<Case> cases{
        {clipWith ("1", R"(<FloatEvent Time="-63072000" Value="0"/><FloatEvent Time="4" Value="8191"/>)"),
         {{"0", "0.5"}, {"4", "1"}},
         0,
         0,
         0},
        {clipWith (
             "2",
             R"(<FloatEvent Time="-2" Value="0"/><FloatEvent Time="-1" Value="127"/><FloatEvent Time="2" Value="0"/>)"),
         {{"0", "1"}, {"2", "0"}},
         0,
         0,
         0},
        // An unreadable value before zero clears the start value.
        {clipWith (
             "2",
             R"(<FloatEvent Time="-2" Value="64"/><FloatEvent Time="-1" Value="300"/><FloatEvent Time="2" Value="0"/>)"),
         {{"2", "0"}},
         0,
         0,
         1},
        {clipWith ("1", R"(<FloatEvent Time="0" Value="9000"/><FloatEvent Value="1"/><EnumEvent Time="1" Value="2"/>)"),
         {},
         0,
         0,
         2},
        {clipWith ("2", R"(<FloatEvent Time="0" Value="1"/><FloatEvent Time="1" Value="2" CurveControl1X="0.5"/>)"),
         {},
         0,
         1,
         0},
        {clipWith ("3", R"(<FloatEvent Time="0" Value="1"/>)"), {}, 1, 0, 0},
        {"<MidiClip><Envelopes><Envelopes><ClipEnvelope/></Envelopes></Envelopes></MidiClip>", {}, 1, 0, 0},
        {clipWith ("1", ""), {}, 0, 0, 0},
    };
    for (const auto& c : cases)
    {
        AbletonClipTally tally;
        std::vector<XmlNode> points;
        readAbletonClipEnvelopes (parseSet (c.clip), &controllers, tally, points);
        EXPECT_EQ (tally.unsupportedEnvelopes, c.unsupported) << c.clip;
        EXPECT_EQ (tally.curvedEnvelopes, c.curved) << c.clip;
        EXPECT_EQ (tally.invalidEnvelopePoints, c.invalid) << c.clip;
        if (c.points.empty())
        {
            EXPECT_TRUE (points.empty()) << c.clip;
            // Without a Points element there is no points[0] to compare.
            continue;
        }
        ASSERT_EQ (points.size(), 1u) << c.clip;
        // The extra child is the Target, which stands before the points; that is also why the loop
        // below reads child i + 1.
        ASSERT_EQ (points[0].children.size(), c.points.size() + 1) << c.clip;
        EXPECT_EQ (points[0].children[0].name, "Target");
        for (std::size_t i = 0; i < c.points.size(); ++i)
        {
            const auto& point = points[0].children[i + 1];
            EXPECT_EQ (point.name, "RealPoint");
            EXPECT_EQ (point.attributes,
                       (XmlAttributes{
                           {"time", c.points[i].first}, {"value", c.points[i].second}, {"interpolation", "linear"}}))
                << c.clip << " point " << i;
        }
    }

    // Without the track's MidiControllers every envelope is unsupported.
    AbletonClipTally tally;
    std::vector<XmlNode> points;
    readAbletonClipEnvelopes (parseSet (clipWith ("1", R"(<FloatEvent Time="0" Value="1"/>)")), nullptr, tally, points);
    EXPECT_TRUE (points.empty());
    EXPECT_EQ (tally.unsupportedEnvelopes, 1);
}

// The index decides the expression: 0 is pitchBend, 1 is channelPressure, and from 2 on it is a
// channelController numbered index minus 2, so 75 gives controller 73. The event value 0 lies
// within the range of all three, so each envelope yields its Points element.
TEST (AbletonClipEnvelopes, TargetsNameTheirExpression)
{
    const auto controllers = parseSet (
        R"(<MidiControllers><ControllerTargets.0 Id="1"/><ControllerTargets.1 Id="2"/><ControllerTargets.75 Id="3"/></MidiControllers>)");
    const std::vector<std::pair<std::string, XmlAttributes>> cases{
        {"1", {{"expression", "pitchBend"}, {"channel", "0"}}},
        {"2", {{"expression", "channelPressure"}, {"channel", "0"}}},
        {"3", {{"expression", "channelController"}, {"channel", "0"}, {"controller", "73"}}},
    };
    for (const auto& [target, expected] : cases)
    {
        AbletonClipTally tally;
        std::vector<XmlNode> points;
        readAbletonClipEnvelopes (
            parseSet (
                "<MidiClip><Envelopes><Envelopes><ClipEnvelope><EnvelopeTarget><PointeeId Value=\"" + target +
                R"("/></EnvelopeTarget><Automation><Events><FloatEvent Time="0" Value="0"/></Events></Automation></ClipEnvelope></Envelopes></Envelopes></MidiClip>)"),
            &controllers, tally, points);
        ASSERT_EQ (points.size(), 1u);
        EXPECT_EQ (points[0].children[0].attributes, expected) << target;
    }
}

} // namespace
} // namespace sarnik

namespace sarnik
{
namespace
{
TEST (AbletonClipEnvelopes, LiveEightModulationsAreClipEnvelopes)
{
    // Live 8 lists a clip's envelopes under ModulationList; a controller
    // envelope converts like a later ClipEnvelope, a mixer modulation (here
    // the track volume) is counted as unsupported.
    const auto controllers =
        parseSet (R"(<MidiControllers><ControllerTargets.0 Id="887"/><ControllerTargets.3 Id="890"/></MidiControllers>)");
    const auto modulation = [] (const std::string& target, const std::string& events)
    {
        return "<Modulation><ModulationTarget><PointeeId Value=\"" + target +
               "\"/></ModulationTarget><Automation><Events>" + events + "</Events></Automation></Modulation>";
    };
    // In the second modulation the event far before zero gives the start value 0 at time 0, and
    // 127 at time 2 becomes 1.
    const auto clip = parseSet (
        R"(<MidiClip Time="0"><CurrentStart Value="0"/><CurrentEnd Value="4"/><Disabled Value="false"/>)"
        R"(<ModulationList><Modulations>)" +
        modulation ("886", R"(<FloatEvent Time="-63072000" Value="1"/><FloatEvent Time="0" Value="-0.4"/>)") +
        modulation ("890", R"(<FloatEvent Time="-63072000" Value="0"/><FloatEvent Time="2" Value="127"/>)") +
        R"(</Modulations></ModulationList><Notes><KeyTracks><KeyTrack><Notes>)"
        R"(<MidiNoteEvent Time="0" Duration="1" Velocity="100" OffVelocity="64" IsEnabled="true"/>)"
        R"(</Notes><MidiKey Value="60"/></KeyTrack></KeyTracks></Notes></MidiClip>)");
    AbletonClipTally tally;
    const auto result = convertAbletonMidiClip (clip, &controllers, 0, 0, tally, "als_notes_0_0");
    // Has to stop the test on an error, because the clip is dereferenced in the next statement.
    ASSERT_TRUE (result.error.empty()) << result.error;
    const auto& lanes = result.clip->children.at (0);
    ASSERT_EQ (lanes.name, "Lanes");
    ASSERT_EQ (lanes.children.size(), 2u);
    EXPECT_EQ (lanes.children[0].name, "Notes");
    const auto& points = lanes.children[1];
    // One Target and two points, all from the modulation of Id 890; the unsupported one adds no
    // Points element.
    ASSERT_EQ (points.children.size(), 3u);
    EXPECT_EQ (points.children[0].attributes,
               (XmlAttributes{{"expression", "channelController"}, {"channel", "0"}, {"controller", "1"}}));
    EXPECT_EQ (points.children[1].attributes,
               (XmlAttributes{{"time", "0"}, {"value", "0"}, {"interpolation", "linear"}}));
    EXPECT_EQ (points.children[2].attributes,
               (XmlAttributes{{"time", "2"}, {"value", "1"}, {"interpolation", "linear"}}));
    EXPECT_EQ (tally.unsupportedEnvelopes, 1);
    // The value -0.4 belongs to the unsupported modulation, whose events do not count as invalid
    // points.
    EXPECT_EQ (tally.invalidEnvelopePoints, 0);
}
} // namespace
} // namespace sarnik
