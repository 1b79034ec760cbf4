/*
 * Finds the tempo map, chunk lists and 4/4 meter by trying the offsets of the file in turn, and
 * decodes note events from a given payload. The tempo map and the meter count only when a single
 * place matches, so their loops run on after a first hit, while every chunk list that passes is
 * kept. A list entry carries the payload offset and length that readDpClassicNotes takes. All
 * searches draw on the caller's one budget, so what an earlier search spends is gone for the later
 * ones.
 */
#include "Core/Readers/DigitalPerformer/DpClassic.h"

#include <cmath>
#include <optional>

namespace sarnik
{
namespace
{
using namespace std::string_view_literals;

// 2^-32, the smallest step a packed number can express. The two times of a tempo entry must differ
// by exactly this much.
constexpr double tickFraction = 1.0 / 4294967296.0;

/** The map at P, or none when any of its rules fails. */
std::optional<std::vector<DpTempoPoint>> readTempoMapAt (const DpBytes& bytes, std::size_t p, DpWorkBudget& budget)
{
    if (p + 15 > bytes.size || bytes.data[p] != 0x00 || bytes.data[p + 1] != 0x03)
        return std::nullopt;
    // The stored length counts from p + 6. The sum is made in 64 bits so that a huge length fails
    // the size test instead of wrapping.
    const std::uint64_t bodyEnd = (std::uint64_t) p + 6 + dpU32 (bytes, p + 2);
    if (bodyEnd > bytes.size || ! dpMatches (bytes, p + 6, bytes.size, "\0\0\0\0"sv))
        return std::nullopt;
    const auto count = dpU16 (bytes, p + 10);
    if (count < 2)
        return std::nullopt;

    const auto end = (std::size_t) bodyEnd;
    std::vector<DpTempoPoint> points;
    std::size_t pos = p + 12;
    // The stored count is one more than the entries read: a count of 3 gives two points. Since a
    // count below 2 was refused, an accepted map has at least one point.
    for (int entry = 0; entry + 1 < count; ++entry)
    {
        if (! budget.spend())
            return std::nullopt;
        double a = 0.0, b = 0.0;
        if (! readDpPackedNumber (bytes.data, end, pos, a) || ! readDpPackedNumber (bytes.data, end, pos, b))
            return std::nullopt;
        if (b != a + tickFraction || pos + 6 > end)
            return std::nullopt;
        const auto tempo = dpU16 (bytes, pos);
        // The tempo is stored twice and followed by a zero field; requiring all three weeds out
        // chance matches.
        if (dpU16 (bytes, pos + 2) != tempo || tempo < 1 || tempo > 999 || dpU16 (bytes, pos + 4) != 0)
            return std::nullopt;
        pos += 6;
        if (entry == 0)
        {
            // Only the first entry sits at time 0 and has these eight extra bytes after it. Later
            // entries must have strictly rising times, and points.back() exists for them because
            // entry 0 was pushed.
            if (a != 0.0 || ! dpMatches (bytes, pos, end, "\0\0\xFF\xFF\xFF\xFF\0\0"sv))
                return std::nullopt;
            pos += 8;
        }
        else if (! (a > points.back().time))
            return std::nullopt;
        points.push_back ({ a, (double) tempo });
    }
    return points;
}

/** The list body at b (the header ends just before it), or none. */
std::optional<DpChunkList> readChunkListBody (const DpBytes& bytes, std::size_t b, DpWorkBudget& budget)
{
    if (b + 8 > bytes.size)
        return std::nullopt;
    DpChunkList list;
    list.id = dpU32 (bytes, b);
    const auto option = dpU16 (bytes, b + 4);
    std::size_t pos = b + 6;
    // Option 1 puts two packed numbers and three more bytes before the entry count. They are read
    // only to step over them, and the 5 in the test covers those three bytes plus the count.
    if (option == 1)
    {
        double unused = 0.0;
        if (! readDpPackedNumber (bytes.data, bytes.size, pos, unused)
            || ! readDpPackedNumber (bytes.data, bytes.size, pos, unused) || pos + 5 > bytes.size)
            return std::nullopt;
        pos += 3;
    }
    else if (option != 0)
        return std::nullopt;

    if (pos + 2 > bytes.size)
        return std::nullopt;
    const auto count = dpU16 (bytes, pos);
    pos += 2;
    for (int i = 0; i < count; ++i)
    {
        if (! budget.spend())
            break;
        // An entry is a head of 21 bytes, with the length at 4 and the type at 12, then its
        // payload. With pos 1000 and length 40 the payload starts at 1021 and the next entry at
        // 1061. pos never passes the size, so the subtractions here cannot wrap.
        if (bytes.size - pos < 21)
        {
            list.cutShort = true;
            break;
        }
        const auto length = dpU32 (bytes, pos + 4);
        if (length > bytes.size - pos - 21)
        {
            list.cutShort = true;
            break;
        }
        if (! budget.keep())
            break;
        list.entries.push_back ({ dpU32 (bytes, pos + 12), pos + 21, (std::size_t) length });
        pos += 21 + length;
    }
    return list;
}

/** The name before the header at i, or the empty text. */
std::string chunkListName (const DpBytes& bytes, std::size_t i)
{
    if (i < 8)
        return {};
    const std::size_t lowest = i >= 399 + 4 ? i - 399 : 4;
    for (std::size_t k = i - 4; k >= lowest; --k)
    {
        // Walks back from the header to the nearest record whose length field, added to its own
        // offset, lands exactly on i + 9. This ties the record to this header and not to another
        // one nearby.
        if (dpMatches (bytes, k, bytes.size, "\0\x11\0\x03"sv) && k + 8 <= bytes.size
            && (std::uint64_t) k + dpU32 (bytes, k + 4) == (std::uint64_t) i + 9)
        {
            if (k < 4 || ! dpMatches (bytes, k - 4, k, "\0\0\0\0"sv))
                return {};
            // The name ends four bytes before k and its 32-bit length stands in front of it, so
            // each length j is tried until the stored value agrees. With k = 100 and a name of 5
            // bytes, the name fills 91 to 95 and the length is at 87. The shortest match wins.
            for (std::size_t j = 0; j <= 63 && 8 + j <= k; ++j)
                if (dpU32 (bytes, k - j - 8) == j)
                    return macRomanToUtf8 (bytes.data + k - 4 - j, j);
            return {};
        }
        if (k == lowest)
            break;
    }
    return {};
}

/** The classic audio settings header at k: the sample rate's offset when it passes. */
std::optional<std::size_t> classicSettingsAt (const DpBytes& bytes, std::size_t k)
{
    if (! dpMatches (bytes, k, bytes.size, "\0\x06\0\0\0\0\0\0\x02"sv) || k + 29 > bytes.size)
        return std::nullopt;
    if (! dpMatches (bytes, k + 25, bytes.size, "\0\0\0"sv))
        return std::nullopt;
    // This byte gives the size of a variable stretch that moves all that follows: with b = 4 the
    // two zero bytes are at k + 33 and the rate at k + 35.
    const std::size_t b = bytes.data[k + 28];
    const auto rate = k + 31 + b;
    if (rate + 2 > bytes.size || ! dpMatches (bytes, k + 29 + b, bytes.size, "\0\0"sv))
        return std::nullopt;
    const auto value = dpU16 (bytes, rate);
    if (value != 44100 && value != 48000)
        return std::nullopt;
    return rate;
}
} // namespace

std::vector<DpTempoPoint> findDpClassicTempoMap (const DpBytes& bytes, DpWorkBudget& budget)
{
    std::optional<std::vector<DpTempoPoint>> found;
    int maps = 0;
    for (std::size_t p = 0; p + 13 <= bytes.size; ++p)
    {
        // Running out of budget gives no map, even if one was found, because the rest of the file
        // could hold a second.
        if (! budget.spend())
            return {};
        if (bytes.data[p] != 0x00)
            continue;
        if (auto map = readTempoMapAt (bytes, p, budget))
        {
            if (++maps > 1)
                return {};
            found = std::move (map);
        }
    }
    return maps == 1 ? std::move (*found) : std::vector<DpTempoPoint>();
}

std::vector<DpChunkList> findDpChunkLists (const DpBytes& bytes, DpWorkBudget& budget)
{
    static constexpr auto fixed = "\0\x01\0\0\0\0\0\0\x01"sv;
    std::vector<DpChunkList> lists;
    for (std::size_t i = 0; i + 26 <= bytes.size;)
    {
        if (! budget.spend())
            break;
        if (bytes.data[i] != 0x02 || ! dpMatches (bytes, i + 17, bytes.size, fixed))
        {
            ++i;
            continue;
        }
        if (auto list = readChunkListBody (bytes, i + 26, budget); list && budget.keep())
        {
            list->name = chunkListName (bytes, i);
            lists.push_back (std::move (*list));
        }
        // Steps over the 26 header bytes only, whether or not the body was accepted, so headers
        // lying inside a list's payloads are found as well.
        i += 26;
    }
    return lists;
}

DpNoteSection readDpClassicNotes (const DpBytes& bytes, std::size_t payloadOffset, std::size_t payloadLength,
                                  bool extraBytes, DpWorkBudget& budget)
{
    DpNoteSection section;
    if (payloadOffset > bytes.size || payloadLength > bytes.size - payloadOffset)
        return section;
    const auto end = payloadOffset + payloadLength;
    double time = 0.0;
    std::size_t pos = payloadOffset;
    while (pos < end)
    {
        if (! budget.spend())
            return {};
        double delta = 0.0;
        if (! readDpPackedNumber (bytes.data, end, pos, delta) || pos >= end)
            return {};
        // Times are deltas from the previous event, so this must be added before an event is
        // skipped or dropped, or all later notes would shift.
        time += delta;
        const auto status = bytes.data[pos];
        if (status > 0x80)
            return {};
        if (end - pos < 2)
            return {};
        if (status == 0x80)
        {
            pos += 2;
            continue;
        }
        const auto velocity = bytes.data[pos + 1];
        // The top bit of the velocity byte announces one more byte: 0xE4 means velocity 100 and a
        // skip of 3, or 5 with extraBytes. The duration follows the skipped bytes.
        std::size_t skip = 2 + ((velocity & 0x80) != 0 ? 1 : 0) + (extraBytes ? 2 : 0);
        if (skip > end - pos)
            return {};
        pos += skip;
        double duration = 0.0;
        if (! readDpPackedNumber (bytes.data, end, pos, duration))
            return {};
        if (duration > 0.0 && ! budget.keep())
            return {};
        if (duration > 0.0)
            section.notes.push_back ({ time, duration, status, (std::uint8_t) (velocity & 0x7F) });
        else
            ++section.dropped;
    }
    // Reached only when the events end exactly at the payload's end; an empty payload also counts
    // as ok, with no notes.
    section.ok = true;
    return section;
}

std::vector<DpMeterPoint> detectDpClassicMeter (const DpBytes& bytes, DpWorkBudget& budget)
{
    static constexpr auto pattern
        = "\0\0\0\0\0\0\0\x12\0\x04\0\x04\0\0\0\0\0\0\0\0\x01\0\x04\0\x20\0"sv;
    int headers = 0;
    bool fourFour = false;
    for (std::size_t k = 0; k + 29 <= bytes.size; ++k)
    {
        if (! budget.spend())
            return {};
        if (const auto rate = classicSettingsAt (bytes, k))
        {
            ++headers;
            // Holds the result of the latest header only, which is enough because it is used just
            // when there is a single one.
            fourFour = dpMatches (bytes, *rate + 2, bytes.size, pattern);
        }
    }
    if (headers == 1 && fourFour)
        return { DpMeterPoint { 0.0, 4, 4 } };
    return {};
}

} // namespace sarnik
