#pragma once

// The routing of an FL project into the document's structure: each channel's
// track gets a mixer channel with its own pan and volume and the insert it
// sends to; each mixer insert that sound reaches (directly, or through inserts
// that send on to exactly one other) becomes a channel of its own, the master,
// a submix or a regular insert. Levels that automation moves are left out.

#include "Core/Formats/XmlNode.h"
#include "Core/Readers/FlStudio/FlpProject.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace sarnik
{

/** The channel's insert when it plays into one that exists (samplers,
    generators and audio clips only). */
std::optional<std::int32_t> flInsertTarget (const FlpProject& project, const FlpChannel& channel);

/** Appends the track's "Channel" element when it has levels or a destination.
    The automated channels, when given, are the project's as a set, for
    callers that mix many channels. */
void addFlChannelMix (XmlNode& track, const FlpChannel& channel, const FlpProject& project,
                      const std::set<std::int32_t>* automatedChannels = nullptr);

/** The "Channel" elements of the reached inserts, by insert number. */
std::vector<XmlNode> convertFlMixerInserts (const FlpProject& project);

/** Appends name(unit, value) when the value text exists. */
void addMixValue (std::vector<XmlNode>& children, const char* name, const char* unit,
                  const std::optional<std::string>& value);

/** The linear gain of a stored FL volume (12800 is unity, 16000 the most). */
std::optional<std::string> flVolumeText (std::int32_t volume);

} // namespace sarnik
