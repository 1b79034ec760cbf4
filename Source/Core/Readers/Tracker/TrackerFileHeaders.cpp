/*
 * Reads sample and instrument headers straight from a module's bytes, with one reader for each
 * format that keeps them in its own layout. readTrackerFileHeaders picks the reader from the type
 * string; MOD, S3M, XM and IT take their sample headers from shared readers, while MTM and MED are
 * parsed here. The loader looks up sample or instrument n at index n - 1, so the parsing loops add
 * an entry even for an unusable slot. A reader whose signature or leading fields fail returns an
 * empty record, which leaves the loader without PCM or instruments.
 */
#include "Core/Readers/Tracker/TrackerFileHeaders.h"

#include "Core/Formats/ByteCursor.h"

#include <algorithm>

namespace sarnik
{
namespace
{
/** The sample headers of Core/Media, without instruments. */
TrackerFileHeaders samplesOnly (TrackerSampleHeaders samples)
{
    // The instrument list stays empty, and loadTrackerModule skips an instrument number that has
    // no header.
    TrackerFileHeaders headers;
    headers.samples = std::move (samples.samples);
    return headers;
}

// --- FastTracker 2 ---------------------------------------------------------------

TrackerFileHeaders readXm (const std::uint8_t* bytes, std::size_t size)
{
    auto samples = readXmSampleHeaders (bytes, size);
    // This passes a copy, because the note maps in samples are still needed below.
    auto headers = samplesOnly (samples);
    for (const auto& notes : samples.noteSamples)
    {
        TrackerInstrumentHeader instrument;
        instrument.present = true;
        instrument.noteMap = notes;
        headers.instruments.push_back (instrument);
    }
    return headers;
}

// --- Impulse Tracker ---------------------------------------------------------

TrackerFileHeaders readIt (const std::uint8_t* bytes, std::size_t size)
{
    auto headers = samplesOnly (readItSampleHeaders (bytes, size));
    // A wrong signature also drops the sample headers read just above.
    if (! ByteCursor (bytes, size).at (0).startsWith ("IMPM"))
        return {};
    auto head = ByteCursor (bytes, size).at (32);
    const auto orderCount = head.u16le();
    const auto instrumentCount = head.u16le();
    // Steps over three 16-bit fields: the reads so far end at 36, and the compatibility version is
    // at 42.
    head.skip (6);
    const auto compatible = head.u16le();
    if (! head.ok())
        return {};

    // The instrument offset table follows the 192-byte header and one byte for each order, so 10
    // orders put it at 202.
    auto offsets = ByteCursor (bytes, size).at (192 + (std::uint64_t) orderCount);
    std::vector<std::uint32_t> instrumentOffsets;
    for (std::uint32_t i = 0; i < instrumentCount && offsets.ok(); ++i)
        instrumentOffsets.push_back (offsets.u32le());

    for (const auto offset : instrumentOffsets)
    {
        TrackerInstrumentHeader instrument;
        auto c = ByteCursor (bytes, size).at (offset);
        if (c.startsWith ("IMPI"))
        {
            // The instrument layout changed with compatibility version 0x200: the new note action
            // moved from byte 26 to byte 17, and only the newer layout is asked for a MIDI
            // channel.
            const bool newFormat = compatible >= 0x200;
            instrument.present = true;
            instrument.newNoteAction = ByteCursor (bytes, size).at ((std::uint64_t) offset + (newFormat ? 17 : 26)).u8();
            instrument.midiChannel = newFormat ? ByteCursor (bytes, size).at ((std::uint64_t) offset + 60).u8() : 0;
            auto keyboard = ByteCursor (bytes, size).at ((std::uint64_t) offset + 64);
            // The keyboard table holds 120 pairs of note and sample number. Only the sample is
            // kept; map entries from 120 up keep their default, as do those past the end of the
            // bytes.
            for (std::size_t n = 0; n < 120; ++n)
            {
                keyboard.skip (1);
                const auto sample = keyboard.u8();
                if (keyboard.ok())
                    instrument.noteMap[n] = sample;
            }
        }
        // An offset that does not lead to an instrument still adds a header, not marked present,
        // so later instruments keep their numbers.
        headers.instruments.push_back (instrument);
    }
    return headers;
}

// --- MultiTracker ----------------------------------------------------------------

TrackerFileHeaders readMtm (const std::uint8_t* bytes, std::size_t size)
{
    TrackerFileHeaders headers;
    if (! ByteCursor (bytes, size).at (0).startsWith ("MTM"))
        return {};
    auto head = ByteCursor (bytes, size).at (24);
    const auto tracks = head.u16le();
    const auto lastPattern = head.u8();
    head.skip (1);
    const auto commentLength = head.u16le();
    const auto sampleCount = head.u8();
    if (! head.ok())
        return {};
    std::vector<TrackerSampleHeader> samples;
    std::vector<std::uint32_t> lengths;
    auto c = ByteCursor (bytes, size).at (66);
    // Each record takes 37 bytes: a 22-byte name, three 32-bit values and three single bytes. The
    // same 37 is used below to find the sample data.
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
        sample.typeRate = fineTunedRate (fineTune);
        sample.coding = sample.sixteenBit ? TrackerPcmCoding::signed16le : TrackerPcmCoding::unsigned8;
        const auto unit = sample.sixteenBit ? 2u : 1u;
        // Loop points are stored in bytes and become frames here: 16-bit points 100 and 300 give
        // 50 and 150. A span of two bytes or less counts as no loop.
        setSampleLoop (sample, loopEnd > loopStart + 2, loopStart / unit, loopEnd / unit);
        samples.push_back (sample);
        // The byte length is kept apart from the frames, because a 16-bit sample of 5 bytes has 2
        // frames but still moves the next sample on by 5.
        lengths.push_back (c.ok() ? length : 0);
    }
    // Sample data follows the header, sample records, 128 orders, tracks of 192 bytes, 64 bytes
    // for each pattern and the comment. With 2 samples, 10 tracks, last pattern 1 and no comment:
    // 66 + 74 + 128 + 1920 + 128 = 2316.
    std::uint64_t data = 66 + 37 * (std::uint64_t) sampleCount + 128 + 192 * (std::uint64_t) tracks
                         + 64 * ((std::uint64_t) lastPattern + 1) + commentLength;
    for (std::size_t i = 0; i < samples.size(); ++i)
    {
        // The sum is 64-bit and is capped at the file size before narrowing. A sample that starts
        // inside the file but runs past its end stays present.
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
    auto head = ByteCursor (bytes, size).at (0);
    const auto id = head.fourCC();
    if (id != "MMD0" && id != "MMD1" && id != "MMD2" && id != "MMD3")
        return {};
    head.skip (4);
    const auto song = head.u32be();
    head.skip (12);
    const auto sampleArray = head.u32be();
    // The sample count sits 787 bytes into the song block, after the table of 8-byte sample
    // entries that starts the block.
    const auto sampleCount = ByteCursor (bytes, size).at ((std::uint64_t) song + 787).u8();
    if (! head.ok())
        return {};
    auto entries = ByteCursor (bytes, size).at (song);
    auto pointers = ByteCursor (bytes, size).at (sampleArray);
    for (std::uint32_t i = 0; i < sampleCount; ++i)
    {
        const auto repeat = entries.u16be();
        const auto repeatLength = entries.u16be();
        const auto midiChannel = entries.u8();
        entries.skip (1);
        const auto volume = entries.u8();
        const auto transpose = entries.s8();
        // Only the first 63 entries have a pointer; later ones get 0 and so no sample data.
        const auto pointer = i < 63 ? pointers.u32be() : 0u;
        TrackerSampleHeader sample;
        TrackerInstrumentHeader instrument;
        instrument.present = true;
        instrument.midiChannel = midiChannel <= 16 ? midiChannel : 0;
        // Instruments and samples share their numbers here, so instrument 3 plays sample 3 on
        // every note.
        instrument.noteMap.fill ((std::int32_t) i + 1);
        auto c = ByteCursor (bytes, size).at (pointer);
        const auto length = c.u32be();
        const auto type = c.s16be();
        // Pointer 0 marks an empty slot; without this test the file's own first bytes would be
        // read as a sample header.
        if (pointer != 0 && c.ok())
        {
            // A negative type is a synthesised sound. Through the note map, trackerSynthSamples
            // then marks this sample number as having no PCM.
            if (type < 0)
                instrument.synth = true;
            else
            {
                sample.sixteenBit = (type & 0x10) != 0;
                sample.stereo = (type & 0x20) != 0;
                // Bytes in one frame: 16-bit stereo gives 4, so a length of 4000 makes 1000
                // frames.
                const auto width = (sample.sixteenBit ? 2u : 1u) * (sample.stereo ? 2u : 1u);
                sample.frames = length / width;
                sample.present = sample.frames > 0;
                sample.defaultVolume = std::min<std::int32_t> (volume, 64);
                sample.typeRate = transposedRate (transpose, 0);
                // The data starts after the 4-byte length and the 2-byte type.
                sample.dataOffset = (std::size_t) ((std::uint64_t) pointer + 6);
                sample.coding = sample.sixteenBit ? TrackerPcmCoding::signed16be : TrackerPcmCoding::signed8;
                // Repeat values count in twos: start 100 and length 50 give a loop from 200 to
                // 300. A length of 0 or 1 means no loop.
                setSampleLoop (sample, repeatLength > 1, (std::uint64_t) repeat * 2, ((std::uint64_t) repeat + repeatLength) * 2);
            }
        }
        headers.samples.push_back (sample);
        headers.instruments.push_back (instrument);
    }
    return headers;
}
} // namespace

TrackerFileHeaders readTrackerFileHeaders (const void* data, std::size_t size, const std::string& type,
                                           std::int32_t channelCount, std::int32_t patternCount)
{
    const auto* bytes = static_cast<const std::uint8_t*> (data);
    if (bytes == nullptr)
        return {};
    // A MOD's sample data follows the patterns the library read.
    const auto patterns = (std::uint64_t) std::max (patternCount, 0);
    // The two MOD types differ in their number of sample slots, 31 or 15, which shifts everything
    // after the sample table.
    if (type == "mod")
        return samplesOnly (readModSampleHeaders (bytes, size, 31, channelCount, patterns));
    if (type == "stk")
        return samplesOnly (readModSampleHeaders (bytes, size, 15, channelCount, patterns));
    if (type == "s3m")
        return samplesOnly (readS3mSampleHeaders (bytes, size));
    if (type == "xm")
        return readXm (bytes, size);
    if (type == "it")
        return readIt (bytes, size);
    if (type == "mtm")
        return readMtm (bytes, size);
    if (type == "med")
        return readMed (bytes, size);
    // Only timing is read for this type. With classicTempo off, the loader scales the tempo by a
    // quarter of the rows per beat: 125 with 8 rows gives 250, and 0 rows leaves the tempo unset.
    if (type == "mt2")
    {
        TrackerFileHeaders headers;
        headers.classicTempo = false;
        headers.rowsPerBeat = ByteCursor (bytes, size).at (117).u8();
        return headers;
    }
    return {};
}

} // namespace sarnik
