/*
 * Checks the conversions that turn imported text into MIDI values and timed MIDI steps, and the
 * lookup of a clip by a path of child indexes. The builders at the top make points and curves from
 * plain literals, and describe() flattens a result into strings, so one table row can hold a whole
 * expected result. Unusable input is expected to show up as a reason, a count or an empty result,
 * not as an exception. The tables are walked with labelled EXPECT checks, so a failing row does
 * not hide the rows after it.
 */
#include "Core/Analysis/Music/SharedImport.h"

#include "Core/Database/SarnikDatabase.h"
#include "Core/Formats/XmlLoader.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace sarnik;

namespace
{
TickPoint point (std::int64_t tick, std::string value, std::optional<std::string> interpolation = std::nullopt)
{
    TickPoint p;
    p.time = tick;
    p.value = std::move (value);
    p.interpolation = std::move (interpolation);
    return p;
}

// Channel, controller and key stay text, and one left out is nullopt. The cases need this to tell
// a missing number from one that is present but unusable.
TickCurve curve (std::string expression, std::vector<TickPoint> points, std::optional<std::string> channel = {},
                 std::optional<std::string> controller = {}, std::optional<std::string> key = {})
{
    TickCurve c;
    c.expression = std::move (expression);
    c.points = std::move (points);
    c.channel = std::move (channel);
    c.controller = std::move (controller);
    c.key = std::move (key);
    return c;
}

/** "tick:status:data1:data2" per step. */
std::vector<std::string> describe (const MidiSteps& steps)
{
    std::vector<std::string> result;
    for (const auto& s : steps.steps)
        result.push_back (std::to_string (s.tick) + ":" + std::to_string (s.status) + ":" + std::to_string (s.data1)
                          + ":" + std::to_string (s.data2));
    return result;
}

using Steps = std::vector<std::string>;

// Uses EXPECT because ASSERT returns without a value and so compiles only in void functions. After
// a failed parse the test carries on with an empty node.
XmlNode loadXml (std::string_view text)
{
    auto loaded = parseXmlText (text);
    EXPECT_TRUE (loaded.root.has_value());
    return loaded.root.has_value() ? std::move (*loaded.root) : XmlNode();
}
} // namespace

TEST (SharedImport, velocityTextsBecomeMidiVelocitiesThatNeverEndTheNote)
{
    struct Case
    {
        std::optional<std::string> text;
        bool known;
        int value;
        const char* reason;
    };
    // The fraction is scaled by 127, rounded and then raised to at least 1, because a MIDI note-on
    // with velocity 0 acts as a note-off. So 0.5 gives 63.5 and becomes 64, 0.996 gives 126.49 and
    // becomes 126, and 0.003 gives 0.38, rounds to 0 and is raised to 1. Values beyond 0 to 1 are
    // refused, not clamped.
    const Case cases[] = {
        { "1", true, 127, "" },           { "0", true, 1, "" },          { "-0", true, 1, "" },
        { "0.5", true, 64, "" },          { "0.003", true, 1, "" },      { "0.0040", true, 1, "" },
        { "0.996", true, 126, "" },       { "1.0000001", false, 0, "fehler" }, { "-0.1", false, 0, "fehler" },
        { "x", false, 0, "fehler" },      { "", false, 0, "fehler" },    { std::nullopt, false, 0, "fehlt" },
    };
    for (const auto& c : cases)
    {
        const auto velocity = velocityFromText (c.text);
        const auto label = c.text.value_or ("(none)");
        EXPECT_EQ (velocity.known, c.known) << label;
        EXPECT_EQ (velocity.value, c.value) << label;
        EXPECT_EQ (velocity.reason, c.reason) << label;
        EXPECT_EQ (velocity.origin, 0) << label;
    }
}

TEST (SharedImport, parseIntTextTakesOnlyPlainDecimalIntegersOfThirtyTwoBits)
{
    struct Case
    {
        std::optional<std::string> text;
        std::optional<std::int32_t> value;
    };
    // The lowest value is written as -2147483647 - 1 because 2147483648 does not fit an int, so
    // the plain literal would have a wider type. Both limits are also tried one step too far.
    const Case cases[] = {
        { "0", 0 },          { "-2147483648", -2147483647 - 1 }, { "2147483647", 2147483647 }, { "007", 7 },
        { "-0", 0 },         { "2147483648", std::nullopt },     { "-2147483649", std::nullopt },
        { "+1", std::nullopt }, { " 1", std::nullopt },          { "1 ", std::nullopt },   { "-", std::nullopt },
        { "", std::nullopt },   { "1.0", std::nullopt },         { "99999999999999999999", std::nullopt },
        { std::nullopt, std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ (parseIntText (c.text), c.value) << c.text.value_or ("(none)");
}

TEST (SharedImport, curvesBecomeMidiStepsForEveryKindOfTarget)
{
    struct Case
    {
        const char* label;
        std::vector<TickCurve> curves;
        // First tick that no longer counts: with a limit of 1000 a point at tick 1000 is already
        // outside, just like one at -1.
        std::int64_t limit;
        Steps steps;
        // These counters default to 0, so a row writes them only up to its last one that is not 0.
        int bad = 0;
        int unusable = 0;
        int outside = 0;
    };
    // The status is the message type plus the channel, with 0 for an absent channel: 224 + 3 =
    // 227. Pitch bend has 14 bits, low half first: 0.5 of 16383 rounds to 8192, which is 0 and 64.
    // A linear ramp is sampled every 10 ticks counted from its start point, so the one from -25 to
    // 15 is first heard at 5, with 30 of its 40 ticks done: 0.75 * 127 = 95.25, so 95.
    const std::vector<Case> cases {
        { "pitch bend centre", { curve ("pitchBend", { point (0, "0.5") }, "3") }, 1000, { "0:227:0:64" } },
        { "pitch bend top", { curve ("pitchBend", { point (5, "1") }) }, 1000, { "5:224:127:127" } },
        { "controller ramp",
          { curve ("channelController", { point (0, "0", "linear"), point (20, "1", "linear") }, "2", "7") },
          1000,
          { "0:178:7:0", "10:178:7:64", "20:178:7:127" } },
        { "controller ramp cut by the limit",
          { curve ("channelController", { point (0, "0", "linear"), point (20, "1", "linear") }, "2", "7") },
          15,
          { "0:178:7:0", "10:178:7:64" },
          0,
          0,
          1 },
        { "channel pressure", { curve ("channelPressure", { point (1, "1") }, "15") }, 1000, { "1:223:127:0" } },
        { "key pressure", { curve ("polyPressure", { point (2, "0") }, {}, {}, "60") }, 1000, { "2:160:60:0" } },
        { "channel 16", { curve ("pitchBend", { point (0, "0.5") }, "16") }, 1000, {}, 0, 1 },
        { "channel not a number", { curve ("pitchBend", { point (0, "0.5") }, "x") }, 1000, {}, 0, 1 },
        { "controller 128", { curve ("channelController", { point (0, "0.5") }, {}, "128") }, 1000, {}, 0, 1 },
        { "controller missing", { curve ("channelController", { point (0, "0.5") }) }, 1000, {}, 0, 1 },
        { "key missing", { curve ("polyPressure", { point (0, "0.5") }) }, 1000, {}, 0, 1 },
        { "unknown expression", { curve ("aftertouch", { point (0, "0.5") }) }, 1000, {}, 0, 1 },
        { "repeated value and a bad value",
          { curve ("channelPressure", { point (0, "0.5"), point (10, "0.5"), point (20, "2"), point (30, "abc") }) },
          1000,
          { "0:208:64:0" },
          2 },
        { "points outside the range",
          { curve ("channelPressure", { point (-1, "0"), point (0, "0.25"), point (1000, "1") }) },
          1000,
          { "0:208:32:0" },
          0,
          0,
          2 },
        { "a ramp to a bad value is no ramp",
          { curve ("channelPressure", { point (0, "0", "linear"), point (40, "2") }) },
          1000,
          { "0:208:0:0" },
          1 },
        { "a ramp that starts before zero samples from the first tick not below zero",
          { curve ("channelPressure", { point (-25, "0", "linear"), point (15, "1") }) },
          1000,
          { "5:208:95:0", "15:208:127:0" },
          0,
          0,
          1 },
        { "interpolation written Linear is a jump",
          { curve ("channelPressure", { point (0, "0", "Linear"), point (20, "1") }) },
          1000,
          { "0:208:0:0", "20:208:127:0" } },
        { "two curves at one tick keep curve order",
          { curve ("channelPressure", { point (10, "1"), point (0, "0") }),
            curve ("pitchBend", { point (10, "0") }),
            curve ("channelPressure", { point (0, "1") }, "1") },
          1000,
          { "0:208:0:0", "0:209:127:0", "10:208:127:0", "10:224:0:0" } },
    };
    for (const auto& c : cases)
    {
        const auto result = curveToMidiSteps (c.curves, c.limit);
        // The order is by tick, then by curve. In the last row the first curve lists tick 10
        // before tick 0 and still comes out sorted, and at tick 0 its 208 stands before the 209 of
        // the third curve.
        EXPECT_EQ (describe (result), c.steps) << c.label;
        EXPECT_EQ (result.badValues, c.bad) << c.label;
        EXPECT_EQ (result.unusableCurves, c.unusable) << c.label;
        EXPECT_EQ (result.outsidePoints, c.outside) << c.label;
    }
}

TEST (SharedImport, aRampFarLongerThanAnyClipGivesEachValueOnceAtItsFirstSample)
{
    // Bad input with a ramp of 10^12 ticks must neither hang nor lose steps.
    const std::int64_t span = 1000000000000;
    // One sample every 10 ticks would mean 10^11 samples here, far too many to walk. The largest
    // possible limit keeps the end point inside the range.
    const auto result = curveToMidiSteps (
        { curve ("channelController", { point (0, "0", "linear"), point (span, "1") }, {}, "1") },
        std::numeric_limits<std::int64_t>::max());

    ASSERT_EQ (result.steps.size(), 128u);
    for (size_t m = 0; m < result.steps.size(); ++m)
    {
        const auto& step = result.steps[m];
        EXPECT_EQ (step.data2, m);
        // Value m first appears where the ramp reaches (m - 0.5) / 127; the
        // end point repeats 127 and gives no step of its own.
        const auto expected = m == 0 ? 0.0 : ((double) m - 0.5) / 127.0 * (double) span;
        // The tolerance leaves room for the 10 tick sample grid. For m = 1 the ramp crosses at 0.5
        // / 127 * 10^12, about tick 3937007874.
        EXPECT_NEAR ((double) step.tick, expected, 20.0) << m;
    }
}

TEST (SharedImport, clipLocationsFollowChildIndexesToAClip)
{
    const auto root = loadXml ("<Project><Arrangement/><Arrangement><Markers/><Lanes track=\"outer\">"
                               "<Lanes track=\"t1\"><Clips><Clip time=\"4\"/><Clips/></Clips>"
                               "<ClipSlot id=\"s1\"><Clip time=\"8\"/></ClipSlot><ClipSlot><Clip/></ClipSlot>"
                               "</Lanes></Lanes></Arrangement></Project>");

    // The first Arrangement holds no Lanes, so the path starts with 1, then 1 for the Lanes behind
    // Markers, and ends in the two arguments 0 and 2. Lanes beside an Arrangement do not count.
    EXPECT_EQ (arrangementLanesPath (root, 0, 2), (std::vector<std::uint64_t> { 1, 1, 0, 2 }));
    EXPECT_TRUE (arrangementLanesPath (loadXml ("<Project><Arrangement/><Lanes/></Project>"), 0, 0).empty());

    const auto location = [&root] (std::vector<std::uint64_t> path) -> std::string
    {
        const auto found = clipLocation (root, path);
        return found.has_value() ? found->track + "|" + found->time + "|" + found->slot : "none";
    };
    // The inner Lanes sets the track, not the outer one around it.
    EXPECT_EQ (location ({ 1, 1, 0, 0, 0 }), "t1|4|");
    EXPECT_EQ (location ({ 1, 1, 0, 1, 0 }), "t1|8|s1");
    // A clip without a time in a slot without an id is still found; its parts are just empty.
    EXPECT_EQ (location ({ 1, 1, 0, 2, 0 }), "t1||");
    // The last index has to land on a Clip. Ending on a Clips element, running past the children
    // or naming the root with an empty path gives no location.
    EXPECT_EQ (location ({ 1, 1, 0, 0, 1 }), "none");
    EXPECT_EQ (location ({ 1, 1, 0, 0 }), "none");
    EXPECT_EQ (location ({ 1, 1, 0, 9 }), "none");
    EXPECT_EQ (location ({}), "none");
}
