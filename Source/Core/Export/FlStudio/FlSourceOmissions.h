#pragma once

// What an FL Studio project holds that the library never took in, and so no
// export of it writes, whatever the target: the arrangements other than the
// open one, automation clips other than the tempo's, and markers that start an
// action (kept as plain markers) or are of a kind not known. The import left
// them as findings; an export names them in its report as omissions.

#include "Core/Export/ExportTimeline.h"
#include "Core/Model/Project.h"

namespace sarnik
{

/** The omissions for the project's own FL Studio findings, none for a project
    of another source. One per arrangement, clip or marker, at most
    maxFlSourceOmissions of each kind. */
ExportOmissions flSourceOmissions (const Project& project);

constexpr std::int64_t maxFlSourceOmissions = 10000;

} // namespace sarnik
