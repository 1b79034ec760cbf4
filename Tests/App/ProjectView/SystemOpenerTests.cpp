// Opening a written file with the system: the file's name reaches the opener
// program as it is, and nothing in it runs.

#include "App/ProjectView/SystemOpener.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#if JUCE_LINUX || JUCE_BSD
namespace
{
/** Puts a folder in front of PATH for the test's length. */
struct PathInFront
{
    // Saves the old value before changing PATH, because the destructor puts that copy back.
    explicit PathInFront (const juce::File& folder)
    {
        if (const char* old = std::getenv ("PATH"))
            saved = old;
        // The old entries stay behind the folder, so the scripts still find touch and mv. The last
        // argument, 1, replaces the existing value.
        setenv ("PATH", (folder.getFullPathName().toStdString() + ":" + saved).c_str(), 1);
    }
    ~PathInFront() { setenv ("PATH", saved.c_str(), 1); }
    std::string saved;
};

void writeScript (const juce::File& file, const juce::String& body)
{
    ASSERT_TRUE (file.replaceWithText ("#!/bin/sh\n" + body + "\n", false, false, "\n"));
    ASSERT_TRUE (file.setExecutePermission (true));
}
} // namespace

TEST (SystemOpener, theFileNameReachesTheOpenerAndNothingInItRuns)
{
    sarnik::test::TempFolder temp;
    const auto bin = temp.file ("bin");
    ASSERT_TRUE (bin.createDirectory().wasOk());
    const auto record = temp.file ("opened");
    const auto mark = temp.file ("ran");
    // The fake opener writes to a .part file and renames it, so the polling below cannot read a
    // half-written record.
    writeScript (bin.getChildFile ("xdg-open"),
                 "printf '%s' \"$1\" > '" + record.getFullPathName() + ".part' && mv '" + record.getFullPathName()
                     + ".part' '" + record.getFullPathName() + "'");
    // Sits on PATH under the command the file names carry, so a shell expanding such a name would
    // leave the mark file.
    writeScript (bin.getChildFile ("sarnik-mark"), "touch '" + mark.getFullPathName() + "'");
    const PathInFront path (bin);

    for (const char* name : {"$(sarnik-mark) plugins.html", "`sarnik-mark` plugins.txt", "Night Drive plugins.html"})
    {
        const auto file = temp.file (name);
        ASSERT_TRUE (file.replaceWithText ("page"));
        // Without this, the previous name's record would end the wait at once.
        record.deleteFile();
        sarnik::DefaultSystemOpener opener;
        EXPECT_TRUE (opener.openWithSystem (file)) << name;
        // The opener program may finish after the call returns, so this waits up to 500 times 10
        // ms, 5 s.
        for (int wait = 0; wait < 500 && !record.existsAsFile(); ++wait)
            juce::Thread::sleep (10);
        EXPECT_EQ (record.loadFileAsString(), file.getFullPathName()) << name;
        EXPECT_FALSE (mark.exists()) << name;
    }
}
#endif
