// Plugin lists leaving the program: the save chooser starts in the folder of the
// last saved list (else Downloads), a cancel changes nothing, the text is written
// with CR LF line ends, and pages take a name no earlier page has.

#include "App/PluginLists/PluginReportFiles.h"

#include "App/Service/DownloadsFolder.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
using namespace sarnik;

// Settings kept in memory. The write counter reveals a write even when it would store the value
// already there, which comparing values could not show. A key never written reads as an empty
// string.
struct MapSettings final : SettingsStore
{
    std::map<juce::String, juce::String> values;
    int writes = 0;
    juce::String read (const juce::String& key) override { return values[key]; }
    void write (const juce::String& key, const juce::String& value) override
    {
        values[key] = value;
        ++writes;
    }
};

/** Saves as the plugin lists do: the folder kept while the owner lives. */
void save (RecordingPlatformShell& shell, MapSettings& settings, const juce::String& text, bool ownerAlive = true)
{
    // The callback receives the chosen folder and decides whether the save goes ahead.
    saveReportText (shell, pluginReportStartFolder (settings), "Save as text file...", "Projects with Diva.txt", text,
                    [&settings, ownerAlive] (const juce::File& folder)
                    {
                        // Returning false drops the save: neither the setting nor the file may
                        // change once the owner is gone.
                        if (!ownerAlive)
                            return false;
                        settings.write (pluginReportFolderKey, folder.getFullPathName());
                        return true;
                    });
}
} // namespace

TEST (PluginReportFiles, theStartFolderIsTheLastSavedOneWhileItExists)
{
    test::TempFolder temp;
    const auto existing = temp.file ("reports");
    ASSERT_TRUE (existing.createDirectory());
    // Just an existing directory is taken over. A missing folder, a plain file, an empty setting
    // and a relative path each lead back to Downloads.
    const struct
    {
        juce::String stored;
        juce::File expected;
    } cases[] = {
        {existing.getFullPathName(), existing},
        {temp.file ("gone").getFullPathName(), downloadsFolder()},
        {temp.file ("a-file.txt").getFullPathName(), downloadsFolder()},
        {"", downloadsFolder()},
        {"relative/folder", downloadsFolder()},
    };
    // Must exist before the loop runs, or the third row would repeat the missing folder instead of
    // testing a file in a folder's place.
    ASSERT_TRUE (temp.file ("a-file.txt").create());
    for (const auto& c : cases)
    {
        MapSettings settings;
        settings.values[pluginReportFolderKey] = c.stored;
        EXPECT_EQ (pluginReportStartFolder (settings), c.expected) << c.stored;
    }
}

TEST (PluginReportFiles, aSaveWritesCrLfAndTheNextStartsInItsFolder)
{
    test::TempFolder temp;
    RecordingPlatformShell shell;
    MapSettings settings;
    const auto first = temp.file ("one/list.txt");
    ASSERT_TRUE (first.getParentDirectory().createDirectory());
    shell.scriptChooser ({first});
    // Mixes the three kinds of line end. Each becomes one CR LF, and the pair already present
    // after "u-he" is not doubled.
    save (shell, settings, "Plugin: Diva\nMaker: u-he\r\nTracks: 3\r");
    // Nothing is stored yet, so the first proposal is the given name in Downloads.
    EXPECT_EQ (shell.lastProposal, downloadsFolder().getChildFile ("Projects with Diva.txt"));
    juce::MemoryBlock bytes;
    ASSERT_TRUE (first.loadFileAsData (bytes));
    EXPECT_EQ (bytes.toString(), "Plugin: Diva\r\nMaker: u-he\r\nTracks: 3\r\n") << "no signature, CR LF only";
    EXPECT_EQ (settings.values[pluginReportFolderKey], first.getParentDirectory().getFullPathName());

    // The next chooser starts there; saving over the file replaces it.
    shell.scriptChooser ({first});
    // The new text is shorter than the old one, so any remainder of the earlier content would show
    // in the comparison.
    save (shell, settings, "short");
    EXPECT_EQ (shell.lastProposal, first.getParentDirectory().getChildFile ("Projects with Diva.txt"));
    EXPECT_EQ (first.loadFileAsString(), "short");

    // A cancel, and an answer after the owner has gone, change nothing.
    const int writes = settings.writes;
    // An empty answer means the user cancelled. The second save below does get a file, but its
    // owner is gone.
    shell.scriptChooser ({});
    save (shell, settings, "cancelled");
    shell.scriptChooser ({first});
    save (shell, settings, "too late", false);
    EXPECT_EQ (settings.writes, writes);
    EXPECT_EQ (first.loadFileAsString(), "short");
}

TEST (PluginReportFiles, pagesTakeTheFirstFreeName)
{
    test::TempFolder temp;
    // Numbering starts at 2. The separator is used just when it is asked for and the base ends in
    // a digit: "Mix 7" would otherwise become "Mix 72", while "Sarnik plugin list" needs none.
    const struct
    {
        juce::String base;
        bool digitSeparator;
        juce::StringArray names;
    } cases[] = {
        {"Sarnik plugin list", true, {"Sarnik plugin list.html", "Sarnik plugin list2.html", "Sarnik plugin list3.html"}},
        {"Mix 7", true, {"Mix 7.html", "Mix 7_2.html"}},
        {"Mix 7 projects", false, {"Mix 7 projects.html", "Mix 7 projects2.html"}},
        {"~home", false, {"~home.html", "~home2.html"}},
    };
    for (const auto& c : cases)
    {
        for (const auto& name : c.names)
        {
            const auto file = freeReportFile (temp.folder, c.base, ".html", c.digitSeparator);
            // The path is joined as text because getChildFile can take a name that starts with a
            // tilde for an absolute path.
            EXPECT_EQ (file, juce::File (temp.folder.getFullPathName() + "/" + name)) << c.base;
            // Finding a free name does not reserve it. Writing the file does, and without this
            // step the next round would get the same name again.
            EXPECT_TRUE (writeReportFile (file, "<!doctype html>"));
        }
    }
}

TEST (PluginReportFiles, aPageIsWrittenWithCrLfUnderAFreeNameOrNotAtAll)
{
    test::TempFolder temp;
    test::LogCapture log;
    const auto folder = temp.file ("Sarnik");
    const auto first = writeReportPage (folder, "Sarnik plugin list", true, "<p>\n</p>");
    EXPECT_EQ (first.getFileName(), "Sarnik plugin list.html") << "the folder is made";
    EXPECT_EQ (first.loadFileAsString(), "<p>\r\n</p>");
    EXPECT_EQ (writeReportPage (folder, "Sarnik plugin list", true, "x").getFileName(), "Sarnik plugin list2.html");

    // A folder that cannot be made: logged, and no file.
    ASSERT_TRUE (temp.file ("plain").create());
    // "plain" is a file, so no folder can be made below it. The caller supplies the line to log,
    // and the empty juce::File is the sign of failure.
    EXPECT_EQ (writeReportPage (temp.file ("plain/Sarnik"), "Sarnik plugin list", true, "x",
                                "Plugin list export | could not create temporary folder"),
               juce::File());
    EXPECT_TRUE (log.all().contains ("Plugin list export | could not create temporary folder"));
}
