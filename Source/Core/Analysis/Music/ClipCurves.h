#pragma once

// The MIDI channel curves of a clip as heard (pitch bend, controller, channel
// and poly pressure): the curve lanes inside the clip, cut and repeated by the
// same play windows as its notes, and for an arrangement clip the curves on
// its track outside any clip, cut to the clip's span. A refusal here fails
// only the curve list, never the notes.
//
// Values at cut points are computed and written as plain decimal texts; the
// values of points taken over stay as the document wrote them.

#include "Core/Model/ListOutcome.h"
#include "Core/Model/SoundingCurve.h"
#include "Core/Analysis/Music/SoundingNotes.h"
#include "Core/Document/ClipLanes.h"
#include "Core/Document/DawNode.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace sarnik::asused
{

/** At most this many points are made for the curve pieces of one clip, counted at every
    nesting level (the stored forms hold no more). */
inline constexpr std::int64_t maxCurvePoints = 4000000;

/** The value of a curve at a time and the interpolation of the point that governs it. */
struct CurveValue
{
    /** None when a needed value text does not read as a finite number (or the result is not finite). */
    std::optional<double> value;
    std::optional<std::string> interpolation;
};

/** A "Points" lane on a track outside any clip, with the time unit in force there. */
struct TrackCurveLane
{
    const DawNode* points = nullptr;
    std::string timeUnit;
};

/** clipCurves as a list outcome: a Stop becomes a failed list with its verdict. */
ListOutcome<SoundingCurve> clipCurvesOutcome (const DawNode& clip, std::string_view unit, bool ignoreEnable);

/** The clip's curves in clip time, one per target, points in time order. */
std::vector<SoundingCurve> clipCurves (const DawNode& clip, std::string_view unit, bool ignoreEnable);

/** The curves below a node in the node's time, not merged. */
std::vector<SoundingCurve> contentCurves (const DawNode& node, std::string_view unit);

/** The curve's value at a tick time; the points must be in time order. */
CurveValue curveValueAt (const SoundingCurve& curve, std::int64_t time);

/** Appends the curve, or its points to a curve of the same target already in the list. */
void mergeCurve (std::vector<SoundingCurve>& list, SoundingCurve curve);

/** Same expression, and each of channel, controller, key and unit absent in both or equal. */
bool sameCurveTarget (const SoundingCurve& a, const SoundingCurve& b);

/** True when the last point before `time` has the interpolation "linear". */
bool endsLinearBefore (const SoundingCurve& curve, std::int64_t time);

class ClipUseIndex;

/** Adds the track curves of an arrangement clip that has sounding notes, or fails the
    outcome's curves; sets trackCurvesNotTaken. With an index of the same root its
    lanes are taken from there instead of walking the arrangement again. */
void addTrackCurves (SoundingNotesOutcome& outcome, const DawNode& root, const ClipLocator& ref, const ClipUse& use,
                     bool ignoreEnable, const ClipUseIndex* uses = nullptr);

/** The channel-curve lanes of the wanted track below the node, clips passed over. */
std::vector<TrackCurveLane> collectTrackCurveLanes (const DawNode& node, const std::string& track,
                                                    const std::string& unit, const std::string& wanted);

/** collectTrackCurveLanes for every track in one walk: by track text, the lanes
    in walk order. */
void collectTrackCurveLanesByTrack (const DawNode& node, const std::string& track, const std::string& unit,
                                    std::unordered_map<std::string, std::vector<TrackCurveLane>>& lanes);

/** A track curve cut to [start, end) of the arrangement, in clip time. */
SoundingCurve cutTrackCurve (const SoundingCurve& curve, std::int64_t start, std::int64_t end);

/** The text of a computed curve value: plain decimal, exact (it reads back to the same
    double); none when it is not finite or longer than a stored text can be. */
std::optional<std::string> curveValueText (double value);

} // namespace sarnik::asused
