/*
 * Fills FoundSamples with headers, reasons and missing files, then checks what it answers for a
 * path and what it hands to a project. Headers and reasons go in first and are read back through
 * the reader it gives out or through answer. An empty answer stands for success, with the header
 * filled in through the reference argument; other answers are the reason as text. The last test
 * needs no headers: it reports one missing file and counts what reaches the project.
 */
#include "Core/Readers/Common/FoundSamples.h"

#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace sarnik;
using namespace sarnik::test;

namespace
{
AudioHeader headerOf (std::int64_t frames)
{
    AudioHeader header;
    header.frames = frames;
    header.sampleRate = 48000;
    header.channels = 2;
    return header;
}
} // namespace

TEST (FoundSamples, answersAKeptHeaderBeforeAKeptReasonAndTheUnreadAnswerLast)
{
    FoundSamples found;
    found.keepHeader ("/a/kick.wav", headerOf (10));
    found.keepHeader ("/a/kick.wav", headerOf (20));
    found.keepHeaderError ("/a/kick.wav", "nicht lesbar");
    found.keepHeaderError ("/a/snare.wav", "zu kurz");
    found.keepHeaderError ("/a/snare.wav", "später");
    // Replacing overwrites where keeping does not: 1 and then 2 frames leave 2, while the kept 10
    // and 20 above leave 10.
    found.replaceHeader ("/a/hat.wav", headerOf (1));
    found.replaceHeader ("/a/hat.wav", headerOf (2));

    struct Case
    {
        const char* path;
        const char* answer;
        std::int64_t frames;
    };
    const Case cases[] = {
        // The first header kept stays, and a header answers before a reason.
        { "/a/kick.wav", "", 10 },
        // The first reason kept stays.
        { "/a/snare.wav", "zu kurz", 0 },
        // A replaced header is the last one.
        { "/a/hat.wav", "", 2 },
        { "/a/tom.wav", "kein Kopf zu diesem Pfad gelesen", 0 },
    };
    const auto reader = found.reader();
    for (const auto& c : cases)
    {
        // Fresh for each path, so the 0 frames expected beside a reason show that such an answer
        // leaves the header untouched.
        AudioHeader header;
        EXPECT_EQ (reader (c.path, header), c.answer) << c.path;
        EXPECT_EQ (header.frames, c.frames) << c.path;
    }
}

TEST (FoundSamples, aFamilyNamesTheAnswerForWhatItReadNothingOf)
{
    FoundSamples byText;
    byText.answerUnreadWith ("no header was read");
    FoundSamples byPath;
    // The callable is given the asked path, so its answer can name it, which the fixed text above
    // cannot.
    byPath.answerUnreadWith ([] (const std::string& path, AudioHeader&) { return "nicht gefragt: " + path; });

    AudioHeader header;
    EXPECT_EQ (byText.answer ("/x.wav", header), "no header was read");
    EXPECT_EQ (byPath.answer ("/x.wav", header), "nicht gefragt: /x.wav");
}

TEST (FoundSamples, missingFilesAreRecordedBelowTheChosenFolderOnly)
{
    TempFolder temp;
    const auto projectFolder = temp.folder.getChildFile ("project");
    ASSERT_TRUE (projectFolder.createDirectory());

    ReferencedSampleFile gone;
    gone.file = projectFolder.getChildFile ("gone.wav");

    struct Case
    {
        const char* name;
        bool chooseUnreadable;
        std::size_t expected;
    };
    // Recorded below the project file's folder, and nothing below a folder that cannot be read.
    const Case cases[] = { { "project folder", false, 1 }, { "unreadable folder", true, 0 } };
    for (const auto& c : cases)
    {
        FoundSamples found;
        found.addMissing (gone);
        // Without this call the folder given to addMissingTo decides. The folder chosen here was
        // never created.
        if (c.chooseUnreadable)
            found.recordMissingBelow (temp.folder.getChildFile ("nowhere"));
        Project project;
        found.addMissingTo (project, projectFolder);
        EXPECT_EQ (project.missingSamples.size(), c.expected) << c.name;
    }
}
