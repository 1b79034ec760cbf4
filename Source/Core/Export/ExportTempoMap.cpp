#include "Core/Export/ExportTempoMap.h"

#include "Core/Analysis/Music/TempoMap.h"
#include "Core/Export/ExportTimeline.h"
#include "Core/Formats/NumberText.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <limits>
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

/** The order of the rows by time, stable; a missing or unreadable time counts
    as 0. Each time is read once, and rows already in order are not sorted. */
std::vector<std::size_t> timeOrder (const std::vector<TempoChangeRow>& rows)
{
    std::vector<double> keys;
    keys.reserve (rows.size());
    for (const auto& row : rows)
        keys.push_back (numberOf (row.time).value_or (0.0));
    std::vector<std::size_t> order (rows.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    if (! std::is_sorted (keys.begin(), keys.end()))
        std::stable_sort (order.begin(), order.end(), [&keys] (std::size_t x, std::size_t y) { return keys[x] < keys[y]; });
    return order;
}

enum class RampForm { timeLinear, beatLinear, unknown };

RampForm formOf (const TempoChangeRow& start, const TempoChangeRow& end)
{
    if (start.origin.empty() || start.origin != end.origin)
        return RampForm::unknown;
    if (start.origin == "reaper")
        return RampForm::timeLinear;
    // FL Studio's tempo clips ramp over the song's ticks, so over beats.
    if (start.origin == "ableton" || start.origin == "dawproject" || start.origin == "bitwig" || start.origin == "flstudio")
        return RampForm::beatLinear;
    return RampForm::unknown;
}

/** Seconds on the map of every input row, built once per call: every ramp is
    measured on the same rows, and a map per step would cost rows times steps.
    Built from the numbers the course read, and looked up from the last point
    found: the ramps are measured in time order. */
class InputSeconds
{
public:
    InputSeconds (const std::vector<TempoChangeRow>& rowsIn, const std::vector<std::optional<double>>& timesIn,
                  const std::vector<std::optional<double>>& temposIn, double baseIn)
        : rows (rowsIn), times (timesIn), tempos (temposIn), base (baseIn)
    {
    }

    double at (double beat)
    {
        if (! map.has_value())
        {
            std::vector<TempoMapChange> changes;
            changes.reserve (rows.size());
            for (std::size_t i = 0; i < rows.size(); ++i)
                if (isExactly (rows[i].kind, "tempo") && times[i] && tempos[i])
                    changes.push_back ({ *times[i], *tempos[i], rows[i].form ? std::string_view (*rows[i].form) : "jump",
                                         rows[i].origin });
            map = buildTempoMapOfChanges (base, std::move (changes));
        }
        return map->secondsAt (beat, point);
    }

private:
    const std::vector<TempoChangeRow>& rows;
    const std::vector<std::optional<double>>& times;
    const std::vector<std::optional<double>>& tempos;
    double base;
    std::optional<TempoMap> map;
    std::size_t point = 0;
};

/** The course being built: the input's rows by reference, the steps cut from
    ramps its own, each with the numbers read once. */
struct CourseBuild
{
    ExportTempoCourse course;

    void add (const TempoChangeRow& row, std::optional<double> time, std::optional<double> tempo)
    {
        course.points.push_back ({ &row, time, tempo });
    }

    /** A step whose texts are the shortest that read back as these numbers: they are kept, not read again. */
    void add (TempoChangeRow&& row, double time, double tempo)
    {
        const auto& kept = course.steps.emplace_back (std::move (row));
        course.points.push_back ({ &kept, time, tempo });
    }
};

/** The most pieces one ramp is cut into, however long or steep it is. */
constexpr int maxRampPieces = 4096;

/** The tempo at beat y of a ramp from tempo t0 at beat x0 to t1 at x1: linear in beats, or
    linear in time, whose square is linear in beats. */
double rampTempoAt (double x0, double x1, double t0, double t1, double y, bool timeLinear)
{
    const auto f = (y - x0) / (x1 - x0);
    return timeLinear ? std::sqrt (t0 * t0 + (t1 * t1 - t0 * t0) * f) : t0 + (t1 - t0) * f;
}

/** Seconds from x0 to y on that ramp. */
double rampSecondsTo (double x0, double x1, double t0, double t1, double y, bool timeLinear)
{
    return tempoSegmentSeconds (x0, y, t0, rampTempoAt (x0, x1, t0, t1, y, timeLinear), true, timeLinear);
}

/** One piece of the source's ramp as the target writes it: from its start, ramping in the
    target's form to a middle point whose tempo makes the two halves last what the source's
    piece lasts, less what the course ran late before it, then on to its end. Cut this way a
    piece ends where the source's does: the other kind of ramp between the same tempos is
    always shorter (or always longer), so pieces that only follow the source's curve add up
    their differences over a dense course. */
struct BalancedPiece
{
    double x0 = 0.0, x1 = 0.0, t0 = 0.0, t1 = 0.0;
    /** The middle point's tempo; none where the piece is written as one ramp. */
    std::optional<double> middle;
    /** How far, in seconds, the target strays from the source at the worst place of the piece. */
    double worst = 0.0;
    /** Target minus source at the piece's end. */
    double lateAtEnd = 0.0;
};

/** Samples per half piece at which its timing is compared with the source's. */
constexpr int timingSamples = 6;

/** Fills the piece's worst stray and its lateness at the end from the target's seconds from x0
    to each sample point, against the source's own ramp over the piece. */
template <typename TargetSeconds>
void measurePiece (BalancedPiece& piece, bool sourceTimeLinear, double late, TargetSeconds&& targetSeconds)
{
    const auto x0 = piece.x0, x1 = piece.x1;
    piece.worst = std::abs (late);
    for (int k = 1; k <= 2 * timingSamples; ++k)
    {
        const auto y = k == 2 * timingSamples ? x1 : x0 + (x1 - x0) * k / (2.0 * timingSamples);
        const auto off = late + targetSeconds (k, y) - rampSecondsTo (x0, x1, piece.t0, piece.t1, y, sourceTimeLinear);
        piece.worst = std::max (piece.worst, std::abs (off));
        if (k == 2 * timingSamples)
            piece.lateAtEnd = off;
    }
    if (! std::isfinite (piece.worst))
        piece.worst = std::numeric_limits<double>::infinity();
}

/** The piece written as one ramp of the target's form, the course late by `late` before it. */
BalancedPiece wholePiece (double x0, double x1, double t0, double t1, bool sourceTimeLinear, double late)
{
    BalancedPiece piece { x0, x1, t0, t1, std::nullopt, 0.0, late };
    measurePiece (piece, sourceTimeLinear, late,
                  [&] (int, double y) { return rampSecondsTo (x0, x1, t0, t1, y, ! sourceTimeLinear); });
    return piece;
}

/** The piece with a middle point that makes it end where the source's piece does. */
BalancedPiece balancedPiece (double x0, double x1, double t0, double t1, bool sourceTimeLinear, double late)
{
    const bool targetTimeLinear = ! sourceTimeLinear;
    const auto xm = (x0 + x1) / 2.0;
    const auto wanted = tempoSegmentSeconds (x0, x1, t0, t1, true, sourceTimeLinear) - late;
    const auto lasts = [&] (double m)
    {
        return tempoSegmentSeconds (x0, xm, t0, m, true, targetTimeLinear)
               + tempoSegmentSeconds (xm, x1, m, t1, true, targetTimeLinear);
    };
    // The halves last the less the faster the middle. Newton's steps from the source's own
    // middle tempo, which lies close, kept inside a bracket that halves where a step leaves it.
    auto low = std::min (t0, t1) / 64.0, high = std::max (t0, t1) * 64.0;
    BalancedPiece piece { x0, x1, t0, t1, std::nullopt, std::numeric_limits<double>::infinity(), 0.0 };
    if (! std::isfinite (wanted) || ! (wanted > 0.0) || ! (lasts (low) >= wanted) || ! (lasts (high) <= wanted))
        return piece;
    auto m = rampTempoAt (x0, x1, t0, t1, xm, sourceTimeLinear);
    if (targetTimeLinear)
    {
        // Halves linear in time last 120 h / (t0 + m) + 120 h / (m + t1): the middle tempo is
        // the positive root of W m^2 + (W (t0 + t1) - 240 h) m + W t0 t1 - 120 h (t0 + t1) = 0.
        const auto h = xm - x0;
        const auto b = wanted * (t0 + t1) - 240.0 * h;
        const auto c = wanted * t0 * t1 - 120.0 * h * (t0 + t1);
        const auto root = (-b + std::sqrt (b * b - 4.0 * wanted * c)) / (2.0 * wanted);
        if (std::isfinite (root) && root > low && root < high)
            m = root;
    }
    for (int i = 0; i < 100; ++i)
    {
        const auto miss = lasts (m) - wanted;
        if (std::abs (miss) <= 1e-12 * wanted)
            break;
        (miss > 0.0 ? low : high) = m;
        const auto step = 1e-7 * m;
        const auto slope = (lasts (m + step) - lasts (m)) / step;
        auto next = slope < 0.0 ? m - miss / slope : (low + high) / 2.0;
        if (! (next > low && next < high))
            next = (low + high) / 2.0;
        if (next == m)
            break;
        m = next;
    }
    piece.middle = m;
    const auto firstHalf = tempoSegmentSeconds (x0, xm, t0, m, true, targetTimeLinear);
    measurePiece (piece, sourceTimeLinear, late,
                  [&] (int k, double y)
                  {
                      return k <= timingSamples ? rampSecondsTo (x0, xm, t0, m, y, targetTimeLinear)
                                                : firstHalf + rampSecondsTo (xm, x1, m, t1, y, targetTimeLinear);
                  });
    return piece;
}

/** The beat where k of n equal parts of the source's time from beat d (tempo b) to c (tempo a)
    have passed. Pieces of equal time stray about alike; pieces of equal beats stray most at the
    ramp's slow end, and the whole ramp then needs more of them. */
double equalTimeCut (double d, double c, double b, double a, int k, int n, bool sourceTimeLinear)
{
    if (k >= n)
        return c;
    const auto f = (double) k / n;
    double beat = std::numeric_limits<double>::quiet_NaN();
    if (sourceTimeLinear)
    {
        // The tempo is linear in time, so its square is linear in beats.
        const auto tempo = b + (a - b) * f;
        beat = a == b ? d + (c - d) * f : d + (c - d) * (tempo * tempo - b * b) / (a * a - b * b);
    }
    else
    {
        // The tempo is linear in beats: it grows by the same factor in equal times.
        beat = a == b ? d + (c - d) * f : d + (c - d) * (std::pow (a / b, f) - 1.0) / (a / b - 1.0);
    }
    return std::isfinite (beat) && beat > d && beat < c ? beat : d + (c - d) * f;
}

/** The ramp cut into n pieces of equal source time, each balanced (or whole where it cannot
    be), the course late by `late` before it; the worst stray of them all. */
std::vector<BalancedPiece> balancedPieces (double d, double c, double b, double a, bool sourceTimeLinear, double late,
                                           int n, double& worst)
{
    std::vector<BalancedPiece> pieces;
    pieces.reserve ((std::size_t) n);
    worst = 0.0;
    auto x0 = d, t0 = b, before = late;
    for (int k = 1; k <= n; ++k)
    {
        const auto x1 = equalTimeCut (d, c, b, a, k, n, sourceTimeLinear);
        const auto t1 = k == n ? a : rampTempoAt (d, c, b, a, x1, sourceTimeLinear);
        auto piece = balancedPiece (x0, x1, t0, t1, sourceTimeLinear, before);
        if (! piece.middle)
            piece = wholePiece (x0, x1, t0, t1, sourceTimeLinear, before);
        worst = std::max (worst, piece.worst);
        before = piece.lateAtEnd;
        pieces.push_back (piece);
        x0 = x1;
        t0 = t1;
    }
    return pieces;
}

/** The ramp from beat d (tempo b) to c (tempo a) as the fewest pieces that keep the target
    within `tolerance` seconds of the source everywhere on it, the course late by `late`
    before it: one ramp of the target's form where that keeps it and leaves the course no more
    than half the tolerance late at its end (so that a balanced piece after it has room), else
    the fewest pieces of equal time, each balanced, at most `mostPieces`. At the most pieces,
    those, with how far they still stray. */
std::vector<BalancedPiece> piecesFor (double d, double c, double b, double a, bool sourceTimeLinear, double late,
                                      double tolerance, int mostPieces)
{
    auto whole = wholePiece (d, c, b, a, sourceTimeLinear, late);
    if (whole.worst <= tolerance && std::abs (whole.lateAtEnd) <= tolerance / 2.0)
        return { whole };
    double worst = 0.0;
    int n = 1;
    auto pieces = balancedPieces (d, c, b, a, sourceTimeLinear, late, n, worst);
    while (worst > tolerance && n < mostPieces)
    {
        // A balanced piece strays with about the cube of its length.
        const auto estimate = std::isfinite (worst) ? std::ceil ((double) n * std::cbrt (worst / tolerance)) : 2.0 * n;
        n = (int) std::min<double> (mostPieces, std::max<double> (n + 1, estimate));
        pieces = balancedPieces (d, c, b, a, sourceTimeLinear, late, n, worst);
    }
    // One piece fewer only where the cube says it may do: most often it does not.
    while (n > 1 && worst <= tolerance && worst * std::pow ((double) n / (n - 1), 3.0) <= 1.5 * tolerance)
    {
        double fewerWorst = 0.0;
        auto fewer = balancedPieces (d, c, b, a, sourceTimeLinear, late, n - 1, fewerWorst);
        if (! (fewerWorst <= tolerance))
            break;
        pieces = std::move (fewer);
        worst = fewerWorst;
        --n;
    }
    return pieces;
}

/** The ramp from h to j cut into as many pieces as its timing needs (none when the target's
    own ramp keeps it); false when its timing cannot be told. `late` is how far the target
    runs behind the source (negative: ahead) where the ramp starts, and after it; `stepsLeft`
    how many more steps the course may take. */
bool splitRamp (CourseBuild& build, InputSeconds& seconds, const TempoChangeRow& h, double d, double c, double b,
                double a, RampForm form, double tolerance, double& late, std::int64_t& stepsLeft)
{
    auto& map = build.course;
    const auto g0 = seconds.at (d);
    const auto g1 = seconds.at (c);
    if (! std::isfinite (g0) || ! std::isfinite (g1) || ! (g0 < g1))
        return false;
    build.add (h, d, b);
    const auto mostPieces = (int) std::clamp<std::int64_t> (stepsLeft / 2, 1, maxRampPieces / 2);
    const auto pieces = piecesFor (d, c, b, a, form == RampForm::timeLinear, late, tolerance, mostPieces);
    double worst = 0.0;
    for (const auto& piece : pieces)
        worst = std::max (worst, piece.worst);
    // The report must not say that a ramp plays the same where the most pieces do not make it so.
    map.splitSeconds = std::max (map.splitSeconds, worst > tolerance ? (std::isfinite (worst) ? worst : g1 - g0) : 0.0);
    late = std::isfinite (pieces.back().lateAtEnd) ? pieces.back().lateAtEnd : 0.0;
    if (pieces.size() == 1 && ! pieces.front().middle)
        return true;
    stepsLeft -= 2 * (std::int64_t) pieces.size();
    const auto addStep = [&] (double position, double tempo)
    {
        if (! std::isfinite (position) || ! std::isfinite (tempo) || tempo <= 0.0)
            return false;
        TempoChangeRow step;
        step.time = formatSplitPointNumber (position);
        step.kind = "tempo";
        step.tempo = formatSplitPointNumber (tempo);
        step.form = "ramp";
        step.origin = h.origin;
        build.add (std::move (step), position, tempo);
        return true;
    };
    for (std::size_t k = 0; k < pieces.size(); ++k)
    {
        const auto& piece = pieces[k];
        const bool written = (k == 0 || addStep (piece.x0, piece.t0))
                             && (! piece.middle || addStep ((piece.x0 + piece.x1) / 2.0, *piece.middle));
        if (! written)
        {
            map.problems.push_back ("Tempo ramp contains an invalid split point");
            late = 0.0;
            break;
        }
    }
    map.splitForms.push_back (h.origin);
    return true;
}

/** The tick of a position in beats, halves away from zero. */
std::int64_t tickOf (double beats)
{
    return std::llround (beats * 960.0);
}

/** The tick where k of n equal parts of the source's time from tick from to tick to have
    passed: steps of equal time stray about alike, where steps of equal ticks stray most at a
    ramp's slow end. */
std::int64_t equalTimeTick (const TempoMap& map, std::int64_t from, std::int64_t to, std::int64_t k, std::int64_t n)
{
    if (k >= n)
        return to;
    const auto start = map.secondsAt ((double) from / 960.0);
    const auto end = map.secondsAt ((double) to / 960.0);
    const auto beats = map.beatsAt (start + (end - start) * (double) k / (double) n);
    const std::int64_t tick = std::isfinite (beats) ? (std::int64_t) std::llround (beats * 960.0) : from + (to - from) * k / n;
    return std::clamp (tick, from, to);
}

/** How far, in seconds, the source's time strays from steps of constant tempo
    between the cuts, at the worst step: measured in the middle of each step,
    where a smooth curve strays furthest from its chord. */
double driftOfSteps (const TempoMap& map, std::int64_t from, std::int64_t to, std::int64_t pieces)
{
    double worst = 0.0;
    auto low = from;
    auto lowSeconds = map.secondsAt ((double) from / 960.0);
    for (std::int64_t k = 1; k <= pieces; ++k)
    {
        const auto high = equalTimeTick (map, from, to, k, pieces);
        if (high <= low)
            continue;
        const auto highSeconds = map.secondsAt ((double) high / 960.0);
        const auto middle = map.secondsAt ((double) (low + high) / 1920.0);
        worst = std::max (worst, std::abs (middle - (lowSeconds + highSeconds) / 2.0));
        low = high;
        lowSeconds = highSeconds;
    }
    return std::isfinite (worst) ? worst : std::numeric_limits<double>::infinity();
}

/** The fewest steps of equal time, each at least a tick long, that keep a ramp
    from tick from to tick to within a tick of the source. */
std::int64_t stepsNeeded (const TempoMap& map, std::int64_t from, std::int64_t to, double fastestBpm)
{
    const auto tick = 60.0 / (960.0 * fastestBpm);
    const auto most = std::min<std::int64_t> (maxRampPieces, to - from);
    std::int64_t n = 1;
    auto drift = driftOfSteps (map, from, to, n);
    while (drift > tick && n < most)
    {
        // The drift shrinks with the square of the number of steps.
        const auto estimate = std::isfinite (drift) ? std::ceil ((double) n * std::sqrt (drift / tick)) : 2.0 * (double) n;
        n = (std::int64_t) std::min<double> ((double) most, std::max<double> ((double) n + 1, estimate));
        drift = driftOfSteps (map, from, to, n);
    }
    // The estimate may pass the fewest.
    while (n > 1 && drift <= tick && driftOfSteps (map, from, to, n - 1) <= tick)
    {
        --n;
        drift = driftOfSteps (map, from, to, n);
    }
    return n;
}
} // namespace

std::vector<TempoStep> tempoStepsOf (const std::vector<TempoChangeRow>& rows, double baseTempo, std::int64_t lastTick)
{
    const auto map = buildTempoMap (baseTempo, rows);
    if (! map.isValid())
        return {};
    const auto& points = map.getPoints();
    std::vector<std::int64_t> cuts;
    cuts.reserve (points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        const auto from = tickOf (points[i].beats);
        if (from > lastTick)
            break;
        if (cuts.empty() || cuts.back() < from)
            cuts.push_back (from);
        if (points[i].form != "ramp" || i + 1 == points.size())
            continue;
        const auto to = std::min (tickOf (points[i + 1].beats), lastTick);
        if (to - from < 2)
            continue;
        const auto n = stepsNeeded (map, from, to, std::max (points[i].bpm, points[i + 1].rampEndBpm));
        for (std::int64_t k = 1; k < n; ++k)
            if (const auto cut = equalTimeTick (map, from, to, k, n); cut > cuts.back() && cut < to)
                cuts.push_back (cut);
    }

    // Each step takes the source's own duration between its cuts; the last
    // one the tempo of its first tick, after which nothing changes.
    std::vector<TempoStep> steps;
    steps.reserve (cuts.size());
    for (std::size_t k = 0; k < cuts.size(); ++k)
    {
        const auto from = cuts[k];
        const auto to = k + 1 < cuts.size() ? cuts[k + 1] : from + 1;
        const auto seconds = map.secondsAt ((double) to / 960.0) - map.secondsAt ((double) from / 960.0);
        const auto bpm = 60.0 * (double) (to - from) / 960.0 / seconds;
        if (std::isfinite (bpm) && bpm > 0.0)
            steps.push_back ({ from, bpm });
    }
    return steps;
}

std::string formatSplitPointNumber (double value)
{
    if (! std::isfinite (value))
        return {};
    return formatNumberPlain (value).value_or (std::string {});
}

bool tempoChangesKnown (const Project& project)
{
    return ! project.tempoChanges.empty() && project.tempoMapComplete;
}

namespace
{
/** The places of the rows that changingTempoRows keeps, in its order: indexes,
    so that a caller that owns the rows moves them instead of copying. */
std::vector<std::size_t> changingRowPlaces (const std::vector<TempoChangeRow>& rows, double baseTempo,
                                            std::int32_t numerator, std::int32_t denominator)
{
    // NaN while unknown: it equals no tempo (a plain double keeps GCC from warning of an optional).
    const auto unknown = std::numeric_limits<double>::quiet_NaN();
    double tempo = baseTempo > 0.0 ? baseTempo : unknown;
    bool rampOpen = false;
    auto metre = numerator >= 1 && denominator >= 1 ? std::optional (std::pair (numerator, denominator)) : std::nullopt;
    std::vector<std::size_t> kept;
    kept.reserve (rows.size());
    for (const auto i : timeOrder (rows))
    {
        const auto* row = &rows[i];
        if (isExactly (row->kind, "tempo"))
        {
            const auto bpm = numberOf (row->tempo);
            const bool ramp = isExactly (row->form, "ramp");
            if (bpm && *bpm == tempo && ! ramp && ! rampOpen && numberOf (row->time))
                continue;
            tempo = bpm.value_or (unknown);
            rampOpen = ramp;
        }
        else if (isExactly (row->kind, "signature"))
        {
            const auto signature = std::pair (row->numerator, row->denominator);
            if (metre && signature == *metre && numberOf (row->time))
                continue;
            if (row->numerator >= 1 && row->denominator >= 1)
                metre = signature;
        }
        kept.push_back (i);
    }
    return kept;
}
} // namespace

std::vector<TempoChangeRow> changingTempoRows (const std::vector<TempoChangeRow>& rows, double baseTempo,
                                               std::int32_t numerator, std::int32_t denominator)
{
    std::vector<TempoChangeRow> kept;
    const auto places = changingRowPlaces (rows, baseTempo, numerator, denominator);
    kept.reserve (places.size());
    for (const auto i : places)
        kept.push_back (rows[i]);
    return kept;
}

void dropUnchangingTempoRows (Project& project)
{
    const auto whole = [] (const OptionalText& text)
    {
        const auto value = numberOf (text);
        return value && *value >= 1.0 && *value <= 2147483647.0 && std::floor (*value) == *value ? (std::int32_t) *value
                                                                                                  : 0;
    };
    auto& rows = project.tempoChanges;
    const auto places = changingRowPlaces (rows, numberOf (project.tempo).value_or (0.0), whole (project.timeSigNum),
                                           whole (project.timeSigDen));
    const auto had = [&rows] (const char* kind)
    { return std::any_of (rows.begin(), rows.end(), [kind] (const auto& row) { return isExactly (row.kind, kind); }); };
    const auto keeps = [&rows, &places] (const char* kind)
    {
        return std::any_of (places.begin(), places.end(),
                            [&rows, kind] (std::size_t i) { return isExactly (rows[i].kind, kind); });
    };
    if (project.tempoAutomated && had ("tempo") && ! keeps ("tempo"))
        project.tempoAutomated = false;
    if (project.timeSigAutomated && had ("signature") && ! keeps ("signature"))
        project.timeSigAutomated = false;
    if (! project.tempoAutomated && ! project.timeSigAutomated)
    {
        rows.clear();
        return;
    }
    // Moved, not copied: a dense tempo envelope is as many rows as points. Rows already in
    // time order move down in place, without a second vector of them all.
    if (std::is_sorted (places.begin(), places.end()))
    {
        for (std::size_t k = 0; k < places.size(); ++k)
            if (places[k] != k)
                rows[k] = std::move (rows[places[k]]);
        rows.erase (rows.begin() + (std::ptrdiff_t) places.size(), rows.end());
        return;
    }
    std::vector<TempoChangeRow> kept;
    kept.reserve (places.size());
    for (const auto i : places)
        kept.push_back (std::move (rows[i]));
    rows = std::move (kept);
}

namespace
{
std::vector<std::string> rampNotices (const std::vector<std::string>& splitForms,
                                      const std::vector<std::string>& unconvertedForms, bool beatLinearTarget,
                                      double unconvertedSeconds, double splitSeconds)
{
    // The pieces are ramps of the target's own kind: the file holds straight lines, not steps.
    std::vector<std::string> notices;
    const auto count = juce::String ((juce::int64) splitForms.size());
    if (! splitForms.empty() && splitSeconds >= 0.001)
        notices.push_back (juce::translate ("Tempo ramps cut into straight-line pieces: COUNT; what follows them plays up "
                                            "to SECONDS s earlier or later than in the source.")
                               .replace ("COUNT", count)
                               .replace ("SECONDS", juce::String (splitSeconds, 3))
                               .toStdString());
    else if (splitForms.size() == 1)
        notices.push_back (juce::translate ("A tempo ramp was cut into straight-line pieces so it plays the same in the "
                                            "target DAW.")
                               .toStdString());
    else if (! splitForms.empty())
        notices.push_back (juce::translate ("COUNT tempo ramps were cut into straight-line pieces so they play the same "
                                            "in the target DAW.")
                               .replace ("COUNT", count)
                               .toStdString());
    if (! unconvertedForms.empty())
    {
        juce::StringArray origins;
        for (const auto& origin : unconvertedForms)
            origins.add (juce::String::fromUTF8 (origin.c_str()));
        const auto text = beatLinearTarget
                              ? juce::translate ("A tempo ramp with unknown or mixed origins was treated as linear in "
                                                 "beats (origins: ORIGINS).")
                              : juce::translate ("A tempo ramp with unknown or mixed origins was treated as linear in "
                                                 "time (origins: ORIGINS).");
        notices.push_back (text.replace ("ORIGINS", origins.joinIntoString (", ")).toStdString());
        // Whether the source meant the other form is not known: say how much it would matter.
        if (unconvertedSeconds >= 0.001)
            notices.push_back (juce::translate ("If the source meant its ramps the other way, what follows them plays up "
                                                "to SECONDS s earlier or later.")
                                   .replace ("SECONDS", juce::String (unconvertedSeconds, 3))
                                   .toStdString());
    }
    return notices;
}
} // namespace

std::string rampsSplitNotice (std::size_t count)
{
    if (count == 0)
        return {};
    if (count == 1)
        return juce::translate ("A tempo ramp was split into steps so it plays the same in the target DAW.").toStdString();
    return juce::translate ("COUNT tempo ramps were split into steps so they play the same in the target DAW.")
        .replace ("COUNT", juce::String ((juce::int64) count))
        .toStdString();
}

std::vector<std::string> tempoRampNotices (const ExportTempoMap& map)
{
    return rampNotices (map.splitForms, map.unconvertedForms, map.beatLinearTarget, map.unconvertedSeconds,
                        map.splitSeconds);
}

std::vector<std::string> tempoRampNotices (const ExportTempoCourse& course)
{
    return rampNotices (course.splitForms, course.unconvertedForms, course.beatLinearTarget,
                        course.unconvertedSeconds, course.splitSeconds);
}

ExportTempoCourse buildExportTempoCourse (const std::vector<TempoChangeRow>& rows, double baseTempo,
                                          bool beatLinearTarget)
{
    CourseBuild build;
    auto& map = build.course;
    map.beatLinearTarget = beatLinearTarget;
    map.points.reserve (rows.size());
    // Every row's numbers read once: a ramp's end is the next ramp's start, and the order needs the times again.
    std::vector<std::optional<double>> times, tempos;
    times.reserve (rows.size());
    tempos.reserve (rows.size());
    for (const auto& row : rows)
    {
        times.push_back (numberOf (row.time));
        tempos.push_back (numberOf (row.tempo));
    }
    const auto keepBetween = [&] (std::size_t from, std::size_t to)
    {
        for (auto i = from; i < to; ++i)
            build.add (rows[i], times[i], tempos[i]);
    };
    const auto rampLeadsInto = [&] (std::size_t row)
    {
        for (auto k = row; k-- > 0;)
            if (isExactly (rows[k].kind, "tempo"))
                return isExactly (rows[k].form, "ramp") && times[k] && *times[k] < *times[row];
        return false;
    };
    InputSeconds seconds (rows, times, tempos, baseTempo);
    // How far the target runs behind the source after the ramps cut so far, while they come in
    // time order: each cut makes up for it. Within a tick at the course's fastest tempo, and
    // never more than a millisecond; the steps in proportion to the rows.
    double late = 0.0, lastRampEnd = 0.0, fastest = 0.0;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (tempos[i] && std::isfinite (*tempos[i]) && isExactly (rows[i].kind, "tempo"))
            fastest = std::max (fastest, *tempos[i]);
    const auto tolerance = fastest > 0.0 ? std::min (0.001, 60.0 / (960.0 * fastest)) : 0.001;
    auto stepsLeft = 32 * (std::int64_t) rows.size() + maxRampPieces;
    std::size_t e = 0;
    while (e < rows.size())
    {
        const auto& h = rows[e];
        if (! isExactly (h.kind, "tempo") || ! isExactly (h.form, "ramp"))
        {
            build.add (h, times[e], tempos[e]);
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
        const auto d = times[e], c = times[j];
        const auto b = tempos[e], a = tempos[j];
        // The first of two changes at one position, where a ramp leads into it, is where that ramp
        // ends before the step: kept as it is.
        if (d && c && *d == *c && rampLeadsInto (e))
        {
            build.add (h, times[e], tempos[e]);
            keepBetween (e + 1, j);
            e = j;
            continue;
        }
        if (! d || ! c || ! b || ! a || *d < 0.0 || ! (*d < *c) || *b <= 0.0 || *a <= 0.0)
        {
            map.problems.push_back ("Tempo ramp has a missing or invalid endpoint");
            keepBetween (e + 1, j);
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
                const auto inBeats = tempoSegmentSeconds (*d, *c, *b, *a, true, false);
                const auto inTime = tempoSegmentSeconds (*d, *c, *b, *a, true, true);
                if (std::isfinite (inBeats) && std::isfinite (inTime))
                    map.unconvertedSeconds += std::abs (inBeats - inTime);
            }
            build.add (h, times[e], tempos[e]);
            ++e;
            continue;
        }
        if (*d < lastRampEnd)
            late = 0.0;
        lastRampEnd = *c;
        if (! splitRamp (build, seconds, h, *d, *c, *b, *a, form, tolerance, late, stepsLeft))
            map.problems.push_back ("Tempo ramp timing is invalid");
        keepBetween (e + 1, j);
        e = j;
        // j is taken as an ordinary row next, unless it starts a ramp itself.
    }
    // Stable by time, as timeOrder sorts (a missing or unreadable time as 0), and only when out of order.
    const auto earlier = [] (const ExportTempoPoint& x, const ExportTempoPoint& y)
    { return x.time.value_or (0.0) < y.time.value_or (0.0); };
    if (! std::is_sorted (map.points.begin(), map.points.end(), earlier))
        std::stable_sort (map.points.begin(), map.points.end(), earlier);
    return std::move (map);
}

ExportTempoMap buildExportTempoMap (const std::vector<TempoChangeRow>& rows, double baseTempo, bool beatLinearTarget)
{
    auto course = buildExportTempoCourse (rows, baseTempo, beatLinearTarget);
    ExportTempoMap map;
    map.points.reserve (course.points.size());
    for (const auto& point : course.points)
        map.points.push_back (*point.row);
    map.splitForms = std::move (course.splitForms);
    map.unconvertedForms = std::move (course.unconvertedForms);
    map.problems = std::move (course.problems);
    map.beatLinearTarget = course.beatLinearTarget;
    map.unconvertedSeconds = course.unconvertedSeconds;
    map.splitSeconds = course.splitSeconds;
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
