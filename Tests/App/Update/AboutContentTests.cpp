// The about card's content: the version and build lines, and where the manual,
// the changelog and the download open, over the recording shell and a folder
// standing in for the program's.

#include "App/Update/AboutContent.h"
#include "Core/Platform/BuildInfo.h"

#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <regex>

namespace sarnik
{
// The hash and the date change with the checkout, so where there is one just the form of the two
// lines is fixed. The number 1.4.2 is written out in both branches and has to follow a new program
// version.
TEST (AboutContent, TheLinesNameTheBuild)
{
    const auto version = aboutVersionLine().toStdString();
    const auto built = aboutBuildLine().toStdString();
    if (!builtFromGitCheckout())
    {
        EXPECT_EQ (version, "Version 1.4.2, not built from a git checkout");
        EXPECT_EQ (built, "");
        return;
    }
    // The whole text must match: eight lowercase hex digits, then at most one plus sign. "Version
    // 1.4.2 (0a1b2c3d)" and "Version 1.4.2 (0a1b2c3d+)" pass, a ninth digit fails.
    EXPECT_TRUE (std::regex_match (version, std::regex (R"(Version 1\.4\.2 \([0-9a-f]{8}\+?\))"))) << version;
    EXPECT_TRUE (std::regex_match (built, std::regex (R"(Built [0-9]{4}-[0-9]{2}-[0-9]{2})"))) << built;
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
        // Compared as the end of the recorded argument, because the path of the temporary folder
        // is not known beforehand.
        const char* argument;
        /** Where the caller tells the user to look when nothing opened: "file" beside the program,
            "address" the download folder's, "" nothing to tell. */
        const char* left;
    } cases[] = {
        {"manual", false, false, false, "url", "https://downloads.example.invalid/sarnik/Sarnik_Manual.pdf", ""},
        {"manual", true, false, false, "open", "Sarnik_Manual.pdf", ""},
        {"manual", true, true, false, "url", "https://downloads.example.invalid/sarnik/Sarnik_Manual.pdf", "file"},
        {"manual", false, true, false, "url", "https://downloads.example.invalid/sarnik/Sarnik_Manual.pdf", "address"},
        {"changelog", true, false, false, "open", "changelog.txt", ""},
        {"changelog", true, false, true, "url", "https://downloads.example.invalid/sarnik/changelog.txt", ""},
        {"changelog", false, false, false, "url", "https://downloads.example.invalid/sarnik/changelog.txt", ""},
        {"changelog", true, true, true, "url", "https://downloads.example.invalid/sarnik/changelog.txt", "address"},
    };
    for (const auto& c : cases)
    {
        const bool manual = juce::String (c.name) == "manual";
        const juce::String file = manual ? "Sarnik_Manual.pdf" : "changelog.txt";
        // The folder is shared by the rows. Without this, the fourth row, a manual that was not
        // shipped, would find the file the third row wrote.
        program.file (file).deleteFile();
        if (c.shipped)
            program.file (file).replaceWithText ("x");
        RecordingPlatformShell shell;
        if (c.openFails)
            shell.failWith ("no viewer");
        const auto left = manual ? openManual (shell, program.folder, addresses)
                                 : openChangelog (shell, program.folder, addresses, c.newer);
        ASSERT_FALSE (shell.calls.empty()) << c.name;
        // The last call counts because a document that fails to open is followed by a second
        // attempt: the third row has its file beside the program and still ends with "url".
        const auto& last = shell.calls.back();
        EXPECT_EQ (last.what, c.what) << c.name << " " << c.shipped << c.openFails << c.newer;
        EXPECT_TRUE (last.argument.endsWith (c.argument)) << last.argument;
        const juce::String where (c.left);
        // In the last row a changelog lies beside the program, yet the address is expected back:
        // with newer set, the local file is no substitute for the one in the download folder.
        EXPECT_EQ (left, where == "file" ? program.file (file).getFullPathName() : where == "address" ? last.argument : juce::String())
            << c.name << " " << c.shipped << c.openFails << c.newer;
    }

    RecordingPlatformShell shell;
    // An empty text means the page opened. After failWith the same call hands back the address,
    // which notOpenedText then puts into the sentence for the user.
    EXPECT_EQ (openDownloadPage (shell, addresses), "");
    ASSERT_EQ (shell.calls.size(), 1u);
    EXPECT_EQ (shell.calls[0].argument, addresses.download);
    shell.failWith ("xdg-open: No such file or directory");
    EXPECT_EQ (openDownloadPage (shell, addresses), addresses.download);
    EXPECT_EQ (notOpenedText (addresses.download), "The system could not open it. You find it here: " + addresses.download);
}
} // namespace sarnik
