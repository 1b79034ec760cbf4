#include "Core/Analysis/Music/KeyDetection.h"

#include "Core/Analysis/Music/NameWords.h"
#include "Core/Analysis/Music/WideUnsigned.h"
#include "Core/Formats/NumberText.h"

#include <cmath>
#include <utility>

namespace sarnik
{
namespace
{
constexpr const char* noteNames[12] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

constexpr std::uint64_t largestTotal = (std::uint64_t (1) << 53) - 1;

constexpr std::int32_t bestScore = 10000;

/** The largest profile value the stack arithmetic takes; the two key profiles stay far below. */
constexpr std::int32_t largestWideProfileValue = 1000;

/** True when the weights, their total and the profile keep every value of the
    stack arithmetic below 2^256, with the bounds shown in wideScoreKey. */
bool fitsWideArithmetic (const std::array<std::uint64_t, 12>& weights, const std::array<std::int32_t, 12>& profile,
                         std::uint64_t total)
{
    if (total > largestTotal)
        return false;

    // Each weight is at most the total here, so the sum cannot wrap.
    std::uint64_t sum = 0;
    for (const auto w : weights)
    {
        if (w > total)
            return false;
        sum += w;
    }
    if (sum != total)
        return false;

    for (const auto p : profile)
        if (p < 0 || p > largestWideProfileValue)
            return false;

    return true;
}

WideUnsigned wide (std::uint64_t value)
{
    return WideUnsigned::fromUint64 (value);
}

#if defined(__SIZEOF_INT128__)
__extension__ typedef unsigned __int128 Narrow;

/** Up to this total every value of the score fits 128 bits (the bounds are shown at
    wideScoreKey), which is many times quicker than the stack arithmetic and exact
    as well; a clip's notes almost always stay below it. */
constexpr std::uint64_t largestNarrowTotal = (std::uint64_t (1) << 32) - 1;
#endif

/** The parts of the score that depend on the weights alone, worked out once for all 24 keys. */
struct WideWeightTerms
{
    /** A - B; zero when all weights are equal. */
    WideUnsigned spread;
    bool allEqual = false;
#if defined(__SIZEOF_INT128__)
    /** Set when the total is at most largestNarrowTotal: then narrowSpread holds A - B and spread is unused. */
    bool narrow = false;
    Narrow narrowSpread = 0;
#endif
};

WideWeightTerms wideWeightTerms (const std::array<std::uint64_t, 12>& weights, std::uint64_t total)
{
#if defined(__SIZEOF_INT128__)
    if (total <= largestNarrowTotal)
    {
        Narrow sumOfSquares = 0;
        for (const auto w : weights)
            sumOfSquares += (Narrow) w * w;

        const Narrow a = sumOfSquares * 12;
        const Narrow b = (Narrow) total * total;

        WideWeightTerms terms;
        terms.narrow = true;
        terms.allEqual = a == b;
        terms.narrowSpread = a - b;
        return terms;
    }
#endif

    WideUnsigned sumOfSquares;
    for (const auto w : weights)
        sumOfSquares = WideUnsigned::add (sumOfSquares, WideUnsigned::multiply (wide (w), w));

    const auto a = WideUnsigned::multiply (sumOfSquares, 12);
    const auto b = WideUnsigned::multiply (wide (total), total);

    WideWeightTerms terms;
    terms.allEqual = WideUnsigned::compare (a, b) == 0;
    terms.spread = WideUnsigned::subtract (a, b);
    return terms;
}

/** The parts of the score that depend on the weights and the profile but not
    on the tonic, worked out once for the 12 keys of a profile. */
struct WideProfileTerms
{
    std::uint64_t profileSum = 0;
    /** (A - B) (D - E). */
    WideUnsigned spread;
    long double spreadEstimate = 0.0L;
    bool spreadIsZero = true;
#if defined(__SIZEOF_INT128__)
    /** (A - B) (D - E) when the weight terms are narrow, and about as a double. */
    Narrow narrowSpread = 0;
    double narrowSpreadEstimate = 0.0;
#endif
};

WideProfileTerms wideProfileTerms (const WideWeightTerms& terms, const std::array<std::int32_t, 12>& profile)
{
    std::uint64_t profileSquares = 0;
    std::uint64_t profileSum = 0;
    for (const auto p : profile)
    {
        profileSquares += (std::uint64_t) p * (std::uint64_t) p;
        profileSum += (std::uint64_t) p;
    }

    const auto profileSpread = 12 * profileSquares - profileSum * profileSum;

    WideProfileTerms result;
    result.profileSum = profileSum;

#if defined(__SIZEOF_INT128__)
    if (terms.narrow)
    {
        result.narrowSpread = terms.narrowSpread * profileSpread;
        result.spreadIsZero = result.narrowSpread == 0;
        result.narrowSpreadEstimate = (double) result.narrowSpread;
        return result;
    }
#endif

    result.spread = WideUnsigned::multiply (terms.spread, profileSpread);
    result.spreadIsZero = result.spread.isZero();
    result.spreadEstimate = result.spread.approximate();
    return result;
}

/** The largest m of 0..10000 for which atLeast (m) holds, atLeast being true up to
    some m and false beyond it. A search where lo always passes and hi never (or lies
    beyond the range); a floating-point guess (), asked for only when the spread is
    not zero, first narrows it to its answer in two exact tests, and a wrong guess
    only costs the steps of the plain search. */
template <typename AtLeast, typename Guess>
std::int32_t largestPassingScore (AtLeast&& atLeast, bool spreadIsZero, Guess&& guessOf)
{
    std::int32_t lo = 0;
    std::int32_t hi = bestScore + 1;

    if (spreadIsZero)
    {
        lo = bestScore;
    }
    else
    {
        const std::int32_t guess = guessOf();

        if (guess > lo && guess < hi)
        {
            if (atLeast (guess))
                lo = guess;
            else
                hi = guess;
        }
        if (lo + 1 < hi && lo == guess)
        {
            if (atLeast (lo + 1))
                lo = lo + 1;
            else
                hi = lo + 1;
        }
    }

    while (hi - lo > 1)
    {
        const auto mid = lo + (hi - lo) / 2;
        if (atLeast (mid))
            lo = mid;
        else
            hi = mid;
    }

    return lo;
}

/** scoreKey for weights and profiles that fitsWideArithmetic accepts. With
    A = 12 x (sum of squared weights), B = W^2, D = 12 x (sum of squared profile
    values), E = P^2, S = 12 x (sum of weight x profile value) and Q = W x P
    (W the total, P the profile's sum), the score is the largest m of 0..10000
    with (m / 10000)^2 <= r^2, that is
        m2 (A - B) (D - E) <= 10^8 (S - Q)^2,
    with the sign of S - Q; A >= B and D >= E hold because
    12 x (sum of squares) - (sum)^2 is the sum of the squared differences of all
    pairs. With W < 2^53 and profile values up to 1000 (P <= 12000):
        A - B < 12 x 2^106 < 2^110, D - E <= 12^2 x 10^6 < 2^28, so m2 (A - B) (D - E) < 2^27 x 2^138 = 2^165;
        S, Q < 12 x 1000 x 2^53 < 2^67, so 10^8 (S - Q)^2 < 2^27 x 2^134 = 2^161;
    far below 2^256, so nothing wraps and every decision is the exact one. */
std::optional<std::int32_t> wideScoreKey (const std::array<std::uint64_t, 12>& weights, const WideWeightTerms& terms,
                                          const WideProfileTerms& profileTerms,
                                          const std::array<std::int32_t, 12>& profile, int tonic, std::uint64_t total)
{
    if (terms.allEqual)
        return std::nullopt;

    const auto profileSum = profileTerms.profileSum;
    const auto& spread = profileTerms.spread;

    // Every term is at most 1000 x total < 2^63.
    const int turn = ((tonic % 12) + 12) % 12;
    std::uint64_t cross = 0;
    for (int i = 0; i < 12; ++i)
    {
        const auto step = (std::size_t) ((i - turn + 12) % 12);
        cross += weights[(std::size_t) i] * (std::uint64_t) profile[step];
    }

#if defined(__SIZEOF_INT128__)
    if (terms.narrow)
    {
        // With W <= 2^32 - 1: A - B < 12 x 2^64 < 2^68, so m2 (A - B) (D - E) < 2^27 x 2^96 = 2^123;
        // S, Q < 12 x 1000 x 2^32 < 2^46, so 10^8 (S - Q)^2 < 2^27 x 2^92 = 2^119.
        const Narrow s = (Narrow) cross * 12;
        const Narrow q = (Narrow) total * profileSum;
        const bool negative = s < q;
        const Narrow gap = negative ? q - s : s - q;
        const Narrow scaledGapSquare = gap * gap * 100000000u;
        const auto narrowSpread = profileTerms.narrowSpread;

        // The guess in double, from the gap (below 2^46, so it fits 64 bits): a truncation of a
        // non-negative double is its floor, without the rounding-mode switches of a long double
        // floor, which cost more than the search.
        const auto score = largestPassingScore (
            [&] (std::int32_t m) { return narrowSpread * (std::uint64_t) m * (std::uint64_t) m <= scaledGapSquare; },
            profileTerms.spreadIsZero,
            [&]
            {
                const auto g = (double) (std::uint64_t) gap;
                const auto root = std::sqrt (g * g * 1e8 / profileTerms.narrowSpreadEstimate);
                return root >= (double) bestScore ? bestScore : (std::int32_t) root;
            });
        return negative ? -score : score;
    }
#endif

    const auto s = WideUnsigned::multiply (wide (cross), 12);
    const auto q = WideUnsigned::multiply (wide (total), profileSum);
    const bool negative = WideUnsigned::compare (s, q) < 0;
    const auto gap = negative ? WideUnsigned::subtract (q, s) : WideUnsigned::subtract (s, q);
    const auto scaledGapSquare = WideUnsigned::multiply (WideUnsigned::multiply (gap, gap), 100000000);

    const auto score = largestPassingScore (
        [&] (std::int32_t m)
        {
            const auto m2 = (std::uint64_t) m * (std::uint64_t) m;
            return WideUnsigned::compare (WideUnsigned::multiply (spread, m2), scaledGapSquare) <= 0;
        },
        profileTerms.spreadIsZero,
        [&]
        {
            const auto root = std::floor (std::sqrt (scaledGapSquare.approximate() / profileTerms.spreadEstimate));
            return root >= (long double) bestScore ? bestScore : (std::int32_t) root;
        });
    return negative ? -score : score;
}

} // namespace

std::optional<std::int32_t> scoreKey (const std::array<std::uint64_t, 12>& weights,
                                      const std::array<std::int32_t, 12>& profile, int tonic, std::uint64_t total)
{
    if (! fitsWideArithmetic (weights, profile, total))
        return std::nullopt;

    const auto terms = wideWeightTerms (weights, total);
    return wideScoreKey (weights, terms, wideProfileTerms (terms, profile), profile, tonic, total);
}

bool isDrumChannelNote (const SoundingNote& note)
{
    return note.channel.has_value() && *note.channel == 9;
}

KeyTally tallyKeyWeights (const std::vector<SoundingNote>& notes)
{
    KeyTally tally;

    for (const auto& note : notes)
    {
        if (note.key < 0 || note.key > 127 || note.duration < 0 || (note.channel.has_value() && *note.channel < 0))
        {
            tally.failed = true;
            return tally;
        }

        if (note.duration == 0)
            continue;

        const auto duration = (std::uint64_t) note.duration;
        if (duration > largestTotal - tally.total)
        {
            tally.failed = true;
            return tally;
        }

        tally.total += duration;
        tally.weights[(std::size_t) (note.key % 12)] += duration;
        ++tally.counted;
        if (isDrumChannelNote (note))
            ++tally.onDrumChannel;
    }

    return tally;
}

void joinKeyTally (KeyTally& into, const KeyTally& next)
{
    if (into.failed)
        return;

    // The running total only grows, so it passes the limit somewhere in the
    // joined notes exactly when the joined total does.
    if (next.failed || next.total > largestTotal - into.total)
    {
        into.failed = true;
        return;
    }

    for (std::size_t i = 0; i < 12; ++i)
        into.weights[i] += next.weights[i];

    into.total += next.total;
    into.counted += next.counted;
    into.onDrumChannel += next.onDrumChannel;
}

namespace
{
/** The key that the tally gives, `drumNames` saying whether the clip's names
    hold a drum word; `scores` receives the scores of all 24 keys when a key
    is chosen. */
KnownText chooseKey (const KeyTally& tally, bool drumNames, std::array<std::int32_t, 24>& scores)
{
    if (tally.failed)
        return KnownText::unknown ("fehler");

    const auto& weights = tally.weights;
    const auto total = tally.total;

    if (total == 0)
        return KnownText::unknown ("keine_noten");

    if (drumNames || tally.onDrumChannel == tally.counted)
        return KnownText::unknown ("ungeeignet");

    // A tally's weights add up to its total below 2^53, so they always fit; a
    // tally that did not could not be weighed.
    if (! fitsWideArithmetic (weights, majorKeyProfile, total) || ! fitsWideArithmetic (weights, minorKeyProfile, total))
        return KnownText::unknown ("fehler");

    const auto terms = wideWeightTerms (weights, total);

    std::size_t next = 0;
    for (const auto* profile : { &majorKeyProfile, &minorKeyProfile })
    {
        const auto profileTerms = wideProfileTerms (terms, *profile);

        for (int tonic = 0; tonic < 12; ++tonic)
        {
            const auto score = wideScoreKey (weights, terms, profileTerms, *profile, tonic, total);
            if (! score.has_value())
                return KnownText::unknown ("mehrdeutig");
            scores[next++] = *score;
        }
    }

    std::size_t best = 0;
    for (std::size_t i = 1; i < scores.size(); ++i)
        if (scores[i] > scores[best])
            best = i;

    return KnownText::of (keyName ({ (std::int32_t) (best % 12), best > 11 }), ValueOrigin::computed);
}
} // namespace

KeyResult keyOfTally (const KeyTally& tally, const std::vector<std::optional<std::string>>& names)
{
    // The names are only looked at when the notes leave a key to refuse.
    const bool drumNames = ! tally.failed && tally.total != 0 && hasDrumWord (names);

    KeyResult result;
    std::array<std::int32_t, 24> scores {};
    result.key = chooseKey (tally, drumNames, scores);

    if (tally.failed)
        return result;

    result.weights.assign (tally.weights.begin(), tally.weights.end());
    if (result.key.known)
        result.scores.assign (scores.begin(), scores.end());
    return result;
}

KnownText keyTextOfTally (const KeyTally& tally, bool drumNames)
{
    std::array<std::int32_t, 24> scores {};
    return chooseKey (tally, drumNames, scores);
}

namespace
{
/** detectKey over the lists one after the other, as if they were joined. */
KeyResult detectKeyOfLists (const std::vector<const std::vector<SoundingNote>*>& lists,
                            const std::vector<std::optional<std::string>>& names)
{
    KeyTally tally;
    for (const auto* list : lists)
    {
        joinKeyTally (tally, tallyKeyWeights (*list));
        if (tally.failed)
            break;
    }

    return keyOfTally (tally, names);
}
} // namespace

KeyResult detectKey (const std::vector<SoundingNote>& notes, const std::vector<std::optional<std::string>>& names)
{
    return detectKeyOfLists ({ &notes }, names);
}

KeyResult songKey (const std::vector<std::vector<SoundingNote>>& noteLists)
{
    std::vector<const std::vector<SoundingNote>*> lists;
    lists.reserve (noteLists.size());
    for (const auto& list : noteLists)
        lists.push_back (&list);

    return detectKeyOfLists (lists, {});
}

KeyResult songKeyOfLists (const std::vector<const std::vector<SoundingNote>*>& noteLists)
{
    return detectKeyOfLists (noteLists, {});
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
        if (sounding < duration)
            ++soundingWraps;

        if (! isPitchInKey (note.key % 12, key->tonic, key->minor))
        {
            outside += duration;
            if (outside < duration)
                ++outsideWraps;
        }
    }

    if (sounding == 0 && soundingWraps == 0)
        return false;

    // Below 2^64 x 2^64 x 100 < 2^135: far inside the wide arithmetic.
    const auto wrap = WideUnsigned::multiply (wide (std::uint64_t (1) << 32), std::uint64_t (1) << 32);
    const auto exact = [&wrap] (std::uint64_t low, std::uint64_t wraps)
    { return WideUnsigned::add (WideUnsigned::multiply (wrap, wraps), wide (low)); };

    const auto fivePerCentOfAll = WideUnsigned::multiply (exact (sounding, soundingWraps), 5);
    const auto outsideInPerCent = WideUnsigned::multiply (exact (outside, outsideWraps), 100);
    return WideUnsigned::compare (fivePerCentOfAll, outsideInPerCent) >= 0;
}

bool isPitchInKey (int pitch, int tonic, bool minor) noexcept
{
    // Natural minor plus the major seventh, so harmonic-minor leading notes fit.
    static constexpr bool majorSteps[12] = { true, false, true, false, true, true, false, true, false, true, false, true };
    static constexpr bool minorSteps[12] = { true, false, true, true, false, true, false, true, true, false, true, true };

    // Wide arithmetic so that no pair of ints can overflow; % keeps the dividend's sign.
    const auto step = ((std::int64_t) pitch - tonic + 12) % 12;
    if (step < 0 || step > 11)
        return false;

    return minor ? minorSteps[step] : majorSteps[step];
}

} // namespace sarnik
