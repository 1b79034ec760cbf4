#pragma once

// What the import of a project already left out that an export would carry if
// the library held it: automation and channel curves that readers note as not
// taken in. Such a loss is no fault of the export, but its report must say
// that the written project lacks it.

#include "Core/Export/ExportTimeline.h"
#include "Core/Model/ImportFindings.h"
#include "Core/Model/Project.h"

#include <vector>

namespace sarnik
{

/** The project's stored findings that name a code, in their order; none when the text is no array. */
std::vector<ImportFinding> storedImportFindings (const Project& project);

/** One omission per such finding of the project, its count in the item; FL Studio's own
    findings are flSourceOmissions'. The exports that read a source's automation again
    (formatHasSourceMixing) name its lanes themselves and take none of these. */
ExportOmissions importLossOmissions (const Project& project);

} // namespace sarnik
