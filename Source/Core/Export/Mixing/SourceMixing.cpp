/*
 * Carries mixer facts read again from the source project into the timeline being exported. The
 * source bytes go to the reader for their format, and the resulting tracks are matched to timeline
 * tracks by key and the clip gains to audio sections by track and time. What finds no place is
 * added to the timeline's omissions, and a source that could not be read becomes a notice. Ableton
 * sets take a path of their own, where one loaded document serves both plugin states and mixing.
 */
#include "Core/Export/Mixing/SourceMixing.h"

#include "Core/Export/ExportTimelineBuild.h"
#include "Core/Export/PluginStates/AbletonPluginStates.h"
#include "Core/Export/PluginStates/PluginStateTakers.h"
#include "Core/Export/PluginStates/TransferPluginStates.h"
#include "Core/Readers/Ableton/AbletonFile.h"

#include <juce_core/juce_core.h>

#include <map>
#include <utility>

namespace sarnik
{
namespace
{
// The reader's key of a Live set's main track, which is the set's main output.
constexpr const char* liveMainTrackKey = "als_main_track";

std::string translated (const char* text)
{
    return juce::translate (text).toStdString();
}

// The first track with this id, or null. The pointer goes into the timeline's own list, so adding
// a track there can invalidate it.
ExportTrack* trackOf (ExportTimeline& timeline, const std::string& key)
{
    for (auto& track : timeline.tracks)
        if (track.id == key)
            return &track;
    return nullptr;
}

bool hasMasterTrack (const ExportTimeline& timeline)
{
    for (const auto& track : timeline.tracks)
        if (track.role == "master")
            return true;
    return false;
}

// Merges one mixer entry into its track. Sends and automation replace what the track had, mute and
// solo do so only when stated, and role, volume and pan only fill what is still unset.
void applyTrack (const SourceTrackMixing& entry, ExportTimeline& timeline)
{
    auto* track = trackOf (timeline, entry.key);
    // A track is made only for a main output, and only when the target has a master that no track
    // fills yet. A second master entry with another key therefore goes to the omissions below.
    if (track == nullptr && entry.role == "master" && timeline.targetHasMaster && ! hasMasterTrack (timeline))
    {
        // The library holds no track for this main output; the target's master takes its mixer lanes.
        ExportTrack master;
        master.name = entry.name.empty() ? entry.key : entry.name;
        master.id = entry.key;
        master.contentType = "audio";
        timeline.tracks.push_back (std::move (master));
        // Taken after the push, which may have moved the list. The new track's role, sends and
        // levels are filled in by the common code further down.
        track = &timeline.tracks.back();
    }
    if (track == nullptr)
    {
        // A mixer channel without a track keeps only what the library holds of it.
        const auto& item = entry.name.empty() ? entry.key : entry.name;
        for (const auto& send : entry.sends)
            timeline.omissions.push_back (
                {exportSendItem (timeline, item, send), translated ("Send of a mixer channel was not exported"), {}});
        // One omission for each automation lane, under the same item name.
        for (std::size_t i = 0; i < entry.automation.size(); ++i)
            timeline.omissions.push_back ({item, translated ("Automation of a mixer channel was not exported"), {}});
        // A main output the target has no place for plays at its own volume and pan no more, and sounds if it was muted.
        if (entry.role == "master" && ((entry.volume && *entry.volume != 1.0) || (entry.pan && *entry.pan != 0.5)))
            timeline.omissions.push_back ({item, translated ("Mixer channel was not exported"), {}});
        if (entry.role == "master" && entry.muted.value_or (false))
            timeline.omissions.push_back ({item, translated ("Mute was not exported"), {}});
        if (entry.role == "master" && entry.soloed.value_or (false))
            timeline.omissions.push_back ({item, translated ("Solo was not exported"), {}});
        return;
    }
    // A role the track already has is kept, such as the master role given to a Live set's main
    // track before this runs.
    if (track->role.empty())
        track->role = entry.role;
    if (entry.muted)
        track->muted = *entry.muted;
    if (entry.soloed)
        track->soloed = *entry.soloed;
    track->sends = entry.sends;
    track->automation = entry.automation;
    if (! track->volume)
        track->volume = entry.volume;
    if (! track->pan)
        track->pan = entry.pan;
}

/** Per clip index, the clip facts of the same track and time, taken in clip order. */
std::map<std::size_t, const SourceClipMixing*> clipFacts (const Project& project, const SourceMixing& mixing)
{
    // Track key and time as text. Times match only when written the same way, so a reader has to
    // format them as the project's clips do.
    std::map<std::pair<std::string, std::string>, std::vector<const SourceClipMixing*>> byPlace;
    for (const auto& clip : mixing.clips)
        byPlace[{clip.trackKey, clip.time}].push_back (&clip);
    // How many facts each place has given out. With two clips at one place the first takes the
    // first fact and the second the next; a clip beyond the facts there gets none.
    std::map<std::pair<std::string, std::string>, std::size_t> taken;
    // Points into the mixing's clips, so the mixing must outlive this map.
    std::map<std::size_t, const SourceClipMixing*> facts;
    for (std::size_t i = 0; i < project.clips.size(); ++i)
    {
        const auto& clip = project.clips[i];
        // Only clips placed in the arrangement with a known time can be matched.
        if (clip.placement != ClipPlacement::arrangement || ! clip.time)
            continue;
        const std::pair<std::string, std::string> place {clip.track, *clip.time};
        const auto found = byPlace.find (place);
        if (found == byPlace.end())
            continue;
        auto& next = taken[place];
        if (next < found->second.size())
            facts.emplace (i, found->second[next++]);
    }
    return facts;
}
/** Applies the facts read, or notes that the source could not be read again. */
void takeMixingForExport (const Project& project, ExportTimeline& timeline, const std::optional<SourceMixing>& mixing)
{
    // Done before the entries are applied, so that hasMasterTrack finds this track and no second
    // master is made.
    if (project.sourceFormat == "ableton")
        if (auto* main = trackOf (timeline, liveMainTrackKey))
            main->role = "master";
    if (mixing)
        applySourceMixing (project, *mixing, timeline);
    else
        timeline.notices.push_back (
            translated ("Source project changed or is unavailable; returns, sends, automation and clip gains were omitted"));
}
} // namespace

bool formatHasSourceMixing (const std::string& sourceFormat)
{
    return sourceFormat == "ableton" || sourceFormat == "dawproject" || sourceFormat == "reaper";
}

// Gives none for a format without a mixing reader, and also when the callback below is not run,
// which the caller reports as an unavailable source.
std::optional<SourceMixing> readSourceMixing (const Project& project)
{
    const auto& format = project.sourceFormat;
    if (! formatHasSourceMixing (format))
        return std::nullopt;
    std::optional<SourceMixing> mixing;
    readUnchangedSource (project,
                         [&] (const std::uint8_t* bytes, std::size_t size)
                         {
                             // The last branch can only be REAPER, because formatHasSourceMixing
                             // has turned away the other formats; a format added there needs its
                             // own branch here.
                             mixing = format == "ableton"      ? abletonSourceMixing (bytes, size)
                                      : format == "dawproject" ? dawprojectSourceMixing (bytes, size)
                                                               : reaperSourceMixing (bytes, size);
                         });
    return mixing;
}

// Applies the tracks, then the clip facts, then appends the omissions gathered while reading. The
// sections are visited last so that the track list no longer grows during the walk.
void applySourceMixing (const Project& project, const SourceMixing& mixing, ExportTimeline& timeline)
{
    for (const auto& entry : mixing.tracks)
        applyTrack (entry, timeline);

    const auto facts = clipFacts (project, mixing);
    for (auto& track : timeline.tracks)
        for (auto& section : track.audioSections)
        {
            // A negative index means the section has no project clip; the check also keeps the
            // cast below from wrapping to a huge index.
            if (section.clip < 0)
                continue;
            const auto found = facts.find ((std::size_t) section.clip);
            if (found == facts.end())
                continue;
            // Gain and pan are replaced together, so a fact with no readable value clears what the
            // section had.
            section.gain = found->second->gain;
            section.pan = found->second->pan;
        }
    timeline.omissions.insert (timeline.omissions.end(), mixing.omissions.begin(), mixing.omissions.end());
}

void transferMixingForExport (const Project& project, ExportTimeline& timeline)
{
    if (formatHasSourceMixing (project.sourceFormat))
        takeMixingForExport (project, timeline, readSourceMixing (project));
}

// Entry point for both plugin states and mixing. Other formats run the two transfers one after the
// other, while Ableton goes through facts gathered in a single read.
void transferSourceForExport (const Project& project, ExportTimeline& timeline)
{
    if (project.sourceFormat != "ableton")
    {
        transferPluginStatesForExport (project, timeline);
        transferMixingForExport (project, timeline);
        return;
    }
    transferAbletonSourceForExport (project, timeline, readAbletonSourceFacts (project));
}

AbletonSourceFacts readAbletonSourceFacts (const Project& project)
{
    // What the two units would each give for the same bytes, from one document.
    AbletonSourceFacts facts;
    readUnchangedSource (project,
                         [&] (const std::uint8_t* bytes, std::size_t size)
                         {
                             juce::String error;
                             std::vector<ImportFinding> findings;
                             bool oldFormat = false;
                             const auto root = loadAbletonSetDocument (bytes, size, error, findings, oldFormat);
                             // A set above the size limit gives no plugin records, but its mixing
                             // is still read. A document that does not load gives no records and
                             // an empty mixing.
                             facts.records = root && size <= maxProjectStateBytes ? abletonPluginStatesOf (*root)
                                                                                  : std::vector<PluginStateRecord> {};
                             facts.mixing = root ? abletonSourceMixingOf (*root) : SourceMixing {};
                         });
    return facts;
}

// Takes the facts by value so that the records can be moved on; the mixing is a separate member
// and is still whole for the second step.
void transferAbletonSourceForExport (const Project& project, ExportTimeline& timeline, AbletonSourceFacts facts)
{
    takePluginStatesForExport (project, timeline, std::move (facts.records));
    takeMixingForExport (project, timeline, facts.mixing);
}

} // namespace sarnik
