/*
 * Derives facts from a list of notes: a count, a pitch range, the keys that fit, and a canonical
 * text with its hash. Each result is either known with a computed origin or unknown with a short
 * reason code. Notes of length zero are checked like the others but do not sound, so they add
 * nothing. One malformed note spoils the whole result instead of being skipped.
 */
#include "Core/Analysis/NoteFacts.h"

#include "Core/Document/NumberText.h"

#include <algorithm>
#include <charconv>
#include <tuple>

namespace sarnik
{
namespace
{
constexpr std::uint64_t largestTotal = (std::uint64_t (1) << 53) - 1;

KnownPitchRange pitchRangeRefused (std::string reason)
{
    KnownPitchRange range;
    range.reason = std::move (reason);
    return range;
}
} // namespace

// An empty list, or one with only zero-length notes, gives a known 0, whereas the pitch range is
// unknown in that case.
KnownInteger countSoundingNotes (const std::vector<SoundingNote>& notes)
{
    std::int64_t count = 0;
    for (const auto& note : notes)
    {
        if (note.duration < 0)
            return KnownInteger::unknown ("fehler");
        if (note.duration > 0)
            ++count;
    }
    return KnownInteger::of (count, ValueOrigin::computed);
}

KnownPitchRange notePitchRange (const std::vector<SoundingNote>& notes)
{
    std::optional<std::int32_t> low, high;
    for (const auto& note : notes)
    {
        if (note.duration < 0 || note.key < 0 || note.key > 127)
            return pitchRangeRefused ("fehler");
        if (note.duration == 0)
            continue;

        // The first sounding note stands in for the missing bound, so it sets both low and high.
        low = std::min (low.value_or (note.key), note.key);
        high = std::max (high.value_or (note.key), note.key);
    }

    if (! low.has_value())
        return pitchRangeRefused ("keine_noten");

    KnownPitchRange range;
    range.known = true;
    range.low = *low;
    range.high = *high;
    range.origin = originCode (ValueOrigin::computed);
    return range;
}

// Sums the sounding time per pitch class and tests it against 12 major and 12 minor keys. Unlike
// the other facts, this one needs a channel from 0 to 15 on every note.
KnownInteger keyFitsFromNotes (const std::vector<SoundingNote>& notes,
                               const std::vector<std::optional<std::string>>& names)
{
    std::uint64_t bins[12] = {};
    std::uint64_t total = 0;
    bool drumNoteSeen = false;

    for (const auto& note : notes)
    {
        if (note.key < 0 || note.key > 127 || note.duration < 0 || ! note.channel.has_value() || *note.channel < 0
            || *note.channel > 15)
            return KnownInteger::unknown ("fehler");

        if (note.duration == 0)
            continue;

        // Channels count from zero, so 9 is MIDI channel 10, the General MIDI drum channel, whose
        // keys choose instruments and not pitches.
        if (*note.channel == 9)
        {
            drumNoteSeen = true;
            continue;
        }

        const auto duration = (std::uint64_t) note.duration;
        // Comparing with the room that is left avoids an addition that could wrap around.
        if (duration > largestTotal - total)
            return KnownInteger::unknown ("fehler");

        bins[note.key % 12] += duration;
        total += duration;
    }

    // Comes after the loop, so a malformed note is reported ahead of an unsuitable name.
    if (hasDrumWord (names))
        return KnownInteger::unknown ("ungeeignet");

    if (total == 0)
        return KnownInteger::unknown (drumNoteSeen ? "ungeeignet" : "keine_noten");

    // Bits 0 to 11 are the major keys and 12 to 23 the minor ones, set when at most 5 percent of
    // the time lies outside the key. Bits 24 to 47 repeat that order for keys with nothing
    // outside. With a total of 1000, an outside time of 50 still passes (5000 <= 5000) and 51 does
    // not.
    std::uint64_t mask = 0;
    for (int index = 0; index < 24; ++index)
    {
        const int tonic = index % 12;
        const bool minor = index > 11;

        std::uint64_t outside = 0;
        for (int pitchClass = 0; pitchClass < 12; ++pitchClass)
            if (! isPitchInKey (pitchClass, tonic, minor))
                outside += bins[pitchClass];

        // Both sides stay below 2^60: the total is at most 2^53 - 1.
        if (outside * 100 <= total * 5)
            mask |= std::uint64_t (1) << index;
        if (outside == 0)
            mask |= std::uint64_t (1) << (24 + index);
    }

    return KnownInteger::of ((std::int64_t) mask, ValueOrigin::computed);
}

// One note at time 0, key 60, length 480 in a clip of 1920 gives "L1920;0:60:480". Velocity and
// channel are not part of the text.
KnownText canonicalNoteText (std::int64_t clipLength, const std::vector<SoundingNote>& notes)
{
    if (clipLength < 0)
        return KnownText::unknown ("fehler");

    std::vector<std::tuple<std::int64_t, std::int32_t, std::int64_t>> triples;
    triples.reserve (notes.size());

    for (const auto& note : notes)
    {
        if (note.time < 0 || note.key < 0 || note.key > 127 || note.duration < 0)
            return KnownText::unknown ("fehler");
        if (note.duration > 0)
            triples.emplace_back (note.time, note.key, note.duration);
    }

    if (triples.empty())
        return KnownText::unknown ("keine_noten");

    // Orders by time, then key, then duration, so the same notes in another order give the same
    // text.
    std::sort (triples.begin(), triples.end());

    // Written straight into one buffer: a clip may hold many thousands of notes.
    std::string text;
    text.reserve (24 + triples.size() * 16);

    const auto appendNumber = [&text] (std::int64_t value)
    {
        // The longest 64-bit value takes 20 characters with its sign, so the conversion cannot run
        // out of room.
        char digits[24];
        const auto written = std::to_chars (digits, digits + sizeof digits, value);
        text.append (digits, written.ptr);
    };

    text += 'L';
    appendNumber (clipLength);
    for (const auto& [time, key, duration] : triples)
    {
        text += ';';
        appendNumber (time);
        text += ':';
        appendNumber (key);
        text += ':';
        appendNumber (duration);
    }

    return KnownText::of (std::move (text), ValueOrigin::computed);
}

// Equal clip length and equal sounding notes give equal fingerprints; an unknown text passes its
// reason on.
KnownText noteFingerprint (std::int64_t clipLength, const std::vector<SoundingNote>& notes)
{
    auto text = canonicalNoteText (clipLength, notes);
    if (! text.known)
        return KnownText::unknown (std::move (text.reason));

    return KnownText::of ("fa1-" + fnv1a64Hex (text.value), ValueOrigin::computed);
}

std::string fnv1a64Hex (std::string_view bytes)
{
    // FNV-1a: xor the byte first, then multiply, with the product wrapping modulo 2^64. Empty
    // input leaves the start value, cbf29ce484222325. Changing any of this changes every
    // fingerprint.
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : bytes)
    {
        hash ^= (unsigned char) c;
        hash *= 1099511628211ull;
    }

    static constexpr char digits[] = "0123456789abcdef";
    std::string hex (16, '0');
    // Fills from the right with the lowest four bits first, which keeps leading zeros and a fixed
    // 16 digits.
    for (int i = 15; i >= 0; --i)
    {
        hex[(std::size_t) i] = digits[hash & 0xf];
        hash >>= 4;
    }
    return hex;
}

} // namespace sarnik
