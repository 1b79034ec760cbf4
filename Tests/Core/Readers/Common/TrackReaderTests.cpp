/*
 * Each test writes a small project document as text, has it read, and compares the tracks,
 * channels and import findings that come out. Most tests pass only the inside of the Structure
 * element through readStructureText; a test that also needs an arrangement builds the whole
 * document itself. The checks cover which tracks and channels are kept and in what order, how
 * mute, volume and pan become text values, and where a destination leads once channel ids are
 * resolved to tracks. Findings are compared as complete JSON text, so an additional finding,
 * another order or another count fails a test too.
 */
#include "Core/Formats/NumberText.h"
#include "Core/Readers/Common/ReaderDocuments.h"
#include "Core/Readers/Common/TrackReader.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace sarnik;
using namespace sarnik::test;

namespace
{
// The fragment becomes the content of the one Structure element, so it may mix Track and Channel
// elements freely, but it can't hold an Arrangement.
Project readStructureText (const std::string& structure)
{
    return readProjectText (projectXml ("<Structure>" + structure + "</Structure>"));
}

// The pointer leads into project.tracks, so it lasts only as long as the project and its unchanged
// vector. Most tests dereference it at once and must therefore ask for an id that was read; the
// circle test uses the null result to tell a channel from a track.
const ProjectTrack* trackById (const Project& project, const std::string& id)
{
    for (const auto& track : project.tracks)
        if (track.id == id)
            return &track;

    return nullptr;
}

// The ids keep the order of project.tracks, so comparing the list checks order and completeness in
// one step.
std::vector<std::string> trackIds (const Project& project)
{
    std::vector<std::string> ids;

    for (const auto& track : project.tracks)
        ids.push_back (track.id);

    return ids;
}

// Covers the entries of project.channels only; a channel inside a Track shows up there under no id
// of its own.
std::vector<std::string> channelIds (const Project& project)
{
    std::vector<std::string> ids;

    for (const auto& channel : project.channels)
        ids.push_back (channel.id);

    return ids;
}

/** A track whose channel carries the given attributes and children. */
std::string track (const std::string& id, const std::string& channelAttributes, const std::string& channelBody = "")
{
    // The channel has an id only if the attributes bring one. Empty attributes leave a blank
    // inside the tag, which is still well-formed XML.
    return "<Track id=\"" + id + "\"><Channel " + channelAttributes + ">" + channelBody + "</Channel></Track>";
}
} // namespace

TEST (TrackReader, withoutStructureThereAreNoTracksOrChannels)
{
    const auto project = readProjectText (projectXml (""));

    EXPECT_TRUE (project.tracks.empty());
    EXPECT_TRUE (project.channels.empty());
    // No findings means an empty JSON array, not an empty string.
    EXPECT_EQ (project.importFindings, "[]");
}

TEST (TrackReader, tracksComeInPreOrderAndSkipTracksWithoutId)
{
    // The track named Gap has no id and sits between p and r. It is left out, but its children are
    // still visited in place, which gives p, r, s, q, z.
    const auto project = readStructureText (
        "<Track id=\"p\" name=\"Group\" color=\"#112233\" contentType=\"tracks\" comment=\"drums bus\">"
        "<Track name=\"Gap\"><Channel id=\"gapChannel\"/><Track id=\"r\"><Track id=\"s\"/></Track></Track>"
        "<Track id=\"q\" contentType=\"audio notes\" comment=\"\"/></Track>"
        "<Track id=\"z\"><Channel destination=\"gapChannel\"/></Track>");

    EXPECT_EQ (trackIds (project), (std::vector<std::string>{"p", "r", "s", "q", "z"}));

    const auto& group = project.tracks[0];
    EXPECT_FALSE (group.parentId.has_value());
    EXPECT_EQ (group.name, "Group");
    EXPECT_EQ (group.color, "#112233");
    EXPECT_EQ (group.contentType, "tracks");
    EXPECT_EQ (group.comment, "drums bus");
    // Index 3 is q, whose comment attribute is present but empty: that reads as no comment at all,
    // not as an empty text.
    EXPECT_FALSE (project.tracks[3].comment.has_value());
    EXPECT_FALSE (group.loaded.has_value());
    EXPECT_FALSE (group.muted.has_value());

    // The parent is the nearest ancestor that was kept: r lies inside Gap, and Gap lies inside p,
    // so r hangs on p.
    EXPECT_EQ (trackById (project, "r")->parentId, "p");
    EXPECT_EQ (trackById (project, "s")->parentId, "r");
    EXPECT_EQ (trackById (project, "q")->parentId, "p");
    EXPECT_EQ (trackById (project, "q")->contentType, "audio notes");
    EXPECT_FALSE (trackById (project, "z")->parentId.has_value());

    // The unrecorded track's channel can be no destination.
    EXPECT_FALSE (trackById (project, "z")->destination.has_value());
    // One finding stands for the one skipped track and carries its name as the detail; the lost
    // destination of z adds nothing.
    EXPECT_EQ (project.importFindings, "[{\"code\":\"track_ohne_id\",\"detail\":\"Gap\"}]");
}

TEST (TrackReader, muteIsNormalisedOnTracksOnly)
{
    const auto project = readStructureText (
        track ("one", "", "<Mute value=\"1\"/>") + track ("zero", "", "<Mute value=\"0\"/>") +
        track ("word", "", "<Mute value=\"true\"/>") + track ("bare", "", "<Mute/>") + "<Track id=\"none\"/>" +
        "<Channel id=\"bus1\" role=\"effect\"><Mute value=\"1\"/></Channel>" +
        "<Channel id=\"bus0\" name=\"Return\" color=\"#aabbcc\"><Mute value=\"0\"/></Channel><Channel name=\"no "
        "id\"/>");

    // On tracks both "1" and "true" become "true" and "0" becomes "false", while a Mute without a
    // value stays unset like a missing Mute.
    EXPECT_EQ (trackById (project, "one")->muted, "true");
    EXPECT_EQ (trackById (project, "zero")->muted, "false");
    EXPECT_EQ (trackById (project, "word")->muted, "true");
    EXPECT_FALSE (trackById (project, "bare")->muted.has_value());
    EXPECT_FALSE (trackById (project, "none")->muted.has_value());

    // The channel without an id is dropped, and the empty findings at the end show that this isn't
    // reported, unlike a track without an id.
    ASSERT_EQ (channelIds (project), (std::vector<std::string>{"bus1", "bus0"}));
    // Channels keep the mute text as it was written, so "1" must not turn into "true" here.
    EXPECT_EQ (project.channels[0].muted, "1");
    EXPECT_EQ (project.channels[0].role, "effect");
    EXPECT_FALSE (project.channels[0].name.has_value());
    EXPECT_EQ (project.channels[1].muted, "0");
    EXPECT_EQ (project.channels[1].name, "Return");
    EXPECT_EQ (project.channels[1].color, "#aabbcc");
    EXPECT_EQ (project.importFindings, "[]");
}

TEST (TrackReader, volumeAndPanAcceptOnlyTheirUnitsAndRanges)
{
    struct Case
    {
        const char* channelBody;
        std::optional<std::string> volume;
        std::optional<std::string> pan;
    };

    // Decibels become a linear factor by 10^(dB/20): -6 gives 10^-0.3, about 0.501187. The
    // expected text is made with formatNumberPlain because the records hold text and are compared
    // exactly.
    const auto minusSixDecibel = formatNumberPlain (std::pow (10.0, -0.3));
    ASSERT_TRUE (minusSixDecibel.has_value());

    // 0 decibel gives 10^0 = 1. Linear volume may be 0 but not negative, and pan must lie within 0
    // to 1 with both ends allowed, so 1.2 and -0.01 are dropped. A missing, foreign or differently
    // capitalised unit gives no value, and of two Volume elements the first counts.
    const std::vector<Case> cases{
        {"<Volume unit=\"decibel\" value=\"0\"/><Pan unit=\"normalized\" value=\"0.5\"/>", "1", "0.5"},
        {"<Volume unit=\"decibel\" value=\"-6\"/><Pan unit=\"normalized\" value=\"0\"/>", minusSixDecibel, "0"},
        {"<Volume unit=\"linear\" value=\"0.25\"/><Pan unit=\"normalized\" value=\"1\"/>", "0.25", "1"},
        {"<Volume unit=\"linear\" value=\"0\"/><Pan unit=\"normalized\" value=\"1.2\"/>", "0", std::nullopt},
        {"<Volume unit=\"linear\" value=\"-0.1\"/><Pan unit=\"normalized\" value=\"-0.01\"/>", std::nullopt,
         std::nullopt},
        {"<Volume unit=\"percent\" value=\"50\"/><Pan unit=\"linear\" value=\"0.5\"/>", std::nullopt, std::nullopt},
        {"<Volume value=\"1\"/><Pan value=\"0.5\"/>", std::nullopt, std::nullopt},
        {"<Volume unit=\"linear\" value=\"loud\"/><Pan unit=\"normalized\"/>", std::nullopt, std::nullopt},
        {"<Volume unit=\"linear\" value=\"0.5\"/><Volume unit=\"linear\" value=\"0.7\"/>", "0.5", std::nullopt},
        {"<Volume unit=\"Decibel\" value=\"0\"/>", std::nullopt, std::nullopt},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.channelBody);
        // The same body is put on a track's channel and on a top-level channel, since both must
        // follow the same rules.
        const auto project =
            readStructureText (track ("t", "", c.channelBody) + "<Channel id=\"m\">" + c.channelBody + "</Channel>");

        ASSERT_EQ (project.tracks.size(), 1u);
        ASSERT_EQ (project.channels.size(), 1u);
        EXPECT_EQ (project.tracks[0].volume, c.volume);
        EXPECT_EQ (project.tracks[0].pan, c.pan);
        EXPECT_EQ (project.channels[0].volume, c.volume);
        EXPECT_EQ (project.channels[0].pan, c.pan);
    }

    // Parses the expected text back, because the table above only compares the reader with the
    // formatter and would miss an error that both share.
    EXPECT_NEAR (*parseNumberText (*minusSixDecibel), 0.501187, 1e-6);
}

TEST (TrackReader, anAutomatedParameterHasNoSingleValue)
{
    // The points target the id "vol", so the 0.5 written on Volume is no longer the one value of
    // the parameter. Pan has an id too, but nothing targets it, and it keeps its value.
    const auto project =
        readProjectText (projectXml ("<Structure>" +
                                     track ("t", "",
                                            "<Volume id=\"vol\" unit=\"linear\" value=\"0.5\"/><Pan id=\"pan\" "
                                            "unit=\"normalized\" value=\"0.5\"/>") +
                                     "</Structure><Arrangement><Lanes track=\"t\"><Points><Target parameter=\"vol\"/>"
                                     "<RealPoint time=\"0\" value=\"0.1\"/></Points></Lanes></Arrangement>"));

    ASSERT_EQ (project.tracks.size(), 1u);
    EXPECT_FALSE (project.tracks[0].volume.has_value());
    EXPECT_EQ (project.tracks[0].pan, "0.5");

    // The same rule on a node built by hand: unit and value stay unchanged, and the entry in
    // automationLeftOut alone takes the value away.
    DawNode volume;
    volume.name = "Volume";
    volume.attributes = {{"unit", "linear"}, {"value", "0.5"}};
    EXPECT_EQ (parameterValue (volume), 0.5);
    volume.automationLeftOut.push_back ("Automation Volume");
    EXPECT_FALSE (parameterValue (volume).has_value());
}

TEST (TrackReader, destinationsNameOneTrackOrTopLevelChannel)
{
    // A destination may name a track, a track's channel or a top-level channel. On t6 the track
    // and its own channel share one id, which does not disturb its route to m.
    const auto project =
        readStructureText (track ("t1", "id=\"c1\" destination=\"m\"") + track ("t2", "id=\"c2\" destination=\"c1\"") +
                           track ("t3", "id=\"c3\" destination=\"c3\"") + track ("t4", "destination=\"t2\"") +
                           track ("t5", "destination=\"nowhere\"") + track ("t6", "id=\"t6\" destination=\"m\"") +
                           "<Channel id=\"m\" role=\"master\"/><Channel id=\"fx\" destination=\"c6\"/>" +
                           "<Channel id=\"loop\" destination=\"loop\"/>");

    EXPECT_EQ (trackById (project, "t1")->destination, "m");
    // The file names c1, the channel of t1; the record names the track that owns the channel.
    EXPECT_EQ (trackById (project, "t2")->destination, "t1");
    // A channel that feeds itself loses its destination. This isn't counted as a circle, as the
    // empty findings below show.
    EXPECT_FALSE (trackById (project, "t3")->destination.has_value());
    EXPECT_EQ (trackById (project, "t4")->destination, "t2");
    EXPECT_FALSE (trackById (project, "t5")->destination.has_value());
    EXPECT_EQ (trackById (project, "t6")->destination, "m");

    ASSERT_EQ (channelIds (project), (std::vector<std::string>{"m", "fx", "loop"}));
    EXPECT_FALSE (project.channels[0].destination.has_value());
    EXPECT_FALSE (project.channels[1].destination.has_value()); // c6 is no channel id
    EXPECT_FALSE (project.channels[2].destination.has_value());
    EXPECT_EQ (project.importFindings, "[]");
}

TEST (TrackReader, sharedIdsMakeDestinationsAndChannelsDrop)
{
    // Id c belongs to the channels of both t1 and t2, so t3 can't tell which one is meant and gets
    // no destination.
    const auto project = readStructureText (
        track ("t1", "id=\"c\"") + track ("t2", "id=\"c\"") + track ("t3", "id=\"k\" destination=\"c\"") +
        track ("t4", "destination=\"t5\"") + track ("t5", "destination=\"k\"") +
        "<Channel id=\"t5\"/><Channel id=\"k\"/><Channel id=\"bus\" destination=\"t3\"/><Channel id=\"bus\"/>" +
        "<Channel id=\"keep\" destination=\"t1\"/>");

    // t5 is used by a track and a channel, k by a channel of t3 and a channel,
    // bus twice: none of them is unique, so those channels go.
    ASSERT_EQ (channelIds (project), (std::vector<std::string>{"keep"}));
    // The channel bus also pointed at a valid track, but its id occurs twice and both are gone;
    // keep has an id of its own and stays with its route.
    EXPECT_EQ (project.channels[0].destination, "t1");
    EXPECT_FALSE (trackById (project, "t3")->destination.has_value());
    EXPECT_FALSE (trackById (project, "t4")->destination.has_value());
    EXPECT_FALSE (trackById (project, "t5")->destination.has_value());
    // Only destinations and top-level channels suffer from shared ids; the tracks themselves all
    // remain.
    EXPECT_EQ (trackIds (project), (std::vector<std::string>{"t1", "t2", "t3", "t4", "t5"}));
}

TEST (TrackReader, destinationCirclesAreBrokenAndCounted)
{
    struct Case
    {
        const char* what;
        std::string structure;
        std::vector<std::pair<std::string, std::optional<std::string>>> destinations;
        std::string findings;
    };

    // Only members of the circle lose their destination, and the count is the number of members.
    // With a to b, b to c and c to b, the track a still leads to b, while b and c are cleared,
    // giving 2. In the third case the circle consists of one track and one channel, and both
    // count.
    const std::vector<Case> cases{
        {"two tracks feeding each other",
         track ("a", "destination=\"b\"") + track ("b", "destination=\"a\""),
         {{"a", std::nullopt}, {"b", std::nullopt}},
         "[{\"code\":\"spurziel_kreis\",\"detail\":\"\",\"count\":2}]"},
        {"a chain that ends in a circle",
         track ("a", "destination=\"b\"") + track ("b", "destination=\"c\"") + track ("c", "destination=\"b\""),
         {{"a", "b"}, {"b", std::nullopt}, {"c", std::nullopt}},
         "[{\"code\":\"spurziel_kreis\",\"detail\":\"\",\"count\":2}]"},
        {"a circle through a track's channel and a bus",
         track ("a", "id=\"ca\" destination=\"bus\"") + track ("d", "destination=\"bus\"") +
             "<Channel id=\"bus\" destination=\"ca\"/>",
         {{"a", std::nullopt}, {"d", "bus"}, {"bus", std::nullopt}},
         "[{\"code\":\"spurziel_kreis\",\"detail\":\"\",\"count\":2}]"},
        {"a plain chain",
         track ("a", "destination=\"b\"") + track ("b", "destination=\"c\"") + track ("c", ""),
         {{"a", "b"}, {"b", "c"}, {"c", std::nullopt}},
         "[]"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto project = readStructureText (c.structure);

        for (const auto& [id, destination] : c.destinations)
        {
            // An id that is no track must be the single top-level channel of the case, which here
            // applies to bus only.
            if (const auto* record = trackById (project, id))
            {
                EXPECT_EQ (record->destination, destination) << id;
                continue;
            }

            ASSERT_EQ (project.channels.size(), 1u);
            EXPECT_EQ (project.channels[0].destination, destination) << id;
        }

        EXPECT_EQ (project.importFindings, c.findings);
    }
}
