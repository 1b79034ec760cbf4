#include "Core/Platform/WholeFile.h"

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

WholeFileRead readWholeFile (const juce::File& file, juce::MemoryBlock& bytes, std::size_t limit)
{
    bytes.reset();
    WholeFileRead read;
    if (! file.existsAsFile())
        return { WholeFileFailure::notReadable, 0 };
    read.size = file.getSize();
    if (read.size < 0 || (std::uint64_t) read.size > limit)
        return { WholeFileFailure::tooLarge, read.size };
    if (! file.loadFileAsData (bytes))
    {
        bytes.reset();
        read.failure = WholeFileFailure::notReadable;
    }
    return read;
}
#else
bool isRegularFile (const juce::File& file)
{
    struct stat facts {};
    return ::stat (file.getFullPathName().toRawUTF8(), &facts) == 0 && S_ISREG (facts.st_mode);
}

WholeFileRead readWholeFile (const juce::File& file, juce::MemoryBlock& bytes, std::size_t limit)
{
    bytes.reset();
    WholeFileRead read;
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const int descriptor = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return { WholeFileFailure::notReadable, 0 };

    const auto fail = [&] (WholeFileFailure failure)
    {
        ::close (descriptor);
        bytes.reset();
        read.failure = failure;
        return read;
    };

    struct stat facts {};
    if (::fstat (descriptor, &facts) != 0 || ! S_ISREG (facts.st_mode))
        return fail (WholeFileFailure::notReadable);
    read.size = (std::int64_t) facts.st_size;
    if (facts.st_size < 0 || (std::uint64_t) facts.st_size > limit)
        return fail (WholeFileFailure::tooLarge);

    // A file that grows while it is read is cut at the size stated above: the
    // reader sees one consistent length, and the limit holds.
    const auto size = (std::size_t) facts.st_size;
    bytes.setSize (size, false);
    std::size_t done = 0;
    while (done < size)
    {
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

} // namespace sarnik
