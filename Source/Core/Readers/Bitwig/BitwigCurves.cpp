/*
 * Turns the MIDI automation lanes of a track into "Points" elements. convertBitwigNoteExpressions
 * finds the lanes, mergeBitwigAutomationLane joins the curves of a lane's clips with the lane's
 * own curve, and makeBitwigPointsNode writes the result under its target. Times inside a clip
 * count from the clip's start and are shifted when appended. The result knows just held and
 * straight segments, so a lane that needs anything else is dropped whole and counted, not
 * approximated.
 */
#include "Core/Readers/Bitwig/BitwigCurves.h"

#include "Core/Readers/Bitwig/BitwigHelpers.h"
#include "Core/Readers/Bitwig/BitwigMixer.h"

#include <algorithm>
#include <cmath>

namespace sarnik
{

// Returns nothing as soon as one point cannot be expressed, but an empty list for a curve without
// points. Entries of another class are skipped. The order of times is not checked here; both
// callers do that themselves.
std::optional<std::vector<BitwigCurvePoint>> readBitwigCurvePoints (const BwObjectTable& table, const BwObject* curve,
                                                                    bool bipolar)
{
    std::vector<BitwigCurvePoint> points;
    const double lower = bipolar ? -1.0 : 0.0;
    for (const auto* point : bwObjectListField (table, curve, 543))
    {
        if (point == nullptr || point->classId != 264)
            continue;
        const auto time = bwNumberField (table, point, 687);
        const auto value = bwNumberField (table, point, 655);
        const auto slope = bwNumberField (table, point, 2982);
        const auto shape = bwIntegerField (table, point, 13726);
        const bool holds = shape.has_value() && *shape == 0;
        // The comparisons are negated so that NaN, which fails every comparison, is refused as
        // well.
        if (! time || ! value || ! (*time >= 0.0) || ! (*value >= lower && *value <= 1.0))
            return std::nullopt;
        // The cast turns a negative shape into a huge number, so one comparison leaves just 0 and
        // 1. An absent shape is treated like 1, not held.
        if (shape.has_value() && (std::uint64_t) *shape > 1)
            return std::nullopt;
        // A segment that is not held must have a slope of exactly 0 to count as straight; a
        // missing slope is refused. For held points the slope does not matter.
        if (! holds && (! slope.has_value() || *slope != 0.0))
            return std::nullopt;
        // Bipolar values are moved to the range 0 to 1: -1 becomes 0, 0 becomes 0.5 and 1 stays 1.
        points.push_back ({ *time, bipolar ? (*value + 1.0) * 0.5 : *value, holds });
    }
    return points;
}

// Controllers must lie in 0 to 127 and channels in 0 to 15. The channel is written as stored,
// counted from 0, and the controller attribute appears for kind 2 only.
std::optional<XmlNode> makeBitwigExpressionTarget (const BwObjectTable& table, const BwObject* target)
{
    const auto kind = bwIntegerField (table, target, 3064);
    if (! kind)
        return std::nullopt;
    const char* expression = nullptr;
    std::optional<std::int64_t> controller;
    switch (*kind)
    {
        case 0: expression = "pitchBend"; break;
        case 1: expression = "channelPressure"; break;
        case 2:
            expression = "channelController";
            controller = bwIntegerField (table, target, 3065);
            if (! controller || (std::uint64_t) *controller >= 128)
                return std::nullopt;
            break;
        default: return std::nullopt;
    }
    const auto channel = bwIntegerField (table, target, 9989);
    if (! channel || (std::uint64_t) *channel > 15)
        return std::nullopt;
    auto element = makeXmlNode ("Target", { { "expression", expression }, { "channel", std::to_string (*channel) } }, {});
    if (controller)
        element.attributes.emplace_back ("controller", std::to_string (*controller));
    return element;
}

// The target comes first, then the points in the given order. A single number without a text form
// gives up the whole node, since a gap would change the curve.
std::optional<XmlNode> makeBitwigPointsNode (XmlNode target, const std::vector<BitwigCurvePoint>& points)
{
    std::vector<XmlNode> children;
    children.reserve (points.size() + 1);
    children.push_back (std::move (target));
    for (const auto& point : points)
    {
        auto time = numberTextOrEmpty (point.time);
        auto value = numberTextOrEmpty (point.value);
        if (time.empty() || value.empty())
            return std::nullopt;
        children.push_back (makeXmlNode (
            "RealPoint",
            { { "time", std::move (time) }, { "value", std::move (value) }, { "interpolation", point.hold ? "hold" : "linear" } },
            {}));
    }
    return makeXmlNode ("Points", {}, std::move (children));
}

// True when the clip plays its content once from the beginning, so that its curve can be copied
// without repeats. A loop is allowed if the clip ends before it would jump back: with loop start 0
// and length 4, a duration of 4 passes and 6 does not.
bool bitwigClipPlaysStraight (const BwObjectTable& table, const BwObject* clip, double duration)
{
    const auto* content = bwFindChildOfClass (table, clip, 615);
    if (content == nullptr)
        return true;
    // No offset object means a start at 0, but one whose start cannot be read is refused.
    if (const auto* offset = bwFindChildOfClass (table, content, 617))
    {
        const auto start = bwNumberField (table, offset, 687);
        if (! start || *start != 0.0)
            return false;
    }
    const auto loops = bwIntegerField (table, content, 2449);
    if (! loops || *loops == 0)
        return true;
    const auto* loop = bwFindChildOfClass (table, content, 88);
    const auto loopStart = bwNumberField (table, loop, 687);
    const auto loopLength = bwNumberField (table, loop, 38);
    return loopStart && loopLength && duration <= *loopStart + *loopLength;
}

// Appends the clip's points at project position and its span to the two lists. On failure neither
// list keeps anything of this clip.
bool appendBitwigClipCurve (const BwObjectTable& table, const BwObject* clip, bool bipolar,
                            std::vector<BitwigCurvePoint>& points, std::vector<BitwigClipSpan>& spans)
{
    const auto start = bwNumberField (table, clip, 687);
    const auto duration = bwNumberField (table, clip, 38);
    const auto off = bwIntegerField (table, clip, 4344);
    if (! start || ! duration || ! (*duration > 0.0) || (off && *off != 0))
        return false;
    if (! bitwigClipPlaysStraight (table, clip, *duration))
        return false;
    const auto* curve = bwFindChildOfClass (table, bwFindChildOfClassVia (table, clip, 60, { 3772 }), 110);
    if (curve == nullptr)
        return false;
    const auto read = readBitwigCurvePoints (table, curve, bipolar);
    // The curve must have a point at exactly 0, otherwise the value at the clip's start would be
    // unknown.
    if (! read || read->empty() || (*read)[0].time != 0.0)
        return false;
    for (std::size_t i = 1; i < read->size(); ++i)
        if ((*read)[i].time < (*read)[i - 1].time)
            return false;
    const auto firstAppended = points.size();
    for (const auto& point : *read)
    {
        // A point at or past the clip's end is cut off. That changes nothing if the point before
        // it holds; a sloping line would have to be split, so the clip is refused. With duration 4
        // and points at 0 and 6, the clip passes only if the first one holds.
        if (point.time >= *duration)
        {
            if (points.size() > firstAppended && points.back().hold)
                break;
            points.resize (firstAppended);
            return false;
        }
        points.push_back ({ *start + point.time, point.value, point.hold });
    }
    // Keeps the last value until the clip's end instead of letting it slide towards whatever point
    // follows in the merged lane. There is at least one point, as the first lies at 0 and the
    // duration is above 0.
    points.back().hold = true;
    spans.emplace_back (*start, *start + *duration);
    return true;
}

// Clips take precedence over the lane's own curve within their spans. Nothing is returned when the
// two cannot be joined exactly.
std::optional<std::vector<BitwigCurvePoint>> mergeBitwigAutomationLane (const BwObjectTable& table,
                                                                        const BwObject* content, bool bipolar)
{
    std::vector<BitwigCurvePoint> merged;
    std::vector<BitwigClipSpan> spans;
    for (const auto* clip : bwListedObjectsOfClass (table, content, 543, 3472))
        if (! appendBitwigClipCurve (table, clip, bipolar, merged, spans))
            return std::nullopt;
    // Once sorted by start, comparing neighbours is enough to find any overlap. Spans that merely
    // touch, such as 0 to 4 and 4 to 8, are allowed.
    std::sort (spans.begin(), spans.end());
    for (std::size_t i = 1; i < spans.size(); ++i)
        if (spans[i].first < spans[i - 1].second)
            return std::nullopt;

    std::vector<BitwigCurvePoint> lane;
    if (const auto* value = bwFieldValue (table, content, 13740); value != nullptr && value->kind == BwValueKind::object)
        if (const auto* curve = bwObjectAt (table, value->integer))
        {
            auto read = readBitwigCurvePoints (table, curve, bipolar);
            if (! read)
                return std::nullopt;
            for (std::size_t i = 1; i < read->size(); ++i)
                if ((*read)[i].time < (*read)[i - 1].time)
                    return std::nullopt;
            lane = std::move (*read);
        }

    // The spans are sorted and do not overlap, and the lane's times do not
    // fall: every test below is a binary search.
    const auto firstStartAfter = [&spans] (double time)
    {
        return std::upper_bound (spans.begin(), spans.end(), time,
                                 [] (double t, const BitwigClipSpan& span) { return t < span.first; });
    };
    const auto inside = [&] (double time)
    {
        // Only the last span starting at or before the time can contain it. A span includes its
        // start but not its end, so a lane point right at the end is kept.
        const auto after = firstStartAfter (time);
        return after != spans.begin() && time < (after - 1)->second;
    };
    for (std::size_t i = 0; i < lane.size(); ++i)
    {
        const auto& point = lane[i];
        if (inside (point.time))
            continue;
        const bool last = i + 1 == lane.size();
        const double next = last ? point.time : lane[i + 1].time;
        const auto clipAfter = firstStartAfter (point.time);
        // A sloping lane point followed by a clip is refused, because its line would now lead to
        // the clip's first point: a slope from 2 to 6 with a clip starting at 4 cannot be kept. A
        // held point can.
        const bool runsIntoClip = clipAfter != spans.end() && (clipAfter->first <= next || last);
        if (runsIntoClip && ! point.hold)
            return std::nullopt;
        merged.push_back (point);
    }

    const auto byTime = [] (const BitwigCurvePoint& p, double time) { return p.time < time; };
    for (std::size_t s = 0; s < spans.size(); ++s)
    {
        const double end = spans[s].second;
        // Another span holds the end only when it starts right there.
        const bool covered = s + 1 < spans.size() && spans[s + 1].first <= end && end < spans[s + 1].second;
        // After a clip the lane's value has to resume at once. No point is added if another clip
        // starts right there or the lane has its own point at that time.
        const auto after = std::lower_bound (lane.begin(), lane.end(), end, byTime);
        if (covered || (after != lane.end() && after->time == end))
            continue;
        // Without an earlier lane point there is no value to return to. This also refuses a lane
        // that has clips but no curve of its own.
        if (after == lane.begin())
            return std::nullopt;
        const auto& before = *(after - 1);
        // After a held point or the lane's last one, the earlier value simply continues. Otherwise
        // the value is taken from the line: points 2 with 0.2 and 6 with 0.6 give 0.5 at an end of
        // 5. The divisor is above 0, as one point lies before the end and the other after it.
        if (before.hold || after == lane.end())
            merged.push_back ({ end, before.value, true });
        else
            merged.push_back ({ end, before.value + (end - before.time) / (after->time - before.time) * (after->value - before.value),
                                false });
    }

    // Points at the same time form a step, so their order must survive the sort.
    std::stable_sort (merged.begin(), merged.end(),
                      [] (const BitwigCurvePoint& a, const BitwigCurvePoint& b) { return a.time < b.time; });
    return merged;
}

// Lanes without a target or of a kind other than "MIDI" are passed over silently; the others yield
// an element or raise failedLanes, which is added to and never reset here.
std::vector<XmlNode> convertBitwigNoteExpressions (const BwObjectTable& table, const BwObject* track,
                                                   std::int32_t& failedLanes)
{
    std::vector<XmlNode> result;
    for (const auto* holder : bwAutomationHolders (table, track))
        for (const auto* lane : bwListedObjectsOfClass (table, holder, 1210, 573))
        {
            const auto* target = bwFindChildOfClass (table, lane, 241);
            if (target == nullptr)
                continue;
            const auto* kind = bwTextField (table, target, 4923);
            if (kind == nullptr || *kind != "MIDI")
                continue;
            auto element = makeBitwigExpressionTarget (table, bwFindChildOfClass (table, target, 676));
            const auto* content = bwFindChildOfClass (table, lane, 3473);
            // Only pitch bend is read as -1 to 1. This has to be settled before the element is
            // moved into the points node.
            const bool bipolar = element && findAttribute (*element, "expression") != nullptr
                                 && *findAttribute (*element, "expression") == "pitchBend";
            std::optional<XmlNode> points;
            // A lane that merges to no points at all counts as failed too.
            if (element && content != nullptr)
                if (const auto merged = mergeBitwigAutomationLane (table, content, bipolar); merged && ! merged->empty())
                    points = makeBitwigPointsNode (std::move (*element), *merged);
            if (points)
                result.push_back (std::move (*points));
            else
                ++failedLanes;
        }
    return result;
}

} // namespace sarnik
