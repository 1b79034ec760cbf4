/*
 * Reads the point list out of an automation clip payload and rebuilds such a payload around a new
 * list. Both directions take their offsets from flAutomationData. The writer copies all bytes
 * other than count and points from a model payload, so settings that are not interpreted here are
 * carried over unchanged.
 */
#include "Core/Readers/FlStudio/FlAutomationData.h"

#include "Core/Formats/ByteCursor.h"

#include <bit>

namespace sarnik
{
namespace
{
void appendLe (std::vector<std::uint8_t>& out, std::uint64_t value, int width)
{
    for (int i = 0; i < width; ++i)
        out.push_back ((std::uint8_t) ((value >> (8 * i)) & 0xFF));
}
} // namespace

std::optional<std::vector<FlAutomationPoint>> readFlAutomationPoints (const std::uint8_t* payload, std::size_t size)
{
    using namespace flAutomationData;
    if (payload == nullptr || size < pointsOffset)
        return std::nullopt;
    ByteCursor cursor (payload, size);
    cursor.skip (countOffset);
    const auto count = cursor.u32le();
    // Dividing the space left keeps a huge count from overflowing, and it bounds the reserve
    // below. A payload of 69 bytes can hold (69 - 21) / 24 = 2 points.
    if (count > (size - pointsOffset) / pointSize)
        return std::nullopt;
    std::vector<FlAutomationPoint> points;
    points.reserve (count);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        auto record = cursor.sub (pointSize);
        FlAutomationPoint point;
        point.beatsSincePrevious = record.f64le();
        point.value = record.f64le();
        point.tension = record.u32le();
        point.shape = record.u8();
        points.push_back (point);
    }
    return points;
}

std::vector<std::uint8_t> writeFlAutomationPoints (const std::uint8_t* model, std::size_t size,
                                                   const std::vector<FlAutomationPoint>& points)
{
    using namespace flAutomationData;
    if (model == nullptr || size <= pointsOffset)
        return {};
    std::vector<std::uint8_t> out (model, model + countOffset);
    appendLe (out, points.size(), 4);
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        appendLe (out, std::bit_cast<std::uint64_t> (points[i].beatsSincePrevious), 8);
        appendLe (out, std::bit_cast<std::uint64_t> (points[i].value), 8);
        appendLe (out, points[i].tension, 4);
        // Completes the record at 8 + 8 + 4 + 4 = 24 bytes, the step the reader takes.
        out.insert (out.end(), {points[i].shape, 0, 0, (std::uint8_t) (i == 0 ? 0 : 2)});
    }
    ByteCursor cursor (model, size);
    cursor.skip (countOffset);
    // The tail is found by the model's own count, not by the number of new points: with 2 points
    // it starts at 21 + 48 = 69.
    const auto ownPoints = (std::size_t)cursor.u32le();
    if (ownPoints <= (size - pointsOffset) / pointSize)
        out.insert (out.end(), model + pointsOffset + ownPoints * pointSize, model + size);
    return out;
}

double flTempoOfAutomationValue (double value)
{
    return 60.0 + 120.0 * value;
}

double flAutomationValueOfTempo (double bpm)
{
    // The inverse of the function above, also without clamping: 120 BPM gives 0.5 and 240 BPM
    // gives 1.5.
    return (bpm - 60.0) / 120.0;
}

} // namespace sarnik
