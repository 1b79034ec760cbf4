/*
 * Collects the controller curves that sound in a clip, with times in ticks from the clip's start.
 * clipCurvesIn and contentCurvesIn call each other down the nested clips: raw points are gathered,
 * merged by target, sorted by time and then cut to each play window, and an inner clip's result is
 * shifted to its place in the outer one. addTrackCurves afterwards adds the arrangement's lanes,
 * cut to the clip's span. One CurveWork per computation carries the cache and the point count. Any
 * refusal throws Stop, which clipCurvesOutcome and addTrackCurves turn into a failed list.
 */
#include "Core/Analysis/Music/ClipCurves.h"

#include "Core/Analysis/Music/ClipUseIndex.h"
#include "Core/Formats/NumberText.h"
#include "Core/Formats/XmlNode.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace sarnik::asused
{
namespace
{

/** The longest text the stored curve forms can hold. */
constexpr size_t maxStoredTextBytes = 255;

// Copies the five fields that make up a target. targetKey and sameCurveTarget compare the same
// five, so a change to one has to be made in all three.
SoundingCurve sameTargetWithoutPoints (const SoundingCurve& curve)
{
    SoundingCurve target;
    target.expression = curve.expression;
    target.channel = curve.channel;
    target.controller = curve.controller;
    target.key = curve.key;
    target.unit = curve.unit;
    return target;
}

// The view points into the node's attribute or at the caller's text, so a caller that goes on
// using it deeper in the tree copies it into a string first.
std::string_view ownTimeUnit (const DawNode& node, std::string_view inherited)
{
    if (const auto* own = findAttribute (node, "timeUnit"))
        return *own;

    return inherited;
}

// The sort is stable because two points at one time form a jump: curveValueAt takes the later of
// them as the value from that time on, so their order carries meaning.
void sortPointsByTime (std::vector<SoundingCurve>& curves)
{
    for (auto& curve : curves)
        std::stable_sort (curve.points.begin(), curve.points.end(),
                          [] (const SoundingPoint& a, const SoundingPoint& b) { return a.time < b.time; });
}

/** The text of a computed value, or the refusal of the curve list. */
std::string requireValueText (const CurveValue& computed)
{
    if (! computed.value.has_value())
        throw Stop ("fehler: Kurvenwert ist keine endliche Zahl");

    auto text = curveValueText (*computed.value);

    if (! text.has_value())
        throw Stop ("fehler: Kurvenwert kann nicht geschrieben werden");

    return std::move (*text);
}

void shiftPoints (std::vector<SoundingCurve>& curves, std::int64_t offset)
{
    for (auto& curve : curves)
        for (auto& point : curve.points)
            point.time += offset;
}

/** One curve lane: every "RealPoint" with its time in ticks and its value text as written. */
std::vector<SoundingCurve> pointsCurves (const DawNode& points, std::string_view unit)
{
    // Every lane in seconds refuses, whatever its target: its times could not be placed.
    if (ownTimeUnit (points, unit) != "beats")
        throw Stop ("nicht_unterstuetzt: Zeiten in Sekunden");

    const auto* target = findChild (points, "Target");
    const auto* expression = target != nullptr ? findAttribute (*target, "expression") : nullptr;

    // A lane without a target, or with an expression that is not a channel expression, gives
    // nothing and does not refuse the clip.
    if (expression == nullptr || ! isChannelExpression (*expression))
        return {};

    SoundingCurve curve;
    curve.expression = *expression;
    curve.channel = attributeText (*target, "channel");
    curve.controller = attributeText (*target, "controller");
    curve.key = attributeText (*target, "key");
    curve.unit = attributeText (points, "unit");

    for (const auto& point : points.children)
    {
        if (point.name != "RealPoint")
            continue;

        const auto* time = findAttribute (point, "time");
        const auto* value = findAttribute (point, "value");

        // One point without a time or a value refuses the whole list; dropping the point would
        // silently change the shape of the curve.
        if (time == nullptr)
            throw Stop ("fehler: Kurvenzeit fehlt");

        if (value == nullptr)
            throw Stop ("fehler: Kurvenwert fehlt");

        curve.points.push_back ({readTicks (time, "Kurvenzeit"), *value, attributeText (point, "interpolation")});
    }

    // The curve is returned even when it holds no points, so users of the list have to test for
    // that.
    return {curve};
}

/** The target of a curve as one text, for lookups by target. */
std::string targetKey (const SoundingCurve& curve)
{
    std::string key;

    const auto add = [&key] (const std::optional<std::string>& field)
    {
        // Each field is written with its length in front, so fields cannot run together: "1" then
        // "11" gives "1:12:11", while "11" then "1" gives "2:111:1". A missing field is "-", which
        // differs from an empty one, "0:".
        if (! field.has_value())
        {
            key += '-';
            return;
        }

        key += std::to_string (field->size()) + ':';
        key += *field;
    };

    add (curve.expression);
    add (curve.channel);
    add (curve.controller);
    add (curve.key);
    add (curve.unit);
    return key;
}

/** Curves merged by target in the order of their first appearance; a lookup per merge
    keeps documents with many targets from costing quadratic time. */
class CurvesByTarget
{
public:
    void merge (SoundingCurve curve)
    {
        // Stores the index the curve would get if it is new. Indices stay valid while the vector
        // grows, which pointers would not.
        auto [entry, added] = positions.try_emplace (targetKey (curve), curves.size());

        if (added)
        {
            curves.push_back (std::move (curve));
            return;
        }

        // Appended, not sorted in: after the last merge the caller has to run sortPointsByTime.
        auto& points = curves[entry->second].points;
        points.insert (points.end(), std::make_move_iterator (curve.points.begin()),
                       std::make_move_iterator (curve.points.end()));
    }

    // Points may be changed through this, but between merges the order of the curves may not,
    // because `positions` refers to them by index.
    std::vector<SoundingCurve>& list() { return curves; }

private:
    std::vector<SoundingCurve> curves;
    std::unordered_map<std::string, size_t> positions;
};

/** The state of one curve computation: the curves of each Clips element already
    worked out (the overlap check and the clip itself both read them, which would
    otherwise double the work at every nesting level) and the points made so far. */
struct CurveWork
{
    // Keyed by the element's address and the unit it inherits, since the same element under
    // another unit can give other times. The tree must therefore stay in place during the
    // computation.
    std::map<std::pair<const DawNode*, std::string>, std::vector<SoundingCurve>> innerClips;
    // Counts the points of all nesting levels together, inner pieces as well as the outer ones
    // made from them.
    std::int64_t points = 0;
};

std::vector<SoundingCurve> clipCurvesIn (CurveWork& work, const DawNode& clip, std::string_view unit,
                                         bool ignoreEnable);
std::vector<SoundingCurve> contentCurvesIn (CurveWork& work, const DawNode& node, std::string_view unit);

/** Records the spans of the inner clips' curves per target and refuses the first
    span that overlaps an earlier one of the same target. The spans recorded for a
    target never overlap each other, so the latest one starting before a new end is
    the only one that can overlap it. */
class InnerSpans
{
public:
    void add (const std::string& target, std::int64_t start, std::int64_t end)
    {
        auto& spans = byTarget[target];
        // The first span starting at or after `end` cannot overlap, so the one before it decides.
        // With 0 to 480 recorded, 480 to 960 only touches it and is accepted, while 400 to 700 is
        // refused because 480 > 400.
        auto candidate = spans.lower_bound (end);

        if (candidate != spans.begin() && std::prev (candidate)->second > start)
            throw Stop ("gleiche Kurve aus ueberlappenden inneren Clips");

        // Spans of one start that do not overlap: an empty one and at most one other.
        auto& longest = spans.try_emplace (start, end).first->second;
        longest = std::max (longest, end);
    }

private:
    /** target -> span start -> the greatest end of the spans with that start */
    std::unordered_map<std::string, std::map<std::int64_t, std::int64_t>> byTarget;
};

std::vector<SoundingCurve> innerClipsCurves (CurveWork& work, const DawNode& clips, std::string_view unit)
{
    auto cacheKey = std::make_pair (&clips, std::string (unit));

    if (const auto cached = work.innerClips.find (cacheKey); cached != work.innerClips.end())
        return cached->second;

    std::vector<SoundingCurve> result;
    InnerSpans spans;

    for (const auto& clip : clips.children)
    {
        if (clip.name != "Clip")
            continue;

        const auto start = readTicks (findAttribute (clip, "time"), "inner clip time");
        // An inner clip without a duration reaches to the end of time here, so it collides with
        // any clip of the same target that starts later.
        auto end = std::numeric_limits<std::int64_t>::max();

        if (const auto* duration = findAttribute (clip, "duration"))
            end = start + readTicks (duration, "inner clip duration");

        // The inner clip's own unit; that of the Clips element is not applied here.
        const std::string clipUnit (ownTimeUnit (clip, unit));

        // Two overlapping inner clips that both carry a curve of one target would
        // need their points interleaved. The check reads the raw curves, so a
        // disabled inner clip takes part too.
        std::unordered_set<std::string> targets;

        for (const auto& curve : contentCurvesIn (work, clip, clipUnit))
            if (! curve.points.empty())
                targets.insert (targetKey (curve));

        // A set, so several lanes of one target inside the same inner clip count as one span and
        // do not collide with each other.
        for (const auto& target : targets)
            spans.add (target, start, end);

        // Passes false whatever the outer call was given: ignoreEnable reaches only the outermost
        // clip. The shift comes after the cut, because the play windows are in the inner clip's
        // own time.
        auto heard = clipCurvesIn (work, clip, clipUnit, false);
        shiftPoints (heard, start);

        for (auto& curve : heard)
            result.push_back (std::move (curve));
    }

    work.innerClips.emplace (std::move (cacheKey), result);
    return result;
}

// The two comparisons differ in argument order because std::lower_bound passes the element first
// and std::upper_bound the searched value.
bool isEarlier (const SoundingPoint& point, std::int64_t time)
{
    return point.time < time;
}

bool isLater (std::int64_t time, const SoundingPoint& point)
{
    return time < point.time;
}

/** The piece of a merged curve (points in time order) that one play window lets through, in clip time. */
SoundingCurve windowPiece (CurveWork& work, const SoundingCurve& curve, const PlayWindow& window)
{
    // Takes curves with at least one point; for an empty one there is no value at the window's
    // start and it would be refused. For a linear curve from 0 at tick 0 to 1 at tick 960, a
    // window over content 480 to 960 at clip offset 1920 gives 0.5 at 1920 and 1 at 2400.
    const auto& points = curve.points;
    auto piece = sameTargetWithoutPoints (curve);
    const auto atStart = curveValueAt (curve, window.contentStart);
    piece.points.push_back ({window.clipOffset, requireValueText (atStart), atStart.interpolation});

    // A point exactly at the start is covered by the first point.
    for (auto point = std::upper_bound (points.begin(), points.end(), window.contentStart, isLater);
         point != points.end() && point->time < window.contentEnd; ++point)
        piece.points.push_back (
            {point->time - window.contentStart + window.clipOffset, point->value, point->interpolation});

    const auto atOrAfterEnd = std::lower_bound (points.begin(), points.end(), window.contentEnd, isEarlier);

    // Only a glide needs a closing point, since a held value lasts by itself. Without it the glide
    // would aim at whatever point follows, such as the next loop pass; "hold" stops it at the
    // window's edge.
    if (atOrAfterEnd != points.begin() && std::prev (atOrAfterEnd)->interpolation == "linear")
    {
        const auto atEnd = curveValueAt (curve, window.contentEnd);
        piece.points.push_back ({window.clipOffset + window.contentEnd - window.contentStart, requireValueText (atEnd),
                                 std::string ("hold")});
    }

    work.points += (std::int64_t) piece.points.size();

    if (work.points > maxCurvePoints)
        throw Stop ("fehler: mehr als " + std::to_string (maxCurvePoints) + " Kurvenpunkte");

    return piece;
}

// Equal times count as ordered, so a jump of two points at one time passes.
bool isInTimeOrder (const SoundingCurve& curve)
{
    return std::is_sorted (curve.points.begin(), curve.points.end(),
                           [] (const SoundingPoint& a, const SoundingPoint& b) { return a.time < b.time; });
}

std::vector<SoundingCurve> clipCurvesIn (CurveWork& work, const DawNode& clip, std::string_view unit, bool ignoreEnable)
{
    // Read before the enable check, so a range that readPlayRange refuses is refused for a
    // disabled clip too.
    const auto range = readPlayRange (clip, unit);
    const std::string contentUnit (contentTimeUnitOf (clip, unit));

    if (! ignoreEnable && isDisabledClip (clip))
        return {};

    CurvesByTarget merged;

    for (const auto& child : clip.children)
    {
        if (! isContentElement (child.name))
            continue;

        for (auto& curve : contentCurvesIn (work, child, contentUnit))
            merged.merge (std::move (curve));

        // Only the first content element counts; later ones are not read.
        break;
    }

    // windowPiece searches by bisection and would pick wrong points from an unsorted list. Merging
    // several lanes or inner clips of one target can leave the points out of order.
    sortPointsByTime (merged.list());

    CurvesByTarget result;

    // Each window adds one piece per target, so a looped clip gets the pieces of its passes joined
    // into a single curve.
    for (const auto& window : playWindows (clip, range))
        for (const auto& curve : merged.list())
            if (! curve.points.empty())
                result.merge (windowPiece (work, curve, window));

    // Stable again, so where one window ends and the next begins at the same tick, the closing
    // point stays in front of the new first point.
    sortPointsByTime (result.list());
    return std::move (result.list());
}

std::vector<SoundingCurve> contentCurvesIn (CurveWork& work, const DawNode& node, std::string_view unit)
{
    const auto& name = node.name;

    // Note expressions belong to the notes.
    if (name == "Note" || name == "Notes")
        return {};

    if (name == "Points")
        return pointsCurves (node, unit);

    // Inner clips come back already cut to their play windows and shifted, unlike the raw points
    // of a lane.
    if (name == "Clips")
        return innerClipsCurves (work, node, unit);

    const std::string nodeUnit (ownTimeUnit (node, unit));
    std::vector<SoundingCurve> result;

    // Any other element is only a container: its children are read in document order with its time
    // unit handed down.
    for (const auto& child : node.children)
        for (auto& curve : contentCurvesIn (work, child, nodeUnit))
            result.push_back (std::move (curve));

    return result;
}

} // namespace

ListOutcome<SoundingCurve> clipCurvesOutcome (const DawNode& clip, std::string_view unit, bool ignoreEnable)
{
    try
    {
        return ListOutcome<SoundingCurve>::of (clipCurves (clip, unit, ignoreEnable), ValueOrigin::computed);
    }
    catch (const Stop& stop)
    {
        return ListOutcome<SoundingCurve>::failed (stop.verdict);
    }
}

// Throws Stop on refusal; clipCurvesOutcome is the form that returns it. The work state is new for
// each call because its cache is keyed by addresses in this tree.
std::vector<SoundingCurve> clipCurves (const DawNode& clip, std::string_view unit, bool ignoreEnable)
{
    CurveWork work;
    return clipCurvesIn (work, clip, unit, ignoreEnable);
}

// The curves as they are written below the node: no play window of the node itself is applied, and
// curves of one target are neither merged nor sorted.
std::vector<SoundingCurve> contentCurves (const DawNode& node, std::string_view unit)
{
    CurveWork work;
    return contentCurvesIn (work, node, unit);
}

// The value in force at a time; points must be in time order. Before the first point its value
// already holds, after the last one its value stays, and between two points only "linear"
// interpolates. The value stays empty when there are no points or a needed text is not a number.
CurveValue curveValueAt (const SoundingCurve& curve, std::int64_t time)
{
    CurveValue result;
    const auto& points = curve.points;

    if (points.empty())
        return result;

    const auto next = std::upper_bound (points.begin(), points.end(), time,
                                        [] (std::int64_t t, const SoundingPoint& point) { return t < point.time; });

    if (next == points.begin())
    {
        result.value = parseNumberText (points.front().value);
        result.interpolation = points.front().interpolation;
        return result;
    }

    // The last point at or before `time`, so of several points at one time the last one counts.
    const auto& governing = *(next - 1);
    result.interpolation = governing.interpolation;
    const auto a = parseNumberText (governing.value);

    if (! a.has_value())
        return result;

    if (next == points.end() || governing.interpolation != "linear")
    {
        result.value = a;
        return result;
    }

    const auto b = parseNumberText (next->value);

    if (! b.has_value())
        return result;

    const auto elapsed = (double) (time - governing.time);
    const auto span = (double) (next->time - governing.time);
    // From 0 at tick 0 to 1 at tick 960, tick 240 gives 0.25. The span cannot be 0, because `next`
    // lies after `time` and the governing point does not.
    const double value = *a + elapsed / span * (*b - *a);

    // The difference of two finite values can overflow, for example between 1e308 and -1e308; the
    // value is then left empty.
    if (std::isfinite (value))
        result.value = value;

    return result;
}

// Appends to the curve of the same target or adds a new one. It searches the list on every call
// and leaves the points unsorted.
void mergeCurve (std::vector<SoundingCurve>& list, SoundingCurve curve)
{
    for (auto& existing : list)
    {
        if (sameCurveTarget (existing, curve))
        {
            existing.points.insert (existing.points.end(), std::make_move_iterator (curve.points.begin()),
                                    std::make_move_iterator (curve.points.end()));
            return;
        }
    }

    list.push_back (std::move (curve));
}

// Two missing fields are equal, but a missing and an empty one are not, just as in targetKey.
bool sameCurveTarget (const SoundingCurve& a, const SoundingCurve& b)
{
    return a.expression == b.expression && a.channel == b.channel && a.controller == b.controller && a.key == b.key &&
           a.unit == b.unit;
}

// Walks back from the last point to the first one before `time`, which relies on time order. A
// point exactly at `time` does not count.
bool endsLinearBefore (const SoundingCurve& curve, std::int64_t time)
{
    for (auto point = curve.points.rbegin(); point != curve.points.rend(); ++point)
        if (point->time < time)
            return point->interpolation == "linear";

    return false;
}

void addTrackCurves (SoundingNotesOutcome& outcome, const DawNode& root, const ClipLocator& ref, const ClipUse& use,
                     bool ignoreEnable, const ClipUseIndex* uses)
{
    // Lanes matter only for a clip on the arrangement that has notes, and a curve list that was
    // already refused keeps its own reason.
    if (ref.kind != ClipLocator::arrangementKind || ! outcome.curves.ok || outcome.notes.empty() || use.clip == nullptr)
        return;

    const auto& clip = *use.clip;

    if (! ignoreEnable && isDisabledClip (clip))
        return;

    std::vector<TrackCurveLane> walkedLanes;
    // Points at the index's list or at the one walked here, which lives until the function ends,
    // so nothing is copied from the index.
    const std::vector<TrackCurveLane>* found = &walkedLanes;

    if (uses != nullptr)
    {
        found = &uses->trackCurveLanes (ref.track);
    }
    else
    {
        const auto* arrangement = findChild (root, "Arrangement");

        if (arrangement == nullptr)
            return;

        walkedLanes = collectTrackCurveLanes (*arrangement, {}, "beats", ref.track);
    }

    const auto& lanes = *found;

    // Comes before the duration check, so a clip without a duration is refused only when there is
    // a track curve to cut.
    if (lanes.empty())
        return;

    const auto* duration = findAttribute (clip, "duration");

    if (duration == nullptr)
    {
        // Replaces the whole result, so the clip's own curves are given up as well.
        outcome.curves = ListOutcome<SoundingCurve>::failed (
            "nicht_unterstuetzt: Clip ohne duration, Spur-Kurve nicht zuschneidbar");
        return;
    }

    try
    {
        // The clip's place on the arrangement; its play range and loop play no part.
        const auto start = readTicks (findAttribute (clip, "time"), "time");
        const auto end = start + readTicks (duration, "duration");

        auto result = outcome.curves.items;
        std::unordered_set<std::string> own;
        std::unordered_set<std::string> seen;
        std::int32_t notTaken = 0;

        for (const auto& curve : result)
            own.insert (targetKey (curve));

        for (const auto& lane : lanes)
        {
            for (const auto& curve : contentCurves (*lane.points, lane.timeUnit))
            {
                if (curve.points.empty())
                    continue;

                const auto target = targetKey (curve);

                // Tested before the clip's own curves, so two lanes of one target refuse even
                // where the clip's own curve would win over both.
                if (! seen.insert (target).second)
                    throw Stop ("nicht_unterstuetzt: zwei Spur-Kurven mit demselben Ziel");

                // The clip's own curve of the same target wins.
                if (own.count (target) != 0)
                {
                    ++notTaken;
                    continue;
                }

                // The cut looks values up by bisection. Lanes are refused here and not sorted, but
                // one that loses to the clip's own curve is never tested.
                if (! isInTimeOrder (curve))
                    throw Stop ("nicht_unterstuetzt: Spur-Kurve nicht zeitlich geordnet");

                auto cut = cutTrackCurve (curve, start, end);

                // The cut is empty when the curve's first point lies at or after the clip's end.
                if (! cut.points.empty())
                    result.push_back (std::move (cut));
            }
        }

        outcome.curves = ListOutcome<SoundingCurve>::of (std::move (result), ValueOrigin::computed);
        // Set only on success; after a refusal the count keeps its earlier value.
        outcome.trackCurvesNotTaken = notTaken;
    }
    catch (const Stop& stop)
    {
        outcome.curves = ListOutcome<SoundingCurve>::failed (stop.verdict);
    }
}

// Goes down through "Lanes" elements only, so points inside clips are not taken for track lanes.
// The nearest "track" and "timeUnit" on the way down apply. The results point into the tree and
// must not outlive it.
std::vector<TrackCurveLane> collectTrackCurveLanes (const DawNode& node, const std::string& track,
                                                    const std::string& unit, const std::string& wanted)
{
    std::vector<TrackCurveLane> lanes;

    for (const auto& child : node.children)
    {
        const auto* ownTrack = findAttribute (child, "track");
        const auto* ownUnit = findAttribute (child, "timeUnit");
        const std::string& childTrack = ownTrack != nullptr ? *ownTrack : track;
        const std::string& childUnit = ownUnit != nullptr ? *ownUnit : unit;

        if (child.name == "Points")
        {
            const auto* target = findChild (child, "Target");
            const auto* expression = target != nullptr ? findAttribute (*target, "expression") : nullptr;

            if (childTrack == wanted && expression != nullptr && isChannelExpression (*expression))
                lanes.push_back ({&child, childUnit});
        }
        else if (child.name == "Lanes")
        {
            auto inner = collectTrackCurveLanes (child, childTrack, childUnit, wanted);
            lanes.insert (lanes.end(), std::make_move_iterator (inner.begin()), std::make_move_iterator (inner.end()));
        }
    }

    return lanes;
}

void collectTrackCurveLanesByTrack (const DawNode& node, const std::string& track, const std::string& unit,
                                    std::unordered_map<std::string, std::vector<TrackCurveLane>>& lanes)
{
    // The same walk as collectTrackCurveLanes, every track at once.
    for (const auto& child : node.children)
    {
        const auto* ownTrack = findAttribute (child, "track");
        const auto* ownUnit = findAttribute (child, "timeUnit");
        const std::string& childTrack = ownTrack != nullptr ? *ownTrack : track;
        const std::string& childUnit = ownUnit != nullptr ? *ownUnit : unit;

        if (child.name == "Points")
        {
            const auto* target = findChild (child, "Target");
            const auto* expression = target != nullptr ? findAttribute (*target, "expression") : nullptr;

            // No filter by track here: each lane is filed under the track in force, and the lists
            // already in the map are added to.
            if (expression != nullptr && isChannelExpression (*expression))
                lanes[childTrack].push_back ({&child, childUnit});
        }
        else if (child.name == "Lanes")
        {
            collectTrackCurveLanesByTrack (child, childTrack, childUnit, lanes);
        }
    }
}

// Cuts an arrangement curve to the clip from `start` to `end`, with times counted from the clip's
// start. For a clip from 960 to 1920 and a linear curve from 0 at tick 0 to 1 at tick 3840, the
// result is 0.25 at 0 and 0.5 at 960.
SoundingCurve cutTrackCurve (const SoundingCurve& curve, std::int64_t start, std::int64_t end)
{
    auto cut = sameTargetWithoutPoints (curve);
    bool startAdded = false;

    // Unlike windowPiece, this adds no opening point when the curve begins inside the clip: before
    // its first point the track curve sets nothing.
    if (! curve.points.empty() && curve.points.front().time < start)
    {
        const auto atStart = curveValueAt (curve, start);
        cut.points.push_back ({0, requireValueText (atStart), atStart.interpolation});
        startAdded = true;
    }

    for (const auto& point : curve.points)
    {
        // The end is exclusive. A point exactly at the start is skipped only when the opening
        // point already carries its value.
        if (point.time < start || point.time >= end || (startAdded && point.time == start))
            continue;

        // The text is passed on as written, but it has to be a number; points outside the clip are
        // not tested unless an edge value needs them.
        if (! parseNumberText (point.value).has_value())
            throw Stop ("fehler: Kurvenwert ist keine endliche Zahl");

        cut.points.push_back ({point.time - start, point.value, point.interpolation});
    }

    if (endsLinearBefore (curve, end))
    {
        const auto atEnd = curveValueAt (curve, end);
        cut.points.push_back ({end - start, requireValueText (atEnd), std::string ("hold")});
    }

    return cut;
}

std::optional<std::string> curveValueText (double value)
{
    // Plain digits rather than the shortest text without exponent: a computed
    // value such as -1.1e-16 (rounding noise of an interpolation) has no such
    // text and would cost the clip its whole curve list.
    auto text = formatNumberPlain (value);

    // Plain digits can get very long: 1e300 alone has 301 digits before the point and is refused
    // here.
    if (! text.has_value() || text->size() > maxStoredTextBytes)
        return std::nullopt;

    return text;
}

} // namespace sarnik::asused
