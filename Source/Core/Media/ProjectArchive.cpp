#include "Core/Media/ProjectArchive.h"

#include "Core/Media/LegacyWavMedia.h"
#include "Core/Formats/ZipArchive.h"
#include "Core/Platform/WholeFile.h"

#include <algorithm>

namespace sarnik
{
namespace
{
/** An entry stream that holds its archive for as long as it lives. */
class EntryStream : public juce::InputStream
{
public:
    EntryStream (std::shared_ptr<ProjectArchive> owner, std::unique_ptr<juce::InputStream> entry)
        : archive (std::move (owner)), stream (std::move (entry))
    {
    }

    juce::int64 getTotalLength() override { return stream->getTotalLength(); }
    bool isExhausted() override { return stream->isExhausted(); }
    int read (void* destBuffer, int maxBytesToRead) override { return stream->read (destBuffer, maxBytesToRead); }
    juce::int64 getPosition() override { return stream->getPosition(); }
    bool setPosition (juce::int64 newPosition) override { return stream->setPosition (newPosition); }

private:
    std::shared_ptr<ProjectArchive> archive;
    std::unique_ptr<juce::InputStream> stream;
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

    // ZipFile reads through a file input source and would hide an unopenable file as an empty archive.
    if (openRegularFile (projectFile) == nullptr)
    {
        archive->openError = "the file could not be opened";
        return archive;
    }
    archive->zip = std::make_unique<juce::ZipFile> (projectFile);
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
