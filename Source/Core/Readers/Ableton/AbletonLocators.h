#pragma once

// The locators of a Live set's arrangement as "Marker" elements, sorted by
// time. A locator without a position is left out with a finding.

#include "Core/Model/ImportFindings.h"
#include "Core/Formats/XmlNode.h"

#include <vector>

namespace sarnik
{

/** The markers of the LiveSet's "Locators"/"Locators", numeric times first in
    ascending order, then the other texts byte-wise; equal times keep their
    document order. */
std::vector<XmlNode> readAbletonLocators (const XmlNode& liveSet, std::vector<ImportFinding>& findings);

} // namespace sarnik
