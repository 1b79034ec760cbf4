// Safe file names and copies into a folder that never replace what is there.

#include "Core/Export/SavedFiles.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

namespace sarnik
{
TEST (SavedFiles, NamesBecomeSafeOnEverySystem)
{
    const struct
    {
        juce::String in, out;
    } cases[] = {
        {"a:b?.mid", "a_b_.mid"},
        {"Song. . .", "Song"},
        {"...", "Untitled"},
        {"", "Untitled"},
        {"con.mid", "_con.mid"},
        {"LPT9", "_LPT9"},
        {"com0.wav", "com0.wav"},
        {"Console.mid", "Console.mid"},
        {"tab\there<>|*\"\\/", "tab_here_______"},
        {juce::String::repeatedString ("x", 178) + ".mid", juce::String::repeatedString ("x", 178) + ".m"},
        {juce::String::fromUTF8 ("Kl\xc3\xa4nge.wav"), juce::String::fromUTF8 ("Kl\xc3\xa4nge.wav")},
    };
    for (const auto& c : cases)
        EXPECT_EQ (safeSaveFileName (c.in), c.out) << c.in;
}

TEST (SavedFiles, CopiesAreNumberedPastNamesInTheFolderAndMissingSourcesAreListed)
{
    test::TempFolder temp;
    const auto sources = temp.file ("sources");
    const auto folder = temp.file ("out");
    folder.createDirectory();
    ASSERT_TRUE (folder.getChildFile ("beat.WAV").replaceWithText ("already there"));
    const auto beat = sources.getChildFile ("Beat.wav");
    const auto hidden = sources.getChildFile (".hidden");
    sources.createDirectory();
    ASSERT_TRUE (beat.replaceWithText ("beat"));
    ASSERT_TRUE (hidden.replaceWithText ("hidden"));

    const auto report = copyFilesToFolder ({{beat, {}},
                                            {sources.getChildFile ("gone.wav"), "gone.wav"},
                                            {beat, "Beat.wav"},
                                            {hidden, {}},
                                            {hidden, {}},
                                            {beat, "a:b?.wav"}},
                                           folder);
    EXPECT_EQ (report.saved, 5);
    EXPECT_EQ (report.failed, 1);
    EXPECT_EQ (report.total, 6);
    EXPECT_EQ (report.message, "the source file is missing");
    ASSERT_EQ (report.failures.size(), 1u);
    EXPECT_EQ (report.failures[0].first, "gone.wav");
    EXPECT_EQ (report.firstFile, folder.getChildFile ("Beat 2.wav"));
    EXPECT_EQ (folder.getChildFile ("beat.WAV").loadFileAsString(), "already there");
    for (const auto* name : {"Beat 2.wav", "Beat 3.wav", ".hidden", ".hidden 2", "a_b_.wav"})
        EXPECT_TRUE (folder.getChildFile (name).existsAsFile()) << name;
}

TEST (SavedFiles, ADestinationThatCannotTakeTheFileFailsAndKeepsWhatIsThere)
{
    test::TempFolder temp;
    const auto source = temp.file ("Kick.wav");
    ASSERT_TRUE (source.replaceWithText ("kick"));

    const auto missing = copyFilesToFolder ({{source, {}}}, temp.file ("no such folder"));
    EXPECT_EQ (missing.saved, 0);
    EXPECT_EQ (missing.failed, 1);
    EXPECT_EQ (missing.message, "the file could not be copied");
    EXPECT_FALSE (temp.file ("no such folder").exists());

    // A file where the folder should be, and a folder where the file would go.
    const auto notAFolder = temp.file ("plain.txt");
    ASSERT_TRUE (notAFolder.replaceWithText ("text"));
    EXPECT_EQ (copyFilesToFolder ({{source, {}}}, notAFolder).failed, 1);
    EXPECT_EQ (notAFolder.loadFileAsString(), "text");

    const auto folder = temp.file ("out");
    ASSERT_TRUE (folder.getChildFile ("Snare.wav").createDirectory());
    ASSERT_TRUE (folder.getChildFile ("Snare.wav/inside.txt").replaceWithText ("kept"));
    const auto report = copyFilesToFolder ({{source, "Snare.wav"}, {source, {}}}, folder);
    EXPECT_EQ (report.saved, 1);
    EXPECT_EQ (report.failed, 1);
    ASSERT_EQ (report.failures.size(), 1u);
    EXPECT_EQ (report.failures[0].first, "Snare.wav");
    EXPECT_EQ (report.firstFile, folder.getChildFile ("Kick.wav"));
    EXPECT_EQ (folder.getChildFile ("Snare.wav/inside.txt").loadFileAsString(), "kept");
}
} // namespace sarnik
