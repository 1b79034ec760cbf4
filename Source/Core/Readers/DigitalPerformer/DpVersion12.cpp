/*
 * Finds the structures of a version-12 project by scanning raw bytes for fixed patterns and
 * accepting a hit only when its neighbouring fields agree. The track scan yields content ranges,
 * and such a range is then searched for note blocks. Tempo, meter and markers form a chain: the
 * tempo reader gives the offset of the meter map, and the meter reader gives the offset of the
 * marker list, so they run in that order. The scans and the note events draw on the caller's work
 * budget.
 */
#include "Core/Readers/DigitalPerformer/DpVersion12.h"

#include "Core/Formats/ByteCursor.h"

#include <bit>
#include <cmath>
#include <limits>
#include <optional>

namespace sarnik
{
namespace
{
using namespace std::string_view_literals;

// The sv suffix keeps the embedded zero bytes, where a plain C string would end. The marker is 18
// bytes long, a number readDpNoteBlocks uses to step past it.
constexpr auto noteBlockMarker = "\x7F\xFF\xFF\xFF\0\0\0\0\0\0\0\0\x07\x04\x01\0\x01\0"sv;

struct TrackHeader
{
    std::size_t offset = 0;
    /** The offset of the name length byte. */
    std::size_t nameByte = 0;
    std::string name;
};

// The name is stored in front of the header, so it is found backwards: four zero bytes before m,
// the name before those, its length byte before the name. Lengths from 1 to 63 are tried and the
// shortest fit wins. With m = 100 and the name Bass, the letters lie at 92 to 95 and the byte 4 at
// 91. The caller guarantees 4 bytes before m and 28 from m on.
std::optional<TrackHeader> trackHeaderAt (const DpBytes& bytes, std::size_t m)
{
    if (! dpMatches (bytes, m, bytes.size, "\0\x11\0\x06"sv) || ! dpMatches (bytes, m + 10, bytes.size, "\0\x02"sv)
        || ! dpMatches (bytes, m - 4, m, "\0\0\0\0"sv))
        return std::nullopt;
    if ((std::uint64_t) dpU32 (bytes, m + 4) >= (std::uint64_t) (bytes.size - m - 8))
        return std::nullopt;
    for (std::size_t i = 1; i <= 63 && m - 4 >= i + 1; ++i)
        if (bytes.data[m - 5 - i] == i && dpPrintable (bytes, m - 4 - i, m - 4))
            return TrackHeader { m, m - 5 - i, macRomanToUtf8 (bytes.data + m - 4 - i, i) };
    return std::nullopt;
}

/** The events of one block; none when any check fails. */
std::optional<DpNoteBlocks> readNoteEvents (const DpBytes& bytes, std::size_t start, std::size_t end,
                                            DpWorkBudget& budget)
{
    DpNoteBlocks block;
    double time = 0.0;
    std::size_t pos = start;
    while (pos < end)
    {
        if (! budget.spend())
            return std::nullopt;
        double delta = 0.0;
        // After the delta come 13 fixed bytes, then a packed duration and two zero bytes.
        if (! readDpPackedNumber (bytes.data, end, pos, delta) || end - pos < 13)
            return std::nullopt;
        const auto* event = bytes.data + pos;
        const auto status = event[0];
        const auto key = event[1];
        const auto velocity = dpVelocityFromFloat (event + 2);
        if (status < 0x10 || status > 0x1F || key > 127 || velocity == 0 || event[6] != 0x01
            || dpVelocityFromFloat (event + 7) == 0 || event[11] != 0x00 || event[12] > 1)
            return std::nullopt;
        pos += 13;
        double duration = 0.0;
        if (! readDpPackedNumber (bytes.data, end, pos, duration) || ! dpMatches (bytes, pos, end, "\0\0"sv))
            return std::nullopt;
        pos += 2;
        // The delta counts even when the note is dropped for lack of a duration; otherwise the
        // later notes of the block would be shifted.
        time += delta;
        if (duration > 0.0 && ! budget.keep())
            return std::nullopt;
        if (duration > 0.0)
            block.notes.push_back ({ time, duration, key, velocity });
        else
            ++block.dropped;
    }
    return block;
}

/** The audio settings header at k: the tempo curve's length c when it passes. */
std::optional<std::size_t> settingsHeaderAt (const DpBytes& bytes, std::size_t k)
{
    if (! dpMatches (bytes, k, bytes.size, "\0\x06\0\0\0\0\0\0\x02"sv) || k + 31 > bytes.size)
        return std::nullopt;
    // The curve length c is stored three times, as c, c + 6 and c + 4. With c = 10 the bytes at k
    // + 30, k + 25 and k + 26 are 10, 16 and 14, the curve fills k + 31 to k + 40, and the sample
    // rate lies at k + 44.
    const std::size_t c = bytes.data[k + 30];
    if (bytes.data[k + 25] != c + 6 || bytes.data[k + 26] != c + 4 || ! dpMatches (bytes, k + 27, bytes.size, "\0\0\0"sv))
        return std::nullopt;
    if (k + c + 36 > bytes.size || ! dpMatches (bytes, k + 31 + c, bytes.size, "\0\0\0"sv))
        return std::nullopt;
    const auto rate = dpU16 (bytes, k + 34 + c);
    if (rate != 44100 && rate != 48000)
        return std::nullopt;
    return c;
}

// Codes count from 3000000, so a larger code is a slower tempo: 0 gives 120, 1000000 gives 90 and
// -1000000 gives 180. The caller rules out a divisor of zero or less.
double curveTempo (std::int64_t code)
{
    return std::round (360000000.0 / (double) (code + 3000000) * 100.0) / 100.0;
}

/** The c bytes of a tempo curve from s; none when they do not read. */
std::optional<std::vector<DpTempoPoint>> readTempoCurve (const DpBytes& bytes, std::size_t s, std::size_t c)
{
    if (c == 0)
        return std::vector<DpTempoPoint> { { 0.0, 120.0 } };
    const auto end = s + c;
    // The first step has to be a single zero byte followed by a byte with its high bit set, which
    // puts the first point at time 0.
    if (c < 2 || bytes.data[s] != 0x00 || (bytes.data[s + 1] & 0x80) == 0)
        return std::nullopt;

    std::vector<DpTempoPoint> points;
    std::uint64_t time = 0;
    std::int64_t code = 0;
    std::size_t pos = s;
    while (pos < end)
    {
        std::uint64_t step = 0;
        int stepBytes = 0;
        // A step is made of up to six seven-bit groups, high group first. The first byte with its
        // high bit set ends it and already belongs to the tempo change, so it stays unread here.
        while (pos < end && (bytes.data[pos] & 0x80) == 0)
        {
            if (stepBytes == 6)
                return std::nullopt;
            step = (step << 7) | bytes.data[pos++];
            ++stepBytes;
        }
        if (stepBytes == 0 || pos >= end)
            return std::nullopt;

        // The first byte of a change holds the sign in bit 0x40 and six bits of magnitude; up to
        // three seven-bit groups follow, then a last byte with its high bit set. BD 04 C0 gives 61
        // * 16384 + 4 * 128 + 64 = 1000000, which is 90 BPM at the first point.
        const auto lead = bytes.data[pos++];
        const bool negative = (lead & 0x40) != 0;
        std::int64_t magnitude = lead & 0x3F;
        int middle = 0;
        while (pos < end && (bytes.data[pos] & 0x80) == 0)
        {
            if (middle == 3)
                return std::nullopt;
            magnitude = (magnitude << 7) | bytes.data[pos++];
            ++middle;
        }
        if (pos >= end)
            return std::nullopt;
        magnitude = (magnitude << 7) | (bytes.data[pos++] & 0x7F);
        const auto change = negative ? -magnitude : magnitude;

        if (step > (std::uint64_t) std::numeric_limits<std::int64_t>::max() - time)
            return std::nullopt;
        time += step;
        code = points.empty() ? change : code + change;
        if (code + 3000000 <= 0)
            return std::nullopt;
        const auto tempo = curveTempo (code);
        if (! std::isfinite (tempo) || tempo < 20.0 || tempo > 999.0)
            return std::nullopt;
        if (! points.empty() && ! ((double) time > points.back().time))
            return std::nullopt;
        points.push_back ({ (double) time, tempo });
    }
    return points;
}

/** The tempo of one header at k with a curve of c bytes; none when it does not read. */
std::optional<std::vector<DpTempoPoint>> headerTempo (const DpBytes& bytes, std::size_t k, std::size_t c)
{
    // The tempo descriptor lies in front of the header, from k - 77 on, so a header nearer to the
    // file start has no room for one.
    if (k < 77 || bytes.data[k - 75] != 0x04 || ! dpMatches (bytes, k - 73, bytes.size, "\0\0"sv))
        return std::nullopt;
    const auto mode = bytes.data[k - 74];
    if (mode == 1)
    {
        // Mode 1 stores hundredths, 12050 for 120.5 BPM, and leaves the header's curve unread.
        const auto fixed = dpU16 (bytes, k - 77) / 100.0;
        if (fixed < 20.0 || fixed > 999.0)
            return std::nullopt;
        return std::vector<DpTempoPoint> { { 0.0, fixed } };
    }
    if (mode != 0)
        return std::nullopt;
    return readTempoCurve (bytes, k + 31, c);
}

bool sameTempo (const std::vector<DpTempoPoint>& a, const std::vector<DpTempoPoint>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].time != b[i].time || a[i].bpm != b[i].bpm)
            return false;
    return true;
}

bool isDenominator (std::uint32_t value)
{
    return value == 1 || value == 2 || value == 4 || value == 8 || value == 16 || value == 32;
}
} // namespace

// Headers are collected first because a range ends where the next header's name begins. When the
// budget runs out, the headers found so far still become tracks.
std::vector<DpTrackSpan> findDpTracks (const DpBytes& bytes, DpWorkBudget& budget)
{
    std::vector<TrackHeader> headers;
    if (bytes.size < 32)
        return {};
    for (std::size_t m = 4; m + 28 <= bytes.size; ++m)
    {
        if (! budget.spend())
            break;
        if (bytes.data[m] != 0x00 || bytes.data[m + 1] != 0x11)
            continue;
        if (auto header = trackHeaderAt (bytes, m); header && budget.keep())
            headers.push_back (std::move (*header));
    }

    std::vector<DpTrackSpan> tracks;
    for (std::size_t i = 0; i < headers.size(); ++i)
    {
        DpTrackSpan span;
        span.name = std::move (headers[i].name);
        span.contentStart = headers[i].offset + 28;
        // A header found inside the unexamined bytes of this one would end the
        // range before it starts.
        span.contentEnd = i + 1 < headers.size() ? std::max (span.contentStart, headers[i + 1].nameByte) : bytes.size;
        tracks.push_back (std::move (span));
    }
    return tracks;
}

// The length field lies in the four bytes before the marker, hence the start at rangeStart + 4. A
// block that fails a check or runs out of budget adds no notes and is counted; the notes of
// earlier blocks stay.
DpNoteBlocks readDpNoteBlocks (const DpBytes& bytes, std::size_t rangeStart, std::size_t rangeEnd,
                               DpWorkBudget& budget)
{
    DpNoteBlocks result;
    rangeEnd = std::min (rangeEnd, bytes.size);
    for (std::size_t m = rangeStart + 4; m + 18 <= rangeEnd;)
    {
        if (! budget.spend())
            break;
        if (! dpMatches (bytes, m, rangeEnd, noteBlockMarker))
        {
            ++m;
            continue;
        }
        const std::uint64_t length = dpU32 (bytes, m - 4);
        const auto events = m + 18;
        std::optional<DpNoteBlocks> block;
        if (length <= rangeEnd - events)
            block = readNoteEvents (bytes, events, events + (std::size_t) length, budget);
        if (! block)
        {
            ++result.unreadableBlocks;
            // Only the marker is skipped, so a further marker inside the supposed block can still
            // be found.
            m += 18;
            continue;
        }
        result.notes.insert (result.notes.end(), block->notes.begin(), block->notes.end());
        result.dropped += block->dropped;
        // The next marker needs its own length field behind this block. With a marker at 100 and a
        // length of 30 the events end before 148, and the search goes on at 152.
        m = events + (std::size_t) length + 4;
    }
    return result;
}

// Two straight lines meet at 0.5, where both give 64; 1.0 gives 127. Results under 1 are raised to
// 1, so that 0 is left to mean failure.
std::uint8_t dpVelocityFromFloat (const std::uint8_t* fourBytes)
{
    const double f = ByteCursor (fourBytes, 4).f32be();
    if (! std::isfinite (f) || f < 0.0)
        return 0;
    auto r = std::round (f <= 0.5 ? f * 128.0 : f * 126.0 + 1.0);
    if (r < 1.0)
        r = 1.0;
    return r > 127.0 ? 0 : (std::uint8_t) r;
}

DpTempo readDpTempo (const DpBytes& bytes, DpWorkBudget& budget)
{
    DpTempo tempo;
    int headers = 0;
    for (std::size_t k = 0; k + 25 <= bytes.size; ++k)
    {
        // An interrupted scan gives no tempo at all, because a header further on might have
        // disagreed.
        if (! budget.spend())
            return {};
        if (bytes.data[k] != 0x00 || bytes.data[k + 1] != 0x06)
            continue;
        const auto c = settingsHeaderAt (bytes, k);
        if (! c)
            continue;
        auto points = headerTempo (bytes, k, *c);
        if (! points)
            return {};
        if (headers == 0)
        {
            tempo.points = std::move (*points);
            tempo.meterOffset = k + *c + 36;
        }
        else if (! sameTempo (tempo.points, *points))
            return {};
        ++headers;
    }
    if (headers == 0)
        return {};
    tempo.ok = true;
    // Several agreeing headers settle the tempo but not which meter map applies.
    tempo.meterUsable = headers == 1;
    return tempo;
}

DpMeterMap readDpMeterMap (const DpBytes& bytes, std::size_t p)
{
    if (p > bytes.size || bytes.size - p < 12)
        return {};
    // The length is 22 plus 15 for each meter change: 52 means two changes, at p + 24 and p + 39,
    // and a marker list at p + 63.
    const std::size_t length = bytes.data[p + 5];
    if (! dpMatches (bytes, p, bytes.size, "\0\0\0\0\x40"sv) || length < 22 || (length - 22) % 15 != 0
        || bytes.data[p + 6] != 0x40 || bytes.data[p + 7] != length - 3
        || ! dpMatches (bytes, p + 8, bytes.size, "\0\0\0"sv))
        return {};
    const auto count = (length - 22) / 15;
    if (count > 15 || p + 4 + 15 * count + 36 > bytes.size)
        return {};
    // The first meter has to be 4/4 at time 0; a map that starts otherwise is refused.
    if (! dpMatches (bytes, p + 12, bytes.size, "\0\x04\0\x04\0\0\0\0\0"sv))
        return {};

    DpMeterMap map;
    map.points.push_back ({ 0.0, 4, 4 });
    int sequence = 1;
    for (std::size_t i = 0; i < count; ++i)
    {
        const auto e = p + 24 + 15 * i;
        const auto numerator = dpU16 (bytes, e + 3);
        const auto denominator = dpU16 (bytes, e + 5);
        const auto time = dpU16 (bytes, e + 9);
        // Times must rise strictly, and so must the last byte of each change, which may skip
        // values. One bad change discards the whole map.
        if (! dpMatches (bytes, e, bytes.size, "\x01\0\x04"sv) || numerator == 0 || ! isDenominator (denominator)
            || ! dpMatches (bytes, e + 7, bytes.size, "\0\0"sv) || ! ((double) time > map.points.back().time)
            || ! dpMatches (bytes, e + 11, bytes.size, "\0\0\0"sv) || bytes.data[e + 14] <= sequence)
            return {};
        sequence = bytes.data[e + 14];
        map.points.push_back ({ (double) time, numerator, denominator });
    }
    // Leaves 14 bytes from markerOffset on, the least that readDpMarkers accepts.
    if (p + length + 25 > bytes.size)
        return {};
    map.ok = true;
    map.markerOffset = p + length + 11;
    return map;
}

std::vector<DpMarker> readDpMarkers (const DpBytes& bytes, std::size_t p)
{
    if (p > bytes.size || bytes.size - p < 14 || ! dpMatches (bytes, p, bytes.size, "\x20\0\x01\0\0\0\xD7"sv))
        return {};
    const auto count = dpU32 (bytes, p + 7);
    if (count < 1 || count > 256)
        return {};

    std::vector<DpMarker> markers;
    int sequence = 0;
    std::size_t e = p + 14;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        if (e >= bytes.size || bytes.data[e] < 0x20)
            return {};
        // An entry's first byte is its size less 4, so 32 makes an entry of 36 bytes.
        const auto end = e + 4 + bytes.data[e];
        if (end > bytes.size)
            return {};
        std::size_t pos = e + 1;
        double time = 0.0;
        if (! readDpPackedNumber (bytes.data, end, pos, time) || time < 0.0 || time > 1000000000.0 || pos >= end)
            return {};
        const std::size_t nameLength = bytes.data[pos];
        // Behind the name there must be room for 12 fixed bytes and one number byte that rises
        // from marker to marker. Further bytes up to the entry's end are passed over.
        if (nameLength < 1 || nameLength > 63 || end - pos - 1 < nameLength + 13)
            return {};
        const auto name = pos + 1;
        const auto trailer = name + nameLength;
        if (! dpMatches (bytes, trailer, end, "\0\x02\0\0\0\0\0\0\x01\0\0\0"sv) || bytes.data[trailer + 12] <= sequence)
            return {};
        if (! markers.empty() && ! (time > markers.back().time))
            return {};
        sequence = bytes.data[trailer + 12];
        markers.push_back ({ time, macRomanToUtf8 (bytes.data + name, nameLength) });
        e = end;
    }
    return markers;
}

} // namespace sarnik
