#include "Core/Export/FileIntoPlace.h"

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <utility>
#include <vector>

#if ! JUCE_WINDOWS
 #include <fcntl.h>
 #include <unistd.h>
#endif

namespace sarnik
{
namespace
{
thread_local std::optional<FileWriteFailure> firstFailure;

void noteFailure (const juce::File& target, int systemError)
{
    if (! firstFailure)
        firstFailure = FileWriteFailure { target, systemError };
}

std::mutex roomLock;
std::int64_t room = -1;

/** The bytes of a write of size that the disk's room takes; all when unbounded. */
std::size_t takeRoom (std::size_t size)
{
    const std::lock_guard<std::mutex> guard (roomLock);
    if (room < 0)
        return size;
    const auto taken = (std::size_t) std::min<std::int64_t> (room, (std::int64_t) size);
    room -= (std::int64_t) taken;
    return taken;
}

/** A buffered stream on a new file that remembers every write the disk does
    not take whole, and the system's reason. The framework's buffered file
    stream forgets a write cut short in a flush (and a gzip stream its
    trailer's), and says no reason for a cut one, so the file would look whole;
    here any such write fails the file. */
class CheckedFileOutput final : public juce::OutputStream
{
public:
    explicit CheckedFileOutput (const juce::File& file)
    {
        buffer.reserve (bufferBytes);
#if JUCE_WINDOWS
        stream = std::make_unique<juce::FileOutputStream> (file, 0);
        opened = stream->openedOk();
        if (! opened)
            fail (0);
#else
        // The hidden file was removed just before: one there now is not ours to write through.
        descriptor = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        opened = descriptor >= 0;
        if (! opened)
            fail (errno);
#endif
    }

    ~CheckedFileOutput() override { close(); }

    bool openedOk() const { return opened; }
    bool failed() const { return ! ok; }
    int systemError() const { return error; }

    /** Writes out what is buffered, syncs it and closes the file; false when anything written was lost. */
    bool finish()
    {
        drain();
        // Synced before the name is taken: the bytes are on the disk before the name is.
#if JUCE_WINDOWS
        if (ok)
        {
            stream->flush();
            if (! stream->getStatus().wasOk())
                fail (0);
        }
#else
        if (ok && ::fsync (descriptor) != 0)
            fail (errno);
#endif
        close();
        return ok;
    }

    bool write (const void* data, size_t size) override
    {
        if (! ok)
            return false;
        if (buffer.size() + size > bufferBytes)
            drain();
        if (size >= bufferBytes)
            put (static_cast<const char*> (data), size);
        else
        {
            const auto* bytes = static_cast<const char*> (data);
            buffer.insert (buffer.end(), bytes, bytes + size);
        }
        position += (juce::int64) size;
        return ok;
    }

    void flush() override { drain(); }
    juce::int64 getPosition() override { return position; }

    bool setPosition (juce::int64 newPosition) override
    {
        drain();
        if (! ok || newPosition < 0)
            return false;
#if JUCE_WINDOWS
        if (! stream->setPosition (newPosition))
            return false;
#else
        if (::lseek (descriptor, (off_t) newPosition, SEEK_SET) < 0)
            return false;
#endif
        position = newPosition;
        return true;
    }

private:
    static constexpr std::size_t bufferBytes = 65536;

    void fail (int systemError)
    {
        if (ok)
            error = systemError;
        ok = false;
    }

    void drain()
    {
        if (! buffer.empty())
            put (buffer.data(), buffer.size());
        buffer.clear();
    }

    /** Writes all the bytes or fails: a write the disk cuts short is tried on
        for the rest, so that the system says why it took no more. */
    void put (const char* data, std::size_t size)
    {
        while (ok && size > 0)
        {
            const auto allowed = takeRoom (size);
            if (allowed == 0)
            {
                fail (ENOSPC);
                return;
            }
#if JUCE_WINDOWS
            if (! stream->write (data, allowed))
            {
                fail (0);
                return;
            }
            const auto done = (std::size_t) allowed;
#else
            const auto written = ::write (descriptor, data, allowed);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
            {
                fail (written < 0 ? errno : 0);
                return;
            }
            const auto done = (std::size_t) written;
#endif
            data += done;
            size -= done;
        }
    }

    void close()
    {
        if (! opened)
            return;
        opened = false;
#if JUCE_WINDOWS
        stream.reset();
#else
        // A network drive may say only now that the bytes did not arrive.
        if (::close (descriptor) != 0)
            fail (errno);
        descriptor = -1;
#endif
    }

#if JUCE_WINDOWS
    std::unique_ptr<juce::FileOutputStream> stream;
#else
    int descriptor = -1;
#endif
    bool opened = false;
    std::vector<char> buffer;
    juce::int64 position = 0;
    bool ok = true;
    int error = 0;
};

juce::File hiddenSibling (const juce::File& target)
{
    return target.getSiblingFile ("." + target.getFileName() + ".partial");
}
} // namespace

FilePlacing writeFileIntoPlace (const juce::File& target, const juce::File& hidden,
                                const std::function<bool (juce::OutputStream&)>& write)
{
    hidden.deleteFile();
    // A leftover that could not be deleted would be appended to.
    if (hidden.exists())
    {
        noteFailure (target, EEXIST);
        return FilePlacing::notWritten;
    }
    bool written = false;
    {
        CheckedFileOutput stream (hidden);
        if (stream.openedOk())
        {
            written = write (stream) && stream.finish();
        }
        if (stream.failed())
            noteFailure (target, stream.systemError());
    }
    if (! written)
    {
        hidden.deleteFile();
        return FilePlacing::notWritten;
    }
    // One rename over the earlier file: moving would delete it first, and a
    // crash or a failed rename in between would leave no file at all.
    if (! hidden.replaceFileIn (target))
    {
        noteFailure (target, 0);
        hidden.deleteFile();
        return FilePlacing::notMoved;
    }
    return FilePlacing::placed;
}

FilePlacing writeFileIntoPlace (const juce::File& target, const juce::File& temporary, const void* data, std::size_t size)
{
    return writeFileIntoPlace (target, temporary, [data, size] (juce::OutputStream& out)
                               { return size == 0 || out.write (data, size); });
}

FilePlacing writeFileIntoPlace (const juce::File& target, const std::function<bool (juce::OutputStream&)>& write)
{
    return writeFileIntoPlace (target, hiddenSibling (target), write);
}

FilePlacing writeFileIntoPlace (const juce::File& target, const void* data, std::size_t size)
{
    return writeFileIntoPlace (target, hiddenSibling (target), data, size);
}

std::optional<FileWriteFailure> takeFileWriteFailure()
{
    auto failure = std::move (firstFailure);
    firstFailure.reset();
    return failure;
}

std::int64_t setFileWriteRoom (std::int64_t bytes)
{
    const std::lock_guard<std::mutex> guard (roomLock);
    return std::exchange (room, bytes);
}

} // namespace sarnik
