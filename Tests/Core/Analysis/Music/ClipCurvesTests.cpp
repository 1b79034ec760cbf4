#include "Core/Analysis/Music/ClipCurves.h"

#include "Core/Formats/NumberText.h"
#include "Core/Readers/Common/ReaderDocuments.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace sarnik;
using namespace sarnik::asused;
using sarnik::test::rawTree;

namespace
{

const ClipLocator firstOfT1{ClipLocator::arrangementKind, "t1", 0, {}};

std::string rp (const std::string& time, const std::string& value, const std::string& interpolation = "")
{
    return "<RealPoint time=\"" + time + "\" value=\"" + value + "\"" +
           (interpolation.empty() ? "" : " interpolation=\"" + interpolation + "\"") + "/>";
}

std::string lane (const std::string& points, const std::string& expression = "pitchBend",
                  const std::string& targetExtra = " channel=\"0\"", const std::string& pointsExtra = "")
{
    return "<Points" + pointsExtra + "><Target expression=\"" + expression + "\"" + targetExtra + "/>" + points +
           "</Points>";
}

const std::string oneNote = "<Notes><Note time=\"0\" duration=\"1\" key=\"60\"/></Notes>";

/** A clip whose content is Lanes with the given lanes and one note. */
std::string clipWith (const std::string& attributes, const std::string& lanes, const std::string& notes = oneNote)
{
    return "<Clip " + attributes + "><Lanes>" + lanes + notes + "</Lanes></Clip>";
}

/** A project with the clips on track t1, and `trackLanes` beside them in the track's Lanes. */
DawNode project (const std::string& clipsXml, const std::string& trackLanes = "")
{
    return rawTree ("<Project><Arrangement><Lanes track=\"t1\">" + trackLanes + "<Clips>" + clipsXml +
                    "</Clips></Lanes></Arrangement></Project>");
}

std::string pointsText (const SoundingCurve& curve)
{
    std::string text;

    for (const auto& p : curve.points)
        text += (text.empty() ? "" : " ") + std::to_string (p.time) + "=" + p.value +
                (p.interpolation.has_value() ? "/" + *p.interpolation : "");

    return text;
}

/** One line per curve, "expression[channel,controller] points", or "failed: " and the reason. */
std::string curvesText (const ListOutcome<SoundingCurve>& curves)
{
    if (! curves.ok)
        return "failed: " + curves.reason;

    std::string text;

    for (const auto& curve : curves.items)
        text += (text.empty() ? "" : " | ") + curve.expression + "[" + curve.channel.value_or ("-") + "," +
                curve.controller.value_or ("-") + "] " + pointsText (curve);

    return text;
}

std::string curvesOf (const std::string& clipXml, const std::string& trackLanes = "")
{
    const auto outcome = clipSoundingNotes (project (clipXml, trackLanes), firstOfT1);
    return outcome.ok ? curvesText (outcome.curves) : "refused: " + outcome.verdict;
}

SoundingCurve curveOf (std::vector<SoundingPoint> points)
{
    SoundingCurve curve;
    curve.expression = "pitchBend";
    curve.points = std::move (points);
    return curve;
}

} // namespace

//==============================================================================
TEST (ClipCurves, windowsCutTheCurvesAndInterpolateTheirEdges)
{
    struct Case
    {
        const char* attributes;
        std::string points;
        const char* expected;
    };

    const Case cases[] = {
        {"time=\"0\" duration=\"2\" playStart=\"1\"", rp ("0", "0", "linear") + rp ("4", "1"),
         "pitchBend[0,-] 0=0.25/linear 1920=0.75/hold"},
        // A single point after the window start gives the start its value; no end point.
        {"time=\"0\" duration=\"4\"", rp ("2", "0.5"), "pitchBend[0,-] 0=0.5 1920=0.5"},
        // Values taken over stay as written; computed ones are written afresh.
        {"time=\"0\" duration=\"4\"", rp ("1", "0.50"), "pitchBend[0,-] 0=0.5 960=0.50"},
        {"time=\"0\" duration=\"4\"", rp ("0", "0.2", "hold") + rp ("2", "0.4", "hold"),
         "pitchBend[0,-] 0=0.2/hold 1920=0.4/hold"},
        // A point exactly at the window start is not repeated.
        {"time=\"0\" duration=\"2\" playStart=\"2\"", rp ("2", "0.4", "hold") + rp ("3", "0.6", "hold"),
         "pitchBend[0,-] 0=0.4/hold 960=0.6/hold"},
        {"time=\"0\" duration=\"4\"", rp ("0", "0", "linear") + rp ("8", "1"),
         "pitchBend[0,-] 0=0/linear 3840=0.5/hold"},
        // Only the last point before the end decides about an end point.
        {"time=\"0\" duration=\"4\"", rp ("0", "0", "linear") + rp ("1", "0.5", "hold") + rp ("8", "1"),
         "pitchBend[0,-] 0=0/linear 960=0.5/hold"},
        // Points are sorted by time, equal times keeping their order.
        {"time=\"0\" duration=\"4\"", rp ("2", "0.3") + rp ("1", "0.1") + rp ("1", "0.2"),
         "pitchBend[0,-] 0=0.1 960=0.1 960=0.2 1920=0.3"},
        // A value inside the window is not read.
        {"time=\"0\" duration=\"4\"", rp ("0", "0.1", "hold") + rp ("1", "abc"), "pitchBend[0,-] 0=0.1/hold 960=abc"},
        {"time=\"0\" duration=\"4\"", "", ""},
    };

    for (const auto& c : cases)
        EXPECT_EQ (curvesOf (clipWith (c.attributes, lane (c.points))), c.expected) << c.attributes << " " << c.points;
}

TEST (ClipCurves, computedValuesAreWrittenExactlyEvenWhenTheyNeedAnExponentElsewhere)
{
    // -0.3 + (1/3) x 0.9 is rounding noise of -5.55e-17; its shortest text needs an
    // exponent, which must not cost the clip its curve list.
    const auto noisy = curvesOf (clipWith ("time=\"0\" duration=\"1\" playStart=\"1\"",
                                           lane (rp ("0", "-0.3", "linear") + rp ("3", "0.6")) +
                                               lane (rp ("0", "1"), "channelController", " controller=\"7\"")));
    EXPECT_EQ (noisy, "pitchBend[0,-] 0=-0.00000000000000005551115123125783/linear 960=0.2999999999999999/hold"
                      " | channelController[-,7] 0=1");

    const double computed = -0.3 + (960.0 / 2880.0) * (0.6 - -0.3);
    EXPECT_EQ (parseNumberText ("-0.00000000000000005551115123125783"), std::optional<double> (computed));

    EXPECT_EQ (curvesOf (clipWith ("time=\"0\" duration=\"1\" playStart=\"1\"",
                                   lane (rp ("0", "0", "linear") + rp ("4", "0.0000004")))),
               "pitchBend[0,-] 0=0.0000001/linear 960=0.0000002/hold");

    // Every computed text reads back to the very double it came from.
    for (const double value : {computed, 1e-7, 0.1, -2.5e-300 * 1e290, 123456789.125, 1e20, 1e21})
    {
        const auto text = curveValueText (value);
        ASSERT_TRUE (text.has_value()) << value;
        EXPECT_EQ (text->find_first_of ("eE"), std::string::npos) << *text;
        EXPECT_EQ (parseNumberText (*text), std::optional<double> (value)) << *text;
    }

    EXPECT_EQ (curveValueText (0.0), std::optional<std::string> ("0"));
    EXPECT_FALSE (curveValueText (std::numeric_limits<double>::infinity()).has_value());
    EXPECT_FALSE (curveValueText (std::nan ("")).has_value());
    // Texts longer than a stored text field (255 bytes) have no stored form.
    EXPECT_FALSE (curveValueText (1e-300).has_value());
    EXPECT_FALSE (curveValueText (1e300).has_value());
}

TEST (ClipCurves, loopsRepeatEachCurveOncePerPass)
{
    EXPECT_EQ (curvesOf (clipWith ("time=\"0\" duration=\"4\" loopStart=\"0\" loopEnd=\"2\"",
                                   lane (rp ("0", "0", "linear") + rp ("2", "1")))),
               "pitchBend[0,-] 0=0/linear 1920=1/hold 1920=0/linear 3840=1/hold");

    // A point at a window end is not in that window; the next pass starts with the value at loopStart.
    EXPECT_EQ (curvesOf (clipWith ("time=\"0\" duration=\"4\" loopStart=\"1\" loopEnd=\"2\"",
                                   lane (rp ("0", "0.1", "hold") + rp ("1", "0.2", "hold") + rp ("2", "0.3", "hold")))),
               "pitchBend[0,-] 0=0.1/hold 960=0.2/hold 1920=0.2/hold 2880=0.2/hold");
}

TEST (ClipCurves, lanesOfOneTargetMergeIntoOneCurve)
{
    const auto lanes = lane (rp ("2", "0.5")) + "<Lanes>" + lane (rp ("0", "0.1")) + "</Lanes>" +
                       lane (rp ("0", "1"), "channelController", " channel=\"0\" controller=\"7\"") +
                       lane (rp ("0", "2"), "channelController", " channel=\"0\" controller=\"1\"") +
                       lane (rp ("0", "0.3"), "pitchBend", " channel=\"1\"") +
                       lane (rp ("0", "5"), "gain", " channel=\"0\"") + lane (rp ("0", "12"), "transpose", "");

    EXPECT_EQ (curvesOf (clipWith ("time=\"0\" duration=\"4\"", lanes)),
               "pitchBend[0,-] 0=0.1 1920=0.5 | channelController[0,7] 0=1 | channelController[0,1] 0=2"
               " | pitchBend[1,-] 0=0.3");
}

TEST (ClipCurves, refusalsFailOnlyTheCurveList)
{
    struct Case
    {
        std::string content;
        std::string reason;
    };

    const Case cases[] = {
        {lane ("<RealPoint value=\"0\"/>"), "fehler: Kurvenzeit fehlt"},
        {lane ("<RealPoint time=\"0\"/>"), "fehler: Kurvenwert fehlt"},
        {lane (rp ("x", "0")), "fehler: Kurvenzeit \"x\" ist keine endliche Zahl"},
        {lane (rp ("9382499223689", "0")), "fehler: Kurvenzeit \"9382499223689\" ist keine endliche Zahl"},
        {lane (rp ("0", "abc")), "fehler: Kurvenwert ist keine endliche Zahl"},
        {lane (rp ("0", "0", "linear") + rp ("8", "abc")), "fehler: Kurvenwert ist keine endliche Zahl"},
        // The interpolation itself overflows.
        {lane (rp ("0", "-1e308", "linear") + rp ("8", "1e308")), "fehler: Kurvenwert ist keine endliche Zahl"},
        {lane (rp ("0", "0"), "pitchBend", "", " timeUnit=\"seconds\""), "nicht_unterstuetzt: Zeiten in Sekunden"},
    };

    for (const auto& c : cases)
    {
        const auto outcome = clipSoundingNotes (project (clipWith ("time=\"0\" duration=\"4\"", c.content)), firstOfT1);
        ASSERT_TRUE (outcome.ok) << outcome.verdict;
        EXPECT_EQ (outcome.notes.size(), 1u);
        EXPECT_EQ (curvesText (outcome.curves), "failed: " + c.reason) << c.content;
        EXPECT_EQ (outcome.curves.extra, 0);
    }

    // A lane in seconds refuses even with a target that would give no curve.
    const auto parameterInSeconds = "<Clip time=\"0\" duration=\"4\" contentTimeUnit=\"seconds\"><Lanes>"
                                    "<Points><Target parameter=\"p1\"/>" +
                                    rp ("0", "1") + "</Points></Lanes></Clip>";
    EXPECT_EQ (curvesOf (parameterInSeconds), "failed: nicht_unterstuetzt: Zeiten in Sekunden");
}

TEST (ClipCurves, innerClipsAddTheirCurvesAtTheirPlaces)
{
    const auto inner = [] (const std::string& attributes, const std::string& lanes)
    { return "<Clip " + attributes + "><Lanes>" + lanes + "</Lanes></Clip>"; };

    const auto outer = [] (const std::string& inners)
    { return "<Clip time=\"0\" duration=\"8\"><Clips>" + inners + "</Clips></Clip>"; };

    EXPECT_EQ (curvesOf (outer (inner ("time=\"0\" duration=\"2\"", lane (rp ("0", "0.1"))) +
                                inner ("time=\"2\" duration=\"2\"", lane (rp ("0", "0.2"))))),
               "pitchBend[0,-] 0=0.1 1920=0.2");

    // A disabled inner clip adds no curves.
    EXPECT_EQ (curvesOf (outer (inner ("time=\"0\" duration=\"2\"", lane (rp ("0", "0.1"))) +
                                inner ("time=\"2\" duration=\"2\" enable=\"false\"", lane (rp ("0", "0.2"))))),
               "pitchBend[0,-] 0=0.1");

    const std::string overlap = "failed: gleiche Kurve aus ueberlappenden inneren Clips";

    EXPECT_EQ (curvesOf (outer (inner ("time=\"0\" duration=\"2\"", lane (rp ("0", "0.1"))) +
                                inner ("time=\"1\" duration=\"2\"", lane (rp ("0", "0.2"))))),
               overlap);
    // ... but its curves still take part in the check of overlapping inner clips.
    EXPECT_EQ (curvesOf (outer (inner ("time=\"0\" duration=\"2\" enable=\"0\"", lane (rp ("0", "0.1"))) +
                                inner ("time=\"1\" duration=\"2\"", lane (rp ("0", "0.2"))))),
               overlap);
    // Overlapping inner clips with curves of different targets, or a lane without points, are fine.
    EXPECT_EQ (curvesOf (outer (inner ("time=\"0\" duration=\"2\"", lane (rp ("0", "0.1"))) +
                                inner ("time=\"1\" duration=\"2\"",
                                       lane (rp ("0", "0.2"), "pitchBend", " channel=\"1\"") + lane ("")))),
               "pitchBend[0,-] 0=0.1 | pitchBend[1,-] 0=0.2 960=0.2");
}

TEST (ClipCurves, deeplyNestedInnerClipsAreWorkedOutOnce)
{
    // Each level reads its inner clips twice (for the overlap check and as heard); without
    // reusing the first result, 40 levels would take 2^40 steps.
    std::string clip = "<Clip time=\"0\" duration=\"4\"><Lanes>" + lane (rp ("0", "0.5")) + "</Lanes></Clip>";

    for (int level = 0; level < 40; ++level)
        clip = "<Clip time=\"0\" duration=\"4\"><Clips>" + clip + "</Clips></Clip>";

    EXPECT_EQ (curvesOf (clip), "pitchBend[0,-] 0=0.5");
}

//==============================================================================
TEST (ClipCurves, trackCurvesAreCutToTheClipsSpan)
{
    // The clip lies from 2 to 6 beats on the arrangement; its play range plays no part.
    const auto clip = clipWith ("time=\"2\" duration=\"4\" playStart=\"1\"", "",
                                "<Notes><Note time=\"1\" duration=\"1\" key=\"60\"/></Notes>");

    struct Case
    {
        std::string trackLanes;
        std::string expected;
    };

    const Case cases[] = {
        // Starting before the clip: a first point with the value at the clip start.
        {lane (rp ("0", "0", "linear") + rp ("8", "1")), "pitchBend[0,-] 0=0.25/linear 3840=0.75/hold"},
        // Starting inside it: no extra first point.
        {lane (rp ("3", "0.5", "hold") + rp ("5", "0.7")), "pitchBend[0,-] 960=0.5/hold 2880=0.7"},
        {lane (rp ("0", "0.1", "hold") + rp ("2", "0.2", "hold")), "pitchBend[0,-] 0=0.2/hold"},
        // A point at the clip end is outside; a curve with nothing inside is left out.
        {lane (rp ("6", "0.9")), ""},
        {lane (rp ("7", "0.9", "linear") + rp ("8", "1")), ""},
        {"<Lanes>" + lane (rp ("0", "1"), "channelController", " channel=\"0\" controller=\"7\"") + "</Lanes>" +
             lane (rp ("0", "2"), "channelController", " channel=\"0\" controller=\"1\""),
         "channelController[0,7] 0=1 | channelController[0,1] 0=2"},
        {lane (rp ("0", "1"), "channelController", " channel=\"0\" controller=\"7\"") +
             lane (rp ("1", "2"), "channelController", " channel=\"0\" controller=\"7\""),
         "failed: nicht_unterstuetzt: zwei Spur-Kurven mit demselben Ziel"},
        {lane (rp ("3", "0.5") + rp ("2.5", "0.6")), "failed: nicht_unterstuetzt: Spur-Kurve nicht zeitlich geordnet"},
        {lane (rp ("3", "zero")), "failed: fehler: Kurvenwert ist keine endliche Zahl"},
        {lane (rp ("0", "0"), "pitchBend", " channel=\"0\"", " timeUnit=\"seconds\""),
         "failed: nicht_unterstuetzt: Zeiten in Sekunden"},
        // Lanes of other tracks, lanes without points and other targets are no track curves of t1.
        {"<Lanes track=\"t2\">" + lane (rp ("0", "1")) + "</Lanes>" + lane ("") +
             "<Points><Target expression=\"pitchBend\" channel=\"0\"/></Points>",
         ""},
    };

    for (const auto& c : cases)
        EXPECT_EQ (curvesOf (clip, c.trackLanes), c.expected) << c.trackLanes;

    // A lane with its own track attribute directly in the arrangement counts too.
    const auto direct =
        rawTree ("<Project><Arrangement>" + lane (rp ("2", "0.4"), "pitchBend", " channel=\"3\"", " track=\"t1\"") +
                 "<Lanes track=\"t1\"><Clips>" + clip + "</Clips></Lanes></Arrangement></Project>");
    EXPECT_EQ (curvesText (clipSoundingNotes (direct, firstOfT1).curves), "pitchBend[3,-] 0=0.4");
}

TEST (ClipCurves, theClipsOwnCurveWinsOverATrackCurveOfTheSameTarget)
{
    const auto clip = clipWith ("time=\"0\" duration=\"4\"", lane (rp ("0", "0.9")));
    const auto trackLanes = lane (rp ("0", "0.1")) + lane (rp ("0", "0.2"), "pitchBend", " channel=\"1\"");

    const auto outcome = clipSoundingNotes (project (clip, trackLanes), firstOfT1);
    EXPECT_EQ (curvesText (outcome.curves), "pitchBend[0,-] 0=0.9 | pitchBend[1,-] 0=0.2");
    EXPECT_EQ (outcome.trackCurvesNotTaken, 1);

    // A refusal later in the track curves leaves the count at 0.
    const auto refused = clipSoundingNotes (
        project (clip, trackLanes + lane (rp ("0", "0.3"), "pitchBend", " channel=\"1\"")), firstOfT1);
    EXPECT_EQ (curvesText (refused.curves), "failed: nicht_unterstuetzt: zwei Spur-Kurven mit demselben Ziel");
    EXPECT_EQ (refused.trackCurvesNotTaken, 0);
}

TEST (ClipCurves, onlyArrangementClipsWithNotesAndADurationGetTrackCurves)
{
    const auto trackLane = lane (rp ("0", "0.5"));

    // A clip without sounding notes.
    EXPECT_EQ (curvesOf (clipWith ("time=\"0\" duration=\"4\"", "", ""), trackLane), "");

    // A clip with a playStop but no duration.
    const auto withoutDuration =
        clipSoundingNotes (project (clipWith ("time=\"0\" playStop=\"4\"", ""), trackLane), firstOfT1);
    EXPECT_TRUE (withoutDuration.ok);
    EXPECT_EQ (withoutDuration.notes.size(), 1u);
    EXPECT_EQ (curvesText (withoutDuration.curves),
               "failed: nicht_unterstuetzt: Clip ohne duration, Spur-Kurve nicht zuschneidbar");

    // A scene clip, even with a lane of its track in the arrangement.
    const auto scene = rawTree ("<Project><Arrangement><Lanes track=\"t1\">" + trackLane +
                                "</Lanes></Arrangement><Scenes><Scene id=\"sc\"><ClipSlot id=\"s1\" track=\"t1\">" +
                                clipWith ("time=\"0\" duration=\"4\"", "") + "</ClipSlot></Scene></Scenes></Project>");
    const auto slotted = clipSoundingNotes (scene, {ClipLocator::slotKind, {}, 0, "s1"});
    EXPECT_EQ (slotted.notes.size(), 1u);
    EXPECT_EQ (curvesText (slotted.curves), "");

    // A disabled clip gets them only where its enable is ignored.
    const auto disabled = project (clipWith ("time=\"0\" duration=\"4\" enable=\"false\"", ""), trackLane);
    EXPECT_EQ (curvesText (clipSoundingNotes (disabled, firstOfT1).curves), "");
    EXPECT_EQ (curvesText (disabledClipSoundingNotes (disabled, firstOfT1).curves), "pitchBend[0,-] 0=0.5");

    // A failed clip curve list is not extended, nor replaced by the track curves.
    EXPECT_EQ (curvesOf (clipWith ("time=\"0\" duration=\"4\"", lane (rp ("0", "bad"))), trackLane),
               "failed: fehler: Kurvenwert ist keine endliche Zahl");
}

//==============================================================================
TEST (ClipCurves, curveValueAtFollowsTheGoverningPoint)
{
    const auto curve = curveOf ({{0, "0", std::string ("linear")},
                                 {960, "1", std::string ("hold")},
                                 {1920, "0.5", std::nullopt},
                                 {2880, "0.25", std::string ("linear")}});

    struct Case
    {
        std::int64_t time;
        std::optional<double> value;
        std::optional<std::string> interpolation;
    };

    const Case cases[] = {
        {-5, 0.0, std::string ("linear")}, // before the first point: its value
        {0, 0.0, std::string ("linear")},     {240, 0.25, std::string ("linear")}, {960, 1.0, std::string ("hold")},
        {1500, 1.0, std::string ("hold")},    {1920, 0.5, std::nullopt},           {2000, 0.5, std::nullopt},
        {9000, 0.25, std::string ("linear")}, // after the last point: its value, also when linear
    };

    for (const auto& c : cases)
    {
        const auto at = curveValueAt (curve, c.time);
        EXPECT_EQ (at.value, c.value) << c.time;
        EXPECT_EQ (at.interpolation, c.interpolation) << c.time;
    }

    EXPECT_FALSE (curveValueAt (curveOf ({}), 0).value.has_value());
    EXPECT_FALSE (curveValueAt (curveOf ({{0, "x", std::nullopt}}), 5).value.has_value());
    EXPECT_FALSE (curveValueAt (curveOf ({{0, "x", std::nullopt}}), -5).value.has_value());
    // Linear towards an unreadable value has no value; hold towards one does.
    EXPECT_FALSE (
        curveValueAt (curveOf ({{0, "0", std::string ("linear")}, {10, "?", std::nullopt}}), 5).value.has_value());
    EXPECT_EQ (curveValueAt (curveOf ({{0, "0", std::string ("hold")}, {10, "?", std::nullopt}}), 5).value,
               std::optional<double> (0.0));
}

TEST (ClipCurves, targetsMergingAndLinearEnds)
{
    auto a = curveOf ({{0, "0", std::nullopt}});
    auto b = a;
    EXPECT_TRUE (sameCurveTarget (a, b));

    b.channel = std::string();
    EXPECT_FALSE (sameCurveTarget (a, b)); // absent and empty differ
    a.channel = std::string();
    EXPECT_TRUE (sameCurveTarget (a, b));
    b.unit = std::string ("normalized");
    EXPECT_FALSE (sameCurveTarget (a, b));
    b = a;
    b.key = std::string ("60");
    EXPECT_FALSE (sameCurveTarget (a, b));
    b = a;
    b.expression = "polyPressure";
    EXPECT_FALSE (sameCurveTarget (a, b));

    std::vector<SoundingCurve> list;
    mergeCurve (list, curveOf ({{5, "1", std::nullopt}}));
    mergeCurve (list, b);
    mergeCurve (list, curveOf ({{1, "2", std::nullopt}, {9, "3", std::nullopt}}));
    ASSERT_EQ (list.size(), 2u);
    EXPECT_EQ (pointsText (list[0]), "5=1 1=2 9=3"); // appended, not sorted

    const auto c = curveOf ({{0, "0", std::string ("linear")}, {100, "1", std::string ("hold")}});
    EXPECT_FALSE (endsLinearBefore (c, 0));
    EXPECT_TRUE (endsLinearBefore (c, 1));
    EXPECT_TRUE (endsLinearBefore (c, 100));
    EXPECT_FALSE (endsLinearBefore (c, 101));
    EXPECT_FALSE (endsLinearBefore (curveOf ({}), 10));
}
