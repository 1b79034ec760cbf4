// The tempo rows a writer gets for its kind of ramp, and the group structure
// of the exported tracks: ramps of the other kind become 32 steps on the
// source's curve, what cannot be used is said in words, and groups nest only
// where their members follow them as one block.

#include "Core/Export/ExportTempoMap.h"
#include "Core/Export/ExportTimeline.h"
#include "Core/Formats/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>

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

TEST (ExportTempoMap, ATimeLinearRampForABeatLinearTargetFollowsTheClosedFormOfItsCurve)
{
    // Tempo linear in time from B to A over 16 beats reaches beat H at the
    // tempo sqrt(B^2 + (A^2 - B^2) H / 16): integrate beats over time and
    // solve for the time at H.
    const std::vector<TempoChangeRow> rows { tempoRow ("0", "120", "ramp", "reaper"),
                                             tempoRow ("16", "140", "jump", "reaper") };
    const auto map = buildExportTempoMap (rows, 120.0, true);

    ASSERT_EQ (map.points.size(), 33u);
    EXPECT_EQ (map.points.front().time, "0");
    EXPECT_EQ (map.points.front().form, "ramp");
    EXPECT_EQ (map.points.back().time, "16");
    EXPECT_EQ (map.splitForms, std::vector<std::string> { "reaper" });
    EXPECT_TRUE (map.problems.empty());
    for (int k = 1; k < 32; ++k)
    {
        const auto& step = map.points[static_cast<std::size_t> (k)];
        const auto beat = 16.0 * k / 32.0;
        SCOPED_TRACE (k);
        EXPECT_DOUBLE_EQ (number (step.time), beat);
        EXPECT_NEAR (number (step.tempo), std::sqrt (120.0 * 120.0 + (140.0 * 140.0 - 120.0 * 120.0) * beat / 16.0), 1e-6);
        EXPECT_EQ (step.kind, "tempo");
        EXPECT_EQ (step.form, "ramp");
        EXPECT_EQ (step.origin, "reaper");
        EXPECT_EQ (step.numerator, 0);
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

TEST (ExportTempoMap, ABeatLinearRampForATimeLinearTargetStepsEvenlyInBeats)
{
    const std::vector<TempoChangeRow> rows { tempoRow ("0", "120", "ramp", "ableton"), metreRow ("4", 3, 4),
                                             tempoRow ("16", "140", "jump", "ableton") };
    const auto map = buildExportTempoMap (rows, 120.0, false);
    ASSERT_EQ (map.points.size(), 34u);
    EXPECT_EQ (map.splitForms, std::vector<std::string> { "ableton" });
    int steps = 0;
    for (const auto& row : map.points)
        if (row.kind == "tempo" && row.time != "0" && row.time != "16")
        {
            ++steps;
            EXPECT_NEAR (number (row.tempo), 120.0 + 20.0 * number (row.time) / 16.0, 1e-9);
        }
    EXPECT_EQ (steps, 31);
    // The metre row between the ends is kept and sorted in after the step at its beat.
    EXPECT_EQ (map.points[8].kind, "tempo");
    EXPECT_EQ (map.points[9].time, "4");
    EXPECT_EQ (map.points[9].kind, "signature");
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
