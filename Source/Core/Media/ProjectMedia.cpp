#include "Core/Media/ProjectMedia.h"

#include "Core/Formats/ReasonContainer.h"
#include "Core/Media/LegacyWavMedia.h"
#include "Core/Media/ProjectArchive.h"
#include "Core/Media/TrackerSamples.h"
#include "Core/Platform/WholeFile.h"

#include <vector>

namespace sarnik
{

bool isReasonProjectFile (const juce::File& file)
{
    const auto extension = file.getFileExtension().toLowerCase();
    return extension == ".reason" || extension == ".reasonfree";
}

bool isTrackerModuleFile (const juce::File& file)
{
    static const char* const extensions[] = {".mod", ".stk", ".nst",  ".m15",  ".s3m",  ".xm",   ".it",  ".mtm",
                                             ".mt2", ".med", ".mmd0", ".mmd1", ".mmd2", ".mmd3", ".mptm"};
    const auto extension = file.getFileExtension().toLowerCase();
    for (const auto* e : extensions)
        if (extension == e)
            return true;
    return false;
}

juce::MemoryBlock openModuleSample (const juce::File& moduleFile, const std::string& path)
{
    const auto number = parseEmbeddedSamplePath (path);
    if (! number.has_value() || moduleFile.getSize() > maxConvertedWavBytes)
        return {};
    // Opened again after the listing: by now the name may be a FIFO or a device.
    juce::MemoryBlock module;
    if (readWholeFile (moduleFile, module, (std::size_t)maxConvertedWavBytes).failure != WholeFileFailure::none)
        return {};
    const auto image = extractModuleSample (static_cast<const std::uint8_t*> (module.getData()), module.getSize(), *number);
    if (! image.has_value())
        return {};
    return juce::MemoryBlock (image->data(), image->size());
}

juce::MemoryBlock openReasonRecording (const juce::File& songFile, const std::string& path)
{
    const auto number = parseEmbeddedAudioPath (path);
    if (! number.has_value() || songFile.getSize() > maxConvertedWavBytes)
        return {};
    juce::MemoryBlock song;
    if (readWholeFile (songFile, song, (std::size_t)maxConvertedWavBytes).failure != WholeFileFailure::none)
        return {};
    const auto image = extractEmbeddedAudio (static_cast<const std::uint8_t*> (song.getData()), song.getSize(), *number);
    if (! image.has_value())
        return {};
    return juce::MemoryBlock (image->data(), image->size());
}

SampleStream openProjectMedia (const juce::File& projectFile, const std::string& entryPath, bool plainFile)
{
    if (plainFile)
    {
        const auto path = juce::String::fromUTF8 (entryPath.data(), (int) entryPath.size());
        if (! juce::File::isAbsolutePath (path))
            return SampleStream::failed ("the file is not where the project says");
        const juce::File file (path);
        if (! file.existsAsFile())
            return SampleStream::failed ("the file is not where the project says");

        // Never a FIFO or device under a sample's name: opening one would wait for ever.
        auto stream = openRegularFile (file);
        if (stream == nullptr)
            return SampleStream::failed ("the file could not be opened");
        SampleStream media;
        media.stream = std::move (stream);
        return convertLegacyWavMedia (std::move (media));
    }

    if (! projectFile.existsAsFile())
        return SampleStream::failed ("the project file is gone");
    // The name may stand for a FIFO or a device by now; the open below checks its descriptor as well.
    if (!isRegularFile (projectFile))
        return SampleStream::failed ("the file could not be opened");
    if (isTrackerModuleFile (projectFile))
    {
        // A module is read whole; one above the limit is not read at all.
        if (projectFile.getSize() > maxConvertedWavBytes)
            return SampleStream::failed (mediaTooLargeText);
        auto image = openModuleSample (projectFile, entryPath);
        if (image.isEmpty())
            return SampleStream::failed ("the archive does not contain this entry");
        const auto* bytes = static_cast<const std::uint8_t*> (image.getData());
        return memoryMedia (std::vector<std::uint8_t> (bytes, bytes + image.getSize()));
    }
    if (isReasonProjectFile (projectFile))
    {
        // A recording is one stream of the song's own container, read whole like a module.
        if (projectFile.getSize() > maxConvertedWavBytes)
            return SampleStream::failed (mediaTooLargeText);
        auto image = openReasonRecording (projectFile, entryPath);
        if (image.isEmpty())
            return SampleStream::failed ("the archive does not contain this entry");
        const auto* bytes = static_cast<const std::uint8_t*> (image.getData());
        return memoryMedia (std::vector<std::uint8_t> (bytes, bytes + image.getSize()));
    }
    return ProjectArchive::open (projectFile)->openEntry (entryPath);
}

} // namespace sarnik
