// Safe file names and copies into a folder that never replace what is there.

#include "Core/Export/SavedFiles.h"
#include "Support/IrregularFiles.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

namespace sarnik
{
// Runs the naming and copying helpers against tables of names and real files in temporary folders.
// safeSaveFileName and shortenFileName work on text alone; copyFilesToFolder takes pairs of source
// and wanted name, and is judged both by its report and by what the folder holds afterwards. An
// empty wanted name stands for the source's own name. copyFilesToFolder goes on after a failed
// entry and counts it, while copyRegularFile handles one file and overwrites its target.
TEST (SavedFiles, NamesBecomeSafeOnEverySystem)
{
    // Reserved device names count in upper or lower case, but only as the whole stem: con.mid gets
    // an underscore, Console.mid does not. A name with nothing left after trailing dots and spaces
    // are dropped becomes Untitled. The long name has 178 + 4 = 182 characters and is cut to 180,
    // which takes the end of the extension too.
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
        {juce::String::fromUTF8 ("rtl\xe2\x80\xaegnp.exe\xe2\x81\xa9\xc2\x9b.wav"), "rtl_gnp.exe__.wav"},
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
    // Differs from Beat.wav only in case, so the first copy must treat the name as taken even on a
    // file system that would keep both.
    ASSERT_TRUE (folder.getChildFile ("beat.WAV").replaceWithText ("already there"));
    const auto beat = sources.getChildFile ("Beat.wav");
    const auto hidden = sources.getChildFile (".hidden");
    sources.createDirectory();
    ASSERT_TRUE (beat.replaceWithText ("beat"));
    ASSERT_TRUE (hidden.replaceWithText ("hidden"));

    // Entries are handled in order, and names given out earlier in the same call count as taken.
    // Beat.wav becomes Beat 2.wav, then Beat 3.wav. The leading dot of .hidden does not start an
    // extension, so its number goes at the very end.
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

    // The target folder has to exist beforehand; the copy fails rather than creating it.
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
    // A file of the same name leads to a numbered copy, but a folder of that name makes the entry
    // fail. The second entry is still copied, so firstFile is Kick.wav and not the first one asked
    // for.
    const auto report = copyFilesToFolder ({{source, "Snare.wav"}, {source, {}}}, folder);
    EXPECT_EQ (report.saved, 1);
    EXPECT_EQ (report.failed, 1);
    ASSERT_EQ (report.failures.size(), 1u);
    EXPECT_EQ (report.failures[0].first, "Snare.wav");
    EXPECT_EQ (report.firstFile, folder.getChildFile ("Kick.wav"));
    EXPECT_EQ (folder.getChildFile ("Snare.wav/inside.txt").loadFileAsString(), "kept");
}
TEST (SavedFiles, LongNamesAreCutAfterWholeCharacters)
{
    const auto umlaut = juce::String::fromUTF8 ("\xc3\xa4");
    // The limit is in UTF-8 bytes. An umlaut takes two, so a limit of 5 keeps two of them, 4
    // bytes, instead of splitting the third. Cutting "Song . x" at 6 leaves "Song .", whose end is
    // trimmed again. If not even the first character fits, the result is empty, with no Untitled
    // in its place.
    const struct
    {
        juce::String in;
        int bytes;
        juce::String out;
    } cases[] = {
        {"Song", 10, "Song"},
        {"Song", 4, "Song"},
        {"Songs", 4, "Song"},
        {"Song . x", 6, "Song"},
        {juce::String::repeatedString (umlaut, 10), 5, juce::String::repeatedString (umlaut, 2)},
        {"a" + juce::String::repeatedString (umlaut, 10), 4, "a" + umlaut},
        {juce::String::fromUTF8 ("\xf0\x9f\x8e\xb9 keys"), 3, ""},
    };
    for (const auto& c : cases)
    {
        const auto cut = shortenFileName (c.in, c.bytes);
        EXPECT_EQ (cut, c.out) << c.in << " in " << c.bytes;
        EXPECT_LE ((int) cut.getNumBytesAsUTF8(), c.bytes);
    }
}

TEST (SavedFiles, OnlyRegularFilesAreCopiedAndNothingIsLeftOfARefusal)
{
    test::TempFolder temp;
    const test::IrregularFiles irregular (temp.file ("in"));
    const auto kick = temp.file ("in/Kick.wav");
    ASSERT_TRUE (kick.replaceWithText ("kick"));
    const auto folder = temp.file ("out");
    ASSERT_TRUE (folder.createDirectory());

    std::vector<std::pair<juce::File, juce::String>> files;
    for (const auto& file : irregular.all())
        files.push_back ({file, {}});
    files.push_back ({temp.file ("in"), "folder.wav"});
    files.push_back ({kick, {}});
    SaveReport report;
    // Opening a FIFO for reading waits for a writer, so a copy that tried it could hang the whole
    // test run; hence the bounded call.
    ASSERT_TRUE (test::runBounded ([&] { report = copyFilesToFolder (files, folder); }, {irregular.fifo}));
    EXPECT_EQ (report.saved, 1);
    EXPECT_EQ (report.failed, 4);
    // Counts folders as well as files, so an empty or partial file left by a refused source would
    // show up here.
    EXPECT_EQ (folder.findChildFiles (juce::File::findFilesAndDirectories, false).size(), 1);
    EXPECT_EQ (folder.getChildFile ("Kick.wav").loadFileAsString(), "kick");

    // The copy replaces what the target held, byte for byte.
    const auto target = temp.file ("copy.wav");
    // Longer than the new content, so a copy that wrote over the start without shortening the file
    // would leave a visible tail.
    ASSERT_TRUE (target.replaceWithText ("a much longer text that was there before"));
    EXPECT_TRUE (copyRegularFile (kick, target));
    EXPECT_EQ (target.loadFileAsString(), "kick");
    // A refused source must be noticed before the target is touched, or the earlier content would
    // be lost.
    EXPECT_FALSE (copyRegularFile (irregular.device, target));
    EXPECT_EQ (target.loadFileAsString(), "kick");
}
} // namespace sarnik
