/*
 * Checks how the folders of Ableton's User Library and Core Library are found from the creator
 * text of a set. The creator yields a major version; that version selects a preference folder,
 * whose Library.cfg names the User Library, and an installation folder, which holds the Core
 * Library. Most tests build both roots in a temporary folder and pass them in, so the result does
 * not depend on what is installed on the machine. Whatever cannot be determined is expected as an
 * empty string, and found paths use forward slashes.
 */
#include "Core/Readers/Ableton/AbletonLibraryFolders.h"

#include "Support/TestSupport.h"

#include <gtest/gtest.h>

using sarnik::AbletonSystemFolders;

namespace
{
// Project path and project name are separate values in the file, and the reader joins them:
// "D:\Music\Ableton" with the default name is expected as "D:/Music/Ableton/User Library".
juce::String libraryCfg (const juce::String& projectPath, const juce::String& projectName = "User Library")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Ableton><ContentLibrary><UserLibrary><LibraryProject>"
           "<ProjectName Value=\"" +
           projectName + "\"/><ProjectPath Value=\"" + projectPath +
           "\"/></LibraryProject></UserLibrary></ContentLibrary></Ableton>\n";
}

// Fake preference and installation roots in a temporary folder.
struct FakeAbleton
{
    FakeAbleton() { folders = {temp.file ("Preferences/Ableton"), temp.file ("Installed")}; }

    // The parent folders have to exist before the text is written, so a nested path such as "Live
    // 12.1/Preferences/Library.cfg" needs no further setup in a test.
    void cfg (const juce::String& relativePath, const juce::String& content)
    {
        auto file = folders.preferencesRoot.getChildFile (relativePath);
        file.getParentDirectory().createDirectory();
        file.replaceWithText (content);
    }

    // Creates missing parents as well and returns the innermost folder, so that a test can compare
    // it with the path found.
    juce::File installation (const juce::String& relativePath)
    {
        auto folder = folders.installationRoot.getChildFile (relativePath);
        folder.createDirectory();
        return folder;
    }

    sarnik::test::TempFolder temp;
    AbletonSystemFolders folders;
};

// Brings native paths into the form the library functions return; on Windows the separators would
// otherwise differ.
std::string slash (const juce::File& file)
{
    return file.getFullPathName().replaceCharacter ('\\', '/').toStdString();
}
} // namespace

TEST (AbletonLibraryFolders, TheNewestPreferenceFolderOfTheMajorVersionIsRead)
{
    FakeAbleton live;
    live.cfg ("Live 12.0.1/Library.cfg", libraryCfg ("D:\\Old"));
    live.cfg ("Live 12.1.5/Library.cfg", libraryCfg ("D:\\Music\\Ableton"));
    // The highest version of the five, but its folder holds no Library.cfg, so the search has to
    // pass over it and settle on 12.1.5.
    live.cfg ("Live 12.1.10b/Preferences/Other.cfg", libraryCfg ("D:\\Not a cfg"));
    live.cfg ("Live 11.3.4/Library.cfg", libraryCfg ("D:\\Eleven"));
    live.cfg ("Live 13.0/Library.cfg", libraryCfg ("D:\\Thirteen"));

    const auto libraries = sarnik::libraryFoldersForCreator ("Ableton Live 12.1.5", live.folders);
    EXPECT_EQ (libraries.userLibrary, "D:/Music/Ableton/User Library");
    // No installation folder was created, and that must not stop the User Library from being
    // found.
    EXPECT_EQ (libraries.coreLibrary, "");
    // Only the major version of the creator counts: 11.2 is answered from the folder of 11.3.4.
    EXPECT_EQ (sarnik::libraryFoldersForCreator ("Ableton Live 11.2 Suite", live.folders).userLibrary,
               "D:/Eleven/User Library");
}

TEST (AbletonLibraryFolders, PreferencesSubfolderAndNameCaseAreAccepted)
{
    FakeAbleton live;
    live.cfg ("Live 12.0/Library.cfg", libraryCfg ("C:\\Zero"));
    // A network path that already ends in a separator: the name is appended without doubling it.
    // The file lies one level deeper than that of 12.0, and the higher version still wins.
    live.cfg ("Live 12.1/Preferences/Library.cfg", libraryCfg ("\\\\server\\share\\", "Lib"));
    EXPECT_EQ (sarnik::libraryFoldersForCreator ("Ableton Live 12.1.5", live.folders).userLibrary,
               "//server/share/Lib");
    EXPECT_EQ (sarnik::findLibraryCfg (live.folders.preferencesRoot, "12"),
               live.folders.preferencesRoot.getChildFile ("Live 12.1/Preferences/Library.cfg"));

    // A fresh root, so the lower-case folder is the only candidate.
    FakeAbleton lowerCase;
    lowerCase.cfg ("live 12.2/Library.cfg", libraryCfg ("C:\\Lower"));
    EXPECT_EQ (sarnik::libraryFoldersForCreator ("Ableton Live 12.2", lowerCase.folders).userLibrary,
               "C:/Lower/User Library");
}

TEST (AbletonLibraryFolders, UnusableLibraryCfgGivesNoUserLibrary)
{
    sarnik::test::TempFolder temp;
    // Each call overwrites the same file, so the checks below do not influence one another.
    auto read = [&temp] (const juce::String& content)
    {
        const auto file = temp.file ("Library.cfg");
        file.replaceWithText (content);
        return sarnik::readUserLibraryPath (file);
    };
    // A relative project path is refused, because nothing says what it would be relative to. The
    // next checks cover an empty project name, a missing LibraryProject and XML that breaks off.
    EXPECT_EQ (read (libraryCfg ("Music\\Ableton")), "");
    EXPECT_EQ (read (libraryCfg ("D:\\Music", "")), "");
    EXPECT_EQ (read ("<Ableton><ContentLibrary><UserLibrary/></ContentLibrary></Ableton>"), "");
    EXPECT_EQ (read ("<Ableton><ContentLib"), "");
    // A bare drive letter counts as an absolute path and gets its separator when the name is
    // joined on.
    EXPECT_EQ (read (libraryCfg ("E:", "Lib")), "E:/Lib");
    EXPECT_EQ (sarnik::readUserLibraryPath (temp.file ("missing.cfg")), "");
}

TEST (AbletonLibraryFolders, CoreLibraryOnlyFromOneInstallation)
{
    FakeAbleton live;
    const auto suite = live.installation ("Live 12 Suite/Resources/Core Library");
    // Matches the major version but has no Core Library below Resources, so it does not compete
    // with the Suite folder.
    live.installation ("Live 12 Lite/Resources");
    live.installation ("Live 11 Suite/Resources/Core Library");
    EXPECT_EQ (sarnik::libraryFoldersForCreator ("Ableton Live 12.0", live.folders).coreLibrary, slash (suite));

    // Now two installations of version 12 qualify. Neither is preferred, so the answer becomes
    // empty rather than a guess.
    live.installation ("Live 12 Standard/Resources/Core Library");
    EXPECT_EQ (sarnik::findCoreLibrary (live.folders.installationRoot, "12"), "");

    FakeAbleton mac;
    // In a macOS bundle the library lies below Contents/App-Resources instead of Resources, and
    // the folder name starts with "Ableton".
    const auto bundle = mac.installation ("Ableton Live 12 Suite.app/Contents/App-Resources/Core Library");
    mac.installation ("Ableton Live 12 Trial.app/Contents");
    EXPECT_EQ (sarnik::findCoreLibrary (mac.folders.installationRoot, "12"), slash (bundle));
}

TEST (AbletonLibraryFolders, CreatorWithoutAMajorVersionFindsNothing)
{
    FakeAbleton live;
    live.cfg ("Live 12.1/Library.cfg", libraryCfg ("D:\\Music"));
    live.installation ("Live 12 Suite/Resources/Core Library");
    // The number has to follow "Ableton Live" directly: "Ableton Live Suite 12" is refused
    // although folders for version 12 exist.
    for (const char* creator : {"Ableton Live", "Ableton Live Suite 12", "Bitwig Studio 5", ""})
    {
        const auto libraries = sarnik::libraryFoldersForCreator (creator, live.folders);
        EXPECT_TRUE (libraries.userLibrary.empty() && libraries.coreLibrary.empty()) << creator;
        // This function takes no roots, so the check has to hold whatever is installed on the
        // machine that runs it.
        EXPECT_TRUE (sarnik::findAbletonLibraryFolders (creator).userLibrary.empty());
    }
    EXPECT_EQ (sarnik::abletonMajorVersion ("Ableton Live 11.3.4"), "11");

    // Roots that are not there must lead to empty results, not to an error.
    const AbletonSystemFolders nowhere{juce::File ("/proc/1/no-ableton"), juce::File ("/proc/1/no-live")};
    const auto libraries = sarnik::libraryFoldersForCreator ("Ableton Live 12.1", nowhere);
    EXPECT_TRUE (libraries.userLibrary.empty() && libraries.coreLibrary.empty());
}

TEST (AbletonLibraryFolders, FolderVersions)
{
    // A trailing letter is dropped, as in 11.2b. An unreadable middle part becomes 0 instead of
    // vanishing, so in 12.x.7 the 7 keeps its third place. A name without a version gives an empty
    // list.
    EXPECT_EQ (sarnik::liveFolderVersion ("Live 11.3.4"), (std::vector<int>{11, 3, 4}));
    EXPECT_EQ (sarnik::liveFolderVersion ("Live 11.2b"), (std::vector<int>{11, 2}));
    EXPECT_EQ (sarnik::liveFolderVersion ("Live 12.x.7"), (std::vector<int>{12, 0, 7}));
    EXPECT_EQ (sarnik::liveFolderVersion ("Other"), (std::vector<int>{}));
}

TEST (AbletonLibraryFolders, NewerVersionsCompareByNumber)
{
    FakeAbleton live;
    live.cfg ("Live 12.10/Library.cfg", libraryCfg ("D:\\Ten"));
    live.cfg ("Live 12.9/Library.cfg", libraryCfg ("D:\\Nine"));
    live.cfg ("Live 12.9.1/Library.cfg", libraryCfg ("D:\\NineOne"));
    // As text "12.10" would sort before "12.9"; as numbers 10 beats 9. The extra part of 12.9.1
    // does not help it, since the second number already decides. The creator's own 12.9 does not
    // make that folder preferred.
    EXPECT_EQ (sarnik::libraryFoldersForCreator ("Ableton Live 12.9", live.folders).userLibrary, "D:/Ten/User Library");
}

TEST (AbletonLibraryFolders, SystemFoldersAreWhereLiveKeepsThem)
{
    const auto folders = sarnik::abletonSystemFolders();
#if JUCE_MAC
    // Compares just the end of the path, since the home folder in front of it differs between
    // machines.
    EXPECT_TRUE (folders.preferencesRoot.getFullPathName().endsWith ("/Library/Preferences/Ableton"));
    EXPECT_EQ (folders.installationRoot, juce::File ("/Applications"));
#else
    EXPECT_EQ (folders.preferencesRoot,
               juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Ableton"));
    EXPECT_EQ (folders.installationRoot,
               juce::File::getSpecialLocation (juce::File::commonApplicationDataDirectory).getChildFile ("Ableton"));
#endif
}
