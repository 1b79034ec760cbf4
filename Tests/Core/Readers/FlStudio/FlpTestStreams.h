#pragma once

// FL Studio files built in the tests from the event stream as the format
// gives it: events of every size class, texts in 8 bits and UTF-16LE, and the
// note, curve and playlist records of each size. Every writer here is written
// from the format, not from the reader under test.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sarnik::fltest
{

using Bytes = std::vector<std::uint8_t>;

inline void putLe (Bytes& out, std::uint64_t value, int width)
{
    for (int i = 0; i < width; ++i)
        out.push_back ((std::uint8_t) ((value >> (8 * i)) & 0xFF));
}

inline void putFloat (Bytes& out, float value)
{
    std::uint32_t bits;
    static_assert (sizeof bits == sizeof value);
    __builtin_memcpy (&bits, &value, sizeof bits);
    putLe (out, bits, 4);
}

inline void putDouble (Bytes& out, double value)
{
    std::uint64_t bits;
    __builtin_memcpy (&bits, &value, sizeof bits);
    putLe (out, bits, 8);
}

/** The length of a text or data event: seven bits per byte, lowest first. */
inline Bytes lengthBytes (std::uint64_t length)
{
    Bytes out;
    do
    {
        auto byte = (std::uint8_t) (length & 0x7F);
        length >>= 7;
        if (length != 0)
            byte |= 0x80;
        out.push_back (byte);
    } while (length != 0);
    return out;
}

/** A UTF-16LE text with its terminating zero unit. */
inline Bytes utf16 (const std::u16string& text)
{
    Bytes out;
    for (const auto unit : text)
        putLe (out, unit, 2);
    putLe (out, 0, 2);
    return out;
}

inline Bytes ascii (const std::string& text)
{
    Bytes out (text.begin(), text.end());
    out.push_back (0);
    return out;
}

/** The event stream of one file, event by event. */
class FlpStream
{
public:
    FlpStream& byte (std::uint8_t id, std::uint8_t value) { return fixed (id, value, 1); }
    FlpStream& word (std::uint8_t id, std::uint16_t value) { return fixed (id, value, 2); }
    FlpStream& dword (std::uint8_t id, std::uint32_t value) { return fixed (id, value, 4); }

    FlpStream& data (std::uint8_t id, const Bytes& payload)
    {
        starts.push_back (events.size());
        events.push_back (id);
        const auto length = lengthBytes (payload.size());
        events.insert (events.end(), length.begin(), length.end());
        events.insert (events.end(), payload.begin(), payload.end());
        return *this;
    }

    FlpStream& text8 (std::uint8_t id, const std::string& text) { return data (id, ascii (text)); }
    FlpStream& text16 (std::uint8_t id, const std::u16string& text) { return data (id, utf16 (text)); }
    FlpStream& version (const std::string& text) { return text8 (0xC7, text); }

    /** Bytes written as they are, outside the event grid. */
    FlpStream& raw (const Bytes& bytes)
    {
        starts.push_back (events.size());
        events.insert (events.end(), bytes.begin(), bytes.end());
        return *this;
    }

    /** The whole file: "FLhd", 6, format 0, the channel count, the PPQ, "FLdt", L, events. */
    Bytes file (std::uint16_t ppq = 96, std::uint16_t channels = 0) const
    {
        Bytes out{'F', 'L', 'h', 'd'};
        putLe (out, 6, 4);
        putLe (out, 0, 2);
        putLe (out, channels, 2);
        putLe (out, ppq, 2);
        out.insert (out.end(), {'F', 'L', 'd', 't'});
        putLe (out, events.size(), 4);
        out.insert (out.end(), events.begin(), events.end());
        return out;
    }

    /** The file offset of each event's id byte. */
    std::vector<std::size_t> eventOffsets() const
    {
        std::vector<std::size_t> offsets;
        for (const auto start : starts)
            offsets.push_back (22 + start);
        return offsets;
    }

    Bytes events;
    std::vector<std::size_t> starts;

private:
    FlpStream& fixed (std::uint8_t id, std::uint64_t value, int width)
    {
        starts.push_back (events.size());
        events.push_back (id);
        putLe (events, value, width);
        return *this;
    }
};

/** One note record of 20 or 24 bytes. */
struct NoteRecord
{
    std::uint32_t position = 0;
    std::uint16_t flags = 0x4000;
    std::uint16_t channel = 0;
    std::uint32_t length = 96;
    std::uint8_t key = 60;
    std::uint8_t velocity = 100;
    std::uint8_t release = 64;

    void appendTo (Bytes& out, std::size_t size) const
    {
        Bytes record;
        putLe (record, position, 4);
        putLe (record, flags, 2);
        putLe (record, channel, 2);
        putLe (record, length, 4);
        record.push_back (key);
        record.resize (size, 0);
        record[size == 20 ? 17 : 21] = velocity;
        if (size == 24)
            record[18] = release;
        out.insert (out.end(), record.begin(), record.end());
    }
};

inline Bytes noteList (const std::vector<NoteRecord>& notes, std::size_t size = 24)
{
    Bytes out;
    for (const auto& note : notes)
        note.appendTo (out, size);
    return out;
}

/** One curve point record of 12 bytes. */
inline void appendCurvePoint (Bytes& out, std::uint32_t position, std::uint8_t kind, std::uint8_t param,
                              std::uint8_t channel, std::uint8_t flags, std::int32_t value)
{
    putLe (out, position, 4);
    out.insert (out.end(), {kind, param, channel, flags});
    putLe (out, (std::uint32_t)value, 4);
}

/** One playlist item of the given size in the current form (base 0x5000),
    or with any base and the old-form pattern bytes. */
struct PlaylistItem
{
    std::uint32_t position = 0;
    std::uint16_t base = 0x5000;
    std::uint16_t index = 0x5000;
    std::uint32_t length = 384;
    bool muted = false;
    float startOffset = -1.0f;
    float endOffset = -1.0f;
    /** Old form: 999 minus the pattern number at byte 12 and byte 13 (14 in 28-byte items). */
    int oldNumber = -1;
    /** Bytes 12-13 of the current form: the track counted from the bottom (499 is the top one). */
    int trackFromBottom = -1;

    void appendTo (Bytes& out, std::size_t size) const
    {
        Bytes item;
        putLe (item, position, 4);
        putLe (item, base, 2);
        putLe (item, index, 2);
        putLe (item, length, 4);
        item.resize (size, 0);
        if (oldNumber >= 0)
        {
            item[12] = (std::uint8_t) (oldNumber & 0xFF);
            item[size == 28 ? 14 : 13] = (std::uint8_t) (oldNumber >> 8);
        }
        if (trackFromBottom >= 0)
        {
            item[12] = (std::uint8_t) (trackFromBottom & 0xFF);
            item[13] = (std::uint8_t) (trackFromBottom >> 8);
        }
        if (size >= 32 && muted)
            item[19] = 0x20;
        Bytes offsets;
        putFloat (offsets, startOffset);
        putFloat (offsets, endOffset);
        std::copy (offsets.begin(), offsets.end(), item.begin() + (size == 28 ? 20 : 24));
        out.insert (out.end(), item.begin(), item.end());
    }
};

inline Bytes playlist (const std::vector<PlaylistItem>& items, std::size_t size = 32)
{
    Bytes out;
    for (const auto& item : items)
        item.appendTo (out, size);
    return out;
}

/** A stream of the version and that many channel events of three bytes each. */
inline FlpStream manyChannels (std::size_t count)
{
    FlpStream stream;
    stream.version ("20.8.4.2576");
    stream.events.reserve (stream.events.size() + 3 * count);
    for (std::size_t i = 0; i < count; ++i)
    {
        stream.events.push_back (0x40);
        putLe (stream.events, i & 0xFFFF, 2);
    }
    return stream;
}

/** One point of an automation clip's data. */
struct AutomationPoint
{
    double beatsSincePrevious = 0.0;
    double value = 0.0;
    /** The stretch from the previous point: 0 a line, 2 a hold. */
    std::uint8_t shape = 0;
    std::uint32_t tension = 0;
};

/** The data of an automation clip (0xEA): 17 bytes of settings, the point
    count at 17, 24 bytes per point (beats since the previous point and the
    value as float64, the tension, the shape at 20, and 2 at 23 for every point
    but the first), then closing settings. */
inline Bytes automationData (const std::vector<AutomationPoint>& points)
{
    Bytes out{1, 0, 0, 0, 0x40, 0, 0, 0, 0, 4, 0, 0, 0, 3, 0, 0, 0};
    putLe (out, points.size(), 4);
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        putDouble (out, points[i].beatsSincePrevious);
        putDouble (out, points[i].value);
        putLe (out, points[i].tension, 4);
        out.insert (out.end(), {points[i].shape, 0, 0, (std::uint8_t) (i == 0 ? 0 : 2)});
    }
    out.insert (out.end(), {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF});
    return out;
}

/** The project tempo as an automation target: kind 5 of the global parameters (0x4000). */
inline const Bytes tempoTarget{5, 0, 0, 0x40};

/** The link of an automation clip (0xE3): its channel number at bytes 2-3, its target at 8-11. */
inline Bytes automationLink (std::uint16_t channel, const Bytes& target)
{
    Bytes data{0, 0};
    putLe (data, channel, 2);
    data.resize (8, 0);
    data.insert (data.end(), target.begin(), target.end());
    data.resize (20, 0);
    return data;
}

} // namespace sarnik::fltest
