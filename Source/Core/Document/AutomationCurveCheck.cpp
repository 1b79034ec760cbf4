/*
 * Decides whether an automation curve is kept as a checked node or left out, and records what was
 * lost. checkDawPoints hands the curve to checkPoints, which first settles the Target child, then
 * sends tempo and metre curves through a unit test and a point count, and the others through rules
 * that depend on the expression and on whether the curve stands in a note, a clip or a track. An
 * empty result means the curve is dropped; the loss, where it is reported, goes into the parent's
 * lists or into flags, errors and counters of the shared DawCheckState. That state must already
 * hold the transport tempo, the tempo and time signature ids, the units and the current nesting
 * depths, since the decisions read them. collectAutomationTargets is a separate walk that only
 * gathers the parameters named by Target elements.
 */
#include "Core/Document/AutomationCurveCheck.h"

#include "Core/Document/DawProjectCheck.h"
#include "Core/Document/DawSchemaRules.h"
#include "Core/Formats/NumberText.h"
#include "Core/Platform/WorkerPool.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace sarnik
{
namespace
{
// Outside a note these are kept in a clip or on a known track. Inside a note they match no keeping
// rule.
constexpr std::array<std::string_view, 4> channelExpressions{"pitchBend", "channelController", "channelPressure",
                                                             "polyPressure"};
// Kept inside a note. "transpose" outside a note takes its own path through checkTransposition.
constexpr std::array<std::string_view, 5> noteExpressions{"transpose", "pressure", "timbre", "pan", "gain"};
// Left out when they stand outside a note. The list overlaps noteExpressions on purpose of place:
// "gain" is kept inside a note and reported as lost outside one, while "formant" is in this list
// alone and so is not kept inside a note either.
constexpr std::array<std::string_view, 5> perNoteExpressions{"gain", "pan", "timbre", "formant", "pressure"};

// A null name matches nothing, so callers may dereference the expression once this returned true.
template <std::size_t size> bool isOneOf (const std::array<std::string_view, size>& names, const std::string* name)
{
    return name != nullptr && std::find (names.begin(), names.end(), *name) != names.end();
}

const char* const missingTargetError = "<Points>: first child must be <Target>";
const char* const repeatedTargetError = "<Points>: <Target> appears more than once";

/** The value of an attribute that passed the Integer check; none when absent or not such an integer. */
std::optional<std::int64_t> integerAttribute (const XmlNode& element, std::string_view name)
{
    const auto* text = findAttribute (element, name);

    // checkAttributeValue returns an error text, so empty means valid. The check must come before
    // the parsing below, which takes a first character for granted and treats what follows the
    // sign as digits.
    if (text == nullptr || !checkAttributeValue (DawValueType::Integer, *text).empty())
        return std::nullopt;

    std::string_view digits (*text);
    const bool negative = digits.front() == '-';

    if (digits.front() == '+' || digits.front() == '-')
        digits.remove_prefix (1);

    // "-12" has lost its sign here: 1, then 1 * 10 + 2 = 12, and the return gives -12.
    std::int64_t value = 0;

    for (const char c : digits)
        value = value * 10 + (c - '0');

    return negative ? -value : value;
}

// Needs both numbers present and at least 1: 6/8 passes, while 0/4 or a point without a
// denominator does not.
bool isValidMetrePoint (const XmlNode& point)
{
    if (std::string_view (point.name) != "TimeSignaturePoint")
        return false;

    const auto numerator = integerAttribute (point, "numerator");
    const auto denominator = integerAttribute (point, "denominator");
    return numerator.has_value() && denominator.has_value() && *numerator >= 1 && *denominator >= 1;
}

/** What one point of a tempo or metre curve gives its count: its time, when one reads,
    and whether the rest of it is usable. */
struct PointReading
{
    double time = 0.0;
    bool timed = false;
    bool usable = false;
};

// Time and usability are read independently, so a point with a bad value still takes part in the
// order check. It touches nothing but its arguments, which lets several threads run it at once.
PointReading readCurvePoint (const XmlNode& point, bool isTempo)
{
    // The first time and value, as findAttribute gives them, in one pass over the few attributes.
    const std::string* timeText = nullptr;
    const std::string* valueText = nullptr;

    for (const auto& [name, text] : point.attributes)
    {
        // The null tests make the first of two equal names win.
        if (timeText == nullptr && std::string_view (name) == "time")
            timeText = &text;
        else if (valueText == nullptr && std::string_view (name) == "value")
            valueText = &text;
    }

    PointReading reading;
    const auto time = timeText != nullptr ? parsePointNumber (*timeText) : std::nullopt;
    reading.timed = time.has_value();
    reading.time = time.value_or (0.0);

    if (isTempo)
    {
        // A tempo counts only on a RealPoint; with another element name the value stays empty and
        // the point is unusable, as is a tempo of 0 or less.
        const auto tempo = valueText != nullptr && std::string_view (point.name) == "RealPoint"
                               ? parsePointNumber (*valueText)
                               : std::nullopt;
        reading.usable = tempo.has_value() && *tempo > 0.0;
    }
    else
    {
        reading.usable = isValidMetrePoint (point);
    }

    return reading;
}

/** Counts the points of a tempo or metre curve in beats that are out of order or unusable.
    The points of a long curve are read side by side; their order is then judged in one pass. */
std::int32_t countInvalidPoints (const XmlNode& curve, std::size_t firstPoint, bool isTempoElement, bool isTempo)
{
    const auto& points = curve.children;
    // Guards the unsigned subtraction, which would wrap to a huge count if firstPoint lay beyond
    // the children.
    const auto count = points.size() > firstPoint ? points.size() - firstPoint : 0;
    std::vector<PointReading> readings (count);
    WorkerPool::forEachShare (count, ShareSize::curvePoints,
                              [&] (std::size_t first, std::size_t end)
                              {
                                  // Each index writes only its own slot of the presized vector, so
                                  // the shares need no lock. The loop after the call relies on the
                                  // shares being finished.
                                  for (auto i = first; i < end; ++i)
                                      readings[i] = readCurvePoint (points[firstPoint + i], isTempo);
                              });

    std::optional<double> previous;
    std::int32_t invalid = 0;

    for (const auto& reading : readings)
    {
        // Equal times are a tempo jump; a metre cannot change twice at one time.
        const bool inOrder = reading.timed && reading.time >= 0.0 &&
                             (!previous.has_value() || reading.time > *previous ||
                              (isTempoElement && reading.time == *previous));

        // A point that is out of order still becomes the reference for the next one. Times 0, 8,
        // 4, 6 therefore count one invalid point, the 4, because 6 is later than 4. A point
        // without a readable time leaves the reference as it was.
        if (reading.timed)
            previous = reading.time;

        // A point that is both out of order and unusable counts once.
        if (!inOrder || !reading.usable)
            ++invalid;
    }

    return invalid;
}

/** The kept curve, which takes the curve's attribute storage over. */
std::optional<DawNode> checkCurveElement (XmlNode& curve, DawCheckState& state)
{
    // The curve is moved from here, so callers finish reading its children and attributes first
    // and return the result directly.
    return checkDawElement (std::move (curve), state);
}

std::string automationText (const std::string& expression)
{
    return "Automation " + expression;
}

/** Keeps an expression curve whose points are RealPoints with time and value. */
std::optional<DawNode> checkExpressionPoints (XmlNode& curve, std::size_t firstPoint, const std::string& expression,
                                              bool inNote, bool inClip, DawNode& parent, DawCheckState& state)
{
    // The first unsuitable point drops the whole curve, so a curve leaves at most one entry
    // however many of its points are bad.
    for (std::size_t i = firstPoint; i < curve.children.size(); ++i)
    {
        const auto& point = curve.children[i];

        if (std::string_view (point.name) != "RealPoint")
        {
            // Outside notes and clips the loss is listed as automation under the expression's
            // name; inside them the entry names the unexpected element instead.
            if (!inNote && !inClip)
                parent.automationLeftOut.push_back (automationText (expression));
            else
                parent.leftOut.push_back ("Ausdruck mit <" + point.name + ">");

            return std::nullopt;
        }

        if (findAttribute (point, "time") == nullptr || findAttribute (point, "value") == nullptr)
        {
            parent.automationLeftOut.push_back (automationText (expression));
            return std::nullopt;
        }
    }

    return checkCurveElement (curve, state);
}

// Reached for "transpose" outside a note. The first child must be the Target, which holds because
// the caller found the expression on it.
std::optional<DawNode> checkTransposition (XmlNode& curve, std::size_t firstPoint, DawNode& parent, DawCheckState& state)
{
    std::string names;

    for (const auto& attribute : curve.children.front().attributes)
    {
        // A Target attribute besides the expression narrows the transposition, and the curve is
        // then not kept. With channel and key present the entry reads "Transponierung mit channel,
        // key".
        if (std::string_view (attribute.first) == "expression")
            continue;

        if (!names.empty())
            names += ", ";

        names += attribute.first;
    }

    if (!names.empty())
    {
        parent.leftOut.push_back ("Transponierung mit " + names);
        return std::nullopt;
    }

    for (std::size_t i = firstPoint; i < curve.children.size(); ++i)
    {
        if (std::string_view (curve.children[i].name) != "RealPoint")
        {
            parent.leftOut.push_back ("Transponierung mit <" + curve.children[i].name + ">");
            return std::nullopt;
        }
    }

    return checkCurveElement (curve, state);
}

// Walks the tree depth first and records a target's parameter whether or not its curve is kept
// later.
void collectTargets (const XmlNode& element, DawCheckState& state)
{
    if (std::string_view (element.name) == "Target")
        if (const auto* parameter = findAttribute (element, "parameter"))
            state.automatedParameters.insert (*parameter);

    for (const auto& child : element.children)
        collectTargets (child, state);
}
} // namespace

void collectAutomationTargets (const XmlNode& root, DawCheckState& state)
{
    collectTargets (root, state);
}

bool curveHoldsOnlyTargets (const XmlNode& curve)
{
    // The empty test is needed because all_of is true for an empty range, and a curve without
    // children is handled differently from one that has only targets.
    return !curve.children.empty() &&
           std::all_of (curve.children.begin(), curve.children.end(),
                        [] (const XmlNode& child) { return std::string_view (child.name) == "Target"; });
}

// True when the curve has points and each of them repeats the transport tempo, so dropping it
// loses nothing. Times are not looked at. An unreadable transport tempo, a curve without points or
// a child other than a RealPoint gives false.
bool isConstantTempoCurve (const XmlNode& curve, const DawCheckState& state)
{
    const auto tempo = parseNumberText (state.transportTempo);

    if (!tempo.has_value())
        return false;

    const std::size_t firstPoint =
        !curve.children.empty() && std::string_view (curve.children.front().name) == "Target" ? 1 : 0;

    if (firstPoint >= curve.children.size())
        return false;

    for (std::size_t i = firstPoint; i < curve.children.size(); ++i)
    {
        const auto& point = curve.children[i];

        if (std::string_view (point.name) != "RealPoint")
            return false;

        const auto* value = findAttribute (point, "value");
        const auto parsed = value != nullptr ? parsePointNumber (*value) : std::nullopt;

        // Compares the parsed numbers, not their texts, and exactly: one point of 120.5 against a
        // transport tempo of 120 is enough for false.
        if (!parsed.has_value() || *parsed != *tempo)
            return false;
    }

    return true;
}

namespace
{
std::optional<DawNode> checkPoints (XmlNode& curve, DawNode& parent, DawCheckState& state)
{
    const bool isTempoElement = std::string_view (curve.name) == "TempoAutomation";
    const bool isMetreElement = std::string_view (curve.name) == "TimeSignatureAutomation";
    const bool isTimelineCurve = isTempoElement || isMetreElement;

    // Drops a tempo or metre curve and records it. The flags are combined with their old values so
    // that an earlier curve's mark survives. The parts argument is what the drop adds to the count
    // of lost parts.
    const auto dropTimelineCurve = [&] (std::int32_t parts)
    {
        state.noteTempoAutomation = state.noteTempoAutomation || isTempoElement;
        state.noteTimeSignatureAutomation = state.noteTimeSignatureAutomation || isMetreElement;
        state.partsLeftOut += parts;
        state.tempoCurveDropped = true;
        return std::optional<DawNode>();
    };

    // Without points there is no change of tempo or metre to lose, so nothing is recorded. This
    // must precede the repeated-target test, which would otherwise mark the curve as dropped.
    if (isTimelineCurve && curveHoldsOnlyTargets (curve))
        return std::nullopt;

    if (curve.children.empty())
    {
        if (!isTimelineCurve)
        {
            state.errors.push_back (missingTargetError);
            return std::nullopt;
        }

        return dropTimelineCurve (1);
    }

    const bool hasTarget = std::string_view (curve.children.front().name) == "Target";

    // Only the two timeline elements may go without a Target; their name already says what they
    // control.
    if (!hasTarget && !isTimelineCurve)
    {
        state.errors.push_back (missingTargetError);
        return std::nullopt;
    }

    const std::size_t firstPoint = hasTarget ? 1 : 0;
    const std::string* expression = nullptr;
    const std::string* parameter = nullptr;

    if (hasTarget)
    {
        const bool targetRepeats =
            std::any_of (curve.children.begin() + 1, curve.children.end(),
                         [] (const XmlNode& child) { return std::string_view (child.name) == "Target"; });

        if (targetRepeats)
        {
            if (!isTimelineCurve)
                state.errors.push_back (repeatedTargetError);
            else
                return dropTimelineCurve (0);
        }

        const auto& target = curve.children.front();
        expression = findAttribute (target, "expression");
        parameter = findAttribute (target, "parameter");

        if (parameter != nullptr)
        {
            // Tested before the flags below, so a curve without points does not report automation.
            if ((state.tempoIds.contains (*parameter) || state.timeSignatureIds.contains (*parameter)) &&
                curveHoldsOnlyTargets (curve))
                return std::nullopt;

            if (state.tempoIds.contains (*parameter) && !isConstantTempoCurve (curve, state))
                state.noteTempoAutomation = true;

            if (state.timeSignatureIds.contains (*parameter))
                state.noteTimeSignatureAutomation = true;
        }
    }

    const bool isTempo = isTempoElement || (parameter != nullptr && state.tempoIds.contains (*parameter));
    const bool isMetre = isMetreElement || (parameter != nullptr && state.timeSignatureIds.contains (*parameter));

    if (isTempo || isMetre)
    {
        // Writers leave the unit off the arrangement's own tempo curves, which then follow its lanes; a
        // Points curve aimed at the tempo or metre in the arrangement's lanes is such a curve too.
        const bool inArrangementLanes = !isTimelineCurve && state.insideArrangement && state.clipDepth == 0 &&
                                        state.noteDepth == 0;
        // The curve's own unit wins, then the lanes' unit, then the arrangement's, then "beats".
        // With no own unit, empty lanes and "seconds" on the arrangement, a curve in the
        // arrangement's lanes reads as "seconds" and is not kept. A Points curve elsewhere, such
        // as in a clip, inherits nothing and stays without a unit.
        const auto* ownUnit = findAttribute (curve, "timeUnit");
        const std::string& lanesUnit = inArrangementLanes && !state.lanesTimeUnit.empty() ? state.lanesTimeUnit
                                                                                            : state.arrangementTimeUnit;
        const std::string inheritedUnit = lanesUnit.empty() ? "beats" : lanesUnit;
        const auto* timeUnit =
            ownUnit != nullptr ? ownUnit : isTimelineCurve || inArrangementLanes ? &inheritedUnit : nullptr;

        if (timeUnit == nullptr || *timeUnit != "beats")
        {
            // A constant tempo curve passes this test by and is dropped below without a mark.
            if ((isTempoElement || (inArrangementLanes && isTempo)) && !isConstantTempoCurve (curve, state))
            {
                state.noteTempoAutomation = true;
                return dropTimelineCurve (1);
            }

            if (isMetreElement || (inArrangementLanes && isMetre))
            {
                state.noteTimeSignatureAutomation = true;
                return dropTimelineCurve (1);
            }

            // A curve that only repeats the transport tempo, or a Points curve aimed at the tempo.
            return std::nullopt;
        }

        // Equal times are a tempo jump wherever the curve stands.
        const auto invalid = countInvalidPoints (curve, firstPoint, isTempo, isTempo);

        if (firstPoint < curve.children.size() && invalid == 0)
            return checkCurveElement (curve, state);

        // One bad point drops the whole curve, and the count grows by the number of bad points.
        // Here a Points curve aimed at the tempo or metre is marked as well, which
        // dropTimelineCurve does only for the two timeline elements.
        state.partsLeftOut += std::max<std::int32_t> (invalid, 1);
        state.noteTempoAutomation = state.noteTempoAutomation || isTempo;
        state.noteTimeSignatureAutomation = state.noteTimeSignatureAutomation || isMetre;
        state.tempoCurveDropped = true;
        return std::nullopt;
    }

    const bool inNote = state.noteDepth >= 1;
    const bool inClip = state.clipDepth != 0;

    if (!inNote && isOneOf (perNoteExpressions, expression))
    {
        parent.automationLeftOut.push_back (automationText (*expression));
        return std::nullopt;
    }

    if (!inNote && isOneOf (channelExpressions, expression))
    {
        // The curve's own track attribute takes precedence over the track being read. Outside a
        // clip the track must be known and the curve must stand in the arrangement, or the
        // expression has nowhere to go.
        const auto* ownTrack = findAttribute (curve, "track");
        const auto& track = ownTrack != nullptr ? *ownTrack : state.currentTrack;
        const bool knownTrack = state.insideArrangement && state.trackIds.contains (track);

        if (!inClip && !knownTrack)
        {
            parent.automationLeftOut.push_back (automationText (*expression));
            return std::nullopt;
        }

        return checkExpressionPoints (curve, firstPoint, *expression, inNote, inClip, parent, state);
    }

    if (inNote && isOneOf (noteExpressions, expression))
        return checkExpressionPoints (curve, firstPoint, *expression, inNote, inClip, parent, state);

    // A parameter curve (no expression) is named on the parameter element itself.
    if (expression == nullptr)
        return std::nullopt;

    // Only a pitch bend inside a note gets this far, since the channel rule above returns for the
    // others.
    if (*expression == "pitchBend")
    {
        parent.leftOut.push_back ("Automation pitchBend");
        return std::nullopt;
    }

    if (*expression == "transpose")
        return checkTransposition (curve, firstPoint, parent, state);

    // Remaining expressions, for example "formant" inside a note, are dropped without an entry.
    return std::nullopt;
}

} // namespace

// After a kept result the curve may have been moved from, so the caller should not read it again.
std::optional<DawNode> checkDawPoints (XmlNode& curve, DawNode& parent, DawCheckState& state)
{
    return checkPoints (curve, parent, state);
}

} // namespace sarnik
