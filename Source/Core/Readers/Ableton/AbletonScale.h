#pragma once

// The key the user set in a Live set (its scale setting) as the project key.
// Live stores C major even when nobody chose a key, so C major counts only
// when the set says that its clips follow the key.

#include "Core/Model/Known.h"
#include "Core/Model/ImportFindings.h"
#include "Core/Formats/XmlNode.h"

#include <vector>

namespace sarnik
{

/** The key name ("D minor") or the reason why the set gives none; a scale
    that is neither major nor minor also adds a finding. */
KnownText readAbletonScale (const XmlNode& root, std::vector<ImportFinding>& findings);

} // namespace sarnik
