/*
 * Walks the object tree of an arrangement and fills the archive with tracks, folders, markers and
 * MIDI parts. The central loop is recursive: readListNode hands a list's objects to
 * dispatchCubaseObject, which sends tracks to readCubaseTracks, which reads their inner list
 * through readListNode again. The reader carries the shared state of that walk: current folder,
 * audio folder name, marker mode, pattern events and the parts already read. A scope that changes
 * the folder, name or mode must put it back on failure too, because the walk can go on after a
 * track that did not read. Solo states of grouped folders are settled after the whole tree is
 * read.
 */
#include "Core/Readers/Cubase/CubaseTracks.h"

#include "Core/Readers/Cubase/CubaseAudioEvents.h"
#include "Core/Readers/Cubase/CubaseChannels.h"
#include "Core/Readers/Cubase/CubaseDrumTracks.h"
#include "Core/Readers/Cubase/CubaseGlobalTracks.h"

#include <algorithm>
#include <bit>
#include <string>

namespace sarnik
{
namespace
{
// Limits the recursion through readCubaseTracks, readListNode and dispatchCubaseObject: 64 nested
// tracks pass, the 65th ends the parse.
constexpr std::int32_t maxTrackDepth = 64;

bool endsWith (const std::string& text, const char* tail)
{
    const std::string end (tail);
    return text.size() >= end.size() && text.compare (text.size() - end.size(), end.size(), end) == 0;
}

// Tracks of these classes take MIDI parts and end up in archive.tracks. They are the ones
// readCubaseTracks does not count by class name.
bool isMidiLike (const std::string& name)
{
    return name == "MMidiTrackEvent" || name == "MInstrumentTrackEvent" || name == "MDrumTrackEvent"
           || name == "MSamplerTrackEvent";
}

/** Tracks whose reading fills tracks, folders or markers. */
bool holdsContent (const std::string& name)
{
    return isMidiLike (name) || name == "MAudioTrackEvent" || name == "MMarkerTrackEvent" || name == "MFolderTrack"
           || name == "MAudioTrackFolder";
}

// The key of an object is the place of the word just before its content: with 8-byte words,
// content starting at 1000 has key 992. References elsewhere in the file name objects by this
// value.
std::uint64_t keyOf (const CubaseArchiveReader& reader, const CubaseObjectHead& head)
{
    return head.start - reader.wordWidth;
}

void count (CubaseArchiveReader& reader, const std::string& className)
{
    ++reader.archive.counts[className];
}

/** A failure that ends the parse also inside a track: nesting past the
    limit, and a tempo or signature track that does not read (the whole
    project's timing rests on them). */
struct ParseEnding : cubase::Failure
{
    using cubase::Failure::Failure;
};

template <typename Read>
void endingTheParse (Read&& read)
{
    try
    {
        read();
    }
    catch (const ParseEnding&)
    {
        // ParseEnding derives from Failure, so it needs its own handler first; otherwise it would
        // be wrapped a second time.
        throw;
    }
    catch (const cubase::Failure& failure)
    {
        throw ParseEnding (failure.what());
    }
}

/** The name text of the track's list, for saying which track was passed over; empty when it does not read. */
std::string trackNameAt (CubaseArchiveReader& reader, const CubaseObjectHead& head)
{
    try
    {
        // The name is the first item of the track's inner list, whose object head is taken 26
        // bytes after the track's start. This runs after a failed read, so a further failure must
        // end here and not replace the first one.
        CubaseLimitScope scope (reader, head.end);
        auto offset = head.start + 26;
        const auto inner = reader.readObjectHead (offset);
        auto at = inner.start;
        return reader.readArchiveText (at);
    }
    catch (const cubase::Failure&)
    {
        return {};
    }
}

/** A track whose reading stops inside it costs that track only: what it had
    added is taken back and the list goes on after its end, which its head
    gives. Classes and shared parts it defined stay known to later objects. */
void readContentTrack (CubaseArchiveReader& reader, const CubaseObjectHead& head)
{
    // Sizes are enough for the lists, since reading a track only appends to them; the counts
    // change in place and are copied whole. A new list that track reading appends to must be noted
    // here and cut back below as well.
    auto& archive = reader.archive;
    const auto tracks = archive.tracks.size();
    const auto folders = archive.folders.size();
    const auto groupIds = reader.folderGroupIds.size();
    const auto markers = archive.markers.size();
    const auto unreadMarkers = archive.unreadMarkers;
    const auto deviceMutes = reader.deviceTrackMutes.size();
    const auto unread = archive.unreadTracks.size();
    const auto counts = archive.counts;
    try
    {
        readCubaseTracks (reader, head);
    }
    catch (const ParseEnding&)
    {
        // Must come before the general handler, which would turn the end of the parse into one
        // unread track.
        throw;
    }
    catch (const cubase::Failure& failure)
    {
        archive.tracks.resize (tracks);
        archive.folders.resize (folders);
        reader.folderGroupIds.resize (groupIds);
        archive.markers.resize (markers);
        archive.unreadMarkers = unreadMarkers;
        reader.deviceTrackMutes.resize (deviceMutes);
        // Unread tracks noted inside a failed folder go as well: the folder is then reported once,
        // in place of its children. nextListPosition is not wound back, so later tracks keep
        // positions that leave a gap.
        archive.unreadTracks.resize (unread);
        archive.counts = counts;
        archive.unreadTracks.push_back ({ head.className, trackNameAt (reader, head), failure.what() });
    }
}

/** The 8 bytes of the double 1.0 that a linear time base stores. */
void expectUnitTimeBase (CubaseArchiveReader& reader, std::uint64_t& offset)
{
    // Reading moves the offset on, so the place is kept for the failure message.
    const auto at = offset;
    const auto value = reader.readArchiveNumber (offset, 8);
    // The bit patterns are compared, which accepts exactly one stored form and needs no
    // floating-point comparison.
    if (value != std::bit_cast<std::uint64_t> (1.0))
        reader.failAt (at, ": unknown time base");
}

// A field is a 4-byte tag, a 2-byte type and a value whose size follows from the type, so an
// unknown type has to fail: the next field could not be found. A field of type 1 takes 4 + 2 + 8 =
// 14 bytes.
void skipEventFields (CubaseArchiveReader& reader, std::uint64_t& offset, std::uint32_t fields)
{
    for (std::uint32_t i = 0; i < fields; ++i)
    {
        reader.checkArchiveRange (offset, 4);
        offset += 4;
        const auto typeAt = offset;
        const auto type = reader.readArchiveNumber (offset, 2);
        if (type == 1 || type == 4)
        {
            reader.checkArchiveRange (offset, 8);
            offset += 8;
        }
        else if (type == 2 || type == 34 || type == 1032)
            reader.readOptionalObject (offset);
        else
            reader.failAt (typeAt, ": invalid field type");
    }
}

// Takes the place by value, so the caller's own offset does not move.
std::uint32_t channelByte (CubaseArchiveReader& reader, std::uint64_t at)
{
    auto offset = at;
    const auto channel = (std::uint32_t) reader.readArchiveNumber (offset, 1);
    if (channel > 15)
        reader.failAt (at, ": invalid channel");
    return channel;
}

// From the start z: time at 0, channel at 8, pitch at 9, velocity at 10, field count at 16, then
// the fields. Behind them, at y, stand the length and, 24 bytes on, the release velocity. Without
// fields y is z + 17 and the note must end at z + 42.
CubaseNote readMidiNote (CubaseArchiveReader& reader, const CubaseObjectHead& note)
{
    const auto z = note.start;
    auto offset = z;
    CubaseNote result;
    result.start = reader.readArchiveReal (offset, 8);
    result.channel = channelByte (reader, z + 8);
    offset = z + 9;
    result.pitch = (std::uint32_t) reader.readArchiveNumber (offset, 1);
    result.velocity = (std::uint32_t) reader.readArchiveNumber (offset, 1);
    offset = z + 16;
    const auto fields = (std::uint32_t) reader.readArchiveNumber (offset, 1);
    skipEventFields (reader, offset, fields);
    const auto y = offset;
    result.length = reader.readArchiveReal (offset, 8);
    // Must stand before the direct access to reader.data below. Testing y + 8 against the limit
    // first keeps the unsigned difference from wrapping.
    if (y + 8 > reader.limit || reader.limit - (y + 8) < 17)
        reader.failAt (y + 8, ": file is cut off");
    // An exact fit shows that the fields were stepped over correctly; otherwise the length just
    // read could come from the wrong bytes.
    if (y + 25 != note.end)
        reader.failAt (y + 8, ": MMidiNote exceeds its boundary");
    result.releaseVelocity = reader.data[y + 24];
    return result;
}

// The status byte selects the layout: 0 is followed by an object slot, while the other kinds share
// an 18-byte head with the field count at 17. Notes and events are appended as they are read, so
// those before a failure remain with the caller.
void readMidiEvents (CubaseArchiveReader& reader, std::uint64_t& offset, std::uint64_t count, std::uint64_t end,
                     CubaseMidiPart& part, std::vector<CubaseNote>& notes, std::vector<CubaseMidiEvent>& events)
{
    for (std::uint64_t i = 0; i < count; ++i)
    {
        const auto s = offset;
        auto at = s;
        const auto status = (std::uint32_t) reader.readArchiveNumber (at, 1);
        if (status == 0x00)
        {
            // A note stored as an object goes to the same list as a note stored inline; an empty
            // slot or another class is merely counted.
            offset = s + 1;
            const auto slot = reader.readOptionalObject (offset);
            if (slot && slot->className == "MMidiNote")
                notes.push_back (readMidiNote (reader, *slot));
            else
                ++part.otherObjects;
            continue;
        }
        if (status == 0x70 || (status >= 0x90 && status <= 0xEF))
        {
            at = s + 1;
            const auto time = reader.readArchiveReal (at, 8);
            // The channel comes from its own byte, not from the low half of the status.
            const auto channel = channelByte (reader, s + 9);
            at = s + 10;
            const auto data1 = (std::uint32_t) reader.readArchiveNumber (at, 1);
            const auto data2 = (std::uint32_t) reader.readArchiveNumber (at, 1);
            at = s + 17;
            const auto fields = (std::uint32_t) reader.readArchiveNumber (at, 1);
            offset = s + 18;
            skipEventFields (reader, offset, fields);
            // Each kind has its own tail after the fields: 26 bytes for 0x70, 25 for notes, none
            // for the rest. Status 0xC0 to 0xCF is counted as skipped; 0xA0, 0xB0, 0xD0 and 0xE0
            // go to events with the low half cleared, so 0xB3 is stored as 0xB0.
            if (status == 0x70)
            {
                if (offset > reader.limit || reader.limit - offset < 26)
                    reader.failAt (offset, ": file is cut off");
                offset += 26;
                ++part.skippedEvents;
            }
            else if (status <= 0x9F)
            {
                // After the 0x70 case this is 0x90 to 0x9F. The tail is laid out as in
                // readMidiNote, so a note without fields takes 18 + 25 = 43 bytes.
                const auto x = offset;
                auto lengthAt = x;
                const auto length = reader.readArchiveReal (lengthAt, 8);
                if (x > reader.limit || reader.limit - x < 25)
                    reader.failAt (x, ": file is cut off");
                CubaseNote note;
                note.start = time;
                note.length = length;
                note.pitch = data1;
                note.velocity = data2;
                note.channel = channel;
                note.releaseVelocity = reader.data[x + 24];
                notes.push_back (note);
                offset = x + 25;
            }
            else if ((status & 0xF0) == 0xC0)
                ++part.skippedEvents;
            else
                events.push_back ({ time, status & 0xF0, channel, data1, data2 });
            continue;
        }
        if (status == 0xF0)
        {
            at = s + 17;
            const auto fields = (std::uint32_t) reader.readArchiveNumber (at, 1);
            offset = s + 18;
            skipEventFields (reader, offset, fields);
            const auto x = offset;
            auto lengthAt = x;
            const auto length = reader.readArchiveNumber (lengthAt, 4);
            // The first read moved lengthAt on, so this reads the second copy of the length. Both
            // must agree before the value is used to jump.
            if (reader.readArchiveNumber (lengthAt, 4) != length)
                reader.failAt (x + 4, ": SysEx lengths do not match");
            if (x + 8 > reader.limit || reader.limit - (x + 8) < length)
                reader.failAt (x + 8, ": file is cut off");
            offset = x + 8 + length;
            ++part.skippedEvents;
            continue;
        }
        reader.failAt (s, ": invalid MIDI status");
    }
    // All counted events were read, yet bytes remain or were overrun: the part is kept but marked,
    // not refused.
    if (offset != end)
        part.incomplete = true;
}
} // namespace

// The nesting PArrangement, MRoot, MTrackList is required, and a failure on the way down to the
// list refuses the project. The order matters afterwards: the track list fills the folders and
// track counts that the later steps rely on.
void readCubaseArrangement (CubaseArchiveReader& reader)
{
    std::uint64_t offset = 0;
    const auto arrangement = reader.readObjectHead (offset);
    if (arrangement.className != "PArrangement" || arrangement.end != reader.size)
        reader.failAt (arrangement.end, ": PArrangement boundary exceeded");
    offset = arrangement.start;
    const auto root = reader.readObjectHead (offset);
    if (root.className != "MRoot")
        reader.failAt (root.end, ": MRoot is missing");
    reader.checkInsideParent (root, arrangement.end);
    offset = root.start + 26;
    const auto trackList = reader.readObjectHead (offset);
    reader.checkInsideParent (trackList, root.end);
    if (trackList.className != "MTrackList")
        reader.failAt (trackList.end, ": MTrackList is missing");
    readListNode (reader, trackList, nullptr);

    // Noted before the tail is read. If the list has already given one tempo and one signature
    // track, a broken tail costs just the markers it added; otherwise the failure is passed on.
    const bool recoverable = reader.tempoTrackCount == 1 && reader.signatureTrackCount == 1;
    const auto markers = reader.archive.markers.size();
    const auto unread = reader.archive.unreadMarkers;
    try
    {
        readCubaseRootTail (reader, root, trackList.end);
    }
    catch (const cubase::Failure&)
    {
        if (! recoverable)
            throw;
        reader.archive.markers.resize (markers);
        reader.archive.unreadMarkers = unread;
        reader.archive.rootIncomplete = true;
    }

    // A folder's group id is read after its children, so the device track it names has already
    // gone by; the two are joined here. Folder 3 with id 992 takes its solo state from the mute
    // flag noted for folder 3 under key 992.
    auto& folders = reader.archive.folders;
    for (std::size_t k = 0; k < folders.size() && k < reader.folderGroupIds.size(); ++k)
    {
        if (! reader.folderGroupIds[k])
            continue;
        // Without a matching device track the state stays unknown, even if a "Solo" field had set
        // it.
        folders[k].solo.reset();
        for (const auto& entry : reader.deviceTrackMutes)
            if (entry.folder == (std::int32_t) k && entry.key == *reader.folderGroupIds[k])
            {
                folders[k].solo = entry.mute;
                break;
            }
    }
    // With no tempo track or several, it is not clear which events hold. The cleared list makes
    // CubaseTempoMap give no value in tempo track mode, while a fixed tempo still works.
    if (reader.tempoTrackCount != 1)
        reader.archive.tempoEvents.clear();
    if (reader.signatureTrackCount != 1)
        reader.archive.signatureEvents.clear();
}

// parent is the track whose list is being read, or null in track lists, in time base slots and on
// tracks that take no parts. Parts and audio events without such a track are counted and not read.
void dispatchCubaseObject (CubaseArchiveReader& reader, const CubaseObjectHead& head, CubaseTrack* parent)
{
    const auto& name = head.className;
    // Recorded before the object is read, so its class stays known by key even when the reading
    // fails.
    reader.objectClasses[keyOf (reader, head)] = name;
    if (name == "MTempoTrackEvent" || name == "TTempoTrack")
        endingTheParse ([&] { readCubaseTempoTrack (reader, head); });
    else if (name == "MSignatureTrackEvent")
        endingTheParse ([&] { readCubaseSignatureTrack (reader, head, 16); });
    else if (name == "TSignatureTrack")
        endingTheParse ([&] { readCubaseSignatureTrack (reader, head, 8); });
    else if (name == "MMarkerEvent" || name == "MRangeMarkerEvent")
    {
        if (reader.markerTrackMode)
            readCubaseMarker (reader, head);
        else
            count (reader, name);
    }
    else if (name == "MMidiPartEvent")
    {
        if (parent != nullptr)
            parent->parts.push_back (readCubaseMidiPart (reader, head));
        else
            count (reader, name);
    }
    else if (name == "MPatternEvent")
    {
        // The head is enough for now: readCubaseTracks passes the collected patterns to
        // readCubaseDrumTrack once the track's list is complete.
        if (parent != nullptr)
            reader.patternEvents.push_back (head);
        else
            count (reader, name);
    }
    else if (name == "MAudioPartEvent")
    {
        // The events of an audio part are not read: on a track they are audio
        // left out, and said so.
        count (reader, name);
        if (parent != nullptr)
            ++reader.archive.counts["cubase_audio_inneres_ungueltig"];
    }
    else if (name == "MAudioEvent")
    {
        if (parent != nullptr)
            parent->audioEvents.push_back (readCubaseAudioEvent (reader, head));
        else
            count (reader, name);
    }
    else if ((name.size() >= 10 && endsWith (name, "TrackEvent")) || name == "MFolderTrack" || name == "MAudioTrackFolder")
    {
        if (holdsContent (name))
        {
            readContentTrack (reader, head);
            return;
        }
        // Tracks of other kinds (chord, arranger, video, ruler, VCA and the
        // ones of later versions) add nothing to the model: one whose layout
        // is not the one known is passed over instead of refusing the project.
        try
        {
            // A plain track is counted as the last step of readCubaseTracks, which a failure does
            // not reach; the handler counts it instead.
            readCubaseTracks (reader, head);
        }
        catch (const cubase::Failure&)
        {
            count (reader, name);
        }
    }
    else
        count (reader, name);
}

// Reads name, kind, a block that depends on both kind and list class, then the item count and the
// items. The result is true for a list in linear time, which a track list does not report.
// Dispatching the items is what fills the parent.
bool readListNode (CubaseArchiveReader& reader, const CubaseObjectHead& list, CubaseTrack* parent)
{
    auto offset = list.start;
    const auto name = reader.readArchiveText (offset);
    const auto kind = reader.readArchiveNumber (offset, 4);
    const bool isTrackList = list.className == "MTrackList";
    // Shares offset with the enclosing method and moves it past the slot, so calls must follow the
    // order in the file.
    const auto dispatchSlot = [&] (CubaseTrack* owner)
    {
        if (const auto slot = reader.readOptionalObject (offset))
        {
            reader.checkInsideParent (*slot, list.end);
            dispatchCubaseObject (reader, *slot, owner);
        }
    };
    if (isTrackList)
    {
        // Inside an audio folder a track list of kind 0 holds two object slots and 2 bytes here;
        // elsewhere it holds 10 bytes.
        if (kind == 0 && reader.audioFolderName)
        {
            dispatchSlot (nullptr);
            dispatchSlot (nullptr);
            reader.checkArchiveRange (offset, 2);
            offset += 2;
        }
        else
        {
            reader.checkArchiveRange (offset, 10);
            offset += 10;
        }
    }
    else
    {
        if (kind == 1)
            expectUnitTimeBase (reader, offset);
        else
        {
            // These two slots belong to the list's time base, not to the track, hence no owner. A
            // tempo or signature track stored in them is still read.
            dispatchSlot (nullptr);
            dispatchSlot (nullptr);
        }
        if (parent != nullptr)
            parent->name = name;
    }

    const auto items = reader.readArchiveNumber (offset, 4);
    for (std::uint64_t i = 0; i < items; ++i)
    {
        // In a track list a reference stands before each item and has to be consumed even though
        // its item follows in its own slot.
        if (isTrackList)
            readCubaseTrackReference (reader, offset);
        dispatchSlot (parent);
    }
    // An exact end is required, since a wrong layout above would shift the items that follow.
    if (offset != list.end)
        reader.failAt (offset, ": list node exceeds its boundary");
    return kind == 1 && ! isTrackList;
}

// Handles three shapes: an audio folder, which lends its name to the tracks inside; a folder,
// which becomes a CubaseFolder; and a plain track. List positions are handed out before the
// children are read, so a folder comes ahead of its contents.
void readCubaseTracks (CubaseArchiveReader& reader, const CubaseObjectHead& head)
{
    auto offset = head.start;
    reader.readEventHead (offset);
    const auto inner = reader.readObjectHead (offset);
    reader.checkInsideParent (inner, head.end);

    // The destructor lowers the depth on every way out, including the failures that
    // readContentTrack recovers from.
    struct DepthScope
    {
        explicit DepthScope (CubaseArchiveReader& r) : reader (r) { ++reader.trackDepth; }
        ~DepthScope() { --reader.trackDepth; }
        CubaseArchiveReader& reader;
    } depth (reader);
    // Thrown as ParseEnding so that readContentTrack does not take it for one unread track and
    // carry on.
    if (reader.trackDepth > maxTrackDepth)
        throw ParseEnding ("Archive byte " + std::to_string (head.start) + ": track nesting is too deep");

    if (inner.className == "MTrackList" && head.className == "MAudioTrackFolder")
    {
        // Audio folders can be nested, so the outer name is kept and put back on both ways out.
        const auto kept = reader.audioFolderName;
        auto nameAt = inner.start;
        reader.audioFolderName = reader.readArchiveText (nameAt);
        try
        {
            readListNode (reader, inner, nullptr);
        }
        catch (...)
        {
            reader.audioFolderName = kept;
            throw;
        }
        reader.audioFolderName = kept;
        return;
    }

    if (inner.className == "MTrackList")
    {
        // The index the new folder will have, taken before it is added. An index is used
        // throughout because children may add folders and move the vector's storage.
        const auto k = (std::int32_t) reader.archive.folders.size();
        auto nameAt = inner.start;
        CubaseFolder folder;
        folder.name = reader.readArchiveText (nameAt);
        folder.parent = reader.currentFolder;
        folder.listPosition = reader.nextListPosition++;
        reader.archive.folders.push_back (std::move (folder));
        // folderGroupIds holds one entry per folder at the same index; adding a folder without
        // this line would shift the ids that follow.
        reader.folderGroupIds.emplace_back();
        const auto keptFolder = reader.currentFolder;
        reader.currentFolder = k;
        try
        {
            readListNode (reader, inner, nullptr);
        }
        catch (...)
        {
            reader.currentFolder = keptFolder;
            throw;
        }
        reader.currentFolder = keptFolder;
        try
        {
            // The folder's own fields stand after its list. If they do not read, the folder and
            // its children remain and just its solo state and group id are dropped.
            readTrackFields (reader, head, inner.end, k, false);
        }
        catch (const cubase::Failure&)
        {
            reader.archive.folders[(std::size_t) k].solo.reset();
            reader.folderGroupIds[(std::size_t) k].reset();
        }
        return;
    }

    const auto& name = head.className;
    const bool midiLike = isMidiLike (name);
    const bool audio = name == "MAudioTrackEvent";
    CubaseTrack track;
    track.folder = reader.currentFolder;
    track.listPosition = reader.nextListPosition++;

    const bool markerTrack = name == "MMarkerTrackEvent";
    const auto markersBefore = reader.archive.markers.size();
    // Marker events are read as markers while this is set and merely counted otherwise, so it has
    // to be cleared on failure as well.
    reader.markerTrackMode = markerTrack;
    // Patterns of an earlier track must not reach this one.
    reader.patternEvents.clear();
    bool listLinear = false;
    try
    {
        if (midiLike || audio)
        {
            track.linearTime = readListNode (reader, inner, &track);
            // Inside an audio folder the folder's name replaces the one that readListNode took
            // from the track's own list.
            if (audio && reader.audioFolderName)
                track.name = *reader.audioFolderName;
        }
        else
            listLinear = readListNode (reader, inner, nullptr);
    }
    catch (...)
    {
        reader.markerTrackMode = false;
        throw;
    }
    reader.markerTrackMode = false;
    if (midiLike && ! reader.patternEvents.empty())
        readCubaseDrumTrack (reader, head, inner.end, track);
    // Whether the list runs in linear time is known after it was read, so the flag is added to the
    // markers from markersBefore on, which are those of this track.
    if (markerTrack)
        for (auto i = markersBefore; i < reader.archive.markers.size(); ++i)
            reader.archive.markers[i].linearTime = listLinear;

    try
    {
        if ((midiLike && name != "MMidiTrackEvent") || audio)
        {
            // The object after the track fields, when present, holds the mixer data; without it
            // the track keeps its default mixer values.
            if (const auto device = readTrackFields (reader, head, inner.end, std::nullopt, true))
                readCubaseTrackMixer (reader.deviceReader, device->start, device->end, head.end, reader.archive,
                                      audio || name == "MInstrumentTrackEvent", track);
        }
        else if (name == "MDeviceTrackEvent")
        {
            const auto device = readTrackFields (reader, head, inner.end, std::nullopt, true);
            const auto mute = device ? readChannelMuteFlag (reader.data, device->start, device->end) : std::nullopt;
            // Noted even without a device or mute flag: the entry then matches its folder's group
            // but leaves the solo state unknown.
            if (reader.currentFolder >= 0)
                reader.deviceTrackMutes.push_back ({ reader.currentFolder, keyOf (reader, head), mute });
            if (device)
                readCubaseDeviceTrackBus (reader.deviceReader, device->start, device->end, head.end, reader.archive);
        }
    }
    catch (const cubase::Failure&)
    {
        // Mixer values may be half filled at this point. They are cleared together, while the
        // track and its clips are kept.
        track.muted.reset();
        track.volume.reset();
        track.pan.reset();
    }

    // The track is added last, so a failure further up leaves no half-read track in the list.
    if (midiLike || audio)
        reader.archive.tracks.push_back (std::move (track));
    if (! midiLike)
        count (reader, name);
}

// Steps over the fields after a track's list, picking out a folder's "Solo" and "FgGt" when folder
// is given. With wantsTrailing it returns the head of the object behind them, or nothing when the
// track ends there.
std::optional<CubaseObjectHead> readTrackFields (CubaseArchiveReader& reader, const CubaseObjectHead& track,
                                                 std::uint64_t offset, std::optional<std::int32_t> folder,
                                                 bool wantsTrailing)
{
    CubaseLimitScope scope (reader, track.end);
    const auto end = track.end;
    const auto fail = [] (const char* what) { throw cubase::Failure (what); };
    if (offset > end || end - offset < 4)
        fail ("track boundary exceeded");
    const auto count = reader.readArchiveNumber (offset, 4);
    // A field takes at least 6 bytes, tag and type, so 60 bytes left can hold 10 at most; a larger
    // count is rejected before the loop.
    if ((end - offset) / 6 < count)
        fail ("invalid track fields");
    for (std::uint64_t i = 0; i < count; ++i)
    {
        if (end - offset < 6)
            fail ("track boundary exceeded");
        // The four tag bytes are stored in reverse: "oloS" in the file is read as "Solo".
        const char tag[4] = { (char) reader.data[offset + 3], (char) reader.data[offset + 2], (char) reader.data[offset + 1],
                              (char) reader.data[offset] };
        offset += 4;
        const auto type = reader.readArchiveNumber (offset, 2);
        const std::string_view tagText (tag, 4);
        if (type == 1 || type == 4)
        {
            if (end - offset < 8)
                fail ("track boundary exceeded");
            // The bit of value 4 in the last of the 8 bytes decides: 0x06 means solo, 0x03 does
            // not. A group id takes precedence, whichever field comes first, as
            // readCubaseArrangement clears this value for grouped folders.
            if (tagText == "Solo" && type == 1 && folder && ! reader.folderGroupIds[(std::size_t) *folder])
                reader.archive.folders[(std::size_t) *folder].solo = (reader.data[offset + 7] & 4) != 0;
            offset += 8;
        }
        else if ((type & 0xF) == 2 || (type & 0xF) == 8)
        {
            if (end - offset < reader.wordWidth)
                fail ("track boundary exceeded");
            const auto word = reader.wordAt (offset);
            // A word with the top bit set begins an object stored right here, and reading its head
            // moves the offset past it. Any other word is a plain value of one word.
            if (reader.topBitSet (word))
            {
                const auto object = reader.readObjectHead (offset);
                reader.checkInsideParent (object, end);
            }
            else
            {
                // The word is kept as a key and later compared with keyOf of the device tracks in
                // the folder.
                if (tagText == "FgGt" && folder && reader.wordWidth == 8)
                    reader.folderGroupIds[(std::size_t) *folder] = word;
                offset += reader.wordWidth;
            }
        }
        else
            fail ("unknown track field type");
    }
    if (wantsTrailing && offset < end)
    {
        const auto trailing = reader.readObjectHead (offset);
        reader.checkInsideParent (trailing, end);
        return trailing;
    }
    return std::nullopt;
}

namespace
{
/** The notes and events of an MMidiPart object, kept as the part of its start. */
CubaseMidiPart readMidiPartObject (CubaseArchiveReader& reader, const CubaseObjectHead& object)
{
    CubaseMidiPart part;
    auto at = object.start;
    part.name = reader.readArchiveText (at);
    const auto kind = reader.readArchiveNumber (at, 4);
    part.linearTime = kind == 1;
    if (kind == 1)
        expectUnitTimeBase (reader, at);
    else
    {
        // Read just to move past the two slots; their objects are not used.
        reader.readOptionalObject (at);
        reader.readOptionalObject (at);
    }
    const auto count = reader.readArchiveNumber (at, 4);
    if (count > 0)
    {
        // The list of event types is present only when there are events. Its entries carry no
        // data, so a word other than zero means the layout is not the one known.
        const auto types = reader.readArchiveNumber (at, 1);
        for (std::uint64_t i = 0; i < types; ++i)
        {
            reader.readClassName (at);
            const auto zeroAt = at;
            if (reader.readArchiveNumber (at, reader.wordWidth) != 0)
                reader.failAt (zeroAt, ": event type has a payload");
        }
    }
    auto notes = std::make_shared<std::vector<CubaseNote>>();
    auto events = std::make_shared<std::vector<CubaseMidiEvent>>();
    // Every event takes at least 18 bytes: the count cannot reserve more than the part holds.
    notes->reserve ((std::size_t) std::min<std::uint64_t> (count, (object.end - std::min (at, object.end)) / 18));
    // From here on a failure costs the remaining events only; what was read stays and the part is
    // marked incomplete. A failure in the lines above goes to the caller.
    try
    {
        readMidiEvents (reader, at, count, object.end, part, *notes, *events);
    }
    catch (const cubase::Failure&)
    {
        part.incomplete = true;
    }
    part.notes = std::move (notes);
    part.events = std::move (events);
    // Kept under the start of the object, so copies elsewhere in the file find it by their key
    // plus one word.
    reader.partSources[object.start] = part;
    return part;
}

/** The MMidiPart whose length word is at the key, when it was stored in a
    place read later (or never) than the copy that names it. */
const CubaseMidiPart* readMidiPartAtKey (CubaseArchiveReader& reader, std::uint64_t key)
{
    const auto object = cubaseObjectAtKey (reader, key, "MMidiPart");
    if (! object.has_value())
        return nullptr;
    // The returned part is not needed: the call stores it in partSources, and the pointer returned
    // refers to that entry.
    readMidiPartObject (reader, *object);
    return &reader.partSources.at (object->start);
}
} // namespace

// An event either contains its MMidiPart or names one stored elsewhere. The content may be shared
// between events, but flags, start, length and offset come from the event's own head in both
// cases.
CubaseMidiPart readCubaseMidiPart (CubaseArchiveReader& reader, const CubaseObjectHead& event)
{
    auto offset = event.start;
    const auto head = reader.readEventHead (offset);
    const auto q = offset;
    const auto word = reader.wordAt (q);
    if (! reader.topBitSet (word))
    {
        const CubaseMidiPart* source = nullptr;
        // The word is the key of the source: 992 with 8-byte words means a part starting at 1000.
        // If that part has not been read yet, it is read now from its place.
        if (const auto found = reader.partSources.find (word + reader.wordWidth); found != reader.partSources.end())
            source = &found->second;
        else
            source = readMidiPartAtKey (reader, word);
        if (source == nullptr)
            reader.failAt (q, ": shared clip without a source");
        // The shared part's notes and events are shared, not copied.
        auto part = *source;
        part.flags = head.flags;
        part.start = head.start;
        part.length = head.length;
        part.offset = head.offset;
        return part;
    }
    const auto object = reader.readObjectHead (offset);
    reader.checkInsideParent (object, event.end);
    if (object.className != "MMidiPart")
        reader.failAt (object.end, ": MMidiPart is missing");

    // A part read already through a copy stored before it is not read twice.
    const auto known = reader.partSources.find (object.start);
    auto part = known != reader.partSources.end() ? known->second : readMidiPartObject (reader, object);
    part.flags = head.flags;
    part.start = head.start;
    part.length = head.length;
    part.offset = head.offset;
    // Stored again with this event's position. Later copies set these four values from their own
    // heads, so they do not inherit it.
    reader.partSources[object.start] = part;
    return part;
}

} // namespace sarnik
