#include "Core/Export/Logic/LogicTimeline.h"

#include "Core/Export/Logic/LogicByteStores.h"
#include "Core/Analysis/Music/TempoMap.h"
#include "Core/Export/ExportTempoMap.h"
#include "Core/Export/Logic/LogicMarkers.h"
#include "Core/Formats/NumberText.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace sarnik
{
namespace
{
using logicstore::put32;
using logicstore::put64;

constexpr double maxTempoBeat = 4473924.265625;
constexpr double maxSignatureBeat = 4473884.265625;

std::uint32_t groupOf (const LogicTemplateBlock& block)
{
    return leU32At (block.header, 6);
}

std::uint32_t objectOf (const LogicTemplateBlock& block)
{
    return leU32At (block.header, 10);
}



std::optional<double> numberOf (const OptionalText& text)
{
    if (! text)
        return std::nullopt;
    return parseNumberText (*text);
}

bool isTempo (const TempoChangeRow& row)
{
    return row.kind == std::optional<std::string> ("tempo");
}

bool isSignature (const TempoChangeRow& row)
{
    return row.kind == std::optional<std::string> ("signature");
}

bool usableTempoChange (const TempoChangeRow& row)
{
    const auto position = numberOf (row.time);
    const auto value = numberOf (row.tempo);
    return position && value && std::isfinite (*position) && std::isfinite (*value) && *position >= 0
           && *position <= maxTempoBeat && *value > 0;
}

/** The power of two at least the denominator, or 31. */
std::uint32_t powerOf (std::int64_t denominator)
{
    for (std::uint32_t k = 0; k <= 30; ++k)
        if ((std::int64_t (1) << k) >= denominator)
            return k;
    return 31;
}

bool isPowerOfTwoDenominator (std::int64_t denominator)
{
    return denominator >= 1 && denominator <= 0x40000000 && (std::int64_t (1) << powerOf (denominator)) == denominator;
}

LogicTemplateBlock* findSequence (LogicTemplateBlocks& base, std::uint32_t group, std::size_t minimum)
{
    for (auto& block : base.blocks)
        if (block.tag == "qSvE" && groupOf (block) == group && objectOf (block) == 0 && block.payload.size() >= minimum)
            return &block;
    return nullptr;
}

/** Takes the events over as the sequence's payload, in front of its last 16 bytes: a dense tempo
    map's events are the largest part of the file, and are neither copied nor grown again. */
bool replaceLogicSequenceEvents (LogicTemplateBlocks& base, std::uint32_t group, LogicBytes events)
{
    auto* sequence = findSequence (base, group, 16);
    if (sequence == nullptr)
        return false;
    events.insert (events.end(), sequence->payload.end() - 16, sequence->payload.end());
    sequence->payload = std::move (events);
    return true;
}

bool writeLogicSignatures (LogicTemplateBlocks& base, std::int32_t numerator, std::int32_t denominator,
                           const std::vector<TempoChangeRow>& changes, std::int32_t& written, std::int32_t& dropped)
{
    const auto list = collectLogicSignatureChanges (changes, dropped);
    written = (std::int32_t) list.size();
    const auto k = powerOf (denominator);
    if (numerator < 1 || numerator > 255 || ! isPowerOfTwoDenominator (denominator))
        return false;
    auto* sequence = findSequence (base, 1, 96);
    if (sequence == nullptr)
        return false;
    auto& old = sequence->payload;
    old[11] = std::uint8_t (k);
    old[12] = std::uint8_t (numerator);
    LogicBytes payload (old.begin(), old.begin() + 80);
    const auto records = encodeLogicSignatureEvents (list);
    payload.insert (payload.end(), records.begin(), records.end());
    payload.insert (payload.end(), old.end() - 16, old.end());
    payload[15] = records.empty() ? 0x80 : 0;
    old = std::move (payload);
    return true;
}

/** The song's tempo at its three places. The places lie in the first song
    block; each is checked against the block's size. */
void writeLogicSongTempo (LogicTemplateBlocks& base, double tempo, std::string& error)
{
    for (auto& block : base.blocks)
    {
        if (block.tag != "gnoS")
            continue;
        if (block.payload.size() < 902)
        {
            error = "song block is too short for the song tempo";
            return;
        }
        const auto value = (std::uint32_t) std::llround (tempo * 10000.0);
        for (const std::size_t at : { 110, 198, 898 })
            put32 (block.payload, at, value);
        return;
    }
    error = "song block is missing";
}

void reportLogicTimelineOmissions (LogicExportResult& result, const LogicTimelineResult& timeline,
                                   std::int32_t refused)
{
    if (refused + timeline.tempoPointsDropped > 0)
        result.omissions.push_back ({ "Tempo changes",
                                      "Tempo changes are not written to Logic projects yet; the song plays at its "
                                      "starting tempo",
                                      {} });
    if (timeline.signatureChangesDropped > 0)
        result.omissions.push_back (
            { "Time signature changes",
              "Time signature changes are not written to Logic projects yet; the song keeps its first time signature",
              {} });
    if (timeline.markersDropped > 0)
        result.omissions.push_back ({ "Markers", "Markers are not written to Logic projects yet", {} });
}

/** The arrangement sequence: its length field's offset, or 0. */
std::size_t arrangementLengthAt (const LogicTemplateBlock& block)
{
    const auto& payload = block.payload;
    if (block.tag != "qeSM" || leU32At (block.header, 8) != 0x40000 || payload.size() <= 17)
        return 0;
    std::size_t length = leU16At (payload, 16);
    length += length % 2;
    if (payload.size() < length + 82 || leU16At (payload, length + 28) == 0)
        return 0;
    return length + 78;
}
} // namespace

std::vector<LogicTempoPoint> buildLogicTempoPoints (double startTempo, const std::vector<TempoChangeRow>& changes,
                                                    std::int32_t& refused, std::size_t* rampsSplit)
{
    refused = 0;
    const auto unusable = [] (const TempoChangeRow& change) { return isTempo (change) && ! usableTempoChange (change); };
    // The rows are copied only when some must go: a dense envelope is as many rows as points.
    std::vector<TempoChangeRow> kept;
    if (std::any_of (changes.begin(), changes.end(), unusable))
        for (const auto& change : changes)
        {
            if (unusable (change))
            {
                ++refused;
                continue;
            }
            kept.push_back (change);
        }
    const auto& rows = refused > 0 ? kept : changes;
    const auto map = buildExportTempoCourse (rows, startTempo, true);
    refused += (std::int32_t) map.problems.size();
    // A ramp of the other kind (REAPER's, linear in time) comes cut into pieces linear in beats:
    // each piece becomes steps, as a ramp of Logic's own kind does, and the ramp counts once.
    const auto fromInput = [&rows] (const TempoChangeRow* row)
    { return ! rows.empty() && row >= rows.data() && row < rows.data() + rows.size(); };
    std::vector<LogicTempoPoint> points { { 0, startTempo } };
    bool ramp = false, counted = false;
    for (const auto& point : map.points)
    {
        const auto& change = *point.row;
        if (! isTempo (change))
            continue;
        if (! usableTempoChange (change))
        {
            ++refused;
            continue;
        }
        const auto value = *numberOf (change.tempo);
        const auto tick = (std::uint64_t) std::llround (*numberOf (change.time) * 960.0);
        if (ramp)
        {
            const auto before = points.size();
            interpolateLogicTempoRamp (points, tick, value);
            if (rampsSplit != nullptr && points.size() > before && ! counted)
                ++*rampsSplit;
            counted = counted || points.size() > before;
        }
        if ((std::uint32_t) tick == (std::uint32_t) points.back().tick)
            points.back() = { tick, value };
        else
            points.push_back ({ tick, value });
        const bool starts = change.form == std::optional<std::string> ("ramp");
        // A piece cut from a ramp goes on with that ramp; an input row starts a new one.
        if (! starts || fromInput (&change))
            counted = false;
        ramp = starts;
    }
    return points;
}

namespace
{
/** The most steps one ramp becomes in Logic. */
constexpr int maxLogicRampSteps = 32;

/** A ramp linear in beats between two ticks, as Logic's steps stand in for it. */
struct LogicRamp
{
    LogicRamp (std::uint32_t first, std::uint32_t last, double start, double end)
        : from (first), to (last), startTempo (start), endTempo (end)
    {
        if (to > from)
        {
            total = seconds (from, to);
            slope = (endTempo - startTempo) * 960.0 / double (to - from);
        }
    }

    std::uint32_t from = 0, to = 0;
    double startTempo = 0.0, endTempo = 0.0;
    /** The ramp's seconds, and its tempo's change per beat. */
    double total = 0.0, slope = 0.0;

    double tempoAt (std::uint32_t tick) const
    {
        return startTempo + (endTempo - startTempo) * double (tick - from) / double (to - from);
    }

    /** How long the ramp takes from tick a to tick b. */
    double seconds (std::uint32_t a, std::uint32_t b) const
    {
        return tempoSegmentSeconds (0.0, double (b - a) / 960.0, tempoAt (a), tempoAt (b), true, false);
    }

    /** How far, in seconds, a step from tick a to tick b that takes the ramp's own
        time there strays from it inside: most where the ramp passes the step's tempo. */
    double stepDrift (std::uint32_t a, std::uint32_t b) const
    {
        const auto beats = double (b - a) / 960.0;
        const auto steady = 60.0 * beats / seconds (a, b);
        const auto low = tempoAt (a), high = tempoAt (b);
        if (! std::isfinite (steady))
            return std::numeric_limits<double>::infinity();
        if (low == high)
            return 0.0;
        const auto at = beats * (steady - low) / (high - low);
        return std::abs (tempoSegmentSeconds (0.0, at, low, steady, true, false) - at * 60.0 / steady);
    }

    /** How far holding the start tempo up to tick b runs behind the ramp there (ahead where it slows). */
    double holdingLate (std::uint32_t b) const
    {
        return double (b - from) / 960.0 * 60.0 / startTempo - seconds (from, b);
    }

    /** The tick where k of n equal parts of the ramp's time have passed: steps of
        equal time stray about alike, where steps of equal beats stray most at the
        slow end. */
    std::uint32_t cut (int k, int n) const
    {
        if (k >= n)
            return to;
        const auto time = total * k / n;
        const auto beats = std::abs (slope) < 1e-9 ? time * startTempo / 60.0
                                                   : startTempo * std::expm1 (slope * time / 60.0) / slope;
        if (! std::isfinite (beats))
            return from + (std::uint32_t) std::llround (double (to - from) * k / n);
        return from + (std::uint32_t) std::clamp<double> (std::llround (beats * 960.0), 0.0, double (to - from));
    }

    /** The worst drift of n steps of equal time, the first of them starting `late` seconds
        behind; a step shorter than a tick is none, and the next one makes up for it. */
    double drift (int n, double late) const
    {
        double worst = 0.0;
        auto a = from;
        for (int k = 0; k < n; ++k)
        {
            const auto b = cut (k + 1, n);
            if (b <= a)
                continue;
            worst = std::max (worst, stepDrift (a, b) + std::abs (late));
            late = 0.0;
            a = b;
        }
        return std::isfinite (worst) ? worst : std::numeric_limits<double>::infinity();
    }
};

/** The fewest steps of equal time, at most `most`, that keep the ramp within
    `tolerance` seconds of its own timing. */
int logicRampSteps (const LogicRamp& ramp, double late, double tolerance, int most)
{
    most = (int) std::min<std::uint32_t> ((std::uint32_t) most, ramp.to - ramp.from);
    int n = 1;
    auto drift = ramp.drift (n, late);
    while (drift > tolerance && n < most)
    {
        // The drift shrinks with the square of the number of steps.
        const auto estimate = std::isfinite (drift) ? std::ceil (n * std::sqrt (drift / tolerance)) : 2.0 * n;
        n = (int) std::min<double> (most, std::max<double> (n + 1, estimate));
        drift = ramp.drift (n, late);
    }
    // The estimate may pass the fewest.
    while (n > 1 && drift <= tolerance && ramp.drift (n - 1, late) <= tolerance)
        --n;
    return n;
}
} // namespace

void interpolateLogicTempoRamp (std::vector<LogicTempoPoint>& points, std::uint64_t tick, double value)
{
    const auto last = points.back();
    const LogicRamp ramp { (std::uint32_t) last.tick, (std::uint32_t) tick, last.tempo, value };
    if (ramp.to <= ramp.from)
        return;
    // Within a tick at the ramp's fastest tempo, one step that holds the start tempo may do.
    const auto tolerance = 60.0 / (960.0 * std::max (ramp.startTempo, ramp.endTempo));
    const auto whole = ramp.holdingLate (ramp.to);
    if (! std::isfinite (whole) || std::abs (whole) <= tolerance || ramp.to - ramp.from < 2)
        return;
    // The ramp starts on its own tempo, held only while it strays a sixteenth of a tick:
    // about 30 x beats^2 x slope / tempo^2 seconds.
    const auto budget = tolerance / 16.0;
    const auto length = ramp.to - ramp.from;
    auto held = (std::uint32_t) std::clamp (
        std::floor (960.0 * ramp.startTempo * std::sqrt (budget / (30.0 * std::abs (ramp.slope)))), 1.0,
        double (length - 1));
    while (held > 1 && ! (std::abs (ramp.holdingLate (ramp.from + held)) <= budget))
        held = std::max<std::uint32_t> (1, held * 3 / 4);
    const auto late = ramp.holdingLate (ramp.from + held);
    // Then equal steps that each take the ramp's own time between their ticks, so that the
    // time strays only inside a step and never adds up; the first makes up for the held one.
    const LogicRamp rest { ramp.from + held, ramp.to, ramp.tempoAt (ramp.from + held), ramp.endTempo };
    const auto steps = logicRampSteps (rest, late, tolerance, maxLogicRampSteps - 1);
    auto behind = late;
    auto a = rest.from;
    for (int k = 0; k < steps; ++k)
    {
        const auto b = rest.cut (k + 1, steps);
        if (b <= a)
            continue;
        auto seconds = rest.seconds (a, b) - behind;
        if (! (seconds > 0.0))
            seconds = rest.seconds (a, b);
        const auto tempo = 60.0 * double (b - a) / 960.0 / seconds;
        if (! std::isfinite (tempo) || ! (tempo > 0.0))
            return;
        points.push_back ({ (std::uint64_t) a, tempo });
        behind = 0.0;
        a = b;
    }
}

LogicBytes encodeLogicTempoEvents (const std::vector<LogicTempoPoint>& points, std::int32_t& dropped)
{
    const auto usable = [] (const LogicTempoPoint& point)
    { return std::isfinite (point.tempo) && point.tempo > 0 && point.tempo <= 429496.7295; };
    const auto earlier = [] (const LogicTempoPoint& a, const LogicTempoPoint& b)
    { return (std::uint32_t) a.tick < (std::uint32_t) b.tick; };
    // A dense map's points come usable and in order: they are then encoded as they are, not copied.
    std::vector<LogicTempoPoint> copy;
    const auto* list = &points;
    if (! std::all_of (points.begin(), points.end(), usable) || ! std::is_sorted (points.begin(), points.end(), earlier))
    {
        for (const auto& point : points)
        {
            if (usable (point))
                copy.push_back (point);
            else
                ++dropped;
        }
        std::stable_sort (copy.begin(), copy.end(), earlier);
        list = &copy;
    }
    const auto& kept = *list;
    if (kept.empty() || (std::uint32_t) kept.front().tick != 0)
    {
        dropped = (std::int32_t) points.size();
        return {};
    }
    // Room for the sequence's last 16 bytes, which follow the events in the file.
    LogicBytes out;
    out.reserve (kept.size() * 32 + 16);
    out.resize (kept.size() * 32, 0);
    double elapsed = 0;
    for (std::size_t i = 0; i < kept.size(); ++i)
    {
        const auto at = i * 32;
        out[at] = 0x60;
        put64 (out, at + 4, (std::uint64_t) (std::uint32_t) kept[i].tick + 38400u);
        out[at + 12] = 0x7F;
        put32 (out, at + 16, (std::uint32_t) std::llround (kept[i].tempo * 10000.0));
        out[at + 22] = 0x40;
        out[at + 23] = 0x88;
        put32 (out, at + 24, (std::uint32_t) std::llround (7200000.0 + elapsed));
        if (i + 1 < kept.size())
        {
            const auto ticks = (std::uint32_t) kept[i + 1].tick - (std::uint32_t) kept[i].tick;
            elapsed += 60.0 / kept[i].tempo * (ticks / 960.0) * 2000.0;
        }
    }
    return out;
}

std::vector<LogicSignatureChange> collectLogicSignatureChanges (const std::vector<TempoChangeRow>& changes,
                                                                std::int32_t& dropped)
{
    std::vector<LogicSignatureChange> list;
    for (const auto& change : changes)
    {
        if (! isSignature (change))
            continue;
        const auto position = numberOf (change.time);
        if (! position || ! std::isfinite (*position) || *position < 0 || *position > maxSignatureBeat
            || change.numerator < 1 || change.numerator > 255 || ! isPowerOfTwoDenominator (change.denominator))
        {
            ++dropped;
            continue;
        }
        list.push_back ({ (std::uint32_t) std::llround (*position * 960.0) + 38400u, (std::uint32_t) change.numerator,
                          powerOf (change.denominator) });
    }
    std::stable_sort (list.begin(), list.end(), [] (const LogicSignatureChange& a, const LogicSignatureChange& b)
                      { return a.position < b.position; });
    return list;
}

LogicBytes encodeLogicSignatureEvents (const std::vector<LogicSignatureChange>& changes)
{
    LogicBytes out;
    for (std::size_t k = 0; k < changes.size(); ++k)
    {
        LogicBytes record (48, 0);
        record[0] = 0x30;
        put32 (record, 4, changes[k].position);
        record[11] = std::uint8_t (changes[k].power);
        record[12] = std::uint8_t (changes[k].numerator);
        record[15] = k + 1 == changes.size() ? 0x80 : 0;
        record[16] = 0x30;
        record[23] = 0x88;
        put32 (record, 24, (std::uint32_t) (2 * k + 1));
        put32 (record, 28, changes[k].position);
        record[39] = 0x88;
        out.insert (out.end(), record.begin(), record.end());
    }
    return out;
}

LogicTimelineResult writeLogicTempoMap (LogicTemplateBlocks& base, const std::vector<LogicTempoPoint>& points,
                                        std::int32_t numerator, std::int32_t denominator,
                                        const std::vector<TempoChangeRow>& changes,
                                        const std::vector<ExportMarker>& markers)
{
    LogicTimelineResult result;
    auto events = encodeLogicTempoEvents (points, result.tempoPointsDropped);
    if (events.empty())
    {
        result.error = "tempo map has no initial point";
        return result;
    }
    result.tempoEventsWritten = (std::int32_t) (events.size() / 32);
    const double first = leU32At (events, 16) / 10000.0;
    if (! replaceLogicSequenceEvents (base, 3, std::move (events)))
    {
        result.error = "tempo sequence is missing";
        return result;
    }
    if (! writeLogicSignatures (base, numerator, denominator, changes, result.signatureChangesWritten,
                                result.signatureChangesDropped))
    {
        result.error = "time signature sequence is missing or unsupported";
        return result;
    }
    result.markersDropped = writeLogicMarkers (base, markers, result.markerTextsWritten);
    writeLogicSongTempo (base, first, result.error);
    return result;
}

void writeLogicTimeline (LogicTemplateBlocks& base, const ExportTimeline& timeline, LogicExportResult& result)
{
    std::int32_t refused = 0;
    std::size_t split = 0;
    const auto points = buildLogicTempoPoints (timeline.tempo, timeline.tempoChanges, refused, &split);
    auto working = base;
    const auto written = writeLogicTempoMap (working, points, timeline.numerator, timeline.denominator,
                                             timeline.tempoChanges, timeline.markers);
    if (! written.error.empty())
    {
        result.error = "The Logic project timeline could not be created";
        return;
    }
    base = std::move (working);
    reportLogicTimelineOmissions (result, written, refused);
    if (split > 0)
        result.notices.push_back (rampsSplitNotice (split));
}

std::uint64_t countLogicBars (std::uint32_t end, std::vector<LogicBarSignature> signatures)
{
    std::stable_sort (signatures.begin(), signatures.end(),
                      [] (const LogicBarSignature& a, const LogicBarSignature& b) { return a.position < b.position; });
    if (signatures.empty() || signatures.front().position != 0)
        signatures.insert (signatures.begin(), { 0, 4, 4 });
    double sum = 0;
    for (std::size_t i = 0; i < signatures.size() && signatures[i].position < end; ++i)
    {
        const auto& entry = signatures[i];
        const auto segmentEnd = i + 1 < signatures.size() ? std::min (signatures[i + 1].position, end) : end;
        const double bar = entry.numerator > 0 && entry.denominator > 0
                               ? entry.numerator * 3840.0 / entry.denominator
                               : 3840.0;
        sum += double (segmentEnd - entry.position) / bar;
    }
    return (std::uint64_t) std::ceil (sum - 1e-9);
}

bool extendLogicProjectLength (LogicTemplateBlocks& base, std::uint32_t end,
                               const std::vector<LogicBarSignature>& signatures)
{
    LogicTemplateBlock* sequence = nullptr;
    std::size_t lengthAt = 0;
    LogicTemplateBlock* song = nullptr;
    for (auto& block : base.blocks)
    {
        if (sequence == nullptr)
            if (const auto at = arrangementLengthAt (block); at != 0)
            {
                sequence = &block;
                lengthAt = at;
            }
        if (song == nullptr && block.tag == "gnoS" && block.payload.size() >= 1088)
            song = &block;
    }
    if (sequence == nullptr || song == nullptr || end > 0xF0000000u)
        return false;
    const auto b = leU32At (sequence->payload, lengthAt);
    if (leU32At (song->payload, 384) != b + 38400u || leU32At (song->payload, 1084) != b + 38400u)
        return false;
    const auto c = countLogicBars (end, signatures);
    const std::uint64_t byBars = c < 0xFFFFF ? (c + 1) * 3840 : 0;
    const std::uint64_t whole = ((std::uint64_t (end) + 3839) / 3840 + 1) * 3840;
    const auto target = std::max (byBars, whole);
    if (b >= target)
        return true;
    put32 (sequence->payload, lengthAt, (std::uint32_t) target);
    put32 (song->payload, 384, (std::uint32_t) target + 38400u);
    put32 (song->payload, 1084, (std::uint32_t) target + 38400u);
    return true;
}

void setLogicProjectEnd (LogicTemplateBlocks& base, const ExportTimeline& timeline, const LogicExportPlan& plan)
{
    std::uint64_t end = 0;
    for (const auto& region : plan.midiRegions)
    {
        const std::uint64_t start = (std::uint32_t) region.startTick;
        std::uint64_t e = start + (std::uint32_t) region.lengthTicks;
        for (const auto& note : region.notes)
            e = std::max (e, start + (std::uint32_t) note.offsetTicks + (std::uint32_t) note.lengthTicks);
        end = std::max (end, std::min<std::uint64_t> (e, 0xFFFFFFFFu));
    }
    for (const auto& region : plan.audioRegions)
    {
        const double x = region.end * 960.0;
        if (std::isfinite (x) && x > 0 && x < 4000000000.0)
            end = std::max (end, (std::uint64_t) std::ceil (x));
    }
    std::vector<LogicBarSignature> signatures { { 0, timeline.numerator, timeline.denominator } };
    for (const auto& change : timeline.tempoChanges)
    {
        if (! isSignature (change))
            continue;
        const auto position = numberOf (change.time);
        if (position && *position >= 0 && *position < 4000000)
            signatures.push_back ({ (std::uint32_t) std::llround (*position * 960.0), change.numerator,
                                    change.denominator });
    }
    if (! extendLogicProjectLength (base, (std::uint32_t) end, signatures))
        juce::Logger::writeToLog ("Logic export: project end could not be set");
}

} // namespace sarnik
