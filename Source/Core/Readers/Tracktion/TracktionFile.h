#pragma once

// The record of a parsed Tracktion or Waveform edit: the application version,
// tempo points and time signatures, tracks and folder tracks with their mixer
// values, clips with their notes, markers, the master and the plugins, and two
// counts of what is not read. Values stay the texts of the file; the
// conversion reads the numbers.

#include "Core/Formats/XmlNode.h"
#include "Core/Model/ProjectDevice.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sarnik
{

/** The fader position (0 exclusive to 1) and pan (-1 to 1) of a volume plugin, each when taken. */
struct TracktionMixerValues
{
    std::optional<double> volume;
    std::optional<double> pan;
};

struct TracktionTempo
{
    /** NaN when absent or not a number. */
    double startBeat = 0.0;
    double bpm = 0.0;
    std::optional<double> curve;
};

struct TracktionTimeSig
{
    /** NaN when absent or not a number. */
    double startBeat = 0.0;
    /** -1 when absent or not a whole number from 0 to 1,000,000. */
    std::int32_t numerator = -1;
    std::int32_t denominator = -1;
};

struct TracktionTrack
{
    std::optional<std::string> name;
    /** Indexes into the edit's clips, in element order. */
    std::vector<std::uint64_t> clipIndexes;
    /** Index into the edit's folders; none at the top level. */
    std::optional<std::int64_t> parentFolder;
    /** Tracks and folders read before this one. */
    std::int64_t position = 0;
    TracktionMixerValues mixer;
    /** N of an output device named "track N". */
    std::optional<std::uint32_t> outputTrack;
    /** The track's own mute switch. */
    bool muted = false;
    /** The "colour" text as stored. */
    std::optional<std::string> colour;
};

struct TracktionFolder
{
    std::optional<std::string> name;
    std::optional<std::int64_t> parentFolder;
    std::int64_t position = 0;
    /** A plugin other than "vca" and "text" sits on the folder. */
    bool hasPlugins = false;
    /** Read only when the folder has plugins. */
    TracktionMixerValues mixer;
    /** Muting a folder silences every track inside it. */
    bool muted = false;
    std::optional<std::string> colour;
};

struct TracktionNote
{
    /** c is the note's colour in the editor, not its channel. */
    std::string p, b, t, l, v, c;
    bool muted = false;
};

struct TracktionClip
{
    std::uint64_t trackIndex = 0;
    /** "wave" or "midi". */
    std::string type;
    std::string start;
    std::string length;
    std::string source;
    std::optional<std::string> offset;
    std::optional<std::string> name;
    std::vector<TracktionNote> notes;
    std::uint64_t sequenceCount = 0;
    /** One sequence, or several with a readable "currentTake": the notes are that take's. */
    bool takeKnown = false;
    /** 0 to 15: the sequence's channelNumber (1 to 16) less one, the channel of all its notes. */
    std::optional<std::int32_t> midiChannel;
    bool muted = false;
    XmlAttributes attributes;
    bool hasWarpTime = false;
};

struct TracktionMarker
{
    std::optional<std::string> name;
    std::string start;
    /** A marker clip of a MARKERTRACK: a MARKERCLIP, or a CLIP of type "marker". */
    bool fromMarkerClip = false;
};

struct TracktionEdit
{
    std::string appVersion;
    std::vector<TracktionTempo> tempos;
    std::vector<TracktionTimeSig> timeSigs;
    std::vector<TracktionTrack> tracks;
    std::vector<TracktionFolder> folders;
    /** Present when the edit has exactly one MASTERVOLUME. */
    std::optional<TracktionMixerValues> masterVolume;
    std::vector<ProjectDevice> devices;
    std::vector<TracktionClip> clips;
    std::vector<TracktionMarker> markers;
    std::uint64_t unreadControllerCount = 0;
    std::uint64_t unreadClipKindCount = 0;
};

struct TracktionEditResult
{
    std::optional<TracktionEdit> edit;
    /** "The Tracktion edit could not be read" or "The file is not a Tracktion edit". */
    std::string error;
};

/** Loads the tree and reads the edit record from it. */
TracktionEditResult parseTracktionEdit (const void* bytes, std::size_t length);

/** The edit record of a loaded tree whose root is named "EDIT". */
TracktionEdit readTracktionEditTree (const XmlNode& root);

/** Tempo points and time signatures of the TEMPOSEQUENCE children, or of the
    first TIMECODETYPE when there is no sequence. */
void readTracktionTempoAndTimeSigs (const XmlNode& root, TracktionEdit& edit);

/** Tracks, folders, clips and clip markers below the element, recursively through folders. */
void readTracktionTracks (const XmlNode& element, TracktionEdit& edit, std::optional<std::int64_t> enclosingFolder);

/** A whole text of an optional "-" and digits within 32 bits, when above 0. */
std::optional<std::int32_t> parsePositiveInt (std::string_view text);

/** "N/D" with both parts read by parsePositiveInt. */
std::optional<std::pair<std::int32_t, std::int32_t>> parseTimeSignatureText (std::string_view text);

} // namespace sarnik
