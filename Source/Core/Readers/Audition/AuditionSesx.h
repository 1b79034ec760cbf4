#pragma once

// The ".sesx" multitrack session of Adobe Audition, an XML document, read into
// the session record: rate and version, time format, audio tracks with their
// clips and effect racks, buses and master, source files and the XMP packet.
// Unknown elements and unreadable numbers leave fields empty; only the five
// faults of the session's frame fail the read.

#include "Core/Formats/XmlNode.h"
#include "Core/Readers/Audition/AuditionSession.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sarnik
{

AuditionParseResult parseAuditionSession (const void* bytes, std::size_t length);

/** An optional "-" and digits only, within 64 bits. */
std::optional<std::int64_t> readIntegerAttribute (const XmlNode& element, std::string_view name);

std::string attributeOrEmpty (const XmlNode& element, std::string_view name);

/** Appends the effects of the element's rack; counts every slot with a
    component into the counter when one is given. */
void readEffectsRack (const XmlNode& element, std::vector<AuditionEffect>& out, std::optional<std::int64_t> owner,
                      std::int64_t* counter, bool newRackLayout);

/** (kind, plugin id) of an effect component id of the 26.5 rack layout. */
std::pair<std::string, std::string> pluginIdFromComponentId (std::string_view componentId);

/** (kind, plugin id) of an Audio Unit's "type subtype manufacturer" decimals. */
std::pair<std::string, std::string> auPluginId (std::string_view text);

std::optional<double> readTrackParameter (const XmlNode& track, std::string_view componentId,
                                          std::string_view parameterName);
std::optional<double> readTrackVolume (const XmlNode& track);
std::string readTrackOutputId (const XmlNode& track);
bool isClipMuted (const XmlNode& clip);
bool isRackBypassed (const XmlNode& rack);

} // namespace sarnik
