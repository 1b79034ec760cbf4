/*
 * Writes main tracks as XML text in the layouts of several Live versions and checks how tempo and
 * time signature are read from them. The text builders produce tracks, envelopes and events;
 * transport parses them, reads the automation first and then builds the transport node from that
 * result. The tests look at both stages, since a refused automation may still leave a usable start
 * tempo. Two rules run through the cases: the event at -63072000 stands for the value at the start
 * and is moved to time 0, and a bad tempo never spoils the metre, nor the reverse.
 */
#include "Core/Readers/Ableton/AbletonTempo.h"

#include "Core/Readers/Ableton/AbletonTestSets.h"

#include "Core/Formats/NumberText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

namespace sarnik
{
namespace
{
using test::attr;

/** A main track; empty texts leave the element out. */
std::string mainTrack (const std::string& tempoManual, const std::string& envelopes = "",
                       const std::string& signatureManual = "201", bool signatureTarget = true)
{
    // The target ids 8 for tempo and 10 for time signature are what the envelopes in these tests
    // point at; an envelope belongs to a parameter only through a PointeeId equal to its target
    // id.
    std::string tempo = "<Tempo>";
    if (!tempoManual.empty())
        tempo += "<Manual Value=\"" + tempoManual + "\"/>";
    tempo += "<AutomationTarget Id=\"8\"/></Tempo>";
    std::string signature = "<TimeSignature>";
    if (!signatureManual.empty())
        signature += "<Manual Value=\"" + signatureManual + "\"/>";
    if (signatureTarget)
        signature += "<AutomationTarget Id=\"10\"/>";
    signature += "</TimeSignature>";
    return "<MasterTrack><AutomationEnvelopes><Envelopes>" + envelopes + "</Envelopes></AutomationEnvelopes>" +
           "<DeviceChain><Mixer>" + tempo + signature + "</Mixer></DeviceChain></MasterTrack>";
}

std::string envelope (const std::string& pointee, const std::string& events)
{
    return "<AutomationEnvelope><EnvelopeTarget><PointeeId Value=\"" + pointee +
           "\"/></EnvelopeTarget><Automation><Events>" + events + "</Events></Automation></AutomationEnvelope>";
}

std::string floatEvent (const std::string& time, const std::string& value)
{
    return "<FloatEvent Time=\"" + time + "\" Value=\"" + value + "\"/>";
}

std::string enumEvent (const std::string& time, const std::string& value)
{
    return "<EnumEvent Time=\"" + time + "\" Value=\"" + value + "\"/>";
}

// Holds the results of both stages: verdict and reading come from the automation reader, transport
// and findings from the step that builds the transport node.
struct Transported
{
    bool verdict = false;
    AbletonTempoReading reading;
    XmlNode transport;
    std::vector<ImportFinding> findings;
};

Transported transport (const std::string& liveSetInner)
{
    Transported result;
    const auto liveSet = test::parseSet ("<LiveSet>" + liveSetInner + "</LiveSet>");
    const auto* main = findChild (liveSet, "MasterTrack");
    // Has to run before the transport is built, since its tempo text, verdict and envelope flag
    // are arguments of that call. The main pointer refers into liveSet, which therefore has to
    // stay alive until then.
    result.verdict = readAbletonTempoAutomation (main, result.reading);
    // An empty tempo text means that none was read, and is passed on as no value instead of an
    // empty string.
    const auto text = result.reading.tempoText.empty() ? std::nullopt : std::optional (result.reading.tempoText);
    result.transport =
        makeAbletonTransport (liveSet, result.findings, text, result.verdict, result.reading.tempoEnveloped);
    return result;
}

std::string tempoValue (const XmlNode& transport)
{
    const auto* tempo = findChild (transport, "Tempo");
    return tempo != nullptr ? attr (*tempo, "value") : std::string ("<none>");
}

std::vector<std::string> codes (const std::vector<ImportFinding>& findings)
{
    std::vector<std::string> result;
    for (const auto& finding : findings)
        result.push_back (finding.code + ": " + finding.detail);
    return result;
}

TEST (AbletonTempo, TimeSignatureCodes)
{
    using Pair = std::pair<std::int32_t, std::int32_t>;
    // The codes fit 99 numerators for each denominator: 201 = 2 * 99 + 3 gives numerator 3 + 1 and
    // denominator 2^2, so 4/4, and 302 = 3 * 99 + 5 gives 6/8. 494 is the last valid code, 99/16.
    // Signs, fractions, empty text and numbers too large for the type are refused.
    EXPECT_EQ (decodeAbletonTimeSignature ("201"), (Pair{4, 4}));
    EXPECT_EQ (decodeAbletonTimeSignature ("302"), (Pair{6, 8}));
    EXPECT_EQ (decodeAbletonTimeSignature ("494"), (Pair{99, 16}));
    EXPECT_EQ (decodeAbletonTimeSignature ("0"), (Pair{1, 1}));
    for (const auto* bad : {"495", "-1", "4/4", "", "+201", "99999999999"})
        EXPECT_FALSE (decodeAbletonTimeSignature (bad).has_value()) << bad;
}

TEST (AbletonTempo, ManualTempoWithoutAutomation)
{
    const auto result = transport (mainTrack ("120"));
    EXPECT_TRUE (result.verdict);
    EXPECT_EQ (result.reading.tempoText, "120");
    EXPECT_TRUE (result.reading.tempoPoints.empty());
    EXPECT_EQ (tempoValue (result.transport), "120");
    // The transport holds Tempo first and TimeSignature second, and the next check relies on that
    // order.
    ASSERT_EQ (result.transport.children.size(), 2u);
    EXPECT_EQ (result.transport.children[1].attributes, (XmlAttributes{{"numerator", "4"}, {"denominator", "4"}}));
    EXPECT_TRUE (result.findings.empty());
}

// A tempo that nothing automates is no automation fault: the reason names the
// missing values, and the set's mixer tempo stands in for the main track's.
TEST (AbletonTempo, UnautomatedTempoUsesBothLocationsWithTheTrueReason)
{
    // The verdict stays true because it judges automation, and there is none. The missing tempo
    // shows up only in the finding.
    for (const auto* manual : {"0", "abc", ""})
    {
        const auto result = transport (mainTrack (manual));
        EXPECT_TRUE (result.verdict) << manual;
        EXPECT_EQ (tempoValue (result.transport), "<none>");
        EXPECT_EQ (
            codes (result.findings),
            (std::vector<std::string>{"tempo_nicht_lesbar: Project tempo is missing from both supported locations"}))
            << manual;
    }

    const auto fallback = transport (mainTrack ("") + R"(<Mixer><Tempo><Manual Value="120"/></Tempo></Mixer>)");
    EXPECT_TRUE (fallback.verdict);
    EXPECT_EQ (tempoValue (fallback.transport), "120");
    EXPECT_TRUE (fallback.findings.empty());

    // The fallback value has to be a valid tempo too: -3 is not accepted, and the two bad places
    // together give one finding, not two.
    const auto badFallback = transport (mainTrack ("abc") + R"(<Mixer><Tempo><Manual Value="-3"/></Tempo></Mixer>)");
    EXPECT_EQ (tempoValue (badFallback.transport), "<none>");
    EXPECT_EQ (badFallback.findings.size(), 1u);
}

TEST (AbletonTempo, TempoEnvelopeBecomesPoints)
{
    // The events are written out of order and must be sorted by time. The start event lands on 0
    // beside the real event at 0, so the first point holds; 120 to 140 is a ramp; the last point
    // has nothing to ramp to. The start tempo comes from the first event, not from the Manual
    // value 90.
    const auto result = transport (mainTrack (
        "90", envelope ("8", floatEvent ("16", "140") + floatEvent ("-63072000", "120") + floatEvent ("0", "120"))));
    EXPECT_TRUE (result.verdict);
    EXPECT_TRUE (result.reading.tempoEnveloped);
    EXPECT_EQ (result.reading.tempoText, "120");
    ASSERT_EQ (result.reading.tempoPoints.size(), 3u);
    const std::vector<XmlAttributes> expected{
        {{"time", "0"}, {"value", "120"}, {"interpolation", "hold"}},
        {{"time", "0"}, {"value", "120"}, {"interpolation", "linear"}},
        {{"time", "16"}, {"value", "140"}, {"interpolation", "hold"}},
    };
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ (result.reading.tempoPoints[i].attributes, expected[i]);
    EXPECT_EQ (tempoValue (result.transport), "120");
}

TEST (AbletonTempo, ADenseEnvelopeBecomesItsPointsInOrder)
{
    // Enough events to be made into points side by side: each point still takes its own
    // event's texts and ramps only towards a later, different next event.
    constexpr int eventCount = 40000;
    std::vector<std::pair<std::string, std::string>> events;
    std::string written;
    for (int i = 0; i < eventCount; ++i)
    {
        // Now and then two events at one time, and runs of an unchanged value.
        const auto time = std::to_string (i / 2 + (i % 7 == 3 ? 0 : i % 2)) + ".25";
        // Every fifth value is 120, and 90 + i % 41 sometimes hits 120 as well: i = 70 and 71 are
        // both 120, at 35.25 and 36.25, so the first of them must hold although time moves on.
        const auto value = std::to_string (i % 5 == 0 ? 120 : 90 + i % 41);
        events.emplace_back (time, value);
        written += floatEvent (time, value);
    }
    const auto result = transport (mainTrack ("120", envelope ("8", written)));
    ASSERT_TRUE (result.verdict);
    const auto& points = result.reading.tempoPoints;
    ASSERT_EQ (points.size(), events.size());

    std::vector<std::size_t> order (events.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // The sort has to be stable, because events at one time must keep the order in which they were
    // written; the last of them is the one that can ramp onwards.
    std::stable_sort (order.begin(), order.end(), [&events] (std::size_t a, std::size_t b)
                      { return std::stod (events[a].first) < std::stod (events[b].first); });
    for (std::size_t i = 0; i < order.size(); ++i)
    {
        const auto& event = events[order[i]];
        // Times are compared as numbers and values as texts. That is enough here, since the values
        // are whole numbers from to_string and equal numbers have equal texts.
        const bool ramps = i + 1 < order.size() && std::stod (events[order[i + 1]].first) > std::stod (event.first)
                           && events[order[i + 1]].second != event.second;
        const XmlAttributes expected{{"time", event.first}, {"value", event.second},
                                     {"interpolation", ramps ? "linear" : "hold"}};
        // ASSERT stops at the first wrong point; EXPECT could print a message for each of the
        // 40000.
        ASSERT_EQ (points[i].attributes, expected) << i;
        ASSERT_EQ (points[i].name, "RealPoint") << i;
    }
}

// The points keep the event's own number text where it already is the form
// formatNumberText writes, and are written anew otherwise: either way each
// text must be exactly formatNumberText of the number read.
TEST (AbletonTempo, PointTextsAreTheFormattedNumbersForEveryWayOfWritingThem)
{
    const std::vector<std::string> fixed{
        "1",        "10",        "120",     "100000",   "0.5",       "120.760574",   "0.0003162277571", "0.000001",
        "0.0000001", "120.50",   "0120",    "120.",     "1e2",       "+120",          "00.5",            "1.0",
        "123456789012345",       "1234567890123456",    "12345678901234567", "2378.1072562853815", "0.1",
        "100000000000000000000", "1000000000000000000000",            "99999999999999999999999", "7.00000000000000e1",
        // Just past the forms kept as written: 16 significant digits, or six zeros after the point.
        "99.999999999999999",    "0.99999999999999999", "0.0000009999999999999999", "999999999999999.9",
        "9999999999999999",      "0.0000012", "0.000001200000000000001", "120.50000000000001"};

    // The fixed seed makes each run with the same library use the same texts, so a failure can be
    // repeated.
    std::mt19937_64 random (20261227);
    std::uniform_real_distribution<double> tempo (20.0, 999.0);
    std::vector<std::string> written = fixed;
    for (int i = 0; i < 400; ++i)
    {
        char text[64];
        const char* formats[] = {"%.17g", "%.9g", "%.6f", "%.15g", "%.3f", "%g"};
        // Six formats and every fifth number rounded give all combinations within 30 texts, among
        // them whole numbers with trailing zeros such as those from "%.6f". The buffer of 64 is
        // ample for numbers below 1000.
        std::snprintf (text, sizeof text, formats[i % 6], i % 5 == 0 ? std::round (tempo (random)) : tempo (random));
        written.push_back (text);
    }

    std::string events;
    for (std::size_t i = 0; i < written.size(); ++i)
        events += floatEvent (written[i], written[i]);
    const auto result = transport (mainTrack ("120", envelope ("8", events)));
    ASSERT_TRUE (result.verdict);
    ASSERT_EQ (result.reading.tempoPoints.size(), written.size());

    // Each event's time and value are the same number, so the points come in
    // the order of the numbers, each with one text for both.
    std::vector<std::pair<double, std::string>> expected;
    for (const auto& text : written)
    {
        // The result is dereferenced unchecked, so a text added to the list must be one that
        // parseNumberText can read. It must also be a positive number, as it serves as a tempo and
        // as a time.
        const auto number = *parseNumberText (text);
        expected.emplace_back (number, formatNumberText (number, false).value_or (""));
    }
    // Several texts mean the same number, such as "120", "0120" and "120.". Their order does not
    // matter, because each expected text is made from the number alone.
    std::stable_sort (expected.begin(), expected.end(),
                      [] (const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        const auto& point = result.reading.tempoPoints[i];
        EXPECT_EQ (attr (point, "time"), expected[i].second) << i;
        EXPECT_EQ (attr (point, "value"), expected[i].second) << i;
    }

    // A time of minus zero is a time of zero, written "0".
    const auto negativeZero = transport (mainTrack ("120", envelope ("8", floatEvent ("-0", "130"))));
    ASSERT_EQ (negativeZero.reading.tempoPoints.size(), 1u);
    EXPECT_EQ (attr (negativeZero.reading.tempoPoints[0], "time"), "0");
}

TEST (AbletonTempo, InvalidTempoEventsRefuseTheAutomation)
{
    // Only the special start time may be negative; -5 refuses the whole envelope, so no points are
    // kept. The start event was readable, though, and its 100 still becomes the project tempo,
    // ahead of the Manual value 90 and without a finding.
    const auto negative =
        transport (mainTrack ("90", envelope ("8", floatEvent ("-63072000", "100") + floatEvent ("-5", "90"))));
    EXPECT_FALSE (negative.verdict);
    EXPECT_FALSE (negative.reading.tempoRead);
    EXPECT_TRUE (negative.reading.timeSignatureRead) << "a bad tempo event is no metre fault";
    EXPECT_EQ (negative.reading.tempoText, "100");
    EXPECT_TRUE (negative.reading.tempoPoints.empty());
    EXPECT_EQ (tempoValue (negative.transport), "100");
    EXPECT_TRUE (negative.findings.empty());

    // Texts a fast number read could take for finite: infinities, not-a-number and overflow in either field.
    for (const auto& events : {std::string(), floatEvent ("0", "0"), floatEvent ("x", "120"), floatEvent ("0", "inf"),
                               floatEvent ("0", "1e400"), floatEvent ("nan", "120"), floatEvent ("1e400", "120"),
                               floatEvent ("0", "-1e-400"), floatEvent ("0", " 120")})
    {
        const auto refused = transport (mainTrack ("120", envelope ("8", events)));
        EXPECT_FALSE (refused.verdict) << events;
        EXPECT_EQ (tempoValue (refused.transport), "<none>");
        EXPECT_EQ (codes (refused.findings),
                   (std::vector<std::string>{
                       "tempo_nicht_lesbar: An automation event is invalid; project tempo is left unknown"}));
    }
}

TEST (AbletonTempo, TimeSignatureAutomationAndChanges)
{
    // Sorting puts the start event first, so 4/4 at time 0 becomes the project's time signature
    // and 3/4 at 32 is the one change. Both are kept as points, but the transport carries only the
    // first, and the finding counts the other.
    const auto result =
        transport (mainTrack ("120", envelope ("10", enumEvent ("32", "200") + enumEvent ("-63072000", "201"))));
    EXPECT_TRUE (result.verdict);
    ASSERT_EQ (result.reading.timeSignaturePoints.size(), 2u);
    EXPECT_EQ (result.reading.timeSignaturePoints[0].attributes,
               (XmlAttributes{{"time", "0"}, {"numerator", "4"}, {"denominator", "4"}}));
    EXPECT_EQ (result.reading.timeSignaturePoints[1].attributes,
               (XmlAttributes{{"time", "32"}, {"numerator", "3"}, {"denominator", "4"}}));
    const auto* signature = findChild (result.transport, "TimeSignature");
    ASSERT_NE (signature, nullptr);
    EXPECT_EQ (attr (*signature, "numerator"), "4");
    ASSERT_EQ (result.findings.size(), 1u);
    EXPECT_EQ (result.findings[0].code, "taktart_wechsel_nicht_uebernommen");
    EXPECT_EQ (result.findings[0].detail, "Die Taktart wechselt im Verlauf; nicht uebernommen: 1");
    EXPECT_EQ (result.findings[0].count, 1);
}

/** A main track as Live 8 writes it: a "MasterChain", parameters that hold
    their own events, with neither a manual value nor an automation target. */
std::string oldStyleMainTrack (const std::string& tempoEvents, const std::string& signatureEvents,
                               const std::string& tempoManual = "")
{
    // An empty manual text leaves the Manual element out. The time signature below never gets one,
    // so its value can come only from its events.
    const auto parameter = [] (const char* name, const std::string& manual, const std::string& events)
    {
        return std::string ("<") + name + ">" + (manual.empty() ? "" : "<Manual Value=\"" + manual + "\"/>") +
               "<ArrangerAutomation><Events>" + events + "</Events></ArrangerAutomation></" + name + ">";
    };
    return "<MasterTrack><MasterChain><Mixer>" + parameter ("Tempo", tempoManual, tempoEvents) +
           parameter ("TimeSignature", "", signatureEvents) + "</Mixer></MasterChain></MasterTrack>";
}

TEST (AbletonTempo, OldSetsKeepTempoAndMetreInTheParametersOwnEvents)
{
    struct Case
    {
        const char* what;
        std::string mainTrack;
        std::string tempo;
        std::vector<std::string> tempoPoints; // "time value interpolation"
        std::size_t signaturePoints;
        std::optional<std::string> projectSignature;
        std::int64_t furtherSignatures;
    };
    const std::string start = "-63072000";
    // A single start event gives a value and no points, as nothing changes. With a metre change
    // both events become points, while only the second counts as further. In the last case the
    // Manual value 100 makes the reader ignore the tempo events, so the change to 140 leaves no
    // points.
    const std::vector<Case> cases{
        {"tempo ramps and a lone metre",
         oldStyleMainTrack (floatEvent (start, "95.3") + floatEvent ("0", "95.3") + floatEvent ("4", "138.3") +
                                floatEvent ("200", "160"),
                            enumEvent (start, "201")),
         "95.3",
         {"0 95.3 hold", "0 95.3 linear", "4 138.3 linear", "200 160 hold"},
         0,
         "201",
         0},
        {"a lone start event is the value, not automation",
         oldStyleMainTrack (floatEvent (start, "120"), enumEvent (start, "302")), "120", {}, 0, "302", 0},
        {"a metre change",
         oldStyleMainTrack (floatEvent (start, "120"), enumEvent (start, "201") + enumEvent ("8", "200")), "120", {},
         2, "201", 1},
        {"a manual value beside the events wins, as converted binary sets have it",
         oldStyleMainTrack (floatEvent (start, "100") + floatEvent ("4", "140"), enumEvent (start, "201"), "100"),
         "100", {}, 0, "201", 0},
    };
    for (const auto& c : cases)
    {
        const auto result = transport (c.mainTrack);
        EXPECT_TRUE (result.verdict) << c.what;
        EXPECT_EQ (tempoValue (result.transport), c.tempo) << c.what;
        std::vector<std::string> points;
        for (const auto& point : result.reading.tempoPoints)
            points.push_back (attr (point, "time") + " " + attr (point, "value") + " " + attr (point, "interpolation"));
        EXPECT_EQ (points, c.tempoPoints) << c.what;
        EXPECT_EQ (result.reading.timeSignaturePoints.size(), c.signaturePoints) << c.what;
        // Parsed a second time because the tree inside transport is gone once that function
        // returns. The project time signature is returned as the raw code text, such as "201",
        // with the number of later changes.
        const auto liveSet = test::parseSet ("<LiveSet>" + c.mainTrack + "</LiveSet>");
        const auto [signature, further] = readAbletonProjectTimeSignature (findChild (liveSet, "MasterTrack"));
        EXPECT_EQ (signature, c.projectSignature) << c.what;
        EXPECT_EQ (further, c.furtherSignatures) << c.what;
    }

    // An unreadable old event refuses the tempo as an envelope's would.
    const auto bad = transport (oldStyleMainTrack (floatEvent (start, "120") + floatEvent ("4", "-1"), ""));
    EXPECT_FALSE (bad.reading.tempoRead);
    EXPECT_EQ (tempoValue (bad.transport), "120");
}

/** A main track as Live 9 writes it: every parameter with its Manual, its
    AutomationTarget and its own events; the envelopes, when given, beside them. */
std::string liveNineMainTrack (const std::string& tempoEvents, const std::string& signatureEvents,
                               const std::string& envelopes = "")
{
    // Manual and AutomationTarget stand beside the events, unlike in the old style. In this layout
    // the events count although a Manual value is present.
    const auto parameter = [] (const char* name, const char* manual, const char* id, const std::string& events)
    {
        return std::string ("<") + name + "><ArrangerAutomation><Events>" + events + "</Events></ArrangerAutomation>"
               + "<Manual Value=\"" + manual + "\"/><AutomationTarget Id=\"" + id + "\"/></" + name + ">";
    };
    return "<MasterTrack><AutomationEnvelopes><Envelopes>" + envelopes + "</Envelopes></AutomationEnvelopes>"
           + "<DeviceChain><Mixer>" + parameter ("Tempo", "135", "8", tempoEvents)
           + parameter ("TimeSignature", "201", "10", signatureEvents) + "</Mixer></DeviceChain></MasterTrack>";
}

TEST (AbletonTempo, AutomationLayoutsOfEveryLiveVersion)
{
    struct Case
    {
        const char* what;
        std::string mainTrack;
        std::vector<std::string> tempoPoints; // "time value interpolation"
        std::vector<std::string> signaturePoints; // "time numerator/denominator"
    };
    const std::string start = "-63072000";
    // The events of a real Live 9.7 set: 135 BPM rising to 175 at beat 4.
    const auto ownTempo = floatEvent (start, "135") + floatEvent ("0", "135") + floatEvent ("4", "175");
    const auto ownMetre = enumEvent (start, "201") + enumEvent ("8", "200");
    const auto tempoEnvelope = envelope ("8", floatEvent (start, "120") + floatEvent ("16", "140"));
    // The first two points of the first case share time 0 and the same value, so the first holds
    // and the ramp to 175 starts at the second. In the last case the envelope replaces the
    // parameter's own events entirely; the two lists are not merged.
    const std::vector<Case> cases{
        {"Live 9: the parameter's own events", liveNineMainTrack (ownTempo, ownMetre),
         {"0 135 hold", "0 135 linear", "4 175 hold"}, {"0 4/4", "8 3/4"}},
        {"Live 9: a lone start event is the value", liveNineMainTrack (floatEvent (start, "135"), enumEvent (start, "201")),
         {}, {}},
        {"Live 11: an envelope", mainTrack ("135", tempoEnvelope), {"0 120 linear", "16 140 hold"}, {}},
        {"both: the envelope wins", liveNineMainTrack (ownTempo, enumEvent (start, "201"), tempoEnvelope),
         {"0 120 linear", "16 140 hold"}, {}},
    };
    for (const auto& c : cases)
    {
        const auto result = transport (c.mainTrack);
        EXPECT_TRUE (result.verdict) << c.what;
        std::vector<std::string> points;
        for (const auto& point : result.reading.tempoPoints)
            points.push_back (attr (point, "time") + " " + attr (point, "value") + " " + attr (point, "interpolation"));
        EXPECT_EQ (points, c.tempoPoints) << c.what;
        // The flag is set for a parameter's own events as well as for a real envelope, but not for
        // a lone start event.
        EXPECT_EQ (result.reading.tempoEnveloped, !c.tempoPoints.empty()) << c.what;
        std::vector<std::string> signatures;
        for (const auto& point : result.reading.timeSignaturePoints)
            signatures.push_back (attr (point, "time") + " " + attr (point, "numerator") + "/"
                                  + attr (point, "denominator"));
        EXPECT_EQ (signatures, c.signaturePoints) << c.what;
    }
}

TEST (AbletonTempo, UnreadableTimeSignatures)
{
    // The event lacks its time, so the metre curve cannot be used. The readable Manual code 201
    // does not step in for it, and the finding says so, while the tempo is read as usual.
    const auto noTime = transport (mainTrack ("120", envelope ("10", "<EnumEvent Value=\"201\"/>")));
    EXPECT_FALSE (noTime.verdict);
    EXPECT_FALSE (noTime.reading.timeSignatureRead);
    EXPECT_TRUE (noTime.reading.tempoRead) << "a bad metre event is no tempo fault";
    EXPECT_EQ (tempoValue (noTime.transport), "120");
    EXPECT_EQ (
        codes (noTime.findings),
        (std::vector<std::string>{"taktart_nicht_lesbar: Projekt-Taktart fehlt: die Kurve traegt kein brauchbares "
                                  "Ereignis, und das Manual-Feld gilt neben einer Kurve nicht"}));

    // Without a curve an unknown code is no automation fault, so the verdict stays true and the
    // code is named in a finding. The same kind of value inside an envelope, as in the next case,
    // turns the verdict false.
    const auto oddCode = transport (mainTrack ("120", "", "999"));
    EXPECT_TRUE (oddCode.verdict);
    EXPECT_EQ (codes (oddCode.findings),
               (std::vector<std::string>{"taktart_kodierung_unbekannt: Projekt-Taktart 999 nicht uebernommen: passt "
                                         "nicht zu ableton-taktart@1"}));

    const auto undecodable = transport (mainTrack ("120", envelope ("10", enumEvent ("0", "777"))));
    EXPECT_FALSE (undecodable.verdict);
}

} // namespace
} // namespace sarnik
