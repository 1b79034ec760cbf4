#pragma once

// The Digital Performer converter: the parsed project as the DAWproject-form
// document, with the findings, the project's devices and one audio reference
// per soundbite. Times are ticks in the record and beats (ticks / 480) in the
// document; audio offsets are seconds. Identifiers count every entry of their
// list, also those that give no element, so they may have gaps. It reads only
// the record and never fails.

#include "Core/Formats/XmlNode.h"
#include "Core/Model/ImportFindings.h"
#include "Core/Model/ProjectDevice.h"
#include "Core/Readers/DigitalPerformer/DpProject.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sarnik
{

struct DigitalPerformerAudioReference
{
    /** The soundbite's audio file name, looked up beside the project. */
    std::string fileName;
    std::string fileText18;
    std::string fileText19;
    /** Per clip that plays the soundbite: the position of its Clips element
        among the children of Lanes, and of the Clip in that element. */
    std::vector<std::pair<std::uint64_t, std::uint64_t>> uses;
};

struct DigitalPerformerConversion
{
    /** The Project element; absent when the project gave no track. */
    std::optional<XmlNode> document;
    std::vector<ImportFinding> findings;
    /** One per plugin record, in record order. */
    std::vector<ProjectDevice> devices;
    /** One per soundbite, in soundbite order. */
    std::vector<DigitalPerformerAudioReference> audioReferences;
};

DigitalPerformerConversion convertDigitalPerformerProject (const DigitalPerformerProject& project);

/** The one Clip of a sequence track, starting at 0 and ending with its last note. */
XmlNode convertDigitalPerformerNotes (const DpSequence& sequence);

XmlNode convertDigitalPerformerTempo (const std::vector<DpTempoPoint>& tempoMap);
XmlNode convertDigitalPerformerMeter (const std::vector<DpMeterPoint>& meterMap);
XmlNode convertDigitalPerformerMarkers (const std::vector<DpMarker>& markers);

/** The tick reached `seconds` after tick `start`, each tempo point's bpm
    holding to the next point; none for a start or seconds below 0 or not
    finite, a map that does not begin at tick 0, or a point out of order or
    with a bpm outside 20 to 999 met on the way. */
std::optional<double> dpTicksAfterSeconds (double start, double seconds, const std::vector<DpTempoPoint>& tempoMap);

/** The Channel of the first channel that plays sequence i, or nothing. */
std::vector<XmlNode> dpTrackChannel (const DigitalPerformerProject& project, std::size_t sequence);

/** The channels that play no sequence (busses, the master), in channel order. */
std::vector<XmlNode> convertDigitalPerformerChannels (const DigitalPerformerProject& project);

/** Pan (when the channel has one) and Volume. */
std::vector<XmlNode> dpChannelParameters (const DpChannel& channel);

std::string dpTrackId (std::size_t index);
std::string dpChannelId (std::size_t index);

std::vector<ProjectDevice> convertDigitalPerformerDevices (const DigitalPerformerProject& project);

std::optional<std::string> dpDeviceRole (const DpPlugin& plugin, const DpChannel* channel);

/** The Clip of one audio event: its start, the offset into the file and,
    when the tempo map allows, its length in beats. */
XmlNode convertDigitalPerformerAudioClip (const DpAudioEvent& event, const std::vector<DpTempoPoint>& tempoMap);

} // namespace sarnik
