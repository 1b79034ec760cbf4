// The check that takes the document's attribute storage over must give exactly
// what the copying check gives: the same trees, errors and counts. The documents
// cover the places where the check still reads an element's attributes after
// judging them (parameter automation, the transport tempo, the track in force,
// clip references) and the attribute orders that cannot change hands whole.

#include "Core/Document/DawProjectCheck.h"
#include "Core/Document/DawTreeDifference.h"
#include "Core/Formats/XmlLoader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using sarnik::DawDocumentCheck;
using sarnik::DawNode;
using sarnik::XmlNode;

namespace
{
XmlNode loadXml (std::string_view text)
{
    auto loaded = sarnik::parseXmlText (text);
    EXPECT_TRUE (loaded.root.has_value()) << (loaded.errors.empty() ? "" : loaded.errors.front()) << "\n" << text;
    return loaded.root.has_value() ? std::move (*loaded.root) : XmlNode();
}

std::string project (const std::string& body)
{
    return "<Project version=\"1.0\"><Application name=\"A\" version=\"1\"/>" + body + "</Project>";
}

using sarnik::test::treeDifference;

std::string difference (const std::optional<DawNode>& a, const std::optional<DawNode>& b)
{
    if (a.has_value() != b.has_value())
        return "one tree is missing";

    return a.has_value() ? treeDifference (*a, *b) : std::string();
}

void expectSameCheck (const XmlNode& document, const XmlNode* metadata, const char* what)
{
    const auto copied = sarnik::validateDawProject (document, metadata);

    XmlNode consumed = document;
    const auto moved = sarnik::validateDawProject (std::move (consumed), metadata);

    EXPECT_EQ (moved.errors, copied.errors) << what;
    EXPECT_EQ (moved.errorCount, copied.errorCount) << what;
    EXPECT_EQ (moved.partsLeftOut, copied.partsLeftOut) << what;
    EXPECT_EQ (moved.complete, copied.complete) << what;
    EXPECT_EQ (difference (moved.project, copied.project), "") << what;
    EXPECT_EQ (difference (moved.metadata, copied.metadata), "") << what;
}

const std::string structure =
    "<Structure>"
    "<Track id=\"t1\" name=\"Lead\" color=\"#ff0000\" contentType=\"notes\" comment=\"dropped\">"
    "<Channel id=\"c1\" role=\"regular\" destination=\"master\">"
    "<Volume id=\"vol1\" unit=\"linear\" value=\"0.8\"/><Pan id=\"pan1\" unit=\"normalized\" value=\"0.5\"/>"
    "<Mute value=\"1\"/><Devices><Vst3Plugin deviceName=\"Synth\" deviceID=\"x\" loaded=\"true\">"
    "<Enabled value=\"true\"/></Vst3Plugin></Devices></Channel></Track>"
    "<Channel id=\"master\" role=\"master\"/></Structure>";
} // namespace

TEST (DawProjectCheckMove, givesWhatTheCopyingCheckGives)
{
    struct Case
    {
        const char* what;
        std::string xml;
    };

    const std::vector<Case> cases{
        {"attributes in rule order, handed over whole",
         project ("<Transport><Tempo id=\"tempo\" unit=\"bpm\" value=\"120\"/>"
                  "<TimeSignature numerator=\"4\" denominator=\"4\"/></Transport>" +
                  structure +
                  "<Arrangement><Lanes timeUnit=\"beats\"><Lanes track=\"t1\"><Clips>"
                  "<Clip time=\"0\" duration=\"4\" name=\"a\"><Notes id=\"n1\">"
                  "<Note time=\"0\" duration=\"1\" channel=\"0\" key=\"60\" vel=\"0.8\" rel=\"0.5\"/>"
                  "<Note time=\"1.5\" duration=\"0.25\" key=\"+64\"/></Notes></Clip>"
                  "</Clips></Lanes></Lanes></Arrangement>")},
        {"attributes out of rule order, unknown ones, a bad value",
         project (structure + "<Arrangement><Lanes><Lanes track=\"t1\"><Clips>"
                              "<Clip name=\"b\" loaded=\"x\" duration=\"2\" time=\"1\" enable=\"yes\"/>"
                              "<Clip color=\"#00ff00\" time=\"3\"><Notes><Note key=\"61\" time=\"0\" duration=\"1\"/>"
                              "<Note time=\"0\" duration=\"1\" key=\"abc\"/></Notes></Clip>"
                              "</Clips></Lanes></Lanes></Arrangement>")},
        {"parameter automation, track in force and a clip reference",
         project ("<Transport><Tempo id=\"tempo\" unit=\"bpm\" value=\"90\"/></Transport>" + structure +
                  "<Arrangement><Lanes timeUnit=\"beats\"><Lanes track=\"t1\">"
                  "<Points unit=\"linear\"><Target parameter=\"vol1\"/><RealPoint time=\"0\" value=\"1\"/></Points>"
                  "<Points unit=\"normalized\"><Target expression=\"channelPressure\" channel=\"0\"/>"
                  "<RealPoint time=\"0\" value=\"0.5\"/></Points>"
                  "<Clips><Clip time=\"0\" duration=\"4\" reference=\"other\"/></Clips></Lanes></Lanes>"
                  "<TempoAutomation unit=\"bpm\" timeUnit=\"beats\"><Target parameter=\"tempo\"/>"
                  "<RealPoint time=\"0\" value=\"90\"/><RealPoint time=\"8\" value=\"120\"/></TempoAutomation>"
                  "</Arrangement>")},
        {"an arrangement in seconds, converted to beats",
         project ("<Transport><Tempo unit=\"bpm\" value=\"120\"/></Transport>" + structure +
                  "<Arrangement><Lanes timeUnit=\"seconds\"><Lanes track=\"t1\"><Clips>"
                  "<Clip time=\"1\" duration=\"2\" playStart=\"0\" loopEnd=\"2\"><Notes>"
                  "<Note time=\"0.5\" duration=\"0.5\" key=\"60\"/></Notes></Clip>"
                  "</Clips></Lanes></Lanes><Markers><Marker time=\"3\" name=\"m\"/></Markers></Arrangement>")},
        {"scenes, slots, audio and warps",
         project (structure +
                  "<Scenes><Scene id=\"s1\" name=\"Intro\"><Lanes><ClipSlot id=\"slot1\" track=\"t1\">"
                  "<Clip time=\"0\" duration=\"8\"><Warps contentTimeUnit=\"seconds\" timeUnit=\"beats\">"
                  "<Audio id=\"au1\" duration=\"4\" channels=\"2\" sampleRate=\"44100\"><File path=\"a.wav\"/></Audio>"
                  "<Warp time=\"0\" contentTime=\"0\"/><Warp time=\"8\" contentTime=\"4\"/></Warps></Clip>"
                  "</ClipSlot></Lanes></Scene><Scene id=\"s2\"/></Scenes>")},
        {"lenient points keep bad values",
         project ("<Arrangement><Lanes><Lanes><Clips><Clip time=\"0\"><Lanes>"
                  "<Points unit=\"normalized\"><Target expression=\"channelController\" controller=\"1\"/>"
                  "<RealPoint time=\"0\" value=\"x\" interpolation=\"curvy\"/></Points>"
                  "</Lanes></Clip></Clips></Lanes></Lanes></Arrangement>")},
        {"a document with errors gives no trees",
         project (structure + "<Structure/><Arrangement><Lanes track=\"nowhere\"><Notes/></Lanes><Mystery/>"
                              "</Arrangement>")},
    };

    const auto metadata = loadXml ("<MetaData><Title>Song</Title><Artist>Someone</Artist><Year>2024</Year></MetaData>");

    for (const auto& c : cases)
    {
        const auto document = loadXml (c.xml);
        expectSameCheck (document, nullptr, c.what);
        expectSameCheck (document, &metadata, c.what);
    }
}

TEST (DawProjectCheckMove, handlesDocumentsThatReadersBuiltWithRepeatedAttributes)
{
    // The loader refuses repeated attribute names, but a reader's builder does not;
    // the first of a name counts, and such a list cannot change hands whole.
    using sarnik::makeXmlNode;

    std::vector<XmlNode> notes;
    notes.push_back (makeXmlNode ("Note", {{"time", "0"}, {"duration", "1"}, {"key", "60"}, {"key", "x"}}, {}));
    notes.push_back (makeXmlNode ("Note", {{"time", "bad"}, {"time", "1"}, {"duration", "1"}, {"key", "62"}}, {}));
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
    tracks.push_back (makeXmlNode ("Track", {{"id", "t1"}, {"id", "t2"}}, {}));

    std::vector<XmlNode> top;
    top.push_back (makeXmlNode ("Application", {{"name", "A"}, {"version", "1"}}, {}));
    top.push_back (makeXmlNode ("Structure", {}, std::move (tracks)));
    top.push_back (makeXmlNode ("Arrangement", {}, std::move (lanes)));
    const auto document = makeXmlNode ("Project", {{"version", "1.0"}}, std::move (top));

    expectSameCheck (document, nullptr, "repeated attribute names");

    // The check itself must find the document readable, or the comparison shows little.
    EXPECT_TRUE (sarnik::validateDawProject (document, nullptr).errors.empty());
}
