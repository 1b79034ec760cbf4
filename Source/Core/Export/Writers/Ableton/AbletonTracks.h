#pragma once

// The tracks of the Live set: every timeline track becomes a group track, an
// audio track, a MIDI track, or an audio track followed by a MIDI track, each
// a copy of the template's prototype with fresh ids, its name, colour, group,
// output and mixer values with their automation, its clips and its device
// chain (a group's effects too). Return tracks and the sends into them become
// nothing (reported); the source's main output sets Live's master and gives
// it its effects and automation.

#include "Core/Export/ExportTempoMap.h"
#include "Core/Export/ProjectWriteResult.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <string_view>

namespace sarnik
{

/** Replaces the template's prototype tracks under `LiveSet/Tracks` by the
    timeline's tracks; false when the template lacks a structure they need. */
bool writeAbletonTracks (juce::XmlElement& liveSet, const ExportTimeline& timeline, const juce::File& target,
                         std::string_view groupTemplate, ProjectWriteResult& result);

/** Writes `DeviceChain/Mixer` volume (kept within -70..+6 dB, reported) and pan. */
void writeAbletonMixer (juce::XmlElement& track, const std::string& name, std::optional<double> volume,
                        std::optional<double> pan, ProjectWriteResult& result);

/** The set's `MasterTrack`, else its `MainTrack`, else null. */
juce::XmlElement* findMainTrack (juce::XmlElement& liveSet);

/** Gives every target id under element the next counter value, in document
    order, and points the `PointeeId`s inside it at the new ids. */
void renumberTargetsInSubtree (juce::XmlElement& element, int& counter);

/** Reports the plugin records that reached no device chain: their track was
    not written (a return track, say), or they sit on none. */
void reportUnplacedPluginStates (const ExportTimeline& timeline, const std::vector<std::string>& chainKeys,
                                 ProjectWriteResult& result);

} // namespace sarnik
