/*
 * Reduces a clip's notes to a count, a key range, a bit mask of fitting keys and a hash. The note
 * functions answer with either a value or a reason, so a refused clip yields no half-built number.
 * The key fit sums sounding time per pitch class and then measures 24 keys against those sums. The
 * fingerprint and the readable note text come from one writer that feeds a callback, which keeps
 * the two in step.
 */
#include "Core/Analysis/Music/NoteFacts.h"

#include "Core/Analysis/Music/KeyDetection.h"
#include "Core/Analysis/Music/NameWords.h"
#include "Core/Formats/NumberText.h"

#include <algorithm>
#include <array>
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

// One negative duration refuses the whole clip, while notes of zero duration are passed over. An
// empty list is a known count of 0, not a refusal, unlike in notePitchRange.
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
        // Checked before the zero-duration skip, so a silent note with a key of 128 still refuses
        // the clip.
        if (note.duration < 0 || note.key < 0 || note.key > 127)
            return pitchRangeRefused ("fehler");
        if (note.duration == 0)
            continue;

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

namespace
{
/** keyFitsFromNotes, `drumNames()` saying whether the names hold a drum word;
    it is asked only once the notes have passed. */
template <typename DrumNames>
KnownInteger keyFitsOf (const std::vector<SoundingNote>& notes, DrumNames&& drumNames)
{
    std::uint64_t bins[12] = {};
    std::uint64_t total = 0;
    bool drumNoteSeen = false;

    for (const auto& note : notes)
    {
        // Faults outrank the other reasons: a bad note anywhere in the list gives "fehler", even
        // when it is silent or follows drum notes.
        if (note.key < 0 || note.key > 127 || note.duration < 0 || (note.channel.has_value() && *note.channel < 0))
            return KnownInteger::unknown ("fehler");

        if (note.duration == 0)
            continue;

        if (isDrumChannelNote (note))
        {
            // Drum time stays out of the sums, but the flag later tells a clip of drum notes from
            // one without sounding notes.
            drumNoteSeen = true;
            continue;
        }

        const auto duration = (std::uint64_t) note.duration;
        // total never exceeds largestTotal, so the subtraction cannot wrap below zero.
        if (duration > largestTotal - total)
            return KnownInteger::unknown ("fehler");

        bins[note.key % 12] += duration;
        total += duration;
    }

    // Comes before the empty test, so a clip with drum names and no sounding notes is "ungeeignet"
    // rather than "keine_noten".
    if (drumNames())
        return KnownInteger::unknown ("ungeeignet");

    // Without this exit an empty sum would pass both tests below for every key, as 0 <= 0, and set
    // all 48 bits.
    if (total == 0)
        return KnownInteger::unknown (drumNoteSeen ? "ungeeignet" : "keine_noten");

    // The pitch classes outside each of the 24 keys, bit i for pitch class i, worked out
    // once: every clip asks for all of them.
    static const auto outsideKey = []
    {
        // Index 0..11 is major on that tonic and 12..23 minor: index 21 gives tonic 21 % 12 = 9,
        // minor.
        std::array<unsigned, 24> masks {};
        for (int index = 0; index < 24; ++index)
            for (int pitchClass = 0; pitchClass < 12; ++pitchClass)
                if (! isPitchInKey (pitchClass, index % 12, index > 11))
                    masks[(std::size_t) index] |= 1u << pitchClass;
        return masks;
    }();

    std::uint64_t mask = 0;
    for (int index = 0; index < 24; ++index)
    {
        // With a total of 1000, an outside time of 50 gives 5000 <= 5000 and sets the bit; 51
        // gives 5100 and does not.
        std::uint64_t outside = 0;
        for (int pitchClass = 0; pitchClass < 12; ++pitchClass)
            if ((outsideKey[(std::size_t) index] & (1u << pitchClass)) != 0)
                outside += bins[pitchClass];

        // Both sides stay below 2^60: the total is at most 2^53 - 1.
        if (outside * 100 <= total * 5)
            mask |= std::uint64_t (1) << index;
        if (outside == 0)
            mask |= std::uint64_t (1) << (24 + index);
    }

    return KnownInteger::of ((std::int64_t) mask, ValueOrigin::computed);
}
} // namespace

KnownInteger keyFitsFromNotes (const std::vector<SoundingNote>& notes,
                               const std::vector<std::optional<std::string>>& names)
{
    return keyFitsOf (notes, [&names] { return hasDrumWord (names); });
}

KnownInteger keyFitsGivenDrumNames (const std::vector<SoundingNote>& notes, bool drumNames)
{
    return keyFitsOf (notes, [drumNames] { return drumNames; });
}

namespace
{
/** Hands the bytes of the canonical note text to `write` piece by piece, in
    order; the reason when there is no text, else empty. */
template <typename Write>
std::string writeCanonicalNotes (std::int64_t clipLength, const std::vector<SoundingNote>& notes, Write&& write)
{
    if (clipLength < 0)
        return "fehler";

    using Triple = std::tuple<std::int64_t, std::int32_t, std::int64_t>;

    // Equal triples are alike, so notes already in order are written as they
    // stand; only others are copied out and sorted.
    std::size_t sounding = 0;
    bool inOrder = true;
    Triple previous;

    for (const auto& note : notes)
    {
        if (note.time < 0 || note.key < 0 || note.key > 127 || note.duration < 0)
            return "fehler";
        if (note.duration == 0)
            continue;

        const Triple triple (note.time, note.key, note.duration);
        // previous holds no note until one sounding note has been seen, hence the count test.
        if (sounding > 0 && triple < previous)
            inOrder = false;
        previous = triple;
        ++sounding;
    }

    // Up to here nothing has been handed to `write`, so the caller's buffer or hash is untouched
    // on every refusal.
    if (sounding == 0)
        return "keine_noten";

    // One note's piece is written at once: ";" and three numbers of at most 20 digits.
    char piece[80];
    const auto end = piece + sizeof piece;

    // A length of 3840 with keys 64 and 60, both at time 0 for 480 ticks, comes out as
    // L3840;0:60:480;0:64:480.
    piece[0] = 'L';
    write (piece, std::to_chars (piece + 1, end, clipLength).ptr);

    const auto writeNote = [&] (const Triple& triple)
    {
        const auto& [time, key, duration] = triple;
        auto* at = piece;
        *at++ = ';';
        at = std::to_chars (at, end, time).ptr;
        *at++ = ':';
        at = std::to_chars (at, end, key).ptr;
        *at++ = ':';
        at = std::to_chars (at, end, duration).ptr;
        write (piece, at);
    };

    if (inOrder)
    {
        for (const auto& note : notes)
            if (note.duration > 0)
                writeNote (Triple (note.time, note.key, note.duration));
        return {};
    }

    // Duplicates are kept, so two identical notes give a different text from one.
    std::vector<Triple> triples;
    triples.reserve (sounding);
    for (const auto& note : notes)
        if (note.duration > 0)
            triples.emplace_back (note.time, note.key, note.duration);

    std::sort (triples.begin(), triples.end());
    for (const auto& triple : triples)
        writeNote (triple);

    return {};
}

constexpr std::uint64_t fnvOffset = 14695981039346656037ull;
constexpr std::uint64_t fnvPrime = 1099511628211ull;

/** The 16 lowercase hexadecimal digits of the hash, written after `prefix`. */
std::string hexOf (std::uint64_t hash, std::string_view prefix = {})
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex (prefix.size() + 16, '0');
    hex.replace (0, prefix.size(), prefix);
    // Fills from the last digit backwards, four bits at a time, and stops at the prefix; a small
    // hash such as 0x1a keeps its leading zeros.
    for (auto i = hex.size(); i-- > prefix.size();)
    {
        hex[i] = digits[hash & 0xf];
        hash >>= 4;
    }
    return hex;
}
} // namespace

KnownText canonicalNoteText (std::int64_t clipLength, const std::vector<SoundingNote>& notes)
{
    // Written straight into one buffer: a clip may hold many thousands of notes.
    std::string text;
    text.reserve (24 + notes.size() * 16);

    auto reason = writeCanonicalNotes (clipLength, notes,
                                       [&text] (const char* from, const char* to) { text.append (from, to); });
    if (! reason.empty())
        return KnownText::unknown (std::move (reason));

    return KnownText::of (std::move (text), ValueOrigin::computed);
}

KnownText noteFingerprint (std::int64_t clipLength, const std::vector<SoundingNote>& notes)
{
    // The text is hashed as it is written, never held.
    std::uint64_t hash = fnvOffset;
    // The hash state carries over from piece to piece, so the result equals fnv1a64Hex over the
    // whole text, however the writer cuts its pieces.
    auto reason = writeCanonicalNotes (clipLength, notes,
                                       [&hash] (const char* from, const char* to)
                                       {
                                           for (; from != to; ++from)
                                           {
                                               hash ^= (unsigned char) *from;
                                               hash *= fnvPrime;
                                           }
                                       });
    if (! reason.empty())
        return KnownText::unknown (std::move (reason));

    return KnownText::of (hexOf (hash, "fa1-"), ValueOrigin::computed);
}

std::string fnv1a64Hex (std::string_view bytes)
{
    std::uint64_t hash = fnvOffset;
    for (const char c : bytes)
    {
        // Through unsigned char, since a byte above 127 in a signed char would be sign-extended
        // and flip the upper bits of the hash. FNV-1a needs the xor before the multiplication,
        // which wraps modulo 2^64.
        hash ^= (unsigned char) c;
        hash *= fnvPrime;
    }

    return hexOf (hash);
}

} // namespace sarnik
