#pragma once

// Tracker modules written byte by byte for the tests: four-channel ProTracker
// modules and FastTracker 2 modules, each from rows of cells and a few samples.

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

inline void putLe16 (std::string& out, unsigned value)
{
    out += (char) (value & 0xFF);
    out += (char) ((value >> 8) & 0xFF);
}

inline void putLe32 (std::string& out, std::uint32_t value)
{
    putLe16 (out, value & 0xFFFF);
    putLe16 (out, value >> 16);
}

inline std::string padded (const std::string& text, std::size_t size, char fill = '\0')
{
    auto out = text.substr (0, size);
    out.append (size - out.size(), fill);
    return out;
}

/** A ProTracker cell: a note from C-1 (0) to B-3 (35), or -1 for none. */
struct ModCell
{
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
    unsigned loopStartWords = 0;
    unsigned loopWords = 1;
};

using ModRow = std::array<ModCell, 4>;
using ModPattern = std::vector<ModRow>;

inline std::string modFile (const std::vector<ModPattern>& patterns, const std::vector<unsigned>& orders,
                            const std::vector<ModSample>& samples)
{
    static const unsigned periods[36] = { 856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
                                          428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
                                          214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113 };
    std::string out = padded ("Sarnik test", 20);
    for (std::size_t i = 0; i < 31; ++i)
    {
        const auto sample = i < samples.size() ? samples[i] : ModSample {};
        out += padded (sample.name, 22);
        putBe16 (out, (unsigned) sample.data.size() / 2);
        out += (char) sample.fineTune;
        out += (char) sample.volume;
        putBe16 (out, sample.loopStartWords);
        putBe16 (out, sample.loopWords);
    }
    out += (char) orders.size();
    out += (char) 127;
    for (std::size_t i = 0; i < 128; ++i)
        out += (char) (i < orders.size() ? orders[i] : 0);
    out += "M.K.";
    for (auto pattern : patterns)
    {
        pattern.resize (64);
        for (const auto& row : pattern)
            for (const auto& cell : row)
            {
                const auto period = cell.note >= 0 ? periods[cell.note] : 0;
                out += (char) ((cell.sample & 0xF0) | ((period >> 8) & 0x0F));
                out += (char) (period & 0xFF);
                out += (char) (((cell.sample & 0x0F) << 4) | (cell.effect & 0x0F));
                out += (char) cell.parameter;
            }
    }
    for (const auto& sample : samples)
        out += sample.data;
    return out;
}

/** A FastTracker 2 cell, in the file's own note numbering (1 is C-0). */
struct XmCell
{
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
    std::uint32_t loopStart = 0;
    std::uint32_t loopLength = 0;
};

struct XmInstrument
{
    std::string name;
    std::vector<XmSample> samples;
    /** The sample of each of the 96 notes, an index into samples. */
    std::array<std::uint8_t, 96> keymap {};
};

/** Patterns as rows of cells of `channels` cells each. */
inline std::string xmFile (unsigned channels, const std::vector<std::vector<std::vector<XmCell>>>& patterns,
                           const std::vector<unsigned>& orders, const std::vector<XmInstrument>& instruments,
                           unsigned speed = 6, unsigned tempo = 125)
{
    std::string out = "Extended Module: " + padded ("Sarnik test", 20) + "\x1A" + padded ("Sarnik tests", 20);
    putLe16 (out, 0x0104);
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
                const auto cell = c < row.size() ? row[c] : XmCell {};
                data += (char) cell.note;
                data += (char) cell.instrument;
                data += (char) cell.volume;
                data += (char) cell.effect;
                data += (char) cell.parameter;
            }
        putLe32 (out, 9);
        out += '\0';
        putLe16 (out, (unsigned) pattern.size());
        putLe16 (out, (unsigned) data.size());
        out += data;
    }
    for (const auto& instrument : instruments)
    {
        std::string header = padded (instrument.name, 22) + '\0';
        putLe16 (header, (unsigned) instrument.samples.size());
        if (! instrument.samples.empty())
        {
            putLe32 (header, 40);
            for (const auto key : instrument.keymap)
                header += (char) key;
            header += std::string (48 + 48, '\0');
            header += std::string (38, '\0');
        }
        putLe32 (out, (std::uint32_t) header.size() + 4);
        out += header;
        std::string data;
        for (const auto& sample : instrument.samples)
        {
            const auto width = sample.sixteenBit ? 2u : 1u;
            putLe32 (out, (std::uint32_t) sample.frames.size() * width);
            putLe32 (out, sample.loopStart * width);
            putLe32 (out, sample.loopLength * width);
            out += (char) sample.volume;
            out += (char) sample.fineTune;
            out += (char) ((sample.loopLength > 0 ? 1 : 0) | (sample.sixteenBit ? 0x10 : 0));
            out += (char) 128;
            out += (char) sample.relativeNote;
            out += '\0';
            out += padded (sample.name, 22);
            int previous = 0;
            for (const auto value : sample.frames)
            {
                const auto delta = value - previous;
                previous = value;
                if (sample.sixteenBit)
                    putLe16 (data, (unsigned) (delta & 0xFFFF));
                else
                    data += (char) (delta & 0xFF);
            }
        }
        out += data;
    }
    return out;
}

} // namespace sarnik::test
