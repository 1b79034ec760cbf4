/*
 * Turns the bytes of an edit into one TracktionEdit record. parseTracktionEdit loads the tree and
 * checks its root, then readTracktionEditTree fills the record: tempo and time signatures first,
 * then folders and tracks with their clips, then master volume, devices and markers. Clips, tracks
 * and folders lie in flat lists and refer to each other by index, so an entry must be in its list
 * before anything below it is read. Content that is unreadable or of an unread kind does not stop
 * the reading; it leaves a NaN, a -1, an empty field or a higher count.
 */
#include "Core/Readers/Tracktion/TracktionFile.h"

#include "Core/Formats/NumberText.h"
#include "Core/Readers/Tracktion/TracktionMixer.h"
#include "Core/Readers/Tracktion/TracktionPlugins.h"
#include "Core/Readers/Tracktion/TracktionTree.h"

#include <cmath>
#include <limits>

namespace sarnik
{
namespace
{
// Makes an absent attribute and an empty one look the same. Fields that must tell them apart, such
// as a clip's name and offset, call attributeText directly.
std::string text (const XmlNode& node, std::string_view name)
{
    return attributeText (node, name).value_or (std::string());
}

// A tempo or time signature with an unreadable number still enters its list; the NaN marks the bad
// value for whoever reads the record.
double numberOrNan (const XmlNode& node, std::string_view name)
{
    const auto* value = findAttribute (node, name);
    const auto number = value == nullptr ? std::nullopt : parseNumberText (*value);
    return number.value_or (std::numeric_limits<double>::quiet_NaN());
}

/** A whole number from 0 to 1,000,000, else -1. */
std::int32_t signatureValue (const XmlNode& node, std::string_view name)
{
    const auto* value = findAttribute (node, name);
    const auto number = value == nullptr ? std::nullopt : parseNumberText (*value);
    // The range is tested before the cast, which would be undefined for a value outside 32 bits. A
    // NaN fails the floor comparison, since it is unequal even to itself. "4.0" gives 4, while
    // "3.5" and "-2" give -1.
    if (!number || *number < 0.0 || *number > 1000000.0 || std::floor (*number) != *number)
        return -1;
    return (std::int32_t)*number;
}

// Serves TIMESIG elements and also TEMPO elements that carry a signature; if only one half is
// present, the other becomes -1.
TracktionTimeSig timeSigOf (const XmlNode& node)
{
    return {numberOrNan (node, "startBeat"), signatureValue (node, "numerator"), signatureValue (node, "denominator")};
}

TracktionTempo tempoOf (const XmlNode& node)
{
    // An absent or unreadable curve stays empty, unlike the beat and the bpm, which become NaN.
    TracktionTempo tempo{numberOrNan (node, "startBeat"), numberOrNan (node, "bpm"), std::nullopt};
    if (const auto* curve = findAttribute (node, "curve"))
        tempo.curve = parseNumberText (*curve);
    return tempo;
}

// Appends one clip to the edit and its index to the track. The track must already be in
// edit.tracks, because its entry is written at the end.
void readClip (const XmlNode& element, const std::string& kind, std::uint64_t trackIndex, TracktionEdit& edit)
{
    TracktionClip clip;
    clip.trackIndex = trackIndex;
    clip.type = kind;
    clip.start = text (element, "start");
    clip.length = text (element, "length");
    clip.source = text (element, "source");
    clip.offset = attributeText (element, "offset");
    clip.name = attributeText (element, "name");
    clip.muted = text (element, "mute") == "1";
    // All attributes are kept as well, so the later steps can look at ones that have no field
    // here.
    clip.attributes = element.attributes;
    const auto isSequence = [] (const XmlNode& child)
    { return child.name == "MIDISEQUENCE" || child.name == "SEQUENCE"; };
    for (const auto& child : element.children)
        if (isSequence (child))
            ++clip.sequenceCount;
    // A clip recorded in several takes keeps one sequence per take; the current one plays.
    std::uint64_t take = 0;
    if (clip.sequenceCount > 1)
    {
        const auto* current = findAttribute (element, "currentTake");
        // A missing "currentTake" means the first take and counts as known. With three sequences,
        // "0" to "2" are accepted; "3", "1.5" or a text that is no number leaves take at 0 and
        // takeKnown false, so the notes are then the first sequence's without that being certain.
        const auto number = current == nullptr ? std::optional<double> (0.0) : parseNumberText (*current);
        if (number && *number >= 0.0 && *number < (double)clip.sequenceCount && std::floor (*number) == *number)
        {
            take = (std::uint64_t)*number;
            clip.takeKnown = true;
        }
    }
    else
        clip.takeKnown = clip.sequenceCount == 1;
    std::uint64_t sequenceIndex = 0;
    for (const auto& child : element.children)
    {
        // The index advances only on sequence children, because the increment stands behind the
        // &&. For the children WARPTIME, SEQUENCE, SEQUENCE and take 1, the second SEQUENCE is
        // read.
        if (isSequence (child) && sequenceIndex++ == take)
        {
            // "1" becomes 0 and "16" becomes 15; "0", "17" or a text that is no number leaves the
            // channel empty.
            if (const auto* number = findAttribute (child, "channelNumber"))
                if (const auto channel = parsePositiveInt (*number); channel && *channel <= 16)
                    clip.midiChannel = *channel - 1;
            // Events of the other takes are neither stored nor counted, so the controller count
            // covers only the sequence that is read.
            for (const auto& event : child.children)
            {
                if (event.name == "NOTE")
                {
                    TracktionNote note;
                    note.p = text (event, "p");
                    note.b = text (event, "b");
                    note.t = text (event, "t");
                    note.l = text (event, "l");
                    note.v = text (event, "v");
                    note.c = text (event, "c");
                    note.muted = text (event, "m") == "1";
                    clip.notes.push_back (std::move (note));
                }
                else if (event.name == "CONTROL" || event.name == "SYSEX")
                    ++edit.unreadControllerCount;
                else if (event.name == "BAR")
                    for (const auto& inner : event.children)
                        if (inner.name == "NOTE")
                            ++edit.unreadClipKindCount;
            }
        }
        else if (child.name == "WARPTIME")
            clip.hasWarpTime = true;
    }
    // The size before the push is the index the clip is about to get, so this line has to come
    // before the push.
    edit.tracks[trackIndex].clipIndexes.push_back (edit.clips.size());
    edit.clips.push_back (std::move (clip));
}

// Maps both spellings of a clip, a CLIP with a "type" or an element named after its kind, to one
// kind text. A CLIP without a type matches no branch and is skipped.
void readTrackClips (const XmlNode& track, std::uint64_t trackIndex, TracktionEdit& edit)
{
    for (const auto& child : track.children)
    {
        std::string kind;
        const auto* type = child.name == "CLIP" ? findAttribute (child, "type") : nullptr;
        if (type != nullptr)
            kind = *type == "marker" || *type == "barsBeatsMarker" ? std::string ("marker") : *type;
        else if (child.name == "MIDICLIP")
            kind = "midi";
        else if (child.name == "AUDIOCLIP")
            kind = "wave";
        else if (child.name == "MARKERCLIP")
            kind = "marker";
        else if (child.name == "STEPCLIP")
            kind = "step";
        else if (child.name == "EDITCLIP")
            kind = "edit";
        else if (child.name == "CONTAINERCLIP")
            kind = "container";
        else
            continue;

        // Markers found on an ordinary track go to the edit's marker list, so a track's
        // clipIndexes hold only "midi" and "wave" clips. A type that none of the three branches
        // names is passed over without being counted.
        if (kind == "marker")
            edit.markers.push_back ({attributeText (child, "name"), text (child, "start"), false});
        else if (kind == "midi" || kind == "wave")
            readClip (child, kind, trackIndex, edit);
        // Another edit placed as a clip, or a clip holding clips: left out, but counted.
        else if (kind == "step" || kind == "sequencer" || kind == "chord" || kind == "edit" || kind == "container")
            ++edit.unreadClipKindCount;
    }
}
} // namespace

std::optional<std::int32_t> parsePositiveInt (std::string_view value)
{
    std::size_t i = 0;
    bool negative = false;
    if (!value.empty() && value[0] == '-')
        negative = true, ++i;
    // Catches the empty text and a lone "-".
    if (i == value.size())
        return std::nullopt;
    std::int64_t number = 0;
    for (; i < value.size(); ++i)
    {
        if (value[i] < '0' || value[i] > '9')
            return std::nullopt;
        number = number * 10 + (value[i] - '0');
        // Testing after each digit keeps the number at or below 2147483648 before the next
        // multiplication, so 64 bits cannot overflow however long the text is.
        if (number > 2147483648LL)
            return std::nullopt;
    }
    if (negative)
        number = -number;
    // 2147483648 passes the loop but is refused here, as are 0 and every text with a minus sign.
    // Leading zeros are allowed: "007" gives 7.
    if (number > 2147483647LL || number <= 0)
        return std::nullopt;
    return (std::int32_t)number;
}

std::optional<std::pair<std::int32_t, std::int32_t>> parseTimeSignatureText (std::string_view value)
{
    // "6/8" gives 6 and 8; "/8", "6/" and "6/8/4" give nothing.
    const auto slash = value.find ('/');
    if (slash == std::string_view::npos || slash == 0 || slash + 1 == value.size() ||
        value.find ('/', slash + 1) != std::string_view::npos)
        return std::nullopt;
    const auto numerator = parsePositiveInt (value.substr (0, slash));
    const auto denominator = parsePositiveInt (value.substr (slash + 1));
    if (!numerator || !denominator)
        return std::nullopt;
    return std::make_pair (*numerator, *denominator);
}

void readTracktionTempoAndTimeSigs (const XmlNode& root, TracktionEdit& edit)
{
    // Set by the mere presence of a TEMPOSEQUENCE: even an empty one rules out the TIMECODETYPE
    // values below.
    bool sequence = false;
    for (const auto& child : root.children)
    {
        if (child.name != "TEMPOSEQUENCE")
            continue;
        sequence = true;
        bool hasTimeSig = false;
        for (const auto& point : child.children)
        {
            if (point.name == "TEMPO")
                edit.tempos.push_back (tempoOf (point));
            else if (point.name == "TIMESIG")
            {
                edit.timeSigs.push_back (timeSigOf (point));
                hasTimeSig = true;
            }
        }
        // Signatures on TEMPO points are used only when the same sequence has no TIMESIG,
        // otherwise both sources would add entries. This needs a second pass, since a TIMESIG may
        // follow the tempo points.
        if (!hasTimeSig)
            for (const auto& point : child.children)
                if (point.name == "TEMPO" &&
                    (findAttribute (point, "numerator") != nullptr || findAttribute (point, "denominator") != nullptr))
                    edit.timeSigs.push_back (timeSigOf (point));
    }
    if (sequence)
        return;
    const auto* timecode = findChild (root, "TIMECODETYPE");
    if (timecode == nullptr)
        return;
    // Both values apply from beat 0. Unlike a TEMPO element, an unreadable bpm here adds no point
    // at all.
    if (const auto* bpm = findAttribute (*timecode, "bpm"))
        if (const auto value = parseNumberText (*bpm))
            edit.tempos.push_back ({0.0, *value, std::nullopt});
    if (const auto* signature = findAttribute (*timecode, "timeSignature"))
        if (const auto value = parseTimeSignatureText (*signature))
            edit.timeSigs.push_back ({0.0, value->first, value->second});
}

void readTracktionTracks (const XmlNode& element, TracktionEdit& edit, std::optional<std::int64_t> enclosingFolder)
{
    for (const auto& child : element.children)
    {
        if (child.name == "FOLDERTRACK")
        {
            TracktionFolder folder;
            folder.name = attributeText (child, "name");
            folder.parentFolder = enclosingFolder;
            // Tracks and folders share one numbering in reading order. A folder at 0 with one
            // track inside gives that track 1, and the next top-level track gets 2.
            folder.position = (std::int64_t) (edit.tracks.size() + edit.folders.size());
            folder.muted = text (child, "mute") == "1";
            folder.colour = attributeText (child, "colour");
            folder.hasPlugins = folderHasProcessing (child);
            if (folder.hasPlugins)
                folder.mixer = readVolumePluginValues (child);
            // The folder is passed on as an index, because the recursion may grow edit.folders and
            // move its entries in memory. It is pushed before its children are read so that their
            // positions count it.
            const auto index = (std::int64_t)edit.folders.size();
            edit.folders.push_back (std::move (folder));
            readTracktionTracks (child, edit, index);
        }
        else if (child.name == "TRACK")
        {
            TracktionTrack track;
            track.name = attributeText (child, "name");
            track.parentFolder = enclosingFolder;
            track.position = (std::int64_t) (edit.tracks.size() + edit.folders.size());
            track.mixer = readVolumePluginValues (child);
            track.outputTrack = readOutputTrackNumber (child);
            track.muted = text (child, "mute") == "1";
            track.colour = attributeText (child, "colour");
            const auto index = edit.tracks.size();
            // Has to precede readTrackClips, which writes the clip indexes into this entry.
            edit.tracks.push_back (std::move (track));
            readTrackClips (child, index, edit);
        }
    }
}

TracktionEdit readTracktionEditTree (const XmlNode& root)
{
    TracktionEdit edit;
    edit.appVersion = text (root, "appVersion");
    readTracktionTempoAndTimeSigs (root, edit);
    // Runs before the marker loop below, so markers lying on tracks come before those of a
    // MARKERTRACK in the list.
    readTracktionTracks (root, edit, std::nullopt);
    edit.masterVolume = readMasterVolume (root);
    readTracktionDevices (root, edit.devices);
    for (const auto& child : root.children)
    {
        // The chord track's chords are not read; say so.
        if (child.name == "CHORDTRACK")
            for (const auto& chord : child.children)
                if (chord.name == "CHORDCLIP" || (chord.name == "CLIP" && text (chord, "type") == "chord"))
                    ++edit.unreadClipKindCount;
        // Each CLIP in a marker track is taken as a marker whatever its type; a type other than
        // "marker" only leaves fromMarkerClip false.
        if (child.name != "MARKERTRACK")
            continue;
        // Older edits keep their marker clips as CLIP elements of type "marker", timed in seconds as well.
        for (const auto& marker : child.children)
            if (marker.name == "CLIP" || marker.name == "MARKERCLIP")
                edit.markers.push_back ({attributeText (marker, "name"), text (marker, "start"),
                                         marker.name == "MARKERCLIP" || text (marker, "type") == "marker"});
    }
    return edit;
}

// Either edit is set or error holds a text, never both.
TracktionEditResult parseTracktionEdit (const void* bytes, std::size_t length)
{
    TracktionEditResult result;
    auto loaded = loadTracktionEditTree (bytes, length);
    if (!loaded.root)
    {
        result.error = "The Tracktion edit could not be read";
        return result;
    }
    // A tree can load well and still belong to another kind of document, so the root's name
    // decides.
    if (loaded.root->name != "EDIT")
    {
        result.error = "The file is not a Tracktion edit";
        return result;
    }
    result.edit = readTracktionEditTree (*loaded.root);
    return result;
}

} // namespace sarnik
