#pragma once

// The data of an FL Studio automation clip: the payload of its channel's
// event 0xEA, little-endian. 21 bytes of settings, whose bytes 17-20 count the
// points; 24 bytes per point; then more settings. A point holds the beats
// since the previous point (0 for the first) as a float64 at 0, its value from
// 0 to 1 as a float64 at 8, four bytes of tension at 16, at 20 the shape of
// the stretch that leads to it (0 a straight line, 2 a hold until it), and at
// 23 the byte 2 for every point but the first. The reader takes the points
// from here and a writer builds its payload here, so that both keep to one
// layout. Nothing here allocates beyond what the payload holds.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace sarnik
{

struct FlAutomationPoint
{
    double beatsSincePrevious = 0.0;
    /** 0 to 1 over the range of the automated parameter. */
    double value = 0.0;
    /** Bytes 16-19 as stored; 0 on a straight line. */
    std::uint32_t tension = 0;
    /** The shape of the stretch from the previous point. */
    std::uint8_t shape = 0;
};

namespace flAutomationData
{
constexpr std::size_t countOffset = 17;
constexpr std::size_t pointsOffset = 21;
constexpr std::size_t pointSize = 24;
constexpr std::uint8_t lineShape = 0;
constexpr std::uint8_t holdShape = 2;
} // namespace flAutomationData

/** The points of a payload; none when it is shorter than its settings or
    counts more points than it holds. */
std::optional<std::vector<FlAutomationPoint>> readFlAutomationPoints (const std::uint8_t* payload, std::size_t size);

/** The payload of these points on the settings of a model payload (one that
    FL Studio wrote): its first 17 bytes, the count, the points, then the
    model's bytes after its own points (none when they lie beyond it). Empty
    when the model is not longer than its settings. */
std::vector<std::uint8_t> writeFlAutomationPoints (const std::uint8_t* model, std::size_t size,
                                                   const std::vector<FlAutomationPoint>& points);

/** A tempo clip spans 60 BPM (value 0) to 180 BPM (value 1). */
double flTempoOfAutomationValue (double value);
double flAutomationValueOfTempo (double bpm);

} // namespace sarnik
