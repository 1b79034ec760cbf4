// The arrangement part of the details: one lane per track that holds
// arrangement clips (and its ancestors), the clips placed on a time line or
// listed with the reason they cannot be, the bar grid, the sections from the
// markers, and the per-clip records the players and the pop-up read.

#include "App/ProjectDetail/ProjectDetails.h"

#include "App/ProjectDetail/CalcTexts.h"
#include "App/ProjectDetail/DetailTexts.h"
#include "App/Shell/KeyDisplay.h"
#include "Core/Analysis/Music/KeyDetection.h"
#include "Core/Analysis/Music/MusicalTime.h"
#include "Core/Model/CalcVersions.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <set>
#include <unordered_map>

namespace sarnik
{
namespace
{
juce::String utf8 (const std::string& text)
{
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}

// The pointer refers to the caller's track list, so an entry must not outlive it. `muted` includes
// the mute of the tracks above.
struct TrackOrderEntry
{
    const DetailTrack* track = nullptr;
    std::int32_t depth = 0;
    bool muted = false;
};

/** Tracks by position, each followed by its children; tracks without
    arrangement clips in themselves or below them are left out. A track whose
    parent is not in the list counts as a top-level track, so its clips keep a
    lane. Walked with a list of its own, so no nesting costs stack. */
std::vector<TrackOrderEntry> arrangementTrackOrder (const std::vector<DetailTrack>& tracks,
                                                    const std::set<std::int64_t>& withClips)
{
    // The ids are collected before the tracks are sorted into parents and children, because a
    // child can stand before its parent in the list.
    std::set<std::int64_t> known;
    for (const auto& track : tracks)
        known.insert (track.id);

    std::vector<const DetailTrack*> topLevel;
    std::unordered_map<std::int64_t, std::vector<const DetailTrack*>> children;
    for (const auto& track : tracks)
    {
        // A track that names itself as its parent also goes to the top level; as its own child it
        // would never be reached by the walk.
        if (track.parentTrackId.has_value() && known.count (*track.parentTrackId) != 0
            && *track.parentTrackId != track.id)
            children[*track.parentTrackId].push_back (&track);
        else
            topLevel.push_back (&track);
    }
    // The id decides between tracks at equal positions, so their order does not depend on how the
    // list was read.
    const auto byPosition = [] (const DetailTrack* a, const DetailTrack* b)
    { return std::tie (a->position, a->id) < std::tie (b->position, b->id); };
    std::stable_sort (topLevel.begin(), topLevel.end(), byPosition);
    for (auto& [parent, list] : children)
        std::stable_sort (list.begin(), list.end(), byPosition);

    // One open level of the walk. `entry` is the index of the track's own line in `order`, needed
    // to take it out again, and `childStayed` records whether a track below it was kept.
    struct Frame
    {
        const DetailTrack* track;
        std::int32_t depth;
        bool muted;
        std::size_t entry;
        std::size_t nextChild = 0;
        bool childStayed = false;
    };
    std::vector<TrackOrderEntry> order;
    std::vector<Frame> stack;
    static const std::vector<const DetailTrack*> none;

    for (const auto* top : topLevel)
    {
        const bool topMuted = top->muted.value_or (false);
        // A track is entered before its children have been looked at, since it must stand above
        // them; it is removed later if nothing keeps it.
        order.push_back ({top, 0, topMuted});
        stack.push_back ({top, 0, topMuted, order.size() - 1});

        while (! stack.empty())
        {
            // This reference ends with the next push or pop on `stack`, which can move or destroy
            // the frame. The code below therefore reads what it needs from it before either
            // happens.
            auto& frame = stack.back();
            const auto found = children.find (frame.track->id);
            const auto& list = found != children.end() ? found->second : none;
            if (frame.nextChild < list.size())
            {
                const auto* child = list[frame.nextChild++];
                // Mute is inherited: a child of a muted track counts as muted whatever its own
                // flag says.
                const bool muted = frame.muted || child->muted.value_or (false);
                order.push_back ({child, frame.depth + 1, muted});
                stack.push_back ({child, frame.depth + 1, muted, order.size() - 1});
                continue;
            }

            const bool stays = withClips.count (frame.track->id) != 0 || frame.childStayed;
            // By now the children that did not stay have removed their own lines, so this track's
            // line is the last one. With its line at index 2, resizing to 2 drops just that line.
            if (! stays)
                order.resize (frame.entry);
            stack.pop_back();
            // Passing the flag up one level at a time keeps a whole chain of folders alive when
            // only the innermost track holds clips.
            if (stays && ! stack.empty())
                stack.back().childStayed = true;
        }
    }
    return order;
}

/** lowToHigh: the translated "LOW to HIGH". */
juce::String pitchRangeText (const KnownInt& low, const KnownInt& high, const juce::String& lowToHigh)
{
    // When both ends are unknown, the reason of the low one is shown.
    if (! low.known)
        return juce::translate ("unknown (REASON)").replace ("REASON", utf8 (low.reason));
    if (! high.known)
        return juce::translate ("unknown (REASON)").replace ("REASON", utf8 (high.reason));
    return lowToHigh.replace ("LOW", pitchName (low.value)).replace ("HIGH", pitchName (high.value));
}

// Minutes are not split into hours: 125 gives "2:05" and 3725 gives "62:05".
juce::String clockText (std::int64_t seconds)
{
    return juce::String (seconds / 60) + ":" + juce::String (seconds % 60).paddedLeft ('0', 2);
}
using LaneOfTrack = std::unordered_map<std::int64_t, std::int32_t>;

/** Step 1: one lane per track of the arrangement order, each below the nearest shallower lane. */
LaneOfTrack addArrangementLanes (ProjectDetails& details, const ProjectDetailData& data,
                                 const std::set<std::int64_t>& withClips, bool& unreadableColour)
{
    auto& arrangement = details.arrangement;
    LaneOfTrack laneOfTrack;
    for (const auto& entry : arrangementTrackOrder (data.tracks, withClips))
    {
        ArrangementLane lane;
        lane.name = trackDisplayName (entry.track->name, entry.track->position);
        lane.depth = entry.depth;
        lane.colour = parseColourText (entry.track->color, unreadableColour).value_or (neutralClipColour);
        lane.muted = entry.muted;
        lane.playMuted = entry.muted;
        // Kind 0 is a track with clips of its own, 2 one kept for the tracks below it.
        // addArrangementClip turns the kind into 1 when it meets an audio clip.
        lane.kind = withClips.count (entry.track->id) != 0 ? 0 : 2;
        // Searching backwards finds the parent because the order puts it before its children. With
        // depths 0, 1, 2 and then 1, the last lane passes over 2 and 1 and takes lane 0. A
        // top-level lane finds none and keeps the default.
        for (auto i = (std::int32_t) arrangement.lanes.size(); i-- > 0;)
            if (arrangement.lanes[(std::size_t) i].depth < lane.depth)
            {
                lane.parentLane = i;
                break;
            }
        laneOfTrack[entry.track->id] = (std::int32_t) arrangement.lanes.size();
        arrangement.lanes.push_back (lane);
        // Both id lists run parallel to `arrangement.lanes` and are read by lane index later, so
        // the three must grow together.
        details.laneTrackIds.push_back (entry.track->id);
        details.laneTrackDawIds.push_back (entry.track->dawId);
    }
    return laneOfTrack;
}

/** The note picture of a clip's notes at a length, kept by the details for all clips. */
using LayoutOf = std::function<const ProjectDetails::NotesLayout& (const SharedNotes&, std::int64_t)>;

/** The texts most clips show, translated once for all clips. */
struct ClipWords
{
    juce::String lowToHigh = juce::translate ("LOW to HIGH");
    juce::String dragClip = juce::translate ("Drag MIDI clip");
    juce::String noNotesToDrag = juce::translate ("No sounding notes are stored for this clip");
    std::string usedCalcText = calcVersionText (currentCalc (usedTicksCalc));
    std::string noteCountCalcText = calcVersionText (currentCalc (noteCountCalc));
    std::string pitchRangeCalcText = calcVersionText (currentCalc (pitchRangeCalc));
    std::string keyCalcText = calcVersionText (currentCalc (clipKeyCalc));
};

/** The texts of the last clip, which the next one of its track mostly repeats. */
struct RepeatedTexts
{
    // Keyed by the track's address, which works because the track list is not changed during the
    // build.
    LastText<const DetailTrack*> trackName;
    LastText<std::int64_t> noteCount;
    LastText<std::pair<std::int32_t, std::int32_t>> pitchRange;
};

/** What a placed clip plays and drags: its sample, its sounding notes, or why it has neither. */
void fillPlacementContent (ProjectDetails& details, ArrangementPlacement& placement, const ArrangementClipDetail& clip,
                           std::int64_t length, const CalcFlags& calcs, const ClipWords& words,
                           const LayoutOf& layoutOf)
{
    // Audio is tested first, so a clip that holds audio never gets a note picture, even if notes
    // are stored for it.
    if (clip.holdsAudio())
    {
        placement.sampleId = clip.sampleId;
        placement.canPlay = placement.canDrag = true;
        placement.dragText = juce::translate ("Drag sample");
        placement.playRange = clip.playRange;
        placement.playText = juce::translate ("Play sample") + "\n"
                             + juce::translate (clip.playRange.has_value()
                                                    ? "The part of the sample this clip plays, unstretched. DAW "
                                                      "tempo, pitch and volume are not considered."
                                                    : "Whole sample, unstretched. DAW selection, tempo, pitch and "
                                                      "volume are not considered.");
    }
    else if (calcs.soundingNotes && clip.usedNotes.ok)
    {
        // Clips with an empty but usable note list are recorded too, so findClipNotes() can tell
        // "no notes" from "not known".
        details.clipNotes.push_back ({length, clip.usedNotes.notes, clip.id});
        // With differing counts the two lists cannot be matched note by note, so nothing is
        // recorded and soundingNotesOf() returns none for the clip.
        if (clip.usedExpressions.ok && clip.usedExpressions.items().size() == clip.usedNotes.items().size())
            details.clipUsedNotes.push_back ({clip.id, clip.usedExpressions});
        const auto& layout = layoutOf (clip.usedNotes.notes, length);
        // A placement's picture shows no velocities; it reads the bars of the clip's row.
        if (layout.ok)
            placement.notes.boxes = layout.bars.withoutVelocities();
        // The width of a beat as a share of the clip: a clip of four beats gives 0.25. The test
        // keeps a clip of length 0 from dividing by zero.
        if (length > 0)
            placement.notes.beatWidth = (double) ticksPerBeat / (double) length;
        placement.canPlay = true;
        // A clip without notes can still be played, as silence of its length, but there is nothing
        // to drag out of it.
        placement.canDrag = ! clip.usedNotes.items().empty();
        placement.dragText = placement.canDrag ? words.dragClip : words.noNotesToDrag;
    }
    else
    {
        placement.playText = clip.noSampleReason.empty() ? juce::translate ("unknown")
                                                         : calcReasonText (clip.noSampleReason);
        placement.dragText = juce::translate ("No sounding notes are stored for this clip");
    }

    // This comes last because it has to override what the branches above allowed; the sample id
    // they set is kept.
    if (placement.sampleMissing)
    {
        placement.canPlay = placement.canDrag = false;
        placement.playText = placement.dragText = juce::translate ("the file is missing");
    }
}

/** Step 2 for one clip: its texts, then its placement on its lane, or its line among the
    unplaced clips when its start or length is not known. */
void addArrangementClip (ProjectDetails& details, const ArrangementClipDetail& clip, const DetailTrack& track,
                         std::optional<std::int32_t> lane, std::optional<std::int64_t> barLength,
                         std::int64_t barOffset, const CalcFlags& calcs, const ClipWords& words,
                         const LayoutOf& layoutOf, ClipTextMemo& memo, RepeatedTexts& repeated,
                         bool& unreadableColour)
{
    auto& arrangement = details.arrangement;
    const bool audio = clip.holdsAudio();
    if (lane.has_value())
    {
        // One audio clip is enough to change the kind of the whole lane. Other clips are listed by
        // lane here, before the checks of start and length, so the list also holds clips that end
        // up unplaced.
        if (audio)
            arrangement.lanes[(std::size_t) *lane].kind = 1;
        else
            details.laneClipRefs.push_back ({*lane, clip.id, clip.name, clip.time, clip.timeUnit, clip.disabled});
    }

    // Both colours are parsed before any return, so an unreadable one is also noticed on a clip
    // that cannot be placed.
    const auto clipColour = parseColourText (clip.color, unreadableColour);
    const auto trackColour = parseColourText (track.color, unreadableColour);

    const auto start = clipStartTicks (clip.time, clip.timeUnit);
    const auto length = knownFromCalc (clip.usedTicks, calcs.usedTicks, words.usedCalcText);
    const auto noteCount = knownFromCalc (clip.noteCount, calcs.noteCount, words.noteCountCalcText);
    const auto low = knownFromCalc (clip.pitchLow, calcs.pitchRange, words.pitchRangeCalcText);
    const auto high = knownFromCalc (clip.pitchHigh, calcs.pitchRange, words.pitchRangeCalcText);
    const auto key = knownFromCalc (clip.key, calcs.key, words.keyCalcText);

    const auto trackName = repeated.trackName.of (&track, [&] { return trackDisplayName (track.name, track.position); });
    // An empty name counts as no name. The generated one is built from the track, start and
    // length, and the placement is marked so that views can tell the two apart.
    const bool named = clip.name.has_value() && ! clip.name->empty();
    const auto name = named ? utf8 (*clip.name) : generatedClipName (trackName, start, length, barLength, barOffset);

    ClipTexts texts;
    texts.clipId = clip.id;
    texts.clipName = name;
    texts.trackName = trackName;
    texts.lengthText = memo.lengthText (length, barLength);
    // The remembered text is keyed by the value alone. An unknown count has a reason instead of a
    // meaningful value, so it must not go through that memory; the key and pitch range below
    // follow the same rule.
    texts.noteCountText = noteCount.known ? repeated.noteCount.of (noteCount.value, [&] { return knownCountText (noteCount); })
                                          : knownCountText (noteCount);
    texts.keyText = key.known ? memo.keyText (key.value) : knownTextText (key);
    texts.pitchRangeText = low.known && high.known
                               ? repeated.pitchRange.of ({low.value, high.value},
                                                         [&] { return pitchRangeText (low, high, words.lowToHigh); })
                               : pitchRangeText (low, high, words.lowToHigh);
    // Stored before the clip is judged, so that clipTexts() also finds clips that are not placed.
    details.clipTextEntries.push_back (texts);

    // Problems are collected rather than returned at the first one, so an unknown start and a
    // negative length appear together in the clip's line.
    juce::StringArray problems;
    std::int64_t end = 0;
    if (! start.known)
        problems.add (utf8 (start.reason));
    // The order matters: the sign can be tested only on a known length, and the sum only when the
    // start is known too. `end` merely receives the sum for the overflow test.
    if (! length.known)
        problems.add (utf8 (length.reason));
    else if (length.value < 0)
        problems.add (juce::translate ("unknown, negative length"));
    else if (start.known && __builtin_add_overflow (start.value, length.value, &end))
        problems.add (juce::translate ("unknown, clip end overflows"));

    if (! problems.isEmpty())
    {
        arrangement.unplaced.push_back ({trackName, name, problems.joinIntoString ("; ")});
        return;
    }
    // A clip without problems but without a lane is dropped here; its texts remain.
    if (! lane.has_value())
        return;

    ArrangementPlacement placement;
    placement.clipId = clip.id;
    placement.lane = *lane;
    placement.start = start.value;
    placement.length = length.value;
    placement.name = name;
    placement.generatedName = ! named;
    // The clip's own colour wins, then the track's, then the neutral one.
    placement.colour = clipColour.value_or (trackColour.value_or (neutralClipColour));
    placement.disabled = clip.disabled;
    placement.sampleMissing = clip.usesMissingSample;
    fillPlacementContent (details, placement, clip, length.value, calcs, words, layoutOf);

    // This plain addition cannot overflow, because the same sum was tested above.
    const auto clipEnd = placement.start + placement.length;
    // The first placed clip sets the end without a comparison, since `endTick` means nothing until
    // `hasEnd` is true.
    if (! arrangement.hasEnd || clipEnd > arrangement.endTick)
        arrangement.endTick = clipEnd;
    arrangement.hasEnd = true;
    arrangement.placements.push_back (std::move (placement));
}

/** Step 5: bar lines from the time signature, each with its clock time while the tempo is fixed. */
void addBarLines (ProjectArrangement& arrangement, const ProjectDetailData& data, std::int64_t barLength,
                  std::int64_t barOffset)
{
    if (! arrangement.hasEnd)
    {
        arrangement.barGridText = juce::translate ("no bar grid: no clips with known length");
        return;
    }
    const auto bars = barStarts (barLength, arrangement.endTick);
    if (! bars.ok)
    {
        arrangement.barGridText = juce::translate ("no bar grid: too many bars");
    }
    else
    {
        // One tempo can turn ticks into seconds only if it holds for the whole project. With an
        // automated tempo the lines keep their bar numbers and get no time.
        const bool timed = data.tempo.has_value() && ! data.tempoAutomated;
        for (const auto& bar : bars.items)
        {
            BarLine line;
            line.tick = bar.startTick;
            // The offset shifts the label, not the position: with an offset of 4, bar 1 is shown
            // as 5.
            line.number = juce::String (bar.barNumber + barOffset);
            if (timed)
            {
                const auto seconds = ticksToSeconds (bar.startTick, *data.tempo);
                // The time is rounded to whole seconds, so 61.5 s becomes 62 and reads "1:02". A
                // value that cannot be converted or rounded leaves the line without a time.
                if (seconds.known)
                    if (const auto whole = roundHalfAway (seconds.value))
                        line.time = clockText ((std::int64_t) *whole);
            }
            arrangement.barLines.push_back (line);
        }
    }
    // A text set above names a more exact reason and must not be overwritten.
    if (arrangement.barLines.empty() && arrangement.barGridText.isEmpty())
        arrangement.barGridText = juce::translate ("no bar grid: arrangement ends before bar 1");
}

/** Step 4b: markers at or past the last clip's end, or in a project without clips, widen the
    arrangement to a bar past the last of them, so that the ruler and its sections reach each one. */
void extendToMarkers (ProjectArrangement& arrangement, const ProjectDetailData& data,
                      std::optional<std::int64_t> barLength)
{
    // addSections makes the same test, so the arrangement is not widened for markers that would
    // get no sections.
    if (! calcRecorded (data.calcs, markerUnitCalc))
        return;
    // Optional, so that a last marker at tick 0 differs from having no usable marker. Unreadable
    // and negative times are passed over.
    std::optional<std::int64_t> last;
    for (const auto& marker : data.markers)
        if (const auto tick = beatsToTicks (marker.time); tick.known && tick.value >= 0)
            last = std::max (last.value_or (0), tick.value);
    // A marker exactly at the end widens the arrangement as well: its section would otherwise have
    // no length, and addSections skips those.
    if (! last || (arrangement.hasEnd && *last < arrangement.endTick))
        return;
    // Without a bar length a bar counts as four beats: a last marker at beat 16 then moves the end
    // to beat 20.
    const auto bar = barLength.has_value() && *barLength > 0 ? *barLength : 4 * ticksPerBeat;
    // Tested by subtraction, because the sum itself could overflow. The arrangement then keeps the
    // end it had.
    if (*last > std::numeric_limits<std::int64_t>::max() - bar)
        return;
    arrangement.endTick = *last + bar;
    // This lets a project that has markers but no placed clips get bar lines and sections.
    arrangement.hasEnd = true;
}

/** Step 7: one section from each marker to the next, or to the arrangement's end. */
void addSections (ProjectArrangement& arrangement, const ProjectDetailData& data, const juce::String& titleText,
                  bool& unreadableColour)
{
    if (! calcRecorded (data.calcs, markerUnitCalc))
    {
        arrangement.sectionsText = calcNotRecordedText (calcVersionText (currentCalc (markerUnitCalc)));
        return;
    }
    if (! arrangement.hasEnd)
    {
        arrangement.sectionsText = juce::translate ("no sections: no arrangement end");
        return;
    }
    std::vector<std::pair<std::int64_t, const DetailMarker*>> collected;
    for (const auto& marker : data.markers)
    {
        const auto tick = beatsToTicks (marker.time);
        if (! tick.known)
        {
            juce::Logger::writeToLog ("Project view | marker with unreadable beat time | " + titleText);
            continue;
        }
        // Because extendToMarkers has run, the upper limit turns a marker away only where widening
        // would have overflowed.
        if (tick.value >= 0 && tick.value <= arrangement.endTick)
            collected.push_back ({tick.value, &marker});
    }
    // The stable sort keeps markers at the same tick in list order, which decides the one that
    // names the section below.
    std::stable_sort (collected.begin(), collected.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < collected.size(); ++i)
    {
        const auto from = collected[i].first;
        const auto to = i + 1 < collected.size() ? collected[i + 1].first : arrangement.endTick;
        // Of several markers at one tick the last gets the section. Markers at 0, 960 and 960 with
        // the end at 1920 give 0 to 960 and 960 to 1920, the latter named by the third marker.
        if (to <= from)
            continue;
        const auto& marker = *collected[i].second;
        ArrangementSection section;
        section.startTick = from;
        section.endTick = to;
        section.name = utf8 (marker.name.value_or (std::string()));
        section.colour = parseColourText (marker.color, unreadableColour).value_or (sectionColour);
        arrangement.sections.push_back (section);
    }
}
} // namespace

// Appends to the object's lists without clearing them, so it counts on finding them empty. Lanes
// come first because clips refer to them by index, and bar lines and sections come after the last
// change to the end tick. One flag gathers unreadable colours from all steps, so that they cost a
// single log line.
void ProjectDetails::buildArrangement (const ProjectDetailData& data, std::optional<std::int64_t> barLength,
                                       const CalcFlags& calcs)
{
    bool unreadableColour = false;

    // 1. Lanes.
    std::unordered_map<std::int64_t, const DetailTrack*> tracksById;
    // If an id occurs twice, emplace keeps the first track.
    for (const auto& track : data.tracks)
        tracksById.emplace (track.id, &track);
    std::set<std::int64_t> withClips;
    for (const auto& clip : data.arrangementClips)
        withClips.insert (clip.trackId);
    const auto laneOfTrack = addArrangementLanes (*this, data, withClips, unreadableColour);

    // 2. Clips.
    std::set<std::int64_t> incompleteTracks;
    // One clip with audio, or without usable notes, is enough to keep its track's lane from being
    // marked complete in step 3.
    for (const auto& clip : data.arrangementClips)
        if (clip.holdsAudio() || ! calcs.soundingNotes || ! clip.usedNotes.ok || clip.usedNotes.items().empty())
            incompleteTracks.insert (clip.trackId);

    const auto barOffset = data.barOffset.value_or (0);
    const ClipWords words;
    // The return type is written out because the lambda would otherwise return a copy, and the
    // reference passed on by LayoutOf would dangle.
    const LayoutOf layout = [this] (const SharedNotes& notes, std::int64_t length) -> const ProjectDetails::NotesLayout&
    { return layoutOf (notes, length); };
    ClipTextMemo memo;
    RepeatedTexts repeated;
    const auto clipCount = data.arrangementClips.size();
    arrangement.placements.reserve (clipCount);
    clipTextEntries.reserve (clipCount);
    laneClipRefs.reserve (clipCount);
    clipNotes.reserve (clipCount);
    for (const auto& clip : data.arrangementClips)
    {
        const auto trackFound = tracksById.find (clip.trackId);
        // A clip whose track is not in the list is left out altogether: it gets neither texts nor
        // a line among the unplaced clips.
        if (trackFound == tracksById.end())
            continue;
        const auto laneFound = laneOfTrack.find (clip.trackId);
        std::optional<std::int32_t> lane;
        if (laneFound != laneOfTrack.end())
            lane = laneFound->second;
        addArrangementClip (*this, clip, *trackFound->second, lane, barLength, barOffset, calcs, words, layout, memo,
                            repeated, unreadableColour);
    }

    // 3. Lanes whose every clip has usable sounding notes.
    for (std::size_t i = 0; i < arrangement.lanes.size(); ++i)
        if (arrangement.lanes[i].kind == 0 && incompleteTracks.count (laneTrackIds[i]) == 0)
            arrangement.lanes[i].notesComplete = true;

    // 4. By lane, then start; the clips are mostly read in that order already.
    const auto byLaneAndStart = [] (const auto& a, const auto& b)
    { return std::tie (a.lane, a.start) < std::tie (b.lane, b.start); };
    // The check costs one pass and mostly saves the sort. Texts and notes are looked up by clip
    // id, so moving placements does not disturb them.
    if (! std::is_sorted (arrangement.placements.begin(), arrangement.placements.end(), byLaneAndStart))
        std::stable_sort (arrangement.placements.begin(), arrangement.placements.end(), byLaneAndStart);

    extendToMarkers (arrangement, data, barLength);

    // Tracks without clips have no lanes; a view left empty by that says so.
    if (data.arrangementClips.empty() && data.tabCounts.sceneClipCount == 0)
        arrangement.emptyText = juce::translate ("The tracks of this project hold no clips");

    // 5. Bar lines from the time signature.
    if (barLength.has_value())
        addBarLines (arrangement, data, *barLength, barOffset);

    // 6. A ruler of seconds where there is no bar length.
    arrangement.fixedTempo = secondsGridAllowed (data);
    // The flag passed on separates the two cases: false where the seconds grid is allowed, true
    // where there is merely a positive tempo to go by. With neither, no ruler is built.
    if (! barLength.has_value())
    {
        if (arrangement.fixedTempo)
            buildSecondsGrid (data, false);
        else if (data.tempo.has_value() && positiveNumber (*data.tempo).known)
            buildSecondsGrid (data, true);
    }

    // 7. Sections from the markers.
    addSections (arrangement, data, titleText, unreadableColour);

    // 8. One line for all unreadable colours of the build.
    if (unreadableColour)
        juce::Logger::writeToLog ("Project view | unreadable colour, neutral fallback | " + titleText);
}

// Returns a copy, which stays valid when the details are changed or destroyed. The search is
// linear, so calling it for every clip of a large project grows with the square of their number.
std::optional<ClipTexts> ProjectDetails::clipTexts (std::int64_t clipId) const
{
    for (const auto& entry : clipTextEntries)
        if (entry.clipId == clipId)
            return entry;
    return std::nullopt;
}

// When the clip is not found, both outputs are left as they were, so the caller must look at the
// result before using them.
bool ProjectDetails::findClipNotes (std::int64_t clipId, std::vector<SoundingNote>& notes, std::int64_t& length) const
{
    for (const auto& entry : clipNotes)
        if (entry.clipId == clipId)
        {
            // An entry without a note list still counts as found and gives an empty list. The
            // address test skips the copy when the caller passed the stored vector itself.
            if (entry.notes == nullptr)
                notes.clear();
            else if (&notes != entry.notes.get())
                notes = *entry.notes;
            length = entry.length;
            return true;
        }
    return false;
}

// Can return none for a clip that findClipNotes() does find, because expressions are recorded only
// when their count matches the notes.
std::optional<ExpressionNotes> ProjectDetails::soundingNotesOf (std::int64_t clipId) const
{
    for (const auto& entry : clipUsedNotes)
        if (entry.clipId == clipId)
            return entry.usedExpressions;
    return std::nullopt;
}

} // namespace sarnik
