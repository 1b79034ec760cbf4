#include "Core/Platform/BuildInfo.h"
#include "Core/Platform/SarnikLog.h"

#include <gtest/gtest.h>

namespace
{
juce::StringArray readLines (const juce::File& file)
{
    // Every line ends with CR LF; keep the CR on each line to check it.
    juce::StringArray lines;
    lines.addTokens (file.loadFileAsString(), "\n", "");
    if (lines.size() > 0 && lines[lines.size() - 1].isEmpty())
        lines.remove (lines.size() - 1);
    return lines;
}

struct TempFolder
{
    juce::File folder = juce::File::createTempFile ("sarnik-log");
    TempFolder() { folder.createDirectory(); }
    ~TempFolder() { folder.deleteRecursively(); }
};
} // namespace

TEST (SarnikLog, buildInfoNamesVersionCommitAndDate)
{
    EXPECT_EQ (sarnik::buildInfoText(), juce::String ("1.4.2 (c3cdb187+, 2026-12-11)"));
}

TEST (SarnikLog, headerAndMessageLinesHaveTheirTimeForms)
{
    const juce::Time evening (2026, 11, 17, 21, 5, 7, 0, true);
    EXPECT_TRUE (SarnikLog::headerLine (evening).endsWith (" | 17 Dec 2026 9:05:07pm"));
    EXPECT_TRUE (SarnikLog::headerLine (evening).startsWith ("---- Sarnik 1.4.2 (c3cdb187+, 2026-12-11) | "));

    const juce::Time morning (2026, 11, 17, 9, 5, 7, 0, true);
    EXPECT_EQ (SarnikLog::messageLines (morning, "Start | log open"), juce::String ("9:05:07 Start | log open\r\n"));
    EXPECT_EQ (SarnikLog::messageLines (evening, "a\nb"), juce::String ("21:05:07 a\r\nb\r\n"));
}

TEST (SarnikLog, freshFileStartsWithHeaderThenLogOpen)
{
    TempFolder temp;
    {
        SarnikLog log (temp.folder);
        log.logMessage ("Database | open");
    }
    const auto lines = readLines (temp.folder.getChildFile ("logs/sarnik.log"));
    ASSERT_EQ (lines.size(), 4);
    EXPECT_TRUE (lines[0].startsWith ("---- Sarnik "));
    EXPECT_TRUE (lines[1].endsWith (" Start | log open\r"));
    EXPECT_TRUE (lines[2].endsWith (" Database | open\r"));
    EXPECT_TRUE (lines[3].endsWith (" ---- end of session\r"));
}

TEST (SarnikLog, fileAboveTenMebibytesStartsAgainWithHeader)
{
    TempFolder temp;
    SarnikLog log (temp.folder);
    const auto file = log.getLogFile();

    // Exactly the limit is kept and appended to.
    file.deleteFile();
    {
        juce::FileOutputStream out (file);
        juce::MemoryBlock block ((size_t) SarnikLog::maximumFileSize, true);
        out.write (block.getData(), block.getSize());
    }
    log.logMessage ("kept");
    EXPECT_GT (file.getSize(), SarnikLog::maximumFileSize);

    // Now above the limit: the next message deletes the file first.
    log.logMessage ("restart");
    const auto lines = readLines (file);
    ASSERT_EQ (lines.size(), 2);
    EXPECT_TRUE (lines[0].startsWith ("---- Sarnik "));
    EXPECT_TRUE (lines[1].endsWith (" restart\r"));
}
