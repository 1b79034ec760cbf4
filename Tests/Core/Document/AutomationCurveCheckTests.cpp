/*
 * Tests how DAWproject validation treats automation curves: which are kept in the checked tree,
 * which are dropped, and what trace a dropped one leaves. Small string builders nest a curve into
 * a complete project text, the text is parsed, and validateDawProject turns the XML into a checked
 * tree plus errors, a complete flag and a count of parts left out. Tables of rows state the
 * expected outcome and shared helpers compare it. Further tests call the number reader, the
 * constant-tempo check and the target collector directly, and compare long lists in a whole
 * document with their children checked one at a time.
 */
#include "Core/Document/AutomationCurveCheck.h"
#include "Core/Document/DawProjectCheck.h"
#include "Core/Formats/NumberText.h"
#include "Core/Formats/XmlLoader.h"

#include "Core/Document/DawTreeDifference.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <tuple>

#include <gtest/gtest.h>

using sarnik::DawNode;
using sarnik::XmlNode;

namespace
{
using Texts = std::vector<std::string>;

// A parse failure is recorded but does not stop the test: the caller gets an empty node and goes
// on, so later expectations may fail as well. The first parser message and the whole text are
// printed, which makes the first failure the one to read.
XmlNode loadXml (std::string_view text)
{
    auto loaded = sarnik::parseXmlText (text);
    EXPECT_TRUE (loaded.root.has_value()) << (loaded.errors.empty() ? "" : loaded.errors.front()) << "\n" << text;
    return loaded.root.has_value() ? std::move (*loaded.root) : XmlNode();
}

/** Transport tempo 120 (id tempo1), time signature ts1, track t1 with a volume vol1, then the body. */
std::string document (const std::string& body)
{
    // The rows lean on these values. constantTempo repeats the transport's 120, and the bodies
    // refer to tempo1, ts1, vol1 and t1 by name, so changing one here changes what many rows mean.
    // The body lands after the structure, as a direct child of the project.
    return "<Project version=\"1.0\"><Application name=\"A\" version=\"1\"/>"
           "<Transport><Tempo id=\"tempo1\" unit=\"bpm\" value=\"120\"/>"
           "<TimeSignature id=\"ts1\" numerator=\"4\" denominator=\"4\"/></Transport>"
           "<Structure><Track id=\"t1\"><Channel><Volume id=\"vol1\" value=\"1\"/></Channel></Track></Structure>" +
           body + "</Project>";
}

std::string arrangement (const std::string& body)
{
    return "<Arrangement>" + body + "</Arrangement>";
}

// Puts the content in a clip at time 0 on lanes that name the known track t1, so a curve dropped
// here is not dropped for want of a track.
std::string inClip (const std::string& content)
{
    return arrangement ("<Lanes track=\"t1\"><Clips><Clip time=\"0\">" + content + "</Clip></Clips></Lanes>");
}

// Goes one level deeper than inClip: the content becomes a child of a single note, which is where
// expressions such as gain are accepted.
std::string inNote (const std::string& content)
{
    return inClip ("<Notes><Note time=\"0\" duration=\"1\" key=\"60\">" + content + "</Note></Notes>");
}

std::string point (const char* time, const char* value)
{
    return std::string ("<RealPoint time=\"") + time + "\" value=\"" + value + "\"/>";
}

// The attributes are pasted straight after the element name, so a non-empty string must begin with
// its own space, as in " track=\"t1\"". The target is written first because <Points> is an error
// without it in that place.
std::string curve (const char* expression, const std::string& points, const char* attributes = "")
{
    return std::string ("<Points") + attributes + "><Target expression=\"" + expression + "\"/>" + points + "</Points>";
}

/** The first node of that name, depth first: in a checked tree or in a document. */
template <typename Node> const Node* findNode (const Node& node, std::string_view name)
{
    // The node itself is tested before its children, so with nested elements of one name the
    // outermost is returned. The pointer refers into the tree passed in, which has to outlive it;
    // null means the name does not occur.
    if (node.name == name)
        return &node;

    for (const auto& child : node.children)
        if (const auto* found = findNode (child, name))
            return found;

    return nullptr;
}

// Counts the node itself and its descendants at any depth, so a kept curve is found wherever in
// the tree it ended up, and a count of 0 proves that it is gone from the whole project.
int countNodes (const DawNode& node, std::string_view name)
{
    int count = node.name == name ? 1 : 0;

    for (const auto& child : node.children)
        count += countNodes (child, name);

    return count;
}

bool holds (const Texts& texts, const char* text)
{
    return std::find (texts.begin(), texts.end(), text) != texts.end();
}

// One table row: a body to validate and the outcome expected of it. The last three members have
// defaults, so a row that gives no parent name leaves the parent's texts unchecked.
struct CurveCase
{
    const char* what;
    std::string body;
    /** The curve element and how many of it the checked tree holds. */
    const char* curveName;
    int kept;
    // Compared with the result's count and, when above 0, also with the number inside the
    // project's "DAWproject-Teil: N" text. With 0 the project must carry no such text at all.
    int partsLeftOut;
    // Not the same as having no parts left out. A tempo curve with two targets expects 0 parts and
    // still false, while the dropped expression curves expect true, because their loss is told by
    // a text on a node.
    bool complete;
    // Says whether the project's leftOut list holds "Tempo-Automation". That is independent of
    // keeping the curve: a varying tempo in beats is kept and noted, while one that merely repeats
    // the transport tempo is kept without a note.
    bool tempoNoted;
    bool metreNoted;
    /** The node that carries the curve's texts, with its expected lists. */
    const char* parentName = "";
    // Both lists are compared whole, so leaving them at their empty defaults while naming a parent
    // asserts that the parent carries no text.
    Texts parentLeftOut = {};
    Texts parentAutomationLeftOut = {};
};

// Validates one row and compares every expectation in it. A failing ASSERT leaves this helper
// alone, not the calling test, so the remaining rows still run; the trace names the row that
// failed.
void expectCase (const CurveCase& c)
{
    SCOPED_TRACE (c.what);
    const auto result = sarnik::validateDawProject (loadXml (document (c.body)), nullptr);
    // Has to come before the project is dereferenced, since a document with errors yields no
    // project.
    ASSERT_TRUE (result.errors.empty()) << result.errors.front();
    const auto& project = *result.project;

    EXPECT_EQ (countNodes (project, c.curveName), c.kept);
    EXPECT_EQ (result.partsLeftOut, c.partsLeftOut);
    EXPECT_EQ (result.complete, c.complete);
    EXPECT_EQ (holds (project.leftOut, "Tempo-Automation"), c.tempoNoted);
    EXPECT_EQ (holds (project.leftOut, "Taktart-Automation"), c.metreNoted);
    if (c.partsLeftOut > 0)
        EXPECT_EQ (project.automationLeftOut, (Texts{"DAWproject-Teil: " + std::to_string (c.partsLeftOut)}));
    else
        EXPECT_TRUE (project.automationLeftOut.empty());

    // Tests the first character, so the default empty string skips the parent check.
    if (*c.parentName != 0)
    {
        const auto* parent = findNode (project, c.parentName);
        ASSERT_NE (parent, nullptr) << c.parentName;
        EXPECT_EQ (parent->leftOut, c.parentLeftOut);
        EXPECT_EQ (parent->automationLeftOut, c.parentAutomationLeftOut);
    }
}

// The second value is written 120.0 on purpose: the curve counts as constant because the numbers
// are equal, not because the texts are.
const std::string constantTempo = point ("0", "120") + point ("8", "120.0");
} // namespace

// Covers curves that drive the tempo or the time signature. A curve is kept whole or dropped
// whole: one unusable point is enough to lose it, and each unusable point counts as one part. A
// varying curve in seconds counts once, however many points it has, and a constant tempo in
// seconds is dropped at no cost because nothing is lost with it.
TEST (AutomationCurveCheck, tempoAndTimeSignatureCurvesAreKeptOnlyInBeatsWithUsablePoints)
{
    // The attributes need their own leading space, as in curve(). An empty string gives a curve
    // without a time unit, which then takes the unit of the arrangement's lanes.
    const auto tempoCurve = [] (const char* attributes, const std::string& points)
    { return arrangement (std::string ("<TempoAutomation") + attributes + ">" + points + "</TempoAutomation>"); };
    // Fixed to beats; rows about a missing unit or seconds write the element out themselves.
    const auto metreCurve = [] (const std::string& points)
    { return arrangement ("<TimeSignatureAutomation timeUnit=\"beats\">" + points + "</TimeSignatureAutomation>"); };
    const auto metrePoint = [] (const char* time, const char* numerator, const char* denominator)
    {
        return std::string ("<TimeSignaturePoint time=\"") + time + "\" numerator=\"" + numerator +
               "\" denominator=\"" + denominator + "\"/>";
    };

    // In "tempo numbers beyond a double" the points at 0 and 7 are usable and seven are not. 1e400
    // fails as a time and as a value, INF, NaN and inf are no tempos, and -1e-400 reads as minus
    // zero, which is not above 0. The time 1e-400 reads as 0 and so goes back behind 6, although
    // the point at 6 is itself unusable. In the time signature rows +7 and 08 are accepted, while
    // 2147483648 is one more than a signed 32-bit integer holds.
    const std::vector<CurveCase> cases{
        {"varying tempo in beats",
         tempoCurve (" timeUnit=\"beats\" unit=\"bpm\"", point ("0", "120") + point ("4", "140")), "TempoAutomation", 1,
         0, true, true, false},
        {"tempo that repeats the transport", tempoCurve (" timeUnit=\"beats\"", constantTempo), "TempoAutomation", 1, 0,
         true, false, false},
        {"tempo jump at one time",
         tempoCurve (" timeUnit=\"beats\"", point ("0", "120") + point ("4", "140") + point ("4", "90")),
         "TempoAutomation", 1, 0, true, true, false},
        {"tempo headed by its target",
         tempoCurve (" timeUnit=\"beats\"", "<Target parameter=\"tempo1\"/>" + point ("0", "100")), "TempoAutomation",
         1, 0, true, true, false},
        {"varying tempo in seconds", tempoCurve (" timeUnit=\"seconds\"", point ("0", "120") + point ("4", "140")),
         "TempoAutomation", 0, 1, false, true, false},
        // Without its own unit an arrangement's curve follows the arrangement's lanes, in beats when they name none.
        {"varying tempo without time unit", tempoCurve ("", point ("0", "120") + point ("4", "140")), "TempoAutomation",
         1, 0, true, true, false},
        {"varying tempo without time unit beside lanes in beats",
         arrangement ("<TempoAutomation>" + point ("0", "120") + point ("4", "140") +
                      "</TempoAutomation><Lanes timeUnit=\"beats\"/>"),
         "TempoAutomation", 1, 0, true, true, false},
        {"varying tempo without time unit beside lanes in seconds",
         arrangement ("<TempoAutomation>" + point ("0", "120") + point ("4", "140") +
                      "</TempoAutomation><Lanes timeUnit=\"seconds\"/>"),
         "TempoAutomation", 0, 1, false, true, false},
        {"constant tempo in seconds", tempoCurve (" timeUnit=\"seconds\"", constantTempo), "TempoAutomation", 0, 0,
         true, false, false},
        {"two of three tempo values zero",
         tempoCurve (" timeUnit=\"beats\"", point ("0", "0") + point ("1", "120") + point ("2", "0")),
         "TempoAutomation", 0, 2, false, true, false},
        {"tempo times going back and below zero",
         tempoCurve (" timeUnit=\"beats\"", point ("2", "120") + point ("1", "120") + point ("-1", "120") +
                                                "<RealPoint value=\"120\"/>" + "<TimeSignaturePoint time=\"9\"/>"),
         "TempoAutomation", 0, 2 + 2, false, true, false},
        // Every unusable point counts once, whatever the order of its attributes or the form of its numbers.
        {"tempo points in any attribute order and number form",
         tempoCurve (" timeUnit=\"beats\"", "<RealPoint value=\"120\" time=\"0\"/>"
                                              "<RealPoint interpolation=\"hold\" value=\"1.4e2\" time=\"0.37626278570526577\"/>" +
                                                  point ("+4", "+90") + point ("4.0", "9E1")),
         "TempoAutomation", 1, 0, true, true, false},
        {"tempo numbers beyond a double",
         tempoCurve (" timeUnit=\"beats\"", point ("0", "120") + point ("1e400", "120") + point ("2", "1e400") +
                                                point ("3", "INF") + point ("4", "NaN") + point ("5", "-1e-400") +
                                                point ("6", "inf") + point ("1e-400", "120") + point ("7", "120")),
         "TempoAutomation", 0, 7, false, true, false},
        {"points aimed at the tempo with unusable points in lanes",
         arrangement ("<Lanes timeUnit=\"beats\"><Points><Target parameter=\"tempo1\"/>" + point ("0", "100") +
                      "<RealPoint value=\"90\"/>" + point ("1", "x") + point ("0.5", "100") +
                      "<TimeSignaturePoint time=\"3\" value=\"100\"/>" + point ("4", "100") + "</Points></Lanes>"),
         "Points", 0, 4, false, true, false},
        // A curve of its target alone, as files write one without points, changes nothing and leaves no trace;
        // one without any child is how converters say that the course changes but is not known.
        {"tempo with only its target", tempoCurve (" timeUnit=\"beats\"", "<Target parameter=\"tempo1\"/>"),
         "TempoAutomation", 0, 0, true, false, false},
        {"empty tempo curve", tempoCurve (" timeUnit=\"beats\"", ""), "TempoAutomation", 0, 1, false, true, false},
        {"tempo in seconds with only its target", tempoCurve (" timeUnit=\"seconds\"", "<Target/><Target/>"),
         "TempoAutomation", 0, 0, true, false, false},
        {"tempo with two targets", tempoCurve (" timeUnit=\"beats\"", "<Target/>" + point ("0", "100") + "<Target/>"),
         "TempoAutomation", 0, 0, false, true, false},
        {"kept time signature curve", metreCurve (metrePoint ("0", "3", "4") + metrePoint ("4", "+7", "08")),
         "TimeSignatureAutomation", 1, 0, true, false, true},
        {"time signature change twice at one time",
         metreCurve (metrePoint ("0", "3", "4") + metrePoint ("0", "4", "4")), "TimeSignatureAutomation", 0, 1, false,
         false, true},
        {"time signature with unusable numbers",
         metreCurve (metrePoint ("0", "0", "4") + metrePoint ("1", "x", "4") + metrePoint ("2", "2147483648", "4") +
                     metrePoint ("3", "3", "4") + point ("4", "1")),
         "TimeSignatureAutomation", 0, 4, false, false, true},
        {"time signature curve without time unit",
         arrangement ("<TimeSignatureAutomation><Target parameter=\"ts1\"/>" + metrePoint ("0", "3", "4") +
                      "</TimeSignatureAutomation>"),
         "TimeSignatureAutomation", 1, 0, true, false, true},
        {"empty time signature curve", arrangement ("<TimeSignatureAutomation/>"), "TimeSignatureAutomation", 0, 1,
         false, false, true},
        {"time signature curve of its target alone",
         arrangement ("<TimeSignatureAutomation><Target parameter=\"ts1\"/></TimeSignatureAutomation>"),
         "TimeSignatureAutomation", 0, 0, true, false, false},
        {"points aimed at the tempo and the time signature without a point",
         arrangement ("<Lanes timeUnit=\"beats\"><Points><Target parameter=\"tempo1\"/></Points>"
                      "<Points timeUnit=\"seconds\"><Target parameter=\"ts1\"/></Points></Lanes>"),
         "Points", 0, 0, true, false, false},
        {"time signature curve in seconds",
         arrangement ("<TimeSignatureAutomation timeUnit=\"seconds\">" + metrePoint ("0", "3", "4") +
                      "</TimeSignatureAutomation>"),
         "TimeSignatureAutomation", 0, 1, false, false, true},
        {"points aimed at the tempo in beats",
         arrangement ("<Lanes track=\"t1\"><Points timeUnit=\"beats\"><Target parameter=\"tempo1\"/>" +
                      point ("0", "100") + "</Points></Lanes>"),
         "Points", 1, 0, true, true, false},
        {"points aimed at the tempo in seconds",
         arrangement ("<Lanes track=\"t1\"><Points timeUnit=\"seconds\"><Target parameter=\"tempo1\"/>" +
                      point ("0", "100") + "</Points></Lanes>"),
         "Points", 0, 1, false, true, false, "Lanes"},
        // As exported: the curves in the arrangement's lanes name no unit and follow the lanes.
        {"points aimed at the tempo without their own unit",
         arrangement ("<Lanes timeUnit=\"beats\"><Points unit=\"bpm\"><Target parameter=\"tempo1\"/>" +
                      point ("0", "100") + point ("4", "140") + point ("4", "90") + "</Points></Lanes>"),
         "Points", 1, 0, true, true, false},
        {"points aimed at the tempo without their own unit in lanes in seconds",
         arrangement ("<Lanes timeUnit=\"seconds\"><Lanes><Points><Target parameter=\"tempo1\"/>" +
                      point ("0", "100") + "</Points></Lanes></Lanes>"),
         "Points", 0, 1, false, true, false},
        {"points aimed at the tempo that repeat it in lanes in seconds",
         arrangement ("<Lanes timeUnit=\"seconds\"><Points><Target parameter=\"tempo1\"/>" + constantTempo +
                      "</Points></Lanes>"),
         "Points", 0, 0, true, false, false},
        {"points aimed at the time signature without their own unit",
         arrangement ("<Lanes><Points><Target parameter=\"ts1\"/>" + metrePoint ("0", "6", "8") +
                      "</Points></Lanes>"),
         "Points", 1, 0, true, false, true},
        {"points aimed at the time signature",
         arrangement ("<Lanes><Points timeUnit=\"beats\"><Target parameter=\"ts1\"/>" + metrePoint ("0", "6", "8") +
                      "</Points></Lanes>"),
         "Points", 1, 0, true, false, true},
    };

    for (const auto& c : cases)
        expectCase (c);
}

// Covers curves aimed at an expression or a parameter. Where one cannot be kept, the result stays
// complete with 0 parts left out, and the trace is a text on a node. A track named on the curve
// itself outranks that of the lanes: track="zz" inside lanes of t1 is dropped, while track="t1"
// inside lanes without a track is kept.
TEST (AutomationCurveCheck, expressionCurvesAreKeptWhereTheReaderCanPlaceThem)
{
    const auto pitchBend = curve ("pitchBend", point ("0", "0.5") + point ("1", "0"));
    const auto pressure = curve ("channelPressure", point ("0", "0.5"));

    // The text can go to either of two lists on the parent: pitchBend inside a note is expected in
    // leftOut, gain outside a note in automationLeftOut. The volume curve appears twice with the
    // same body to check two nodes: the lanes carry no text, because it stands on the Volume
    // element the curve aims at. The unknown expression leaves no text on its clip.
    const std::vector<CurveCase> cases{
        {"pitch bend of a clip", inClip (pitchBend), "Points", 1, 0, true, false, false, "Clip"},
        {"pitch bend inside a note",
         inNote (pitchBend),
         "Points",
         0,
         0,
         true,
         false,
         false,
         "Note",
         {"Automation pitchBend"}},
        {"channel pressure of known lanes", arrangement ("<Lanes track=\"t1\">" + pressure + "</Lanes>"), "Points", 1,
         0, true, false, false, "Lanes"},
        {"channel pressure naming its own known track",
         arrangement ("<Lanes>" + curve ("channelPressure", point ("0", "1"), " track=\"t1\"") + "</Lanes>"), "Points",
         1, 0, true, false, false, "Lanes"},
        {"channel pressure of lanes without track",
         arrangement ("<Lanes>" + pressure + "</Lanes>"),
         "Points",
         0,
         0,
         true,
         false,
         false,
         "Lanes",
         {},
         {"Automation channelPressure"}},
        {"channel pressure whose own track is unknown",
         arrangement ("<Lanes track=\"t1\">" + curve ("channelPressure", point ("0", "1"), " track=\"zz\"") +
                      "</Lanes>"),
         "Points",
         0,
         0,
         true,
         false,
         false,
         "Lanes",
         {},
         {"Automation channelPressure"}},
        {"channel pressure of a scene's lanes",
         "<Scenes><Scene id=\"s\"><Lanes track=\"t1\">" + pressure + "</Lanes></Scene></Scenes>",
         "Points",
         0,
         0,
         true,
         false,
         false,
         "Lanes",
         {},
         {"Automation channelPressure"}},
        {"channel pressure with a point that is not a RealPoint",
         arrangement ("<Lanes track=\"t1\">" + curve ("channelPressure", point ("0", "1") + "<Warp time=\"1\"/>") +
                      "</Lanes>"),
         "Points",
         0,
         0,
         true,
         false,
         false,
         "Lanes",
         {},
         {"Automation channelPressure"}},
        {"gain outside a note",
         inClip (curve ("gain", point ("0", "1"))),
         "Points",
         0,
         0,
         true,
         false,
         false,
         "Clip",
         {},
         {"Automation gain"}},
        {"pressure directly in lanes",
         arrangement ("<Lanes track=\"t1\">" + curve ("pressure", point ("0", "1")) + "</Lanes>"),
         "Points",
         0,
         0,
         true,
         false,
         false,
         "Lanes",
         {},
         {"Automation pressure"}},
        {"gain inside a note", inNote (curve ("gain", point ("0", "1") + point ("1", "0.5"))), "Points", 1, 0, true,
         false, false, "Note"},
        {"note expression with another point",
         inNote (curve ("timbre", point ("0", "1") + "<TimeSignaturePoint time=\"1\"/>")),
         "Points",
         0,
         0,
         true,
         false,
         false,
         "Note",
         {"Ausdruck mit <TimeSignaturePoint>"}},
        {"note expression point without value",
         inNote (curve ("gain", "<RealPoint time=\"0\"/>")),
         "Points",
         0,
         0,
         true,
         false,
         false,
         "Note",
         {},
         {"Automation gain"}},
        {"volume parameter curve",
         arrangement ("<Lanes track=\"t1\"><Points><Target parameter=\"vol1\"/>" + point ("0", "1") +
                      "</Points></Lanes>"),
         "Points", 0, 0, true, false, false, "Lanes"},
        {"volume parameter curve leaves its text on the volume",
         arrangement ("<Lanes track=\"t1\"><Points><Target parameter=\"vol1\"/>" + point ("0", "1") +
                      "</Points></Lanes>"),
         "Points",
         0,
         0,
         true,
         false,
         false,
         "Volume",
         {},
         {"Automation Volume"}},
        {"plain transposition outside notes", inClip (curve ("transpose", point ("0", "2"))), "Points", 1, 0, true,
         false, false, "Clip"},
        {"transposition for a channel and a key",
         inClip ("<Points><Target channel=\"1\" expression=\"transpose\" key=\"60\"/>" + point ("0", "2") +
                 "</Points>"),
         "Points",
         0,
         0,
         true,
         false,
         false,
         "Clip",
         {"Transponierung mit channel, key"}},
        {"transposition with another point",
         inClip (curve ("transpose", point ("0", "2") + "<TimeSignaturePoint time=\"1\"/>")),
         "Points",
         0,
         0,
         true,
         false,
         false,
         "Clip",
         {"Transponierung mit <TimeSignaturePoint>"}},
        {"unknown expression", inClip (curve ("formantShift", point ("0", "2"))), "Points", 0, 0, true, false, false,
         "Clip"},
    };

    for (const auto& c : cases)
        expectCase (c);
}

// A <Points> element that breaks the rule on targets is an error of the document and yields no
// project, unlike a curve dropped for its content. It also differs from TempoAutomation, where two
// targets merely cost the curve.
TEST (AutomationCurveCheck, pointsWithoutTheirTargetAreErrors)
{
    struct Case
    {
        const char* what;
        std::string body;
        Texts errors;
    };

    // In the last row curve() already writes one target, so the element holds three. The message
    // is still expected once, not once for each surplus target.
    const std::vector<Case> cases{
        {"empty points", arrangement ("<Lanes><Points/></Lanes>"), {"<Points>: first child must be <Target>"}},
        {"points beginning with a point",
         arrangement ("<Lanes>" + std::string ("<Points>") + point ("0", "1") +
                      "<Target expression=\"pitchBend\"/></Points></Lanes>"),
         {"<Points>: first child must be <Target>"}},
        {"two targets",
         arrangement ("<Lanes track=\"t1\">" + curve ("channelPressure", point ("0", "1") + "<Target/><Target/>") +
                      "</Lanes>"),
         {"<Points>: <Target> appears more than once"}},
    };

    for (const auto& c : cases)
    {
        const auto result = sarnik::validateDawProject (loadXml (document (c.body)), nullptr);
        EXPECT_EQ (result.errors, c.errors) << c.what;
        EXPECT_FALSE (result.project.has_value()) << c.what;
    }

    // Inside a clip the error drops the clip instead.
    const auto clip = sarnik::validateDawProject (loadXml (document (inClip ("<Points/>"))), nullptr);
    // The same empty <Points/> that fails the document in lanes is absorbed here: no error
    // remains, and the lost clip counts as one part.
    ASSERT_TRUE (clip.errors.empty());
    EXPECT_EQ (clip.partsLeftOut, 1);
}

// Runs the point rules of the first test on curves of 40000 points, with faults planted at chosen
// places so that the expected count of unusable points is known exactly.
TEST (AutomationCurveCheck, longTempoAndMetreCurvesCountEveryUnusablePointWhereverItStands)
{
    // Long enough to be read side by side; a point is judged against the last time before it
    // that reads, wherever the shares part.
    constexpr int count = 40000;
    using Faults = std::map<int, std::pair<std::string, std::string>>; // place: time, value
    // Builds a curve whose point at place i has time i, with tempos from 120 to 126 or numerators
    // from 1 to 7. An entry in faults replaces both the time and the value at its place, so a row
    // that wants to spoil one of them has to repeat a good text for the other. The tempo varies,
    // so the curve does not count as repeating the transport.
    const auto course = [] (bool metre, const Faults& faults)
    {
        std::string points;
        for (int i = 0; i < count; ++i)
        {
            auto time = std::to_string (i);
            auto value = metre ? std::to_string (1 + i % 7) : std::to_string (120 + i % 7);
            if (const auto found = faults.find (i); found != faults.end())
                std::tie (time, value) = found->second;
            points += metre ? "<TimeSignaturePoint time=\"" + time + "\" numerator=\"" + value + "\" denominator=\"4\"/>"
                            : "<RealPoint time=\"" + time + "\" value=\"" + value + "\"/>";
        }
        const char* name = metre ? "TimeSignatureAutomation" : "TempoAutomation";
        return arrangement (std::string ("<") + name + " timeUnit=\"beats\">" + points + "</" + name + ">");
    };
    struct Case
    {
        const char* what;
        bool metre;
        Faults faults;
        // Also decides whether the curve survives: with 0 it must be in the tree once, with
        // anything more it must be gone.
        int unusable;
    };
    // Take "judged against the last time that reads". Place 30000 has the time "soon" and is
    // unusable. Place 30001 says 29998 and is compared with 29999 from two places before, so it
    // goes back and is unusable too; place 30002 lies after 29998 and is fine, which gives 2.
    // Three points repeating the time 9999 are allowed as tempo jumps, but as metre changes each
    // of them counts.
    const Case cases[] = {
        {"all usable", false, {}, 0},
        {"a time that does not read", false, {{16383, {"soon", "120"}}}, 1},
        {"equal times are a tempo jump", false, {{10000, {"9999", "120"}}, {10001, {"9999", "121"}}, {10002, {"9999", "122"}}}, 0},
        {"equal times are no metre change", true, {{10000, {"9999", "4"}}, {10001, {"9999", "3"}}, {10002, {"9999", "2"}}}, 3},
        {"a time before the one before", false, {{20000, {"19990", "120"}}}, 1},
        {"judged against the last time that reads", false, {{30000, {"soon", "120"}}, {30001, {"29998", "120"}}}, 2},
        {"tempos not above 0, first and last", false, {{0, {"0", "0"}}, {39999, {"39999", "-1"}}}, 2},
        {"a metre of no beats", true, {{8192, {"8192", "0"}}}, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto result = sarnik::validateDawProject (loadXml (document (course (c.metre, c.faults))), nullptr);
        ASSERT_TRUE (result.errors.empty()) << result.errors.front();
        EXPECT_EQ (result.partsLeftOut, c.unusable);
        EXPECT_EQ (countNodes (*result.project, c.metre ? "TimeSignatureAutomation" : "TempoAutomation"),
                   c.unusable == 0 ? 1 : 0);
    }
}

// Pitch bend points in a clip are not held to the rules for tempo points: a time or value that
// does not read neither drops the curve nor raises an error.
TEST (AutomationCurveCheck, keptPointsAreCheckedLeniently)
{
    const auto result = sarnik::validateDawProject (
        loadXml (document (inClip ("<Points unit=\"volts\" timeUnit=\"bars\"><Target expression=\"pitchBend\"/>"
                                   "<RealPoint interpolation=\"curvy\" value=\"high\" time=\"soon\" x=\"1\"/>"
                                   "</Points>"))),
        nullptr);

    ASSERT_TRUE (result.errors.empty()) << result.errors.front();
    const auto* points = findNode (*result.project, "Points");
    ASSERT_NE (points, nullptr);
    // Even the unit "bars" passes through as written, although the same timeUnit on <Markers> is
    // an error.
    EXPECT_EQ (points->attributes, (sarnik::XmlAttributes{{"unit", "volts"}, {"timeUnit", "bars"}}));
    const auto* realPoint = findNode (*points, "RealPoint");
    ASSERT_NE (realPoint, nullptr);
    // The unknown attribute x is gone, while the three known ones keep their texts, whether or not
    // these make sense.
    EXPECT_EQ (realPoint->attributes,
               (sarnik::XmlAttributes{{"time", "soon"}, {"value", "high"}, {"interpolation", "curvy"}}));
}

// parsePointNumber and parseNumberText must agree on which texts are numbers and on the exact
// result. A change to the grammar of one that is not made in the other fails here.
TEST (AutomationCurveCheck, pointNumbersAreTheNumberGrammarsValues)
{
    // Fixed texts at the edges of the grammar: doubled signs, missing digits, exponents without
    // digits, spellings of infinity, spaces, hex and a decimal comma. The last two stand on either
    // side of the largest double, and 4.9e-324 is close to the smallest one above zero.
    std::vector<std::string> texts{
        "0", "-0", "120", "-63072000", "0.37626278570526577", "12345678901234567", "1e3", "1.5E-3", "1e+2", "+5",
        "+-1", "-+1", "-.5", ".5", "5.", ".", "-", "", "1e", "e5", "1e5.5", "INF", "-INF", "NaN", "inf", "-inf",
        "nan", "infinity", "nan(1)", "1e400", "-1e400", "1e-400", "-1e-400", "4.9e-324", "2.2250738585072011e-308",
        " 1", "1 ", "0x10", "1,5", "1_0", "00012.50", "1.7976931348623157e308", "1.7976931348623159e308"};
    // A fixed seed repeats the same texts from run to run on the same standard library, so a
    // failure can be reproduced.
    std::mt19937_64 random (20261230);
    std::uniform_real_distribution<double> beats (0.0, 100000.0);
    for (int i = 0; i < 200; ++i)
    {
        char text[40];
        // Seventeen significant digits identify a double exactly, while nine give shorter texts
        // that usually name a neighbouring value. Both lengths of input are therefore compared.
        std::snprintf (text, sizeof text, i % 2 == 0 ? "%.17g" : "%.9g", beats (random));
        texts.push_back (text);
    }

    for (const auto& text : texts)
    {
        const auto fast = sarnik::parsePointNumber (text);
        const auto full = sarnik::parseNumberText (text);
        // Stops at the first text that one function accepts and the other refuses; past this line,
        // a value in fast means there is one in full to dereference.
        ASSERT_EQ (fast.has_value(), full.has_value()) << text;
        if (fast.has_value())
        {
            // Comparing bits instead of values tells -0 from 0 and lets no rounding difference
            // through.
            EXPECT_EQ (std::bit_cast<std::uint64_t> (*fast), std::bit_cast<std::uint64_t> (*full)) << text;
        }
    }

    // The loop alone would pass if both functions were wrong in the same way, so a few results are
    // pinned down: values too small for a double become zero and keep their sign, "inf" is no
    // number, and a leading plus is accepted.
    EXPECT_EQ (sarnik::parsePointNumber ("1e-400"), 0.0);
    EXPECT_TRUE (std::signbit (*sarnik::parsePointNumber ("-1e-400")));
    EXPECT_FALSE (sarnik::parsePointNumber ("inf").has_value());
    EXPECT_EQ (sarnik::parsePointNumber ("+90"), 90.0);
}

// Calls the check directly with a state filled by hand. The same state serves all steps, so their
// order matters: the table has to run while the transport tempo is "120".
TEST (AutomationCurveCheck, constantTempoCurveRepeatsTheTransportTempoExactly)
{
    sarnik::DawCheckState state;
    const auto constant = loadXml ("<TempoAutomation><Target/>" + constantTempo + "</TempoAutomation>");
    EXPECT_FALSE (sarnik::isConstantTempoCurve (constant, state)); // no transport tempo yet

    state.transportTempo = "120";
    EXPECT_TRUE (sarnik::isConstantTempoCurve (constant, state));

    struct Case
    {
        std::string points;
        bool constant;
    };

    // Equality is exact: 120.0000000001 is not 120, while 1.2e2 is. A curve needs at least one
    // point to be constant, so an empty one and a lone target give false, as do a point without a
    // value, a point of another element even with the value 120, and a target that stands after a
    // point.
    const std::vector<Case> cases{
        {"", false},
        {"<Target/>", false},
        {point ("0", "120") + point ("1", "120.0000000001"), false},
        {point ("0", "1.2e2"), true},
        {"<RealPoint time=\"0\"/>", false},
        {"<TimeSignaturePoint time=\"0\" value=\"120\"/>", false},
        {point ("0", "120") + "<Target/>", false},
    };

    for (const auto& c : cases)
        EXPECT_EQ (
            sarnik::isConstantTempoCurve (loadXml ("<TempoAutomation>" + c.points + "</TempoAutomation>"), state),
            c.constant)
            << c.points;

    // A transport tempo that does not read as a number equals nothing, so the curve that was
    // constant a moment ago no longer is.
    state.transportTempo = "fast";
    EXPECT_FALSE (sarnik::isConstantTempoCurve (constant, state));
}

// Collecting looks at the raw XML and does not ask whether the surroundings are valid. Targets
// count inside an unknown element, directly under the project and in a clip with a broken time.
TEST (AutomationCurveCheck, targetsAreCollectedFromTheWholeDocument)
{
    sarnik::DawCheckState state;
    sarnik::collectAutomationTargets (
        loadXml ("<Project><Unknown><Target parameter=\"a\"/></Unknown><Target parameter=\"\"/>"
                 "<Clip time=\"bad\"><Points><Target parameter=\"b\"/><Target expression=\"gain\"/></Points></Clip>"
                 "</Project>"),
        state);

    // The empty parameter is collected like any other, whereas the target with just an expression
    // adds nothing.
    EXPECT_EQ (state.automatedParameters, (std::unordered_set<std::string>{"a", "", "b"}));
}

namespace
{
/** A long list's children checked one by one, each alone with a fresh state: the nodes kept
    and the errors found, in order. */
struct OneByOne
{
    std::vector<DawNode> nodes;
    Texts errors;
    // Sum of the parts left out over all children; every child's state starts anew, so nothing is
    // counted twice.
    int dropped = 0;
};

// Gives the reference result for a long list. No child can influence the next through the state,
// and errors are appended in the order of the children. Each child is copied before it is handed
// over, so the list stays whole for the caller.
OneByOne checkOneByOne (const XmlNode& list)
{
    OneByOne result;

    for (const auto& child : list.children)
    {
        sarnik::DawCheckState state;

        if (auto node = sarnik::checkDawElement (XmlNode (child), state))
            result.nodes.push_back (std::move (*node));

        result.errors.insert (result.errors.end(), state.errors.begin(), state.errors.end());
        result.dropped += state.partsLeftOut;
    }

    return result;
}

/** Childless points as a long curve holds them, now and then written otherwise: attributes in
    another order beside an unknown one, a value the lenient check keeps, text, or a child. */
std::string longPointList (int count, bool metre, bool withText)
{
    std::string points;

    for (int i = 0; i < count; ++i)
    {
        // Times run 0.5, 1.5, 2.5 and so on, hence strictly upwards, and the values stay between
        // 90 and 150. Every point is thus usable for a tempo or metre curve, and the long curves
        // are kept.
        const auto time = std::to_string (i) + ".5";
        const auto value = std::to_string (90 + i % 61);
        const char* element = metre ? "TimeSignaturePoint" : "RealPoint";
        const auto fields = metre ? " numerator=\"" + std::to_string (1 + i % 7) + "\" denominator=\"4\""
                                  : " value=\"" + value + "\"";

        // The first matching form wins. With 40000 points, places 5, 1002 and so on get the
        // unknown attribute, and 7, 1506 and so on an odd interpolation. With text asked for,
        // eleven points from 11 and 4000 up to 39901 hold it, none of them claimed by an earlier
        // form. The two neighbours in the middle, 20000 and 20001, get a child element.
        if (i % 997 == 5)
            points += "<" + std::string (element) + " x=\"1\"" + fields + " time=\"" + time + "\"/>";
        else if (i % 1499 == 7)
            points += "<" + std::string (element) + " time=\"" + time + "\"" + fields + " interpolation=\"curvy\"/>";
        else if (withText && i % 3989 == 11)
            points += "<" + std::string (element) + " time=\"" + time + "\"" + fields + ">fast</" + element + ">";
        else if (i == count / 2 || i == count / 2 + 1)
            points += "<" + std::string (element) + " time=\"" + time + "\"" + fields + "><Bend/></" + element + ">";
        else
            points += "<" + std::string (element) + " time=\"" + time + "\"" + fields + "/>";
    }

    return points;
}
} // namespace

// Uses checkOneByOne as the yardstick for the whole document. Rows without surrounding errors
// compare the kept nodes; the row with them compares the error list, since no project exists then.
TEST (AutomationCurveCheck, longListsAreCheckedAsTheirChildrenOneByOne)
{
    // Enough children to be checked side by side; whatever the shares, each child must come out
    // as it does checked alone, the errors in document order between those around the list.
    constexpr int count = 40000;
    std::string markers;
    // Every 1009th marker, from 3 on, has a time that does not read. These must not raise errors;
    // what becomes of them has to match the check of each marker alone.
    for (int i = 0; i < count / 2; ++i)
        markers += "<Marker time=\"" + (i % 1009 == 3 ? std::string ("soon") : std::to_string (i)) + "\" name=\"m" +
                   std::to_string (i) + "\"/>";

    struct Case
    {
        const char* what;
        std::string body;
        const char* list;
        /** The errors of the document but for the list's, which stand after the first `before`. */
        Texts around;
        std::size_t before;
    };

    // The curve names track t1 itself and also stands in lanes of t1.
    const auto trackCurve = [] (const std::string& points)
    {
        return "<Lanes track=\"t1\">" + curve ("pitchBend", points, " track=\"t1\"") + "</Lanes>";
    };
    // In the last row the errors of the points are expected between two others: the bad unit of
    // the first <Markers> comes before them, and the complaint about two <Markers> in the
    // arrangement after them. That is why before is 1 there.
    const std::vector<Case> cases{
        {"a tempo curve", arrangement ("<TempoAutomation timeUnit=\"beats\">" + longPointList (count, false, false) +
                                       "</TempoAutomation>"),
         "TempoAutomation", {}, 0},
        {"a metre curve", arrangement ("<TimeSignatureAutomation>" + longPointList (count, true, false) +
                                       "</TimeSignatureAutomation>"),
         "TimeSignatureAutomation", {}, 0},
        {"a marker list with broken markers", arrangement ("<Markers>" + markers + "</Markers>"), "Markers", {}, 0},
        {"a track's curve with points that hold text",
         arrangement ("<Markers timeUnit=\"bars\"/>" + trackCurve (longPointList (count, false, true)) + "<Markers/>"),
         "Points",
         {"<Markers>: timeUnit=\"bars\" is not allowed; expected beats or seconds",
          "<Arrangement>: found <Markers> 2 times; allowed at most once"},
         1},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto loaded = loadXml (document (c.body));
        const auto* list = findNode (loaded, c.list);
        // The pointer refers into loaded, so the document is validated from a copy and loaded
        // itself stays as it is.
        ASSERT_NE (list, nullptr);
        const auto oneByOne = checkOneByOne (*list);
        const auto result = sarnik::validateDawProject (XmlNode (loaded), nullptr);

        if (c.around.empty())
        {
            ASSERT_TRUE (result.errors.empty()) << result.errors.front();
            ASSERT_TRUE (oneByOne.errors.empty()) << oneByOne.errors.front();
            const auto* checked = findNode (*result.project, c.list);
            ASSERT_NE (checked, nullptr);
            // Equal sizes are asserted first because the loop indexes both lists by the same
            // number.
            ASSERT_EQ (checked->children.size(), oneByOne.nodes.size());
            // Stops at the first child that differs, so a shift by one place does not print
            // thousands of failures.
            for (std::size_t i = 0; i < oneByOne.nodes.size(); ++i)
                ASSERT_EQ (sarnik::test::treeDifference (checked->children[i], oneByOne.nodes[i]), "") << i;
            // Compares a count for the whole document with one for the list alone, which holds
            // because nothing else in these bodies is left out.
            EXPECT_EQ (result.partsLeftOut, oneByOne.dropped);
            continue;
        }

        auto expected = c.around;
        // Splices the list's errors in after the first `before` entries, so the comparison below
        // checks their order as well as their texts.
        expected.insert (expected.begin() + (std::ptrdiff_t) c.before, oneByOne.errors.begin(), oneByOne.errors.end());
        // Ensures that the row really produces several errors; with none, the order between the
        // surrounding ones would go untested.
        ASSERT_GT (oneByOne.errors.size(), 5u);
        // The comparison of whole lists needs all errors to be listed, so their number has to stay
        // within maxListedDawErrors. Raising the point count or the share of points with text can
        // break this limit.
        ASSERT_LE (expected.size(), (std::size_t) sarnik::maxListedDawErrors);
        EXPECT_EQ (result.errors, expected);
        EXPECT_EQ (result.errorCount, (std::int32_t) expected.size());
    }
}
