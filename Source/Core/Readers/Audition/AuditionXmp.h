#pragma once

// The markers of an Audition session's XMP packet. The XML loader takes no
// prefixes, namespaces or instructions, so the packet is rewritten first: its
// wrapper instructions blanked, every colon inside a tag made an underscore
// (xmpDM:Tracks is read as xmpDM_Tracks). Markers that cannot be placed are
// counted, never guessed; nothing here fails.

#include "Core/Formats/XmlNode.h"
#include "Core/Readers/Audition/AuditionSession.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sarnik
{

/** The packet's markers; readable = false when it does not load. */
AuditionMarkerSet readAuditionXmpMarkers (std::string_view text);

/** The rewritten packet, of the same length. */
std::string cleanXmpText (std::string_view text);

/** The frames per second of a track entry's xmpDM_frameRate field ("f" and a positive whole number). */
std::optional<std::int64_t> readXmpFrameRate (const XmlNode& trackEntry);

/** The element itself when named so, then its descendants, depth first. */
void collectElementsNamed (const XmlNode& element, std::string_view name, std::vector<const XmlNode*>& out);

} // namespace sarnik
