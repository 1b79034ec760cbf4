#pragma once

// The music analysis of one freshly read project, run by the project reader
// between the clips and the devices: per outer clip its analysis record, for
// the project its song key and calculation records, and the analysis's own
// findings in the reader's findings text.

#include "Core/Document/ClipLanes.h"
#include "Core/Document/DawNode.h"
#include "Core/Document/Project.h"

#include <string>
#include <vector>

namespace sarnik
{

/** Fills the project's analysis fields. `projectNode` is the checked project
    tree the clips were read from; `clipLocators` has one entry per outer clip,
    entry i naming the element of Project::clips[i]. Findings are appended to
    `findings`, a JSON array under construction, with `firstFinding` kept up to
    date. Leaves exactly one ClipAnalysis per outer clip. */
void analyseImportedProject (Project& project, const DawNode& projectNode, const std::vector<ClipLocator>& clipLocators,
                             std::string& findings, bool& firstFinding);

} // namespace sarnik
