// The report of real project files' timelines: every item left out is named by
// exactly one position of "Left out, one line each", and by the reasons block.

#include "Core/Export/ExportTimelineBuild.h"
#include "Core/Export/Runs/ExportReport.h"
#include "Core/Export/Runs/ReportTestSupport.h"
#include "Core/Export/Runs/ReportValues.h"
#include "Core/Readers/Common/ReaderDispatch.h"
#include "Support/FixtureFiles.h"

#include <gtest/gtest.h>

#include <map>

namespace sarnik
{
namespace
{
/** How many positions an omission line's location lists. */
int positionsOf (const juce::String& location)
{
    // Searches from the end, so the same words inside a track name earlier in the text do not
    // count. The 8 used below is the length of ", beats ".
    const int at = location.lastIndexOf (", beats ");
    if (at < 0)
        return 1;
    juce::StringArray beats;
    beats.addTokens (location.substring (at + 8), ",", "");
    // One piece that is no beat number means the words belong to a name, and the whole location is
    // then one position. With valid numbers, "track Lead, beats 4, 8" counts as 2.
    for (const auto& beat : beats)
        if (! isReportBeatNumber (beat.trim()))
            return 1;
    return beats.size();
}
} // namespace

TEST (ExportReportFixture, EveryOmissionOfARealTimelineIsNamedOnce)
{
    const std::pair<const char*, const char*> fixtures[] = {
        {"ableton", "automation.als"},        {"ableton", "example-120.als"},
        {"ableton", "L12-automation.als"},    {"dawproject", "audio-regions.dawproject"},
        {"dawproject", "test-complex.dawproject"}, {"reaper", "test1.rpp"},
        {"fl", "fl test.flp"},                {"cubase", "Example Project (Cubase 14).cpr"},
        {"modules", "test.xm"},
    };
    int checked = 0, omitted = 0, merged = 0;
    for (const auto& [folder, name] : fixtures)
    {
        SCOPED_TRACE (name);
        const auto file = test::fixtureFile (folder, name);
        if (test::fixtureMissing (file))
            continue;
        const auto scan = scanProjectFile (file, nullptr, nullptr, {});
        if (scan.error.isNotEmpty())
            continue;
        const auto timeline = buildExportTimeline (scan.project, false, false, true, true);
        DawExportResult result;
        // No export runs here, so the result gets its count straight from the timeline.
        result.itemsOmitted = (int) timeline.omissions.size();
        ExportReportInfo info;
        info.projectName = name;
        const auto text = exportReportText (ExportFormat::reaperProject, false, result, 0, 0, timeline,
                                            timeline.omissions, info, testReportStamp);
        ++checked;

        // Both maps count by item and reason. Equal maps mean that no omission is lost, doubled or
        // given another reason, even where the report joins several beats into one line.
        std::map<std::pair<juce::String, juce::String>, int> expected, named;
        for (const auto& omission : timeline.omissions)
        {
            // The expected texts pass through the report's own value functions, since the report
            // may show a cleaned form of the raw text. An empty item is expected as "Unnamed
            // track".
            auto item = reportLineStartValue (juce::String::fromUTF8 (omission.item.c_str()));
            ++expected[{item.isEmpty() ? juce::String ("Unnamed track") : item,
                        reportLocationValue (juce::String::fromUTF8 (omission.reason.c_str()))}];
        }
        int total = 0;
        for (const auto& line : reportLinesAfter (text, "Left out, one line each"))
        {
            const auto parts = splitReportOmissionLine (line);
            // Must stop here on failure, because parts is dereferenced next.
            ASSERT_TRUE (parts.has_value()) << line;
            const int positions = positionsOf (parts->location);
            merged += positions > 1 ? 1 : 0;
            named[{parts->item, parts->reason}] += positions;
            total += positions;
        }
        EXPECT_EQ (named, expected);
        EXPECT_EQ (total, (int) timeline.omissions.size());
        omitted += total;
        // Index 16 is the seventeenth line of the report, so adding or removing a line above it
        // means changing this number.
        EXPECT_EQ (reportLines (text).indexOf ("Items omitted: " + juce::String (total)), 16);

        int byReason = 0;
        for (const auto& line : reportLinesAfter (text, "Left out by reason"))
        {
            // An empty line ends the reasons block; what follows it must not be added up.
            if (line.isEmpty())
                break;
            // Each line of the block starts with its count, so the first word is the number to
            // add.
            byReason += line.trim().upToFirstOccurrenceOf (" ", false, false).getIntValue();
        }
        EXPECT_EQ (byReason, total);
    }
    // Missing or unreadable fixtures are passed over one by one. If none was read, the test is
    // skipped, as the checks below would fail without saying anything about the report.
    if (checked == 0)
        GTEST_SKIP() << "no fixture read";
    // The fixtures leave things out, some at several beats of one track.
    EXPECT_GT (omitted, 0);
    EXPECT_GT (merged, 0);
}
} // namespace sarnik
