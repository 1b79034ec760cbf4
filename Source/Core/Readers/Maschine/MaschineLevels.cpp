/*
 * Reads fader positions and pans by searching a byte range for an object number derived from a
 * sound's number, then turns positions into gain. A value counts when its number occurs exactly
 * once in the range and its two stored copies agree. Archives of versions other than 20 yield no
 * levels. Values that are absent, ambiguous or out of range end as empty optionals.
 */
#include "Core/Readers/Maschine/MaschineLevels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sarnik::maschine
{
namespace
{
// The small excess over 1 allows for rounding and is kept unclamped; maschineLevelToGain limits it
// later.
std::optional<double> keptVolume (std::optional<float> value)
{
    if (value && std::isfinite (*value) && *value >= 0.0f && (double)*value <= 1.0001)
        return (double)*value;
    return std::nullopt;
}

std::optional<double> keptPan (std::optional<float> value)
{
    if (value && std::isfinite (*value) && (double)*value >= -1.0001 && (double)*value <= 1.0001)
        return (double)*value;
    return std::nullopt;
}

std::optional<float> mirroredAt (ArchiveView view, std::optional<std::int64_t> objectNumber, std::uint64_t from,
                                 std::uint64_t to)
{
    if (!objectNumber)
        return std::nullopt;
    return readMirroredFloat (view, *objectNumber, from, to);
}
} // namespace

std::optional<float> readMirroredFloat (ArchiveView view, std::int64_t objectNumber, std::uint64_t from,
                                        std::uint64_t to)
{
    const auto limit = std::min (to, view.size);
    auto pattern = encodeArchiveNumber (objectNumber);
    // The number has to be followed by a zero byte, and a second match in the range makes the
    // result empty.
    pattern.push_back ('\0');
    const auto found = findAllBytes (view, pattern, from, limit);
    if (found.size() != 1)
        return std::nullopt;
    const auto f = found.front() + pattern.size();
    // Twelve bytes must remain after the match, of which the first eight are compared and read.
    // Testing limit first keeps the unsigned subtraction from wrapping.
    if (limit < 12 || f > limit - 12)
        return std::nullopt;
    if (std::memcmp (view.data + f, view.data + f + 4, 4) != 0)
        return std::nullopt;
    std::uint32_t bits = 0;
    // Assembled from the lowest byte up, so the result doesn't depend on the machine's byte order.
    for (int i = 0; i < 4; ++i)
        bits |= (std::uint32_t)view.data[f + (std::uint64_t)i] << (8 * i);
    float value = 0.0f;
    std::memcpy (&value, &bits, 4);
    return value;
}

void readSoundLevels (ArchiveView view, std::uint32_t version, const SoundTable& table,
                      std::map<std::int64_t, MaschineSound>& sounds)
{
    if (version != 20)
        return;
    for (auto& [number, sound] : sounds)
    {
        const auto region = table.regions.find (number);
        if (region == table.regions.end())
            continue;
        const auto [from, to] = region->second;
        // Sound 100 has its volume under number 126 and its pan under 130.
        sound.volume = keptVolume (mirroredAt (view, checkedAdd (number, 26), from, to));
        sound.pan = keptPan (mirroredAt (view, checkedAdd (number, 30), from, to));
    }
}

GroupLevels readGroupLevels (ArchiveView view, std::uint32_t version, std::int64_t lastSound, std::uint64_t from,
                             std::uint64_t to)
{
    GroupLevels levels;
    if (version != 20)
        return levels;
    int qualifying = 0;
    std::optional<float> volume;
    std::optional<float> pan;
    // The distance from the last sound varies, so five are tried. With sound 1000 and distance
    // 722, the numbers 1722, 1726 and 1736 must all be readable; the third only confirms the
    // match. Unless exactly one distance fits, both levels stay empty.
    for (std::int64_t i = 720; i <= 724; ++i)
    {
        const auto base = checkedAdd (lastSound, i);
        if (!base)
            continue;
        const auto a = mirroredAt (view, base, from, to);
        const auto b = mirroredAt (view, checkedAdd (*base, 4), from, to);
        const auto c = mirroredAt (view, checkedAdd (*base, 14), from, to);
        if (a && b && c)
        {
            ++qualifying;
            volume = a;
            pan = b;
        }
    }
    if (qualifying == 1)
    {
        levels.volume = keptVolume (volume);
        levels.pan = keptPan (pan);
    }
    return levels;
}

std::optional<double> maschineLevelToGain (double x)
{
    static const double positions[11] { 18.0 / 99, 34.0 / 99, 37.0 / 99, 52.0 / 99, 53.0 / 99, 62.0 / 99,
                                        63.0 / 99, 65.0 / 99, 68.0 / 99, 0.75,      1.0 };
    static const double decibels[11] { -31.752, -19.831, -18.085, -10.244, -9.755, -5.487,
                                       -5.025,  -4.11,   -2.755,  0.0,     10.0 };
    if (!std::isfinite (x) || x > 1.0001)
        return std::nullopt;
    if (std::abs (x) <= 0.0001)
        return 0.0;
    // This is the first table position less the tolerance of 0.0001; between silence and here the
    // curve has no points, so no gain is given.
    if (x < 0.18171818181818183)
        return std::nullopt;
    const auto a = std::min (x, 1.0);
    std::size_t point = 0;
    while (point < 10 && positions[point] < a - 0.0001)
        ++point;
    auto d = decibels[point];
    // Between two points the decibels are interpolated linearly: 0.875 lies halfway from 0.75 to
    // 1.0, giving 5 dB and a gain of 1.778279.
    if (point > 0 && std::abs (positions[point] - a) > 0.0001)
    {
        const auto t = (a - positions[point - 1]) / (positions[point] - positions[point - 1]);
        d = decibels[point - 1] + t * (decibels[point] - decibels[point - 1]);
    }
    const auto gain = std::pow (10.0, d / 20.0);
    return std::round (gain * 1000000.0) / 1000000.0;
}

} // namespace sarnik::maschine
