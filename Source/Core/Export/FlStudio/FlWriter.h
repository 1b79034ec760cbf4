#pragma once

// The parts of the FL Studio writer and the state they share. The core
// (writeFlStudioProject) checks the empty template, then calls the part
// writers in a fixed order; each adds what it leaves out to the result's
// omissions (with an empty place) and what the user should know to its
// notices, and never stops the export for one bad item. All texts are English
// and translated by the export report.

#include "Core/Export/ExportTempoMap.h"
#include "Core/Export/ExportTimeline.h"
#include "Core/Export/FlStudio/FlEventList.h"
#include "Core/Export/FlStudio/FlTemplates.h"
#include "Core/Export/ProjectWriteResult.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace sarnik
{

struct FlWriteResult
{
    FlBytes bytes;
    std::string error;
    std::uint32_t notesWritten = 0;
    std::uint32_t audioClipsWritten = 0;
    std::uint32_t pluginsIncluded = 0;
    std::uint32_t pluginsOmitted = 0;
    /** The timeline's tracks the file holds, on the playlist, as a channel or as a mixer track. */
    std::uint32_t tracksWritten = 0;
    /** The timeline's plugin records written and refused, as ProjectWriteResult keeps them. */
    std::vector<const PluginStateRecord*> pluginsHeld;
    std::vector<const PluginStateRecord*> pluginsRefused;
    /** The 3x Osc channels of tracks without a plugin instrument, counted in pluginsIncluded. */
    std::vector<AddedDevice> devicesAdded;
    ExportOmissions omissions;
    std::vector<std::string> notices;
};

/** The generator of the synth template, which a note track gets when it carries no plugin instrument. */
inline constexpr const char* flTemplateGeneratorName = "3x Osc";

struct FlInstrumentChannel
{
    std::int32_t trackIndex = 0;
    std::int32_t channelNumber = 0;
    std::int32_t key = -1;
    bool keyRestricted = false;
    std::string displayName;
    std::string samplePath;
    FlEventList events;
};

struct FlNoteClip
{
    std::int32_t trackIndex = 0;
    std::int32_t sectionIndex = -1;
    std::uint32_t startTick = 0;
    std::uint32_t length = 0;
    bool explicitLength = false;
    bool muted = false;
    std::string name;
    std::string colour;
    FlBytes notes;
};

struct FlAudioChannel
{
    std::int32_t trackIndex = 0;
    std::int32_t channelNumber = 0;
    std::string samplePath;
    std::string displayName;
    FlEventList events;
};

struct FlAudioItem
{
    std::int32_t trackIndex = 0;
    std::int32_t channelNumber = 0;
    std::uint32_t start = 0;
    std::uint32_t length = 0;
    float sampleStart = 0.0f;
    float sampleEnd = 0.0f;
    std::int32_t itemId = 0;
    bool muted = false;
};

struct FlPlaylistTracks
{
    /** Per export track its playlist track, or -1. */
    std::vector<std::int32_t> playlistTrack;
    std::vector<std::string> names;
    std::vector<bool> grouped;
};

struct FlPatternsAndPlaylist
{
    FlEventList noteEvents;
    FlEventList patternEvents;
    FlBytes patternItems;
    FlPlaylistTracks playlistTracks;
};

struct FlTempoChannel
{
    bool written = false;
    FlEventList channelEvents;
    FlEventEntry linkEvent;
    std::int32_t channelNumber = 0;
    FlBytes item;
    /** What the clip holds otherwise than the source, though it plays the same: ramps cut into pieces. */
    std::vector<std::string> notices;
};

/** A track's sample files as the export refers to them (paths rebased, missing
    instrument samples left out), so that the rest of the track is not copied. */
struct FlTrackSamples
{
    std::vector<ExportInstrumentSample> instrumentSamples;
    std::vector<ExportAudioSection> audioSections;
};

/** One per timeline track; none means the timeline's own. */
using FlSampleFiles = std::vector<FlTrackSamples>;

struct FlWriteState
{
    FlWriteState (const ExportTimeline& plan, const FlTemplateSet& set, double created)
        : timeline (plan), templates (set), creationTime (created)
    {
    }

    const ExportTimeline& timeline;
    const FlTemplateSet& templates;
    double creationTime = 0.0;
    FlWriteResult result;
    FlEventList templateEvents;
    FlEventList channelBlock;
    std::vector<FlNoteClip> noteClips;
    std::vector<FlInstrumentChannel> instrumentChannels;
    std::int32_t ppq = 0;
    std::int32_t firstD8 = -1;
    std::int32_t first40 = -1;
    std::int32_t lastE9 = -1;
    std::int32_t boundary = -1;
    bool signatureRepresentable = false;
};

// Templates.
bool checkFlTemplate (FlWriteState& state);
bool findFlChannelBounds (FlWriteState& state);

// Core.
FlWriteResult writeFlStudioProject (const ExportTimeline& timeline, const FlTemplateSet& templates, double creationTime,
                                    const FlSampleFiles* samples = nullptr);

// Playlist tracks and grouping.
/** One omission per track the file holds nothing of: neither a playlist track nor a
    channel or mixer track (heldTracks, by index) nor the levels of the master. */
void omitUnwrittenFlTracks (const ExportTimeline& timeline, const FlPlaylistTracks& playlist,
                            const std::set<std::int32_t>& heldTracks, ExportOmissions& omissions);
FlPlaylistTracks mapFlPlaylistTracks (const ExportTimeline& timeline, const std::set<std::int32_t>& usedTracks,
                                      ExportOmissions& omissions);
void groupFlTracks (const ExportTimeline& timeline, const ExportTrackTree& tree, ExportOmissions& omissions);

// Notes.
std::vector<FlNoteClip> FlpNoteWriter (const ExportTimeline& timeline, std::int32_t ppq,
                                       const std::vector<FlInstrumentChannel>& channels, FlWriteResult& result);

// Plugin wrapper.
FlBytes buildFlPluginWrapperData (const PluginStateRecord& record, std::string& error);
FlBytes buildFlAuWrapperData (const PluginStateRecord& record, std::string& error);
FlBytes buildFlClapWrapperData (const PluginStateRecord& record, std::string& error);
FlBytes buildFlVst3WrapperData (const PluginStateRecord& record, std::string& error);
FlEventList writeFlPluginWrapper (const FlEventList& synthBlock, std::int32_t channelNumber, std::string_view name,
                                  const FlBytes& wrapperData);
void appendFlWrapperRecord (FlBytes& data, std::uint32_t id, const FlBytes& bytes);
bool appendVst3ClassIdBytes (std::string_view text, FlBytes& data);
std::string normalizeVst3ClassIdText (std::string text);
FlBytes buildFlVst3StateRecord (const FlBytes& componentState);
/** The wrapper holds a VST3 plugin's processor state only: for a record whose .vstpreset has a
    controller state of its own, the report's notice that it was left out ("NAME (track TRACK): "
    and the sentence, translated); empty for every other record. */
std::string flControllerLeftOutNotice (const PluginStateRecord& record, const std::string& trackName);

// Instrument channels.
std::vector<FlInstrumentChannel> writeFlInstrumentChannels (const ExportTimeline& timeline, const FlBytes& samplerTemplate,
                                                            const FlBytes& synthTemplate, FlWriteResult& result,
                                                            const FlSampleFiles* samples = nullptr);
FlEventList cutFlChannelBlock (const FlBytes& templateBytes, std::uint8_t channelType);
std::string flPluginOmissionReason (const PluginStateRecord& record);
/** "track NAME" of the track a plugin sat on, empty when it names none: plugins of one name stay apart. */
std::string flPluginLocation (const ExportTimeline& timeline, const PluginStateRecord& record);
std::string sampleChannelName (const ExportInstrumentSample& sample);
void setFlSamplePath (FlEventList& block, std::string_view path);

// Audio channels.
struct FlAudioChannels
{
    std::vector<FlAudioChannel> channels;
    std::vector<FlAudioItem> items;
};
FlAudioChannels writeFlAudioChannels (const ExportTimeline& timeline, const FlBytes& audioTemplate, std::int32_t ppq,
                                      std::int32_t firstChannel, std::int32_t firstItemId, ExportOmissions& omissions,
                                      const FlSampleFiles* samples = nullptr);
FlEventList cutFlAudioChannelBlock (const FlBytes& templateBytes);
std::string sampleFileStem (std::string_view path);

// Time signatures and channel levels.
FlEventList writeFlTimeSignatures (const ExportTimeline& timeline, std::int32_t ppq, ExportOmissions& omissions);
void writeFlChannelLevels (const ExportTimeline& timeline, std::vector<FlInstrumentChannel>& instruments,
                           std::vector<FlAudioChannel>& audio, const std::set<std::int32_t>& routed,
                           ExportOmissions& omissions);
std::uint32_t flVolumeFromGain (double gain, std::uint32_t maximum, bool& limited);

// Mixer routing and effect slots.
std::set<std::int32_t> writeFlMixerRouting (const ExportTimeline& timeline, std::vector<FlInstrumentChannel>& instruments,
                                            std::vector<FlAudioChannel>& audio, FlEventList& events,
                                            FlWriteResult& result);
void setFlMixerParam (FlEventEntry& params, std::uint8_t kind, std::int32_t insert, std::int32_t value);

struct FlEffectSlot
{
    std::int32_t trackIndex = 0;
    std::int32_t slot = 0;
    FlBytes wrapperData;
    bool audioUnit = false;
    const PluginStateRecord* record = nullptr;
};
std::vector<FlEffectSlot> collectFlEffects (const ExportTimeline& timeline, const std::set<std::int32_t>& channelTracks,
                                            FlWriteResult& result);
FlEventList makeFlEffectSlotEvents (std::int32_t insert, std::int32_t slot, const FlBytes& wrapperData);

// Patterns and playlist.
/** Takes the clips' note bytes over into the patterns it makes. */
FlPatternsAndPlaylist writeFlPatternsAndPlaylist (const ExportTimeline& timeline, std::vector<FlNoteClip> clips,
                                                  const std::vector<std::int32_t>& audioItemTracks,
                                                  std::uint64_t ticksPerBar, FlWriteResult& result);
FlBytes makeFlPatternPlaylistItem (std::uint32_t position, std::uint32_t length, std::int32_t pattern,
                                   std::int32_t playlistTrack, std::int32_t itemId, bool muted);
FlBytes makeFlAudioPlaylistItem (const FlAudioItem& item, std::int32_t playlistTrack);
void renumberFlPlaylistItems (FlBytes& items, std::uint32_t firstId);

// Tempo, time signature and markers.
bool writeFlBaseTempo (FlWriteState& state);
FlEventList writeFlMarkers (FlWriteState& state);
FlTempoChannel writeFlTempoChanges (const ExportTimeline& timeline, const FlBytes& tempoTemplate, std::int32_t ppq,
                                    std::int32_t channelNumber, std::int32_t playlistTrack, std::uint64_t ticksPerBar,
                                    std::int32_t itemId, ExportOmissions& omissions);
/** Fills the tempo clip's points; the notices of the ramps it holds cut into pieces go to notices when given. */
bool fillFlTempoAutomation (const ExportTimeline& timeline, std::int32_t ppq, FlEventEntry& automation,
                            std::uint32_t& largestTick, ExportOmissions& omissions,
                            std::vector<std::string>* notices = nullptr);
FlBytes makeFlTempoClipItem (std::int32_t channelNumber, std::int32_t playlistTrack, std::uint32_t length,
                             std::int32_t itemId);
FlEventList findFlAutomationChannel (const FlBytes& templateBytes);
struct FlTempoPoint
{
    double time = 0.0;
    double tempo = 0.0;
    bool ramp = false;
};
std::optional<FlTempoPoint> readTempoPoint (const TempoChangeRow& row);
bool isFlTempoChangeInRange (double tempo);
bool checkFlTempoRange (const Project& project);

} // namespace sarnik
