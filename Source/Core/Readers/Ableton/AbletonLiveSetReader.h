#pragma once

// The first step of a Live set conversion: checks the document root, takes
// over the recognised tracks, the main track, tempo, locators and scenes, and
// builds the skeleton of the DAWproject-form document ("Project" with
// "Application", "Transport", "Structure", "Arrangement" and "Scenes"). What
// it leaves out (unknown track kinds, pre-listening tracks) becomes findings.

#include "Core/Formats/XmlNode.h"
#include "Core/Readers/Ableton/AbletonConversion.h"
#include "Core/Readers/Ableton/AbletonTempo.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sarnik
{

/** The content type of a recognised track element name ("MidiTrack" notes,
    "AudioTrack" audio, "GroupTrack" and "ReturnTrack" tracks); none otherwise. */
std::optional<std::string> abletonTrackContentKind (std::string_view elementName);

/** The skeleton conversion of the set; on failure only its message is set. With
    `tempoEventsLater`, the arrangement's tempo curve is left without its points, whose
    events go there to be made into them once nothing else reads the set. */
AbletonConversion AbletonLiveSetReader (const XmlNode& root,
                                        std::vector<AbletonTempoEvent>* tempoEventsLater = nullptr);

} // namespace sarnik
