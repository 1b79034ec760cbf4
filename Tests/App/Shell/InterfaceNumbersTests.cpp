// Numbers as each interface language writes them: its decimal mark, its
// thousands separator and its units of size.

#include "App/Shell/InterfaceNumbers.h"

#include "App/Shell/UiLanguage.h"
#include "Core/Export/Runs/BulkReports.h"
#include "Core/Export/Runs/ExportRecords.h"
#include "Core/Export/Runs/ReportPages.h"
#include "Core/Platform/ReadableNumbers.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
struct InterfaceNumbers : ::testing::Test
{
    // The translation is process-wide: every test leaves English behind.
    void TearDown() override { applyUiLanguage ("en", "en"); }
};

// "_" stands for the no-break space that French and Polish group with.
juce::String spaced (const char* text)
{
    // The tables hold Japanese and Polish letters, so the text has to be read as UTF-8. Every
    // underscore is replaced, so an expected text cannot contain a real one.
    return juce::String::fromUTF8 (text).replace ("_", juce::String::charToString ((juce::juce_wchar)0x00a0));
}
} // namespace

TEST_F (InterfaceNumbers, EachLanguageWritesNumbersInItsOwnForm)
{
    // Four and five digits have columns of their own because Spanish and Polish leave four digits
    // ungrouped: 1846, but 51.395 in Spanish. The same rule shows with decimals, where Spanish
    // writes 1234,50 and German 1.234,50.
    const struct
    {
        const char* language;
        const char* count4;
        const char* count5;
        const char* million;
        const char* fixed;
        const char* plain;
        const char* small;
        const char* size;
        const char* bigSize;
        const char* bytes;
    } cases[] = {
        {"en", "1,846", "51,395", "-1,234,567", "1,234.50", "12,345.678", "0.79", "365.8 KB", "3.0 GB", "512 bytes"},
        {"de", "1.846", "51.395", "-1.234.567", "1.234,50", "12.345,678", "0,79", "365,8 KB", "3,0 GB", "512 Bytes"},
        {"es", "1846", "51.395", "-1.234.567", "1234,50", "12.345,678", "0,79", "365,8 KB", "3,0 GB", "512 bytes"},
        {"fr", "1_846", "51_395", "-1_234_567", "1_234,50", "12_345,678", "0,79", "365,8 Ko", "3,0 Go", "512 octets"},
        {"it", "1.846", "51.395", "-1.234.567", "1.234,50", "12.345,678", "0,79", "365,8 KB", "3,0 GB", "512 byte"},
        {"nl", "1.846", "51.395", "-1.234.567", "1.234,50", "12.345,678", "0,79", "365,8 KB", "3,0 GB", "512 bytes"},
        {"pl", "1846", "51_395", "-1_234_567", "1234,50", "12_345,678", "0,79", "365,8 KB", "3,0 GB", "512 B"},
        {"ja", "1,846", "51,395", "-1,234,567", "1,234.50", "12,345.678", "0.79", "365.8 KB", "3.0 GB", "512 バイト"},
    };
    for (const auto& c : cases)
    {
        applyUiLanguage (c.language, "en");
        EXPECT_EQ (interfaceCountText (1846), spaced (c.count4)) << c.language;
        EXPECT_EQ (interfaceCountText (51395), spaced (c.count5)) << c.language;
        EXPECT_EQ (interfaceCountText (-1234567), spaced (c.million)) << c.language;
        EXPECT_EQ (interfaceCountText (512), "512") << c.language;
        // The fixed form fills up to the number of decimals asked for, so 1234.5 ends in 50.
        EXPECT_EQ (interfaceFixedText (1234.5, 2), spaced (c.fixed)) << c.language;
        // Takes a number that is already written as text and changes only its marks, so all three
        // decimals stay.
        EXPECT_EQ (interfaceNumberOf ("12345.678"), spaced (c.plain)) << c.language;
        EXPECT_EQ (interfaceNumberText (0.7912, 2), spaced (c.small)) << c.language;
        // Sizes divide by 1024: 374579 / 1024 is about 365.8, and 3221225472 is exactly 3 * 1024 *
        // 1024 * 1024. Below 1024 the size is given in bytes, without a decimal.
        EXPECT_EQ (interfaceSizeText (374579), spaced (c.size)) << c.language;
        EXPECT_EQ (interfaceSizeText (3221225472LL), spaced (c.bigSize)) << c.language;
        EXPECT_EQ (interfaceSizeText (512), spaced (c.bytes)) << c.language;
        // Texts that are no plain numbers stay as they are.
        EXPECT_EQ (interfaceNumberOf ("-3.5e2"), "-3.5e2") << c.language;
        EXPECT_EQ (interfaceNumberOf ("120 BPM"), "120 BPM") << c.language;
    }
}
TEST_F (InterfaceNumbers, TheCoresTextsForPeopleTakeTheNumbersOfTheLanguage)
{
    // The languages cover the different groupings, and French also puts the noun between the two
    // numbers, so the sentence has to come from the translation and cannot be pieced together in a
    // fixed order.
    const struct
    {
        const char* language;
        const char* count;
        const char* fixed;
        const char* progress;
    } cases[] = {
        {"en", "1,007", "0.79", "1,007 of 1,846 samples"},
        {"de", "1.007", "0,79", "1.007 von 1.846 Samples"},
        {"fr", "1_007", "0,79", "1_007 samples sur 1_846"},
        {"pl", "1007", "0,79", "1007 z 1846 sampli"},
    };
    sarnikExportRun::ExportProgress progress;
    progress.samplesDone = 1007;
    progress.samplesTotal = 1846;
    BulkExportTally tally;
    tally.projects = 51395;
    for (const auto& c : cases)
    {
        // Setting the interface language is all that happens before the core's functions are
        // called; they get no language of their own and must follow this one.
        applyUiLanguage (c.language, "en");
        EXPECT_EQ (readableCount (1007), spaced (c.count)) << c.language;
        EXPECT_EQ (readableFixed (0.7912, 2), spaced (c.fixed)) << c.language;
        EXPECT_EQ (exportStepDetail (progress, 1), spaced (c.progress)) << c.language;

        // The report is written with the language's numbers, and its page reads them back.
        const auto report = bulkExportReportText (tally, false, {});
        // The expected line is built from the translated template, so the label and the number are
        // both checked in the language in use.
        const auto projects = juce::translate ("Projects: COUNT").replace ("COUNT", interfaceCountText (51395));
        // The line feed after the number makes the match end with it; a longer number or a
        // trailing word would not pass.
        EXPECT_TRUE (report.contains (projects + "\n")) << c.language << "\n" << report;
        // The page is made from the report's text, so it has to recognise a number with the marks
        // of the language: the German 51.395 is a count of thousands here, not a decimal fraction.
        const auto page = exportReportToHtml (report, "s", c.language);
        EXPECT_TRUE (page.contains ("<div class=\"n\">" + interfaceCountText (51395) + "</div>")) << c.language;
    }
}

TEST_F (InterfaceNumbers, CountsTakeThePluralFormOfTheLanguage)
{
    applyUiLanguage ("pl", "en");
    // The translation is fetched once, after the switch to Polish. It carries the plural forms in
    // one text, and the count picks among them.
    const auto projects = TRANS ("COUNT projects");
    // Polish uses the first form for exactly 1, the second for numbers ending in 2 to 4 except 12
    // to 14, and the third for the rest. So 22 and 104 take the second form, while 21, 12 and 112
    // take the third.
    const struct
    {
        std::int64_t count;
        const char* polish;
    } cases[] = {
        {1, "1 projekt"},        {2, "2 projekty"},           {4, "4 projekty"},          {5, "5 projektów"},
        {0, "0 projektów"},      {11, "11 projektów"},        {12, "12 projektów"},       {14, "14 projektów"},
        {21, "21 projektów"},    {22, "22 projekty"},         {104, "104 projekty"},      {112, "112 projektów"},
        {1002, "1002 projekty"}, {12345, "12_345 projektów"}, {22222, "22_222 projekty"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (interfaceCountedText (projects, c.count), spaced (c.polish)) << c.count;

    // A language of two forms takes the last form of a text that gives several.
    applyUiLanguage ("de", "en");
    // The count 2 would pick b if forms were taken by position; with two forms, everything that is
    // not singular goes to the last one.
    EXPECT_EQ (interfaceCountedText ("a COUNT|b COUNT|c COUNT", 2), "c 2");
    EXPECT_EQ (interfaceCountedText (TRANS ("COUNT projects"), 2345), "2.345 Projekte");
}
} // namespace sarnik
