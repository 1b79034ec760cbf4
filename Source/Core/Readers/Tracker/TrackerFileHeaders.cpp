#include "Core/Readers/Tracker/TrackerFileHeaders.h"

#include "Core/Formats/ByteCursor.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sarnik
{
namespace
{
constexpr std::uint64_t maxTrackerSampleBytes = 256000000;

/** A cursor at an offset of the whole file; failed when the offset lies beyond it. */
ByteCursor at (const std::uint8_t* bytes, std::size_t size, std::uint64_t offset)
{
    ByteCursor cursor (bytes, size);
    cursor.seek (offset);
    return cursor;
}

std::uint32_t clampLoop (std::uint32_t value, std::uint32_t frames)
{
    return std::min (value, frames);
}

void setLoop (TrackerSampleHeader& sample, bool flag, std::uint64_t start, std::uint64_t end)
{
    sample.loopStart = clampLoop ((std::uint32_t) std::min<std::uint64_t> (start, 0xFFFFFFFFu), sample.frames);
    sample.loopEnd = clampLoop ((std::uint32_t) std::min<std::uint64_t> (end, 0xFFFFFFFFu), sample.frames);
    sample.loop = flag && sample.loopStart < sample.loopEnd;
}

/** ProTracker's finetune nibble (-8 to 7) in 1/8 semitones. */
std::int32_t modRate (std::uint8_t fineTune)
{
    const auto nibble = (std::int32_t) (fineTune & 0x0F);
    return transposedRate (0, (nibble >= 8 ? nibble - 16 : nibble) * 16);
}

// --- MOD and its 15-sample ancestors ------------------------------------------

TrackerFileHeaders readMod (const std::uint8_t* bytes, std::size_t size, std::int32_t channels, int sampleSlots,
                            std::int32_t libraryPatterns)
{
    TrackerFileHeaders headers;
    auto cursor = at (bytes, size, 20);
    struct Raw
    {
        std::uint32_t words, loopStart, loopWords;
        std::uint8_t fineTune, volume;
    };
    std::vector<Raw> raw;
    for (int i = 0; i < sampleSlots; ++i)
    {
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
    // The highest pattern of all 128 entries, as ProTracker counts them; but
    // some writers leave rubbish behind the song's length, and the library
    // then reads only the patterns the file holds.
    auto patterns = (std::uint64_t) *std::max_element (orders.begin(), orders.end()) + 1;
    if (libraryPatterns > 0)
        patterns = (std::uint64_t) libraryPatterns;
    std::uint64_t data = (sampleSlots == 31 ? 1084u : 600u) + patterns * 64 * 4 * (std::uint64_t) channels;

    for (const auto& r : raw)
    {
        TrackerSampleHeader sample;
        const auto length = (std::uint64_t) r.words * 2;
        sample.present = r.words > 0;
        sample.frames = (std::uint32_t) length;
        sample.defaultVolume = std::min<std::int32_t> (r.volume, 64);
        sample.typeRate = modRate (r.fineTune);
        sample.dataOffset = (std::size_t) std::min<std::uint64_t> (data, size);
        sample.coding = TrackerPcmCoding::signed8;
        setLoop (sample, r.loopWords > 1, (std::uint64_t) r.loopStart * 2, ((std::uint64_t) r.loopStart + r.loopWords) * 2);
        if (data > size)
            sample.present = false;
        data += length;
        headers.samples.push_back (sample);
    }
    return headers;
}

// --- Scream Tracker 3 ------------------------------------------------------------

TrackerFileHeaders readS3m (const std::uint8_t* bytes, std::size_t size)
{
    TrackerFileHeaders headers;
    auto head = at (bytes, size, 32);
    const auto orderCount = head.u16le();
    const auto sampleCount = head.u16le();
    head.skip (2 + 2 + 2);
    const auto sampleFormat = head.u16le();
    if (! head.ok() || ! at (bytes, size, 44).startsWith ("SCRM"))
        return {};
    auto pointers = at (bytes, size, 96 + (std::uint64_t) orderCount);
    for (std::uint32_t i = 0; i < sampleCount; ++i)
    {
        const auto pointer = (std::uint64_t) pointers.u16le() * 16;
        if (! pointers.ok())
            break;
        TrackerSampleHeader sample;
        auto c = at (bytes, size, pointer);
        const auto type = c.u8();
        c.skip (12);
        const auto segmentHigh = c.u8();
        const auto segmentLow = c.u16le();
        const auto length = c.u32le();
        const auto loopBegin = c.u32le();
        const auto loopEnd = c.u32le();
        const auto volume = c.u8();
        c.skip (2);
        const auto flags = c.u8();
        const auto c5 = c.u32le();
        if (! c.ok())
        {
            headers.samples.push_back (sample);
            continue;
        }
        sample.adlib = type >= 2;
        sample.present = type == 1 && length > 0;
        sample.frames = length;
        sample.stereo = (flags & 2) != 0;
        sample.sixteenBit = (flags & 4) != 0;
        sample.defaultVolume = std::min<std::int32_t> (volume, 64);
        sample.storedRate = (std::int32_t) std::min<std::uint32_t> (c5, (std::uint32_t) std::numeric_limits<std::int32_t>::max());
        sample.typeRate = sample.storedRate > 0 ? sample.storedRate : 8363;
        sample.dataOffset = (std::size_t) ((((std::uint64_t) segmentHigh << 16) | segmentLow) * 16);
        const bool isSigned = sampleFormat == 1;
        sample.coding = sample.sixteenBit ? (isSigned ? TrackerPcmCoding::signed16le : TrackerPcmCoding::unsigned16le)
                                          : (isSigned ? TrackerPcmCoding::signed8 : TrackerPcmCoding::unsigned8);
        setLoop (sample, (flags & 1) != 0, loopBegin, loopEnd);
        headers.samples.push_back (sample);
    }
    return headers;
}

// --- FastTracker 2 ---------------------------------------------------------------

TrackerFileHeaders readXm (const std::uint8_t* bytes, std::size_t size)
{
    TrackerFileHeaders headers;
    auto head = at (bytes, size, 58);
    const auto version = head.u16le();
    const auto headerSize = head.u32le();
    head.skip (6);
    const auto patterns = head.u16le();
    const auto instruments = head.u16le();
    if (! head.ok() || ! at (bytes, size, 0).startsWith ("Extended Module: "))
        return {};

    std::uint64_t pos = 60 + (std::uint64_t) headerSize;
    for (std::uint32_t p = 0; p < patterns; ++p)
    {
        auto c = at (bytes, size, pos);
        const auto length = c.u32le();
        c.skip (1);
        if (version == 0x0102)
            c.skip (1);
        else
            c.skip (2);
        const auto packed = c.u16le();
        if (! c.ok())
            return headers;
        pos += (std::uint64_t) length + packed;
    }

    std::int32_t nextSample = 1;
    for (std::uint32_t i = 0; i < instruments; ++i)
    {
        auto c = at (bytes, size, pos);
        const auto instrumentSize = c.u32le();
        c.skip (22 + 1);
        const auto sampleCount = c.u16le();
        TrackerInstrumentHeader instrument;
        instrument.present = true;
        std::uint32_t sampleHeaderSize = 40;
        std::vector<std::uint8_t> keymap (96, 0);
        if (sampleCount > 0)
        {
            sampleHeaderSize = c.u32le();
            const auto keys = c.bytes (96);
            if (keys.size() == 96)
                keymap.assign (keys.begin(), keys.end());
        }
        if (! c.ok() || instrumentSize < 4)
            return headers;
        for (int n = 0; n < 96; ++n)
            if (keymap[(std::size_t) n] < sampleCount)
                instrument.noteMap[(std::size_t) n + 12] = nextSample + keymap[(std::size_t) n];
        headers.instruments.push_back (instrument);
        pos += instrumentSize;

        std::vector<TrackerSampleHeader> samples;
        std::vector<std::uint32_t> lengths;
        for (std::uint32_t s = 0; s < sampleCount; ++s)
        {
            auto h = at (bytes, size, pos + (std::uint64_t) s * sampleHeaderSize);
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
                const auto width = (sample.sixteenBit ? 2u : 1u) * (sample.stereo ? 2u : 1u);
                sample.frames = length / width;
                sample.present = sample.frames > 0;
                sample.defaultVolume = std::min<std::int32_t> (volume, 64);
                sample.typeRate = transposedRate (relativeNote, fineTune);
                sample.coding = packing == 0xAD && ! sample.sixteenBit ? TrackerPcmCoding::signed8
                                : sample.sixteenBit                     ? TrackerPcmCoding::delta16le
                                                                        : TrackerPcmCoding::delta8;
                // The loop counts bytes of the whole frames, as the length does.
                setLoop (sample, (type & 3) != 0 && loopLength > 0, loopStart / width,
                         ((std::uint64_t) loopStart + loopLength) / width);
                // Samples packed as 4-bit ADPCM are not decoded.
                if (packing == 0xAD)
                    sample.present = false;
            }
            samples.push_back (sample);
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

TrackerFileHeaders readIt (const std::uint8_t* bytes, std::size_t size)
{
    TrackerFileHeaders headers;
    if (! at (bytes, size, 0).startsWith ("IMPM"))
        return {};
    auto head = at (bytes, size, 32);
    const auto orderCount = head.u16le();
    const auto instrumentCount = head.u16le();
    const auto sampleCount = head.u16le();
    head.skip (4);
    const auto compatible = head.u16le();
    if (! head.ok())
        return {};

    auto offsets = at (bytes, size, 192 + (std::uint64_t) orderCount);
    std::vector<std::uint32_t> instrumentOffsets, sampleOffsets;
    for (std::uint32_t i = 0; i < instrumentCount && offsets.ok(); ++i)
        instrumentOffsets.push_back (offsets.u32le());
    for (std::uint32_t i = 0; i < sampleCount && offsets.ok(); ++i)
        sampleOffsets.push_back (offsets.u32le());

    for (const auto offset : instrumentOffsets)
    {
        TrackerInstrumentHeader instrument;
        auto c = at (bytes, size, offset);
        if (c.startsWith ("IMPI"))
        {
            const bool newFormat = compatible >= 0x200;
            instrument.present = true;
            instrument.newNoteAction = at (bytes, size, (std::uint64_t) offset + (newFormat ? 17 : 26)).u8();
            instrument.midiChannel = newFormat ? at (bytes, size, (std::uint64_t) offset + 60).u8() : 0;
            auto keyboard = at (bytes, size, (std::uint64_t) offset + 64);
            for (std::size_t n = 0; n < 120; ++n)
            {
                keyboard.skip (1);
                const auto sample = keyboard.u8();
                if (keyboard.ok())
                    instrument.noteMap[n] = sample;
            }
        }
        headers.instruments.push_back (instrument);
    }

    for (const auto offset : sampleOffsets)
    {
        TrackerSampleHeader sample;
        auto c = at (bytes, size, offset);
        if (! c.startsWith ("IMPS"))
        {
            headers.samples.push_back (sample);
            continue;
        }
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
        sample.present = (flags & 1) != 0 && length > 0;
        sample.frames = length;
        sample.sixteenBit = (flags & 2) != 0;
        sample.stereo = (flags & 4) != 0;
        sample.defaultVolume = std::min<std::int32_t> (volume, 64);
        sample.storedRate = (std::int32_t) std::min<std::uint32_t> (c5, (std::uint32_t) std::numeric_limits<std::int32_t>::max());
        sample.typeRate = sample.storedRate > 0 ? sample.storedRate : 8363;
        sample.dataOffset = pointer;
        if ((flags & 8) != 0)
            sample.coding = (convert & 4) != 0 ? (sample.sixteenBit ? TrackerPcmCoding::it215Bits16 : TrackerPcmCoding::it215Bits8)
                                               : (sample.sixteenBit ? TrackerPcmCoding::it214Bits16 : TrackerPcmCoding::it214Bits8);
        else if ((convert & 1) != 0)
            sample.coding = sample.sixteenBit ? TrackerPcmCoding::signed16le : TrackerPcmCoding::signed8;
        else
            sample.coding = sample.sixteenBit ? TrackerPcmCoding::unsigned16le : TrackerPcmCoding::unsigned8;
        setLoop (sample, (flags & 0x10) != 0, loopBegin, loopEnd);
        headers.samples.push_back (sample);
    }
    return headers;
}

// --- MultiTracker ----------------------------------------------------------------

TrackerFileHeaders readMtm (const std::uint8_t* bytes, std::size_t size)
{
    TrackerFileHeaders headers;
    if (! at (bytes, size, 0).startsWith ("MTM"))
        return {};
    auto head = at (bytes, size, 24);
    const auto tracks = head.u16le();
    const auto lastPattern = head.u8();
    head.skip (1);
    const auto commentLength = head.u16le();
    const auto sampleCount = head.u8();
    if (! head.ok())
        return {};
    std::vector<TrackerSampleHeader> samples;
    std::vector<std::uint32_t> lengths;
    auto c = at (bytes, size, 66);
    for (std::uint32_t i = 0; i < sampleCount; ++i)
    {
        c.skip (22);
        const auto length = c.u32le();
        const auto loopStart = c.u32le();
        const auto loopEnd = c.u32le();
        const auto fineTune = c.u8();
        const auto volume = c.u8();
        const auto attribute = c.u8();
        TrackerSampleHeader sample;
        sample.sixteenBit = (attribute & 1) != 0;
        sample.frames = sample.sixteenBit ? length / 2 : length;
        sample.present = c.ok() && sample.frames > 0;
        sample.defaultVolume = std::min<std::int32_t> (volume, 64);
        sample.typeRate = modRate (fineTune);
        sample.coding = sample.sixteenBit ? TrackerPcmCoding::signed16le : TrackerPcmCoding::unsigned8;
        const auto unit = sample.sixteenBit ? 2u : 1u;
        setLoop (sample, loopEnd > loopStart + 2, loopStart / unit, loopEnd / unit);
        samples.push_back (sample);
        lengths.push_back (c.ok() ? length : 0);
    }
    std::uint64_t data = 66 + 37 * (std::uint64_t) sampleCount + 128 + 192 * (std::uint64_t) tracks
                         + 64 * ((std::uint64_t) lastPattern + 1) + commentLength;
    for (std::size_t i = 0; i < samples.size(); ++i)
    {
        samples[i].dataOffset = (std::size_t) std::min<std::uint64_t> (data, size);
        if (data > size)
            samples[i].present = false;
        data += lengths[i];
        headers.samples.push_back (samples[i]);
    }
    return headers;
}

// --- OctaMED -------------------------------------------------------------------

TrackerFileHeaders readMed (const std::uint8_t* bytes, std::size_t size)
{
    TrackerFileHeaders headers;
    auto head = at (bytes, size, 0);
    const auto id = head.fourCC();
    if (id != "MMD0" && id != "MMD1" && id != "MMD2" && id != "MMD3")
        return {};
    head.skip (4);
    const auto song = head.u32be();
    head.skip (12);
    const auto sampleArray = head.u32be();
    const auto sampleCount = at (bytes, size, (std::uint64_t) song + 787).u8();
    if (! head.ok())
        return {};
    auto entries = at (bytes, size, song);
    auto pointers = at (bytes, size, sampleArray);
    for (std::uint32_t i = 0; i < sampleCount; ++i)
    {
        const auto repeat = entries.u16be();
        const auto repeatLength = entries.u16be();
        const auto midiChannel = entries.u8();
        entries.skip (1);
        const auto volume = entries.u8();
        const auto transpose = entries.s8();
        const auto pointer = i < 63 ? pointers.u32be() : 0u;
        TrackerSampleHeader sample;
        TrackerInstrumentHeader instrument;
        instrument.present = true;
        instrument.midiChannel = midiChannel <= 16 ? midiChannel : 0;
        instrument.noteMap.fill ((std::int32_t) i + 1);
        auto c = at (bytes, size, pointer);
        const auto length = c.u32be();
        const auto type = c.s16be();
        if (pointer != 0 && c.ok())
        {
            if (type < 0)
                instrument.synth = true;
            else
            {
                sample.sixteenBit = (type & 0x10) != 0;
                sample.stereo = (type & 0x20) != 0;
                const auto width = (sample.sixteenBit ? 2u : 1u) * (sample.stereo ? 2u : 1u);
                sample.frames = length / width;
                sample.present = sample.frames > 0;
                sample.defaultVolume = std::min<std::int32_t> (volume, 64);
                sample.typeRate = transposedRate (transpose, 0);
                sample.dataOffset = (std::size_t) ((std::uint64_t) pointer + 6);
                sample.coding = sample.sixteenBit ? TrackerPcmCoding::signed16be : TrackerPcmCoding::signed8;
                setLoop (sample, repeatLength > 1, (std::uint64_t) repeat * 2, ((std::uint64_t) repeat + repeatLength) * 2);
            }
        }
        headers.samples.push_back (sample);
        headers.instruments.push_back (instrument);
    }
    return headers;
}
} // namespace

std::int32_t transposedRate (std::int32_t semitones, std::int32_t fineTune)
{
    const auto rate = std::round (8363.0 * std::pow (2.0, (semitones * 128.0 + fineTune) / 1536.0));
    return rate >= 1.0 && rate <= 2147483647.0 ? (std::int32_t) rate : 8363;
}

TrackerFileHeaders readTrackerFileHeaders (const void* data, std::size_t size, const std::string& type,
                                           std::int32_t channelCount, std::int32_t patternCount)
{
    const auto* bytes = static_cast<const std::uint8_t*> (data);
    if (bytes == nullptr)
        return {};
    if (type == "mod")
        return readMod (bytes, size, channelCount, 31, patternCount);
    if (type == "stk")
        return readMod (bytes, size, channelCount, 15, patternCount);
    if (type == "s3m")
        return readS3m (bytes, size);
    if (type == "xm")
        return readXm (bytes, size);
    if (type == "it")
        return readIt (bytes, size);
    if (type == "mtm")
        return readMtm (bytes, size);
    if (type == "med")
        return readMed (bytes, size);
    if (type == "mt2")
    {
        TrackerFileHeaders headers;
        headers.classicTempo = false;
        headers.rowsPerBeat = at (bytes, size, 117).u8();
        return headers;
    }
    return {};
}

std::optional<TrackerSamplePcm> decodeTrackerSample (const void* data, std::size_t size,
                                                     const TrackerSampleHeader& header)
{
    const auto* bytes = static_cast<const std::uint8_t*> (data);
    if (bytes == nullptr || ! header.present || header.adlib || header.frames == 0 || header.dataOffset >= size)
        return std::nullopt;

    const int channels = header.stereo ? 2 : 1;
    const bool sixteen = header.sixteenBit;
    const std::size_t width = sixteen ? 2 : 1;
    // No sample larger than a whole file the program reads.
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
            std::int32_t running = 0;
            for (std::size_t i = 0; i < frames; ++i)
            {
                const auto index = header.planarStereo ? pos + ((std::size_t) ch * header.frames + i) * width
                                                       : pos + (i * (std::size_t) channels + (std::size_t) ch) * width;
                if (index + width > size)
                    break;
                auto p = ByteCursor (bytes, size).at (index);
                std::int32_t value = 0;
                switch (header.coding)
                {
                    case TrackerPcmCoding::signed8: value = p.s8(); break;
                    case TrackerPcmCoding::unsigned8: value = (std::int32_t) p.u8() - 128; break;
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
            if (sixteen)
            {
                pcm.pcm.push_back ((std::uint8_t) (value & 0xFF));
                pcm.pcm.push_back ((std::uint8_t) ((value >> 8) & 0xFF));
            }
            else
                pcm.pcm.push_back ((std::uint8_t) (value & 0xFF));
        }
    pcm.loopStart = std::min (header.loopStart, pcm.frames);
    pcm.loopEnd = std::min (header.loopEnd, pcm.frames);
    pcm.hasLoop = header.loop && pcm.loopStart < pcm.loopEnd;
    return pcm;
}

} // namespace sarnik
