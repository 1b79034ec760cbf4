// The notes, MIDI sections and MIDI curve events of one arrangement clip, from
// the clip's stored analysis (notes as they sound, in ticks from the clip start).

#include "Core/Analysis/Music/SharedImport.h"
#include "Core/Export/ClipProblemText.h"
#include "Core/Export/ExportTimelineBuild.h"
#include "Core/Export/ExportTimelineSteps.h"
#include "Core/Formats/NumberText.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sarnik
{
namespace
{
/** a + b + c within 0..maxExactTick, each of them at least 0. */
bool ticksFit (std::int64_t a, std::int64_t b, std::int64_t c)
{
    // The sign tests run first, so the subtractions cannot overflow and the sum is never formed.
    // With b = 1 and a = maxExactTick - 1, c = 0 still fits and c = 1 does not.
    return a >= 0 && b >= 0 && c >= 0 && a <= maxExactTick - b && c <= maxExactTick - b - a;
}

/** A stored velocity text read as 0 to 1; none when absent or out of range. */
std::optional<double> unitValue (const std::optional<std::string>& text)
{
    const auto value = text ? parseNumberText (*text) : std::nullopt;
    // A NaN fails both comparisons and so gives none as well.
    return value && *value >= 0.0 && *value <= 1.0 ? value : std::nullopt;
}

/** The clip's length in whole ticks, 0 when it has none that can be used. */
std::int64_t clipLengthTicks (const Clip& clip, const ExportTimeline& timeline, bool tempoReadable)
{
    const auto duration = parseOptionalNumber (clip.duration);
    const bool seconds = clip.timeUnit && *clip.timeUnit == "seconds";
    // Written as a negated "greater than" so that a NaN length is refused along with 0 and
    // negative ones. A length in seconds needs the tempo to become beats.
    if (! duration || ! (*duration > 0.0) || (seconds && ! tempoReadable))
        return 0;
    // At tempo 120 a clip of 3 seconds is 6 beats, which makes 5760 ticks.
    const double beats = seconds ? *duration * timeline.tempo / 60.0 : *duration;
    const double ticks = std::floor (beats * 960.0);
    // The range is tested before the cast, because converting a double that int64 cannot hold is
    // undefined.
    return std::isfinite (ticks) && ticks <= (double) maxExactTick ? (std::int64_t) ticks : 0;
}

/** The events the curves will make, counted before they are made; none when
    they would pass what is left of the build's limit. */
std::optional<std::int64_t> curveEventEstimate (const std::vector<TickCurve>& curves, std::int64_t curveEnd,
                                                std::int64_t totalSoFar)
{
    std::int64_t estimate = 0;
    auto add = [&estimate] (std::int64_t count)
    {
        // Compares with what is left instead of adding first, so the estimate cannot overflow or
        // pass the limit.
        if (count > maxExportCurveEvents - estimate)
            return false;
        estimate += count;
        return true;
    };
    for (const auto& curve : curves)
    {
        if (curve.points.size() > (std::size_t) maxExportCurveEvents || ! add ((std::int64_t) curve.points.size()))
            return std::nullopt;
        // The last point has no successor to ramp to. Writing i + 1 < size also keeps an empty
        // curve from wrapping round, as size - 1 would.
        for (std::size_t i = 0; i + 1 < curve.points.size(); ++i)
        {
            const auto& point = curve.points[i];
            if (! point.interpolation || *point.interpolation != "linear")
                continue;
            std::int64_t span = 0;
            // Stored times may lie so far apart that their difference does not fit in 64 bits;
            // such curves count as too many. A ramp is measured only up to curveEnd.
            if (__builtin_sub_overflow (std::min (curveEnd, curve.points[i + 1].time), point.time, &span))
                return std::nullopt;
            // One event per started 10 ticks and two more: a span of 25 ticks counts 2 + 1 + 2 =
            // 5, a span of 20 counts 4.
            if (span > 0 && ! add (span / 10 + (span % 10 != 0 ? 1 : 0) + 2))
                return std::nullopt;
        }
    }
    if (estimate > maxExportCurveEvents - totalSoFar)
        return std::nullopt;
    return estimate;
}

// Appends the clip's curve events to its track, shifted by the clip start. The clip's curves are
// taken or refused as a whole against the limit that the build's clips share.
void addCurves (ExportTimeline& timeline, ExportBuildState& state, const ExportClipStep& step,
                const std::vector<TickCurve>& curves, double startTicks)
{
    std::int64_t curveEnd = clipLengthTicks (step.clip, timeline, state.tempoReadable);
    // Stretches the end to one tick past the latest point, so that points beyond the clip's length
    // are still covered: length 960 with a point at 1200 gives 1201. The largest int64 is skipped
    // because adding 1 would overflow.
    for (const auto& curve : curves)
        for (const auto& point : curve.points)
            if (point.time != std::numeric_limits<std::int64_t>::max())
                curveEnd = std::max (curveEnd, point.time + 1);
    if (curveEnd <= 0)
        return;

    const auto estimate = curveEventEstimate (curves, curveEnd, state.curveEventTotal);
    if (! estimate)
    {
        // The notes added before stay, and curveEventTotal is left as it was, so a later clip with
        // fewer events can still fit.
        timeline.omissions.push_back ({exportClipItem (step.clip), "MIDI curves exceed the safe export event limit", {}});
        return;
    }

    auto& events = timeline.tracks[step.trackIndex].curveEvents;
    if (startTicks <= (double) maxExactTick)
    {
        const auto start = (std::int64_t) startTicks;
        for (const auto& midi : curveToMidiSteps (curves, curveEnd).steps)
            if (ticksFit (start, midi.tick, 0))
                events.push_back ({start + midi.tick, midi.status, midi.data1, midi.data2});
    }
    // Charges the estimate, even where events were dropped for their tick, so the total stays
    // comparable with the next clip's estimate.
    state.curveEventTotal += *estimate;
}
} // namespace

// Notes come first, then curves. A clip whose notes could not be resolved returns early and so
// gets no curves either.
void addClipNotesAndCurves (ExportTimeline& timeline, ExportBuildState& state, const ExportClipStep& step)
{
    const auto& usedNotes = step.analysis.usedNotes;
    const auto item = exportClipItem (step.clip);
    if (! usedNotes.ok)
    {
        timeline.omissions.push_back ({item, clipProblemText (usedNotes.reason), {}});
        return;
    }

    auto& track = timeline.tracks[step.trackIndex];
    // The start is rounded to a whole tick and turned back into beats, so that section, notes and
    // curves share one grid position: 1.0003 beats is 960.288 ticks, becomes 960, and start is
    // 1.0.
    const double startTicks = std::round (step.position * 960.0);
    const double start = startTicks / 960.0;
    const bool startFits = startTicks <= (double) maxExactTick;
    // The index the clip's section will get if one is made; the notes below refer to it.
    const auto sectionIndex = track.midiSections.size();
    // Said once per clip: a clip's notes mostly all lack the same thing.
    bool velocityMissing = false, channelMissing = false;
    for (const auto& stored : usedNotes.items)
    {
        int velocity = 100;
        bool velocityValid = true;
        if (! stored.vel)
        {
            if (! velocityMissing)
                timeline.notices.push_back (item + ": velocity was missing; export uses 100");
            velocityMissing = true;
        }
        else
        {
            // Unlike an absent velocity, which falls back to 100, a text that cannot be read makes
            // the note invalid.
            const auto known = velocityFromText (stored.vel);
            velocityValid = known.known;
            velocity = known.value;
        }
        if (! stored.channel && ! channelMissing)
        {
            timeline.notices.push_back (item + ": MIDI channel was missing; export uses channel 0");
            channelMissing = true;
        }

        // startFits must stay in front: it keeps startTicks from being cast when it is too large
        // or NaN. The start, time and duration are checked together, so the note's end is within
        // range too.
        const bool valid = startFits && ticksFit (stored.time, (std::int64_t) startTicks, stored.duration)
                           && stored.key >= 0 && stored.key <= 127 && velocityValid
                           && (! stored.channel || (*stored.channel >= 0 && *stored.channel <= 15));
        if (! valid)
        {
            timeline.omissions.push_back ({item, "Note has an invalid position, pitch or velocity", {}});
            continue;
        }
        if (stored.duration == 0)
            ++state.notesWithoutLength;
        // True only until the clip's first valid note, so a clip without one leaves no empty
        // section. The end moves by the same rounding as the start, which keeps the length; an
        // unknown end stays -1.
        if (track.midiSections.size() == sectionIndex)
            track.midiSections.push_back ({start, step.end < 0.0 ? -1.0 : step.end - step.position + start,
                                           step.clip.name.value_or (""), step.clip.color.value_or (""),
                                           step.disabled});

        ExportNote note;
        note.start = (double) stored.time / 960.0 + start;
        // A note without length gets one tick, the shortest length on the grid.
        note.length = stored.duration == 0 ? 1.0 / 960.0 : (double) stored.duration / 960.0;
        note.key = stored.key;
        note.velocity = velocity;
        note.channel = stored.channel.value_or (0);
        note.disabled = step.disabled;
        note.section = (std::int32_t) sectionIndex;
        // Keeps the stored fraction beside the whole-number velocity. An unusable release velocity
        // only leaves its field empty; the note remains.
        note.velocityValue = unitValue (stored.vel);
        note.releaseVelocity = unitValue (stored.rel);
        track.notes.push_back (note);
    }
    if (step.zeroLength && track.midiSections.size() > sectionIndex)
        timeline.notices.push_back (item + ": clip length was 0; the end of its last note is used");

    // A switched-off clip keeps its notes (flagged) for writers that carry the flag, but its
    // controller moves have no clip to belong to on the track and must not sound.
    if (step.analysis.usedExpressions.known && ! step.disabled)
        addCurves (timeline, state, step, step.analysis.usedExpressions.value.curves, startTicks);
}

} // namespace sarnik
