/*
 * Feeds small projects through the loader and the checker and compares the resulting trees as one
 * line of text, to pin down how times in seconds become beats. With a usable tempo in the
 * transport, validateDawProject converts by itself; with the default tempo text it leaves the
 * times alone and a test calls convertSecondsToBeats by hand. The expected factor is tempo / 60,
 * so 120 doubles a time. Attributes are printed in stored order, so the expected strings also fix
 * where an added attribute lands. The last test skips the parser and gives hand-built attributes
 * to scaleTimeAttribute.
 */
#include "Core/Document/DawProjectCheck.h"
#include "Core/Document/SecondsToBeats.h"
#include "Core/Formats/XmlLoader.h"

#include <gtest/gtest.h>

using sarnik::DawNode;

namespace
{
/** A checked project with the given transport tempo text and body. A tempo that
    is no number keeps the checker from converting, so tests can convert by hand. */
DawNode checkedProject (const std::string& body, const std::string& tempo = "none")
{
    // Track t1 is declared before the body so that a body can refer to it with track="t1". Both
    // arguments are pasted in unescaped and must already be valid XML at their place.
    auto loaded = sarnik::parseXmlText ("<Project version=\"1.0\"><Application name=\"A\" version=\"1\"/>"
                                        "<Transport><Tempo unit=\"bpm\" value=\"" +
                                        tempo + "\"/></Transport><Structure><Track id=\"t1\"/></Structure>" + body +
                                        "</Project>");
    EXPECT_TRUE (loaded.root.has_value());

    // EXPECT_TRUE records a failure and carries on, so an empty optional must be caught here
    // before it is dereferenced. ASSERT_TRUE would not compile in a function that returns a value.
    if (!loaded.root.has_value())
        return {};

    auto result = sarnik::validateDawProject (std::move (*loaded.root), nullptr);
    // The streamed part is evaluated only when the expectation fails, so front() is never called
    // on an empty list.
    EXPECT_TRUE (result.errors.empty()) << result.errors.front();
    return result.project.has_value() ? std::move (*result.project) : DawNode();
}

/** The tree as one line: name[attributes](children); texts on nodes are not part of it. */
std::string describe (const DawNode& node)
{
    std::string text = node.name;

    if (!node.attributes.empty())
    {
        text += '[';

        // Attributes are neither sorted nor merged: a changed order or a duplicate shows up as a
        // different string.
        for (std::size_t i = 0; i < node.attributes.size(); ++i)
            text += (i > 0 ? "," : "") + node.attributes[i].first + "=" + node.attributes[i].second;

        text += ']';
    }

    if (!node.children.empty())
    {
        text += '(';

        // Children are described recursively in document order, so one string comparison covers
        // names, attributes and nesting of the whole subtree.
        for (std::size_t i = 0; i < node.children.size(); ++i)
            text += (i > 0 ? "," : "") + describe (node.children[i]);

        text += ')';
    }

    return text;
}

// Finds a child or fails the test without ending it. The reference points into the given node, so
// that node must outlive it.
const DawNode& child (const DawNode& node, std::string_view name)
{
    const auto* found = sarnik::findChild (node, name);
    EXPECT_NE (found, nullptr) << name << " in " << describe (node);
    // Static, because a reference to it is returned. A missing child then reads as an empty node,
    // and calls can be nested without null checks.
    static const DawNode none;
    return found != nullptr ? *found : none;
}

std::string arrangementOf (const DawNode& project)
{
    return describe (child (project, "Arrangement"));
}
} // namespace

TEST (SecondsToBeats, arrangementInSecondsIsRewrittenToBeatsAtTheTransportTempo)
{
    // Each clip stands for another source of the content unit: inherited from the lanes, forced by
    // audio in seconds, stated on the clip as seconds or as beats, or stated on the warps. The
    // outer Markers and scene s2 name no unit, as a contrast to the timelines marked as seconds.
    const auto project = checkedProject (
        "<Arrangement><Lanes timeUnit=\"seconds\" track=\"t1\"><Clips>"
        "<Clip time=\"2\" duration=\"1\"/>"
        "<Clip time=\"0.1\" duration=\"4\" playStart=\"1\" playStop=\"3\" loopStart=\"0.5\" loopEnd=\"2.5\"><Notes>"
        "<Note time=\"0.25\" duration=\"0.5\" key=\"60\"/></Notes></Clip>"
        "<Clip time=\"2\" duration=\"1.5\" playStart=\"1\"><Audio duration=\"3\" channels=\"2\" sampleRate=\"44100\""
        " timeUnit=\"seconds\"><File path=\"a.wav\"/></Audio></Clip>"
        "<Clip time=\"1\" contentTimeUnit=\"seconds\"><Notes><Note time=\"1\" duration=\"1\" key=\"1\"/></Notes></Clip>"
        "<Clip time=\"1\" contentTimeUnit=\"beats\" playStart=\"1\"><Notes><Note time=\"1\" duration=\"1\" key=\"1\"/>"
        "</Notes></Clip>"
        "<Clip time=\"3\"><Warps contentTimeUnit=\"seconds\"><Audio duration=\"3\" channels=\"1\" sampleRate=\"1\">"
        "<File path=\"b.wav\"/></Audio><Warp time=\"1\" contentTime=\"1\"/></Warps></Clip>"
        "</Clips><Points><Target expression=\"channelPressure\"/><RealPoint time=\"1.5\" value=\"0.5\"/></Points>"
        "<markers><Marker time=\"5\"/></markers></Lanes>"
        "<Markers><Marker time=\"7\"/></Markers></Arrangement>"
        "<Scenes><Scene id=\"s1\"><Lanes timeUnit=\"seconds\"><Clips><Clip time=\"1\" duration=\"1\"/></Clips></Lanes>"
        "</Scene><Scene id=\"s2\"><Lanes><Clips><Clip time=\"1\" duration=\"1\"/></Clips></Lanes></Scene></Scenes>",
        "120");

    // At 120 the factor is 2. A clip's time and duration follow the lanes and are scaled in all
    // six clips. Its play and loop positions follow the content: playStart 1 becomes 2 in the
    // second clip, but stays 1 beside audio in seconds or content already in beats. Audio lengths
    // and warp points keep their seconds. An added contentTimeUnit goes to the end, while an
    // existing one is rewritten in place. The inner markers go from 5 to 10, the outer ones stay
    // at 7.
    EXPECT_EQ (arrangementOf (project),
               "Arrangement(Lanes[timeUnit=beats,track=t1](Clips("
               "Clip[time=4,duration=2,contentTimeUnit=beats],"
               "Clip[time=0.2,duration=8,playStart=2,playStop=6,loopStart=1,loopEnd=5,contentTimeUnit=beats]("
               "Notes(Note[time=0.5,duration=1,key=60])),"
               "Clip[time=4,duration=3,playStart=1,contentTimeUnit=seconds](Audio[duration=3,channels=2,"
               "sampleRate=44100,timeUnit=seconds](File[path=a.wav])),"
               "Clip[time=2,contentTimeUnit=beats](Notes(Note[time=2,duration=2,key=1])),"
               "Clip[time=2,contentTimeUnit=beats,playStart=1](Notes(Note[time=1,duration=1,key=1])),"
               "Clip[time=6,contentTimeUnit=seconds](Warps[contentTimeUnit=seconds](Audio[duration=3,channels=1,"
               "sampleRate=1](File[path=b.wav]),Warp[time=1,contentTime=1]))),"
               "Points(Target[expression=channelPressure],RealPoint[time=3,value=0.5]),"
               "markers(Marker[time=10])),"
               "Markers(Marker[time=7]))");

    // Other timelines in seconds are converted too; those that inherit beats stay.
    EXPECT_EQ (describe (child (project, "Scenes")),
               "Scenes(Scene[id=s1](Lanes[timeUnit=beats](Clips(Clip[time=2,duration=2,contentTimeUnit=beats]))),"
               "Scene[id=s2](Lanes(Clips(Clip[time=1,duration=1]))))");
}

TEST (SecondsToBeats, markersInSecondsAreScaledOnlyWhenTheirOwnElementSaysSo)
{
    // The empty Lanes in seconds is what makes this arrangement count as one in seconds. The
    // factor is 90 / 60 = 1.5, so 3 becomes 4.5.
    const auto project = checkedProject ("<Arrangement><Lanes timeUnit=\"seconds\"/>"
                                         "<Markers timeUnit=\"seconds\"><Marker time=\"3\"/></Markers></Arrangement>",
                                         "90");
    EXPECT_EQ (arrangementOf (project), "Arrangement(Lanes[timeUnit=beats],Markers[timeUnit=beats](Marker[time=4.5]))");
}

TEST (SecondsToBeats, treeStaysUnchangedWithoutAUsableTempoOrArrangementInSeconds)
{
    // Shared by the four rows with an unusable tempo and by the closing check, so that the tempo
    // alone decides between them.
    const std::string seconds = "<Arrangement><Lanes timeUnit=\"seconds\"><Clips><Clip time=\"2\"/></Clips></Lanes>"
                                "</Arrangement>";

    struct Case
    {
        std::string body;
        const char* tempo;
    };

    // The first four rows fail on the tempo: no number, zero, negative, empty. The others have a
    // usable 120 but no first Lanes in seconds inside an arrangement.
    const std::vector<Case> cases{
        {seconds, "abc"},
        {seconds, "0"},
        {seconds, "-120"},
        {seconds, ""},
        {"<Arrangement><Lanes timeUnit=\"beats\"><Clips><Clip time=\"2\"/></Clips></Lanes></Arrangement>", "120"},
        {"<Arrangement><Lanes><Clips><Clip time=\"2\"/></Clips></Lanes></Arrangement>", "120"},
        // Only the first Lanes of the arrangement decides.
        {"<Arrangement><Lanes/><Markers/></Arrangement><Scenes><Scene><Lanes timeUnit=\"seconds\"><Clips>"
         "<Clip time=\"2\"/></Clips></Lanes></Scene></Scenes>",
         "120"},
        {"<Scenes><Scene><Lanes timeUnit=\"seconds\"><Clips><Clip time=\"2\"/></Clips></Lanes></Scene></Scenes>",
         "120"},
    };

    for (const auto& c : cases)
    {
        auto project = checkedProject (c.body);
        // Taken as text before the call, since the conversion changes the tree in place.
        const auto before = describe (project);
        sarnik::convertSecondsToBeats (project, c.tempo);
        EXPECT_EQ (describe (project), before) << c.body << " at tempo \"" << c.tempo << "\"";
    }

    // The same document with a usable tempo is converted.
    auto project = checkedProject (seconds);
    // Tempo 60 gives the factor 1, so time stays 2 and only the units show that the conversion
    // ran.
    sarnik::convertSecondsToBeats (project, "60");
    EXPECT_EQ (arrangementOf (project),
               "Arrangement(Lanes[timeUnit=beats](Clips(Clip[time=2,contentTimeUnit=beats])))");
}

TEST (SecondsToBeats, projectWithTempoAutomationIsNeverConverted)
{
    const auto project = checkedProject (
        "<Arrangement><Lanes timeUnit=\"seconds\"><Clips><Clip time=\"2\"/></Clips></Lanes>"
        "<TempoAutomation timeUnit=\"beats\"><RealPoint time=\"0\" value=\"120\"/><RealPoint time=\"4\" value=\"90\"/>"
        "</TempoAutomation></Arrangement>",
        "120");

    // The tempo of 120 is usable, so the automation noted here is what holds the conversion back.
    // Without it the clip below would move from 2 to 4.
    ASSERT_EQ (project.leftOut, (std::vector<std::string>{"Tempo-Automation"}));
    EXPECT_EQ (describe (child (child (project, "Arrangement"), "Lanes")),
               "Lanes[timeUnit=seconds](Clips(Clip[time=2]))");
}

TEST (SecondsToBeats, timeValueIsScaledOnlyWhenItIsANumberWithAText)
{
    DawNode node;
    node.name = "Clip";
    // Built by hand because playStart occurs twice, which the loader would refuse. Only the first
    // one is scaled, 3 to 6.
    node.attributes = {{"time", "x"},      {"duration", "1e30"}, {"playStart", "3"},
                       {"playStart", "5"}, {"loopEnd", "1e308"}, {"loopStart", "0.1"}};

    sarnik::scaleTimeAttribute (node, "time", 2.0);
    sarnik::scaleTimeAttribute (node, "duration", 2.0);
    sarnik::scaleTimeAttribute (node, "playStart", 2.0);
    sarnik::scaleTimeAttribute (node, "loopEnd", 10.0); // overflows: no text, so unchanged
    // 0.1 * 3 in double precision is not exactly 0.3, and the written text must keep every digit
    // needed to read the same double back.
    sarnik::scaleTimeAttribute (node, "loopStart", 3.0);
    sarnik::scaleTimeAttribute (node, "playStop", 2.0); // absent stays absent

    EXPECT_EQ (node.attributes, (sarnik::XmlAttributes{{"time", "x"},
                                                       {"duration", "2e+30"},
                                                       {"playStart", "6"},
                                                       {"playStart", "5"},
                                                       {"loopEnd", "1e308"},
                                                       {"loopStart", "0.30000000000000004"}}));
}
