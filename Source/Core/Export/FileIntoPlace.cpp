#include "Core/Export/FileIntoPlace.h"

#include <vector>

namespace sarnik
{
namespace
{
/** A buffered stream on a file that remembers every short write. The framework's
    buffered file stream forgets one cut short in a flush (and a gzip stream its
    trailer's), so the file would look whole; here any such write fails the file. */
class CheckedFileOutput final : public juce::OutputStream
{
public:
    explicit CheckedFileOutput (const juce::File& file) : stream (file, 0) { buffer.reserve (bufferBytes); }

    bool openedOk() const { return stream.openedOk(); }

    /** Writes out what is buffered and syncs it; false when anything written was lost. */
    bool finish()
    {
        drain();
        // The framework's flush is an fsync: the bytes are on the disk before the name is.
        stream.flush();
        ok = ok && stream.getStatus().wasOk();
        return ok;
    }

    bool write (const void* data, size_t size) override
    {
        if (! ok)
            return false;
        if (buffer.size() + size > bufferBytes)
            drain();
        if (size >= bufferBytes)
            // Unbuffered, so a write the disk cuts short fails in write() itself.
            ok = ok && stream.write (data, size);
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
    bool setPosition (juce::int64) override { return false; }

private:
    static constexpr std::size_t bufferBytes = 65536;

    void drain()
    {
        if (ok && ! buffer.empty())
            ok = stream.write (buffer.data(), buffer.size());
        buffer.clear();
    }

    juce::FileOutputStream stream;
    std::vector<char> buffer;
    juce::int64 position = 0;
    bool ok = true;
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
        return FilePlacing::notWritten;
    bool written = false;
    {
        CheckedFileOutput stream (hidden);
        if (stream.openedOk())
        {
            written = write (stream) && stream.finish();
        }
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

} // namespace sarnik
