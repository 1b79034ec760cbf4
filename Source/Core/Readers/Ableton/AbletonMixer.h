#pragma once

// Readers shared by the track, scene and clip sections of the Live converter:
// colours from Live's 70-colour palette, the manual value of a mixer parameter
// that is not automated, the "Mute", "Volume" and "Pan" elements of a track's channel
// and the track that a track's audio output feeds. None of them fails or
// reports; what cannot be read is left out.

#include "Core/Formats/XmlNode.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sarnik
{

/** The palette colour ("#rrggbb") of a decimal index text 0 to 69; empty otherwise. */
std::string abletonColourFromIndex (std::string_view indexText);

/** The colour of a track, scene or clip element from its first "Color" or,
    failing that, "ColorIndex" child that has a Value; empty when none. */
std::string abletonColour (const XmlNode& element);

/** True when an automation lane of the track moves the parameter (abletonParameterAutomation). */
bool isAbletonParameterAutomated (const XmlNode& track, const XmlNode& parameter);

/** The parameter's Manual value as a number, only when it is not automated. */
std::optional<double> abletonManualValue (const XmlNode& track, const XmlNode* parameter);

/** "Mute" (value true, when the track activator is switched off and not
    automated), "Volume" (linear, when 0 or more) and then "Pan" (normalised
    to 0..1, when in -1..1 and the pan mode is plain), each only when readable. */
std::vector<XmlNode> makeAbletonMixerNodes (const XmlNode& track);

/** The Live Id of the track that receives this track's audio output, from a
    target "AudioOut/Track." + digits + "/TrackIn"; empty for any other target. */
std::string abletonOutputTrackId (const XmlNode& track);

} // namespace sarnik
