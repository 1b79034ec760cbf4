/*
 * Builds tempo maps from lists of changes and checks the way from beats to seconds, the way back,
 * and the beats at which a ramp is cut into pieces. Expected values come from numbers worked by
 * hand, from a numeric integral, and from a slower walk over the map's own points that must agree
 * to the last bit. Changes mostly go in as text rows, so unreadable numbers can be tried as well;
 * one test feeds the same changes as plain numbers and compares the two maps. The random tests use
 * fixed seeds, so a failing map can be met again by its index.
 */
#include "Core/Analysis/Music/TempoMap.h"

#include "Core/Formats/NumberText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

using namespace sarnik;

namespace
{
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// Gives a row that is usable as it stands if both texts are. The kind is set here because a row
// with another kind, or none, is skipped; tests that want such a row change it afterwards.
TempoChangeRow tempoChange (const std::string& time, const std::string& bpm, OptionalText form = {},
                            std::string origin = {})
{
    TempoChangeRow row;
    row.time = time;
    row.kind = std::string ("tempo");
    row.tempo = bpm;
    row.form = std::move (form);
    row.origin = std::move (origin);
    return row;
}

// Meant for finite values: value() throws if the formatter gives no text, which ends the test
// instead of passing on a wrong row.
std::string numberText (double value)
{
    return formatNumberText (value, true).value();
}

// Compares bits, as NaN is unequal even to itself and std::isnan would accept any sign or payload.
// The pattern is the positive quiet NaN with nothing else set, so a NaN that merely falls out of
// some arithmetic need not pass.
bool isTheQuietNaN (double value)
{
    return std::bit_cast<std::uint64_t> (value) == 0x7FF8000000000000ull;
}

/** 120 bpm ramping to 60 over beats 0 to 4, then constant. */
TempoMap rampDownMap (const std::string& origin)
{
    // The change at 0 takes the place of the base tempo and carries the ramp. The origin decides
    // the shape of the ramp and so its length: about 2.6667 s if linear in time, 2.7726 s if
    // linear in beats.
    return buildTempoMap (120.0, { tempoChange ("0", "120", std::string ("ramp"), origin), tempoChange ("4", "60") });
}
} // namespace

TEST (TempoMapTest, UnusableBaseTempoGivesInvalidMap)
{
    for (const double base : { 0.0, -0.0, -120.0, inf, -inf, notANumber })
    {
        SCOPED_TRACE (base);
        // The change to 90 is usable by itself, so an empty map here is due to the base tempo
        // alone: one bad base discards everything, and look-ups answer NaN instead of guessing.
        const auto map = buildTempoMap (base, { tempoChange ("4", "90") });

        EXPECT_FALSE (map.isValid());
        EXPECT_TRUE (map.getPoints().empty());
        EXPECT_TRUE (isTheQuietNaN (map.secondsAt (1.0)));
        EXPECT_TRUE (isTheQuietNaN (map.beatsAt (1.0)));
        EXPECT_TRUE (map.gridBeats (0.0, 10.0).empty());
    }

    EXPECT_FALSE (TempoMap().isValid());
}

TEST (TempoMapTest, BaseTempoAloneIsLinear)
{
    const auto map = buildTempoMap (120.0, {});

    ASSERT_TRUE (map.isValid());
    ASSERT_EQ (map.getPoints().size(), 1u);
    EXPECT_EQ (map.getPoints()[0].form, "jump");
    EXPECT_EQ (map.getPoints()[0].origin, "");
    // At 120 bpm a beat lasts 60 / 120 = 0.5 s, so 4 beats take 2 s and 2 s hold 4 beats.
    EXPECT_DOUBLE_EQ (map.secondsAt (4.0), 2.0);
    EXPECT_DOUBLE_EQ (map.beatsAt (2.0), 4.0);
    // Zero must come out exactly, with no rounding allowed.
    EXPECT_EQ (map.secondsAt (0.0), 0.0);
    EXPECT_EQ (map.beatsAt (0.0), 0.0);
    EXPECT_DOUBLE_EQ (map.secondsAt (1e6), 5e5);
}

TEST (TempoMapTest, NegativeOrNonFiniteInputGivesNaN)
{
    const auto map = rampDownMap ("");

    // The value -1e-300 shows that the sign is tested without a tolerance. Infinity also gives
    // NaN, although the last tempo would go on without end.
    for (const double x : { -0.5, -1.0, -1e-300, inf, -inf, notANumber })
    {
        SCOPED_TRACE (x);
        EXPECT_TRUE (isTheQuietNaN (map.secondsAt (x)));
        EXPECT_TRUE (isTheQuietNaN (map.beatsAt (x)));
    }
}

TEST (TempoMapTest, UnusableChangesAreSkipped)
{
    auto signature = tempoChange ("2", "60");
    signature.kind = std::string ("signature");
    auto noKind = tempoChange ("2", "60");
    noKind.kind.reset();
    auto upperCaseKind = tempoChange ("2", "60");
    upperCaseKind.kind = std::string ("Tempo");
    auto noTempo = tempoChange ("2", "60");
    noTempo.tempo.reset();
    auto noTime = tempoChange ("2", "60");
    noTime.time.reset();

    // Each row has a single fault. Kinds are compared with their case, and a number text must be
    // readable to its last character, so "2 " fails just as "two" does. A time below zero and a
    // tempo that is not finite and above zero are refused too.
    const std::vector<TempoChangeRow> skipped = {
        signature,
        noKind,
        upperCaseKind,
        noTempo,
        noTime,
        tempoChange ("-1", "60"),
        tempoChange ("2", "0"),
        tempoChange ("2", "-60"),
        tempoChange ("2", "abc"),
        tempoChange ("two", "60"),
        tempoChange ("2", "INF"),
        tempoChange ("2", "NaN"),
        tempoChange ("2 ", "60"),
    };

    for (const auto& change : skipped)
    {
        const auto map = buildTempoMap (120.0, { change });
        ASSERT_TRUE (map.isValid());
        EXPECT_EQ (map.getPoints().size(), 1u);
        // At 120 throughout, 8 beats take 4 s. Had a row at beat 2 been taken, it would be 2 beats
        // at 120 and 6 at 60, so 1 + 6 = 7 s.
        EXPECT_DOUBLE_EQ (map.secondsAt (8.0), 4.0);
    }
}

TEST (TempoMapTest, ChangesAtTheSamePositionReplaceEarlierOnes)
{
    // A change at 0 replaces the base tempo, "-0" included.
    for (const std::string zero : { "0", "-0", "+0.0" })
    {
        const auto map = buildTempoMap (120.0, { tempoChange (zero, "90") });
        // One point, not two: the change lands on the base tempo's place, because -0 and 0 are
        // equal as positions.
        ASSERT_EQ (map.getPoints().size(), 1u);
        EXPECT_DOUBLE_EQ (map.secondsAt (1.0), 60.0 / 90.0);
    }

    // Of two changes at one position the later goes on from it; the list need not be sorted.
    const auto map = buildTempoMap (120.0, { tempoChange ("8", "30"), tempoChange ("4", "60"),
                                             tempoChange ("4", "240", std::string ("ramp"), "reaper") });
    // Three points from four tempos: the base at 0, the later of the two rows at beat 4, and the
    // row at beat 8. Form and origin come from the winning row along with its tempo.
    ASSERT_EQ (map.getPoints().size(), 3u);
    EXPECT_EQ (map.getPoints()[1].beats, 4.0);
    EXPECT_EQ (map.getPoints()[1].bpm, 240.0);
    EXPECT_EQ (map.getPoints()[1].form, "ramp");
    EXPECT_EQ (map.getPoints()[1].origin, "reaper");
    EXPECT_EQ (map.getPoints()[2].beats, 8.0);
    EXPECT_DOUBLE_EQ (map.secondsAt (4.0), 2.0);
    // 4 beats at 120 take 2 s. The ramp from 240 to 30 is linear in time, so its 4 beats pass at
    // the mean of 135 bpm: 4 * 120 / 270, about 1.78 s. The last 4 beats at 30 take 8 s.
    EXPECT_DOUBLE_EQ (map.secondsAt (12.0), 2.0 + 4.0 * 120.0 / 270.0 + 8.0);

    // Rows of one position apart in an unsorted list: still the later one, at its place among the others.
    const auto apart = buildTempoMap (120.0, { tempoChange ("8", "30"), tempoChange ("4", "60"), tempoChange ("0", "90"),
                                               tempoChange ("8", "45"), tempoChange ("-0", "100") });
    // Ordering by position has to keep the list order among equals. At 0 the tempo goes from 120
    // to 90 to 100, at 8 from 30 to 45, and the last one given stays in each place.
    ASSERT_EQ (apart.getPoints().size(), 3u);
    EXPECT_EQ (apart.getPoints()[0].beats, 0.0);
    EXPECT_EQ (apart.getPoints()[0].bpm, 100.0);
    EXPECT_EQ (apart.getPoints()[1].bpm, 60.0);
    EXPECT_EQ (apart.getPoints()[2].beats, 8.0);
    EXPECT_EQ (apart.getPoints()[2].bpm, 45.0);
}

TEST (TempoMapTest, JumpsChangeTheTempoAtTheirPosition)
{
    const auto map = buildTempoMap (120.0, { tempoChange ("4", "60"), tempoChange ("6", "240") });

    // 4 beats at 120 take 2 s, 2 beats at 60 take 2 s more, and 4 beats at 240 take 1 s, which
    // gives 2, 4 and 5 s at beats 4, 6 and 10. The two beatsAt checks read the same sums
    // backwards.
    EXPECT_DOUBLE_EQ (map.secondsAt (4.0), 2.0);
    EXPECT_DOUBLE_EQ (map.secondsAt (5.0), 3.0);
    EXPECT_DOUBLE_EQ (map.secondsAt (6.0), 4.0);
    EXPECT_DOUBLE_EQ (map.secondsAt (10.0), 5.0);
    EXPECT_DOUBLE_EQ (map.beatsAt (3.0), 5.0);
    EXPECT_DOUBLE_EQ (map.beatsAt (5.0), 10.0);
    // Far beyond the last point the last tempo goes on.
    EXPECT_DOUBLE_EQ (map.secondsAt (1e9 + 6.0), 4.0 + 1e9 / 4.0);
}

TEST (TempoMapTest, RampLinearInBeatsAndRampLinearInTime)
{
    struct Case
    {
        std::string origin;
        double duration;
    };

    // The tempo at beat b is 120 - 15b, and the integral of 60 / (120 - 15b) from 0 to 4 is -4 *
    // ln (0.5), about 2.7726 s. The 240 is 4 beats times 60, the -60 the change of tempo.
    const auto beatLinear = std::log (0.5) * 240.0 / -60.0;

    // An origin with no meaning to the map falls back to the ramp linear in beats. Linear in time,
    // the mean tempo is (120 + 60) / 2 = 90, so 4 beats take 4 * 120 / 180 s.
    for (const auto& [origin, duration] :
         { Case { "", beatLinear }, Case { "studio", beatLinear }, Case { "reaper", 4.0 * 120.0 / 180.0 } })
    {
        SCOPED_TRACE (origin);
        const auto map = rampDownMap (origin);

        EXPECT_NEAR (map.secondsAt (4.0), duration, 1e-12);
        EXPECT_NEAR (map.beatsAt (duration), 4.0, 1e-12);
        // The free function must give the same length without a map. Its arguments are the beats
        // at both ends, the tempos at both ends, whether it ramps, and whether the ramp is linear
        // in time.
        EXPECT_NEAR (tempoSegmentSeconds (0.0, 4.0, 120.0, 60.0, true, origin == "reaper"), duration, 1e-12);
        // After the ramp: 60 bpm.
        EXPECT_NEAR (map.secondsAt (6.0), duration + 2.0, 1e-12);

        // Steps of 0.125 are exact in binary, so the loop really reaches 4.0 and tests the end of
        // the ramp.
        for (double x = 0.0; x <= 4.0; x += 0.125)
            EXPECT_NEAR (map.beatsAt (map.secondsAt (x)), x, 1e-12) << x;
    }

    EXPECT_NEAR (rampDownMap ("").secondsAt (4.0), 2.7726, 1e-4);
    EXPECT_NEAR (rampDownMap ("reaper").secondsAt (4.0), 2.6667, 1e-4);
}

TEST (TempoMapTest, RampShapesAgainstTheirDefinition)
{
    // Linear in beats: seconds are the integral of 60 / tempo over the beats.
    {
        // The tempo climbs (180 - 100) / 8 = 10 bpm a beat, which is the 100 + beat * 10 in the
        // sum below. Stopping at beat 6 tests a look-up inside the ramp, where the tempo is 160.
        const auto map = buildTempoMap (100.0, { tempoChange ("0", "100", std::string ("ramp")), tempoChange ("8", "180") });
        const int steps = 20000;
        double integral = 0.0;

        for (int i = 0; i < steps; ++i)
        {
            // Takes the middle of each step. With steps of 0.0003 beats the error of this rule is
            // near 1e-10, well inside the 1e-8 allowed.
            const auto beat = (i + 0.5) * 6.0 / steps;
            integral += 60.0 / (100.0 + beat * 10.0) * 6.0 / steps;
        }

        EXPECT_NEAR (map.secondsAt (6.0), integral, 1e-8);
    }

    // Linear in time: the tempo halfway through the ramp's duration is the mean.
    {
        const auto map = buildTempoMap (100.0, { tempoChange ("0", "100", std::string ("ramp"), "reaper"),
                                                 tempoChange ("8", "180") });
        const auto duration = map.secondsAt (8.0);
        const auto h = 1e-4;
        // Beats gained per second around the half-time, from a difference taken to both sides;
        // times 60 it is a tempo. The mean of 100 and 180 is 140, while a ramp linear in beats
        // would pass its half-time at the geometric mean, about 134.2, and fail here.
        const auto slope = (map.beatsAt (duration / 2 + h) - map.beatsAt (duration / 2 - h)) / (2 * h);
        EXPECT_NEAR (slope * 60.0, 140.0, 1e-6);
        EXPECT_NEAR (duration, 8.0 * 120.0 / 280.0, 1e-12);
    }
}

TEST (TempoMapTest, OnlyRampFormOnANonLastPointRamps)
{
    // Anything but "ramp" jumps.
    for (const OptionalText& form : { OptionalText {}, OptionalText (""), OptionalText ("Ramp"), OptionalText ("ramp "),
                                     OptionalText ("jump"), OptionalText ("curve") })
    {
        const auto map = buildTempoMap (120.0, { tempoChange ("0", "120", form), tempoChange ("4", "60") });
        // A ramp would take about 2.77 s. It would also put whole beats 1, 2 and 3 into the grid,
        // while a jump leaves only the points at 0 and 4, which the strict bounds shut out.
        EXPECT_DOUBLE_EQ (map.secondsAt (4.0), 2.0);
        EXPECT_TRUE (map.gridBeats (0.0, 4.0).empty());
    }

    // A ramp on the last point has nothing to ramp to.
    const auto map = buildTempoMap (120.0, { tempoChange ("4", "60", std::string ("ramp")) });
    // The tempo stays at 60 after beat 4: 2 s for the first 4 beats and 4 s for the next 4.
    EXPECT_DOUBLE_EQ (map.secondsAt (8.0), 2.0 + 4.0);
    EXPECT_DOUBLE_EQ (map.beatsAt (6.0), 8.0);
    EXPECT_EQ (map.gridBeats (0.0, 100.0), std::vector<double> { 4.0 });
}

TEST (TempoMapTest, RampBetweenNearlyEqualTemposKeepsItsPrecision)
{
    // The tempos differ by more than the flat limit but so little that the log
    // of their ratio would lose most of its digits.
    for (const double rise : { 2e-12, 1e-10, 1e-9, 1e-6 })
    {
        SCOPED_TRACE (rise);
        // Doubles near 120 lie about 1.4e-14 apart, so even a rise of 2e-12 survives the addition,
        // and the text has to keep every digit to carry it into the map.
        const auto end = numberText (120.0 + rise);
        const auto map = buildTempoMap (120.0, { tempoChange ("0", "120", std::string ("ramp")), tempoChange ("4", end) });

        // ln (1 + r) / r to three terms, r the relative rise over the part.
        const auto seconds = [] (double beats, double r) { return beats * 0.5 * (1.0 - r / 2.0 + r * r / 3.0); };
        // For a rise of 1e-6, r is about 8.3e-9 and the 4 beats take about 8.3e-9 s less than 2 s.
        // That is far above the tolerance, so treating such a ramp as flat would fail.
        EXPECT_NEAR (map.secondsAt (4.0), seconds (4.0, rise / 120.0), 1e-13);
        // Beat 1 is a quarter of the way, so the tempo has risen by rise / 4, which relative to
        // 120 is rise / 480.
        EXPECT_NEAR (map.secondsAt (1.0), seconds (1.0, rise / 480.0), 1e-13);

        for (const double x : { 0.001, 1.0, 2.5, 3.999, 4.0 })
            EXPECT_NEAR (map.beatsAt (map.secondsAt (x)), x, 1e-12) << x;
    }
}

TEST (TempoMapTest, SeededRandomMapsRoundTrip)
{
    std::mt19937_64 random (0x5A12u);
    std::uniform_real_distribution<double> unit (0.0, 1.0);
    // Listing "ramp" twice makes two draws in five a ramp; the other three forms all jump.
    const char* forms[] = { "jump", "ramp", "ramp", "", "other" };
    const char* origins[] = { "", "reaper", "bitwig" };

    for (int mapIndex = 0; mapIndex < 400; ++mapIndex)
    {
        SCOPED_TRACE (mapIndex);
        const auto base = 20.0 + unit (random) * 380.0;
        std::vector<TempoChangeRow> changes;
        double position = 0.0;
        const auto count = (int) (random() % 12);

        for (int i = 0; i < count; ++i)
        {
            // Mostly ordinary gaps, sometimes tiny ones, sometimes a change at an existing place.
            const auto pick = random() % 10;
            // One gap in ten is below 1e-6 beats and one in ten is zero, the rest reach up to 64.
            // The position never goes down, so here the rows are already in order.
            position += pick == 0 ? 1e-6 * unit (random) : pick == 1 ? 0.0 : unit (random) * 64.0;
            // About one change in six repeats the tempo before it, which makes ramps of zero rise,
            // where the ramp formulas would divide by zero.
            const auto bpm = random() % 6 == 0 && ! changes.empty() ? parseNumberText (*changes.back().tempo).value()
                                                                     : 20.0 + unit (random) * 380.0;
            changes.push_back (tempoChange (numberText (position), numberText (bpm), std::string (forms[random() % 5]),
                                            origins[random() % 3]));
        }

        const auto map = buildTempoMap (base, changes);
        ASSERT_TRUE (map.isValid());
        const auto& points = map.getPoints();

        // Changes at one place must have merged into one point; two points at the same beat would
        // make a segment of no length.
        for (std::size_t k = 1; k < points.size(); ++k)
            ASSERT_LT (points[k - 1].beats, points[k].beats);

        // A position 100 beats past the last change tests the open end, where the last tempo goes
        // on.
        std::vector<double> positions = { 0.0, position + 100.0 };

        for (const auto& point : points)
            positions.push_back (point.beats);

        for (int i = 0; i < 40; ++i)
            positions.push_back (unit (random) * (position + 100.0));

        // Sorted so that the seconds can be checked to never go down from one position to the
        // next; the -1 lies below any valid answer.
        std::sort (positions.begin(), positions.end());
        double previousSeconds = -1.0;

        for (const auto x : positions)
        {
            const auto seconds = map.secondsAt (x);
            ASSERT_TRUE (std::isfinite (seconds)) << x;
            ASSERT_GE (seconds, previousSeconds) << x;
            previousSeconds = seconds;

            EXPECT_NEAR (map.beatsAt (seconds), x, 1e-9) << x;
            EXPECT_NEAR (map.secondsAt (map.beatsAt (seconds)), seconds, 1e-9) << x;
        }

        // Times to positions and back, over the whole range.
        for (int i = 0; i < 40; ++i)
        {
            // By now previousSeconds is the time of the farthest position, so adding 10 s also
            // draws times beyond the ones already tried.
            const auto seconds = unit (random) * (previousSeconds + 10.0);
            const auto beats = map.beatsAt (seconds);
            ASSERT_TRUE (std::isfinite (beats)) << seconds;
            EXPECT_NEAR (map.secondsAt (beats), seconds, 1e-9) << seconds;
        }

        // A whole segment lasts as long as secondsAt says it does.
        for (std::size_t k = 0; k + 1 < points.size(); ++k)
        {
            const auto& start = points[k];
            const auto& end = points[k + 1];
            const auto ramp = start.form == "ramp";
            // The ramp arrives at the end point's rampEndBpm, which may differ from bpm, the tempo
            // with which that point goes on when several changes share its place.
            EXPECT_NEAR (map.secondsAt (end.beats) - map.secondsAt (start.beats),
                         tempoSegmentSeconds (start.beats, end.beats, start.bpm, end.rampEndBpm, ramp,
                                              ramp && start.origin == "reaper"),
                         1e-9);
        }
    }
}

TEST (TempoMapTest, GridBeatsCutsRampsAtWholeBeats)
{
    const auto map = buildTempoMap (120.0, { tempoChange ("2", "120", std::string ("ramp")), tempoChange ("6", "90"),
                                             tempoChange ("9.5", "60") });

    // Points at 2 and 6, and the whole beats 3, 4 and 5 of the ramp between them. Beat 7 is left
    // out because the tempo is constant there and needs no cutting, and beat 0 lies before the
    // range.
    EXPECT_EQ (map.gridBeats (0.5, 7.5), (std::vector<double> { 2, 3, 4, 5, 6 }));
    // Bounds are strict, for points and whole beats alike.
    EXPECT_EQ (map.gridBeats (2.0, 6.0), (std::vector<double> { 3, 4, 5 }));
    EXPECT_EQ (map.gridBeats (3.5, 4.5), (std::vector<double> { 4 }));
    EXPECT_EQ (map.gridBeats (0.0, 100.0), (std::vector<double> { 2, 3, 4, 5, 6, 9.5 }));
    // Reversed bounds leave nothing between them, and every comparison with NaN is false, so both
    // give an empty grid.
    EXPECT_TRUE (map.gridBeats (7.0, 3.0).empty());
    EXPECT_TRUE (map.gridBeats (notANumber, 10.0).empty());
    EXPECT_TRUE (map.gridBeats (0.0, notANumber).empty());
    // Only with a start below zero does the base tempo's own point at 0 come in.
    EXPECT_EQ (map.gridBeats (-inf, inf), (std::vector<double> { 0, 2, 3, 4, 5, 6, 9.5 }));

    // A ramp starting between whole beats, and a ramp ending on a fraction.
    const auto fractional = buildTempoMap (120.0, { tempoChange ("0.25", "100", std::string ("ramp")),
                                                    tempoChange ("2.5", "50") });
    EXPECT_EQ (fractional.gridBeats (0.0, 10.0), (std::vector<double> { 0.25, 1, 2, 2.5 }));

    EXPECT_TRUE (buildTempoMap (120.0, {}).gridBeats (0.5, 7.5).empty());
}

TEST (TempoMapTest, GridBeatsStaysBoundedOnHugeRamps)
{
    // A ramp over 1e12 beats would give 1e12 whole beats.
    const auto vast = buildTempoMap (120.0, { tempoChange ("0", "120", std::string ("ramp")), tempoChange ("1e12", "60") });
    const auto grid = vast.gridBeats (-inf, inf);
    // The cap counts the whole beats alone; the two points of the ramp are added to it. The beats
    // kept are the first ones, counted from 1, so the index equals the beat up to the cap and 1e12
    // comes right after it.
    ASSERT_EQ (grid.size(), TempoMap::maxRampGridBeats + 2);
    EXPECT_EQ (grid[0], 0.0);
    EXPECT_EQ (grid[1], 1.0);
    EXPECT_EQ (grid[TempoMap::maxRampGridBeats], (double) TempoMap::maxRampGridBeats);
    EXPECT_EQ (grid.back(), 1e12);

    // Beyond 2^53 whole beats no longer step; this must end.
    const auto far = buildTempoMap (120.0, { tempoChange ("1e17", "120", std::string ("ramp")), tempoChange ("2e17", "60") });
    // Around 1e17 doubles are 16 apart, so adding 1 gives the same number back and a loop counting
    // up to the end would never finish. What remains are the two points.
    EXPECT_EQ (far.gridBeats (0.0, inf), (std::vector<double> { 1e17, 2e17 }));
}

namespace
{
/** The plain walk from the start that the map's look-ups must agree with, bit for bit. */
struct WalkedSegment
{
    // Start beat c and end beat f of the segment, with the tempo g at the start and h at the end.
    // For the last segment f is infinite and h equals g.
    double c, f, g, h;
    // The flag timeLinear is set only together with ramp, so testing it first is enough. The last
    // segment has neither, whatever form its point carries.
    bool ramp, timeLinear, last;
};

WalkedSegment walkedSegment (const std::vector<TempoPoint>& points, std::size_t k)
{
    const auto& start = points[k];
    if (k + 1 == points.size())
        return { start.beats, inf, start.bpm, start.bpm, false, false, true };
    const auto& end = points[k + 1];
    const bool ramp = start.form == "ramp";
    // A ramp into a step ends at the step's first value.
    return { start.beats, end.beats, start.bpm, end.rampEndBpm, ramp, ramp && start.origin == "reaper", false };
}

// Adds up the segments one by one until x is reached. As the results are compared by bits, the
// order of the operations is part of the expectation: a formula that is equal on paper may round
// differently.
double walkedSecondsAt (const std::vector<TempoPoint>& points, double x)
{
    double sum = 0.0;
    for (std::size_t k = 0; k < points.size(); ++k)
    {
        const auto s = walkedSegment (points, k);
        const auto b = s.last ? x : std::min (x, s.f);
        if (! (b > s.c))
            continue;
        const auto d = b - s.c;
        if (s.timeLinear)
        {
            // v is the square of the tempo reached after d beats, as the square changes evenly
            // with the beats when the tempo changes evenly in time. From 120 to 60 over 4 beats
            // the tempo falls 22.5 bpm a second, so at d = 4 v is 14400 - 22.5 * 120 * 4 = 3600,
            // which is 60 squared.
            const auto v = (s.h - s.g) / ((s.f - s.c) * 120.0 / (s.h + s.g)) * 120.0 * d + s.g * s.g;
            if (v < 0.0)
                return notANumber;
            sum += d * 120.0 / (std::sqrt (v) + s.g);
        }
        else if (s.ramp)
        {
            const auto rise = d / (s.f - s.c) * (s.h - s.g);
            // Below 1e-12 the rise is taken as none, since the formula divides by it. Otherwise
            // log1p keeps the digits that the log of a ratio close to 1 would lose. From 120 to 60
            // over 4 beats this is ln (0.5) * 240 / -60, about 2.7726 s.
            sum += std::abs (rise) < 1e-12 ? d * 60.0 / s.g : std::log1p (rise / s.g) * d * 60.0 / rise;
        }
        else
            sum += d * 60.0 / s.g;
        if (b >= x)
            break;
    }
    return sum;
}

// Takes off whole segments until the time falls into one, then solves that segment for the beat.
double walkedBeatsAt (const std::vector<TempoPoint>& points, double x)
{
    double a = 0.0;
    for (std::size_t k = 0; k < points.size(); ++k)
    {
        const auto s = walkedSegment (points, k);
        const auto duration = s.last ? inf : tempoSegmentSeconds (s.c, s.f, s.g, s.h, s.ramp, s.timeLinear);
        // A time exactly on a point is answered from the end of the segment before it, and the map
        // has to choose the same side or the last bits may differ. NaN fails this test in every
        // segment and reaches the return after the loop.
        if (x <= a + duration)
        {
            const auto t = x - a;
            if (s.ramp && ! (std::abs (s.h - s.g) < 1e-12))
            {
                // Tempo integrated over time: from 120 to 60 in 2.6667 s it is (-11.25 * 7.111 +
                // 320) / 60 = 4 beats.
                if (s.timeLinear)
                    return s.c + ((s.h - s.g) / duration * 0.5 * t * t + t * s.g) / 60.0;
                const auto slope = (s.h - s.g) / (s.f - s.c);
                // The inverse of the log1p formula. With a slope of -15 bpm a beat and t = 2.7726,
                // expm1 gives -0.5, and 120 / -15 * -0.5 = 4 beats.
                return s.c + s.g / slope * std::expm1 (slope * t / 60.0);
            }
            return s.c + t * s.g / 60.0;
        }
        a += duration;
    }
    return notANumber;
}

// Has no cap on whole beats, so it suits ramps as short as those of the test below, which span at
// most 4 beats each.
std::vector<double> walkedGridBeats (const std::vector<TempoPoint>& points, double from, double to)
{
    std::vector<double> grid;
    for (std::size_t k = 0; k < points.size(); ++k)
    {
        if (from < points[k].beats && points[k].beats < to)
            grid.push_back (points[k].beats);
        if (points[k].form != "ramp" || k + 1 == points.size())
            continue;
        const auto high = std::min (points[k + 1].beats, to);
        // Floor plus one is the first whole beat strictly above the start: 3 from 2, and 1 from
        // 0.25. With the strict test against high, the ramp's own ends are not added twice.
        for (auto w = std::floor (std::max (points[k].beats, from)) + 1.0; w < high; w += 1.0)
            grid.push_back (w);
    }
    std::sort (grid.begin(), grid.end());
    grid.erase (std::unique (grid.begin(), grid.end()), grid.end());
    return grid;
}

// Tells 0 from -0 and sees a difference in the last bit, but takes any two NaNs as the same.
bool sameNumber (double a, double b)
{
    return std::bit_cast<std::uint64_t> (a) == std::bit_cast<std::uint64_t> (b) || (std::isnan (a) && std::isnan (b));
}
} // namespace

TEST (TempoMapTest, LookUpsGiveExactlyWhatAWalkFromTheStartGives)
{
    // The map keeps the seconds at each point and searches; a dense map must
    // still answer as if every segment were summed from the start.
    std::mt19937_64 random (0x7E3Bu);
    std::uniform_real_distribution<double> unit (0.0, 1.0);
    const char* forms[] = { "jump", "ramp", "ramp", "" };
    const char* origins[] = { "", "reaper", "ableton" };

    for (int mapIndex = 0; mapIndex < 60; ++mapIndex)
    {
        SCOPED_TRACE (mapIndex);
        std::vector<TempoChangeRow> changes;
        double position = 0.0;
        const auto count = 1 + (int) (random() % 300);
        for (int i = 0; i < count; ++i)
        {
            // One gap in eight is zero, so many places hold several changes and ramps run into
            // steps.
            position += random() % 8 == 0 ? 0.0 : unit (random) * 4.0;
            changes.push_back (tempoChange (numberText (position), numberText (30.0 + unit (random) * 300.0),
                                            std::string (forms[random() % 4]), origins[random() % 3]));
        }
        const auto map = buildTempoMap (60.0 + unit (random) * 100.0, changes);
        ASSERT_TRUE (map.isValid());
        const auto& points = map.getPoints();

        std::vector<double> positions = { 0.0, position, position + 50.0 };
        for (const auto& point : points)
            positions.push_back (point.beats);
        for (int i = 0; i < 200; ++i)
            positions.push_back (unit (random) * (position + 50.0));
        for (const auto x : positions)
        {
            const auto seconds = map.secondsAt (x);
            ASSERT_TRUE (sameNumber (seconds, walkedSecondsAt (points, x))) << x << ": " << seconds;
            // The seconds just found go back in, so for the positions at points the time lies
            // right on the border of two segments, where the choice of side shows.
            ASSERT_TRUE (sameNumber (map.beatsAt (seconds), walkedBeatsAt (points, seconds))) << seconds;
        }
        // Looked up from the last point found: in order, then in the shuffled order, with stray positions.
        positions.insert (positions.end(), { -1.0, notANumber, inf });
        auto ordered = positions;
        std::sort (ordered.begin(), ordered.end());
        for (const auto* walk : { &ordered, &positions })
        {
            // Carried from one call to the next within a walk, so a look-up starts where the one
            // before it ended. The answer must equal that of the plain call whether the position
            // moves on or jumps back.
            std::size_t point = 0;
            for (const auto x : *walk)
                ASSERT_TRUE (sameNumber (map.secondsAt (x, point), map.secondsAt (x))) << x;
        }
        for (int i = 0; i < 20; ++i)
        {
            auto from = unit (random) * position, to = unit (random) * position;
            if (from > to)
                std::swap (from, to);
            ASSERT_EQ (map.gridBeats (from, to), walkedGridBeats (points, from, to)) << from << " to " << to;
        }
    }
}

TEST (TempoMapTest, ChangesGivenAsNumbersGiveTheMapOfTheirTexts)
{
    // Out of order, at one place twice, at -0, and unusable in every way a number can be.
    struct Change
    {
        double beats;
        double bpm;
        const char* form;
        const char* origin;
    };
    const std::vector<Change> changes = {
        { 8.0, 140.0, "ramp", "reaper" }, { 2.0, 100.0, "jump", "" }, { -0.0, 90.0, "ramp", "ableton" },
        { 4.0, 130.0, "ramp", "ableton" }, { 4.0, 125.0, "", "bitwig" }, { 12.0, 0.0, "jump", "" },
        { -1.0, 120.0, "jump", "" }, { notANumber, 120.0, "jump", "" }, { inf, 120.0, "jump", "" },
        { 14.0, -5.0, "jump", "" }, { 16.0, inf, "jump", "" }, { 18.0, notANumber, "jump", "" },
        { 10.0, 1e-300, "ramp", "reaper" }, { 0.1 + 0.2, 1.0 / 3.0, "ramp", "" },
    };
    // With a base of 0 or NaN both ways must give an invalid map; the look-ups below then compare
    // NaN with NaN.
    for (const auto base : { 120.0, 0.0, notANumber })
    {
        SCOPED_TRACE (base);
        std::vector<TempoChangeRow> rows;
        std::vector<TempoMapChange> numbers;
        for (const auto& change : changes)
        {
            // A value without a text becomes "nan", which makes the row unusable, just as the
            // number itself has to be refused on the other path. Values such as 0.1 + 0.2 and 1.0
            // / 3.0 match by bits only if their texts keep every digit.
            const auto text = [] (double value) { return formatNumberText (value, true).value_or ("nan"); };
            rows.push_back (tempoChange (text (change.beats), text (change.bpm), std::string (change.form), change.origin));
            numbers.push_back ({ change.beats, change.bpm, change.form, change.origin });
        }
        const auto fromRows = buildTempoMap (base, rows);
        const auto fromNumbers = buildTempoMapOfChanges (base, numbers);
        ASSERT_EQ (fromNumbers.isValid(), fromRows.isValid());
        const auto& expected = fromRows.getPoints();
        const auto& points = fromNumbers.getPoints();
        ASSERT_EQ (points.size(), expected.size());
        for (std::size_t k = 0; k < points.size(); ++k)
        {
            EXPECT_TRUE (sameNumber (points[k].beats, expected[k].beats)) << k;
            EXPECT_TRUE (sameNumber (points[k].bpm, expected[k].bpm)) << k;
            EXPECT_TRUE (sameNumber (points[k].rampEndBpm, expected[k].rampEndBpm)) << k;
            EXPECT_EQ (points[k].form, expected[k].form) << k;
            EXPECT_EQ (points[k].origin, expected[k].origin) << k;
        }
        for (double x = 0.0; x < 20.0; x += 0.37)
            EXPECT_TRUE (sameNumber (fromNumbers.secondsAt (x), fromRows.secondsAt (x))) << x;
    }
}
