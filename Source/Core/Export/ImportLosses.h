#pragma once

// What the import of a project already left out that an export would carry if
// the library held it: automation and channel curves that readers note as not
// taken in. Such a loss is no fault of the export, but its report must say
// that the written project lacks it.

#include "Core/Export/ExportTimeline.h"
#include "Core/Model/Project.h"

namespace sarnik
{

/** One omission per such finding of the project, its count in the item; FL Studio's own
    findings are flSourceOmissions'. */
ExportOmissions importLossOmissions (const Project& project);

} // namespace sarnik
