#pragma once

// Reads the stored state of one track's instrument again from the project
// file it came from, so a preview or an export can load the plugin as the
// producer left it.

#include "Core/Database/Queries/ExportInstrumentChoice.h"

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
};

TrackInstrumentState readTrackInstrumentState (const PluginSourceFacts& source, const PluginTrackReference& track,
                                               const ExportInstrumentChoice& plugin, const std::atomic<bool>& cancel);
bool stateMatchesPlugin (const std::vector<std::uint8_t>& state, const ExportInstrumentChoice& plugin);
bool isHostableFormat (const ExportInstrumentChoice& plugin);

} // namespace sarnik
