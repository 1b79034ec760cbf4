/*
 * Finds the musical key of a set of notes and turns keys into names such as "D minor" and back.
 * detectKey adds up the durations per pitch class, scoreKey correlates these twelve weights with a
 * major and a minor profile turned to each tonic, and the highest of the 24 scores names the key.
 * The comparison runs in BigUnsigned integers, so no floating point rounding can tip it. songKey
 * passes several note lists to detectKey as one; notesFitKey instead measures how much playing
 * time falls outside a named key. Notes that allow no key give a KeyResult with an unknown key and
 * its reason.
 */
#include "Core/Analysis/KeyDetection.h"

#include "Core/Analysis/BigUnsigned.h"
#include "Core/Document/NumberText.h"

#include <utility>

namespace sarnik
{
namespace
{
// The index is the pitch class, C being 0. Only sharps are listed, so parseKeyName refuses flats:
// "Db major" matches "D" and then fails on the rest "b major".
constexpr const char* noteNames[12] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

// Bound for the summed durations in detectKey, 2^53 - 1; it also keeps that 64-bit sum from
// wrapping.
constexpr std::uint64_t largestTotal = (std::uint64_t (1) << 53) - 1;

constexpr std::int32_t bestScore = 10000;

BigUnsigned big (std::uint64_t value)
{
    return BigUnsigned::fromUint64 (value);
}

BigUnsigned operator+ (const BigUnsigned& a, const BigUnsigned& b)
{
    return BigUnsigned::add (a, b);
}

BigUnsigned operator* (const BigUnsigned& a, const BigUnsigned& b)
{
    return BigUnsigned::multiply (a, b);
}

/** (m / 10000)^2 <= r^2, i.e. m2 (A - B) (D - E) <= 10^8 (S - Q)^2, moved around
    so that both sides are sums: there is no big subtraction. */
bool correlationAtLeast (const BigUnsigned& m2, const BigUnsigned& a, const BigUnsigned& b, const BigUnsigned& d,
                         const BigUnsigned& e, const BigUnsigned& s, const BigUnsigned& q)
{
    static const BigUnsigned scale = big (100000000);
    static const BigUnsigned twiceScale = big (200000000);

    // (A - B)(D - E) is AD + BE - AE - BD and (S - Q)^2 is S^2 + Q^2 - 2SQ, so each negative term
    // stands on the opposite side with a plus.
    const auto left = m2 * (a * d + b * e) + twiceScale * s * q;
    const auto right = m2 * (a * e + b * d) + scale * (s * s + q * q);
    return BigUnsigned::compare (left, right) <= 0;
}

KeyResult refused (std::string reason, std::vector<std::uint64_t> weights)
{
    KeyResult result;
    result.key = KnownText::unknown (std::move (reason));
    result.weights = std::move (weights);
    return result;
}
} // namespace

// Pearson correlation of the weights with the turned profile, times 10000 and cut toward zero:
// 0.87659 gives 8765 and -0.87659 gives -8765. `total` must be the sum of `weights`, and profile
// values must not be negative because they are cast to unsigned.
std::optional<std::int32_t> scoreKey (const std::array<std::uint64_t, 12>& weights,
                                      const std::array<std::int32_t, 12>& profile, int tonic, std::uint64_t total)
{
    BigUnsigned sumOfSquares;
    for (const auto w : weights)
        sumOfSquares = sumOfSquares + big (w) * big (w);

    const auto a = big (12) * sumOfSquares;
    const auto b = big (total) * big (total);
    // 12 times the sum of squares equals the squared sum only when all twelve weights are equal;
    // the correlation then has no denominator, whatever the profile.
    if (BigUnsigned::compare (a, b) == 0)
        return std::nullopt;

    std::uint64_t profileSquares = 0;
    std::uint64_t profileSum = 0;
    for (const auto p : profile)
    {
        profileSquares += (std::uint64_t) p * (std::uint64_t) p;
        profileSum += (std::uint64_t) p;
    }

    const auto d = big (12 * profileSquares);
    const auto e = big (profileSum * profileSum);

    const int turn = ((tonic % 12) + 12) % 12;
    BigUnsigned cross;
    for (int i = 0; i < 12; ++i)
    {
        // For tonic 2, pitch class 2 reads profile[0] and pitch class 0 reads profile[10].
        const auto step = (std::size_t) ((i - turn + 12) % 12);
        cross = cross + big (weights[(std::size_t) i]) * big ((std::uint64_t) profile[step]);
    }

    const auto s = big (12) * cross;
    const auto q = big (total) * big (profileSum);
    const bool negative = BigUnsigned::compare (s, q) < 0;

    // lo passes the test throughout and hi fails it: 0 passes trivially, and 10001 would mean a
    // correlation above 1. Squaring loses the sign, which `negative` puts back at the end.
    std::int32_t lo = 0;
    std::int32_t hi = bestScore + 1;
    while (hi - lo > 1)
    {
        const auto mid = lo + (hi - lo) / 2;
        if (correlationAtLeast (big ((std::uint64_t) mid * (std::uint64_t) mid), a, b, d, e, s, q))
            lo = mid;
        else
            hi = mid;
    }

    return negative ? -lo : lo;
}

KeyResult detectKey (const std::vector<SoundingNote>& notes, const std::vector<std::optional<std::string>>& names)
{
    std::array<std::uint64_t, 12> weights {};
    std::uint64_t total = 0;
    std::uint64_t counted = 0;
    std::uint64_t onDrumChannel = 0;

    for (const auto& note : notes)
    {
        if (note.key < 0 || note.key > 127 || note.duration < 0 || ! note.channel.has_value() || *note.channel < 0
            || *note.channel > 15)
            return refused ("fehler", {});

        if (note.duration == 0)
            continue;

        const auto duration = (std::uint64_t) note.duration;
        // Compared by subtraction, since total + duration could itself wrap.
        if (duration > largestTotal - total)
            return refused ("fehler", {});

        total += duration;
        weights[(std::size_t) (note.key % 12)] += duration;
        ++counted;
        if (*note.channel == 9)
            ++onDrumChannel;
    }

    std::vector<std::uint64_t> weightList (weights.begin(), weights.end());

    // Must come before the drum check: with no sounding note, onDrumChannel == counted would hold
    // as 0 == 0 and give the wrong reason.
    if (total == 0)
        return refused ("keine_noten", std::move (weightList));

    if (hasDrumWord (names) || onDrumChannel == counted)
        return refused ("ungeeignet", std::move (weightList));

    std::vector<std::int32_t> scores;
    scores.reserve (24);
    for (const auto* profile : { &majorKeyProfile, &minorKeyProfile })
    {
        for (int tonic = 0; tonic < 12; ++tonic)
        {
            const auto score = scoreKey (weights, *profile, tonic, total);
            if (! score.has_value())
                return refused ("mehrdeutig", std::move (weightList));
            scores.push_back (*score);
        }
    }

    // Indices 0 to 11 are major and 12 to 23 minor, so 14 is D minor. The strict comparison keeps
    // the first of equal scores: major before minor, then the lower tonic.
    std::size_t best = 0;
    for (std::size_t i = 1; i < scores.size(); ++i)
        if (scores[i] > scores[best])
            best = i;

    KeyResult result;
    result.key = KnownText::of (keyName ({ (std::int32_t) (best % 12), best > 11 }), ValueOrigin::computed);
    result.weights = std::move (weightList);
    result.scores = std::move (scores);
    return result;
}

KeyResult songKey (const std::vector<std::vector<SoundingNote>>& noteLists)
{
    std::size_t count = 0;
    for (const auto& list : noteLists)
        count += list.size();

    std::vector<SoundingNote> joined;
    joined.reserve (count);
    for (const auto& list : noteLists)
        joined.insert (joined.end(), list.begin(), list.end());

    return detectKey (joined, {});
}

std::string noteNameOfPitchClass (int pitchClass)
{
    if (pitchClass < 0 || pitchClass > 11)
        return {};
    return noteNames[pitchClass];
}

std::string keyName (Key key)
{
    return noteNameOfPitchClass (key.tonic) + (key.minor ? " minor" : " major");
}

std::optional<Key> parseKeyName (std::string_view text)
{
    // The sharps first, so that "C# minor" is not read as C with a rest of "# minor".
    std::optional<std::int32_t> tonic;
    std::size_t nameLength = 0;

    for (int pass = 0; pass < 2 && ! tonic.has_value(); ++pass)
    {
        const std::size_t wanted = pass == 0 ? 2 : 1;
        for (int pitchClass = 0; pitchClass < 12; ++pitchClass)
        {
            const std::string_view name (noteNames[pitchClass]);
            if (name.size() == wanted && text.starts_with (name))
            {
                tonic = pitchClass;
                nameLength = wanted;
                break;
            }
        }
    }

    if (! tonic.has_value())
        return std::nullopt;

    const auto rest = text.substr (nameLength);
    if (rest == " major")
        return Key { *tonic, false };
    if (rest == " minor")
        return Key { *tonic, true };
    return std::nullopt;
}

bool notesFitKey (const std::vector<SoundingNote>& notes, std::string_view keyText)
{
    const auto key = parseKeyName (keyText);
    if (! key.has_value())
        return false;

    // Sums of many long notes can pass 2^64: count the wraps and finish exactly.
    std::uint64_t sounding = 0, soundingWraps = 0;
    std::uint64_t outside = 0, outsideWraps = 0;

    for (const auto& note : notes)
    {
        if (note.key < 0 || note.key > 127 || note.duration <= 0)
            continue;

        const auto duration = (std::uint64_t) note.duration;
        sounding += duration;
        // An unsigned sum is smaller than its addend exactly when the addition wrapped.
        if (sounding < duration)
            ++soundingWraps;

        if (! isPitchInKey (note.key % 12, key->tonic, key->minor))
        {
            outside += duration;
            if (outside < duration)
                ++outsideWraps;
        }
    }

    // A sum of exactly 2^64 also leaves 0 here, but with one wrap counted.
    if (sounding == 0 && soundingWraps == 0)
        return false;

    static const BigUnsigned wrap = big (std::uint64_t (1) << 32) * big (std::uint64_t (1) << 32);
    const auto exact = [] (std::uint64_t low, std::uint64_t wraps) { return big (wraps) * wrap + big (low); };

    // Fits while at most 5 % of the sounding time is outside the key: of 1000 units 50 may be
    // outside, as 1000 * 5 >= 50 * 100, but 51 may not.
    const auto fivePerCentOfAll = exact (sounding, soundingWraps) * big (5);
    const auto outsideInPerCent = exact (outside, outsideWraps) * big (100);
    return BigUnsigned::compare (fivePerCentOfAll, outsideInPerCent) >= 0;
}

} // namespace sarnik
