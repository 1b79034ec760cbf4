#include "Core/Analysis/Music/SimilarityFeatures.h"

#include "Core/Analysis/Music/MusicalTime.h"
#include "Core/Analysis/Music/SoundingNotesInOrder.h"
#include "Core/Formats/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

namespace sarnik
{
namespace
{
constexpr std::int64_t defaultBarTicks = 3840;
constexpr float constantLimit = 1e-6f;

std::string limitReason()
{
    return "mehr als " + std::to_string (maxFeatureEntries) + " Merkmale";
}

KnownClipFeatures refused (std::string reason)
{
    return KnownClipFeatures::unknown (std::move (reason));
}

/** The notes that the features read: in time order. */
using KeptNotes = SoundingNotesInOrder;

/** isChordRoot on the first `count` sorted intervals of a fixed array. */
bool isChordRootShape (const int* v, std::size_t count) noexcept
{
    const auto end = v + count;
    if (std::find (v, end, 3) != end || std::find (v, end, 4) != end)
        return true;
    if (count == 0)
        return false;
    if (v[0] == 7)
        return true;
    return count >= 2 && (v[0] == 2 || v[0] == 5) && v[1] == 7;
}

/** The chord root of one bar's pitch classes (bit p set: pitch class p starts in the bar). */
std::optional<int> barChordRoot (std::uint16_t classes) noexcept
{
    for (int w = 0; w < 12; ++w)
    {
        if ((classes & (1u << w)) == 0)
            continue;

        // Collected in rising order of (p - w + 12) % 12, so already sorted:
        // first the classes above w, then those below it.
        int intervals[11];
        std::size_t count = 0;
        for (int p = w + 1; p < 12; ++p)
            if ((classes & (1u << p)) != 0)
                intervals[count++] = p - w;
        for (int p = 0; p < w; ++p)
            if ((classes & (1u << p)) != 0)
                intervals[count++] = p - w + 12;

        // A single pitch class gives no intervals and so no chord.
        if (count == 0)
            return std::nullopt;

        if (isChordRootShape (intervals, count))
            return w;
    }

    return std::nullopt;
}

/** The chord sequence from the pitch classes started in each bar. The notes
    come sorted by time and never start before 0, so each bar's notes follow
    one another and the bars come in rising order. */
std::vector<std::int8_t> chordMoves (const KeptNotes& notes, std::int64_t barTicks, int tonic)
{
    std::size_t bars = 0;
    for (std::size_t i = 0; i < notes.size(); ++i)
        if (i == 0 || notes[i].time / barTicks != notes[i - 1].time / barTicks)
            ++bars;

    std::vector<std::int8_t> moves;
    moves.reserve (bars);
    std::optional<int> previousRoot;

    for (std::size_t i = 0; i < notes.size();)
    {
        const auto bar = notes[i].time / barTicks;
        std::uint16_t classes = 0;
        for (; i < notes.size() && notes[i].time / barTicks == bar; ++i)
            classes |= (std::uint16_t) (1u << (notes[i].key % 12));

        const auto root = barChordRoot (classes);
        if (! root)
            continue;

        const int from = previousRoot.value_or (tonic);
        moves.push_back ((std::int8_t) ((*root - from + 12) % 12));
        previousRoot = root;
    }

    return moves;
}

template <typename Value, typename Write>
std::string joinEntries (const std::vector<Value>& values, Write&& write)
{
    std::string text;
    for (size_t i = 0; i < values.size(); ++i)
    {
        if (i > 0)
            text += ',';
        write (text, values[i]);
    }
    return text;
}

/** Calls `take` for every piece between commas; a trailing comma adds no piece. */
template <typename Take>
void forEachPiece (std::string_view text, Take&& take)
{
    size_t start = 0;
    while (start < text.size())
    {
        const auto comma = text.find (',', start);
        const auto end = comma == std::string_view::npos ? text.size() : comma;
        take (text.substr (start, end - start));
        start = end + 1;
    }
    // An empty text and a text ending in "," end here with nothing more to take;
    // a single empty piece would be skipped anyway.
}

std::optional<std::int8_t> parseSmallInteger (std::string_view piece)
{
    if (piece.empty())
        return std::nullopt;

    const bool negative = piece.front() == '-';
    if (negative)
        piece.remove_prefix (1);

    int value = 0;
    for (const char c : piece)
    {
        if (c < '0' || c > '9')
            return std::nullopt;
        // Past 128 the piece is out of range whatever follows; stop before overflow.
        value = std::min (value * 10 + (c - '0'), 1000);
    }

    const int signedValue = negative ? -value : value;
    if (signedValue < -128 || signedValue > 127)
        return std::nullopt;
    return (std::int8_t) signedValue;
}
} // namespace

KnownClipFeatures clipSimilarityFeatures (const std::vector<SoundingNote>& notes,
                                          const std::optional<std::string>& timeSigNumerator,
                                          const std::optional<std::string>& timeSigDenominator,
                                          std::optional<int> tonic, bool unsuitable)
{
    if (tonic && (*tonic < 0 || *tonic > 11))
        return refused ("fehler");

    // The kept notes are read in place or pointed at, not copied: only their times and keys are read.
    std::size_t sounding = 0;
    bool inOrder = true;
    const SoundingNote* previous = nullptr;
    for (const auto& note : notes)
    {
        if (note.time < 0 || note.key < 0 || note.key > 127 || note.duration < 0)
            return refused ("fehler");
        if (note.duration > 0)
        {
            if (previous != nullptr && note.time < previous->time)
                inOrder = false;
            previous = &note;
            ++sounding;
        }
    }

    if (sounding == 0)
        return refused ("keine_noten");

    // The rhythm always has one entry fewer than the notes, the others at most as many.
    if (sounding - 1 > maxFeatureEntries)
        return refused (limitReason());

    KeptNotes kept;
    kept.take (notes, sounding, inOrder, [] (const SoundingNote& a, const SoundingNote& b) { return a.time < b.time; });

    ClipFeatures features;
    if (! unsuitable)
        features.melody.reserve (kept.size() - 1);
    features.rhythm.reserve (kept.size() - 1);

    for (size_t i = 1; i < kept.size(); ++i)
    {
        if (! unsuitable)
            features.melody.push_back ((std::int8_t) (kept[i].key - kept[i - 1].key));
        features.rhythm.push_back ((float) ((double) (kept[i].time - kept[i - 1].time) / 960.0));
    }

    if (! unsuitable && tonic)
    {
        const auto barTicks = ticksPerBar (timeSigNumerator.value_or (""), timeSigDenominator.value_or (""));
        features.chord = chordMoves (kept, barTicks.known ? barTicks.value : defaultBarTicks, *tonic);
    }

    if (features.melody.size() > maxFeatureEntries || features.rhythm.size() > maxFeatureEntries
        || features.chord.size() > maxFeatureEntries)
        return refused (limitReason());

    return KnownClipFeatures::of (std::move (features), ValueOrigin::computed);
}

std::string featuresText (const std::vector<std::int8_t>& values)
{
    return joinEntries (values, [] (std::string& text, std::int8_t v) { text += std::to_string ((int) v); });
}

std::string featuresText (const std::vector<float>& values)
{
    return joinEntries (values,
                        [] (std::string& text, float v)
                        {
                            const double wide = v;
                            if (const auto plain = formatNumberText (wide, false))
                            {
                                text += *plain;
                                return;
                            }
                            // Six decimals as "%f" writes them, without the process locale.
                            char buffer[400];
                            const auto result =
                                std::to_chars (buffer, buffer + sizeof (buffer), wide, std::chars_format::fixed, 6);
                            text.append (buffer, result.ptr);
                        });
}

std::vector<std::int8_t> parseFeaturesText (std::string_view text)
{
    std::vector<std::int8_t> values;
    forEachPiece (text,
                  [&values] (std::string_view piece)
                  {
                      if (const auto value = parseSmallInteger (piece))
                          values.push_back (*value);
                  });
    return values;
}

std::vector<float> parseRhythmText (std::string_view text)
{
    std::vector<float> values;
    forEachPiece (text,
                  [&values] (std::string_view piece)
                  {
                      const auto value = parseNumberText (piece);
                      if (value && std::abs (*value) <= (double) std::numeric_limits<float>::max())
                          values.push_back ((float) *value);
                  });
    return values;
}

float sequenceSimilarity (const std::vector<std::int8_t>& a, const std::vector<std::int8_t>& b)
{
    if (a.empty() || b.empty())
        return 0.0f;

    std::vector<int> previous (b.size() + 1, 0);
    std::vector<int> current (b.size() + 1, 0);

    for (const auto x : a)
    {
        for (size_t j = 1; j <= b.size(); ++j)
            current[j] = x == b[j - 1] ? previous[j - 1] + 1 : std::max (previous[j], current[j - 1]);
        std::swap (previous, current);
    }

    const auto common = (float) previous[b.size()];
    return 2.0f * common / (float) (a.size() + b.size());
}

float rhythmSimilarity (const std::vector<float>& a, const std::vector<float>& b)
{
    if (a.empty() || b.empty())
        return 0.0f;

    const size_t n = std::min (a.size(), b.size());
    const size_t longer = std::max (a.size(), b.size());
    const float k = (float) n / (float) longer;

    float sumA = 0.0f, sumB = 0.0f;
    for (size_t i = 0; i < n; ++i)
    {
        sumA += a[i];
        sumB += b[i];
    }
    const float ma = sumA / (float) n;
    const float mb = sumB / (float) n;

    float saa = 0.0f, sbb = 0.0f, sab = 0.0f;
    for (size_t i = 0; i < n; ++i)
    {
        const float da = a[i] - ma;
        const float db = b[i] - mb;
        saa += da * da;
        sbb += db * db;
        sab += da * db;
    }

    const bool constantA = saa < constantLimit;
    const bool constantB = sbb < constantLimit;

    float result = 0.0f;
    if (constantA && constantB)
    {
        const float e = std::max (std::abs (ma), std::abs (mb));
        result = e < constantLimit ? k : k * std::max (0.0f, 1.0f - std::abs (ma - mb) / e);
    }
    else if (constantA || constantB)
    {
        result = 0.0f;
    }
    else
    {
        result = std::clamp (k * (sab / std::sqrt (saa * sbb) + 1.0f) * 0.5f, 0.0f, 1.0f);
    }

    // Rhythms read from damaged rows may hold huge values; never hand out NaN.
    return std::isfinite (result) ? result : 0.0f;
}

bool isChordRoot (const std::vector<int>& sortedIntervals)
{
    return isChordRootShape (sortedIntervals.data(), sortedIntervals.size());
}

float clipFeatureSimilarity (const ClipFeatures& a, const ClipFeatures& b, bool aRhythmOnly, bool bRhythmOnly)
{
    if (rhythmOnlyPair (aRhythmOnly, bRhythmOnly))
        return rhythmSimilarity (a.rhythm, b.rhythm);

    const float m = sequenceSimilarity (a.melody, b.melody);
    const float r = rhythmSimilarity (a.rhythm, b.rhythm);

    if (a.chord.size() < 4 || b.chord.size() < 4)
        return std::min (1.0f, 0.6f * m + 0.4f * r);

    const float c = sequenceSimilarity (a.chord, b.chord);
    return std::min (1.0f, (0.3f * r + 0.4f * m) + 0.3f * c);
}

bool rhythmOnlyPair (bool aRhythmOnly, bool bRhythmOnly) noexcept
{
    return aRhythmOnly || bRhythmOnly;
}

} // namespace sarnik
