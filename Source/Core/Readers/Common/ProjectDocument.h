#pragma once

// The frame of the DAWproject-form document that the converters build: the
// Project element with its version and its top-level children in order.

#include "Core/Formats/XmlNode.h"

#include <string>
#include <vector>

namespace sarnik
{

/** Project (version "1.0") holding Application (name and version), Transport
    and Structure, then Arrangement and Scenes when they hold anything. */
XmlNode makeProjectDocument (std::string application, std::string version, std::vector<XmlNode> transport,
                             std::vector<XmlNode> structure, std::vector<XmlNode> arrangement,
                             std::vector<XmlNode> scenes);

} // namespace sarnik
