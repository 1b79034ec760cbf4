#include "Core/Readers/FlStudio/FlTempoCourse.h"

#include "Core/Formats/NumberText.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_set>

namespace sarnik
{
namespace
{
/** A clip's points in beats from its start, each with the shape of the stretch that leads to it. */
struct ClipPoint
{
    double beats = 0.0;
    double bpm = 0.0;
    bool lineFromPrevious = false;
};

/** A course beyond this many points is not a tempo map but damage or a trap. */
constexpr std::size_t maxCoursePoints = 100000;

struct CoursePoint
{
    double beats = 0.0;
    double bpm = 0.0;
    bool lineToNext = false;
};

/** FL keeps tempos in thousandths of a BPM. */
double thousandths (double bpm)
{
    return std::round (bpm * 1000.0) / 1000.0;
}

/** The clip's points, or none with the reason; bent stretches are counted and read as lines. */
std::optional<std::vector<ClipPoint>> clipPoints (const FlpChannel& channel, const char*& reason,
                                                  std::int64_t& bent)
{
    if (!channel.automationPoints.has_value() || channel.automationPoints->empty())
    {
        reason = "Clip ohne lesbare Punkte";
        return std::nullopt;
    }
    std::vector<ClipPoint> points;
    double beats = 0.0;
    for (std::size_t i = 0; i < channel.automationPoints->size(); ++i)
    {
        const auto& stored = (*channel.automationPoints)[i];
        beats += i == 0 ? 0.0 : stored.beatsSincePrevious;
        if (!std::isfinite (beats) || stored.beatsSincePrevious < 0.0 || !(stored.value >= 0.0 && stored.value <= 1.0))
        {
            reason = "Punkt ausserhalb des Clips oder des Tempobereichs";
            return std::nullopt;
        }
        const bool hold = stored.shape == flAutomationData::holdShape;
        if (i > 0 && !hold && (stored.shape != flAutomationData::lineShape || stored.tension != 0))
            ++bent;
        points.push_back ({beats, thousandths (flTempoOfAutomationValue (stored.value)), !hold});
    }
    return points;
}

/** The first point after c beats into the clip (the points are in time order). */
std::size_t pointAfter (const std::vector<ClipPoint>& points, double c)
{
    return (std::size_t) (std::upper_bound (points.begin(), points.end(), c,
                                            [] (double beats, const ClipPoint& point) { return beats < point.beats; }) -
                          points.begin());
}

/** The tempo at c beats into the clip, and whether a line leads on from there. */
CoursePoint clipAt (const std::vector<ClipPoint>& points, double c)
{
    const auto k = pointAfter (points, c);
    if (k == points.size())
        return {c, points.back().bpm, false};
    if (k == 0)
        return {c, points.front().bpm, points.size() > 1 && points[1].lineFromPrevious};
    const auto& from = points[k - 1];
    const auto& to = points[k];
    if (!to.lineFromPrevious)
        return {c, from.bpm, false};
    const double share = (c - from.beats) / (to.beats - from.beats);
    return {c, thousandths (from.bpm + share * (to.bpm - from.bpm)), true};
}

/** Appends the point. One at the same time as the last takes its place, as
    the later tempo wins, unless a line leads to the last: that line ends at
    its own tempo, and the two points make a jump. */
void addPoint (std::vector<CoursePoint>& course, CoursePoint point)
{
    const bool lineEndsAtLast = course.size() >= 2 && course[course.size() - 2].lineToNext;
    if (!course.empty() && course.back().beats == point.beats && !lineEndsAtLast)
        course.back() = point;
    else
        course.push_back (point);
}

/** The clip's course from `start` to `end` on the timeline, beginning `offset` beats into it. */
void playClip (const std::vector<ClipPoint>& points, double start, double end, double offset,
               std::vector<CoursePoint>& course)
{
    auto first = clipAt (points, offset);
    first.beats = start;
    addPoint (course, first);
    const double span = end - start;
    for (auto k = pointAfter (points, offset); k < points.size() && points[k].beats < offset + span; ++k)
        addPoint (course, {start + points[k].beats - offset, points[k].bpm,
                           k + 1 < points.size() && points[k + 1].lineFromPrevious});
    // A line cut off by the clip's end leaves the tempo it reached.
    if (course.back().lineToNext)
    {
        auto last = clipAt (points, offset + span);
        addPoint (course, {end, last.bpm, false});
    }
}

std::optional<std::string> numberText (double value)
{
    return formatNumberText (value, false);
}
} // namespace

FlTempoCourse convertFlTempoCourse (const FlpProject& project, std::int32_t ppq, std::vector<ImportFinding>& findings)
{
    FlTempoCourse result;
    const std::unordered_set<std::int32_t> tempoChannels (project.tempoChannels.begin(), project.tempoChannels.end());
    std::vector<const FlpClipItem*> items;
    for (const auto& item : project.clipItems)
        if (!item.muted && item.length > 0 && tempoChannels.count (item.channel) != 0)
            items.push_back (&item);
    if (items.empty() || ppq <= 0)
        return result;
    std::stable_sort (items.begin(), items.end(),
                      [] (const FlpClipItem* a, const FlpClipItem* b) { return a->position < b->position; });

    const auto unread = [&] (const char* reason)
    {
        findings.push_back ({"fl_tempokurve_nicht_gelesen", reason, 1});
        result.automation = makeXmlNode ("TempoAutomation", {}, {});
        result.complete = false;
        return result;
    };
    std::vector<CoursePoint> course;
    std::map<std::int32_t, std::vector<ClipPoint>> pointsOf;
    std::int64_t bent = 0;
    for (std::size_t i = 0; i < items.size(); ++i)
    {
        const auto& item = *items[i];
        if (item.channel < 0 || (std::size_t)item.channel >= project.channels.size())
            return unread ("Kanal des Clips fehlt");
        // Many items play one clip: its points are worked out once.
        auto known = pointsOf.find (item.channel);
        if (known == pointsOf.end())
        {
            const char* reason = nullptr;
            auto points = clipPoints (project.channels[(std::size_t)item.channel], reason, bent);
            if (!points.has_value())
                return unread (reason);
            known = pointsOf.emplace (item.channel, std::move (*points)).first;
        }
        const auto& points = known->second;
        const double start = (double)item.position / ppq;
        double end = (double) ((std::uint64_t)item.position + item.length) / ppq;
        if (i + 1 < items.size())
            end = std::min (end, (double)items[i + 1]->position / ppq);
        // An automation clip's offsets count beats into the clip.
        const double offset =
            std::isfinite (item.startOffset) && item.startOffset > 0.0f ? (double)item.startOffset : 0.0;
        if (end > start)
            playClip (points, start, end, offset, course);
        if (course.size() > maxCoursePoints)
            return unread ("mehr als 100000 Punkte");
    }
    // Before its first clip the tempo is the one that clip starts with: the
    // course holds it from the song's start.
    if (!course.empty() && course.front().beats > 0.0)
        course.insert (course.begin(), {0.0, course.front().bpm, false});
    if (bent > 0)
        findings.push_back ({"fl_tempokurve_vereinfacht",
                             std::to_string (bent) + " gebogene Strecken als Geraden gelesen", bent});

    std::vector<XmlNode> children;
    for (const auto& point : course)
    {
        auto time = numberText (point.beats);
        auto value = numberText (point.bpm);
        if (!time.has_value() || !value.has_value() || !(point.bpm > 0.0))
            return unread ("Punkt nicht schreibbar");
        children.push_back (makeXmlNode ("RealPoint",
                                         {{"time", std::move (*time)},
                                          {"value", std::move (*value)},
                                          {"interpolation", point.lineToNext ? "linear" : "hold"}},
                                         {}));
    }
    result.automation =
        makeXmlNode ("TempoAutomation", {{"unit", "bpm"}, {"timeUnit", "beats"}}, std::move (children));
    return result;
}

} // namespace sarnik
