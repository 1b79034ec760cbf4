#include "Core/Media/ProjectMedia.h"

#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace sarnik;

// A sample path that names a FIFO, a folder or nothing gives a failed stream
// at once: opening a FIFO for reading would wait for a writer for ever.
TEST (ProjectMedia, onlyRegularFilesOpenAsPlainSamples)
{
    test::TempFolder temp;
    const auto fifo = temp.file ("pipe.wav");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto folder = temp.file ("folder.wav");
    ASSERT_TRUE (folder.createDirectory());
    const auto plain = temp.file ("plain.wav");
    ASSERT_TRUE (plain.replaceWithText ("RIFF"));

    struct Case
    {
        juce::File file;
        const char* error;
    };
    const Case cases[] = {
        { fifo, "the file could not be opened" },
        { folder, "the file is not where the project says" },
        { temp.file ("missing.wav"), "the file is not where the project says" },
        { plain, "" },
    };
    for (const auto& c : cases)
    {
        const auto media = openProjectMedia (temp.file ("song.als"), c.file.getFullPathName().toStdString(), true);
        EXPECT_EQ (media.error, c.error) << c.file.getFileName();
        EXPECT_EQ (media.stream != nullptr, std::string (c.error).empty()) << c.file.getFileName();
    }
}
