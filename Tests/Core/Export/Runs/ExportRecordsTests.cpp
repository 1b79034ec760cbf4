// The records of a workstation export and the progress texts the panel shows.

#include "Core/Export/Runs/ExportRecords.h"

#include <gtest/gtest.h>

namespace sarnik
{
TEST (ExportRecords, FormatsHaveFixedNamesAndExtensions)
{
    // Values 0 to 4 each have their own name and extension. Values outside the known ones, here 7
    // and -1, fall back to DAWproject.
    const struct
    {
        int value;
        const char* name;
        const char* extension;
    } cases[] = {
        {0, "Ableton Live Set", ".als"},     {1, "REAPER project", ".rpp"},    {2, "DAWproject", ".dawproject"},
        {3, "Logic Pro project", ".logicx"}, {4, "FL Studio project", ".flp"}, {7, "DAWproject", ".dawproject"},
        {-1, "DAWproject", ".dawproject"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (exportFormatName ((ExportFormat)c.value), c.name) << c.value;
        EXPECT_EQ (exportFormatExtension ((ExportFormat)c.value), c.extension) << c.value;
    }
}

TEST (ExportRecords, AFreshResultKnowsNoCounts)
{
    const DawExportResult result;
    EXPECT_EQ (result.writtenItems, 0);
    EXPECT_EQ (result.itemsOmitted, 0);
    // -1 means not known, so that a real count of zero can be told apart from it.
    for (auto count : {result.pluginsIncluded, result.pluginsOmitted, result.notes, result.audioClips})
        EXPECT_EQ (count, -1);
    EXPECT_FALSE (result.done || result.cancelled || result.withGaps);
}

TEST (ExportRecords, FractionCountsEachStepAsAFifthAndClampsItsCounts)
{
    const struct
    {
        // The fields are the step, samples done and total, then sections done and total. The
        // fraction is (step + part) / 5: step 1 with 5 of 10 gives 1.5 / 5 = 0.3, and step 2 with
        // 1 of 4 sections gives 2.25 / 5 = 0.45, its sample counts ignored. A total of 0 counts as
        // no part, 15 of 10 as a full one and -3 as none. Steps outside the range end at 0 or 1.
        sarnikExportRun::ExportProgress progress;
        double fraction;
    } cases[] = {
        {{0, 0, 0, 0, 0}, 0.0},   {{1, 5, 10, 0, 0}, 0.3},  {{1, 5, 0, 0, 0}, 0.2},   {{1, 15, 10, 0, 0}, 0.4},
        {{1, -3, 10, 0, 0}, 0.2}, {{2, 3, 10, 1, 4}, 0.45}, {{3, 10, 10, 4, 4}, 0.6}, {{4, 0, 0, 0, 0}, 0.8},
        {{9, 0, 0, 0, 0}, 1.0},  {{-2, 0, 0, 0, 0}, 0.0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR (exportProgressFraction (c.progress), c.fraction, 1e-12) << c.progress.step;
}

TEST (ExportRecords, StepRowsShowStatesDetailsAndTheRunningCounts)
{
    // Copying samples, third sample of eight.
    auto list = exportStepRows ({1, 3, 8, 0, 0}, true);
    ASSERT_EQ (list.rows.size(), 5u);
    EXPECT_EQ (list.current, 1);
    EXPECT_EQ (list.rows[0].title, "Read project");
    EXPECT_EQ (list.rows[0].label, "Read");
    EXPECT_EQ (list.rows[0].state, ExportStepRow::done);
    EXPECT_EQ (list.rows[1].state, ExportStepRow::running);
    EXPECT_EQ (list.rows[1].detail, "3 of 8 samples");
    EXPECT_TRUE (list.rows[1].hasFraction);
    // The row's fraction covers this step alone, unlike exportProgressFraction, which covers the
    // whole run.
    EXPECT_DOUBLE_EQ (list.rows[1].fraction, 3.0 / 8.0);
    EXPECT_EQ (list.rows[1].countText, "3/8");
    EXPECT_EQ (list.rows[2].state, ExportStepRow::waiting);
    EXPECT_EQ (list.rows[2].detail, "");
    EXPECT_EQ (list.rows[4].title, "Finish and report");
    EXPECT_FALSE (list.rows[4].hasFraction);

    // Writing, no samples copied and nothing to stretch: both steps not needed.
    list = exportStepRows ({3, 0, 4, 0, 0}, false);
    // The total is 4 but nothing was copied, so it is the done count that marks a passed step as
    // not needed.
    EXPECT_EQ (list.rows[1].state, ExportStepRow::notNeeded);
    EXPECT_EQ (list.rows[1].detail, "Not needed");
    EXPECT_EQ (list.rows[2].state, ExportStepRow::notNeeded);
    EXPECT_EQ (list.rows[3].state, ExportStepRow::running);
    EXPECT_FALSE (list.rows[3].hasFraction);

    // Rendering two of five sections; the finished copy keeps its count text.
    list = exportStepRows ({2, 6, 6, 2, 5}, true);
    EXPECT_EQ (list.rows[1].state, ExportStepRow::done);
    EXPECT_EQ (list.rows[1].detail, "6 of 6 samples");
    // A bar belongs to the running step only; the finished one keeps just its text.
    EXPECT_FALSE (list.rows[1].hasFraction);
    EXPECT_EQ (list.rows[2].detail, "2 of 5 sections");
    EXPECT_EQ (list.rows[2].countText, "2/5");

    // Still reading: a later step is not yet "not needed".
    list = exportStepRows ({0, 0, 0, 0, 0}, false);
    EXPECT_EQ (list.rows[1].state, ExportStepRow::waiting);
    EXPECT_EQ (list.rows[1].detail, "");
}

TEST (ExportRecords, DurationTextIsMinutesAndSeconds)
{
    const struct
    {
        // Milliseconds are cut off, not rounded: 65432 ms is 65 whole seconds, so "01:05". Minutes
        // run past 59 without an hours part, and negative times show as zero.
        std::int64_t ms;
        const char* text;
    } cases[] = {
        {0, "00:00"}, {999, "00:00"}, {65432, "01:05"}, {3599999, "59:59"}, {6000000, "100:00"}, {-5000, "00:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (exportDurationText (c.ms), c.text) << c.ms;
}
} // namespace sarnik
