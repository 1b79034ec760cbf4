/*
 * Builds a project from the bytes of a file and answers questions about its tempo over time.
 * parseReaperProject has the bytes split into a tree, then draws the version, the tempo map and
 * the devices from it; a broken tree yields no project, a broken tempo just an empty map with its
 * error. The beat and tempo functions rely on the map as readReaperTempo leaves it: sorted by
 * time, starting at 0, with shape 0 meaning a ramp to the next point and shape 1 a held tempo. The
 * time of saving is read separately from the header line.
 */
#include "Core/Readers/Reaper/ReaperFile.h"

#include "Core/Readers/Reaper/ReaperPlugins.h"

#include <algorithm>
#include <cmath>

namespace sarnik
{

// Cuts the fraction towards zero before testing the range, so 2147483647.9 still fits 32 bits and
// -0.5 becomes 0.
std::optional<std::int64_t> truncatedInRange (double value, std::int64_t lowest, std::int64_t highest)
{
    // A NaN would pass all the comparisons below, and casting it to an integer is undefined.
    if (!std::isfinite (value))
        return std::nullopt;
    const auto whole = std::trunc (value);
    // Both bounds are exact as doubles only up to 2^53; the comparison against
    // the next double above the highest keeps 2^63 - 1 itself out of reach.
    if (whole < (double)lowest || whole > (double)highest || whole >= 9223372036854775808.0)
        return std::nullopt;
    return (std::int64_t)whole;
}

namespace
{
std::string invalidAt (const ReaperNode& node, const char* what)
{
    return "line " + std::to_string (node.line) + ": " + what;
}

std::optional<std::int32_t> asInt32 (double value)
{
    const auto whole = truncatedInRange (value, INT32_MIN, INT32_MAX);
    return whole ? std::optional<std::int32_t> ((std::int32_t)*whole) : std::nullopt;
}
} // namespace

// Expects an empty error, since any text in it after a number is read counts as a failure. On
// false the map may hold the points read so far, and the caller has to discard them. Without a
// TEMPO line the map stays empty and the result is true, even if a tempo envelope exists.
bool readReaperTempo (const ReaperNode& root, std::vector<ReaperTempoPoint>& tempo, std::string& error)
{
    tempo.clear();
    const auto* line = root.child ("TEMPO");
    if (line == nullptr)
        return true;

    const double bpm = line->number (0, error);
    if (!error.empty())
        return false;
    // Written as a negation so that NaN is refused along with 0 and negative values.
    if (!(bpm > 0.0))
    {
        error = invalidAt (*line, "tempo is invalid");
        return false;
    }

    ReaperTempoPoint first;
    first.time = 0.0;
    first.bpm = bpm;
    // The tempo of the TEMPO line holds until the next point; only an envelope point at time 0 can
    // turn it into a ramp.
    first.shape = 1;
    if (line->tokens.size() >= 3)
    {
        const auto numerator = line->number (1, error);
        const auto denominator = line->number (2, error);
        if (!error.empty())
            return false;
        const auto n = asInt32 (numerator);
        const auto d = asInt32 (denominator);
        // A signature beyond 32 bits is no signature REAPER writes.
        if (!n || !d)
        {
            error = invalidAt (*line, "tempo is invalid");
            return false;
        }
        first.numerator = *n;
        first.denominator = *d;
    }
    tempo.push_back (first);

    const auto* envelope = root.child ("TEMPOENVEX");
    if (envelope != nullptr)
    {
        for (const auto& point : envelope->children)
        {
            if (point.name != "PT")
                continue;
            const double time = point.number (0, error);
            const double pointBpm = point.number (1, error);
            const double shapeValue = point.number (2, error);
            if (!error.empty())
                return false;
            const auto shape = asInt32 (shapeValue);
            // REAPER writes 0 linear, 1 square and 2 to 5 for its curves
            // (slow start and end, fast start, fast end, bezier).
            if (time < 0.0 || !(pointBpm > 0.0) || !shape || *shape < 0 || *shape > 5)
            {
                error = invalidAt (point, "tempo point is invalid");
                return false;
            }

            ReaperTempoPoint entry;
            entry.time = time;
            entry.bpm = pointBpm;
            // A curve still moves from this tempo to the next one: a linear
            // ramp is the nearest shape the map holds.
            entry.shape = *shape == 1 ? 1 : 0;
            // Since curves are stored as ramps, this flag is the only sign left that the shape was
            // a curve.
            entry.curved = *shape >= 2;
            if (point.tokens.size() >= 4)
            {
                const double packed = point.number (3, error);
                if (!error.empty())
                    return false;
                const auto value = truncatedInRange (packed, INT64_MIN, INT64_MAX);
                if (!value)
                {
                    error = invalidAt (point, "tempo point is invalid");
                    return false;
                }
                // Unsigned, so that masking and shifting are well defined for negative values too;
                // bits above the lower 32 are ignored.
                const auto bits = (std::uint64_t)*value;
                // The numerator sits in the low 16 bits and the denominator in the next 16: 262147
                // is 4 * 65536 + 3, hence 3/4. If all 32 bits are 0, the point names no signature
                // and takes over the one before it.
                if ((bits & 0xFFFFFFFFu) != 0)
                {
                    entry.numerator = (std::int32_t) (bits & 0xFFFFu);
                    entry.denominator = (std::int32_t) ((bits >> 16) & 0xFFFFu);
                }
            }

            // A point at 0 overwrites the start instead of adding a second point there. The front
            // is still the start at this stage, because sorting comes later. Where the point has
            // no signature, the one from the TEMPO line stays.
            if (time == 0.0)
            {
                auto& start = tempo.front();
                start.bpm = entry.bpm;
                start.shape = entry.shape;
                start.curved = entry.curved;
                if (entry.numerator != 0)
                    start.numerator = entry.numerator;
                if (entry.denominator != 0)
                    start.denominator = entry.denominator;
            }
            else
            {
                tempo.push_back (entry);
            }
        }
    }

    // Stable, so that the run does not decide the order of equal times.
    std::stable_sort (tempo.begin(), tempo.end(),
                      [] (const ReaperTempoPoint& a, const ReaperTempoPoint& b) { return a.time < b.time; });
    // Has to run after the sort, as the point before must be the earlier one in time. Going
    // upwards passes a signature along: 4/4, none, 3/4, none becomes 4/4, 4/4, 3/4, 3/4.
    for (std::size_t i = 1; i < tempo.size(); ++i)
    {
        // REAPER writes a sudden change after a ramp as two points at one time;
        // the first one ends the ramp and lasts no time.
        if (tempo[i].numerator == 0)
            tempo[i].numerator = tempo[i - 1].numerator;
        if (tempo[i].denominator == 0)
            tempo[i].denominator = tempo[i - 1].denominator;
    }
    return true;
}

ReaperProjectResult parseReaperProject (const void* bytes, std::size_t length)
{
    ReaperProjectResult result;
    auto tree = tokenizeReaperProject (bytes, length);
    if (!tree.root.has_value())
    {
        result.error = std::move (tree.error);
        return result;
    }

    ReaperProject project;
    project.root = std::move (*tree.root);
    // The names in the tree are views, so the store is kept in the project beside the root and
    // does not end with the local tree.
    project.store = std::move (tree.store);
    if (project.root.tokens.size() >= 2)
    {
        const auto token = project.root.tokens[1];
        // Keeps what stands before the slash, "7.0" from "7.0/win64"; without a slash the whole
        // token is the version.
        project.version = std::string (token.substr (0, token.find ('/')));
    }
    // A tempo fault does not fail the parse. Clearing removes the points read before the fault, so
    // no half-read map gets out.
    if (!readReaperTempo (project.root, project.tempo, project.tempoError))
        project.tempo.clear();
    collectReaperDevices (project.root, project.devices);
    result.project = std::move (project);
    return result;
}

// Adds up, stretch by stretch, the mean tempo times the duration over 60, written as the sum of
// both end tempos over 120. Three seconds at 120 bpm give 240 * 3 / 120 = 6 beats. Times up to the
// first point give 0.
double reaperBeatsAt (const std::vector<ReaperTempoPoint>& tempo, double x)
{
    if (tempo.empty() || !(x > tempo.front().time))
        return 0.0;
    double beats = 0.0;
    for (std::size_t i = 0; i < tempo.size() && x > tempo[i].time; ++i)
    {
        const auto& point = tempo[i];
        const bool last = i + 1 == tempo.size();
        const double t = point.time;
        const double t2 = last ? x : tempo[i + 1].time;
        const double d = (last ? x : std::min (t2, x)) - t;
        // The last point has no successor to ramp to, so its tempo holds whatever its shape.
        if (point.shape != 0 || last)
        {
            beats += (point.bpm + point.bpm) * d / 120.0;
        }
        else if (d > 0.0)
        {
            const double bpm2 = tempo[i + 1].bpm;
            // The tempo at the end of the stretch is interpolated first. On a ramp from 60 to 120
            // over 4 s, the first 2 s give (30 + 60 + 60) * 2 / 120 = 2.5 beats. Points at equal
            // times never get here, which keeps the divisor above 0.
            beats += ((bpm2 - point.bpm) * d / (t2 - t) + point.bpm + point.bpm) * d / 120.0;
        }
    }
    return beats;
}

std::optional<double> reaperTempoAt (const std::vector<ReaperTempoPoint>& tempo, double seconds)
{
    // A project without a TEMPO line has no tempo to tell.
    if (tempo.empty())
        return std::nullopt;
    if (seconds < tempo.front().time)
        return tempo.front().bpm;
    std::size_t at = 0;
    // Of several points at one time the last one wins, so the tempo after a sudden change is the
    // one reported.
    for (std::size_t i = 0; i < tempo.size() && tempo[i].time <= seconds; ++i)
        at = i;
    const auto& point = tempo[at];
    if (point.shape == 0 && at + 1 < tempo.size())
    {
        const auto& next = tempo[at + 1];
        const double span = next.time - point.time;
        // On a ramp from 60 to 120 over 4 s, second 1 gives 60 + 60 * 1 / 4 = 75.
        if (span > 0.0)
            return point.bpm + (next.bpm - point.bpm) * (seconds - point.time) / span;
    }
    return point.bpm;
}

// Compares tempos exactly, without a tolerance. A negative start or a reversed range is never
// constant, while an empty map always is for a valid range.
bool reaperTempoConstant (const std::vector<ReaperTempoPoint>& tempo, double a, double b)
{
    if (a < 0.0 || a > b)
        return false;
    if (tempo.empty())
        return true;

    std::size_t at = 0;
    for (std::size_t i = 0; i < tempo.size() && tempo[i].time <= a; ++i)
        at = i;
    // Inside a ramp the tempo at a lies between two points, so it is interpolated before the
    // points further on are compared with it.
    double tempoAtA = tempo[at].bpm;
    if (tempo[at].shape == 0 && at + 1 < tempo.size() && a < tempo[at + 1].time)
    {
        const auto& point = tempo[at];
        const auto& next = tempo[at + 1];
        tempoAtA = point.bpm + (next.bpm - point.bpm) * (a - point.time) / (next.time - point.time);
    }

    for (std::size_t i = 0; i < tempo.size(); ++i)
    {
        const auto& point = tempo[i];
        // A point exactly at b does not count, as its tempo begins where the range ends.
        if (point.time > a && point.time < b && point.bpm != tempoAtA)
            return false;
        // Catches a ramp that overlaps the range even if no point lies inside. With a ramp from
        // second 4 to 8, the range 0 to 4 can be constant, but 0 to 5 cannot.
        if (point.time < b && point.shape == 0 && i + 1 < tempo.size() && tempo[i + 1].time > a &&
            point.bpm != tempo[i + 1].bpm)
            return false;
    }
    return true;
}

// The unit of the result hangs on hasTempo, so values that are compared or subtracted need the
// same flag.
double reaperBeatsOrSeconds (bool hasTempo, const std::vector<ReaperTempoPoint>& tempo, double seconds)
{
    return hasTempo ? reaperBeatsAt (tempo, seconds) : seconds;
}

// Comparing with the first point is enough: if none differs from it, no two differ. The size test
// comes first because begin() + 1 is invalid on an empty map.
bool reaperHasTempoChanges (const std::vector<ReaperTempoPoint>& tempo)
{
    return tempo.size() >= 2 &&
           std::any_of (tempo.begin() + 1, tempo.end(),
                        [&] (const ReaperTempoPoint& point) { return point.bpm != tempo.front().bpm; });
}

// Relies on readReaperTempo having filled in missing signatures; a leftover 0 would count as a
// change.
bool reaperHasSignatureChanges (const std::vector<ReaperTempoPoint>& tempo)
{
    return tempo.size() >= 2 && std::any_of (tempo.begin() + 1, tempo.end(),
                                             [&] (const ReaperTempoPoint& point) {
                                                 return point.numerator != tempo.front().numerator ||
                                                        point.denominator != tempo.front().denominator;
                                             });
}

DateInFile readReaperTimestamp (const ReaperProject& project, std::int64_t latestSeconds)
{
    const auto& tokens = project.root.tokens;
    if (tokens.size() < 3)
        return DateInFile::unknown ("kein Zeitstempel in der Kopfzeile");
    const auto token = tokens[2];
    // Eighteen digits always fit into 64 bits, so the sum below cannot overflow. Signs and spaces
    // are refused as well.
    if (token.empty() || token.size() > 18 ||
        !std::all_of (token.begin(), token.end(), [] (char c) { return c >= '0' && c <= '9'; }))
        return DateInFile::unknown ("Zeitstempel nicht lesbar");

    std::int64_t value = 0;
    for (const char c : token)
        value = value * 10 + (c - '0');
    // Tested before the lower limit, which would also catch 0 but give a different reason.
    if (value == 0)
        return DateInFile::unknown ("Zeitstempel leer");
    if (value <= 1104537599)
        return DateInFile::unknown ("Zeitstempel vor 2005");
    // A stamp equal to the latest allowed second is still accepted.
    if (value > latestSeconds)
        return DateInFile::unknown ("Zeitstempel nach dem Dateidatum");

    DateInFile date;
    date.known = true;
    date.seconds = value;
    date.kind = DateInFile::savedKind;
    return date;
}

} // namespace sarnik
