#include "Core/Media/TrackerSamples.h"

#include "Core/Formats/ByteCursor.h"
#include "Core/Media/PcmWavFile.h"
#include "Core/Media/TrackerSampleHeaders.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstring>

namespace sarnik
{
namespace
{
/** Bounded reads of the few fields that tell a module's form; every read outside the bytes fails. */
class Bytes
{
public:
    Bytes (const std::uint8_t* data, std::size_t size) : data (data), size (data != nullptr ? size : 0) {}

    bool has (std::size_t offset, std::size_t count) const { return offset <= size && count <= size - offset; }
    std::uint8_t u8 (std::size_t offset) const { return data[offset]; }
    std::uint16_t be16 (std::size_t at) const { return ByteCursor (data, size).at (at).u16be(); }
    bool equals (std::size_t at, const char* text) const
    {
        const auto length = std::strlen (text);
        return has (at, length) && std::memcmp (data + at, text, length) == 0;
    }
    const std::uint8_t* at (std::size_t offset) const { return data + offset; }

    const std::uint8_t* data;
    std::size_t size;
};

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

/** The sample headers of a MOD of `slots` samples: its data follows the
    highest pattern of all 128 order entries, as ProTracker counts them, or,
    where those do not fit the bytes, of the entries the song plays (some
    writers leave rubbish behind the song's length, and then only the
    patterns the song plays are in the file). */
TrackerSampleHeaders modSampleHeaders (const Bytes& file, int slots, int channels)
{
    const std::size_t orders = 20 + (std::size_t) slots * 30;
    if (channels < 1 || ! file.has (orders, 130))
        return {};
    const auto songLength = file.u8 (orders);
    if (songLength < 1 || songLength > 128)
        return {};
    const auto highestPattern = [&] (int entries)
    {
        int patterns = 0;
        for (int i = 0; i < entries; ++i)
            patterns = std::max (patterns, file.u8 (orders + 2 + (std::size_t) i) + 1);
        return patterns;
    };
    const auto read = [&] (int patterns)
    { return readModSampleHeaders (file.data, file.size, slots, channels, (std::uint64_t) patterns); };
    const auto fits = [&] (int patterns)
    {
        std::uint64_t end = (slots == 31 ? 1084u : 600u) + (std::uint64_t) patterns * 64 * 4 * (std::uint64_t) channels;
        for (const auto& sample : read (patterns).samples)
            end += sample.frames;
        return end <= file.size;
    };
    auto patterns = highestPattern (128);
    if (! fits (patterns) && fits (highestPattern (songLength)))
        patterns = highestPattern (songLength);
    if (slots == 15 && patterns > 64)
        return {};
    return read (patterns);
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

enum class ModuleType
{
    it,
    s3m,
    xm,
    mod,
    /** None of the forms read here. */
    other,
};

struct ModuleForm
{
    ModuleType type = ModuleType::other;
    /** MOD only: 31 or 15 sample slots, and the channels its tag names. */
    int slots = 0;
    int channels = 0;
};

/** The form by the module's head: the tags of IT, S3M, XM and MOD, or a MOD of 15 samples that holds together. */
ModuleForm formOf (const Bytes& file)
{
    if (file.equals (0, "IMPM"))
        return { ModuleType::it };
    if (file.equals (0x2C, "SCRM"))
        return { ModuleType::s3m };
    if (file.equals (0, "Extended Module: "))
        return { ModuleType::xm };
    if (const auto channels = modChannelsOf (file); channels > 0)
        return { ModuleType::mod, 31, channels };
    if (looksLikeMod15 (file))
        return { ModuleType::mod, 15, 4 };
    return {};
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
        // The sums wrap in the sample's width, which 32 unsigned bits keep: a long block of
        // steep deltas passes any signed range.
        std::uint32_t first = 0, second = 0;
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
            first += (std::uint32_t) delta;
            second += first;
            const auto sampleValue = twice ? second : first;
            out.push_back (sixteen ? (std::int16_t) (std::uint16_t) sampleValue
                                   : (std::int16_t) (std::int8_t) (std::uint8_t) sampleValue);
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
    const auto form = formOf (file);
    TrackerSampleHeaders headers;
    switch (form.type)
    {
        case ModuleType::it: headers = readItSampleHeaders (file.data, file.size); break;
        case ModuleType::s3m: headers = readS3mSampleHeaders (file.data, file.size); break;
        case ModuleType::xm: headers = readXmSampleHeaders (file.data, file.size); break;
        case ModuleType::mod: headers = modSampleHeaders (file, form.slots, form.channels); break;
        case ModuleType::other: break;
    }
    if (n < 1 || (std::size_t) n > headers.samples.size())
        return std::nullopt;
    const auto& header = headers.samples[(std::size_t) n - 1];
    auto sample = decodeTrackerSample (file.data, file.size, header);
    // A sample is drawn whole or not at all (the import keeps what it decoded).
    if (! sample || sample->frames != header.frames)
        return std::nullopt;
    // S3M and IT store each sample's rate; the others tune 8363 Hz.
    const bool storedRate = form.type == ModuleType::it || form.type == ModuleType::s3m;
    sample->sampleRate = storedRate ? header.storedRate : header.typeRate;
    return sample;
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
    // A form read here keeps its rule: a sample whole or none at all.
    if (formOf (Bytes (bytes, size)).type != ModuleType::other)
        return extractEmbeddedSample (bytes, size, n);
    const auto decoder = installedDecoder.load();
    return decoder != nullptr ? decoder (bytes, size, n) : std::nullopt;
}

} // namespace sarnik
