/*
 * Picks the reader for a sound file from its first four bytes. A block of memory or a seekable
 * stream is wrapped in a HeaderBytes view, which goes through probeInto to probe, and the text of
 * the chosen reader comes back unchanged. Only the byte form hands needBytes on to its caller; the
 * stream and whole-memory forms drop it. Exceptions from the readers are caught in
 * probeAudioHeader and readFromStream, while probe itself lets them through.
 */
#include "Core/Media/AudioHeaderProbe.h"

#include "Core/Platform/WholeFile.h"

#include "Core/Media/AiffHeader.h"
#include "Core/Media/AudioLengthProbe.h"
#include "Core/Media/ChunkList.h"
#include "Core/Media/WavHeader.h"

namespace sarnik
{
namespace
{
constexpr const char* unexpectedText = "Audio: unerwarteter Lesefehler";

std::string decimal (std::uint64_t value)
{
    return std::to_string (value);
}

/** Runs the dispatch into a fresh header and copies it out only on success. */
std::string probeInto (HeaderBytes& bytes, AudioHeader& header, std::uint64_t& needBytes)
{
    // A reader may fill fields before it refuses the file, so it works on a local header.
    AudioHeader local;
    auto text = AudioHeaderProbe::probe (bytes, local, needBytes);
    if (text.empty())
        header = local;
    return text;
}
} // namespace

std::string AudioHeaderProbe::probe (HeaderBytes& bytes, AudioHeader& header, std::uint64_t& needBytes)
{
    const auto fileLength = bytes.fileLength();
    // The file length is tested before the bytes at hand, because no further read can help a file
    // of fewer than four bytes.
    if (fileLength < 4)
        return "Audio: zu kurz (" + decimal (fileLength) + " Bytes)";
    if (! bytes.has (4))
        return needMoreBytes ("Audio", 4, needBytes);

    if (bytes.matches (0, "RIFF"))
        return readWavHeader (bytes, header, needBytes);
    if (bytes.matches (0, "FORM"))
        return readAiffHeader (bytes, header, needBytes);
    if (bytes.matches (0, "fLaC") || bytes.matches (0, "OggS"))
        return probeAudioLength (bytes, header, needBytes);
    const auto* head = bytes.at (0, 4);
    // ID3 has three letters followed by a version byte, so only three are compared. A frame sync
    // is eleven set bits: FF FB passes because FB & E0 is E0, while FF D8 gives C0 and does not.
    const bool id3 = head[0] == 'I' && head[1] == 'D' && head[2] == '3';
    const bool frameSync = head[0] == 0xFF && (head[1] & 0xE0) == 0xE0;
    if (id3 || frameSync)
        return probeAudioLength (bytes, header, needBytes);
    return "Audio: weder RIFF/WAVE noch FORM/AIFF(AIFC)";
}

std::string AudioHeaderProbe::probeAudioHeader (const void* bytes, std::uint64_t bytesRead, std::uint64_t fileLength,
                                                AudioHeader& header, std::uint64_t& needBytes)
{
    needBytes = 0;
    try
    {
        if (bytes == nullptr)
            return "Audio: Eingabe ist null";
        if (bytesRead > fileLength)
            return "Audio: mehr gelesene Bytes (" + decimal (bytesRead) + ") als Dateilaenge (" + decimal (fileLength) +
                   ")";

        HeaderBytes view (static_cast<const std::uint8_t*> (bytes), bytesRead, fileLength);
        return probeInto (view, header, needBytes);
    }
    catch (...)
    {
        // A reader may have set a request before it threw, and that must not accompany this final
        // text.
        needBytes = 0;
        return unexpectedText;
    }
}

std::string AudioHeaderProbe::probeAudioHeaderInMemory (const void* bytes, std::uint64_t length, AudioHeader& header)
{
    std::uint64_t needBytes = 0;
    return probeAudioHeader (bytes, length, length, header, needBytes);
}

std::string AudioHeaderProbe::readFromStream (juce::InputStream& stream, AudioHeader& header,
                                              const std::string& unreadableText)
{
    try
    {
        HeaderBytes bytes (stream);
        // JUCE reports -1 for a stream of unknown length, and the readers need a real end to check
        // against.
        if (stream.getTotalLength() < 0)
            return unreadableText;
        // Everything up to the file length can be read, so a request for more
        // bytes names bytes behind the end: the text is the final answer.
        std::uint64_t needBytes = 0;
        return probeInto (bytes, header, needBytes);
    }
    catch (const HeaderBytes::ReadFailure&)
    {
        return unreadableText;
    }
    catch (...)
    {
        return unexpectedText;
    }
}

std::string AudioHeaderProbe::readFromFile (const juce::File& file, AudioHeader& header)
{
    const auto unreadable = "Datei nicht lesbar: " + file.getFullPathName().replaceCharacter ('\\', '/').toStdString();
    // A sample's name may stand for a FIFO or device by now; neither is opened.
    const auto stream = openRegularFile (file);
    if (stream == nullptr)
        return unreadable;
    return readFromStream (*stream, header, unreadable);
}

} // namespace sarnik
