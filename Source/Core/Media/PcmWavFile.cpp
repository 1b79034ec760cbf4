#include "Core/Media/PcmWavFile.h"

#include <cstring>


namespace sarnik
{
namespace
{
void put32 (std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back ((std::uint8_t) (value >> (8 * i)));
}

void put16 (std::vector<std::uint8_t>& out, std::uint16_t value)
{
    out.push_back ((std::uint8_t) value);
    out.push_back ((std::uint8_t) (value >> 8));
}

void putText (std::vector<std::uint8_t>& out, const char* text)
{
    out.insert (out.end(), text, text + std::strlen (text));
}
} // namespace

std::vector<std::uint8_t> makePcmWavFile (const std::vector<std::uint8_t>& data, std::uint16_t channels,
                                          std::uint16_t bits, std::uint32_t sampleRate, std::optional<PcmWavLoop> loop)
{
    std::vector<std::uint8_t> out;
    out.reserve (data.size() + 112);
    const auto block = (std::uint16_t) (channels * bits / 8);
    putText (out, "RIFF");
    put32 (out, 0);
    putText (out, "WAVE");
    putText (out, "fmt ");
    put32 (out, 16);
    put16 (out, 1);
    put16 (out, channels);
    put32 (out, sampleRate);
    put32 (out, (std::uint32_t) ((std::uint64_t) block * sampleRate));
    put16 (out, block);
    put16 (out, bits);
    if (loop)
    {
        putText (out, "smpl");
        put32 (out, 60);
        put32 (out, 0);
        put32 (out, 0);
        put32 (out, sampleRate > 0 ? (std::uint32_t) (1000000000ull / sampleRate) : 0);
        put32 (out, 60);
        put32 (out, 0);
        put32 (out, 0);
        put32 (out, 0);
        put32 (out, 1);
        put32 (out, 0);
        put32 (out, 0);
        put32 (out, 0);
        put32 (out, loop->start);
        put32 (out, loop->last);
        put32 (out, 0);
        put32 (out, 0);
    }
    putText (out, "data");
    put32 (out, (std::uint32_t) data.size());
    out.insert (out.end(), data.begin(), data.end());
    if (data.size() % 2 != 0)
        out.push_back (0);
    const auto riffSize = (std::uint32_t) (out.size() - 8);
    for (int i = 0; i < 4; ++i)
        out[4 + (std::size_t) i] = (std::uint8_t) (riffSize >> (8 * i));
    return out;
}

} // namespace sarnik
