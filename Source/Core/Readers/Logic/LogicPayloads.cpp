/*
 * Picks single fields out of raw payloads at known offsets, and converts fader and pan values to
 * the model's scales. Names are stored with a 16-bit length in front and padded to an even size,
 * so the fields behind a name move with its length. The automation scan is the exception that
 * looks at a whole song instead of one payload.
 */
#include "Core/Readers/Logic/LogicPayloads.h"

#include "Core/Formats/Utf8.h"
#include "Core/Readers/Logic/LogicSong.h"

namespace sarnik
{
namespace
{
/** The name length rounded up to even: where the sequence fields start. */
std::size_t sequenceFieldBase (const LogicBytes& payload)
{
    const std::size_t n = leU16At (payload, 16);
    // Lengths 5 and 6 both give 6, which puts the sequence length at byte 84 and the offset at
    // byte 248.
    return (n + 1) & ~std::size_t (1);
}
} // namespace

std::string logicSequenceName (const LogicBytes& payload)
{
    if (payload.size() < 18)
        return {};
    const std::size_t n = leU16At (payload, 16);
    // The subtraction can't wrap, because the size was tested first. The bytes are returned
    // without a UTF-8 check, unlike those of logicObjectName.
    if (n == 0 || payload.size() - 18 < n)
        return {};
    return std::string (payload.begin() + 18, payload.begin() + 18 + (std::ptrdiff_t) n);
}

std::uint32_t logicSequenceLength (const LogicBytes& payload)
{
    if (payload.size() < 18)
        return 0;
    return leU32At (payload, sequenceFieldBase (payload) + 78);
}

std::optional<std::int32_t> logicSequenceOffset (const LogicBytes& payload)
{
    if (payload.size() < 18)
        return std::nullopt;
    const auto at = sequenceFieldBase (payload) + 242;
    if (at > payload.size() || payload.size() - at < 4)
        return std::nullopt;
    // The cast to a signed type lets an offset be negative; a value beyond the limits counts as
    // absent.
    const auto value = (std::int32_t) leU32At (payload, at);
    if (value < -3840000 || value > 3840000)
        return std::nullopt;
    return value;
}

std::optional<std::uint8_t> logicReleaseVelocity (const LogicBytes& event)
{
    if (event.size() <= 16 || event[16] > 127)
        return std::nullopt;
    return event[16];
}

std::string logicObjectName (const LogicBytes& payload)
{
    if (payload.size() < 160)
        return {};
    const std::size_t n = leU16At (payload, 158);
    if (payload.size() - 160 < n)
        return {};
    std::string name (payload.begin() + 160, payload.begin() + 160 + (std::ptrdiff_t) n);
    return isValidUtf8 (name) ? name : std::string();
}

std::optional<std::uint32_t> logicStripNumber (const LogicBytes& payload)
{
    if (payload.size() < 160)
        return std::nullopt;
    const std::size_t n = leU16At (payload, 158);
    // A name of 5 bytes at 160 is followed by one padding byte, so the number lies at 166.
    const auto at = 160 + n + (n % 2);
    if (at > payload.size() || payload.size() - at < 2)
        return std::nullopt;
    const auto number = leU16At (payload, at);
    if (number == 0)
        return std::nullopt;
    // Stored numbers start at 1 and 0 means no strip; the result matches the keys of
    // LogicSong::strips.
    return std::uint32_t (number - 1);
}

bool isTrackStrip (const LogicBytes& payload)
{
    if (payload.size() < 120)
        return false;
    return payload[76] == 0x29 || (payload[76] == 0xAB && (payload[77] & 2) != 0);
}

// The flags hold for the whole song: one matching event in any sequence sets them, whichever track
// it belongs to.
LogicAutomationFlags logicAutomationFlags (const LogicSong& song)
{
    LogicAutomationFlags flags;
    for (const auto& [key, sequence] : song.sequences)
        for (const auto& event : sequence.events)
        {
            if (event.size() < 16 || event[0] != 0x50)
                continue;
            const auto b = event[12];
            // Byte 12 tells the kinds apart: 7 sets the volume flag, 0 and 0xFF are passed over,
            // and other values set the second flag.
            if (b == 7)
                flags.volumeAutomated = true;
            else if (b != 0 && b != 0xFF)
                flags.otherAutomated = true;
        }
    return flags;
}

bool isValidUtf8 (const std::string& text)
{
    // The lenient lead-byte walk let surrogates, overlong forms and values
    // above U+10FFFF through; names go on into the library as UTF-8.
    return isWellFormedUtf8 (text);
}

double logicGainFromFader (std::uint32_t fader)
{
    // The curve is a square: 90.0 gives 1.0 and 45.0 gives 0.25.
    const double position = double (fader) / 16777216.0 / 90.0;
    return position * position;
}

double logicPanFromByte (std::uint8_t pan)
{
    // Each side has its own slope so that the ends and the centre are exact: 0 gives 0, 64 gives
    // 0.5 and 127 gives 63 / 126 + 0.5 = 1.
    if (pan > 64)
        return double (pan - 64) / 126.0 + 0.5;
    return double (pan) / 128.0;
}

} // namespace sarnik
