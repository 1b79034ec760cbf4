/*
 * Reads a song in three steps: the header, the master track, then the table of track entries. The
 * master track comes before the table because its position limits the table and its end marks
 * where pattern data may begin. Each pattern points to an event list, read by readPro24Events and
 * shared between patterns with the same offset. Header, master track and table errors fail the
 * song, while a bad event list costs only the patterns that use it.
 */
#include "Core/Readers/Retro/Pro24/Pro24Song.h"

#include "Core/Formats/ByteCursor.h"
#include "Core/Readers/Retro/Frame/RetroFrame.h"

#include <deque>
#include <map>

namespace sarnik
{
// A data length beyond the file size would wrap the subtraction; the 0 returned instead matches
// neither accepted header size.
std::uint32_t pro24HeaderSize (std::uint64_t fileSize, std::uint32_t dataLength)
{
    return dataLength > fileSize ? 0 : (std::uint32_t) (fileSize - dataLength);
}

// A status byte follows 0xFF and holds until the next one; 0xFF 0x00 ends the list. Other bytes
// from 0x80 up advance the time, and lower ones are event data. The bytes FF 90 3C 40 E0 3C 00 FF
// 00 give key 60 with velocity 64 at tick 0, lasting 0xE0 - 0x80 = 96 ticks. Notes are collected
// in a local vector, so a broken list returns none.
Pro24Events readPro24Events (const std::uint8_t* bytes, std::size_t length, std::size_t offset)
{
    Pro24Events events;
    std::vector<Pro24Note> notes;
    std::map<std::pair<int, int>, std::deque<std::size_t>> queued;
    std::uint64_t t = 0;
    int status = -1;
    std::size_t i = offset;
    for (;;)
    {
        if (i >= length)
            return events;
        const auto b = bytes[i];
        if (b == 0xFF)
        {
            if (i + 1 >= length)
                return events;
            const auto next = bytes[i + 1];
            if (next == 0x00)
                break;
            if (next < 0x80 || next > 0xEF)
                return events;
            status = next;
            i += 2;
        }
        else if (b >= 0x80)
        {
            t += b - 0x80u;
            // Keeps the 64-bit time small enough for the 32-bit casts below.
            if (t > 0x0FFFFFFF)
                return events;
            ++i;
        }
        else
        {
            if (status < 0)
                return events;
            const int kind = status >> 4;
            // Kinds 0xC and 0xD carry one data byte, the others two; a wrong count would put the
            // reading out of step.
            const std::size_t n = kind == 0xC || kind == 0xD ? 1 : 2;
            if (length - i < n)
                return events;
            const int channel = status & 0x0F;
            const int second = n == 2 ? bytes[i + 1] : 0;
            if (kind == 0x9 && second > 0)
            {
                notes.push_back ({ (std::uint32_t) t, (std::uint8_t) channel, b, (std::uint8_t) second, 0 });
                queued[{ channel, b }].push_back (notes.size() - 1);
            }
            else if (kind == 0x8 || kind == 0x9)
            {
                auto& queue = queued[{ channel, b }];
                if (! queue.empty())
                {
                    auto& note = notes[queue.front()];
                    queue.pop_front();
                    note.duration = (std::uint32_t) t - note.time;
                }
            }
            i += n;
        }
    }
    // Notes still sounding at the end of the list last until its final time.
    for (auto& [key, queue] : queued)
        for (const auto index : queue)
            notes[index].duration = (std::uint32_t) t - notes[index].time;
    events.notes = std::move (notes);
    events.complete = true;
    return events;
}

Pro24ParseResult parsePro24Song (const void* data, std::size_t size)
{
    Pro24ParseResult result;
    const auto* bytes = static_cast<const std::uint8_t*> (data);
    if (bytes == nullptr || size < 1520)
    {
        result.error = "Datei zu kurz f\xC3\xBCr einen Pro-24-Kopf";
        return result;
    }
    const ByteCursor file (bytes, size);
    const auto headerSize = pro24HeaderSize (size, file.at (4).u32be());
    if (headerSize != 752 && headerSize != 2946)
    {
        result.error = "kein Pro-24-Kopf";
        return result;
    }
    auto& song = result.song;
    song.headerSize = headerSize;
    const std::int64_t base = file.at (0).u32be();
    // Stored addresses count from the first number in the file: with base 1000, address 5000 and a
    // 752-byte header the master track is at 4752. Signed arithmetic lets an address below the
    // base show up as too small.
    const std::int64_t master = (std::int64_t) file.at (12).u32be() - base + headerSize;
    if (master < (std::int64_t) headerSize || master > (std::int64_t) size - 4)
    {
        result.error = "Masterspur au\xC3\x9F" "erhalb der Datei";
        return result;
    }

    std::size_t c = (std::size_t) master;
    if (file.at (c).u32be() != 0x7FFFFFFF)
        for (;;)
        {
            // Leaves room for this 8-byte entry and the 4-byte time after it, which is read before
            // the next check.
            if (c > size - 12)
            {
                result.error = "Masterspur ohne Ende";
                return result;
            }
            if (bytes[c + 4] == 1)
                song.tempoTimes.push_back (file.at (c).u32be());
            c += 8;
            if (file.at (c).u32be() == 0x7FFFFFFF)
                break;
        }
    if (c > size - 8 || file.at (c + 4).u32be() != 0x12345678)
    {
        result.error = "Marke hinter der Masterspur fehlt";
        return result;
    }
    const std::size_t dataArea = c + 8;
    song.tempo = file.at (482).u16be();

    std::map<std::int64_t, std::shared_ptr<const Pro24Events>> lists;
    Pro24Track track;
    // k counts table entries, not tracks. Patterns collect in track until an end entry supplies
    // the name and closes it, and the loop stops at 24 closed tracks.
    for (std::size_t k = 0; song.tracks.size() < 24; ++k)
    {
        const std::size_t at = headerSize + 32 * k;
        if ((std::int64_t) (at + 32) > master)
        {
            result.error = "Spurtabelle l\xC3\xA4uft in die Masterspur";
            return result;
        }
        const auto* entry = bytes + at;
        if (file.at (at).u32be() == 0x0FFFFFFF)
        {
            track.name = retroFieldName (entry + 22);
            track.channel = bytes[24 + song.tracks.size()];
            song.tracks.push_back (std::move (track));
            // The moved-from track is reset so that the next one starts without old patterns.
            track = {};
            continue;
        }
        Pro24Pattern pattern;
        pattern.start = file.at (at).u32be();
        pattern.length = file.at (at + 8).u32be();
        pattern.hasSettings = ! (entry[14] == 0x80 && entry[16] == 0x80 && entry[18] == 0x01);
        const std::int64_t offset = (std::int64_t) file.at (at + 4).u32be() - base + headerSize;
        // An offset outside the data area leaves events null, yet the pattern is still added so
        // that the conversion can count it as unreadable.
        if (offset >= (std::int64_t) dataArea && offset < (std::int64_t) size)
        {
            auto& list = lists[offset];
            if (list == nullptr)
                list = std::make_shared<const Pro24Events> (readPro24Events (bytes, size, (std::size_t) offset));
            pattern.events = list;
        }
        track.patterns.push_back (std::move (pattern));
    }
    result.ok = true;
    return result;
}

} // namespace sarnik
