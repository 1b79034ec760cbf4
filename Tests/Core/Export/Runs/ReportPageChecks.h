#pragma once

// What every report page test asks of a page: that an HTML parser reads it
// without a fault, and the page without its long style sheet for comparing
// whole against a kept copy.

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <optional>

namespace sarnik::test
{

/** The page with its style element replaced by "<style/>". */
inline juce::String pageWithoutStyle (const juce::String& page)
{
    const auto start = page.indexOf ("<style>");
    const auto end = page.indexOf ("</style>");
    if (start < 0 || end < start)
        return page;
    return page.substring (0, start) + "<style/>" + page.substring (end + 8);
}

inline juce::File goldenFile (const juce::String& name)
{
    return juce::File (SARNIK_TESTS_DIR).getChildFile ("Core/Export/Runs/golden").getChildFile (name);
}

/** The complaints of `xmllint --html --noout` about the page, one per line. This
    parser knows only the elements of HTML 4, so its notes that the newer ones the
    pages use (main, header, section, article, details, summary, svg) are unknown
    are not faults; everything else it says is. Unset when xmllint is missing. */
inline std::optional<juce::StringArray> htmlFaults (const juce::String& page)
{
    juce::ChildProcess probe;
    if (! probe.start ("xmllint --version", juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return std::nullopt;
    probe.readAllProcessOutput();
    if (probe.getExitCode() != 0)
        return std::nullopt;

    const auto file = juce::File::createTempFile (".html");
    file.replaceWithText (page, false, false, "\n");
    juce::ChildProcess lint;
    juce::StringArray command { "xmllint", "--html", "--noout" };
    command.add (file.getFullPathName());
    juce::StringArray faults;
    if (! lint.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
    {
        faults.add ("xmllint did not start");
        return faults;
    }
    const auto output = lint.readAllProcessOutput();
    if (lint.getExitCode() != 0)
        faults.add ("exit code " + juce::String (lint.getExitCode()));
    file.deleteFile();

    // "path" belongs to the svg mark.
    static const juce::StringArray newerElements { "main", "header", "section", "article", "details", "summary", "svg",
                                                   "path" };
    for (const auto& line : juce::StringArray::fromLines (output))
    {
        const auto at = line.indexOf ("parser error : ");
        if (at < 0)
            continue;
        const auto message = line.substring (at + 15).trim();
        const bool unknownNewer = message.startsWith ("Tag ") && message.endsWith (" invalid")
                                  && newerElements.contains (message.fromFirstOccurrenceOf ("Tag ", false, false)
                                                                 .upToFirstOccurrenceOf (" ", false, false));
        if (! unknownNewer)
            faults.add (message);
    }
    return faults;
}

#define EXPECT_PAGE_PARSES(page)                                                                  \
    do                                                                                            \
    {                                                                                             \
        if (const auto faults = ::sarnik::test::htmlFaults (page))                                \
        {                                                                                         \
            EXPECT_EQ (faults->joinIntoString ("\n"), "");                                        \
        }                                                                                         \
    } while (false)

/** Compares the page without its style sheet whole against the kept copy, which
    breaks the one-line page before each section, row and reason block to be readable. */
inline void expectGoldenPage (const juce::String& page, const juce::String& name)
{
    const auto golden = goldenFile (name);
    const auto actual = pageWithoutStyle (page).replace ("<section", "\n<section").replace ("<tr>", "\n<tr>")
                            .replace ("<details", "\n<details");
    ASSERT_TRUE (golden.existsAsFile()) << golden.getFullPathName() << "\n" << actual;
    EXPECT_EQ (actual, golden.loadFileAsString().trimEnd());
}

} // namespace sarnik::test
