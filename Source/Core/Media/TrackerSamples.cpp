#include "Core/Media/TrackerSamples.h"

#include "Core/Formats/ByteCursor.h"
#include "Core/Media/PcmWavFile.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace sarnik
{
namespace
{
/** Bounded little- and big-endian reads; every read outside the bytes fails. */
class Bytes
{
public:
    Bytes (const std::uint8_t* data, std::size_t size) : data (data), size (data != nullptr ? size : 0) {}

    bool has (std::size_t offset, std::size_t count) const { return offset <= size && count <= size - offset; }
    std::uint8_t u8 (std::size_t offset) const { return data[offset]; }
    std::uint16_t le16 (std::size_t at) const { return ByteCursor (data, size).at (at).u16le(); }
    std::uint16_t be16 (std::size_t at) const { return ByteCursor (data, size).at (at).u16be(); }
    std::uint32_t le32 (std::size_t at) const { return ByteCursor (data, size).at (at).u32le(); }
    bool equals (std::size_t at, const char* text) const
    {
        const auto length = std::strlen (text);
        return has (at, length) && std::memcmp (data + at, text, length) == 0;
    }
    const std::uint8_t* at (std::size_t offset) const { return data + offset; }

    const std::uint8_t* data;
    std::size_t size;
};

constexpr std::int32_t amigaRate = 8363;

/** The C-5 rate of a sample that is tuned by semitone and fine steps of 1/128 semitone. */
std::int32_t tunedRate (double semitones)
{
    return (std::int32_t) std::lround (amigaRate * std::pow (2.0, semitones / 12.0));
}

/** Interleaves planar stereo (all left frames, then all right ones) in place of its copy. */
std::vector<std::uint8_t> interleaved (const std::uint8_t* planar, std::uint32_t frames, int bytesPerValue)
{
    std::vector<std::uint8_t> out ((std::size_t) frames * 2 * (std::size_t) bytesPerValue);
    const auto channelBytes = (std::size_t) frames * (std::size_t) bytesPerValue;
    for (std::uint32_t f = 0; f < frames; ++f)
        for (int c = 0; c < 2; ++c)
            std::memcpy (out.data() + ((std::size_t) f * 2 + (std::size_t) c) * (std::size_t) bytesPerValue,
                         planar + (std::size_t) c * channelBytes + (std::size_t) f * (std::size_t) bytesPerValue,
                         (std::size_t) bytesPerValue);
    return out;
}

/** Turns unsigned values into signed ones (the top bit flipped). */
void flipSign (std::vector<std::uint8_t>& pcm, int bits)
{
    if (bits == 8)
        for (auto& b : pcm)
            b ^= 0x80;
    else
        for (std::size_t i = 1; i < pcm.size(); i += 2)
            pcm[i] ^= 0x80;
}

void setLoop (TrackerSamplePcm& sample, std::uint64_t start, std::uint64_t end)
{
    if (end > sample.frames)
        end = sample.frames;
    if (start < end)
    {
        sample.hasLoop = true;
        sample.loopStart = (std::uint32_t) start;
        sample.loopEnd = (std::uint32_t) end;
    }
}

// MOD ---------------------------------------------------------------------

int modChannelsOf (const Bytes& file)
{
    if (! file.has (1080, 4))
        return 0;
    const char* fourChannels[] = {"M.K.", "M!K!", "M&K!", "FLT4", "4CHN", "NSMS", "LARD", "PATT"};
    for (const auto* tag : fourChannels)
        if (file.equals (1080, tag))
            return 4;
    if (file.equals (1080, "FLT8") || file.equals (1080, "CD81") || file.equals (1080, "OKTA"))
        return 8;
    const auto* tag = file.at (1080);
    const auto digit = [] (std::uint8_t c) { return c >= '0' && c <= '9'; };
    if (digit (tag[0]) && std::memcmp (tag + 1, "CHN", 3) == 0)
        return tag[0] - '0';
    if (digit (tag[0]) && digit (tag[1]) && (std::memcmp (tag + 2, "CH", 2) == 0 || std::memcmp (tag + 2, "CN", 2) == 0))
        return (tag[0] - '0') * 10 + (tag[1] - '0');
    if (std::memcmp (tag, "TDZ", 3) == 0 && digit (tag[3]))
        return tag[3] - '0';
    return 0;
}

std::optional<TrackerSamplePcm> readMod (const Bytes& file, int sampleCount, int channels, std::int32_t n)
{
    const std::size_t headers = 20;
    const std::size_t orders = headers + (std::size_t) sampleCount * 30;
    const std::size_t patternsStart = orders + 130 + (sampleCount == 31 ? 4 : 0);
    if (n < 1 || n > sampleCount || channels < 1 || ! file.has (orders, 130))
        return std::nullopt;

    const auto songLength = file.u8 (orders);
    if (songLength < 1 || songLength > 128)
        return std::nullopt;
    // The highest pattern of all 128 entries, as ProTracker counts them; some
    // writers leave rubbish behind the song's length, and then only the
    // patterns the song plays are in the file.
    const auto highestPattern = [&] (int entries)
    {
        int patterns = 0;
        for (int i = 0; i < entries; ++i)
            patterns = std::max (patterns, file.u8 (orders + 2 + (std::size_t) i) + 1);
        return patterns;
    };
    std::size_t sampleBytes = 0;
    for (int i = 0; i < sampleCount; ++i)
        sampleBytes += (std::size_t) file.be16 (headers + (std::size_t) i * 30 + 22) * 2;
    const auto fits = [&] (int patterns)
    { return file.has (patternsStart, (std::size_t) patterns * 64 * (std::size_t) channels * 4 + sampleBytes); };
    auto patterns = highestPattern (128);
    if (! fits (patterns) && fits (highestPattern (songLength)))
        patterns = highestPattern (songLength);
    if (sampleCount == 15 && patterns > 64)
        return std::nullopt;

    auto offset = patternsStart + (std::size_t) patterns * 64 * (std::size_t) channels * 4;
    for (int i = 1; i <= sampleCount; ++i)
    {
        const auto header = headers + (std::size_t) (i - 1) * 30;
        const auto bytes = (std::size_t) file.be16 (header + 22) * 2;
        if (i < n)
        {
            offset += bytes;
            continue;
        }
        if (bytes == 0 || ! file.has (offset, bytes))
            return std::nullopt;

        TrackerSamplePcm sample;
        sample.pcm.assign (file.at (offset), file.at (offset) + bytes);
        sample.frames = (std::uint32_t) bytes;
        const auto finetune = (int) (file.u8 (header + 24) & 0x0F);
        sample.sampleRate = tunedRate ((finetune >= 8 ? finetune - 16 : finetune) / 8.0);
        const auto loopStart = (std::uint64_t) file.be16 (header + 26) * 2;
        const auto loopBytes = (std::uint64_t) file.be16 (header + 28) * 2;
        if (loopBytes > 2)
            setLoop (sample, loopStart, loopStart + loopBytes);
        return sample;
    }
    return std::nullopt;
}

/** A module without a tag is read as one of 15 samples only when its
    numbers hold together: printable sample names and lengths that fit. */
bool looksLikeMod15 (const Bytes& file)
{
    if (! file.has (0, 600))
        return false;
    std::size_t data = 600;
    int patterns = 0;
    for (int i = 0; i < 128; ++i)
        patterns = std::max (patterns, file.u8 (472 + (std::size_t) i) + 1);
    if (file.u8 (470) < 1 || file.u8 (470) > 128 || patterns > 64)
        return false;
    data += (std::size_t) patterns * 1024;
    for (int i = 0; i < 15; ++i)
    {
        const auto header = 20 + (std::size_t) i * 30;
        for (std::size_t c = 0; c < 22; ++c)
        {
            const auto ch = file.u8 (header + c);
            if (ch != 0 && (ch < 32 || ch > 126))
                return false;
        }
        if (file.u8 (header + 25) > 64)
            return false;
        data += (std::size_t) file.be16 (header + 22) * 2;
    }
    return data <= file.size;
}

// S3M ---------------------------------------------------------------------

std::optional<TrackerSamplePcm> readS3m (const Bytes& file, std::int32_t n)
{
    if (! file.has (0, 0x60))
        return std::nullopt;
    const auto orders = file.le16 (0x20);
    const auto instruments = file.le16 (0x22);
    const bool unsignedData = file.le16 (0x2A) != 1;
    const std::size_t pointer = 0x60 + (std::size_t) orders + (std::size_t) (n - 1) * 2;
    if (n < 1 || n > instruments || ! file.has (pointer, 2))
        return std::nullopt;

    const auto header = (std::size_t) file.le16 (pointer) * 16;
    if (! file.has (header, 0x50) || file.u8 (header) != 1 || ! file.equals (header + 0x4C, "SCRS"))
        return std::nullopt;
    if (file.u8 (header + 0x1E) != 0)
        return std::nullopt;

    const auto flags = file.u8 (header + 0x1F);
    TrackerSamplePcm sample;
    sample.channels = (flags & 2) != 0 ? 2 : 1;
    sample.bits = (flags & 4) != 0 ? 16 : 8;
    sample.frames = file.le32 (header + 0x10);
    sample.sampleRate = (std::int32_t) std::min<std::uint32_t> (file.le32 (header + 0x20), std::numeric_limits<std::int32_t>::max());
    const auto offset = ((std::size_t) file.u8 (header + 0x0D) << 20) | ((std::size_t) file.le16 (header + 0x0E) << 4);
    const auto bytes = (std::uint64_t) sample.frames * (std::uint64_t) sample.channels * (std::uint64_t) (sample.bits / 8);
    if (sample.frames == 0 || bytes > file.size || ! file.has (offset, (std::size_t) bytes))
        return std::nullopt;

    const auto* data = file.at (offset);
    sample.pcm = sample.channels == 2 ? interleaved (data, sample.frames, sample.bits / 8)
                                      : std::vector<std::uint8_t> (data, data + bytes);
    if (unsignedData)
        flipSign (sample.pcm, sample.bits);
    if ((flags & 1) != 0)
        setLoop (sample, file.le32 (header + 0x14), file.le32 (header + 0x18));
    return sample;
}

// XM ----------------------------------------------------------------------

std::optional<TrackerSamplePcm> readXm (const Bytes& file, std::int32_t n)
{
    if (! file.has (60, 20))
        return std::nullopt;
    const auto headerSize = file.le32 (60);
    const auto patterns = file.le16 (70);
    const auto instruments = file.le16 (72);
    std::uint64_t offset = 60 + (std::uint64_t) headerSize;

    for (int p = 0; p < patterns; ++p)
    {
        if (! file.has ((std::size_t) offset, 9))
            return std::nullopt;
        const auto length = file.le32 ((std::size_t) offset);
        const auto packed = file.le16 ((std::size_t) offset + 7);
        offset += (std::uint64_t) length + packed;
    }

    std::int32_t number = 0;
    for (int i = 0; i < instruments; ++i)
    {
        if (! file.has ((std::size_t) offset, 29))
            return std::nullopt;
        const auto instrumentSize = file.le32 ((std::size_t) offset);
        const auto samples = file.le16 ((std::size_t) offset + 27);
        if (samples == 0)
        {
            offset += instrumentSize;
            continue;
        }
        if (! file.has ((std::size_t) offset, 33) || samples > 128)
            return std::nullopt;
        const auto sampleHeaderSize = file.le32 ((std::size_t) offset + 29);
        if (sampleHeaderSize < 18)
            return std::nullopt;
        auto header = offset + instrumentSize;
        auto data = header + (std::uint64_t) samples * sampleHeaderSize;

        for (int s = 0; s < samples; ++s, header += sampleHeaderSize)
        {
            if (! file.has ((std::size_t) header, 18))
                return std::nullopt;
            const auto bytes = file.le32 ((std::size_t) header);
            ++number;
            if (number != n)
            {
                data += bytes;
                continue;
            }
            const auto type = file.u8 ((std::size_t) header + 14);
            TrackerSamplePcm sample;
            sample.bits = (type & 0x10) != 0 ? 16 : 8;
            sample.channels = (type & 0x20) != 0 ? 2 : 1;
            const auto frameBytes = (std::uint32_t) (sample.channels * sample.bits / 8);
            sample.frames = bytes / frameBytes;
            if (sample.frames == 0 || ! file.has ((std::size_t) data, bytes))
                return std::nullopt;

            // Deltas per channel; a stereo sample keeps its channels one after the other.
            const auto valueBytes = sample.bits / 8;
            std::vector<std::uint8_t> planar ((std::size_t) sample.frames * frameBytes);
            const auto perChannel = (std::size_t) sample.frames * (std::size_t) valueBytes;
            for (int c = 0; c < sample.channels; ++c)
            {
                const auto* from = file.at ((std::size_t) data) + (std::size_t) c * perChannel;
                auto* to = planar.data() + (std::size_t) c * perChannel;
                if (valueBytes == 1)
                {
                    std::uint8_t value = 0;
                    for (std::size_t k = 0; k < perChannel; ++k)
                        to[k] = value = (std::uint8_t) (value + from[k]);
                }
                else
                {
                    std::uint16_t value = 0;
                    for (std::size_t k = 0; k + 1 < perChannel; k += 2)
                    {
                        value = (std::uint16_t) (value + (from[k] | (from[k + 1] << 8)));
                        to[k] = (std::uint8_t) (value & 0xFF);
                        to[k + 1] = (std::uint8_t) (value >> 8);
                    }
                }
            }
            sample.pcm = sample.channels == 2 ? interleaved (planar.data(), sample.frames, valueBytes) : std::move (planar);
            sample.sampleRate = tunedRate ((std::int8_t) file.u8 ((std::size_t) header + 16)
                                           + (std::int8_t) file.u8 ((std::size_t) header + 13) / 128.0);
            if ((type & 3) != 0)
            {
                const auto loopStart = (std::uint64_t) file.le32 ((std::size_t) header + 4) / frameBytes;
                const auto loopLength = (std::uint64_t) file.le32 ((std::size_t) header + 8) / frameBytes;
                setLoop (sample, loopStart, loopStart + loopLength);
            }
            return sample;
        }
        offset = data;
    }
    return std::nullopt;
}

// IT ----------------------------------------------------------------------

/** Bits of a block of IT-compressed data, lowest bit first. */
class LsbBits
{
public:
    LsbBits (const std::uint8_t* data, std::size_t size) : data (data), size (size) {}

    /** Up to 24 bits; false once the data runs out. */
    bool read (int count, std::uint32_t& value)
    {
        value = 0;
        for (int i = 0; i < count; ++i)
        {
            if (byte >= size)
                return false;
            value |= (std::uint32_t) ((data[byte] >> bit) & 1) << i;
            if (++bit == 8)
            {
                bit = 0;
                ++byte;
            }
        }
        return true;
    }

private:
    const std::uint8_t* data;
    std::size_t size;
    std::size_t byte = 0;
    int bit = 0;
};


/** The compressed channels one after the other; none unless each holds every frame. */
std::optional<TrackerSamplePcm> decompressedIt (const Bytes& file, std::size_t offset, bool twice, TrackerSamplePcm sample)
{
    if (sample.frames == 0 || offset >= file.size)
        return std::nullopt;
    const auto valueBytes = (std::size_t) (sample.bits / 8);
    std::vector<std::vector<std::int16_t>> channels;
    for (int c = 0; c < sample.channels; ++c)
    {
        channels.push_back (decompressItSample (file.data, file.size, offset, sample.frames, sample.bits == 16, twice));
        if (channels.back().size() < sample.frames)
            return std::nullopt;
    }
    sample.pcm.reserve ((std::size_t) sample.frames * (std::size_t) sample.channels * valueBytes);
    for (std::uint32_t f = 0; f < sample.frames; ++f)
        for (const auto& channel : channels)
        {
            const auto value = (std::uint16_t) channel[f];
            sample.pcm.push_back ((std::uint8_t) (value & 0xFF));
            if (valueBytes == 2)
                sample.pcm.push_back ((std::uint8_t) (value >> 8));
        }
    return sample;
}

std::optional<TrackerSamplePcm> readIt (const Bytes& file, std::int32_t n)
{
    if (! file.has (0, 0xC0))
        return std::nullopt;
    const auto orders = file.le16 (0x20);
    const auto instruments = file.le16 (0x22);
    const auto samples = file.le16 (0x24);
    const std::size_t pointer = 0xC0 + (std::size_t) orders + (std::size_t) instruments * 4 + (std::size_t) (n - 1) * 4;
    if (n < 1 || n > samples || ! file.has (pointer, 4))
        return std::nullopt;

    const auto header = (std::size_t) file.le32 (pointer);
    if (! file.has (header, 0x50) || ! file.equals (header, "IMPS"))
        return std::nullopt;
    const auto flags = file.u8 (header + 0x12);
    // Without data of its own.
    if ((flags & 1) == 0)
        return std::nullopt;

    TrackerSamplePcm sample;
    sample.bits = (flags & 2) != 0 ? 16 : 8;
    sample.channels = (flags & 4) != 0 ? 2 : 1;
    sample.frames = file.le32 (header + 0x30);
    sample.sampleRate = (std::int32_t) std::min<std::uint32_t> (file.le32 (header + 0x3C), std::numeric_limits<std::int32_t>::max());
    const auto offset = (std::size_t) file.le32 (header + 0x48);
    if ((flags & 0x10) != 0)
        setLoop (sample, file.le32 (header + 0x34), file.le32 (header + 0x38));
    if ((flags & 8) != 0)
        return decompressedIt (file, offset, (file.u8 (header + 0x2E) & 4) != 0, std::move (sample));
    const auto bytes = (std::uint64_t) sample.frames * (std::uint64_t) sample.channels * (std::uint64_t) (sample.bits / 8);
    if (sample.frames == 0 || bytes > file.size || ! file.has (offset, (std::size_t) bytes))
        return std::nullopt;

    const auto* data = file.at (offset);
    sample.pcm = sample.channels == 2 ? interleaved (data, sample.frames, sample.bits / 8)
                                      : std::vector<std::uint8_t> (data, data + bytes);
    if ((file.u8 (header + 0x2E) & 1) == 0)
        flipSign (sample.pcm, sample.bits);
    return sample;
}
} // namespace

std::vector<std::int16_t> decompressItSample (const std::uint8_t* bytes, std::size_t size, std::size_t& pos,
                                              std::uint32_t frames, bool sixteen, bool twice)
{
    std::vector<std::int16_t> out;
    const int maxWidth = sixteen ? 17 : 9;
    const std::uint32_t blockFrames = sixteen ? 0x4000 : 0x8000;
    while (out.size() < frames)
    {
        if (pos + 2 > size)
            break;
        const std::size_t blockLength = ByteCursor (bytes, size).at (pos).u16le();
        pos += 2;
        const auto available = std::min (blockLength, size - pos);
        LsbBits bits (bytes + pos, available);
        pos += available;

        int width = maxWidth;
        std::int32_t first = 0, second = 0;
        auto left = std::min<std::uint32_t> (blockFrames, frames - (std::uint32_t) out.size());
        while (left > 0)
        {
            std::uint32_t value = 0;
            if (width < 1 || width > maxWidth || ! bits.read (width, value))
                break;
            if (width < 7)
            {
                if (value == (1u << (width - 1)))
                {
                    std::uint32_t next = 0;
                    if (! bits.read (sixteen ? 4 : 3, value))
                        break;
                    next = value + 1;
                    width = (int) next < width ? (int) next : (int) next + 1;
                    continue;
                }
            }
            else if (width < maxWidth)
            {
                const std::uint32_t border = ((sixteen ? 0xFFFFu : 0xFFu) >> (maxWidth - width)) - (sixteen ? 8u : 4u);
                if (value > border && value <= border + (sixteen ? 16u : 8u))
                {
                    const auto next = (int) (value - border);
                    width = next < width ? next : next + 1;
                    continue;
                }
            }
            else if ((value & (sixteen ? 0x10000u : 0x100u)) != 0)
            {
                width = (int) ((value + 1) & 0xFF);
                continue;
            }
            // A sample value of `width` bits (the top bit clear at the widest width).
            const int bitsOfValue = std::min (width, sixteen ? 16 : 8);
            const auto shift = 32 - bitsOfValue;
            const auto delta = (std::int32_t) (value << shift) >> shift;
            first += delta;
            second += first;
            const auto sampleValue = twice ? second : first;
            out.push_back (sixteen ? (std::int16_t) sampleValue : (std::int16_t) (std::int8_t) sampleValue);
            --left;
        }
        if (left > 0 && out.size() < frames && available < blockLength)
            break;
    }
    return out;
}

std::optional<std::int32_t> parseEmbeddedSamplePath (std::string_view path)
{
    constexpr std::string_view prefix = "sample/";
    if (path.substr (0, prefix.size()) != prefix)
        return std::nullopt;
    const auto* begin = path.data() + prefix.size();
    const auto* end = path.data() + path.size();
    std::int32_t number = 0;
    const auto [stop, error] = std::from_chars (begin, end, number);
    if (error != std::errc() || stop == begin || stop == end || *stop != ' ' || number <= 0)
        return std::nullopt;
    return number;
}

std::optional<TrackerSamplePcm> readTrackerSamplePcm (const std::uint8_t* bytes, std::size_t size, std::int32_t n)
{
    const Bytes file (bytes, size);
    if (file.equals (0, "IMPM"))
        return readIt (file, n);
    if (file.equals (0, "Extended Module: "))
        return readXm (file, n);
    if (file.equals (0x2C, "SCRM"))
        return readS3m (file, n);
    if (const auto channels = modChannelsOf (file); channels > 0)
        return readMod (file, 31, channels, n);
    if (looksLikeMod15 (file))
        return readMod (file, 15, 4, n);
    return std::nullopt;
}

std::vector<std::uint8_t> trackerSampleWav (const TrackerSamplePcm& sample)
{
    std::vector<std::uint8_t> data;
    data.reserve (sample.pcm.size());
    if (sample.bits == 8)
        // WAV keeps 8-bit samples unsigned.
        for (const auto b : sample.pcm)
            data.push_back ((std::uint8_t) (b ^ 0x80));
    else
        data.assign (sample.pcm.begin(), sample.pcm.begin() + (std::ptrdiff_t) (sample.pcm.size() & ~(std::size_t) 1));
    std::optional<PcmWavLoop> loop;
    if (sample.hasLoop)
        loop = PcmWavLoop { sample.loopStart, sample.loopEnd - 1 };
    return makePcmWavFile (data, (std::uint16_t) sample.channels, (std::uint16_t) sample.bits,
                           (std::uint32_t) sample.sampleRate, loop);
}

std::optional<std::vector<std::uint8_t>> extractEmbeddedSample (const std::uint8_t* bytes, std::size_t size,
                                                                std::int32_t n)
{
    const auto sample = readTrackerSamplePcm (bytes, size, n);
    if (! sample.has_value() || sample->sampleRate <= 0)
        return std::nullopt;
    return trackerSampleWav (*sample);
}

namespace
{
// Constant-initialised, so that a decoder installed by another file's static
// initialiser is never overwritten.
constinit std::atomic<ModuleSampleDecoder> installedDecoder { nullptr };
} // namespace

ModuleSampleDecoder setModuleSampleDecoder (ModuleSampleDecoder decoder)
{
    return installedDecoder.exchange (decoder);
}

std::optional<std::vector<std::uint8_t>> extractModuleSample (const std::uint8_t* bytes, std::size_t size,
                                                              std::int32_t n)
{
    if (auto own = extractEmbeddedSample (bytes, size, n))
        return own;
    const auto decoder = installedDecoder.load();
    return decoder != nullptr ? decoder (bytes, size, n) : std::nullopt;
}

} // namespace sarnik
