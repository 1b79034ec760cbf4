#include "Core/Analysis/AudioHeaderReader.h"

#include "Core/Document/ZipArchive.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace sarnik
{
namespace
{
/** One chunk of a RIFF file, in file order. */
struct ChunkRecord
{
    char id[5] {};
    std::uint64_t bodyOffset = 0;
    /** As declared; for a cut chunk the bytes present up to the end of the file. */
    std::uint64_t size = 0;
    bool truncated = false;
};

std::string decimal (std::uint64_t value)
{
    return std::to_string (value);
}

std::uint16_t readU16 (const std::uint8_t* p)
{
    return (std::uint16_t) (p[0] | (p[1] << 8));
}

std::uint32_t readU32 (const std::uint8_t* p)
{
    return (std::uint32_t) p[0] | ((std::uint32_t) p[1] << 8) | ((std::uint32_t) p[2] << 16)
           | ((std::uint32_t) p[3] << 24);
}

std::string needMoreBytes (const std::string& name, std::uint64_t n, std::uint64_t& needBytes)
{
    needBytes = n;
    return name + ": der gelesene Anfang reicht nicht, noetig sind " + decimal (n) + " Bytes";
}

bool isIdByte (std::uint8_t c)
{
    return c >= 0x20 && c <= 0x7E;
}

bool looksLikeChunkHeader (const std::uint8_t* bytes, std::uint64_t at, std::uint64_t end)
{
    if (at > end || end - at < 8)
        return false;
    for (int i = 0; i < 4; ++i)
        if (! isIdByte (bytes[at + (std::uint64_t) i]))
            return false;
    return readU32 (bytes + at + 4) <= end - at - 8;
}

/** The chunk list from start to end; every chunk header must lie within the
    bytes read, bodies need not. A chunk of odd size whose writer left out the
    pad byte is followed where its header really is. */
std::string walkChunks (const std::uint8_t* bytes, std::uint64_t start, std::uint64_t end, std::uint64_t bytesRead,
                        const std::string& name, std::vector<ChunkRecord>& chunks, std::uint64_t& needBytes)
{
    std::uint64_t pos = start;
    while (pos < end && end - pos >= 8)
    {
        if (bytesRead < pos + 8)
            return needMoreBytes (name, pos + 8, needBytes);

        ChunkRecord record;
        for (int i = 0; i < 4; ++i)
        {
            const auto c = bytes[pos + (std::uint64_t) i];
            if (! isIdByte (c))
                return {};
            record.id[i] = (char) c;
        }

        const std::uint64_t size = readU32 (bytes + pos + 4);
        const std::uint64_t remaining = end - (pos + 8);
        record.bodyOffset = pos + 8;
        if (size > remaining)
        {
            if (std::strcmp (record.id, "data") == 0 || std::strcmp (record.id, "SSND") == 0)
            {
                record.size = remaining;
                record.truncated = true;
                chunks.push_back (record);
            }
            return {};
        }

        record.size = size;
        chunks.push_back (record);
        const std::uint64_t unpadded = pos + 8 + size;
        std::uint64_t next = unpadded + (size % 2);
        if (size % 2 == 1 && end - unpadded >= 8)
        {
            const auto wanted = std::min (end, unpadded + 9);
            if (bytesRead < wanted)
                return needMoreBytes (name, wanted, needBytes);
            if (! looksLikeChunkHeader (bytes, next, end) && looksLikeChunkHeader (bytes, unpadded, end))
                next = unpadded;
        }
        pos = next;
    }
    return {};
}

std::optional<ChunkRecord> findRequiredChunk (const std::vector<ChunkRecord>& chunks, const char* id,
                                              const std::string& label, std::string& message)
{
    std::optional<ChunkRecord> found;
    int count = 0;
    for (const auto& chunk : chunks)
        if (std::strcmp (chunk.id, id) == 0)
        {
            found = chunk;
            ++count;
        }
    if (count == 0)
        message = label + " fehlt";
    else if (count > 1)
        message = label + " kommt " + std::to_string (count) + "-mal vor";
    return count == 1 ? found : std::nullopt;
}

// The SubFormat GUIDs of the extensible format; IEEE float differs in its first byte.
constexpr std::uint8_t pcmSubFormat[16] = { 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                            0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71 };

std::string readWavFormat (const std::uint8_t* bytes, const ChunkRecord& fmt, AudioHeader& header,
                           std::uint16_t& blockAlign)
{
    if (fmt.size < 16)
        return "WAV: fmt-Chunk ist " + decimal (fmt.size) + " Bytes lang, mindestens 16 erwartet";

    const auto* body = bytes + fmt.bodyOffset;
    const auto tag = readU16 (body);
    const auto channels = readU16 (body + 2);
    const auto sampleRate = readU32 (body + 4);
    const auto byteRate = readU32 (body + 8);
    blockAlign = readU16 (body + 12);
    const auto bits = readU16 (body + 14);

    if (channels == 0)
        return "WAV: fmt-Chunk nennt 0 Kanaele";
    if (sampleRate == 0)
        return "WAV: fmt-Chunk nennt eine Abtastrate von 0";
    if (blockAlign == 0)
        return "WAV: fmt-Chunk nennt blockAlign 0";

    std::string coding;
    if (tag == 1)
    {
        coding = "pcm";
    }
    else if (tag == 3)
    {
        coding = "ieee-float";
    }
    else if (tag == 0xFFFE)
    {
        if (fmt.size < 40)
            return "WAV: extensible fmt-Chunk ist " + decimal (fmt.size) + " Bytes lang, mindestens 40 erwartet";
        const auto cbSize = readU16 (body + 16);
        if (cbSize < 22 || (std::uint64_t) cbSize + 18 > fmt.size)
            return "WAV: extensible fmt-Erweiterung hat ungueltige Groesse " + decimal (cbSize);
        const auto validBits = readU16 (body + 18);
        if (validBits == 0 || validBits > bits)
            return "WAV: extensible validBitsPerSample " + decimal (validBits) + " passt nicht zu " + decimal (bits);
        const auto* guid = body + 24;
        if (std::memcmp (guid, pcmSubFormat, 16) == 0)
            coding = "pcm";
        else if (guid[0] == 0x03 && std::memcmp (guid + 1, pcmSubFormat + 1, 15) == 0)
            coding = "ieee-float";
        else
            return "WAV: extensible SubFormat-GUID ist weder PCM noch IEEE float";
    }
    else
    {
        return "WAV: Format " + decimal (tag) + " wird nicht unterstuetzt (nur PCM 1 und IEEE float 3)";
    }

    if (coding == "ieee-float" && bits != 32 && bits != 64)
        return "WAV: IEEE float mit " + decimal (bits) + " Bits pro Sample wird nicht unterstuetzt";
    if (coding == "pcm" && bits != 8 && bits != 16 && bits != 24 && bits != 32 && bits != 64)
        return "WAV: PCM mit " + decimal (bits) + " Bits pro Sample wird nicht unterstuetzt";

    const std::uint64_t expectedAlign = (std::uint64_t) bits * channels / 8;
    if (blockAlign != expectedAlign)
        return "WAV: blockAlign " + decimal (blockAlign) + ", erwartet " + decimal (expectedAlign) + " fuer "
               + decimal (channels) + " Kanaele und " + decimal (bits) + " Bits";

    const std::uint64_t expectedRate = (std::uint64_t) sampleRate * blockAlign;
    if (expectedRate > 4294967295ull || byteRate != expectedRate)
        return "WAV: byteRate " + decimal (byteRate) + ", erwartet " + decimal (expectedRate);

    header.coding = coding;
    header.channels = channels;
    header.sampleRate = sampleRate;
    header.bitsPerSample = bits;
    return {};
}

std::string readWavHeader (const std::uint8_t* bytes, std::uint64_t bytesRead, std::uint64_t fileLength,
                           AudioHeader& header, std::uint64_t& needBytes)
{
    if (fileLength < 12)
        return "WAV: mindestens 12 Bytes erwartet, nur " + decimal (fileLength) + " vorhanden";
    if (bytesRead < 12)
        return needMoreBytes ("WAV", 12, needBytes);
    if (std::memcmp (bytes, "RIFF", 4) != 0)
        return "WAV: RIFF-Kennung fehlt";
    if (std::memcmp (bytes + 8, "WAVE", 4) != 0)
        return "WAV: WAVE-Kennung fehlt";

    std::vector<ChunkRecord> chunks;
    if (auto text = walkChunks (bytes, 12, fileLength, bytesRead, "WAV", chunks, needBytes); ! text.empty())
        return text;

    std::string message;
    const auto fmt = findRequiredChunk (chunks, "fmt ", "WAV: fmt-Chunk", message);
    if (! fmt.has_value())
        return message;
    const auto data = findRequiredChunk (chunks, "data", "WAV: data-Chunk", message);
    if (! data.has_value())
        return message;

    if (fmt->bodyOffset + fmt->size > bytesRead)
        return needMoreBytes ("WAV: fmt-Chunk", fmt->bodyOffset + fmt->size, needBytes);

    // The converted codings (MS-ADPCM, mu-law, MP3 and Ogg Vorbis inside a
    // WAV) are not read here; readWavFormat refuses their tags.
    std::uint16_t blockAlign = 0;
    if (auto text = readWavFormat (bytes, *fmt, header, blockAlign); ! text.empty())
        return text;

    header.container = "wav";
    header.frames = (std::int64_t) (data->size / blockAlign);
    return {};
}

/** Grows the buffer towards `wanted` bytes in pieces of at most 1 MiB; true
    when it holds more bytes than before. Stops at a short read. */
bool readStreamPrefix (juce::InputStream& stream, std::vector<std::uint8_t>& buffer, std::uint64_t wanted)
{
    const auto before = buffer.size();
    while (buffer.size() < wanted)
    {
        const auto held = buffer.size();
        const auto piece = (size_t) std::min<std::uint64_t> (wanted - held, 1048576);
        buffer.resize (held + piece);
        const int read = stream.read (buffer.data() + held, (int) piece);
        const auto got = (size_t) std::max (read, 0);
        buffer.resize (held + got);
        if (got < piece)
            break;
    }
    return buffer.size() > before;
}
} // namespace

std::string probeAudioHeader (const void* bytes, std::uint64_t bytesRead, std::uint64_t fileLength,
                              AudioHeader& header, std::uint64_t& needBytes)
{
    needBytes = 0;
    try
    {
        if (bytes == nullptr)
            return "Audio: Eingabe ist null";
        if (bytesRead > fileLength)
            return "Audio: mehr gelesene Bytes (" + decimal (bytesRead) + ") als Dateilaenge (" + decimal (fileLength)
                   + ")";
        if (fileLength < 4)
            return "Audio: zu kurz (" + decimal (fileLength) + " Bytes)";
        if (bytesRead < 4)
            return needMoreBytes ("Audio", 4, needBytes);

        const auto* data = static_cast<const std::uint8_t*> (bytes);
        if (std::memcmp (data, "RIFF", 4) != 0)
            return "Audio: weder RIFF/WAVE noch FORM/AIFF(AIFC)";

        AudioHeader local;
        auto text = readWavHeader (data, bytesRead, fileLength, local, needBytes);
        if (text.empty())
            header = local;
        return text;
    }
    catch (...)
    {
        needBytes = 0;
        return "Audio: unerwarteter Lesefehler";
    }
}

std::string probeAudioHeaderInMemory (const void* bytes, std::uint64_t length, AudioHeader& header)
{
    std::uint64_t needBytes = 0;
    return probeAudioHeader (bytes, length, length, header, needBytes);
}

std::string readAudioHeaderFromFile (const juce::File& file, AudioHeader& header)
{
    const auto unreadable = "Datei nicht lesbar: " + file.getFullPathName().replaceCharacter ('\\', '/').toStdString();

    juce::FileInputStream stream (file);
    if (! stream.openedOk())
        return unreadable;

    const auto size = file.getSize();
    const std::uint64_t total = size > 0 ? (std::uint64_t) size : 0;

    std::vector<std::uint8_t> buffer;
    if (! readStreamPrefix (stream, buffer, std::min<std::uint64_t> (total, 65536)))
        return unreadable;

    for (;;)
    {
        std::uint64_t needBytes = 0;
        auto text = probeAudioHeader (buffer.data(), buffer.size(), total, header, needBytes);
        if (needBytes == 0)
            return text;
        if (! readStreamPrefix (stream, buffer, std::min (total, needBytes)))
            return unreadable;
    }
}

std::string readAudioHeaderFromArchive (const void* archive, std::size_t archiveSize, const std::string& entryName,
                                        AudioHeader& header)
{
    auto entry = extractZipEntry (archive, archiveSize, entryName);
    if (! entry.bytes.has_value())
        return entry.error;

    // An empty entry is a file too short for a header, not a missing input.
    static const std::uint8_t noBytes = 0;
    const void* data = entry.bytes->empty() ? &noBytes : entry.bytes->data();
    return probeAudioHeaderInMemory (data, entry.bytes->size(), header);
}

} // namespace sarnik
