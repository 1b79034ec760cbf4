#include "Core/Media/SampleUnpacking.h"

#include "Core/Formats/ContentHash.h"
#include "Core/Formats/ZipArchive.h"
#include "Core/Media/LegacyWav.h"
#include "Core/Media/ProjectMedia.h"
#include "Core/Media/SampleFormats.h"
#include "Core/Platform/SafeFileName.h"
#include "Core/Platform/WholeFile.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace sarnik
{
namespace
{
constexpr const char* unpackFailed = "the file could not be unpacked";
constexpr const char* tooLarge = "the file is too large for Sarnik to unpack";

juce::String utf8 (const std::string& text)
{
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}

UnpackedSample failure (const juce::String& text)
{
    return {juce::File(), text};
}

UnpackedSample found (const juce::File& file)
{
    return {file, {}};
}

juce::File temporaryBeside (const juce::File& target)
{
    return target.getSiblingFile (target.getFileName() + "." + juce::Uuid().toDashedString() + ".teil");
}

juce::File stampFileOf (const juce::File& target)
{
    return target.getSiblingFile (target.getFileName() + ".quelle");
}

/** The target is there and was made from this state of its source. */
bool isCurrent (const juce::File& target, const juce::String& stamp)
{
    const auto stampFile = stampFileOf (target);
    return target.existsAsFile() && stampFile.existsAsFile() && stampFile.loadFileAsString() == stamp;
}

UnpackedSample cleanUp (const juce::File& temporary)
{
    if (temporary.exists() && ! temporary.deleteFile())
        juce::Logger::writeToLog ("Sample | temporary file not deleted | " + temporary.getFullPathName());
    return failure (unpackFailed);
}

/** Moves the finished file into place, then its stamp; a stamp only ever
    stands beside a target that was written whole from the state it records. */
UnpackedSample publish (const juce::File& temporary, const juce::File& target, const juce::String& stamp,
                        const ReplaceFunction& replace)
{
    const auto stampFile = stampFileOf (target);
    if (stampFile.exists() && ! stampFile.deleteFile())
        return cleanUp (temporary);
    if (! replace (temporary, target))
        return cleanUp (temporary);

    const auto stampTemporary = temporaryBeside (stampFile);
    if (! stampTemporary.replaceWithData (stamp.toRawUTF8(), stamp.getNumBytesAsUTF8())
        || ! replace (stampTemporary, stampFile))
        return cleanUp (stampTemporary);
    return found (target);
}

bool insideFolder (const juce::File& file, const juce::File& folder)
{
    return file.isAChildOf (folder);
}

juce::File sampleFolderOf (const juce::File& root, const std::string& sampleKey)
{
    return root.getChildFile (utf8 (sha256Hex (sampleKey.data(), sampleKey.size()).substr (0, 16)));
}

UnpackedSample convertPlainFile (const juce::File& source, const juce::File& target, int bits,
                                 const std::string& path, const ReplaceFunction& replace)
{
    const auto stamp = sourceStamp (source);
    if (isCurrent (target, stamp))
        return found (target);

    auto media = openProjectMedia ({}, path, true);
    if (media.stream == nullptr)
        return failure (utf8 (media.error));

    juce::AudioFormatManager formats;
    registerSampleFormats (formats);
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (std::move (media.stream)));
    if (reader == nullptr || reader->numChannels == 0 || reader->lengthInSamples <= 0)
        return failure (unpackFailed);
    if (reader->lengthInSamples > maxUnpackedBytes / ((std::int64_t) reader->numChannels * bits / 8))
        return failure (tooLarge);
    if (! target.getParentDirectory().createDirectory().wasOk())
        return failure (unpackFailed);

    const auto temporary = temporaryBeside (target);
    {
        auto out = std::make_unique<juce::FileOutputStream> (temporary, 16384);
        if (! out->openedOk())
            return cleanUp (temporary);
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (out.get(), reader->sampleRate, reader->numChannels, bits, {}, 0));
        if (writer == nullptr)
            return cleanUp (temporary);
        out.release();
        if (! writer->writeFromAudioReader (*reader, 0, reader->lengthInSamples))
        {
            writer.reset();
            return cleanUp (temporary);
        }
    }
    return publish (temporary, target, stamp, replace);
}
} // namespace

bool replaceFileIn (const juce::File& source, const juce::File& target)
{
    return source.replaceFileIn (target);
}

juce::String sourceStamp (const juce::File& file)
{
    return juce::String (file.getSize()) + " " + juce::String (file.getLastModificationTime().toMilliseconds());
}

int conversionBits (const std::uint8_t* head, std::size_t length)
{
    if (isOggInWav (head, length))
        return 24;
    const auto coding = isLegacyWav (head, length);
    return coding == LegacyCoding::muLaw || coding == LegacyCoding::msAdpcm ? 16 : 0;
}

UnpackedSample unpackProjectSample (const juce::File& root, const juce::File& projectFile, const std::string& sampleKey,
                                    const std::string& path, bool plainFile, const ReplaceFunction& replace)
{
    const auto folder = sampleFolderOf (root, sampleKey);

    if (plainFile)
    {
        auto media = openProjectMedia (projectFile, path, true);
        if (media.stream == nullptr)
            return failure (utf8 (media.error));
        const juce::File source (utf8 (path));
        std::vector<std::uint8_t> head (4096);
        const auto in = openRegularFile (source);
        const auto got = in != nullptr ? in->read (head.data(), (int)head.size()) : 0;
        head.resize ((std::size_t) std::max (got, 0));

        const auto bits = conversionBits (head.data(), head.size());
        if (bits == 0)
            return found (source);
        const auto target = folder.getChildFile (utf8 (safeFileName (source.getFileName().toStdString(), "sample")));
        if (! insideFolder (target, root))
            return failure (unpackFailed);
        return convertPlainFile (source, target, bits, path, replace);
    }

    const auto name = entryFileName (path);
    if (! name.has_value())
        return failure (unpackFailed);
    const auto target = folder.getChildFile (utf8 (safeFileName (*name, "sample")));
    if (! insideFolder (target, root))
        return failure (unpackFailed);

    const auto stamp = sourceStamp (projectFile);
    if (isCurrent (target, stamp))
        return found (target);

    auto media = openProjectMedia (projectFile, path, false);
    if (media.stream == nullptr)
        return failure (utf8 (media.error));
    if (! folder.createDirectory().wasOk())
        return failure (unpackFailed);
    const auto length = media.stream->getTotalLength();
    if (length > maxUnpackedBytes)
        return failure (tooLarge);

    const auto temporary = temporaryBeside (target);
    {
        juce::FileOutputStream out (temporary, 16384);
        if (! out.openedOk() || ! out.setPosition (0) || ! out.truncate().wasOk())
            return cleanUp (temporary);
        // One byte more than announced, so a stream that yields more fails too.
        const auto copied = length >= 0 ? out.writeFromInputStream (*media.stream, length + 1) : -1;
        out.flush();
        if (length < 0 || copied != length || out.getStatus().failed())
            return cleanUp (temporary);
    }
    return publish (temporary, target, stamp, replace);
}

void unpackProjectSamples (std::vector<Clip>& clips, const juce::File& projectFile, const juce::File& root,
                           const std::function<bool()>& stop)
{
    for (auto& clip : clips)
    {
        for (auto& content : clip.contents)
        {
            if (stop())
                return;
            if (content.kind != ContentKind::audio || content.external == "true")
                continue;
            const auto unpacked =
                unpackProjectSample (root, projectFile, content.filePath, content.filePath, false, replaceFileIn);
            if (unpacked.error.isNotEmpty())
                continue;
            content.filePath = unpacked.file.getFullPathName().toStdString();
            content.external = std::string ("true");
        }
        unpackProjectSamples (clip.innerClips, projectFile, root, stop);
    }
}

} // namespace sarnik
