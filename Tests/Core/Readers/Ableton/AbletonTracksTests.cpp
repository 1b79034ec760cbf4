/*
 * Checks how the track elements of a Live set become a tree of nodes. The tests of whole lists
 * write tracks as XML text with track() and hand them to buildTree, which parses the text, reads
 * the tracks into records and then assembles the tree, so a fault from either stage comes back in
 * one field. The naming test builds single nodes with makeAbletonTrackNode instead, and the last
 * test looks up the main track of a LiveSet. Expected ids such as als_track_3 count the place in
 * the list from 0 and are not the Id attributes of the XML.
 */
#include "Core/Readers/Ableton/AbletonTracks.h"

#include "Core/Formats/XmlLookup.h"
#include "Core/Readers/Ableton/AbletonTestSets.h"

#include <gtest/gtest.h>

#include <tuple>

namespace sarnik
{
namespace
{
using test::attr;
using test::parseSet;

// A group of "-1" leaves the track at the top level; another value is the Id of its parent track.
// The inner text is pasted after TrackGroupId without escaping, so callers must pass finished XML.
std::string track (const std::string& kind, const std::string& id, const std::string& group,
                   const std::string& inner = "")
{
    return "<" + kind + " Id=\"" + id + "\"><TrackGroupId Value=\"" + group + "\"/>" + inner + "</" + kind + ">";
}

// An empty error means that both stages went through. When reading the records fails, topLevel
// stays empty because assembly is not tried, so tests assert on the error before they index into
// topLevel.
struct TreeResult
{
    std::string error;
    std::vector<XmlNode> topLevel;
};

// Assembly runs only on records that were read without an error, so the message of the first stage
// is not overwritten by the second. The parsed tracks stay a named local until the tree is
// assembled, which keeps anything the records refer to in them alive.
TreeResult buildTree (const std::string& tracksInner, bool allRecognised = true)
{
    const auto tracks = parseSet ("<Tracks>" + tracksInner + "</Tracks>");
    std::vector<AbletonTrackRecord> records;
    TreeResult result;
    result.error = readAbletonTrackRecords (xmlChildrenNamed (&tracks, ""), allRecognised, records);
    if (result.error.empty())
        result.error = assembleAbletonTrackTree (records, result.topLevel);
    return result;
}

TEST (AbletonTracks, RefusedTrackListsNameTheFirstFault)
{
    struct Case
    {
        std::string tracks;
        std::string error;
    };
    // The number in a message depends on the fault. For a missing or duplicate ID it is the place
    // in the list: the second track with Id 5 gives "track 1". For TrackGroupId and parent faults
    // it is the track's own Id: a lone track with Id 3 gives "track 3", not "track 0". A group
    // that is its own parent counts as a cycle, like two groups that hold each other.
    const std::vector<Case> cases{
        {track ("MidiTrack", "5", "-1") + track ("AudioTrack", "5", "-1"), "track 1: duplicate ID 5"},
        {"<MidiTrack Id=\"3\"><TrackGroupId/></MidiTrack>", "track 3: TrackGroupId is missing"},
        {"<MidiTrack Id=\"3\"/>", "track 3: TrackGroupId is missing"},
        {track ("MidiTrack", "1", "-1") + "<AudioTrack Id=\"\"><TrackGroupId Value=\"-1\"/></AudioTrack>",
         "track 1: ID is missing"},
        {"<AudioTrack><TrackGroupId Value=\"-1\"/></AudioTrack>", "track 0: ID is missing"},
        {track ("MidiTrack", "3", "7"), "track 3: parent group 7 is missing"},
        {track ("AudioTrack", "2", "-1") + track ("MidiTrack", "3", "2"), "track 3: parent 2 is not a group"},
        {track ("GroupTrack", "1", "2") + track ("GroupTrack", "2", "1"), "cycle in group assignments"},
        {track ("GroupTrack", "1", "1"), "cycle in group assignments"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (buildTree (c.tracks).error, c.error) << c.tracks;
}

TEST (AbletonTracks, GroupsNestTheirMembersAfterTheChannel)
{
    const auto mixer = R"(<DeviceChain><Mixer><Volume><Manual Value="0.5"/></Volume></Mixer></DeviceChain>)";
    // The Ids 10 to 16 take the places 0 to 6, so Id 13 becomes als_track_3. Tracks 10, 11 and 15
    // have no parent and form the top level; 12 and 13 go into group 11, 14 into the nested group
    // 13, and 16 into the return track 15.
    const auto result = buildTree (track ("MidiTrack", "10", "-1") + track ("GroupTrack", "11", "-1", mixer) +
                                   track ("AudioTrack", "12", "11") + track ("GroupTrack", "13", "11") +
                                   track ("MidiTrack", "14", "13") + track ("ReturnTrack", "15", "-1") +
                                   track ("MidiTrack", "16", "15"));
    ASSERT_EQ (result.error, "");
    ASSERT_EQ (result.topLevel.size(), 3u);
    EXPECT_EQ (attr (result.topLevel[0], "id"), "als_track_0");
    const auto& group = result.topLevel[1];
    EXPECT_EQ (attr (group, "id"), "als_track_1");
    EXPECT_EQ (attr (group, "contentType"), "tracks");
    // The group's mixer gives a Channel, which comes before the member tracks 12 and 13: one plus
    // two children.
    ASSERT_EQ (group.children.size(), 3u);
    EXPECT_EQ (group.children[0].name, "Channel");
    EXPECT_EQ (attr (group.children[1], "id"), "als_track_2");
    EXPECT_EQ (attr (group.children[1], "contentType"), "audio");
    EXPECT_EQ (attr (group.children[2], "id"), "als_track_3");
    // The nested group was written without a mixer, so it has no Channel and its single child is
    // the member track.
    ASSERT_EQ (group.children[2].children.size(), 1u);
    EXPECT_EQ (attr (group.children[2].children[0], "id"), "als_track_4");
    // A return track is accepted as a parent, whereas an audio track in that role is refused with
    // "is not a group".
    ASSERT_EQ (result.topLevel[2].children.size(), 1u);
    EXPECT_EQ (attr (result.topLevel[2].children[0], "id"), "als_track_6");
}

TEST (AbletonTracks, NamesFromEffectiveNameOrNumberedDefaults)
{
    // The id and the content type are fixed, so the cases differ in the kind, the inner XML and
    // the order number. The parsed element is a temporary that ends with the return statement; the
    // node handed back must not depend on it.
    const auto node = [] (const std::string& kind, const std::string& inner, std::uint64_t order)
    {
        return makeAbletonTrackNode ("als_track_2", parseSet ("<" + kind + ">" + inner + "</" + kind + ">"), "notes",
                                     order, {});
    };
    const auto midiDefault = R"(<DeviceChain><TrackDevice><TrackName Value="MIDI"/></TrackDevice></DeviceChain>)";
    // The default joins the order number and the device's TrackName: 3 and "MIDI" give "3-MIDI".
    // Order 0 leaves the number off, and a return track takes no such default.
    EXPECT_EQ (attr (node ("MidiTrack", midiDefault, 3), "name"), "3-MIDI");
    EXPECT_EQ (attr (node ("MidiTrack", midiDefault, 0), "name"), "MIDI");
    EXPECT_EQ (attr (node ("ReturnTrack", midiDefault, 3), "name"), "<none>");
    EXPECT_EQ (attr (node ("MidiTrack", R"(<Name><EffectiveName Value="Bass"/></Name>)" + std::string (midiDefault), 3),
                     "name"),
               "Bass");
    // An EffectiveName element without a Value still decides the matter: the track stays unnamed
    // and does not fall back to "3-MIDI".
    EXPECT_EQ (attr (node ("MidiTrack", "<Name><EffectiveName/></Name>" + std::string (midiDefault), 3), "name"),
               "<none>");

    // Live 8 writes only the UserName: a name the user gave is taken, an empty
    // one leaves the defaults as before; EffectiveName, where written, wins.
    const std::vector<std::tuple<std::string, std::string, std::string>> userNames{
        {"MidiTrack", R"(<Name><UserName Value="synth saw"/><Annotation Value=""/></Name>)", "synth saw"},
        {"ReturnTrack", R"(<Name><UserName Value="Verb"/></Name>)", "Verb"},
        {"MidiTrack", R"(<Name><UserName Value=""/></Name>)" + std::string (midiDefault), "3-MIDI"},
        {"ReturnTrack", R"(<Name><UserName Value=""/></Name>)", "<none>"},
        {"MidiTrack", R"(<Name><EffectiveName Value="1-MIDI"/><UserName Value="lead"/></Name>)", "1-MIDI"},
    };
    for (const auto& [kind, inner, name] : userNames)
        EXPECT_EQ (attr (node (kind, inner, 3), "name"), name) << inner;

    const auto coloured = node ("MidiTrack", R"(<Name><EffectiveName Value="Keys"/></Name><Color Value="13"/>)", 1);
    // The attributes are checked by index, so their order is part of what is tested: id, name,
    // color, contentType. Inserting one in between breaks these checks even if all values are
    // right.
    ASSERT_EQ (coloured.attributes.size(), 4u);
    EXPECT_EQ (coloured.attributes[0].first, "id");
    EXPECT_EQ (coloured.attributes[1].first, "name");
    EXPECT_EQ (coloured.attributes[2], (XmlAttribute{"color", "#ffffff"}));
    EXPECT_EQ (coloured.attributes[3], (XmlAttribute{"contentType", "notes"}));
    EXPECT_TRUE (coloured.children.empty());
}

TEST (AbletonTracks, ATrackWithoutAnyNameTakesTheNameTheRoutingsShowForIt)
{
    // Live 8 stores neither an EffectiveName nor, for a track the user did not
    // name, a UserName; a chooser routing to or from the track shows its name.
    const auto routing = [] (const std::string& kind, const std::string& target, const std::string& shown)
    {
        return "<" + kind + "><Target Value=\"" + target + "\"/><UpperDisplayString Value=\"" + shown +
               "\"/><LowerDisplayString Value=\"\"/></" + kind + ">";
    };
    const auto unnamed = std::string (R"(<Name><UserName Value=""/><Annotation Value=""/></Name>)");
    struct Case
    {
        std::string what;
        std::string namedTrack;
        std::string otherTrack;
        std::string name;
    };
    // In each case the track under test has Id 4 and the routing sits in track 5, which follows
    // it, so the name has to come from further down the list. Track.40 guards the end of the
    // number: matching on the prefix "Track.4" would wrongly give track 4 the name "9-Drums".
    const std::vector<Case> cases{
        {"the input of another track, from a device of this one", unnamed,
         "<DeviceChain><Devices><Rack><RoutedInput><Routable>" +
             routing ("X", "AudioIn/Track.4/DeviceOut.0.B2,ChainOut", "7-offline rack") +
             "</Routable></RoutedInput></Rack></Devices></DeviceChain>",
         "7-offline rack"},
        {"the output of another track", unnamed,
         "<DeviceChain>" + routing ("AudioOutputRouting", "AudioOut/Track.4/TrackIn", "2-Audio") + "</DeviceChain>",
         "2-Audio"},
        {"a MIDI input", unnamed,
         "<DeviceChain>" + routing ("MidiInputRouting", "MidiIn/Track.4/TrackOut", "3-MIDI") + "</DeviceChain>", "3-MIDI"},
        {"a routing that names another track", unnamed,
         "<DeviceChain>" + routing ("AudioInputRouting", "AudioIn/Track.40/TrackOut", "9-Drums") + "</DeviceChain>",
         "<none>"},
        {"a routing to the master", unnamed,
         "<DeviceChain>" + routing ("AudioOutputRouting", "AudioOut/Master", "Master") + "</DeviceChain>", "<none>"},
        {"an empty shown name", unnamed,
         "<DeviceChain>" + routing ("AudioOutputRouting", "AudioOut/Track.4/TrackIn", "") + "</DeviceChain>", "<none>"},
        {"a name the user gave wins", R"(<Name><UserName Value="pads"/></Name>)",
         "<DeviceChain>" + routing ("AudioOutputRouting", "AudioOut/Track.4/TrackIn", "2-Audio") + "</DeviceChain>",
         "pads"},
        {"an EffectiveName wins", R"(<Name><EffectiveName Value="1-Pads"/><UserName Value=""/></Name>)",
         "<DeviceChain>" + routing ("AudioOutputRouting", "AudioOut/Track.4/TrackIn", "2-Audio") + "</DeviceChain>",
         "1-Pads"},
    };
    for (const auto& c : cases)
    {
        const auto result =
            buildTree (track ("MidiTrack", "4", "-1", c.namedTrack) + track ("AudioTrack", "5", "-1", c.otherTrack));
        ASSERT_EQ (result.error, "") << c.what;
        ASSERT_EQ (result.topLevel.size(), 2u) << c.what;
        EXPECT_EQ (attr (result.topLevel[0], "name"), c.name) << c.what;
    }
}

TEST (AbletonTracks, RoutingToARecognisedTrackBecomesTheDestination)
{
    const auto routed = [] (const char* id)
    {
        return std::string ("<DeviceChain><AudioOutputRouting><Target Value=\"AudioOut/Track.") + id +
               "/TrackIn\"/></AudioOutputRouting></DeviceChain>";
    };
    // Track 1 points at Id 12, which is the fifth in the list, so its destination reads
    // als_track_4. The target comes later than the track that names it, so ids must be known for
    // the whole list before routings are resolved. Track 2 points at itself and track 3 at an Id
    // that is not in the list; neither gets a child node.
    const auto result =
        buildTree (track ("MidiTrack", "1", "-1", routed ("12")) + track ("MidiTrack", "2", "-1", routed ("2")) +
                   track ("MidiTrack", "3", "-1", routed ("99")) + track ("AudioTrack", "4", "-1") +
                   track ("GroupTrack", "12", "-1"));
    ASSERT_EQ (result.error, "");
    ASSERT_EQ (result.topLevel.size(), 5u);
    ASSERT_EQ (result.topLevel[0].children.size(), 1u);
    EXPECT_EQ (attr (result.topLevel[0].children[0], "destination"), "als_track_4");
    EXPECT_TRUE (result.topLevel[1].children.empty());
    EXPECT_TRUE (result.topLevel[2].children.empty());
}

TEST (AbletonTracks, MainTrackLookup)
{
    // MasterTrack wins although MainTrack is written first, so the choice goes by name and not by
    // document order.
    const auto both = parseSet ("<LiveSet><MainTrack/><MasterTrack Id=\"m\"/></LiveSet>");
    EXPECT_EQ (findAbletonMainTrack (both)->name, "MasterTrack");
    // The set is a temporary that lives to the end of this statement, so the returned pointer may
    // be followed here but must not be kept.
    EXPECT_EQ (findAbletonMainTrack (parseSet ("<LiveSet><MainTrack/></LiveSet>"))->name, "MainTrack");
    EXPECT_EQ (findAbletonMainTrack (parseSet ("<LiveSet/>")), nullptr);
}

} // namespace
} // namespace sarnik
