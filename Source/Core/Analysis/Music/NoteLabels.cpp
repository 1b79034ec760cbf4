/*
 * Guesses the musical role of a clip from its notes and merges that with what its names say.
 * gatherStatistics orders the sounding notes and fills a NoteStatistics; the tests for drums,
 * melody, varied steps and velocity spread read those figures instead of the notes. noteWordBits
 * turns the tests into word bits, with a drum verdict shutting out the other words. roleFromNotes
 * passes that verdict to the name lookup, adds note words and drum elements, and sorts the labels.
 * Thresholds on length and density are in beats of 960 ticks.
 */
#include "Core/Analysis/Music/NoteLabels.h"

#include "Core/Analysis/Music/NameRoleCache.h"
#include "Core/Analysis/Music/RoleLabels.h"
#include "Core/Analysis/Music/SoundingNotesInOrder.h"
#include "Core/Analysis/Music/SharedImport.h"

#include <algorithm>
#include <array>
#include <bit>
#include <bitset>
#include <cmath>
#include <iterator>
#include <limits>
#include <map>
#include <set>

namespace sarnik
{
namespace
{
constexpr double ticksPerBeat = 960.0;
constexpr std::int64_t exactTickLimit = (std::int64_t (1) << 53) - 1;
constexpr std::int64_t tickMax = std::numeric_limits<std::int64_t>::max();

/** (later - earlier) in beats; exact for ticks in the usual range and without
    overflow for any other values. */
double beatsBetween (std::int64_t later, std::int64_t earlier) noexcept
{
    // Two ticks within these limits can be subtracted in 64 bits without overflow; outside them
    // the subtraction is done on doubles, which may round but cannot overflow.
    const auto inRange = [] (std::int64_t t) { return t >= -exactTickLimit && t <= exactTickLimit; };
    if (inRange (later) && inRange (earlier))
        return (double) (later - earlier) / ticksPerBeat;
    return ((double) later - (double) earlier) / ticksPerBeat;
}

// An end past the largest tick is held at that tick. The duration must not be negative, or tickMax
// - duration would itself overflow; gatherStatistics passes on positive ones only.
std::int64_t noteEnd (const SoundingNote& note) noexcept
{
    return note.time > tickMax - note.duration ? tickMax : note.time + note.duration;
}

/** The eighth-beat slot nearest to a time. */
std::int64_t eighthSlot (std::int64_t time) noexcept
{
    // Adding half a slot rounds to the nearest one: 59 gives slot 0, 60 and 179 give 1, 180 gives
    // 2. Close to the largest tick the sum would overflow, so the remainder is rounded on its own
    // below.
    if (time <= tickMax - 60)
        return (time + 60) / 120;
    return time / 120 + (time % 120 + 60) / 120;
}

bool isKick (std::int32_t key) noexcept
{
    return key == 35 || key == 36;
}

bool isSnare (std::int32_t key) noexcept
{
    return key >= 37 && key <= 40;
}

bool isHihat (std::int32_t key) noexcept
{
    return key == 42 || key == 44 || key == 46;
}

// Notes sounding at once, weighted by time and leaving silence out: one beat with two notes and
// one beat with a single note give 3 / 2 = 1.5. soundTime must not be 0, which both callers test
// first.
double averagePolyphony (const NoteStatistics& s) noexcept
{
    return s.polyTime / s.soundTime;
}

/** The polyphony tests hold when nothing sounds. */
bool polyphonyBelow (const NoteStatistics& s, double limit) noexcept
{
    return s.soundTime == 0 || averagePolyphony (s) < limit;
}

/** The number of distinct values; the list is taken by value and sorted (a set would allocate per value). */
template <typename T>
std::size_t distinctCount (std::vector<T> values)
{
    // std::unique drops only neighbouring repeats, so the sort has to come first.
    std::sort (values.begin(), values.end());
    return (std::size_t) (std::unique (values.begin(), values.end()) - values.begin());
}

/** The same for keys and key intervals, which almost always lie in -128..127:
    those are counted in a bit set, anything else falls back to sorting. */
std::size_t distinctCount (const std::vector<std::int32_t>& values)
{
    std::bitset<256> seen;
    for (const auto value : values)
    {
        // The template is named explicitly because a plain call would choose this overload again
        // and recurse without end.
        if (value < -128 || value > 127)
            return distinctCount<std::int32_t> (std::vector<std::int32_t> (values));
        seen.set ((std::size_t) (value + 128));
    }
    return seen.count();
}

/** The position of drumElementOfKey's answer among "kick", "snare", "hihat",
    "tom", "cymbal", "perc"; -1 for none. */
int drumElementIndex (std::int32_t key) noexcept
{
    if (isKick (key))
        return 0;
    if (isSnare (key))
        return 1;
    if (isHihat (key))
        return 2;
    switch (key)
    {
        case 41: case 43: case 45: case 47: case 48: case 50:
            return 3;
        case 49: case 51: case 52: case 53: case 55: case 57: case 59:
            return 4;
        case 54: case 56: case 58:
            return 5;
        default:
            break;
    }
    if (key >= 60 && key <= 81)
        return 5;
    // Reached by keys below 35 or above 81; the keys between them all have an element.
    return -1;
}

/** The number of distinct half-beat slots (time / 480) of the onsets. Onsets
    in time order, as the statistics gather them, give their slots in order and
    are counted in place; any other order is sorted apart. */
std::size_t distinctBeatSlots (const std::vector<NoteOnset>& onsets)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < onsets.size(); ++i)
    {
        const auto slot = onsets[i].time / 480;
        // The first onset is compared with itself, so it cannot look like a step back and is
        // counted by the i == 0 test. Times 0, 240, 480 and 960 fall in slots 0, 0, 1 and 2, which
        // makes 3.
        const auto previous = i > 0 ? onsets[i - 1].time / 480 : slot;
        // One step back means a slot may return later, so the count so far is dropped and the
        // whole list is counted by sorting.
        if (slot < previous)
        {
            std::vector<std::int64_t> slotOfOnset;
            slotOfOnset.reserve (onsets.size());
            for (const auto& onset : onsets)
                slotOfOnset.push_back (onset.time / 480);
            return distinctCount (std::move (slotOfOnset));
        }
        if (i == 0 || slot != previous)
            ++count;
    }
    return count;
}

bool hasLabel (const std::vector<RoleLabel>& labels, std::string_view label)
{
    return std::any_of (labels.begin(), labels.end(), [label] (const RoleLabel& l) { return l.label == label; });
}

bool hasPair (const std::vector<RoleLabel>& labels, std::string_view label, std::string_view source)
{
    return std::any_of (labels.begin(), labels.end(),
                        [&] (const RoleLabel& l) { return l.label == label && l.source == source; });
}

/** The notes that the statistics read: in order of time, then key. */
using KeptNotes = SoundingNotesInOrder;

/** The velocities of the kept notes in their order; the first unreadable one empties the list for good. */
void addVelocities (NoteStatistics& s, const KeptNotes& kept)
{
    // Appends to the list, so it must run once per statistics; a second run would enter the
    // velocities twice.
    s.velocities.reserve (kept.size());

    for (std::size_t i = 0; i < kept.size(); ++i)
    {
        const auto* note = &kept[i];
        const auto velocity = velocityFromText (note->vel);
        if (! velocity.known)
        {
            s.velocities.clear();
            s.velocitiesKnown = false;
            return;
        }
        s.velocities.push_back (velocity.value);
    }
}

/** noteStatistics, with the velocities left for addVelocities when `withVelocities`
    is off; `kept` receives the notes with a positive duration in their order. */
NoteStatistics gatherStatistics (const std::vector<SoundingNote>& notes, bool withVelocities, KeptNotes& kept)
{
    const auto earlier = [] (const SoundingNote& a, const SoundingNote& b)
    { return a.time != b.time ? a.time < b.time : a.key < b.key; };

    std::size_t soundingNotes = 0;
    bool inOrder = true;
    const SoundingNote* before = nullptr;
    for (const auto& note : notes)
    {
        if (note.duration <= 0)
            continue;
        // Compared with the last sounding note, not the last note, so silent notes out of place do
        // not force a sort. Notes equal in time and key count as in order.
        if (before != nullptr && earlier (note, *before))
            inOrder = false;
        before = &note;
        ++soundingNotes;
    }

    // Most clips list their notes in time order already and are read in place.
    kept.take (notes, soundingNotes, inOrder, earlier);

    NoteStatistics s;
    std::vector<std::int64_t> ends;
    ends.reserve (kept.size());
    s.keys.reserve (kept.size());
    s.onsets.reserve (kept.size());
    s.intervals.reserve (kept.size());

    for (std::size_t i = 0; i < kept.size(); ++i)
    {
        const auto* note = &kept[i];
        const double duration = (double) note->duration / ticksPerBeat;
        ++s.count;
        s.keySum += note->key;
        s.durationSum += duration;
        s.durationMax = std::max (s.durationMax, duration);
        s.keyLow = std::min (s.keyLow, note->key);
        s.keyHigh = std::max (s.keyHigh, note->key);
        s.keys.push_back (note->key);
        s.onsets.push_back ({ note->time, note->key });

        // A single note without a channel, or on another one, settles this for the whole clip.
        if (! (note->channel.has_value() && *note->channel == 9))
            s.allOnDrumChannel = false;

        ends.push_back (noteEnd (*note));
    }

    if (withVelocities)
        addVelocities (s, kept);

    // Steps run between neighbours in time and key order, so the notes of a chord add steps as
    // well: keys 60, 64, 67 give 4 and 3. Fewer than two notes give none.
    for (size_t i = 1; i < s.keys.size(); ++i)
        s.intervals.push_back (s.keys[i] - s.keys[i - 1]);

    // The sweep below reads the first end and the first note, which an empty clip does not have.
    if (kept.size() == 0)
        return s;

    // At equal times an end comes before a start, so touching notes do not overlap. The
    // starts come in time order already (the kept notes are) and the ends mostly do: the
    // two are walked as one sorted list, without building it.
    if (! std::is_sorted (ends.begin(), ends.end()))
        std::sort (ends.begin(), ends.end());

    // Counts the notes open between one event and the next. Notes at 0..960 and 480..1440 give
    // half a beat with one note, half with two and half with one: polyTime 2, soundTime 1.5,
    // chordTime 0.5.
    int sounding = 0;
    std::size_t nextEnd = 0;
    std::size_t nextStart = 0;
    auto previous = std::min (ends.front(), kept[0].time);
    while (nextEnd < ends.size() || nextStart < kept.size())
    {
        // An end is taken once the starts have run out, or when it is not later than the next
        // start; the size tests come first so that neither list is read past its end.
        const bool endFirst = nextStart == kept.size() || (nextEnd < ends.size() && ends[nextEnd] <= kept[nextStart].time);
        const auto time = endFirst ? ends[nextEnd++] : kept[nextStart++].time;
        const double delta = beatsBetween (time, previous);
        if (sounding == 0)
        {
            // Gaps between notes land here; the sweep begins at the first event, so time before
            // the first note is not counted.
            s.silentTime += delta;
        }
        else
        {
            // Uses the number of notes open before this event, which is why `sounding` changes
            // only after the interval has been booked.
            s.polyTime += sounding * delta;
            s.soundTime += delta;
            if (sounding >= 2)
                s.chordTime += delta;
        }
        sounding += endFirst ? -1 : +1;
        previous = time;
    }

    s.span = beatsBetween (std::max (ends.back(), kept[kept.size() - 1].time), kept.front().time);
    return s;
}
} // namespace

NoteStatistics noteStatistics (const std::vector<SoundingNote>& notes)
{
    KeptNotes kept;
    return gatherStatistics (notes, true, kept);
}

// Compares the population standard deviation with the limit. Velocities 80 and 120 have mean 100
// and squares 800, so the spread is sqrt (400) = 20: below 25, not below 15. Unknown velocities
// fail the test, while fewer than two known ones pass it.
bool velocitySpreadBelow (const NoteStatistics& s, double limit)
{
    if (! s.velocitiesKnown)
        return false;
    if (s.velocities.size() < 2)
        return true;

    const double n = (double) s.velocities.size();
    double sum = 0;
    for (const auto v : s.velocities)
        sum += v;
    const double mean = sum / n;

    double squares = 0;
    for (const auto v : s.velocities)
        squares += (v - mean) * (v - mean);

    return std::sqrt (squares / n) < limit;
}

// Wants four different step sizes, three of them other than 0, 7 and 12, with direction ignored.
// Steps 2, -2, 4, 5, 7 have sizes 2, 4, 5, 7 and pass; 2, 4, 7, 12 leave just two others and fail.
bool variedIntervals (const NoteStatistics& s)
{
    if (s.intervals.size() < 4)
        return false;

    // Key steps lie within -127..127; the sizes are counted in a bit set, and
    // anything wider falls back to sorting.
    std::bitset<128> seen;
    bool narrow = true;
    for (const auto interval : s.intervals)
    {
        // Must precede std::abs: a larger step would fall outside the bit set, and the lowest
        // 32-bit value has no positive counterpart.
        if (interval < -127 || interval > 127)
        {
            narrow = false;
            break;
        }
        seen.set ((std::size_t) std::abs (interval));
    }

    if (narrow)
    {
        const auto distinct = seen.count();
        const auto other = distinct - (seen[0] ? 1 : 0) - (seen[7] ? 1 : 0) - (seen[12] ? 1 : 0);
        return distinct >= 4 && other >= 3;
    }

    std::vector<std::int64_t> distinct;
    distinct.reserve (s.intervals.size());
    // Widened to 64 bits before std::abs, so that the lowest 32-bit step has a size too.
    for (const auto interval : s.intervals)
        distinct.push_back (std::abs ((std::int64_t) interval));

    std::sort (distinct.begin(), distinct.end());
    distinct.erase (std::unique (distinct.begin(), distinct.end()), distinct.end());

    const auto other = std::count_if (distinct.begin(), distinct.end(),
                                      [] (std::int64_t v) { return v != 0 && v != 7 && v != 12; });
    return distinct.size() >= 4 && other >= 3;
}

// Repeated keys raise the number of steps without counting for either direction. Of 5 steps more
// than 3 must go the same way, so 4 rising ones pass and 3 do not.
bool mostlyOneDirection (const NoteStatistics& s)
{
    if (s.intervals.size() < 4)
        return false;

    const auto rising = std::count_if (s.intervals.begin(), s.intervals.end(), [] (std::int32_t v) { return v > 0; });
    const auto falling = std::count_if (s.intervals.begin(), s.intervals.end(), [] (std::int32_t v) { return v < 0; });
    const double limit = 0.6 * (double) s.intervals.size();
    return (double) rising > limit || (double) falling > limit;
}

// Adds up to 1 point each for density, key height, notes per half-beat slot and variety of steps,
// so the score stays within 0..4; noteWordBits asks for at least 2.
double melodyScore (const NoteStatistics& s)
{
    if (s.allOnDrumChannel || s.count < 2)
        return 0;

    const auto slotCount = distinctBeatSlots (s.onsets);

    double startSpan = beatsBetween (s.onsets.back().time, s.onsets.front().time);
    // Onsets that all share one time would have no span; they are treated as spread over 2 beats,
    // so three such notes get a density of 1.5.
    if (! (startSpan > 0))
        startSpan = 2;

    // Spans under one beat count as one, which keeps a short burst from looking denser than its
    // number of notes.
    const double density = s.count / std::max (startSpan, 1.0);
    const double averageKey = s.keySum / s.count;
    double score = 0;

    if (density >= 0.5 && density <= 6)
        score += (density >= 1 && density <= 4) ? 1.0 : 0.5;

    if (averageKey >= 48 && averageKey <= 84)
        score += 1;
    else if (averageKey >= 36 && averageKey <= 96)
        score += 0.3;

    // Stacked notes lower this part: 4 notes in 2 slots give 2.0 and earn 0.4, while one note per
    // slot earns the full point.
    const double perSlot = (double) s.count / (double) slotCount;
    if (perSlot <= 1.5)
        score += 1;
    else if (perSlot <= 2.5)
        score += 0.4;
    else
        score += 0.1;

    // Direction counts here, unlike in variedIntervals: steps of +2 and -2 are two values.
    const auto distinctIntervals = distinctCount (s.intervals);
    if (distinctIntervals >= 6)
        score += 1;
    else if (distinctIntervals >= 4)
        score += 0.6;
    else if (distinctIntervals >= 2)
        score += 0.3;

    return score;
}

// Judges by keys, without the channel: at least 8 notes, 3 to 10 different keys, 70 per cent of
// the notes in 35..59 and three kinds of drum element. Notes that fit a major scale well must then
// also show a drum rhythm.
bool looksLikeDrumKit (const NoteStatistics& s)
{
    if (s.count < 8)
        return false;

    int elementBits = 0;
    int pitchClasses[12] = {};
    int inDrumRange = 0;

    for (const auto key : s.keys)
    {
        // The second modulo brings negative keys into 0..11: -1 becomes 11.
        ++pitchClasses[((key % 12) + 12) % 12];
        if (const auto element = drumElementIndex (key); element >= 0)
            elementBits |= 1 << element;
        if (key >= 35 && key <= 59)
            ++inDrumRange;
    }

    const auto distinct = distinctCount (s.keys);
    const auto elements = std::popcount ((unsigned) elementBits);
    const double count = (double) s.keys.size();
    if (distinct < 3 || distinct > 10 || (double) inDrumRange / count < 0.7 || elements < 3)
        return false;

    static constexpr int majorSteps[] = { 0, 2, 4, 5, 7, 9, 11 };
    // The best share of notes that one of the twelve major scales covers. With 20 notes, 18 in a
    // scale give 0.9 and settle for drums at once; 19 give 0.95 and leave the decision to
    // drumPatternConfirmed.
    double bestFit = 0;
    for (int t = 0; t < 12; ++t)
    {
        int inScale = 0;
        for (const auto step : majorSteps)
            inScale += pitchClasses[(t + step) % 12];
        bestFit = std::max (bestFit, inScale / count);
    }

    // Tuned percussion fits a scale; only a real drum pattern overrules that.
    if (bestFit <= 0.92)
        return true;
    return drumPatternConfirmed (s.onsets);
}

// Three gates in turn: kick, snare and hihat all occur and make up most onsets, enough onsets
// share a slot with another key, and slots holding all three at once stay in the minority.
bool drumPatternConfirmed (const std::vector<NoteOnset>& onsets)
{
    if (onsets.empty())
        return false;

    // A set per slot, so the same key struck twice within a slot does not count as stacked.
    std::map<std::int64_t, std::set<std::int32_t>> slotKeys;
    std::map<std::int64_t, int> slotBits;
    int bits = 0;
    std::int64_t mainHits = 0;

    for (const auto& onset : onsets)
    {
        const auto slot = eighthSlot (onset.time);
        slotKeys[slot].insert (onset.key);

        const int bit = isKick (onset.key) ? 1 : isSnare (onset.key) ? 2 : isHihat (onset.key) ? 4 : 0;
        if (bit != 0)
        {
            ++mainHits;
            bits |= bit;
            slotBits[slot] |= bit;
        }
    }

    const auto count = (std::int64_t) onsets.size();
    // 7 is all three bits. The product stands for a share of 80 per cent without division: of 10
    // onsets, 8 main hits pass with 40 against 40, and 7 fail.
    if (bits != 7 || 5 * mainHits < 4 * count)
        return false;

    // Counts onsets rather than slots, and needs a fifth of them: 2 of 10 are enough.
    std::int64_t stacked = 0;
    for (const auto& onset : onsets)
        if (slotKeys[eighthSlot (onset.time)].size() > 1)
            ++stacked;
    if (5 * stacked < count)
        return false;

    std::int64_t allThree = 0;
    std::int64_t anyOfThree = 0;
    for (const auto& [slot, slotBitSet] : slotBits)
    {
        if (slotBitSet == 7)
            ++allThree;
        if (slotBitSet != 0)
            ++anyOfThree;
    }
    // With 8 slots holding main hits, 3 full ones pass (6 < 8) and 4 do not (8 < 8).
    return 2 * allThree < anyOfThree;
}

std::optional<std::string> drumElementOfKey (std::int32_t key)
{
    // The order has to match the positions that drumElementIndex returns.
    static constexpr const char* elements[] = { "kick", "snare", "hihat", "tom", "cymbal", "perc" };
    if (const auto element = drumElementIndex (key); element >= 0)
        return elements[element];
    return std::nullopt;
}

namespace
{
/** The note words in the order they are given: "drums" alone, or any of the others. */
constexpr const char* noteWordTexts[] = { "drums", "bass", "pad", "pluck", "melody", "chords" };

/** noteRoleWords with the words as bits, bit i for noteWordTexts[i]. */
struct NoteWordBits
{
    // Says the same as bit 0 of `words`, so the two must be set together.
    bool drums = false;
    unsigned words = 0;
};

NoteWordBits noteWordBits (const std::vector<SoundingNote>& notes)
{
    // The velocities are read only when a verdict comes to ask for them.
    KeptNotes kept;
    auto s = gatherStatistics (notes, false, kept);
    bool velocitiesRead = false;
    // Reads the velocities on the first request and once only, since addVelocities appends. The
    // verdicts below ask for the spread after cheaper tests, so many clips need not have their
    // velocity text parsed.
    const auto spreadBelow = [&] (double limit)
    {
        if (! velocitiesRead)
        {
            addVelocities (s, kept);
            velocitiesRead = true;
        }
        return velocitySpreadBelow (s, limit);
    };

    NoteWordBits result;
    // Has to come before the drum verdict: without notes nothing could have cleared
    // allOnDrumChannel.
    if (s.count == 0)
        return result;

    result.drums = s.allOnDrumChannel || looksLikeDrumKit (s);
    if (result.drums)
    {
        result.words |= 1u << 0;
        return result;
    }
    // A single note can be drums, but it is too little for the other words.
    if (s.count < 2)
        return result;

    const double averageKey = s.keySum / s.count;
    const double averageDuration = s.durationSum / s.count;
    const int range = s.keyHigh - s.keyLow;
    // A span of 0 makes the density infinite, so it cannot pass as sparse, and the shares below
    // become 0 instead of dividing by zero.
    const double density = s.span > 0 ? s.count / s.span : std::numeric_limits<double>::infinity();
    const double chordShare = s.span > 0 ? s.chordTime / s.span : 0;
    const double silentShare = s.span > 0 ? s.silentTime / s.span : 0;

    // This and the following tests are independent, so a clip may collect several words.
    if (averageKey < 48 && range < 24 && averageDuration > 0.2 && spreadBelow (25))
        result.words |= 1u << 1;

    if (averageDuration > 3 && s.count >= 8 && s.span > 0 && chordShare > 0.7 && spreadBelow (15)
        && range > 6 && density < 1)
        result.words |= 1u << 2;

    if (averageDuration < 0.2 && s.durationMax < 1 && s.count > 8 && s.span > 0 && silentShare > 0.6
        && variedIntervals (s))
        result.words |= 1u << 3;

    if (distinctCount (s.keys) >= 3)
    {
        // Two ways to be a melody: a wide, nearly single-voiced line with directed or varied
        // steps, or a good melodyScore over at least 8 notes that tolerates a little more overlap.
        const bool line = range > 18 && polyphonyBelow (s, 2) && (mostlyOneDirection (s) || variedIntervals (s))
                          && (averageKey > 55 || s.keyHigh > 72);
        const bool scored = melodyScore (s) >= 2 && polyphonyBelow (s, 2.5) && s.count >= 8
                            && (averageKey > 50 || s.keyHigh > 67);
        if (line || scored)
            result.words |= 1u << 4;
    }

    // soundTime is tested first because averagePolyphony divides by it. Three keys held together
    // for two beats give a polyphony of 3 and a chord share of 1, and pass.
    if (s.soundTime > 0 && averagePolyphony (s) >= 2.5 && s.count >= 3 && s.span >= 0.5 && chordShare > 0.3)
        result.words |= 1u << 5;

    return result;
}

} // namespace

NoteRoleWords noteRoleWords (const std::vector<SoundingNote>& notes)
{
    const auto bits = noteWordBits (notes);

    NoteRoleWords result;
    result.drums = bits.drums;
    for (std::size_t i = 0; i < std::size (noteWordTexts); ++i)
        if ((bits.words & (1u << i)) != 0)
            result.words.emplace_back (noteWordTexts[i]);
    return result;
}

std::vector<RoleLabel> trackRoleWords (const std::vector<SoundingNote>& notes)
{
    std::vector<RoleLabel> labels;
    // The loop keeps the temporary result alive until it ends, so its words can be moved out.
    for (auto& word : noteRoleWords (notes).words)
        labels.push_back ({ std::move (word), "notes" });
    return labels;
}

// The label decides first and the source breaks ties: for label index 2, "clip_name" gives 20 and
// "notes" 23. The factor 10 leaves room for the six source values 0..5; unknown sources come last
// within a label, and unknown labels after the whole vocabulary.
int labelOrderKey (const RoleLabel& label)
{
    static constexpr const char* sources[] = { "clip_name", "track_name", "folder_name", "notes", "key_layout" };

    int sourceIndex = 5;
    for (int i = 0; i < 5; ++i)
        if (label.source == sources[i])
            sourceIndex = i;

    const int labelIndex = roleIndex (label.label).value_or ((int) roleVocabulary.size());
    return labelIndex * 10 + sourceIndex;
}

namespace
{
/** trackRoleFromNotes with the name labels from `namesToLabels (names, count, drumHint)`. */
template <typename NamesToLabels>
std::vector<RoleLabel> roleFromNotes (const std::optional<std::vector<SoundingNote>>& notes, const ClipNames& names,
                                      NamesToLabels&& namesToLabels)
{
    // Without notes no bit is set, so drums stays false and *notes below is not touched.
    const auto noteWords = notes.has_value() ? noteWordBits (*notes) : NoteWordBits {};

    // A clip outside folders has only its own name and its track's, kept here without a list.
    std::array<SourceName, 2> nearNames;
    std::vector<SourceName> allNames;
    const SourceName* sourceNames = nearNames.data();
    std::size_t sourceCount = nearNames.size();

    if (names.folderNames.empty())
    {
        nearNames[0] = { names.clipName, "clip_name" };
        nearNames[1] = { names.trackName, "track_name" };
    }
    else
    {
        allNames.reserve (2 + names.folderNames.size());
        allNames.push_back ({ names.clipName, "clip_name" });
        allNames.push_back ({ names.trackName, "track_name" });
        for (const auto& folder : names.folderNames)
            allNames.push_back ({ folder, "folder_name" });
        // Taken after the last push_back, since a growing vector could move its elements and leave
        // the pointer dangling.
        sourceNames = allNames.data();
        sourceCount = allNames.size();
    }

    auto labels = namesToLabels (sourceNames, sourceCount, noteWords.drums);

    // Names that already say drums leave the notes only their drum verdict.
    const bool namedDrums = hasLabel (labels, "drums") || hasLabel (labels, "percussion");
    // Bit 0 is "drums", the first of noteWordTexts; the mask relies on that order.
    const auto wordsTaken = namedDrums ? noteWords.words & 1u : noteWords.words;
    labels.reserve (labels.size() + (std::size_t) std::popcount (wordsTaken));
    for (std::size_t i = 0; i < std::size (noteWordTexts); ++i)
        if ((wordsTaken & (1u << i)) != 0)
            labels.push_back ({ noteWordTexts[i], "notes" });

    // A drum element already named by a label keeps the key layout from adding its own guesses.
    const bool namedElement = std::any_of (labels.begin(), labels.end(), [] (const RoleLabel& l)
                                           { return roleGroup (l.label) == RoleGroup::drumElement; });

    if (noteWords.drums && ! namedElement)
    {
        for (const auto& note : *notes)
        {
            if (note.duration <= 0)
                continue;
            // The pair test lets an element in once, however often its keys occur: keys 36, 35, 42
            // add "kick" and "hihat".
            if (auto element = drumElementOfKey (note.key); element && ! hasPair (labels, *element, "key_layout"))
                labels.push_back ({ std::move (*element), "key_layout" });
        }
    }

    std::sort (labels.begin(), labels.end(),
               [] (const RoleLabel& a, const RoleLabel& b) { return labelOrderKey (a) < labelOrderKey (b); });
    return labels;
}

} // namespace

std::vector<RoleLabel> trackRoleFromNotes (const std::optional<std::vector<SoundingNote>>& notes,
                                           const ClipNames& names)
{
    return roleFromNotes (notes, names,
                          [] (const SourceName* sourceNames, std::size_t count, bool drumHint)
                          {
                              // This lookup takes a vector, so the names are copied into one; the
                              // overload with a cache passes the pointer and count straight on.
                              return labelsFromNames (std::vector<SourceName> (sourceNames, sourceNames + count),
                                                      drumHint);
                          });
}

std::vector<RoleLabel> trackRoleFromNotes (const std::optional<std::vector<SoundingNote>>& notes,
                                           const ClipNames& names, NameRoleCache& cache)
{
    // The cache is held by reference and used before this call returns.
    return roleFromNotes (notes, names,
                          [&cache] (const SourceName* sourceNames, std::size_t count, bool drumHint)
                          { return labelsFromNames (sourceNames, count, drumHint, cache); });
}

} // namespace sarnik
