/*
 * Checks how the text of a DAWproject document becomes project rows: transport values, tempo and
 * metre changes, markers, scenes, clip analyses and import findings. Most tests build a small XML
 * text and send it through readProjectText, where a check of the document comes before the
 * reading. Others hand an unchecked tree from rawTree straight to readDawProject, to cover shapes
 * the check would have removed. Findings are compared as one whole JSON text, so both their
 * wording and their order count. The walk that collects left-out automation is also compared with
 * a plain recursive walk over trees generated from fixed seeds.
 */
#include "Core/Readers/Common/ProjectReader.h"
#include "Core/Readers/Common/ReaderDocuments.h"

#include <gtest/gtest.h>

using namespace sarnik;
using namespace sarnik::test;

namespace
{
// The result is a fragment that is joined to its sibling elements, such as Transport or Scenes,
// before projectXml wraps the whole.
std::string arrangement (const std::string& inner)
{
    return "<Arrangement>" + inner + "</Arrangement>";
}

// Builds the expected JSON by plain joining, without escaping, so code and detail must not hold
// quotes or backslashes. The key order matters because the tests compare the full text:
// ("track_ohne_id", "Nameless") gives {"code":"track_ohne_id","detail":"Nameless"}.
std::string finding (const std::string& code, const std::string& detail)
{
    return "{\"code\":\"" + code + "\",\"detail\":\"" + detail + "\"}";
}

// The count is written as a bare number while the detail stays a quoted text, so
// ("dawproject_teil_ausgelassen", "2", 2) ends in "detail":"2","count":2. A finding without a
// count leaves the key out, which is why there are two overloads.
std::string finding (const std::string& code, const std::string& detail, long long count)
{
    return "{\"code\":\"" + code + "\",\"detail\":\"" + detail + "\",\"count\":" + std::to_string (count) + "}";
}
} // namespace

// Separates what is known about the source from what the document says: with an empty project body
// the first is still filled in, while document values stay without a value rather than becoming
// zero or a default.
TEST (ProjectReader, applicationOnlyGivesSourceFactsAndNothingElse)
{
    const auto project = readProjectText (projectXml ("", "Bitwig Studio"));

    EXPECT_EQ (project.path, "/music/song.dawproject");
    EXPECT_TRUE (project.available);
    EXPECT_EQ (project.sourceFormat, "dawproject");
    EXPECT_EQ (project.sourceChecksum, "c0ffee");
    // This value does not fit into 32 bits, so a narrower field on the way would show up here.
    EXPECT_EQ (project.sourceModified, 1700000000123);
    EXPECT_EQ (project.sourceSize, 4096);
    EXPECT_FALSE (project.creator.has_value());
    EXPECT_FALSE (project.schemaBuild.has_value());
    EXPECT_FALSE (project.converterVersion.has_value());
    EXPECT_EQ (project.applicationName, "Bitwig Studio");
    EXPECT_EQ (project.applicationVersion, "2.1");
    EXPECT_FALSE (project.tempo.has_value());
    EXPECT_FALSE (project.timeSigNum.has_value());
    EXPECT_FALSE (project.title.has_value());
    EXPECT_FALSE (project.tempoAutomated);
    EXPECT_FALSE (project.timeSigAutomated);
    EXPECT_TRUE (project.tracks.empty());
    EXPECT_TRUE (project.channels.empty());
    EXPECT_TRUE (project.scenes.empty());
    EXPECT_TRUE (project.clips.empty());
    EXPECT_TRUE (project.clipAnalyses.empty());
    EXPECT_TRUE (project.markers.empty());
    EXPECT_TRUE (project.tempoChanges.empty());
    EXPECT_TRUE (project.notCaptured.empty());
    EXPECT_TRUE (project.devices.empty());
    // No findings still gives a valid, empty JSON array and not an empty text.
    EXPECT_EQ (project.importFindings, "[]");
}

// Guards against a round trip through numbers: 120.50 would lose its last zero and 07 its leading
// one.
TEST (ProjectReader, transportValuesStayAsWritten)
{
    const auto project = readProjectText (projectXml ("<Transport><Tempo unit=\"bpm\" value=\"120.50\"/><TimeSignature "
                                                      "numerator=\"07\" denominator=\"8\"/></Transport>"));

    EXPECT_EQ (project.tempo, "120.50");
    EXPECT_EQ (project.timeSigNum, "07");
    EXPECT_EQ (project.timeSigDen, "8");
    // The fixed transport tempo and metre give no rows; rows come from curves.
    EXPECT_TRUE (project.tempoChanges.empty());
}

TEST (ProjectReader, tempoAndMetrePointsComeFromTheArrangementCurves)
{
    // The two tempo points at time 8 form a step from 140.0 to 90, so points at the same time must
    // both survive and keep their order. The interpolation values cover linear, a missing
    // attribute, a different case and hold.
    const auto text = projectXml ("<Transport><Tempo unit=\"bpm\" value=\"120\"/></Transport>" +
                                  arrangement ("<TempoAutomation unit=\"bpm\" timeUnit=\"beats\">"
                                               "<RealPoint time=\"0\" value=\"120\" interpolation=\"linear\"/>"
                                               "<RealPoint time=\"8\" value=\"140.0\"/>"
                                               "<RealPoint time=\"8\" value=\"90\" interpolation=\"Linear\"/>"
                                               "<RealPoint time=\"16\" value=\"100\" interpolation=\"hold\"/>"
                                               "</TempoAutomation>"
                                               "<TimeSignatureAutomation timeUnit=\"beats\">"
                                               "<TimeSignaturePoint time=\"0\" numerator=\"4\" denominator=\"4\"/>"
                                               "<TimeSignaturePoint time=\"32\" numerator=\"+7\" denominator=\"08\"/>"
                                               "</TimeSignatureAutomation>"));

    // The empty format is kept as it is in sourceFormat, but each row's origin then falls back to
    // "dawproject". With "reaper" both carry that name.
    for (const auto* format : {"", "reaper"})
    {
        SCOPED_TRACE (format);
        const auto project = readProjectText (text, nullptr, testFacts (format));
        // Looks at the first character, so this is a test for an empty text, not for a null
        // pointer.
        const std::string origin = *format == 0 ? "dawproject" : format;

        EXPECT_EQ (project.sourceFormat, format);
        EXPECT_TRUE (project.tempoAutomated);
        EXPECT_TRUE (project.timeSigAutomated);
        // Four tempo points and two metre points give six rows, tempo first. This must be an
        // ASSERT, since the lines below index into the rows and would read past the end of a
        // shorter list.
        ASSERT_EQ (project.tempoChanges.size(), 6u);

        const std::vector<std::pair<const char*, const char*>> tempoPoints{
            {"0", "120"}, {"8", "140.0"}, {"8", "90"}, {"16", "100"}};
        // A ramp needs the exact lower-case text "linear". A missing attribute, "Linear" and
        // "hold" each give a jump.
        const std::vector<const char*> forms{"ramp", "jump", "jump", "jump"};

        for (size_t i = 0; i < tempoPoints.size(); ++i)
        {
            const auto& row = project.tempoChanges[i];
            EXPECT_EQ (row.time, tempoPoints[i].first);
            EXPECT_EQ (row.kind, "tempo");
            EXPECT_EQ (row.tempo, tempoPoints[i].second);
            EXPECT_EQ (row.form, forms[i]) << i;
            // The metre fields of a tempo row are plain zeros, whereas the tempo and form of a
            // metre row have no value at all.
            EXPECT_EQ (row.numerator, 0);
            EXPECT_EQ (row.denominator, 0);
            EXPECT_EQ (row.origin, origin);
        }

        // Index 5 is the second metre point; the first one, at time 0, is row 4.
        const auto& metre = project.tempoChanges[5];
        EXPECT_EQ (metre.time, "32");
        EXPECT_EQ (metre.kind, "signature");
        EXPECT_FALSE (metre.tempo.has_value());
        EXPECT_FALSE (metre.form.has_value());
        // Row values are parsed into integers, so "+7" gives 7 and "08" gives 8. The transport's
        // own metre, in contrast, stays text.
        EXPECT_EQ (metre.numerator, 7);
        EXPECT_EQ (metre.denominator, 8);
        EXPECT_EQ (metre.origin, origin);

        // The check's notes on the Project node are parts not taken over.
        ASSERT_EQ (project.notCaptured.size(), 2u);
        EXPECT_EQ (project.notCaptured[0].element, "Project");
        EXPECT_EQ (project.notCaptured[0].hint, "Tempo-Automation");
        EXPECT_EQ (project.notCaptured[1].hint, "Taktart-Automation");
    }
}

TEST (ProjectReader, tempoCurvesWithoutTheirOwnUnitAreReadInTheUnitOfTheLanes)
{
    // As exported: the unit stands on the arrangement's top Lanes only, and the curves name their parameter.
    const auto curves = std::string ("<TempoAutomation unit=\"bpm\"><Target parameter=\"tempo\"/>"
                                     "<RealPoint time=\"0.0\" value=\"120.0\" interpolation=\"linear\"/>"
                                     "<RealPoint time=\"16.0\" value=\"140.0\" interpolation=\"hold\"/>"
                                     "</TempoAutomation><TimeSignatureAutomation><Target parameter=\"metre\"/>"
                                     "<TimeSignaturePoint time=\"32.0\" numerator=\"7\" denominator=\"8\"/>"
                                     "</TimeSignatureAutomation>");
    // The ids tempo and metre are what the Target elements of the curves refer to.
    const auto transport = std::string ("<Transport><Tempo unit=\"bpm\" value=\"120.0\" id=\"tempo\"/>"
                                        "<TimeSignature numerator=\"4\" denominator=\"4\" id=\"metre\"/></Transport>");

    // Without any Lanes no unit is given anywhere, and the curves are still read as beats.
    for (const auto* lanes : {"", "<Lanes timeUnit=\"beats\"/>"})
    {
        SCOPED_TRACE (lanes);
        // The Lanes stand after the curves in the text, so their unit has to be found in a later
        // sibling and not just in a parent or an earlier element.
        const auto project = readProjectText (projectXml (transport + arrangement (curves + lanes)));

        EXPECT_TRUE (project.tempoAutomated);
        EXPECT_TRUE (project.timeSigAutomated);
        ASSERT_EQ (project.tempoChanges.size(), 3u);
        EXPECT_EQ (project.tempoChanges[0].form, "ramp");
        EXPECT_EQ (project.tempoChanges[1].time, "16.0");
        EXPECT_EQ (project.tempoChanges[1].tempo, "140.0");
        EXPECT_EQ (project.tempoChanges[2].time, "32.0");
        EXPECT_EQ (project.tempoChanges[2].numerator, 7);
        EXPECT_EQ (project.tempoChanges[2].denominator, 8);
        EXPECT_EQ (project.importFindings, "[]");
    }

    // Beside lanes in seconds the curves are in seconds too, which the tempo map cannot take.
    const auto seconds =
        readProjectText (projectXml (transport + arrangement (curves + "<Lanes timeUnit=\"seconds\"/>")));
    EXPECT_TRUE (seconds.tempoChanges.empty());
    // One finding covers both curves, and it counts curves rather than points: the two curves hold
    // three points together, yet the count is 2.
    EXPECT_EQ (seconds.importFindings, "[" + finding ("dawproject_teil_ausgelassen", "2", 2) + "]");
}

// Here a curve is known by the parameter its Target names, as a plain Points element does not say
// whether it holds tempo, metre or something else.
TEST (ProjectReader, tempoAndMetreCurvesInTheArrangementLanesAreRead)
{
    // As exported: Points aimed at the transport's tempo and metre, in the lanes and without their own unit.
    const auto transport = std::string ("<Transport><Tempo unit=\"bpm\" value=\"120\" id=\"tempo\"/>"
                                        "<TimeSignature numerator=\"4\" denominator=\"4\" id=\"metre\"/></Transport>"
                                        "<Structure><Track id=\"t1\"><Channel><Volume id=\"vol\" value=\"1\"/>"
                                        "</Channel></Track></Structure>");
    // Carries no timeUnit, so the beats must come from the lanes around it or from the default.
    const auto tempoCurve = std::string ("<Points unit=\"bpm\"><Target parameter=\"tempo\"/>"
                                         "<RealPoint time=\"0.0\" value=\"120.0\" interpolation=\"linear\"/>"
                                         "<RealPoint time=\"16.0\" value=\"140.0\" interpolation=\"hold\"/>"
                                         "</Points>");
    const auto metreCurve = std::string ("<Points><Target parameter=\"metre\"/>"
                                         "<TimeSignaturePoint time=\"32.0\" numerator=\"7\" denominator=\"8\"/>"
                                         "</Points>");
    // Two decoys that must add no rows: a volume curve, and a copy of the tempo curve inside a
    // clip. Taking the first would give four rows instead of three, taking the second would give
    // five.
    const auto otherCurves = std::string ("<Lanes track=\"t1\"><Points><Target parameter=\"vol\"/>"
                                          "<RealPoint time=\"4\" value=\"0.5\"/></Points>"
                                          "<Clips><Clip time=\"0\" duration=\"4\"><Lanes>" +
                                          tempoCurve + "</Lanes></Clip></Clips></Lanes>");

    struct Case
    {
        // Names the case in the trace, so a failure tells which lane layout it belongs to.
        const char* what;
        std::string lanes;
    };

    // The first case puts both curves directly into the top lanes. The second spreads them over
    // separate nested lanes with the decoys between them, so the search has to go down and carry
    // on after a sibling.
    const std::vector<Case> cases{
        {"in the top lanes", "<Lanes timeUnit=\"beats\">" + tempoCurve + metreCurve + otherCurves + "</Lanes>"},
        {"in nested lanes without any unit", "<Lanes><Lanes>" + tempoCurve + "</Lanes>" + otherCurves + "<Lanes>" +
                                                 metreCurve + "</Lanes></Lanes>"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto project = readProjectText (projectXml (transport + arrangement (c.lanes)));

        EXPECT_TRUE (project.tempoAutomated);
        EXPECT_TRUE (project.timeSigAutomated);
        // Two tempo points and one metre point, with nothing from the decoys.
        ASSERT_EQ (project.tempoChanges.size(), 3u);
        EXPECT_EQ (project.tempoChanges[0].time, "0.0");
        EXPECT_EQ (project.tempoChanges[0].form, "ramp");
        EXPECT_EQ (project.tempoChanges[1].time, "16.0");
        EXPECT_EQ (project.tempoChanges[1].tempo, "140.0");
        EXPECT_EQ (project.tempoChanges[1].form, "jump");
        EXPECT_EQ (project.tempoChanges[2].kind, "signature");
        EXPECT_EQ (project.tempoChanges[2].time, "32.0");
        EXPECT_EQ (project.tempoChanges[2].numerator, 7);
        EXPECT_EQ (project.tempoChanges[2].denominator, 8);
    }

    // In lanes timed in seconds the curve cannot be placed in beats: it is left out, and said so.
    const auto seconds =
        readProjectText (projectXml (transport + arrangement ("<Lanes timeUnit=\"seconds\">" + tempoCurve + "</Lanes>")));
    EXPECT_TRUE (seconds.tempoChanges.empty());
    // The curve has two points, but it is left out as one part, hence the count of 1.
    EXPECT_EQ (seconds.importFindings, "[" + finding ("dawproject_teil_ausgelassen", "1", 1) + "]");
}

// Each row can be computed from its index, which lets the test check the whole result without
// storing a second copy of it.
TEST (ProjectReader, longTempoAndMetreCurvesGiveOneRowPerPointInDocumentOrder)
{
    // Long enough to be read side by side: the rows of the arrangement's curve, then those of
    // the lanes' curves past their targets, each in the order of its points.
    const auto transport = std::string ("<Transport><Tempo unit=\"bpm\" value=\"120\" id=\"tempo\"/>"
                                        "<TimeSignature numerator=\"4\" denominator=\"4\" id=\"metre\"/></Transport>");
    // The start value shifts the times only; tempos begin at 100 again and run to 149 before
    // repeating. Every third point, starting with the first, is linear, so ramps and jumps
    // alternate in a pattern that would break if rows changed places.
    const auto tempoPoints = [] (int count, int from)
    {
        std::string points;
        for (int i = 0; i < count; ++i)
            points += "<RealPoint time=\"" + std::to_string (from + i) + "\" value=\"" + std::to_string (100 + i % 50) + "\"" +
                      (i % 3 == 0 ? " interpolation=\"linear\"" : "") + "/>";
        return points;
    };
    // The times step by 4 from 100000 and the numerators run from 1 to 7, so a displaced row shows
    // a wrong time and mostly a wrong numerator as well.
    std::string metrePoints;
    for (int i = 0; i < 17000; ++i)
        metrePoints += "<TimeSignaturePoint time=\"" + std::to_string (100000 + 4 * i) + "\" numerator=\"" +
                       std::to_string (1 + i % 7) + "\" denominator=\"4\"/>";
    // Inside the lanes the metre curve comes before the tempo curve. Grouping the rows by kind,
    // instead of keeping document order, would therefore fail.
    const auto text = projectXml (
        transport + arrangement ("<TempoAutomation unit=\"bpm\" timeUnit=\"beats\">" + tempoPoints (30001, 0) +
                                 "</TempoAutomation><Lanes timeUnit=\"beats\"><Points><Target parameter=\"metre\"/>" +
                                 metrePoints + "</Points><Points unit=\"bpm\"><Target parameter=\"tempo\"/>" +
                                 tempoPoints (20000, 200000) + "</Points></Lanes>"));
    const auto project = readProjectText (text);
    // 30001 points from the arrangement's curve, 17000 metre points and 20000 tempo points from
    // the lanes add up to 67001.
    ASSERT_EQ (project.tempoChanges.size(), 67001u);
    // Mismatches are counted and tested once at the end, so a shift in the order gives one failure
    // and not tens of thousands.
    std::size_t wrong = 0;
    for (std::size_t row = 0; row < project.tempoChanges.size(); ++row)
    {
        const auto& change = project.tempoChanges[row];
        const auto i = (int) row;
        // Rows 0 to 30000 belong to the arrangement's curve, 30001 to 47000 to the metre curve and
        // 47001 onwards to the lanes' tempo curve. Each range subtracts its own start: row 47001
        // must have time 200000. The conditional binds weaker than &&, so a row counts as right
        // when its whole condition holds.
        if (row < 30001)
            wrong += change.time == std::to_string (i) && change.tempo == std::to_string (100 + i % 50) &&
                             change.form == (i % 3 == 0 ? "ramp" : "jump") ? 0 : 1;
        else if (row < 47001)
            wrong += change.kind == "signature" && change.time == std::to_string (100000 + 4 * (i - 30001)) &&
                             change.numerator == 1 + (i - 30001) % 7 ? 0 : 1;
        else
            wrong += change.kind == "tempo" && change.time == std::to_string (200000 + i - 47001) ? 0 : 1;
    }
    EXPECT_EQ (wrong, 0u);
}

// The row and the automated flag are separate results: a single point at the transport's own 128
// gives a row, but neither the flag nor a note about a part not taken over.
TEST (ProjectReader, aConstantTempoCurveIsReadWithoutMarkingTheTempoAutomated)
{
    const auto project = readProjectText (projectXml (
        "<Transport><Tempo unit=\"bpm\" value=\"128\"/></Transport>" +
        arrangement ("<TempoAutomation timeUnit=\"beats\"><RealPoint time=\"0\" value=\"128\"/></TempoAutomation>")));

    EXPECT_FALSE (project.tempoAutomated);
    EXPECT_FALSE (project.timeSigAutomated);
    ASSERT_EQ (project.tempoChanges.size(), 1u);
    EXPECT_EQ (project.tempoChanges[0].tempo, "128");
    EXPECT_TRUE (project.notCaptured.empty());
}

// Nine points go in and four rows come out. If a TempoAutomation has a Points child, that child's
// points are used and the direct one at time 9 is not. A metre point inside a tempo curve, a bare
// point in the arrangement and a Points element without a Target are passed over without a row.
TEST (ProjectReader, tempoPointsInAPointsChildCountButPointsElsewhereDoNot)
{
    // Shapes other readers may hand over unchecked.
    const auto tree =
        rawTree (projectXml (arrangement ("<TempoAutomation><Points>"
                                          "<RealPoint time=\"0\" value=\"100\"/>"
                                          "<RealPoint time=\"4\"/>"
                                          "</Points><RealPoint time=\"9\" value=\"1\"/></TempoAutomation>"
                                          "<TempoAutomation><RealPoint time=\"2\" value=\"110\"/>"
                                          "<TimeSignaturePoint time=\"3\" numerator=\"3\" denominator=\"4\"/>"
                                          "</TempoAutomation>"
                                          "<RealPoint time=\"5\" value=\"130\"/>"
                                          "<Lanes><Points><RealPoint time=\"6\" value=\"140\"/></Points></Lanes>"
                                          "<TimeSignatureAutomation><TimeSignaturePoint time=\"7\" numerator=\"x\"/>"
                                          "</TimeSignatureAutomation>")));

    // Goes around the check on purpose, as it is the reader itself that has to cope with these
    // shapes.
    const auto project = readDawProject (tree, nullptr, testFacts());

    ASSERT_EQ (project.tempoChanges.size(), 4u);
    EXPECT_EQ (project.tempoChanges[0].time, "0");
    EXPECT_EQ (project.tempoChanges[0].tempo, "100");
    EXPECT_EQ (project.tempoChanges[1].time, "4");
    // A point without a value keeps its row and time, and its tempo is left without a value
    // instead of becoming 0.
    EXPECT_FALSE (project.tempoChanges[1].tempo.has_value());
    EXPECT_EQ (project.tempoChanges[1].form, "jump");
    EXPECT_EQ (project.tempoChanges[2].time, "2");
    EXPECT_EQ (project.tempoChanges[2].tempo, "110");
    EXPECT_EQ (project.tempoChanges[3].kind, "signature");
    // The numerator "x" cannot be parsed and the denominator is missing; both end as 0, and the
    // row is kept.
    EXPECT_EQ (project.tempoChanges[3].numerator, 0);
    EXPECT_EQ (project.tempoChanges[3].denominator, 0);
}

TEST (ProjectReader, metadataTextsAreTakenOverAndALaterElementWins)
{
    const auto checked =
        readProjectText (projectXml (""), "<MetaData><Title>Night Drive</Title><Artist>Ana &amp; Bo</Artist>"
                                          "<Year>2020</Year><Genre></Genre><Comment>take 3</Comment></MetaData>");

    EXPECT_EQ (checked.title, "Night Drive");
    EXPECT_EQ (checked.artist, "Ana & Bo");
    // An element that is there but has no text gives an empty text, and &amp; in the artist has
    // already become a plain ampersand.
    EXPECT_EQ (checked.genre, "");
    EXPECT_EQ (checked.comment, "take 3");

    // Built without the check so that both titles reach the reader. The metadata goes in by
    // pointer, and other tests pass null for a project that has none.
    const auto metadata = rawTree ("<MetaData><Title>First</Title><Title>Second</Title></MetaData>");
    const auto project = readDawProject (checkedTree (projectXml ("")), &metadata, testFacts());

    EXPECT_EQ (project.title, "Second");
    // An element that is not there leaves its field without a value.
    EXPECT_FALSE (project.artist.has_value());
}

TEST (ProjectReader, leftOutAutomationBecomesFindingsInPreOrder)
{
    // A clip with a time that is no number is dropped by the check and counted
    // on the Project node; the automated Volume keeps its note on its own node.
    const auto project = readProjectText (projectXml (
        "<Structure><Track id=\"t1\"><Channel><Volume id=\"v1\" unit=\"linear\" "
        "value=\"0.5\"/></Channel></Track></Structure>" +
        arrangement (
            "<Lanes track=\"t1\"><Points><Target parameter=\"v1\"/><RealPoint time=\"0\" value=\"1\"/></Points>"
            "<Clips><Clip time=\"abc\"/></Clips></Lanes>")));

    // The count sits on the Project node, so it comes before the note on Volume further down,
    // although the Volume element stands before the clip in the text.
    EXPECT_EQ (project.importFindings, "[" + finding ("dawproject_teil_ausgelassen", "1", 1) + "," +
                                           finding ("automation_nicht_uebernommen", "Automation Volume") + "]");
    ASSERT_EQ (project.tracks.size(), 1u);
    // The document says 0.5, but a volume with automation is not taken over as a fixed value.
    EXPECT_FALSE (project.tracks[0].volume.has_value());

    DawNode node;
    node.name = "Project";
    // The counts of one node are summed, 2 + 3 = 5, and their finding follows the node's other
    // entries even though a count stands first in the list. The child's entries come after that.
    node.automationLeftOut = {"DAWproject-Teil: 2", "Automation Pan", "DAWproject-Teil: 3"};
    DawNode child;
    child.name = "Structure";
    child.automationLeftOut = {"Automation pitchBend"};
    node.children.push_back (std::move (child));

    ReaderFindings findings;
    addLeftOutFindings (node, findings);

    EXPECT_EQ (findings.close(), "[" + finding ("automation_nicht_uebernommen", "Automation Pan") + "," +
                                     finding ("dawproject_teil_ausgelassen", "5", 5) + "," +
                                     finding ("automation_nicht_uebernommen", "Automation pitchBend") + "]");
}

namespace
{
/** The plain pre-order walk over the whole tree, the reference for the reader's
    own walk, which splits the tree at its clips. */
void leftOutFindingsInPreOrder (const DawNode& node, ReaderFindings& findings)
{
    const std::string_view prefix = "DAWproject-Teil: ";
    std::int64_t parts = 0;

    for (const auto& entry : node.automationLeftOut)
    {
        // An entry with this prefix is never reported as automation, even when what follows is no
        // number.
        if (std::string_view (entry).starts_with (prefix))
        {
            const auto digits = std::string_view (entry).substr (prefix.size());
            // At most 18 digits always fit into 64 bits, and a non-empty run of digits is
            // something std::stoll accepts, so the call below cannot throw. Other texts, such as
            // "x", count as 0.
            const bool plain = ! digits.empty() && digits.size() <= 18 &&
                               digits.find_first_not_of ("0123456789") == std::string_view::npos;
            parts += plain ? std::stoll (std::string (digits)) : 0;
        }
        else
        {
            findings.add ("automation_nicht_uebernommen", entry);
        }
    }

    // Added after the loop, so one node gives at most one such finding, and none when its counts
    // sum to 0.
    if (parts > 0)
        findings.add ("dawproject_teil_ausgelassen", std::to_string (parts), parts);

    for (const auto& child : node.children)
        leftOutFindingsInPreOrder (child, findings);
}

// A small linear congruential generator. The whole sequence follows from the start value, so a
// failing seed builds the same tree again on each platform.
struct Lcg
{
    std::uint32_t state;

    // Gives a value from 0 to limit - 1; limit must be above zero because it is the divisor.
    int below (int limit)
    {
        // Unsigned arithmetic wraps around by definition, which the generator relies on.
        state = state * 1664525u + 1013904223u;
        // The lowest bits of such a generator repeat after short periods, so they are shifted out
        // before the remainder is taken.
        return (int)((state >> 8) % (std::uint32_t)limit);
    }
};

void addRandomLeftOut (DawNode& node, Lcg& random)
{
    // Mixes automation notes, valid counts and a count that is no number. The entry with quotes
    // also makes the findings text deal with characters that JSON has to escape.
    static const char* const entries[] = {"Automation Volume", "DAWproject-Teil: 2", "Automation \"Pan\"",
                                          "DAWproject-Teil: x", "DAWproject-Teil: 40", "Automation pitchBend"};

    // The draw gives -5 to 2: a 6 gives one entry, a 7 gives two, and the six lower values none,
    // so most nodes stay empty. The 6 in the inner draw must match the size of the table.
    for (int n = random.below (8) - 5; n > 0; --n)
        node.automationLeftOut.push_back (entries[random.below (6)]);
}

/** Clips with notes, inner clips and lanes, below lanes of their own, with
    left-out automation scattered over every level. */
DawNode randomClip (Lcg& random, int depth)
{
    DawNode clip;
    clip.name = "Clip";
    addRandomLeftOut (clip, random);
    DawNode notes;
    notes.name = "Notes";
    addRandomLeftOut (notes, random);

    // The start value is drawn once, giving 0 to 11 notes; an empty Notes node is a wanted case
    // too.
    for (int n = random.below (12); n > 0; --n)
    {
        DawNode note;
        note.name = "Note";
        addRandomLeftOut (note, random);
        notes.children.push_back (std::move (note));
    }

    // The notes are moved into the clip, so they have to be complete by this point.
    clip.children.push_back (std::move (notes));

    // The depth limit ends the recursion: an outer clip at depth 0 can hold one at depth 1 and
    // that one another at depth 2, where no further draw is made.
    if (depth < 2 && random.below (4) == 0)
    {
        DawNode clips;
        clips.name = "Clips";
        clips.children.push_back (randomClip (random, depth + 1));
        clip.children.push_back (std::move (clips));
    }

    return clip;
}

// The order of the draws decides the shape, so adding or moving a draw changes the trees of all
// seeds.
DawNode randomProject (std::uint32_t seed, int laneCount)
{
    Lcg random{seed};
    DawNode project;
    project.name = "Project";
    addRandomLeftOut (project, random);

    DawNode structure;
    structure.name = "Structure";
    addRandomLeftOut (structure, random);
    project.children.push_back (std::move (structure));

    DawNode arrangement;
    arrangement.name = "Arrangement";

    for (int l = 0; l < laneCount; ++l)
    {
        DawNode lanes;
        lanes.name = "Lanes";
        addRandomLeftOut (lanes, random);
        DawNode clips;
        clips.name = "Clips";

        // From 0 to 29 clips per list, so some lists can be empty and their lengths differ widely.
        for (int c = random.below (30); c > 0; --c)
            clips.children.push_back (randomClip (random, 0));

        lanes.children.push_back (std::move (clips));
        arrangement.children.push_back (std::move (lanes));
    }

    project.children.push_back (std::move (arrangement));
    // A clip outside the lanes, after the arrangement, checks that the walk goes on in order once
    // the clip lists are done.
    project.children.push_back (randomClip (random, 0));
    return project;
}
} // namespace

TEST (ProjectReader, leftOutFindingsOfManyClipsComeInPreOrder)
{
    // Five lanes are walked on the calling thread; forty clip lists are enough to be
    // walked side by side, whose texts must still join in document order.
    for (const int laneCount : {5, 40})
    for (std::uint32_t seed = 1; seed <= 12; ++seed)
    {
        // The lane count and seed are enough to rebuild a failing tree.
        SCOPED_TRACE (std::to_string (laneCount) + " lanes, seed " + std::to_string (seed));
        const auto tree = randomProject (seed, laneCount);

        // Runs each tree with an empty collector and with one that already holds a finding, since
        // joining texts must place the separating comma correctly in both cases.
        for (const bool findingBefore : {false, true})
        {
            ReaderFindings expected, actual;

            if (findingBefore)
            {
                expected.add ("track_ohne_id");
                actual.add ("track_ohne_id");
            }

            leftOutFindingsInPreOrder (tree, expected);
            addLeftOutFindings (tree, actual);
            // Compared before close() is called on either collector, so the state left by the two
            // walks has to agree as well as the final text.
            EXPECT_EQ (actual.first, expected.first);
            EXPECT_EQ (actual.close(), expected.close());
        }
    }
}

TEST (ProjectReader, markersOutsideClipsAreReadInDocumentOrder)
{
    const auto project = readProjectText (projectXml (
        "<Structure><Track id=\"t1\"/></Structure>" +
        arrangement ("<Lanes><markers><Marker time=\"8\" name=\"Chorus\"/></markers>"
                     "<Clips track=\"t1\"><Clip time=\"0\" duration=\"4\"><markers><Marker time=\"1\" name=\"inside\"/>"
                     "</markers></Clip></Clips><markers timeUnit=\"seconds\"><Marker time=\"3\"/></markers></Lanes>"
                     "<Markers><Marker time=\"4.50\" name=\"Verse\" color=\"#ff0000\" comment=\"first\"/>"
                     "<Marker time=\"1e300\"/></Markers>")));

    // Of five markers two become rows. The one inside the clip is skipped without a finding, the
    // one in seconds and the one at 1e300 give a finding each.
    ASSERT_EQ (project.markers.size(), 2u);
    EXPECT_EQ (project.markers[0].time, "8");
    EXPECT_EQ (project.markers[0].name, "Chorus");
    EXPECT_FALSE (project.markers[0].color.has_value());
    // The time stays as written, with its last zero.
    EXPECT_EQ (project.markers[1].time, "4.50");
    EXPECT_EQ (project.markers[1].name, "Verse");
    EXPECT_EQ (project.markers[1].color, "#ff0000");
    EXPECT_EQ (project.markers[1].comment, "first");
    // 1e300 is reported as no number, although it would fit into a double.
    EXPECT_EQ (project.importFindings, "[" + finding ("marker_zeit_nicht_in_schlaegen", "3") + "," +
                                           finding ("marker_zeit_keine_zahl", "1e300") + "]");
}

TEST (ProjectReader, markersWithoutUsableTimesGiveTheirFindings)
{
    // The check drops such markers; other readers' trees may still hold them.
    const auto tree = rawTree (projectXml (arrangement ("<Markers><Marker name=\"no time\"/><Marker time=\"abc\"/>"
                                                        "<Marker time=\"2\" timeUnit=\"seconds\"/></Markers>"
                                                        "<Lanes timeUnit=\"seconds\"><Lanes timeUnit=\"beats\">"
                                                        "<Marker time=\"6\"/></Lanes><Marker time=\"7\"/></Lanes>")));

    // Four of the five markers fail in different ways. The one without a time disappears silently,
    // "abc" is no number, and 2 is in seconds by its own unit. The one at 7 takes seconds from its
    // lanes, while the one at 6 is kept because the inner lanes set beats again.
    const auto project = readDawProject (tree, nullptr, testFacts());

    ASSERT_EQ (project.markers.size(), 1u);
    EXPECT_EQ (project.markers[0].time, "6");
    EXPECT_EQ (project.importFindings, "[" + finding ("marker_zeit_keine_zahl", "abc") + "," +
                                           finding ("marker_zeit_nicht_in_schlaegen", "2") + "," +
                                           finding ("marker_zeit_nicht_in_schlaegen", "7") + "]");
}

TEST (ProjectReader, findingsFollowTheOrderOfTheSteps)
{
    // The scenes stand after the arrangement here, so the order of the steps differs from the
    // order of the document.
    const auto project =
        readProjectText (projectXml ("<Structure><Track id=\"a\"><Channel destination=\"b\"/></Track><Track "
                                     "id=\"b\"><Channel destination=\"a\"/></Track>"
                                     "<Track name=\"Nameless\"/></Structure>" +
                                     arrangement ("<Lanes><Clips><Clip time=\"0\" duration=\"1\"/></Clips>"
                                                  "<markers timeUnit=\"seconds\"><Marker time=\"1\"/></markers></Lanes>"
                                                  "<Markers><Marker time=\"2\"/></Markers>") +
                                     "<Scenes><Scene name=\"Intro\"><ClipSlot id=\"s1\"/></Scene><Scene id=\"sc\" "
                                     "name=\"Drop\"><ClipSlot id=\"s2\"/>"
                                     "</Scene></Scenes>"));

    // Tracks come first, then scenes, clips and markers: "Intro" is reported before the clip
    // without a track, although it stands later in the text. The two tracks that point at each
    // other give a single finding with the count 2.
    EXPECT_EQ (project.importFindings, "[" + finding ("track_ohne_id", "Nameless") + "," +
                                           finding ("spurziel_kreis", "", 2) + "," +
                                           finding ("scene_ohne_id", "Intro") + "," + finding ("clip_ohne_spur", "") +
                                           "," + finding ("marker_zeit_nicht_in_schlaegen", "1") + "]");
    EXPECT_EQ (project.markers.size(), 1u);
    // The scene without an id is left out, and the one after it is still read.
    ASSERT_EQ (project.scenes.size(), 1u);
    EXPECT_EQ (project.scenes[0].id, "sc");
}

TEST (ProjectReader, everyOuterClipGetsAnAnalysisRecord)
{
    const auto project = readProjectText (projectXml (
        "<Structure><Track id=\"t1\"/></Structure>" +
        arrangement (
            "<Lanes track=\"t1\"><Clips><Clip time=\"0\" duration=\"4\"><Clips><Clip time=\"0\" duration=\"1\"/>"
            "</Clips></Clip><Clip time=\"4\" duration=\"4\"/></Clips></Lanes>") +
        "<Scenes><Scene id=\"sc\"><ClipSlot id=\"s1\" track=\"t1\"><Clip time=\"0\" duration=\"4\"/></ClipSlot></Scene>"
        "</Scenes>"));

    // Two clips in the lanes and one in the scene's slot. The clip nested inside the first one
    // gets neither a row nor an analysis of its own.
    ASSERT_EQ (project.clips.size(), 3u);
    ASSERT_EQ (project.clipAnalyses.size(), 3u);

    // The clips are found again in the document and analysed; none sounds a note.
    for (const auto& analysis : project.clipAnalyses)
    {
        EXPECT_EQ (analysis.noteCount.value, 0);
        // Each outer clip lasts 4 beats, which gives 3840 ticks at 960 ticks per beat.
        EXPECT_EQ (analysis.usedTicks.value, 3840);
        EXPECT_EQ (analysis.key.reason, "keine_noten");
        // Having no notes is a valid result here, while the key states a reason for having none.
        EXPECT_TRUE (analysis.usedNotes.ok);
        EXPECT_EQ (analysis.labels.reason, "nicht gerechnet");
    }

    // Calculations are recorded even when no clip holds a note, and the song's key gives the same
    // reason as the clips' keys.
    EXPECT_FALSE (project.calcs.empty());
    EXPECT_EQ (project.songKey.reason, "keine_noten");
}
