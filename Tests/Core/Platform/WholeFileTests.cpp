// Whole-file reads and the opener of first bytes: only regular files are
// read, never a FIFO, a device or a folder, and the limit is tested before
// anything is read.

#include "Core/Platform/WholeFile.h"

#include "Support/Fifos.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

using namespace sarnik;

TEST (WholeFile, onlyRegularFilesWithinTheLimitAreReadOrOpened)
{
    sarnik::test::TempFolder temp;
    ASSERT_TRUE (temp.file ("ten.bin").replaceWithText ("0123456789"));
    ASSERT_TRUE (temp.file ("empty.bin").create());
    ASSERT_TRUE (temp.file ("folder.bin").createDirectory());
    // Opening a FIFO for reading normally blocks until a writer comes, and none does here.
    ASSERT_TRUE (sarnik::test::makeFifo (temp.file ("pipe.bin")));
    // The call is made on the target and names the link to create.
    ASSERT_TRUE (temp.file ("ten.bin").createSymbolicLink (temp.file ("link.bin"), false));

    struct Case
    {
        const char* name;
        std::size_t limit;
        WholeFileFailure failure;
        std::size_t bytes;
        bool opens;
    };
    // The limit itself is still allowed: ten bytes pass with 10 and fail with 9. The opener takes
    // no limit, so that file opens all the same. A link is followed to its regular file, and an
    // empty file is a success with 0 bytes.
    const Case cases[] = {
        { "ten.bin", wholeFileLimit, WholeFileFailure::none, 10, true },
        { "ten.bin", 10, WholeFileFailure::none, 10, true },
        { "ten.bin", 9, WholeFileFailure::tooLarge, 0, true },
        { "empty.bin", wholeFileLimit, WholeFileFailure::none, 0, true },
        { "link.bin", wholeFileLimit, WholeFileFailure::none, 10, true },
        { "missing.bin", wholeFileLimit, WholeFileFailure::notReadable, 0, false },
        { "folder.bin", wholeFileLimit, WholeFileFailure::notReadable, 0, false },
        { "pipe.bin", wholeFileLimit, WholeFileFailure::notReadable, 0, false },
    };
    for (const auto& c : cases)
    {
        const auto file = temp.file (c.name);
        // Filled beforehand, so a size of 0 after a failure shows that the old content was removed
        // and not just left unread.
        juce::MemoryBlock bytes ("stale", 5);
        WholeFileRead read;
        std::unique_ptr<juce::InputStream> stream;
        // The time limit turns a read that hangs on the FIFO into a failed test instead of a run
        // that never ends.
        ASSERT_TRUE (sarnik::test::returnsWithin (5000, { file }, [&] {
            read = readWholeFile (file, bytes, c.limit);
            stream = openRegularFile (file);
        })) << c.name;
        EXPECT_EQ (read.failure, c.failure) << c.name;
        EXPECT_EQ (bytes.getSize(), c.bytes) << c.name;
        EXPECT_EQ (stream != nullptr, c.opens) << c.name;
        EXPECT_EQ (isRegularFile (file), c.opens) << c.name;
    }
}

TEST (WholeFile, anOpenedStreamReadsAndSeeksWithinTheStatedLength)
{
    sarnik::test::TempFolder temp;
    ASSERT_TRUE (temp.file ("ten.bin").replaceWithText ("0123456789"));
    const auto stream = openRegularFile (temp.file ("ten.bin"));
    ASSERT_NE (stream, nullptr);
    EXPECT_EQ (stream->getTotalLength(), 10);

    char head[4] {};
    EXPECT_EQ (stream->read (head, 4), 4);
    EXPECT_EQ (std::string (head, 4), "0123");
    EXPECT_EQ (stream->getPosition(), 4);
    EXPECT_TRUE (stream->setPosition (8));
    // Two bytes are left from position 8 of 10, so a request for four returns 2 and only the first
    // two characters of head are new.
    EXPECT_EQ (stream->read (head, 4), 2);
    EXPECT_EQ (std::string (head, 2), "89");
    EXPECT_TRUE (stream->isExhausted());
    EXPECT_EQ (stream->read (head, 4), 0);
    // A position before the start is refused.
    EXPECT_FALSE (stream->setPosition (-1));
}
