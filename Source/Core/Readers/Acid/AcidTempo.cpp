/*
 * Builds a tempo map from the change records and converts durations in seconds into beats by
 * walking along it. The conversion relies on the points being sorted and on their tempos not being
 * 0, and the reader ensures both.
 */
#include "Core/Readers/Acid/AcidTempo.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

namespace sarnik
{
namespace
{
const std::string tempoChangeId = "07521655f6713e4e83be9dee9c5ba303";
}

AcidTempoMap readAcidTempoMap (const AcidProject& project, std::optional<std::uint32_t> initialTempo)
{
    AcidTempoMap map;
    map.initialTempo = initialTempo;
    for (const auto top : project.top)
    {
        const auto& list = project.chunks[top];
        if (list.id != tempoChangeId)
            continue;
        for (const auto child : list.children)
        {
            const auto& record = project.chunks[child];
            // The list and the records inside it carry the same id, so only the nesting tells them
            // apart.
            if (record.id != tempoChangeId || record.dataLength < 40)
                continue;
            const auto* data = project.data (record);
            if (readU32LE (data, 0) != 40)
                continue;
            const auto tempo = readU32LE (data, 24);
            if (tempo == 0)
                continue;
            map.points.push_back ({ readU64LE (data, 16), tempo });
        }
    }
    // The sort is stable, so of two changes at one position the later in the file comes last and
    // governs.
    std::stable_sort (map.points.begin(), map.points.end(),
                      [] (const AcidTempoPoint& a, const AcidTempoPoint& b) { return a.position < b.position; });
    return map;
}

// A change that repeats the current tempo doesn't count: 500000 followed by a point of 500000 is
// still constant.
bool acidTempoVaries (const AcidTempoMap& map)
{
    auto current = map.initialTempo;
    for (const auto& point : map.points)
    {
        if (! current || point.tempo != *current)
            return true;
        current = point.tempo;
    }
    return false;
}

// Uses up the seconds stretch by stretch, each at its own tempo. With an initial tempo of 500000,
// a point of 1000000 at tick 49152 and 3 seconds from position 0, the first 2 beats take 1 second;
// the other 2 seconds last 2 beats at the new tempo, which makes 4.
std::optional<double> acidSecondsToBeats (const AcidTempoMap& map, std::uint64_t start, double seconds)
{
    // The last point at or before the start governs; the points are sorted.
    const auto after = std::upper_bound (map.points.begin(), map.points.end(), start,
                                         [] (std::uint64_t at, const AcidTempoPoint& p) { return at < p.position; });
    std::optional<std::uint32_t> tempo = map.initialTempo;
    if (after != map.points.begin())
        tempo = std::prev (after)->tempo;
    if (! tempo)
        return std::nullopt;
    if (! std::isfinite (seconds) || seconds <= 0)
        return std::nullopt;

    double x = seconds;
    double pos = (double) start / acidTicksPerBeat;
    double spb = (double) *tempo / 1000000.0;
    double beats = 0;
    for (auto it = after; it != map.points.end(); ++it)
    {
        const double gap = (double) it->position / acidTicksPerBeat - pos;
        // The duration ends before or exactly at this point, so its tempo no longer matters.
        // Otherwise x stays above 0 after the subtraction.
        if (gap * spb >= x)
            break;
        x -= gap * spb;
        beats += gap;
        pos += gap;
        spb = (double) it->tempo / 1000000.0;
    }
    const double result = x / spb + beats;
    if (! std::isfinite (result) || result <= 0)
        return std::nullopt;
    return result;
}

} // namespace sarnik
