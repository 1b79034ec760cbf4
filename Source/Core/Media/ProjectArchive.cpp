#include "Core/Media/ProjectArchive.h"

#include "Core/Media/LegacyWavMedia.h"
#include "Core/Formats/ZipArchive.h"
#include "Core/Platform/WholeFile.h"

#include <algorithm>

namespace sarnik
{
namespace
{
/** An entry stream that holds its archive for as long as it lives. A read
    that gives nothing ends the stream: ZipFile's stream of a member whose
    data lies past the end of the file gives nothing for ever without saying it
    is exhausted, and a decoder that waits for the end would ask again and again. */
class EntryStream : public juce::InputStream
{
public:
    EntryStream (std::shared_ptr<ProjectArchive> owner, std::unique_ptr<juce::InputStream> entry)
        : archive (std::move (owner)), stream (std::move (entry))
    {
    }

    juce::int64 getTotalLength() override { return stream->getTotalLength(); }
    bool isExhausted() override { return ended || stream->isExhausted(); }
    int read (void* destBuffer, int maxBytesToRead) override
    {
        if (ended || maxBytesToRead <= 0)
            return 0;
        const auto got = stream->read (destBuffer, maxBytesToRead);
        ended = got <= 0;
        return std::max (0, got);
    }
    juce::int64 getPosition() override { return stream->getPosition(); }
    bool setPosition (juce::int64 newPosition) override
    {
        ended = false;
        return stream->setPosition (newPosition);
    }

private:
    std::shared_ptr<ProjectArchive> archive;
    std::unique_ptr<juce::InputStream> stream;
    bool ended = false;
};
} // namespace

std::shared_ptr<ProjectArchive> ProjectArchive::open (const juce::File& projectFile, std::uint64_t unpackLimit)
{
    std::shared_ptr<ProjectArchive> archive (new ProjectArchive());
    archive->projectFile = projectFile;
    archive->unpackLimit = unpackLimit;
    if (! projectFile.existsAsFile())
    {
        archive->openError = "the project file is gone";
        return archive;
    }

    // The archive reads the one descriptor opened here, checked to be a regular file and read
    // no further than its size at the open: a FIFO or device put under the name later is never opened.
    auto stream = openRegularFile (projectFile);
    if (stream == nullptr)
    {
        archive->openError = "the file could not be opened";
        return archive;
    }
    archive->zip = std::make_unique<juce::ZipFile> (stream.release(), true);
    return archive;
}

SampleStream ProjectArchive::openEntry (const std::string& entryPath)
{
    if (! openError.empty())
        return SampleStream::failed (openError);

    std::unique_ptr<juce::InputStream> entry;
    {
        const juce::ScopedLock guard (lock);
        const int index = zip->getIndexOfFileName (juce::String::fromUTF8 (entryPath.data(), (int) entryPath.size()));
        if (index >= 0)
        {
            const auto size = (std::uint64_t) std::max<juce::int64> (0, zip->getEntry (index)->uncompressedSize);
            if (size > unpackLimit - std::min (opened, unpackLimit))
                return SampleStream::failed ("the archive unpacks more than Sarnik reads from one project");
            opened += size;
            entry.reset (zip->createStreamForEntry (index));
        }
    }
    if (entry == nullptr)
        return SampleStream::failed ("the archive does not contain this entry");

    SampleStream media;
    media.stream = std::make_unique<EntryStream> (shared_from_this(), std::move (entry));
    return convertLegacyWavMedia (std::move (media));
}

} // namespace sarnik
