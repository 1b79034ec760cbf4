// The tempo rows a writer gets for its kind of ramp, and the group structure
// of the exported tracks: ramps of the other kind become steps on the
// source's curve, only as many as keep their timing within a tick, what
// cannot be used is said in words, and groups nest only where their members
// follow them as one block.

#include "Core/Export/ExportTempoMap.h"

#include "Core/Analysis/Music/TempoMap.h"
#include "Core/Export/ExportTimeline.h"
#include "Core/Formats/NumberText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace
{
using namespace sarnik;

TempoChangeRow tempoRow (std::string time, std::string bpm, std::string form, std::string origin)
{
    TempoChangeRow row;
    row.time = std::move (time);
    row.kind = "tempo";
    row.tempo = std::move (bpm);
    row.form = std::move (form);
    row.origin = std::move (origin);
    return row;
}

TempoChangeRow metreRow (std::string time, int numerator, int denominator)
{
    TempoChangeRow row;
    row.time = std::move (time);
    row.kind = "signature";
    row.numerator = numerator;
    row.denominator = denominator;
    return row;
}

double number (const OptionalText& text)
{
    return parseNumberText (text.value_or ("")).value_or (std::nan (""));
}

/** The rows as the target plays them: every ramp takes the target's own kind. */
TempoMap asTargetPlaysThem (std::vector<TempoChangeRow> rows, double base, bool beatLinearTarget)
{
    for (auto& row : rows)
        row.origin = beatLinearTarget ? "ableton" : "reaper";
    return buildTempoMap (base, rows);
}

TEST (ExportTempoMap, ATimeLinearRampForABeatLinearTargetFollowsTheClosedFormOfItsCurve)
{
    // Tempo linear in time from B to A over 16 beats reaches beat H at the
    // tempo sqrt(B^2 + (A^2 - B^2) H / 16): integrate beats over time and
    // solve for the time at H. The ramp is cut into pieces of equal time whose
    // ends lie on that curve; each piece has a point in its middle, a little off
    // the curve, that makes it last what the source's piece lasts.
    const std::vector<TempoChangeRow> rows { tempoRow ("0", "120", "ramp", "reaper"),
                                             tempoRow ("16", "140", "jump", "reaper") };
    const auto map = buildExportTempoMap (rows, 120.0, true);

    const auto halves = (int) map.points.size() - 1;
    ASSERT_GT (halves, 1);
    ASSERT_EQ (halves % 2, 0);
    EXPECT_EQ (map.points.front().time, "0");
    EXPECT_EQ (map.points.front().form, "ramp");
    EXPECT_EQ (map.points.back().time, "16");
    EXPECT_EQ (map.splitForms, std::vector<std::string> { "reaper" });
    EXPECT_TRUE (map.problems.empty());
    const auto curve = [] (double beat) { return std::sqrt (120.0 * 120.0 + (140.0 * 140.0 - 120.0 * 120.0) * beat / 16.0); };
    const auto source = buildTempoMap (120.0, rows);
    const auto total = source.secondsAt (16.0);
    for (int k = 1; k < halves; ++k)
    {
        const auto& step = map.points[static_cast<std::size_t> (k)];
        SCOPED_TRACE (k);
        if (k % 2 == 0)
        {
            // A piece's end: where k / halves of the ramp's time have passed, on the curve.
            EXPECT_NEAR (source.secondsAt (number (step.time)), total * k / halves, 1e-9);
            EXPECT_NEAR (number (step.tempo), curve (number (step.time)), 1e-6);
        }
        else
        {
            const auto before = number (map.points[static_cast<std::size_t> (k - 1)].time);
            const auto after = number (map.points[static_cast<std::size_t> (k + 1)].time);
            EXPECT_DOUBLE_EQ (number (step.time), (before + after) / 2.0);
            EXPECT_NEAR (number (step.tempo), curve (number (step.time)), 0.5);
        }
        EXPECT_EQ (step.kind, "tempo");
        EXPECT_EQ (step.form, "ramp");
        EXPECT_EQ (step.origin, "reaper");
        EXPECT_EQ (step.numerator, 0);
    }
    // Each piece ends where the source's does.
    const auto target = asTargetPlaysThem (map.points, 120.0, true);
    for (int k = 0; k <= halves; k += 2)
    {
        const auto beat = number (map.points[static_cast<std::size_t> (k)].time);
        EXPECT_NEAR (target.secondsAt (beat), source.secondsAt (beat), 1e-9) << k;
    }
}

TEST (ExportTempoMap, RampsOfTheTargetsOwnKindOrOfAnUnknownKindStayRamps)
{
    const std::vector<TempoChangeRow> reaper { tempoRow ("0", "120", "ramp", "reaper"),
                                               tempoRow ("16", "140", "jump", "reaper") };
    const auto kept = buildExportTempoMap (reaper, 120.0, false);
    EXPECT_EQ (kept.points.size(), 2u);
    EXPECT_TRUE (kept.splitForms.empty());
    EXPECT_TRUE (kept.unconvertedForms.empty());

    const std::vector<TempoChangeRow> mixed { tempoRow ("0", "120", "ramp", "bitwig"),
                                              tempoRow ("16", "140", "jump", "ableton") };
    const auto unknown = buildExportTempoMap (mixed, 120.0, false);
    EXPECT_EQ (unknown.points.size(), 2u);
    EXPECT_EQ (unknown.unconvertedForms, (std::vector<std::string> { "ableton", "bitwig" }));

    const std::vector<TempoChangeRow> none { tempoRow ("0", "120", "ramp", ""), tempoRow ("16", "140", "jump", "") };
    EXPECT_EQ (buildExportTempoMap (none, 120.0, true).unconvertedForms, std::vector<std::string> { "unknown" });
}

TEST (ExportTempoMap, ABeatLinearRampForATimeLinearTargetStepsOnItsLine)
{
    const std::vector<TempoChangeRow> rows { tempoRow ("0", "120", "ramp", "ableton"), metreRow ("4", 3, 4),
                                             tempoRow ("16", "140", "jump", "ableton") };
    const auto map = buildExportTempoMap (rows, 120.0, false);
    EXPECT_EQ (map.splitForms, std::vector<std::string> { "ableton" });
    int steps = 0;
    // The ends of the pieces lie on the source's line, the middle points near it.
    for (const auto& row : map.points)
        if (row.kind == "tempo" && row.time != "0" && row.time != "16")
        {
            EXPECT_NEAR (number (row.tempo), 120.0 + 20.0 * number (row.time) / 16.0, ++steps % 2 == 0 ? 1e-9 : 0.1);
        }
    EXPECT_GT (steps, 0);
    ASSERT_EQ (map.points.size(), (std::size_t) steps + 3);
    // The metre row between the ends is kept, in time order among the steps.
    const auto metre = std::find_if (map.points.begin(), map.points.end(), [] (const auto& row) { return row.kind == "signature"; });
    ASSERT_NE (metre, map.points.end());
    EXPECT_EQ (metre->time, "4");
    EXPECT_LE (number (std::prev (metre)->time), 4.0);
    EXPECT_GT (number (std::next (metre)->time), 4.0);
}

TEST (ExportTempoMap, UnusableRampsAreSaidInWordsAndTheOtherRowsStay)
{
    struct Case
    {
        const char* name;
        std::vector<TempoChangeRow> rows;
        std::string problem;
        std::size_t pointsLeft;
    };
    const std::vector<Case> cases {
        { "a ramp start as the last tempo row",
          { tempoRow ("0", "120", "jump", "x"), tempoRow ("8", "130", "ramp", "reaper"), metreRow ("12", 3, 4) },
          "Tempo ramp has no endpoint", 2 },
        { "a ramp from 8 to 8 beats",
          { tempoRow ("8", "120", "ramp", "reaper"), tempoRow ("8", "140", "jump", "reaper") },
          "Tempo ramp has a missing or invalid endpoint", 1 },
        { "an endpoint without a tempo",
          { tempoRow ("0", "120", "ramp", "reaper"), metreRow ("2", 6, 8), tempoRow ("8", "", "jump", "reaper") },
          "Tempo ramp has a missing or invalid endpoint", 2 },
        { "a negative start",
          { tempoRow ("-1", "120", "ramp", "reaper"), tempoRow ("8", "140", "jump", "reaper") },
          "Tempo ramp has a missing or invalid endpoint", 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto map = buildExportTempoMap (c.rows, 120.0, true);
        EXPECT_EQ (map.problems, std::vector<std::string> { c.problem });
        EXPECT_EQ (map.points.size(), c.pointsLeft);
        EXPECT_TRUE (map.splitForms.empty());
    }
}

TEST (ExportTempoMap, AStepAtTheEndOfARampKeepsBothValuesAndItsTimingForEitherTarget)
{
    // Two linear points at beat 4: the ramp from 100 ends at 120, and 160 ramps on from there.
    const std::vector<TempoChangeRow> rows { tempoRow ("0", "100", "ramp", "dawproject"),
                                             tempoRow ("4", "120", "ramp", "dawproject"),
                                             tempoRow ("4", "160", "ramp", "dawproject"),
                                             tempoRow ("8", "140", "jump", "dawproject") };
    const auto source = buildTempoMap (100.0, rows);
    for (const bool beatLinearTarget : { true, false })
    {
        SCOPED_TRACE (beatLinearTarget ? "linear in beats" : "linear in time");
        const auto map = buildExportTempoMap (rows, 100.0, beatLinearTarget);
        EXPECT_TRUE (map.problems.empty());
        const auto written = asTargetPlaysThem (map.points, 100.0, beatLinearTarget);
        for (double beat = 0.0; beat <= 10.0; beat += 0.5)
            EXPECT_NEAR (written.secondsAt (beat), source.secondsAt (beat), 0.001) << beat;
    }
}

TEST (ExportTempoMap, RowsComeOutInTimeOrderAndEqualTimesKeepTheirOrder)
{
    auto first = metreRow ("4", 3, 4);
    auto second = metreRow ("4", 6, 8);
    const std::vector<TempoChangeRow> rows { tempoRow ("8", "100", "jump", ""), first, second,
                                             tempoRow ("0", "120", "jump", "") };
    const auto map = buildExportTempoMap (rows, 120.0, true);
    ASSERT_EQ (map.points.size(), 4u);
    EXPECT_EQ (map.points[0].time, "0");
    EXPECT_EQ (map.points[1].numerator, 3);
    EXPECT_EQ (map.points[2].numerator, 6);
    EXPECT_EQ (map.points[3].time, "8");
}

ExportTrack track (std::string id, std::string parent)
{
    ExportTrack t;
    t.id = std::move (id);
    t.parentId = std::move (parent);
    return t;
}

TEST (ExportTempoMap, ARampIsCutOnlyAsFinelyAsItsTimingNeeds)
{
    struct Case
    {
        const char* name;
        std::vector<TempoChangeRow> rows;
        bool beatLinearTarget;
        bool split;
    };
    const std::vector<Case> cases {
        { "a steep ramp in beats for REAPER", { tempoRow ("0", "120", "ramp", "ableton"), tempoRow ("16", "60", "jump", "ableton") },
          false, true },
        { "a ramp in time for Live", { tempoRow ("0", "100", "ramp", "reaper"), tempoRow ("8", "140", "jump", "reaper") },
          true, true },
        { "a gentle ramp in beats for REAPER", { tempoRow ("0", "120", "ramp", "ableton"), tempoRow ("4", "121", "jump", "ableton") },
          false, false },
        { "a short ramp in time for Live", { tempoRow ("8", "90", "ramp", "reaper"), tempoRow ("8.25", "90.5", "jump", "reaper") },
          true, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto map = buildExportTempoMap (c.rows, 120.0, c.beatLinearTarget);
        EXPECT_TRUE (map.problems.empty());
        EXPECT_EQ (map.splitForms.size(), c.split ? 1u : 0u);
        // Steps, when any, are fewer than a fixed cut into 32 would give.
        EXPECT_EQ (map.points.size() > c.rows.size(), c.split);
        EXPECT_LT (map.points.size(), c.rows.size() + 31);

        // Every row, and so the ramp's end, plays within one tick (at the
        // ramp's fastest tempo) of where the source plays it.
        const auto source = buildTempoMap (120.0, c.rows);
        const auto target = asTargetPlaysThem (map.points, 120.0, c.beatLinearTarget);
        double fastest = 0.0;
        for (const auto& row : c.rows)
            fastest = std::max (fastest, number (row.tempo));
        const auto tick = 60.0 / (960.0 * fastest);
        for (const auto& row : map.points)
            EXPECT_NEAR (target.secondsAt (number (row.time)), source.secondsAt (number (row.time)), tick) << *row.time;

        // The writers' course holds the same points, the source's own rows where they stay (no copies) and
        // its steps elsewhere, each with its numbers, also after it moved.
        auto built = buildExportTempoCourse (c.rows, 120.0, c.beatLinearTarget);
        const auto course = std::move (built);
        ASSERT_EQ (course.points.size(), map.points.size());
        EXPECT_EQ (course.splitForms, map.splitForms);
        for (std::size_t k = 0; k < course.points.size(); ++k)
        {
            const auto& point = course.points[k];
            const bool own = point.row >= c.rows.data() && point.row < c.rows.data() + c.rows.size();
            const bool step = std::any_of (course.steps.begin(), course.steps.end(),
                                           [&point] (const TempoChangeRow& s) { return &s == point.row; });
            EXPECT_TRUE (own != step) << k;
            EXPECT_EQ (point.row->time, map.points[k].time) << k;
            EXPECT_EQ (point.row->tempo, map.points[k].tempo) << k;
            EXPECT_EQ (point.row->form, map.points[k].form) << k;
            EXPECT_EQ (point.time, parseNumberText (*map.points[k].time)) << k;
            EXPECT_EQ (point.tempo, parseNumberText (*map.points[k].tempo)) << k;
        }
        EXPECT_EQ (course.steps.size() > 0, c.split);
    }
}

TEST (ExportTempoMap, DenseAutomationInTheTargetsReachStaysAboutOneRowPerPoint)
{
    // A thousand short ramps of a Live set's tempo automation, for REAPER:
    // REAPER's own ramps keep each one within a tick; only where their small
    // differences add up to one is a ramp cut.
    std::vector<TempoChangeRow> rows;
    for (int k = 0; k <= 1000; ++k)
        rows.push_back (tempoRow (formatSplitPointNumber (k * 0.25), formatSplitPointNumber (120.0 + (k % 7) * 0.5),
                                  k == 1000 ? "jump" : "ramp", "ableton"));
    const auto map = buildExportTempoMap (rows, 120.0, false);
    EXPECT_LE (map.points.size(), rows.size() + 10);
    EXPECT_LE (map.splitForms.size(), 10u);
    EXPECT_EQ (map.splitSeconds, 0.0);
    const auto source = buildTempoMap (120.0, rows);
    const auto target = asTargetPlaysThem (map.points, 120.0, false);
    for (int k = 0; k <= 1000; ++k)
        ASSERT_NEAR (target.secondsAt (k * 0.25), source.secondsAt (k * 0.25), 60.0 / (960.0 * 123.0)) << k;
}

TEST (ExportTempoMap, ADenseCourseOfSteepRampsStaysWithinAMillisecondAtEveryPointAndInProportionToItsRows)
{
    // Two thousand quarter-beat ramps swinging between 90 and 150 BPM, each way: the
    // other kind of ramp between the same tempos is always shorter or always longer,
    // so a cut that keeps each ramp within a tick alone still adds up to seconds.
    struct Case
    {
        const char* name;
        const char* origin;
        bool beatLinearTarget;
    };
    for (const auto& c : { Case { "Live's ramps for REAPER", "ableton", false }, Case { "REAPER's ramps for Live", "reaper", true } })
    {
        SCOPED_TRACE (c.name);
        std::vector<TempoChangeRow> rows;
        for (int k = 0; k <= 2000; ++k)
            rows.push_back (tempoRow (formatSplitPointNumber (k * 0.25), k % 2 == 0 ? "90" : "150",
                                      k == 2000 ? "jump" : "ramp", c.origin));
        const auto map = buildExportTempoMap (rows, 90.0, c.beatLinearTarget);
        EXPECT_TRUE (map.problems.empty());
        EXPECT_LE (map.points.size(), 3 * rows.size());
        const auto source = buildTempoMap (90.0, rows);
        const auto target = asTargetPlaysThem (map.points, 90.0, c.beatLinearTarget);
        double worst = 0.0;
        for (int k = 0; k <= 8000; ++k)
            worst = std::max (worst, std::abs (target.secondsAt (k / 16.0) - source.secondsAt (k / 16.0)));
        EXPECT_LE (worst, 0.001);
    }
}

TEST (ExportTempoMap, ALongSteepRampTakesTheFewestPiecesOfEqualTime)
{
    // A ramp that quadruples or halves the tempo strays most where it is slow: cut into
    // pieces of equal beats, its slow end decides how many the whole ramp takes. Cut in
    // equal time, each piece strays about alike, and fewer keep the ramp within a tick.
    struct Case
    {
        const char* name;
        std::vector<TempoChangeRow> rows;
        bool beatLinearTarget;
        std::size_t mostPoints;
        std::size_t mostMidiSteps;
    };
    const std::vector<Case> cases {
        { "Live, 40 to 160 BPM in a beat, for REAPER",
          { tempoRow ("0", "40", "ramp", "ableton"), tempoRow ("1", "160", "jump", "ableton") }, false, 8, 19 },
        { "Live, 120 to 60 BPM in four beats, for REAPER",
          { tempoRow ("0", "120", "ramp", "ableton"), tempoRow ("4", "60", "jump", "ableton") }, false, 8, 23 },
        { "REAPER, 60 to 180 BPM in four beats, for Live",
          { tempoRow ("0", "60", "ramp", "reaper"), tempoRow ("4", "180", "jump", "reaper") }, true, 12, 40 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        double fastest = 0.0, last = 0.0;
        for (const auto& row : c.rows)
        {
            fastest = std::max (fastest, number (row.tempo));
            last = std::max (last, number (row.time));
        }
        const auto tick = 60.0 / (960.0 * fastest);
        const auto source = buildTempoMap (c.rows.front().tempo ? number (c.rows.front().tempo) : 120.0, c.rows);

        const auto map = buildExportTempoMap (c.rows, number (c.rows.front().tempo), c.beatLinearTarget);
        EXPECT_EQ (map.splitForms.size(), 1u);
        EXPECT_EQ (map.splitSeconds, 0.0);
        EXPECT_LE (map.points.size(), c.mostPoints);
        const auto target = asTargetPlaysThem (map.points, number (c.rows.front().tempo), c.beatLinearTarget);
        for (int k = 0; k <= 64 * (int) last + 64; ++k)
            ASSERT_NEAR (target.secondsAt (k / 64.0), source.secondsAt (k / 64.0), tick) << k / 64.0;

        // A MIDI file's steps, each lasting what the source lasts between its ticks.
        const auto steps = tempoStepsOf (c.rows, number (c.rows.front().tempo), 1 << 30);
        EXPECT_LE (steps.size(), c.mostMidiSteps);
        std::vector<TempoChangeRow> held;
        for (const auto& step : steps)
            held.push_back (tempoRow (formatSplitPointNumber ((double) step.tick / 960.0), formatSplitPointNumber (step.bpm),
                                      "jump", "midi"));
        const auto midi = buildTempoMap (number (c.rows.front().tempo), held);
        for (int k = 0; k <= 64 * (int) last + 64; ++k)
            ASSERT_NEAR (midi.secondsAt (k / 64.0), source.secondsAt (k / 64.0), tick) << k / 64.0;
    }
}

TEST (ExportTempoMap, TheNoticesCountTheCutRampsOnce)
{
    struct Case
    {
        std::vector<std::string> splitForms;
        std::vector<std::string> unconvertedForms;
        std::vector<std::string> notices;
    };
    const std::vector<Case> cases {
        { {}, {}, {} },
        { { "reaper" }, {}, { "A tempo ramp was cut into straight-line pieces so it plays the same in the target DAW." } },
        { { "reaper", "reaper", "ableton" }, { "ableton", "bitwig" },
          { "3 tempo ramps were cut into straight-line pieces so they play the same in the target DAW.",
            "A tempo ramp with unknown or mixed origins was treated as linear in beats (origins: ableton, bitwig)." } },
    };
    for (const auto& c : cases)
    {
        ExportTempoMap map;
        map.splitForms = c.splitForms;
        map.unconvertedForms = c.unconvertedForms;
        EXPECT_EQ (tempoRampNotices (map), c.notices);
    }
}

TEST (ExportTempoMap, ARampTheMostStepsCannotKeepIsNotSaidToPlayTheSame)
{
    // Live's ramp from 1 to 960 BPM over a thousand million beats: even the most pieces
    // REAPER's linear-in-time ramps are cut into stray from Live's curve by more than a
    // millisecond.
    const std::vector<TempoChangeRow> rows { tempoRow ("0", "1", "ramp", "ableton"),
                                             tempoRow ("1000000000", "960", "jump", "ableton") };
    const auto map = buildExportTempoMap (rows, 1.0, false);
    ASSERT_EQ (map.splitForms.size(), 1u);
    EXPECT_GT (map.splitSeconds, 0.001);
    const auto notices = tempoRampNotices (map);
    ASSERT_EQ (notices.size(), 1u);
    EXPECT_EQ (notices[0].rfind ("Tempo ramps cut into straight-line pieces: 1; what follows them plays up to ", 0), 0u) << notices[0];
    EXPECT_EQ (notices[0].find ("plays the same"), std::string::npos) << notices[0];

    // A ramp the steps keep within a tick still plays the same.
    const auto kept = buildExportTempoMap ({ tempoRow ("0", "135", "ramp", "ableton"), tempoRow ("4", "175", "jump", "ableton") },
                                           135.0, false);
    EXPECT_EQ (kept.splitSeconds, 0.0);
    EXPECT_EQ (tempoRampNotices (kept),
               std::vector<std::string> { "A tempo ramp was cut into straight-line pieces so it plays the same in the target DAW." });
}

TEST (ExportTempoMap, ARampOfUnknownFormIsSaidInTheTargetsFormWithHowFarTheOtherWouldLand)
{
    // A ramp from 120 to 180 over 16 beats, of no known origin: REAPER writes it linear in time, and
    // the report once said "linear in beats" and that it plays the same.
    const std::vector<TempoChangeRow> rows {tempoRow ("0", "120", "ramp", ""), tempoRow ("16", "180", "jump", "")};
    const auto inBeats = tempoSegmentSeconds (0.0, 16.0, 120.0, 180.0, true, false);
    const auto inTime = tempoSegmentSeconds (0.0, 16.0, 120.0, 180.0, true, true);
    const auto offset = juce::String (std::abs (inBeats - inTime), 3).toStdString();
    ASSERT_NE (offset, "0.000");
    struct Case
    {
        bool beatLinearTarget;
        std::vector<std::string> notices;
    };
    const Case cases[] = {
        {false,
         {"A tempo ramp with unknown or mixed origins was treated as linear in time (origins: unknown).",
          "If the source meant its ramps the other way, what follows them plays up to " + offset + " s earlier or later."}},
        {true,
         {"A tempo ramp with unknown or mixed origins was treated as linear in beats (origins: unknown).",
          "If the source meant its ramps the other way, what follows them plays up to " + offset + " s earlier or later."}},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (tempoRampNotices (buildExportTempoMap (rows, 120.0, c.beatLinearTarget)), c.notices);
        EXPECT_EQ (tempoRampNotices (buildExportTempoCourse (rows, 120.0, c.beatLinearTarget)), c.notices);
    }
}

TEST (ExportTempoMap, RowsThatChangeNothingAreLeftOut)
{
    auto ramp = tempoRow ("4", "120", "ramp", "ableton");
    struct Case
    {
        const char* name;
        std::vector<TempoChangeRow> rows;
        std::vector<std::string> kept;
    };
    const std::vector<Case> cases {
        { "the song's own signature and tempo at the start", { tempoRow ("0", "120", "jump", "reaper"), metreRow ("0", 4, 4) }, {} },
        { "a 4/4 marker in 4/4", { metreRow ("16", 4, 4) }, {} },
        { "a real change, then its repeat, then the way back",
          { metreRow ("8", 3, 4), metreRow ("12", 3, 4), metreRow ("16", 4, 4) }, { "8", "16" } },
        { "a jump to the tempo in force", { tempoRow ("8", "140", "jump", ""), tempoRow ("12", "140", "jump", "") }, { "8" } },
        { "a ramp from the tempo in force and its end", { ramp, tempoRow ("8", "120", "jump", "ableton") }, { "4", "8" } },
        { "rows out of order", { tempoRow ("8", "120", "jump", ""), tempoRow ("4", "100", "jump", "") }, { "4", "8" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::vector<std::string> kept;
        for (const auto& row : changingTempoRows (c.rows, 120.0, 4, 4))
            kept.push_back (row.time.value_or ("?"));
        EXPECT_EQ (kept, c.kept);

        // The project's own rows come to the same, whether they move down in place or not.
        Project project;
        project.tempo = std::string ("120");
        project.timeSigNum = project.timeSigDen = std::string ("4");
        project.tempoAutomated = project.timeSigAutomated = project.tempoMapComplete = true;
        project.tempoChanges = c.rows;
        dropUnchangingTempoRows (project);
        std::vector<std::string> left;
        for (const auto& row : project.tempoChanges)
            left.push_back (row.time.value_or ("?"));
        EXPECT_EQ (left, c.kept);
    }
    // Without a base to compare with, every row counts.
    EXPECT_EQ (changingTempoRows ({ tempoRow ("0", "120", "jump", ""), metreRow ("0", 4, 4) }, 0.0, 0, 0).size(), 2u);
}

TEST (ExportTrackTree, GroupsNestOnlyWhereTheirMembersFollowThemAsOneBlock)
{
    struct Case
    {
        const char* name;
        std::vector<ExportTrack> tracks;
        std::vector<std::int32_t> parent;
        std::vector<bool> contiguous;
        std::vector<std::int32_t> unresolved;
        std::vector<std::int32_t> broken;
    };
    const std::vector<Case> cases {
        { "a group and its two members", { track ("A", ""), track ("B", "A"), track ("C", "A") },
          { -1, 0, 0 }, { true, false, false }, {}, {} },
        { "a member listed before its group", { track ("A", ""), track ("C", "B"), track ("B", "A") },
          { -1, -1, 0 }, { true, false, false }, {}, { 2 } },
        { "a track that is its own parent", { track ("A", "A"), track ("B", "") },
          { -1, -1 }, { false, false }, { 0 }, {} },
        { "two tracks that name each other", { track ("A", "B"), track ("B", "A") },
          { -1, -1 }, { false, false }, {}, { 0, 1 } },
        { "a parent nobody has", { track ("A", "Z"), track ("B", "") }, { -1, -1 }, { false, false }, { 0 }, {} },
        { "a group whose members are not together", { track ("A", ""), track ("B", "A"), track ("X", ""), track ("C", "A") },
          { -1, -1, -1, -1 }, { false, false, false, false }, {}, { 0 } },
        { "nested groups", { track ("A", ""), track ("B", "A"), track ("C", "B"), track ("D", "") },
          { -1, 0, 1, -1 }, { true, true, false, false }, {}, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto tree = buildExportTrackTree (c.tracks);
        EXPECT_EQ (tree.parent, c.parent);
        EXPECT_EQ (tree.contiguousGroup, c.contiguous);
        EXPECT_EQ (tree.unresolvedParents, c.unresolved);
        EXPECT_EQ (tree.brokenGroups, c.broken);
    }
}

} // namespace
