/*
 * Feeds small DAWproject texts to the project checker and compares its error texts, counters and
 * remaining nodes exactly. A text is parsed into an XmlNode, which goes into validateDawProject
 * with or without metadata, or straight into checkDawElement with a DawCheckState held by the
 * test. The tests separate two outcomes: errors, which leave the result without project and
 * metadata, and broken parts, which are dropped and counted while the project is still delivered.
 * As the project is an optional, tests that dereference it first assert that the error list is
 * empty. Error order is compared too, so a new check in the checker can move expectations here.
 */
#include "Core/Document/DawProjectCheck.h"
#include "Core/Formats/XmlLoader.h"

#include <gtest/gtest.h>

using sarnik::DawDocumentCheck;
using sarnik::DawNode;
using sarnik::XmlNode;

namespace
{
using Texts = std::vector<std::string>;

// A text that does not parse marks the test as failed, but the test runs on with an empty node.
// ASSERT_TRUE cannot be used here, since it returns without a value and this helper must return an
// XmlNode.
XmlNode loadXml (std::string_view text)
{
    // Not const, so that the root can be moved out below instead of copied.
    auto loaded = sarnik::parseXmlText (text);
    // The error list is tested before front() is read, because front() on an empty vector is
    // undefined.
    EXPECT_TRUE (loaded.root.has_value()) << (loaded.errors.empty() ? "" : loaded.errors.front()) << "\n" << text;
    return loaded.root.has_value() ? std::move (*loaded.root) : XmlNode();
}

// Has both attributes the checker asks for, name and version, so that a project built around it
// brings no error of its own into a test.
const std::string application = "<Application name=\"A\" version=\"1\"/>";

/** A Project with its Application and the given children. */
std::string project (const std::string& body)
{
    return "<Project version=\"1.0\">" + application + body + "</Project>";
}

// Without metadataXml the checker gets a null pointer, and the result then holds no metadata even
// when the project passes.
DawDocumentCheck check (const std::string& projectXml, const char* metadataXml = nullptr)
{
    if (metadataXml == nullptr)
        return sarnik::validateDawProject (loadXml (projectXml), nullptr);

    // Kept in a local because the checker receives its address; the project tree is handed over as
    // a temporary instead.
    const auto metadata = loadXml (metadataXml);
    return sarnik::validateDawProject (loadXml (projectXml), &metadata);
}

// Searches depth first and tests the node before its children, so with nested Lanes the outer one
// is found. The pointer leads into the tree passed in, so the check result must be kept alive in a
// local while it is used.
const DawNode* findNode (const DawNode& node, std::string_view name)
{
    if (node.name == name)
        return &node;

    for (const auto& child : node.children)
        if (const auto* found = findNode (child, name))
            return found;

    return nullptr;
}

// Counts the node itself and every level below it, so 0 means that the name is nowhere in the
// tree.
int countNodes (const DawNode& node, std::string_view name)
{
    int count = node.name == name ? 1 : 0;

    for (const auto& child : node.children)
        count += countNodes (child, name);

    return count;
}

// Used as the message of failed assertions. It must cope with an empty list, as front() may not be
// called on one.
std::string firstError (const DawDocumentCheck& result)
{
    return result.errors.empty() ? std::string() : result.errors.front();
}

// Supplies one known track, so that track="t1" resolves while names such as "t2" or "gone" do not.
const std::string trackT1 = "<Structure><Track id=\"t1\"/></Structure>";
} // namespace

// Each case compares the whole error vector, so an extra, missing or reordered error fails as well
// as a changed text.
TEST (DawProjectCheck, documentsThatBreakTheRulesGiveTheirExactErrors)
{
    struct Case
    {
        const char* what;
        std::string xml;
        Texts errors;
    };

    // Some cases depend on order or place. 2147483648 is one above the largest xs:int, 2147483647;
    // its numerator error comes first although denominator is written first. Two clips in a
    // ClipSlot are an error under Warps, but inside a Scene the error disappears with the dropped
    // scene. In the last case the Track error precedes the Lanes error although the Arrangement is
    // written first, because track references are reported after the tree.
    const std::vector<Case> cases{
        {"lower-case root", "<project version=\"1\"/>", {"root is <project>; expected <Project>"}},
        {"no Application",
         "<Project version=\"1\"/>",
         {"<Project>: found <Application> 0 times; expected exactly once"}},
        {"two Applications",
         "<Project version=\"1\">" + application + application + "</Project>",
         {"<Project>: found <Application> 2 times; expected exactly once"}},
        {"two Transports",
         project ("<Transport/><Transport/>"),
         {"<Project>: found <Transport> 2 times; allowed at most once"}},
        {"missing version and name",
         "<Project><Application version=\"1\"/></Project>",
         {"<Project>: required attribute version is missing", "<Application>: required attribute name is missing"}},
        {"text in an element",
         project ("<Structure><Track id=\"a\">ab c</Track></Structure>"),
         {"<Track>: text is not allowed by the schema"}},
        {"bad id",
         project ("<Structure><Track id=\"1a\"/></Structure>"),
         {"<Track>: id=\"1a\" is not an id made of ASCII letters, digits, dot, hyphen, underscore"}},
        {"attribute errors in rule order",
         project ("<Transport><TimeSignature denominator=\"x\" numerator=\"2147483648\"/></Transport>"),
         {"<TimeSignature>: numerator=\"2147483648\" is outside xs:int",
          "<TimeSignature>: denominator=\"x\" is not an integer in xs:int form"}},
        {"two tracks with one id",
         project ("<Structure><Track id=\"a\"/><Track id=\"a\"/></Structure>"),
         {"<Track>: duplicate id=\"a\", first used in <Track>"}},
        {"tempo id used by a track",
         project ("<Transport><Tempo id=\"x\" unit=\"bpm\"/></Transport>"
                  "<Structure><Track id=\"x\"/></Structure>"),
         {"<Track>: duplicate id=\"x\", first used in <Tempo>"}},
        {"lanes of an unknown track with content",
         project (trackT1 + "<Arrangement><Lanes track=\"t2\"><Clips><Clip time=\"0\"><Notes/></Clip></Clips>"
                            "</Lanes></Arrangement>"),
         {"<Lanes>: track=\"t2\" does not refer to a track"}},
        {"warps without content",
         project ("<Arrangement><Lanes><Warps contentTimeUnit=\"seconds\">"
                  "<Warp time=\"0\" contentTime=\"0\"/></Warps></Lanes></Arrangement>"),
         {"<Warps>: found 0 contents; allowed 1 through 1"}},
        {"audio without file",
         project ("<Arrangement><Lanes><Audio duration=\"1\" channels=\"2\" "
                  "sampleRate=\"44100\"/></Lanes></Arrangement>"),
         {"<Audio>: found <File> 0 times; expected exactly once"}},
        {"clip slot with two clips",
         project ("<Arrangement><Lanes><Warps contentTimeUnit=\"beats\"><ClipSlot><Clip time=\"0\"/>"
                  "<Clip time=\"1\"/></ClipSlot><Warp time=\"0\" contentTime=\"0\"/></Warps></Lanes></Arrangement>"),
         {"<ClipSlot>: found <Clip> 2 times; allowed at most once"}},
        {"clip slot errors inside a scene go with the scene",
         project ("<Scenes><Scene><ClipSlot><Clip time=\"0\"/><Clip time=\"1\"/></ClipSlot></Scene></Scenes>"),
         {}},
        {"errors of the tree, then track references, then metadata",
         project ("<Arrangement><Lanes track=\"nope\"/></Arrangement><Structure><Track id=\"9\"/></Structure>"),
         {"<Track>: id=\"9\" is not an id made of ASCII letters, digits, dot, hyphen, underscore",
          "<Lanes>: track=\"nope\" does not refer to a track"}},
    };

    for (const auto& c : cases)
    {
        // The cases share the assertions below, so the trace is what tells which of them failed.
        SCOPED_TRACE (c.what);
        const auto result = check (c.xml);
        EXPECT_EQ (result.errors, c.errors);
        // The two numbers agree because no case here reaches more than twenty errors; beyond that
        // the list is cut and gets a closing line.
        EXPECT_EQ (result.errorCount, static_cast<std::int32_t> (c.errors.size()));

        // One error is enough to withhold both trees. The scene case has none, so its project is
        // delivered although the scene was dropped.
        if (c.errors.empty())
            EXPECT_TRUE (result.project.has_value());
        else
            EXPECT_FALSE (result.project.has_value() || result.metadata.has_value());
    }
}

TEST (DawProjectCheck, errorListStopsAtTwentyAndCountsTheOnesLeftOut)
{
    // Ids are the plain numbers from 0 to count - 1. An id may not begin with a digit, so each
    // track gives exactly one error and count is also the expected number of errors.
    const auto tracks = [] (int count)
    {
        std::string body = "<Structure>";

        for (int i = 0; i < count; ++i)
            body += "<Track id=\"" + std::to_string (i) + "\"/>";

        return project (body + "</Structure>");
    };

    const auto twentyFive = check (tracks (25));
    // 25 errors become 20 texts plus one closing line, 21 entries. This is an ASSERT because the
    // lines below read up to index 20.
    ASSERT_EQ (twentyFive.errors.size(), 21u);
    EXPECT_EQ (twentyFive.errors[0],
               "<Track>: id=\"0\" is not an id made of ASCII letters, digits, dot, hyphen, underscore");
    EXPECT_EQ (twentyFive.errors[19],
               "<Track>: id=\"19\" is not an id made of ASCII letters, digits, dot, hyphen, underscore");
    EXPECT_EQ (twentyFive.errors[20], "and 5 more");
    // Counts the errors found, not the entries in the list, so it stays 25 while the list holds
    // 21.
    EXPECT_EQ (twentyFive.errorCount, 25);

    const auto twenty = check (tracks (20));
    // Exactly twenty still fit: the last entry is a real error and no closing line is added.
    ASSERT_EQ (twenty.errors.size(), 20u);
    EXPECT_EQ (twenty.errors.back(),
               "<Track>: id=\"19\" is not an id made of ASCII letters, digits, dot, hyphen, underscore");
    EXPECT_EQ (twenty.errorCount, 20);

    const auto twentyOne = check (tracks (21));
    // 21 errors give 21 entries, the same size as for 25, so only the closing line and errorCount
    // tell the two apart.
    ASSERT_EQ (twentyOne.errors.size(), 21u);
    EXPECT_EQ (twentyOne.errors.back(), "and 1 more");
    EXPECT_EQ (twentyOne.errorCount, 21);

    // Lower bound: an empty Structure is accepted and gives neither an error nor a closing line.
    const auto none = check (tracks (0));
    EXPECT_TRUE (none.errors.empty());
    EXPECT_EQ (none.errorCount, 0);
}

TEST (DawProjectCheck, brokenClipsNotesAndMarkersAreLeftOutAndCounted)
{
    // The first clip fails because "abc" is not a number; the second one shows that its neighbour
    // is unaffected.
    const auto badClip = check (project ("<Arrangement><Lanes><Clips><Clip time=\"abc\"/><Clip time=\"1\" name=\"ok\"/>"
                                         "</Clips></Lanes></Arrangement>"));
    ASSERT_TRUE (badClip.errors.empty()) << firstError (badClip);
    EXPECT_EQ (badClip.partsLeftOut, 1);
    // Dropping a part does not clear this flag.
    EXPECT_TRUE (badClip.complete);
    // The number of dropped parts is also written onto the project's root node, so it travels with
    // the tree.
    EXPECT_EQ (badClip.project->automationLeftOut, (Texts{"DAWproject-Teil: 1"}));
    const auto* clips = findNode (*badClip.project, "Clips");
    ASSERT_NE (clips, nullptr);
    ASSERT_EQ (clips->children.size(), 1u);
    EXPECT_EQ (clips->children[0].attributes, (sarnik::XmlAttributes{{"time", "1"}, {"name", "ok"}}));

    // key takes an integer, so "C4" breaks the first note. Only that note goes: the clip around it
    // and the note with key 60 remain.
    const auto badNote = check (project ("<Arrangement><Lanes><Clips><Clip time=\"0\"><Notes>"
                                         "<Note time=\"0\" duration=\"1\" key=\"C4\"/>"
                                         "<Note time=\"1\" duration=\"1\" key=\"60\"/></Notes></Clip></Clips>"
                                         "</Lanes></Arrangement>"));
    ASSERT_TRUE (badNote.errors.empty()) << firstError (badNote);
    EXPECT_EQ (badNote.partsLeftOut, 1);
    EXPECT_EQ (countNodes (*badNote.project, "Clip"), 1);
    EXPECT_EQ (countNodes (*badNote.project, "Note"), 1);

    // The errors of nested elements go with the dropped clip; two contents break the clip itself.
    const auto nested =
        check (project ("<Arrangement><Lanes><Clips>"
                        "<Clip time=\"0\"><Notes id=\"9\"/></Clip>"
                        "<Clip time=\"0\"><Notes/><Audio duration=\"1\" channels=\"2\" sampleRate=\"1\">"
                        "<File path=\"a.wav\"/></Audio></Clip>"
                        "<Clip time=\"0\"><Notes><Note time=\"0\" duration=\"1\"/></Notes></Clip>"
                        "</Clips><markers><Marker/><Marker time=\"2\"/></markers></Lanes>"
                        "</Arrangement>"));
    ASSERT_TRUE (nested.errors.empty()) << firstError (nested);
    // In document order: the first clip falls because its Notes has an id beginning with a digit,
    // the second because it holds Notes and Audio, the third loses a note without a key, and the
    // first marker has no time.
    EXPECT_EQ (nested.partsLeftOut, 4); // two clips, a note and a marker; the third clip keeps itself
    EXPECT_EQ (countNodes (*nested.project, "Clip"), 1);
    // The remaining clip is the third one, which now holds an empty Notes.
    EXPECT_EQ (countNodes (*nested.project, "Note"), 0);
    EXPECT_EQ (countNodes (*nested.project, "Marker"), 1);
    EXPECT_EQ (nested.project->automationLeftOut, (Texts{"DAWproject-Teil: 4"}));
}

TEST (DawProjectCheck, checkingADroppedElementDirectlyTakesItsErrorsBack)
{
    // One state serves all three calls below, so its errors and counters add up and later
    // expectations build on earlier ones.
    sarnik::DawCheckState state;
    auto clip = loadXml ("<Clip time=\"0\"><Notes/><Audio duration=\"1\" channels=\"2\" sampleRate=\"1\">"
                         "<File path=\"a\"/></Audio></Clip>");
    // A dropped element comes back as an empty optional, which is how the caller learns not to
    // attach it.
    EXPECT_FALSE (sarnik::checkDawElement (std::move (clip), state).has_value());
    // The empty list matters for the next call too: its exact comparison would fail if the clip
    // had left an error behind.
    EXPECT_TRUE (state.errors.empty());
    EXPECT_EQ (state.partsLeftOut, 1);

    // The same content count on an element that is not dropped stays an error.
    auto warps = loadXml ("<Warps contentTimeUnit=\"beats\"><Notes/><Notes/><Warp time=\"0\" contentTime=\"0\"/>"
                          "</Warps>");
    // The element is returned in spite of its error. For parts that may not be dropped, the error
    // in the state refuses the document, not the missing return value.
    ASSERT_TRUE (sarnik::checkDawElement (std::move (warps), state).has_value());
    EXPECT_EQ (state.errors, (Texts{"<Warps>: found 2 contents; allowed 1 through 1"}));

    // An element name without a schema rule gives both an empty result and an error. The Warps
    // error is still in the list, so only the last entry is compared.
    EXPECT_FALSE (sarnik::checkDawElement (loadXml ("<Foo/>"), state).has_value());
    EXPECT_EQ (state.errors.back(), "<Foo>: no reader rule");
}

TEST (DawProjectCheck, sceneSharingAnIdWithATrackIsLeftOutAndTheImportGoesOn)
{
    // A duplicate id inside a scene drops only that scene, like any other broken scene.
    const auto result = check (project ("<Structure><Track id=\"a\"/></Structure>"
                                        "<Scenes><Scene id=\"a\" name=\"dup\"><Lanes/></Scene>"
                                        "<Scene id=\"s2\" name=\"ok\"><Lanes/></Scene></Scenes>"));

    ASSERT_TRUE (result.errors.empty()) << firstError (result);
    // The count is checked beside the list, since a duplicate id that was taken back must not
    // remain in either.
    EXPECT_EQ (result.errorCount, 0);
    // The track comes first in the document and already holds "a" when the scene is checked, so it
    // is the scene that is dropped.
    EXPECT_EQ (result.partsLeftOut, 1);
    EXPECT_TRUE (result.complete);
    EXPECT_EQ (result.project->automationLeftOut, (Texts{"DAWproject-Teil: 1"}));
    const auto* scenes = findNode (*result.project, "Scenes");
    ASSERT_NE (scenes, nullptr);
    ASSERT_EQ (scenes->children.size(), 1u);
    EXPECT_EQ (scenes->children[0].attributes, (sarnik::XmlAttributes{{"id", "s2"}, {"name", "ok"}}));
    // A scene dropped for a broken id is counted in partsLeftOut and not noted here. Scenes
    // without exactly one content are treated the other way round: noted on Scenes, but not
    // counted.
    EXPECT_TRUE (scenes->leftOut.empty());

    // Two tracks with one id stay fatal: tracks are not parts that may be left out.
    const auto tracks = check (project ("<Structure><Track id=\"a\"/><Track id=\"a\"/></Structure>"));
    EXPECT_EQ (tracks.errors, (Texts{"<Track>: duplicate id=\"a\", first used in <Track>"}));
}

TEST (DawProjectCheck, contentTheReaderCannotTakeOverIsNamedOnTheParent)
{
    // One document collects many kinds of content that are left out without an error. Their notes
    // land on the nearest kept parent, so each assertion below looks at a different node.
    const auto result = check (project (
        "<Transport><Tempo unit=\"bpm\" value=\"120\"/><Track id=\"x\"/><Foo/></Transport>"
        "<Structure><Track id=\"t1\" comment=\"c\" loaded=\"true\" contentType=\"notes\" name=\"Lead\"><Channel id=\"t1\"/></Track>"
        "<Scene id=\"lost\"/></Structure>"
        "<Scenes><Scene id=\"s1\"/><Scene/><Scene id=\"s3\"><Lanes/><Notes/></Scene></Scenes>"
        "<Arrangement><Lanes track=\"t1\"><ClipSlot id=\"slot\"/><Video/>"
        "<Clips><Clip time=\"0\" reference=\"other\"><Video/></Clip><Clip time=\"1\"><Timeline/></Clip></Clips>"
        "</Lanes></Arrangement>"));

    ASSERT_TRUE (result.errors.empty()) << firstError (result);
    // Notes in leftOut are separate from this counter, which stays 0 although much was left out.
    EXPECT_EQ (result.partsLeftOut, 0);
    const auto& p = *result.project;

    const auto* transport = findNode (p, "Transport");
    ASSERT_NE (transport, nullptr);
    // Notes follow document order. Track has a rule of its own but is not allowed under Transport,
    // so it is noted just like the unknown Foo.
    EXPECT_EQ (transport->leftOut, (Texts{"Inhalt <Track>", "Inhalt <Foo>"}));
    ASSERT_EQ (transport->children.size(), 1u);

    const auto* track = findNode (p, "Track");
    ASSERT_NE (track, nullptr);
    // Attributes come out in the order of the rule, not of the text: comment is written second and
    // ends up last. loaded disappears without a note.
    EXPECT_EQ (track->attributes, (sarnik::XmlAttributes{{"id", "t1"}, {"name", "Lead"}, {"contentType", "notes"}, {"comment", "c"}}));
    EXPECT_EQ (countNodes (p, "Channel"), 1); // a channel may share its track's id
    EXPECT_EQ (countNodes (p, "Scene"), 0);   // under Structure silently; under Scenes noted

    const auto* scenes = findNode (p, "Scenes");
    ASSERT_NE (scenes, nullptr);
    // A scene needs exactly one content. s1 and the scene without id have none, which leaves the
    // text after "id=" empty, and s3 has two, Lanes and Notes.
    EXPECT_EQ (scenes->leftOut, (Texts{"Szene nicht nach Schema, id=s1",
                                       "Szene nicht nach Schema, id=", "Szene nicht nach Schema, id=s3"}));

    const auto* lanes = findNode (p, "Lanes");
    ASSERT_NE (lanes, nullptr);
    // A ClipSlot directly under Lanes has its own wording, different from the one for content such
    // as Video.
    EXPECT_EQ (lanes->leftOut, (Texts{"<ClipSlot> in <Lanes>", "Inhalt <Video>"}));

    // Guards the two index accesses below.
    ASSERT_EQ (countNodes (p, "Clip"), 2);
    const auto* clips = findNode (p, "Clips");
    // The note about dropped content comes before the one about the reference attribute, and
    // neither costs the clip itself.
    EXPECT_EQ (clips->children[0].leftOut, (Texts{"Inhalt <Video>", "Clip verweist auf anderen Inhalt (reference)"}));
    EXPECT_TRUE (clips->children[0].children.empty());
    EXPECT_EQ (clips->children[1].leftOut, (Texts{"Inhalt <Timeline>"}));

    // A clip with Video beside another content has two contents and is left out.
    const auto twoContents = check (project ("<Arrangement><Lanes><Clips><Clip time=\"0\"><Video/><Notes/></Clip>"
                                             "</Clips></Lanes></Arrangement>"));
    // Video counts towards the limit although it is not kept: Video and Notes make two contents,
    // one more than a clip may hold.
    ASSERT_TRUE (twoContents.errors.empty());
    EXPECT_EQ (twoContents.partsLeftOut, 1);
}

TEST (DawProjectCheck, lanesOfAnUnknownTrackHoldingOnlyEmptyClipsAreDroppedSilently)
{
    // The outer Lanes holds three inner ones: one for the known track t1, one for "gone" with
    // empty clips only, and one for "gone2" with nothing inside.
    const auto result = check (project (trackT1 + "<Arrangement><Lanes track=\"t1\"><Lanes track=\"t1\"/>"
                                                  "<Lanes track=\"gone\"><Clips><Clip time=\"0\"/><Clip time=\"1\"/>"
                                                  "</Clips><Clips/></Lanes><Lanes track=\"gone2\"/></Lanes>"
                                                  "</Arrangement>"));
    ASSERT_TRUE (result.errors.empty()) << firstError (result);
    const auto* outer = findNode (*result.project, "Lanes");
    ASSERT_NE (outer, nullptr);
    // Of the three only the one for t1 remains. Being empty is therefore not enough to be dropped;
    // the track must be unknown as well.
    ASSERT_EQ (outer->children.size(), 1u);
    EXPECT_EQ (outer->children[0].attributes, (sarnik::XmlAttributes{{"track", "t1"}}));
    EXPECT_TRUE (outer->leftOut.empty());

    // Anything else in such lanes keeps them, and their track becomes an error.
    const auto withNotes = check (project (trackT1 + "<Arrangement><Lanes track=\"gone\"><Clips>"
                                                     "<Clip time=\"0\"><Notes/></Clip></Clips></Lanes></Arrangement>"));
    // A single Notes inside the clip is enough to keep the lanes, so the unresolved reference now
    // counts.
    EXPECT_EQ (withNotes.errors, (Texts{"<Lanes>: track=\"gone\" does not refer to a track"}));
}

TEST (DawProjectCheck, whitespaceTextPassesAndOtherTextGivesOneError)
{
    // Application is child 0 of the project, so children[1] is the Structure and its children[0]
    // the Track.
    auto root = loadXml (project ("<Structure><Track id=\"a\"/></Structure>"));
    // The text is set on the tree directly, so the test does not depend on how the parser treats
    // white space.
    root.children[1].children[0].text = " \t\r\n ";
    // Passes a copy, because the same tree is changed and checked once more below.
    EXPECT_TRUE (sarnik::validateDawProject (sarnik::XmlNode (root), nullptr).errors.empty());

    // Two separate words inside white space still give one error for the element, not one for each
    // word.
    root.children[1].children[0].text = " x y ";
    EXPECT_EQ (sarnik::validateDawProject (std::move (root), nullptr).errors,
               (Texts{"<Track>: text is not allowed by the schema"}));
}

TEST (DawProjectCheck, volumeAimedAtByATargetCarriesItsAutomationEvenWhenTheCurveIsDropped)
{
    const auto result = check (
        project ("<Structure><Track id=\"t1\"><Channel><Volume id=\"vol1\" value=\"1\"/><Pan id=\"pan1\"/></Channel>"
                 "</Track></Structure><Arrangement><Lanes><Clips><Clip time=\"abc\"><Points><Target "
                 "parameter=\"vol1\"/></Points></Clip></Clips>"
                 "</Lanes></Arrangement>"));

    ASSERT_TRUE (result.errors.empty()) << firstError (result);
    const auto* volume = findNode (*result.project, "Volume");
    ASSERT_NE (volume, nullptr);
    // The clip with the broken time takes its Points and Target with it, yet the aim at vol1 is
    // still recorded. The user's volume automation would otherwise vanish without a note on
    // Volume.
    EXPECT_EQ (volume->automationLeftOut, (Texts{"Automation Volume"}));
    EXPECT_EQ (volume->attributes, (sarnik::XmlAttributes{{"value", "1"}})); // Volume keeps no id
    // Pan has an id too, but no Target names it, so having an id alone does not cause a note.
    EXPECT_TRUE (findNode (*result.project, "Pan")->automationLeftOut.empty());
    // The broken clip counts as one part; the curve inside it is not counted again.
    EXPECT_EQ (result.partsLeftOut, 1);
}

TEST (DawProjectCheck, metadataKeepsItsTextsAndReportsRepeatsAndChildren)
{
    const auto result = check (project (""), "<MetaData x=\"1\"><Year>2020</Year><Title>Song</Title>"
                                             "<Artist>Me</Artist><Comment>Hi &amp; bye</Comment></MetaData>");
    ASSERT_TRUE (result.errors.empty()) << firstError (result);
    ASSERT_TRUE (result.metadata.has_value());
    const auto& metadata = *result.metadata;
    EXPECT_EQ (metadata.name, "MetaData");
    EXPECT_TRUE (metadata.attributes.empty());
    // Year and the attribute x are left out without an error, which leaves Title, Artist and
    // Comment in document order.
    ASSERT_EQ (metadata.children.size(), 3u);
    EXPECT_EQ (metadata.children[0].name, "Title");
    EXPECT_EQ (metadata.children[0].text, "Song");
    EXPECT_EQ (metadata.children[2].text, "Hi & bye");

    EXPECT_FALSE (check (project ("")).metadata.has_value());

    struct Case
    {
        const char* xml;
        Texts errors;
    };

    // The root name is compared with its case, so Metadata is refused. Each Title after the first
    // gives an error of its own, so three titles give two equal texts.
    const std::vector<Case> cases{
        {"<Metadata/>", {"metadata.xml: root is <Metadata>; expected <MetaData>"}},
        {"<MetaData><Title>a</Title><Title>b</Title><Title>c</Title></MetaData>",
         {"metadata.xml: <Title> appears more than once", "metadata.xml: <Title> appears more than once"}},
        {"<MetaData><Genre><b>x</b></Genre></MetaData>",
         {"metadata.xml: <Genre> has child elements; expected text only"}},
    };

    for (const auto& c : cases)
    {
        const auto broken = check (project (""), c.xml);
        EXPECT_EQ (broken.errors, c.errors) << c.xml;
        // The project is valid in these cases, yet a metadata error withholds it as well.
        EXPECT_FALSE (broken.project.has_value() || broken.metadata.has_value()) << c.xml;
    }

    // Metadata errors come after those of the project tree.
    const auto both = check (project ("<Structure><Track id=\"-\"/></Structure>"), "<Meta/>");
    // One error comes from the track id "-" and one from the metadata root; the size is asserted
    // because index 1 is read next.
    ASSERT_EQ (both.errors.size(), 2u);
    EXPECT_EQ (both.errors[1], "metadata.xml: root is <Meta>; expected <MetaData>");
}

TEST (DawProjectCheck, recursionStateIsBackAtItsStartAfterTheCheck)
{
    // The second clip has a broken time and is dropped, so the state must also be restored on that
    // path and not only after a clip that passes.
    auto root = loadXml (project (trackT1 + "<Arrangement><Lanes track=\"t1\"><Clips><Clip time=\"0\"><Notes>"
                                            "<Note time=\"0\" duration=\"1\" key=\"1\"/></Notes></Clip>"
                                            "<Clip time=\"x\"><Notes/></Clip></Clips></Lanes></Arrangement>"));
    sarnik::DawCheckState state;
    ASSERT_TRUE (sarnik::checkDawElement (std::move (root), state).has_value());
    // These four values describe the place in the tree during the descent. If one kept its value,
    // elements checked later with the same state would be judged as if they lay inside a note,
    // clip, arrangement or track.
    EXPECT_EQ (state.noteDepth, 0);
    EXPECT_EQ (state.clipDepth, 0);
    EXPECT_FALSE (state.insideArrangement);
    EXPECT_TRUE (state.currentTrack.empty());
    // Ids and references, in contrast, must outlast the descent, since references are compared
    // with the known tracks after the tree.
    EXPECT_TRUE (state.trackIds.contains ("t1"));
    EXPECT_EQ (state.trackReferences.size(), 1u);
    // The pair holds the track id referred to and the element naming it, the two pieces that an
    // unresolved-track error shows.
    EXPECT_EQ (state.trackReferences[0], (std::pair<std::string, std::string>{"t1", "<Lanes>"}));
}
