/*
 * Recognises WAV files with old codings, converts mu-law and MS-ADPCM to a 16-bit PCM WAV image in
 * memory, and locates an Ogg stream inside a WAV. parseLegacyWav gathers the fmt, data and fact
 * chunks and fills a LegacyWavLayout; decodeLegacyWav needs that layout together with the same
 * bytes, because the layout holds only offsets. parseOggInWav is a separate path that walks the
 * pages in the data chunk and reports where the stream lies. Every function here expects the whole
 * file in memory.
 */
#include "Core/Media/LegacyWav.h"

#include "Core/Media/AudioHeaderProbe.h"
#include "Core/Media/ChunkList.h"
#include "Core/Formats/ByteCursor.h"

#include <algorithm>
#include <cstring>

namespace sarnik
{
namespace
{
void appendUint16Le (std::vector<std::uint8_t>& bytes, std::uint32_t value)
{
    bytes.push_back ((std::uint8_t) (value & 0xFF));
    bytes.push_back ((std::uint8_t) ((value >> 8) & 0xFF));
}

void appendText (std::vector<std::uint8_t>& bytes, const char* fourBytes)
{
    bytes.insert (bytes.end(), fourBytes, fourBytes + 4);
}

// Step factors in 1/256, indexed by the unsigned 4-bit code: 230 shrinks the step, 768 triples it.
constexpr int adaptation[16] = {230, 230, 230, 230, 307, 409, 512, 614, 768, 614, 512, 409, 307, 230, 230, 230};

// The complemented byte holds the sign in bit 7, a shift in bits 4 to 6 and the mantissa below.
// For 0x80 the complement is 0x7F, so t is 252 << 7 = 32256 and the sample 32124; 0xFF gives 0.
std::int16_t muLawSample (std::uint8_t byte)
{
    const int u = (std::uint8_t) ~byte;
    const int t = (((u & 0x0F) << 3) + 0x84) << ((u >> 4) & 7);
    return (std::int16_t) ((u & 0x80) != 0 ? 0x84 - t : t - 0x84);
}

// Running state of one channel within a block; sample1 is the latest sample, sample2 the one
// before it.
struct AdpcmChannel
{
    std::int32_t coefficient1 = 0;
    std::int32_t coefficient2 = 0;
    std::int32_t delta = 0;
    std::int32_t sample1 = 0;
    std::int32_t sample2 = 0;

    std::int16_t decode (int code)
    {
        // Two products of 16-bit values can add up to 2^31, one more than 32 bits hold, so the sum
        // is formed in 64 bits.
        const std::int64_t prediction =
            ((std::int64_t) sample1 * coefficient1 + (std::int64_t) sample2 * coefficient2) / 256;
        // With coefficients 256 and 0, sample1 100 and delta 16, code 9 means -7: the value is 100
        // - 112 = -12, and delta becomes 16 * 614 >> 8 = 38.
        const int signedCode = code >= 8 ? code - 16 : code;
        const auto value =
            (std::int32_t) std::clamp<std::int64_t> (prediction + (std::int64_t) delta * signedCode, -32768, 32767);
        sample2 = sample1;
        sample1 = value;
        delta = (delta * adaptation[code]) >> 8;
        // The upper limit keeps the next product with 768 within 32 bits; the lower one keeps the
        // step from shrinking to 0.
        delta = std::clamp (delta, 16, 2796202);
        return (std::int16_t) value;
    }
};
} // namespace

void appendUint32Le (std::vector<std::uint8_t>& bytes, std::uint32_t value)
{
    appendUint16Le (bytes, value & 0xFFFF);
    appendUint16Le (bytes, value >> 16);
}

LegacyCoding isLegacyWav (const std::uint8_t* bytes, std::uint64_t length)
{
    const auto tag = findWavFormatTag (bytes, length);
    return tag.has_value() ? legacyCodingOf (*tag) : LegacyCoding::none;
}

bool isOggInWav (const std::uint8_t* bytes, std::uint64_t length)
{
    const auto tag = findWavFormatTag (bytes, length);
    return tag.has_value() && isOggVorbisTag (*tag);
}

std::string parseLegacyWav (const std::uint8_t* bytes, std::uint64_t length, LegacyWavLayout& layout)
{
    const auto tag = findWavFormatTag (bytes, length);
    if (! tag.has_value() || legacyCodingOf (*tag) == LegacyCoding::none)
        return "WAV: keine alte Kodierung";

    ChunkIndex chunks{"fmt ", "data", "fact"};
    HeaderBytes view (bytes, length, length);
    std::uint64_t needBytes = 0;
    // The view covers the whole file, so the walk has no reason to ask for more bytes. It starts
    // at 12, behind "RIFF", the size and "WAVE".
    if (auto text = walkChunks (
            view, 12, length, true, "WAV", [&chunks] (const ChunkRecord& c) { chunks.add (c); }, needBytes);
        ! text.empty())
        return text;

    // All three lookups run; the last failing one names the problem.
    std::string message;
    const auto fmt = chunks.findRequired ("fmt ", "WAV: fmt-Chunk", message);
    const auto data = chunks.findRequired ("data", "WAV: data-Chunk", message);
    const auto fact = chunks.findOptional ("fact", "WAV: fact-Chunk", message);
    // A failed required lookup writes a message, so an empty one proves that fmt and data can be
    // dereferenced below.
    if (! message.empty())
        return message;

    std::optional<std::uint32_t> factValue;
    // A missing or too short fact chunk leaves factValue empty instead of failing here.
    if (fact.has_value() && fact->size >= 4)
    {
        ByteCursor file (bytes, length);
        file.seek (fact->bodyOffset);
        factValue = file.u32le();
    }

    return parseLegacyFormat (bytes, fmt->bodyOffset, fmt->size, data->bodyOffset, data->size, factValue, layout);
}

// Appends interleaved samples block by block. False means only that a block names a coefficient
// pair beyond the table; a last block too short for its header ends the decoding with true.
bool decodeMsAdpcm (const std::uint8_t* bytes, const LegacyWavLayout& layout, std::vector<std::int16_t>& samples)
{
    const auto c = (std::uint64_t) layout.channels;
    const auto b = layout.blockAlign;
    // The parse proved the coefficient table within the fmt body and the data body within the file.
    const auto* fmt = bytes + layout.fmtOffset;
    const std::uint64_t coefficientCount = ByteCursor (fmt + 20, 2).u16le();
    const ByteCursor coefficients (fmt + 22, (std::size_t) (4 * coefficientCount));
    const auto* data = bytes + layout.dataOffset;

    // The channel arrays below hold two entries, and a block size of 0 would never advance the
    // loop.
    if (c == 0 || c > 2 || b == 0)
        return true;

    for (std::uint64_t start = 0; start < layout.dataLength; start += b)
    {
        const auto blockLength = std::min (b, layout.dataLength - start);
        // The block header takes 7 bytes per channel: 1 for the predictor, 2 each for the delta
        // and both samples. A mono block of 256 bytes thus yields 2 + 2 * 249 = 500 samples.
        if (blockLength < 7 * c)
            return true;

        // Per channel in turn: the predictor index, the delta, the second and the first sample.
        ByteCursor block (data + start, (std::size_t) blockLength);
        std::uint8_t predictors[2]{};
        AdpcmChannel channels[2];
        for (std::uint64_t ch = 0; ch < c; ++ch)
            predictors[ch] = block.u8();
        for (std::uint64_t ch = 0; ch < c; ++ch)
            channels[ch].delta = block.s16le();
        for (std::uint64_t ch = 0; ch < c; ++ch)
            channels[ch].sample1 = block.s16le();
        for (std::uint64_t ch = 0; ch < c; ++ch)
            channels[ch].sample2 = block.s16le();
        for (std::uint64_t ch = 0; ch < c; ++ch)
        {
            if (predictors[ch] >= coefficientCount)
                return false;
            auto pair = coefficients;
            // Each coefficient pair takes 4 bytes, so predictor 3 starts at byte 12 of the table.
            pair.seek (4 * (std::uint64_t) predictors[ch]);
            channels[ch].coefficient1 = pair.s16le();
            channels[ch].coefficient2 = pair.s16le();
        }

        // sample2 is the older one and must be output first.
        for (std::uint64_t ch = 0; ch < c; ++ch)
            samples.push_back ((std::int16_t) channels[ch].sample2);
        for (std::uint64_t ch = 0; ch < c; ++ch)
            samples.push_back ((std::int16_t) channels[ch].sample1);

        // The high half of a byte comes first. In stereo it belongs to channel 0 and the low half
        // to channel 1; in mono both are consecutive samples.
        std::uint64_t code = 0;
        for (const auto byte : block.rest())
        {
            samples.push_back (channels[code++ % c].decode (byte >> 4));
            samples.push_back (channels[code++ % c].decode (byte & 0x0F));
        }
    }
    return true;
}

// Writes image only on success. The layout must carry a frame count, and for mu-law one byte per
// sample must be present from dataOffset on.
std::string decodeLegacyWav (const std::uint8_t* bytes, const LegacyWavLayout& layout, std::vector<std::uint8_t>& image)
{
    if (! layout.frameCount.has_value() || layout.kind == LegacyCoding::mp3 || layout.kind == LegacyCoding::none)
        return "WAV: diese Kodierung wird nicht gewandelt";

    const auto channels = (std::uint64_t) layout.channels;
    const auto sampleCount = *layout.frameCount * channels;
    std::vector<std::int16_t> samples;
    samples.reserve ((std::size_t) (sampleCount + 2 * channels));

    if (layout.kind == LegacyCoding::muLaw)
    {
        const auto* data = bytes + layout.dataOffset;
        for (std::uint64_t i = 0; i < sampleCount; ++i)
            samples.push_back (muLawSample (data[i]));
    }
    else
    {
        if (! decodeMsAdpcm (bytes, layout, samples))
            return "WAV MS-ADPCM: ein Block nennt einen Koeffizienten, den der fmt-Block nicht hat";
        if (samples.size() < sampleCount)
            return "WAV MS-ADPCM: weniger Werte dekodiert als fact nennt";
        // The last block can decode to more samples than the frame count covers; the surplus is
        // cut off.
        samples.resize ((std::size_t) sampleCount);
    }

    const auto dataBytes = (std::uint32_t) (2 * sampleCount);
    std::vector<std::uint8_t> out;
    out.reserve ((std::size_t) (44 + 2 * sampleCount));
    appendText (out, "RIFF");
    // The RIFF size leaves out its own first 8 of the 44 header bytes. 1000 stereo frames give
    // 4000 data bytes and a RIFF size of 4036.
    appendUint32Le (out, dataBytes + 36);
    appendText (out, "WAVE");
    appendText (out, "fmt ");
    appendUint32Le (out, 16);
    appendUint16Le (out, 1);
    appendUint16Le (out, (std::uint32_t) channels);
    appendUint32Le (out, (std::uint32_t) layout.sampleRate);
    appendUint32Le (out, (std::uint32_t) (layout.sampleRate * channels * 2));
    appendUint16Le (out, (std::uint32_t) (channels * 2));
    appendUint16Le (out, 16);
    appendText (out, "data");
    appendUint32Le (out, dataBytes);
    for (const auto sample : samples)
        appendUint16Le (out, (std::uint16_t) sample);

    image = std::move (out);
    return {};
}

// Sets both outputs only on success; the length covers whole pages of the first stream, not the
// entire data chunk.
std::string parseOggInWav (const std::uint8_t* bytes, std::uint64_t length, std::uint64_t& streamOffset,
                           std::uint64_t& streamLength)
{
    AudioHeader header;
    if (auto text = AudioHeaderProbe::probeAudioHeaderInMemory (bytes, length, header); ! text.empty())
        return text;

    const auto tag = findWavFormatTag (bytes, length);
    if (! tag.has_value() || ! isOggVorbisTag (*tag))
        return "WAV: keine Ogg-Kennung";

    ChunkIndex chunks{"data"};
    HeaderBytes view (bytes, length, length);
    std::uint64_t needBytes = 0;
    walkChunks (
        view, 12, length, true, "WAV", [&chunks] (const ChunkRecord& c) { chunks.add (c); }, needBytes);
    std::string message;
    const auto data = chunks.findRequired ("data", "WAV: data-Chunk", message);
    if (! data.has_value())
        return message;

    ByteCursor stream (bytes + data->bodyOffset, (std::size_t) data->size);
    std::uint32_t firstSerial = 0;
    std::uint64_t o = 0;
    while (stream.remaining() >= 27)
    {
        // Parsing runs on a copy, so stream moves on only after a whole page has been accepted.
        auto page = stream;
        if (page.fourCC() != "OggS")
            break;
        page.skip (1); // version
        const auto headerType = page.u8();
        page.skip (8); // granule position
        const auto serial = page.u32le();
        page.skip (8); // sequence number, checksum
        const std::uint64_t segments = page.u8();
        std::uint64_t pageBody = 0;
        // The lacing values add up to the body size: two segments of 255 and 10 make 265 bytes,
        // and the page 27 + 2 + 265 = 294.
        for (const auto lacing : page.bytes (segments))
            pageBody += lacing;
        if (! page.skip (pageBody))
            break;
        // An o of 0 means that no page has been accepted yet, so this one sets the serial; a page
        // with another serial ends the stream.
        if (o == 0)
            firstSerial = serial;
        else if (serial != firstSerial)
            break;
        o = page.position();
        stream = page;
        // Bit 0x04 marks the last page of a logical Ogg stream; whatever follows in the data chunk
        // is left out.
        if ((headerType & 0x04) != 0)
            break;
    }

    if (o == 0)
        return "WAV mit Ogg-Kennung: keine ganze Ogg-Seite";
    streamOffset = data->bodyOffset;
    streamLength = o;
    return {};
}

} // namespace sarnik
