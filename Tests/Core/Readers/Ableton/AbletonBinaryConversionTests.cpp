/*
 * Tests the conversion of old binary Ableton sets, first fix-up by fix-up and then on a whole
 * file. The small tests write a LiveSet as XML, run the fix-ups on the parsed tree and compare a
 * text form of the result. The later tests build a binary set byte by byte: a header, a table of
 * class plans, then the data, which carries no member names and so must follow the plans in order.
 * Those bytes go to the converter, the loader and the full import, whole or cut short. A change to
 * the plans therefore has to be matched in the plan count, the data and the expected tree.
 */
#include "Core/Readers/Ableton/AbletonBinaryConversion.h"
#include "Core/Readers/Ableton/AbletonImport.h"
#include "Core/Readers/Ableton/AbletonFile.h"

#include "Core/Readers/Ableton/AbletonTestSets.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <bit>

namespace sarnik
{
namespace
{
// A compact text of a tree: name[attr=value,...]{children}.
std::string describe (const XmlNode& node)
{
    // Brackets and braces appear only when something is inside them, so an element without
    // attributes or children is just its name. Attributes and children keep their order in the
    // tree, which makes the comparisons notice where a fix-up inserts a node and not only that it
    // exists.
    std::string text = node.name;
    if (!node.attributes.empty())
    {
        text += "[";
        for (size_t i = 0; i < node.attributes.size(); ++i)
            text += (i > 0 ? "," : "") + node.attributes[i].first + "=" + node.attributes[i].second;
        text += "]";
    }
    if (!node.children.empty())
    {
        text += "{";
        for (size_t i = 0; i < node.children.size(); ++i)
            text += (i > 0 ? " " : "") + describe (node.children[i]);
        text += "}";
    }
    return text;
}

// Outcome of one fix-up run: the tree as text, taken after the change, and the findings the run
// added to an empty list.
struct Fixed
{
    std::string liveSet;
    std::vector<ImportFinding> findings;
};

// Runs the fix-ups on a LiveSet written as XML.
Fixed fix (const std::string& inner)
{
    // The wrapper is added here, so the inputs below hold only the children of the LiveSet while
    // the expected texts start with LiveSet.
    auto liveSet = test::parseSet ("<LiveSet>" + inner + "</LiveSet>");
    Fixed fixed;
    // The tree is changed in place, so the text has to be taken after this call; taken earlier it
    // would show the input.
    fixOldLiveSet (liveSet, fixed.findings);
    fixed.liveSet = describe (liveSet);
    return fixed;
}

// A pan whose only event lies at -63072000, the time the fix-ups take as marking a default value
// instead of real automation. The expected result is a Manual of 0.25 placed ahead of the
// automation, which itself stays.
const std::string defaultPan = R"(<Pan><ArrangerAutomation><Events><FloatEvent Id="1" Time="-63072000" Value="0.25"/>)"
                               R"(</Events></ArrangerAutomation></Pan>)";

TEST (AbletonBinaryConversion, OldTracksTakeTheLaterShape)
{
    // Pairs of input and expected tree. In the first, the AudioSequencer turns the track into an
    // AudioTrack and takes the place of PlayerDevice as MainSequencer, keeping its Id 9 and its
    // children, while the sibling On is dropped. FreezeSequencer loses Old and receives the
    // children of its inner sequencer directly. A missing TrackGroupId is appended last with the
    // value -1.
    const std::vector<std::pair<std::string, std::string>> cases{
        // An audio player: the sequencer replaces the player device in place, the freeze sequencer is flattened.
        {R"(<Tracks><PlayerTrack Id="3"><DeviceChain><A/><PlayerDevice><On Value="true"/>)"
         R"(<AudioSequencer Id="9"><ClipSlots/></AudioSequencer></PlayerDevice><FreezeSequencer><Old/>)"
         R"(<AudioSequencer><Inner/><Inner2/></AudioSequencer></FreezeSequencer><AudioOutputRoutable/>)"
         R"(</DeviceChain></PlayerTrack></Tracks>)",
         "LiveSet{Tracks{AudioTrack[Id=3]{DeviceChain{A MainSequencer[Id=9]{ClipSlots} FreezeSequencer{Inner Inner2} "
         "AudioOutputRouting} TrackGroupId[Value=-1]}}}"},
        {R"(<Tracks><PlayerTrack><DeviceChain><PlayerDevice><MidiSequencer/></PlayerDevice></DeviceChain>)"
         R"(</PlayerTrack></Tracks>)",
         "LiveSet{Tracks{MidiTrack{DeviceChain{MainSequencer} TrackGroupId[Value=-1]}}}"},
        // Two sequencers: the track stays a player track but still gets the other fixes.
        {R"(<Tracks><PlayerTrack><DeviceChain><PlayerDevice><AudioSequencer/><MidiSequencer/></PlayerDevice>)"
         R"(<AudioOutputRoutable/></DeviceChain></PlayerTrack></Tracks>)",
         "LiveSet{Tracks{PlayerTrack{DeviceChain{PlayerDevice{AudioSequencer MidiSequencer} AudioOutputRouting} "
         "TrackGroupId[Value=-1]}}}"},
        // A routing already present keeps the routable's name; a group id already present is kept alone.
        {R"(<Tracks><SendTrack><TrackGroupId Value="7"/><DeviceChain><AudioOutputRoutable/><AudioOutputRouting/>)"
         R"(</DeviceChain></SendTrack></Tracks>)",
         "LiveSet{Tracks{ReturnTrack{TrackGroupId[Value=7] DeviceChain{AudioOutputRoutable AudioOutputRouting}}}}"},
        // With a group track in the set no track gets a group id.
        {R"(<Tracks><GroupTrack/><SendTrack/><MidiTrack/></Tracks>)",
         "LiveSet{Tracks{GroupTrack ReturnTrack MidiTrack}}"},
        {R"(<Tracks/>)", "LiveSet{Tracks}"},
    };
    for (const auto& [inner, expected] : cases)
    {
        const auto fixed = fix (inner);
        EXPECT_EQ (fixed.liveSet, expected) << inner;
        // None of these inputs holds a colour or a cue point, so reshaping tracks alone must
        // report nothing.
        EXPECT_TRUE (fixed.findings.empty()) << inner;
    }
}

TEST (AbletonBinaryConversion, DefaultEventsBecomeManualValues)
{
    // The chain is put in a GroupTrack on purpose: with a group track in the set no TrackGroupId
    // is added, which keeps the expected trees free of it.
    const auto track = [] (const std::string& chain)
    { return "<Tracks><GroupTrack><DeviceChain>" + chain + "</DeviceChain></GroupTrack></Tracks>"; };
    // In the first case Pan gains its Manual value and is then copied, value and automation
    // included, into a new Mixer at the end of the chain; the TrackDevice keeps its own Pan.
    // Without a default value no Mixer appears. In the master case MasterChain and MasterDevice
    // are renamed where they stand, and the time is compared as a number: -63072000.0 counts as
    // the default time although its text differs, and that text is kept.
    const std::vector<std::pair<std::string, std::string>> cases{
        {track ("<TrackDevice>" + defaultPan + "</TrackDevice>"),
         "LiveSet{Tracks{GroupTrack{DeviceChain{TrackDevice{Pan{Manual[Value=0.25] ArrangerAutomation{Events{"
         "FloatEvent[Id=1,Time=-63072000,Value=0.25]}}}} Mixer{Pan{Manual[Value=0.25] ArrangerAutomation{Events{"
         "FloatEvent[Id=1,Time=-63072000,Value=0.25]}}}}}}}}"},
        // Two events: no default value, no mixer.
        {track (R"(<TrackDevice><Pan><ArrangerAutomation><Events><FloatEvent Time="-63072000" Value="0"/>)"
                R"(<FloatEvent Time="4" Value="1"/></Events></ArrangerAutomation></Pan></TrackDevice>)"),
         "LiveSet{Tracks{GroupTrack{DeviceChain{TrackDevice{Pan{ArrangerAutomation{Events{"
         "FloatEvent[Time=-63072000,Value=0] FloatEvent[Time=4,Value=1]}}}}}}}}"},
        // The default time without a value, and a value at another time, add nothing.
        {track (R"(<TrackDevice><Pan><ArrangerAutomation><Events><FloatEvent Time="-63072000"/>)"
                R"(</Events></ArrangerAutomation></Pan></TrackDevice>)"),
         "LiveSet{Tracks{GroupTrack{DeviceChain{TrackDevice{Pan{ArrangerAutomation{Events{"
         "FloatEvent[Time=-63072000]}}}}}}}}"},
        {track (R"(<TrackDevice><Pan><ArrangerAutomation><Events><FloatEvent Time="0" Value="1"/>)"
                R"(</Events></ArrangerAutomation></Pan></TrackDevice>)"),
         "LiveSet{Tracks{GroupTrack{DeviceChain{TrackDevice{Pan{ArrangerAutomation{Events{"
         "FloatEvent[Time=0,Value=1]}}}}}}}}"},
        // A chain that already has a mixer is left as it is.
        {track ("<Mixer/><TrackDevice>" + defaultPan + "</TrackDevice>"),
         "LiveSet{Tracks{GroupTrack{DeviceChain{Mixer TrackDevice{Pan{ArrangerAutomation{Events{"
         "FloatEvent[Id=1,Time=-63072000,Value=0.25]}}}}}}}}"},
        // The master chain becomes a device chain with a mixer; an existing manual value wins.
        {R"(<MasterTrack><MasterChain><MasterDevice><Tempo><ArrangerAutomation><Events>)"
         R"(<FloatEvent Time="-63072000.0" Value="98.5"/></Events></ArrangerAutomation></Tempo><TimeSignature>)"
         R"(<Manual Value="200"/><ArrangerAutomation><Events><EnumEvent Time="-63072000" Value="201"/></Events>)"
         R"(</ArrangerAutomation></TimeSignature></MasterDevice></MasterChain></MasterTrack>)",
         "LiveSet{MasterTrack{DeviceChain{Mixer{Tempo{Manual[Value=98.5] ArrangerAutomation{Events{"
         "FloatEvent[Time=-63072000.0,Value=98.5]}}} TimeSignature{Manual[Value=200] ArrangerAutomation{Events{"
         "EnumEvent[Time=-63072000,Value=201]}}}}}}}"},
        {R"(<MasterTrack><MasterChain><Other/></MasterChain></MasterTrack>)",
         "LiveSet{MasterTrack{DeviceChain{Other}}}"},
    };
    // Only the trees are compared here; the findings of these runs are not looked at.
    for (const auto& [inner, expected] : cases)
        EXPECT_EQ (fix (inner).liveSet, expected) << inner;
}

TEST (AbletonBinaryConversion, AuPluginInfoGainsTheChildrenTheConverterReads)
{
    // Attributes are copied into children with a Value and stay on the element as well. The empty
    // Manufacturer gives no child. The number 4294967295, the largest that fits 32 bits, gives
    // one, while 4294967296 and the text aufx give none. The second element lies one level deeper
    // and already has a Name child, which is neither replaced nor doubled.
    EXPECT_EQ (fix (R"(<Devices><AuPluginInfo Name="Verb" Manufacturer="" ComponentType="aufx")"
                    R"( ComponentSubType="1920364387" ComponentManufacturer="4294967295"/>)"
                    R"(<Deeper><AuPluginInfo Name="Other" ComponentType="4294967296"><Name Value="Kept"/>)"
                    R"(</AuPluginInfo></Deeper></Devices>)")
                   .liveSet,
               "LiveSet{Devices{AuPluginInfo[Name=Verb,Manufacturer=,ComponentType=aufx,ComponentSubType=1920364387,"
               "ComponentManufacturer=4294967295]{Name[Value=Verb] ComponentSubType[Value=1920364387] "
               "ComponentManufacturer[Value=4294967295]} Deeper{AuPluginInfo[Name=Other,ComponentType=4294967296]{"
               "Name[Value=Kept]}}}}");
}

TEST (AbletonBinaryConversion, OldColoursAreRemovedAndCountedOnTracksScenesAndClips)
{
    // Twelve counted colours on the track kinds, the scene and the clips; three more elsewhere are not counted.
    const auto fixed = fix (
        R"(<Tracks><GroupTrack><ColorIndex Value="1"/><ColorIndex Value="2"/></GroupTrack>)"
        R"(<AudioTrack><ColorIndex Value="3"/><ColorIndex Value="4"/><DeviceChain><ColorIndex Value="9"/></DeviceChain></AudioTrack>)"
        R"(<ReturnTrack><ColorIndex Value="4"/></ReturnTrack></Tracks>)"
        R"(<MasterTrack><ColorIndex Value="5"/></MasterTrack><Scenes><Scene><ColorIndex Value="6"/>)"
        R"(<ColorIndex Value="7"/></Scene></Scenes><Clips><MidiClip><ColorIndex Value="8"/></MidiClip>)"
        R"(<AudioClip><ColorIndex Value="1"/><SampleVolume Value="0.5"/><Name Value="a"/><SampleVolume/>)"
        R"(<ColorIndex Value="2"/></AudioClip><MidiClip><ColorIndex/><SampleVolume/></MidiClip></Clips>)"
        R"(<ColorIndex Value="0"/><Other><ColorIndex Value="0"/></Other>)");
    // All colours are gone from the tree, the uncounted ones in DeviceChain, Other and the LiveSet
    // itself included. SampleVolume is removed from the AudioClip, both times it occurs, but stays
    // in the MidiClip.
    EXPECT_EQ (fixed.liveSet, "LiveSet{Tracks{GroupTrack AudioTrack{DeviceChain} ReturnTrack} MasterTrack "
                              "Scenes{Scene} Clips{MidiClip AudioClip{Name[Value=a]} MidiClip{SampleVolume}} Other}");
    // All colours together give a single finding, not one for each element.
    ASSERT_EQ (fixed.findings.size(), 1u);
    EXPECT_EQ (fixed.findings[0].code, "ableton_altformat_farben_nicht_uebernommen");
    EXPECT_EQ (fixed.findings[0].detail, "Farbnummern der alten Fassung an Spuren, Szenen und Clips: 12");
    // The sum is 5 on the tracks, 1 on the master track, 2 on the scene and 4 on the clips.
    // Repeated colours on one element count separately, and so does the one without a Value in the
    // last MidiClip.
    EXPECT_EQ (fixed.findings[0].count, 12);
}

TEST (AbletonBinaryConversion, ClipDenominatorsAreConvertedFromExponents)
{
    // Places the denominator after a fixed numerator of 3, so the cases can also show that the
    // numerator survives when the denominator is dropped.
    const auto clipWith = [] (const std::string& denominator)
    {
        return "<Clips><AudioClip><TimeSignature><TimeSignatures><RemoteableTimeSignature><Numerator Value=\"3\"/>" +
               denominator + "</RemoteableTimeSignature></TimeSignatures></TimeSignature></AudioClip></Clips>";
    };
    // The old value is an exponent of two: 0 becomes 1, 2 becomes 4, 3 becomes 8, and 4.0 is
    // accepted as 4 and becomes 16. An empty expectation means that the element is removed, as
    // happens for 5, for fractions, negative numbers, text and a missing value. A converted
    // denominator also loses its children, such as Junk.
    const std::vector<std::pair<std::string, std::string>> cases{
        {R"(<Denominator Value="0"/>)", "Denominator[Value=1]"},
        {R"(<Denominator Value="2"/>)", "Denominator[Value=4]"},
        {R"(<Denominator Value="3"><Junk/></Denominator>)", "Denominator[Value=8]"},
        {R"(<Denominator Value="4.0"/>)", "Denominator[Value=16]"},
        {R"(<Denominator Value="5"/>)", ""},
        {R"(<Denominator Value="2.5"/>)", ""},
        {R"(<Denominator Value="-1"/>)", ""},
        {R"(<Denominator Value="x"/>)", ""},
        {R"(<Denominator/>)", ""},
    };
    // The separating space belongs to the denominator, since describe writes one only between
    // siblings; a removed denominator must leave none behind.
    for (const auto& [denominator, expected] : cases)
        EXPECT_EQ (fix (clipWith (denominator)).liveSet,
                   "LiveSet{Clips{AudioClip{TimeSignature{TimeSignatures{RemoteableTimeSignature{Numerator[Value=3]" +
                       (expected.empty() ? "" : " " + expected) + "}}}}}}")
            << denominator;

    // Only clips are converted.
    const std::string elsewhere = R"(<Other><TimeSignature><TimeSignatures><Entry><Denominator Value="3"/></Entry>)"
                                  R"(</TimeSignatures></TimeSignature></Other>)";
    // The exponent 3 stays as it is, although the path below Other resembles the one in a clip.
    EXPECT_EQ (fix (elsewhere).liveSet, "LiveSet{Other{TimeSignature{TimeSignatures{Entry{Denominator[Value=3]}}}}}");
}

TEST (AbletonBinaryConversion, CuePointsAreReportedAndKept)
{
    const auto two = fix (R"(<CuePointManager><CuePoints><CuePoint Time="1"/><CuePoint Time="5"/></CuePoints>)"
                          R"(</CuePointManager><Scenes><Scene><ColorIndex Value="3"/></Scene></Scenes>)");
    // The cue points remain in the tree; the finding only tells how many there were. The scene's
    // colour is in the input to fix the order of the findings, colours before cue points.
    EXPECT_EQ (two.liveSet, "LiveSet{CuePointManager{CuePoints{CuePoint[Time=1] CuePoint[Time=5]}} Scenes{Scene}}");
    ASSERT_EQ (two.findings.size(), 2u);
    EXPECT_EQ (two.findings[0].code, "ableton_altformat_farben_nicht_uebernommen");
    EXPECT_EQ (two.findings[1].code, "marker_art_nicht_uebernommen");
    EXPECT_EQ (two.findings[1].detail, "Ableton-Binaerformat: CuePoints: 2");
    EXPECT_EQ (two.findings[1].count, 2);

    // An empty list of cue points gives no finding, and neither does a set without any colours or
    // cue points.
    EXPECT_TRUE (fix ("<CuePointManager><CuePoints/></CuePointManager>").findings.empty());
    EXPECT_TRUE (fix ("<Tracks><MidiTrack/></Tracks><Scenes><Scene/></Scenes>").findings.empty());
}

// Builds a binary set byte by byte, little-endian.
struct SetBytes
{
    // Like the other writers it returns the builder, so that one object of the file can be written
    // as one chain of calls.
    SetBytes& u8 (std::uint8_t v)
    {
        bytes.push_back ((char)v);
        return *this;
    }

    SetBytes& u32 (std::uint32_t v)
    {
        // Lowest byte first: 17 is written as 11 00 00 00 in hex.
        for (int i = 0; i < 4; ++i)
            u8 ((std::uint8_t) (v >> (8 * i)));
        return *this;
    }

    // Writes the bit pattern of the float, not a converted integer.
    SetBytes& f32 (float v) { return u32 (std::bit_cast<std::uint32_t> (v)); }

    SetBytes& f64 (double v)
    {
        const auto bits = std::bit_cast<std::uint64_t> (v);
        // The low half goes first, so that together with u32 all eight bytes come out in
        // little-endian order.
        return u32 ((std::uint32_t)bits).u32 ((std::uint32_t) (bits >> 32));
    }

    SetBytes& ref (std::string_view name)
    {
        // A name is two zero bytes, one length byte and the characters, so it can have at most 255
        // of them. An empty name is three zero bytes, which the data uses to end a list.
        u8 (0).u8 (0).u8 ((std::uint8_t)name.size());
        bytes += name;
        return *this;
    }

    SetBytes& text (std::string_view ascii)
    {
        // The length counts characters, not bytes. Each character then takes two bytes, the second
        // being zero, which is UTF-16 little-endian for plain ASCII only.
        u32 ((std::uint32_t)ascii.size());
        for (auto c : ascii)
            u8 ((std::uint8_t)c).u8 (0);
        return *this;
    }

    // A plan of (member, marker) pairs; marker 0 members name their class after a '='.
    SetBytes& plan (std::string_view name, std::initializer_list<std::pair<std::string_view, int>> members)
    {
        // The member count comes before the members, and their order here is the order in which
        // the data must supply the values.
        ref (name).u32 ((std::uint32_t)members.size());
        for (const auto& [member, marker] : members)
        {
            // Without a '=' the split is npos and the whole text is the member name. For marker 0
            // the class follows the sign: Pan=Automatable writes the text Pan and a reference to
            // Automatable. No marker byte is written in that case, because the reference itself
            // starts with zero bytes.
            const auto split = member.find ('=');
            text (member.substr (0, split));
            if (marker == 0)
                ref (member.substr (split + 1));
            else
                u8 ((std::uint8_t)marker);
        }
        return *this;
    }

    // A list has no members of its own; the count ff ff ff ff in hex stands in their place and
    // marks the class as a list.
    SetBytes& list (std::string_view name) { return ref (name).u32 ((std::uint32_t)-1); }

    std::string bytes;
};

// A Live 6 style set: one MIDI player track with a default pan event, a master
// chain with default tempo and signature events, colours and two cue points.
std::string oldSetBytes()
{
    // Markers for plain members. The data must write each value with the matching call, four bytes
    // for i32 and f32 and eight for f64, or everything after it is read from the wrong place.
    constexpr int i32 = 0x11, f32 = 0x12, f64 = 0x17;
    SetBytes set;
    // The five bytes 6, 0, 0, 0, 0 after the first four come back as 0600000000 in the expected
    // MinorVersion. The name that closes the header is the class of the root object.
    set.u8 (0xab).u8 (0x1e).u8 (0x56).u8 (0x78).u8 (6).u8 (0).u8 (0).u8 (0).u8 (0).ref ("LiveDocument");
    // Number of plan and list entries that follow, up to and including CuePoint. It has to change
    // whenever an entry is added or removed.
    set.u32 (17);
    set.plan ("LiveDocument",
              {{"Tracks=TrackList", 0}, {"MasterTrack=MasterClass", 0}, {"CuePointManager=CueManager", 0}});
    // A list names no element class here, because each element in the data brings its own class
    // name.
    set.list ("TrackList");
    set.plan ("PlayerTrack", {{"DeviceChain=PlayerChain", 0}, {"ColorIndex", i32}});
    set.plan ("PlayerChain", {{"PlayerDevice=PlayerDev", 0}, {"TrackDevice=TrackDev", 0}});
    set.plan ("PlayerDev", {{"MidiSequencer=Sequencer", 0}});
    set.plan ("Sequencer", {{"ColorIndex", i32}});
    set.plan ("TrackDev", {{"Pan=Automatable", 0}});
    // Pan, Tempo and TimeSignature share this class. An object held by a member takes the member's
    // name in the tree, while a list element takes its class name.
    set.plan ("Automatable", {{"ArrangerAutomation=Automation", 0}});
    set.plan ("Automation", {{"Events=EventList", 0}});
    set.list ("EventList");
    set.plan ("FloatEvent", {{"Time", f64}, {"Value", f32}});
    set.plan ("MasterClass", {{"MasterChain=MasterChainClass", 0}, {"ColorIndex", i32}});
    set.plan ("MasterChainClass", {{"MasterDevice=MasterDev", 0}});
    set.plan ("MasterDev", {{"Tempo=Automatable", 0}, {"TimeSignature=Automatable", 0}});
    set.plan ("CueManager", {{"CuePoints=CueList", 0}});
    set.list ("CueList");
    set.plan ("CuePoint", {{"Time", f64}});

    // Writes one element, with its class, the Id 1, time and value, and then the empty name that
    // ends the list. The number in front of the list is left to the caller.
    const auto defaultEvent = [&set] (float value)
    { set.ref ("FloatEvent").u32 (1).f64 (-63072000.0).f32 (value).ref (""); };
    // Tracks: one player track.
    set.u32 (1).ref ("PlayerTrack").u32 (0);
    // The data goes depth first: DeviceChain, PlayerDevice and MidiSequencer hold nothing but
    // further objects and write no bytes, so the first value after the track's Id is this one.
    set.u32 (5); // the sequencer's colour
    // This number opens the pan's event list. It is 0 although one event follows, and the expected
    // tree still holds that event, so the empty name ends the list and not this number.
    set.u32 (0);
    defaultEvent (0.25f);
    set.u32 (3); // the track's colour
    set.ref ("");
    // The master track.
    set.u32 (1);
    defaultEvent (128.0f);
    set.u32 (1);
    defaultEvent (201.0f);
    set.u32 (4);
    // Two cue points.
    set.u32 (2).ref ("CuePoint").u32 (0).f64 (8.0).ref ("CuePoint").u32 (1).f64 (16.0).ref ("");
    return set.bytes;
}

ScanResult importBytes (test::TempFolder& temp, const std::string& name, const std::string& bytes)
{
    // The name may contain a folder, as in Old Project/Old.als. The caller owns the temporary
    // folder, so the file still exists while the import reads it.
    const auto file = temp.file (name);
    test::writeBytes (file, bytes);
    ScanResult result;
    importAbletonSet (result, file, nullptr, nullptr, {});
    return result;
}

TEST (AbletonBinaryConversion, ConvertsTheWholeOldSet)
{
    const auto bytes = oldSetBytes();
    auto converted = convertAbletonBinarySet (bytes.data(), bytes.size());
    // Checked first, so that a failed conversion shows its message and the document is not
    // accessed without a value.
    ASSERT_EQ (converted.error, "");
    ASSERT_TRUE (converted.document.has_value());
    // Shows the fix-ups working together on parsed bytes: the root LiveDocument becomes LiveSet,
    // the player track becomes a MidiTrack, and both mixers carry the values of the default
    // events.
    EXPECT_EQ (describe (*converted.document),
               "Ableton[MajorVersion=4,MinorVersion=binaer-0600000000]{LiveSet{Tracks{MidiTrack[Id=0]{DeviceChain{"
               "MainSequencer TrackDevice{Pan{Manual[Value=0.25] ArrangerAutomation{Events{"
               "FloatEvent[Id=1,Time=-63072000,Value=0.25]}}}} Mixer{Pan{Manual[Value=0.25] ArrangerAutomation{"
               "Events{FloatEvent[Id=1,Time=-63072000,Value=0.25]}}}}} TrackGroupId[Value=-1]}} "
               "MasterTrack{DeviceChain{Mixer{Tempo{Manual[Value=128] ArrangerAutomation{Events{"
               "FloatEvent[Id=1,Time=-63072000,Value=128]}}} TimeSignature{Manual[Value=201] ArrangerAutomation{"
               "Events{FloatEvent[Id=1,Time=-63072000,Value=201]}}}}}} CuePointManager{CuePoints{"
               "CuePoint[Id=0,Time=8] CuePoint[Id=1,Time=16]}}}}");
    ASSERT_EQ (converted.findings.size(), 2u);
    // The counted colours are 3 on the track and 4 on the master track. The sequencer's colour 5
    // is removed too but not counted.
    EXPECT_EQ (converted.findings[0].count, 2);
    EXPECT_EQ (converted.findings[1].count, 2);

    // Every cut of the file fails with the parser's message and nothing else.
    for (std::size_t length = 0; length < bytes.size(); ++length)
    {
        // The lengths run from 0 to one byte short of the whole set, so even a loss inside the
        // last closing name has to be noticed.
        auto cut = convertAbletonBinarySet (bytes.data(), length);
        EXPECT_FALSE (cut.document.has_value()) << length;
        EXPECT_FALSE (cut.error.empty()) << length;
        EXPECT_TRUE (cut.findings.empty()) << length;
    }
}

TEST (AbletonBinaryConversion, OldSetsImportThroughTheWrapper)
{
    test::TempFolder temp;
    const auto result = importBytes (temp, "Old Project/Old.als", oldSetBytes());
    ASSERT_EQ (result.error, "");
    const auto& project = result.project;
    EXPECT_EQ (project.sourceFormat, "ableton");
    ASSERT_EQ (project.tracks.size(), 2u);
    EXPECT_EQ (project.tracks[0].id, "als_track_0");
    // This value exists in the file only as the default event at -63072000, so it reaches the
    // project through the Manual value made by the fix-ups.
    EXPECT_EQ (project.tempo, "128");
    EXPECT_EQ (project.timeSigNum, "4");
    EXPECT_EQ (project.timeSigDen, "4");
    EXPECT_FALSE (project.tempoMapComplete);
    EXPECT_TRUE (project.tempoChanges.empty());
    // Their automation is left out, tempo and signature alike.
    EXPECT_TRUE (project.tempoAutomated);
    EXPECT_TRUE (project.timeSigAutomated);
    EXPECT_TRUE (std::none_of (project.calcs.begin(), project.calcs.end(),
                               [] (const auto& calc) { return calc.name == "tempo-verlauf"; }));
    const auto& findings = project.importFindings;
    // The findings are searched as JSON text, so the order of the keys and the spacing are part of
    // what is expected.
    EXPECT_NE (findings.find (R"({"code":"ableton_altformat_farben_nicht_uebernommen","detail":"Farbnummern der )"
                              R"(alten Fassung an Spuren, Szenen und Clips: 2","count":2})"),
               std::string::npos)
        << findings;
    EXPECT_NE (findings.find (R"({"code":"marker_art_nicht_uebernommen","detail":"Ableton-Binaerformat: )"
                              R"(CuePoints: 2","count":2})"),
               std::string::npos)
        << findings;
}

TEST (AbletonBinaryConversion, DamagedOldSetsFailNamingTheOldFormat)
{
    test::TempFolder temp;
    auto bytes = oldSetBytes();
    // Removes one byte of the empty name that ends the cue points.
    bytes.resize (bytes.size() - 1);
    const auto result = importBytes (temp, "cut.als", bytes);
    EXPECT_TRUE (result.error.startsWith ("Ableton nicht umwandelbar: altes Binaerformat: ")) << result.error;
    // The message has to be longer than its prefix, which means that a reason follows it.
    EXPECT_GT (result.error.length(), juce::String ("Ableton nicht umwandelbar: altes Binaerformat: ").length());

    // The loader flags the old format even when the conversion fails, and keeps the caller's findings then.
    std::vector<ImportFinding> findings{{"earlier", "", std::nullopt}};
    bool oldFormat = false;
    juce::String error;
    EXPECT_FALSE (loadAbletonSetDocument (bytes.data(), bytes.size(), error, findings, oldFormat).has_value());
    EXPECT_TRUE (oldFormat);
    // The one finding passed in is still there and nothing was added.
    ASSERT_EQ (findings.size(), 1u);

    // A successful conversion replaces them.
    const auto whole = oldSetBytes();
    // Set back to false, so that true afterwards can only come from the next call.
    oldFormat = false;
    EXPECT_TRUE (loadAbletonSetDocument (whole.data(), whole.size(), error, findings, oldFormat).has_value());
    EXPECT_TRUE (oldFormat);
    // Two entries and not three: the earlier finding is gone, and the colours and cue points of
    // this set stand in its place.
    ASSERT_EQ (findings.size(), 2u);
    EXPECT_EQ (findings[0].code, "ableton_altformat_farben_nicht_uebernommen");

    // Gzip sets leave the flag alone.
    const auto gzip = test::gzipBytes (test::liveSetText (""));
    oldFormat = false;
    loadAbletonSetDocument (gzip.data(), gzip.size(), error, findings, oldFormat);
    EXPECT_FALSE (oldFormat);
}
} // namespace
} // namespace sarnik
