/*
 * Turns note and curve texts from a converted document into MIDI values, and finds clips by child
 * indexes. For curves, control runs from curveToMidiSteps through curveMidiTarget, which picks the
 * event kind, to one CurveStepper per usable curve. The steppers append to one shared result,
 * which is sorted by tick once the last curve is done. Bad input ends in an empty optional, a
 * false, an unknown value or a raised counter, so one unusable curve or point does not stop the
 * rest.
 */
#include "Core/Analysis/Music/SharedImport.h"

#include "Core/Analysis/Music/MusicalTime.h"
#include "Core/Formats/NumberText.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sarnik
{
namespace
{
// Both bounds are inclusive, and a missing value fails, so callers may dereference after a true
// result.
bool isInRange (const std::optional<std::int32_t>& value, int low, int high)
{
    return value.has_value() && *value >= low && *value <= high;
}

// The kinds have a zero low nibble, so adding a channel of 0 to 15 cannot change the kind: 0xB0 +
// 3 gives 0xB3.
MidiStep makeStep (const CurveMidiTarget& target, std::int64_t tick, std::int32_t value)
{
    MidiStep step;
    step.tick = tick;
    step.status = (std::uint8_t) (target.status + target.channel);
    switch (target.status)
    {
        case 0xE0:
            // Pitch bend sends its 14 bits as two 7-bit halves, low half first: 8192 becomes data1
            // 0 and data2 64.
            step.data1 = (std::uint8_t) (value & 0x7F);
            step.data2 = (std::uint8_t) ((value >> 7) & 0x7F);
            break;
        case 0xD0:
            step.data1 = (std::uint8_t) value;
            step.data2 = 0;
            break;
        default:
            step.data1 = (std::uint8_t) target.number;
            step.data2 = (std::uint8_t) value;
            break;
    }
    return step;
}

/** The steps of one curve, appended to the result. */
class CurveStepper
{
public:
    // Curve, target and result are held by reference, so they must outlive the stepper.
    CurveStepper (const TickCurve& c, const CurveMidiTarget& t, std::int64_t limit, MidiSteps& out)
        : curve (c), target (t), tickLimit (limit), result (out)
    {
    }

    void run()
    {
        const auto& points = curve.points;
        for (size_t k = 0; k < points.size(); ++k)
        {
            const auto& point = points[k];
            const bool ramp = point.interpolation.has_value() && *point.interpolation == "linear"
                              && k + 1 < points.size() && convert (point.value).has_value()
                              && convert (points[k + 1].value).has_value();
            // Without "linear", a next point or two convertible ends, the value holds until the
            // next point.
            if (! ramp)
            {
                emit (k);
                continue;
            }
            emit (k);
            sampleRamp (point, points[k + 1]);
            // The next pass of the loop starts with this same point; lastIndex makes that second
            // emit return at once, so it is neither written nor counted twice.
            emit (k + 1);
        }
    }

private:
    std::optional<std::int32_t> convert (std::string_view text) const
    {
        return target.status == 0xE0 ? unitTo14Bit (text) : unitTo7Bit (text);
    }

    void append (std::int64_t tick, std::int32_t value)
    {
        result.steps.push_back (makeStep (target, tick, value));
        lastValue = value;
    }

    void emit (size_t k)
    {
        if (lastIndex == k)
            return;
        lastIndex = k;

        const auto& point = curve.points[k];
        // The time is tested before the value, so a point that is both outside and unreadable
        // counts only as outside.
        if (point.time < 0 || point.time >= tickLimit)
        {
            ++result.outsidePoints;
            return;
        }
        const auto value = convert (point.value);
        if (! value.has_value())
        {
            ++result.badValues;
            return;
        }
        // lastValue is empty at first, so a curve's first usable point always gives a step; after
        // that, repeats of the last written value are dropped.
        if (lastValue != value)
            append (point.time, *value);
    }

    /** The MIDI value of the ramp at tick s, through the same number text a
        written value would have; none where that gives no text or no value. */
    std::optional<std::int32_t> valueAt (std::int64_t s, std::int64_t t0, std::int64_t t1, double a, double b) const
    {
        // Both differences are positive; unsigned arithmetic keeps them exact
        // even where the signed difference would overflow.
        const auto along = (double) ((std::uint64_t) s - (std::uint64_t) t0);
        const auto span = (double) ((std::uint64_t) t1 - (std::uint64_t) t0);
        const double value = along / span * (b - a) + a;
        const auto text = formatNumberText (value, false);
        return text.has_value() ? convert (*text) : std::nullopt;
    }

    bool changesAt (std::int64_t s, std::int64_t t0, std::int64_t t1, double a, double b) const
    {
        const auto value = valueAt (s, t0, t1, a, b);
        return value.has_value() && value != lastValue;
    }

    void sampleRamp (const TickPoint& from, const TickPoint& to)
    {
        // Dereferenced without a test: run() calls this only when both texts converted to a MIDI
        // value.
        const double a = *parseNumberText (from.value);
        const double b = *parseNumberText (to.value);
        const std::int64_t t0 = from.time;
        const std::int64_t t1 = to.time;
        // Keeps t0 + 10 below from overflowing.
        if (t0 > std::numeric_limits<std::int64_t>::max() - 10)
            return;

        std::int64_t s = t0 + 10;
        // Skips the samples before tick 0 in whole steps of 10, which keeps the grid counted from
        // t0: s = -25 moves up by 30 to 5, and s = -20 to 0.
        if (s < 0)
            s += ((-s + 9) / 10) * 10;
        // The end is exclusive, since run() emits the end point itself. Points that share a tick
        // or run backwards leave no samples.
        const std::int64_t end = std::min (t1, tickLimit);
        if (s >= end)
            return;

        // Samples every 10 ticks. A ramp far longer than any clip (bad input)
        // jumps from one change of the MIDI value to the next instead, which
        // gives the same steps because the value only moves one way.
        constexpr std::int64_t plainSamples = 1000000;
        // Counts the samples in [s, end): s = 10 and end = 30 give 19 / 10 + 1 = 2, the ticks 10
        // and 20.
        const std::int64_t sampleCount = (end - 1 - s) / 10 + 1;
        if (sampleCount <= plainSamples)
        {
            for (std::int64_t i = 0; i < sampleCount; ++i, s += 10)
                if (changesAt (s, t0, t1, a, b))
                    append (s, *valueAt (s, t0, t1, a, b));
            return;
        }

        std::int64_t first = 0;
        while (first < sampleCount)
        {
            const auto tickOf = [s] (std::int64_t i) { return s + i * 10; };
            if (! changesAt (tickOf (first), t0, t1, a, b))
            {
                // Binary search for the first later sample whose value differs from lastValue. The
                // sample at first does not differ, and the ramp moves one way, so once a sample
                // differs the later ones do too. If none differs, low ends at sampleCount.
                std::int64_t low = first + 1;
                std::int64_t high = sampleCount;
                while (low < high)
                {
                    const auto mid = low + (high - low) / 2;
                    if (changesAt (tickOf (mid), t0, t1, a, b))
                        high = mid;
                    else
                        low = mid + 1;
                }
                first = low;
                if (first >= sampleCount)
                    break;
            }
            append (tickOf (first), *valueAt (tickOf (first), t0, t1, a, b));
            ++first;
        }
    }

    const TickCurve& curve;
    const CurveMidiTarget& target;
    const std::int64_t tickLimit;
    MidiSteps& result;
    std::optional<size_t> lastIndex;
    std::optional<std::int32_t> lastValue;
};
} // namespace

KnownInt velocityFromText (const std::optional<std::string>& text)
{
    if (! text.has_value())
        return KnownInt::unknown ("fehlt");

    const auto value = parseNumberText (*text);
    if (! value.has_value() || *value < 0 || *value > 1)
        return KnownInt::unknown ("fehler");

    auto velocity = (std::int32_t) *roundHalfAway (*value * 127);
    // Small velocities would round to 0: 0.003 * 127 = 0.381 becomes 0 and is raised to 1.
    if (velocity == 0)
        velocity = 1;
    return KnownInt::of (velocity, ValueOrigin::file);
}

std::optional<std::int32_t> parseIntText (const std::optional<std::string>& text)
{
    if (! text.has_value())
        return std::nullopt;

    std::string_view digits (*text);
    const bool negative = ! digits.empty() && digits.front() == '-';
    if (negative)
        digits.remove_prefix (1);
    if (digits.empty())
        return std::nullopt;

    // The negative range reaches one further, so "-2147483648" passes and "2147483648" does not.
    // Testing after each digit keeps the 64-bit sum from overflowing, however long the text is.
    const std::int64_t bound = negative ? 2147483648LL : 2147483647LL;
    std::int64_t value = 0;
    for (const char c : digits)
    {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
        if (value > bound)
            return std::nullopt;
    }
    return (std::int32_t) (negative ? -value : value);
}

bool curveMidiTarget (const TickCurve& curve, CurveMidiTarget& target)
{
    // A curve without a channel goes to channel 0, but a channel text that is unreadable or out of
    // range refuses the curve.
    int channel = 0;
    if (curve.channel.has_value())
    {
        const auto parsed = parseIntText (curve.channel);
        if (! isInRange (parsed, 0, 15))
            return false;
        channel = *parsed;
    }

    CurveMidiTarget found;
    found.channel = channel;
    if (curve.expression == "pitchBend")
    {
        found.status = 0xE0;
    }
    else if (curve.expression == "channelController")
    {
        const auto number = parseIntText (curve.controller);
        if (! isInRange (number, 0, 127))
            return false;
        found.status = 0xB0;
        found.number = *number;
    }
    else if (curve.expression == "channelPressure")
    {
        found.status = 0xD0;
    }
    else if (curve.expression == "polyPressure")
    {
        const auto number = parseIntText (curve.key);
        if (! isInRange (number, 0, 127))
            return false;
        found.status = 0xA0;
        found.number = *number;
    }
    else
    {
        return false;
    }

    // Written only on success; after a false result the caller's target is unchanged.
    target = found;
    return true;
}

MidiSteps curveToMidiSteps (const std::vector<TickCurve>& curves, std::int64_t tickLimit)
{
    MidiSteps result;
    for (const auto& curve : curves)
    {
        CurveMidiTarget target;
        if (! curveMidiTarget (curve, target))
        {
            ++result.unusableCurves;
            continue;
        }
        // Each curve gets a new stepper, so repeats are dropped within a curve but not between two
        // curves with the same target.
        CurveStepper (curve, target, tickLimit, result).run();
    }

    // Steps arrive curve by curve; the sort must be stable to keep that order among steps of one
    // tick.
    std::stable_sort (result.steps.begin(), result.steps.end(),
                      [] (const MidiStep& a, const MidiStep& b) { return a.tick < b.tick; });
    return result;
}

std::vector<std::uint64_t> arrangementLanesPath (const XmlNode& root, std::uint64_t a, std::uint64_t b)
{
    for (size_t i = 0; i < root.children.size(); ++i)
    {
        const auto& child = root.children[i];
        if (child.name != "Arrangement")
            continue;
        // An "Arrangement" without "Lanes" is passed over and the search goes on with the next
        // child. The indexes a and b are appended without a check against the tree.
        for (size_t j = 0; j < child.children.size(); ++j)
            if (child.children[j].name == "Lanes")
                return { (std::uint64_t) i, (std::uint64_t) j, a, b };
    }
    return {};
}

std::optional<ClipLocation> clipLocation (const XmlNode& root, const std::vector<std::uint64_t>& indexes)
{
    if (indexes.empty())
        return std::nullopt;

    ClipLocation location;
    const XmlNode* current = &root;
    for (const auto index : indexes)
    {
        if (index >= current->children.size())
            return std::nullopt;
        current = &current->children[(size_t) index];
        // A deeper element overwrites the track found above it, and the clip's own attribute comes
        // last. The root's attributes are not read.
        if (const auto* track = findAttribute (*current, "track"))
            location.track = *track;
        if (current->name == "ClipSlot")
            if (const auto* id = findAttribute (*current, "id"))
                location.slot = *id;
    }

    if (current->name != "Clip")
        return std::nullopt;
    if (const auto* time = findAttribute (*current, "time"))
        location.time = *time;
    return location;
}

} // namespace sarnik
