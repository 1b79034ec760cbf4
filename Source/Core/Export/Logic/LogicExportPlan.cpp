/*
 * Decides what an export will contain before any block is edited. The track tree gives each
 * timeline track its depth, and the walk over the tracks appends stack, instrument and audio rows
 * in order, filling the matching lists of tracks, names and regions. Notes are checked, rounded to
 * ticks and gathered into one region per clip. Whatever does not fit is recorded as an omission in
 * the result, and planning carries on. The plan points into the timeline, which must stay alive
 * and unchanged while the plan is used.
 */
#include "Core/Export/Logic/LogicExportPlan.h"

#include "Core/Export/ExportTempoMap.h"
#include "Core/Export/ExportTimelineBuild.h"
#include "Core/Export/Logic/LogicPackage.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace sarnik
{
namespace
{
// Both tick limits lie below 2147483647, so a position that passes them fits the 32-bit fields of
// the plan.
constexpr double noteTickLimit = 2147445247.0;
constexpr double sectionTickLimit = 2147449087.0;
// Counted in beats, not ticks. At 960 ticks a beat this is 3840000000, more than 32 bits hold, so
// the length of a note is tested again after rounding.
constexpr double lengthLimit = 4000000.0;

// There are 960 ticks to a beat, so 1.5 beats give 1440. The value must be finite; callers check
// that first.
std::int64_t roundTicks (double beats)
{
    return (std::int64_t) std::llround (beats * 960.0);
}

void notice (LogicExportResult& result, const std::string& item, const char* reason)
{
    result.omissions.push_back ({ item, reason, {} });
}

bool isGroup (const std::vector<std::int32_t>& parents, std::size_t index)
{
    for (const auto parent : parents)
        if (parent == (std::int32_t) index)
            return true;
    return false;
}

// Pairs a section with what probing its file found. The pointer leads into the track's own list.
struct Prepared
{
    const ExportAudioSection* section = nullptr;
    LogicAudioFile file;
};

// A negative index means a note without a clip, which is fine. A negative section end is accepted
// as no end, while a NaN start or end is refused by the finite checks.
bool sectionUsable (const ExportTrack& track, std::int32_t index)
{
    if (index < 0)
        return true;
    if ((std::size_t) index >= track.midiSections.size())
        return false;
    const auto& section = track.midiSections[(std::size_t) index];
    if (! std::isfinite (section.start) || section.start < 0 || section.start * 960.0 > sectionTickLimit)
        return false;
    return section.end < 0 || (std::isfinite (section.end) && section.end <= lengthLimit);
}

// Finds or creates the region of a section. Slot 0 of the lookup belongs to notes without a clip
// and section 2 uses slot 3; -1 marks a region not made yet. The section must be -1 or have passed
// sectionUsable. The returned reference holds only until the next call, which may grow the vector.
LogicMidiRegion& regionFor (std::vector<LogicMidiRegion>& regions, std::vector<std::int64_t>& lookup,
                            const ExportTrack& track, std::int32_t section, std::int32_t number,
                            const std::string& defaultName)
{
    auto& slot = lookup[(std::size_t) (section + 1)];
    if (slot >= 0)
        return regions[(std::size_t) slot];
    LogicMidiRegion region;
    region.name = defaultName;
    region.trackNumber = number;
    if (section >= 0)
    {
        const auto& source = track.midiSections[(std::size_t) section];
        if (! source.name.empty())
            region.name = logicTrackName (source.name);
        region.startTick = (std::int32_t) roundTicks (source.start);
        // Without an end after the start the region keeps its default length. A clip that would
        // round to nothing still gets one tick.
        if (source.end > source.start)
            region.lengthTicks = (std::int32_t) std::max<std::int64_t> (1, roundTicks (source.end - source.start));
    }
    slot = (std::int64_t) regions.size();
    regions.push_back (std::move (region));
    return regions.back();
}
} // namespace

// For instrument and audio rows the index is the 1-based number within that kind; stack rows pass
// 0 and carry their own name.
void addLogicTrackRow (LogicExportPlan& plan, LogicRowKind kind, std::int32_t index, std::int32_t depth,
                       std::string name)
{
    plan.trackRows.push_back ({ kind, index, depth, std::move (name) });
}

// Returns false only when the limit is reached, and then reports the track as one item rather than
// note by note. A track whose notes are all refused still takes its number and returns true, with
// no regions.
bool addLogicInstrumentTrack (LogicExportPlan& plan, const ExportTrack& track, std::size_t trackIndex,
                              LogicExportResult& result)
{
    if ((std::int32_t) plan.instrumentTracks.size() >= plan.instrumentTrackLimit)
    {
        notice (result, track.name, "Logic export: instrument tracks beyond the limit of the template were left out");
        return false;
    }
    plan.instrumentTracks.push_back (&track);
    plan.instrumentTrackNames.push_back (logicTrackName (track.name));
    // Taken after the append, so the first track is number 1.
    const auto number = (std::int32_t) plan.instrumentTracks.size();
    const auto& defaultName = plan.instrumentTrackNames.back();

    std::vector<LogicMidiRegion> regions;
    std::vector<std::int64_t> lookup (track.midiSections.size() + 1, -1);
    // Every note left out is one item, named by its clip and placed at its beat (by its number on
    // the track where it has no usable beat), so that the report counts the notes it says.
    const auto omitNote = [&] (const ExportNote& note, std::size_t n, const char* reason)
    {
        ++result.notesNotWritten;
        const bool named = note.section >= 0 && (std::size_t) note.section < track.midiSections.size()
                           && ! track.midiSections[(std::size_t) note.section].name.empty();
        auto place = exportLocationLabel (track, trackIndex, note.start);
        if (place.empty())
        {
            // Borrows the label for beat 0 and cuts its beat part off, so the third note ends in
            // ", note 3". If there is no beat part, the whole label is kept.
            place = exportLocationLabel (track, trackIndex, 0.0);
            place = place.substr (0, place.rfind (", beat ")) + ", note " + std::to_string (n + 1);
        }
        result.omissions.push_back ({ named ? track.midiSections[(std::size_t) note.section].name : track.name, reason,
                                      std::move (place) });
    };
    for (std::size_t n = 0; n < track.notes.size(); ++n)
    {
        const auto& note = track.notes[n];
        if (track.muted || note.disabled)
        {
            omitNote (note, n, track.muted ? "Logic export: notes of a muted track were not written"
                                           : "Logic export: notes of a muted clip were not written");
            continue;
        }
        const auto outOfRange = [&] { omitNote (note, n, "Logic export: notes outside the range of Logic were not written"); };
        // The finite checks come first because the later conversion to integer ticks needs finite
        // values.
        const bool valid = std::isfinite (note.start) && std::isfinite (note.length) && note.length > 0
                           && note.key >= 0 && note.key <= 127 && note.start >= 0
                           && note.start * 960.0 <= noteTickLimit && note.length <= lengthLimit
                           && sectionUsable (track, note.section);
        if (! valid)
        {
            outOfRange();
            continue;
        }
        auto& region = regionFor (regions, lookup, track, note.section < 0 ? -1 : note.section, number, defaultName);
        // Notes are stored relative to their region: a clip at beat 4 starts at tick 3840, so a
        // note at beat 5.5, tick 5280, gets offset 1440.
        const auto offset = roundTicks (note.start) - region.startTick;
        const auto length = roundTicks (note.length);
        // Catches what only shows after rounding: a note before the start of its clip, one of
        // 0.0005 beats that rounds to 0 ticks, or an end past the limit.
        if (offset < 0 || length <= 0 || (double) (offset + length) > noteTickLimit)
        {
            outOfRange();
            continue;
        }
        region.notes.push_back ({ (std::int32_t) offset, note.key, std::clamp (note.velocity, 1, 127),
                                  (std::int32_t) length });
        ++result.itemsWritten;
    }
    // A region is made before its note passes the last test, so it can end up empty and is dropped
    // here.
    for (auto& region : regions)
        if (! region.notes.empty())
            plan.midiRegions.push_back (std::move (region));
    return true;
}

// Probes the files before claiming a number, so a track with no readable audio uses up no channel.
// An unreadable section is reported and the others go on. Returns false if nothing is readable or
// the limit is reached.
bool addLogicAudioTrack (LogicExportPlan& plan, const ExportTrack& track, juce::AudioFormatManager& formats,
                         LogicExportResult& result)
{
    std::vector<Prepared> prepared;
    for (const auto& section : track.audioSections)
    {
        LogicAudioFile file;
        if (! probeLogicAudioFile (juce::File (juce::String::fromUTF8 (section.samplePath.c_str())), formats, file))
        {
            notice (result, section.samplePath, "this audio format cannot be read");
            continue;
        }
        prepared.push_back ({ &section, file });
    }
    if (prepared.empty())
        return false;
    const auto number = (std::int32_t) plan.audioTracks.size() + 1;
    if (number > plan.audioTrackLimit)
    {
        notice (result, track.name, "Logic export: audio tracks beyond the limit of the template were left out");
        return false;
    }
    plan.audioTracks.push_back (&track);
    plan.audioTrackNames.push_back (logicTrackName (track.name));
    // Regions and files grow together, one pair per section, so equal positions in both lists
    // describe the same section. A file used twice appears twice.
    for (const auto& entry : prepared)
    {
        LogicAudioRegion region;
        region.trackNumber = number;
        region.start = entry.section->start;
        region.end = entry.section->end;
        region.sampleStart = entry.section->sampleStart;
        region.sampleEnd = entry.section->sampleEnd;
        region.fileName = entry.file.fileName;
        region.container = entry.file.container;
        region.sampleRate = (std::int32_t) entry.file.sampleRate;
        region.channels = (std::int32_t) entry.file.channels;
        region.bitsPerSample = (std::int32_t) entry.file.bitsPerSample;
        region.lengthInSamples = entry.file.lengthInSamples;
        region.fileSize = entry.file.fileSize;
        // Muted audio is kept as a muted region, unlike muted notes, which are left out.
        region.muted = entry.section->disabled || track.muted;
        plan.audioRegions.push_back (std::move (region));
        plan.audioFiles.push_back (entry.file);
    }
    return true;
}

// Reports tracks with content or children whose output is neither their parent group, the fixed
// main track id nor a channel with the master role. An empty destination is passed over.
void reportLogicOutputOmissions (const ExportTimeline& timeline, const std::vector<std::int32_t>& parents,
                                 LogicExportResult& result)
{
    for (std::size_t i = 0; i < timeline.tracks.size(); ++i)
    {
        const auto& track = timeline.tracks[i];
        const auto& output = track.destination;
        if (output.empty() || (track.notes.empty() && track.audioSections.empty() && ! isGroup (parents, i)))
            continue;
        const auto parent = i < parents.size() ? parents[i] : -1;
        if (parent >= 0 && timeline.tracks[(std::size_t) parent].id == output)
            continue;
        if (output == "als_main_track")
            continue;
        bool master = false;
        for (const auto& channel : timeline.channels)
            master = master || (channel.id == output && channel.role == std::optional<std::string> ("master"));
        if (! master)
            notice (result, track.name, "Logic export: the output of a track is not written");
    }
}

// Walks the tracks in timeline order, so a group's stack row comes before the rows of its
// children.
LogicExportPlan planLogicExport (const ExportTimeline& timeline, std::int32_t audioTrackLimit,
                                 std::int32_t instrumentTrackLimit, juce::AudioFormatManager& formats,
                                 LogicExportResult& result)
{
    LogicExportPlan plan;
    plan.audioTrackLimit = audioTrackLimit;
    plan.instrumentTrackLimit = instrumentTrackLimit;
    const auto tree = buildExportTrackTree (timeline.tracks);
    for (const auto group : tree.brokenGroups)
        notice (result, timeline.tracks[(std::size_t) group].name,
                "Group track was written without grouping because its children are not contiguous");
    for (std::size_t i = 0; i < timeline.tracks.size(); ++i)
    {
        const auto& track = timeline.tracks[i];
        const auto rowsBefore = plan.trackRows.size();
        std::int32_t depth = 0;
        // Counts the ancestors. The cap on depth ends the walk even if the parents formed a loop.
        for (auto parent = tree.parent[i]; parent >= 0 && depth <= (std::int32_t) timeline.tracks.size();
             parent = tree.parent[(std::size_t) parent])
            ++depth;
        auto rowDepth = depth;
        const bool group = i < tree.contiguousGroup.size() && tree.contiguousGroup[i];
        // Such a group already has its own notice from above, so it must not get a second one for
        // being empty.
        const bool brokenGroup = std::find (tree.brokenGroups.begin(), tree.brokenGroups.end(), (std::int32_t) i)
                                 != tree.brokenGroups.end();
        if (group)
        {
            // Volume 1.0 and pan 0.5 count as neutral, as does an unset value, and give no notice.
            if ((track.volume && std::abs (*track.volume - 1.0) > 1e-6) || (track.pan && std::abs (*track.pan - 0.5) > 1e-6))
                notice (result, track.name, "Logic export: the volume and pan of a group are not written");
            addLogicTrackRow (plan, LogicRowKind::stack, 0, depth, logicTrackName (track.name));
            plan.stackTracks.push_back (&track);
            // The group's own notes and audio sit beside its children: a group at depth 1 gets its
            // stack row at 1 and its content at 2.
            rowDepth = depth + 1;
        }
        if (! track.notes.empty())
        {
            if (addLogicInstrumentTrack (plan, track, i, result))
                addLogicTrackRow (plan, LogicRowKind::instrument, (std::int32_t) plan.instrumentTracks.size(), rowDepth);
        }
        else if (track.audioSections.empty() && ! group && ! brokenGroup)
        {
            // The package plays into Logic's own output, and holds no return tracks.
            notice (result, track.name,
                    track.role == "master"   ? "Logic export: the master track is not written; the tracks play into Logic's output"
                    : track.role == "effect" ? "Logic export: return tracks are not written"
                                             : "Logic export: tracks without notes or audio were left out");
        }
        // Independent of the notes above: a track with both notes and audio gets two rows.
        if (addLogicAudioTrack (plan, track, formats, result))
            addLogicTrackRow (plan, LogicRowKind::audio, (std::int32_t) plan.audioTracks.size(), rowDepth);
        // Counts the timeline track once, however many rows it produced.
        if (plan.trackRows.size() > rowsBefore)
            ++result.tracksWritten;
    }
    reportLogicOutputOmissions (timeline, tree.parent, result);
    return plan;
}

} // namespace sarnik
