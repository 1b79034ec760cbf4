/*
 * Turns the timeline's notes into FL Studio patterns and places them, with audio, on playlist
 * tracks. FlpNoteWriter first gathers each track's notes into clips of packed 24-byte records with
 * positions relative to the clip. writeFlPatternsAndPlaylist then takes those clips, makes one
 * pattern for equal ones, has mapFlPlaylistTracks number the playlist tracks, and writes an
 * 80-byte item per clip. The result's note count is raised in the first step and lowered in the
 * second for clips that are dropped, so the two must run in that order on one result.
 */
#include "Core/Export/ExportTempoMap.h"
#include "Core/Export/FlStudio/FlWriter.h"
#include "Core/Plugins/PresetFiles.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <cmath>
#include <map>

namespace sarnik
{
namespace
{
constexpr std::int32_t flPlaylistTrackCount = 500;
const char* const trackIndexReason = "Track index cannot be represented in FL Studio";
const char* const invalidNote = "Note has an invalid position or length";
const char* const noteTiming = "Note timing cannot be represented in FL Studio";

void omit (ExportOmissions& omissions, std::string item, const char* reason)
{
    omissions.push_back ({std::move (item), reason, {}});
}

/** A 24-byte note record, written as whole words: the records are most of every file's bytes. */
void putNoteRecord (std::uint8_t* record, std::uint32_t position, std::int32_t channel, std::uint32_t length,
                    std::int32_t key, std::int32_t velocity)
{
    const auto put = [] (std::uint8_t* to, std::uint64_t value, int width)
    {
        // On a little-endian machine the value already lies in memory in the record's byte order,
        // so it can be copied whole.
        if constexpr (std::endian::native == std::endian::little)
            std::memcpy (to, &value, (std::size_t)width);
        else
            for (int i = 0; i < width; ++i)
                to[i] = (std::uint8_t) (value >> (8 * i));
    };
    // Bytes 0 to 3 hold the position, 4 and 5 the fixed 0x4000, 6 and 7 the channel. The masks
    // keep a wide or negative value from spilling into its neighbours.
    put (record, (std::uint64_t)position | (std::uint64_t)0x4000 << 32 | (std::uint64_t) ((std::uint32_t)channel & 0xFFFF) << 48, 8);
    put (record + 8, (std::uint64_t)length | (std::uint64_t) ((std::uint32_t)key & 0xFFFF) << 32, 8);
    // The fixed word has a zero byte at bits 40 to 47, so the velocity can be merged in with an
    // or; it becomes byte 21 of the record.
    put (record + 16, 0x8080004000400078ull | (std::uint64_t) ((std::uint32_t)velocity & 0xFF) << 40, 8);
}

/** The common head of both item forms: position, 0x5000, the index, length, track, and the fixed bytes. */
FlBytes itemHead (std::uint32_t position, std::uint16_t index, std::uint32_t length, std::int32_t playlistTrack,
                  bool muted)
{
    FlBytes item;
    item.reserve (80);
    appendU32LE (item, position);
    appendU16LE (item, 0x5000);
    appendU16LE (item, index);
    appendU32LE (item, length);
    // Playlist tracks are stored counting down: track 0 is written as 499 and track 499 as 0.
    appendU16LE (item, (std::uint16_t) (499 - playlistTrack));
    appendU16LE (item, 0);
    item.insert (item.end(), {0x78, 0x00, 0x40, (std::uint8_t) (muted ? 0x20 : 0x00), 0x40, 0x64, 0x80, 0x80});
    return item;
}

// Completes an item to exactly 80 bytes. The head and the two words after it fill bytes 0 to 31,
// so the id always lands at byte 32, where renumberFlPlaylistItems looks for it. Each resize pads
// with zeros up to the next fixed offset: 52, 64 and 80.
void finishItem (FlBytes& item, std::int32_t itemId, bool audio)
{
    appendU32LE (item, (std::uint32_t)itemId);
    item.resize (52, 0);
    // Only audio items have this value; in a pattern item the same four bytes stay zero.
    if (audio)
        appendF32LE (item, 1.0f);
    item.resize (64, 0);
    appendF64LE (item, 1.0);
    item.resize (80, 0);
}
} // namespace

// Only reports where the grouping differs from the timeline's; it changes neither the tracks nor
// the tree.
void groupFlTracks (const ExportTimeline& timeline, const ExportTrackTree& tree, ExportOmissions& omissions)
{
    const auto name = [&] (std::int32_t index) { return timeline.tracks[(std::size_t)index].name; };
    for (const auto index : tree.unresolvedParents)
        omit (omissions, name (index), "Track was not grouped because its parent is missing or invalid");
    for (const auto index : tree.brokenGroups)
        omit (omissions, name (index), "Group track was written without grouping because its children are not contiguous");
    for (std::size_t i = 0; i < timeline.tracks.size(); ++i)
        if (tree.contiguousGroup[i] && tree.parent[i] >= 0)
            omit (omissions, timeline.tracks[i].name, "Nested group was flattened into its top group");
}

// Numbers the playlist tracks in timeline order. A track gets one if it is used, or if it is a
// contiguous top-level group with used content somewhere below it. With group 0 holding tracks 1
// and 2, of which only 2 is used, the group gets playlist track 0, track 2 gets 1, and track 1
// keeps -1.
FlPlaylistTracks mapFlPlaylistTracks (const ExportTimeline& timeline, const std::set<std::int32_t>& usedTracks,
                                      ExportOmissions& omissions)
{
    const auto tree = buildExportTrackTree (timeline.tracks);
    groupFlTracks (timeline, tree, omissions);
    const auto count = timeline.tracks.size();

    std::vector<bool> topWithContent (count, false);
    for (const auto used : usedTracks)
    {
        if (used < 0 || (std::size_t)used >= count)
            continue;
        // Content counts for the outermost group, since nested groups are flattened into it.
        auto top = used;
        // The tree has no circles; the bound only keeps a broken one finite.
        for (std::size_t step = 0; step < count && tree.parent[(std::size_t)top] >= 0; ++step)
            top = tree.parent[(std::size_t)top];
        topWithContent[(std::size_t)top] = true;
    }

    FlPlaylistTracks result;
    result.playlistTrack.assign (count, -1);
    for (std::size_t i = 0; i < count; ++i)
    {
        const bool hasParent = tree.parent[i] >= 0;
        const bool used = usedTracks.count ((std::int32_t)i) != 0;
        if (! used && ! (tree.contiguousGroup[i] && ! hasParent && topWithContent[i]))
            continue;
        // Tracks past the limit keep -1, and the callers must check for that before placing an
        // item.
        if ((std::int32_t)result.names.size() >= flPlaylistTrackCount)
            continue;
        // playlistTrack is indexed by timeline track, while names and grouped are indexed by
        // playlist track, so their common size is the next free number.
        result.playlistTrack[i] = (std::int32_t)result.names.size();
        result.names.push_back (timeline.tracks[i].name);
        result.grouped.push_back (hasParent);
    }
    return result;
}

// Reports the tracks that left no trace in the project. It needs the finished playlist mapping,
// and in heldTracks the tracks that are kept by other means.
void omitUnwrittenFlTracks (const ExportTimeline& timeline, const FlPlaylistTracks& playlist,
                            const std::set<std::int32_t>& heldTracks, ExportOmissions& omissions)
{
    const auto tree = buildExportTrackTree (timeline.tracks);
    for (std::size_t i = 0; i < timeline.tracks.size(); ++i)
    {
        const auto& track = timeline.tracks[i];
        const bool onPlaylist = i < playlist.playlistTrack.size() && playlist.playlistTrack[i] >= 0;
        // A channel or a mixer track holds its name and levels; Live's main track gives FL Studio's
        // master its levels; a nested group is named as flattened; notes beyond the playlist are named
        // as such.
        if (onPlaylist || heldTracks.count ((std::int32_t) i) != 0 || track.id == "als_main_track"
            || (tree.contiguousGroup[i] && tree.parent[i] >= 0)
            || (i >= (std::size_t) flPlaylistTrackCount && ! track.notes.empty()))
            continue;
        omit (omissions, track.name,
              track.role == "effect" ? "FL Studio export: return tracks are not written"
                                     : "FL Studio export: tracks without notes or audio were left out");
    }
}

// Builds the clips of each track: one per section with usable timing, and one more for notes
// outside any section. A note that fails a check is reported by its number, counted from 1, and
// skipped, while the rest of its track goes on. Only clips that received a note are returned.
std::vector<FlNoteClip> FlpNoteWriter (const ExportTimeline& timeline, std::int32_t ppq,
                                       const std::vector<FlInstrumentChannel>& channels, FlWriteResult& result)
{
    std::vector<FlNoteClip> out;
    std::uint64_t lengthened = 0;
    auto& omissions = result.omissions;
    // The channels of each track in list order, so that a note looks only at its own.
    std::vector<std::vector<const FlInstrumentChannel*>> channelsOfTrack (timeline.tracks.size());
    for (const auto& channel : channels)
        if (channel.trackIndex >= 0 && (std::size_t)channel.trackIndex < channelsOfTrack.size())
            channelsOfTrack[(std::size_t)channel.trackIndex].push_back (&channel);
    for (std::size_t t = 0; t < timeline.tracks.size(); ++t)
    {
        const auto& track = timeline.tracks[t];
        const auto trackIndex = (std::int32_t)t;
        if (t >= (std::size_t)flPlaylistTrackCount)
        {
            if (! track.notes.empty())
                omit (omissions, track.name, trackIndexReason);
            continue;
        }
        if (! track.curveEvents.empty())
            omit (omissions, track.name,
                  "Controller moves (CC and pitch bend) are not written to FL Studio projects yet");

        const auto sectionCount = track.midiSections.size();
        std::vector<FlNoteClip> clips;
        for (std::size_t k = 0; k < track.midiSections.size(); ++k)
        {
            const auto& section = track.midiSections[k];
            const auto start = beatsToFlTicks (section.start, ppq);
            if (! start.has_value())
            {
                // The section then has no entry in clipOfSection, so its notes are reported one by
                // one below.
                omit (omissions, track.name + " clip " + std::to_string (k + 1),
                      "MIDI section timing cannot be represented in FL Studio");
                continue;
            }
            FlNoteClip clip;
            clip.trackIndex = trackIndex;
            clip.sectionIndex = (std::int32_t)k;
            clip.startTick = *start;
            // Without a usable end, the length is left to grow with the notes and is later rounded
            // up to whole bars.
            if (std::isfinite (section.end) && section.end > section.start)
                if (const auto length = beatsToFlTicks (section.end - section.start, ppq); length.has_value() && *length > 0)
                {
                    clip.length = *length;
                    clip.explicitLength = true;
                }
            clip.muted = track.muted;
            clip.name = section.name;
            clip.colour = section.color;
            clips.push_back (std::move (clip));
        }

        // The clip of each section index (the last place for the notes without one).
        std::vector<std::int32_t> clipOfSection (sectionCount + 1, -1);
        for (std::size_t c = 0; c < clips.size(); ++c)
            clipOfSection[(std::size_t)clips[c].sectionIndex] = (std::int32_t)c;
        const auto clipIndexOf = [&] (std::int32_t section)
        {
            // The notes without a section get a clip of the track's own, after the sections' clips.
            if (section == -1)
            {
                if (clipOfSection.back() < 0)
                {
                    FlNoteClip clip;
                    clip.trackIndex = trackIndex;
                    clip.muted = track.muted;
                    clip.name = track.name;
                    clip.colour = track.color;
                    clipOfSection.back() = (std::int32_t)clips.size();
                    clips.push_back (std::move (clip));
                }
                return clipOfSection.back();
            }
            return section >= 0 && (std::size_t)section < track.midiSections.size() ? clipOfSection[(std::size_t)section]
                                                                                     : -1;
        };
        // Counted here and added once: the record stores below may alias the result.
        std::uint32_t written = 0;
        const auto& trackChannels = channelsOfTrack[t];
        for (std::size_t n = 0; n < track.notes.size(); ++n)
        {
            const auto& note = track.notes[n];
            const auto item = [&] { return track.name + " note " + std::to_string (n + 1); };
            const auto clipIndex = clipIndexOf (note.section);
            // Looked up only after clipIndexOf, which may append a clip and so move the others;
            // the pointer is not kept for the next note.
            FlNoteClip* clip = clipIndex >= 0 ? &clips[(std::size_t)clipIndex] : nullptr;
            if (clip == nullptr)
            {
                omit (omissions, item(), "MIDI section index cannot be represented in FL Studio");
                continue;
            }
            const double sectionStart = note.section >= 0 ? track.midiSections[(std::size_t)note.section].start : 0.0;
            if (! std::isfinite (note.start) || ! std::isfinite (note.start - sectionStart)
                || ! std::isfinite (note.length) || note.start < sectionStart || note.length <= 0.0)
            {
                omit (omissions, item(), invalidNote);
                continue;
            }
            if (note.key < 0 || note.key > 127)
            {
                omit (omissions, item(), "Note pitch is outside 0..127");
                continue;
            }
            if (note.velocity < 0 || note.velocity > 127)
            {
                omit (omissions, item(), "Note velocity is outside 0..127");
                continue;
            }
            const auto startTick = beatsToFlTicks (note.start, ppq);
            auto length = beatsToFlTicks (note.length, ppq);
            // The tick comparison protects the unsigned subtraction below from wrapping.
            if (! startTick.has_value() || *startTick < clip->startTick || ! length.has_value())
            {
                omit (omissions, item(), noteTiming);
                continue;
            }
            const auto position = *startTick - clip->startTick;
            // A note of positive length can still come out as zero ticks, so it is stretched to
            // one tick instead of being lost.
            if (*length == 0)
            {
                length = 1;
                ++lengthened;
            }
            // Added up in 64 bits, so that a note ending past the 32-bit range is caught before
            // the sums below are made.
            if ((std::uint64_t)position + *length > 4294967295ull)
            {
                omit (omissions, item(), noteTiming);
                continue;
            }
            if (! clip->explicitLength)
                clip->length = std::max (clip->length, position + *length);
            else if (clip->length <= position && (std::uint64_t)position <= (std::uint64_t)clip->length + 1)
                clip->length = position + 1;

            // The first match wins, so a channel without a key restriction takes every note that
            // reaches it, and restricted channels after it get none.
            const FlInstrumentChannel* channel = nullptr;
            for (const auto* candidate : trackChannels)
                if (! candidate->keyRestricted || candidate->key == note.key)
                {
                    channel = candidate;
                    break;
                }
            if (channel == nullptr)
            {
                omit (omissions, item(), "No FL Studio instrument channel is available");
                continue;
            }
            // One sweep over the notes: a pass that counted them first read them all twice.
            auto& records = clip->notes;
            const auto at = records.size();
            // Grows by one record, which is why the size of notes divided by 24 is the note count
            // later on.
            records.resize (at + 24);
            putNoteRecord (records.data() + at, position, channel->channelNumber, *length, note.key, note.velocity);
            clip->muted = clip->muted || note.disabled;
            ++written;
        }
        result.notesWritten += written;
        for (auto& clip : clips)
            if (! clip.notes.empty())
                out.push_back (std::move (clip));
    }
    if (lengthened > 0)
        result.notices.push_back (lengthened == 1 ? "1 very short note was lengthened to one FL Studio tick"
                                                  : std::to_string (lengthened)
                                                        + " very short notes were lengthened to one FL Studio tick");
    return out;
}

// A pattern item is told apart by its index, 0x5000 plus the pattern number. Numbers run from 1 to
// 999, so the sum fits in 16 bits. The two full words take the place of an audio item's sample
// range.
FlBytes makeFlPatternPlaylistItem (std::uint32_t position, std::uint32_t length, std::int32_t pattern,
                                   std::int32_t playlistTrack, std::int32_t itemId, bool muted)
{
    auto item = itemHead (position, (std::uint16_t) (0x5000 + pattern), length, playlistTrack, muted);
    appendU32LE (item, 0xFFFFFFFF);
    appendU32LE (item, 0xFFFFFFFF);
    finishItem (item, itemId, false);
    return item;
}

// The index is the audio channel's number as it is, and the sample range fills bytes 24 to 31.
FlBytes makeFlAudioPlaylistItem (const FlAudioItem& audio, std::int32_t playlistTrack)
{
    auto item = itemHead (audio.start, (std::uint16_t)audio.channelNumber, audio.length, playlistTrack, audio.muted);
    appendF32LE (item, audio.sampleStart);
    appendF32LE (item, audio.sampleEnd);
    finishItem (item, audio.itemId, true);
    return item;
}

// Gives whole items consecutive ids from firstId: with firstId 5 and 160 bytes, 5 goes to byte 32
// and 6 to byte 112. A rest shorter than 80 bytes is left alone.
void renumberFlPlaylistItems (FlBytes& items, std::uint32_t firstId)
{
    auto id = firstId;
    for (std::size_t at = 0; at + 80 <= items.size(); at += 80, ++id)
        for (int i = 0; i < 4; ++i)
            items[at + 32 + (std::size_t)i] = (std::uint8_t) (id >> (8 * i));
}

// Takes the clips by value because the note bytes are moved out of them into the pattern events.
// Tracks with audio items are passed in so that they get playlist tracks in the same numbering.
// ticksPerBar must not be zero, as it is used as a divisor.
FlPatternsAndPlaylist writeFlPatternsAndPlaylist (const ExportTimeline& timeline, std::vector<FlNoteClip> clips,
                                                  const std::vector<std::int32_t>& audioItemTracks,
                                                  std::uint64_t ticksPerBar, FlWriteResult& result)
{
    struct Pattern
    {
        std::int32_t trackIndex;
        std::uint32_t length;
        std::uint32_t colour;
        /** The pattern's 0xE0 event in the note events: its notes. */
        std::size_t noteEvent;
        std::int32_t number;
    };
    FlPatternsAndPlaylist out;
    std::vector<Pattern> patterns;
    // Patterns of a track by length, so that a search looks only at its likes.
    std::map<std::pair<std::int32_t, std::uint32_t>, std::vector<std::size_t>> byTrackAndLength;
    // Pattern numbers start at 1, so 0 marks a clip that was dropped and gets no item.
    std::vector<std::int32_t> numberOfClip (clips.size(), 0);
    std::vector<std::uint32_t> lengthOfClip (clips.size(), 0);
    // Counted before a new pattern takes over its clip's note bytes.
    std::vector<std::uint32_t> notesOfClip;
    notesOfClip.reserve (clips.size());
    for (const auto& clip : clips)
        notesOfClip.push_back ((std::uint32_t) (clip.notes.size() / 24));
    std::size_t current = 0;
    const auto noteCount = [&] (const FlNoteClip&) { return notesOfClip[current]; };
    // The notes were already counted by FlpNoteWriter, so a dropped clip takes its share back; the
    // minimum keeps the unsigned count from wrapping below zero.
    const auto lowerNotes = [&result] (std::uint32_t by) { result.notesWritten -= std::min (result.notesWritten, by); };
    const auto& tracks = timeline.tracks;

    for (std::size_t c = 0; c < clips.size(); ++c)
    {
        current = c;
        auto& clip = clips[c];
        const auto& track = tracks[(std::size_t)clip.trackIndex];
        std::uint64_t length = clip.length;
        // Rounds up to whole bars: with 384 ticks per bar, 100 becomes 384, 384 stays, and 385
        // becomes 768. A result beyond 32 bits is set to 0, which the next test rejects.
        if (! clip.explicitLength)
        {
            const auto padded = length + ticksPerBar - 1;
            length = padded - padded % ticksPerBar;
            if (length > 4294967295ull)
                length = 0;
        }
        if (length == 0 || clip.startTick + length > 4294967295ull)
        {
            omit (result.omissions, track.name, "Track is too long for FL Studio");
            lowerNotes (noteCount (clip));
            continue;
        }
        std::uint32_t colour = 0x00565148;
        // The track's colour is only tried when the clip's own text does not parse.
        if (! parseFlColourText (clip.colour, colour))
            parseFlColourText (track.color, colour);

        auto& likes = byTrackAndLength[{clip.trackIndex, (std::uint32_t)length}];
        std::int32_t number = 0;
        // Note positions are relative to the clip, so a repeated clip has identical bytes wherever
        // it starts. The comparison uses the pattern's event because the first clip's notes were
        // moved there. Names are not compared: a shared pattern keeps the name of the clip that
        // made it.
        for (const auto index : likes)
            if (patterns[index].colour == colour && out.noteEvents[patterns[index].noteEvent].payload == clip.notes)
            {
                number = patterns[index].number;
                break;
            }
        if (number == 0)
        {
            if (patterns.size() >= 999)
            {
                omit (result.omissions, clip.name.empty() ? track.name : clip.name, "Too many patterns for FL Studio");
                lowerNotes (noteCount (clip));
                continue;
            }
            number = (std::int32_t)patterns.size() + 1;
            likes.push_back (patterns.size());
            out.noteEvents.push_back (makeFlValueEvent (0x41, (std::uint32_t)number));
            // The size is read between the two insertions, so it is the index of the 0xE0 event
            // added next: 1 for the first pattern, 3 for the second.
            patterns.push_back ({clip.trackIndex, (std::uint32_t)length, colour, out.noteEvents.size(), number});
            // From here on the clip's notes are gone, so its count must come from notesOfClip.
            out.noteEvents.push_back (makeFlDataEvent (0xE0, std::move (clip.notes)));
            out.patternEvents.push_back (makeFlValueEvent (0x41, (std::uint32_t)number));
            out.patternEvents.push_back (makeFlDataEvent (0xC1, flUtf16Text (clip.name.empty() ? track.name : clip.name)));
            out.patternEvents.push_back (makeFlValueEvent (0x96, colour));
            out.patternEvents.push_back (makeFlValueEvent (0x9D, 0xFFFFFFFF));
            out.patternEvents.push_back (makeFlValueEvent (0x9E, 0xFFFFFFFF));
            out.patternEvents.push_back (makeFlValueEvent (0xA4, 0));
        }
        numberOfClip[c] = number;
        lengthOfClip[c] = (std::uint32_t)length;
    }

    // Playlist tracks can only be numbered once it is known which clips survived; a track whose
    // clips were all dropped counts only if it has audio.
    std::set<std::int32_t> used;
    for (std::size_t c = 0; c < clips.size(); ++c)
        if (numberOfClip[c] != 0)
            used.insert (clips[c].trackIndex);
    for (const auto track : audioItemTracks)
        if (track >= 0 && (std::size_t)track < tracks.size())
            used.insert (track);
    out.playlistTracks = mapFlPlaylistTracks (timeline, used, result.omissions);

    std::int32_t itemId = 1;
    for (std::size_t c = 0; c < clips.size(); ++c)
    {
        if (numberOfClip[c] == 0)
            continue;
        const auto& clip = clips[c];
        const auto playlistTrack = out.playlistTracks.playlistTrack[(std::size_t)clip.trackIndex];
        if (playlistTrack < 0)
        {
            omit (result.omissions, tracks[(std::size_t)clip.trackIndex].name, trackIndexReason);
            // noteCount reads through current, which still holds the last clip of the first loop,
            // so it has to be set here first.
            current = c;
            lowerNotes (noteCount (clip));
            continue;
        }
        // The id is raised only for items that are written, so the pattern items are numbered from
        // 1 without gaps.
        const auto item = makeFlPatternPlaylistItem (clip.startTick, lengthOfClip[c], numberOfClip[c], playlistTrack,
                                                     itemId++, clip.muted);
        out.patternItems.insert (out.patternItems.end(), item.begin(), item.end());
    }
    return out;
}

} // namespace sarnik
