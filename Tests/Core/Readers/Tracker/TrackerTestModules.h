/*
 * Builds small tracker files in memory, so that a reader can be tested against known bytes. Each
 * builder grows one std::string in file order, so its size is the file offset of the next byte,
 * and the put helpers and padded give the fields their byte order and width. Where a header names
 * the place of a later block, the Scream Tracker and Impulse Tracker builders reserve zeros and
 * overwrite them once the block is placed, while the OctaMED builder works its offsets out
 * beforehand. The builders do not check their arguments, so counts, notes and indices must fit the
 * fields they are written to.
 */
#pragma once

// Tracker modules written byte by byte for the tests: ProTracker, FastTracker 2,
// Scream Tracker 3 and Impulse Tracker modules, each from rows of cells and a
// few samples; MultiTracker and OctaMED modules of one empty pattern and one
// sample.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace sarnik::test
{

inline void putBe16 (std::string& out, unsigned value)
{
    out += (char) ((value >> 8) & 0xFF);
    out += (char) (value & 0xFF);
}

// Appends the low 16 bits, low byte first; higher bits are dropped, so a count above 65535 would
// wrap.
inline void putLe16 (std::string& out, unsigned value)
{
    out += (char) (value & 0xFF);
    out += (char) ((value >> 8) & 0xFF);
}

// Low half first, each half low byte first: 0x12345678 becomes 78 56 34 12.
inline void putLe32 (std::string& out, std::uint32_t value)
{
    putLe16 (out, value & 0xFFFF);
    putLe16 (out, value >> 16);
}

inline void putBe32 (std::string& out, std::uint32_t value)
{
    putBe16 (out, value >> 16);
    putBe16 (out, value & 0xFFFF);
}

// Gives a text field its fixed width. The cut to size comes first, so the subtraction below cannot
// go under zero: "Lead" at 22 gets 18 fill characters, and a longer text loses its end.
inline std::string padded (const std::string& text, std::size_t size, char fill = '\0')
{
    auto out = text.substr (0, size);
    out.append (size - out.size(), fill);
    return out;
}

/** A ProTracker cell: a note from C-1 (0) to B-3 (35), or -1 for none. */
struct ModCell
{
    // The index into the period table of modFile, so 35 is the highest value; a negative note is
    // written as period 0.
    int note = -1;
    unsigned sample = 0;
    unsigned effect = 0;
    unsigned parameter = 0;
};

struct ModSample
{
    std::string name;
    /** Signed 8-bit PCM, an even number of bytes. */
    std::string data;
    unsigned fineTune = 0;
    unsigned volume = 64;
    // Loop start and length count 16-bit words, so 3 here is byte 6 of the data.
    unsigned loopStartWords = 0;
    // One word is the format's way of saying that the sample does not loop.
    unsigned loopWords = 1;
};

using ModRow = std::array<ModCell, 4>;
using ModPattern = std::vector<ModRow>;

// Writes a four-channel module: title, 31 sample headers, order table, tag, patterns, then the
// sample data. There is room for at most 31 samples and 128 orders; the data of a 32nd sample
// would be written without a header to describe it.
inline std::string modFile (const std::vector<ModPattern>& patterns, const std::vector<unsigned>& orders,
                            const std::vector<ModSample>& samples)
{
    // Amiga periods, indexed by note: each row is one octave, and a higher note has a smaller
    // period.
    static const unsigned periods[36] = { 856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
                                          428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
                                          214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113 };
    std::string out = padded ("Sarnik test", 20);
    // The format has 31 headers of 30 bytes whatever the number of samples; the unused ones
    // describe an empty default sample.
    for (std::size_t i = 0; i < 31; ++i)
    {
        const auto sample = i < samples.size() ? samples[i] : ModSample {};
        out += padded (sample.name, 22);
        // The length is in words, so 10 bytes give 5. An odd byte would be missing from this count
        // but still be written below, and the following samples would be read one byte off.
        putBe16 (out, (unsigned) sample.data.size() / 2);
        out += (char) sample.fineTune;
        out += (char) sample.volume;
        putBe16 (out, sample.loopStartWords);
        putBe16 (out, sample.loopWords);
    }
    out += (char) orders.size();
    out += (char) 127;
    // The order table has a fixed 128 bytes; the count written above tells how many of them are
    // played.
    for (std::size_t i = 0; i < 128; ++i)
        out += (char) (i < orders.size() ? orders[i] : 0);
    // The tag has to stand at offset 1080, where readers look for it: 20 for the title, 31 times
    // 30 for the headers, 2 and 128 for the orders.
    out += "M.K.";
    for (auto pattern : patterns)
    {
        // The loop takes each pattern by value so that it can be resized here: missing rows become
        // empty cells and rows past 64 are cut, giving 1024 bytes per pattern.
        pattern.resize (64);
        for (const auto& row : pattern)
            for (const auto& cell : row)
            {
                const auto period = cell.note >= 0 ? periods[cell.note] : 0;
                // A cell splits the sample number around the 12-bit period. Note 12 (period 428,
                // 0x1AC) with sample 17 (0x11) gives 0x11, 0xAC, and 0x1 in the upper half of the
                // third byte.
                out += (char) ((cell.sample & 0xF0) | ((period >> 8) & 0x0F));
                out += (char) (period & 0xFF);
                out += (char) (((cell.sample & 0x0F) << 4) | (cell.effect & 0x0F));
                out += (char) cell.parameter;
            }
    }
    // The data follows without gaps in header order, because a reader finds each sample by adding
    // up the lengths before it.
    for (const auto& sample : samples)
        out += sample.data;
    return out;
}

/** A FastTracker 2 cell, in the file's own note numbering (1 is C-0). */
struct XmCell
{
    // 0 stands for no note, and in packed patterns a field of 0 is left out.
    unsigned note = 0;
    unsigned instrument = 0;
    unsigned volume = 0;
    unsigned effect = 0;
    unsigned parameter = 0;
};

struct XmSample
{
    std::string name;
    /** The sample frames as signed values. */
    std::vector<int> frames;
    bool sixteenBit = false;
    unsigned volume = 64;
    int fineTune = 0;
    int relativeNote = 0;
    // Loop start and length count frames; xmFile turns them into the bytes the file wants. A
    // length of 0 writes a sample without a loop.
    std::uint32_t loopStart = 0;
    std::uint32_t loopLength = 0;
    /** The right channel of a stereo sample, as many frames as `frames`; empty for mono. */
    std::vector<int> right;
};

struct XmInstrument
{
    std::string name;
    std::vector<XmSample> samples;
    /** The sample of each of the 96 notes, an index into samples. */
    std::array<std::uint8_t, 96> keymap {};
};

/** Patterns as rows of cells of `channels` cells each; `packed` writes each cell as a mask of
    the fields it holds and those fields, as FastTracker 2 packs them. */
inline std::string xmFile (unsigned channels, const std::vector<std::vector<std::vector<XmCell>>>& patterns,
                           const std::vector<unsigned>& orders, const std::vector<XmInstrument>& instruments,
                           unsigned speed = 6, unsigned tempo = 125, bool packed = false)
{
    // The fixed part of the header: 17 + 20 + 1 + 20 bytes, and with the version word after it the
    // sized part starts at offset 60.
    std::string out = "Extended Module: " + padded ("Sarnik test", 20) + "\x1A" + padded ("Sarnik tests", 20);
    putLe16 (out, 0x0104);
    // The header size counts from this field on, itself included: 4 bytes, eight words and 256
    // orders make 276.
    putLe32 (out, 276);
    putLe16 (out, (unsigned) orders.size());
    putLe16 (out, 0);
    putLe16 (out, channels);
    putLe16 (out, (unsigned) patterns.size());
    putLe16 (out, (unsigned) instruments.size());
    putLe16 (out, 1);
    putLe16 (out, speed);
    putLe16 (out, tempo);
    for (std::size_t i = 0; i < 256; ++i)
        out += (char) (i < orders.size() ? orders[i] : 0);
    for (const auto& pattern : patterns)
    {
        std::string data;
        for (const auto& row : pattern)
            for (unsigned c = 0; c < channels; ++c)
            {
                // A row may name fewer cells than there are channels; the rest are written empty,
                // since a reader expects exactly one cell per channel. Cells past the channel
                // count are ignored.
                const auto cell = c < row.size() ? row[c] : XmCell {};
                const unsigned fields[] = { cell.note, cell.instrument, cell.volume, cell.effect, cell.parameter };
                // One bit per field that is not zero, in the order they are written. A note with
                // an effect but no parameter gives 0x01 | 0x08, and packed that is 0x89, the note
                // and the effect.
                unsigned mask = 0;
                for (unsigned field = 0; field < 5; ++field)
                    mask |= fields[field] != 0 ? 1u << field : 0u;
                // The top bit is what tells a mask from a plain note, so unpacked notes must stay
                // below 0x80. An empty packed cell is the single byte 0x80.
                if (packed)
                    data += (char) (0x80 | mask);
                for (unsigned field = 0; field < 5; ++field)
                    if (! packed || (mask & (1u << field)) != 0)
                        data += (char) fields[field];
            }
        // The pattern header's length counts itself: 4 + 1 + 2 + 2 bytes.
        putLe32 (out, 9);
        out += '\0';
        putLe16 (out, (unsigned) pattern.size());
        putLe16 (out, (unsigned) data.size());
        out += data;
    }
    for (const auto& instrument : instruments)
    {
        // The header is built apart because its size has to be written in front of it.
        std::string header = padded (instrument.name, 22) + '\0';
        putLe16 (header, (unsigned) instrument.samples.size());
        // An instrument without samples ends its header after the sample count, 29 bytes with the
        // size field; one with samples comes to 263.
        if (! instrument.samples.empty())
        {
            // The size of each sample header written below, 18 bytes of fields and a name of 22.
            putLe32 (header, 40);
            for (const auto key : instrument.keymap)
                header += (char) key;
            header += std::string (48 + 48, '\0');
            header += std::string (38, '\0');
        }
        // The size includes its own four bytes, hence the addition.
        putLe32 (out, (std::uint32_t) header.size() + 4);
        out += header;
        // The headers of an instrument's samples stand together before their data, so the data is
        // gathered here and appended after the loop.
        std::string data;
        for (const auto& sample : instrument.samples)
        {
            // Bytes per frame, since length and loop are stored in bytes: 100 frames of 16-bit
            // stereo take 400.
            const auto width = (sample.sixteenBit ? 2u : 1u) * (sample.right.empty() ? 1u : 2u);
            putLe32 (out, (std::uint32_t) sample.frames.size() * width);
            putLe32 (out, sample.loopStart * width);
            putLe32 (out, sample.loopLength * width);
            out += (char) sample.volume;
            out += (char) sample.fineTune;
            out += (char) ((sample.loopLength > 0 ? 1 : 0) | (sample.sixteenBit ? 0x10 : 0) | (sample.right.empty() ? 0 : 0x20));
            out += (char) 128;
            out += (char) sample.relativeNote;
            out += '\0';
            out += padded (sample.name, 22);
            // Each channel whole and delta coded on its own, left first.
            for (const auto* channel : { &sample.frames, &sample.right })
            {
                // Each channel starts again from 0, so the right one does not depend on the last
                // value of the left.
                int previous = 0;
                for (const auto value : *channel)
                {
                    // The difference is kept modulo the sample width. From 127 to -128 it is -255,
                    // stored as 1, and a reader that adds 1 to 127 in eight bits is back at -128.
                    const auto delta = value - previous;
                    previous = value;
                    if (sample.sixteenBit)
                        putLe16 (data, (unsigned) (delta & 0xFFFF));
                    else
                        data += (char) (delta & 0xFF);
                }
            }
        }
        out += data;
    }
    return out;
}

/** A Scream Tracker 3 cell: note as octave × 12 + semitone, 254 a note cut, 255 none. */
struct S3mCell
{
    // Goes into the pattern unchanged, so a test gives the byte as the file stores it. A cell that
    // has just an instrument still writes its 255.
    unsigned note = 255;
    unsigned instrument = 0;
    /** -1 for none, else 0 to 64. */
    int volume = -1;
    /** 1 for A, 2 for B and so on; 0 for none. */
    unsigned command = 0;
    unsigned info = 0;
};

struct S3mSample
{
    std::string name;
    /** Unsigned 8-bit PCM. */
    std::string data;
    unsigned volume = 64;
    std::uint32_t c5Speed = 8363;
};

// Pads with zeros to the next multiple of 16, because the file's pointers count units of 16 bytes.
// A size of 100 gains 12; the outer remainder makes a size of 96 gain none instead of 16.
inline void alignTo16 (std::string& out)
{
    out.append ((16 - out.size() % 16) % 16, '\0');
}

// Overwrites two bytes that already exist; the string must reach at least to at + 2.
inline void putLe16At (std::string& out, std::size_t at, unsigned value)
{
    out[at] = (char) (value & 0xFF);
    out[at + 1] = (char) ((value >> 8) & 0xFF);
}

/** Patterns of 64 rows; channelSettings gives each channel's setting byte
    (0 to 7 left, 8 to 15 right, 128 and up switched off); orders are written
    as given (254 and 255 the markers). */
inline std::string s3mFile (const std::vector<unsigned>& channelSettings,
                            const std::vector<std::vector<std::vector<S3mCell>>>& patterns,
                            std::vector<unsigned> orders, const std::vector<S3mSample>& samples, unsigned speed = 6,
                            unsigned tempo = 125)
{
    // The order count has to be even, so an odd list gets one more end marker; the list is taken
    // by value for that.
    if (orders.size() % 2 != 0)
        orders.push_back (255);
    std::string out = padded ("Sarnik test", 28);
    out += '\x1A';
    out += (char) 16;
    out += std::string (2, '\0');
    putLe16 (out, (unsigned) orders.size());
    putLe16 (out, (unsigned) samples.size());
    putLe16 (out, (unsigned) patterns.size());
    putLe16 (out, 0);
    putLe16 (out, 0x1320);
    putLe16 (out, 2);
    // Stands at offset 44, where readers look for the tag; the channel settings start at 64 and
    // the orders at 96.
    out += "SCRM";
    out += (char) 64;
    out += (char) speed;
    out += (char) tempo;
    out += (char) 0xB0;
    out += (char) 16;
    out += (char) 0;
    out += std::string (10, '\0');
    for (std::size_t c = 0; c < 32; ++c)
        out += (char) (c < channelSettings.size() ? channelSettings[c] : 255);
    for (const auto order : orders)
        out += (char) order;
    // The pointer table, two bytes for each sample and then for each pattern, is zero until its
    // block is placed. Two bytes of 16-byte units reach just under 1 MiB.
    const auto pointers = out.size();
    out += std::string (2 * (samples.size() + patterns.size()), '\0');
    for (std::size_t i = 0; i < samples.size(); ++i)
    {
        alignTo16 (out);
        // Must come after the alignment, or the division would point before the block: offset 112
        // is stored as 7.
        putLe16At (out, pointers + 2 * i, (unsigned) (out.size() / 16));
        const auto& sample = samples[i];
        out += (char) 1;
        out += padded (sample.name, 12);
        out += std::string (3, '\0'); // the data's paragraph, filled below
        putLe32 (out, (std::uint32_t) sample.data.size());
        putLe32 (out, 0);
        putLe32 (out, 0);
        out += (char) sample.volume;
        out += std::string (3, '\0');
        putLe32 (out, sample.c5Speed);
        out += std::string (12, '\0');
        out += padded (sample.name, 28);
        out += "SCRS";
    }
    for (std::size_t p = 0; p < patterns.size(); ++p)
    {
        alignTo16 (out);
        putLe16At (out, pointers + 2 * (samples.size() + p), (unsigned) (out.size() / 16));
        std::string data;
        // A pattern always has 64 rows; rows that were not given are just their end byte, so an
        // empty pattern is 64 zeros.
        for (std::size_t r = 0; r < 64; ++r)
        {
            if (r < patterns[p].size())
                for (std::size_t c = 0; c < patterns[p][r].size(); ++c)
                {
                    const auto& cell = patterns[p][r][c];
                    // The low five bits are the channel, the upper three say which fields follow.
                    // A note and a volume on channel 2 give 0x62. Channels from 32 on would run
                    // into the flags.
                    unsigned what = (unsigned) c;
                    what |= cell.note != 255 || cell.instrument != 0 ? 0x20 : 0;
                    what |= cell.volume >= 0 ? 0x40 : 0;
                    what |= cell.command != 0 ? 0x80 : 0;
                    // An empty cell must be skipped: on channel 0 its byte would be 0, which ends
                    // the row.
                    if (what == c)
                        continue;
                    data += (char) what;
                    if ((what & 0x20) != 0)
                    {
                        data += (char) cell.note;
                        data += (char) cell.instrument;
                    }
                    if ((what & 0x40) != 0)
                        data += (char) cell.volume;
                    if ((what & 0x80) != 0)
                    {
                        data += (char) cell.command;
                        data += (char) cell.info;
                    }
                }
            data += '\0';
        }
        // The length counts its own two bytes, so an empty pattern stores 66.
        putLe16 (out, (unsigned) data.size() + 2);
        out += data;
    }
    for (std::size_t i = 0; i < samples.size(); ++i)
    {
        alignTo16 (out);
        // Reads the sample header's place back from the pointer table. The casts to unsigned char
        // keep a byte from 0x80 up from turning negative where char is signed.
        const auto header = (std::size_t) (unsigned char) out[pointers + 2 * i] | ((std::size_t) (unsigned char) out[pointers + 2 * i + 1] << 8);
        const auto paragraph = out.size() / 16;
        // The data's place has 24 bits with the top byte first and then a low-endian word: 0x12345
        // is stored as 01 45 23.
        out[header * 16 + 13] = (char) ((paragraph >> 16) & 0xFF);
        putLe16At (out, header * 16 + 14, (unsigned) (paragraph & 0xFFFF));
        out += samples[i].data;
    }
    return out;
}

/** An Impulse Tracker cell: note 0 to 119, 255 note off, 254 note cut, 256 none. */
struct ItCell
{
    // No note needs a value outside a byte, since 0 to 255 are codes the file itself can hold.
    unsigned note = 256;
    unsigned instrument = 0;
    /** -1 for none, else 0 to 64. */
    int volume = -1;
    /** 1 for A, 2 for B and so on; 0 for none. */
    unsigned command = 0;
    unsigned info = 0;
};

struct ItSample
{
    std::string name;
    /** Signed 8-bit PCM. */
    std::string data;
    unsigned volume = 64;
    std::uint32_t c5Speed = 8363;
};

struct ItInstrument
{
    std::string name;
    /** 0 cut, 1 continue, 2 note off, 3 fade. */
    unsigned newNoteAction = 0;
    /** The sample of each of the 120 notes, 0 for none. */
    std::array<std::uint8_t, 120> keyboard {};
};

/** Patterns of any number of rows, `channels` cells each; instrument mode
    when useInstruments, else the cells name samples; orders as given. */
inline std::string itFile (unsigned channels, const std::vector<std::vector<std::vector<ItCell>>>& patterns,
                           const std::vector<unsigned>& orders, const std::vector<ItSample>& samples,
                           const std::vector<ItInstrument>& instruments, bool useInstruments, unsigned speed = 6,
                           unsigned tempo = 125, const std::vector<unsigned>& channelPan = {})
{
    std::string out = "IMPM" + padded ("Sarnik test", 26);
    putLe16 (out, 0x0410);
    putLe16 (out, (unsigned) orders.size());
    putLe16 (out, (unsigned) instruments.size());
    putLe16 (out, (unsigned) samples.size());
    putLe16 (out, (unsigned) patterns.size());
    putLe16 (out, 0x0214);
    putLe16 (out, 0x0214);
    // The 4 switches to instruments; without it a cell's instrument number names a sample
    // directly.
    putLe16 (out, 1 | 8 | (useInstruments ? 4 : 0));
    putLe16 (out, 0);
    out += (char) 128;
    out += (char) 48;
    out += (char) speed;
    out += (char) tempo;
    out += (char) 128;
    out += (char) 0;
    putLe16 (out, 0);
    putLe32 (out, 0);
    putLe32 (out, 0);
    // Channels beyond the given count get 160, the centre value 32 plus 128, which switches them
    // off. A value in channelPan wins over both.
    for (unsigned c = 0; c < 64; ++c)
        out += (char) (c < channelPan.size() ? channelPan[c] : (c < channels ? 32 : 160));
    out += std::string (64, '\x40');
    for (const auto order : orders)
        out += (char) order;
    // Four bytes per block, in the order instruments, samples, patterns; the indices given to
    // setOffset follow it. With one instrument and two samples the first pattern has index 3.
    const auto offsets = out.size();
    out += std::string (4 * (instruments.size() + samples.size() + patterns.size()), '\0');
    // Stores the current end of the file, so it has to be called right before the block is
    // appended.
    const auto setOffset = [&] (std::size_t index)
    {
        const auto value = (std::uint32_t) out.size();
        putLe16At (out, offsets + 4 * index, value & 0xFFFF);
        putLe16At (out, offsets + 4 * index + 2, value >> 16);
    };
    for (std::size_t i = 0; i < instruments.size(); ++i)
    {
        setOffset (i);
        const auto& instrument = instruments[i];
        std::string header = "IMPI" + std::string (12, '\0') + '\0';
        header += (char) instrument.newNoteAction;
        header += std::string (2, '\0');
        putLe16 (header, 256);
        header += (char) 0;
        header += (char) 60;
        header += (char) 128;
        header += (char) 32;
        header += std::string (2, '\0');
        putLe16 (header, 0x0214);
        header += '\0';
        header += '\0';
        header += padded (instrument.name, 26);
        header += std::string (6, '\0');
        // Pairs of the note to play and its sample; each key plays its own note, so nothing is
        // transposed.
        for (unsigned n = 0; n < 120; ++n)
        {
            header += (char) n;
            header += (char) instrument.keyboard[n];
        }
        // Fills the header to its full 554 bytes; the 250 zeros after the keyboard leave the
        // envelopes unused.
        header.resize (554, '\0');
        out += header;
    }
    std::vector<std::size_t> samplePointers;
    for (std::size_t i = 0; i < samples.size(); ++i)
    {
        setOffset (instruments.size() + i);
        const auto& sample = samples[i];
        out += "IMPS" + std::string (12, '\0') + '\0';
        out += (char) 64;
        // The flag says that sample data exists; an empty sample must not claim any.
        out += (char) (sample.data.empty() ? 0 : 1);
        out += (char) sample.volume;
        out += padded (sample.name, 26);
        out += (char) 1;
        out += (char) 32;
        putLe32 (out, (std::uint32_t) sample.data.size());
        putLe32 (out, 0);
        putLe32 (out, 0);
        putLe32 (out, sample.c5Speed);
        putLe32 (out, 0);
        putLe32 (out, 0);
        // Remembers where the data offset stands, 72 bytes into this header, as the data is placed
        // after the patterns.
        samplePointers.push_back (out.size());
        putLe32 (out, 0);
        out += std::string (4, '\0');
    }
    for (std::size_t p = 0; p < patterns.size(); ++p)
    {
        setOffset (instruments.size() + samples.size() + p);
        std::string data;
        for (const auto& row : patterns[p])
        {
            for (std::size_t c = 0; c < row.size() && c < channels; ++c)
            {
                const auto& cell = row[c];
                unsigned mask = (cell.note != 256 ? 1 : 0) | (cell.instrument != 0 ? 2 : 0) | (cell.volume >= 0 ? 4 : 0)
                                | (cell.command != 0 ? 8 : 0);
                if (mask == 0)
                    continue;
                // Channels count from 1, so that this byte is never the 0 that ends a row. The
                // 0x80 announces a mask, which is written for each cell: a note and a volume on
                // the first channel start with 0x81 0x05.
                data += (char) ((c + 1) | 0x80);
                data += (char) mask;
                if ((mask & 1) != 0)
                    data += (char) cell.note;
                if ((mask & 2) != 0)
                    data += (char) cell.instrument;
                if ((mask & 4) != 0)
                    data += (char) cell.volume;
                if ((mask & 8) != 0)
                {
                    data += (char) cell.command;
                    data += (char) cell.info;
                }
            }
            data += '\0';
        }
        // Unlike in Scream Tracker 3, the length covers just the packed data and not the 8 bytes
        // of the pattern's header.
        putLe16 (out, (unsigned) data.size());
        putLe16 (out, (unsigned) patterns[p].size());
        putLe32 (out, 0);
        out += data;
    }
    for (std::size_t i = 0; i < samples.size(); ++i)
    {
        // Offsets are plain bytes from the start of the file, so the data needs no alignment.
        const auto value = (std::uint32_t) out.size();
        putLe16At (out, samplePointers[i], value & 0xFFFF);
        putLe16At (out, samplePointers[i] + 2, value >> 16);
        out += samples[i].data;
    }
    return out;
}

/** A MultiTracker module of four channels, one empty pattern and one sample
    of unsigned 8-bit data. */
inline std::string mtmFile (const std::string& data)
{
    std::string out = "MTM\x10" + padded ("Sarnik test", 20);
    putLe16 (out, 1);
    out += (char) 0; // the last pattern
    out += (char) 0; // the last order
    putLe16 (out, 0);
    out += (char) 1;
    out += (char) 0;
    out += (char) 64;
    out += (char) 4;
    // The channels' pan positions alternate between left and right on a scale of 0 to 15.
    for (int c = 0; c < 32; ++c)
        out += (char) (c % 2 == 0 ? 3 : 12);
    out += padded ("Lead", 22);
    putLe32 (out, (std::uint32_t) data.size());
    putLe32 (out, 0);
    putLe32 (out, 0);
    out += (char) 0;
    out += (char) 64;
    out += (char) 0;
    out += std::string (128, '\0');
    // One empty track, played by the pattern's four channels.
    out += std::string (192, '\0');
    // Track numbers count from 1 and 0 is the empty track, so the first four channels share the
    // stored track.
    for (int c = 0; c < 32; ++c)
        putLe16 (out, c < 4 ? 1 : 0);
    return out + data;
}

/** An OctaMED (MMD0) module of four tracks, one empty block and one sample of
    signed 8-bit data; a negative type makes the sample a synth sound. */
inline std::string medFile (const std::string& data, int type = 0)
{
    // The offsets are fixed before anything is written: the song takes 788 bytes from 52, the
    // block array stands at 840, the sample array at 844, the block at 848 and the sample at 1618.
    // A field added or removed below must be matched here.
    const std::uint32_t song = 52, blockArray = song + 788, sampleArray = blockArray + 4, block = sampleArray + 4;
    const std::uint32_t sample = block + 2 + 64 * 4 * 3;
    std::string out = "MMD0";
    putBe32 (out, sample + 6 + (std::uint32_t) data.size());
    putBe32 (out, song);
    putBe32 (out, 0);
    putBe32 (out, blockArray);
    putBe32 (out, 0);
    putBe32 (out, sampleArray);
    out.resize (song, '\0');
    putBe16 (out, 0);
    putBe16 (out, 1);
    out += std::string (2, '\0');
    out += (char) 64;
    out += (char) 0;
    out += std::string (62 * 8, '\0');
    putBe16 (out, 1);
    putBe16 (out, 1);
    out += std::string (256, '\0');
    putBe16 (out, 125);
    out += std::string (3, '\0');
    out += (char) 6;
    out += std::string (16, '\x40');
    out += (char) 64;
    out += (char) 1;
    putBe32 (out, block);
    putBe32 (out, sample);
    out += (char) 4;
    // The block stores its line count less one, so 63 stands for the 64 lines of four 3-byte cells
    // that follow.
    out += (char) 63;
    out += std::string (64 * 4 * 3, '\0');
    putBe32 (out, (std::uint32_t) data.size());
    // A negative type is stored in two's complement: -1 becomes 0xFFFF.
    putBe16 (out, (unsigned) type & 0xFFFF);
    return out + data;
}

/** A Composer 669 module of one empty pattern and no samples: a type the
    library reads and the converter is not built for. */
inline std::string composer669File()
{
    std::string out = "if" + std::string (108, ' ');
    out += (char) 0;
    out += (char) 1;
    out += (char) 0;
    // Unused orders are 0xFF, the end marker, so the song is the single pattern 0.
    std::string orders (128, '\xFF');
    orders[0] = 0;
    out += orders + std::string (128, '\x04') + std::string (128, '\x3F');
    for (int cell = 0; cell < 64 * 8; ++cell)
        out += std::string ("\xFF\x00\xFF", 3);
    return out;
}

} // namespace sarnik::test
