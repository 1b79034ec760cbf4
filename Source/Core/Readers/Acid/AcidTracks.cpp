/*
 * Turns one ACID track into Clip nodes, references to its audio files and counts of what was left
 * out. convertAcidTrack reads the track's header first and then walks its event lists: a 112-byte
 * event plays the file named in the header, a 144-byte event picks an entry of the media list by
 * index. Audio sources leave a reference beside their clip, while MIDI sources are looked up by
 * name in the pool and bring their notes along. The pool and the limits belong to the caller and
 * keep their state from one call to the next.
 */
#include "Core/Readers/Acid/AcidTracks.h"

#include "Core/Formats/NumberText.h"

#include <algorithm>
#include <cmath>

namespace sarnik
{
namespace
{
const std::string headerId = "49076c4d1623d21186b000c04f8edb8a";
const std::string timeFlagId = "5287535c45e3784f83b8551935b4c6f7";
const std::string mediaListId = "1d54047b1c0adc4faeb3d4935206611d";
const std::string mediaEntryId = "44030abfa7f8f44788cba63c7756ba9e";
const std::string eventListId = "4a076c4d1623d21186b000c04f8edb8a";
const std::string eventId = "6a208d162123d21186b000c04f8edb8a";

/** The position of the last value not above `index`, in a list of running counts. */
std::size_t slotOf (const std::vector<std::uint64_t>& before, std::uint64_t index)
{
    // The first value must not be above the index, or the subtraction wraps; the lists used here
    // start at 0. Among equal values the last one wins, which passes over slots that hold nothing:
    // {0, 0, 3} with index 2 gives slot 1.
    return (std::size_t) (std::upper_bound (before.begin(), before.end(), index) - before.begin()) - 1;
}

struct TrackHeader
{
    // While this is false the other fields still have their defaults, because both forms fill them
    // only after their texts have decoded.
    bool readable = false;
    std::string name;
    std::string trackFile;
    bool muted = false;
};

TrackHeader readHeader (const AcidProject& project, std::uint64_t track)
{
    TrackHeader header;
    for (const auto child : project.chunks[track].children)
    {
        const auto& chunk = project.chunks[child];
        if (chunk.isList || chunk.id != headerId)
            continue;
        const auto length = chunk.dataLength;
        // The first record with the header id decides. If it is too short, the header counts as
        // unreadable and no later record is tried.
        if (length < 56)
            return header;
        const auto* data = project.data (chunk);
        // The form is the record's own first word, not its length. Any value but 56 and 64 falls
        // through and leaves the header unreadable.
        const auto form = readU32LE (data, 0);
        if (form == 56)
        {
            const auto name = readAcidUtf16Text (data, length, 56, readU32LE (data, 28));
            if (! name)
                return header;
            header.name = *name;
            header.muted = (data[8] & 2) != 0;
            header.readable = true;
        }
        else if (form == 64 && length >= 64)
        {
            const std::uint64_t fileLength = readU32LE (data, 32);
            const auto file = readAcidUtf16Text (data, length, 64, fileLength);
            std::optional<std::string> name;
            // The name follows the file text, so its start has to be checked before it is used.
            // With a length of 100 and a file text of 20 bytes the name starts at 84; a file text
            // of 37 bytes would start it past the end and is refused. The subtraction cannot wrap,
            // since this branch needs at least 64 bytes.
            if (fileLength <= length - 64)
                name = readAcidUtf16Text (data, length, 64 + fileLength, readU32LE (data, 36));
            if (file && name)
            {
                header.trackFile = *file;
                header.name = *name;
                // This form leaves muted at false; the mute bit is read in the 56-byte form alone.
                header.readable = true;
            }
        }
        return header;
    }
    return header;
}

std::string tooMany (const char* what, std::size_t limit)
{
    return std::string ("Zu viele ") + what + ": mehr als " + std::to_string (limit);
}
} // namespace

std::optional<bool> readAcidTimeFlag (const AcidProject& project, std::uint64_t chunk)
{
    const auto& list = project.chunks[chunk];
    if (! list.isList || list.id != timeFlagId)
        return std::nullopt;
    for (const auto child : list.children)
    {
        const auto& record = project.chunks[child];
        if (! record.isList && record.id == timeFlagId && record.dataLength == 32)
            return (project.data (record)[8] & 1) != 0;
    }
    // None lets callers go on to the next chunk, whereas a stored false ends their search.
    return std::nullopt;
}

AcidMediaList::AcidMediaList (const AcidProject& p, std::uint64_t track) : project (p)
{
    roots = findAcidDescendants (project, track, mediaListId);
    rootsBefore.reserve (roots.size());
    for (const auto root : roots)
    {
        // Pushed before the root's own count is added: roots of 3 and 2 entries give 0 and 3, with
        // a total of 5.
        rootsBefore.push_back (total);
        total += countOf (root);
    }
}

std::uint64_t AcidMediaList::countOf (std::uint64_t list)
{
    // A nested list is reached through its parent and again as a root, so its count is kept and
    // the subtree is walked once.
    if (const auto known = counts.find (list); known != counts.end())
        return known->second;
    std::uint64_t count = 0;
    for (const auto child : project.chunks[list].children)
    {
        const auto& chunk = project.chunks[child];
        // Lists are entered whatever their id, but records count only with the media entry id.
        // before() has to apply the same rule, or at() would land on the wrong child.
        if (chunk.isList)
            count += countOf (child);
        else if (chunk.id == mediaEntryId)
            ++count;
    }
    counts.emplace (list, count);
    return count;
}

const std::vector<std::uint64_t>& AcidMediaList::before (std::uint64_t list)
{
    // The iterator is held while countOf runs. That works because countOf adds to counts and not
    // to childBefore.
    auto [at, made] = childBefore.try_emplace (list);
    if (made)
    {
        const auto& children = project.chunks[list].children;
        at->second.reserve (children.size());
        std::uint64_t running = 0;
        for (const auto child : children)
        {
            // Children made of an entry, a list of 3 entries, some other record and an entry give
            // 0, 1, 4, 4.
            at->second.push_back (running);
            const auto& chunk = project.chunks[child];
            running += chunk.isList ? countOf (child) : (chunk.id == mediaEntryId ? 1 : 0);
        }
    }
    return at->second;
}

AcidMediaEntry AcidMediaList::entryAt (std::uint64_t parent, std::size_t child)
{
    const auto& siblings = project.chunks[parent].children;
    const auto index = siblings[child];
    if (const auto known = decoded.find (index); known != decoded.end())
        return known->second;
    AcidMediaEntry entry;
    const auto& chunk = project.chunks[index];
    // A shorter record keeps kind 0, which convertAcidTrack counts as an unreadable clip.
    if (chunk.dataLength >= 36)
    {
        const auto* data = project.data (chunk);
        entry.kind = (std::int32_t) readU32LE (data, 8);
        entry.text = readAcidUtf16Text (data, chunk.dataLength, 36, readU32LE (data, 20)).value_or ("");
        // A time flag belongs to the entry it follows, so the search ends at the next entry. With
        // entry A, a flag list and entry B in that order, A gets the flag and B does not.
        for (auto next = child + 1; next < siblings.size(); ++next)
        {
            if (project.chunks[siblings[next]].id == mediaEntryId)
                break;
            if (const auto flag = readAcidTimeFlag (project, siblings[next]))
            {
                entry.timeFlag = flag;
                break;
            }
        }
    }
    decoded.emplace (index, entry);
    return entry;
}

std::optional<AcidMediaEntry> AcidMediaList::at (std::uint64_t index)
{
    if (index >= total)
        return std::nullopt;
    // With roots of 3 and 2 entries, index 4 falls into root 1 and leaves k = 1 inside it.
    const auto root = slotOf (rootsBefore, index);
    auto list = roots[root];
    auto k = index - rootsBefore[root];
    // Each step goes one level down; the tree is at most 64 levels deep.
    for (;;)
    {
        const auto& counted = before (list);
        const auto child = slotOf (counted, k);
        const auto chunk = project.chunks[list].children[child];
        // Since k is below the list's count, slotOf lands on a child that holds at least one
        // entry. A child that is no list is therefore a media entry.
        if (! project.chunks[chunk].isList)
            return entryAt (list, child);
        // Makes k relative to the nested list: with counts {0, 1, 4} and k = 2 the child is 1, and
        // k becomes 1 inside it.
        k -= counted[child];
        list = chunk;
    }
}

AcidMediaList readAcidMediaList (const AcidProject& project, std::uint64_t track)
{
    return AcidMediaList (project, track);
}

XmlNode makeAcidClip (std::string timeText, double durationBeats)
{
    // convertAcidTrack later rewrites the duration as attributes[1], so it has to stay second.
    return makeXmlNode ("Clip", { { "time", std::move (timeText) }, { "duration", formatAttributeNumber (durationBeats) } },
                        {});
}

AcidMidiPool::AcidMidiPool (const AcidProject& p) : project (p)
{
    for (const auto chunk : collectAcidMidiData (project))
        if (auto name = acidMidiDataName (project, chunk))
        {
            // A repeated name keeps its first chunk and only raises the count, by which find()
            // refuses names that are not unique.
            auto [at, made] = byName.try_emplace (std::move (*name), chunk, 0);
            ++at->second.second;
        }
}

std::optional<std::uint64_t> AcidMidiPool::find (const std::string& name) const
{
    const auto at = byName.find (name);
    if (at == byName.end() || at->second.second != 1)
        return std::nullopt;
    return at->second.first;
}

const AcidMidiResult& AcidMidiPool::converted (std::uint64_t chunk, const std::string& name)
{
    auto at = done.find (chunk);
    // The name matters on the first ask alone; later asks for the chunk get the stored result.
    // References handed out stay valid as more chunks are added, as unordered_map does not move
    // its elements.
    if (at == done.end())
        at = done.emplace (chunk, convertAcidMidiData (project, chunk, name)).first;
    return at->second;
}

AcidTrackResult convertAcidTrack (const AcidProject& project, std::uint64_t track, std::uint64_t laneIndex,
                                  const AcidTempoMap& tempo, AcidMidiPool& pool, AcidPartLimits& limits)
{
    AcidTrackResult result;
    const auto header = readHeader (project, track);
    if (header.readable)
    {
        result.name = header.name;
        result.muted = header.muted;
    }
    else
        result.headerUnreadable = 1;

    auto media = readAcidMediaList (project, track);
    std::optional<bool> trackTimeFlag;
    // The condition assigns and then asks whether a flag was found, not whether it is set, so a
    // stored false ends the loop too.
    for (const auto child : project.chunks[track].children)
        if ((trackTimeFlag = readAcidTimeFlag (project, child)))
            break;

    // Returns false and leaves the clips as they were once the limit is reached. Callers that
    // ignore the result rely on the failure text to stop the walk.
    const auto append = [&] (XmlNode clip) {
        if (limits.clipsMade >= limits.clips)
        {
            limits.failure = tooMany ("Clips", limits.clips);
            return false;
        }
        ++limits.clipsMade;
        result.clips.push_back (std::move (clip));
        return true;
    };

    for (const auto list : findAcidDescendants (project, track, eventListId))
        for (const auto child : project.chunks[list].children)
        {
            const auto& event = project.chunks[child];
            if (event.id != eventId)
                continue;
            // Also catches a failure left by an earlier track, as the limits are shared.
            if (! limits.failure.empty())
                return result;
            const auto size = event.dataLength;
            const auto* data = project.data (event);
            // The size is tested first, so that the length at byte 24 is read only from an event
            // large enough to hold it. A length of 0 counts as unreadable.
            if ((size != 112 && size != 144) || readU64LE (data, 24) == 0)
            {
                ++result.clipsUnreadable;
                continue;
            }
            const auto position = readU64LE (data, 16);
            const auto length = readU64LE (data, 24);
            auto clip = makeAcidClip (formatAttributeNumber ((double) position / acidTicksPerBeat),
                                      (double) length / acidTicksPerBeat);

            AcidMediaEntry source;
            if (size == 112)
            {
                if (header.trackFile.empty())
                {
                    // The clip is still made, with its time and duration but no content.
                    ++result.clipsWithoutSource;
                    append (std::move (clip));
                    continue;
                }
                source.kind = 2;
                source.text = header.trackFile;
                // The header's file has no media entry to carry a flag, so the one found among the
                // track's children applies.
                source.timeFlag = trackTimeFlag;
            }
            else
            {
                auto entry = media.at (readU32LE (data, 72));
                if (! entry)
                {
                    ++result.clipsUnreadable;
                    continue;
                }
                source = std::move (*entry);
            }

            if (source.kind == 2)
            {
                double beats = (double) length / acidTicksPerBeat;
                if (source.timeFlag.value_or (false))
                {
                    // With the flag set, the length is time in units of 1e-7 seconds instead of
                    // ticks: 20000000 is 2 seconds. How many beats that makes depends on the tempo
                    // map and on where the clip starts.
                    const auto converted = length > (std::uint64_t) INT64_MAX
                                               ? std::nullopt
                                               : acidSecondsToBeats (tempo, position, (double) length / 1e7);
                    if (! converted)
                    {
                        ++result.clipsUnreadable;
                        continue;
                    }
                    beats = *converted;
                }
                clip.attributes[1].second = formatAttributeNumber (beats);
                const auto offset = readU64LE (data, 32);
                result.hasAudio = true;
                // The clip index is the size before the push, so the reference has to be made
                // before append, and is taken back if append refuses the clip.
                result.audioReferences.push_back (
                    { laneIndex, (std::uint64_t) result.clips.size(), source.text, (double) offset / 1e7 });
                // A pitch other than 0, NaN included, is counted and otherwise ignored; the clip
                // is made all the same.
                if (const auto pitch = readF64LE (data, 40); pitch != 0 || std::isnan (pitch))
                    ++result.pitchNotTakenOver;
                clip.attributes.emplace_back ("contentTimeUnit", "seconds");
                if (offset != 0)
                    clip.attributes.emplace_back ("playStart", formatAttributeNumber ((double) offset / 1e7));
                if (! append (std::move (clip)))
                    result.audioReferences.pop_back();
            }
            else if (source.kind == 4)
            {
                // Set before the lookup, so a track whose MIDI data cannot be found still reports
                // notes.
                result.hasNotes = true;
                const auto match = pool.find (source.text);
                if (! match)
                {
                    ++result.clipsUnreadable;
                    continue;
                }
                const auto& midi = pool.converted (*match, source.text);
                if (! midi.readable)
                {
                    ++result.clipsUnreadable;
                    continue;
                }
                // Added for each event, so two events that use the same chunk count its unreadable
                // notes twice.
                result.notesUnreadable += midi.unreadableNotes;
                result.eventsNotRead += midi.eventsNotRead;
                if (midi.notes.empty())
                {
                    ++result.midiClipsWithoutNotes;
                    continue;
                }
                // The min keeps the unsigned subtraction from wrapping. With a limit of 1000 and
                // 990 notes made, a clip of 10 notes fits and one of 11 ends the conversion.
                if (midi.notes.size() > limits.notes - std::min (limits.notes, limits.notesMade))
                {
                    limits.failure = tooMany ("Noten", limits.notes);
                    return result;
                }
                // Tested before the notes are counted, so that append cannot refuse the clip after
                // notesMade has gone up.
                if (limits.clipsMade >= limits.clips)
                {
                    limits.failure = tooMany ("Clips", limits.clips);
                    return result;
                }
                limits.notesMade += midi.notes.size();
                clip.children.push_back (makeXmlNode ("Notes", { { "timeUnit", "beats" } }, midi.notes));
                append (std::move (clip));
            }
            else
                ++result.clipsUnreadable;
        }
    return result;
}

} // namespace sarnik
