#pragma once

// The old top-level "projectData" of a Logic package: an XML property list of
// a keyed archive that carries the ProjectData block file as one of its data
// values.

#include "Core/Readers/Logic/LogicBlocks.h"

#include <string>
#include <string_view>

namespace sarnik
{

struct LogicKeyedSong
{
    /** The ProjectData bytes; empty when error is set. */
    LogicBytes song;
    std::string error;
};

/** The first data value that holds a ProjectData file. Errors:
    "projectData: not an NSKeyedArchiver", "projectData: song block is missing". */
LogicKeyedSong readNsKeyedProjectData (std::string_view text);

} // namespace sarnik
