#pragma once

// The volume and pan of a Bitwig track's mixer as "Volume" (the stored value
// cubed: linear gain) and "Pan" ((p + 1) / 2), each left out when an
// automation lane with content targets the parameter.

#include "Core/Formats/XmlNode.h"
#include "Core/Readers/Bitwig/BitwigFile.h"

#include <optional>
#include <vector>

namespace sarnik
{

/** Zero to two elements, "Volume" first. */
std::vector<XmlNode> convertBitwigMixerValues (const BwObjectTable& table, const BwObject* track);

/** A lane of the track's automation targets the parameter and has clips or
    points, or its content cannot be found. */
bool bwParameterIsAutomated (const BwObjectTable& table, const BwObject* track, const BwObject* parameter);

/** Field 712 of a parameter that is not automated, when it is finite. */
std::optional<double> bwStaticParameterValue (const BwObjectTable& table, const BwObject* track,
                                              const BwObject* parameter);

/** The holders of a track's automation lanes: field 11721 as one object or a list. */
std::vector<const BwObject*> bwAutomationHolders (const BwObjectTable& table, const BwObject* track);

} // namespace sarnik
