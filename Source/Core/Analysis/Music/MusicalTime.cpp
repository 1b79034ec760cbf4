/*
 * Turns the text and number fields of clips into tick positions, seconds, bar lengths, note
 * pictures and small sort classes. Texts are parsed first, then range-checked, and failures come
 * back as a reason or an empty optional rather than an exception. The tick and bar conversions
 * feed the later parts: note texts become ticks before a picture is laid out, and a time signature
 * becomes a bar length before a used length is classed. Nothing mutable is shared between calls;
 * the velocity cache lives inside one picture call.
 */
#include "Core/Analysis/Music/MusicalTime.h"

#include "Core/Formats/NumberText.h"
#include "Core/Analysis/Music/SharedImport.h"
#include "Core/Model/CalcVersions.h"

#include <algorithm>
#include <cmath>

namespace sarnik
{
namespace
{

const std::string fehler = "fehler";

/** The largest numerator whose bar of 3840 ticks per whole note stays within the tick range. */
constexpr std::int64_t maxNumerator = 2345624805922;

/** An optional "+" or "-" and digits only; a leading "-" and the value 0 fail, and
    so does any value above 2^53 - 1. */
std::optional<std::int64_t> positiveWholeNumber (std::string_view text)
{
    if (text.empty())
        return std::nullopt;

    if (text.front() == '-')
        return std::nullopt;

    // Only one sign is taken off. A lone "+" is then empty and fails the next test, and "++4"
    // fails at its second sign in the loop.
    if (text.front() == '+')
        text.remove_prefix (1);

    if (text.empty())
        return std::nullopt;

    std::int64_t value = 0;

    for (const char c : text)
    {
        if (c < '0' || c > '9')
            return std::nullopt;

        const std::int64_t digit = c - '0';

        // Tests before multiplying, so value * 10 + digit can neither pass maxTickMagnitude nor
        // overflow. The digit is subtracted first because the limit holds for the finished number,
        // not just its leading digits.
        if (value > (maxTickMagnitude - digit) / 10)
            return std::nullopt;

        value = value * 10 + digit;
    }

    if (value == 0)
        return std::nullopt;

    return value;
}

/** The bpm of a tempo text when it reads and is above 0. */
std::optional<double> positiveTempo (std::string_view tempoText)
{
    const auto bpm = parseNumberText (tempoText);

    if (! bpm.has_value() || ! (*bpm > 0))
        return std::nullopt;

    return bpm;
}

// Finite inputs can still overflow to infinity in a product or quotient; such a result becomes
// "fehler" here instead of a known number.
KnownNumber knownFileNumber (double value)
{
    if (! std::isfinite (value))
        return KnownNumber::unknown (fehler);

    return KnownNumber::of (value, ValueOrigin::file);
}

// Division rounding toward minus infinity, where C++ rounds toward zero. For -1 / 3840 the
// quotient is 0 with a remainder of -1, and the differing signs take it down to -1. The divisor
// must not be 0.
std::int64_t floorDivide (std::int64_t a, std::int64_t b)
{
    auto quotient = a / b;

    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --quotient;

    return quotient;
}

// Scales a text value of 0 to 1 onto 0 to factor, rounding halves up. Values outside that range
// give none instead of being clamped, which also keeps the product small enough for 32 bits.
std::optional<std::int32_t> unitToRange (std::string_view text, double factor)
{
    const auto value = parseNumberText (text);

    if (! value.has_value() || *value < 0 || *value > 1)
        return std::nullopt;

    return (std::int32_t) *roundHalfAway (*value * factor);
}

/** A note reduced to what a picture needs. */
struct PictureNote
{
    std::int64_t time = 0;
    std::int64_t duration = 0;
    std::int32_t key = 0;
    std::optional<std::int32_t> velocity;
};

// Drops the reason of an unknown velocity: a note without a readable one is still drawn, just with
// no velocity in its box.
std::optional<std::int32_t> velocityOf (const std::optional<std::string>& vel)
{
    const auto velocity = velocityFromText (vel);

    if (! velocity.known)
        return std::nullopt;

    return velocity.value;
}

/** velocityOf, remembering the last text: the notes of a clip mostly repeat a
    few velocities, and parsing one per note was most of a picture's cost. */
class VelocityReader
{
public:
    std::optional<std::int32_t> operator() (const std::optional<std::string>& vel)
    {
        // The read flag matters for the first call: lastText starts out absent, so a first note
        // with an absent text would otherwise count as a repeat and never reach velocityOf.
        if (! read || vel != lastText)
        {
            lastText = vel;
            lastVelocity = velocityOf (vel);
            read = true;
        }
        return lastVelocity;
    }

private:
    bool read = false;
    std::optional<std::string> lastText;
    std::optional<std::int32_t> lastVelocity;
};

/** One note's box in a picture of `rows` rows over `length` ticks. */
NoteBox placedBox (std::int64_t time, std::int64_t shown, std::int32_t key, std::optional<std::int32_t> velocity,
                   std::int32_t highest, double pad, std::int32_t rows, double length)
{
    NoteBox box;
    box.x = (double) time / length;
    // Rows count downward from the highest key, and pad centres a narrow span. Keys 60 to 64 span
    // 5 of 12 rows, so pad is 3.5: key 64 starts at 3.5 / 12 and key 60 ends at 8.5 / 12, leaving
    // equal space above and below.
    box.y = ((double) (highest - key) + pad) / rows;
    // Very short notes get at least 0.8 per cent of the picture's width, so that they stay
    // visible.
    box.width = std::max ((double) shown / length, 0.008);
    box.height = 1.0 / rows;
    box.velocity = velocity;
    return box;
}

/** Steps 3 to 6 of the text picture: the kept notes laid out over `length` ticks. */
NotesPicture layOut (const std::vector<PictureNote>& kept, std::int64_t length, std::int64_t unreadable,
                     std::int64_t silent)
{
    NotesPicture picture;
    picture.unreadableNotes = unreadable;
    picture.silentNotes = silent;

    // This return must come before the layout: front() needs a note, and only a kept note, with
    // its positive duration, guarantees a length above 0 to divide by.
    if (kept.empty())
    {
        // The "no sounding note" reason needs every note to have been dropped for zero duration. A
        // single unreadable note, or an empty list, gives the other reason.
        picture.reason = (unreadable == 0 && silent > 0) ? "keine klingende Note" : "keine lesbare Note";
        return picture;
    }

    auto lowest = kept.front().key;
    auto highest = kept.front().key;

    for (const auto& note : kept)
    {
        lowest = std::min (lowest, note.key);
        highest = std::max (highest, note.key);
    }

    const auto span = highest - lowest + 1;
    // At least an octave of rows, so that a clip on one or two keys does not get boxes filling the
    // whole height.
    const auto rows = std::max (span, 12);
    const double pad = (rows - span) * 0.5;
    const auto lengthAsDouble = (double) length;

    picture.boxes.reserve (kept.size());
    for (const auto& note : kept)
        picture.boxes.push_back (placedBox (note.time, note.duration, note.key, note.velocity, highest, pad, rows,
                                            lengthAsDouble));

    picture.ok = true;
    picture.length = length;
    picture.lowestKey = lowest;
    picture.highestKey = highest;
    picture.origin = originCode (ValueOrigin::computed);
    return picture;
}

} // namespace

// Rounds to the nearest whole number with halves away from zero: 2.5 gives 3 and -2.5 gives -3. It
// compares the cut-off fraction instead of adding 0.5 first, since that sum can itself round up:
// the largest double below 0.5 would become 1. Infinity and NaN give none.
std::optional<double> roundHalfAway (double x) noexcept
{
    if (! std::isfinite (x))
        return std::nullopt;

    const double t = std::trunc (x);
    double rounded = t;

    if (x - t >= 0.5)
        rounded = t + 1;
    else if (x - t <= -0.5)
        rounded = t - 1;

    // Adding 0.0 turns a negative zero into a plain one; -0.3 truncates to -0.0 and would
    // otherwise keep its sign.
    return rounded + 0.0;
}

KnownInteger beatsToTicks (std::string_view text)
{
    // A plain decimal that lands on a whole tick needs no division: the rounded
    // beats times the ticks are off by less than 2^-52 of the product, so below
    // 2^51 ticks the rounding below gives that same whole tick.
    if (const auto exact = wholePlainDecimalProduct (text, (std::uint32_t) ticksPerBeat);
        exact.has_value() && std::abs (*exact) < (std::int64_t (1) << 51))
        return KnownInteger::of (*exact, ValueOrigin::file);

    const auto beats = parseNumberText (text);

    if (! beats.has_value())
        return KnownInteger::unknown (fehler);

    const auto ticks = roundHalfAway (*beats * (double) ticksPerBeat);

    // The range is checked while the value is still a double, because casting one that does not
    // fit 64 bits is undefined.
    if (! ticks.has_value() || std::abs (*ticks) > (double) maxTickMagnitude)
        return KnownInteger::unknown (fehler);

    return KnownInteger::of ((std::int64_t) *ticks, ValueOrigin::file);
}

KnownNumber positiveNumber (std::string_view text)
{
    const auto value = parseNumberText (text);

    // Written as "not above 0" so that a NaN would be refused too, which a test for "at most 0"
    // would let through.
    if (! value.has_value() || ! (*value > 0))
        return KnownNumber::unknown (fehler);

    return KnownNumber::of (*value, ValueOrigin::file);
}

// Keeps fractions of a tick; rounding is left to the caller. Two seconds at 120 bpm are four
// beats, so the result is 4 x ticksPerBeat. Negative seconds are accepted and give negative ticks.
KnownNumber secondsToTicks (double seconds, std::string_view tempoText)
{
    const auto bpm = positiveTempo (tempoText);

    if (! std::isfinite (seconds) || ! bpm.has_value())
        return KnownNumber::unknown (fehler);

    return knownFileNumber (((seconds * (double) ticksPerBeat) * *bpm) / 60.0);
}

KnownNumber ticksToSeconds (std::int64_t ticks, std::string_view tempoText)
{
    const auto bpm = positiveTempo (tempoText);

    if (! isTickInRange (ticks) || ! bpm.has_value())
        return KnownNumber::unknown (fehler);

    return knownFileNumber (((double) ticks * 60.0) / (*bpm * (double) ticksPerBeat));
}

// The bar length is numerator x whole note / denominator, accepted only when it is a whole number
// of ticks. With 3840 ticks per whole note, 6/8 gives 23040 / 8 = 2880, while 3/512 gives 22.5 and
// is refused as "nicht_ganzzahlig". The denominator need not be a power of two. The numerator
// limit is checked before the product is formed, keeping it within the tick range.
KnownInteger ticksPerBar (std::string_view numerator, std::string_view denominator)
{
    const auto top = positiveWholeNumber (numerator);
    const auto bottom = positiveWholeNumber (denominator);

    if (! top.has_value() || ! bottom.has_value() || *top > maxNumerator)
        return KnownInteger::unknown ("keine_taktart");

    const auto product = *top * ticksPerWholeNote;

    if (product % *bottom != 0)
        return KnownInteger::unknown ("nicht_ganzzahlig");

    const auto ticks = product / *bottom;

    if (ticks <= 0)
        return KnownInteger::unknown ("keine_taktart");

    return KnownInteger::of (ticks, ValueOrigin::computed);
}

BarPosition barOfTick (std::int64_t tick, std::int64_t ticksPerBar)
{
    BarPosition position;

    if (! isTickInRange (tick) || ! isTickInRange (ticksPerBar) || ticksPerBar <= 0)
    {
        position.reason = fehler;
        return position;
    }

    position.ok = true;
    // Floor division keeps bars equally long across zero. With 3840 ticks per bar, tick 3840 has
    // index 1 and number 2, and tick -1 has index -1 and number 0.
    position.barIndex = floorDivide (tick, ticksPerBar);
    position.barNumber = position.barIndex + 1;
    position.origin = originCode (ValueOrigin::computed);
    return position;
}

ListOutcome<BarStart> barStarts (std::int64_t barLength, std::int64_t length)
{
    if (! isTickInRange (barLength) || ! isTickInRange (length) || barLength <= 0)
        return ListOutcome<BarStart>::failed (fehler);

    std::vector<BarStart> starts;

    if (length > 0)
    {
        // Rounds up without adding to length: with bars of 3840, a length of 7680 gives 2 starts
        // and 7681 gives 3. The last start therefore lies below length. A length of 0 or less
        // skips this and gives an empty list, not a failure.
        const auto count = (length - 1) / barLength + 1;

        // Checked before reserve, so that a tiny bar in a long clip cannot ask for a huge
        // allocation.
        if (count > maxBarStarts)
            return ListOutcome<BarStart>::failed ("zu_viele_taktanfaenge");

        starts.reserve ((size_t) count);

        for (std::int64_t bar = 0; bar < count; ++bar)
            starts.push_back ({bar * barLength, bar + 1});
    }

    return ListOutcome<BarStart>::of (std::move (starts), ValueOrigin::computed);
}

NotesPicture textNotesPicture (const std::vector<ContentNote>& notes)
{
    std::vector<PictureNote> kept;
    VelocityReader velocityOfNote;
    std::int64_t unreadable = 0;
    std::int64_t silent = 0;
    std::int64_t length = 0;

    for (const auto& note : notes)
    {
        const auto time = beatsToTicks (note.time);
        const auto duration = beatsToTicks (note.duration);
        const auto key = parseIntText (note.key);

        // This test comes before the one for silence, so a note of zero duration with a bad key
        // counts as unreadable.
        if (! time.known || ! duration.known || time.value < 0 || duration.value < 0 || ! key.has_value() || *key < 0 ||
            *key > 127)
        {
            ++unreadable;
            continue;
        }

        if (duration.value == 0)
        {
            ++silent;
            continue;
        }

        kept.push_back ({time.value, duration.value, *key, velocityOfNote (note.vel)});
        // The picture ends where the last kept note ends, as no clip length is given. Both terms
        // are within the tick range, so the sum fits 64 bits.
        length = std::max (length, time.value + duration.value);
    }

    return layOut (kept, length, unreadable, silent);
}

NotesPicture soundingNotesPicture (const std::vector<SoundingNote>& notes, std::int64_t clipLength)
{
    if (clipLength <= 0)
    {
        NotesPicture picture;
        picture.reason = "keine positive Cliplaenge";
        return picture;
    }

    // One pass over the notes, which are large and seldom in the cache: each
    // kept note's box is placed across, with its key held in y until the pitch
    // span is known; the second pass runs over the boxes just written.
    NotesPicture picture;
    std::int64_t unreadable = 0;
    std::int64_t silent = 0;
    // Both limits start at the opposite end of the key range, so the first kept note sets them
    // both.
    std::int32_t lowest = 127;
    std::int32_t highest = 0;
    const auto lengthAsDouble = (double) clipLength;
    VelocityReader velocityOfNote;
    picture.boxes.reserve (notes.size());

    for (const auto& note : notes)
    {
        // The order of these tests decides the counts: a zero-length note beyond the clip's end is
        // silent, while a sounding one starting at or after the end is unreadable.
        if (note.time < 0 || note.duration < 0 || note.key < 0 || note.key > 127)
            ++unreadable;
        else if (note.duration == 0)
            ++silent;
        else if (note.time >= clipLength)
            ++unreadable;
        else
        {
            lowest = std::min (lowest, note.key);
            highest = std::max (highest, note.key);
            auto& box = picture.boxes.emplace_back();
            box.x = (double) note.time / lengthAsDouble;
            box.y = (double) note.key;
            // A note running past the clip's end is cut there. In a clip of 3840 ticks, a note at
            // 2880 lasting 1920 shows min (960, 1920) ticks, a width of 0.25. Subtracting from the
            // clip length also avoids a time + duration sum that could overflow.
            box.width = std::max ((double) std::min (clipLength - note.time, note.duration) / lengthAsDouble, 0.008);
            box.velocity = velocityOfNote (note.vel);
        }
    }

    picture.unreadableNotes = unreadable;
    picture.silentNotes = silent;

    if (picture.boxes.empty())
    {
        picture.boxes = {};
        picture.reason = (unreadable == 0 && silent > 0) ? "keine klingende Note" : "keine lesbare Note";
        return picture;
    }

    const auto span = highest - lowest + 1;
    const auto rows = std::max (span, 12);
    const double pad = (rows - span) * 0.5;
    for (auto& box : picture.boxes)
    {
        // Reads the key parked in y and replaces it with the row position. Keys of 0 to 127 pass
        // through a double unchanged, and each box must be converted exactly once.
        box.y = ((double) (highest - (std::int32_t) box.y) + pad) / rows;
        box.height = 1.0 / rows;
    }

    picture.ok = true;
    picture.length = clipLength;
    picture.lowestKey = lowest;
    picture.highestKey = highest;
    picture.origin = originCode (ValueOrigin::computed);
    return picture;
}

KnownInteger timeSignatureBar (std::string_view numerator, std::string_view denominator, bool timeSignatureAutomated)
{
    // Automation is tested first: a changing time signature has no single bar length, even when a
    // numerator and denominator are stored.
    if (timeSignatureAutomated)
        return KnownInteger::unknown ("Taktart wechselt");

    if (numerator.empty() || denominator.empty())
        return KnownInteger::unknown ("Taktart fehlt");

    return ticksPerBar (numerator, denominator);
}

KnownInt32 usedLengthClass (std::optional<std::int64_t> usedTicks, std::string_view numerator,
                            std::string_view denominator, bool timeSignatureAutomated)
{
    if (! usedTicks.has_value())
        return KnownInt32::unknown (calcMissingReason (usedTicksCalc));

    return usedLengthClass (usedTicks, timeSignatureBar (numerator, denominator, timeSignatureAutomated));
}

// Sorts a used length by bars: 0 below one bar, 1 exactly one, then 2, 3, 4 and 5 for at most 2,
// 4, 8 and 16 bars, and 6 beyond. With bars of 3840, 7680 ticks are class 2, but 7681 leave a rest
// of 1 and are class 3. A known bar must be above 0, as it is the divisor; an unknown one passes
// its reason on.
KnownInt32 usedLengthClass (std::optional<std::int64_t> usedTicks, const KnownInteger& bar)
{
    if (! usedTicks.has_value())
        return KnownInt32::unknown (calcMissingReason (usedTicksCalc));

    if (! bar.known)
        return KnownInt32::unknown (bar.reason);

    const auto used = *usedTicks;
    const auto barTicks = bar.value;

    if (used < barTicks)
        return KnownInt32::of (0, ValueOrigin::computed);

    const auto bars = used / barTicks;
    const auto rest = used % barTicks;
    // "At most k bars": fewer than k whole bars, or exactly k with nothing left over.
    const auto atMost = [bars, rest] (std::int64_t k) { return bars < k || (bars == k && rest == 0); };

    std::int32_t bandClass = 6;

    if (bars == 1 && rest == 0)
        bandClass = 1;
    else if (atMost (2))
        bandClass = 2;
    else if (atMost (4))
        bandClass = 3;
    else if (atMost (8))
        bandClass = 4;
    else if (atMost (16))
        bandClass = 5;

    return KnownInt32::of (bandClass, ValueOrigin::computed);
}

KnownInt32 pitchRangeClass (std::optional<std::int32_t> lowestKey, std::optional<std::int32_t> highestKey)
{
    if (! lowestKey.has_value() || ! highestKey.has_value())
        return KnownInt32::unknown (calcMissingReason (pitchRangeCalc));

    if (*highestKey < *lowestKey)
        return KnownInt32::unknown ("ungueltiger Tonumfang");

    if (*lowestKey == *highestKey)
        return KnownInt32::of (0, ValueOrigin::computed);

    const auto sum = (std::int64_t) *lowestKey + *highestKey;
    // The sum stands for twice the middle of the range, which avoids halves: the limits are
    // middles of 54 and 66. Keys 48 and 59 add up to 107, class 1; 48 and 60 give 108, class 2; 60
    // and 72 give 132, class 3.
    return KnownInt32::of (sum < 108 ? 1 : (sum < 132 ? 2 : 3), ValueOrigin::computed);
}

// Each limit belongs to the class above it: 90 bpm is class 1 and 150 is class 4.
std::int32_t tempoClass (double bpm) noexcept
{
    if (bpm < 90)
        return 0;
    if (bpm < 110)
        return 1;
    if (bpm < 130)
        return 2;
    if (bpm < 150)
        return 3;
    return 4;
}

// Automation outranks the text, so an automated value is state 1 even when its text is empty or
// readable. State 3 is left for a text that is present but gives no number above 0, such as "0".
KnownInt32 storedNumberState (std::string_view text, bool automated)
{
    std::int32_t state = 3;

    if (automated)
        state = 1;
    else if (text.empty())
        state = 2;
    else if (positiveNumber (text).known)
        state = 0;

    return KnownInt32::of (state, ValueOrigin::file);
}

// "0.5" gives 63.5 and so 64; "1" gives 127.
std::optional<std::int32_t> unitTo7Bit (std::string_view text)
{
    return unitToRange (text, 127);
}

std::optional<std::int32_t> unitTo14Bit (std::string_view text)
{
    return unitToRange (text, 16383);
}

} // namespace sarnik
