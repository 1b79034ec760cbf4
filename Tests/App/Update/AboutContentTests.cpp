// The about card's content: the version and build lines, and where the manual,
// the changelog and the download open, over the recording shell and a folder
// standing in for the program's.

#include "App/Update/AboutContent.h"

#include "Support/TestSupport.h"

#include <gtest/gtest.h>

namespace sarnik
{
TEST (AboutContent, TheLinesNameTheBuild)
{
    EXPECT_EQ (aboutVersionLine(), "Version 1.4.2 (c3cdb187+)");
    EXPECT_EQ (aboutBuildLine(), "Built 2026-12-11");
}

TEST (AboutContent, DocumentsOpenFromBesideTheProgramElseFromTheDownloadFolder)
{
    test::TempFolder program;
    const auto addresses = composeServiceAddresses ("https://downloads.example.invalid/sarnik", {}, {});
    const struct
    {
        const char* name;
        bool shipped;
        bool openFails;
        bool newer;
        const char* what;
        const char* argument;
    } cases[] = {
        {"manual", false, false, false, "url", "https://downloads.example.invalid/sarnik/Sarnik_Manual.pdf"},
        {"manual", true, false, false, "open", "Sarnik_Manual.pdf"},
        {"manual", true, true, false, "url", "https://downloads.example.invalid/sarnik/Sarnik_Manual.pdf"},
        {"changelog", true, false, false, "open", "changelog.txt"},
        {"changelog", true, false, true, "url", "https://downloads.example.invalid/sarnik/changelog.txt"},
        {"changelog", false, false, false, "url", "https://downloads.example.invalid/sarnik/changelog.txt"},
    };
    for (const auto& c : cases)
    {
        const juce::String file = juce::String (c.name) == "manual" ? "Sarnik_Manual.pdf" : "changelog.txt";
        program.file (file).deleteFile();
        if (c.shipped)
            program.file (file).replaceWithText ("x");
        RecordingPlatformShell shell;
        if (c.openFails)
            shell.failWith ("no viewer");
        if (juce::String (c.name) == "manual")
            openManual (shell, program.folder, addresses);
        else
            openChangelog (shell, program.folder, addresses, c.newer);
        ASSERT_FALSE (shell.calls.empty()) << c.name;
        const auto& last = shell.calls.back();
        EXPECT_EQ (last.what, c.what) << c.name << " " << c.shipped << c.openFails << c.newer;
        EXPECT_TRUE (last.argument.endsWith (c.argument)) << last.argument;
    }

    RecordingPlatformShell shell;
    openDownloadPage (shell, addresses);
    ASSERT_EQ (shell.calls.size(), 1u);
    EXPECT_EQ (shell.calls[0].argument, addresses.download);
}
} // namespace sarnik
