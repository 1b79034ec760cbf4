#pragma once

// Logic ProjectData files for the tests, assembled byte by byte from the file
// layout (24-byte file header, blocks of a 36-byte header and a payload), and
// the payloads of the objects the reader takes: sequences and their events,
// track objects, channel strips, plugin slots, text objects and track rows.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace sarnik::test::logic
{
using Bytes = std::vector<std::uint8_t>;

inline void put16 (Bytes& bytes, std::size_t at, std::uint32_t value)
{
    if (bytes.size() < at + 2)
        bytes.resize (at + 2);
    bytes[at] = std::uint8_t (value);
    bytes[at + 1] = std::uint8_t (value >> 8);
}

inline void put32 (Bytes& bytes, std::size_t at, std::uint32_t value)
{
    if (bytes.size() < at + 4)
        bytes.resize (at + 4);
    for (int i = 0; i < 4; ++i)
        bytes[at + (std::size_t) i] = std::uint8_t (value >> (8 * i));
}

inline void putText (Bytes& bytes, std::size_t at, const std::string& text)
{
    if (bytes.size() < at + text.size())
        bytes.resize (at + text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
        bytes[at + i] = (std::uint8_t) text[i];
}

struct Block
{
    /** Reading order ("Trak"); stored reversed. */
    std::string tag;
    std::uint32_t groupId = 0;
    std::uint32_t objectId = 0;
    Bytes payload;
    std::uint32_t rowIndex = 0;
    std::uint32_t refId = 0;
    std::uint16_t version = 1;
};

inline Bytes fileOf (const std::vector<Block>& blocks)
{
    Bytes out { 0x23, 0x47, 0xC0, 0xAB, 0xCF, 0x09, 3, 0, 4, 0, 0, 0, 1, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
    for (const auto& block : blocks)
    {
        Bytes head (36, 0);
        for (int i = 0; i < 4; ++i)
            head[(std::size_t) i] = (std::uint8_t) block.tag[3 - (std::size_t) i];
        put16 (head, 4, block.version);
        put32 (head, 6, block.groupId);
        put32 (head, 10, block.objectId);
        put32 (head, 14, block.refId);
        put32 (head, 18, block.rowIndex);
        head[22] = 2;
        head[26] = 2;
        put32 (head, 28, (std::uint32_t) block.payload.size());
        out.insert (out.end(), head.begin(), head.end());
        out.insert (out.end(), block.payload.begin(), block.payload.end());
    }
    put32 (out, 16, (std::uint32_t) (out.size() - 24));
    return out;
}

/** A sequence object: name at 18, length at E + 78, offset at E + 242. */
inline Bytes sequencePayload (const std::string& name, std::uint32_t lengthTicks, std::int32_t offset = 0)
{
    Bytes payload;
    put16 (payload, 16, (std::uint32_t) name.size());
    putText (payload, 18, name);
    const auto even = (name.size() + 1) & ~std::size_t (1);
    put32 (payload, even + 78, lengthTicks);
    put32 (payload, even + 242, (std::uint32_t) offset);
    payload.resize (even + 300, 0);
    return payload;
}

inline Bytes noteEvent (std::uint32_t offsetTicks, int pitch, int velocity, std::uint32_t lengthTicks, int release = 64)
{
    Bytes event (32, 0);
    event[0] = 0x90;
    put32 (event, 4, offsetTicks + 38400);
    event[11] = (std::uint8_t) velocity;
    event[12] = (std::uint8_t) pitch;
    event[16] = (std::uint8_t) release;
    event[23] = 0x89;
    put32 (event, 28, lengthTicks);
    return event;
}

/** A region event on the arrangement: kind 32 (MIDI, region number at 32) or
    36 (audio, reference at 44). */
inline Bytes regionEvent (int kind, std::uint32_t startTicks, std::uint32_t trackObject, std::uint32_t region,
                          bool muted = false)
{
    Bytes event (80, 0);
    event[0] = (std::uint8_t) kind;
    put32 (event, 4, startTicks + 34560);
    event[12] = muted ? 1 : 0;
    put32 (event, 16, trackObject);
    put32 (event, kind == 32 ? 32 : 44, region);
    for (std::size_t record = 1; record < 5; ++record)
        event[record * 16 + 7] = 0x88;
    return event;
}

inline Bytes markerEvent (std::uint32_t position, std::uint32_t textObject)
{
    Bytes event (48, 0);
    event[0] = 0x12;
    put32 (event, 4, position);
    put32 (event, 16, textObject);
    event[23] = 0x88;
    event[39] = 0x88;
    return event;
}

inline Bytes tempoEvent (std::uint32_t tick, double bpm)
{
    Bytes event (32, 0);
    event[0] = 0x60;
    put32 (event, 4, tick + 38400);
    event[12] = 0x7F;
    put32 (event, 16, (std::uint32_t) (bpm * 10000.0 + 0.5));
    event[23] = 0x88;
    return event;
}

inline Bytes events (const std::vector<Bytes>& list)
{
    Bytes out;
    for (const auto& event : list)
        out.insert (out.end(), event.begin(), event.end());
    return out;
}

/** The events followed by the end record that closes every event list. */
inline Bytes withEnd (Bytes bytes)
{
    const Bytes end { 0xF1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0 };
    bytes.insert (bytes.end(), end.begin(), end.end());
    return bytes;
}

/** A text object of kind 19 (RTF) or 20 (plain, zero-ended). */
inline Bytes textPayload (int kind, const std::string& text)
{
    Bytes payload (98, 0);
    payload[24] = (std::uint8_t) kind;
    putText (payload, 98, text);
    if (kind == 20)
        payload.push_back (0);
    return payload;
}

/** A track object: name at 160, channel-strip number (from 1) behind it. */
inline Bytes trackObjectPayload (const std::string& name, std::uint32_t stripFromOne)
{
    Bytes payload (160, 0);
    put16 (payload, 158, (std::uint32_t) name.size());
    putText (payload, 160, name);
    put16 (payload, 160 + name.size() + name.size() % 2, stripFromOne);
    payload.resize (payload.size() + 20, 0);
    return payload;
}

/** A channel strip of 169 bytes. */
inline Bytes stripPayload (std::uint8_t kind, std::uint8_t flags, std::uint8_t pan, std::uint32_t fader,
                           std::uint16_t outputBus = 0, std::uint16_t inputBus = 0, std::uint16_t q = 0,
                           std::uint16_t r = 0)
{
    Bytes payload (169, 0);
    put16 (payload, 4, q);
    put16 (payload, 6, r);
    payload[76] = kind;
    payload[77] = flags;
    payload[89] = pan;
    put16 (payload, 92, outputBus);
    put16 (payload, 94, inputBus);
    put32 (payload, 116, fader);
    return payload;
}

/** A plugin slot: codes given in reading order, stored reversed. */
inline Bytes slotPayload (const std::string& name, const std::string& maker, const std::string& type,
                          const std::string& subtype, std::uint8_t state = 0, std::uint8_t kind = 2)
{
    Bytes payload (144, 0);
    payload[112] = state;
    payload[118] = kind;
    putText (payload, 120, name);
    if (120 + name.size() >= payload.size())
        payload.resize (120 + name.size() + 1, 0);
    auto code = [&] (std::size_t at, const std::string& text)
    {
        for (std::size_t i = 0; i < text.size() && i < 4; ++i)
            payload[at + 3 - i] = (std::uint8_t) text[i];
    };
    code (132, maker);
    code (136, type);
    code (140, subtype);
    return payload;
}

/** A track row: the object it shows at 8, the depth at 14. */
inline Bytes rowPayload (std::uint32_t objectRef, std::uint8_t depth)
{
    Bytes payload (57, 0);
    put32 (payload, 8, objectRef);
    payload[14] = depth;
    return payload;
}

// The objects of a small Logic writer base and region template: track objects
// linked to their channel strips, arrangement rows and sequence, and the MIDI
// and audio region prototypes.

inline Bytes linkOf (std::uint8_t seed)
{
    Bytes bytes (16, 0);
    for (std::size_t i = 0; i < 16; ++i)
        bytes[i] = std::uint8_t (seed + i);
    return bytes;
}

/** A track object: name, strip number (from 1) and, 287 bytes behind it, the link. */
inline Bytes trackObject (const std::string& name, std::uint32_t strip, const Bytes& link)
{
    auto payload = trackObjectPayload (name, strip);
    const auto at = 160 + name.size() + name.size() % 2;
    payload.resize (at + 303, 0);
    std::copy (link.begin(), link.end(), payload.begin() + (std::ptrdiff_t) (at + 287));
    return payload;
}

inline Bytes linkedStrip (std::uint8_t a, std::uint8_t b, const Bytes& link)
{
    auto payload = stripPayload (a, b, 64, 90u * 16777216u);
    std::copy (link.begin(), link.end(), payload.begin() + 153);
    return payload;
}

inline Bytes arrangementRow (std::uint32_t shownKey)
{
    Bytes payload (57, 0);
    put32 (payload, 6, shownKey);
    return payload;
}

inline Bytes arrangementSequence()
{
    auto payload = sequencePayload ("Arr", 491520);
    put16 (payload, 4 + 28, 180);
    return payload;
}

inline Bytes midiPrototypeEvent()
{
    auto event = regionEvent (32, 0, 0x58, 0x1C);
    event[13] = 4;
    return event;
}

inline Bytes audioPrototypeEvent()
{
    auto event = regionEvent (36, 0, 0x5C, 0);
    event[20] = 1;
    return event;
}

inline std::vector<Block> regionTemplateBlocks()
{
    auto sequence = sequencePayload ("Inst 1", 3840);
    put32 (sequence, 6 + 220, 0x580000);
    Bytes file (600, 0);
    put16 (file, 8, 3);
    for (std::size_t i = 0; i < 3; ++i)
        put16 (file, 10 + 2 * i, 'a' + (std::uint32_t) i);
    putText (file, 480, "EVAW");
    Bytes region (206, 0);
    put16 (region, 74, 3);
    putText (region, 76, "abc");
    return {
        { "EvSq", 23, 4, withEnd (events ({ midiPrototypeEvent(), audioPrototypeEvent() })) },
        { "MSeq", 0, 0x1C, sequence },
        { "EvSq", 0, 0x1C, withEnd ({}) },
        { "Trak", 0, 0x1C, Bytes (57, 0) },
        { "AuFl", 0, 0, file },
        { "AuRg", 0, 0, region },
    };
}

} // namespace sarnik::test::logic
