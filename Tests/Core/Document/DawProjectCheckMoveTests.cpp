// The check takes the document's attribute storage over: the checked nodes must
// still hold what the document said, in the rule's order, and whatever the check
// reads of an element after judging it (parameter automation, the transport
// tempo, the track in force, clip references) must still be there when it reads
// it. The cases also cover the attribute orders that cannot change hands whole.

#include "Core/Document/DawProjectCheck.h"
#include "Core/Formats/XmlLoader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using sarnik::DawNode;
using sarnik::XmlAttributes;
using sarnik::XmlNode;

namespace
{
using Texts = std::vector<std::string>;

// A failed parse is recorded without stopping the test, and the caller then gets an empty node.
// The message carries the first parser error, if there is one, and the whole text, so a mistyped
// document can be told from a wrong check.
XmlNode loadXml (std::string_view text)
{
    auto loaded = sarnik::parseXmlText (text);
    EXPECT_TRUE (loaded.root.has_value()) << (loaded.errors.empty() ? "" : loaded.errors.front()) << "\n" << text;
    return loaded.root.has_value() ? std::move (*loaded.root) : XmlNode();
}

// The Application element is put ahead of every body, so the cases only spell out what they are
// about.
std::string project (const std::string& body)
{
    return "<Project version=\"1.0\"><Application name=\"A\" version=\"1\"/>" + body + "</Project>";
}

/** The n-th node of that name in document order, or null. */
const DawNode* findNode (const DawNode& node, std::string_view name, int& n)
{
    // The name is compared first, so the count goes down on matching nodes only. With n at 1, the
    // first match lowers it to 0 and the second is returned, leaving n at -1; a further search
    // needs a fresh count.
    if (node.name == name && n-- == 0)
        return &node;

    // Depth first, with a node tested before its children. The one n is shared by reference
    // through the recursion, so matches in earlier branches count for later ones.
    for (const auto& child : node.children)
        if (const auto* found = findNode (child, name, n))
            return found;

    return nullptr;
}

// Has to stand above the documents that splice it in: they are built at start-up in the order they
// are written, and would otherwise read a string not yet constructed.
const std::string structure =
    "<Structure>"
    "<Track id=\"t1\" name=\"Lead\" color=\"#ff0000\" contentType=\"notes\" loaded=\"dropped\">"
    "<Channel id=\"c1\" role=\"regular\" destination=\"master\">"
    "<Volume id=\"vol1\" unit=\"linear\" value=\"0.8\"/><Pan id=\"pan1\" unit=\"normalized\" value=\"0.5\"/>"
    "<Mute value=\"1\"/><Devices><Vst3Plugin deviceName=\"Synth\" deviceID=\"x\" loaded=\"true\">"
    "<Enabled value=\"true\"/></Vst3Plugin></Devices></Channel></Track>"
    "<Channel id=\"master\" role=\"master\"/></Structure>";

const std::string inOrder =
    project ("<Transport><Tempo id=\"tempo\" unit=\"bpm\" value=\"120\"/>"
             "<TimeSignature numerator=\"4\" denominator=\"4\"/></Transport>" +
             structure +
             "<Arrangement><Lanes timeUnit=\"beats\"><Lanes track=\"t1\"><Clips>"
             "<Clip time=\"0\" duration=\"4\" name=\"a\"><Notes id=\"n1\">"
             "<Note time=\"0\" duration=\"1\" channel=\"0\" key=\"60\" vel=\"0.8\" rel=\"0.5\"/>"
             "<Note time=\"1.5\" duration=\"0.25\" key=\"+64\"/></Notes></Clip>"
             "</Clips></Lanes></Lanes></Arrangement>");

// The first clip and the note with key "abc" are the two parts expected to be dropped. The
// surviving clip and note carry their attributes in another order than the one expected back.
const std::string outOfOrder =
    project (structure + "<Arrangement><Lanes><Lanes track=\"t1\"><Clips>"
                         "<Clip name=\"b\" loaded=\"x\" duration=\"2\" time=\"1\" enable=\"yes\"/>"
                         "<Clip color=\"#00ff00\" time=\"3\"><Notes><Note key=\"61\" time=\"0\" duration=\"1\"/>"
                         "<Note time=\"0\" duration=\"1\" key=\"abc\"/></Notes></Clip>"
                         "</Clips></Lanes></Lanes></Arrangement>");

// The first Points element targets vol1, the id of the volume in the structure, and is taken out
// of the lanes as that volume's automation. The tempo curve stays at 90, the value the transport
// already gives, so nothing is reported as lost for it.
const std::string readAfterJudging =
    project ("<Transport><Tempo id=\"tempo\" unit=\"bpm\" value=\"90\"/></Transport>" + structure +
             "<Arrangement><Lanes timeUnit=\"beats\"><Lanes track=\"t1\">"
             "<Points unit=\"linear\"><Target parameter=\"vol1\"/><RealPoint time=\"0\" value=\"1\"/></Points>"
             "<Points unit=\"normalized\"><Target expression=\"channelPressure\" channel=\"0\"/>"
             "<RealPoint time=\"0\" value=\"0.5\"/></Points>"
             "<Clips><Clip time=\"0\" duration=\"4\" reference=\"other\"/></Clips></Lanes></Lanes>"
             "<TempoAutomation unit=\"bpm\"><RealPoint time=\"0\" value=\"90\"/>"
             "<RealPoint time=\"8\" value=\"90\"/></TempoAutomation>"
             "</Arrangement>");

const std::string lenientPoints =
    project ("<Arrangement><Lanes><Lanes><Clips><Clip time=\"0\"><Lanes>"
             "<Points unit=\"normalized\"><Target expression=\"channelController\" controller=\"1\"/>"
             "<RealPoint time=\"0\" value=\"x\" interpolation=\"curvy\"/></Points>"
             "</Lanes></Clip></Clips></Lanes></Lanes></Arrangement>");
} // namespace

TEST (DawProjectCheckMove, checkedNodesHoldWhatTheDocumentSaid)
{
    struct Case
    {
        const char* what;
        // A reference, so it must name a string that outlives the table, as the constants above
        // do; a temporary would dangle.
        const std::string& xml;
        const char* node;
        // Counted from 0 in the checked tree, not in the document: dropped elements and curves no
        // longer count. Clip 0 of the out-of-order document is therefore the one at time 3, and
        // Points 0 of the automation document is the channelPressure curve.
        int occurrence;
        XmlAttributes attributes;
        Texts leftOut;
        Texts automationLeftOut;
    };

    const std::vector<Case> cases{
        {"a note in rule order", inOrder, "Note", 0,
         {{"time", "0"}, {"duration", "1"}, {"channel", "0"}, {"key", "60"}, {"vel", "0.8"}, {"rel", "0.5"}}, {}, {}},
        {"an attribute the rule does not list is dropped", inOrder, "Track", 0,
         {{"id", "t1"}, {"name", "Lead"}, {"color", "#ff0000"}, {"contentType", "notes"}}, {}, {}},
        {"an unknown attribute between listed ones", inOrder, "Vst3Plugin", 0,
         {{"deviceName", "Synth"}, {"deviceID", "x"}}, {}, {}},
        {"a clip out of rule order", outOfOrder, "Clip", 0, {{"time", "3"}, {"color", "#00ff00"}}, {}, {}},
        {"a note out of rule order", outOfOrder, "Note", 0, {{"time", "0"}, {"duration", "1"}, {"key", "61"}}, {}, {}},
        {"the id of an automated volume, which the rule does not keep", readAfterJudging, "Volume", 0,
         {{"unit", "linear"}, {"value", "0.8"}}, {}, {"Automation Volume"}},
        {"a clip's reference, read after its children", readAfterJudging, "Clip", 0,
         {{"time", "0"}, {"duration", "4"}}, {"Clip verweist auf anderen Inhalt (reference)"}, {}},
        {"the track in force keeps a channel curve", readAfterJudging, "Points", 0,
         {{"unit", "normalized"}}, {}, {}},
        {"a tempo curve that repeats the transport tempo", readAfterJudging, "Project", 0, {{"version", "1.0"}}, {},
         {}},
        {"lenient points keep bad values", lenientPoints, "RealPoint", 0,
         {{"time", "0"}, {"value", "x"}, {"interpolation", "curvy"}}, {}, {}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The document is parsed anew for each case, because the check consumes the tree it is
        // given.
        const auto check = sarnik::validateDawProject (loadXml (c.xml), nullptr);
        // Has to stop the test here, since the project is dereferenced below and a check with
        // errors may hold none.
        ASSERT_TRUE (check.errors.empty()) << check.errors.front();
        // A copy, because the search counts it down and the case is const.
        int n = c.occurrence;
        const auto* node = findNode (*check.project, c.node, n);
        ASSERT_NE (node, nullptr);
        // The order of the attributes counts too, so a node that kept the document's order would
        // fail here.
        EXPECT_EQ (node->attributes, c.attributes);
        EXPECT_EQ (node->leftOut, c.leftOut);
        EXPECT_EQ (node->automationLeftOut, c.automationLeftOut);
    }

    // Of the clips and notes that break the rules, each is dropped on its own.
    const auto dropped = sarnik::validateDawProject (loadXml (outOfOrder), nullptr);
    EXPECT_EQ (dropped.partsLeftOut, 2);

    // The metadata is only read, and the check leaves it whole.
    const auto metadata = loadXml ("<MetaData><Title>Song</Title><Year>2024</Year></MetaData>");
    const auto withMetadata = sarnik::validateDawProject (loadXml (inOrder), &metadata);
    ASSERT_TRUE (withMetadata.metadata.has_value());
    // Of the two metadata elements only the title comes through; the year is not carried over.
    ASSERT_EQ (withMetadata.metadata->children.size(), 1u);
    EXPECT_EQ (withMetadata.metadata->children[0].text, "Song");
    // The caller's tree still has both elements, so the check copied from it and moved nothing
    // out.
    EXPECT_EQ (metadata.children.size(), 2u);
}

// The tree is built from the innermost elements outwards, each vector being filled before it is
// moved into its parent and not used again afterwards.
TEST (DawProjectCheckMove, handlesDocumentsThatReadersBuiltWithRepeatedAttributes)
{
    // The loader refuses repeated attribute names, but a reader's builder does not;
    // the first of a name counts, and such a list cannot change hands whole.
    using sarnik::makeXmlNode;

    std::vector<XmlNode> notes;
    // The first key, 60, is valid and counts; the "x" behind it neither replaces it nor gets the
    // note dropped.
    notes.push_back (makeXmlNode ("Note", {{"time", "0"}, {"duration", "1"}, {"key", "60"}, {"key", "x"}}, {}));
    // Here the first time is the bad one, so the note goes although a valid time follows. It is
    // the one part left out below.
    notes.push_back (makeXmlNode ("Note", {{"time", "bad"}, {"time", "1"}, {"duration", "1"}, {"key", "62"}}, {}));
    // No repeats, but vel comes first; it is expected back behind the key.
    notes.push_back (makeXmlNode ("Note", {{"vel", "0.5"}, {"time", "2"}, {"duration", "1"}, {"key", "64"}}, {}));

    std::vector<XmlNode> clipChildren;
    clipChildren.push_back (makeXmlNode ("Notes", {{"id", "n1"}}, std::move (notes)));
    std::vector<XmlNode> clips;
    clips.push_back (makeXmlNode ("Clip", {{"time", "0"}, {"time", "9"}}, std::move (clipChildren)));
    std::vector<XmlNode> clipsElements;
    clipsElements.push_back (makeXmlNode ("Clips", {{"track", "t1"}}, std::move (clips)));
    std::vector<XmlNode> lanes;
    lanes.push_back (makeXmlNode ("Lanes", {}, std::move (clipsElements)));

    std::vector<XmlNode> tracks;
    // The Clips element above names t1, the first of the two ids, and the check is expected to end
    // without errors.
    tracks.push_back (makeXmlNode ("Track", {{"id", "t1"}, {"id", "t2"}}, {}));

    std::vector<XmlNode> top;
    top.push_back (makeXmlNode ("Application", {{"name", "A"}, {"version", "1"}}, {}));
    top.push_back (makeXmlNode ("Structure", {}, std::move (tracks)));
    top.push_back (makeXmlNode ("Arrangement", {}, std::move (lanes)));

    const auto check =
        sarnik::validateDawProject (makeXmlNode ("Project", {{"version", "1.0"}}, std::move (top)), nullptr);
    ASSERT_TRUE (check.errors.empty()) << check.errors.front();
    EXPECT_EQ (check.partsLeftOut, 1);

    struct Case
    {
        const char* node;
        int occurrence;
        XmlAttributes attributes;
    };

    // Note 1 is the third note built, at time 2, because the second was dropped. The repeated time
    // of the clip and id of the track leave just their first value.
    const std::vector<Case> cases{
        {"Track", 0, {{"id", "t1"}}},
        {"Clip", 0, {{"time", "0"}}},
        {"Note", 0, {{"time", "0"}, {"duration", "1"}, {"key", "60"}}},
        {"Note", 1, {{"time", "2"}, {"duration", "1"}, {"key", "64"}, {"vel", "0.5"}}},
    };

    for (const auto& c : cases)
    {
        int n = c.occurrence;
        const auto* node = findNode (*check.project, c.node, n);
        ASSERT_NE (node, nullptr) << c.node << " " << c.occurrence;
        EXPECT_EQ (node->attributes, c.attributes) << c.node << " " << c.occurrence;
    }
}
