#include "Core/Media/ProjectMedia.h"

#include "Support/AddressSpaceCap.h"
#include "Support/Sanitizers.h"
#include "Support/IrregularFiles.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <vector>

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

namespace
{
/** 0 when a module and a Reason song, each swapped for a FIFO and for a link to the
    endless device, fail to open at once and without reading; the address space is
    capped first, so that a read of the device fails here instead of filling memory. */
int openSwappedProjects()
{
    test::TempFolder temp;
    const auto fifo = [&] (const char* name)
    {
        const auto file = temp.file (name);
        return ::mkfifo (file.getFullPathName().toRawUTF8(), 0600) == 0 ? file : juce::File();
    };
    const auto zero = [&] (const char* name)
    {
        const auto file = temp.file (name);
        return juce::File ("/dev/zero").createSymbolicLink (file, true) ? file : juce::File();
    };
    struct Case
    {
        juce::File project;
        std::string entry;
    };
    const Case cases[] = {
        {fifo ("pipe.mod"), "sample/01 kick.wav"},
        {zero ("zero.xm"), "sample/01 kick.wav"},
        {fifo ("pipe.reason"), "audio/02 Recording.wav"},
        {zero ("zero.reason"), "audio/02 Recording.wav"},
    };
    std::vector<juce::File> fifos;
    for (const auto& c : cases)
    {
        if (c.project == juce::File())
            return 3;
        fifos.push_back (c.project);
    }
#if !SARNIK_ADDRESS_SANITIZER
    // The sanitizer's shadow memory does not fit under a cap: there the time bound alone holds.
    if (!test::capAddressSpace (std::uint64_t (512) << 20, [] { std::vector<char> big (std::size_t (1) << 30); }))
        return 4;
#endif
    int failedAsItShould = 0;
    const bool inTime = test::runBounded (
        [&]
        {
            for (const auto& c : cases)
            {
                const auto media = openProjectMedia (c.project, c.entry, false);
                failedAsItShould += media.stream == nullptr && media.error == "the file could not be opened";
            }
        },
        fifos);
    temp.folder.deleteRecursively();
    return inTime && failedAsItShould == 4 ? 0 : 1;
}
} // namespace

// A module or Reason song that was listed as a file and is a FIFO or a link to a
// device when its samples are opened: the open neither waits for a writer nor
// reads without end.
TEST (ProjectMediaDeathTest, aProjectSwappedForAFifoOrDeviceIsNotRead)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (std::_Exit (openSwappedProjects()), ::testing::ExitedWithCode (0), "");
}
