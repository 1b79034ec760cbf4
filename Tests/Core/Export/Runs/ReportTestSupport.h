#pragma once

// What the report tests share: their golden files, kept beside the tests and
// compared whole, since the report format itself is what they test.

#include "Core/Export/Runs/ExportReport.h"

#include <juce_core/juce_core.h>

namespace sarnik
{

/** The stamp every report test writes with, so whole texts can be compared. */
inline const ReportStamp testReportStamp{"1.4.2 (c3cdb187+, 2026-12-11)", "Linux, 64 bit, x64",
                                         juce::Time (2026, 0, 2, 15, 4, 5)};

/** The report's lines without their line breaks. */
inline juce::StringArray reportLines (const juce::String& text)
{
    return juce::StringArray::fromLines (text.trimCharactersAtEnd ("\n"));
}

/** The lines after the first that equals heading; none when there is no such line. */
inline juce::StringArray reportLinesAfter (const juce::String& text, const juce::String& heading)
{
    auto lines = reportLines (text);
    const int at = lines.indexOf (heading);
    if (at < 0)
        return {};
    lines.removeRange (0, at + 1);
    return lines;
}

inline juce::String fileBytes (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block.toString();
}

/** Tests/Core/Export/Runs/golden/NAME in the source tree. */
inline juce::File reportGoldenFile (const char* name)
{
    return juce::File (SARNIK_TESTS_DIR).getChildFile ("Core/Export/Runs/golden").getChildFile (name);
}

/** The file's bytes as they are; setting SARNIK_WRITE_GOLDEN writes a missing golden file from actual first. */
inline juce::String goldenBytes (const char* name, const juce::String& actual)
{
    const auto file = reportGoldenFile (name);
    if (!file.existsAsFile() && juce::SystemStats::getEnvironmentVariable ("SARNIK_WRITE_GOLDEN", {}).isNotEmpty())
        file.replaceWithData (actual.toRawUTF8(), actual.getNumBytesAsUTF8());
    return fileBytes (file);
}

} // namespace sarnik
