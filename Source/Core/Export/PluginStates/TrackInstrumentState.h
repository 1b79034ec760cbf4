#pragma once

// Reads the stored state of one track's instrument again from the project
// file it came from, so a preview or an export can load the plugin as the
// producer left it.

#include "Core/Database/Queries/ExportInstrumentChoice.h"
#include "Core/Export/PluginStateRecord.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

namespace sarnik
{

/** Where a stored project came from: what the plugin-state transfer checks again. */
struct PluginSourceFacts
{
    juce::String path;
    juce::String sourceFormat;
    juce::String checksum;
};

/** A track of the source project: its key there and, when known, the instrument's slot. */
struct PluginTrackReference
{
    juce::String trackKey;
    std::optional<std::int32_t> slot;
};

struct TrackInstrumentState
{
    std::vector<std::uint8_t> state;
    juce::String message;
    /** The track's device is there but the project kept no state for it: the plugin's own
        default state is all there is to load. */
    bool nothingStored = false;
};

/** The stored state of the track's instrument and an empty message; or empty
    bytes and the reason ("Source project changed or is unavailable", "No
    preset data was found for this track", "Cannot be matched to the file",
    the record's own refusal, "The preset data belongs to a different plugin",
    "No preset data was stored for this track"). A set cancel flag, seen
    before or after the source is read, gives empty bytes and no message. */
TrackInstrumentState readTrackInstrumentState (const PluginSourceFacts& source, const PluginTrackReference& track,
                                               const ExportInstrumentChoice& plugin, const std::atomic<bool>& cancel);
/** Whether the bytes are a preset of the plugin: a ".clap-preset" naming its
    CLAP id with at least one byte of state, a ".vstpreset" of its class id
    (letter case aside), or an Audio Unit property list of its three codes. */
bool stateMatchesPlugin (const std::vector<std::uint8_t>& state, const ExportInstrumentChoice& plugin);
/** The formats the program loads to listen: "vst3" and "clap". */
bool isHostableFormat (const ExportInstrumentChoice& plugin);

/** Puts the chosen preset into the export instrument's records (role
    "instrument", format "vst3" or "clap") whose plugin the bytes belong to;
    every other record, and all of them for empty bytes, stay as they were. */
void applyChosenStateToRecords (std::vector<PluginStateRecord>& records, const std::vector<std::uint8_t>& chosen);

} // namespace sarnik
