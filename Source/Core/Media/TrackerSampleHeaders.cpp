/*
 * Reads the sample tables of MOD, S3M, XM and IT modules into one common header form, and turns
 * the data such a header describes into little-endian PCM. Each format's reader follows the file's
 * own counts and pointers, tests the cursor after a group of reads, and stores frames, coding,
 * loop, rate and data offset. decodeTrackerSample then works from that header alone, so it must be
 * given the same bytes the header was read from. Position in the list is the sample's number,
 * which is why unreadable S3M, XM and IT headers still get an empty entry. Nothing is kept between
 * calls.
 */
#include "Core/Media/TrackerSampleHeaders.h"

#include "Core/Formats/ByteCursor.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sarnik
{
namespace
{
/** No sample larger than a whole file the program reads. */
constexpr std::uint64_t maxTrackerSampleBytes = 256000000;

// Caps the rate at 2147483647, since a larger unsigned value would turn negative in the signed
// field. A stored 0 passes through, and callers replace it for typeRate.
std::int32_t storedRateOf (std::uint32_t c5)
{
    return (std::int32_t) std::min<std::uint32_t> (c5, (std::uint32_t) std::numeric_limits<std::int32_t>::max());
}
} // namespace

// An octave is 12 * 128 = 1536 steps, so 12 semitones up give 16726 and 12 down give 4182 after
// rounding.
std::int32_t transposedRate (std::int32_t semitones, std::int32_t fineTune)
{
    const auto rate = std::round (8363.0 * std::pow (2.0, (semitones * 128.0 + fineTune) / 1536.0));
    // The range is tested before the cast because converting an out-of-range double to an integer
    // is undefined. Anything outside falls back to 8363, which also keeps the rate from being 0.
    return rate >= 1.0 && rate <= 2147483647.0 ? (std::int32_t) rate : 8363;
}

// Reads the low four bits as a signed number and ignores the high ones. One step is 16/128 of a
// semitone: nibble 15 becomes -1, and nibble 8 becomes -8, a full semitone down, which gives 7894.
std::int32_t fineTunedRate (std::uint8_t fineTune)
{
    const auto nibble = (std::int32_t) (fineTune & 0x0F);
    return transposedRate (0, (nibble >= 8 ? nibble - 16 : nibble) * 16);
}

// Needs sample.frames to be set already, as both ends are cut to it. With 1000 frames, 900 to 1200
// becomes 900 to 1000, while 1200 to 1500 becomes 1000 to 1000 and is no loop. The 64-bit
// parameters let callers add start and length without wrapping.
void setSampleLoop (TrackerSampleHeader& sample, bool flag, std::uint64_t start, std::uint64_t end)
{
    sample.loopStart = (std::uint32_t) std::min<std::uint64_t> (start, sample.frames);
    sample.loopEnd = (std::uint32_t) std::min<std::uint64_t> (end, sample.frames);
    sample.loop = flag && sample.loopStart < sample.loopEnd;
}

// --- MOD and its 15-sample ancestors ------------------------------------------

TrackerSampleHeaders readModSampleHeaders (const std::uint8_t* bytes, std::size_t size, int slots,
                                           std::int32_t channels, std::uint64_t patterns)
{
    TrackerSampleHeaders headers;
    auto cursor = ByteCursor (bytes, size).at (20);
    // Keeps the table's numbers until the start of the sample data is known, which depends on the
    // order list stored behind the table.
    struct Raw
    {
        std::uint32_t words, loopStart, loopWords;
        std::uint8_t fineTune, volume;
    };
    std::vector<Raw> raw;
    for (int i = 0; i < slots; ++i)
    {
        // A slot takes 30 bytes, 22 of them the name. With the 20 bytes in front, 31 slots end at
        // 950 and 15 slots at 470, where two bytes precede the orders.
        cursor.skip (22);
        Raw r {};
        r.words = cursor.u16be();
        r.fineTune = cursor.u8();
        r.volume = cursor.u8();
        r.loopStart = cursor.u16be();
        r.loopWords = cursor.u16be();
        raw.push_back (r);
    }
    cursor.skip (2);
    const auto orders = cursor.bytes (128);
    if (! cursor.ok() || channels < 1)
        return {};
    // Pattern numbers start at 0, so a highest order entry of 5 means six patterns. A count given
    // by the caller is used as it is.
    if (patterns == 0)
        patterns = (std::uint64_t) *std::max_element (orders.begin(), orders.end()) + 1;
    // A pattern is 64 rows of 4 bytes per channel. With 31 slots, 4 channels and 3 patterns the
    // data starts at 1084 + 3072 = 4156.
    std::uint64_t data = (slots == 31 ? 1084u : 600u) + patterns * 64 * 4 * (std::uint64_t) channels;

    for (const auto& r : raw)
    {
        TrackerSampleHeader sample;
        const auto length = (std::uint64_t) r.words * 2;
        // Only the start of the data is tested here, so a sample cut off by the end of the file
        // stays present and is shortened when decoded.
        sample.present = r.words > 0 && data <= size;
        sample.frames = (std::uint32_t) length;
        sample.defaultVolume = std::min<std::int32_t> (r.volume, 64);
        sample.typeRate = fineTunedRate (r.fineTune);
        sample.dataOffset = (std::size_t) std::min<std::uint64_t> (data, size);
        sample.coding = TrackerPcmCoding::signed8;
        // MOD counts loops in 16-bit words, and a length of one word means no loop. Start 100 and
        // length 50 give frames 200 to 300.
        setSampleLoop (sample, r.loopWords > 1, (std::uint64_t) r.loopStart * 2,
                       ((std::uint64_t) r.loopStart + r.loopWords) * 2);
        // Samples lie back to back without offsets of their own, so each length moves the start of
        // all that follow.
        data += length;
        headers.samples.push_back (sample);
    }
    return headers;
}

// --- Scream Tracker 3 ------------------------------------------------------------

TrackerSampleHeaders readS3mSampleHeaders (const std::uint8_t* bytes, std::size_t size)
{
    TrackerSampleHeaders headers;
    auto head = ByteCursor (bytes, size).at (32);
    const auto orderCount = head.u16le();
    const auto sampleCount = head.u16le();
    head.skip (2 + 2 + 2);
    const auto sampleFormat = head.u16le();
    if (! head.ok() || ! ByteCursor (bytes, size).at (44).startsWith ("SCRM"))
        return {};
    auto pointers = ByteCursor (bytes, size).at (96 + (std::uint64_t) orderCount);
    for (std::uint32_t i = 0; i < sampleCount; ++i)
    {
        // Pointers count units of 16 bytes: 0x0120 leads to offset 0x1200. If the table itself is
        // cut off, the list ends there, whereas an unreadable header below only leaves an empty
        // slot.
        const auto pointer = (std::uint64_t) pointers.u16le() * 16;
        if (! pointers.ok())
            break;
        TrackerSampleHeader sample;
        auto c = ByteCursor (bytes, size).at (pointer);
        const auto type = c.u8();
        c.skip (12);
        const auto segmentHigh = c.u8();
        const auto segmentLow = c.u16le();
        const auto length = c.u32le();
        const auto loopBegin = c.u32le();
        const auto loopEnd = c.u32le();
        const auto volume = c.u8();
        c.skip (1);
        const auto packing = c.u8();
        const auto flags = c.u8();
        const auto c5 = c.u32le();
        if (! c.ok())
        {
            headers.samples.push_back (sample);
            continue;
        }
        sample.adlib = type >= 2;
        // Packed data (Scream Tracker's early ADPCM) is no PCM.
        sample.present = type == 1 && length > 0 && packing == 0;
        // S3M lengths and loop points are taken as frames, so they are not divided by the sample
        // width as in XM.
        sample.frames = length;
        sample.stereo = (flags & 2) != 0;
        sample.sixteenBit = (flags & 4) != 0;
        sample.defaultVolume = std::min<std::int32_t> (volume, 64);
        sample.storedRate = storedRateOf (c5);
        // storedRate keeps a 0 from the file while typeRate gets a usable value.
        // readTrackerSamplePcm reports storedRate for S3M and IT, so extractEmbeddedSample returns
        // nothing for such a sample.
        sample.typeRate = sample.storedRate > 0 ? sample.storedRate : 8363;
        // The 24-bit pointer is stored high byte first, then the low word, again in units of 16
        // bytes: 0x01 and 0x0200 give 0x102000. It is not cut to the file here;
        // decodeTrackerSample compares it with the size.
        sample.dataOffset = (std::size_t) ((((std::uint64_t) segmentHigh << 16) | segmentLow) * 16);
        // Signedness is one setting for the whole module, and any value other than 1 is read as
        // unsigned.
        const bool isSigned = sampleFormat == 1;
        sample.coding = sample.sixteenBit ? (isSigned ? TrackerPcmCoding::signed16le : TrackerPcmCoding::unsigned16le)
                                          : (isSigned ? TrackerPcmCoding::signed8 : TrackerPcmCoding::unsigned8);
        setSampleLoop (sample, (flags & 1) != 0, loopBegin, loopEnd);
        headers.samples.push_back (sample);
    }
    return headers;
}

// --- FastTracker 2 ---------------------------------------------------------------

TrackerSampleHeaders readXmSampleHeaders (const std::uint8_t* bytes, std::size_t size)
{
    TrackerSampleHeaders headers;
    auto head = ByteCursor (bytes, size).at (58);
    const auto version = head.u16le();
    const auto headerSize = head.u32le();
    head.skip (6);
    const auto patterns = head.u16le();
    const auto instruments = head.u16le();
    if (! head.ok() || ! ByteCursor (bytes, size).at (0).startsWith ("Extended Module: "))
        return {};

    // The header size counts from offset 60, its own four bytes included. The patterns are walked
    // only because their sizes are the way to the first instrument.
    std::uint64_t pos = 60 + (std::uint64_t) headerSize;
    for (std::uint32_t p = 0; p < patterns; ++p)
    {
        auto c = ByteCursor (bytes, size).at (pos);
        const auto length = c.u32le();
        c.skip (1);
        // Version 0x0102 stores the row count in one byte, later ones in two. The count is not
        // used, but its width decides where the packed size is read.
        if (version == 0x0102)
            c.skip (1);
        else
            c.skip (2);
        const auto packed = c.u16le();
        if (! c.ok())
            return headers;
        pos += (std::uint64_t) length + packed;
    }

    // The note map lies at this offset of an instrument's header.
    constexpr std::uint32_t keymapAt = 33, keymapSize = 96;
    // Sample numbers start at 1 and run on across instruments, which leaves 0 free to mean that a
    // note plays nothing.
    std::int32_t nextSample = 1;
    for (std::uint32_t i = 0; i < instruments; ++i)
    {
        auto c = ByteCursor (bytes, size).at (pos);
        const auto instrumentSize = c.u32le();
        c.skip (22 + 1);
        const auto sampleCount = c.u16le();
        std::uint32_t sampleHeaderSize = 40;
        std::vector<std::uint8_t> keymap (keymapSize, 0);
        if (sampleCount > 0)
        {
            sampleHeaderSize = c.u32le();
            // A header too short for the map plays its first sample on every note.
            if (instrumentSize >= keymapAt + keymapSize)
            {
                const auto keys = c.bytes (keymapSize);
                if (keys.size() == keymapSize)
                    keymap.assign (keys.begin(), keys.end());
            }
        }
        // FastTracker 2 writes at most 16 samples an instrument, each header at least 18 bytes.
        if (! c.ok() || instrumentSize < 4 || (sampleCount > 0 && (sampleCount > 128 || sampleHeaderSize < 18)))
            return headers;
        auto& notes = headers.noteSamples.emplace_back();
        notes.fill (0);
        // The file's 96 notes land at indexes 12 to 107. If five samples came before this
        // instrument, nextSample is 6 and a map entry of 2 gives sample 8. Entries beyond the
        // instrument's samples stay 0.
        for (std::uint32_t n = 0; n < keymapSize; ++n)
            if (keymap[n] < sampleCount)
                notes[n + 12] = nextSample + keymap[n];
        // Steps by the size the file states, not by the bytes read, so longer instrument headers
        // are passed over correctly.
        pos += instrumentSize;

        // All sample headers of an instrument come before all of its data, so offsets can be set
        // only in a second pass, once every length is known.
        std::vector<TrackerSampleHeader> samples;
        std::vector<std::uint32_t> lengths;
        for (std::uint32_t s = 0; s < sampleCount; ++s)
        {
            auto h = ByteCursor (bytes, size).at (pos + (std::uint64_t) s * sampleHeaderSize);
            const auto length = h.u32le();
            const auto loopStart = h.u32le();
            const auto loopLength = h.u32le();
            const auto volume = h.u8();
            const auto fineTune = h.s8();
            const auto type = h.u8();
            h.skip (1);
            const auto relativeNote = h.s8();
            const auto packing = h.u8();
            TrackerSampleHeader sample;
            if (h.ok())
            {
                sample.sixteenBit = (type & 0x10) != 0;
                sample.stereo = (type & 0x20) != 0;
                // XM lengths are in bytes, so width is the size of one frame: 4000 bytes of 16-bit
                // stereo are 1000 frames.
                const auto width = (sample.sixteenBit ? 2u : 1u) * (sample.stereo ? 2u : 1u);
                sample.frames = length / width;
                // Samples packed as 4-bit ADPCM are not decoded.
                sample.present = sample.frames > 0 && packing != 0xAD;
                sample.defaultVolume = std::min<std::int32_t> (volume, 64);
                sample.typeRate = transposedRate (relativeNote, fineTune);
                sample.coding = sample.sixteenBit ? TrackerPcmCoding::delta16le : TrackerPcmCoding::delta8;
                // The loop counts bytes of the whole frames, as the length does.
                setSampleLoop (sample, (type & 3) != 0 && loopLength > 0, loopStart / width,
                               ((std::uint64_t) loopStart + loopLength) / width);
            }
            samples.push_back (sample);
            // Packed samples are not decoded, but their bytes must still be stepped over or later
            // offsets would be wrong. A length of 1001 takes 501 + 16 = 517 bytes. An unreadable
            // header adds nothing.
            lengths.push_back (h.ok() ? (packing == 0xAD ? (length + 1) / 2 + 16 : length) : 0);
        }
        pos += (std::uint64_t) sampleCount * sampleHeaderSize;
        for (std::uint32_t s = 0; s < sampleCount; ++s)
        {
            samples[s].dataOffset = (std::size_t) std::min<std::uint64_t> (pos, size);
            if (pos > size)
                samples[s].present = false;
            pos += lengths[s];
            headers.samples.push_back (samples[s]);
        }
        nextSample += sampleCount;
    }
    return headers;
}

// --- Impulse Tracker ---------------------------------------------------------

TrackerSampleHeaders readItSampleHeaders (const std::uint8_t* bytes, std::size_t size)
{
    TrackerSampleHeaders headers;
    if (! ByteCursor (bytes, size).at (0).startsWith ("IMPM"))
        return {};
    auto head = ByteCursor (bytes, size).at (32);
    const auto orderCount = head.u16le();
    const auto instrumentCount = head.u16le();
    const auto sampleCount = head.u16le();
    if (! head.ok())
        return {};

    // The sample offsets follow the 192-byte header, one byte per order and four per instrument:
    // 10 orders and 2 instruments put them at 210.
    auto offsets = ByteCursor (bytes, size).at (192 + (std::uint64_t) orderCount + 4 * (std::uint64_t) instrumentCount);
    std::vector<std::uint32_t> sampleOffsets;
    for (std::uint32_t i = 0; i < sampleCount && offsets.ok(); ++i)
        sampleOffsets.push_back (offsets.u32le());

    for (const auto offset : sampleOffsets)
    {
        TrackerSampleHeader sample;
        auto c = ByteCursor (bytes, size).at (offset);
        if (! c.startsWith ("IMPS"))
        {
            headers.samples.push_back (sample);
            continue;
        }
        // Positions count from the start of the header, tag included: flags at 18, conversion
        // flags at 46, length at 48 and data pointer at 72. The 8 bytes skipped before the pointer
        // are the sustain loop, which is not used.
        c.skip (18);
        const auto flags = c.u8();
        const auto volume = c.u8();
        c.skip (26);
        const auto convert = c.u8();
        c.skip (1);
        const auto length = c.u32le();
        const auto loopBegin = c.u32le();
        const auto loopEnd = c.u32le();
        const auto c5 = c.u32le();
        c.skip (8);
        const auto pointer = c.u32le();
        if (! c.ok())
        {
            headers.samples.push_back (sample);
            continue;
        }
        // The top bit of the conversion flags, unused by Impulse Tracker, marks
        // a sample OpenMPT keeps in a file of its own: the pointer names that file.
        sample.present = (flags & 1) != 0 && length > 0 && (convert & 0x80) == 0;
        sample.frames = length;
        sample.sixteenBit = (flags & 2) != 0;
        sample.stereo = (flags & 4) != 0;
        sample.defaultVolume = std::min<std::int32_t> (volume, 64);
        sample.storedRate = storedRateOf (c5);
        sample.typeRate = sample.storedRate > 0 ? sample.storedRate : 8363;
        sample.dataOffset = pointer;
        // Compression is decided first, and the signed bit of the conversion flags is then not
        // consulted. Bit 4 picks the form that integrates twice.
        if ((flags & 8) != 0)
            sample.coding = (convert & 4) != 0 ? (sample.sixteenBit ? TrackerPcmCoding::it215Bits16 : TrackerPcmCoding::it215Bits8)
                                               : (sample.sixteenBit ? TrackerPcmCoding::it214Bits16 : TrackerPcmCoding::it214Bits8);
        else if ((convert & 1) != 0)
            sample.coding = sample.sixteenBit ? TrackerPcmCoding::signed16le : TrackerPcmCoding::signed8;
        else
            sample.coding = sample.sixteenBit ? TrackerPcmCoding::unsigned16le : TrackerPcmCoding::unsigned8;
        setSampleLoop (sample, (flags & 0x10) != 0, loopBegin, loopEnd);
        headers.samples.push_back (sample);
    }
    return headers;
}

// Decodes each channel into a plane of its own, then interleaves the planes. Cut-off data gives
// fewer frames instead of a failure, so a caller that wants whole samples must compare the result
// with header.frames, as readTrackerSamplePcm does. The sample rate is left for the caller to set.
std::optional<TrackerSamplePcm> decodeTrackerSample (const void* data, std::size_t size,
                                                     const TrackerSampleHeader& header)
{
    const auto* bytes = static_cast<const std::uint8_t*> (data);
    if (bytes == nullptr || ! header.present || header.adlib || header.frames == 0 || header.dataOffset >= size)
        return std::nullopt;

    const int channels = header.stereo ? 2 : 1;
    const bool sixteen = header.sixteenBit;
    const std::size_t width = sixteen ? 2 : 1;
    // The product is formed in 64 bits, where even the largest frame count in 16-bit stereo cannot
    // wrap, and is tested before any memory is reserved from it.
    if ((std::uint64_t) header.frames * (std::uint64_t) channels * width > maxTrackerSampleBytes)
        return std::nullopt;
    std::vector<std::vector<std::int16_t>> planes ((std::size_t) channels);
    auto pos = header.dataOffset;

    const bool compressed = header.coding == TrackerPcmCoding::it214Bits8 || header.coding == TrackerPcmCoding::it214Bits16
                            || header.coding == TrackerPcmCoding::it215Bits8
                            || header.coding == TrackerPcmCoding::it215Bits16;
    if (compressed)
    {
        const bool twice = header.coding == TrackerPcmCoding::it215Bits8 || header.coding == TrackerPcmCoding::it215Bits16;
        // decompressItSample moves pos past the blocks it reads, so the right channel starts where
        // the left one ended. The planes must be filled in this order.
        for (auto& plane : planes)
            plane = decompressItSample (bytes, size, pos, header.frames, sixteen, twice);
    }
    else
    {
        // Frames the bytes hold, also for data cut off at the end of the file.
        const auto available = (size - pos) / (width * (std::size_t) channels);
        const auto frames = std::min<std::size_t> (header.frames, available);
        for (int ch = 0; ch < channels; ++ch)
        {
            auto& plane = planes[(std::size_t) ch];
            plane.reserve (frames);
            // Deltas start again from 0 in each channel.
            std::int32_t running = 0;
            for (std::size_t i = 0; i < frames; ++i)
            {
                // The right plane starts after header.frames values, not after the shortened
                // count. With 1000 frames of 16-bit stereo it begins 2000 bytes in; interleaved,
                // frame 3 of the right channel lies 14 bytes in.
                const auto index = header.planarStereo ? pos + ((std::size_t) ch * header.frames + i) * width
                                                       : pos + (i * (std::size_t) channels + (std::size_t) ch) * width;
                // Planar data cut short reaches this test. If 3000 of 4000 bytes are there, frames
                // is 750, but the right plane holds just 500 values.
                if (index + width > size)
                    break;
                auto p = ByteCursor (bytes, size).at (index);
                std::int32_t value = 0;
                switch (header.coding)
                {
                    case TrackerPcmCoding::signed8: value = p.s8(); break;
                    case TrackerPcmCoding::unsigned8: value = (std::int32_t) p.u8() - 128; break;
                    // The cast wraps the sum as the format's 8-bit deltas require: 100 plus 100
                    // gives -56.
                    case TrackerPcmCoding::delta8: running = (std::int8_t) (running + p.s8()); value = running; break;
                    case TrackerPcmCoding::signed16le: value = p.s16le(); break;
                    case TrackerPcmCoding::unsigned16le: value = (std::int32_t) p.u16le() - 32768; break;
                    case TrackerPcmCoding::delta16le:
                        running = (std::int16_t) (running + p.s16le());
                        value = running;
                        break;
                    case TrackerPcmCoding::signed16be: value = p.s16be(); break;
                    default: break;
                }
                plane.push_back ((std::int16_t) value);
            }
        }
    }

    // Cuts to the shortest channel, so that every frame written has a value for each channel.
    auto frames = planes[0].size();
    for (const auto& plane : planes)
        frames = std::min (frames, plane.size());
    if (frames == 0)
        return std::nullopt;

    TrackerSamplePcm pcm;
    pcm.frames = (std::uint32_t) frames;
    pcm.channels = channels;
    pcm.bits = sixteen ? 16 : 8;
    pcm.pcm.reserve (frames * (std::size_t) channels * width);
    for (std::size_t i = 0; i < frames; ++i)
        for (const auto& plane : planes)
        {
            const auto value = plane[i];
            // The low byte comes first. For 8-bit samples it is the whole signed value, -1 being
            // 0xFF, which trackerSampleWav later shifts to unsigned.
            pcm.pcm.push_back ((std::uint8_t) (value & 0xFF));
            if (sixteen)
                pcm.pcm.push_back ((std::uint8_t) ((value >> 8) & 0xFF));
        }
    // The loop was cut to the header's frames, but fewer may have been decoded. With 500 frames
    // left, 200 to 900 becomes 200 to 500, and a loop starting at 600 is dropped.
    pcm.loopStart = std::min (header.loopStart, pcm.frames);
    pcm.loopEnd = std::min (header.loopEnd, pcm.frames);
    pcm.hasLoop = header.loop && pcm.loopStart < pcm.loopEnd;
    return pcm;
}

} // namespace sarnik
