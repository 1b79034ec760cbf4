#include "Core/Export/FileIntoPlace.h"

namespace sarnik
{

FilePlacing writeFileIntoPlace (const juce::File& target, const void* data, std::size_t size)
{
    const auto hidden = target.getSiblingFile ("." + target.getFileName() + ".partial");
    hidden.deleteFile();
    // A leftover that could not be deleted would be appended to.
    if (hidden.exists())
        return FilePlacing::notWritten;
    {
        // Unbuffered, so that a write the disk cuts short fails in write() itself:
        // a buffered one is cut in a flush whose short count the stream forgets.
        juce::FileOutputStream stream (hidden, 0);
        if (! stream.openedOk() || (size > 0 && ! stream.write (data, size)))
        {
            hidden.deleteFile();
            return FilePlacing::notWritten;
        }
        // The framework's flush is an fsync: the bytes are on the disk before the name is.
        stream.flush();
        if (stream.getStatus().failed())
        {
            hidden.deleteFile();
            return FilePlacing::notWritten;
        }
    }
    if (! hidden.moveFileTo (target))
    {
        hidden.deleteFile();
        return FilePlacing::notMoved;
    }
    return FilePlacing::placed;
}

} // namespace sarnik
