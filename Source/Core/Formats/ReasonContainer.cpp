/*
 * Finds numbered streams through a directory and joins their scattered blocks back into continuous
 * bytes. A caller picks a head with chooseX15Head and passes it on; findDirectory turns it into a
 * byte range, and the two directory walkers step through that range with readEntryHead. Block
 * numbers become file offsets in blockStart alone, so their range check sits in one place.
 * listX15Streams resolves the offsets up front, and readX15StreamRange must then be given the same
 * file bytes. The audio functions build on these two: first a table of recordings, then a range
 * read wrapped in a WAV header.
 */
#include "Core/Formats/ReasonContainer.h"

#include <algorithm>
#include <cstring>

namespace sarnik
{
namespace
{
// Closes a directory entry, directly after its list of block numbers.
const std::uint8_t separator[4]{0xC0, 0xCA, 0xC0, 0x1A};
const std::uint8_t recordingSignature[12]{0x05, 0x13, 0xA9, 0x97, 0xBC, 0x01, 0x03, 0x00, 0, 0, 0, 0};
// Samples start this many bytes into a recording stream; what comes before is its header.
constexpr std::uint64_t recordingHeadBytes = 1024;

// Needs size >= x15BlocksStart, otherwise the unsigned subtraction wraps; blockStart checks that
// first.
std::uint64_t highestBlockIndex (std::size_t size)
{
    return (size - x15BlocksStart) / x15BlockSize;
}

/** Whether block `index` exists and starts before the end of the file. */
std::optional<std::uint64_t> blockStart (std::size_t size, std::uint64_t index)
{
    if (size < x15BlocksStart || index > highestBlockIndex (size))
        return std::nullopt;
    // The index was bounded above, so this product cannot overflow. With a size of 262196 the
    // highest index is 1, whose start is 262196 as well; the next test refuses it because no byte
    // is left there.
    const auto start = x15BlocksStart + index * x15BlockSize;
    if (start >= size)
        return std::nullopt;
    return start;
}

struct Directory
{
    std::uint64_t start = 0;
    std::uint64_t end = 0;
};

std::optional<Directory> findDirectory (const std::uint8_t* data, std::size_t size, std::uint64_t head)
{
    if (size < x15BlocksStart)
        return std::nullopt;
    // A head holds its generation in the first 8 bytes and the block number of its directory in
    // the next 8.
    const auto index = readU64BigEndian (data, size, head + 8);
    if (!index.ok)
        return std::nullopt;
    const auto start = blockStart (size, index.value);
    if (!start || *start + 12 > size)
        return std::nullopt;
    // A directory block is recognised by eight 0xFF bytes; entries begin 12 bytes into the block.
    for (std::uint64_t i = 0; i < 8; ++i)
        if (data[*start + i] != 0xFF)
            return std::nullopt;
    // A directory never runs past its one block, and is shorter when the file ends first. The test
    // below asks for 32 bytes: the 12 before the entries and the 20 of one entry head.
    Directory directory{*start, std::min<std::uint64_t> (*start + x15BlockSize, size)};
    if (directory.start + 32 > directory.end)
        return std::nullopt;
    return directory;
}

struct EntryHead
{
    std::uint32_t kind = 0;
    std::uint64_t length = 0;
    std::uint64_t count = 0;
};

/** The entry at p, bounded by the directory end; nothing ends the walk. */
std::optional<EntryHead> readEntryHead (const std::uint8_t* data, std::uint64_t end, std::uint64_t p)
{
    const auto kind = readU32BigEndian (data, end, p);
    const auto length = readU64BigEndian (data, end, p + 4);
    const auto count = readU64BigEndian (data, end, p + 12);
    // An entry is kind (4 bytes), length (8), count (8), then count block numbers of 8 bytes each.
    // The order of the tests matters: once count has been read, p + 20 <= end holds and the
    // subtraction cannot wrap. Bounding count here also keeps the later 8 * count and count *
    // x15BlockSize from overflowing.
    if (!kind.ok || !length.ok || !count.ok || count.value == 0 || count.value > (end - p - 20) / 8)
        return std::nullopt;
    return EntryHead{kind.value, length.value, count.value};
}

bool separatorFollows (const std::uint8_t* data, std::uint64_t end, std::uint64_t p, std::uint64_t count)
{
    const auto at = p + 20 + 8 * count;
    return at + 4 <= end && std::memcmp (data + at, separator, 4) == 0;
}
} // namespace

X15U64 readU64BigEndian (const std::uint8_t* data, std::size_t size, std::uint64_t position)
{
    // Written as a subtraction after the position test, so that a huge position cannot wrap round
    // and pass.
    if (position > size || size - position < 8)
        return {};
    const auto high = readU32BigEndian (data, size, position);
    const auto low = readU32BigEndian (data, size, position + 4);
    return {(std::uint64_t (high.value) << 32) | low.value, true};
}

X15U32 readU32BigEndian (const std::uint8_t* data, std::size_t size, std::uint64_t position)
{
    if (position > size || size - position < 4)
        return {};
    const auto* b = data + position;
    return {(std::uint32_t (b[0]) << 24) | (std::uint32_t (b[1]) << 16) | (std::uint32_t (b[2]) << 8) | b[3], true};
}

std::optional<std::uint64_t> chooseX15Head (const std::uint8_t* data, std::size_t size)
{
    // The two generations lie at offsets 16 and 34, the first field of each head. Equal values
    // give no way to tell which state is newer, so neither is chosen.
    const auto a = readU64BigEndian (data, size, 16);
    const auto b = readU64BigEndian (data, size, 34);
    if (!a.ok || !b.ok || a.value == b.value)
        return std::nullopt;
    return a.value > b.value ? 16 : 34;
}

X15Stream readX15SongStream (const std::uint8_t* data, std::size_t size, std::uint64_t head)
{
    X15Stream stream;
    const auto directory = findDirectory (data, size, head);
    if (!directory)
        return stream;
    const auto end = directory->end;
    for (auto p = directory->start + 12;;)
    {
        const auto entry = readEntryHead (data, end, p);
        if (!entry)
            return stream;
        if (entry->kind != 1)
        {
            // An entry before the song is skipped only when its separator is in place and another
            // entry head of 20 bytes still fits after it.
            if (!separatorFollows (data, end, p, entry->count) || p + 24 + 8 * entry->count + 20 > end)
                return stream;
            p += 24 + 8 * entry->count;
            continue;
        }
        // Checked before the reserve below, so a damaged length cannot ask for more memory than
        // the file's own size.
        if (entry->length > entry->count * x15BlockSize || entry->length > size)
            return stream;
        stream.bytes.reserve ((std::size_t)entry->length);
        for (std::uint64_t i = 0; i < entry->count && stream.bytes.size() < entry->length; ++i)
        {
            const auto index = readU64BigEndian (data, end, p + 20 + 8 * i);
            const auto start = blockStart (size, index.value);
            if (!start)
            {
                stream.bytes.clear();
                return stream;
            }
            // The last block is cut to the length still wanted: for a length of 300000 in two
            // blocks, the first gives 262144 bytes and the second 37856. A block at the end of the
            // file gives only what is there.
            const auto take =
                std::min<std::uint64_t> ({x15BlockSize, size - *start, entry->length - stream.bytes.size()});
            stream.bytes.insert (stream.bytes.end(), data + *start, data + *start + take);
        }
        // Blocks that ran out early leave the sum short, and the partial bytes are dropped. A
        // length of 0 succeeds with empty bytes.
        stream.ok = stream.bytes.size() == entry->length;
        if (!stream.ok)
            stream.bytes.clear();
        return stream;
    }
}

std::vector<X15StreamEntry> listX15Streams (const std::uint8_t* data, std::size_t size, std::uint64_t head)
{
    std::vector<X15StreamEntry> streams;
    const auto directory = findDirectory (data, size, head);
    if (!directory)
        return streams;
    const auto end = directory->end;
    for (auto p = directory->start + 12;;)
    {
        const auto entry = readEntryHead (data, end, p);
        if (!entry || !separatorFollows (data, end, p, entry->count))
            return streams;
        // A stream longer than the file would only make its readers reserve memory for nothing.
        const bool sized = entry->length > (entry->count - 1) * x15BlockSize &&
                           entry->length <= entry->count * x15BlockSize && entry->length <= size;
        // The length must reach into the last listed block: with two blocks, 262145 to 524288
        // bytes. An entry that fails this is passed over, and the walk goes on behind it.
        if (entry->kind >= 2 && sized)
        {
            X15StreamEntry listed{entry->kind, entry->length, {}};
            listed.blockOffsets.reserve ((std::size_t)entry->count);
            for (std::uint64_t i = 0; i < entry->count; ++i)
            {
                const auto start = blockStart (size, readU64BigEndian (data, end, p + 20 + 8 * i).value);
                if (!start)
                    break;
                listed.blockOffsets.push_back (*start);
            }
            // One block number outside the file drops the whole stream, so a listed stream has an
            // offset for every block.
            if (listed.blockOffsets.size() == entry->count)
                streams.push_back (std::move (listed));
        }
        p += 24 + 8 * entry->count;
    }
}

std::optional<std::vector<std::uint8_t>> readX15StreamRange (const std::uint8_t* data, std::size_t size,
                                                             const X15StreamEntry& entry, std::uint64_t start,
                                                             std::uint64_t count)
{
    // start is compared first so that entry.length - start cannot wrap; the limit on count bounds
    // the reserve.
    if (start > entry.length || count > entry.length - start || count > size)
        return std::nullopt;
    std::vector<std::uint8_t> bytes;
    bytes.reserve ((std::size_t)count);
    while (bytes.size() < count)
    {
        const auto block = start / x15BlockSize;
        const auto position = start % x15BlockSize;
        if (block >= entry.blockOffsets.size())
            return std::nullopt;
        const auto offset = entry.blockOffsets[block];
        if (offset >= size || position >= size - offset)
            return std::nullopt;
        // Each pass stops at the end of the block, of the request or of the file, whichever is
        // nearest. From start 262100 with count 100, the first pass takes 44 bytes of block 0 and
        // the second 56 bytes of block 1. The tests above leave at least one byte to take, so the
        // loop advances.
        const auto take =
            std::min<std::uint64_t> ({x15BlockSize - position, count - bytes.size(), size - offset - position});
        bytes.insert (bytes.end(), data + offset + position, data + offset + position + take);
        start += take;
    }
    return bytes;
}

EmbeddedAudioTable readEmbeddedAudioTable (const std::uint8_t* data, std::size_t size, std::uint64_t head)
{
    EmbeddedAudioTable table;
    for (const auto& stream : listX15Streams (data, size, head))
    {
        if (stream.length <= recordingHeadBytes)
            continue;
        // These 17 bytes are the 12 of the signature, one for the channel count and four for the
        // big-endian sample rate.
        const auto head17 = readX15StreamRange (data, size, stream, 0, 17);
        if (!head17 || std::memcmp (head17->data(), recordingSignature, sizeof recordingSignature) != 0)
            continue;
        const std::uint32_t channels = (*head17)[12];
        const auto rate = readU32BigEndian (head17->data(), head17->size(), 13).value;
        const auto sampleBytes = stream.length - recordingHeadBytes;
        // The samples must fill whole frames of 4 bytes per channel. A stereo stream of 1824 bytes
        // has 800 sample bytes, hence 100 frames.
        if ((channels != 1 && channels != 2) || rate < 8000 || rate > 384000 || sampleBytes % (channels * 4) != 0)
            continue;
        table[stream.kind] = {stream.kind, channels, rate, sampleBytes / 4 / channels};
    }
    return table;
}

// The extension is matched on a lowered copy but cut from the original, which keeps its case: 3
// and "Vox/Take.WAV" give "audio/03 Vox_Take.wav". At most one extension is removed, and a name
// that is nothing but an extension keeps it.
std::string embeddedAudioPath (std::uint32_t number, const std::string& name)
{
    std::string lowered = name;
    for (auto& c : lowered)
        if (c >= 'A' && c <= 'Z')
            c = char (c - 'A' + 'a');
    std::string rest = name;
    for (const char* extension : {".wav", ".aif", ".aiff", ".mp3", ".flac", ".ogg", ".m4a"})
    {
        const std::size_t length = std::strlen (extension);
        if (length < lowered.size() && lowered.compare (lowered.size() - length, length, extension) == 0)
        {
            rest = name.substr (0, name.size() - length);
            break;
        }
    }
    for (auto& c : rest)
        if (c == '/' || c == '\\' || c == ':')
            c = '_';
    if (rest.empty())
        rest = "Recording";
    auto digits = std::to_string (number);
    if (digits.size() < 2)
        digits.insert (0, "0");
    return "audio/" + digits + " " + rest + ".wav";
}

std::optional<std::uint32_t> parseEmbeddedAudioPath (const std::string& path)
{
    if (path.size() <= 6 || path.compare (0, 6, "audio/") != 0)
        return std::nullopt;
    std::size_t at = 6;
    std::uint64_t value = 0;
    while (at < path.size() && path[at] >= '0' && path[at] <= '9')
    {
        value = value * 10 + std::uint64_t (path[at] - '0');
        // Tested after each digit, so a long run of digits is refused before the 64-bit value can
        // overflow.
        if (value > 0xFFFFFFFFu)
            return std::nullopt;
        ++at;
    }
    // Needs at least one digit and a space after the number. 0 and 1 are refused, since kind 1 is
    // the song. The name after the space is not looked at.
    if (at == 6 || at >= path.size() || path[at] != ' ' || value <= 1)
        return std::nullopt;
    return std::uint32_t (value);
}

std::optional<std::vector<std::uint8_t>> extractEmbeddedAudio (const std::uint8_t* data, std::size_t size,
                                                               std::uint32_t number)
{
    const auto head = chooseX15Head (data, size);
    if (!head)
        return std::nullopt;
    const auto table = readEmbeddedAudioTable (data, size, *head);
    const auto found = table.find (number);
    if (found == table.end())
        return std::nullopt;
    const auto streams = listX15Streams (data, size, *head);
    const auto stream =
        std::find_if (streams.begin(), streams.end(), [number] (const auto& s) { return s.kind == number; });
    if (stream == streams.end())
        return std::nullopt;
    const auto& info = found->second;
    const std::uint64_t count = std::uint64_t (info.channels) * info.frames * 4;
    // The RIFF size field holds count + 36 and must fit in 32 bits.
    if (count >= 0xFFFFFFDBu)
        return std::nullopt;
    const auto samples = readX15StreamRange (data, size, *stream, recordingHeadBytes, count);
    if (!samples)
        return std::nullopt;

    std::vector<std::uint8_t> wav;
    wav.reserve ((std::size_t)count + 44);
    const auto text = [&wav] (const char* four) { wav.insert (wav.end(), four, four + 4); };
    const auto u32 = [&wav] (std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            wav.push_back (std::uint8_t (v >> (8 * i)));
    };
    const auto u16 = [&wav] (std::uint32_t v)
    {
        wav.push_back (std::uint8_t (v));
        wav.push_back (std::uint8_t (v >> 8));
    };
    text ("RIFF");
    // The RIFF size leaves out its own first 8 bytes: 44 header bytes - 8 = 36, plus the samples.
    u32 (std::uint32_t (count + 36));
    text ("WAVE");
    text ("fmt ");
    u32 (16);
    // Format tag 3 means IEEE float in WAV; the sample bytes are appended unchanged.
    u16 (3);
    u16 (info.channels);
    u32 (info.sampleRate);
    // Bytes per second: 48000 Hz in stereo gives 384000, with 8 bytes per frame in the next field.
    u32 (info.sampleRate * info.channels * 4);
    u16 (info.channels * 4);
    u16 (32);
    text ("data");
    u32 (std::uint32_t (count));
    wav.insert (wav.end(), samples->begin(), samples->end());
    return wav;
}

} // namespace sarnik
