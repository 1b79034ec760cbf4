#include "Core/Export/ExportTempoMap.h"

#include "Core/Analysis/Music/TempoMap.h"
#include "Core/Export/ExportTimeline.h"
#include "Core/Formats/NumberText.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>

namespace sarnik
{
namespace
{
bool isExactly (const OptionalText& text, std::string_view value)
{
    return text.has_value() && *text == value;
}

std::optional<double> numberOf (const OptionalText& text)
{
    return text.has_value() ? parseNumberText (*text) : std::nullopt;
}

enum class RampForm { timeLinear, beatLinear, unknown };

RampForm formOf (const TempoChangeRow& start, const TempoChangeRow& end)
{
    if (start.origin.empty() || start.origin != end.origin)
        return RampForm::unknown;
    if (start.origin == "reaper")
        return RampForm::timeLinear;
    if (start.origin == "ableton" || start.origin == "dawproject" || start.origin == "bitwig")
        return RampForm::beatLinear;
    return RampForm::unknown;
}

/** Seconds on the map of every input row, built once per call: every ramp is
    measured on the same rows, and a map per step would cost rows times steps. */
class InputSeconds
{
public:
    InputSeconds (const std::vector<TempoChangeRow>& rowsIn, double baseIn) : rows (rowsIn), base (baseIn) {}

    double at (double beat)
    {
        if (! map.has_value())
            map = buildTempoMap (base, rows);
        return map->secondsAt (beat);
    }

private:
    const std::vector<TempoChangeRow>& rows;
    double base;
    std::optional<TempoMap> map;
};

void appendBetween (std::vector<TempoChangeRow>& points, const std::vector<TempoChangeRow>& rows, std::size_t from,
                    std::size_t to)
{
    for (auto i = from; i < to; ++i)
        points.push_back (rows[i]);
}

/** The ramp from h to j cut into 32 steps; false when its timing cannot be told. */
bool splitRamp (ExportTempoMap& map, InputSeconds& seconds, const TempoChangeRow& h, double d, double c, double b,
                double a, RampForm form)
{
    const auto g0 = seconds.at (d);
    const auto g1 = seconds.at (c);
    if (! std::isfinite (g0) || ! std::isfinite (g1) || ! (g0 < g1))
        return false;
    map.points.push_back (h);
    for (int k = 1; k < 32; ++k)
    {
        const auto position = d + (c - d) * k / 32.0;
        const auto tempo = form == RampForm::timeLinear ? b + (a - b) * (seconds.at (position) - g0) / (g1 - g0)
                                                        : b + (a - b) * k / 32.0;
        if (! std::isfinite (position) || ! std::isfinite (tempo) || tempo <= 0.0)
        {
            map.problems.push_back ("Tempo ramp contains an invalid split point");
            break;
        }
        TempoChangeRow step;
        step.time = formatSplitPointNumber (position);
        step.kind = "tempo";
        step.tempo = formatSplitPointNumber (tempo);
        step.form = "ramp";
        step.origin = h.origin;
        map.points.push_back (std::move (step));
    }
    map.splitForms.push_back (h.origin);
    return true;
}
} // namespace

std::string formatSplitPointNumber (double value)
{
    if (! std::isfinite (value))
        return {};
    return formatNumberPlain (value).value_or (std::string {});
}

ExportTempoMap buildExportTempoMap (const std::vector<TempoChangeRow>& rows, double baseTempo, bool beatLinearTarget)
{
    ExportTempoMap map;
    InputSeconds seconds (rows, baseTempo);
    std::size_t e = 0;
    while (e < rows.size())
    {
        const auto& h = rows[e];
        if (! isExactly (h.kind, "tempo") || ! isExactly (h.form, "ramp"))
        {
            map.points.push_back (h);
            ++e;
            continue;
        }
        auto j = e + 1;
        while (j < rows.size() && ! isExactly (rows[j].kind, "tempo"))
            ++j;
        if (j == rows.size())
        {
            map.problems.push_back ("Tempo ramp has no endpoint");
            ++e;
            continue;
        }
        const auto d = numberOf (h.time), c = numberOf (rows[j].time);
        const auto b = numberOf (h.tempo), a = numberOf (rows[j].tempo);
        if (! d || ! c || ! b || ! a || *d < 0.0 || ! (*d < *c) || *b <= 0.0 || *a <= 0.0)
        {
            map.problems.push_back ("Tempo ramp has a missing or invalid endpoint");
            appendBetween (map.points, rows, e + 1, j);
            e = j;
            continue;
        }
        const auto form = formOf (h, rows[j]);
        const bool matches = form == RampForm::unknown
                             || (beatLinearTarget ? form == RampForm::beatLinear : form == RampForm::timeLinear);
        if (matches)
        {
            if (form == RampForm::unknown)
            {
                std::set<std::string> origins;
                for (const auto* origin : { &h.origin, &rows[j].origin })
                    if (! origin->empty())
                        origins.insert (*origin);
                if (origins.empty())
                    map.unconvertedForms.push_back ("unknown");
                map.unconvertedForms.insert (map.unconvertedForms.end(), origins.begin(), origins.end());
            }
            map.points.push_back (h);
            ++e;
            continue;
        }
        if (! splitRamp (map, seconds, h, *d, *c, *b, *a, form))
            map.problems.push_back ("Tempo ramp timing is invalid");
        appendBetween (map.points, rows, e + 1, j);
        e = j;
        // j is taken as an ordinary row next, unless it starts a ramp itself.
    }
    std::stable_sort (map.points.begin(), map.points.end(), [] (const auto& x, const auto& y)
                      { return numberOf (x.time).value_or (0.0) < numberOf (y.time).value_or (0.0); });
    return map;
}

ExportTrackTree buildExportTrackTree (const std::vector<ExportTrack>& tracks)
{
    const auto n = tracks.size();
    ExportTrackTree tree;
    tree.parent.assign (n, -1);
    tree.contiguousGroup.assign (n, false);

    std::map<std::string, std::size_t> byId;
    for (std::size_t i = 0; i < n; ++i)
        if (! tracks[i].id.empty())
            byId.emplace (tracks[i].id, i);

    std::vector<std::int64_t> candidate (n, -1);
    std::vector<std::vector<std::size_t>> children (n);
    for (std::size_t i = 0; i < n; ++i)
    {
        if (tracks[i].parentId.empty())
            continue;
        const auto found = byId.find (tracks[i].parentId);
        if (found == byId.end() || found->second == i)
        {
            tree.unresolvedParents.push_back (static_cast<std::int32_t> (i));
            continue;
        }
        candidate[i] = static_cast<std::int64_t> (found->second);
        children[found->second].push_back (i);
    }

    for (std::size_t i = 0; i < n; ++i)
    {
        if (children[i].empty())
            continue;
        std::vector<std::size_t> stack = children[i];
        std::vector<bool> taken (n, false);
        std::vector<std::size_t> recorded;
        bool broken = false;
        while (! stack.empty())
        {
            const auto next = stack.back();
            stack.pop_back();
            if (next <= i || taken[next])
            {
                broken = true;
                break;
            }
            taken[next] = true;
            recorded.push_back (next);
            stack.insert (stack.end(), children[next].begin(), children[next].end());
        }
        if (! broken)
        {
            std::sort (recorded.begin(), recorded.end());
            if (recorded.front() == i + 1 && recorded.back() - i == recorded.size())
            {
                tree.contiguousGroup[i] = true;
                continue;
            }
        }
        tree.brokenGroups.push_back (static_cast<std::int32_t> (i));
    }

    for (std::size_t i = 0; i < n; ++i)
        if (candidate[i] >= 0 && tree.contiguousGroup[static_cast<std::size_t> (candidate[i])])
            tree.parent[i] = static_cast<std::int32_t> (candidate[i]);
    return tree;
}

} // namespace sarnik
