/*
 * Turns the first bytes of a RIFF/WAVE file into an AudioHeader, or into one German diagnostic.
 * readWavHeader checks the two magic words, collects the fmt, data and fact chunks, and lets the
 * format tag choose the path: Ogg inside a WAV, one of the old codings, or PCM and float by way of
 * readFormatBody. Each path fills the header only after its last test, so a failed read leaves the
 * caller's header as it was. Where the bytes at hand end too early, the text comes from
 * needMoreBytes, which is also given needBytes. The public functions that take raw pointers wrap
 * the same helpers for callers that already hold chunk records.
 */
#include "Core/Media/WavHeader.h"

#include "Core/Media/AudioLengthProbe.h"
#include "Core/Formats/ByteCursor.h"

#include <algorithm>
#include <cstring>

namespace sarnik
{
namespace
{
std::string decimal (std::uint64_t value)
{
    return std::to_string (value);
}

// The fmt bytes any reader here looks at: the extensible format ends at 40,
// the MS-ADPCM tests at 22 (the coefficient table is read only when decoding).
constexpr std::uint64_t fmtPrefix = 40;

constexpr std::uint8_t pcmSubFormat[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                           0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

/** readWavFormat over the first min(size, 40) bytes of the fmt body. */
std::string readFormatBody (const std::uint8_t* body, std::uint64_t size, AudioHeader& header,
                            std::uint16_t& blockAlign)
{
    // The 16 fixed bytes are read below without further length tests, so a shorter body has to
    // stop here.
    if (size < 16)
        return "WAV: fmt-Chunk ist " + decimal (size) + " Bytes lang, mindestens 16 erwartet";

    // The cursor sees at most 40 bytes, while size stays the full chunk length, because the cbSize
    // test below compares against the whole body.
    ByteCursor format (body, (std::size_t) std::min (size, fmtPrefix));
    const auto tag = format.u16le();
    const auto channels = format.u16le();
    const auto sampleRate = format.u32le();
    const auto byteRate = format.u32le();
    // Goes straight into the caller's variable, so it is set even when a later test fails; the
    // header is not.
    blockAlign = format.u16le();
    const auto bits = format.u16le();

    if (channels == 0)
        return "WAV: fmt-Chunk nennt 0 Kanaele";
    if (sampleRate == 0)
        return "WAV: fmt-Chunk nennt eine Abtastrate von 0";
    // readWavHeader divides the data size by this value, so 0 may not get past this point.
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
        // 40 is the 16 fixed bytes, the 2 bytes of cbSize and the 22 bytes of extension read
        // below.
        if (size < 40)
            return "WAV: extensible fmt-Chunk ist " + decimal (size) + " Bytes lang, mindestens 40 erwartet";
        const auto cbSize = format.u16le();
        // 18 is the 16 fixed bytes plus the cbSize field itself. In a 40-byte body a cbSize of 22
        // just fits (22 + 18 = 40); 24 would need 42 and is refused.
        if (cbSize < 22 || (std::uint64_t) cbSize + 18 > size)
            return "WAV: extensible fmt-Erweiterung hat ungueltige Groesse " + decimal (cbSize);
        const auto validBits = format.u16le();
        // Fewer valid bits than stored bits are allowed: 24 valid bits in 32 pass, and the header
        // then reports the stored 32.
        if (validBits == 0 || validBits > bits)
            return "WAV: extensible validBitsPerSample " + decimal (validBits) + " passt nicht zu " + decimal (bits);
        format.skip (4); // channel mask
        const auto* guid = format.bytes (16).data();
        // The two accepted GUIDs differ in their first byte only, so the float test reuses the
        // other 15 bytes of the PCM table.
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

    // Bytes per frame, for example 24 bits * 2 channels / 8 = 6. The division has no remainder,
    // since the accepted bit depths are multiples of 8.
    const std::uint64_t expectedAlign = (std::uint64_t) bits * channels / 8;
    if (blockAlign != expectedAlign)
        return "WAV: blockAlign " + decimal (blockAlign) + ", erwartet " + decimal (expectedAlign) + " fuer " +
               decimal (channels) + " Kanaele und " + decimal (bits) + " Bits";

    // Computed in 64 bits because the product can exceed the 32-bit byteRate field; such a rate
    // cannot be stated there and is refused. 44100 Hz with blockAlign 6 must give 264600.
    const std::uint64_t expectedRate = (std::uint64_t) sampleRate * blockAlign;
    if (expectedRate > 4294967295ull || byteRate != expectedRate)
        return "WAV: byteRate " + decimal (byteRate) + ", erwartet " + decimal (expectedRate);

    // First write to the header, after the last test. Container and frames are left to the caller,
    // who knows the data chunk.
    header.coding = coding;
    header.channels = channels;
    header.sampleRate = sampleRate;
    header.bitsPerSample = bits;
    return {};
}

/** parseLegacyFormat over the first min(fmtLength, 40) bytes of the fmt body. */
std::string parseFormatBody (const std::uint8_t* body, std::uint64_t fmtOffset, std::uint64_t fmtLength,
                             std::uint64_t dataOffset, std::uint64_t dataLength, std::optional<std::uint32_t> factValue,
                             LegacyWavLayout& layout)
{
    if (fmtLength <= 15)
        return "WAV: fmt-Block zu kurz";

    // Needs the 16 bytes just tested for. The results gather in a local layout, so the caller's
    // one stays untouched on failure.
    ByteCursor format (body, 16);
    LegacyWavLayout parsed;
    parsed.kind = legacyCodingOf (format.u16le());
    parsed.channels = format.u16le();
    parsed.sampleRate = format.u32le();
    format.skip (4); // byte rate
    parsed.blockAlign = format.u16le();
    const auto bits = format.u16le();
    parsed.fmtOffset = fmtOffset;
    parsed.dataOffset = dataOffset;
    parsed.dataLength = dataLength;

    if (parsed.kind == LegacyCoding::none)
        return "WAV: keine alte Kodierung";
    // The divisions by blockAlign here and by the channel count in checkMsAdpcmLayout rely on this
    // test coming first.
    if (parsed.channels == 0 || parsed.sampleRate == 0 || parsed.blockAlign == 0)
        return "WAV: fmt-Block nennt 0 Kanaele, Rate oder blockAlign";

    // MP3 matches neither branch and leaves with an empty frameCount, which legacyHeader turns
    // into its own diagnostic.
    if (parsed.kind == LegacyCoding::muLaw)
    {
        if (bits != 8 || parsed.blockAlign != (std::uint64_t) parsed.channels)
            return "WAV \xC2\xB5-law: erwartet 8 Bits und ein Byte je Kanal";
        // One byte per channel makes a frame; bytes of an incomplete last frame are not counted.
        parsed.frameCount = dataLength / parsed.blockAlign;
    }
    else if (parsed.kind == LegacyCoding::msAdpcm)
    {
        // Receives the partly filled layout and adds samplesPerBlock and frameCount to it.
        if (auto text = checkMsAdpcmLayout (body, fmtLength, factValue, parsed); ! text.empty())
            return text;
    }

    layout = parsed;
    return {};
}

std::string legacyHeader (HeaderBytes& bytes, const ChunkIndex& chunks, const ChunkRecord& fmt, const ChunkRecord& data,
                          AudioHeader& header, std::uint64_t& needBytes)
{
    // A missing fact chunk is no error at this point; only a text in message ends the read.
    std::string message;
    const auto fact = chunks.findOptional ("fact", "WAV: fact-Chunk", message);
    if (! message.empty())
        return message;

    std::optional<std::uint32_t> factValue;
    // A fact body under 4 bytes counts as no fact value. Mu-law does without one, MS-ADPCM is
    // refused later for lack of it.
    if (fact.has_value() && fact->size >= 4)
    {
        if (! bytes.has (fact->bodyOffset + 4))
            return needMoreBytes ("WAV: fact-Chunk", fact->bodyOffset + 4, needBytes);
        factValue = bytes.u32le (fact->bodyOffset);
    }

    LegacyWavLayout layout;
    // The fmt body must already be readable here; readWavHeader makes sure of that before it
    // calls.
    const auto prefix = (std::size_t) std::min (fmt.size, fmtPrefix);
    if (auto text = parseFormatBody (bytes.at (fmt.bodyOffset, prefix), fmt.bodyOffset, fmt.size, data.bodyOffset,
                                     data.size, factValue, layout);
        ! text.empty())
        return text;

    if (! layout.frameCount.has_value())
        return "WAV: MP3 in der WAV-Huelle, Laenge nicht belegt";

    header.container = "wav";
    header.coding = layout.kind == LegacyCoding::muLaw ? "mu-law" : "ms-adpcm";
    header.frames = (std::int64_t) *layout.frameCount;
    header.channels = layout.channels;
    header.sampleRate = (std::int64_t) layout.sampleRate;
    header.bitsPerSample = layout.kind == LegacyCoding::muLaw ? 8 : 4;
    return {};
}

std::string oggInWavHeader (HeaderBytes& bytes, const ChunkRecord& fmt, const ChunkRecord& data, AudioHeader& header,
                            std::uint64_t& needBytes)
{
    // An Ogg page header alone takes 27 bytes.
    if (data.size <= 26)
        return "WAV mit Ogg-Kennung: data-Block zu kurz fuer eine Ogg-Seite";
    // Unlike the other paths this one needs the whole data body, since the length is worked out
    // from the Ogg stream itself.
    if (! bytes.has (data.bodyOffset + data.size))
        return needMoreBytes ("WAV mit Ogg-Kennung", data.bodyOffset + data.size, needBytes);
    if (! bytes.matches (data.bodyOffset, "OggS"))
        return "WAV mit Ogg-Kennung: data-Block ist kein Ogg-Strom";

    // A view of the data body alone, so the probe sees the stream as if it were a file of its own,
    // starting at offset 0.
    HeaderBytes stream (bytes, data.bodyOffset, data.size);
    AudioHeader ogg;
    // The data body is already complete, so a wish for more bytes from the inner probe is not
    // passed on; its text still is.
    std::uint64_t ignored = 0;
    if (auto text = probeAudioLength (stream, ogg, ignored); ! text.empty())
        return "WAV mit Ogg-Kennung: " + text;

    // Channels and rate lie in bytes 2 to 7 of the fmt body. A shorter body skips the comparison
    // and the Ogg stream alone decides.
    if (fmt.size >= 8)
    {
        auto format = bytes.cursor (fmt.bodyOffset, 8);
        format.skip (2); // format tag
        const auto channels = format.u16le();
        const auto sampleRate = format.u32le();
        if (channels != ogg.channels || (std::int64_t) sampleRate != ogg.sampleRate)
            return "WAV mit Ogg-Kennung: Kanaele oder Rate im fmt-Block widersprechen dem Ogg-Strom";
    }

    // Coding, frames, channels and rate all come from the stream; only the container says that it
    // lies in a WAV.
    header = ogg;
    header.container = "wav";
    return {};
}

// Builds from a finished chunk list the same index readWavHeader fills while walking. Both must
// name the same three ids, because legacyHeader looks up "fact" in either.
ChunkIndex indexFromList (const std::vector<ChunkRecord>& chunkList)
{
    ChunkIndex index{"fmt ", "data", "fact"};
    for (const auto& chunk : chunkList)
        index.add (chunk);
    return index;
}
} // namespace

LegacyCoding legacyCodingOf (std::uint16_t tag) noexcept
{
    switch (tag)
    {
    case 2:
        return LegacyCoding::msAdpcm;
    case 7:
        return LegacyCoding::muLaw;
    case 0x55:
        return LegacyCoding::mp3;
    default:
        return LegacyCoding::none;
    }
}

bool isOggVorbisTag (std::uint16_t tag) noexcept
{
    return (tag >= 0x674F && tag <= 0x6751) || (tag >= 0x676F && tag <= 0x6771);
}

std::optional<std::uint16_t> findWavFormatTag (const std::uint8_t* bytes, std::uint64_t length)
{
    ByteCursor file (bytes, length);
    // The conditions run left to right and each one moves the cursor: the first magic word, the 4
    // size bytes, then the second.
    if (file.fourCC() != "RIFF" || ! file.skip (4) || file.fourCC() != "WAVE")
        return std::nullopt;

    // 10 bytes are a chunk header of 8 plus the 2 bytes of a tag.
    while (file.remaining() >= 10)
    {
        const auto id = file.fourCC();
        const std::uint64_t size = file.u32le();
        if (id == "fmt ")
        {
            // The first fmt chunk decides: if it is too short for a tag, no later one is tried.
            if (size < 2)
                return std::nullopt;
            return file.u16le();
        }
        // Chunk bodies are padded to an even length, so a body of 5 bytes moves the cursor by 6.
        // The 64-bit size keeps the added byte from wrapping at the 32-bit maximum.
        if (! file.skip (size + size % 2))
            break;
    }
    return std::nullopt;
}

// Expects channels, blockAlign and dataLength to be filled in, the first two above 0. Works out
// how many frames the blocks can hold and accepts the fact value only if it ends within the last
// block.
std::string checkMsAdpcmLayout (const std::uint8_t* fmtBody, std::uint64_t fmtLength,
                                std::optional<std::uint32_t> factValue, LegacyWavLayout& layout)
{
    const std::uint64_t c = (std::uint64_t) layout.channels;
    ByteCursor format (fmtBody, (std::size_t) std::min<std::uint64_t> (fmtLength, 22));
    format.skip (14);
    const auto bits = format.u16le();
    // Fails when the body ended before byte 16, so bits is not judged before this test.
    if (! format.ok())
        return "WAV: fmt-Block zu kurz";
    if (bits != 4)
        return "WAV MS-ADPCM: " + decimal (bits) + " Bits je Wert, erwartet 4";
    if (c > 2)
        return "WAV MS-ADPCM: " + decimal (c) + " Kanaele, hoechstens 2";
    if (fmtLength < 22)
        return "WAV MS-ADPCM: fmt-Block ohne Erweiterung";

    const std::uint64_t cbSize = format.u16le();
    const std::uint64_t s = format.u16le();
    const std::uint64_t n = format.u16le();
    // n counts coefficient pairs of 4 bytes. With the two 16-bit counts before them they need 4n +
    // 4 bytes of extension, and 18 more for the whole body: 7 pairs need a cbSize of 32 and a body
    // of 50 bytes.
    if (n == 0 || cbSize < 4 * n + 4 || fmtLength < 4 * n + 22)
        return "WAV MS-ADPCM: Koeffiziententabelle passt nicht in den fmt-Block";

    layout.samplesPerBlock = s;
    const auto b = layout.blockAlign;
    // Each channel's block header takes 7 bytes and already holds two samples; every further byte
    // holds two more. A mono block of 256 bytes gives (256 - 7) * 2 + 2 = 500. The first test
    // keeps the unsigned subtraction from wrapping.
    if (b < 7 * c || s != (b - 7 * c) * 2 / c + 2)
        return "WAV MS-ADPCM: blockAlign und Werte je Block passen nicht zusammen";

    const auto full = layout.dataLength / b;
    const auto rest = layout.dataLength % b;
    // A cut last block counts only if its headers are complete. With mono blocks of 256 bytes, 612
    // data bytes are 2 full blocks and 100 bytes over, which give 93 * 2 + 2 = 188 frames, 1188 in
    // total.
    const std::uint64_t partial = rest >= 7 * c ? (rest - 7 * c) * 2 / c + 2 : 0;
    const auto total = full * s + partial;
    const auto last = partial != 0 ? partial : s;

    if (! factValue.has_value())
        return "WAV MS-ADPCM: fact-Block fehlt, Laenge nicht belegt";

    const std::uint64_t f = *factValue;
    // The fact value may drop padding frames from the last block but no whole block. With 1188
    // frames and 188 in the last block, 1001 to 1188 pass; 1000 and 1189 do not.
    if (total != 0 && f + last > total && f <= total)
    {
        layout.frameCount = f;
        return {};
    }
    return "WAV MS-ADPCM: fact " + decimal (f) + " passt nicht zu " + decimal (total) + " Werten in den Bloecken";
}

std::string parseLegacyFormat (const std::uint8_t* bytes, std::uint64_t fmtOffset, std::uint64_t fmtLength,
                               std::uint64_t dataOffset, std::uint64_t dataLength,
                               std::optional<std::uint32_t> factValue, LegacyWavLayout& layout)
{
    return parseFormatBody (bytes + fmtOffset, fmtOffset, fmtLength, dataOffset, dataLength, factValue, layout);
}

std::string readWavFormat (const std::uint8_t* bytes, const ChunkRecord& fmtChunk, AudioHeader& header,
                           std::uint16_t& blockAlign)
{
    return readFormatBody (bytes + fmtChunk.bodyOffset, fmtChunk.size, header, blockAlign);
}

std::string readLegacyWavHeader (const std::uint8_t* bytes, std::uint64_t bytesRead,
                                 const std::vector<ChunkRecord>& chunkList, const ChunkRecord& fmtChunk,
                                 const ChunkRecord& dataChunk, AudioHeader& header, std::uint64_t& needBytes)
{
    // The file length is not known here, so the view takes the larger of the bytes read and the
    // end of the data chunk.
    HeaderBytes view (bytes, bytesRead, std::max (bytesRead, dataChunk.bodyOffset + dataChunk.size));
    return legacyHeader (view, indexFromList (chunkList), fmtChunk, dataChunk, header, needBytes);
}

std::string readOggInWavHeader (const std::uint8_t* bytes, std::uint64_t bytesRead, const ChunkRecord& fmtChunk,
                                const ChunkRecord& dataChunk, AudioHeader& header, std::uint64_t& needBytes)
{
    HeaderBytes view (bytes, bytesRead, std::max (bytesRead, dataChunk.bodyOffset + dataChunk.size));
    return oggInWavHeader (view, fmtChunk, dataChunk, header, needBytes);
}

std::string readWavHeader (HeaderBytes& bytes, AudioHeader& header, std::uint64_t& needBytes)
{
    const auto fileLength = bytes.fileLength();
    // A file under 12 bytes can never be a WAV; a longer one of which fewer than 12 bytes were
    // read only needs more bytes.
    if (fileLength < 12)
        return "WAV: mindestens 12 Bytes erwartet, nur " + decimal (fileLength) + " vorhanden";
    if (! bytes.has (12))
        return needMoreBytes ("WAV", 12, needBytes);
    if (! bytes.matches (0, "RIFF"))
        return "WAV: RIFF-Kennung fehlt";
    if (! bytes.matches (8, "WAVE"))
        return "WAV: WAVE-Kennung fehlt";

    ChunkIndex chunks{"fmt ", "data", "fact"};
    // The walk starts at 12, behind the RIFF word, its size and the WAVE word.
    if (auto text = walkChunks (
            bytes, 12, fileLength, true, "WAV", [&chunks] (const ChunkRecord& c) { chunks.add (c); }, needBytes);
        ! text.empty())
        return text;

    std::string message;
    const auto fmt = chunks.findRequired ("fmt ", "WAV: fmt-Chunk", message);
    if (! fmt.has_value())
        return message;
    const auto data = chunks.findRequired ("data", "WAV: data-Chunk", message);
    if (! data.has_value())
        return message;

    // The paths below take pointers into the fmt body, so all of it must be there first.
    if (! bytes.has (fmt->bodyOffset + fmt->size))
        return needMoreBytes ("WAV: fmt-Chunk", fmt->bodyOffset + fmt->size, needBytes);

    // A body too short for a tag falls through to readFormatBody, which reports its length. The
    // special tags are sorted out first because readFormatBody refuses them.
    if (fmt->size >= 2)
    {
        const auto tag = bytes.u16le (fmt->bodyOffset);
        if (isOggVorbisTag (tag))
            return oggInWavHeader (bytes, *fmt, *data, header, needBytes);
        if (legacyCodingOf (tag) != LegacyCoding::none)
            return legacyHeader (bytes, chunks, *fmt, *data, header, needBytes);
    }

    std::uint16_t blockAlign = 0;
    const auto prefix = (std::size_t) std::min (fmt->size, fmtPrefix);
    if (auto text = readFormatBody (bytes.at (fmt->bodyOffset, prefix), fmt->size, header, blockAlign); ! text.empty())
        return text;

    header.container = "wav";
    // Whole frames only: 1003 bytes with blockAlign 4 give 250. The divisor is not 0, as
    // readFormatBody has succeeded.
    header.frames = (std::int64_t) (data->size / blockAlign);
    return {};
}

std::string readWavHeader (const std::uint8_t* bytes, std::uint64_t bytesRead, std::uint64_t fileLength,
                           AudioHeader& header, std::uint64_t& needBytes)
{
    // A null pointer counts as no bytes read, while the file length is kept, so a long enough file
    // leads to a request for bytes.
    HeaderBytes view (bytes, bytes == nullptr ? 0 : bytesRead, fileLength);
    return readWavHeader (view, header, needBytes);
}

} // namespace sarnik
