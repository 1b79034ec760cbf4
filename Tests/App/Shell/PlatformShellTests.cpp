// The platform shell: what it starts is an argument vector, so a file name is
// never read by a shell; what it accepts as an address; the relaunch command;
// and the recording shell's scripted choosers.

#include "App/Shell/PlatformShell.h"
#include "Core/Platform/ProcessSpawn.h"
#include "App/Shell/SingleInstance.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace sarnik
{
using test::TempFolder;

TEST (PlatformShell, AFileNameReachesTheOpenerAsOneArgumentAndRunsNothing)
{
    TempFolder folder;
    // A stand-in opener that writes each argument it gets on a line of its own.
    const auto opener = folder.file ("opener");
    const auto record = folder.file ("arguments.txt");
    // The script appends, so the three runs add to one record. The line ending is given because
    // JUCE would otherwise write carriage returns, and one after /bin/sh would keep the script
    // from starting.
    opener.replaceWithText ("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + record.getFullPathName() +
                                "'; done\n",
                            false, false, "\n");
    opener.setExecutePermission (true);

    // Should a shell read this name, the quote would end a quoted argument, and the semicolon, the
    // $( ) and the backticks would each run a touch. Each has a file name of its own, so a failure
    // shows which one ran.
    const auto project = folder.file ("song \"; touch pwned; $(touch pwned2) `touch pwned3`.als");
    // The file has to exist, because opening a missing file is refused before the opener starts.
    project.replaceWithText ("x");
    LinuxPlatformShell shell (folder.folder, nullptr, opener.getFullPathName());
    EXPECT_EQ (shell.openWithDefaultApp (project), "");
    // Revealing hands over the folder that holds the file, not the file, which is why the expected
    // list has the temporary folder as its second entry.
    EXPECT_EQ (shell.revealInFileBrowser (project), "");
    EXPECT_EQ (shell.openUrl ("mailto:support@example.invalid?subject=a;b"), "");

    // Each of the three openers writes its one argument.
    EXPECT_TRUE (test::eventually ([&] { return juce::StringArray::fromLines (record.loadFileAsString().trimEnd()).size() >= 3; }))
        << "the three openers did not all run";
    juce::StringArray lines;
    lines.addLines (record.loadFileAsString().trimEnd());
    // The openers run side by side and may write in any order, so both lists are sorted before
    // they are compared.
    lines.sort (false);
    juce::StringArray expected{project.getFullPathName(), folder.folder.getFullPathName(),
                               "mailto:support@example.invalid?subject=a;b"};
    expected.sort (false);
    EXPECT_EQ (lines, expected);
    // A command run from the name would create its file in the working directory of the process
    // that ran it, so the current one is checked as well as the folder of the song.
    for (const auto* name : {"pwned", "pwned2", "pwned3"})
        EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile (name).exists() ||
                      folder.file (name).exists());
}

TEST (PlatformShell, OnlyWebAndMailAddressesAreOpened)
{
    // The scheme is compared without regard to case and must stand at the very start: a leading
    // blank is refused, as are a line break inside, another scheme, an empty text and a text that
    // a program could take for an option.
    const struct
    {
        const char* address;
        bool accepted;
    } cases[] = {
        {"https://example.invalid/help", true}, {"http://example.invalid", true}, {"mailto:a@example.invalid", true},
        {"HTTPS://EXAMPLE.INVALID", true},      {"file:///etc/passwd", false},    {"-e rm", false},
        {" https://example.invalid", false},    {"https://x\nrm", false},         {"", false},
    };
    RecordingPlatformShell shell;
    for (const auto& c : cases)
    {
        EXPECT_EQ (isOpenableAddress (c.address), c.accepted) << c.address;
        // An empty answer means success, so it has to agree with isOpenableAddress for every
        // address; the recording shell applies the same check although it opens nothing.
        EXPECT_EQ (shell.openUrl (c.address).isEmpty(), c.accepted) << c.address;
    }
}

TEST (PlatformShell, TheRelaunchWaitsForThisProcessAndMissingFilesAreRefused)
{
    LinuxPlatformShell shell ({}, nullptr, "xdg-open");
    // The process id travels as an argument, so the new program can tell which process has to end
    // before it goes on.
    EXPECT_EQ (shell.relaunchCommand (juce::File ("/opt/Sarnik/Sarnik"), 4242),
               (juce::StringArray{"/opt/Sarnik/Sarnik", "--after-exit-of", "4242"}));
    // The full path starts with a slash, so a file named like an option still reaches the opener
    // as a path. Only the command is built here; nothing is started.
    EXPECT_EQ (shell.openCommand (juce::File ("/a/-rf")), (juce::StringArray{"xdg-open", "/a/-rf"}));
    EXPECT_TRUE (shell.openWithDefaultApp (juce::File ("/no/such/file.als")).startsWith ("File not found: "));

    juce::Array<juce::File> answer{juce::File ("/x")};
    bool answered = false;
    // The flag becomes true only if the callback has run by the time the call returns, and with an
    // empty list.
    shell.chooseFolders ("Choose folder", [&] (const juce::Array<juce::File>& chosen) { answered = chosen.isEmpty(); });
    EXPECT_TRUE (answered) << "without choosers a chooser answers as cancelled";
}

TEST (PlatformShell, TheRecordingShellAnswersChoosersFromItsScript)
{
    RecordingPlatformShell shell;
    // The script is set before the chooser opens, and the answer then comes within the call. One
    // script serves one chooser, so the next one finds none.
    shell.scriptChooser ({juce::File ("/music/a"), juce::File ("/music/b")});
    juce::Array<juce::File> got;
    shell.chooseFolders ("Choose folder", [&] (const juce::Array<juce::File>& chosen) { got = chosen; });
    EXPECT_EQ (got.size(), 2);

    bool called = false;
    shell.chooseFileToOpen ("Locate", "*.wav", [&] (const juce::Array<juce::File>&) { called = true; });
    EXPECT_FALSE (called) << "without a script the chooser stays open";
    // Answers the waiting chooser and returns true. It is then no longer open, so the second call
    // finds nothing to answer and returns false.
    EXPECT_TRUE (shell.answerOpenChooser ({}));
    EXPECT_TRUE (called);
    EXPECT_FALSE (shell.answerOpenChooser ({}));
    // The chooser with a start folder answers from the same script.
    shell.scriptChooser ({juce::File ("/music/kick.wav")});
    shell.chooseFileToOpenIn ("Locate", "*.wav", juce::File ("/music"), [&] (const juce::Array<juce::File>& chosen) { got = chosen; });
    ASSERT_EQ (got.size(), 1);
    EXPECT_EQ (got[0], juce::File ("/music/kick.wav"));

    // The text given here becomes the result of the reveal that follows, which is recorded all the
    // same.
    shell.failWith ("no file browser");
    EXPECT_EQ (shell.revealInFileBrowser (juce::File ("/a")), "no file browser");
    // Only the three choosers and the reveal are recorded, not the scripting or the late answer.
    // Entry 2 is the chooser with a start folder, listed under the same name as the one without.
    ASSERT_EQ (shell.calls.size(), 4u);
    EXPECT_EQ (shell.calls[2].what, "chooseFileToOpen");
    EXPECT_EQ (shell.calls[3].what, "reveal");
}

TEST (ProcessSpawn, ExitCodesAndMissingPrograms)
{
    // The exit code of the program comes back unchanged, while -1 says that it could not be
    // started.
    EXPECT_EQ (spawnAndWait ({"/bin/sh", "-c", "exit 3"}, 5000), 3);
    EXPECT_EQ (spawnAndWait ({"no-such-program-of-sarnik"}, 5000), -1);
    // The result is an error text and empty means started, so a missing program and an empty
    // command both have to give one.
    EXPECT_FALSE (spawnDetached ({"no-such-program-of-sarnik"}).isEmpty());
    EXPECT_FALSE (spawnDetached ({}).isEmpty());
    EXPECT_TRUE (processExists (currentProcessId()));
    // To the POSIX kill call, 0 stands for the caller's own process group and not for a process,
    // so this id must not count as existing.
    EXPECT_FALSE (processExists (0));
}

TEST (SingleInstance, TheLockFollowsTheDataFolder)
{
    // Two processes meet on the lock (the window tests start a second program); here
    // the names and the holder's id.
    TempFolder folder;
    // The name depends on the folder alone: two File objects for one path must agree, or two
    // starts on the same data would not meet.
    EXPECT_EQ (SingleInstance::lockNameFor (folder.file ("a")), SingleInstance::lockNameFor (folder.file ("a")));
    EXPECT_NE (SingleInstance::lockNameFor (folder.file ("a")), SingleInstance::lockNameFor (folder.file ("b")));
    SingleInstance first (folder.file ("a"));
    ASSERT_TRUE (first.acquire());
    EXPECT_EQ (first.holderProcessId(), currentProcessId());
    EXPECT_FALSE (first.askHolderToShowItself (0)) << "a process does not signal itself";
}

TEST (SingleInstance, ASecondStartKnowsTheHolderWhateverItsTemporaryFolderAndAsksOnlyAWindow)
{
    // A benchmark and the program, or two tests, run with temporary folders of their own: the
    // holder's id is in the lock file, which both find.
    TempFolder folder;
    const auto data = folder.file ("data");
    const auto* before = std::getenv ("TMPDIR");
    // The value is copied because the pointer from getenv may no longer hold after the setenv
    // calls below.
    const std::string kept = before != nullptr ? before : "";
    folder.file ("tmp-a").createDirectory();
    folder.file ("tmp-b").createDirectory();
    setenv ("TMPDIR", folder.file ("tmp-a").getFullPathName().toRawUTF8(), 1);
    auto holder = std::make_unique<SingleInstance> (data);
    ASSERT_TRUE (holder->acquire());
    // The second start sees another temporary folder than the holder did, so it can find the lock
    // only if its place does not depend on TMPDIR.
    setenv ("TMPDIR", folder.file ("tmp-b").getFullPathName().toRawUTF8(), 1);
    {
        SingleInstance second (data);
        EXPECT_FALSE (second.acquire()) << "the lock holds against a second start, in this process too";
        EXPECT_EQ (second.holderProcessId(), currentProcessId());
        // A holder without a window (a benchmark) is not asked: nothing would come to the front.
        EXPECT_FALSE (second.holderAnswers());
        EXPECT_FALSE (second.askHolderToShowItself (0));
        // The declaration holds for the whole process and nothing in this test takes it back, so
        // the checks without a window have to come first. The existing second object sees the
        // change at once, so the answer is looked up on each call.
        SingleInstance::declareWindowAnswers();
        EXPECT_TRUE (second.holderAnswers());
    }
    // An unset variable is not the same as an empty one, so it is removed again if it was not
    // there before.
    if (before != nullptr)
        setenv ("TMPDIR", kept.c_str(), 1);
    else
        unsetenv ("TMPDIR");

    const auto lockFile = SingleInstance::lockFileFor (data);
    EXPECT_TRUE (lockFile.existsAsFile());
    // Destroying the holder releases the lock. The second instance is already gone by then, so
    // nothing else in this test refers to the lock file when its removal is checked.
    holder.reset();
    EXPECT_FALSE (lockFile.exists()) << "the lock file goes with its holder";
    SingleInstance next (data);
    EXPECT_TRUE (next.acquire()) << "a released folder is free again";
    EXPECT_EQ (next.holderProcessId(), currentProcessId());
}
} // namespace sarnik
