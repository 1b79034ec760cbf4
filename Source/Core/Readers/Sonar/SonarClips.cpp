/*
 * Reads one event list from raw bytes at fixed offsets into a clip element with flags and counts,
 * and makes the texts for names, faders and pans. A list is first told apart as audio or MIDI; a
 * MIDI list then has its fixed fields and its shift checked before the clip is made, and its
 * events are read last. A layout that does not fit gives a result without a clip instead of a
 * partly read one. Groove, an untaken shift and a start before zero leave the clip empty too, so
 * callers have to test those flags first.
 */
#include "Core/Readers/Sonar/SonarClips.h"

#include "Core/Formats/ByteCursor.h"
#include "Core/Formats/Latin1.h"
#include "Core/Formats/NumberText.h"
#include "Core/Formats/Utf8.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace sarnik
{
namespace
{
// Forms the pointer without a length, so the caller must have checked that four bytes lie at the
// position.
std::uint32_t u32At (const std::uint8_t* bytes, std::size_t position)
{
    return ByteCursor (bytes + position, 4).u32le();
}

std::int32_t s32At (const std::uint8_t* bytes, std::size_t position)
{
    return ByteCursor (bytes + position, 4).s32le();
}

std::uint16_t u16At (const std::uint8_t* bytes, std::size_t position)
{
    return ByteCursor (bytes + position, 2).u16le();
}

/** Ticks at 960 per beat as a beat text. */
std::string beats (double ticks)
{
    return formatPlainAttributeNumber (ticks / 960.0);
}

/** Bytes of one event by its kind; 0 for a kind not read. */
std::size_t eventSize (std::uint8_t status)
{
    switch (status >> 4)
    {
    case 0x9:
        return 17;
    case 0xA:
    case 0xB:
    case 0xE:
        return 11;
    case 0xC:
        return 13;
    case 0xD:
        return 10;
    default:
        return 0;
    }
}

SonarClipResult emptied()
{
    return {};
}
} // namespace

std::string sonarNameText (const std::uint8_t* bytes, std::size_t length)
{
    // Bytes after the first zero are left out of the UTF-8 test too, so leftovers there cannot
    // turn the name into Latin-1.
    const auto* zero = (const std::uint8_t*)std::memchr (bytes, 0, length);
    const auto kept = zero == nullptr ? length : (std::size_t) (zero - bytes);
    if (isWellFormedUtf8 (bytes, kept))
        return std::string ((const char*)bytes, kept);
    return latin1ToUtf8 (bytes, kept);
}

SonarClipResult readSonarClip (const std::uint8_t* bytes, std::size_t length, double tickScale, bool singleBlock,
                               bool newerVersion)
{
    SonarClipResult result;
    if (length < 38 || (length == 39 && bytes[38] == 0xFF))
        return result;
    // An audio list holds its length in seconds as a little-endian double in bytes 32 to 39. 0xFF
    // in both top bytes would make that a NaN, so a finite length cannot look like the MIDI mark.
    const bool midi = length == 38 || (length >= 40 && bytes[38] == 0xFF && bytes[39] == 0xFF);
    const auto start = s32At (bytes, 10);
    const std::uint32_t duration = u32At (bytes, 34);
    if (!midi)
    {
        result.notMidi = true;
        if (start < 0)
            result.beforeZero = true;
        else
            result.clip =
                makeXmlNode ("Clip", {{"time", beats (start)}, {"duration", beats (duration)}, {"name", ""}}, {});
        return result;
    }

    if (length < 62)
        return result;
    const std::size_t n = bytes[60];
    // The events begin at n + 132, so this covers the fixed fields: with a name of 5 bytes b is
    // 66, the count lies at 132 and the first event at 137.
    if (length < n + 132)
        return result;
    const auto b = 61 + n;
    const auto count = u32At (bytes, b + 66);
    // n + 139 is the status byte of the first event, b + 71 + 7.
    if (count != 0 && length >= n + 140 && bytes[n + 139] == 4)
    {
        result.groove = true;
        return result;
    }
    const bool marked =
        bytes[b + 62] == 0xFF && bytes[b + 63] == 0xFF && bytes[b + 64] == 0xFF && bytes[b + 65] == 0xFF;
    if (u32At (bytes, b) != 1 || u32At (bytes, b + 12) != 1 || u16At (bytes, b + 10) != 0xFFFF ||
        u16At (bytes, b + 22) != 0xFFFF || bytes[b + 61] != 1 || (!singleBlock && !marked))
        return result;

    // 32 bits of whole ticks plus 16 bits of fraction: 480 with 0x8000 is 480.5.
    const double shift = s32At (bytes, b + 6) + u16At (bytes, b + 4) / 65536.0;
    const double second = s32At (bytes, b + 18) + u16At (bytes, b + 16) / 65536.0;
    std::int64_t r = 0;
    // Less than one tick counts as no shift. The second value must then be near zero too, or lie
    // the scaled duration after the first.
    const bool unshifted =
        std::abs (shift) < 1 && (std::abs (second) < 1 || std::abs (second - shift - duration * tickScale) < 1);
    if (!unshifted)
    {
        if (!newerVersion || tickScale != 1.0 || shift < 0)
        {
            result.shiftNotTaken = true;
            return result;
        }
        r = (std::int64_t)std::round (shift);
    }
    const auto position = (std::int64_t)start + r;
    if (position < 0)
    {
        result.beforeZero = true;
        return result;
    }
    result.clip = makeXmlNode (
        "Clip",
        {{"time", beats ((double)position)}, {"duration", beats (duration)}, {"name", sonarNameText (bytes + 61, n)}},
        {});

    std::vector<XmlNode> notes;
    auto e = b + 71;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        // e cannot pass length: the length check above covers the first position, and a step is
        // taken after left has been compared with size. The unsigned difference therefore does not
        // wrap.
        const auto left = length - e;
        const auto size = left >= 10 ? eventSize (bytes[e + 7]) : 0;
        if (left < 10 || bytes[e + 5] != 0xFF || bytes[e + 6] != 0xFF || size == 0 || left < size)
            return emptied();
        const auto status = bytes[e + 7];
        const auto data1 = bytes[e + 8];
        const auto data2 = bytes[e + 9];
        switch (status >> 4)
        {
        case 0x9:
        {
            // The clip starts r later, so its notes move r earlier and keep their place: start 960
            // and r 480 put the clip at 1440, and a note at 720 comes to 240, both sums being
            // 1680.
            const auto w = (std::int64_t)s32At (bytes, e + 1) - r;
            if (w < 0 || w >= (std::int64_t)duration)
                ++result.notesOutside;
            else if (data1 > 127 || data2 > 127)
                ++result.invalidNotes;
            else
            {
                // Cut at the clip end: in a clip of 960 ticks a note at 720 with length 480 keeps
                // 240.
                const auto noteLength = std::min<std::int64_t> (u32At (bytes, e + 10), (std::int64_t)duration - w);
                notes.push_back (makeXmlNode ("Note",
                                              {{"time", beats ((double)w)},
                                               {"duration", beats ((double)noteLength)},
                                               {"key", std::to_string (data1)},
                                               {"vel", formatPlainAttributeNumber (data2 / 127.0)},
                                               {"channel", std::to_string (status & 0x0F)}},
                                              {}));
            }
            break;
        }
        case 0xB:
            ++result.controllers;
            break;
        case 0xE:
            ++result.pitchBends;
            break;
        case 0xA:
        case 0xD:
            ++result.pressure;
            break;
        case 0xC:
            ++result.programChanges;
            // Gives up the clip but keeps the counts so far, unlike the rejections through
            // emptied.
            if (data1 != 0xFF || data2 != 0xFF)
            {
                result.clip = XmlNode();
                return result;
            }
            break;
        default:
            break;
        }
        e += size;
    }
    if (e != length)
        return emptied();
    result.eventsRead = true;
    if (!notes.empty())
        result.clip.children.push_back (makeXmlNode ("Notes", {{"timeUnit", "beats"}}, std::move (notes)));
    return result;
}

std::optional<double> readSonarAudioOffset (const std::uint8_t* bytes, std::size_t length, std::uint32_t version)
{
    if ((version != 26 && version != 32) || length <= 60)
        return std::nullopt;
    const std::size_t n = bytes[60];
    if (length < n + 139)
        return std::nullopt;
    const auto d = ByteCursor (bytes + n + 131, 8).f64le();
    if (!std::isfinite (d))
        return std::nullopt;
    // Subtracting from 0 instead of negating keeps a stored 0 from becoming -0.
    return 0 - d;
}

std::optional<std::string> sonarFaderToLinear (double x)
{
    if (!std::isfinite (x) || x < 0 || x > 1)
        return std::nullopt;
    if (x == 0)
        return std::string ("0");
    if (x < 0.45425)
        return std::nullopt;
    // 0.7952755905511811 is 0 dB and gives 1; a fader at 1 lies about 6.02 dB higher and gives 2.
    const double gain = std::pow (10.0, (x - 0.7952755905511811) / 0.03400398837286276 / 20);
    const auto text = formatPlainAttributeNumber (std::round (gain * 1000000) / 1000000);
    if (text.empty())
        return std::nullopt;
    return text;
}

std::optional<std::string> sonarPanText (double x)
{
    if (!std::isfinite (x) || x < 0 || x > 1)
        return std::nullopt;
    const auto text = formatPlainAttributeNumber (x);
    if (text.empty())
        return std::nullopt;
    return text;
}

} // namespace sarnik
