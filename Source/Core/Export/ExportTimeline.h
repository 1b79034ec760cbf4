#pragma once

// The export model of one stored project as the exports read it: its timing,
// its tracks with their notes, curves and audio sections, its markers and what
// was left out. Positions are beats from the project start; seconds appear only
// where a sample file is addressed. Built once per export and only read afterwards.

#include "Core/Analysis/Music/TempoMap.h"
#include "Core/Export/PluginStateRecord.h"
#include "Core/Model/Project.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

/** One part of a project an export could not carry: what, why (a fixed
    sentence, so equal reasons group) and where ("track NAME, beat N" or empty). */
struct ExportOmission
{
    std::string item;
    std::string reason;
    std::string location;
};

using ExportOmissions = std::vector<ExportOmission>;

struct ExportMidiSection
{
    /** Beats, on the 960-tick grid. */
    double start = 0.0;
    /** Beats; -1 when the clip has no known end. */
    double end = -1.0;
    std::string name;
    std::string color;
    bool disabled = false;
};

struct ExportNote
{
    /** Beats from the project start. */
    double start = 0.0;
    /** Beats; a stored length of 0 is written as 1/960. */
    double length = 0.0;
    int32_t key = 0;
    int32_t velocity = 100;
    int32_t channel = 0;
    bool disabled = false;
    /** Index into the track's midiSections. */
    int32_t section = 0;
    /** The velocity and release velocity as read, 0 to 1, for targets that keep them so. */
    std::optional<double> velocityValue {};
    std::optional<double> releaseVelocity {};
};

/** A MIDI channel message on the timeline, 960 ticks per beat from the project start. */
struct ExportCurveEvent
{
    int64_t tick = 0;
    uint8_t status = 0;
    uint8_t data1 = 0;
    uint8_t data2 = 0;
};

struct ExportAudioSection
{
    /** Beats on the timeline. */
    double start = 0.0;
    double end = 0.0;
    /** Seconds in the sample file. */
    double sampleStart = 0.0;
    double sampleEnd = 0.0;
    /** The sample file's path. */
    std::string samplePath;
    /** Empty when built; copied along by the steps that copy sections. */
    std::string extraPath;
    /** The clip is switched off. */
    bool disabled = false;
    /** The clip's name and colour, empty when it has none. */
    std::string name {};
    std::string color {};
    /** The clip's own linear gain and its pan (0 left to 1 right), where the source keeps them. */
    std::optional<double> gain {};
    std::optional<double> pan {};
    /** The clip's index among the project's clips; -1 for a section made by the export itself. */
    std::int64_t clip = -1;
};

/** The audio channels a send takes and where it plays them. */
struct ExportSendAudio
{
    /** The first of the sender's channels it takes, from 0, and how many (1 for mono). */
    std::int32_t first = 0;
    std::int32_t count = 2;
    /** The first of the receiver's channels it plays into, from 0. */
    std::int32_t destinationFirst = 0;
    /** Mixed down to one channel at the receiver. */
    bool destinationMono = false;

    /** The sender's first two channels into the receiver's first two. */
    bool plainStereo() const { return first == 0 && count == 2 && destinationFirst == 0 && ! destinationMono; }
};

/** The MIDI a send carries. */
struct ExportSendMidi
{
    /** The channel it takes, 1 to 16, or 0 for all of them. */
    std::int32_t channel = 0;
    /** The channel it plays the events on, 1 to 16, or 0 for the channel each has. */
    std::int32_t destinationChannel = 0;
    /** REAPER's bits of the routing beyond the two channels (its MIDI buses), carried between REAPER projects. */
    std::int32_t reaperBits = 0;
};

/** A send of a track's signal to a return track or channel, besides its main output. */
struct ExportSend
{
    /** The id of the track or channel that receives it. */
    std::string destination;
    /** Linear gain; absent when the source gives none. */
    std::optional<double> volume;
    /** 0 left to 1 right; absent when the source gives none. */
    std::optional<double> pan;
    /** Taken before the track's fader. */
    bool preFader = false;
    /** Switched on or off; absent when the source does not say. */
    std::optional<bool> enabled;
    /** Taken before the track's effects as well, so before its fader too. */
    bool preEffects = false;
    /** Summed to mono, and its polarity inverted. */
    bool mono = false;
    bool phaseInverted = false;
    /** The audio it carries; absent for a send of MIDI alone. */
    std::optional<ExportSendAudio> audio = ExportSendAudio {};
    /** Its own pan law as the linear gain at the centre; absent where it follows the project's. */
    std::optional<double> panLaw;
    /** The channels of the MIDI it carries; absent where it carries none or where
        the source does not say, which midiStated tells apart (a target then
        writes its own default). */
    std::optional<ExportSendMidi> midi;
    bool midiStated = false;
    /** REAPER's automation mode of the send's envelopes, -1 where it follows the track's;
        carried between REAPER projects. */
    std::int32_t reaperAutomationMode = -1;
    /** REAPER's bits of the MIDI routing above the source channel of a send that carries no
        MIDI (the destination channel and the buses it keeps for when it does); carried
        between REAPER projects. */
    std::int32_t reaperUnusedMidiBits = 0;
    /** Its own name; empty when it has none. */
    std::string name;
};

struct ExportAutomationPoint
{
    /** Beats from the project start. */
    double beat = 0.0;
    /** Volume: linear gain; pan: 0 left to 1 right; mute: 1 muted, 0 sounding;
        device: 0 to 1 across the parameter's range. */
    double value = 0.0;
    /** The value holds until the next point instead of moving towards it. */
    bool hold = false;
};

/** The course of one mixer value of a track, or of one parameter of a device
    on it, over the arrangement. */
struct ExportAutomation
{
    /** "volume", "pan", "mute", or "device" for a parameter of a device on the track. */
    std::string parameter;
    /** In time order. */
    std::vector<ExportAutomationPoint> points;
    /** "device" only: the device's slot on the track, as the position of its
        PluginStateRecord (-1 when it has none), and its name. */
    std::int32_t devicePosition = -1;
    std::string deviceName {};
    /** "device" only: the parameter's index in the plugin, and its name where the source gives one. */
    std::int32_t parameterIndex = -1;
    std::string parameterName {};

    /** How the report names the lane: the track's name, for a device lane with the device and the parameter. */
    std::string laneName (const std::string& trackName) const
    {
        if (parameter != "device" || deviceName.empty())
            return trackName;
        return trackName + " / " + deviceName + " #" + std::to_string (parameterIndex);
    }
};

struct ExportInstrumentSample
{
    std::string path;
    std::string device;
    std::string part;
    std::optional<int32_t> keyLow;
    std::optional<int32_t> keyHigh;
};

struct ExportMarker
{
    double position = 0.0;
    std::string name;
};

struct ExportTrack
{
    std::string name;
    bool muted = false;
    /** Soloed; only a source's main output says so (the library keeps no solo of its tracks). */
    bool soloed = false;
    std::vector<ExportNote> notes;
    std::vector<ExportAudioSection> audioSections;
    std::vector<ExportCurveEvent> curveEvents;
    /** "audio" marks an audio track. */
    std::string contentType;
    /** The track's id in the source project. */
    std::string id;
    std::vector<ExportInstrumentSample> instrumentSamples;
    std::vector<ExportMidiSection> midiSections;
    std::string color;
    std::string parentId;
    std::optional<double> volume;
    std::optional<double> pan;
    std::string destination;
    /** "master" for the track that is the project's main output, "effect" for a
        return track that only the sends of other tracks feed; empty for any other. */
    std::string role {};
    std::vector<ExportSend> sends {};
    std::vector<ExportAutomation> automation {};
};

struct ExportTimeline
{
    /** The build finished; false when the project was refused (omissions say why). */
    bool ok = false;
    /** Beats per minute at the start; 0 when there is no readable tempo. */
    double tempo = 0.0;
    int32_t numerator = 0;
    int32_t denominator = 0;
    bool tempoAutomated = false;
    bool metreAutomated = false;
    std::vector<TempoChangeRow> tempoChanges;
    std::vector<ExportTrack> tracks;
    std::vector<ProjectChannel> channels;
    std::vector<ExportMarker> markers;
    ExportOmissions omissions;
    std::vector<std::string> unplacedInstrumentSamples;
    std::vector<std::string> notices;
    /** Filled by the project export's plugin-state transfer before a writer runs, in transfer order. */
    std::vector<PluginStateRecord> pluginStates;
    /** Set by the project export's plugin-state transfer: the devices whose state was lost. */
    int32_t pluginsLost = 0;
    /** Set by the project export before the source mixing is laid on when the target
        writes a main output: a source master that no track stands for then gets a
        track of role "master" instead of being named as left out. */
    bool targetHasMaster = false;
    /** The project's title, artist and comment; empty when it has none. */
    std::string title;
    std::string artist;
    std::string comment;

    /** Seconds at a beat through the start tempo and the tempo changes; NaN when it cannot be told. */
    double secondsAtBeat (double beat) const;
};

} // namespace sarnik
