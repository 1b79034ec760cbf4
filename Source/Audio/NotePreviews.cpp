/*
 * Cuts a list of text notes down to a short preview window and gives the result both in seconds
 * and as beat texts. Tempo and meter set the longest allowed window; readable notes are converted
 * to seconds and sorted, and the window starts at the bar holding the earliest one. Its length
 * comes from the hint or else from the notes, and notes are then clipped to it and shifted so that
 * it starts at zero.
 */
#include "Audio/NotePreviews.h"

#include "Core/Analysis/Music/MusicalTime.h"
#include "Core/Analysis/Music/SharedImport.h"
#include "Core/Formats/NumberText.h"

#include <algorithm>
#include <cmath>

namespace sarnik
{
using namespace sarnik;

namespace
{
double positiveOr (const std::string& text, double fallback)
{
    const auto value = parseNumberText (text);
    return value && *value > 0.0 && std::isfinite (*value) ? *value : fallback;
}

/** A whole decimal key: optional minus and digits only, 0..127. */
std::optional<std::int32_t> keyOf (const std::string& text)
{
    const bool negative = text.size() > 0 && text[0] == '-';
    std::size_t i = negative ? 1 : 0;
    if (i == text.size())
        return std::nullopt;
    std::int64_t value = 0;
    for (; i < text.size(); ++i)
    {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
        // Checked at every digit, so a long digit string cannot overflow the value.
        if (value > 127)
            return std::nullopt;
    }
    // "-0" still reads as key 0, while "-5" is refused.
    if (negative && value != 0)
        return std::nullopt;
    return (std::int32_t) value;
}
} // namespace

EightBarPreview buildEightBarPreview (const std::vector<TextNote>& notes, const std::string& tempoText,
                                      const std::string& numeratorText, const std::string& denominatorText,
                                      std::optional<double> lengthHint, const std::string& lengthUnit)
{
    double tempo = positiveOr (tempoText, 120.0);
    const double numerator = positiveOr (numeratorText, 4.0);
    const double denominator = positiveOr (denominatorText, 4.0);

    EightBarPreview result;
    // 4/4 at 120 gives 16 s. At 40 it gives 48 s, so the 40 s limit takes over and atEightBars is
    // false.
    const double eightBars = numerator * 8.0 * 4.0 / denominator * 60.0 / tempo;
    bool atEightBars = eightBars <= maxPreviewSeconds;
    result.cap = std::min (eightBars, maxPreviewSeconds);
    // Extreme tempo or meter texts can round the product down to zero. The substitute of 16 s is
    // eight bars of 4/4 at the substitute tempo of 120.
    if (! std::isfinite (result.cap) || result.cap <= 0.0)
    {
        atEightBars = false;
        result.cap = 16.0;
        tempo = 120.0;
    }

    struct Kept
    {
        double start, end;
        std::int32_t key, velocity;
        sarnik::OptionalText vel;
    };
    std::vector<Kept> kept;
    double earliest = std::numeric_limits<double>::infinity();
    for (const auto& note : notes)
    {
        const auto start = beatsToTicks (note.time);
        const auto span = beatsToTicks (note.duration);
        const auto key = keyOf (note.key);
        if (! start.known || start.value < 0 || ! span.known || span.value <= 0 || ! key)
            continue;
        // There are 960 ticks to a beat, so tick 1920 at tempo 120 is 1 s.
        const double s = (double) start.value / 960.0 * 60.0 / tempo;
        const double e = s + (double) span.value / 960.0 * 60.0 / tempo;
        // Far from zero, rounding can swallow a short span, leaving start and end equal; such a
        // note is dropped.
        if (! std::isfinite (s) || ! std::isfinite (e) || ! (s < e))
            continue;
        // A note without velocity plays at medium volume, as clip playback plays it;
        // a velocity that does not read leaves the note out.
        std::int32_t velocity = 64;
        if (note.vel)
        {
            const auto known = velocityFromText (note.vel);
            if (! known.known)
                continue;
            velocity = known.value;
        }
        kept.push_back ({s, e, *key, velocity, note.vel});
        earliest = std::min (earliest, s);
    }
    // The result then has its cap set, but no notes and a length of zero.
    if (kept.empty())
        return result;
    // Stable, so notes of a chord keep their input order; sorting also means the note limit below
    // keeps the earliest ones.
    std::stable_sort (kept.begin(), kept.end(), [] (const Kept& a, const Kept& b) { return a.start < b.start; });

    const double beat = 60.0 / tempo;
    double bar = numerator * 4.0 / denominator * beat;
    if (! std::isfinite (bar) || bar <= 0.0)
        bar = 2.0;
    // With 2 s bars, an earliest note at 5 s puts the window start at 4 s. The small addition
    // keeps a note that rounding placed just under a bar line from pulling in the whole bar before
    // it.
    const double windowStart = std::floor (earliest / bar + 1e-9) * bar;

    double content = 0.0;
    if (lengthHint && std::isfinite (*lengthHint) && *lengthHint > 0.0)
    {
        const bool seconds = lengthUnit == "seconds";
        const double hintBeats = seconds ? *lengthHint / beat : *lengthHint;
        // A hint under 1/64 beat is ignored. Otherwise a hint in beats is converted: 16 beats at
        // 120 are 8 s.
        if (std::isfinite (hintBeats) && hintBeats >= 1.0 / 64.0)
            content = seconds ? *lengthHint : *lengthHint * beat;
    }
    if (! (content > 0.0))
    {
        double latest = 0.0;
        for (const auto& note : kept)
            latest = std::max (latest, note.end - windowStart);
        // Without a usable hint the window runs to the end of the bar in which the last note ends:
        // 5 s with 2 s bars becomes 6 s.
        content = std::ceil (latest / bar) * bar;
    }
    result.length = std::min (content, result.cap);
    const double windowEnd = windowStart + result.length;

    const auto markTruncated = [&]
    {
        result.truncated = true;
        // Set only when the window is a full eight bars long, not when the 40 s limit or a shorter
        // hint ended it.
        if (atEightBars && result.length >= result.cap)
            result.cutAtEightBars = true;
    };
    for (const auto& note : kept)
    {
        if (windowEnd <= note.start)
        {
            markTruncated();
            continue;
        }
        const double end = std::min (note.end, windowEnd) - windowStart;
        if (windowEnd < note.end)
            markTruncated();
        if (result.notes.size() >= maxPreviewNotes)
        {
            markTruncated();
            continue;
        }
        // The rounding allowance in windowStart can place it a hair after the first note, which
        // would give a negative start.
        const double start = std::max (note.start - windowStart, 0.0);
        const double duration = end - start;
        const auto time = formatNumberPlain (start * tempo / 60.0);
        const auto beats = formatNumberPlain (duration * tempo / 60.0);
        const auto key = formatNumberPlain ((double) note.key);
        // Skipped before either list grows, so notes and noteTexts keep matching indexes.
        if (! time || ! beats || ! key)
            continue;
        result.notes.push_back ({start, duration, note.key, note.velocity});
        TextNote text;
        text.time = *time;
        text.duration = *beats;
        text.key = *key;
        // The original text is kept, so a note without velocity stays without one here although it
        // plays at 64.
        text.vel = note.vel;
        result.noteTexts.push_back (std::move (text));
        // A maximum, because a note that starts later may end earlier.
        result.lastEnd = std::max (result.lastEnd, end);
    }
    return result;
}

} // namespace sarnik
