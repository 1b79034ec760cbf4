/*
 * Reads a project file into a flat list of events, offers the edits the channel and playlist
 * writers make on it, and writes the list back as bytes. FlpEventStreamParser fills the list,
 * copyFlChannelBlock and the setters change it, and writeFlEventStream puts it behind the header
 * of a base file. The rule they share is that length bytes kept from reading are written as they
 * are, so code that swaps a payload must clear them. Numbers are stored with the low byte first,
 * whatever the machine's own order.
 */
#include "Core/Export/FlStudio/FlEventList.h"

#include "Core/Formats/ByteCursor.h"
#include "Core/Formats/FlpEventCoding.h"
#include "Core/Plugins/PresetFiles.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace sarnik
{
namespace
{
FlParseResult parseFailure (const char* error)
{
    FlParseResult result;
    result.error = error;
    return result;
}

// Overwrites four bytes that must already be in out; it does not grow it.
void putLe (FlBytes& out, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[at + (std::size_t)i] = (std::uint8_t) (value >> (8 * i));
}

int hexValue (char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
} // namespace

FlParseResult FlpEventStreamParser (const FlBytes& bytes)
{
    const ByteCursor head (bytes.data(), bytes.size());
    // 22 bytes are the smallest file: 14 of header chunk (tag, length 6, six bytes), then the FLdt
    // tag at 14 and its length at 18. The size test comes first so that the later reads stay
    // inside the data.
    if (bytes.size() < 22 || ! head.startsWith ("FLhd") || head.at (4).u32le() != 6 || ! head.at (14).startsWith ("FLdt"))
        return parseFailure ("Invalid FL header");
    // Held in 64 bits so that adding 22 to a length near 2^32 cannot wrap round to a matching
    // size.
    const std::uint64_t dataLength = head.at (18).u32le();
    if (dataLength + 22 != bytes.size())
        return parseFailure ("FLdt length does not match file size");

    FlParseResult result;
    const auto* data = bytes.data();
    const std::size_t end = bytes.size();
    std::size_t at = 22;
    while (at < end)
    {
        FlEventEntry event;
        event.id = data[at++];
        std::uint64_t size = flpFixedPayloadSize (event.id);
        // Size 0 marks an id whose length stands in the stream; the bytes that spell it are kept
        // for writing back unchanged.
        if (size == 0)
        {
            std::size_t used = 0;
            if (readFlpEventLength (data + at, end - at, size, used) != FlpLengthRead::ok)
                return parseFailure ("Invalid FL event length");
            event.lengthPrefix.assign (data + at, data + at + used);
            at += used;
        }
        // Compared with what is left rather than adding size to at, which a huge length could
        // overflow. A failure here drops the events read so far.
        if (size > end - at)
            return parseFailure ("FL event exceeds FLdt");
        event.payload.assign (data + at, data + at + size);
        at += (std::size_t)size;
        result.events.push_back (std::move (event));
    }
    return result;
}

FlBytes writeFlEventStream (const FlBytes& base, const FlEventList& events, std::uint32_t channelCount)
{
    if (base.size() < 22)
        return {};
    std::size_t total = 22;
    // Only an estimate for the reservation, with room for at least five length bytes per
    // variable-size event; the real size is measured at the end.
    for (const auto& event : events)
        total += 1 + event.payload.size() + (event.id >= 0xC0 ? std::max<std::size_t> (event.lengthPrefix.size(), 5) : 0);
    FlBytes out;
    out.reserve (total);
    out.assign (base.begin(), base.begin() + 22);
    // Puts the low 16 bits of the count into header bytes 10 and 11: 300 becomes 2C 01.
    out[10] = (std::uint8_t) (channelCount & 0xFF);
    out[11] = (std::uint8_t) ((channelCount >> 8) & 0xFF);
    for (const auto& event : events)
    {
        out.push_back (event.id);
        if (event.id >= 0xC0)
        {
            if (! event.lengthPrefix.empty())
                out.insert (out.end(), event.lengthPrefix.begin(), event.lengthPrefix.end());
            else
                appendFlpEventLength (out, event.payload.size());
        }
        out.insert (out.end(), event.payload.begin(), event.payload.end());
    }
    // The base's own data length was copied with its header and is replaced now that the size of
    // all events is known.
    putLe (out, 18, (std::uint32_t) (out.size() - 22));
    return out;
}

double roundFlHalfAway (double value)
{
    return std::round (value);
}

FlEventEntry makeFlValueEvent (std::uint8_t id, std::uint32_t value)
{
    FlEventEntry event;
    event.id = id;
    // So 0x2B gets one byte, 0x40 two and 0x87 four; higher bytes of the value are dropped.
    const auto width = id < 0x40 ? 1 : id < 0x80 ? 2 : 4;
    for (int i = 0; i < width; ++i)
        event.payload.push_back ((std::uint8_t) (value >> (8 * i)));
    return event;
}

FlEventEntry makeFlDataEvent (std::uint8_t id, FlBytes payload)
{
    FlEventEntry event;
    event.id = id;
    event.payload = std::move (payload);
    return event;
}

void appendUtf16Text (FlBytes& out, std::string_view text)
{
    const auto unit = [&out] (std::uint32_t value)
    {
        out.push_back ((std::uint8_t) (value & 0xFF));
        out.push_back ((std::uint8_t) ((value >> 8) & 0xFF));
    };
    for (std::size_t i = 0; i < text.size();)
    {
        const auto lead = (std::uint8_t)text[i];
        std::size_t more = 0;
        std::uint32_t code = lead;
        if ((lead & 0xE0) == 0xC0)
        {
            more = 1;
            code = lead & 0x1F;
        }
        else if ((lead & 0xF0) == 0xE0)
        {
            more = 2;
            code = lead & 0x0F;
        }
        else if ((lead & 0xF8) == 0xF0)
        {
            more = 3;
            code = lead & 0x07;
        }
        // A plain ASCII byte, a stray continuation byte and a sequence cut off by the end of the
        // text all go out as one unit. A lone C3 at the end gives C3 00, while C3 A9 gives E9 00.
        if (more == 0 || more > text.size() - i - 1)
        {
            unit (lead);
            ++i;
            continue;
        }
        for (std::size_t k = 1; k <= more; ++k)
            code = (code << 6) | ((std::uint8_t)text[i + k] & 0x3F);
        i += more + 1;
        if (code <= 0xFFFF)
            unit (code);
        else
        {
            // Code points above FFFF need two units: 1F3B5 gives D83C and DFB5. The low half needs
            // no subtraction, since 10000 hex has no bits in the lowest ten.
            unit (0xD800 + ((code - 0x10000) >> 10));
            unit (0xDC00 + (code & 0x3FF));
        }
    }
    unit (0);
}

FlBytes flUtf16Text (std::string_view text)
{
    FlBytes out;
    appendUtf16Text (out, text);
    return out;
}

// Only the first 0x40 and the first 0xCB are changed. The number keeps the width of the event's
// payload, while the name replaces its payload and so loses the old length bytes.
FlEventList copyFlChannelBlock (const FlEventList& block, std::int32_t channelNumber, std::string_view name)
{
    FlEventList copy = block;
    bool numbered = false;
    bool named = false;
    for (auto& event : copy)
    {
        if (event.id == 0x40 && ! numbered)
        {
            setFlEventValue (event, (std::uint32_t)channelNumber);
            numbered = true;
        }
        else if (event.id == 0xCB && ! named)
        {
            event.payload = flUtf16Text (name);
            event.lengthPrefix.clear();
            named = true;
        }
    }
    return copy;
}

// The payload keeps its size, so a kept length prefix stays right; bytes past the fourth are not
// touched.
void setFlEventValue (FlEventEntry& event, std::uint32_t value)
{
    for (std::size_t i = 0; i < event.payload.size() && i < 4; ++i)
        event.payload[i] = (std::uint8_t) (value >> (8 * i));
}

void setFlCreationTime (FlEventList& events, double days)
{
    // The double's bit pattern fills bytes 0 to 7 and bytes 8 to 15 become zero; a longer payload
    // keeps its rest.
    const auto bits = std::bit_cast<std::uint64_t> (days);
    for (auto& event : events)
        if (event.id == 0xED && event.payload.size() >= 16)
            for (std::size_t i = 0; i < 16; ++i)
                event.payload[i] = i < 8 ? (std::uint8_t) (bits >> (8 * i)) : 0;
}

void writeFlPlaylistTrackNames (FlEventList& events, const std::vector<std::string>& names,
                                const std::vector<bool>& grouped)
{
    std::size_t at = 0;
    while (at < events.size() && events[at].id != 0xE9)
        ++at;
    // Leaves before anything is moved, so a list without a 0xE9 event stays whole.
    if (at == events.size())
        return;
    FlEventList out;
    out.reserve (events.size() + names.size());
    for (std::size_t i = 0; i <= at; ++i)
        out.push_back (std::move (events[i]));
    std::size_t track = 0;
    for (std::size_t i = at + 1; i < events.size(); ++i)
    {
        // A playlist track is a 0xEE event directly followed by a 0x2B. Only such pairs advance
        // the track index, and the name goes behind the pair as a 0xEF event; an empty name adds
        // none, but its track still counts.
        const bool pair = events[i].id == 0xEE && i + 1 < events.size() && events[i + 1].id == 0x2B;
        if (! pair)
        {
            out.push_back (std::move (events[i]));
            continue;
        }
        if (track < grouped.size() && grouped[track] && events[i].payload.size() > 46)
            events[i].payload[46] = 1;
        out.push_back (std::move (events[i]));
        out.push_back (std::move (events[i + 1]));
        ++i;
        if (track < names.size() && ! names[track].empty())
            out.push_back (makeFlDataEvent (0xEF, flUtf16Text (names[track])));
        ++track;
    }
    events = std::move (out);
}

// The value is written only when the whole text is valid, so a caller's default survives a
// failure. "#FF8000" gives 255 + 128 x 256 + 0 = 33023.
bool parseFlColourText (std::string_view text, std::uint32_t& value)
{
    if (text.size() != 7 || text[0] != '#')
        return false;
    std::uint32_t parts[3]{};
    for (int k = 0; k < 3; ++k)
    {
        const auto high = hexValue (text[(std::size_t) (1 + 2 * k)]);
        const auto low = hexValue (text[(std::size_t) (2 + 2 * k)]);
        if (high < 0 || low < 0)
            return false;
        parts[k] = (std::uint32_t) (high * 16 + low);
    }
    value = parts[0] + parts[1] * 256 + parts[2] * 65536;
    return true;
}

void appendF64LE (FlBytes& out, double value)
{
    appendU64LE (out, std::bit_cast<std::uint64_t> (value));
}

void appendF32LE (FlBytes& out, float value)
{
    appendU32LE (out, std::bit_cast<std::uint32_t> (value));
}

void appendU16LE (FlBytes& out, std::uint16_t value)
{
    out.push_back ((std::uint8_t) (value & 0xFF));
    out.push_back ((std::uint8_t) (value >> 8));
}

} // namespace sarnik
