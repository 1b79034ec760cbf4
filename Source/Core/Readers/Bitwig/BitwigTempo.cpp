/*
 * Collects tempo and time signature points from the whole object table and writes each kind as one
 * automation element. Points are gathered from the lanes, checked, sorted by time and then
 * written, and a single unusable point discards the whole curve of its kind. A flag passed by
 * reference tells the caller whether there were points at all, which separates a curve that could
 * not be converted from one that does not exist.
 */
#include "Core/Readers/Bitwig/BitwigTempo.h"

#include "Core/Readers/Bitwig/BitwigHelpers.h"

#include <algorithm>
#include <cmath>

namespace sarnik
{
namespace
{
/** The points of every lane of the class, lane after lane; false when an element is no point. */
bool gatherPoints (const BwObjectTable& table, std::uint32_t laneClass, std::uint32_t pointClass,
                   std::vector<const BwObject*>& points, bool& seen)
{
    // The scan begins at index 1, so entry 0 of the table is never taken for a lane.
    for (std::size_t i = 1; i < table.objects.size(); ++i)
    {
        if (table.objects[i].classId != laneClass)
            continue;
        for (const auto* point : bwObjectListField (table, &table.objects[i], 543))
        {
            // Set before the entry is checked, so that a lane with a wrong entry still counts as
            // seen even though the gathering fails.
            seen = true;
            if (point == nullptr || point->classId != pointClass)
                return false;
            points.push_back (point);
        }
    }
    return true;
}

struct TimedPoint
{
    double time = 0.0;
    const BwObject* object = nullptr;
};
} // namespace

std::optional<XmlNode> convertBitwigTempoAutomation (const BwObjectTable& table, bool& tempoSeen)
{
    std::vector<const BwObject*> objects;
    if (! gatherPoints (table, 905, 903, objects, tempoSeen) || ! tempoSeen)
        return std::nullopt;

    struct TempoPoint
    {
        double time;
        double tempo;
        std::optional<std::int64_t> shape;
    };
    std::vector<TempoPoint> points;
    for (const auto* object : objects)
    {
        const auto time = bwNumberField (table, object, 687);
        const auto tempo = bwNumberField (table, object, 655);
        const auto shape = bwIntegerField (table, object, 13726);
        if (! time || ! tempo || ! std::isfinite (*time) || ! std::isfinite (*tempo) || *time < 0.0 || ! (*tempo > 0.0))
            return std::nullopt;
        // The cast to unsigned turns a negative shape into a huge number, so this one comparison
        // lets only 0 and 1 through. A missing shape is accepted.
        if (shape.has_value() && (std::uint64_t) *shape > 1)
            return std::nullopt;
        points.push_back ({ *time, *tempo, shape });
    }
    // The points may come from several lanes and were joined lane after lane, so their order by
    // time has to be established here.
    std::sort (points.begin(), points.end(), [] (const TempoPoint& a, const TempoPoint& b) { return a.time < b.time; });

    std::vector<XmlNode> children;
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        // After sorting, this can only fail for two points at the same time. No order between them
        // could be justified, so the curve is given up.
        if (i > 0 && ! (points[i - 1].time < points[i].time))
            return std::nullopt;
        // A ramp needs a next point with a different tempo. Points of 120, 120 and 140 without
        // shapes become "hold", "linear" and "hold": the first has an equal neighbour, the last
        // has none after it.
        const bool linear = (! points[i].shape.has_value() || *points[i].shape == 1) && i + 1 < points.size()
                            && points[i + 1].tempo != points[i].tempo;
        children.push_back (makeXmlNode ("RealPoint",
                                         { { "time", numberTextOrEmpty (points[i].time) },
                                           { "value", numberTextOrEmpty (points[i].tempo) },
                                           { "interpolation", linear ? "linear" : "hold" } },
                                         {}));
    }
    return makeXmlNode ("TempoAutomation", { { "unit", "bpm" }, { "timeUnit", "beats" } }, std::move (children));
}

std::optional<XmlNode> convertBitwigTimeSignatureAutomation (const BwObjectTable& table, bool& meterSeen)
{
    std::vector<const BwObject*> objects;
    if (! gatherPoints (table, 2033, 96, objects, meterSeen) || ! meterSeen)
        return std::nullopt;

    struct MeterPoint
    {
        double time;
        std::int32_t numerator;
        std::int32_t denominator;
    };
    std::vector<MeterPoint> points;
    for (const auto* object : objects)
    {
        const auto time = bwNumberField (table, object, 687);
        const auto packed = bwIntegerField (table, object, 227);
        if (! time || ! std::isfinite (*time) || *time < 0.0 || ! packed)
            return std::nullopt;
        // Numerator and denominator share one stored integer; a value that does not unpack
        // discards the whole curve.
        const auto meter = unpackBitwigTimeSignature (*packed);
        if (! meter)
            return std::nullopt;
        points.push_back ({ *time, meter->first, meter->second });
    }
    std::sort (points.begin(), points.end(), [] (const MeterPoint& a, const MeterPoint& b) { return a.time < b.time; });

    std::vector<XmlNode> children;
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        // Two signatures at the same time are refused, as with tempo points.
        if (i > 0 && ! (points[i - 1].time < points[i].time))
            return std::nullopt;
        children.push_back (makeXmlNode ("TimeSignaturePoint",
                                         { { "time", numberTextOrEmpty (points[i].time) },
                                           { "numerator", std::to_string (points[i].numerator) },
                                           { "denominator", std::to_string (points[i].denominator) } },
                                         {}));
    }
    return makeXmlNode ("TimeSignatureAutomation", { { "timeUnit", "beats" } }, std::move (children));
}

std::vector<XmlNode> convertBitwigTempoAndMeter (const BwObjectTable& table)
{
    std::vector<XmlNode> elements;
    bool tempoSeen = false;
    auto tempo = convertBitwigTempoAutomation (table, tempoSeen);
    // Points that were seen but not converted leave an element without attributes or children, so
    // the document still shows that automation was there. Without any points nothing is added.
    if (tempoSeen)
        elements.push_back (tempo ? std::move (*tempo) : makeXmlNode ("TempoAutomation", {}, {}));
    bool meterSeen = false;
    auto meter = convertBitwigTimeSignatureAutomation (table, meterSeen);
    if (meterSeen)
        elements.push_back (meter ? std::move (*meter) : makeXmlNode ("TimeSignatureAutomation", {}, {}));
    return elements;
}

} // namespace sarnik
