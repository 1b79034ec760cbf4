// The project document of a DAWproject export: its fixed frame, the mixer
// structure with groups and routing, markers, tempo and metre automation, and
// the refusals of plugin devices, each read off the element tree and, where a
// file is written, checked against the schema.

#include "Core/Export/Writers/Dawproject/DawprojectDocument.h"

#include "Core/Export/ExportTempoMap.h"

#include "DawprojectTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace sarnik;
using namespace sarnik::test;

// The key is what other records point at: a parentId, a destination or a plugin's trackKey finds
// the track by it. Whatever a test does not set afterwards keeps its default.
ExportTrack makeTrack (std::string key, std::string name)
{
    ExportTrack track;
    track.id = std::move (key);
    track.name = std::move (name);
    return track;
}

// Holds the element tree together with the result filled in while it was written. The tests keep
// references and raw pointers into the tree, so a Built must stay in scope until the last check
// has run.
struct Built
{
    DawprojectArchive archive;
    ProjectWriteResult result;
    std::unique_ptr<juce::XmlElement> root;
};

std::unique_ptr<Built> build (const ExportTimeline& timeline)
{
    auto built = std::make_unique<Built>();
    // The writer returns the tree and fills the archive and the result through references, so both
    // must exist before the call. That is why the Built is made first and its root is assigned
    // last.
    built->root = writeDawprojectDocument (timeline, true, built->archive, built->result);
    return built;
}

// Looks at direct children only, so a Track nested inside a group's Track is not found from the
// Structure. The pointers still belong to the parent element and must not be deleted.
std::vector<juce::XmlElement*> childrenNamed (const juce::XmlElement& element, const char* name)
{
    std::vector<juce::XmlElement*> found;
    for (auto* child : element.getChildWithTagNameIterator (name))
        found.push_back (child);
    return found;
}

// Keeps the order of the children, so a comparison of the joined names checks their sequence as
// well as their presence.
juce::StringArray childNames (const juce::XmlElement& element)
{
    juce::StringArray names;
    for (auto* child : element.getChildIterator())
        names.add (child->getTagName());
    return names;
}

/** The Track elements of the document in document order, nested ones included. */
void collectTracks (const juce::XmlElement& element, std::vector<juce::XmlElement*>& tracks)
{
    for (auto* child : element.getChildWithTagNameIterator ("Track"))
    {
        // The track is added before the descent into it, which puts a group ahead of its members:
        // a group G holding M, followed by O, gives G, M, O. Tests that index the list depend on
        // this.
        tracks.push_back (child);
        collectTracks (*child, tracks);
    }
}

// Needs a root with a Structure element, since the lookup is dereferenced unchecked. The frame
// test shows that element is there even for an empty timeline.
std::vector<juce::XmlElement*> tracksOf (const juce::XmlElement& root)
{
    std::vector<juce::XmlElement*> tracks;
    collectTracks (*root.getChildByName ("Structure"), tracks);
    return tracks;
}

/** Every id of the document. */
void collectIds (const juce::XmlElement& element, juce::StringArray& ids)
{
    // The element itself is looked at before its children, so an id on the root would be counted
    // too. Elements without an id add nothing.
    if (element.hasAttribute ("id"))
        ids.add (element.getStringAttribute ("id"));
    for (auto* child : element.getChildIterator())
        collectIds (*child, ids);
}

// Compares the number of ids before and after duplicates are dropped. The false makes the
// comparison case-sensitive, so "id1" and "ID1" would count as different. A failure prints the
// whole list, which shows the id used twice.
void expectUniqueIds (const juce::XmlElement& root)
{
    juce::StringArray ids;
    collectIds (root, ids);
    auto unique = ids;
    unique.removeDuplicates (false);
    EXPECT_EQ (unique.size(), ids.size()) << ids.joinIntoString (" ");
}

// Keeps the order in which the omissions were recorded, so a test can check the sequence along
// with the wording. The location is left out and has to be checked on the omission itself.
std::vector<std::string> reasonsOf (const ProjectWriteResult& result)
{
    std::vector<std::string> reasons;
    for (const auto& omission : result.omissions)
        reasons.push_back (omission.item + ": " + omission.reason);
    return reasons;
}

} // namespace

TEST (DawprojectDocument, anEmptyTimelineGivesTheFrameAndOneEmptyLanes)
{
    const auto built = build (plainExportTimeline());
    const auto& root = *built->root;
    EXPECT_EQ (root.getTagName(), "Project");
    EXPECT_EQ (root.getStringAttribute ("version"), "1.0");
    // The joined names fix the order of the four parts, not just their presence.
    EXPECT_EQ (childNames (root).joinIntoString (","), "Application,Transport,Structure,Arrangement");
    EXPECT_EQ (root.getChildByName ("Application")->getStringAttribute ("name"), "Sarnik");
    const auto& transport = *root.getChildByName ("Transport");
    // Ids come from one running counter. Tempo takes 1, TimeSignature 2 and, with no mixer
    // channels, the outer Lanes 3, so the first track starts at id4. Other tests rely on these
    // numbers, and the automation targets refer to id1 and id2.
    EXPECT_EQ (transport.getChildByName ("Tempo")->getStringAttribute ("id"), "id1");
    EXPECT_EQ (transport.getChildByName ("Tempo")->getStringAttribute ("value"), "120");
    EXPECT_EQ (transport.getChildByName ("TimeSignature")->getStringAttribute ("id"), "id2");
    // Structure and Lanes have to be present although they hold nothing.
    EXPECT_EQ (root.getChildByName ("Structure")->getNumChildElements(), 0);
    const auto& arrangement = *root.getChildByName ("Arrangement");
    EXPECT_EQ (childNames (arrangement).joinIntoString (","), "Lanes");
    EXPECT_EQ (arrangement.getChildByName ("Lanes")->getStringAttribute ("id"), "id3");
    EXPECT_EQ (arrangement.getChildByName ("Lanes")->getNumChildElements(), 0);
    EXPECT_TRUE (built->result.omissions.empty());
}

TEST (DawprojectDocument, writesTrackMixerValuesAndLimitsTheVolume)
{
    // A null volumeText or panText means the element must be missing altogether, not present with
    // an empty value.
    struct Case
    {
        const char* what;
        std::optional<double> volume;
        std::optional<double> pan;
        bool muted;
        const char* volumeText;
        const char* panText;
        std::size_t omissions;
    };
    // The limit is a factor of 2, about +6 dB. A volume of 3 is written as "2" and reported once,
    // while exactly 2 passes without a report. The last case checks that a track without values
    // gets neither Volume nor Pan.
    const Case cases[] = {
        { "loud", 3.0, 0.25, false, "2", "0.25", 1 },
        { "plain", 0.5, 0.5, true, "0.5", "0.5", 0 },
        { "at the limit", 2.0, std::nullopt, false, "2", nullptr, 0 },
        { "no values", std::nullopt, std::nullopt, false, nullptr, nullptr, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto timeline = plainExportTimeline();
        auto track = makeTrack ("t", c.what);
        track.volume = c.volume;
        track.pan = c.pan;
        track.muted = c.muted;
        timeline.tracks.push_back (track);
        const auto built = build (timeline);
        const auto tracks = tracksOf (*built->root);
        ASSERT_EQ (tracks.size(), 1u);
        // Tempo, TimeSignature and Lanes have used ids 1 to 3. The track then takes 4, its channel
        // 5 and the Mute 6, ahead of the optional Volume and Pan, so these numbers hold for each
        // of the cases.
        EXPECT_EQ (tracks[0]->getStringAttribute ("id"), "id4");
        EXPECT_EQ (tracks[0]->getStringAttribute ("contentType"), "notes");
        EXPECT_EQ (tracks[0]->getStringAttribute ("loaded"), "true");
        const auto& channel = *tracks[0]->getChildByName ("Channel");
        EXPECT_EQ (channel.getStringAttribute ("id"), "id5");
        EXPECT_EQ (channel.getChildByName ("Mute")->getStringAttribute ("id"), "id6");
        EXPECT_EQ (channel.getChildByName ("Mute")->getStringAttribute ("value"), c.muted ? "true" : "false");
        const auto* volume = channel.getChildByName ("Volume");
        // Compares presence with expected presence. After it, a non-null volume also means that
        // volumeText is non-null, so the text comparison inside the block cannot be handed a null
        // pointer.
        ASSERT_EQ (volume != nullptr, c.volumeText != nullptr);
        if (volume != nullptr)
        {
            EXPECT_EQ (volume->getStringAttribute ("value"), c.volumeText);
            EXPECT_EQ (volume->getStringAttribute ("max"), "2");
            EXPECT_EQ (volume->getStringAttribute ("unit"), "linear");
        }
        const auto* pan = channel.getChildByName ("Pan");
        ASSERT_EQ (pan != nullptr, c.panText != nullptr);
        if (pan != nullptr)
        {
            EXPECT_EQ (pan->getStringAttribute ("value"), c.panText);
        }
        // Has to be an assertion that ends the test, because the next check indexes the first
        // omission.
        ASSERT_EQ (built->result.omissions.size(), c.omissions);
        if (c.omissions > 0)
        {
            EXPECT_EQ (built->result.omissions[0].reason, "Volume above +6 dB was limited to +6 dB");
        }
    }
}

TEST (DawprojectDocument, contentTypeFollowsNotesAudioAndTheSourceWords)
{
    // The note and audio flags put one default item in the track, so the case shows what real
    // content adds to the words of the source.
    struct Case
    {
        const char* contentType;
        bool note;
        bool audio;
        const char* written;
    };
    // The output order is fixed: "notes audio" comes out as "audio notes". With neither words nor
    // content the type falls back to "notes". "audiox" is no match for "audio", and "tracks" is
    // not carried over by this call, so a track with one audio section becomes plain "audio".
    const Case cases[] = {
        { "", false, false, "notes" },   { "audio", false, false, "audio" },   { "notes audio", false, false, "audio notes" },
        { "", true, true, "audio notes" }, { "audiox", false, false, "notes" }, { "tracks", false, true, "audio" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.contentType) + (c.note ? " +note" : "") + (c.audio ? " +audio" : ""));
        auto track = makeTrack ("t", "T");
        track.contentType = c.contentType;
        if (c.note)
            track.notes.push_back ({});
        if (c.audio)
            track.audioSections.push_back ({});
        // A bare parent element and a local counter are enough to test the track on its own,
        // without a timeline or the rest of the document.
        juce::XmlElement parent ("Structure");
        std::int32_t ids = 1;
        EXPECT_EQ (addDawprojectTrack (parent, track, ids).getStringAttribute ("contentType"), c.written);
        // The counter moves from 1 to 3 whatever the content, which fits the id4 and id5 that a
        // track and its channel have in a whole document. The Mute's id is not taken in this call.
        EXPECT_EQ (ids, 3);
    }
}

TEST (DawprojectDocument, contentWordsAreWholePiecesBetweenSingleSpaces)
{
    // The match is case-sensitive and needs a whole word. The double space in "notes  audio" gives
    // an empty piece between the two words, which must not stop the later word from being found.
    const std::pair<const char*, bool> cases[] = { { "audio", true },      { "notes audio", true }, { "audio notes", true },
                                                   { "audiox", false },    { "", false },           { "notes  audio", true },
                                                   { "Audio", false },     { "xaudio notes", false } };
    for (const auto& [text, expected] : cases)
    {
        auto track = makeTrack ("t", "T");
        track.contentType = text;
        EXPECT_EQ (hasContentWord (track, "audio"), expected) << text;
    }
}

TEST (DawprojectDocument, routesByChannelAndTrackKeysAndGivesEveryChannelItsOwnId)
{
    auto timeline = plainExportTimeline();
    ProjectChannel master;
    master.id = "master";
    master.name = "Master";
    master.role = "master";
    master.muted = "0";
    master.volume = "0.8";
    master.pan = "0.5";
    // A second channel under the same key "master". It must still get an id of its own, and a
    // destination naming that key must resolve to the first of the two.
    ProjectChannel again = master;
    again.name = "Master again";
    again.role = "main"; // no mixer role of the schema
    ProjectChannel bus;
    bus.id = "bus";
    // "A" is the key of a track, not of a channel, so the lookup has to cover both kinds.
    bus.destination = "A";
    ProjectChannel toLater;
    toLater.id = "early";
    // Points forward to a channel that comes later in the list. This resolves only if ids are
    // known for the later channels by the time destinations are written.
    toLater.destination = "late";
    ProjectChannel later;
    later.id = "late";
    later.destination = "master";
    // The checks below address the channels by their position in this list: 2 is the bus, 3 the
    // forward reference and 4 its target.
    timeline.channels = { master, again, bus, toLater, later };

    auto a = makeTrack ("A", "to B");
    a.destination = "B";
    auto b = makeTrack ("B", "to itself");
    // A track routed to itself would form a loop, so it is expected to come out without a
    // destination, just like the track below whose key matches nothing.
    b.destination = "B";
    auto c = makeTrack ("C", "to nothing");
    c.destination = "nothing";
    auto d = makeTrack ("D", "to master");
    d.destination = "master";
    timeline.tracks = { a, b, c, d };

    const auto built = build (timeline);
    const auto& root = *built->root;
    expectUniqueIds (root);
    const auto channels = childrenNamed (*root.getChildByName ("Structure"), "Channel");
    ASSERT_EQ (channels.size(), 5u);
    // The first two channels have neighbouring ids although the first also holds a Mute and a
    // Volume. The channels therefore get their ids before any of those parameters takes one. The
    // outer Lanes comes later here, so id3 is free for the first channel.
    EXPECT_EQ (channels[0]->getStringAttribute ("id"), "id3");
    EXPECT_EQ (channels[1]->getStringAttribute ("id"), "id4");
    EXPECT_EQ (channels[0]->getStringAttribute ("role"), "master");
    EXPECT_FALSE (channels[1]->hasAttribute ("role"));
    EXPECT_EQ (channels[0]->getChildByName ("Volume")->getStringAttribute ("value"), "0.8");
    // A mixer channel carries its mute as text, and "0" is written through unchanged. A track's
    // mute is a bool and comes out as "true" or "false".
    EXPECT_EQ (channels[0]->getChildByName ("Mute")->getStringAttribute ("value"), "0");
    EXPECT_EQ (channels[3]->getStringAttribute ("destination"), channels[4]->getStringAttribute ("id"));
    EXPECT_EQ (channels[4]->getStringAttribute ("destination"), "id3") << "the first channel of the key";

    const auto tracks = tracksOf (root);
    ASSERT_EQ (tracks.size(), 4u);
    const auto channelId = [&] (int i) { return tracks[(std::size_t) i]->getChildByName ("Channel")->getStringAttribute ("id"); };
    // The default "(none)" tells a missing attribute apart from one that is present but empty.
    const auto destination = [&] (int i)
    { return tracks[(std::size_t) i]->getChildByName ("Channel")->getStringAttribute ("destination", "(none)"); };
    EXPECT_EQ (destination (0), channelId (1));
    EXPECT_EQ (destination (1), "(none)");
    EXPECT_EQ (destination (2), "(none)");
    EXPECT_EQ (destination (3), "id3");
    // Routing to a track means routing to the Channel inside it, so the destination is that
    // Channel's id and not the id of the Track element.
    EXPECT_EQ (channels[2]->getStringAttribute ("destination"), channelId (0));
}

TEST (DawprojectDocument, nestsGroupsAndReportsWhatCannotBeGrouped)
{
    auto timeline = plainExportTimeline();
    auto group = makeTrack ("G", "Group");
    // The word "tracks" together with a member that names this key as its parent makes the track a
    // group. Its own two notes and one audio section are there to be refused.
    group.contentType = "tracks";
    group.notes.push_back ({ 0.0, 1.0, 60, 100, 0, false, -1 });
    group.notes.push_back ({ 2.0, 1.0, 60, 100, 0, false, -1 });
    group.audioSections.push_back ({ 0.0, 1.0, 0.0, 0.5, "/nowhere.wav", {}, false });
    auto member = makeTrack ("M", "Member");
    member.parentId = "G";
    member.notes.push_back ({ 1.0, 1.0, 62, 100, 0, false, -1 });
    auto orphan = makeTrack ("O", "Orphan");
    // No track has this key, so the orphan must stay at the top level and be reported rather than
    // dropped.
    orphan.parentId = "nowhere";
    timeline.tracks = { group, member, orphan };

    const auto built = build (timeline);
    const auto& structure = *built->root->getChildByName ("Structure");
    const auto top = childrenNamed (structure, "Track");
    // Three tracks go in but only two are direct children of the Structure, because the member
    // sits inside its group.
    ASSERT_EQ (top.size(), 2u);
    EXPECT_EQ (top[0]->getStringAttribute ("contentType"), "tracks");
    EXPECT_EQ (top[0]->getChildByName ("Channel")->getStringAttribute ("role"), "submix");
    EXPECT_EQ (childNames (*top[0]).joinIntoString (","), "Channel,Track");
    const auto* nested = top[0]->getChildByName ("Track");
    EXPECT_EQ (nested->getStringAttribute ("name"), "Member");
    // The member names no destination of its own, so its output goes to the channel of the group
    // around it.
    EXPECT_EQ (nested->getChildByName ("Channel")->getStringAttribute ("destination"),
               top[0]->getChildByName ("Channel")->getStringAttribute ("id"));
    EXPECT_EQ (top[1]->getStringAttribute ("name"), "Orphan");

    // The grouping refusal comes first although the orphan is the last track. Group content is
    // then reported per item and not per track: two notes and one audio section give three
    // entries.
    EXPECT_EQ (reasonsOf (built->result),
               (std::vector<std::string> { "Orphan: Track was not grouped because its parent is missing or invalid",
                                           "Group: Group track content was not exported",
                                           "Group: Group track content was not exported",
                                           "Group: Group track content was not exported" }));
    // The group's lane is there but empty; the member's note is written.
    const auto lanes = childrenNamed (*built->root->getChildByName ("Arrangement")->getChildByName ("Lanes"), "Lanes");
    // Lanes are flat even where tracks are nested: one per track, in the order group, member,
    // orphan. Their track attribute is what ties them back to the Structure.
    ASSERT_EQ (lanes.size(), 3u);
    EXPECT_EQ (lanes[0]->getChildByName ("Clips")->getNumChildElements(), 0);
    EXPECT_EQ (lanes[1]->getChildByName ("Clips")->getNumChildElements(), 1);
    EXPECT_EQ (lanes[1]->getStringAttribute ("track"), nested->getStringAttribute ("id"));
    // Counts the member's note alone. The two refused notes of the group must not be included.
    EXPECT_EQ (built->result.notesWritten, 1);
    expectUniqueIds (*built->root);
}

TEST (DawprojectDocument, writesMarkersOnlyWithAMarkerToHoldThem)
{
    struct Case
    {
        const char* what;
        std::vector<ExportMarker> markers;
        std::vector<std::string> written;
        std::size_t refused;
    };
    // A comparison with NaN is false, so a test for negative positions alone would let it through.
    // The infinity in the second case covers the other value that is not finite.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Zero is the lowest valid position, and a marker without a name is still written. Its
    // expected text is "0 " because time and name are joined with a space.
    const std::vector<Case> cases {
        { "one good, two bad", { { 4.5, "Verse" }, { -1.0, "Before" }, { nan, "Nowhere" } }, { "4.5 Verse" }, 2 },
        { "all refused", { { -0.5, "Before" }, { std::numeric_limits<double>::infinity(), "Far" } }, {}, 2 },
        { "none", {}, {}, 0 },
        { "at zero", { { 0.0, "" } }, { "0 " }, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto timeline = plainExportTimeline();
        timeline.markers = c.markers;
        const auto built = build (timeline);
        const auto* markers = built->root->getChildByName ("Arrangement")->getChildByName ("Markers");
        std::vector<std::string> written;
        if (markers != nullptr)
            for (auto* marker : markers->getChildIterator())
                written.push_back ((marker->getStringAttribute ("time") + " " + marker->getStringAttribute ("name")).toStdString());
        // The Markers element must be missing when no marker survives, so "all refused" has to
        // look the same in the tree as "none". The two differ in their omissions alone.
        EXPECT_EQ (markers != nullptr, ! c.written.empty());
        EXPECT_EQ (written, c.written);
        EXPECT_EQ (omissionsWithReason (built->result, "Marker has an invalid position"), c.refused);
        EXPECT_EQ (c.written.size() + c.refused, c.markers.size()) << "no silent loss";
    }
}

TEST (DawprojectDocument, writesTempoAndSignaturePointsAndSplitsRampsOfTheOtherKind)
{
    auto timeline = plainExportTimeline();
    // time, kind, tempo, form, numerator, denominator, origin
    timeline.tempoChanges = { { "0", "tempo", "120", "ramp", 0, 0, "reaper" }, { "16", "tempo", "140", "jump", 0, 0, "reaper" },
                              { "0", "signature", {}, {}, 4, 4, {} },          { "32", "signature", {}, {}, 7, 8, {} },
                              { "40", "signature", {}, {}, 0, 4, {} } };
    const auto built = build (timeline);
    const auto& arrangement = *built->root->getChildByName ("Arrangement");
    EXPECT_EQ (childNames (arrangement).joinIntoString (","), "Lanes,TempoAutomation,TimeSignatureAutomation");

    const auto& tempo = *arrangement.getChildByName ("TempoAutomation");
    EXPECT_EQ (tempo.getStringAttribute ("unit"), "bpm");
    EXPECT_EQ (tempo.getChildByName ("Target")->getStringAttribute ("parameter"), "id1");
    const auto points = childrenNamed (tempo, "RealPoint");
    // The expected number of points comes from the tempo map builder instead of a fixed figure, so
    // this test does not depend on how finely a ramp is cut.
    const auto map = buildExportTempoMap (timeline.tempoChanges, 120.0, true);
    std::size_t tempoRows = 0;
    // The map holds tempo and signature rows in one list, and the signature rows are written to
    // the other automation element.
    for (const auto& row : map.points)
        tempoRows += row.kind == "tempo" ? 1 : 0;
    ASSERT_EQ (points.size(), tempoRows);
    // The source has just two tempo rows. More than four points therefore shows that the ramp from
    // 120 to 140 was really cut up.
    ASSERT_GT (points.size(), 4u) << "the ramp became steps";
    EXPECT_EQ (points.front()->getStringAttribute ("time"), "0");
    // The pieces of the ramp join with straight lines, while the last point has nothing to lead to
    // and holds its 140.
    EXPECT_EQ (points.front()->getStringAttribute ("interpolation"), "linear");
    EXPECT_EQ (points.back()->getStringAttribute ("value"), "140");
    EXPECT_EQ (points.back()->getStringAttribute ("interpolation"), "hold");
    // However many pieces the ramp becomes, there is a single notice for it.
    EXPECT_EQ (built->result.notices,
               (std::vector<std::string> { "A tempo ramp was cut into straight-line pieces so it plays the same in the target DAW." }));

    const auto& metre = *arrangement.getChildByName ("TimeSignatureAutomation");
    EXPECT_EQ (metre.getChildByName ("Target")->getStringAttribute ("parameter"), "id2");
    const auto signatures = childrenNamed (metre, "TimeSignaturePoint");
    // Three signature rows go in. The one at 40 has a numerator of 0 and is left out, so the
    // points at 0 and 32 remain.
    ASSERT_EQ (signatures.size(), 2u) << "a zero numerator is not a point";
    EXPECT_EQ (signatures[1]->getStringAttribute ("time"), "32");
    EXPECT_EQ (signatures[1]->getStringAttribute ("numerator"), "7");
    EXPECT_EQ (signatures[1]->getStringAttribute ("denominator"), "8");
}

TEST (DawprojectDocument, theArrangementItsMarkersAndItsAutomationCarryIdsOfTheirOwn)
{
    // Readers that build the document's objects from their ids need one on each of these.
    auto timeline = plainExportTimeline();
    timeline.markers = { { 4.0, "Verse" } };
    // One change of each kind, so that both automation elements exist and can be checked for an
    // id.
    timeline.tempoChanges = { { "0", "tempo", "120", "jump", 0, 0, "dawproject" }, { "8", "signature", {}, {}, 3, 4, {} } };
    timeline.tracks = { makeTrack ("a", "A") };
    const auto built = build (timeline);
    const auto& arrangement = *built->root->getChildByName ("Arrangement");
    for (const auto* element : std::initializer_list<const juce::XmlElement*> { &arrangement, arrangement.getChildByName ("Markers"),
                                 arrangement.getChildByName ("TempoAutomation"),
                                 arrangement.getChildByName ("TimeSignatureAutomation") })
    {
        // A lookup returns null for a missing element, so this has to stop the test before the id
        // is read. Only the prefix of the id is checked here; that no id is used twice is checked
        // after the loop.
        ASSERT_NE (element, nullptr);
        EXPECT_TRUE (element->getStringAttribute ("id").startsWith ("id")) << element->getTagName();
    }
    expectUniqueIds (*built->root);
    // Given after the rest, so the other elements keep their numbers.
    EXPECT_EQ (arrangement.getChildByName ("Lanes")->getStringAttribute ("id"), "id3");
}

TEST (DawprojectDocument, theMetadataHoldsTheTitleArtistAndCommentThatThereAre)
{
    struct Case
    {
        const char* title;
        const char* artist;
        const char* comment;
        const char* fileTitle;
        const char* children;
    };
    // The file title stands in only when the timeline has no title: "Demo 4" is used in the second
    // case and ignored in the third. Empty values give no element at all, and a control character
    // becomes a space.
    const Case cases[] = {
        { "", "", "", "", "" },
        { "", "", "", "Demo 4", "Title=Demo 4" },
        { "Song", "", "", "Demo 4", "Title=Song" },
        { "", "Band", "Live\x01take", "", "Artist=Band;Comment=Live take" },
        { "Song", "Band", "Take 3", "", "Title=Song;Artist=Band;Comment=Take 3" },
    };
    for (const auto& c : cases)
    {
        auto timeline = plainExportTimeline();
        timeline.title = c.title;
        timeline.artist = c.artist;
        timeline.comment = c.comment;
        const auto metadata = writeDawprojectMetadata (timeline, c.fileTitle);
        EXPECT_EQ (metadata->getTagName(), "MetaData");
        juce::StringArray children;
        // Tag and text are joined in document order, so the sequence Title, Artist, Comment is
        // checked together with the values.
        for (auto* child : metadata->getChildIterator())
            children.add (child->getTagName() + "=" + child->getAllSubText());
        EXPECT_EQ (children.joinIntoString (";"), c.children);
    }
}

TEST (DawprojectDocument, refusesEveryPluginOfATrackInAnEmptyDevicesElement)
{
    auto timeline = plainExportTimeline();
    timeline.tracks = { makeTrack ("A", "Keys"), makeTrack ("B", "") };
    PluginStateRecord withNote;
    withNote.trackKey = "A";
    withNote.format = "vst3";
    withNote.name = "Synth";
    // A record that brings its own reason keeps it. The two records below have none, so their
    // reason has to come from the writer: missing settings for the clap one, an unsupported format
    // for the aax one.
    withNote.omission = "The plugin state could not be read";
    PluginStateRecord plain;
    plain.trackKey = "A";
    plain.format = "clap";
    plain.name = "";
    PluginStateRecord unnamedTrack;
    unnamedTrack.trackKey = "B";
    unnamedTrack.format = "aax";
    unnamedTrack.name = "Verb";
    timeline.pluginStates = { withNote, plain, unnamedTrack };

    const auto built = build (timeline);
    const auto tracks = tracksOf (*built->root);
    ASSERT_EQ (tracks.size(), 2u);
    const auto& channel = *tracks[0]->getChildByName ("Channel");
    // Devices has to come before Mute, and it stays in place even when each plugin in it was
    // refused.
    EXPECT_EQ (childNames (channel).joinIntoString (","), "Devices,Mute");
    EXPECT_EQ (channel.getChildByName ("Devices")->getNumChildElements(), 0);
    EXPECT_EQ (channel.getChildByName ("Mute")->getStringAttribute ("id"), "id6") << "refused devices take no id";
    EXPECT_EQ (built->result.pluginsOmitted, 3);
    EXPECT_EQ (built->result.pluginsWritten, 0);
    ASSERT_EQ (built->result.omissions.size(), 3u);
    EXPECT_EQ (built->result.omissions[0].item, "Synth");
    EXPECT_EQ (built->result.omissions[0].reason, "The plugin state could not be read");
    EXPECT_EQ (built->result.omissions[0].location, "track Keys");
    EXPECT_EQ (built->result.omissions[1].item, "Keys") << "a record without a name is named after its track";
    EXPECT_EQ (built->result.omissions[1].reason, "Plugin settings are missing");
    EXPECT_EQ (built->result.omissions[2].reason, "Plugin format is not supported");
    // The second track has no name, so there is nothing to build a "track ..." location from and
    // it stays empty.
    EXPECT_EQ (built->result.omissions[2].location, "");
}

TEST (DawprojectDocument, formatsNumbersPlainAndEmptyWhenNotFinite)
{
    EXPECT_EQ (formatDawprojectNumber (0.25), "0.25");
    // Large values are written out in full digits without an exponent, and negative zero loses its
    // sign.
    EXPECT_EQ (formatDawprojectNumber (1e21), "1000000000000000000000");
    EXPECT_EQ (formatDawprojectNumber (-0.0), "0");
    EXPECT_EQ (formatDawprojectNumber (std::numeric_limits<double>::quiet_NaN()), "");
    juce::XmlElement channel ("Channel");
    std::int32_t ids = 7;
    // A parameter must carry a value even when its number is not finite. The infinity becomes "0"
    // here, and the element still takes an id, which moves the counter from 7 to 8.
    addDawprojectParameter (channel, ids, "Pan", "normalized", "1", std::numeric_limits<double>::infinity());
    EXPECT_EQ (channel.getChildByName ("Pan")->getStringAttribute ("value"), "0");
    EXPECT_EQ (channel.getChildByName ("Pan")->getStringAttribute ("id"), "id7");
    EXPECT_EQ (ids, 8);
}
