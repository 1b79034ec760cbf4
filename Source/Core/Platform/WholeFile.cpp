/*
 * Tests, opens and reads regular files and replaces the content of a file, with separate reading
 * code for Windows and for POSIX systems. On POSIX the stream and the whole read both get their
 * descriptor from one helper, which checks type and size on the open descriptor, so the file that
 * was checked is the one that is read even if the path changes meanwhile. Whoever receives the
 * descriptor has to close it. Replacing a file is the same code on both systems and works through
 * a temporary file.
 */
#include "Core/Platform/WholeFile.h"

#include <algorithm>

#if JUCE_WINDOWS
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace sarnik
{

#if JUCE_WINDOWS
bool isRegularFile (const juce::File& file)
{
    return file.existsAsFile();
}

std::unique_ptr<juce::InputStream> openRegularFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return nullptr;
    auto stream = std::make_unique<juce::FileInputStream> (file);
    if (! stream->openedOk())
        return nullptr;
    return stream;
}

WholeFileRead readWholeFile (const juce::File& file, juce::MemoryBlock& bytes, std::size_t limit)
{
    bytes.reset();
    WholeFileRead read;
    if (! file.existsAsFile())
        return { WholeFileFailure::notReadable, 0 };
    read.size = file.getSize();
    // The negative case must come first: cast to unsigned, -1 would be a huge size.
    if (read.size < 0 || (std::uint64_t) read.size > limit)
        return { WholeFileFailure::tooLarge, read.size };
    if (! file.loadFileAsData (bytes))
    {
        // A failed load may have left part of the file in the block; callers are promised an empty
        // one.
        bytes.reset();
        read.failure = WholeFileFailure::notReadable;
    }
    return read;
}
#else
namespace
{
/** A descriptor opened without waiting, kept only when it is a regular file; -1 otherwise. */
int openRegularDescriptor (const juce::File& file, struct stat& facts)
{
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const int descriptor = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return -1;
    // A negative size is refused here, so the later casts of st_size to unsigned types keep its
    // value.
    if (::fstat (descriptor, &facts) != 0 || ! S_ISREG (facts.st_mode) || facts.st_size < 0)
    {
        ::close (descriptor);
        return -1;
    }
    return descriptor;
}

// Owns the descriptor from construction on. The position is tracked here beside the system's own
// file offset, and the two have to move together.
class RegularFileStream final : public juce::InputStream
{
public:
    RegularFileStream (int openDescriptor, juce::int64 size) : descriptor (openDescriptor), length (size) {}
    ~RegularFileStream() override { ::close (descriptor); }

    juce::int64 getTotalLength() override { return length; }
    bool isExhausted() override { return position >= length; }
    juce::int64 getPosition() override { return position; }

    int read (void* destination, int maxBytes) override
    {
        // Never past the size stated at the open: a file that grows meanwhile ends there.
        const auto wanted = std::min<juce::int64> (maxBytes, length - position);
        // With length 100 and position 90, a request for 64 bytes wants 10. At or past the end
        // this returns before a negative count could be cast to a huge size_t.
        if (wanted <= 0)
            return 0;
        for (;;)
        {
            const auto got = ::read (descriptor, destination, (size_t)wanted);
            // A signal came before any byte was read; that is no error, so the read is tried
            // again.
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return 0;
            position += got;
            return (int) got;
        }
    }

    bool setPosition (juce::int64 newPosition) override
    {
        // The system's offset moves first and the position follows only on success. A place past
        // the end is accepted, and read then gives 0 bytes.
        if (newPosition < 0 || ::lseek (descriptor, (off_t) newPosition, SEEK_SET) < 0)
            return false;
        position = newPosition;
        return true;
    }

private:
    const int descriptor;
    const juce::int64 length;
    juce::int64 position = 0;
};
} // namespace

bool isRegularFile (const juce::File& file)
{
    struct stat facts {};
    return ::stat (file.getFullPathName().toRawUTF8(), &facts) == 0 && S_ISREG (facts.st_mode);
}

std::unique_ptr<juce::InputStream> openRegularFile (const juce::File& file)
{
    struct stat facts {};
    const int descriptor = openRegularDescriptor (file, facts);
    if (descriptor < 0)
        return nullptr;
    return std::make_unique<RegularFileStream> (descriptor, (juce::int64) facts.st_size);
}

WholeFileRead readWholeFile (const juce::File& file, juce::MemoryBlock& bytes, std::size_t limit)
{
    bytes.reset();
    WholeFileRead read;
    struct stat facts {};
    const int descriptor = openRegularDescriptor (file, facts);
    if (descriptor < 0)
        return { WholeFileFailure::notReadable, 0 };

    // The size already stored in the result is kept, so a tooLarge answer still tells how large
    // the file is.
    const auto fail = [&] (WholeFileFailure failure)
    {
        ::close (descriptor);
        bytes.reset();
        read.failure = failure;
        return read;
    };

    read.size = (std::int64_t) facts.st_size;
    // Tested before the block is sized, so no memory is taken for a file over the limit; one of
    // exactly the limit passes.
    if ((std::uint64_t) facts.st_size > limit)
        return fail (WholeFileFailure::tooLarge);

    // A file that grows while it is read is cut at the size stated above: the
    // reader sees one consistent length, and the limit holds.
    const auto size = (std::size_t) facts.st_size;
    // The new bytes are not zeroed, as the loop overwrites them and the final setSize cuts off
    // what it did not reach.
    bytes.setSize (size, false);
    std::size_t done = 0;
    while (done < size)
    {
        // One call may return less than asked: if 60 of 100 bytes came, the next call asks for 40
        // at offset 60.
        const auto got = ::read (descriptor, static_cast<char*> (bytes.getData()) + done, size - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return fail (WholeFileFailure::notReadable);
        if (got == 0)
            break;
        done += (std::size_t) got;
    }
    ::close (descriptor);
    // A file that shrank while it was read is taken as far as it went.
    bytes.setSize (done, false);
    return read;
}
#endif

bool replaceFileWithBytes (const juce::File& file, const void* data, std::size_t size)
{
    // Its destructor deletes the temporary file if it is still there, so the early returns leave
    // nothing behind.
    juce::TemporaryFile temporary (file);
    {
        juce::FileOutputStream stream (temporary.getFile());
        if (stream.failedToOpen())
            return false;
        // Empty content skips the write, so data may be null when size is 0, and the target
        // becomes an empty file.
        if (size > 0 && ! stream.write (data, size))
            return false;
        // The stream buffers, so a full disk may show only at this flush; the status is therefore
        // read after it.
        stream.flush();
        if (stream.getStatus().failed())
            return false;
    }
    // The inner block has closed the stream by now; Windows would not let a file that is still
    // open for writing be moved.
    return temporary.overwriteTargetFileWithTemporary();
}

} // namespace sarnik
