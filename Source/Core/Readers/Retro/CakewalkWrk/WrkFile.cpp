#include "Core/Readers/Retro/CakewalkWrk/WrkFile.h"

#include "Core/Formats/Windows1252.h"

#include <algorithm>
#include <cstring>

namespace sarnik
{
namespace
{
std::string nameText (const std::uint8_t* bytes, std::size_t length)
{
    if (std::all_of (bytes, bytes + length, [] (std::uint8_t b) { return b == 0xFF; }))
        return {};
    return cp1252ToUtf8 (bytes, length);
}

std::uint32_t u32At (const std::uint8_t* p)
{
    return (std::uint32_t) p[0] | (std::uint32_t) p[1] << 8 | (std::uint32_t) p[2] << 16 | (std::uint32_t) p[3] << 24;
}

std::uint16_t u16At (const std::uint8_t* p)
{
    return (std::uint16_t) (p[0] | p[1] << 8);
}

/** The records of a table chunk: a 16-bit count and records of one size filling the chunk exactly. */
bool tableFits (std::size_t length, std::size_t recordSize, std::size_t& count, const std::uint8_t* data)
{
    if (length < 2)
        return false;
    count = u16At (data);
    return count <= (length - 2) / recordSize && length == count * recordSize + 2;
}
} // namespace

WrkEvents readWrkEvents (const std::uint8_t* bytes, std::size_t length, std::uint64_t declared, bool fixedForm)
{
    WrkEvents events;
    std::size_t p = 0;
    std::uint64_t read = 0;
    while (read < declared)
    {
        const auto left = length - p;
        std::uint64_t size = 8;
        if (fixedForm)
        {
            if (left < 8)
                break;
        }
        else
        {
            if (left < 4)
                break;
            const auto status = bytes[p + 3];
            if (status >= 0x90 && status <= 0x9F)
                size = 8;
            else if ((status >= 0xA0 && status <= 0xBF) || (status >= 0xE0 && status <= 0xEF))
                size = 6; // poly pressure and controllers carry two data bytes, as pitch wheel does
            else if (status >= 0xC0 && status <= 0xDF)
                size = 5;
            else if (status == 2 || status == 3 || status == 7)
            {
                if (left < 8)
                    break;
                size = (status == 7 ? 21u : 8u) + (std::uint64_t) u32At (bytes + p + 4);
            }
            else if (status == 5)
            {
                if (left < 10)
                    break;
                size = 10 + (std::uint64_t) u32At (bytes + p + 6);
            }
            else if (status == 6)
                size = 12;
            else if (status == 8)
            {
                if (left < 6)
                    break;
                size = 6 + (std::uint64_t) u16At (bytes + p + 4);
            }
            else
                break;
            if (size > left)
                break;
        }

        const auto* event = bytes + p;
        const std::uint32_t time = event[0] | event[1] << 8 | (std::uint32_t) event[2] << 16;
        if (! events.firstTime.has_value())
            events.firstTime = time;
        const auto status = event[3];
        if (status >= 0x90 && status <= 0x9F)
            events.notes.push_back ({ time, (std::uint8_t) (status & 0x0F), event[4], event[5], u16At (event + 6) });
        else if (! fixedForm && status == 3)
            ++events.lyrics;
        p += (std::size_t) size;
        ++read;
    }
    events.complete = read == declared && p == length;
    if (! events.complete)
        events.notes.clear();
    return events;
}

WrkHeader readWrkHeader (const void* data, std::size_t length)
{
    WrkHeader header;
    const auto* bytes = static_cast<const std::uint8_t*> (data);
    if (bytes == nullptr || length < 11 || std::memcmp (bytes, "CAKEWALK", 8) != 0 || bytes[8] != 0x1A || bytes[9] != 0)
    {
        header.error = "kein Cakewalk-Kopf";
        return header;
    }
    if (bytes[10] != 2 && bytes[10] != 3)
    {
        header.error = "Dateiversion unbekannt";
        return header;
    }
    header.version = bytes[10];
    std::size_t at = 11;
    while (at < length)
    {
        if (bytes[at] == 0xFF)
            return header;
        if (length - at < 5)
            break;
        const auto chunkLength = u32At (bytes + at + 1);
        if (chunkLength > length - at - 5)
            break;
        header.chunks.push_back ({ bytes[at], at + 5, chunkLength });
        at += 5 + chunkLength;
    }
    header.chunks.clear();
    header.error = "Blockstrom kaputt";
    return header;
}

WrkParseResult parseWrkFile (const void* data, std::size_t length)
{
    WrkParseResult result;
    const auto header = readWrkHeader (data, length);
    if (! header.error.empty())
    {
        result.error = header.error;
        return result;
    }
    const auto* bytes = static_cast<const std::uint8_t*> (data);
    auto& file = result.file;
    file.version = header.version;

    bool tracksRead = false;
    bool newTempoMet = false;
    bool newMeterMet = false;
    bool resolutionMet = false;
    bool resolutionMissing = false;
    std::vector<WrkTempo> oldTempos;
    std::vector<WrkMeter> oldMeters;

    const auto addStream = [&] (std::uint16_t track, const std::uint8_t* events, std::size_t size, std::uint64_t count,
                                bool fixed)
    {
        auto read = readWrkEvents (events, size, count, fixed);
        file.lyricEvents += read.lyrics;
        if (! read.complete)
            ++file.damagedCount;
        file.streams.push_back ({ track, read.complete, read.firstTime, std::move (read.notes) });
    };

    for (const auto& chunk : header.chunks)
    {
        const auto* c = bytes + chunk.start;
        const auto n = chunk.length;
        switch (chunk.id)
        {
            case 1:
            {
                // Version-3 files of the older programs still hold their tracks in this form.
                if (n <= 2)
                    break;
                const std::size_t f = c[2];
                if (n - 3 < f + 1)
                    break;
                const std::size_t s = c[3 + f];
                if (n - (4 + f) < s + 5)
                    break;
                WrkTrack track;
                track.number = u16At (c);
                const auto first = nameText (c + 3, f);
                const auto second = nameText (c + 4 + f, s);
                track.name = ! first.empty() && ! second.empty() ? first + " | " + second : first.empty() ? second : first;
                const auto q = 4 + f + s;
                if (c[q] != 0xFF)
                    track.channel = c[q] & 0x0F;
                track.keyOffset = (std::int8_t) c[q + 1];
                track.velocityOffset = (std::int8_t) c[q + 2];
                track.muted = (c[q + 4] & 2) != 0;
                track.loop = (c[q + 4] & 4) != 0;
                file.tracks.push_back (std::move (track));
                tracksRead = true;
                break;
            }
            case 36:
            {
                if (file.version != 3 || n <= 2)
                    break;
                const std::size_t nameLength = c[2];
                if (n < nameLength + 3 || n - (nameLength + 3) < 20)
                    break;
                const auto b = 3 + nameLength;
                WrkTrack track;
                track.number = u16At (c);
                track.name = nameText (c + 3, nameLength);
                track.keyOffset = (std::int8_t) c[b + 8];
                track.velocityOffset = (std::int8_t) c[b + 9];
                if (c[b + 18] != 0xFF)
                    track.channel = c[b + 18] & 0x0F;
                track.muted = c[b + 19] != 0;
                file.tracks.push_back (std::move (track));
                tracksRead = true;
                break;
            }
            case 2:
                if (n < 4)
                    ++file.damagedCount;
                else
                    addStream (u16At (c), c + 4, n - 4, u16At (c + 2), true);
                break;
            case 18:
                if (n < 6)
                    ++file.damagedCount;
                else
                    addStream (u16At (c), c + 6, n - 6, u32At (c + 2), false);
                break;
            case 45:
            {
                if (n < 3 || n - 3 < (std::size_t) c[2] + 4)
                {
                    ++file.damagedCount;
                    break;
                }
                const std::size_t nameLength = c[2];
                addStream (u16At (c), c + 7 + nameLength, n - 7 - nameLength, u32At (c + 3 + nameLength), false);
                break;
            }
            case 49:
            {
                if (n == 14)
                {
                    if (u32At (c + 10) != 0)
                        ++file.damagedCount;
                    else
                        file.copies.push_back ({ u16At (c), u32At (c + 2), u32At (c + 6) });
                    break;
                }
                if (n < 39)
                {
                    ++file.damagedCount;
                    break;
                }
                const std::size_t nameLength = c[14];
                const auto e = 35 + nameLength;
                if (n < e + 4)
                {
                    ++file.damagedCount;
                    break;
                }
                auto read = readWrkEvents (c + e + 4, n - e - 4, u32At (c + e), false);
                file.lyricEvents += read.lyrics;
                if (! read.complete)
                    ++file.damagedCount;
                file.segments.push_back ({ u16At (c), u32At (c + 2), u32At (c + 6), nameText (c + 15, nameLength),
                                           read.complete, std::move (read.notes) });
                break;
            }
            case 15:
            case 4:
            {
                if (chunk.id == 15)
                    newTempoMet = true;
                else if (newTempoMet)
                    break;
                std::size_t count = 0;
                if (! tableFits (n, 18, count, c))
                    break;
                auto& list = chunk.id == 15 ? file.tempos : oldTempos;
                for (std::size_t r = 0; r < count; ++r)
                {
                    const auto* record = c + 2 + 18 * r;
                    const std::uint32_t tempo = u16At (record + 8);
                    list.push_back ({ u32At (record), chunk.id == 15 ? tempo : tempo * 100 });
                }
                break;
            }
            case 23:
            case 5:
            {
                if (chunk.id == 23)
                    newMeterMet = true;
                else if (newMeterMet)
                    break;
                const std::size_t recordSize = chunk.id == 23 ? 5 : 12;
                std::size_t count = 0;
                if (! tableFits (n, recordSize, count, c))
                    break;
                for (std::size_t r = 0; r < count; ++r)
                {
                    const auto* record = c + 2 + recordSize * r;
                    if (chunk.id == 23)
                        file.meters.push_back ({ u16At (record), record[2], record[3], (std::int8_t) record[4] });
                    else
                        oldMeters.push_back ({ u16At (record + 4), record[6], record[7], std::nullopt });
                }
                break;
            }
            case 9:
            case 12:
                if (n == 0 || n % 4 != 0)
                    break;
                for (std::size_t r = 0; r < n; r += 4)
                {
                    const auto value = (std::int16_t) u16At (c + r + 2);
                    if (value == 0)
                        continue;
                    if (chunk.id == 9)
                        file.trackOffsets.push_back ({ u16At (c + r), value });
                    else
                        file.trackRepeats.push_back ({ u16At (c + r), value });
                }
                break;
            case 27:
                if (n == 0 || n % 6 != 0)
                    break;
                for (std::size_t r = 0; r < n; r += 6)
                    if (const auto offset = (std::int32_t) u32At (c + r + 2); offset != 0)
                        file.trackOffsets.push_back ({ u16At (c + r), offset });
                break;
            case 10:
                resolutionMet = true;
                if (n >= 2)
                    file.resolution = u16At (c);
                else
                    resolutionMissing = true;
                break;
            case 21: ++file.markerChunks; break;
            case 6:
            case 20:
            case 44: ++file.sysexChunks; break;
            case 74:
                if (n >= 1 && n >= 1 + (std::size_t) c[0])
                    file.softwareText = cp1252ToUtf8 (c + 1, c[0]);
                break;
            default: break;
        }
    }

    const auto hasNotes = [] (const auto& lists)
    { return std::any_of (lists.begin(), lists.end(), [] (const auto& list) { return ! list.notes.empty(); }); };
    if (! tracksRead && ! hasNotes (file.streams) && ! hasNotes (file.segments))
    {
        result.error = "keine Spuren, nur SysEx";
        return result;
    }
    if (! resolutionMet)
    {
        file.resolution = 120;
        file.resolutionAssumed = true;
    }
    else if (resolutionMissing || file.resolution == 0)
    {
        result.error = "Aufl\xC3\xB6sung fehlt";
        return result;
    }
    if (! newTempoMet)
        file.tempos = std::move (oldTempos);
    if (! newMeterMet)
        file.meters = std::move (oldMeters);
    result.ok = true;
    return result;
}

} // namespace sarnik
