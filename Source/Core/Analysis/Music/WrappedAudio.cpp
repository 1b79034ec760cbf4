/*
 * Folds an audio clip and the clip around it into one, derives a tempo from warp markers, and
 * turns MIDI integers into unit-range number texts. Clip values are number texts, so the
 * flattening parses each one it needs, does the arithmetic in doubles and formats the result back
 * to text. A shape test runs before the flattening and guarantees the units and the single inner
 * clip that are then dereferenced. Refusals travel as empty optionals or as an unknown number with
 * a reason, and no state is kept between calls.
 */
#include "Core/Analysis/Music/WrappedAudio.h"

#include "Core/Analysis/Music/NameKeyTempo.h"
#include "Core/Formats/NumberText.h"

#include <algorithm>
#include <cmath>

namespace sarnik
{

namespace
{

const std::string beatsUnit = "beats";
const std::string secondsUnit = "seconds";

std::optional<double> readNumber (const OptionalText& text)
{
    if (! text.has_value())
        return std::nullopt;

    return parseNumberText (*text);
}

// Text that is present but does not read as a number counts as not zero, so such a clip goes on to
// the stricter checks.
bool isZeroOrAbsent (const OptionalText& text)
{
    if (! text.has_value())
        return true;

    const auto value = parseNumberText (*text);
    return value.has_value() && *value == 0.0;
}

/** The inner clip starts with the outer one and plays from its own start. */
bool isInnerAtZero (const Clip& inner)
{
    return isZeroOrAbsent (inner.time) && isZeroOrAbsent (inner.playStart);
}

std::string numberTextOrNan (double value)
{
    return formatNumberText (value, true).value_or ("nan");
}

/** A time text from one unit to another at bpm; none when it does not read,
    the units are not beats and seconds, or the tempo is unusable. */
std::optional<double> convertTimeText (const OptionalText& text, const std::string& from, const std::string& to,
                                       double bpm)
{
    const auto value = readNumber (text);

    if (! value.has_value())
        return std::nullopt;

    // Zero is the same in beats and seconds, and equal units need no conversion, so both pass even
    // when the tempo is unusable.
    if (from == to || *value == 0.0)
        return value;

    // Writing the test as not greater than zero refuses zero and negative tempos; the finite check
    // covers NaN and infinity.
    if (! std::isfinite (bpm) || ! (bpm > 0.0))
        return std::nullopt;

    double converted = 0.0;

    // At 120 BPM, 4 beats become 4 * 60 / 120 = 2 seconds, and 2 seconds become 120 * 2 / 60 = 4
    // beats.
    if (from == beatsUnit && to == secondsUnit)
        converted = *value * 60.0 / bpm;
    else if (from == secondsUnit && to == beatsUnit)
        converted = bpm * *value / 60.0;
    else
        return std::nullopt;

    if (! std::isfinite (converted))
        return std::nullopt;

    return converted;
}

/** An outer clip with no content of its own around exactly one plain audio
    clip, in a shape whose timing survives being folded into one clip. */
bool isWrappedAudioClip (const Clip& outer)
{
    if (! outer.contents.empty() || outer.innerClips.size() != 1)
        return false;

    const auto& inner = outer.innerClips.front();

    if (! inner.innerClips.empty() || inner.contents.size() != 1 || inner.contents.front().kind != ContentKind::audio)
        return false;

    // The flattening dereferences both units without asking again, so their presence has to be
    // settled here.
    if (! outer.timeUnit.has_value() || ! outer.duration.has_value() || ! inner.contentTimeUnit.has_value())
        return false;

    // A loop needs both of its ends; half a loop is refused rather than completed.
    if (outer.loopStart.has_value() != outer.loopEnd.has_value())
        return false;

    if (! isInnerAtZero (inner))
    {
        // With an offset inner clip, the outer play range and loop would refer to a different zero
        // point than the inner content, so only an outer clip without them qualifies.
        if (outer.playStart.has_value() || outer.playStop.has_value() || outer.loopStart.has_value())
            return false;

        // The two times are added later without conversion, which works only in one common unit.
        if (inner.timeUnit != outer.timeUnit)
            return false;

        const auto innerTime = readNumber (inner.time);
        const auto innerDuration = readNumber (inner.duration);
        const auto outerTime = readNumber (outer.time);
        const auto outerDuration = readNumber (outer.duration);

        // The inner start may be zero here, when only its play start is set, but its length must
        // be above zero.
        if (! innerTime.has_value() || *innerTime < 0.0 || ! innerDuration.has_value() || ! (*innerDuration > 0.0)
            || ! outerTime.has_value() || ! outerDuration.has_value())
            return false;

        // The inner clip must lie wholly inside the outer one.
        if (! (*outerDuration + 1e-9 >= *innerTime + *innerDuration))
            return false;
    }

    // A stop at the end of the file cuts nothing off. One that ends the sound earlier would be a
    // real trim, and the clip is then left as it is.
    if (inner.playStop.has_value())
    {
        // A play stop only where it is the file's own end.
        if (*inner.contentTimeUnit != secondsUnit)
            return false;

        const auto stop = readNumber (inner.playStop);
        const auto fileLength = readNumber (inner.contents.front().audioDuration);

        if (! stop.has_value() || ! fileLength.has_value() || ! (std::abs (*stop - *fileLength) <= 1e-9))
            return false;
    }

    return ! inner.loopStart.has_value() && ! inner.loopEnd.has_value();
}

} // namespace

// Starts from a copy of the inner clip and overwrites what the outer clip decides, so the audio
// content and its unit stay those of the inner clip. The input is not changed, and a value that
// fails to convert discards the half-built result.
std::optional<Clip> flattenWrappedAudioClip (const Clip& clip, double bpm)
{
    if (! isWrappedAudioClip (clip))
        return std::nullopt;

    const auto& inner = clip.innerClips.front();
    // The outer play range is in the outer content unit, or in its time unit when that is absent.
    // The fallback is dereferenced even when it is not needed, which the shape test has made
    // possible.
    const auto from = clip.contentTimeUnit.value_or (*clip.timeUnit);
    const auto& to = *inner.contentTimeUnit;

    Clip result = inner;
    result.time = clip.time;
    result.duration = clip.duration;
    result.timeUnit = clip.timeUnit;

    if (clip.playStart.has_value())
    {
        const auto start = convertTimeText (clip.playStart, from, to, bpm);

        if (! start.has_value())
            return std::nullopt;

        result.playStart = numberTextOrNan (*start);
    }

    // Without an outer play stop, the copy keeps the inner one, which the shape test allowed only
    // at the end of the file.
    if (clip.playStop.has_value())
    {
        const auto stop = convertTimeText (clip.playStop, from, to, bpm);

        if (! stop.has_value())
            return std::nullopt;

        result.playStop = numberTextOrNan (*stop);
    }

    // An offset inner clip keeps its own length and moves by the outer start: an outer time of 8
    // and an inner time of 2 with duration 4 give time 10, duration 4. Its own play start survives
    // from the copy, since the outer clip has none in this case.
    if (! isInnerAtZero (inner))
    {
        const auto outerTime = readNumber (clip.time);
        const auto innerTime = inner.time.has_value() ? readNumber (inner.time) : std::optional<double> (0.0);

        if (! outerTime.has_value() || ! innerTime.has_value())
            return std::nullopt;

        result.time = numberTextOrNan (*outerTime + *innerTime);
        result.duration = inner.duration;
    }

    if (clip.enable.has_value())
        result.enable = clip.enable;

    if (clip.loopStart.has_value())
    {
        const auto loopStart = convertTimeText (clip.loopStart, from, to, bpm);
        const auto loopEnd = convertTimeText (clip.loopEnd, from, to, bpm);

        // Both ends must convert and enclose a range longer than zero.
        if (! loopStart.has_value() || ! loopEnd.has_value() || ! (*loopStart < *loopEnd))
            return std::nullopt;

        // A play stop that lies elsewhere than the loop end cannot be expressed once the loop
        // replaces it, so it refuses the clip. For a loop end of 16 beats at 120 BPM the stop has
        // to be 8 seconds, give or take 1e-6.
        if (result.playStop.has_value())
        {
            // The loop takes over the end of the play range.
            const auto stop = parseNumberText (*result.playStop);

            if (! stop.has_value() || ! (std::abs (*stop - *loopEnd) <= 1e-6))
                return std::nullopt;

            result.playStop.reset();
        }

        result.loopStart = numberTextOrNan (*loopStart);
        result.loopEnd = numberTextOrNan (*loopEnd);
    }

    return result;
}

// Each pair of neighbouring markers gives one tempo: 4 beats over 2 seconds are 4 * 60 / 2 = 120
// BPM. One bad pair or one list in other units makes the whole answer unknown, whatever the other
// lists say.
KnownNumber warpMarkerTempo (const std::vector<WarpMarkerList>& lists)
{
    std::vector<double> tempos;
    bool warped = false;

    for (const auto& list : lists)
    {
        if (list.markers.empty())
            continue;

        warped = true;

        if (list.timeUnit != beatsUnit || list.contentTimeUnit != secondsUnit)
            return KnownNumber::unknown ("warp markers in other units");

        // A list with a single marker has no pair and adds no tempo. If no other list adds one
        // either, the sample counts as not warped.
        for (std::size_t i = 1; i < list.markers.size(); ++i)
        {
            const auto& previous = list.markers[i - 1];
            const auto& marker = list.markers[i];
            const auto t0 = parseNumberText (previous.time);
            const auto c0 = parseNumberText (previous.contentTime);
            const auto t1 = parseNumberText (marker.time);
            const auto c1 = parseNumberText (marker.contentTime);

            if (! t0 || ! c0 || ! t1 || ! c1)
                return KnownNumber::unknown ("warp markers are not ascending");

            const auto beats = *t1 - *t0;
            const auto seconds = *c1 - *c0;

            if (! (beats > 0.0) || ! (seconds > 0.0))
                return KnownNumber::unknown ("warp markers are not ascending");

            const auto tempo = beats * 60.0 / seconds;

            if (! std::isfinite (tempo))
                return KnownNumber::unknown ("warp markers are not ascending");

            tempos.push_back (tempo);
        }
    }

    if (! warped || tempos.empty())
        return KnownNumber::unknown ("not warped in the project");

    const auto [lowest, highest] = std::minmax_element (tempos.begin(), tempos.end());

    // The extremes are compared, not neighbours, so a slow drift through many small steps is
    // noticed as well.
    if (*highest - *lowest > 0.01)
        return KnownNumber::unknown ("the warp markers give different tempos");

    return KnownNumber::of (tempos.front(), ValueOrigin::computed);
}

KnownNumber combineSampleTempo (const KnownNumber& fromName, const KnownNumber& fromWarps)
{
    // Names tend to carry rounded tempos, hence a wider margin than among markers: 120 against
    // 120.04 keeps the name's 120, while 120 against 120.1 is unknown.
    if (fromName.known && fromWarps.known && std::abs (fromName.value - fromWarps.value) > 0.05)
        return KnownNumber::unknown ("the file name and warp markers give different tempos");

    if (fromName.known)
        return fromName;

    if (fromWarps.known)
        return fromWarps;

    // "Not in the name" says less than whatever kept the markers from a tempo.
    return KnownNumber::unknown (fromName.reason == notInNameReason ? fromWarps.reason : fromName.reason);
}

std::optional<std::string> midiValueText (std::int32_t value)
{
    if (value < 0 || value > 127)
        return std::nullopt;

    // The divisor 127 maps the top value to exactly 1, so 64 gives about 0.504 and not one half.
    return formatNumberText (value / 127.0, false);
}

std::optional<std::string> pitchBendText (std::int32_t value)
{
    if (value < 0 || value > 16383)
        return std::nullopt;

    // The plain division would give 8192 / 16383, about 0.50003, and a centred wheel would read as
    // slightly bent.
    if (value == 8192)
        return formatNumberText (0.5, false);

    return formatNumberText (value / 16383.0, false);
}

} // namespace sarnik
